// NURBS surfaces of the mesher: the surface record over the parameter square [0, 1]^2,
// its life in the model's surface tables, the control net assembled from the boundary
// curves, evaluation, the geometric checks, sub-surfaces and the binary stream record.
//
// Corners and sides: corner i lies at (0, 0), (0, 1), (1, 1), (1, 0) for i = 0 .. 3;
// curve 0 runs along u at v = 0, curve 1 along v at u = 0, curve 2 along u at v = 1,
// curve 3 along v at u = 1; corner i lies between curves i and i + 1 (mod 4).
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_registry.h"

struct vmesh_ctrl_point_rec;
struct vmesh_vertex_rec;
struct vmesh_curve_rec;
struct vmesh_region_rec;
struct vmesh_list_rec;
struct vmesh_pool_rec;
struct vmesh_surface_rec;

// A surface and a parameter box on it (the parent of a fixed surface).
struct vmesh_surface_box_rec {
  vmesh_surface_rec* surface = nullptr;
  double u_min = 0.0, v_min = 0.0, u_max = 1.0, v_max = 1.0;
};

// An attraction set: the factor plus 1, the kind of the listed entities (0 vertices,
// 1 curves) and the entities.
struct vmesh_attraction_rec {
  float factor = 0.0f;
  int32_t kind = 0;
  vmesh_list_rec* list = nullptr;
};

// The net is row after row: point (i, j), i along u, j along v, at j * ctrl_count_u + i.
// Row 0, column 0, the last row and the last column are the polygons of curves 0, 1, 2
// and 3 (shared with them); only the interior points belong to the surface.
struct vmesh_surface_rec {
  int32_t id = 0;
  int32_t property = 0;
  int16_t degree_u = 0, degree_v = 0;
  double u_start = 0.0, v_start = 0.0, u_end = 1.0, v_end = 1.0;
  int16_t spans_u = 1, spans_v = 1;
  int16_t knot_count_u = 0, knot_count_v = 0;
  int16_t ctrl_count_u = 0, ctrl_count_v = 0;
  int16_t* multiplicity_u = nullptr;
  int16_t* multiplicity_v = nullptr;
  double* knots_u = nullptr;
  double* knots_v = nullptr;
  int16_t sampling_u = 0, sampling_v = 0;
  float size = 0.0f;
  float rate = 0.0f;
  float factor = 1.0f;
  float attraction = 0.0f;
  int32_t mesh_state = 0;
  int16_t diagonal = 0;
  double diagonal_point[3] = {};
  int32_t aux_flag_a = 0;
  int64_t work_mesh = 0;
  int16_t work_mark = 0;
  int32_t hole = 0, slave = 0, master = 0, noslave = 0, nomaster = 0, fixed = 0, hidden = 0;
  int32_t is_virtual = 0;  // VIRTUAL
  int32_t bounds_region = 0;
  int32_t work_flag = 0;
  int32_t discretized = 0;
  int32_t inner_claim = 0, outer_claim = 0;
  int32_t planar = 0;
  int32_t check_flag_a = 0, check_flag_b = 0;
  int32_t equidistant = 0;
  int32_t output_nodes = 0, output_elems = 1, output_bassoc = 1;
  int32_t aux_flag_b = 0;
  int32_t quad = 0, mapped = 0;
  int32_t extrusion_base = 0, extrusion_top = 0;  // marks of an extruded region's base and top
  int32_t smoothness_exempt = 0;
  int32_t negative_weight = 0;
  vmesh_curve_rec* lcs_curve1 = nullptr;
  vmesh_curve_rec* lcs_curve2 = nullptr;
  int32_t orientation_reversed = 0;  // the mapped grid was mirrored to honour the LCS
  float work_size = 0.0f;
  void* work_refs[4] = {};
  double extent[6] = {};
  double plane_normal[3] = {};
  vmesh_ctrl_point_rec** ctrl_net = nullptr;
  vmesh_vertex_rec* vertex[4] = {};
  vmesh_curve_rec* curve[4] = {};
  int32_t reversed[4] = {};
  vmesh_region_rec* outer_region = nullptr;
  vmesh_region_rec* inner_region = nullptr;
  vmesh_surface_box_rec* parent = nullptr;
  vmesh_list_rec* fixed_vertices = nullptr;
  vmesh_list_rec* fixed_curves = nullptr;
  vmesh_list_rec* fixed_surfaces = nullptr;
  vmesh_list_rec* fixed_shells = nullptr;
  vmesh_list_rec* attraction_list = nullptr;  // of vmesh_attraction_rec
  vmesh_list_rec* duplicates = nullptr;
  vmesh_surface_rec* mirror_surface = nullptr;
  int16_t work_mirror = 0;
  int32_t mirror = 0, mirror_weak = 0, mirror_simple = 0;
  int32_t work_mirror_flag = 0;
  int32_t mirror_octree = 0, mirror_octree_given = 0;
  int32_t work_octree_flag = 0;
  int32_t mirror_smooth = -1;
  vmesh_list_rec* depends_on[VMESH_KIND_COUNT] = {};
  vmesh_list_rec* dependents[VMESH_KIND_COUNT] = {};
  int32_t tri_elem_group = 0, quad_elem_group = 0;
  char* node_property = nullptr;
  char* elem_property = nullptr;
  vmesh_list_rec* coincide_surfaces = nullptr;
  vmesh_list_rec* coincide_patches = nullptr;
  vmesh_list_rec* coincide_shells = nullptr;
  // Mesh data: counters of generated items (the third the triangular faces), the
  // listings and the quadrilaterals.
  int32_t mesh_counts[7] = {};
  vmesh_pool_rec* node_listing = nullptr;
  vmesh_pool_rec* edge_listing = nullptr;
  vmesh_pool_rec* face_listing = nullptr;
  int32_t quad_count = 0;
  vmesh_pool_rec* quad_listing = nullptr;
};

// Records, the surface tables and the walks up the parent chain.
void vmesh_preallocate_surfaces(int max_id);
vmesh_surface_rec* vmesh_create_surface(int id);
void vmesh_insert_surface(vmesh_surface_rec* surface);
vmesh_surface_rec* vmesh_get_surface_by_id(int id);
vmesh_surface_rec* vmesh_lookup_surface(int id);
vmesh_surface_rec* vmesh_get_next_surface(vmesh_surface_rec* surface, int wrap);
vmesh_surface_rec* vmesh_get_prev_surface(vmesh_surface_rec* surface, int wrap);
int vmesh_count_surfaces();
vmesh_surface_rec* vmesh_get_root_surface(vmesh_surface_rec* surface);
int vmesh_check_surface_virtual_ancestry(const vmesh_surface_rec* surface);
// Frees what the record owns (the record stays); the user pointer is ignored.
void vmesh_destroy_surface(vmesh_surface_rec* surface, void* user = nullptr);
void vmesh_destroy_surface_mesh(vmesh_surface_rec* surface);
// Removes the surface after everything that depends on it.
void vmesh_remove_surface(vmesh_surface_rec* surface, void* user = nullptr);
// The model's teardown: every surface freed, the tables emptied.
void vmesh_destroy_all_surfaces();
// Surfaces shown with an error.
vmesh_list_rec** vmesh_get_error_surfaces();

// A free-standing surface of the given degrees, knot vectors and whole control net
// (x, y, z, weight per point, u fastest), entered into the tables; it owns its boundary
// points too while no boundary curve claims them (fitted surfaces and tests).
vmesh_surface_rec* vmesh_create_surface(int id, int degree_u, int degree_v, int knot_count_u, const double* knots_u,
                                        int knot_count_v, const double* knots_v, int ctrl_count_u, int ctrl_count_v,
                                        const double* net);

// The control net.
void vmesh_create_surface_ctrl_polygon(vmesh_surface_rec* surface);
void vmesh_interpolate_surface_ctrl_net(vmesh_surface_rec* surface, const int32_t* given);
void vmesh_copy_surface_ctrl_polygon(vmesh_surface_rec* target, const vmesh_surface_rec* source);

// Evaluation at (u, v) in [0, 1]^2.
// The normalised parameters mapped onto the surface's own range (as messages and the
// output give them).
inline double vmesh_map_surface_u(const vmesh_surface_rec* s, double u) { return s->u_start + u * (s->u_end - s->u_start); }
inline double vmesh_map_surface_v(const vmesh_surface_rec* s, double v) { return s->v_start + v * (s->v_end - s->v_start); }
void vmesh_get_surface_point(const vmesh_surface_rec* surface, double u, double v, double point[3]);
double vmesh_get_surface_weight(const vmesh_surface_rec* surface, double u, double v);
double vmesh_get_surface_point_size(const vmesh_surface_rec* surface, double u, double v);
void vmesh_get_surface_derivative(const vmesh_surface_rec* surface, double u, double v, int direction, double D[3]);
void vmesh_get_surface_first_derivatives(const vmesh_surface_rec* surface, double u, double v, double S[3],
                                         double Su[3], double Sv[3]);
void vmesh_get_surface_second_derivatives(const vmesh_surface_rec* surface, double u, double v, double S[3],
                                          double Su[3], double Sv[3], double Suu[3], double Svv[3], double Suv[3]);
// The tangents return their squared length (0 with a zero vector when there is none).
double vmesh_get_surface_u_tangent(const vmesh_surface_rec* surface, double u, double v, double T[3]);
double vmesh_get_surface_v_tangent(const vmesh_surface_rec* surface, double u, double v, double T[3]);
void vmesh_get_surface_tangents(const vmesh_surface_rec* surface, double u, double v, double Tu[3], double Tv[3],
                                double* length_u, double* length_v);
// 1 and the unit normal, or 0 and a zero vector; a vanishing normal inside the square
// ends the run (3643).
int vmesh_get_surface_normal(const vmesh_surface_rec* surface, double u, double v, double normal[3]);
double vmesh_get_surface_point_curvature(const vmesh_surface_rec* surface, double u, double v);
double vmesh_get_surface_directional_curvature(const vmesh_surface_rec* surface, double u, double v, double angle);
void vmesh_get_surface_extent(const vmesh_surface_rec* surface, double box[6]);
void vmesh_get_surface_uv_box_extent(const vmesh_surface_rec* surface, double box[6], double u_min, double v_min,
                                     double u_max, double v_max);
void vmesh_search_surface_extreme(const vmesh_surface_rec* surface, double u, double v, double du, double dv,
                                  double value, int c, int sense, double point[3]);
double vmesh_get_surface_mesh_area(const vmesh_surface_rec* surface);

// Checks and sub-surfaces.
void vmesh_check_surface_continuity(const vmesh_surface_rec* surface);
int vmesh_check_surface_planarity(vmesh_surface_rec* surface);
int vmesh_check_surface_convexity(const vmesh_surface_rec* surface);
int vmesh_compare_surface_geometry(const vmesh_surface_rec* a, const vmesh_surface_rec* b);
int vmesh_check_subsurface_inclusion(const vmesh_surface_rec* surface, const vmesh_surface_rec* other);
// Curves and vertices fixed to the parent of a fixed surface, inside the surface's box
// (its own boundary curves and corners are not).
int vmesh_check_curve_inside_surface(const vmesh_curve_rec* curve, const vmesh_surface_rec* surface);
int vmesh_check_vertex_inside_surface(vmesh_vertex_rec* vertex, const vmesh_surface_rec* surface);
// Curves and vertices fixed to one surface: 1 when two curves intersect there, or when
// the vertex lies on the curve without being tied to it.
int vmesh_check_curve_curve_coincidence(const vmesh_curve_rec* a, const vmesh_curve_rec* b);
int vmesh_check_vertex_curve_incidence(vmesh_vertex_rec* vertex, const vmesh_curve_rec* curve);
void vmesh_extract_surface_subsurface(const vmesh_surface_rec* parent, vmesh_surface_rec* surface, double u_min,
                                      double u_max, double v_min, double v_max, int raise_u, int raise_v);
// The polygons of the parameter lines at a fixed v (ctrl_count_u points, along u) and
// at a fixed u (ctrl_count_v points, along v), written into the given points.
void vmesh_get_surface_u_subcurve_polygon(vmesh_ctrl_point_rec** points, const vmesh_surface_rec* surface, double v);
void vmesh_get_surface_v_subcurve_polygon(vmesh_ctrl_point_rec** points, const vmesh_surface_rec* surface, double u);

// The octree's record of the surface, its hole boxes held in the given vector.
struct vmesh_octree_surface_rec;
void vmesh_get_surface_octree_record(const vmesh_surface_rec* surface, vmesh_octree_surface_rec* record,
                                     std::vector<double>* holes);

// Binary stream records.
void vmesh_write_surface_to_file(const vmesh_surface_rec* surface, void* user = nullptr);
void vmesh_read_surface_from_file(vmesh_surface_rec* surface, void* user = nullptr);
void vmesh_write_surface_list_to_file(const vmesh_list_rec* list);
void vmesh_read_surface_list_from_file(vmesh_list_rec** list);
// Attraction sets of surfaces and patches: a count, then factor, kind and list of each.
void vmesh_write_attraction_list_to_file(const vmesh_list_rec* list);
void vmesh_read_attraction_list_from_file(vmesh_list_rec** list);
// The surfaces of the model in the order of its list of all surfaces.
vmesh_list_rec* vmesh_get_surface_list();
