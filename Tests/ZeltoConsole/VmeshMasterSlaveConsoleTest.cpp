// Master and slave entities of a real meshing run through the console host: two squares
// side by side, each with its own curve and vertices on the common line x = 1. When the
// right square's curve and vertices there are slaves, their nodes merge into those of the
// left square and the two meshes share the line; without the flags the line carries
// every node twice.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::incidences;
using zk_console_test::node_table;

class VmeshMasterSlaveConsoleTest : public ConsoleJobTest {};

std::string two_squares(const char* slave) {
  const std::string s = slave;
  return "TASK DIMENSION 2\n"
         "MATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
         "ELEMENT TYPE ID 1 NAME \"triangles\" TYPE \"ZKIsoTriangle<xxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"plate\" TYPE \"2D\" THICKNESS 1\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"\"\n"
         "  VERTEX 1 XYZ 0 0 SIZE 0.25\n  VERTEX 2 XYZ 1 0 SIZE 0.25\n  VERTEX 3 XYZ 1 1 SIZE 0.25\n"
         "  VERTEX 4 XYZ 0 1 SIZE 0.25\n"
         "  VERTEX 5 XYZ 1 0 SIZE 0.25" + s + "\n  VERTEX 6 XYZ 2 0 SIZE 0.25\n  VERTEX 7 XYZ 2 1 SIZE 0.25\n"
         "  VERTEX 8 XYZ 1 1 SIZE 0.25" + s + "\n"
         "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
         "  CURVE 5 VERTEX 5 6\n  CURVE 6 VERTEX 6 7\n  CURVE 7 VERTEX 8 7\n  CURVE 8 VERTEX 5 8" + s + "\n"
         "  PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4 ELEMGROUP 1 1\n"
         "  PATCH 2 NORMAL 0 0 1 BOUNDARY CURVE 5 6 -7 -8 ELEMGROUP 1 1\n"
         "vmesh_end\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
}

using Point = std::pair<long, long>;
Point key(const std::vector<double>& p) { return {std::lround(p[0] * 1e6), std::lround(p[1] * 1e6)}; }

TEST_F(VmeshMasterSlaveConsoleTest, SlaveNodesMergeIntoTheirMastersAndTheMeshesShareTheLine) {
  struct Case {
    const char* slave;
    bool merged;
  };
  for (const Case& c : {Case{" SLAVE", true}, Case{"", false}}) {
    SCOPED_TRACE(c.merged ? "slaves" : "no slaves");
    ASSERT_EQ(run_wide(two_squares(c.slave)), 0) << output << job_file("job.err");
    const std::string err = job_file("job.err");
    const auto xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
    const auto rows = incidences(job_file("job.out"));
    ASSERT_FALSE(rows.empty());

    std::map<Point, int> at;
    for (const auto& [id, p] : xy) ++at[key(p)];
    std::set<Point> on_line;
    for (const auto& [id, p] : xy)
      if (std::fabs(p[0] - 1.0) < 1e-9) on_line.insert(key(p));
    // Size 0.25 on a side of 1: five places on the line.
    ASSERT_EQ(on_line.size(), 5u);
    for (const Point& p : on_line) EXPECT_EQ(at[p], c.merged ? 1 : 2) << p.second;
    for (const auto& [p, n] : at)
      if (on_line.count(p) == 0) EXPECT_EQ(n, 1);

    // The sides on the line: with merged nodes each is a side of one triangle of each
    // square, the two triangles lying on opposite sides of it; otherwise each square's
    // triangles have sides of their own there.
    std::map<std::pair<int, int>, std::vector<double>> sides;  // side -> centroid x of its triangles
    double area = 0.0;
    for (const auto& t : rows) {
      ASSERT_EQ(t.size(), 3u);
      const auto &a = xy.at(t[0]), &b = xy.at(t[1]), &d = xy.at(t[2]);
      area += 0.5 * ((b[0] - a[0]) * (d[1] - a[1]) - (d[0] - a[0]) * (b[1] - a[1]));
      for (int k = 0; k < 3; ++k) {
        const int i = t[k], j = t[(k + 1) % 3];
        if (std::fabs(xy.at(i)[0] - 1.0) > 1e-9 || std::fabs(xy.at(j)[0] - 1.0) > 1e-9) continue;
        sides[{std::min(i, j), std::max(i, j)}].push_back((a[0] + b[0] + d[0]) / 3.0);
      }
    }
    EXPECT_NEAR(std::fabs(area), 2.0, 1e-9);
    ASSERT_EQ(sides.size(), c.merged ? 4u : 8u);
    for (const auto& [side, x] : sides) {
      if (!c.merged) {
        EXPECT_EQ(x.size(), 1u);
        continue;
      }
      ASSERT_EQ(x.size(), 2u);
      EXPECT_LT(std::min(x[0], x[1]), 1.0);
      EXPECT_GT(std::max(x[0], x[1]), 1.0);
    }
    EXPECT_EQ(err.find("Maximum distance between merged master and slave node: 0.000000e+00") != std::string::npos,
              c.merged)
        << err;
  }
}

// The unit box of tetrahedra, and a surface `extra` on the curves of its top face.
std::string box_with_top_copy(const std::string& extra) {
  return "TASK DIMENSION 3\n"
         "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
         "ELEMENT TYPE ID 1 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"\"\n"
         "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
         "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
         "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
         "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
         "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
         "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\nSURFACE 3 CURVE 1 9 5 10\n"
         "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11\n" +
         extra +
         "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 SIZE 0.5 ELEMGROUP 1 1 1 1\n"
         "vmesh_end\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
}

// A slave surface lying on the top of a meshed box is merged into it: the run notes the
// merge and hands over the nodes of the box alone, at the same places.
TEST_F(VmeshMasterSlaveConsoleTest, ASlaveSurfaceOnABoxFaceMergesIntoIt) {
  std::multiset<std::vector<long>> places[2];
  const char* extras[2] = {"", "SURFACE 20 SLAVE CURVE 5 8 7 6\n"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(extras[k]);
    ASSERT_EQ(run_wide(box_with_top_copy(extras[k])), 0) << output << job_file("job.err");
    for (const auto& [id, p] : node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 3))
      places[k].insert({std::lround(p[0] * 1e6), std::lround(p[1] * 1e6), std::lround(p[2] * 1e6)});
    EXPECT_EQ(job_file("job.err").find("Maximum distance between merged master and slave node: 0.000000e+00") !=
                  std::string::npos,
              k == 1)
        << job_file("job.err");
  }
  ASSERT_GT(places[0].size(), 8u);
  EXPECT_EQ(places[1], places[0]);
}

// The unit square as a patch mapped into 2 x 2 quads, and a second patch on the same
// curves meshed as `copy` asks.
std::string square_with_copy(const std::string& copy) {
  return "TASK DIMENSION 2\n"
         "MATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
         "ELEMENT TYPE ID 1 NAME \"quads\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
         "ELEMENT TYPE ID 2 NAME \"triangles\" TYPE \"ZKIsoTriangle<xxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"plate\" TYPE \"2D\" THICKNESS 1\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"\"\n"
         "  VERTEX 1 XYZ 0 0\n  VERTEX 2 XYZ 1 0\n  VERTEX 3 XYZ 1 1\n  VERTEX 4 XYZ 0 1\n"
         "  CURVE 1 VERTEX 1 2 COUNT 2\n  CURVE 2 VERTEX 2 3 COUNT 2\n  CURVE 3 VERTEX 4 3 COUNT 2\n"
         "  CURVE 4 VERTEX 1 4 COUNT 2\n"
         "  PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4 QUAD MAP YES ELEMGROUP 1 1\n"
         "  PATCH 2 " + copy + "\n"
         "vmesh_end\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
}

// A slave patch whose quads lie on the master's quads merges into it: its centre node and
// its quads go, the master's four quads and nine nodes stay. Meshed into triangles, the
// slave's diagonals find no master edge and the run ends with the message naming the
// patch.
TEST_F(VmeshMasterSlaveConsoleTest, ASlavePatchMergesOnlyWhereItsEdgesHaveMasters) {
  const std::string quads = "NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4 QUAD MAP YES ELEMGROUP 1 1";
  ASSERT_EQ(run_wide(square_with_copy(quads)), 0) << output << job_file("job.err");
  EXPECT_EQ(node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2).size(), 10u);
  EXPECT_EQ(incidences(job_file("job.out")).size(), 8u);

  ASSERT_EQ(run_wide(square_with_copy("SLAVE " + quads)), 0) << output << job_file("job.err");
  const auto xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
  EXPECT_EQ(xy.size(), 9u);
  const auto rows = incidences(job_file("job.out"));
  ASSERT_EQ(rows.size(), 4u);
  double area = 0.0;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u);
    for (int k = 0; k < 4; ++k) {
      const auto& a = xy.at(row[k]);
      const auto& b = xy.at(row[(k + 1) % 4]);
      area += 0.5 * (a[0] * b[1] - b[0] * a[1]);
    }
  }
  EXPECT_NEAR(area, 1.0, 1e-12);
  EXPECT_NE(job_file("job.err").find("Maximum distance between merged master and slave node: 0.000000e+00"),
            std::string::npos)
      << job_file("job.err");

  EXPECT_EQ(run_wide(square_with_copy("SLAVE NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4 MAP YES DIAGONAL POSITIVE "
                                      "ELEMGROUP 2 2")),
            1)
      << output;
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Master for slave edge "), std::string::npos) << err;
  EXPECT_NE(err.find(" on patch 2 not found (temporary node and edge numbers)"), std::string::npos) << err;
}

}  // namespace
