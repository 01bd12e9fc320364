// The output pass: announces the finished mesh with its counts and hands every node and
// then every element, kind by kind, to the finite-element model through the callbacks.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/zelto_glue.h"
#include "Vmesh/zelto_interface.h"

namespace {

// Walks the pool with the callback, only for the records of the output kind.
template <class R>
void walk(vmesh_pool_rec* pool, int count, void (*callback)(void*), bool (*wanted)(const R*)) {
  if (count <= 0 || pool == nullptr) return;
  for (int i = 1; i <= pool->count; ++i) {
    auto* r = static_cast<R*>(vmesh_get_pool_item_at(pool, i));
    if (wanted == nullptr || wanted(r)) callback(r);
  }
}

// The walk of a volume kind; with free_behind every block passed goes back at once and
// the pool after the walk, so that the records and the model's elements made of them do
// not take room together: nothing reads them after their output.
template <class R>
void walk_volumes(vmesh_pool_rec*& pool, int count, void (*callback)(void*), bool (*wanted)(const R*),
                  bool free_behind) {
  if (!free_behind) return walk<R>(pool, count, callback, wanted);
  for (int i = 1; count > 0 && pool != nullptr && i <= pool->count; ++i) {
    auto* r = static_cast<R*>(vmesh_get_pool_item_at(pool, i));
    if (wanted == nullptr || wanted(r)) callback(r);
    if (i % pool->per_block == 0) vmesh_free_pool_blocks_to(pool, i);
  }
  vmesh_destroy_pool(pool);
  pool = nullptr;
}

// The node records with what hangs off them (coordinates, parameters, surface positions,
// element links of centre nodes) and the node order that points into them.
void release_node_records() {
  vmesh_free_node_order();
  vmesh_mesh_rec& m = vmesh_mesh;
  for (vmesh_pool_rec** p : {&m.node_pool, &m.coord_pool, &m.uv_pool, &m.u_pool, &m.position_pool, &m.origin_pool}) {
    vmesh_destroy_pool(*p);
    *p = nullptr;
  }
}

// A pool of the mesher's, destroyed with its holder.
struct pool_deleter {
  void operator()(vmesh_pool_rec* pool) const { vmesh_destroy_pool(pool); }
};

// Linear tetrahedra that read nothing else of the mesh but their nodes' ids: the ids are
// taken first, into a pool whose blocks match those of the tetrahedra, then the node
// records go, and each block of ids goes with its block of tetrahedra. Neither the nodes
// nor the ids then take room beside the model's elements (the pool gives its pages back,
// where freed heap blocks would stay resident); the elements come in the same order as
// by the walk.
void walk_tetras_without_nodes(vmesh_pool_rec*& pool, int count) {
  if (count > 0 && pool != nullptr) {
    const int n = pool->count, per = pool->per_block;
    // Block by block: a block's records, and their ids, lie side by side.
    const std::size_t blocks = static_cast<std::size_t>(n > 0 ? (n - 1) / per + 1 : 0);
    const auto record = [pool, per](std::size_t b, int k) {
      return reinterpret_cast<vmesh_tetra_rec*>(pool->blocks[b] + pool->item_size * static_cast<std::size_t>(k));
    };
    const auto size_of = [n, per](std::size_t b) { return std::min(per, n - static_cast<int>(b) * per); };
    const std::unique_ptr<vmesh_pool_rec, pool_deleter> ids(vmesh_create_pool(per, 4 * sizeof(int)));
    for (int i = 0; i < n; ++i) vmesh_get_pool_item(ids.get());
    // Every slot a tetrahedron handed over reads is written, each block by itself.
    const int threads = vmesh_run.threads;
#pragma omp parallel for num_threads(threads) schedule(static) if (threads > 1)
    for (std::size_t b = 0; b < blocks; ++b) {
      int* q = reinterpret_cast<int*>(ids->blocks[b]);
      for (int k = 0; k < size_of(b); ++k, q += 4) {
        const vmesh_tetra_rec* r = record(b, k);
        if (r->id == 0) continue;  // not handed over: its nodes are not read
        for (int j = 0; j < 4; ++j) q[j] = r->node[j] != nullptr ? r->node[j]->id : 0;
      }
    }
    release_node_records();
    std::vector<vmesh_tetra_rec*> records(static_cast<std::size_t>(std::min(per, n)));
    for (std::size_t b = 0; b < blocks; ++b) {
      for (int k = 0; k < size_of(b); ++k) records[static_cast<std::size_t>(k)] = record(b, k);
      vmesh_store_linear_tetras_of(records.data(), reinterpret_cast<const int*>(ids->blocks[b]), size_of(b));
      if (size_of(b) < per) continue;
      const int passed = static_cast<int>(b + 1) * per;
      const vmesh_page_batch batch;  // the two blocks lie apart: one call for both
      vmesh_free_pool_blocks_to(pool, passed);
      vmesh_free_pool_blocks_to(ids.get(), passed);
    }
  }
  vmesh_destroy_pool(pool);
  pool = nullptr;
}

void store_nodes(const int32_t* counts) {
  vmesh_output_state.zero_quality_detected = 0;
  void (*callback)(void*) = vmesh_run.terminating != 0 ? vmesh_store_simple_node : vmesh_store_node;
  const vmesh_renum_rec& r = vmesh_renum;
  if (r.node_order != nullptr) {
    // The count is read again after every call.
    for (int i = 0; i < counts[0] && i < r.order_size; ++i)
      callback(r.node_order[r.reverse != 0 ? r.order_size - 1 - i : i]);
  } else {
    vmesh_pool_rec* pool = vmesh_mesh.node_pool;
    for (int i = 1; pool != nullptr && i <= pool->count; ++i) {
      auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_item_at(pool, i));
      if (n->held_back == 0) callback(n);
    }
  }
  if (vmesh_output_state.zero_quality_detected == 1 && (vmesh_get_output_spec() & VMESH_OUT_ZERO_QUALITY) == 0)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3992, "vmesh_store_mesh_default", nullptr);
}

// The regions' listings of the records about to go; all of them when the volume records
// go too (the output walks the pools, not the listings).
void release_region_listings(bool all) {
  for (vmesh_list_rec* l = vmesh_model.registry.lists[VMESH_REG_REGION]; l != nullptr; l = l->next) {
    auto* r = static_cast<vmesh_region_rec*>(l->item);
    if (r == nullptr) continue;
    if (all) {
      vmesh_release_region_listings(r);
      continue;
    }
    for (vmesh_pool_rec** p : {&r->edge_listing(), &r->face_listing(), &r->quad_listing()}) {
      vmesh_destroy_pool(*p);
      *p = nullptr;
    }
  }
}

// The volume elements read of the rest of the mesh only the edges for their mid-nodes,
// the faces, quads and edges for the boundary data and the element links for the
// neighbours. Without boundary data their mid-nodes are gathered first and what they no
// longer read goes before they reach the model, so that both do not take room at once.
// True when the volume records themselves may go as they are passed: no neighbour reads
// them.
bool release_for_volumes(const int32_t* c, bool linear) {
  const int spec = vmesh_get_output_spec();
  if ((spec & VMESH_OUT_BOUNDARY) != 0) return false;
  const auto count = [c](int k) { return static_cast<std::size_t>(c[k] > 0 ? c[k] : 0); };
  if (count(4) + count(5) + count(6) + count(7) == 0) return false;
  const vmesh_mesh_rec& m = vmesh_mesh;
  if (!linear) {
    vmesh_register_clean_up(vmesh_drop_volume_midnodes);
    vmesh_gather_volume_midnodes(6 * count(4) + 8 * count(5) + 9 * count(6) + 12 * count(7));
    walk<vmesh_tetra_rec>(m.tetra_pool, c[4], vmesh_gather_tetra_midnodes, nullptr);
    walk<vmesh_pyram_rec>(m.pyram_pool, c[5], vmesh_gather_pyram_midnodes, nullptr);
    walk<vmesh_wedge_rec>(m.wedge_pool, c[6], vmesh_gather_wedge_midnodes, vmesh_check_output_wedge);
    walk<vmesh_hexa_rec>(m.hexa_pool, c[7], vmesh_gather_hexa_midnodes, vmesh_check_output_hexa);
    vmesh_use_volume_midnodes();
  }
  const bool neighbours = (spec & VMESH_OUT_NEIGHBOURS) != 0;
  release_region_listings(!neighbours);
  vmesh_release_element_pools(neighbours);
  return !neighbours;
}

// Whether the node's output reads edges, faces, quads or element links: the nodes of a
// linear mesh keep their parameters and name no element, save patch nodes asked for
// their normal.
bool node_reads_elements(const vmesh_node_rec* n, int spec) {
  if (n->origin != nullptr) return true;
  switch (n->type) {
    case VMESH_CURVE:
    case VMESH_SURFACE:
    case VMESH_SHELL: return n->param == nullptr;
    case VMESH_PATCH: return n->param == nullptr || (spec & VMESH_OUT_NORMAL) != 0;
    default: return false;
  }
}

// A linear mesh that hands over only volume elements without boundary data may let the
// edges, faces, quads and element links go before its nodes: the node arrays of the model
// then take no room beside them.
bool release_before_nodes(const int32_t* c) {
  if (vmesh_settings.o.degree != 1 || vmesh_run.terminating != 0) return false;
  const int spec = vmesh_get_output_spec();
  if ((spec & (VMESH_OUT_BOUNDARY | VMESH_OUT_SECONDARY)) != 0) return false;
  if (c[1] > 0 || c[2] > 0 || c[3] > 0) return false;
  vmesh_pool_rec* pool = vmesh_mesh.node_pool;
  for (int i = 1; pool != nullptr && i <= pool->count; ++i)
    if (node_reads_elements(static_cast<const vmesh_node_rec*>(vmesh_get_pool_item_at(pool, i)), spec)) return false;
  return true;
}

// released: the volume elements' release went ahead of the nodes, with the answer
// free_behind.
void store_elements(const int32_t* c, bool released, bool released_free_behind) {
  const int degree = vmesh_settings.o.degree;
  if (degree != 1 && degree != 2 && degree != 3) return;
  const bool linear = degree == 1;
  const vmesh_mesh_rec& m = vmesh_mesh;
  walk<vmesh_edge_rec>(m.edge_pool, c[1], linear ? vmesh_store_linear_edge : vmesh_store_quadratic_edge,
                       vmesh_check_output_edge);
  walk<vmesh_face_rec>(m.face_pool, c[2], linear ? vmesh_store_linear_face : vmesh_store_quadratic_face,
                       vmesh_check_output_face);
  walk<vmesh_quad_rec>(m.quad_pool, c[3], linear ? vmesh_store_linear_quad : vmesh_store_quadratic_quad,
                       vmesh_check_output_quad);
  const bool free_behind = released ? released_free_behind : release_for_volumes(c, linear);
  vmesh_mesh_rec& v = vmesh_mesh;
  // All but the tetrahedra gone ahead of the nodes: the tetrahedra's node ids are all that
  // is left to read of the nodes.
  if (linear && released && free_behind && c[5] <= 0 && c[6] <= 0 && c[7] <= 0)
    walk_tetras_without_nodes(v.tetra_pool, c[4]);
  else
    walk_volumes<vmesh_tetra_rec>(v.tetra_pool, c[4], linear ? vmesh_store_linear_tetra : vmesh_store_quadratic_tetra,
                                  nullptr, free_behind);
  walk_volumes<vmesh_pyram_rec>(v.pyram_pool, c[5], linear ? vmesh_store_linear_pyram : vmesh_store_quadratic_pyram,
                                nullptr, free_behind);
  walk_volumes<vmesh_wedge_rec>(v.wedge_pool, c[6], linear ? vmesh_store_linear_wedge : vmesh_store_quadratic_wedge,
                                vmesh_check_output_wedge, free_behind);
  walk_volumes<vmesh_hexa_rec>(v.hexa_pool, c[7], linear ? vmesh_store_linear_hexa : vmesh_store_quadratic_hexa,
                               vmesh_check_output_hexa, free_behind);
  vmesh_drop_volume_midnodes();
}

// How many of the tetrahedra handed over name each node, by node id, for a mesh of linear
// tetrahedra alone (empty for any other): the model gives each node's cell the room for
// them at once instead of growing it as they come.
std::vector<int32_t> count_node_uses(const int32_t* c) {
  std::vector<int32_t> uses;
  if (vmesh_settings.o.degree != 1 || c[0] <= 0 || c[4] <= 0) return uses;
  for (int k : {1, 2, 3, 5, 6, 7})
    if (c[k] > 0) return uses;
  const vmesh_pool_rec* pool = vmesh_mesh.tetra_pool;
  if (pool == nullptr) return uses;
  uses.assign(static_cast<std::size_t>(c[0]), 0);
  const std::size_t count = static_cast<std::size_t>(pool->count), per = static_cast<std::size_t>(pool->per_block);
  const std::size_t blocks = std::min(pool->blocks.size(), (count + per - 1) / per);
  const int threads = vmesh_run.threads;
  // Block by block: the items of a block lie side by side. The counts are sums of ones,
  // the same in any order; shared by threads they are added atomically.
  const auto count_block = [&](std::size_t b, auto add) {
    const std::size_t n = std::min(per, count - b * per);
    for (std::size_t i = 0; pool->blocks[b] != nullptr && i < n; ++i) {
      const auto* r = reinterpret_cast<const vmesh_tetra_rec*>(pool->blocks[b] + pool->item_size * i);
      if (r->id == 0) continue;
      for (const vmesh_node_rec* v : r->node)
        if (v != nullptr && v->id >= 1 && v->id <= c[0]) add(uses[static_cast<std::size_t>(v->id - 1)]);
    }
  };
  if (threads <= 1) {
    for (std::size_t b = 0; b < blocks; ++b) count_block(b, [](int32_t& u) { ++u; });
    return uses;
  }
#pragma omp parallel for num_threads(threads) schedule(static)
  for (std::size_t b = 0; b < blocks; ++b)
    count_block(b, [](int32_t& u) { std::atomic_ref<int32_t>(u).fetch_add(1, std::memory_order_relaxed); });
  return uses;
}

// The counts handed to the model while the nodes go.
class node_uses_given {
 public:
  explicit node_uses_given(const int32_t* c) : uses(count_node_uses(c)) {
    zelto_output_node_uses(uses.data(), static_cast<int>(uses.size()));
  }
  ~node_uses_given() { zelto_output_node_uses(nullptr, 0); }
  node_uses_given(const node_uses_given&) = delete;
  node_uses_given& operator=(const node_uses_given&) = delete;

 private:
  std::vector<int32_t> uses;
};

}  // namespace

void vmesh_store_mesh_default() {
  const vmesh_options_rec& o = vmesh_settings.o;
  const int spec = vmesh_get_output_spec();
  vmesh_output_state.bubble_output = o.degree == 3 ? 1 : 0;
  if (o.degree == 3 && o.renumbering != 0 && (spec & VMESH_OUT_NATIVE_ORDER) == 0)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_store_mesh_default", nullptr);
  const int inconsistent = VMESH_OUT_BOUNDARY | VMESH_OUT_COMPLETE_BOUNDARY | VMESH_OUT_NEIGHBOURS | VMESH_OUT_BASSOC |
                           VMESH_OUT_SECONDARY;
  if (vmesh_mesh.master_slave != 0 && (spec & inconsistent) != 0) {
    VMESH_WARNING(7107, nullptr);
    ++vmesh_run.warning_count;
  }
  vmesh_assign_fixed_curve_bars();
  const int32_t* c = vmesh_renum.counts;
  int total = 0;
  for (int k = 0; k < 8; ++k) total += c[k];
  // Ahead of the model's room for the mesh, which the counts make.
  const bool ahead = release_before_nodes(c);
  const bool free_behind = ahead && release_for_volumes(c, true);
  vmesh_start_output_progress(total);
  const int renumbering = o.renumbering & ~4;
  if (o.quad_hexa == 0) {
    zelto_output_mesh_header(3, o.degree, renumbering);
    zelto_output_tria_tetra_mesh_counts(c[0], c[1], c[2], c[4]);
  } else {
    zelto_output_mesh_header(7, o.degree, renumbering);
    zelto_output_mixed_mesh_counts(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  }
  if (c[0] > 0) {
    const node_uses_given uses(c);
    store_nodes(c);
  }
  // Volume elements of a linear mesh, all else gone: they read their nodes' ids, not the
  // octree, which goes before the model's elements take their room.
  if (free_behind) vmesh_destroy_octree();
  store_elements(c, ahead, free_behind);
  if ((spec & VMESH_OUT_BASSOC) != 0) VMESH_WARNING(8027, nullptr);
}

int vmesh_store_mesh_on_file() {
  zelto_report_task_start(3, "Vmesh mesh output");
  vmesh_store_mesh_default();
  zelto_output_mesh_end();
  zelto_report_task_end(3);
  return 1;
}

void vmesh_store_simple_node(void* record) {
  auto* n = static_cast<vmesh_node_rec*>(record);
  if (n->id == 0) return;
  zelto_output_node(n->id, n->point[0], n->point[1], n->point[2]);
  if (n->type < VMESH_VERTEX || n->type > VMESH_SHELL) return;
  const vmesh_output_entity_rec e = vmesh_get_output_entity(n->type, n->entity);
  zelto_set_output_entity(static_cast<int16_t>(n->type), e.id, e.property);
}
