// The primitives of one drawing pass of the post-processor kept as arrays and, once
// uploaded, as OpenGL buffer objects that are redrawn with a few indexed calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"

class ZKPostProcess;

class ZKVertexBufferCache {
 public:
  // The extension's entry points, looked up by name by the drawing that uploads.
  typedef void (*GenBuffersFn)(int n, uint32_t* names);
  typedef void (*BindBufferFn)(uint32_t target, uint32_t name);
  typedef void (*BufferDataFn)(uint32_t target, std::ptrdiff_t size, const void* data, uint32_t usage);
  typedef void (*DeleteBuffersFn)(int n, const uint32_t* names);

  // 0 lines of line elements, 1 points of line elements, 2 other lines, 3 triangles.
  struct Group {
    AB_UM<float, float> normals;     // three per vertex, only with three coordinates
    AB_UM<float, float> vertices;    // two or three per vertex
    AB_UM<uint32_t, uint32_t> colours;  // red, green, blue, alpha bytes in memory order
    AB_UM<uint32_t, uint32_t> indices;  // zero-based vertex numbers
  };
  static constexpr int GROUPS = 4;

  GenBuffersFn gen_buffers = nullptr;
  BindBufferFn bind_buffer = nullptr;
  BufferDataFn buffer_data = nullptr;
  DeleteBuffersFn delete_buffers = nullptr;
  int32_t uploaded = 0;
  Group groups[GROUPS];
  uint32_t buffer_names[GROUPS][4] = {};  // vertex, normal, colour and index buffer per group

  ZKVertexBufferCache() = default;

  // Coordinates per vertex: from the triangles when they have colours, else from the
  // line groups, else 3.
  int coordinates_per_vertex() const;
  // Vertices in a group (its colour count).
  int vertex_count(int group) const { return groups[group].colours.GetSize(); }

  void upload();
  void create_buffers(int with_normals, int group);
  void bind_buffers(int with_normals, int k, int group);
  void draw(ZKPostProcess* post_process, int mode);
  // Empties the arrays and forgets the names; the buffer objects are not deleted.
  void clear();
};
