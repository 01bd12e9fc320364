// The sparse row, column and indexed row matrices: run maintenance, thresholds, line
// exchanges, pivot search, statistics and archive form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKIdsMap/ZKRealSparseColumnMatrix.h"
#include "ZKIdsMap/ZKRealSparseIndexedRowMatrix.h"
#include "ZKIdsMap/ZKRealSparseRowMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;


// Runs of one line as (start, end) pairs: start the position before the first entry,
// end the position after the last.
template <class M>
std::vector<std::pair<int, int>> runs_of(const M& m, int line) {
  std::vector<std::pair<int, int>> r;
  if (line > m.row_run_starts.GetSize()) return r;
  for (int k = 1; k <= m.row_run_starts(line).GetSize(); ++k)
    r.emplace_back(m.row_run_starts(line)(k), m.row_run_ends(line)(k));
  return r;
}

typedef std::vector<std::pair<int, int>> Runs;

// The number and text of an assertion raised by f.
template <class F>
std::string assertion_text(F&& f) {
  try {
    f();
  } catch (ZKException* e) {
    std::string text = std::to_string(e->get_exception_id()) + " " + e->what();
    e->Delete();
    return text;
  }
  return "none";
}

// Makes each class ready for logical numbers 1..20 without row translation.
template <class M>
M ready_matrix() {
  M m;
  m.init_indices(0, 20);
  return m;
}

template <class M>
class SparseRunMatrix : public ::testing::Test {};
typedef ::testing::Types<ZKRealSparseRowMatrix, ZKRealSparseColumnMatrix, ZKRealSparseIndexedRowMatrix> RunMatrices;
TYPED_TEST_SUITE(SparseRunMatrix, RunMatrices);

TYPED_TEST(SparseRunMatrix, EntriesAreStoredOverwrittenAndRemoved) {
  TypeParam m = ready_matrix<TypeParam>();
  m.assign(1, 3, 5.0);
  m.assign(1, 5, 6.0);
  m.assign(1, 4, 7.0);
  m.assign(3, 2, -1.5);
  m.assign(1, 4, 8.0);  // overwrite
  EXPECT_EQ(m.retrieve(1, 3), 5.0);
  EXPECT_EQ(m.retrieve(1, 4), 8.0);
  EXPECT_EQ(m.retrieve(1, 5), 6.0);
  EXPECT_EQ(m.retrieve(3, 2), -1.5);
  EXPECT_EQ(m(1, 4), 8.0);
  m(1, 4) = 9.0;
  EXPECT_EQ(m.retrieve(1, 4), 9.0);
  EXPECT_EQ(m.retrieve(1, 6), 0.0);
  EXPECT_EQ(m.retrieve(2, 3), 0.0);
  EXPECT_EQ(m.retrieve(19, 19), 0.0);  // beyond the stored lines
  m.assign(1, 4, 0.0);
  EXPECT_EQ(m.retrieve(1, 4), 0.0);
  EXPECT_EQ(m.retrieve(1, 3), 5.0);
  EXPECT_EQ(m.retrieve(1, 5), 6.0);
  EXPECT_EQ(assertion_text([&] { m(1, 4); }).substr(0, 4), "303 ");
}

// min_val 1e-10: increments up to 0.9999999999e-10 are ignored; assigning 5e-11 removes.
TYPED_TEST(SparseRunMatrix, Threshold) {
  TypeParam m = ready_matrix<TypeParam>();
  m.assign(2, 2, 1.0);
  m.add(2, 2, 1e-11);
  EXPECT_EQ(m.retrieve(2, 2), 1.0);
  m.add(2, 2, 0.5);
  EXPECT_EQ(m.retrieve(2, 2), 1.5);
  m.assign(2, 2, 5e-11);
  EXPECT_EQ(m.retrieve(2, 2), 0.0);
  EXPECT_EQ(assertion_text([&] { m(2, 2); }).substr(0, 4), "303 ");
  m.add(4, 4, 2e-10);  // just significant: stored
  EXPECT_EQ(m.retrieve(4, 4), 2e-10);
  TypeParam coarse(0.5);
  coarse.init_indices(0, 20);
  coarse.assign(1, 1, 0.4);
  EXPECT_EQ(coarse.retrieve(1, 1), 0.0);
  EXPECT_EQ(coarse.above_min_val(), 0.5 * 1.0000000001);
  EXPECT_EQ(coarse.below_min_val(), 0.5 * 0.9999999999);
  EXPECT_EQ(TypeParam::above_val(2.0), 2.0 * 1.0000000001);
  EXPECT_EQ(TypeParam::below_val(2.0), 2.0 * 0.9999999999);
}

// A 3 x 3 example: rows (1, 0, 2), (0, 3, 4), (5, 0, 6).
template <class M>
M example_3x3() {
  M m = ready_matrix<M>();
  const double a[3][3] = {{1, 0, 2}, {0, 3, 4}, {5, 0, 6}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) m.assign(r, c, a[r - 1][c - 1]);
  return m;
}

template <class M>
std::vector<double> dense(const M& m, int n) {
  std::vector<double> d;
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) d.push_back(m.retrieve(r, c));
  return d;
}

TYPED_TEST(SparseRunMatrix, SwapLinesAndColumnsExchangeValues) {
  TypeParam m = example_3x3<TypeParam>();
  m.swap_lines(1, 3);
  EXPECT_EQ(dense(m, 3), (std::vector<double>{5, 0, 6, 0, 3, 4, 1, 0, 2}));
  m.swap_columns(1, 2);
  EXPECT_EQ(dense(m, 3), (std::vector<double>{0, 5, 6, 3, 0, 4, 0, 1, 2}));
  m.swap_lines(2, 2);
  EXPECT_EQ(dense(m, 3), (std::vector<double>{0, 5, 6, 3, 0, 4, 0, 1, 2}));
}

// Row 2 of the example minus 2 x row 1 (rows (1, 0, 2) and (0, 3, 4)): the row and column
// storages stop at last_col 2, the indexed one takes every entry at or right of column 1.
TYPED_TEST(SparseRunMatrix, AddLineMultiple) {
  TypeParam m = example_3x3<TypeParam>();
  m.add_line_multiple(1, 2, 2.0, 2);
  const bool indexed = std::is_same_v<TypeParam, ZKRealSparseIndexedRowMatrix>;
  EXPECT_EQ(m.retrieve(2, 1), -2.0);
  EXPECT_EQ(m.retrieve(2, 2), 3.0);
  EXPECT_EQ(m.retrieve(2, 3), indexed ? 0.0 : 4.0);  // 4 - 2 x 2 = 0 is removed
  // Entries left of the source row's diagonal take no part: from row 2 onto row 3 only
  // columns >= 2 count.
  TypeParam k = example_3x3<TypeParam>();
  k.add_line_multiple(2, 3, -1.0, 3);
  EXPECT_EQ(k.retrieve(3, 1), 5.0);
  EXPECT_EQ(k.retrieve(3, 2), 3.0);
  EXPECT_EQ(k.retrieve(3, 3), 10.0);
  // A row minus itself: its entries at or right of the diagonal vanish.
  TypeParam s = example_3x3<TypeParam>();
  s.add_line_multiple(3, 3, 1.0, 3);
  EXPECT_EQ(s.retrieve(3, 1), 5.0);
  EXPECT_EQ(s.retrieve(3, 3), 0.0);
}

struct MaxCase {
  const char* name;
  std::vector<std::pair<int, double>> entries;  // (column, value) of row 2
  int after_col, before_col, default_col;
  int expected;
};

// Row 2; qualifying columns h >= 2 with after_col < h < before_col.
const std::vector<MaxCase> kMaxCases = {
    {"positive wins near tie", {{3, 2.0}, {4, -5.0}, {5, 5.0}}, 0, 100, 0, 5},
    {"negative of largest magnitude", {{3, -5.0}, {4, 1.0}}, 0, 100, 0, 3},
    {"first of equal positives", {{3, 4.0}, {6, 4.0}}, 0, 100, 0, 3},
    {"outside bounds: default column", {{3, 9.0}, {6, 9.0}}, 3, 6, 7, 7},
    {"outside bounds: row when default is 0", {{3, 9.0}, {6, 9.0}}, 3, 6, 0, 2},
    {"left of the diagonal ignored", {{1, 50.0}, {4, -2.0}}, 0, 100, 0, 4},
    {"bounds exclude the larger", {{3, 1.0}, {4, 8.0}, {5, 2.0}}, 0, 4, 0, 3},
    {"empty row", {}, 0, 100, 9, 9},
};

TYPED_TEST(SparseRunMatrix, ColumnOfLargestElementInRow) {
  for (const MaxCase& c : kMaxCases) {
    SCOPED_TRACE(c.name);
    TypeParam m = ready_matrix<TypeParam>();
    m.assign(1, 8, 100.0);  // another row does not take part
    for (const auto& [col, v] : c.entries) m.assign(2, col, v);
    EXPECT_EQ(m.get_col_id_for_max_elem_in_row(2, c.after_col, c.before_col, c.default_col), c.expected);
  }
  TypeParam empty = ready_matrix<TypeParam>();
  EXPECT_EQ(empty.get_col_id_for_max_elem_in_row(5, 0, 100, 0), 5);  // row not stored
}

// Row 2 with entries in columns 1 and 3: the column storage counts both; the row and the
// indexed storages count only columns at or right of the diagonal.
TYPED_TEST(SparseRunMatrix, AtMostOneEntryInRow) {
  const bool column = std::is_same_v<TypeParam, ZKRealSparseColumnMatrix>;
  TypeParam m = ready_matrix<TypeParam>();
  m.assign(2, 1, 1.0);
  m.assign(2, 3, 1.0);
  m.assign(3, 3, 1.0);
  m.assign(3, 4, 1.0);
  EXPECT_EQ(m.has_max_one_non_zero_entry_in_row(2), column ? 0 : 1);
  EXPECT_EQ(m.has_max_one_non_zero_entry_in_row(3), 0);
  EXPECT_EQ(m.has_max_one_non_zero_entry_in_row(1), 1);   // empty
  EXPECT_EQ(m.has_max_one_non_zero_entry_in_row(15), 1);  // beyond storage
  m.assign(3, 4, 0.0);
  EXPECT_EQ(m.has_max_one_non_zero_entry_in_row(3), 1);
}

TYPED_TEST(SparseRunMatrix, ArchiveRoundTrip) {
  TypeParam m = example_3x3<TypeParam>();
  m.assign(7, 12, -2.5);
  m.assign(7, 14, 3.5);
  TypeParam loaded;
  load(store(m), loaded);
  EXPECT_EQ(dense(loaded, 3), dense(m, 3));
  EXPECT_EQ(loaded.retrieve(7, 12), -2.5);
  EXPECT_EQ(loaded.retrieve(7, 14), 3.5);
  EXPECT_EQ(loaded.row_run_starts.GetSize(), m.row_run_starts.GetSize());
  for (int l = 1; l <= m.row_run_starts.GetSize(); ++l) EXPECT_EQ(runs_of(loaded, l), runs_of(m, l)) << l;
}

// A run whose end disagrees with its values cannot be used: loading stops with 303.
TYPED_TEST(SparseRunMatrix, InconsistentArchiveIsRefused) {
  TypeParam m = example_3x3<TypeParam>();
  m.row_run_ends(1)(1) += 3;
  TypeParam loaded;
  const Bytes bytes = store(m);
  EXPECT_EQ(assertion_text([&] { load(bytes, loaded); }).substr(0, 4), "303 ");
}

TYPED_TEST(SparseRunMatrix, CopiesAreDeepAndClassRecordIsSchema1) {
  TypeParam m = example_3x3<TypeParam>();
  TypeParam copy(m);
  TypeParam assigned(0.25);
  static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(m);
  copy.assign(1, 1, 42.0);
  EXPECT_EQ(m.retrieve(1, 1), 1.0);
  EXPECT_EQ(dense(assigned, 3), dense(m, 3));
  EXPECT_EQ(assigned.min_val, 1e-10);
  CRuntimeClass* record = TypeParam::GetThisClass();
  EXPECT_EQ(record->m_wSchema, 1u);
  CObject* created = record->CreateObject();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(static_cast<TypeParam*>(created)->min_val, 1e-10);
  EXPECT_EQ(CRuntimeClass::FromName(record->m_lpszClassName), record);
  delete created;
}

TEST(SparseRunMatrixNames, RegisteredNames) {
  EXPECT_STREQ(ZKRealSparseRowMatrix::GetThisClass()->m_lpszClassName, "ZKRealSparseRowMatrix");
  EXPECT_STREQ(ZKRealSparseColumnMatrix::GetThisClass()->m_lpszClassName, "ZKRealSparseColumnMatrix");
  EXPECT_STREQ(ZKRealSparseIndexedRowMatrix::GetThisClass()->m_lpszClassName, "ZKRealSparseIndexedRowMatrix");
}

// Runs of row 1 as 5 is assigned to (1,3), (1,5), (1,4), then 0 to (1,4), (1,3), (1,5).
TEST(SparseRowMatrix, RunsMergeSplitAndVanish) {
  ZKRealSparseRowMatrix m;
  m.assign(1, 3, 5.0);
  m.assign(1, 5, 5.0);
  EXPECT_EQ(runs_of(m, 1), (Runs{{2, 4}, {4, 6}}));
  m.assign(1, 4, 5.0);
  EXPECT_EQ(runs_of(m, 1), (Runs{{2, 6}}));
  EXPECT_EQ(m.row_run_values(1)(1).GetSize(), 3);
  m.assign(1, 4, 0.0);
  EXPECT_EQ(runs_of(m, 1), (Runs{{2, 4}, {4, 6}}));
  m.assign(1, 3, 0.0);
  m.assign(1, 5, 0.0);
  EXPECT_EQ(runs_of(m, 1), Runs{});
  EXPECT_EQ(m.row_run_starts.GetSize(), 1);
}

TEST(SparseRowMatrix, RunsGrowAtBothEndsAndTrim) {
  ZKRealSparseRowMatrix m;
  m.assign(2, 5, 1.0);
  m.assign(2, 1, 2.0);   // a new first run
  EXPECT_EQ(runs_of(m, 2), (Runs{{0, 2}, {4, 6}}));
  EXPECT_EQ(m.row_run_starts.GetSize(), 2);  // row 1 added empty
  EXPECT_EQ(runs_of(m, 1), Runs{});
  m.assign(2, 4, 3.0);   // touches the second run from before
  EXPECT_EQ(runs_of(m, 2), (Runs{{0, 2}, {3, 6}}));
  m.assign(2, 2, 4.0);   // appended to the first run
  m.assign(2, 3, 5.0);   // joins both
  EXPECT_EQ(runs_of(m, 2), (Runs{{0, 6}}));
  EXPECT_EQ(std::vector<double>(m.row_run_values(2)(1).begin(), m.row_run_values(2)(1).end()),
            (std::vector<double>{2, 4, 5, 3, 1}));
  m.assign(2, 1, 0.0);   // trims the front
  m.assign(2, 5, 0.0);   // trims the back
  EXPECT_EQ(runs_of(m, 2), (Runs{{1, 5}}));
  m.assign(2, 9, 0.0);   // nothing stored there
  m.assign(6, 9, 0.0);   // no line is added for a negligible value
  EXPECT_EQ(m.row_run_starts.GetSize(), 2);
}

// Column storage: (2, 7) lives in line 7 at position 2; exchanging columns moves lines.
TEST(SparseColumnMatrix, EntryLivesInItsColumnLine) {
  ZKRealSparseColumnMatrix m;
  m.assign(4, 3, 2.0);
  m.assign(2, 7, 1.5);
  EXPECT_EQ(m.retrieve(2, 7), 1.5);
  EXPECT_EQ(m.row_run_starts.GetSize(), 7);
  EXPECT_EQ(runs_of(m, 7), (Runs{{1, 3}}));
  EXPECT_EQ(runs_of(m, 3), (Runs{{3, 5}}));
  m.swap_columns(7, 8);
  EXPECT_EQ(m.retrieve(2, 8), 1.5);
  EXPECT_EQ(m.retrieve(2, 7), 0.0);
  EXPECT_EQ(runs_of(m, 7), Runs{});
  EXPECT_EQ(runs_of(m, 8), (Runs{{1, 3}}));
  EXPECT_EQ(runs_of(m, 3), (Runs{{3, 5}}));
  EXPECT_EQ(m.retrieve(4, 3), 2.0);
}

TEST(SparseIndexedRowMatrix, UntranslatedRowsExchangeStorage) {
  ZKRealSparseIndexedRowMatrix m;
  m.init_indices(0, 5);
  EXPECT_EQ(m.rows_indexed, 0);
  EXPECT_EQ(m.physical_row.GetSize(), 0);
  m.assign(1, 2, 1.0);
  m.assign(2, 4, 2.0);
  m.swap_lines(1, 2);
  EXPECT_EQ(runs_of(m, 1), (Runs{{3, 5}}));
  EXPECT_EQ(runs_of(m, 2), (Runs{{1, 3}}));
  EXPECT_EQ(m.retrieve(1, 4), 2.0);
  EXPECT_EQ(m.retrieve(2, 2), 1.0);
}

TEST(SparseIndexedRowMatrix, TranslatedRowsExchangePermutationOnly) {
  ZKRealSparseIndexedRowMatrix m;
  m.init_indices(3, 5);
  EXPECT_EQ(m.rows_indexed, 1);
  m.assign(1, 2, 1.0);
  m.assign(2, 4, 2.0);
  m.swap_lines(1, 2);
  EXPECT_EQ(runs_of(m, 1), (Runs{{1, 3}}));  // storage unchanged
  EXPECT_EQ(runs_of(m, 2), (Runs{{3, 5}}));
  EXPECT_EQ(m.physical_row(1), 2);
  EXPECT_EQ(m.physical_row(2), 1);
  EXPECT_EQ(m.retrieve(1, 4), 2.0);
  EXPECT_EQ(m.retrieve(2, 2), 1.0);
  // Columns: both permutations change, no value moves.
  m.swap_columns(2, 5);
  EXPECT_EQ(m.physical_col(2), 5);
  EXPECT_EQ(m.physical_col(5), 2);
  EXPECT_EQ(m.logical_col(2), 5);
  EXPECT_EQ(m.logical_col(5), 2);
  EXPECT_EQ(m.retrieve(2, 5), 1.0);
  EXPECT_EQ(runs_of(m, 1), (Runs{{1, 3}}));
  // Numbers beyond the permutations are refused.
  EXPECT_EQ(assertion_text([&] { m.retrieve(4, 1); }).substr(0, 4), "303 ");
  EXPECT_EQ(assertion_text([&] { m.assign(1, 6, 1.0); }).substr(0, 4), "303 ");
}

// Row 2 holds 7, 8, 9 in columns 1, 3, 4; after the exchange of columns 1 and 4 the 9 is
// in logical column 1 (physical 4) and the 7 in logical column 4 (physical 1). Entries come
// in storage order, ascending physical column: 7 (col 4), 8 (col 3), 9 (col 1).
TEST(SparseIndexedRowMatrix, NonzeroDataOfRowBySide) {
  ZKRealSparseIndexedRowMatrix m;
  m.init_indices(0, 4);
  m.assign(2, 1, 7.0);
  m.assign(2, 3, 8.0);
  m.assign(2, 4, 9.0);
  m.swap_columns(1, 4);  // logical 1 -> physical 4, logical 4 -> physical 1
  struct Case {
    int side;
    std::vector<double> values;
    std::vector<int> cols;
  } cases[] = {
      {1, {7, 8}, {4, 3}},
      {-1, {9}, {1}},
      {0, {7, 8, 9}, {4, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    AB_UM<double, double> values;
    AB_UM<int, int> cols;
    values.SetSizeAndZero(5, -1);
    cols.SetSizeAndZero(5, -1);
    const int n = m.get_nonzero_data_in_row(2, c.side, values, cols);
    ASSERT_EQ(n, static_cast<int>(c.values.size()));
    EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + n), c.values);
    EXPECT_EQ(std::vector<int>(cols.begin(), cols.begin() + n), c.cols);
    EXPECT_EQ(values.GetSize(), 5);  // written, not grown
  }
  EXPECT_EQ(m.get_number_of_nonzero_data_in_row(2), 3);
  EXPECT_EQ(m.get_number_of_nonzero_data_in_row(3), 0);
  AB_UM<double, double> short_values;
  AB_UM<int, int> short_cols;
  short_values.SetSize(1, -1);
  short_cols.SetSize(1, -1);
  EXPECT_EQ(assertion_text([&] { m.get_nonzero_data_in_row(2, 0, short_values, short_cols); }).substr(0, 4), "303 ");
}

TEST(SparseRunMatrixNonzeroData, RowAndColumnStoragesDoNotOfferIt) {
  ZKRealSparseRowMatrix r;
  ZKRealSparseColumnMatrix c;
  AB_UM<double, double> values;
  AB_UM<int, int> cols;
  EXPECT_EQ(assertion_text([&] { r.get_nonzero_data_in_row(1, 0, values, cols); }),
            "303 Assertion error in expression: %1");
  EXPECT_EQ(assertion_text([&] { c.get_nonzero_data_in_row(1, 0, values, cols); }),
            "303 Assertion error in expression: %1");
  EXPECT_EQ(r.get_number_of_nonzero_data_in_row(1), -1);
  EXPECT_EQ(c.get_number_of_nonzero_data_in_row(1), -1);
  EXPECT_EQ(r.next_nonzero_row_id(4, 9), 5);
  EXPECT_EQ(c.next_nonzero_row_id(4, 9), 5);
  ZKRealSparseIndexedRowMatrix i;
  EXPECT_EQ(i.next_nonzero_row_id(4, 9), 5);
}

// Entries (1,3), (1,4), (1,7), (2,1). By rows: runs [3..4], [7] and [1]: 3 starts, 3 ends,
// 4 values over 2 rows. By columns: lines 1..7, runs in 1, 3, 4, 7: 4 starts, 4 ends.
TEST(SparseRunMatrixStatistics, RequiredSpace) {
  auto fill = [](auto& m) {
    m.assign(1, 3, 1.0);
    m.assign(1, 4, 1.0);
    m.assign(1, 7, 1.0);
    m.assign(2, 1, 1.0);
  };
  size_t data = 0;
  double runs_per_row = 0, values_per_run = 0;

  ZKRealSparseRowMatrix r;
  fill(r);
  EXPECT_EQ(r.check_required_space(data, runs_per_row, values_per_run), 4u * (3 + 3) + 8u * 4);
  EXPECT_EQ(data, 32u);
  EXPECT_DOUBLE_EQ(runs_per_row, 3.0 / 2.0);
  EXPECT_DOUBLE_EQ(values_per_run, 4.0 / 3.0);
  EXPECT_EQ(r.check_required_skyline_data_space(), 8u * (7 - 3 + 2) + 8u * (1 - 1 + 2));

  ZKRealSparseColumnMatrix c;
  fill(c);
  EXPECT_EQ(c.check_required_space(data, runs_per_row, values_per_run), 16u * (4 + 4) + 8u * 4);
  EXPECT_EQ(data, 32u);
  EXPECT_DOUBLE_EQ(runs_per_row, 4.0 / 7.0);
  EXPECT_DOUBLE_EQ(values_per_run, 1.0);
  EXPECT_EQ(c.check_required_skyline_data_space(), 4u * 8u * 2);

  ZKRealSparseIndexedRowMatrix i;
  i.init_indices(0, 7);
  fill(i);
  EXPECT_EQ(i.check_required_space(data, runs_per_row, values_per_run), 4u * (3 + 3 + 0 + 7 + 7) + 8u * 4);
  i.init_indices(2, 7);
  EXPECT_EQ(i.check_required_space(data, runs_per_row, values_per_run), 4u * (3 + 3 + 2 + 7 + 7) + 8u * 4);

  // An empty matrix has no averages to divide out.
  ZKRealSparseRowMatrix empty;
  EXPECT_EQ(empty.check_required_space(data, runs_per_row, values_per_run), 0u);
  EXPECT_EQ(data, 0u);
  EXPECT_EQ(runs_per_row, 0.0);
  EXPECT_EQ(values_per_run, 0.0);
  EXPECT_EQ(empty.check_required_skyline_data_space(), 0u);
}

// After the runs, values and three permutations the flag follows as a 32-bit integer.
TEST(SparseIndexedRowMatrix, ArchiveEndsWithRowsIndexedFlag) {
  ZKRealSparseIndexedRowMatrix m;
  m.init_indices(2, 3);
  m.assign(1, 2, 4.0);
  m.swap_lines(1, 2);
  m.swap_columns(1, 3);
  const Bytes bytes = store(m);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{1, 0, 0, 0}));
  ZKRealSparseIndexedRowMatrix loaded;
  load(bytes, loaded);
  EXPECT_EQ(loaded.rows_indexed, 1);
  EXPECT_EQ(std::vector<int>(loaded.physical_row.begin(), loaded.physical_row.end()), (std::vector<int>{2, 1}));
  EXPECT_EQ(std::vector<int>(loaded.physical_col.begin(), loaded.physical_col.end()), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(std::vector<int>(loaded.logical_col.begin(), loaded.logical_col.end()), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(loaded.retrieve(2, 2), 4.0);

  ZKRealSparseIndexedRowMatrix plain;
  plain.init_indices(0, 3);
  const Bytes plain_bytes = store(plain);
  EXPECT_EQ(Bytes(plain_bytes.end() - 4, plain_bytes.end()), (Bytes{0, 0, 0, 0}));
}

TEST(SparseIndexedRowMatrix, BrokenColumnPermutationIsRefused) {
  ZKRealSparseIndexedRowMatrix m;
  m.init_indices(0, 3);
  m.logical_col(1) = 2;  // no longer the inverse of physical_col
  const Bytes bytes = store(m);
  ZKRealSparseIndexedRowMatrix loaded;
  EXPECT_EQ(assertion_text([&] { load(bytes, loaded); }).substr(0, 4), "303 ");
}

}  // namespace
