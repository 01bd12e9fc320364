// The post-processor's 3D drawing object: sizes and quadric of the drawn glyphs (spheres
// of integration points, cones, supports, loads), the mesher's state block and the marks
// of macro-elements. The macro-elements' drawing of the generator draws through it.
#pragma once

#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKObject.h"

struct GLUquadric;
struct vmesh_model_rec;

class ZKVMESHPostProcess : public ZKObject {
  DECLARE_SERIAL(ZKVMESHPostProcess)

 public:
  // Point of a curve at parameter t (x, y, z into point) for the line routine.
  typedef void (*CurveFunction)(void* data, double t, double* point);

  // One value for all instances, stored first in every stream.
  static int32_t class_option;

  ZKPostProcess* post_process = nullptr;  // not owned
  vmesh_model_rec* vmesh_model = nullptr;  // not owned; the generator's mesher state block
  int32_t slices = 5;
  int32_t stacks = 5;
  int32_t segments_per_span = 10;
  int32_t curve_option = 0, curve_option_2 = 0;
  GLUquadric* quadric = nullptr;  // owned
  double size = 10.0;
  AB_UM<uint32_t, uint32_t> item_marks;
  AB_UM<uint32_t, uint32_t> macro_element_marks;  // by macro-element index from 0; 2: number shown
  ZKIntervalHeap<int> interval_heaps[8];
  int32_t draw_option = 0;
  int32_t draw_option_2 = 1;
  AB_UM<ZKObject*, ZKObject*> owned_objects;  // deleted with the drawing object

  ZKVMESHPostProcess();
  ZKVMESHPostProcess(ZKPostProcess* post_process_, vmesh_model_rec* vmesh_model_);
  ZKVMESHPostProcess(const ZKVMESHPostProcess&) = delete;
  ZKVMESHPostProcess& operator=(const ZKVMESHPostProcess&) = delete;
  ~ZKVMESHPostProcess() override;

  void Serialize(CArchive& ar) override;

  // Mark word of the macro-element at index (0 beyond the table).
  uint32_t macro_element_mark(int index) const {
    return index >= 0 && index < macro_element_marks.GetSize() ? macro_element_marks[index] : 0u;
  }

  // One curve as a line strip of segments_per_span samples per span through count
  // control points (four doubles each, x, y, z first), by the function when given, else
  // by Lagrange interpolation; cut where it leaves the clip box. Flags: 1 draw, 2 a
  // direction cone at the middle, 4 the label (dropped when the curve is cut).
  virtual void draw_curve(CurveFunction function, void* data, int label, double (*points)[4], int count, int flags);
  // 1 when the point lies outside the post-processor's clip box.
  int is_clipped(double x, double y, double z) const;
};

// A rotation (16 reals, column-major) whose third axis is the direction (x, y, z).
void axis_frame_matrix(double x, double y, double z, double M[16]);
