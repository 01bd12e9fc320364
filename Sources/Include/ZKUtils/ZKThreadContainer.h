// One container per OpenMP thread, found by thread number plus one, and the three
// process-wide per-thread heaps (integers, untyped pointers, owned objects) whose fixed
// slot numbers the engine's code uses for per-thread values and scratch objects.
//
// A thread reads and writes only its own container, without a lock; only set_containers
// takes the resize lock, and resizing happens outside parallel regions.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace zk_thread_container_detail {

// Resizing one thread's container: plain-value arrays zero their new elements; arrays of
// owning holders get empty slots and keep the objects of the slots that stay.
template <class E>
void resize(AB_UM<E, E>& container, int size) {
  container.SetSizeAndZero(size, -1);
}
template <class H>
void resize(AOp_UM<H>& container, int size) {
  container.SetSize(size, -1);
}

}  // namespace zk_thread_container_detail

template <class T>
class ZKThreadContainer {
 public:
  ZKThreadContainer(int32_t number_of_threads, int32_t size) { set_containers(number_of_threads, size); }
  ~ZKThreadContainer() = default;  // the containers array deletes every thread's container
  ZKThreadContainer(const ZKThreadContainer&) = delete;
  ZKThreadContainer& operator=(const ZKThreadContainer&) = delete;

  // At least one container; every container resized to size, keeping what it holds.
  void set_containers(int32_t number_of_threads, int32_t size);

  // The container of thread (1-based); below 1 the calling thread's. No bounds check.
  T& get_container(int32_t thread) {
    if (thread < 1) thread = my_omp_get_thread_num() + 1;
    return *static_cast<T*>(static_cast<ZKObject*>(containers.GetAtF(thread)));
  }
  // Address of the 1-based element index of the thread's array. No bounds check.
  auto* get_element(int32_t index, int32_t thread) { return &get_container(thread).GetAtF(index); }

  int32_t GetSize() const { return containers.GetSize(); }

  // Every thread's container resized to 0; on the object heap this deletes every object.
  void RemoveAllThreadsData();

 private:
  std::atomic<int32_t> resize_lock{0};  // 0 free, 1 held
  AOp_UM<Op_UM<ZKObject*>> containers;  // slot k owns the T of OpenMP thread k-1

  class ResizeLock {
   public:
    explicit ResizeLock(std::atomic<int32_t>& flag) : flag_(flag) {
      while (flag_.exchange(1, std::memory_order_acquire) != 0) std::this_thread::yield();
    }
    ~ResizeLock() { flag_.store(0, std::memory_order_release); }
    ResizeLock(const ResizeLock&) = delete;
    ResizeLock& operator=(const ResizeLock&) = delete;

   private:
    std::atomic<int32_t>& flag_;
  };
};

template <class T>
void ZKThreadContainer<T>::set_containers(int32_t number_of_threads, int32_t size) {
  ResizeLock lock(resize_lock);
  if (number_of_threads < 1) number_of_threads = 1;
  containers.SetSize(number_of_threads, -1);
  for (int32_t k = 1; k <= number_of_threads; ++k) {
    Op_UM<ZKObject*>& slot = containers.GetAtF(k);
    if (static_cast<ZKObject*>(slot) == nullptr) {
      T* fresh = new (std::nothrow) T;
      if (fresh == nullptr)
        throw zk_make_exception<ZKAllocExc>(__LINE__, "Sources/Include/ZKUtils/ZKThreadContainer", __TIMESTAMP__,
                                            "ZKUtils_MFC", 401);
      slot = static_cast<ZKObject*>(fresh);
    }
    zk_thread_container_detail::resize(*static_cast<T*>(static_cast<ZKObject*>(slot)), size);
  }
}

template <class T>
void ZKThreadContainer<T>::RemoveAllThreadsData() {
  for (int32_t k = 1; k <= containers.GetSize(); ++k) {
    ZKObject* container = containers.GetAtF(k);
    if (container != nullptr) static_cast<T*>(container)->SetSize(0, -1);
  }
}

typedef ZKThreadContainer<AB_UM<int, int>> ZKTLSIntHeap;
typedef ZKThreadContainer<AB_UM<void*, void*>> ZKTLSVoidPtrHeap;
typedef ZKThreadContainer<AOp_UM<Op_UM<ZKObject*>>> ZKTLSObjectPtrHeap;

// The process-wide heaps: at load one thread with 259, 3 and 340 slots; the model sizes
// them for its thread count.
ZKTLSIntHeap& get_TLS_Global_IntHeap();
ZKTLSVoidPtrHeap& get_TLS_Global_VoidPtrHeap();
ZKTLSObjectPtrHeap& get_TLS_Global_ObjectPtrHeap();

// Diagnostic dump of an integer heap: its rows as a matrix padded with zeros.
void dump_IHHeap(const AO_UM<AB_UM<int, int>>& heap, CDumpContext& dc);
