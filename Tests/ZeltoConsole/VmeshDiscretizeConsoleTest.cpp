// A mesher block of curves only, run by the console host with the real libraries: the
// curve's edges become truss elements of the curve's group, and the job solves the bar
// they form.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class VmeshDiscretizeConsoleTest : public ConsoleJobTest {};

// A straight bar of length 4 along x in four edges (E 1000, A 0.02), held at x = 0 and
// pulled by P = 1 at x = 4: u(x) = P x / (E A) = 0.05 x at every node, which only a chain
// of the four bars from vertex to vertex gives.
TEST_F(VmeshDiscretizeConsoleTest, CurveEdgesBecomeTheTrussesOfTheCurvesGroup) {
  std::string held = " NODE 1 DOF 1 VALUE 0";
  for (int n = 1; n <= 5; ++n)
    for (int d = 2; d <= 3; ++d) held += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE 0";
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 2 NAME \"BARS\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.02\n"
      "ELEMENT GROUP ID 1 TYPE 2 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"\"\n"
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 4 0 0\n"
      "  CURVE 1 VERTEX 1 2 COUNT 4 ELEMGROUP 1\n"
      "vmesh_end\n"
      "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE" +
      held +
      "\n  LOAD SIMPLE NODE 2 DOF 1 VALUE 1\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_NE(msg.find("Curves discretized"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Number of edges:           4 (FE)"), std::string::npos) << msg;
  const auto u = node_table(out, "DISPLACEMENTS", 3);
  // Vertex nodes first (x = 0 and 4), then the curve's nodes from its start.
  const double x[6] = {0, 0, 4, 1, 2, 3};
  for (int n = 1; n <= 5; ++n) {
    ASSERT_EQ(u.count(n), 1u) << out;
    EXPECT_NEAR(u.at(n)[0], 0.05 * x[n], 1e-10) << "node " << n;
  }
}

}  // namespace
