// The fixture of the desktop tests that start from the bundled house: the test's own
// folder holds a copy of it beside the program's settings and temporary files.
#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "DesktopSession.h"

namespace mv_desktop_test {

// The bundled house saved to the file with only the analyses of the flags switched on; a
// step_length above 0 fixes the pushovers' step length (in metres) and keeps it from growing.
bool write_example_with_analyses(const std::filesystem::path& to, std::initializer_list<int> flags,
                                 double step_length = 0.0);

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

  // Calculate page: Erase analyses (Return to its box), Run analyses (Return: derive the
  // mesh first).
  void erase_and_run_analyses(Window main) {
    using namespace std::chrono_literals;
    user.focus(main);
    user.type("calculate");
    user.pause(800ms);
    user.key("Tab");
    user.key("Tab");
    user.key("space");
    ASSERT_TRUE(answer("Return", 10s)) << "no box after Erase analyses";
    user.focus(main);
    user.key("Tab", {"Shift_L"});
    user.key("space");
    ASSERT_TRUE(answer("Return", 10s)) << "no question whether to derive the mesh";
  }

  std::string prefix;
  std::filesystem::path project;
};

}  // namespace mv_desktop_test
