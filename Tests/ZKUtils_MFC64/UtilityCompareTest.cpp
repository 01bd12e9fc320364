/*
 * Rows placed on and just beside the tolerance limits fix how two reals are judged equal and what
 * signed value their comparison gives. Each row runs through the double and the long double
 * overload with the same expected outcome. A nonzero relative tolerance decides by the difference
 * against the sum of the magnitudes; otherwise the absolute tolerance decides, with a tiny value
 * as its lower limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ZKUtils/utility.h"

namespace {

// This has to match the limit used by the functions under test, since one row sits exactly on it
// and another at twice its value.
constexpr double tiny = 2.2250738585072014e-303;

struct EqualCase {
  const char* name;
  double a, b, abs_tol, rel_tol;
  bool equal;
};

TEST(UtilityCompare, IsEqualAtTheTolerances) {
  // The row with 3e-303 lies above the tiny value and passes only through its absolute tolerance
  // of 1e-302. In the last row the difference 0.5 would meet the absolute tolerance, but the
  // relative limit is 0.1 * (1 + 1.5) = 0.25, so the values differ.
  const std::vector<EqualCase> cases = {
      {"both below the tiny value", 1e-305, -1e-305, 0, 0, true},
      {"tiny value itself against 0: |a - b| <= tiny", tiny, 0, 0, 0, true},
      {"twice the tiny value against 0", 2 * tiny, 0, 0, 0, false},
      {"both below a larger absolute tolerance", 3e-303, 0, 1e-302, 0, true},
      // 1e-14 <= max(1e-20, 2.22e-13) * (1 + 1 + 1e-14)
      {"relative tolerance raised to the floor", 1.0, 1.0 + 1e-14, 0, 1e-20, true},
      // 1e-12 > 2.22e-13 * 2
      {"beyond the relative floor", 1.0, 1.0 + 1e-12, 0, 1e-20, false},
      // |1 - 3| = 2 = 0.5 * (1 + 3)
      {"relative boundary, equal", 1, 3, 0, 0.5, true},
      {"relative boundary, just unequal", 1, 3, 0, 0.49, false},
      // |1 - 1.5| = 0.5 = abs
      {"absolute boundary, equal", 1, 1.5, 0.5, 0, true},
      {"absolute boundary, just unequal", 1, 1.5, 0.49, 0, false},
      // |-1 - 1| = 2 = 1 * (1 + 1)
      {"opposite signs, relative 1", -1, 1, 0, 1.0, true},
      {"opposite signs, relative 0.5", -1, 1, 0, 0.5, false},
      {"a relative tolerance wins over the absolute one", 1, 1.5, 0.5, 0.1, false},
  };
  for (const EqualCase& c : cases) {
    EXPECT_EQ(is_equal(c.a, c.b, c.abs_tol, c.rel_tol), c.equal) << c.name;
    // All four arguments are cast so that the long double overload is chosen; widening keeps the
    // exact double values, so the boundary rows stay on their boundaries.
    EXPECT_EQ(is_equal(static_cast<long double>(c.a), static_cast<long double>(c.b),
                       static_cast<long double>(c.abs_tol), static_cast<long double>(c.rel_tol)),
              c.equal ? 1 : 0)
        << c.name << " (long double)";
  }
}

struct CompareCase {
  const char* name;
  double a, b, abs_tol, rel_tol;
  double result;
};

TEST(UtilityCompare, CompareGivesTheSignedDifference) {
  // The scale of the result follows the tolerance in use: 2 against 1 gives 1/3 when relative but
  // 1 when absolute. Inside the tolerance the result drops to 0, as for 1 and 1.5 with 0.5, where
  // the plain difference would be -0.5.
  const std::vector<CompareCase> cases = {
      {"relative: (2 - 1) / (2 + 1)", 2, 1, 0, 0.001, 1.0 / 3.0},
      {"relative, other order", 1, 2, 0, 0.001, -1.0 / 3.0},
      {"absolute: 2 - 1", 2, 1, 0.5, 0, 1.0},
      {"absolute, other order", 1, 2, 0.5, 0, -1.0},
      {"equal within the relative floor", 1.0, 1.0 + 1e-14, 0, 1e-20, 0.0},
      {"equal at the absolute tolerance", 1, 1.5, 0.5, 0, 0.0},
      {"both below the tiny value", 1e-305, -1e-305, 0, 0, 0.0},
  };
  for (const CompareCase& c : cases) {
    EXPECT_DOUBLE_EQ(compare_ZKReal(c.a, c.b, c.abs_tol, c.rel_tol), c.result) << c.name;
    EXPECT_DOUBLE_EQ(static_cast<double>(compare_ZKReal(
                         static_cast<long double>(c.a), static_cast<long double>(c.b),
                         static_cast<long double>(c.abs_tol), static_cast<long double>(c.rel_tol))),
                     c.result)
        << c.name << " (long double)";
  }
}

}  // namespace
