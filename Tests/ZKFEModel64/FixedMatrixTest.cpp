// Fixed-size matrices: in-object storage, resizing within the capacity and the refusal of
// a larger shape.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "MaterialTestSupport.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKTensorV/ZKFixedSizeRM.h"

namespace {

using zk_mat_test::raised_by;

std::vector<double> entries(const RM& m) { return std::vector<double>(m.begin(), m.end()); }

TEST(FixedSizeRM, NewInstanceIsZeroAndUsesItsOwnStorage) {
  ZKFixedSizeRM<RCV, 6, 1> v(6);
  EXPECT_EQ(v.rows(), 6);
  EXPECT_EQ(v.columns(), 1);
  EXPECT_EQ(entries(v), std::vector<double>(6, 0.0));
  const char* object = reinterpret_cast<const char*>(&v);
  const char* data = reinterpret_cast<const char*>(v.get_data());
  EXPECT_TRUE(data > object && data < object + sizeof(v));
  ZKFixedSizeRM<RM, 1, 6> m(1, 6);
  EXPECT_EQ(entries(m), std::vector<double>(6, 0.0));
}

struct ResizeCase {
  const char* name;
  int rows, columns;           // start shape, filled with 1, 2, 3, ... in storage order
  int new_rows, new_columns;
  std::vector<double> expected;  // storage order of the new shape
};
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

// Kept block at (i, j), the rest zero, under the packing of the new shape.
const std::vector<ResizeCase> kResizeCopy = {
    {"vector_grows", 3, 1, 4, 1, {1, 2, 3, 0}},
    {"vector_shrinks", 3, 1, 2, 1, {1, 2}},
    {"row_grows_by_columns", 1, 3, 1, 6, {1, 2, 3, 0, 0, 0}},
    // 2 x 2 (1 3 / 2 4) to 3 x 2: columns (1 2 0) and (3 4 0).
    {"matrix_more_rows", 2, 2, 3, 2, {1, 2, 0, 3, 4, 0}},
    // 3 x 2 (1 4 / 2 5 / 3 6) to 2 x 3: columns (1 2), (4 5), (0 0).
    {"matrix_fewer_rows_more_columns", 3, 2, 2, 3, {1, 2, 4, 5, 0, 0}},
};

class FixedResizeCopy : public ::testing::TestWithParam<ResizeCase> {};
TEST_P(FixedResizeCopy, KeepsSharedBlock) {
  const ResizeCase& c = GetParam();
  ZKFixedSizeRM<RM, 6, 6> m(c.rows, c.columns);
  double x = 1.0;
  for (double& e : m) e = x++;
  m.resize_copy(c.new_rows, c.new_columns);
  EXPECT_EQ(m.rows(), c.new_rows);
  EXPECT_EQ(m.columns(), c.new_columns);
  EXPECT_EQ(entries(m), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, FixedResizeCopy, ::testing::ValuesIn(kResizeCopy),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FixedSizeRM, VectorFormsResizeWithOneColumn) {
  ZKFixedSizeRM<RCV, 4, 1> v(3);
  v(1) = 1.0, v(2) = 2.0, v(3) = 3.0;
  v.resize_copy(4);
  EXPECT_EQ(entries(v), (std::vector<double>{1, 2, 3, 0}));
  v.resize_copy(2);
  EXPECT_EQ(entries(v), (std::vector<double>{1, 2}));
  v.resize(3);  // storage read with the new packing: the third entry is the old 3
  EXPECT_EQ(entries(v), (std::vector<double>{1, 2, 3}));
}

TEST(FixedSizeRM, EmptyShapeHasNoTable) {
  ZKFixedSizeRM<RCV, 4, 1> v(2);
  v.resize(0);
  EXPECT_EQ(v.get_column_table(), nullptr);
  EXPECT_EQ(v.get_length(), 0.0);
  v.resize_copy(2);
  EXPECT_EQ(entries(v), (std::vector<double>{0, 0}));
}

// A shape beyond the capacity is refused and the matrix keeps its shape and values.
TEST(FixedSizeRM, RefusesShapeLargerThanStorage) {
  ZKFixedSizeRM<RCV, 3, 1> v(3);
  v(1) = 7.0;
  for (auto call : std::vector<std::function<void()>>{[&] { v.resize(4); }, [&] { v.resize_copy(4); },
                                                       [&] { v.resize_copy(3, 2); }, [&] { v = RM(5, 1); }}) {
    const auto r = raised_by(call);
    EXPECT_TRUE(r.raised && r.number == 303) << r.text;
    EXPECT_EQ(v.rows(), 3);
    EXPECT_EQ(v(1), 7.0);
  }
  EXPECT_EQ(raised_by([] { ZKFixedSizeRM<RM, 1, 6> m(2, 6); }).number, 303);
}

TEST(FixedSizeRM, LengthAndNormalisation) {
  ZKFixedSizeRM<RCV, 3, 1> v(3);
  v(1) = 3.0, v(2) = 4.0;
  EXPECT_DOUBLE_EQ(v.get_length(), 5.0);
  EXPECT_DOUBLE_EQ(v.normalize(), 5.0);
  EXPECT_DOUBLE_EQ(v(1), 0.6);
  EXPECT_DOUBLE_EQ(v(2), 0.8);
  EXPECT_EQ(v(3), 0.0);
}

// Assignment, products and loading must not free or steal the in-object storage.
TEST(FixedSizeRM, AssignmentProductAndLoadingKeepInObjectStorage) {
  ZKFixedSizeRM<RM, 3, 3> m(2, 2);
  m(1, 1) = 1, m(2, 1) = 2, m(1, 2) = 3, m(2, 2) = 4;
  const double* storage = m.get_data();
  RM b(2, 2);
  b(1, 1) = 0, b(2, 1) = 1, b(1, 2) = 1, b(2, 2) = 0;  // swaps the columns
  m.multiply_by(b);
  EXPECT_EQ(entries(m), (std::vector<double>{3, 4, 1, 2}));
  m = RM(3, 1);
  EXPECT_EQ(m.rows(), 3);
  EXPECT_EQ(m.columns(), 1);
  EXPECT_EQ(m.get_data(), storage);

  RCVO source(2);
  source(1) = 5.0, source(2) = 6.0;
  const auto bytes = zk_mat_test::store([&](CArchive& ar) { source.Serialize(ar); });
  ZKFixedSizeRM<RCVO, 6, 1> loaded(6);
  const double* loaded_storage = loaded.get_data();
  zk_mat_test::load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(entries(loaded), (std::vector<double>{5, 6}));
  EXPECT_EQ(loaded.get_data(), loaded_storage);
}

}  // namespace
