// Typed access to named slots of an array of owning holders (a per-thread object heap,
// the module registry). A slot is created once by name; its index (1-based) is kept by
// the caller and passed back as the hint, so that a warm lookup costs one comparison.
// The slot's object is cast to T without a test: one name is used for one type only.
#pragma once

#include <cstring>
#include <new>

#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

namespace zk_object_heap_detail {
[[noreturn]] inline void raise_alloc(int line) {
  throw zk_make_exception<ZKAllocExc>(line, "Sources/Include/MFC/ZKArrayObjectPtrUtilsImpl", __TIMESTAMP__,
                                      "ZKUtils_MFC", 401);
}

// The hint when its slot holds an object under the note, else 0: the comparison the
// search makes first, made here without the call into the search.
template <class Heap>
inline int hinted_note_index(const Heap& heap, const char* note, int hint) {
  if (note == nullptr || hint < 1 || hint > heap.GetSize()) return 0;
  const auto& held = heap.GetAtF(hint);
  if (static_cast<typename Heap::object_type*>(held) == nullptr) return 0;
  return std::strcmp(held.data_note(), note) == 0 ? hint : 0;
}
}  // namespace zk_object_heap_detail

template <class Heap, class T>
T* get_object_ptr(Heap& heap, int index, T*& object) {
  object = static_cast<T*>(static_cast<typename Heap::object_type*>(heap.GetAtF(index)));
  return object;
}

template <class Heap, class T>
T* get_object_ptr(Heap& heap, const char* note, int& index, T*& object, int hint, int length) {
  index = length > 0 ? 0 : zk_object_heap_detail::hinted_note_index(heap, note, hint);
  if (index == 0) index = heap.FindNoteF(note, 0, 0, hint, length);
  object = index > 0 ? static_cast<T*>(static_cast<typename Heap::object_type*>(heap.GetAtF(index))) : nullptr;
  return object;
}

template <class Heap>
ZKObject* get_object_ptr(Heap& heap, int index) {
  return static_cast<typename Heap::object_type*>(heap.GetAtF(index));
}

template <class Heap>
ZKObject* get_object_ptr(Heap& heap, const char* note, int& index, int hint, int length) {
  index = length > 0 ? 0 : zk_object_heap_detail::hinted_note_index(heap, note, hint);
  if (index == 0) index = heap.FindNoteF(note, 0, 0, hint, length);
  return index > 0 ? static_cast<typename Heap::object_type*>(heap.GetAtF(index)) : nullptr;
}

template <class Heap, class T, class R1, class R2>
T* get_resize_object_ptr(Heap& heap, int index, R1 first, R2 second, T*& object) {
  get_object_ptr(heap, index, object);
  object->SetSize(first, second);
  return object;
}

template <class Heap, class T, class R1, class R2>
T* get_resize_object_ptr(Heap& heap, const char* note, int& index, R1 first, R2 second, T*& object, int hint) {
  index = heap.FindNoteF(note, 0, 0, hint, 0);
  if (index < 1) return nullptr;
  object = static_cast<T*>(static_cast<typename Heap::object_type*>(heap.GetAtF(index)));
  object->SetSize(first, second);
  return object;
}

// 1 when the slot was created (a new default T under that note), 0 when it was found.
template <class Heap, class T>
int allocate_object_ptr(Heap& heap, const char* note, int& index, T*& object, int hint) {
  int created = 0;
  index = zk_object_heap_detail::hinted_note_index(heap, note, hint);
  if (index == 0) index = heap.FindNoteF(note, 0, 0, hint, 0);
  if (index > 0) {
    object = static_cast<T*>(static_cast<typename Heap::object_type*>(heap.GetAtF(index)));
  } else {
    T* fresh = new (std::nothrow) T;
    if (fresh == nullptr) zk_object_heap_detail::raise_alloc(__LINE__);
    try {
      heap.SetSize(heap.GetSize() + 1, -1);
    } catch (...) {
      delete fresh;
      throw;
    }
    index = heap.GetSize();
    heap.GetAtF(index) = fresh;
    heap.GetAtF(index).data_note(note);
    object = fresh;
    created = 1;
  }
  if (object == nullptr) zk_object_heap_detail::raise_alloc(__LINE__);
  return created;
}

template <class Heap, class T, class R1, class R2>
int allocate_resize_object_ptr(Heap& heap, const char* note, int& index, R1 first, R2 second, T*& object,
                               int hint) {
  const int created = allocate_object_ptr(heap, note, index, object, hint);
  object->SetSize(first, second);
  return created;
}
