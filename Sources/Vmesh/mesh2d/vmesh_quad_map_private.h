// Helpers shared by the stages of mapped quadrilateral meshing.
#pragma once

#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/zelto_glue.h"

// A numbered warning that the run's warning counter counts.
#define VMESH_MAP_WARNING(number, ...)  \
  do {                                  \
    VMESH_WARNING(number, __VA_ARGS__); \
    ++vmesh_run.warning_count;          \
  } while (0)

namespace vmesh_quad_map_detail {

// 0 surface, 1 patch, 2 shell: the offset of the kind's message in a triple.
inline int kind_offset() {
  switch (vmesh_current.type) {
    case VMESH_SURFACE: return 0;
    case VMESH_PATCH: return 1;
    case VMESH_SHELL: return 2;
    default: VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_quad_map", nullptr);
  }
}

// Every record of a listing of pointers; items added meanwhile are visited too.
template <class F>
void for_each_listed(vmesh_pool_rec* listing, F f) {
  for (int i = 1; listing != nullptr && i <= listing->count; ++i) f(vmesh_get_pool_pointer_at(listing, i));
}

// Faces that local splits made after position `from` of the face listing carry negated
// ids; here they become ordinary faces again.
inline void settle_new_faces(int from) {
  vmesh_pool_rec* faces = vmesh_current.faces;
  for (int i = from + 1; faces != nullptr && i <= faces->count; ++i) {
    auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(faces, i));
    if (f->id < 0) f->id = -f->id;
  }
}
inline int face_listing_count() { return vmesh_current.faces != nullptr ? vmesh_current.faces->count : 0; }

inline double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void sub(const double* a, const double* b, double* r) {
  for (int k = 0; k < 3; ++k) r[k] = a[k] - b[k];
}
inline void cross(const double* a, const double* b, double* r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace vmesh_quad_map_detail
