// Columns of the extrusion: region nodes and vertical edges above every base node, and
// above every base triangle (quadrilateral) L wedges (hexahedra), layer by layer, each
// element's bottom nodes below its top nodes.
#include <utility>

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

// The node above along the column through n.
vmesh_node_rec* above(vmesh_node_rec* n) {
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e->id != 0 && e->mark == VMESH_EXTRUDE_COLUMN_EDGE && e->node[0] == n) return e->node[1];
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_generate_extrude_elements", nullptr);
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

void link(vmesh_elem_slot& l, int type, void* elem) {
  if (l.made()) l.set(type, elem);
}

// One column over a base element of c corners: lower corner nodes in element order
// (swapped in pairs when the region lies on the base's second side).
template <int C, class Base, class Elem>
void column(Base* base, Base* top, int type, Elem* (*create)(vmesh_node_rec* const*, int, void*, vmesh_pool_rec*),
            vmesh_pool_rec* listing) {
  static_assert(C == 3 || C == 4);
  vmesh_node_rec* lower[C];
  for (int i = 0; i < C; ++i) lower[i] = base->node[i];
  if (vmesh_extrude.base_side != 0) {
    std::swap(lower[0], lower[1]);
    if constexpr (C == 4) std::swap(lower[2], lower[3]);
  }
  const int L = vmesh_extrude.layers;
  for (int k = 1; k <= L; ++k) {
    vmesh_node_rec* nodes[2 * C];
    for (int i = 0; i < C; ++i) nodes[i] = lower[i], nodes[C + i] = above(lower[i]);
    Elem* e = create(nodes, VMESH_REGION, vmesh_extrude.region, listing);
    if (k == 1) link(base->elem[vmesh_extrude.base_side], type, e);
    if (k == L) link(top->elem[vmesh_extrude.top_side], type, e);
    if (k < L)
      for (int i = 0; i < C; ++i) {
        vmesh_node_rec* a = nodes[C + i];
        vmesh_node_rec* b = nodes[C + (i + 1) % C];
        if (vmesh_find_edge(a, b) == nullptr) vmesh_create_extrude_layer_edge(a, b);
      }
    for (int i = 0; i < C; ++i) lower[i] = nodes[C + i];
  }
}

vmesh_wedge_rec* make_wedge(vmesh_node_rec* const* n, int type, void* entity, vmesh_pool_rec* list) {
  return vmesh_create_wedge(n, type, entity, list);
}
vmesh_hexa_rec* make_hexa(vmesh_node_rec* const* n, int type, void* entity, vmesh_pool_rec* list) {
  return vmesh_create_hexa(n, type, entity, list);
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

void vmesh_generate_extrude_wedges(vmesh_face_rec* base, vmesh_face_rec* top) {
  column<3>(base, top, VMESH_ELEM_WEDGE, make_wedge, vmesh_extrude.wedges);
}

void vmesh_generate_extrude_hexas(vmesh_quad_rec* base, vmesh_quad_rec* top) {
  column<4>(base, top, VMESH_ELEM_HEXA, make_hexa, vmesh_extrude.hexas);
}
