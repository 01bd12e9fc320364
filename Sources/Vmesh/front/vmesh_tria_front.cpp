// The triangular advancing front of a surface, patch or shell: seeding from the boundary
// curves, one step per front edge (ideal point, node choice, closeness and fold checks,
// the face and its Delaunay swap, the front update) over the growing edge listing.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_front_private.h"

// Advances a front of open edges over the current entity, one triangle per step. The boundary
// curves are stepped first, then the entity's own edge listing, which grows as update_side adds
// sides, until its end is reached. vmesh_generate_face loads the edge into the shared record
// vmesh_front, finds a point or node, checks it, builds the face and updates open sides and front
// counts. Since helpers read that record instead of arguments, F.side must be set before a step
// and set_up_edge must run before the other helpers.
vmesh_surface_front_rec vmesh_front;

using namespace vmesh_front_detail;

namespace vmesh_front_detail {

// Gives the normal at a node, or false when a curved entity's node has no position record. A
// flagged record has no usable normal, so it is evaluated 5 percent of the way towards uv: from u
// = 0 towards 0.4 that is u = 0.02.
bool node_normal(const vmesh_node_rec* node, const double uv[2], double n[3]) {
  if (vmesh_current.planar == 1) {
    copy3(n, vmesh_current.normal);
    return true;
  }
  const vmesh_position_rec* r = node->position;
  if (r != nullptr && r->flag == 0) {
    copy3(n, r->n);
    return true;
  }
  if (r == nullptr) return false;
  const double u = r->u + 0.05 * (uv[0] - r->u), v = r->v + 0.05 * (uv[1] - r->v);
  return vmesh_get_surface_normal(vmesh_current.surface, u, v, n) == 1;
}

// Message numbers come in threes, for surface, patch and shell, so base 3589 becomes 3590 on a
// patch and 3591 on a shell.
int kind_offset() { return vmesh_current.type == VMESH_PATCH ? 1 : vmesh_current.type == VMESH_SHELL ? 2 : 0; }

// Marks the entity, the given nodes and edge, and the place of an error before it is raised. It
// does nothing once the run is terminating; null arguments are skipped.
void enter_error(const double point[3], double size, vmesh_node_rec* n1, vmesh_node_rec* n2, vmesh_edge_rec* edge) {
  if (vmesh_model.run_terminating != 0) return;
  if (vmesh_current.type == VMESH_PATCH)
    vmesh_add_error_patch(vmesh_current.entity);
  else if (vmesh_current.type == VMESH_SHELL)
    vmesh_add_error_shell(vmesh_current.entity);
  else
    vmesh_add_error_surface(vmesh_current.entity);
  if (n1 != nullptr) vmesh_add_error_node(n1);
  if (n2 != nullptr) vmesh_add_error_node(n2);
  if (edge != nullptr) vmesh_add_error_edge(edge);
  if (point != nullptr) vmesh_mark_error_point(point, size);
}

void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }

}  // namespace vmesh_front_detail

namespace {

const char* const kStep = "vmesh_generate_face";

vmesh_surface_front_rec& F = vmesh_front;

bool curvature_violation() { return vmesh_settings.o.curvature_violation != 0; }


// ---- seeding ----

vmesh_edge_rec* listed_edge(void* item) { return *static_cast<vmesh_edge_rec**>(item); }

// The step routine of the front being run.
void (*step_routine)(void* item, void* data) = vmesh_generate_face;

void step_listing(vmesh_pool_rec* listing, int side, bool backward) {
  if (listing == nullptr) return;
  // Pool items count from 1, so walking three edges backward visits 3, 2, 1. The side is set anew
  // for every item because the step takes its slot and end nodes from it.
  const int count = listing->count;
  for (int k = 1; k <= count; ++k) {
    F.side = side;
    step_routine(vmesh_get_pool_item_at(listing, backward ? count - k + 1 : k), nullptr);
  }
}

// Runs one side of a curve. Side 1 swaps the ends of each edge, and the listing is walked from its
// end to match that direction.
void step_curve(vmesh_curve_rec* c, bool forward) {
  if (forward) {
    c->side_mark_a = 1;
    step_listing(vmesh_get_curve_edge_listing(c), 0, false);
  } else {
    c->side_mark_b = 1;
    step_listing(vmesh_get_curve_edge_listing(c), 1, true);
  }
}

// Pass 0: curves of exactly 2 edges, pass 1: more than 2, pass 2: exactly 1; pass -1
// takes every curve.
bool in_pass(vmesh_curve_rec* c, int pass) {
  // A curve without edges has n = 0 and falls into none of the passes 0 to 2.
  if (c == nullptr || c->collapsed == 1) return false;
  if (pass < 0) return true;
  vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(c);
  const int n = edges != nullptr ? edges->count : 0;
  return pass == 0 ? n == 2 : pass == 1 ? n > 2 : n == 1;
}

bool live_curve(const vmesh_curve_rec* c) { return c->is_virtual != 1 && c->collapsed != 1; }

void seed_surface(vmesh_surface_rec* s, int pass) {
  for (int i = 3; i >= 0; --i) {
    vmesh_curve_rec* c = s->curve[i];
    if (!in_pass(c, pass)) continue;
    // Curves 0 and 3 run forward and 1 and 2 backward, each turned round by its reversed flag.
    const bool flag = s->reversed[i] == 1;
    step_curve(c, (i == 0 || i == 3) ? !flag : flag);
  }
  for (vmesh_list_rec* l = s->fixed_surfaces; l != nullptr; l = l->next) {
    auto* inner = static_cast<vmesh_surface_rec*>(l->item);
    if (inner->is_virtual == 1) continue;
    for (int i = 3; i >= 0; --i) {
      vmesh_curve_rec* c = inner->curve[i];
      if (!in_pass(c, pass)) continue;
      // An inner surface is a hole, so the directions are opposite to those of the outer boundary.
      // A side is stepped if its mark is already 1.
      const bool flag = (i == 0 || i == 3) ? inner->reversed[i] == 1 : inner->reversed[i] != 1;
      if (flag && c->side_mark_a == 1)
        step_curve(c, true);
      else if (!flag && c->side_mark_b == 1)
        step_curve(c, false);
    }
  }
  // A fixed curve lies inside the surface and has the front on both sides, so it is stepped once
  // each way, provided both marks are set.
  for (vmesh_list_rec* l = s->fixed_curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (!live_curve(c) || !in_pass(c, pass) || c->side_mark_a != 1 || c->side_mark_b != 1) continue;
    step_curve(c, true);
    step_curve(c, false);
  }
}

void seed_curve_lists(vmesh_list_rec* forward, vmesh_list_rec* backward, vmesh_list_rec** inner, int pass) {
  for (vmesh_list_rec* l = forward; l != nullptr; l = l->next)
    if (in_pass(static_cast<vmesh_curve_rec*>(l->item), pass)) step_curve(static_cast<vmesh_curve_rec*>(l->item), true);
  for (vmesh_list_rec* l = backward; l != nullptr; l = l->next)
    if (in_pass(static_cast<vmesh_curve_rec*>(l->item), pass))
      step_curve(static_cast<vmesh_curve_rec*>(l->item), false);
  for (bool forward_side : {true, false}) {
    // The list is reversed in both rounds, so it is walked once in each order and ends up as it
    // was found.
    vmesh_reverse_list(inner);
    for (vmesh_list_rec* l = *inner; l != nullptr; l = l->next) {
      auto* c = static_cast<vmesh_curve_rec*>(l->item);
      if (live_curve(c) && in_pass(c, pass)) step_curve(c, forward_side);
    }
  }
}


void start_entity() {
  vmesh_register_clean_up(vmesh_clean_up_face_discretization);
  // The whole shared record is cleared for the new entity, so the common normal has to be copied
  // after this line.
  vmesh_front = vmesh_surface_front_rec{};
  if (vmesh_current.planar == 1 || vmesh_current.type == VMESH_PATCH) copy3(F.n, vmesh_current.normal);
}

template <class E>
void seed_curve_bounded(E* e, int single_pass) {
  vmesh_reverse_list(&e->curves_neg);
  // A single pass runs with -1 and takes all curves at once; otherwise passes 0, 1 and 2 select
  // them by edge count.
  for (int pass = single_pass ? -1 : 0; pass < (single_pass ? 0 : 3); ++pass)
    seed_curve_lists(e->curves_pos, e->curves_neg, &e->fixed_curves, pass);
  vmesh_reverse_list(&e->curves_neg);
}

template <class E>
void mesh_curve_bounded(E* e, void (*mark)(E*, int), void (*fix)(int)) {
  // The order matters: the shared record is cleared and the boundary marked before seeding, the
  // seeded sides fill the edge listing that is walked next, and the marks are taken back last.
  start_entity();
  mark(e, 1);
  vmesh_step_entity_boundary(vmesh_generate_face, 0);
  vmesh_step_entity_edges(vmesh_generate_face);
  if (fix != nullptr) fix(0);
  mark(e, 0);
}

// ---- one step ----

struct step_rec {
  vmesh_edge_rec* edge = nullptr;
  // Where the projections start and what they give: parameters, point, derivatives, normal.
  double uv[2] = {}, P[3] = {}, Pu[3] = {}, Pv[3] = {}, nP[3] = {};
  // Unit direction from the edge's base point into the open side; the curved iteration turns it as
  // the normal changes.
  double d[3] = {};
  double n_singular[3] = {};
  // Becomes the position flag of a new node, so a failed projection marks that node's surface data
  // as unusable.
  int failed = 0;
  int boundary = 0;
  double v = 0.0;  // the distance aimed at
};

[[noreturn]] void raise_coarse(const double* point) {
  enter_error(point, 0.55 * F.N);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3651 + kind_offset(), kStep, "%d %e %e %e", vmesh_current.id, point[0], point[1],
              point[2]);
}

[[noreturn]] void raise_bad_parameterization(double u, double v) {
  enter_error(F.P0, 0.55 * F.N);
  const vmesh_surface_rec* s = vmesh_current.surface;
  VMESH_ERROR(VMESH_MANIP_ERROR, 3635, kStep, "%d %f %f", s->id, vmesh_map_surface_u(s, u), vmesh_map_surface_v(s, v));
}

// The edge, its nodes, sizes, base point and normal; the projection start.
bool set_up_edge(vmesh_edge_rec* edge, step_rec& st) {
  // Listings are not pruned as the front moves on, so finished items are passed over here: a
  // deleted edge with id 0, a suspended fold with a negative id, an edge with no open side, or one
  // whose slot on this side is filled.
  if (edge->id <= 0 || edge->open_sides == 0 || vmesh_edge_sides(edge) == nullptr ||
      vmesh_edge_sides(edge)->elem[F.side] != nullptr)
    return false;
  F.edge = edge;
  F.A = edge->node[F.side];
  F.B = edge->node[1 - F.side];
  copy3(F.a, F.A->point);
  copy3(F.b, F.B->point);
  F.sA = F.A->size, F.sB = F.B->size;
  // The harmonic mean leans to the smaller size, and the base point lies nearer the finer end.
  // With sizes 1 at A and 3 at B, N is 1.5 and P0 is a quarter of the way from A to B.
  F.N = 2.0 * F.sA * F.sB / (F.sA + F.sB);
  sub(F.b, F.a, F.e);
  F.L = norm(F.e);
  if (F.L <= 0.0) unexpected(kStep);
  for (int j = 0; j < 3; ++j) F.e[j] /= F.L, F.P0[j] = (F.sA * F.b[j] + F.sB * F.a[j]) / (F.sA + F.sB);
  const vmesh_position_rec* rA = F.A->position;
  const vmesh_position_rec* rB = F.B->position;
  if (rA == nullptr || rB == nullptr) unexpected(kStep);
  F.nA = rA->n, F.nB = rB->n;
  if (rA->flag == 1 || rB->flag == 1) {
    // At least one end has no usable normal, so the surface is evaluated midway between the ends.
    // A midpoint on the parameter border is moved inwards by 5 percent of the edge's extent in the
    // other parameter: along u = 0 from v = 0.2 to 0.6, u becomes 0.02.
    double u = 0.5 * (rA->u + rB->u), v = 0.5 * (rA->v + rB->v);
    if (u == 0.0) u += 0.05 * std::fabs(rB->v - rA->v);
    if (u == 1.0) u -= 0.05 * std::fabs(rB->v - rA->v);
    if (v == 0.0) v += 0.05 * std::fabs(rB->u - rA->u);
    if (v == 1.0) v -= 0.05 * std::fabs(rB->u - rA->u);
    const vmesh_surface_rec* s = vmesh_current.surface;
    const double lu = vmesh_get_surface_u_tangent(s, u, v, st.Pu);
    const double lv = vmesh_get_surface_v_tangent(s, u, v, st.Pv);
    if (lu == 0.0 || lv == 0.0) raise_bad_parameterization(u, v);
    if (vmesh_current.planar == 1) {
      copy3(F.n, vmesh_current.normal);
    } else if (vmesh_get_tangent_normal(st.Pu, st.Pv, lu, lv, F.n) < 1e-20) {
      raise_bad_parameterization(u, v);
    }
    // A flagged end borrows the edge normal by pointer, so nA or nB then refers to F.n itself and
    // would follow a later change of it.
    if (rA->flag == 1) F.nA = F.n;
    if (rB->flag == 1) F.nB = F.n;
    st.uv[0] = u, st.uv[1] = v;
    vmesh_get_surface_point(s, u, v, st.P);
    copy3(st.nP, F.n);
    return true;
  }
  if (vmesh_current.planar == 1) {
    copy3(F.n, vmesh_current.normal);
  } else {
    const double c = dot(F.nA, F.nB);
    // A cosine of -0.5 or less means the end normals differ by 120 degrees or more, too much for
    // an average to give a direction.
    if (c <= -0.5) raise_coarse(F.P0);
    // The factor brings the sum of the two unit normals to unit length. At a right angle c is 0
    // and f is 0.7071, against a sum of length 1.414. Nearly equal normals keep 0.5.
    double f = 0.5;
    if (c < 1.0 - vmesh_model.eps) f /= std::sqrt(0.5 * (c + 1.0));
    for (int j = 0; j < 3; ++j) F.n[j] = (F.nA[j] + F.nB[j]) * f;
  }
  st.uv[0] = rA->u, st.uv[1] = rA->v;
  copy3(st.P, F.a);
  copy3(st.Pu, rA->du);
  copy3(st.Pv, rA->dv);
  copy3(st.nP, F.nA);
  return true;
}

// The distance that the octree size w asks for instead of the height h.
double corrected_distance(double h, double w) {
  // With h = 0.866, N = 1 and w = 0.8, b is 1.066, q goes from 0.812 to 0.789 and the distance is
  // 0.683. The result stays between 0.625 h and 1.5 h; comparing h with 2b before dividing also
  // handles b at or below zero, where a large w leads.
  const double b = h + F.N - w;
  double q;
  if (w < F.N) {
    q = std::max(0.66666667, h / b);
    q = 1.0 - (1.0 - q) * 1.125;
  } else {
    q = h <= 2.0 * b ? h / b : 2.0;
    if (w > F.N) q = (q - 1.0) * 0.5 + 1.0;
  }
  return q * h;
}

// An ideal point near a narrow spike may lie out of the model: its size is then the one at
// the octree's border.
double size_at(const double* X) {
  vmesh_octant_rec* at = vmesh_mesh.root_octant;
  // The size is kept in the shared record as well: error marks take their radius from it and
  // delaunay_swap compares it with N.
  F.last_size = vmesh_get_octree_mesh_size(&at, X, 0);
  return F.last_size;
}

bool on_boundary(const double uv[2]) { return uv[0] == 0.0 || uv[0] == 1.0 || uv[1] == 0.0 || uv[1] == 1.0; }

// Projects P0 + t d onto the entity from the step's current position data.
void project(step_rec& st, double t, double tolerance) {
  double X[3];
  for (int j = 0; j < 3; ++j) X[j] = F.P0[j] + t * st.d[j];
  // The projection starts from the step's present parameters, point and normal and writes its
  // result back there, so successive calls continue from each other. The failure flag is set
  // afresh each time.
  st.failed = vmesh_clip_point_surface(vmesh_current.surface, st.uv, st.nP, st.Pu, st.Pv, st.P, X, tolerance, 0.0,
                                       0.1, 1, 0) == 0
                  ? 1
                  : 0;
  if (vmesh_current.planar == 1) copy3(st.nP, vmesh_current.normal);
}

[[noreturn]] void raise_at_P0(int number) {
  enter_error(F.P0, 0.55 * F.last_size);
  VMESH_ERROR(VMESH_MANIP_ERROR, number + kind_offset(), kStep, "%d %e %e %e", vmesh_current.id, F.P0[0], F.P0[1],
              F.P0[2]);
}

// On a curved entity the point is moved until it lies at the aimed distance.
void iterate_ideal_point(step_rec& st, double h) {
  const bool C = curvature_violation();
  int i = 1;
  double t = 1.0, D_prev = 0.0;
  bool reduced = false, relaxed = false, second = false, height_reduced = false;
  for (;;) {
    const double D = dist2(st.P, F.P0), r = D / (st.v * st.v);
    if (r > 0.8) {
      if (r > 4.0) unexpected(kStep);
      return;
    }
    // The last step had to be cut back to keep the normals consistent. Without curvature violation
    // the point is taken if it lies beyond a tenth of the aimed distance, since r is a squared
    // ratio; otherwise the run ends. With it, a point too near restarts the count once under
    // relaxed limits.
    if (reduced) {
      if (!C) {
        if (r > 0.01) return;
        enter_error(st.P, 0.55 * F.last_size);
        VMESH_ERROR(VMESH_MANIP_ERROR, 3651 + kind_offset(), kStep, "%d %e %e %e", vmesh_current.id, st.P[0],
                    st.P[1], st.P[2]);
      }
      const bool stop = second || (!relaxed && r > 0.01);
      relaxed = true;
      if (stop) return;
      second = true, i = 0, t = 1.0;
    } else if (i > 5) {
      if (r > 0.0625) return;
      enter_error(F.P0, 0.55 * F.last_size);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3589 + kind_offset(), kStep, "%d %d %e %e %e", vmesh_current.id, 5, F.P0[0],
                  F.P0[1], F.P0[2]);
    }
    if (D < vmesh_model.eps2 || st.failed != 0) unexpected(kStep);
    // The direction is renewed if the point's normal is within 60 degrees of the edge's, or within
    // 90 on the fifth pass. Otherwise the old direction stays and the height drops by 10 percent.
    const bool update = dot(st.nP, F.n) > (i == 5 ? 0.0 : 0.5);
    // Must be read before height_reduced is changed below: it asks whether the previous pass
    // shortened the height, in which case its distance says nothing about progress.
    const bool use_previous = update && !height_reduced && D_prev > 0.0;
    if (update) {
      double m[3];
      for (int j = 0; j < 3; ++j) m[j] = 0.5 * (st.nP[j] + F.n[j]);
      cross(m, F.e, st.d);
      unit(st.d);
      height_reduced = false;
    } else {
      h *= 0.9;
      height_reduced = true;
    }
    st.v = corrected_distance(h, size_at(st.P));
    // Slow progress is answered by overshooting: if the point was reached at 0.8 v, the next step
    // is 1.25 v.
    double step = use_previous && D_prev / D > 0.81 ? st.v * st.v / std::sqrt(D) : st.v;
    reduced = false;
    for (;;) {
      if (t < 0.1) {
        if (!C || relaxed) raise_at_P0(3597);
        relaxed = true;
        // Step and t shrink by the same factors, so this division restores the full step for the
        // relaxed attempt. If that is not allowed or already under way, the run ends.
        step /= t;
        t = 1.0;
      }
      project(st, step, st.v * 0.05);
      // The relaxed limit accepts normals up to 120 degrees from those of the edge's ends instead
      // of 90.
      const double g = relaxed ? -0.5 : 0.0;
      if ((dot(st.nP, F.nA) > g && dot(st.nP, F.nB) > g) || (relaxed && vmesh_check_fold_forbidden() == 0)) break;
      reduced = true;
      step *= 0.9;
      t *= 0.9;
    }
    if (on_boundary(st.uv)) {
      st.boundary = 1;
      return;
    }
    ++i;
    D_prev = D;
  }
}


// The ideal point P on the open side of the edge.
void place_ideal_point(step_rec& st) {
  cross(F.n, F.e, st.d);
  if (vmesh_current.planar != 1) unit(st.d);
  // An edge much shorter than the mean size gets a compromise: L = 0.5 N gives k = 0.75 N. A
  // longer one is lowered next: L = 2 N gives 0.5 times 0.625, so k = 0.3125 N.
  double k = F.L >= 0.85 * F.N ? F.N : F.N * ((F.L / F.N - 1.0) * 0.5 + 1.0);
  if (F.N < 0.95 * F.L) k *= (F.N / F.L) * (1.0 - (1.0 - F.N / F.L) * 0.75);
  // The height of an equilateral triangle of side k.
  const double h = 0.866025403 * k;
  double X[3];
  for (int j = 0; j < 3; ++j) X[j] = F.P0[j] + h * st.d[j];
  st.v = corrected_distance(h, size_at(X));
  project(st, st.v, st.v * 0.05);
  st.boundary = on_boundary(st.uv) ? 1 : 0;
  if (vmesh_current.planar == 1 || st.boundary == 1) return;
  iterate_ideal_point(st, h);
}

// ---- node choice ----

[[noreturn]] void raise_inconsistent(vmesh_edge_rec* e) {
  enter_error(F.P0, 0.55 * F.N, nullptr, nullptr, e);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3665 + kind_offset(), kStep, "%d", vmesh_current.id);
}

// The edge S-X, walking past the closed edges of other entities between two boundary nodes.
vmesh_edge_rec* existing_side(vmesh_node_rec* S, vmesh_node_rec* X) {
  vmesh_edge_rec* e = vmesh_find_edge(S, X);
  if (!interior(S) && !interior(X)) {
    vmesh_curve_rec* met = nullptr;
    // Two boundary nodes may be joined by several edges, such as one on a curve and one on a
    // neighbouring entity. The walk stops at an open one or at one of this entity; a curve edge
    // passed on the way leads to the region check.
    while (e != nullptr && e->open_sides == 0) {
      if (interior(e) && e->entity == vmesh_current.entity) break;
      if (curve_edge(e)) met = static_cast<vmesh_curve_rec*>(e->entity);
      e = vmesh_find_next_edge(S, X, e);
    }
    if (met != nullptr) vmesh_check_region_degeneracy(met);
  }
  // An edge with no open side left cannot take another face, so the front contradicts itself here.
  if (e != nullptr && e->open_sides == 0) raise_inconsistent(e);
  return e;
}

vmesh_node_rec* new_node(const step_rec& st) {
  vmesh_node_rec* S = vmesh_create_node(st.P, st.uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
  vmesh_position_rec* r = vmesh_new_position(S);
  r->u = st.uv[0], r->v = st.uv[1];
  copy3(r->du, st.Pu);
  copy3(r->dv, st.Pv);
  copy3(r->n, st.nP);
  r->flag = st.failed;
  // The node starts with two front edges, the sides to A and B that update_side creates after the
  // face is built.
  S->front_count = 2;
  return S;
}

// ---- closeness checks ----

[[noreturn]] void vertex_curve_error(vmesh_node_rec* X, vmesh_node_rec* Y, vmesh_edge_rec* edge, double t) {
  double M[3];
  for (int j = 0; j < 3; ++j) M[j] = 0.5 * (X->point[j] + Y->point[j]);
  enter_error(M, 0.55 * t, X, Y, edge);
  const int o = kind_offset(), id = vmesh_current.id;
  // Reads the id as the first 32-bit integer of the entity record, whatever its kind, so these
  // records must keep the id in front.
  auto entity_id = [](const vmesh_node_rec* n) { return *static_cast<const int32_t*>(n->entity); };
  if (X->type == VMESH_VERTEX && Y->type == VMESH_VERTEX)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3556 + o, kStep, "%d %d %d", entity_id(X), entity_id(Y), id);
  if (X->type == VMESH_VERTEX && Y->type == VMESH_CURVE)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3559 + o, kStep, "%d %d %d", entity_id(X), entity_id(Y), id);
  if (X->type == VMESH_CURVE && Y->type == VMESH_VERTEX)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3559 + o, kStep, "%d %d %d", entity_id(Y), entity_id(X), id);
  if (X->type == VMESH_CURVE && Y->type == VMESH_CURVE)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3562 + o, kStep, "%d %d %d", entity_id(X), entity_id(Y), id);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kStep, "Nodes %ld(tmp) and %ld(tmp) on %s %ld are too close to each other",
              static_cast<long>(X->id), static_cast<long>(Y->id), vmesh_current.word,
              static_cast<long>(vmesh_current.id));
}

[[noreturn]] void nodes_too_close(vmesh_node_rec* X, vmesh_node_rec* Y, double t) {
  double M[3];
  for (int j = 0; j < 3; ++j) M[j] = 0.5 * (X->point[j] + Y->point[j]);
  enter_error(M, 0.55 * t, X, Y);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3565 + kind_offset(), kStep, "%d %d %d", X->id, Y->id, vmesh_current.id);
}

void warn_nodes_close(vmesh_node_rec* X, vmesh_node_rec* Y, double t) {
  double M[3];
  for (int j = 0; j < 3; ++j) M[j] = 0.5 * (X->point[j] + Y->point[j]);
  VMESH_WARNING(8090 + kind_offset(), "%d %d %d %e %e %e %e", X->id, Y->id, vmesh_current.id, M[0], M[1], M[2], t);
  ++vmesh_run.warning_count;
}

// Returns true when a warning ended the checks.
bool node_close_to_end(vmesh_node_rec* S, vmesh_node_rec* X, double dSX, double sX, double t) {
  // Applies if this side is the shortest within half a percent and below 5 percent of the two
  // sizes added: for sizes 1 and 1, below 0.1. With an interior node only a distance under a
  // thousandth of the size ends the run. Two boundary nodes joined by a non-curve edge get a
  // warning, or an error below the model tolerance.
  if (!(dSX < 1.005 * t && t < 0.05 * S->size + 0.05 * sX)) return false;
  if (interior(S) || interior(X)) {
    if (t < 0.001 * sX) nodes_too_close(X, S, t);
    return false;
  }
  vmesh_edge_rec* e = vmesh_find_edge(S, X);
  if (e == nullptr || curve_edge(e)) return false;
  if (t < vmesh_model.eps) vertex_curve_error(X, S, nullptr, t);
  warn_nodes_close(X, S, t);
  return true;
}

void check_closeness(vmesh_node_rec* S) {
  // Uses dSA and dSB from the shared record, which must hold the distances of this very node;
  // vmesh_generate_face computes them for a new node just before the call.
  const double t = std::min({F.dSA, F.dSB, F.L}), u = std::max({F.dSA, F.dSB, F.L});
  if (t / u < 0.25) {
    if (node_close_to_end(S, F.A, F.dSA, F.sA, t)) return;
    if (node_close_to_end(S, F.B, F.dSB, F.sB, t)) return;
    if (F.L < 1.005 * t && t < 0.1 * F.N) {
      if (!interior(F.A) && !interior(F.B) && !curve_edge(F.edge)) {
        if (F.L >= vmesh_model.eps) {
          warn_nodes_close(F.A, F.B, t);
          return;
        }
        vertex_curve_error(F.A, F.B, nullptr, F.L);
      } else if ((interior(F.A) || interior(F.B)) && t < 0.001 * F.N) {
        nodes_too_close(F.A, F.B, t);
      }
    }
  }
  if (!(u < 1.005 * F.L)) return;
  // A cheap test for a flat triangle before the exact distance. If S lies on the edge, both sides
  // add up to L, m2 equals m and the difference is 0. With L = 1 and sides of 0.6, m2 is 0.5 and
  // 0.11 exceeds 0.0625, so the triangle passes.
  const double m = std::max(F.dSA, F.dSB), m2 = m * F.L / (F.dSA + F.dSB);
  if (!(m * m - m2 * m2 < u * u / 16.0)) return;
  const double q = vmesh_get_point_unit_line_square_distance(S->point, F.a, F.e);
  // Flat means that S is closer to the edge's line than an eighth of the longest side.
  if (!(q < u * u / 64.0)) return;
  double G[3];
  for (int j = 0; j < 3; ++j) G[j] = (F.a[j] + F.b[j] + S->point[j]) / 3.0;
  const double dq = std::sqrt(q);
  if (!interior(S)) {
    // A boundary node ends the run if it lies on a curve edge within the model tolerance;
    // otherwise a warning is enough. An interior node ends it below a thousandth of N.
    if (dq >= vmesh_model.eps || !curve_edge(F.edge)) {
      VMESH_WARNING(8093 + kind_offset(), "%d %d %d %e %e %e %e", S->id, F.edge->id, vmesh_current.id, G[0], G[1],
                    G[2], dq);
      ++vmesh_run.warning_count;
      return;
    }
    enter_error(G, 0.55 * dq, S, nullptr, F.edge);
    const int curve_id = static_cast<vmesh_curve_rec*>(F.edge->entity)->id;
    const int own = *static_cast<const int32_t*>(S->entity);
    VMESH_ERROR(VMESH_MANIP_ERROR, (S->type == VMESH_VERTEX ? 3559 : 3562) + kind_offset(), kStep, "%d %d %d", own,
                curve_id, vmesh_current.id);
  }
  if (dq < 0.001 * F.N) {
    enter_error(G, 0.55 * dq, S, nullptr, F.edge);
    VMESH_ERROR(VMESH_MANIP_ERROR, 3568 + kind_offset(), kStep, "%d %d %d", S->id, F.edge->id, vmesh_current.id);
  }
}

}  // namespace

void vmesh_front_detail::check_front_node_closeness(vmesh_node_rec* S) { check_closeness(S); }

namespace {

// ---- fold checks ----

// True when the side towards X is folded and the fold may be tolerated; a fold that may
// not ends the run.
bool folded_side(const double* nS, const double* nX, vmesh_edge_rec* existing, bool* tolerated) {
  // Normals less than 120 degrees apart are not a fold.
  if (dot(nS, nX) > -0.5) return false;
  if (!curvature_violation()) raise_coarse(F.P0);
  if ((existing != nullptr && existing->id < 0) || vmesh_check_fold_forbidden() == 0) {
    *tolerated = true;
    return true;
  }
  raise_coarse(F.P0);
}

// ---- face, swap and front update ----

vmesh_node_rec* third_node(const vmesh_face_rec* f, const vmesh_node_rec* a, const vmesh_node_rec* b) {
  for (vmesh_node_rec* n : f->node)
    if (n != a && n != b) return n;
  return nullptr;
}

// Swaps the new face with the face beyond the current edge when that gives the larger
// smallest angle; returns the face that lies on the B side afterwards.
vmesh_face_rec* delaunay_swap(vmesh_face_rec* face, vmesh_node_rec* S, bool existing, bool folded) {
  vmesh_edge_rec* edge = F.edge;
  if (F.no_swap != 0) return face;
  // An edge on a curve has to stay, and a folded face is not swapped. For a new node the swap is
  // tried if the edge is longer than N or the octree asks for a smaller size than N.
  if (!interior(edge) || folded || !(existing || F.L > F.N || F.last_size < F.N)) return face;
  auto* other = static_cast<vmesh_face_rec*>(vmesh_edge_sides(edge)->elem[1 - F.side]);
  if (other == nullptr || other->id == 0) return face;
  vmesh_node_rec* X = third_node(other, F.A, F.B);
  if (X == nullptr) return face;
  const double gamma = corner_cosine(F.a, X->point, F.b);
  double c = F.cS;
  // Lowering c eases the swap for an edge between two curve nodes: c = 0 becomes -0.05, so an
  // opposite cosine below 0.05 already triggers it.
  if (curve_node(F.A) && curve_node(F.B)) F.cS = c = 0.95 * (c + 1.0) - 1.0;
  if (vmesh_current.planar != 1 && F.fS != 0.0) F.cS = c = (c - 1.0) / F.fS + 1.0;
  // The Delaunay test without angles: cosine at X below minus the cosine at S means that the two
  // opposite angles exceed 180 degrees together, as with 100 and 90.
  if (!(gamma < -c)) return face;
  if (vmesh_current.iso_faces > 0 && other->mark != 0) return face;
  vmesh_edge_rec* AX = vmesh_find_edge(F.A, X);
  if (AX == nullptr || vmesh_edge_sides(AX) == nullptr) unexpected(kStep);
  // The edge A-X bordered the other face and now borders the new one, so its list and slot are
  // changed. B-X keeps the other face and needs nothing.
  vmesh_replace_edge_face(AX, other, face);
  for (void*& slot : vmesh_edge_sides(AX)->elem)
    if (slot == other) slot = face;
  face->node[0] = F.A, face->node[1] = X, face->node[2] = S;
  other->node[0] = X, other->node[1] = F.B, other->node[2] = S;
  // The record of the current edge is reused as the new diagonal from X to S, with the A-side face
  // on its left in slot 0 and the B-side face in slot 1.
  vmesh_reconnect_edge(edge, X, S);
  vmesh_edge_sides(edge)->elem[0] = face;
  vmesh_edge_sides(edge)->elem[1] = other;
  return other;
}

// Closes the existing side S-X with the face, or opens the new edge from..to with the face
// in slot 1 (suspended when folded).
void update_side(vmesh_edge_rec* existing, vmesh_node_rec* X, vmesh_node_rec* from, vmesh_node_rec* to,
                 vmesh_face_rec* face, bool folded, bool at_A) {
  if (existing != nullptr) {
    --existing->open_sides;
    // X loses two front edges, the current one and this side. If a new side is opened instead, it
    // replaces the current edge and the count stays.
    X->front_count -= 2;
    // An interior front edge has its open slot at 0. On a curve edge the slot follows its
    // direction: the face A, B, S lies to the left of S to A and of B to S.
    const bool zero = interior(existing) || (at_A ? existing->node[0] != X : existing->node[0] == X);
    vmesh_edge_sides(existing)->elem[zero ? 0 : 1] = face;
    // A suspended edge gets its positive id back once a face closes it.
    if (existing->id < 0) existing->id = -existing->id;
    vmesh_link_edge_face(existing, face);
    return;
  }
  vmesh_edge_rec* e = vmesh_create_edge(from, to, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
  vmesh_new_side_pair(e)->elem[1] = face;
  e->open_sides = 1;
  // The negative id makes set_up_edge pass over the edge, so the front does not advance from a
  // fold; the edge remains open until another face closes it.
  if (folded) e->id = -e->id;
  vmesh_link_edge_face(e, face);
}


}  // namespace

// Returns 0 if a fold at the current edge may be accepted: the edge is on a curve and ends in a
// vertex without a usable normal, or a suspended open edge leads from one of its ends to a
// boundary node. Returns 1 otherwise, also without a current edge.
int vmesh_check_fold_forbidden() {
  vmesh_edge_rec* edge = F.edge;
  if (edge == nullptr) return 1;
  if (curve_edge(edge))
    for (const vmesh_node_rec* n : edge->node)
      if (n->type == VMESH_VERTEX && n->position != nullptr && n->position->flag == 1) return 0;
  for (vmesh_node_rec* X : {F.A, F.B})
    for (vmesh_record_list_rec* l = X->edges; l != nullptr; l = l->next) {
      auto* e = static_cast<vmesh_edge_rec*>(l->item);
      if (e == edge || e->open_sides == 0 || e->id >= 0) continue;
      if (curve_edge(edge) && curve_edge(e) && e->entity == edge->entity) continue;
      if (!interior(far_node(e, X))) return 0;
    }
  return 1;
}

// Warns if an entity bounded by the curve shares a region with the current entity. The search
// covers surfaces, patches and shells in turn and stops at the first shared region, so one call
// gives at most one warning.
void vmesh_check_region_degeneracy(vmesh_curve_rec* curve) {
  vmesh_region_rec *r1 = nullptr, *r2 = nullptr;
  if (vmesh_current.type == VMESH_SURFACE) {
    auto* s = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
    r1 = s->outer_region, r2 = s->inner_region;
  } else if (vmesh_current.type == VMESH_PATCH) {
    auto* p = static_cast<vmesh_patch_rec*>(vmesh_current.entity);
    r1 = p->outer_region, r2 = p->inner_region;
  } else {
    auto* h = static_cast<vmesh_shell_rec*>(vmesh_current.entity);
    r1 = h->outer_region, r2 = h->inner_region;
  }
  auto shared = [&](vmesh_region_rec* a, vmesh_region_rec* b) -> vmesh_region_rec* {
    for (vmesh_region_rec* r : {a, b})
      if (r != nullptr && (r == r1 || r == r2)) return r;
    return nullptr;
  };
  vmesh_region_rec* found = nullptr;
  for (vmesh_list_rec* l = curve->bounded_surfaces; l != nullptr && found == nullptr; l = l->next) {
    auto* s = static_cast<vmesh_surface_rec*>(l->item);
    found = shared(s->outer_region, s->inner_region);
  }
  for (vmesh_list_rec* l = curve->bounded_patches; l != nullptr && found == nullptr; l = l->next) {
    auto* p = static_cast<vmesh_patch_rec*>(l->item);
    found = shared(p->outer_region, p->inner_region);
  }
  for (vmesh_list_rec* l = curve->bounded_shells; l != nullptr && found == nullptr; l = l->next) {
    auto* h = static_cast<vmesh_shell_rec*>(l->item);
    found = shared(h->outer_region, h->inner_region);
  }
  if (found == nullptr) return;
  VMESH_WARNING(8229 + kind_offset(), "%d %d %d", found->id, vmesh_current.id, curve->id);
  ++vmesh_run.warning_count;
}

void vmesh_generate_face(void* item, void* /*data*/) {
  step_rec st;
  if (!set_up_edge(listed_edge(item), st)) return;
  vmesh_edge_rec* edge = F.edge;
  vmesh_node_rec *A = F.A, *B = F.B;
  place_ideal_point(st);

  // An existing front node or a new one.
  F.abandon = 0;
  // The edge and its ends are marked for the duration of the search; the marks come off before any
  // of the returns below.
  vmesh_mark_edge_coinciding(edge, 1);
  vmesh_mark_node_coinciding(A, 1);
  vmesh_mark_node_coinciding(B, 1);
  vmesh_node_rec* S = vmesh_search_surface_point_neighbourhood(st.uv, st.P, st.nP, st.Pu, st.Pv, F.P0, F.e, st.d,
                                                               st.boundary, st.failed);
  vmesh_mark_edge_coinciding(edge, 0);
  vmesh_mark_node_coinciding(A, 0);
  vmesh_mark_node_coinciding(B, 0);
  vmesh_edge_rec *SA = nullptr, *SB = nullptr;
  const bool existing = S != nullptr;
  if (S == nullptr) {
    // The search may have given the edge up, deleted it or had its slot filled; creating a node
    // now would leave it without a face.
    if (F.abandon != 0 || edge->id == 0 || vmesh_edge_sides(edge)->elem[F.side] != nullptr) return;
    S = new_node(st);
  } else {
    SA = existing_side(S, A);
    SB = existing_side(S, B);
    // The isolated marker is not a count and must become 0 before counts are adjusted. S then
    // loses two front edges if both sides exist and gains two if neither does; with one of each
    // the changes cancel.
    if (S->front_count == VMESH_ISOLATED_NODE) S->front_count = 0;
    if (SA != nullptr && SB != nullptr) S->front_count -= 2;
    if (SA == nullptr && SB == nullptr) S->front_count += 2;
  }

  // Closeness to the edge and its nodes.
  if (!existing) F.dSA = std::sqrt(dist2(S->point, F.a)), F.dSB = std::sqrt(dist2(S->point, F.b));
  check_closeness(S);

  // Folds against the node normals.
  bool fold_A = false, fold_B = false, tolerated = false;
  if (vmesh_current.planar != 1 && S->position != nullptr && S->position->flag != 1) {
    const double* nS = S->position->n;
    fold_A = folded_side(nS, F.nA, SA, &tolerated);
    fold_B = folded_side(nS, F.nB, SB, &tolerated);
  }

  // The face, swapped with the one beyond the edge when that is the better pair.
  vmesh_face_rec* face = vmesh_create_face(A, B, S, vmesh_current.type, vmesh_current.entity, vmesh_current.faces,
                                           nullptr);
  vmesh_edge_sides(edge)->elem[F.side] = face;
  --edge->open_sides;
  vmesh_link_edge_face(edge, face);
  // The swap comes before the sides are updated because it decides which face borders S-B; the
  // face at A stays the new one either way.
  vmesh_face_rec* face_B = delaunay_swap(face, S, existing, fold_A || fold_B);

  // The front moves onto the new sides.
  update_side(SA, A, A, S, face, fold_A, true);
  update_side(SB, B, S, B, face_B, fold_B, false);
  // A tolerated fold is reported if all three nodes lie on the boundary.
  if (tolerated && !interior(A) && !interior(B) && !interior(S)) {
    double G[3];
    for (int j = 0; j < 3; ++j) G[j] = (A->point[j] + B->point[j] + S->point[j]) / 3.0;
    VMESH_WARNING(8060, "%d %e %e %e", face->id, G[0], G[1], G[2]);
    ++vmesh_run.warning_count;
  }
}

void vmesh_step_entity_boundary(void (*step)(void* item, void* data), int single_pass) {
  // The step routine is held in a file variable that step_listing calls; it is set back to the
  // triangular step at the end, so a caller's routine does not outlast this call.
  step_routine = step;
  if (vmesh_current.type == VMESH_SURFACE) {
    auto* s = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
    for (int pass = single_pass ? -1 : 0; pass < (single_pass ? 0 : 3); ++pass) seed_surface(s, pass);
  } else if (vmesh_current.type == VMESH_PATCH) {
    seed_curve_bounded(static_cast<vmesh_patch_rec*>(vmesh_current.entity), single_pass);
  } else {
    seed_curve_bounded(static_cast<vmesh_shell_rec*>(vmesh_current.entity), single_pass);
  }
  step_routine = vmesh_generate_face;
}

void vmesh_step_entity_edges(void (*step)(void* item, void* data)) {
  vmesh_pool_rec* edges = vmesh_current.edges;
  if (edges == nullptr) return;
  // The count is read again on each turn because steps append edges. The loop ends when it catches
  // up with the listing; side 0 is the slot that update_side leaves open.
  for (int k = 1; k <= edges->count; ++k) {
    F.side = 0;
    step(vmesh_get_pool_item_at(edges, k), nullptr);
  }
}

void vmesh_discretize_surface_tria_front() {
  auto* s = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  start_entity();
  vmesh_mark_surface_region_boundary(s, 1);
  vmesh_step_entity_boundary(vmesh_generate_face, 0);
  vmesh_step_entity_edges(vmesh_generate_face);
  // Runs after the front has used up its edges and before the region boundary marks are taken
  // back.
  vmesh_fix_degenerated_surface_regions(0);
  vmesh_mark_surface_region_boundary(s, 0);
}

void vmesh_discretize_patch_tria_front() {
  mesh_curve_bounded<vmesh_patch_rec>(static_cast<vmesh_patch_rec*>(vmesh_current.entity),
                                      vmesh_mark_patch_region_boundary, vmesh_fix_degenerated_patch_regions);
}

void vmesh_discretize_shell_tria_front() {
  mesh_curve_bounded<vmesh_shell_rec>(static_cast<vmesh_shell_rec*>(vmesh_current.entity),
                                      vmesh_mark_shell_region_boundary, vmesh_fix_degenerated_shell_regions);
}
