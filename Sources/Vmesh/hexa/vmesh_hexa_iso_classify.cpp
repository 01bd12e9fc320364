// Classification of the iso-grid cells as inside or outside the region, by fills from
// the grid's border and by the parity of boundary crossings of a ray, and the temporary
// octree that steers the element sizes of the gap between the block and the boundary.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/vmesh_vertex.h"

// Both callers here read a result of 0 as no overlap and skip the work that would follow.
int vmesh_check_box_overlap(const double a[6], const double b[6], double tolerance);

namespace {

constexpr int kRayTests = 20;
// Added or subtracted per shift, in grid fractions. The last of 20 tests has at most ten shifts
// behind it in one direction, 10/38 or about 0.26, and a shift runs towards the farther side, so
// the target stays within its grid face.
constexpr double kPerturbation = 1.0 / 38;

// The segment from T to C of one ray test and its crossing state.
struct ray_rec {
  // T lies on the grid's border, C is the point being classified, and u is the unit vector from T
  // to C.
  double T[3], C[3], u[3], length;
  double box[6];
  int crossings;  // -1 after a degenerate contact
};
// Shared by the helpers below: vmesh_classify_iso_cell_by_ray sets the segment and its box before
// each test, and count_entity restarts the crossings. Only one ray can be in work at a time.
ray_rec ray;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double margin() { return std::sqrt(vmesh_model.eps); }

// Adds one crossing for a clear hit, sets -1 for a hit too close to an edge to be counted
// reliably, and leaves the count alone for a miss. Callers must stop at -1, since another clear
// hit would raise it to 0 and hide the degenerate contact.
void test_triangle(const double* P1, const double* P2, const double* P3) {
  const double eps = vmesh_model.eps;
  double box[6];
  for (int x = 0; x < 3; ++x) {
    box[x] = std::min({P1[x], P2[x], P3[x]});
    box[x + 3] = std::max({P1[x], P2[x], P3[x]});
  }
  if (vmesh_check_box_overlap(box, ray.box, margin()) == 0) return;
  double a[3], b[3], n[3];
  for (int x = 0; x < 3; ++x) a[x] = P2[x] - P1[x], b[x] = P3[x] - P1[x];
  cross(a, b, n);
  const double ln = std::sqrt(dot(n, n));
  // A triangle without area has no normal to test against, so it counts as missed.
  if (ln == 0.0) return;
  for (double& c : n) c /= ln;
  const double* P[3] = {P1, P2, P3};
  // The segment runs parallel to the plane, so there is no single point of intersection. It misses
  // if T is off the plane; otherwise only contact with an edge matters.
  if (std::fabs(dot(ray.u, n)) < 1e-10) {
    double r[3];
    for (int x = 0; x < 3; ++x) r[x] = ray.T[x] - P1[x];
    if (std::fabs(dot(r, n)) > 1e-10) return;
    // The segment lies in the plane: touching an edge is degenerate.
    for (int e = 0; e < 3; ++e) {
      double X1[3], X2[3], t1 = 0, t2 = 0;
      if (vmesh_get_line_line_pnt_intersection(ray.T, ray.C, P[e], P[(e + 1) % 3], X1, X2, &t1, &t2) == 0) continue;
      if (t1 > -eps && t1 < 1 + eps && t2 > -eps && t2 < 1 + eps) {
        ray.crossings = -1;
        return;
      }
    }
    return;
  }
  double X[3], t = 0;
  if (vmesh_get_line_plane_intersection(ray.T, ray.u, ray.length, P1, n, X, &t) == 0) return;
  // Here t is measured along the segment, with 0 and 1 as its ends; a hit beyond either end by
  // more than eps is no crossing.
  if (t < -eps || t > 1 + eps) return;
  bool inside = true;
  for (int e = 0; e < 3; ++e) {
    const double* A = P[e];
    const double* B = P[(e + 1) % 3];
    double ab[3], ax[3], out[3];
    for (int x = 0; x < 3; ++x) ab[x] = B[x] - A[x], ax[x] = X[x] - A[x];
    cross(ab, n, out);  // in the plane, away from the triangle
    const double lo = std::sqrt(dot(out, out));
    // Signed distance of X from the edge's line, positive outside. For A = (0,0,0), B = (1,0,0), n
    // = (0,0,1) the vector out is (0,-1,0), so X = (0.3,0.2,0) gives s = -0.2, on the inner side.
    const double s = lo > 0 ? dot(ax, out) / lo : 0.0;
    if (s > eps) return;
    // Within eps of this edge's line the hit is doubtful, but the loop goes on, because a later
    // edge may still show that X is outside the triangle and therefore a plain miss.
    if (s > -eps) inside = false;
  }
  if (inside) ++ray.crossings;
  else ray.crossings = -1;
}

void count_face(const vmesh_face_rec* f) {
  // An id of 0 marks an entry to be passed over, and a negative count must survive until the
  // caller sees it.
  if (f->id == 0 || ray.crossings < 0) return;
  test_triangle(f->node[0]->point, f->node[1]->point, f->node[2]->point);
}

void count_quad(const vmesh_quad_rec* q) {
  if (q->id == 0 || ray.crossings < 0) return;
  // The quad is tested as four triangles around the mean of its corners, which also covers quads
  // that are not flat. A ray that meets one of the inner edges is degenerate too, although it
  // passes well inside the quad.
  double M[3];
  for (int x = 0; x < 3; ++x)
    M[x] = 0.25 * (q->node[0]->point[x] + q->node[1]->point[x] + q->node[2]->point[x] + q->node[3]->point[x]);
  for (int e = 0; e < 4 && ray.crossings >= 0; ++e) test_triangle(q->node[e]->point, q->node[(e + 1) % 4]->point, M);
}

// The box of an entity's mesh: what the ray can cross.
template <class E>
void mesh_box(const E* e, double box[6]) {
  // Starts inverted, so an entity without usable faces or quads keeps box[0] > box[3];
  // widen_region_box relies on this to recognise it.
  for (int x = 0; x < 3; ++x) box[x] = 1e300, box[x + 3] = -1e300;
  auto widen = [&](const vmesh_node_rec* n) {
    for (int x = 0; x < 3; ++x) box[x] = std::min(box[x], n->point[x]), box[x + 3] = std::max(box[x + 3], n->point[x]);
  };
  if (e->face_listing != nullptr)
    for (int k = 1; k <= e->face_listing->count; ++k) {
      // Listing positions run from 1 to count, not from 0.
      auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(e->face_listing, k));
      if (f != nullptr && f->id != 0)
        for (vmesh_node_rec* n : f->node) widen(n);
    }
  if (e->quad_listing != nullptr)
    for (int k = 1; k <= e->quad_listing->count; ++k) {
      auto* q = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(e->quad_listing, k));
      if (q != nullptr && q->id != 0)
        for (vmesh_node_rec* n : q->node) widen(n);
    }
}

template <class E>
int count_entity(E* e) {
  double box[6];
  mesh_box(e, box);
  if (vmesh_check_box_overlap(box, ray.box, margin()) == 0) return 0;
  // The count restarts for each entity; count_list adds up the results.
  ray.crossings = 0;
  if (e->face_listing != nullptr)
    for (int k = 1; k <= e->face_listing->count && ray.crossings >= 0; ++k)
      count_face(static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(e->face_listing, k)));
  if (ray.crossings >= 0 && e->quad_listing != nullptr)
    for (int k = 1; k <= e->quad_listing->count && ray.crossings >= 0; ++k)
      count_quad(static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(e->quad_listing, k)));
  return ray.crossings;
}

template <class E>
int count_list(vmesh_list_rec* list, int& total) {
  // Stops at the first degenerate entity. The total is then only partial and must not be used for
  // parity.
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    const int c = count_entity(static_cast<E*>(l->item));
    if (c < 0) return -1;
    total += c;
  }
  return 0;
}

bool in_outer_layer(int k1, int k2, int k3) {
  const int32_t* N = vmesh_iso_region_grid.N;
  return k1 == 0 || k2 == 0 || k3 == 0 || k1 == N[0] - 1 || k2 == N[1] - 1 || k3 == N[2] - 1;
}

// Recursion direction of the fills: the one with the fewest cells.
int fill_direction() {
  const int32_t* N = vmesh_iso_region_grid.N;
  // On a tie the later direction wins: 10, 10, 10 gives 2, while 5, 8, 6 gives 0.
  if (N[2] <= std::min(N[0], N[1])) return 2;
  if (N[1] < N[0]) return 1;
  return 0;
}

void node_size_into_octree(vmesh_node_rec* n) {
  if (n == nullptr) return;
  // The octree call takes a list, so the node is wrapped in a one-item list that lives only for
  // this call.
  vmesh_list_rec item{n, nullptr};
  vmesh_update_node_octree_size(&item);
}

void listing_sizes_into_octree(const vmesh_pool_rec* nodes) {
  if (nodes == nullptr) return;
  for (int k = 1; k <= nodes->count; ++k)
    node_size_into_octree(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, k)));
}

template <class E>
void entity_sizes_into_octree(vmesh_list_rec* list) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) listing_sizes_into_octree(static_cast<E*>(l->item)->node_listing);
}

template <class E>
void mark_list(vmesh_list_rec* list, void (*marker)(E*)) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) marker(static_cast<E*>(l->item));
}

void impose_skin_sizes() {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  for (int k3 = 0; k3 < g.N[2]; ++k3)
    for (int k2 = 0; k2 < g.N[1]; ++k2)
      for (int k1 = 0; k1 < g.N[0]; ++k1) {
        if (vmesh_iso_cell(k1, k2, k3) != VMESH_ISO_INSIDE) continue;
        // An inside cell in the outer layer is an error, and the neighbour search below would also
        // index beyond the grid.
        if (in_outer_layer(k1, k2, k3)) VMESH_ERROR(VMESH_MANIP_ERROR, 3658, "vmesh_build_tmp_octree_iso_region", nullptr);
        bool skin = false;
        // Looks at all 26 neighbours, those across edges and corners included. The cell itself is
        // visited too but is inside, so it cannot make itself skin.
        for (int c = -1; c <= 1 && !skin; ++c)
          for (int b = -1; b <= 1 && !skin; ++b)
            for (int a = -1; a <= 1 && !skin; ++a)
              skin = vmesh_iso_cell(k1 + a, k2 + b, k3 + c) != VMESH_ISO_INSIDE;
        if (!skin) continue;
        // Centre of the cell in grid fractions: with a step of 0.1, k1 = 3 gives 0.35.
        const double xi[3] = {(k1 + 0.5) * g.step[0], (k2 + 0.5) * g.step[1], (k3 + 0.5) * g.step[2]};
        double P[3];
        vmesh_get_iso_grid_point(xi, P);
        vmesh_impose_point_size_on_octree(P, 1.25 * g.h, 0.5, 0, 1);
      }
}

template <class E>
void widen_region_box(vmesh_list_rec* list, double box[6], bool& any) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    double b[6];
    mesh_box(static_cast<E*>(l->item), b);
    // An entity with no mesh still has its inverted box, which must not count as found.
    if (b[0] > b[3]) continue;
    for (int x = 0; x < 3; ++x) box[x] = std::min(box[x], b[x]), box[x + 3] = std::max(box[x + 3], b[x + 3]);
    any = true;
  }
}

}  // namespace

int vmesh_get_iso_region_box(const vmesh_region_rec* region, double box[6]) {
  // Only boundary entities widen the box, not fixed ones. When 0 is returned the box is still
  // inverted and unusable.
  for (int x = 0; x < 3; ++x) box[x] = 1e300, box[x + 3] = -1e300;
  bool any = false;
  widen_region_box<vmesh_surface_rec>(region->boundary_surfaces, box, any);
  widen_region_box<vmesh_patch_rec>(region->boundary_patches, box, any);
  widen_region_box<vmesh_shell_rec>(region->boundary_shells, box, any);
  return any ? 1 : 0;
}

// Indices come in the order k3, k2, k1, the reverse of vmesh_iso_cell. The seed is overwritten
// whatever its class, so callers check that it is free first. One call fills a cross, not a whole
// layer: in a free 5 by 5 layer, a middle seed takes 9 cells. Cells that the recursion misses stay
// free and are picked up later by the scan in vmesh_classify_iso_cells.
void vmesh_fill_iso_cells(int cls, int k3, int k2, int k1) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  const int r = fill_direction();
  const int o1 = (r + 1) % 3, o2 = (r + 2) % 3;
  int seed[3] = {k1, k2, k3};
  // Classed before any recursion, so that a deeper call finds the seed taken and cannot start from
  // it again.
  vmesh_iso_cell(k1, k2, k3) = static_cast<int16_t>(cls);
  auto at = [](const int* k) -> int16_t& { return vmesh_iso_cell(k[0], k[1], k[2]); };
  // The two runs through the seed, then the recursion from each of their cells.
  std::vector<std::array<int, 3>> run{{seed[0], seed[1], seed[2]}};
  for (int o : {o1, o2})
    for (int sense : {-1, 1}) {
      int k[3] = {seed[0], seed[1], seed[2]};
      // Each arm ends at the grid's border or at the first cell that is not free, which keeps a
      // fill from passing through marked boundary cells.
      for (k[o] += sense; k[o] >= 0 && k[o] < g.N[o] && at(k) == VMESH_ISO_FREE; k[o] += sense) {
        at(k) = static_cast<int16_t>(cls);
        run.push_back({k[0], k[1], k[2]});
      }
    }
  for (const auto& c : run)
    for (int sense : {-1, 1}) {
      int k[3] = {c[0], c[1], c[2]};
      k[r] += sense;
      if (k[r] < 0 || k[r] >= g.N[r]) continue;
      // Tested only now, because the recursion from an earlier cell of the run may have filled
      // this one already.
      if (at(k) == VMESH_ISO_FREE) vmesh_fill_iso_cells(cls, k[2], k[1], k[0]);
    }
}

int vmesh_classify_iso_cell_by_ray(const double xi_in[3]) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  vmesh_region_rec* region = vmesh_front_state.region;
  double D[3];
  // Distance to the nearer of the two grid faces in each direction, scaled by L so that directions
  // of different length compare. The ray takes the shortest way out and so tends to meet less of
  // the boundary.
  for (int i = 0; i < 3; ++i) D[i] = xi_in[i] < 0.5 ? g.L[i] * xi_in[i] : g.L[i] * (1 - xi_in[i]);
  const int dir = D[0] < std::min(D[1], D[2]) ? 0 : (D[1] >= D[2] ? 2 : 1);
  double target[3] = {xi_in[0], xi_in[1], xi_in[2]}, step[3];
  target[dir] = xi_in[dir] < 0.5 ? 0.0 : 1.0;
  // Shifts lead towards the farther side: a coordinate of 0.3 grows, one of 0.7 shrinks.
  for (int i = 0; i < 3; ++i) step[i] = i == dir ? 0.0 : (xi_in[i] > 0.5 ? -kPerturbation : kPerturbation);
  // In-face directions shifted by odd and even degenerate tests.
  const int odd = (dir + 1) % 3, even = (dir + 2) % 3;
  vmesh_get_iso_grid_point(xi_in, ray.C);
  for (int t = 1; t <= kRayTests; ++t) {
    vmesh_get_iso_grid_point(target, ray.T);
    double v[3];
    for (int x = 0; x < 3; ++x) v[x] = ray.C[x] - ray.T[x];
    ray.length = std::sqrt(dot(v, v));
    for (int x = 0; x < 3; ++x) {
      ray.u[x] = ray.length > 0 ? v[x] / ray.length : 0.0;
      ray.box[x] = std::min(ray.T[x], ray.C[x]);
      ray.box[x + 3] = std::max(ray.T[x], ray.C[x]);
    }
    int total = 0;
    const bool degenerate = count_list<vmesh_surface_rec>(region->boundary_surfaces, total) < 0 ||
                            count_list<vmesh_patch_rec>(region->boundary_patches, total) < 0 ||
                            count_list<vmesh_shell_rec>(region->boundary_shells, total) < 0;
    // The border end is taken as outside and each crossing changes sides, so 3 crossings mean
    // inside and 2 mean outside.
    if (!degenerate) return total % 2 == 1 ? VMESH_ISO_INSIDE : VMESH_ISO_OUTSIDE;
    // Only T moves; C stays. Shifts accumulate and alternate: after three degenerate tests the odd
    // direction has moved 2/38 and the even one 1/38.
    const int shifted = t % 2 == 1 ? odd : even;
    target[shifted] += step[shifted];
  }
  // Every test was degenerate. FREE tells the caller that the cell is undecided.
  return VMESH_ISO_FREE;
}

// Expects cells touched by the boundary to be marked already, since these stop the fills. Free
// border cells become outside first, that class then spreads inwards, and rays settle what is
// left.
void vmesh_classify_iso_cells() {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  const int32_t* N = g.N;
  for (int k3 = 0; k3 < N[2]; ++k3)
    for (int k2 = 0; k2 < N[1]; ++k2)
      for (int k1 = 0; k1 < N[0]; ++k1)
        if (in_outer_layer(k1, k2, k3) && vmesh_iso_cell(k1, k2, k3) == VMESH_ISO_FREE)
          vmesh_iso_cell(k1, k2, k3) = VMESH_ISO_OUTSIDE;
  for (int k3 = 0; k3 < N[2]; ++k3)
    for (int k2 = 0; k2 < N[1]; ++k2)
      for (int k1 = 0; k1 < N[0]; ++k1) {
        if (!in_outer_layer(k1, k2, k3) || vmesh_iso_cell(k1, k2, k3) != VMESH_ISO_OUTSIDE) continue;
        int k[3] = {k1, k2, k3};
        for (int i = 2; i >= 0; --i) {
          // With two layers or fewer, both belong to the border and there is no inner neighbour to
          // fill.
          if (N[i] <= 2) continue;
          for (int end = 0; end < 2; ++end) {
            if (k[i] != (end == 0 ? 0 : N[i] - 1)) continue;
            int n[3] = {k[0], k[1], k[2]};
            n[i] = end == 0 ? 1 : N[i] - 2;
            if (vmesh_iso_cell(n[0], n[1], n[2]) == VMESH_ISO_FREE)
              vmesh_fill_iso_cells(VMESH_ISO_OUTSIDE, n[2], n[1], n[0]);
          }
        }
      }
  for (int k3 = 0; k3 < N[2]; ++k3)
    for (int k2 = 0; k2 < N[1]; ++k2)
      for (int k1 = 0; k1 < N[0]; ++k1) {
        // One ray serves a whole pocket of cells, because its answer is spread by the fill; later
        // cells of the pocket are then no longer free.
        if (vmesh_iso_cell(k1, k2, k3) != VMESH_ISO_FREE) continue;
        const double xi[3] = {(k1 + 0.5) * g.step[0], (k2 + 0.5) * g.step[1], (k3 + 0.5) * g.step[2]};
        const int c = vmesh_classify_iso_cell_by_ray(xi);
        // A cell no ray decides is kept out of the block but not given up as outside, so
        // the hexahedra next to it still close their side towards it.
        if (c == VMESH_ISO_FREE) vmesh_iso_cell(k1, k2, k3) = VMESH_ISO_BOUNDARY;
        else vmesh_fill_iso_cells(c, k3, k2, k1);
      }
}

void vmesh_build_tmp_octree_iso_region() {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  vmesh_region_rec* r = vmesh_front_state.region;
  // All marking must come before the classification, or fills would run through the boundary and
  // give both sides the same class.
  mark_list<vmesh_surface_rec>(r->boundary_surfaces, vmesh_mark_surface_iso_cells);
  mark_list<vmesh_patch_rec>(r->boundary_patches, vmesh_mark_patch_iso_cells);
  mark_list<vmesh_shell_rec>(r->boundary_shells, vmesh_mark_shell_iso_cells);
  mark_list<vmesh_vertex_rec>(r->fixed_vertices, vmesh_mark_vertex_iso_cells);
  mark_list<vmesh_curve_rec>(r->fixed_curves, vmesh_mark_curve_iso_cells);
  mark_list<vmesh_surface_rec>(r->fixed_surfaces, vmesh_mark_surface_iso_cells);
  mark_list<vmesh_patch_rec>(r->fixed_patches, vmesh_mark_patch_iso_cells);
  mark_list<vmesh_shell_rec>(r->fixed_shells, vmesh_mark_shell_iso_cells);
  vmesh_classify_iso_cells();
  double box[6];
  if (vmesh_get_iso_region_box(r, box) == 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_build_tmp_octree_iso_region", nullptr);
  // The octree has to exist before any size is imposed, and the skin sizes need the finished cell
  // classes.
  vmesh_build_tmp_octree(box);
  impose_skin_sizes();
  for (vmesh_list_rec* l = g.boundary_vertices; l != nullptr; l = l->next)
    node_size_into_octree(static_cast<vmesh_vertex_rec*>(l->item)->node);
  for (vmesh_list_rec* l = g.boundary_curves; l != nullptr; l = l->next)
    listing_sizes_into_octree(vmesh_get_mesh_entity(l->item)->node_listing);
  entity_sizes_into_octree<vmesh_surface_rec>(r->boundary_surfaces);
  entity_sizes_into_octree<vmesh_patch_rec>(r->boundary_patches);
  entity_sizes_into_octree<vmesh_shell_rec>(r->boundary_shells);
  entity_sizes_into_octree<vmesh_surface_rec>(r->fixed_surfaces);
  entity_sizes_into_octree<vmesh_patch_rec>(r->fixed_patches);
  entity_sizes_into_octree<vmesh_shell_rec>(r->fixed_shells);
}
