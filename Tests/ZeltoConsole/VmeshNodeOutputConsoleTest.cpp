// The nodes the mesher hands to the model through the console host: with -B the
// mid-nodes of quadratic elements on curved boundaries are placed on the curves, without
// it they stay at the middle of their chords.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::incidences;
using zk_console_test::node_table;

class VmeshNodeOutputConsoleTest : public ConsoleJobTest {};

// The quarter annulus 1 <= r <= 2, x, y >= 0, as a patch meshed into six-node triangles
// of size 0.4; both arcs are rational quadratic curves.
std::string quarter_annulus(const char* options) {
  return std::string(
             "TASK DIMENSION 2\n"
             "MATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
             "ELEMENT TYPE ID 1 NAME \"triangles\" TYPE \"ZKIsoTriangle<xxxxxx>\" LINEAR\n"
             "GEOMETRY ID 1 NAME \"plate\" TYPE \"2D\" THICKNESS 1\n"
             "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
             "VMESH_GENERATE \"") +
         options +
         "\"\n"
         "  VERTEX 1 XYZ 1 0 SIZE 0.4\n  VERTEX 2 XYZ 2 0 SIZE 0.4\n  VERTEX 3 XYZ 0 2 SIZE 0.4\n"
         "  VERTEX 4 XYZ 0 1 SIZE 0.4\n"
         "  CURVE 1 VERTEX 1 2\n"
         "  CURVE 2 VERTEX 2 3 DEGREE 2\n  POLYGON 1 XYZ 2 2 0 WEIGHT 0.7071067811865476\n"
         "  CURVE 3 VERTEX 4 3\n"
         "  CURVE 4 VERTEX 1 4 DEGREE 2\n  POLYGON 1 XYZ 1 1 0 WEIGHT 0.7071067811865476\n"
         "  PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4 ELEMGROUP 1 1\n"
         "vmesh_end\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
}

double radius(const std::vector<double>& p) { return std::hypot(p[0], p[1]); }

// Every element side whose two corners lie on one arc (radius 1 or 2, to 1e-9) is an arc
// side; its mid-node is the fourth, fifth or sixth node of the triangle (sides 1-2, 2-3,
// 3-1). With -B that node lies on the arc (to 1e-9) and in the middle of it (equal
// chords); without -B at the middle of the chord, inside the circle of radius 2 and
// outside the circle of radius 1 by the arc's sagitta.
TEST_F(VmeshNodeOutputConsoleTest, MidNodesOfCurvedSidesLieOnTheirCurvesWithBoundaryConformingElements) {
  for (const bool conforming : {true, false}) {
    SCOPED_TRACE(conforming ? "-k 2 -B" : "-k 2");
    ASSERT_EQ(run_wide(quarter_annulus(conforming ? "-k 2 -B" : "-k 2")), 0) << output << job_file("job.err");
    const std::string err = job_file("job.err");
    EXPECT_EQ(err.find("Multiple occurrence of option"), std::string::npos) << err;
    const auto xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
    const auto rows = incidences(job_file("job.out"));
    ASSERT_FALSE(rows.empty());
    int arc_sides[2] = {};
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), 6u);
      for (int k = 0; k < 3; ++k) {
        const auto& a = xy.at(row[k]);
        const auto& b = xy.at(row[(k + 1) % 3]);
        const auto& m = xy.at(row[3 + k]);
        for (int arc = 0; arc < 2; ++arc) {
          const double R = arc + 1.0;
          if (std::fabs(radius(a) - R) > 1e-9 || std::fabs(radius(b) - R) > 1e-9) continue;
          ++arc_sides[arc];
          if (conforming) {
            EXPECT_NEAR(radius(m), R, 1e-9) << row[3 + k];
            EXPECT_NEAR(std::hypot(m[0] - a[0], m[1] - a[1]), std::hypot(m[0] - b[0], m[1] - b[1]), 1e-7);
          } else {
            EXPECT_NEAR(m[0], 0.5 * (a[0] + b[0]), 1e-9) << row[3 + k];
            EXPECT_NEAR(m[1], 0.5 * (a[1] + b[1]), 1e-9) << row[3 + k];
            const double half = 0.5 * std::hypot(a[0] - b[0], a[1] - b[1]);
            EXPECT_NEAR(radius(m), std::sqrt(R * R - half * half), 1e-9);
          }
        }
      }
    }
    // Quarter arcs of length pi / 2 and pi at size 0.4: several sides each.
    EXPECT_GE(arc_sides[0], 3);
    EXPECT_GE(arc_sides[1], 6);
  }
}

// The unit square as a patch mapped into 3 x 3 eight-node quads: 16 corner nodes and 24
// edge mid-nodes. The node limit ("-j") bounds the nodes the mesh is made of; the
// mid-nodes added after it count, but no longer end the run.
std::string mapped_square(const std::string& options) {
  return "TASK DIMENSION 2\n"
         "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
         "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxxxxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"" +
         options +
         "\"\n"
         "VERTEX 1 XYZ 0 0\nVERTEX 2 XYZ 1 0\nVERTEX 3 XYZ 1 1\nVERTEX 4 XYZ 0 1\n"
         "CURVE 1 VERTEX 1 2 COUNT 3\nCURVE 2 VERTEX 2 3 COUNT 3\nCURVE 3 VERTEX 4 3 COUNT 3\n"
         "CURVE 4 VERTEX 1 4 COUNT 3\n"
         "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4 QUAD MAP YES ELEMGROUP 1 1\n"
         "vmesh_end\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
}

TEST_F(VmeshNodeOutputConsoleTest, NodeLimitBoundsTheCornerNodesAndLetsTheMidNodesPass) {
  // A limit of the 16 corner nodes: the whole quadratic mesh of 40 nodes comes out.
  ASSERT_EQ(run_wide(mapped_square("-k 2 -j 16")), 0) << output << job_file("job.err");
  EXPECT_EQ(job_file("job.err").find("Mesh node limit reached"), std::string::npos) << job_file("job.err");
  const auto xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
  EXPECT_EQ(xy.size(), 40u);
  const auto rows = incidences(job_file("job.out"));
  ASSERT_EQ(rows.size(), 9u);
  std::set<int> corners;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 8u);
    corners.insert(row.begin(), row.begin() + 4);
    // Each mid-node halves its side (the corners come first, sides 1-2, 2-3, 3-4, 4-1).
    for (int k = 0; k < 4; ++k) {
      const auto& a = xy.at(row[k]);
      const auto& b = xy.at(row[(k + 1) % 4]);
      const auto& m = xy.at(row[4 + k]);
      EXPECT_NEAR(m[0], 0.5 * (a[0] + b[0]), 1e-12);
      EXPECT_NEAR(m[1], 0.5 * (a[1] + b[1]), 1e-12);
    }
  }
  EXPECT_EQ(corners.size(), 16u);

  // One corner node fewer than the mesh needs ends the run with the message.
  EXPECT_EQ(run_wide(mapped_square("-k 2 -j 15")), 1) << output;
  const std::string failed = job_file("job.err");
  EXPECT_NE(failed.find("Mesh node limit reached"), std::string::npos) << failed;
}

}  // namespace
