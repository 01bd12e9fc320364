// Mesher statements in an engine input through the console host: a block of vertices,
// curves with their polygon lines and a surface, and a box region with an interface, are
// read to their end (the model stays unmeshed in this build), and a syntax error names its
// number, keyword and line.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::number;

class VmeshInputConsoleTest : public ConsoleJobTest {};

TEST_F(VmeshInputConsoleTest, AGeometryBlockIsReadToItsEnd) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"-d 0.5\"\n"
      "  VERTEX 1 XYZ 0 0 0\n"
      "  VERTEX 2 XYZ 2 0 0\n"
      "  VERTEX 3 XYZ 2 1 0\n"
      "  vertex 4 xyz 0 1 0 // lower case\n"
      "  #a #comment\n"
      "  CURVE 1 VERTEX 1 2 DEGREE 2 SWAP YES\n"
      "    POLYGON 1 XYZ 1 -0.2 0 WEIGHT 1.5\n"
      "  CURVE 2 VERTEX 1 4 DEGREE 2\n"
      "    POLYEND\n"
      "  CURVE 3 VERTEX 4 3 DEGREE 2\n"
      "    POLYEND\n"
      "  CURVE 4 VERTEX 2 3 DEGREE 2\n"
      "    POLYEND\n"
      "  VERTEX 5 FIXED CURVE 2 T 0.5\n"
      "  SURFACE 1 CURVE 1 2 3 4\n"
      "    POLYGON 1 1 XYZ 1 0.5 0.2\n"
      "  OUTPUT NO VERTEX 1 2 3 4 5 CURVE 1 2 3 4 SURFACE 1 // no element groups\n"
      "vmesh_end\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_NE(msg.find("Input data analyzed"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Program finished"), std::string::npos);
  EXPECT_NE(out.find("VMESH finished"), std::string::npos) << out;
  // The one request the curves cannot serve is reported after the block.
  EXPECT_NE(err.find("Curve swapping not supported in this version"), std::string::npos) << err;
  EXPECT_NE(err.find("Altogether 1 warning has been generated"), std::string::npos) << err;
  EXPECT_EQ(err.find("There is no entity in the model"), std::string::npos);
}

TEST_F(VmeshInputConsoleTest, ABoxRegionWithAnInterfaceIsReadToItsEnd) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"-d 0.5\"\n"
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 1 0 0\n  VERTEX 3 XYZ 1 1 0\n  VERTEX 4 XYZ 0 1 0\n"
      "  VERTEX 5 XYZ 0 0 1\n  VERTEX 6 XYZ 1 0 1\n  VERTEX 7 XYZ 1 1 1\n  VERTEX 8 XYZ 0 1 1\n"
      "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
      "  CURVE 5 VERTEX 5 6\n  CURVE 6 VERTEX 6 7\n  CURVE 7 VERTEX 8 7\n  CURVE 8 VERTEX 5 8\n"
      "  CURVE 9 VERTEX 1 5\n  CURVE 10 VERTEX 2 6\n  CURVE 11 VERTEX 3 7\n  CURVE 12 VERTEX 4 8\n"
      "  SURFACE 1 CURVE 1 4 3 2\n  SURFACE 2 CURVE 5 8 7 6\n  SURFACE 3 CURVE 1 9 5 10\n"
      "  SURFACE 4 CURVE 3 12 7 11\n  SURFACE 5 CURVE 4 9 8 12\n  SURFACE 6 CURVE 2 10 6 11\n"
      "  VERTEX 9 XYZ 0.5 0.5 0.5\n"
      "  REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 FIXED VERTEX 9 SIZE 0.25 \\\n"
      "    PROPERTY 2 HEXA // unstructured hexa is not kept\n"
      "  INTERFACE 1 TYPE VERTEX 9 1 PROPERTY 3\n"
      "  OUTPUT NO VERTEX 1 2 3 4 5 6 7 8 9 CURVE 1 2 3 4 5 6 7 8 9 10 11 12 SURFACE 1 2 3 4 5 6 REGION 1 \\\n"
      "    INTERFACE 1 // no element groups\n"
      "vmesh_end\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_NE(msg.find("Input data analyzed"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Program finished"), std::string::npos);
  EXPECT_NE(err.find("Unstructured hexa meshing request for region 1 ignored"), std::string::npos) << err;
  EXPECT_EQ(err.find("There is no entity in the model"), std::string::npos);
}

// The square plate [0, 2] x [0, 2] in z = 0: corners, sides and its surface (lines 3-11).
const std::string kPlate =
    "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 2 0 0\n  VERTEX 3 XYZ 2 2 0\n  VERTEX 4 XYZ 0 2 0\n"
    "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
    "  SURFACE 1 CURVE 1 4 3 2\n";

// A square plate with a square hole as a shell on its surface, with a vertex fixed
// inside and a hole shell as its subshell.
TEST_F(VmeshInputConsoleTest, AShellWithAHoleIsReadToItsEnd) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"-d 0.5\"\n" +
      kPlate +
      "  VERTEX 5 XYZ 0.5 0.5 0\n  VERTEX 6 XYZ 1 0.5 0\n  VERTEX 7 XYZ 1 1 0\n  VERTEX 8 XYZ 0.5 1 0\n"
      "  CURVE 5 VERTEX 5 6\n  CURVE 6 VERTEX 6 7\n  CURVE 7 VERTEX 8 7\n  CURVE 8 VERTEX 5 8\n"
      "  VERTEX 9 XYZ 1.5 1.5 0\n"
      "  SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8 HOLE\n"
      "  SHELL 2 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 SUBSHELL 1 \\\n"
      "    FIXED VERTEX 9 SIZE 0.25 PROPERTY 4 HIDDEN // hidden goes with the property\n"
      "  OUTPUT NO VERTEX 1 2 3 4 5 6 7 8 9 CURVE 1 2 3 4 5 6 7 8 SURFACE 1 SHELL 1 2 // no element groups\n"
      "vmesh_end\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_NE(msg.find("Input data analyzed"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Program finished"), std::string::npos);
  EXPECT_NE(out.find("VMESH finished"), std::string::npos) << out;
  EXPECT_NE(err.find("Keyword PROPERTY ignored for hidden shell (2)"), std::string::npos) << err;
  EXPECT_EQ(err.find("There is no entity in the model"), std::string::npos);
}

TEST_F(VmeshInputConsoleTest, AShellErrorNamesItsMessageAndLine) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"\"\n" +
      kPlate +
      "  SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 1 -3 -4\n"
      "vmesh_end\n";
  EXPECT_NE(run(text), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Left side of boundary curve 1 of shell 1 used more than once"), std::string::npos) << err;
  EXPECT_NE(err.find("line: 12,"), std::string::npos) << err;
  EXPECT_NE(err.find("VMESH generator input error"), std::string::npos);
}

TEST_F(VmeshInputConsoleTest, ARegionErrorNamesItsMessageAndLine) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"\"\n"
      "  VERTEX 1 XYZ 0 0 0\n"
      "  REGION 4 FIXED VERTEX 1\n"
      "vmesh_end\n";
  EXPECT_NE(run(text), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Keyword BOUNDARY missing"), std::string::npos) << err;
  EXPECT_NE(err.find("line: 4,"), std::string::npos) << err;
  EXPECT_NE(err.find("VMESH generator input error"), std::string::npos);
}

TEST_F(VmeshInputConsoleTest, ASyntaxErrorNamesItsMessageAndLine) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"\"\n"
      "  VERTEX 1 XYZ 0 0 0\n"
      "  VERTEX 2 XYZ 1 0 0\n"
      "  CURVE 7 VERTEX 1 2 DEGREE 16\n"
      "vmesh_end\n";
  EXPECT_NE(run(text), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Degree specification out of range"), std::string::npos) << err;
  EXPECT_NE(err.find("line: 5,"), std::string::npos) << err;
  EXPECT_NE(err.find("Program terminated"), std::string::npos);
  EXPECT_NE(err.find("VMESH generator input error"), std::string::npos);
}

TEST_F(VmeshInputConsoleTest, APatchWithAHoleIsReadToItsEnd) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"-d 0.5\"\n"
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 4 0 0\n  VERTEX 3 XYZ 4 2 0\n  VERTEX 4 XYZ 0 2 0\n"
      "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 3 4\n  CURVE 4 VERTEX 4 1\n"
      "  VERTEX 5 XYZ 1 0.5 0\n  VERTEX 6 XYZ 2 0.5 0\n  VERTEX 7 XYZ 2 1.5 0\n  VERTEX 8 XYZ 1 1.5 0\n"
      "  CURVE 5 VERTEX 5 6\n  CURVE 6 VERTEX 6 7\n  CURVE 7 VERTEX 7 8\n  CURVE 8 VERTEX 8 5\n"
      "  VERTEX 9 XYZ 3 1 0\n"
      "  PATCH 2 HOLE NORMAL 0 0 1 BOUNDARY CURVE 5 6 7 8\n"
      "  PATCH 1 REF 2 1 5 BOUNDARY CURVE 1 2 3 4 SUBPATCH 2 \\\n"
      "    FIXED VERTEX 9 SIZE 0.25 PROPERTY 3\n"
      "  PATCH 3 NORMAL 0 0 1 BOUNDARY CURVE 1 -1\n"
      "  OUTPUT NO VERTEX 1 2 3 4 5 6 7 8 9 CURVE 1 2 3 4 5 6 7 8 PATCH 1 2 // no element groups\n"
      "vmesh_end\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_NE(msg.find("Program finished"), std::string::npos) << msg;
  EXPECT_NE(out.find("VMESH finished"), std::string::npos) << out;
  // The patch whose curve cancels itself is dropped with a warning; the others stand.
  EXPECT_NE(err.find("Empty patch 3 ignored"), std::string::npos) << err;
  EXPECT_NE(err.find("Altogether 1 warning has been generated"), std::string::npos) << err;
  EXPECT_EQ(err.find("There is no entity in the model"), std::string::npos);
}

// Vertex 7 reaches the surface only through the virtual vertex 6: a physical curve from it
// is refused, a virtual one is fixed to the plate.
TEST_F(VmeshInputConsoleTest, APhysicalCurveIsNotFixedThroughAVirtualVertex) {
  const std::string vertices =
      "  VERTEX 5 FIXED SURFACE 1 UV 0.5 0.25\n  VERTEX 6 VIRTUAL FIXED VERTEX 5\n  VERTEX 7 FIXED VERTEX 6\n"
      "  VERTEX 8 FIXED SURFACE 1 UV 0.5 0.75\n";
  const std::string physical = "TASK DIMENSION 3\nVMESH_GENERATE \"\"\n" + kPlate + vertices +
                               "  CURVE 9 VERTEX 7 8 FIXED SURFACE 1\nvmesh_end\n";
  EXPECT_NE(run(physical), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Vertex 7 of curve 9 is not fixed to parent surface 1"), std::string::npos) << err;
  EXPECT_NE(err.find("line: 16,"), std::string::npos) << err;
  const std::string virtual_curve = "TASK DIMENSION 3\nVMESH_GENERATE \"-d 0.5\"\n" + kPlate + vertices +
                                    "  CURVE 9 VERTEX 7 8 FIXED SURFACE 1 VIRTUAL\n"
                                    "  OUTPUT NO VERTEX 1 2 3 4 5 7 8 CURVE 1 2 3 4 SURFACE 1 // no element groups\n"
                                    "vmesh_end\n";
  ASSERT_EQ(run(virtual_curve), 0) << output << job_file("job.msg") << job_file("job.err");
  EXPECT_NE(job_file("job.msg").find("Program finished"), std::string::npos);
}

// A curve fixed to a closed (collapsed) curve at the vertex that is both of its ends.
TEST_F(VmeshInputConsoleTest, AVertexAtBothEndsOfTheParentCurveIsAmbiguous) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"\"\n"
      "  VERTEX 1 XYZ 0 0 0\n"
      "  CURVE 1 VERTEX 1 1\n"
      "  CURVE 2 VERTEX 1 1 FIXED CURVE 1\n"
      "vmesh_end\n";
  EXPECT_NE(run(text), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Position of vertex 1 of curve 2 on curve 1 is ambiguous"), std::string::npos) << err;
  EXPECT_NE(err.find("line: 5,"), std::string::npos) << err;
}

// The lower half of a virtual plate as a physical sub-surface: its right side, a piece of
// the plate's side curve 2, is refused when it is fixed to curve 2 through a virtual curve.
TEST_F(VmeshInputConsoleTest, APhysicalSubSurfaceSideIsNotFoundThroughAVirtualCurve) {
  const std::string plate =
      "TASK DIMENSION 3\nVMESH_GENERATE \"-d 0.5\"\n"
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 2 0 0\n  VERTEX 3 XYZ 2 2 0\n  VERTEX 4 XYZ 0 2 0\n"
      "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
      "  SURFACE 1 CURVE 1 4 3 2 VIRTUAL\n"
      "  VERTEX 5 FIXED CURVE 4 T 0.5\n  VERTEX 6 FIXED CURVE 2 T 0.5\n"
      "  CURVE 8 VERTEX 1 5 FIXED CURVE 4\n  CURVE 7 VERTEX 5 6 FIXED SURFACE 1\n";
  const std::string half = "  SURFACE 2 CURVE 1 8 7 6 FIXED SURFACE 1\n";
  const std::string through_virtual =
      plate + "  CURVE 9 VERTEX 2 6 FIXED CURVE 2 VIRTUAL\n  CURVE 6 VERTEX 2 6 FIXED CURVE 9\n" + half + "vmesh_end\n";
  EXPECT_NE(run(through_virtual), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Curve 6 of fixed surface 2 is not fixed to surface 1"), std::string::npos) << err;
  EXPECT_NE(err.find("line: 18,"), std::string::npos) << err;
  const std::string direct = plate + "  CURVE 6 VERTEX 2 6 FIXED CURVE 2\n" + half +
                             "  OUTPUT NO VERTEX 1 2 3 4 5 6 CURVE 1 2 3 4 6 7 8 SURFACE 2 // no element groups\n"
                             "vmesh_end\n";
  ASSERT_EQ(run(direct), 0) << output << job_file("job.msg") << job_file("job.err");
  EXPECT_NE(job_file("job.msg").find("Program finished"), std::string::npos);
}

TEST_F(VmeshInputConsoleTest, PatchErrorsEndTheJob) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"\"\n"
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 4 0 0\n  VERTEX 3 XYZ 4 2 0\n"
      "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 3 1\n"
      "  PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 -2 3\n"
      "vmesh_end\n";
  EXPECT_NE(run(text), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Invalid topology of patch 1 detected. Check orientation of curves"), std::string::npos) << err;
  EXPECT_NE(err.find("Program terminated"), std::string::npos);
  // A syntax error names its line.
  EXPECT_NE(run("TASK DIMENSION 3\nVMESH_GENERATE \"\"\n  VERTEX 1 XYZ 0 0 0\n  PATCH 1 NORMAL 0 0 1 BOUNDARY\n"
                "vmesh_end\n"),
            0);
  EXPECT_NE(job_file("job.err").find("Keyword CURVE missing"), std::string::npos) << job_file("job.err");
  EXPECT_NE(job_file("job.err").find("line: 4,"), std::string::npos) << job_file("job.err");
}

// The point at t of the cubic Bezier curve of the plane z = 0 with these control points
// (de Casteljau).
std::array<double, 2> bezier(std::array<std::array<double, 2>, 4> P, double t) {
  for (int r = 1; r < 4; ++r)
    for (int i = 0; i + r < 4; ++i)
      for (int k = 0; k < 2; ++k) P[i][k] = (1 - t) * P[i][k] + t * P[i + 1][k];
  return P[0];
}

// A cubic that loops over itself, and a vertex placed on it at t = 0.1114, just before the
// crossing: the other branch passes the vertex at 0.019 (the distance to the curve has a
// minimum there, beside the true one, 0, and those at the ends), and a search sampling the
// parameter evenly lands on that branch and refuses the vertex (3338). The global search
// fixes it on its own branch: the curve's first element runs from vertex 1 to it (RATE 0:
// no nodes added for the loop's curvature).
TEST_F(VmeshInputConsoleTest, VertexFixedToALoopingCurveLandsOnItsOwnBranch) {
  const std::array<std::array<double, 2>, 4> P = {{{0, 0}, {8, 4}, {-4, 4}, {4, 0}}};
  const std::array<double, 2> X = bezier(P, 0.1114);
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"bar\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.01\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"\"\n"
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\n"
      "CURVE 1 VERTEX 1 2 DEGREE 3 ELEMGROUP 1 RATE 0\nPOLYGON 1 XYZ 8 4 0\nPOLYGON 2 XYZ -4 4 0\n"
      "VERTEX 3 XYZ " + number(X[0]) + " " + number(X[1]) + " 0 FIXED CURVE 1\n"
      "vmesh_end\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
      "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
  ASSERT_EQ(run_wide(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  auto node_at = [&](double x, double y) {
    for (const auto& [n, p] : xyz)
      if (std::hypot(p[0] - x, p[1] - y) < 1e-9 && std::fabs(p[2]) < 1e-12) return n;
    return 0;
  };
  const int start = node_at(0, 0), fixed = node_at(X[0], X[1]);
  ASSERT_NE(start, 0) << out;
  ASSERT_NE(fixed, 0) << out;
  // Bars: group, element, type, geometry, material, group, then the two nodes.
  bool first_element = false;
  const size_t at = out.find("Output data for request: ELEMENT_INCIDENCES\n");
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream in(out.substr(out.find("\nUnits", at) + 1));
  std::string line;
  std::getline(in, line);
  int bars = 0;
  while (std::getline(in, line) && !line.empty()) {
    std::istringstream row(line);
    std::vector<int> v;
    for (int x; row >> x;) v.push_back(x);
    if (v.size() != 8) break;
    ++bars;
    if ((v[6] == start && v[7] == fixed) || (v[6] == fixed && v[7] == start)) first_element = true;
  }
  EXPECT_GE(bars, 2);
  EXPECT_TRUE(first_element) << out;
}

// The same loop swept along z as a ruled surface, and a vertex on it at u = 0.1114,
// v = 0.5: a grid search with a local descent lands on the other fold (0.019 away) and
// refuses the vertex (3339); the global search accepts it.
TEST_F(VmeshInputConsoleTest, VertexFixedToAFoldedSurfaceIsAccepted) {
  const std::array<double, 2> X = bezier({{{0, 0}, {8, 4}, {-4, 4}, {4, 0}}}, 0.1114);
  const std::string text =
      "TASK DIMENSION 3\nVMESH_GENERATE \"\"\n"
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nVERTEX 3 XYZ 0 0 1\nVERTEX 4 XYZ 4 0 1\n"
      "CURVE 1 VERTEX 1 2 DEGREE 3\nPOLYGON 1 XYZ 8 4 0\nPOLYGON 2 XYZ -4 4 0\n"
      "CURVE 2 VERTEX 3 4 DEGREE 3\nPOLYGON 1 XYZ 8 4 1\nPOLYGON 2 XYZ -4 4 1\n"
      "CURVE 3 VERTEX 1 3\nCURVE 4 VERTEX 2 4\nSURFACE 1 DEGREE 3 1 CURVE 1 3 2 4\n"
      "VERTEX 5 XYZ " + number(X[0]) + " " + number(X[1]) + " 0.5 FIXED SURFACE 1\n"
      "RETURN\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Input data processed"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("too far from surface"), std::string::npos) << msg;
}

}  // namespace
