// An extruded box meshed by the console host with the real libraries: the base is
// triangulated, copied onto the top, and the region filled with columns of wedges, one
// per base triangle and layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::incidences;
using zk_console_test::node_table;
using zk_console_test::number;

class VmeshExtrudeConsoleTest : public ConsoleJobTest {};

// The count a report line of the mesher gives, -1 without the line.
long reported(const std::string& msg, const std::string& label) {
  const size_t at = msg.find(label);
  return at == std::string::npos ? -1 : std::stol(msg.substr(at + label.size()));
}

TEST_F(VmeshExtrudeConsoleTest, BoxBecomesLayersOfWedges) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"wedges\" TYPE \"ZKIsoWedge<xxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"\"\n"
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 1 0 0\n  VERTEX 3 XYZ 1 1 0\n  VERTEX 4 XYZ 0 1 0\n"
      "  VERTEX 5 XYZ 0 0 1\n  VERTEX 6 XYZ 1 0 1\n  VERTEX 7 XYZ 1 1 1\n  VERTEX 8 XYZ 0 1 1\n"
      "  CURVE 1 VERTEX 1 2 COUNT 2\n  CURVE 2 VERTEX 2 3 COUNT 1\n  CURVE 3 VERTEX 4 3 COUNT 2\n"
      "  CURVE 4 VERTEX 1 4 COUNT 1\n  CURVE 5 VERTEX 5 6 COUNT 2\n  CURVE 6 VERTEX 6 7 COUNT 1\n"
      "  CURVE 7 VERTEX 8 7 COUNT 2\n  CURVE 8 VERTEX 5 8 COUNT 1\n  CURVE 9 VERTEX 1 5 COUNT 3\n"
      "  CURVE 10 VERTEX 2 6 COUNT 3\n  CURVE 11 VERTEX 3 7 COUNT 3\n  CURVE 12 VERTEX 4 8 COUNT 3\n"
      "  SURFACE 1 CURVE 1 4 3 2\n  SURFACE 2 CURVE 5 8 7 6\n  SURFACE 3 CURVE 1 9 5 10\n"
      "  SURFACE 4 CURVE 3 12 7 11\n  SURFACE 5 CURVE 4 9 8 12\n  SURFACE 6 CURVE 2 10 6 11\n"
      "  REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 EXTRUDE ELEMGROUP 0 0 1 0\n"
      "vmesh_end\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Regions discretized"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Unimplemented situation"), std::string::npos) << msg;
  // Four node layers of the base's nodes (its six boundary nodes and any inner ones) and
  // three wedges above every base triangle.
  const long nodes = reported(msg, "Number of nodes:"), wedges = reported(msg, "Number of wedges:");
  ASSERT_GT(nodes, 0) << msg;
  ASSERT_GT(wedges, 0) << msg;
  EXPECT_EQ(nodes % 4, 0) << msg;
  EXPECT_GE(nodes / 4, 6) << msg;
  EXPECT_EQ(wedges % 3, 0) << msg;
  // A triangulated square with b boundary and i inner nodes has b + 2 i - 2 triangles.
  EXPECT_EQ(wedges / 3, 6 + 2 * (nodes / 4 - 6) - 2) << msg;
}

// The console job around a mesher block of a region extruded into wedges.
std::string wedge_job(const std::string& block) {
  return "TASK DIMENSION 3\n"
         "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
         "ELEMENT TYPE ID 1 NAME \"wedges\" TYPE \"ZKIsoWedge<xxxxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"\"\n" +
         block + "vmesh_end\n";
}

// A wedge whose triangles have a collapsed side, and a box whose base and top carry a
// fixed curve and a fixed vertex: the extrusion fills both with L layers of wedges, the
// base's nodes repeated on every node layer (the fixed ones inner nodes of the base).
TEST_F(VmeshExtrudeConsoleTest, CollapsedSidesAndFixedEntitiesBecomeLayersOfWedges) {
  struct Case {
    const char* name;
    std::string block;
    int layers, boundary;  // base boundary nodes
  };
  const std::string box =
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 1 0 0\n  VERTEX 3 XYZ 1 1 0\n  VERTEX 4 XYZ 0 1 0\n"
      "  VERTEX 5 XYZ 0 0 1\n  VERTEX 6 XYZ 1 0 1\n  VERTEX 7 XYZ 1 1 1\n  VERTEX 8 XYZ 0 1 1\n"
      "  CURVE 1 VERTEX 1 2 COUNT 2\n  CURVE 2 VERTEX 2 3 COUNT 2\n  CURVE 3 VERTEX 4 3 COUNT 2\n"
      "  CURVE 4 VERTEX 1 4 COUNT 2\n  CURVE 5 VERTEX 5 6 COUNT 2\n  CURVE 6 VERTEX 6 7 COUNT 2\n"
      "  CURVE 7 VERTEX 8 7 COUNT 2\n  CURVE 8 VERTEX 5 8 COUNT 2\n  CURVE 9 VERTEX 1 5 COUNT 3\n"
      "  CURVE 10 VERTEX 2 6 COUNT 3\n  CURVE 11 VERTEX 3 7 COUNT 3\n  CURVE 12 VERTEX 4 8 COUNT 3\n"
      "  SURFACE 1 CURVE 1 4 3 2\n  SURFACE 2 CURVE 5 8 7 6\n  SURFACE 3 CURVE 1 9 5 10\n"
      "  SURFACE 4 CURVE 3 12 7 11\n  SURFACE 5 CURVE 4 9 8 12\n  SURFACE 6 CURVE 2 10 6 11\n"
      "  VERTEX 9 FIXED SURFACE 1 UV 0.25 0.5\n  VERTEX 10 FIXED SURFACE 1 UV 0.75 0.5\n"
      "  VERTEX 11 FIXED SURFACE 1 UV 0.5 0.2\n  CURVE 13 VERTEX 9 10 FIXED SURFACE 1\n"
      "  VERTEX 12 FIXED SURFACE 2 UV 0.25 0.5\n  VERTEX 13 FIXED SURFACE 2 UV 0.75 0.5\n"
      "  VERTEX 14 FIXED SURFACE 2 UV 0.5 0.2\n  CURVE 14 VERTEX 12 13 FIXED SURFACE 2\n"
      "  REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 EXTRUDE ELEMGROUP 0 0 1 0\n";
  const std::string wedge =
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 1 0 0\n  VERTEX 3 XYZ 0 1 0\n  VERTEX 4 XYZ 0 0 1\n"
      "  VERTEX 5 XYZ 1 0 1\n  VERTEX 6 XYZ 0 1 1\n"
      "  CURVE 1 VERTEX 1 2 COUNT 3\n  CURVE 2 VERTEX 2 3 COUNT 3\n  CURVE 3 VERTEX 1 3 COUNT 3\n"
      "  CURVE 4 VERTEX 4 5 COUNT 3\n  CURVE 5 VERTEX 5 6 COUNT 3\n  CURVE 6 VERTEX 4 6 COUNT 3\n"
      "  CURVE 7 VERTEX 1 4 COUNT 2\n  CURVE 8 VERTEX 2 5 COUNT 2\n  CURVE 9 VERTEX 3 6 COUNT 2\n"
      "  CURVE 10 VERTEX 3 3\n  CURVE 11 VERTEX 6 6\n"
      "  SURFACE 1 CURVE 1 3 10 2\n  SURFACE 2 CURVE 4 6 11 5\n  SURFACE 3 CURVE 1 7 4 8\n"
      "  SURFACE 4 CURVE 3 7 6 9\n  SURFACE 5 CURVE 2 8 5 9\n"
      "  REGION 1 BOUNDARY SURFACE 1 -2 -3 4 -5 EXTRUDE ELEMGROUP 0 0 1 0\n";
  const Case cases[] = {{"collapsed sides", wedge, 2, 9}, {"fixed curve and vertex", box, 3, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(wedge_job(c.block)), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string msg = job_file("job.msg");
    EXPECT_EQ(msg.find("Unimplemented situation"), std::string::npos) << msg;
    const long nodes = reported(msg, "Number of nodes:"), wedges = reported(msg, "Number of wedges:");
    const int layers = c.layers + 1;
    ASSERT_GT(nodes, 0) << msg;
    EXPECT_EQ(nodes % layers, 0) << msg;
    const long inner = nodes / layers - c.boundary;
    EXPECT_GE(inner, c.boundary == 8 ? 3 : 1) << msg;  // the fixed nodes at least
    // A triangulated polygon with b boundary and i inner nodes has b + 2 i - 2 triangles.
    EXPECT_EQ(wedges, c.layers * (c.boundary + 2 * inner - 2)) << msg;
  }
}

// The total of a statistics line of the mesher ("... (FE)  n (total)"), -1 without it.
long reported_total(const std::string& msg, const std::string& label) {
  const size_t at = msg.find(label);
  if (at == std::string::npos) return -1;
  const size_t fe = msg.find("(FE)", at);
  return fe == std::string::npos ? -1 : std::stol(msg.substr(fe + 4));
}

// The statistics' totals hold the faces between two elements of an extruded box, which
// the mesher counts without making them: a 2 x 2 mapped base gives a 2 x 2 x 3 block of
// hexahedra with 1 2 3 + 1 2 3 + 2 2 2 = 20 inner quadrilaterals besides its 32 boundary
// ones; a free base of F triangles and E inner edges gives 3 E inner quadrilaterals and
// 2 F triangles between the layers, besides the 18 side quadrilaterals and the 2 F base
// and top triangles.
TEST_F(VmeshExtrudeConsoleTest, StatisticsCountTheInnerFacesOfTheColumns) {
  const std::string corners =
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 1 0 0\n  VERTEX 3 XYZ 1 1 0\n  VERTEX 4 XYZ 0 1 0\n"
      "  VERTEX 5 XYZ 0 0 1\n  VERTEX 6 XYZ 1 0 1\n  VERTEX 7 XYZ 1 1 1\n  VERTEX 8 XYZ 0 1 1\n";
  auto box = [&](int ny, const std::string& map, const std::string& groups) {
    const std::string y = std::to_string(ny);
    return corners + "  CURVE 1 VERTEX 1 2 COUNT 2\n  CURVE 2 VERTEX 2 3 COUNT " + y +
           "\n  CURVE 3 VERTEX 4 3 COUNT 2\n  CURVE 4 VERTEX 1 4 COUNT " + y +
           "\n  CURVE 5 VERTEX 5 6 COUNT 2\n  CURVE 6 VERTEX 6 7 COUNT " + y +
           "\n  CURVE 7 VERTEX 8 7 COUNT 2\n  CURVE 8 VERTEX 5 8 COUNT " + y +
           "\n  CURVE 9 VERTEX 1 5 COUNT 3\n  CURVE 10 VERTEX 2 6 COUNT 3\n  CURVE 11 VERTEX 3 7 COUNT 3\n"
           "  CURVE 12 VERTEX 4 8 COUNT 3\n  SURFACE 1 CURVE 1 4 3 2" + map + "\n  SURFACE 2 CURVE 5 8 7 6" + map +
           "\n  SURFACE 3 CURVE 1 9 5 10" + map + "\n  SURFACE 4 CURVE 3 12 7 11" + map +
           "\n  SURFACE 5 CURVE 4 9 8 12" + map + "\n  SURFACE 6 CURVE 2 10 6 11" + map +
           "\n  REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 EXTRUDE ELEMGROUP " + groups + "\n";
  };
  const std::string hexas = "TASK DIMENSION 3\n"
                            "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
                            "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                            "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                            "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                            "VMESH_GENERATE \"\"\n" +
                            box(2, " MAP YES", "0 0 0 1") + "vmesh_end\n";
  ASSERT_EQ(run(hexas), 0) << output << job_file("job.msg") << job_file("job.err");
  std::string msg = job_file("job.msg");
  EXPECT_EQ(reported(msg, "Number of hexas:"), 12) << msg;
  EXPECT_EQ(reported_total(msg, "Number of hexas:"), 12) << msg;
  EXPECT_EQ(reported_total(msg, "Number of quads:"), 32 + 20) << msg;
  EXPECT_EQ(reported_total(msg, "Number of trias:"), -1) << msg;

  ASSERT_EQ(run(wedge_job(box(1, "", "0 0 1 0"))), 0) << output << job_file("job.msg") << job_file("job.err");
  msg = job_file("job.msg");
  const long wedges = reported(msg, "Number of wedges:");
  ASSERT_GT(wedges, 0) << msg;
  EXPECT_EQ(reported_total(msg, "Number of wedges:"), wedges) << msg;
  const long F = wedges / 3, E = (3 * F - 6) / 2;  // six boundary edges on the base
  EXPECT_EQ(reported_total(msg, "Number of quads:"), 18 + 3 * E) << msg;
  EXPECT_EQ(reported_total(msg, "Number of trias:"), 2 * F + 2 * F) << msg;
}

using Point = std::array<double, 3>;

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double triple(const Point& a, const Point& b, const Point& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}
double norm(const Point& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// The smallest scaled corner Jacobian of a wedge: at each of its six corners the triple
// product of the three edges leaving it (the two of its triangle and the one along the
// column) over their lengths. Both triangles run the same way round, so every corner
// has the same sign in an untangled wedge; the sign of the first corner is taken as
// positive.
double smallest_scaled_jacobian(const std::array<Point, 6>& p) {
  const int edges[6][3] = {{1, 2, 3}, {2, 0, 4}, {0, 1, 5}, {5, 4, 0}, {3, 5, 1}, {4, 3, 2}};
  double values[6], smallest = 1e30;
  for (int k = 0; k < 6; ++k) {
    const Point a = minus(p[edges[k][0]], p[k]), b = minus(p[edges[k][1]], p[k]), c = minus(p[edges[k][2]], p[k]);
    values[k] = triple(a, b, c) / (norm(a) * norm(b) * norm(c));
  }
  const double sign = values[0] < 0 ? -1.0 : 1.0;
  for (double v : values) smallest = std::min(smallest, sign * v);
  return smallest;
}

// A box with its base and top as surfaces and its four walls as patches (outward normals),
// extruded from the base in L layers: the walls' grids are the constraints of the
// mappings that place the column nodes over the base's inner nodes. Every wedge comes out
// untangled and the wedges fill the box. The box is far from the origin and its top is
// shifted along x (the walls x = const lean with it), so mappings without constraints
// would put the columns far off.
TEST_F(VmeshExtrudeConsoleTest, RegionBetweenPatchWallsGetsUntangledColumns) {
  const double x0 = 20, y0 = -15, z0 = 8, h = 1.0, shift = 0.3;
  const Point corner[8] = {{x0, y0, z0},
                           {x0 + 1, y0, z0},
                           {x0 + 1, y0 + 1, z0},
                           {x0, y0 + 1, z0},
                           {x0 + shift, y0, z0 + h},
                           {x0 + 1 + shift, y0, z0 + h},
                           {x0 + 1 + shift, y0 + 1, z0 + h},
                           {x0 + shift, y0 + 1, z0 + h}};
  std::string block;
  for (int k = 0; k < 8; ++k)
    block += "  VERTEX " + std::to_string(k + 1) + " XYZ " + number(corner[k][0]) + " " + number(corner[k][1]) +
             " " + number(corner[k][2]) + "\n";
  block +=
      "  CURVE 1 VERTEX 1 2 COUNT 4\n  CURVE 2 VERTEX 2 3 COUNT 4\n  CURVE 3 VERTEX 4 3 COUNT 4\n"
      "  CURVE 4 VERTEX 1 4 COUNT 4\n  CURVE 5 VERTEX 5 6 COUNT 4\n  CURVE 6 VERTEX 6 7 COUNT 4\n"
      "  CURVE 7 VERTEX 8 7 COUNT 4\n  CURVE 8 VERTEX 5 8 COUNT 4\n  CURVE 9 VERTEX 1 5 COUNT 3\n"
      "  CURVE 10 VERTEX 2 6 COUNT 3\n  CURVE 11 VERTEX 3 7 COUNT 3\n  CURVE 12 VERTEX 4 8 COUNT 3\n"
      "  SURFACE 1 CURVE 1 4 3 2\n  SURFACE 2 CURVE 5 8 7 6\n"
      "  PATCH 1 NORMAL 0 -1 0 BOUNDARY CURVE 1 10 -5 -9\n"
      "  PATCH 2 NORMAL 1 0 -0.3 BOUNDARY CURVE 2 11 -6 -10\n"
      "  PATCH 3 NORMAL 0 1 0 BOUNDARY CURVE 12 7 -11 -3\n"
      "  PATCH 4 NORMAL -1 0 0.3 BOUNDARY CURVE 9 8 -12 -4\n"
      "  REGION 1 BOUNDARY SURFACE 1 -2 BOUNDARY PATCH -1 -2 -3 -4 EXTRUDE SURFACE 1 ELEMGROUP 0 0 1 0\n";
  const std::string text = wedge_job(block) +
                           "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
                           "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
  ASSERT_EQ(run_wide(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string msg = job_file("job.msg"), out = job_file("job.out");
  const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  const auto rows = incidences(out);
  ASSERT_FALSE(rows.empty()) << out;
  double worst = 1.0, volume = 0.0;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 6u);
    std::array<Point, 6> p;
    for (int k = 0; k < 6; ++k) {
      const auto& c = xyz.at(row[k]);
      p[k] = {c[0], c[1], c[2]};
    }
    worst = std::min(worst, smallest_scaled_jacobian(p));
    // The wedge as three tetrahedra (its quadrilateral sides need not be plane, so the sum
    // meets the box's volume only to a small tolerance).
    const double v = triple(minus(p[1], p[0]), minus(p[2], p[0]), minus(p[3], p[0])) +
                     triple(minus(p[2], p[1]), minus(p[3], p[1]), minus(p[4], p[1])) +
                     triple(minus(p[3], p[2]), minus(p[4], p[2]), minus(p[5], p[2]));
    volume += std::fabs(v) / 6.0;
  }
  EXPECT_EQ(rows.size() % 3, 0u);
  EXPECT_GT(rows.size() / 3, 14u) << "the base has inner nodes";  // 16 boundary nodes, 14 + 2 i triangles
  EXPECT_GT(worst, 0.0) << msg;
  EXPECT_NEAR(volume, h, 1e-5);
}

// The columns rise from the base's curves, so a wall fixed inside an extruded region must
// stand on a curve fixed to the base: one whose lower curve merely joins two vertices on
// the base ends the run with the mesher's message naming it and the base, rather than
// being meshed apart from the columns; on fixed curves the wall meshes with them.
TEST_F(VmeshExtrudeConsoleTest, AWallInsideMustStandOnACurveOfTheBase) {
  const std::string box =
      "  VERTEX 1 XYZ 0 0 0\n  VERTEX 2 XYZ 1 0 0\n  VERTEX 3 XYZ 1 1 0\n  VERTEX 4 XYZ 0 1 0\n"
      "  VERTEX 5 XYZ 0 0 1\n  VERTEX 6 XYZ 1 0 1\n  VERTEX 7 XYZ 1 1 1\n  VERTEX 8 XYZ 0 1 1\n"
      "  CURVE 1 VERTEX 1 2 COUNT 3\n  CURVE 2 VERTEX 2 3 COUNT 3\n  CURVE 3 VERTEX 4 3 COUNT 3\n"
      "  CURVE 4 VERTEX 1 4 COUNT 3\n  CURVE 5 VERTEX 5 6 COUNT 3\n  CURVE 6 VERTEX 6 7 COUNT 3\n"
      "  CURVE 7 VERTEX 8 7 COUNT 3\n  CURVE 8 VERTEX 5 8 COUNT 3\n  CURVE 9 VERTEX 1 5 COUNT 2\n"
      "  CURVE 10 VERTEX 2 6 COUNT 2\n  CURVE 11 VERTEX 3 7 COUNT 2\n  CURVE 12 VERTEX 4 8 COUNT 2\n"
      "  SURFACE 1 CURVE 1 4 3 2\n  SURFACE 2 CURVE 5 8 7 6\n  SURFACE 3 CURVE 1 9 5 10\n"
      "  SURFACE 4 CURVE 3 12 7 11\n  SURFACE 5 CURVE 4 9 8 12\n  SURFACE 6 CURVE 2 10 6 11\n"
      "  VERTEX 9 FIXED SURFACE 1 UV 0.25 0.5\n  VERTEX 10 FIXED SURFACE 1 UV 0.75 0.5\n"
      "  VERTEX 11 FIXED SURFACE 2 UV 0.25 0.5\n  VERTEX 12 FIXED SURFACE 2 UV 0.75 0.5\n"
      "  CURVE 15 VERTEX 9 11 COUNT 2\n  CURVE 16 VERTEX 10 12 COUNT 2\n";
  const std::string wall =
      "  SURFACE 7 CURVE 13 15 14 16\n"
      "  REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 FIXED SURFACE 7 EXTRUDE ELEMGROUP 0 0 1 0\n";
  struct Case {
    const char* name;
    const char* fixing;  // of the wall's lower and upper curves
    bool refused;
  };
  const Case cases[] = {{"curves only joining fixed vertices", "", true},
                        {"curves fixed to base and top", "FIXED", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string on = *c.fixing != 0 ? std::string(" ") + c.fixing + " SURFACE " : "";
    const std::string curves = "  CURVE 13 VERTEX 9 10 COUNT 2" + (on.empty() ? "" : on + "1") +
                               "\n  CURVE 14 VERTEX 11 12 COUNT 2" + (on.empty() ? "" : on + "2") + "\n";
    const int rc = run(wedge_job(box + curves + wall));
    const std::string err = job_file("job.err"), msg = job_file("job.msg");
    const bool named = err.find("There is no common curve between surface 7 and surface 1") != std::string::npos;
    EXPECT_EQ(named, c.refused) << err << msg;
    if (c.refused) {
      EXPECT_NE(rc, 0) << msg;
      EXPECT_NE(err.find("Program terminated"), std::string::npos) << err;
    } else {
      ASSERT_EQ(rc, 0) << output << err;
      // Three node layers of the base's nodes, the wall's lower curve among them.
      const long nodes = reported(msg, "Number of nodes:");
      ASSERT_GT(nodes, 0) << msg;
      EXPECT_EQ(nodes % 3, 0) << msg;
      EXPECT_GT(reported(msg, "Number of wedges:"), 0) << msg;
    }
  }
}

}  // namespace
