// ZKRealSparseIndexedRowColumnMatrix: the working matrix of the constraint elimination.
//
// Rows are stored as runs of consecutive physical columns; a column pattern (runs of
// consecutive physical rows holding an entry) lets the elimination visit only the rows
// below a pivot with an entry in its column. Rows and columns are addressed by logical
// numbers (1-based) and translated by two permutation pairs, so exchanging lines moves
// no data. The largest element of every row is kept in an ordered set of records, so a
// block pivot search usually costs one look at the first record.
//
// Invariants: per physical row the runs are disjoint, ascending and never touch (the last
// column of one run plus 1 lies below the first column of the next); every stored value v
// has |v| > 0.9999999999 * min_val; the column runs describe exactly the stored entries;
// physical_row/logical_row and physical_col/logical_col are inverse permutations.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKObject.h"

class ZKRealSparseIndexedRowColumnMatrix : public ZKObject {
  ZK_DECLARE_OBJECT(ZKRealSparseIndexedRowColumnMatrix, ZKObject)

 public:
  // The largest element of one physical row.
  struct RowMaxInfo {
    double value;
    int row;  // physical row
    int col;  // physical column
  };
  // First the best pivot row: larger magnitude (magnitudes equal within min_val count as
  // equal), then a positive value before a negative one, then the smaller physical row.
  struct RowMaxOrder {
    double min_val;
    bool operator()(const RowMaxInfo& x, const RowMaxInfo& y) const;
  };
  typedef std::set<RowMaxInfo, RowMaxOrder> RowMaxSet;

  // Per physical row, for each run: the physical column before its first entry.
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> row_run_starts;
  // Per physical row, per run: the values in column order.
  AO_UM<AO_UM<AB_UM<double, double>, AB_UM<double, double>&>, AO_UM<AB_UM<double, double>, AB_UM<double, double>&>&>
      row_run_values;
  AB_UM<int, int> physical_row;  // logical row -> physical row
  AB_UM<int, int> logical_row;   // physical row -> logical row
  AB_UM<int, int> physical_col;  // logical column -> physical column
  AB_UM<int, int> logical_col;   // physical column -> logical column
  // Per physical column, for each run of rows holding an entry: the row before the first
  // and the row after the last.
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> col_run_starts;
  AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> col_run_ends;
  double min_val = 1e-10;  // magnitude at or below which a value counts as zero

  explicit ZKRealSparseIndexedRowColumnMatrix(double min_value = 1e-10);
  ZKRealSparseIndexedRowColumnMatrix(const ZKRealSparseIndexedRowColumnMatrix& src);
  ~ZKRealSparseIndexedRowColumnMatrix() override;
  ZKRealSparseIndexedRowColumnMatrix& operator=(const ZKRealSparseIndexedRowColumnMatrix& src);

  // Runs and permutations; min_val and the row-maximum records are not stored.
  void Serialize(CArchive& ar) override;

  // ---- set-up and access (logical numbers) ----
  void init_indices(int rows, int cols);
  // The stored value, 0 when the entry is not stored.
  double retrieve(int row, int col) const;
  // The stored entry, which must exist.
  double& operator()(int row, int col);
  double operator()(int row, int col) const;
  // Stores, overwrites or (for a negligible value) removes one entry.
  void assign(int row, int col, double value);
  // Adds a significant value to the entry; smaller increments are ignored.
  void add(int row, int col, double value);
  // dst_row -= factor * src_row over the entries of src_row in columns >= src_row.
  void add_line_multiple(int src_row, int dst_row, double factor, int unused);
  void swap_lines(int a, int b);
  void swap_columns(int a, int b);
  int get_number_of_nonzero_data_in_row(int row) const;
  // Entries of the row in columns above (side > 0), below (side < 0) or any (0) the row
  // number, into positions 1, 2, ... of values and cols; returns their number.
  int get_nonzero_data_in_row(int row, int side, AB_UM<double, double>& values, AB_UM<int, int>& cols) const;
  // 0 when the row holds two or more entries in columns >= row, else 1.
  int has_max_one_non_zero_entry_in_row(int row) const;
  // Smallest logical row above `row` with an entry in column col; 2147483647 when none.
  int next_nonzero_row_id(int row, int col) const;
  // Physical numbers: one past the last physical column of that run.
  int get_row_top_id(int row, int run) const;

  // ---- pivot searches ----
  int get_row_id_for_max_elem_in_column(int col, int after_row, int before_row) const;
  int get_update_col_id_for_max_elem_in_row(int row, int after_col, int before_col, int force);
  int get_update_row_id_col_id_for_max_elem_in_block(int& row, int& col, int row_end, int col_end);

  // ---- row-maximum records ----
  int update_row_max_val_infos_for_changed_line(int row, int after_col, int before_col) {
    return get_update_col_id_for_max_elem_in_row(row, after_col, before_col, 1);
  }
  void disable_rows_max_val_infos_for_eliminated_row(int row);
  void schedule_mapped_rows_max_vals_recalc();
  // Physical row: the physical column of its record, 0 when it has none.
  int retrieve_mapped_max_val_col_id(int row) const;
  int number_of_row_max_infos() const { return static_cast<int>(row_max_infos->size()); }
  // The first record (best pivot row), or null when there is none.
  const RowMaxInfo* first_row_max_info() const { return row_max_infos->empty() ? nullptr : &*row_max_infos->begin(); }

  // ---- thresholds ----
  double above_min_val() const { return min_val * 1.0000000001; }
  double below_min_val() const { return min_val * 0.9999999999; }
  static double above_val(double v) { return v * 1.0000000001; }
  static double below_val(double v) { return v * 0.9999999999; }

  // ---- statistics ----
  size_t check_required_space(size_t& data_bytes, double& runs_per_row, double& values_per_run) const;
  size_t check_required_skyline_data_space() const;

 protected:
  // The set lives on the heap: its handles stay valid when the matrix object is moved
  // as bytes.
  std::unique_ptr<RowMaxSet> row_max_infos;
  std::vector<RowMaxSet::iterator> row_max_info_of;  // per physical row; end() for none

  bool significant(double v) const;
  int phys_row(int row) const;
  int phys_col(int col) const;
  int stored_rows() const { return row_run_starts.GetSize(); }
  int stored_cols() const { return col_run_starts.GetSize(); }
  // The run whose start is c - 1, else the last run starting before it; 0 for none.
  int find_row_run(int r, int c) const;
  int find_col_run(int c, int r) const;
  int run_length(int r, int k) const;
  void insert_row_run(int r, int k, int start, double value);
  void remove_row_run(int r, int k);
  void merge_row_runs(int r, int k);
  void add_to_column_pattern(int r, int c);
  void remove_from_column_pattern(int r, int c);
  void store(int r, int c, double value);
  void erase(int r, int c);
  bool is_better(double v, double best) const;
  void set_row_max_info(int p, double value, int pcol);
  void clear_row_max_infos();
  void rebuild_row_max_handles(size_t length);
  void validate_loaded();
};
