// Sparse row matrix: rows stored as runs of consecutive columns.
#include "ZKIdsMap/ZKRealSparseRowMatrix.h"

#include <algorithm>
#include <cmath>

#include "ZKRealSparseRunLines.h"

ZK_IMPLEMENT_OBJECT(ZKRealSparseRowMatrix, ZKObject, 1)

namespace {

using zk_sparse_runs::RunLines;

[[noreturn]] void raise_assertion(int line, const char* expression) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKIdsMap/ZKRealSparseRowMatrix", __TIMESTAMP__, "ZKUtils_MFC",
                                       303, expression);
}

RunLines lines_of(ZKRealSparseRowMatrix& m) { return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values); }
RunLines lines_of(const ZKRealSparseRowMatrix& m) {
  return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values);
}

}  // namespace

ZKRealSparseRowMatrix::ZKRealSparseRowMatrix(double min_value) : min_val(min_value) {}

ZKRealSparseRowMatrix::ZKRealSparseRowMatrix(const ZKRealSparseRowMatrix& src)
    : ZKObject(src),
      min_val(src.min_val),
      row_run_starts(src.row_run_starts),
      row_run_ends(src.row_run_ends),
      row_run_values(src.row_run_values) {}

ZKRealSparseRowMatrix::~ZKRealSparseRowMatrix() = default;

ZKRealSparseRowMatrix& ZKRealSparseRowMatrix::operator=(const ZKRealSparseRowMatrix& src) {
  if (this == &src) return *this;
  min_val = src.min_val;
  row_run_starts = src.row_run_starts;
  row_run_ends = src.row_run_ends;
  row_run_values = src.row_run_values;
  return *this;
}

void ZKRealSparseRowMatrix::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  row_run_starts.Serialize(ar);
  row_run_ends.Serialize(ar);
  row_run_values.Serialize(ar);
  if (!ar.IsStoring()) lines_of(*this).validate();
}

double ZKRealSparseRowMatrix::retrieve(int row, int col) const { return lines_of(*this).retrieve(row, col); }

double& ZKRealSparseRowMatrix::operator()(int row, int col) {
  double* v = lines_of(*this).find(row, col);
  if (v == nullptr) raise_assertion(__LINE__, "entry (row, col) stored");
  return *v;
}

double ZKRealSparseRowMatrix::operator()(int row, int col) const {
  const double* v = lines_of(*this).find(row, col);
  if (v == nullptr) raise_assertion(__LINE__, "entry (row, col) stored");
  return *v;
}

void ZKRealSparseRowMatrix::assign(int row, int col, double value) {
  lines_of(*this).assign(row, col, value, min_val);
}

void ZKRealSparseRowMatrix::add(int row, int col, double value) {
  if (std::fabs(value) > below_min_val()) assign(row, col, retrieve(row, col) + value);
}

void ZKRealSparseRowMatrix::add_line_multiple(int src_row, int dst_row, double factor, int last_col) {
  // Columns after the last stored one of src_row contribute nothing.
  const int last = std::min(last_col, lines_of(*this).last_position(src_row));
  for (int c = std::max(src_row, 1); c <= last; ++c) add(dst_row, c, -factor * retrieve(src_row, c));
}

void ZKRealSparseRowMatrix::swap_lines(int a, int b) { lines_of(*this).swap_lines(a, b); }

void ZKRealSparseRowMatrix::swap_columns(int a, int b) {
  if (a == b) return;
  const int rows = lines_of(*this).lines();
  for (int r = 1; r <= rows; ++r) {
    const double va = retrieve(r, a), vb = retrieve(r, b);
    if (va == 0.0 && vb == 0.0) continue;
    assign(r, a, vb);
    assign(r, b, va);
  }
}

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

int ZKRealSparseRowMatrix::get_nonzero_data_in_row(int, int, AB_UM<double, double>&, AB_UM<int, int>&) const {
  raise_assertion(__LINE__, "0");
}

size_t ZKRealSparseRowMatrix::check_required_space(size_t& data_bytes, double& runs_per_row,
                                                   double& values_per_run) const {
  size_t marks = 0, values = 0;
  zk_sparse_runs::run_statistics(lines_of(*this), data_bytes, runs_per_row, values_per_run, marks, values);
  return 4 * marks + 8 * values;
}

size_t ZKRealSparseRowMatrix::check_required_skyline_data_space() const { return lines_of(*this).skyline_bytes(); }
