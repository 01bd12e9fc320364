// ZKRealSparseColumnMatrix: the twin of ZKRealSparseRowMatrix that stores columns: the
// entry (row, col) lives in line col at position row. Exchanging columns moves whole
// lines; exchanging rows goes entry by entry over every stored column.
// Its lines are columns (ZKRealSparseRunMatrix.h).
#pragma once

#include <cstddef>

#include "ZKIdsMap/ZKRealSparseRunMatrix.h"

class ZKRealSparseColumnMatrix : public ZKRealSparseRunMatrix<true> {
  ZK_DECLARE_OBJECT(ZKRealSparseColumnMatrix, ZKObject)

 public:
  explicit ZKRealSparseColumnMatrix(double min_value = 1e-10);
  ZKRealSparseColumnMatrix(const ZKRealSparseColumnMatrix& src);
  ~ZKRealSparseColumnMatrix() override;
  ZKRealSparseColumnMatrix& operator=(const ZKRealSparseColumnMatrix& src);

  // dst_row -= factor * src_row over the columns src_row .. last_col.
  void add_line_multiple(int src_row, int dst_row, double factor, int last_col);
  void swap_lines(int a, int b);
  void swap_columns(int a, int b);
  // Over the columns max(after_col + 1, row) .. before_col - 1, the column of the largest
  // significant value of the row; default_col (or row when it is 0) when there is none.
  int get_col_id_for_max_elem_in_row(int row, int after_col, int before_col, int default_col) const;
  // 0 when two or more stored columns hold a significant value of the row, else 1.
  int has_max_one_non_zero_entry_in_row(int row) const;

  size_t check_required_space(size_t& data_bytes, double& runs_per_row, double& values_per_run) const;
};
