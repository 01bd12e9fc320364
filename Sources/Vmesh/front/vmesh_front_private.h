// What the steps of the triangular front and its neighbourhood search share: vector
// arithmetic, node normals seen from another point, the numbered messages of the current
// entity with their error location, and the kinds of nodes and edges.
#pragma once

#include "../mesh/vmesh_mesh_vector.h"
#include "Vmesh/vmesh_front.h"
#include "Vmesh/vmesh_mesh2d.h"

namespace vmesh_front_detail {

using vmesh_vec::cross;
using vmesh_vec::dist2;
using vmesh_vec::dot;
using vmesh_vec::norm;
using vmesh_vec::sub;

inline void copy3(double* to, const double* from) {
  for (int j = 0; j < 3; ++j) to[j] = from[j];
}
inline void unit(double* a) {
  const double l = norm(a);
  if (l > 0.0)
    for (int j = 0; j < 3; ++j) a[j] /= l;
}
// Cosine of the angle between a and b (0 for a zero vector).
inline double cosine(const double* a, const double* b) {
  const double l = norm(a) * norm(b);
  return l > 0.0 ? dot(a, b) / l : 0.0;
}
// Cosine of the angle A-X-B.
inline double corner_cosine(const double* A, const double* X, const double* B) {
  double u[3], v[3];
  sub(A, X, u);
  sub(B, X, v);
  return cosine(u, v);
}

inline bool interior(const vmesh_node_rec* n) { return n->type == vmesh_current.type; }
inline bool interior(const vmesh_edge_rec* e) { return e->type == vmesh_current.type; }
inline bool curve_node(const vmesh_node_rec* n) { return n->type == VMESH_CURVE; }
inline bool curve_edge(const vmesh_edge_rec* e) { return e->type == VMESH_CURVE; }
inline vmesh_node_rec* far_node(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  return e->node[0] == n ? e->node[1] : e->node[0];
}
// The free slot that continues the front's orientation at A (the step's first node) or
// at B for an edge other than the current one.
inline int open_slot_at_A(const vmesh_edge_rec* e, const vmesh_node_rec* A) { return e->node[0] == A ? 1 : 0; }
inline int open_slot_at_B(const vmesh_edge_rec* e, const vmesh_node_rec* B) { return e->node[0] == B ? 0 : 1; }

// The node's unit normal; a singular node's is evaluated 5 % of the way from its
// parameters towards uv. False when that evaluation fails.
bool node_normal(const vmesh_node_rec* node, const double uv[2], double n[3]);

// Numbered messages of the current entity: the number of the surface message plus the
// kind's offset, the entity (and the nodes or edges given) on the error lists and the
// location, unless errors were entered already.
int kind_offset();
void enter_error(const double point[3], double size, vmesh_node_rec* n1 = nullptr, vmesh_node_rec* n2 = nullptr,
                 vmesh_edge_rec* edge = nullptr);
[[noreturn]] void unexpected(const char* routine);

// The closeness checks of the node S closing the triangle on the current edge (its
// distances to A and B in dSA and dSB, the edge's mean size in N): too close pairs end the
// run or warn, and so does a node too close to the edge itself.
void check_front_node_closeness(vmesh_node_rec* S);

// Set by a search of the quad front when the blocking edge it advanced changed the edge
// counts at the current edge's ends: it returned no node and the step must be run anew.
// The caller reads and clears it.
extern bool quad_search_front_changed;

}  // namespace vmesh_front_detail
