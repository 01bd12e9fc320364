// The front rings of the nodes: each node's edges of positive front count with their other
// ends, side by side in the order of the node's edge list. A search that walks the ring
// meets the same front edges in the same order as one that walks the whole list, without
// reading an edge record per step.
#include <cstdlib>
#include <cstring>
#include <new>

#include "Vmesh/vmesh_mesh.h"

namespace {

vmesh_node_rec* other_of(const vmesh_edge_rec* e, const vmesh_node_rec* n) { return e->node[e->node[0] == n ? 1 : 0]; }

// Puts e into n's ring after the entry of before (first when before is null).
void ring_insert(vmesh_node_rec* n, const vmesh_edge_rec* before, vmesh_edge_rec* e) {
  vmesh_front_ring_rec* r = n->front_ring;
  if (r == nullptr || r->count == r->capacity) {
    const int capacity = r == nullptr ? 8 : 2 * r->capacity;
    void* p = std::realloc(r, sizeof(vmesh_front_ring_rec) + capacity * sizeof(vmesh_front_ring_entry));
    if (p == nullptr) throw std::bad_alloc();
    if (r == nullptr) static_cast<vmesh_front_ring_rec*>(p)->count = 0;
    r = n->front_ring = static_cast<vmesh_front_ring_rec*>(p);
    r->capacity = capacity;
  }
  vmesh_front_ring_entry* at = r->entries();
  int k = 0;
  if (before != nullptr)
    while (at[k++].edge != before) {
    }
  std::memmove(at + k + 1, at + k, (r->count - k) * sizeof(vmesh_front_ring_entry));
  at[k] = {e, other_of(e, n)};
  ++r->count;
}

// Links e into n's ring after the last ringed edge that comes before it in n's list. A new
// edge heads its list and is found at once.
void link(vmesh_edge_rec* e, vmesh_node_rec* n) {
  const vmesh_edge_rec* before = nullptr;
  if (n->front_ring != nullptr)
    for (const vmesh_list_rec* l = n->edges; l != nullptr && l->item != e; l = l->next) {
      const auto* x = static_cast<const vmesh_edge_rec*>(l->item);
      if (x->on_rings != 0 && (x->node[0] == n || x->node[1] == n)) before = x;
    }
  ring_insert(n, before, e);
}

// Takes e out of n's ring; an emptied ring goes back to the heap.
void unlink(const vmesh_edge_rec* e, vmesh_node_rec* n) {
  vmesh_front_ring_rec* r = n->front_ring;
  vmesh_front_ring_entry* at = r->entries();
  int k = 0;
  while (at[k].edge != e) ++k;
  if (--r->count == 0) {
    std::free(r);
    n->front_ring = nullptr;
    return;
  }
  std::memmove(at + k, at + k + 1, (r->count - k) * sizeof(vmesh_front_ring_entry));
}

}  // namespace

void vmesh_set_edge_front(vmesh_edge_rec* edge, int front) {
  edge->front = static_cast<int16_t>(front);
  const int on = front > 0 ? 1 : 0;
  if (on == edge->on_rings) return;
  for (vmesh_node_rec* n : edge->node) {
    if (on != 0)
      link(edge, n);
    else
      unlink(edge, n);
  }
  edge->on_rings = on;
}

void vmesh_unchain_edge(vmesh_edge_rec* edge) {
  if (edge->on_rings == 0) return;
  for (vmesh_node_rec* n : edge->node) unlink(edge, n);
  edge->on_rings = 0;
}

void vmesh_free_front_ring(vmesh_node_rec* node) {
  std::free(node->front_ring);
  node->front_ring = nullptr;
}

bool vmesh_check_front_chain(const vmesh_node_rec* node) {
  const vmesh_front_ring_rec* r = node->front_ring;
  if (r != nullptr && r->count <= 0) return false;
  const int count = r != nullptr ? r->count : 0;
  int k = 0;
  for (const vmesh_list_rec* l = node->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    if (e->node[0] != node && e->node[1] != node) continue;  // a derived node's listed edge
    const bool listed = e->front != 0;
    if (listed != (e->on_rings != 0)) return false;
    if (!listed) continue;
    if (k == count || r->entries()[k].edge != e || r->entries()[k].other != other_of(e, node)) return false;
    ++k;
  }
  return k == count;
}
