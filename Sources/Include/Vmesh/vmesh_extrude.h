// Meshing of a region by extrusion: columns of wedges and hexahedra standing on the
// triangles and quadrilaterals of a base mesh, with the column nodes placed by the mean
// of two polynomial mappings (from the base and from the top) fitted by least squares.
#pragma once

#include <cstdint>

struct vmesh_node_rec;
struct vmesh_edge_rec;
struct vmesh_face_rec;
struct vmesh_quad_rec;
struct vmesh_pool_rec;
struct vmesh_region_rec;

// Vertical column edges carry this mark so that a column is walked upwards.
constexpr int16_t VMESH_EXTRUDE_COLUMN_EDGE = 1;

struct vmesh_extrude_state_rec {
  int32_t nu = 2, nv = 2, nw = 2;
  int32_t layers = 1;
  int32_t base_side = 0;  // the region is on the base's second side
  int32_t top_side = 0;
  int32_t constraints = 0;
  int32_t mapped = 0;  // the mappings were built
  void* region = nullptr;
  vmesh_pool_rec* nodes = nullptr;  // the region's listings
  vmesh_pool_rec* edges = nullptr;
  vmesh_pool_rec* wedges = nullptr;
  vmesh_pool_rec* hexas = nullptr;
  double matrix[64 * 64] = {};
  double rhs[64][3] = {};
  double base_set[64][3] = {};
  double top_set[64][3] = {};
};
extern vmesh_extrude_state_rec vmesh_extrude;

// ---- mapping ----
// Orders from the side constraint estimate, the base's interior node count and the
// curve-order bound: nu = nv = 2, nw = estimate / 16 capped by the bound and by 16;
// too few constraints for a linear fallback end the run (3911).
void vmesh_select_extrude_mapping_order(int estimate, int interior_nodes, int curve_bound, int region_id);
void vmesh_clear_extrude_system();
// Bernstein values at (u, v, w) for the current orders.
void vmesh_get_extrude_basis(double u, double v, double w, double bu[2], double bv[2], double bw[16]);
void vmesh_assemble_least_square_system_point(const vmesh_node_rec* node, const double bu[2], const double bv[2],
                                              const double bw[16]);
// Completes and solves the system into the set: 1 when solved, 0 when singular above
// linear order; a singular linear system ends the run (3910).
int vmesh_build_region_extrude_mapping(double set[64][3], int region_id);
void vmesh_evaluate_extrude_mapping(const double bu[2], const double bv[2], const double bw[16],
                                    const double set[64][3], double X[3]);

// ---- columns and elements ----
// The column of L - 1 region nodes from p up to q; the last edge made.
vmesh_edge_rec* vmesh_generate_extrude_edges_node(vmesh_node_rec* p, vmesh_node_rec* q, int interior);
// A region edge of a layer between two column nodes, behind their two column edges in their
// edge lists (the smoothing of extruded regions reads those first).
vmesh_edge_rec* vmesh_create_extrude_layer_edge(vmesh_node_rec* a, vmesh_node_rec* b);
// The column of L wedges (hexahedra) over a base triangle (quadrilateral) up to its top
// one, on the columns the region's boundary holds or the extrusion builds; within the
// region driver also linked to its neighbours and sharing the centre nodes of its faces.
void vmesh_generate_extrude_wedges(vmesh_face_rec* base, vmesh_face_rec* top);
void vmesh_generate_extrude_hexas(vmesh_quad_rec* base, vmesh_quad_rec* top);

// ---- residual correction ----
// The residual of one constraint node (its point minus the mean of the base-side mapping
// at the first buffers and the top-side mapping at the second) in the next slot, which
// its master field then points at.
void vmesh_compute_node_residual(vmesh_node_rec* node, const double bu[2], const double bv[2], const double bw[16],
                                 const double tu[2], const double tv[2], const double tw[16]);
// Marks a constraint node visited (id negated until the correction ends): 0 when it was.
int vmesh_mark_residual_node(vmesh_node_rec* node);
// Residuals of the interior nodes of base and top, walked in step (ids 0 skipped).
void vmesh_compute_residual_base_interior(vmesh_pool_rec* base, vmesh_pool_rec* top, int count);
// Callbacks over the region's node listing.
void vmesh_assign_residual_slot(void* node);
void vmesh_smooth_node_residual(void* node);
void vmesh_apply_extrude_residual(void* node);
// Computes the constraint residuals through the callback (in the order of the mapping
// assembly, vmesh_extrude.constraints of them), diffuses them by 18 symmetric sweeps of
// neighbour averaging into the region's generated nodes and adds them there; made_nodes
// is the region's count of created nodes. A mismatch ends the run (3864).
void vmesh_correct_extrude_residuals(int made_nodes, int interior_nodes, void (*constraints)(void*), void* user);

// ---- region driver ----
// 1 when columns must be placed by the mappings (more than one layer and base interior
// nodes, fixed vertices or fixed curves).
int vmesh_check_extrude_mapping_need(vmesh_region_rec* region);
// Meshes the region (its base, top and extrusion curve set by the request stage, its
// boundary meshed) into its region mesh listings, which vmesh_extrude then points at.
void vmesh_discretize_region_extrude(vmesh_region_rec* region);
