// Curve discretization: the division of a curve, segment by segment between its fixed
// vertices, into mesh edges whose lengths follow the octree size field, are equal, or
// honour prescribed counts; and the hiding of curves, surfaces, patches and shells.
#pragma once

#include <cstdint>
#include <vector>

struct vmesh_curve_rec;
struct vmesh_vertex_rec;
struct vmesh_node_rec;
struct vmesh_edge_rec;
struct vmesh_pool_rec;
struct vmesh_surface_rec;
struct vmesh_patch_rec;
struct vmesh_shell_rec;

// The mesh of a curve: its segment listings (pools of pointers to the interior nodes and
// the edges, start to end), the counts and the summed chord length. Sub-curves share the
// listings of the curve they are fixed on.
struct vmesh_curve_mesh_rec {
  std::vector<vmesh_pool_rec*> node_listings;
  std::vector<vmesh_pool_rec*> edge_listings;
  int32_t nodes = 0, out_nodes = 0;
  int32_t edges = 0, out_edges = 0;
  float length = 0.0f;
};
// Made on first use; every one is freed by vmesh_destroy_curve_meshes.
vmesh_curve_mesh_rec* vmesh_get_curve_mesh(const vmesh_curve_rec* curve);
void vmesh_destroy_curve_meshes();
// The curve's interior nodes and edges in order from its start vertex.
std::vector<vmesh_node_rec*> vmesh_get_curve_mesh_nodes(const vmesh_curve_rec* curve);
std::vector<vmesh_edge_rec*> vmesh_get_curve_mesh_edges(const vmesh_curve_rec* curve);

// Bisection tree over a segment's parameter interval.
struct vmesh_subcurve_point_rec {
  double t;
  double count;  // elements integrated from the segment start
  int32_t left_span, right_span;
};
struct vmesh_subcurve_tree_rec {
  int32_t leaf;
  void* first;   // leaf: start point; inner node: left child
  void* second;  // leaf: end point; inner node: right child
};

// The number of edges for an integrated count w: the element-count rounding, at least one.
int vmesh_round_edge_count(double w);

vmesh_vertex_rec* vmesh_get_next_fixed_vertex(vmesh_curve_rec* curve, vmesh_vertex_rec* current, double* t);
float vmesh_discretize_subcurve(vmesh_curve_rec* curve, vmesh_vertex_rec* start, vmesh_vertex_rec* end,
                                double t_start, double t_end);
// The segments of one curve from its start vertex to its end vertex, after the counts of
// a weakly mirrored curve or the interval assignment of a mapped one.
void vmesh_discretize_curve_segments(vmesh_curve_rec* curve);
void vmesh_assign_curve_segment_intervals(vmesh_curve_rec* curve);
void vmesh_build_data_curve_vertex(vmesh_curve_rec* curve);
// The segment counts of a weakly mirrored curve from its discretized master; returns the
// physical parent of the end vertex.
vmesh_vertex_rec* vmesh_build_data_weak_mirror_curve(vmesh_curve_rec* curve);
void vmesh_bisect_subcurve_by_size(vmesh_subcurve_tree_rec* node, const double Pa[3], const double Pb[3], double ha,
                                   double hb);
void vmesh_bisect_subcurve_by_length(vmesh_subcurve_tree_rec* node, const double Pa[3], const double Pb[3],
                                     int short_enough, int no_curvature);
// The size-graded tree over the whole curve, its records from the two listings given.
void vmesh_bisect_whole_curve_by_size(vmesh_curve_rec* curve, vmesh_subcurve_tree_rec* root, vmesh_pool_rec* tree,
                                      vmesh_pool_rec* points, const double Pa[3], const double Pb[3], double ha,
                                      double hb);
void vmesh_place_subcurve_nodes(vmesh_node_rec** previous, vmesh_subcurve_tree_rec* node);
void vmesh_get_subcurve_tree_position(vmesh_subcurve_tree_rec* root, vmesh_vertex_rec* vertex, double t, double lo,
                                      double hi);
// Standard mirroring: the nodes of the discretized master copied by parameter, then the
// fixed vertices accommodated; the edge step and the accommodation of one vertex.
void vmesh_mirror_curve(vmesh_curve_rec* curve);
void vmesh_mirror_edge(vmesh_edge_rec* master_edge);
void vmesh_accommodate_vertex(vmesh_vertex_rec* vertex, double t);
void vmesh_update_mirror_fixed_curve(vmesh_curve_rec* curve, vmesh_curve_rec* mirrored);
// A pointer listing for the nodes or edges of a curve, freed with the curve meshes.
vmesh_pool_rec* vmesh_create_curve_listing(int items);
void vmesh_update_fixed_curve(vmesh_curve_rec* curve, vmesh_curve_rec* discretized);
void vmesh_clean_up_curve_discretization();

// ---- hidden entities ----
// Set whenever a hiding request is honoured.
extern int32_t vmesh_hidden_entities_smoothed;
// The smoothing of a hidden curve between two entities (kind codes of the registry) and
// of a hidden surface, patch or shell between its regions, and the neighbour links across an
// edge; filled in by the smoothing module, unset steps are skipped.
struct vmesh_hidden_smoothers_rec {
  void (*curve_between)(vmesh_curve_rec* curve, int kind_a, void* a, int kind_b, void* b) = nullptr;
  void (*sheet)(int kind, void* entity) = nullptr;
  void (*link_edge_neighbours)(vmesh_edge_rec* edge, int with_quads) = nullptr;
};
extern vmesh_hidden_smoothers_rec vmesh_hidden_smoothers;
void vmesh_hide_curve(vmesh_curve_rec* curve);
void vmesh_hide_surface(vmesh_surface_rec* surface);
void vmesh_hide_patch(vmesh_patch_rec* patch);
void vmesh_hide_shell(vmesh_shell_rec* shell);
int vmesh_check_fixed_curves_virtual(vmesh_curve_rec* curve);
int vmesh_check_surface_hidden(vmesh_surface_rec* surface);
int vmesh_check_patch_hidden(vmesh_patch_rec* patch);
int vmesh_check_shell_hidden(vmesh_shell_rec* shell);
