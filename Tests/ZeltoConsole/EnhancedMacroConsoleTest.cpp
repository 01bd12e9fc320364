// Generator inputs run through the console host: a quarter annulus meshed by a
// macro-element bounded by its arcs, and the NURBS fit command's input checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class EnhancedMacroConsoleTest : public ConsoleJobTest {};

// Radii 1 and 2 in the first quadrant: R-edge 1 is the outer arc and R-edge 2 the inner
// arc, seven points each at 90, 75, ..., 0 degrees (joints 1-7 and 11-17), the S-edges the
// straight radial sides (17 7 and 11 1). Six divisions in r meet the arc points, two in s
// give a middle row: 3 x 7 = 21 nodes, of which the outer 7 lie at radius 2 and the inner
// 7 at radius 1.
TEST_F(EnhancedMacroConsoleTest, QuarterAnnulusNodesLieOnTheArcs) {
  std::string joints = "MACRO_JOINT COORDINATES";
  const double pi = std::acos(-1.0);
  char text[128];
  for (int k = 0; k < 7; ++k) {
    const double a = pi / 2 - k * pi / 12;
    std::snprintf(text, sizeof text, " %d %.15g %.15g %d %.15g %.15g", k + 1, 2 * std::cos(a), 2 * std::sin(a),
                  k + 11, std::cos(a), std::sin(a));
    joints += text;
  }
  const std::string input =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
      joints +
      "\nMACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement\" NODES 1 2 3 4 5 6 7 11 12 13 14 15 16 17 17 7 11 1\n"
      "  QUAD NUMBER_OF_R_EDGE_POINTS 7 7 NUMBER_OF_S_EDGE_POINTS 2 2 DIVISION 6 DIR 2 DIVISION 2 GROUP 1 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"CURRENT_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(input), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto xy = node_table(out, "CURRENT_NODAL_COORDINATES", 2);
  ASSERT_EQ(xy.size(), 21u) << out;
  int outer = 0, inner = 0;
  for (const auto& [id, x] : xy) {
    const double rho = std::hypot(x[0], x[1]);
    if (std::fabs(rho - 2) < 0.2) {
      ++outer;
      EXPECT_NEAR(rho, 2.0, 1e-5) << "node " << id;
    } else if (std::fabs(rho - 1) < 0.2) {
      ++inner;
      EXPECT_NEAR(rho, 1.0, 1e-5) << "node " << id;
    }
  }
  EXPECT_EQ(outer, 7);
  EXPECT_EQ(inner, 7);
}

// A sample coordinate that is not a number stops the input with the syntax error of its
// line, and a curve the mesher does not hold is reported in the output.
TEST_F(EnhancedMacroConsoleTest, FitCommandChecksItsSampleCoordinates) {
  ASSERT_EQ(run("TASK DIMENSION 2\nVMESH_FIT_NURBS CURVE 3 POINTS 1 XYZ 0.5 0.25\n"), 0)
      << output << job_file("job.err");
  EXPECT_NE(job_file("job.out").find("The curve: 3 does not exist!"), std::string::npos) << job_file("job.out");
  run("TASK DIMENSION 2\nVMESH_FIT_NURBS CURVE 3 POINTS 2\n XYZ 0.5 0.25\n 1.5 zero\n");
  const std::string errors = job_file("job.err") + job_file("job.msg") + output;
  EXPECT_NE(errors.find("ZKInpFExc: Syntax error reading ZELTO input, line: 4"), std::string::npos) << errors;
}

// TRANSFORM_COORDS with a Python function for x and an expression for y: node 2 at
// (1, 2) becomes (1 * 1 + 2, 1 - 2 * 2) = (3, -3).
TEST_F(EnhancedMacroConsoleTest, TransformCoordsByPythonAndExpression) {
  const std::string input =
      "TASK DIMENSION 2\n"
      "PYTHON STRING \"def sx(x, y): return x*x + y\"\n"
      "JOINT COORDINATES 1 0 0 2 1 2\n"
      "SELECTION \"moved\" LIST 2\n"
      "TRANSFORM_COORDS NODE_IDS \"moved\" PYTHON_EQUATION_X \"\" \"sx\" EQUATION_Y \"x-2*y\" EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"CURRENT_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(input), 0) << output << job_file("job.msg") << job_file("job.err");
  const auto xy = node_table(job_file("job.out"), "CURRENT_NODAL_COORDINATES", 2);
  ASSERT_EQ(xy.count(2), 1u) << job_file("job.out");
  EXPECT_DOUBLE_EQ(xy.at(2)[0], 3.0);
  EXPECT_DOUBLE_EQ(xy.at(2)[1], -3.0);
  EXPECT_DOUBLE_EQ(xy.at(1)[0], 0.0);
}

}  // namespace
