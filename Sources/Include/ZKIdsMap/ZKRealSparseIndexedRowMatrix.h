// ZKRealSparseIndexedRowMatrix: rows stored as runs of consecutive physical columns,
// addressed by logical numbers. Columns are always translated (physical_col and its
// inverse logical_col), rows only when init_indices was given rows (rows_indexed); there
// is no inverse row permutation. Exchanging columns, and rows while they are indexed,
// moves no data.
//
// Invariants per physical row as in ZKRealSparseRowMatrix; physical_col and logical_col
// are inverse permutations.
#pragma once

#include <cstddef>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKObject.h"

class ZKRealSparseIndexedRowMatrix : public ZKObject {
  ZK_DECLARE_OBJECT(ZKRealSparseIndexedRowMatrix, ZKObject)

 public:
  double min_val = 1e-10;  // magnitude at or below which a value counts as zero
  // Per physical row, for each run: the physical column before its first / after its last entry.
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> row_run_starts;
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> row_run_ends;
  // Per physical row, per run: the values in physical column order.
  AO_UM<AO_UM<AB_UM<double, double>, AB_UM<double, double>&>, AO_UM<AB_UM<double, double>, AB_UM<double, double>&>&>
      row_run_values;
  AB_UM<int, int> physical_row;  // logical row -> physical row (only while rows_indexed)
  AB_UM<int, int> physical_col;  // logical column -> physical column
  AB_UM<int, int> logical_col;   // physical column -> logical column
  int rows_indexed = 0;          // 1: row numbers are translated through physical_row

  explicit ZKRealSparseIndexedRowMatrix(double min_value = 1e-10);
  ZKRealSparseIndexedRowMatrix(const ZKRealSparseIndexedRowMatrix& src);
  ~ZKRealSparseIndexedRowMatrix() override;
  ZKRealSparseIndexedRowMatrix& operator=(const ZKRealSparseIndexedRowMatrix& src);

  // Starts, ends, values, the three permutations, then rows_indexed (32 bits).
  void Serialize(CArchive& ar) override;

  // Identity permutations: rows for the rows (0: rows untranslated), cols for the columns.
  void init_indices(int rows, int cols);
  double retrieve(int row, int col) const;
  double& operator()(int row, int col);
  double operator()(int row, int col) const;
  void assign(int row, int col, double value);
  void add(int row, int col, double value);
  // dst_row -= factor * src_row over the entries of src_row in logical columns >= src_row.
  void add_line_multiple(int src_row, int dst_row, double factor, int unused);
  void swap_lines(int a, int b);
  void swap_columns(int a, int b);
  // Logical column of the largest entry of the row with h >= row and after_col < h <
  // before_col; default_col (or row when it is 0) when there is none.
  int get_col_id_for_max_elem_in_row(int row, int after_col, int before_col, int default_col) const;
  // 0 when the row holds two or more entries in logical columns >= row, else 1.
  int has_max_one_non_zero_entry_in_row(int row) const;
  // Entries of the row in logical columns above (side > 0), below (side < 0) or any (0)
  // the row number, into positions 1, 2, ... of values and cols; returns their number.
  // The arrays must hold that many items (error 303 otherwise); they are not grown.
  int get_nonzero_data_in_row(int row, int side, AB_UM<double, double>& values, AB_UM<int, int>& cols) const;
  int get_number_of_nonzero_data_in_row(int row) const;
  int next_nonzero_row_id(int row, int) const { return row + 1; }

  size_t check_required_space(size_t& data_bytes, double& runs_per_row, double& values_per_run) const;
  size_t check_required_skyline_data_space() const;

  double above_min_val() const { return min_val * 1.0000000001; }
  double below_min_val() const { return min_val * 0.9999999999; }
  static double above_val(double v) { return v * 1.0000000001; }
  static double below_val(double v) { return v * 0.9999999999; }

 protected:
  int phys_row(int row) const;
  int phys_col(int col) const;
  int log_col(int pcol) const;
  void validate_loaded() const;
};
