// The post-processor's primitive recorder: between the drawing code and OpenGL, it
// either passes colours and vertices on at once or keeps a primitive and, when it
// ends, replays it (a filled face as a fan around its shape-function centre) or
// appends it to the post-processor's vertex buffers.
#pragma once

#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"

class ZKPostProcess;

class ZKGLVertexSave {
 public:
  // OpenGL primitive codes the recorder knows.
  static constexpr int POINTS = 0, LINES = 1, LINE_LOOP = 2, LINE_STRIP = 3, TRIANGLE_FAN = 6;

  AB_UM<double, double> x, y, z;  // 1-based; z empty when recording 2D
  AB_UM<double, double> red, blue, green, alpha;
  const double* normal = nullptr;  // three components, not owned
  int32_t dim_colours = 0;
  int32_t count = 0;
  int32_t primitive = 0;
  int32_t recording = 0;
  int32_t face_shape = 0;
  ZKPostProcess* owner = nullptr;

  ZKGLVertexSave() = default;
  virtual ~ZKGLVertexSave() = default;

  // Recording starts with room for capacity vertices; the arrays grow beyond it.
  void start_recording(ZKPostProcess* owner_, int capacity, int is_3d);
  // Begins a primitive: kept when recording, else glBegin.
  void begin_primitive(int mode);
  // The colour of the next vertex; the vertex follows at index count.
  void set_colour(float r, float g, float b, float a);
  // The vertex of the colour just given (x, y and, when recording 3D, z).
  void set_vertex(double vx, double vy, double vz);
  void end_primitive();

  // The fan centre of the recorded vertices: position (3) and colour (4).
  void fan_centre(double position[3], double colour[4]) const;

 private:
  int32_t record_z = 0;  // recording 3D positions
  void ensure_capacity(int n);
  void append_to_buffers();
  void replay();
};
