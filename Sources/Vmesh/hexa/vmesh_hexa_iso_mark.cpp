// Marking of the iso-grid cells too close to the region's boundary mesh: the boundary
// elements are sampled finely against the grid and the cells around every sample, or
// within a sphere growing with the local element size, become boundary cells.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

// On a coarse cell this value promises that every fine cell below it is marked too, which lets
// later spheres skip the whole block. The converse does not hold: a coarse cell whose children
// were marked one by one stays unmarked.
constexpr int16_t kMarked = VMESH_ISO_BOUNDARY;

// Largest component of P - Q along the three rows of d, not the length of the vector. This is what
// the recursive samplers compare with the threshold.
double grid_extent(const double* P, const double* Q) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  double most = 0;
  for (int i = 0; i < 3; ++i) {
    double s = 0;
    for (int x = 0; x < 3; ++x) s += (P[x] - Q[x]) * g.d[i][x];
    most = std::max(most, std::fabs(s));
  }
  return most;
}

void mid(const double* a, const double* b, double* m) {
  for (int x = 0; x < 3; ++x) m[x] = 0.5 * (a[x] + b[x]);
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

int16_t& level_cell(int l, int a, int b, int c) {
  vmesh_iso_cell_level& v = vmesh_iso_region_grid.level[l];
  // a runs fastest and c slowest. The indices are not checked, so callers clip them to N first.
  return v.cells[(static_cast<long>(c) * v.N[1] + b) * v.N[0] + a];
}

void mark_cell(int a, int b, int c) { vmesh_iso_cell(a, b, c) = kMarked; }

// The children of a coarse cell along one direction.
void child_range(int l, int index, int dir, int& first, int& last) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  const int f = g.level[l].factor;
  first = index * f;
  // The last coarse cell may reach past the grid: with factor 4 and 10 children, index 2 covers 8
  // to 9, not 8 to 11.
  last = std::min(f * (index + 1), g.level[l - 1].N[dir]) - 1;
}

// Marks the cell and everything below it down to level 0, which keeps the promise a coarse mark
// makes. Children already marked are skipped, since their own subtrees are complete.
void mark_subtree(int l, int a, int b, int c) {
  level_cell(l, a, b, c) = kMarked;
  if (l == 0) return;
  int lo[3], hi[3];
  const int idx[3] = {a, b, c};
  for (int d = 0; d < 3; ++d) child_range(l, idx[d], d, lo[d], hi[d]);
  for (int z = lo[2]; z <= hi[2]; ++z)
    for (int y = lo[1]; y <= hi[1]; ++y)
      for (int x = lo[0]; x <= hi[0]; ++x)
        if (level_cell(l - 1, x, y, z) != kMarked) mark_subtree(l - 1, x, y, z);
}

// Tests the cells lo to hi, both inclusive, of level l against the sphere of radius R about pos.
// pos is measured along the grid axes in the same length unit as the cell sizes, with cell centres
// at (index + 0.5) * s.
void mark_level_cells(double R, const double* pos, int l, const int lo[3], const int hi[3]) {
  const double s = vmesh_iso_region_grid.level[l].size;
  for (int c = lo[2]; c <= hi[2]; ++c)
    for (int b = lo[1]; b <= hi[1]; ++b)
      for (int a = lo[0]; a <= hi[0]; ++a) {
        if (level_cell(l, a, b, c) == kMarked) continue;
        const int idx[3] = {a, b, c};
        double q = 0;
        for (int d = 0; d < 3; ++d) {
          const double t = (idx[d] + 0.5) * s - pos[d];
          q += t * t;
        }
        if (l == 0) {
          // At the finest level the centre alone decides; a cell the sphere merely clips stays as
          // it was.
          if (q <= R * R) level_cell(0, a, b, c) = kMarked;
          continue;
        }
        // Half the diagonal of a cube of side s is 0.866 * s. With R = 10 and s = 4 that is 3.46:
        // a centre within 6.54 means the whole cell is inside, one beyond 13.46 means no part is,
        // and cells between are split into their children.
        const double inner = R - 0.8660254037844386 * s, outer = R + 0.8660254037844386 * s;
        // The sign test matters: a negative inner radius would turn positive when squared and mark
        // cells that are only partly covered.
        if (inner >= 0 && q <= inner * inner) {
          mark_subtree(l, a, b, c);
        } else if (q < outer * outer) {
          int clo[3], chi[3];
          for (int d = 0; d < 3; ++d) child_range(l, idx[d], d, clo[d], chi[d]);
          mark_level_cells(R, pos, l - 1, clo, chi);
        }
      }
}

// Used for small sizes, with r the local size in cells. It marks the cell k itself and those
// neighbours the point leans towards.
void mark_near_cells(const int k[3], const double xi[3], double r) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  mark_cell(k[0], k[1], k[2]);
  // Half-width, in cells, of the middle band in which both neighbours of a direction count. For r
  // = 1 it is about 0.207: a point 0.3 cells above the centre flags only the upper side, one 0.1
  // above flags both. As r is at most 1.05 here, e stays positive, so away from the grid's border
  // each direction sets at least one flag and at least a 2 by 2 by 2 block is marked.
  const double e = 0.5 - r * 0.29289321999999995;
  bool low[3], high[3];
  for (int i = 0; i < 3; ++i) {
    const double c = (k[i] + 0.5) / g.N[i];
    // The index tests drop neighbours outside the grid, so the marking loop below needs no
    // clipping.
    low[i] = xi[i] < c + e / g.N[i] && k[i] > 0;
    high[i] = xi[i] > c - e / g.N[i] && k[i] < g.N[i] - 1;
  }
  // Every combination of set flags on distinct directions: faces, edges and corners.
  for (int o0 = -1; o0 <= 1; ++o0)
    for (int o1 = -1; o1 <= 1; ++o1)
      for (int o2 = -1; o2 <= 1; ++o2) {
        const int o[3] = {o0, o1, o2};
        bool ok = o0 != 0 || o1 != 0 || o2 != 0;
        for (int i = 0; i < 3 && ok; ++i) ok = o[i] == 0 || (o[i] < 0 ? low[i] : high[i]);
        if (ok) mark_cell(k[0] + o0, k[1] + o1, k[2] + o2);
      }
}

void mark_sphere(const double P[3], const int k[3], const double xi[3], double R) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  // Turns the normalised coordinates into lengths along the axes, the unit mark_level_cells
  // expects.
  const double pos[3] = {g.L[0] * xi[0], g.L[1] * xi[1], g.L[2] * xi[2]};
  (void)P;
  if (g.levels == 1) {
    // A centre within R of a point in cell k lies at most R / h + 0.5 cells away, rounded down; R
    // = 1.6 h gives 2. The window therefore misses no cell that could pass the distance test.
    const int w = std::max(static_cast<int>(R / g.h + 0.5), 1);
    int lo[3], hi[3];
    for (int i = 0; i < 3; ++i) lo[i] = std::max(k[i] - w, 0), hi[i] = std::min(k[i] + w, g.N[i] - 1);
    mark_level_cells(R, pos, 0, lo, hi);
    return;
  }
  int l = 0;
  // Sizes grow with the level, so the last one below R / 4 wins. With sizes h, 3h and 9h, R = 20h
  // starts at 3h, as 9h is not below 5h.
  for (int t = 1; t < g.levels; ++t)
    if (g.level[t].size < R / 4) l = t;
  const vmesh_iso_cell_level& v = g.level[l];
  const double inv = 1.0 / v.cumulative;
  const int c = std::max(static_cast<int>(R / v.size + 0.5), 1);
  int lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    const int kl = static_cast<int>(k[i] * inv);
    lo[i] = std::max(kl - c, 0), hi[i] = std::min(kl + c, v.N[i] - 1);
  }
  mark_level_cells(R, pos, l, lo, hi);
}

// Curve flag of the mesh edge between two corners.
template <class Item>
int on_curve(const Item* item, vmesh_node_rec* a, vmesh_node_rec* b);
template <>
int on_curve(const vmesh_face_rec* f, vmesh_node_rec* a, vmesh_node_rec* b) {
  const vmesh_edge_rec* e = vmesh_get_face_edge(f, a, b);
  // An edge that is not found counts as not lying on a curve.
  return e != nullptr && e->type == VMESH_CURVE ? 1 : 0;
}
template <>
int on_curve(const vmesh_quad_rec* q, vmesh_node_rec* a, vmesh_node_rec* b) {
  const vmesh_edge_rec* e = vmesh_get_quad_edge(q, a, b);
  return e != nullptr && e->type == VMESH_CURVE ? 1 : 0;
}

// Halves the segment until its extent is within the threshold and marks the midpoint of each
// piece, never the end points. An extent of 2h with threshold 0.8h is cut to 0.5h, giving four
// marks. The threshold must be set before the call, as it alone ends the recursion.
void mark_segment(const double* P, const double* Q) {
  double M[3];
  mid(P, Q, M);
  if (grid_extent(P, Q) > vmesh_iso_region_grid.threshold) {
    mark_segment(P, M);
    mark_segment(Q, M);
  } else {
    vmesh_mark_iso_point(M);
  }
}

// Flags f[0] edge 2-3, f[1] edge 3-1, f[2] edge 1-2.
void mark_triangle(const double* P1, const double* P2, const double* P3, const int f[3]) {
  const double t = vmesh_iso_region_grid.threshold;
  // All three sides must be short before the triangle is sampled, so a sliver with one long side
  // is still split.
  if (grid_extent(P2, P3) <= t && grid_extent(P3, P1) <= t && grid_extent(P1, P2) <= t) {
    double G[3];
    for (int x = 0; x < 3; ++x) G[x] = (P1[x] + P2[x] + P3[x]) / 3;
    vmesh_mark_iso_point(G);
    // A corner is sampled only if one of the two edges meeting there lies on a curve; elsewhere
    // the centroid has to do.
    if (f[1] || f[2]) vmesh_mark_iso_point(P1);
    if (f[2] || f[0]) vmesh_mark_iso_point(P2);
    if (f[0] || f[1]) vmesh_mark_iso_point(P3);
    return;
  }
  double m12[3], m23[3], m31[3];
  mid(P1, P2, m12);
  mid(P2, P3, m23);
  mid(P3, P1, m31);
  // Each corner child keeps the flags of the two parent edges it touches, and its cut side gets 0.
  // The middle child touches no parent edge, so its flags are all 0.
  const int a[3] = {0, f[1], f[2]}, b[3] = {0, f[2], f[0]}, c[3] = {0, f[0], f[1]}, z[3] = {0, 0, 0};
  mark_triangle(P1, m12, m31, a);
  mark_triangle(P2, m23, m12, b);
  mark_triangle(P3, m31, m23, c);
  mark_triangle(m23, m31, m12, z);
}

// Flags f[0] edge 1-2, f[1] 2-3, f[2] 3-4, f[3] 4-1.
void mark_quad(const double* P1, const double* P2, const double* P3, const double* P4, const int f[4]) {
  const double t = vmesh_iso_region_grid.threshold;
  // A and B tell separately whether each pair of opposite sides is too long, so the quad can be
  // split in one direction only.
  const bool A = grid_extent(P1, P2) > t || grid_extent(P3, P4) > t;
  const bool B = grid_extent(P2, P3) > t || grid_extent(P4, P1) > t;
  if (!A && !B) {
    double C[3];
    for (int x = 0; x < 3; ++x) C[x] = 0.25 * (P1[x] + P2[x] + P3[x] + P4[x]);
    vmesh_mark_iso_point(C);
    if (f[0] || f[3]) vmesh_mark_iso_point(P1);
    if (f[1] || f[0]) vmesh_mark_iso_point(P2);
    if (f[2] || f[1]) vmesh_mark_iso_point(P3);
    if (f[3] || f[2]) vmesh_mark_iso_point(P4);
    return;
  }
  double m12[3], m23[3], m34[3], m41[3];
  mid(P1, P2, m12);
  mid(P2, P3, m23);
  mid(P3, P4, m34);
  mid(P4, P1, m41);
  // Splitting just the long direction keeps thin quads cheap: 3h by 0.5h with threshold 0.8h ends
  // as 4 pieces, where quartering would give 16.
  if (A && !B) {
    const int a[4] = {f[0], 0, f[2], f[3]}, b[4] = {f[0], f[1], f[2], 0};
    mark_quad(P1, m12, m34, P4, a);
    mark_quad(m12, P2, P3, m34, b);
  } else if (B && !A) {
    const int a[4] = {f[0], f[1], 0, f[3]}, b[4] = {0, f[1], f[2], f[3]};
    mark_quad(P1, P2, m23, m41, a);
    mark_quad(m41, m23, P3, P4, b);
  } else {
    double C[3];
    for (int x = 0; x < 3; ++x) C[x] = 0.25 * (P1[x] + P2[x] + P3[x] + P4[x]);
    // Each child starts at its own parent corner and runs round in the parent's sense, so its
    // first and last edges lie on the parent's boundary and the two in between are cuts.
    const int a[4] = {f[0], 0, 0, f[3]}, b[4] = {f[1], 0, 0, f[0]}, c[4] = {f[2], 0, 0, f[1]},
              d[4] = {f[3], 0, 0, f[2]};
    mark_quad(P1, m12, C, m41, a);
    mark_quad(P2, m23, C, m12, b);
    mark_quad(P3, m34, C, m23, c);
    mark_quad(P4, m41, C, m34, d);
  }
}

template <class Item>
void visit_listing(const vmesh_pool_rec* items, void (*marker)(Item*)) {
  if (items == nullptr) return;
  // Listing positions count from 1. Empty slots and items with id 0 are passed over.
  for (int k = 1; k <= items->count; ++k) {
    auto* it = static_cast<Item*>(vmesh_get_pool_pointer_at(items, k));
    if (it != nullptr && it->id != 0) marker(it);
  }
}

template <class E>
void mark_entity(E* e) {
  visit_listing<vmesh_face_rec>(e->face_listing, vmesh_mark_face_iso_cells);
  // Has to be set before the quads are visited, because their marker reads it to choose between
  // the quad's own size and the octree's.
  vmesh_iso_region_grid.mapped_entity = e->mapped == 1 ? 1 : 0;
  visit_listing<vmesh_quad_rec>(e->quad_listing, vmesh_mark_quad_iso_cells);
}

}  // namespace

void vmesh_mark_iso_point(const double P[3]) {
  double xi[3];
  vmesh_get_iso_grid_coords(P, xi);
  vmesh_mark_iso_cells_around_point(P, xi);
}

void vmesh_mark_iso_cells_around_point(const double P[3], const double xi[3]) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  // A nonzero override is the size a mapped quad derived from its own shape; 0 asks the octree for
  // the size at P.
  double d = g.size_override;
  if (d == 0.0) {
    // The lookup receives the address of this local pointer, so the mesh's root pointer itself is
    // not exposed to change.
    vmesh_octant_rec* start = vmesh_mesh.root_octant;
    d = vmesh_get_octree_mesh_size(&start, P, 1);
  }
  const double r = d / g.h;
  int k[3];
  // Clamping puts points on or beyond the border into the outermost cells: xi = 1 gives N and
  // becomes N - 1.
  for (int i = 0; i < 3; ++i) k[i] = std::clamp(static_cast<int>(g.N[i] * xi[i]), 0, g.N[i] - 1);
  if (r <= 1.05) {
    mark_near_cells(k, xi, r);
    return;
  }
  // The radius grows with the excess of the local size over h but never drops below 1.6h, which
  // holds up to d = 2h; d = 3h gives 3.2h.
  mark_sphere(P, k, xi, std::max((d - g.h) * 1.6, g.h * 1.6));
}

void vmesh_mark_edge_iso_cells(vmesh_edge_rec* edge) {
  vmesh_iso_region_grid.threshold = 0.8 * vmesh_iso_region_grid.h;
  // Cleared because a mapped quad marked earlier may have left its own size here. The face and
  // vertex markers do the same.
  vmesh_iso_region_grid.size_override = 0;
  mark_segment(edge->node[0]->point, edge->node[1]->point);
}

void vmesh_mark_face_iso_cells(vmesh_face_rec* face) {
  vmesh_iso_region_grid.threshold = 0.8 * vmesh_iso_region_grid.h;
  vmesh_iso_region_grid.size_override = 0;
  vmesh_node_rec* const* n = face->node;
  // The order follows mark_triangle: each flag belongs to the edge opposite the corner with the
  // same index.
  const int f[3] = {on_curve(static_cast<const vmesh_face_rec*>(face), n[1], n[2]),
                    on_curve(static_cast<const vmesh_face_rec*>(face), n[2], n[0]),
                    on_curve(static_cast<const vmesh_face_rec*>(face), n[0], n[1])};
  mark_triangle(n[0]->point, n[1]->point, n[2]->point, f);
}

void vmesh_mark_quad_iso_cells(vmesh_quad_rec* quad) {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  vmesh_node_rec* const* n = quad->node;
  g.size_override = 0;
  g.threshold = 0.8 * g.h;
  if (g.mapped_entity == 1) {
    const double G = dist(n[0]->point, n[2]->point);
    const double m = dist(n[0]->point, n[1]->point) + dist(n[1]->point, n[2]->point) +
                     dist(n[2]->point, n[3]->point) + dist(n[3]->point, n[0]->point);
    // Size estimate from one diagonal G and the perimeter m. For a square the upper formula
    // returns its side: side 2 has G = 2.83 and m = 8, giving 0.67 + 1.33 = 2.
    const double H = G > m / 4 ? G * 0.23570226039551584 + m * 0.16666666666666666 : (G + m) * 0.2;
    g.size_override = H;
    if (H > 1.05 * g.h) {
      // Only raised here; nothing in the marking functions clears it.
      g.too_large = 1;
      // The same radius vmesh_mark_iso_cells_around_point will use for this size. Keep the two
      // formulas equal, since the sample spacing below is derived from it.
      const double I = std::max((H - g.h) * 1.6, g.h * 1.6);
      const double l = std::min(I, std::sqrt((4 * I - g.h) * g.h));
      g.threshold = 0.8 * l;
    }
  }
  const vmesh_quad_rec* q = quad;
  const int f[4] = {on_curve(q, n[0], n[1]), on_curve(q, n[1], n[2]), on_curve(q, n[2], n[3]), on_curve(q, n[3], n[0])};
  mark_quad(n[0]->point, n[1]->point, n[2]->point, n[3]->point, f);
}

void vmesh_mark_surface_iso_cells(vmesh_surface_rec* surface) { mark_entity(surface); }
void vmesh_mark_patch_iso_cells(vmesh_patch_rec* patch) { mark_entity(patch); }
void vmesh_mark_shell_iso_cells(vmesh_shell_rec* shell) { mark_entity(shell); }

void vmesh_mark_vertex_iso_cells(vmesh_vertex_rec* vertex) {
  // Vertices that are virtual or have no mesh node offer no point to sample.
  if (vertex->is_virtual != 0 || vertex->node == nullptr) return;
  vmesh_iso_region_grid.size_override = 0;
  vmesh_mark_iso_point(vertex->node->point);
}

void vmesh_mark_curve_iso_cells(vmesh_curve_rec* curve) {
  if (curve->is_virtual != 0 || curve->collapsed != 0) return;
  // The edges come from the entity vmesh_get_mesh_entity returns for the curve, which need not be
  // the curve itself.
  visit_listing<vmesh_edge_rec>(vmesh_get_mesh_entity(curve)->edge_listing, vmesh_mark_edge_iso_cells);
}
