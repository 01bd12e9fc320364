// A boundary entity of a region seen the same way whatever its kind: a surface with its
// four sides and corners, or a patch or shell with its two curve lists and vertex list.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"

namespace vmesh_region_detail {

struct face {
  int kind = -1;
  void* e = nullptr;

  vmesh_surface_rec* surface() const { return kind == VMESH_SURFACE ? static_cast<vmesh_surface_rec*>(e) : nullptr; }
  vmesh_patch_rec* patch() const { return kind == VMESH_PATCH ? static_cast<vmesh_patch_rec*>(e) : nullptr; }
  vmesh_shell_rec* shell() const { return kind == VMESH_SHELL ? static_cast<vmesh_shell_rec*>(e) : nullptr; }
  int32_t& id() const { return *static_cast<int32_t*>(e); }
  explicit operator bool() const { return e != nullptr; }
  bool operator==(const face& o) const { return e == o.e; }

  // f(member) on the surface, patch or shell record.
  template <class F>
  auto with(F f) const {
    if (surface() != nullptr) return f(surface());
    if (patch() != nullptr) return f(patch());
    return f(shell());
  }
  bool boundary_of(const vmesh_region_rec* r) const {
    return with([&](auto* x) { return x->inner_region != x->outer_region && (x->inner_region == r || x->outer_region == r); });
  }
  // Boundary curves (collapsed ones too): a surface's sides in order, else the first and
  // then the second curve list.
  template <class F>
  void each_curve(F f) const {
    if (vmesh_surface_rec* s = surface()) {
      for (vmesh_curve_rec* c : s->curve)
        if (c != nullptr) f(c);
      return;
    }
    with([&](auto* x) {
      if constexpr (!std::is_same_v<decltype(x), vmesh_surface_rec*>)
        for (vmesh_list_rec* list : {x->curves_pos, x->curves_neg})
          for (vmesh_list_rec* n = list; n != nullptr; n = n->next) f(static_cast<vmesh_curve_rec*>(n->item));
    });
  }
  // Corner vertices: a surface's four corners, else the vertex list.
  template <class F>
  void each_vertex(F f) const {
    if (vmesh_surface_rec* s = surface()) {
      for (vmesh_vertex_rec* v : s->vertex)
        if (v != nullptr) f(v);
      return;
    }
    with([&](auto* x) {
      if constexpr (!std::is_same_v<decltype(x), vmesh_surface_rec*>)
        for (vmesh_list_rec* n = x->vertices; n != nullptr; n = n->next) f(static_cast<vmesh_vertex_rec*>(n->item));
    });
  }
  vmesh_list_rec* fixed_curves() const {
    return with([](auto* x) { return x->fixed_curves; });
  }
  vmesh_list_rec* fixed_vertices() const {
    return with([](auto* x) { return x->fixed_vertices; });
  }
};

inline vmesh_list_rec* boundary_list(const vmesh_region_rec* r, int kind) {
  return kind == VMESH_SURFACE ? r->boundary_surfaces : kind == VMESH_PATCH ? r->boundary_patches : r->boundary_shells;
}

// f(face) for the region's boundary surfaces, then patches, then shells, in list order.
template <class F>
void each_boundary_face(const vmesh_region_rec* r, F f) {
  for (int kind : {VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL})
    for (vmesh_list_rec* n = boundary_list(r, kind); n != nullptr; n = n->next) f(face{kind, n->item});
}

}  // namespace vmesh_region_detail
