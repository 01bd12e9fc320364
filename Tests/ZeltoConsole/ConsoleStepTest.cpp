// Steps run through the console host: the load cases of a step are checked before its
// solution (a bad rigid body ends the run), the named output requests are written after
// every step and the step items can be printed afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/RunProgram.h"

namespace fs = std::filesystem;

namespace {

const std::string console = ZK_BIN_DIR "/ZeltoConsole";

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ConsoleStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("zk_console_step_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  int run(const std::string& text) {
    std::ofstream(folder / "job.inp") << text;
    return zk::platform::run_program(console, {"/silent", (folder / "job.inp").string()}, &output);
  }
  fs::path folder;
  std::string output;
};

const char* kModel =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 2 1  3 -2 1\n";

// A rigid body tying no dof is accepted by LOAD CASE and refused when its step runs.
TEST_F(ConsoleStepTest, StepChecksItsLoadCases) {
  const std::string text = std::string(kModel) +
                           "LOAD CASE 1 NAME \"L\"\n"
                           "  RIGID_BODY MASTER_ID 1 SLAVE_SELECTION \"FLOOR_NODES\" FIX_DOFS 0\n"
                           "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  EXPECT_EQ(run(text), 1) << output;
  const std::string msg = read_text(folder / "job.msg") + read_text(folder / "job.err");
  EXPECT_NE(msg.find("Invalid fixed_dofs_decoration: 0 specified, in support id: 1, load case id 1, name: L"),
            std::string::npos)
      << msg;
  // Without the step the same input runs.
  EXPECT_EQ(run(std::string(kModel) + "LOAD CASE 1 NAME \"L\"\n"
                                      "  RIGID_BODY MASTER_ID 1 SLAVE_SELECTION \"FLOOR_NODES\" FIX_DOFS 0\n"),
            0)
      << output << read_text(folder / "job.msg");
}

// Step ids count from 1: a range that reaches 0 or below is refused before any step is
// stored.
TEST_F(ConsoleStepTest, StepIdRangeBelowOneIsRefused) {
  for (const char* range : {"0 TO 2", "-1"}) {
    const std::string text = std::string(kModel) + "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n" +
                             "STEP ID " + range + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
    EXPECT_EQ(run(text), 1) << range << output;
    const std::string err = read_text(folder / "job.err");
    EXPECT_NE(err.find("Illegal integer number: " + std::string(range[0] == '0' ? "0" : "-1")), std::string::npos)
        << range << err;
  }
}

// Two steps: the named request prints the model time after each (1, then 2); STEP_ID
// answers the interval just run and ELAPSED_CPU_TIME has a row per step.
TEST_F(ConsoleStepTest, NamedRequestsAfterEveryStep) {
  const std::string text = std::string(kModel) +
                           "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n"
                           "OUTPUT NAME \"TIMES\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 1 TO 1 END\n"
                           "STEP ID 1 TO 2 STATIC NAME \"push\" LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION GLOBAL DATA LIST \"STEP_ID\" END\n"
                           "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"ELAPSED_CPU_TIME\" END\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  const std::string out = read_text(folder / "job.out");
  const std::string dashes(95, '-');
  size_t at = 0;
  for (const char* time : {"0.", "1.", "2."}) {
    const std::string table = std::string("\nOutput data for request: STEP_CONVERGENCE\nDescription: Step convergence\n");
    at = out.find(table, at);
    ASSERT_NE(at, std::string::npos) << time << out;
    const size_t row = out.find("      Time \n       sec \n" + std::string(10 - std::string(time).size(), ' ') + time +
                                    " \n",
                                at);
    ASSERT_NE(row, std::string::npos) << time << out;
    at = row;
  }
  EXPECT_NE(out.find("Description: push\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Steps from   Steps to   Steps by \n                                 \n"
                     "         1          2          1 \n"),
            std::string::npos)
      << out;
  const size_t cpu = out.find("   Id       Step  CPU(Step)  CPU(Tot.) \nUnits       None        Sec        Sec \n");
  ASSERT_NE(cpu, std::string::npos) << out;
  EXPECT_NE(out.find("\n    1          1 ", cpu), std::string::npos) << out;
  EXPECT_NE(out.find("\n    2          2 ", cpu), std::string::npos) << out;
}

// Step ids up to the largest integer: the range ends at its bound (a cursor that stepped
// past it would wrap around and never end).
TEST_F(ConsoleStepTest, StepIdsAtTheIntegerLimitEnd) {
  struct Case {
    const char* range;
    const char* interval;  // the STEP_ID row
    int steps;
  };
  const Case cases[] = {
      {"2147483647", "2147483647 2147483647          1 ", 1},
      {"2147483646 TO 2147483647", "2147483646 2147483647          1 ", 2},
      // The internal indices run downwards here, from 2 by the largest step: one step.
      {"2147483647 STATIC LOAD CASE 1 * 1.0 EXECUTE\nSTEP ID 2147483646 TO 2147483647 BY 2147483647",
       "2147483646 2147483647 2147483647 ", 1},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(kModel) + "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n" +
                             "STEP ID " + c.range + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n" +
                             "OUTPUT LOCATION GLOBAL DATA LIST \"STEP_ID\" END\n"
                             "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"ELAPSED_CPU_TIME\" END\n";
    ASSERT_EQ(run(text), 0) << c.range << output << read_text(folder / "job.err");
    const std::string out = read_text(folder / "job.out");
    EXPECT_NE(out.find(std::string("\n") + c.interval + "\n"), std::string::npos) << c.range << out;
    const size_t cpu = out.find("   Id       Step  CPU(Step)  CPU(Tot.) \n");
    ASSERT_NE(cpu, std::string::npos) << out;
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(out.find("\n    " + std::to_string(k) + " ", cpu) != std::string::npos, k <= c.steps)
          << c.range << " row " << k << out;
  }
}

}  // namespace
