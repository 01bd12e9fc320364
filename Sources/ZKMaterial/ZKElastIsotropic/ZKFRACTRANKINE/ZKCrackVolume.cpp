// "ELEMENT_CRACK_VOLUME": the crack points of the bricks of layered shells. Each node of
// the element pairs with the node on the other face (a, a + 4); the crack point of a node
// lies on the segment between the pair at the depth of the cracked solid layer nearest
// to the node.
#include <cmath>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackOutputs.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_CRACK_VOLUME, ZKElemNodalDataAttr, 1)

namespace {

constexpr int kBrickShape = 4;
// Fits the pairing in compute, whose last pair is nodes 12 and 16. Nodes beyond it are refused by
// access_data.
constexpr int kMaxNodes = 16;

}  // namespace

ZKData_ELEMENT_CRACK_VOLUME::ZKData_ELEMENT_CRACK_VOLUME()
    : ZKElemNodalDataAttr("ELEMENT_CRACK_VOLUME", 0, 1, 0, 1) {}

ZKData_ELEMENT_CRACK_VOLUME::ZKData_ELEMENT_CRACK_VOLUME(const ZKData_ELEMENT_CRACK_VOLUME& src)
    : ZKElemNodalDataAttr(src) {
  *this = src;
}

// The cache keys are copied together with the points, so the copy can answer for the same step and
// element without computing again.
ZKData_ELEMENT_CRACK_VOLUME& ZKData_ELEMENT_CRACK_VOLUME::operator=(const ZKData_ELEMENT_CRACK_VOLUME& src) {
  if (this == &src) return *this;
  ZKElemNodalDataAttr::operator=(src);
  node_coordinates = src.node_coordinates;
  crack_points = src.crack_points;
  cracked_points = src.cracked_points;
  cached_step = src.cached_step;
  cached_iteration = src.cached_iteration;
  cached_group = src.cached_group;
  cached_element = src.cached_element;
  return *this;
}

void ZKData_ELEMENT_CRACK_VOLUME::Serialize(CArchive& ar) {
  ZKElemNodalDataAttr::Serialize(ar);
  // Only the base data is archived; the points are derived and can be rebuilt from the model.
  if (ar.IsStoring()) return;
  // The first access after loading computes afresh.
  node_coordinates.clear();
  crack_points.clear();
  // Group and element numbers start at 1, so -1 never matches a request and the cache test in
  // access_data fails.
  cracked_points = cached_step = cached_iteration = cached_group = cached_element = -1;
}

CString ZKData_ELEMENT_CRACK_VOLUME::item_label(int item) const {
  static const char* const labels[] = {"X", "Y", "Z", "Crack X", "Crack Y", "Crack Z"};
  return item >= 1 && item <= 6 ? CString(labels[item - 1]) : CString("Unknown");
}

// Items 1 to 3 are the node's own coordinates, 4 to 6 its crack point; item 5 is crack_points[k -
// 1][1], "Crack Y". The addresses point into vectors that compute refills, so they should not be
// kept across an access to another element.
void* ZKData_ELEMENT_CRACK_VOLUME::item_ptr(int item) const {
  // With no cracked point the vectors are empty or still those of an earlier element, so nothing
  // is returned.
  if (data_ptr == nullptr || location_id.GetSize() < 3 || cracked_points < 1) return nullptr;
  const int k = location_id(3);
  if (k < 1 || k > static_cast<int>(node_coordinates.size()) || item < 1 || item > 6) return nullptr;
  auto& self = const_cast<ZKData_ELEMENT_CRACK_VOLUME&>(*this);
  return item <= 3 ? &self.node_coordinates[k - 1][item - 1] : &self.crack_points[k - 1][item - 4];
}

void ZKData_ELEMENT_CRACK_VOLUME::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = 6;
  keys.extra_key = extra;
}

int ZKData_ELEMENT_CRACK_VOLUME::new_items_mapping_needed(AB_UM<int, int>& ids) {
  if (current_record == nullptr || ids.GetSize() != location_id.GetSize()) return 1;
  for (int i = 1; i <= ids.GetSize(); ++i)
    if (ids(i) != location_id(i)) return 1;
  return 0;
}

// Accepts only active bricks in 3D whose geometry is a layered shell, then checks the node. One
// computation serves all nodes of an element, so asking for them in turn computes just once per
// step and iteration.
ZKObject* ZKData_ELEMENT_CRACK_VOLUME::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = FE_Model_Ptr.get();
  depth = 1;
  status = ZK_NO_LOCATION;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (model == nullptr || model->get_dimension() != 3 || g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  status = ZK_NO_DATA;
  if (static_cast<int>(group.group_id) < 1 || zk_model_access::is_active_elem_group(model, g) == 0) return nullptr;
  auto* shell = dynamic_cast<ZKLayeredShellGeometry*>(model->get_geometry_ptr(static_cast<int>(group.geometry)));
  ZKElementType* type = group.get_element_type(model);
  if (shell == nullptr || type == nullptr || type->element_shape != kBrickShape) return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKElement& element = group.elements(e);
  // Eight nodes are the least that hold the four corner pairs 1-5 to 4-8.
  if (static_cast<int>(element.element_id) < 1 || zk_model_access::is_active_element(model, g, e) == 0 ||
      element.incidences.GetSize() < 8)
    return nullptr;
  depth = 3;
  const int k = ids.GetSize() >= 3 ? ids(3) : 0;
  if (k < 1 || k > std::min(element.incidences.GetSize(), kMaxNodes)) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  current_node = k;
  // The node is not part of the key, since the points of all nodes are computed together. An
  // element found to have no cracks is remembered too, through a cracked_points of 0.
  if (model->current_step_id == cached_step && model->current_iteration == cached_iteration && g == cached_group &&
      e == cached_element) {
    status = cracked_points > 0 ? ZK_DATA_FOUND : ZK_NO_DATA;
    return cracked_points > 0 ? this : nullptr;
  }
  // The keys are set before the computation, so an early return of compute is also remembered and
  // not repeated.
  cached_step = model->current_step_id;
  cached_iteration = model->current_iteration;
  cached_group = g;
  cached_element = e;
  return compute(g, e, status, depth);
}

// Finds the cracked solid layer nearest to each node, then places the node's crack point on the
// line to its partner. Called only after access_data has checked the group, element and geometry,
// so shell is not tested again.
ZKObject* ZKData_ELEMENT_CRACK_VOLUME::compute(int g, int e, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = FE_Model_Ptr.get();
  ZKElementGroup& group = model->element_groups(g);
  ZKElement& element = group.elements(e);
  auto* shell = dynamic_cast<ZKLayeredShellGeometry*>(model->get_geometry_ptr(static_cast<int>(group.geometry)));
  cracked_points = 0;
  const int ns = shell->solid_thicknesses.GetSize(), nr = shell->rfc_thicknesses.GetSize(), f = ns + nr;
  const int total = zk_model_access::element_state_integ_points(model, g, e);
  // Points per layer. With 3 solid and 1 other layer and 16 points in all, f is 4 and p is 4. Only
  // grids of 2 by 2 and 3 by 3 are handled below.
  const int p = f > 0 && total > 0 ? total / f : 0;
  status = ZK_NO_DATA;
  if (p != 4 && p != 9) {
    --depth;
    return nullptr;
  }
  // Rounded, so that a root a trace below 2 or 3 cannot be cut to the integer beneath.
  const int q = static_cast<int>(std::lround(std::sqrt(static_cast<double>(p))));
  const int m = std::min(element.incidences.GetSize(), kMaxNodes);
  // Squared distances, so no roots are needed for comparing; the start value is meant to lose
  // against any real one.
  std::vector<double> nearest(m, 1e20);
  // Layers count from 1; 0 means that no cracked point has been placed near this node.
  std::vector<int> nearest_layer(m, 0);

  const int coords_id = model->output_register.find_data_attr("IP_COORDINATES", "ELEMENT_IPS", -1, 0);
  ZKDataAttr* coords = coords_id >= 1 ? model->output_register.data_attr(coords_id) : nullptr;
  AB_UM<int, int> at;
  at.SetSize(3, -1);
  at(1) = g;
  at(2) = e;
  int i = 0;
  for (int row = 1; row <= q; ++row)
    for (int column = 1; column <= q; ++column)
      for (int layer = 1; layer <= f; ++layer) {
        // Layers run fastest, then columns, then rows, and i follows the numbering of the state
        // points. It must be advanced before any continue, or all later points would be mistaken
        // for others. With 4 layers, point 5 is layer 1 of the second column.
        ++i;
        if (layer > ns) continue;
        auto* record = dynamic_cast<ZKCrackAttr*>(
            zk_model_access::element_state_data(model, g, e, i, "CRACK_ATTRIBUTES", 16));
        if (record == nullptr || record->number_of_cracks < 1) continue;
        // Node coordinates are fetched at the first cracked point only, which spares the work for
        // uncracked elements. They must be there before the distances below are taken.
        if (cracked_points++ == 0) {
          node_coordinates.assign(m, {0.0, 0.0, 0.0});
          crack_points.assign(m, {0.0, 0.0, 0.0});
          for (int j = 0; j < m; ++j) {
            const int node = static_cast<int>(element.incidences(j + 1));
            for (int c = 0; c < 3; ++c) node_coordinates[j][c] = model->get_node_coords(node, c + 1);
          }
        }
        unsigned level = 0;
        at(3) = i;
        // A cracked point without known coordinates still counts as cracked but cannot be the
        // nearest to a node.
        if (coords == nullptr || coords->set_location(at, level) != ZK_DATA_FOUND) continue;
        double x[3];
        for (int c = 0; c < 3; ++c) {
          const double* v = static_cast<const double*>(coords->item_ptr(c + 1));
          x[c] = v != nullptr ? *v : 0.0;
        }
        for (int j = 0; j < m; ++j) {
          double d = 0.0;
          for (int c = 0; c < 3; ++c) d += (x[c] - node_coordinates[j][c]) * (x[c] - node_coordinates[j][c]);
          // A strict comparison, so of two points equally far the first one visited keeps its
          // layer.
          if (d < nearest[j]) {
            nearest[j] = d;
            nearest_layer[j] = layer;
          }
        }
      }
  // The status is still ZK_NO_DATA from above.
  if (cracked_points < 1) return nullptr;
  // Total of the solid layers only, matching depth_of, so the depth cannot exceed t when no
  // thickness is negative.
  double t = 0.0;
  for (int l = 1; l <= ns; ++l) t += shell->solid_thicknesses(l);
  // Depth of a node's crack point: through the solid layers up to its nearest cracked one.
  auto depth_of = [&](int j) {
    double h = 0.0;
    for (int l = 1; l <= nearest_layer[j] && l <= ns; ++l) h += shell->solid_thicknesses(l);
    return h;
  };
  // Nodes that get no partner below keep their own position as crack point.
  for (int j = 0; j < m; ++j) crack_points[j] = node_coordinates[j];
  // Corner nodes 1 to 4 pair with 5 to 8, and 9 to 12 with 13 to 16.
  for (int a : {1, 2, 3, 4, 9, 10, 11, 12}) {
    const int b = a + 4;
    // Elements of 10 to 15 nodes have no partner beyond their last node.
    if (b > m || !(t > 0.0)) continue;
    // Both depths are measured from the face of node b. For solid layers 0.1, 0.2 and 0.1 and
    // nearest layer 2, the depth is 0.3 and t is 0.4.
    const double ha = depth_of(a - 1), hb = depth_of(b - 1);
    for (int c = 0; c < 3; ++c) {
      const double Pa = node_coordinates[a - 1][c], Pb = node_coordinates[b - 1][c];
      // Depth 0 gives Pb and depth t gives Pa. With 0.3 of 0.4 the point is 0.75 Pa + 0.25 Pb. The
      // second line uses the same weights with the depth found for node b, so the two points
      // differ when their nearest layers do.
      crack_points[a - 1][c] = (ha * Pa + (t - ha) * Pb) / t;
      crack_points[b - 1][c] = (hb * Pa + (t - hb) * Pb) / t;
    }
  }
  status = ZK_DATA_FOUND;
  return this;
}
