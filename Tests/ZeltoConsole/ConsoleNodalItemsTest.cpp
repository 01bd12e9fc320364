// Nodal and load-case result items through the console host: the coordinates that JOINT
// registers, the structural model's displacements and reactions before any step, and
// the support rows of a load case, written by output requests into the .out file.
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

class ConsoleNodalItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("zk_console_nodal_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  int run(const std::string& text) {
    input = folder / "job.inp";
    std::ofstream(input) << text;
    return zk::platform::run_program(console, {"/silent", input.string()}, &output);
  }
  fs::path folder, input;
  std::string output;
};

TEST_F(ConsoleNodalItemsTest, CoordinatesDisplacementsAndSupportRows) {
  const char* text =
      "TASK DIMENSION 2\n"
      "JOINT COORDINATES 1 0 0  12 2.5 1\n"
      "LOAD CASE 1 NAME \"BASE\"\n"
      "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0 NODE 12 DOF 2 VALUE -0.01\n"
      "OUTPUT LOCATION NODES DATA LIST \"CURRENT_NODAL_COORDINATES\" \"DISPLACEMENTS\" \"REACTIONS\" END\n"
      "OUTPUT LOCATION LOAD_CASES DATA LIST \"SUPPORT_SLAVE_NODES\" END\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  const std::string out = read_text(folder / "job.out");
  // Node 12 at (2.5, 1); nothing has moved yet.
  EXPECT_NE(out.find("Description: Current nodal coordinates"), std::string::npos) << out;
  EXPECT_NE(out.find("   12        2.5         1. \n"), std::string::npos) << out;
  EXPECT_NE(out.find("Description: Nodal coordinates change"), std::string::npos) << out;
  EXPECT_NE(out.find("   12         0.         0. \n"), std::string::npos) << out;
  // The dofs are not numbered before a step: no node carries a reaction, and a request
  // whose item has data nowhere writes no table.
  EXPECT_EQ(out.find("Output data for request: REACTIONS"), std::string::npos) << out;
  // The support rows: name, kind, node, dof, no functions, default type and reaction
  // output, the value.
  EXPECT_NE(out.find("Description: Slave nodes for Simple, SimpleList and Complex nodal supports"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Load   B.C.  Item Load Name    Type Slave Node  Slave Dof      IncrF      TotFn       Type"
                     "      Out_R  LHS value \n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("    1     2     1      BASE  Simple         12          2          0          0          0"
                     "          0      -0.01 \n"),
            std::string::npos)
      << out;
}

}  // namespace
