// The control point of the mesher's geometric model and the point helpers. Vertices are
// in vmesh_vertex.h, curves in vmesh_curve.h, surfaces in vmesh_surface.h.
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_surface.h"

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

// 1 when |P - Q| <= tolerance; a tolerance of 0 ends the run (3199).
int vmesh_check_point_coincidence(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* Q, double tolerance);
// Squared distance of P from the line through A with unit direction d.
double vmesh_get_point_unit_line_square_distance(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* A,
                                                 const double d[3]);

// Vertices live in their own header; it needs the control point above.
#include "Vmesh/vmesh_vertex.h"
