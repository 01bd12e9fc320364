// ZKData_SHELL_MEMBRANE_STRAIN: the strains of layered shells smoothed to the element
// nodes and averaged over the two faces of the shell. The node values are copies of the
// parent's strain object, kept in the element's list under the fixed cache name beside
// their stamp; the average is formed when an item is read.
#include "ZKOutputRegister/ZKIpNodeLocation.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr const char* kCacheName = "SHELL_MEMBRANE_STRAIN";

// Element types interpolated over shell bricks (shell and beam bricks) carry the item.
bool interpolates_shell_bricks(ZKElementType* type) {
  if (type == nullptr) return false;
  const unsigned kind = type->get_elem_space_interpolation_type();
  return kind == 8 || kind == 9;
}

// Per element node, the node on the other face. An element type that numbers its face
// pairs by the nodes present answers them; else the pairs of the full brick numbering.
void face_pairs(ZKElementType& type, ZKElement& element, std::vector<int>& pairs) {
  const int n = element.incidences.GetSize();
  pairs.assign(static_cast<size_t>(n) + 1, 0);
  bool answered = false;
  for (int b = 1; b <= n / 2; ++b) {
    int top = 0, bottom = 0;
    type.node_indices_for_3D(type.element_shape, type.get_decorated_type(&element), b, top, bottom);
    if (top < 1 || bottom < 1 || top > n || bottom > n) continue;
    pairs[static_cast<size_t>(top)] = bottom;
    pairs[static_cast<size_t>(bottom)] = top;
    answered = true;
  }
  if (answered) return;
  for (int k = 1; k <= n; ++k) pairs[static_cast<size_t>(k)] = ZKData_SHELL_MEMBRANE_STRAIN::paired_shell_node(k, n);
}

ZKObject* node_entry(ZKNamedObjectList& nodes, int k, unsigned int& status) {
  ZKObject* value = k >= 1 && k <= nodes.GetSize() ? static_cast<ZKObject*>(nodes(k)) : nullptr;
  if (value == nullptr) status = ZK_NO_LOCATION;
  return value;
}

// Clears the computing flag however the computation ends.
struct ComputingFlag {
  int32_t& flag;
  explicit ComputingFlag(int32_t& f) : flag(f) { flag = 1; }
  ~ComputingFlag() { flag = 0; }
};

}  // namespace

int ZKData_SHELL_MEMBRANE_STRAIN::paired_shell_node(int k, int n) {
  int pair = 0;
  if ((k >= 1 && k <= 4) || (k >= 9 && k <= 12)) pair = k + 4;
  if ((k >= 5 && k <= 8) || (k >= 13 && k <= 16)) pair = k - 4;
  if (k == 17) pair = 18;
  if (k == 18) pair = 17;
  return pair <= n ? pair : 0;
}

ZKObject* ZKData_SHELL_MEMBRANE_STRAIN::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                    unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return nullptr;
  // Only defined groups of layered shells whose element type interpolates over shell
  // bricks have data; the rest of the checks are those of every element-node item.
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g >= 1 && g <= model->element_groups.GetSize()) {
    ZKElementGroup& group = model->element_groups(g);
    const bool shell = static_cast<int>(group.group_id) >= 1 &&
                       dynamic_cast<ZKLayeredShellGeometry*>(
                           model->get_geometry_ptr(static_cast<int>(group.geometry))) != nullptr &&
                       interpolates_shell_bricks(group.get_element_type(model));
    if (!shell) {
      // A missing parent answers no location before the group is looked at.
      if (parent_id < 0 && model->output_register.find_data_attr("STRAIN", "ELEMENT_IPS", -1, 0) < 1) return nullptr;
      status = ZK_NO_DATA;
      return nullptr;
    }
  }
  ZKIpNodeLocation where;
  if (!zk_locate_ip_node(parent_id, ids, status, depth, where, "STRAIN")) return nullptr;
  ZKElementGroup& group = *where.group;
  ZKElement& element = *where.element;
  const int k = where.node;
  const double time = model->current_time;
  const int iteration = model->current_iteration;
  ZKElementType* type = group.get_element_type(model);

  ZKNamedObjectList& list = element.data_list();
  const int stale = ZKResultDataCache::needs_update(list, kCacheName, time, iteration);
  int created = 0;
  ZKNamedObjectList* nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, kCacheName, created);
  auto answer = [&]() -> ZKObject* {
    node_values = nodes;
    face_pairs(*type, element, paired_nodes);
    return node_entry(*nodes, k, status);
  };
  if (created == 0 && stale == 0) return answer();

  const bool assess_only = database_in_creation != 0;
  ComputingFlag computing_now(computing);
  if (!assess_only) ZKResultDataCache::set_stamp(list, kCacheName, time, iteration);
  ZKOpenMPCritSection<ZKOpenMPNestLock> hold(is_running_parallel != 0 ? &lock : nullptr);
  if (zk_smooth_ip_values_to_nodes(where, type, *this, *nodes, assess_only)) {
    // The element type located this item at the nodes it wrote; the cache may not have moved.
    nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, kCacheName, created);
    return answer();
  }
  ZKResultDataCache::remove(list, kCacheName);
  node_values = nullptr;
  status = ZK_NO_LOCATION;
  return nullptr;
}

void* ZKData_SHELL_MEMBRANE_STRAIN::item_ptr(int item) const {
  if (computing != 0 || data_ptr == nullptr) return ZKElemNodalDataAttr::item_ptr(item);
  const int k = location_id.GetSize() >= 3 ? location_id(3) : 0;
  const int pair = k >= 1 && k < static_cast<int>(paired_nodes.size()) ? paired_nodes[static_cast<size_t>(k)] : 0;
  if (pair < 1 || node_values == nullptr || pair > node_values->GetSize()) return nullptr;
  auto* other = static_cast<ZKObject*>((*node_values)(pair));
  auto* here = static_cast<double*>(ZKElemNodalDataAttr::item_ptr(item));
  if (here == nullptr || other == nullptr) return nullptr;
  // The paired node's item, read through this item positioned there for the moment.
  auto& self = const_cast<ZKData_SHELL_MEMBRANE_STRAIN&>(*this);
  ZKObject* own = self.data_ptr;
  ZKObject* kind_object = self.data_kind_object;
  const uint32_t kind = self.data_kind;
  self.data_ptr = other;
  self.data_kind_object = nullptr;
  const double* there = static_cast<double*>(ZKElemNodalDataAttr::item_ptr(item));
  const double value_there = there != nullptr ? *there : 0.0;
  self.data_ptr = own;
  self.data_kind_object = kind_object;
  self.data_kind = kind;
  if (there == nullptr) return nullptr;
  self.item_real_scratch = (*here + value_there) * 0.5;
  return &self.item_real_scratch;
}

int ZKData_SHELL_MEMBRANE_STRAIN::allocate_output_data(int delta, int set) {
  const int count = ZKElemNodalDataAttr::allocate_output_data(delta, set);
  if (count != 0) return count;
  node_values = nullptr;
  if (ZKFEModel* model = FE_Model_Ptr.get()) ZKResultDataCache::remove_cache_from_elements(*model, kCacheName);
  return 0;
}

int ZKData_SHELL_MEMBRANE_STRAIN::create_data_attr_database() {
  if (parent_id < 0) {
    ZKFEModel* model = FE_Model_Ptr.get();
    const int found = model != nullptr ? model->output_register.find_data_attr("STRAIN", "ELEMENT_IPS", -1, 0) : -1;
    if (found < 1) return 0;
    parent_id = found;
  }
  return ZKElemNodalDataAttr::create_data_attr_database();
}

void ZKData_SHELL_MEMBRANE_STRAIN::assemble_items_keys(ZKDataAttrKeys&, uint64_t) const {
  throw_zk(ZKException, 303, "0");
}
