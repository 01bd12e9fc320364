// The fixture of the desktop tests that start from the bundled house: the test's own
// folder holds a copy of it beside the program's settings and temporary files.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "DesktopSession.h"

class CDorsellDoc;

namespace mv_desktop_test {

// The bundled house saved to the file with only the analyses of the flags switched on; a
// step_length above 0 fixes the pushovers' step length (in metres) and keeps it from growing.
bool write_example_with_analyses(const std::filesystem::path& to, std::initializer_list<int> flags,
                                 double step_length = 0.0);
// The bundled house's building without its mesh and analyses (an edit on its pages asks
// nothing), changed by the function and saved to the file.
bool write_example_building(const std::filesystem::path& to, const std::function<void(CDorsellDoc&)>& change = {});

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

  // The analyses of the file computed by the program's batch run.
  void run_batch(const std::filesystem::path& file) {
    using namespace std::chrono_literals;
    auto batch = start({file.string(), "/batch_execute", "/ignore_time", "/analysis_workers=1"});
    ASSERT_EQ(batch->wait_for_exit(240s), 0) << "the batch run failed";
  }
  // Calculate page: Erase analyses (Return to its box).
  void erase_analyses(Window main) {
    using namespace std::chrono_literals;
    user.focus(main);
    user.type("calculate");
    user.pause(800ms);
    user.key("Tab");
    user.key("Tab");
    user.key("space");
    ASSERT_TRUE(answer("Return", 10s)) << "no box after Erase analyses";
    user.focus(main);
  }
  // File New (Ctrl+N) with the first code annex of its dialog, then OK; the title then
  // names the untitled project and the keyboard is back in the main window.
  void new_project(Window main) {
    using namespace std::chrono_literals;
    user.focus(main);
    user.key("n", {"Control_L"});
    const Window annex = user.find_window("Use country specific code annex for", 10s);
    ASSERT_NE(annex, 0u) << "no code annex dialog";
    user.focus(annex);
    user.key("Down");
    user.key("Tab");
    user.key("space");
    ASSERT_TRUE(user.wait_for_title(main, "Untitled - Morvane", 10s)) << user.title_of(main);
    user.focus(main);
  }
  // Erase analyses, then Run analyses (Return: derive the mesh first).
  void erase_and_run_analyses(Window main) {
    ASSERT_NO_FATAL_FAILURE(erase_analyses(main));
    run_erased_analyses();
  }
  // Run analyses, from the Calculate page that Erase analyses leaves, the mesh derived
  // first (Yes to the question).
  void run_erased_analyses() {
    using namespace std::chrono_literals;
    user.key("Tab", {"Shift_L"});
    user.key("space");
    // The run the answer starts keeps the program busy to its end: the answer waits only
    // for its box to close, so that the caller meets the run while it lasts.
    const pid_t watched = user.watched_process();
    user.wait_for_idle(0);
    const bool answered = answer("Return", 10s);
    user.wait_for_idle(watched);
    ASSERT_TRUE(answered) << "no question whether to derive the mesh";
  }

  std::string prefix;
  std::filesystem::path project;
};

}  // namespace mv_desktop_test
