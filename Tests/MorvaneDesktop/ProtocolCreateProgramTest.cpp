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

// From the navigation tree to the Create button of the Print statement page with the
// complex protocol chosen: the tree finds "Print statement" by its first letters;
// thirteen enabled boxes, two radio buttons and Brief protocol lead to Complex protocol.
void to_complex_create(mv_desktop_test::User& user, Window main) {
  user.focus(main);
  user.type("print");
  user.pause(800ms);
  user.keys("Tab", 17);
  user.key("space");
  user.key("Tab");
}

// Waits until the window with the title is gone.
bool gone(mv_desktop_test::User& user, const std::string& title, std::chrono::milliseconds limit) {
  for (auto waited = 0ms; waited < limit; waited += 100ms) {
    if (user.find_window(title, 0ms) == 0) return true;
    user.pause(100ms);
  }
  return false;
}

TEST_F(ProtocolCreate, TheComplexProtocolIsWrittenWhileTheWindowAnswers) {
  auto program = start({(folder / "house.mrv").string()});
  const Window main = user.find_window("house - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  user.pause(500ms);
  to_complex_create(user, main);

  // Escape in the progress window while the protocol is written stops the writing: the
  // progress window goes, no protocol, no message. Once the text is laid into the
  // protocol window the protocol is no longer stopped: the progress window stays and the
  // protocol ends with its message. From outside only the outcome tells which of the two
  // Escape met; it is pressed as soon as the progress window shows, early in the writing,
  // so the writing is met unless the program stalls, and then it is tried again.
  bool cancelled = false;
  for (int attempt = 1; attempt <= 3 && !cancelled; ++attempt) {
    user.focus(main);
    // The program is busy while it writes: Create and Escape do not wait for it to idle,
    // which would let the writing end first.
    user.wait_for_idle(-1);
    user.key("space");
    const Window progress = user.find_window("Print statement", 60s);
    ASSERT_NE(progress, 0u) << "no progress window while the protocol is written";
    user.focus(progress);
    user.key("Escape");
    user.wait_for_idle(program->process());
    ASSERT_TRUE(gone(user, "Print statement", 600s)) << "the progress window stayed";
    // A click in the navigation tree shows another page unless a message is up: the
    // message of a protocol that was not stopped comes before the click is taken.
    const QImage print_page = user.capture(main);
    user.click(main, 80, 62);
    Window box = 0;
    bool answered = false;
    for (auto waited = 0ms; waited < 60s && box == 0 && !answered; waited += 100ms) {
      box = user.find_window("Morvane", 0ms);
      answered = box == 0 && changed_page_pixels(print_page, user.capture(main)) > 2000;
      if (box == 0 && !answered) user.pause(100ms);
    }
    ASSERT_TRUE(box != 0 || answered) << "neither a message nor the other page after Escape";
    if (box != 0) {
      std::printf("attempt %d: Escape came while the protocol was shown; it was not stopped\n", attempt);
      user.focus(box);
      user.key("Return");
      ASSERT_TRUE(gone(user, "Morvane", 10s)) << "the message stayed";
      continue;
    }
    cancelled = true;
    std::printf("attempt %d: Escape stopped the writing\n", attempt);
    EXPECT_EQ(user.find_window("Morvane", 0ms), 0u) << "a message after Cancel";
    to_complex_create(user, main);
    // The keys have waited for the program to idle: a message would be up by now.
    EXPECT_EQ(user.find_window("Morvane", 0ms), 0u) << "a message after Cancel";
  }
  EXPECT_TRUE(cancelled) << "Escape never came while the protocol was written";

  // Create again, to the end.
  user.focus(main);
  const auto started = std::chrono::steady_clock::now();
  user.wait_for_idle(-1);
  user.key("space");
  Window progress = user.find_window("Print statement", 60s);
  ASSERT_NE(progress, 0u) << "no progress window while the protocol is written";
  // Its picture once the program has painted it.
  bool shot = false;
  for (auto waited = 0ms; waited < 20s && !shot; waited += 100ms) {
    shot = user.screenshot(progress, (kBuildFolder / "morvane_protocol_progress.png").string());
    if (!shot) user.pause(100ms);
  }
  EXPECT_TRUE(shot) << "the progress window was not painted";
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
  user.wait_for_idle(program->process());
  user.pause(500ms);
  user.focus(box);
  user.key("Return");
  EXPECT_EQ(user.find_window("Print statement", 2s), 0u) << "the progress window stayed";
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
}

}  // namespace
