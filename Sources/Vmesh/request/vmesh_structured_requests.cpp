// The structured-meshing requests of the whole model settled in their fixed order before
// meshing: duplications, quad mappings, composed curves, region extrusions and hexa
// mappings, interval assignment and diagonal directions; each pass drops what cannot be honoured with its own warning.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "vmesh_request_private.h"

using namespace vmesh_request_detail;

namespace {

// What an earlier run of the same model left behind: interval records, side slots and
// use counts are rebuilt from the requests every time.
void clear_previous_run() {
  vmesh_destroy_interval_records();
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) {
    c->interval = nullptr;
    c->mapped_side_uses = 0;
    c->free_side = 0;
    c->component_flag = 0;
    c->components = vmesh_destroy_list(c->components);
  });
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, [](vmesh_surface_rec* s) {
    for (void*& r : s->work_refs) r = nullptr;
  });
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, [](vmesh_patch_rec* p) {
    for (void*& r : p->work_refs) r = nullptr;
  });
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, [](vmesh_shell_rec* h) {
    for (void*& r : h->work_refs) r = nullptr;
  });
  for_each_entity<vmesh_region_rec>(VMESH_REGION, [](vmesh_region_rec* g) {
    for (void*& f : g->hexa_faces) f = nullptr;
    for (int32_t& k : g->hexa_face_kinds) k = 0;
    for (vmesh_interval_rec*& i : g->hexa_intervals) i = nullptr;
  });
}

void reset_curve_counts() {
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) {
    c->mark = 0;
    if (c->is_virtual == 0 && (c->size_driven != 0 || c->duplicates != nullptr))
      c->count = c->assigned_count = c->input_count;
  });
}

// Curves that mirror a mapped side through a chain join that side's group; the marks are
// scratch for the chain walk only.
void duplicate_mirror_curves() {
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, vmesh_mark_mapped_curve_mirror_chains);
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, vmesh_mark_curve_mirror_chains_to_mapped);
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, vmesh_duplicate_mirror_curve_quad_mapping);
  vmesh_clear_curve_marks();
}

void curve_list_reversed() { vmesh_reverse_list(&vmesh_model.registry.lists[VMESH_REG_CURVE]); }

}  // namespace

void vmesh_check_weak_region_extrusion() {
  clear_previous_run();
  vmesh_requests.no_weak_mirroring = 1;
  reset_curve_counts();
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, vmesh_check_curve_duplication);
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, vmesh_check_surface_duplication);
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, vmesh_check_patch_duplication);
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, vmesh_check_shell_duplication);
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, vmesh_join_surface_duplication_group);
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, vmesh_join_patch_duplication_group);
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, vmesh_join_shell_duplication_group);
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, vmesh_check_surface_duplication_request);
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, vmesh_check_patch_duplication_request);
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, vmesh_check_shell_duplication_request);
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, vmesh_prepare_surface_quad_mapping);
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, vmesh_prepare_patch_quad_mapping);
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, vmesh_prepare_shell_quad_mapping);
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, vmesh_check_surface_duplication_mapping);
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, vmesh_check_patch_duplication_mapping);
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, vmesh_check_shell_duplication_mapping);
  duplicate_mirror_curves();
  // Composed curves are recognised from the last curve back.
  curve_list_reversed();
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, vmesh_check_curve_composition);
  curve_list_reversed();
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, vmesh_check_surface_side_overlap);
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, vmesh_check_patch_side_overlap);
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, vmesh_check_shell_side_overlap);
  for_each_entity<vmesh_region_rec>(VMESH_REGION, vmesh_check_region_extrusion);
  for_each_entity<vmesh_region_rec>(VMESH_REGION, vmesh_check_region_base_mirroring);
  duplicate_mirror_curves();
  vmesh_propagate_interval_assignment();
  for_each_entity<vmesh_region_rec>(VMESH_REGION, vmesh_merge_extrusion_interval_records);
  for_each_entity<vmesh_region_rec>(VMESH_REGION, vmesh_check_region_hexa_mapping);
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, vmesh_check_surface_diagonal_request);
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, vmesh_check_patch_diagonal_request);
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, vmesh_check_shell_diagonal_request);
  if (vmesh_requests.no_weak_mirroring == 0) VMESH_COUNTED_WARNING(8330, nullptr);
}
