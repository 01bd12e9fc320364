// The tetras and pyramids around each node of a region's node listing, gathered from the
// region's element listings in two sequential passes (counts by node, then places). The
// region smoothing reads a node's elements here instead of walking its edges, their faces
// and the faces' element links. A fixing sweep makes, removes and rewrites elements: a
// table kept through one forgets the nodes of every cluster the sweep rewrites.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Vmesh/vmesh_mesh.h"

struct vmesh_region_rec;

class vmesh_node_elements {
 public:
  // A tetra's or pyramid's place in its pool, shifted up one bit; a pyramid's has the
  // lowest bit set. Three bytes instead of a pointer's eight: the table lives through the
  // convex passes, beside every record of the region, and sets the mesher's peak there. An
  // element at a place the three bytes cannot hold leaves the table unbuilt.
  struct entry {
    uint8_t low, mid, high;
  };
  static_assert(sizeof(entry) == 3);
  static constexpr uint32_t kPlaces = uint32_t{1} << 23;
  static entry entry_of(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
  }
  // An entry is read in place in the table (never a copy of one), with the byte after it in
  // one load: the table ends in a spare entry.
  static uint32_t value(const entry& e) {
    if constexpr (std::endian::native == std::endian::little) {
      uint32_t v;
      std::memcpy(&v, &e, sizeof v);
      return v & 0xFFFFFFu;
    } else {
      return e.low | uint32_t{e.mid} << 8 | uint32_t{e.high} << 16;
    }
  }
  static bool is_pyram(const entry& e) { return (e.low & 1u) != 0; }
  vmesh_tetra_rec* tetra(const entry& e) const { return static_cast<vmesh_tetra_rec*>(tetras_.at(value(e) >> 1)); }
  vmesh_pyram_rec* pyram(const entry& e) const { return static_cast<vmesh_pyram_rec*>(pyrams_.at(value(e) >> 1)); }
  const void* element(const entry& e) const { return (is_pyram(e) ? pyrams_ : tetras_).at(value(e) >> 1); }

  // The live elements of every live listed node, tetras in tetra listing order, then
  // pyramids in theirs. False, with the table left empty, for a region whose live tetras
  // or pyramids are not all in its listings or not all in the mesh's pools, or that has
  // wedges or hexas: their nodes are walked as before.
  bool build(const vmesh_region_rec* region);
  ~vmesh_node_elements() { clear(); }
  // The elements of a listed node; false for any other node.
  bool find(const vmesh_node_rec* p, const entry** begin, const entry** end) const {
    const auto i = static_cast<uint32_t>(p->id - first_id_);
    if (i >= span_ || ((listed_[i >> 6] >> (i & 63)) & 1u) == 0) return false;
    *begin = elems_.get() + start_[i];
    *end = elems_.get() + start_[i + 1];
    return true;
  }
  // The node is no longer listed: its elements changed (it is walked from then on).
  void forget(const vmesh_node_rec* p) {
    const auto i = static_cast<uint32_t>(p->id - first_id_);
    if (i < span_) listed_[i >> 6] &= ~(uint64_t{1} << (i & 63));
  }
  // A look ahead's steps for a node some places on: the place of its entries, the entries.
  void prefetch_place(const vmesh_node_rec* p) const {
    const auto i = static_cast<uint32_t>(p->id - first_id_);
    if (i < span_) __builtin_prefetch(start_.data() + i);
  }
  void prefetch_entries(const vmesh_node_rec* p) const {
    const auto i = static_cast<uint32_t>(p->id - first_id_);
    if (i < span_) __builtin_prefetch(elems_.get() + start_[i]);
  }

 private:
  // The records of one pool by place; the block is found by a multiplication with the
  // block size's inverse (exact for every 32-bit place), as a division would cost on
  // every entry read.
  struct places {
    const std::vector<char*>* blocks = nullptr;  // the pool's, read anew: its blocks never move
    uint64_t inverse = 0;
    uint32_t per_block = 1;
    uint32_t item_size = 0;
    void* at(uint32_t place) const {
      const auto b = static_cast<uint32_t>((static_cast<unsigned __int128>(inverse) * place) >> 64);
      return (*blocks)[b] + std::size_t{item_size} * (place - b * per_block);
    }
  };
  static places places_of(const vmesh_pool_rec* pool);
  template <class Entry, class Visit>
  bool each_element(const vmesh_region_rec* region, Entry make, Visit visit) const;
  void clear();

  int32_t first_id_ = 0;  // ids of the listed nodes less this index the table
  uint32_t span_ = 0;
  std::vector<uint32_t> start_;  // span_ + 1 places into elems_
  std::vector<uint64_t> listed_;  // a bit for each id of the span
  std::unique_ptr<entry[]> elems_;
  places tetras_, pyrams_;
};

// The table the region node operations read while set; without one (the default) they
// walk a node's edges and faces.
void vmesh_set_smooth_node_elements(const vmesh_node_elements* table);

// The table a fixing sweep keeps up to date while set (null: none): every cluster rewrite
// forgets the nodes of its old tetras, so that each node the table still lists has the
// elements a new build would give it.
void vmesh_keep_node_elements(vmesh_node_elements* table);
void vmesh_forget_node_elements(vmesh_node_rec* const nodes[4]);
