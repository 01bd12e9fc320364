// Areas, volumes and normals of the mesh records, point enclosure in faces and quads,
// and the side test of duplicated boundary edges.
#include <cmath>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "vmesh_mesh_vector.h"

using namespace vmesh_vec;

namespace {

// Computes signed and unsigned measures directly from node coordinates and answers two yes/no
// questions about position. The normal routines share one triangle helper that turns a
// near-degenerate triangle into a zero vector, while the plain area routines apply no such cutoff.
// Enclosure first settles on a normal, from a planar entity's record or else from the surface at
// (u, v), and then walks the node loop. The duplicated-edge test finds which side of an entity the
// region lies on and checks both nodes against the edge's faces. Inconsistent input goes to
// VMESH_ERROR instead of a return code.
bool is_surface_kind(int type) { return type == VMESH_SURFACE || type == VMESH_PATCH || type == VMESH_SHELL; }

// Unit right-hand normal of (a, b, c) and the triangle's area; zero for a degenerate one.
double unit_tri_normal(const double* a, const double* b, const double* c, double* n) {
  tri_normal(a, b, c, n);
  const double L = norm(n);
  // L is twice the area, so the cutoff applies to the doubled area. Zeroing n exactly lets
  // side_normal detect the case by comparing with 0.0.
  if (L <= vmesh_model.eps2) {
    n[0] = n[1] = n[2] = 0.0;
    return 0.0;
  }
  n[0] /= L, n[1] /= L, n[2] /= L;
  return 0.5 * L;
}

// Corner triangles of a quad, each as three corner indices.
constexpr int kCorners[4][3] = {{3, 0, 1}, {0, 1, 2}, {1, 2, 3}, {2, 3, 0}};
// Each triple is the one above read backwards, which flips every corner normal and leaves the
// areas unchanged.
constexpr int kReversedCorners[4][3] = {{1, 0, 3}, {2, 1, 0}, {3, 2, 1}, {0, 3, 2}};

// Sums unit corner normals, so a small corner weighs as much as a large one in the direction.
double quad_normal(const vmesh_quad_rec* q, const int (&corners)[4][3], double* n) {
  n[0] = n[1] = n[2] = 0.0;
  double area = 0.0;
  for (const auto& c : corners) {
    double m[3];
    area += unit_tri_normal(q->node[c[0]]->point, q->node[c[1]]->point, q->node[c[2]]->point, m);
    for (int j = 0; j < 3; ++j) n[j] += m[j];
  }
  const double L = norm(n);
  // Corner normals that cancel out leave n at zero, so the division is skipped.
  if (L > 0.0)
    for (int j = 0; j < 3; ++j) n[j] /= L;
  // The four corner triangles cover the quad twice: a unit square sums to 4 * 0.5 = 2 and returns
  // 1.
  return 0.5 * area;
}

// Has no degeneracy cutoff, unlike unit_tri_normal, so thin slivers still add their area.
double tri_area(const double* a, const double* b, const double* c) {
  double n[3];
  tri_normal(a, b, c, n);
  return 0.5 * norm(n);
}

// The surface a face or quad of a surface, patch or shell lies on.
const vmesh_surface_rec* surface_of(int type, void* entity) {
  if (type == VMESH_SURFACE) return static_cast<const vmesh_surface_rec*>(entity);
  return entity != nullptr ? vmesh_get_mesh_entity(entity)->surface : nullptr;
}

// The surface point becomes the error location, and the run ends with the parameters
// mapped onto the surface's own range.
[[noreturn]] void bad_parameterization(const vmesh_surface_rec* s, double u, double v, const char* routine) {
  // While the run is already terminating, the surface is not evaluated again and the error
  // location is left alone.
  if (vmesh_model.run_terminating == 0) {
    double P[3];
    vmesh_get_surface_point(s, u, v, P);
    vmesh_mark_error_point(P, 0.0);
  }
  // u and v are fractions of the surface's range: with u_start 2 and u_end 6, u = 0.25 is reported
  // as 3.
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, routine, "%d %.15g %.15g", s->id, s->u_start + u * (s->u_end - s->u_start),
              s->v_start + v * (s->v_end - s->v_start));
}

// The normal seen at (u, v) for the enclosure test; ends the run when there is none.
void enclosure_normal(int type, void* entity, double u, double v, double* n) {
  const vmesh_surface_rec* s = surface_of(type, entity);
  const vmesh_mesh_entity_rec* planar = nullptr;
  // A planar surface takes precedence over a planar entity, and either one makes (u, v)
  // irrelevant.
  if (s != nullptr && vmesh_get_mesh_entity(s)->planar != 0)
    planar = vmesh_get_mesh_entity(s);
  else if (entity != nullptr && vmesh_get_mesh_entity(entity)->planar != 0)
    planar = vmesh_get_mesh_entity(entity);
  if (planar != nullptr) {
    for (int j = 0; j < 3; ++j) n[j] = planar->normal[j];
    return;
  }
  if (s != nullptr && vmesh_get_surface_normal(s, u, v, n) != 0) return;
  // Only a failure strictly inside the unit square is reported as a bad parameterization; a
  // missing surface or a parameter on or beyond the border gets the general error.
  if (s == nullptr || !(u > 0.0 && u < 1.0 && v > 0.0 && v < 1.0))
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_point_face_enclosure", nullptr);
  bad_parameterization(s, u, v, "vmesh_check_point_face_enclosure");
}

// Expects the nodes counterclockwise about n and a convex loop. As inward is perpendicular to n,
// height above the plane has no effect and the point is judged by its projection along n.
int enclosure(vmesh_node_rec* const* nodes, int count, const double* n, const double* P) {
  for (int k = 0; k < count; ++k) {
    const double* a = nodes[k]->point;
    const double* b = nodes[(k + 1) % count]->point;
    double side[3], inward[3], d[3];
    sub(b, a, side);
    cross(n, side, inward);
    sub(P, a, d);
    // The strict comparison counts points on a side or at a node as enclosed.
    if (dot(inward, d) < 0.0) return 0;
  }
  return 1;
}

}  // namespace

double vmesh_get_face_area(const vmesh_face_rec* f) {
  double a[3], b[3], n[3];
  sub(f->node[0]->point, f->node[2]->point, a);
  sub(f->node[1]->point, f->node[2]->point, b);
  cross(a, b, n);
  return 0.5 * norm(n);
}

double vmesh_get_face_normal(const vmesh_face_rec* f, double normal[3]) {
  return unit_tri_normal(f->node[0]->point, f->node[1]->point, f->node[2]->point, normal);
}

double vmesh_get_triangle_normal(const double a[3], const double b[3], const double c[3], double normal[3]) {
  return unit_tri_normal(a, b, c, normal);
}

double vmesh_get_face_opposite_normal(const vmesh_face_rec* f, double normal[3]) {
  const double area = vmesh_get_face_normal(f, normal);
  // A degenerate face stays a zero vector, since -0.0 compares equal to 0.0.
  for (int j = 0; j < 3; ++j) normal[j] = -normal[j];
  return area;
}

double vmesh_get_quad_normal(const vmesh_quad_rec* q, double normal[3]) { return quad_normal(q, kCorners, normal); }

double vmesh_get_quad_opposite_normal(const vmesh_quad_rec* q, double normal[3]) {
  return quad_normal(q, kReversedCorners, normal);
}

double vmesh_get_quad_area(const vmesh_quad_rec* q) {
  const double *p1 = q->node[0]->point, *p2 = q->node[1]->point, *p3 = q->node[2]->point, *p4 = q->node[3]->point;
  // Split along p1-p3. On a planar entity this is the result; otherwise it is averaged with the
  // p2-p4 split, so the area of a warped quad does not depend on which diagonal is picked.
  const double a13 = tri_area(p1, p3, p2) + tri_area(p1, p4, p3);
  if (is_surface_kind(q->type) && q->entity != nullptr && vmesh_get_mesh_entity(q->entity)->planar != 0) return a13;
  // 0.5 (|(p2 - p1) x (p2 - p4)| + |(p2 - p3) x (p2 - p4)|): the split along p2-p4.
  double a[3], b[3], c[3], n[3];
  sub(p2, p1, a);
  sub(p2, p4, b);
  sub(p2, p3, c);
  cross(a, b, n);
  double a24 = norm(n);
  cross(c, b, n);
  a24 = 0.5 * (a24 + norm(n));
  return 0.5 * (a13 + a24);
}

// The result is signed: positive when node 3 lies on the side the right-hand normal of nodes 0, 1,
// 2 points to. Nodes at the origin, (1,0,0), (0,1,0) and (0,0,1) give 1/6.
double vmesh_get_tetra_volume(const vmesh_tetra_rec* t) {
  double b1[3], b2[3], b3[3], c[3];
  sub(t->node[0]->point, t->node[3]->point, b1);
  sub(t->node[1]->point, t->node[3]->point, b2);
  sub(t->node[2]->point, t->node[3]->point, b3);
  cross(b2, b1, c);
  return dot(c, b3) / 6.0;
}

// Expands to the mean of the two base splits, each a pair of tetrahedra with the apex, node 4. For
// a unit square base and height 1 both dot products are 2, and 4 / 12 gives 1/3.
double vmesh_get_pyram_volume(const vmesh_pyram_rec* p) {
  double a[4][3];
  for (int i = 0; i < 4; ++i) sub(p->node[i]->point, p->node[4]->point, a[i]);
  double c21[3], c43[3], s34[3], s12[3];
  cross(a[1], a[0], c21);
  cross(a[3], a[2], c43);
  for (int j = 0; j < 3; ++j) {
    s34[j] = a[2][j] + a[3][j];
    s12[j] = a[0][j] + a[1][j];
  }
  return (dot(c21, s34) + dot(c43, s12)) * 0.08333333333333333;
}

int vmesh_check_point_face_enclosure(const vmesh_face_rec* f, const double point[3], double u, double v) {
  double n[3];
  enclosure_normal(f->type, f->entity, u, v, n);
  return enclosure(f->node, 3, n, point);
}

int vmesh_check_point_quad_enclosure(const vmesh_quad_rec* q, const double point[3], double u, double v) {
  double n[3];
  enclosure_normal(q->type, q->entity, u, v, n);
  return enclosure(q->node, 4, n, point);
}

namespace {

// Sign of the region's side on an entity: +1 first side, -1 second, 0 neither; both is
// an inconsistent model.
int region_side(const void* entity, const vmesh_region_rec* region, bool fail_on_both) {
  const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity);
  const bool first = e->first_region == region, second = e->second_region == region;
  if (first && second) {
    // A surface edge cannot choose a side here, so this is an error; for a curve edge the caller
    // passes false and just skips the face.
    if (fail_on_both) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_duplicated_edge_region", nullptr);
    return 0;
  }
  return first ? 1 : second ? -1 : 0;
}

bool face_on_entity_type(const vmesh_face_rec* f, int type) {
  return f->node[0]->type == type && f->node[1]->type == type && f->node[2]->type == type;
}

// The normal of a face for the side test: the planar entity's stored one where all its
// nodes lie on the entity's kind, else the face's own.
void side_normal(const vmesh_face_rec* f, const void* entity, int type, double* n) {
  const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity);
  // If any node is of another kind, the face may leave the entity's plane, so its own normal is
  // used.
  if (e->planar != 0 && face_on_entity_type(f, type)) {
    for (int j = 0; j < 3; ++j) n[j] = e->normal[j];
  } else {
    vmesh_get_face_normal(f, n);
  }
  if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3699, "vmesh_check_duplicated_edge_region", nullptr);
}

bool face_has(const vmesh_face_rec* f, const vmesh_node_rec* n) {
  return f->node[0] == n || f->node[1] == n || f->node[2] == n;
}

// A node level with the plane passes as 0 only if it belongs to the face. Any other such node gets
// a large negative value and fails the test for this face.
double side_value(double s, const vmesh_face_rec* f, const vmesh_node_rec* node) {
  if (std::fabs(s) >= vmesh_model.eps) return s;
  return face_has(f, node) ? 0.0 : -vmesh_mesh.root_size;
}

int duplicated_edge_region(vmesh_edge_rec* edge, vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_region_rec* region,
                           int use_direction) {
  int g = 0;
  if (edge->type != VMESH_CURVE) {
    // All faces of a surface edge share its entity, so the side is found once; a curve edge needs
    // it per face, in the loop.
    g = region_side(edge->entity, region, true);
    if (g == 0) return 0;
  }
  const double* w = edge->node[0]->point;
  int counted = 0;
  for (vmesh_face_rec* f : vmesh_edge_faces(edge)) {
    // Region faces lie on no surface and so have no side to test.
    if (f->type == VMESH_REGION) continue;
    int sign = g;
    const void* entity = edge->entity;
    int type = edge->type;
    if (edge->type == VMESH_CURVE) {
      if (!is_surface_kind(f->type))
        VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_duplicated_edge_region", nullptr);
      sign = region_side(f->entity, region, false);
      if (sign == 0) continue;
      entity = f->entity;
      type = f->type;
    }
    double n[3];
    side_normal(f, entity, type, n);
    double d1[3], d2[3];
    sub(node1->point, w, d1);
    sub(node2->point, w, d2);
    if (use_direction == 1) {
      double d[3], b[3];
      sub(edge->node[1]->point, edge->node[0]->point, d);
      // The face's node off the edge, and whether the edge's second node comes just before it.
      int q = 0;
      while (q < 2 && (f->node[q] == edge->node[0] || f->node[q] == edge->node[1])) ++q;
      // b is perpendicular to the edge and points towards the off-edge node when n follows the
      // face's node order. For (0,0), (1,0), (0,1) with the edge along x, n x d is +y.
      if (f->node[(q + 2) % 3] == edge->node[1])
        cross(n, d, b);
      else
        cross(d, n, b);
      // Skips a face when both nodes lie behind the edge as seen from it; one node level or in
      // front is enough to keep it.
      if (!(dot(b, d1) >= 0.0 || dot(b, d2) >= 0.0)) continue;
      ++counted;
    }
    const double s1 = side_value(sign * dot(n, d1), f, node1);
    const double s2 = side_value(sign * dot(n, d2), f, node2);
    // One face with both nodes on the region's side, or on the face itself, settles the answer.
    if (s1 >= 0.0 && s2 >= 0.0) return 1;
  }
  // If the direction filter rejected every candidate face, the test runs once more without it.
  // Passing 0 keeps this from recursing again, and faces that were counted but failed do not
  // trigger it.
  if (use_direction == 1 && counted == 0) return duplicated_edge_region(edge, node1, node2, region, 0);
  return 0;
}

}  // namespace

int vmesh_check_duplicated_edge_region(vmesh_edge_rec* edge, vmesh_node_rec* node1, vmesh_node_rec* node2,
                                       vmesh_region_rec* region, int use_direction) {
  // An edge inside a region has no surface side to compare, so it is accepted without looking at
  // the nodes.
  if (edge->type == VMESH_REGION) return 1;
  if (edge->type != VMESH_CURVE && !is_surface_kind(edge->type))
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_duplicated_edge_region", nullptr);
  return duplicated_edge_region(edge, node1, node2, region, use_direction);
}
