// What the two kinds of meshed face share, the planar patch and the shell on a background
// surface: their settings and flags, boundary, fixed entities and dependencies, element
// groups and properties, coincidences and mesh data. The id comes first, as in every
// record of the mesher.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_registry.h"

struct vmesh_curve_rec;
struct vmesh_region_rec;
struct vmesh_list_rec;
struct vmesh_pool_rec;

struct vmesh_face_common_rec {
  int32_t id = 0;
  int32_t property = 0;
  float size = 0.0f;
  float factor = 1.0f;
  float attraction = 0.0f;  // ATTRACT f ALL as f + 1, 0 none
  int32_t aux_flag_d = 0;
  int16_t diagonal = 0;  // 0 none, 1 positive, -1 negative, 2 towards diagonal_point
  double diagonal_point[3] = {};
  int32_t aux_flag_a = 0;
  void* work_ref = nullptr;
  int16_t work_mark = 0;
  int32_t hole = 0;
  int32_t slave = 0, master = 0, noslave = 0, nomaster = 0;
  int32_t hidden = 0;
  int32_t is_virtual = 0;  // VIRTUAL
  int32_t bounds_region = 0;
  int32_t work_flag = 0;
  int32_t discretized = 0;
  int32_t inner_claim = 0, outer_claim = 0;
  // A patch's from its planarity check; a shell's taken from the background surface
  // before meshing (not streamed).
  int32_t planar = 0;
  int32_t equidistant = 0;
  int32_t output_nodes = 0, output_elems = 1, output_bassoc = 1;
  int32_t aux_flag_b = 0;
  int32_t quad = 0, mapped = 0;
  int32_t extrusion_base = 0, extrusion_top = 0;  // marks of an extruded region's base and top
  vmesh_curve_rec* lcs_curve1 = nullptr;
  vmesh_curve_rec* lcs_curve2 = nullptr;
  int32_t orientation_reversed = 0;  // the mapped grid was mirrored to honour the LCS
  int32_t work_count = 0;
  void* work_refs[4] = {};
  double extent[6] = {};
  vmesh_region_rec* outer_region = nullptr;
  vmesh_region_rec* inner_region = nullptr;
  vmesh_list_rec* vertices = nullptr;
  vmesh_list_rec* curves_pos = nullptr;
  vmesh_list_rec* curves_neg = nullptr;
  vmesh_list_rec* fixed_vertices = nullptr;
  vmesh_list_rec* fixed_curves = nullptr;
  vmesh_list_rec* attraction_list = nullptr;  // of vmesh_attraction_rec
  vmesh_list_rec* duplicates = nullptr;
  int16_t work_mirror = 0;
  int32_t mirror = 0, mirror_weak = 0, mirror_simple = 0;
  int32_t work_mirror_flag = 0;
  int32_t mirror_octree = 0, mirror_octree_given = 0;
  int32_t work_octree_flag = 0;
  int32_t mirror_smooth = -1;
  int16_t work_smooth = 0;
  vmesh_list_rec* depends_on[VMESH_KIND_COUNT] = {};
  vmesh_list_rec* dependents[VMESH_KIND_COUNT] = {};
  int32_t tri_elem_group = 0, quad_elem_group = 0;
  char* node_property = nullptr;
  char* elem_property = nullptr;
  vmesh_list_rec* coincide_surfaces = nullptr;
  vmesh_list_rec* coincide_patches = nullptr;
  vmesh_list_rec* coincide_shells = nullptr;
  // Mesh data: counters of generated items (the third the triangular faces), the
  // listings with the number of faces listed, the quadrilaterals.
  int32_t mesh_counts[7] = {};
  vmesh_pool_rec* node_listing = nullptr;
  vmesh_pool_rec* edge_listing = nullptr;
  vmesh_pool_rec* face_listing = nullptr;
  int32_t face_count = 0;
  int32_t quad_count = 0;
  vmesh_pool_rec* quad_listing = nullptr;
};

// The area of the face's generated triangles and quadrilaterals (0 for null).
double vmesh_get_face_common_mesh_area(const vmesh_face_common_rec* face);
// The mesh listings released, the mesh counters zeroed and the work references cleared.
void vmesh_reset_face_common_mesh(vmesh_face_common_rec* face);
// Frees the boundary, fixed, coincidence, duplicate and dependency lists, the
// attractions and the properties.
void vmesh_destroy_face_common_links(vmesh_face_common_rec* face);
