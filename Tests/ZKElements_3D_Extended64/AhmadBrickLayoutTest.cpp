// Brick-shaped shell input: each orientation row renumbers a twenty-node brick whose thin
// direction is the row's natural axis so that nodes 1-4 lie on the face the thickness
// points to, 5-8 below them, 9-16 on the face edges and 17-20 at mid-thickness.
#include <gtest/gtest.h>

#include <cmath>

#include "ZKAhmadElement/ZKAhmadBrickLayout.h"

namespace {

// Natural coordinates (r, s, t) of the twenty-node brick: corners 1-4 on t = +1 from
// (1, 1) turning through (-1, 1), (-1, -1), (1, -1), 5-8 below them, 9-12 the face-A
// edges 1-2, 2-3, 3-4, 4-1, 13-16 those of face B, 17-20 the edges from node i to i + 4.
const double kNatural[20][3] = {{1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},
                                {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},
                                {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1}, {0, -1, -1},
                                {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0}};

// A brick whose natural axis `axis` (0 r, 1 s, 2 t) is thin (0.1) and along sign Z; the
// other two axes span 2 x 3 in the XY plane.
void brick(int axis, double sign, double x[20][3]) {
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  for (int k = 0; k < 20; ++k) {
    x[k][0] = 1.0 * kNatural[k][a];
    x[k][1] = 1.5 * kNatural[k][b];
    x[k][2] = sign * 0.05 * kNatural[k][axis];
  }
}

TEST(AhmadBrickLayout, EveryOrientationRowPutsTheThicknessBetweenFacesAAndB) {
  struct Case {
    int h, axis;
    double sign;
  };
  const Case cases[] = {{1, 2, 1}, {2, 0, 1}, {3, 1, 1}, {4, 2, -1}, {5, 0, -1}, {6, 1, -1}};
  const double v[3] = {0, 0, 1};
  for (const Case& c : cases) {
    double x[20][3];
    brick(c.axis, c.sign, x);
    double corners[8][3];
    for (int k = 0; k < 8; ++k)
      for (int d = 0; d < 3; ++d) corners[k][d] = x[k][d];
    EXPECT_EQ(zk_ahmad::detect_brick_orientation(corners, v), c.h) << "row " << c.h;
    int old_nodes[20], new_nodes[20];
    for (int k = 0; k < 20; ++k) old_nodes[k] = k + 1;
    zk_ahmad::reorient_brick_nodes(c.h, old_nodes, new_nodes, 20);
    auto X = [&](int i, int d) { return x[new_nodes[i - 1] - 1][d]; };
    for (int k = 1; k <= 4; ++k) {
      EXPECT_NEAR(X(k, 2), 0.05, 1e-12) << "row " << c.h << " corner " << k << " on face A";
      EXPECT_NEAR(X(k + 4, 2), -0.05, 1e-12) << "row " << c.h << " corner " << k + 4 << " on face B";
      EXPECT_NEAR(X(k + 8, 2), 0.05, 1e-12) << "row " << c.h;
      EXPECT_NEAR(X(k + 12, 2), -0.05, 1e-12) << "row " << c.h;
      EXPECT_NEAR(X(k + 16, 2), 0.0, 1e-12) << "row " << c.h << " mid-thickness node " << k + 16;
      for (int d = 0; d < 2; ++d) {
        // Node k + 4 lies below node k, node 16 + k between them.
        EXPECT_NEAR(X(k + 4, d), X(k, d), 1e-12) << "row " << c.h << " pair " << k;
        EXPECT_NEAR(X(k + 16, d), X(k, d), 1e-12) << "row " << c.h << " edge " << k + 16;
        // Edge node 8 + k halfway between corners k and k % 4 + 1 of face A; likewise face B.
        EXPECT_NEAR(X(k + 8, d), 0.5 * (X(k, d) + X(k % 4 + 1, d)), 1e-12) << "row " << c.h << " edge " << k + 8;
        EXPECT_NEAR(X(k + 12, d), 0.5 * (X(k + 4, d) + X(k % 4 + 5, d)), 1e-12) << "row " << c.h;
      }
    }
    // The corners of face A keep one turning sense: (x2 - x1) x (x4 - x1) along +Z.
    const double p[2] = {X(2, 0) - X(1, 0), X(2, 1) - X(1, 1)}, q[2] = {X(4, 0) - X(1, 0), X(4, 1) - X(1, 1)};
    EXPECT_NE(p[0] * q[1] - p[1] * q[0], 0.0) << "row " << c.h;
  }
}

// Without a detection vector only a strictly shortest s direction reorients (row 3).
TEST(AhmadBrickLayout, DetectionWithoutVectorTurnsOnlyAThinSDirection) {
  struct Case {
    int axis, expected;
  };
  const Case cases[] = {{2, 1}, {0, 1}, {1, 3}};
  for (const Case& c : cases) {
    double x[20][3], corners[8][3];
    brick(c.axis, 1.0, x);
    for (int k = 0; k < 8; ++k)
      for (int d = 0; d < 3; ++d) corners[k][d] = x[k][d];
    EXPECT_EQ(zk_ahmad::detect_brick_orientation(corners, nullptr), c.expected) << "thin axis " << c.axis;
  }
  // A cube keeps its order (no strictly shortest direction).
  double cube[8][3];
  for (int k = 0; k < 8; ++k)
    for (int d = 0; d < 3; ++d) cube[k][d] = kNatural[k][d];
  EXPECT_EQ(zk_ahmad::detect_brick_orientation(cube, nullptr), 1);
}

// The pair constraint's slave axis is the director's largest component; a director with
// none above 1e-10 in square has no axis.
TEST(AhmadBrickLayout, DominantDirectorAxis) {
  const double c = std::sqrt(0.5);
  struct Case {
    double v1[3], v2[3];
    int axis;
  };
  const Case cases[] = {{{1, 0, 0}, {0, 1, 0}, 3}, {{0, 0, 1}, {1, 0, 0}, 2}, {{0, 1, 0}, {0, 0, 1}, 1},
                        {{c, 0, -c}, {0, 1, 0}, 3}, {{1, 0, 0}, {0, 1, 1}, 0}};
  for (const Case& k : cases) EXPECT_EQ(zk_ahmad::dominant_director_axis(k.v1, k.v2), k.axis);
}

}  // namespace
