// The vertex-buffer cache of one drawing pass: the recorded primitives as buffer objects
// of the GL_ARB_vertex_buffer_object extension, drawn with one indexed call per group,
// lines and points kept on top of the surfaces.
#include "ZKPostProcess/ZKVertexBufferCache.h"

#include <GL/gl.h>

#include "ZKPostProcess/ZKPostProcess.h"

namespace {

// Copies four recorded groups into buffer objects and draws them: groups 0 and 2 are lines, 1 is
// points and 3 is triangles. upload must run before draw, with the OpenGL context current; draw
// then binds each group's buffers and issues one indexed call. Both derive the coordinate count
// from the recorded arrays, so these must stay unchanged between the two.
constexpr uint32_t ARRAY_BUFFER = 0x8892, ELEMENT_ARRAY_BUFFER = 0x8893, STATIC_DRAW = 0x88E4;

template <class T>
std::ptrdiff_t bytes_of(const AB_UM<T, T>& a) {
  // Each element takes four bytes: a float, an index, or one colour packed as four bytes.
  return static_cast<std::ptrdiff_t>(a.GetSize()) * 4;
}

template <class T>
const void* data_of(const AB_UM<T, T>& a) {
  // Avoids taking the address of element 0 in an empty array.
  return a.GetSize() > 0 ? static_cast<const void*>(&a[0]) : nullptr;
}

}  // namespace

// Each vertex has one colour entry, so the quotient is the coordinate count: 12 floats with 4
// colours give 3, 8 with 4 give 2. With nothing to divide, 3 is assumed.
int ZKVertexBufferCache::coordinates_per_vertex() const {
  if (groups[3].colours.GetSize() > 0) return groups[3].vertices.GetSize() / groups[3].colours.GetSize();
  const int colours = groups[0].colours.GetSize() + groups[2].colours.GetSize();
  if (colours != 0) return (groups[0].vertices.GetSize() + groups[2].vertices.GetSize()) / colours;
  return 3;
}

void ZKVertexBufferCache::upload() {
  // Normals go only with three coordinates per vertex; draw applies the same test.
  const int with_normals = coordinates_per_vertex() == 3 ? 1 : 0;
  for (int g = 0; g < GROUPS; ++g) create_buffers(with_normals, g);
  bind_buffer(ARRAY_BUFFER, 0);
  uploaded = 1;
}

void ZKVertexBufferCache::create_buffers(int with_normals, int group) {
  Group& G = groups[group];
  uint32_t* names = buffer_names[group];
  auto load = [&](uint32_t& name, uint32_t target, std::ptrdiff_t size, const void* data) {
    gen_buffers(1, &name);
    bind_buffer(target, name);
    buffer_data(target, size, data, STATIC_DRAW);
  };
  load(names[0], ARRAY_BUFFER, bytes_of(G.vertices), data_of(G.vertices));
  if (with_normals != 0) load(names[1], ARRAY_BUFFER, bytes_of(G.normals), data_of(G.normals));
  load(names[2], ARRAY_BUFFER, bytes_of(G.colours), data_of(G.colours));
  load(names[3], ELEMENT_ARRAY_BUFFER, bytes_of(G.indices), data_of(G.indices));
}

// Each gl...Pointer call takes the array buffer bound at that moment, so every bind must come
// before its pointer call; the null pointer then means offset 0.
void ZKVertexBufferCache::bind_buffers(int with_normals, int k, int group) {
  const uint32_t* names = buffer_names[group];
  bind_buffer(ARRAY_BUFFER, names[0]);
  glVertexPointer(k, GL_FLOAT, 0, nullptr);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (with_normals != 0) {
    bind_buffer(ARRAY_BUFFER, names[1]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_NORMAL_ARRAY);
  } else {
    // Without this, a normal array left enabled by earlier drawing would still be read.
    glDisableClientState(GL_NORMAL_ARRAY);
  }
  bind_buffer(ARRAY_BUFFER, names[2]);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
  glEnableClientState(GL_COLOR_ARRAY);
  bind_buffer(ELEMENT_ARRAY_BUFFER, names[3]);
}

// Mode 2 draws lines and points first and blends the triangles over them; other modes draw the
// surfaces first. Lighting, depth test and culling are put back as they were found.
void ZKVertexBufferCache::draw(ZKPostProcess* post_process, int mode) {
  const int k = coordinates_per_vertex();
  const int with_normals = k == 3 ? 1 : 0;
  const bool depth_was_on = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  const bool lighting_was_on = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  auto draw_group = [&](int group, GLenum primitive) {
    bind_buffers(with_normals, k, group);
    glDrawElements(primitive, groups[group].indices.GetSize(), GL_UNSIGNED_INT, nullptr);
  };
  auto draw_line_groups = [&]() {
    if (post_process->thick_lines != 0) glLineWidth(post_process->thick_line_width);
    draw_group(0, GL_LINES);
    if (post_process->thick_lines != 0) glLineWidth(post_process->line_width);
    if (post_process->thick_lines != 0) glPointSize(post_process->thick_line_width);
    draw_group(1, GL_POINTS);
    if (post_process->thick_lines != 0) glPointSize(post_process->line_width);
  };
  bool culling_was_on = false;
  if (mode == 2) {
    draw_group(2, GL_LINES);
    if (lighting_was_on) glDisable(GL_LIGHTING);
    draw_line_groups();
    if (lighting_was_on) glEnable(GL_LIGHTING);
    culling_was_on = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (!culling_was_on) glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
  }
  // The offset pushes filled triangles slightly back in depth, so lines lying in the same plane
  // are not hidden by them.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  if (mode == 2) {
    // Two passes: culling front faces leaves the back ones, which are drawn first so that the
    // front ones blend over them.
    glCullFace(GL_FRONT);
    draw_group(3, GL_TRIANGLES);
    glCullFace(GL_BACK);
    draw_group(3, GL_TRIANGLES);
  } else {
    draw_group(3, GL_TRIANGLES);
  }
  bind_buffer(ARRAY_BUFFER, 0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (mode == 2) {
    glDisable(GL_BLEND);
    if (!culling_was_on) glDisable(GL_CULL_FACE);
    return;
  }
  if (lighting_was_on) glDisable(GL_LIGHTING);
  draw_group(2, GL_LINES);
  // In mode 1 the lines of group 0 and the points ignore depth and show through surfaces; group 2
  // was drawn before this and is still depth-tested.
  if (depth_was_on && mode == 1) glDisable(GL_DEPTH_TEST);
  draw_line_groups();
  if (lighting_was_on) glEnable(GL_LIGHTING);
  if (depth_was_on && mode == 1) glEnable(GL_DEPTH_TEST);
}

void ZKVertexBufferCache::clear() {
  uploaded = 0;
  for (Group& g : groups) {
    g.normals.RemoveAll();
    g.vertices.RemoveAll();
    g.colours.RemoveAll();
    g.indices.RemoveAll();
  }
  for (auto& names : buffer_names)
    for (uint32_t& n : names) n = 0;
}
