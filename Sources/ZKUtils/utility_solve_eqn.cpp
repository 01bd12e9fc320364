// Closed-form real roots of quadratic and cubic equations inside an interval, the
// root picked by a selector (0 first found, > 0 largest, < 0 smallest).
#include <cmath>
#include <numbers>

#include "ZKUtils/utility.h"

namespace {

constexpr double kNoRoot = 1e20;       // complex outputs when nothing solves the equation
constexpr double kResidualTol = 1e-10; // accepted residual of a double root, and "zero" terms

bool in_interval(double x, double lo, double hi) {
  return is_equal(x, lo, ZK_TINY_VALUE, ZK_RELATIVE_FLOOR) ||
         is_equal(x, hi, ZK_TINY_VALUE, ZK_RELATIVE_FLOOR) || (lo < x && x < hi);
}

// Whether a selector prefers candidate over current.
bool prefers(int selector, double candidate, double current) {
  return selector > 0 ? candidate > current : selector < 0 ? candidate < current : false;
}

void put(ZKComplex* c, double re, double im) {
  if (c) *c = ZKComplex{re, im};
}

// Candidates tested in order; returns whether one lies in [lo, hi] and the one chosen.
bool select_root(const double* x, const bool* usable, int n, double lo, double hi, int selector,
                 double& chosen) {
  bool found = false;
  for (int i = 0; i < n; ++i) {
    if (!usable[i] || !in_interval(x[i], lo, hi)) continue;
    if (!found || prefers(selector, x[i], chosen)) chosen = x[i];
    found = true;
    if (selector == 0) break;
  }
  return found;
}

// The real cube root, negated for a negative argument beyond the tiny value.
double real_cbrt(double v) {
  double r = std::pow(std::fabs(v), 1.0 / 3.0);
  return (v < 0 && std::fabs(v) > ZK_TINY_VALUE) ? -r : r;
}

}  // namespace

int32_t solve_quadratic_eqn(double a, double b, double c, double& root, double lo, double hi,
                            int32_t selector, double* root2, int32_t selector2, ZKComplex* c1,
                            ZKComplex* c2) {
  const bool want2 = root2 && selector2 != 0;
  root = 0;
  double m;
  if (std::fabs(2 * a) > ZK_TINY_VALUE && std::fabs(2 * a) > ZK_RELATIVE_FLOOR * std::fabs(b)) {
    const double disc = b * b - 4 * a * c;
    if (disc > 0) {
      const double sq = std::sqrt(disc);
      const double r1 = (sq * 0.5 - b * 0.5) * (1 / a);
      const double r2 = (-b - sq) * 0.5 * (1 / a);
      put(c1, r1, 0);
      put(c2, r2, 0);
      const bool in2 = in_interval(r2, lo, hi);
      if (in_interval(r1, lo, hi)) {
        root = (selector != 0 && in2 && prefers(selector, r2, r1)) ? r2 : r1;
        if (want2) *root2 = (in2 && prefers(selector2, r2, r1)) ? r2 : r1;
        return 1;
      }
      if (in2) {
        root = r2;
        if (want2) *root2 = r2;
        return 1;
      }
      return 0;
    }
    m = (-0.5 / a) * b;
    const double im = std::sqrt(-disc) / (2 * a);
    put(c1, -b / (2 * a), im);
    put(c2, -b / (2 * a), -im);
    if (std::fabs((m * a + b) * m + c) > kResidualTol) return 0;  // no real root
  } else if (std::fabs(b) > ZK_TINY_VALUE && std::fabs(b) > ZK_RELATIVE_FLOOR * std::fabs(c)) {
    m = -c / b;  // linear
  } else if (std::fabs(c) > kResidualTol) {
    put(c1, kNoRoot, kNoRoot);  // a non-zero constant: no solution
    put(c2, kNoRoot, kNoRoot);
    if (want2) *root2 = root;
    return 0;
  } else {
    m = (lo + hi) * 0.5;  // every x solves 0 = 0
  }
  put(c1, m, 0);
  put(c2, m, 0);
  if (!in_interval(m, lo, hi)) return 0;
  root = m;
  if (want2) *root2 = m;
  return 1;
}

int32_t solve_cubic_eqn(double a, double b, double c, double d, double& root, double lo, double hi,
                        int32_t selector, double* root2, int32_t selector2, ZKComplex* c1,
                        ZKComplex* c2, ZKComplex* c3) {
  if (std::fabs(a) <= kResidualTol) {
    put(c3, kNoRoot, kNoRoot);
    return solve_quadratic_eqn(b, c, d, root, lo, hi, selector, root2, selector2, c1, c2);
  }
  // x = y - s turns the equation into y^3 + p y + q = 0.
  const double s = b / (3 * a);
  const double p3 = (3 * a * c - b * b) * (1 / (3 * a * a)) / 3;
  const double q = (1.0 / 27.0) / (a * a * a) * 2 * b * b * b - b * c / (3 * a * a) + d / a;
  const double h = q / 2;
  const double D = -(p3 * p3 * p3) - q * q / 4;

  double y[3], im[3] = {0, 0, 0};
  if (D > 0) {  // three real roots, trigonometric form
    const double o = h > 0 ? std::sqrt(std::fabs(p3)) : -std::sqrt(std::fabs(p3));
    double x = h / (o * o * o);
    x = x < -1 ? -1 : (x > 1 ? 1 : x);
    const double phi = std::acos(x) / 3;
    y[0] = -2 * o * std::cos(phi);
    y[1] = 2 * o * std::cos(std::numbers::pi / 3 - phi);
    y[2] = 2 * o * std::cos(phi + std::numbers::pi / 3);
  } else {  // one real root, Cardano's form
    const double S = std::sqrt(-D);
    const double v = real_cbrt(S - h);
    const double u = real_cbrt(-h - S);
    y[0] = u + v;
    y[1] = y[2] = -y[0] / 2;
    im[1] = (v - u) * std::sqrt(3.0) / 2;
    im[2] = (u - v) * std::sqrt(3.0) / 2;
  }
  put(c1, y[0] - s, im[0]);
  put(c2, y[1] - s, im[1]);
  put(c3, y[2] - s, im[2]);

  const bool usable[3] = {true, std::fabs(im[1]) <= kResidualTol, std::fabs(im[2]) <= kResidualTol};
  double chosen = 0;
  if (!select_root(y, usable, 3, lo + s, hi + s, selector, chosen)) return 0;
  root = chosen - s;
  if (root2 && selector2 != 0 && select_root(y, usable, 3, lo + s, hi + s, selector2, chosen))
    *root2 = chosen - s;
  return 1;
}

// The extended type computes in double precision, as where it has the double format.
namespace {
void widen(const ZKComplex& from, ZKLongComplex* to) {
  if (to) *to = ZKLongComplex{from.re, from.im};
}
}  // namespace

int32_t solve_quadratic_eqn(long double a, long double b, long double c, long double& root,
                            long double lo, long double hi, int32_t selector, long double* root2,
                            int32_t selector2, ZKLongComplex* c1, ZKLongComplex* c2) {
  double r = 0, r2 = root2 ? double(*root2) : 0;
  ZKComplex z1{}, z2{};
  int32_t result = solve_quadratic_eqn(double(a), double(b), double(c), r, double(lo), double(hi),
                                       selector, root2 ? &r2 : nullptr, selector2, &z1, &z2);
  root = r;
  if (root2) *root2 = r2;
  widen(z1, c1);
  widen(z2, c2);
  return result;
}

int32_t solve_cubic_eqn(long double a, long double b, long double c, long double d, long double& root,
                        long double lo, long double hi, int32_t selector, long double* root2,
                        int32_t selector2, ZKLongComplex* c1, ZKLongComplex* c2, ZKLongComplex* c3) {
  double r = double(root), r2 = root2 ? double(*root2) : 0;
  ZKComplex z1{}, z2{}, z3{};
  int32_t result = solve_cubic_eqn(double(a), double(b), double(c), double(d), r, double(lo),
                                   double(hi), selector, root2 ? &r2 : nullptr, selector2, &z1, &z2,
                                   &z3);
  root = r;
  if (root2) *root2 = r2;
  widen(z1, c1);
  widen(z2, c2);
  widen(z3, c3);
  return result;
}
