// Arc length along a curve: knot span by knot span, each portion bisected to a minimum
// depth and while its end weights differ much, then the 2-point Gauss-Legendre rule.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "vmesh_curve_private.h"

namespace {

// Bisection stops here whatever the weights do (a guard against weights of opposite
// sign, whose ratio never settles).
constexpr int kDepthGuard = 40;

double speed(const vmesh_curve_rec* c, double t) {
  double D[3];
  vmesh_get_curve_derivative(c, t, D);
  return std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
}

bool weights_differ(const vmesh_curve_rec* c, double a, double b) {
  const double wa = std::fabs(vmesh_get_curve_weight(c, a)), wb = std::fabs(vmesh_get_curve_weight(c, b));
  return std::max(wa, wb) > 1.5 * std::min(wa, wb);
}

double portion_length(const vmesh_curve_rec* c, double a, double b) {
  int& depth = vmesh_model.length_depth;
  const double m = 0.5 * (a + b);
  if (depth < kDepthGuard && (depth < vmesh_model.length_min_depth || weights_differ(c, a, b))) {
    ++depth;
    const double L = portion_length(c, a, m) + portion_length(c, m, b);
    --depth;
    return L;
  }
  const double g = 0.5 * (b - a), d = g / std::sqrt(3.0);
  return g * (speed(c, m - d) + speed(c, m + d));
}

}  // namespace

int vmesh_get_span_min_depth(const vmesh_curve_rec* c, int k, int last, double x0, double b) {
  int min_depth = c->span_samples - 1;
  if (k == last) {
    const double f = (b - x0) / (c->knots[k + 1] - c->knots[k]);
    if (f < 1.0) min_depth -= static_cast<int>(std::floor(-std::log2(f)));
  }
  return std::max(min_depth, 0);
}

double vmesh_get_subcurve_length(vmesh_curve_rec* c, double a, double b) {
  const int p = c->degree, m = c->knot_count;
  const double* U = c->knots;
  const int first = vmesh_find_knot_span(p, m, U, a), last = vmesh_find_knot_span_left(p, m, U, b);
  double length = 0.0;
  for (int k = first; k <= last; ++k) {
    const double x0 = std::max(a, U[k]), x1 = std::min(b, U[k + 1]);
    if (!(x1 > x0)) continue;
    vmesh_model.length_min_depth = vmesh_get_span_min_depth(c, k, last, x0, b);
    vmesh_model.length_depth = 0;
    length += portion_length(c, x0, x1);
  }
  return length;
}
