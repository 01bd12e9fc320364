// A planar point set of a cut or crack plane drawn through the vertex recorder: one point
// as a sphere, two as a line, more as a convex polygon ordered about its centroid, filled
// with the shown result's colours (or one colour) and outlined.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

// Orders the points by angle around their mean and sends them to the vertex recorder as fans,
// loops or line pairs. order_section_points supplies both the order and the centroid, and
// draw_section_polygon stops with 0 if it fails. One or two points take early branches that need
// neither the order nor the plane normal N. Members such as the recorder's recording flag and
// normal, and outline_grey, are changed for the drawing and put back afterwards. The constant here
// is the limit below which a component counts as zero.
constexpr double kTiny = 2.2250738585072014e-303;

bool at_zero(const double d[3]) {
  return std::fabs(d[0]) <= kTiny && std::fabs(d[1]) <= kTiny && std::fabs(d[2]) <= kTiny;
}

// Divides without checking the length, so order_section_points first rejects vectors that at_zero
// accepts.
void normalise(double d[3]) {
  const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int k = 0; k < 3; ++k) d[k] /= L;
}

AB_UM<double, double> pair_of(double a, double b) {
  AB_UM<double, double> v;
  v.AddF(a), v.AddF(b);
  return v;
}

AB_UM<double, double> triple_of(double a, double b, double c) {
  AB_UM<double, double> v;
  v.AddF(a), v.AddF(b), v.AddF(c);
  return v;
}

}  // namespace

// The sort turns this three-way result into a strict less-than. Equal angles give 0, and their
// relative order after sorting is not fixed.
int compare_section_angles(const ZKSectionAngle& a, const ZKSectionAngle& b) {
  return a.angle < b.angle ? -1 : a.angle > b.angle ? 1 : 0;
}

// Point 1 gives the zero direction, and every other point gets its angle from it, counted about N.
// Returns 0 for fewer than two points or when a point coincides with the centroid, as it then has
// no direction; order may be partly filled in that case. Point numbers are 1-based, and a z array
// that is too short is filled up with 0.
int order_section_points(int count, const AB_UM<double, double>& x, const AB_UM<double, double>& y,
                         const AB_UM<double, double>& z, const double N[3], std::vector<ZKSectionAngle>& order,
                         double c[3]) {
  order.clear();
  if (count < 2) return 0;
  c[0] = c[1] = c[2] = 0.0;
  auto point = [&](int i, double p[3]) { p[0] = x(i), p[1] = y(i), p[2] = i <= z.GetSize() ? z(i) : 0.0; };
  for (int i = 1; i <= count; ++i) {
    double p[3];
    point(i, p);
    for (int k = 0; k < 3; ++k) c[k] += p[k] / count;
  }
  double r[3];
  point(1, r);
  for (int k = 0; k < 3; ++k) r[k] -= c[k];
  if (at_zero(r)) return 0;
  normalise(r);
  order.push_back({1, 0.0});
  for (int j = 2; j <= count; ++j) {
    double d[3];
    point(j, d);
    for (int k = 0; k < 3; ++k) d[k] -= c[k];
    if (at_zero(d)) return 0;
    normalise(d);
    // Rounding can push the product of two unit vectors just past 1, where acos gives NaN and the
    // sort loses a valid ordering.
    const double dot = std::clamp(r[0] * d[0] + r[1] * d[1] + r[2] * d[2], -1.0, 1.0);
    const double a = std::acos(dot) * 57.29577951308232;
    const double cross[3] = {r[1] * d[2] - r[2] * d[1], r[2] * d[0] - r[0] * d[2], r[0] * d[1] - r[1] * d[0]};
    const double side = cross[0] * N[0] + cross[1] * N[1] + cross[2] * N[2];
    // acos covers only 0 to 180 degrees, so the side of N on which the cross product lies picks
    // the half turn. With r = (1, 0, 0), N = (0, 0, 1) and d = (0, -1, 0), acos gives 90, side is
    // -1 and the angle becomes 270.
    order.push_back({j, side >= 0.0 ? a : 360.0 - a});
  }
  std::sort(order.begin(), order.end(),
            [](const ZKSectionAngle& a, const ZKSectionAngle& b) { return compare_section_angles(a, b) < 0; });
  return 1;
}

int ZKPostProcess::draw_section_polygon(const double N[3], int count, const AB_UM<double, double>& x,
                                        const AB_UM<double, double>& y, const AB_UM<double, double>& z,
                                        int with_values, const float* colour, const AB_UM<double, double>& values,
                                        int fill, int outline) {
  ZKGLVertexSave& r = vertex_save;
  // Values are used only if there is one for every point; a shorter array is treated as no values.
  const bool has_values = with_values != 0 && values.GetSize() >= count;
  auto zc = [&](int i) { return i <= z.GetSize() ? z(i) : 0.0; };
  auto set_colour = [&](int i) {
    // A fixed colour takes precedence over the point values.
    if (colour != nullptr)
      r.set_colour(colour[0], colour[1], colour[2], colour[3]);
    else
      set_value_colour(has_values ? &values(i) : nullptr, 0);
  };
  auto start = [&](int mode) {
    r.face_shape = 0;
    r.begin_primitive(mode);
  };
  if (count == 1) {
    const int kept = r.recording;
    // The sphere comes from GLU and not from recorded vertices, so recording is off until it is
    // drawn.
    r.recording = 0;
    if (has_values)
      set_value_colour(&values(1), 0);
    else if (r.dim_colours != 0)
      glColor3d(-0.04, 0.55, 0.8);
    else
      glColor3d(1, 1, 0);
    if (vmesh_post_process != nullptr && vmesh_post_process->quadric != nullptr) {
      glPushMatrix();
      glTranslated(x(1), y(1), zc(1));
      gluSphere(vmesh_post_process->quadric, vmesh_post_process->size, vmesh_post_process->slices,
                vmesh_post_process->stacks);
      glPopMatrix();
    }
    r.recording = kept;
    return 1;
  }
  if (count == 2) {
    const int kept_grey = outline_grey;
    outline_grey = draw_undeformed == 1 || draw_deformed == 1 ? 1 : 0;
    glLineWidth(thick_lines != 0 ? thick_line_width : line_width);
    start(ZKGLVertexSave::LINES);
    if (discrete_bands != 0 && has_values) {
      draw_banded_polyline(pair_of(x(1), x(2)), pair_of(y(1), y(2)), pair_of(zc(1), zc(2)),
                           pair_of(values(1), values(2)));
    } else {
      for (int i = 1; i <= 2; ++i) set_colour(i), r.set_vertex(x(i), y(i), zc(i));
    }
    r.end_primitive();
    // The width returns to the line_width member, not to whatever OpenGL held before.
    glLineWidth(line_width);
    outline_grey = kept_grey;
    return 1;
  }
  std::vector<ZKSectionAngle> order;
  double c[3];
  // Zero points also end here with 0. The normal has not been replaced yet, so nothing has to be
  // undone.
  if (order_section_points(count, x, y, z, N, order, c) == 0) return 0;
  double mean = 0.0;
  if (has_values)
    for (int i = 1; i <= count; ++i) mean += values(i) / count;
  // The recorder keeps the normal by pointer; it goes back before N goes out of scope.
  const double* kept_normal = r.normal;
  if (r.recording != 0)
    r.normal = N;
  else
    glNormal3dv(N);
  // Takes a 1-based position and wraps it: with 5 points, position 5 gives order[4] and position 6
  // gives order[0], which closes the polygon.
  auto at = [&](int k) { return order[static_cast<size_t>((k - 1) % count)].point; };
  if (fill != 0) {
    // Pushes the fill back in depth so that the outline in the same plane stays visible; the
    // outline branch switches it off again.
    if (outline != 0) glEnable(GL_POLYGON_OFFSET_FILL);
    const bool culled = glIsEnabled(GL_CULL_FACE) != 0;
    // The plane can be seen from either side, so neither face may be culled.
    glDisable(GL_CULL_FACE);
    start(ZKGLVertexSave::TRIANGLE_FAN);
    if (discrete_bands != 0 && has_values) {
      for (int k = 1; k <= count; ++k) {
        // Every triangle of centroid, point and next point gets its own primitive, because an open
        // fan would join the following vertices to the old apex. The first is opened before the
        // loop and the last closed after it.
        if (k > 1) r.end_primitive(), start(ZKGLVertexSave::TRIANGLE_FAN);
        const int a = at(k), b = at(k + 1);
        draw_banded_triangle(triple_of(c[0], x(a), x(b)), triple_of(c[1], y(a), y(b)), triple_of(c[2], zc(a), zc(b)),
                             triple_of(mean, values(a), values(b)));
      }
    } else {
      // The first ordered point is the apex of the fan, which covers the polygon correctly only
      // when it is convex.
      for (int k = 1; k <= count; ++k) set_colour(at(k)), r.set_vertex(x(at(k)), y(at(k)), zc(at(k)));
    }
    r.end_primitive();
    if (culled) glEnable(GL_CULL_FACE);
  }
  if (outline != 0) {
    const int kept_grey = outline_grey;
    outline_grey = fill != 0 ? 1 : 0;
    glLineWidth(line_width);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Without a fill the edges themselves carry the bands, so each edge is passed as a separate
    // pair with its end values; the loop in the other branch closes itself.
    if (fill == 0 && discrete_bands != 0 && has_values) {
      start(ZKGLVertexSave::LINES);
      for (int k = 1; k <= count; ++k) {
        const int a = at(k), b = at(k + 1);
        draw_banded_polyline(pair_of(x(a), x(b)), pair_of(y(a), y(b)), pair_of(zc(a), zc(b)),
                             pair_of(values(a), values(b)));
      }
      r.end_primitive();
    } else {
      start(ZKGLVertexSave::LINE_LOOP);
      for (int k = 1; k <= count; ++k) set_colour(at(k)), r.set_vertex(x(at(k)), y(at(k)), zc(at(k)));
      r.end_primitive();
    }
    outline_grey = kept_grey;
  }
  r.normal = kept_normal;
  return 1;
}
