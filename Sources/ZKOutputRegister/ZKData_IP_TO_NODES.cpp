// ZKData_IP_TO_NODES: an integration-point item carried to the element nodes by the
// element's stress-recovery method. The node value objects are copies of the parent's
// data object, kept in the element's list under the item's label beside their stamp.
#include <memory>

#include "ZKOutputRegister/ZKIpNodeLocation.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {



ZKObject* node_entry(ZKNamedObjectList& nodes, int k, unsigned int& status) {
  ZKObject* value = k >= 1 && k <= nodes.GetSize() ? static_cast<ZKObject*>(nodes(k)) : nullptr;
  if (value == nullptr) status = ZK_NO_LOCATION;
  return value;
}

}  // namespace

ZKObject* ZKData_IP_TO_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKIpNodeLocation where;
  if (!zk_locate_ip_node(parent_id, ids, status, depth, where)) return nullptr;
  ZKFEModel* model = where.model;
  ZKElementGroup& group = *where.group;
  ZKElement& element = *where.element;
  const int k = where.node;
  const double time = model->current_time;

  const CString name = label();
  const int iteration = model->current_iteration;
  ZKNamedObjectList& list = element.data_list();
  const int stale = ZKResultDataCache::needs_update(list, name, time, iteration);
  int created = 0;
  ZKNamedObjectList* nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  if (created == 0 && stale == 0) return node_entry(*nodes, k, status);

  const bool assess_only = database_in_creation != 0;
  if (!assess_only) ZKResultDataCache::set_stamp(list, name, time, iteration);
  ZKOpenMPCritSection<ZKOpenMPNestLock> hold(is_running_parallel != 0 ? &lock : nullptr);
  ZKElementType* type = group.get_element_type(model);
  if (zk_smooth_ip_values_to_nodes(where, type, *this, *nodes, assess_only)) {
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
