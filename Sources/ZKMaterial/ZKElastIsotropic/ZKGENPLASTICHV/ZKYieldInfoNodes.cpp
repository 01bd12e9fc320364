// "YIELD/CRUSH_INFO" at the element nodes: the records of the integration points
// smoothed by the element type into one real vector per node, kept with the element
// beside a stamp of the model time and step.
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKOutputRegister/ZKIpNodeLocation.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/ZKTLSPointer.h"

// Delivers the yield record at element nodes as real vectors, obtained by smoothing the values of
// the integration points. access_data finds the element, checks the stamp of the stored result,
// rebuilds the vectors when they are out of date and sets current to the vector of the requested
// node. The item methods read through current, so they give nothing until an access has succeeded.
// The vectors belong to the element's data list, not to this object.
ZK_IMPLEMENT_OBJECT(ZKData_ElemNodes_YieldInfo, ZKElemNodalDataAttr, 1)

namespace {

constexpr const char* kLabel = "YIELD/CRUSH_INFO";
constexpr int kNearestIpRecovery = 3;

}  // namespace

ZKData_ElemNodes_YieldInfo::ZKData_ElemNodes_YieldInfo() : ZKElemNodalDataAttr(kLabel, 31, 2, 1, 1) {}

ZKData_ElemNodes_YieldInfo& ZKData_ElemNodes_YieldInfo::operator=(const ZKData_ElemNodes_YieldInfo& src) {
  ZKElemNodalDataAttr::operator=(src);
  parent_id = src.parent_id;
  // current points into data held by an element, so it is not taken over; the copy needs its own
  // access_data call before items can be read.
  current = nullptr;
  return *this;
}

void ZKData_ElemNodes_YieldInfo::Serialize(CArchive& ar) { ZKElemNodalDataAttr::Serialize(ar); }

int ZKData_ElemNodes_YieldInfo::parent_data_type() const {
  // The id is looked up on first use and kept, which is why a const method casts the const away.
  // With no model or no matching attribute it stays non-positive and the method throws.
  int32_t& id = const_cast<int32_t&>(parent_id);
  if (id <= 0) {
    const ZKFEModel* model = FE_Model_Ptr.get();
    if (model != nullptr) id = model->output_register.find_data_attr(label(), "ELEMENT_IPS", -1, 0);
  }
  if (!(id > 0)) throw_zk(ZKException, 303, "parent_id>0");
  return id;
}

void ZKData_ElemNodes_YieldInfo::map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values,
                                                                  ZKDataAttrValues& values) {
  ZKElemNodalDataAttr::map_data_attr_values_from_parent(parent_values, values);
  // At the points the flags are integers, but smoothing a 1 and a 0 can give 0.5, so each item is
  // declared real. This has to follow the base call, which would otherwise have the last word on
  // the types.
  values.type_of_items = ZK_ITEM_REAL;
  for (int i = 1; i <= values.item_types.GetSize(); ++i) values.item_types(i) = ZK_ITEM_REAL;
}

void ZKData_ElemNodes_YieldInfo::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  // The key is the address of the class record, so it identifies the class within one run and is
  // not fit for storing.
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(number_of_items());
  keys.extra_key = extra;
}

void* ZKData_ElemNodes_YieldInfo::item_ptr(int item) const {
  // Items count from 1 up to the length of the current vector.
  if (current == nullptr || item < 1 || item > current->rows()) return nullptr;
  return &(*current)(item);
}

int ZKData_ElemNodes_YieldInfo::item_type(int item) const {
  return current != nullptr && item >= 1 && item <= current->rows() ? ZK_ITEM_REAL : 0;
}

ZKObject* ZKData_ElemNodes_YieldInfo::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  current = nullptr;
  ZKIpNodeLocation where;
  if (!zk_locate_ip_node(parent_id, ids, status, depth, where, kLabel)) return nullptr;
  // Set to failure in advance, so the early returns below need no status of their own; success is
  // entered just before the last return.
  status = ZK_NO_LOCATION;
  ZKFEModel* model = where.model;
  ZKElementGroup& group = *where.group;
  ZKElement& element = *where.element;
  ZKDataAttr* parent = where.parent;
  const int g = where.group_index, e = where.element_index, k = where.node;

  // Held until the method returns, since the element's list is read and rebuilt below. It is a
  // nestable lock, so the thread holding it can enter again; outside parallel regions no lock is
  // taken.
  ZKOpenMPCritSection<ZKOpenMPNestLock> hold(is_running_parallel != 0 ? &lock : nullptr);
  const CString name = label();
  ZKNamedObjectList& list = element.data_list();
  // Asked before find_or_create and set_stamp, because both change what the list holds under this
  // name.
  const int stale = ZKResultDataCache::needs_update(list, name, model->current_time, model->current_iteration);
  int created = 0;
  ZKNamedObjectList* nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  if (stale != 0 || created != 0) {
    const bool assess_only = database_in_creation != 0;
    // While the database is being created, the vectors are just sized and zeroed: no stamp is
    // written and no smoothing is run.
    if (!assess_only) ZKResultDataCache::set_stamp(list, name, model->current_time, model->current_iteration);
    ZKElementType* type = group.get_element_type(model);
    const int points = type != nullptr ? type->get_total_number_of_integ_points(&group, &element) : 0;
    AB_UM<int, int> at;
    at.SetSize(3, -1);
    at(1) = g;
    at(2) = e;
    int items = 0;
    // The item count comes from the first integration point that has data; points without a record
    // are passed over.
    for (int i = 1; i <= points && items == 0; ++i) {
      at(3) = i;
      unsigned level = 0;
      if (parent->set_location(at, level) == ZK_DATA_FOUND) items = parent->number_of_items();
    }
    if (items == 0) {
      // No point has a record, so the entry is removed again and an empty list is not left behind
      // as a result.
      ZKResultDataCache::remove(list, name);
      return nullptr;
    }
    const int n = element.incidences.GetSize();
    // Going through size 0 first discards the old vectors, so nothing of an earlier step mixes
    // with the new ones.
    nodes->SetSize(0, -1);
    nodes->SetSize(n, -1);
    for (int j = 1; j <= n; ++j) {
      // The nothrow form returns null instead of throwing, which lets the failure be reported as
      // the program's own allocation exception.
      RCVD* values = new (std::nothrow) RCVD(items);
      if (values == nullptr) throw_zk(ZKAllocExc, 401);
      values->zero();
      (*nodes)(j) = values;
    }
    if (!assess_only) {
      if (element.stress_recovery_flag() == kNearestIpRecovery) {
        type->calculate_element_smooth_nearest_ip(g, e, parent, this);
      } else {
        // The general smoothing works on prepared element data: the dof mapping and the finite
        // element have to be set for this element before the call. The nearest-point branch does
        // without them.
        ZKElementGroup::set_ZKElementGroup();
        ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
        type->set_finite_element(&group, 128, 0);
        type->calculate_element_smooth(g, e, parent, this);
      }
    }
    // Looked up again by name after the smoothing, so that the pointer used below is the one now
    // in the list.
    nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  }
  // A node number past the list, or an entry of another type, gives null and leaves the status at
  // failure.
  current = k <= nodes->GetSize() ? dynamic_cast<RCVD*>(static_cast<ZKObject*>((*nodes)(k))) : nullptr;
  if (current == nullptr) return nullptr;
  status = ZK_DATA_FOUND;
  return current;
}
