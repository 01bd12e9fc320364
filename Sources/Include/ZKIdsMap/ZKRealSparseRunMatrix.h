// The shell the sparse row and column matrices share: the run storage, its copy and
// archive forms, and the entry access. A line is a row of the row matrix and a column of
// the column matrix; the entry (row, col) lives in line `row` at position `col`, or in
// line `col` at position `row` when the lines are columns.
//
// Invariants per line: the runs are disjoint, ascending and never touch; a run's start is
// the position before its first entry, its end the position after its last; every stored
// value v has |v| > 0.9999999999 * min_val.
#pragma once

#include <cstddef>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKObject.h"

template <bool lines_are_columns>
class ZKRealSparseRunMatrix : public ZKObject {
 public:
  double min_val = 1e-10;  // magnitude at or below which a value counts as zero
  // Per line, for each run: the position before its first entry / after its last entry.
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> row_run_starts;
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> row_run_ends;
  // Per line, per run: the values in position order.
  AO_UM<AO_UM<AB_UM<double, double>, AB_UM<double, double>&>, AO_UM<AB_UM<double, double>, AB_UM<double, double>&>&>
      row_run_values;

  explicit ZKRealSparseRunMatrix(double min_value = 1e-10) : min_val(min_value) {}
  ZKRealSparseRunMatrix(const ZKRealSparseRunMatrix& src);
  ~ZKRealSparseRunMatrix() override = default;
  ZKRealSparseRunMatrix& operator=(const ZKRealSparseRunMatrix& src);

  // Starts, ends, values; min_val is not stored.
  void Serialize(CArchive& ar) override;

  // The stored value, 0 when the entry is not stored.
  double retrieve(int row, int col) const;
  // The stored entry, which must exist (error 303 otherwise).
  double& operator()(int row, int col);
  double operator()(int row, int col) const;
  // Stores, overwrites or (for a negligible value) removes one entry.
  void assign(int row, int col, double value);
  // Adds a significant value to the entry; smaller increments are ignored.
  void add(int row, int col, double value);
  // Not offered by these storages: error 303.
  int get_nonzero_data_in_row(int row, int side, AB_UM<double, double>& values, AB_UM<int, int>& cols) const;
  int get_number_of_nonzero_data_in_row(int) const { return -1; }
  void init_indices(int, int) {}  // no permutations
  int next_nonzero_row_id(int row, int) const { return row + 1; }

  size_t check_required_skyline_data_space() const;

  double above_min_val() const { return min_val * 1.0000000001; }
  double below_min_val() const { return min_val * 0.9999999999; }
  static double above_val(double v) { return v * 1.0000000001; }
  static double below_val(double v) { return v * 0.9999999999; }

 protected:
  // Entries (line, position) of an entry (row, col).
  static int line_of(int row, int col) { return lines_are_columns ? col : row; }
  static int position_of(int row, int col) { return lines_are_columns ? row : col; }
  // Number of stored lines; last position stored in a line (0 when none).
  int stored_lines() const;
  int last_position(int line) const;
  // Exchanges two whole lines; exchanges the entries of two positions in every line.
  void exchange_lines(int a, int b);
  void exchange_positions(int a, int b);
  [[noreturn]] static void raise_assertion(int line, const char* expression);
};

extern template class ZKRealSparseRunMatrix<false>;
extern template class ZKRealSparseRunMatrix<true>;
