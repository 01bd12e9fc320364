// Sparse column matrix: columns stored as runs of consecutive rows; the entry (row, col)
// lives in line col at position row.
#include "ZKIdsMap/ZKRealSparseColumnMatrix.h"

#include <algorithm>
#include <cmath>

#include "ZKRealSparseRunLines.h"

// Adapts the shared run storage of ZKRealSparseRunMatrix to a matrix whose stored lines are
// columns. Exchanging columns therefore exchanges whole lines, while exchanging rows moves entries
// inside the columns. Questions about a row have no line to read and are answered by calling
// retrieve column by column, bounded by stored_lines().
ZK_IMPLEMENT_OBJECT(ZKRealSparseColumnMatrix, ZKObject, 1)

namespace {

using zk_sparse_runs::RunLines;

RunLines lines_of(const ZKRealSparseColumnMatrix& m) {
  return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values);
}

}  // namespace

ZKRealSparseColumnMatrix::ZKRealSparseColumnMatrix(double min_value) : ZKRealSparseRunMatrix<true>(min_value) {}

ZKRealSparseColumnMatrix::ZKRealSparseColumnMatrix(const ZKRealSparseColumnMatrix& src) : ZKRealSparseRunMatrix<true>(src) {}

ZKRealSparseColumnMatrix::~ZKRealSparseColumnMatrix() = default;

ZKRealSparseColumnMatrix& ZKRealSparseColumnMatrix::operator=(const ZKRealSparseColumnMatrix& src) {
  ZKRealSparseRunMatrix<true>::operator=(src);
  return *this;
}

// Subtracts factor times row src_row from row dst_row, starting at the diagonal column of src_row.
// With factor 0.5, a source entry of 4 lowers the destination by 2.
void ZKRealSparseColumnMatrix::add_line_multiple(int src_row, int dst_row, double factor, int last_col) {
  // Columns beyond the stored ones contribute nothing.
  const int last = std::min(last_col, stored_lines());
  for (int c = std::max(src_row, 1); c <= last; ++c) add(dst_row, c, -factor * retrieve(src_row, c));
}

// Rows are positions inside the stored columns: exchanged entry by entry.
void ZKRealSparseColumnMatrix::swap_lines(int a, int b) { exchange_positions(a, b); }

void ZKRealSparseColumnMatrix::swap_columns(int a, int b) { exchange_lines(a, b); }

// Both column limits are exclusive, and columns left of the diagonal are skipped as well: row 3
// with after_col 1 and before_col 8 looks at columns 3 to 7.
int ZKRealSparseColumnMatrix::get_col_id_for_max_elem_in_row(int row, int after_col, int before_col,
                                                             int default_col) const {
  const double floor = std::max(min_val, zk_sparse_runs::tiny);
  // Columns beyond the stored ones hold nothing.
  const int last = std::min(before_col - 1, stored_lines());
  zk_sparse_runs::MaxElementPick pick;
  for (int h = std::max(after_col + 1, row); h <= last; ++h) {
    const double v = retrieve(row, h);
    if (std::fabs(v) > floor) pick.visit(h, v);
  }
  return pick.result(row, default_col);
}

// Returns 1 for an empty row too. The whole row counts here, including entries left of the
// diagonal, and the search stops at the second hit.
int ZKRealSparseColumnMatrix::has_max_one_non_zero_entry_in_row(int row) const {
  const double floor = std::max(min_val, zk_sparse_runs::tiny);
  const int cols = stored_lines();
  int n = 0;
  for (int c = 1; c <= cols && n < 2; ++c)
    if (std::fabs(retrieve(row, c)) > floor) ++n;
  return n >= 2 ? 0 : 1;
}

// The total takes 16 bytes per mark and 8 per value, both counted by run_statistics.
size_t ZKRealSparseColumnMatrix::check_required_space(size_t& data_bytes, double& runs_per_row,
                                                      double& values_per_run) const {
  size_t marks = 0, values = 0;
  zk_sparse_runs::run_statistics(lines_of(*this), data_bytes, runs_per_row, values_per_run, marks, values);
  return 16 * marks + 8 * values;
}
