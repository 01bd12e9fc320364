// The PARDISO matrix's coordinate lists: row compaction (descending merge sort and
// summation of equal columns), the per-thread compaction, the merge into the first
// container and the conversion into compressed rows.
#include <omp.h>

#include <algorithm>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKPardisoSparseMatrix.h"

namespace {

// Stable merge of two lists sorted by descending column.
MatrixValueColId* merge_descending(MatrixValueColId* x, MatrixValueColId* y) {
  // The stack node gives tail something to link to before the first node is chosen; nodes are
  // relinked, with nothing copied or allocated.
  MatrixValueColId head;
  MatrixValueColId* tail = &head;
  while (x != nullptr && y != nullptr) {
    // On equal columns x goes first, so the sort keeps their list order and compact_matrix_row
    // sums them in that order.
    if (y->column > x->column) {
      tail->next = y;
      y = y->next;
    } else {
      tail->next = x;
      x = x->next;
    }
    tail = tail->next;
  }
  // At most one list is left over and it is already sorted, so it is hung on whole; two empty
  // lists give null here.
  tail->next = x != nullptr ? x : y;
  return head.next;
}

MatrixValueColId* sort_descending(MatrixValueColId* list) {
  if (list == nullptr || list->next == nullptr) return list;
  // Split at the middle (slow and fast walkers).
  MatrixValueColId* slow = list;
  // Starting one node ahead splits two nodes into one and one; started at list itself, the second
  // half would be empty and the recursion would not end. Five nodes split into three and two.
  MatrixValueColId* fast = list->next;
  while (fast != nullptr && fast->next != nullptr) {
    slow = slow->next;
    fast = fast->next->next;
  }
  MatrixValueColId* second = slow->next;
  slow->next = nullptr;
  return merge_descending(sort_descending(list), sort_descending(second));
}

int model_threads() {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr && model->num_threads > 0 ? model->num_threads : 1;
}

}  // namespace

// Sorting brings equal columns together, so one pass can sum them: columns 7, 5, 5, 2 with values
// 1, 2, 3, 4 become 7, 5, 2 with 1, 5, 4. p stays where it is after a sum, so three or more equal
// columns also fold into one node. The absorbed nodes are pushed onto spare, not deleted.
void ZKPardisoSparseMatrix::compact_matrix_row(MatrixValueColId*& row, MatrixValueColId*& spare) {
  row = sort_descending(row);
  for (MatrixValueColId* p = row; p != nullptr;) {
    MatrixValueColId* next = p->next;
    if (next != nullptr && next->column == p->column) {
      p->value += next->value;
      p->next = next->next;
      next->next = spare;
      spare = next;
    } else {
      p = next;
    }
  }
}

void ZKPardisoSparseMatrix::compact_matrix(unsigned long long thread) {
  // With no containers the parallel form still runs one thread, whose call with 0 ends here.
  if (thread >= thread_rows.size()) return;
  ThreadMatrixRows& c = thread_rows[thread];
  for (MatrixValueColId*& row : c.rows) compact_matrix_row(row, c.spare_nodes);
}

void ZKPardisoSparseMatrix::compact_matrix() {
  const int threads = static_cast<int>(std::min<size_t>(thread_rows.size(), static_cast<size_t>(model_threads())));
  // Thread t compacts its own container; containers beyond the thread count follow.
#pragma omp parallel num_threads(std::max(threads, 1))
  compact_matrix(static_cast<unsigned long long>(omp_get_thread_num()));
  for (size_t t = static_cast<size_t>(std::max(threads, 1)); t < thread_rows.size(); ++t) compact_matrix(t);
}

void ZKPardisoSparseMatrix::get_memory_for_matrix_coo_csr(unsigned long long& entries, unsigned long long& spare) {
  unsigned long long e = 0, s = 0;
  // Integer counts: the sum does not depend on the order of the threads.
#pragma omp parallel for num_threads(model_threads()) reduction(+ : e, s) schedule(static)
  for (long long t = 0; t < static_cast<long long>(thread_rows.size()); ++t) {
    const ThreadMatrixRows& c = thread_rows[static_cast<size_t>(t)];
    for (const MatrixValueColId* row : c.rows)
      for (const MatrixValueColId* p = row; p != nullptr; p = p->next) ++e;
    for (const MatrixValueColId* p = c.spare_nodes; p != nullptr; p = p->next) ++s;
  }
  entries = 12ull * e;
  spare = 12ull * s;
}

void ZKPardisoSparseMatrix::convert_coo_to_csr() {
  if (thread_rows.empty()) return;
  ThreadMatrixRows& first = thread_rows[0];
  size_t count = 0;
  for (const MatrixValueColId* row : first.rows)
    for (const MatrixValueColId* p = row; p != nullptr; p = p->next) ++count;
  if (count != 0) {
    const size_t rows = first.rows.size();
    a.assign(count, 0.0);
    ja.assign(count, 0);
    ia.assign(rows + 1, 0);
    // Row starts are one-based and filled from the end: rows of 2, 0 and 1 entries give 1, 3, 3,
    // 4, an empty row repeating the start of the next.
    ia[rows] = static_cast<int>(count) + 1;
    // From the last row up and from each row's largest column down, written backwards.
    size_t at = count;
    for (size_t r = rows; r-- > 0;) {
      size_t entries = 0;
      for (MatrixValueColId* p = first.rows[r]; p != nullptr;) {
        MatrixValueColId* next = p->next;
        --at;
        a[at] = p->value;
        ja[at] = p->column;
        ++entries;
        delete p;
        p = next;
      }
      // The row's nodes are deleted by now, so free_thread_rows must not find them through this
      // head.
      first.rows[r] = nullptr;
      ia[r] = ia[r + 1] - static_cast<int>(entries);
    }
  }
  free_thread_rows(thread_rows.size());
}

void ZKPardisoSparseMatrix::compact_consolidate_convert_coo_to_csr() {
  unsigned long long entries = 0, spare = 0;
  // Counted while the lists still exist, because the conversion deletes them.
  get_memory_for_matrix_coo_csr(entries, spare);
  compact_matrix();
  const size_t rows = static_cast<size_t>(std::max(number_of_dofs, 0));
  if (thread_rows.size() >= 2) {
    ThreadMatrixRows& first = thread_rows[0];
    if (first.rows.size() < rows) first.rows.resize(rows, nullptr);
    // Equal columns line up as container 0, then the last, then down to 1. Floating-point sums
    // depend on that order, so reversing the loop can change the last bits.
    for (size_t t = thread_rows.size() - 1; t >= 1; --t) {
      ThreadMatrixRows& c = thread_rows[t];
      for (size_t j = 0; j < std::min(rows, c.rows.size()); ++j) {
        first.rows[j] = merge_descending(first.rows[j], c.rows[j]);
        // The nodes now belong to the first container; keeping this head would give them two
        // owners.
        c.rows[j] = nullptr;
      }
    }
    // Each container was compacted on its own, so a column present in several is summed only here.
    for (MatrixValueColId*& row : first.rows) compact_matrix_row(row, first.spare_nodes);
  }
  convert_coo_to_csr();
  ZKFEModel* model = FE_Model_Ptr.get();
  const int step = model != nullptr ? model->current_step_id : 0;
  if (statistics_prints < step) {
    print_statistics(entries + spare);
    ++statistics_prints;
  }
}
