// The sparse elimination matrix: runs of rows and columns, line exchanges, the pivot
// searches with their maximum rule and row-maximum records on hand-worked matrices,
// statistics and the archive.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKRealSparseIndexedRowColumnMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

typedef ZKRealSparseIndexedRowColumnMatrix Matrix;

// One run of a physical row: the column before its first entry and its values.
struct RowRun {
  int start;
  std::vector<double> values;
  bool operator==(const RowRun& o) const { return start == o.start && values == o.values; }
};
std::vector<RowRun> row_runs(const Matrix& m, int r) {
  std::vector<RowRun> runs;
  if (r > m.row_run_starts.GetSize()) return runs;
  for (int k = 1; k <= m.row_run_starts(r).GetSize(); ++k) {
    const AB_UM<double, double>& v = m.row_run_values(r)(k);
    runs.push_back(RowRun{m.row_run_starts(r)(k), std::vector<double>(v.begin(), v.end())});
  }
  return runs;
}
// Column runs of a physical column as (start, end) couples.
std::vector<std::pair<int, int>> col_runs(const Matrix& m, int c) {
  std::vector<std::pair<int, int>> runs;
  if (c > m.col_run_starts.GetSize()) return runs;
  for (int j = 1; j <= m.col_run_starts(c).GetSize(); ++j)
    runs.emplace_back(m.col_run_starts(c)(j), m.col_run_ends(c)(j));
  return runs;
}

// A matrix with the given dense rows (zeros not stored).
Matrix dense(const std::vector<std::vector<double>>& rows) {
  Matrix m;
  const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  m.init_indices(static_cast<int>(rows.size()), cols);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j)
      if (rows[i][j] != 0.0) m.add(static_cast<int>(i + 1), static_cast<int>(j + 1), rows[i][j]);
  return m;
}

std::vector<std::vector<double>> contents(const Matrix& m, int rows, int cols) {
  std::vector<std::vector<double>> out(rows, std::vector<double>(cols));
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) out[i - 1][j - 1] = m.retrieve(i, j);
  return out;
}

template <class F>
void expect_assertion(F f, const char* expression) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find(expression), std::string::npos)
        << e->get_full_exception_msg().GetString();
    e->Delete();
  }
}

}  // namespace

TEST(SparseElimRuns, NeighbouringEntriesMergeAndRemovalsSplit) {
  Matrix m;
  m.init_indices(3, 6);
  m.assign(1, 3, 5.0);
  m.assign(1, 5, 6.0);
  EXPECT_EQ(row_runs(m, 1), (std::vector<RowRun>{{2, {5.0}}, {4, {6.0}}}));
  m.assign(1, 4, 7.0);  // fills the gap: one run of three values
  EXPECT_EQ(row_runs(m, 1), (std::vector<RowRun>{{2, {5.0, 7.0, 6.0}}}));
  m.assign(1, 4, 8.0);  // overwrite in place
  EXPECT_EQ(row_runs(m, 1), (std::vector<RowRun>{{2, {5.0, 8.0, 6.0}}}));
  m.assign(3, 4, 1.0);
  m.assign(2, 4, 2.0);  // rows 1..3 of column 4: one column run
  EXPECT_EQ(col_runs(m, 4), (std::vector<std::pair<int, int>>{{0, 4}}));

  m.assign(1, 4, 0.0);  // splits the row run; column 4 keeps rows 2..3
  EXPECT_EQ(row_runs(m, 1), (std::vector<RowRun>{{2, {5.0}}, {4, {6.0}}}));
  EXPECT_EQ(col_runs(m, 4), (std::vector<std::pair<int, int>>{{1, 4}}));
  m.assign(2, 4, 0.0);  // the column run keeps row 3 alone
  EXPECT_EQ(col_runs(m, 4), (std::vector<std::pair<int, int>>{{2, 4}}));
  m.assign(1, 3, 0.0);
  m.assign(1, 5, 0.0);
  EXPECT_TRUE(row_runs(m, 1).empty());
  EXPECT_TRUE(col_runs(m, 3).empty());
  EXPECT_TRUE(col_runs(m, 5).empty());
  m.assign(1, 6, 0.0);  // nothing stored there: nothing happens
  EXPECT_TRUE(row_runs(m, 1).empty());

  // A value inside a run of three removed from the middle of a column run.
  Matrix c;
  c.init_indices(5, 2);
  for (int r = 1; r <= 5; ++r) c.assign(r, 2, r);
  EXPECT_EQ(col_runs(c, 2), (std::vector<std::pair<int, int>>{{0, 6}}));
  c.assign(3, 2, 0.0);
  EXPECT_EQ(col_runs(c, 2), (std::vector<std::pair<int, int>>{{0, 3}, {3, 6}}));
  c.assign(3, 2, 9.0);  // and back: the two runs merge
  EXPECT_EQ(col_runs(c, 2), (std::vector<std::pair<int, int>>{{0, 6}}));
}

TEST(SparseElimRuns, ThresholdDecidesWhatIsStored) {
  Matrix m;  // min_val 1e-10
  m.init_indices(2, 2);
  m.assign(1, 1, 1.0);
  m.add(1, 1, 1e-11);  // below 0.9999999999 * 1e-10: ignored
  EXPECT_EQ(m.retrieve(1, 1), 1.0);
  m.add(1, 2, 3.0);
  m.add(1, 2, -3.0);  // cancels: the entry goes
  EXPECT_EQ(m.get_number_of_nonzero_data_in_row(1), 1);
  m.assign(1, 1, 5e-11);
  EXPECT_EQ(m.get_number_of_nonzero_data_in_row(1), 0);
  EXPECT_EQ(m.retrieve(2, 2), 0.0);  // beyond the stored rows
  EXPECT_EQ(m.below_min_val(), 1e-10 * 0.9999999999);
  EXPECT_EQ(m.above_min_val(), 1e-10 * 1.0000000001);
  expect_assertion([&] { m(2, 1) = 1.0; }, "entry stored");
  expect_assertion([&] { m.retrieve(3, 1); }, "row >= 1");  // beyond the row permutation
}

TEST(SparseElimLines, SwapsRenumberWithoutMovingValues) {
  Matrix m = dense({{1, 0, 2}, {0, 3, 0}, {4, 0, 0}});
  const auto before = contents(m, 3, 3);
  m.swap_lines(1, 2);
  const auto after = contents(m, 3, 3);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[0]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(row_runs(m, 1), (std::vector<RowRun>{{0, {1.0}}, {2, {2.0}}}));  // physical row 1 as it was
  EXPECT_EQ(m.next_nonzero_row_id(0, 1), 2);                                 // column 1 holds logical rows 2 and 3 now
  EXPECT_EQ(m.next_nonzero_row_id(2, 1), 3);
  EXPECT_EQ(m.next_nonzero_row_id(3, 1), INT_MAX);
  EXPECT_EQ(m.next_nonzero_row_id(1, 2), INT_MAX);  // column 2: only logical row 1

  m.swap_columns(1, 3);
  EXPECT_EQ(m.retrieve(2, 1), 2.0);
  EXPECT_EQ(m.retrieve(2, 3), 1.0);
  EXPECT_EQ(m(3, 3), 4.0);
}

TEST(SparseElimLines, RowQueriesAndLineMultiples) {
  Matrix m = dense({{1, 0, -2, 0}, {0, 4, 0, 1}, {0, -4, 3, 0}});
  AB_UM<double, double> values;
  AB_UM<int, int> cols;
  values.SetSize(2, -1);
  cols.SetSize(2, -1);
  EXPECT_EQ(m.get_nonzero_data_in_row(1, 1, values, cols), 1);  // columns above 1
  EXPECT_EQ(values(1), -2.0);
  EXPECT_EQ(cols(1), 3);
  EXPECT_EQ(m.get_nonzero_data_in_row(3, -1, values, cols), 1);  // columns below 3
  EXPECT_EQ(cols(1), 2);
  AB_UM<double, double> short_values;
  AB_UM<int, int> short_cols;
  EXPECT_EQ(m.get_nonzero_data_in_row(2, 0, short_values, short_cols), 2);  // grown, not overrun
  EXPECT_EQ(short_cols(2), 4);

  EXPECT_EQ(m.has_max_one_non_zero_entry_in_row(1), 0);
  EXPECT_EQ(m.has_max_one_non_zero_entry_in_row(3), 1);  // only column 3 is >= 3
  Matrix empty;
  empty.init_indices(2, 2);
  EXPECT_EQ(empty.has_max_one_non_zero_entry_in_row(2), 1);

  // Row 3 -= -1 * row 2 over the columns >= 2: (0, -4, 3, 0) + (0, 4, 0, 1) = (0, 0, 3, 1).
  m.add_line_multiple(2, 3, -1.0, 0);
  EXPECT_EQ(contents(m, 3, 4)[2], (std::vector<double>{0, 0, 3, 1}));
  EXPECT_EQ(row_runs(m, 3), (std::vector<RowRun>{{2, {3.0, 1.0}}}));
  EXPECT_TRUE(col_runs(m, 2) == (std::vector<std::pair<int, int>>{{1, 3}}));  // row 3 left column 2
  EXPECT_EQ(m.get_row_top_id(3, 1), 5);
}

TEST(SparseElimPivots, ColumnSearchKeepsAPositiveChoiceAmongEqualMagnitudes) {
  struct Case {
    const char* name;
    std::vector<double> column;  // rows 1, 2, ... of column 1
    int after_row, before_row;
    int expected;
  } cases[] = {
      {"3, -3, 2: the positive 3 stays", {3, -3, 2}, 0, 4, 1},
      {"-3, 3: the negative gives way", {-3, 3}, 0, 3, 2},
      {"largest magnitude wins", {1, -5, 4}, 0, 4, 2},
      {"rows outside the bounds", {1, -5, 4}, 2, 4, 3},
      {"within 1e-10 relatively counts as equal", {2, 2.0000000001}, 0, 3, 1},
      {"beyond the tolerance", {2, 2.001}, 0, 3, 2},
      // No candidate between the bounds: the default (after_row + 1 when after_row >= col).
      {"no candidate", {0, 0, 7}, 1, 3, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<double>> rows;
    for (double v : c.column) rows.push_back({v});
    Matrix m = dense(rows);
    EXPECT_EQ(m.get_row_id_for_max_elem_in_column(1, c.after_row, c.before_row), c.expected) << c.name;
  }
  Matrix empty;
  empty.init_indices(4, 3);
  EXPECT_EQ(empty.get_row_id_for_max_elem_in_column(2, 1, 4), 2);  // a column without runs
}

TEST(SparseElimPivots, RowSearchAndItsRecord) {
  Matrix m = dense({{1, 0, -2, 0}, {0, 4, 0, 1}, {0, -4, 3, 0}, {0, 0, 0, 0}});
  // Row 1: 1 at column 1, then -2 beats it.
  EXPECT_EQ(m.get_update_col_id_for_max_elem_in_row(1, 0, 5, 1), 3);
  EXPECT_EQ(m.retrieve_mapped_max_val_col_id(1), 3);
  // Row 3: -4 then 3; -4 stays.
  EXPECT_EQ(m.get_update_col_id_for_max_elem_in_row(3, 0, 5, 1), 2);
  // Cached: without force the record's column answers while it lies within the bounds.
  m.assign(3, 3, 9.0);
  EXPECT_EQ(m.get_update_col_id_for_max_elem_in_row(3, 0, 5, 0), 2);
  EXPECT_EQ(m.update_row_max_val_infos_for_changed_line(3, 0, 5), 3);
  // Entries (columns 2 and 4) all outside the bounds: the default column, after_col + 1.
  EXPECT_EQ(m.get_update_col_id_for_max_elem_in_row(2, 2, 4, 1), 3);
  EXPECT_EQ(m.get_update_col_id_for_max_elem_in_row(1, 3, 5, 1), 4);  // after_col >= row: after_col + 1
  // An empty row: after_col + 1.
  EXPECT_EQ(m.get_update_col_id_for_max_elem_in_row(4, 0, 5, 1), 1);
  EXPECT_EQ(m.number_of_row_max_infos(), 4);
  m.disable_rows_max_val_infos_for_eliminated_row(1);
  EXPECT_EQ(m.number_of_row_max_infos(), 3);
  EXPECT_EQ(m.retrieve_mapped_max_val_col_id(1), 0);
  m.schedule_mapped_rows_max_vals_recalc();
  EXPECT_EQ(m.number_of_row_max_infos(), 0);
}

// Hand-worked elimination of
//   row 1: [ 1   0  -2   0 ]
//   row 2: [ 0   4   0   1 ]
//   row 3: [ 0  -4   3   0 ]
// Row maxima: row 1 -2 (col 3), row 2 4 (col 2), row 3 -4 (col 2); equal magnitudes put
// the positive 4 first, so the first pivot is (2, 2). After exchanging it into (1, 1) and
// eliminating row 3 (factor -4 / 4 = -1: row 3 becomes [0 0 3 1] in the old columns),
// the maxima of rows 2..3 in columns 2..4 are 3 (row 3, col 3) and -2 (row 2, col 3):
// the second pivot is (3, 3).
TEST(SparseElimPivots, BlockSearchOnAHandWorkedElimination) {
  Matrix m = dense({{1, 0, -2, 0}, {0, 4, 0, 1}, {0, -4, 3, 0}});
  int row = 1, col = 1;
  ASSERT_EQ(m.get_update_row_id_col_id_for_max_elem_in_block(row, col, 4, 5), 1);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(m.number_of_row_max_infos(), 3);
  EXPECT_EQ(m.first_row_max_info()->value, 4.0);

  m.swap_lines(1, row);
  m.swap_columns(1, col);
  const double pivot = m.retrieve(1, 1);
  EXPECT_EQ(pivot, 4.0);
  m.disable_rows_max_val_infos_for_eliminated_row(1);
  for (int r = m.next_nonzero_row_id(1, 1); r != INT_MAX; r = m.next_nonzero_row_id(r, 1)) {
    EXPECT_EQ(r, 3);
    m.add_line_multiple(1, r, m.retrieve(r, 1) / pivot, 0);
    m.update_row_max_val_infos_for_changed_line(r, 1, 5);
  }
  // Logical columns now: 1 = old 2, 2 = old 1, 3 = old 3, 4 = old 4.
  EXPECT_EQ(contents(m, 3, 4)[2], (std::vector<double>{0, 0, 3, 1}));

  row = 2;
  col = 2;
  ASSERT_EQ(m.get_update_row_id_col_id_for_max_elem_in_block(row, col, 4, 5), 1);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 3);

  // The largest element already at (row, col): 0, unchanged.
  Matrix d = dense({{5, 1}, {1, 2}});
  row = 1;
  col = 1;
  EXPECT_EQ(d.get_update_row_id_col_id_for_max_elem_in_block(row, col, 3, 3), 0);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(d.get_update_row_id_col_id_for_max_elem_in_block(row, col, 1, 3), 0);  // empty block
}

// Records left from a wider search: a first record whose column falls outside the block
// is searched again within the block's columns, one whose row falls outside is dropped.
//   row 1: [ 1  0  0 ]      maxima over all columns: 9 (row 2, col 1), 3 (row 3, col 3),
//   row 2: [ 9  2  0 ]      1 (row 1, col 1). Within rows and columns 2..3 row 2's maximum
//   row 3: [ 0  0  3 ]      becomes 2 (col 2), and 3 at (3, 3) is the pivot.
TEST(SparseElimPivots, BlockSearchRefreshesStaleRecords) {
  Matrix m = dense({{1, 0, 0}, {9, 2, 0}, {0, 0, 3}});
  int row = 1, col = 1;
  ASSERT_EQ(m.get_update_row_id_col_id_for_max_elem_in_block(row, col, 4, 4), 1);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 1);
  row = 2;
  col = 2;
  ASSERT_EQ(m.get_update_row_id_col_id_for_max_elem_in_block(row, col, 4, 4), 1);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(m.retrieve_mapped_max_val_col_id(2), 2);  // refreshed within the block

  // Columns beyond the matrix: records cannot land in the block and are dropped.
  row = 1;
  col = 4;
  EXPECT_EQ(m.get_update_row_id_col_id_for_max_elem_in_block(row, col, 4, 6), 0);
  EXPECT_EQ(m.number_of_row_max_infos(), 0);
}

// Stored values 6 in 5 runs over 3 rows; column runs 1 + 1 + 2 + 1; permutations 3+3+4+4:
// 8 * 6 + 4 * (5 + 4 * (5 + 5) + 14 + 2 * (0 + 0)) = 48 + 236 = 284 bytes.
// Row profiles: columns 1..3, 2..4 and 2..3: 8 * (4 + 4 + 3) = 88 bytes.
TEST(SparseElimStatistics, SpaceFromTheStoredRuns) {
  Matrix m = dense({{1, 0, -2, 0}, {0, 4, 0, 1}, {0, -4, 3, 0}});
  size_t data_bytes = 0;
  double runs_per_row = 0, values_per_run = 0;
  EXPECT_EQ(m.check_required_space(data_bytes, runs_per_row, values_per_run), 284u);
  EXPECT_EQ(data_bytes, 48u);
  EXPECT_DOUBLE_EQ(runs_per_row, 5.0 / 3.0);
  EXPECT_DOUBLE_EQ(values_per_run, 1.2);
  EXPECT_EQ(m.check_required_skyline_data_space(), 88u);

  Matrix empty;
  EXPECT_EQ(empty.check_required_space(data_bytes, runs_per_row, values_per_run), 0u);
  EXPECT_EQ(runs_per_row, 0.0);
}

TEST(SparseElimArchive, RoundTripAndRefusedPositions) {
  Matrix m = dense({{1, 0, -2, 0}, {0, 4, 0, 1}, {0, -4, 3, 0}});
  m.swap_lines(1, 3);
  m.swap_columns(2, 4);
  int row = 1, col = 1;
  m.get_update_row_id_col_id_for_max_elem_in_block(row, col, 4, 5);
  const auto expected = contents(m, 3, 4);
  const Bytes bytes = store(m);

  Matrix back;
  load(bytes, back);
  EXPECT_EQ(contents(back, 3, 4), expected);
  EXPECT_EQ(back.number_of_row_max_infos(), 0);  // records are not stored
  EXPECT_EQ(back.next_nonzero_row_id(0, 4), m.next_nonzero_row_id(0, 4));

  // A copy has records of its own: emptying them leaves the original's.
  Matrix copy(m);
  EXPECT_EQ(copy.number_of_row_max_infos(), 3);
  copy.schedule_mapped_rows_max_vals_recalc();
  EXPECT_EQ(m.number_of_row_max_infos(), 3);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(copy.retrieve_mapped_max_val_col_id(p), 0);
    EXPECT_NE(m.retrieve_mapped_max_val_col_id(p), 0);
  }

  // A permutation entry out of range is refused and leaves an empty matrix.
  Matrix bad = dense({{1, 2}});
  bad.physical_row(1) = 7;
  const Bytes corrupt = store(bad);
  Matrix probe = dense({{1, 2}});
  expect_assertion([&] { load(corrupt, probe); }, "in range");
  EXPECT_EQ(probe.physical_row.GetSize(), 0);
  EXPECT_EQ(probe.row_run_starts.GetSize(), 0);
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ZKRealSparseIndexedRowColumnMatrix", 1), RUNTIME_CLASS(Matrix));
}
