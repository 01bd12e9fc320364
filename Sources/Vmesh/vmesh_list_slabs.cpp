// The nodes of the singly linked lists, carved from aligned slabs of one reserved span of
// address space: a node's slab is its address with the low bits cleared, so a freed node
// goes back to its slab, and a slab whose nodes are all freed goes back to the system. A
// node's place in the span, in 4-byte words, fits 32 bits. The mesher runs on one thread
// at a time, as its global state does, and so do these slabs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "Vmesh/vmesh_control.h"

#if VMESH_LIST_SLABS

#include <sys/mman.h>

uintptr_t vmesh_list_span = 0;

namespace {

constexpr std::size_t kSlabBytes = vmesh_list_slab_bytes;
constexpr std::size_t kNodeBytes = sizeof(vmesh_list_rec);

struct slab {
  void* free = nullptr;    // freed nodes, chained through their first word
  std::uint32_t live = 0;  // nodes handed out and not freed
  std::uint32_t used = 0;  // slots ever handed out; those past them are untouched
  slab* prev = nullptr;    // the chain of slabs with room
  slab* next = nullptr;
};

constexpr std::size_t kFirst = (sizeof(slab) + kNodeBytes - 1) / kNodeBytes;  // slots the header takes
constexpr std::uint32_t kCapacity = static_cast<std::uint32_t>(kSlabBytes / kNodeBytes - kFirst);
static_assert(kFirst >= 1 && kNodeBytes % 4 == 0);

slab* with_room = nullptr;
// One emptied slab is kept, so that a list made and freed in turn does not map and unmap.
slab* spare = nullptr;
// The span's slabs: numbers of slabs given back, taken again first, then the next never used.
std::size_t span_slabs = 0;
std::vector<uint32_t> free_numbers;
uint32_t next_number = 0;

// The span is reserved unreadable and without backing; the largest that the system gives.
bool reserve_span() {
  for (std::size_t slabs = vmesh_list_max_slabs; slabs >= 64; slabs /= 2) {
    const std::size_t bytes = slabs * kSlabBytes;
    void* p = mmap(nullptr, bytes + kSlabBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) continue;
    const auto at = reinterpret_cast<uintptr_t>(p);
    vmesh_list_span = (at + kSlabBytes - 1) & ~(kSlabBytes - 1);
    span_slabs = slabs;
    return true;
  }
  return false;
}

void* map_slab() {
  if (span_slabs == 0 && !reserve_span()) return nullptr;
  uint32_t number;
  if (!free_numbers.empty()) {
    number = free_numbers.back();
    free_numbers.pop_back();
  } else if (next_number < span_slabs) {
    number = next_number++;
  } else {
    return nullptr;
  }
  void* p = reinterpret_cast<void*>(vmesh_list_span + number * kSlabBytes);
  if (mprotect(p, kSlabBytes, PROT_READ | PROT_WRITE) != 0) {
    free_numbers.push_back(number);
    return nullptr;
  }
  return p;
}

// The pages go back to the system and the place is unreadable again.
void unmap_slab(slab* s) {
  madvise(s, kSlabBytes, MADV_DONTNEED);
  mprotect(s, kSlabBytes, PROT_NONE);
  free_numbers.push_back(static_cast<uint32_t>((reinterpret_cast<uintptr_t>(s) - vmesh_list_span) / kSlabBytes));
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
  void* p = spare;
  spare = nullptr;
  if (p == nullptr) p = map_slab();
  if (p == nullptr) throw std::bad_alloc();
  auto* s = new (p) slab{};
  link(s);
  return s;
}

slab* slab_of(void* node) {
  return reinterpret_cast<slab*>(reinterpret_cast<std::uintptr_t>(node) & ~(kSlabBytes - 1));
}

}  // namespace

void* vmesh_list_rec::operator new(std::size_t size) {
  if (size != kNodeBytes) return ::operator new(size);
  slab* s = with_room != nullptr ? with_room : fresh_slab();
  void* node = s->free;
  if (node != nullptr)
    std::memcpy(&s->free, node, sizeof(void*));
  else
    node = reinterpret_cast<char*>(s) + (kFirst + s->used++) * kNodeBytes;
  if (++s->live == kCapacity) unlink(s);
  return node;
}

void vmesh_list_rec::operator delete(void* node, std::size_t size) noexcept {
  if (node == nullptr) return;
  if (size != kNodeBytes) return ::operator delete(node);
  slab* s = slab_of(node);
  if (s->live == kCapacity) link(s);
  std::memcpy(node, &s->free, sizeof(void*));
  s->free = node;
  if (--s->live > 0) return;
  unlink(s);
  if (spare == nullptr) {
    *s = slab{};
    spare = s;
  } else {
    unmap_slab(s);
  }
}

#else

void* vmesh_list_rec::operator new(std::size_t size) { return ::operator new(size); }

void vmesh_list_rec::operator delete(void* node, std::size_t) noexcept { ::operator delete(node); }

#endif

void* vmesh_list_rec::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
