// Recursive bisection ordering by breadth-first level structures.
#include "ZKFEModel/PartitionOrdering.h"

#include <algorithm>

// Orders rows by repeated bisection: init sizes the work arrays, and order_range splits a range in
// place through bisect, recursing into the first part and looping on the second until three rows
// or fewer remain. bisect grows levels outward from a row of least degree and moves the level
// holding the middle row to the end of the range, where later splits leave it alone. init must
// come first, and the matrix must outlive the ordering because only its address is kept.
void PartitionOrdering::init(const SparseConectivityMtxII& m) {
  matrix = &m;
  N = m.get_number_of_rows();
  marks.assign(static_cast<size_t>(N), 0);
  work.assign(static_cast<size_t>(N), 0);
}

void PartitionOrdering::order_range(int* p, int a) {
  while (a > 3) {
    const std::pair<int, int> parts = bisect(p, a);
    order_range(p, parts.first);
    p += parts.first;
    a = parts.second;
  }
}

std::pair<int, int> PartitionOrdering::bisect(int* p, int n) {
  // Marks are -1 outside the range, 0 for rows not yet reached and the level number after that, so
  // the search never leaves the range.
  std::fill(marks.begin(), marks.end(), -1);
  for (int k = 0; k < n; ++k) marks[static_cast<size_t>(p[k])] = 0;
  int filled = 0, level = 1;
  while (filled < n) {
    // The unreached row of least degree, the first in range order among equals.
    int start = -1;
    for (int k = 0; k < n; ++k) {
      const int r = p[k];
      if (marks[static_cast<size_t>(r)] == 0 && (start < 0 || degree(r) < degree(start))) start = r;
    }
    if (start < 0) break;
    marks[static_cast<size_t>(start)] = level;
    work[static_cast<size_t>(filled++)] = start;
    int from = filled - 1, to = filled;
    while (filled < n) {
      const int appended = filled;
      for (int w = from; w < to; ++w) {
        const IntArrayList& adjacency = matrix->row(work[static_cast<size_t>(w)]);
        for (int j = adjacency.count() - 1; j >= 0; --j) {
          const int q = adjacency[j];
          if (marks[static_cast<size_t>(q)] != 0) continue;
          marks[static_cast<size_t>(q)] = level + 1;
          work[static_cast<size_t>(filled++)] = q;
        }
      }
      // Counting up before the break gives the next connected piece a level of its own.
      ++level;
      if (filled == appended) break;  // the connected piece is exhausted
      from = appended;
      to = filled;
    }
  }
  const int m = n / 2;
  const int middle = marks[static_cast<size_t>(work[static_cast<size_t>(m)])];
  int i = m;
  while (i > 0 && marks[static_cast<size_t>(work[static_cast<size_t>(i - 1)])] == middle) --i;
  int j = m + 1;
  while (j < n && marks[static_cast<size_t>(work[static_cast<size_t>(j)])] == middle) ++j;
  // Reversing the tail puts the later levels straight after the first part and the middle level
  // last. A chain of five rows a b c d e, started at a, has m = 2, i = 2 and j = 3: the order
  // becomes a b e d c, with parts of 2 and 2.
  std::reverse(work.begin() + i, work.begin() + n);
  std::copy(work.begin(), work.begin() + n, p);
  first_part_size = i;
  second_part_size = n - j;
  return {first_part_size, second_part_size};
}
