// Topological improvement of quad-dominant surface, shell and patch meshes between the
// smoothing passes (removal of three-edge nodes, triangle merging, elimination of
// triangles through neighbouring quads, connectivity and quality driven swaps, repair of
// badly shaped elements) and the attraction of such meshes to vertices and curves.
#pragma once

#include <functional>

#include <cstdint>

#include "Vmesh/vmesh_mesh.h"

struct vmesh_surface_rec;
struct vmesh_patch_rec;
struct vmesh_shell_rec;

// Held for the whole mesher. The pass counter k the operations read is the smoothing's
// (vmesh_smooth.pass: the passes still to follow the present one, 0 on the last).
struct vmesh_improve_state_rec {
  double face_threshold = 0.0;
  double quad_threshold = 0.0;
  int32_t restart[3] = {1, 1, 1};  // patch, shell, surface
  int32_t run[3] = {};              // the mesher run the kind last came in
  int32_t iso = 0;
  int32_t insertion = 0;
  int32_t boundary_config = 0;
  int32_t merge_count = 0;
};
extern vmesh_improve_state_rec vmesh_improve;

// The elements that replace others in a small region of the current entity: the old
// records are reused where possible, missing ones are made, the rest deleted; edges
// follow the new elements (free interior edges are reconnected, missing ones made,
// left-over ones deleted). removed is an interior node no new element uses (or null).
struct vmesh_remesh_rec {
  vmesh_face_rec* old_faces[4] = {};
  vmesh_quad_rec* old_quads[4] = {};
  int n_old_faces = 0, n_old_quads = 0;
  vmesh_node_rec* faces[4][3] = {};
  vmesh_node_rec* quads[4][4] = {};
  int n_faces = 0, n_quads = 0;
  vmesh_node_rec* removed = nullptr;
  // The clean-up edit that makes this change, when there is one; it then replaces the
  // general re-meshing.
  std::function<void()> edit;
};
void vmesh_remesh_elements(const vmesh_remesh_rec& r);
// False when a new element would use an edge that exists outside the region (the edge
// would be doubled).
bool vmesh_remesh_keeps_edges_single(const vmesh_remesh_rec& r);
// True when every new triangle and every corner of every new quad turns the way of the
// entity's normal (nothing folded or inverted).
bool vmesh_remesh_keeps_orientation(const vmesh_remesh_rec& r);
bool vmesh_elem_turns_left(vmesh_node_rec* const* nodes, int n);
// Takes back a node just made for a change that is not carried out.
void vmesh_drop_new_node(vmesh_node_rec* node);

// Small queries on the mesh of the current entity.
bool vmesh_is_interior_node(const vmesh_node_rec* node);
bool vmesh_is_interior_edge(const vmesh_edge_rec* edge);
vmesh_face_rec* vmesh_get_other_face(const vmesh_edge_rec* edge, const vmesh_face_rec* face);
vmesh_quad_rec* vmesh_get_other_quad(const vmesh_edge_rec* edge, const vmesh_quad_rec* quad);
// The node of an element i steps after node (3 or 4 nodes).
vmesh_node_rec* vmesh_get_elem_node_after(vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* node, int i);
// Visits the live items of a listing that existed when the sweep began, in order.
void vmesh_sweep_listing(vmesh_pool_rec* listing, void (*visit)(void* item));

// Admissibility of a new edge a-b: not longer than factor times the smaller required
// size, and on a curved entity between nodes whose normals differ by at most 120 degrees.
int vmesh_check_new_edge(vmesh_node_rec* a, vmesh_node_rec* b, double factor);

// Removal of three-edge nodes, merging and repair (per item of a sweep).
void vmesh_remove_three_edge_node(void* node);
void vmesh_set_face_merge_quality(void* face);
void vmesh_merge_face_pairs(void* face);
void vmesh_repair_bad_quad(void* quad);
void vmesh_repair_bad_face(void* face);

// Elimination of triangles through neighbouring quads (per triangle).
void vmesh_resplit_face_hexagons(void* face);
void vmesh_resplit_face_octagons(void* face);

// Connectivity-driven swaps.
void vmesh_balance_quad_pair(void* edge);
void vmesh_balance_three_quad_node(void* node);
void vmesh_balance_mixed_node(void* node);
void vmesh_balance_face_quad(void* face);
// The connectivity term of a node with a elements, q quads and t triangles around it and
// angle share c; a value of 1e30 when no element is left.
double vmesh_get_node_valence_term(int a, int q, int t, double c);

// Quality-driven swaps.
void vmesh_improve_three_quad_node(void* node);
void vmesh_improve_quad_pair(void* edge);
void vmesh_improve_face_quad(void* face);

// Improvement step before and repair step after each smoothing sweep of the current
// patch, shell or surface meshed with quads.
void vmesh_improve_patch_mesh();
void vmesh_improve_shell_mesh();
void vmesh_improve_surface_mesh();
void vmesh_repair_patch_mesh();
void vmesh_repair_shell_mesh();
void vmesh_repair_surface_mesh();
// The steps as the smoothing calls them, for an entity of a kind (VMESH_SURFACE,
// VMESH_PATCH, VMESH_SHELL); a surface or patch is made current first.
void vmesh_improve_entity_mesh(int kind, void* entity);
void vmesh_repair_entity_mesh(int kind, void* entity);

// Attraction. Its flag and current factor are the smoothing's (vmesh_smooth.attract,
// vmesh_smooth.attract_factor), as is the hidden-curve mode.
int vmesh_setup_entity_attraction(int kind, void* entity, int activate);
void vmesh_reset_entity_attraction(int kind, void* entity);

int vmesh_setup_surface_attraction(vmesh_surface_rec* surface, int activate);
int vmesh_setup_patch_attraction(vmesh_patch_rec* patch, int activate);
int vmesh_setup_shell_attraction(vmesh_shell_rec* shell, int activate);
void vmesh_reset_surface_attraction(vmesh_surface_rec* surface);
void vmesh_reset_patch_attraction(vmesh_patch_rec* patch);
void vmesh_reset_shell_attraction(vmesh_shell_rec* shell);
void vmesh_apply_attraction(vmesh_list_rec* attractions);
void vmesh_activate_attraction(vmesh_list_rec* attractions);
void vmesh_reset_attraction(vmesh_list_rec* attractions);
// Listing visitors on nodes.
void vmesh_set_node_attraction(void* node);
void vmesh_spread_node_attraction(void* node);
void vmesh_reset_attracted_node(void* node);
void vmesh_reset_curve_node_size(void* node);
