// The PUSHOVER_ANALYSIS command run through the console with the real libraries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/RunProgram.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error, so a missing output file
// surfaces only when a caller's search finds nothing.
std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PushoverConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep the folders of tests running at the same time apart.
    folder_ = fs::temp_directory_path() /
              ("zk_po_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by a killed run could otherwise supply stale output
    // files to the checks.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  int run(const std::string& input) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // job before the console reads it.
    std::ofstream(folder_ / "job.inp") << input;
    return zk::platform::run_program(ZK_BIN_DIR "/ZeltoConsole", {(folder_ / "job.inp").string()}, &output_);
  }
  fs::path folder_;
  std::string output_;
};

TEST_F(PushoverConsole, ParametersReadAndTheirItemIsInTheRegister) {
  // The second command carries only IS_ACTIVE 1, after the first has given every parameter with
  // IS_ACTIVE 0.
  const std::string input =
      "TASK NAME \"t\" DIMENSION 2\n"
      "PUSHOVER_ANALYSIS IS_ACTIVE 0 FORCE_MONITOR_NAME \"LD_DIAGRAM_VALUE_Y\" GAMMA_FACTOR 1.3\n"
      "  MASS_NORM 250.0 PERIOD_T_B 0.15 PERIOD_T_C 0.5 PERIOD_T_D 2.0 ACCEL_GROUND 2.4\n"
      "  STOREY_NODES_IDS 1 5 9 VERTICAL_AXIS_ID 2 STOREY_DLS_COEFF 0.004 ;\n"
      "PUSHOVER_ANALYSIS IS_ACTIVE 1 ;\n"
      "OUTPUT FILE_OPEN \"" + (folder_ / "po.txt").string() + "\" LOCATION GLOBAL DATA LIST \"PUSHOVER_ANALYSIS_PARAMS\" ITEM 1 TO 1 END\n"
      "OUTPUT FILE_CLOSE\n";
  ASSERT_EQ(run(input), 0) << output_ << read_text(folder_ / "job.err");
  const std::string table = read_text(folder_ / "po.txt");
  EXPECT_NE(table.find("Output data for request: PUSHOVER_ANALYSIS_PARAMS"), std::string::npos) << table;
  EXPECT_NE(table.find("Description: Pushover Analysis parameters"), std::string::npos) << table;
  // The match spans three lines, so the row starting with 1 must directly follow the heading and
  // unit lines.
  EXPECT_NE(table.find("ACTIV \n NONE \n    1 "), std::string::npos) << table;
}

TEST_F(PushoverConsole, ValueThatIsNoNumberIsSyntaxError) {
  // Any nonzero status passes; the message below ties the failure to the word given for MASS_NORM.
  EXPECT_NE(run("PUSHOVER_ANALYSIS IS_ACTIVE 0 MASS_NORM heavy ;\n"), 0);
  const std::string err = read_text(folder_ / "job.msg");
  EXPECT_NE(err.find("Syntax error reading ZELTO input"), std::string::npos) << err;
}

}  // namespace
