// Tolerant comparison of reals: absolute test near zero, relative test elsewhere.
#include <cmath>

#include "ZKUtils/utility.h"

namespace {

// Two values are equal when both are near zero or their difference is within tolerance; the
// comparison returns 0 for such pairs and otherwise a signed difference. A positive rel_tol
// selects the relative test, and both tolerances are raised to fixed minimums.
template <class R>
bool tolerant_equal(R a, R b, R abs_tol, R rel_tol) {
  const R A = abs_tol > R(ZK_TINY_VALUE) ? abs_tol : R(ZK_TINY_VALUE);
  if (std::fabs(a) < A && std::fabs(b) < A) return true;
  if (rel_tol > 0) {
    const R rel = rel_tol > R(ZK_RELATIVE_FLOOR) ? rel_tol : R(ZK_RELATIVE_FLOOR);
    // With a working tolerance of 0.01, 100 and 102 are equal, since 2 <= 2.02.
    return std::fabs(a - b) <= rel * (std::fabs(a) + std::fabs(b));
  }
  return std::fabs(a - b) <= A;
}

template <class R>
R tolerant_compare(R a, R b, R abs_tol, R rel_tol) {
  if (tolerant_equal(a, b, abs_tol, rel_tol)) return 0;
  // Comparing 3 with 1 gives 0.5. The divisor is not zero, as two zeros have already counted as
  // equal.
  if (rel_tol > 0) return (a - b) / (std::fabs(a) + std::fabs(b));
  return a - b;
}

}  // namespace

bool is_equal(double a, double b, double abs_tol, double rel_tol) {
  return tolerant_equal(a, b, abs_tol, rel_tol);
}

// The extended type computes in double precision, as where it has the double format.
int32_t is_equal(long double a, long double b, long double abs_tol, long double rel_tol) {
  return tolerant_equal<double>(double(a), double(b), double(abs_tol), double(rel_tol)) ? 1 : 0;
}

double compare_ZKReal(double a, double b, double abs_tol, double rel_tol) {
  return tolerant_compare(a, b, abs_tol, rel_tol);
}

long double compare_ZKReal(long double a, long double b, long double abs_tol, long double rel_tol) {
  return tolerant_compare<double>(double(a), double(b), double(abs_tol), double(rel_tol));
}
