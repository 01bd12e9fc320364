// Control points and the rational B-spline algorithms on control polygons: blending in
// homogeneous space, knot insertion and refinement, cutting, extraction, point
// evaluation and degree elevation. A polygon is an array of references addressed with a
// stride; target polygons come with their slots filled by the caller. Mesh sizes are
// blended with the same rational factors as the coordinates.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_geometry.h"

using vmesh_polygon = vmesh_ctrl_point_rec**;

vmesh_ctrl_point_rec* vmesh_create_ctrl_point();
void vmesh_destroy_ctrl_point(vmesh_ctrl_point_rec* point);
void vmesh_copy_ctrl_point(vmesh_ctrl_point_rec* target, const vmesh_ctrl_point_rec* source);
void vmesh_clear_ctrl_point(vmesh_ctrl_point_rec* point);
void vmesh_blend_ctrl_points(vmesh_ctrl_point_rec* target, const vmesh_ctrl_point_rec* A,
                             const vmesh_ctrl_point_rec* B, double a, double b);
void vmesh_accumulate_ctrl_point(vmesh_ctrl_point_rec* T, const vmesh_ctrl_point_rec* P, double c);
int vmesh_gather_ctrl_point_refs(vmesh_polygon target, vmesh_polygon source, int count, int target_stride,
                                 int source_stride, int reverse);

int vmesh_insert_ctrl_polygon_knot(vmesh_polygon P, vmesh_polygon Q, int p, int n, double u, int k, int s, int r,
                                   const double* U, double* U2);
int vmesh_refine_ctrl_polygon_knots(vmesh_polygon P, vmesh_polygon Q, int p, int n, int r, const double* X,
                                    const double* U, double* U2);
int vmesh_split_ctrl_polygon_start(vmesh_polygon P, vmesh_polygon Q, int p, int sP, int sQ, int n, double u, int k,
                                   int s, const double* U, double* U2, const int16_t* M, int16_t* M2);
int vmesh_split_ctrl_polygon_end(vmesh_polygon P, vmesh_polygon Q, int p, int sP, int sQ, int n, double u, int k,
                                 int s, const double* U, double* U2, const int16_t* M, int16_t* M2);
int vmesh_extract_ctrl_polygon(vmesh_polygon P, vmesh_polygon Q, int p, int sP, int sQ, int last_distinct, int n,
                               double u0, double u1, int k0, int k1, int s0, int s1, const double* U, double* U2,
                               const int16_t* M, int16_t* M2, int cut_at_u1, int cut_at_u0);
void vmesh_split_ctrl_polygon_point(vmesh_polygon P, vmesh_ctrl_point_rec* point, int p, int sP, int n, double u,
                                    int k, int s, const double* U);
int vmesh_elevate_ctrl_polygon_degree(vmesh_polygon P, vmesh_polygon Q, int p, int ph, int sP, int sQ, int m,
                                      const double* U, double* U2);

// One record of the binary model stream (x, y, z, weight, size, vertex id).
void vmesh_write_ctrl_point_to_file(const vmesh_ctrl_point_rec* point);
void vmesh_read_ctrl_point_from_file(vmesh_ctrl_point_rec* point);
