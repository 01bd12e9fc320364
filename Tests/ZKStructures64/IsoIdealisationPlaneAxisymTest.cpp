// Kinematics of the plane and axisymmetric idealisations and of the circumferential
// trusses against displacement fields with known strains: rigid translations and rotations
// give none, a uniform stretch gives its own strain (the axisymmetric one also the hoop
// strain u / r), Green-Lagrange strains of finite rotations vanish.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation8.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr double kTol = 1e-12;

// Bilinear quadrilateral on the rectangle [x0, x0 + a] x [y0, y0 + b] (nodes counter-
// clockwise from (x0, y0)) at the parameters (s, t) in [0, 1]^2: h = ((1-s)(1-t), s(1-t),
// st, (1-s)t), dh/dx = dh/ds / a, dh/dy = dh/dt / b. Bilinear functions reproduce linear
// fields exactly, so the strains below hold at any point.
struct Quad {
  double x0 = 1.0, y0 = 2.0, a = 2.0, b = 1.0, s = 0.3, t = 0.6;
  RCV h{4};
  RM dhdx{4, 2}, X{2, 4};
  Quad() {
    const double hs[4] = {(1 - s) * (1 - t), s * (1 - t), s * t, (1 - s) * t};
    const double ds[4] = {-(1 - t), 1 - t, t, -t}, dt[4] = {-(1 - s), -s, s, 1 - s};
    const double xs[4] = {x0, x0 + a, x0 + a, x0}, ys[4] = {y0, y0, y0 + b, y0 + b};
    for (int j = 1; j <= 4; ++j) {
      h(j) = hs[j - 1];
      dhdx(j, 1) = ds[j - 1] / a, dhdx(j, 2) = dt[j - 1] / b;
      X(1, j) = xs[j - 1], X(2, j) = ys[j - 1];
    }
  }
  double x() const { return x0 + s * a; }
  double y() const { return y0 + t * b; }
};

// In-plane field u = c + L X with L = [[l11, l12], [l21, l22]]; d dofs per node (the third,
// the normal w of the 3D plane, is c3).
struct Field {
  double c1, c2, c3, l11, l12, l21, l22;
};

RCV nodal(const Quad& q, const Field& f, int d) {
  RCV u(4 * d);
  u.zero();
  for (int j = 1; j <= 4; ++j) {
    const double x = q.X(1, j), y = q.X(2, j);
    u(d * (j - 1) + 1) = f.c1 + f.l11 * x + f.l12 * y;
    u(d * (j - 1) + 2) = f.c2 + f.l21 * x + f.l22 * y;
    if (d == 3) u(d * (j - 1) + 3) = f.c3;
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

// ---------------------------------------------------------------- plane

struct PlaneCase {
  const char* name;
  Field field;
  double exx, eyy, gxy;  // linear strains: l11, l22, l12 + l21
};

// A small rotation by w is u = -w y, v = w x: L = [[0, -w], [w, 0]], no linear strain.
const std::vector<PlaneCase> kPlaneCases = {
    {"TranslationX", {0.3, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
    {"TranslationY", {0, -0.2, 0, 0, 0, 0, 0}, 0, 0, 0},
    {"TranslationNormal", {0, 0, 0.7, 0, 0, 0, 0}, 0, 0, 0},
    {"Rotation", {0.1, 0.2, 0, 0, -0.01, 0.01, 0}, 0, 0, 0},
    {"UniformStretch", {0, 0, 0, 0.002, 0, 0, 0.002}, 0.002, 0.002, 0},
    {"StretchXOnly", {0, 0, 0, 0.003, 0, 0, 0}, 0.003, 0, 0},
    {"PureShear", {0, 0, 0, 0, 0.001, 0.001, 0}, 0, 0, 0.002},
    {"General", {0.1, -0.1, 0.2, 0.004, -0.002, 0.003, -0.001}, 0.004, -0.001, 0.001},
};

template <int N>
void check_plane(const PlaneCase& c) {
  ZKIsoIdealisation<N> ideal;
  constexpr int d = ZKIsoIdealisation<N>::dofs;
  Quad q;
  RM B(3, 4 * d), G(N == PLANE_3D ? 6 : 4, 4 * d);
  ideal.calculate_b(&q.h, nullptr, q.dhdx, B, &G, 4, q.X, nullptr);
  const RCV e = times(B, nodal(q, c.field, d));
  EXPECT_NEAR(e(1), c.exx, kTol) << c.name;
  EXPECT_NEAR(e(2), c.eyy, kTol) << c.name;
  EXPECT_NEAR(e(3), c.gxy, kTol) << c.name;
  // G gives the displacement gradients u,x u,y v,x v,y (w,x w,y zero here).
  const RCV g = times(G, nodal(q, c.field, d));
  const double expected[6] = {c.field.l11, c.field.l12, c.field.l21, c.field.l22, 0.0, 0.0};
  for (int i = 1; i <= G.rows(); ++i) EXPECT_NEAR(g(i), expected[i - 1], kTol) << c.name << " row " << i;
}

class PlaneKinematics : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneKinematics, LinearStrainOfKnownFieldsInEveryPlaneIdealisation) {
  check_plane<PLANE_2D>(GetParam());
  check_plane<PLANE_2_5D>(GetParam());
  check_plane<PLANE_3D>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Fields, PlaneKinematics, ::testing::ValuesIn(kPlaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Finite rotation by phi: u = (R - I) X. The Green-Lagrange strains vanish and F = R;
// a finite stretch l - 1 along x gives e_xx = (l - 1) + (l - 1)^2 / 2.
template <int N>
void check_plane_finite() {
  ZKIsoIdealisation<N> ideal;
  constexpr int d = ZKIsoIdealisation<N>::dofs;
  Quad q;
  const double phi = 0.7, c = std::cos(phi), s = std::sin(phi);
  RM B(3, 4 * d), F(2, 2);
  ideal.calculate_b(&q.h, nullptr, q.dhdx, B, nullptr, 4, q.X, nullptr);
  RCV u = nodal(q, Field{0.5, -0.3, 0.0, c - 1.0, -s, s, c - 1.0}, d);
  RCV e = times(B, u);
  ideal.add_nonlinear_strains(B, u, e, F);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(e(i), 0.0, kTol) << N << " component " << i;
  EXPECT_NEAR(F(1, 1), c, kTol);
  EXPECT_NEAR(F(1, 2), -s, kTol);
  EXPECT_NEAR(F(2, 1), s, kTol);
  EXPECT_NEAR(F(2, 2), c, kTol);
  const double l = 1.25;
  u = nodal(q, Field{0.0, 0.0, 0.0, l - 1.0, 0.0, 0.0, 0.0}, d);
  e = times(B, u);
  ideal.add_nonlinear_strains(B, u, e, F);
  EXPECT_NEAR(e(1), (l - 1.0) + 0.5 * (l - 1.0) * (l - 1.0), kTol) << N;
  EXPECT_NEAR(e(2), 0.0, kTol) << N;
  EXPECT_NEAR(e(3), 0.0, kTol) << N;
}

TEST(PlaneKinematics, FiniteRotationGivesNoGreenLagrangeStrain) {
  check_plane_finite<PLANE_2D>();
  check_plane_finite<PLANE_2_5D>();
  check_plane_finite<PLANE_3D>();
}

// The thermal strain reaches both normal components of all three plane idealisations.
TEST(PlaneKinematics, TemperatureStrainOnBothNormalComponents) {
  EXPECT_EQ(ZKIsoIdealisation<PLANE_2D>::normal_components, 2);
  EXPECT_EQ(ZKIsoIdealisation<PLANE_2_5D>::normal_components, 2);
  EXPECT_EQ(ZKIsoIdealisation<PLANE_3D>::normal_components, 2);
  EXPECT_EQ(ZKIsoIdealisation<AXISYMMETRIC>::normal_components, 3);
}

// ---------------------------------------------------------------- axisymmetric

typedef ZKIsoIdealisation<AXISYMMETRIC> Axisym;

struct AxisymCase {
  const char* name;
  Field field;  // u (radial) = c1 + l11 r + l12 z, v (axial) = c2 + l21 r + l22 z
};

// Linear strains at the point (r, z): e_rr = l11, e_zz = l22, e_theta = u / r,
// g_rz = l12 + l21. Only the axial translation is a rigid motion of the ring; a radial
// translation c stretches the hoop by c / r.
const std::vector<AxisymCase> kAxisymCases = {
    {"AxialTranslation", {0.0, 0.4, 0, 0, 0, 0, 0}},
    {"RadialTranslation", {0.02, 0.0, 0, 0, 0, 0, 0}},
    {"UniformStretch", {0, 0, 0, 0.002, 0, 0, 0.002}},
    {"AxialStretch", {0, 0, 0, 0, 0, 0, 0.003}},
    {"ShearRZ", {0, 0, 0, 0, 0.001, 0.002, 0}},
    {"General", {0.01, -0.1, 0, 0.004, -0.002, 0.003, -0.001}},
};

class AxisymKinematics : public ::testing::TestWithParam<AxisymCase> {};

TEST_P(AxisymKinematics, LinearStrainsWithTheHoopStrain) {
  const AxisymCase& c = GetParam();
  Axisym ideal;
  Quad q;
  RM B(4, 8), G(5, 8);
  ideal.calculate_b(&q.h, nullptr, q.dhdx, B, &G, 4, q.X, nullptr);
  const RCV u = nodal(q, c.field, 2);
  const RCV e = times(B, u);
  const double r = q.x(), z = q.y();
  const double radial = c.field.c1 + c.field.l11 * r + c.field.l12 * z;
  EXPECT_NEAR(e(1), c.field.l11, kTol) << c.name;
  EXPECT_NEAR(e(2), c.field.l22, kTol) << c.name;
  EXPECT_NEAR(e(3), radial / r, kTol) << c.name;
  EXPECT_NEAR(e(4), c.field.l12 + c.field.l21, kTol) << c.name;
  const RCV g = times(G, u);
  const double expected[5] = {c.field.l11, c.field.l12, c.field.l21, c.field.l22, radial / r};
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(g(i), expected[i - 1], kTol) << c.name << " row " << i;
}

INSTANTIATE_TEST_SUITE_P(Fields, AxisymKinematics, ::testing::ValuesIn(kAxisymCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A finite uniform stretch l - 1 = e of the ring: every normal Green-Lagrange strain is
// e + e^2 / 2 (the hoop one too: (2 pi r l)^2 vs (2 pi r)^2), no shear; F = diag(l).
TEST(AxisymKinematics, FiniteUniformStretchAndTheHoopStretch) {
  Axisym ideal;
  Quad q;
  RM B(4, 8), F(3, 3);
  ideal.calculate_b(&q.h, nullptr, q.dhdx, B, nullptr, 4, q.X, nullptr);
  const double e = 0.2;
  RCV u = nodal(q, Field{0, 0, 0, e, 0, 0, e}, 2);
  RCV eps = times(B, u);
  ideal.add_nonlinear_strains(B, u, eps, F);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(eps(i), e + 0.5 * e * e, kTol) << i;
  EXPECT_NEAR(eps(4), 0.0, kTol);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(F(i, k), i == k ? 1.0 + e : 0.0, kTol) << i << "," << k;
}

// The total B (linear plus B_L1) is the derivative of the Green-Lagrange strains: B(u) du
// equals the strain change for a small du (central difference, error of order du^3).
TEST(AxisymKinematics, InitialDisplacementMatrixIsTheStrainDerivative) {
  Axisym ideal;
  Quad q;
  RM B0(4, 8), F(3, 3);
  ideal.calculate_b(&q.h, nullptr, q.dhdx, B0, nullptr, 4, q.X, nullptr);
  RCV u(8), du(8);
  for (int k = 1; k <= 8; ++k) u(k) = 0.05 * std::sin(1.3 * k), du(k) = 1e-4 * std::cos(0.7 * k);
  auto strains = [&](const RCV& v) {
    RCV e = times(B0, v);
    RM B = B0;
    ideal.add_nonlinear_strains(B, const_cast<RCV&>(v), e, F);
    return e;
  };
  RCV plus(8), minus(8);
  for (int k = 1; k <= 8; ++k) plus(k) = u(k) + du(k), minus(k) = u(k) - du(k);
  const RCV ep = strains(plus), em = strains(minus);
  RM B = B0;
  ideal.add_b_l1(&q.h, q.dhdx, B, 4, q.X, u, F);
  const RCV d = times(B, du);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(d(i), 0.5 * (ep(i) - em(i)), 1e-11) << i;
}

// The stress (s_rr, s_zz, s_theta, s_rz) = (1, 2, 3, 4): [[1, 4], [4, 2]] twice on the
// diagonal and s_theta at (5, 5).
TEST(AxisymKinematics, StressMatrix) {
  RCV sigma(4);
  for (int i = 1; i <= 4; ++i) sigma(i) = i;
  RM S(5, 5);
  Axisym().calculate_ttau(sigma, S);
  const double expected[5][5] = {
      {1, 4, 0, 0, 0}, {4, 2, 0, 0, 0}, {0, 0, 1, 4, 0}, {0, 0, 4, 2, 0}, {0, 0, 0, 0, 3}};
  for (int i = 1; i <= 5; ++i)
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(S(i, k), expected[i - 1][k - 1]) << i << "," << k;
}

// Two nodes, h = (0.5, 0.5), factor 4: 1 on the u-u and v-v entries of every node pair,
// nothing coupling u with v, no radius factor of its own.
TEST(AxisymKinematics, MassCouplesOnlyLikeDofs) {
  RCV h(2);
  h(1) = h(2) = 0.5;
  RM M(4, 4);
  M.zero();
  Axisym().calculate_elem_mass(2, h, 4.0, M);
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(M(i, k), (i - k) % 2 == 0 ? 1.0 : 0.0) << i << "," << k;
}

// ---------------------------------------------------------------- circumferential trusses

typedef ZKIsoIdealisation<CIRCUMFERENTIAL_TRUSS_ASYM> Ring;
typedef ZKIsoIdealisation<CIRCUMFERENTIAL_TRUSS2_ASYM> Band;

// At r = 2 with u_r = 0.02: B(1, 1) = 0.5, linear hoop strain 0.01, the quadratic term
// adds 0.00005, F = 1.01; B_L1 adds u_r / r^2 = 0.005.
TEST(CircumferentialTruss, RingHoopStrainAndStretch) {
  Ring ring;
  RM X(1, 1), B(1, 2), G(1, 2), F(1, 1), dh(1, 1);
  X(1, 1) = 2.0;
  B.zero();
  ring.calculate_b(nullptr, nullptr, dh, B, &G, 1, X, nullptr);
  EXPECT_EQ(B(1, 1), 0.5);
  EXPECT_EQ(G(1, 1), 0.5);
  RCV u(2);
  u(1) = 0.02, u(2) = 0.7;  // the axial value never enters
  RCV eps(1);
  eps(1) = B(1, 1) * u(1) + B(1, 2) * u(2);
  EXPECT_NEAR(eps(1), 0.01, kTol);
  ring.add_nonlinear_strains(B, u, eps, F);
  EXPECT_NEAR(eps(1), 0.01005, kTol);
  ring.add_b_l1(nullptr, dh, B, 1, X, u, F);
  EXPECT_NEAR(B(1, 1), 0.505, kTol);
  EXPECT_NEAR(F(1, 1), 1.01, kTol);
}

struct BandCase {
  const char* name;
  double r1, r2;
  double b1, b3;  // expected B(1, 1), B(1, 3)
};

// Radii 1 and 3: B = [0.5, 0, 1/6, 0]. One node on the axis (0, 2): both radii become the
// mean 1, B = [0.5, 0, 0.5, 0]. A rigid radial translation c gives c / 2 (1/r1 + 1/r2),
// the mean of the two nodes' hoop strains.
TEST(CircumferentialTruss, BandMatrixAndRadiusRule) {
  const BandCase cases[] = {{"Radii1And3", 1.0, 3.0, 0.5, 1.0 / 6}, {"OneNodeOnTheAxis", 0.0, 2.0, 0.5, 0.5}};
  for (const BandCase& c : cases) {
    Band band;
    RM X(2, 2), B(1, 4), G(1, 4), dh(2, 1);
    X.zero();
    X(1, 1) = c.r1, X(1, 2) = c.r2;
    band.calculate_b(nullptr, nullptr, dh, B, &G, 2, X, nullptr);
    const double expected[4] = {c.b1, 0.0, c.b3, 0.0};
    for (int k = 1; k <= 4; ++k) {
      EXPECT_NEAR(B(1, k), expected[k - 1], kTol) << c.name << " " << k;
      EXPECT_NEAR(G(1, k), expected[k - 1], kTol) << c.name << " " << k;
    }
  }
  // Radii 1 and 3 with u_r = 0.01 and 0.03: both hoop strains 0.01, the band's 0.01; the
  // axial values never enter; stretch ((1.01) + (1.01)) / 2.
  Band band;
  RM X(2, 2), B(1, 4), F(1, 1), dh(2, 1);
  X.zero();
  X(1, 1) = 1.0, X(1, 2) = 3.0;
  band.calculate_b(nullptr, nullptr, dh, B, nullptr, 2, X, nullptr);
  RCV u(4);
  u(1) = 0.01, u(2) = 0.5, u(3) = 0.03, u(4) = -0.5;
  EXPECT_NEAR(times(B, u)(1), 0.01, kTol);
  band.add_b_l1(nullptr, dh, B, 2, X, u, F);
  EXPECT_NEAR(B(1, 1), 0.5 + 0.01 / 2.0, kTol);
  EXPECT_NEAR(B(1, 3), 1.0 / 6 + 0.03 / 18.0, kTol);
  EXPECT_NEAR(F(1, 1), 1.01, kTol);
}

// Both nodes on the axis: after the radius rule both radii are 0, message 303 with
// "!is_zero(x1)" in B and in B_L1.
TEST(CircumferentialTruss, BandOnTheAxisRaises303) {
  Band band;
  RM X(2, 2), B(1, 4), F(1, 1), dh(2, 1);
  X.zero();
  RCV u(4);
  u.zero();
  const zk_test::Raised in_b =
      zk_test::raised_by([&] { band.calculate_b(nullptr, nullptr, dh, B, nullptr, 2, X, nullptr); });
  const zk_test::Raised in_b_l1 = zk_test::raised_by([&] { band.add_b_l1(nullptr, dh, B, 2, X, u, F); });
  for (const zk_test::Raised& r : {in_b, in_b_l1}) {
    EXPECT_EQ(r.number, 303) << r.text;
    EXPECT_NE(r.text.find("!is_zero(x1)"), std::string::npos) << r.text;
  }
}

// Mass factor m: the ring takes m on its radial dof, the band m / 2 on each radial dof.
TEST(CircumferentialTruss, MassOnTheRadialDofs) {
  RCV h(2);
  RM M1(2, 2), M2(4, 4);
  M1.zero(), M2.zero();
  Ring().calculate_elem_mass(1, h, 3.0, M1);
  Band().calculate_elem_mass(2, h, 3.0, M2);
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(M1(i, k), i == 1 && k == 1 ? 3.0 : 0.0);
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(M2(i, k), i == k && (i == 1 || i == 3) ? 1.5 : 0.0);
}

// A body load of component 9.81 (radial), coefficient 1, volume factor 2, multiplier 1:
// the ring adds 19.62 to entry 1, the band 9.81 to entries 1 and 3; the axial component
// never acts; a multiplier not above 1e-10 adds nothing.
TEST(CircumferentialTruss, BodyLoadOnTheRadialDofs) {
  ZKStructures model;  // a body load takes its size from the current model
  FE_Model_Ptr.set(&model);
  ZKElement element;
  element.incidences.SetSize(2, -1);
  ZKElementObjectList list;
  auto* load = new ZKElementBodyLoad;
  load->constant = 1.0;
  load->components.SetSize(2, -1);
  load->components(1) = 9.81, load->components(2) = -3.0;
  list.SetSize(1, -1);
  list.GetAtF(1) = load;
  RCV h(2), global1(2), local1(2), global2(4), local2(4);
  h(1) = h(2) = 0.5;
  global1.zero(), local1.zero(), global2.zero(), local2.zero();
  int flag = -1;
  EXPECT_EQ(Ring().add_elem_body_load(&element, 1, h, 2.0, list, 1.0, global1, local1, flag, nullptr), 1);
  EXPECT_EQ(flag, 0);
  EXPECT_NEAR(global1(1), 19.62, kTol);
  EXPECT_EQ(global1(2), 0.0);
  EXPECT_EQ(Band().add_elem_body_load(&element, 2, h, 2.0, list, 1.0, global2, local2, flag, nullptr), 1);
  const double expected[4] = {9.81, 0.0, 9.81, 0.0};
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(global2(k), expected[k - 1], kTol) << k;
  EXPECT_EQ(Ring().add_elem_body_load(&element, 1, h, 2.0, list, 1e-11, global1, local1, flag, nullptr), 0);
  EXPECT_NEAR(global1(1), 19.62, kTol);
  FE_Model_Ptr.set(nullptr);
}

}  // namespace
