// SET commands of the structural model run through the console with the real libraries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/RunProgram.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string, so a missing job file shows up as a failed
// search in the caller.
std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StructuresSetConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running in parallel out of each other's folders.
    folder_ = fs::temp_directory_path() /
              ("zk_set_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  int run(const std::string& input) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes
    // job.inp before the console is started.
    std::ofstream(folder_ / "job.inp") << input;
    return zk::platform::run_program(ZK_BIN_DIR "/ZeltoConsole", {(folder_ / "job.inp").string()}, &output_);
  }
  fs::path folder_;
  std::string output_;
};

TEST_F(StructuresSetConsole, MixedKeywordsRunToTheEnd) {
  // The first SET ends at the line break and the other two with a semicolon, so both endings are
  // exercised.
  EXPECT_EQ(run("SET ARC-LENGTH STEP_LENGTH 0.5 ITERATION 40 LINE-SEARCH\n"
                "SET RELATIVE STEP_STOP_DISPLACEMENT ERROR FACTOR 1000 REPORT_LOCATION_STEP 250 ;\n"
                "SET NORMALIZE_EIGENVECTORS NO NUMBER_OF_EIGENVALS 5 ;\n"),
            0)
      << output_ << read_text(folder_ / "job.err");
}

TEST_F(StructuresSetConsole, StopFactorWithOneWordIsSyntaxError) {
  // Here FACTOR directly follows STEP_STOP_DISPLACEMENT, without the ERROR used in the mixed test.
  // The message check below keeps an unrelated non-zero exit from passing.
  EXPECT_NE(run("SET ITERATION 20 STEP_STOP_DISPLACEMENT FACTOR 10 ;\n"), 0);
  const std::string err = read_text(folder_ / "job.msg");
  EXPECT_NE(err.find("Syntax error reading ZELTO input"), std::string::npos) << err;
}

TEST_F(StructuresSetConsole, UnknownCommandIsSyntaxError) {
  EXPECT_NE(run("SET ARC-LENGTH ;\nNOT_A_COMMAND\n"), 0);
  const std::string err = read_text(folder_ / "job.msg");
  EXPECT_NE(err.find("Syntax error reading ZELTO input"), std::string::npos) << err;
}

}  // namespace
