// Two boxes meshed by the console host with the real libraries, the wall between them once
// hidden and once not: the hidden wall's nodes leave its plane as it is smoothed together
// with the tetrahedra of both boxes, and the worst tetrahedron gets better.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::incidences;
using zk_console_test::node_table;
using zk_console_test::request_table;

using Point = std::array<double, 3>;

// The boxes [0,1]^3 and [1,2]x[0,1]^2 sharing surface 6 (x = 1); the first one filled
// with iso cubes when asked.
std::string two_boxes(bool hidden, bool iso = false) {
  return std::string(
             "TASK DIMENSION 3\n"
             "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
             "ELEMENT TYPE ID 1 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
             "ELEMENT TYPE ID 2 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
             "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
             "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
             "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 1\n"
             "VMESH_GENERATE \"\"\n"
             "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
             "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
             "VERTEX 9 XYZ 2 0 0\nVERTEX 10 XYZ 2 1 0\nVERTEX 11 XYZ 2 0 1\nVERTEX 12 XYZ 2 1 1\n"
             "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
             "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
             "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
             "CURVE 13 VERTEX 2 9\nCURVE 14 VERTEX 9 10\nCURVE 15 VERTEX 3 10\nCURVE 16 VERTEX 6 11\n"
             "CURVE 17 VERTEX 11 12\nCURVE 18 VERTEX 7 12\nCURVE 19 VERTEX 9 11\nCURVE 20 VERTEX 10 12\n"
             "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\nSURFACE 3 CURVE 1 9 5 10\n"
             "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11") +
         (hidden ? " HIDDEN" : "") +
         "\nSURFACE 7 CURVE 13 2 15 14\nSURFACE 8 CURVE 16 6 18 17\nSURFACE 9 CURVE 13 10 16 19\n"
         "SURFACE 10 CURVE 15 11 18 20\nSURFACE 11 CURVE 14 19 17 20\n"
         "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 SIZE 0.25" + (iso ? " ISO YES SZ 0.25" : "") +
         " ELEMGROUP 1 1 1 2\n"
         "REGION 2 BOUNDARY SURFACE 7 -8 -9 10 6 -11 SIZE 0.25 ELEMGROUP 1 1 1 1\n"
         "vmesh_end\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
}

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// 216 sqrt(3) V^2 / A^3 (V the volume, A the area of the four faces): 1 for the regular
// tetrahedron; the volume is returned too.
double quality(const std::vector<Point>& p, double* volume) {
  *volume = dot(sub(p[1], p[0]), cross(sub(p[2], p[0]), sub(p[3], p[0]))) / 6.0;
  double area = 0.0;
  const int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
  for (const auto& f : faces) {
    const Point n = cross(sub(p[f[1]], p[f[0]]), sub(p[f[2]], p[f[0]]));
    area += 0.5 * std::sqrt(dot(n, n));
  }
  return 216.0 * std::sqrt(3.0) * *volume * *volume / (area * area * area);
}

struct run_figures {
  int wall_nodes_in_plane = 0;  // nodes strictly inside the wall's square on x = 1
  double worst = 1.0, mean = 0.0, volume = 0.0, smallest = 1e30;
  size_t tetras = 0;
};

class VmeshHiddenWallConsoleTest : public ConsoleJobTest {
 protected:
  run_figures run_boxes(bool hidden) {
    run_figures f;
    EXPECT_EQ(run_wide(two_boxes(hidden)), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    for (const auto& [n, p] : xyz)
      if (std::fabs(p[0] - 1.0) < 1e-12 && p[1] > 1e-9 && p[1] < 1 - 1e-9 && p[2] > 1e-9 && p[2] < 1 - 1e-9)
        ++f.wall_nodes_in_plane;
    for (const auto& [key, row] : request_table(out, "ELEMENT_INCIDENCES", 2, 8)) {
      EXPECT_EQ(row.size(), 8u) << "element " << key[1];
      std::vector<Point> p;
      for (size_t k = 4; k < row.size(); ++k) {
        const auto& x = xyz.at(static_cast<int>(std::lround(row[k])));
        p.push_back({x[0], x[1], x[2]});
      }
      double v = 0.0;
      const double q = quality(p, &v);
      f.worst = std::min(f.worst, q);
      f.mean += q;
      f.smallest = std::min(f.smallest, v);
      f.volume += v;
      ++f.tetras;
    }
    f.mean /= std::max<size_t>(f.tetras, 1);
    return f;
  }
};

// Without the hiding every node of the wall stays on x = 1; with it the nodes inside the
// wall move off that plane, the boxes are still filled to round-off with positive
// tetrahedra, and they are better shaped (worst 0.512 before and 0.534 after, mean 0.842 and
// 0.845, at this size).
TEST_F(VmeshHiddenWallConsoleTest, HiddenWallIsSmoothedWithTheTetrahedraOfBothBoxes) {
  const run_figures plain = run_boxes(false);
  const run_figures joined = run_boxes(true);
  ASSERT_FALSE(HasFailure());
  EXPECT_GT(plain.wall_nodes_in_plane, 4);
  EXPECT_LT(joined.wall_nodes_in_plane, plain.wall_nodes_in_plane / 2);
  for (const run_figures* f : {&plain, &joined}) {
    EXPECT_GT(f->tetras, 100u);
    EXPECT_NEAR(f->volume, 2.0, 1e-11);
    EXPECT_GT(f->smallest, 0.0);
  }
  EXPECT_GT(joined.worst, plain.worst + 0.01);
  EXPECT_GT(joined.mean, plain.mean + 1e-3);
}

// The first box filled with iso cubes, its rest and the second box with tetrahedra, the
// wall between them hidden: the iso box's listings hold nodes that the front dropped
// while it advanced, and the hidden wall's smoothing freezes and thaws that box's nodes
// between its passes of tetrahedron fixing. Every node handed to the model is a corner
// of some element, and the elements fill both boxes.
TEST_F(VmeshHiddenWallConsoleTest, HiddenWallNextToAnIsoBoxLeavesNoOrphanNodes) {
  ASSERT_EQ(run_wide(two_boxes(true, true)), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  const auto rows = incidences(out);
  ASSERT_FALSE(rows.empty()) << out;
  std::set<int> used;
  int bricks = 0;
  for (const auto& row : rows) {
    for (int n : row) {
      ASSERT_EQ(xyz.count(n), 1u) << "node " << n << " of an element is not in the model";
      used.insert(n);
    }
    if (row.size() == 8) ++bricks;
  }
  EXPECT_GT(bricks, 0);
  EXPECT_EQ(xyz.size(), used.size()) << "nodes that no element uses";
  for (const auto& [n, p] : xyz) {
    EXPECT_EQ(used.count(n), 1u) << "orphan node " << n << " at " << p[0] << " " << p[1] << " " << p[2];
    EXPECT_TRUE(p[0] > -1e-9 && p[0] < 2 + 1e-9 && p[1] > -1e-9 && p[1] < 1 + 1e-9 && p[2] > -1e-9 &&
                p[2] < 1 + 1e-9)
        << "node " << n << " outside the boxes";
  }
}

}  // namespace
