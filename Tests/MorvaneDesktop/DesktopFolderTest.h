// The fixture of the desktop program's tests: a private X server and a folder of the
// test's own holding a copy of the bundled house, the program's settings and its
// temporary files; the program is started in that folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "X11Session.h"

namespace mv_desktop_test {

inline const std::filesystem::path kExample =
    std::filesystem::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";
inline const std::string kProgram = ZK_BIN_DIR "/Morvane";
inline const std::filesystem::path kBuildFolder = std::filesystem::path(ZK_BIN_DIR) / "..";

class DesktopFolderTest : public ::testing::Test {
 protected:
  // Lower case only: the tests type these paths.
  explicit DesktopFolderTest(std::string prefix) : prefix(std::move(prefix)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    fs::create_directories(folder / "tmp");
    project = folder / "TwoStoreyHouse.mrv";
    fs::copy_file(kExample, project);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::unique_ptr<Program> start(const std::vector<std::string>& args) {
    return std::make_unique<Program>(
        server, kProgram, args,
        std::vector<std::pair<std::string, std::string>>{{"XDG_CONFIG_HOME", (folder / "config").string()},
                                                         {"TMPDIR", (folder / "tmp").string()}},
        folder.string());
  }

  std::string prefix;
  std::filesystem::path folder, project;
  XServer server;
  User user{server};
};

}  // namespace mv_desktop_test
