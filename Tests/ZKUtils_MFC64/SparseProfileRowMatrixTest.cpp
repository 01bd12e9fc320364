// The profile row matrix: one band per row, assignments with a tolerance.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKIdsMap/ZKRealRowMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;


// The offset is the column before the first value, so values[i] sits in column offset + 1 + i: {2,
// {1, 0, 2}} covers columns 3 to 5. An emptied row is expected as {0, {}}.
struct Band {
  int offset;
  std::vector<double> values;
  bool operator==(const Band& o) const { return offset == o.offset && values == o.values; }
};

// GoogleTest finds this operator through the argument's namespace and prints both bands when a
// comparison fails; without it the output would be raw bytes.
std::ostream& operator<<(std::ostream& os, const Band& b) {
  os << "offset " << b.offset << " [";
  for (double v : b.values) os << ' ' << v;
  return os << " ]";
}

// Reads the stored arrays instead of calling retrieve, which gives 0.0 both for a stored zero and
// for a column outside the band. Rows count from 1, and the row must already be stored.
Band band_of(const ZKRealRowMatrix& m, int row) {
  return {m.row_offsets(row), std::vector<double>(m.row_bands(row).begin(), m.row_bands(row).end())};
}

// Returns 0 when f finishes without a ZKException, so a missing refusal shows up as 0 against the
// expected 303.
int assertion_id(const std::function<void()>& f) {
  try {
    f();
  } catch (ZKException* e) {
    // The number is copied out first because e may no longer exist after Delete.
    const int id = e->get_exception_id();
    e->Delete();
    return id;
  }
  return 0;
}

// Steps of a case act on the same matrix, so each expected band also depends on the steps before
// it.
struct Step {
  int col;
  double value;
  Band expected;  // row 1 after the assignment
};

struct AssignCase {
  const char* name;
  double tol;
  std::vector<Step> steps;
};

// Row 1 after each assignment. t = tol - 1e-10 decides significance; dropping a band end
// takes the negligible values next to it along.
const std::vector<AssignCase> kAssignCases = {
    {"front insertion then trimming", 1e-6,
     {{5, 2.0, {4, {2}}},
      {3, 1.0, {2, {1, 0, 2}}},
      {5, 0.0, {2, {1}}},
      {3, 0.0, {0, {}}}}},
    {"growth at the end and trimming at the front", 1e-6,
     {{3, 1.0, {2, {1}}},
      {6, 4.0, {2, {1, 0, 0, 4}}},
      {4, 0.0, {2, {1, 0, 0, 4}}},  // inside: stored
      {3, 0.0, {5, {4}}},
      {5, 7.0, {4, {7, 4}}},
      {5, 3.0, {4, {3, 4}}}}},
    {"negligible outside the band", 1e-6,
     {{4, 1.0, {3, {1}}},
      {2, 1e-7, {3, {1}}},
      {9, 0.0, {3, {1}}}}},
    {"tolerance 0 stores zeros", 0.0,
     {{2, 0.0, {1, {0}}},
      {4, 0.0, {1, {0, 0, 0}}}}},
};

TEST(SparseProfileRowMatrix, AssignKeepsOneBand) {
  for (const AssignCase& c : kAssignCases) {
    SCOPED_TRACE(c.name);
    ZKRealRowMatrix m;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.col);
      // In the first case, clearing column 5 of [1, 0, 2] also drops the zero in column 4 and
      // leaves [1]. With tol 0 the limit t is -1e-10, which even a magnitude of 0 exceeds, so
      // zeros are stored.
      m.assign(1, s.col, s.value, c.tol);
      EXPECT_EQ(band_of(m, 1), s.expected);
    }
  }
}

TEST(SparseProfileRowMatrix, RowsBeyondStorage) {
  ZKRealRowMatrix m;
  m.assign(3, 2, 0.0, 1e-6);  // negligible: no row is added
  EXPECT_EQ(m.row_offsets.GetSize(), 0);
  // Storing in row 3 also creates rows 1 and 2, with empty bands.
  m.assign(3, 2, 5.0, 1e-6);
  ASSERT_EQ(m.row_offsets.GetSize(), 3);
  EXPECT_EQ(band_of(m, 1), (Band{0, {}}));
  EXPECT_EQ(band_of(m, 2), (Band{0, {}}));
  EXPECT_EQ(band_of(m, 3), (Band{1, {5}}));
  EXPECT_EQ(m.retrieve(3, 2), 5.0);
  EXPECT_EQ(m.retrieve(3, 1), 0.0);
  EXPECT_EQ(m.retrieve(3, 3), 0.0);
  EXPECT_EQ(m.retrieve(2, 2), 0.0);
  EXPECT_EQ(m.retrieve(9, 2), 0.0);
  EXPECT_EQ(m(3, 2), 5.0);
  m(3, 2) = 6.0;
  EXPECT_EQ(m.retrieve(3, 2), 6.0);
  // Writing through operator() needs a stored entry, so it refuses column 3, just past the band,
  // and row 9, where retrieve simply gives 0.0.
  EXPECT_EQ(assertion_id([&] { m(3, 3); }), 303);
  EXPECT_EQ(assertion_id([&] { m(9, 1); }), 303);
}

TEST(SparseProfileRowMatrix, AddIgnoresNegligibleIncrements) {
  ZKRealRowMatrix m;
  m.assign(1, 2, 1.0, 1e-6);
  // The increment is judged by itself against the tolerance, so the value stays exactly 1.0 and
  // not 1.0000005.
  m.add(1, 2, 5e-7, 1e-6);
  EXPECT_EQ(m.retrieve(1, 2), 1.0);
  m.add(1, 2, 2.0, 1e-6);
  EXPECT_EQ(m.retrieve(1, 2), 3.0);
  m.add(1, 2, -3.0, 1e-6);  // the sum is negligible: the band empties
  EXPECT_EQ(band_of(m, 1), (Band{0, {}}));
  // A missing entry counts as 0, so add can create both the row and its band.
  m.add(2, 4, 1.5, 1e-6);
  EXPECT_EQ(band_of(m, 2), (Band{3, {1.5}}));
}

// Magnitudes are compared from left to right, and a later one wins only by exceeding the best so
// far by more than 1e-10.
TEST(SparseProfileRowMatrix, ColumnOfLargestElement) {
  struct Case {
    const char* name;
    int offset;
    std::vector<double> band;
    int expected;
  } cases[] = {
      {"first of equal magnitudes", 1, {3, -3, 2}, 2},
      {"negative largest", 4, {1, -4}, 6},
      {"must exceed by more than 1e-10", 0, {2, 2 + 5e-11, 1}, 1},
      {"clearly larger later", 0, {2, 2 + 1e-9}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZKRealRowMatrix m;
    // Tolerance 0 keeps each value as given. Offset 4 with {1, -4} fills columns 5 and 6, hence
    // the expected 6.
    for (size_t i = 0; i < c.band.size(); ++i) m.assign(2, c.offset + 1 + static_cast<int>(i), c.band[i], 0.0);
    EXPECT_EQ(m.get_col_id_for_max_elem_in_row(2), c.expected);
  }
  ZKRealRowMatrix m;
  EXPECT_EQ(m.get_col_id_for_max_elem_in_row(4), 4);  // not stored
  m.assign(5, 2, 1.0, 1e-6);
  // Row 5 stays stored but loses its only value; like the unstored row 4, it answers with its own
  // row number.
  m.assign(5, 2, 0.0, 1e-6);
  EXPECT_EQ(m.get_col_id_for_max_elem_in_row(5), 5);  // no values
}

// Row 1: band [3, -3, 2] in columns 2..4, both columns inside: exchanged in place.
// Row 2: [7] in column 4 only: exchanged through retrieve and assign, so the 7 moves to
// column 2 and the band is trimmed back to it.
TEST(SparseProfileRowMatrix, SwapColumns) {
  ZKRealRowMatrix m;
  for (int c = 2; c <= 4; ++c) m.assign(1, c, std::vector<double>{3, -3, 2}[c - 2], 1e-6);
  m.assign(2, 4, 7.0, 1e-6);
  m.swap_columns(2, 4, 1e-6);
  EXPECT_EQ(band_of(m, 1), (Band{1, {2, -3, 3}}));
  EXPECT_EQ(band_of(m, 2), (Band{1, {7}}));
  // Exchanging a column with itself must leave the band as it was.
  m.swap_columns(3, 3, 1e-6);
  EXPECT_EQ(band_of(m, 1), (Band{1, {2, -3, 3}}));
}

TEST(SparseProfileRowMatrix, SwapLinesAddsRows) {
  ZKRealRowMatrix m;
  m.assign(1, 3, 1.0, 1e-6);
  m.assign(1, 4, 2.0, 1e-6);
  // Row 3 does not exist yet, so the exchange first has to extend the storage; the offset travels
  // with the values.
  m.swap_lines(1, 3);
  ASSERT_EQ(m.row_offsets.GetSize(), 3);
  EXPECT_EQ(band_of(m, 1), (Band{0, {}}));
  EXPECT_EQ(band_of(m, 3), (Band{2, {1, 2}}));
  EXPECT_EQ(m.retrieve(3, 4), 2.0);
  // 4 bytes per row, 8 per band value.
  EXPECT_EQ(m.check_required_space(), 4u * 3 + 8u * 2);
}

TEST(SparseProfileRowMatrix, ArchiveRoundTripAndCopies) {
  ZKRealRowMatrix m;
  m.assign(1, 3, 1.0, 1e-6);
  m.assign(1, 5, 2.0, 1e-6);
  // Leaves row 2 empty, so the round trip covers a row without values too.
  m.assign(3, 1, -4.0, 1e-6);
  ZKRealRowMatrix loaded;
  load(store(m), loaded);
  ASSERT_EQ(loaded.row_offsets.GetSize(), 3);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(band_of(loaded, r), band_of(m, r)) << r;

  ZKRealRowMatrix copy(m);
  ZKRealRowMatrix assigned;
  // The casts select assignment through the base class, which must still carry over the bands.
  static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(m);
  // Changing the copy after both duplicates exist would reveal shared storage as a 9 in m or
  // assigned.
  copy.assign(1, 4, 9.0, 1e-6);
  EXPECT_EQ(band_of(m, 1), (Band{2, {1, 0, 2}}));
  EXPECT_EQ(band_of(assigned, 1), (Band{2, {1, 0, 2}}));
  EXPECT_EQ(band_of(copy, 1), (Band{2, {1, 9, 2}}));

  CRuntimeClass* record = ZKRealRowMatrix::GetThisClass();
  EXPECT_STREQ(record->m_lpszClassName, "ZKRealRowMatrix");
  EXPECT_EQ(record->m_wSchema, 1u);
  EXPECT_EQ(CRuntimeClass::FromName("ZKRealRowMatrix"), record);
}

}  // namespace
