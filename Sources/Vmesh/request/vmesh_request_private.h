// What the request passes share: typed list items, the walks over a kind's entity list
// (destroyed records skipped) and warnings that count.
#pragma once

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/zelto_glue.h"

struct vmesh_region_rec;
struct vmesh_vertex_rec;

namespace vmesh_request_detail {

template <class T>
T* at(const vmesh_list_rec* n) {
  return static_cast<T*>(n->item);
}

// f(entity) for every live record of the kind (owner kind code), in list order; the
// next node is taken before the call.
template <class T, class F>
void for_each_entity(int kind, F f) {
  for (vmesh_list_rec* n = vmesh_model.registry.lists[vmesh_registry_index(kind)]; n != nullptr;) {
    vmesh_list_rec* next = n->next;
    T* e = static_cast<T*>(n->item);
    if (e != nullptr && e->id != 0) f(e);
    n = next;
  }
}

// The curve between the physical parents of two vertices that the region does not own.
vmesh_curve_rec* find_lateral_curve(vmesh_vertex_rec* a, vmesh_vertex_rec* b, const vmesh_region_rec* region);

}  // namespace vmesh_request_detail

// A numbered warning that the run's warning counter counts (issued at the caller's line).
#define VMESH_COUNTED_WARNING(number, ...)  \
  do {                                      \
    VMESH_WARNING(number, __VA_ARGS__);     \
    ++vmesh_run.warning_count;              \
  } while (0)
