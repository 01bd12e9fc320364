// The front chains of the nodes: each node's edges of positive front count, linked
// through the edges in the order of the node's edge list. A search that walks the chain
// meets the same front edges in the same order as one that walks the whole list.
#include "Vmesh/vmesh_mesh.h"

vmesh_edge_rec vmesh_front_chain_end{};

namespace {

int slot_of(const vmesh_edge_rec* e, const vmesh_node_rec* n) { return e->node[1] == n ? 1 : 0; }
bool chained(const vmesh_edge_rec* e) { return e->front_next[0] != nullptr; }

// Links e into n's chain after the last chained edge that comes before it in n's list.
// A new edge heads its list and is found at once.
void link(vmesh_edge_rec* e, vmesh_node_rec* n) {
  vmesh_edge_rec* before = nullptr;
  for (const vmesh_list_rec* l = n->edges; l != nullptr && l->item != e; l = l->next) {
    auto* x = static_cast<vmesh_edge_rec*>(l->item);
    if (chained(x)) before = x;
  }
  vmesh_edge_rec** at = before != nullptr ? &before->front_next[slot_of(before, n)] : &n->front_edges;
  vmesh_edge_rec* next = *at;
  e->front_next[slot_of(e, n)] = next != nullptr ? next : &vmesh_front_chain_end;
  *at = e;
}

void unlink(vmesh_edge_rec* e, vmesh_node_rec* n) {
  vmesh_edge_rec** at = &n->front_edges;
  while (*at != e) at = &(*at)->front_next[slot_of(*at, n)];
  vmesh_edge_rec* next = e->front_next[slot_of(e, n)];
  // Only the node's own head is null for an empty chain; an edge's link stays the end mark.
  *at = at == &n->front_edges && next == &vmesh_front_chain_end ? nullptr : next;
  e->front_next[slot_of(e, n)] = nullptr;
}

}  // namespace

void vmesh_set_edge_front(vmesh_edge_rec* edge, int front) {
  edge->front = static_cast<int16_t>(front);
  const bool on = front > 0;
  if (on == chained(edge)) return;
  for (vmesh_node_rec* n : edge->node) {
    if (on)
      link(edge, n);
    else
      unlink(edge, n);
  }
}

void vmesh_unchain_edge(vmesh_edge_rec* edge) {
  if (!chained(edge)) return;
  for (vmesh_node_rec* n : edge->node) unlink(edge, n);
}

bool vmesh_check_front_chain(const vmesh_node_rec* node) {
  const vmesh_edge_rec* next = node->front_edges;
  for (const vmesh_list_rec* l = node->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    if (e->node[0] != node && e->node[1] != node) continue;  // a derived node's listed edge
    const bool listed = e->front != 0;
    if (listed != chained(e) || listed != (e == next)) return false;
    if (listed) next = vmesh_next_front_edge(e, node);
  }
  return next == nullptr;
}
