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

// The counted size of a block header: the run reports its peak memory from these counts.
constexpr double kBlockHeader = 56.0;

double block_bytes(const vmesh_pool_rec* pool) {
  return kBlockHeader + static_cast<double>(pool->item_size) * static_cast<double>(pool->per_block);
}

// A pool made before the run's counters were reset (outside any run) may be freed inside
// the run: the current count does not go below nothing.
void count_memory(double bytes) {
  vmesh_run.memory_current = std::max(0.0, vmesh_run.memory_current + bytes);
  if (vmesh_run.memory_current > vmesh_run.memory_peak) vmesh_run.memory_peak = vmesh_run.memory_current;
}

vmesh_held_pools_rec held;

template <class F>
void for_each_item(const vmesh_pool_rec* pool, F f) {
  if (pool == nullptr) return;
  for (int i = 1; i <= pool->count; ++i) f(vmesh_get_pool_item_at(pool, i));
}

void destroy_record_lists() {
  for_each_item(vmesh_mesh.node_pool, [](void* item) {
    auto* n = static_cast<vmesh_node_rec*>(item);
    n->edges = vmesh_destroy_list(n->edges);
    n->diagonals = vmesh_destroy_list(n->diagonals);
  });
  for_each_item(vmesh_mesh.edge_pool, [](void* item) {
    auto* e = static_cast<vmesh_edge_rec*>(item);
    e->faces = vmesh_destroy_list(e->faces);
    e->quads = vmesh_destroy_list(e->quads);
  });
}

void release(vmesh_pool_rec*& pool) {
  vmesh_destroy_pool(pool);
  pool = nullptr;
}

}  // namespace

vmesh_pool_rec* vmesh_create_pool(int per_block, std::size_t item_size) {
  auto* pool = new vmesh_pool_rec;
  pool->per_block = per_block > 10 ? per_block : 10;
  pool->item_size = item_size;
  ++held.pools;
  return pool;
}

namespace {

// Blocks start on a cache line: a 96-byte record then has its ends and its front links on
// one line, a 64-byte one all of it. Aligned by hand in a block one line longer: the aligned
// allocation splits the heap's chunks and took more room. The byte before the start holds
// its distance from the allocation.
constexpr std::size_t kLine = 64;

char* new_block(std::size_t bytes) {
  char* raw = new (std::nothrow) char[bytes + kLine];
  if (raw == nullptr) return nullptr;
  const std::size_t shift = kLine - reinterpret_cast<std::uintptr_t>(raw) % kLine;  // 1 to 64
  char* block = raw + shift;
  block[-1] = static_cast<char>(shift);
  return block;
}

void delete_block(char* block) { delete[] (block - static_cast<unsigned char>(block[-1])); }

// The item at the count, with a new block when the count has filled the last one; the
// cursor is set there. Apart, so that the cursor's step saves no registers.
[[gnu::noinline]] void* item_at_count(vmesh_pool_rec* pool) {
  const int at = pool->count % pool->per_block;
  const std::size_t bytes = pool->item_size * static_cast<std::size_t>(pool->per_block);
  if (at == 0 && pool->count / pool->per_block == static_cast<int>(pool->blocks.size())) {
    char* block = new_block(bytes);
    if (block == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_get_pool_item", nullptr);
    // Cleared by memset: the value-initialised array compiled to a loop byte by byte.
    if (!pool->filled_by_taker) std::memset(block, 0, bytes);
    pool->blocks.push_back(block);
    ++held.blocks;
    count_memory(block_bytes(pool));
  }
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

void* vmesh_get_pool_item_at(const vmesh_pool_rec* pool, int position) {
  if (pool == nullptr || position == 0) return nullptr;
  if (position < 0) position += pool->count + 1;
  if (position < 1 || position > pool->count) return nullptr;
  const int i = position - 1;
  return pool->blocks[static_cast<std::size_t>(i / pool->per_block)] +
         pool->item_size * static_cast<std::size_t>(i % pool->per_block);
}

void* vmesh_get_pool_pointer_at(const vmesh_pool_rec* pool, int position) {
  void* slot = vmesh_get_pool_item_at(pool, position);
  return slot != nullptr ? *static_cast<void**>(slot) : nullptr;
}

void vmesh_destroy_pool(vmesh_pool_rec* pool) {
  if (pool == nullptr) return;
  vmesh_free_pool_blocks_to(pool, pool->count + pool->per_block);
  --held.pools;
  delete pool;
}

void vmesh_free_pool_blocks_to(vmesh_pool_rec* pool, int position) {
  const std::size_t whole = std::min(pool->blocks.size(), static_cast<std::size_t>(std::max(position, 0) / pool->per_block));
  for (std::size_t k = 0; k < whole; ++k) {
    if (pool->blocks[k] == nullptr) continue;
    delete_block(pool->blocks[k]);
    pool->blocks[k] = nullptr;
    count_memory(-block_bytes(pool));
    --held.blocks;
  }
}

vmesh_held_pools_rec vmesh_get_held_pools() { return held; }

void vmesh_detach_item_list(vmesh_list_rec** list, const void* item) {
  if (vmesh_find_item_list(*list, item) == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3708, "vmesh_detach_item_list", nullptr);
  vmesh_remove_item_list(list, item);
}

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
  m.face_pool = vmesh_create_pool(n, sizeof(vmesh_face_rec));
  m.region_face_pool = vmesh_create_pool(n, sizeof(vmesh_face_rec));
  m.face_link_pool = vmesh_create_pool(n, sizeof(vmesh_elem_link_rec));
  m.quad_pool = vmesh_create_pool(n, sizeof(vmesh_quad_rec));
  m.tetra_pool = vmesh_create_pool(n, sizeof(vmesh_tetra_rec));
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
  // Edges, faces and tetras are value-initialised when made, links made with both fields:
  // the most records of a volume mesh need no cleared blocks.
  for (vmesh_pool_rec* pool : {m.edge_pool, m.face_pool, m.region_face_pool, m.tetra_pool, m.face_link_pool})
    pool->filled_by_taker = true;
}

void vmesh_release_element_pools(bool keep_links) {
  vmesh_mesh_rec& m = vmesh_mesh;
  destroy_record_lists();  // the node and edge lists name the edges, faces and quads
  for (vmesh_pool_rec** pool : {&m.edge_pool, &m.side_pair_pool, &m.face_pool, &m.region_face_pool, &m.quad_pool,
                                &m.midnodes, &m.centre_nodes, &m.bubble_nodes, &m.tmp_centre_nodes})
    release(*pool);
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
       {m.node_pool, m.edge_pool, m.face_pool, m.region_face_pool, m.face_link_pool, m.quad_pool, m.tetra_pool,
        m.pyram_pool, m.wedge_pool, m.hexa_pool, m.coord_pool, m.uv_pool, m.u_pool, m.quad_link_pool, m.origin_pool,
        m.midnodes, m.centre_nodes, m.bubble_nodes, m.tmp_centre_nodes, m.position_pool, m.side_pair_pool})
    vmesh_destroy_pool(pool);
  for (auto& entry : mesh_entities()) {
    vmesh_destroy_pool(entry.second->node_listing);
    vmesh_destroy_pool(entry.second->edge_listing);
  }
  mesh_entities().clear();
  last_entity = {};
  vmesh_destroy_curve_meshes();  // their listings point at the records just freed
  // The octree has a teardown of its own and outlives the mesh records.
  vmesh_octant_rec* const root = m.root_octant;
  const double root_size = m.root_size;
  m = vmesh_mesh_rec{};
  m.root_octant = root, m.root_size = root_size;
}
