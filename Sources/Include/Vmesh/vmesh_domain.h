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
