// The advancing front that fills a region with linear tetrahedra: the front state shared
// by the generator, the point neighbourhood search, the intersection and spacing tests,
// the local remeshing and the region driver.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree_kept.h"

struct vmesh_region_rec;
struct vmesh_vertex_rec;
struct vmesh_surface_rec;
struct vmesh_patch_rec;
struct vmesh_shell_rec;

// Capacities of the fixed work arrays; filling one ends the run with its message.
constexpr int VMESH_OCTANTS = 2000;
constexpr int VMESH_NEIGHBOUR_NODE = 1000;
constexpr int VMESH_NEIGHBOUR_EDGE = 4000;
constexpr int VMESH_OPPOSITE_NODE = 500;
constexpr int VMESH_TETRA_NUMBER = 1000;
constexpr int VMESH_NODE_NUMBER = 2000;
constexpr int VMESH_EDGE_NUMBER = 2000;
constexpr int VMESH_FACE_NUMBER = 2000;
constexpr int VMESH_REMESH_HISTORY = 500;
constexpr int VMESH_SHARED_NODE = 100;
constexpr int VMESH_NEIGHBOUR_FACE = 2500;
constexpr int VMESH_NEIGHBOUR_QUAD = 2500;

// Front count of a node or edge that is not on the front yet.
constexpr int VMESH_FRONT_FREE = 12345;

// The front face being processed: nodes in side order, edge i opposite node i.
struct vmesh_base_face_rec {
  vmesh_face_rec* face = nullptr;
  vmesh_node_rec* node[3] = {};
  vmesh_edge_rec* edge[3] = {};
  double P[3][3] = {};
};
extern vmesh_base_face_rec vmesh_base_face;

// The state of the front of the current region.
struct vmesh_front_state_rec {
  vmesh_region_rec* region = nullptr;
  int side = 0;
  double meshed_volume = 0.0;
  double size_limit = 0.0;  // the region's SIZE / 0.85
  double progress_step = 0.1;
  // The discretisation's percentage when the region started and the region's share of it.
  double progress_percent = 0.0, progress_share = 0.0;
  int small_size = 0;
  int mapped_boundary = 0;
  int quad_near_face = 0;
  double quad_ratio = 1.0;
  double height_factor = 1.0;
  int intersect_everywhere = 0;
  int spacing = 1;
  int entity_mark = 0;
  int abandoned = 0;
  int moved_point = 0;
  int retry = 0;
  int depth = 0;
  // Counts the generations and remeshes begun: a base face record read before the count
  // moved may no longer match the mesh.
  unsigned mesh_changes = 0;
  int has_pyrams = 0;
  int keep_octree = 0;
  // Base geometry: weighted centre, unit normal, circumcentre and radius, face size,
  // node sizes, edge vectors and lengths, best sphere-centre offset.
  double W[3] = {}, n[3] = {}, C[3] = {};
  double rho = 0.0, G = 0.0;
  double h[3] = {};
  double e[3][3] = {};
  double L[3] = {};
  double best_offset = 0.0;
  // Pyramid generation: the base quadrilateral (its centre in W, its normal in n and its
  // size in G), the reduction factor of the tolerances and the capture factor.
  vmesh_quad_rec* base_quad = nullptr;
  double reduction = 1.0;
  double capture = 1.0;
  int retries = 0;
  int plane_normal = 0;  // the pyramid pass hands the entity's plane normal on in n
  int region_quad = 0;   // 1 while the pyramid pass visits an iso region's own quadrilaterals
  // The region's listings (pools of pointers): nodes, edges, faces, tetrahedra.
  vmesh_pool_rec* nodes = nullptr;
  vmesh_pool_rec* edges = nullptr;
  vmesh_pool_rec* faces = nullptr;
  vmesh_pool_rec* tetras = nullptr;
  vmesh_pool_rec* pyrams = nullptr;
  // An iso region fills only the gap around its hexahedra: their volume and the free
  // faces of the block (pointer listing of quadrilaterals).
  double iso_volume = 0.0;
  vmesh_pool_rec* iso_quads = nullptr;
  // The octant of the step's first ideal point, near the apex, handed to the search it
  // starts (which takes it at once); null otherwise, the search starting from a base node.
  vmesh_octant_rec* ideal_octant = nullptr;
};
extern vmesh_front_state_rec vmesh_front_state;

// A candidate apex of the search.
struct vmesh_neighbour_node_rec {
  vmesh_node_rec* node;
  int hidden;
  int too_close;
  int rejected;
  double offset;
};

// A front edge near the ideal point, found at the node of a candidate record. The tests
// read the edge's ends in its own order from here rather than from the edge; one record
// fills one cache line.
struct alignas(64) vmesh_neighbour_edge_rec {
  vmesh_edge_rec* edge;
  vmesh_neighbour_node_rec* record;
  vmesh_node_rec* other;  // the end that is not the record's node
  int32_t flag;
  int32_t record_first;  // 1 when the record's node is the edge's first
  // The other end less the record's node and its square, summed in the component order:
  // the tests take the edge's vector and length from here, to the bit.
  double d[3];
  double length2;
  // End k of the edge, in the edge's order.
  vmesh_node_rec* node(int k) const { return (k == 0) == (record_first != 0) ? record->node : other; }
};

// The flagged edges of a search, last first: the order every intersection test walks them.
struct vmesh_flagged_edges {
  vmesh_neighbour_edge_rec* at[VMESH_NEIGHBOUR_EDGE];
  int n = 0;
};

// ---- front helpers ----
// 1 when the face is on the front of the current region on the side facing it (either
// side of a face of a fixed entity); the side is returned through side_out.
int vmesh_check_face_on_front(const vmesh_face_rec* face, int* side_out);
// The face's first node that is neither given node; inline, as the front's walks ask at
// every face around an edge.
inline vmesh_node_rec* vmesh_get_face_far_node(const vmesh_face_rec* face, const vmesh_node_rec* a,
                                               const vmesh_node_rec* b) {
  vmesh_node_rec* const* N = face->node;
  if (N[0] != a && N[0] != b) return N[0];
  if (N[1] != a && N[1] != b) return N[1];
  if (N[2] != a && N[2] != b) return N[2];
  return nullptr;
}
// Node in front of the base plane by the search's rule.
int vmesh_check_point_in_triangle(const double U[3], const double X[3], const double Y[3], const double Z[3],
                                  const double n[3]);
// The owner entity of a face, edge or node for the messages (the region for region items).
int vmesh_get_owner_id(int type, const void* entity);

// The far nodes of faces of at least two of the four edges that lie more than distance
// above the plane through the base centre W with the base normal n; the count is returned.
int vmesh_get_shared_nodes(vmesh_edge_rec* const edges[4], double distance, vmesh_node_rec** nodes_out);

// Region preparation: front counts of the boundary items and the enclosed volume.
double vmesh_get_region_boundary_measures(vmesh_region_rec* region);

// ---- neighbourhood marks of the model entities around a base face or quadrilateral ----
// Value 1 sets, 0 clears; only entities that bound the current region are marked, and the
// entity-mark flag of the front state becomes 1 when one is set.
void vmesh_mark_node_owner(vmesh_node_rec* node, int value);
void vmesh_mark_edge_owner(vmesh_edge_rec* edge, int value);
void vmesh_mark_face_owner(vmesh_face_rec* face, int value);
void vmesh_mark_quad_owner(vmesh_quad_rec* quad, int value);
void vmesh_mark_vertex_neighbourhood(vmesh_vertex_rec* vertex, int value);
void vmesh_mark_curve(vmesh_curve_rec* curve, int value);
void vmesh_mark_curve_neighbourhood(vmesh_curve_rec* curve, vmesh_vertex_rec* restricting, int value);
void vmesh_mark_surface_neighbourhood(vmesh_surface_rec* surface, vmesh_curve_rec* restricting, int value);
void vmesh_mark_patch_neighbourhood(vmesh_patch_rec* patch, vmesh_curve_rec* restricting, int value);
void vmesh_mark_shell_neighbourhood(vmesh_shell_rec* shell, vmesh_curve_rec* restricting, int value);
// The neighbourhood mark of an owner (kind and entity; a vertex through its physical
// parent); 0 for the region and for no owner.
int vmesh_get_owner_mark(int type, const void* entity);
// 1 when the owner's related entities (coinciding vertices of a vertex, coinciding curves
// of a curve, coinciding surfaces, patches and shells of a surface, patch or shell) hold
// one that is not marked; with bounding set, only those that bound the current region count.
int vmesh_check_owner_related_unmarked(int type, const void* entity, int bounding);
// Marks (value 1) or clears (0) the owners of a face, its three edges and its three nodes,
// or of a quadrilateral, its four edges and its four nodes, in this order.
void vmesh_mark_base_face_neighbourhood(vmesh_face_rec* face, vmesh_edge_rec* const edges[3],
                                        vmesh_node_rec* const nodes[3], int value);
void vmesh_mark_base_quad_neighbourhood(vmesh_quad_rec* quad, vmesh_edge_rec* const edges[4],
                                        vmesh_node_rec* const nodes[4], int value);

// ---- neighbour nodes across the base edges ----
vmesh_node_rec* vmesh_get_neighbour_node(int i, double normal_out[3], vmesh_face_rec** face_out, double* cosine);

// ---- intersection and spacing tests ----
vmesh_neighbour_edge_rec* vmesh_find_segment_face_intersection(vmesh_node_rec* X, vmesh_node_rec* Y,
                                                               const double S[3], vmesh_neighbour_edge_rec* edges,
                                                               int count);
vmesh_neighbour_edge_rec* vmesh_check_edge_face_intersection(vmesh_node_rec* X, vmesh_node_rec* Y, const double S[3],
                                                             vmesh_face_rec* F0, vmesh_neighbour_edge_rec* edges,
                                                             int count);
vmesh_neighbour_edge_rec* vmesh_find_triangle_edge_intersection(vmesh_node_rec* X1, vmesh_node_rec* X2,
                                                                vmesh_node_rec* Z, const double S[3],
                                                                const double n[3], vmesh_neighbour_edge_rec* edges,
                                                                int count);
vmesh_neighbour_edge_rec* vmesh_check_tetra_intersection(vmesh_node_rec* const Nb[3], vmesh_face_rec* const Fb[3],
                                                         const double m[3][3], vmesh_node_rec* V, const double S[3],
                                                         vmesh_neighbour_edge_rec* edges, int count);
// The same tests over a list taken when the edges were flagged.
vmesh_neighbour_edge_rec* vmesh_find_triangle_edge_intersection(vmesh_node_rec* X1, vmesh_node_rec* X2,
                                                                vmesh_node_rec* Z, const double S[3],
                                                                const double n[3], const vmesh_flagged_edges& live);
vmesh_neighbour_edge_rec* vmesh_check_tetra_intersection(vmesh_node_rec* const Nb[3], vmesh_face_rec* const Fb[3],
                                                         const double m[3][3], vmesh_node_rec* V, const double S[3],
                                                         const vmesh_flagged_edges& live);
int vmesh_check_tetra_node_spacing(vmesh_node_rec* const Nb[3], const double m[3][3], vmesh_node_rec* V,
                                   const double S[3], vmesh_node_rec* const* nodes, int count);
int vmesh_check_tetra_edge_node_spacing(const double d[3], const double M[3], double l2, vmesh_node_rec* const* nodes,
                                        int count);
int vmesh_check_tetra_face_node_spacing(const double M0[3], const double M1[3], const double M2[3], double a0,
                                        double a1, double a2, vmesh_node_rec* const* nodes, int count);

// ---- pyramid validity (1: the apex is invalid; auxiliary tests: 1 when the property holds) ----
int vmesh_check_pyram(vmesh_node_rec* A, vmesh_node_rec* B, vmesh_node_rec* C, vmesh_node_rec* D, vmesh_node_rec* V,
                      const double P[3], double sigma, vmesh_node_rec* const* nodes, int node_count,
                      vmesh_edge_rec* const* edges, int edge_count, vmesh_face_rec* const* faces, int face_count,
                      vmesh_quad_rec* const* quads, int quad_count);
int vmesh_check_pyram_front_edges(vmesh_node_rec* const base[4], vmesh_node_rec* V, const double P[3],
                                  vmesh_edge_rec* const* edges, int count);
int vmesh_check_pyram_edge_edge_spacing(vmesh_node_rec* X, vmesh_node_rec* V, const double P[3],
                                        vmesh_edge_rec* const* edges, int count);
int vmesh_check_pyram_face_edge_intersection(vmesh_node_rec* X1, vmesh_node_rec* X2, vmesh_node_rec* V,
                                             const double P[3], vmesh_edge_rec* const* edges, int count);
int vmesh_check_pyram_front_faces(vmesh_node_rec* V, const double P[3], vmesh_face_rec* const* faces, int count);
int vmesh_check_pyram_edge_face_intersection(const double P[3], const vmesh_face_rec* F);
int vmesh_check_pyram_front_quads(vmesh_node_rec* V, const double P[3], vmesh_quad_rec* const* quads, int count);
int vmesh_check_pyram_edge_quad_intersection(const double P[3], const vmesh_quad_rec* R);
int vmesh_check_pyram_free_node_inclusion(vmesh_node_rec* const base[4], vmesh_node_rec* V, const double P[3],
                                          vmesh_node_rec* const* nodes, int count);
int vmesh_check_pyram_front_nodes(vmesh_node_rec* const base[4], vmesh_node_rec* V, const double P[3],
                                  vmesh_node_rec* const* nodes, int count);
int vmesh_check_pyram_edge_node_spacing(const double X[3], const double P[3], vmesh_node_rec* V,
                                        vmesh_node_rec* const* nodes, int count);
int vmesh_check_pyram_face_node_spacing(const double X1[3], const double X2[3], const double P[3], vmesh_node_rec* V,
                                        vmesh_node_rec* const* nodes, int count);
int vmesh_check_pyram_node_edge_spacing(const double P[3], vmesh_edge_rec* const* edges, int count);
int vmesh_check_pyram_node_face_spacing(const double P[3], double x, vmesh_face_rec* const* faces, int count);
int vmesh_check_pyram_node_quad_spacing(const double P[3], double x, vmesh_quad_rec* const* quads, int count);
int vmesh_check_shared_node_face_tilt(const vmesh_edge_rec* E, const vmesh_node_rec* Y, double d, double h2);
int vmesh_check_quad_diagonal_node(const vmesh_node_rec* Y, const vmesh_quad_rec* Q);
int vmesh_check_pyram_apex_tilt(const double Y[3], const double X1[3], const double X2[3], double d, double d_before,
                                double d_after, double h2);

// ---- generation, search, remeshing, driver ----
void vmesh_generate_tetra(void* face_slot, void* user);
void vmesh_generate_pyram(void* quad_slot, void* user);
// The size field around an ideal apex in octant O follows the region's SIZE; next to
// mapped quadrilaterals (mapped set) it follows their size M instead.
void vmesh_adapt_front_octree(vmesh_octant_rec* O, int mapped, double M);
// 1 when the owner (kind and entity) is a surface, patch or shell meshed by mapping.
int vmesh_is_mapped_owner(int type, const void* entity);
// Pyramids on every quadrilateral that bounds the region or is fixed in it.
void vmesh_generate_region_pyrams();
vmesh_node_rec* vmesh_search_region_point_neighbourhood(double P[3], double H);
vmesh_neighbour_node_rec* vmesh_select_best_candidate(vmesh_neighbour_node_rec* start, vmesh_neighbour_node_rec* records,
                                                      int count);
void vmesh_remesh_local_neighbourhood(vmesh_tetra_rec** tetras, int count, double radius2, int remove_mode,
                                      int forward);
// Empties the history of remeshing states (a new run).
void vmesh_reset_remesh_history();
// Meshes the current region (vmesh_front_state.region) with the listings set in the front
// state; the boundary faces come from the region's boundary and fixed surfaces and patches.
void vmesh_discretize_region_tetra();

// ---- tetra fixing of a region mesh ----
// The most tetrahedra around the edge split by a node insertion besides the one fixed.
constexpr int VMESH_MAX_TETRAS = 10;
// The region being fixed and the quality every tetrahedron a transformation makes must
// exceed (the quality of the tetrahedron being fixed; 0 during chained removals).
extern vmesh_region_rec* vmesh_fix_region;
extern double vmesh_fix_threshold;
// 1 when an edge at the node may be removed: more than four edges, or a node on the
// boundary of the fixed region.
int vmesh_check_node_edge_removal(vmesh_node_rec* node);
// One fixing pass over the tetras the region has when it starts (a pointer listing in the
// region's mesh side), first to last or last to first.
void vmesh_fix_region_tetras_forward(vmesh_region_rec* region);
void vmesh_fix_region_tetras_backward(vmesh_region_rec* region);
void vmesh_fix_region_tetra(void* slot);
// The transformations: 1 when the mesh changed, 0 with nothing changed. The tetra T is
// the one being fixed; the other records of the cluster are found from it.
// 3->2: T's edge c1-c2 with exactly three tetras around it.
int vmesh_swap_edge_3_2(vmesh_tetra_rec* T, vmesh_node_rec* c1, vmesh_node_rec* c2);
// 2->3: T's face opposite its node a and the tetra beyond it.
int vmesh_swap_face_2_3(vmesh_tetra_rec* T, vmesh_node_rec* a);
// 4->1: T's node x with exactly four tetras around it.
int vmesh_remove_node_4_1(vmesh_tetra_rec* T, vmesh_node_rec* x);
// 4->4 and 5->6: T's edge with exactly four or five tetras around it.
int vmesh_swap_edge_4_4(vmesh_tetra_rec* T, vmesh_node_rec* d, vmesh_node_rec* e);
int vmesh_swap_edge_5_6(vmesh_tetra_rec* T, vmesh_node_rec* h, vmesh_node_rec* l);
// A new node on T's edge d-e near T's opposite edge; every tetra around d-e split in two.
int vmesh_insert_node(vmesh_tetra_rec* T, vmesh_node_rec* d, vmesh_node_rec* e);
