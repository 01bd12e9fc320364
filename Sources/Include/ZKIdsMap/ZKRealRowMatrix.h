// ZKRealRowMatrix: a real matrix stored by rows, one profile band per row: the values of
// the columns row_offsets + 1 onward without gaps (zeros inside a band are stored). It has
// no threshold of its own: assignments take a tolerance tol, and a value counts as
// significant when its magnitude exceeds tol - 1e-10.
#pragma once

#include <cstddef>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKUtils/ZKObject.h"

class ZKRealRowMatrix : public ZKObject {
  ZK_DECLARE_OBJECT(ZKRealRowMatrix, ZKObject)

 public:
  AB_UM<int, int> row_offsets;  // per row: the column before its first value; 0 without values
  AO_UM<AB_UM<double, double>, AB_UM<double, double>&> row_bands;  // per row: the band

  ZKRealRowMatrix();
  ZKRealRowMatrix(const ZKRealRowMatrix& src);
  ~ZKRealRowMatrix() override;
  ZKRealRowMatrix& operator=(const ZKRealRowMatrix& src);

  // row_offsets, then row_bands.
  void Serialize(CArchive& ar) override;

  // The band value, 0 outside the band.
  double retrieve(int row, int col) const;
  // The band entry, which must lie in the band (error 303 otherwise).
  double& operator()(int row, int col);
  double operator()(int row, int col) const;
  void assign(int row, int col, double value, double tol);
  void add(int row, int col, double value, double tol);
  // Column of the band value of largest magnitude (the first of near-equal ones); row
  // when the row holds no values.
  int get_col_id_for_max_elem_in_row(int row) const;
  void swap_columns(int a, int b, double tol);
  void swap_lines(int a, int b);
  // 4 bytes per row plus 8 per stored band value.
  size_t check_required_space() const;

 protected:
  void add_rows(int n);
};
