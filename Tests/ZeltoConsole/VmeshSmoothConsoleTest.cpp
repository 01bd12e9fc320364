// The nodal smoothing of real meshing runs through the console host: attraction to a
// vertex pulls the inner nodes next to it closer while the triangulation stays the same,
// and the requests the smoothing cannot honour are warned about and the run goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::incidences;
using zk_console_test::node_table;

class VmeshSmoothConsoleTest : public ConsoleJobTest {};

// The plate [0, 4] x [0, 2] as a patch meshed freely into triangles of size 0.5, the
// patch clause `extra` added (an attraction, say).
std::string plate(const std::string& extra) {
  return "TASK DIMENSION 2\n"
         "MATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
         "ELEMENT TYPE ID 1 NAME \"triangles\" TYPE \"ZKIsoTriangle<xxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"plate\" TYPE \"2D\" THICKNESS 1\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"\"\n"
         "  VERTEX 1 XYZ 0 0 SIZE 0.5\n  VERTEX 2 XYZ 4 0 SIZE 0.5\n  VERTEX 3 XYZ 4 2 SIZE 0.5\n"
         "  VERTEX 4 XYZ 0 2 SIZE 0.5\n"
         "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
         "  PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4" +
         extra +
         " ELEMGROUP 1 1\n"
         "vmesh_end\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
}

bool inner(const std::vector<double>& p) {
  const double t = 1e-9;
  return p[0] > t && p[0] < 4.0 - t && p[1] > t && p[1] < 2.0 - t;
}

// Attraction only changes where the smoothing puts the nodes: the same triangles come
// out, the inner nodes next to vertex 1 (the corner (0, 0)) end up nearer to it, and
// nodes far from it stay nearly where they were.
TEST_F(VmeshSmoothConsoleTest, AttractionToAVertexPullsItsInnerNeighboursTowardsIt) {
  ASSERT_EQ(run_wide(plate("")), 0) << output << job_file("job.err");
  const auto plain = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
  const auto plain_rows = incidences(job_file("job.out"));
  ASSERT_EQ(run_wide(plate(" ATTRACT 4 VERTEX 1")), 0) << output << job_file("job.err");
  const auto pulled = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
  const auto pulled_rows = incidences(job_file("job.out"));
  ASSERT_EQ(pulled_rows, plain_rows);
  ASSERT_EQ(pulled.size(), plain.size());

  // The node at the corner, found in the plain run.
  int corner = 0;
  for (const auto& [id, p] : plain)
    if (std::hypot(p[0], p[1]) < 1e-9) corner = id;
  ASSERT_NE(corner, 0);
  std::map<int, bool> next_to_corner;
  for (const auto& row : plain_rows)
    for (int id : row)
      if (id == corner)
        for (int other : row) next_to_corner[other] = true;

  int moved_closer = 0, neighbours = 0;
  for (const auto& [id, p] : plain) {
    const auto& q = pulled.at(id);
    if (!inner(p)) {
      // Boundary nodes stay where they are.
      EXPECT_NEAR(q[0], p[0], 1e-9) << id;
      EXPECT_NEAR(q[1], p[1], 1e-9) << id;
      continue;
    }
    if (next_to_corner.count(id) != 0) {
      ++neighbours;
      if (std::hypot(q[0], q[1]) < std::hypot(p[0], p[1]) - 1e-3) ++moved_closer;
    } else if (std::hypot(p[0], p[1]) > 2.5) {
      EXPECT_NEAR(std::hypot(q[0] - p[0], q[1] - p[1]), 0.0, 0.05) << id;
    }
  }
  ASSERT_GT(neighbours, 0);
  EXPECT_EQ(moved_closer, neighbours);
}

// A box of tetrahedra with a top whose corner (1, 1, top) lifts it out of its plane when
// top is not 1, the top given as a patch, a side surface with an attraction
// (`extra_surface`) and the mesher options `options`.
std::string box(const char* options, const std::string& extra_surface, const char* top = "1.2") {
  return std::string(
             "TASK DIMENSION 3\n"
             "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
             "ELEMENT TYPE ID 1 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
             "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
             "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
             "VMESH_GENERATE \"") +
         options +
         "\"\n"
         "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
         "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 " +
         top +
         "\nVERTEX 8 XYZ 0 1 1\n"
         "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
         "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
         "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
         "SURFACE 1 CURVE 1 4 3 2" +
         extra_surface +
         "\nSURFACE 3 CURVE 1 9 5 10\n"
         "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11\n"
         "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 5 6 -7 -8 EPSILON 0.5\n"
         "REGION 1 BOUNDARY SURFACE 1 -3 4 5 -6 BOUNDARY PATCH -1 SIZE 0.25 ELEMGROUP 1 1 1 1\n"
         "vmesh_end\n";
}

// Size weighting is refused for the patch that is not plane, whatever else the smoothing
// type asks, and an attraction on a surface that bounds the region is refused: each with
// its numbered warning in the run's count, the mesh made all the same. The patch out of
// its plane is smoothed until its nodes stop moving off it, and the passes beyond the six
// are reported; a plane top needs neither warning.
TEST_F(VmeshSmoothConsoleTest, RequestsTheSmoothingCannotHonourAreWarnedAbout) {
  const std::string size_refused = "Size weighting request for smoothing of nonplanar patch (1) ignored";
  const std::string attraction_refused = "Boundary surface 1 cannot be subjected to attraction";
  struct Case {
    const char* options;
    const char* extra_surface;
    const char* top;
    bool size_warning, attraction_warning, plane;
  };
  const Case cases[] = {{"", "", "1.2", false, false, false},
                        {"-s 1", "", "1.2", true, false, false},
                        {"-s 3", "", "1.2", true, false, false},
                        {"-s 2", "", "1.2", false, false, false},
                        {"", " ATTRACT 2 VERTEX 1", "1.2", false, true, false},
                        {"-s 1", "", "1", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + c.extra_surface + " top " + c.top);
    ASSERT_EQ(run(box(c.options, c.extra_surface, c.top)), 0) << output << job_file("job.err");
    const std::string msg = job_file("job.msg"), err = job_file("job.err");
    EXPECT_NE(msg.find("Number of tetras:"), std::string::npos) << msg;
    EXPECT_EQ(err.find(size_refused) != std::string::npos, c.size_warning) << err;
    EXPECT_EQ(err.find(attraction_refused) != std::string::npos, c.attraction_warning) << err;
    // "One additional cycle ..." for seven passes, "Additional n cycles ..." for more.
    const size_t one = err.find("One additional cycle added to smooth non-planar patch 1");
    const size_t more = err.find(" cycles added to smooth non-planar patch 1");
    if (c.plane) {
      EXPECT_EQ(one, std::string::npos) << err;
      EXPECT_EQ(more, std::string::npos) << err;
      continue;
    }
    ASSERT_TRUE(one != std::string::npos || more != std::string::npos) << err;
    if (more != std::string::npos) {
      int n = 0;
      ASSERT_EQ(std::sscanf(err.c_str() + err.rfind("Additional ", more), "Additional %d cycles", &n), 1) << err;
      EXPECT_GE(n, 2);
    }
  }
}

}  // namespace
