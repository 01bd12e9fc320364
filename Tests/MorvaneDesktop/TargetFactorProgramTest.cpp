// The ULS target factor P_d as a user changes it, seen through the real Morvane on the
// private X server: the user types another factor on the advanced tab of the analysis
// parameters of the bundled house and saves it; after the pushover's run the analysis'
// load-displacement chart, copied through its context menu, holds the target of the
// typed factor (screenshots into the build folder).
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "DesktopFolderTest.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

// Points of the 1100 x 760 window: the analysis' chart right of the building view, the
// tree's "Analysis parameters" item, the parameters' "Advanced settings" tab and its P_d
// field.
constexpr int kChartX = 900, kChartY = 250;
constexpr int kParametersX = 115, kParametersY = 91;
constexpr int kAdvancedX = 879, kAdvancedY = 495, kTargetFactorX = 1003, kTargetFactorY = 581;

// The first x of the series whose label ends with the text, in the chart's clipboard
// text (a line "label:", then a line "x;y" per point); NaN when there is none.
double first_x(const std::string& chart, const std::string& label_end) {
  std::istringstream lines(chart);
  for (std::string line; std::getline(lines, line);) {
    const std::string wanted = label_end + ":";
    if (line.size() < wanted.size() || line.compare(line.size() - wanted.size(), wanted.size(), wanted) != 0)
      continue;
    std::string point;
    if (!std::getline(lines, point)) return NAN;
    return std::strtod(point.c_str(), nullptr);
  }
  return NAN;
}

class TargetFactor : public mv_desktop_test::DesktopFolderTest {
 protected:
  TargetFactor() : DesktopFolderTest("mv_target_factor_") {}

  // The chart's context menu, its one entry: the chart's series as text.
  std::string copy_chart(Window main, const std::string& png) {
    user.screenshot(main, (kBuildFolder / png).string());
    user.right_click(main, kChartX, kChartY);
    user.key("Down");
    user.key("Return");
    return user.clipboard_text(5s);
  }
};

// The ULS target of a pushover is P_d times the target displacement d_t: typed 2.25 in
// place of the file's 1.5 and saved, the pushover run on the saved file, and the chart of
// the analysis names its target series for the new factor and puts it at 2.25 d_t.
TEST_F(TargetFactor, ATypedTargetFactorReachesTheAnalysisChart) {
  ASSERT_TRUE(mv_desktop_test::write_example_with_analyses(project, {0, 3}));  // "X+, exc. pos, uni" alone
  {
    auto program = start({project.string(), "/ignore_time"});
    const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
    ASSERT_NE(main, 0u) << "the main window did not appear";
    user.focus(main);
    user.click(main, kParametersX, kParametersY);
    user.click(main, kAdvancedX, kAdvancedY);
    user.click(main, kTargetFactorX, kTargetFactorY);
    user.key("a", {"Control_L"});
    user.type("2.25");
    user.settle();
    user.screenshot(main, (kBuildFolder / "morvane_target_factor_typed.png").string());
    const auto before = fs::last_write_time(project);
    user.key("s", {"Control_L"});
    user.settle();
    EXPECT_NE(fs::last_write_time(project), before) << "the project was not saved";
    user.close(main);
    EXPECT_EQ(program->wait_for_exit(30s), 0);
  }
  {
    auto batch = start({project.string(), "/batch_execute", "/ignore_time", "/analysis_workers=1"});
    ASSERT_EQ(batch->wait_for_exit(240s), 0) << "the batch run failed";
  }
  auto program = start({project.string(), "/ignore_time"});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear again";
  user.focus(main);
  user.type("x+");
  const std::string chart = copy_chart(main, "morvane_target_factor_chart.png");
  const double d_t = first_x(chart, "d_t");
  ASSERT_GT(d_t, 1.0) << chart;
  EXPECT_NEAR(first_x(chart, " x 2.250"), 2.25 * d_t, 1e-5) << chart;
  EXPECT_TRUE(std::isnan(first_x(chart, " x 1.500"))) << chart;
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
}

}  // namespace
