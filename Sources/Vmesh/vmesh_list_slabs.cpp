// The nodes of the singly linked lists, carved from aligned slabs of one reserved span of
// address space: a node's slab is its address with the low bits cleared, so a freed node
// goes back to its slab, and a slab whose nodes are all freed goes back to the system. A
// node's place in the span, in 4-byte words, fits 32 bits; the 12-byte and the 8-byte
// nodes take slabs of their own. The pools' areas lie in a second span, for the places
// of the records in the record lists. The mesher runs on one thread at a time, as its
// global state does, and so do these slabs.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ring_blocks.h"

#if VMESH_LIST_SLABS

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

uintptr_t vmesh_list_span = 0;

namespace {

// The process itself to process_madvise (PIDFD_SELF_THREAD_GROUP of Linux 6.15), without
// a descriptor that a child made by fork would share.
constexpr int kSelf = -10001;

// The runs of pages a batch holds back, as many as one call to the system takes, in room
// of their own: a vector grown to thousands of runs would leave its heap pages resident.
constexpr std::size_t kHeldRuns = 1024;
std::array<iovec, kHeldRuns> held_runs;
std::size_t held_count = 0;
int batch_depth = 0;  // batches open, one in another

// One call gives back all runs; a system that refuses the call, or does part of it, has
// them given back one by one (giving back twice does no harm).
void give_back_held_runs() {
  if (held_count == 0) return;
  iovec* const runs = held_runs.data();
  std::sort(runs, runs + held_count, [](const iovec& a, const iovec& b) { return a.iov_base < b.iov_base; });
  std::size_t kept = 1, bytes = runs[0].iov_len;  // runs that meet are joined
  for (std::size_t k = 1; k < held_count; ++k) {
    iovec& last = runs[kept - 1];
    if (static_cast<char*>(last.iov_base) + last.iov_len == runs[k].iov_base)
      last.iov_len += runs[k].iov_len;
    else
      runs[kept++] = runs[k];
    bytes += runs[k].iov_len;
  }
  held_count = 0;
  const long done = kept > 1 ? syscall(SYS_process_madvise, kSelf, runs, kept, MADV_DONTNEED, 0U) : -1;
  if (done >= 0 && static_cast<std::size_t>(done) == bytes) return;
  for (std::size_t k = 0; k < kept; ++k) madvise(runs[k].iov_base, runs[k].iov_len, MADV_DONTNEED);
}

void give_back_pages(void* at, std::size_t bytes) {
  if (batch_depth == 0) {
    madvise(at, bytes, MADV_DONTNEED);
    return;
  }
  if (held_count == kHeldRuns) give_back_held_runs();
  held_runs[held_count++] = iovec{at, bytes};
}

constexpr std::size_t kSlabBytes = vmesh_list_slab_bytes;

struct slab {
  void* free = nullptr;    // freed nodes, chained through their first word
  std::uint32_t live = 0;  // nodes handed out and not freed
  std::uint32_t used = 0;  // slots ever handed out; those past them are untouched
  slab* prev = nullptr;    // the chain of slabs with room
  slab* next = nullptr;
};

// The span's slabs: numbers of slabs given back, taken again first, then the next never used.
std::size_t span_slabs = 0;
std::vector<uint32_t> free_numbers;
uint32_t next_number = 0;
std::size_t span_open = 0;  // bytes of the span writable

// The spans are reserved unreadable and without backing, the largest that the system
// gives, and made writable up to the highest place ever handed out, in steps: a slab or
// an area taken or given back below it costs no change of the mapping (each one a call to
// the system and a flush of the address caches). A page takes memory only when first
// written. Reserved writable, a span would be charged whole where the system counts
// committed memory strictly.
constexpr int kSpanFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
constexpr std::size_t kOpenStep = std::size_t{1} << 21;

// Makes the span at base writable from open to end (in steps, within limit).
bool open_to(uintptr_t base, std::size_t& open, std::size_t end, std::size_t limit) {
  if (end <= open) return true;
  const std::size_t to = std::min(limit, (end + kOpenStep - 1) / kOpenStep * kOpenStep);
  if (mprotect(reinterpret_cast<void*>(base + open), to - open, PROT_READ | PROT_WRITE) != 0) return false;
  open = to;
  return true;
}

// Under a bound on the address space a span takes a quarter of what is left at the most:
// the rest stays for the heap, which the mesh needs as much as its lists, and a larger
// bound lets the spans grow with it.
std::size_t span_room() {
  rlimit r{};
  if (getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  unsigned long long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const unsigned long long mapped = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
  return r.rlim_cur > mapped ? static_cast<std::size_t>((r.rlim_cur - mapped) / 4) : 0;
}

bool reserve_span() {
  const std::size_t room = span_room();
  for (std::size_t slabs = vmesh_list_max_slabs; slabs >= 64; slabs /= 2) {
    const std::size_t bytes = slabs * kSlabBytes;
    if (bytes + kSlabBytes > room) continue;
    void* p = mmap(nullptr, bytes + kSlabBytes, PROT_NONE, kSpanFlags, -1, 0);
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
    give_back_held_runs();  // the slab may be one held back
    number = free_numbers.back();
    free_numbers.pop_back();
  } else if (next_number < span_slabs) {
    if (!open_to(vmesh_list_span, span_open, (next_number + std::size_t{1}) * kSlabBytes, span_slabs * kSlabBytes))
      return nullptr;
    number = next_number++;
  } else {
    return nullptr;
  }
  return reinterpret_cast<void*>(vmesh_list_span + number * kSlabBytes);
}

// The pages go back to the system; the place reads as zeros until it is written again.
void unmap_slab(slab* s) {
  give_back_pages(s, kSlabBytes);
  free_numbers.push_back(static_cast<uint32_t>((reinterpret_cast<uintptr_t>(s) - vmesh_list_span) / kSlabBytes));
}

slab* slab_of(void* node) {
  return reinterpret_cast<slab*>(reinterpret_cast<std::uintptr_t>(node) & ~(kSlabBytes - 1));
}

// The slabs of one node size; a slab holds nodes of one size only.
template <std::size_t NodeBytes>
struct slab_set {
  static constexpr std::size_t kFirst = (sizeof(slab) + NodeBytes - 1) / NodeBytes;  // slots the header takes
  static constexpr std::uint32_t kCapacity = static_cast<std::uint32_t>(kSlabBytes / NodeBytes - kFirst);
  static_assert(kFirst >= 1 && NodeBytes % 4 == 0);

  slab* with_room = nullptr;
  // One emptied slab is kept, so that a list made and freed in turn does not map and unmap.
  slab* spare = nullptr;
  std::size_t held = 0;  // slabs mapped for the set, the spare with them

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
    if (p == nullptr) {
      p = map_slab();
      if (p == nullptr) throw std::bad_alloc();
      ++held;
    }
    auto* s = new (p) slab{};
    link(s);
    return s;
  }

  void* take() {
    slab* s = with_room != nullptr ? with_room : fresh_slab();
    void* node = s->free;
    if (node != nullptr)
      std::memcpy(&s->free, node, sizeof(void*));
    else
      node = reinterpret_cast<char*>(s) + (kFirst + s->used++) * NodeBytes;
    if (++s->live == kCapacity) unlink(s);
    return node;
  }

  void give_back(void* node) {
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
      --held;
    }
  }
};

slab_set<sizeof(vmesh_list_rec)> list_slabs;
slab_set<sizeof(vmesh_record_list_rec)> record_list_slabs;

// The rings of a front come and go by the thousand and the front's last ones go at its
// close: in slabs of their own size the memory follows the rings alive, where chunks kept
// on free lists stay as large as the front was at its widest.
slab_set<vmesh_ring_block_bytes(0)> ring_slabs_0;
slab_set<vmesh_ring_block_bytes(1)> ring_slabs_1;
slab_set<vmesh_ring_block_bytes(2)> ring_slabs_2;
slab_set<vmesh_ring_block_bytes(3)> ring_slabs_3;
slab_set<vmesh_ring_block_bytes(4)> ring_slabs_4;
slab_set<vmesh_ring_block_bytes(5)> ring_slabs_5;
slab_set<vmesh_ring_block_bytes(6)> ring_slabs_6;
static_assert(vmesh_ring_block_classes == 7);

template <class F>
decltype(auto) with_ring_slabs(int cls, F f) {
  switch (cls) {
    case 0: return f(ring_slabs_0);
    case 1: return f(ring_slabs_1);
    case 2: return f(ring_slabs_2);
    case 3: return f(ring_slabs_3);
    case 4: return f(ring_slabs_4);
    case 5: return f(ring_slabs_5);
    default: return f(ring_slabs_6);
  }
}

}  // namespace

void* vmesh_take_ring_block(int cls) {
  return with_ring_slabs(cls, [](auto& set) { return set.take(); });
}

void vmesh_give_ring_block(void* block, int cls) {
  with_ring_slabs(cls, [block](auto& set) { set.give_back(block); });
}

std::size_t vmesh_ring_block_slab_bytes() {
  std::size_t slabs = 0;
  for (int cls = 0; cls < vmesh_ring_block_classes; ++cls) slabs += with_ring_slabs(cls, [](auto& set) { return set.held; });
  return slabs * kSlabBytes;
}

void* vmesh_list_rec::operator new(std::size_t size) {
  if (size != sizeof(vmesh_list_rec)) return ::operator new(size);
  return list_slabs.take();
}

void vmesh_list_rec::operator delete(void* node, std::size_t size) noexcept {
  if (node == nullptr) return;
  if (size != sizeof(vmesh_list_rec)) return ::operator delete(node);
  list_slabs.give_back(node);
}

void* vmesh_record_list_rec::operator new(std::size_t size) {
  if (size != sizeof(vmesh_record_list_rec)) return ::operator new(size);
  return record_list_slabs.take();
}

void vmesh_record_list_rec::operator delete(void* node, std::size_t size) noexcept {
  if (node == nullptr) return;
  if (size != sizeof(vmesh_record_list_rec)) return ::operator delete(node);
  record_list_slabs.give_back(node);
}

// The records' span: areas on whole pages, the free runs of pages kept by their first
// page; the pages of a run hold no memory.
uintptr_t vmesh_record_span = 0;
uintptr_t vmesh_record_span_bytes = 0;

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kRecordSpanMax = std::size_t{1} << 34;  // places in 4-byte words fit 32 bits
bool record_span_refused = false;
std::size_t record_span_end = kPage;         // pages past it never handed out
std::size_t record_span_open = 0;            // bytes of the span writable
std::map<std::size_t, std::size_t> free_runs;  // first page's offset -> bytes
std::map<std::size_t, std::size_t> areas;      // offset -> bytes

bool reserve_record_span() {
  const std::size_t room = span_room();
  for (std::size_t bytes = kRecordSpanMax; bytes >= (std::size_t{1} << 26); bytes /= 2) {
    if (bytes > room) continue;
    void* p = mmap(nullptr, bytes, PROT_NONE, kSpanFlags, -1, 0);
    if (p == MAP_FAILED) continue;
    vmesh_record_span = reinterpret_cast<uintptr_t>(p);
    vmesh_record_span_bytes = bytes;
    return true;
  }
  record_span_refused = true;
  return false;
}

std::size_t whole_pages(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

void release_pages(std::size_t at, std::size_t bytes) {
  if (bytes == 0) return;
  give_back_pages(reinterpret_cast<void*>(vmesh_record_span + at), bytes);
  auto next = free_runs.find(at + bytes);
  if (next != free_runs.end()) {
    bytes += next->second;
    free_runs.erase(next);
  }
  auto run = free_runs.lower_bound(at);
  if (run != free_runs.begin()) {
    auto before = std::prev(run);
    if (before->first + before->second == at) {
      before->second += bytes;
      return;
    }
  }
  free_runs.emplace(at, bytes);
}

}  // namespace

void vmesh_refuse_record_place() {
  VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_add_item_to_head", nullptr);
}

namespace {

// The steps' records: a stack in one area of the span, its pages touched as it deepens.
constexpr std::size_t kStepArea = std::size_t{1} << 20;
char* step_area = nullptr;
std::vector<std::pair<char*, std::size_t>> step_records;

}  // namespace

void* vmesh_take_step_record(std::size_t bytes) {
  if (step_area == nullptr) step_area = vmesh_new_record_area(kStepArea);
  if (step_area == nullptr) return ::operator new(bytes);
  bytes = (bytes + 63) / 64 * 64;
  char* at = step_records.empty() ? step_area : step_records.back().first + step_records.back().second;
  if (at + bytes > step_area + kStepArea) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_take_step_record", nullptr);
  step_records.emplace_back(at, bytes);
  return at;
}

void vmesh_give_step_record(void* record) {
  const auto at = reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(step_area);
  if (step_area == nullptr || at >= kStepArea) return ::operator delete(record);
  auto it = std::find_if(step_records.rbegin(), step_records.rend(), [&](const auto& r) { return r.first == record; });
  if (it != step_records.rend()) step_records.erase(std::next(it).base());
}

// An area takes a page more than its items, never touched: areas of equal size made one
// after another (the blocks of the face, edge and node pools) then start at other cache
// sets, as they do from the general heap.
char* vmesh_new_record_area(std::size_t bytes) {
  if (vmesh_record_span_bytes == 0 && (record_span_refused || !reserve_record_span())) return nullptr;
  bytes = whole_pages(bytes == 0 ? 1 : bytes) + kPage;
  give_back_held_runs();  // a run held back may be taken: zero-filled, as the others
  std::size_t at = 0;
  auto run = std::find_if(free_runs.begin(), free_runs.end(), [&](const auto& r) { return r.second >= bytes; });
  if (run != free_runs.end()) {
    at = run->first;
    const std::size_t rest = run->second - bytes;
    free_runs.erase(run);
    if (rest > 0) free_runs.emplace(at + bytes, rest);
  } else {
    if (vmesh_record_span_bytes - record_span_end < bytes ||
        !open_to(vmesh_record_span, record_span_open, record_span_end + bytes, vmesh_record_span_bytes))
      return nullptr;
    at = record_span_end;
    record_span_end += bytes;
  }
  areas.emplace(at, bytes);
  return reinterpret_cast<char*>(vmesh_record_span + at);
}

void vmesh_free_record_area(char* area) {
  auto it = areas.find(reinterpret_cast<uintptr_t>(area) - vmesh_record_span);
  if (it == areas.end()) return;
  const std::size_t at = it->first, bytes = it->second;
  areas.erase(it);
  release_pages(at, bytes);
}

void vmesh_cut_record_area(char* area, std::size_t bytes) {
  auto it = areas.find(reinterpret_cast<uintptr_t>(area) - vmesh_record_span);
  if (it == areas.end()) return;
  const std::size_t kept = whole_pages(bytes == 0 ? 1 : bytes);
  if (kept >= it->second) return;
  release_pages(it->first + kept, it->second - kept);
  it->second = kept;
}

vmesh_page_batch::vmesh_page_batch() { ++batch_depth; }

vmesh_page_batch::~vmesh_page_batch() {
  if (--batch_depth == 0) give_back_held_runs();
}

#else

vmesh_page_batch::vmesh_page_batch() = default;

vmesh_page_batch::~vmesh_page_batch() = default;

void* vmesh_list_rec::operator new(std::size_t size) { return ::operator new(size); }

void vmesh_list_rec::operator delete(void* node, std::size_t) noexcept { ::operator delete(node); }

void* vmesh_record_list_rec::operator new(std::size_t size) { return ::operator new(size); }

void vmesh_record_list_rec::operator delete(void* node, std::size_t) noexcept { ::operator delete(node); }

void* vmesh_take_step_record(std::size_t bytes) { return ::operator new(bytes); }

void vmesh_give_step_record(void* record) { ::operator delete(record); }

#endif

void* vmesh_list_rec::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* vmesh_record_list_rec::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
