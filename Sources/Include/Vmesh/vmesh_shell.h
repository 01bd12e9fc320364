// Shells of the mesher: faces cut out of a background NURBS surface by boundary curves,
// with holes given as subshells and entities fixed inside. The record, its life in the
// model's shell tables, its box, distance and mesh area, its removal with everything
// built on it, the checks against the background surface and the binary stream record.
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_face_common.h"
#include "Vmesh/vmesh_registry.h"

struct vmesh_vertex_rec;
struct vmesh_curve_rec;
struct vmesh_surface_rec;
struct vmesh_region_rec;
struct vmesh_list_rec;
struct vmesh_pool_rec;

// The background surface of a shell and the shell's parameter box on it; a new one is
// the empty box (1, 1, 0, 0) that the geometry check grows over the boundary.
struct vmesh_bg_surface_rec {
  vmesh_surface_rec* surface = nullptr;
  double u_min = 1.0, v_min = 1.0, u_max = 0.0, v_max = 0.0;
};

struct vmesh_shell_rec : vmesh_face_common_rec {
  float rate = 0.0f;
  int32_t aux_flag_e = 0;
  int32_t work_flags[2] = {};
  vmesh_bg_surface_rec* bg_surface = nullptr;  // owned; the surface itself is not
  vmesh_shell_rec* parent = nullptr;  // set by the first shell naming this one as subshell
  vmesh_shell_rec* mirror_shell = nullptr;
};

// Records and the shell tables.
vmesh_shell_rec* vmesh_create_shell(int id);
void vmesh_insert_shell(vmesh_shell_rec* shell);
vmesh_shell_rec* vmesh_get_shell_by_id(int id);
vmesh_shell_rec* vmesh_lookup_shell(int id);
vmesh_shell_rec* vmesh_get_next_shell(vmesh_shell_rec* shell, int wrap);
vmesh_shell_rec* vmesh_get_prev_shell(vmesh_shell_rec* shell, int wrap);
// Frees what the record owns (the record stays); the user pointer is ignored.
void vmesh_destroy_shell(vmesh_shell_rec* shell, void* user = nullptr);
void vmesh_destroy_shell_mesh(vmesh_shell_rec* shell);
// Removes the shell after everything that depends on it.
void vmesh_remove_shell(vmesh_shell_rec* shell, void* user = nullptr);
// A shell whose boundary cancelled out keeps its record with id 0 and its links, but no
// place in the tables: out of the pre-allocated slot (a later shell may take the id),
// out of the lists, buckets and count. Returns the record kept; freed with the model.
vmesh_shell_rec* vmesh_keep_empty_shell(vmesh_shell_rec* shell);
void vmesh_release_empty_shells();
// The shells kept that way, in input order.
const std::vector<vmesh_shell_rec*>& vmesh_empty_shells();

// The box of the background surface over the shell's parameter box, widened by the
// boxes of the boundary curves; nothing for a shell with id 0.
void vmesh_get_shell_box(vmesh_shell_rec* shell, double box[6]);
double vmesh_get_shell_point_square_distance(const vmesh_shell_rec* shell, const double point[3], double uv[2]);
double vmesh_get_shell_mesh_area(const vmesh_shell_rec* shell);

// Checks against the background surface; the geometry check sets the parameter box.
void vmesh_check_shell_geometry(vmesh_shell_rec* shell);
void vmesh_check_shell_topology(vmesh_shell_rec* shell);
// 1 when every boundary vertex is a convex corner (and for id 0 or a virtual shell).
int vmesh_check_shell_vertex_convexity(vmesh_shell_rec* shell);
// The parameter box of the curve's samples on the surface, 0 when one is farther than
// the tolerance.
int vmesh_get_curve_uv_box_on_surface(vmesh_curve_rec* curve, const vmesh_surface_rec* surface, double tolerance,
                                      double box[4]);
// Its steps: the spans of the curve from 0 to 1, the bisection of one piece, and the
// projection of one curve point (each growing the box; 0 beyond the tolerance).
int vmesh_get_curve_span_uv_box(vmesh_curve_rec* curve, const vmesh_surface_rec* surface, double tolerance,
                                double box[4]);
int vmesh_bisect_curve_uv_box(vmesh_curve_rec* curve, const vmesh_surface_rec* surface, double a, double b,
                              double tolerance, double box[4]);
int vmesh_project_curve_point_to_surface(vmesh_curve_rec* curve, const vmesh_surface_rec* surface, double t,
                                         double tolerance, double box[4]);

// The octree's view of the shell and its parameter box; 0 for a shell without a
// background surface.
struct vmesh_octree_surface_rec;
int vmesh_get_shell_octree_view(const vmesh_shell_rec* shell, vmesh_octree_surface_rec* view, double uv_box[4]);

// Binary stream records.
void vmesh_write_shell_to_file(const vmesh_shell_rec* shell);
void vmesh_read_shell_from_file(vmesh_shell_rec* shell);
void vmesh_write_shell_list_to_file(const vmesh_list_rec* list);
void vmesh_read_shell_list_from_file(vmesh_list_rec** list);
