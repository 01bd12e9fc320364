// What the building view shows for an analysis chosen in the tree, seen through the real
// Morvane on the private X server: the bundled house with the results of its static
// analysis is opened, the user types the analysis' name into the tree and clicks an
// element of the mesh, which brings the element's information table into the view; the
// mesh pages show the mesh without it, and the analysis brings it back. A quantity chosen
// in the view settings colours the analysis' mesh with its legend; the model pages show
// the building without it, and the analysis brings it back (screenshots into the build
// folder).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DesktopFolderTest.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

// The building view of the 1100 x 760 window where the results page leaves it (left of
// the result charts), the axes triad in its lower left corner; the tree's "Walls/Columns"
// and "Nodes" items.
constexpr int kViewLeft = 212, kViewTop = 50, kViewRight = 650, kViewBottom = 465;
constexpr int kTriadRight = 370, kTriadTop = 290;
constexpr int kWallsX = 95, kWallsY = 364, kNodesX = 65, kNodesY = 466;
// The view's legend bar of a quantity, in its upper left corner.
constexpr int kLegendLeft = 276, kLegendTop = 86, kLegendRight = 302, kLegendBottom = 250;
// In the view settings: the "Nx [kN]" choice of the colour scale, OK.
constexpr int kNxX = 41, kNxY = 443, kOkX = 322, kOkY = 744;

bool dark(QRgb p) { return qRed(p) < 70 && qGreen(p) < 70 && qBlue(p) < 70; }
bool red(QRgb p) { return qRed(p) > 140 && qGreen(p) < 90 && qBlue(p) < 90; }

// The longest horizontal run of dark pixels in the view: the information table's frame
// and row lines are 240 pixels long, the mesh has no such line.
int longest_dark_run(const QImage& image) {
  int longest = 0;
  for (int y = kViewTop; y < kViewBottom && y < image.height(); ++y) {
    int run = 0;
    for (int x = kViewLeft; x < kViewRight && x < image.width(); ++x) {
      run = dark(image.pixel(x, y)) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// A point of an element of the mesh (drawn red) with red on both sides, nearest the
// view's middle; (-1, -1) when the view shows none.
QPoint element_point(const QImage& image) {
  QPoint best(-1, -1);
  long best_distance = -1;
  const int cx = (kViewLeft + kViewRight) / 2, cy = (kViewTop + kViewBottom) / 2;
  for (int y = kViewTop + 2; y < kViewBottom - 2 && y < image.height() - 2; ++y)
    for (int x = kViewLeft + 2; x < kViewRight - 2 && x < image.width() - 2; ++x) {
      if ((x < kTriadRight && y > kTriadTop) || !red(image.pixel(x, y))) continue;
      const bool across = red(image.pixel(x - 1, y)) && red(image.pixel(x + 1, y));
      const bool along = red(image.pixel(x, y - 1)) && red(image.pixel(x, y + 1));
      if (!across && !along) continue;
      const long d = static_cast<long>(x - cx) * (x - cx) + static_cast<long>(y - cy) * (y - cy);
      if (best_distance < 0 || d < best_distance) best_distance = d, best = QPoint(x, y);
    }
  return best;
}

// Pixels of the legend's bar in a colour of the scale.
long legend_pixels(const QImage& image) {
  long n = 0;
  for (int y = kLegendTop; y < kLegendBottom && y < image.height(); ++y)
    for (int x = kLegendLeft; x < kLegendRight && x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      n += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 80 ? 1 : 0;
    }
  return n;
}

class AnalysisDisplay : public mv_desktop_test::DesktopFolderTest {
 protected:
  AnalysisDisplay() : DesktopFolderTest("mv_analysis_display_") {}

  QImage picture(Window main, const std::string& png) {
    user.settle(5000ms);
    const QImage image = user.capture(main);
    image.save(QString::fromStdString((kBuildFolder / png).string()));
    return image;
  }
};

TEST_F(AnalysisDisplay, TheChosenAnalysisShowsTheInformationTableOfAPickedElement) {
  const fs::path file = folder / "run" / "TwoStoreyHouse.mrv";
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(mv_desktop_test::write_example_with_analyses(file, {16}));  // the static analysis alone
  {
    auto batch = start({file.string(), "/batch_execute", "/ignore_time", "/analysis_workers=1"});
    ASSERT_EQ(batch->wait_for_exit(240s), 0) << "the batch run failed";
  }
  auto program = start({file.string(), "/ignore_time"});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  user.type("static");
  const QImage chosen = picture(main, "morvane_analysis_chosen.png");
  EXPECT_LT(longest_dark_run(chosen), 150) << "a table before any pick";
  const QPoint element = element_point(chosen);
  ASSERT_GE(element.x(), 0) << "the view shows no mesh for the analysis";

  // The click picks the element: its table comes where it was clicked (without the
  // switch, the click would take the user to the element's row on the Elements page).
  user.click(main, element.x(), element.y());
  const QImage picked = picture(main, "morvane_analysis_element_table.png");
  EXPECT_GE(longest_dark_run(picked), 200) << "no information table for the picked element";

  // A mesh page shows the mesh without the analysis' table.
  user.click(main, kNodesX, kNodesY);
  const QImage nodes = picture(main, "morvane_analysis_nodes_page.png");
  EXPECT_GE(element_point(nodes).x(), 0) << "the nodes page shows no mesh";
  EXPECT_LT(longest_dark_run(nodes), 150) << "the nodes page shows the analysis' table";

  // The analysis chosen again shows the picked element's table again.
  user.type("static");
  const QImage again = picture(main, "morvane_analysis_chosen_again.png");
  EXPECT_GE(longest_dark_run(again), 200) << "the table did not come back with the analysis";

  // The view settings (the toolbar's first button) choose the normal force as the quantity.
  user.click(main, 18, 33);
  const Window settings = user.find_window("View settings", 10s);
  ASSERT_NE(settings, 0u) << "no view settings";
  user.settle();
  user.screenshot(settings, (kBuildFolder / "morvane_analysis_view_settings.png").string());
  user.click(settings, kNxX, kNxY);
  user.click(settings, kOkX, kOkY);
  EXPECT_GT(legend_pixels(picture(main, "morvane_analysis_quantity.png")), 1500) << "no legend of the quantity";
  // A model page shows the building without the analysis' quantity.
  user.click(main, kWallsX, kWallsY);
  EXPECT_LT(legend_pixels(picture(main, "morvane_analysis_walls_page.png")), 50) << "the walls page shows the legend";
  // The analysis chosen again shows its quantity again.
  user.type("static");
  EXPECT_GT(legend_pixels(picture(main, "morvane_analysis_quantity_again.png")), 1500)
      << "the quantity did not come back with the analysis";

  user.close(main);
  answer("n", 5s);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
}

}  // namespace
