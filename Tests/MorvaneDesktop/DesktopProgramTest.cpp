// The desktop program as a user meets it: the real Morvane on a private X server (Xvfb,
// Qt's X11 platform), driven by keys and clicks. It opens the bundled two-storey house,
// walks the navigation tree down to the walls, edits a wall of each storey, undoes and
// redoes the second edit, saves under new names, starts a new project, reopens the saved
// one from the recent files; and it runs the analyses from the Calculate page, paused
// and closed while the engine works. Screenshots of the main window go to the build folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QSize>

#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopFolderTest.h"
#include "Pages/MvInputPages.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"
#include "X11Session.h"
#include "ZKFileBytes.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;

// A wall of a storey (its row among the storey's walls): its thickness and its row on
// the Walls/Columns page, which lists all walls in the project's order.
struct StoreyWall {
  double thickness = -1.0;
  int page_row = -1;
};
StoreyWall wall_in(const fs::path& file, int storey, int row) {
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  const std::vector<Mv_Topology_Wall*> walls = mv_storey_walls(doc, storey);
  if (!opened || row >= static_cast<int>(walls.size())) return {};
  StoreyWall w;
  w.thickness = walls[row]->thickness;
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    if (mv_list_at<Mv_Topology_Wall>(doc.walls, i) == walls[row]) w.page_row = i;
  return w;
}
double thickness_in(const fs::path& file, int storey, int row) { return wall_in(file, storey, row).thickness; }

// Where the main window (1100 x 760 at its first start) has the Calculate page's Pause
// button, from its bottom right corner, and the height of its status bar.
constexpr int kPauseFromRight = 68, kPauseFromBottom = 136, kStatusBar = 20;
// The tree's items "Walls/Columns" and "Calculate".
constexpr int kTreeItemX = 90, kWallsItemY = 364, kCalculateItemY = 517;

QImage strip(const QImage& image, int from_bottom, int height) {
  return image.copy(0, image.height() - from_bottom, image.width(), height);
}

class DesktopProgram : public mv_desktop_test::DesktopFolderTest {
 protected:
  DesktopProgram() : DesktopFolderTest("mv_desktop_") {}

  // Types a value into the focused table cell; the change guard's question, when the
  // project holds a mesh or results, is answered Yes.
  void enter_value(const std::string& value) {
    user.type(value);
    user.key("Return");
    if (const Window question = user.find_window("Morvane", 1500ms)) {
      user.focus(question);
      user.key("Return");
    }
    user.pause(300ms);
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

};

TEST_F(DesktopProgram, OpensTheExampleEditsUndoesSavesAndReopens) {
  const double original = thickness_in(project, 1, 2);
  ASSERT_GT(original, 0.0);
  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);

  // Down the tree from "Analysis information": the group items hand their selection to
  // their first page, so the twelfth step reaches "Walls/Columns" under "Topology".
  user.keys("Down", 12);
  // The table, the first storey's first wall's width (its thickness).
  const StoreyWall first = wall_in(project, 0, 0), third = wall_in(project, 1, 2);
  ASSERT_GE(first.page_row, 0);
  ASSERT_GE(third.page_row, 0);
  user.key("Tab");
  user.key("Home", {"Control_L"});
  user.keys("Down", first.page_row);
  user.key("Right");
  enter_value("0.41");
  save_as(main, "before.mrv");

  // A second later the second storey's third wall.
  user.pause(1200ms);
  // The keyboard is back in the table.
  user.focus(main);
  user.key("Home", {"Control_L"});
  user.keys("Down", third.page_row);
  user.key("Right");
  enter_value("0.52");
  user.pause(1200ms);
  user.key("z", {"Control_L"});
  user.pause(500ms);
  save_as(main, "after_undo.mrv");
  user.key("y", {"Control_L"});
  user.pause(500ms);
  save_as(main, "after_redo.mrv");

  // The undo gave back the saved state byte for byte; the redo the second edit.
  EXPECT_TRUE(zk_test::file_bytes(folder / "after_undo.mrv") == zk_test::file_bytes(folder / "before.mrv"));
  EXPECT_TRUE(zk_test::file_bytes(folder / "after_redo.mrv") != zk_test::file_bytes(folder / "before.mrv"));
  EXPECT_DOUBLE_EQ(thickness_in(folder / "before.mrv", 0, 0), 0.41);
  EXPECT_DOUBLE_EQ(thickness_in(folder / "after_undo.mrv", 1, 2), original);
  EXPECT_DOUBLE_EQ(thickness_in(folder / "after_redo.mrv", 1, 2), 0.52);
  EXPECT_DOUBLE_EQ(thickness_in(folder / "after_redo.mrv", 0, 0), 0.41);

  // A new project, then the saved one again from the recent files (Alt+F, F, 1).
  ASSERT_NO_FATAL_FAILURE(new_project(main));
  user.key("f", {"Alt_L"});
  user.key("f");
  user.key("1");
  ASSERT_TRUE(user.wait_for_title(main, "after_redo - Morvane", 10s)) << user.title_of(main);
  user.keys("Down", 12);
  user.pause(500ms);
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_main_window.png").string()));

  // Closed as a window manager closes it: nothing is modified, so no question.
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);
  // The bundled example was opened, never written.
  EXPECT_TRUE(zk_test::file_bytes(project) == zk_test::file_bytes(kExample));
}

TEST_F(DesktopProgram, AWorkingFolderThatCannotBeEnteredIsAWarningBoxAtTheStart) {
  auto program = start({project.string(), "-D", "/no/such/folder"});
  // The box of the start-up comes before the main window; OK lets the start go on.
  const Window warning = user.find_window("Morvane", 30s);
  ASSERT_NE(warning, 0u) << "no warning box";
  EXPECT_EQ(user.find_window("TwoStoreyHouse - Morvane", 0ms), 0u);
  EXPECT_TRUE(user.screenshot(warning, (kBuildFolder / "morvane_working_folder_warning.png").string()));
  user.focus(warning);
  user.key("Return");
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);
}

TEST_F(DesktopProgram, TheProgressIsPaintedPauseHoldsTheEngineAndClosingStopsTheRun) {
  // The analyses in turn: side by side the whole run takes a few seconds, less than this
  // test needs to watch, pause and resume it before it closes the window.
  auto program = start({project.string(), "/analysis_workers=1"});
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
