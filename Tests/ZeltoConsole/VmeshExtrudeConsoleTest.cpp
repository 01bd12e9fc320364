// An extruded box meshed by the console host with the real libraries: the base is
// triangulated, copied onto the top, and the region filled with columns of wedges, one
// per base triangle and layer.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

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

}  // namespace
