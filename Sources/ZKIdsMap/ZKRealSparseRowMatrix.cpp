// Sparse row matrix: rows stored as runs of consecutive columns.
#include "ZKIdsMap/ZKRealSparseRowMatrix.h"

#include <algorithm>
#include <cmath>

#include "ZKRealSparseRunLines.h"

ZK_IMPLEMENT_OBJECT(ZKRealSparseRowMatrix, ZKObject, 1)

namespace {

using zk_sparse_runs::RunLines;

RunLines lines_of(const ZKRealSparseRowMatrix& m) {
  return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values);
}

}  // namespace

ZKRealSparseRowMatrix::ZKRealSparseRowMatrix(double min_value) : ZKRealSparseRunMatrix<false>(min_value) {}

ZKRealSparseRowMatrix::ZKRealSparseRowMatrix(const ZKRealSparseRowMatrix& src) : ZKRealSparseRunMatrix<false>(src) {}

ZKRealSparseRowMatrix::~ZKRealSparseRowMatrix() = default;

ZKRealSparseRowMatrix& ZKRealSparseRowMatrix::operator=(const ZKRealSparseRowMatrix& src) {
  ZKRealSparseRunMatrix<false>::operator=(src);
  return *this;
}

void ZKRealSparseRowMatrix::add_line_multiple(int src_row, int dst_row, double factor, int last_col) {
  // Columns after the last stored one of src_row contribute nothing.
  const int last = std::min(last_col, last_position(src_row));
  for (int c = std::max(src_row, 1); c <= last; ++c) add(dst_row, c, -factor * retrieve(src_row, c));
}

void ZKRealSparseRowMatrix::swap_lines(int a, int b) { exchange_lines(a, b); }

void ZKRealSparseRowMatrix::swap_columns(int a, int b) { exchange_positions(a, b); }

int ZKRealSparseRowMatrix::get_col_id_for_max_elem_in_row(int row, int after_col, int before_col,
                                                          int default_col) const {
  const double floor = std::max(min_val, zk_sparse_runs::tiny);
  zk_sparse_runs::MaxElementPick pick;
  lines_of(*this).for_each(row, [&](int h, double v) {
    if (h > after_col && h < before_col && h >= row && std::fabs(v) > floor) pick.visit(h, v);
  });
  return pick.result(row, default_col);
}

// The stored entries at or right of the diagonal count, as for the indexed twin: entries
// left of it are those an elimination has already removed.
int ZKRealSparseRowMatrix::has_max_one_non_zero_entry_in_row(int row) const {
  int n = 0;
  lines_of(*this).for_each(row, [&](int h, double) {
    if (h >= row) ++n;
  });
  return n >= 2 ? 0 : 1;
}

size_t ZKRealSparseRowMatrix::check_required_space(size_t& data_bytes, double& runs_per_row,
                                                   double& values_per_run) const {
  size_t marks = 0, values = 0;
  zk_sparse_runs::run_statistics(lines_of(*this), data_bytes, runs_per_row, values_per_run, marks, values);
  return 4 * marks + 8 * values;
}
