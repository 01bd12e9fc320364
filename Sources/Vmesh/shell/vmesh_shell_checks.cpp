// The checks of a shell against its background surface: the geometry of the boundary
// (which sets the shell's parameter box), the topology of the boundary loops at every
// boundary vertex, and the convexity of the corners.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

constexpr double kCorners[4][2] = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}};

double tolerance() { return vmesh_settings.o.eps; }

void widen(vmesh_bg_surface_rec* bg, double u, double v) {
  bg->u_min = std::min(bg->u_min, u), bg->u_max = std::max(bg->u_max, u);
  bg->v_min = std::min(bg->v_min, v), bg->v_max = std::max(bg->v_max, v);
}

// The point of side i at parameter m.
void side_point(int i, double m, double uv[2]) {
  const double points[4][2] = {{m, 0.0}, {0.0, m}, {m, 1.0}, {1.0, m}};
  uv[0] = points[i][0], uv[1] = points[i][1];
}

// The curve point at t projected onto the surface; false when it is too far from it.
bool project(const vmesh_curve_rec* c, double t, vmesh_bg_surface_rec* bg) {
  double P[3], uv[2];
  vmesh_get_curve_point(c, t, P);
  const double eps = tolerance();
  if (vmesh_get_surface_point_square_distance(bg->surface, P, uv) > eps * eps) return false;
  widen(bg, uv[0], uv[1]);
  return true;
}

int side_of(const vmesh_surface_rec* s, const vmesh_curve_rec* c) {
  for (int i = 0; i < 4; ++i)
    if (s->curve[i] == c) return i;
  return -1;
}

struct GeometryCheck {
  vmesh_shell_rec* h;
  vmesh_bg_surface_rec* bg;
  const vmesh_curve_rec* ambiguous = nullptr;  // the collapsed curve last warned about

  // An end vertex at a corner of the surface, or its projection.
  void end_vertex(vmesh_curve_rec* c, vmesh_vertex_rec* V, double t) {
    vmesh_surface_rec* s = bg->surface;
    for (int i = 0; i < 4; ++i) {
      if (s->vertex[i] == nullptr || vmesh_get_common_root_vertex(V, s->vertex[i]) == nullptr) continue;
      vmesh_curve_rec* on = V->curve;
      const int t_side = on != nullptr ? side_of(s, on) : -1;
      if (V == s->vertex[i] || on == nullptr || on->collapsed == 0 || t_side < 0) {
        widen(bg, kCorners[i][0], kCorners[i][1]);
        return;
      }
      double m = 0.5;
      if (on->vertex1 == on->vertex2) {
        if (ambiguous != on) {
          VMESH_WARNING(8337, "%d %d %d", h->id, s->id, on->id);
          ++vmesh_run.warning_count;
        }
        ambiguous = on;
      } else {
        m = V->params != nullptr ? V->params[0] : 0.5;
        if (s->reversed[t_side] != 0) m = 1.0 - m;
      }
      double uv[2];
      side_point(t_side, m, uv);
      widen(bg, uv[0], uv[1]);
      return;
    }
    if (!project(c, t, bg))
      VMESH_ERROR(VMESH_MANIP_ERROR, 3553, "vmesh_check_shell_geometry", "%d %d %d", V->id, h->id, s->id);
  }

  void interior(vmesh_curve_rec* c) {
    const int m = 1 << std::max(0, c->span_samples - 1);
    for (int i = 0; i + 1 < c->knot_count; ++i) {
      const double a = c->knots[i], b = c->knots[i + 1];
      if (b <= a) continue;
      for (int j = 0; j < m; ++j) {
        const double t = a + j * (b - a) / m;
        if (t <= 0.0 || t >= 1.0) continue;
        if (!project(c, t, bg))
          VMESH_ERROR(VMESH_MANIP_ERROR, 3554, "vmesh_check_shell_geometry", "%d %d %d", c->id, h->id, bg->surface->id);
      }
    }
  }

  void curve(vmesh_curve_rec* c) {
    const int i = side_of(bg->surface, c);
    if (i >= 0) {
      constexpr double kSides[4][4] = {{0, 0, 1, -1}, {0, 0, -1, 1}, {0, -1, 1, 1}, {-1, 0, 1, 1}};
      // u_min, v_min, u_max, v_max set by the side (-1: untouched).
      double* box[4] = {&bg->u_min, &bg->v_min, &bg->u_max, &bg->v_max};
      for (int k = 0; k < 4; ++k)
        if (kSides[i][k] >= 0) *box[k] = kSides[i][k];
      return;
    }
    if (c->collapsed != 0) return;
    end_vertex(c, c->vertex1, 0.0);
    interior(c);
    end_vertex(c, c->vertex2, 1.0);
  }
};

bool in_list(vmesh_list_rec* list, const void* item) { return vmesh_find_item_list(list, item) != nullptr; }

// The first two non-collapsed boundary curves at the physical parent P, with their
// senses (1 positive); the count found, 3 for more than two.
int corner_curves(vmesh_shell_rec* h, vmesh_vertex_rec* P, vmesh_curve_rec* c[2], int sense[2]) {
  int n = 0;
  for (vmesh_list_rec* l = P->bounded_curves; l != nullptr; l = l->next) {
    auto* k = static_cast<vmesh_curve_rec*>(l->item);
    if (k == nullptr || k->collapsed != 0) continue;
    const bool neg = in_list(h->curves_neg, k);
    if (!neg && !in_list(h->curves_pos, k)) continue;
    if (n == 2) return 3;
    c[n] = k, sense[n] = neg ? 0 : 1;
    ++n;
  }
  return n;
}

void mark(vmesh_vertex_rec* P) {
  const vmesh_ctrl_point_rec* q = P->ctrl_point;
  const double point[3] = {q->x, q->y, q->z};
  vmesh_mark_error_point(point, 0.0);
}

}  // namespace

void vmesh_check_shell_geometry(vmesh_shell_rec* h) {
  if (h == nullptr || h->id == 0 || h->bg_surface == nullptr || h->bg_surface->surface == nullptr) return;
  GeometryCheck check{h, h->bg_surface};
  vmesh_list_rec* first = h->curves_pos != nullptr ? h->curves_pos : h->curves_neg;
  for (vmesh_list_rec* list : {first, first == h->curves_pos ? h->curves_neg : nullptr})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) check.curve(static_cast<vmesh_curve_rec*>(l->item));
}

void vmesh_check_shell_topology(vmesh_shell_rec* h) {
  if (h == nullptr || h->id == 0 || h->is_virtual != 0) return;
  for (vmesh_list_rec* l = h->vertices; l != nullptr; l = l->next) {
    vmesh_vertex_rec* P = vmesh_get_physical_parent_vertex(static_cast<vmesh_vertex_rec*>(l->item));
    if (P == nullptr) continue;
    vmesh_curve_rec* c[2] = {};
    int sense[2] = {};
    const int n = corner_curves(h, P, c, sense);
    if (n == 3) continue;
    const bool reporting = vmesh_run.terminating == 0;
    if (n < 2) {
      if (reporting) {
        vmesh_add_error_shell(h), vmesh_add_error_vertex(P);
        for (int k = 0; k < n; ++k) vmesh_add_error_curve(c[k]);
        mark(P);
      }
      VMESH_ERROR(VMESH_MANIP_ERROR, 3442, "vmesh_check_shell_topology", "%d %d", h->id, P->id);
    }
    vmesh_vertex_rec* F = vmesh_get_physical_parent_vertex(c[0]->vertex1);
    vmesh_vertex_rec* first2 = vmesh_get_physical_parent_vertex(c[1]->vertex1);
    vmesh_vertex_rec* second2 = vmesh_get_physical_parent_vertex(c[1]->vertex2);
    const bool at_first = P == F;
    vmesh_vertex_rec* expected = (sense[0] != sense[1]) == at_first ? first2 : second2;
    if (P == expected) continue;
    if (reporting) {
      vmesh_add_error_shell(h), vmesh_add_error_curve(c[0]), vmesh_add_error_curve(c[1]), vmesh_add_error_vertex(P);
      mark(P);
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3443, "vmesh_check_shell_topology", "%d %d %d", h->id, c[0]->id, c[1]->id);
  }
}

int vmesh_check_shell_vertex_convexity(vmesh_shell_rec* h) {
  if (h == nullptr || h->id == 0 || h->is_virtual != 0) return 1;
  for (vmesh_list_rec* l = h->vertices; l != nullptr; l = l->next) {
    vmesh_vertex_rec* Q = vmesh_get_physical_parent_vertex(static_cast<vmesh_vertex_rec*>(l->item));
    vmesh_curve_rec* c[2] = {};
    int sense[2] = {};
    if (Q == nullptr || corner_curves(h, Q, c, sense) < 2)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_shell_vertex_convexity", nullptr);
    double T[2][3];
    bool incoming[2];
    for (int k = 0; k < 2; ++k) {
      const double t = vmesh_get_common_root_vertex(Q, c[k]->vertex2) != nullptr ? 1.0 : 0.0;
      if (vmesh_get_curve_unit_tangent(c[k], t, T[k]) == 0)
        VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_shell_vertex_convexity", nullptr);
      // The traversal arrives at the end of a positive curve and at the start of a negative one.
      incoming[k] = (sense[k] == 1) == (t == 1.0);
      if (sense[k] == 0)
        for (double& x : T[k]) x = -x;
    }
    const double* t_in = incoming[0] ? T[0] : T[1];
    const double* t_out = incoming[0] ? T[1] : T[0];
    const double n[3] = {t_in[1] * t_out[2] - t_in[2] * t_out[1], t_in[2] * t_out[0] - t_in[0] * t_out[2],
                         t_in[0] * t_out[1] - t_in[1] * t_out[0]};
    if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] < 1e-20) continue;
    const vmesh_ctrl_point_rec* q = Q->ctrl_point;
    const double P[3] = {q->x, q->y, q->z};
    double uv[2], N[3];
    vmesh_get_shell_point_square_distance(h, P, uv);
    vmesh_get_surface_normal(h->bg_surface->surface, uv[0], uv[1], N);
    if (n[0] * N[0] + n[1] * N[1] + n[2] * N[2] < 0.0) return 0;
  }
  return 1;
}

namespace {

// The last projection of a curve onto a surface, the start of the next local one.
struct CurveProjection {
  const vmesh_curve_rec* curve = nullptr;
  const vmesh_surface_rec* surface = nullptr;
  int32_t run = -1;
  bool valid = false;
  double uv[2] = {}, normal[3] = {}, Su[3] = {}, Sv[3] = {}, point[3] = {};
};
CurveProjection last_projection;

// The bisection's depth and its limit for the piece being walked.
int bisection_depth = 0;
int bisection_limit = 0;

void grow_uv_box(double box[4], const double uv[2]) {
  box[0] = std::min(box[0], uv[0]), box[1] = std::min(box[1], uv[1]);
  box[2] = std::max(box[2], uv[0]), box[3] = std::max(box[3], uv[1]);
}

}  // namespace

// C(t) onto the surface: locally from the last projection of the same curve in this run,
// else globally (which then seeds the local ones). 0 when the point lies farther than tol.
int vmesh_project_curve_point_to_surface(vmesh_curve_rec* c, const vmesh_surface_rec* s, double t, double tol,
                                         double box[4]) {
  double P[3];
  vmesh_get_curve_point(c, t, P);
  CurveProjection& q = last_projection;
  if (q.valid && q.curve == c && q.surface == s && q.run == vmesh_run.run_counter) {
    double uv[2] = {q.uv[0], q.uv[1]}, n[3], Su[3], Sv[3], S[3];
    for (int x = 0; x < 3; ++x) n[x] = q.normal[x], Su[x] = q.Su[x], Sv[x] = q.Sv[x], S[x] = q.point[x];
    if (vmesh_clip_point_surface(s, uv, n, Su, Sv, S, P, vmesh_model.eps, 1e-10, 1e-9, 0, 0) != 0) {
      double d2 = 0.0;
      for (int x = 0; x < 3; ++x) d2 += (S[x] - P[x]) * (S[x] - P[x]);
      if (d2 > tol * tol) return 0;
      grow_uv_box(box, uv);
      q.uv[0] = uv[0], q.uv[1] = uv[1];
      for (int x = 0; x < 3; ++x) q.normal[x] = n[x], q.Su[x] = Su[x], q.Sv[x] = Sv[x], q.point[x] = S[x];
      return 1;
    }
  }
  q.valid = false;
  double uv[2];
  if (vmesh_get_surface_point_square_distance(s, P, uv) > tol * tol) return 0;
  grow_uv_box(box, uv);
  double Tu[3], Tv[3];
  const double lu = vmesh_get_surface_u_tangent(s, uv[0], uv[1], Tu);
  const double lv = vmesh_get_surface_v_tangent(s, uv[0], uv[1], Tv);
  if (lu <= 0.0 || lv <= 0.0) return 1;
  const double nu = std::sqrt(lu), nv = std::sqrt(lv);
  double n[3] = {Tu[1] * Tv[2] - Tu[2] * Tv[1], Tu[2] * Tv[0] - Tu[0] * Tv[2], Tu[0] * Tv[1] - Tu[1] * Tv[0]};
  for (double& x : n) x /= nu * nv;
  const double ln = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  if (ln < 1e-20) return 1;
  for (double& x : n) x /= std::sqrt(ln);
  if (s->planar != 0)
    for (int x = 0; x < 3; ++x) n[x] = s->plane_normal[x];
  q.curve = c, q.surface = s, q.run = vmesh_run.run_counter, q.valid = true;
  q.uv[0] = uv[0], q.uv[1] = uv[1];
  double S[3];
  vmesh_get_surface_point(s, uv[0], uv[1], S);
  for (int x = 0; x < 3; ++x) q.normal[x] = n[x], q.Su[x] = Tu[x], q.Sv[x] = Tv[x], q.point[x] = S[x];
  return 1;
}

// [a, b] by halves down to the depth limit; deeper where the weights change by more than
// a factor 1.5 across the piece.
int vmesh_bisect_curve_uv_box(vmesh_curve_rec* c, const vmesh_surface_rec* s, double a, double b, double tol,
                              double box[4]) {
  const double m = 0.5 * (a + b);
  if (bisection_depth >= bisection_limit) {
    const double wa = vmesh_get_curve_weight(c, a), wb = vmesh_get_curve_weight(c, b);
    const double lo = std::min(std::fabs(wa), std::fabs(wb)), hi = std::max(std::fabs(wa), std::fabs(wb));
    // A weight that vanishes never comes within the ratio: the depth is bounded anyway.
    if (hi <= 1.5 * lo || bisection_depth >= bisection_limit + 30)
      return vmesh_project_curve_point_to_surface(c, s, m, tol, box);
  }
  ++bisection_depth;
  const int ok = vmesh_bisect_curve_uv_box(c, s, a, m, tol, box) != 0 &&
                 vmesh_project_curve_point_to_surface(c, s, m, tol, box) != 0 &&
                 vmesh_bisect_curve_uv_box(c, s, m, b, tol, box) != 0;
  --bisection_depth;
  return ok ? 1 : 0;
}

// The knot spans of the curve from 0 to 1, each piece bisected; the last piece, when it
// covers only part of its span, with a depth limit lowered by its share.
int vmesh_get_curve_span_uv_box(vmesh_curve_rec* c, const vmesh_surface_rec* s, double tol, double box[4]) {
  const int limit = std::max(0, c->span_samples - 1);
  if (c->knot_count < 2 || c->knots == nullptr) {
    bisection_depth = 0, bisection_limit = limit;
    return vmesh_bisect_curve_uv_box(c, s, 0.0, 1.0, tol, box);
  }
  const int p = c->degree, m = c->knot_count;
  const double* U = c->knots;
  const int first = vmesh_find_knot_span(p, m, U, 0.0), last = vmesh_find_knot_span_left(p, m, U, 1.0);
  for (int k = first; k <= last; ++k) {
    const double a = std::max(U[k], 0.0), b = std::min(U[k + 1], 1.0);
    if (b <= a) continue;
    bisection_limit = limit;
    const double span = U[k + 1] - U[k];
    const double h = span > 0.0 ? (b - a) / span : 1.0;
    if (k == last && h < 1.0 && h > 0.0)
      bisection_limit = std::max(0, limit - static_cast<int>(std::floor(-std::log2(h))));
    bisection_depth = 0;
    if (vmesh_bisect_curve_uv_box(c, s, a, b, tol, box) == 0) return 0;
  }
  return 1;
}

int vmesh_get_curve_uv_box_on_surface(vmesh_curve_rec* c, const vmesh_surface_rec* s, double tol, double box[4]) {
  box[0] = box[1] = 1.0, box[2] = box[3] = 0.0;
  for (const vmesh_vertex_rec* v : {c->vertex1, c->vertex2}) {
    if (v == nullptr) continue;
    const double P[3] = {v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z};
    double uv[2];
    if (vmesh_get_surface_point_square_distance(s, P, uv) > tol * tol) return 0;
    grow_uv_box(box, uv);
  }
  return vmesh_get_curve_span_uv_box(c, s, tol, box);
}
