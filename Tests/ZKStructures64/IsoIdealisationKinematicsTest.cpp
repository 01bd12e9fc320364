// Strain-displacement matrices of the trusses and the brick against displacement
// fields with known strains: rigid translations and rotations give none, a uniform
// stretch gives its own strain, a finite rotation gives no Green-Lagrange strain.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZKIsoIdealisation/ZKIsoIdealisation.h"

namespace {

constexpr double kTol = 1e-12;

// u = c + w x X + E X for node coordinates X (columns), d components per node.
RCV field(const RM& X, int d, const double c[3], const double w[3], const double E[3][3]) {
  const int n = X.columns();
  RCV u(d * n);
  for (int j = 1; j <= n; ++j) {
    double x[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < d; ++k) x[k] = X(k + 1, j);
    double r[3];
    zk_ideal::cross3(w, x, r);
    for (int k = 0; k < d; ++k) {
      double e = 0.0;
      for (int m = 0; m < 3; ++m) e += E[k][m] * x[m];
      u(d * (j - 1) + k + 1) = c[k] + r[k] + e;
    }
  }
  return u;
}

RCV times(const RM& B, const RCV& u) {
  RCV e(B.rows());
  for (int i = 1; i <= B.rows(); ++i) {
    double s = 0.0;
    for (int c = 1; c <= B.columns(); ++c) s += B(i, c) * u(c);
    e(i) = s;
  }
  return e;
}

// ---------------------------------------------------------------- trusses

struct TrussCase {
  const char* name;
  int d;                       // 2 plane, 3 space
  std::vector<double> coords;  // node by node
  double c[3], w[3];           // rigid translation, infinitesimal rotation (plane: w_z only)
  double stretch;              // uniform stretch E = stretch * I
  double expected;             // axial strain: the stretch (a.E.a / |a|^2)
};
void PrintTo(const TrussCase& c, std::ostream* os) { *os << c.name; }

// Two-node bars: B u = (u2 - u1).a / L^2, so c and w x X give 0 and E = e I gives e.
const std::vector<TrussCase> kTrussCases = {
    {"plane_horizontal", 2, {0, 0, 2, 0}, {1.5, -2.0, 0}, {0, 0, 0.3}, 0.0, 0.0},
    {"plane_inclined_3_4_5", 2, {1, 1, 4, 5}, {0.2, 0.7, 0}, {0, 0, -0.1}, 0.0, 0.0},
    {"plane_inclined_stretch", 2, {1, 1, 4, 5}, {0, 0, 0}, {0, 0, 0}, 1e-3, 1e-3},
    {"space_diagonal", 3, {0, 0, 0, 1, 2, 2}, {0.3, -0.4, 0.5}, {0.1, 0.2, -0.3}, 0.0, 0.0},
    {"space_diagonal_stretch_plus_rigid", 3, {0, 0, 0, 1, 2, 2}, {0.3, -0.4, 0.5}, {0.1, 0.2, -0.3}, 2e-3, 2e-3},
};

class TrussKinematics : public ::testing::TestWithParam<TrussCase> {};

template <int N>
void check_truss(const TrussCase& tc) {
  ZKIsoIdealisation<N> ideal;
  const int d = tc.d, n = 2;
  RM X(d, n);
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= d; ++k) X(k, j) = tc.coords[d * (j - 1) + k - 1];
  RM dhdx(n, 1), B(1, d * n), G(d, d * n);
  double L = 0.0;
  for (int k = 1; k <= d; ++k) L += (X(k, 2) - X(k, 1)) * (X(k, 2) - X(k, 1));
  L = std::sqrt(L);
  dhdx(1, 1) = -1.0 / L, dhdx(2, 1) = 1.0 / L;
  ideal.calculate_b(nullptr, nullptr, dhdx, B, &G, n, X, nullptr);
  const double E[3][3] = {{tc.stretch, 0, 0}, {0, tc.stretch, 0}, {0, 0, tc.stretch}};
  const RCV u = field(X, d, tc.c, tc.w, E);
  EXPECT_NEAR(times(B, u)(1), tc.expected, kTol);
  // G u is du/ds: node difference over L.
  for (int k = 1; k <= d; ++k) EXPECT_NEAR(times(G, u)(k), (u(d + k) - u(k)) / L, kTol);
}

TEST_P(TrussKinematics, LinearStrainOfRigidAndStretchFields) {
  const TrussCase& tc = GetParam();
  if (tc.d == 2) {
    check_truss<TRUSS_2D>(tc);
    check_truss<TRUSS_ASYM>(tc);
  } else {
    check_truss<TRUSS_3D>(tc);
  }
}

INSTANTIATE_TEST_SUITE_P(Bars, TrussKinematics, ::testing::ValuesIn(kTrussCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrussKinematics, HorizontalPlaneBarMatrix) {
  ZKIsoIdealisation<TRUSS_2D> ideal;
  RM X(2, 2), dhdx(2, 1), B(1, 4);
  X(1, 2) = 2.0;
  ideal.calculate_b(nullptr, nullptr, dhdx, B, nullptr, 2, X, nullptr);
  const double expected[4] = {-0.5, 0.0, 0.5, 0.0};
  for (int c = 1; c <= 4; ++c) EXPECT_DOUBLE_EQ(B(1, c), expected[c - 1]);
}

// Finite rotation by phi about z: |a + r| = |a|, so the Green-Lagrange strain
// a.r/L^2 + |r|^2/(2 L^2) = (|a + r|^2 - |a|^2) / (2 L^2) is zero and the stretch is 1.
TEST(TrussKinematics, FiniteRotationGivesNoGreenLagrangeStrain) {
  ZKIsoIdealisation<TRUSS_3D> ideal;
  RM X(3, 2), dhdx(2, 1), B(1, 6), F(1, 1);
  X(1, 1) = 1, X(2, 1) = 1, X(3, 1) = 0;
  X(1, 2) = 4, X(2, 2) = 5, X(3, 2) = 2;
  const double L = std::sqrt(9.0 + 16.0 + 4.0);
  dhdx(1, 1) = -1.0 / L, dhdx(2, 1) = 1.0 / L;
  const double phi = 0.7, c = std::cos(phi), s = std::sin(phi);
  RCV u(6);
  for (int j = 1; j <= 2; ++j) {
    const double x = X(1, j), y = X(2, j);
    u(3 * (j - 1) + 1) = c * x - s * y - x;
    u(3 * (j - 1) + 2) = s * x + c * y - y;
  }
  ideal.calculate_b(nullptr, nullptr, dhdx, B, nullptr, 2, X, nullptr);
  RCV eps = times(B, u);
  EXPECT_GT(std::fabs(eps(1)), 1e-3);  // the linear part alone is not zero
  ideal.add_nonlinear_strains(dhdx, u, eps, F);
  EXPECT_NEAR(eps(1), 0.0, kTol);
  ideal.add_b_l1(nullptr, dhdx, B, 2, X, u, F);
  EXPECT_NEAR(F(1, 1), 1.0, kTol);
}

// Three nodes at arc lengths 0, L, L/2 on a straight line with quadratic shape functions:
// B u = t.du/ds with the unit tangent t, the axial strain of the equivalent two-node bar.
TEST(TrussKinematics, ThreeNodeBarOnStraightLine) {
  ZKIsoIdealisation<TRUSS_2D> ideal;
  const double L = 5.0, dir[2] = {0.6, 0.8}, s = 1.3;
  const double node_s[3] = {0.0, L, L / 2};
  RM X(2, 3), dhdx(3, 1), B(1, 6);
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 2; ++k) X(k, j) = 2.0 + dir[k - 1] * node_s[j - 1];
  // Lagrange derivatives dh_j/ds at s.
  for (int j = 0; j < 3; ++j) {
    double den = 1.0, der = 0.0;
    for (int m = 0; m < 3; ++m)
      if (m != j) den *= node_s[j] - node_s[m];
    for (int m = 0; m < 3; ++m) {
      if (m == j) continue;
      double p = 1.0;
      for (int q = 0; q < 3; ++q)
        if (q != j && q != m) p *= s - node_s[q];
      der += p;
    }
    dhdx(j + 1, 1) = der / den;
  }
  ideal.calculate_b(nullptr, nullptr, dhdx, B, nullptr, 3, X, nullptr);
  const double zero[3] = {0, 0, 0}, w[3] = {0, 0, 0.4}, c[3] = {0.1, -0.2, 0};
  const double E[3][3] = {{1.5e-3, 0, 0}, {0, 1.5e-3, 0}, {0, 0, 0}};
  const double none[3][3] = {};
  EXPECT_NEAR(times(B, field(X, 2, zero, zero, E))(1), 1.5e-3, kTol);
  EXPECT_NEAR(times(B, field(X, 2, c, w, none))(1), 0.0, kTol);
}

TEST(TrussKinematics, StressMatrixOnEveryComponent) {
  ZKIsoIdealisation<TRUSS_3D> ideal;
  RCV sigma(1);
  sigma(1) = 7.0;
  RM S(3, 3);
  S(1, 2) = 99.0;
  ideal.calculate_ttau(sigma, S);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(S(i, k), i == k ? 7.0 : 0.0);
  ideal.add_to_ttau(sigma, S);
  EXPECT_EQ(S(2, 2), 14.0);
}

// ---------------------------------------------------------------- brick

// Trilinear brick on [0,1]^3: x = (1 + xi)/2, so dN_j/dx = 2 dN_j/dxi with
// N_j = (1 + xi xi_j)(1 + eta eta_j)(1 + zeta zeta_j) / 8, at a point off the centre.
struct Brick {
  RM X{3, 8}, dhdx{8, 3};
  Brick() {
    const int signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                             {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const double p[3] = {0.3, -0.2, 0.5};
    for (int j = 0; j < 8; ++j) {
      double f[3], df[3];
      for (int k = 0; k < 3; ++k) {
        X(k + 1, j + 1) = (1.0 + signs[j][k]) / 2.0;
        f[k] = 0.5 * (1.0 + p[k] * signs[j][k]);
        df[k] = 0.5 * signs[j][k];
      }
      dhdx(j + 1, 1) = 2.0 * df[0] * f[1] * f[2];
      dhdx(j + 1, 2) = 2.0 * f[0] * df[1] * f[2];
      dhdx(j + 1, 3) = 2.0 * f[0] * f[1] * df[2];
    }
  }
};

struct BrickCase {
  const char* name;
  double c[3], w[3];
  double E[3][3];          // displacement gradient of the linear part
  double expected[6];      // xx, yy, zz, xy, yz, zx (engineering shears)
};
void PrintTo(const BrickCase& c, std::ostream* os) { *os << c.name; }

// Linear strains of u = c + w x X + E X: eps_ii = E_ii, gamma_ik = E_ik + E_ki.
const std::vector<BrickCase> kBrickCases = {
    {"translation", {0.4, -1.0, 2.0}, {0, 0, 0}, {}, {0, 0, 0, 0, 0, 0}},
    {"infinitesimal_rotation", {0, 0, 0}, {0.01, -0.02, 0.03}, {}, {0, 0, 0, 0, 0, 0}},
    {"uniform_stretch", {0, 0, 0}, {0, 0, 0}, {{1e-3, 0, 0}, {0, -2e-3, 0}, {0, 0, 5e-4}},
     {1e-3, -2e-3, 5e-4, 0, 0, 0}},
    {"stretch_and_shear_plus_rigid", {0.1, 0.2, 0.3}, {0.02, 0.01, -0.01},
     {{1e-3, 4e-4, 0}, {0, 0, 2e-4}, {3e-4, 0, 0}}, {1e-3, 0, 0, 4e-4, 2e-4, 3e-4}},
};

class BrickKinematics : public ::testing::TestWithParam<BrickCase> {};

TEST_P(BrickKinematics, LinearStrainOfKnownFields) {
  const BrickCase& bc = GetParam();
  Brick b;
  ZKIsoIdealisation<BRICK> ideal;
  RM B(6, 24), G(9, 24);
  ideal.calculate_b(nullptr, nullptr, b.dhdx, B, &G, 8, b.X, nullptr);
  const RCV u = field(b.X, 3, bc.c, bc.w, bc.E);
  const RCV eps = times(B, u);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(eps(i), bc.expected[i - 1], kTol) << "component " << i;
  // G u holds the displacement gradient row by row: (w x)_ik + E_ik.
  const RCV g = times(G, u);
  const double W[3][3] = {{0, -bc.w[2], bc.w[1]}, {bc.w[2], 0, -bc.w[0]}, {-bc.w[1], bc.w[0], 0}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(g(3 * i + k + 1), W[i][k] + bc.E[i][k], kTol);
}

INSTANTIATE_TEST_SUITE_P(Fields, BrickKinematics, ::testing::ValuesIn(kBrickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Finite rotation R about the axis (1, 2, 2)/3 by 0.8: u = (R - I) X. The Green-Lagrange
// strains are zero and F = R.
TEST(BrickKinematics, FiniteRotationGivesNoGreenLagrangeStrainAndFIsR) {
  Brick b;
  ZKIsoIdealisation<BRICK> ideal;
  const double n[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3}, a = 0.8, c = std::cos(a), s = std::sin(a);
  double R[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) R[i][k] = (i == k ? c : 0.0) + (1 - c) * n[i] * n[k];
  R[0][1] -= s * n[2], R[0][2] += s * n[1], R[1][0] += s * n[2];
  R[1][2] -= s * n[0], R[2][0] -= s * n[1], R[2][1] += s * n[0];
  RCV u(24);
  for (int j = 1; j <= 8; ++j)
    for (int i = 0; i < 3; ++i) {
      double x = 0.0;
      for (int k = 0; k < 3; ++k) x += R[i][k] * b.X(k + 1, j);
      u(3 * (j - 1) + i + 1) = x - b.X(i + 1, j);
    }
  RM B(6, 24), F(3, 3);
  ideal.calculate_b(nullptr, nullptr, b.dhdx, B, nullptr, 8, b.X, nullptr);
  RCV eps = times(B, u);
  ideal.add_nonlinear_strains(B, u, eps, F);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(eps(i), 0.0, kTol) << "component " << i;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(F(i + 1, k + 1), R[i][k], kTol);
}

// The total Green-Lagrange B is the derivative of the strains: B(u) du equals the strain
// change for a small du (central difference, tolerance of the difference's error).
TEST(BrickKinematics, InitialDisplacementMatrixIsTheStrainDerivative) {
  Brick b;
  ZKIsoIdealisation<BRICK> ideal;
  RCV u(24), du(24);
  for (int i = 1; i <= 24; ++i) u(i) = 0.05 * std::sin(1.7 * i), du(i) = 0.3 * std::cos(0.9 * i);
  auto green = [&](const RCV& v) {
    RM B(6, 24), F(3, 3);
    ideal.calculate_b(nullptr, nullptr, b.dhdx, B, nullptr, 8, b.X, nullptr);
    RCV v2(v);
    RCV e = times(B, v2);
    ideal.add_nonlinear_strains(B, v2, e, F);
    return e;
  };
  const double h = 1e-6;
  RCV up(u), um(u);
  for (int i = 1; i <= 24; ++i) up(i) += h * du(i), um(i) -= h * du(i);
  const RCV ep = green(up), em = green(um);
  RM B(6, 24), F(3, 3);
  ideal.calculate_b(nullptr, nullptr, b.dhdx, B, nullptr, 8, b.X, nullptr);
  ideal.add_b_l1(nullptr, b.dhdx, B, 8, b.X, u, F);
  const RCV lin = times(B, du);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(lin(i), (ep(i) - em(i)) / (2 * h), 1e-7) << "component " << i;
}

TEST(BrickKinematics, StressMatrixBuiltOrAddedToZeroIsTheSame) {
  ZKIsoIdealisation<BRICK> ideal;
  RCV sigma(6);
  for (int i = 1; i <= 6; ++i) sigma(i) = i;
  RM built(9, 9), added(9, 9);
  ideal.calculate_ttau(sigma, built);
  ideal.add_to_ttau(sigma, added);
  const double S[3][3] = {{1, 4, 6}, {4, 2, 5}, {6, 5, 3}};
  for (int i = 1; i <= 9; ++i)
    for (int k = 1; k <= 9; ++k) {
      const bool block = (i - 1) / 3 == (k - 1) / 3;
      const double expected = block ? S[(i - 1) % 3][(k - 1) % 3] : 0.0;
      EXPECT_EQ(built(i, k), expected);
      EXPECT_EQ(added(i, k), expected);
    }
}

// Beam mass: two nodes, h = (0.5, 0.5), factor 4: 1 on every diagonal of the four 6 x 6
// node blocks, nothing elsewhere.
TEST(BeamIdealisation, NodalMassOnAllSixDofs) {
  ZKIsoIdealisation<BEAM_3D> ideal;
  RCV h(2);
  h(1) = h(2) = 0.5;
  RM mass(12, 12);
  ideal.calculate_elem_mass(2, h, 4.0, mass);
  for (int i = 1; i <= 12; ++i)
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(mass(i, k), (i - k) % 6 == 0 ? 1.0 : 0.0);
}

}  // namespace
