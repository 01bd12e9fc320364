// The Calculate page of the desktop program runs the analyses side by side, one worker
// process each: the real Morvane on the private X server, driven by keys. Its run of three
// analyses of the bundled house ("/analysis_workers=2") saves the project file, byte for
// byte but the mesh derivation's message, that the program's batch run of them in turn
// saves ("/analysis_workers=1"; the desktop's own run in turn follows every engine report
// on screen, too slow for a test); while the workers run, the page shows a column for
// each of them, and Stop all ends them all, the workers waiting while it asks.
#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DesktopFolderTest.h"
#include "Project/MvDorsellDoc.h"
#include "X11Session.h"
#include "ZKFileBytes.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;

// The bundled house with three of its analyses switched on: +X and -X, positive
// eccentricity, uniform, and the static analysis.
// step_length above 0 makes the pushovers long (see write_example_with_analyses).
bool write_three_analyses(const fs::path& to, double step_length = 0.0) {
  return mv_desktop_test::write_example_with_analyses(to, {0, 3, 4, 7, 16}, step_length);
}

// The number of analyses whose results hold saved steps.
int computed_analyses(const fs::path& file) {
  CDorsellDoc doc;
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  if (!opened) return -1;
  int computed = 0;
  for (int i = 0; i < doc.analysis_results.GetSize(); ++i) {
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(doc.analysis_results, i);
    if (r != nullptr && r->step_numbers.GetSize() != 0) ++computed;
  }
  return computed;
}

// The desktop derives the mesh inside the run, after the engine texts were emptied, so
// the first analysis's kept messages begin with the derivation's line; the batch road
// derives it before. The line is taken out of the desktop's file, with the length of
// the archived text that holds it (0xff and two bytes, the text being longer than 254).
std::string without_mesh_line(std::string bytes) {
  const std::string line = "Mesh generated\n";
  const std::size_t at = bytes.find(line);
  if (at == std::string::npos) return bytes;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  // The text's length before it: 0xff and 16 bits, or 0xff 0xffff and 32 bits.
  std::size_t prefix = 0;
  unsigned length = 0;
  if (at >= 7 && byte(at - 7) == 0xff && byte(at - 6) == 0xff && byte(at - 5) == 0xff) {
    prefix = 7;
    length = byte(at - 4) | byte(at - 3) << 8 | byte(at - 2) << 16 | byte(at - 1) << 24;
  } else if (at >= 3 && byte(at - 3) == 0xff) {
    prefix = 3;
    length = byte(at - 2) | byte(at - 1) << 8;
  } else {
    return bytes;
  }
  const unsigned shorter = length - static_cast<unsigned>(line.size());
  std::string form(1, '\xff');
  if (shorter < 0xfffe) {
    form += static_cast<char>(shorter & 0xff);
    form += static_cast<char>(shorter >> 8);
  } else {
    form += "\xff\xff";
    for (int k = 0; k < 4; ++k) form += static_cast<char>((shorter >> (8 * k)) & 0xff);
  }
  bytes.replace(at - prefix, prefix + line.size(), form);
  return bytes;
}

// The processor time the program's workers (its child processes) have taken so far, in
// seconds: their user and system times.
double workers_processor_seconds(pid_t program) {
  std::ifstream children("/proc/" + std::to_string(program) + "/task/" + std::to_string(program) + "/children");
  double seconds = 0.0;
  for (pid_t child = 0; children >> child;) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k)
      if (k >= 14) ticks += std::stoll(field);
    seconds += static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return seconds;
}

// Where the 1100 x 760 main window has the Calculate page's Stop all button and the
// strip of the running analyses' bars under the progress bar, from its right and bottom.
constexpr int kStopAllFromRight = 68, kStopAllFromBottom = 166;
constexpr int kBarsFromRight = 128, kBarsFromBottom = 66, kBarsWidth = 120, kBarsHeight = 38;

// Steps of 0.05 mm: a pushover of the house then takes several hundred steps, so that
// its column stands for some ten of the page's pictures (a second on an idle machine);
// with the grown steps the analyses can end between two of them.
constexpr double kWatchedStep = 0.00005;

class AnalysesSideBySide : public mv_desktop_test::DesktopFolderTest {
 protected:
  AnalysesSideBySide() : DesktopFolderTest("mv_workers_") {}

  // Opens the Calculate page, erases the analyses and runs them (the mesh is derived
  // first: Yes to the question); true once the running analyses' columns appear under
  // the progress bar, against the strip of the idle page.
  bool run_analyses_side_by_side(Window main) {
    erase_analyses(main);
    if (HasFatalFailure()) return false;
    const QImage idle = bars(main);
    run_erased_analyses();
    if (HasFatalFailure()) return false;
    for (auto waited = 0ms; waited < 60s; waited += 100ms) {
      if (bars(main) != idle) return true;
      user.pause(100ms);
    }
    return false;
  }

  // Saves with Ctrl+S once the run has ended: while it runs the program refuses with a
  // box, which is acknowledged. false when the run did not end within the limit.
  bool save_after_run(Window main, const fs::path& file, std::chrono::seconds limit) {
    const std::string before = zk_test::file_bytes(file);
    for (auto waited = 0s; waited < limit; waited += 2s) {
      user.pause(2s);
      if (zk_test::file_bytes(file) != before) return true;
      user.focus(main);
      user.key("s", {"Control_L"});
      answer("Return", 1500ms);
    }
    user.screenshot(main, (kBuildFolder / "morvane_analyses_not_ended.png").string());
    return false;
  }

  QImage bars(Window main) {
    const QImage image = user.capture(main);
    return image.copy(image.width() - kBarsFromRight, image.height() - kBarsFromBottom, kBarsWidth, kBarsHeight);
  }
};

TEST_F(AnalysesSideBySide, SaveTheSameProjectAsTheAnalysesInTurn) {
  // Both run in the same folder, which the kept engine texts name, and are moved aside after.
  const fs::path where = folder / "run";
  const fs::path file = where / "TwoStoreyHouse.mrv";
  fs::create_directories(where);
  ASSERT_TRUE(write_three_analyses(file, kWatchedStep));
  // With the desktop's settings and temporary folder, whose name the kept texts hold.
  auto batch = start({file.string(), "/batch_execute", "/ignore_time", "/analysis_workers=1"});
  ASSERT_EQ(batch->wait_for_exit(200s), 0) << "the batch run in turn";
  fs::rename(where, folder / "in_turn");

  fs::create_directories(where);
  ASSERT_TRUE(write_three_analyses(file, kWatchedStep));
  auto program = start({file.string(), "/ignore_time", "/analysis_workers=2"});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  EXPECT_TRUE(run_analyses_side_by_side(main)) << "no columns of the running analyses";
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_analyses_side_by_side.png").string()));
  ASSERT_TRUE(save_after_run(main, file, 200s)) << "the run did not end and save";
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
  fs::rename(where, folder / "side_by_side");

  const std::string in_turn = zk_test::masked(zk_test::file_bytes(folder / "in_turn" / "TwoStoreyHouse.mrv"));
  const std::string side_by_side =
      without_mesh_line(zk_test::masked(zk_test::file_bytes(folder / "side_by_side" / "TwoStoreyHouse.mrv")));
  EXPECT_EQ(computed_analyses(folder / "in_turn" / "TwoStoreyHouse.mrv"), 3);
  EXPECT_TRUE(in_turn == side_by_side) << "the project files differ";
  if (in_turn != side_by_side) {
    // Kept beside the screenshots for a look.
    fs::copy_file(folder / "in_turn" / "TwoStoreyHouse.mrv", kBuildFolder / "morvane_in_turn.mrv",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(folder / "side_by_side" / "TwoStoreyHouse.mrv", kBuildFolder / "morvane_side_by_side.mrv",
                  fs::copy_options::overwrite_existing);
  }
}

TEST_F(AnalysesSideBySide, StopAllEndsEveryRunningAnalysis) {
  const fs::path file = folder / "TwoStoreyHouse.mrv";
  // Steps of 0.02 mm: the two first pushovers take a thousand steps, so they still run
  // when Stop all arrives on a loaded machine, and the third cannot have started.
  ASSERT_TRUE(write_three_analyses(file, 0.00002));
  auto program = start({file.string(), "/analysis_workers=2"});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  ASSERT_TRUE(run_analyses_side_by_side(main)) << "no columns of the running analyses";
  // Stop all: while the question is open the workers wait, as a run in turn waits inside
  // the engine's report that shows it; they had computed all the time before.
  const QSize size = user.size_of(main);
  const double before_question = workers_processor_seconds(program->process());
  EXPECT_GT(before_question, 0.0) << "no worker had computed";
  user.click(main, size.width() - kStopAllFromRight, size.height() - kStopAllFromBottom);
  ASSERT_NE(user.find_window("Morvane", 10s), 0u) << "no question whether to stop";
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_stop_question_workers_wait.png").string()));
  // A worker reaches its wait at its engine's next task report, within a step.
  user.pause(1s);
  const double held_from = workers_processor_seconds(program->process());
  user.pause(3s);
  const double held_to = workers_processor_seconds(program->process());
  // Two computing workers would take some 6 s of processor time meanwhile.
  EXPECT_LT(held_to - held_from, 0.5) << "the workers computed while the question was open";
  // Yes: the two running analyses end at their engines' next reports and keep what they
  // computed; the third is not run. The status bar says they were stopped, not failed.
  ASSERT_TRUE(answer("y", 10s)) << "the question did not close";
  ASSERT_TRUE(save_after_run(main, file, 60s)) << "the stopped run did not end";
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_analyses_stopped.png").string()));
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
  const int computed = computed_analyses(file);
  EXPECT_GE(computed, 0);
  EXPECT_LE(computed, 2) << "an analysis ran after Stop all";
}

}  // namespace
