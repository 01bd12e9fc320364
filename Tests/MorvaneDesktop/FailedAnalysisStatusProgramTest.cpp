// An analysis whose engine ends with an error, run from the Calculate page of the real
// Morvane on the private X server: the status bar names it with the engine's reason, the
// message number, its module and its text, as the batch run's line of the same project
// gives it, and the analysis's item in the tree is undecided (screenshot into the build
// folder).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "DesktopFolderTest.h"
#include "Platform/RunProgram.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "X11Session.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

// The status bar of the 1100 x 760 window: its height and the width its task pane leaves
// to the location pane on the right; the Calculate page's Error tab.
constexpr int kStatusBar = 20, kLocationPane = 160, kErrorTabX = 884, kErrorTabY = 62;

// The bundled house with its static analysis alone, whose first ceiling load has no
// partial factor: the engine refuses the frame the derivation makes of it.
bool write_failing_house(const fs::path& to) {
  if (!mv_desktop_test::write_example_with_analyses(to, {16})) return false;
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(to.c_str());
  ZKObject::data_restoring_in_progress = 0;
  auto* load = opened ? mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, 0) : nullptr;
  if (load == nullptr) return false;
  load->gamma_gs = NAN;
  return doc.save_document(to.c_str(), 0);
}

// The line's text after the words, up to its end.
std::string after(const std::string& text, const std::string& words) {
  const std::size_t at = text.find(words);
  if (at == std::string::npos) return {};
  const std::size_t from = at + words.size();
  return text.substr(from, text.find('\n', from) - from);
}

// The dark pixels of a picture (text drawn dark on a light ground), cut to the box they span.
QImage ink(const QImage& picture) {
  int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  QImage mask(right - left + 1, bottom - top + 1, QImage::Format_Mono);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) mask.setPixel(x - left, y - top, qGray(picture.pixel(x, y)) < 128 ? 1 : 0);
  return mask;
}

class FailedAnalysisStatus : public mv_desktop_test::DesktopFolderTest {
 protected:
  FailedAnalysisStatus() : DesktopFolderTest("mv_failed_status_") {}

  // The text as the program draws it on the same display, in the application's font, on
  // the ground of the bar (the anti-aliased edges blend with it).
  QImage drawn(const std::string& text, QRgb ground) {
    if (QGuiApplication::instance() == nullptr) {
      qputenv("DISPLAY", server.name().c_str());
      qputenv("QT_QPA_PLATFORM", "xcb");
      static int argc = 1;
      static char name[] = "text";
      static char* argv[] = {name, nullptr};
      gui = std::make_unique<QGuiApplication>(argc, argv);
    }
    const QString line = QString::fromStdString(text);
    const QFontMetrics metrics(QGuiApplication::font());
    QImage picture(metrics.horizontalAdvance(line) + 8, kStatusBar, QImage::Format_RGB32);
    picture.fill(ground);
    QPainter painter(&picture);
    painter.setFont(QGuiApplication::font());
    painter.setPen(Qt::black);
    painter.drawText(4, metrics.ascent() + 2, line);
    return picture;
  }
  // Whether the status bar's task pane shows the text: the same glyphs, pixel for pixel
  // but a few, as far as the pane shows it.
  bool status_shows(Window main, const std::string& text) {
    const QImage image = user.capture(main);
    if (image.isNull()) return false;
    const QImage bar = image.copy(0, image.height() - kStatusBar, image.width() - kLocationPane, kStatusBar);
    const QImage shown = ink(bar), expected = ink(drawn(text, bar.pixel(bar.width() - 1, 1)));
    if (shown.isNull() || expected.isNull() || shown.height() != expected.height()) return false;
    // A pane narrower than the line shows its beginning, and may cut its last glyph.
    if (shown.width() > expected.width() || shown.width() < std::min(expected.width(), bar.width() / 2)) return false;
    const int compared = shown.width() < expected.width() ? shown.width() - 12 : shown.width();
    long differing = 0, inked = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < compared; ++x) {
        inked += expected.pixelIndex(x, y);
        differing += shown.pixelIndex(x, y) != expected.pixelIndex(x, y) ? 1 : 0;
      }
    return inked > 0 && differing * 500 < inked;
  }

  std::unique_ptr<QGuiApplication> gui;
};

TEST_F(FailedAnalysisStatus, TheStatusBarGivesTheEngineReasonAsTheBatchLineDoes) {
  const fs::path batch_copy = folder / "batch" / "house.mrv";
  fs::create_directories(batch_copy.parent_path());
  ASSERT_TRUE(write_failing_house(batch_copy));
  ASSERT_TRUE(write_failing_house(project));
  std::string console;
  EXPECT_EQ(zk::platform::run_program(ZK_BIN_DIR "/Morvane", {batch_copy.string(), "/batch_execute"}, &console), 5)
      << console;
  // The batch line closes the reason with a stop of its own.
  std::string reason = after(console, "analysis 17 \"Static\" ended with an engine error: ");
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  ASSERT_EQ(reason.rfind("message ", 0), 0u) << console;
  EXPECT_NE(reason.find(" of ZK"), std::string::npos) << reason;
  EXPECT_NE(reason.find("of wall "), std::string::npos) << "the reason names no wall: " << reason;
  // The status bar's line after the run names the one failed analysis of one with it.
  const std::string expected = "1 of 1 analyses failed. (17) Static failed: " + reason;

  auto program = start({project.string(), "/ignore_time"});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  ASSERT_NO_FATAL_FAILURE(erase_and_run_analyses(main));
  bool shown = false;
  for (auto waited = 0ms; waited < 120s && !shown; waited += 500ms) {
    user.pause(500ms);
    shown = status_shows(main, expected);
  }
  const QImage window = user.capture(main);
  window.save(QString::fromStdString((kBuildFolder / "morvane_failed_analysis_status.png").string()));
  EXPECT_TRUE(shown) << "the status bar does not show: " << reason;
  // The analysis's item in the tree is undecided, not passed: its engine ended before the
  // vertical loads were shown carried.
  const mv_desktop_test::StateImagePixels states = mv_desktop_test::state_image_pixels(window);
  EXPECT_GT(states.yellow, 40);
  EXPECT_LT(states.green, 10) << "the failed analysis shows the state image of a pass";

  user.close(main);
  answer("n", 5s);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
}

}  // namespace
