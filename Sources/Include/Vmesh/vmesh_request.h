// Structured-meshing requests of the mesher's model: pair compatibility of curves and
// boundaries, composed curves and division requests, interval records with their
// counts and the mesh transition, quad mapping, duplication and diagonal requests, and
// the driver that settles them all before meshing.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_control.h"

struct vmesh_curve_rec;
struct vmesh_vertex_rec;
struct vmesh_surface_rec;
struct vmesh_patch_rec;
struct vmesh_shell_rec;
struct vmesh_region_rec;

// Curves that must carry the same number of edges (opposite sides of mapped entities,
// duplication groups, lateral curves of extruded regions); count 0 until settled. Every
// curve of the list refers back to the record and belongs to no other.
struct vmesh_interval_rec {
  int32_t count = 0;
  vmesh_list_rec* curves = nullptr;
};

// Run-wide state of the structured requests (one per process).
struct vmesh_request_state_rec {
  vmesh_list_rec* intervals = nullptr;  // every interval record, newest first
  int32_t composed_count = 0;           // the count propagation met a composed curve
  int32_t octree_refined = 0;           // the transition check refined the octree
  int32_t no_weak_mirroring = 0;        // cleared when a mirror link ends up weak
};
extern vmesh_request_state_rec vmesh_requests;

// A mapped surface or patch keeps its four sides in work_refs: side A, the side opposite
// A, then the other two (a surface: its sides 0, 2, 1, 3).
vmesh_curve_rec* vmesh_get_surface_map_side(const vmesh_surface_rec* surface, int slot);
vmesh_curve_rec* vmesh_get_patch_map_side(const vmesh_patch_rec* patch, int slot);

// ---- element counts ----
// trunc(n + 0.792241119 exp(-0.043834065 n)): small estimates round up, large ones down.
int vmesh_round_element_count(double n);
// 1 + the vertices of the curve's four fixed-vertex lists: the fewest edges that put a
// node on each of them.
int vmesh_get_curve_least_count(const vmesh_curve_rec* curve);

// ---- pair compatibility (1 match, 0 not) ----
int vmesh_check_curve_likeness(vmesh_curve_rec* a, vmesh_curve_rec* b, int with_reverse);
int vmesh_check_curve_pair_compatibility(vmesh_curve_rec* a, vmesh_curve_rec* b, int strict);
int vmesh_check_curve_pair_orientation(vmesh_curve_rec* a, vmesh_curve_rec* b, vmesh_list_rec* a1, vmesh_list_rec* a2,
                                       vmesh_list_rec* b1, vmesh_list_rec* b2);
int vmesh_compare_curve_vertex_marks(vmesh_curve_rec* a, vmesh_curve_rec* b);
int vmesh_compare_curve_topology(vmesh_curve_rec* curve, vmesh_curve_rec* target);
int vmesh_check_surface_pair_topology(vmesh_surface_rec* a, vmesh_surface_rec* b);
int vmesh_check_patch_pair_topology(vmesh_patch_rec* a, vmesh_patch_rec* b);
int vmesh_check_shell_pair_topology(vmesh_shell_rec* a, vmesh_shell_rec* b);
int vmesh_check_surface_pair_geometry(vmesh_surface_rec* a, vmesh_surface_rec* b, int strict);
// sign: 0 for two exactly planar patches, else +1 or -1 (the mirror sense).
int vmesh_check_patch_pair_geometry(vmesh_patch_rec* a, vmesh_patch_rec* b, int strict, int* sign);
int vmesh_check_shell_pair_geometry(vmesh_shell_rec* a, vmesh_shell_rec* b, int strict);

// ---- composed curves and division requests ----
void vmesh_check_curve_composition(vmesh_curve_rec* curve);
int vmesh_check_curve_component(vmesh_curve_rec* curve, vmesh_curve_rec* other);
void vmesh_check_curve_division_requests();
void vmesh_report_modified_curve_divisions();
void vmesh_check_equidistant_requests();
void vmesh_check_curve_equidistant_request(vmesh_curve_rec* curve);

// Chain of curves of the physical curve root from v0 to v1 through vertices within
// [t0, t1]; prepended to *chain in chain order. single_allowed 0: one curve joining both
// ends does not count.
int vmesh_find_curve_chain(vmesh_curve_rec* root, vmesh_curve_rec* from, vmesh_vertex_rec* v0, vmesh_vertex_rec* v,
                           vmesh_vertex_rec* v1, double t0, double t1, vmesh_list_rec** chain, int single_allowed);
int vmesh_check_composed_curve_vertex(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex);
int vmesh_sum_composed_curve_count(vmesh_curve_rec* curve);
void vmesh_distribute_composed_curve_count(vmesh_curve_rec* curve, int n);
// The curve withdrawn from structured meshing: out of its interval record, the mapped
// entities it bounds cancelled.
void vmesh_reset_curve_mesh(vmesh_curve_rec* curve);
void vmesh_release_interval_side(vmesh_curve_rec* curve);

// ---- interval records ----
void vmesh_propagate_interval_assignment();
void vmesh_collect_interval_curves(vmesh_curve_rec* curve);
void vmesh_merge_extrusion_interval_records(vmesh_region_rec* region);
void vmesh_propagate_interval_counts();
void vmesh_clear_curve_marks();
// The most knot spans met along the extrusion direction of a region extruded from a
// surface or a patch (lateral curves and the surfaces of the region along them).
int vmesh_get_surface_extrusion_span_count(vmesh_region_rec* region);
int vmesh_get_patch_extrusion_span_count(vmesh_region_rec* region);
int vmesh_get_shell_extrusion_span_count(vmesh_region_rec* region);
// The end vertices' scratch counters of the curves fixed to the curve (recursively) grow
// by one per surface or patch they bound inside the region; the caller clears them.
void vmesh_count_internal_fixed_curves_at_vertices(vmesh_curve_rec* curve, vmesh_region_rec* region);
// Every interval record freed (teardown, a new run); the curves' references to them are
// the caller's to clear.
void vmesh_destroy_interval_records();
// The same for a model that stays (the end of a run): the curves and regions let go of
// the records first, and the next run builds them anew.
void vmesh_release_interval_records();

// ---- interval assignment and mesh transition ----
int vmesh_assign_composed_curve_count(vmesh_curve_rec* curve);
void vmesh_check_interval_assignment_compatibility();
int vmesh_check_interval_map_recursion(vmesh_interval_rec* interval);
void vmesh_check_mesh_transition();
int vmesh_check_curve_transitions();
int vmesh_check_curve_mesh_transition(vmesh_curve_rec* curve);

// ---- quad mapping, duplication and diagonal requests ----
void vmesh_prepare_boundaries();
void vmesh_prepare_surface_quad_mapping(vmesh_surface_rec* surface);
void vmesh_prepare_patch_quad_mapping(vmesh_patch_rec* patch);
void vmesh_prepare_shell_quad_mapping(vmesh_shell_rec* shell);
int vmesh_find_side_overlap(vmesh_curve_rec* side, vmesh_curve_rec** other);
void vmesh_check_surface_side_overlap(vmesh_surface_rec* surface);
void vmesh_check_patch_side_overlap(vmesh_patch_rec* patch);
void vmesh_check_shell_side_overlap(vmesh_shell_rec* shell);
void vmesh_check_curve_duplication(vmesh_curve_rec* curve);
void vmesh_check_surface_duplication(vmesh_surface_rec* surface);
void vmesh_check_patch_duplication(vmesh_patch_rec* patch);
void vmesh_check_shell_duplication(vmesh_shell_rec* shell);
void vmesh_check_surface_diagonal_request(vmesh_surface_rec* surface);
void vmesh_check_patch_diagonal_request(vmesh_patch_rec* patch);
void vmesh_check_shell_diagonal_request(vmesh_shell_rec* shell);

// ---- extrusion and hexa-mapping requests of regions ----
int vmesh_check_curve_base_fixation(vmesh_curve_rec* curve, vmesh_region_rec* region);
void vmesh_check_region_extrusion(vmesh_region_rec* region);
void vmesh_check_region_base_mirroring(vmesh_region_rec* region);
void vmesh_check_region_hexa_mapping(vmesh_region_rec* region);

// ---- the driver ----
void vmesh_check_weak_region_extrusion();
