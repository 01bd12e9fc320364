// Copies of a source surface mesh onto its mirror image: the bilinear mirror mapping
// between the two parameter squares, fitted to corresponding boundary nodes, with the
// smoothed uv correction of the source's interior nodes, and the creation of the image
// nodes, edges, triangles and quadrilaterals on the current entity.
#pragma once

#include <cstdint>

struct vmesh_node_rec;
struct vmesh_edge_rec;
struct vmesh_face_rec;
struct vmesh_quad_rec;
struct vmesh_pool_rec;

// The mirror system: normal matrix over the products of the degree-1 Bernstein values,
// right-hand sides and control values (u', v') of the mapping.
struct vmesh_mirror_system_rec {
  double matrix[16] = {};
  double rhs[4][2] = {};
  double control[4][2] = {};
  int32_t out_of_range = 0;  // set by a correction sweep leaving the unit square
  int32_t simple = 0;        // image takes the source parameters unchanged
  // A simple patch image off its plane: the source's plane, its own normal and sense.
  int32_t offset = 0;
  double source_origin[3] = {}, source_normal[3] = {};
  double image_normal[3] = {};
  double orientation = 0.0;
};
extern vmesh_mirror_system_rec vmesh_mirror_system;

// ---- mapping ----
void vmesh_clear_mirror_system();
// Adds the pair (source parameters -> image parameters); the image parameters are also
// kept as the source node's image pair (in its position record).
void vmesh_assemble_least_square_system_mirror_node(vmesh_node_rec* image, vmesh_node_rec* source);
void vmesh_complete_least_square_system_mirror();
// Solves the system; a singular one ends the run (3907/3908/3909 by the current kind).
void vmesh_solve_mirror_system();
void vmesh_evaluate_mirror_mapping(double u, double v, double* mu, double* mv);
// Listing functions over the source's interior nodes.
void vmesh_init_mirror_uv_correction(void* node);
void vmesh_correct_mirror_uv(void* node);
// Zero corrections, sweeps until they stay in the square (at most 100, else 3986/3987/3988),
// then four more sweeps (forward/backward pairs when mapped).
void vmesh_smooth_mirror_uv_corrections(vmesh_pool_rec* source_nodes, int mapped);

// ---- mesh copy onto the current entity ----
void vmesh_mirror_node(void* node);
void vmesh_mirror_entity_edge(void* edge);
void vmesh_mirror_entity_face(void* face);
void vmesh_mirror_entity_quad(void* quad);
// The image's nodes, edges, triangles and quadrilaterals from the source's listings.
void vmesh_mirror_elements(vmesh_pool_rec* nodes, vmesh_pool_rec* edges, vmesh_pool_rec* faces,
                           vmesh_pool_rec* quads);

// ---- surface drivers ----
struct vmesh_surface_rec;
struct vmesh_curve_rec;
struct vmesh_vertex_rec;
// The current surface's boundary nodes (sides, fixed curves and vertices) get their
// parameters in its square in their position records, as the surface meshing gives
// them; a corner at a collapsed side takes the middle of that side.
void vmesh_build_data_mirror_surface(int parameters_only);
void vmesh_build_surface_mirror_mapping();
// Source vertex and curve nodes and source curve edges point at the image's.
void vmesh_mirror_data_vertex(vmesh_vertex_rec* image, vmesh_vertex_rec* source);
void vmesh_mirror_data_curve(vmesh_curve_rec* image, vmesh_curve_rec* source);
// For the current image surface: the mapping when needed, the boundary links; then the
// copy of the source's interior.
void vmesh_mirror_surface_mesh();
void vmesh_mirror_surface_elements();

// ---- patch and shell drivers ----
// The current patch's or shell's boundary and fixed nodes get their parameters: a patch's
// in the frame of its plane, a shell's at the closest point of its background surface
// (3551/3552 when farther than the tolerance).
void vmesh_build_data_mirror_patch(int parameters_only);
void vmesh_build_data_mirror_shell(int parameters_only);
void vmesh_build_patch_mirror_mapping();
void vmesh_build_shell_mirror_mapping();
void vmesh_mirror_patch_mesh();
void vmesh_mirror_patch_elements();
void vmesh_mirror_shell_mesh();
void vmesh_mirror_shell_elements();
