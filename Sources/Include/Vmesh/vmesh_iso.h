// Iso-grid meshing of planar patches (a structured block of squares or equilateral
// triangles along the patch's iso direction, the rest left to the fronts), the cell
// classification it rests on, the choice of the iso direction, and the topological edits
// of the 2D mesh clean-up.
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_mesh.h"

struct vmesh_patch_rec;
struct vmesh_curve_rec;

// ---- iso direction ----
// Writes the patch's iso direction: the boundary or fixed-curve direction along which most
// boundary length lies at angles the patch's element kind tiles well (3477 when none).
void vmesh_get_patch_iso_direction(vmesh_patch_rec* patch);
// A straight piece of a curve: unit direction and weight.
struct vmesh_iso_piece_rec {
  double d[3];
  double w;
};
// Appends the curve's pieces, weights times factor.
void vmesh_add_curve_iso_pieces(const vmesh_curve_rec* curve, double factor, std::vector<vmesh_iso_piece_rec>* out);

// ---- the iso grid of the current patch ----
enum { VMESH_ISO_FREE = 0, VMESH_ISO_INSIDE = 1, VMESH_ISO_BOUNDARY = 2, VMESH_ISO_OUTSIDE = 3 };

struct vmesh_iso_grid_rec {
  double origin[3] = {};
  double u[3] = {}, v[3] = {};
  double Lu = 0.0, Lv = 0.0;
  double su[3] = {}, sv[3] = {};  // u / Lu^2, v / Lv^2
  int32_t n = 0, m = 0;           // columns, rows
  double du = 0.0, dv = 0.0;      // 1 / n, 1 / m
  int32_t triangles = 0;          // the triangular variant's grid
  std::vector<int32_t> cells;     // m rows of n codes
  std::vector<void*> rows[2];     // quads of the previous and current grid row
  std::vector<void*> tria_rows[2];
  int32_t node_counter = 0, edge_counter = 0;
  int32_t tmp_octree = 0;         // the temporary octree is in force
  int32_t& cell(int row, int column) { return cells[static_cast<size_t>(row) * n + column]; }
};
extern vmesh_iso_grid_rec vmesh_iso_grid;

// Grid state from the current patch's background surface: sizes by the variant.
void vmesh_setup_iso_grid(int triangles);
// Classifies every cell and builds the temporary octree of the strip the front meshes.
void vmesh_build_tmp_octree_iso_patch();
// The structured block on the inside cells; the number of elements made.
int vmesh_build_patch_quad_iso_block();
int vmesh_build_patch_tria_iso_block();
// Entries on the current patch (its boundary discretized, listings open).
void vmesh_discretize_patch_quad_iso();
void vmesh_discretize_patch_tria_iso();
void vmesh_clean_up_patch_iso();

// ---- topological edits of the mesh clean-up (current entity) ----
void vmesh_remove_face_node(vmesh_face_rec* F, vmesh_face_rec* F1, vmesh_face_rec* F2, vmesh_edge_rec* e1,
                            vmesh_edge_rec* e2, vmesh_edge_rec* e3, vmesh_node_rec* x, vmesh_node_rec* y,
                            vmesh_node_rec* z, vmesh_node_rec* R);
void vmesh_remove_quad_face_node(vmesh_quad_rec* Q, vmesh_face_rec* F1, vmesh_face_rec* F2, vmesh_edge_rec* e1,
                                 vmesh_edge_rec* e2, vmesh_edge_rec* e3, vmesh_node_rec* x, vmesh_node_rec* y,
                                 vmesh_node_rec* w, vmesh_node_rec* R);
void vmesh_remove_quad_quad_face_node(int configuration, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_face_rec* F,
                                      vmesh_edge_rec* e1, vmesh_edge_rec* e2, vmesh_edge_rec* e3,
                                      vmesh_node_rec* const p[5], vmesh_node_rec* R);
void vmesh_remove_quads_node(int configuration, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_quad_rec* Q3,
                             vmesh_edge_rec* e, vmesh_edge_rec* e1, vmesh_edge_rec* e2, vmesh_node_rec* const p[6],
                             vmesh_node_rec* R);
vmesh_node_rec* vmesh_insert_quad_midside_node(int configuration, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2,
                                               vmesh_edge_rec* e, vmesh_node_rec* const p[6]);
// Variant 1 (A) reads edges s[0], s[1], s[2], s[4]; variant 2 (B) s[0], s[1], s[3], s[4].
void vmesh_rotate_face_quad_edge(int variant, vmesh_face_rec* F, vmesh_quad_rec* Q, vmesh_edge_rec* e,
                                 vmesh_edge_rec* const s[5], vmesh_node_rec* const p[5]);
void vmesh_rotate_quad_edge(int variant, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_edge_rec* e,
                            vmesh_node_rec* const p[6]);
void vmesh_rotate_quad_face_edges(int variant, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_face_rec* F,
                                  vmesh_edge_rec* e1, vmesh_edge_rec* e2, vmesh_edge_rec* e3,
                                  vmesh_node_rec* const p[6]);
void vmesh_rotate_quads_node(vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_quad_rec* Q3, vmesh_edge_rec* e1,
                             vmesh_edge_rec* e2, vmesh_edge_rec* e3, vmesh_node_rec* const p[7]);
