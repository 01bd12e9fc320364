#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "ZKUtils/utility.h"

namespace {

constexpr double kUntouched = -99.0;

struct QuadraticCase {
  const char* name;
  double a, b, c, lo, hi;
  int selector;
  int result;
  double root;
};

TEST(UtilitySolveEqn, QuadraticRootsInTheInterval) {
  // Hand-computed roots: x^2 - 3x + 2 = (x - 1)(x - 2); r1 = (sqrt(disc) - b) / 2a is
  // tried first.
  const std::vector<QuadraticCase> cases = {
      {"two roots, first found", 1, -3, 2, 0, 10, 0, 1, 2},
      {"two roots, largest", 1, -3, 2, 0, 10, 1, 1, 2},
      {"two roots, smallest", 1, -3, 2, 0, 10, -1, 1, 1},
      {"only 2 in [1.5, 10], first", 1, -3, 2, 1.5, 10, 0, 1, 2},
      {"only 2 in [1.5, 10], largest", 1, -3, 2, 1.5, 10, 1, 1, 2},
      {"only 2 in [1.5, 10], smallest", 1, -3, 2, 1.5, 10, -1, 1, 2},
      {"only the second root 1 in [0, 1.5]", 1, -3, 2, 0, 1.5, 0, 1, 1},
      {"root on the lower bound", 1, -3, 2, 2, 10, -1, 1, 2},
      {"root on the upper bound", 1, -3, 2, 0, 1, 1, 1, 1},
      {"no root in [5, 10]", 1, -3, 2, 5, 10, 0, 0, 0},
      // -(x - 1)(x - 2): r1 = (0.5 - 1.5) / -1 = 1 comes first.
      {"negative leading coefficient, first", -1, 3, -2, 0, 10, 0, 1, 1},
      {"negative leading coefficient, largest", -1, 3, -2, 0, 10, 1, 1, 2},
      {"double root (x - 1)^2", 1, -2, 1, 0, 10, 0, 1, 1},
      {"double root outside [2, 3]", 1, -2, 1, 2, 3, 0, 0, 0},
      {"no real root x^2 + 1", 1, 0, 1, -10, 10, 0, 0, 0},
      {"linear 2x - 4", 0, 2, -4, 0, 10, 0, 1, 2},
      // |2a| = 2e-300 is not above 2.22e-13 * |b|: solved as 2x - 4 = 0.
      {"degenerate leading coefficient", 1e-300, 2, -4, 0, 10, 0, 1, 2},
      {"0 = 0: the middle of [2, 4]", 0, 0, 0, 2, 4, 0, 1, 3},
      {"1 = 0: no solution", 0, 0, 1, 2, 4, 0, 0, 0},
  };
  for (const QuadraticCase& c : cases) {
    double root = kUntouched;
    EXPECT_EQ(solve_quadratic_eqn(c.a, c.b, c.c, root, c.lo, c.hi, c.selector), c.result) << c.name;
    EXPECT_DOUBLE_EQ(root, c.root) << c.name;
  }
}

TEST(UtilitySolveEqn, QuadraticSecondRootAndComplexOutputs) {
  double root = 0, second = kUntouched;
  ZKComplex c1{}, c2{};
  EXPECT_EQ(solve_quadratic_eqn(1, -3, 2, root, 0, 10, 1, &second, -1, &c1, &c2), 1);
  EXPECT_DOUBLE_EQ(root, 2);
  EXPECT_DOUBLE_EQ(second, 1);
  EXPECT_DOUBLE_EQ(c1.re, 2);
  EXPECT_DOUBLE_EQ(c1.im, 0);
  EXPECT_DOUBLE_EQ(c2.re, 1);
  EXPECT_DOUBLE_EQ(c2.im, 0);

  // A second selector of 0 leaves the second output alone.
  second = kUntouched;
  EXPECT_EQ(solve_quadratic_eqn(1, -3, 2, root, 0, 10, 1, &second, 0), 1);
  EXPECT_DOUBLE_EQ(second, kUntouched);

  // x^2 + 1: -b/2a = 0, sqrt(4)/2 = 1.
  EXPECT_EQ(solve_quadratic_eqn(1, 0, 1, root, -10, 10, 0, &second, 1, &c1, &c2), 0);
  EXPECT_DOUBLE_EQ(root, 0);
  EXPECT_DOUBLE_EQ(c1.re, 0);
  EXPECT_DOUBLE_EQ(c1.im, 1);
  EXPECT_DOUBLE_EQ(c2.re, 0);
  EXPECT_DOUBLE_EQ(c2.im, -1);

  // 1 = 0 has no solution: both outputs (1e20, 1e20), the second root gets the root 0.
  second = kUntouched;
  EXPECT_EQ(solve_quadratic_eqn(0, 0, 1, root, 2, 4, 0, &second, 1, &c1, &c2), 0);
  EXPECT_DOUBLE_EQ(second, 0);
  EXPECT_DOUBLE_EQ(c1.re, 1e20);
  EXPECT_DOUBLE_EQ(c1.im, 1e20);
  EXPECT_DOUBLE_EQ(c2.re, 1e20);
  EXPECT_DOUBLE_EQ(c2.im, 1e20);

  // A double root fills both outputs with (m, 0).
  EXPECT_EQ(solve_quadratic_eqn(1, -2, 1, root, 0, 10, 0, &second, 1, &c1, &c2), 1);
  EXPECT_DOUBLE_EQ(second, 1);
  EXPECT_DOUBLE_EQ(c1.re, 1);
  EXPECT_DOUBLE_EQ(c2.im, 0);
}

struct CubicCase {
  const char* name;
  double a, b, c, d, lo, hi;
  int selector;
  int result;
  double root;
  double tolerance;
};

TEST(UtilitySolveEqn, CubicRootsInTheInterval) {
  // (x - 1)(x - 2)(x - 3) = x^3 - 6x^2 + 11x - 6: the first candidate t is 3.
  // (x - 1)^2 (x - 2) = x^3 - 4x^2 + 5x - 2: a double root, accurate to about 1e-8.
  const std::vector<CubicCase> cases = {
      {"three roots, smallest", 1, -6, 11, -6, 0, 10, -1, 1, 1, 1e-12},
      {"three roots, largest", 1, -6, 11, -6, 0, 10, 1, 1, 3, 1e-12},
      {"three roots, first candidate", 1, -6, 11, -6, 0, 10, 0, 1, 3, 1e-12},
      {"only 2 in [1.5, 2.5]", 1, -6, 11, -6, 1.5, 2.5, 1, 1, 2, 1e-12},
      {"scaled by 2", 2, -12, 22, -12, 0, 10, -1, 1, 1, 1e-12},
      {"negated", -1, 6, -11, 6, 0, 10, 1, 1, 3, 1e-12},
      {"one real root of x^3 - 1", 1, 0, 0, -1, -10, 10, 0, 1, 1, 1e-12},
      {"double root, smallest", 1, -4, 5, -2, 0, 10, -1, 1, 1, 1e-7},
      {"double root, largest", 1, -4, 5, -2, 0, 10, 1, 1, 2, 1e-7},
      // 1e-11 x^3 - 6x^2 + 11x - 6: solved as -6x^2 + 11x - 6, disc = 121 - 144 < 0.
      {"negligible leading coefficient, no real root", 1e-11, -6, 11, -6, 0, 10, 0, 0, 0, 0},
      {"zero leading coefficient, quadratic x^2 - 3x + 2", 0, 1, -3, 2, 0, 10, -1, 1, 1, 1e-12},
  };
  for (const CubicCase& c : cases) {
    double root = 0;
    EXPECT_EQ(solve_cubic_eqn(c.a, c.b, c.c, c.d, root, c.lo, c.hi, c.selector), c.result) << c.name;
    EXPECT_NEAR(root, c.root, c.tolerance) << c.name;
  }
}

TEST(UtilitySolveEqn, CubicKeepsTheRootWhenNoneLiesInTheInterval) {
  double root = 77;
  EXPECT_EQ(solve_cubic_eqn(1, -6, 11, -6, root, 4, 10, 0), 0);
  EXPECT_DOUBLE_EQ(root, 77);
}

TEST(UtilitySolveEqn, CubicSecondRootAndComplexOutputs) {
  double root = 0, second = kUntouched;
  ZKComplex c1{}, c2{}, c3{};
  EXPECT_EQ(solve_cubic_eqn(1, -6, 11, -6, root, 0, 10, 1, &second, -1, &c1, &c2, &c3), 1);
  EXPECT_NEAR(root, 3, 1e-12);
  EXPECT_NEAR(second, 1, 1e-12);
  // Candidates in the order t, w, r: 3, 1, 2.
  EXPECT_NEAR(c1.re, 3, 1e-12);
  EXPECT_NEAR(c2.re, 1, 1e-12);
  EXPECT_NEAR(c3.re, 2, 1e-12);

  // x^3 - 1: 1 and -1/2 +- i sqrt(3)/2; the complex pair never counts as a root.
  EXPECT_EQ(solve_cubic_eqn(1, 0, 0, -1, root, -10, 10, -1, &second, -1, &c1, &c2, &c3), 1);
  EXPECT_NEAR(root, 1, 1e-12);
  EXPECT_NEAR(second, 1, 1e-12);
  EXPECT_NEAR(c1.re, 1, 1e-12);
  EXPECT_NEAR(c1.im, 0, 1e-12);
  EXPECT_NEAR(c2.re, -0.5, 1e-12);
  EXPECT_NEAR(c2.im, std::sqrt(3.0) / 2, 1e-12);
  EXPECT_NEAR(c3.re, -0.5, 1e-12);
  EXPECT_NEAR(c3.im, -std::sqrt(3.0) / 2, 1e-12);

  // The quadratic fallback marks the third output.
  EXPECT_EQ(solve_cubic_eqn(1e-11, -6, 11, -6, root, 0, 10, 0, nullptr, 0, &c1, &c2, &c3), 0);
  EXPECT_DOUBLE_EQ(c3.re, 1e20);
  EXPECT_DOUBLE_EQ(c3.im, 1e20);
}

TEST(UtilitySolveEqn, LongDoubleFormsComputeAsTheDoubleForms) {
  long double root = 0, second = 0;
  ZKLongComplex c1{}, c2{};
  EXPECT_EQ(solve_quadratic_eqn(1.0L, -3.0L, 2.0L, root, 0.0L, 10.0L, 1, &second, -1, &c1, &c2), 1);
  EXPECT_EQ(static_cast<double>(root), 2.0);
  EXPECT_EQ(static_cast<double>(second), 1.0);
  EXPECT_EQ(static_cast<double>(c2.re), 1.0);
  EXPECT_EQ(solve_cubic_eqn(1.0L, -6.0L, 11.0L, -6.0L, root, 0.0L, 10.0L, -1), 1);
  EXPECT_NEAR(static_cast<double>(root), 1.0, 1e-12);
}

// ---- iterative solvers ----

double square_minus_two(double x, void*) { return x * x - 2; }
double line_2x_minus_1(double x, void*) { return 2 * x - 1; }
double x_minus_5(double x, void*) { return x - 5; }
double x_minus_shift(double x, void* data) { return x - *static_cast<double*>(data); }

TEST(UtilityRootSolvers, BisectionAndIntersection) {
  const double sqrt2 = std::sqrt(2.0);
  // |f| <= 1e-12 near sqrt(2) means |x - sqrt(2)| <= 1e-12 / (2 sqrt(2)).
  EXPECT_NEAR(bisection_root_solver(square_minus_two, 0, 2, nullptr, 1e-12, 200), sqrt2, 1e-12);
  EXPECT_NEAR(intersection_root_solver(square_minus_two, 0, 2, nullptr, 1e-12, 200), sqrt2, 1e-12);
  // A line is hit exactly by the first intersection: (5*0 - (-1)*3) / (5 + 1) = 0.5.
  EXPECT_DOUBLE_EQ(intersection_root_solver(line_2x_minus_1, 0, 3, nullptr, 0, 1), 0.5);
  // Ends that do not bracket the root: the secant reaches past them.
  EXPECT_DOUBLE_EQ(intersection_root_solver(x_minus_5, 0, 1, nullptr, 1e-12, 10), 5.0);
}

TEST(UtilityRootSolvers, EndsAndStepLimits) {
  double shift = 0.3;
  // Zero steps still evaluate one midpoint.
  EXPECT_DOUBLE_EQ(bisection_root_solver(x_minus_shift, 0, 1, &shift, 1e-12, 0), 0.5);
  // Two steps: 0.5 (f > 0, right end moves), then 0.25.
  EXPECT_DOUBLE_EQ(bisection_root_solver(x_minus_shift, 0, 1, &shift, 1e-12, 2), 0.25);
  // An end within the tolerance is returned at once.
  EXPECT_DOUBLE_EQ(bisection_root_solver(x_minus_shift, 0.3, 1, &shift, 1e-12, 50), 0.3);
  EXPECT_DOUBLE_EQ(intersection_root_solver(x_minus_shift, 0, 0.3, &shift, 1e-12, 50), 0.3);
}

// ---- Lambert W ----

TEST(UtilityLambertW, SpecialValuesAndBranches) {
  using cplx = std::complex<double>;
  EXPECT_EQ(LambertW(cplx(0, 0), 0), cplx(0, 0));
  EXPECT_EQ(LambertW(cplx(0, 0), -1), cplx(-1e300, 0));
  EXPECT_EQ(LambertW(cplx(-0.36787944117144233, 0), 0), cplx(-1, 0));
  EXPECT_EQ(LambertW(cplx(-0.36787944117144233, 0), -1), cplx(-1, 0));
  EXPECT_EQ(LambertW(cplx(2.718281828459045, 0), 0), cplx(1, 0));

  // The omega constant, W0(1).
  const cplx omega = LambertW(cplx(1, 0), 0);
  EXPECT_NEAR(omega.real(), 0.5671432904097838, 1e-15);
  EXPECT_NEAR(omega.imag(), 0, 1e-15);

  // W0(-0.1) = -0.1118325591589630 and W-1(-0.1) = -3.577152063957297: both real.
  const cplx w0 = LambertW(cplx(-0.1, 0), 0);
  const cplx wm1 = LambertW(cplx(-0.1, 0), -1);
  EXPECT_NEAR(w0.real(), -0.1118325591589630, 1e-13);
  EXPECT_NEAR(wm1.real(), -3.577152063957297, 1e-12);
  EXPECT_NEAR(wm1.imag(), 0, 1e-12);

  // Any branch satisfies w e^w = z.
  for (int k : {-2, -1, 0, 1, 2}) {
    for (cplx z : {cplx(10, 0), cplx(0, 1), cplx(-2, 0.5), cplx(0.3, -0.2)}) {
      const cplx w = LambertW(z, k);
      EXPECT_LT(std::abs(w * std::exp(w) - z), 1e-12 * (1 + std::abs(z))) << "k " << k << " z " << z;
    }
  }
}

}  // namespace
