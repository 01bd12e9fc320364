// Sparse column matrix: columns stored as runs of consecutive rows; the entry (row, col)
// lives in line col at position row.
#include "ZKIdsMap/ZKRealSparseColumnMatrix.h"

#include <algorithm>
#include <cmath>

#include "ZKRealSparseRunLines.h"

ZK_IMPLEMENT_OBJECT(ZKRealSparseColumnMatrix, ZKObject, 1)

namespace {

using zk_sparse_runs::RunLines;

[[noreturn]] void raise_assertion(int line, const char* expression) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKIdsMap/ZKRealSparseColumnMatrix", __TIMESTAMP__,
                                       "ZKUtils_MFC", 303, expression);
}

RunLines lines_of(ZKRealSparseColumnMatrix& m) {
  return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values);
}
RunLines lines_of(const ZKRealSparseColumnMatrix& m) {
  return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values);
}

}  // namespace

ZKRealSparseColumnMatrix::ZKRealSparseColumnMatrix(double min_value) : min_val(min_value) {}

ZKRealSparseColumnMatrix::ZKRealSparseColumnMatrix(const ZKRealSparseColumnMatrix& src)
    : ZKObject(src),
      min_val(src.min_val),
      row_run_starts(src.row_run_starts),
      row_run_ends(src.row_run_ends),
      row_run_values(src.row_run_values) {}

ZKRealSparseColumnMatrix::~ZKRealSparseColumnMatrix() = default;

ZKRealSparseColumnMatrix& ZKRealSparseColumnMatrix::operator=(const ZKRealSparseColumnMatrix& src) {
  if (this == &src) return *this;
  min_val = src.min_val;
  row_run_starts = src.row_run_starts;
  row_run_ends = src.row_run_ends;
  row_run_values = src.row_run_values;
  return *this;
}

void ZKRealSparseColumnMatrix::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  row_run_starts.Serialize(ar);
  row_run_ends.Serialize(ar);
  row_run_values.Serialize(ar);
  if (!ar.IsStoring()) lines_of(*this).validate();
}

double ZKRealSparseColumnMatrix::retrieve(int row, int col) const { return lines_of(*this).retrieve(col, row); }

double& ZKRealSparseColumnMatrix::operator()(int row, int col) {
  double* v = lines_of(*this).find(col, row);
  if (v == nullptr) raise_assertion(__LINE__, "entry (row, col) stored");
  return *v;
}

double ZKRealSparseColumnMatrix::operator()(int row, int col) const {
  const double* v = lines_of(*this).find(col, row);
  if (v == nullptr) raise_assertion(__LINE__, "entry (row, col) stored");
  return *v;
}

void ZKRealSparseColumnMatrix::assign(int row, int col, double value) {
  lines_of(*this).assign(col, row, value, min_val);
}

void ZKRealSparseColumnMatrix::add(int row, int col, double value) {
  if (std::fabs(value) > below_min_val()) assign(row, col, retrieve(row, col) + value);
}

void ZKRealSparseColumnMatrix::add_line_multiple(int src_row, int dst_row, double factor, int last_col) {
  // Columns beyond the stored ones contribute nothing.
  const int last = std::min(last_col, lines_of(*this).lines());
  for (int c = std::max(src_row, 1); c <= last; ++c) add(dst_row, c, -factor * retrieve(src_row, c));
}

// Rows are positions inside the stored columns: exchanged entry by entry.
void ZKRealSparseColumnMatrix::swap_lines(int a, int b) {
  if (a == b) return;
  const int cols = lines_of(*this).lines();
  for (int i = 1; i <= cols; ++i) {
    const double va = retrieve(a, i), vb = retrieve(b, i);
    if (va == 0.0 && vb == 0.0) continue;
    assign(a, i, vb);
    assign(b, i, va);
  }
}

void ZKRealSparseColumnMatrix::swap_columns(int a, int b) { lines_of(*this).swap_lines(a, b); }

int ZKRealSparseColumnMatrix::get_col_id_for_max_elem_in_row(int row, int after_col, int before_col,
                                                             int default_col) const {
  const double floor = std::max(min_val, zk_sparse_runs::tiny);
  // Columns beyond the stored ones hold nothing.
  const int last = std::min(before_col - 1, lines_of(*this).lines());
  zk_sparse_runs::MaxElementPick pick;
  for (int h = std::max(after_col + 1, row); h <= last; ++h) {
    const double v = retrieve(row, h);
    if (std::fabs(v) > floor) pick.visit(h, v);
  }
  return pick.result(row, default_col);
}

int ZKRealSparseColumnMatrix::has_max_one_non_zero_entry_in_row(int row) const {
  const double floor = std::max(min_val, zk_sparse_runs::tiny);
  const int cols = lines_of(*this).lines();
  int n = 0;
  for (int c = 1; c <= cols && n < 2; ++c)
    if (std::fabs(retrieve(row, c)) > floor) ++n;
  return n >= 2 ? 0 : 1;
}

int ZKRealSparseColumnMatrix::get_nonzero_data_in_row(int, int, AB_UM<double, double>&, AB_UM<int, int>&) const {
  raise_assertion(__LINE__, "0");
}

size_t ZKRealSparseColumnMatrix::check_required_space(size_t& data_bytes, double& runs_per_row,
                                                      double& values_per_run) const {
  size_t marks = 0, values = 0;
  zk_sparse_runs::run_statistics(lines_of(*this), data_bytes, runs_per_row, values_per_run, marks, values);
  return 16 * marks + 8 * values;
}

size_t ZKRealSparseColumnMatrix::check_required_skyline_data_space() const {
  return lines_of(*this).skyline_bytes();
}
