// The four-node gap element of the basic 2D element library through the console host,
// with the no-tension interface law of the test plug-in (K_NN 1000 closed, K_NN_MIN 1
// open, K_TT 200). Face 1 is nodes 1, 2 on the x axis (held), face 2 nodes 4, 3 above
// them, moved by prescribed displacements; the reactions are the interface forces.
// Numbered counterclockwise, the interface's normal strain (face 1 minus face 2 along
// the frame's second axis, which points from face 2 to face 1) is positive when the
// faces separate, so lifting face 2 opens the gap (soft) and pressing it down closes it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

struct GapCase {
  const char* name;
  double separation;  // face 2's height above face 1 in the reference geometry
  int initial_gap_step;  // the step an initial-gap load names (0: none)
  double ux, uy;      // face 2's prescribed displacement
  double rx, ry;      // the reactions at each face-2 node (face 1 the opposite)
};

// One integration point in the middle, weight 2 x det J (half the length 2) x thickness
// 1 = 2, shape values 1/2: each face-2 node takes the traction, so the reaction there is
// the traction itself:
//   closing by 0.001:             -1000 x 0.001 = -1 along y;
//   opening by 0.1:               +1 x 0.1 = +0.1 (the open, soft law);
//   sliding by 0.01 along x:      200 x 0.01 = 2 along x;
//   a gap of 0.01 named by an initial-gap load of step 1 opens the interface by 0.01 in
//   that step: pressing down by 0.012 closes it by 0.002 (-2), by 0.004 leaves it open
//   by 0.006 (+0.006); a load naming step 2 is ignored in step 1 (-1000 x 0.012 = -12).
class GapContactTest : public ConsoleJobTest, public ::testing::WithParamInterface<GapCase> {};

std::string gap_job(const GapCase& c, int reset) {
  const std::string top = number(c.separation);
  std::string text =
      "TASK DIMENSION 2\n"
      "DLL TYPE \"ZKTestElements\" LOAD\n"
      "MATERIAL ID 1 NAME \"contact\" TYPE \"ZKTestGapMaterial\" K_NN 1000 K_TT 200 K_NN_MIN 1 RESET_DISPLS " +
      std::to_string(reset) +
      "\nELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"gap\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 2 0  3 2 " +
      top + "  4 0 " + top +
      "\nELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
      "LOAD CASE 1 NAME \"contact\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 2; ++n)
    for (int d = 1; d <= 2; ++d) text += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE 0";
  for (int n = 3; n <= 4; ++n)
    text += " NODE " + std::to_string(n) + " DOF 1 VALUE " + number(c.ux) + " NODE " + std::to_string(n) +
            " DOF 2 VALUE " + number(c.uy);
  text += "\n";
  if (c.initial_gap_step > 0) text += "  LOAD GAP GROUP 1 INIT_STEP_ID " + std::to_string(c.initial_gap_step) + "\n";
  text +=
      "SET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
      "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e9 ITER_STOP_RESIDUAL ERROR FACTOR 1e9\n"
      "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e9 ITER_STOP_ENERGY ERROR FACTOR 1e9\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n";
  return text;
}

TEST_P(GapContactTest, ReactionsAreTheInterfaceTractions) {
  const GapCase& c = GetParam();
  ASSERT_EQ(run(gap_job(c, 0)), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto r = node_table(out, "REACTIONS", 2);
  for (int n = 1; n <= 4; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    const double sign = n >= 3 ? 1.0 : -1.0;
    EXPECT_NEAR(r.at(n)[0], sign * c.rx, 1e-4 * std::fabs(c.rx) + 1e-9) << "x at node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], sign * c.ry, 1e-4 * std::fabs(c.ry) + 1e-9) << "y at node " << n << "\n" << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Contact, GapContactTest,
                         ::testing::Values(GapCase{"Closing", 0.0, 0, 0.0, -0.001, 0.0, -1.0},
                                           GapCase{"Opening", 0.0, 0, 0.0, 0.1, 0.0, 0.1},
                                           GapCase{"Sliding", 0.0, 0, 0.01, 0.0, 2.0, 0.0},
                                           GapCase{"InitialGapClosed", 0.01, 1, 0.0, -0.012, 0.0, -2.0},
                                           GapCase{"InitialGapStillOpen", 0.01, 1, 0.0, -0.004, 0.0, 0.006},
                                           GapCase{"InitialGapOfAnotherStep", 0.01, 2, 0.0, -0.012, 0.0, -12.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// "RESET_DISPLS" 1: the committed step records face 2's nodes to be moved onto their
// face-1 partners, which the model does when it moves the nodes after the step; the
// step's own forces are those of the opened gap. Without it face 2 keeps its lift.
class GapResetTest : public ConsoleJobTest {};

TEST_F(GapResetTest, SecondFaceMovesOntoTheFirstAfterTheStep) {
  const GapCase lift{"Lift", 0.0, 0, 0.0, 0.1, 0.0, 0.1};
  for (int reset : {0, 1}) {
    ASSERT_EQ(run(gap_job(lift, reset)), 0) << output << job_file("job.msg");
    const std::string out = job_file("job.out");
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    const auto r = node_table(out, "REACTIONS", 2);
    for (int n = 3; n <= 4; ++n) {
      ASSERT_EQ(u.count(n), 1u) << out;
      ASSERT_EQ(r.count(n), 1u) << out;
      EXPECT_NEAR(u.at(n)[1], reset != 0 ? 0.0 : 0.1, 1e-9) << "reset " << reset << " node " << n << "\n" << out;
      EXPECT_NEAR(r.at(n)[1], 0.1, 1e-5) << "reset " << reset << " node " << n << "\n" << out;
    }
  }
}

}  // namespace

namespace {

// The six-node gap (middle nodes 5 on face 1 and 6 on face 2) pressed closed by 0.001:
// the traction -1 spreads by the integrals of the quadratic shape functions over the
// line of length 2, which its two points integrate exactly: L/6 = 1/3 to each corner,
// 2L/3 = 4/3 to the middle node.
class Gap6ConsoleTest : public ConsoleJobTest {};

TEST_F(Gap6ConsoleTest, ClosingTractionSpreadsAsTheQuadraticShapeFunctions) {
  std::string text =
      "TASK DIMENSION 2\n"
      "DLL TYPE \"ZKTestElements\" LOAD\n"
      "MATERIAL ID 1 NAME \"contact\" TYPE \"ZKTestGapMaterial\" K_NN 1000 K_TT 200 K_NN_MIN 1\n"
      "ELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"gap\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 2 0  3 2 0  4 0 0  5 1 0  6 1 0\n"
      "ELEMENT INCIDENCES NNODES 6 1 1 2 3 4 5 6\n"
      "LOAD CASE 1 NAME \"press\"\n  SUPPORT SIMPLE";
  for (int n : {1, 2, 5}) text += " NODE " + std::to_string(n) + " DOF 1 VALUE 0 NODE " + std::to_string(n) + " DOF 2 VALUE 0";
  for (int n : {3, 4, 6})
    text += " NODE " + std::to_string(n) + " DOF 1 VALUE 0 NODE " + std::to_string(n) + " DOF 2 VALUE -0.001";
  text +=
      "\nSET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg");
  const std::string out = job_file("job.out");
  const auto r = node_table(out, "REACTIONS", 2);
  const double expected[7] = {0.0, 1.0 / 3, 1.0 / 3, -1.0 / 3, -1.0 / 3, 4.0 / 3, -4.0 / 3};
  for (int n = 1; n <= 6; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], expected[n], 1e-4) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[0], 0.0, 1e-9) << "node " << n << "\n" << out;
  }
}

}  // namespace
