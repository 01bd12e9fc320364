// Shared services of the two-dimensional meshers: the entity being meshed, surface
// position records of nodes, the boundary set-up of surfaces and patches, transfinite
// interpolation, element shape checks, local splits, flips and merges, neighbour links,
// the region boundary front and the small connectivity helpers of the mesh records.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_mesh.h"

struct vmesh_surface_rec;
struct vmesh_patch_rec;
struct vmesh_curve_rec;
struct vmesh_vertex_rec;
struct vmesh_region_rec;

// Where a node lies on the supporting surface: normalised parameters, the derivatives
// along u and v and the unit normal; flag 1 when these give no normal at the node.
struct vmesh_position_rec {
  double u, v;
  double du[3], dv[3], n[3];
  int32_t flag;
};

// The elements on both sides of an edge of a 2D front (faces or quads) and a rating.
struct vmesh_side_pair_rec {
  void* elem[2];
  double rating;
};

// Front count of an isolated fixed node the front has not reached yet (reads as 0).
constexpr int32_t VMESH_ISOLATED_NODE = 12345;

// The surface, patch or shell being meshed.
struct vmesh_current_entity_rec {
  int32_t type = 0;          // VMESH_SURFACE, VMESH_PATCH or VMESH_SHELL
  const char* word = "";     // "surface", "patch" or "shell"
  int32_t id = 0;
  void* entity = nullptr;
  vmesh_surface_rec* surface = nullptr;  // the supporting surface
  int32_t planar = 0;
  int32_t bilinear = 0;
  double normal[3] = {};     // the stored plane normal of a planar entity
  vmesh_pool_rec* nodes = nullptr;  // listings (pools of pointers) the new items go to
  vmesh_pool_rec* edges = nullptr;
  vmesh_pool_rec* faces = nullptr;
  vmesh_pool_rec* quads = nullptr;
  // Patches: the plane of the defining point triple.
  double origin[3] = {};
  double axis[2][3] = {};    // e1, e2
  double scaled[2][3] = {};  // e1 / |e1|^2, e2 / |e2|^2
  // Iso-grid patches: their counts of coded quads and faces.
  int32_t iso_quads = 0, iso_faces = 0;
};
extern vmesh_current_entity_rec vmesh_current;

// Makes the surface or patch the current entity (listings the entity's own).
void vmesh_set_current_surface(vmesh_surface_rec* surface);
void vmesh_set_current_patch(vmesh_patch_rec* patch);

// Records of the run (freed with the mesh).
vmesh_position_rec* vmesh_new_position(vmesh_node_rec* node);
vmesh_side_pair_rec* vmesh_new_side_pair(vmesh_edge_rec* edge);
// The unit normal from derivatives of squared lengths lu, lv (both non-zero): the
// squared length of the cross product of the unit tangents; n normalised when that is
// at least 1e-20, else left as the cross product.
double vmesh_get_tangent_normal(const double du[3], const double dv[3], double lu, double lv, double n[3]);
// The front count as the fronts read it (the isolated mark reads as 0).
inline int32_t vmesh_get_front_count(const vmesh_node_rec* node) {
  return node->front_count == VMESH_ISOLATED_NODE ? 0 : node->front_count;
}

// The listings of a curve's mesh: its nodes and edges in creation order.
vmesh_pool_rec* vmesh_get_curve_node_listing(vmesh_curve_rec* curve);
vmesh_pool_rec* vmesh_get_curve_edge_listing(vmesh_curve_rec* curve);

// Boundary position records of a surface.
void vmesh_set_surface_node_parameters(vmesh_node_rec* node, double u, double v);
void vmesh_build_data_surface();
// The same walk with parameters_only 1: the boundary nodes' positions only, the edges'
// front state untouched (a meshed surface parameterised for mirroring or extrusion).
void vmesh_build_data_surface_mode(int parameters_only);
void vmesh_setup_surface_curve_data(vmesh_curve_rec* curve);
void vmesh_init_surface_edge(vmesh_edge_rec* edge);
// An empty side pair and, unless mapped, the open sides on the edge and its nodes.
void vmesh_init_front_edge(vmesh_edge_rec* edge, int increment, int mapped);
// Front state cleared before master/slave matching.
void vmesh_reset_curve_front_edges(vmesh_curve_rec* curve);
void vmesh_reset_surface_front_edges(vmesh_surface_rec* surface);
void vmesh_reset_patch_front_edges(vmesh_patch_rec* patch);

// Patches: boundary set-up in the plane, flatness test and recovery of the boundary.
void vmesh_setup_patch_node_data();
void vmesh_setup_patch_curve_data(vmesh_curve_rec* curve);
void vmesh_init_patch_edge(vmesh_edge_rec* edge);
void vmesh_set_patch_node_parameters(vmesh_node_rec* node);
void vmesh_set_patch_vertex_parameters(vmesh_vertex_rec* vertex);
int vmesh_check_patch_boundary_flatness(vmesh_patch_rec* patch);
void vmesh_recover_position_patch();
void vmesh_recover_position_patch_node(vmesh_node_rec* node);

// Transfinite (Coons) interpolation from corners C0..C3 and boundary entries P0..P3.
void vmesh_transfinite_interpolate_uv(const double C[4][2], const double P[4][2], double* u, double* v);
void vmesh_transfinite_interpolate_xyz(const double C[4][3], const double P[4][3], double X[3]);
// Position records of mapped grid nodes: tangents only next to the grid's boundary
// (rows 1 and L - 1, columns 1 and H - 1) or when forced.
void vmesh_build_data_surface_node(vmesh_node_rec* node, double u, double v, int row, int column, int force, int L,
                                   int H);
void vmesh_build_data_patch_node(vmesh_node_rec* node, double u, double v, int row, int column, int force, int L,
                                 int H);
void vmesh_rebuild_data_node(vmesh_node_rec* node);

// A new node between A and B on the current entity; null when the surface gives no
// derivatives there and the node is not required.
vmesh_node_rec* vmesh_create_midside_node(vmesh_node_rec* A, vmesh_node_rec* B, double a, double b, int required);

// Shape checks on the current entity.
int vmesh_check_face_convexity(const vmesh_face_rec* face, vmesh_node_rec** worst, double* measure);
int vmesh_check_quad_convexity(const vmesh_quad_rec* quad, vmesh_node_rec** worst, double* measure);
double vmesh_get_node_tria_quality(vmesh_node_rec* A, vmesh_node_rec* B, vmesh_node_rec* C, int check);
double vmesh_get_node_quad_quality(vmesh_node_rec* A, vmesh_node_rec* B, vmesh_node_rec* C, vmesh_node_rec* D, int check,
                                 double side_ratio);
double vmesh_get_boundary_node_angle(vmesh_node_rec* node, vmesh_face_rec* start_face, vmesh_quad_rec* start_quad,
                                     int* quad_count, int* face_count);
void vmesh_count_node_elements(const vmesh_node_rec* node, int* quad_count, int* face_count);

// Local operations on the mesh of the current entity.
void vmesh_insert_face_node(vmesh_face_rec* face, vmesh_node_rec* node, int negate);
void vmesh_swap_face_edge(vmesh_face_rec* A, vmesh_face_rec* B, vmesh_edge_rec* e, vmesh_node_rec* w,
                          vmesh_node_rec* x, vmesh_node_rec* y, vmesh_node_rec* z);
vmesh_quad_rec* vmesh_merge_faces_to_quad(vmesh_face_rec* A, vmesh_face_rec* B, vmesh_edge_rec* e, vmesh_node_rec* x);
void vmesh_split_face_quad_to_3faces(vmesh_face_rec* F, vmesh_quad_rec* Q, vmesh_edge_rec* e, vmesh_node_rec* t,
                                     vmesh_node_rec* a, vmesh_node_rec* c, vmesh_node_rec* b, vmesh_node_rec* d);
void vmesh_split_quad_to_2faces(vmesh_quad_rec* Q, vmesh_node_rec* x);
void vmesh_split_quad_to_4faces(vmesh_quad_rec* Q, vmesh_node_rec* C);

// Neighbour links across edges and region faces; the side slots are made where missing.
void vmesh_neighbour_edge_elems(void* edge);
void vmesh_neighbour_face_elems(void* face);
void vmesh_neighbour_quad_elems(void* quad);
void vmesh_neighbour_edge_faces(void* edge);       // triangles only
void vmesh_neighbour_tetra_elems(void* face);      // tetrahedra on both sides
void vmesh_link_surface_neighbours(vmesh_surface_rec* surface);
void vmesh_link_patch_neighbours(vmesh_patch_rec* patch);
// Support steps.
int vmesh_split_edge_faces(vmesh_edge_rec* edge);
int vmesh_split_edge_face_quad(vmesh_edge_rec* edge);  // the quad split into four, the triangle flipped
int vmesh_split_edge_quad_face(vmesh_edge_rec* edge);  // the quad first on the edge: a fan of three
// mode 1: through corner 0, -1: corner 1, 2: the corner nearest the point.
void vmesh_apply_quad_diagonal(vmesh_quad_rec* quad, int mode, const double point[3]);
void vmesh_relabel_edge(void* edge);
// Edge marks of the curves whose nodes are output, around node renumbering.
void vmesh_mark_curve_node_edges(vmesh_curve_rec* curve);
void vmesh_clear_curve_node_edges(vmesh_curve_rec* curve);
// Any record whose first member is its id: a negative id made positive / a non-zero id
// negated (negative ids mark items already handled).
void vmesh_restore_item_id(void* item);
void vmesh_negate_item_id(void* item);
void vmesh_restore_curve_ids(vmesh_curve_rec* curve);

// Region boundary front.
struct vmesh_region_boundary_state_rec {
  double volume = 0.0;
  double largest = 0.0;  // largest squared element size (iso-grid meshing)
  int32_t increment = 1;
  int32_t sign = 1;
  int32_t iso = 0;
};
extern vmesh_region_boundary_state_rec vmesh_region_boundary;
void vmesh_prepare_region_boundary(vmesh_region_rec* region);
// The boundary mark (the mesh side's boundary_mark) of every entity bounding the region.
void vmesh_mark_region_boundary(vmesh_region_rec* region, int value);
void vmesh_mark_surface_region_boundary(vmesh_surface_rec* surface, int value);
void vmesh_mark_patch_region_boundary(vmesh_patch_rec* patch, int value);
void vmesh_mark_curve_region_boundary(vmesh_curve_rec* curve, int value);

// Connectivity helpers of the mesh records.
vmesh_edge_rec* vmesh_reconnect_edge(vmesh_edge_rec* edge, vmesh_node_rec* a, vmesh_node_rec* b);
vmesh_quad_rec* vmesh_reconnect_quad(vmesh_quad_rec* quad, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c,
                                     vmesh_node_rec* d);
double vmesh_get_wedge_quality(const vmesh_wedge_rec* wedge);
vmesh_octant_rec* vmesh_update_node_octant(vmesh_node_rec* node);
// The same for a node linked in the run's octree, looked up from the lowest octant around
// its own that holds its place clear of the sides (the descent from the root passes
// through it too); from the root while a temporary octree is in force.
vmesh_octant_rec* vmesh_update_node_octant_near(vmesh_node_rec* node);

// Listing callbacks of the smoothing module and its state: renumbering from a counter
// (set by the caller to one less than the first id) with the owner kind of the listing,
// releasing, the interface marks of face edges and the attraction values of nodes.
struct vmesh_smooth_state_rec {
  int32_t node_counter = 0;
  int32_t edge_counter = 0;
  int32_t owner_type = 0;
  float attraction = 0.0f;
  vmesh_list_rec* work_lists[2] = {};
  // The smoothing passes: passes still to follow the current one (0: the final pass).
  int32_t pass = 0;
  vmesh_surface_rec* surface = nullptr;  // a shell's background surface for a shell
  void* shell = nullptr;
  vmesh_patch_rec* patch = nullptr;
  vmesh_region_rec* region = nullptr;
  int32_t planar = 0;
  int32_t hidden_mode = 0;
  int32_t mirror_copy = 0;
  int32_t size_weight = 0, connect_weight = 0;
  int32_t attract = 0;
  double attract_factor = 0.0;
  // The patch frame: origin and the axes scaled by their squared lengths.
  double origin[3] = {}, axis_u[3] = {}, axis_v[3] = {};
  double normal_move = 0.0;  // normal displacement measure of a non-planar patch
  int32_t counted_passes = 0;
  int32_t commit = 1;
  int32_t extrude_correction = 0;
};
extern vmesh_smooth_state_rec vmesh_smooth;
void vmesh_renumber_node_callback(void* node);
void vmesh_renumber_edge_callback(void* edge);
void vmesh_release_node_callback(void* node);
void vmesh_release_edge_callback(void* edge);
void vmesh_mark_face_edges_callback(void* face);
void vmesh_unmark_face_edges_callback(void* face);
void vmesh_average_node_attraction_callback(void* node);
void vmesh_set_node_attraction_callback(void* node);
void vmesh_clean_up_shell_lists();

// The fix of regions degenerated at a vertex, after the triangular front (mode 0) or the
// quad front (mode 1) of the current surface or patch; set when it marked edges, which
// the entry then resets.
extern int32_t vmesh_degenerated_edge_mark;
void vmesh_fix_degenerated_surface_regions(int mode);
void vmesh_fix_degenerated_patch_regions(int mode);
void vmesh_fix_degenerated_region(vmesh_vertex_rec* vertex, vmesh_region_rec* r1, vmesh_region_rec* r2, int mode);
// The corner triangle at the node, or in mode 1 the node's one inner edge (corner_edge).
vmesh_face_rec* vmesh_find_corner_element(vmesh_node_rec* node, int mode, vmesh_edge_rec** corner_edge);
// One layer further from the corner: the next curve edges past b and a (the far nodes and
// the curve edges are updated) and the edge of the entity's mesh joining their far ends.
vmesh_edge_rec* vmesh_find_next_corner_edge(vmesh_edge_rec* opposite, vmesh_node_rec** b, vmesh_node_rec** a,
                                            vmesh_edge_rec** curve_edge_b, vmesh_edge_rec** curve_edge_a);

// ---- mapped quadrilateral meshing of four-sided surfaces, patches and shells ----
// The entries mesh the current entity (its boundary curves discretized, its listings open).
void vmesh_discretize_surface_quad_map();
void vmesh_discretize_patch_quad_map();
void vmesh_discretize_shell_quad_map();

// The mapping state of the entity being mapped. Curves in the order first (row 0),
// opposite (row L), start side (column 0), end side (column H); corners at (0, 0), (0, H),
// (L, 0), (L, H); reverse flags of the start side seen from (0, 0), the end side from
// (0, H), the first curve from (0, 0) and the opposite curve from (L, 0).
struct vmesh_quad_map_state_rec {
  vmesh_curve_rec* curves[4] = {};
  vmesh_curve_rec* lcs[2] = {};
  int32_t H = 0, L = 0;
  vmesh_vertex_rec* corners[4] = {};
  int32_t reverse[4] = {};
  int32_t flip = 0;
  int32_t coordinate_path = 0;
  double plane[2][3] = {};
  vmesh_list_rec* fixed_vertices = nullptr;  // null when every fixed vertex is virtual
  int32_t unstructured = 0;
  int32_t split_recursion = 0;
  int32_t repeat = 0;
  int32_t accommodated = 0;   // vertices that took a grid node's place
  int32_t face_changes = 0;   // of one face convexity pass
  int32_t face_merges = 0;    // of one recombination pass
};
extern vmesh_quad_map_state_rec vmesh_quad_map;

// Builds the grid of the state the entry set up; ends the run on inconsistent curves (3581).
void vmesh_tesselate_uv();
// The vertex two curves share (physical parent); none ends the run (3864).
vmesh_vertex_rec* vmesh_get_corner_vertex(vmesh_curve_rec* a, vmesh_curve_rec* b);
// The grid node at (row, column); interior nodes from the entity's node listing.
vmesh_node_rec* vmesh_get_map_node(const vmesh_pool_rec* nodes, int row, int column);
vmesh_edge_rec* vmesh_get_curve_edge_at(vmesh_curve_rec* curve, int position);
void vmesh_clean_up_quad_mapping();
void vmesh_reverse_quad_orientation(void* quad);

// Vertices fixed inside a mapped entity: the nearest grid node of each (candidate), its
// accommodation on that node or inside an element.
struct vmesh_vertex_candidate_rec {
  vmesh_vertex_rec* vertex = nullptr;
  vmesh_node_rec* node = nullptr;  // null: none, or already placed
  double distance = 0.0;           // squared
  int32_t row = 0, column = 0;
  int32_t on_node = 0;             // took the node's place
};
// The candidate record of a vertex of the fixed-vertex list (null for others).
vmesh_vertex_candidate_rec* vmesh_get_vertex_candidate(const vmesh_vertex_rec* vertex);
void vmesh_reset_vertex_candidates();
void vmesh_update_vertex_candidate_node(vmesh_node_rec* node, int row, int column);
int vmesh_accommodate_vertex_node();
// 1 when X lies inside the quadrangle P0..P3 seen along the normal (given, else the
// entity's or the surface's at (u, v)).
int vmesh_check_point_quadrangle_enclosure(const double X[3], const double P[4][3], const double* normal, double u,
                                           double v);
void vmesh_accommodate_vertex_elem();
int vmesh_insert_vertex_into_element_at_node(vmesh_vertex_rec* vertex, vmesh_node_rec* node);
int vmesh_insert_vertex_into_element_at_edges(vmesh_vertex_rec* vertex, vmesh_node_rec* node);
void vmesh_restore_element_ids_at_node(vmesh_node_rec* node);

// Convexity repair and recombination of the mixed mesh of a mapped entity.
void vmesh_split_nonconvex_quad(void* quad);
void vmesh_check_quads_at_accommodated_vertices();
void vmesh_check_patch_boundary_quads();
void vmesh_check_convexity_face(void* face);
void vmesh_rate_face_pairs(void* face);
void vmesh_merge_face_pair(void* face);

// Smoothing of mapped meshes: the grid re-mapped in blocks between accommodated vertices,
// and Laplacian smoothing of the nodes around triangles.
void vmesh_smooth_quad_mesh();
void vmesh_remap_node(vmesh_node_rec* node, int row, int column, int row_low, int row_high, int column_low,
                      int column_high);
void vmesh_smooth_face_mesh();
void vmesh_smooth_face_node(vmesh_node_rec* node);
void vmesh_mark_face_smoothing_nodes(void* face);
void vmesh_collect_face_smoothing_node(void* node);

// ---- shells ----
struct vmesh_shell_rec;
// Makes the shell the current entity on its background surface.
void vmesh_set_current_shell(vmesh_shell_rec* shell);
// The record's (u, v) with the derivatives and normal there on the current surface.
void vmesh_set_surface_position(vmesh_position_rec* record, double u, double v);
// Boundary position records of the current shell: its nodes put onto the background
// surface, farther than the user epsilon ends the run (3551 vertex, 3552 curve).
void vmesh_setup_shell_node_data();
void vmesh_setup_shell_curve_data(vmesh_curve_rec* curve);
void vmesh_build_data_shell_node(vmesh_node_rec* node);
void vmesh_build_data_shell_vertex(vmesh_vertex_rec* vertex);
void vmesh_init_shell_edge(vmesh_edge_rec* edge);
void vmesh_reset_shell_front_edges(vmesh_shell_rec* shell);
void vmesh_mark_shell_region_boundary(vmesh_shell_rec* shell, int value);
// The fix of regions degenerated at the vertices of the current shell.
void vmesh_fix_degenerated_shell_regions(int mode);
void vmesh_link_shell_neighbours(vmesh_shell_rec* shell);
// Neighbour links of a region's elements across its region faces; the second for
// meshes of tetrahedra only. Skipped for removed, virtual, hole, mapped regions and
// those that output no elements.
void vmesh_link_region_neighbours(vmesh_region_rec* region);
void vmesh_link_region_tetra_neighbours(vmesh_region_rec* region);
