// Principal-value ordering (with marks, with direction columns, with NaN values) and the
// left and right polar decompositions.
#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "MaterialTestSupport.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKTensorV/ZKPolarDecomposition.h"

namespace {

// Every ordered comparison with NaN is false, so a plain sort cannot place it. The ordering under
// test moves it behind the numbers.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

RCV vec(std::vector<double> v) { return RCV(static_cast<int>(v.size()), v.data()); }
RM mat3(std::vector<double> rows) {  // 9 values row by row
  RM m(3, 3);
  // Entry (2, 3) reads rows[1 * 3 + 2], the sixth value.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = rows[(i - 1) * 3 + (j - 1)];
  return m;
}
// Expansion along the first row. For unit orthogonal columns the result is +1 if they are
// right-handed and -1 if left-handed.
double det3(const RM& v) {
  return v(1, 1) * (v(2, 2) * v(3, 3) - v(3, 2) * v(2, 3)) - v(1, 2) * (v(2, 1) * v(3, 3) - v(3, 1) * v(2, 3)) +
         v(1, 3) * (v(2, 1) * v(3, 2) - v(3, 1) * v(2, 2));
}
// The sizes are checked first so that the loop stays inside both matrices. A failed ASSERT leaves
// just this helper, and the calling test continues.
void expect_matrix_near(const RM& a, const RM& b, double tol, const char* what) {
  ASSERT_EQ(a.rows(), b.rows()) << what;
  ASSERT_EQ(a.columns(), b.columns()) << what;
  for (int i = 1; i <= a.rows(); ++i)
    for (int j = 1; j <= a.columns(); ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << what << " (" << i << "," << j << ")";
}

struct MarksCase {
  const char* name;
  std::vector<double> values;
  std::vector<unsigned> marks;
  std::vector<double> sorted;  // NaN compared as NaN
  std::vector<unsigned> sorted_marks;
};
// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

// Marks travel with their values: (NaN, 1, 3) with marks (9, 1, 3) becomes (3, 1, NaN) with (3, 1,
// 9). A short mark list is first filled with zeros, so (4) becomes (4, 0, 0) and, after sorting
// (1, 2, 3) downwards, (0, 0, 4). Equal values and several NaNs keep their order.
const std::vector<MarksCase> kMarks = {
    {"three_values", {1, 3, 2}, {0, 1, 1}, {3, 2, 1}, {1, 1, 0}},
    {"equal_values_keep_order", {2, 2}, {5, 7}, {2, 2}, {5, 7}},
    {"nan_first_goes_last", {kNaN, 1, 3}, {9, 1, 3}, {3, 1, kNaN}, {3, 1, 9}},
    {"nan_in_middle", {2, kNaN, 5}, {2, 9, 5}, {5, 2, kNaN}, {5, 2, 9}},
    {"all_nan", {kNaN, kNaN}, {1, 2}, {kNaN, kNaN}, {1, 2}},
    {"marks_grown_with_zero", {1, 2, 3}, {4}, {3, 2, 1}, {0, 0, 4}},
};

class OrderWithMarks : public ::testing::TestWithParam<MarksCase> {};
TEST_P(OrderWithMarks, SortsDescendingWithMarks) {
  const MarksCase& c = GetParam();
  RCV values = vec(c.values);
  AB_UM<unsigned int, unsigned int> marks;
  for (unsigned m : c.marks) marks.AddF(m);
  order_princ_values(values, marks);
  ASSERT_EQ(marks.GetSize(), static_cast<int>(c.sorted.size()));
  for (int i = 1; i <= values.rows(); ++i) {
    // NaN is not equal to itself, so EXPECT_EQ would fail even on the right result.
    if (std::isnan(c.sorted[i - 1]))
      EXPECT_TRUE(std::isnan(values(i))) << i;
    else
      EXPECT_EQ(values(i), c.sorted[i - 1]) << i;
    EXPECT_EQ(marks(i), c.sorted_marks[i - 1]) << i;
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, OrderWithMarks, ::testing::ValuesIn(kMarks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OrderPrincValues, ColumnsFollowValuesAndTripleBecomesRightHanded) {
  // Values (1, 3, 2) on the axes x, y, z: sorted (3, 2, 1) with columns y, z, x, which is
  // right-handed already.
  RM vectors(UNIT_MATRIX, "DIMENSION", 3);
  RCV values = vec({1, 3, 2});
  order_princ_values(vectors, values);
  EXPECT_TRUE(vectors == mat3({0, 0, 1, 1, 0, 0, 0, 1, 0}));
  // A left-handed triple (x, y, -z) in order: column 2 is negated.
  RM left = mat3({1, 0, 0, 0, 1, 0, 0, 0, -1});
  // The values are already in order, so the change of sign comes from the handedness step alone.
  // With -y as second column, x times -y gives -z, which is the third column.
  RCV v2 = vec({3, 2, 1});
  order_princ_values(left, v2);
  EXPECT_TRUE(left == mat3({1, 0, 0, 0, -1, 0, 0, 0, -1}));
  EXPECT_EQ(det3(left), 1.0);
}

// The columns have lengths 2, 3 and 0. The first two are scaled to 1, while the zero column must
// be left out of the scaling, as dividing by its length would give NaN.
TEST(OrderPrincValues, ColumnsAreNormalisedAndZeroColumnKept) {
  RM vectors = mat3({2, 0, 0, 0, 0, 0, 0, 0, 0});
  vectors(2, 2) = 3.0;
  RCV values = vec({5, 4, 1});
  order_princ_values(vectors, values);
  EXPECT_EQ(vectors(1, 1), 1.0);
  EXPECT_EQ(vectors(2, 2), 1.0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(vectors(i, 3), 0.0);
}

TEST(OrderPrincValues, NaNValueWithColumnsTerminates) {
  RM vectors(UNIT_MATRIX, "DIMENSION", 3);
  RCV values = vec({kNaN, 2, 7});
  // The order 7, 2, NaN puts the axes as z, y, x, which is left-handed. The second column is
  // therefore negated, and the determinant is exactly 1.
  order_princ_values(vectors, values);
  EXPECT_EQ(values(1), 7.0);
  EXPECT_EQ(values(2), 2.0);
  EXPECT_TRUE(std::isnan(values(3)));
  EXPECT_EQ(vectors(3, 1), 1.0);
  EXPECT_NEAR(det3(vectors), 1.0, 0.0);
}

RM rotation_about_x(double a) { return mat3({1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}); }
RM rotation_about_z(double a) { return mat3({std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}); }

// Holds F = V R from the left and F = R2 U from the right decomposition. Mind the argument order:
// the left call returns the stretch before the rotation, the right call the rotation before the
// stretch. The members are 3 x 3, so a plane F has to call the functions directly.
struct Polar {
  RM V{3, 3}, R{3, 3}, R2{3, 3}, U{3, 3};
  explicit Polar(const RM& F) {
    left_polar_decomposition(F, V, R, 0);
    right_polar_decomposition(F, R2, U);
  }
};

TEST(PolarDecomposition, RotationHasUnitStretch) {
  const RM Q = rotation_about_z(0.5);
  const Polar p(Q);
  const RM I(UNIT_MATRIX, "DIMENSION", 3);
  expect_matrix_near(p.V, I, 1e-14, "V");
  expect_matrix_near(p.U, I, 1e-14, "U");
  expect_matrix_near(p.R, Q, 1e-14, "R left");
  expect_matrix_near(p.R2, Q, 1e-14, "R right");
}

TEST(PolarDecomposition, DiagonalStretchHasNoRotation) {
  // A symmetric matrix with positive eigenvalues is its own stretch, on either side.
  const RM F = mat3({2, 0, 0, 0, 3, 0, 0, 0, 4});
  const Polar p(F);
  expect_matrix_near(p.V, F, 1e-14, "V");
  expect_matrix_near(p.U, F, 1e-14, "U");
  const RM I(UNIT_MATRIX, "DIMENSION", 3);
  expect_matrix_near(p.R, I, 1e-14, "R left");
  expect_matrix_near(p.R2, I, 1e-14, "R right");
}

// F = Q S with a stretch S that does not commute with Q: the decomposition is unique, so
// R = Q, U = S and V = Q S Q^T.
TEST(PolarDecomposition, RotatedNonCommutingStretch) {
  const RM Q = rotation_about_x(0.7);
  // S is symmetric and positive definite: its upper block has determinant 2 - 0.25 = 1.75 and the
  // last entry is 1.5. Without this it could not be the stretch of F.
  const RM S = mat3({2, 0.5, 0, 0.5, 1, 0, 0, 0, 1.5});
  RM F(3, 3), QS(3, 3), V(3, 3);
  multiplication(Q, S, F);
  multiplication(Q, S, QS);
  // The second factor enters transposed, so this forms (Q S) Q^T.
  multiplication_transp(QS, Q, V);
  const Polar p(F);
  expect_matrix_near(p.R, Q, 1e-13, "R left");
  expect_matrix_near(p.R2, Q, 1e-13, "R right");
  expect_matrix_near(p.U, S, 1e-13, "U");
  expect_matrix_near(p.V, V, 1e-13, "V");
  // These products test the factors against each other and against F, without using the expected Q
  // and S.
  RM RRt(3, 3), VR(3, 3), RU(3, 3);
  multiplication_transp(p.R, p.R, RRt);
  multiplication(p.V, p.R, VR);
  multiplication(p.R2, p.U, RU);
  expect_matrix_near(RRt, RM(UNIT_MATRIX, "DIMENSION", 3), 1e-14, "R R^T");
  expect_matrix_near(VR, F, 1e-13, "V R");
  expect_matrix_near(RU, F, 1e-13, "R U");
}

TEST(PolarDecomposition, PlaneCase) {
  // F = rotation(0.3) * diag(2, 0.5) in 2D.
  const double c = std::cos(0.3), s = std::sin(0.3);
  RM F(2, 2);
  // Column 1 of the rotation is scaled by 2 and column 2 by 0.5, as the diagonal matrix stands on
  // the right.
  F(1, 1) = 2 * c, F(1, 2) = -0.5 * s, F(2, 1) = 2 * s, F(2, 2) = 0.5 * c;
  RM V(2, 2), R(2, 2);
  left_polar_decomposition(F, V, R, 0);
  EXPECT_NEAR(R(1, 1), c, 1e-14);
  EXPECT_NEAR(R(2, 1), s, 1e-14);
  EXPECT_NEAR(R(1, 2), -s, 1e-14);
}

// A singular F gives a finite R (pseudo-inverse of the stretch on its range).
TEST(PolarDecomposition, SingularMatrixGivesFiniteResult) {
  // F is symmetric with eigenvalues 1, 0 and 2, so V equals F. R is not unique along the second
  // axis, which is why its entries are tested just for being finite.
  const RM F = mat3({1, 0, 0, 0, 0, 0, 0, 0, 2});
  const Polar p(F);
  for (const double x : p.R) EXPECT_TRUE(std::isfinite(x));
  expect_matrix_near(p.V, F, 1e-14, "V");
}

TEST(PolarDecomposition, NonSquareMatrixRaises303) {
  // V and R have the shapes that F = V R would need, which leaves the non-square F as the reason
  // for the assertion.
  RM F(2, 3), V(2, 2), R(2, 3);
  EXPECT_TRUE(zk_mat_test::is_assertion(zk_mat_test::raised_by([&] { left_polar_decomposition(F, V, R, 0); }), "0"));
}

}  // namespace
