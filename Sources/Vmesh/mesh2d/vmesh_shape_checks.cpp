// Shape tests of the 2D meshers on the current entity: convexity and orientation of
// triangles and quads, ratings of candidates touching the boundary, the angle the
// elements fill around a boundary node and the element counts around a node.
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_surface.h"

namespace {

// Judges elements and nodes of the current entity by their corner angles. A corner is measured as
// a negative cosine, so flatter corners give larger values, and the convexity checks look for the
// largest; they return 1 to accept, or 0 together with the worst node and its measure. The quality
// functions rate a temporary element and can turn a poor rating into a rejection. The boundary
// angle is found by walking from element to element around a node in both directions, counting
// them, until a boundary edge stops the walk.
constexpr double kPi = 3.14159265358979323846;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void sub(const double* a, const double* b, double* r) {
  for (int k = 0; k < 3; ++k) r[k] = a[k] - b[k];
}
void cross(const double* a, const double* b, double* r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

// The normal at corner P of an element of n nodes (step by step as far as one is found).
void corner_normal(const vmesh_node_rec* P, vmesh_node_rec* const* nodes, int n, double normal[3]) {
  // Tries the node's stored normal, the plane's normal, the surface at the node's parameters and
  // the surface at the element's mean, and raises an error if none is available.
  const vmesh_position_rec* r = P->position;
  if (r != nullptr && r->flag == 0) {
    for (int k = 0; k < 3; ++k) normal[k] = r->n[k];
    return;
  }
  if (vmesh_current.planar == 1) {
    for (int k = 0; k < 3; ++k) normal[k] = vmesh_current.normal[k];
    return;
  }
  const vmesh_surface_rec* s = vmesh_current.surface;
  if (r != nullptr && s != nullptr && vmesh_get_surface_normal(s, r->u, r->v, normal) == 1) return;
  // The mean lies away from the corner, which helps where the surface has no normal at the corner
  // itself, as at a degenerate point.
  double u = 0.0, v = 0.0;
  for (int i = 0; i < n; ++i)
    if (nodes[i]->position != nullptr) u += nodes[i]->position->u / n, v += nodes[i]->position->v / n;
  if (s != nullptr && vmesh_get_surface_normal(s, u, v, normal) == 1) return;
  if (s == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_convexity", nullptr);
  if (vmesh_model.error_marker_flag == 0) {
    vmesh_add_error_surface(const_cast<vmesh_surface_rec*>(s));
    double X[3];
    vmesh_get_surface_point(s, u, v, X);
    vmesh_mark_error_point(X, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, "vmesh_check_convexity", "%d %.15g %.15g", s->id, vmesh_map_surface_u(s, u),
              vmesh_map_surface_v(s, v));
}

// -cos of the interior angle at corner k; with the fold test, 2 - m for a folded corner.
struct corner_rec {
  // Angles of 60, 90, 120 and 180 degrees give -0.5, 0, 0.5 and 1.
  double m;
  bool folded;
};

corner_rec measure_corner(vmesh_node_rec* const* nodes, int n, int k, bool fold_test) {
  const vmesh_node_rec* P = nodes[k];
  const vmesh_node_rec* A = nodes[(k + n - 1) % n];
  const vmesh_node_rec* B = nodes[(k + 1) % n];
  double a[3], b[3];
  // One vector runs from P to A, the other from B to P. This yields the negative cosine and a
  // cross product along the normal for a counterclockwise element.
  sub(A->point, P->point, a);
  sub(P->point, B->point, b);
  const double la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b));
  // A side of zero length has no angle and gets 1, the value of a fully flat corner.
  corner_rec c{la > 0.0 && lb > 0.0 ? dot(a, b) / (la * lb) : 1.0, false};
  if (!fold_test) return c;
  double normal[3], w[3];
  corner_normal(P, nodes, n, normal);
  cross(a, b, w);
  // Unfolded values end at 1, so a folded corner ranks at or above them: a folded right angle
  // gives 2 - 0 = 2. A straight corner has no cross product and counts as folded.
  if (dot(normal, w) <= 0.0) c.folded = true, c.m = 2.0 - c.m;
  return c;
}

bool on_entity(const vmesh_node_rec* n) { return n->type == vmesh_current.type; }

// A boundary edge of the sweep: a curve edge, unless it carries the region's take-over mark
// or the pyramid-face mark.
bool boundary_edge(const vmesh_edge_rec* e) {
  // The take-over mark is the edge's own address in its midnode slot; it is compared here and not
  // followed.
  return e->type == VMESH_CURVE && vmesh_edge_midnode(e) != reinterpret_cast<const vmesh_node_rec*>(e) &&
         e->pyram_mark == 0;
}

struct elem_ref {
  int type = 0;  // VMESH_ELEM_FACE or VMESH_ELEM_QUAD
  void* elem = nullptr;
  vmesh_node_rec* const* nodes() const {
    return type == VMESH_ELEM_FACE ? static_cast<vmesh_face_rec*>(elem)->node : static_cast<vmesh_quad_rec*>(elem)->node;
  }
  int count() const { return type == VMESH_ELEM_FACE ? 3 : 4; }
};

// The neighbour of N in the element before (step -1) or after (step 1) it.
vmesh_node_rec* neighbour_of(const elem_ref& e, const vmesh_node_rec* N, int step) {
  const int n = e.count();
  vmesh_node_rec* const* nodes = e.nodes();
  // Adding n keeps the index from going negative: corner 0 of a triangle with step -1 gives (0 + 3
  // - 1) % 3 = 2. Null means that N is not a corner of the element.
  for (int i = 0; i < n; ++i)
    if (nodes[i] == N) return nodes[(i + n + step) % n];
  return nullptr;
}

elem_ref across(const vmesh_edge_rec* e, const elem_ref& current) {
  // Takes the first other living element, quads before triangles. An empty result tells the sweep
  // that the mesh ends at this edge.
  for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next)
    if (l->item != current.elem && static_cast<vmesh_quad_rec*>(l->item)->id != 0)
      return {VMESH_ELEM_QUAD, l->item};
  for (vmesh_face_rec* f : vmesh_edge_faces(e))
    if (f != current.elem && f->id != 0)
      return {VMESH_ELEM_FACE, f};
  return {};
}

// Walks around N from the start element; the boundary edge reached, or null when the
// walk comes back to its first edge (N is surrounded).
vmesh_edge_rec* sweep(vmesh_node_rec* N, elem_ref e, int step, int* quads, int* faces) {
  // In a full round the start element is counted a second time before its edge is recognised. The
  // caller's starting count of -1 allows for that.
  vmesh_edge_rec* first = nullptr;
  // The guard ends a walk that gets into a loop without meeting its first edge again.
  for (int guard = 0; e.elem != nullptr && guard < 100000; ++guard) {
    ++*(e.type == VMESH_ELEM_QUAD ? quads : faces);
    vmesh_edge_rec* edge = vmesh_find_edge(N, neighbour_of(e, N, step));
    if (edge == nullptr) return nullptr;
    if (boundary_edge(edge)) return edge;
    if (edge == first) return nullptr;
    if (first == nullptr) first = edge;
    const elem_ref next = across(edge, e);
    if (next.elem == nullptr) return edge;
    e = next;
  }
  return nullptr;
}

vmesh_node_rec* other_node(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  return e->node[0] == n ? e->node[1] : e->node[0];
}

}  // namespace

int vmesh_check_face_convexity(const vmesh_face_rec* face, vmesh_node_rec** worst, double* measure) {
  vmesh_node_rec* const* nodes = face->node;
  int g = -1;
  double M = 0.0;
  for (int k : {2, 0, 1}) {
    corner_rec c = measure_corner(nodes, 3, k, false);
    // 0.866 stands for 150 degrees. The fold test needs a normal, so it is run for flatter corners
    // only.
    if (c.m > 0.866) {
      c = measure_corner(nodes, 3, k, true);
      if (c.folded) {
        *worst = nodes[k], *measure = c.m;
        return 0;
      }
    }
    if (g < 0 || c.m > M) g = k, M = c.m;
  }
  // No corner above 120 degrees: accepted, and the output arguments stay untouched.
  if (M <= 0.5) return 1;
  *worst = nodes[g], *measure = M;
  return 0;
}

int vmesh_check_quad_convexity(const vmesh_quad_rec* quad, vmesh_node_rec** worst, double* measure) {
  vmesh_node_rec* const* nodes = quad->node;
  double m[4];
  int g = -1;
  for (int k : {3, 0, 1, 2}) {
    const corner_rec c = measure_corner(nodes, 4, k, true);
    // A fold rejects the quad at once, whatever its other corners are.
    if (c.folded) {
      *worst = nodes[k], *measure = c.m;
      return 0;
    }
    m[k] = c.m;
    if (g < 0 || c.m > m[g]) g = k;
  }
  const double M = m[g];
  // Up to 135 degrees the quad is accepted; from about 170 degrees, 0.985 below, it is rejected
  // without further tests.
  if (M <= 0.707106781) return 1;
  auto reject = [&]() {
    *worst = nodes[g], *measure = M;
    return 0;
  };
  if (M >= 0.985) return reject();
  const int o = (g + 2) % 4, prev = (g + 3) % 4, next = (g + 1) % 4;
  // The left side is the cosine of the worst angle less 60 degrees, so this accepts when the worst
  // and the opposite angle sum to less than 240. Angles of 150 and 80 give 0 > -0.17 and pass; 150
  // and 95 give 0 > 0.09 and fail.
  if (std::sqrt(1.0 - M * M) * 0.866025493 - 0.5 * M > m[o]) return 1;
  double d[3], p[3], s[3];
  sub(nodes[o]->point, nodes[g]->point, d);
  sub(nodes[prev]->point, nodes[g]->point, p);
  sub(nodes[next]->point, nodes[g]->point, s);
  const double ld = std::sqrt(dot(d, d));
  const double c1 = dot(d, p) / (ld * std::sqrt(dot(p, p)));
  const double c2 = dot(d, s) / (ld * std::sqrt(dot(s, s)));
  // The diagonal from the worst corner cuts its angle in two. The quad is accepted if the larger
  // part is smaller than the larger of the two side corners: 145 degrees cut into 75 and 70 passes
  // beside corners of 80 and 35.
  if (std::fmin(c1, c2) > std::fmin(-m[next], -m[prev])) return 1;
  return reject();
}

double vmesh_get_node_tria_quality(vmesh_node_rec* A, vmesh_node_rec* B, vmesh_node_rec* C, int check) {
  vmesh_face_rec f{};
  // The element lives on the stack and is not linked into the mesh; it just carries the corners to
  // the rating.
  f.id = -1;
  f.type = vmesh_current.type;
  f.entity = vmesh_current.entity;
  f.node[0] = A, f.node[1] = B, f.node[2] = C;
  const double q = vmesh_get_face_quality(&f, nullptr);
  // With the check on, a triangle that touches another kind of entity must reach 0.55. The value
  // -1 marks a rejection.
  if (check == 1 && !(on_entity(A) && on_entity(B) && on_entity(C)) && q < 0.55) return -1.0;
  return q;
}

double vmesh_get_node_quad_quality(vmesh_node_rec* A, vmesh_node_rec* B, vmesh_node_rec* C, vmesh_node_rec* D, int check,
                                 double side_ratio) {
  vmesh_quad_rec r{};
  r.id = -1;
  r.type = vmesh_current.type;
  r.entity = vmesh_current.entity;
  r.node[0] = A, r.node[1] = B, r.node[2] = C, r.node[3] = D;
  const double q = vmesh_get_quad_quality(&r);
  // A negative rating is already a rejection and is passed on unchanged.
  if (q < 0.0) return q;
  if (check == 1 && !(on_entity(A) && on_entity(B) && on_entity(C) && on_entity(D)) && q < 0.2) return -1.0;
  if (side_ratio != 0.0) {
    double e[4][3];
    for (int k = 0; k < 4; ++k) sub(r.node[k]->point, r.node[(k + 1) % 4]->point, e[k]);
    const double r2 = side_ratio * side_ratio;
    for (int k = 0; k < 2; ++k) {
      const double a = dot(e[k], e[k]), b = dot(e[k + 2], e[k + 2]);
      // Opposite sides are compared by squared length: with a ratio of 2, sides of 1 and 2.5 give
      // 6.25 > 4 and are rejected. A ratio of 0 switches the test off.
      if (std::fmax(a, b) > r2 * std::fmin(a, b)) return -1.0;
    }
  }
  return q;
}

double vmesh_get_boundary_node_angle(vmesh_node_rec* N, vmesh_face_rec* start_face, vmesh_quad_rec* start_quad,
                                     int* quad_count, int* face_count) {
  *quad_count = start_quad != nullptr ? -1 : 0;
  *face_count = start_face != nullptr ? -1 : 0;
  // Both sweeps count the start element, so its count begins at -1: three quads entered at the
  // middle one give -1 + 2 + 2 = 3.
  const elem_ref start = start_face != nullptr ? elem_ref{VMESH_ELEM_FACE, start_face} : elem_ref{VMESH_ELEM_QUAD, start_quad};
  if (start.elem == nullptr) return 0.0;
  vmesh_edge_rec* ea = sweep(N, start, -1, quad_count, face_count);
  if (ea == nullptr) return 1.0;
  vmesh_edge_rec* eb = sweep(N, start, 1, quad_count, face_count);
  // Both directions ending at the same edge means that the elements fill the whole turn around N.
  if (eb == nullptr || eb == ea) return 1.0;
  double a[3], b[3];
  sub(other_node(ea, N)->point, N->point, a);
  sub(other_node(eb, N)->point, N->point, b);
  const double la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b));
  for (int k = 0; k < 3; ++k) a[k] /= la, b[k] /= lb;
  const double c = dot(a, b);
  if (c < -0.99999) return 0.5;
  double w[3];
  cross(a, b, w);
  // The edges are nearly collinear and the cross product is too short to tell the side. Pointing
  // the same way they are taken as a full turn, otherwise as half.
  if (dot(w, w) < 1e-10) return c > 0.0 ? 1.0 : 0.5;
  double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
  double ba[3];
  cross(b, a, ba);
  // The arc cosine stops at 180 degrees, so the normal decides whether the elements fill the
  // larger side: 90 degrees then becomes 270 and the result 0.75.
  if (N->position != nullptr && dot(ba, N->position->n) < 0.0) theta = 2.0 * kPi - theta;
  return theta / (2.0 * kPi);
}

void vmesh_count_node_elements(const vmesh_node_rec* node, int* quad_count, int* face_count) {
  int q = 0, f = 0;
  // Each element is seen from its two edges at the node, hence the halving at the end. Three
  // triangles and two quads in a ring give 6 and 4 half counts, so 3 and 2. This takes two
  // elements at every edge for granted, so the node must be surrounded.
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    if (!vmesh_edge_has_faces(e))
      q += 2;
    else if (vmesh_edge_quads(e) == nullptr)
      f += 2;
    else
      ++q, ++f;
  }
  *quad_count = q / 2;
  *face_count = f / 2;
}
