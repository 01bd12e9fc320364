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
// of a hidden surface, patch or shell between its regions; filled in by the smoothing
// module, unset steps are skipped.
struct vmesh_hidden_smoothers_rec {
  void (*curve_between)(vmesh_curve_rec* curve, int kind_a, void* a, int kind_b, void* b) = nullptr;
  void (*sheet)(int kind, void* entity) = nullptr;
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

// ---- the discretization of the model ----
struct vmesh_region_rec;
struct vmesh_interface_rec;
struct vmesh_face_rec;
struct vmesh_quad_rec;
struct vmesh_tetra_rec;
struct vmesh_pyram_rec;
struct vmesh_wedge_rec;
struct vmesh_hexa_rec;

// The flags, counters and progress of one discretization (module state).
struct vmesh_discretization_rec {
  int32_t neighbours = 0;    // output bit 0x20: every element gets its neighbour slots
  int32_t bubbles = 0;       // element degree 3
  int32_t pass = 0;          // an entry discretized something in the current pass
  int32_t master_slave = 0;  // an entry met a slave or master entity
  int32_t region_work = 0;   // an extruded region used the surface work listing
  int32_t node_count = 0;    // nodes handed to the output, by kind of stage
  int32_t edge_total = 0;    // edges that get mid-nodes
  int32_t counts[8] = {};    // handed on: nodes, edges, trias, quads, tetras, pyrams, wedges, hexas
  int32_t interface_counts[4] = {};  // interface edges, quads, wedges, hexas
  double percent = 0.0;
  double shares[4] = {};  // octree, curves, surfaces, regions
  vmesh_node_rec* placeholder = nullptr;  // id 0, stands for the absent nodes of interface elements
  int32_t unavailable = 0;  // methods asked for that this build does not carry
};
extern vmesh_discretization_rec vmesh_discretization;

void vmesh_set_progress_weights();
// Adds to the percentage, capped at 100, and reports it to task 1.
void vmesh_add_discretization_progress(double share);
void vmesh_discretize_model();
// Frees the mesh of every entity and the mesh records; the model stays.
void vmesh_free_model_mesh();
void vmesh_clean_up_discretization();
void vmesh_discretize_vertex(vmesh_vertex_rec* vertex);
void vmesh_prune_node_edges(vmesh_node_rec* node);
void vmesh_prune_marked_node(vmesh_node_rec* node);
void vmesh_prune_curve_node_edges(vmesh_curve_rec* curve);
void vmesh_prune_vertex_node_edges(vmesh_vertex_rec* vertex);
// The node output of an entity: asked for, or implied by its element output.
template <class E>
inline bool vmesh_outputs_nodes(const E* e) {
  return e->output_nodes == 1 || e->output_elems == 1;
}

// Entries of the entity kinds.
void vmesh_discretize_curve(vmesh_curve_rec* curve);
void vmesh_discretize_surface(vmesh_surface_rec* surface);
void vmesh_discretize_patch(vmesh_patch_rec* patch);
void vmesh_discretize_shell(vmesh_shell_rec* shell);
void vmesh_discretize_region(vmesh_region_rec* region);
void vmesh_release_region_front(vmesh_region_rec* region);
// Closes a meshed region: discretized and completed, its output facts and counts handed
// on, its neighbour links and inner mid-nodes made (its front is released apart).
void vmesh_finish_region(vmesh_region_rec* region);
// The neighbour links of a finished region's elements: the tetrahedra-only driver when it
// has no pyramids, wedges or hexahedra, else the general one.
void vmesh_search_region_neighbours(vmesh_region_rec* region);
// The mid-nodes of the region's inner faces and inner quadrilaterals (element degree 3).
void vmesh_generate_region_inner_midnodes(vmesh_region_rec* region);
void vmesh_clear_edge_face_list(vmesh_edge_rec* edge);
void vmesh_detach_region_faces(vmesh_edge_rec* edge);
void vmesh_discretize_interface(vmesh_interface_rec* interface);
void vmesh_create_interface_wedge(vmesh_face_rec* a, vmesh_face_rec* b, int elem_free);
void vmesh_create_interface_hexa(vmesh_quad_rec* a, vmesh_quad_rec* b, int elem_free);
// The clean-up of a surface, patch or shell interface on its two side entities: every id
// of their nodes, edges, faces, quads, curves and vertices made positive; and no
// interface element left waiting for a neighbour across an edge of their curves.
void vmesh_restore_interface_side_ids(vmesh_interface_rec* interface);
void vmesh_release_interface_side_edges(vmesh_interface_rec* interface);

// What the output hands on for an entity: its property, element groups by kind slot,
// element and node selection names.
void vmesh_set_output_facts(const void* entity, int property, const int32_t* groups, int count,
                            const char* elem_prop, const char* node_prop);
// A listing of pointers to mesh records, n per block (at least one).
vmesh_pool_rec* vmesh_new_pointer_listing(int n);
// The interface's own listings (pools of pointers).
struct vmesh_interface_mesh_rec {
  vmesh_pool_rec* edges = nullptr;
  vmesh_pool_rec* quads = nullptr;
  vmesh_pool_rec* wedges = nullptr;
  vmesh_pool_rec* hexas = nullptr;
};
vmesh_interface_mesh_rec* vmesh_get_interface_mesh(const vmesh_interface_rec* interface);
void vmesh_destroy_interface_meshes();

// Neighbour slots of elements, made empty where missing (nothing for id 0).
void vmesh_init_quad_side_slots(vmesh_quad_rec* quad);
void vmesh_init_tetra_side_slots(vmesh_tetra_rec* tetra);
void vmesh_init_pyram_side_slots(vmesh_pyram_rec* pyram);
void vmesh_init_wedge_side_slots(vmesh_wedge_rec* wedge);
void vmesh_init_hexa_side_slots(vmesh_hexa_rec* hexa);

// Mid-nodes of quadratic elements, face nodes and bubbles.
void vmesh_generate_midnodes();
void vmesh_generate_face_midnode(vmesh_face_rec* face);
void vmesh_generate_quad_midnode(vmesh_quad_rec* quad);
void vmesh_generate_region_face_midnode(vmesh_face_rec* face);
void vmesh_generate_region_tmp_quad_midnode(vmesh_quad_rec* quad);
void vmesh_generate_curve_edge_midnodes(vmesh_curve_rec* curve);
void vmesh_generate_surface_edge_midnodes(vmesh_surface_rec* surface);
void vmesh_generate_patch_edge_midnodes(vmesh_patch_rec* patch);
void vmesh_generate_shell_edge_midnodes(vmesh_shell_rec* shell);
void vmesh_generate_region_edge_midnodes(vmesh_region_rec* region);
void vmesh_set_interface_edge_midnodes(vmesh_interface_rec* interface);
void vmesh_generate_surface_face_midnodes(vmesh_surface_rec* surface);
void vmesh_generate_patch_face_midnodes(vmesh_patch_rec* patch);
void vmesh_generate_shell_face_midnodes(vmesh_shell_rec* shell);
void vmesh_generate_region_bubble_nodes(vmesh_region_rec* region);
void vmesh_set_interface_quad_midnodes(vmesh_interface_rec* interface);
void vmesh_set_interface_element_midnodes(vmesh_interface_rec* interface);
// Face-centre nodes of volume elements: unplaced slots get the next id and the mean of
// the face's corners; returns the nodes placed.
void vmesh_generate_region_face_nodes(vmesh_region_rec* region);
int vmesh_generate_tetra_face_nodes(vmesh_tetra_rec* tetra);
int vmesh_generate_pyram_face_nodes(vmesh_pyram_rec* pyram);
int vmesh_generate_wedge_face_nodes(vmesh_wedge_rec* wedge);
int vmesh_generate_hexa_face_nodes(vmesh_hexa_rec* hexa);

// Surface and volume meshing methods the entries dispatch to (with the triangular front of
// vmesh_front.h, the mapped meshing of vmesh_mesh2d.h and the smoothing of vmesh_smooth.h).
void vmesh_discretize_surface_quad_front();
void vmesh_discretize_patch_quad_front();
void vmesh_discretize_shell_quad_front();
void vmesh_discretize_patch_quad_iso();
void vmesh_discretize_patch_tria_iso();
void vmesh_mirror_surface_mesh();
void vmesh_mirror_patch_mesh();
void vmesh_mirror_shell_mesh();
void vmesh_discretize_region_extrude(vmesh_region_rec* region);
