// Nodal smoothing of the meshes of surfaces, shells, patches and regions, and across
// hidden curves and hidden boundary entities. The passes walk an entity's node listing
// with one node operation; the state of the passes is vmesh_smooth (vmesh_mesh2d.h).
#pragma once

#include <cstdint>

struct vmesh_surface_rec;
struct vmesh_shell_rec;
struct vmesh_patch_rec;
struct vmesh_region_rec;
struct vmesh_curve_rec;

// The most trimming planes one node of a region can collect.
constexpr int VMESH_TRIM_PLANES = 100;
// The passes a non-planar patch may count before its smoothing is stopped with a warning.
constexpr int VMESH_NONPLANAR_PASSES = 60;

// The steps of the surface improvement and of the attraction that the passes call; set by
// their modules, an unset step is skipped. The setup returns 1 when the entity has
// attraction to apply (and, with activate 1, leaves it active).
struct vmesh_smooth_steps_rec {
  void (*improve)(int kind, void* entity) = nullptr;
  void (*repair)(int kind, void* entity) = nullptr;
  int (*attraction_setup)(int kind, void* entity, int activate) = nullptr;
  void (*attraction_reset)(int kind, void* entity) = nullptr;
};
extern vmesh_smooth_steps_rec vmesh_smooth_steps;

// ---- surfaces, shells and patches ----
void vmesh_smooth_surface_mesh(vmesh_surface_rec* surface);
void vmesh_smooth_shell_mesh(vmesh_shell_rec* shell);
void vmesh_smooth_patch_mesh(vmesh_patch_rec* patch);
// Node operations: listing visitors over a pointer listing of nodes.
void vmesh_smooth_surface_node(void* slot);
void vmesh_smooth_surface_node_weight(void* slot);
void vmesh_smooth_surface_quad_node(void* slot);
void vmesh_smooth_surface_quad_node_weight(void* slot);
void vmesh_smooth_shell_node(void* slot);
void vmesh_smooth_shell_node_weight(void* slot);
void vmesh_smooth_shell_quad_node(void* slot);
void vmesh_smooth_shell_quad_node_weight(void* slot);
void vmesh_smooth_patch_node(void* slot);
void vmesh_smooth_patch_node_weight(void* slot);
void vmesh_smooth_patch_quad_node(void* slot);
void vmesh_smooth_patch_quad_node_weight(void* slot);
// The patch frame of the passes from the patch's background surface.
void vmesh_set_smooth_patch_frame(vmesh_patch_rec* patch);

// ---- regions ----
void vmesh_smooth_region_mesh(vmesh_region_rec* region);
void vmesh_smooth_region_extrude_mesh(vmesh_region_rec* region);
void vmesh_smooth_region_node(void* slot);
void vmesh_smooth_region_node_convex(void* slot);
void vmesh_smooth_region_node_weight(void* slot);
void vmesh_smooth_region_extrude_node_weight(void* slot);
void vmesh_smooth_region_extrude_node(void* slot);
// A region face next to a pyramid passes for a boundary face (surface kind, its region
// edges curve kind) between the marking and the unmarking; visitors of a face listing.
void vmesh_mark_pyramid_face(void* slot);
void vmesh_unmark_pyramid_face(void* slot);
void vmesh_visit_region_faces(vmesh_region_rec* region, void (*op)(void*));

// ---- hidden curves and hidden boundary entities ----
void vmesh_smooth_hidden_curve_patch_patch(vmesh_curve_rec* curve, vmesh_patch_rec* a, vmesh_patch_rec* b);
void vmesh_smooth_hidden_curve_patch_shell(vmesh_curve_rec* curve, vmesh_patch_rec* a, vmesh_shell_rec* b);
void vmesh_smooth_hidden_curve_patch_surface(vmesh_curve_rec* curve, vmesh_patch_rec* a, vmesh_surface_rec* b);
void vmesh_smooth_hidden_curve_shell_shell(vmesh_curve_rec* curve, vmesh_shell_rec* a, vmesh_shell_rec* b);
void vmesh_smooth_hidden_curve_shell_surface(vmesh_curve_rec* curve, vmesh_shell_rec* a, vmesh_surface_rec* b);
void vmesh_smooth_hidden_curve_surface_surface(vmesh_curve_rec* curve, vmesh_surface_rec* a, vmesh_surface_rec* b);
void vmesh_smooth_hidden_patch(vmesh_patch_rec* patch, vmesh_region_rec* a, vmesh_region_rec* b);
void vmesh_smooth_hidden_shell(vmesh_shell_rec* shell, vmesh_region_rec* a, vmesh_region_rec* b);
void vmesh_smooth_hidden_surface(vmesh_surface_rec* surface, vmesh_region_rec* a, vmesh_region_rec* b);
void vmesh_smooth_hidden_curve_node(void* slot);
void vmesh_smooth_hidden_curve_node_weight(void* slot);
void vmesh_smooth_hidden_curve_quad_node(void* slot);
void vmesh_smooth_hidden_curve_quad_node_weight(void* slot);
