// The crack result items at integration points and element nodes.
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackOutputs.h"

#include <algorithm>
#include <cstdio>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKOutputRegister/ZKIpNodeLocation.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKData_ElemIntPoint_CRACK_ATTR, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_ElemIntPoint_CRACK_COD, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_ElemNodes_FRDirInfo, ZKFRSmoothedNodalAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_ElemNodes_CRACK_COD, ZKFRSmoothedNodalAttr, 1)

namespace zk_fr_detail {

namespace {

// Value of an element's stress_recovery_flag() that selects smoothing by the nearest integration
// point.
constexpr int kNearestIpRecovery = 3;

}  // namespace

// Walks the ids group, element, point and returns the named state data of that point. depth is
// raised before each id is examined, so on failure it names the level that failed. An id out of
// range gives ZK_NO_LOCATION, an inactive group or element ZK_NO_DATA. A missing id is read as 0
// and fails the range check.
ZKObject* ip_record(AB_UM<int, int>& ids, const CString& name, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = FE_Model_Ptr.get();
  depth = 1;
  status = ZK_NO_LOCATION;
  if (model == nullptr) return nullptr;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > zk_model_access::number_of_element_groups(model)) return nullptr;
  status = ZK_NO_DATA;
  if (zk_model_access::element_group_own_id(model, g) < 1 || zk_model_access::is_active_elem_group(model, g) == 0)
    return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > zk_model_access::number_of_elements(model, g)) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  if (zk_model_access::element_own_id(model, g, e) < 1 || zk_model_access::is_active_element(model, g, e) == 0)
    return nullptr;
  depth = 3;
  const int p = ids.GetSize() >= 3 ? ids(3) : 0;
  const int points = zk_model_access::element_state_integ_points(model, g, e);
  if (p < 1 || points < 0 || p > points) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKObject* data = zk_model_access::element_state_data(model, g, e, p, name, name.GetLength());
  // The object is returned whatever its class, so ZK_DATA_FOUND says only that something is stored
  // under the name; callers cast it and correct the status.
  status = data != nullptr ? ZK_DATA_FOUND : ZK_NO_DATA;
  return data;
}

// Writes the record into target with the normals turned by the transpose of T. The caller sets
// target.dimension beforehand, as it fixes the block size. source and target must be different
// objects, because target is cleared before source is read.
void rotate_crack_record(const RM& T, const ZKCrackAttr& source, ZKCrackAttr& target) {
  const int m = T.columns(), n = source.number_of_cracks;
  target.number_of_cracks = n;
  if (n <= 0) {
    target.zero();
    return;
  }
  const int dt = target.dimension, ds = source.dimension;
  target.values.resize(n * (dt + 5));
  target.zero();
  ZKCrackAttr& from = const_cast<ZKCrackAttr&>(source);
  for (int c = 1; c <= n; ++c) {
    // Bounded by T and by both dimensions, so a 2D record with a 3 by 3 matrix uses only the
    // leading 2 by 2 part.
    for (int j = 1; j <= m && j <= dt; ++j) {
      double s = 0.0;
      // The sum runs over the rows of T: a normal (1,0,0) becomes the first row, (T(1,1), T(1,2),
      // T(1,3)).
      for (int k = 1; k <= m && k <= ds; ++k) s += T(k, j) * from.at(c, k);
      target.at(c, j) = s;
    }
    // Size, COD, Sig_n and Sig_t are scalars tied to the crack itself, so a change of axes leaves
    // them as they are. Each side uses its own dimension as offset.
    for (int q = 1; q <= 4; ++q) target.at(c, dt + q) = from.at(c, ds + q);
  }
}

// Returns a turned copy of the record, or the record itself when there is no model or no usable
// frame. The stored record is not changed. The copy belongs to rotated and is reused, so a result
// lasts only until the next call with the same holder.
ZKCrackAttr* in_element_axes(ZKDataAttr& attr, int g, int e, ZKCrackAttr& record,
                             std::unique_ptr<ZKCrackAttr>& rotated) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return &record;
  ZKElementGroup& group = model->element_groups(g);
  ZKElement& element = group.elements(e);
  // Looks the matrix up by name at each call, because it may not exist until the element has been
  // calculated.
  auto matrix = [&]() -> RM* {
    const int i = element.internal_data_list().FindNoteF("AVER_G2L_TRANSF_MATRIX");
    return i >= 1 ? dynamic_cast<RM*>(static_cast<ZKObject*>(element.internal_data_list()(i))) : nullptr;
  };
  RM* T = matrix();
  if (T == nullptr) {
    // The element computes its average frame on request.
    if (ZKElementType* type = group.get_element_type(model)) {
      // The element group and the mapping of its degrees of freedom are set up before the finite
      // element is chosen and calculated. set_finite_element and calculate_element get the same
      // 0x4000; afterwards the matrix is looked up once more and may still be absent.
      ZKElementGroup::set_ZKElementGroup();
      ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
      type->set_finite_element(&group, 0x4000, 0);
      type->calculate_element(&group, &element, nullptr, 0x4000);
      T = matrix();
    }
  }
  if (T == nullptr || T->rows() < 1) return &record;
  if (!rotated) rotated = std::make_unique<ZKCrackAttr>(record);
  // Must precede transform_data, since rotate_crack_record lays out the target by its own
  // dimension. A reused copy may still have the dimension of an earlier record.
  rotated->dimension = record.dimension;
  attr.transform_data(*T, &record, rotated.get());
  return rotated.get();
}

// 1 when the attribute has no current item record or any id differs from its location.
int location_changed(ZKDataAttr& attr, AB_UM<int, int>& ids) {
  if (attr.current_record == nullptr || ids.GetSize() != attr.location_id.GetSize()) return 1;
  for (int i = 1; i <= ids.GetSize(); ++i)
    if (ids(i) != attr.location_id(i)) return 1;
  return 0;
}

// The class key is the address of the runtime class, so it has meaning only within one run. The
// item count keeps records of one class but different length apart: in 3D a record with one crack
// has 11 items, one with two has 19.
void keys_of(const ZKDataAttr& attr, ZKDataAttrKeys& keys, uint64_t extra) {
  keys.class_key = reinterpret_cast<uint64_t>(attr.GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(attr.number_of_items());
  keys.extra_key = extra;
}

}  // namespace zk_fr_detail

// ---- crack record at integration points ----

int ZKData_ElemIntPoint_CRACK_ATTR::new_items_mapping_needed(AB_UM<int, int>& ids) {
  return zk_fr_detail::location_changed(*this, ids);
}

void ZKData_ElemIntPoint_CRACK_ATTR::transform_data(RM& T, void* from, void* to) {
  zk_fr_detail::rotate_crack_record(T, *static_cast<ZKCrackAttr*>(from), *static_cast<ZKCrackAttr*>(to));
}

// Fetches the stored record of the point and hands it on in element axes. ids(1) and ids(2) may be
// read at the end, because ip_record has already checked them.
ZKObject* ZKData_ElemIntPoint_CRACK_ATTR::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                      unsigned int& depth) {
  ZKCrackAttr* record = dynamic_cast<ZKCrackAttr*>(zk_fr_detail::ip_record(ids, label(), status, depth));
  if (record == nullptr) {
    // Something was stored under the name but it was not a crack record, so "found" has to be
    // taken back.
    if (status == ZK_DATA_FOUND) status = ZK_NO_DATA;
    return nullptr;
  }
  return zk_fr_detail::in_element_axes(*this, ids(1), ids(2), *record, rotated);
}

// ---- crack widths at integration points ----

ZKData_ElemIntPoint_CRACK_COD::ZKData_ElemIntPoint_CRACK_COD()
    : ZKElemIntPointDataAttr("CRACK_ATTRIBUTES", static_cast<Identification>(24), static_cast<PostProcessingFlag>(2),
                             0, 1) {}

// One width for each possible crack, as many as there are dimensions, plus COD_MAX: 4 items in 3D.
// Without a current record there are none.
int ZKData_ElemIntPoint_CRACK_COD::number_of_items() const {
  return current_crack_record != nullptr ? current_crack_record->dimension + 1 : 0;
}

CString ZKData_ElemIntPoint_CRACK_COD::item_label(int item) const {
  // Labels can be asked for before any record is current; three dimensions are then assumed, so
  // item 4 is COD_MAX.
  const int d = current_crack_record != nullptr ? current_crack_record->dimension : 3;
  if (item == d + 1) return "COD_MAX";
  if (item < 1 || item > d) return "Unknown";
  CString text;
  text.Format("COD%d", item);
  return text;
}

CString ZKData_ElemIntPoint_CRACK_COD::item_units(int) const {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString("None");
}

// Points into the current record for cracks that exist and at zero_item for the others. In 3D with
// one crack, item 1 is its COD, items 2 and 3 are zero, and item 4, COD_MAX, is again the COD of
// crack 1.
void* ZKData_ElemIntPoint_CRACK_COD::item_ptr(int item) const {
  ZKCrackAttr* r = current_crack_record;
  if (r == nullptr) return nullptr;
  // Reset at each call, as callers get a writable address and may have changed it.
  zero_item = 0.0;
  const int d = r->dimension, n = r->number_of_cracks;
  if (item <= 0 || item > d + 1 || n <= 0) return &zero_item;
  if (item == d + 1) {
    // Crack 1 is the first candidate, which is valid because n is at least 1 here. Equal widths
    // keep the lower crack number.
    int widest = 1;
    for (int c = 2; c <= n; ++c)
      if (r->at(c, d + 2) > r->at(widest, d + 2)) widest = c;
    return &r->at(widest, d + 2);
  }
  return item <= n ? &r->at(item, d + 2) : &zero_item;
}

void ZKData_ElemIntPoint_CRACK_COD::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  zk_fr_detail::keys_of(*this, keys, extra);
}

ZKObject* ZKData_ElemIntPoint_CRACK_COD::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                     unsigned int& depth) {
  // Cleared first, so that after a failed access item_ptr returns null instead of values of the
  // point visited before.
  current_crack_record = nullptr;
  ZKCrackAttr* record = dynamic_cast<ZKCrackAttr*>(zk_fr_detail::ip_record(ids, label_text, status, depth));
  if (record == nullptr) {
    if (status == ZK_DATA_FOUND) status = ZK_NO_DATA;
    return nullptr;
  }
  // Borrowed from the element's state data, not copied. No turning into element axes is needed,
  // since widths do not depend on the axes.
  current_crack_record = record;
  return record;
}

// ---- values smoothed to the element nodes ----

int ZKFRSmoothedNodalAttr::parent_data_type() const {
  // A negative parent_id means not looked up yet. The const_cast lets this const method keep the
  // result, so the register is searched once for a valid parent.
  int32_t& id = const_cast<int32_t&>(parent_id);
  if (id < 0) {
    const ZKFEModel* model = FE_Model_Ptr.get();
    if (model != nullptr) id = model->output_register.find_data_attr(label(), "ELEMENT_IPS", -1, 0);
  }
  // Stops here when there is no model or the register has no such item at the integration points.
  if (!(id > 0)) throw_zk(ZKException, 303, "parent_id>0");
  return id;
}

void* ZKFRSmoothedNodalAttr::item_ptr(int item) const {
  if (current == nullptr || item < 1 || item > current->rows()) return nullptr;
  return &(*current)(item);
}

void ZKFRSmoothedNodalAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  zk_fr_detail::keys_of(*this, keys, extra);
}

// Serves node values from a list kept with the element under this attribute's name. When the list
// is new or out of date it is rebuilt: find a point where the parent has data, size one vector per
// node from the parent's items, then let the element type smooth the parent's values. The vector
// of the requested node becomes current, which item_ptr reads.
ZKObject* ZKFRSmoothedNodalAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  current = nullptr;
  const CString name = label();
  ZKIpNodeLocation where;
  if (!zk_locate_ip_node(parent_id, ids, status, depth, where, name)) return nullptr;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = where.model;
  ZKElementGroup& group = *where.group;
  ZKElement& element = *where.element;
  ZKDataAttr* parent = where.parent;
  const int g = where.group_index, e = where.element_index, k = where.node;

  ZKNamedObjectList& list = element.data_list();
  // Taken before find_or_create, so it judges the list as it was left by earlier calls; a list
  // made just now is covered by created.
  const int stale = ZKResultDataCache::needs_update(list, name, model->current_time, model->current_iteration);
  int created = 0;
  ZKNamedObjectList* nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  if (stale != 0 || created != 0) {
    // The lock is taken only in parallel runs and is released at the end of this block. Being
    // nestable, it lets the thread that holds it enter again.
    ZKOpenMPCritSection<ZKOpenMPNestLock> hold(is_running_parallel != 0 ? &lock : nullptr);
    // While the database is being created only the size of the vectors matters. They are then left
    // at zero and get no time stamp, so the zeros are not marked as current results.
    const bool assess_only = database_in_creation != 0;
    if (!assess_only) ZKResultDataCache::set_stamp(list, name, model->current_time, model->current_iteration);
    ZKElementType* type = group.get_element_type(model);
    const int points = type != nullptr ? type->get_total_number_of_integ_points(&group, &element) : 0;
    AB_UM<int, int> at;
    at.SetSize(3, -1);
    at(1) = g;
    at(2) = e;
    bool found = false;
    // Stops at the first point with data. This also leaves the parent placed there, which the item
    // count below relies on.
    for (int i = 1; i <= points && !found; ++i) {
      at(3) = i;
      unsigned level = 0;
      found = parent->set_location(at, level) == ZK_DATA_FOUND;
    }
    if (!found) {
      // Takes the entry away again, so that an empty list does not remain as a result.
      ZKResultDataCache::remove(list, name);
      return nullptr;
    }
    parent->create_data_attr_database();
    // The larger of the two counts is used, so the vectors have room for the items of other
    // locations as well as those of the point just found.
    const int items = std::max(parent->global_number_of_items(), parent->number_of_items());
    const int n = element.incidences.GetSize();
    // Emptied before it is sized, so no vector of an earlier calculation stays in the list when
    // the number of nodes is unchanged.
    nodes->SetSize(0, -1);
    nodes->SetSize(n, -1);
    for (int j = 1; j <= n; ++j) {
      RCVD* values = new (std::nothrow) RCVD(items);
      if (values == nullptr) throw_zk(ZKAllocExc, 401);
      // Cleared before smoothing, so a value that smoothing does not touch reads as zero.
      values->zero();
      (*nodes)(j) = values;
    }
    if (!assess_only) {
      if (element.stress_recovery_flag() == zk_fr_detail::kNearestIpRecovery) {
        type->calculate_element_smooth_nearest_ip(g, e, parent, this);
      } else {
        // The same order as in in_element_axes: group, mapping, finite element, then the
        // calculation, which gets this attribute as its target.
        ZKElementGroup::set_ZKElementGroup();
        ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
        type->set_finite_element(&group, 128, 0);
        type->calculate_element_smooth(g, e, parent, this);
      }
    }
    // Looked up again, so the pointer used below is the one the element holds after the
    // calculation.
    nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  }
  // A node beyond the list, or an entry that is not an RCVD, gives null; the status then stays at
  // the ZK_NO_LOCATION set above.
  current = k <= nodes->GetSize() ? dynamic_cast<RCVD*>(static_cast<ZKObject*>((*nodes)(k))) : nullptr;
  if (current == nullptr) return nullptr;
  status = ZK_DATA_FOUND;
  return current;
}

void ZKData_ElemNodes_FRDirInfo::map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values,
                                                                  ZKDataAttrValues& values) {
  // The base mapping has to run first, as the type codes copied from the parent are replaced
  // afterwards. A flag that is 1 at one point and 0 at another averages 0.5, which an integer item
  // could not hold.
  ZKFRSmoothedNodalAttr::map_data_attr_values_from_parent(parent_values, values);
  // Averages of yes/no flags are reals.
  values.type_of_items = 5;
  for (int i = 1; i <= values.item_types.GetSize(); ++i) values.item_types(i) = 5;
}
