// The items that the stream records of surfaces and patches share at their end, from the
// attraction sets on: duplicates, mirroring, the coordinate-system curves, the dependency
// lists, element groups, property strings and coincidence lists. Reading follows the
// stream version and drops the quadrilateral requests under option -H.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace vmesh_face_stream {

// Dependency lists by kind: vertex, curve, surface, patch, shell, region, interface.
constexpr int kListKinds[VMESH_KIND_COUNT] = {VMESH_VERTEX, VMESH_CURVE, VMESH_SURFACE, VMESH_PATCH,
                                              VMESH_SHELL,  VMESH_REGION, VMESH_INTERFACE};

template <class T>
void put(const T& value, const char* routine) {
  vmesh_write_bytes(&value, sizeof(T), routine);
}

template <class T>
T get(const char* routine) {
  T value{};
  vmesh_read_bytes(&value, sizeof(T), routine);
  return value;
}

inline int32_t id_of(const void* record) { return record != nullptr ? *static_cast<const int32_t*>(record) : 0; }

inline void* get_ref(int kind, const char* routine) {
  const int32_t id = get<int32_t>(routine);
  if (id < 0) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, routine, nullptr);
  return id != 0 ? vmesh_get_entity_by_id(kind, id) : nullptr;
}

// R is a surface or patch record, kind its own kind; mirror the record it mirrors.
template <class R, class M>
void write_tail(const R* r, const M* mirror, const char* routine) {
  vmesh_write_attraction_list_to_file(r->attraction_list);
  vmesh_write_entity_list_to_file(r->duplicates);
  for (int32_t x : {r->mirror_weak, r->mirror_simple, r->mirror_octree, r->mirror, r->mirror_octree_given})
    put(x, routine);
  put(id_of(mirror), routine);
  put(id_of(r->lcs_curve1), routine), put(id_of(r->lcs_curve2), routine);
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) vmesh_write_entity_list_to_file(r->depends_on[k]);
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) vmesh_write_entity_list_to_file(r->dependents[k]);
  put(r->tri_elem_group, routine), put(r->quad_elem_group, routine);
  vmesh_write_string_to_file(r->node_property);
  vmesh_write_string_to_file(r->elem_property);
  for (const vmesh_list_rec* l : {r->coincide_surfaces, r->coincide_patches, r->coincide_shells})
    vmesh_write_entity_list_to_file(l);
}

template <class R, class M>
void read_tail(R* r, M*& mirror, int kind, const char* routine) {
  const int V = vmesh_stream.version;
  vmesh_read_attraction_list_from_file(&r->attraction_list);
  if (V >= 6) vmesh_read_entity_list_from_file(&r->duplicates, kind);
  if (V >= 12) r->mirror_weak = get<int32_t>(routine), r->mirror_simple = get<int32_t>(routine);
  if (V >= 15) r->mirror_octree = get<int32_t>(routine), r->mirror = get<int32_t>(routine);
  // Versions 15 to 19 hold a word here that is dropped.
  if (V >= 20)
    r->mirror_octree_given = get<int32_t>(routine);
  else if (V >= 15)
    (void)get<int32_t>(routine);
  mirror = static_cast<M*>(get_ref(kind, routine));
  if (V >= 10) {
    r->lcs_curve1 = static_cast<vmesh_curve_rec*>(get_ref(VMESH_CURVE, routine));
    r->lcs_curve2 = static_cast<vmesh_curve_rec*>(get_ref(VMESH_CURVE, routine));
  }
  // The interface lists came with version 11.
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    if (k + 1 < VMESH_KIND_COUNT || V >= 11) vmesh_read_entity_list_from_file(&r->depends_on[k], kListKinds[k]);
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    if (k + 1 < VMESH_KIND_COUNT || V >= 11) vmesh_read_entity_list_from_file(&r->dependents[k], kListKinds[k]);
  if (V >= 19) {
    r->tri_elem_group = get<int32_t>(routine), r->quad_elem_group = get<int32_t>(routine);
  } else {
    r->tri_elem_group = get<int16_t>(routine), r->quad_elem_group = get<int16_t>(routine);
  }
  vmesh_read_string_from_file(&r->node_property);
  vmesh_read_string_from_file(&r->elem_property);
  vmesh_read_entity_list_from_file(&r->coincide_surfaces, VMESH_SURFACE);
  vmesh_read_entity_list_from_file(&r->coincide_patches, VMESH_PATCH);
  vmesh_read_entity_list_from_file(&r->coincide_shells, VMESH_SHELL);
  if (vmesh_settings.o.quad_hexa == 0) r->quad = r->mapped = 0;
}

}  // namespace vmesh_face_stream
