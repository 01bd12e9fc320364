// The mesher's small routines on points, lines and planes in space. Points and vectors
// are three doubles; 1 means success, 0 degenerate input (parallel lines or planes, a
// singular fit). Input that must not be degenerate ends the run with a manip error.
#pragma once

// a x = b with partial pivoting; 0 when a pivot is below 1e-10 in magnitude.
int vmesh_solve_2x2_system(const double a[2][2], const double b[2], double x[2]);
int vmesh_solve_3x3_system(const double a[3][3], const double b[3], double x[3]);

// The plane N . X = d through the points (least squares from four on); F its point
// nearest the origin.
int vmesh_fit_plane_points(int n, const double (*points)[3], double N[3], double F[3], double* d);
int vmesh_get_line_line_closest_points(const double P1[3], const double P2[3], const double d1[3],
                                       const double d2[3], double l1, double l2, double X1[3], double X2[3],
                                       double* s1, double* s2);
double vmesh_get_point_plane_square_distance(const double P0[3], const double Q[3], const double a[3],
                                             const double b[3]);
int vmesh_get_line_line_pnt_intersection(const double P1[3], const double Q1[3], const double P2[3],
                                         const double Q2[3], double X1[3], double X2[3], double* t1, double* t2);
double vmesh_get_line_line_pnt_square_distance(const double P1[3], const double Q1[3], const double P2[3],
                                               const double Q2[3]);
int vmesh_get_line_plane_intersection(const double P[3], const double d[3], double L, const double R[3],
                                      const double n[3], double X[3], double* t);
int vmesh_get_line_plane_pnt_intersection(const double P[3], const double Q[3], const double R[3],
                                          const double n[3], double X[3], double* t);
int vmesh_get_plane_plane_intersection(const double P1[3], const double N1[3], const double P2[3],
                                       const double N2[3], double X[3], double D[3]);
// The same with X the point of the line nearest Z (the planes' mid point for null).
int vmesh_get_plane_plane_intersection(const double P1[3], const double N1[3], const double P2[3],
                                       const double N2[3], const double* Z, double X[3], double D[3]);
int vmesh_get_three_plane_intersection(const double P1[3], const double N1[3], const double P2[3],
                                       const double N2[3], const double P3[3], const double N3[3], double X[3]);
double vmesh_get_point_line_square_distance(const double Q[3], const double P[3], const double d[3], double q);
double vmesh_get_point_direction_distance(const double Q[3], const double P[3], const double d[3]);
double vmesh_get_point_unit_line_square_distance(const double Q[3], const double P[3], const double d[3]);
