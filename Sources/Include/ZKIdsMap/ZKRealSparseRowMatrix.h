// ZKRealSparseRowMatrix: a real matrix stored by rows as runs of consecutive columns,
// with the elimination vocabulary of the indexed row/column matrix (assign, add, add a
// multiple of one row to another, exchange rows or columns, largest element of a row)
// but without permutations, column pattern or row-maximum records.
// Its lines are rows (ZKRealSparseRunMatrix.h).
#pragma once

#include <cstddef>

#include "ZKIdsMap/ZKRealSparseRunMatrix.h"

class ZKRealSparseRowMatrix : public ZKRealSparseRunMatrix<false> {
  ZK_DECLARE_OBJECT(ZKRealSparseRowMatrix, ZKObject)

 public:
  explicit ZKRealSparseRowMatrix(double min_value = 1e-10);
  ZKRealSparseRowMatrix(const ZKRealSparseRowMatrix& src);
  ~ZKRealSparseRowMatrix() override;
  ZKRealSparseRowMatrix& operator=(const ZKRealSparseRowMatrix& src);

  // dst_row -= factor * src_row over the columns src_row .. last_col.
  void add_line_multiple(int src_row, int dst_row, double factor, int last_col);
  void swap_lines(int a, int b);
  void swap_columns(int a, int b);
  // Column of the largest significant entry of the row in after_col < h < before_col,
  // h >= row; default_col (or row when it is 0) when there is none.
  int get_col_id_for_max_elem_in_row(int row, int after_col, int before_col, int default_col) const;
  // 0 when the row holds two or more entries in columns >= row, else 1.
  int has_max_one_non_zero_entry_in_row(int row) const;

  size_t check_required_space(size_t& data_bytes, double& runs_per_row, double& values_per_run) const;
};
