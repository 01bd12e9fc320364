// Whether a proposed apex of a pyramid over the current base quadrilateral may be used:
// its lateral edges and faces must neither cut nor graze the front, it must not swallow a
// free front node, and a new apex keeps a distance from the front that scales with the
// local size. The tolerances shrink with the reduction factor of the apex search.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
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
void sub(const double a[3], const double b[3], double c[3]) {
  for (int j = 0; j < 3; ++j) c[j] = a[j] - b[j];
}
double dist2(const double a[3], const double b[3]) {
  double d[3];
  sub(a, b, d);
  return dot(d, d);
}
bool touches(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  return n != nullptr && (e->node[0] == n || e->node[1] == n);
}
bool holds(const vmesh_face_rec* f, const vmesh_node_rec* n) {
  return n != nullptr && (f->node[0] == n || f->node[1] == n || f->node[2] == n);
}
// With a new apex (V null) the lateral edge is new by definition. With an existing V, an edge V-X
// already in the mesh is exempt from the edge spacing tests.
bool new_lateral(vmesh_node_rec* V, vmesh_node_rec* X) { return V == nullptr || vmesh_find_edge(V, X) == nullptr; }

// Unit outward normal of the lateral face (X1, X2, P).
void lateral_normal(const double X1[3], const double X2[3], const double P[3], double n[3]) {
  // The normal is (P - X1) x (P - X2), so it points outward only if the base runs counterclockwise
  // seen from P. For X1 = (0,0,0), X2 = (1,0,0) and P = (0.5,0.5,1) it is (0,-1,0.5) before
  // scaling, away from a base lying at y > 0.
  double a[3], b[3];
  sub(P, X1, a);
  sub(P, X2, b);
  cross(a, b, n);
  const double l = std::sqrt(dot(n, n));
  // A degenerate face gets a zero normal instead of a division by zero; in the inclusion test its
  // dot products are then 0, so it excludes no node.
  for (int j = 0; j < 3; ++j) n[j] = l > 0.0 ? n[j] / l : 0.0;
}

[[noreturn]] void zero_area(const char* routine) {
  VMESH_ERROR(VMESH_MANIP_ERROR, 3698, routine, "%d", vmesh_front_state.region->id);
}

double f_factor() { return vmesh_front_state.reduction; }

}  // namespace

// Compares the lateral segment from P (t = 0) to X (t = 1) with front edges running from K1 (s =
// 0) to K2 (s = 1) and returns 1 at the first one that is too close. Edges ending at V or X are
// left out, because they meet the segment at that end anyway.
int vmesh_check_pyram_edge_edge_spacing(vmesh_node_rec* X, vmesh_node_rec* V, const double P[3],
                                        vmesh_edge_rec* const* edges, int count) {
  const double* Xp = X->point;
  double d1[3];
  sub(Xp, P, d1);
  const double L2 = dot(d1, d1);
  const double m = L2 / 4.0;
  for (int k = count - 1; k >= 0; --k) {
    const vmesh_edge_rec* e = edges[k];
    if (touches(e, V) || touches(e, X)) continue;
    // If V exists and neither node nor the edge is of region type, the limit is not reduced, but a
    // hit has to pass further tests before it rejects. Otherwise v shrinks with the squared
    // factor: for L2 = 4 and a factor of 0.5, m is 1 and v is 0.25, a gap of 0.5.
    const bool lenient = V != nullptr && V->type != VMESH_REGION && X->type != VMESH_REGION && e->type != VMESH_REGION;
    const double v = lenient ? m : m * f_factor() * f_factor();
    const double* K1 = e->node[0]->point;
    const double* K2 = e->node[1]->point;
    double d2[3], r[3], c[3];
    sub(K2, K1, d2);
    sub(P, K1, r);
    cross(d1, d2, c);
    const double cc = dot(c, c);
    const double a = dot(d1, d1), b = dot(d1, d2), cl = dot(d2, d2), dd = dot(d1, r), ee = dot(d2, r);
    const double den = a * cl - b * b;
    // Both cc and den equal a * cl times the squared sine of the angle between the lines, so this
    // drops pairs with a sine up to about 1e-12. A zero-length edge gives 0 <= 0 and is dropped
    // too, which keeps the divisions below defined.
    if (cc <= 1e-24 * a * cl || den <= 1e-24 * a * cl) continue;  // parallel lines
    const double e2 = dot(r, c) * dot(r, c) / cc;
    if (e2 > v) continue;
    const double t = (b * ee - cl * dd) / den;
    const double s = (a * ee - b * dd) / den;
    // The closest points must lie strictly within both segments; a pair that is nearest at or
    // beyond an end is not judged by this routine.
    if (!(t > 0.0 && t < 1.0 && s > 0.0 && s < 1.0)) continue;
    // One passing comparison is enough, so the gap is held against sqrt(v) times the largest of t,
    // 1 - t, s and 1 - s. With v = 1 and both points at midlength, a squared gap up to 0.25 is a
    // hit.
    const bool c1 = e2 <= v * t * t, c2 = e2 <= v * (1 - t) * (1 - t), c3 = e2 <= v * s * s,
               c4 = e2 <= v * (1 - s) * (1 - s);
    if (!(c1 || c2 || c3 || c4)) continue;
    if (!lenient) return 1;
    // The expression is 1 at midlength, 0 at the ends, and at least 0.5 between about 0.146 and
    // 0.854. A lenient hit in that middle range of either segment rejects at once: s = 0.8 gives
    // 0.64, while s = 0.9 gives 0.36 and does not.
    if (1.0 - 4.0 * (s - 0.5) * (s - 0.5) >= 0.5 || 1.0 - 4.0 * (t - 0.5) * (t - 0.5) >= 0.5) return 1;
    const double tp = c1 ? t : 1.0 - t;
    const double sp = (!c1 && !c2 && !c3 && c4) ? 1.0 - s : s;
    double p1[3], p2[3];
    for (int j = 0; j < 3; ++j) p1[j] = P[j] + t * d1[j], p2[j] = K1[j] + s * d2[j];
    const double* E1 = tp > 0.5 ? Xp : P;
    const double* E2 = sp > 0.5 ? K2 : K1;
    const double delta = std::sqrt(dist2(p1, E1)) + std::sqrt(dist2(p2, E2));
    // Here both closest points are near segment ends, and the pair conflicts only if the gap is no
    // longer than their combined distance from E1 and E2.
    if (e2 <= delta * delta) return 1;
  }
  return 0;
}

// Rejects the lateral face (X1, X2, P) if a front edge meets it. Edges ending at V, X1 or X2 are
// skipped, since they touch the face at a corner anyway.
int vmesh_check_pyram_face_edge_intersection(vmesh_node_rec* X1, vmesh_node_rec* X2, vmesh_node_rec* V,
                                             const double P[3], vmesh_edge_rec* const* edges, int count) {
  double n[3];
  lateral_normal(X1->point, X2->point, P, n);
  for (int k = count - 1; k >= 0; --k) {
    const vmesh_edge_rec* e = edges[k];
    if (touches(e, V) || touches(e, X1) || touches(e, X2)) continue;
    double I[3], t = 0.0;
    if (vmesh_get_line_plane_pnt_intersection(e->node[0]->point, e->node[1]->point, P, n, I, &t) == 0) continue;
    // Both ends of the range are included, so an edge that merely ends on the face is a hit.
    if (t >= 0.0 && t <= 1.0 && vmesh_check_point_in_triangle(I, X1->point, X2->point, P, n) != 0) return 1;
  }
  return 0;
}

int vmesh_check_pyram_front_edges(vmesh_node_rec* const base[4], vmesh_node_rec* V, const double P[3],
                                  vmesh_edge_rec* const* edges, int count) {
  for (int i = 0; i < 4; ++i)
    if (new_lateral(V, base[i]) && vmesh_check_pyram_edge_edge_spacing(base[i], V, P, edges, count) != 0) return 1;
  // The faces are tested even where both lateral edges exist already; new_lateral filters the
  // spacing test alone.
  for (int i = 0; i < 4; ++i)
    if (vmesh_check_pyram_face_edge_intersection(base[i], base[(i + 1) % 4], V, P, edges, count) != 0) return 1;
  return 0;
}

// Tests the four lateral edges against one face. The base nodes come from
// vmesh_front_state.base_quad and not from an argument, so that record has to describe the same
// base as the nodes passed to vmesh_check_pyram.
int vmesh_check_pyram_edge_face_intersection(const double P[3], const vmesh_face_rec* F) {
  const vmesh_front_state_rec& s = vmesh_front_state;
  const double eps = vmesh_model.eps;
  const double* q0 = F->node[0]->point;
  const double* q1 = F->node[1]->point;
  const double* q2 = F->node[2]->point;
  double a[3], b[3], n[3];
  sub(q1, q0, a);
  sub(q2, q0, b);
  cross(a, b, n);
  const double l = std::sqrt(dot(n, n));
  // l is twice the triangle's area. Id 0 belongs to the temporary triangles built by the
  // quadrilateral tests, which may collapse; a face with an id and no area is an error.
  if (l < vmesh_model.eps2) {
    if (F->id == 0) return 0;
    zero_area("vmesh_check_pyram_edge_face_intersection");
  }
  for (double& c : n) c /= l;
  const vmesh_quad_rec* Q = s.base_quad;
  for (int i = 0; i < 4; ++i) {
    vmesh_node_rec* X = Q->node[i];
    vmesh_node_rec* Y = Q->node[(i + 1) % 4];
    if (holds(F, X)) {
      // A face holding X but not Y is skipped in this pass. If it holds the base node before X,
      // the pass for that pair deals with it, so a shared base edge is examined once.
      if (!holds(F, Y)) continue;
      vmesh_node_rec* m = vmesh_get_face_far_node(F, X, Y);
      double d[3];
      sub(m->point, s.W, d);
      if (dot(d, s.n) <= eps) continue;
      const int k = F->node[0] == X ? 0 : (F->node[1] == X ? 1 : 2);
      // The place of Y before or after X in the face, read according to s.side, decides on which
      // side of the face P has to lie. With side 0, X = node[0] and Y = node[1], P needs h <=
      // -eps; with the opposite winding it needs h >= eps. A P closer than eps to the plane fails
      // either way.
      const int j = s.side == 0 ? (k + 1) % 3 : (k + 2) % 3;
      double pm[3];
      sub(P, m->point, pm);
      const double h = dot(pm, n);
      if (F->node[j] == Y) {
        if (h > -eps) return 1;
      } else if (h < eps) {
        return 1;
      }
      continue;
    }
    double I[3], t = 0.0;
    if (vmesh_get_line_plane_pnt_intersection(P, X->point, q2, n, I, &t) == 0) continue;
    if (t >= 0.0 && t <= 1.0 && vmesh_check_point_in_triangle(I, q0, q1, q2, n) != 0) return 1;
  }
  return 0;
}

int vmesh_check_pyram_front_faces(vmesh_node_rec* V, const double P[3], vmesh_face_rec* const* faces, int count) {
  for (int k = count - 1; k >= 0; --k)
    if (!holds(faces[k], V) && vmesh_check_pyram_edge_face_intersection(P, faces[k]) != 0) return 1;
  return 0;
}

int vmesh_check_pyram_edge_quad_intersection(const double P[3], const vmesh_quad_rec* R) {
  const vmesh_quad_rec* Q = vmesh_front_state.base_quad;
  int shared = 0;
  for (vmesh_node_rec* r : R->node)
    for (vmesh_node_rec* q : Q->node) shared += r == q ? 1 : 0;
  // Four shared nodes mean that R is the base itself, which must not be among the quadrilaterals
  // tested.
  if (shared == 4)
    vmesh_raise_manip_error("Unexpected situation", "vmesh_check_pyram_edge_quad_intersection", __FILE__, __LINE__);
  vmesh_node_rec centre{};
  double M[3] = {};
  for (vmesh_node_rec* r : R->node)
    for (int j = 0; j < 3; ++j) M[j] += 0.25 * r->point[j];
  // The record only points at M, so M has to live until the last triangle is tested.
  centre.point = M;
  for (int i = 0; i < 4; ++i) {
    // Value initialisation leaves the id at 0, which makes the face test skip a triangle without
    // area instead of raising an error.
    vmesh_face_rec t{};
    t.type = R->type;
    // With three shared nodes a corner triangle could consist of base nodes alone, so the
    // quadrilateral is fanned around its centre. Otherwise i = 0 and i = 2 give triangles (3,0,1)
    // and (1,2,3), the split along one diagonal, and i = 1 and i = 3 the split along the other,
    // which covers a warped quadrilateral both ways.
    if (shared == 3) {
      t.node[0] = R->node[i], t.node[1] = R->node[(i + 1) % 4], t.node[2] = &centre;
    } else {
      t.node[0] = R->node[(i + 3) % 4], t.node[1] = R->node[i], t.node[2] = R->node[(i + 1) % 4];
    }
    if (vmesh_check_pyram_edge_face_intersection(P, &t) != 0) return 1;
  }
  return 0;
}

int vmesh_check_pyram_front_quads(vmesh_node_rec* V, const double P[3], vmesh_quad_rec* const* quads, int count) {
  for (int k = count - 1; k >= 0; --k) {
    const vmesh_quad_rec* R = quads[k];
    const bool has_v = V != nullptr && (R->node[0] == V || R->node[1] == V || R->node[2] == V || R->node[3] == V);
    if (!has_v && vmesh_check_pyram_edge_quad_intersection(P, R) != 0) return 1;
  }
  return 0;
}

// P lies on all four lateral planes, so one offset from P serves the four plane tests. The
// comparison is <= 0, hence a free node exactly on a lateral plane counts as inside.
int vmesh_check_pyram_free_node_inclusion(vmesh_node_rec* const base[4], vmesh_node_rec* V, const double P[3],
                                          vmesh_node_rec* const* nodes, int count) {
  double n[4][3];
  for (int i = 0; i < 4; ++i) lateral_normal(base[i]->point, base[(i + 1) % 4]->point, P, n[i]);
  for (int k = count - 1; k >= 0; --k) {
    const vmesh_node_rec* Y = nodes[k];
    if (Y == V || Y->front != VMESH_FRONT_FREE) continue;
    double d[3];
    sub(Y->point, P, d);
    bool inside = true;
    for (int i = 0; i < 4 && inside; ++i) inside = dot(d, n[i]) <= 0.0;
    if (inside) return 1;
  }
  return 0;
}

// Looks at nodes within the sphere that has the lateral edge as diameter and rejects if one is
// nearer to its line than L * factor / sqrt(12), about 0.289 for L = 1 and factor 1. V is the only
// node exempted.
int vmesh_check_pyram_edge_node_spacing(const double X[3], const double P[3], vmesh_node_rec* V,
                                        vmesh_node_rec* const* nodes, int count) {
  double d[3], M[3];
  sub(P, X, d);
  for (int j = 0; j < 3; ++j) M[j] = 0.5 * (P[j] + X[j]);
  const double L2 = dot(d, d);
  const double limit = L2 * 0.0833333333 * f_factor() * f_factor();
  for (int k = count - 1; k >= 0; --k) {
    const vmesh_node_rec* Y = nodes[k];
    if (Y == V || dist2(Y->point, M) > L2 / 4.0) continue;
    if (vmesh_get_point_line_square_distance(Y->point, M, d, L2) <= limit) return 1;
  }
  return 0;
}

int vmesh_check_pyram_face_node_spacing(const double X1[3], const double X2[3], const double P[3], vmesh_node_rec* V,
                                        vmesh_node_rec* const* nodes, int count) {
  const vmesh_front_state_rec& s = vmesh_front_state;
  double n[3];
  lateral_normal(X1, X2, P, n);
  for (int k = count - 1; k >= 0; --k) {
    const vmesh_node_rec* Y = nodes[k];
    if (Y == V) continue;
    double d[3];
    sub(Y->point, X1, d);
    const double h = dot(d, n);
    // Nodes on the inner side (h < 0) are ignored. On the outer side the clearance follows the
    // node's own size: size 2, quad_ratio 0.8 and reduction 0.5 give 0.4.
    if (h < 0.0 || h > 0.5 * Y->size * s.quad_ratio * s.reduction) continue;
    double proj[3];
    for (int j = 0; j < 3; ++j) proj[j] = Y->point[j] - h * n[j];
    if (vmesh_check_point_in_triangle(proj, X1, X2, P, n) != 0) return 1;
  }
  return 0;
}

int vmesh_check_pyram_front_nodes(vmesh_node_rec* const base[4], vmesh_node_rec* V, const double P[3],
                                  vmesh_node_rec* const* nodes, int count) {
  for (int i = 0; i < 4; ++i)
    if (new_lateral(V, base[i]) && vmesh_check_pyram_edge_node_spacing(base[i]->point, P, V, nodes, count) != 0)
      return 1;
  for (int i = 0; i < 4; ++i)
    if (vmesh_check_pyram_face_node_spacing(base[i]->point, base[(i + 1) % 4]->point, P, V, nodes, count) != 0)
      return 1;
  return 0;
}

// The reverse of the edge-node test: a new apex is held against front edges, again within the
// sphere on the edge as diameter.
int vmesh_check_pyram_node_edge_spacing(const double P[3], vmesh_edge_rec* const* edges, int count) {
  const vmesh_front_state_rec& s = vmesh_front_state;
  for (int k = count - 1; k >= 0; --k) {
    const double* K1 = edges[k]->node[0]->point;
    const double* K2 = edges[k]->node[1]->point;
    double d[3], M[3];
    sub(K2, K1, d);
    for (int j = 0; j < 3; ++j) M[j] = 0.5 * (K1[j] + K2[j]);
    const double L2 = dot(d, d);
    if (dist2(P, M) > L2 / 4.0) continue;
    const double ls = s.quad_ratio * s.G;
    // The smaller of the two lengths counts, so a long edge does not demand more room than the
    // local scale. With ls = 1, edge length 3 and reduction 1 the required distance is about
    // 0.289, not 0.866.
    const double limit = std::min(ls * ls, L2) * s.reduction * s.reduction * 0.0833333333;
    if (vmesh_get_point_line_square_distance(P, M, d, L2) <= limit) return 1;
  }
  return 0;
}

int vmesh_check_pyram_node_face_spacing(const double P[3], double x, vmesh_face_rec* const* faces, int count) {
  const vmesh_front_state_rec& s = vmesh_front_state;
  const double eps = vmesh_model.eps;
  const double T = 0.5 * s.reduction * x;
  for (int k = count - 1; k >= 0; --k) {
    const vmesh_face_rec* F = faces[k];
    const double* q0 = F->node[0]->point;
    const double* q1 = F->node[1]->point;
    const double* q2 = F->node[2]->point;
    double a[3], b[3], n[3];
    sub(q1, q0, a);
    sub(q2, q0, b);
    cross(a, b, n);
    const double l = std::sqrt(dot(n, n));
    if (l < vmesh_model.eps2) {
      if (F->id == 0) continue;
      zero_area("vmesh_check_pyram_node_face_spacing");
    }
    for (double& c : n) c /= l;
    double g[3];
    sub(s.W, q0, g);
    const double gamma = dot(g, n);
    // A face whose plane passes within eps of s.W has no usable side; for the others the normal is
    // flipped so that s.W is on its positive side.
    if (std::fabs(gamma) < eps) continue;
    if (gamma < 0.0)
      for (double& c : n) c = -c;
    bool base_side = true;
    for (int i = 0; i < 4 && base_side; ++i) {
      double d[3];
      sub(s.base_quad->node[i]->point, q0, d);
      // The four base nodes must lie at least eps in front of the face. A face that contains a
      // base node gives about 0 there and is therefore not measured.
      base_side = dot(d, n) >= eps;
    }
    if (!base_side) continue;
    double pq[3];
    sub(P, q0, pq);
    // The distance is signed, so a P behind the face plane is also below T and goes on to the next
    // test.
    if (dot(pq, n) > T) continue;
    const double* q[3] = {q0, q1, q2};
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) {
      const double* u = q[(i + 1) % 3];
      const double* w = q[(i + 2) % 3];
      double e[3], c[3], r[3];
      sub(u, w, e);
      // The side planes pass through the face edges along s.n, not along the face normal, so P is
      // compared with the triangle as projected in that direction. Points on a side plane count as
      // inside.
      cross(s.n, e, c);
      sub(P, u, r);
      inside = dot(c, r) <= 0.0;
    }
    if (inside) return 1;
  }
  return 0;
}

int vmesh_check_pyram_node_quad_spacing(const double P[3], double x, vmesh_quad_rec* const* quads, int count) {
  for (int k = count - 1; k >= 0; --k) {
    const vmesh_quad_rec* R = quads[k];
    for (int i = 0; i < 2; ++i) {
      // The diagonals are no mesh edges, so they are passed as temporary records; the spacing test
      // reads nothing but the two end nodes.
      vmesh_edge_rec diagonal{};
      diagonal.node[0] = R->node[i];
      diagonal.node[1] = R->node[i + 2];
      vmesh_edge_rec* one[1] = {&diagonal};
      if (vmesh_check_pyram_node_edge_spacing(P, one, 1) != 0) return 1;
    }
    for (int i = 0; i < 4; ++i) {
      vmesh_face_rec t{};
      t.type = R->type;
      t.node[0] = R->node[(i + 3) % 4], t.node[1] = R->node[i], t.node[2] = R->node[(i + 1) % 4];
      vmesh_face_rec* one[1] = {&t};
      if (vmesh_check_pyram_node_face_spacing(P, x, one, 1) != 0) return 1;
    }
  }
  return 0;
}

// Returns 1 when the apex is rejected and 0 when it may be used. A new apex passes V as null, and
// P is its proposed point. The first failing test ends the check, and an empty list skips its
// group.
int vmesh_check_pyram(vmesh_node_rec* A, vmesh_node_rec* B, vmesh_node_rec* C, vmesh_node_rec* D, vmesh_node_rec* V,
                      const double P[3], double sigma, vmesh_node_rec* const* nodes, int node_count,
                      vmesh_edge_rec* const* edges, int edge_count, vmesh_face_rec* const* faces, int face_count,
                      vmesh_quad_rec* const* quads, int quad_count) {
  vmesh_node_rec* const base[4] = {A, B, C, D};
  if (edge_count > 0 && vmesh_check_pyram_front_edges(base, V, P, edges, edge_count) != 0) return 1;
  if (face_count > 0 && vmesh_check_pyram_front_faces(V, P, faces, face_count) != 0) return 1;
  if (quad_count > 0 && vmesh_check_pyram_front_quads(V, P, quads, quad_count) != 0) return 1;
  if (node_count > 0) {
    if (vmesh_check_pyram_free_node_inclusion(base, V, P, nodes, node_count) != 0) return 1;
    if (vmesh_check_pyram_front_nodes(base, V, P, nodes, node_count) != 0) return 1;
  }
  // An existing V is itself part of the mesh, so the distance of the apex from edges, faces and
  // quadrilaterals is demanded of a new point only.
  if (V == nullptr) {
    const double x = vmesh_front_state.quad_ratio * sigma;
    if (edge_count > 0 && vmesh_check_pyram_node_edge_spacing(P, edges, edge_count) != 0) return 1;
    if (face_count > 0 && vmesh_check_pyram_node_face_spacing(P, x, faces, face_count) != 0) return 1;
    if (quad_count > 0 && vmesh_check_pyram_node_quad_spacing(P, x, quads, quad_count) != 0) return 1;
  }
  return 0;
}

// The first face of E that also holds Y decides. d is negative past the first line, so the ratio
// falls as it grows in size: h2 = 3 with d = -1 gives 0.75 and passes, d = -2 gives 0.6 and
// returns 1.
int vmesh_check_shared_node_face_tilt(const vmesh_edge_rec* E, const vmesh_node_rec* Y, double d, double h2) {
  if (d >= 0.0) return 0;
  for (vmesh_face_rec* f : vmesh_edge_faces(E))
    if (holds(f, Y)) return h2 / (h2 - d) < 0.75 ? 1 : 0;
  return 0;
}

// Returns 1 if a quadrilateral on one of Y's front edges has Y and a node of Q at opposite
// corners, so that joining the two would run along its diagonal.
int vmesh_check_quad_diagonal_node(const vmesh_node_rec* Y, const vmesh_quad_rec* Q) {
  for (const vmesh_front_ring_entry& x : vmesh_front_ring(Y)) {
    const vmesh_edge_rec* e = x.edge();
    if (e->front == 0) continue;
    for (vmesh_record_list_rec* m = vmesh_edge_quads(e); m != nullptr; m = m->next) {
      const auto* R = static_cast<const vmesh_quad_rec*>(m->item);
      for (int i = 0; i < 4; ++i) {
        if (R->node[i] != Y) continue;
        const vmesh_node_rec* opposite = R->node[(i + 2) % 4];
        for (vmesh_node_rec* q : Q->node)
          if (q == opposite) return 1;
      }
    }
  }
  return 0;
}

int vmesh_check_pyram_apex_tilt(const double Y[3], const double X1[3], const double X2[3], double d, double d_before,
                                double d_after, double h2) {
  if (d <= 0.0) return 0;
  // If both neighbouring values are positive the nearer end is measured, if one is positive its
  // own end, and if neither is, the ratio of h2 and d decides.
  const double* corner = nullptr;
  if (d_before > 0.0 && d_after > 0.0)
    corner = dist2(Y, X1) >= dist2(Y, X2) ? X2 : X1;
  else if (d_before > 0.0)
    corner = X1;
  else if (d_after > 0.0)
    corner = X2;
  if (corner != nullptr) {
    double v[3];
    sub(Y, corner, v);
    const double vn = dot(v, vmesh_front_state.n);
    // For a unit s.n this is the squared cosine of the angle between v and s.n, and 0.75
    // corresponds to 30 degrees. With s.n = (0,0,1), v = (1,0,2) gives 0.8 and passes; v = (1,0,1)
    // gives 0.5 and returns 1.
    return vn * vn / dot(v, v) > 0.75 ? 0 : 1;
  }
  return h2 / (h2 + d) > 0.75 ? 0 : 1;
}
