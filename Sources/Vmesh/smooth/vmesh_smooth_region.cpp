// Nodal smoothing of region meshes: six passes over the interior nodes between tetra
// fixing sweeps. Nodes next to boundary entities or pyramids are pulled only as far as
// the planes of the element faces opposite them allow; a node whose neighbours all lie
// on the boundary moves once, at the final pass, by a walk that keeps the best worst
// element. Extruded regions are smoothed layer by layer.
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_smooth_elements.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"
#include "../mesh/vmesh_mesh_vector.h"
#include "vmesh_smooth_private.h"

namespace {

using namespace vmesh_smooth_detail;

[[noreturn]] void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }

// The elements of the region's nodes while the convex passes run; null walks the edges.
const vmesh_node_elements* node_elements = nullptr;

bool region_edge_sends_convex(const vmesh_node_rec* p) {
  if (vmesh_smooth.hidden_mode != 0) return false;
  for (const vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next)
    if (static_cast<const vmesh_edge_rec*>(l->item)->type != VMESH_REGION) return true;
  return false;
}

// The four-edge rule: a node with four edges first smooths its region neighbours that
// have another edge count.
void pull_neighbours(vmesh_node_rec* p, void (*op)(void*)) {
  if (p->num_edges != 4) return;
  for (vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next) {
    vmesh_node_rec* j = far_node(static_cast<vmesh_edge_rec*>(l->item), p);
    if (j->type == VMESH_REGION && j->num_edges != 4) op(&j);
  }
}

// Calls step(kind, element) for both sides of every face around every edge of the node.
template <class F>
void for_node_elements(vmesh_node_rec* p, F step) {
  for (vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next)
    for (vmesh_face_rec* f : vmesh_edge_faces(static_cast<vmesh_edge_rec*>(l->item))) {
      for (vmesh_elem_slot& side : f->elem)
        if (side.elem() != nullptr && side.type() != VMESH_ELEM_NONE)
          if (!step(side.type(), side.elem())) return;
    }
}

// The smallest quality of the elements around the node; 0 as soon as one is 0.
double worst_quality(vmesh_node_rec* p, const char* routine) {
  double worst = 1.0;
  const vmesh_node_elements::entry *first, *last;
  if (node_elements != nullptr && node_elements->find(p, &first, &last)) {
    for (; first != last; ++first) {
      const double q = vmesh_node_elements::is_pyram(*first)
                           ? vmesh_get_pyram_quality(node_elements->pyram(*first), nullptr)
                           : vmesh_get_tetra_quality(node_elements->tetra(*first), nullptr);
      if (q < worst) worst = q;
      if (q == 0.0) break;
    }
    return worst <= 0.0 ? 0.0 : worst;
  }
  for_node_elements(p, [&](int kind, void* elem) {
    double q = 0.0;
    if (kind == VMESH_ELEM_TETRA)
      q = vmesh_get_tetra_quality(static_cast<vmesh_tetra_rec*>(elem), nullptr);
    else if (kind == VMESH_ELEM_PYRAM)
      q = vmesh_get_pyram_quality(static_cast<vmesh_pyram_rec*>(elem), nullptr);
    else
      unexpected(routine);
    if (q < worst) worst = q;
    return q != 0.0;
  });
  return worst <= 0.0 ? 0.0 : worst;
}

void move(vmesh_node_rec* p, const double d[3], double sign) {
  for (int c = 0; c < 3; ++c) p->point[c] += sign * d[c];
}

// From M towards the old place and past it, by tenths of the difference, while the worst
// element around the node improves.
void line_search(vmesh_node_rec* p, const double M[3], const char* routine) {
  double old[3], d[3];
  for (int c = 0; c < 3; ++c) {
    old[c] = p->point[c];
    p->point[c] = M[c];
    d[c] = 0.1 * (old[c] - M[c]);
  }
  double best = 0.0;
  for (int steps = 0;; ++steps) {
    const double q = worst_quality(p, routine);
    if (q == 0.0) {
      if (best > 0.0) {
        move(p, d, -1.0);
        return;
      }
    } else if (q > best) {
      best = q;
    } else {
      move(p, d, -1.0);
      return;
    }
    if (steps > 20 && best == 0.0) {
      for (int c = 0; c < 3; ++c) p->point[c] = old[c];
      return;
    }
    move(p, d, 1.0);
  }
}

// The planes that keep a node inside the polyhedron of its elements, coordinate by
// coordinate: a plane's point is the first node of its triple, its unit normal is made
// from the triple's other two nodes once all are in, four or two planes to a step, and
// every neighbour of the node is tested against all of them the same way. The points
// are nodes' places: no node of the planes moves while one node is smoothed. The slots
// after the last plane up to a multiple of four hold planes that see every point on
// their inner side (normal 0); the slack lets them be cleared without a count.
constexpr int kPlaneSlots = (VMESH_TRIM_PLANES + 3) / 4 * 4;
constexpr int kPlaneSlack = 3;
constexpr int kMaskWords = (kPlaneSlots + 63) / 64;
struct trim_planes {
  alignas(32) double qx[kPlaneSlots + kPlaneSlack], qy[kPlaneSlots + kPlaneSlack], qz[kPlaneSlots + kPlaneSlack];
  alignas(32) double bx[kPlaneSlots + kPlaneSlack], by[kPlaneSlots + kPlaneSlack], bz[kPlaneSlots + kPlaneSlack];
  alignas(32) double cx[kPlaneSlots + kPlaneSlack], cy[kPlaneSlots + kPlaneSlack], cz[kPlaneSlots + kPlaneSlack];
  alignas(32) double mx[kPlaneSlots], my[kPlaneSlots], mz[kPlaneSlots];
  // (q - P) . m for the smoothed node's place P, the numerator of every crossing.
  alignas(32) double gap[kPlaneSlots];
  int count = 0;
  int padded = 0;
  void close(const double P[3]);
};

// The unit normals of the triples, (b - a) x (c - a) over its length, 0 for a length up
// to eps2: each lane computes as vmesh_get_triangle_normal does, to the same doubles. A
// lane of a short normal divides by 1, as the traps may be on. The gaps sum as a scalar
// product does.
void unit_normals_sse2(trim_planes& t, const double P[3], double eps2) {
  const __m128d e = _mm_set1_pd(eps2), one = _mm_set1_pd(1.0);
  const __m128d px = _mm_set1_pd(P[0]), py = _mm_set1_pd(P[1]), pz = _mm_set1_pd(P[2]);
  for (int i = 0; i < t.padded; i += 2) {
    const __m128d ax = _mm_load_pd(t.qx + i), ay = _mm_load_pd(t.qy + i), az = _mm_load_pd(t.qz + i);
    const __m128d ux = _mm_sub_pd(_mm_load_pd(t.bx + i), ax), uy = _mm_sub_pd(_mm_load_pd(t.by + i), ay),
                  uz = _mm_sub_pd(_mm_load_pd(t.bz + i), az);
    const __m128d vx = _mm_sub_pd(_mm_load_pd(t.cx + i), ax), vy = _mm_sub_pd(_mm_load_pd(t.cy + i), ay),
                  vz = _mm_sub_pd(_mm_load_pd(t.cz + i), az);
    const __m128d nx = _mm_sub_pd(_mm_mul_pd(uy, vz), _mm_mul_pd(uz, vy));
    const __m128d ny = _mm_sub_pd(_mm_mul_pd(uz, vx), _mm_mul_pd(ux, vz));
    const __m128d nz = _mm_sub_pd(_mm_mul_pd(ux, vy), _mm_mul_pd(uy, vx));
    const __m128d L = _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, nx), _mm_mul_pd(ny, ny)), _mm_mul_pd(nz, nz)));
    const __m128d small = _mm_cmple_pd(L, e);
    const __m128d d = _mm_or_pd(_mm_and_pd(small, one), _mm_andnot_pd(small, L));
    const __m128d mx = _mm_andnot_pd(small, _mm_div_pd(nx, d));
    const __m128d my = _mm_andnot_pd(small, _mm_div_pd(ny, d));
    const __m128d mz = _mm_andnot_pd(small, _mm_div_pd(nz, d));
    _mm_store_pd(t.mx + i, mx);
    _mm_store_pd(t.my + i, my);
    _mm_store_pd(t.mz + i, mz);
    const __m128d g = _mm_add_pd(_mm_add_pd(_mm_mul_pd(mx, _mm_sub_pd(ax, px)), _mm_mul_pd(my, _mm_sub_pd(ay, py))),
                                 _mm_mul_pd(mz, _mm_sub_pd(az, pz)));
    _mm_store_pd(t.gap + i, g);
  }
}

__attribute__((target("avx"))) void unit_normals_avx(trim_planes& t, const double P[3], double eps2) {
  const __m256d e = _mm256_set1_pd(eps2), one = _mm256_set1_pd(1.0);
  const __m256d px = _mm256_set1_pd(P[0]), py = _mm256_set1_pd(P[1]), pz = _mm256_set1_pd(P[2]);
  for (int i = 0; i < t.padded; i += 4) {
    const __m256d ax = _mm256_load_pd(t.qx + i), ay = _mm256_load_pd(t.qy + i), az = _mm256_load_pd(t.qz + i);
    const __m256d ux = _mm256_sub_pd(_mm256_load_pd(t.bx + i), ax), uy = _mm256_sub_pd(_mm256_load_pd(t.by + i), ay),
                  uz = _mm256_sub_pd(_mm256_load_pd(t.bz + i), az);
    const __m256d vx = _mm256_sub_pd(_mm256_load_pd(t.cx + i), ax), vy = _mm256_sub_pd(_mm256_load_pd(t.cy + i), ay),
                  vz = _mm256_sub_pd(_mm256_load_pd(t.cz + i), az);
    const __m256d nx = _mm256_sub_pd(_mm256_mul_pd(uy, vz), _mm256_mul_pd(uz, vy));
    const __m256d ny = _mm256_sub_pd(_mm256_mul_pd(uz, vx), _mm256_mul_pd(ux, vz));
    const __m256d nz = _mm256_sub_pd(_mm256_mul_pd(ux, vy), _mm256_mul_pd(uy, vx));
    const __m256d L = _mm256_sqrt_pd(
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), _mm256_mul_pd(nz, nz)));
    const __m256d small = _mm256_cmp_pd(L, e, _CMP_LE_OQ);
    const __m256d d = _mm256_blendv_pd(L, one, small);
    const __m256d mx = _mm256_andnot_pd(small, _mm256_div_pd(nx, d));
    const __m256d my = _mm256_andnot_pd(small, _mm256_div_pd(ny, d));
    const __m256d mz = _mm256_andnot_pd(small, _mm256_div_pd(nz, d));
    _mm256_store_pd(t.mx + i, mx);
    _mm256_store_pd(t.my + i, my);
    _mm256_store_pd(t.mz + i, mz);
    const __m256d g = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(mx, _mm256_sub_pd(ax, px)), _mm256_mul_pd(my, _mm256_sub_pd(ay, py))),
        _mm256_mul_pd(mz, _mm256_sub_pd(az, pz)));
    _mm256_store_pd(t.gap + i, g);
  }
}

void trim_planes::close(const double P[3]) {
  padded = (count + 3) / 4 * 4;
  // Up to three slots past the last plane, the step's rest among them.
  const auto clear = [n = count](double* a) { a[n] = a[n + 1] = a[n + 2] = 0.0; };
  clear(qx), clear(qy), clear(qz), clear(bx), clear(by), clear(bz), clear(cx), clear(cy), clear(cz);
  if (vmesh_vec::has_avx())
    unit_normals_avx(*this, P, vmesh_model.eps2);
  else
    unit_normals_sse2(*this, P, vmesh_model.eps2);
}

// Bit i of a mask is set when the point is outside plane i, (J - q) . m < 0: each lane
// sums as the scalar product does, to the same doubles on either path. The neighbours
// are tested a batch at a time, one call for all of a batch; a point's planes from 64 on
// go to its second word, which a step of four or two planes never straddles.
constexpr int kBatch = 16;
static_assert(kMaskWords == 2);
using plane_mask = uint64_t[kMaskWords];

[[gnu::always_inline]] inline uint64_t outside_step_sse2(const trim_planes& t, __m128d jx, __m128d jy, __m128d jz,
                                                         int i) {
  const __m128d x = _mm_sub_pd(jx, _mm_load_pd(t.qx + i));
  const __m128d y = _mm_sub_pd(jy, _mm_load_pd(t.qy + i));
  const __m128d z = _mm_sub_pd(jz, _mm_load_pd(t.qz + i));
  const __m128d d = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, _mm_load_pd(t.mx + i)), _mm_mul_pd(y, _mm_load_pd(t.my + i))),
                               _mm_mul_pd(z, _mm_load_pd(t.mz + i)));
  return static_cast<uint64_t>(_mm_movemask_pd(_mm_cmplt_pd(d, _mm_setzero_pd())));
}

void outside_planes_sse2(const trim_planes& t, const double (*J)[3], int n, plane_mask* mask) {
  const int low = t.padded < 64 ? t.padded : 64;
  for (int k = 0; k < n; ++k) {
    const __m128d jx = _mm_set1_pd(J[k][0]), jy = _mm_set1_pd(J[k][1]), jz = _mm_set1_pd(J[k][2]);
    uint64_t lo = 0, hi = 0;
    int i = 0;
    for (; i < low; i += 2) lo |= outside_step_sse2(t, jx, jy, jz, i) << i;
    for (; i < t.padded; i += 2) hi |= outside_step_sse2(t, jx, jy, jz, i) << (i - 64);
    mask[k][0] = lo, mask[k][1] = hi;
  }
}

__attribute__((target("avx"), always_inline)) inline uint64_t outside_step_avx(const trim_planes& t, __m256d jx,
                                                                                  __m256d jy, __m256d jz, int i) {
  const __m256d x = _mm256_sub_pd(jx, _mm256_load_pd(t.qx + i));
  const __m256d y = _mm256_sub_pd(jy, _mm256_load_pd(t.qy + i));
  const __m256d z = _mm256_sub_pd(jz, _mm256_load_pd(t.qz + i));
  const __m256d d = _mm256_add_pd(
      _mm256_add_pd(_mm256_mul_pd(x, _mm256_load_pd(t.mx + i)), _mm256_mul_pd(y, _mm256_load_pd(t.my + i))),
      _mm256_mul_pd(z, _mm256_load_pd(t.mz + i)));
  return static_cast<uint64_t>(_mm256_movemask_pd(_mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_LT_OQ)));
}

__attribute__((target("avx"))) void outside_planes_avx(const trim_planes& t, const double (*J)[3], int n,
                                                       plane_mask* mask) {
  const int low = t.padded < 64 ? t.padded : 64;
  for (int k = 0; k < n; ++k) {
    const __m256d jx = _mm256_set1_pd(J[k][0]), jy = _mm256_set1_pd(J[k][1]), jz = _mm256_set1_pd(J[k][2]);
    uint64_t lo = 0, hi = 0;
    int i = 0;
    for (; i < low; i += 4) lo |= outside_step_avx(t, jx, jy, jz, i) << i;
    for (; i < t.padded; i += 4) hi |= outside_step_avx(t, jx, jy, jz, i) << (i - 64);
    mask[k][0] = lo, mask[k][1] = hi;
  }
}

void outside_planes(const trim_planes& t, const double (*J)[3], int n, plane_mask* mask) {
  if (vmesh_vec::has_avx())
    outside_planes_avx(t, J, n, mask);
  else
    outside_planes_sse2(t, J, n, mask);
}

[[gnu::always_inline]] inline void add_plane(trim_planes& t, const vmesh_node_rec* a, const vmesh_node_rec* b,
                                             const vmesh_node_rec* c) {
  if (t.count == VMESH_TRIM_PLANES)
    VMESH_ERROR(VMESH_MANIP_ERROR, 4040, "vmesh_smooth_region_node_convex", nullptr);
  const int i = t.count++;
  const double *A = a->point, *B = b->point, *C = c->point;
  t.qx[i] = A[0], t.qy[i] = A[1], t.qz[i] = A[2];
  t.bx[i] = B[0], t.by[i] = B[1], t.bz[i] = B[2];
  t.cx[i] = C[0], t.cy[i] = C[1], t.cz[i] = C[2];
}

// The face opposite the node, taken by the node's place without a branch: the place
// varies from one tetra to the next past any prediction.
[[gnu::always_inline]] inline void add_tetra_planes(trim_planes& t, const vmesh_tetra_rec* T, const vmesh_node_rec* p) {
  static constexpr int8_t kOpposite[4][3] = {{1, 3, 2}, {2, 3, 0}, {3, 1, 0}, {0, 1, 2}};
  vmesh_node_rec* const* c = T->node;
  // The first of c0, c1, c2 that is the node, else c3.
  const unsigned m0 = p == c[0], m1 = p == c[1], m2 = p == c[2];
  unsigned k = 3u - m2;
  k ^= (k ^ 1u) & (0u - m1);
  k &= m0 - 1u;
  const int8_t* o = kOpposite[k];
  add_plane(t, c[o[0]], c[o[1]], c[o[2]]);
}

void add_pyram_planes(trim_planes& t, const vmesh_pyram_rec* P, const vmesh_node_rec* p) {
  vmesh_node_rec* const* b = P->node;
  vmesh_node_rec* apex = P->node[4];
  for (int k = 0; k < 4; ++k)
    if (b[k] == p) {
      add_plane(t, apex, b[(k + 2) % 4], b[(k + 1) % 4]);
      add_plane(t, apex, b[(k + 3) % 4], b[(k + 2) % 4]);
      return;
    }
  add_plane(t, b[3], b[0], b[1]);
  add_plane(t, b[0], b[1], b[2]);
  add_plane(t, b[1], b[2], b[3]);
  add_plane(t, b[2], b[3], b[0]);
}

// Where the line from the node's place along the unit d meets plane i, as the t of
// P + t L d; false for a line along the plane. The arithmetic of
// vmesh_get_line_plane_intersection (its point is P + (t L) d), here without the call,
// its numerator the plane's gap: a neighbour outside a plane through it by a rounding
// asks for it.
bool plane_crossing(const double d[3], double L, const trim_planes& t, int i, double* at) {
  const double e = t.mx[i] * d[0] + t.my[i] * d[1] + t.mz[i] * d[2];
  if (std::fabs(e) < 1e-10) return false;
  *at = t.gap[i] / (e * L);
  return true;
}

// The planes of the elements around the node: the table's order differs from the walk's,
// which does not matter, as the nearest crossing alone decides a neighbour's point.
void collect_planes(vmesh_node_rec* p, trim_planes& t) {
  const vmesh_node_elements::entry *first, *last;
  if (node_elements != nullptr && node_elements->find(p, &first, &last)) {
    for (; first != last; ++first)
      if (vmesh_node_elements::is_pyram(*first))
        add_pyram_planes(t, node_elements->pyram(*first), p);
      else
        add_tetra_planes(t, node_elements->tetra(*first), p);
    return;
  }
  const char* routine = "vmesh_smooth_region_node_convex";
  // Every element marked here adds a plane: the planes' bound holds the marks too (one
  // more for the element whose plane overflows). On the stack: a thread-local record
  // costs a call to the loader at every use.
  int32_t* marked[VMESH_TRIM_PLANES + 1];
  int n_marked = 0;
  for (vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next)
    for (vmesh_face_rec* f : vmesh_edge_faces(static_cast<vmesh_edge_rec*>(l->item))) {
      for (vmesh_elem_slot& side : f->elem) {
        if (side.elem() == nullptr || side.type() == VMESH_ELEM_NONE) continue;
        int32_t* id = nullptr;
        if (side.type() == VMESH_ELEM_TETRA)
          id = &static_cast<vmesh_tetra_rec*>(side.elem())->id;
        else if (side.type() == VMESH_ELEM_PYRAM)
          id = &static_cast<vmesh_pyram_rec*>(side.elem())->id;
        else
          unexpected(routine);
        if (*id <= 0) continue;
        *id = -*id;
        marked[n_marked++] = id;
        if (side.type() == VMESH_ELEM_TETRA)
          add_tetra_planes(t, static_cast<vmesh_tetra_rec*>(side.elem()), p);
        else
          add_pyram_planes(t, static_cast<vmesh_pyram_rec*>(side.elem()), p);
        break;
      }
    }
  for (int i = 0; i < n_marked; ++i) *marked[i] = -*marked[i];
}

void finish_region_node(vmesh_node_rec* p) {
  if (vmesh_smooth.pass == 0) vmesh_update_node_octant_near(p);
}

// The node goes to the mean of the k contributions summed in M when it has a region
// neighbour; otherwise it moves only at the final pass, by the line search.
void move_to_mean(vmesh_node_rec* p, double M[3], int k, bool region_neighbour, const char* routine) {
  if (k == 0) return;
  for (int c = 0; c < 3; ++c) M[c] /= k;
  if (region_neighbour) {
    for (int c = 0; c < 3; ++c) p->point[c] = M[c];
  } else if (vmesh_smooth.pass == 0) {
    line_search(p, M, routine);
  }
  finish_region_node(p);
}

}  // namespace

void vmesh_smooth_region_node_convex(void* slot);

void vmesh_set_smooth_node_elements(const vmesh_node_elements* table) { node_elements = table; }

namespace {

// The common start of the plain and weighted operations: removed nodes are skipped, the
// four-edge rule pulls the neighbours, and a node on a non-region edge is handed to the
// convex operation. Null when nothing more is to be done.
vmesh_node_rec* start_region_node(void* slot) {
  vmesh_node_rec* p = slot_node(slot);
  if (p == nullptr || p->id == 0) return nullptr;
  pull_neighbours(p, vmesh_smooth_region_node);
  if (!region_edge_sends_convex(p)) return p;
  vmesh_smooth_region_node_convex(slot);
  return nullptr;
}

}  // namespace

// The edges are walked once: an edge of another kind than region hands the node to the
// convex operation (outside hidden-curve mode) before any move.
void vmesh_smooth_region_node(void* slot) {
  vmesh_node_rec* p = slot_node(slot);
  if (p == nullptr || p->id == 0) return;
  pull_neighbours(p, vmesh_smooth_region_node);
  const bool hidden = vmesh_smooth.hidden_mode != 0;
  double M[3] = {};
  int k = 0;
  bool region_neighbour = false;
  for (vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next, ++k) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    if (!hidden && e->type != VMESH_REGION) {
      vmesh_smooth_region_node_convex(slot);
      return;
    }
    const vmesh_node_rec* j = far_node(e, p);
    M[0] += j->point[0], M[1] += j->point[1], M[2] += j->point[2];
    region_neighbour = region_neighbour || j->type == VMESH_REGION;
  }
  move_to_mean(p, M, k, region_neighbour, "vmesh_smooth_region_node");
}

void vmesh_smooth_region_node_convex(void* slot) {
  vmesh_node_rec* p = slot_node(slot);
  if (p == nullptr || p->id == 0) return;
  pull_neighbours(p, vmesh_smooth_region_node_convex);
  trim_planes planes;
  collect_planes(p, planes);
  planes.close(p->point);
  double M[3] = {};
  int k = 0;
  bool region_neighbour = false;
  const double eps2 = vmesh_model.eps * vmesh_model.eps;
  const double P[3] = {p->point[0], p->point[1], p->point[2]};
  for (vmesh_record_list_rec* l = p->edges; l != nullptr;) {
    double J[kBatch][3];
    int n = 0;
    for (; l != nullptr && n < kBatch; l = l->next, ++n) {
      const vmesh_node_rec* j = far_node(static_cast<vmesh_edge_rec*>(l->item), p);
      region_neighbour = region_neighbour || j->type == VMESH_REGION;
      for (int c = 0; c < 3; ++c) J[n][c] = j->point[c];
    }
    // Most planes leave a neighbour inside: the few it is outside of, in plane order, and
    // the direction only when there is one. The nearest crossing alone places it.
    plane_mask outside[kBatch];
    outside_planes(planes, J, n, outside);
    for (int b = 0; b < n; ++b, ++k) {
      double* X = J[b];
      const double v[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
      const double L2 = dot(v, v);
      uint64_t any = 0;
      for (uint64_t w : outside[b]) any |= w;
      if (L2 > eps2 && any != 0) {
        const double L = std::sqrt(L2);
        const double dir[3] = {v[0] / L, v[1] / L, v[2] / L};
        double best = 1.0;
        for (int w = 0; w < kMaskWords; ++w)
          for (uint64_t bits = outside[b][w]; bits != 0; bits &= bits - 1) {
            double t = 0.0;
            if (plane_crossing(dir, L, planes, 64 * w + __builtin_ctzll(bits), &t) && t < best) best = t;
          }
        if (best < 1.0) {
          const double s = best * L;
          for (int c = 0; c < 3; ++c) X[c] = P[c] + s * dir[c];
        }
      }
      for (int c = 0; c < 3; ++c) M[c] += X[c];
    }
  }
  move_to_mean(p, M, k, region_neighbour, "vmesh_smooth_region_node_convex");
}

void vmesh_smooth_region_node_weight(void* slot) {
  vmesh_node_rec* p = start_region_node(slot);
  if (p == nullptr) return;
  const vmesh_smooth_state_rec& s = vmesh_smooth;
  double M[3] = {}, W = 0.0;
  bool region_neighbour = false;
  for (vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next) {
    const vmesh_node_rec* j = far_node(static_cast<vmesh_edge_rec*>(l->item), p);
    double w = 1.0;
    if (s.size_weight != 0 && p->size + j->size > 0.0f)
      w *= 2.0 * std::sqrt(dist2(p->point, j->point)) / (p->size + j->size);
    if (s.connect_weight != 0 && j->type == VMESH_REGION) w *= 0.125 * j->num_edges - 0.5;
    region_neighbour = region_neighbour || j->type == VMESH_REGION;
    W += w;
    for (int c = 0; c < 3; ++c) M[c] += w * j->point[c];
  }
  if (!(W > 0.0)) return;
  for (double& x : M) x /= W;
  if (region_neighbour) {
    for (int c = 0; c < 3; ++c) p->point[c] = M[c];
    if (s.pass == 0) {
      vmesh_update_node_octant_near(p);
    } else if (s.size_weight != 0) {
      refresh_size(p, 1);
    }
  } else if (s.pass == 0) {
    line_search(p, M, "vmesh_smooth_region_node_weight");
    vmesh_update_node_octant_near(p);
  }
}

namespace {

void smooth_extrude_node(void* slot, bool weighted) {
  vmesh_node_rec* p = slot_node(slot);
  if (p == nullptr || p->id == 0 || p->edges == nullptr || p->edges->next == nullptr) return;
  const vmesh_smooth_state_rec& s = vmesh_smooth;
  const vmesh_node_rec* g = far_node(static_cast<vmesh_edge_rec*>(p->edges->item), p);
  const vmesh_node_rec* h = far_node(static_cast<vmesh_edge_rec*>(p->edges->next->item), p);
  double e[3] = {}, c[3] = {};
  bool correct = false;
  const double gh2 = dist2(h->point, g->point);
  if (s.extrude_correction == 1 && gh2 > vmesh_model.eps * vmesh_model.eps) {
    const double L = std::sqrt(gh2);
    for (int k = 0; k < 3; ++k) e[k] = (h->point[k] - g->point[k]) / L, c[k] = 0.5 * (g->point[k] + h->point[k]);
    correct = true;
  }
  double M[3] = {}, W = 0.0;
  for (vmesh_record_list_rec* l = p->edges->next->next; l != nullptr; l = l->next) {
    const auto* edge = static_cast<const vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* j = far_node(edge, p);
    double w = 1.0;
    if (weighted) {
      w = vmesh_get_smooth_edge_weight(edge);
      if (s.size_weight != 0 && p->size + j->size > 0.0f)
        w *= 2.0 * std::sqrt(dist2(p->point, j->point)) / (p->size + j->size);
      if (s.connect_weight != 0 && j->type == VMESH_REGION) w *= vmesh_get_smooth_quad_connectivity(j, 2);
    }
    W += w;
    for (int k = 0; k < 3; ++k) M[k] += w * j->point[k];
  }
  if (!(W > 0.0)) return;
  for (int k = 0; k < 3; ++k) p->point[k] = M[k] / W;
  if (correct) {
    const double r[3] = {c[0] - p->point[0], c[1] - p->point[1], c[2] - p->point[2]};
    const double t = 0.5 * dot(r, e);
    for (int k = 0; k < 3; ++k) p->point[k] += t * e[k];
  }
  finish_region_node(p);
}

}  // namespace

void vmesh_smooth_region_extrude_node_weight(void* slot) { smooth_extrude_node(slot, true); }
void vmesh_smooth_region_extrude_node(void* slot) { smooth_extrude_node(slot, false); }

void vmesh_mark_pyramid_face(void* slot) {
  auto* f = *static_cast<vmesh_face_rec**>(slot);
  if (f == nullptr || f->id == 0 || f->type != VMESH_REGION) return;
  bool pyram = false;
  for (const vmesh_elem_slot& side : f->elem) pyram = pyram || (side.made() && side.type() == VMESH_ELEM_PYRAM);
  if (!pyram) return;
  f->type = VMESH_SURFACE;
  vmesh_node_rec* const* n = f->node;
  for (int i = 0; i < 3; ++i) {
    vmesh_edge_rec* e = vmesh_get_face_edge(f, n[i], n[(i + 1) % 3]);
    if (e == nullptr || e->type != VMESH_REGION) continue;
    e->type = VMESH_CURVE;
    e->pyram_mark = 1;  // the mark undone by the unmarking
  }
}

void vmesh_unmark_pyramid_face(void* slot) {
  auto* f = *static_cast<vmesh_face_rec**>(slot);
  if (f == nullptr || f->id == 0 || f->type != VMESH_SURFACE || f->entity == nullptr) return;
  bool pyram = false;
  for (const vmesh_elem_slot& side : f->elem) pyram = pyram || (side.made() && side.type() == VMESH_ELEM_PYRAM);
  if (!pyram) return;
  f->type = VMESH_REGION;
  vmesh_node_rec* const* n = f->node;
  for (int i = 0; i < 3; ++i) {
    vmesh_edge_rec* e = vmesh_get_face_edge(f, n[i], n[(i + 1) % 3]);
    if (e == nullptr || e->type != VMESH_CURVE || e->pyram_mark == 0) continue;
    e->type = VMESH_REGION;
    e->pyram_mark = 0;
  }
}

namespace {

// A node's smoothing waits on the chain node, edge list, edges, far nodes (and for the
// convex operation the faces of the edges, or with the table of the nodes' elements those
// elements): each stage of the node some steps ahead in the listing is asked for when the
// one before has come. The edge list is a chain: it is
// walked one link a step for every node between the list and the far stage, so that the
// misses of many nodes' links are out at once and none waits on the one before.
constexpr int kRecordAhead = 22;
constexpr int kListAhead = 18;
constexpr int kFarAhead = 2;
// With the table of the nodes' elements: the place of a node's entries, the entries, the
// elements.
constexpr int kPlaceAhead = 10;
constexpr int kEntriesAhead = 5;
constexpr int kElementsAhead = 2;

// The slot at a position within the count: the visit asks for two a step, read here
// rather than through the pool's call.
inline void* slot_at(const vmesh_pool_rec* listing, int i) {
  const int k = i - 1;
  return listing->blocks[static_cast<std::size_t>(k / listing->per_block)] +
         listing->item_size * static_cast<std::size_t>(k % listing->per_block);
}

const vmesh_node_rec* node_at(const vmesh_pool_rec* listing, int i) {
  if (i < 1 || i > listing->count) return nullptr;
  return slot_node(slot_at(listing, i));
}

// The nodes up to kRecordAhead steps on, each read from the listing once, with the link
// of its edge list walked up to; nodes are neither made nor removed while the listing is
// visited.
class lookahead {
 public:
  lookahead(const vmesh_pool_rec* listing, int first, int step, bool faces, const vmesh_node_elements* table)
      : listing_(listing), step_(step), faces_(faces), table_(table) {
    for (int d = 0; d < kRecordAhead; ++d) at(first + step * d) = {node_at(listing, first + step * d), nullptr};
  }
  // Before the node at position i is smoothed.
  [[gnu::always_inline]] void prefetch(int i) {
    entry& r = at(i + step_ * kRecordAhead);
    r = {node_at(listing_, i + step_ * kRecordAhead), nullptr};
    if (r.node != nullptr) __builtin_prefetch(r.node);
    if (entry& l = at(i + step_ * kListAhead); l.node != nullptr) {
      l.link = l.node->edges;
      __builtin_prefetch(l.link);
      __builtin_prefetch(l.node->point);
    }
    for (int d = kListAhead - 1; d > kFarAhead; --d)
      if (entry& c = at(i + step_ * d); c.link != nullptr) {
        __builtin_prefetch(c.link->item);
        c.link = c.link->next;
        __builtin_prefetch(c.link);
      }
    if (const vmesh_node_rec* p = at(i + step_ * kFarAhead).node)
      for (const vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next) {
        const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
        __builtin_prefetch(far_node(e, p));
        if (faces_) vmesh_prefetch_edge_faces(e);
      }
    if (table_ != nullptr) {
      prefetch_elements(i);
      return;
    }
    if (const vmesh_node_rec* p = at(i + step_).node; faces_ && p != nullptr)
      for (const vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next)
        for (const vmesh_face_rec* f : vmesh_edge_faces(static_cast<const vmesh_edge_rec*>(l->item)))
          __builtin_prefetch(f);
  }

 private:
  void prefetch_elements(int i) {
    if (const vmesh_node_rec* p = at(i + step_ * kPlaceAhead).node) table_->prefetch_place(p);
    if (const vmesh_node_rec* p = at(i + step_ * kEntriesAhead).node) table_->prefetch_entries(p);
    const vmesh_node_elements::entry *first, *last;
    if (const vmesh_node_rec* p = at(i + step_ * kElementsAhead).node; p != nullptr && table_->find(p, &first, &last))
      for (; first != last; ++first) __builtin_prefetch(table_->element(*first));
  }

  struct entry {
    const vmesh_node_rec* node;
    const vmesh_record_list_rec* link;  // the next link of its edge list to ask for
  };
  static constexpr int kRing = 32;
  static_assert(kRecordAhead < kRing);
  entry& at(int i) { return ring_[i & (kRing - 1)]; }
  const vmesh_pool_rec* listing_;
  int step_;
  bool faces_;
  const vmesh_node_elements* table_;
  entry ring_[kRing] = {};
};

void visit_nodes(vmesh_pool_rec* listing, void (*op)(void*), bool forward) {
  if (listing == nullptr || listing->count == 0) return;
  const int n = listing->count;
  const bool convex = op == vmesh_smooth_region_node_convex;
  const vmesh_node_elements* table = convex ? node_elements : nullptr;
  const bool faces = convex && table == nullptr;
  if (forward) {
    lookahead ahead(listing, 1, 1, faces, table);
    for (int i = 1; i <= n && i <= listing->count; ++i) {
      ahead.prefetch(i);
      op(slot_at(listing, i));
    }
  } else {
    lookahead ahead(listing, n, -1, faces, table);
    for (int i = n; i >= 1; --i) {
      ahead.prefetch(i);
      op(i <= listing->count ? slot_at(listing, i) : nullptr);
    }
  }
}

// The table is set for one visit and unset when it ends, also by an error.
class table_in_use {
 public:
  explicit table_in_use(const vmesh_node_elements& t) { vmesh_set_smooth_node_elements(&t); }
  ~table_in_use() { vmesh_set_smooth_node_elements(nullptr); }
  table_in_use(const table_in_use&) = delete;
  table_in_use& operator=(const table_in_use&) = delete;
};

// The same for a table kept through one fixing sweep.
class table_kept {
 public:
  explicit table_kept(vmesh_node_elements* t) { vmesh_keep_node_elements(t); }
  ~table_kept() { vmesh_keep_node_elements(nullptr); }
  table_kept(const table_kept&) = delete;
  table_kept& operator=(const table_kept&) = delete;
};

void set_weights_from_type(int type) {
  vmesh_smooth.size_weight = (type & 1) != 0 ? 1 : 0;
  vmesh_smooth.connect_weight = (type & 2) != 0 ? 1 : 0;
}

}  // namespace

void vmesh_visit_region_faces(vmesh_region_rec* region, void (*op)(void*)) {
  vmesh_pool_rec* faces = region->face_listing();
  vmesh_end_listing_run(faces);  // the visit hands out slots
  if (faces != nullptr && faces->count > 0) vmesh_step_listing_forward(faces, 1, faces->count, op);
}

void vmesh_smooth_region_mesh(vmesh_region_rec* region) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  s.region = region;
  vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(region);
  const bool pyrams = m->pyrams_live > 0;
  if (pyrams) vmesh_visit_region_faces(region, vmesh_mark_pyramid_face);
  if (vmesh_settings.o.smoothing == 0) {
    s.pass = 0;
    vmesh_fix_region_tetras_forward(region);
  } else {
    const int type = vmesh_settings.o.smoothing_type;
    void (*op)(void*) = vmesh_smooth_region_node;
    if (type != 0) {
      op = vmesh_smooth_region_node_weight;
      set_weights_from_type(type);
    } else {
      set_weights_from_type(0);
    }
    s.pass = 6;
    vmesh_fix_region_tetras_forward(region);
    bool forward = true;
    vmesh_node_elements table;
    // Built for the first convex pass and kept through the sweeps up to the last: a sweep
    // rewrites a few clusters, and their nodes are walked instead.
    bool table_ready = false;
    while (s.pass > 0) {
      --s.pass;
      if (op == vmesh_smooth_region_node_convex && (table_ready || table.build(region))) {
        table_ready = true;
        const table_in_use use(table);
        visit_nodes(region->node_listing(), op, forward);
      } else {
        visit_nodes(region->node_listing(), op, forward);
      }
      if (type == 0 && s.pass == 2) op = vmesh_smooth_region_node_convex;
      table_ready = table_ready && s.pass > 0;
      const table_kept keep(table_ready ? &table : nullptr);
      if (forward)
        vmesh_fix_region_tetras_backward(region);
      else
        vmesh_fix_region_tetras_forward(region);
      forward = !forward;
    }
  }
  if (pyrams) vmesh_visit_region_faces(region, vmesh_unmark_pyramid_face);
}

namespace {

bool entity_flat(int kind, const void* entity) {
  if (entity == nullptr) return true;
  switch (kind) {
    case VMESH_SURFACE:
      return static_cast<const vmesh_surface_rec*>(entity)->planar != 0;
    case VMESH_SHELL: {
      const auto* h = static_cast<const vmesh_shell_rec*>(entity);
      const vmesh_surface_rec* bg = h->bg_surface != nullptr ? h->bg_surface->surface : nullptr;
      return (bg != nullptr ? bg->planar : h->planar) != 0;
    }
    case VMESH_PATCH:
      return static_cast<const vmesh_patch_rec*>(entity)->off_plane != 1;
    default:
      return true;
  }
}

}  // namespace

void vmesh_smooth_region_extrude_mesh(vmesh_region_rec* region) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  s.region = region;
  s.extrude_correction =
      entity_flat(region->base_kind, region->base) && entity_flat(region->base_kind, region->top) ? 0 : 1;
  set_weights_from_type(vmesh_settings.o.smoothing_type);
  vmesh_pool_rec* nodes = region->node_listing();
  void (*op)(void*) = vmesh_smooth_region_extrude_node_weight;
  for (int k = 0; k < 12; ++k) {
    s.pass = 11 - k;
    visit_nodes(nodes, op, k % 2 == 0);
    if (vmesh_settings.o.smoothing_type == 0 && s.pass == 2) op = vmesh_smooth_region_extrude_node;
  }
}
