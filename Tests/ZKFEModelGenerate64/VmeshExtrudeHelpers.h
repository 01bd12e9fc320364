// Helpers of the extrusion and mirroring tests: the region listings of the extrusion
// state, prism volumes, and boundary meshes made as the discretization would leave them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_extrude.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"

namespace vmesh_test {

// A fresh extrusion state working on the region with listings of its own.
inline void open_extrude_state(void* region) {
  vmesh_extrude = vmesh_extrude_state_rec{};
  vmesh_extrude.region = region;
  vmesh_extrude.nodes = vmesh_create_pool(4, sizeof(void*));
  vmesh_extrude.edges = vmesh_create_pool(4, sizeof(void*));
  vmesh_extrude.wedges = vmesh_create_pool(4, sizeof(void*));
  vmesh_extrude.hexas = vmesh_create_pool(4, sizeof(void*));
}
inline void close_extrude_state() {
  for (vmesh_pool_rec* p : {vmesh_extrude.nodes, vmesh_extrude.edges, vmesh_extrude.wedges, vmesh_extrude.hexas})
    if (p != nullptr) vmesh_destroy_pool(p);
  vmesh_extrude = vmesh_extrude_state_rec{};
}

inline double tetra_volume(const double* a, const double* b, const double* c, const double* d) {
  double u[3], v[3], w[3];
  for (int i = 0; i < 3; ++i) u[i] = b[i] - a[i], v[i] = c[i] - a[i], w[i] = d[i] - a[i];
  return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0])) /
         6.0;
}
// A prism with planar lateral faces: bottom b0 b1 b2, top t0 t1 t2 (positive when the
// bottom runs counter-clockwise seen from the top).
inline double prism_volume(vmesh_node_rec* const* b, vmesh_node_rec* const* t) {
  return tetra_volume(b[0]->point, b[1]->point, b[2]->point, t[0]->point) +
         tetra_volume(b[1]->point, b[2]->point, t[0]->point, t[1]->point) +
         tetra_volume(b[2]->point, t[0]->point, t[1]->point, t[2]->point);
}
// A hexahedron or a wedge (C corners over C corners) as prisms.
inline double column_element_volume(vmesh_node_rec* const* n, int C) {
  double volume = prism_volume(n, n + C);
  if (C == 4) {
    vmesh_node_rec* const b[3] = {n[0], n[2], n[3]};
    vmesh_node_rec* const t[3] = {n[4], n[6], n[7]};
    volume += prism_volume(b, t);
  }
  return volume;
}

inline vmesh_node_rec* vertex_mesh_node(vmesh_vertex_rec* v) {
  if (v->node == nullptr) {
    const double p[3] = {v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z};
    v->node = vmesh_create_node(p, nullptr, VMESH_VERTEX, v, nullptr);
  }
  return v->node;
}
// m edges of equal parameter steps, nodes and edges listed from the start vertex.
inline void discretize_evenly(vmesh_curve_rec* c, int m) {
  vmesh_node_rec* previous = vertex_mesh_node(c->vertex1);
  for (int i = 1; i <= m; ++i) {
    vmesh_node_rec* n = vertex_mesh_node(c->vertex2);
    if (i < m) {
      const double t = static_cast<double>(i) / m;
      double P[3];
      vmesh_get_curve_point(c, t, P);
      n = vmesh_create_node(P, &t, VMESH_CURVE, c, vmesh_get_curve_node_listing(c));
    }
    vmesh_create_edge(previous, n, VMESH_CURVE, c, vmesh_get_curve_edge_listing(c));
    previous = n;
  }
}
// The mesh a run left dropped, so that a test can mesh the model's boundary by hand.
inline void drop_run_mesh(std::initializer_list<int> vertices) {
  for (vmesh_list_rec* l = vmesh_model.registry.lists[VMESH_REG_REGION]; l != nullptr; l = l->next)
    vmesh_release_region_listings(static_cast<vmesh_region_rec*>(l->item));
  vmesh_destroy_mesh();
  vmesh_create_mesh_pools(4);
  for (int id : vertices) vmesh_get_vertex_by_id(id)->node = nullptr;
}
// The surface current with empty listings of its own.
inline void make_listed_current(vmesh_surface_rec* s) {
  s->node_listing = vmesh_create_pool(4, sizeof(void*));
  s->edge_listing = vmesh_create_pool(4, sizeof(void*));
  s->face_listing = vmesh_create_pool(4, sizeof(void*));
  s->quad_listing = vmesh_create_pool(4, sizeof(void*));
  vmesh_set_current_surface(s);
}

}  // namespace vmesh_test
