// The nodes of the singly linked lists, carved from aligned slabs: a node's slab is its
// address with the low bits cleared, so a freed node goes back to its slab, and a slab
// whose nodes are all freed goes back to the system. Each slab has a number, so that a
// node's place fits 32 bits. The mesher runs on one thread at a time, as its global state
// does, and so do these slabs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#if defined(__unix__)
#include <sys/mman.h>
#endif

#include "Vmesh/vmesh_control.h"

#if VMESH_LIST_SLABS
uintptr_t vmesh_list_slab_at[vmesh_list_max_slabs];
#endif

namespace {

constexpr bool kSlabs = VMESH_LIST_SLABS != 0;
constexpr std::size_t kSlabBytes = std::size_t{1} << 16;
constexpr std::size_t kNodeBytes = sizeof(vmesh_list_rec);

struct slab {
  uint32_t number = 0;     // first: a node's place reads it
  void* free = nullptr;    // freed nodes, chained through their first word
  std::uint32_t live = 0;  // nodes handed out and not freed
  std::uint32_t used = 0;  // slots ever handed out; those past them are untouched
  slab* prev = nullptr;    // the chain of slabs with room
  slab* next = nullptr;
};

constexpr std::size_t kFirst = (sizeof(slab) + kNodeBytes - 1) / kNodeBytes;  // slots the header takes
constexpr std::uint32_t kCapacity = static_cast<std::uint32_t>(kSlabBytes / kNodeBytes - kFirst);

static_assert(!kSlabs || (kSlabBytes / kNodeBytes <= (std::size_t{1} << 13) && kFirst >= 1));

slab* with_room = nullptr;
// Numbers of unmapped slabs, given again first; then the next never given.
std::vector<uint32_t> free_numbers;
uint32_t next_number = 1;

uint32_t take_number() {
  if (!free_numbers.empty()) {
    const uint32_t n = free_numbers.back();
    free_numbers.pop_back();
    return n;
  }
#if VMESH_LIST_SLABS
  if (next_number >= vmesh_list_max_slabs) throw std::bad_alloc();
#endif
  return next_number++;
}

// One emptied slab is kept, so that a list made and freed in turn does not map and unmap.
slab* spare = nullptr;

void* map_slab() {
#if defined(__unix__)
  // Twice the size is mapped; what lies outside the aligned slab goes back at once.
  void* p = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t start = (at + kSlabBytes - 1) & ~(kSlabBytes - 1), end = start + kSlabBytes;
  if (start > at) munmap(p, start - at);
  if (at + 2 * kSlabBytes > end) munmap(reinterpret_cast<void*>(end), at + 2 * kSlabBytes - end);
  return reinterpret_cast<void*>(start);
#else
  return ::operator new(kSlabBytes, std::align_val_t{kSlabBytes}, std::nothrow);
#endif
}

void unmap_slab(slab* s) {
#if VMESH_LIST_SLABS
  vmesh_list_slab_at[s->number] = 0;
#endif
  free_numbers.push_back(s->number);
#if defined(__unix__)
  munmap(s, kSlabBytes);
#else
  ::operator delete(s, std::align_val_t{kSlabBytes});
#endif
}

void link(slab* s) {
  s->prev = nullptr;
  s->next = with_room;
  if (with_room != nullptr) with_room->prev = s;
  with_room = s;
}

void unlink(slab* s) {
  (s->prev != nullptr ? s->prev->next : with_room) = s->next;
  if (s->next != nullptr) s->next->prev = s->prev;
}

slab* fresh_slab() {
  slab* s = spare;
  spare = nullptr;
  if (s == nullptr) {
    void* p = map_slab();
    if (p == nullptr) throw std::bad_alloc();
    s = new (p) slab{};
    s->number = take_number();
#if VMESH_LIST_SLABS
    vmesh_list_slab_at[s->number] = reinterpret_cast<uintptr_t>(s);
#endif
  }
  link(s);
  return s;
}

slab* slab_of(void* node) {
  return reinterpret_cast<slab*>(reinterpret_cast<std::uintptr_t>(node) & ~(kSlabBytes - 1));
}

}  // namespace

void* vmesh_list_rec::operator new(std::size_t size) {
  if (!kSlabs || size != kNodeBytes) return ::operator new(size);
  slab* s = with_room != nullptr ? with_room : fresh_slab();
  void* node = s->free;
  if (node != nullptr)
    std::memcpy(&s->free, node, sizeof(void*));
  else
    node = reinterpret_cast<char*>(s) + (kFirst + s->used++) * kNodeBytes;
  if (++s->live == kCapacity) unlink(s);
  return node;
}

void* vmesh_list_rec::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void vmesh_list_rec::operator delete(void* node, std::size_t size) noexcept {
  if (node == nullptr) return;
  if (!kSlabs || size != kNodeBytes) return ::operator delete(node);
  slab* s = slab_of(node);
  if (s->live == kCapacity) link(s);
  std::memcpy(node, &s->free, sizeof(void*));
  s->free = node;
  if (--s->live > 0) return;
  unlink(s);
  if (spare == nullptr) {
    *s = slab{s->number};
    spare = s;
  } else {
    unmap_slab(s);
  }
}
