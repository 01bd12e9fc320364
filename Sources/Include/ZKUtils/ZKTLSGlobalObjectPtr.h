// Typed per-thread scratch objects: slot s of a thread's part of an object heap (normally
// the global one) holds a wrapper made on that thread's first request and reused after.
// A lookup costs the thread number and two indexed loads; no lock is taken and neither
// the slot nor the thread is tested. Each slot number serves one value type.
#pragma once

#include <cstdint>
#include <new>

#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/ZKWrap.h"

template <class T>
class ZKTLSGlobalObjectPtr {
 public:
  typedef ZKTLSObjectPtrHeap heap_type;

  // thread below 1: the calling thread; heap null: the global object heap.
  explicit ZKTLSGlobalObjectPtr(int32_t slot_index, int32_t thread = 0, heap_type* heap = nullptr)
      : heap_ptr(heap != nullptr ? heap : &get_TLS_Global_ObjectPtrHeap()), slot(slot_index), thread_arg(thread) {}

  T* get() const { return get(slot, *heap_ptr, thread_arg); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

  // The value in slot slot_index of thread's part of heap, made as ZKWrap<T> when empty.
  static T* get(int32_t slot_index, heap_type& heap, int32_t thread) {
    return lookup<ZKWrap<T>>(slot_index, heap, thread, [] { return new (std::nothrow) ZKWrap<T>; });
  }
  static T* get(int32_t slot_index, int32_t thread = 0) {
    return get(slot_index, get_TLS_Global_ObjectPtrHeap(), thread);
  }
  // The same, made as ZKWrapForThread<T> whose T is built with thread as given.
  static T* get_for_thread(int32_t slot_index, heap_type& heap, int32_t thread) {
    return lookup<ZKWrap<T>>(slot_index, heap, thread,
                             [thread] { return new (std::nothrow) ZKWrapForThread<T>(thread); });
  }
  static T* get_for_thread(int32_t slot_index, int32_t thread = 0) {
    return get_for_thread(slot_index, get_TLS_Global_ObjectPtrHeap(), thread);
  }

 private:
  template <class W, class MAKE>
  static T* lookup(int32_t slot_index, heap_type& heap, int32_t thread, MAKE make) {
    Op_UM<ZKObject*>& entry = heap.get_container(thread).GetAtF(slot_index);
    ZKObject* object = entry;
    if (object == nullptr) {
      entry = static_cast<ZKObject*>(make());
      object = entry;
      if (object == nullptr)
        throw zk_make_exception<ZKAllocExc>(437, "Include/ZKUtils/ZKTLSGlobalObjectPtr", __TIMESTAMP__, "ZKUtils_MFC",
                                            401);
    }
    return &static_cast<W*>(object)->wrapped;
  }

  heap_type* heap_ptr;
  int32_t slot;
  int32_t thread_arg;
};
