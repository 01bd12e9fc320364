// The front rings of the nodes: each node's edges of positive front count with their other
// ends, side by side in the order of the node's edge list. A search that walks the ring
// meets the same front edges in the same order as one that walks the whole list, without
// reading an edge record per step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_ring_blocks.h"

namespace {

constexpr std::size_t ring_bytes(int cls) {
  return sizeof(vmesh_front_ring_rec) + (std::size_t{8} << cls) * sizeof(vmesh_front_ring_entry);
}

#if VMESH_LIST_SLABS

// The rings come and go with the front, many thousand times a run: they take blocks of
// the list nodes' span by capacity class (8, 16, 32, ... entries); the few larger ones
// come from the heap.
static_assert(ring_bytes(vmesh_ring_block_classes - 1) == vmesh_ring_block_bytes(vmesh_ring_block_classes - 1));

void* new_ring(int cls) {
  if (cls < vmesh_ring_block_classes) return vmesh_take_ring_block(cls);
  void* p = std::malloc(ring_bytes(cls));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void delete_ring(vmesh_front_ring_rec* r, int cls) {
  if (cls < vmesh_ring_block_classes)
    vmesh_give_ring_block(r, cls);
  else
    std::free(r);
}

#else

// Without the span: rings are carved from chunks by capacity class and kept on free
// lists, the chunks going back once no ring is left.
constexpr int kClasses = 16;
constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
struct ring_store {
  void* free[kClasses] = {};
  char* next = nullptr;  // the unused rest of the newest chunk
  char* end = nullptr;
  std::vector<void*> chunks;
  long live = 0;
};
ring_store store;

void* new_ring(int cls) {
  void* p = store.free[cls];
  if (p != nullptr) {
    store.free[cls] = *static_cast<void**>(p);
  } else {
    const std::size_t bytes = ring_bytes(cls);
    if (bytes > kChunkBytes / 4) {
      p = std::malloc(bytes);
      if (p == nullptr) throw std::bad_alloc();
    } else {
      if (store.next == nullptr || static_cast<std::size_t>(store.end - store.next) < bytes) {
        void* chunk = std::malloc(kChunkBytes);
        if (chunk == nullptr) throw std::bad_alloc();
        store.chunks.push_back(chunk);
        store.next = static_cast<char*>(chunk);
        store.end = store.next + kChunkBytes;
      }
      p = store.next;
      store.next += bytes;
    }
  }
  ++store.live;
  return p;
}

void delete_ring(vmesh_front_ring_rec* r, int cls) {
  if (ring_bytes(cls) > kChunkBytes / 4) {
    std::free(r);
  } else {
    *reinterpret_cast<void**>(r) = store.free[cls];
    store.free[cls] = r;
  }
  if (--store.live > 0) return;
  for (void* chunk : store.chunks) std::free(chunk);
  store = ring_store{};
}

#endif

vmesh_front_ring_rec* take_ring(int cls) {
  auto* r = static_cast<vmesh_front_ring_rec*>(new_ring(cls));
  r->count = 0;
  r->capacity = 8 << cls;
  return r;
}

int class_of(const vmesh_front_ring_rec* r) {
  int cls = 0;
  while ((8 << cls) < r->capacity) ++cls;
  return cls;
}

void give_ring(vmesh_front_ring_rec* r) { delete_ring(r, class_of(r)); }

vmesh_node_rec* other_of(const vmesh_edge_rec* e, const vmesh_node_rec* n) { return e->node[e->node[0] == n ? 1 : 0]; }
// The edge as n's ring keeps it, marked when the other end is the edge's first node.
vmesh_front_ring_entry ring_entry(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  const bool first = e->node[0] != n;
  return {reinterpret_cast<uintptr_t>(e) | (first ? 1 : 0), e->node[first ? 0 : 1]};
}

// Puts e into n's ring after the entry of before (first when before is null).
void ring_insert(vmesh_node_rec* n, const vmesh_edge_rec* before, vmesh_edge_rec* e) {
  vmesh_front_ring_rec* r = n->front_ring;
  if (r == nullptr) {
    r = n->front_ring = take_ring(0);
  } else if (r->count == r->capacity) {
    vmesh_front_ring_rec* grown = take_ring(class_of(r) + 1);
    std::memcpy(grown->entries(), r->entries(), r->count * sizeof(vmesh_front_ring_entry));
    grown->count = r->count;
    give_ring(r);
    r = n->front_ring = grown;
  }
  vmesh_front_ring_entry* at = r->entries();
  int k = 0;
  if (before != nullptr)
    while (at[k++].edge() != before) {
    }
  for (int i = r->count; i > k; --i) at[i] = at[i - 1];
  at[k] = ring_entry(e, n);
  ++r->count;
}

// Links e into n's ring after the last ringed edge that comes before it in n's list. A new
// edge heads its list and is found at once.
void link(vmesh_edge_rec* e, vmesh_node_rec* n) {
  const vmesh_edge_rec* before = nullptr;
  if (n->front_ring != nullptr)
    for (const vmesh_record_list_rec* l = n->edges; l != nullptr && l->item != e; l = l->next) {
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
  while (at[k].edge() != e) ++k;
  if (--r->count == 0) {
    give_ring(r);
    n->front_ring = nullptr;
    return;
  }
  for (int i = k; i < r->count; ++i) at[i] = at[i + 1];
}

// Apart from the count's change, which mostly leaves the edge on or off the rings: that
// call saves no registers.
[[gnu::noinline]] void move_rings(vmesh_edge_rec* edge, int on) {
  for (vmesh_node_rec* n : edge->node) {
    if (on != 0)
      link(edge, n);
    else
      unlink(edge, n);
  }
  edge->on_rings = static_cast<int8_t>(on);
}

}  // namespace

void vmesh_set_edge_front(vmesh_edge_rec* edge, int front) {
  edge->front = static_cast<int16_t>(front);
  const int on = front > 0 ? 1 : 0;
  if (on != edge->on_rings) move_rings(edge, on);
}

void vmesh_unchain_edge(vmesh_edge_rec* edge) {
  if (edge->on_rings == 0) return;
  for (vmesh_node_rec* n : edge->node) unlink(edge, n);
  edge->on_rings = 0;
}

void vmesh_free_front_ring(vmesh_node_rec* node) {
  if (node->front_ring != nullptr) give_ring(node->front_ring);
  node->front_ring = nullptr;
}

bool vmesh_check_front_chain(const vmesh_node_rec* node) {
  const vmesh_front_ring_rec* r = node->front_ring;
  if (r != nullptr && r->count <= 0) return false;
  const int count = r != nullptr ? r->count : 0;
  int k = 0;
  for (const vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    if (e->node[0] != node && e->node[1] != node) continue;  // a derived node's listed edge
    const bool listed = e->front != 0;
    if (listed != (e->on_rings != 0)) return false;
    if (!listed) continue;
    if (k == count || r->entries()[k].edge_bits != ring_entry(e, node).edge_bits ||
        r->entries()[k].other != other_of(e, node))
      return false;
    ++k;
  }
  return k == count;
}
