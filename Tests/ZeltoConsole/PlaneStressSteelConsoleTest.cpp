// The plane-stress steel through the console host: a unit square panel stretched equally
// along x and y by prescribed displacements, far past yield. The von Mises ellipse's long
// axis points along the equal-biaxial direction, so every step past yield starts beyond
// its end. With the linear hardening f = fy + H kappa the plastic strain increment is
// (e, e, -2e) with e = eps - (1 - nu) sigma / E, kappa = 2 e, and the stress follows
// sigma = (fy + 2 H eps) / (1 + 2 H (1 - nu) / E).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kE = 200000.0, kNu = 0.3, kFy = 300.0, kH = 2000.0;
constexpr int kSteps = 10;
// The strain of one step: 0.6 of the yield strain, the second step passes yield.
constexpr double kStep = 0.6 * kFy * (1.0 - kNu) / kE;

std::string hold(int node, int dof, double value) {
  return " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
}

std::string equal_biaxial_panel() {
  std::string text =
      "TASK DIMENSION 2\n"
      "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES " +
      number(kFy) + " " + number(kFy + kH) +
      "\nMATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressSteel\" E " + number(kE) + " MU " + number(kNu) +
      " FUNCTION 1\n"
      "ELEMENT TYPE ID 1 NAME \"panels\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"panel\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0 2 1 0 3 1 1 4 0 1\n"
      "ELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n"
      "LOAD CASE 1 NAME \"stretch\"\n  SUPPORT SIMPLE";
  text += hold(1, 1, 0.0) + hold(1, 2, 0.0) + hold(2, 1, kStep) + hold(2, 2, 0.0) + hold(3, 1, kStep) +
          hold(3, 2, kStep) + hold(4, 1, 0.0) + hold(4, 2, kStep);
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 50\n"
      "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"
      "STEP ID 1 TO " +
      std::to_string(kSteps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

class PlaneStressSteelConsoleTest : public ConsoleRunTest {};

// Every step runs; each point carries the equal-biaxial stress of the hand formula, the
// elastic one before yield, on the hardening branch after it.
TEST_F(PlaneStressSteelConsoleTest, EqualBiaxialOverloadFollowsTheHardeningBranch) {
  ASSERT_EQ(run_job(equal_biaxial_panel()), 0) << msg;
  const auto tables = request_tables(out, "STRESS", 3);
  ASSERT_EQ(tables.size(), static_cast<size_t>(kSteps)) << out.substr(0, 3000);
  for (int k = 1; k <= kSteps; ++k) {
    const double eps = k * kStep;
    const double elastic = kE * eps / (1.0 - kNu);
    const double expected =
        elastic <= kFy ? elastic : (kFy + 2.0 * kH * eps) / (1.0 + 2.0 * kH * (1.0 - kNu) / kE);
    ASSERT_EQ(tables[k - 1].size(), 4u) << k;
    for (const auto& [key, s] : tables[k - 1]) {
      ASSERT_GE(s.size(), 3u);
      // The mean of the two normal stresses is the hand value. A later pass projects a point
      // just inside the ellipse near the long axis's end; the bisection ends within 1e-5 a of
      // that end, where the ordinate may reach b sqrt(2e-5): the two stresses part by at
      // most sqrt 2 times that, 0.0052 fy.
      EXPECT_NEAR(0.5 * (s[0] + s[1]), expected, 2e-4 * expected) << "step " << k;
      EXPECT_NEAR(s[0] - s[1], 0.0, 0.006 * expected) << "step " << k;
      EXPECT_NEAR(s[2], 0.0, 1e-3 * expected) << "step " << k;
    }
  }
  // Beyond yield the stress keeps rising with the hardening, well past the initial yield.
  EXPECT_GT(tables.back().begin()->second[0], kFy * 1.01);
}

}  // namespace
