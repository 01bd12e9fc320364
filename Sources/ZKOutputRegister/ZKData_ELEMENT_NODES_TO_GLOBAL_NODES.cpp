// ZKData_ELEMENT_NODES_TO_GLOBAL_NODES: an element-node item shown at the global nodes,
// the average of its values over the element nodes at a node weighted by the sizes of
// their elements, and the element-node map that lists those element nodes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSpringGeometry.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Averages an element result at a global node, weighting each contribution by the size of its
// element. A map shared through the model's object cache lists, for each node, triples of group,
// element and local node number; access_data walks the triples of one node, sets the parent item
// to each location and sums its values. The result is cached in the node's data_objects by label,
// time and iteration. Numeric items are divided by their summed weights, while other items travel
// as addresses packed into the same vector of doubles, which item_ptr unpacks.
typedef AO_UM<AB_UM<int, int>, AB_UM<int, int>&> ZKElemNodesMap;

namespace {

// Serves as the limit for stored volumes, for the length of line elements and for summed weights.
constexpr double kNegligibleWeight = 1e-10;
constexpr const char* kMapName = "ElemNodesInGlobalNodesMap";

// Element-node map position hint of the calling thread (slot 189 of its integer heap).
int& map_hint() {
  // Used when the thread's integer heap has no slot 189, so a valid reference is returned in
  // either case.
  static thread_local int fallback = -1;
  ZKTLSIntHeap& heap = get_TLS_Global_IntHeap();
  if (heap.GetSize() < 1 || heap.get_container(0).GetSize() < 189) return fallback;
  return *heap.get_element(189, 0);
}


ZKDataAttr* register_entry(ZKFEModel* model, int id) {
  if (model == nullptr || id < 1 || id > model->output_register.GetSize()) return nullptr;
  return model->output_register.data_attr(id);
}

}  // namespace

// Works in two passes over the active elements: the first counts the entries per node, the second
// fills them. Both must accept the same elements, or the second would write past the sizes set
// between them.
void ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::element_nodes_vs_global_nodes_map(ZKFEModel* model, ZKElemNodesMap& map,
                                                                             int activity_flag) {
  const int n_nodes = model->nodes.GetSize();
  const double t = model->current_time;
  AB_UM<int, int> counts;
  counts.SetSizeAndZero(n_nodes, -1);
  auto active = [&](ZKElementGroup& group, ZKElement& element) {
    return element.is_active_element(t, group.construction_time, activity_flag) != 0;
  };
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model->element_groups(g);
    if (group.is_active_elem_group(t, activity_flag) == 0) continue;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      if (!active(group, element)) continue;
      bool inside = true;
      for (int k = 1; k <= element.incidences.GetSize() && inside; ++k) {
        const int n = static_cast<int>(element.incidences(k));
        inside = n >= 1 && n <= n_nodes;
      }
      // An element that names a node outside the model takes no further part.
      if (!inside) {
        // The second pass has no range check of its own and relies on the active test to reject
        // this element after its state word is cleared.
        element.state_word = 0;
        continue;
      }
      for (int k = 1; k <= element.incidences.GetSize(); ++k) ++counts(static_cast<int>(element.incidences(k)));
    }
  }
  map.SetSize(n_nodes, -1);
  for (int n = 1; n <= n_nodes; ++n) {
    // An entry takes three integers, so a node used by two element corners gets size 6. The
    // counter then restarts as the write offset and runs 0, 3, 6.
    map(n).SetSize(3 * counts(n), -1);
    counts(n) = 0;
  }
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model->element_groups(g);
    if (group.is_active_elem_group(t, activity_flag) == 0) continue;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      if (!active(group, element)) continue;
      for (int k = 1; k <= element.incidences.GetSize(); ++k) {
        const int n = static_cast<int>(element.incidences(k));
        AB_UM<int, int>& entry = map(n);
        const int at = counts(n);
        entry(at + 1) = g;
        entry(at + 2) = e;
        entry(at + 3) = k;
        counts(n) = at + 3;
      }
    }
  }
}

ZKElemNodesMap* ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::model_element_nodes_map(ZKFEModel* model) {
  // The hint remembers where this thread last found the map in the cache and is updated after
  // every lookup.
  int& hint = map_hint();
  int index = 0;
  ZKElemNodesMap* map = nullptr;
  const int created = allocate_object_ptr(model->output_register.object_cache, kMapName, index, map, hint);
  hint = index;
  // The map is built when new and again when the model has more nodes than it covers; otherwise
  // the existing one is used as it is.
  if (created == 1 || map->GetSize() < model->nodes.GetSize()) element_nodes_vs_global_nodes_map(model, *map, 0);
  return map;
}

double ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::element_weight(ZKFEModel* model, int g, int e) {
  ZKElementGroup& group = model->element_groups(g);
  ZKElement& element = group.elements(e);
  // A stored volume above the limit is preferred. The rest of the method estimates the size from
  // the box around the element's nodes, which suffices for a weight.
  if (std::fabs(element.volume()) > kNegligibleWeight) return element.volume();

  const bool three_d = model->get_dimension() == 3;
  double lo[3] = {1e20, 1e20, 1e20}, hi[3] = {-1e20, -1e20, -1e20};
  for (int k = 1; k <= element.incidences.GetSize(); ++k) {
    const int n = static_cast<int>(element.incidences(k));
    if (n < 1 || n > model->nodes.GetSize()) continue;
    const RCV& x = model->nodes(n).coords;
    for (int c = 0; c < (three_d ? 3 : 2); ++c) {
      // A node with fewer coordinates than the model's dimension counts as 0 in the missing
      // directions.
      const double v = c < x.rows() ? x(c + 1) : 0.0;
      lo[c] = std::min(lo[c], v);
      hi[c] = std::max(hi[c], v);
    }
  }
  if (!three_d) lo[2] = hi[2] = 0.0;
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  const double s2 = dx * dx + dy * dy + (three_d ? dz * dz : 0.0);
  // This is 2 pi times the middle x of the box, the circumference at that radius: x from 1 to 3
  // gives 4 pi, about 12.57. It is applied only for some ideal types.
  const double c = (lo[0] + hi[0]) * 3.141592653589793;

  ZKElementType* type = group.get_element_type(model);
  if (type == nullptr) throw_zk(ZKException, 303, "0");
  const int ideal = type->get_element_ideal_type();
  const int geometry = static_cast<int>(group.geometry);
  ZKGeometry* geo = geometry >= 1 && geometry <= model->geometries.GetSize()
                        ? static_cast<ZKGeometry*>(model->geometries(geometry))
                        : nullptr;
  // Without a geometry the thickness is 1, so the weight is the plain length or area.
  const double thickness = geo != nullptr ? geo->get_thickness() : 1.0;
  switch (type->element_shape) {
    case 1: {
      double length = std::sqrt(s2);
      if (length <= kNegligibleWeight) {
        // Coincident end nodes give no length, so a spring takes the length of its direction
        // vector; otherwise its weight would vanish.
        if (auto* spring = dynamic_cast<ZKSpringGeometry*>(geo)) {
          double sum = 0.0;
          for (int i = 1; i <= spring->direction.rows(); ++i) sum += spring->direction(i) * spring->direction(i);
          length = std::sqrt(sum);
        } else if (ideal == 8) {
          length = 1.0;
        }
      }
      double w = thickness * length;
      if (ideal == 4 || ideal == 8 || ideal == 15) w *= c;
      return w;
    }
    case 2:
    case 10:
    case 3:
    case 11: {
      double a = dx * dy;
      // The largest of the three projected areas is taken, because an element lying in a
      // coordinate plane has no area in the other two. With dx = 2, dy = 0 and dz = 3 the result
      // is 6, not 0.
      if (three_d) a = std::max({dx * dy, dx * dz, dy * dz});
      double w = thickness * a;
      if (type->element_shape == 2 || type->element_shape == 10) w *= 0.5;
      if (ideal == 4 || ideal == 15) w *= c;
      return w;
    }
    // Solids take a fixed share of their box: for 2 by 3 by 4 these cases give 24, about 8 and 12.
    case 4:
    case 8:
      return dx * dy * dz;
    case 5:
      return dx * dy * dz * 0.33333;
    case 6:
    case 9:
      return dx * dy * dz * 0.5;
    default:
      throw_zk(ZKException, 303, "0");
  }
  return 0.0;
}

ZKObject* ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                             unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int b = ids.GetSize() >= 1 ? ids(1) : 0;
  if (model == nullptr || b < 1 || b > model->nodes.GetSize()) return nullptr;
  ZKNode& node = model->nodes(b);
  status = ZK_NO_DATA;
  // A node without a positive internal id, or with status bit 0 set, exists as a location but has
  // no data.
  if (static_cast<int>(node.node_id) < 1 || (node.status & 1) != 0) return nullptr;
  status = ZK_DATA_FOUND;
  ZKDataAttr* parent = register_entry(model, parent_id);
  if (parent == nullptr) throw_zk(ZKException, 303, "parent_data_ptr");

  const CString name = label();
  const double time = model->current_time;
  const int iteration = model->current_iteration;
  ZKNamedObjectList& list = node.data_objects;
  // Asked before find_or_create, which may add an entry under the same name.
  const int stale = ZKResultDataCache::needs_update(list, name, time, iteration);
  int created = 0;
  RCVD* values = ZKResultDataCache::find_or_create<RCVD>(list, name, created);
  if (created == 0 && stale == 0) return values;

  values->resize_copy(0, 1);
  if (database_in_creation == 0) ZKResultDataCache::set_stamp(list, name, time, iteration);
  // The guard stays until the method returns, because the map, the attribute database and the
  // parent's current location are shared by the threads. Outside parallel runs it gets no lock.
  ZKOpenMPCritSection<ZKOpenMPNestLock> hold(is_running_parallel != 0 ? &lock : nullptr);

  ZKElemNodesMap* map = model_element_nodes_map(model);
  create_data_attr_database();
  const int m = global_number_of_items();
  RCV weights;
  // Stays 0 until an element delivers usable items, so a node without any leaves the vector empty.
  int length = 0;
  if (b <= map->GetSize()) {
    const AB_UM<int, int>& triples = (*map)(b);
    AB_UM<int, int> at;
    at.SetSize(3, -1);
    for (int t = 1; t + 2 <= triples.GetSize(); t += 3) {
      at(1) = triples(t);
      at(2) = triples(t + 1);
      at(3) = triples(t + 2);
      unsigned int level = 0;
      if (parent->set_location(at, level) != ZK_DATA_FOUND || parent->get_data_ptr() == nullptr) continue;
      const int u = parent->type_of_items();
      if (u != ZK_ITEM_INT_3 && u != ZK_ITEM_REAL && u != ZK_ITEMS_MIXED) continue;
      if (m > length) {
        values->resize_copy(m, 1);
        weights.resize_copy(m, 1);
        length = m;
      }
      const double w = element_weight(model, at(1), at(2));
      const ZKDataAttrRecord* record = parent->current_record;
      const int global_count = record != nullptr ? record->items_map.GetSize() : parent->number_of_items();
      const int local_count = parent->number_of_items();
      for (int j = 1; j <= std::min(global_count, length); ++j) {
        // The record maps global item j to the parent's local item l. A value below 1 means that
        // this element lacks the item, so neither sum nor weight changes; one above the local
        // count ends the loop.
        const int l = record != nullptr ? record->items_map(j) : j;
        if (l > local_count) break;
        if (l < 1) continue;
        const int type = u == ZK_ITEMS_MIXED ? parent->item_type(l) : u;
        void* item = parent->item_ptr(l);
        if (type == ZK_ITEM_INT_3 || type == ZK_ITEM_REAL) {
          if (item == nullptr) continue;
          const double v = type == ZK_ITEM_INT_3 ? static_cast<double>(*static_cast<int*>(item))
                                                 : *static_cast<double*>(item);
          (*values)(j) += w * v;
          // Only elements that supply a value add to the weight. Values 10 and 30 with weights 2
          // and 6 give 200 / 8 = 25.
          weights(j) += w;
        } else {
          // Other items are kept as the address of the parent's item.
          double slot = 0.0;
          // The copy keeps the address bit for bit, which requires pointers as wide as a double.
          static_assert(sizeof(slot) == sizeof(item));
          std::memcpy(&slot, &item, sizeof(item));
          (*values)(j) = slot;
          // A zero weight keeps the slot out of the division below, which would destroy the
          // address.
          weights(j) = 0.0;
        }
      }
    }
  }
  bool divided = false;
  for (int j = 1; j <= length; ++j) {
    if (std::fabs(weights(j)) > kNegligibleWeight) {
      (*values)(j) /= weights(j);
      divided = true;
    }
  }
  if (divided) return values;
  // If no item gathered enough weight, the cache entry is removed again so that no undivided
  // result remains under this name.
  ZKResultDataCache::remove_cache(list, name);
  status = ZK_NO_DATA;
  return nullptr;
}

void* ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::item_ptr(int item) const {
  int type = global_type_of_items();
  if (type == ZK_ITEMS_MIXED) type = global_item_type(item);
  if (type == ZK_ITEM_INT_3 || type == ZK_ITEM_REAL) return ZKNodalDataAttr::item_ptr(item);
  auto* values = dynamic_cast<RCVD*>(data_ptr);
  if (values == nullptr || item < 1 || item > values->rows()) return nullptr;
  void* address = nullptr;
  // Reverses the packing done in access_data; the slot is only copied as bits and never used as a
  // number.
  const double slot = (*values)(item);
  std::memcpy(&address, &slot, sizeof(address));
  return address;
}

int ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::allocate_output_data(int delta, int set) {
  const int count = ZKNodalDataAttr::allocate_output_data(delta, set);
  if (count != 0) return count;
  // Reached only when the base class returns 0; the cached averages under this label are then
  // dropped from the nodes that hold items.
  if (ZKFEModel* model = FE_Model_Ptr.get())
    for (int n = 1; n <= model->nodes.GetSize(); ++n)
      if (model->nodes(n).data_objects.holds_items()) ZKResultDataCache::remove_cache(model->nodes(n).data_objects, label());
  return 0;
}

void ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::assemble_items_keys(ZKDataAttrKeys&, uint64_t) const {
  // Keys cannot be assembled for this item, so any call ends in an exception.
  throw_zk(ZKException, 303, "0");
}
