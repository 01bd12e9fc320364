// The sparse global matrix: its compressed columns from every map kind, entry lookup,
// the structure hash, intervals, statistics, scaling, products, and the coordinate-list
// assembly with its merge and conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSparseMatrix.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The statistics go to the current output.
class SparseMatrixTest : public BCRecordTest {
 protected:
  std::ostringstream out;
  std::ostream* saved_out = nullptr;
  int saved_use = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    saved_out = ZKZeltoStreams::zkout1_ptr;
    saved_use = ZKZeltoStreams::use_out2;
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::use_out2 = 0;
  }
  void TearDown() override {
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::use_out2 = saved_use;
    BCRecordTest::TearDown();
  }
};

std::vector<int> rows_of(ZKSparseMatrix& m) {
  std::vector<int> r;
  for (int p = 1; p <= m.rows().GetSize(); ++p) r.push_back(m.rows()(p));
  return r;
}
std::vector<int> starts_of(ZKSparseMatrix& m) {
  std::vector<int> s;
  for (int p = 1; p <= m.column_starts().GetSize(); ++p) s.push_back(m.column_starts()(p));
  return s;
}

ZKGlobalVector vec(const std::vector<double>& v) {
  ZKGlobalVector b;
  b.set_vector(static_cast<int>(v.size()), static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) b(static_cast<int>(i + 1)) = v[i];
  return b;
}

// Two springs on equations 1-2 (k = 2) and 2-3 (k = 5); element matrices by columns.
// Global by hand: [[2, -2, 0], [-2, 7, -5], [0, -5, 5]].
const std::vector<std::vector<int>> kChain = {{1, 2}, {2, 3}};
void assemble_chain(ZKSparseMatrix& m) {
  const int e1[2] = {1, 2}, e2[2] = {2, 3};
  const double k1[4] = {2, -2, -2, 2}, k2[4] = {5, -5, -5, 5};
  m.add_equations_matrix(e1, 2, k1, 0);
  m.add_equations_matrix(e2, 2, k2, 0);
}

}  // namespace

// Every set kind builds the same columns; the symmetric ones keep the lower triangle,
// diagonal first. Elements {1,2}, {2,3}, {3,5} over 5 equations (4 alone):
// columns 1: 1,2; 2: 2,3; 3: 3,5; 4: 4; 5: 5 -> ia 1,3,5,7,8,9.
TEST_F(SparseMatrixTest, EveryMapKindBuildsTheSameLowerTriangle) {
  for (const int kind : {1, 2, 4, 8, 16, 8 | 1024, 1 | 8}) {
    SCOPED_TRACE(kind);
    ZKSparseMatrix m;
    m.set_map_kinds(kind);
    m.build_structure(5, {{1, 2}, {2, 3}, {3, 5}}, 0xFFFFFFFFu);
    EXPECT_EQ(starts_of(m), (std::vector<int>{1, 3, 5, 7, 8, 9}));
    EXPECT_EQ(rows_of(m), (std::vector<int>{1, 2, 2, 3, 3, 5, 4, 5}));
    m.values().SetSize(m.number_of_entries(), -1);
    m.zero();
    int hint = 0;
    m(5, 3, hint) = 7.0;
    // The coupling of rows 5 and 3 is one entry, read from both sides.
    EXPECT_EQ(m.value(3, 5, hint), 7.0);
    EXPECT_EQ(m.value(5, 3, hint), 7.0);
    EXPECT_EQ(m.value(4, 1, hint), 0.0);
    EXPECT_EQ(m.value_ptr(1, 4, hint), nullptr);
    EXPECT_EQ(m.calculate_half_bandwidth(), 2);
  }
}

// Unsymmetric column 7 with the set {5, 7, 10}: rows 7, 5, 10.
TEST_F(SparseMatrixTest, UnsymmetricColumnsKeepTheDiagonalFirst) {
  for (const int kind : {1, 2, 4, 8, 16}) {
    SCOPED_TRACE(kind);
    ZKSparseMatrix m;
    m.set_matrix_symmetry(0);
    m.set_map_kinds(kind);
    m.build_structure(10, {{5, 7, 10}}, 0xFFFFFFFFu);
    const int p = m.column_starts()(7);
    EXPECT_EQ(m.rows()(p), 7);
    EXPECT_EQ(m.rows()(p + 1), 5);
    EXPECT_EQ(m.rows()(p + 2), 10);
    EXPECT_EQ(m.column_starts()(8) - p, 3);
  }
}

// An entry outside the structure: value 0, no pointer, and operator() writes its two
// lines and raises 303.
TEST_F(SparseMatrixTest, AnEntryOutsideTheStructureIsRefused) {
  ZKSparseMatrix m;
  m.set_map_kinds(8);
  m.build_structure(3, {{1, 2}}, 0xFFFFFFFFu);
  m.values().SetSize(m.number_of_entries(), -1);
  int hint = 0;
  EXPECT_EQ(m.value(3, 1, hint), 0.0);
  EXPECT_EQ(m.value_ptr(3, 1, hint), nullptr);
  const Raised r = raised_by([&] { m(3, 1, hint) = 1.0; });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(out.str().find("*** ZKSparseMatrix::Error in operator()    Attempt to access a zero, i.e. unallocated element"),
            std::string::npos)
      << out.str();
}

// The index and value accessors on the chain (symmetric, diagonal first): ia 1 3 5 6,
// ja 1 2 2 3 3, a 2 -2 7 -5 5. Index i <= 0 reads ia(-i), i > 0 ja(i); location 0 the
// diagonal of equation i, 10 the value entry i; any other location is refused.
TEST_F(SparseMatrixTest, IndexAndValueAccessorsReadBothArraysAndTheDiagonal) {
  ZKSparseMatrix m;
  m.build_structure(3, kChain, 0xFFFFFFFFu);
  m.values().SetSize(m.number_of_entries(), -1);
  m.zero();
  assemble_chain(m);
  ZKGlobalMatrix& g = m;
  struct IndexCase {
    int i;
    int expected;
  };
  for (const IndexCase& c : {IndexCase{-1, 1}, {-2, 3}, {-3, 5}, {-4, 6}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}})
    EXPECT_EQ(g(c.i), c.expected) << c.i;
  struct ValueCase {
    int i;
    ZKGlobalMatrix::Location location;
    double expected;
  };
  for (const ValueCase& c : {ValueCase{1, 0, 2.0}, {2, 0, 7.0}, {3, 0, 5.0}, {2, 10, -2.0}, {4, 10, -5.0}})
    EXPECT_EQ(g(c.i, c.location), c.expected) << c.i << " at " << c.location;
  g(2, ZKGlobalMatrix::Location(0)) = 8.0;
  int hint = 0;
  EXPECT_EQ(m.value(2, 2, hint), 8.0);
  for (const int i : {0, -5, 6}) EXPECT_EQ(raised_by([&] { g(i); }).number, 303) << i;
  for (const ZKGlobalMatrix::Location location : {-1, 1, 11}) {
    err.str("");
    EXPECT_EQ(raised_by([&] { g(1, location); }).number, 303) << location;
    EXPECT_NE(err.str().find("\n***Error: ZKSParseMatrix::operator() - wrong location parameter"), std::string::npos)
        << location;
  }
}

// The same sets hash to the previous hash: the arrays stay; a previous hash of 0 always
// rebuilds and returns 0.
TEST_F(SparseMatrixTest, AnUnchangedStructureKeepsItsArrays) {
  for (const int kind : {1, 4, 8, 16}) {
    SCOPED_TRACE(kind);
    ZKSparseMatrix m;
    m.set_map_kinds(kind);
    const unsigned h = m.build_structure(4, {{1, 2}, {3, 4}}, 0xFFFFFFFFu);
    const std::vector<int> rows = rows_of(m);
    const int* data = m.rows().GetData();
    EXPECT_EQ(m.build_structure(4, {{1, 2}, {3, 4}}, h), h);
    EXPECT_EQ(m.rows().GetData(), data);  // kept, not rebuilt
    EXPECT_EQ(rows_of(m), rows);
    EXPECT_EQ(m.build_structure(4, {{1, 2}, {3, 4}}, 0), 0u);
    EXPECT_NE(m.build_structure(4, {{1, 2}, {2, 3}, {3, 4}}, h), h);
    EXPECT_EQ(rows_of(m), (std::vector<int>{1, 2, 2, 3, 3, 4, 4}));
  }
}

// Intervals: 5 into [1,3],[7,9] gives three, 4 and 6 merge all into [1,9]. The hash of
// the single record (1, 9) by hand: bytes 1,0,0,0,9,0,0,0 with h = 33 h + b from 0:
// 1, 33, 1089, 35937, 1185930, 39135690, 1291477770, 42618766410 mod 2^32 = 3964060746.
TEST_F(SparseMatrixTest, IntervalsMergeAndHashByTheirBounds) {
  ZKSparseMatrix m;
  m.set_map_kinds(1);
  m.build_structure(1, {}, 0xFFFFFFFFu);
  ZKSparseIntervalList& list = m.interval_list(1);
  list = {{1, 3}, {7, 9}};
  m.allocate_dof_id_into_sparse_map(1, 5, 0);
  EXPECT_EQ(list, (ZKSparseIntervalList{{1, 3}, {5, 5}, {7, 9}}));
  m.allocate_dof_id_into_sparse_map(1, 4, 0);
  m.allocate_dof_id_into_sparse_map(1, 6, 0);
  EXPECT_EQ(list, (ZKSparseIntervalList{{1, 9}}));
  EXPECT_EQ(m.hash_sparse_map(), 3964060746u);
}

// Statistics: 10 equations, 35 entries: average (35 - 10) / 10 = 2; a diagonal matrix
// has the warning, average 0, height 0 and 10 zero columns.
TEST_F(SparseMatrixTest, StatisticsCountTheColumns) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> elements;
    std::vector<std::string> lines;
  };
  // Elements {1..6} give 6+5+4+3+2+1 = 21 entries, {7,8,9,10} 4+3+2+1 = 10: 31; with
  // {1,7}, {2,8}, {3,9}, {4,10}: 35. Largest column height: column 1 holds 2..6 and 7;
  // columns 6 and 10 hold only their diagonal.
  const std::vector<Case> cases = {
      {"coupled", {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10}, {1, 7}, {2, 8}, {3, 9}, {4, 10}},
       {"\nNumber of global dofs: 10", "\nAverage number of nonzero element in a column: 2",
        "\nMaximum column height: 6", "\nNumber of zero columns: 2", "\nNonzero elements in stiffness matrix: initial: 35"}},
      {"diagonal", {}, {"\nWarning: All columns have zero height", "\nAverage number of nonzero element in a column: 0",
                        "\nMaximum column height: 0", "\nNumber of zero columns: 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.str("");
    ZKSparseMatrix m;
    m.set_map_kinds(8);
    m.build_structure(10, c.elements, 0xFFFFFFFFu);
    m.print_statistics(0);
    EXPECT_NE(out.str().find("\n\n\nGlobal matrix profile statistics ((Pardiso)Sparse Matrix)"), std::string::npos);
    for (const std::string& line : c.lines) EXPECT_NE(out.str().find(line), std::string::npos) << line << out.str();
  }
}

// Symmetric scaling D A D with diagonal (4, -9): factors 1/2 and 1/3, diagonal 1 and -1,
// the coupling 6 becomes 6 / 6 = 1.
TEST_F(SparseMatrixTest, UnifyScalesBothSidesOfASymmetricMatrix) {
  ZKSparseMatrix m;
  m.set_map_kinds(8);
  m.build_structure(2, {{1, 2}}, 0xFFFFFFFFu);
  m.values().SetSize(m.number_of_entries(), -1);
  int hint = 0;
  m(1, 1, hint) = 4.0;
  m(2, 2, hint) = -9.0;
  m(2, 1, hint) = 6.0;
  m.unify_matrix();
  EXPECT_DOUBLE_EQ(m.value(1, 1, hint), 1.0);
  EXPECT_DOUBLE_EQ(m.value(2, 2, hint), -1.0);
  EXPECT_DOUBLE_EQ(m.value(1, 2, hint), 1.0);
}

// The chain's hand matrix from the in-place kinds and from coordinate lists, and its
// product with x = (1, 2, 3): (2 - 4, -2 + 14 - 15, -10 + 15) = (-2, -3, 5).
TEST_F(SparseMatrixTest, AssemblyGivesTheHandMatrixInEveryKind) {
  const double K[3][3] = {{2, -2, 0}, {-2, 7, -5}, {0, -5, 5}};
  for (const int symmetric : {1, 0})
    for (const int kind : {1, 2, 4, 8, 16, 32}) {
      SCOPED_TRACE(std::to_string(kind) + (symmetric ? " symmetric" : " unsymmetric"));
      ZKSparseMatrix m;
      m.set_matrix_symmetry(symmetric);
      m.set_map_kinds(kind);
      m.build_structure(3, kChain, 0xFFFFFFFFu);
      m.values().SetSize(m.number_of_entries(), -1);
      m.zero();
      assemble_chain(m);
      if (kind == 32) m.compact_consolidate_convert_coo_to_csc();
      int hint = 0;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.value(i, j, hint), K[i - 1][j - 1]) << i << "," << j;
      ZKGlobalVector x = vec({1, 2, 3}), y = vec({0, 0, 0});
      m.multiply_by_vector(x, y, 0);
      EXPECT_EQ(y(1), -2.0);
      EXPECT_EQ(y(2), -3.0);
      EXPECT_EQ(y(3), 5.0);
    }
}

// Three threads adding 1 at (2, 1) give one entry 3; column 4 receiving rows 9, 2, 7, 2
// and its diagonal is stored as 4, 2, 7, 9 with row 2 summed; a column without its
// diagonal gets the slot first with 0.
TEST_F(SparseMatrixTest, CoordinateListsMergeAndConvertToColumns) {
  ZKSparseMatrix m;
  m.set_matrix_symmetry(0);
  m.set_map_kinds(32);
  m.build_structure(10, {}, 0xFFFFFFFFu);
  m.get_thread_columns().resize(3);
  for (size_t t = 0; t < 3; ++t) m.prepare_thread_columns(t);
  for (int t = 0; t < 3; ++t) m.add_to_matrix(2, 1, 1.0, t, 0);
  const double values[4] = {0.9, 0.2, 0.7, 0.02};
  const int rows[4] = {9, 2, 7, 2};
  for (int k = 0; k < 4; ++k) m.add_to_matrix(rows[k], 4, values[k], k % 3, 0);
  m.add_to_matrix(4, 4, 4.0, 1, 0);
  for (int j = 1; j <= 10; ++j)
    if (j != 4 && j != 6) m.add_to_matrix(j, j, 1.0, 0, 0);
  m.convert_coo_to_csc();  // without a merge only the first thread's lists count
  m.zero();
  for (size_t t = 0; t < 3; ++t) {
    EXPECT_TRUE(m.get_thread_columns()[t].columns.empty());
    EXPECT_TRUE(m.get_thread_columns()[t].spare_nodes.empty());
  }
  // Again, now through the consolidation.
  for (size_t t = 0; t < 3; ++t) m.prepare_thread_columns(t);
  for (int t = 0; t < 3; ++t) m.add_to_matrix(2, 1, 1.0, t, 0);
  for (int k = 0; k < 4; ++k) m.add_to_matrix(rows[k], 4, values[k], k % 3, 0);
  m.add_to_matrix(4, 4, 4.0, 1, 0);
  for (int j = 1; j <= 10; ++j)
    if (j != 4 && j != 6) m.add_to_matrix(j, j, 1.0, 0, 0);
  m.compact_consolidate_convert_coo_to_csc();
  int hint = 0;
  EXPECT_EQ(m.value(2, 1, hint), 3.0);
  const int p = m.column_starts()(4);
  EXPECT_EQ(m.column_starts()(5) - p, 4);
  EXPECT_EQ(m.rows()(p), 4);
  EXPECT_EQ(m.rows()(p + 1), 2);
  EXPECT_EQ(m.rows()(p + 2), 7);
  EXPECT_EQ(m.rows()(p + 3), 9);
  EXPECT_DOUBLE_EQ(m.value(2, 4, hint), 0.22);
  EXPECT_EQ(m.value(4, 4, hint), 4.0);
  const int q = m.column_starts()(6);
  EXPECT_EQ(m.rows()(q), 6);
  EXPECT_EQ(m.values()(q), 0.0);
  for (const ThreadMatrixColumns& t : m.get_thread_columns()) {
    EXPECT_TRUE(t.columns.empty());
    EXPECT_TRUE(t.spare_nodes.empty());
  }
}

// The statistics of the conversion appear once per load step.
TEST_F(SparseMatrixTest, TheConversionPrintsItsStatisticsOncePerStep) {
  model->current_step_id = 1;
  ZKSparseMatrix m;
  m.set_map_kinds(32);
  for (int pass = 0; pass < 2; ++pass) {
    m.build_structure(3, kChain, 0xFFFFFFFFu);
    m.zero();
    m.prepare_thread_columns(0);
    assemble_chain(m);
    m.compact_consolidate_convert_coo_to_csc();
  }
  const std::string text = out.str();
  const std::string head = "Global matrix profile statistics ((Pardiso)Sparse Matrix)";
  ASSERT_NE(text.find(head), std::string::npos);
  EXPECT_EQ(text.find(head, text.find(head) + 1), std::string::npos) << text;
  EXPECT_EQ(m.get_statistics_prints(), 1);
}

// Before the conversion of a coordinate-list matrix, a cell reached by value_ptr (as the
// lumped masses are added after the element loop) enters the lists, and a read sums them.
TEST_F(SparseMatrixTest, CellsAddedBeforeTheConversionAreKept) {
  ZKSparseMatrix m;
  m.set_map_kinds(32);
  m.build_structure(3, kChain, 0xFFFFFFFFu);
  m.zero();
  m.prepare_thread_columns(0);
  assemble_chain(m);
  int hint = 0;
  *m.value_ptr(3, 3, hint) += 1.5;
  m(2, 3, hint) += 0.25;  // stored as (3, 2) of the lower triangle
  EXPECT_EQ(m.value(3, 3, hint), 6.5);
  EXPECT_EQ(m.value(3, 2, hint), -4.75);
  m.compact_consolidate_convert_coo_to_csc();
  EXPECT_EQ(m.value(3, 3, hint), 6.5);
  EXPECT_EQ(m.value(2, 3, hint), -4.75);
  EXPECT_EQ(m.value(1, 1, hint), 2.0);
}

// A copy has the arrays but not the position maps of the hash-map kind: its entries are
// found by searching the column (the mass matrix of an eigenvalue analysis is a copy of
// the stiffness).
TEST_F(SparseMatrixTest, ACopyFindsItsEntriesWithoutPositionMaps) {
  ZKSparseMatrix k;
  k.set_map_kinds(8);
  k.build_structure(3, kChain, 0xFFFFFFFFu);
  k.values().SetSize(k.number_of_entries(), -1);
  k.zero();
  ZKSparseMatrix m(k);
  assemble_chain(m);
  int hint = 0;
  EXPECT_EQ(m.value(3, 2, hint), -5.0);
  EXPECT_EQ(m.value(2, 2, hint), 7.0);
  EXPECT_EQ(m.value_ptr(3, 1, hint), nullptr);
}

// The archive keeps the settings and the arrays and drops the structure hash; schema 1
// has no map kind (read as 1), schema 0 is refused.
TEST_F(SparseMatrixTest, ArchiveFormBySchema) {
  ZKSparseMatrix k;
  k.set_map_kinds(0x5A5A5A5A & ~32);  // a field easy to find in the bytes
  k.build_structure(3, kChain, 0xFFFFFFFFu);
  k.values().SetSize(k.number_of_entries(), -1);
  k.zero();
  assemble_chain(k);
  const zk_test::Bytes bytes = zk_test::store(k);
  ZKSparseMatrix back;
  zk_test::load(bytes, back);
  EXPECT_EQ(back.get_map_kinds(), 0x5A5A5A5A & ~32);
  EXPECT_EQ(back.get_structure_hash(), 0xFFFFFFFFu);
  EXPECT_EQ(rows_of(back), rows_of(k));
  EXPECT_EQ(starts_of(back), starts_of(k));
  int hint = 0;
  EXPECT_EQ(back.value(3, 2, hint), -5.0);
  // The schema of the sparse matrix is the first number of the archive.
  ASSERT_EQ(bytes[0], 2);
  const zk_test::Bytes kinds = zk_test::u32(0x5A5A5A5A & ~32);
  const auto at = std::search(bytes.begin(), bytes.end(), kinds.begin(), kinds.end());
  ASSERT_NE(at, bytes.end());
  zk_test::Bytes old(bytes.begin(), at);
  old.insert(old.end(), at + 4, bytes.end());
  old[0] = 1;
  ZKSparseMatrix one;
  zk_test::load(old, one);
  EXPECT_EQ(one.get_map_kinds(), 1);
  EXPECT_EQ(rows_of(one), rows_of(k));
  old[0] = 0;
  ZKSparseMatrix none;
  const Raised r = raised_by([&] { zk_test::load(old, none); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("archive_version_id > 0"), std::string::npos) << r.text;
}
