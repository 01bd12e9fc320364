// Vertices of the mesher's geometric model: the record, creation, lookup, removal and
// the walks along the fixing chains.
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_geometry.h"
#include "Vmesh/vmesh_registry.h"

struct vmesh_vertex_rec {
  int32_t id = 0;
  vmesh_ctrl_point_rec own_point;
  vmesh_ctrl_point_rec* ctrl_point = &own_point;  // the current control point
  int32_t is_virtual = 0;
  vmesh_vertex_rec* parent = nullptr;  // for the physical-parent walk
  vmesh_curve_rec* fixed_curve = nullptr;  // the curve the vertex is fixed to, at fix_t
  double fix_t = 0.0;
  vmesh_list_rec* depends_on[VMESH_KIND_COUNT] = {};
  vmesh_list_rec* dependents[VMESH_KIND_COUNT] = {};

  vmesh_vertex_rec() = default;
  vmesh_vertex_rec(const vmesh_vertex_rec&) = delete;
  vmesh_vertex_rec& operator=(const vmesh_vertex_rec&) = delete;
};

// A new vertex record for the id, not registered (3212 above the maximum id).
vmesh_vertex_rec* vmesh_create_vertex(int id);
// Frees what the record owns; the record stays.
void vmesh_destroy_vertex(vmesh_vertex_rec* vertex, void* ignored = nullptr);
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
