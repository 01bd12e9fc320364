// Fixed-size Jacobian and derivative kernels against the general products, the Sarrus
// determinant and the closed-form inverse with its zero-determinant error.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "ZKRaised.h"
#include "ZKRealMatrix/ZKRealMatrixA_B.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace {

using zk_test::raised_by;

// Fills matrices with random entries from -1 to 1 and compares the fixed-size kernels with the
// general matrix routines. The generator is passed by reference, so successive calls give
// different matrices, while the constant seeds repeat the same data on every run. One template
// expands the two kernel checks over a range of node counts. The determinant and inverse tests use
// small matrices whose results can be worked out by hand, apart from one random inverse that is
// checked by multiplying back.
RM random_matrix(int rows, int columns, std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  RM m(rows, columns);
  for (double& v : m) v = u(gen);
  return m;
}

// Each entry (a, i) is the sum over k of D(k, a) * X(i, k). X gets two columns too many, and the
// general routine gets a copy cut to n columns, so a kernel that reads past n gives a different
// result.
template <int d, int n>
void check_jacobian_kernel() {
  std::mt19937 gen(1000 * d + n);
  RM D = random_matrix(n, d, gen);
  RM X = random_matrix(d, n + 2, gen);  // columns beyond n are not read
  RM cut(d, n);
  for (int i = 1; i <= d; ++i)
    for (int k = 1; k <= n; ++k) cut(i, k) = X(i, k);
  RM fixed(d, d), general(d, d);
  fixed_transp_multiplication_transp<d, n>(D, X, fixed);
  transp_multiplication_transp(D, cut, general);
  for (int a = 1; a <= d; ++a)
    for (int i = 1; i <= d; ++i) EXPECT_NEAR(fixed(a, i), general(a, i), 1e-14) << "d " << d << " n " << n;
}

template <int d, int n>
void check_derivative_kernel() {
  std::mt19937 gen(7000 + 100 * d + n);
  RM D = random_matrix(n, d, gen);
  RM Jinv = random_matrix(d, d, gen);
  RM fixed(n + 1, d), general(n, d);
  // The entries are at most 1 in size and a sum has at most three terms, so no product can give 42
  // by chance.
  for (int i = 1; i <= d; ++i) fixed(n + 1, i) = 42.0;  // a row beyond n keeps its values
  fixed_multiplication_transp<d, n>(D, Jinv, fixed);
  multiplication_transp(D, Jinv, general);
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= d; ++i) EXPECT_NEAR(fixed(k, i), general(k, i), 1e-14) << "d " << d << " n " << n;
  for (int i = 1; i <= d; ++i) EXPECT_EQ(fixed(n + 1, i), 42.0);
}

template <int d, int first, int... I>
void check_all(std::integer_sequence<int, I...>) {
  (check_jacobian_kernel<d, first + I>(), ...);
  (check_derivative_kernel<d, first + I>(), ...);
}

TEST(FixedJacobianKernels, AgreeWithTheGeneralProducts) {
  check_all<2, 3>(std::make_integer_sequence<int, 7>{});   // n = 3 .. 9
  check_all<3, 4>(std::make_integer_sequence<int, 17>{});  // n = 4 .. 20
  // Three nodes in three dimensions lie below the range above, and only the derivative kernel is
  // checked for them.
  check_derivative_kernel<3, 3>();
}

TEST(FixedJacobianKernels, SarrusDeterminant) {
  RM a(3, 3);
  auto diag = [&](double x, double y, double z) {
    a = 0.0;
    a(1, 1) = x, a(2, 2) = y, a(3, 3) = z;
  };
  diag(1, 1, 1);
  EXPECT_EQ(fixed_det3(a), 1.0);
  diag(2, 3, 4);
  EXPECT_EQ(fixed_det3(a), 24.0);
  a = 0.0;
  a(1, 2) = a(2, 1) = a(3, 3) = 1.0;  // identity with rows 1 and 2 exchanged
  EXPECT_EQ(fixed_det3(a), -1.0);
  // The rows are 1.5, 2, 2.5, and row 3 is still 0, 0, 1. The determinant is 1.5 * 2 - 2 * 1.5,
  // which is exactly 0 in floating point, so no tolerance is needed.
  for (int j = 1; j <= 3; ++j) a(1, j) = a(2, j) = j * 0.5 + 1;  // two equal rows
  EXPECT_EQ(fixed_det3(a), 0.0);
}

TEST(InvertA, TwoByTwo) {
  RM a(2, 2), b(2, 2);
  // The off-diagonal terms are never assigned, so the test relies on a new matrix being zero.
  a(1, 1) = a(2, 2) = 1.0;
  EXPECT_EQ(InvertA<2>(a, b), 1.0);
  EXPECT_EQ(b(1, 1), 1.0);
  EXPECT_EQ(b(1, 2), 0.0);
  a(1, 1) = 2.0, a(2, 2) = 4.0;
  EXPECT_EQ(InvertA<2>(a, b), 8.0);
  EXPECT_EQ(b(1, 1), 0.5);
  EXPECT_EQ(b(2, 2), 0.25);
  EXPECT_EQ(b(2, 1), 0.0);
}

TEST(InvertA, ThreeByThreeIsTheInverse) {
  std::mt19937 gen(3);
  RM a = random_matrix(3, 3, gen), b(3, 3), product(3, 3);
  const double det = InvertA<3>(a, b);
  EXPECT_NEAR(det, fixed_det3(a), 1e-15);
  multiplication(a, b, product);
  // The tolerance is wider than for the determinant because dividing by it enlarges rounding
  // errors.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-13);
}

TEST(InvertA, ZeroDeterminantRaises302AndLeavesTheResult) {
  RM a(3, 3), b(3, 3);
  // A known value in the result shows that the error is raised before anything is written to it.
  b = 7.0;
  auto diag = [&](double x) {
    a = 0.0;
    a(1, 1) = x, a(2, 2) = 1e-101, a(3, 3) = 1e-101;
  };
  diag(1e-101);  // det 1e-303: not above the bound
  const zk_test::Raised r = raised_by([&] { InvertA<3>(a, b); });
  EXPECT_EQ(r.number, 302);
  EXPECT_NE(r.text.find("InvertA: zero determinant"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("ZKRealMatrixA_B"), std::string::npos) << r.text;
  EXPECT_EQ(b(2, 3), 7.0);
  diag(1e-100);  // det 1e-302
  // The bound lies between 1e-303, rejected above, and 1e-302, accepted here. Both tolerances are
  // about 1e-14 of the expected value.
  EXPECT_NEAR(InvertA<3>(a, b), 1e-302, 1e-316);
  EXPECT_NEAR(b(1, 1), 1e100, 1e86);
  // A NaN determinant fails every comparison, so it must be caught by testing for "not above the
  // bound".
  a(2, 3) = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(raised_by([&] { InvertA<3>(a, b); }).number, 302);
  RM c(2, 2), d(2, 2);
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0.
  c(1, 1) = 1.0, c(1, 2) = 2.0, c(2, 1) = 2.0, c(2, 2) = 4.0;
  EXPECT_EQ(raised_by([&] { InvertA<2>(c, d); }).number, 302);
}

}  // namespace
