// Regions of the mesher's model: volumes bounded by surfaces, patches and shells, with
// their fixed entities and the controls and work data of their volume mesh.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_registry.h"

struct vmesh_curve_rec;
struct vmesh_vertex_rec;
struct vmesh_listing_rec;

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
  vmesh_listing_rec* mesh_listings_a[4] = {};  // nodes, edges, faces, tetras
  int32_t mesh_counters_b[4] = {};
  vmesh_listing_rec* mesh_listings_b[4] = {};  // quads, pyrams, wedges, hexas
};

// A new record for the id, not registered (3217 above the maximum id).
vmesh_region_rec* vmesh_create_region(int id);
vmesh_region_rec* vmesh_get_region_by_id(int id);
vmesh_region_rec* vmesh_get_next_region(vmesh_region_rec* region, int wrap);
vmesh_region_rec* vmesh_get_prev_region(vmesh_region_rec* region, int wrap);
// Frees what the record owns; the record stays.
void vmesh_destroy_region(vmesh_region_rec* region, void* ignored = nullptr);
void vmesh_reset_region_mesh(vmesh_region_rec* region);
void vmesh_remove_region(vmesh_region_rec* region, void* user);
// The one curve of the region between the physical parents of the two vertices (fixed in
// the region), or null for none or several.
vmesh_curve_rec* vmesh_find_curve_between_vertices(vmesh_vertex_rec* a, vmesh_vertex_rec* b,
                                                   const vmesh_region_rec* region);

// Every boundary curve shared by exactly one other boundary entity, each pair oriented
// as the region's sides demand (3429-3438); a virtual region is not checked.
void vmesh_check_region_topology(vmesh_region_rec* region);
// The base of an EXTRUDE request that names none (boundary lists in input order): 1 with
// base_kind and base set; 0 with extrude cleared and warning 7098 or 7086, or, for six
// quadrilateral faces, 0 with the request left to the domain preparation.
int vmesh_find_region_extrusion_base(vmesh_region_rec* region);
// The bounding box of the region's boundary surfaces and patches (zero when none).
void vmesh_get_region_box(const vmesh_region_rec* region, double box[6]);
void vmesh_write_region_to_file(const vmesh_region_rec* region);
void vmesh_read_region_from_file(vmesh_region_rec* region);
void vmesh_write_region_list_to_file(const vmesh_list_rec* list);
void vmesh_read_region_list_from_file(vmesh_list_rec** list);
