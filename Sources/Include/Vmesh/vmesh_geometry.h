// Vertex records of the mesher's geometric model as far as the generator's fitting and
// the curves use them, kept once per module by id, and the control point. Surfaces are
// in vmesh_surface.h, curves in vmesh_curve.h.
#pragma once

#include <cstdint>
#include <vector>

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

struct vmesh_vertex_rec {
  int32_t id = 0;
  vmesh_ctrl_point_rec own_point;
  vmesh_ctrl_point_rec* ctrl_point = &own_point;  // the current control point
  int32_t is_virtual = 0;
  vmesh_vertex_rec* parent = nullptr;  // for the physical-parent walk
  vmesh_curve_rec* fixed_curve = nullptr;  // the curve the vertex is fixed to, at fix_t
  double fix_t = 0.0;
};

// Entity kinds of the mesher.
enum {
  VMESH_VERTEX = 0,
  VMESH_CURVE = 1,
  VMESH_SURFACE = 2,
  VMESH_REGION = 3,
  VMESH_PATCH = 4,
  VMESH_SHELL = 5,
  VMESH_INTERFACE = 6,
};

// Any record by kind and id (every record begins with its int32 id). Records of the
// kinds this library does not hold itself (regions, patches, shells, interfaces) are
// found through the table that their creators fill.
void* vmesh_get_entity_by_id(int kind, int id);
void vmesh_register_entity(int kind, void* record);
void vmesh_unregister_entity(int kind, void* record);

// Records by id (null for none); creation replaces a record of the same id.
vmesh_vertex_rec* vmesh_get_vertex_by_id(int id);
vmesh_vertex_rec* vmesh_create_vertex(int id);
// All vertices in list order (increasing id).
std::vector<vmesh_vertex_rec*> vmesh_list_vertices();
// The whole model's vertices and surfaces freed (the model's teardown).
void vmesh_destroy_all_vertices_and_surfaces();
void vmesh_destroy_vertex(vmesh_vertex_rec* vertex);

// Physical parents: the highest vertex reached up the parent chain without passing a
// virtual one (null for a virtual vertex); the one two vertices share, or null.
vmesh_vertex_rec* vmesh_get_physical_parent_vertex(vmesh_vertex_rec* vertex);
vmesh_vertex_rec* vmesh_get_common_physical_vertex(vmesh_vertex_rec* a, vmesh_vertex_rec* b);
// 1 when |P - Q| <= tolerance; a tolerance of 0 ends the run (3199).
int vmesh_check_point_coincidence(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* Q, double tolerance);
// Squared distance of P from the line through A with unit direction d.
double vmesh_get_point_unit_line_square_distance(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* A,
                                                 const double d[3]);

