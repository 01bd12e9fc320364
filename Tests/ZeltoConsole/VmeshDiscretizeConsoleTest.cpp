// Mesher blocks run by the console host with the real libraries: the edges of a curve
// become truss elements of the curve's group and the job solves the bar they form; a
// rectangle meshed by mapping into quadrilaterals, and one meshed as a shell into
// triangles, pass the membrane patch test.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::number;
using zk_console_test::request_table;

class VmeshDiscretizeConsoleTest : public ConsoleJobTest {
 protected:
  // The plate [0, 4] x [0, 2] of the model (E 1000, nu 0.25, plane stress) with its
  // boundary nodes moved by the linear field u = (a x + b y, c x + d y): the elements must
  // reproduce it at the inner nodes and carry the uniform stress sigma_xx = E (a + nu d) /
  // (1 - nu^2), sigma_yy = E (d + nu a) / (1 - nu^2), tau_xy = E (b + c) / (2 (1 + nu)) at
  // every integration point, to 1e-10. Returns the number of integration points.
  size_t expect_membrane_patch_test(const std::string& model, const std::map<int, std::vector<double>>& xy,
                                    int boundary_nodes) {
    const double a = 1e-3, b = 2e-4, c = 5e-4, d = -3e-4, E = 1000.0, nu = 0.25;
    auto ux = [&](const std::vector<double>& p) { return a * p[0] + b * p[1]; };
    auto uy = [&](const std::vector<double>& p) { return c * p[0] + d * p[1]; };
    std::string held;
    int boundary = 0;
    // The nodes as the mesh placed them (to twelve digits), the boundary ones on the sides.
    auto on_side = [](double v, double side) { return std::fabs(v - side) < 1e-9; };
    for (const auto& [n, p] : xy) {
      if (!on_side(p[0], 0.0) && !on_side(p[0], 4.0) && !on_side(p[1], 0.0) && !on_side(p[1], 2.0)) continue;
      ++boundary;
      held += " NODE " + std::to_string(n) + " DOF 1 VALUE " + number(ux(p)) + " NODE " + std::to_string(n) +
              " DOF 2 VALUE " + number(uy(p));
    }
    EXPECT_EQ(boundary, boundary_nodes);
    EXPECT_EQ(run_wide(model + "LOAD CASE 1 NAME \"strain\"\n  SUPPORT SIMPLE" + held +
                       "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                       "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
                       "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"),
              0)
        << output << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    for (const auto& [n, p] : xy) {
      EXPECT_EQ(u.count(n), 1u) << out;
      if (u.count(n) == 0) continue;
      EXPECT_NEAR(u.at(n)[0], ux(p), 1e-12) << "node " << n;
      EXPECT_NEAR(u.at(n)[1], uy(p), 1e-12) << "node " << n;
    }
    const double f = E / (1.0 - nu * nu);
    const double sxx = f * (a + nu * d), syy = f * (d + nu * a), txy = E * (b + c) / (2.0 * (1.0 + nu));
    const auto stress = request_table(out, "STRESS", 3);
    for (const auto& [key, s] : stress) {
      EXPECT_GE(s.size(), 3u) << out;
      if (s.size() < 3) continue;
      EXPECT_NEAR(s[0], sxx, 1e-10) << "element " << key[1] << " point " << key[2];
      EXPECT_NEAR(s[1], syy, 1e-10) << "element " << key[1] << " point " << key[2];
      EXPECT_NEAR(s[2], txy, 1e-10) << "element " << key[1] << " point " << key[2];
    }
    return stress.size();
  }
};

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

// The plate [0, 4] x [0, 2] (E 1000, nu 0.25, plane stress), meshed by mapping into
// 4 x 2 quadrilaterals, with the boundary nodes moved by the linear field
// u = (a x + b y, c x + d y): the bilinear elements reproduce it at the inner nodes and
// carry the uniform stress sigma_xx = E (a + nu d) / (1 - nu^2), sigma_yy = E (d + nu a) /
// (1 - nu^2), tau_xy = E (b + c) / (2 (1 + nu)) at every integration point, to 1e-10.
TEST_F(VmeshDiscretizeConsoleTest, AMappedPlateSolvesTheMembranePatchTestExactly) {
  const std::string model =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"quads\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"plate\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"\"\n"
      "  VERTEX 1 XYZ 0 0\n  VERTEX 2 XYZ 4 0\n  VERTEX 3 XYZ 4 2\n  VERTEX 4 XYZ 0 2\n"
      "  CURVE 1 VERTEX 1 2 COUNT 4 OUTPUT NODE YES\n  CURVE 2 VERTEX 2 3 COUNT 2 OUTPUT NODE YES\n"
      "  CURVE 3 VERTEX 4 3 COUNT 4 OUTPUT NODE YES\n  CURVE 4 VERTEX 1 4 COUNT 2 OUTPUT NODE YES\n"
      "  SURFACE 1 CURVE 1 4 3 2 MAP YES ELEMGROUP 1 1\n"
      "vmesh_end\n";
  ASSERT_EQ(run_wide(model + "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"), 0)
      << output << job_file("job.err");
  const auto xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
  ASSERT_EQ(xy.size(), 15u) << job_file("job.out");
  EXPECT_NE(job_file("job.msg").find("Number of quads:           8 (FE)"), std::string::npos) << job_file("job.msg");

  EXPECT_EQ(expect_membrane_patch_test(model, xy, 12), 32u);
}

// The same plate as a shell on its surface, meshed by the triangular front: the linear
// triangles of the shell's group pass the same test.
TEST_F(VmeshDiscretizeConsoleTest, ShellTrianglesSolveTheMembranePatchTestExactly) {
  const std::string model =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"triangles\" TYPE \"ZKIsoTriangle<xxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"plate\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"\"\n"
      "  VERTEX 1 XYZ 0 0 SIZE 0.5\n  VERTEX 2 XYZ 4 0 SIZE 0.5\n  VERTEX 3 XYZ 4 2 SIZE 0.5\n"
      "  VERTEX 4 XYZ 0 2 SIZE 0.5\n"
      "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
      "  SURFACE 1 CURVE 1 4 3 2 OUTPUT NO\n"
      "  SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 ELEMGROUP 1 1\n"
      "vmesh_end\n";
  ASSERT_EQ(run_wide(model + "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"), 0)
      << output << job_file("job.err");
  const auto xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
  // Sides of 4 and 2 at size 0.5: 8 + 4 + 8 + 4 boundary nodes, and some inside.
  ASSERT_GT(xy.size(), 24u) << job_file("job.out");
  EXPECT_GT(expect_membrane_patch_test(model, xy, 24), 0u);
}

}  // namespace

namespace {

// An L-shaped patch meshed by the quad front with sizes graded from 0.2 at its outer
// corners to 0.04 at its inner corner: the front fails on it (a neighbourhood search that
// finds no way round, reported with its message). The run ends through the mesher's own
// error exit, the quad half built at the failure let go with the rest of the aborted run,
// instead of the program aborting on a second error while unwinding.
TEST_F(VmeshDiscretizeConsoleTest, AQuadFrontFailureEndsTheRunWithItsMessageNotACrash) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"-q 1\"\n"
      "VERTEX 1 XYZ 0 0 SIZE 0.2\nVERTEX 2 XYZ 2 0 SIZE 0.2\nVERTEX 3 XYZ 2 1 SIZE 0.2\n"
      "VERTEX 4 XYZ 1 1 SIZE 0.04\nVERTEX 5 XYZ 1 2 SIZE 0.2\nVERTEX 6 XYZ 0 2 SIZE 0.2\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 5\n"
      "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 1\n"
      "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 5 6 QUAD ELEMGROUP 1 1\n"
      "vmesh_end\n";
  const int status = run(text);
  const std::string msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_EQ(status, 1) << output << err;
  EXPECT_NE(msg.find("Recursive search neighbourhood failure on patch 1"), std::string::npos) << msg;
  EXPECT_EQ(err.find("Unexpected end of list"), std::string::npos) << err;
  EXPECT_EQ(output.find("terminate called"), std::string::npos) << output;
}

}  // namespace
