// The base numerical services of every function: central-difference derivative,
// trapezoid integration and three root solvers, all through the virtual operator().
#include <algorithm>
#include <cmath>

#include "ZKFunction/ZKFunction.h"

namespace {

constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kRelativeEps = 2.220446049250313e-13;

// Residual r(x) = f(x) - target and its tolerance test.
struct Residual {
  // Held by reference, so a Residual must not outlive its function; each solver builds one as a
  // local.
  const ZKFunction& f;
  double target;
  double tolerance;
  double operator()(double x) const { return f(x) - target; }
  // A NaN residual fails this comparison, so a solver does not take it for a root and runs on to
  // its iteration limit.
  bool within(double r) const { return std::fabs(r) <= tolerance; }
};

}  // namespace

double ZKFunction::df_dx(const double& x) const {
  const double h = std::max(std::fabs(x) * relative_step, 1e-10);
  const double d = (*this)(x + h / 2) - (*this)(x - h / 2);
  // A difference too large for the width counts as a jump and gives 0. With h = 1e-10 a jump of
  // 1000 is cut off, as 1000 * kRelativeEps is about 2.2e-10, while a jump of 1 still gives 1e10.
  // A NaN difference fails the test too.
  if (h > kTiny && h > std::fabs(d) * kRelativeEps) return d / h;
  return 0.0;
}

// integration_points counts points, so 100 of them make 99 strips and fewer than two give 0. With
// b below a the width is negative and the result changes sign. The rule argument is ignored.
double ZKFunction::integ_f(const double& a, const double& b, int) const {
  const int m = integration_points - 1;
  if (m < 1) return 0.0;
  const double w = (b - a) / m;
  double sum = 0.0;
  double f_prev = (*this)(a);
  for (int k = 1; k <= m; ++k) {
    // Computing the point from k keeps the rounding error of w from building up along the
    // interval.
    const double f_k = (*this)(a + k * w);
    sum += (f_prev + f_k) / 2 * w;
    f_prev = f_k;
  }
  return sum;
}

// The ends should have residuals of opposite sign, which is not checked. If no residual comes
// within the tolerance, the last midpoint is returned without any signal, so a caller that needs
// certainty must evaluate it again.
double ZKFunction::bisection_root_solver(double x_a, double x_b, double target, double tolerance,
                                         int max_iterations) const {
  const Residual r{*this, target, tolerance};
  double r_a = r(x_a);
  if (r.within(r_a)) return x_a;
  if (r.within(r(x_b))) return x_b;
  double x_m = x_a;
  for (int i = 0; i < std::max(max_iterations, 1); ++i) {
    x_m = (x_a + x_b) / 2;
    const double r_m = r(x_m);
    if (r.within(r_m)) return x_m;
    // The same sign as at x_a means the root lies in the other half, so x_a moves up to the
    // midpoint.
    if (r_m * r_a >= 0) {
      x_a = x_m;
      r_a = r_m;
    } else {
      x_b = x_m;
    }
  }
  return x_m;
}

double ZKFunction::bisection_secant_root_solver(double x_a, double x_b, double target, double tolerance,
                                                int max_iterations) const {
  const Residual r{*this, target, tolerance};
  double r_a = r(x_a);
  if (r.within(r_a)) return x_a;
  double r_b = r(x_b);
  if (r.within(r_b)) return x_b;
  double x_c = x_a;
  for (int i = 0; i < std::max(max_iterations, 1); ++i) {
    const double x_m = (x_a + x_b) / 2;
    const double r_m = r(x_m);
    x_c = x_m;
    double r_c = r_m;
    if (r_a != r_b) {
      // For x * x with target 2 between 1 and 2 the residuals are -1 and 2, so the secant gives
      // 4/3 with residual -0.22. That beats 0.25 at the midpoint 1.5, and x_a moves to 4/3.
      const double x_s = (r_b * x_a - r_a * x_b) / (r_b - r_a);
      const double r_s = r(x_s);
      if (std::fabs(r_s) < std::fabs(r_m)) {
        x_c = x_s;
        r_c = r_s;
      }
    }
    if (r.within(r_c)) return x_c;
    if (r_c * r_a >= 0) {
      x_a = x_c;
      r_a = r_c;
    } else {
      x_b = x_c;
      r_b = r_c;
    }
  }
  return x_c;
}

double ZKFunction::intersection_root_solver(double x_a, double x_b, double target, double tolerance,
                                            int max_iterations) const {
  const Residual r{*this, target, tolerance};
  double r_a = r(x_a);
  if (r.within(r_a)) return x_a;
  double r_b = r(x_b);
  if (r.within(r_b)) return x_b;
  double x = x_a;
  for (int i = 0; i < std::max(max_iterations, 1); ++i) {
    // The line through both ends is cut with zero; equal residuals would divide by zero, so the
    // midpoint steps in. Without a bracket the cut can lie outside the interval: residuals 1 at x
    // = 1 and 2 at x = 2 give x = 0.
    x = r_a != r_b ? (r_b * x_a - r_a * x_b) / (r_b - r_a) : (x_a + x_b) / 2;
    const double r_x = r(x);
    if (r.within(r_x)) return x;
    // Ends that do not bracket a root: the worse end goes.
    const bool replace_a = r_a * r_b > 0 ? std::fabs(r_a) > std::fabs(r_b) : r_x * r_a >= 0;
    if (replace_a) {
      x_a = x;
      r_a = r_x;
    } else {
      x_b = x;
      r_b = r_x;
    }
  }
  return x;
}
