// An analysis run from the desktop as a user meets it: the real Morvane on a private X
// server runs the bundled two-storey house from its Calculate page. While the engine
// works the window keeps painting its progress; Pause holds the engine (the status bar
// stands still) while the window still answers the mouse; closing the window stops the
// run and the project file stays as it was. Screenshots go to the build folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QSize>

#include <filesystem>
#include <string>

#include "X11Session.h"
#include "ZKFileBytes.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";
const std::string kProgram = ZK_BIN_DIR "/Morvane";
const fs::path kBuildFolder = fs::path(ZK_BIN_DIR) / "..";

// Where the main window (1100 x 760 at its first start) has the Calculate page's Pause
// button, from its bottom right corner, and the height of its status bar.
constexpr int kPauseFromRight = 68, kPauseFromBottom = 136, kStatusBar = 20;
// The tree's items "Walls/Columns" and "Calculate".
constexpr int kTreeItemX = 90, kWallsItemY = 364, kCalculateItemY = 517;

QImage strip(const QImage& image, int from_bottom, int height) {
  return image.copy(0, image.height() - from_bottom, image.width(), height);
}

class DesktopRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_desktop_run_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    fs::create_directories(folder / "tmp");
    project = folder / "TwoStoreyHouse.mrv";
    fs::copy_file(kExample, project);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }
  void TearDown() override { fs::remove_all(folder); }

  std::unique_ptr<mv_desktop_test::Program> start(const std::vector<std::string>& args) {
    return std::make_unique<mv_desktop_test::Program>(
        server, kProgram, args,
        std::vector<std::pair<std::string, std::string>>{{"XDG_CONFIG_HOME", (folder / "config").string()},
                                                         {"TMPDIR", (folder / "tmp").string()}},
        folder.string());
  }
  // Answers the program's box with a key; false when none appears or it stays open.
  bool answer(const std::string& key, std::chrono::milliseconds limit = 10s) {
    const Window box = user.find_window("Morvane", limit);
    if (box == 0) return false;
    user.pause(300ms);
    user.focus(box);
    user.key(key);
    for (auto waited = 0ms; waited < 5s; waited += 100ms) {
      if (user.find_window("Morvane", 0ms) != box) return true;
      user.pause(100ms);
    }
    return false;
  }
  // The status bar with the engine's task and location.
  QImage status_bar(Window main) { return strip(user.capture(main), kStatusBar, kStatusBar); }
  // Waits until the status bar shows something else than the picture.
  bool status_changes(Window main, const QImage& from, std::chrono::milliseconds limit) {
    for (auto waited = 0ms; waited < limit; waited += 250ms) {
      user.pause(250ms);
      if (status_bar(main) != from) return true;
    }
    return false;
  }
  void click_pause(Window main) {
    const QSize size = user.size_of(main);
    user.click(main, size.width() - kPauseFromRight, size.height() - kPauseFromBottom);
  }

  fs::path folder, project;
  mv_desktop_test::XServer server;
  mv_desktop_test::User user{server};
};

TEST_F(DesktopRun, TheProgressIsPaintedPauseHoldsTheEngineAndClosingStopsTheRun) {
  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  // The tree finds "Calculate" by its first letters.
  user.type("calculate");
  user.pause(800ms);
  // Erase analyses first, so that every analysis runs (the second button the keyboard
  // reaches; Stop, Stop all and Pause are disabled), then Run analyses.
  user.key("Tab");
  user.key("Tab");
  user.key("space");
  ASSERT_TRUE(answer("Return")) << "no box after Erase analyses";
  user.focus(main);
  const QImage idle = status_bar(main);
  user.key("Tab", {"Shift_L"});
  user.key("space");
  // The example keeps no mesh: the run asks to derive it (Yes is the default).
  ASSERT_TRUE(answer("Return")) << "no question whether to derive the mesh";

  // While the engine runs the window paints: the status bar follows the engine's reports.
  ASSERT_TRUE(status_changes(main, idle, 60s)) << "the status bar never showed the run";
  user.pause(1500ms);
  const QImage running = status_bar(main);
  EXPECT_TRUE(status_changes(main, running, 10s)) << "the progress stood still while the engine ran";
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_analysis_running.png").string()));

  // Pause: the engine stays at its next report, so the status bar stands still...
  click_pause(main);
  user.pause(1500ms);
  const QImage paused = status_bar(main);
  EXPECT_FALSE(status_changes(main, paused, 3s)) << "the engine went on while paused";
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_analysis_paused.png").string()));
  // ...while the window answers: a click on "Walls/Columns" in the tree shows that page
  // and the building, a click on "Calculate" brings the Calculate page back.
  const QImage calculate_page = user.capture(main);
  user.click(main, kTreeItemX, kWallsItemY);
  user.pause(1s);
  EXPECT_NE(user.capture(main), calculate_page) << "the paused window did not show the page clicked";
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_analysis_paused_walls.png").string()));
  user.click(main, kTreeItemX, kCalculateItemY);
  user.pause(1s);
  EXPECT_EQ(status_bar(main), paused);

  // Resume: the reports go on.
  click_pause(main);
  EXPECT_TRUE(status_changes(main, paused, 10s)) << "the run did not resume";

  // Closing asks whether to abort the run (Yes); the engine's report of the stop is
  // acknowledged and the changes are not saved (No).
  user.close(main);
  ASSERT_TRUE(answer("y")) << "no question whether to abort the run";
  int answered_no = 0;
  for (int box = 0; box < 5 && program->alive(); ++box) {
    if (answer("n", 3s))
      ++answered_no;
    else
      answer("Return", 0ms);
  }
  EXPECT_EQ(answered_no, 1) << "the question whether to save the project";
  EXPECT_EQ(program->wait_for_exit(30s), 0) << "the program did not end after the run was stopped";
  EXPECT_TRUE(zk_test::file_bytes(project) == zk_test::file_bytes(kExample)) << "the project file changed";
}

}  // namespace
