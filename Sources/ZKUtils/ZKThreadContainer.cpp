// The process-wide per-thread heaps and the dump of an integer heap.
#include "ZKUtils/ZKThreadContainer.h"

namespace {

// Built at the first use at the latest; the initialiser below builds them while the library
// loads, so that worker threads never race to build them.
const bool heaps_built = [] {
  get_TLS_Global_IntHeap();
  get_TLS_Global_VoidPtrHeap();
  get_TLS_Global_ObjectPtrHeap();
  return true;
}();

}  // namespace

ZKTLSIntHeap& get_TLS_Global_IntHeap() {
  static ZKTLSIntHeap heap(1, 259);
  return heap;
}

ZKTLSVoidPtrHeap& get_TLS_Global_VoidPtrHeap() {
  static ZKTLSVoidPtrHeap heap(1, 3);
  return heap;
}

ZKTLSObjectPtrHeap& get_TLS_Global_ObjectPtrHeap() {
  static ZKTLSObjectPtrHeap heap(1, 340);
  return heap;
}

void dump_IHHeap(const AO_UM<AB_UM<int, int>>& heap, CDumpContext& dc) {
  (void)heaps_built;
  const int rows = heap.GetSize();
  dc << "\nObject: " << heap.ClassName() << " at " << static_cast<const void*>(&heap) << ":";
  int n = 0;
  for (int i = 1; i <= rows; ++i)
    if (heap.GetAtF(i).GetSize() > n) n = heap.GetAtF(i).GetSize();
  if (dc.GetDepth() <= 0) {
    dc << "\n{Matrix [" << rows << ", " << n << "]}";
    return;
  }
  dc << "\nMatrix(" << rows << ", " << n << ", \n"
     << "[";
  for (int i = 1; i <= rows; ++i) {
    const AB_UM<int, int>& row = heap.GetAtF(i);
    dc << (i == 1 ? "[" : "\n [");
    for (int j = 1; j <= n; ++j) {
      dc << (j <= row.GetSize() ? row.GetAtF(j) : 0);
      if (j < n)
        dc << ",";
      else if (i < rows)
        dc << "],";
    }
  }
  dc << "]]);";
  dc.Flush();
}
