// What the input asked of the discretization of each curve, settled before meshing:
// composed curves are recognised, prescribed numbers of edges withdrawn where a host
// entity meshes the curve, equidistant requests dropped where they cannot hold.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_request_private.h"

using namespace vmesh_request_detail;

namespace {

bool has_fixed_vertices(const vmesh_curve_rec* c) {
  return c->fixed_vertices != nullptr || c->fixed_vertices_up != nullptr || c->fixed_vertices_down != nullptr ||
         c->fixed_vertices_other != nullptr;
}

void clear_equidistant_with_duplicates(vmesh_curve_rec* c) {
  c->equidistant = 0;
  for (const vmesh_list_rec* n = c->duplicates; n != nullptr; n = n->next) at<vmesh_curve_rec>(n)->equidistant = 0;
}

// The size field may bend the mesh of a size-driven curve that no interval holds fast.
bool loose_in_nonuniform_field(vmesh_curve_rec* c) {
  const bool loose = c->interval == nullptr || (c->free_side != 0 && c->components == nullptr);
  return loose && vmesh_get_curve_size_ratio(c) < 0.5;
}

bool hosted(const vmesh_curve_rec* c) {
  if (c->region != nullptr || c->inner_patches != nullptr || c->inner_shells != nullptr) return true;
  if (c->parent_curve != nullptr && c->parent_curve->curve != nullptr && c->parent_curve->curve->is_virtual == 0)
    return true;
  return c->parent_surface != nullptr && c->parent_surface->surface != nullptr &&
         c->parent_surface->surface->is_virtual == 0;
}

}  // namespace

int vmesh_check_curve_component(vmesh_curve_rec* c, vmesh_curve_rec* other) {
  if (c == other) return 1;
  if (vmesh_get_physical_parent_curve(c) != vmesh_get_physical_parent_curve(other)) return 0;
  for (const vmesh_list_rec* n = c->components; n != nullptr; n = n->next)
    if (vmesh_check_curve_component(at<vmesh_curve_rec>(n), other) == 1) return 1;
  return 0;
}

void vmesh_check_curve_composition(vmesh_curve_rec* C) {
  if (C->is_virtual != 0 || C->collapsed != 0) return;
  vmesh_curve_rec* P = vmesh_get_physical_parent_curve(C);
  if (P == nullptr || (C->mapped_side_uses == 0 && P->mapped_side_uses == 0)) return;
  double t0 = 0.0, t1 = 1.0;
  if (C != P && (vmesh_search_curve_vertex_t(P, C->vertex1, &t0) == 0 || vmesh_search_curve_vertex_t(P, C->vertex2, &t1) == 0))
    return;
  vmesh_vertex_rec* V0 = vmesh_get_physical_parent_vertex(C->vertex1);
  vmesh_vertex_rec* V1 = vmesh_get_physical_parent_vertex(C->vertex2);
  if (V0 == nullptr || V1 == nullptr) return;
  vmesh_list_rec* chain = nullptr;
  if (vmesh_find_curve_chain(P, C, V0, V0, V1, t0, t1, &chain, 0) == 0) {
    vmesh_destroy_list(chain);
    return;
  }
  vmesh_destroy_list(C->components);
  C->components = chain;
  if (C->duplicates != nullptr) {
    if (C->mirror_curve != nullptr)
      VMESH_ERROR(VMESH_MANIP_ERROR, 4186, "vmesh_check_curve_composition", "%d", C->id);
    VMESH_ERROR(VMESH_MANIP_ERROR, 3576, "vmesh_check_curve_composition", "%d", C->id);
  }
  for (vmesh_curve_rec* c = C; c != nullptr && c->is_virtual == 0;
       c = c->parent_curve != nullptr ? c->parent_curve->curve : nullptr)
    if (c->mapped_side_uses != 0) {
      for (const vmesh_list_rec* n = C->components; n != nullptr; n = n->next) at<vmesh_curve_rec>(n)->component_flag = 1;
      return;
    }
}

void vmesh_check_curve_division_requests() {
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* C) {
    if (C->count == 0 || C->is_virtual != 0) return;
    vmesh_curve_rec* P = vmesh_get_physical_parent_curve(C);
    if (P != nullptr && P->size_driven != 0) {
      if (C != P) C->assigned_count = C->count;
      C->count = 0;
      const bool tied = C->interval != nullptr && vmesh_count_list_items(C->interval->curves) > 1;
      if (tied || C->component_flag != 0) return;
      C->assigned_count = 0;
    } else if (!hosted(C)) {
      return;
    }
    C->count = 0;
    VMESH_COUNTED_WARNING(7000, "%d", C->id);
  });
}

void vmesh_report_modified_curve_divisions() {
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) {
    if (c->is_virtual != 0 || c->input_count == 0 || c->assigned_count == 0 || c->assigned_count == c->input_count)
      return;
    VMESH_WARNING(7103, "%d %d %d", c->id, c->input_count, c->assigned_count);
    ++vmesh_run.warning_count;
  });
}

void vmesh_check_curve_equidistant_request(vmesh_curve_rec* C) {
  for (const vmesh_list_rec* n = C->components; n != nullptr; n = n->next) at<vmesh_curve_rec>(n)->equidistant = 1;
  const bool composed = C->components != nullptr;
  if (has_fixed_vertices(C)) {
    C->equidistant = 0;
    if (composed || vmesh_get_top_physical_curve(C) != C) {
      VMESH_COUNTED_WARNING(composed ? 8074 : 8073, "%d", C->id);
    } else if (C->size_driven != 0 && loose_in_nonuniform_field(C)) {
      VMESH_COUNTED_WARNING(8075, "%d", C->id);
      clear_equidistant_with_duplicates(C);
    } else {
      C->equidistant = 1;
      VMESH_COUNTED_WARNING(8372, "%d", C->id);
    }
    return;
  }
  if (C->size_driven != 0) {
    if (C->output_nodes == 0 && C->output_elems == 0) return;
    if (loose_in_nonuniform_field(C)) {
      clear_equidistant_with_duplicates(C);
      VMESH_COUNTED_WARNING(8075, "%d", C->id);
      return;
    }
  }
  if (C->count == 0) {
    const int n = vmesh_round_element_count(vmesh_get_subcurve_element_count(C, 0.0, 1.0));
    C->count = n > 0 ? n : 1;
  }
}

void vmesh_check_equidistant_requests() {
  auto live = [](const vmesh_curve_rec* c) { return c->is_virtual == 0 && c->collapsed == 0 && c->equidistant != 0; };
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [&](vmesh_curve_rec* c) {
    if (!live(c)) return;
    for (const vmesh_list_rec* n = c->duplicates; n != nullptr; n = n->next) at<vmesh_curve_rec>(n)->equidistant = 1;
  });
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [&](vmesh_curve_rec* c) {
    if (live(c)) vmesh_check_curve_equidistant_request(c);
  });
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, [](vmesh_surface_rec* s) {
    if (s->is_virtual == 0 && s->equidistant != 0 && s->mapped == 0) {
      s->equidistant = 0;
      VMESH_COUNTED_WARNING(8069, "%d", s->id);
    }
  });
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, [](vmesh_patch_rec* p) {
    if (p->is_virtual == 0 && p->equidistant != 0 && p->mapped == 0) {
      p->equidistant = 0;
      VMESH_COUNTED_WARNING(8070, "%d", p->id);
    }
  });
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, [](vmesh_shell_rec* h) {
    if (h->is_virtual == 0 && h->equidistant != 0 && h->mapped == 0) {
      h->equidistant = 0;
      VMESH_COUNTED_WARNING(8071, "%d", h->id);
    }
  });
  for_each_entity<vmesh_region_rec>(VMESH_REGION, [](vmesh_region_rec* r) {
    if (r->is_virtual == 0 && r->equidistant != 0 && r->mapped == 0 && r->extrude == 0) {
      r->equidistant = 0;
      VMESH_COUNTED_WARNING(8072, "%d", r->id);
    }
  });
}
