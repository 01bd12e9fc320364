// Foot points of space points on surfaces: the projection keeps (u, v) strictly inside
// the parameter square and either converges or ends the run.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_project.h"
#include "vmesh_project_spans.h"

namespace {

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// One parameter direction of the surface with its distinct multiplicities.
struct surface_axis {
  std::vector<int16_t> multiplicity;
  vmesh_knot_axis_rec axis;
  surface_axis(int degree, int knot_count, const double* knots, int ctrl_count) {
    multiplicity.assign(static_cast<size_t>(std::max(knot_count, 1)), 0);
    axis.degree = degree, axis.knot_count = knot_count, axis.ctrl_count = ctrl_count, axis.knots = knots;
    axis.spans = vmesh_get_knot_multiplicity(knot_count, knots, multiplicity.data()) - 1;
    axis.multiplicity = multiplicity.data();
    // The surface records carry no subdivision level: the degree's sample count stands.
    axis.level = degree + 1;
  }
};

struct frame_rec {
  double S[3], Su[3], Sv[3], N[3];
};

[[noreturn]] void bad_parameterisation(const vmesh_surface_rec* s, double u, double v, const double* at,
                                       const char* routine) {
  const double* box = vmesh_get_mesh_entity(s)->uv_box;
  if (vmesh_model.run_terminating == 0) {
    for (int j = 0; j < 3; ++j) vmesh_model.error_marker[j] = at[j];
    vmesh_model.error_marker[3] = 0.0;
    vmesh_model.error_marker_flag = 1;
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, routine, "%ld %f %f", static_cast<long>(s->id),
              vmesh_interpolate_value(u, box[0], box[2]), vmesh_interpolate_value(v, box[1], box[3]));
}

// S, Su, Sv and (unless planar) N at (u, v); false when a derivative vanishes or the
// normal is missing.
bool evaluate(const vmesh_surface_rec* s, double u, double v, frame_rec& f, bool planar) {
  vmesh_get_surface_point(s, u, v, f.S);
  const double lu = vmesh_get_surface_u_tangent(s, u, v, f.Su);
  const double lv = vmesh_get_surface_v_tangent(s, u, v, f.Sv);
  if (lu <= 0.0 || lv <= 0.0) return false;
  if (planar) return true;
  double a[3], b[3];
  const double su = std::sqrt(lu), sv = std::sqrt(lv);
  for (int j = 0; j < 3; ++j) a[j] = f.Su[j] / su, b[j] = f.Sv[j] / sv;
  cross(a, b, f.N);
  const double L2 = dot(f.N, f.N);
  if (L2 < 1e-20) return false;
  const double L = std::sqrt(L2);
  for (double& x : f.N) x /= L;
  return true;
}

// The tangent-plane step: R = du Su + dv Sv by Cramer's rule on the two coordinates
// orthogonal to the dominant component of Su x Sv.
void solve_step(const frame_rec& f, const double* P, const double* C, double* du, double* dv) {
  double d[3] = {P[0] - f.S[0], P[1] - f.S[1], P[2] - f.S[2]};
  const double along = dot(d, f.N);
  const double R[3] = {d[0] - along * f.N[0], d[1] - along * f.N[1], d[2] - along * f.N[2]};
  const double cx = C[0], cy = C[1], cz = C[2];
  const double *Su = f.Su, *Sv = f.Sv;
  if (std::fabs(cx) > std::max(std::fabs(cy), std::fabs(cz))) {
    *du = (R[1] * Sv[2] - R[2] * Sv[1]) / cx;
    *dv = (R[2] * Su[1] - R[1] * Su[2]) / cx;
  } else if (std::fabs(cy) > std::fabs(cz)) {
    *du = (R[2] * Sv[0] - R[0] * Sv[2]) / cy;
    *dv = (R[0] * Su[2] - R[2] * Su[0]) / cy;
  } else {
    *du = (R[0] * Sv[1] - R[1] * Sv[0]) / cz;
    *dv = (R[1] * Su[0] - R[0] * Su[1]) / cz;
  }
}

// The half step to the boundary of one direction; out when the overshoot is beyond 1e-9.
void boundary(double x, double d, double other, double* R, double* Q, bool* out) {
  *R = d, *Q = other;
  if (d < 0.0 && x + d < 0.0) {
    *R = -x / 2.0;
    if (x + d < -1e-9) *out = true, *Q = other * *R / d;
  } else if (d > 0.0 && x + d > 1.0) {
    *R = (1.0 - x) / 2.0;
    if (x + d > 1.000000001) *out = true, *Q = other * *R / d;
  }
}

}  // namespace

void vmesh_project_point_surface(const vmesh_surface_rec* s, double uv[2], double normal[3], double Su[3],
                                 double Sv[3], double point[3], const double P[3], double xyz_tolerance,
                                 double uv_tolerance, int start) {
  const char* routine = "vmesh_project_point_surface";
  const vmesh_mesh_entity_rec* facts = vmesh_get_mesh_entity(s);
  const bool planar = facts->planar != 0;
  double u = uv[0], v = uv[1];
  frame_rec f;
  if (start != 0) {
    if (planar)
      for (int j = 0; j < 3; ++j) f.N[j] = facts->normal[j];
    if (!evaluate(s, u, v, f, planar)) bad_parameterisation(s, u, v, f.S, routine);
  } else {
    for (int j = 0; j < 3; ++j) f.S[j] = point[j], f.Su[j] = Su[j], f.Sv[j] = Sv[j], f.N[j] = normal[j];
  }
  surface_axis au(s->degree_u, s->knot_count_u, s->knots_u, s->ctrl_count_u);
  surface_axis av(s->degree_v, s->knot_count_v, s->knots_v, s->ctrl_count_v);
  vmesh_span_walk wu, wv;
  wu.start(au.axis, u);
  wv.start(av.axis, v);
  const int nu = au.axis.spans, cells = nu * av.axis.spans;
  std::vector<char> visited(cells > 1 ? static_cast<size_t>(cells) : 0, 0);
  if (cells > 1) visited[static_cast<size_t>(wu.distinct() + wv.distinct() * nu)] = 1;
  int k = 0, budget = 50;
  double pu = 0.0, pv = 0.0, h = 0.0, last_u = 0.0, last_v = 0.0;
  double S_prev[3] = {f.S[0], f.S[1], f.S[2]};
  for (;;) {
    if (k > budget) {
      VMESH_ERROR(VMESH_MANIP_ERROR, 3660, routine, "%e %e %e %ld %f %f %e %e %e %d %e %e %e %e %e", P[0], P[1], P[2],
                  static_cast<long>(s->id), u, v, f.S[0], f.S[1], f.S[2], k - 1, std::sqrt(h), xyz_tolerance,
                  std::fabs(last_u), std::fabs(last_v), uv_tolerance);
    }
    double C[3];
    cross(f.Su, f.Sv, C);
    if (dot(C, C) < vmesh_model.eps2) bad_parameterisation(s, u, v, f.S, routine);
    double du = 0.0, dv = 0.0;
    solve_step(f, P, C, &du, &dv);
    if (du == 0.0 && dv == 0.0) break;
    // The step as a whole within the span limits.
    const double lu = wu.limit(du), lv = wv.limit(dv);
    const double over = std::max(std::fabs(du) / lu, std::fabs(dv) / lv);
    if (over > 1.0) du /= over, dv /= over;
    bool damped = false;
    if (k > 0) {
      const double q = du * pu + dv * pv, p2 = pu * pu + pv * pv;
      if (q >= 0.0 && (du - 1.5 * pu) * pu + (dv - 1.5 * pv) * pv > 0.0) {
        const double scale = 1.5 * p2 / q;
        du *= scale, dv *= scale, damped = true;
      } else if (q < 0.0 && (du + 0.25 * pu) * pu + (dv + 0.25 * pv) * pv < 0.0) {
        const double scale = -0.25 * p2 / q;
        du *= scale, dv *= scale, damped = true;
      }
    }
    last_u = du, last_v = dv;
    bool out = false;
    double Ru, Qv, Rv, Qu;
    boundary(u, du, dv, &Ru, &Qv, &out);
    boundary(v, dv, du, &Rv, &Qu, &out);
    const double Gu = std::fabs(Ru) < std::fabs(Qu) ? Ru : Qu;
    const double Gv = std::fabs(Rv) < std::fabs(Qv) ? Rv : Qv;
    ++k;
    u += Gu, v += Gv;
    const bool cu = wu.update(u, Gu, false), cv = wv.update(v, Gv, false);
    if ((cu || cv) && cells > 1) {
      char& seen = visited[static_cast<size_t>(wu.distinct() + wv.distinct() * nu)];
      if (seen == 0) {
        seen = 1;
        if (budget - k < 50) budget += 50;
      }
    }
    if (!evaluate(s, u, v, f, planar)) bad_parameterisation(s, u, v, f.S, routine);
    if (!damped && !out) {
      const double d[3] = {S_prev[0] - f.S[0], S_prev[1] - f.S[1], S_prev[2] - f.S[2]};
      h = dot(d, d);
      if (h < xyz_tolerance * xyz_tolerance || (std::fabs(du) < uv_tolerance && std::fabs(dv) < uv_tolerance)) break;
    }
    for (int j = 0; j < 3; ++j) S_prev[j] = f.S[j];
    pu = Gu, pv = Gv;
  }
  uv[0] = u, uv[1] = v;
  for (int j = 0; j < 3; ++j) normal[j] = f.N[j], Su[j] = f.Su[j], Sv[j] = f.Sv[j], point[j] = f.S[j];
}
