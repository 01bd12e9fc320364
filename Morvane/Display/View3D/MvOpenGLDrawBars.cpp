// The reinforcement bars of a mesh member, drawn as lines along the member: the bars of
// piers and walls are laid out in plan and turned with the end sections' rotations; the
// bars of lintels and ring beams in a frame whose z axis runs along the member and whose
// x axis points upwards in the vertical plane through it.
#include <algorithm>
#include <cmath>

#include "Project/MvPlanGeometry.h"
#include "View3D/MvOpenGLDrawObjects.h"

namespace {

constexpr double kTiny = 1.0 / (1 << 23);

double length_of(const Mv_Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

double dot(const Mv_Vector3D& a, const Mv_Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// acos of the cosine between two vectors in degrees; 0 when either has no length, so a
// member standing upright or of no length turns nothing.
double angle_between(const Mv_Vector3D& a, const Mv_Vector3D& b) {
  const double la = length_of(a), lb = length_of(b);
  if (la < kTiny || lb < kTiny) return 0.0;
  return std::acos(std::clamp(dot(a, b) / (la * lb), -1.0, 1.0)) * 180.0 / M_PI;
}

Mv_Vector3D axis_or(const Mv_Vector3D& axis, const Mv_Vector3D& fallback) {
  return length_of(axis) < kTiny ? fallback : axis;
}

}  // namespace

void Mv_OpenGL_DrawObjects::draw_bars(const Mv_ObjectList& positions, double a, double b, double angle,
                                      const Mv_Vector3D& start, const Mv_Vector3D& end, const Mv_Vector3D& rot_i,
                                      const Mv_Vector3D& rot_j, int flag) {
  const Mv_Vector3D d(end.x - start.x, end.y - start.y, end.z - start.z);
  glPushMatrix();
  glTranslated(start.x, start.y, start.z);
  for (int i = 0; i < positions.GetSize(); ++i) {
    const auto* position = mv_list_at<Mv_Point2D>(positions, i);
    if (position == nullptr) continue;
    if (flag == 1) {
      Mv_Vector3D p(a * position->x / 2, b * position->y / 2, 0);
      p = p.rotate(0, 0, angle * M_PI / 180.0);
      Mv_Vector3D q = p;
      p = p.rotate(rot_i.x, rot_i.y, rot_i.z);
      q = q.rotate(rot_j.x, rot_j.y, rot_j.z);
      glBegin(GL_LINES);
      glVertex3d(p.x, p.y, p.z);
      glVertex3d(q.x + d.x, q.y + d.y, q.z + d.z);
      glEnd();
      continue;
    }
    const Mv_Vector3D o(-d.x, -d.y, 0), m(length_of(o), 0, 0);
    const Mv_Vector3D l = axis_or(o.cross(m), Mv_Vector3D(0, 0, 1));
    const Mv_Vector3D g(length_of(o), 0, d.z), h(1, 0, 0);
    const Mv_Vector3D f = axis_or(g.cross(h), Mv_Vector3D(0, 1, 0));
    glPushMatrix();
    glRotated(-angle_between(m, o), l.x, l.y, l.z);
    glRotated(90, 0, -1, 0);
    glRotated(angle_between(g, h), f.x, f.y, f.z);
    glTranslated(a * position->x / 2, b * position->y / 2, 0);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, length_of(d));
    glEnd();
    glPopMatrix();
  }
  glPopMatrix();
}
