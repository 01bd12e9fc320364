// The application shell as a user meets it in the real Morvane on a private X server:
// the view toolbar's pictures, the About box, the navigation tree's double clicks (the
// project information, a new concrete, the brick catalogue) and the "Import DXF" item that
// opens its dialog when selected; then the language menu: "Numbers of strings" relabels
// the windows at once, is kept for the next start, and English brings the texts back;
// the Settings menu's "Set views" shows its modal dialog and changes nothing.
// The pictures go into the build folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "App/RegistryKey.h"
#include "DesktopFolderTest.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

// The 1100 x 760 main window: the toolbar's strip, and the rows of the fully opened tree,
// 17 pixels apart from y = 58.
constexpr int kToolbarTop = 20, kToolbarHeight = 28, kToolbarWidth = 1000;
constexpr int kTreeX = 90;
enum Row { ANALYSIS_INFORMATION = 1, BRICKS = 6, CONCRETE = 8, IMPORT_DXF = 17, WALLS = 18 };
int row_y(Row row) { return 58 + 17 * row; }

class DesktopAppShell : public mv_desktop_test::DesktopFolderTest {
 protected:
  DesktopAppShell() : DesktopFolderTest("mv_desktop_shell_") {}

  Window open() {
    program = start({project.string()});
    const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
    if (main != 0) user.focus(main);
    return main;
  }
  // A dialog of that title, its picture kept when named, closed with Escape.
  bool dismiss(const std::string& title, const std::string& picture = "") {
    const Window dialog = user.find_window(title, 10s);
    if (dialog == 0) return false;
    user.pause(300ms);
    if (!picture.empty()) EXPECT_TRUE(user.screenshot(dialog, (kBuildFolder / picture).string())) << picture;
    user.focus(dialog);
    user.key("Escape");
    for (auto waited = 0ms; waited < 5s && user.find_window(title, 100ms) != 0; waited += 100ms) user.pause(100ms);
    return user.find_window(title, 100ms) == 0;
  }
  void double_click(Window main, Row row) {
    user.focus(main);
    user.click(main, kTreeX, row_y(row), true);
  }
  // Help, About; the box's title says the language.
  bool about_box_titled(Window main, const std::string& title, const std::string& picture = "") {
    user.focus(main);
    user.key("h", {"Alt_L"});
    user.key("a");
    return dismiss(title, picture);
  }
  // Settings, Language: Up from the menu's start reaches its last item, "Numbers of
  // strings"; "e" the English one.
  void choose_language(Window main, const std::string& key) {
    user.focus(main);
    user.key("s", {"Alt_L"});
    user.key("l");
    user.pause(300ms);
    user.key(key);
    if (key == "Up") user.key("Return");
    user.pause(500ms);
  }
  int stored_language() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const int language = read_program_language();
    if (old != nullptr)
      ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    return language;
  }
  void close(Window main) {
    user.close(main);
    // A changed project is not saved.
    answer("n", 3s);
    EXPECT_EQ(program->wait_for_exit(20s), 0);
  }

  std::unique_ptr<mv_desktop_test::Program> program;
};

TEST_F(DesktopAppShell, TheTreesDoubleClicksOpenTheirDialogsAndTheAboutBoxNamesTheProgram) {
  const Window main = open();
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.pause(1500ms);
  const QImage window = user.capture(main);
  ASSERT_FALSE(window.isNull());
  const QImage toolbar = window.copy(0, kToolbarTop, kToolbarWidth, kToolbarHeight);
  EXPECT_TRUE(toolbar.save(QString::fromStdString((kBuildFolder / "morvane_toolbar_icons.png").string())));
  // Pictures in colour, not the lettered grey boxes of before.
  long coloured = 0;
  for (int y = 0; y < toolbar.height(); ++y)
    for (int x = 290; x < toolbar.width(); ++x) {
      const QRgb p = toolbar.pixel(x, y);
      coloured += std::abs(qRed(p) - qBlue(p)) > 60 || std::abs(qGreen(p) - qBlue(p)) > 60 ? 1 : 0;
    }
  EXPECT_GT(coloured, 200) << "the toolbar shows coloured pictures";

  EXPECT_TRUE(about_box_titled(main, "About Morvane", "morvane_about_box.png")) << "no About box";

  double_click(main, ANALYSIS_INFORMATION);
  EXPECT_TRUE(dismiss("Analysis information", "morvane_tree_analysis_information.png"))
      << "no project information dialog";
  double_click(main, CONCRETE);
  EXPECT_TRUE(dismiss("Concrete")) << "no dialog of a new concrete";
  double_click(main, BRICKS);
  EXPECT_TRUE(dismiss("Bricks")) << "no brick catalogue";
  // A single click on "Import DXF" opens the import dialog.
  user.focus(main);
  user.click(main, kTreeX, row_y(IMPORT_DXF));
  EXPECT_TRUE(dismiss("Import DXF")) << "selecting Import DXF opened no dialog";
  // A single click on another page opens nothing.
  user.focus(main);
  user.click(main, kTreeX, row_y(WALLS));
  EXPECT_EQ(user.find_window("Import DXF", 1s), 0u);
  close(main);
}

TEST_F(DesktopAppShell, TheLanguageMenuRelabelsTheWindowsAndIsKeptForTheNextStart) {
  Window main = open();
  ASSERT_NE(main, 0u) << "the main window did not appear";
  ASSERT_TRUE(about_box_titled(main, "About Morvane"));
  choose_language(main, "Up");
  EXPECT_EQ(stored_language(), 1092);
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_language_numbers.png").string()));
  EXPECT_TRUE(about_box_titled(main, "(30756)About Morvane")) << "the Help menu was not relabelled";
  // The tree finds its pages under their new labels.
  double_click(main, ANALYSIS_INFORMATION);
  EXPECT_TRUE(dismiss("(30002)Analysis information")) << "the tree was not relabelled";
  close(main);

  main = open();
  ASSERT_NE(main, 0u);
  EXPECT_TRUE(about_box_titled(main, "(30756)About Morvane")) << "the language was not kept";
  choose_language(main, "e");
  EXPECT_EQ(stored_language(), 2057);
  EXPECT_TRUE(about_box_titled(main, "About Morvane")) << "English did not come back";
  double_click(main, ANALYSIS_INFORMATION);
  EXPECT_TRUE(dismiss("Analysis information"));
  close(main);
}

TEST_F(DesktopAppShell, SetViewsShowsItsModalDialogAndChangesNothing) {
  const Window main = open();
  ASSERT_NE(main, 0u) << "the main window did not appear";
  const auto set_views = [&] {
    user.focus(main);
    user.key("s", {"Alt_L"});
    user.key("v");
    return user.find_window("Set views", 10s);
  };
  Window dialog = set_views();
  ASSERT_NE(dialog, 0u) << "Settings, Set views opened no dialog";
  user.pause(300ms);
  EXPECT_TRUE(user.screenshot(dialog, (kBuildFolder / "morvane_set_views.png").string()));
  // Modal: the main window's menu does not answer while it is open.
  user.focus(main);
  user.key("h", {"Alt_L"});
  user.key("a");
  EXPECT_EQ(user.find_window("About Morvane", 1s), 0u) << "the frame took keys under the dialog";
  // OK (Return) closes it; so does Cancel (Escape) the next time.
  user.focus(dialog);
  user.key("Return");
  for (auto waited = 0ms; waited < 5s && user.find_window("Set views", 100ms) != 0; waited += 100ms)
    user.pause(100ms);
  EXPECT_EQ(user.find_window("Set views", 100ms), 0u) << "OK left the dialog open";
  dialog = set_views();
  ASSERT_NE(dialog, 0u) << "the dialog did not open a second time";
  EXPECT_TRUE(dismiss("Set views")) << "Cancel left the dialog open";
  // The project is as it was: closing asks nothing.
  user.close(main);
  EXPECT_FALSE(answer("n", 3s)) << "the dialog changed the project";
  EXPECT_EQ(program->wait_for_exit(20s), 0);
}

}  // namespace
