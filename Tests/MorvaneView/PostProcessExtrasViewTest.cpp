// What the post-processor's window draws over the mesh, under Xvfb over models solved by
// the engine: symbols and numbers at their nodes, the section of a solid cut by a plane,
// and the crack bands of a cracked wall along the cracks its records give (screenshots
// into the build folder).
#include <gtest/gtest.h>

#include "NeedsOpenGL.h"

#include <GL/glu.h>

#include <QOpenGLContext>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "PostProcessTestSupport.h"
#include "ZKPostProcess/COpenGLView.h"

namespace fs = std::filesystem;

namespace {

QString screenshot(const char* name) {
  fs::create_directories(MV_SCREENSHOT_DIR);
  return QString::fromStdString((fs::path(MV_SCREENSHOT_DIR) / name).string());
}

struct Pixel {
  double x, y;
};

class PostProcessExtras : public zk_pp_test::SolvedModelTest {
 protected:
  void SetUp() override {
    QOpenGLContext probe;
    MV_NEEDS_OPENGL(probe.create());
    zk_pp_test::SolvedModelTest::SetUp();
  }
  void TearDown() override {
    view.reset();
    zk_pp_test::SolvedModelTest::TearDown();
  }
  // A shown 480 x 360 view of the solved model: the undeformed mesh, white background,
  // no legend or axes.
  void open_view(const char* input) {
    ASSERT_NO_FATAL_FAILURE(run(input));
    view = std::make_unique<COpenGLView>(&document);
    view->resize(480, 360);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ZKPostProcess& pp = *view->post_process;
    pp.draw_deformed = 0;
    pp.draw_undeformed = 1;
    pp.legend_shown = 0;
    pp.axes_mode = 0;
  }
  QImage frame() {
    view->refresh_all_views();
    return view->grabFramebuffer();
  }
  // Where a model point is in the picture (pixels from the top left) after a frame.
  Pixel pixel_of(double x, double y, double z) {
    ZKPostProcess& pp = *view->post_process;
    const GLint vp[4] = {0, 0, view->width(), view->height()};
    double wx = 0, wy = 0, wz = 0;
    gluProject(x, y, z, pp.saved_modelview.get_data(), pp.saved_projection.get_data(), vp, &wx, &wy, &wz);
    return {wx, view->height() - wy};
  }
  template <class Test>
  static long count(const QImage& image, Test test, Pixel* mean = nullptr) {
    long n = 0;
    double sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (test(image.pixel(x, y), x, y)) ++n, sx += x, sy += y;
    if (mean != nullptr && n > 0) *mean = {sx / n, sy / n};
    return n;
  }

  COpenGLDoc document;
  std::unique_ptr<COpenGLView> view;
};

// The tension square's nodes 1, 4 and 7 are held in x, node 1 in y; node 5 has a
// highlighted sphere, node 9 its number.
TEST_F(PostProcessExtras, AnnotationsSitAtTheirNodes) {
  ASSERT_NO_FATAL_FAILURE(open_view(zk_pp_test::kTensionSquare));
  ZKPostProcess& pp = *view->post_process;
  pp.undeformed_mesh_mode = 1;  // the node symbols come with the mesh lines' pass
  pp.font_size_2 = 60;          // symbols five times their usual size
  frame();
  ASSERT_EQ(pp.node_flags.GetSize(), 9);
  pp.node_flags(5) |= 0x20u;
  for (int n : {1, 4, 7}) pp.node_flags(n) |= 0x40u;
  pp.node_flags(9) |= 2u;
  const QImage image = frame();
  image.save(screenshot("post_process_annotations.png"));
  const Pixel centre = pixel_of(1, 1, 0), corner = pixel_of(2, 2, 0), left = pixel_of(0, 1, 0);
  Pixel at{};
  const long highlight = count(
      image, [](QRgb p, int, int) {
        return std::abs(qRed(p) - 214) < 8 && std::abs(qGreen(p) - 51) < 8 && std::abs(qBlue(p) - 77) < 8;
      },
      &at);
  EXPECT_GT(highlight, 4);
  EXPECT_NEAR(at.x, centre.x, 3.0);
  EXPECT_NEAR(at.y, centre.y, 3.0);
  // Red support cones end at the left edge's nodes, on its outer side.
  Pixel red_at{};
  const long red = count(
      image, [](QRgb p, int, int) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }, &red_at);
  EXPECT_GT(red, 6);
  EXPECT_LT(red_at.x, left.x + 1.0);
  EXPECT_NEAR(red_at.y, left.y, (left.y - corner.y) * 0.5);
  // The number "9" right of and above the top right corner, where nothing else is.
  const long ink = count(image, [&](QRgb p, int x, int y) {
    return qRed(p) < 100 && qGreen(p) < 100 && x > corner.x + 1 && x < corner.x + 20 && y < corner.y - 1 &&
           y > corner.y - 20;
  });
  EXPECT_GT(ink, 5);
}

// The cube pulled in x, u_x = x / 1000, cut by the plane x = 0.5 and drawn as mesh lines:
// the section is a filled square in the colour of the scale's middle.
TEST_F(PostProcessExtras, ACutPlaneThroughASolidShowsItsSection) {
  ASSERT_NO_FATAL_FAILURE(open_view(zk_pp_test::kPulledCube));
  ZKPostProcess& pp = *view->post_process;
  pp.data_attr_id = attr_id("DISPLACEMENTS", "NODES");
  ASSERT_GT(pp.data_attr_id, 0);
  pp.data_item = 1;
  pp.location_type = 1;
  pp.draw_undeformed = 0;
  pp.undeformed_mesh_mode = 1;
  auto green = [](QRgb p, int, int) { return qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80; };
  const long without = count(frame(), green);
  ZKPostProcess::PointList plane;
  plane.SetSize(2, -1);
  plane(1).SetSize(3, -1), plane(2).SetSize(3, -1);
  plane(1)(1) = 0.5, plane(1)(2) = 0.5, plane(1)(3) = 0.5;
  plane(2)(1) = 2.0, plane(2)(2) = 0.0, plane(2)(3) = 0.0;  // made unit when drawn
  pp.cut_planes.AddC(plane);
  const QImage image = frame();
  image.save(screenshot("post_process_cut_plane.png"));
  EXPECT_EQ(pp.is_3d, 1);
  const long with = count(image, green);
  EXPECT_GT(with, 2000) << "the filled section";
  EXPECT_GT(with, 10 * without + 500);
  pp.cut_planes_on = 0;
  EXPECT_LT(count(frame(), green), without + 50);
}

// The cracked wall's elements each hold two cracks at right angles; with the smallest
// width between their openings one band is left per element, across the element's
// centre at right angles to the first crack's normal.
TEST_F(PostProcessExtras, TheCrackBandsOfA2DResultFollowTheirRecords) {
  ASSERT_NO_FATAL_FAILURE(open_view(zk_pp_test::kCrackedWall));
  ZKPostProcess& pp = *view->post_process;
  auto dark = [](QRgb p, int, int) { return qRed(p) < 50 && qGreen(p) < 50 && qBlue(p) < 50; };
  EXPECT_EQ(count(frame(), dark), 0) << "no cracks drawn";
  pp.crack_mode = 1;
  const QImage both = frame();
  both.save(screenshot("post_process_crack_bands.png"));
  const long two = count(both, dark);
  EXPECT_GT(two, 100);

  // The records of the two elements.
  const int id = attr_id("CRACK_ATTRIBUTES", "ELEMENTS");
  ZKDataAttr* a = model().output_register.data_attr(id);
  ASSERT_NE(a, nullptr);
  const ZKCrackRecords records(a);
  double normal[2][3], opening[2][2];
  AB_UM<int, int> key;
  key.SetSize(2, -1);
  for (int e = 1; e <= 2; ++e) {
    key(1) = 1, key(2) = e;
    unsigned int depth = 0;
    ASSERT_EQ(a->set_location(key, depth), 2u);
    ASSERT_EQ(records.count(), 2);
    double size = 0;
    records.crack(1, normal[e - 1], size, opening[e - 1][0]);
    double other[3];
    records.crack(2, other, size, opening[e - 1][1]);
    ASSERT_GT(opening[e - 1][0], opening[e - 1][1]);
  }
  pp.min_crack_width = 0.5 * (std::max(opening[0][1], opening[1][1]) + std::min(opening[0][0], opening[1][0]));
  const QImage one = frame();
  one.save(screenshot("post_process_crack_band_first.png"));
  const long first = count(one, dark);
  EXPECT_GT(first, 40);
  EXPECT_LT(first, two * 3 / 4);
  // Every band pixel lies near the line through its element's centre at right angles to
  // the normal (window y runs down).
  const Pixel centres[2] = {pixel_of(0.5, 0.5, 0), pixel_of(1.5, 0.5, 0)};
  const double half = 0.5 * (pixel_of(1, 0, 0).x - pixel_of(0, 0, 0).x);
  long off_line = 0;
  count(one, [&](QRgb p, int x, int y) {
    if (!(qRed(p) < 50 && qGreen(p) < 50 && qBlue(p) < 50)) return false;
    const int e = x < centres[0].x + half ? 0 : 1;
    const double nx = normal[e][0], ny = -normal[e][1], L = std::hypot(nx, ny);
    const double across = ((x - centres[e].x) * nx + (y - centres[e].y) * ny) / L;
    if (std::fabs(across) > 4.0) ++off_line;
    return true;
  });
  EXPECT_EQ(off_line, 0);
  pp.min_crack_width = 1.0;
  EXPECT_EQ(count(frame(), dark), 0) << "every opening below the smallest width";
}

// The legend names the item shown, whatever title the view's document was given when
// another item was shown.
TEST_F(PostProcessExtras, TheLegendNamesTheShownItem) {
  ASSERT_NO_FATAL_FAILURE(open_view(zk_pp_test::kTensionSquare));
  ZKPostProcess& pp = *view->post_process;
  document.SetTitle("DISPLACEMENTS at location: NODES");
  CString name, item;
  ZKPostProcess::legend_title_rows(pp.legend_title(view.get()), name, item);
  EXPECT_EQ(item, CString("Damage coeff.")) << "no result shown";
  pp.data_attr_id = attr_id("DISPLACEMENTS", "NODES");
  pp.data_item = 1;
  ZKPostProcess::legend_title_rows(pp.legend_title(view.get()), name, item);
  EXPECT_EQ(name, CString("DISPLACEMENTS"));
  ZKDataAttr* a = model().output_register.data_attr(pp.data_attr_id);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(item, a->item_label(1));
  EXPECT_NE(item, CString("Damage coeff."));
}

}  // namespace
