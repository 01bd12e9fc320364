// MATERIAL commands for the elastic materials of the basic material library, loaded by
// DLL, through the console host: the frame links' input, a rejected Poisson's ratio and
// an unregistered TYPE end the run with their messages.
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

class ElasticMaterialConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("zk_console_elastic_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  int run(const std::string& text) {
    const fs::path input = folder / "job.inp";
    std::ofstream(input) << text;
    const int status = zk::platform::run_program(console, {"/silent", input.string()}, &output);
    msg = read_text(folder / "job.msg") + read_text(folder / "job.err");
    return status;
  }
  fs::path folder;
  std::string output, msg;
};

const char* const kLoad = "DLL TYPE \"ZKMaterials_Basic\" LOAD\n";

TEST_F(ElasticMaterialConsoleTest, FrameLinkMaterialReads) {
  const std::string input = std::string(kLoad) +
                            "MATERIAL ID 1000000 NAME \"\" TYPE \"ZK3DElastIsotropic\"\n"
                            "   E 3e+10 \n"
                            "   MU 0.0 \n"
                            "MATERIAL ID 2 TYPE \"ZKPlaneStressElastIsotropic\"\n"
                            "   E 30000 MU 0.4999 IDEALISATION plane_stress\n"
                            "MATERIAL ID 2 TYPE \"ZKPlaneStressElastIsotropic\" POISSON 0.2\n";
  EXPECT_EQ(run(input), 0) << msg;
}

struct BadMaterial {
  const char* lines;
  const char* message;
};

TEST_F(ElasticMaterialConsoleTest, BadMaterialsEndTheRunWithTheirMessage) {
  const BadMaterial cases[] = {
      {"MATERIAL ID 1 TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.5\n", "Illegal real number: 0.5"},
      {"MATERIAL ID 1 TYPE \"ZK3DElastIsotropic\" E 0\n", "Illegal real number: 0"},
      {"MATERIAL ID 1 TYPE \"ZK3DElastIsotropc\" E 30000\n", "Illegal (unregistered) entity: ZK3DElastIsotropc"},
  };
  for (const BadMaterial& c : cases) {
    EXPECT_EQ(run(std::string(kLoad) + c.lines), 1) << c.lines;
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.lines << "\n" << msg;
  }
}

}  // namespace
