// ZKData_IP_TO_NODES: an integration-point item carried to the element nodes by the
// element's stress-recovery method. The node value objects are copies of the parent's
// data object, kept in the element's list under the item's label beside their stamp.
#include <memory>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr int kNearestIpRecovery = 3;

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

}  // namespace

ZKObject* ZKData_IP_TO_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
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
  for (int i = 1; i <= points; ++i) {
    at(3) = i;
    unsigned int level = 0;
    if (parent->set_location(at, level) != ZK_DATA_FOUND || parent->get_data_ptr() == nullptr) continue;
    const ZKObject& source = *parent->get_data_ptr();
    const int n = element.incidences.GetSize();
    nodes->SetSize(0, -1);
    nodes->SetSize(n, -1);
    for (int j = 1; j <= n; ++j) {
      ZKObject* copy = source.get_copy_constructor_ptr()(source);
      if (copy == nullptr) throw_zk(ZKAllocExc, 401);
      (*nodes)(j) = copy;
    }
    if (!assess_only) {
      if (element.stress_recovery_flag == kNearestIpRecovery) {
        type->calculate_element_smooth_nearest_ip(g, e, parent, this);
      } else {
        ZKElementGroup::set_ZKElementGroup();
        ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
        type->set_finite_element(&group, 128, 0);
        type->calculate_element_smooth(g, e, parent, this);
      }
    }
    // The element type located this item at the nodes it wrote; the cache may not have moved.
    nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
    return node_entry(*nodes, k, status);
  }
  ZKResultDataCache::remove_cache(list, name);
  status = ZK_NO_LOCATION;
  return nullptr;
}

int ZKData_IP_TO_NODES::allocate_output_data(int delta, int set) {
  const int count = ZKElemNodalDataAttr::allocate_output_data(delta, set);
  if (count != 0) return count;
  if (ZKFEModel* model = FE_Model_Ptr.get()) {
    ZKResultDataCache::remove_cache_from_elements(*model, label());
  }
  return 0;
}

void ZKData_IP_TO_NODES::assemble_items_keys(ZKDataAttrKeys&, uint64_t) const { throw_zk(ZKException, 303, "0"); }
