// The small routines on points, lines and planes against hand-worked configurations,
// and the degenerate input they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_geometry.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;

constexpr double kTol = 1e-12;

void expect_point(const double X[3], double x, double y, double z) {
  EXPECT_NEAR(X[0], x, kTol);
  EXPECT_NEAR(X[1], y, kTol);
  EXPECT_NEAR(X[2], z, kTol);
}

class VmeshGeomTest : public ::testing::Test {
 protected:
  void SetUp() override { vmesh_model.eps = 1e-5; }
};

TEST_F(VmeshGeomTest, PlanesFittedToPoints) {
  double N[3], F[3], d = 0.0;
  // Four points of z = 2: the z fit, normal (0, 0, -1).
  const double flat[4][3] = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
  ASSERT_EQ(vmesh_fit_plane_points(4, flat, N, F, &d), 1);
  expect_point(N, 0, 0, -1);
  EXPECT_NEAR(d, -2.0, kTol);
  expect_point(F, 0, 0, 2);
  // Four points of x + y = 1 (a vertical plane): the x fit, normal (-1, -1, 0)/sqrt 2.
  const double wall[4][3] = {{1, 0, 0}, {0, 1, 0}, {1, 0, 3}, {0, 1, 3}};
  ASSERT_EQ(vmesh_fit_plane_points(4, wall, N, F, &d), 1);
  const double r = 1.0 / std::sqrt(2.0);
  EXPECT_NEAR(std::fabs(N[0]), r, kTol);
  EXPECT_NEAR(N[0], N[1], kTol);
  EXPECT_NEAR(N[2], 0.0, kTol);
  EXPECT_NEAR(N[0] * 1 + N[1] * 0, d, kTol);
  // Three points: the plane through them.
  const double three[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  ASSERT_EQ(vmesh_fit_plane_points(3, three, N, F, &d), 1);
  expect_point(N, 0, 0, 1);
  EXPECT_NEAR(d, 0.0, kTol);
  const double collinear[3][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  EXPECT_EQ(vmesh_fit_plane_points(3, collinear, N, F, &d), 0);
  const double close[3][3] = {{0, 0, 0}, {1e-7, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(vmesh_fit_plane_points(3, close, N, F, &d), 0);
  EXPECT_EQ(vmesh_raised([&] { vmesh_fit_plane_points(2, three, N, F, &d); }).number, 3205);
}

TEST_F(VmeshGeomTest, LinesMeetCrossOrRunParallel) {
  double X1[3], X2[3], t1 = 0, t2 = 0;
  // Skew lines: x axis and the line through (0.5, -1, 1) along y.
  const double P1[3] = {0, 0, 0}, Q1[3] = {2, 0, 0}, P2[3] = {0.5, -1, 1}, Q2[3] = {0.5, 3, 1};
  ASSERT_EQ(vmesh_get_line_line_pnt_intersection(P1, Q1, P2, Q2, X1, X2, &t1, &t2), 1);
  expect_point(X1, 0.5, 0, 0);
  expect_point(X2, 0.5, 0, 1);
  EXPECT_NEAR(t1, 0.25, kTol);
  EXPECT_NEAR(t2, 0.25, kTol);
  EXPECT_NEAR(vmesh_get_line_line_pnt_square_distance(P1, Q1, P2, Q2), 1.0, kTol);
  // Parallel: the shorter segment's end ahead along the longer one is projected on it.
  const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0}, C[3] = {1, 2, 0}, D[3] = {2, 2, 0};
  EXPECT_EQ(vmesh_get_line_line_pnt_intersection(A, B, C, D, X1, X2, &t1, &t2), 0);
  expect_point(X2, 1, 2, 0);
  EXPECT_EQ(t2, 0.0);
  expect_point(X1, 1, 0, 0);
  EXPECT_NEAR(t1, 0.25, kTol);
  EXPECT_NEAR(vmesh_get_line_line_pnt_square_distance(A, B, C, D), 4.0, kTol);
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_line_line_pnt_intersection(A, A, C, D, X1, X2, &t1, &t2); }).number, 3182);
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_line_line_pnt_square_distance(A, B, C, C); }).number, 3183);
}

TEST_F(VmeshGeomTest, LinesThroughPlanesAndPlanesThroughPlanes) {
  double X[3], D[3], t = 0;
  const double P[3] = {0, 0, 0}, Q[3] = {0, 0, 4}, R[3] = {5, 5, 1}, n[3] = {0, 0, 2};
  ASSERT_EQ(vmesh_get_line_plane_pnt_intersection(P, Q, R, n, X, &t), 1);
  expect_point(X, 0, 0, 1);
  EXPECT_NEAR(t, 0.25, kTol);
  const double side[3] = {1, 0, 0};
  EXPECT_EQ(vmesh_get_line_plane_pnt_intersection(P, Q, P, side, X, &t), 0);
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_line_plane_pnt_intersection(P, P, R, n, X, &t); }).number, 3181);
  // Planes x = 1 and y = 2 meet along z through (1, 2, mean z).
  const double P1[3] = {1, 0, 0}, N1[3] = {1, 0, 0}, P2[3] = {0, 2, 4}, N2[3] = {0, 1, 0};
  ASSERT_EQ(vmesh_get_plane_plane_intersection(P1, N1, P2, N2, X, D), 1);
  expect_point(X, 1, 2, 2);
  expect_point(D, 0, 0, 1);
  const double Z[3] = {7, 7, -3};
  ASSERT_EQ(vmesh_get_plane_plane_intersection(P1, N1, P2, N2, Z, X, D), 1);
  expect_point(X, 1, 2, -3);
  EXPECT_EQ(vmesh_get_plane_plane_intersection(P1, N1, P2, N1, X, D), 0);
  const double P3[3] = {0, 0, 5}, N3[3] = {0, 0, 1};
  ASSERT_EQ(vmesh_get_three_plane_intersection(P1, N1, P2, N2, P3, N3, X), 1);
  expect_point(X, 1, 2, 5);
}

TEST_F(VmeshGeomTest, DistancesOfPointsFromLinesAndPlanes) {
  const double Q[3] = {3, 4, 5}, P[3] = {0, 0, 0}, ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, two_x[3] = {2, 0, 0};
  EXPECT_NEAR(vmesh_get_point_unit_line_square_distance(Q, P, ex), 41.0, kTol);
  EXPECT_NEAR(vmesh_get_point_line_square_distance(Q, P, two_x, 4.0), 41.0, kTol);
  EXPECT_NEAR(vmesh_get_point_direction_distance(Q, P, ey), 4.0, kTol);
  EXPECT_NEAR(vmesh_get_point_plane_square_distance(P, Q, ex, ey), 25.0, kTol);
  // Parallel spanning vectors: the distance from the line along the first.
  EXPECT_NEAR(vmesh_get_point_plane_square_distance(P, Q, ex, two_x), 41.0, kTol);
  // Rounding never gives a negative square.
  EXPECT_GE(vmesh_get_point_unit_line_square_distance(two_x, P, ex), 0.0);
  double X1[3], X2[3], s1 = 0, s2 = 0;
  EXPECT_EQ(vmesh_get_line_line_closest_points(P, Q, ex, two_x, 1, 1, X1, X2, &s1, &s2), 0);
  ASSERT_EQ(vmesh_get_line_line_closest_points(P, Q, ex, ey, 2, 1, X1, X2, &s1, &s2), 1);
  expect_point(X1, 3, 0, 0);
  expect_point(X2, 3, 0, 5);
  EXPECT_NEAR(s1, 1.5, kTol);
  EXPECT_NEAR(s2, -4.0, kTol);
}

TEST_F(VmeshGeomTest, PointsCoincideWithinATolerance) {
  vmesh_ctrl_point_rec A, B;
  A.x = 1.0, A.y = 2.0, A.z = 3.0;
  B.x = 1.0, B.y = 2.0 + 3e-6, B.z = 3.0 + 4e-6;  // 5e-6 apart
  EXPECT_EQ(vmesh_check_point_coincidence(&A, &B, 5.0001e-6), 1);
  EXPECT_EQ(vmesh_check_point_coincidence(&A, &B, 4.9999e-6), 0);
  // A tolerance that compares nothing is refused, not answered "apart".
  for (double bad : {0.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(vmesh_raised([&] { vmesh_check_point_coincidence(&A, &B, bad); }).number, 3199) << bad;
}

}  // namespace
