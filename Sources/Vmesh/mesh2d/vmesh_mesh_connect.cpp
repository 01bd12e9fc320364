// Connectivity helpers of the mesh records: an edge or quad moved onto other nodes with
// the nodes' adjacency kept right, a node moved to the octant that now holds it, and the
// quality of a wedge.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"

namespace {

void move_end(vmesh_edge_rec* edge, int k, vmesh_node_rec* to) {
  vmesh_node_rec* from = edge->node[k];
  if (from == to) return;
  edge->node[k] = to;
  vmesh_detach_item_list(&from->edges, edge);
  vmesh_add_item_to_head(&to->edges, edge);
  ++to->num_edges;
  --from->num_edges;
}

// The diagonal entry for old in owner's list becomes one for now in new_owner's list.
void move_diagonal(vmesh_node_rec* owner, vmesh_node_rec* old, vmesh_node_rec* new_owner, vmesh_node_rec* now) {
  vmesh_detach_item_list(&owner->diagonals, old);
  vmesh_add_item_to_head(&new_owner->diagonals, now);
}

}  // namespace

vmesh_edge_rec* vmesh_reconnect_edge(vmesh_edge_rec* edge, vmesh_node_rec* a, vmesh_node_rec* b) {
  if (edge->node[1] == a || edge->node[0] == b) {
    vmesh_node_rec* t = edge->node[0];
    edge->node[0] = edge->node[1];
    edge->node[1] = t;
  }
  move_end(edge, 0, a);
  move_end(edge, 1, b);
  return edge;
}

vmesh_quad_rec* vmesh_reconnect_quad(vmesh_quad_rec* quad, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c,
                                     vmesh_node_rec* d) {
  vmesh_node_rec** n = quad->node;
  if (vmesh_mesh.renumbering_type != 0) {
    vmesh_node_rec *n0 = n[0], *n1 = n[1], *n2 = n[2], *n3 = n[3];
    move_diagonal(n0, n2, a, c);
    move_diagonal(n1, n3, b, d);
    move_diagonal(n2, n0, c, a);
    move_diagonal(n3, n1, d, b);
  }
  n[0] = a, n[1] = b, n[2] = c, n[3] = d;
  return quad;
}

double vmesh_get_wedge_quality(const vmesh_wedge_rec* wedge) {
  vmesh_node_rec* const* n = wedge->node;
  const double tol = vmesh_model.eps;
  vmesh_face_rec f{};
  f.id = -1;
  double F[2];
  for (int k = 0; k < 2; ++k) {
    f.node[0] = n[3 * k], f.node[1] = n[3 * k + 1], f.node[2] = n[3 * k + 2];
    F[k] = vmesh_get_face_quality(&f, nullptr);
    if (F[k] < tol) return 0.0;
  }
  static const int sides[3][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
  vmesh_quad_rec q{};
  q.id = -1;
  q.type = VMESH_REGION;
  double Q = 0.0;
  for (const auto& s : sides) {
    for (int j = 0; j < 4; ++j) q.node[j] = n[s[j]];
    const double value = vmesh_get_convex_quad_map_quality(&q);
    if (value < tol) return 0.0;
    Q += value;
  }
  return Q * (F[0] + F[1]) / 6.0;
}

namespace {

// The node takes the size at its place and moves to the terminal octant found from start
// on; the octant and size are what linking it anew finds, without the second descent.
vmesh_octant_rec* place_node(vmesh_node_rec* node, vmesh_octant_rec* start) {
  vmesh_octant_rec* octant = start;
  node->size = static_cast<float>(vmesh_get_octree_mesh_size(&octant, node->point, 1));
  vmesh_octant_rec* old = node->octant;
  if (octant == old) return octant;
  if (old != nullptr) {
    vmesh_detach_octant_node(old->links, node);
    if (node->type != VMESH_REGION && old->links->node_count == 0) old->status = VMESH_OCTANT_EMPTY;
  }
  node->octant = octant;
  if (node->type != VMESH_REGION)
    octant->status = VMESH_OCTANT_OTHER_NODES;
  else if (octant->status == VMESH_OCTANT_EMPTY)
    octant->status = VMESH_OCTANT_REGION_NODES;
  vmesh_add_octant_node(octant->links, node);
  return octant;
}

}  // namespace

vmesh_octant_rec* vmesh_update_node_octant(vmesh_node_rec* node) {
  vmesh_octant_rec* root = vmesh_mesh.root_octant;
  if (root == nullptr) return nullptr;
  return place_node(node, root);
}

vmesh_octant_rec* vmesh_update_node_octant_near(vmesh_node_rec* node) {
  vmesh_octant_rec* root = vmesh_mesh.root_octant;
  if (root == nullptr) return nullptr;
  // A temporary octree in force holds none of the run's octants.
  const bool near = node->octant != nullptr && vmesh_octree.tmp_in_force == 0;
  return place_node(node, near ? vmesh_clear_ancestor(node->octant, node->point) : root);
}
