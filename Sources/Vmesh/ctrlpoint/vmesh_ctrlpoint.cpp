// Control point records, their homogeneous blend and their binary stream record.
#include "Vmesh/vmesh_ctrlpoint.h"

#include <new>

#include "Vmesh/vmesh_control.h"

// Control points are records with Cartesian coordinates, a weight, a mesh size and an optional
// vertex tie. Blending and accumulation go through homogeneous space: they compute the new weight,
// turn the coefficients into Cartesian factors and let combine apply these to coordinates and size
// alike. The stream functions store the vertex tie as an id and resolve it again on reading.
vmesh_ctrl_point_rec* vmesh_create_ctrl_point() {
  auto* point = new (std::nothrow) vmesh_ctrl_point_rec;
  if (point == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_create_ctrl_point", nullptr);
  return point;
}

void vmesh_destroy_ctrl_point(vmesh_ctrl_point_rec* point) { delete point; }

// The target keeps its own vertex tie.
void vmesh_copy_ctrl_point(vmesh_ctrl_point_rec* target, const vmesh_ctrl_point_rec* source) {
  target->x = source->x;
  target->y = source->y;
  target->z = source->z;
  target->weight = source->weight;
  target->size = source->size;
}

void vmesh_clear_ctrl_point(vmesh_ctrl_point_rec* point) {
  // Weight 0 makes the point the neutral start for vmesh_accumulate_ctrl_point. The vertex tie
  // stays.
  point->x = point->y = point->z = point->weight = 0.0;
  point->size = 0.0f;
}

namespace {

void combine(vmesh_ctrl_point_rec* target, const vmesh_ctrl_point_rec* A, const vmesh_ctrl_point_rec* B, double fA,
             double fB, double w) {
  // Everything is computed before the first write, which is what allows the target to be one of
  // the operands.
  const double x = fA * A->x + fB * B->x, y = fA * A->y + fB * B->y, z = fA * A->z + fB * B->z;
  const double size = fA * static_cast<double>(A->size) + fB * static_cast<double>(B->size);
  target->x = x, target->y = y, target->z = z;
  target->weight = w;
  target->size = static_cast<float>(size);
}

}  // namespace

// Blend of (w x, w y, w z, w) with a + b = 1; the target may be A or B.
void vmesh_blend_ctrl_points(vmesh_ctrl_point_rec* target, const vmesh_ctrl_point_rec* A,
                             const vmesh_ctrl_point_rec* B, double a, double b) {
  // Example: weights 1 and 3 with a = b = 0.5 give w = 2 and the factors 0.25 and 0.75. A zero w
  // has no valid quotient.
  const double w = a * A->weight + b * B->weight;
  combine(target, A, B, a * A->weight / w, b * B->weight / w, w);
}

void vmesh_accumulate_ctrl_point(vmesh_ctrl_point_rec* T, const vmesh_ctrl_point_rec* P, double c) {
  // The sum is kept divided by its weight after each term, so T is a usable point at each stage.
  const double w = T->weight + c * P->weight;
  combine(T, T, P, T->weight / w, c * P->weight / w, w);
}

int vmesh_gather_ctrl_point_refs(vmesh_polygon target, vmesh_polygon source, int count, int target_stride,
                                 int source_stride, int reverse) {
  // Copies pointers, so target and source share the records afterwards. With count 4 and reverse
  // set, target 0 receives source 3.
  for (int i = 0; i < count; ++i)
    target[i * target_stride] = source[(reverse != 0 ? count - 1 - i : i) * source_stride];
  return count;
}

void vmesh_write_ctrl_point_to_file(const vmesh_ctrl_point_rec* point) {
  const char* routine = "vmesh_write_ctrl_point_to_file";
  const double xyz[3] = {point->x, point->y, point->z};
  vmesh_write_bytes(xyz, 24, routine);
  vmesh_write_bytes(&point->weight, 8, routine);
  vmesh_write_bytes(&point->size, 4, routine);
  // Id 0 stands for no vertex. The record takes 40 bytes, the layout the reader expects from
  // version 4 on.
  const int32_t vertex_id = point->vertex != nullptr ? point->vertex->id : 0;
  vmesh_write_bytes(&vertex_id, 4, routine);
}

// Streams of version 1 and 2 hold the weight in single precision; no vertex ids before
// version 4.
void vmesh_read_ctrl_point_from_file(vmesh_ctrl_point_rec* point) {
  const char* routine = "vmesh_read_ctrl_point_from_file";
  double xyz[3];
  vmesh_read_bytes(xyz, 24, routine);
  point->x = xyz[0], point->y = xyz[1], point->z = xyz[2];
  if (vmesh_stream.version <= 2) {
    float weight = 0.0f;
    vmesh_read_bytes(&weight, 4, routine);
    point->weight = weight;
  } else {
    vmesh_read_bytes(&point->weight, 8, routine);
  }
  vmesh_read_bytes(&point->size, 4, routine);
  // Set for each version, since older streams would otherwise leave the old tie in place.
  point->vertex = nullptr;
  if (vmesh_stream.version >= 4) {
    int32_t vertex_id = 0;
    vmesh_read_bytes(&vertex_id, 4, routine);
    if (vertex_id < 0) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, routine, nullptr);
    if (vertex_id != 0) point->vertex = vmesh_get_vertex_by_id(vertex_id);
  }
}
