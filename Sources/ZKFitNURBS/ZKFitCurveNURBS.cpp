// Fitting of a mesher curve to sample points parametrised by chord length.
#include <algorithm>
#include <cmath>
#include <new>
#include <ostream>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "ZKFitNURBS/ZKFitNURBS.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace {

using Flags = ZKFitNURBS::ExtraParams;

// The log stream may be null, so callers test the pointer before each write; without a stream the
// fit runs just the same.
std::ostream* out() { return ZKZeltoStreams::zkout_ptr(); }

// Context that fit_curve_NURBS passes to solve as an untyped pointer and calculate_fit_error casts
// back. It owns nothing: samples, params and curve must stay alive until solve returns. flags must
// be the value used to size and fill x, or set_x would put the unknowns into the wrong fields.
struct CurveFitData {
  ZKFitPoints* samples;
  AB_UM<double, double>* params;
  vmesh_curve_rec* curve;
  int flags;
};

// Unknown control points and knots: all with the aggressive flag, else all but the
// first and the last.
int first_free(int flags) { return flags & Flags::FIT_AGGRESSIVE ? 0 : 1; }

// Called before and after the solve, so the log shows the same samples against both shapes. params
// needs an entry for every sample, which calculate_u_knots provides.
void listing(vmesh_curve_rec* c, ZKFitPoints& samples, AB_UM<double, double>& params, const char* z_separator) {
  std::ostream* o = out();
  if (o == nullptr) return;
  for (int i = 1; i <= samples.GetSize(); ++i) {
    double p[3];
    vmesh_get_curve_point(c, params(i), p);
    ZKFitPoint& s = samples(i);
    *o << "\nu: " << params(i) << " sample x: " << s(1) << ", y: " << s(2) << ", z: " << s(3) << "\nu: " << params(i)
       << " fitted x: " << p[0] << ", y: " << p[1] << z_separator << p[2] << "\n";
  }
}

ZKFitPoint point3(const double* p) {
  ZKFitPoint q;
  q.SetSize(3, -1);
  for (int k = 1; k <= 3; ++k) q(k) = p[k - 1];
  return q;
}

}  // namespace

// Gives the length of the vector that get_x fills, so both must leave out the same entries. With 5
// control points, 8 knots and all three kinds fitted, n is 3*3 + 3 + 6 = 18; with the aggressive
// flag it is 15 + 5 + 8 = 28.
int ZKFitCurveNURBS::unknown_count(int c, int k, int flags) {
  const bool all = (flags & ExtraParams::FIT_AGGRESSIVE) != 0;
  int n = 0;
  if (flags & ExtraParams::FIT_CTRL_POINTS) n += 3 * (all ? c : c - 2);
  if (flags & ExtraParams::FIT_WEIGHTS) n += all ? c : c - 2;
  if (flags & ExtraParams::FIT_KNOTS) n += all ? k : k - 2;
  // With fewer than two control points or knots the "- 2" terms go negative; a negative total
  // becomes 0, which callers treat as nothing to fit.
  return std::max(n, 0);
}

// Takes the whole polygon, ends included, unlike get_x. count is a number of doubles, and a triple
// that does not fit whole is left out: count 7 moves two points.
void ZKFitCurveNURBS::get_control_points(const vmesh_curve_rec* c, double* v, int count) {
  for (int i = 0; i < c->ctrl_count && 3 * i + 2 < count; ++i)
    v[3 * i] = c->polygon[0][i]->x, v[3 * i + 1] = c->polygon[0][i]->y, v[3 * i + 2] = c->polygon[0][i]->z;
}
void ZKFitCurveNURBS::set_control_points(vmesh_curve_rec* c, const double* v, int count) {
  for (int i = 0; i < c->ctrl_count && 3 * i + 2 < count; ++i)
    c->polygon[0][i]->x = v[3 * i], c->polygon[0][i]->y = v[3 * i + 1], c->polygon[0][i]->z = v[3 * i + 2];
}
void ZKFitCurveNURBS::get_weights(const vmesh_curve_rec* c, double* v, int count) {
  for (int i = 0; i < c->ctrl_count && i < count; ++i) v[i] = c->polygon[0][i]->weight;
}
void ZKFitCurveNURBS::set_weights(vmesh_curve_rec* c, const double* v, int count) {
  for (int i = 0; i < c->ctrl_count && i < count; ++i) c->polygon[0][i]->weight = v[i];
}
void ZKFitCurveNURBS::get_knots(const vmesh_curve_rec* c, double* v, int count) {
  for (int i = 0; i < c->knot_count && i < count; ++i) v[i] = c->knots[i];
}
void ZKFitCurveNURBS::set_knots(vmesh_curve_rec* c, const double* v, int count) {
  for (int i = 0; i < c->knot_count && i < count; ++i) c->knots[i] = v[i];
}

// x: coordinates of the free control points, then their weights, then the free knots.
void ZKFitCurveNURBS::get_x(const vmesh_curve_rec* c, double* x, int n, int flags) {
  // f trims both ends of each kind alike: of 4 control points with f = 1, points 1 and 2 are
  // taken, so coordinates fill x[0] to x[5] and weights x[6] and x[7].
  const int f = first_free(flags);
  int j = 0;
  if (flags & ExtraParams::FIT_CTRL_POINTS)
    for (int i = f; i < c->ctrl_count - f && j + 2 < n; ++i) {
      x[j++] = c->polygon[0][i]->x;
      x[j++] = c->polygon[0][i]->y;
      x[j++] = c->polygon[0][i]->z;
    }
  if (flags & ExtraParams::FIT_WEIGHTS)
    for (int i = f; i < c->ctrl_count - f && j < n; ++i) x[j++] = c->polygon[0][i]->weight;
  if (flags & ExtraParams::FIT_KNOTS)
    for (int i = f; i < c->knot_count - f && j < n; ++i) x[j++] = c->knots[i];
}

// Inverse of get_x: the same loops in the same order share one running index, so a change of order
// in one must be made in the other. Fixed ends and kinds whose flag is off keep the values already
// in the record.
void ZKFitCurveNURBS::set_x(vmesh_curve_rec* c, const double* x, int n, int flags) {
  const int f = first_free(flags);
  int j = 0;
  if (flags & ExtraParams::FIT_CTRL_POINTS)
    for (int i = f; i < c->ctrl_count - f && j + 2 < n; ++i) {
      c->polygon[0][i]->x = x[j++];
      c->polygon[0][i]->y = x[j++];
      c->polygon[0][i]->z = x[j++];
    }
  if (flags & ExtraParams::FIT_WEIGHTS)
    for (int i = f; i < c->ctrl_count - f && j < n; ++i) c->polygon[0][i]->weight = x[j++];
  if (flags & ExtraParams::FIT_KNOTS)
    for (int i = f; i < c->knot_count - f && j < n; ++i) c->knots[i] = x[j++];
}

// Besides filling params, this extends samples with the curve's current end points, so a second
// call on the same array would add them again. For a curve from (0,0,0) to (4,0,0) and one sample
// at (1,0,0), the chords are 1 and 3, L is 4 and params become 0, 0.25, 1.
void ZKFitCurveNURBS::calculate_u_knots(vmesh_curve_rec* c, ZKFitPoints& samples, AB_UM<double, double>& params) {
  params.RemoveAll();
  if (samples.GetSize() == 0) return;
  double p[3];
  vmesh_get_curve_point(c, 0.0, p);
  ZKFitPoint start = point3(p);
  // The inserted points count as samples in the fit. When the aggressive flag frees the ends,
  // their residuals draw the curve towards the ends it had before.
  samples.InsertAtF(1, start);
  vmesh_get_curve_point(c, 1.0, p);
  ZKFitPoint end = point3(p);
  samples.AddF(end);
  const int N = samples.GetSize();
  params.SetSize(N, -1);
  params(1) = 0.0;
  double L = 0.0;
  std::vector<double> l(static_cast<size_t>(N), 0.0);
  for (int i = 2; i <= N; ++i) {
    double s = 0.0;
    for (int k = 1; k <= 3; ++k) s += (samples(i)(k) - samples(i - 1)(k)) * (samples(i)(k) - samples(i - 1)(k));
    l[i - 1] = std::sqrt(s);
    L += l[i - 1];
  }
  // A running sum of chord shares, so params do not decrease and coincident neighbours get equal
  // values. If all points coincide, L is 0 and the test avoids dividing by it, leaving each
  // parameter at 0.
  for (int i = 2; i <= N; ++i) params(i) = params(i - 1) + (L > 0.0 ? l[i - 1] / L : 0.0);
}

// Residual callback for solve: puts the trial unknowns into the curve, then stores curve minus
// sample at that sample's fixed parameter, three values each; the second sample fills f[3] to
// f[5]. After a call the record holds the trial shape, not the starting one.
void ZKFitCurveNURBS::calculate_fit_error(int* m, int* n, double* x, double* f, void* data) {
  auto& d = *static_cast<CurveFitData*>(data);
  set_x(d.curve, x, *n, d.flags);
  for (int i = 0; i < d.samples->GetSize() && 3 * i + 2 < *m; ++i) {
    double p[3];
    vmesh_get_curve_point(d.curve, (*d.params)(i + 1), p);
    ZKFitPoint& s = (*d.samples)(i + 1);
    for (int k = 0; k < 3; ++k) f[3 * i + k] = p[k] - s(k + 1);
  }
}

// Fits the mesher's own record in place. A return of 0 covers both an unknown id and a fit that
// brought no gain; the log tells them apart.
int ZKFitCurveNURBS::fit_curve_NURBS(int curve_id, ZKFitPoints& samples, AB_UM<double, double>& params, int flags) {
  if (std::ostream* o = out()) *o << "\n\nFitting parameters for the curve: " << curve_id << " - start\n";
  vmesh_curve_rec* c = vmesh_get_curve_by_id(curve_id);
  if (c == nullptr) {
    if (std::ostream* o = out()) *o << "\n\n The curve: " << curve_id << " does not exist!";
    return 0;
  }
  double before = -1.0, after = -1.0;
  return fit_curve_NURBS(c, samples, params, flags, before, after);
}

int ZKFitCurveNURBS::fit_curve_NURBS(vmesh_curve_rec* c, ZKFitPoints& samples, AB_UM<double, double>& params,
                                     int flags, double& error_before, double& error_after,
                                     const SolverSettings& settings) {
  // Copies to put back after an unsuccessful fit.
  const int c3 = 3 * c->ctrl_count;
  std::vector<double> points(static_cast<size_t>(c3)), weights(static_cast<size_t>(c->ctrl_count)),
      knots(static_cast<size_t>(c->knot_count));
  get_control_points(c, points.data(), c3);
  get_weights(c, weights.data(), c->ctrl_count);
  get_knots(c, knots.data(), c->knot_count);

  // Must come before m is computed, since it adds two samples: a single sample becomes three, so m
  // is 9.
  calculate_u_knots(c, samples, params);
  listing(c, samples, params, ", z: ");
  const int n = unknown_count(c->ctrl_count, c->knot_count, flags);
  const int m = 3 * samples.GetSize();
  // The fit asks for at least as many residuals as unknowns. Four control points with fixed ends
  // and coordinates alone give n = 6, which m = 9 satisfies. The curve is still unchanged here, so
  // nothing has to be restored.
  if (n > m || n == 0) return 0;

  error_before = error_after = -1.0;
  std::vector<double> x(static_cast<size_t>(n)), lower(static_cast<size_t>(n)), upper(static_cast<size_t>(n));
  get_x(c, x.data(), n, flags);
  const int f = first_free(flags);
  // Lengths of the first two sections of x. set_bounds picks each entry's range from them and
  // takes whatever follows as knots.
  const int coords = flags & ExtraParams::FIT_CTRL_POINTS ? 3 * (c->ctrl_count - 2 * f) : 0;
  const int wcount = flags & ExtraParams::FIT_WEIGHTS ? c->ctrl_count - 2 * f : 0;
  set_bounds(n, x.data(), coords, wcount, lower.data(), upper.data());
  CurveFitData data{&samples, &params, c, flags};
  SolveReport report;
  int ok = solve(n, m, x.data(), lower.data(), upper.data(), &calculate_fit_error, &data, settings, report);
  error_before = report.error_before;
  error_after = report.error_after;
  if (std::ostream* o = out())
    *o << "\nSum fitting error before: " << error_before << " and after: " << error_after;
  set_x(c, x.data(), n, flags);
  if (std::ostream* o = out()) *o << "\n\nFitting parameters for the curve: " << c->id << " - end\n";
  listing(c, samples, params, " ,z: ");
  // Reverting comes after the listing, so the log still shows the rejected shape, and the two
  // error values keep describing that attempt.
  if (!ok) {
    if (std::ostream* o = out()) *o << "\nFitting unsuccessful, reverting to original parameters";
    set_control_points(c, points.data(), c3);
    set_weights(c, weights.data(), c->ctrl_count);
    set_knots(c, knots.data(), c->knot_count);
  }
  return ok;
}

// Runs the record overload on a temporary curve built from plain arrays, with points stored as
// consecutive x, y, z. The results are copied back only on success, so after a failure the
// caller's arrays hold what they held before.
int ZKFitCurveNURBS::fit_curve_NURBS(int degree, AB_UM<double, double>& ctrl_points, AB_UM<double, double>& weights,
                                     AB_UM<double, double>& knots, const AB_UM<double, double>& sample_coords,
                                     int flags, double& error_before, double& error_after,
                                     const SolverSettings& settings) {
  const int count = ctrl_points.GetSize() / 3;
  if (count < 2 || knots.GetSize() < 2 || weights.GetSize() < count) return 0;
  // A record of its own, outside the mesher's containers, so that no curve of the model
  // is replaced.
  auto* c = new vmesh_curve_rec;
  auto* v1 = new vmesh_vertex_rec;
  auto* v2 = new vmesh_vertex_rec;
  c->id = 1, v1->id = 1, v2->id = 2;
  c->degree = static_cast<int16_t>(degree);
  c->t_start = knots(1);
  c->t_end = knots(knots.GetSize());
  c->knot_count = static_cast<int16_t>(knots.GetSize());
  c->knots = new double[c->knot_count];
  for (int i = 0; i < c->knot_count; ++i) c->knots[i] = knots(i + 1);
  c->ctrl_count = static_cast<int16_t>(count);
  // i counts points from 0 while the arrays count from 1, so i = 2 reads ctrl_points(7) to
  // ctrl_points(9) and weights(3).
  auto end_point = [&](vmesh_vertex_rec* v, int i) {
    v->own_point.x = ctrl_points(3 * i + 1), v->own_point.y = ctrl_points(3 * i + 2),
    v->own_point.z = ctrl_points(3 * i + 3), v->own_point.weight = weights(i + 1);
  };
  end_point(v1, 0);
  end_point(v2, count - 1);
  c->vertex1 = v1, c->vertex2 = v2;
  // The polygon has to exist before the next two calls, because they write through its point
  // records.
  vmesh_create_curve_ctrl_polygon(c);
  set_control_points(c, &ctrl_points(1), 3 * count);
  set_weights(c, &weights(1), count);
  // A local list, because the fit adds the curve's end points to it.
  ZKFitPoints samples;
  for (int i = 0; 3 * i + 2 < sample_coords.GetSize(); ++i) {
    ZKFitPoint q = point3(&sample_coords[3 * i]);
    samples.AddF(q);
  }
  AB_UM<double, double> params;
  const int ok = fit_curve_NURBS(c, samples, params, flags, error_before, error_after, settings);
  if (ok) {
    get_control_points(c, &ctrl_points(1), 3 * count);
    get_weights(c, &weights(1), count);
    get_knots(c, &knots(1), c->knot_count);
  }
  // The curve still points at v1 and v2, so it is taken down before them.
  vmesh_destroy_curve(c);
  delete c;
  vmesh_destroy_vertex(v1);
  vmesh_destroy_vertex(v2);
  delete v1;
  delete v2;
  return ok;
}

// For callers with their own unknowns and residual function. On entry n is the room in x, on
// return the number of unknowns. No end points are added here, so samples must match what f
// writes, three residuals each.
int ZKFitCurveNURBS::fit_curve_NURBS(double* x, int& n, zk_fit_residual_fn f, int samples, int ctrl_count,
                                     int knot_count, int flags, void* data, const SolverSettings& settings) {
  const int saved = n;
  n = unknown_count(ctrl_count, knot_count, flags);
  // With 5 control points, fixed ends and coordinates alone, n becomes 9, so room for 8 throws
  // before x is read.
  if (saved < n) throw_zk(ZKException, 303, "dim_x<=dim_x_save");
  const int m = 3 * samples;
  if (m < n || n == 0) return 0;
  std::vector<double> copy(x, x + n), lower(static_cast<size_t>(n)), upper(static_cast<size_t>(n));
  const int fr = first_free(flags);
  const int coords = flags & ExtraParams::FIT_CTRL_POINTS ? 3 * (ctrl_count - 2 * fr) : 0;
  const int wcount = flags & ExtraParams::FIT_WEIGHTS ? ctrl_count - 2 * fr : 0;
  set_bounds(n, x, coords, wcount, lower.data(), upper.data());
  SolveReport report;
  int flags_data = flags;
  // With null data, f gets a pointer to a local copy of flags, valid only during this call, so f
  // must not keep it.
  const int ok = solve(n, m, x, lower.data(), upper.data(), f, data != nullptr ? data : &flags_data, settings, report);
  if (std::ostream* o = out())
    *o << "\nSum fitting error before: " << report.error_before << " and after: " << report.error_after;
  if (!ok) {
    if (std::ostream* o = out()) *o << "\nFitting unsuccessful, reverting to original parameters";
    std::copy(copy.begin(), copy.end(), x);
  }
  return ok;
}
