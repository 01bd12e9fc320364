// The mass diagonal repair and the diagnostic vector print of the global matrix.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKStream.h"

namespace {

class GlobalMatrixGenericTest : public BCRecordTest {};

std::string warning(const char* count, const char* limit) {
  return std::string("Warning: (Projected) mass matrix had ") + count +
         " negative or zero diagonal elements. These were reset to " + limit + ".";
}

}  // namespace

// Diagonals and their means: limit = 1e-6 * mean; entries below it (zero, negative, or
// small positive) become the limit, the rest stays.
TEST_F(GlobalMatrixGenericTest, ZeroMassesAreRaisedToTheLimit) {
  struct Case {
    const char* name;
    int rows, columns;
    std::vector<double> values;    // column by column
    std::vector<double> expected;  // after the repair
    const char* count;             // nullptr: no warning
    const char* limit;
  };
  const std::vector<Case> cases = {
      // Packed 3 x 3 by rows of the upper triangle: diagonal at 1, 4, 6 = (2, 0, 1), mean 1.
      {"packed", 6, 1, {2, 9, 9, 0, 9, 1}, {2, 9, 9, 1e-6, 9, 1}, "1", "1e-06"},
      // Square (4, -2) on the diagonal, mean 1: -2 -> 1e-6; off-diagonals untouched.
      {"square negative", 2, 2, {4, 5, 5, -2}, {4, 5, 5, 1e-6}, "1", "1e-06"},
      // (3, 3, 0, 0) by hand: mean 1.5, limit 1.5e-6, two entries reset.
      {"square two zeros", 4, 4, {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1.5e-6, 0, 0, 0, 0, 1.5e-6}, "2", "1.5e-06"},
      // (3, 3, 1e-9): positive but below 1e-6 * (6 + 1e-9) / 3 (about 2e-6).
      {"small positive", 3, 3, {3, 0, 0, 0, 3, 0, 0, 0, 1e-9},
       {3, 0, 0, 0, 3, 0, 0, 0, 1e-6 * (6.0 + 1e-9) / 3.0}, "1", "2e-06"},
      {"sound", 2, 2, {1, 0, 0, 2}, {1, 0, 0, 2}, nullptr, nullptr},
      // 5 packed entries round to n = 3, whose third diagonal (6) is past the end: the
      // diagonal (1, 0) at 1 and 4 has mean 0.5, limit 5e-7.
      {"packed, not a triangle count", 5, 1, {1, 7, 7, 0, 7}, {1, 7, 7, 5e-7, 7}, "1", "5e-07"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    err.str("");
    RM mass(k.rows, k.columns, k.values.data());
    ZKGlobalMatrix::check_for_zero_masses(mass);
    for (int j = 1; j <= k.columns; ++j)
      for (int i = 1; i <= k.rows; ++i)
        EXPECT_DOUBLE_EQ(mass(i, j), k.expected[static_cast<size_t>((j - 1) * k.rows + i - 1)]) << i << "," << j;
    if (k.count != nullptr)
      EXPECT_NE(err.str().find(warning(k.count, k.limit)), std::string::npos) << err.str();
    else
      EXPECT_EQ(err.str(), "");
  }
}

// Blocks of 6: the first ends at entry 3 (its last non-negligible one), the second is
// all zero and gives no line, the third starts at 13 and keeps the tiny entry before
// the last one. Entries: precision 4, width 12; the stream's own settings come back.
TEST_F(GlobalMatrixGenericTest, VectorPrintSkipsNegligibleTails) {
  std::ostringstream out;
  std::ostream* saved = ZKZeltoStreams::zkout1_ptr;
  const int saved_use = ZKZeltoStreams::use_out2;
  ZKZeltoStreams::zkout1_ptr = &out;
  ZKZeltoStreams::use_out2 = 0;
  std::vector<double> v(14, 0.0);
  v[0] = 1.0;
  v[2] = 2.5;
  v[12] = 1e-310;
  v[13] = -3.14159;
  ZKGlobalMatrix::mvectp(v.data(), v.size(), "u");
  out << 1.2345678;
  ZKZeltoStreams::zkout1_ptr = saved;
  ZKZeltoStreams::use_out2 = saved_use;
  EXPECT_EQ(out.str(),
            "\n posn : vector u, length of vector: 14\n"
            "1           1           0         2.5\n"
            "13      1e-310      -3.142\n"
            "1.23457");
}
