// Columns of the extrusion: region nodes and vertical edges above a base node, and the
// edges of a layer between two columns.
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_extrude.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"

namespace {

// Base-side parameters of a node: an interior node's own pair, a boundary node's mirror pair.
void parameters(const vmesh_node_rec* n, int interior, double uv[2]) {
  if (interior != 0 || n->position == nullptr) {
    uv[0] = n->param[0], uv[1] = n->param[1];
  } else {
    uv[0] = n->position->u, uv[1] = n->position->v;
  }
}

vmesh_edge_rec* column_edge(vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_create_edge(a, b, VMESH_REGION, vmesh_extrude.region, vmesh_extrude.edges);
  e->mark = VMESH_EXTRUDE_COLUMN_EDGE;
  return e;
}

// The edge, just put at the head of the column node's edge list, goes behind its two
// column edges.
void keep_column_edges_first(vmesh_node_rec* n, const vmesh_edge_rec* e) {
  vmesh_record_list_rec* head = n->edges;
  if (n->type != VMESH_REGION || head == nullptr || head->item != e || head->next == nullptr ||
      head->next->next == nullptr)
    return;
  vmesh_record_list_rec* moved = vmesh_detach_list_head(&n->edges);
  vmesh_record_list_rec* second = n->edges->next;
  moved->next = second->next;
  second->next = moved;
}

}  // namespace

vmesh_edge_rec* vmesh_create_extrude_layer_edge(vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_create_edge(a, b, VMESH_REGION, vmesh_extrude.region, vmesh_extrude.edges);
  keep_column_edges_first(a, e);
  keep_column_edges_first(b, e);
  return e;
}

vmesh_edge_rec* vmesh_generate_extrude_edges_node(vmesh_node_rec* p, vmesh_node_rec* q, int interior) {
  const int L = vmesh_extrude.layers;
  if (L <= 1) return column_edge(p, q);
  double uv[2], uvt[2];
  parameters(p, interior, uv);
  parameters(q, interior, uvt);
  vmesh_node_rec* previous = p;
  for (int i = 1; i < L; ++i) {
    const double w = static_cast<double>(i) / L;
    double bu[2], bv[2], bw[16], X[3], Y[3], P[3];
    vmesh_get_extrude_basis(uv[0], uv[1], w, bu, bv, bw);
    vmesh_evaluate_extrude_mapping(bu, bv, bw, vmesh_extrude.base_set, X);
    vmesh_get_extrude_basis(uvt[0], uvt[1], 1.0 - w, bu, bv, bw);
    vmesh_evaluate_extrude_mapping(bu, bv, bw, vmesh_extrude.top_set, Y);
    for (int d = 0; d < 3; ++d) P[d] = 0.5 * (X[d] + Y[d]);
    vmesh_node_rec* n = vmesh_create_node(P, nullptr, VMESH_REGION, vmesh_extrude.region, vmesh_extrude.nodes);
    column_edge(previous, n);
    previous = n;
  }
  return column_edge(previous, q);
}
