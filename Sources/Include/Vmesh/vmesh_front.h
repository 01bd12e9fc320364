// Advancing fronts of surfaces, patches and shells: the triangular front that fills the
// current entity from its discretized boundary, its front state, and the search for an
// existing front node near the ideal point of a front edge, shared with the quad front.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_mesh.h"

struct vmesh_curve_rec;
struct vmesh_vertex_rec;

// Candidates and crossing edges kept in fixed arrays until a crowded neighbourhood
// moves them to the heap.
constexpr int VMESH_NEIGHBOUR_NODE = 40;
constexpr int VMESH_NEIGHBOUR_EDGE = 80;

// One candidate node of a search: h the cosine of the angle A-node-B after the curvature
// correction (2 when the node is hidden), f the correction factor, the distances to A and B.
struct vmesh_front_candidate {
  vmesh_node_rec* node;
  double h;
  double f;
  double dA;
  double dB;
};

// The state of one front step, read and written by the neighbourhood search.
struct vmesh_surface_front_rec {
  int32_t side = 0;  // the face slot of the current edge being filled
  vmesh_edge_rec* edge = nullptr;
  vmesh_node_rec* A = nullptr;  // the edge's node at the side index
  vmesh_node_rec* B = nullptr;
  double a[3] = {}, b[3] = {};
  const double* nA = nullptr;  // redirected to n when the node is singular
  const double* nB = nullptr;
  double sA = 0.0, sB = 0.0, N = 0.0, L = 0.0;
  double e[3] = {};   // unit vector from A to B
  double P0[3] = {};  // base point on the edge
  double n[3] = {};   // edge normal
  // Data of the node finally chosen by the search.
  double dSA = 0.0, dSB = 0.0, cS = 0.0, fS = 1.0;
  int32_t coinciding = 0;
  int32_t abandon = 0;
  int32_t depth = 0;
  vmesh_edge_rec* outer_edge = nullptr;
  int32_t cycle = 0;
  int32_t fold_checks = 0;  // a neighbour met across a fold: the candidates are checked too
  double last_size = 0.0;   // the octree size last evaluated for the ideal point
  int32_t no_swap = 0;      // the elements beyond may be quads: the new face is not swapped
  // The step that advances a blocking front edge in a search; null: the triangular one.
  void (*advance)(void* item, void* data) = nullptr;
  int32_t quad = 0;  // the quad front's search: strict normal tests, no curve-node penalty, own warnings
};
extern vmesh_surface_front_rec vmesh_front;

// Entries: mesh the current surface, patch or shell (installed by the caller, its
// boundary prepared) with triangles.
void vmesh_discretize_surface_tria_front();
void vmesh_discretize_patch_tria_front();
void vmesh_discretize_shell_tria_front();

// The walks of a front over the current entity, for any step routine: every edge of the
// boundary curves in the triangular front's order and directions (by the curves' edge
// counts in three passes, or all in one), then the entity's own edges first in, first
// out as the steps append them.
void vmesh_step_entity_boundary(void (*step)(void* item, void* data), int single_pass);
void vmesh_step_entity_edges(void (*step)(void* item, void* data));

// One step on the listing item holding a front edge (data unused); the side index is
// set beforehand.
void vmesh_generate_face(void* item, void* data);
// 0 when a fold of the new face against a node normal may be tolerated at the current edge.
int vmesh_check_fold_forbidden();
// The warning of a region that may degenerate along the curve.
void vmesh_check_region_degeneracy(vmesh_curve_rec* curve);

// The node that closes the triangle on the current edge instead of the ideal point P, or
// null (then a new node is made at P, unless the search set the abandon flag). uv, Pu, Pv:
// P's parameters and derivatives; d the direction into the open side (overwritten on a
// curved entity); boundary: P on the border of the parameter square.
vmesh_node_rec* vmesh_search_surface_point_neighbourhood(double uv[2], double P[3], double nP[3], double Pu[3],
                                                         double Pv[3], const double P0[3], const double e[3],
                                                         double d[3], int boundary, int failed);
vmesh_node_rec* vmesh_search_greater_neighbourhood(vmesh_edge_rec* edge_A, vmesh_edge_rec* edge_B,
                                                   vmesh_node_rec* node_A, vmesh_node_rec* node_B, const double P[3],
                                                   const double nP[3], const double Pu[3], const double Pv[3],
                                                   const double uv[2], const double e[3], const double d[3],
                                                   const double m[3], vmesh_front_candidate* candidates,
                                                   vmesh_front_candidate* record_A, vmesh_front_candidate* record_B,
                                                   double best_A, double best_B, double size_P, int count,
                                                   int failed);
// 1 when the node lies on the same branch of the surface as P.
int vmesh_check_surface_branche(vmesh_node_rec* node, const double P[3], const double nP[3], double u, double v,
                                int mode);
vmesh_node_rec* vmesh_pick_best_candidate(vmesh_node_rec* node, vmesh_front_candidate* candidates, int count,
                                          int mode);
void vmesh_get_ray_circumcircle_point(double result[3], const double Q[3], const vmesh_node_rec* X,
                                      const vmesh_node_rec* Y, const vmesh_node_rec* Z);

// Coinciding marks of curves and vertices that lie on the boundary being meshed.
void vmesh_mark_edge_coinciding(vmesh_edge_rec* edge, int value);
void vmesh_mark_node_coinciding(vmesh_node_rec* node, int value);
void vmesh_mark_coinciding_curves(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex, int value);
void vmesh_mark_vertex_coinciding(vmesh_vertex_rec* vertex, int value);
int vmesh_get_curve_coinciding_mark(const vmesh_curve_rec* curve);
int vmesh_get_vertex_coinciding_mark(const vmesh_vertex_rec* vertex);

// The crossing test of the region front: a segment record is {flag, edge}.
struct vmesh_front_segment_rec {
  int32_t flag;
  vmesh_edge_rec* edge;
};
vmesh_front_segment_rec* vmesh_find_crossed_segment(vmesh_node_rec* node, vmesh_node_rec* other, const double point[3],
                                                    vmesh_front_segment_rec* segments, int count);

// Frees the heap arrays of a crowded search after an aborted run.
void vmesh_clean_up_face_discretization();

// ---- the quadrilateral front ----

// What the quad front keeps beside the shared front state.
struct vmesh_quad_front_state_rec {
  double size_factor = 1.0;  // 0.5 on a boundary edge squeezed between two convex corners
  int32_t recursion = 1;     // 0 while a step handles a 270-degree corner: no nesting
  // Whether the greater-neighbourhood fallback of the search may take the neighbour at
  // the edge's first (0) or second (1) node; set by the step before each search.
  int32_t permit[2] = {1, 1};
  // Set by that fallback when it shifted the neighbour at the first (0) or second (1)
  // node: the corner there is closed through it and the step must make a triangle.
  int32_t corner[2] = {0, 0};
};
// Added to an edge's open count while it waits behind a 270-degree corner.
constexpr int VMESH_POSTPONED = 999;
extern vmesh_quad_front_state_rec vmesh_quad_front;

// The point at which a quad would like its next node: from base along direction by the
// size-corrected step, then moved on a curved entity until it lies on the surface, on the
// open side of edge direction e and at about the wanted distance. On entry uv, normal, Pu,
// Pv and point hold the base node's data (the clipping starts there); on return the
// point's. failed: a clipping failed; border: the point lies on the parameter border.
void vmesh_generate_ideal_point(const double e[3], const double base[3], const double direction[3],
                                const double base_normal[3], double uv[2], double normal[3], double Pu[3],
                                double Pv[3], double point[3], const vmesh_edge_rec* edge, double size, double factor,
                                int* failed, int* border);

// Cuts a triangle off a top corner of the quad (q0, q1, q2, q3) whose top side q2-q3 came
// out too long; again on the smaller quad while the top stays above 2.5 sizes. Returns the
// top edge's open count after the split, 0 when nothing was split.
int vmesh_split_quad(vmesh_quad_rec* quad, vmesh_edge_rec* side_A, vmesh_edge_rec* side_B, vmesh_edge_rec* top,
                     double length_A, double length_B, double length_top, double cos_A, double cos_B,
                     const double n1[3], const double n2[3], const double e[3], const double left1[3],
                     const double left2[3], double ratio, double mean_size);

// What the quad front knows of the current edge's ends and its third node when it
// chooses between a triangle and a quad: at node 1 ([0]) and node 2 ([1]) the neighbour
// scan's measure m, the half-angle cosine h and whether the corner is close, and the
// cosine c between the end's edge direction and the direction to the third node.
struct vmesh_quad_mode_rec {
  double m[2] = {-1.0, -1.0}, h[2] = {}, c[2] = {};
  bool close[2] = {};
  int side = 1;                // the end the third node was sought at
  bool node3_new = false;      // the third node is to be made at the ideal point
  bool node3_interior = true;  // owned by the entity being meshed
  bool edge13 = false, edge32 = false;  // the third node is joined to node 1, to node 2
  bool corner_flag = false;    // the search closed a corner through a shifted node
  bool boundary_edge = false;  // the current edge lies on a curve
  double L = 0.0;              // the current edge's length
  double size3 = 0.0;          // the required size at the third node
};
// 0: a triangle closes the edge; 1: a quad with the third node next to node 2, its fourth
// next to node 1; 2: the third node next to node 1, the fourth next to node 2.
int vmesh_decide_quad_mode(const vmesh_quad_mode_rec& q);

// Entries: mesh the current surface, patch or shell (installed by the caller, its
// boundary prepared) with quads and the few triangles the front cannot avoid.
void vmesh_discretize_surface_quad_front();
void vmesh_discretize_patch_quad_front();
void vmesh_discretize_shell_quad_front();
// One step on the listing item holding a front edge (data unused): 100 when the edge is
// deleted or not on the front, 999 when it was postponed behind a 270-degree corner.
int vmesh_generate_quad(void* item, void* data);
// Frees what an aborted quad front run left.
void vmesh_clean_up_quad_discretization();
// Instead of the quad on the current edge, the element beyond edge34 (a quad or a face)
// is widened over it: node 3, a spike of the front joined to the current edge by side3,
// is replaced in it by the far end of its diagonal edge (node 1 in mode 1, node 2 in
// mode 2), side3 and diagonal3 (null when not linked) are deleted, edge34 moves to the
// far end or goes when an open edge already joins the far end and node 4, and node 3 is
// deleted. slot_element: a placeholder in the current edge's slot, or null. Returns the
// element now filling the current edge's slot.
void* vmesh_eliminate_front_node(vmesh_quad_rec* quad, vmesh_face_rec* face, vmesh_edge_rec* edge,
                                 vmesh_node_rec* node3, vmesh_edge_rec* edge34, vmesh_edge_rec* side3,
                                 vmesh_edge_rec* diagonal3, vmesh_node_rec* node1, vmesh_node_rec* node2,
                                 vmesh_node_rec* node4, void* slot_element, int side, int mode);
