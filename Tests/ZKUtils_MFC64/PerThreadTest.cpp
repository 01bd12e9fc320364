// Per-thread storage: thread-local pointers, per-thread containers and heaps, scratch
// objects, the nest lock and named slots of owning-pointer arrays.
#include <gtest/gtest.h>
#include <omp.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/ZKWrap.h"

namespace {

// Slot numbers and element indices both start at 1. A thread argument of 0 or below stands for the
// slot of the calling thread.
typedef ZKThreadContainer<AB_UM<int, int>> IntHeap;
typedef AOp_UM<Op_UM<ZKObject*>> ObjectSlots;

constexpr int kThreads = 4;

// A scratch value that counts how it was built.
struct Scratch {
  // Runs on across tests and is never reset, so a test has to compare it with a value taken
  // beforehand.
  static int constructed;
  // -99 marks an object made by the default constructor; no thread argument used in these tests
  // equals it.
  int thread_arg = -99;
  int uses = 0;
  Scratch() { ++constructed; }
  explicit Scratch(int thread) : thread_arg(thread) { ++constructed; }
};
int Scratch::constructed = 0;

}  // namespace

TEST(PerThread, AtLeastOneContainer) {
  // Zero and negative counts are raised to one slot, so slot 1 can be used even then. The second
  // constructor argument is the length of the array in each slot.
  for (int threads : {0, -3}) {
    IntHeap heap(threads, 5);
    EXPECT_EQ(heap.GetSize(), 1) << threads;
    EXPECT_EQ(heap.get_container(1).GetSize(), 5);
  }
}

TEST(PerThread, GrowingKeepsValuesAndZeroesNewOnes) {
  IntHeap heap(1, 3);
  heap.get_container(1).SetAtF(2, 42);
  heap.set_containers(4, 3);
  EXPECT_EQ(heap.GetSize(), 4);
  EXPECT_EQ(heap.get_container(1)(2), 42);
  for (int t = 2; t <= 4; ++t) {
    ASSERT_EQ(heap.get_container(t).GetSize(), 3) << t;
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(heap.get_container(t)(i), 0) << t;
  }
  // The slot count stays at 4 and only the arrays grow, from 3 to 6: the 42 at index 2 survives
  // and the new tail reads zero.
  heap.set_containers(4, 6);
  EXPECT_EQ(heap.get_container(1)(2), 42);
  EXPECT_EQ(heap.get_container(1)(6), 0);
  heap.set_containers(2, 6);  // slots 3 and 4 are dropped
  EXPECT_EQ(heap.GetSize(), 2);
}

TEST(PerThread, ThreadArgumentSelectsTheSlot) {
  IntHeap heap(4, 2);
  // Zero and negative arguments resolve through the calling thread's number, which is 0 here and
  // so gives slot 1.
  EXPECT_EQ(&heap.get_container(0), &heap.get_container(1));  // outside parallel regions
  EXPECT_EQ(&heap.get_container(-5), &heap.get_container(1));
  int* third = nullptr;
  std::thread([&] { third = &heap.get_container(3)(1); }).join();  // whatever thread calls
  EXPECT_EQ(third, &heap.get_container(3)(1));
  // The element index comes first and the thread argument second: (2, 3) is element 2 of slot 3,
  // not the reverse.
  EXPECT_EQ(heap.get_element(2, 3), &heap.get_container(3)(2));
}

TEST(PerThread, EachOpenMPThreadHasItsOwnSlot) {
  IntHeap heap(kThreads, 2);
  std::vector<int> seen(kThreads, -1);
  // With dynamic adjustment on, the runtime may form a smaller team than requested; the slots of
  // the missing threads would then stay zero and the checks below would fail.
  omp_set_dynamic(0);
#pragma omp parallel num_threads(kThreads)
  {
    const int me = my_omp_get_thread_num();
    // Many writes to the calling thread's own container, no lock.
    for (int k = 0; k < 10000; ++k) *heap.get_element(1, 0) += 1;
    // Thread 2, for example, resolves 0 to slot 3 and stores 102 there, which the loop below
    // expects as 3 - 1 + 100.
    heap.get_container(0)(2) = me + 100;
#pragma omp barrier
    // Each thread writes a different element, so the vector needs no lock.
    seen[me] = my_omp_get_num_threads();
  }
  for (int t = 1; t <= kThreads; ++t) {
    EXPECT_EQ(heap.get_container(t)(1), 10000) << t;
    EXPECT_EQ(heap.get_container(t)(2), t - 1 + 100) << t;  // slot = thread number + 1
    EXPECT_EQ(seen[t - 1], kThreads);
  }
}

TEST(PerThread, GlobalHeapsAtLoad) {
  // These are the sizes the process-wide heaps start with; they hold only as long as nothing run
  // earlier in this process has resized them.
  EXPECT_EQ(get_TLS_Global_IntHeap().GetSize(), 1);
  EXPECT_EQ(get_TLS_Global_IntHeap().get_container(1).GetSize(), 259);
  EXPECT_EQ(get_TLS_Global_VoidPtrHeap().get_container(1).GetSize(), 3);
  EXPECT_EQ(get_TLS_Global_VoidPtrHeap().get_container(1)(3), nullptr);
  EXPECT_EQ(get_TLS_Global_ObjectPtrHeap().get_container(1).GetSize(), 340);
}

TEST(PerThread, ScratchObjectsPerThreadAndSlot) {
  ZKTLSObjectPtrHeap heap(kThreads, 10);
  std::vector<Scratch*> first(kThreads), again(kThreads);
#pragma omp parallel num_threads(kThreads)
  {
    const int me = omp_get_thread_num();
    // The final 0 picks the caller's slot, so all threads use place 7 at the same time, but each
    // in its own array.
    first[me] = ZKTLSGlobalObjectPtr<Scratch>::get(7, heap, 0);
    first[me]->uses++;
    again[me] = ZKTLSGlobalObjectPtr<Scratch>::get(7, heap, 0);
  }
  std::set<Scratch*> distinct(first.begin(), first.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads));
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(first[t], again[t]);  // made once, then reused
    EXPECT_EQ(first[t]->uses, 1);
    // Outside the region the explicit argument t + 1 reaches the object that thread t made for
    // itself.
    EXPECT_EQ(first[t], ZKTLSGlobalObjectPtr<Scratch>::get(7, heap, t + 1));
  }

  // The per-thread form builds its value with the thread argument as given.
  Scratch* for_thread = ZKTLSGlobalObjectPtr<Scratch>::get_for_thread(8, heap, 3);
  EXPECT_EQ(for_thread->thread_arg, 3);
  // The bound form takes place, thread argument and heap once; get() then finds the object the
  // static call has already built instead of making another.
  ZKTLSGlobalObjectPtr<Scratch> bound(8, 3, &heap);
  EXPECT_EQ(bound.get(), for_thread);
}

TEST(PerThread, RemovingThreadsDataGivesFreshObjects) {
  ZKTLSObjectPtrHeap heap(2, 10);
  Scratch* s = ZKTLSGlobalObjectPtr<Scratch>::get(4, heap, 2);
  // Marks the old object. Comparing addresses would prove nothing, since a new object may land
  // where the old one lay.
  s->uses = 5;
  const int before = Scratch::constructed;
  heap.RemoveAllThreadsData();
  // The arrays drop to length 0, and set_containers gives them their 10 places again. One more
  // construction and a zero use count then show that place 4 was filled anew.
  EXPECT_EQ(heap.get_container(2).GetSize(), 0);
  heap.set_containers(2, 10);
  Scratch* fresh = ZKTLSGlobalObjectPtr<Scratch>::get(4, heap, 2);
  EXPECT_EQ(Scratch::constructed, before + 1);
  EXPECT_EQ(fresh->uses, 0);
}

TEST(PerThread, WrapperHasNoClassRecord) {
  ZKWrap<AB_UM<double, double>> w;
  w.wrapped.Add(2.5);
  // The exception is thrown by pointer in the MFC manner, so it is caught as a pointer and
  // released with Delete().
  try {
    w.GetRuntimeClass();
    FAIL() << "no error";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    e->Delete();
  }
  // The returned function clones the object it is given and hands the copy back as a base pointer;
  // the caller owns it and deletes it.
  ZKObject* copy = w.get_copy_constructor_ptr()(w);
  ASSERT_NE(copy, nullptr);
  typedef ZKWrap<AB_UM<double, double>> Wrapped;
  EXPECT_EQ(static_cast<Wrapped*>(copy)->wrapped(1), 2.5);
  delete copy;
  ZKWrap<int> other;
  // Both sides are seen only as ZKObject, so the mismatch between the array wrapper and the int
  // wrapper can show only at run time, as std::bad_cast.
  EXPECT_THROW(static_cast<ZKObject&>(w) = static_cast<const ZKObject&>(other), std::bad_cast);
}

TEST(PerThread, ModelPointerIsPerThread) {
  // The addresses in this test are mere tokens to compare and must never be dereferenced.
  ZKFEModel* mine = reinterpret_cast<ZKFEModel*>(0x10);
  FE_Model_Ptr.set(mine);
  // Starts non-null, so the null expected below can only come from the read inside the thread.
  ZKFEModel* other_before = reinterpret_cast<ZKFEModel*>(0x1);
  ZKFEModel* other_after = nullptr;
  std::thread([&] {
    other_before = FE_Model_Ptr.get();  // never set on this thread: null, no error
    FE_Model_Ptr.set(reinterpret_cast<ZKFEModel*>(0x20));
    other_after = FE_Model_Ptr.get();
  }).join();
  EXPECT_EQ(other_before, nullptr);
  EXPECT_EQ(other_after, reinterpret_cast<ZKFEModel*>(0x20));
  EXPECT_EQ(FE_Model_Ptr.get(), mine);
  // The pointer outlives this test, and 0x10 is no model that later code on this thread could use.
  FE_Model_Ptr.set(nullptr);

  ZKTLSPointer<int> fresh;  // a new pointer reads null on every thread
  EXPECT_EQ(fresh.get(), nullptr);
}

TEST(PerThread, NestLockMakesScopesExclusiveAndReentrant) {
  ZKOpenMPNestLock lock;
  long counter = 0;
#pragma omp parallel num_threads(kThreads)
  // There is no worksharing directive, so each thread runs the whole loop: 4 * 20000 = 80000
  // increments in total.
  for (int k = 0; k < 20000; ++k) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> outer(&lock);
    ZKOpenMPCritSection<ZKOpenMPNestLock> inner(&lock);  // the owner may enter again
    // A plain read, add and write: without the lock, threads would overwrite each other's results
    // and the total would fall short.
    counter = counter + 1;
  }
  EXPECT_EQ(counter, 20000L * kThreads);
  ZKOpenMPCritSection<ZKOpenMPNestLock> nothing(nullptr);  // holds no lock
}

TEST(PerThread, DumpOfAnIntegerHeap) {
  AO_UM<AB_UM<int, int>> rows;
  rows.SetSize(2, -1);
  rows(1).Add(1);
  rows(1).Add(2);
  rows(2).Add(4);
  rows(2).Add(5);
  rows(2).Add(6);
  struct Case {
    int depth;
    const char* tail;
  };
  // Depth 0 gives only the shape, 2 rows by the longest row's 3 elements. Depth 1 prints the
  // values and pads the short row [1,2] with a 0.
  const Case cases[] = {{0, ":\n{Matrix [2, 3]}"}, {1, ":\nMatrix(2, 3, \n[[1,2,0],\n [4,5,6]]);"}};
  for (const Case& c : cases) {
    CMemFile file;
    CDumpContext dc(&file);
    dc.SetDepth(c.depth);
    dump_IHHeap(rows, dc);
    dc.Flush();
    std::string text(file.GetLength(), '\0');
    // Writing has left the position at the end of the file, and Read starts from the current
    // position.
    file.SeekToBegin();
    file.Read(text.data(), static_cast<UINT>(text.size()));
    // Only the start and the end of the text are compared; what stands between them is left open.
    EXPECT_EQ(text.rfind("\nObject: ", 0), 0u) << text;
    const std::string tail = c.tail;
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.depth;
  }
}

// Named slots of an owning-pointer array.
TEST(PerThreadScratch, AllocateOnceByNote) {
  ObjectSlots heap;
  int index = 0;
  AB_UM<double, double>* a = nullptr;
  // Returns 1 when the note was new and an object was made, 0 when the note already had one. The
  // index and the pointer are filled in both cases.
  EXPECT_EQ(allocate_object_ptr(heap, "stress", index, a, 0), 1);
  EXPECT_EQ(index, 1);
  ASSERT_NE(a, nullptr);
  a->Add(1.0);
  a->Add(2.0);
  AB_UM<double, double>* b = nullptr;
  EXPECT_EQ(allocate_object_ptr(heap, "stress", index, b, 0), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(b, a);

  // Resizing keeps the first elements of the existing array.
  EXPECT_EQ(allocate_resize_object_ptr(heap, "stress", index, 10, -1, b, 1), 0);
  EXPECT_EQ(b->GetSize(), 10);
  EXPECT_EQ((*b)(2), 2.0);
}

TEST(PerThreadScratch, WrongHintsStillFindTheNote) {
  ObjectSlots heap;
  int index = 0;
  AB_UM<int, int>* p = nullptr;
  allocate_object_ptr(heap, "first", index, p, 0);
  allocate_object_ptr(heap, "second", index, p, 0);
  AB_UM<int, int>* q = nullptr;
  // The note sits at index 2 and no hint says so: 0 and -1 lie below the range, 1 names the other
  // note and 99 lies past the end.
  for (int hint : {0, -1, 1, 99}) {
    EXPECT_EQ(get_object_ptr(heap, "second", index, q, hint, 0), p) << hint;
    EXPECT_EQ(index, 2) << hint;
  }
}

TEST(PerThreadScratch, MissingNotes) {
  ObjectSlots heap;
  int index = 0;
  AB_UM<int, int>* p = nullptr;
  allocate_object_ptr(heap, "present", index, p, 0);
  // Starts non-null, so the check below sees that a failed lookup really writes null.
  AB_UM<int, int>* out = p;
  EXPECT_EQ(get_object_ptr(heap, "absent", index, out, 1, 0), nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(index, -1);
  // The resizing lookup differs: on a missing note it returns null but does not touch the pointer,
  // so a caller must test the result and not the pointer.
  out = p;
  EXPECT_EQ(get_resize_object_ptr(heap, "absent", index, 4, -1, out, 1), nullptr);
  EXPECT_EQ(out, p);  // left unchanged
}
