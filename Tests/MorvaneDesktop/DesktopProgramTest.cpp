// The desktop program as a user meets it: the real Morvane on a private X server (Xvfb,
// Qt's X11 platform), driven by keys only. It opens the bundled two-storey house, walks
// the navigation tree down to the walls, edits a wall of each storey, undoes and redoes
// the second edit, saves under new names, starts a new project, reopens the saved one
// from the recent files and leaves a screenshot of its main window in the build folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MvInputPages.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"
#include "DesktopFolderTest.h"
#include "X11Session.h"
#include "ZKFileBytes.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;

// The thickness of a wall of a storey as the Walls/Columns page lists them.
double thickness_in(const fs::path& file, int storey, int row) {
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  if (!opened) return -1.0;
  const std::vector<Mv_Topology_Wall*> walls = mv_storey_walls(doc, storey);
  return row < static_cast<int>(walls.size()) ? walls[row]->thickness : -1.0;
}

class DesktopProgram : public mv_desktop_test::DesktopFolderTest {
 protected:
  DesktopProgram() : DesktopFolderTest("mv_desktop_") {}

  // Save As through the menu (Alt+F, A) and the file dialog.
  void save_as(Window main, const std::string& name) {
    user.focus(main);
    user.key("f", {"Alt_L"});
    user.key("a");
    const Window dialog = user.find_window("Save file", 10s);
    ASSERT_NE(dialog, 0u) << "no Save file dialog";
    user.focus(dialog);
    user.key("a", {"Control_L"});
    user.type((folder / name).string());
    user.key("Return");
    const std::string stem = fs::path(name).stem().string();
    ASSERT_TRUE(user.wait_for_title(main, stem + " - Morvane", 10s)) << user.title_of(main);
    ASSERT_TRUE(fs::exists(folder / name));
    // The dialog's window is gone; the keyboard goes back to the main window.
    user.focus(main);
  }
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
  // The storey box (storey 1), the table, its first wall's thickness.
  user.key("Tab");
  user.key("Tab");
  user.key("Home", {"Control_L"});
  user.keys("Right", 2);
  enter_value("0.41");
  save_as(main, "before.mrv");

  // A second later the second storey's third wall.
  user.pause(1200ms);
  user.focus(main);
  user.key("Tab", {"Shift_L"});
  user.key("Down");
  user.key("Tab");
  user.key("Home", {"Control_L"});
  user.keys("Down", 2);
  user.keys("Right", 2);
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
  user.focus(main);
  user.key("n", {"Control_L"});
  ASSERT_TRUE(user.wait_for_title(main, "Untitled - Morvane", 10s)) << user.title_of(main);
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

}  // namespace
