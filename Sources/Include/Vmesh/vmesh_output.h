// The mesh output of the mesher: renumbering of nodes and elements, the output pass that
// hands the finished mesh to the finite-element model through the output hooks, its
// element and node callbacks and the shared output state with the progress throttle.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_mesh.h"

struct vmesh_curve_rec;

// Output specification bits (option -p).
enum {
  VMESH_OUT_PARAMS = 1,
  VMESH_OUT_TANGENT = 2,
  VMESH_OUT_NORMAL = 4,
  VMESH_OUT_BOUNDARY = 8,
  VMESH_OUT_BASSOC = 16,
  VMESH_OUT_NEIGHBOURS = 32,
  VMESH_OUT_ISO_TYPE = 64,
  VMESH_OUT_NATIVE_ORDER = 128,
  VMESH_OUT_SECONDARY = 256,
  VMESH_OUT_COMPLETE_BOUNDARY = 512,
  VMESH_OUT_ZERO_QUALITY = 1024,
  VMESH_OUT_ALL = 16383,
};

// Shared by the output pass and its callbacks; set afresh by every pass.
struct vmesh_output_state_rec {
  int32_t bubble_output = 0;
  int32_t zero_quality_detected = 0;
  int32_t progress_total = 0;
  int32_t progress_count = 0;
  double progress_step = 0.1;
  double progress_threshold = 0.1;
};
extern vmesh_output_state_rec vmesh_output_state;

// The output specification of the run (-1 stands for every bit).
int vmesh_get_output_spec();

void vmesh_start_output_progress(int total);
void vmesh_step_output_progress();

// What the renumbering leaves for the output: live counts of the kinds (nodes, edges,
// triangles, quads, tetras, pyrams, wedges, hexas), the node order with its reversal
// flag, and the profiles before and after.
struct vmesh_renum_rec {
  int32_t counts[8] = {};
  vmesh_node_rec** node_order = nullptr;  // null: the node pool order stands
  int32_t order_size = 0;
  int32_t reverse = 0;
  double profile_old = 0.0, profile_new = 0.0;
};
extern vmesh_renum_rec vmesh_renum;

void vmesh_renumber_mesh();
// The "Memory consumed" line of the run's report for its peak listing memory in bytes.
void vmesh_print_memory_consumed(double peak);
void vmesh_get_peripheral_nodes(vmesh_node_rec* root, vmesh_node_rec** start, vmesh_node_rec** end);
void vmesh_clean_up_renumbering();
// The profile of the current numbering (with the reversal it stays reversed).
double vmesh_get_mesh_profile(int reverse);
// Frees the node order (the mesh teardown).
void vmesh_free_node_order();

// The records of each output kind: the ones that become finite-element elements.
// A node whose owner entity outputs its nodes (a slave's nodes are its master's).
bool vmesh_check_output_node(const vmesh_node_rec* node);
bool vmesh_check_output_edge(const vmesh_edge_rec* edge);
// The curve a curve edge is a bar of: the curve that owns the edge when it outputs its
// elements, else the outermost curve fixed on it whose share of the mesh holds the edge
// and outputs its elements; null for none. The shares are gathered again by
// vmesh_assign_fixed_curve_bars, which the renumbering and the output pass call first.
const vmesh_curve_rec* vmesh_get_output_edge_curve(const vmesh_edge_rec* edge);
void vmesh_assign_fixed_curve_bars();
bool vmesh_check_output_face(const vmesh_face_rec* face);
bool vmesh_check_output_quad(const vmesh_quad_rec* quad);
bool vmesh_check_output_wedge(const vmesh_wedge_rec* wedge);
bool vmesh_check_output_hexa(const vmesh_hexa_rec* hexa);

// The output pass; returns 1.
int vmesh_store_mesh_on_file();
void vmesh_store_mesh_default();

// Callbacks: each takes the record of its kind (a pool item or a node order entry).
void vmesh_store_node(void* record);
void vmesh_store_simple_node(void* record);
void vmesh_output_node_secondary_classification(vmesh_node_rec* node);
void vmesh_store_linear_edge(void* record);
void vmesh_store_linear_face(void* record);
void vmesh_store_linear_quad(void* record);
void vmesh_store_linear_tetra(void* record);
// A linear tetrahedron with the ids of its four nodes, taken before the node records went.
void vmesh_store_linear_tetra_of(vmesh_tetra_rec* record, const int* node_ids);
// The same for count records in order, four node ids each (a record of id 0 is skipped
// and its ids are not read): the model makes a run of one owner together.
void vmesh_store_linear_tetras_of(vmesh_tetra_rec* const* records, const int* node_ids, int count);
void vmesh_store_linear_pyram(void* record);
void vmesh_store_linear_wedge(void* record);
void vmesh_store_linear_hexa(void* record);
void vmesh_store_quadratic_edge(void* record);
void vmesh_store_quadratic_face(void* record);
void vmesh_store_quadratic_quad(void* record);
void vmesh_store_quadratic_tetra(void* record);
void vmesh_store_quadratic_pyram(void* record);
void vmesh_store_quadratic_wedge(void* record);
void vmesh_store_quadratic_hexa(void* record);

// The edge mid-node ids of the quadratic volume elements, gathered in output order
// (callbacks by kind, after a start that reserves room for that many ids) so that the
// edges can be freed before the elements reach the model; once in use, the volume
// callbacks read them back in the same order instead of looking the edges up. Dropped
// at the end of the pass and by the error end.
void vmesh_gather_volume_midnodes(std::size_t reserve);
void vmesh_gather_tetra_midnodes(void* record);
void vmesh_gather_pyram_midnodes(void* record);
void vmesh_gather_wedge_midnodes(void* record);
void vmesh_gather_hexa_midnodes(void* record);
void vmesh_use_volume_midnodes();
void vmesh_drop_volume_midnodes();

// The facts of an entity that the output hands on: id, property, element group of the
// kind's slot (0 to 3), element and node selection names.
struct vmesh_output_entity_rec {
  int32_t id = 0;
  int32_t property = 0;
  int32_t groups[4] = {};
  const char* elem_prop = nullptr;
  const char* node_prop = nullptr;
};
vmesh_output_entity_rec vmesh_get_output_entity(int type, const void* entity);

// Walks a pool of items (or of pointers) forward from a 1-based position.
void vmesh_step_listing_forward(vmesh_pool_rec* listing, int start, int count, void (*callback)(void*));
// The same backward from a 1-based position over count items.
void vmesh_step_listing_backward(vmesh_pool_rec* listing, int start, int count, void (*callback)(void*));
