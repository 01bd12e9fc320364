// Pivot searches of the sparse elimination matrix: in a column, in a row (with the
// row-maximum records) and in a block (through the ordered set of row maxima).
#include <cmath>

#include "ZKIdsMap/ZKRealSparseIndexedRowColumnMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// The maximum rule: a candidate must beat the current choice by more than the tolerance;
// among near-equal magnitudes a positive choice stays and a negative one gives way.
bool ZKRealSparseIndexedRowColumnMatrix::is_better(double v, double best) const {
  const double m = std::fabs(v) * 1.0000000001;
  if (is_equal(m, std::fabs(best), min_val, min_val)) return best < 0.0;
  return std::fabs(v) > std::fabs(best);
}

int ZKRealSparseIndexedRowColumnMatrix::get_row_id_for_max_elem_in_column(int col, int after_row,
                                                                          int before_row) const {
  int result;
  if (after_row >= col)
    result = after_row + 1;
  else if (col < before_row)
    result = col;
  else
    result = before_row - 1;
  result = clamp(result, 1, physical_row.GetSize());

  if (col < 1 || col > physical_col.GetSize()) return result;
  const int c = physical_col(col);
  if (c > stored_cols() || col_run_starts(c).GetSize() == 0) return after_row + 1;

  const ZKIdsMapUM<int, int>& starts = col_run_starts(c);
  const ZKIdsMapUM<int, int>& ends = col_run_ends(c);
  double best = 0.0;
  for (int j = 1; j <= starts.GetSize(); ++j)
    for (int pr = starts(j) + 1; pr < ends(j); ++pr) {
      const int lr = logical_row(pr);
      if (lr <= after_row || lr >= before_row) continue;
      const double v = retrieve(lr, col);
      if (is_better(v, best)) {
        best = above_val(v);
        result = lr;
      }
    }
  return result;
}

// Physical row p gets the record {value, p, physical column}; an unchanged record stays.
void ZKRealSparseIndexedRowColumnMatrix::set_row_max_info(int p, double value, int pcol) {
  if (row_max_info_of.size() < static_cast<size_t>(p)) row_max_info_of.resize(p, row_max_infos->end());
  RowMaxSet::iterator& handle = row_max_info_of[p - 1];
  if (handle != row_max_infos->end()) {
    if (handle->row == p && handle->col == pcol && is_equal(handle->value, value, min_val, min_val)) return;
    row_max_infos->erase(handle);
    handle = row_max_infos->end();
  }
  const auto inserted = row_max_infos->insert(RowMaxInfo{value, p, pcol});
  if (!inserted.second) throw_zk(ZKException, 303, "0");  // records are unique per physical row
  handle = inserted.first;
}

int ZKRealSparseIndexedRowColumnMatrix::get_update_col_id_for_max_elem_in_row(int row, int after_col, int before_col,
                                                                              int force) {
  const int ncols = physical_col.GetSize();
  int result;
  if (after_col < row && row < before_col)
    result = row;
  else if (after_col < row)
    result = before_col - 1;
  else
    result = after_col + 1;
  result = clamp(result, 1, ncols);

  if (row < 1 || row > physical_row.GetSize()) return result;
  const int p = physical_row(row);

  if (force == 0 && static_cast<size_t>(p) <= row_max_info_of.size()) {
    const RowMaxSet::iterator handle = row_max_info_of[p - 1];
    if (handle != row_max_infos->end() && handle->col >= 1 && handle->col <= ncols) {
      const int lc = logical_col(handle->col);
      if (after_col < lc && lc < before_col) return lc;  // the cached maximum
    }
  }

  if (p > stored_rows() || row_run_starts(p).GetSize() == 0) {
    result = after_col + 1;
  } else {
    const ZKIdsMapUM<int, int>& starts = row_run_starts(p);
    double best = 0.0;
    for (int k = 1; k <= starts.GetSize(); ++k) {
      const AB_UM<double, double>& run = row_run_values(p)(k);
      for (int i = 1; i <= run.GetSize(); ++i) {
        const int lc = logical_col(starts(k) + i);
        if (lc <= after_col || lc >= before_col) continue;
        if (is_better(run(i), best)) {
          best = above_val(run(i));
          result = lc;
        }
      }
    }
  }

  // A result outside the columns (bounds beyond the matrix) gets a record without column.
  const bool in_range = result >= 1 && result <= ncols;
  set_row_max_info(p, in_range ? retrieve(row, result) : 0.0, in_range ? physical_col(result) : 0);
  return result;
}

void ZKRealSparseIndexedRowColumnMatrix::disable_rows_max_val_infos_for_eliminated_row(int row) {
  if (row < 1 || row > physical_row.GetSize()) return;
  const int p = physical_row(row);
  if (static_cast<size_t>(p) > row_max_info_of.size()) return;
  RowMaxSet::iterator& handle = row_max_info_of[p - 1];
  if (handle == row_max_infos->end()) return;
  row_max_infos->erase(handle);
  handle = row_max_infos->end();
}

void ZKRealSparseIndexedRowColumnMatrix::schedule_mapped_rows_max_vals_recalc() { clear_row_max_infos(); }

int ZKRealSparseIndexedRowColumnMatrix::retrieve_mapped_max_val_col_id(int row) const {
  if (row < 1 || static_cast<size_t>(row) > row_max_info_of.size()) return 0;
  const RowMaxSet::iterator handle = row_max_info_of[row - 1];
  return handle == row_max_infos->end() ? 0 : handle->col;
}

int ZKRealSparseIndexedRowColumnMatrix::get_update_row_id_col_id_for_max_elem_in_block(int& row, int& col, int row_end,
                                                                                       int col_end) {
  if (row >= row_end || col >= col_end) return 0;
  const int nrows = physical_row.GetSize(), ncols = physical_col.GetSize();

  if (row_max_infos->empty()) {
    if (row_max_info_of.size() < static_cast<size_t>(nrows)) row_max_info_of.resize(nrows, row_max_infos->end());
    const int last = row_end - 1 < nrows ? row_end - 1 : nrows;
    for (int i = row; i <= last; ++i) get_update_col_id_for_max_elem_in_row(i, col - 1, col_end, 1);
  }

  // Logical column of a record, 0 when it has none.
  auto record_col = [&](const RowMaxInfo& rec) { return rec.col >= 1 && rec.col <= ncols ? logical_col(rec.col) : 0; };
  auto drop = [&](RowMaxSet::iterator it) {
    row_max_info_of[it->row - 1] = row_max_infos->end();
    row_max_infos->erase(it);
  };

  int pivot_row = row, pivot_col = col;
  while (!row_max_infos->empty()) {
    const RowMaxSet::iterator first = row_max_infos->begin();
    const int lr = logical_row(first->row);
    if (lr < row || lr >= row_end) {
      drop(first);
      continue;
    }
    const int lc = record_col(*first);
    if (lc >= col && lc < col_end) {
      pivot_row = lr;
      pivot_col = lc;
      break;
    }
    // Its maximum lies outside the columns: search the row again within them. A record
    // that still falls outside (the block lies beyond the columns) is dropped, so that
    // every pass makes progress.
    const int p = first->row;
    get_update_col_id_for_max_elem_in_row(lr, col - 1, col_end, 1);
    const RowMaxSet::iterator again = row_max_info_of[p - 1];
    if (again != row_max_infos->end()) {
      const int c2 = record_col(*again);
      if (c2 < col || c2 >= col_end) drop(again);
    }
  }

  if (pivot_row == row && pivot_col == col) return 0;
  row = pivot_row;
  col = pivot_col;
  return 1;
}
