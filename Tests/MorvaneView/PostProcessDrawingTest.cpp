// The post-processor's OpenGL work on a context of its own: the vertex buffers uploaded
// and drawn, glyph lists printed at a raster position, and the legend's colour bar.
#include <gtest/gtest.h>

#include "NeedsOpenGL.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "View3D/MvOpenGLView.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"
#include "ZKUtils/ZKTLSPointer.h"

// Draws post-processor output on a small off-screen target and checks it in one of two ways: by
// the pixels of the finished image, or by the primitives that OpenGL reports in feedback mode.
// picture() makes a new surface, context and framebuffer for each drawing, so list and buffer
// names have meaning only inside the callback handed to it. feedback_of() runs on top of picture()
// and drops the image, keeping line ends and counts of polygons and characters. The fixtures give
// each test its own post-processor. The run flag declared here and the output drawing mode outlive
// a test, so whoever changes them must put them back.
extern int64_t analysis_running;

namespace {

// A picture of w x h pixels drawn in pixel coordinates (origin at the top left), white
// background.
QImage picture(int w, int h, const std::function<void(QOpenGLContext&)>& draw) {
  QOffscreenSurface surface;
  surface.setFormat(mv_building_view_format());
  surface.create();
  QOpenGLContext context;
  context.setFormat(mv_building_view_format());
  // Without a context the callback never runs and the image is null, which the pixel tests assert
  // on before they read a pixel.
  if (!context.create() || !context.makeCurrent(&surface)) return {};
  QImage image;
  {
    // The inner block destroys the framebuffer while its context is still current; its OpenGL
    // objects could not be released after doneCurrent().
    QOpenGLFramebufferObject target(w, h, QOpenGLFramebufferObject::Depth);
    target.bind();
    glViewport(0, 0, w, h);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped so that y runs down: a point drawn at (30, 70) is read back at
    // pixel (30, 70) of the image.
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
  // Both forms of the macro return from here when there is no context. GoogleTest then skips the
  // test body, so no test meets the empty pp.
  void SetUp() override {
    MV_NEEDS_OPENGL(mv_opengl_available());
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
  // The slanted side of this triangle is x + y = 100, which decides the pixels checked below: (30,
  // 30) and (20, 70) lie inside, (80, 80) outside.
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
    // The entry points are looked up while the context is current, and the cache needs them before
    // upload() can make its buffers.
    cache.gen_buffers = reinterpret_cast<ZKVertexBufferCache::GenBuffersFn>(context.getProcAddress("glGenBuffers"));
    cache.bind_buffer = reinterpret_cast<ZKVertexBufferCache::BindBufferFn>(context.getProcAddress("glBindBuffer"));
    cache.buffer_data = reinterpret_cast<ZKVertexBufferCache::BufferDataFn>(context.getProcAddress("glBufferData"));
    cache.delete_buffers =
        reinterpret_cast<ZKVertexBufferCache::DeleteBuffersFn>(context.getProcAddress("glDeleteBuffers"));
    // A failed ASSERT leaves only this lambda; picture() still returns an image and the checks
    // after it run.
    ASSERT_NE(cache.gen_buffers, nullptr);
    cache.upload();
    cache.draw(pp.get(), 1);
    // The buffers belong to this context and are deleted before it goes, four names to a row. This
    // bypasses the cache, whose uploaded flag therefore still reads 1 below.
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
    // The list of a character is the base plus its code, which is why 256 lists are deleted from
    // the base on.
    EXPECT_EQ(glIsList(static_cast<GLuint>(base + 'W')), GL_TRUE);
    glColor3f(0, 0, 0);
    pp->print_text_3d(base, "WWW", 10, 40, 0);
    // A base of 0 stands for no lists. The text would start at x = 100, so the pixel loop reports
    // ink from there on as a failure.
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
  // Nine levels bound eight bands, two to each of the four intervals between the scale points.
  pp->iso_levels = list({0, 1, 2, 3, 4, 5, 6, 7, 8});
  const QImage image = picture(300, 500, [&](QOpenGLContext&) {
    pp->create_font_lists(12, pp->font_list_base);
    pp->font_list_base_2 = pp->font_list_base;
    pp->draw_legend(nullptr);
  });
  ASSERT_FALSE(image.isNull());
  image.save(MV_SCREENSHOT_DIR "/post_process_legend.png");
  // From here on the recorder only works out expected colours: set_value_colour() leaves its
  // result there and red(), green() and blue() read it back, with no context needed.
  pp->vertex_save.start_recording(pp.get(), 2, 0);
  // The edge is read after draw_legend() has run, because the legend may move left to fit its
  // texts. A band is 20.4 pixels high.
  const double L = 1.7 * 12, x0 = pp->legend_left_edge;
  EXPECT_LE(x0, 300 - 95);
  EXPECT_GT(x0, 300 - 130);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // The middle value of the band, counted from the top: 7.5 for i = 0, between levels 7 and 8,
    // down to 0.5 for i = 7.
    const double middle = 7.5 - i;
    pp->vertex_save.begin_primitive(ZKGLVertexSave::POINTS);
    pp->set_value_colour(&middle, 0);
    // The sampled row is the middle of the band: 81 for i = 0 and 224 for i = 7.
    const QColor seen = image.pixelColor(static_cast<int>(x0 + L / 2 + 3), static_cast<int>(71 + (i + 0.5) * L));
    // One step of an 8-bit channel is about 0.004, so 0.01 allows for rounding but not for a
    // neighbouring colour.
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

// Uses no fixture, since these functions only compute texts and numbers; it runs without an OpenGL
// context too.
TEST(PostProcessLegendText, TimeLinesTitlesAndTheDeformationScale) {
  struct Time {
    double t;
    const char* line;
  };
  // Each number fills eight characters: " 123.456" has a leading blank, "-2.50000" puts its sign
  // there, and "5.00e-04" uses the full width. Very small and very large times change to exponent
  // form, but zero does not.
  const Time times[] = {{0.0, "Time:  0.00000"},       {123.456, "Time:  123.456"}, {0.0005, "Time: 5.00e-04"},
                        {250000.0, "Time: 2.50e+05"}, {1.0, "Time:  1.00000"},  {-2.5, "Time: -2.50000"}};
  for (const Time& c : times) EXPECT_EQ(ZKPostProcess::legend_time_text(c.t), CString(c.line)) << c.t;
  CString name, item;
  ZKPostProcess::legend_title_rows(CString("STRESS at location: ELEMENT_IPS for item: Sigma_xx"), name, item);
  EXPECT_EQ(name, CString("STRESS"));
  EXPECT_EQ(item, CString("Sigma_xx"));
  // A title without location and item parts becomes the name as a whole, and the item row is
  // overwritten with a fixed text.
  ZKPostProcess::legend_title_rows(CString("Geometry"), name, item);
  EXPECT_EQ(name, CString("Geometry"));
  EXPECT_EQ(item, CString("Damage coeff."));
  FE_Model_Ptr.set(nullptr);
  ZKPostProcess pp;
  pp.model_extent = 10.0, pp.displacement_extent = 0.5, pp.deformation_factor = 0.1;
  // 0.1 x 10 / 0.5 = 2: the factor is relative to the model's extent and is divided by the largest
  // displacement.
  EXPECT_DOUBLE_EQ(pp.legend_deformation_scale(), 2.0);
  // With no displacement the scale is 0 rather than a division by zero.
  pp.displacement_extent = 0.0;
  EXPECT_EQ(pp.legend_deformation_scale(), 0.0);
  // With the relative mode off the factor is returned as it is, even though the displacement
  // extent is still 0.
  pp.relative_deformation = 0;
  EXPECT_EQ(pp.legend_deformation_scale(), 0.1);
}

}  // namespace

namespace {

// What a drawing gives in OpenGL's feedback mode: line segments, polygons and bitmaps
// (texts), positions in window pixels.
struct Feedback {
  std::vector<std::array<float, 4>> lines;  // x0, y0, x1, y1
  int polygons = 0, bitmaps = 0;
};

// Runs a drawing in feedback mode and sorts the returned tokens. The result stays empty if there
// is no context, and also if the 65536 floats overflow, because glRenderMode() then returns a
// negative count and the loop does not start.
Feedback feedback_of(const std::function<void()>& draw) {
  std::vector<GLfloat> buffer(1 << 16);
  Feedback f;
  picture(100, 100, [&](QOpenGLContext&) {
    // The buffer has to be registered before feedback mode is entered. GL_3D makes each vertex
    // three floats: x, y and z.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int n = glRenderMode(GL_RENDER);
    for (int i = 0; i < n;) {
      const int token = static_cast<int>(buffer[i++]);
      if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        // The six floats are x0 y0 z0 x1 y1 z1; the depths at i + 2 and i + 5 are passed over.
        f.lines.push_back({buffer[i], buffer[i + 1], buffer[i + 3], buffer[i + 4]});
        i += 6;
      } else if (token == GL_POLYGON_TOKEN) {
        // A polygon gives its vertex count first, so a triangle takes this count and nine floats.
        const int k = static_cast<int>(buffer[i++]);
        i += 3 * k;
        ++f.polygons;
      } else if (token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN ||
                 token == GL_POINT_TOKEN) {
        i += 3;
        f.bitmaps += token == GL_BITMAP_TOKEN ? 1 : 0;
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        i += 1;
      } else {
        // The length of an unknown token is unknown, so nothing after it could be read correctly.
        ADD_FAILURE() << "token " << token;
        break;
      }
    }
  });
  return f;
}

// While an engine run holds the model, a repaint outside a progress report draws no
// output data: a list compiled before is replayed under a warning line, and without one
// only the warning shows; the cache-only mode without a list asks for another mode.
TEST_F(PostProcessDrawing, ARepaintDuringAnAnalysisGivesItsWarningLine) {
  // The destructor puts both shared values back however the test ends, so that later tests do not
  // draw as if a run were going on.
  struct Restore {
    ~Restore() {
      analysis_running = 0;
      ZKPostProcess::output_draw_mode = ZKPostProcess::AUTOMATIC;
    }
  } restore;
  const std::string from_cache = "Warning: The graphics windows is redrawn from the cache. It may be not up to time";
  const std::string not_now = "Warning: Can't redraw the graphics windows during execution. Try it later.";
  const std::string no_cache =
      "Warning: Can't redraw the graphics windows from the cache. Use drawing mode AUTOMATIC or DIRECT.";
  // The characters the warning printed, and whether the configuration's list is left.
  auto warned = [&](int mode, bool compiled, bool& list_left) {
    ZKPostProcess::output_draw_mode = mode;
    const Feedback f = feedback_of([&]() {
      pp->create_font_lists(12, pp->font_list_base);
      pp->display_list = 0;
      if (compiled) {
        // The list is compiled empty, so replaying it adds no tokens and the count is that of the
        // warning alone. Each printed character is one bitmap token, blanks included.
        pp->display_list = static_cast<int32_t>(glGenLists(1));
        glNewList(static_cast<GLuint>(pp->display_list), GL_COMPILE);
        glEndList();
      }
      pp->draw_flags = 1;
      pp->draw_output_data(nullptr);
      // Asked before the clean-up and inside the context, since the list name means nothing
      // outside it.
      list_left = pp->display_list != 0 && glIsList(static_cast<GLuint>(pp->display_list));
      if (pp->display_list != 0) glDeleteLists(static_cast<GLuint>(pp->display_list), 1);
      pp->display_list = 0;
      glDeleteLists(static_cast<GLuint>(pp->font_list_base), 256);
      pp->font_list_base = 0;
    });
    return f.bitmaps;
  };
  analysis_running = 1;
  bool left = false;
  EXPECT_EQ(warned(ZKPostProcess::AUTOMATIC, true, left), static_cast<int>(from_cache.size()));
  EXPECT_TRUE(left);
  EXPECT_EQ(warned(ZKPostProcess::AUTOMATIC, false, left), static_cast<int>(not_now.size()));
  EXPECT_EQ(warned(ZKPostProcess::DIRECT, true, left), static_cast<int>(not_now.size()));
  EXPECT_FALSE(left) << "the direct mode drops the list";
  EXPECT_EQ(warned(ZKPostProcess::CACHED, false, left), static_cast<int>(no_cache.size()));
  EXPECT_EQ(warned(ZKPostProcess::CACHED, true, left), 0) << "the list is replayed without a warning";
  EXPECT_EQ(warned(ZKPostProcess::SUSPENDED, false, left), 0);
  analysis_running = 0;
  EXPECT_EQ(warned(ZKPostProcess::CACHED, false, left), static_cast<int>(no_cache.size())) << "with or without a run";
}

class CurveDrawing : public PostProcessDrawing {
 protected:
  // The points are taken by value to give draw_curve() a writable, contiguous array of rows of
  // four doubles. The first two arguments are null, so the curve is interpolated from its points.
  // The fonts are made anew each time because each call has a new context.
  Feedback curve(std::vector<std::array<double, 4>> points, int flags) {
    ZKVMESHPostProcess& v = *pp->vmesh_post_process;
    v.size = 2.0;
    return feedback_of([&]() {
      pp->create_font_lists(12, pp->font_list_base);
      v.draw_curve(nullptr, nullptr, 17, reinterpret_cast<double(*)[4]>(points.data()), static_cast<int>(points.size()),
                   flags);
      glDeleteLists(static_cast<GLuint>(pp->font_list_base), 256);
      pp->font_list_base = 0;
    });
  }
};

// Window y runs up: a model point (x, y) of the pixel projection is at (x, 100 - y).
TEST_F(CurveDrawing, AStraightEdgeIsElevenVerticesEndingAtItsSecondPoint) {
  const Feedback f = curve({{10, 10, 0, 0}, {90, 50, 0, 0}}, 1);
  // Eleven vertices make ten segments, each 8 units long in x.
  ASSERT_EQ(f.lines.size(), 10u);
  EXPECT_NEAR(f.lines.front()[0], 10, 1e-3);
  EXPECT_NEAR(f.lines.front()[1], 90, 1e-3);
  EXPECT_NEAR(f.lines.back()[2], 90, 1e-3);
  EXPECT_NEAR(f.lines.back()[3], 50, 1e-3);
  EXPECT_EQ(f.polygons, 0);
  EXPECT_EQ(f.bitmaps, 0);
  EXPECT_TRUE(curve({{10, 10, 0, 0}, {90, 50, 0, 0}}, 6).lines.empty()) << "drawn only with flag 1";
}

TEST_F(CurveDrawing, ThreePointsGiveAParabolaThroughThem) {
  const Feedback f = curve({{10, 10, 0, 0}, {50, 90, 0, 0}, {90, 10, 0, 0}}, 1);
  ASSERT_EQ(f.lines.size(), 20u);
  // Segment 9 ends at the 11th of 21 vertices, halfway along; the model point (50, 90) is at
  // window y = 10.
  EXPECT_NEAR(f.lines[9][2], 50, 1e-3) << "the 11th vertex is the middle point";
  EXPECT_NEAR(f.lines[9][3], 10, 1e-3);
  for (const auto& l : f.lines) {
    // y = 90 - 80 (x - 50)^2 / 1600 in model coordinates.
    const double x = l[0], y = 100 - l[1];
    EXPECT_NEAR(y, 90 - 80 * (x - 50) * (x - 50) / 1600, 1e-2);
  }
}

// A curve with its own evaluation (a quarter circle of radius 80 about (10, 10)) is
// sampled by it: 20 samples after the first for three control points.
TEST_F(CurveDrawing, AnEvaluatedCurveIsSampledByItsFunction) {
  // t from 0 to 1 becomes an angle from 0 to a right angle, so the arc goes from (90, 10) to (10,
  // 90). The radius arrives through the data pointer.
  auto arc = [](void* data, double t, double* p) {
    const double r = *static_cast<double*>(data), a = t * std::acos(0.0);
    p[0] = 10 + r * std::cos(a), p[1] = 10 + r * std::sin(a), p[2] = 0;
  };
  double radius = 80;
  // The middle control point is about 113 from the centre, not 80, so a curve interpolated through
  // these points would fail the radius check.
  std::vector<std::array<double, 4>> points = {{90, 10, 0, 1}, {90, 90, 0, 1}, {10, 90, 0, 1}};
  const Feedback f = feedback_of([&]() {
    pp->vmesh_post_process->draw_curve(arc, &radius, 3, reinterpret_cast<double(*)[4]>(points.data()), 3, 1);
  });
  ASSERT_EQ(f.lines.size(), 20u);
  for (const auto& l : f.lines) {
    const double x = l[0] - 10, y = 100 - l[1] - 10;
    EXPECT_NEAR(std::hypot(x, y), 80, 1e-2);
  }
  EXPECT_NEAR(f.lines.back()[2], 10, 1e-3);
  EXPECT_NEAR(f.lines.back()[3], 10, 1e-3) << "the end at (10, 90)";
}

TEST_F(CurveDrawing, AConeAndALabelUnlessTheClipBoxCutsTheCurve) {
  const std::vector<std::array<double, 4>> edge = {{10, 10, 0, 0}, {90, 50, 0, 0}};
  const Feedback marked = curve(edge, 7);
  EXPECT_GT(marked.polygons, 0) << "the direction cone";
  // The number 17 is printed four characters wide, with two leading blanks.
  EXPECT_EQ(marked.bitmaps, 4) << "\"  17\"";
  pp->clip_x_mode = 1;
  pp->clip_x_min = 0, pp->clip_x_max = 30;
  const Feedback cut = curve(edge, 7);
  EXPECT_EQ(cut.polygons, 0);
  EXPECT_EQ(cut.bitmaps, 0);
  ASSERT_FALSE(cut.lines.empty());
  for (const auto& l : cut.lines) EXPECT_LE(std::max(l[0], l[2]), 30.0f + 1e-3f);
  // The next sample, x = 34, is outside the box. The curve stops at the last sample inside instead
  // of being cut at x = 30.
  EXPECT_EQ(cut.lines.size(), 2u) << "the samples at x = 10, 18 and 26";
}

// The legend of long numbers in a narrow view: its texts end inside the picture, and the
// rows of the second font show even where the view made no second font.
TEST_F(PostProcessDrawing, TheLegendKeepsInsideTheViewAndShowsItsSecondFontRows) {
  pp->data_attr_id = 1;
  pp->background = 2;
  pp->transparency = 1.0f;
  pp->scale_values = list({-0.00123456, -0.0006, 0, 0.0006, 0.00123456});
  pp->iso_levels = list({-0.00123456, -0.0009, -0.0006, -0.0003, 0, 0.0003, 0.0006, 0.0009, 0.00123456});
  // Even entries are negative and odd ones positive, so that the box rows carry long signed
  // numbers.
  for (int k = 0; k < 6; ++k) pp->displacement_box[k] = (k % 2 == 0 ? -1 : 1) * 0.000123456789;
  for (int k = 0; k < 6; ++k) pp->model_box[k] = (k % 2 == 0 ? -1 : 1) * 12345.6789;
  const QImage image = picture(240, 520, [&](QOpenGLContext&) {
    pp->create_font_lists(12, pp->font_list_base);
    pp->font_list_base_2 = 0;
    pp->draw_legend(nullptr);
  });
  ASSERT_FALSE(image.isNull());
  image.save(MV_SCREENSHOT_DIR "/post_process_legend_narrow.png");
  // Counts dark pixels in a rectangle whose right and lower bounds are not included.
  auto ink = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += qRed(image.pixel(x, y)) < 100 ? 1 : 0;
    return n;
  };
  // The last four columns must stay empty, while the 36 before them must hold ink; together they
  // place the legend close to the edge without touching it.
  EXPECT_EQ(ink(236, 240, 0, 520), 0) << "texts run to the right edge";
  EXPECT_GT(ink(200, 236, 0, 520), 50) << "the legend sits at the right edge";
  EXPECT_GT(ink(0, 240, 8, 22), 20) << "\"LEGEND:\" in the second font";
}

}  // namespace
