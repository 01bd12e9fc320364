// Mesher blocks run by the console host with the real libraries: the edges of a curve
// become truss elements of the curve's group and the job solves the bar they form; a
// rectangle meshed by mapping into quadrilaterals, and one meshed as a shell into
// triangles, pass the membrane patch test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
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

// A second shell on the plate's boundary with the first as its subshell cancels out: the
// run warns of the empty shell, keeps it out of the mesh (the same nodes as without it)
// and out of the shell ids, and shell 1, whose only duplicate it was, loses the request.
// With the shells' ids pre-allocated a later shell takes the empty one's id.
TEST_F(VmeshDiscretizeConsoleTest, AnEmptyShellLeavesTheMeshAndItsIdAlone) {
  const std::string head =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"triangles\" TYPE \"ZKIsoTriangle<xxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"plate\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";
  const std::string geometry =
      "  VERTEX 1 XYZ 0 0 SIZE 0.5\n  VERTEX 2 XYZ 4 0 SIZE 0.5\n  VERTEX 3 XYZ 4 2 SIZE 0.5\n"
      "  VERTEX 4 XYZ 0 2 SIZE 0.5\n"
      "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
      "  SURFACE 1 CURVE 1 4 3 2 OUTPUT NO\n"
      "  SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 ELEMGROUP 1 1\n";
  const std::string coordinates = "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run_wide(head + "VMESH_GENERATE \"\"\n" + geometry + "vmesh_end\n" + coordinates), 0)
      << output << job_file("job.err");
  const auto alone = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
  ASSERT_GT(alone.size(), 24u);

  const std::string empty = "  SHELL 2 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 SUBSHELL 1 DUPLICATE 1 ELEMGROUP 1 1\n";
  for (const char* options : {"", "-n 0 0 0 0 5 0 0"}) {
    SCOPED_TRACE(options);
    const std::string later = *options != 0 ? "  SHELL 2 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 OUTPUT NO\n" : "";
    const std::string model = head + "VMESH_GENERATE \"" + options + "\"\n" + geometry + empty + later + "vmesh_end\n";
    ASSERT_EQ(run_wide(model + coordinates), 0) << output << job_file("job.err");
    const std::string err = job_file("job.err");
    EXPECT_NE(err.find("Empty shell 2 ignored"), std::string::npos) << err;
    EXPECT_NE(err.find("Duplication of shell 1 ignored due to no quad mapping"), std::string::npos) << err;
    const auto xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
    ASSERT_EQ(xy.size(), alone.size()) << job_file("job.out");
    for (const auto& [n, p] : alone) {
      ASSERT_EQ(xy.count(n), 1u) << "node " << n;
      EXPECT_EQ(xy.at(n), p) << "node " << n;
    }
    EXPECT_GT(expect_membrane_patch_test(model, xy, 24), 0u);
  }
}

// The surface ruled along y between two parabolas z = 4x(1 - x) (quadratic curves with
// the middle control point 2 above the chord), at size 5: each parabola gets three edges
// of the vertices' size 0.85, the middle one from x = 0.2424 to 0.7576 (z = 0.7345), where
// the surface normals are (-+2.061, 0, 1)/2.291 and meet at cos = (1 - 4.248)/5.248 =
// -0.62, past the -0.5 the triangular front allows: the run ends with 3651 at the edge's
// mid-point when the curvature criterion is off (RATE 0); at size 0.3 the same surface is
// meshed. With the default curvature rate of the options the parabolas are refined at
// their apex and the surface is meshed at size 5 too.
TEST_F(VmeshDiscretizeConsoleTest, AFrontEdgeWhoseNormalsTurnTooFarIsTooCoarse) {
  auto job = [](const char* size, const char* rate) {
    return std::string("TASK DIMENSION 3\nVMESH_GENERATE \"-d ") + size + "\"\n" +
           "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 1 0 0\n  VERTEX 3 XYZ 1 1 0\n  VERTEX 4 XYZ 0 1 0\n"
           "  CURVE 1 VERTEX 1 2 DEGREE 2" + rate + "\n    POLYGON 1 XYZ 0.5 0 2\n"
           "  CURVE 2 VERTEX 2 3" + rate + "\n"
           "  CURVE 3 VERTEX 4 3 DEGREE 2" + rate + "\n    POLYGON 1 XYZ 0.5 1 2\n"
           "  CURVE 4 VERTEX 1 4" + rate + "\n"
           "  SURFACE 1 CURVE 1 4 3 2" + rate + "\n"
           "vmesh_end\n";
  };
  EXPECT_NE(run(job("5", " RATE 0")), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Too coarse mesh required on surface 1 at x = 5.000000e-01, y = 1.000000e+00, z = 7.3450"),
            std::string::npos)
      << err;
  for (const auto& [size, rate] : {std::pair{"0.3", " RATE 0"}, std::pair{"5", ""}}) {
    run(job(size, rate));
    EXPECT_EQ(job_file("job.err").find("Too coarse mesh"), std::string::npos) << size << rate << job_file("job.err");
    EXPECT_NE(job_file("job.err").find("Surfaces discretized"), std::string::npos) << job_file("job.err");
  }
}

// A hairpin: the surface ruled along y between two cubic curves that run from z = 0 out
// to x = 0.75 and back to z = 0.05, two plates 0.05 apart joined by a tight bend. With a
// curvature rate of 2 the bend gets few edges and the front, reaching across the gap,
// picks a node of the other plate, whose normal is opposite: the fold ends the run with
// 3651. Option -C tolerates a fold only where folding is not forbidden (the edge to the
// chosen node suspended, a singular vertex at an end of a curve edge, or a suspended edge
// from an end to the boundary); this edge has none of them, so the run ends the same way.
TEST_F(VmeshDiscretizeConsoleTest, AFrontFoldingOntoTheOtherPlateIsTooCoarse) {
  for (const char* options : {"-d 0.5", "-d 0.5 -C"}) {
    const std::string text =
        std::string("TASK DIMENSION 3\nVMESH_GENERATE \"") + options + "\"\n" +
        "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 0 0 0.05\n  VERTEX 3 XYZ 0 1 0.05\n  VERTEX 4 XYZ 0 1 0\n"
        "  CURVE 1 VERTEX 1 2 DEGREE 3 RATE 2\n    POLYGON 1 XYZ 1 0 0\n    POLYGON 2 XYZ 1 0 0.05\n"
        "  CURVE 2 VERTEX 2 3 RATE 2\n"
        "  CURVE 3 VERTEX 4 3 DEGREE 3 RATE 2\n    POLYGON 1 XYZ 1 1 0\n    POLYGON 2 XYZ 1 1 0.05\n"
        "  CURVE 4 VERTEX 1 4 RATE 2\n"
        "  SURFACE 1 CURVE 1 4 3 2 RATE 2\n"
        "vmesh_end\n";
    EXPECT_NE(run(text), 0);
    const std::string err = job_file("job.err");
    EXPECT_NE(err.find("Too coarse mesh required on surface 1 at x = "), std::string::npos) << options << err;
    EXPECT_NE(err.find("Curves discretized"), std::string::npos) << err;
  }
}

// A vertex fixed inside the mapped 4 x 2 plate (4 x 2 quadrilaterals) takes the place of
// the grid node nearest to it. When that node is a corner vertex or a node of a boundary
// curve closer than the user tolerance (option -e, 1e-5 by default), the run stops:
// (u, v) = (1e-7, 1e-7) lies at (4e-7, 2e-7), 4.5e-7 from vertex 1, and (0.25, 1e-7) at
// (1, 2e-7), 2e-7 from the node x = 1 of curve 1. With -e 1e-7 the first is farther than
// the tolerance and is inserted into an element instead.
TEST_F(VmeshDiscretizeConsoleTest, AFixedVertexTooCloseToTheBoundaryOfAMappedMesh) {
  const struct {
    const char* options;
    const char* uv;
    const char* error;  // none: the vertex goes into an element
  } cases[] = {
      {"", "1e-7 1e-7", "Vertices 5 and 1 on surface 1 are too close to each other"},
      {"-e 1e-6", "1e-7 1e-7", "Vertices 5 and 1 on surface 1 are too close to each other"},
      {"", "0.25 1e-7", "Vertex 5 and curve 1 on surface 1 are too close to each other"},
      {"-e 1e-7", "1e-7 1e-7", nullptr},
      {"", "0.3 0.3", nullptr},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("TASK DIMENSION 3\nVMESH_GENERATE \"") + c.options + "\"\n" +
                             "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 4 0 0\n  VERTEX 3 XYZ 4 2 0\n  VERTEX 4 XYZ 0 2 0\n"
                             "  CURVE 1 VERTEX 1 2 COUNT 4\n  CURVE 2 VERTEX 2 3 COUNT 2\n"
                             "  CURVE 3 VERTEX 4 3 COUNT 4\n  CURVE 4 VERTEX 1 4 COUNT 2\n"
                             "  SURFACE 1 CURVE 1 4 3 2 MAP YES\n"
                             "  VERTEX 5 FIXED SURFACE 1 UV " +
                             c.uv + "\nvmesh_end\n";
    run(text);
    const std::string err = job_file("job.err");
    if (c.error != nullptr) {
      EXPECT_NE(err.find(c.error), std::string::npos) << c.options << " " << c.uv << err;
      EXPECT_EQ(err.find("Surfaces discretized"), std::string::npos) << c.uv << err;
    } else {
      EXPECT_EQ(err.find("Vertices 5 and 1 on surface 1"), std::string::npos) << c.uv << err;
      EXPECT_EQ(err.find("Vertex 5 and curve"), std::string::npos) << c.uv << err;
      EXPECT_NE(err.find("Surfaces discretized"), std::string::npos) << c.options << " " << c.uv << err;
    }
  }
}

// A narrow arch: the surface ruled along y (0 to 4) between two parabolas from x = 0 to
// x = 0.05, z = 0.1 t (1 - t) at x = 0.05 t, meshed at size 1.5 without the curvature
// criterion. The first step on the foot x = 0 (curve 4, edges of 4/3) aims its ideal point
// 0.866 x 1.5 = 1.3 into the surface, but the arch turns the normal by 90 degrees from the
// foot's (-2, 0, 1) / 5^0.5 within t = 0.625: the step is cut there and the next pass finds
// the point stalled at t = 0.38, 0.03 from the edge's mid-point, far inside a tenth of the
// distance asked for. Without option -C the run ends with 3651 at
// that point (y = 2/3, z = 0.1 t (1 - t) for t = x / 0.05); with -C the point gets its
// second chance, and the run goes on past this edge (it ends later, on the other foot, whose
// ideal point cannot be placed even with the relaxed test: 3597 at that edge's mid-point).
TEST_F(VmeshDiscretizeConsoleTest, AnIdealPointStalledOnATightArchIsTooCoarseWithoutTheOption) {
  auto job = [](const char* options) {
    return std::string("TASK DIMENSION 3\nVMESH_GENERATE \"-d 1.5") + options + "\"\n" +
           "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 0.05 0 0\n  VERTEX 3 XYZ 0.05 4 0\n  VERTEX 4 XYZ 0 4 0\n"
           "  CURVE 1 VERTEX 1 2 DEGREE 2 RATE 0\n    POLYGON 1 XYZ 0.025 0 0.05\n"
           "  CURVE 2 VERTEX 2 3 RATE 0\n"
           "  CURVE 3 VERTEX 4 3 DEGREE 2 RATE 0\n    POLYGON 1 XYZ 0.025 4 0.05\n"
           "  CURVE 4 VERTEX 1 4 RATE 0\n"
           "  SURFACE 1 CURVE 1 4 3 2 RATE 0\n"
           "vmesh_end\n";
  };
  EXPECT_NE(run(job("")), 0);
  std::string err = job_file("job.err");
  const char* key = "Too coarse mesh required on surface 1 at x = ";
  const std::size_t at = err.find(key);
  ASSERT_NE(at, std::string::npos) << err;
  double P[3];
  ASSERT_EQ(std::sscanf(err.c_str() + at + std::string(key).size(), "%lf, y = %lf, z = %lf", &P[0], &P[1], &P[2]), 3)
      << err;
  const double t = P[0] / 0.05;
  EXPECT_GT(t, 0.3);
  EXPECT_LT(t, 0.625) << "its normal within 90 degrees of the foot's";
  EXPECT_NEAR(P[1], 2.0 / 3.0, 1e-6);
  EXPECT_NEAR(P[2], 0.1 * t * (1.0 - t), 1e-6) << "on the arch";

  EXPECT_NE(run(job(" -C")), 0);
  err = job_file("job.err");
  EXPECT_EQ(err.find("Too coarse mesh"), std::string::npos) << err;
  EXPECT_NE(err.find("Creation of ideal face failure on surface 1 "
                     "(x = 5.000000e-02, y = 6.666667e-01, z = 0.000000e+00)"),
            std::string::npos)
      << err;
}

}  // namespace

namespace {

using zk_console_test::incidences;

// A plane-stress wall with a group of quads (1) and a group of triangles (2).
constexpr const char* kWallGroups =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
    "ELEMENT TYPE ID 2 NAME \"corners\" TYPE \"ZKIsoTriangle<xxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 1\n";

// The L-shaped patch [0, 2] x [0, 1] + [0, 1] x [1, 2] as the quad front meshes it, with
// size `outer` at its outer corners and `inner` at its inner corner (1, 1); triangles go to
// group 2, quads to group 1 unless `groups` (the patch's ELEMGROUP) says otherwise. Group 1
// is of quadrilaterals, group 2 of triangles.
std::string l_shaped_patch(const std::string& outer, const std::string& inner, const std::string& groups = "2 1") {
  return std::string(kWallGroups) +
         "VMESH_GENERATE \"-q 1\"\n"
         "VERTEX 1 XYZ 0 0 SIZE " + outer + "\nVERTEX 2 XYZ 2 0 SIZE " + outer + "\nVERTEX 3 XYZ 2 1 SIZE " + outer +
         "\nVERTEX 4 XYZ 1 1 SIZE " + inner + "\nVERTEX 5 XYZ 1 2 SIZE " + outer + "\nVERTEX 6 XYZ 0 2 SIZE " + outer +
         "\nCURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 5\n"
         "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 1\n"
         "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 5 6 QUAD ELEMGROUP " + groups + "\n"
         "vmesh_end\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
}

// On a side of the L (within 1e-9).
bool on_l_boundary(const std::vector<double>& p) {
  const double x = p[0], y = p[1], e = 1e-9;
  auto near = [&](double a, double b) { return std::fabs(a - b) < e; };
  auto within = [&](double a, double lo, double hi) { return a > lo - e && a < hi + e; };
  return (near(y, 0) && within(x, 0, 2)) || (near(x, 2) && within(y, 0, 1)) || (near(y, 1) && within(x, 1, 2)) ||
         (near(x, 1) && within(y, 1, 2)) || (near(y, 2) && within(x, 0, 1)) || (near(x, 0) && within(y, 0, 2));
}

class VmeshQuadFrontConsoleTest : public zk_console_test::ConsoleJobTest,
                                  public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

// The graded L-shaped patch is meshed by the quad front into a conforming mesh of the L:
// every element turns left (positive area), the areas add up to the L's 3 to 1e-12, every
// quad is convex at all four corners, no node lies outside the L, an edge is shared by two
// elements inside and belongs to one only on the L's sides (no hole, no overlap), and
// nearly all elements are quads.
TEST_P(VmeshQuadFrontConsoleTest, AGradedLShapedPatchIsTiledByConvexQuads) {
  const auto [outer, inner] = GetParam();
  ASSERT_EQ(run_wide(l_shaped_patch(outer, inner)), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto xy = node_table(out, "REFERENCE_NODAL_COORDINATES", 2);
  const auto elements = incidences(out);
  ASSERT_FALSE(elements.empty()) << out;
  for (const auto& [n, p] : xy) {
    const bool inside = p[0] > -1e-9 && p[1] > -1e-9 && p[0] < 2 + 1e-9 && p[1] < 2 + 1e-9 &&
                        !(p[0] > 1 + 1e-9 && p[1] > 1 + 1e-9);
    EXPECT_TRUE(inside) << "node " << n << " at " << p[0] << " " << p[1];
  }
  std::map<std::pair<int, int>, int> uses;
  double area = 0.0;
  int quads = 0, triangles = 0;
  for (const auto& nodes : elements) {
    const size_t k = nodes.size();
    ASSERT_TRUE(k == 3 || k == 4) << k;
    (k == 4 ? quads : triangles) += 1;
    std::vector<std::vector<double>> p;
    for (int n : nodes) {
      ASSERT_EQ(xy.count(n), 1u) << n;
      p.push_back(xy.at(n));
    }
    double a = 0.0;
    for (size_t i = 0; i < k; ++i) {
      const auto &o = p[i], &q = p[(i + 1) % k], &r = p[(i + 2) % k];
      a += 0.5 * (o[0] * q[1] - q[0] * o[1]);
      const double turn = (q[0] - o[0]) * (r[1] - q[1]) - (q[1] - o[1]) * (r[0] - q[0]);
      EXPECT_GT(turn, 0.0) << "element of node " << nodes[0] << ", corner at node " << nodes[(i + 1) % k];
      ++uses[std::minmax(nodes[i], nodes[(i + 1) % k])];
    }
    EXPECT_GT(a, 0.0) << "element of node " << nodes[0];
    area += a;
  }
  EXPECT_NEAR(area, 3.0, 1e-12);
  for (const auto& [edge, count] : uses) {
    const bool side = on_l_boundary(xy.at(edge.first)) && on_l_boundary(xy.at(edge.second));
    EXPECT_EQ(count, side ? 1 : 2) << "edge " << edge.first << "-" << edge.second;
  }
  EXPECT_GT(quads, 10 * triangles) << quads << " quads, " << triangles << " triangles";
}

INSTANTIATE_TEST_SUITE_P(Sizes, VmeshQuadFrontConsoleTest,
                         ::testing::Values(std::pair{"0.2", "0.04"}, std::pair{"0.2", "0.02"},
                                           std::pair{"0.1", "0.04"}, std::pair{"0.3", "0.02"}),
                         [](const auto& info) {
                           std::string name = std::string("Outer") + info.param.first + "Inner" + info.param.second;
                           name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                           return name;
                         });

// A corner point of an outline with the size asked there.
struct outline_vertex {
  double x, y, size;
};

// A patch of one outline turning left (vertices 1..n, curve i from vertex i to the next),
// with an optional hole given turning left too (vertices and curves 101.., used
// reversed), meshed by the quad front (triangles to group 2, quads to group 1) or by the
// triangular front (all to group 2).
std::string outline_patch(const std::vector<outline_vertex>& outer, const std::vector<outline_vertex>& hole,
                          bool quads) {
  std::string text =
      std::string(kWallGroups) + "VMESH_GENERATE \"\"\n";
  std::string boundary;
  auto loop = [&](const std::vector<outline_vertex>& v, int first, const char* sign) {
    const int n = static_cast<int>(v.size());
    for (int i = 0; i < n; ++i)
      text += "VERTEX " + std::to_string(first + i) + " XYZ " + number(v[i].x) + " " + number(v[i].y) + " SIZE " +
              number(v[i].size) + "\n";
    for (int i = 0; i < n; ++i) {
      text += "CURVE " + std::to_string(first + i) + " VERTEX " + std::to_string(first + i) + " " +
              std::to_string(first + (i + 1) % n) + "\n";
      boundary += std::string(" ") + sign + std::to_string(first + i);
    }
  };
  loop(outer, 1, "");
  loop(hole, 101, "-");
  return text + "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE" + boundary + (quads ? " QUAD ELEMGROUP 2 1\n" : " ELEMGROUP 2 2\n") +
         "vmesh_end\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
}

// The enclosed area of a loop turning left (shoelace) and its length.
double loop_area(const std::vector<outline_vertex>& v) {
  double a = 0.0;
  for (size_t i = 0; i < v.size(); ++i) a += 0.5 * (v[i].x * v[(i + 1) % v.size()].y - v[(i + 1) % v.size()].x * v[i].y);
  return a;
}
double loop_length(const std::vector<outline_vertex>& v) {
  double l = 0.0;
  for (size_t i = 0; i < v.size(); ++i) l += std::hypot(v[(i + 1) % v.size()].x - v[i].x, v[(i + 1) % v.size()].y - v[i].y);
  return l;
}

// Within 1e-9 of a side of one of the loops.
bool on_outline(const std::vector<double>& p, const std::vector<std::vector<outline_vertex>>& loops) {
  for (const auto& v : loops)
    for (size_t i = 0; i < v.size(); ++i) {
      const outline_vertex &a = v[i], &b = v[(i + 1) % v.size()];
      const double dx = b.x - a.x, dy = b.y - a.y, L = std::hypot(dx, dy);
      const double t = ((p[0] - a.x) * dx + (p[1] - a.y) * dy) / (L * L);
      if (t > -1e-9 && t < 1.0 + 1e-9 && std::fabs(dx * (p[1] - a.y) - dy * (p[0] - a.x)) / L < 1e-9) return true;
    }
  return false;
}

class VmeshFrontOutlineConsoleTest : public ConsoleJobTest {};

// Simple outlines, two with sharp spikes where the sizes asked are far larger than the
// spike is wide: a five-pointed star with a square hole, whose ideal points near its spike
// at (-0.366, 0.9234) fall outside the model's box (the fronts' size queries take such a
// point at the octree's border); a ten-cornered star with a needle at (-0.3146, 1.1412)
// next to a slit at (-0.0318, 0.1255), where the quad front gives up a half-made quad
// whose new side it deletes (the side's far node keeps no open count for it); and a
// seven-cornered outline where the quad front's search, run again after a blocking edge
// was advanced, advances another one that changes the front at the current edge (the quad
// step is then taken anew, not failed). Both fronts tile each outline: every element
// turns left at every corner, the areas add up to the outline's area less the hole's to
// 1e-10, every edge inside is shared by two elements running opposite ways, and the edges
// of one element only lie on the outline and add up to its length.
TEST_F(VmeshFrontOutlineConsoleTest, SpikedAndGradedOutlinesAreTiledByBothFronts) {
  struct Case {
    const char* what;
    std::vector<outline_vertex> outer, hole;
  };
  const Case cases[] = {
      {"star with a hole",
       {{1.4311, 0.4281, 0.5}, {-0.0450, 0.2518, 0.05}, {-0.3660, 0.9234, 0.5}, {-0.2559, -0.0144, 0.3},
        {0.1952, -0.2924, 0.01}},
       {{0.0733, 0.0227, 0.02}, {-0.0227, 0.0733, 0.02}, {-0.0733, -0.0227, 0.02}, {0.0227, -0.0733, 0.02}}},
      {"star with a needle",
       {{0.4947, 0.3907, 0.05}, {-0.0731, 0.3315, 0.02}, {-0.0318, 0.1255, 0.5}, {-0.3146, 1.1412, 0.3},
        {-0.0941, 0.3113, 0.3}, {-0.1197, 0.0973, 0.05}, {-0.9859, 0.1356, 0.2}, {0.1112, -0.5252, 0.01},
        {0.4070, -0.5591, 0.05}, {0.3387, -0.2539, 0.03}},
       {}},
      {"seven corners graded from 0.01 to 0.1",
       {{0.5675, 0.6872, 0.01}, {0.5689, 1.2954, 0.03}, {-0.1377, 0.1409, 0.05}, {-0.8877, 0.5102, 0.01},
        {-0.0203, -0.4158, 0.1}, {0.3204, -0.0927, 0.01}, {0.2709, -0.0058, 0.01}},
       {}},
  };
  for (const Case& k : cases)
    for (const bool quads : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (quads ? ", quad front" : ", triangular front"));
      const int status = run_wide(outline_patch(k.outer, k.hole, quads));
      EXPECT_EQ(status, 0) << output << job_file("job.msg") << job_file("job.err");
      const std::string out = job_file("job.out");
      const auto xy = node_table(out, "REFERENCE_NODAL_COORDINATES", 2);
      const auto elements = incidences(out);
      if (status != 0) continue;
      ASSERT_FALSE(elements.empty()) << out;
      std::map<std::pair<int, int>, int> uses;  // directed sides
      double area = 0.0;
      int quad_count = 0;
      for (const auto& nodes : elements) {
        const size_t n = nodes.size();
        ASSERT_TRUE(n == 3 || n == 4) << n;
        quad_count += n == 4 ? 1 : 0;
        std::vector<std::vector<double>> p;
        for (int id : nodes) {
          ASSERT_EQ(xy.count(id), 1u) << id;
          p.push_back(xy.at(id));
        }
        for (size_t i = 0; i < n; ++i) {
          const auto &o = p[i], &q = p[(i + 1) % n], &r = p[(i + 2) % n];
          area += 0.5 * (o[0] * q[1] - q[0] * o[1]);
          const double turn = (q[0] - o[0]) * (r[1] - q[1]) - (q[1] - o[1]) * (r[0] - q[0]);
          EXPECT_GT(turn, 0.0) << "element of node " << nodes[0] << ", corner at node " << nodes[(i + 1) % n];
          ++uses[{nodes[i], nodes[(i + 1) % n]}];
        }
      }
      EXPECT_NEAR(area, loop_area(k.outer) - loop_area(k.hole), 1e-10);
      const std::vector<std::vector<outline_vertex>> loops = {k.outer, k.hole};
      double length = 0.0;
      for (const auto& [side, count] : uses) {
        EXPECT_EQ(count, 1) << "side " << side.first << "-" << side.second << " taken twice";
        if (uses.count({side.second, side.first}) != 0) continue;
        const auto &a = xy.at(side.first), &b = xy.at(side.second);
        EXPECT_TRUE(on_outline(a, loops) && on_outline(b, loops))
            << "side " << side.first << "-" << side.second << " of one element inside the outline";
        length += std::hypot(b[0] - a[0], b[1] - a[1]);
      }
      EXPECT_NEAR(length, loop_length(k.outer) + loop_length(k.hole), 1e-9);
      if (quads) EXPECT_GT(quad_count, 0);
    }
}

// A hexagon whose boundary crosses itself (its side from vertex 2 to 3 cuts the side from
// 6 to 1), which no mesh can fill: before either front starts the run ends through the
// mesher's own error exit with the message that names the patch and the two crossing
// curves, not with a failure of the front or a crash.
TEST_F(VmeshDiscretizeConsoleTest, ASelfCrossingPatchEndsTheRunNamingTheCrossingCurves) {
  for (const char* front : {" QUAD", ""}) {
    SCOPED_TRACE(front);
    const std::string text =
        std::string(kWallGroups) +
        "VMESH_GENERATE \"\"\n"
        "VERTEX 1 XYZ 0.35 0.68 SIZE 0.06\nVERTEX 2 XYZ 0.74 0.41 SIZE 0.1\nVERTEX 3 XYZ 0 0.78 SIZE 0.06\n"
        "VERTEX 4 XYZ -1.09 0.43 SIZE 0.3\nVERTEX 5 XYZ 0.07 -0.59 SIZE 0.3\nVERTEX 6 XYZ 0.58 -0.08 SIZE 0.06\n"
        "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 5\n"
        "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 1\n"
        "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 5 6" +
        std::string(front) +
        " ELEMGROUP 2 1\n"
        "vmesh_end\n";
    const int status = run(text);
    const std::string msg = job_file("job.msg"), err = job_file("job.err");
    EXPECT_EQ(status, 1) << output << err;
    EXPECT_NE(msg.find("Invalid topology of patch 1 detected. Check orientation of curves 2 and 6"), std::string::npos)
        << msg;
    EXPECT_EQ(msg.find("Curves discretized"), std::string::npos) << msg;
    EXPECT_EQ(err.find("Unexpected end of list"), std::string::npos) << err;
    EXPECT_EQ(output.find("terminate called"), std::string::npos) << output;
  }
}

// A hexagon with a curve fixed to it that runs out across its side from vertex 6 to 1: the
// quad front fails on it while a quad is half built (no node for an ideal point on the
// border of the patch's parameter square, reported with its message). The run ends through
// the mesher's own error exit, the half-built quad let go with the rest of the aborted
// run, instead of the program aborting on a second error while unwinding.
TEST_F(VmeshDiscretizeConsoleTest, AQuadFrontFailureEndsTheRunWithItsMessageNotACrash) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"\"\n"
      "VERTEX 1 XYZ 0.35 0.68 SIZE 0.06\nVERTEX 2 XYZ 0.74 0.41 SIZE 0.1\nVERTEX 3 XYZ 0.1 0.9 SIZE 0.06\n"
      "VERTEX 4 XYZ -1.09 0.43 SIZE 0.3\nVERTEX 5 XYZ 0.07 -0.59 SIZE 0.3\nVERTEX 6 XYZ 0.58 -0.08 SIZE 0.06\n"
      "VERTEX 7 XYZ 0 0 SIZE 0.06\nVERTEX 8 XYZ 1.2 0.2 SIZE 0.06\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 5\n"
      "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 1\nCURVE 7 VERTEX 7 8\n"
      "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 5 6 FIXED CURVE 7 QUAD ELEMGROUP 1 1\n"
      "vmesh_end\n";
  const int status = run(text);
  const std::string msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_EQ(status, 1) << output << err;
  EXPECT_NE(msg.find("Search neighbourhood failure on patch 1"), std::string::npos) << msg;
  EXPECT_EQ(err.find("Unexpected end of list"), std::string::npos) << err;
  EXPECT_EQ(output.find("terminate called"), std::string::npos) << output;
}

class VmeshElementGroupConsoleTest : public zk_console_test::ConsoleJobTest {};

// The graded L (0.2 at its outer corners, 0.04 at the inner one) meshes into quads and a
// few triangles. With both kinds sent to one group, the group's element type takes one of
// them only: the first element of the other kind is refused, naming the group, the element
// and the patch, and the run ends without a model (no element computed with the wrong
// corners). With a group for each kind the uniform strain u = (a x + b y, c x + d y) held
// on the L's sides is reproduced at every inner node to 1e-10, and every integration point
// of both kinds carries sigma_xx = E a, sigma_yy = E d, tau_xy = E (b + c) / 2 (nu = 0,
// E = 1000).
TEST_F(VmeshElementGroupConsoleTest, TrianglesAndQuadsGoOnlyIntoAGroupOfTheirShape) {
  struct Case {
    const char* groups;   // ELEMGROUP of the patch: triangles, quads
    const char* refused;  // message 301 and the element kind of 305, or null
    const char* kind;
  };
  const Case cases[] = {
      {"1 1", "Invalid number_of_nodes: 3 specified, in group id: 1", "face (triangular)"},
      {"2 2", "Invalid number_of_nodes: 4 specified, in group id: 2", "quadrilateral"},
      {"2 1", nullptr, nullptr},
  };
  const double a = 1e-3, b = 2e-4, c = 5e-4, d = -3e-4, E = 1000.0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.groups);
    const std::string mesh = l_shaped_patch("0.2", "0.04", k.groups);
    if (k.refused != nullptr) {
      EXPECT_NE(run(mesh), 0) << output;
      const std::string err = job_file("job.err");
      EXPECT_NE(err.find(k.refused), std::string::npos) << err;
      EXPECT_NE(err.find(std::string("VMESH error while storing ") + k.kind + " element "), std::string::npos) << err;
      EXPECT_NE(err.find(std::string(" from group ") + (k.groups + 2) + " with property 0 located at patch id 1"),
                std::string::npos)
          << err;
      EXPECT_EQ(job_file("job.out").find("ELEMENT_INCIDENCES"), std::string::npos) << job_file("job.out");
      continue;
    }
    ASSERT_EQ(run_wide(mesh), 0) << output << job_file("job.err");
    const auto xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
    const auto elements = incidences(job_file("job.out"));
    int triangles = 0, quads = 0;
    for (const auto& nodes : elements) (nodes.size() == 3 ? triangles : quads) += 1;
    ASSERT_GT(triangles, 0);
    ASSERT_GT(quads, 0);
    std::string held;
    for (const auto& [n, p] : xy) {
      if (!on_l_boundary(p)) continue;
      held += " NODE " + std::to_string(n) + " DOF 1 VALUE " + zk_console_test::number(a * p[0] + b * p[1]) +
              " NODE " + std::to_string(n) + " DOF 2 VALUE " + zk_console_test::number(c * p[0] + d * p[1]);
    }
    const std::string job = zk_console_test::replaced(mesh, "OUTPUT LOCATION ELEMENTS", "LOAD CASE 1 NAME \"strain\"\n  SUPPORT SIMPLE" +
                                                                         held + "\nOUTPUT LOCATION ELEMENTS") +
                            "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                            "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
                            "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n";
    ASSERT_EQ(run_wide(job), 0) << output << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    for (const auto& [n, p] : xy) {
      ASSERT_EQ(u.count(n), 1u) << "node " << n;
      EXPECT_NEAR(u.at(n)[0], a * p[0] + b * p[1], 1e-10) << "node " << n;
      EXPECT_NEAR(u.at(n)[1], c * p[0] + d * p[1], 1e-10) << "node " << n;
    }
    const auto stress = zk_console_test::request_table(out, "STRESS", 3);
    std::set<int> groups;
    for (const auto& [key, sigma] : stress) {
      ASSERT_GE(sigma.size(), 3u);
      groups.insert(key[0]);
      EXPECT_NEAR(sigma[0], E * a, 1e-10) << "group " << key[0] << " element " << key[1];
      EXPECT_NEAR(sigma[1], E * d, 1e-10) << "group " << key[0] << " element " << key[1];
      EXPECT_NEAR(sigma[2], E * (b + c) / 2.0, 1e-10) << "group " << key[0] << " element " << key[1];
    }
    EXPECT_EQ(groups, (std::set<int>{1, 2}));
  }
}

}  // namespace
