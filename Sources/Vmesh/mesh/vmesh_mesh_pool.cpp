// Pools of mesh records, the mesh state of a run and the mesh side of the model's
// entities.
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_held_pools.h"
#include "Vmesh/vmesh_list_sweep.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/zelto_glue.h"

vmesh_mesh_rec vmesh_mesh;

namespace {

std::unordered_map<const void*, std::unique_ptr<vmesh_mesh_entity_rec>>& mesh_entities() {
  static std::unordered_map<const void*, std::unique_ptr<vmesh_mesh_entity_rec>> m;
  return m;
}

// The entity asked for last and its record: records are made by the thousand for one
// entity in a row, each asking for it.
struct last_entity_rec {
  const void* entity = nullptr;
  vmesh_mesh_entity_rec* record = nullptr;
};
last_entity_rec last_entity;

vmesh_held_pools_rec held;

template <class F>
void for_each_item(const vmesh_pool_rec* pool, F f) {
  if (pool == nullptr) return;
  for (int i = 1; i <= pool->count; ++i) f(vmesh_get_pool_item_at(pool, i));
}

void destroy_record_lists() {
  vmesh_list_sweep<vmesh_record_list_rec> sweep;
  vmesh_list_sweep<vmesh_list_rec> diagonals;
  for_each_item(vmesh_mesh.node_pool, [&](void* item) {
    auto* n = static_cast<vmesh_node_rec*>(item);
    sweep.take(n->edges);
    diagonals.take(n->diagonals);
    vmesh_free_front_ring(n);
  });
  for_each_item(vmesh_mesh.edge_pool, [&sweep](void* item) {
    auto* e = static_cast<vmesh_edge_rec*>(item);
    if (e->extra != nullptr) sweep.take(e->extra->quads);
  });
}

void release(vmesh_pool_rec*& pool) {
  vmesh_destroy_pool(pool);
  pool = nullptr;
}

// The factor floor(2^64 / d) + 1 divides every 32-bit index by a 32-bit d exactly in the
// high half of its 128-bit product with the index (Lemire, Kaser and Kurz).
void set_block_division(vmesh_pool_rec* pool) {
  pool->block_factor = UINT64_MAX / static_cast<uint64_t>(pool->per_block) + 1;
}

std::size_t block_of(const vmesh_pool_rec* pool, unsigned i) {
  return static_cast<std::size_t>((static_cast<unsigned __int128>(pool->block_factor) * i) >> 64);
}

}  // namespace

vmesh_pool_rec* vmesh_create_pool(int per_block, std::size_t item_size) {
  auto* pool = new vmesh_pool_rec;
  pool->per_block = per_block > 10 ? per_block : 10;
  pool->item_size = item_size;
  set_block_division(pool);
  ++held.pools;
  return pool;
}

namespace {

// The listing's block behind the last, taken whole: the pool hands its items out itself.
// The listing counts it in the run's memory and lays its area on a cache line, so that a
// 96-byte record has its ends and its front links on one line, a 64-byte one all of it.
char* add_block(vmesh_pool_rec* pool) {
  if (pool->item_size * static_cast<std::size_t>(pool->per_block) > static_cast<std::size_t>(INT32_MAX))
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_get_pool_item", nullptr);
  if (pool->listing == nullptr)
    pool->listing = vmesh_create_listing(pool->per_block, static_cast<int32_t>(pool->item_size));
  else
    vmesh_get_listing_item(&pool->listing);  // a full last block: one more behind it
  pool->listing->next_free = nullptr;
  ++held.blocks;
  return pool->listing->first_item;
}

// The item at the count, with a new block when the count has filled the last one; the
// cursor is set there. Apart, so that the cursor's step saves no registers.
[[gnu::noinline]] void* item_at_count(vmesh_pool_rec* pool) {
  const int at = pool->count % pool->per_block;
  const std::size_t bytes = pool->item_size * static_cast<std::size_t>(pool->per_block);
  if (at == 0 && pool->count / pool->per_block == static_cast<int>(pool->blocks.size()))
    pool->blocks.push_back(add_block(pool));
  char* block = pool->blocks[static_cast<std::size_t>(pool->count / pool->per_block)];
  char* item = block + pool->item_size * static_cast<std::size_t>(at);
  pool->next = item + pool->item_size;
  pool->block_end = block + bytes;
  pool->next_count = ++pool->count;
  return item;
}

}  // namespace

void* vmesh_get_pool_item(vmesh_pool_rec* pool) {
  // A new block, or a count set from outside (an emptied pool refilled), takes the long way.
  if (pool->count != pool->next_count || pool->next == pool->block_end) return item_at_count(pool);
  char* item = pool->next;
  pool->next += pool->item_size;
  pool->next_count = ++pool->count;
  return item;
}

namespace {

// The 0-based index of a position (one from the end when negative); past the count, or
// 0, it is the count or more.
unsigned index_of(const vmesh_pool_rec* pool, int position) {
  if (position < 0) position += pool->count + 1;
  return static_cast<unsigned>(position) - 1u;
}

// The item at an index below the count.
char* item_of(const vmesh_pool_rec* pool, unsigned i) {
  const std::size_t block = block_of(pool, i);
  const std::size_t place = i - block * static_cast<std::size_t>(pool->per_block);
  return pool->blocks[block] + pool->item_size * place;
}

}  // namespace

void* vmesh_get_pool_item_at(const vmesh_pool_rec* pool, int position) {
  if (pool == nullptr || position == 0) return nullptr;
  if (pool->run_of != nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_pool_item_at", nullptr);
  const unsigned i = index_of(pool, position);
  return i < static_cast<unsigned>(pool->count) ? item_of(pool, i) : nullptr;
}

void* vmesh_get_pool_pointer_at(const vmesh_pool_rec* pool, int position) {
  if (pool == nullptr) return nullptr;
  const unsigned i = index_of(pool, position);
  if (i >= static_cast<unsigned>(pool->count)) return nullptr;
  const vmesh_pool_rec* run = pool->run_of;
  if (run == nullptr) return *reinterpret_cast<void**>(item_of(pool, i));
  if (run->run_of != nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_pool_item_at", nullptr);
  const unsigned j = static_cast<unsigned>(pool->run_first) + i;
  return j < static_cast<unsigned>(run->count) ? item_of(run, j) : nullptr;
}

void vmesh_destroy_pool(vmesh_pool_rec* pool) {
  if (pool == nullptr) return;
  // Every block, those past a count set back too.
  vmesh_free_pool_blocks_to(pool, static_cast<int>(std::min<std::size_t>(
                                      pool->blocks.size() * static_cast<std::size_t>(pool->per_block), INT32_MAX)));
  --held.pools;
  delete pool;
}

void vmesh_free_pool_blocks_to(vmesh_pool_rec* pool, int position) {
  const std::size_t whole = std::min(pool->blocks.size(), static_cast<std::size_t>(std::max(position, 0) / pool->per_block));
  // Blocks go from the front only: the chain's first block is the first one still held.
  std::size_t first = 0;
  while (first < pool->blocks.size() && pool->blocks[first] == nullptr) ++first;
  if (first >= whole) return;
  vmesh_listing_rec* head = vmesh_rewind_listing(pool->listing);
  if (whole == pool->blocks.size()) {
    pool->listing = vmesh_destroy_listing(head);
  } else {
    vmesh_listing_rec* kept = head;
    for (std::size_t k = first; k < whole; ++k) kept = kept->next_block;
    // The freed front is cut off the chain: the destruction takes a block and those behind it.
    kept->prev_block->next_block = nullptr;
    kept->prev_block = nullptr;
    vmesh_destroy_listing(head);
  }
  for (std::size_t k = first; k < whole; ++k) {
    pool->blocks[k] = nullptr;
    --held.blocks;
  }
}

vmesh_held_pools_rec vmesh_get_held_pools() { return held; }

void vmesh_begin_listing_run(vmesh_pool_rec* listing, const vmesh_pool_rec* pool) {
  if (listing == nullptr || pool == nullptr || listing->run_of != nullptr) return;
  if (listing->count != 0 || !listing->blocks.empty())
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_begin_listing_run", nullptr);
  listing->run_of = pool;
  listing->run_first = pool->count;
}

void vmesh_end_listing_run(vmesh_pool_rec* listing) {
  if (listing == nullptr || listing->run_of == nullptr) return;
  const vmesh_pool_rec* pool = listing->run_of;
  const int first = listing->run_first, count = listing->count;
  listing->run_of = nullptr;
  listing->count = 0;
  for (int k = 1; k <= count; ++k)
    *static_cast<void**>(vmesh_get_pool_item(listing)) = vmesh_get_pool_item_at(pool, first + k);
}

void vmesh_put_pool_pointer(vmesh_pool_rec* listing, void* record) {
  if (listing == nullptr) return;
  if (const vmesh_pool_rec* pool = listing->run_of; pool != nullptr) {
    // Mostly the record the pool handed out last, which its cursor tells without a division.
    const int at = listing->run_first + listing->count + 1;
    const bool last = pool->next_count == pool->count && at == pool->count && pool->next - pool->item_size == record;
    if (last || vmesh_get_pool_item_at(pool, at) == record) {
      ++listing->count;
      return;
    }
    vmesh_end_listing_run(listing);
  }
  *static_cast<void**>(vmesh_get_pool_item(listing)) = record;
}

namespace {

template <class Node>
void detach_listed_item(Node** list, const void* item) {
  if (vmesh_find_item_list(*list, item) == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3708, "vmesh_detach_item_list", nullptr);
  vmesh_remove_item_list(list, item);
}

}  // namespace

void vmesh_detach_item_list(vmesh_list_rec** list, const void* item) { detach_listed_item(list, item); }

void vmesh_detach_item_list(vmesh_record_list_rec** list, const void* item) { detach_listed_item(list, item); }

vmesh_mesh_entity_rec* vmesh_get_mesh_entity(const void* entity) {
  if (last_entity.record != nullptr && last_entity.entity == entity) return last_entity.record;
  std::unique_ptr<vmesh_mesh_entity_rec>& slot = mesh_entities()[entity];
  if (!slot) slot = std::make_unique<vmesh_mesh_entity_rec>();
  last_entity = {entity, slot.get()};
  return slot.get();
}

int vmesh_check_entity_bounds_region(const void* entity) {
  if (entity == nullptr) return 0;
  const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity);
  return e->first_region != nullptr || e->second_region != nullptr ? 1 : 0;
}

void vmesh_create_mesh_pools(int listing_size) {
  vmesh_destroy_mesh();
  const int n = listing_size > 0 ? listing_size : 1000;
  const int small = n < 1000 ? n : 1000;
  vmesh_mesh_rec& m = vmesh_mesh;
  m.node_pool = vmesh_create_pool(n, sizeof(vmesh_node_rec));
  m.edge_pool = vmesh_create_pool(n, sizeof(vmesh_edge_rec));
  m.edge_extra_pool = vmesh_create_pool(small, sizeof(vmesh_edge_extra_rec));
  m.face_pool = vmesh_create_pool(n, sizeof(vmesh_face_rec));
  m.region_face_pool = vmesh_create_pool(n, sizeof(vmesh_face_rec));
  m.face_link_pool = vmesh_create_pool(n, sizeof(vmesh_elem_link_rec));
  m.quad_pool = vmesh_create_pool(n, sizeof(vmesh_quad_rec));
  m.tetra_pool = vmesh_create_pool(n, sizeof(vmesh_tetra_rec));
  m.tetra_extra_pool = vmesh_create_pool(small, sizeof(vmesh_tetra_extra_rec));
  m.face_neighbours_pool = vmesh_create_pool(small, sizeof(vmesh_face_neighbours_rec));
  m.pyram_pool = vmesh_create_pool(n, sizeof(vmesh_pyram_rec));
  m.wedge_pool = vmesh_create_pool(n, sizeof(vmesh_wedge_rec));
  m.hexa_pool = vmesh_create_pool(n, sizeof(vmesh_hexa_rec));
  m.coord_pool = vmesh_create_pool(small, 3 * sizeof(double));
  m.uv_pool = vmesh_create_pool(small, 2 * sizeof(double));
  m.u_pool = vmesh_create_pool(small, sizeof(double));
  m.quad_link_pool = vmesh_create_pool(n, sizeof(vmesh_elem_link_rec));
  m.origin_pool = vmesh_create_pool(n, sizeof(vmesh_elem_link_rec));
  m.midnodes = vmesh_create_pool(n, sizeof(void*));
  m.centre_nodes = vmesh_create_pool(n, sizeof(void*));
  m.bubble_nodes = vmesh_create_pool(n, sizeof(void*));
  m.tmp_centre_nodes = vmesh_create_pool(n, sizeof(void*));
  m.position_pool = vmesh_create_pool(small, sizeof(vmesh_position_rec));
  m.side_pair_pool = vmesh_create_pool(small, sizeof(vmesh_side_pair_rec));
}

void vmesh_release_element_pools(bool keep_links) {
  // The pools' blocks lie among one another in the records' span: freed together, their
  // pages go back in one call.
  const vmesh_page_batch batch;
  vmesh_mesh_rec& m = vmesh_mesh;
  destroy_record_lists();  // the node and edge lists name the edges, faces and quads
  for (vmesh_pool_rec** pool : {&m.edge_pool, &m.edge_extra_pool, &m.side_pair_pool, &m.face_pool, &m.region_face_pool,
                                &m.face_neighbours_pool, &m.quad_pool,
                                &m.midnodes, &m.centre_nodes, &m.bubble_nodes, &m.tmp_centre_nodes})
    release(*pool);
  vmesh_clear_face_sides();
  if (!keep_links) release(m.face_link_pool), release(m.quad_link_pool);
#ifdef __GLIBC__
  // The freed blocks lie between blocks still in use, where the model's large arrays
  // cannot take them: their pages go back to the system.
  malloc_trim(0);
#endif
}

void vmesh_destroy_mesh() {
  vmesh_free_node_order();  // it points into the node pool
  destroy_record_lists();
  vmesh_mesh_rec& m = vmesh_mesh;
  for (vmesh_pool_rec* pool :
       {m.node_pool, m.edge_pool, m.edge_extra_pool, m.face_pool, m.region_face_pool, m.face_link_pool,
        m.quad_pool, m.tetra_pool, m.tetra_extra_pool, m.face_neighbours_pool, m.pyram_pool, m.wedge_pool,
        m.hexa_pool, m.coord_pool, m.uv_pool, m.u_pool, m.quad_link_pool, m.origin_pool, m.midnodes,
        m.centre_nodes, m.bubble_nodes, m.tmp_centre_nodes, m.position_pool, m.side_pair_pool})
    vmesh_destroy_pool(pool);
  for (auto& entry : mesh_entities()) {
    vmesh_destroy_pool(entry.second->node_listing);
    vmesh_destroy_pool(entry.second->edge_listing);
  }
  mesh_entities().clear();
  last_entity = {};
  vmesh_clear_face_sides();
  vmesh_clear_tetra_extras();
  vmesh_destroy_curve_meshes();  // their listings point at the records just freed
  // The octree has a teardown of its own and outlives the mesh records.
  vmesh_octant_rec* const root = m.root_octant;
  const double root_size = m.root_size;
  m = vmesh_mesh_rec{};
  m.root_octant = root, m.root_size = root_size;
}
