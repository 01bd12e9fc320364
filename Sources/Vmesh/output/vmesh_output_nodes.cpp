// The node callback of the output pass: the node's final coordinates (higher-order nodes
// moved onto the geometry with -B), its entity, its secondary classification, the asked
// nodal data and its selection.
#include <cmath>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_interface.h"

namespace {

// Every broken precondition of this callback ends here. Because it does not return,
// value-returning functions such as curve_end_t and centre_nodes can finish on it without a return
// statement.
[[noreturn]] void unexpected() { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_store_node", nullptr); }

// The zero defaults matter: when a settle function returns early because the entity has no tangent
// or normal, these zeros are what goes to the output.
struct node_data {
  double t = 0.0, u = 0.0, v = 0.0;
  double vector[3] = {};  // tangent or normal
};

bool conforming() { return vmesh_mesh.boundary_conforming != 0; }
double tolerance() { return vmesh_model.eps; }

void copy(double* a, const double* b) {
  for (int j = 0; j < 3; ++j) a[j] = b[j];
}
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
// The limit is compared with the squared length. On false the vector is left as it was; the second
// test keeps a zero vector from being divided by its length even when the limit is 0.
bool normalise(double* a, double limit) {
  const double L2 = dot(a, a);
  if (L2 < limit || L2 <= 0.0) return false;
  const double L = std::sqrt(L2);
  for (int j = 0; j < 3; ++j) a[j] /= L;
  return true;
}

// For an edge mid-node the first listed edge is taken as the one it sits on, which is how its two
// end nodes are reached.
vmesh_edge_rec* first_edge(const vmesh_node_rec* n) {
  return n->edges != nullptr ? static_cast<vmesh_edge_rec*>(n->edges->item) : nullptr;
}

// A slave edge stands for its master (its mid-node field names the edge itself).
vmesh_edge_rec* effective(vmesh_edge_rec* e) {
  // On a slave edge the mid-node field holds a pointer to the edge, not to a node. Reading its
  // point without this step would interpret an edge record as a node record.
  if (static_cast<void*>(vmesh_edge_midnode(e)) == static_cast<void*>(e) && vmesh_edge_master(e) != nullptr)
    return static_cast<vmesh_edge_rec*>(vmesh_edge_master(e));
  return e;
}

// ---- curves ----

// The parameter of an end node of a curve mid-node's edge.
double curve_end_t(const vmesh_curve_rec* c, const vmesh_node_rec* end) {
  // A node on the curve carries its own parameter. A vertex has to be looked up on the curve
  // first, and only then is it compared with the two ends, which stand for 0 and 1.
  if (end->type == VMESH_CURVE && end->param != nullptr) return end->param[0];
  if (end->type == VMESH_VERTEX) {
    const auto* vertex = static_cast<const vmesh_vertex_rec*>(end->entity);
    double t = 0.0;
    if (vmesh_search_curve_vertex_t(c, vertex, &t) != 0) return t;
    if (vertex == c->vertex1) return 0.0;
    if (vertex == c->vertex2) return 1.0;
  }
  unexpected();
}

// A node with a stored parameter keeps its place and at most gains a tangent. One without is a
// mid-node: its parameter is estimated from the ends of its edge and refined by projection, which
// also gives the tangent and the point on the curve.
void settle_curve_node(vmesh_node_rec* n, node_data& d, int spec) {
  const auto* c = static_cast<const vmesh_curve_rec*>(n->entity);
  const vmesh_mesh_entity_rec* facts = vmesh_get_mesh_entity(c);
  const bool want_tangent = (spec & VMESH_OUT_TANGENT) != 0, want_param = (spec & VMESH_OUT_PARAMS) != 0;
  if (n->param != nullptr) {
    d.t = n->param[0];
    if (!want_tangent) return;
    if (c->straight != 0) copy(d.vector, c->direction);
    else if (facts->no_tangent == 0) vmesh_get_curve_unit_tangent(c, d.t, d.vector);
    return;
  }
  if (facts->no_tangent != 0) return;
  // The projection is worth its cost only if a value was asked for or the node may have to move; a
  // straight curve gives no reason to move it.
  if (!(want_tangent || want_param || (conforming() && c->straight == 0))) return;
  // The tangent of a straight curve is the same everywhere, so without a request for parameters no
  // projection is needed.
  if (c->straight != 0 && !want_param) {
    copy(d.vector, c->direction);
    return;
  }
  const vmesh_edge_rec* e = first_edge(n);
  if (e == nullptr) unexpected();
  // The mean of the end parameters is the starting guess: ends at 0.2 and 0.4 give 0.3.
  d.t = 0.5 * (curve_end_t(c, e->node[0]) + curve_end_t(c, e->node[1]));
  double P[3];
  // For an edge spanning the whole curve the chord can be far from the curve. With the chord
  // middle at height 0 and the curve point at height 1, the projection starts from height 0.5.
  vmesh_get_curve_point(c, d.t, P);
  // A single edge between the two vertices: start halfway between chord and curve.
  if (e->node[0]->type == VMESH_VERTEX && e->node[1]->type == VMESH_VERTEX && std::fabs(d.t - 0.5) < 0.001)
    for (int j = 0; j < 3; ++j) n->point[j] = 0.5 * (P[j] + n->point[j]);
  double Q[3];
  // The copy is taken after the halfway step above, so the projection works from the adjusted
  // point.
  const double X[3] = {n->point[0], n->point[1], n->point[2]};
  vmesh_project_point_curve(c, &d.t, d.vector, Q, X, tolerance(), 1e-6);
  // An entity marked keep has its parameter and tangent computed like the others, but its node is
  // not moved onto the curve.
  if (conforming() && facts->keep == 0) copy(n->point, Q);
}

// ---- surfaces ----

// The parameters of a vertex node on the surface, found through the vertex's physical
// parent, else through the first vertex merged into the node for which they are found.
bool vertex_node_uv(vmesh_surface_rec* s, const vmesh_node_rec* n, double* u, double* v) {
  // If neither the vertex nor a merged one is found, the caller gets false and must not use the
  // parameters.
  double uv[2] = {0.0, 0.0};
  bool found = vmesh_get_surface_vertex_uv_physical_parent(s, static_cast<vmesh_vertex_rec*>(n->entity), uv) == 1;
  // The loop condition tests found first, so the merged nodes are consulted only after the node's
  // own vertex has failed, and the search ends at the first hit.
  for (vmesh_list_rec* l = vmesh_get_slaves_of(n); !found && l != nullptr; l = l->next) {
    const auto* merged = static_cast<const vmesh_node_rec*>(l->item);
    if (merged != nullptr && merged->type == VMESH_VERTEX)
      found = vmesh_get_surface_vertex_uv_physical_parent(s, static_cast<vmesh_vertex_rec*>(merged->entity), uv) == 1;
  }
  *u = uv[0], *v = uv[1];
  return found;
}

// The sub-range of `target` that `curve` covers through its parent links.
bool covered_range(const vmesh_curve_rec* curve, const vmesh_curve_rec* target, double* a, double* b) {
  *a = 0.0, *b = 1.0;
  // Each step re-expresses the range in the parameter of the next parent. A curve on 0.5 to 1 of a
  // parent that itself covers 0 to 0.5 of the target gives first 0.5 to 1, then 0.25 to 0.5.
  for (const vmesh_curve_rec* c = curve; c != target; c = c->parent_curve->curve) {
    // The chain ended without meeting the target, so the range reached so far refers to some other
    // curve and the result is false.
    if (c->parent_curve == nullptr || c->parent_curve->curve == nullptr) return false;
    const double t0 = c->parent_curve->t0, t1 = c->parent_curve->t1;
    *a = t0 + *a * (t1 - t0), *b = t0 + *b * (t1 - t0);
  }
  return true;
}

// Tries the four boundary curves first, then a parameter line of the surface. False means neither
// applies, and node_uv then falls back on the closest point.
bool curve_node_uv(const vmesh_surface_rec* s, const vmesh_node_rec* n, double* u, double* v) {
  auto* curve = static_cast<vmesh_curve_rec*>(n->entity);
  const double t = n->param != nullptr ? n->param[0] : 0.0;
  for (int k = 0; k < 4; ++k) {
    vmesh_curve_rec* bc = s->curve[k];
    // A side may be only a piece of the node's curve, so it is matched through its physical parent
    // rather than by pointer alone.
    if (bc == nullptr || vmesh_get_physical_parent_curve(bc) != curve) continue;
    double a = 0.0, b = 1.0;
    if (bc != curve && !covered_range(bc, curve, &a, &b)) continue;
    // The range is the divisor below, so an empty or backward one is stopped here.
    if (b - a < 1e-9) unexpected();
    // Several sides can be pieces of the same curve. A node outside this piece, or exactly on its
    // end, is left for another side to claim.
    if (bc != curve && !(a < t && t < b)) continue;
    // Rescales the curve parameter to the side: with a piece covering 0.25 to 0.75, t = 0.375
    // gives 0.25, and 0.75 if the side runs reversed.
    double p = (t - a) / (b - a);
    if (s->reversed[k] != 0) p = 1.0 - p;
    // The order must match s->curve: sides 0 and 2 run along u at v = 0 and 1, sides 1 and 3 run
    // along v at u = 0 and 1.
    const double side[4][2] = {{p, 0.0}, {0.0, p}, {p, 1.0}, {1.0, p}};
    *u = side[k][0], *v = side[k][1];
    return true;
  }
  // For a curve lying on a line of constant u or v, that coordinate is fixed and the curve's own
  // parameter serves as the other one.
  const vmesh_parent_surface_rec* line = curve->parent_surface;
  if (line != nullptr && line->surface == s) {
    if (std::fabs(line->uA - line->uB) <= 1e-9) return *u = line->uA, *v = t, true;
    if (std::fabs(line->vA - line->vB) <= 1e-9) return *u = t, *v = line->vA, true;
  }
  return false;
}

// Gives the parameters of one surrounding node, which settle_sheet_node averages. It either fills
// both values or raises an error, so the caller has nothing to check.
void node_uv(const vmesh_surface_rec* s, int own_type, const vmesh_node_rec* n, double* u, double* v) {
  // Stored parameters count only when the node has the type being settled; on a curve node the
  // same field holds a curve parameter, not a u, v pair.
  if (n->type == own_type && n->param != nullptr) {
    *u = n->param[0], *v = n->param[1];
    return;
  }
  if (n->type == VMESH_VERTEX) {
    if (!vertex_node_uv(const_cast<vmesh_surface_rec*>(s), n, u, v)) unexpected();
    // A negative coordinate is no position in the 0 to 1 range, so the middle is taken for it
    // alone: (-1, 0) becomes (0.5, 0).
    if (*u < 0.0) *u = 0.5;
    if (*v < 0.0) *v = 0.5;
    return;
  }
  if (n->type == VMESH_CURVE && curve_node_uv(s, n, u, v)) return;
  // Only curve nodes may go on to the closest-point search. Any other type here has no known
  // relation to the surface.
  if (n->type != VMESH_CURVE) unexpected();
  // On neither a boundary curve nor a parameter line: the parameters of its closest point
  // on the surface.
  double uv[2];
  vmesh_get_surface_point_square_distance(s, n->point, uv);
  *u = uv[0], *v = uv[1];
}

// Marks the offending point unless the run is already terminating, then raises the error with the
// parameters converted to the surface's own range, not the 0 to 1 values used internally.
[[noreturn]] void bad_parameterisation(const vmesh_surface_rec* s, double u, double v, const double* P) {
  if (vmesh_model.run_terminating == 0) {
    vmesh_mark_error_point(P, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, "vmesh_store_node", "%ld %f %f", static_cast<long>(s->id),
              vmesh_map_surface_u(s, u), vmesh_map_surface_v(s, v));
}

// The mean of the mid-nodes of the element's edges between the listed node pairs.
template <class R, class F>
void mean_of_mids(const R* r, int count, F lookup, double* out) {
  out[0] = out[1] = out[2] = 0.0;
  for (int i = 0; i < count; ++i) {
    const vmesh_edge_rec* e = lookup(r, r->node[i], r->node[(i + 1) % count]);
    const vmesh_node_rec* mid = e != nullptr ? vmesh_edge_midnode(e) : nullptr;
    if (mid == nullptr) unexpected();
    for (int j = 0; j < 3; ++j) out[j] += mid->point[j] / count;
  }
}

// The centre of a quad of a surface, patch or shell from its edge mid-nodes.
void place_quad_centre(vmesh_node_rec* n, const vmesh_quad_rec* q, int mapped, int message, const void* entity) {
  double m[4][3];
  // Entry i belongs to the side from node i to node i + 1, so entries 0 and 2, and 1 and 3, come
  // from opposite sides. The planes below rely on that pairing.
  for (int i = 0; i < 4; ++i) {
    const vmesh_edge_rec* e = vmesh_get_quad_edge(q, q->node[i], q->node[(i + 1) % 4]);
    const vmesh_node_rec* mid = e != nullptr ? vmesh_edge_midnode(e) : nullptr;
    if (mid == nullptr) unexpected();
    copy(m[i], mid->point);
  }
  if (mapped == 0) {
    for (int j = 0; j < 3; ++j) n->point[j] = 0.25 * (m[0][j] + m[1][j] + m[2][j] + m[3][j]);
    return;
  }
  // Each pair of opposite mid-nodes defines a plane through its midpoint p with the connecting
  // vector d as normal. The centre is placed where both planes meet.
  double p1[3], d1[3], p2[3], d2[3];
  for (int j = 0; j < 3; ++j) {
    p1[j] = 0.5 * (m[0][j] + m[2][j]), d1[j] = m[2][j] - m[0][j];
    p2[j] = 0.5 * (m[1][j] + m[3][j]), d2[j] = m[3][j] - m[1][j];
  }
  const auto zero_quality = [&] {
    // The flag has to be set before the error is raised, since control does not come back
    // afterwards.
    vmesh_output_state.zero_quality_detected = 1;
    VMESH_ERROR(VMESH_MANIP_ERROR, message, "vmesh_store_node", "%ld %ld", static_cast<long>(q->id),
                static_cast<long>(*static_cast<const int32_t*>(entity)));
  };
  // Squared lengths are compared with the squared tolerance. Coinciding opposite mid-nodes leave a
  // plane without a direction.
  if (dot(d1, d1) < vmesh_model.eps2 || dot(d2, d2) < vmesh_model.eps2) zero_quality();
  normalise(d1, 0.0);
  normalise(d2, 0.0);
  double normal[3], c[3];
  if (vmesh_get_quad_entity_normal(q, normal) != nullptr) {
    cross(d1, d2, c);
    // The two directions must turn the same way as the entity normal. In a unit square numbered
    // anticlockwise, d1 = (0, 1) and d2 = (-1, 0) give +1 along the normal; a negative value means
    // the quad is turned over.
    if (dot(c, normal) < 0.0) zero_quality();
  }
  double Z[3], X[3], D[3];
  // Two planes meet in a line, not a point, so the mean of the two midpoints is passed along to
  // pick the place on that line.
  for (int j = 0; j < 3; ++j) Z[j] = 0.5 * (p1[j] + p2[j]);
  if (vmesh_get_plane_plane_intersection(p1, d1, p2, d2, Z, X, D) == 0) unexpected();
  copy(n->point, X);
}

// Settles a centre node of a face or quad and gives the nodes that count for its
// parameters; returns their number.
int centre_nodes(vmesh_node_rec* n, bool place, int mapped, int message, vmesh_node_rec** counted) {
  // No origin element means an edge mid-node. There is nothing to place, and the two ends of its
  // edge supply the parameters.
  if (n->origin == nullptr) {
    const vmesh_edge_rec* e = first_edge(n);
    if (e == nullptr) unexpected();
    counted[0] = e->node[0], counted[1] = e->node[1];
    return 2;
  }
  if (n->origin->type == VMESH_ELEM_FACE) {
    const auto* f = static_cast<const vmesh_face_rec*>(n->origin->elem);
    // The mean uses the mid-nodes as they stand at this moment, so edge mid-nodes must be settled
    // before the face centre if it is to follow their moved positions.
    if (place) {
      vmesh_node_rec* const* c = f->node;
      const vmesh_edge_rec* e[3] = {vmesh_get_face_edge(f, c[1], c[2]), vmesh_get_face_edge(f, c[2], c[0]),
                                    vmesh_get_face_edge(f, c[0], c[1])};
      const vmesh_node_rec* mid[3] = {vmesh_edge_midnode(e[0]), vmesh_edge_midnode(e[1]), vmesh_edge_midnode(e[2])};
      for (int j = 0; j < 3; ++j) n->point[j] = (mid[0]->point[j] + mid[1]->point[j] + mid[2]->point[j]) / 3.0;
    }
    for (int i = 0; i < 3; ++i) counted[i] = f->node[i];
    return 3;
  }
  if (n->origin->type == VMESH_ELEM_QUAD) {
    const auto* q = static_cast<const vmesh_quad_rec*>(n->origin->elem);
    if (place) place_quad_centre(n, q, mapped, message, n->entity);
    // A quad fills four entries, the largest case, so the caller's array must have room for four.
    for (int i = 0; i < 4; ++i) counted[i] = q->node[i];
    return 4;
  }
  unexpected();
}

// Surface and shell nodes: s the surface the parameters belong to, own_type the node
// type whose stored parameters are on s.
void settle_sheet_node(vmesh_node_rec* n, node_data& d, int spec, const vmesh_surface_rec* s,
                       const vmesh_mesh_entity_rec* facts, int message, bool has_no_normal) {
  const bool want_normal = (spec & VMESH_OUT_NORMAL) != 0, want_param = (spec & VMESH_OUT_PARAMS) != 0;
  const bool flat = facts->planar != 0;
  if (n->param != nullptr) {
    d.u = n->param[0], d.v = n->param[1];
    if (!want_normal) return;
    if (flat) copy(d.vector, facts->normal);
    else if (!(has_no_normal && facts->no_normal != 0)) vmesh_get_surface_normal(s, d.u, d.v, d.vector);
    return;
  }
  vmesh_node_rec* counted[4];
  // This comes before the early returns because it also places the centre from its edge mid-nodes,
  // which is needed even where no projection follows.
  const int count = centre_nodes(n, conforming() || want_param, facts->mapped, message, counted);
  if (has_no_normal && facts->no_normal != 0) return;
  // On a planar entity -B alone calls for no projection; the mean of mid-nodes in a plane already
  // lies in it.
  if (!(want_normal || want_param || (conforming() && !flat))) return;
  if (flat && !want_param) {
    copy(d.vector, facts->normal);
    return;
  }
  double u = 0.0, v = 0.0;
  // The mean over the surrounding nodes is the starting guess for the projection: two ends at u =
  // 0.2 and u = 0.6 give 0.4.
  for (int i = 0; i < count; ++i) {
    double ui = 0.0, vi = 0.0;
    node_uv(s, n->type, counted[i], &ui, &vi);
    u += ui / count, v += vi / count;
  }
  double P[3], Su[3], Sv[3];
  vmesh_get_surface_point(s, u, v, P);
  const double lu = vmesh_get_surface_u_tangent(s, u, v, Su), lv = vmesh_get_surface_v_tangent(s, u, v, Sv);
  // A tangent of zero length leaves no normal and no usable direction for the projection.
  if (lu <= 0.0 || lv <= 0.0) bad_parameterisation(s, u, v, P);
  if (flat) {
    copy(d.vector, facts->normal);
  } else {
    double a[3], b[3];
    // Copies are normalised because Su and Sv are still handed to the projection with their true
    // lengths.
    copy(a, Su), copy(b, Sv);
    normalise(a, 0.0), normalise(b, 0.0);
    cross(a, b, d.vector);
    // For unit vectors the cross product has the length of the sine of their angle, so 1e-20 on
    // the square rejects tangents whose sine is below 1e-10.
    if (!normalise(d.vector, 1e-20)) bad_parameterisation(s, u, v, P);
  }
  const double X[3] = {n->point[0], n->point[1], n->point[2]};
  double uv[2] = {u, v}, normal[3];
  copy(normal, d.vector);
  vmesh_project_point_surface(s, uv, normal, Su, Sv, P, X, tolerance(), 1e-6, 0);
  d.u = uv[0], d.v = uv[1];
  // As with curves, a kept entity gets its parameters but its nodes stay where they are.
  if (conforming() && facts->keep == 0) copy(n->point, P);
}

// ---- patches ----

struct plane_frame {
  // The frame belongs to the patch named here and is rebuilt only when a node of another patch
  // arrives, so consecutive nodes of one patch share it.
  const void* patch = nullptr;
  double p0[3] = {}, e1[3] = {}, e2[3] = {};
  // Squared lengths of e1 and e2, used as divisors.
  double l1 = 1.0, l2 = 1.0;
} frame;

void settle_patch_node(vmesh_node_rec* n, node_data& d, int spec) {
  const vmesh_mesh_entity_rec* facts = vmesh_get_mesh_entity(n->entity);
  if (n->param != nullptr) {
    d.u = n->param[0], d.v = n->param[1];
  } else {
    vmesh_node_rec* counted[4];
    // Called here only to place the centre; the counted nodes are not used, since patch parameters
    // come from coordinates instead.
    if (n->origin != nullptr) centre_nodes(n, conforming(), facts->mapped, 7125, counted);
    if ((spec & VMESH_OUT_PARAMS) != 0 && facts->surface != nullptr) {
      if (frame.patch != n->entity) {
        const vmesh_surface_rec* s = facts->surface;
        // The first three control points span the frame: a is its origin, a to b the u direction
        // and a to c the v direction.
        const vmesh_ctrl_point_rec *a = s->ctrl_net[0], *b = s->ctrl_net[1], *c = s->ctrl_net[2];
        frame.patch = n->entity;
        frame.p0[0] = a->x, frame.p0[1] = a->y, frame.p0[2] = a->z;
        frame.e1[0] = b->x - a->x, frame.e1[1] = b->y - a->y, frame.e1[2] = b->z - a->z;
        frame.e2[0] = c->x - a->x, frame.e2[1] = c->y - a->y, frame.e2[2] = c->z - a->z;
        frame.l1 = dot(frame.e1, frame.e1), frame.l2 = dot(frame.e2, frame.e2);
      }
      double X[3];
      for (int j = 0; j < 3; ++j) X[j] = n->point[j] - frame.p0[j];
      // Dividing by the squared length makes the end of each axis 1: with e1 = (2, 0, 0), a node 1
      // along it gives 2 / 4 = 0.5.
      d.u = dot(frame.e1, X) / frame.l1, d.v = dot(frame.e2, X) / frame.l2;
    }
  }
  if ((spec & VMESH_OUT_NORMAL) == 0) return;
  if (facts->planar != 0) {
    copy(d.vector, facts->normal);
    return;
  }
  // On a curved patch the normal is gathered from the faces and quads around the node's edges. An
  // element reached through two of those edges counts twice, and one without a valid normal is
  // skipped.
  double sum[3] = {}, normal[3];
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    for (const vmesh_face_rec* f : vmesh_edge_faces(e))
      if (vmesh_get_face_normal(f, normal) > 0.0)
        for (int j = 0; j < 3; ++j) sum[j] += normal[j];
    for (vmesh_record_list_rec* q = vmesh_edge_quads(e); q != nullptr; q = q->next)
      if (vmesh_get_quad_normal(static_cast<const vmesh_quad_rec*>(q->item), normal) > 0.0)
        for (int j = 0; j < 3; ++j) sum[j] += normal[j];
  }
  // A centre node without edges takes the normal of the element it lies in.
  if (n->edges == nullptr && n->origin != nullptr) {
    if (n->origin->type == VMESH_ELEM_FACE)
      vmesh_get_face_normal(static_cast<const vmesh_face_rec*>(n->origin->elem), sum);
    else if (n->origin->type == VMESH_ELEM_QUAD)
      vmesh_get_quad_normal(static_cast<const vmesh_quad_rec*>(n->origin->elem), sum);
  }
  // If the normals cancel out, the output vector stays zero.
  if (normalise(sum, 0.0)) copy(d.vector, sum);
}

// ---- regions ----

void mean_of_edge_mids(vmesh_node_rec* n) {
  double sum[3] = {};
  int count = 0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    // The master edge must be used here, because only its mid-node field really holds a node.
    const vmesh_edge_rec* e = effective(static_cast<vmesh_edge_rec*>(l->item));
    const vmesh_node_rec* mid = vmesh_edge_midnode(e);
    if (mid == nullptr) continue;
    for (int j = 0; j < 3; ++j) sum[j] += mid->point[j];
    ++count;
  }
  // With no mid-node found the coordinates stay as they are, which also avoids a division by zero.
  if (count == 0) return;
  for (int j = 0; j < 3; ++j) n->point[j] = sum[j] / count;
}

// Edges inside a region fall to the default and count as straight, so only edges on a non-straight
// curve or a non-planar sheet ask for the plane construction.
bool curved(const vmesh_edge_rec* e) {
  switch (e->type) {
    case VMESH_CURVE: return static_cast<const vmesh_curve_rec*>(e->entity)->straight == 0;
    case VMESH_SURFACE:
    case VMESH_PATCH:
    case VMESH_SHELL: return vmesh_get_mesh_entity(e->entity)->planar == 0;
    default: return false;
  }
}

// The centre of a quad of an extruded or mapped region: the mean of the edge mid-nodes
// unless an edge lies on curved geometry, then the crossing of the mid-planes.
void place_region_quad_centre(vmesh_node_rec* n) {
  bool intersect = false;
  vmesh_edge_rec* edges[4] = {};
  int count = 0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    intersect = intersect || curved(e);
    // At most four edges are kept, in list order. Entries 0 and 2 are treated as opposite below,
    // while the curvature test above looks at every edge in the list.
    if (count < 4) edges[count++] = effective(e);
  }
  if (!intersect || count < 4) {
    mean_of_edge_mids(n);
    return;
  }
  double m[4][3];
  for (int i = 0; i < 4; ++i) {
    const vmesh_node_rec* mid = vmesh_edge_midnode(edges[i]);
    if (mid == nullptr) unexpected();
    copy(m[i], mid->point);
  }
  double p1[3], d1[3], p2[3], d2[3];
  for (int j = 0; j < 3; ++j) {
    p1[j] = 0.5 * (m[0][j] + m[2][j]), d1[j] = m[2][j] - m[0][j];
    p2[j] = 0.5 * (m[1][j] + m[3][j]), d2[j] = m[3][j] - m[1][j];
  }
  // Unlike place_quad_centre, a collapsed quad in a region does not stop the run: the node gets
  // the plain mean and the zero quality is only recorded.
  if (dot(d1, d1) < vmesh_model.eps2 || dot(d2, d2) < vmesh_model.eps2) {
    for (int j = 0; j < 3; ++j) n->point[j] = 0.25 * (m[0][j] + m[1][j] + m[2][j] + m[3][j]);
    vmesh_output_state.zero_quality_detected = 1;
    return;
  }
  double Z[3], X[3], D[3];
  for (int j = 0; j < 3; ++j) Z[j] = 0.5 * (p1[j] + p2[j]);
  if (vmesh_get_plane_plane_intersection(p1, d1, p2, d2, Z, X, D) == 0) unexpected();
  copy(n->point, X);
}

// The first call for a node must leave add false so that its old coordinates are cleared; later
// calls add to the sum. The weights of all calls together have to make 1.
void weighted(double* out, vmesh_node_rec* const* nodes, int count, double w, bool add = false) {
  if (!add) out[0] = out[1] = out[2] = 0.0;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < 3; ++j) out[j] += w * nodes[i]->point[j];
}

void place_hexa_bubble(vmesh_node_rec* n, const vmesh_hexa_rec* h) {
  const vmesh_mesh_entity_rec* facts = vmesh_get_mesh_entity(h->entity);
  // The face nodes are paired so that each pair belongs to opposite faces, giving one mid-plane
  // per pair.
  const int pairs[3][2] = {{0, 1}, {2, 4}, {3, 5}};
  double m[3][3], d[3][3];
  bool degenerate = false;
  for (int k = 0; k < 3; ++k) {
    const double* a = h->face_node[pairs[k][0]]->point;
    const double* b = h->face_node[pairs[k][1]]->point;
    for (int j = 0; j < 3; ++j) m[k][j] = 0.5 * (a[j] + b[j]), d[k][j] = b[j] - a[j];
    degenerate = degenerate || dot(d[k], d[k]) < vmesh_model.eps2;
  }
  const bool plain = facts->extruded == 0 && facts->mapped == 0;
  if (plain || degenerate) {
    // The mean of the three midpoints equals the mean of all six face nodes.
    for (int j = 0; j < 3; ++j) n->point[j] = (m[0][j] + m[1][j] + m[2][j]) / 3.0;
    // Only an extruded or mapped region needed the planes, so only there does a collapsed
    // direction count as zero quality.
    if (!plain) vmesh_output_state.zero_quality_detected = 1;
    return;
  }
  for (int k = 0; k < 3; ++k) normalise(d[k], 0.0);
  double X[3];
  // Three planes meet in a single point, so no reference point is needed as it is for a quad.
  if (vmesh_get_three_plane_intersection(m[0], d[0], m[1], d[1], m[2], d[2], X) == 0) unexpected();
  copy(n->point, X);
}

void settle_region_node(vmesh_node_rec* n) {
  // Only centre nodes are moved, and only with -B; edge mid-nodes inside a region have no origin
  // element and keep their coordinates.
  if (!conforming() || n->origin == nullptr) return;
  void* elem = n->origin->elem;
  switch (n->origin->type) {
    case VMESH_ELEM_FACE: mean_of_edge_mids(n); break;
    case VMESH_ELEM_QUAD: {
      const vmesh_mesh_entity_rec* r = vmesh_get_mesh_entity(n->entity);
      if (r->extruded == 0 && r->mapped == 0) mean_of_edge_mids(n);
      else place_region_quad_centre(n);
      break;
    }
    case VMESH_ELEM_TETRA: {
      const auto* t = static_cast<vmesh_tetra_rec*>(elem);
      const vmesh_tetra_extra_rec* x = vmesh_find_tetra_extra(t);
      // The face nodes of a tetra live in a separate extra record, without which its centre cannot
      // be formed.
      if (x == nullptr) unexpected();
      weighted(n->point, x->face_node, 4, 0.25);
      break;
    }
    case VMESH_ELEM_PYRAM: {
      const auto* p = static_cast<vmesh_pyram_rec*>(elem);
      // The weights add up to one: 0.25 for node 4, 0.375 for face node 0 and 4 x 0.09375 = 0.375
      // for the other four.
      weighted(n->point, &p->node[4], 1, 0.25);
      weighted(n->point, &p->face_node[0], 1, 0.375, true);
      weighted(n->point, &p->face_node[1], 4, 0.09375, true);
      break;
    }
    case VMESH_ELEM_WEDGE: {
      const auto* w = static_cast<vmesh_wedge_rec*>(elem);
      // In an extruded region only face nodes 2 to 4 count. Otherwise nodes 0 and 1 share half the
      // weight, 2 x 0.25, and the other three share the rest.
      if (vmesh_get_mesh_entity(w->entity)->extruded != 0) {
        weighted(n->point, &w->face_node[2], 3, 1.0 / 3.0);
      } else {
        weighted(n->point, &w->face_node[0], 2, 0.25);
        weighted(n->point, &w->face_node[2], 3, 0.5 / 3.0, true);
      }
      break;
    }
    case VMESH_ELEM_HEXA: place_hexa_bubble(n, static_cast<vmesh_hexa_rec*>(elem)); break;
    default: unexpected();
  }
}

}  // namespace

// First settles the node according to its type, which may change its coordinates, and only then
// writes it, followed by its entity, nodal data and selection. Face and volume centres are built
// from other nodes' current points, so those nodes should have passed through here earlier.
void vmesh_store_node(void* record) {
  auto* n = static_cast<vmesh_node_rec*>(record);
  // A node without an id is not part of the output and does not advance the progress count either.
  if (n->id == 0) return;
  const int spec = vmesh_get_output_spec();
  node_data d;
  switch (n->type) {
    case VMESH_VERTEX: break;
    case VMESH_CURVE: settle_curve_node(n, d, spec); break;
    case VMESH_SURFACE: {
      const auto* s = static_cast<const vmesh_surface_rec*>(n->entity);
      settle_sheet_node(n, d, spec, s, vmesh_get_mesh_entity(s), 7124, true);
      break;
    }
    case VMESH_PATCH: settle_patch_node(n, d, spec); break;
    case VMESH_SHELL: {
      const vmesh_mesh_entity_rec* facts = vmesh_get_mesh_entity(n->entity);
      if (facts->surface == nullptr) unexpected();
      // The facts are copied because keep has to come from the supporting surface; writing it into
      // the shared record would change the shell itself.
      vmesh_mesh_entity_rec shell = *facts;
      shell.keep = vmesh_get_mesh_entity(facts->surface)->keep;
      settle_sheet_node(n, d, spec, facts->surface, &shell, 7126, false);
      break;
    }
    case VMESH_REGION: settle_region_node(n); break;
    default: vmesh_step_output_progress(); return;
  }
  const vmesh_output_entity_rec own = vmesh_get_output_entity(n->type, n->entity);
  zelto_output_node(n->id, n->point[0], n->point[1], n->point[2]);
  zelto_set_output_entity(static_cast<int16_t>(n->type), own.id, own.property);
  if ((spec & VMESH_OUT_SECONDARY) != 0) {
    vmesh_output_node_secondary_classification(n);
    // The selection falls back on the recorded entity: that must be the node's own.
    zelto_set_output_entity(static_cast<int16_t>(n->type), own.id, own.property);
  }
  if (n->type == VMESH_CURVE) {
    const auto* c = static_cast<const vmesh_curve_rec*>(n->entity);
    if ((spec & VMESH_OUT_TANGENT) != 0) zelto_output_node_tangent(d.vector[0], d.vector[1], d.vector[2]);
    // On a reversed curve the parameter is mirrored before it is placed between t_start and t_end:
    // 0.25 becomes 0.75.
    if ((spec & VMESH_OUT_PARAMS) != 0)
      zelto_output_node_curve_param(vmesh_interpolate_value(c->reversed != 0 ? 1.0 - d.t : d.t, c->t_start, c->t_end));
  } else if (n->type == VMESH_SURFACE || n->type == VMESH_PATCH || n->type == VMESH_SHELL) {
    if ((spec & VMESH_OUT_NORMAL) != 0) zelto_output_node_normal(d.vector[0], d.vector[1], d.vector[2]);
    if ((spec & VMESH_OUT_PARAMS) != 0) {
      double u = d.u, v = d.v;
      // Only surface nodes are converted to the surface's own parameter range; patch and shell
      // parameters go out as computed.
      if (n->type == VMESH_SURFACE) {
        const auto* s = static_cast<const vmesh_surface_rec*>(n->entity);
        u = vmesh_map_surface_u(s, u), v = vmesh_map_surface_v(s, v);
      }
      zelto_output_node_surface_params(u, v);
    }
  }
  zelto_add_node_to_selection(n->id, own.node_prop);
  vmesh_step_output_progress();
}
