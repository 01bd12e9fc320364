// Hexahedral meshing of mapped regions: the block frame of a region with six structured
// faces, its filling with a block of hexahedra placed by transfinite interpolation, and
// the node-ordering check of the hexahedra.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_iso.h"
#include "Vmesh/vmesh_mesh.h"

struct vmesh_curve_rec;

// The box of the region being mapped. Faces 0/1 lie at c = 0 / N3, 2/3 at a = 0 / N1, 4/5 at
// b = 0 / N2; faces 0, 1 are addressed by (a, b), 2, 3 by (b, c), 4, 5 by (a, c).
struct vmesh_hexa_map_frame {
  void* faces[6] = {};
  int32_t kinds[6] = {};
  int32_t transposed[6] = {};
  int32_t reversed[6][2] = {};
  int32_t side[6] = {};
  vmesh_pool_rec* face_nodes[6] = {};  // interior nodes, row by row in the face's own directions
  vmesh_pool_rec* face_quads[6] = {};  // quadrilaterals, row by row likewise
  vmesh_curve_rec* curves[12] = {};    // their mesh edges come from the curves' edge listings
  int32_t curve_reversed[12] = {};
  vmesh_node_rec* corners[8] = {};  // mesh nodes of the corner vertices V0 ... V7
  int32_t N1 = 1, N2 = 1, N3 = 1;
  int32_t side_lists = 0;
  int32_t bubble = 0;
  // The region being meshed and its listings (pools of pointers).
  vmesh_region_rec* region = nullptr;
  vmesh_pool_rec* node_list = nullptr;
  vmesh_pool_rec* edge_list = nullptr;
  vmesh_pool_rec* elem_list = nullptr;
};

extern vmesh_hexa_map_frame vmesh_hexa_frame;

// The face's interior node (item) at block position (p, q) of a face grid with counts
// (np, nq); nodes have 0 < p < np, items 1 <= p <= np.
vmesh_node_rec* vmesh_get_tesselation_node(const vmesh_pool_rec* nodes, int transposed, const int32_t reversed[2],
                                           int p, int q, int np, int nq);
void* vmesh_get_tesselation_item(const vmesh_pool_rec* items, int transposed, const int32_t reversed[2], int p,
                                 int q, int np, int nq);

// Fills the box of vmesh_hexa_frame with N1 x N2 x N3 hexahedra; ends the run on failure.
void vmesh_tesselate_xyz();
// The Coons volume point of eight corners, twelve edge points and six face points.
void vmesh_transfinite_interpolate_xyz(const double corners[8][3], const double edges[12][3],
                                       const double faces[6][3], double out[3]);
void vmesh_set_region_tmp_quad(vmesh_quad_rec* quad, vmesh_hexa_rec* hexa, vmesh_hexa_rec* earlier,
                               vmesh_node_rec* n1, vmesh_node_rec* n2, vmesh_node_rec* n3, vmesh_node_rec* n4);
// Frees the work arrays of an aborted tesselation.
void vmesh_clean_up_hexa_mapping();
// 1 for a valid (right-handed) hexahedron; an inside-out one ends the run (3428).
int vmesh_check_hexa_node_ordering(const vmesh_hexa_rec* hexa, int region_id);

// ---- the box of a mapped region ----
// The curve two faces share: directly, else through the first duplicate found. kinds are
// 2 surface, 4 patch, 5 shell; none shared ends the run (3484 ... 3492).
vmesh_curve_rec* vmesh_get_joint_curve(vmesh_curve_rec* const curves_a[4], vmesh_curve_rec* const curves_b[4],
                                       int kind_a, int kind_b, int id_a, int id_b);
// The vertex three curves share (physical parent); none ends the run (3864).
vmesh_vertex_rec* vmesh_get_corner_vertex(vmesh_curve_rec* a, vmesh_curve_rec* b, vmesh_curve_rec* c);
// 0 when the vertex is the curve's start, 1 when its end; neither ends the run (3864).
int vmesh_get_curve_reverse_flag(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex);
// Interior faces of an N1 x N2 x N3 block, the region's quadrilateral counter.
int vmesh_count_block_inner_quads(int n1, int n2, int n3);
// How a face's own numbering lies on the block grid: its origin is the end of its first
// curve shared with its third, and A, B, C, D are the corners at grid positions (0, 0),
// (np, 0), (0, nq), (np, nq). An origin at none of them ends the run (3864).
void vmesh_get_face_grid_orientation(vmesh_curve_rec* first, vmesh_curve_rec* third, vmesh_vertex_rec* const corners[4],
                                     int32_t* transposed, int32_t reversed[2]);

// ---- mapped meshing of a region ----
// The curve two faces (surface, patch or shell records of the given kinds) share.
vmesh_curve_rec* vmesh_get_joint_curve_of_faces(void* face_a, void* face_b, int kind_a, int kind_b);
// The face's entry of the frame: how its numbering lies on the block grid whose corners at
// (0, 0), (np, 0), (0, nq), (np, nq) are A, B, C, D, the side the region is on, its
// interior node and quadrilateral listings.
void vmesh_get_entity_orientation(void* entity, int kind, vmesh_vertex_rec* A, vmesh_vertex_rec* B,
                                  vmesh_vertex_rec* C, vmesh_vertex_rec* D, int32_t* transposed, int32_t reversed[2],
                                  int32_t* side, vmesh_pool_rec** nodes, vmesh_pool_rec** quads);
// Meshes vmesh_hexa_frame.region, whose six settled faces are meshed with structured
// quadrilaterals, into the frame's node, edge and element listings (set by the caller);
// every failure ends the run.
void vmesh_discretize_region_hexa_map();

// ---- iso-grid hexahedral meshing of a region ----
struct vmesh_list_rec;
struct vmesh_surface_rec;
struct vmesh_patch_rec;
struct vmesh_shell_rec;

// Cells take the classes of the patch grids (free, inside, boundary, outside).

// One coarse level of the grid's cells; level 0 is the grid itself.
struct vmesh_iso_cell_level {
  int32_t factor = 0;
  int32_t cumulative = 1;
  double size = 0.0;
  int32_t N[3] = {};
  int16_t* cells = nullptr;  // [k3][k2][k1]
};

constexpr int VMESH_ISO_MAX_LEVELS = 64;

// The grid of one iso region (one region at a time).
struct vmesh_iso_region_grid_rec {
  double h = 0.0, cell_volume = 0.0;
  double d[3][3] = {};  // d1, d2, d3
  double extent[6] = {};  // min1, max1, min2, max2, min3, max3
  double L[3] = {};
  double O[3] = {};
  double scaled[3][3] = {};    // Li di
  double inverse[3][3] = {};   // di / Li
  int32_t N[3] = {};
  double step[3] = {};
  int16_t* cells = nullptr;  // [k3][k2][k1]
  int32_t levels = 1;
  vmesh_iso_cell_level level[VMESH_ISO_MAX_LEVELS] = {};
  // Marking parameters.
  double size_override = 0.0, threshold = 0.0;
  int32_t too_large = 0;
  int32_t mapped_entity = 0;
  int32_t side_links = 0, face_centres = 0;
  vmesh_list_rec* boundary_vertices = nullptr;
  vmesh_list_rec* boundary_curves = nullptr;
  vmesh_hexa_rec** planes[2] = {};
  double meshed_volume = 0.0;
  double next_progress = 0.1;
  int32_t saved_node_id = 0, saved_edge_id = 0;
  int32_t restricted = 0;
  // What the sweep made: grid nodes, grid edges, hexahedra, faces shared by two hexahedra.
  int32_t iso_nodes = 0, iso_edges = 0, hexa_count = 0, shared_faces = 0;
  // The largest squared size of the region's boundary elements (set before the levels).
  double max_boundary_size2 = 0.0;
  // The region's quadrilateral and hexahedron listings (set by the caller; nodes, edges,
  // faces, tetrahedra and pyramids are those of the front state).
  vmesh_pool_rec* quads = nullptr;
  vmesh_pool_rec* hexas = nullptr;
};
extern vmesh_iso_region_grid_rec vmesh_iso_region_grid;

inline int16_t& vmesh_iso_cell(int k1, int k2, int k3) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  return g.cells[(static_cast<long>(k3) * g.N[1] + k2) * g.N[0] + k1];
}
// Normalised grid coordinates of a world point and back.
void vmesh_get_iso_grid_coords(const double P[3], double xi[3]);
void vmesh_get_iso_grid_point(const double xi[3], double P[3]);
// Coarse levels for the sphere marking of boundary elements u = sqrt(m) / 4h cells wide.
void vmesh_set_iso_cell_levels(double u);
// Allocates the class arrays of the grid and of its coarse levels, all unclassified.
void vmesh_allocate_iso_cells();
void vmesh_release_iso_cell_levels();
void vmesh_clean_up_region_iso();

// Directions and extent.
void vmesh_get_region_iso_direction(vmesh_region_rec* region);
void vmesh_get_region_iso_extent(vmesh_region_rec* region, double extent[6]);
void vmesh_update_iso_extent_node(vmesh_node_rec* node, double extent[6]);

// Boundary cell marking.
void vmesh_mark_surface_iso_cells(vmesh_surface_rec* surface);
void vmesh_mark_patch_iso_cells(vmesh_patch_rec* patch);
void vmesh_mark_shell_iso_cells(vmesh_shell_rec* shell);
void vmesh_mark_vertex_iso_cells(vmesh_vertex_rec* vertex);
void vmesh_mark_curve_iso_cells(vmesh_curve_rec* curve);
void vmesh_mark_edge_iso_cells(vmesh_edge_rec* edge);
void vmesh_mark_face_iso_cells(vmesh_face_rec* face);
void vmesh_mark_quad_iso_cells(vmesh_quad_rec* quad);
void vmesh_mark_iso_point(const double P[3]);
void vmesh_mark_iso_cells_around_point(const double P[3], const double xi[3]);

// Classification and the temporary octree of the gap.
// The box of the region's boundary mesh; 0 when the region has no boundary mesh.
int vmesh_get_iso_region_box(const vmesh_region_rec* region, double box[6]);
void vmesh_build_tmp_octree_iso_region();
void vmesh_classify_iso_cells();
void vmesh_fill_iso_cells(int cls, int k3, int k2, int k1);
int vmesh_classify_iso_cell_by_ray(const double xi[3]);

// Meshes vmesh_front_state.region, whose iso flag is set, with iso hexahedra and fills the
// gap to its boundary with the tetrahedral front.
void vmesh_discretize_region_hexa_iso();
