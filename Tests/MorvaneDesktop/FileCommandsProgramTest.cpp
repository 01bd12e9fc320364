// The file commands of the real program under a private X server, keys only: Open from
// the untouched new project the program starts with asks nothing, nor from a project
// that was opened and looked at only; the file opened is left unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DesktopSession.h"
#include "X11Session.h"
#include "ZKFileBytes.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;

class FileCommandsProgram : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_file_commands_");
    fs::copy_file(kExample, folder / "house.mrv");
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }
  // File Open (Ctrl+O); the open dialog, when it comes, gets the house.
  bool open_house(Window main) {
    user.focus(main);
    user.key("o", {"Control_L"});
    const Window dialog = user.find_window("Open file", 10s);
    if (dialog == 0) return false;
    user.focus(dialog);
    user.key("a", {"Control_L"});
    user.type((folder / "house.mrv").string());
    user.key("Return");
    return user.wait_for_title(main, "house - Morvane", 20s);
  }
};

TEST_F(FileCommandsProgram, OpenAsksOnlyAboutRealChanges) {
  const std::string house = zk_test::file_bytes(folder / "house.mrv");
  auto program = start({});
  Window main = user.find_window("Untitled - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.pause(500ms);
  // Looked at only: the open dialog comes at once, no question before it.
  user.focus(main);
  user.key("o", {"Control_L"});
  const Window first = user.find_window("Morvane", 3s);
  if (first != 0) {
    EXPECT_TRUE(user.screenshot(first, (kBuildFolder / "morvane_open_at_start.png").string()));
    user.focus(first);
    user.key("n");
  }
  EXPECT_EQ(first, 0u) << "a question before the open dialog";
  Window dialog = user.find_window("Open file", 10s);
  ASSERT_NE(dialog, 0u);
  user.focus(dialog);
  user.key("Escape");
  user.pause(500ms);

  // The house opened and looked at only: Open again asks nothing either.
  ASSERT_TRUE(open_house(main));
  user.focus(main);
  user.keys("Down", 3);
  user.pause(500ms);
  user.focus(main);
  user.key("o", {"Control_L"});
  const Window question = user.find_window("Morvane", 3s);
  if (question != 0) {
    user.focus(question);
    user.key("n");
  }
  EXPECT_EQ(question, 0u) << "a question before the open dialog";
  dialog = user.find_window("Open file", 10s);
  ASSERT_NE(dialog, 0u);
  user.focus(dialog);
  user.key("Escape");
  user.pause(500ms);
  user.close(main);
  if (const Window box = user.find_window("Morvane", 3s)) {
    user.focus(box);
    user.key("n");
  }
  EXPECT_EQ(program->wait_for_exit(20s), 0);
  EXPECT_EQ(zk_test::file_bytes(folder / "house.mrv"), house);
}

}  // namespace
