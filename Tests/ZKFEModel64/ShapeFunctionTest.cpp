// Shape functions of every interpolation kind: each function is 1 at its own node and 0
// at the others (node coordinates as the kinds define them), the values sum to 1, the
// derivatives agree with central differences of the values, linear fields are
// reproduced, and the documented values at special points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "InterpolationTestSupport.h"

namespace {

using zk_interp_test::Eval;
using zk_interp_test::Evaluator;
using zk_interp_test::evaluator;
using zk_interp_test::Points;
using namespace zk_interp_test::nodes;

// Points inside the reference shapes.
const Points kIntervalPoints = {{-0.7}, {0.1}, {0.55}};
// Both coordinates run from -1 to 1. The points stay well inside the shape, so the 1e-6 steps of
// the difference test don't leave it, and none is symmetric, so swapped functions or coordinates
// show up.
const Points kSquarePoints = {{0.3, -0.6}, {-0.8, 0.2}, {0.1, 0.9}};
// Valid points have r and s positive with r + s below 1; the last one, 0.05 + 0.8 = 0.85, is the
// closest to the slanted side.
const Points kTrianglePoints = {{0.2, 0.3}, {0.6, 0.1}, {0.05, 0.8}};
const Points kCubePoints = {{0.3, -0.6, 0.45}, {-0.2, 0.7, -0.9}, {0.8, 0.1, -0.3}};
const Points kTetraPoints = {{0.1, 0.2, 0.3}, {0.4, 0.15, 0.05}, {0.2, 0.5, 0.25}};
// The first two coordinates follow the triangle's rule r + s < 1, while the third runs from -1 to
// 1 like a cube's.
const Points kWedgePoints = {{0.2, 0.3, 0.5}, {0.1, 0.6, -0.7}, {0.5, 0.4, 0.1}};
const Points kPyramidPoints = {{0.3, -0.2, -0.4}, {-0.5, 0.6, 0.3}, {0.1, 0.1, 0.8}};

// One row of the parameter table. Bit i - 1 of the mask says that node i is present. The evaluator
// returns its functions packed, one for each present node in ascending order, while the node table
// is indexed by the node number itself, so the two indices differ as soon as the mask has a gap.
struct KindCase {
  const char* name;
  Evaluator eval;
  unsigned mask;
  const Points* nodes;   // coordinates of nodes 1, 2, ... of the kind
  const Points* points;  // interior points
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Turns a mask into ascending node numbers, so entry i names the node of packed function i. For
// example, 47 is binary 101111 and gives 1, 2, 3, 4, 6: the fifth function belongs to node 6.
std::vector<int> present_nodes(unsigned mask) {
  std::vector<int> nodes;
  for (int i = 1; i <= 32; ++i)
    if ((mask >> (i - 1)) & 1u) nodes.push_back(i);
  return nodes;
}

// Each name becomes part of a test name, so it must be unique and use letters, digits and
// underscores only. A name beginning with "pyramid" also skips the comparison in the linear-field
// test. A node table must reach the highest node in the mask.
const std::vector<KindCase> kKinds = {
    {"line2", evaluator<1>(), 3, &kLineNodes, &kIntervalPoints},
    {"line3", evaluator<1>(), 7, &kLineNodes, &kIntervalPoints},
    {"line4_cubic", evaluator<1>(), 15, &kLineCubicNodes, &kIntervalPoints},
    {"inverse_line2", evaluator<7>(), 3, &kInverseLineNodes, &kIntervalPoints},
    {"inverse_line3", evaluator<7>(), 7, &kInverseLineNodes, &kIntervalPoints},
    {"triangle3", evaluator<2>(), 7, &kTriangleNodes, &kTrianglePoints},
    {"triangle5", evaluator<2>(), 0x1f, &kTriangleNodes, &kTrianglePoints},
    {"triangle6", evaluator<2>(), 0x3f, &kTriangleNodes, &kTrianglePoints},
    {"quad4", evaluator<3>(), 0xf, &kQuadNodes, &kSquarePoints},
    {"quad5_node6", evaluator<3>(), 47, &kQuadNodes, &kSquarePoints},
    {"quad8", evaluator<3>(), 0xff, &kQuadNodes, &kSquarePoints},
    {"quad9", evaluator<3>(), 0x1ff, &kQuadNodes, &kSquarePoints},
    // Centre node with only some of the sides.
    {"quad5_centre", evaluator<3>(), 271, &kQuadNodes, &kSquarePoints},
    {"quad6_side5_centre", evaluator<3>(), 0x11f, &kQuadNodes, &kSquarePoints},
    {"quad7_sides6_8_centre", evaluator<3>(), 0x1af, &kQuadNodes, &kSquarePoints},
    {"quad8_sides5_6_7_centre", evaluator<3>(), 0x17f, &kQuadNodes, &kSquarePoints},
    {"brick8", evaluator<4>(), 0xff, &kBrickNodes, &kCubePoints},
    {"brick9_node20", evaluator<4>(), 0x800ff, &kBrickNodes, &kCubePoints},
    {"brick14", evaluator<4>(), 0x3fff, &kBrickNodes, &kCubePoints},
    {"brick20", evaluator<4>(), 0xfffff, &kBrickNodes, &kCubePoints},
    {"tetra4", evaluator<5>(), 0xf, &kTetraNodes, &kTetraPoints},
    {"tetra7", evaluator<5>(), 0x20f | 0x30, &kTetraNodes, &kTetraPoints},
    {"tetra10", evaluator<5>(), 0x3ff, &kTetraNodes, &kTetraPoints},
    {"tetra_second4", evaluator<12>(), 0xf, &kTetra2Nodes, &kTetraPoints},
    {"tetra_second8", evaluator<12>(), 0x2cf, &kTetra2Nodes, &kTetraPoints},
    {"tetra_second10", evaluator<12>(), 0x3ff, &kTetra2Nodes, &kTetraPoints},
    {"wedge6", evaluator<6>(), 0x3f, &kWedgeNodes, &kWedgePoints},
    {"wedge9_node13_7_12", evaluator<6>(), 0x3f | 0x40 | 0x800 | 0x1000, &kWedgeNodes, &kWedgePoints},
    {"wedge15", evaluator<6>(), 0x7fff, &kWedgeNodes, &kWedgePoints},
    {"shell_brick8", evaluator<8>(), 0xff, &kShellBrickNodes, &kCubePoints},
    {"shell_brick12", evaluator<8>(), 0xff | (1u << 8) | (1u << 12) | (1u << 10) | (1u << 14), &kShellBrickNodes,
     &kCubePoints},
    {"shell_brick16", evaluator<8>(), 0xffff, &kShellBrickNodes, &kCubePoints},
    {"shell_brick18", evaluator<8>(), 0x3ffff, &kShellBrickNodes, &kCubePoints},
    {"shell_brick12_centre", evaluator<8>(), 0xff | (1u << 8) | (1u << 12) | (3u << 16), &kShellBrickNodes,
     &kCubePoints},
    {"shell_wedge6", evaluator<10>(), 0x3f, &kShellWedgeNodes, &kWedgePoints},
    {"shell_wedge8", evaluator<10>(), 0x3f | 0x40 | 0x200, &kShellWedgeNodes, &kWedgePoints},
    {"shell_wedge12", evaluator<10>(), 0xfff, &kShellWedgeNodes, &kWedgePoints},
    {"beam_brick8", evaluator<9>(), 255, &kBeamNodes, &kCubePoints},
    {"beam_brick12", evaluator<9>(), 983295, &kBeamNodes, &kCubePoints},
    {"beam_brick20", evaluator<9>(), 1048575, &kBeamNodes, &kCubePoints},
    {"pyramid5", evaluator<11>(), 31, &kPyramidNodes, &kPyramidPoints},
    {"pyramid13", evaluator<11>(), 8191, &kPyramidNodes, &kPyramidPoints},
};

// Holds no state; it only ties the TEST_P bodies to the table, and each body runs once for each
// row.
class ShapeFunctions : public ::testing::TestWithParam<KindCase> {};

TEST_P(ShapeFunctions, AreOneAtTheirNodeAndZeroAtTheOthers) {
  const KindCase& c = GetParam();
  const std::vector<int> nodes = present_nodes(c.mask);
  for (size_t j = 0; j < nodes.size(); ++j) {
    // Node number, not position: for mask 47 and j = 4 this reads the coordinates of node 6 at
    // index 5.
    const Eval e = c.eval(c.mask, (*c.nodes)[nodes[j] - 1]);
    // Must be fatal, since the loop below indexes the functions by the number of present nodes.
    ASSERT_EQ(e.h.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
      EXPECT_NEAR(e.h[i], i == j ? 1.0 : 0.0, 1e-14) << "function of node " << nodes[i] << " at node " << nodes[j];
  }
}

// A sum of one at any point means that a constant field is interpolated exactly; its derivatives
// must then cancel in each coordinate direction.
TEST_P(ShapeFunctions, SumToOneWithDerivativesSummingToZero) {
  const KindCase& c = GetParam();
  for (const auto& x : *c.points) {
    const Eval e = c.eval(c.mask, x);
    double sum = 0.0;
    std::vector<double> dsum(x.size(), 0.0);
    for (size_t i = 0; i < e.h.size(); ++i) {
      sum += e.h[i];
      for (size_t k = 0; k < x.size(); ++k) dsum[k] += e.dh[i][k];
    }
    EXPECT_NEAR(sum, 1.0, 1e-14);
    for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(dsum[k], 0.0, 1e-13) << "column " << k + 1;
  }
}

TEST_P(ShapeFunctions, DerivativesMatchCentralDifferences) {
  const KindCase& c = GetParam();
  // The truncation error is of order step squared, about 1e-12, and rounding adds about 1e-16 /
  // 1e-6 = 1e-10, so the tolerance of 1e-8 lies above both. A much smaller step would let rounding
  // dominate.
  const double step = 1e-6;
  for (const auto& x : *c.points) {
    const Eval e = c.eval(c.mask, x);
    for (size_t k = 0; k < x.size(); ++k) {
      // Fresh copies for each column, so that only coordinate k is shifted.
      std::vector<double> xp = x, xm = x;
      xp[k] += step;
      xm[k] -= step;
      const Eval ep = c.eval(c.mask, xp), em = c.eval(c.mask, xm);
      for (size_t i = 0; i < e.h.size(); ++i)
        EXPECT_NEAR(e.dh[i][k], (ep.h[i] - em.h[i]) / (2 * step), 1e-8) << "function " << i + 1 << " column " << k + 1;
    }
  }
}

// u = 0.5 + 2 r - 3 s + 1.5 t is reproduced from its nodal values.
TEST_P(ShapeFunctions, ReproduceALinearField) {
  const KindCase& c = GetParam();
  // Uses as many coefficients as the point has coordinates, at most three. On a line at r = 0.55
  // it gives 0.5 + 2 * 0.55 = 1.6.
  auto u = [](const std::vector<double>& p) {
    const double cf[3] = {2.0, -3.0, 1.5};
    double v = 0.5;
    for (size_t k = 0; k < p.size(); ++k) v += cf[k] * p[k];
    return v;
  };
  const std::vector<int> nodes = present_nodes(c.mask);
  for (const auto& x : *c.points) {
    const Eval e = c.eval(c.mask, x);
    double interpolated = 0.0;
    for (size_t i = 0; i < nodes.size(); ++i) interpolated += e.h[i] * u((*c.nodes)[nodes[i] - 1]);
    // The pyramid's apex sits at one (r, s) for every r, s: its field is linear in t only.
    if (std::string(c.name).rfind("pyramid", 0) == 0) continue;
    EXPECT_NEAR(interpolated, u(x), 1e-13);
  }
}
INSTANTIATE_TEST_SUITE_P(Kinds, ShapeFunctions, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- documented values ----

TEST(ShapeFunctionValues, QuadWithNode6AloneAtItsSide) {
  // Position 5 holds node 6's function (1 - s^2)(1 - r)/2; at (r, s) = (0.5, 0.5) that is
  // 0.1875, and corners 2 and 3 lose half of it.
  const Eval e = zk_interp_test::evaluate<3>(47, {0.5, 0.5});
  EXPECT_NEAR(e.h[4], 0.1875, 1e-15);
  // Corner 2 alone has (1 - r)(1 + s)/4 = 0.1875 and keeps 0.09375.
  EXPECT_NEAR(e.h[1], 0.25 * 0.5 * 1.5 - 0.09375, 1e-15);
  // Corner 3 drops from 0.0625 to -0.03125; a negative value is normal once a side node is
  // present.
  EXPECT_NEAR(e.h[2], 0.25 * 0.5 * 0.5 - 0.09375, 1e-15);
  // Corner 1 is not on node 6's side and keeps its bilinear value 0.5625.
  EXPECT_NEAR(e.h[0], 0.25 * 1.5 * 1.5, 1e-15);
}

TEST(ShapeFunctionValues, BrickNode20CorrectsCorners4And8) {
  // At (0.5, -0.5, 0.5): node 20's function (1 - t^2)(1 + r)(1 - s)/4 = 0.75 * 1.5 * 1.5 / 4.
  const double g20 = 0.75 * 1.5 * 1.5 / 4;
  const Eval e = zk_interp_test::evaluate<4>(0x800ff, {0.5, -0.5, 0.5});
  // Eight corners plus node 20, whose function is therefore packed at index 8 and not 19.
  ASSERT_EQ(e.h.size(), 9u);
  EXPECT_NEAR(e.h[8], g20, 1e-15);
  EXPECT_NEAR(e.h[3], 1.5 * 1.5 * 1.5 / 8 - g20 / 2, 1e-15);  // corner 4 at (1, -1, 1)
  // With g20 = 0.421875 this is 0.140625 - 0.2109375 = -0.0703125.
  EXPECT_NEAR(e.h[7], 1.5 * 1.5 * 0.5 / 8 - g20 / 2, 1e-15);  // corner 8 at (1, -1, -1)
}

TEST(ShapeFunctionValues, TetraEdgeAwayFromNode1CarriesItsExtraFactor) {
  for (const auto& eval : {evaluator<5>(), evaluator<12>()}) {
    // The 2-3 edge function 4 r s (1 - t) at (1/4, 1/4, 1/4): 4 x 1/16 x 3/4.
    const Eval e = eval(0x3ff, {0.25, 0.25, 0.25});
    // The plain product 4 r s would give 1/4 here, so the check tells the two forms apart.
    EXPECT_NEAR(e.h[5], 3.0 / 16, 1e-15);
  }
}

TEST(ShapeFunctionValues, TetraNode10TDerivativeAtTheOrigin) {
  const Eval e = zk_interp_test::evaluate<5>(0x3ff, {0, 0, 0});
  // Node 10's function is 4 t L with L = 1 - r - s - t, so its t derivative 4 (L - t) is 4 at the
  // origin.
  EXPECT_NEAR(e.dh[9][2], 4.0, 1e-15);
  EXPECT_NEAR(e.dh[0][2], -1.0 - 2.0, 1e-15);  // L loses half of node 10's 4
  // Node 4 is the other end of that edge and loses the same half. The three derivatives 4, -3 and
  // -1 add up to zero.
  EXPECT_NEAR(e.dh[3][2], 1.0 - 2.0, 1e-15);
}

// The two line kinds number their ends in opposite directions: at r = 1 the inverse line has node
// 1, the ordinary line node 2.
TEST(ShapeFunctionValues, InverseLineIsOneForNode1AtPlusOne) {
  EXPECT_NEAR(zk_interp_test::evaluate<7>(3, {1.0}).h[0], 1.0, 1e-15);
  EXPECT_NEAR(zk_interp_test::evaluate<1>(3, {1.0}).h[1], 1.0, 1e-15);
}

TEST(ShapeFunctionValues, PyramidApexForAnyBasePoint) {
  for (unsigned mask : {31u, 8191u}) {
    const Eval e = zk_interp_test::evaluate<11>(mask, {0.7, -0.4, 1.0});
    // Both masks contain nodes 1 to 5, so the apex, node 5, is at index 4 in each.
    for (size_t i = 0; i < e.h.size(); ++i) EXPECT_NEAR(e.h[i], i == 4 ? 1.0 : 0.0, 1e-15);
  }
}

TEST(ShapeFunctionValues, ShellBrickAtTheTopFaceLeavesTheBottomNodesZero) {
  const Eval e = zk_interp_test::evaluate<8>(0x3ffff, {0.3, -0.4, 1.0});
  // All 18 nodes are present, so node - 1 is the packed index. The comparison is exact because a
  // factor such as 1 - t is exactly zero at t = 1, with no rounding to allow for.
  for (int node : {5, 6, 7, 8, 13, 14, 15, 16, 18}) EXPECT_EQ(e.h[node - 1], 0.0) << node;
}

}  // namespace
