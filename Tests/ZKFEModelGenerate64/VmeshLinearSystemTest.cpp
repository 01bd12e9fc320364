// The small dense solvers: Cramer's rule at its tolerance, full pivoting with the
// unknowns given back in their order, several right-hand sides, singular systems.
#include <gtest/gtest.h>

#include <vector>

#include "Vmesh/vmesh_linear_system.h"

namespace {

TEST(VmeshLinearSystem, TwoByTwoSolvesDownToTheTolerance) {
  struct Case {
    const char* what;
    double a[4];
    double b[2];
    int result;
    double x[2];
  };
  // det = 1e-10 x 1 - 0 exactly at the tolerance; 0.99e-10 below it.
  const Case cases[] = {
      {"regular", {2, 1, 1, 3}, {3, 5}, 1, {0.8, 1.4}},
      {"determinant at the tolerance", {1e-10, 0, 0, 1}, {1e-10, 2}, 1, {1, 2}},
      {"determinant below the tolerance", {0.99e-10, 0, 0, 1}, {1, 2}, 0, {-7, -7}},
      {"singular", {1, 2, 2, 4}, {1, 2}, 0, {-7, -7}},
  };
  for (const Case& k : cases) {
    double x[2] = {-7, -7};
    EXPECT_EQ(vmesh_solve_2x2_system(k.a, x, k.b, 1e-10), k.result) << k.what;
    EXPECT_NEAR(x[0], k.x[0], 1e-14) << k.what;
    EXPECT_NEAR(x[1], k.x[1], 1e-14) << k.what;
  }
}

TEST(VmeshLinearSystem, FullPivotingGivesTheUnknownsBackInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<double> a;
    std::vector<double> x;  // the solution; b = a x
  };
  const Case cases[] = {
      {"largest entry in the last row and column", {1, 2, 0, 0, 1, 3, 4, 0, 9}, {1, -2, 3}},
      {"zero on the diagonal", {0, 1, 1, 1, 0, 1, 1, 1, 0}, {2, 3, 5}},
      {"two equal largest entries", {5, 1, 0, 1, 5, 2, 0, 2, 1}, {-1, 0.5, 4}},
  };
  for (const Case& k : cases) {
    std::vector<double> a = k.a, b(3, 0.0), x(3, 0.0);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) b[i] += k.a[i * 3 + j] * k.x[j];
    std::vector<double> a2 = a, b2 = b, x2(3, 0.0);
    ASSERT_EQ(vmesh_solve_3x3_system(a.data(), x.data(), b.data(), 1e-10), 1) << k.what;
    ASSERT_EQ(vmesh_solve_linear_system(a2.data(), x2.data(), b2.data(), 3, 1, 1e-10), 1) << k.what;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(x[i], k.x[i], 1e-13) << k.what;
      EXPECT_DOUBLE_EQ(x2[i], x[i]) << k.what;
    }
  }
  // The pivot search takes the first of equal entries: the first step of
  // [[1, 4], [4, 2]] swaps the columns (the 4 of row 0), not the rows (row 0 would
  // then read 4, 2).
  std::vector<double> a = {1, 4, 4, 2}, b = {9, 8}, x(2);
  ASSERT_EQ(vmesh_solve_linear_system(a.data(), x.data(), b.data(), 2, 1, 1e-10), 1);
  EXPECT_DOUBLE_EQ(a[0], 4.0);
  EXPECT_DOUBLE_EQ(a[1], 1.0);
  EXPECT_NEAR(x[0], 1.0, 1e-14);
  EXPECT_NEAR(x[1], 2.0, 1e-14);
}

TEST(VmeshLinearSystem, FourByFourWithTwoRightHandSides) {
  // A mapping of the kind the mirror and extrusion build: two columns of unknowns.
  const std::vector<double> A = {1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0};
  const std::vector<double> X = {1, -1, 2, 0.5, -3, 4, 0.25, 8};  // 4 rows of 2
  std::vector<double> B(8, 0.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j)
      for (int l = 0; l < 4; ++l) B[i * 2 + j] += A[i * 4 + l] * X[l * 2 + j];
  std::vector<double> a = A, b = B, x(8, 0.0);
  ASSERT_EQ(vmesh_solve_linear_system(a.data(), x.data(), b.data(), 4, 2, 1e-10), 1);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(x[i], X[i], 1e-13) << i;
}

TEST(VmeshLinearSystem, SingularSystemsGiveZero) {
  std::vector<double> a = {1, 2, 3, 2, 4, 6, 1, 0, 1}, b = {1, 2, 3}, x = {-7, -7, -7};
  EXPECT_EQ(vmesh_solve_3x3_system(a.data(), x.data(), b.data(), 1e-10), 0);
  EXPECT_EQ(x[0], -7);
  std::vector<double> zero(4, 0.0), z = {1, 1}, y(2);
  EXPECT_EQ(vmesh_solve_linear_system(zero.data(), y.data(), z.data(), 2, 1, 0.0), 0);
  EXPECT_EQ(vmesh_solve_linear_system(nullptr, nullptr, nullptr, 0, 1, 1e-10), 1);
}

}  // namespace
