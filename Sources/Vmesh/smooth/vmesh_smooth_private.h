// Small helpers shared by the smoothing passes: the node of a listing slot, the far end
// of an edge, vector arithmetic and the edge and connectivity weights of mixed meshes.
#pragma once

#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"

namespace vmesh_smooth_detail {

inline vmesh_node_rec* slot_node(void* slot) { return slot != nullptr ? *static_cast<vmesh_node_rec**>(slot) : nullptr; }

inline vmesh_node_rec* far_node(const vmesh_edge_rec* e, const vmesh_node_rec* p) {
  return e->node[0] == p ? e->node[1] : e->node[0];
}

inline double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}

// 1 without adjacent triangles, 0.78867513 with triangles and quadrilaterals, 0.57735027
// with triangles only.
inline double vmesh_get_smooth_edge_weight(const vmesh_edge_rec* e) {
  if (!vmesh_edge_has_faces(e)) return 1.0;
  return vmesh_edge_quads(e) != nullptr ? 0.78867513 : 0.57735027;
}

// The sum over the node's edges of 0.375 (no triangles), 0.3125 (triangles and
// quadrilaterals) or 0.25 (triangles only), less 0.5; edges from position first on.
inline double vmesh_get_smooth_quad_connectivity(const vmesh_node_rec* j, int first = 0) {
  double sum = 0.0;
  int k = 0;
  for (const vmesh_record_list_rec* l = j->edges; l != nullptr; l = l->next, ++k) {
    if (k < first) continue;
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    sum += !vmesh_edge_has_faces(e) ? 0.375 : (vmesh_edge_quads(e) != nullptr ? 0.3125 : 0.25);
  }
  return sum - 0.5;
}

// 1 when the entity's face listing holds a live triangle.
template <class E>
bool any_live_face(const E* e) {
  for (int i = 1; e->face_listing != nullptr && i <= e->face_listing->count; ++i)
    if (static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(e->face_listing, i))->id != 0) return true;
  return false;
}

// The node takes the octree size at its place (nothing without an octree).
inline void refresh_size(vmesh_node_rec* p, int check) {
  vmesh_octant_rec* octant = vmesh_mesh.root_octant;
  if (octant != nullptr) p->size = static_cast<float>(vmesh_get_octree_mesh_size(&octant, p->point, check));
}

}  // namespace vmesh_smooth_detail
