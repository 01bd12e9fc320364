// Per-thread group heaps: the element matrices, vectors and maps of every thread,
// allocated once per thread and found again by their cached positions.
#include <cstring>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKGroupTmpHeapHold.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

ZKThreadContainer<ZKGroupTmpHeap> ZKElementGroup::threads_group_tmp_heap(1, 0);
ZKThreadContainer<ZKGroupTmpHeap> ZKElementGroup::threads_group_tmp_heap_alt1(1, 0);
ZKThreadContainer<ZKGroupTmpHeap> ZKElementGroup::threads_group_tmp_heap_alt2(1, 0);

namespace {
// Entry of the thread's integer heap that selects the container.
constexpr int kHeapChoiceEntry = 258;
constexpr int kIndexCount = 7;

// Set when the heaps are about to be destroyed at exit: a model that outlives them then
// has nothing left to release.
bool heaps_gone = false;
struct HeapsWatch {
  ~HeapsWatch() { heaps_gone = true; }
} heaps_watch;

// The heap the element loop holds on this thread (ZKGroupTmpHeapHold) and the number of
// its latest hold.
thread_local const ZKGroupTmpHeap* held_heap = nullptr;
thread_local uint64_t hold_serial = 0;

// Moves the object at position `at` to position 1 and the one there to `at`, with their
// names; the moved object's users find it again by its name.
void move_to_first(ZKGroupTmpHeap& heap, int at) {
  Op_UM<ZKObject*>& first = heap.GetAtF(1);
  Op_UM<ZKObject*>& other = heap.GetAtF(at);
  const CString note = first.data_note();
  first.swap_ptrs(other);
  first.data_note(other.data_note());
  other.data_note(note);
}

// The note of the heap's object at the 1-based position, null outside the heap or
// without an object.
const char* note_at(const ZKGroupTmpHeap& heap, int at) {
  if (at < 1 || at > heap.GetSize()) return nullptr;
  const Op_UM<ZKObject*>& held = heap.GetAtF(at);
  return static_cast<ZKObject*>(held) != nullptr ? static_cast<const char*>(held.data_note()) : nullptr;
}

bool is_note(const char* note, const char* name) { return note != nullptr && std::strcmp(note, name) == 0; }

// The indices at position 1 whose six positions still hold the objects of their names:
// what the full set-up finds through the same hints, so it only marks the kept
// position unused. Every element's computation asks, and the heap rarely changes.
bool indices_still_hold(ZKGroupTmpHeap& heap) {
  if (!is_note(note_at(heap, 1), ZK_GROUP_TMP_HEAP_INDICES)) return false;
  AB_UM<int, int>* indices = nullptr;
  get_object_ptr(heap, 1, indices);
  if (indices->GetSize() < kIndexCount) return false;
  for (int k = 1; k < kIndexCount; ++k)
    if (!is_note(note_at(heap, (*indices)(k)), ZK_GROUP_HEAP_NAMES[k - 1])) return false;
  (*indices)(kIndexCount) = -1;
  return true;
}
}  // namespace

ZKThreadContainer<ZKGroupTmpHeap>& ZKElementGroup::get_threads_group_tmp_heap(int thread) {
  AB_UM<int, int>& ints = get_TLS_Global_IntHeap().get_container(thread);
  const int choice = ints.GetSize() >= kHeapChoiceEntry ? ints(kHeapChoiceEntry) : 0;
  if (choice == 1) return threads_group_tmp_heap_alt1;
  if (choice == 2) return threads_group_tmp_heap_alt2;
  return threads_group_tmp_heap;
}

void ZKElementGroup::set_ZKElementGroup() {
  ZKThreadContainer<ZKGroupTmpHeap>& container = get_threads_group_tmp_heap();
  const int thread = my_omp_get_thread_num() + 1;
  // Sized outside parallel regions (prepare_threads_group_tmp_heaps): growing here would
  // race with the other threads.
  if (container.GetSize() < thread) throw_zk(ZKAllocExc, 401);
  ZKGroupTmpHeap& heap = container.get_container(thread);
  if (&heap == held_heap || indices_still_hold(heap)) return;

  int at = 0;
  AB_UM<int, int>* indices = nullptr;
  if (allocate_object_ptr(heap, ZK_GROUP_TMP_HEAP_INDICES, at, indices, 1) == 1) {
    indices->SetSize(kIndexCount, -1);
    for (int k = 1; k <= kIndexCount; ++k) (*indices)(k) = -1;
  }
  // Scratch allocated before the first group pass (or left by other code) may hold
  // position 1.
  if (at != 1) move_to_first(heap, at);
  AB_UM<int, int>& hints = *indices;
  RMO* stiffness = nullptr;
  RMO* mass = nullptr;
  RCVO* forces = nullptr;
  AB_UM<int, int>* maps[3] = {nullptr, nullptr, nullptr};
  allocate_object_ptr(heap, ZK_GROUP_HEAP_NAMES[0], at, stiffness, hints(1));
  hints(1) = at;
  allocate_object_ptr(heap, ZK_GROUP_HEAP_NAMES[1], at, mass, hints(2));
  hints(2) = at;
  allocate_object_ptr(heap, ZK_GROUP_HEAP_NAMES[2], at, forces, hints(3));
  hints(3) = at;
  for (int k = 0; k < 3; ++k) {
    allocate_object_ptr(heap, ZK_GROUP_HEAP_NAMES[3 + k], at, maps[k], hints(4 + k));
    hints(4 + k) = at;
  }
  hints(7) = -1;
}

ZKGroupTmpHeapHold::ZKGroupTmpHeapHold(const ZKGroupTmpHeap* heap) : outer_(held_heap) {
  held_heap = heap;
  ++hold_serial;
}

ZKGroupTmpHeapHold::~ZKGroupTmpHeapHold() { held_heap = outer_; }

const ZKGroupTmpHeap* ZKGroupTmpHeapHold::held() { return held_heap; }

uint64_t ZKGroupTmpHeapHold::serial() { return hold_serial; }

AB_UM<int, int>* ZKElementGroup::get_group_tmp_heap_indices(ZKGroupTmpHeap& heap) {
  if (heap.GetSize() < 1 || std::strcmp(heap.GetAtF(1).data_note(), ZK_GROUP_TMP_HEAP_INDICES) != 0) return nullptr;
  AB_UM<int, int>* indices = nullptr;
  return get_object_ptr(heap, 1, indices);
}

AB_UM<int, int>* ZKElementGroup::get_number_of_element_dofs_heap(ZKGroupTmpHeap& heap) {
  AB_UM<int, int>* indices = get_group_tmp_heap_indices(heap);
  if (indices == nullptr) throw_zk(ZKAllocExc, 401);
  AB_UM<int, int>* dofs = nullptr;
  return get_object_ptr(heap, (*indices)(6), dofs);
}

void ZKElementGroup::prepare_threads_group_tmp_heaps(int threads) {
  // Growing empties the heaps; their objects are scratch and found again by name.
  for (ZKThreadContainer<ZKGroupTmpHeap>* c : {&threads_group_tmp_heap, &threads_group_tmp_heap_alt1,
                                               &threads_group_tmp_heap_alt2})
    if (c->GetSize() < threads) c->set_containers(threads, 0);
}

void ZKElementGroup::release_threads_group_tmp_heaps() {
  if (heaps_gone) return;
  for (ZKThreadContainer<ZKGroupTmpHeap>* c : {&threads_group_tmp_heap, &threads_group_tmp_heap_alt1,
                                               &threads_group_tmp_heap_alt2})
    c->RemoveAllThreadsData();
}
