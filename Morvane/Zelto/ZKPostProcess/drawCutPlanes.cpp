// The mesh cut by the post-processor's cut planes: each shown element's edges (through
// their mid-side nodes) crossed by a plane give a planar section, drawn filled with the
// shown result; the same edge crossing serves the crack planes.
#include <cmath>
#include <vector>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

namespace {

// An element is cut by walking its table of local edges, crossing each one with the plane in
// reference coordinates and collecting the hits in x, y and z, with a matching entry in values
// when results are wanted. The ratio t found on the reference edge is then reused to place the
// point on the displaced edge and to interpolate the result between the edge's ends. Looking up
// displacements goes through the shared location_key and location_values, so the length of the key
// is kept and put back. The crack drawing calls the same section routine with its own point and
// normal.
constexpr double kTiny = 2.2250738585072014e-303;

typedef std::vector<std::pair<int, int>> EdgeTable;

// Links neighbouring nodes and, when closed, the last back to the first: {1, 2, 3} closed gives
// 1-2, 2-3, 3-1. Two nodes are not closed, as that would repeat their one edge.
EdgeTable chain(std::initializer_list<int> nodes, bool closed) {
  EdgeTable edges;
  const std::vector<int> v(nodes);
  for (size_t i = 0; i + 1 < v.size(); ++i) edges.emplace_back(v[i], v[i + 1]);
  if (closed && v.size() > 2) edges.emplace_back(v.back(), v.front());
  return edges;
}

EdgeTable join(std::initializer_list<EdgeTable> parts) {
  EdgeTable all;
  for (const EdgeTable& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The element's edges as local node pairs by its shape code and its node count.
EdgeTable edge_table(int shape, int n) {
  switch (shape) {
    case 1:
      if (n == 2) return {{1, 2}};
      if (n == 3) return {{1, 3}, {3, 2}};
      return {};
    case 2:
    case 10:
      // Corners and mid-side nodes alternate, so a curved side becomes two straight pieces, such
      // as 1-4 and 4-2, each cut on its own. Other node counts use the corners alone.
      if (n == 6) return chain({1, 4, 2, 5, 3, 6}, true);
      return chain({1, 2, 3}, true);
    case 3:
    case 11:
      if (n == 8 || n == 9) return chain({1, 5, 2, 6, 3, 7, 4, 8}, true);
      return chain({1, 2, 3, 4}, true);
    case 4:
    case 8:
      if (n == 20)
        return join({chain({1, 9, 2, 10, 3, 11, 4, 12}, true), chain({5, 13, 6, 14, 7, 15, 8, 16}, true),
                     {{1, 17}, {17, 5}, {2, 18}, {18, 6}, {3, 19}, {19, 7}, {4, 20}, {20, 8}}});
      return join({chain({1, 2, 3, 4}, true), chain({5, 6, 7, 8}, true), {{1, 5}, {2, 6}, {3, 7}, {4, 8}}});
    case 5:
      if (n == 10)
        return join({chain({1, 5, 2, 6, 3, 7}, true), {{1, 10}, {10, 4}, {2, 8}, {8, 4}, {3, 9}, {9, 4}}});
      return {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    case 6:
    case 9:
      if (n == 15)
        return join({chain({1, 7, 2, 8, 3, 9}, true), chain({4, 10, 5, 11, 6, 12}, true),
                     {{1, 13}, {13, 4}, {2, 14}, {14, 5}, {3, 15}, {15, 6}}});
      return join({chain({1, 2, 3}, true), chain({4, 5, 6}, true), {{1, 4}, {2, 5}, {3, 6}}});
    default: throw_zk(ZKException, 303, "0");
  }
}

// Node numbers beyond the reference list are looked up in the model's current nodes instead.
const RCV& reference_coords(ZKFEModel* model, int node) {
  return node <= model->reference_nodes.GetSize() ? model->reference_nodes(node).coords : model->nodes(node).coords;
}

}  // namespace

void ZKPostProcess::draw_cut_sections(ZKFEModel* model, int group, int element, ZKGlobalVector* solution) {
  for (int i = 1; i <= cut_planes.GetSize(); ++i) {
    const PointList& plane = cut_planes(i);
    if (plane.GetSize() < 2 || plane(1).GetSize() < 3 || plane(2).GetSize() < 3) continue;
    const double P[3] = {plane(1)(1), plane(1)(2), plane(1)(3)};
    double N[3] = {plane(2)(1), plane(2)(2), plane(2)(3)};
    const double length = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
    // The unit length matters because calculate_section_points moves the plane by a distance
    // measured along this normal.
    for (double& c : N) c /= length;
    AB_UM<double, double> x, y, z, values;
    const int with_values = data_attr_id != 0 && data_item != 0 && location_type != 4 ? 1 : 0;
    int count = 0;
    calculate_section_points(model, group, element, solution, P, N, count, x, y, z, with_values, values);
    if (count >= 1)
      draw_section_polygon(N, count, x, y, z, with_values, nullptr, values, fill_cut_sections, outline_cut_sections);
  }
}

void ZKPostProcess::calculate_section_points(ZKFEModel* model, int group, int element, ZKGlobalVector* solution,
                                             const double point[3], const double normal[3], int& count,
                                             AB_UM<double, double>& x, AB_UM<double, double>& y,
                                             AB_UM<double, double>& z, int with_values,
                                             AB_UM<double, double>& values) {
  const int n = zk_model_access::number_of_element_nodes(model, group, element);
  ZKElementType* type = model->element_groups(group).get_element_type(model);
  // Without an element type the shape is 0, which no case of edge_table lists, so it ends in the
  // throw.
  const EdgeTable edges = edge_table(type != nullptr ? type->element_shape : 0, n);
  x.SetSize(0, -1), y.SetSize(0, -1), z.SetSize(0, -1), values.SetSize(0, -1);
  count = 0;
  const double tol = model->get_negligible_absolute_size_error(0.0);
  double Pm[3];
  // The shift is larger than the crossing tolerance, so a plane through a layer of nodes cuts the
  // elements on one side only. With tol 0.001 and a plane at z = 1 facing up, the cut is at 1.002:
  // an edge from 0 to 1 misses, as it reaches only to 1.001, and an edge from 1 to 2 is hit at t =
  // 0.002.
  for (int k = 0; k < 3; ++k) Pm[k] = point[k] + 2.0 * tol * normal[k];
  const bool deformed = (draw_flags & 2) != 0;
  const int kept_key = location_key.GetSize();
  // Gives the reference position and the scaled displacement separately, because the cut is found
  // on the undeformed shape. The displacement comes back through location_values, which is zeroed
  // first so that nothing is carried over from the previous node.
  auto position = [&](int node, double p[3], double u[3]) {
    const RCV& r = reference_coords(model, node);
    for (int k = 0; k < 3; ++k) p[k] = k < r.rows() && (k < 2 || is_3d != 0) ? r(k + 1) : 0.0, u[k] = 0.0;
    if (!deformed) return;
    location_key.SetSize(1, -1);
    location_key(1) = node;
    if (location_values.GetSize() < 3) location_values.SetSize(3, -1);
    location_values.SetFill(0.0);
    get_node_displacement(solution, model);
    for (int k = 0; k < (is_3d != 0 ? 3 : 2); ++k) u[k] = deformation_scale * location_values(k + 1);
  };
  for (const auto& [la, lb] : edges) {
    const int a = element_node(model, group, element, la), b = element_node(model, group, element, lb);
    if (a < 1 || b < 1) continue;
    double A[3], B[3], uA[3], uB[3], X[3] = {0, 0, 0}, t = 0.0;
    position(a, A, uA);
    position(b, B, uB);
    if (is_3d != 0) {
      if (intersect_segment_with_plane(A, B, Pm, normal, X, t) == 0) continue;
    } else {
      // In 2D only x and y of the normal count, and z is kept out of the inside test.
      const double w = (B[0] - A[0]) * normal[0] + (B[1] - A[1]) * normal[1];
      if (std::fabs(w) <= kTiny) continue;
      t = ((Pm[0] - A[0]) * normal[0] + (Pm[1] - A[1]) * normal[1]) / w;
      X[0] = A[0] + t * (B[0] - A[0]), X[1] = A[1] + t * (B[1] - A[1]), X[2] = 0.0;
      bool inside = true;
      for (int k = 0; k < 2; ++k)
        inside = inside && X[k] + kTiny >= std::min(A[k], B[k]) - tol && std::max(A[k], B[k]) + tol >= X[k] - kTiny;
      if (!inside) continue;
    }
    // The ratio t is kept and the ends are moved: with A at 0, B at 2, t = 0.25 and B displaced by
    // 0.4, the point goes from 0.5 to 0.6.
    if (deformed)
      for (int k = 0; k < (is_3d != 0 ? 3 : 2); ++k) X[k] = (A[k] + uA[k]) + t * ((B[k] + uB[k]) - (A[k] + uA[k]));
    ++count;
    // Crossings are added in edge order and not compared with each other, so a node shared by
    // several edges can give the same point more than once.
    x.AddF(X[0]), y.AddF(X[1]), z.AddF(X[2]);
    if (with_values != 0) {
      double v = 0.0;
      // Location type 2 is keyed by group, element and local node, hence the local numbers; the
      // other types get model nodes.
      if (location_type == 2)
        edge_point_value(la, lb, group, element, t, v);
      else
        edge_point_value(a, b, group, element, t, v);
      values.AddF(v);
    }
  }
  location_key.SetSize(kept_key, -1);
}

void ZKPostProcess::edge_point_value(int node_a, int node_b, int group, int element, double t, double& value) {
  value = 0.0;
  if (data_attr_id == 0 || data_item == 0) return;
  ZKDataAttr* a = current_data_attr;
  if (a == nullptr) return;
  auto read = [&](int node, double& v) {
    AB_UM<int, int> key;
    switch (location_type) {
      // The key's length and order must match how the quantity is stored: group, element, node for
      // 2, node alone for 1, group and element for 3.
      case 2: key.SetSize(3, -1), key(1) = group, key(2) = element, key(3) = node; break;
      case 1: key.SetSize(1, -1), key(1) = node; break;
      case 3: key.SetSize(2, -1), key(1) = group, key(2) = element; break;
      default: return false;
    }
    unsigned int depth = 0;
    if (a->set_location(key, depth) != 2) return false;
    void* p = a->global_item_ptr(data_item);
    if (p == nullptr) return false;
    int type = a->type_of_items();
    // Type 7 means that each item has a type of its own, which has to be asked for before the
    // pointer is cast.
    if (type == 7) type = a->global_item_type(data_item);
    switch (type) {
      case 5: v = *static_cast<double*>(p); break;
      case 3: v = *static_cast<int32_t*>(p); break;
      // Texts are shown by their number in name_ids, so they can be coloured like other values.
      case 2: v = zkreal_to_zkint(name_ids.get_id(*static_cast<CString*>(p))); break;
      case 1: {
        const char text[2] = {*static_cast<char*>(p), '\0'};
        v = zkreal_to_zkint(name_ids.get_id(CString(text)));
        break;
      }
      default: v = 0.0;
    }
    return true;
  };
  double va = 0.0, vb = 0.0;
  // Both ends are needed; if either cannot be read the value stays 0. With ends 10 and 20, t =
  // 0.25 gives 12.5.
  if (!read(node_a, va) || !read(node_b, vb)) return;
  value = va + t * (vb - va);
}
