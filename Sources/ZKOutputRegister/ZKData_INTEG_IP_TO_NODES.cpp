// ZKData_INTEG_IP_TO_NODES: cross-sectional forces and moments of beams and layered shells
// at the element nodes, integrated by the element type from an integration-point stress
// item. The node vectors are kept in the element's list under the item's label beside
// their stamp.
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKOutputRegister/ZKIpNodeLocation.h"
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

// Hands out section forces and moments at an element node, computing them for a whole element on
// the first request and answering later ones from a cache. access_data finds the element and node
// and compares the cache stamp with the current time and iteration. Only on a miss does it probe
// the parent for data, lay out one zeroed vector per element node and call the element type to
// integrate. The label and unit methods depend on the vector last handed out: its length, 6 or 9,
// tells a beam from a shell.
constexpr const char* kBeamLabels[] = {"Nx", "Qxy", "Qxz", "Tyz", "My", "Mz"};
// The order is that of the vector's entries, and item_units relies on it: the first six are
// per-length forces, the last three per-length moments.
constexpr const char* kShellLabels[] = {"nx", "ny", "nz", "qxz", "qxy", "qyz", "my", "mx", "txy"};


// Number of resultants of a group by the item's kind and the group's geometry.
int resultants(int kind, ZKGeometry* geometry) {
  const bool shell = dynamic_cast<ZKLayeredShellGeometry*>(geometry) != nullptr;
  const bool beam =
      dynamic_cast<ZKBeam3DGeometry*>(geometry) != nullptr || dynamic_cast<ZKBeam1DGeometry*>(geometry) != nullptr;
  // A fixed kind that does not fit the geometry gives 0, so a beam item on a shell group gets no
  // node vectors. The automatic kind takes what the geometry offers.
  if (kind == ZKData_INTEG_IP_TO_NODES::RESULTANTS_SHELL) return shell ? 9 : 0;
  if (kind == ZKData_INTEG_IP_TO_NODES::RESULTANTS_BEAM) return beam ? 6 : 0;
  return shell ? 9 : beam ? 6 : 0;
}

// The size of the node vector last handed out (0 without one).
int node_size(const ZKObject* data) {
  const auto* v = dynamic_cast<const RCVD*>(data);
  return v != nullptr ? v->rows() : 0;
}

}  // namespace

ZKObject* ZKData_INTEG_IP_TO_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKIpNodeLocation where;
  if (!zk_locate_ip_node(parent_id, ids, status, depth, where)) return nullptr;
  ZKFEModel* model = where.model;
  ZKDataAttr* parent = where.parent;
  ZKElementGroup& group = *where.group;
  ZKElement& element = *where.element;
  const int g = where.group_index, e = where.element_index, k = where.node;
  const double time = model->current_time;

  const CString name = label();
  const int iteration = model->current_iteration;
  ZKNamedObjectList& list = element.data_list();
  // Takes the list as an argument because the pointer is fetched again after the computation.
  auto entry = [&](ZKNamedObjectList& nodes) -> ZKObject* {
    ZKObject* value = k <= nodes.GetSize() ? static_cast<ZKObject*>(nodes(k)) : nullptr;
    if (value == nullptr) status = ZK_NO_LOCATION;
    return value;
  };
  // Read before find_or_create. The cached vectors count only if the list already existed and its
  // stamp still matches.
  const int stale = ZKResultDataCache::needs_update(list, name, time, iteration);
  int created = 0;
  ZKNamedObjectList* nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  if (created == 0 && stale == 0) return entry(*nodes);

  const bool assess_only = database_in_creation != 0;
  // Stamped before the integration, so a request for the same element made while it runs finds the
  // entry current and does not start a second computation. While the database is being built there
  // is no stamp, as the vectors then hold only zeros.
  if (!assess_only) ZKResultDataCache::set_stamp(list, name, time, iteration);
  ZKOpenMPCritSection<ZKOpenMPNestLock> hold(is_running_parallel != 0 ? &lock : nullptr);
  ZKElementType* type = group.get_element_type(model);
  // A missing type gives 0 points, so the search below fails and the function returns before type
  // is used again.
  const int points = type != nullptr ? type->get_total_number_of_integ_points(&group, &element) : 0;
  AB_UM<int, int> at;
  at.SetSize(3, -1);
  at(1) = g;
  at(2) = e;
  // One integration point with parent data is enough; the search stops at the first hit.
  bool found = false;
  for (int i = 1; i <= points && !found; ++i) {
    at(3) = i;
    unsigned int level = 0, s = 0;
    // The parent's label is matched on its first six characters ("STRESS" and its suffixed forms).
    parent->set_shrunk_label_length(6);
    found = parent->access_data(at, s, level) != nullptr;
    parent->revert_shrunk_label_length();
  }
  if (!found) {
    // Takes back the list made above, so the next request probes the parent again instead of
    // finding an empty list.
    ZKResultDataCache::remove(list, name);
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  const int n = resultants(resultant_kind, model->get_geometry_ptr(static_cast<int>(group.geometry)));
  const int count = element.incidences.GetSize();
  // Going through size 0 drops the previous entries even when the node count is unchanged.
  nodes->SetSize(0, -1);
  nodes->SetSize(count, -1);
  if (n > 0)
    for (int j = 1; j <= count; ++j) {
      auto* v = new RCVD(n);
      for (int r = 1; r <= n; ++r) (*v)(r) = 0.0;
      (*nodes)(j) = v;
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
  // The integration is handed this item and may touch the element's list, so the pointer is looked
  // up anew.
  nodes = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  return entry(*nodes);
}

CString ZKData_INTEG_IP_TO_NODES::description() const {
  return "Integrated element stresses, i.e. cross sectional forces and moments";
}

CString ZKData_INTEG_IP_TO_NODES::item_label(int item) const {
  const int n = node_size(data_ptr);
  if (n == 6 && item >= 1 && item <= 6) return kBeamLabels[item - 1];
  if (n == 9 && item >= 1 && item <= 9) return kShellLabels[item - 1];
  return "Unknown";
}

CString ZKData_INTEG_IP_TO_NODES::item_units(int item) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  const CString F = model != nullptr ? model->units[ZK_UNITS_FORCE].name : CString();
  const CString L = model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString();
  const int n = node_size(data_ptr);
  // With kN and m, beam item 2 reads kN and item 5 kNm; shell item 3 reads kN/m and item 8 kNm/m.
  if (n == 6 && item >= 1 && item <= 6) return item <= 3 ? F : F + L;
  if (n == 9 && item >= 1 && item <= 9) return item <= 6 ? F + "/" + L : F + L + "/" + L;
  return "None";
}

int ZKData_INTEG_IP_TO_NODES::allocate_output_data(int delta, int set) {
  const int count = ZKElemNodalDataAttr::allocate_output_data(delta, set);
  // A nonzero count returns early, so the elements' cached vectors are dropped only when the base
  // reports 0.
  if (count != 0) return count;
  if (ZKFEModel* model = FE_Model_Ptr.get()) ZKResultDataCache::remove_cache_from_elements(*model, label());
  return 0;
}

int ZKData_INTEG_IP_TO_NODES::create_data_attr_database() {
  // The base build runs with the parent id at -1. The id is put back on both paths, since an
  // exception would otherwise leave the item detached from its parent.
  const int saved = parent_id;
  parent_id = -1;
  int result = 0;
  try {
    result = ZKElemNodalDataAttr::create_data_attr_database();
  } catch (...) {
    parent_id = saved;
    throw;
  }
  parent_id = saved;
  return result;
}

void ZKData_INTEG_IP_TO_NODES::map_data_attr_values_from_parent(const ZKDataAttrValues&, ZKDataAttrValues&) {
  // Always raises: the number and names of the resultants follow from the geometry, not from the
  // parent's values.
  throw_zk(ZKException, 303, "0");
}
