// Additions to the mesh picture: the axes triad in the corner, the dashed links of
// inverse rigid bodies, an element's local axes and red guide lines to marked points.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/ZKPostProcess.h"

namespace {

// Draws overlays straight into the current OpenGL context, relying on the matrices the caller has
// already loaded. Lighting, the depth test and matrices are changed around the drawing, while the
// current colour often stays changed on exit, so later drawing has to set its own. The element
// axes are read from a data attribute through item_value, which works at the location the
// attribute was last set to and turns a missing or non-numeric item into 0. Marked points are
// first projected with the model's matrices and then drawn in a separate pixel coordinate system.
double item_value(ZKDataAttr* a, int k) {
  const void* p = a->item_ptr(k);
  if (p == nullptr) return 0.0;
  int type = a->type_of_items();
  if (type == 7) type = a->item_type(k);
  return type == 5 ? *static_cast<const double*>(p) : type == 3 ? *static_cast<const int32_t*>(p) : 0.0;
}

}  // namespace

void ZKPostProcess::set_text_colour() const {
  if (background == 2)
    glColor3d(0, 0, 0);
  else
    glColor3d(1, 1, 1);
}

void ZKPostProcess::draw_axes_triad() {
  glPushMatrix();
  // The triad is built in small units and enlarged here: a shaft of 3 plus a cone of 1 ends at 4,
  // so the letters at 4.4 stand just beyond the tips.
  glScaled(13, 13, 13);
  set_text_colour();
  print_text_3d(font_list_base, "X", 4.4, 0, 0);
  print_text_3d(font_list_base, "Y", 0, 4.4, 0);
  print_text_3d(font_list_base, "Z", 0, 0, 4.4);
  GLUquadric* q = gluNewQuadric();
  // GLU builds cylinders along +z, so each arrow is modelled on that axis and turned into place.
  // The inner matrix push keeps one arrow's rotation and shift out of the next.
  auto arrow = [&](double r, double g, double b, double angle, double ax, double ay, double az) {
    glPushMatrix();
    glColor3d(r, g, b);
    if (angle != 0.0) glRotated(angle, ax, ay, az);
    gluCylinder(q, 0.1, 0.1, 3, 20, 20);
    glTranslated(0, 0, 3);
    gluCylinder(q, 0.25, 0.0, 1, 20, 20);
    glPopMatrix();
  };
  // Turning +z by 90 degrees about y gives +x, and by -90 about x gives +y; the z arrow needs no
  // turn.
  arrow(1, 0, 0, 90, 0, 1, 0);
  arrow(0, 1, 0, -90, 1, 0, 0);
  arrow(0, 0, 1, 0, 0, 0, 1);
  glColor3d(0.3, 0.3, 0.3);
  gluSphere(q, 0.3, 20, 20);
  gluDeleteQuadric(q);
  glPopMatrix();
}

void ZKPostProcess::draw_inverse_rigid_bodies(ZKFEModel* model) {
  if ((draw_flags & 1) == 0 || model == nullptr) return;
  // The running solution is looked up only when the displaced shape is drawn and no displacement
  // attribute has been chosen; otherwise the links get a null vector.
  ZKGlobalVector* displacements =
      (draw_flags & 2) != 0 && displacement_attr_id <= 0 ? running_step_displacements(model) : nullptr;
  set_text_colour();
  glLineStipple(1, 0xAAAA);
  glEnable(GL_LINE_STIPPLE);
  const bool lit = glIsEnabled(GL_LIGHTING) != 0;
  // With lighting on, the plain colour set above would not be what appears on the lines.
  if (lit) glDisable(GL_LIGHTING);
  draw_rigid_links(model, 1, displacements);
  if (lit) glEnable(GL_LIGHTING);
  glLineStipple(1, 0x00FF);
  glDisable(GL_LINE_STIPPLE);
}

void ZKPostProcess::draw_local_coordinate_system(ZKFEModel* model, int group, int element, ZKDataAttr* attr,
                                                 double x, double y, double z) {
  if (attr == nullptr || model == nullptr) return;
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  // A font size of 12 gives axes one hundredth of the model extent long, and the length grows in
  // proportion to the font size.
  const double L = font_size_2 * model_extent / 12.0 / 100.0;
  AB_UM<int, int> key;
  key.SetSize(2, -1);
  key(1) = group, key(2) = element;
  unsigned int depth = 0;
  // The items can be read only after the attribute stands at this element's key; any result other
  // than 2 draws nothing.
  if (attr->set_location(key, depth) == 2) {
    glBegin(GL_LINES);
    if (model->get_dimension() == 2) {
      glColor3d(1, 0, 0), glVertex2d(x, y), glVertex2d(x + L * item_value(attr, 1), y + L * item_value(attr, 2));
      glColor3d(0, 1, 0), glVertex2d(x, y), glVertex2d(x + L * item_value(attr, 3), y + L * item_value(attr, 4));
    } else {
      const double rgb[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      for (int a = 0; a < 3; ++a) {
        glColor3dv(rgb[a]);
        glVertex3d(x, y, z);
        // Items are stored axis by axis: a = 0 reads items 1 to 3, a = 2 reads 7 to 9.
        glVertex3d(x + L * item_value(attr, 3 * a + 1), y + L * item_value(attr, 3 * a + 2),
                   z + L * item_value(attr, 3 * a + 3));
      }
    }
    glEnd();
  }
  glColor4fv(colour);
}

void ZKPostProcess::draw_marked_points() {
  if (marked_points.GetSize() == 0) return;
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  const double w = vp[2], h = vp[3];
  glLineWidth(1.0f);
  const bool depth_on = glIsEnabled(GL_DEPTH_TEST) != 0, lit = glIsEnabled(GL_LIGHTING) != 0;
  if (depth_on) glDisable(GL_DEPTH_TEST);
  if (lit) glDisable(GL_LIGHTING), glDisable(GL_LIGHT0), glDisable(GL_COLOR_MATERIAL);
  double modelview[16], projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  std::vector<std::array<double, 2>> window;
  for (int i = 1; i <= marked_points.GetSize(); ++i) {
    const AB_UM<double, double>& p = marked_points(i);
    double wx = 0, wy = 0, wz = 0;
    // Projection has to use the matrices saved above, before they are replaced by the pixel
    // system. Coordinates a point does not have count as 0.
    gluProject(p.GetSize() >= 1 ? p(1) : 0.0, p.GetSize() >= 2 ? p(2) : 0.0, p.GetSize() >= 3 ? p(3) : 0.0, modelview,
               projection, vp, &wx, &wy, &wz);
    // gluProject includes the viewport origin, while the pixel system below starts at 0, so the
    // origin is taken off.
    window.push_back({wx - vp[0], wy - vp[1]});
  }
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The shift acts on a vertex first, then the scale: with w = 800, x = 0 becomes -1 and x = 800
  // becomes 1.
  glScaled(2.0 / w, 2.0 / h, 1.0);
  glTranslated(-w / 2, -h / 2, 0.0);
  glPushAttrib(GL_LINE_BIT);
  glLineStipple(2, 0xAAAA);
  glEnable(GL_LINE_STIPPLE);
  glColor3d(1, 0, 0);
  const double corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  glBegin(GL_LINES);
  for (const auto& p : window) {
    int first = -1, second = -1;
    double d1 = 0, d2 = 0;
    for (int c = 0; c < 4; ++c) {
      const double dx = corners[c][0] - p[0], dy = corners[c][1] - p[1], d = dx * dx + dy * dy;
      // One pass keeps the two nearest corners; a new nearest pushes the old one into second
      // place. For an 800 by 600 view and the point (100, 200), the squared distances are 50000,
      // 530000, 170000 and 650000, so corners 0 and 2 are joined to it.
      if (first < 0 || d < d1) {
        second = first, d2 = d1;
        first = c, d1 = d;
      } else if (second < 0 || d < d2) {
        second = c, d2 = d;
      }
    }
    for (int c : {first, second}) {
      glVertex2d(corners[c][0], corners[c][1]);
      glVertex2d(p[0], p[1]);
    }
  }
  glEnd();
  glPopAttrib();
  set_text_colour();
  // Each matrix stack must be popped in its own mode; ending with the modelview leaves that mode
  // current for later drawing.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  if (lit) glEnable(GL_LIGHTING), glEnable(GL_LIGHT0), glEnable(GL_COLOR_MATERIAL);
  if (depth_on) glEnable(GL_DEPTH_TEST);
}
