// What the macro-elements' drawing reaches of the main program's post-processor: the
// post-processor (render mode, font display lists and its text routine) and its drawing
// object (display flags per macro-element, segment count and the line routine). The
// desktop program derives its OpenGL classes from these; the defaults draw nothing.
#pragma once

#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKUtils/ZKObject.h"

class ZKPostProcess : public ZKObject {
 public:
  static constexpr int32_t RENDER_NORMAL = 7168;  // GL_RENDER; other modes pick

  int32_t render_mode = RENDER_NORMAL;
  uint32_t font_list_base = 0;

  ZKPostProcess() = default;
  ~ZKPostProcess() override = default;

  // Draws the text at (x, y, z) with the display lists from list_base; nothing for a
  // zero base or a missing text.
  virtual void draw_text(uint32_t list_base, const char* text, double x, double y, double z) {
    (void)list_base, (void)text, (void)x, (void)y, (void)z;
  }
};

class ZKVMESHPostProcess : public ZKObject {
 public:
  // Point of a curve at parameter t (x, y, z into point) for the line routine.
  typedef void (*CurveFunction)(void* data, double t, double* point);

  ZKPostProcess* post_process = nullptr;
  AB_UM<uint32_t, uint32_t> macro_element_flags;  // by macro-element index from 0; 2: number shown
  int32_t segment_count = 1;

  ZKVMESHPostProcess() = default;
  ~ZKVMESHPostProcess() override = default;

  // Display flags of the macro-element at index (0 beyond the table).
  uint32_t macro_element_flag(int index) const {
    return index >= 0 && index < macro_element_flags.GetSize() ? macro_element_flags[index] : 0u;
  }

  // A line strip through count points of four doubles (x, y, z first); nothing unless
  // flags has the value 1; the value 2 adds a direction mark.
  virtual void draw_curve(CurveFunction function, void* data, int label, double (*points)[4], int count,
                          int flags) {
    (void)function, (void)data, (void)label, (void)points, (void)count, (void)flags;
  }
};
