// The primitive recorder between the post-processor's drawing and OpenGL: immediate
// calls, or a kept primitive that is replayed (a filled face as a fan around the centre
// its quadratic shape functions give) or appended to the vertex buffers.
#include <GL/gl.h>

#include <algorithm>

#include "ZKPostProcess/ZKGLVertexSave.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKException.h"

namespace {

// A colour component as a byte of the buffers' packed colour word.
uint32_t colour_byte(double c) {
  // Clamped before the cast, since dimming and the fan centre can leave the range 0 to 1: a dimmed
  // red of 0.8 - 0.84 = -0.04 gives 0. Fractions are cut off, so 0.5 gives 127.
  const float v = static_cast<float>(c) * 255.0f;
  return v <= 0.0f ? 0u : v >= 255.0f ? 255u : static_cast<uint32_t>(v);
}

// Red goes into the lowest byte and alpha into the highest: opaque red is 0xFF0000FF.
uint32_t pack_colour(const double c[4]) {
  return colour_byte(c[0]) | colour_byte(c[1]) << 8 | colour_byte(c[2]) << 16 | colour_byte(c[3]) << 24;
}

}  // namespace

// A capacity of 0 or less selects immediate mode, where the calls go straight to OpenGL; otherwise
// they are kept until end_primitive. For a flat drawing z stays empty, so it may be read or
// written only behind a test of record_z.
void ZKGLVertexSave::start_recording(ZKPostProcess* owner_, int capacity, int is_3d) {
  owner = owner_;
  recording = capacity > 0 ? 1 : 0;
  record_z = is_3d != 0 ? 1 : 0;
  const int n = std::max(capacity, 0);
  for (AB_UM<double, double>* a : {&x, &y, &red, &blue, &green, &alpha}) a->SetSize(n, -1);
  z.SetSize(record_z != 0 ? n : 0, -1);
  count = 0;
}

// A primitive longer than the capacity given at the start grows the arrays.
void ZKGLVertexSave::ensure_capacity(int n) {
  // Growing at least to double keeps resizes rare: a ninth vertex in arrays of 8 makes them 16
  // long.
  if (n <= x.GetSize()) return;
  const int size = std::max(n, 2 * x.GetSize());
  for (AB_UM<double, double>* a : {&x, &y, &red, &blue, &green, &alpha}) a->SetSize(size, -1);
  if (record_z != 0) z.SetSize(size, -1);
}

void ZKGLVertexSave::begin_primitive(int mode) {
  if (recording != 0) {
    count = 0;
    primitive = mode;
  } else {
    glBegin(static_cast<GLenum>(mode));
  }
}

void ZKGLVertexSave::set_colour(float r, float g, float b, float a) {
  if (recording == 0) {
    if (dim_colours != 0)
      glColor4f(0.8f - 0.84f * r, 0.8f - 0.25f * g, 0.8f - 0.35f * b, a);
    else
      glColor4f(r, g, b, a);
    return;
  }
  // While recording, the colour call opens the next vertex and set_vertex fills in its position.
  // Each vertex therefore needs its own set_colour first, even when the colour stays the same; a
  // second set_vertex without one would overwrite the position before it.
  ++count;
  ensure_capacity(count);
  if (dim_colours != 0) {
    red(count) = 0.8 - 0.84 * r;
    green(count) = 0.8 - 0.2 * g;
    blue(count) = 0.8 - 0.3 * b;
  } else {
    red(count) = r;
    green(count) = g;
    blue(count) = b;
  }
  alpha(count) = a;
}

void ZKGLVertexSave::set_vertex(double vx, double vy, double vz) {
  if (recording == 0) {
    if (owner != nullptr && owner->is_3d != 0)
      glVertex3d(vx, vy, vz);
    else
      glVertex2d(vx, vy);
    return;
  }
  if (count < 1) return;  // a vertex always follows its colour
  x(count) = vx;
  y(count) = vy;
  if (record_z != 0) z(count) = vz;
}

// The weights are the quadratic shape functions at the face's centre. With 8 vertices the mid-side
// nodes (odd places) count 1/2 and the corners (even places) -1/4; with 6 vertices it is 4/9 and
// -1/9, so the weights add up to 1 either way. Other faces take the plain average. Colours are
// weighted like coordinates: a component of 0.5 at four mid-sides and 0.25 at four corners gives
// 1.0 - 0.25 = 0.75.
void ZKGLVertexSave::fan_centre(double position[3], double colour[4]) const {
  const AB_UM<double, double>* arrays[7] = {&x, &y, record_z != 0 ? &z : nullptr, &red, &green, &blue, &alpha};
  double result[7] = {0, 0, 0, 0, 0, 0, 0};
  const bool quad8 = count == 8 && (face_shape == 3 || face_shape == 11);
  const bool tri6 = count == 6 && (face_shape == 2 || face_shape == 10);
  for (int c = 0; c < 7; ++c) {
    if (arrays[c] == nullptr) continue;
    const AB_UM<double, double>& a = *arrays[c];
    double odd = 0.0, even = 0.0, all = 0.0;
    for (int k = 1; k <= count; ++k) {
      (k % 2 == 1 ? odd : even) += a(k);
      all += a(k);
    }
    if (quad8)
      result[c] = 0.5 * odd - 0.25 * even;
    else if (tri6)
      result[c] = (4.0 * odd - even) / 9.0;
    else
      result[c] = count > 0 ? all / count : 0.0;
  }
  for (int c = 0; c < 3; ++c) position[c] = result[c];
  for (int c = 0; c < 4; ++c) colour[c] = result[3 + c];
}

void ZKGLVertexSave::end_primitive() {
  if (recording == 0) {
    glEnd();
    return;
  }
  if (primitive != POINTS && primitive != LINES && primitive != LINE_LOOP && primitive != LINE_STRIP &&
      primitive != TRIANGLE_FAN)
    throw_zk(ZKException, 303, "0");
  // Without surfaces a face is drawn as its outline.
  if (primitive == TRIANGLE_FAN && owner != nullptr && (owner->draw_flags & 4) == 0)
    primitive = owner->discrete_bands != 0 ? LINE_STRIP : LINE_LOOP;
  if (owner != nullptr && owner->use_vbo != 0)
    append_to_buffers();
  else
    replay();
}

// Turns the recorded primitive into indexed vertices: plain points, line pairs or triangles. It
// reads the owner without a test, as end_primitive calls it only when there is one. The group is
// chosen after a face may have become an outline, so outlines stay out of the triangles' group.
void ZKGLVertexSave::append_to_buffers() {
  ZKVertexBufferCache& cache = (owner->draw_flags & 2) != 0 ? owner->vbo_cache_2 : owner->vbo_cache;
  const int g = primitive == TRIANGLE_FAN ? 3 : owner->current_shape == 1 ? (primitive == POINTS ? 1 : 0) : 2;
  ZKVertexBufferCache::Group& group = cache.groups[g];
  const bool three_d = owner->is_3d != 0;
  static const double no_normal[3] = {0.0, 0.0, 1.0};
  const double* n = normal != nullptr ? normal : no_normal;
  auto add_vertex = [&](const double p[3], const double c[4]) {
    group.colours.AddF(pack_colour(c));
    group.vertices.AddF(static_cast<float>(p[0]));
    group.vertices.AddF(static_cast<float>(p[1]));
    if (three_d) {
      group.vertices.AddF(static_cast<float>(p[2]));
      for (int i = 0; i < 3; ++i) group.normals.AddF(static_cast<float>(n[i]));
    }
  };
  // One colour word is stored per vertex, so the colour count is the index of the first vertex
  // added here. It has to be read before add_vertex runs.
  const uint32_t b = static_cast<uint32_t>(group.colours.GetSize());
  if (primitive == TRIANGLE_FAN) {
    double p[3], c[4];
    fan_centre(p, c);
    add_vertex(p, c);
  }
  for (int k = 1; k <= count; ++k) {
    const double p[3] = {x(k), y(k), record_z != 0 ? z(k) : 0.0};
    const double c[4] = {red(k), green(k), blue(k), alpha(k)};
    add_vertex(p, c);
  }
  AB_UM<uint32_t, uint32_t>& idx = group.indices;
  const uint32_t n_count = static_cast<uint32_t>(count);
  switch (primitive) {
    case POINTS:
      for (uint32_t k = 1; k <= n_count; ++k) idx.AddF(b + k - 1);
      break;
    case LINES:
      for (uint32_t k = 1; k < n_count; k += 2) idx.AddF(b + k - 1), idx.AddF(b + k);
      break;
    case LINE_LOOP:
      // The last line returns to the first vertex: with b = 10 and three vertices the pairs are
      // 10-11, 11-12 and 12-10.
      for (uint32_t k = 1; k <= n_count; ++k) idx.AddF(b + k - 1), idx.AddF(k == n_count ? b : b + k);
      break;
    case LINE_STRIP:
      for (uint32_t k = 1; k < n_count; ++k) idx.AddF(b + k - 1), idx.AddF(b + k);
      break;
    case TRIANGLE_FAN:
      // The centre sits at b and the rim starts at b + 1: with b = 0 and four vertices the
      // triangles are 0-1-2, 0-2-3, 0-3-4 and 0-4-1.
      for (uint32_t k = 1; k <= n_count; ++k) idx.AddF(b), idx.AddF(b + k), idx.AddF(k == n_count ? b + 1 : b + k + 1);
      break;
  }
}

void ZKGLVertexSave::replay() {
  const bool three_d = owner != nullptr && owner->is_3d != 0;
  auto vertex = [&](const double p[3], const double c[4]) {
    glColor4f(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3]));
    if (three_d)
      glVertex3d(p[0], p[1], p[2]);
    else
      glVertex2d(p[0], p[1]);
  };
  auto recorded = [&](int k) {
    const double p[3] = {x(k), y(k), record_z != 0 ? z(k) : 0.0};
    const double c[4] = {red(k), green(k), blue(k), alpha(k)};
    vertex(p, c);
  };
  if (three_d) {
    // One normal serves the whole primitive; without one, the normal last set in OpenGL stays in
    // force.
    if (normal != nullptr) glNormal3dv(normal);
    glBegin(count == 2 ? GL_LINES : static_cast<GLenum>(primitive));
  } else {
    glBegin(static_cast<GLenum>(primitive));
  }
  if (primitive == LINES) {
    for (int k = 1; k < count; k += 2) recorded(k), recorded(k + 1);
  } else if (primitive == TRIANGLE_FAN) {
    double p[3], c[4];
    fan_centre(p, c);
    vertex(p, c);
    for (int k = 1; k <= count; ++k) recorded(k);
    // The first rim vertex again closes the fan; without it the last wedge would be missing.
    if (count > 0) recorded(1);
  } else {
    for (int k = 1; k <= count; ++k) recorded(k);
  }
  glEnd();
}
