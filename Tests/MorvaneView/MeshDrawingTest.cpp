// Members drawn as cylinders in every direction, on a context of its own: one that
// points straight down lies where one pointing up between the same ends lies.
#include <gtest/gtest.h>

#include "NeedsOpenGL.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <functional>

#include "Project/MvPlanGeometry.h"
#include "View3D/MvOpenGLDrawObjects.h"
#include "View3D/MvOpenGLView.h"

namespace {

// A drawing seen from the side (x to the right, z up on the screen), unlit white on
// black, 100 x 100 pixels over 2 x 2 units.
QImage side_picture(const std::function<void(Mv_OpenGL_DrawObjects&)>& draw) {
  QOffscreenSurface surface;
  surface.setFormat(mv_building_view_format());
  surface.create();
  QOpenGLContext context;
  context.setFormat(mv_building_view_format());
  if (!context.create() || !context.makeCurrent(&surface)) return {};
  QImage image;
  {
    QOpenGLFramebufferObject target(100, 100, QOpenGLFramebufferObject::Depth);
    target.bind();
    glViewport(0, 0, 100, 100);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-90, 1, 0, 0);
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    Mv_OpenGL_DrawObjects objects;
    draw(objects);
    glFinish();
    image = target.toImage();
    target.release();
  }
  context.doneCurrent();
  return image;
}

QImage member_picture(const Mv_Vector3D& start, const Mv_Vector3D& end) {
  return side_picture([&](Mv_OpenGL_DrawObjects& objects) { objects.draw_cylinder(start, end, 0.2); });
}

int lit_pixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qRed(image.pixel(x, y)) > 128) ++n;
  return n;
}

TEST(MeshDrawing, MemberPointingStraightDownIsDrawnLikeOnePointingUp) {
  MV_NEEDS_OPENGL(mv_opengl_available());
  const QImage up = member_picture(Mv_Vector3D(0, 0, -0.5), Mv_Vector3D(0, 0, 0.5));
  const QImage down = member_picture(Mv_Vector3D(0, 0, 0.5), Mv_Vector3D(0, 0, -0.5));
  ASSERT_FALSE(up.isNull());
  // 0.4 wide and 1 long of the 2 x 2 window: about a tenth of its pixels.
  EXPECT_NEAR(lit_pixels(up), 1000, 150);
  EXPECT_NEAR(lit_pixels(down), lit_pixels(up), 60);
  EXPECT_GT(qRed(down.pixel(50, 50)), 128) << "the middle of the member";
  EXPECT_LT(qRed(down.pixel(50, 10)), 128) << "above its top end";
  // A member of no length draws nothing.
  EXPECT_EQ(lit_pixels(member_picture(Mv_Vector3D(1, 1, 1), Mv_Vector3D(1, 1, 1))), 0);
}

// The bars of a lintel run along it, 0.2 units above its axis for a bar at the top of a
// 0.4 high section (position x = 1); a lintel standing upright has no horizontal extent
// and draws its bar beside its axis rather than nothing.
TEST(MeshDrawing, LintelBarsRunAlongTheMemberInEveryDirection) {
  MV_NEEDS_OPENGL(mv_opengl_available());
  auto bars = [](const Mv_Vector3D& start, const Mv_Vector3D& end) {
    return side_picture([&](Mv_OpenGL_DrawObjects& objects) {
      Mv_ObjectList positions;
      mv_list_append(positions, new Mv_Point2D(1.0, 0.0));
      const Mv_Vector3D none(0, 0, 0);
      objects.draw_bars(positions, 0.4, 0.4, 0, start, end, none, none, 0);
    });
  };
  struct Case {
    const char* name;
    Mv_Vector3D start, end;
    QPoint on[2];   // pixels on the bar
    QPoint off;     // a pixel the bar does not reach
  };
  // Pixel (50 + 50 x, 50 - 50 z) of a point (x, z).
  const Case cases[] = {
      {"along x", {-0.5, 0, 0}, {0.5, 0, 0}, {{30, 40}, {70, 40}}, {50, 60}},
      {"along -x", {0.5, 0, 0}, {-0.5, 0, 0}, {{30, 40}, {70, 40}}, {50, 60}},
      {"upright", {0, 0, -0.5}, {0, 0, 0.5}, {{60, 30}, {60, 70}}, {40, 50}},
      // Turned half about y on its way down: the section's x points the other way.
      {"hanging", {0, 0, 0.5}, {0, 0, -0.5}, {{40, 30}, {40, 70}}, {60, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = bars(c.start, c.end);
    ASSERT_FALSE(image.isNull());
    for (const QPoint& p : c.on) {
      int lit = 0;  // the line is one pixel wide: look one pixel around
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) lit += qRed(image.pixel(p.x() + dx, p.y() + dy)) > 128;
      EXPECT_GT(lit, 0) << p.x() << " " << p.y();
    }
    EXPECT_LT(qRed(image.pixel(c.off)), 128);
    EXPECT_GT(lit_pixels(image), 35);
    EXPECT_LT(lit_pixels(image), 120);
  }
  // A member of no length draws nothing.
  EXPECT_LT(lit_pixels(bars(Mv_Vector3D(0, 0, 0), Mv_Vector3D(0, 0, 0))), 3);
}

}  // namespace
