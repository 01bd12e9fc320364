// The main window's place and size between starts: a first start writes the class
// library's default placement and opens there (its width held at the frame's minimum);
// a window moved and sized by the user opens there again at the next start; the
// profile's "WindowPos" text, when it is set, wins.
#include <gtest/gtest.h>

#include <QPoint>
#include <QSize>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DesktopFolderTest.h"
#include "MvSettingsFile.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class WindowPlacement : public mv_desktop_test::DesktopFolderTest {
 protected:
  WindowPlacement() : DesktopFolderTest("mv_placement_") { preset_placement = false; }

  fs::path settings() const { return folder / "config" / "Morvane" / "settings.ini"; }
  std::string settings_text() const {
    std::ifstream in(settings());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The program started on the project; the window's place and size once it is shown.
  struct Shown {
    QPoint position;
    QSize size;
  };
  Shown start_and_look(std::unique_ptr<mv_desktop_test::Program>& program, Window& main) {
    program = start({project.string()});
    main = user.find_window("TwoStoreyHouse - Morvane", 30s);
    if (main == 0) return {};
    user.pause(500ms);
    return {user.position_of(main), user.size_of(main)};
  }
  void close(std::unique_ptr<mv_desktop_test::Program>& program, Window main) {
    user.close(main);
    EXPECT_EQ(program->wait_for_exit(20s), 0);
  }
};

TEST_F(WindowPlacement, AFirstStartUsesTheDefaultsAndARestartKeepsTheUsersPlace) {
  std::unique_ptr<mv_desktop_test::Program> program;
  Window main = 0;
  Shown first = start_and_look(program, main);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  // 64, 64, 480, 592: 416 x 528, the width held at the minimum of 600.
  EXPECT_EQ(first.position, QPoint(64, 64));
  EXPECT_EQ(first.size, QSize(600, 528));
  const std::string written = settings_text();
  EXPECT_NE(written.find(std::string(mv_test::kWindowPlacementSection) + "\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Flags=dword:0\n"), std::string::npos) << written;
  EXPECT_NE(written.find("MainWindowRect=binary:" + mv_test::rect_hex(64, 64, 480, 592) + "\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("ShowCmd=dword:1\n"), std::string::npos) << written;

  // The user drags the window elsewhere and makes it larger, then quits.
  user.move_resize(main, 100, 90, 900, 640);
  close(program, main);
  EXPECT_NE(settings_text().find("MainWindowRect=binary:" + mv_test::rect_hex(100, 90, 1000, 730) + "\n"),
            std::string::npos)
      << settings_text();

  Shown again = start_and_look(program, main);
  ASSERT_NE(main, 0u);
  EXPECT_EQ(again.position, QPoint(100, 90));
  EXPECT_EQ(again.size, QSize(900, 640));
  close(program, main);
}

TEST_F(WindowPlacement, TheProfilesWindowPosWinsOverTheStoredPlace) {
  struct Case {
    const char* text;
    QPoint position;
    QSize size;
  };
  // Ten numbers place the window by their normal rectangle; fewer leave the stored place.
  const Case cases[] = {{"0,1,-1,-1,-1,-1,30,40,830,640", QPoint(30, 40), QSize(800, 600)},
                        {"0,1,-1,-1,-1,-1,30,40,830", QPoint(120, 110), QSize(700, 500)},
                        {"placed", QPoint(120, 110), QSize(700, 500)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove(settings());
    mv_test::preset_window_placement(folder / "config", 700, 500);
    {
      std::string text = settings_text();
      // The placement of the preset starts at 64, 64; this one at 120, 110.
      const std::string from = "MainWindowRect=binary:" + mv_test::rect_hex(64, 64, 764, 564);
      text.replace(text.find(from), from.size(), "MainWindowRect=binary:" + mv_test::rect_hex(120, 110, 820, 610));
      std::ofstream out(settings());
      out << text << "[Software\\HalvryVovovavoda\\Morvane\\DesktopLayout\\Morvane\\Settings]\nWindowPos=sz:" << c.text
          << "\n";
    }
    std::unique_ptr<mv_desktop_test::Program> program;
    Window main = 0;
    const Shown shown = start_and_look(program, main);
    ASSERT_NE(main, 0u);
    EXPECT_EQ(shown.position, c.position);
    EXPECT_EQ(shown.size, c.size);
    close(program, main);
  }
}

}  // namespace
