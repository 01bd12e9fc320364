// The building view's toolbar as a user meets it in the real program on a private X
// server: its buttons switch walls, camera views, zoom and the axes of the 3D view, and
// the ceiling-layers box hides a ceiling with the storey below it while its list stays
// open, and the Analysis information page shows the storeys checked in that box. Each
// step's picture goes to the build folder; the pixels say that the view
// changed as the command says.
#include <gtest/gtest.h>

#include <QImage>
#include <QSize>

#include <algorithm>
#include <filesystem>
#include <string>

#include "DesktopFolderTest.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

// The 1100 x 760 main window: the toolbar's row and the x of its buttons by their
// position (1-based, separators and the ceiling-layers box counted); the building view's
// area, its axes in the lower left corner.
constexpr int kToolbarY = 33;
constexpr int kViewLeft = 212, kViewTop = 58, kViewWidth = 634, kViewHeight = 414;
// The ceiling-layers box: its arrow, and in its open list the first item's check box.
constexpr int kLayersArrowX = 257, kLayersCheckX = 47, kFirstLayerY = 56, kLayerHeight = 20;
enum { kWalls = 8, kFront = 18, kTop = 20, kTopMiddle = 22, kZoomIn = 25, kZoomOut = 26, kAxes = 28 };
int button_x(int position) {
  // Buttons 30 pixels apart, a separator 7 pixels wide; the box from 35 to 268.
  constexpr int kSeparators[] = {3, 5, 11, 15, 23, 27, 29};
  int x = 291;
  for (int p = 4; p < position; ++p) x += std::find(std::begin(kSeparators), std::end(kSeparators), p) != std::end(kSeparators) ? 7 : 30;
  return x;
}

double share_where(const QImage& image, bool (*test)(QRgb)) {
  long n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test(image.pixel(x, y))) ++n;
  return double(n) / (double(image.width()) * image.height());
}
bool not_background(QRgb p) { return (p & 0xFFFFFF) != 0xFFFFFF; }
// The walls' bricks are red.
bool brick_red(QRgb p) { return qRed(p) > qGreen(p) + 50 && qRed(p) > qBlue(p) + 50; }
// The share of pixels in which two pictures differ.
double difference(const QImage& a, const QImage& b) {
  long n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
  return double(n) / (double(a.width()) * a.height());
}

class BuildingViewToolbar : public mv_desktop_test::DesktopFolderTest {
 protected:
  BuildingViewToolbar() : DesktopFolderTest("mv_toolbar_") {}

  void press(Window main, int position) {
    user.click(main, button_x(position), kToolbarY);
    user.pause(700ms);
  }
  QImage view_picture(Window main, const std::string& name) {
    const QImage window = user.capture(main);
    window.save(QString::fromStdString((kBuildFolder / ("morvane_toolbar_" + name + ".png")).string()));
    return window.copy(kViewLeft, kViewTop, kViewWidth, kViewHeight);
  }
};

TEST_F(BuildingViewToolbar, ButtonsChangeTheViewAsTheirCommandsSay) {
  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  ASSERT_EQ(user.size_of(main), QSize(1100, 760));
  user.pause(1500ms);
  const QImage start = view_picture(main, "start");
  ASSERT_GT(share_where(start, brick_red), 0.01) << "the walls are drawn with their brick texture";

  // Walls off: no brick is left; on again: the first picture.
  press(main, kWalls);
  const QImage no_walls = view_picture(main, "no_walls");
  // Only the parapets and lintels of the windows are left.
  EXPECT_LT(share_where(no_walls, brick_red), share_where(start, brick_red) / 4);
  press(main, kWalls);
  EXPECT_LT(difference(view_picture(main, "walls_again"), start), 0.001);

  // The top view and the front view show other pictures; the top-middle one the first.
  press(main, kTop);
  const QImage top = view_picture(main, "top");
  EXPECT_GT(difference(top, start), 0.05);
  press(main, kFront);
  const QImage front = view_picture(main, "front");
  EXPECT_GT(difference(front, top), 0.05);
  press(main, kTopMiddle);
  EXPECT_LT(difference(view_picture(main, "top_middle"), start), 0.001);

  // Zooming in covers more of the view, out less.
  press(main, kZoomIn);
  const QImage in = view_picture(main, "zoom_in");
  EXPECT_GT(share_where(in, not_background), share_where(start, not_background) * 1.1);
  press(main, kZoomOut);
  press(main, kZoomOut);
  const QImage out = view_picture(main, "zoom_out");
  EXPECT_LT(share_where(out, not_background), share_where(start, not_background) * 0.95);

  // The axes' triad sits in the view's lower left corner.
  const QImage corner_before = view_picture(main, "axes").copy(0, kViewHeight - 160, 160, 160);
  ASSERT_GT(share_where(corner_before, not_background), 0.005);
  press(main, kAxes);
  const QImage corner_after = view_picture(main, "no_axes").copy(0, kViewHeight - 160, 160, 160);
  EXPECT_LT(share_where(corner_after, not_background), share_where(corner_before, not_background) / 2);

  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);
}

TEST_F(BuildingViewToolbar, TheCeilingLayersListHidesAStoreyAndStaysOpen) {
  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.pause(1500ms);
  const QImage start = view_picture(main, "layers_start");
  // The box's arrow opens the list below it; its first item is the first ceiling, whose
  // check box stands at the item's left.
  user.click(main, kLayersArrowX, kToolbarY);
  user.pause(700ms);
  const QImage open = user.capture(main);
  open.save(QString::fromStdString((kBuildFolder / "morvane_toolbar_layers_open.png").string()));
  user.click(main, kLayersCheckX, kFirstLayerY);
  user.pause(700ms);
  const QImage hidden = view_picture(main, "layers_first_hidden");
  // The ground storey and the first ceiling are gone: less brick, another picture.
  EXPECT_LT(share_where(hidden, brick_red), share_where(start, brick_red) * 0.8);
  EXPECT_GT(difference(hidden, start), 0.02);
  // The list is still open: a second click on the same box checks the ceiling again
  // (with the list closed it would select a tree item). Once the list is closed, the
  // picture is the first one.
  user.click(main, kLayersCheckX, kFirstLayerY);
  user.pause(700ms);
  user.key("Escape");
  user.pause(500ms);
  EXPECT_LT(difference(view_picture(main, "layers_first_shown"), start), 0.001);
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);
}

// The example's ceilings have no names, so its items have no text: each item still hides
// its own ceiling. The second one takes the upper storey away and leaves the ground
// storey: another picture than the first item's, with about as much brick left.
TEST_F(BuildingViewToolbar, EachLayerOfCeilingsWithoutNamesHidesItsOwnStorey) {
  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.pause(1500ms);
  const QImage start = view_picture(main, "own_layer_start");
  QImage hidden[2];
  for (int item = 0; item < 2; ++item) {
    SCOPED_TRACE("item " + std::to_string(item + 1));
    user.click(main, kLayersArrowX, kToolbarY);
    user.pause(700ms);
    const int y = kFirstLayerY + item * kLayerHeight;
    user.click(main, kLayersCheckX, y);
    user.pause(700ms);
    hidden[item] = view_picture(main, "own_layer_" + std::to_string(item + 1) + "_hidden");
    EXPECT_LT(share_where(hidden[item], brick_red), share_where(start, brick_red) * 0.8);
    EXPECT_GT(difference(hidden[item], start), 0.02);
    // Checked again and closed: the first picture.
    user.click(main, kLayersCheckX, y);
    user.pause(700ms);
    user.key("Escape");
    user.pause(500ms);
    EXPECT_LT(difference(view_picture(main, "own_layer_" + std::to_string(item + 1) + "_shown"), start), 0.001);
  }
  EXPECT_GT(difference(hidden[0], hidden[1]), 0.02) << "the two items hid the same storey";
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);
}

}  // namespace

TEST_F(BuildingViewToolbar, AnalysisInformationShowsTheCheckedStoreysAgain) {
  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  user.pause(1500ms);
  const QImage start = view_picture(main, "storeys_start");
  ASSERT_GT(share_where(start, brick_red), 0.01);
  // Walls off, then the next page of the tree: they stay hidden.
  press(main, kWalls);
  user.key("Down");  // Analysis parameters
  user.pause(800ms);
  const QImage parameters = view_picture(main, "storeys_parameters");
  EXPECT_LT(share_where(parameters, brick_red), share_where(start, brick_red) / 4);
  // Back on Analysis information the storeys checked in the layers box come back: both,
  // though the example's ceilings have no names (each item stands for its own ceiling).
  user.key("Up");
  user.pause(800ms);
  const QImage information = view_picture(main, "storeys_information");
  EXPECT_GT(share_where(information, brick_red), share_where(parameters, brick_red) * 2);
  EXPECT_GT(share_where(information, brick_red), share_where(start, brick_red) * 0.9);
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);
}
