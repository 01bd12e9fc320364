// Curves on surfaces: a boundary curve's polygon refined to the surface's knots along
// its side, and where a curve's ends lie in the surface's (u, v) square.
#include <algorithm>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "vmesh_curve_private.h"

namespace {

constexpr double kLocateTol = 1e-9;
constexpr const char* kRefine = "vmesh_refine_curve_ctrl_polygon_surface";

// Sides 0 and 2 are the lines of constant v, so their parameter is u; sides 1 and 3 have constant
// u.
bool along_u(int side) { return side == 0 || side == 2; }

}  // namespace

// Raises the side's curve to the surface's degree, collects the surface knots that the curve
// lacks, and inserts them into a polygon kept in the curve's surface_polygons list. The curve's
// own degree, knots and level 0 polygon are not replaced.
void vmesh_refine_curve_ctrl_polygon_surface(vmesh_surface_rec* S, int side) {
  if (side < 0 || side > 3) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRefine, nullptr);
  vmesh_curve_rec* C = S->curve[side];
  const int rev = S->reversed[side];
  const int q = along_u(side) ? S->degree_u : S->degree_v;
  const int ms = along_u(side) ? S->knot_count_u : S->knot_count_v;
  const double* US = along_u(side) ? S->knots_u : S->knots_v;
  // A polygon can be raised but not lowered exactly, so a curve of higher degree than the surface
  // has no match.
  if (C->degree > q) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRefine, nullptr);
  // The curve at the surface's degree, with its distinct knots.
  const int level = q - C->degree;
  // Must run before the polygon is fetched, as it provides the level that the next line takes.
  vmesh_expand_curve_ctrl_polygon(C, q);
  vmesh_ctrl_point_rec** P = C->polygon[level];
  const int n = C->ctrl_count + level * C->spans;
  std::vector<double> UC(static_cast<size_t>(n + q + 1)), DC(static_cast<size_t>(C->spans + 1));
  std::vector<int16_t> MC(static_cast<size_t>(C->spans + 1));
  vmesh_elevate_knot_vector(C->degree, q, C->spans, C->multiplicity, C->knots, UC.data());
  vmesh_get_knot_multiplicity(n + q + 1, UC.data(), MC.data());
  vmesh_get_distinct_knots(C->spans, MC.data(), UC.data(), DC.data());
  // The surface's distinct knots along the side, in the curve's direction.
  std::vector<int16_t> MS(static_cast<size_t>(ms));
  const int ds = vmesh_get_knot_multiplicity(ms, US, MS.data());
  std::vector<double> DS(static_cast<size_t>(ds));
  vmesh_get_distinct_knots(ds - 1, MS.data(), US, DS.data());
  std::vector<double> queued;
  double previous = -1.0;
  for (int j = 1; j + 1 < ds; ++j) {
    // For a reversed side the knots are mirrored and walked backwards, so that u still rises:
    // distinct knots 0, 0.2, 0.7, 1 give 0.3 from 0.7 and then 0.8 from 0.2.
    const int i = rev != 0 ? ds - 1 - j : j;
    double u = rev != 0 ? 1.0 - DS[i] : DS[i];
    int at = 0;
    const int r = vmesh_locate_distinct_knot(C->spans, MC.data(), DC.data(), &at, &u, kLocateTol);
    // The located value u must rise strictly, because the insertion needs a non-decreasing queue.
    // Two surface knots that fall on one value end here in an error.
    if (!(u > previous)) VMESH_ERROR(VMESH_MANIP_ERROR, 4103, kRefine, "%d %d", C->id, S->id);
    previous = u;
    // Only the missing copies are queued: if the surface has the knot three times and the curve
    // once, two are added.
    for (int c = r; c < MS[i]; ++c) queued.push_back(u);
  }
  // When the curve already has every knot, no node is made, so the list may hold nothing for this
  // surface.
  if (queued.empty()) return;
  const int r = static_cast<int>(queued.size()), count = n + r;
  auto* node = new vmesh_surface_polygon_rec;
  node->surface = S;
  node->side = static_cast<int16_t>(side);
  node->points = new vmesh_ctrl_point_rec*[static_cast<size_t>(count)];
  // The ends are the vertices' own points; only the interior points are created for, and belong
  // to, this polygon.
  node->points[0] = C->vertex1->ctrl_point;
  node->points[count - 1] = C->vertex2->ctrl_point;
  for (int i = 1; i + 1 < count; ++i) node->points[i] = vmesh_create_ctrl_point();
  vmesh_add_item_to_head(&C->surface_polygons, node);
  std::vector<double> U2(UC.size() + r);
  vmesh_insert_queued_knots(P, node->points, q, n, queued, UC.data(), U2.data());
}

namespace {

struct curve_uv_mode {
  bool physical = false;
  const char* routine = "vmesh_get_surface_curve_uv";
};

vmesh_curve_rec* parent_of_curve(const vmesh_curve_rec* c) {
  return c->parent_curve != nullptr ? c->parent_curve->curve : nullptr;
}

// The walk from C up to B (an ancestor, or C itself) passes no step from a virtual curve
// to a physical parent.
bool walk_stays_physical(const vmesh_curve_rec* C, const vmesh_curve_rec* B) {
  // Reaching the root without meeting B also ends the loop and counts as physical.
  for (const vmesh_curve_rec* c = C; c != nullptr && c != B; c = parent_of_curve(c)) {
    const vmesh_curve_rec* up = parent_of_curve(c);
    if (up != nullptr && c->is_virtual != 0 && up->is_virtual == 0) return false;
  }
  return true;
}

int vertex_t(const curve_uv_mode& m, vmesh_curve_rec* c, vmesh_vertex_rec* v, double* t) {
  return m.physical ? vmesh_search_curve_vertex_t_physical(c, v, t, 1) : vmesh_search_curve_vertex_t(c, v, t);
}

// Tries three sources in turn: a side curve of the surface, the surface that C's root lies in, and
// C's own parent surface. The result is two (u, v) pairs, one per end; on a return of 0, uv is
// left untouched.
int surface_curve_uv(const curve_uv_mode& m, const vmesh_surface_rec* S, vmesh_curve_rec* C, double uv[4]) {
  for (int side = 0; side < 4; ++side) {
    vmesh_curve_rec* B = S->curve[side];
    if (B == nullptr || vmesh_get_common_root_curve(B, C) == nullptr) continue;
    // A side that shares C's root but is not an ancestor of C ends the search at once; neither the
    // remaining sides nor the parent surfaces are tried.
    if (vmesh_check_curve_ancestor(C, B) == 0) return 0;
    if (m.physical && vmesh_get_physical_parent_curve(C) != vmesh_get_physical_parent_curve(B) &&
        !walk_stays_physical(C, B))
      return 0;
    double c = 0.0, d = 1.0;
    if (C->parent_curve != nullptr) {
      if (vertex_t(m, B, C->vertex1, &c) == 0) c = 0.0;
      if (vertex_t(m, B, C->vertex2, &d) == 0) d = 0.0;
    }
    if (S->reversed[side] != 0) {
      const double c2 = 1.0 - d, d2 = 1.0 - c;
      c = c2, d = d2;
    }
    // The row puts the curve parameters on the varying axis and the side's constant on the other:
    // side 1 with c = 0.25 and d = 0.75 gives (0, 0.25) and (0, 0.75).
    const double answers[4][4] = {{c, 0, d, 0}, {0, c, 0, d}, {c, 1, d, 1}, {1, c, 1, d}};
    std::copy(answers[side], answers[side] + 4, uv);
    return 1;
  }
  if (C->parent_curve != nullptr) {
    vmesh_curve_rec* R = vmesh_get_root_curve(C);
    if (m.physical && !walk_stays_physical(C, R)) return 0;
    const vmesh_parent_surface_rec* ps = R->parent_surface;
    if (ps == nullptr || ps->surface != S) return 0;
    double tc = 0.0, td = 0.0;
    // Without both parameters on the root there is nothing to interpolate, so a missing vertex is
    // an error here and not a return of 0.
    if (vertex_t(m, R, C->vertex1, &tc) == 0 || vertex_t(m, R, C->vertex2, &td) == 0)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, m.routine, nullptr);
    // The root runs linearly in (u, v) between its two ends: with uA = 0, uB = 0.8 and tc = 0.25,
    // u is 0.2.
    uv[0] = ps->uA + (ps->uB - ps->uA) * tc, uv[1] = ps->vA + (ps->vB - ps->vA) * tc;
    uv[2] = ps->uA + (ps->uB - ps->uA) * td, uv[3] = ps->vA + (ps->vB - ps->vA) * td;
    return 1;
  }
  if (C->parent_surface != nullptr && C->parent_surface->surface == S) {
    uv[0] = C->parent_surface->uA, uv[1] = C->parent_surface->vA;
    uv[2] = C->parent_surface->uB, uv[3] = C->parent_surface->vB;
    return 1;
  }
  return 0;
}

}  // namespace

int vmesh_get_surface_curve_uv(const vmesh_surface_rec* S, vmesh_curve_rec* C, double uv[4]) {
  return surface_curve_uv(curve_uv_mode{}, S, C, uv);
}

int vmesh_get_surface_curve_uv_physical(const vmesh_surface_rec* S, vmesh_curve_rec* C, double uv[4]) {
  return surface_curve_uv(curve_uv_mode{true, "vmesh_get_surface_curve_uv_physical"}, S, C, uv);
}
