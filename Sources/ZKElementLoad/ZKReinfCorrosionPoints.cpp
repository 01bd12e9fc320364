// The reinforcement points that the durability loads corrode: the search grid over the
// model, the points of discrete reinforcement, embedded layered shells and embedded
// beams, and the walk over the cells around an exposed element.
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementDurabilityLoads.h"
#include "ZKFEModel/ZK2DGeometry.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

typedef ZKData_ELEMENT_NODES_TO_GLOBAL_NODES Cells;
constexpr double kPi = 3.14159265358979323846;

// The order is fixed by kind: entry 2 * kind holds the group ids and entry 2 * kind + 1 the
// element ids, with kind 0 for discrete reinforcement, 1 for embedded shells and 2 for embedded
// beams. The walk in zk_corrode_reinf_near_element indexes the maps by the same rule.
const char* const kMapNames[6] = {"OCTREE_DISCR_REINF_GROUP_IDS", "OCTREE_DISCR_REINF_ELEMENT_IDS",
                                  "OCTREE_EMBED_SHELL_GROUP_IDS", "OCTREE_EMBED_SHELL_ELEMENT_IDS",
                                  "OCTREE_EMBED_BEAM_GROUP_IDS",  "OCTREE_EMBED_BEAM_ELEMENT_IDS"};

struct P3 {
  double v[3] = {0.0, 0.0, 0.0};
  double& operator[](int i) { return v[i]; }
  double operator[](int i) const { return v[i]; }
};
P3 add(const P3& a, const P3& b) { return {{a[0] + b[0], a[1] + b[1], a[2] + b[2]}}; }
P3 sub(const P3& a, const P3& b) { return {{a[0] - b[0], a[1] - b[1], a[2] - b[2]}}; }
P3 scale(double s, const P3& a) { return {{s * a[0], s * a[1], s * a[2]}}; }
P3 cross(const P3& a, const P3& b) {
  return {{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
}
double length(const P3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// A vector too short to be divided by its length is returned as it is, so a degenerate direction
// gives practically no offset instead of infinite coordinates.
P3 unit(const P3& a) {
  const double n = length(a);
  return n > 1e-300 ? scale(1.0 / n, a) : a;
}

// An evaluation changes the evaluator's state: each thread has its own, a copy of the
// input's, so that the geometry's formulas know the variables defined in the input.
EvalParser& parser() {
  static thread_local EvalParser p;
  const int level = ZKZeltoStreams::use_zkinp_id;
  // The tests depend on their order: the level is checked against the heap before the stream
  // pointer is fetched, and the pointer before zkinp is used. The last one avoids copying the
  // evaluator onto itself. The copy is repeated at every call, so a change to the input's
  // evaluator reaches the next evaluation.
  if (level >= 1 && level <= ZKZeltoStreams::zkinp_ptr_heap.GetSize() && ZKZeltoStreams::zkinp_ptr() != nullptr &&
      zkinp.eval_parser_ptr != nullptr && zkinp.eval_parser_ptr != &p)
    p = *zkinp.eval_parser_ptr;
  return p;
}

double evaluate_at(const CString& eqn, const P3& x) {
  // An equation that was not given counts as zero and never reaches the evaluator.
  if (eqn.IsEmpty()) return 0.0;
  return parser().evaluate(eqn.GetString(), 3, "x", x[0], "y", x[1], "z", x[2]);
}

P3 node_position(ZKFEModel* model, ZKElement& element, int j) {
  P3 x;
  const int id = element.incidences(j).get_ref_id();
  const int D = std::min(model->get_dimension(), 3);
  // In a plane model the third coordinate keeps its initial 0, which lets the callers use the same
  // 3D vector algebra for both dimensions.
  for (int c = 1; c <= D; ++c) x[c - 1] = model->get_node_coords(id, c);
  return x;
}

ZKReinfPoint make_point(int g, int e, ZKElement& element, int points, int index, int node_id, const P3& x, double A0,
                        double h_s) {
  ZKReinfPoint p;
  p.group = g, p.element_index = e, p.index = index, p.node_id = node_id;
  for (int c = 0; c < 3; ++c) p.x[c] = x[c];
  p.A0 = A0, p.h_s = h_s;
  // The point keeps the element's address, not a copy, so it must not be used once the group's
  // elements have moved or been freed.
  p.element = &element, p.points = points;
  return p;
}

ZKGeometry* group_geometry(ZKFEModel* model, ZKElementGroup& group) {
  const int id = static_cast<int>(group.geometry);
  return id >= 1 ? model->get_geometry_ptr(id) : nullptr;
}

void discrete_points(ZKFEModel* model, int g, int e, std::vector<ZKReinfPoint>& out) {
  ZKElementGroup& group = model->element_groups(g);
  ZKElement& element = group.elements(e);
  ZKGeometry* geometry = group_geometry(model, group);
  if (geometry == nullptr) return;
  double A0 = geometry->get_thickness();
  // For plane geometries the area is capped by that of one round bar. With a thickness entry of
  // 0.001 and a diameter of 0.02 the circle has 0.000314, and that becomes A0.
  if (auto* plane = dynamic_cast<ZK2DGeometry*>(geometry))
    A0 = std::min(A0, kPi * (plane->diameter / 2.0) * (plane->diameter / 2.0));
  const int n = element.incidences.GetSize();
  for (int j = 1; j <= n; ++j)
    out.push_back(make_point(g, e, element, n, j, element.incidences(j).get_ref_id(), node_position(model, element, j),
                             A0, 0.0));
}

// The (top, bottom) node pair of mid-surface point l of a layered-shell element.
void shell_pair(int shape, int l, int& top, int& bottom) {
  // The corner nodes of one face come first, then those of the other, then the mid-side nodes in
  // the same order. For shape 8, point 3 gives (3, 7) and point 5 gives (9, 13); for the other
  // shape, point 4 gives (7, 10). The caller still has to compare both numbers with the element's
  // node count.
  if (shape == 8) {
    if (l >= 1 && l <= 4) top = l, bottom = l + 4;
    else if (l >= 5 && l <= 8) top = l + 4, bottom = l + 8;
    else if (l == 9) top = 17, bottom = 18;
    else throw_zk(ZKException, 303, "0");
  } else {
    if (l >= 1 && l <= 3) top = l, bottom = l + 3;
    else if (l >= 4) top = l + 3, bottom = l + 6;
    else throw_zk(ZKException, 303, "0");
  }
}

// Makes one point for each reinforcement layer at each mid-surface site. The index runs over the
// layers first: with 2 layers, site 3 and layer 1 get index (3 - 1) * 2 + 1 = 5.
void shell_points(ZKFEModel* model, int g, int e, std::vector<ZKReinfPoint>& out) {
  ZKElementGroup& group = model->element_groups(g);
  ZKElement& element = group.elements(e);
  auto* geometry = dynamic_cast<ZKLayeredShellGeometry*>(group_geometry(model, group));
  ZKElementType* type = group.get_element_type(model);
  if (geometry == nullptr || type == nullptr) return;
  const int n = element.incidences.GetSize();
  int shape = type->element_shape;
  // The degenerated shell of this system reports the brick shape; its 16 or 18 nodes are
  // the face pairs of shape 8.
  if (shape == 4 && (n == 16 || n == 18)) shape = 8;
  const int layers = geometry->number_of_rfc_layers(), solids = geometry->number_of_solid_layers();
  if (layers < 1) return;
  int sites = 0;
  // Shapes 8 and 9 have a top and a bottom node at each site, hence half the node count; shapes 10
  // and 11 have a single mid-surface node there.
  if (shape == 8 || shape == 9) sites = n / 2;
  else if (shape == 10 || shape == 11) sites = n;
  else return;
  const int points = sites * layers;
  P3 normal;
  if (shape == 10 || shape == 11) {
    if (n < 4) return;
    const P3 x1 = node_position(model, element, 1), x2 = node_position(model, element, 2),
             x3 = node_position(model, element, 3), x4 = node_position(model, element, 4);
    // The two averaged edge directions span the mid-surface. Corners (1,1), (-1,1), (-1,-1),
    // (1,-1) in the x-y plane give (2,0,0) and (0,2,0), whose cross product (0,0,4) becomes the
    // normal (0,0,1).
    normal = unit(cross(scale(0.5, add(sub(x1, x2), sub(x4, x3))), scale(0.5, add(sub(x1, x4), sub(x2, x3)))));
  }
  for (int l = 1; l <= sites; ++l) {
    P3 top, bottom, mid;
    int node = 0;
    double c = 0.0;
    if (shape == 8 || shape == 9) {
      int t = 0, b = 0;
      shell_pair(shape, l, t, b);
      if (t > n || b > n) throw_zk(ZKException, 303, "0");
      top = node_position(model, element, t);
      bottom = node_position(model, element, b);
      // With real faces the thickness is the distance between the paired nodes; the mid-surface
      // shapes take it from the thickness equation instead.
      c = length(sub(top, bottom));
      node = element.incidences(b).get_ref_id();
    } else {
      mid = node_position(model, element, l);
      c = evaluate_at(geometry->thickness_eqn, mid);
      node = element.incidences(l).get_ref_id();
    }
    // Nodes on the mid-surface lie half a thickness away from the faces, and h_s carries that
    // distance. It is zero where the nodes already lie on the faces.
    const double h_s = shape == 10 || shape == 11 ? c / 2.0 : 0.0;
    for (int j = 1; j <= layers; ++j) {
      double p = 0.0, t_j = 0.0;
      // Reinforcement layers are numbered after the solid ones, hence solids + j. Both results are
      // used on a scale of length 2 across the thickness: p = -1 is the bottom and +1 the top, and
      // t_j * c / 2 is the layer's real thickness.
      geometry->get_layer_thick_and_pos(c, solids + j, p, t_j);
      const double d = geometry->rfc_diameters(j);
      // The smaller of one bar's area and the smeared layer thickness is kept. With c = 0.2, t_j =
      // 0.01 and d = 0.01 these are 0.0000785 and 0.001, so the bar decides.
      const double A0 = std::min(kPi * (d / 2.0) * (d / 2.0), t_j * c / 2.0);
      const P3 x = shape == 8 || shape == 9 ? scale(0.5, add(scale(1.0 - p, bottom), scale(1.0 + p, top)))
                                            : add(mid, scale(p * c / 2.0, normal));
      out.push_back(make_point(g, e, element, points, (l - 1) * layers + j, node, x, A0, h_s));
    }
  }
}

// Normalised bar coordinate measured again from the nearer face for a reference size.
double remeasured(double u, double ref, double size) {
  // Written as negated comparisons so that a NaN also returns u unchanged. A reference size near
  // zero means that none was given, and a size near zero could not be divided by.
  if (!(std::fabs(ref) > 1e-10) || !(std::fabs(size) > 1e-300)) return u;
  // The bar's real distance to its face is preserved. For u = 0.8, ref = 0.5 and size = 1.0 the
  // result is 0.9: the cover is 0.2 * 0.5 / 2 = 0.05 before and 0.1 * 1.0 / 2 = 0.05 after. A bar
  // at u = 0 is measured from the -1 face.
  return u > 1e-10 ? 1.0 - (1.0 - u) * ref / size : -1.0 - (-1.0 - u) * ref / size;
}

// Solid-like beams have four nodes to a section and line beams one, but both number their points
// by section first and then by bar. A geometry of neither class adds nothing.
void beam_points(ZKFEModel* model, int g, int e, std::vector<ZKReinfPoint>& out) {
  ZKElementGroup& group = model->element_groups(g);
  ZKElement& element = group.elements(e);
  ZKGeometry* geometry = group_geometry(model, group);
  const int n = element.incidences.GetSize();
  if (auto* beam = dynamic_cast<ZKBeam3DGeometry*>(geometry)) {
    const int bars = beam->number_of_bars(), sections = n / 4;
    for (int P = 1; P <= sections; ++P) {
      const P3 k1 = node_position(model, element, 4 * P - 3), k2 = node_position(model, element, 4 * P - 2),
               k3 = node_position(model, element, 4 * P - 1), k4 = node_position(model, element, 4 * P);
      const double w = (length(sub(k1, k4)) + length(sub(k2, k3))) / 2.0;
      const double h = (length(sub(k4, k3)) + length(sub(k1, k2))) / 2.0;
      // Bar areas are normalised to a section of 2 by 2, hence the division by 4 below. A given
      // reference size replaces the real one here, so that the bar area does not grow with the
      // section: 0.02 on 0.3 by 0.5 gives 0.02 * 0.15 / 4 = 0.00075.
      const double wa = std::fabs(beam->ref_width) > 1e-10 ? beam->ref_width : w;
      const double ha = std::fabs(beam->ref_height) > 1e-10 ? beam->ref_height : h;
      const int node = element.incidences(4 * P - 3).get_ref_id();
      for (int i = 1; i <= bars; ++i) {
        const double u = remeasured(beam->bar_coords(1)(i), beam->ref_width, w);
        const double s = remeasured(beam->bar_coords(2)(i), beam->ref_height, h);
        // Bilinear interpolation between the section's corners: (u, s) = (1, 1) falls on k1, (1,
        // -1) on k2, (-1, -1) on k3 and (-1, 1) on k4.
        const P3 x = scale(0.25, add(add(scale((1 - u) * (1 + s), k4), scale((1 - u) * (1 - s), k3)),
                                     add(scale((1 + u) * (1 + s), k1), scale((1 + u) * (1 - s), k2))));
        out.push_back(make_point(g, e, element, sections * bars, (P - 1) * bars + i, node, x,
                                 beam->bar_areas(i) * wa * ha / 4.0, 0.0));
      }
    }
  } else if (auto* beam = dynamic_cast<ZKBeam1DGeometry*>(geometry)) {
    const int bars = beam->number_of_bars();
    if (n < 2) return;
    const P3 a = sub(node_position(model, element, 2), node_position(model, element, 1));
    for (int P = 1; P <= n; ++P) {
      const P3 X = node_position(model, element, P);
      const double w = evaluate_at(beam->cs_width_eqn, X), h = evaluate_at(beam->cs_height_eqn, X);
      const P3 v{{evaluate_at(beam->vt_x_eqn, X), evaluate_at(beam->vt_y_eqn, X), evaluate_at(beam->vt_z_eqn, X)}};
      // The double cross product keeps the part of v that is normal to the axis. For a = (2,0,0)
      // and v = (1,1,0), e_u is (0,1,0) and e_s is (0,0,-1). A v parallel to the axis leaves both
      // zero, and the bars then fall onto the node.
      const P3 e_u = unit(cross(a, cross(v, a))), e_s = unit(cross(v, a));
      const double wa = std::fabs(beam->ref_width) > 1e-10 ? beam->ref_width : w;
      const double ha = std::fabs(beam->ref_height) > 1e-10 ? beam->ref_height : h;
      const int node = element.incidences(P).get_ref_id();
      for (int i = 1; i <= bars; ++i) {
        const double u = remeasured(beam->bar_coords(1)(i), beam->ref_width, w);
        const double s = remeasured(beam->bar_coords(2)(i), beam->ref_height, h);
        const P3 x = add(X, scale(0.5, add(scale(u * w, e_u), scale(s * h, e_s))));
        out.push_back(make_point(g, e, element, n * bars, (P - 1) * bars + i, node, x,
                                 beam->bar_areas(i) * wa * ha / 4.0, (w + h) / 4.0));
      }
    }
  }
}

}  // namespace

// Points are appended, so the caller clears the vector when it wants one element alone. Group or
// element numbers out of range and unknown kinds add nothing.
void zk_reinf_element_points(ZKFEModel* model, int kind, int g, int e, std::vector<ZKReinfPoint>& points) {
  if (g < 1 || g > model->element_groups.GetSize()) return;
  ZKElementGroup& group = model->element_groups(g);
  if (e < 1 || e > group.elements.GetSize()) return;
  switch (kind) {
    case 0: discrete_points(model, g, e, points); break;
    case 1: shell_points(model, g, e, points); break;
    case 2: beam_points(model, g, e, points); break;
    default: break;
  }
}

void zk_setup_reinf_search_grid(ZKFEModel* model, double depth, ZKReinfSearchGrid& grid) {
  const AO<ZKNode>& nodes = model->reference_nodes.GetSize() >= model->nodes.GetSize() && model->reference_nodes.GetSize() > 0
                                ? model->reference_nodes
                                : model->nodes;
  grid.three_d = model->get_dimension() >= 3 ? 1 : 0;
  // The box starts inverted so that the first node sets both bounds. If it is still inverted after
  // the loop, there were no nodes.
  for (int c = 0; c < 3; ++c) grid.lo[c] = 1e20, grid.hi[c] = -1e20;
  for (int n = 1; n <= nodes.GetSize(); ++n)
    for (int c = 0; c < 3; ++c) {
      const double x = c + 1 <= nodes(n).coords.rows() ? nodes(n).coords(c + 1) : 0.0;
      grid.lo[c] = std::min(grid.lo[c], x), grid.hi[c] = std::max(grid.hi[c], x);
    }
  const double h = 1.05 * depth;
  for (int c = 0; c < 3; ++c) {
    if (grid.lo[c] > grid.hi[c]) grid.lo[c] = grid.hi[c] = 0.0;  // no nodes
    // The small margin keeps the outermost nodes inside the box and gives a flat direction an
    // extent above zero.
    grid.lo[c] -= 1e-10, grid.hi[c] += 1e-10;
    // Cells are sized by the search depth plus five percent. An extent of 10 with depth 1 gives
    // floor(10 / 1.05) + 1 = 10 cells; without a positive depth one cell spans the whole
    // direction.
    grid.n[c] = depth > 0.0 ? static_cast<int>(std::floor((grid.hi[c] - grid.lo[c]) / h)) + 1 : 1;
    if (grid.n[c] < 1) grid.n[c] = 1;
  }
  if (grid.three_d == 0) grid.n[2] = 1;
  // The maps live for the step; a map of another grid (another depth) is built again.
  bool fresh = false;
  for (int m = 0; m < 6; ++m) {
    int index = 0;
    if (allocate_object_ptr(model->step_heap, kMapNames[m], index, grid.maps[m], -1) != 0) fresh = true;
    ZKCellMap& map = *grid.maps[m];
    // The sizes are tested from the outside in, so that map(1) is not read from an empty map. Only
    // cell counts are compared, because the box does not depend on the depth. One new or unfitting
    // map is enough to rebuild all six, as they are filled together.
    if (map.GetSize() != grid.n[0] || map.GetSize() < 1 || map(1).GetSize() != grid.n[1] || map(1).GetSize() < 1 ||
        map(1)(1).GetSize() != grid.n[2])
      fresh = true;
  }
  if (fresh)
    Cells::reinf_elements_vs_octree_map(model, grid.lo[0], grid.hi[0], grid.lo[1], grid.hi[1], grid.lo[2], grid.hi[2],
                                        grid.n[0], grid.n[1], grid.n[2], grid.three_d, grid.maps);
}

void zk_corrode_reinf_near_element(ZKFEModel* model, ZKReinfSearchGrid& grid, ZKElement& exposed,
                                   const std::vector<ZKExposedFace>& faces, ZKCorrosionModel& load,
                                   const char* array_name, double F_L, double w, double t, double t_prev,
                                   double face_tol, ZKCorrosionMap& map, AB_UM<int, int>* nodes) {
  if (faces.empty()) return;
  const double depth = load.corrosion_params().MAX_REINF_DEPTH;
  int imin = 1, imax = 1, jmin = 1, jmax = 1, kmin = 1, kmax = 1;
  Cells::find_element_octree_min_max_ids(&exposed, model, grid.lo[0], grid.hi[0], grid.lo[1], grid.hi[1], grid.lo[2],
                                         grid.hi[2], grid.n[0], grid.n[1], grid.n[2], imin, imax, jmin, jmax, kmin,
                                         kmax, depth);
  if (grid.three_d == 0) kmin = kmax = 1;
  std::vector<ZKReinfPoint> points;
  // The cell range is clamped to the grid, since an exposed element near the model's edge may
  // otherwise index outside the maps.
  for (int i = std::max(imin, 1); i <= std::min(imax, grid.n[0]); ++i)
    for (int j = std::max(jmin, 1); j <= std::min(jmax, grid.n[1]); ++j)
      for (int k = std::max(kmin, 1); k <= std::min(kmax, grid.n[2]); ++k)
        for (int kind = 0; kind < 3; ++kind) {
          const AB_UM<int, int>& groups = (*grid.maps[2 * kind])(i)(j)(k);
          const AB_UM<int, int>& elements = (*grid.maps[2 * kind + 1])(i)(j)(k);
          for (int q = 1; q <= groups.GetSize() && q <= elements.GetSize(); ++q) {
            points.clear();
            // An element listed in several of the visited cells is handed on once for each of
            // them, so the update below has to cope with the same point coming again.
            zk_reinf_element_points(model, kind, groups(q), elements(q), points);
            for (const ZKReinfPoint& p : points)
              zk_update_reinf_point_corrosion(load, array_name, faces, p, F_L, w, t, t_prev, face_tol, map, nodes);
          }
        }
}
