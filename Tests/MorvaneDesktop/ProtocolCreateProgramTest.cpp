// The complex protocol with all steps, created from the Print statement page of the real
// Morvane under a private X server on the bundled house after its batch assessment (which
// stores the results). While the protocol is written, a progress window is up and the
// main window keeps answering: a click on another page of the navigation tree shows that
// page; Cancel there stops the writing. The time from Create to the program's message is
// printed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DesktopSession.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;
const std::string kProgram = ZK_BIN_DIR "/Morvane";

// The pixels of the page area (right of the navigation tree, below the building view)
// that differ between two pictures of the main window.
int changed_page_pixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int changed = 0;
  for (int y = a.height() * 3 / 5; y < a.height(); ++y)
    for (int x = a.width() / 4; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return changed;
}

class ProtocolCreate : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_protocol_");
    fs::copy_file(kExample, folder / "house.mrv");
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    // The batch assessment stores the results of the sixteen pushovers and the static
    // analysis in the project.
    // Its settings apart: the desktop's start gets the window placement of the tests.
    fs::create_directories(folder / "batch");
    const std::string command = "cd '" + folder.string() + "' && env -u DISPLAY XDG_CONFIG_HOME='" +
                                (folder / "batch").string() + "' TMPDIR='" + (folder / "tmp").string() + "' '" +
                                kProgram + "' house.mrv /batch_execute > batch.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "see " << (folder / "batch.txt");
  }
};

TEST_F(ProtocolCreate, TheComplexProtocolIsWrittenWhileTheWindowAnswers) {
  auto program = start({(folder / "house.mrv").string()});
  const Window main = user.find_window("house - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  user.pause(500ms);
  // The tree finds "Print statement" by its first letters; thirteen enabled boxes, two
  // radio buttons and Brief protocol lead to Complex protocol, then Create.
  user.type("print");
  user.pause(800ms);
  user.keys("Tab", 17);
  user.key("space");
  user.key("Tab");

  // Cancel in the progress window stops the writing: no protocol, no message.
  user.key("space");
  Window progress = user.find_window("Print statement", 60s);
  ASSERT_NE(progress, 0u) << "no progress window while the protocol is written";
  user.focus(progress);
  user.key("Escape");
  bool stopped = false;
  for (auto waited = 0ms; waited < 20s && !stopped; waited += 100ms) {
    stopped = user.find_window("Print statement", 0ms) == 0;
    if (!stopped) user.pause(100ms);
  }
  EXPECT_TRUE(stopped) << "Cancel did not stop the protocol";
  EXPECT_EQ(user.find_window("Morvane", 2s), 0u) << "a message after Cancel";

  // Create again, to the end.
  user.focus(main);
  const auto started = std::chrono::steady_clock::now();
  user.key("space");
  progress = user.find_window("Print statement", 60s);
  ASSERT_NE(progress, 0u) << "no progress window while the protocol is written";
  EXPECT_TRUE(user.screenshot(progress, (kBuildFolder / "morvane_protocol_progress.png").string()));
  const QImage print_page = user.capture(main);
  std::printf("main window %d x %d\n", print_page.width(), print_page.height());
  // Another page from the navigation tree: the item at the tree's top (the tree, scrolled
  // to "Print statement" at its end, shows one of the input pages there).
  user.click(main, 80, 62);
  bool answered = false;
  for (auto waited = 0ms; waited < 20s && !answered; waited += 100ms) {
    answered = changed_page_pixels(print_page, user.capture(main)) > 2000;
    if (!answered) user.pause(100ms);
  }
  EXPECT_TRUE(answered) << "the main window did not show the other page";
  EXPECT_NE(user.find_window("Print statement", 0ms), 0u) << "the protocol was written before the page showed";
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_page_while_protocol.png").string()));

  const Window box = user.find_window("Morvane", 600s);
  ASSERT_NE(box, 0u) << "no message at the end of the protocol";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("complex protocol with all steps: %.1f s from Create to the message\n", seconds);
  RecordProperty("protocol_seconds", std::to_string(seconds));
  user.pause(500ms);
  user.focus(box);
  user.key("Return");
  EXPECT_EQ(user.find_window("Print statement", 2s), 0u) << "the progress window stayed";
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
}

}  // namespace
