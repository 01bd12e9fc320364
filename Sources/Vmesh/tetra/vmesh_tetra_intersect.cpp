// Whether a candidate tetrahedron cuts the front (a front edge through one of its new
// faces, one of its new edges through a front face or passing a front edge) and whether
// an existing apex leaves room to the front nodes near a new face lying flat on the base.
#include <cmath>
#include <emmintrin.h>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_tetra.h"

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
// A point or vector with components 0 and 1 in the lanes of one register; its products are
// summed in dot's order, to the same bits.
struct packed3 {
  __m128d xy;
  double z;
  static packed3 of(const double p[3]) { return {_mm_loadu_pd(p), p[2]}; }
  packed3 operator-(const packed3& o) const { return {_mm_sub_pd(xy, o.xy), z - o.z}; }
  void store(double p[3]) const { _mm_storeu_pd(p, xy), p[2] = z; }
};
double dot(const packed3& a, const packed3& b) {
  const __m128d m = _mm_mul_pd(a.xy, b.xy);
  return _mm_cvtsd_f64(m) + _mm_cvtsd_f64(_mm_unpackhi_pd(m, m)) + a.z * b.z;
}
double dist2(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}
// Whether the edge ends at one of the nodes (a null one ends no edge): its ends are read once.
template <class... Nodes>
bool touches(const vmesh_neighbour_edge_rec& r, const Nodes*... nodes) {
  const vmesh_node_rec* p = r.record->node;
  const vmesh_node_rec* q = r.other;
  return ((p == nodes || q == nodes) || ...);
}

// The flagged edges, last first: every test walks the edges in this order and most
// edges are not flagged, so the list is taken once for all tests of a candidate.
struct live_edges : vmesh_flagged_edges {
  live_edges(vmesh_neighbour_edge_rec* edges, int count) {
    for (int k = count - 1; k >= 0; --k) {
      if (edges[k].flag == 0) continue;
      if (n == VMESH_NEIGHBOUR_EDGE) VMESH_ERROR(VMESH_MANIP_ERROR, 3682, "vmesh_check_tetra_intersection", nullptr);
      at[n++] = &edges[k];
    }
  }
};

// The front test of a face under visit (its id negated) that is not a region face.
[[gnu::noinline]] bool off_region_on_front(vmesh_face_rec* F) {
  // The id is negated for the visit; the front test reads it positive.
  F->id = -F->id;
  const int on = vmesh_check_face_on_front(F, nullptr);
  F->id = -F->id;
  return on != 0;
}

// A region face, the usual case, is open when its second side is: the test of the front
// written out for it, in the walk's loop.
[[gnu::always_inline]] inline bool region_face_on_front(const vmesh_face_rec* F, const vmesh_region_rec* region) {
  return F->entity == region && F->elem[1].open();
}

// The front test of a face under visit.
[[gnu::always_inline]] inline bool on_front(vmesh_face_rec* F, const vmesh_region_rec* region) {
  if (F->type == VMESH_REGION) return region_face_on_front(F, region);
  return off_region_on_front(F);
}

// The sign and size tests that decide most line-plane intersections without the division:
// true only where the parameter t = num / den of the intersection, den carrying at most two
// roundings of d, is certainly below 0 or above 1 (a denominator of 0 makes no
// intersection either). Tiny or huge values are left to the full test.
// Past the size guards num is not 0: signs apart put t below 0, and a d of 0 is taken by
// either test.
bool parameter_off_segment(double num, double d) {
  if (!(std::fabs(num) >= 1e-200) || !(std::fabs(d) <= 1e100)) return false;
  return (num > 0.0) != (d > 0.0) || std::fabs(num) > std::fabs(d) * (1.0 + 1e-12);
}

// The edge's vector B - A in its own order: d, or d's bits negated where the record's node
// is the edge's second (the difference the other way round rounds to the negated value).
double edge_sign(const vmesh_neighbour_edge_rec& r) { return r.record_first != 0 ? 1.0 : -1.0; }

// Whether the edge from A certainly misses the plane through S with normal n, read as
// vmesh_get_line_plane_pnt_intersection reads it; an edge short enough for its null-length
// message (below eps2x4, four squared tolerances) goes to the full test.
bool edge_misses_plane(const vmesh_neighbour_edge_rec& r, const double A[3], const packed3& S, const packed3& n,
                       double eps2x4) {
  if (!(r.length2 >= eps2x4)) return false;
  return parameter_off_segment(dot(n, S - packed3::of(A)), dot(n, packed3::of(r.d)) * edge_sign(r));
}

vmesh_neighbour_edge_rec* segment_face_hit(vmesh_node_rec* X, vmesh_node_rec* Y, const double S[3],
                                           const vmesh_flagged_edges& live) {
  const double eps2x4 = 4.0 * vmesh_model.eps * vmesh_model.eps;
  // Closest points of S + t (X - S) and A + s (B - A).
  const packed3 Sp = packed3::of(S);
  const packed3 up = packed3::of(X->point) - Sp;
  const double a = dot(up, up);
  for (int k = 0; k < live.n; ++k) {
    vmesh_neighbour_edge_rec& r = *live.at[k];
    if (touches(r, X, Y)) continue;
    const double* A = r.node(0)->point;
    const packed3 Ap = packed3::of(A);
    const packed3 vp = packed3::of(r.node(1)->point) - Ap;
    const packed3 wp = Sp - Ap;
    // Every test below only passes the edge over, so the cheapest goes first: a closest
    // point on the edge's line before its first end needs neither c nor den.
    const double b = dot(up, vp), d = dot(up, wp), e = dot(vp, wp);
    const double sn = a * e - b * d;
    if (sn <= 0.0) continue;
    const double c = r.length2;
    const double den = a * c - b * b;
    if (den <= 1e-20 * a * c) continue;
    // With den > 0 a numerator off (0, den) puts its parameter off (0, 1) before the division.
    const double tn = b * e - c * d;
    if (tn <= 0.0 || tn >= den || sn >= den) continue;
    const double t = tn / den;
    const double s = sn / den;
    if (t <= 0.0 || t >= 1.0 || s <= 0.0 || s >= 1.0) continue;
    double u[3], v[3];
    up.store(u), vp.store(v);
    const double p[3] = {S[0] + t * u[0], S[1] + t * u[1], S[2] + t * u[2]};
    const double q[3] = {A[0] + s * v[0], A[1] + s * v[1], A[2] + s * v[2]};
    const double e2 = dist2(p, q);
    const double m = std::fmax(std::fmax(t, 1.0 - t), std::fmax(s, 1.0 - s));
    if (e2 <= eps2x4 && e2 <= eps2x4 * m * m) return &r;
  }
  return nullptr;
}

// The side test of vmesh_check_point_in_triangle: the product of U - a with n x (b - a),
// that vector handed out.
[[gnu::always_inline]] inline double edge_side(const double U[3], const double a[3], const double b[3],
                                               const double n[3], double c[3]) {
  const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  c[0] = n[1] * e[2] - n[2] * e[1], c[1] = n[2] * e[0] - n[0] * e[2], c[2] = n[0] * e[1] - n[1] * e[0];
  const double r[3] = {U[0] - a[0], U[1] - a[1], U[2] - a[2]};
  return dot(c, r);
}

// vmesh_check_point_in_triangle for X Y Z, then for Y X Z. The second order's first edge
// is the first order's first walked backwards: its vector, and so its product with n, are
// the first's negated exactly, and its test (>= 0) reads the negated sum as <= 0.
bool in_face_either_way(const double U[3], const double X[3], const double Y[3], const double Z[3],
                        const double n[3]) {
  double c[3], unused[3];
  if (!(edge_side(U, X, Y, n, c) < 0.0) && !(edge_side(U, Y, Z, n, unused) < 0.0) &&
      !(edge_side(U, Z, X, n, unused) < 0.0))
    return true;
  const double r[3] = {U[0] - Y[0], U[1] - Y[1], U[2] - Y[2]};
  return !(dot(c, r) > 0.0) && !(edge_side(U, X, Z, n, unused) < 0.0) && !(edge_side(U, Z, Y, n, unused) < 0.0);
}

// Whether the new edge X + t L u, 0 <= t <= 1, crosses the front face F at the flagged
// edge K1 K2 (points A and B); -1 for a face too small for its plane.
int crosses_face(const vmesh_node_rec* X, const vmesh_node_rec* Y, const double u[3], double L,
                 const vmesh_node_rec* K1, const vmesh_node_rec* K2, const double A[3], const double B[3],
                 const vmesh_face_rec* F) {
  const vmesh_node_rec* W = vmesh_get_face_far_node(F, K1, K2);
  if (W == X || W == Y) return 0;
  const double* Wp = W->point;
  const double* Xp = X->point;
  const double a[3] = {Wp[0] - A[0], Wp[1] - A[1], Wp[2] - A[2]};
  const double b[3] = {Wp[0] - B[0], Wp[1] - B[1], Wp[2] - B[2]};
  double n[3];
  cross(a, b, n);
  const double nl = std::sqrt(dot(n, n));
  if (nl < vmesh_model.eps2) return -1;
  n[0] /= nl, n[1] /= nl, n[2] /= nl;
  const double q[3] = {Wp[0] - Xp[0], Wp[1] - Xp[1], Wp[2] - Xp[2]};
  if (parameter_off_segment(dot(n, q), dot(n, u) * L)) return 0;
  double P[3], t = 0.0;
  if (vmesh_get_line_plane_intersection(Xp, u, L, Wp, n, P, &t) == 0) return 0;
  if (t < 0.0 || t > 1.0) return 0;
  return in_face_either_way(P, F->node[0]->point, F->node[1]->point, F->node[2]->point, n) ? 1 : 0;
}

// Counts a front face met at an edge; true when it was the edge's last. An edge's front
// count is the number of its front faces (a face of a region's inner surface counts once
// for each side), so the faces after its last one, closed ones that lie scattered in
// memory, are left unread; a count of 0 or less never ends the walk.
[[gnu::always_inline]] inline bool last_front_face(vmesh_face_rec* F, const vmesh_region_rec* region,
                                                   int& front_left) {
  return on_front(F, region) && --front_left == 0;
}

vmesh_neighbour_edge_rec* edge_face_hit(vmesh_node_rec* X, vmesh_node_rec* Y, const double S[3], vmesh_face_rec* F0,
                                        const vmesh_flagged_edges& live) {
  const char* routine = "vmesh_check_edge_face_intersection";
  double u[3] = {S[0] - X->point[0], S[1] - X->point[1], S[2] - X->point[2]};
  const double L = std::sqrt(dot(u, u));
  if (L == 0.0) return nullptr;
  u[0] /= L, u[1] /= L, u[2] /= L;
  const vmesh_region_rec* region = vmesh_front_state.region;
  // The face the edge may lie on is passed over only for an edge to an existing node.
  const vmesh_face_rec* lain_on = Y != nullptr ? F0 : nullptr;
  vmesh_face_rec* visited[VMESH_NEIGHBOUR_EDGE];
  int nv = 0;
  auto restore = [&]() {
    for (int i = 0; i < nv; ++i) visited[i]->id = -visited[i]->id;
  };
  for (int k = 0; k < live.n; ++k) {
    vmesh_neighbour_edge_rec& r = *live.at[k];
    // The edges' first faces were asked for before the segment tests.
    if (touches(r, X, Y)) continue;
    vmesh_node_rec* K1 = r.node(0);
    vmesh_node_rec* K2 = r.node(1);
    const double* A = K1->point;
    const double* B = K2->point;
    int front_left = r.edge->front;
    for (vmesh_face_rec* F : vmesh_edge_faces(r.edge)) {
      if (F->id == 0) continue;  // deleted
      if (F->id < 0) {           // visited at an earlier edge
        if (last_front_face(F, region, front_left)) break;
        continue;
      }
      if (nv < VMESH_NEIGHBOUR_EDGE) {
        F->id = -F->id;
        visited[nv++] = F;
      }
      if (F == lain_on) {
        if (last_front_face(F, region, front_left)) break;
        continue;
      }
      // A face of no bounding kind ends the run; the region face is asked for first.
      if (F->type == VMESH_REGION) {
        if (!region_face_on_front(F, region)) continue;
      } else {
        if (F->type != VMESH_SURFACE && F->type != VMESH_PATCH && F->type != VMESH_SHELL) {
          restore();
          VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
        }
        if (!off_region_on_front(F)) continue;
      }
      const int c = crosses_face(X, Y, u, L, K1, K2, A, B, F);
      if (c < 0) {
        restore();
        VMESH_ERROR(VMESH_MANIP_ERROR, 3698, routine, "%d", vmesh_front_state.region->id);
      }
      if (c > 0) {
        restore();
        return &r;
      }
      if (--front_left == 0) break;
    }
  }
  restore();
  return nullptr;
}

vmesh_neighbour_edge_rec* triangle_edge_hit(vmesh_node_rec* X1, vmesh_node_rec* X2, vmesh_node_rec* Z,
                                            const double S[3], const double n[3], const vmesh_flagged_edges& live) {
  const double eps2x4 = 4.0 * vmesh_model.eps * vmesh_model.eps;
  const packed3 Sp = packed3::of(S), np = packed3::of(n);
  for (int k = 0; k < live.n; ++k) {
    vmesh_neighbour_edge_rec& r = *live.at[k];
    if (touches(r, Z, X1, X2)) continue;
    const double* A = r.node(0)->point;
    if (edge_misses_plane(r, A, Sp, np, eps2x4)) continue;
    const double* B = r.node(1)->point;
    double P[3], t = 0.0;
    if (vmesh_get_line_plane_pnt_intersection(A, B, S, n, P, &t) == 0) continue;
    if (t < 0.0 || t > 1.0) continue;
    if (vmesh_check_point_in_triangle(P, X1->point, X2->point, S, n) != 0) return &r;
  }
  return nullptr;
}

}  // namespace

vmesh_neighbour_edge_rec* vmesh_find_segment_face_intersection(vmesh_node_rec* X, vmesh_node_rec* Y,
                                                               const double S[3], vmesh_neighbour_edge_rec* edges,
                                                               int count) {
  return segment_face_hit(X, Y, S, live_edges(edges, count));
}

vmesh_neighbour_edge_rec* vmesh_check_edge_face_intersection(vmesh_node_rec* X, vmesh_node_rec* Y, const double S[3],
                                                             vmesh_face_rec* F0, vmesh_neighbour_edge_rec* edges,
                                                             int count) {
  return edge_face_hit(X, Y, S, F0, live_edges(edges, count));
}

vmesh_neighbour_edge_rec* vmesh_find_triangle_edge_intersection(vmesh_node_rec* X1, vmesh_node_rec* X2,
                                                                vmesh_node_rec* Z, const double S[3],
                                                                const double n[3], vmesh_neighbour_edge_rec* edges,
                                                                int count) {
  return triangle_edge_hit(X1, X2, Z, S, n, live_edges(edges, count));
}

vmesh_neighbour_edge_rec* vmesh_find_triangle_edge_intersection(vmesh_node_rec* X1, vmesh_node_rec* X2,
                                                                vmesh_node_rec* Z, const double S[3],
                                                                const double n[3], const vmesh_flagged_edges& live) {
  return triangle_edge_hit(X1, X2, Z, S, n, live);
}

vmesh_neighbour_edge_rec* vmesh_check_tetra_intersection(vmesh_node_rec* const Nb[3], vmesh_face_rec* const Fb[3],
                                                         const double m[3][3], vmesh_node_rec* V, const double S[3],
                                                         vmesh_neighbour_edge_rec* edges, int count) {
  if (V != nullptr && V == Nb[0] && V == Nb[1] && V == Nb[2]) return nullptr;
  return vmesh_check_tetra_intersection(Nb, Fb, m, V, S, live_edges(edges, count));
}

vmesh_neighbour_edge_rec* vmesh_check_tetra_intersection(vmesh_node_rec* const Nb[3], vmesh_face_rec* const Fb[3],
                                                         const double m[3][3], vmesh_node_rec* V, const double S[3],
                                                         const vmesh_flagged_edges& live) {
  vmesh_node_rec* const* node = vmesh_base_face.node;
  if (V != nullptr && V == Nb[0] && V == Nb[1] && V == Nb[2]) return nullptr;
  // The walks of the front faces at the end read the flagged edges' records, face cells
  // and faces, lines apart from one another: each is asked for a stage ahead, the edge
  // records while the new faces are tested, the cells while the new edges are.
  for (int k = 0; k < live.n; ++k) __builtin_prefetch(live.at[k]->edge);
  // New face i over base edge i: (node 3, node 2), (node 1, node 3), (node 2, node 1).
  static const int face_nodes[3][2] = {{2, 1}, {0, 2}, {1, 0}};
  for (int i = 0; i < 3; ++i) {
    if (V != nullptr && V == Nb[i]) continue;
    if (vmesh_neighbour_edge_rec* hit =
            triangle_edge_hit(node[face_nodes[i][0]], node[face_nodes[i][1]], V, S, m[i], live))
      return hit;
  }
  // New edge j from node j to the apex; the base edges at node j are the other two.
  static const int after[5] = {0, 1, 2, 0, 1};  // after[j + k] is (j + k) % 3
  bool is_new[3];
  int c = 0;
  for (int j = 0; j < 3; ++j) {
    is_new[j] = true;
    if (V != nullptr && (V == Nb[after[j + 1]] || V == Nb[after[j + 2]] || vmesh_find_edge(V, node[j]) != nullptr))
      is_new[j] = false;
    if (is_new[j]) ++c;
  }
  if (c == 0) return nullptr;
  for (int k = 0; k < live.n; ++k)
    vmesh_prefetch_edge_faces(live.at[k]->edge);
  for (int j = 0; j < 3; ++j) {
    if (!is_new[j]) continue;
    if (vmesh_neighbour_edge_rec* hit = segment_face_hit(node[j], V, S, live)) return hit;
  }
  // Every new edge, a single one too, against the front faces; the face across the
  // base edge opposite its node is the one the edge may lie on.
  int start = 0;
  if (c == 2)
    for (int j = 0; j < 3; ++j)
      if (!is_new[j]) start = after[j + 1];
  for (int k = 0; k < 3; ++k) {
    const int j = after[start + k];
    if (!is_new[j]) continue;
    if (vmesh_neighbour_edge_rec* hit = edge_face_hit(node[j], V, S, Fb[j], live))
      return hit;
  }
  return nullptr;
}

int vmesh_check_tetra_edge_node_spacing(const double d[3], const double M[3], double l2, vmesh_node_rec* const* nodes,
                                        int count) {
  double a = l2 * 0.0833333333;
  const vmesh_face_rec* f = vmesh_base_face.face;
  if (f != nullptr && f->type != VMESH_REGION) a *= 0.4444444444444444;
  const double q = dot(d, d);
  for (int k = count - 1; k >= 0; --k) {
    const vmesh_node_rec* Y = nodes[k];
    if (dist2(Y->point, M) > 0.25 * l2) continue;
    const double r2 = vmesh_get_point_line_square_distance(Y->point, M, d, q);
    const double limit = Y->type == VMESH_REGION ? a : a * 0.4444444444444444;
    if (r2 <= limit) return 1;
  }
  return 0;
}

int vmesh_check_tetra_face_node_spacing(const double M0[3], const double M1[3], const double M2[3], double a0,
                                        double a1, double a2, vmesh_node_rec* const* nodes, int count) {
  for (int k = count - 1; k >= 0; --k) {
    const double* Y = nodes[k]->point;
    if (dist2(Y, M0) <= 0.25 * a0 && dist2(Y, M1) <= 0.25 * a1 && dist2(Y, M2) <= 0.25 * a2) return 1;
  }
  return 0;
}

int vmesh_check_tetra_node_spacing(vmesh_node_rec* const Nb[3], const double m[3][3], vmesh_node_rec* V,
                                   const double S[3], vmesh_node_rec* const* nodes, int count) {
  const vmesh_front_state_rec& s = vmesh_front_state;
  vmesh_node_rec* const* node = vmesh_base_face.node;
  bool flat[3];
  for (int i = 0; i < 3; ++i) flat[i] = V != Nb[i] && dot(s.n, m[i]) >= 0.707;
  double M[3][3], d[3][3], l2[3];
  for (int j = 0; j < 3; ++j) {
    const double* P = vmesh_base_face.P[j];
    for (int c = 0; c < 3; ++c) M[j][c] = 0.5 * (S[c] + P[c]), d[j][c] = S[c] - P[c];
    l2[j] = dot(d[j], d[j]);
  }
  for (int j = 0; j < 3; ++j) {
    const int a = (j + 1) % 3, b = (j + 2) % 3;
    if (V == Nb[a] || V == Nb[b]) continue;
    if (!flat[a] && !flat[b]) continue;
    if (vmesh_find_edge(V, node[j]) != nullptr) continue;
    if (vmesh_check_tetra_edge_node_spacing(d[j], M[j], l2[j], nodes, count) != 0) return 1;
  }
  for (int i = 0; i < 3; ++i) {
    if (!flat[i]) continue;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    double M0[3];
    for (int c = 0; c < 3; ++c) M0[c] = 0.5 * (vmesh_base_face.P[j][c] + vmesh_base_face.P[k][c]);
    if (vmesh_check_tetra_face_node_spacing(M0, M[j], M[k], s.L[i] * s.L[i], l2[j], l2[k], nodes, count) != 0)
      return 1;
  }
  return 0;
}
