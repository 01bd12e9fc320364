// The fixture of the desktop tests that start from the bundled house: the test's own
// folder holds a copy of it beside the program's settings and temporary files.
#pragma once

#include <filesystem>
#include <string>

#include "DesktopSession.h"

namespace mv_desktop_test {

class DesktopFolderTest : public DesktopTest {
 protected:
  // Lower case only: the tests type these paths.
  explicit DesktopFolderTest(std::string prefix) : prefix(std::move(prefix)) {}

  void SetUp() override {
    make_folder(prefix);
    project = folder / "TwoStoreyHouse.mrv";
    std::filesystem::copy_file(kExample, project);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }

  std::string prefix;
  std::filesystem::path project;
};

}  // namespace mv_desktop_test
