// The building view on the X11 platform under Xvfb: it draws the bundled project in a
// window (the screenshot goes to the build folder), and its 600 x 400 picture for the
// protocol is the same whatever the window's size, also from a view that was never
// shown, and leaves the window and the working folder as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "View3D/MvOpenGLView.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";

double share_where(const QImage& image, bool (*test)(QRgb)) {
  long n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test(image.pixel(x, y))) ++n;
  return double(n) / (double(image.width()) * image.height());
}
bool not_background(QRgb p) { return (p & 0xFFFFFF) != 0xFFFFFF; }
// The brick texture of the plain masonry walls is red.
bool brick_red(QRgb p) { return qRed(p) > qGreen(p) + 50 && qRed(p) > qBlue(p) + 50; }

void save_screenshot(const QImage& image, const char* name) {
  fs::create_directories(MV_SCREENSHOT_DIR);
  image.save(QString::fromStdString(std::string(MV_SCREENSHOT_DIR) + "/" + name));
}

class BuildingView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    document = new CDorsellDoc;
    ZKObject::data_restoring_in_progress = 1;
    opened = document->OnOpenDocument(kExample.string().c_str());
    ZKObject::data_restoring_in_progress = 0;
  }
  static void TearDownTestSuite() {
    delete document;
    document = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(opened); }

  // A view of the given size on the screen, reset and fitted as a new project shows it.
  std::unique_ptr<Mv_OpenGL_View> shown_view(int width, int height) {
    auto view = std::make_unique<Mv_OpenGL_View>();
    view->resize(width, height);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->reset_view();
    return view;
  }

  static CDorsellDoc* document;
  static bool opened;
};
CDorsellDoc* BuildingView::document = nullptr;
bool BuildingView::opened = false;

TEST_F(BuildingView, DrawsTheBundledProjectOnTheScreen) {
  auto view = shown_view(800, 500);
  const QImage shot = view->grabFramebuffer();
  save_screenshot(shot, "building_view.png");
  EXPECT_EQ(shot.size(), QSize(800, 500) * view->devicePixelRatio());
  EXPECT_GT(share_where(shot, not_background), 0.05);
  EXPECT_GT(share_where(shot, brick_red), 0.01) << "the walls are drawn with their brick texture";
  // The textures' names are the context's own, one per texture.
  const GLuint* names = view->scene.draw_objects.texture_names;
  const std::set<GLuint> distinct(names, names + 4);
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_EQ(distinct.count(0), 0u);
  // Without textures the walls take their plain colour.
  view->textures_on = 0;
  const QImage plain = view->grabFramebuffer();
  EXPECT_GT(share_where(plain, not_background), 0.05);
  EXPECT_NE(plain, shot);
}

TEST_F(BuildingView, PictureIs600x400WhateverTheWindowAndTouchesNoFile) {
  const fs::path folder = fs::temp_directory_path() / ("mv_view_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  { std::ofstream(folder / "temp.bmp") << "the user's picture"; }
  const fs::path here = fs::current_path();
  fs::current_path(folder);

  auto small = shown_view(320, 200);
  const QImage before = small->grabFramebuffer();
  const QImage picture = small->copy_to_bitmap();
  const QImage after = small->grabFramebuffer();
  auto large = shown_view(1000, 700);
  const QImage large_picture = large->copy_to_bitmap();

  fs::current_path(here);
  std::ifstream in(folder / "temp.bmp");
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "the user's picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no file was made";
  fs::remove_all(folder);

  save_screenshot(picture, "building_picture_600x400.png");
  EXPECT_EQ(picture.size(), QSize(600, 400));
  EXPECT_EQ(large_picture.size(), QSize(600, 400));
  EXPECT_GT(share_where(picture, not_background), 0.05);
  EXPECT_TRUE(picture == large_picture) << "the window's size does not change the picture";
  EXPECT_TRUE(before == after) << "the window still shows what it showed";
}

TEST_F(BuildingView, NeverShownViewGivesTheSamePicture) {
  auto shown = shown_view(640, 480);
  const QImage expected = shown->copy_to_bitmap();
  Mv_OpenGL_View hidden;
  hidden.reset_view();
  const QImage picture = hidden.copy_to_bitmap();
  ASSERT_EQ(picture.size(), QSize(600, 400));
  EXPECT_FALSE(hidden.isVisible());
  EXPECT_TRUE(picture == expected);
}

// Whether a pixel within 3 of the corner differs from the white background.
bool corner_marked(const QImage& image, int cx, int cy) {
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 4; ++dx) {
      const int x = cx == 0 ? dx : image.width() - 1 - dx, y = cy == 0 ? dy : image.height() - 1 - dy;
      if (not_background(image.pixel(x, y))) return true;
    }
  return false;
}

// The current object's pointer lines: a selected ceiling that is the document's current
// topology object gets four lines from the window's corners to its centre, in the
// selected colour; they go with its selection, and the pointer switch turns them off in
// the very frame it is turned off, the protocol's building picture included.
TEST_F(BuildingView, SelectedCeilingHasPointerLinesFromTheCorners) {
  auto* ceiling = mv_list_at<Mv_Topology_Ceiling>(document->ceilings, 0);
  ASSERT_NE(ceiling, nullptr);
  auto view = shown_view(800, 500);
  const QImage plain = view->grabFramebuffer();
  ceiling->selected = 1;
  document->selected_topology_id = ceiling->id;
  const QImage selected = view->grabFramebuffer();
  save_screenshot(selected, "building_view_selected_ceiling.png");
  // The protocol's picture turns the lines off for its one frame.
  view->show_pointer = 0;
  const QImage picture = view->copy_to_bitmap();
  const QImage switched_off = view->grabFramebuffer();
  view->show_pointer = 1;
  // Selected but no longer the current object (another object was picked).
  document->selected_topology_id = -1;
  const QImage not_current = view->grabFramebuffer();
  ceiling->selected = 0;
  const QImage deselected = view->grabFramebuffer();
  for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
    EXPECT_FALSE(corner_marked(plain, x, y)) << x << y;
    EXPECT_TRUE(corner_marked(selected, x, y)) << x << y;
    EXPECT_FALSE(corner_marked(switched_off, x, y)) << x << y;
    EXPECT_FALSE(corner_marked(picture, x, y)) << x << y;
    EXPECT_FALSE(corner_marked(not_current, x, y)) << x << y;
  }
  EXPECT_TRUE(deselected == plain);
  EXPECT_TRUE(switched_off != selected);
}

// A view that was never reset: its first frame turns the camera to the default
// orientation, looking from (1, -1, -1) at the origin with z up and x mirrored, and takes
// the zoom down to 0.15 of what it was; the frames after it keep both. A scene without a
// context draws nothing.
TEST_F(BuildingView, TheFirstFrameTakesTheDefaultOrientationAndShrinksTheZoom) {
  Mv_OpenGL_Scene no_context;
  no_context.render(QRect(0, 0, 100, 100));
  EXPECT_EQ(no_context.orientation_pending, 1);
  EXPECT_EQ(no_context.zoom, 1.0);

  Mv_OpenGL_View view;
  view.resize(400, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.grabFramebuffer();
  EXPECT_EQ(view.scene.orientation_pending, 0);
  EXPECT_DOUBLE_EQ(view.scene.zoom, 0.15);
  // By hand: s = (1, 1, 0)/sqrt 2, u = (1, -1, 2)/sqrt 6, -f = (1, -1, -1)/sqrt 3 as rows,
  // the eye sqrt 3 away, then the first column negated.
  const double a = 1 / std::sqrt(2.0), b = 1 / std::sqrt(6.0), c = 1 / std::sqrt(3.0);
  const double expected[16] = {-a, -b, -c, 0, a, -b, -c, 0, 0, 2 * b, -c, 0, 0, 0, -std::sqrt(3.0), 1};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(view.scene.model_view[k], expected[k], 1e-12) << k;
  view.grabFramebuffer();
  EXPECT_DOUBLE_EQ(view.scene.zoom, 0.15) << "only the first frame";
}

// The user's settings live with the view's window: stored when a shown view goes away,
// back in the next view that gets a window, the background's alpha excepted.
TEST_F(BuildingView, ClosingAViewStoresItsSettingsForTheNextOne) {
  auto shown = [](Mv_OpenGL_View& view) {
    view.resize(200, 150);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.grabFramebuffer();
  };
  {
    Mv_OpenGL_View first;
    shown(first);
    first.scene.draw_objects.wall_color = {0.2f, 0.4f, 0.6f};
    first.scene.draw_objects.node_radius = 0.07;
    first.scene.background_color[0] = 0.5f;
    first.scene.background_color[3] = 0.25f;
    first.scene.info_rows[3] = 0;
  }
  Mv_OpenGL_View second;
  EXPECT_FLOAT_EQ(second.scene.draw_objects.wall_color.g, 0.36f) << "read only when the window is made";
  shown(second);
  EXPECT_FLOAT_EQ(second.scene.draw_objects.wall_color.r, 0.2f);
  EXPECT_FLOAT_EQ(second.scene.draw_objects.wall_color.b, 0.6f);
  EXPECT_DOUBLE_EQ(second.scene.draw_objects.node_radius, 0.07);
  EXPECT_FLOAT_EQ(second.scene.background_color[0], 0.5f);
  EXPECT_FLOAT_EQ(second.scene.background_color[3], 1.0f) << "the alpha is not stored";
  EXPECT_EQ(second.scene.info_rows[3], 0);
  EXPECT_EQ(second.scene.info_rows[4], 1);
  // The other views of this program start from the defaults again.
  second.scene.set_default_settings();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
