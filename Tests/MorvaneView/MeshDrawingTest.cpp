// Members drawn as cylinders in every direction, on a context of its own: one that
// points straight down lies where one pointing up between the same ends lies.
#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "MvOpenGLDrawObjects.h"
#include "MvOpenGLView.h"

namespace {

// The member seen from the side (z up on the screen), unlit white on black.
QImage member_picture(const Mv_Vector3D& start, const Mv_Vector3D& end) {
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
    objects.draw_cylinder(start, end, 0.2);
    glFinish();
    image = target.toImage();
    target.release();
  }
  context.doneCurrent();
  return image;
}

int lit_pixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qRed(image.pixel(x, y)) > 128) ++n;
  return n;
}

TEST(MeshDrawing, MemberPointingStraightDownIsDrawnLikeOnePointingUp) {
  if (!mv_opengl_available()) GTEST_SKIP() << "no OpenGL";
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

}  // namespace
