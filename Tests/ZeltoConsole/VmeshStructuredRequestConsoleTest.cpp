// Structured-meshing requests of a VMESH_GENERATE block run through the console host: a
// mapped box whose prescribed counts meet in one interval record, a request that cannot
// hold dropped with its numbered warning while the job goes on, and a box region extruded
// from the base the mesher chooses.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

class VmeshStructuredRequestConsoleTest : public ConsoleJobTest {};

TEST_F(VmeshStructuredRequestConsoleTest, MappedBoxSettlesItsCountsAndDropsWhatCannotHold) {
  const std::string map = " MAP YES\n";
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"\"\n"
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
      "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
      "CURVE 1 VERTEX 1 2 COUNT 4\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
      "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7 COUNT 6\nCURVE 8 VERTEX 5 8\n"
      "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
      "SURFACE 1 CURVE 1 4 3 2" + map + "SURFACE 2 CURVE 5 8 7 6" + map + "SURFACE 3 CURVE 1 9 5 10" + map +
      "SURFACE 4 CURVE 3 12 7 11" + map + "SURFACE 5 CURVE 4 9 8 12" + map +
      "SURFACE 6 CURVE 2 10 6 11 EQUIDISTANT\n"
      "OUTPUT NO VERTEX 1 2 3 4 5 6 7 8 CURVE 1 2 3 4 5 6 7 8 9 10 11 12 SURFACE 1 2 3 4 5 6 // no element groups\n"
      "vmesh_end\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string err = job_file("job.err"), msg = job_file("job.msg");
  // Curves 1 and 7 are opposite sides of faces 3 and 4 through 5: the larger count wins.
  EXPECT_NE(err.find("Prescribed number of edges on curve 1 modified from 4 to 6"), std::string::npos) << err;
  EXPECT_EQ(err.find("on curve 7 modified"), std::string::npos) << err;
  EXPECT_NE(err.find("Equidistant request on unstructured surface 6 ignored"), std::string::npos) << err;
  EXPECT_NE(err.find("Altogether 2 warnings have been generated"), std::string::npos) << err;
  EXPECT_NE(msg.find("Program finished"), std::string::npos) << msg;
}

// Two opposite sides of an unmapped square duplicate each other with their own counts.
// With quad-hexa support the duplication is one interval record: its larger count wins
// (reported for the side that had fewer) and a count far above what the size field gives
// refines the octree along the sides. Under -H no count is imposed on the group, so
// neither the reconciliation nor its reports happen.
TEST_F(VmeshStructuredRequestConsoleTest, DuplicatedSidesAreReconciledOnlyWithQuadHexaSupport) {
  struct Case {
    const char* what;
    const char* options;
    int count1, count3;
    bool modified, refined;
  };
  const Case cases[] = {
      {"unequal counts", "-d 0.2", 4, 6, true, false},
      {"unequal counts under -H", "-H -d 0.2", 4, 6, false, false},
      {"counts far above the size field", "-d 1", 20, 20, false, true},
      {"counts far above the size field under -H", "-H -d 1", 20, 20, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        std::string("TASK DIMENSION 3\nVMESH_GENERATE \"") + c.options + "\"\n" +
        "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
        "CURVE 1 VERTEX 1 2 COUNT " + std::to_string(c.count1) + "\nCURVE 2 VERTEX 2 3\n"
        "CURVE 3 VERTEX 4 3 COUNT " + std::to_string(c.count3) + " DUPLICATE 1\nCURVE 4 VERTEX 1 4\n"
        "SURFACE 1 CURVE 1 4 3 2\n"
        "OUTPUT NO VERTEX 1 2 3 4 CURVE 1 2 3 4 SURFACE 1 // no element groups\n"
        "vmesh_end\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string err = job_file("job.err");
    EXPECT_EQ(err.find("Prescribed number of edges on curve 1 modified from 4 to 6") != std::string::npos, c.modified)
        << err;
    EXPECT_EQ(err.find("on curve 3 modified"), std::string::npos) << err;
    EXPECT_EQ(err.find("Octree refined due to the mesh transition") != std::string::npos, c.refined) << err;
    EXPECT_NE(job_file("job.msg").find("Program finished"), std::string::npos);
  }
}

// Six quadrilateral faces and no named base: face 1 is chosen, its opposite face 2 is the
// top; an extrusion with a fixed vertex inside is withdrawn and the job goes on.
TEST_F(VmeshStructuredRequestConsoleTest, BoxRegionExtrudesFromTheBaseItChooses) {
  const std::string box =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
      "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
      "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
      "CURVE 9 VERTEX 1 5 COUNT 3\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
      "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\nSURFACE 3 CURVE 1 9 5 10\n"
      "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11\n";
  // The block has no element groups: its entities give no elements.
  const std::string quiet =
      "OUTPUT NO VERTEX 1 2 3 4 5 6 7 8 9 CURVE 1 2 3 4 5 6 7 8 9 10 11 12 SURFACE 1 2 3 4 5 6 REGION 1\n";
  ASSERT_EQ(run("TASK DIMENSION 3\nVMESH_GENERATE \"\"\n" + box +
                "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 EXTRUDE\n" + quiet + "vmesh_end\n"),
            0)
      << output << job_file("job.err");
  std::string err = job_file("job.err");
  EXPECT_NE(err.find("Surface 1 chosen as extrusion base of region 1"), std::string::npos) << err;
  EXPECT_EQ(err.find("not extrudable"), std::string::npos) << err;
  EXPECT_NE(job_file("job.msg").find("Program finished"), std::string::npos);

  ASSERT_EQ(run("TASK DIMENSION 3\nVMESH_GENERATE \"\"\n" + box +
                "VERTEX 9 XYZ 0.5 0.5 0.5\nREGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 FIXED VERTEX 9 EXTRUDE SURFACE 1\n" +
                quiet + "vmesh_end\n"),
            0)
      << output << job_file("job.err");
  err = job_file("job.err");
  EXPECT_NE(err.find("Extrusion request in region 1 ignored due to the fixed vertex 9"), std::string::npos) << err;
  EXPECT_NE(job_file("job.msg").find("Program finished"), std::string::npos);
}

}  // namespace
