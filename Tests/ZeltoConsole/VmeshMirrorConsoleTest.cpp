// Mirroring requests in an engine input through the console host with the real
// libraries: dropped and weak requests reach the engine's error stream with their
// numbered texts and the job goes on; an incompatible interface ends it.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

class VmeshMirrorConsoleTest : public ConsoleJobTest {};

// Three rectangles: surface 1 on x in [1, 3], surface 2 its mirror image about x = 0,
// surface 3 a translate with a vertex fixed inside it.
const char* const kRectangles =
    "  VERTEX 1 XYZ 1 0 0\n  VERTEX 2 XYZ 3 0 0\n  VERTEX 3 XYZ 3 2 0\n  VERTEX 4 XYZ 1 2 0\n"
    "  VERTEX 11 XYZ -1 0 0\n  VERTEX 12 XYZ -3 0 0\n  VERTEX 13 XYZ -3 2 0\n  VERTEX 14 XYZ -1 2 0\n"
    "  VERTEX 21 XYZ 1 3 0\n  VERTEX 22 XYZ 3 3 0\n  VERTEX 23 XYZ 3 5 0\n  VERTEX 24 XYZ 1 5 0\n"
    "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
    "  CURVE 11 VERTEX 11 12\n  CURVE 12 VERTEX 12 13\n  CURVE 13 VERTEX 14 13\n  CURVE 14 VERTEX 11 14\n"
    "  CURVE 21 VERTEX 21 22\n  CURVE 22 VERTEX 22 23\n  CURVE 23 VERTEX 24 23\n  CURVE 24 VERTEX 21 24\n"
    "  SURFACE 1 CURVE 1 4 3 2\n";

TEST_F(VmeshMirrorConsoleTest, DroppedAndWeakRequestsAreReportedAndTheJobGoesOn) {
  const std::string text = std::string("TASK DIMENSION 3\nVMESH_GENERATE \"\"\n") + kRectangles +
                           "  SURFACE 2 CURVE 11 14 13 12 MIRROR 1 WEAK\n"
                           "  SURFACE 3 CURVE 21 24 23 22 MIRROR 1\n"
                           "  VERTEX 30 FIXED SURFACE 3 UV 0.5 0.5\n"
                           "  OUTPUT NO VERTEX 1 2 3 4 11 12 13 14 21 22 23 24 30 CURVE 1 2 3 4 11 12 13 14 \\\n"
                           "    21 22 23 24 SURFACE 1 2 3 // no element groups\n"
                           "vmesh_end\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string err = job_file("job.err"), msg = job_file("job.msg");
  EXPECT_NE(err.find("Mirroring request on surface 3 ignored due to incompatibility to surface 1"), std::string::npos)
      << err;
  EXPECT_NE(err.find("Possible element quality degradation due to weak surface/patch/shell mirroring"),
            std::string::npos);
  EXPECT_NE(msg.find("Program finished"), std::string::npos) << msg;
}

TEST_F(VmeshMirrorConsoleTest, AnIncompatibleInterfaceEndsTheJob) {
  const std::string text = std::string("TASK DIMENSION 3\nVMESH_GENERATE \"\"\n") + kRectangles +
                           "  SURFACE 3 CURVE 21 24 23 22\n"
                           "  VERTEX 30 FIXED SURFACE 3 UV 0.5 0.5\n"
                           "  INTERFACE 7 TYPE SURFACE 1 3\n"
                           "vmesh_end\n";
  EXPECT_NE(run(text), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Surfaces 1 and 3 forming interface 7 are not compatible"), std::string::npos) << err;
  EXPECT_NE(err.find("Program terminated"), std::string::npos) << err;
}

}  // namespace
