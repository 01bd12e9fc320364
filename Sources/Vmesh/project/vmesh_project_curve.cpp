// Foot points of space points on curves: the projection keeps the parameter strictly
// inside the curve, the clip confines it to [0, 1] and may settle on an end.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_project.h"
#include "vmesh_project_spans.h"

namespace {

// Iterates a curve parameter towards the foot point of P, each time projecting the remaining
// offset on the derivative and dividing by its squared length. The raw step is cut to the
// knot-span limit, damped against the previous step and kept within the curve before the new point
// is evaluated. span_walk follows the current span and raises the iteration budget when a new one
// is entered. The projection halves its way towards an end and raises an error on failure, whereas
// the clip may land on an end, and with report 0 it signals failure through its return value.
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}

// Adds the curve to the error list at most once and does nothing while the run is already
// terminating.
void mark_error(const vmesh_curve_rec* curve, const double* at) {
  if (vmesh_model.run_terminating != 0) return;
  auto* c = const_cast<vmesh_curve_rec*>(curve);
  if (vmesh_find_item_list(vmesh_model.error_curves, c) == nullptr) vmesh_add_item_to_head(&vmesh_model.error_curves, c);
  vmesh_mark_error_point(at, 0.0);
}

[[noreturn]] void bad_parameterisation(const vmesh_curve_rec* c, double t, const double* at, const char* routine) {
  mark_error(c, at);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3642, routine, "%ld %f", static_cast<long>(c->id),
              vmesh_interpolate_value(t, c->t_start, c->t_end));
}

// The curve's spans with the visited flags, which extend the budget on a first visit.
class span_walk {
 public:
  span_walk(const vmesh_curve_rec* c, double t) {
    vmesh_knot_axis_rec axis;
    axis.degree = c->degree, axis.knot_count = c->knot_count, axis.ctrl_count = c->ctrl_count;
    // The axis borrows the curve's knot and multiplicity arrays, so the curve must outlive the
    // walk.
    axis.spans = c->spans, axis.knots = c->knots, axis.multiplicity = c->multiplicity;
    axis.level = c->span_samples;
    walk_.start(axis, t);
    if (c->spans > 1) {
      visited_.assign(static_cast<size_t>(c->spans), 0);
      visited_[static_cast<size_t>(walk_.distinct())] = 1;
    }
  }
  double limit(double step) const { return walk_.limit(step); }
  double fraction() const { return walk_.fraction(); }
  void update(double t, double step, int n, int* budget, bool exact_ends) {
    // With a single span the walk never reports a change, so the empty visited_ is not indexed.
    if (!walk_.update(t, step, exact_ends)) return;
    char& seen = visited_[static_cast<size_t>(walk_.distinct())];
    if (seen != 0) return;
    seen = 1;
    // Only a first visit pays, which bounds the total budget by the number of spans. At n = 10 and
    // budget 50 there are 40 left, so the budget becomes 100.
    if (*budget - n < 50) *budget += 50;
  }

 private:
  vmesh_span_walk walk_;
  std::vector<char> visited_;
};

// Point, derivative and its squared length at t.
struct evaluation {
  double C[3] = {}, D[3] = {};
  double m = 0.0;
  void at(const vmesh_curve_rec* c, double t) {
    vmesh_get_curve_point(c, t, C);
    m = vmesh_get_curve_tangent(c, t, D);
  }
  // Divides by m, so callers must rule out a vanishing derivative first. With D = (2, 0, 0) and P
  // offset by (1, 5, 0) the step is 2 / 4 = 0.5.
  double raw_step(const double* P) const {
    const double r[3] = {P[0] - C[0], P[1] - C[1], P[2] - C[2]};
    return dot(r, D) / m;
  }
  void unit_tangent(double* T) const {
    const double L = std::sqrt(m);
    for (int j = 0; j < 3; ++j) T[j] = m > 0.0 ? D[j] / L : 0.0;
  }
};

// Damping against the previous step; true when the step was changed.
bool damp(double& F, double previous) {
  // A step may grow to 1.5 times the previous one, or turn back by a quarter of it. After 0.1, a
  // step of 0.4 becomes 0.15 and one of -0.1 becomes -0.025, which calms oscillation.
  if (previous == 0.0) return false;
  if (F * previous >= 0.0) {
    if (std::fabs(F) > 1.5 * std::fabs(previous)) return F = 1.5 * previous, true;
  } else if (std::fabs(F) > 0.25 * std::fabs(previous)) {
    return F = -0.25 * previous, true;
  }
  return false;
}

double cut(double F, double lim) { return std::fabs(F) > lim ? (F > 0.0 ? lim : -lim) : F; }

void zero(double* v) { v[0] = v[1] = v[2] = 0.0; }

}  // namespace

void vmesh_project_point_curve(const vmesh_curve_rec* curve, double* t_io, double tangent[3], double point[3],
                               const double P[3], double xyz_tolerance, double parameter_tolerance) {
  const char* routine = "vmesh_project_point_curve";
  double t = *t_io;
  evaluation e;
  e.at(curve, t);
  if (e.m == 0.0) bad_parameterisation(curve, t, e.C, routine);
  span_walk spans(curve, t);
  int n = 0, budget = 50;
  double s_min = 1.0, F_prev = 0.0, last = 0.0, D = 0.0;
  double C_prev[3] = {e.C[0], e.C[1], e.C[2]};
  for (;;) {
    if (n > budget) {
      // A last step at least five times the smallest raw step seen means the iteration had come
      // close and moved off again, so it earns 25 more rounds; s_min restarts so that this has to
      // be shown anew.
      if (5.0 * s_min <= std::fabs(last)) {
        budget += 25, s_min = 1.0;
      } else {
        mark_error(curve, e.C);
        VMESH_ERROR(VMESH_MANIP_ERROR, 3659, routine, "%e %e %e %ld %f %e %e %e %d %e %e %e %e", P[0], P[1], P[2],
                    static_cast<long>(curve->id), t, e.C[0], e.C[1], e.C[2], n - 1, std::sqrt(D), xyz_tolerance,
                    std::fabs(last), parameter_tolerance);
      }
    }
    double F = e.raw_step(P);
    if (F == 0.0) break;
    const double s_raw = std::fabs(F);
    F = cut(F, spans.limit(F));
    const bool damped = damp(F, F_prev);
    double G = F;
    bool halved = false;
    // A step that would leave the curve goes half way to the end instead: from t = 0.2 a step of
    // -0.5 becomes -0.1. An interior parameter thus never reaches the end.
    if (F < 0.0 && t + F < 0.0) G = -t / 2.0, halved = true;
    else if (F > 0.0 && t + F > 1.0) G = (1.0 - t) / 2.0, halved = true;
    ++n;
    t += G;
    spans.update(t, G, n, &budget, false);
    e.at(curve, t);
    if (e.m == 0.0) bad_parameterisation(curve, t, e.C, routine);
    // A damped or halved step is short by force, so its length proves no convergence.
    if (!damped && !halved) {
      D = dist2(C_prev, e.C);
      // Either a small move in space or a small parameter step is enough here; the clip is
      // stricter.
      if (D < xyz_tolerance * xyz_tolerance || std::fabs(F) < parameter_tolerance) break;
    }
    for (int j = 0; j < 3; ++j) C_prev[j] = e.C[j];
    s_min = std::min(s_min, s_raw);
    F_prev = G;
    last = G;
  }
  *t_io = t;
  e.unit_tangent(tangent);
  for (int j = 0; j < 3; ++j) point[j] = e.C[j];
}

// Returns 1 with the unit tangent, also when it settles on an end, and 0 with a zero tangent on
// failure. The point is filled in either way.
int vmesh_clip_point_curve(const vmesh_curve_rec* curve, double* t_io, double tangent[3], double point[3],
                           const double P[3], double xyz_tolerance, double angle_tolerance,
                           double parameter_tolerance, int report) {
  const char* routine = "vmesh_clip_point_curve";
  double t = *t_io;
  evaluation e;
  e.at(curve, t);
  const auto copy_point = [&] {
    for (int j = 0; j < 3; ++j) point[j] = e.C[j];
  };
  if (e.m == 0.0) {
    // Only report 1 turns a vanishing derivative inside the curve into an error; at an end it just
    // yields 0.
    if (t > 0.0 && t < 1.0 && report == 1) bad_parameterisation(curve, t, e.C, routine);
    zero(tangent);
    copy_point();
    return 0;
  }
  span_walk spans(curve, t);
  const double xyz2 = xyz_tolerance * xyz_tolerance, angle2 = angle_tolerance * angle_tolerance;
  int n = 0, budget = 50, h = 0;
  bool stuck = false, may_move = true;
  double s_min = 1.0, F_prev = 0.0, last = 0.0, D = 0.0, rho = 0.0;
  double C_prev[3] = {e.C[0], e.C[1], e.C[2]};
  for (;;) {
    if (n > budget) {
      if (5.0 * s_min <= std::fabs(last)) {
        budget += 25, s_min = 1.0;
      } else {
        if (report != 0) {
          mark_error(curve, e.C);
          VMESH_ERROR(VMESH_MANIP_ERROR, 4150, routine, "%e %e %e %ld %f %e %e %e %d %e %e %e %e %e %e", P[0], P[1],
                      P[2], static_cast<long>(curve->id), t, e.C[0], e.C[1], e.C[2], n - 1, std::sqrt(D),
                      xyz_tolerance, std::fabs(last), parameter_tolerance, rho, angle2);
        }
        zero(tangent);
        *t_io = t;
        copy_point();
        return 0;
      }
    }
    double E = e.raw_step(P);
    if (E == 0.0) break;
    if (stuck) {
      // The foot point still lies beyond the end the parameter sits on.
      if ((t == 0.0 && E < 0.0) || (t == 1.0 && E > 0.0)) break;
      stuck = false;
    }
    const double s_raw = std::fabs(E);
    E = cut(E, spans.limit(E));
    bool clamped = false;
    if ((E < 0.0 && t == 0.0) || (E > 0.0 && t == 1.0)) {
      // The end is reached and the step still points outwards. This round moves nothing and costs
      // no budget; the next one finds the same direction and ends the loop with success.
      E = 0.0, stuck = true, may_move = false;
    } else if (t + E < 0.0) {
      E = -t, clamped = true;
    } else if (t + E > 1.0) {
      E = 1.0 - t, clamped = true;
    }
    const bool damped = damp(E, F_prev);
    if (!may_move) {
      may_move = true;
      F_prev = 1.0;
      s_min = std::min(s_min, s_raw);
      continue;
    }
    ++n;
    t += E;
    if (clamped && damped) {
      // A damped step may stop short of the end it was aimed at, so it is only confined, not
      // pulled onto the end.
      t = std::clamp(t, 0.0, 1.0);
    } else if (clamped) {
      // Rounding could leave t a hair off the end, and the tests for sitting on an end compare
      // with exactly 0 and 1.
      if (t < 1e-9) t = 0.0;
      if (t > 0.999999999) t = 1.0;
    }
    spans.update(t, E, n, &budget, true);
    e.at(curve, t);
    if (e.m == 0.0) {
      if (t > 0.0 && t < 1.0 && report == 1) bad_parameterisation(curve, t, e.C, routine);
      // The results are stored before any retreat, so giving up afterwards still hands back the
      // end itself.
      zero(tangent);
      *t_io = t;
      copy_point();
      if (report != 1) return 0;
      // At an end where the derivative vanishes: step back by halves.
      if (h == 3) return 0;
      E /= 2.0;
      // Undoes half of the step just taken: after a step of 0.2 onto t = 1 the iteration resumes
      // at 0.9. At most three such retreats are made.
      const double back = t - E;
      if (back < 1e-9 || back > 0.999999999) return 0;
      t = back;
      ++h;
      F_prev = E;
      e.at(curve, t);
      if (e.m == 0.0) bad_parameterisation(curve, t, e.C, routine);
      s_min = std::min(s_min, s_raw);
      continue;
    }
    const int remaining = budget - n;
    const double d = spans.fraction();
    // Forced steps are normally not tested for convergence, but the ban is lifted as the budget
    // runs low. With 15 rounds left a clamped, undamped step is tested, while a damped one still
    // is not.
    const bool skip = (clamped && remaining > 20) ||
                      (damped && (remaining > 10 || (!clamped && d < t && t < 1.0 - d)));
    if (!skip) {
      D = dist2(C_prev, e.C);
      const double r2 = dist2(P, e.C);
      bool converged = false;
      // The parameter step must be small, and so must the move, either in space or as an angle
      // seen from P. A move of 1e-6 seen from distance 100 gives rho = 1e-16, below the 1e-14 of
      // an angle tolerance of 1e-7. The eps2 test keeps the division away from a P on the curve.
      if (std::fabs(E) < parameter_tolerance) {
        if (D < xyz2) converged = true;
        else if (angle_tolerance != 0.0 && r2 > vmesh_model.eps2) converged = (rho = D / r2) < angle2;
      }
      if (converged) break;
    }
    for (int j = 0; j < 3; ++j) C_prev[j] = e.C[j];
    F_prev = E;
    last = E;
    s_min = std::min(s_min, s_raw);
  }
  *t_io = t;
  e.unit_tangent(tangent);
  copy_point();
  return 1;
}
