// The post-processor's OpenGL work on a context of its own: the vertex buffers uploaded
// and drawn, glyph lists printed at a raster position, and the legend's colour bar.
#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <functional>

#include "MvOpenGLView.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// A picture of w x h pixels drawn in pixel coordinates (origin at the top left), white
// background.
QImage picture(int w, int h, const std::function<void(QOpenGLContext&)>& draw) {
  QOffscreenSurface surface;
  surface.setFormat(mv_building_view_format());
  surface.create();
  QOpenGLContext context;
  context.setFormat(mv_building_view_format());
  if (!context.create() || !context.makeCurrent(&surface)) return {};
  QImage image;
  {
    QOpenGLFramebufferObject target(w, h, QOpenGLFramebufferObject::Depth);
    target.bind();
    glViewport(0, 0, w, h);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    draw(context);
    glFinish();
    image = target.toImage();
    target.release();
  }
  context.doneCurrent();
  return image;
}

AB_UM<double, double> list(std::initializer_list<double> values) {
  AB_UM<double, double> a;
  for (double v : values) a.AddF(v);
  return a;
}

class PostProcessDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mv_opengl_available()) GTEST_SKIP() << "no OpenGL";
    FE_Model_Ptr.set(nullptr);
    pp = std::make_unique<ZKPostProcess>();
  }
  std::unique_ptr<ZKPostProcess> pp;
};

// A red triangle and a green line recorded into the buffers, uploaded and drawn.
TEST_F(PostProcessDrawing, TheVertexBuffersDrawTheirPrimitives) {
  pp->use_vbo = 1;
  pp->draw_flags = 4;
  pp->is_3d = 0;
  ZKGLVertexSave& r = pp->vertex_save;
  r.start_recording(pp.get(), 8, 0);
  r.begin_primitive(ZKGLVertexSave::TRIANGLE_FAN);
  for (const auto& p : {std::array<double, 2>{10, 10}, {90, 10}, {10, 90}}) {
    r.set_colour(1, 0, 0, 1);
    r.set_vertex(p[0], p[1], 0);
  }
  r.end_primitive();
  r.begin_primitive(ZKGLVertexSave::LINES);
  for (const auto& p : {std::array<double, 2>{0, 70}, {100, 70}}) {
    r.set_colour(0, 1, 0, 1);
    r.set_vertex(p[0], p[1], 0);
  }
  r.end_primitive();
  ZKVertexBufferCache& cache = pp->vbo_cache;
  const QImage image = picture(100, 100, [&](QOpenGLContext& context) {
    cache.gen_buffers = reinterpret_cast<ZKVertexBufferCache::GenBuffersFn>(context.getProcAddress("glGenBuffers"));
    cache.bind_buffer = reinterpret_cast<ZKVertexBufferCache::BindBufferFn>(context.getProcAddress("glBindBuffer"));
    cache.buffer_data = reinterpret_cast<ZKVertexBufferCache::BufferDataFn>(context.getProcAddress("glBufferData"));
    cache.delete_buffers =
        reinterpret_cast<ZKVertexBufferCache::DeleteBuffersFn>(context.getProcAddress("glDeleteBuffers"));
    ASSERT_NE(cache.gen_buffers, nullptr);
    cache.upload();
    cache.draw(pp.get(), 1);
    for (auto& names : cache.buffer_names) cache.delete_buffers(4, names);
  });
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(cache.uploaded, 1);
  EXPECT_EQ(image.pixelColor(30, 30), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(20, 70), QColor(0, 255, 0)) << "the line over the triangle";
  EXPECT_EQ(image.pixelColor(80, 80), QColor(255, 255, 255));
}

TEST_F(PostProcessDrawing, GlyphListsPrintTextAtTheRasterPosition) {
  int base = 0;
  int ink = 0;
  const QImage image = picture(200, 60, [&](QOpenGLContext&) {
    pp->create_font_lists(20, base);
    ASSERT_GT(base, 0);
    EXPECT_EQ(glIsList(static_cast<GLuint>(base + 'W')), GL_TRUE);
    glColor3f(0, 0, 0);
    pp->print_text_3d(base, "WWW", 10, 40, 0);
    pp->print_text_3d(0, "no lists", 100, 40, 0);  // nothing
    glDeleteLists(static_cast<GLuint>(base), 256);
  });
  ASSERT_FALSE(image.isNull());
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool dark = qRed(image.pixel(x, y)) < 128;
      if (dark && x >= 100) ADD_FAILURE() << "ink at " << x << "," << y;
      ink += dark ? 1 : 0;
    }
  EXPECT_GT(ink, 60);
}

// Five scale points from 0 to 8 in two bands each: eight flat bands of the legend bar,
// the highest at the top, at x0 = 300 - 95 (or further left, so that its texts end inside
// the picture) and 1.7 x 12 pixels high from y = 71.
TEST_F(PostProcessDrawing, TheLegendBarShowsTheBandsFromTheTop) {
  pp->data_attr_id = 1;
  pp->discrete_bands = 1;
  pp->background = 2;
  pp->transparency = 1.0f;  // the picture keeps the colours as drawn
  pp->scale_values = list({0, 2, 4, 6, 8});
  pp->iso_levels = list({0, 1, 2, 3, 4, 5, 6, 7, 8});
  const QImage image = picture(300, 500, [&](QOpenGLContext&) {
    pp->create_font_lists(12, pp->font_list_base);
    pp->font_list_base_2 = pp->font_list_base;
    pp->draw_legend(nullptr);
  });
  ASSERT_FALSE(image.isNull());
  image.save(MV_SCREENSHOT_DIR "/post_process_legend.png");
  pp->vertex_save.start_recording(pp.get(), 2, 0);
  const double L = 1.7 * 12, x0 = pp->legend_left_edge;
  EXPECT_LE(x0, 300 - 95);
  EXPECT_GT(x0, 300 - 130);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const double middle = 7.5 - i;
    pp->vertex_save.begin_primitive(ZKGLVertexSave::POINTS);
    pp->set_value_colour(&middle, 0);
    const QColor seen = image.pixelColor(static_cast<int>(x0 + L / 2 + 3), static_cast<int>(71 + (i + 0.5) * L));
    EXPECT_NEAR(seen.redF(), pp->vertex_save.red(1), 0.01);
    EXPECT_NEAR(seen.greenF(), pp->vertex_save.green(1), 0.01);
    EXPECT_NEAR(seen.blueF(), pp->vertex_save.blue(1), 0.01);
  }
  // Labels and lines in black on the white background, right of the bar and below it.
  int ink = 0;
  for (int y = 60; y < 500; ++y)
    for (int x = static_cast<int>(x0 + L + 2); x < 300; ++x) ink += qRed(image.pixel(x, y)) < 100 ? 1 : 0;
  EXPECT_GT(ink, 100);
}

TEST(PostProcessLegendText, TimeLinesTitlesAndTheDeformationScale) {
  struct Time {
    double t;
    const char* line;
  };
  const Time times[] = {{0.0, "Time:  0.00000"},       {123.456, "Time:  123.456"}, {0.0005, "Time: 5.00e-04"},
                        {250000.0, "Time: 2.50e+05"}, {1.0, "Time:  1.00000"},  {-2.5, "Time: -2.50000"}};
  for (const Time& c : times) EXPECT_EQ(ZKPostProcess::legend_time_text(c.t), CString(c.line)) << c.t;
  CString name, item;
  ZKPostProcess::legend_title_rows(CString("STRESS at location: ELEMENT_IPS for item: Sigma_xx"), name, item);
  EXPECT_EQ(name, CString("STRESS"));
  EXPECT_EQ(item, CString("Sigma_xx"));
  ZKPostProcess::legend_title_rows(CString("Geometry"), name, item);
  EXPECT_EQ(name, CString("Geometry"));
  EXPECT_EQ(item, CString("Damage coeff."));
  FE_Model_Ptr.set(nullptr);
  ZKPostProcess pp;
  pp.model_extent = 10.0, pp.displacement_extent = 0.5, pp.deformation_factor = 0.1;
  EXPECT_DOUBLE_EQ(pp.legend_deformation_scale(), 2.0);
  pp.displacement_extent = 0.0;
  EXPECT_EQ(pp.legend_deformation_scale(), 0.0);
  pp.relative_deformation = 0;
  EXPECT_EQ(pp.legend_deformation_scale(), 0.1);
}

}  // namespace
