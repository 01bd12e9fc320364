// The vector, matrix and frame routines of the degenerated shell on vector arrays of
// three-component columns, and the nodal frames and thicknesses from pairs of face points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZKIsoIdealisation/ZKCppAhmadElementIdeal.h"
#include "ZKRaised.h"

namespace {

typedef ZKCppAhmadElementIdeal A;
constexpr double kTol = 1e-12;
const char kName[] = "shell_test";
constexpr uint64_t kLength = sizeof(kName) - 1;

// Columns of three components, 1-based as the routines count them.
struct Columns {
  std::vector<double> v;
  explicit Columns(int n) : v(static_cast<size_t>(3 * n), 0.0) {}
  void set(int c, double x, double y, double z) {
    v[static_cast<size_t>(3 * (c - 1))] = x, v[static_cast<size_t>(3 * (c - 1) + 1)] = y,
                                 v[static_cast<size_t>(3 * (c - 1) + 2)] = z;
  }
  double at(int c, int i) const { return v[static_cast<size_t>(3 * (c - 1) + i - 1)]; }
  double* data() { return v.data(); }
};

void expect_column(const Columns& V, int c, double x, double y, double z, const char* what) {
  EXPECT_NEAR(V.at(c, 1), x, kTol) << what;
  EXPECT_NEAR(V.at(c, 2), y, kTol) << what;
  EXPECT_NEAR(V.at(c, 3), z, kTol) << what;
}

TEST(AhmadShellRoutines, VectorOperations) {
  Columns V(4);
  V.set(1, 3, 0, 4);
  V.set(2, 1, 2, 3);
  double S = 0.0, W = 0.0;
  A::VECT(1, 2, 3, 1, V.data(), S, W, kName, kLength);
  EXPECT_NEAR(S, 15.0, kTol);
  A::VECT(1, 2, 3, 4, V.data(), S, W, kName, kLength);  // (3, 0, 4) x (1, 2, 3)
  expect_column(V, 3, -8, -5, 6, "cross product");
  S = 2.0;
  A::VECT(1, 2, 4, 5, V.data(), S, W, kName, kLength);
  expect_column(V, 4, 5, 4, 10, "L + S M");
  // Normalising in place leaves S = 1 / length.
  A::VECT(1, 1, 1, 2, V.data(), S, W, kName, kLength);
  expect_column(V, 1, 0.6, 0, 0.8, "normalised");
  EXPECT_NEAR(S, 0.2, kTol);
  A::SINGOP(4, 4, V.data(), S, W, kName, kLength);
  EXPECT_NEAR(S, 141.0, kTol);
  A::SINGOP(2, 5, V.data(), S, W, kName, kLength);
  expect_column(V, 2, 1, 0, 0, "e1");
  expect_column(V, 4, 0, 0, 1, "e3");
}

// A zero vector and a singular matrix abort with message 304, the report and the routine
// name in the text.
TEST(AhmadShellRoutines, BadShapesAbortWithTheirReports) {
  Columns V(6);
  double S = 0.0, W = 0.0;
  const zk_test::Raised zero = zk_test::raised_by([&] { A::VECT(1, 1, 1, 2, V.data(), S, W, kName, kLength); });
  EXPECT_EQ(zero.number, 304);
  EXPECT_NE(zero.text.find("NULL VECTOR; PROBABLY BAD SHELL SHAPE"), std::string::npos) << zero.text;
  EXPECT_NE(zero.text.find(kName), std::string::npos) << zero.text;
  V.set(1, 1, 0, 0);
  V.set(2, 2, 0, 0);
  V.set(3, 0, 0, 1);
  const zk_test::Raised singular = zk_test::raised_by([&] { A::MATM(1, 4, 4, 1, V.data(), S, W, kName, kLength); });
  EXPECT_EQ(singular.number, 304);
  EXPECT_NE(singular.text.find("ZERO DETERMINANT, PROBABLY BAD SHELL SHAPE"), std::string::npos) << singular.text;
}

TEST(AhmadShellRoutines, MatrixOperations) {
  Columns V(12);
  double S = 0.0, W = 0.0;
  // The inverse transpose of the unit matrix is the unit matrix; of diag(2, 4, 5) diag(1/2, 1/4, 1/5).
  A::SINGOP(1, 5, V.data(), S, W, kName, kLength);
  A::MATM(1, 4, 4, 1, V.data(), S, W, kName, kLength);
  expect_column(V, 4, 1, 0, 0, "inverse 1"), expect_column(V, 5, 0, 1, 0, "inverse 2");
  expect_column(V, 6, 0, 0, 1, "inverse 3");
  // A with columns (1, 2, 0), (0, 1, 0), (0, 0, 3): its transpose into B without touching A.
  V.set(1, 1, 2, 0), V.set(2, 0, 1, 0), V.set(3, 0, 0, 3);
  A::MATM(1, 4, 4, 5, V.data(), S, W, kName, kLength);
  expect_column(V, 4, 1, 0, 0, "transpose 1"), expect_column(V, 5, 2, 1, 0, "transpose 2");
  expect_column(V, 1, 1, 2, 0, "A kept");
  // Inverse transpose times the transpose: (A^-T)^T A^T = A^-1 A^T ... check A^-T: A^T C = I.
  A::MATM(1, 7, 7, 1, V.data(), S, W, kName, kLength);
  A::MATM(1, 7, 10, 2, V.data(), S, W, kName, kLength);  // C = A^T A^-T = I
  expect_column(V, 10, 1, 0, 0, "A^T A^-T 1"), expect_column(V, 11, 0, 1, 0, "A^T A^-T 2");
  expect_column(V, 12, 0, 0, 1, "A^T A^-T 3");
  // A times the vector (1, 1, 1) and A^T times it.
  V.set(4, 1, 1, 1);
  A::MATM(1, 4, 5, 9, V.data(), S, W, kName, kLength);
  expect_column(V, 5, 1, 3, 3, "A v");
  A::MATM(1, 4, 5, 4, V.data(), S, W, kName, kLength);
  expect_column(V, 5, 3, 1, 3, "A^T v");
}

// Two unit vectors at 60 degrees: c = 1/2, f = -c / (1 + sqrt(3)/2); the results are
// orthogonal and symmetric about the bisector (equal lengths, mirror images).
TEST(AhmadShellRoutines, OrthogonalisingTwoVectors) {
  Columns V(2);
  V.set(1, 1, 0, 0);
  V.set(2, 0.5, std::sqrt(3.0) / 2, 0);
  double S = 0.0, W = 0.0;
  A::MATM(1, 2, 2, 7, V.data(), S, W, kName, kLength);
  EXPECT_NEAR(S, 0.5, kTol);
  const double d = V.at(1, 1) * V.at(2, 1) + V.at(1, 2) * V.at(2, 2) + V.at(1, 3) * V.at(2, 3);
  EXPECT_NEAR(d, 0.0, kTol);
  const double l1 = std::hypot(V.at(1, 1), V.at(1, 2)), l2 = std::hypot(V.at(2, 1), V.at(2, 2));
  EXPECT_NEAR(l1, l2, kTol);
  // Mirror about the bisector at 30 degrees: the angles of the two add up to 60 degrees.
  EXPECT_NEAR(std::atan2(V.at(1, 2), V.at(1, 1)) + std::atan2(V.at(2, 2), V.at(2, 1)), M_PI / 3, 1e-12);
}

struct DefaultFrameCase {
  const char* name;
  double m[3], i[3], j[3];
};

// The default frame around V_M: V_I = e_y x V_M (or (-V_M,y, 0, 0) when that is nearly
// zero), V_J = V_M x V_I, all normalised.
TEST(AhmadShellRoutines, DefaultFrame) {
  const DefaultFrameCase cases[] = {{"AlongY", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
                                    {"AlongZ", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                                    {"AlongX", {2, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
  for (const DefaultFrameCase& c : cases) {
    Columns V(3);
    V.set(1, c.m[0], c.m[1], c.m[2]);
    double S = 0.0, W = 0.0;
    A::FRAME(1, 1, 1, 1, V.data(), S, W, kName, kLength);
    const double l = std::sqrt(c.m[0] * c.m[0] + c.m[1] * c.m[1] + c.m[2] * c.m[2]);
    expect_column(V, 1, c.m[0] / l, c.m[1] / l, c.m[2] / l, c.name);
    expect_column(V, 2, c.i[0], c.i[1], c.i[2], c.name);
    expect_column(V, 3, c.j[0], c.j[1], c.j[2], c.name);
  }
}

// Frame rotation B := A^T B A with A the rotation by 90 degrees about z: diag(1, 2, 3) becomes
// diag(2, 1, 3); FRAME 5 turns it back.
TEST(AhmadShellRoutines, FrameTransformsAMatrix) {
  Columns V(9);
  V.set(1, 0, 1, 0), V.set(2, -1, 0, 0), V.set(3, 0, 0, 1);
  V.set(4, 1, 0, 0), V.set(5, 0, 2, 0), V.set(6, 0, 0, 3);
  double S = 0.0, W = 0.0;
  A::FRAME(1, 4, 7, 4, V.data(), S, W, kName, kLength);
  expect_column(V, 4, 2, 0, 0, "B 1"), expect_column(V, 5, 0, 1, 0, "B 2"), expect_column(V, 6, 0, 0, 3, "B 3");
  A::FRAME(1, 4, 7, 5, V.data(), S, W, kName, kLength);
  expect_column(V, 4, 1, 0, 0, "back 1"), expect_column(V, 5, 0, 2, 0, "back 2");
}

// Two nodes, leading dimension 2: node 1 from (0, 0, 1) to (0, 0, -1) (thickness 2, vn = z),
// node 2 from (1, 1, 3) to (1, 1, 0) (thickness 3). With the default reference (R_A - R_B
// along +y): e_y x y is zero, so the reference is (-1, 0, 0); v2 = vn x ref / |.| = (0, -1, 0),
// v1 = v2 x vn = (-1, 0, 0). A user reference along x (IFLAG 1) gives v1 = (1, 0, 0),
// v2 = (0, 1, 0).
TEST(AhmadShellRoutines, NodalFramesAndThicknesses) {
  const int ld = 2;
  std::vector<double> X(8 * ld, 0.0), R(8 * ld, 0.0);
  auto put = [&](std::vector<double>& a, int node, int first, double x, double y, double z) {
    a[static_cast<size_t>((first - 1) * ld + node - 1)] = x;
    a[static_cast<size_t>(first * ld + node - 1)] = y;
    a[static_cast<size_t>((first + 1) * ld + node - 1)] = z;
  };
  put(X, 1, 1, 0, 0, 1), put(X, 1, 5, 0, 0, -1);
  put(X, 2, 1, 1, 1, 3), put(X, 2, 5, 1, 1, 0);
  for (int n = 1; n <= 2; ++n) put(R, n, 1, 0, 1, 0), put(R, n, 5, 0, 0, 0);
  std::vector<double> VN(18, 0.0), T(2, 0.0), WK(15, 0.0);
  double S1 = 0.0, S2 = 0.0;
  A::WORKS(X.data(), R.data(), 0, VN.data(), T.data(), ld, 2, 3, WK.data(), S1, S2, kName, kLength);
  EXPECT_NEAR(T[0], 2.0, kTol);
  EXPECT_NEAR(T[1], 3.0, kTol);
  const double expected[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  for (int n = 0; n < 2; ++n)
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(VN[static_cast<size_t>(9 * n + k)], expected[k], kTol) << n << " " << k;
  for (int n = 1; n <= 2; ++n) put(R, n, 1, 1, 0, 0);
  A::WORKS(X.data(), R.data(), 1, VN.data(), T.data(), ld, 2, 3, WK.data(), S1, S2, kName, kLength);
  const double user[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(VN[static_cast<size_t>(k)], user[k], kTol) << k;
  // A user reference along the node's normal cannot make a frame: 304.
  for (int n = 1; n <= 2; ++n) put(R, n, 1, 0, 0, 1);
  const zk_test::Raised parallel = zk_test::raised_by(
      [&] { A::WORKS(X.data(), R.data(), 1, VN.data(), T.data(), ld, 2, 3, WK.data(), S1, S2, kName, kLength); });
  EXPECT_EQ(parallel.number, 304);
  EXPECT_NE(parallel.text.find("NULL VECTOR; PROBABLY BAD SHELL SHAPE"), std::string::npos) << parallel.text;
}

}  // namespace
