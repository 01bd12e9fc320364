// The post-processor's window under Xvfb over a model solved by the engine: the deformed
// mesh coloured by a result (screenshot into the build folder), its page printed to a
// PDF, the page picture's size, panning by the scroll bars and the OpenGL error check.
#include <gtest/gtest.h>

#include "NeedsOpenGL.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QPrinter>
#include <QTest>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/CException.h"
#include "PostProcessTestSupport.h"
#include "ZKPostProcess/COpenGLView.h"
#include "ZKPostProcess/ZKGLServices.h"
#include "ZKUtils/ZKStream.h"

namespace fs = std::filesystem;

namespace {

bool opengl_available() {
  QOpenGLContext context;
  return context.create();
}

fs::path screenshot_path(const char* name) {
  fs::create_directories(MV_SCREENSHOT_DIR);
  return fs::path(MV_SCREENSHOT_DIR) / name;
}

// The colours of the scale's ends (blue at the low end, red at the high end) and any
// colour that is not the white background.
bool low_blue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 90 && qGreen(p) < 90; }
bool high_red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool middle_green(QRgb p) { return qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80; }
bool painted(QRgb p) { return (p & 0xFFFFFF) != 0xFFFFFF; }
bool band_red(QRgb p) { return qRed(p) > 200 && qBlue(p) < 60 && qGreen(p) < 110; }

// The colours met along the middle row, each run once (the white background left out).
std::vector<QRgb> colour_runs(const QImage& image) {
  std::vector<QRgb> runs;
  const int y = image.height() / 2;
  for (int x = 0; x < image.width(); ++x) {
    const QRgb p = image.pixel(x, y) & 0xFFFFFF;
    if (p != 0xFFFFFF && (runs.empty() || runs.back() != p)) runs.push_back(p);
  }
  return runs;
}

// The mean column of the pixels that pass the test; -1 when none.
double mean_column(const QImage& image, bool (*test)(QRgb), long& count) {
  double sum = 0.0;
  count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test(image.pixel(x, y))) sum += x, ++count;
  return count > 0 ? sum / count : -1.0;
}

class PostProcessView : public zk_pp_test::SolvedModelTest {
 protected:
  void SetUp() override {
    MV_NEEDS_OPENGL(opengl_available());
    zk_pp_test::SolvedModelTest::SetUp();
  }
  void TearDown() override {
    view.reset();
    zk_pp_test::SolvedModelTest::TearDown();
  }
  // A shown view over the solved square, u_x at the nodes on the deformed mesh.
  void open_view() {
    ASSERT_NO_FATAL_FAILURE(solve(zk_pp_test::kTensionSquare));
    view = std::make_unique<COpenGLView>(&document);
    view->resize(480, 360);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ZKPostProcess& pp = *view->post_process;
    pp.data_attr_id = attr_id("DISPLACEMENTS", "NODES");
    ASSERT_GT(pp.data_attr_id, 0);
    pp.data_item = 1;
    pp.location_type = 1;
    pp.draw_deformed = 1;
    pp.draw_undeformed = 0;
    pp.legend_shown = 0;
  }
  QImage frame() {
    view->refresh_all_views();
    return view->grabFramebuffer();
  }

  COpenGLDoc document;
  std::unique_ptr<COpenGLView> view;
};

// u_x = 0.004 x grows from the left edge to the right one: blue on the left, red on the
// right, green between, on the square stretched to the right.
TEST_F(PostProcessView, TheDeformedMeshShowsTheResultInTheScaleColours) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  for (int bands : {0, 1}) {
    SCOPED_TRACE(bands != 0 ? "discrete bands" : "smooth colours");
    view->post_process->discrete_bands = bands;
    const QImage image = frame();
    ASSERT_FALSE(image.isNull());
    image.save(QString::fromStdString(
        screenshot_path(bands != 0 ? "post_process_bands.png" : "post_process_smooth.png").string()));
    long blue = 0, red = 0, green = 0, any = 0;
    const double blue_x = mean_column(image, low_blue, blue);
    const double red_x = mean_column(image, bands != 0 ? band_red : high_red, red);
    const double green_x = mean_column(image, middle_green, green);
    mean_column(image, painted, any);
    EXPECT_GT(blue, 200);
    EXPECT_GT(red, 200);
    EXPECT_GT(green, 200);
    EXPECT_LT(blue_x, green_x);
    EXPECT_LT(green_x, red_x);
    // The square fills a good part of the window but not all of it.
    const double share = double(any) / (image.width() * image.height());
    EXPECT_GT(share, 0.15);
    EXPECT_LT(share, 0.9);
    // Four intervals of the scale in two bands each: eight flat colours side by side.
    if (bands != 0) EXPECT_EQ(colour_runs(image).size(), 8u);
  }
  EXPECT_EQ(view->paint_count, 0);
}

// The legend strip and the title of the view's document come with the picture; a
// printed page goes to a PDF.
TEST_F(PostProcessView, ThePagePrintsToAPdf) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  view->post_process->legend_shown = 1;
  document.SetTitle("DISPLACEMENTS at location: NODES");
  const QImage image = frame();
  image.save(QString::fromStdString(screenshot_path("post_process_legend.png").string()));
  const fs::path pdf = screenshot_path("post_process_page.pdf");
  fs::remove(pdf);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  ASSERT_TRUE(view->print(printer));
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_GT(fs::file_size(pdf), 1000u);
  // The page picture itself has the window's aspect and the result's colours.
  const QSize size = COpenGLView::page_bitmap_size(printer.width(), printer.height(), view->width(),
                                                   view->height(), false);
  const QImage page = view->render_page(size);
  ASSERT_EQ(page.size(), size);
  page.save(QString::fromStdString(screenshot_path("post_process_page.png").string()));
  long red = 0;
  mean_column(page, high_red, red);
  EXPECT_GT(red, 100);
  // The view's own fonts are kept.
  EXPECT_EQ(view->post_process->font_size, 12);
}

// A repaint of the same model state and quantity keeps the limits; held Ctrl makes
// every render compute them again.
TEST_F(PostProcessView, ARepaintKeepsTheLimitsUntilCtrlIsHeld) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  frame();
  ZKPostProcess& pp = *view->post_process;
  EXPECT_NEAR(pp.value_max, 0.008, 1e-9);
  pp.value_max = 99.0;
  view->full_redraw = 1;
  view->grabFramebuffer();
  EXPECT_EQ(pp.value_max, 99.0);
  QTest::keyPress(view.get(), Qt::Key_Control);
  EXPECT_EQ(pp.ctrl_down, 1);
  view->full_redraw = 1;
  view->grabFramebuffer();
  EXPECT_NEAR(pp.value_max, 0.008, 1e-9);
  QTest::keyRelease(view.get(), Qt::Key_Control);
  EXPECT_EQ(pp.ctrl_down, 0);
}

// CACHED replays a compiled list and draws only a warning line without one; DIRECT
// draws without a list and deletes the one there was.
TEST_F(PostProcessView, TheDrawingModesUseTheDisplayListsAsTheySay) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  ZKPostProcess& pp = *view->post_process;
  pp.axes_mode = 0;  // the triad's red arrow comes with every picture, cached or not
  struct Restore {
    ~Restore() { ZKPostProcess::output_draw_mode = ZKPostProcess::AUTOMATIC; }
  } restore;
  auto red_pixels = [&](int mode) {
    ZKPostProcess::output_draw_mode = mode;
    view->full_redraw = 1;
    long red = 0;
    mean_column(view->grabFramebuffer(), high_red, red);
    return red;
  };
  // The first paint of the shown window compiled the list.
  EXPECT_NE(pp.display_list_2, 0);
  EXPECT_GT(red_pixels(ZKPostProcess::DIRECT), 200);
  EXPECT_EQ(pp.display_list_2, 0);
  EXPECT_EQ(red_pixels(ZKPostProcess::CACHED), 0);
  EXPECT_EQ(pp.display_list_2, 0);
  EXPECT_GT(red_pixels(ZKPostProcess::AUTOMATIC), 200);
  EXPECT_NE(pp.display_list_2, 0);
  EXPECT_GT(red_pixels(ZKPostProcess::CACHED), 200);
  EXPECT_EQ(red_pixels(ZKPostProcess::SUSPENDED), 0);
}

TEST(PostProcessPage, ThePagePictureKeepsTheClientAspectWithinTwoMillionPixels) {
  struct Case {
    int page_w, page_h, w, h;
    bool preview;
    int bw, bh;
  } cases[] = {
      {4960, 7016, 1000, 500, false, 1240, 620},  // 4960 x 2480 halved twice
      {4960, 7016, 1000, 500, true, 1000, 500},   // a preview renders at the client size
      {1000, 800, 500, 500, false, 800, 800},     // the page's height limits
      {1200, 1000, 600, 500, false, 1200, 1000},  // exactly the page
  };
  for (const Case& c : cases) {
    const QSize s = COpenGLView::page_bitmap_size(c.page_w, c.page_h, c.w, c.h, c.preview);
    EXPECT_EQ(s, QSize(c.bw, c.bh)) << c.page_w << " x " << c.page_h << " for " << c.w << " x " << c.h;
  }
}

// Line and page steps move the pan by the zoom (the horizontal ones over the largest
// axis scale) and keep the cached lists; thumb tracks to the ends are ignored.
TEST_F(PostProcessView, TheScrollBarsPanThePicture) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  ZKPostProcess& pp = *view->post_process;
  pp.scale_xyz[0] = 2.0;
  view->full_redraw = 1;
  view->on_scroll(true, COpenGLView::SB_LINEDOWN, 0);
  EXPECT_DOUBLE_EQ(pp.pan_x, 52.5);
  EXPECT_EQ(view->thumb(true), 53);
  EXPECT_EQ(view->full_redraw, 0);
  view->on_scroll(false, COpenGLView::SB_PAGEUP, 0);
  EXPECT_DOUBLE_EQ(pp.pan_y, 0.0);
  view->on_scroll(false, COpenGLView::SB_LINEUP, 0);
  EXPECT_DOUBLE_EQ(pp.pan_y, -5.0);
  // Driven below 0, a drag shifts the pan and leaves the thumb.
  const int thumb = view->thumb(false);
  view->on_scroll(false, COpenGLView::SB_THUMBTRACK, 20);
  EXPECT_DOUBLE_EQ(pp.pan_y, 15.0);
  EXPECT_EQ(view->thumb(false), thumb);
  view->on_scroll(true, COpenGLView::SB_THUMBTRACK, 100);
  EXPECT_DOUBLE_EQ(pp.pan_x, 52.5);
  // With live scrolling the release does nothing more; without it the release pans.
  view->on_scroll(true, COpenGLView::SB_THUMBPOSITION, 30);
  EXPECT_DOUBLE_EQ(pp.pan_x, 52.5);
  pp.live_scroll = 0;
  view->on_scroll(true, COpenGLView::SB_THUMBPOSITION, 30);
  EXPECT_DOUBLE_EQ(pp.pan_x, 30.0);
  EXPECT_EQ(view->thumb(true), 30);
}

std::vector<std::string> gl_questions;
int answer_no(LPCTSTR text, UINT type) {
  gl_questions.push_back(std::string(text) + (type == MB_YESNO ? " [Yes/No]" : " [?]"));
  return IDNO;
}

// An OpenGL error is written to the message stream and the user is asked whether to end
// the program; No lets the check return, and a check with nothing pending asks nothing.
TEST_F(PostProcessView, AnOpenGLErrorIsLoggedAndTheUserAskedWhetherToAbort) {
  ASSERT_NO_FATAL_FAILURE(open_view());
  view->makeCurrent();
  std::ostringstream log;
  std::ostream* kept = ZKZeltoStreams::zkmsg_ptr;
  ZKZeltoStreams::zkmsg_ptr = &log;
  gl_questions.clear();
  AFX_MESSAGE_BOX_HOOK kept_hook = AfxSetMessageBoxHook(&answer_no);
  glEnable(0x7FFF);  // not a capability: GL_INVALID_ENUM
  EXPECT_EQ(check_gl_errors(), 1);
  EXPECT_EQ(check_gl_errors(), 1);  // nothing pending any more
  AfxSetMessageBoxHook(kept_hook);
  ZKZeltoStreams::zkmsg_ptr = kept;
  view->doneCurrent();
  EXPECT_NE(log.str().find("\nOpenGL error: 1280 string: "), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("OpenGL error", log.str().find("OpenGL error") + 1), std::string::npos);
  EXPECT_EQ(gl_questions,
            std::vector<std::string>{"Some internal errors occurred in OpenGL kernel. Do you want to abort [Yes/No]"});
}

}  // namespace
