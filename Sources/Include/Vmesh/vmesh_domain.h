// Containment and overlap tests on parameter points, intervals and boxes (u min, v min,
// u max, v max) and on 3D boxes (x, y, z minima, then maxima). Bounds count as inside.
#pragma once

int vmesh_check_uv_order(const double a[2], const double b[2]);
int vmesh_check_value_in_interval(double x, const double interval[2]);
int vmesh_check_uv_box_inclusion(const double inner[4], const double outer[4]);
int vmesh_check_uv_point_in_box(const double point[2], const double box[4]);
int vmesh_check_box_inclusion(const double inner[6], const double outer[6], double tolerance);
int vmesh_check_box_overlap(const double a[6], const double b[6], double tolerance);
int vmesh_check_point_in_box(const double point[3], const double box[6], double tolerance);
// Scales the box about its centre by the factor.
void vmesh_scale_box(double box[6], double factor);

// The model box from the vertices and the curve, surface and patch boxes (virtual entities only with
// option -V), the model tolerance eps (with eps^2, eps^3) and the model size.
void vmesh_compute_model_box();
int vmesh_seed_model_box();
// The model box extended by 1.1 about their centres for the regions to be extruded.
void vmesh_update_region_boxes();

// Mesh sizes settled and handed down (regions to their boundaries, to curves, to
// vertices) once the octree is set up; nothing when the mesh size factor is 0. Sizes
// the octree depth cannot reach are coarsened with warnings 8035 to 8040.
struct vmesh_vertex_rec;
struct vmesh_curve_rec;
struct vmesh_surface_rec;
struct vmesh_patch_rec;
struct vmesh_shell_rec;
struct vmesh_region_rec;
void vmesh_propagate_mesh_sizes();
void vmesh_propagate_surface_size_factor(vmesh_surface_rec* surface);
void vmesh_propagate_curve_size_factor(vmesh_curve_rec* curve);
void vmesh_propagate_region_mesh_size(vmesh_region_rec* region);
void vmesh_propagate_surface_mesh_size(vmesh_surface_rec* surface);
void vmesh_propagate_patch_mesh_size(vmesh_patch_rec* patch);
void vmesh_propagate_shell_mesh_size(vmesh_shell_rec* shell);
void vmesh_propagate_curve_mesh_size(vmesh_curve_rec* curve);
void vmesh_limit_vertex_mesh_size(vmesh_vertex_rec* vertex);

// The bucket sorting lives with the registry.
#include "Vmesh/vmesh_registry.h"
