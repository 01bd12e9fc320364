// Kinematics of the plane elements placed in space in their own frame: the 3D plane's
// normal displacement w enters only the Green-Lagrange strains and the stress matrix,
// and the 2.5D plane has the matrices of the plane element.
#include <gtest/gtest.h>

#include "ZKIsoIdealisation/ZKIsoIdealisation.h"

namespace {

constexpr double kTol = 1e-12;

// Derivatives of the bilinear functions of the unit square (0, 0) (1, 0) (1, 1) (0, 1) at
// its centre: (+-1/2, +-1/2).
RM square_dhdx() {
  RM d(4, 2);
  const double x[4] = {-0.5, 0.5, 0.5, -0.5}, y[4] = {-0.5, -0.5, 0.5, 0.5};
  for (int j = 1; j <= 4; ++j) d(j, 1) = x[j - 1], d(j, 2) = y[j - 1];
  return d;
}

// w = a x + b y at the corners; u = v = 0. The linear strain is zero, the nonlinear terms
// are those of w alone: eps_xx = a^2 / 2, eps_yy = b^2 / 2, gamma_xy = a b.
TEST(PlaneInSpaceKinematics, NormalDisplacementEntersOnlyTheNonlinearStrains) {
  ZKIsoIdealisation<PLANE_3D> ideal;
  RM dhdx = square_dhdx(), B(3, 12), G(6, 12), X(2, 4), F(2, 2);
  ideal.calculate_b(nullptr, nullptr, dhdx, B, &G, 4, X, nullptr);
  const double a = 0.3, b = -0.2;
  const double xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
  RCV u(12);
  u.zero();
  for (int j = 0; j < 4; ++j) u(3 * j + 3) = a * xs[j] + b * ys[j];
  RCV eps(3);
  for (int i = 1; i <= 3; ++i) {
    double s = 0.0;
    for (int c = 1; c <= 12; ++c) s += B(i, c) * u(c);
    eps(i) = s;
  }
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(eps(i), 0.0, kTol) << i;
  ideal.add_nonlinear_strains(B, u, eps, F);
  EXPECT_NEAR(eps(1), 0.5 * a * a, kTol);
  EXPECT_NEAR(eps(2), 0.5 * b * b, kTol);
  EXPECT_NEAR(eps(3), a * b, kTol);
  EXPECT_NEAR(F(1, 1), 1.0, kTol);
  EXPECT_NEAR(F(2, 2), 1.0, kTol);
  // G rows 5 and 6 are the w gradients: G u gives (a, b) there.
  double wx = 0.0, wy = 0.0;
  for (int c = 1; c <= 12; ++c) wx += G(5, c) * u(c), wy += G(6, c) * u(c);
  EXPECT_NEAR(wx, a, kTol);
  EXPECT_NEAR(wy, b, kTol);
  // B_L1 adds the derivative of the nonlinear strains: its w columns carry N,x w,x ...
  RM BL(3, 12);
  BL.zero();
  ideal.add_b_l1(nullptr, dhdx, BL, 4, X, u, F);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_NEAR(BL(1, 3 * j), dhdx(j, 1) * a, kTol);
    EXPECT_NEAR(BL(2, 3 * j), dhdx(j, 2) * b, kTol);
    EXPECT_NEAR(BL(3, 3 * j), dhdx(j, 2) * a + dhdx(j, 1) * b, kTol);
  }
}

// The stress (1, 2, 3) gives the 2 x 2 block [[1, 3], [3, 2]] three times on the diagonal
// of the 6 x 6 stress matrix of the 3D plane, twice in the 4 x 4 one of the 2.5D plane.
TEST(PlaneInSpaceKinematics, StressMatrixRepeatsTheInPlaneTensor) {
  RCV sigma(3);
  sigma(1) = 1.0, sigma(2) = 2.0, sigma(3) = 3.0;
  RM S6(6, 6), S4(4, 4);
  ZKIsoIdealisation<PLANE_3D>().calculate_ttau(sigma, S6);
  ZKIsoIdealisation<PLANE_2_5D>().calculate_ttau(sigma, S4);
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= 6; ++k) {
      const bool block = (i - 1) / 2 == (k - 1) / 2;
      const double expected = !block ? 0.0 : i == k ? ((i - 1) % 2 == 0 ? 1.0 : 2.0) : 3.0;
      EXPECT_EQ(S6(i, k), expected) << i << "," << k;
      if (i <= 4 && k <= 4) EXPECT_EQ(S4(i, k), expected) << i << "," << k;
    }
}

// The 2.5D plane forms exactly the plane element's B, Green-Lagrange strains and B_L1.
TEST(PlaneInSpaceKinematics, TwoAndAHalfDimensionalPlaneHasThePlaneMatrices) {
  ZKIsoIdealisation<PLANE_2D> plane;
  ZKIsoIdealisation<PLANE_2_5D> placed;
  RM dhdx = square_dhdx(), X(2, 4), B1(3, 8), B2(3, 8), G1(4, 8), G2(4, 8), F1(2, 2), F2(2, 2);
  plane.calculate_b(nullptr, nullptr, dhdx, B1, &G1, 4, X, nullptr);
  placed.calculate_b(nullptr, nullptr, dhdx, B2, &G2, 4, X, nullptr);
  RCV u(8);
  for (int c = 1; c <= 8; ++c) u(c) = 0.01 * c * (c % 3 == 0 ? -1.0 : 1.0);
  RCV e1(3), e2(3);
  for (int i = 1; i <= 3; ++i) {
    double s = 0.0;
    for (int c = 1; c <= 8; ++c) s += B1(i, c) * u(c);
    e1(i) = e2(i) = s;
  }
  plane.add_nonlinear_strains(B1, u, e1, F1);
  placed.add_nonlinear_strains(B2, u, e2, F2);
  plane.add_b_l1(nullptr, dhdx, B1, 4, X, u, F1);
  placed.add_b_l1(nullptr, dhdx, B2, 4, X, u, F2);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(e1(i), e2(i));
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(B1(i, c), B2(i, c));
  }
  for (int i = 1; i <= 4; ++i)
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(G1(i, c), G2(i, c));
  EXPECT_EQ(ZKIsoIdealisation<PLANE_2_5D>::dofs, 2);
  EXPECT_EQ(ZKIsoIdealisation<PLANE_3D>::dofs, 3);
  EXPECT_EQ(ZKIsoIdealisation<PLANE_2_5D>::default_global_key, 7u);
}

}  // namespace
