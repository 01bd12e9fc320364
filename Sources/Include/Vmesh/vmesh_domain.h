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

// The model box from the vertices and the curve boxes (virtual entities only with
// option -V), the model tolerance eps (with eps^2, eps^3) and the model size.
void vmesh_compute_model_box();
int vmesh_seed_model_box();
// The bucket sorting lives with the registry.
#include "Vmesh/vmesh_registry.h"
