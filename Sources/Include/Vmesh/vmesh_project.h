// Foot points of space points on the curves and surfaces of the geometric model: local
// projection (parameters kept strictly inside) and clipping (parameters confined to the
// range), and the closest point of a whole curve.
#pragma once

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_geometry.h"

// Ends the run when the iteration fails (3642, 3659).
void vmesh_project_point_curve(const vmesh_curve_rec* curve, double* t, double tangent[3], double point[3],
                               const double P[3], double xyz_tolerance, double parameter_tolerance);
// 1 when converged; 0 with a zero tangent when not (errors 3642, 4150 only with report 1).
int vmesh_clip_point_curve(const vmesh_curve_rec* curve, double* t, double tangent[3], double point[3],
                           const double P[3], double xyz_tolerance, double angle_tolerance,
                           double parameter_tolerance, int report);
// Squared distance of P from the curve and the parameter of the closest point.
double vmesh_get_curve_point_square_distance(const vmesh_curve_rec* curve, const double P[3], double* t);

// Surface foot point from uv; with start 0 the caller's normal, derivatives and point at
// uv are used as given. On return the five arrays hold the values at the foot point.
// Ends the run when the iteration fails (3643, 3660).
void vmesh_project_point_surface(const vmesh_surface_rec* surface, double uv[2], double normal[3], double Su[3],
                                 double Sv[3], double point[3], const double P[3], double xyz_tolerance,
                                 double uv_tolerance, int start);
// 1 when converged; 0 with a zero normal when not (errors 3643, 4151 only with report 1).
int vmesh_clip_point_surface(const vmesh_surface_rec* surface, double uv[2], double normal[3], double Su[3],
                             double Sv[3], double point[3], const double P[3], double xyz_tolerance,
                             double angle_tolerance, double uv_tolerance, int report, int start);
// Squared distance of P from the surface and the parameters of the closest point.
double vmesh_get_surface_point_square_distance(const vmesh_surface_rec* surface, const double P[3], double uv[2]);
