// The registry of a smart-ids cell: the addresses of the internal ids of the smart ids
// attached to it, ordered by address.
//
// A model holds one registry per node and per element, most with a handful of entries:
// a registry of one address (an element's cell, named from its own id alone) holds it in
// the handle; more go into one small shared header with a sorted array; one that outgrows
// the array keeps its addresses in sorted blocks of a bounded size, where inserting and
// erasing stay cheap however many smart ids share a cell (one can be named from every
// element) at 8 to 16 bytes an address, a third of a tree's node. Copies share the header
// (the object arrays copy and move cells, their smart ids must stay registered), which
// never moves and is freed with the last copy: a handle holding its address itself is
// given a header when it is copied, so that the copies still see one registry. The handle
// is one word, valid when its bytes are moved.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "ZKUtils/ZKSlotPages.h"

// Addresses in ascending order, cut into blocks of at most kBlockSize: a block is found by
// a binary search over the blocks' last addresses, then the address inside it. Addresses
// that come in ascending runs (the integers of a page, handed out in order, fill a gap
// between the addresses held) are appended: a run fills a block before the next is
// opened, and one that goes on inside a block cuts off the addresses above it once.
class SIdRegistryBlocks {
 public:
  static constexpr int kBlockSize = 512;

  SIdRegistryBlocks(int* const* begin, int* const* end) {
    while (begin != end) {
      const auto n = std::min<std::ptrdiff_t>(end - begin, kBlockSize);
      block* b = new block;
      std::copy(begin, begin + n, b->items);
      b->size = static_cast<int32_t>(n);
      blocks.push_back(b);
      begin += n;
      count += n;
    }
  }
  SIdRegistryBlocks(const SIdRegistryBlocks&) = delete;
  SIdRegistryBlocks& operator=(const SIdRegistryBlocks&) = delete;
  ~SIdRegistryBlocks() { clear(); }

  std::int64_t size() const { return count; }
  bool contains(int* p) const {
    const std::size_t k = block_of(p);
    if (k == blocks.size()) return false;
    const block* b = blocks[k];
    int* const* at = std::lower_bound(b->items, b->items + b->size, p);
    return at != b->items + b->size && *at == p;
  }
  bool insert(int* p) {
    if (!blocks.empty() && blocks.back()->size > 0 && blocks.back()->items[blocks.back()->size - 1] < p) {
      // Above every address (a group's cell as its elements come): no search.
      block* b = blocks.back();
      if (b->size == kBlockSize) {
        b = new block;
        blocks.push_back(b);
      }
      b->items[b->size++] = p;
      ++count;
      last = p;
      return true;
    }
    if (blocks.empty()) blocks.push_back(new block);
    std::size_t k = block_of(p);
    if (k == blocks.size()) --k;  // above every address: the end of the last block
    block* b = blocks[k];
    int** at = std::lower_bound(b->items, b->items + b->size, p);
    if (at != b->items + b->size && *at == p) return false;
    auto index = static_cast<int32_t>(at - b->items);
    if (index == 0 && k > 0 && blocks[k - 1]->size < kBlockSize) {
      b = blocks[--k];  // between two blocks: the end of the lower one while it has room
      index = b->size;
    } else if (index >= kRunCut && b->size - index >= kRunCut && b->items[index - 1] == last) {
      cut(k, index);  // a run goes on inside the block: the addresses above it move once
    }
    if (b->size == kBlockSize) {
      if (index == kBlockSize && k + 1 == blocks.size()) {
        b = new block;  // appended in order: the full block stays full
        blocks.push_back(b);
        index = 0;
      } else {
        b = split(k, index);
      }
    }
    std::copy_backward(b->items + index, b->items + b->size, b->items + b->size + 1);
    b->items[index] = p;
    ++b->size;
    ++count;
    last = p;
    return true;
  }
  bool erase(int* p) {
    const std::size_t k = block_of(p);
    if (k == blocks.size()) return false;
    block* b = blocks[k];
    int** at = std::lower_bound(b->items, b->items + b->size, p);
    if (at == b->items + b->size || *at != p) return false;
    std::copy(at + 1, b->items + b->size, at);
    --b->size;
    --count;
    merge(k);
    return true;
  }
  void clear() {
    for (block* b : blocks) delete b;
    blocks.clear();
    count = 0;
    last = nullptr;
  }
  template <class F>
  void for_each(F& f) const {
    for (const block* b : blocks)
      for (int32_t i = 0; i < b->size; ++i) f(b->items[i]);
  }

 private:
  struct block {
    int32_t size = 0;
    int* items[kBlockSize];
  };
  // A run shorter than this inside a block moves the addresses above it; a longer one
  // cuts them off, so that no block a cut leaves holds fewer.
  static constexpr int32_t kRunCut = 32;

  std::vector<block*> blocks;
  std::int64_t count = 0;
  int* last = nullptr;  // the address inserted last

  // The first block whose last address is not below p; blocks.size() when p lies above all.
  std::size_t block_of(int* p) const {
    auto at = std::lower_bound(blocks.begin(), blocks.end(), p,
                               [](const block* b, int* q) { return b->items[b->size - 1] < q; });
    return static_cast<std::size_t>(at - blocks.begin());
  }
  // Halves the full block k; returns the half where position index lies, index adjusted.
  block* split(std::size_t k, int32_t& index) {
    block* lo = blocks[k];
    block* hi = new block;
    constexpr int32_t half = kBlockSize / 2;
    std::copy(lo->items + half, lo->items + kBlockSize, hi->items);
    hi->size = kBlockSize - half;
    lo->size = half;
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(k) + 1, hi);
    if (index <= half) return lo;
    index -= half;
    return hi;
  }
  // Moves the addresses from position index of block k on into a new block after it.
  void cut(std::size_t k, int32_t index) {
    block* lo = blocks[k];
    block* hi = new block;
    std::copy(lo->items + index, lo->items + lo->size, hi->items);
    hi->size = lo->size - index;
    lo->size = index;
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(k) + 1, hi);
  }
  // Drops block k when empty, or joins it to a neighbour when both fit in half a block:
  // two neighbours then always hold more than half a block, whatever was erased.
  void merge(std::size_t k) {
    if (blocks[k]->size == 0) {
      delete blocks[k];
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
    if (k + 1 < blocks.size() && join(k)) return;
    if (k > 0) join(k - 1);
  }
  // Moves block k + 1 into block k when both fit in half a block.
  bool join(std::size_t k) {
    block* b = blocks[k];
    block* next = blocks[k + 1];
    if (b->size + next->size > kBlockSize / 2) return false;
    std::copy(next->items, next->items + next->size, b->items + b->size);
    b->size += next->size;
    delete next;
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    return true;
  }
};

class SIdRegistry {
 public:
  // Up to this many addresses in the array; beyond, the blocks.
  static constexpr int kArrayLimit = 64;
  // Addresses in one block beyond the array.
  static constexpr int kBlockSize = SIdRegistryBlocks::kBlockSize;

  SIdRegistry() = default;
  SIdRegistry(const SIdRegistry& o) : word(o.share()) {}
  SIdRegistry& operator=(const SIdRegistry& o) {
    const std::uintptr_t w = o.share();
    release();
    word = w;
    return *this;
  }
  ~SIdRegistry() { release(); }

  bool empty() const { return size() == 0; }
  int size() const {
    if (word == 0) return 0;
    if (single()) return 1;
    const header* h = held();
    return h->capacity < 0 ? static_cast<int>(h->blocks->size()) : h->size;
  }
  bool contains(int* p) const {
    if (word == 0) return false;
    if (single()) return p == address();
    header* h = held();
    if (h->capacity < 0) return h->blocks->contains(p);
    int* const* begin = h->items();
    int* const* at = std::lower_bound(begin, begin + h->size, p);
    return at != begin + h->size && *at == p;
  }
  // True when p was added, false when it was registered already.
  bool insert(int* p) {
    if (word == 0 && (reinterpret_cast<std::uintptr_t>(p) & kSingle) == 0) {
      word = reinterpret_cast<std::uintptr_t>(p) | kSingle;
      return true;
    }
    if (single() && p == address()) return false;
    header* h = to_header();
    if (h->capacity < 0) return h->blocks->insert(p);
    int** begin = h->items();
    // Addresses mostly come in ascending order (integers handed out in order), a cell's
    // first ones at times above the rest (a mesh's nodes before their elements): the
    // array, of at most kArrayLimit, is searched from its end.
    int** at = begin + h->size;
    while (at != begin && p < at[-1]) --at;
    if (at != begin && at[-1] == p) return false;
    const std::ptrdiff_t index = at - begin;
    if (h->size == h->capacity) {
      if (h->size >= kArrayLimit) {
        h->to_blocks();
        return h->blocks->insert(p);
      }
      h->grow();
      begin = h->items();
    }
    std::copy_backward(begin + index, begin + h->size, begin + h->size + 1);
    begin[index] = p;
    ++h->size;
    return true;
  }
  // True when p was registered (and is no more).
  bool erase(int* p) {
    if (word == 0) return false;
    if (single()) {
      if (p != address()) return false;
      word = 0;
      return true;
    }
    header* h = held();
    if (h->capacity < 0) return h->blocks->erase(p);
    int** begin = h->items();
    int** at = std::lower_bound(begin, begin + h->size, p);
    if (at == begin + h->size || *at != p) return false;
    std::copy(at + 1, begin + h->size, at);
    --h->size;
    return true;
  }
  void clear() {
    if (word == 0) return;
    if (single()) {
      word = 0;
      return;
    }
    header* h = held();
    if (h->capacity < 0)
      h->blocks->clear();
    else
      h->size = 0;
  }
  // Room for n addresses in the array at once (a node of a mesh whose elements are counted
  // before they come), at least the first array's four: the array is not regrown as they
  // come. Nothing beyond the array's limit, nor for a registry already in blocks or with
  // that room.
  void reserve(int n) {
    if (n <= 1 || n > kArrayLimit) return;
    header* h = to_header();
    const int32_t room = std::max(n, 4);
    if (h->capacity >= 0 && h->capacity < room) h->move_to(room);
  }
  // The addresses it holds before it takes memory again: 1 for none or one held in the
  // handle, the array's room, or -1 for the blocks.
  int room() const {
    if (word == 0 || single()) return 1;
    return held()->capacity;
  }
  // f(int*) for every address, in address order.
  template <class F>
  void for_each(F f) const {
    if (word == 0) return;
    if (single()) {
      f(address());
      return;
    }
    header* h = held();
    if (h->capacity < 0) {
      h->blocks->for_each(f);
      return;
    }
    int* const* begin = h->items();
    for (int i = 0; i < h->size; ++i) f(begin[i]);
  }

 private:
  // capacity 1: the address in one; more: the array many; below 0: the blocks. A model
  // holds one header per node: they take slots of the shared pages.
  struct header {
    static void* operator new(std::size_t bytes) {
      void* p = zk_slot_pages::take(bytes);
      if (p == nullptr) throw std::bad_alloc();
      return p;
    }
    static void operator delete(void* p) { zk_slot_pages::give_back(p); }

    // The array holds at most kArrayLimit addresses: its size and capacity fit 16 bits,
    // and the header with its pointer fits 16 bytes.
    int32_t uses = 1;
    int16_t size = 0, capacity = 1;
    union {
      int* one = nullptr;
      int** many;
      SIdRegistryBlocks* blocks;
    };
    int** items() { return capacity == 1 ? &one : many; }
    // The first array takes a slot of the shared pages: every node of a mesh gets one as
    // its node and reference node are made, and leaves it as its elements come; in the heap
    // those arrays stayed behind as holes between blocks still in use.
    static bool in_pages(int32_t room) { return room == 4; }
    static int** new_array(int32_t room) {
      if (!in_pages(room)) return new int*[static_cast<size_t>(room)];
      void* p = zk_slot_pages::take(std::size_t(room) * sizeof(int*));
      if (p == nullptr) throw std::bad_alloc();
      return static_cast<int**>(p);
    }
    void delete_array() {
      if (in_pages(capacity))
        zk_slot_pages::give_back(many);
      else
        delete[] many;
    }
    // The first array takes four: a cell named from more than one smart id (a node of
    // several elements) mostly is named from more than two. From 16 on the array grows by
    // half its power of two (24, 32, 48, 64): a node of a tetrahedral mesh is named from
    // some twenty elements, whose array doubling would leave a third empty on average.
    void grow() {
      const auto step = static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(capacity)) / 2);
      move_to(capacity == 1 ? 4 : capacity < 16 ? capacity * 2 : capacity + step);
    }
    // The addresses into an array of that room (more than held).
    void move_to(int32_t room) {
      int** a = new_array(room);
      std::copy(items(), items() + size, a);
      if (capacity > 1) delete_array();
      many = a;
      capacity = static_cast<int16_t>(room);
    }
    void to_blocks() {
      auto* t = new SIdRegistryBlocks(items(), items() + size);
      if (capacity > 1) delete_array();
      blocks = t;
      capacity = -1;
      size = 0;
    }
    ~header() {
      if (capacity < 0)
        delete blocks;
      else if (capacity > 1)
        delete_array();
    }
  };
  static_assert(sizeof(header) == 16 && kArrayLimit < 0x7fff);

  // 0: empty; the low bit set: one address, held here; else the header. A copy turns a
  // held address into a header first, hence mutable.
  static constexpr std::uintptr_t kSingle = 1;
  mutable std::uintptr_t word = 0;

  bool single() const { return (word & kSingle) != 0; }
  int* address() const { return reinterpret_cast<int*>(word & ~kSingle); }
  header* held() const { return reinterpret_cast<header*>(word); }
  // The header, made for an empty registry or one holding its address itself.
  header* to_header() const {
    if (word == 0 || single()) {
      auto* h = new header;
      if (single()) {
        h->one = address();
        h->size = 1;
      }
      word = reinterpret_cast<std::uintptr_t>(h);
    }
    return held();
  }
  // What a copy holds: the header, with one use more; 0 for an empty registry.
  std::uintptr_t share() const {
    if (word == 0) return 0;
    header* h = to_header();
    ++h->uses;
    return word;
  }
  void release() {
    if (word != 0 && !single()) {
      header* h = held();
      if (--h->uses == 0) delete h;
    }
    word = 0;
  }
};
