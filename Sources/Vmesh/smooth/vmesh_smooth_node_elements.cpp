// The elements around the nodes of a region's node listing, as a table by node id: the
// listing's ids give the span, the tetra and pyramid listings are read twice in order,
// once to count each node's elements and once to put them in place.
#include <algorithm>
#include <cstdint>
#include <iterator>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_smooth_elements.h"

namespace {

// The records of a listing of pointers in order, a slot a step, without a division; a
// listing in its run of a pool is stepped in the pool, whose slots are the records.
template <class T>
class cursor {
 public:
  cursor(const vmesh_pool_rec* listing, std::size_t first)
      : listing_(listing->run_of != nullptr ? listing->run_of : listing),
        direct_(listing->run_of != nullptr),
        block_((first + start(listing)) / static_cast<std::size_t>(listing_->per_block)),
        place_(static_cast<int>((first + start(listing)) % static_cast<std::size_t>(listing_->per_block))) {}
  T* next() {
    char* at = listing_->blocks[block_] + listing_->item_size * static_cast<std::size_t>(place_);
    T* r = direct_ ? reinterpret_cast<T*>(at) : *reinterpret_cast<T* const*>(at);
    if (++place_ == listing_->per_block) place_ = 0, ++block_;
    return r;
  }

 private:
  static std::size_t start(const vmesh_pool_rec* listing) {
    return listing->run_of != nullptr ? static_cast<std::size_t>(listing->run_first) : 0;
  }
  const vmesh_pool_rec* listing_;
  bool direct_;
  std::size_t block_;
  int place_;
};

// The nodes of the record some slots on are asked for: the records come in order, the
// nodes' ids are read at random.
constexpr std::size_t kNodesAhead = 8;

template <class T>
void prefetch_nodes(const T* r) {
  if (r != nullptr)
    for (const vmesh_node_rec* n : r->node) __builtin_prefetch(n);
}
template <>
void prefetch_nodes(const vmesh_node_rec*) {}

// The live records of a listing of pointers, in listing order; the number visited.
template <class T, class F>
int for_live(const vmesh_pool_rec* listing, F f) {
  if (listing == nullptr || listing->count <= 0 || listing->per_block <= 0) return 0;
  int live = 0;
  const auto n = static_cast<std::size_t>(listing->count);
  cursor<T> at(listing, 0), nodes(listing, std::min(kNodesAhead, n));
  for (std::size_t k = 0; k < n; ++k) {
    if (k + kNodesAhead < n) prefetch_nodes(nodes.next());
    T* r = at.next();
    if (r == nullptr || r->id <= 0) continue;
    ++live;
    f(r);
  }
  return live;
}

// A record's place in its pool: the block is the last one's while the records come in
// the order they were made, else it is searched among the blocks sorted by address.
class place_finder {
 public:
  explicit place_finder(const vmesh_pool_rec* pool) : pool_(pool) {
    if (pool == nullptr) return;
    bytes_ = pool->item_size * static_cast<std::size_t>(pool->per_block);
    if (pool->item_size < 2 || bytes_ > UINT32_MAX) {  // the inverse would not be exact
      pool_ = nullptr;
      return;
    }
    inverse_ = UINT64_MAX / pool->item_size + 1;
    sorted_.reserve(pool->blocks.size());
    for (std::size_t b = 0; b < pool->blocks.size(); ++b) sorted_.emplace_back(pool->blocks[b], b);
    std::sort(sorted_.begin(), sorted_.end());
  }
  // False for a record outside the pool's items.
  bool place(const void* record, uint32_t* at) {
    if (pool_ == nullptr || sorted_.empty()) return false;
    const auto* r = static_cast<const char*>(record);
    if (!inside(r, last_)) {
      auto it = std::upper_bound(sorted_.begin(), sorted_.end(), std::pair<const char*, std::size_t>{r, SIZE_MAX});
      if (it == sorted_.begin()) return false;
      last_ = std::prev(it)->second;
      if (!inside(r, last_)) return false;
    }
    // The offset within a block is below 2^32, so that the product with the inverse gives
    // the quotient exactly, without the division's wait on every record.
    const auto offset = static_cast<uint64_t>(r - pool_->blocks[last_]);
    const auto q = static_cast<uint64_t>((static_cast<unsigned __int128>(inverse_) * offset) >> 64);
    if (offset - q * pool_->item_size != 0) return false;
    const std::size_t p = last_ * static_cast<std::size_t>(pool_->per_block) + q;
    if (p >= static_cast<std::size_t>(pool_->count) || p >= vmesh_node_elements::kPlaces) return false;
    *at = static_cast<uint32_t>(p);
    return true;
  }

 private:
  bool inside(const char* r, std::size_t b) const {
    return b < pool_->blocks.size() && r >= pool_->blocks[b] && r < pool_->blocks[b] + bytes_;
  }
  const vmesh_pool_rec* pool_;
  std::size_t bytes_ = 0;
  uint64_t inverse_ = 0;
  std::size_t last_ = 0;
  std::vector<std::pair<const char*, std::size_t>> sorted_;
};

}  // namespace

// Each live element is made an entry once, then visited at each of its nodes.
template <class Entry, class Visit>
bool vmesh_node_elements::each_element(const vmesh_region_rec* region, Entry make, Visit visit) const {
  const vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(region);
  const int tetras = for_live<vmesh_tetra_rec>(region->tetra_listing(), [&](vmesh_tetra_rec* T) {
    const entry e = make(T, false);
    for (const vmesh_node_rec* n : T->node) visit(n, e);
  });
  const int pyrams = for_live<vmesh_pyram_rec>(region->pyram_listing(), [&](vmesh_pyram_rec* P) {
    const entry e = make(P, true);
    for (const vmesh_node_rec* n : P->node) visit(n, e);
  });
  return tetras == m->tetras_live && pyrams == m->pyrams_live;
}

vmesh_node_elements::places vmesh_node_elements::places_of(const vmesh_pool_rec* pool) {
  places p;
  if (pool == nullptr || pool->per_block <= 0) return p;
  p.blocks = &pool->blocks;
  p.per_block = static_cast<uint32_t>(pool->per_block);
  p.inverse = UINT64_MAX / p.per_block + 1;  // per_block > 1: no wrap to 0
  p.item_size = static_cast<uint32_t>(pool->item_size);
  return p;
}

void vmesh_node_elements::clear() {
  const bool held = elems_ != nullptr;
  first_id_ = 0;
  span_ = 0;
  std::vector<uint32_t>().swap(start_);
  std::vector<uint64_t>().swap(listed_);
  elems_.reset();
  tetras_ = pyrams_ = places{};
#ifdef __GLIBC__
  // The heap takes blocks below the largest one given back earlier (the node reaches'),
  // and keeps their pages: the entries' go back before the passes after them.
  if (held) malloc_trim(0);
#endif
}

bool vmesh_node_elements::build(const vmesh_region_rec* region) {
  clear();
  const vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(region);
  const vmesh_pool_rec* nodes = region->node_listing();
  if (nodes == nullptr || m->wedges_live > 0 || m->hexas_live > 0) return false;
  int32_t lo = 0, hi = -1;
  for_live<vmesh_node_rec>(nodes, [&](const vmesh_node_rec* p) {
    if (hi < lo) lo = hi = p->id;
    lo = std::min(lo, p->id), hi = std::max(hi, p->id);
  });
  if (hi < lo) return false;
  first_id_ = lo;
  span_ = static_cast<uint32_t>(hi - lo) + 1;
  listed_.assign((span_ + 63) / 64, 0);
  for_live<vmesh_node_rec>(nodes, [&](const vmesh_node_rec* p) {
    const auto i = static_cast<uint32_t>(p->id - lo);
    listed_[i >> 6] |= uint64_t{1} << (i & 63);
  });
  auto index = [&](const vmesh_node_rec* n, uint32_t* i) {
    *i = static_cast<uint32_t>(n->id - lo);
    return *i < span_ && ((listed_[*i >> 6] >> (*i & 63)) & 1u) != 0;
  };
  // Counts at place i + 1, then the running sums: start_[i] is where node i's come.
  start_.assign(span_ + 1, 0);
  const bool complete = each_element(
      region, [](const void*, bool) { return entry{}; },
      [&](const vmesh_node_rec* n, entry) {
        uint32_t i;
        if (index(n, &i)) ++start_[i + 1];
      });
  if (!complete) {
    clear();
    return false;
  }
  for (uint32_t i = 0; i < span_; ++i) start_[i + 1] += start_[i];
  // Every entry is written below, the spare one here.
  elems_ = std::make_unique_for_overwrite<entry[]>(std::size_t{start_[span_]} + 1);
  elems_[start_[span_]] = entry{};
  place_finder tetra_places(vmesh_mesh.tetra_pool), pyram_places(vmesh_mesh.pyram_pool);
  bool placed = true;
  // Each node's next free place, kept in its start until all are in, then shifted back.
  each_element(
      region,
      [&](const void* r, bool pyram) {
        uint32_t at = 0;
        if (!(pyram ? pyram_places : tetra_places).place(r, &at)) placed = false;
        return entry_of((at << 1) | (pyram ? 1u : 0u));
      },
      [&](const vmesh_node_rec* n, entry e) {
        uint32_t i;
        if (index(n, &i)) elems_[start_[i]++] = e;
      });
  if (!placed) {
    clear();
    return false;
  }
  tetras_ = places_of(vmesh_mesh.tetra_pool);
  pyrams_ = places_of(vmesh_mesh.pyram_pool);
  for (uint32_t i = span_; i > 0; --i) start_[i] = start_[i - 1];
  start_[0] = 0;
  return true;
}

namespace {
vmesh_node_elements* kept_table = nullptr;
}  // namespace

void vmesh_keep_node_elements(vmesh_node_elements* table) { kept_table = table; }

void vmesh_forget_node_elements(vmesh_node_rec* const nodes[4]) {
  if (kept_table == nullptr) return;
  for (int k = 0; k < 4; ++k)
    if (nodes[k] != nullptr) kept_table->forget(nodes[k]);
}
