// Surface records of the mesher's geometric model as far as the generator's fitting and
// the curves use them, and the evaluation of surface points. Vertices are in
// vmesh_vertex.h, curves in vmesh_curve.h.
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_registry.h"

struct vmesh_vertex_rec;
struct vmesh_curve_rec;
struct vmesh_surface_rec;
struct vmesh_list_rec;

// A control point: position, rational weight, the vertex whose position it takes (none
// for an interior point) and the mesh size it carries.
struct vmesh_ctrl_point_rec {
  double x = 0.0, y = 0.0, z = 0.0;
  double weight = 1.0;
  vmesh_vertex_rec* vertex = nullptr;
  float size = 0.0f;
};


struct vmesh_surface_rec {
  int32_t id = 0;
  int16_t degree_u = 1, degree_v = 1;
  int16_t knot_count_u = 0, knot_count_v = 0;
  double* knots_u = nullptr;
  double* knots_v = nullptr;
  int16_t ctrl_count_u = 0, ctrl_count_v = 0;
  vmesh_ctrl_point_rec** net = nullptr;  // ctrl_count_u x ctrl_count_v, u fastest
  // Boundary curves in side order (0, 2 along u at v = 0, 1; 1, 3 along v at u = 0, 1),
  // each with its flag of running against the side's direction.
  vmesh_curve_rec* curves[4] = {};
  int32_t curve_reversed[4] = {};
};


// Records by id (null for none); creation replaces a record of the same id.
vmesh_surface_rec* vmesh_get_surface_by_id(int id);
// A surface of the given degrees, knot vectors and control net (x, y, z, weight per
// point, u fastest).
vmesh_surface_rec* vmesh_create_surface(int id, int degree_u, int degree_v, int knot_count_u, const double* knots_u,
                                        int knot_count_v, const double* knots_v, int ctrl_count_u, int ctrl_count_v,
                                        const double* net);
void vmesh_destroy_surface(vmesh_surface_rec* surface);
// The whole model's vertices and surfaces freed (the model's teardown).
void vmesh_destroy_all_surfaces();
int vmesh_count_surfaces();

// 1 when |P - Q| <= tolerance; a tolerance of 0 ends the run (3199).
int vmesh_check_point_coincidence(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* Q, double tolerance);
// Squared distance of P from the line through A with unit direction d.
double vmesh_get_point_unit_line_square_distance(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* A,
                                                 const double d[3]);

// Points and first derivatives by rational B-spline evaluation; parameters 0 and 1 are
// the edges of the parameter square. The tangents return their squared length.
void vmesh_get_surface_point(const vmesh_surface_rec* surface, double u, double v, double point[3]);
double vmesh_get_surface_u_tangent(const vmesh_surface_rec* surface, double u, double v, double vector[3]);
double vmesh_get_surface_v_tangent(const vmesh_surface_rec* surface, double u, double v, double vector[3]);

// Vertices live in their own header; it needs the control point above.
#include "Vmesh/vmesh_vertex.h"
