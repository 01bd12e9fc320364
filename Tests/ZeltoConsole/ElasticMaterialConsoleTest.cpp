// MATERIAL commands for the elastic materials of the basic material library, loaded by
// DLL, through the console host: the frame links' input, a rejected Poisson's ratio and
// an unregistered TYPE end the run with their messages; the material output table shows
// the defaults in the model's units.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
    out = read_text(folder / "job.out");
    return status;
  }
  // The words of the table row of material id in the MATERIAL output (none when missing).
  std::vector<std::string> material_row(int id) const {
    const std::size_t table = out.find("Output data for request: MATERIAL\n");
    if (table == std::string::npos) return {};
    const std::string start = "\n    " + std::to_string(id) + " ";
    const std::size_t line = out.find(start, table);
    if (line == std::string::npos) return {};
    std::istringstream in(out.substr(line + 1, out.find('\n', line + 1) - line - 1));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  }
  fs::path folder;
  std::string output, msg, out;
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

// The material output table shows the defaults in the model's units: 210 GPa and 7850
// kg/m^3 are 2.1e11 Pa and 7850 kg/m^3 in N, m, kg, and 210000 MPa and
// 7850 * 1e-3 ton / (1e3 mm)^3 = 7.85e-9 ton/mm^3 in N, mm, ton; a Poisson's ratio of
// 0.4999 is kept as given. The row holds id, name (left out when empty), E, MU, RHO,
// ALPHA, DAMP M, DAMP K.
TEST_F(ElasticMaterialConsoleTest, DefaultsFollowTheModelUnits) {
  struct Case {
    const char* units;
    const char* density_unit;
    double E, rho;
  };
  const Case cases[] = {
      {"UNITS FORCE \"N\" LENGTH \"m\" MASS \"kg\"\n", "kg/m^3", 2.1e11, 7850.0},
      {"UNITS FORCE \"N\" LENGTH \"mm\" MASS \"ton\"\n", "ton/mm^3", 2.1e5, 7.85e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    const std::string input = std::string("TASK DIMENSION 3\n") + c.units + kLoad +
                              "MATERIAL ID 1 TYPE \"ZK3DElastIsotropic\"\n"
                              "MATERIAL ID 2 NAME \"links\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.4999\n"
                              "OUTPUT LOCATION MATERIALS DATA LIST \"MATERIAL\" END\n";
    ASSERT_EQ(run(input), 0) << msg;
    EXPECT_NE(out.find(c.density_unit), std::string::npos) << out;
    const std::vector<std::string> first = material_row(1);
    ASSERT_EQ(first.size(), 7u) << out;
    EXPECT_NEAR(std::stod(first[1]), c.E, c.E * 1e-6);
    EXPECT_NEAR(std::stod(first[2]), 0.3, 1e-12);
    EXPECT_NEAR(std::stod(first[3]), c.rho, c.rho * 1e-6);
    EXPECT_NEAR(std::stod(first[4]), 1.2e-5, 1e-17);
    const std::vector<std::string> second = material_row(2);
    ASSERT_EQ(second.size(), 8u) << out;
    EXPECT_EQ(second[1], "links");
    EXPECT_NEAR(std::stod(second[2]), 30000.0, 1e-9);
    EXPECT_NEAR(std::stod(second[3]), 0.4999, 1e-12);
    EXPECT_NEAR(std::stod(second[4]), c.rho, c.rho * 1e-6);
  }
}

}  // namespace
