// ZKRealSparseColumnMatrix: the twin of ZKRealSparseRowMatrix that stores columns: the
// entry (row, col) lives in line col at position row. Exchanging columns moves whole
// lines; exchanging rows goes entry by entry over every stored column.
//
// Invariants per column: the runs are disjoint, ascending and never touch; a run's start
// is the row before its first entry, its end the row after its last; every stored value
// v has |v| > 0.9999999999 * min_val.
#pragma once

#include <cstddef>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKObject.h"

class ZKRealSparseColumnMatrix : public ZKObject {
  ZK_DECLARE_OBJECT(ZKRealSparseColumnMatrix, ZKObject)

 public:
  double min_val = 1e-10;  // magnitude at or below which a value counts as zero
  // Per column, for each run: the row before its first entry / after its last entry.
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> row_run_starts;
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> row_run_ends;
  // Per column, per run: the values in row order.
  AO_UM<AO_UM<AB_UM<double, double>, AB_UM<double, double>&>, AO_UM<AB_UM<double, double>, AB_UM<double, double>&>&>
      row_run_values;

  explicit ZKRealSparseColumnMatrix(double min_value = 1e-10);
  ZKRealSparseColumnMatrix(const ZKRealSparseColumnMatrix& src);
  ~ZKRealSparseColumnMatrix() override;
  ZKRealSparseColumnMatrix& operator=(const ZKRealSparseColumnMatrix& src);

  // Starts, ends, values; min_val is not stored.
  void Serialize(CArchive& ar) override;

  double retrieve(int row, int col) const;
  double& operator()(int row, int col);
  double operator()(int row, int col) const;
  void assign(int row, int col, double value);
  void add(int row, int col, double value);
  // dst_row -= factor * src_row over the columns src_row .. last_col.
  void add_line_multiple(int src_row, int dst_row, double factor, int last_col);
  void swap_lines(int a, int b);
  void swap_columns(int a, int b);
  // Over the columns max(after_col + 1, row) .. before_col - 1, the column of the largest
  // significant value of the row; default_col (or row when it is 0) when there is none.
  int get_col_id_for_max_elem_in_row(int row, int after_col, int before_col, int default_col) const;
  // 0 when two or more stored columns hold a significant value of the row, else 1.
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
