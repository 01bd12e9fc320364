/*
 * Declares free functions that pass points and normals as separate doubles or three-element arrays
 * and share no type of their own. A single number comes back as the return value, while
 * constructions with several results write them to reference parameters or to a caller's array.
 * The array header is included because some of the functions take AB_UM arrays instead of raw
 * pointers.
 */
#pragma once
// Interpolation in point tables, special functions, small 2D/3D constructions and the
// tridiagonal solve shared by element, material, load and generator libraries.
#include "MFC/ZKArrayBasicUM_Impl.h"

#include <cstdint>

// Raw pointers carry no length, so n is all the function is told about the size of xs and ys.
double interpolate_linear(double x, int n, const double* xs, const double* ys);
double interpolate_lagrange(double x, int n, const double* xs, const double* ys);
double interpolate_piecewise_cubic(double x, int n, const AB_UM<double, double>* xs,
                                   const AB_UM<double, double>* ys);
double polynom_approx(int m, double x, double x1, double y1, double x2, double y2,
                      double x3, double y3, double x4, double y4);

double my_erf(double x);
double my_erfinv(double x);
double my_upper_incomplete_gamma(double s, double x);

double area_triangle_3D(const AB_UM<double, double>& u, const AB_UM<double, double>& v);
void calculate_plane_equation_3D(double x1, double y1, double z1, double x2, double y2, double z2,
                                 double x3, double y3, double z3,
                                 double& A, double& B, double& C, double& D);

int32_t line_2_nodes_line_node_and_normal_intersection(double x1, double y1, double x2, double y2,
                                                       double px, double py, double nx, double ny,
                                                       double& x, double& y);
// Overload with one more output, t. The argument count alone selects it, 11 here against 10 above,
// and the plane pair further down differs in the same way, 16 against 15.
int32_t line_2_nodes_line_node_and_normal_intersection(double x1, double y1, double x2, double y2,
                                                       double px, double py, double nx, double ny,
                                                       double& x, double& y, double& t);
int32_t line_2_nodes_plane_node_and_normal_intersection(
    double x1, double y1, double z1, double x2, double y2, double z2,
    double qx, double qy, double qz, double nx, double ny, double nz,
    double& x, double& y, double& z);
int32_t line_2_nodes_plane_node_and_normal_intersection(
    double x1, double y1, double z1, double x2, double y2, double z2,
    double qx, double qy, double qz, double nx, double ny, double nz,
    double& x, double& y, double& z, double& t);
int32_t normal_from_node_to_line_2D(double x1, double y1, double x2, double y2,
                                    double px, double py, double& fx, double& fy);
// The [3] in these parameters is not checked by the compiler, which sees plain pointers, so each
// argument must point to three doubles.
int32_t normal_from_node_to_plane_3D(const double p1[3], const double p2[3], const double p3[3],
                                     const double q[3], double foot[3]);

// Tridiagonal solve: c = sub-diagonal (c[0] unused), d = diagonal, e = super-diagonal,
// b = right-hand side, overwritten by the solution.
void MY_DLSLTR(const int32_t* n, double* c, double* d, double* e, double* b);
