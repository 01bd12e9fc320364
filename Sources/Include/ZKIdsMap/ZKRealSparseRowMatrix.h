// ZKRealSparseRowMatrix: a real matrix stored by rows as runs of consecutive columns,
// with the elimination vocabulary of the indexed row/column matrix (assign, add, add a
// multiple of one row to another, exchange rows or columns, largest element of a row)
// but without permutations, column pattern or row-maximum records.
//
// Invariants per row: the runs are disjoint, ascending and never touch; a run's start is
// the column before its first entry, its end the column after its last; every stored
// value v has |v| > 0.9999999999 * min_val.
#pragma once

#include <cstddef>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKObject.h"

class ZKRealSparseRowMatrix : public ZKObject {
  ZK_DECLARE_OBJECT(ZKRealSparseRowMatrix, ZKObject)

 public:
  double min_val = 1e-10;  // magnitude at or below which a value counts as zero
  // Per row, for each run: the column before its first entry / after its last entry.
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> row_run_starts;
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> row_run_ends;
  // Per row, per run: the values in column order.
  AO_UM<AO_UM<AB_UM<double, double>, AB_UM<double, double>&>, AO_UM<AB_UM<double, double>, AB_UM<double, double>&>&>
      row_run_values;

  explicit ZKRealSparseRowMatrix(double min_value = 1e-10);
  ZKRealSparseRowMatrix(const ZKRealSparseRowMatrix& src);
  ~ZKRealSparseRowMatrix() override;
  ZKRealSparseRowMatrix& operator=(const ZKRealSparseRowMatrix& src);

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
  // dst_row -= factor * src_row over the columns src_row .. last_col.
  void add_line_multiple(int src_row, int dst_row, double factor, int last_col);
  void swap_lines(int a, int b);
  void swap_columns(int a, int b);
  // Column of the largest significant entry of the row in after_col < h < before_col,
  // h >= row; default_col (or row when it is 0) when there is none.
  int get_col_id_for_max_elem_in_row(int row, int after_col, int before_col, int default_col) const;
  // 0 when the row holds two or more entries in columns >= row, else 1.
  int has_max_one_non_zero_entry_in_row(int row) const;
  // Not offered by this storage: error 303.
  int get_nonzero_data_in_row(int row, int side, AB_UM<double, double>& values, AB_UM<int, int>& cols) const;
  int get_number_of_nonzero_data_in_row(int) const { return -1; }
  void init_indices(int, int) {}  // no permutations
  int next_nonzero_row_id(int row, int) const { return row + 1; }

  size_t check_required_space(size_t& data_bytes, double& runs_per_row, double& values_per_run) const;
  size_t check_required_skyline_data_space() const;

  double above_min_val() const { return min_val * 1.0000000001; }
  double below_min_val() const { return min_val * 0.9999999999; }
  static double above_val(double v) { return v * 1.0000000001; }
  static double below_val(double v) { return v * 0.9999999999; }
};
