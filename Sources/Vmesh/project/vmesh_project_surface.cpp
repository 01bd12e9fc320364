// Foot points of space points on surfaces: the projection keeps (u, v) strictly inside
// the parameter square and either converges or ends the run; the clip confines (u, v)
// to the square, slides along its edges and may settle on an edge or a corner.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_project.h"
#include "vmesh_project_spans.h"

namespace {

// Iterates (u, v) towards the foot point of P by solving for the step in the tangent plane at the
// current point. Each step is cut to the knot-span limits, damped against the previous one and
// fitted to the parameter square, after which the frame is evaluated again and convergence tested.
// Both routines share these helpers and cells_rec, which tracks the current knot cell and extends
// the budget for new ones. The projection halves its steps towards the boundary and raises an
// error when it fails; the clip can stop on an edge, slide along it and probe inwards from a
// corner.
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// One parameter direction of the surface with its distinct multiplicities.
struct surface_axis {
  // The axis keeps a pointer into this vector, so a copied surface_axis would still refer to the
  // original's buffer.
  std::vector<int16_t> multiplicity;
  vmesh_knot_axis_rec axis;
  surface_axis(int degree, int knot_count, const double* knots, int ctrl_count) {
    multiplicity.assign(static_cast<size_t>(std::max(knot_count, 1)), 0);
    axis.degree = degree, axis.knot_count = knot_count, axis.ctrl_count = ctrl_count, axis.knots = knots;
    // The distinct knot values bound the spans, hence one fewer than their count.
    axis.spans = vmesh_get_knot_multiplicity(knot_count, knots, multiplicity.data()) - 1;
    axis.multiplicity = multiplicity.data();
    // The surface records carry no subdivision level: the degree's sample count stands.
    axis.level = degree + 1;
  }
};

// For a planar surface evaluate leaves N alone, so the caller has to fill it before the first
// step.
struct frame_rec {
  double S[3], Su[3], Sv[3], N[3];
};

[[noreturn]] void bad_parameterisation(const vmesh_surface_rec* s, double u, double v, const double* at,
                                       const char* routine) {
  if (vmesh_model.run_terminating == 0) {
    vmesh_mark_error_point(at, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, routine, "%ld %f %f", static_cast<long>(s->id),
              vmesh_map_surface_u(s, u), vmesh_map_surface_v(s, v));
}

// S, Su, Sv and (unless planar) N at (u, v); false when a derivative vanishes or the
// normal is missing.
bool evaluate(const vmesh_surface_rec* s, double u, double v, frame_rec& f, bool planar) {
  // S and both derivatives are written before any test can fail, so callers may report f.S after a
  // false result.
  vmesh_get_surface_point(s, u, v, f.S);
  const double lu = vmesh_get_surface_u_tangent(s, u, v, f.Su);
  const double lv = vmesh_get_surface_v_tangent(s, u, v, f.Sv);
  if (lu <= 0.0 || lv <= 0.0) return false;
  if (planar) return true;
  double a[3], b[3];
  const double su = std::sqrt(lu), sv = std::sqrt(lv);
  // Normalising first makes the test below depend only on the angle between the derivatives, not
  // on their lengths: 1e-20 is a squared sine, so the sine must reach 1e-10.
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
  // N must have unit length for this to remove exactly the part of the offset normal to the
  // surface; what remains is a combination of Su and Sv.
  double d[3] = {P[0] - f.S[0], P[1] - f.S[1], P[2] - f.S[2]};
  const double along = dot(d, f.N);
  const double R[3] = {d[0] - along * f.N[0], d[1] - along * f.N[1], d[2] - along * f.N[2]};
  const double cx = C[0], cy = C[1], cz = C[2];
  const double *Su = f.Su, *Sv = f.Sv;
  // Dividing by the largest component of C avoids a small divisor; C must not vanish. With Su =
  // (2, 0, 0), Sv = (0, 4, 0) and R = (1, 1, 0), cz is 8, du = 4 / 8 = 0.5 and dv = 2 / 8 = 0.25.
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
  // For x = 0.2, d = -0.4 and other = 0.1 the step becomes -0.1, and the other direction shrinks
  // by the same ratio to 0.025, which keeps the heading.
  if (d < 0.0 && x + d < 0.0) {
    *R = -x / 2.0;
    if (x + d < -1e-9) *out = true, *Q = other * *R / d;
  } else if (d > 0.0 && x + d > 1.0) {
    *R = (1.0 - x) / 2.0;
    if (x + d > 1.000000001) *out = true, *Q = other * *R / d;
  }
}

}  // namespace

namespace {

// The span walks of both directions with the visited cells.
struct cells_rec {
  surface_axis au, av;
  // The walks hold pointers into the multiplicity vectors of au and av, so a cells_rec should be
  // built in place and not copied.
  vmesh_span_walk wu, wv;
  int nu, count;
  std::vector<char> visited;
  cells_rec(const vmesh_surface_rec* s, double u, double v)
      : au(s->degree_u, s->knot_count_u, s->knots_u, s->ctrl_count_u),
        av(s->degree_v, s->knot_count_v, s->knots_v, s->ctrl_count_v) {
    wu.start(au.axis, u);
    wv.start(av.axis, v);
    nu = au.axis.spans, count = nu * av.axis.spans;
    visited.assign(count > 1 ? static_cast<size_t>(count) : 0, 0);
    // A cell's index is its u span plus nu times its v span: with nu = 3, u span 2 and v span 1
    // give cell 5. The starting cell counts as visited and earns no extension.
    if (count > 1) visited[static_cast<size_t>(wu.distinct() + wv.distinct() * nu)] = 1;
  }
  void update(double u, double v, double gu, double gv, int k, int* budget) {
    // Both walks are advanced before the results are combined; a short-circuited test could leave
    // the v walk in an old span.
    const bool cu = wu.update(u, gu, false), cv = wv.update(v, gv, false);
    if (!(cu || cv) || count <= 1) return;
    char& seen = visited[static_cast<size_t>(wu.distinct() + wv.distinct() * nu)];
    if (seen != 0) return;
    seen = 1;
    // As each cell pays only once, the budget stays bounded by the number of cells.
    if (*budget - k < 50) *budget += 50;
  }
};

void limit_step(const cells_rec& c, double* du, double* dv) {
  // Both components are divided by the worse excess, so the direction survives. With limits of
  // 0.1, a step of (0.4, 0.1) becomes (0.1, 0.025).
  const double over = std::max(std::fabs(*du) / c.wu.limit(*du), std::fabs(*dv) / c.wv.limit(*dv));
  if (over > 1.0) *du /= over, *dv /= over;
}

bool damp_step(double* du, double* dv, double pu, double pv) {
  // Compares the part of the step along the previous one with 1.5 times that step forwards and a
  // quarter of it backwards. After (0.1, 0), a step of (0.3, 0.2) has q = 0.03 and p2 = 0.01, so
  // it is scaled by 0.5 to (0.15, 0.1). A zero previous step changes nothing.
  const double q = *du * pu + *dv * pv, p2 = pu * pu + pv * pv;
  double scale = 1.0;
  if (q >= 0.0 && (*du - 1.5 * pu) * pu + (*dv - 1.5 * pv) * pv > 0.0) scale = 1.5 * p2 / q;
  else if (q < 0.0 && (*du + 0.25 * pu) * pu + (*dv + 0.25 * pv) * pv < 0.0) scale = -0.25 * p2 / q;
  else return false;
  *du *= scale, *dv *= scale;
  return true;
}

// The dominant coordinate of a vector.
int dominant(const double* a) {
  // Ties go to the later coordinate, so (1, 1, 1) gives 2.
  if (std::fabs(a[0]) > std::max(std::fabs(a[1]), std::fabs(a[2]))) return 0;
  return std::fabs(a[1]) > std::fabs(a[2]) ? 1 : 2;
}

// The clip's step at an end of one direction: stops exactly there, or sticks.
void clip_boundary(double x, double d, double other, bool* stuck, bool* may_move, double* D, double* L, bool* out) {
  *D = d, *L = other;
  // Pressing outwards at an end cancels both components for this round. A newly stuck end also
  // clears may_move, so the caller recomputes the step as a slide before moving.
  if ((d < 0.0 && x == 0.0) || (d > 0.0 && x == 1.0)) {
    *D = 0.0, *L = 0.0;
    if (!*stuck) *stuck = true, *may_move = false;
  } else if (x + d < 0.0) {
    *D = -x;
    // Lands exactly on the end and shortens the other component in proportion. At the upper end, x
    // = 0.9, d = 0.4 and other = 0.2 give 0.1 and 0.05.
    if (x + d < -1e-9) *out = true, *L = other * *D / d;
  } else if (x + d > 1.0) {
    *D = 1.0 - x;
    if (x + d > 1.000000001) *out = true, *L = other * *D / d;
  }
}

// The boundary tests compare with exactly 0 and 1, so values within 1e-9 are moved onto them.
double snap(double x) { return x < 1e-9 ? 0.0 : x > 0.999999999 ? 1.0 : x; }

}  // namespace

// With start zero, point, Su, Sv and normal are inputs as well and must belong to the given uv;
// otherwise the frame is evaluated here. On return they all describe the final uv.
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
  cells_rec cells(s, u, v);
  int k = 0, budget = 50;
  double pu = 0.0, pv = 0.0, h = 0.0, last_u = 0.0, last_v = 0.0;
  double S_prev[3] = {f.S[0], f.S[1], f.S[2]};
  for (;;) {
    // There is no extension for slow progress as in the curve version; only newly entered cells
    // lengthen the budget.
    if (k > budget) {
      VMESH_ERROR(VMESH_MANIP_ERROR, 3660, routine, "%e %e %e %ld %f %f %e %e %e %d %e %e %e %e %e", P[0], P[1], P[2],
                  static_cast<long>(s->id), u, v, f.S[0], f.S[1], f.S[2], k - 1, std::sqrt(h), xyz_tolerance,
                  std::fabs(last_u), std::fabs(last_v), uv_tolerance);
    }
    double C[3];
    cross(f.Su, f.Sv, C);
    // Nearly parallel derivatives leave solve_step without a usable divisor.
    if (dot(C, C) < vmesh_model.eps2) bad_parameterisation(s, u, v, f.S, routine);
    double du = 0.0, dv = 0.0;
    solve_step(f, P, C, &du, &dv);
    if (du == 0.0 && dv == 0.0) break;
    limit_step(cells, &du, &dv);
    const bool damped = k > 0 && damp_step(&du, &dv, pu, pv);
    last_u = du, last_v = dv;
    bool out = false;
    double Ru, Qv, Rv, Qu;
    boundary(u, du, dv, &Ru, &Qv, &out);
    boundary(v, dv, du, &Rv, &Qu, &out);
    // Each direction has two proposals, its own boundary step and its share of the other
    // direction's shortening; the smaller one respects both limits.
    const double Gu = std::fabs(Ru) < std::fabs(Qu) ? Ru : Qu;
    const double Gv = std::fabs(Rv) < std::fabs(Qv) ? Rv : Qv;
    ++k;
    u += Gu, v += Gv;
    cells.update(u, v, Gu, Gv, k, &budget);
    if (!evaluate(s, u, v, f, planar)) bad_parameterisation(s, u, v, f.S, routine);
    // A step shortened by damping or by the boundary says nothing about convergence.
    if (!damped && !out) {
      const double d[3] = {S_prev[0] - f.S[0], S_prev[1] - f.S[1], S_prev[2] - f.S[2]};
      h = dot(d, d);
      // A small move in space suffices, and so do small steps in both u and v.
      if (h < xyz_tolerance * xyz_tolerance || (std::fabs(du) < uv_tolerance && std::fabs(dv) < uv_tolerance)) break;
    }
    for (int j = 0; j < 3; ++j) S_prev[j] = f.S[j];
    // The damping compares with the step really taken, not the one first computed.
    pu = Gu, pv = Gv;
  }
  uv[0] = u, uv[1] = v;
  for (int j = 0; j < 3; ++j) normal[j] = f.N[j], Su[j] = f.Su[j], Sv[j] = f.Sv[j], point[j] = f.S[j];
}

// Returns 1 with the normal when converged, including on an edge or corner, and 0 with a zero
// normal otherwise. Report 1 turns failures inside the square into errors; start has the same
// meaning as in the projection.
int vmesh_clip_point_surface(const vmesh_surface_rec* s, double uv[2], double normal[3], double Su[3], double Sv[3],
                             double point[3], const double P[3], double xyz_tolerance, double angle_tolerance,
                             double uv_tolerance, int report, int start) {
  const char* routine = "vmesh_clip_point_surface";
  const vmesh_mesh_entity_rec* facts = vmesh_get_mesh_entity(s);
  const bool planar = facts->planar != 0;
  double u = uv[0], v = uv[1];
  const auto inside = [&] { return u > 0.0 && u < 1.0 && v > 0.0 && v < 1.0; };
  frame_rec f;
  const auto give = [&](int result) {
    uv[0] = u, uv[1] = v;
    for (int j = 0; j < 3; ++j) Su[j] = f.Su[j], Sv[j] = f.Sv[j], point[j] = f.S[j];
    for (int j = 0; j < 3; ++j) normal[j] = result != 0 ? f.N[j] : 0.0;
    return result;
  };
  if (planar)
    for (int j = 0; j < 3; ++j) f.N[j] = facts->normal[j];
  if (start != 0) {
    if (!evaluate(s, u, v, f, planar)) {
      if (inside() && report == 1) bad_parameterisation(s, u, v, f.S, routine);
      // Giving up at the start clears the normal but leaves the other outputs as the caller passed
      // them.
      for (int j = 0; j < 3; ++j) normal[j] = 0.0;
      return 0;
    }
  } else {
    for (int j = 0; j < 3; ++j) f.S[j] = point[j], f.Su[j] = Su[j], f.Sv[j] = Sv[j], f.N[j] = normal[j];
  }
  cells_rec cells(s, u, v);
  const double xyz2 = xyz_tolerance * xyz_tolerance, angle2 = angle_tolerance * angle_tolerance;
  const double eps2 = vmesh_model.eps2;
  int k = 0, budget = 50, retreats = 0;
  // su and sv mark a parameter held at its end, may_move is cleared for the round in which one
  // becomes held, and the kick flags govern the probe out of a corner.
  bool su = false, sv = false, may_move = true, kick = false, first_kick = true, kicked_now = false;
  double uk = 0.0, vk = 0.0, pu = 1.0, pv = 1.0, h = 0.0, rho = 0.0, du = 0.0, dv = 0.0;
  double S_prev[3] = {f.S[0], f.S[1], f.S[2]};
  for (;;) {
    if (k > budget) {
      if (report == 1)
        VMESH_ERROR(VMESH_MANIP_ERROR, 4151, routine, "%e %e %e %ld %f %f %e %e %e %d %e %e %e %e %e %e %e", P[0],
                    P[1], P[2], static_cast<long>(s->id), u, v, f.S[0], f.S[1], f.S[2], k - 1, std::sqrt(h),
                    xyz_tolerance, std::fabs(du), std::fabs(dv), uv_tolerance, rho, angle2);
      return give(0);
    }
    double C[3];
    cross(f.Su, f.Sv, C);
    double d[3] = {P[0] - f.S[0], P[1] - f.S[1], P[2] - f.S[2]};
    // Only a usable cross product allows the two-dimensional solution; on the boundary the
    // remaining derivative can still give a one-dimensional one.
    if (dot(C, C) > eps2) {
      solve_step(f, P, C, &du, &dv);
      if (du == 0.0 && dv == 0.0) break;
    } else {
      // Parallel or vanishing derivatives: only on the boundary is there a direction.
      if (inside()) {
        if (report == 1) bad_parameterisation(s, u, v, f.S, routine);
        return give(0);
      }
      const double along = dot(d, f.N);
      const double R[3] = {d[0] - along * f.N[0], d[1] - along * f.N[1], d[2] - along * f.N[2]};
      const bool corner = (u == 0.0 || u == 1.0) && (v == 0.0 || v == 1.0);
      if (u == 0.0 || u == 1.0) {
        // Without a derivative along the edge there is no direction left, and this error is raised
        // whatever report says.
        if (dot(f.Sv, f.Sv) < eps2) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
        // On a plain edge only the coordinate along it moves. At a corner both blocks run and each
        // sets one component, which is accepted only before the first move.
        if (!corner) du = 0.0;
        else if (k > 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
        const int i = dominant(f.Sv);
        // R and Sv are compared in the component where Sv is largest, so the divisor is as big as
        // possible.
        dv = R[i] / f.Sv[i];
      }
      if (v == 0.0 || v == 1.0) {
        if (dot(f.Su, f.Su) < eps2) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
        if (!corner) dv = 0.0;
        else if (k > 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
        const int i = dominant(f.Su);
        du = R[i] / f.Su[i];
      }
    }
    const double along = dot(d, f.N);
    // The slides below fit R to a single derivative, dv = Sv.R / Sv.Sv, because the other
    // parameter is held.
    const double R[3] = {d[0] - along * f.N[0], d[1] - along * f.N[1], d[2] - along * f.N[2]};
    // Sliding along an edge the parameter sticks to.
    if (su && ((u == 0.0 && du < 0.0) || (u == 1.0 && du > 0.0))) du = 0.0, dv = dot(f.Sv, R) / dot(f.Sv, f.Sv);
    else su = false;
    if (sv && ((v == 0.0 && dv < 0.0) || (v == 1.0 && dv > 0.0))) dv = 0.0, du = dot(f.Su, R) / dot(f.Su, f.Su);
    else sv = false;
    limit_step(cells, &du, &dv);
    bool out = false;
    double Du, Lv, Ev, Gu;
    clip_boundary(u, du, dv, &su, &may_move, &Du, &Lv, &out);
    clip_boundary(v, dv, du, &sv, &may_move, &Ev, &Gu, &out);
    // The smaller proposal again obeys both boundaries; an end that has just caught its parameter
    // proposes zero for both directions.
    du = std::fabs(Du) < std::fabs(Gu) ? Du : Gu;
    dv = std::fabs(Ev) < std::fabs(Lv) ? Ev : Lv;
    const bool damped = damp_step(&du, &dv, pu, pv);
    kicked_now = false;
    if (su && sv) {
      // The corner held again right after the kick, so it is accepted as the result.
      if (kick) break;
      // The walk wandered off after an earlier kick and came back to the same corner; kicking
      // again could repeat forever.
      if (!first_kick && std::fabs(u - uk) < 1e-9 && std::fabs(v - vk) < 1e-9) break;
      // Both edges hold: kick the parameters into the square once to look around.
      du = u == 0.0 ? 0.1 : -0.1;
      // The kick always points inwards: from u = 1, v = 0 it is (-0.1, 0.1). It replaces the
      // damped step, so damping does not shorten it.
      dv = v == 0.0 ? 0.1 : -0.1;
      uk = u, vk = v;
      su = sv = false;
      kick = true, may_move = true, first_kick = false, kicked_now = true;
    } else {
      kick = false;
      if (!may_move) {
        // Nothing moves in this round and k is not advanced; the next pass sees the held parameter
        // and slides. The previous step is reset so that the one that hit the edge does not damp
        // the slide.
        may_move = true;
        pu = pv = 1.0;
        continue;
      }
    }
    ++k;
    u += du, v += dv;
    if (out && damped) {
      // A damped step may end before the boundary, so it is confined rather than snapped.
      u = std::clamp(u, 0.0, 1.0), v = std::clamp(v, 0.0, 1.0);
    } else if (out) {
      u = snap(u), v = snap(v);
    }
    cells.update(u, v, du, dv, k, &budget);
    if (!evaluate(s, u, v, f, planar)) {
      bool vanishing = false;
      {
        double a[3], b[3];
        // evaluate fails for two reasons; asking for the derivatives again separates a vanishing
        // one, which allows a retreat on the boundary, from a missing normal, which does not.
        vanishing = vmesh_get_surface_u_tangent(s, u, v, a) <= 0.0 || vmesh_get_surface_v_tangent(s, u, v, b) <= 0.0;
      }
      if (!vanishing) {
        // The normal is missing.
        if (inside() && report == 1) bad_parameterisation(s, u, v, f.S, routine);
        return give(0);
      }
      if (inside() && report == 1) bad_parameterisation(s, u, v, f.S, routine);
      if (report != 1) return give(0);
      // On the boundary where a derivative vanishes: step back by halves.
      if (retreats == 3) return give(0);
      const double bu = u, bv = v;
      du /= 2.0, dv /= 2.0;
      // Takes back half of the last step: after (0.2, 0) onto u = 1 the iteration resumes at u =
      // 0.9.
      u = snap(u - du), v = snap(v - dv);
      if (!evaluate(s, u, v, f, planar)) {
        double a[3], b[3];
        if (vmesh_get_surface_u_tangent(s, u, v, a) <= 0.0 || vmesh_get_surface_v_tangent(s, u, v, b) <= 0.0) {
          if (inside()) bad_parameterisation(s, u, v, f.S, routine);
          // The retreat found no usable derivative either, so uv returns to the boundary position.
          u = bu, v = bv;
          return give(0);
        }
        if (inside() && report == 1) bad_parameterisation(s, u, v, f.S, routine);
        return give(0);
      }
      ++retreats;
      pu = du, pv = dv;
      continue;
    }
    const int remaining = budget - k;
    const double fu = cells.wu.fraction(), fv = cells.wv.fraction();
    // True when both parameters are more than one step fraction away from the edges.
    const bool central = fu < u && u < 1.0 - fu && fv < v && v < 1.0 - fv;
    // Kicks are never tested for convergence. Other forced steps are tested once few rounds
    // remain: below 21 for boundary steps, below 11 for damped ones, the latter only near an edge
    // or on a boundary step.
    const bool skip = kicked_now || (out && remaining > 20) || (damped && (remaining > 10 || (!out && central)));
    if (!skip) {
      const double e[3] = {S_prev[0] - f.S[0], S_prev[1] - f.S[1], S_prev[2] - f.S[2]};
      h = dot(e, e);
      const double q[3] = {P[0] - f.S[0], P[1] - f.S[1], P[2] - f.S[2]};
      const double r2 = dot(q, q);
      // Both parameter steps must be small before the move is judged, by its length or by the
      // angle it subtends from P; eps2 guards the quotient when P lies on the surface.
      if (std::fabs(du) < uv_tolerance && std::fabs(dv) < uv_tolerance) {
        if (h < xyz2) break;
        if (angle_tolerance != 0.0 && r2 > eps2 && (rho = h / r2) < angle2) break;
      }
    }
    for (int j = 0; j < 3; ++j) S_prev[j] = f.S[j];
    pu = du, pv = dv;
  }
  return give(1);
}
