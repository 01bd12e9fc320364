// NURBS curves of the mesher: the curve record, the curve side of the mesher's state,
// creation, lookup, parent chains, evaluation, integrals and the binary stream record.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_geometry.h"
#include "Vmesh/vmesh_registry.h"

struct vmesh_curve_rec;
struct vmesh_region_rec;
struct vmesh_interval_rec;

// A curve fixed to a portion [t0, t1] of a parent curve.
struct vmesh_parent_curve_rec {
  vmesh_curve_rec* curve = nullptr;
  double t0 = 0.0, t1 = 1.0;
};

// A curve fixed to a surface: the (u, v) of its start and of its end.
struct vmesh_parent_surface_rec {
  vmesh_surface_rec* surface = nullptr;
  double uA = 0.0, vA = 0.0, uB = 0.0, vB = 0.0;
};

// The curve's polygon refined to the knots of a surface side it bounds.
struct vmesh_surface_polygon_rec {
  vmesh_ctrl_point_rec** points = nullptr;
  vmesh_surface_rec* surface = nullptr;
  int16_t side = 0;
};

// A rational B-spline between two vertices with its meshing requests and relations.
// Knots are clamped and normalised to [0, 1]; polygon[k] is the polygon raised to
// degree + k (null while not built); flags hold 1 or 0.
struct vmesh_curve_rec {
  int32_t id = 0;
  int32_t property = 0;
  int32_t input_count = 0;
  int32_t count = 0;
  int16_t degree = 0;
  double t_start = 0.0, t_end = 1.0;
  int16_t spans = 1;
  int16_t knot_count = 0;
  int16_t ctrl_count = 0;
  int16_t* multiplicity = nullptr;
  double* knots = nullptr;
  int16_t span_samples = 0;
  float size = 0.0f;
  float rate = 0.0f;
  float density = 0.0f;
  float nosplit = 1.0f;
  float factor = 1.0f;
  uint32_t spare_word = 0;
  float mesh_length = 0.0f;
  float smear_cos = 0.70710677f, swap_cos = 0.70710677f;
  uint32_t spare_word2 = 0;
  int16_t mark = 0;
  int32_t slave = 0, master = 0, noslave = 0, nomaster = 0;
  int32_t fixed = 0;
  int32_t hidden = 0;
  int32_t swap = 0, smear = 0;
  int32_t is_virtual = 0;  // VIRTUAL
  int32_t size_driven = 0;
  int32_t reversed = 0;
  int32_t collapsed = 0;
  int32_t discretized = 0;
  int32_t side_mark_a = 0, side_mark_b = 0;
  int32_t straight = 0;
  float attraction = 0.0f;  // factor of the attraction being applied, negated while active
  int32_t equidistant = 0;
  int32_t output_nodes = 0, output_elems = 1;
  int32_t output_bassoc = 0;
  int32_t output_faces = 0;  // a merged master edge took faces whose elements are output
  int32_t straight_exempt = 0;
  int32_t negative_weight = 0;
  double box[6] = {};
  double direction[3] = {};
  vmesh_ctrl_point_rec*** polygon = nullptr;  // 16 - degree levels
  vmesh_list_rec* surface_polygons = nullptr;  // of vmesh_surface_polygon_rec
  vmesh_vertex_rec* vertex1 = nullptr;
  vmesh_vertex_rec* vertex2 = nullptr;
  vmesh_region_rec* region = nullptr;
  vmesh_list_rec* inner_patches = nullptr;
  vmesh_list_rec* inner_shells = nullptr;
  vmesh_parent_curve_rec* parent_curve = nullptr;
  vmesh_parent_surface_rec* parent_surface = nullptr;
  vmesh_list_rec* bounded_surfaces = nullptr;
  vmesh_list_rec* bounded_patches = nullptr;
  vmesh_list_rec* bounded_shells = nullptr;
  vmesh_list_rec* subcurves = nullptr;
  vmesh_list_rec* fixed_vertices = nullptr;
  vmesh_list_rec* fixed_vertices_up = nullptr;
  vmesh_list_rec* fixed_vertices_down = nullptr;
  vmesh_list_rec* fixed_vertices_other = nullptr;
  vmesh_list_rec* duplicates = nullptr;
  int32_t assigned_count = 0;
  int32_t mapped_side_uses = 0;
  int32_t component_flag = 0;
  int32_t free_side = 0;
  vmesh_interval_rec* interval = nullptr;
  vmesh_list_rec* components = nullptr;
  float estimated_count = 0.0f;
  float transition_f2c = 0.0f, transition_c2f = 0.0f;
  int32_t sample_count = 0;
  double* sample_params = nullptr;
  double* sample_sizes = nullptr;
  vmesh_curve_rec* mirror_curve = nullptr;
  int16_t mirrored_by = 0;
  int32_t mirror = 0;
  int32_t mirror_weak = 0, mirror_simple = 0, mirror_octree = 0;
  int32_t mirror_simple_in_effect = 0;
  int32_t mirror_octree_given = 0;
  vmesh_list_rec* depends_on[VMESH_KIND_COUNT] = {};
  vmesh_list_rec* dependents[VMESH_KIND_COUNT] = {};
  int32_t elem_group = 0;
  char* node_prop = nullptr;
  char* elem_prop = nullptr;
  vmesh_list_rec* coinciding = nullptr;
};

// The mesher's state block (one per process), curve side and what the curves read of
// the rest.
struct vmesh_model_rec {
  vmesh_registry_rec registry;  // first: its address is handed out
  int32_t hash_size = 1;         // 1: no hashing
  double eps = 1e-5, eps2 = 1e-10, eps3 = 1e-15;
  double relative_tolerance = 1e-14;  // 0.1 to the fourteenth power, set before the run
  double model_box[6] = {};
  double model_size = 0.0;
  // Defaults copied into new curves (options -c, -t, -A, -J).
  double default_rate = 0.0;
  double default_density = 0.0;
  int32_t default_bassoc = 1;
  double default_f2c = 0.0, default_c2f = 0.0;
  // Entities shown with an error, and the error marker (position, size, flag).
  vmesh_list_rec* error_vertices = nullptr;
  vmesh_list_rec* error_curves = nullptr;
  vmesh_list_rec* error_surfaces = nullptr;
  vmesh_list_rec* error_patches = nullptr;
  vmesh_list_rec* error_shells = nullptr;
  vmesh_list_rec* error_regions = nullptr;
  vmesh_list_rec* error_interfaces = nullptr;
  vmesh_list_rec* error_nodes = nullptr;
  vmesh_list_rec* error_edges = nullptr;
  vmesh_list_rec* error_faces = nullptr;
  vmesh_list_rec* error_quads = nullptr;
  double error_marker[4] = {};
  int32_t error_marker_flag = 0;
  double marker_size = 0.0;
  int32_t run_terminating = 0;
  int32_t model_teardown = 0;
  int32_t stream_reading = 0;
  int32_t option_H_flag = 1;  // cleared by option -H
  int32_t include_virtual = 0;  // option -V
  // Recursion counters of the integrals: minimum and current depth.
  int32_t length_min_depth = 0, length_depth = 0, count_min_depth = 0, count_depth = 0;
};
extern vmesh_model_rec vmesh_model;

// Creation, insertion into the model's lists and destruction.
void vmesh_preallocate_curves(int max_id);
vmesh_curve_rec* vmesh_create_curve(int id);
// Registration into the model and its reverse (the record stays).
void vmesh_insert_curve(vmesh_curve_rec* curve);
void vmesh_unlink_curve(vmesh_curve_rec* curve);
// Removes the curve after every entity that depends on it.
void vmesh_remove_curve(vmesh_curve_rec* curve, void* user);
void vmesh_create_curve_ctrl_polygon(vmesh_curve_rec* curve);
void vmesh_interpolate_curve_ctrl_point_sizes(vmesh_curve_rec* curve, const int* given);
void vmesh_destroy_curve(vmesh_curve_rec* curve);
void vmesh_reset_curve_discretization(vmesh_curve_rec* curve);
// Frees every curve record and empties the curve tables.
void vmesh_destroy_all_curves();

// Lookup and input order.
vmesh_curve_rec* vmesh_get_curve_by_id(int id);
vmesh_curve_rec* vmesh_lookup_curve(int id);
vmesh_curve_rec* vmesh_get_next_curve(vmesh_curve_rec* curve, int wrap);
vmesh_curve_rec* vmesh_get_prev_curve(vmesh_curve_rec* curve, int wrap);

// Parent chains.
vmesh_curve_rec* vmesh_get_root_curve(vmesh_curve_rec* curve);
vmesh_curve_rec* vmesh_get_physical_parent_curve(vmesh_curve_rec* curve);
vmesh_curve_rec* vmesh_get_top_physical_curve(vmesh_curve_rec* curve);
vmesh_curve_rec* vmesh_get_common_root_curve(vmesh_curve_rec* a, vmesh_curve_rec* b);
vmesh_curve_rec* vmesh_get_common_physical_curve(vmesh_curve_rec* a, vmesh_curve_rec* b);
// The curves of the list that no longer bound any surface, patch or shell, and their
// physical parents likewise, drive no mesh size.
void vmesh_release_bounding_curves(vmesh_list_rec* curves);
int vmesh_check_curve_identity(vmesh_curve_rec* a, vmesh_curve_rec* b);
int vmesh_check_subcurve_overlap(vmesh_curve_rec* a, vmesh_curve_rec* b);
int vmesh_check_curve_ancestor(vmesh_curve_rec* curve, vmesh_curve_rec* other);

// Evaluation at the normalised parameter t on the curve's own polygon.
double vmesh_get_curve_point(const vmesh_curve_rec* curve, double t, double P[3]);
double vmesh_get_curve_weight(const vmesh_curve_rec* curve, double t);
double vmesh_get_curve_point_size(const vmesh_curve_rec* curve, double t);
void vmesh_get_curve_derivative(const vmesh_curve_rec* curve, double t, double D[3]);
void vmesh_get_curve_derivatives(const vmesh_curve_rec* curve, double t, double C[3], double D1[3], double D2[3]);
double vmesh_get_curve_tangent(const vmesh_curve_rec* curve, double t, double T[3]);
int vmesh_get_curve_unit_tangent(const vmesh_curve_rec* curve, double t, double T[3]);
double vmesh_get_curve_curvature(const vmesh_curve_rec* curve, double t);
void vmesh_get_curve_box(vmesh_curve_rec* curve, double box[6]);
double vmesh_refine_curve_coordinate_extremum(const vmesh_curve_rec* curve, double t, double h, double c, int k,
                                              int dir, double P[3]);

// The curve drawn by the post-processor's drawing object through its own evaluation,
// with its control polygon (x, y, z, weight) and its id as the label.
class ZKVMESHPostProcess;
void vmesh_draw_curve(ZKVMESHPostProcess* drawer, vmesh_curve_rec* curve, int flags);

// Arc length between parameters a < b.
double vmesh_get_subcurve_length(vmesh_curve_rec* curve, double a, double b);
// The expected number of elements between a < b, the integral of ds / h over the
// octree's size field (0 without an octree), and the smallest over the largest size met
// along the curve (1 without an octree).
double vmesh_get_subcurve_element_count(vmesh_curve_rec* curve, double a, double b);
double vmesh_get_curve_size_ratio(vmesh_curve_rec* curve);

// Polygons raised to degree q (level q - degree), built once and kept.
void vmesh_expand_curve_ctrl_polygon(vmesh_curve_rec* curve, int q);
// The child becomes the portion [a, b] of the parent, refined to its own knots. mode 0:
// the degree is chosen; 1: the child keeps its degree; other: the parent's degree.
void vmesh_extract_curve_subcurve(vmesh_curve_rec* parent, vmesh_curve_rec* child, double a, double b, int mode);
// The same on the surface's iso-curve in u at the fixed v (in v at the fixed u).
void vmesh_extract_surface_u_subcurve(const vmesh_surface_rec* surface, vmesh_curve_rec* child, double v, double a,
                                      double b, int mode);
void vmesh_extract_surface_v_subcurve(const vmesh_surface_rec* surface, vmesh_curve_rec* child, double u, double a,
                                      double b, int mode);

// The curve on a side of the surface gets a polygon refined to the surface's knots
// along that side (kept in its surface polygons) when it lacks some of them.
void vmesh_refine_curve_ctrl_polygon_surface(vmesh_surface_rec* surface, int side);
// 1 and the (u, v) of the curve's start and end on the surface; 0 when the curve does
// not lie on it as a side, a portion of a side or a curve fixed to it.
int vmesh_get_surface_curve_uv(const vmesh_surface_rec* surface, vmesh_curve_rec* curve, double uv[4]);
// The same through the physical parents: no walk passes from a virtual curve to a physical one.
int vmesh_get_surface_curve_uv_physical(const vmesh_surface_rec* surface, vmesh_curve_rec* curve, double uv[4]);

// Checks: collapse, straightness and matching control polygons.
int vmesh_check_curve_collapse(vmesh_curve_rec* curve);
int vmesh_check_curve_straightness(vmesh_curve_rec* curve);
int vmesh_check_curve_geometry_similarity(vmesh_curve_rec* a, vmesh_curve_rec* b);
// Ends the run (4147) at a corner of the curve on a knot that carries no vertex.
void vmesh_check_curve_continuity(vmesh_curve_rec* curve);
// 1 and the vertex's parameter on the curve: an end vertex, or through the chain of
// curves the vertex is fixed to and their parent intervals; 0 when it is not on it.
int vmesh_search_curve_vertex_t(const vmesh_curve_rec* curve, const vmesh_vertex_rec* vertex, double* t);

// Binary stream records.
void vmesh_write_curve_to_file(const vmesh_curve_rec* curve);
void vmesh_read_curve_from_file(vmesh_curve_rec* curve);
void vmesh_write_curve_list_to_file(const vmesh_list_rec* list);
void vmesh_read_curve_list_from_file(vmesh_list_rec** list);
