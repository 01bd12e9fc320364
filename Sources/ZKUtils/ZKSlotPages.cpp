// Pages of equal slots (ZKSlotPages.h).
#include "ZKUtils/ZKSlotPages.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

// Sanitised builds keep the pages in the heap, where the leak checker reads them.
#if defined(__unix__) && !defined(ZK_SANITIZER_BUILD) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#define ZK_SLOT_PAGES_MAPPED 1
#else
#define ZK_SLOT_PAGES_MAPPED 0
#endif

namespace zk_slot_pages {
namespace {

constexpr std::size_t kPageBytes = std::size_t{1} << 16;
constexpr std::size_t kStep = 8;

// Slots are named by their byte offset in the page: taking and giving back divide nothing.
struct page {
  page *prev, *next;    // the pages of its size with a free slot
  int16_t slot_bytes;   // the page's slot size
  int16_t mapped;       // 1: cut from a mapped run, 0: from the heap
  int32_t free;         // offset of the first freed slot of the page (0: none)
  int32_t live, fresh;  // slots in use; offset of the first never-used slot
};
static_assert(sizeof(page) == 32 && kLargest <= 0x7fff);

// A section holds the lock for a few instructions (a page's allocation aside): a flag
// taken by exchange costs a fraction of a mutex there, and a thread that finds it taken
// yields while it waits.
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

// Where the pages come from. A page taken from the heap at its alignment leaves most of a
// page of the heap unused in front of it, whose first memory page the heap writes and
// keeps: pages are cut from runs mapped for them instead. A page given back returns its
// memory to the system and is the first taken again; the runs stay mapped. Callers hold
// the lock.
#if ZK_SLOT_PAGES_MAPPED
constexpr std::size_t kRunPages = 32;
std::vector<void*> spare_pages;  // given back, without memory until used again
char* run_next = nullptr;        // the current run's pages not yet handed out
char* run_end = nullptr;

void* mapped_page() {
  if (!spare_pages.empty()) {
    void* p = spare_pages.back();
    spare_pages.pop_back();
    return p;
  }
  if (run_next == run_end) {
    // One page more than the run, so that the run starts on a page boundary.
    const std::size_t bytes = (kRunPages + 1) * kPageBytes;
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t start = (at + kPageBytes - 1) & ~(kPageBytes - 1);
    const std::uintptr_t end = start + kRunPages * kPageBytes;
    if (start > at) munmap(m, start - at);
    if (at + bytes > end) munmap(reinterpret_cast<void*>(end), at + bytes - end);
    run_next = reinterpret_cast<char*>(start);
    run_end = reinterpret_cast<char*>(end);
  }
  void* p = run_next;
  run_next += kPageBytes;
  return p;
}

// Without room to remember the page, only its place is lost.
void release_mapped_page(void* p) {
  madvise(p, kPageBytes, MADV_DONTNEED);
  try {
    spare_pages.push_back(p);
  } catch (...) {
  }
}
#endif

void* new_page(int16_t& mapped) {
#if ZK_SLOT_PAGES_MAPPED
  if (void* p = mapped_page()) {
    mapped = 1;
    return p;
  }
#endif
  mapped = 0;
  return std::aligned_alloc(kPageBytes, kPageBytes);
}

void free_page(void* p, bool mapped) {
#if ZK_SLOT_PAGES_MAPPED
  if (mapped) return release_mapped_page(p);
#else
  (void)mapped;
#endif
  std::free(p);
}

// The pages of one slot size that have a free slot. Callers hold the lock.
class page_list {
 public:
  void* take(int32_t slot_bytes) {
    if (open_ == nullptr) {
      int16_t mapped = 0;
      void* m = new_page(mapped);
      if (m == nullptr) return nullptr;
      const auto first = static_cast<int32_t>((sizeof(page) + std::size_t(slot_bytes) - 1) / std::size_t(slot_bytes));
      link(new (m) page{nullptr, nullptr, static_cast<int16_t>(slot_bytes), mapped, 0, 0, first * slot_bytes});
    }
    page* p = open_;
    int32_t at = p->free;
    if (at != 0) {
      p->free = *static_cast<int32_t*>(slot(p, at));
    } else {
      at = p->fresh;
      p->fresh += slot_bytes;
    }
    ++p->live;
    if (full(p)) unlink(p);
    return slot(p, at);
  }
  // n slots into out, as n takes would hand them out; false when a page could not be had
  // (the slots handed out so far stay in out[0..taken)).
  bool take_many(int32_t slot_bytes, void** out, std::size_t n, std::size_t& taken) {
    while (taken < n) {
      if (open_ == nullptr || open_->free != 0) {
        out[taken] = take(slot_bytes);
        if (out[taken] == nullptr) return false;
        ++taken;
        continue;
      }
      // The never-used slots of the open page, one after another.
      page* p = open_;
      char* const base = reinterpret_cast<char*>(p);
      const auto last = static_cast<int32_t>(kPageBytes) - slot_bytes;
      int32_t at = p->fresh;
      std::size_t k = taken;
      for (; k < n && at <= last; ++k, at += slot_bytes) out[k] = base + at;
      p->live += static_cast<int32_t>(k - taken);
      p->fresh = at;
      taken = k;
      if (full(p)) unlink(p);
    }
    return true;
  }
  void give_back(page* p, void* s) {
    const bool was_full = full(p);
    *static_cast<int32_t*>(s) = p->free;
    p->free = static_cast<int32_t>(static_cast<char*>(s) - reinterpret_cast<char*>(p));
    --p->live;
    if (was_full) link(p);
    // The last open page stays: slots taken and given back one by one do not turn pages over.
    if (p->live == 0 && (p->prev != nullptr || p->next != nullptr)) {
      unlink(p);
      const bool mapped = p->mapped != 0;
      p->~page();
      free_page(p, mapped);
    }
  }

 private:
  page* open_ = nullptr;

  static void* slot(page* p, int32_t at) { return reinterpret_cast<char*>(p) + at; }
  static bool full(const page* p) {
    return p->free == 0 && std::size_t(p->fresh) + std::size_t(p->slot_bytes) > kPageBytes;
  }
  void unlink(page* p) {
    if (p->prev != nullptr)
      p->prev->next = p->next;
    else
      open_ = p->next;
    if (p->next != nullptr) p->next->prev = p->prev;
    p->prev = p->next = nullptr;
  }
  void link(page* p) {
    p->prev = nullptr;
    p->next = open_;
    if (open_ != nullptr) open_->prev = p;
    open_ = p;
  }
};

// Index 0: the slots of 4 bytes; k: those of k * kStep bytes.
std::array<page_list, kLargest / kStep + 1> lists;

std::size_t list_of(std::size_t slot_bytes) { return slot_bytes < kStep ? 0 : slot_bytes / kStep; }

std::size_t slot_of(std::size_t bytes) { return bytes <= 4 ? 4 : (bytes + kStep - 1) / kStep * kStep; }

page* page_of(void* block) { return reinterpret_cast<page*>(reinterpret_cast<std::uintptr_t>(block) & ~(kPageBytes - 1)); }

}  // namespace

void* take(std::size_t bytes) {
  if (bytes == 0 || bytes > kLargest) return nullptr;
  const std::size_t slot_bytes = slot_of(bytes);
  const pages_lock hold;
  return lists[list_of(slot_bytes)].take(static_cast<int32_t>(slot_bytes));
}

bool take_many(std::size_t bytes, std::size_t n, void** blocks) {
  std::size_t taken = 0;
  if (bytes != 0 && bytes <= kLargest) {
    const std::size_t slot_bytes = slot_of(bytes);
    const pages_lock hold;
    lists[list_of(slot_bytes)].take_many(static_cast<int32_t>(slot_bytes), blocks, n, taken);
  }
  if (taken == n) return true;
  give_back_many(blocks, taken);
  for (std::size_t k = 0; k < n; ++k) blocks[k] = nullptr;
  return false;
}

void give_back(void* block) {
  if (block == nullptr) return;
  page* p = page_of(block);
  const pages_lock hold;
  lists[list_of(std::size_t(p->slot_bytes))].give_back(p, block);
}

void give_back_many(void* const* blocks, std::size_t n) {
  const pages_lock hold;
  for (std::size_t k = 0; k < n; ++k) {
    if (blocks[k] == nullptr) continue;
    page* p = page_of(blocks[k]);
    lists[list_of(std::size_t(p->slot_bytes))].give_back(p, blocks[k]);
  }
}

}  // namespace zk_slot_pages
