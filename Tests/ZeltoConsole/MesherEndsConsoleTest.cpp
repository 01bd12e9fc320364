// Mesher inputs that once ran without end or took the machine's memory, from the inputs in
// MesherEnds/: each run ends with its exit status and, where it fails, its numbered
// message, on one and on eight threads. The run is bounded in address space and in time
// only so that a fault shows as a failed test instead of a stopped suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace fs = std::filesystem;

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::read_text;

const fs::path kInputs = fs::path(ZK_TEST_INPUTS).parent_path() / "ZeltoConsole" / "MesherEnds";

struct EndCase {
  const char* what;
  const char* input;      // in MesherEnds/
  const char* companion;  // a file the input names, copied beside it ("" for none)
  int status;
  const char* expected;  // in the error file when the run fails, else in the message file
};

const EndCase kCases[] = {
    // The far parts of the elements impose nothing (their sizes grow by half the distance
    // they are moved into the octree box): the run finishes.
    {"BackgroundMeshNodeFarOutside", "far_node.inp", "far_node.bgm", 0, "Program finished"},
    // A size below the normal doubles is refused as the statements refuse one.
    {"UniformSizeSubnormal", "uniform_subnormal.inp", "", 1, "Floating point number expected (option u)"},
    // Surfaces of a unit cube at 1e-6 ask for 1e12 nodes each: no octree holds them.
    {"RegionSizeFarBelowTheModel", "region_size.inp", "", 1, "Mesh node limit reached"},
    // A boundary curve of weight 0 in the middle of its polygon stands still at its ends, and
    // a quarter circle between two vertices at one point runs out and back: the surface's
    // curvature sizes would shrink without end towards those points. The curve is refused
    // once the input is read, at the point where it stands still.
    {"ZeroWeightInABoundaryCurve", "weight_zero.inp", "", 1, "Bad parameterization of curve 1 at t = 0.000000"},
    {"BoundaryCurveBetweenVerticesAtOnePoint", "coincident_ends.inp", "", 1,
     "Bad parameterization of curve 1 at t = 0.500000"},
    // A boundary curve whose first polygon point repeats its first vertex stands still there.
    {"BoundaryCurveWithADoubledEndPoint", "doubled_end.inp", "", 1, "Bad parameterization of curve 1 at t = 0.000000"},
};

class MesherEndsTest : public ConsoleJobTest, public ::testing::WithParamInterface<EndCase> {
 protected:
  MesherEndsTest() : ConsoleJobTest(true) {}
  int run_bounded(const std::string& text) {
    std::ofstream(input) << text;
    return zk::platform::run_program("prlimit", {"--as=8589934592", "--", "timeout", "300", zk_console_test::console(),
                                                 "/silent", input.string()},
                                     &output);
  }
};

TEST_P(MesherEndsTest, RunEndsWithItsMessage) {
  const EndCase& c = GetParam();
  const std::string text = read_text(kInputs / c.input);
  ASSERT_FALSE(text.empty()) << kInputs / c.input;
  if (c.companion[0] != '\0') fs::copy_file(kInputs / c.companion, folder / c.companion);
  for (const int threads : {1, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const int status = run_bounded("NUM_THREADS " + std::to_string(threads) + "\n" + text);
    const std::string errors = job_file("job.err"), messages = job_file("job.msg");
    EXPECT_EQ(status, c.status) << output << errors;
    EXPECT_NE((c.status == 0 ? messages : errors).find(c.expected), std::string::npos) << messages << errors;
    EXPECT_EQ(output.find("terminate called"), std::string::npos) << output;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, MesherEndsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.what; });

}  // namespace
