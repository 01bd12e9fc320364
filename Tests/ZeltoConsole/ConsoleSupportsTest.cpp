// Load cases with rigid bodies, inverse rigid bodies and complex supports and loads
// through the console host: a correct input runs, malformed items end the run with the
// syntax error at their line and word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConsoleTestSupport.h"

namespace fs = std::filesystem;

namespace {

using zk_console_test::read_text;

using ConsoleSupportsTest = zk_console_test::ConsoleJobTest;

const char* kModel =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 2 1  3 -2 1  4 -2 -1  5 2 -1\n"
    "LOAD CASE 1 NAME \"FLOOR\"\n";

TEST_F(ConsoleSupportsTest, TiesAndComplexItemsAreRead) {
  const std::string text = std::string(kModel) +
                           "  SUPPORT SIMPLE NODE 2 DOF 1 VALUE 0.0\n"
                           "  RIGID_BODY MASTER_ID 1 SLAVE_SELECTION \"FLOOR_NODES\" FIX_DOFS 35 RELEASE_DOFS 32\n"
                           "  INVERSE_RIGID_BODY SLAVE_ID 1 MASTER_SELECTION \"FLOOR_NODES\" FIX_DOFS 3\n"
                           "    MASTER_WEIGHT 0.25 0.25 0.25 0.25\n"
                           "  SUPPORT COMPLEX SLAVE NODE 3 DOF 2 MASTER NODE 4 DOF 2 * 0.5 NODE 5 DOF 2 * 0.5\n"
                           "  LOAD COMPLEX VALUE 10 SLAVE NODE 1 DOF 1 NODE 2 DOF 1\n"
                           "LOAD CASE 2 SUPPORT SLAVE 4 DOF 1 MASTER 5 DOF 1 * 1.0\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  EXPECT_EQ(read_text(folder / "job.msg").find("Exc:"), std::string::npos) << read_text(folder / "job.msg");
}

TEST_F(ConsoleSupportsTest, MalformedItemsEndTheRunAtTheirWord) {
  struct Case {
    const char* item;
    const char* word;
  };
  const Case cases[] = {
      {"  RIGID_BODY MASTER_ID 1 SLAVE_SELECTION \"S\" FIX_DOFS x\n", "x"},
      {"  INVERSE_RIGID_BODY SLAVE_ID 1 MASTER_SELECTION S\n", "S"},
      {"  SUPPORT COMPLEX SLAVE 2 DOF 1 MASTER 1 DOF 1 * y\n", "y"},
      {"  LOAD COMPLEX VALUE 1 SLAVE 2 DOF q\n", "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(run(std::string(kModel) + c.item), 1) << output;
    const std::string msg = read_text(folder / "job.msg");
    EXPECT_NE(msg.find("ZKInpFExc: Syntax error reading ZELTO input, line: 4, file: " + input.string() +
                       ", data being processed:\n" + c.word),
              std::string::npos)
        << msg;
  }
}

}  // namespace
