// The generator's curves through the post-processor's drawing object: sampled line
// strips cut at the clip box, with a direction cone and a label, and the frame that
// turns a cone or a cylinder onto a direction.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>

#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

// Mode 1 cuts what lies outside the range and mode 2 what lies strictly inside it, so a value
// exactly on a limit survives both: with lo = 0 and hi = 10, v = 10 is kept either way.
bool clips(int mode, double v, double lo, double hi) {
  if (mode == 1) return v < lo || v > hi;
  if (mode == 2) return lo < v && v < hi;
  return false;
}

// The Lagrange polynomial through the control points at the parameter u (points at
// u = 0, 1, ..., count - 1).
void lagrange_point(double (*points)[4], int count, double u, double P[3]) {
  P[0] = P[1] = P[2] = 0.0;
  for (int j = 0; j < count; ++j) {
    double L = 1.0;
    // Each factor is 0 at u = k and 1 at u = j, so the curve passes through every control point.
    // For three points and u = 0.5 the weights are 0.375, 0.75 and -0.125, which sum to 1.
    for (int k = 0; k < count; ++k)
      if (k != j) L *= (u - k) / (j - k);
    for (int c = 0; c < 3; ++c) P[c] += L * points[j][c];
  }
}

}  // namespace

// Column-major for glMultMatrixd: each group of four is a column, so M[8..10] is where the local z
// axis goes. Direction (0, 0, 2) gives the identity; (3, 0, 0) sends z to x and x to -z.
void axis_frame_matrix(double x, double y, double z, double M[16]) {
  const double L = std::sqrt(x * x + y * y + z * z);
  double a = 1.0, b = 1.0, c = 1.0;
  // A direction of no length falls back to (1, 1, 1), which keeps h1 and h2 below away from zero.
  if (std::fabs(L) > 1e-10) a = x / L, b = y / L, c = z / L;
  // Along the y axis c * c + a * a vanishes and the general formula would divide by zero, so this
  // branch builds the two side axes from b instead.
  if (std::fabs(a) <= 1e-10 && std::fabs(c) <= 1e-10) {
    const double h1 = std::sqrt(c * c + b * b);
    const double h2 = std::sqrt((c * c + b * b) * (c * c + b * b) + a * a * b * b + a * a * c * c);
    M[0] = c / h1, M[1] = -c / h1, M[2] = b / h1;
    M[4] = (c * c + b * b) / h2, M[5] = -a * b / h2, M[6] = -a * c / h2;
  } else {
    const double h1 = std::sqrt(c * c + a * a);
    const double h2 = std::sqrt((c * c + a * a) * (c * c + a * a) + a * a * b * b + b * b * c * c);
    M[0] = c / h1, M[1] = 0.0, M[2] = -a / h1;
    M[4] = -a * b / h2, M[5] = (c * c + a * a) / h2, M[6] = -b * c / h2;
  }
  M[3] = M[7] = 0.0;
  M[8] = a, M[9] = b, M[10] = c, M[11] = 0.0;
  M[12] = M[13] = M[14] = 0.0, M[15] = 1.0;
}

int ZKVMESHPostProcess::is_clipped(double x, double y, double z) const {
  const ZKPostProcess* pp = post_process;
  if (pp == nullptr) return 0;
  // Any clipping axis cuts the point away; an axis without a clip mode keeps it.
  return clips(pp->clip_x_mode, x, pp->clip_x_min, pp->clip_x_max) ||
                 clips(pp->clip_y_mode, y, pp->clip_y_min, pp->clip_y_max) ||
                 clips(pp->clip_z_mode, z, pp->clip_z_min, pp->clip_z_max)
             ? 1
             : 0;
}

void ZKVMESHPostProcess::draw_curve(CurveFunction function, void* data, int label, double (*points)[4], int count,
                                    int flags) {
  // Bit 1 gates everything: without it bits 2 (cone) and 4 (label) have no effect either.
  if ((flags & 1) == 0 || points == nullptr || count < 2) return;
  const bool three_d = post_process != nullptr && post_process->is_3d != 0;
  // Three control points with segments_per_span = 8 give 16 segments and 17 samples.
  const int n = (count - 1) * segments_per_span;
  if (n < 1) return;
  const double step = 1.0 / n;
  glBegin(GL_LINE_STRIP);
  double t = 0.0;
  for (int i = 0; i <= n; ++i, t += step) {
    double P[3];
    // Adding up step can round past 1, so the parameter is held at the end of the curve.
    const double s = std::fmin(1.0, t);
    if (count <= 2) {
      for (int c = 0; c < 3; ++c) P[c] = (1.0 - s) * points[0][c] + s * points[1][c];
    } else if (function != nullptr) {
      function(data, s, P);
    } else {
      lagrange_point(points, count, static_cast<double>(count - 1) / n * i, P);
    }
    // Ending the strip here keeps the next visible sample from being joined across the gap.
    // Several cut samples in a row only open empty strips, which draw nothing.
    if (is_clipped(P[0], P[1], P[2]) != 0) {
      glEnd();
      glBegin(GL_LINE_STRIP);
      flags = 0;  // a cut curve gets neither cone nor label
    } else if (three_d) {
      glVertex3d(P[0], P[1], P[2]);
    } else {
      glVertex2d(P[0], P[1]);
    }
  }
  glEnd();
  // M anchors both cone and label: five points use points[2], four use halfway between points[1]
  // and points[2].
  double M[3];
  if (count <= 2) {
    for (int c = 0; c < 3; ++c) M[c] = 0.5 * (points[0][c] + points[count - 1][c]);
  } else if (function != nullptr) {
    function(data, 0.5, M);
  } else if (count % 2 == 1) {
    for (int c = 0; c < 3; ++c) M[c] = points[count / 2][c];
  } else {
    for (int c = 0; c < 3; ++c) M[c] = 0.5 * (points[count / 2 - 1][c] + points[count / 2][c]);
  }
  if ((flags & 2) != 0 && quadric != nullptr) {
    double frame[16];
    // The cone follows the chord from first to last point, not the tangent at M.
    axis_frame_matrix(points[count - 1][0] - points[0][0], points[count - 1][1] - points[0][1],
                      points[count - 1][2] - points[0][2], frame);
    glPushMatrix();
    glTranslated(M[0], M[1], M[2]);
    // Multiplied after the translation, so the cone is turned about its own base and then moved to
    // M. It tapers from radius size to 0 over a height of 5 * size.
    glMultMatrixd(frame);
    gluCylinder(quadric, size, 0.0, 5.0 * size, slices, stacks);
    glPopMatrix();
  }
  if ((flags & 4) != 0 && post_process != nullptr) {
    char text[32];
    std::snprintf(text, sizeof text, "  %d", label);
    post_process->print_text_3d(post_process->font_list_base, text, M[0], M[1], M[2]);
  }
}
