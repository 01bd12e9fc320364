// Tensor vectors: invariants and their gradients, change of axes, principal values and
// directions, conversions, component access and class records.
#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "MaterialTestSupport.h"
#include "ZKTensorV/ZKTensorV.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"

namespace {

using zk_mat_test::is_assertion;
using zk_mat_test::raised_by;

// The parameters are the number of normal and of shear components, and their sum is the length: 1,
// 3, 4 and 6. Components are stored as 11, 22, 33, 12, 23, 13, leaving out what a shape lacks, so
// the shear 12 is component 3 of T21 but component 4 of T31 and T33.
typedef ZKTensorV<1, 0> T10;
typedef ZKTensorV<2, 1> T21;
typedef ZKTensorV<3, 1> T31;
typedef ZKTensorV<3, 3> T33;

const double kPi = 3.141592653589793;

template <class T>
T tensor(std::vector<double> c) {
  // A new tensor is zero, so a short list leaves the remaining components at zero. The list must
  // not be longer than the tensor.
  T t;
  for (int i = 1; i <= static_cast<int>(c.size()); ++i) t(i) = c[i - 1];
  return t;
}

// The unnamed namespace keeps this apart from the function of the same name in
// TensorPolarTest.cpp.
double det3(const RM& v) {
  return v(1, 1) * (v(2, 2) * v(3, 3) - v(3, 2) * v(2, 3)) - v(1, 2) * (v(2, 1) * v(3, 3) - v(3, 1) * v(2, 3)) +
         v(1, 3) * (v(2, 1) * v(3, 2) - v(3, 1) * v(2, 2));
}

TEST(TensorV, NewTensorsAreZero) {
  T10 a;
  T21 b;
  T31 c;
  T33 d;
  EXPECT_EQ(a.rows(), 1);
  EXPECT_EQ(b.rows(), 3);
  EXPECT_EQ(c.rows(), 4);
  EXPECT_EQ(d.rows(), 6);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(d(i), 0.0);
  EXPECT_EQ(d.I1(), 0.0);
  EXPECT_EQ(d.J2(), 0.0);
  EXPECT_EQ(d.J3(), 0.0);
  // Packs both shape numbers into one value, so 31 stands for three normal components and one
  // shear.
  EXPECT_EQ((T10::dim() * 10 + T10::num_shear()), 10);
  EXPECT_EQ((T21::dim() * 10 + T21::num_shear()), 21);
  EXPECT_EQ((T31::dim() * 10 + T31::num_shear()), 31);
  EXPECT_EQ((T33::dim() * 10 + T33::num_shear()), 33);
}

// Hand values: I2 of (1,0,1) = 0 - 1; J2 = (1 + 3)/3; I3 of (1,2,3,1) = 3 (2 - 1);
// s11 = 3 alone: J2 = 9/3, J3 = 2/27 * 27.
TEST(TensorV, Invariants) {
  // The third value is the shear 12, so I2 = 1 * 0 - 1 * 1, and J2 = (1 + 0 - 0)/3 + 1 = 4/3.
  const T21 p = tensor<T21>({1, 0, 1});
  EXPECT_DOUBLE_EQ(p.I2(), -1.0);
  EXPECT_DOUBLE_EQ(p.J2(), 4.0 / 3.0);
  EXPECT_DOUBLE_EQ(tensor<T31>({1, 2, 3, 1}).I3(), 3.0);
  const T10 u = tensor<T10>({3});
  EXPECT_DOUBLE_EQ(u.J2(), 3.0);
  EXPECT_DOUBLE_EQ(u.J3(), 2.0);
  // Equal normal components without shear have a zero deviator, so both J2 and J3 vanish.
  const T33 h = tensor<T33>({2, 2, 2, 0, 0, 0});
  EXPECT_EQ(h.J2(), 0.0);
  EXPECT_NEAR(h.J3(), 0.0, 1e-14);
  // The full determinant: (1,2,3, 0.5,0.25,0.1).
  const T33 g = tensor<T33>({1, 2, 3, 0.5, 0.25, 0.1});
  // In the order of the terms: the product of the normals, twice the product of the shears, then
  // each normal times the square of the shear between the other two axes, such as s11 * s23^2 = 1
  // * 0.0625.
  EXPECT_DOUBLE_EQ(g.I3(), 6 + 2 * 0.5 * 0.25 * 0.1 - 1 * 0.0625 - 2 * 0.01 - 3 * 0.25);
}

// grad_J2, grad_J3, grad_I1 and grad_I3 are the derivatives with respect to the stored
// components (a shear standing for both entries); checked by central differences.
template <class T>
void expect_gradients_match_differences(const std::vector<double>& c) {
  const T t = tensor<T>(c);
  // Pairs each gradient with the invariant it belongs to through member pointers, so that one loop
  // serves them all.
  struct Grad {
    const char* name;
    void (T::*grad)(T&) const;
    double (T::*value)() const;
  };
  const Grad grads[] = {{"I1", &T::grad_I1, &T::I1}, {"I3", &T::grad_I3, &T::I3}, {"J2", &T::grad_J2, &T::J2},
                        {"J3", &T::grad_J3, &T::J3}};
  for (const Grad& g : grads) {
    T grad;
    (t.*g.grad)(grad);
    for (int k = 1; k <= T::number_of_components; ++k) {
      // The truncation error of a central difference falls with h^2 and rounding adds about 1e-16
      // / h, so both stay far below the tolerance of 1e-6.
      const double h = 1e-6;
      // Both copies are made anew for each component, so just one component differs from t at a
      // time.
      T up(t), down(t);
      up(k) += h;
      down(k) -= h;
      // Moving a shear moves both of its matrix entries, which brings in a factor 2: for T21 with
      // s12 = 0.7, J2 contains s12^2 and its derivative is 1.4.
      const double fd = ((up.*g.value)() - (down.*g.value)()) / (2 * h);
      EXPECT_NEAR(grad(k), fd, 1e-6) << g.name << " component " << k;
    }
  }
}

// I2 is not in this comparison because grad_I2 does not belong to the value I2() returns: for (1,
// 0, 1) that value is -1, while half the sum of the squares is 1.5.
TEST(TensorV, GradientsAreDerivativesOfTheInvariants) {
  expect_gradients_match_differences<T10>({3});
  expect_gradients_match_differences<T21>({1, -2, 0.7});
  expect_gradients_match_differences<T31>({1, -2, 0.5, 0.7});
  expect_gradients_match_differences<T33>({1, -2, 0.5, 0.7, -0.3, 0.4});
}

// grad_I2 is the derivative of half the sum of the squares of the nine entries.
TEST(TensorV, GradI2IsTheComponentsWithDoubledShears) {
  const T33 t = tensor<T33>({1, 2, 3, 4, 5, 6});
  T33 g;
  t.grad_I2(g);
  const double expected[6] = {1, 2, 3, 8, 10, 12};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(g(k), expected[k - 1]);
  T33 zero_grad;
  // J1 is the trace of the deviator and zero for every tensor, hence the zero gradient.
  t.grad_J1(zero_grad);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(zero_grad(k), 0.0);
}

TEST(TensorV, TransformationMatrices) {
  T33 s = tensor<T33>({1, 2, 3, 4, 5, 6});
  RM identity(UNIT_MATRIX, "DIMENSION", 3);
  RM Q(6, 6);
  s.build_transformation(identity, Q);
  EXPECT_TRUE(Q == RM(UNIT_MATRIX, "DIMENSION", 6));
  // Rows (0,1,0), (-1,0,0), (0,0,1): (s11..s13) -> (s22, s11, s33, -s12, -s13, s23).
  RM T(3, 3);
  // Setting three entries is enough because the new matrix starts at zero. The first new axis is
  // the old y and the second is -x: s11' = s22 = 2, s12' = -s12 = -4, s23' = -s13 = -6 and s13' =
  // s23 = 5.
  T(1, 2) = 1, T(2, 1) = -1, T(3, 3) = 1;
  s.build_transformation(T, Q);
  RM rotated(6, 1);
  // A tensor vector can be passed as a matrix of one column.
  multiplication(Q, s, rotated);
  const double expected[6] = {2, 1, 3, -4, -6, 5};
  for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(rotated(k, 1), expected[k - 1]) << k;
  T10 u = tensor<T10>({5});
  RM Tu(1, 1), Qu(1, 1);
  Tu(1, 1) = -1;
  u.build_transformation(Tu, Qu);
  // In one dimension Q takes over the entry of T itself, so -1 stays -1.
  EXPECT_EQ(Qu(1, 1), -1.0);
}

// Q times the components equals the components of T S T^T, for each shape with the
// block of a general rotation that the shape reads.
template <class T>
void expect_transformation_is_T_S_Tt(const std::vector<double>& c, const RM& rot) {
  // Compares two routes to the rotated tensor: the component matrix Q applied to the stored
  // vector, and the matrix product T S T^T of the full form. The second uses neither Q nor the
  // component order used to build it.
  T s = tensor<T>(c);
  RM Q(T::number_of_components, T::number_of_components);
  s.build_transformation(rot, Q);
  RM q(T::number_of_components, 1);
  multiplication(Q, s, q);
  RM S, TS(3, 3), TSTt(3, 3);
  // The empty S is given the size of the tensor, n x n, by the conversion.
  s.convert_to(S);
  const int n = T::dim();
  RM Tn(n, n);
  // Takes the upper left n x n block of the rotation, which for T21 is its 2 x 2 part.
  extraction(rot, 1, 1, Tn);
  TS.resize(n, n);
  TSTt.resize(n, n);
  multiplication(Tn, S, TS);
  multiplication_transp(TS, Tn, TSTt);
  // Matrix row and column of the six components in storage order: 11, 22, 33, 12, 23, 13.
  const int pi[6] = {1, 2, 3, 1, 2, 1}, pj[6] = {1, 2, 3, 2, 3, 3};
  for (int k = 1; k <= T::number_of_components; ++k) {
    // Maps a component of a shorter shape to its place among the six. For T21, k = 3 gives 3 + (3
    // - 2) = 4, the entry (1, 2); for T31, k = 4 gives 4 as well.
    const int g = k <= n ? k : 3 + (k - n);
    EXPECT_NEAR(q(k, 1), TSTt(pi[g - 1], pj[g - 1]), 1e-12) << "component " << k;
  }
}

TEST(TensorV, TransformationGivesRotatedTensor) {
  // Rotation about (1,2,2)/3 by 0.7 rad (Rodrigues), rows as the new axes.
  const double a = 0.7, c = std::cos(a), s = std::sin(a);
  // The axis must have unit length: (1 + 4 + 4)/9 = 1. Otherwise the matrix built from it would
  // not be a rotation.
  const double n[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
  RM rot(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) rot(i, j) = (i == j ? c : 0.0) + (1 - c) * n[i - 1] * n[j - 1];
  // Adds the skew part, sin(a) times the cross-product matrix of the axis, to the symmetric part
  // filled in above.
  rot(1, 2) -= s * n[2], rot(2, 1) += s * n[2];
  rot(1, 3) += s * n[1], rot(3, 1) -= s * n[1];
  rot(2, 3) -= s * n[0], rot(3, 2) += s * n[0];
  // The third axis stays fixed, so no 13 or 23 shear arises. The shapes with a single shear could
  // not store one.
  RM planar(3, 3);
  planar(1, 1) = std::cos(0.3), planar(1, 2) = std::sin(0.3), planar(2, 1) = -std::sin(0.3),
            planar(2, 2) = std::cos(0.3), planar(3, 3) = 1;
  expect_transformation_is_T_S_Tt<T33>({1, -2, 0.5, 0.7, -0.3, 0.4}, rot);
  expect_transformation_is_T_S_Tt<T31>({1, -2, 0.5, 0.7}, planar);
  expect_transformation_is_T_S_Tt<T21>({1, -2, 0.7}, planar);
}

// Expected values are in descending order. The angle, in radians from the first axis, gives the
// first direction, and the second lies pi/2 further on.
struct Princ2DCase {
  const char* name;
  std::vector<double> components;
  double v1, v2;      // principal values
  double angle;       // of the first direction
};
void PrintTo(const Princ2DCase& c, std::ostream* os) { *os << c.name; }

// (1,1,+-0.2): d = 0 < tol |g| -> pi/4; the negative shear swaps to 3 pi/4.
// (1,3,0): atan2(0,-2)/2 = pi/2 with no swap. Zero: angle 0.
const std::vector<Princ2DCase> kPrinc2D = {
    {"equal_normals_positive_shear", {1, 1, 0.2}, 1.2, 0.8, kPi / 4},
    {"equal_normals_negative_shear", {1, 1, -0.2}, 1.2, 0.8, 3 * kPi / 4},
    {"larger_second_normal", {1, 3, 0}, 3, 1, kPi / 2},
    {"zero_tensor", {0, 0, 0}, 0, 0, 0},
};

class Princ2D : public ::testing::TestWithParam<Princ2DCase> {};
TEST_P(Princ2D, ValuesAndDirections) {
  const Princ2DCase& c = GetParam();
  const T21 t = tensor<T21>(c.components);
  RM vectors(2, 2);
  RCV values(2);
  EXPECT_EQ(t.princ_vectors_values(vectors, values), 0.0);
  // With equal normals the values are 1 + 0.2 and 1 - 0.2 for either sign of the shear. Only the
  // direction of the larger one changes, from pi/4 to 3 pi/4.
  EXPECT_NEAR(values(1), c.v1, 1e-15);
  EXPECT_NEAR(values(2), c.v2, 1e-15);
  EXPECT_DOUBLE_EQ(vectors(1, 1), std::cos(c.angle));
  EXPECT_DOUBLE_EQ(vectors(2, 1), std::sin(c.angle));
  // The expected entries use cos and sin of the same angles, so the tiny remainder of cos(pi/2)
  // appears on both sides.
  EXPECT_DOUBLE_EQ(vectors(1, 2), std::cos(c.angle + kPi / 2));
  EXPECT_DOUBLE_EQ(vectors(2, 2), std::sin(c.angle + kPi / 2));
}
INSTANTIATE_TEST_SUITE_P(Cases, Princ2D, ::testing::ValuesIn(kPrinc2D),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TensorVPrincipal, ZeroPlaneTensorDirectionsAreTheAxes) {
  RM vectors(2, 2);
  RCV values(2);
  T21().princ_vectors_values(vectors, values);
  EXPECT_EQ(vectors(1, 1), 1.0);
  EXPECT_EQ(vectors(2, 1), 0.0);
  // The second direction is computed from the angle pi/2, whose cosine in double precision is this
  // number and not 0. A version that wrote the axes directly would fail here.
  EXPECT_EQ(vectors(1, 2), 6.123233995736766e-17);
  EXPECT_EQ(vectors(2, 2), 1.0);
}

TEST(TensorVPrincipal, OneDimensional) {
  RM vectors(1, 1);
  RCV values(1);
  tensor<T10>({-4}).princ_vectors_values(vectors, values);
  EXPECT_EQ(values(1), -4.0);
  EXPECT_EQ(vectors(1, 1), 1.0);
}

// Checks S v_k = lambda_k v_k, descending values, unit orthogonal right-handed columns.
template <class T>
void expect_principal_triad(const T& t, const std::vector<double>& expected_values, double tol = 1e-12) {
  // An eigenvector is fixed only up to its sign, and with a double value not even that far. The
  // checks therefore use the properties of the triad and compare no direction with an expected
  // one.
  RM vectors(3, 3);
  RCV values(3);
  t.princ_vectors_values(vectors, values);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(values(k), expected_values[k - 1], tol) << "value " << k;
  RM S;
  // The conversion runs on a copy because t is const.
  T copy(t);
  copy.convert_to(S);
  S.resize_copy(3, 3);
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) {
      double sv = 0.0;
      for (int j = 1; j <= 3; ++j) sv += S(i, j) * vectors(j, k);
      EXPECT_NEAR(sv, values(k) * vectors(i, k), tol) << "column " << k << " row " << i;
    }
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) {
      double dot = 0.0;
      for (int i = 1; i <= 3; ++i) dot += vectors(i, a) * vectors(i, b);
      EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12) << a << "," << b;
    }
  // Orthogonality alone would also accept a left-handed triad; the determinant rules it out.
  EXPECT_NEAR(det3(vectors), 1.0, 1e-12);
}

TEST(TensorVPrincipal, PlaneStrainOrdersOutOfPlaneValue) {
  // In-plane pass: angle pi/2, (3, 1); with s33 = 2 the order is (3, 2, 1) and the second
  // direction is the third axis.
  RM vectors(3, 3);
  RCV values(3);
  tensor<T31>({1, 3, 2, 0}).princ_vectors_values(vectors, values);
  EXPECT_EQ(values(1), 3.0);
  EXPECT_EQ(values(2), 2.0);
  EXPECT_EQ(values(3), 1.0);
  // The third axis may come with either sign, since the right-handed order may need one column
  // negated.
  EXPECT_NEAR(std::fabs(vectors(3, 2)), 1.0, 1e-15);
  EXPECT_NEAR(det3(vectors), 1.0, 1e-15);
  expect_principal_triad(tensor<T31>({1, 3, 2, 0}), {3, 2, 1});
  expect_principal_triad(tensor<T31>({2, 2, 5, 1}), {5, 3, 1});
}

// The sums of the values match the traces: 5 + 3 + 1 = 2 + 2 + 5 and 6 + 3 + 3 = 4 + 4 + 4. For
// the double value 3 any pair of orthogonal directions normal to (1, 1, 1) is valid.
TEST(TensorVPrincipal, ThreeDimensional) {
  // The (1,2) block (2 1 / 1 2) has 3 and 1; zz = 5.
  expect_principal_triad(tensor<T33>({2, 2, 5, 1, 0, 0}), {5, 3, 1});
  // (4 1 1 / 1 4 1 / 1 1 4): 6 along (1,1,1), 3 twice. The closed-form solver resolves a
  // double root to about the square root of the machine precision.
  expect_principal_triad(tensor<T33>({4, 4, 4, 1, 1, 1}), {6, 3, 3}, 1e-7);
  // Diagonal in reverse order: the columns are permuted axes.
  expect_principal_triad(tensor<T33>({-1, 0.5, 7, 0, 0, 0}), {7, 0.5, -1});
}

TEST(TensorVPrincipal, ZeroTensorGivesIdentityDirections) {
  RM vectors(3, 3);
  RCV values(3);
  // The zero tensor must overwrite both outputs too; an early return that skipped them would leave
  // the nines.
  vectors = 9.0;  // what a previous user left
  values = 9.0;
  T33().princ_vectors_values(vectors, values);
  EXPECT_TRUE(vectors == RM(UNIT_MATRIX, "DIMENSION", 3));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(values(k), 0.0);
}

TEST(TensorV, Conversions) {
  // (1, 2, 3) plane stress into a 3 x 3 matrix: rows (1 3 0), (3 2 0), (0 0 0).
  T21 p = tensor<T21>({1, 2, 3});
  RM M(3, 3);
  // The target keeps its larger size, and the row and column that the plane tensor lacks must be
  // set to zero and not left at 5.
  M = 5.0;
  p.convert_to(M);
  const double expected[3][3] = {{1, 3, 0}, {3, 2, 0}, {0, 0, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(M(i, j), expected[i - 1][j - 1]);
  RM small(1, 1);
  // A target that is too small is resized to the dimension of the tensor, here 2 x 2.
  p.convert_to(small);
  EXPECT_EQ(small.rows(), 2);
  EXPECT_EQ(small.columns(), 2);
  RM none;
  T10 u = tensor<T10>({4});
  u.convert_to(none);
  EXPECT_EQ(none.rows(), 1);
  EXPECT_EQ(none(1, 1), 4.0);

  // convert_from tells the layout of the source by its length: 3 is (11, 22, 12), 4 is (11, 22,
  // 33, 12), and 6 is the full order. Components the target lacks are dropped, those the source
  // lacks become zero.
  const RCV four(4, std::vector<double>{1, 2, 3, 4}.data());
  T33 full;
  full.convert_from(four);
  const double full_expected[6] = {1, 2, 3, 4, 0, 0};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(full(k), full_expected[k - 1]);
  T21 plane;
  plane.convert_from(four);
  EXPECT_EQ(plane(1), 1.0);
  EXPECT_EQ(plane(2), 2.0);
  EXPECT_EQ(plane(3), 4.0);
  const RCV six(6, std::vector<double>{1, 2, 3, 4, 5, 6}.data());
  plane.convert_from(six);
  EXPECT_EQ(plane(3), 4.0);
  const RCV three(3, std::vector<double>{1, 2, 3}.data());
  // The third value of a plane source is the shear, so it moves to component 4 and s33 becomes 0.
  // The 3 and 4 left by the earlier conversion are replaced.
  full.convert_from(three);
  const double from_plane[6] = {1, 2, 0, 3, 0, 0};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(full(k), from_plane[k - 1]);
  full.convert_from(RCV());
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(full(k), 0.0);
}

TEST(TensorV, TimesVector) {
  const T33 t = tensor<T33>({1, 2, 3, 4, 5, 6});
  const RCV v(3, std::vector<double>{1, -1, 2}.data());
  RCV w(3);
  t.times_vector(v, w);
  // (1 4 6 / 4 2 5 / 6 5 3) (1, -1, 2).
  EXPECT_EQ(w(1), 1 - 4 + 12.0);
  EXPECT_EQ(w(2), 4 - 2 + 10.0);
  EXPECT_EQ(w(3), 6 - 5 + 6.0);
  const T31 q = tensor<T31>({1, 2, 3, 4});
  // The missing shears count as zero, so the third entry is s33 * 2 = 6. The vector w still holds
  // the previous product and must be overwritten, not added to.
  q.times_vector(v, w);
  EXPECT_EQ(w(1), 1 - 4.0);
  EXPECT_EQ(w(2), 4 - 2.0);
  EXPECT_EQ(w(3), 6.0);
}

TEST(TensorV, MissingComponentsRaise303Val) {
  T21 p;
  T10 u;
  const T21& cp = p;
  // The writing access is listed too: t23() raises before there is anything to assign to.
  const std::vector<std::function<void()>> calls = {
      [&] { p.t33(); }, [&] { u.t12(); }, [&] { (void)cp.t33(); }, [&] { p.t23() = 1.0; }, [&] { p.report_assert(0); }};
  for (const auto& call : calls) {
    const auto r = raised_by(call);
    EXPECT_TRUE(is_assertion(r, "val")) << r.text;
    EXPECT_NE(r.text.find("file: Include/ZKTensorV/ZKTensorV"), std::string::npos) << r.text;
  }
  // The const and the non-const accessor report different source lines, so the text shows which of
  // the two raised.
  EXPECT_NE(raised_by([&] { p.t33(); }).text.find("Source line: 151"), std::string::npos);
  EXPECT_NE(raised_by([&] { (void)cp.t33(); }).text.find("Source line: 154"), std::string::npos);
  EXPECT_EQ(p.report_assert(1), 0.0);
  EXPECT_EQ(cp.report_assert(1), 0.0);
  // The accessor returns a reference to the stored component, number 3 in the plane shape.
  p.t12() = 2.5;
  EXPECT_EQ(p(3), 2.5);
  T33 d;
  d.t13() = 7.0;
  EXPECT_EQ(d(6), 7.0);
}

TEST(TensorV, AssignmentFromMatrix) {
  T33 t = tensor<T33>({1, 2, 3, 4, 5, 6});
  RM column(2, 1);
  column(1, 1) = 9.0;
  // Assigning a one-column matrix takes over its size, so this tensor has two components
  // afterwards and not six.
  t = column;
  EXPECT_EQ(t.rows(), 2);
  EXPECT_EQ(t(1), 9.0);
  T33 kept = tensor<T33>({1, 2, 3, 4, 5, 6});
  // More than one column is refused before anything is written, so the target keeps its size and
  // values.
  EXPECT_EQ(raised_by([&] { kept = RM(6, 2); }).number, 303);
  EXPECT_EQ(kept.rows(), 6);
  EXPECT_EQ(kept(6), 6.0);
}

TEST(TensorV, DataItemsAndClassRecords) {
  const T33 t;
  EXPECT_EQ(t.data_format(), 3u);
  EXPECT_EQ(T10().data_format(), 3u);
  EXPECT_STREQ(t.description().GetString(), "Tensor");
  // Labels count from 1, so both 0 and one past the last component give "None".
  EXPECT_STREQ(t.item_label(0).GetString(), "None");
  EXPECT_STREQ(t.item_label(7).GetString(), "None");
  EXPECT_STREQ(t.item_label(5).GetString(), "t23");
  EXPECT_STREQ(T31().item_label(4).GetString(), "t12");
  EXPECT_STREQ(T21().item_label(3).GetString(), "t12");
  EXPECT_STREQ(T21().item_label(4).GetString(), "None");

  struct Named {
    const char* name;
    int length;
  };
  // The class records are looked up by these exact strings, so the spelling and spacing matter. An
  // object made from a record must have the length of its shape.
  for (Named n : {Named{"class ZKTensorV<1,0>", 1}, Named{"class ZKTensorV<2,1>", 3},
                  Named{"class ZKTensorV<3,1>", 4}, Named{"class ZKTensorV<3,3>", 6}}) {
    CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(n.name, 1);
    ASSERT_NE(record, nullptr) << n.name;
    EXPECT_EQ(record->m_wSchema, 1u);
    EXPECT_EQ(record->m_pfnGetBaseClass(), RCVD::GetThisClass());
    ZKObject* made = ZKObject::create_default_object(record);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), record);
    EXPECT_EQ(dynamic_cast<RCVD*>(made)->rows(), n.length);
    // The created object belongs to the caller.
    delete made;
  }
}

// An archived owning pointer restores the same shape from its class name.
TEST(TensorV, ArchiveKeepsShapesApart) {
  // Both pointers have the base type, so nothing in their declaration tells the loader which shape
  // to create.
  Op_UM<ZKObject*> plane, full;
  plane = new T31(tensor<T31>({1, 2, 3, 4}));
  full = new T33(tensor<T33>({1, 2, 3, 4, 5, 6}));
  const auto bytes = zk_mat_test::store([&](CArchive& ar) {
    plane.Serialize(ar);
    full.Serialize(ar);
  });
  Op_UM<ZKObject*> plane_back, full_back;
  zk_mat_test::load(bytes, [&](CArchive& ar) {
    plane_back.Serialize(ar);
    full_back.Serialize(ar);
  });
  // The inner cast takes the raw pointer out of the owner, which keeps ownership. The outer one
  // gives null if another shape was restored.
  T31* p = dynamic_cast<T31*>(static_cast<ZKObject*>(plane_back));
  T33* f = dynamic_cast<T33*>(static_cast<ZKObject*>(full_back));
  ASSERT_NE(p, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(p->rows(), 4);
  EXPECT_EQ((*p)(4), 4.0);
  EXPECT_EQ((*f)(6), 6.0);
}

// One thread asking twice for a scratch slot gets the same object with its content; another
// thread gets its own.
TEST(TensorV, ScratchSlotsArePerThread) {
  get_TLS_Global_ObjectPtrHeap().set_containers(2, 340);
  // The arguments are the slot number and a thread number counted from 1. The same pair gives the
  // same object, so content from an earlier use is still in it and a user has to set what it
  // reads.
  RM* first = ZKTLSGlobalObjectPtr<RM>::get(295, 1);
  first->resize(2, 2);
  (*first)(1, 1) = 4.0;
  RM* again = ZKTLSGlobalObjectPtr<RM>::get(295, 1);
  EXPECT_EQ(first, again);
  EXPECT_EQ((*again)(1, 1), 4.0);
  RM* other = ZKTLSGlobalObjectPtr<RM>::get(295, 2);
  EXPECT_NE(first, other);
  // A 3D principal-value computation refills the slot completely.
  RM vectors(3, 3);
  RCV values(3);
  tensor<T33>({1, 0, 0, 0, 0, 0}).princ_vectors_values(vectors, values);
  EXPECT_EQ(values(1), 1.0);
  // grad_J3 and the 3D principal values run on two element-loop threads at once.
  const T33 t = tensor<T33>({1, -2, 0.5, 0.7, -0.3, 0.4});
  // One result for each thread, so the threads share nothing but the constant tensor. The
  // comparison at the end needs both of them to run, as an unused g[1] would stay zero.
  T33 g[2];
  double largest[2] = {0, 0};
#pragma omp parallel num_threads(2)
  {
    const int k = my_omp_get_thread_num();
    // Keeps the index within the two-element arrays.
    if (k < 2) {
      // Many repeats give the two threads time to overlap inside the function.
      for (int repeat = 0; repeat < 200; ++repeat) t.grad_J3(g[k]);
      RM v(3, 3);
      RCV e(3);
      t.princ_vectors_values(v, e);
      largest[k] = e(1);
    }
  }
  // Both threads do the same arithmetic on the same input, so the results must agree exactly.
  // Scratch storage shared between them could mix their intermediate values.
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(g[0](k), g[1](k));
  EXPECT_EQ(largest[0], largest[1]);
}

}  // namespace
