// Named scratch objects of a per-thread heap reached by a remembered position. The
// position is only a hint: an object is taken from it only when it sits there under
// its name, otherwise it is looked up by name in the heap at hand. So a hint found in
// one thread's heap never hands another thread's heap the wrong object.
#pragma once

#include <cstring>

#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKUtils/ZKException.h"

template <class T>
T* zk_scratch_object(ZKObjectHeap& heap, int position, const char* name) {
  if (position < 1 || position > heap.GetSize() || std::strcmp(heap.GetAtF(position).data_note(), name) != 0)
    position = heap.FindNoteF(name, 0, 0, position, 0);
  // Not there at all: the heap was never set up for this shape.
  if (position < 1 || static_cast<ZKObject*>(heap.GetAtF(position)) == nullptr)
    throw zk_make_exception<ZKException>(__LINE__, "Sources/Include/ZKSpaceIntegration/ZKScratchObject", __TIMESTAMP__,
                                         "ZKUtils_MFC", 303, name);
  return static_cast<T*>(static_cast<ZKObject*>(heap.GetAtF(position)));
}
