// ZKData_INTEG_IP_TO_NODES: the section resultants of beams and layered shells at the
// element nodes. The node value objects are real column vectors kept in the element's list
// under the item's label beside their stamp; the element type integrates the stresses.
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Holds the item's nestable lock while the program runs in parallel.
class ParallelLock {
 public:
  explicit ParallelLock(ZKOpenMPNestLock& lock) : lock_(lock), held_(is_running_parallel != 0) {
    if (held_) lock_.set();
  }
  ~ParallelLock() {
    if (held_) lock_.unset();
  }
  ParallelLock(const ParallelLock&) = delete;
  ParallelLock& operator=(const ParallelLock&) = delete;

 private:
  ZKOpenMPNestLock& lock_;
  bool held_;
};

ZKObject* node_entry(ZKNamedObjectList& nodes, int k, unsigned int& status) {
  ZKObject* value = k >= 1 && k <= nodes.GetSize() ? static_cast<ZKObject*>(nodes(k)) : nullptr;
  if (value == nullptr) status = ZK_NO_LOCATION;
  return value;
}

// Resultants per node by the item's kind and the group's geometry.
int resultant_count(int kind, ZKGeometry* geometry) {
  const bool shell = dynamic_cast<ZKLayeredShellGeometry*>(geometry) != nullptr;
  const bool beam = dynamic_cast<ZKBeam1DGeometry*>(geometry) != nullptr ||
                    dynamic_cast<ZKBeam3DGeometry*>(geometry) != nullptr;
  if (kind == ZKData_INTEG_IP_TO_NODES::RESULTANTS_SHELL) return shell ? 9 : 0;
  if (kind == ZKData_INTEG_IP_TO_NODES::RESULTANTS_BEAM) return beam ? 6 : 0;
  return shell ? 9 : beam ? 6 : 0;
}

}  // namespace

ZKObject* ZKData_INTEG_IP_TO_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return nullptr;
  ZKOutputRegister& reg = model->output_register;
  if (parent_id < 0) {
    const int found = reg.find_data_attr("STRESS", "ELEMENT_IPS", -1, 0);
    if (found < 1) return nullptr;
    parent_id = found;
  }
  ZKDataAttr* parent = parent_id <= reg.GetSize() ? reg.data_attr(parent_id) : nullptr;
  if (parent == nullptr) return nullptr;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  status = ZK_NO_DATA;
  if (static_cast<int>(group.group_id) < 1) return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKElement& element = group.elements(e);
  const double time = model->current_time;
  if (static_cast<int>(element.element_id) < 1 || element.is_active_element(time, group.construction_time, 0) == 0)
    return nullptr;
  depth = 3;
  const int k = ids.GetSize() >= 3 ? ids(3) : 0;
  if (k < 1 || k > element.incidences.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  status = ZK_DATA_FOUND;

  const CString name = label();
  const int iteration = model->current_iteration;
  ZKNamedObjectList& list = element.data_list;
  const int stale = ZKResultDataCache::needs_update(list, name, time, iteration);
  int created = 0;
  ZKNamedObjectList* nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  if (created == 0 && stale == 0) return node_entry(*nodes, k, status);

  const bool assess_only = database_in_creation != 0;
  if (!assess_only) ZKResultDataCache::set_stamp(list, name, time, iteration);
  ParallelLock hold(lock);
  ZKElementType* type = group.get_element_type(model);
  const int points = type != nullptr ? type->get_total_number_of_integ_points(&group, &element) : 0;
  AB_UM<int, int> at;
  at.SetSize(3, -1);
  at(1) = g;
  at(2) = e;
  bool found = false;
  for (int i = 1; i <= points && !found; ++i) {
    at(3) = i;
    unsigned int level = 0;
    // The parent is matched on the first six characters of its label ("STRESS").
    parent->set_shrunk_label_length(6);
    found = parent->set_location(at, level) == ZK_DATA_FOUND && parent->get_data_ptr() != nullptr;
    parent->set_shrunk_label_length(0);
  }
  if (!found) {
    ZKResultDataCache::remove(list, name);
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  const int n = resultant_count(resultant_kind, model->get_geometry_ptr(static_cast<int>(group.geometry)));
  const int count = element.incidences.GetSize();
  nodes->SetSize(0, -1);
  nodes->SetSize(count, -1);
  if (n > 0)
    for (int j = 1; j <= count; ++j) {
      auto* value = new RCVD(n);
      if (value == nullptr) throw_zk(ZKAllocExc, 401);
      value->zero();
      (*nodes)(j) = value;
    }
  if (!assess_only && n > 0) {
    ZKElementGroup::set_ZKElementGroup();
    ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
    type->set_finite_element(&group, 128, 0);
    if (type->calculate_element_intergrate_smooth(g, e, parent, this) == 0) {
      status = ZK_NO_LOCATION;
      return nullptr;
    }
  }
  // The element type located this item at the nodes it wrote; the cache may not have moved.
  nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  return node_entry(*nodes, k, status);
}

int ZKData_INTEG_IP_TO_NODES::allocate_output_data(int delta, int set) {
  const int count = ZKElemNodalDataAttr::allocate_output_data(delta, set);
  if (count != 0) return count;
  if (ZKFEModel* model = FE_Model_Ptr.get()) ZKResultDataCache::remove_cache_from_elements(*model, label());
  return 0;
}

namespace {

// Resultants per node of the item's current node object, else by its kind.
int current_resultants(const ZKData_INTEG_IP_TO_NODES& item) {
  if (const auto* values = dynamic_cast<const RCVD*>(item.get_data_ptr())) return values->rows();
  return item.resultant_kind == ZKData_INTEG_IP_TO_NODES::RESULTANTS_BEAM    ? 6
         : item.resultant_kind == ZKData_INTEG_IP_TO_NODES::RESULTANTS_SHELL ? 9
                                                                            : 0;
}

}  // namespace

CString ZKData_INTEG_IP_TO_NODES::description() const {
  return CString("Integrated element stresses, i.e. cross sectional forces and moments");
}

CString ZKData_INTEG_IP_TO_NODES::item_label(int item) const {
  static const char* const kBeam[6] = {"Nx", "Qxy", "Qxz", "Tyz", "My", "Mz"};
  static const char* const kShell[9] = {"nx", "ny", "nz", "qxz", "qxy", "qyz", "my", "mx", "txy"};
  const int n = current_resultants(*this);
  if (n == 6 && item >= 1 && item <= 6) return CString(kBeam[item - 1]);
  if (n == 9 && item >= 1 && item <= 9) return CString(kShell[item - 1]);
  return CString("Unknown");
}

CString ZKData_INTEG_IP_TO_NODES::item_units(int item) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  const int n = current_resultants(*this);
  if (model == nullptr || (n != 6 && n != 9) || item < 1 || item > n) return CString("None");
  const CString F = model->units[ZK_UNITS_FORCE].name, L = model->units[ZK_UNITS_LENGTH].name;
  if (n == 6) return item <= 3 ? F : F + L;
  return item <= 6 ? F + "/" + L : F + L + "/" + L;
}
