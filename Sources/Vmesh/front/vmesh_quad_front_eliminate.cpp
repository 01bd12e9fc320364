// Node elimination of the quad front: a quad whose node 3 is a spike of the front (an
// interior node whose only edges lead to node 4 and to the current edge, with one
// element beyond both) would leave that node with two edges between two elements. The
// element beyond is widened over the quad instead: node 3 is replaced in it by the far
// end of the quad's diagonal edge, its two edges go and node 3 is deleted.
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_front_private.h"

using namespace vmesh_front_detail;

namespace {

void replace_node(vmesh_node_rec** nodes, int count, const vmesh_node_rec* from, vmesh_node_rec* to) {
  for (int k = 0; k < count; ++k)
    if (nodes[k] == from) nodes[k] = to;
}

// The element goes into the edge's open slot and its list; a postponement is over.
void close_side(vmesh_edge_rec* e, vmesh_node_rec* from, void* element, bool is_quad) {
  const int slot = interior(e) ? 0 : (e->node[0] == from ? 1 : 0);
  vmesh_edge_sides(e)->elem[slot] = element;
  --e->open_sides;
  if (e->open_sides > VMESH_POSTPONED - 1) e->open_sides -= VMESH_POSTPONED;
  vmesh_link_edge_element(e, is_quad, element);
}

void recount(vmesh_node_rec* n) {
  int count = 0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e->id == 0 || e->open_sides <= 0) continue;
    count += e->open_sides >= VMESH_POSTPONED ? e->open_sides - VMESH_POSTPONED : e->open_sides;
  }
  n->front_count = count;
}

}  // namespace

void* vmesh_eliminate_front_node(vmesh_quad_rec* quad, vmesh_face_rec* face, vmesh_edge_rec* edge,
                                 vmesh_node_rec* node3, vmesh_edge_rec* edge34, vmesh_edge_rec* side3,
                                 vmesh_edge_rec* diagonal3, vmesh_node_rec* node1, vmesh_node_rec* node2,
                                 vmesh_node_rec* node4, void* slot_element, int side, int mode) {
  if ((quad == nullptr) == (face == nullptr) || side3 == nullptr || edge34 == nullptr)
    unexpected("vmesh_eliminate_front_node");
  // Mode 1: node 3 next to node 2, the element beyond runs node 4, node 3, node 2; it
  // takes node 1 in node 3's place. Mode 2 the other way round.
  vmesh_node_rec* far = mode == 1 ? node1 : node2;
  void* element = quad != nullptr ? static_cast<void*>(quad) : static_cast<void*>(face);
  if (quad != nullptr) {
    vmesh_node_rec* n[4] = {quad->node[0], quad->node[1], quad->node[2], quad->node[3]};
    replace_node(n, 4, node3, far);
    vmesh_reconnect_quad(quad, n[0], n[1], n[2], n[3]);
  } else {
    replace_node(face->node, 3, node3, far);
  }
  if (diagonal3 != nullptr) vmesh_delete_edge(diagonal3);

  // The current edge: the widened element replaces the placeholder, or fills the slot.
  const bool placeholder = slot_element != nullptr && vmesh_edge_sides(edge)->elem[side] == slot_element;
  vmesh_edge_sides(edge)->elem[side] = element;
  if (!placeholder) {
    --edge->open_sides;
    if (edge->open_sides > VMESH_POSTPONED - 1) edge->open_sides -= VMESH_POSTPONED;
  }
  vmesh_link_edge_element(edge, quad != nullptr, element);
  vmesh_delete_edge(side3);

  // The element's side from node 4 to the far node: an open edge there is closed by it;
  // without one the edge from node 3 moves over, keeping the element on its right.
  vmesh_node_rec* from = mode == 1 ? far : node4;
  vmesh_node_rec* to = mode == 1 ? node4 : far;
  vmesh_edge_rec* e = vmesh_find_edge(from, to);
  while (e != nullptr && e->open_sides <= 0) e = vmesh_find_next_edge(from, to, e);
  if (e != nullptr) {
    close_side(e, from, element, quad != nullptr);
    vmesh_delete_edge(edge34);
  } else {
    vmesh_reconnect_edge(edge34, from, to);
  }

  if (node3->octant != nullptr) vmesh_remove_node_from_octant(node3);
  node3->id = 0;
  node3->front_count = 0;
  for (vmesh_node_rec* n : {node1, node2, node4}) recount(n);
  return element;
}
