// The shape of a reinforcement bar between its nodes (interpolate_coords): the polyline,
// the Lagrange forms through up to four neighbouring nodes, the smoothing mask and the
// wrap-around of a closed polyline. Expected values are the polynomials the nodes lie
// on, or the Lagrange weights worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"

namespace {

struct ShapeCase {
  const char* what;
  std::vector<double> s;                 // node parameters
  std::vector<std::vector<double>> x;    // node coordinates (2 each)
  std::vector<int> smooth;               // 1-based nodes with their mask bit set; empty: no mask
  int approximation;
  double t;
  double expected[2];
};

// Nodes on the parabola y = s^2 (x = s) at s = -1, 0, 1 or -1, -1/3, 1/3, 1: every
// Lagrange form through three of them is the parabola itself; on the cubic y = s^3 the
// four-node form gives 0.008 at t = 0.2; the polyline at t = 0.5 lies halfway between
// (0, 0) and (1, 1).
const ShapeCase kCases[] = {
    {"polyline", {-1, 0, 1}, {{-1, 1}, {0, 0}, {1, 1}}, {}, 1, 0.5, {0.5, 0.5}},
    {"quadratic through three", {-1, 0, 1}, {{-1, 1}, {0, 0}, {1, 1}}, {}, 2, 0.5, {0.5, 0.25}},
    {"cubic through three", {-1, 0, 1}, {{-1, 1}, {0, 0}, {1, 1}}, {}, 3, -0.5, {-0.5, 0.25}},
    {"quadratic mean of four",
     {-1, -1.0 / 3, 1.0 / 3, 1},
     {{-1, 1}, {-1.0 / 3, 1.0 / 9}, {1.0 / 3, 1.0 / 9}, {1, 1}},
     {},
     2,
     0.2,
     {0.2, 0.04}},
    {"cubic through four",
     {-1, -1.0 / 3, 1.0 / 3, 1},
     {{-1, -1}, {-1.0 / 3, -1.0 / 27}, {1.0 / 3, 1.0 / 27}, {1, 1}},
     {},
     3,
     0.2,
     {0.2, 0.008}},
    // The piecewise cubic reproduces a straight line through uneven nodes.
    {"piecewise cubic on a line",
     {-1, -0.5, 0.5, 1},
     {{-1, -2}, {-0.5, -1}, {0.5, 1}, {1, 2}},
     {},
     4,
     0.2,
     {0.2, 0.4}},
    // Node 2's mask bit clear: the segments beside it stay straight.
    {"mask clears smoothing", {-1, 0, 1}, {{-1, 1}, {0, 0}, {1, 1}}, {1, 3}, 3, 0.5, {0.5, 0.5}},
    {"mask keeps smoothing", {-1, 0, 1}, {{-1, 1}, {0, 0}, {1, 1}}, {1, 2, 3}, 3, 0.5, {0.5, 0.25}},
    {"at a node", {-1, 0, 1}, {{-1, 1}, {0, 0}, {1, 1}}, {}, 3, 0.0, {0.0, 0.0}},
    {"before the first node", {-1, 0, 1}, {{-1, 1}, {0, 0}, {1, 1}}, {}, 3, -2.0, {-1.0, 1.0}},
    // The unit circle at 0, 90, 180, 270 and 360 degrees, s = -1 ... 1, closed: between
    // nodes 1 and 2 the cubic runs through node 4 (wrapped to s = -1.5), 1, 2 and 3; at
    // t = -0.75 the weights -1/16, 9/16, 9/16, -1/16 give (0.625, 0.625) (an open line
    // through 1, 2, 3 only would give (0.5, 0.75)).
    {"closed polyline wraps",
     {-1, -0.5, 0, 0.5, 1},
     {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}},
     {},
     3,
     -0.75,
     {0.625, 0.625}},
};

TEST(ReinforcementShapeTest, InterpolatedPointsFollowTheBarsShape) {
  for (const ShapeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<const double*> points;
    for (const auto& p : c.x) points.push_back(p.data());
    AB_UM<unsigned, unsigned> mask;
    for (int k : c.smooth) {
      while (mask.GetSize() < k / 32 + 1) mask.Add(0u);
      mask(k / 32 + 1) |= 1u << (k % 32);
    }
    double out[2] = {9.0, 9.0};
    ZKDiscreteReinforcementME::interpolate_coords(c.t, 2, points.data(), static_cast<int>(points.size()), mask,
                                                  c.approximation, c.s.data(), out);
    EXPECT_NEAR(out[0], c.expected[0], 1e-12);
    EXPECT_NEAR(out[1], c.expected[1], 1e-12);
  }
}

}  // namespace
