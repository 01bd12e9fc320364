// PartitionOrdering: the recursive bisection ordering of the direct sparse solver's
// rows. A range is split at the middle level of a breadth-first level structure into a
// first part, a second part and the separating level; the separator goes to the end of
// the range, the first part is ordered again and then the second. Position k of the
// finished list holds the row eliminated k-th. Only the two work arrays of N entries
// are allocated, once, by init.
#pragma once

#include <utility>
#include <vector>

#include "ZKGlobalMatrix/SparseConectivityMtx.h"

class PartitionOrdering {
 public:
  void init(const SparseConectivityMtxII& matrix);
  void order_list(IntArrayList& list) { order_range(list.data(), list.count()); }
  // Reorders p[0 .. a-1] in place.
  void order_range(int* p, int a);
  // Splits p[0 .. n-1]: (first part size, second part size); the separator is last.
  std::pair<int, int> bisect(int* p, int n);
  void release() {
    std::vector<int>().swap(marks);
    std::vector<int>().swap(work);
  }

 private:
  int degree(int r) const { return matrix->row(r).count(); }

  const SparseConectivityMtxII* matrix = nullptr;
  int N = 0;
  std::vector<int> marks;  // -1 outside the range, 0 not yet reached, else the level
  std::vector<int> work;   // the range in the order the levels reached it
  int first_part_size = 0, second_part_size = 0;
};
