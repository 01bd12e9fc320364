// Regions of the mesher's model: volumes bounded by surfaces, patches and shells, with
// their fixed entities and the controls and work data of their volume mesh.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_registry.h"

struct vmesh_curve_rec;
struct vmesh_vertex_rec;
struct vmesh_pool_rec;
struct vmesh_interval_rec;
struct vmesh_surface_rec;
struct vmesh_patch_rec;
struct vmesh_shell_rec;

// Fields in declared order; the stream record follows its own order (see the routines).
struct vmesh_region_rec {
  int32_t id = 0;
  int32_t property = 0;
  float size = 0.0f;
  float iso_size = 0.0f;
  float factor = 1.0f;
  float volume = 0.0f;
  int32_t reserved_a = 0;
  void* mesh_work_ref = nullptr;
  int16_t mesh_work_short = 0;
  int32_t iso = 0;
  int32_t hole = 0;
  int32_t is_virtual = 0;
  int32_t extrude = 0;
  int32_t equidistant = 0;
  int32_t discretized = 0;
  int32_t output_nodes = 0, output_elems = 1;
  int32_t hexa = 0;
  int32_t mapped = 0;
  int32_t reserved_b = 0;
  vmesh_curve_rec* lcs_curves[3] = {};
  void* map_refs[6] = {};
  int32_t map_indices[6] = {-1, -1, -1, -1, -1, -1};
  int32_t* map_counts[3] = {};
  // The settled hexa mapping: the six faces in opposite pairs, their kinds and the
  // interval records of the three directions.
  void* hexa_faces[6] = {};
  int32_t hexa_face_kinds[6] = {};
  vmesh_interval_rec* hexa_intervals[3] = {};
  int32_t base_given = 0;
  int32_t base_kind = -1;  // 2 surface, 4 patch, 5 shell
  void* base = nullptr;
  void* top = nullptr;
  int32_t weak = 0;
  int32_t simple = 0;
  int32_t octree_mirror = 0;
  int32_t octree_mirror_given = 0;
  vmesh_curve_rec* extrusion_curve = nullptr;
  double box[6] = {};
  double iso_dir1[3] = {};
  double iso_dir2[3] = {};
  vmesh_region_rec* parent = nullptr;
  vmesh_list_rec* boundary_surfaces = nullptr;
  vmesh_list_rec* boundary_patches = nullptr;
  vmesh_list_rec* boundary_shells = nullptr;
  vmesh_list_rec* fixed_vertices = nullptr;
  vmesh_list_rec* fixed_curves = nullptr;
  vmesh_list_rec* fixed_surfaces = nullptr;
  vmesh_list_rec* fixed_patches = nullptr;
  vmesh_list_rec* fixed_shells = nullptr;
  vmesh_list_rec* depends_on[VMESH_KIND_COUNT] = {};
  vmesh_list_rec* dependents[VMESH_KIND_COUNT] = {};
  int32_t elem_groups[4] = {};  // tetra, pyram, wedge, hexa
  char* node_property = nullptr;
  char* elem_property = nullptr;
  int32_t mesh_counters_a[15] = {};
  // The region's mesh as its filling made it (pools of pointers to the records): every
  // stage that reads or changes the region's mesh walks these listings.
  vmesh_pool_rec* mesh_listings_a[4] = {};  // nodes, edges, inner triangular faces, tetras
  int32_t mesh_counters_b[4] = {};
  vmesh_pool_rec* mesh_listings_b[4] = {};  // inner quadrilaterals, pyrams, wedges, hexas

  vmesh_pool_rec*& node_listing() { return mesh_listings_a[0]; }
  vmesh_pool_rec*& edge_listing() { return mesh_listings_a[1]; }
  vmesh_pool_rec*& face_listing() { return mesh_listings_a[2]; }
  vmesh_pool_rec*& tetra_listing() { return mesh_listings_a[3]; }
  vmesh_pool_rec*& quad_listing() { return mesh_listings_b[0]; }
  vmesh_pool_rec*& pyram_listing() { return mesh_listings_b[1]; }
  vmesh_pool_rec*& wedge_listing() { return mesh_listings_b[2]; }
  vmesh_pool_rec*& hexa_listing() { return mesh_listings_b[3]; }
  vmesh_pool_rec* node_listing() const { return mesh_listings_a[0]; }
  vmesh_pool_rec* edge_listing() const { return mesh_listings_a[1]; }
  vmesh_pool_rec* face_listing() const { return mesh_listings_a[2]; }
  vmesh_pool_rec* tetra_listing() const { return mesh_listings_a[3]; }
  vmesh_pool_rec* quad_listing() const { return mesh_listings_b[0]; }
  vmesh_pool_rec* pyram_listing() const { return mesh_listings_b[1]; }
  vmesh_pool_rec* wedge_listing() const { return mesh_listings_b[2]; }
  vmesh_pool_rec* hexa_listing() const { return mesh_listings_b[3]; }
};

// A new record for the id, not registered (3217 above the maximum id).
vmesh_region_rec* vmesh_create_region(int id);
vmesh_region_rec* vmesh_get_region_by_id(int id);
vmesh_region_rec* vmesh_get_next_region(vmesh_region_rec* region, int wrap);
vmesh_region_rec* vmesh_get_prev_region(vmesh_region_rec* region, int wrap);
// Frees what the record owns; the record stays.
void vmesh_destroy_region(vmesh_region_rec* region, void* ignored = nullptr);
// Frees the region's mesh listings (the records they point to stay with the mesh).
void vmesh_release_region_listings(vmesh_region_rec* region);
void vmesh_reset_region_mesh(vmesh_region_rec* region);
void vmesh_remove_region(vmesh_region_rec* region, void* user);
// The one curve of the region between the physical parents of the two vertices (fixed in
// the region or bounding one of its entities), or null for none or several.
vmesh_curve_rec* vmesh_find_curve_between_vertices(vmesh_vertex_rec* a, vmesh_vertex_rec* b,
                                                   const vmesh_region_rec* region);

// Every boundary curve shared by exactly one other boundary entity, each pair oriented
// as the region's sides demand (3429-3438); a virtual region is not checked.
void vmesh_check_region_topology(vmesh_region_rec* region);
// The one other boundary entity of the region that uses the curve (at most one result
// filled; none: the curve is shared by no other); 0 when it is shared ambiguously. The
// own entity is the one of the three given.
int vmesh_find_curve_neighbour_entity(vmesh_region_rec* region, vmesh_curve_rec* parent, vmesh_curve_rec* curve,
                                      vmesh_curve_rec** neighbour_curve, vmesh_surface_rec* own_surface,
                                      vmesh_patch_rec* own_patch, vmesh_shell_rec* own_shell,
                                      vmesh_surface_rec** surface, vmesh_patch_rec** patch, vmesh_shell_rec** shell);
// The orientation of the own entity and its neighbour along the shared curve (C of the
// own entity, K of the neighbour): 1, or the pair's error (3432-3438). side: 1 when the
// region is the own entity's inner side; direction: the curve's sense by its place (a
// surface's sides 1 and 4, a first boundary list); reversed: the curve's reversal there.
int vmesh_check_surface_surface(vmesh_region_rec* region, vmesh_curve_rec* c, vmesh_curve_rec* k,
                                vmesh_surface_rec* own, vmesh_surface_rec* neighbour, int side, int direction,
                                int reversed);
int vmesh_check_patch_patch(vmesh_region_rec* region, vmesh_curve_rec* c, vmesh_curve_rec* k, vmesh_patch_rec* own,
                            vmesh_patch_rec* neighbour, int side, int direction, int reversed);
int vmesh_check_shell_shell(vmesh_region_rec* region, vmesh_curve_rec* c, vmesh_curve_rec* k, vmesh_shell_rec* own,
                            vmesh_shell_rec* neighbour, int side, int direction, int reversed);
int vmesh_check_patch_surface(vmesh_region_rec* region, vmesh_curve_rec* c, vmesh_curve_rec* k, vmesh_patch_rec* own,
                              vmesh_surface_rec* neighbour, int side, int direction, int reversed);
int vmesh_check_shell_surface(vmesh_region_rec* region, vmesh_curve_rec* c, vmesh_curve_rec* k, vmesh_shell_rec* own,
                              vmesh_surface_rec* neighbour, int side, int direction, int reversed);
int vmesh_check_patch_shell(vmesh_region_rec* region, vmesh_curve_rec* c, vmesh_curve_rec* k, vmesh_patch_rec* own,
                            vmesh_shell_rec* neighbour, int side, int direction, int reversed);
int vmesh_check_shell_patch(vmesh_region_rec* region, vmesh_curve_rec* c, vmesh_curve_rec* k, vmesh_shell_rec* own,
                            vmesh_patch_rec* neighbour, int side, int direction, int reversed);
// The base of an EXTRUDE request that names none (boundary lists in input order): 1 with
// base_kind and base set; 0 with extrude cleared and warning 7098 or 7086, or, for six
// quadrilateral faces, the first that pairs with its opposite face (note 8289-8291) or 0
// with 7086 or 7085.
int vmesh_find_region_extrusion_base(vmesh_region_rec* region);
// The extrusion of a region: the one boundary entity sharing no curve with the given one
// (1, its kind and record in the results); the users of a curve's physical parent among
// the boundary entities marked by negated ids.
int vmesh_find_opposite_region_entity(vmesh_region_rec* region, int kind, void* entity, int* found_kind, void** found);
void vmesh_mark_curve_region_entities(vmesh_curve_rec* curve, vmesh_region_rec* region);
// Base and top that can be extruded into each other (no message).
int vmesh_check_extrusion_surface_pair(vmesh_surface_rec* bottom, vmesh_surface_rec* top);
int vmesh_check_extrusion_patch_pair(vmesh_patch_rec* bottom, vmesh_patch_rec* top);
int vmesh_check_extrusion_shell_pair(vmesh_shell_rec* bottom, vmesh_shell_rec* top);
// The first curve of the region joining matching corners of bottom and top.
vmesh_curve_rec* vmesh_find_region_extrusion_curve(vmesh_region_rec* region, int kind, void* bottom, void* top);
// 1 with top and extrusion_curve set, or 0 with its warning (7087, 7098-7102).
int vmesh_setup_region_extrusion(vmesh_region_rec* region);
// The extrusion request and its fields cleared (base_given stays).
void vmesh_withdraw_region_extrusion(vmesh_region_rec* region);
// Every extrusion request the setup refuses withdrawn.
void vmesh_reset_invalid_region_requests();
// The region requests handed to their boundary as quad mappings, and the output flags of
// every entity settled, before meshing.
void vmesh_prepare_regions();
void vmesh_prepare_domain();

// The bounding box of the region's boundary surfaces and patches (zero when none).
void vmesh_get_region_box(const vmesh_region_rec* region, double box[6]);
void vmesh_write_region_to_file(const vmesh_region_rec* region);
void vmesh_read_region_from_file(vmesh_region_rec* region);
void vmesh_write_region_list_to_file(const vmesh_list_rec* list);
void vmesh_read_region_list_from_file(vmesh_list_rec** list);
