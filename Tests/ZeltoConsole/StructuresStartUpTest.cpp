// Start-up of the structural library with each plug-in module missing in turn: the job
// runs from a program folder that holds the console and links to every library but one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/RunProgram.h"

namespace fs = std::filesystem;
namespace zp = zk::platform;

namespace {

const char* const kPlugIns[] = {"ZKElements_2D_Basic",    "ZKElements_3D_Basic", "ZKElements_2D_Extended",
                                "ZKElements_3D_Extended", "ZKMaterials_Basic",   "ZKMaterials_Extended_A"};
const char kWarning[] = "Warning: Loading of one or more required DLLs failed";

struct StartUpCase {
  int missing;               // index into kPlugIns
  std::vector<int> loaded;   // the plug-ins that load (by index)
};

// Expected from the loading order: a missing optional module is skipped, a missing
// required one stops the sequence (ZKElements_3D_Basic also needs ZKElements_2D_Basic).
const StartUpCase kCases[] = {
    {0, {}},
    {1, {0, 2, 3, 4, 5}},
    {2, {0, 1, 3, 4, 5}},
    {3, {0, 1, 2, 4, 5}},
    {4, {0, 1, 2, 3}},
    {5, {0, 1, 2, 3, 4}},
};

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StructuresStartUp : public ::testing::TestWithParam<StartUpCase> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("zk_startup_" + std::to_string(::getpid()) + "_" +
                                           std::to_string(GetParam().missing));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_P(StructuresStartUp, LoadsThePlugInsInOrder) {
  const StartUpCase& c = GetParam();
  const fs::path bin = ZK_BIN_DIR;
  // The console is copied so that its folder is the program folder; libraries are linked.
  fs::copy_file(bin / "ZeltoConsole", folder_ / "ZeltoConsole");
  const std::string skipped = std::string("lib") + kPlugIns[c.missing] + "64.so";
  for (const auto& entry : fs::directory_iterator(bin)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".so" || name == skipped) continue;
    fs::create_symlink(entry.path(), folder_ / name);
  }
  std::ofstream(folder_ / "job.inp") << "EMPTY\n";
  std::string output;
  const int status = zp::run_program("/usr/bin/env", {"LD_DEBUG=files", (folder_ / "ZeltoConsole").string(),
                                                      (folder_ / "job.inp").string()},
                                     &output);
  EXPECT_EQ(status, 0) << output;
  // A notice goes to the message file (and is logged in the error file).
  const std::string messages = read_text(folder_ / "job.msg");
  const size_t first = messages.find(kWarning);
  if (c.missing == 0 || c.missing == 4) {
    ASSERT_NE(first, std::string::npos) << messages;
    EXPECT_EQ(messages.find(kWarning, first + 1), std::string::npos) << "warning given twice";
  } else {
    EXPECT_EQ(first, std::string::npos) << messages;
  }
  // The dynamic loader reports every library it initialises.
  for (int i = 0; i < 6; ++i) {
    const std::string init = std::string("calling init: ") + (folder_ / (std::string("lib") + kPlugIns[i] + "64.so")).string();
    const bool expected = std::find(c.loaded.begin(), c.loaded.end(), i) != c.loaded.end();
    const bool found = output.find(init) != std::string::npos;
    EXPECT_EQ(found, expected) << kPlugIns[i];
  }
}

INSTANTIATE_TEST_SUITE_P(EachMissing, StructuresStartUp, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(kPlugIns[info.param.missing]); });

}  // namespace
