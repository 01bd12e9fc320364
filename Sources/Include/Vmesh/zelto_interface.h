// The output hooks through which the mesher, the macro-elements and the selection
// copies hand nodes, elements and named id lists to the current finite-element model.
#pragma once

#include <cstdint>
#include <string>

class ZKFEModel;

// What a pyramid hands the hooks before it is transferred.
struct zelto_pyramid_rec {
  int id = 0;
  int region_id = 0;
  int region_property = 0;
  const char* region_elem_property = nullptr;
};

// What the hooks keep between calls (one per process, never reset).
struct zelto_output_state_rec {
  int entity_kind = 0;      // 0 vertex, 1 curve, 2 surface, 3 region, 4 patch, 5 shell, 6 interface
  int entity_id = 0;
  int entity_property = 0;
  int item_id = 0;          // node or element being transferred
  int elem_property = 0;    // input id of the element group receiving the elements
  int output_kind = 0;      // 1 header, 2 node, 3 edge ... 9 hexahedron
  int incidences[29] = {};  // [0] count, then the node ids, then 0
  int failed = 0;
  int progress_count = 0, progress_total = 0;
  const zelto_pyramid_rec* pyramid = nullptr;
  int node_hint = -1, element_hint = -1, group_hint = -1;
  // Nodes and elements an announced mesh still has to hand over: room for them is made
  // at once, so that a hand-over moves every array of the model at most once.
  int nodes_to_come = 0, elements_to_come = 0;
  int in_mesh_output = 0;  // from the mesh header to the end of its hand-over
  // Elements of the hand-over naming each node, by node id (see zelto_output_node_uses).
  const int32_t* node_uses = nullptr;
  int node_use_count = 0;
};
extern zelto_output_state_rec zelto_output_state;

void zelto_output_mesh_header(int type, int a, int b);
// The end of the hand-over the header began, also when an error ends it.
void zelto_output_mesh_end();
void zelto_output_tria_tetra_mesh_counts(int nodes, int edges, int trias, int tetras);
void zelto_output_quad_hexa_mesh_counts(int nodes, int edges, int quads, int hexas);
void zelto_output_mixed_mesh_counts(int nodes, int edges, int trias, int quads, int tetras, int pyrams, int wedges,
                                    int hexas);

// How many elements of the announced mesh name each node: uses[id - 1] for the node ids 1
// to count, read as the nodes come until the next call (null: not counted) or the end of
// the hand-over. A node's cell takes room for them all at once.
void zelto_output_node_uses(const int32_t* uses, int count);
// Creates or updates the node; its internal index.
int zelto_output_node(int id, double x, double y, double z);
void zelto_set_output_entity(int16_t kind, int id, int property);
void zelto_set_output_elemprop(int property);
// The progress step that zelto_set_output_elemprop makes, alone.
void zelto_count_output_element();
void zelto_set_output_pyram(const zelto_pyramid_rec* pyramid);
// The element of the incidence buffer in the group of input id g (0: the group of the
// previous creation under a new id); its internal index, 0 on failure.
int zelto_create_fe_element(int g);
// Binds element `id` in the group at internal index `group` to the node ids, without
// checks: its position in the group's element array.
int zelto_bind_fe_element(ZKFEModel& model, int group, int id, const int* nodes, int n);
int zelto_add_selection_id(const char* name, int id, int unique);
// A list-name format of the input applied to one id.
std::string zelto_format_list_name(const char* format, int id);
void zelto_add_elem_to_selection(int id, const char* name);
void zelto_add_node_to_selection(int id, const char* name);
extern "C" void set_vmesh_static_fem_data(int32_t item_id, int32_t elem_property, int32_t output_kind);

// Element creators: the element id, then the node ids in the mesher's order.
int zelto_output_linear_edge(int id, int n1, int n2);
int zelto_output_quadratic_edge(int id, int n1, int n2, int n3);
int zelto_output_linear_face(int id, const int* n);
int zelto_output_quadratic_face(int id, const int* n);
int zelto_output_quadratic_face_bubble(int id, const int* n);
int zelto_output_linear_quad(int id, const int* n);
int zelto_output_quadratic_quad(int id, const int* n);
int zelto_output_quadratic_quad_bubble(int id, const int* n);
int zelto_output_linear_tetra(int id, const int* n);
// Linear tetrahedra of the group of input id g in a hand-over: count ascending ids, four
// node ids each, made together once an element of the group went through every check of
// zelto_create_fe_element. How many were made: count, or 0 (nothing changed; they go one
// by one through zelto_output_linear_tetra then).
int zelto_output_linear_tetras(int g, const int* ids, const int* nodes, int count);
// The state that the creation of tetrahedron `id` of element property `property` on those
// nodes leaves for its announcement, for each tetrahedron that zelto_output_linear_tetras
// made (its progress step not made).
void zelto_made_linear_tetra(int property, int id, const int* nodes);
// For tetrahedra ids[0..count) on nodes[4 k..4 k + 4) that zelto_output_linear_tetras
// made, in order: zelto_made_linear_tetra, zelto_set_output_entity(kind, entity_id,
// entity_property) and zelto_add_elem_to_selection(id, selection) of each (their progress
// steps not made).
void zelto_announce_linear_tetras(int property, const int* ids, const int* nodes, int count, int16_t kind,
                                  int entity_id, int entity_property, const char* selection);
int zelto_output_quadratic_tetra(int id, const int* n);
int zelto_output_quadratic_tetra_bubble(int id, const int* n);
int zelto_output_linear_wedge(int id, const int* n);
int zelto_output_quadratic_wedge(int id, const int* n);
int zelto_output_quadratic_wedge_bubble(int id, const int* n);
int zelto_output_linear_hexa(int id, const int* n);
int zelto_output_quadratic_hexa(int id, const int* n);
int zelto_output_hexa_26(int id, const int* n);
int zelto_output_quadratic_hexa_bubble(int id, const int* n);
int zelto_output_linear_pyram(int id, const int* n);
int zelto_output_quadratic_pyram(int id, const int* n);
int zelto_output_quadratic_pyram_bubble(int id, const int* n);

// Data the finite-element model has no use for.
void zelto_output_node_curve_param(double t);
void zelto_output_node_tangent(double x, double y, double z);
void zelto_output_node_surface_params(double u, double v);
void zelto_output_node_normal(double x, double y, double z);
void zelto_output_node_sec_classification(int count);
void zelto_output_elem_property(int16_t property);
// Neighbour element ids in the kind's side order, and boundary entities: the faces' ids,
// type codes and properties, then the edges' curve ids and properties.
void zelto_output_face_neighbours(const int* ids);
void zelto_output_quad_neighbours(const int* ids);
void zelto_output_tetra_neighbours(const int* ids);
void zelto_output_pyram_neighbours(const int* ids);
void zelto_output_wedge_neighbours(const int* ids);
void zelto_output_hexa_neighbours(const int* ids);
void zelto_output_face_boundary(const int* face_ids, const int16_t* face_types, const int* face_props,
                                const int* edge_ids, const int* edge_props);
void zelto_output_quad_boundary(const int* face_ids, const int16_t* face_types, const int* face_props,
                                const int* edge_ids, const int* edge_props);
void zelto_output_tetra_boundary(const int* face_ids, const int16_t* face_types, const int* face_props,
                                 const int* edge_ids, const int* edge_props);
void zelto_output_pyram_boundary(const int* face_ids, const int16_t* face_types, const int* face_props,
                                 const int* edge_ids, const int* edge_props);
void zelto_output_wedge_boundary(const int* face_ids, const int16_t* face_types, const int* face_props,
                                 const int* edge_ids, const int* edge_props);
void zelto_output_hexa_boundary(const int* face_ids, const int16_t* face_types, const int* face_props,
                                const int* edge_ids, const int* edge_props);

// The n Bernstein polynomials of degree n - 1 at t (n >= 1) into out[0 .. n-1].
void vmesh_get_bernstein_basis(int n, double t, double* out);
