// The verdict of the bundled house as a user finds it: the house assessed by the batch
// run, then opened in the real Morvane on the private X server, where the tree's
// "Analyses" item (reached by typing its name) shows the summary page: the building's
// verdict with the governing analysis above the table of the sixteen pushovers with
// alpha_u and what ended each curve. Its screenshot goes into the build folder; the
// page's texts are read as a user copies them (Ctrl+C on a cell, on the verdict line).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "X11Session.h"
#include "ZKFileBytes.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;

class AnalysesSummaryProgram : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_summary_");
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    project = folder / "house.mrv";
    fs::copy_file(kExample, project, fs::copy_options::overwrite_existing);
  }
  fs::path project;
};

// The rows of the summary's table and the verdict line lie in the lower right part of
// the window: the page changed there once the item was chosen.
bool lower_right_changed(const QImage& before, const QImage& after) {
  if (before.size() != after.size() || before.isNull()) return false;
  int changed = 0;
  for (int y = before.height() / 2; y < before.height(); y += 4)
    for (int x = before.width() / 4; x < before.width(); x += 4)
      if (before.pixel(x, y) != after.pixel(x, y)) ++changed;
  return changed > 1000;
}

// The last MAX_AG of the engine's pushover evaluation in its CSV output.
double last_max_ag(const std::string& csv) {
  const std::size_t at = csv.rfind("Output data for request ; MONITOR_SET_2_PUSHOVER_ANALYSIS ;");
  if (at == std::string::npos) return NAN;
  std::istringstream in(csv.substr(at));
  auto cells = [](const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, ';');) {
      c.erase(0, c.find_first_not_of(' '));
      c.erase(c.find_last_not_of(" \r") + 1);
      out.push_back(c);
    }
    return out;
  };
  int column = -1;
  double last = NAN;
  for (std::string line; std::getline(in, line) && !(line.empty() && column >= 0);) {
    const std::vector<std::string> c = cells(line);
    if (!c.empty() && c[0] == "Id") {
      for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i] == "MAX_AG") column = static_cast<int>(i);
    } else if (column >= 0 && static_cast<int>(c.size()) > column && c[0] != "Units") {
      last = std::strtod(c[column].c_str(), nullptr);
    }
  }
  return last;
}

// The number after a keyword at the start of a line of the engine input.
double input_value(const std::string& input, const std::string& keyword) {
  const std::size_t at = input.find("\n" + keyword + " ");
  return at == std::string::npos ? NAN : std::strtod(input.c_str() + at + keyword.size() + 2, nullptr);
}

// A number after an optional "at least ".
double alpha_of(const std::string& text) {
  const std::size_t skip = text.rfind("at least ", 0) == 0 ? 9 : 0;
  return text.size() > skip ? std::strtod(text.c_str() + skip, nullptr) : NAN;
}

// Points of the 1100 x 760 window: a cell of the table, the verdict line above it.
constexpr int kGridX = 560, kGridY = 620, kVerdictX = 580, kVerdictY = 498;
constexpr int kRows = 16, kAlphaColumn = 19, kEndColumn = 20;
constexpr const char* kLowerBound = " (capacity and alpha_u: at least the values shown)";

TEST_F(AnalysesSummaryProgram, TheAssessedHouseShowsItsVerdictOnTheSummaryPage) {
  {
    auto batch = start({project.string(), "/batch_execute", "/backupinpoutfiles"});
    ASSERT_EQ(batch->wait_for_exit(240s), 0) << "the batch run failed";
  }
  const std::string assessed = zk_test::file_bytes(project);
  ASSERT_GT(assessed.size(), zk_test::file_bytes(kExample).size()) << "the results are saved";

  auto program = start({project.string()});
  const Window main = user.find_window("house - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  const QImage before = user.capture(main);
  // The tree finds the item by its first letters ("Analysis information" and
  // "Analysis parameters" part at the "e").
  user.type("analyses");
  user.settle();
  const QImage summary = user.capture(main);
  EXPECT_TRUE(lower_right_changed(before, summary)) << "the summary page did not come";
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_analyses_summary.png").string()));

  // The cells as the user copies them: a click into the table, then the keys.
  user.click(main, kGridX, kGridY);
  std::vector<std::string> verdicts, alphas, ends;
  auto copy = [&] {
    user.key("c", {"Control_L"});
    return user.clipboard_text(5s);
  };
  user.key("Home", {"Control_L"});
  for (int row = 0; row < kRows; ++row) {
    if (row > 0) user.key("Down");
    user.key("Home");
    verdicts.push_back(copy());
    user.key("End");
    ends.push_back(copy());
    user.key("Left");
    alphas.push_back(copy());
  }
  // The table scrolled to its last columns: alpha_u and what ended each curve.
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_analyses_summary_alpha.png").string()));
  // The verdict line above the table, selected and copied.
  user.click(main, kVerdictX, kVerdictY);
  user.key("a", {"Control_L"});
  const std::string building = copy();

  user.close(main);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
  // Looking changes nothing: closed without a question, the file as the batch run left it.
  EXPECT_TRUE(zk_test::file_bytes(project) == assessed);

  // Each row against the engine's own files of its analysis (kinds 1 to 16 in order).
  int smallest = -1;
  bool every_row_passes = true;
  for (int row = 0; row < kRows; ++row) {
    const int kind = row + 1;
    SCOPED_TRACE("analysis " + std::to_string(kind));
    char base[64];
    std::snprintf(base, sizeof base, "house_%02d", kind);
    const fs::path engine = folder / "house" / base;
    const std::string input = zk_test::file_bytes(fs::path(engine.string() + ".inp"));
    const std::string csv = zk_test::file_bytes(fs::path(engine.string() + ".csv"));
    const std::string messages = zk_test::file_bytes(fs::path(engine.string() + ".msg"));
    ASSERT_FALSE(input.empty());
    // alpha_u = MAX_AG / a_g: the engine's limit acceleration at its last evaluation over
    // the design ground acceleration of its input, shown to 3 decimals.
    const double a_g = input_value(input, "ACCEL_GROUND"), max_ag = last_max_ag(csv);
    ASSERT_GT(a_g, 0.0);
    ASSERT_GT(max_ag, 0.0);
    EXPECT_NEAR(alpha_of(alphas[row]), max_ag / a_g, 5e-4 + 1e-9) << alphas[row];
    // What ended the curve, always named; a capacity where the run stopped says it is a
    // lower bound, as its alpha_u does.
    const std::string& end = ends[row];
    const bool lower_bound = alphas[row].rfind("at least ", 0) == 0;
    EXPECT_EQ(end.size() > std::strlen(kLowerBound) && end.compare(end.size() - std::strlen(kLowerBound),
                                                                   std::string::npos, kLowerBound) == 0,
              lower_bound)
        << end;
    const int taken_back = zk_test::step_taken_back(messages);
    if (taken_back > 0)
      EXPECT_EQ(end.rfind("step " + std::to_string(taken_back) + " found no equilibrium and was taken back", 0), 0u)
          << end;
    else
      EXPECT_TRUE(end.rfind("the run stopped after", 0) == 0 || end.rfind("the force fell below", 0) == 0 ||
                  end.rfind("the curve became unstable", 0) == 0 ||
                  end.rfind("the last step of the analysis was reached", 0) == 0)
          << end;
    EXPECT_TRUE(verdicts[row] == "Pass" || verdicts[row] == "Fail" || verdicts[row] == "Undecided")
        << verdicts[row];
    if (verdicts[row] != "Pass") every_row_passes = false;
    if (smallest < 0 || alpha_of(alphas[row]) < alpha_of(alphas[smallest])) smallest = row;
  }

  // The building's line: verified only when every analysis is; the governing analysis is
  // the one of the smallest alpha_u (among those not verified when there are any).
  SCOPED_TRACE(building);
  ASSERT_EQ(building.rfind("Building: ", 0), 0u);
  if (every_row_passes) {
    char governing[32];
    std::snprintf(governing, sizeof governing, "; governing analysis %02d \"", smallest + 1);
    EXPECT_NE(building.find(governing), std::string::npos);
    const std::size_t alpha_at = building.rfind(", alpha_u ");
    ASSERT_NE(alpha_at, std::string::npos);
    EXPECT_EQ(building.substr(alpha_at + 10), alphas[smallest]);
  } else {
    EXPECT_EQ(building.rfind("Building: not verified", 0), 0u);
  }
  // The bundled house with the Eurocode values passes.
  EXPECT_EQ(building.rfind("Building: verified (all 17 analyses verified); governing analysis ", 0), 0u);
}

}  // namespace
