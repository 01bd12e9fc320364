// Edge loads on the quadratic eight-node plane quadrilateral through the console host:
// the three-node boundary element of a loaded edge gives the consistent nodal forces
// 1/6, 2/3, 1/6 of the edge's load, and the element carries the uniform stress exactly.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class QuadraticEdgeLoadConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// One eight-node quadrilateral of [0, 2] x [0, 2]: corners 1 (2, 2), 2 (0, 2), 3 (0, 0),
// 4 (2, 0), edge midpoints 5 (1, 2), 6 (0, 1), 7 (1, 0), 8 (2, 1). The edge x = 2 (nodes
// 4, 8, 1) carries 1 per unit length along x (length 2, total 2).
const char* const kHead =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxxxxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "JOINT COORDINATES 1 2 2 2 0 2 3 0 0 4 2 0 5 1 2 6 0 1 7 1 0 8 2 1\n"
    "ELEMENT INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8\n"
    "SELECTION \"right\" LIST 4 8 1 ;\n";

// Every node held: the reactions are minus the nodal forces, 2 x 1/6 = 1/3 at the corners
// 4 and 1 and 2 x 2/3 = 4/3 at the midpoint 8, nothing elsewhere.
TEST_F(QuadraticEdgeLoadConsoleTest, UniformEdgeLoadGivesOneSixthTwoThirdsOneSixth) {
  std::string text = std::string(kHead) + "LOAD CASE 1 NAME \"held\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 8; ++n)
    for (int d = 1; d <= 2; ++d) text += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE 0";
  text +=
      "\n  LOAD BOUNDARY GROUP 1 NODES \"right\" EDGE X 1\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS", 0);
  const double expected[] = {-1.0 / 3, 0, 0, -1.0 / 3, 0, 0, 0, -4.0 / 3};
  for (int n = 1; n <= 8; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    ASSERT_GE(r.at(n).size(), 2u) << out;
    // Five significant digits are printed.
    EXPECT_NEAR(r.at(n)[0], expected[n - 1], 1e-4) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], 0.0, 1e-9) << "node " << n;
  }
}

// Held at x = 0 along x (nodes 2, 6, 3) and at node 3 along y, the edge load 1 x 0.5
// per unit length is the stress sigma_xx = 1 over the thickness 0.5: u = x / E and
// v = -nu y / E at every node, corners and midpoints alike.
TEST_F(QuadraticEdgeLoadConsoleTest, EdgeTensionReproducesTheUniformStrain) {
  const std::string text = std::string(kHead) +
                           "LOAD CASE 1 NAME \"tension\"\n"
                           "  SUPPORT SIMPLE NODE 2 DOF 1 VALUE 0 NODE 6 DOF 1 VALUE 0 NODE 3 DOF 1 VALUE 0"
                           " NODE 3 DOF 2 VALUE 0\n"
                           "  LOAD BOUNDARY GROUP 1 NODES \"right\" EDGE X 0.5\n"
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS", 0);
  const double xs[] = {2, 0, 0, 2, 1, 0, 1, 2}, ys[] = {2, 2, 0, 0, 2, 1, 0, 1};
  const double E = 1000.0, nu = 0.25;
  for (int n = 1; n <= 8; ++n) {
    ASSERT_EQ(u.count(n), 1u) << "node " << n << "\n" << out;
    ASSERT_GE(u.at(n).size(), 2u) << out;
    EXPECT_NEAR(u.at(n)[0], xs[n - 1] / E, 1e-4 * 2.0 / E) << "u at node " << n << "\n" << out;
    EXPECT_NEAR(u.at(n)[1], -nu * ys[n - 1] / E, 1e-4 * 2.0 / E) << "v at node " << n << "\n" << out;
  }
}

}  // namespace
