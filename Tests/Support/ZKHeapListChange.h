// A change of a group heap's list under the pointers an element type keeps from it: the
// heap's objects are taken out, kept alive in gone (so that no new object can land at an
// old one's address and hide a stale pointer), and another object comes first.
#pragma once

#include <memory>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

namespace zk_test {

inline void change_heap_list(ZKGroupTmpHeap& heap, std::vector<std::unique_ptr<ZKObject>>& gone) {
  for (int k = 1; k <= heap.GetSize(); ++k) gone.emplace_back(heap.GetAtF(k).detach());
  heap.RemoveAll();
  int at = -1;
  RMO* other = nullptr;
  allocate_resize_object_ptr(heap, "OtherScratch", at, 5, 5, other, at);
}

}  // namespace zk_test
