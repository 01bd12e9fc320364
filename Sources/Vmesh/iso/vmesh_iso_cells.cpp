// Classification of the iso-grid cells of the current patch (inside, touched by the
// boundary, outside) and the temporary octree of the strip between the structured block
// and the boundary, which the front meshes afterwards.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_iso.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

// Sorts the cells of the shared iso grid and then seeds a temporary octree with element sizes. The
// steps pass data through the cell codes in vmesh_iso_grid and through the patch in
// vmesh_current.entity, so both must be set up before the entry function at the end runs. Boundary
// vertices and curve edges are rasterised into the cells first. The cells still free are then
// settled by fills from the grid border and by parity ray tests, which rely on the boundary cells
// to separate the regions. Only after a layer of inside cells has been given to the boundary is
// the octree built and sized.
vmesh_iso_grid_rec& grid() { return vmesh_iso_grid; }
// The cast is unchecked, so the current entity must be a patch throughout.
vmesh_patch_rec* patch() { return static_cast<vmesh_patch_rec*>(vmesh_current.entity); }

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Grid parameters of a point: 0 to 1 spans the whole grid in each direction, which is why
// mark_point multiplies them by n and m to get a cell.
void normalized(const double P[3], double* a, double* b) {
  const double d[3] = {P[0] - grid().origin[0], P[1] - grid().origin[1], P[2] - grid().origin[2]};
  *a = dot(d, grid().su), *b = dot(d, grid().sv);
}

void grid_point(double a, double b, double P[3]) {
  for (int k = 0; k < 3; ++k) P[k] = grid().origin[k] + a * grid().u[k] + b * grid().v[k];
}

// Ignores positions off the grid, so the callers' neighbour arithmetic cannot write outside it.
void mark(int row, int column) {
  if (row >= 0 && row < grid().m && column >= 0 && column < grid().n) grid().cell(row, column) = VMESH_ISO_BOUNDARY;
}

// The point's cell and the neighbours it lies near: the band widens where the boundary
// asks for smaller elements than the patch.
void mark_point(const double P[3]) {
  vmesh_iso_grid_rec& g = grid();
  double a = 0.0, b = 0.0;
  normalized(P, &a, &b);
  // The clamp keeps a point at a = 1 in the last column instead of column n, and one slightly
  // outside the grid in the nearest border cell.
  const int k = std::clamp(static_cast<int>(g.n * a), 0, g.n - 1);
  const int j = std::clamp(static_cast<int>(g.m * b), 0, g.m - 1);
  mark(j, k);
  vmesh_octant_rec* octant = vmesh_mesh.root_octant;
  const double s = vmesh_get_octree_mesh_size(&octant, P, 0);
  const double h = std::fabs(static_cast<double>(patch()->size));
  // The ratio of local to patch size is capped at 1; a patch size of zero also gives 1, the
  // narrowest band.
  const double r = h > 0.0 ? std::min(s / h, 1.0) : 1.0;
  // The offset from the cell centre, in cells, at which a neighbour counts as near. With r = 1 it
  // is about -0.067, so a point that close to the centre marks neither side. With r near 0 it is
  // about 0.217, so a point that close marks both.
  const double d = 0.5 - (0.5 * (1.0 - r) + r) * 0.5669873;
  const double kc = (k + 0.5) / g.n, jc = (j + 0.5) / g.m;
  double band = d / g.n;
  // For triangles the distance test decides about the second neighbours in the row, while the
  // direct ones get a band of half a cell, which takes in both for a point in the cell's interior.
  if (g.triangles == 1) {
    if (a < kc + d / g.n && k > 1) mark(j, k - 2);
    if (a > kc - d / g.n && k < g.n - 2) mark(j, k + 2);
    band = 0.5 / g.n;
  }
  const bool left = a < kc + band && k > 0;
  const bool right = a > kc - band && k < g.n - 1;
  const bool below = b < jc + d / g.m && j > 0;
  const bool above = b > jc - d / g.m && j < g.m - 1;
  if (left) mark(j, k - 1);
  if (right) mark(j, k + 1);
  if (below) mark(j - 1, k);
  if (above) mark(j + 1, k);
  // A diagonal neighbour is marked only when the point is near both sides that meet at that
  // corner.
  if (left && below) mark(j - 1, k - 1);
  if (left && above) mark(j + 1, k - 1);
  if (right && below) mark(j - 1, k + 1);
  if (right && above) mark(j + 1, k + 1);
}

// Halved until each piece is at most 0.8 cell long along both grid directions.
void mark_segment(const double A[3], const double B[3]) {
  const double D[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const double M[3] = {0.5 * (A[0] + B[0]), 0.5 * (A[1] + B[1]), 0.5 * (A[2] + B[2])};
  if (1.25 * std::fabs(dot(D, grid().su)) <= grid().du && 1.25 * std::fabs(dot(D, grid().sv)) <= grid().dv) {
    mark_point(M);
    return;
  }
  // Only midpoints of the final pieces are marked. A segment 3 cells long is halved twice to 0.75
  // cell and marks four points.
  mark_segment(A, M);
  mark_segment(B, M);
}

// Visits the live edges of a curve; the listing counts from 1, and empty slots and edges with id 0
// are skipped. The callback returns true to stop early.
template <class F>
void for_each_edge(vmesh_curve_rec* c, F f) {
  const vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(c);
  for (int i = 1; edges != nullptr && i <= edges->count; ++i) {
    auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, i));
    if (e != nullptr && e->id != 0 && f(e)) return;
  }
}

void mark_boundary() {
  vmesh_patch_rec* p = patch();
  for (vmesh_list_rec* list : {p->vertices, p->fixed_vertices})
    for (; list != nullptr; list = list->next) {
      auto* v = static_cast<vmesh_vertex_rec*>(list->item);
      if (v->is_virtual == 1) continue;
      const double P[3] = {v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z};
      mark_point(P);
    }
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg, p->fixed_curves})
    for (; list != nullptr; list = list->next) {
      auto* c = static_cast<vmesh_curve_rec*>(list->item);
      if (c->collapsed == 1 || c->is_virtual == 1) continue;
      for_each_edge(c, [](vmesh_edge_rec* e) {
        mark_segment(e->node[0]->point, e->node[1]->point);
        return false;
      });
    }
}

// Scanline fill of the 4-connected free cells from (row, column), runs along the longer
// grid direction first; an explicit stack keeps deep fills off the call stack.
void flood_fill(int row, int column, int32_t code) {
  // The code must not be the free code: filled cells would still look free and be queued without
  // end.
  vmesh_iso_grid_rec& g = grid();
  const bool along_rows = g.m < g.n;
  std::vector<std::pair<int, int>> seeds{{row, column}};
  while (!seeds.empty()) {
    // Plain variables, not a structured binding: the lambda below captures them.
    int j = seeds.back().first, k = seeds.back().second;
    seeds.pop_back();
    // A run queues each free neighbour separately, so most seeds may already be filled by the time
    // they are popped.
    if (g.cell(j, k) != VMESH_ISO_FREE) continue;
    // Refers to whichever of j and k varies along the run; the other one stays fixed inside the
    // lambda.
    int& run = along_rows ? k : j;
    const int limit = along_rows ? g.n : g.m;
    const int start = run;
    int low = start, high = start;
    auto at = [&](int x) -> int32_t& { return along_rows ? g.cell(j, x) : g.cell(x, k); };
    while (low - 1 >= 0 && at(low - 1) == VMESH_ISO_FREE) --low;
    while (high + 1 < limit && at(high + 1) == VMESH_ISO_FREE) ++high;
    for (int x = low; x <= high; ++x) at(x) = code;
    for (int x = low; x <= high; ++x)
      for (int side : {-1, 1}) {
        const int r = along_rows ? j + side : x, c = along_rows ? x : k + side;
        if (r >= 0 && r < g.m && c >= 0 && c < g.n && g.cell(r, c) == VMESH_ISO_FREE) seeds.emplace_back(r, c);
      }
  }
}

// ---- the ray test of one point ----

struct ray_rec {
  // The ray goes from T to P with unit direction e; box holds the minima in 0 to 2 and the maxima
  // in 3 to 5.
  double T[3], P[3], e[3];
  double length;
  double box[6];
};

// Real crossing counts are never negative, so -1 can share their return value.
enum { kAmbiguous = -1 };

int edge_crossing(const ray_rec& ray, const vmesh_edge_rec* edge, double tol, double root_tol) {
  const double* S1 = edge->node[0]->point;
  const double* S2 = edge->node[1]->point;
  for (int k = 0; k < 3; ++k) {
    const double lo = std::min(S1[k], S2[k]), hi = std::max(S1[k], S2[k]);
    if (hi < ray.box[k] - root_tol || lo > ray.box[k + 3] + root_tol) return 0;
  }
  double d[3] = {S2[0] - S1[0], S2[1] - S1[1], S2[2] - S1[2]};
  const double L = std::sqrt(dot(d, d));
  // An edge of no length has no direction, and leaving here also avoids the division by L.
  if (L <= tol) return 0;
  for (double& x : d) x /= L;
  double X1[3], X2[3], t_ray = 0.0, t_edge = 0.0;
  if (vmesh_get_line_line_closest_points(ray.T, S1, ray.e, d, ray.length, L, X1, X2, &t_ray, &t_edge) == 0) {
    // Parallel: ambiguous only when the edge lies on the ray's line and overlaps it.
    const double w[3] = {S1[0] - ray.T[0], S1[1] - ray.T[1], S1[2] - ray.T[2]};
    const double along = dot(w, ray.e);
    // Squared distance of the edge's start from the ray's line, by Pythagoras; one end is enough
    // because the two are parallel.
    const double off2 = dot(w, w) - along * along;
    if (off2 > root_tol * root_tol) return 0;
    const double w2[3] = {S2[0] - ray.T[0], S2[1] - ray.T[1], S2[2] - ray.T[2]};
    const double a1 = std::min(along, dot(w2, ray.e)), a2 = std::max(along, dot(w2, ray.e));
    // With a ray of length 5, an edge spanning 6 to 8 along it is a miss, while one spanning 4 to
    // 8 is ambiguous.
    return a2 < -root_tol || a1 > ray.length + root_tol ? 0 : kAmbiguous;
  }
  if (t_ray < -tol || t_ray > 1.0 + tol || t_edge < -tol || t_edge > 1.0 + tol) return 0;
  // A hit at a node could be counted by both edges that share it, or by neither, which would spoil
  // the parity. The caller tries another ray instead.
  if (std::fabs(t_ray) <= tol || std::fabs(t_ray - 1.0) <= tol || std::fabs(t_edge) <= tol ||
      std::fabs(t_edge - 1.0) <= tol)
    return kAmbiguous;
  return 1;
}

int curve_crossings(const ray_rec& ray, vmesh_curve_rec* c, double tol, double root_tol) {
  if (vmesh_check_box_overlap(c->box, ray.box, root_tol) == 0) return 0;
  int count = 0;
  for_each_edge(c, [&](vmesh_edge_rec* e) {
    const int x = edge_crossing(ray, e, tol, root_tol);
    if (x == kAmbiguous) {
      count = kAmbiguous;
      return true;
    }
    count += x;
    return false;
  });
  return count;
}

int ray_crossings(double g, double h, double a, double b) {
  ray_rec ray{};
  grid_point(g, h, ray.T);
  grid_point(a, b, ray.P);
  for (int k = 0; k < 3; ++k) ray.e[k] = ray.P[k] - ray.T[k];
  ray.length = std::sqrt(dot(ray.e, ray.e));
  // The length is not zero: the start has one parameter at exactly 0 or 1, while the end is a cell
  // centre strictly between them.
  for (double& x : ray.e) x /= ray.length;
  for (int k = 0; k < 3; ++k)
    ray.box[k] = std::min(ray.T[k], ray.P[k]), ray.box[k + 3] = std::max(ray.T[k], ray.P[k]);
  const double tol = vmesh_model.eps, root_tol = std::sqrt(tol);
  int total = 0;
  vmesh_patch_rec* p = patch();
  // Fixed curves are left out, although mark_boundary marks them: only crossings of these two
  // lists count towards the parity.
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (; list != nullptr; list = list->next) {
      auto* c = static_cast<vmesh_curve_rec*>(list->item);
      if (c->collapsed == 1) continue;
      const int x = curve_crossings(ray, c, tol, root_tol);
      if (x == kAmbiguous) return kAmbiguous;
      total += x;
    }
  return total;
}

// 1 inside, 3 outside, 0 when 20 rays in a row were ambiguous.
int32_t ray_test(double a, double b) {
  const vmesh_iso_grid_rec& G = grid();
  // The first ray starts at the grid corner nearest in parameters to the point.
  double g = a >= 0.5 ? 1.0 : 0.0, h = b >= 0.5 ? 1.0 : 0.0;
  const double left = G.Lu * a, right = G.Lu - G.Lu * a, bottom = G.Lv * b, top = G.Lv - G.Lv * b;
  // The 19 steps after the first ray cover 19/38 = 0.5, so the starts run from the corner to the
  // middle of one side.
  const double step = 1.0 / 38.0;
  const double h_step = h == 0.0 ? step : -step;
  // Chooses the side to walk along. For a = 0.3, b = 0.2 and Lu = Lv = 10 the distances are left 3
  // and bottom 2, so the start moves along the bottom by changing g.
  const bool near_side = g == 1.0 ? (right < bottom && right < top) : (left < bottom && left < top);
  const double g_step = g == 1.0 ? -step : step;
  for (int ray = 0; ray < 20; ++ray) {
    const int count = ray_crossings(g, h, a, b);
    if (count != kAmbiguous) return count % 2 == 1 ? VMESH_ISO_INSIDE : VMESH_ISO_OUTSIDE;
    if (near_side)
      h += h_step;
    else
      g += g_step;
  }
  return VMESH_ISO_FREE;
}

void classify_free_cells() {
  vmesh_iso_grid_rec& g = grid();
  // A border cell that the boundary does not touch is taken as outside without a ray, which relies
  // on the grid enclosing the patch.
  for (int j = 0; j < g.m; ++j)
    for (int k = 0; k < g.n; ++k)
      if ((j == 0 || j == g.m - 1 || k == 0 || k == g.n - 1) && g.cell(j, k) == VMESH_ISO_FREE)
        g.cell(j, k) = VMESH_ISO_OUTSIDE;
  if (g.n > 2)
    for (int j = 1; j <= g.m - 2; ++j) {
      if (g.cell(j, 0) == VMESH_ISO_OUTSIDE && g.cell(j, 1) == VMESH_ISO_FREE) flood_fill(j, 1, VMESH_ISO_OUTSIDE);
      if (g.cell(j, g.n - 1) == VMESH_ISO_OUTSIDE && g.cell(j, g.n - 2) == VMESH_ISO_FREE)
        flood_fill(j, g.n - 2, VMESH_ISO_OUTSIDE);
    }
  if (g.m > 2)
    for (int k = 1; k <= g.n - 2; ++k) {
      if (g.cell(0, k) == VMESH_ISO_OUTSIDE && g.cell(1, k) == VMESH_ISO_FREE) flood_fill(1, k, VMESH_ISO_OUTSIDE);
      if (g.cell(g.m - 1, k) == VMESH_ISO_OUTSIDE && g.cell(g.m - 2, k) == VMESH_ISO_FREE)
        flood_fill(g.m - 2, k, VMESH_ISO_OUTSIDE);
    }
  // One clear ray settles a whole connected region, since the fill spreads its result. If all rays
  // of a cell are ambiguous it stays free, and the next free cell of the region gets its own test.
  for (int j = 0; j < g.m; ++j)
    for (int k = 0; k < g.n; ++k) {
      if (g.cell(j, k) != VMESH_ISO_FREE) continue;
      const int32_t code = ray_test((k + 0.5) / g.n, (j + 0.5) / g.m);
      if (code != VMESH_ISO_FREE) flood_fill(j, k, code);
    }
}

// Inside cells next to the boundary become boundary cells: one layer between the
// boundary and the block.
void widen_boundary_layer() {
  vmesh_iso_grid_rec& g = grid();
  // The free code serves as a temporary mark here. Writing the boundary code at once would make
  // each changed cell convert the next, and the layer would eat through the block.
  for (int j = 1; j <= g.m - 2; ++j)
    for (int k = 1; k <= g.n - 2; ++k) {
      int32_t& c = g.cell(j, k);
      // Each cell is checked before it can be given the temporary mark, so a free cell here is one
      // that the ray tests left undecided.
      if (c == VMESH_ISO_FREE) VMESH_ERROR(VMESH_MANIP_ERROR, 3657, "vmesh_build_tmp_octree_iso_patch", nullptr);
      if (c == VMESH_ISO_INSIDE &&
          (g.cell(j - 1, k) == VMESH_ISO_BOUNDARY || g.cell(j + 1, k) == VMESH_ISO_BOUNDARY ||
           g.cell(j, k - 1) == VMESH_ISO_BOUNDARY || g.cell(j, k + 1) == VMESH_ISO_BOUNDARY))
        c = VMESH_ISO_FREE;
    }
  for (int j = 1; j <= g.m - 2; ++j)
    for (int k = 1; k <= g.n - 2; ++k)
      if (g.cell(j, k) == VMESH_ISO_FREE) g.cell(j, k) = VMESH_ISO_BOUNDARY;
}

bool surrounded_inside(int j, int k) {
  vmesh_iso_grid_rec& g = grid();
  for (int dj = -1; dj <= 1; ++dj)
    for (int dk = -1; dk <= 1; ++dk) {
      const int r = j + dj, c = k + dk;
      // A neighbour beyond the grid counts as not inside, so an inside cell on the border reaches
      // the error check in impose_strip_sizes.
      if (r < 0 || r >= g.m || c < 0 || c >= g.n || g.cell(r, c) != VMESH_ISO_INSIDE) return false;
    }
  return true;
}

void impose_strip_sizes() {
  vmesh_iso_grid_rec& g = grid();
  const double h = std::fabs(static_cast<double>(patch()->size));
  for (int j = 0; j < g.m; ++j)
    for (int k = 0; k < g.n; ++k) {
      const int32_t c = g.cell(j, k);
      // Sizes go to boundary cells and to the outermost inside cells, those with at least one of
      // eight neighbours not inside.
      if (c == VMESH_ISO_OUTSIDE || (c == VMESH_ISO_INSIDE && surrounded_inside(j, k))) continue;
      if (c == VMESH_ISO_INSIDE && (j == 0 || j == g.m - 1 || k == 0 || k == g.n - 1))
        VMESH_ERROR(VMESH_MANIP_ERROR, 3658, "vmesh_build_tmp_octree_iso_patch", nullptr);
      double P[3];
      grid_point((k + 0.5) / g.n, (j + 0.5) / g.m, P);
      vmesh_impose_point_size_on_octree(P, h, 0.5, 0, 1);
    }
}

void update_size(vmesh_node_rec* node) {
  if (node == nullptr) return;
  // The update takes a list, so the node is wrapped in a single item that lives only for this
  // call.
  vmesh_list_rec item{node, nullptr};
  vmesh_update_node_octree_size(&item);
}

void update_vertex_list(vmesh_list_rec* list) {
  for (; list != nullptr; list = list->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(list->item);
    if (v->id > 0 && v->is_virtual != 1) update_size(v->node);
  }
}

void update_boundary_sizes() {
  vmesh_patch_rec* p = patch();
  update_vertex_list(p->vertices);
  update_vertex_list(p->fixed_vertices);
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg, p->fixed_curves})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      auto* c = static_cast<vmesh_curve_rec*>(l->item);
      // Vertices are updated for collapsed and virtual curves too; the loop over curve nodes below
      // skips those curves.
      for (vmesh_list_rec* vl : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down,
                                 c->fixed_vertices_other})
        update_vertex_list(vl);
    }
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg, p->fixed_curves})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      auto* c = static_cast<vmesh_curve_rec*>(l->item);
      if (c->id <= 0 || c->collapsed == 1 || c->is_virtual == 1) continue;
      const vmesh_pool_rec* nodes = vmesh_get_curve_node_listing(c);
      for (int i = 1; nodes != nullptr && i <= nodes->count; ++i)
        update_size(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, i)));
    }
}

}  // namespace

// The order matters: marking reads sizes from the current root octant, so it comes before the
// temporary octree is built, and the sizes are imposed only once that octree exists.
void vmesh_build_tmp_octree_iso_patch() {
  mark_boundary();
  classify_free_cells();
  widen_boundary_layer();
  vmesh_build_tmp_octree(patch()->extent);
  grid().tmp_octree = 1;
  impose_strip_sizes();
  update_boundary_sizes();
}
