// Vertices of the mesher's geometric model: the record, creation, lookup, removal and
// the walks along the fixing chains.
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_geometry.h"
#include "Vmesh/vmesh_registry.h"

struct vmesh_region_rec;
struct vmesh_node_rec;

// Fields in declared order; the stream record follows it (see the stream routines).
struct vmesh_vertex_rec {
  int32_t id = 0;
  int32_t property = 0;
  int32_t work_index = 0;
  float effective_size = 0.0f;
  float factor = 1.0f;
  int32_t reserved1 = 0, reserved2 = 0;
  int16_t counter = 0;  // scratch of the patch, shell and region walks
  int32_t slave = 0, master = 0;
  int32_t noslave = 0, nomaster = 0;
  int32_t fixed = 0;
  int32_t hidden = 0;
  int32_t is_virtual = 0;
  int32_t bounds_curve = 0;
  int32_t discretized = 0;
  int32_t output_nodes = 0, output_elems = 1;
  int32_t reserved3 = 0;
  // The own control point; ctrl_point and position stand on it.
  vmesh_ctrl_point_rec own_point;
  vmesh_ctrl_point_rec* ctrl_point = &own_point;
  vmesh_vertex_rec* parent = nullptr;
  vmesh_curve_rec* curve = nullptr;
  vmesh_surface_rec* surface = nullptr;
  double* params = nullptr;  // t on the curve, or (u, v) on the surface; owned
  vmesh_ctrl_point_rec* position = &own_point;
  vmesh_region_rec* region = nullptr;
  vmesh_list_rec* fixed_patches = nullptr;
  vmesh_list_rec* fixed_shells = nullptr;
  vmesh_list_rec* bounded_curves = nullptr;
  vmesh_list_rec* children = nullptr;
  vmesh_list_rec* work_list = nullptr;
  vmesh_list_rec* depends_on[VMESH_KIND_COUNT] = {};
  vmesh_list_rec* dependents[VMESH_KIND_COUNT] = {};
  char* node_property = nullptr;
  vmesh_list_rec* coinciding = nullptr;
  vmesh_node_rec* node = nullptr;
  void* mesh_work[3] = {};
  // Edges of the curve segment ending here: n > 0 placed by size, n < 0 by equal length.
  int32_t segment_intervals = 0;
  float attraction = 0.0f;  // factor of the attraction being applied, negated while active

  vmesh_vertex_rec() = default;
  vmesh_vertex_rec(const vmesh_vertex_rec&) = delete;
  vmesh_vertex_rec& operator=(const vmesh_vertex_rec&) = delete;
};

// A new vertex record for the id, not registered (3212 above the maximum id); its
// control point carries the default mesh size.
vmesh_vertex_rec* vmesh_create_vertex(int id);
// Frees what the record owns; the record stays.
void vmesh_destroy_vertex(vmesh_vertex_rec* vertex, void* ignored = nullptr);
void vmesh_clear_vertex_mesh(vmesh_vertex_rec* vertex);
// Takes the vertex out of the four vertex lists of the curve and of the curves below it.
void vmesh_detach_vertex_from_curve_tree(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex);
// Removes the vertex after every entity that depends on it.
void vmesh_remove_vertex(vmesh_vertex_rec* vertex, void* user);
vmesh_vertex_rec* vmesh_get_vertex_by_id(int id);
vmesh_vertex_rec* vmesh_lookup_vertex(int id);
vmesh_vertex_rec* vmesh_get_next_vertex(vmesh_vertex_rec* vertex, int wrap);
vmesh_vertex_rec* vmesh_get_prev_vertex(vmesh_vertex_rec* vertex, int wrap);
// Every registered vertex in kind-list order.
std::vector<vmesh_vertex_rec*> vmesh_list_vertices();

// Physical parents: the highest vertex reached up the parent chain without passing a
// virtual one (null for a virtual vertex); the one two vertices share, or null.
vmesh_vertex_rec* vmesh_get_physical_parent_vertex(vmesh_vertex_rec* vertex);
vmesh_vertex_rec* vmesh_get_common_physical_vertex(vmesh_vertex_rec* a, vmesh_vertex_rec* b);
vmesh_vertex_rec* vmesh_get_root_vertex(vmesh_vertex_rec* vertex);
// The highest non-virtual vertex anywhere on the chain.
vmesh_vertex_rec* vmesh_get_top_physical_vertex(vmesh_vertex_rec* vertex);
vmesh_vertex_rec* vmesh_get_common_root_vertex(vmesh_vertex_rec* a, vmesh_vertex_rec* b);
// 1 when other is the vertex or on its chain.
int vmesh_is_vertex_in_parent_chain(const vmesh_vertex_rec* vertex, const vmesh_vertex_rec* other);
// The common root of the first pair of end vertices of a and b that has one.
vmesh_vertex_rec* vmesh_get_common_curve_vertex(vmesh_curve_rec* a, vmesh_curve_rec* b, vmesh_vertex_rec** va,
                                                vmesh_vertex_rec** vb);
vmesh_vertex_rec* vmesh_get_shared_curve_end_vertex(vmesh_curve_rec* a, vmesh_curve_rec* b);

// Parameters of a vertex on a curve; the getters end the run (3864) when none is found.
double vmesh_get_curve_vertex_fix_down_t(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex);
double vmesh_get_vertex_own_t(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex);
// The curve search within the physical hierarchy: 1 with t = -0.5 when the vertex sits
// at both ends; with flag set only the end vertex met first on the chain counts.
int vmesh_search_curve_vertex_t_physical(const vmesh_curve_rec* curve, const vmesh_vertex_rec* vertex, double* t,
                                         int flag);
// By common physical parents with the curve's ends and its vertices fixed to it or below.
int vmesh_find_curve_vertex_t(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex, double* t);
// The vertex's parameter on the curve through its physical parent curve, and through
// the curve the vertex itself is fixed to.
double vmesh_get_curve_vertex_fix_up_down_t(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex);
double vmesh_get_curve_vertex_fix_up_t(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex);

// A vertex newly fixed to a curve recorded in the vertex lists of the curves of the
// curve's fixing tree that it lies on (3471 when it falls on a curve end).
void vmesh_propagate_vertex_up_down(vmesh_vertex_rec* vertex, vmesh_curve_rec* curve);
void vmesh_propagate_vertex_down(vmesh_vertex_rec* vertex, vmesh_curve_rec* x, vmesh_curve_rec* p, double t);
void vmesh_propagate_vertex_up(vmesh_vertex_rec* vertex, vmesh_curve_rec* x, vmesh_curve_rec* p,
                               vmesh_curve_rec* curve, double t, int flag);
// A curve newly fixed below its physical parent takes the vertices already on its range.
void vmesh_update_curve_vertex_fix_up(vmesh_curve_rec* curve);
// (u, v) of a vertex on a surface by its fixing relations; 0 when none is found.
int vmesh_get_surface_vertex_uv(vmesh_surface_rec* surface, vmesh_vertex_rec* vertex, double uv[2]);
// The same within the physical hierarchy (flag as in the physical curve search); -0.5
// in u or v when the vertex sits at both ends in that direction.
int vmesh_get_surface_vertex_uv_physical(vmesh_surface_rec* surface, vmesh_vertex_rec* vertex, double uv[2], int flag);
// By common physical parents with the surface's fixed vertices, corners and curves only.
int vmesh_get_surface_vertex_uv_physical_parent(vmesh_surface_rec* surface, vmesh_vertex_rec* vertex, double uv[2]);

// Binary stream records and id lists.
void vmesh_write_vertex_to_file(const vmesh_vertex_rec* vertex);
void vmesh_read_vertex_from_file(vmesh_vertex_rec* vertex);
void vmesh_write_vertex_list_to_file(const vmesh_list_rec* list);
void vmesh_read_vertex_list_from_file(vmesh_list_rec** list);
// A reference of the kind stored as its id (0 for none), resolved by the kind's lookup.
void* vmesh_read_entity_ref_from_file(int kind);
// The same for any kind's list: count, then the ids; reading resolves and keeps order.
void vmesh_write_entity_list_to_file(const vmesh_list_rec* list);
void vmesh_read_entity_list_from_file(vmesh_list_rec** list, int kind);
