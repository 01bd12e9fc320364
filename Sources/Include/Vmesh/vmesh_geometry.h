// The mesher's geometric model as far as the generator's fitting uses it: NURBS curve and
// surface records with their control points, kept once per module by id, and the
// evaluation of their points. The rest of the mesher (its input, topology and meshing)
// is not part of this library.
#pragma once

#include <cstdint>

struct vmesh_ctrl_point_rec {
  double x = 0.0, y = 0.0, z = 0.0;
  double weight = 1.0;
};

struct vmesh_vertex_rec {
  int32_t id = 0;
  vmesh_ctrl_point_rec own_point;
  vmesh_ctrl_point_rec* ctrl_point = &own_point;  // the current control point
};

struct vmesh_curve_rec {
  int32_t id = 0;
  int16_t degree = 1;
  double t_lower = 0.0, t_upper = 1.0;  // parameter interval
  int16_t knot_count = 0;
  double* knots = nullptr;  // full knot vector, normalised to [0, 1]
  int32_t ctrl_count = 0;
  vmesh_ctrl_point_rec** polygon = nullptr;  // first and last: the end vertices' points
  vmesh_vertex_rec* first_vertex = nullptr;
  vmesh_vertex_rec* last_vertex = nullptr;
};

struct vmesh_surface_rec {
  int32_t id = 0;
  int16_t degree_u = 1, degree_v = 1;
  int16_t knot_count_u = 0, knot_count_v = 0;
  double* knots_u = nullptr;
  double* knots_v = nullptr;
  int16_t ctrl_count_u = 0, ctrl_count_v = 0;
  vmesh_ctrl_point_rec** net = nullptr;  // ctrl_count_u x ctrl_count_v, u fastest
};

// Records by id (null for none); creation replaces a record of the same id.
vmesh_curve_rec* vmesh_get_curve_by_id(int id);
vmesh_surface_rec* vmesh_get_surface_by_id(int id);
vmesh_vertex_rec* vmesh_get_vertex_by_id(int id);
vmesh_curve_rec* vmesh_create_curve(int id);
vmesh_vertex_rec* vmesh_create_vertex(int id);
// A surface of the given degrees, knot vectors and control net (x, y, z, weight per
// point, u fastest).
vmesh_surface_rec* vmesh_create_surface(int id, int degree_u, int degree_v, int knot_count_u, const double* knots_u,
                                        int knot_count_v, const double* knots_v, int ctrl_count_u, int ctrl_count_v,
                                        const double* net);
// The control polygon for ctrl_count points: the end vertices' points at the ends, new
// records inside. 0 when the curve has no end vertices or the count is below 2.
int vmesh_create_curve_ctrl_polygon(vmesh_curve_rec* curve);
void vmesh_destroy_curve(vmesh_curve_rec* curve);
void vmesh_destroy_surface(vmesh_surface_rec* surface);
void vmesh_destroy_vertex(vmesh_vertex_rec* vertex);

// Points by rational B-spline evaluation; parameters 0 and 1 are the ends.
void vmesh_get_curve_point(const vmesh_curve_rec* curve, double t, double point[3]);
void vmesh_get_surface_point(const vmesh_surface_rec* surface, double u, double v, double point[3]);
