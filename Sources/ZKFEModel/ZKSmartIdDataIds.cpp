// The stored integers of the model smart ids: a smart id keeps its internal id at a fixed
// address (the cell registries hold it while the smart id's bytes move with its array),
// one integer for every node reference of every element. They come from aligned pages
// of slots instead of one heap block each: a slot is 8 bytes where the heap spends 32,
// and a page goes back to the heap when its last slot is freed (but for the last open
// page).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <atomic>
#include <new>
#include <thread>

#include "ZKFEModel/ZKSmartId.h"

namespace zk_smart_id_detail {
namespace {

constexpr std::size_t kPageBytes = std::size_t{1} << 16;

union slot {
  int value;
  slot* next;
};

struct page {
  page *prev, *next;  // the pages with a free slot
  slot* free;         // freed slots of the page
  int32_t live, fresh;  // slots in use; first never-used slot
};

constexpr int32_t kSlotsFrom = static_cast<int32_t>((sizeof(page) + sizeof(slot) - 1) / sizeof(slot));
constexpr int32_t kSlotsPerPage = static_cast<int32_t>(kPageBytes / sizeof(slot));

// Smart ids are made and dropped by the threads of an analysis as well. A section holds
// the lock for a few instructions (a page's allocation aside): a flag taken by exchange
// costs a fraction of a mutex there, and a thread that finds it taken yields while it waits.
std::atomic<bool> pages_held{false};

class pages_lock {
 public:
  pages_lock() {
    while (pages_held.exchange(true, std::memory_order_acquire))
      while (pages_held.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
  ~pages_lock() { pages_held.store(false, std::memory_order_release); }
  pages_lock(const pages_lock&) = delete;
  pages_lock& operator=(const pages_lock&) = delete;
};
page* open_pages = nullptr;

slot* slots_of(page* p) { return reinterpret_cast<slot*>(p); }

void unlink(page* p) {
  if (p->prev != nullptr) p->prev->next = p->next;
  else open_pages = p->next;
  if (p->next != nullptr) p->next->prev = p->prev;
  p->prev = p->next = nullptr;
}

void link(page* p) {
  p->prev = nullptr;
  p->next = open_pages;
  if (open_pages != nullptr) open_pages->prev = p;
  open_pages = p;
}

bool full(const page* p) { return p->free == nullptr && p->fresh == kSlotsPerPage; }

slot* take(page* p) {
  slot* s = p->free;
  if (s != nullptr) p->free = s->next;
  else s = slots_of(p) + p->fresh++;
  ++p->live;
  if (full(p)) unlink(p);
  return s;
}

}  // namespace

int* new_data_id(int line, const char* source) {
  const pages_lock hold;
  if (open_pages == nullptr) {
    void* m = std::aligned_alloc(kPageBytes, kPageBytes);
    if (m == nullptr) raise_alloc(line, source);
    link(new (m) page{nullptr, nullptr, nullptr, 0, kSlotsFrom});
  }
  slot* s = take(open_pages);
  s->value = 0;
  return &s->value;
}

void delete_data_id(int* id) {
  if (id == nullptr) return;
  const pages_lock hold;
  auto* s = reinterpret_cast<slot*>(id);
  auto* p = reinterpret_cast<page*>(reinterpret_cast<std::uintptr_t>(id) & ~(kPageBytes - 1));
  const bool was_full = full(p);
  s->next = p->free;
  p->free = s;
  --p->live;
  if (was_full) link(p);
  // The last open page stays: ids made and dropped one by one do not turn pages over.
  if (p->live == 0 && (p->prev != nullptr || p->next != nullptr)) {
    unlink(p);
    p->~page();
    std::free(p);
  }
}

}  // namespace zk_smart_id_detail
