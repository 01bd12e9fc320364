// The Calculate page's "Structure" tab seen through the program: the real Morvane on the
// private X server opens the bundled house, runs its static analysis, and the user
// switches to the tab; its post-processor window shows the engine's mesh and the beams'
// damage with its colour scale, also when the analysis ran in a worker and when the
// project is opened again (screenshots into the build folder).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>

#include "DesktopFolderTest.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

// Where the 1100 x 760 main window has the Calculate page's tab of the structure (after
// a static analysis, which hides the Capacity/Target tab before it), its Stop button
// (from the right and the bottom), the part of the tab's page where the model is drawn
// (right of the axes triad, left of the legend strip), and the legend's colour bar.
constexpr int kStructureTabX = 447, kStructureTabY = 62, kStructureTabBesideCapacityX = 619;
constexpr int kStopFromRight = 68, kStopFromBottom = 196;
constexpr int kModelLeft = 345, kModelTop = 76, kModelRight = 940, kModelBottom = 450;
constexpr int kBarLeft = 940, kBarTop = 130, kBarRight = 1000, kBarBottom = 320;

// Pixels of the legend's bar in a colour of the scale (grey stands for no values).
long coloured_bar_pixels(const QImage& image) {
  long n = 0;
  for (int y = kBarTop; y < kBarBottom && y < image.height(); ++y)
    for (int x = kBarLeft; x < kBarRight && x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
      n += hi - lo > 80 ? 1 : 0;
    }
  return n;
}

// The model's pixels that are not the white background, and the box they span.
struct Ink {
  long painted = 0;
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  long coloured_bar = 0;  // the legend bar's pixels in a colour of its scale
};

Ink ink_of(const QImage& image) {
  Ink ink;
  for (int y = kModelTop; y < kModelBottom && y < image.height(); ++y)
    for (int x = kModelLeft; x < kModelRight && x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      ++ink.painted;
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}

class StructureTab : public mv_desktop_test::DesktopFolderTest {
 protected:
  StructureTab() : DesktopFolderTest("mv_structure_") {}

  // Erases and runs the analyses of the Calculate page and waits until Stop is disabled
  // again.
  void run_analyses(Window main) {
    ASSERT_NO_FATAL_FAILURE(erase_and_run_analyses(main));
    // Stop is enabled (dark text) while the analysis runs.
    auto running = [&]() {
      const QImage image = user.capture(main);
      const QSize size = user.size_of(main);
      int dark = 0;
      for (int y = size.height() - kStopFromBottom - 6; y < size.height() - kStopFromBottom + 6; ++y)
        for (int x = size.width() - kStopFromRight - 15; x < size.width() - kStopFromRight + 15; ++x)
          dark += qRed(image.pixel(x, y)) < 60 ? 1 : 0;
      return dark > 10;
    };
    bool seen = false, ended = false;
    for (auto waited = 0s; waited < 240s && !ended; waited += 1s) {
      user.pause(1s);
      const bool now = running();
      seen = seen || now;
      ended = (seen && !now) || (!seen && waited > 20s);
    }
    ASSERT_TRUE(ended) << "the analysis did not end";
    user.settle(5000ms);
  }

  // The main window of the started program with its Calculate page shown; 0 when none.
  Window calculate_page() {
    const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
    if (main == 0) return main;
    user.focus(main);
    user.type("calculate");
    user.settle(5000ms);
    return main;
  }

  // The user switches to the structure tab; its picture goes to the build folder.
  Ink structure_tab(Window main, const std::string& png) {
    user.click(main, kStructureTabX, kStructureTabY);
    user.settle(5000ms);
    user.pause(1s);
    const QImage image = user.capture(main);
    image.save(QString::fromStdString((kBuildFolder / png).string()));
    Ink ink = ink_of(image);
    ink.coloured_bar = coloured_bar_pixels(image);
    return ink;
  }
};

// The house's walls as the engine's mesh lines across a good part of the page.
void expect_mesh(const Ink& ink) {
  EXPECT_GT(ink.painted, 500) << "no mesh in the structure tab";
  EXPECT_GT(ink.right - ink.left, 150);
  EXPECT_GT(ink.bottom - ink.top, 150);
}

TEST_F(StructureTab, ShowsTheMeshOfTheRunAnalysis) {
  const fs::path file = folder / "run" / "TwoStoreyHouse.mrv";
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(mv_desktop_test::write_example_with_analyses(file, {16}));  // the static analysis alone
  // The run in the program's own process: its engine model is the one the tab draws.
  auto program = start({file.string(), "/ignore_time", "/analysis_workers=1"});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  ASSERT_NO_FATAL_FAILURE(run_analyses(main));
  const Ink ink = structure_tab(main, "morvane_structure_tab.png");
  expect_mesh(ink);
  // The run's beams bring their damage at the end nodes: the legend's bar shows its scale.
  EXPECT_GT(ink.coloured_bar, 300) << "the structure tab shows no quantity";
  user.close(main);
  answer("n", 5s);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
}

// An analysis that ran in a worker process, and the project saved with its results and
// opened again: the program's engine never held their model, and the tab draws the one
// the analysis' stored input defines, where the same building stands.
TEST_F(StructureTab, ShowsTheStoredStructureAfterAWorkerRunAndAfterAReopen) {
  const fs::path file = folder / "run" / "TwoStoreyHouse.mrv";
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(mv_desktop_test::write_example_with_analyses(file, {16}));
  Ink after_run;
  {
    auto program = start({file.string(), "/ignore_time", "/analysis_workers=2"});
    const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
    ASSERT_NE(main, 0u) << "the main window did not appear";
    ASSERT_NO_FATAL_FAILURE(run_analyses(main));
    after_run = structure_tab(main, "morvane_structure_tab_worker_run.png");
    expect_mesh(after_run);
    const auto saved = fs::last_write_time(file);
    user.close(main);
    ASSERT_TRUE(answer("y", 5s)) << "no question whether to save the results";
    EXPECT_EQ(program->wait_for_exit(30s), 0);
    ASSERT_NE(fs::last_write_time(file), saved) << "the results were not saved";
  }
  auto program = start({file.string(), "/ignore_time"});
  const Window main = calculate_page();
  ASSERT_NE(main, 0u) << "the main window did not appear again";
  const Ink reopened = structure_tab(main, "morvane_structure_tab_reopened.png");
  expect_mesh(reopened);
  // The same model in the same view: the picture spans the same box.
  EXPECT_NEAR(reopened.left, after_run.left, 3);
  EXPECT_NEAR(reopened.right, after_run.right, 3);
  EXPECT_NEAR(reopened.top, after_run.top, 3);
  EXPECT_NEAR(reopened.bottom, after_run.bottom, 3);
  user.close(main);
  answer("n", 5s);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
}

// File Print Preview on the structure tab previews the structure: the page shows the
// model with its legend.
TEST_F(StructureTab, FilePrintPreviewShowsTheStructureOnItsPage) {
  const fs::path file = folder / "run" / "TwoStoreyHouse.mrv";
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(mv_desktop_test::write_example_with_analyses(file, {16}));
  ASSERT_NO_FATAL_FAILURE(run_batch(file));
  auto program = start({file.string(), "/ignore_time"});
  const Window main = calculate_page();
  ASSERT_NE(main, 0u) << "the main window did not appear";
  // An opened project shows the Capacity/Target tab: the structure's tab is further right.
  user.click(main, kStructureTabBesideCapacityX, kStructureTabY);
  user.settle(5000ms);
  user.pause(1s);
  const QImage shown = user.capture(main);
  shown.save(QString::fromStdString((kBuildFolder / "morvane_structure_tab_to_preview.png").string()));
  expect_mesh(ink_of(shown));
  user.key("f", {"Alt_L"});
  user.key("v");
  const Window preview = user.find_window("Print Preview", 20s);
  ASSERT_NE(preview, 0u) << "File Print Preview shows no preview of the structure";
  user.settle(5000ms);
  user.pause(1s);
  const QImage page = user.capture(preview);
  page.save(QString::fromStdString((kBuildFolder / "morvane_structure_print_preview.png").string()));
  // The page is the white sheet on the grey desk; the structure's legend bar shows on it
  // as a solid block of grey (it has no values), which no line or text of a chart makes.
  int left = page.width(), right = -1, top = page.height(), bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if ((page.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  auto grey = [&](int x, int y) {
    const QRgb p = page.pixel(x, y);
    return qRed(p) > 40 && qRed(p) < 130 && std::abs(qRed(p) - qGreen(p)) < 12 && std::abs(qRed(p) - qBlue(p)) < 12;
  };
  bool bar = false;
  for (int y = top; y + 10 <= bottom && !bar; ++y)
    for (int x = left; x + 3 <= right && !bar; ++x) {
      bar = true;
      for (int dy = 0; dy < 10 && bar; ++dy)
        for (int dx = 0; dx < 3 && bar; ++dx) bar = grey(x + dx, y + dy);
    }
  EXPECT_TRUE(bar) << "the previewed page shows no structure with its legend";
  user.focus(preview);
  user.key("Escape");
  user.focus(main);
  user.close(main);
  answer("n", 5s);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
}

}  // namespace
