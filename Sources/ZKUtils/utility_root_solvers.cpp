// Iterative roots of a user function: bisection and intersection (regula falsi
// with a secant step when the ends do not bracket a sign change).
#include <cmath>

#include "ZKUtils/utility.h"

double bisection_root_solver(zk_root_function f, double a, double b, void* data, double tol,
                             int32_t max_steps) {
  double fa = f(a, data);
  const double fb = f(b, data);
  if (std::fabs(fa) <= tol) return a;
  if (std::fabs(fb) <= tol) return b;
  double m;
  int32_t steps = 0;
  do {  // at least one midpoint, even for max_steps 0
    m = (a + b) * 0.5;
    const double fm = f(m, data);
    if (std::fabs(fm) <= tol) break;
    ++steps;
    if (fm * fa >= 0) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  } while (steps < max_steps);
  return m;
}

double intersection_root_solver(zk_root_function f, double a, double b, void* data, double tol,
                                int32_t max_steps) {
  double fa = f(a, data);
  double fb = f(b, data);
  if (std::fabs(fa) <= tol) return a;
  if (std::fabs(fb) <= tol) return b;
  double x;
  int32_t steps = 0;
  do {
    x = fa == fb ? (a + b) * 0.5 : (fb * a - fa * b) / (fb - fa);
    const double fx = f(x, data);
    if (std::fabs(fx) <= tol) break;
    ++steps;
    bool replace_left;
    if (fa * fb > 0)
      replace_left = std::fabs(fa) > std::fabs(fb);  // no bracket: drop the worse end
    else
      replace_left = fx * fa >= 0;
    if (replace_left) {
      a = x;
      fa = fx;
    } else {
      b = x;
      fb = fx;
    }
  } while (steps < max_steps);
  return x;
}
