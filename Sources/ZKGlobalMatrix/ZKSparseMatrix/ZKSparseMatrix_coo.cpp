// Coordinate-list assembly of the sparse matrix (map kind 32): every thread appends to
// its own column lists, which are sorted and summed at each diagonal entry; before the
// solution the lists are compacted, merged into the first thread's lists in thread
// order and converted into the compressed columns, diagonal first.
#include <omp.h>

#include <algorithm>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKSparseMatrix.h"

namespace {

// Duplicate entries are summed in singly linked columns with descending rows, which are then
// popped from the largest row down while the compressed arrays fill from their last position
// backwards. compact_consolidate_convert_coo_to_csc drives the sequence. The memory count has to
// precede the conversion, which empties the lists, and each container has to be sorted before the
// lists are spliced together. The result stands in a, ja and ia, numbered from 1.
typedef std::forward_list<MatrixValueRowId> Column;

// Falls back to one thread without a model or with a count below 1, since num_threads needs a
// positive value.
int model_threads() {
  ZKFEModel* model = FE_Model_Ptr.get();
  const int t = model != nullptr ? model->num_threads : 1;
  return t > 0 ? t : 1;
}

}  // namespace

// Sorting puts equal rows next to each other, so one pass over neighbours sums them: (3, 1.0), (5,
// 2.0), (3, 4.0) become (5, 2.0), (3, 5.0).
void ZKSparseMatrix::compact_matrix_col(Column& column, Column& spare) {
  if (column.empty()) return;
  // Stable merge sort of the list, rows descending.
  column.sort([](const MatrixValueRowId& p, const MatrixValueRowId& q) { return p.row > q.row; });
  auto current = column.begin();
  while (std::next(current) != column.end()) {
    auto next = std::next(current);
    if (next->row == current->row) {
      current->value += next->value;
      // Unlinks the node after current and keeps it for reuse; current stays, so a third entry of
      // the same row is added too.
      spare.splice_after(spare.before_begin(), column, current);
    } else {
      current = next;
    }
  }
}

void ZKSparseMatrix::compact_matrix(size_t thread) {
  if (thread >= thread_columns.size()) return;
  ThreadMatrixColumns& t = thread_columns[thread];
  for (Column& c : t.columns) compact_matrix_col(c, t.spare_nodes);
}

// Each container is handled by one thread only, so its columns and spare nodes need no lock.
void ZKSparseMatrix::compact_matrix() {
  const int threads = model_threads();
#pragma omp parallel num_threads(threads)
  {
    const size_t t = static_cast<size_t>(omp_get_thread_num());
    compact_matrix(t);
    // Containers beyond the team (a smaller team than containers) are taken by thread 0.
    if (t == 0)
      for (size_t k = static_cast<size_t>(omp_get_num_threads()); k < thread_columns.size(); ++k) compact_matrix(k);
  }
}

void ZKSparseMatrix::get_memory_for_matrix_coo_csc(size_t& list_bytes, size_t& spare_bytes) {
  unsigned long long lists = 0, spares = 0;
  const size_t containers = thread_columns.size();
#pragma omp parallel for num_threads(model_threads()) schedule(static) reduction(+ : lists, spares)
  for (size_t t = 0; t < containers; ++t) {
    for (const Column& c : thread_columns[t].columns) lists += static_cast<unsigned long long>(std::distance(c.begin(), c.end()));
    const Column& s = thread_columns[t].spare_nodes;
    spares += static_cast<unsigned long long>(std::distance(s.begin(), s.end()));
  }
  list_bytes = 12 * lists;
  spare_bytes = 12 * spares;
}

void ZKSparseMatrix::compact_consolidate_convert_coo_to_csc() {
  size_t L = 0, S = 0;
  get_memory_for_matrix_coo_csc(L, S);
  compact_matrix();
  if (thread_columns.size() >= 2) {
    ThreadMatrixColumns& first = thread_columns[0];
    // Stops at 1 because container 0 is the target. With three containers, equal rows end up in
    // the order 0, 2, 1, and the stable sort later sums them in that order.
    for (size_t t = thread_columns.size() - 1; t >= 1; --t) {
      ThreadMatrixColumns& source = thread_columns[t];
      if (first.columns.size() < source.columns.size()) first.columns.resize(source.columns.size());
      for (size_t j = 0; j < source.columns.size(); ++j) {
        Column& target = first.columns[j];
        Column& src = source.columns[j];
        // Both descending: splice every source node behind the last target node whose
        // row is not below it.
        auto before = target.before_begin();
        while (!src.empty()) {
          const int row = src.front().row;
          while (std::next(before) != target.end() && std::next(before)->row >= row) ++before;
          target.splice_after(before, src, src.before_begin());
          // The next source row is not larger than this one, so the search goes on from the node
          // just placed and the column is merged in one pass.
          ++before;
        }
      }
    }
    // Sums equal rows that came from different containers and now stand side by side.
    compact_matrix(0);
  }
  convert_coo_to_csc();
  ZKFEModel* model = FE_Model_Ptr.get();
  const int step = model != nullptr ? model->current_step_id : 0;
  // Once the count of prints has reached the step number, further conversions in that step stay
  // silent.
  if (statistics_prints < step) {
    print_statistics(L + S);
    ++statistics_prints;
  }
}

void ZKSparseMatrix::convert_coo_to_csc() {
  if (thread_columns.empty()) return;
  ThreadMatrixColumns& first = thread_columns[0];
  const int n = static_cast<int>(first.columns.size());
  size_t nodes = 0;
  for (const Column& c : first.columns) nodes += static_cast<size_t>(std::distance(c.begin(), c.end()));
  if (n == 0 || nodes == 0) return;
  size_t nnz = nodes;
  for (int j = 1; j <= n; ++j) {
    const Column& c = first.columns[static_cast<size_t>(j) - 1];
    // A column without its own row gets one more position, so that its diagonal can be stored as
    // zero.
    if (std::none_of(c.begin(), c.end(), [j](const MatrixValueRowId& v) { return v.row == j; })) ++nnz;
  }
  a.SetSize(static_cast<int>(nnz), -1);
  ja.SetSize(static_cast<int>(nnz), -1);
  ia.SetSize(n + 1, -1);
  ia(n + 1) = static_cast<int>(nnz) + 1;
  int p = static_cast<int>(nnz);
  // With n = 2, column 1 holding rows 2 and 1 and column 2 empty, nnz is 3 and ia(3) is 4. Column
  // 2 writes its zero diagonal at 3, column 1 writes row 2 at 2 and its diagonal at 1, giving ia =
  // 1, 3, 4.
  for (int j = n; j >= 1; --j) {
    Column& c = first.columns[static_cast<size_t>(j) - 1];
    double diagonal = 0.0;
    int off = 0;
    while (!c.empty()) {
      const MatrixValueRowId v = c.front();
      c.pop_front();
      // The diagonal is held back until the column is drained, which puts it at the column's
      // lowest position, ahead of the ascending other rows.
      if (v.row == j) {
        diagonal += v.value;
        continue;
      }
      a(p) = v.value;
      ja(p) = v.row;
      --p;
      ++off;
    }
    a(p) = diagonal;
    ja(p) = j;
    ia(j) = ia(j + 1) - off - 1;
    --p;
  }
  for (ThreadMatrixColumns& t : thread_columns) {
    t.columns.clear();
    t.columns.shrink_to_fit();
    t.spare_nodes.clear();
  }
  number_of_dofs = std::max(number_of_dofs, n);
}
