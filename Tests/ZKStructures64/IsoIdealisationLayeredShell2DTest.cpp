// Kinematics of the continuum-based layered shell (18) on a flat square plate: rigid
// translations and rotations (the rotations about v1 and v2 through the nodal alpha and
// beta) give no linear strain, a uniform in-plane stretch gives its own strain; the
// displacement interpolation reproduces the field at the point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation18.h"
#include "ZKRaised.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr double kTol = 1e-12;
typedef ZKIsoIdealisation<LAYERED_SHELL_2D> Shell;

// The plate x = r, y = s of the four-node quadrilateral (nodes at (1, 1), (-1, 1), (-1, -1),
// (1, -1)), z = 0, thickness 0.2, v1 = x, v2 = y, vn = z; the point (r, s, zeta) =
// (0.3, -0.4, 0.5) lies at (0.3, -0.4, 0.05). J = diag(1, 1, t/2), det = 0.1.
class PlateShell : public ::testing::Test {
 protected:
  static constexpr double r = 0.3, s = -0.4, zeta = 0.5, t = 0.2;
  std::unique_ptr<ZKFEModel> model;
  ZKElement element;
  RCV h{4}, thickness{4};
  RM dh{4, 2}, v1{4, 3}, v2{4, 3}, vn{4, 3}, D{9, 20};
  RMO J, J_inverse;
  double det = 0.0;
  const double rs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  Shell shell;

  void SetUp() override {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    element.incidences.SetSize(4, -1);
    for (int j = 1; j <= 4; ++j) {
      SId<int, int, ZKNode> id;
      id.set_ref_id(j, -1);
      ZKNode& n = model->nodes(static_cast<int>(id));
      n.node_id.data_available();
      n.coords.SetSize(3, 1);
      n.coords(1) = rs[j - 1][0], n.coords(2) = rs[j - 1][1], n.coords(3) = 0.0;
      element.incidences(j) = id;
      const double rj = rs[j - 1][0], sj = rs[j - 1][1];
      h(j) = (1 + r * rj) * (1 + s * sj) / 4;
      dh(j, 1) = rj * (1 + s * sj) / 4, dh(j, 2) = sj * (1 + r * rj) / 4;
      thickness(j) = t;
      for (int c = 1; c <= 3; ++c) v1(j, c) = c == 1, v2(j, c) = c == 2, vn(j, c) = c == 3;
    }
    shell.calculate_dxdr(4, &element, zeta, thickness, h, dh, vn, J, J_inverse, det);
    shell.calculate_dudx(4, h, dh, zeta, thickness, v1, v2, J_inverse, D);
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
  }
  double x(int j) const { return rs[j - 1][0]; }
  double y(int j) const { return rs[j - 1][1]; }
};

TEST_F(PlateShell, JacobianThroughTheThickness) {
  EXPECT_NEAR(det, 0.1, kTol);
  for (int i = 1; i <= 3; ++i)
    for (int c = 1; c <= 3; ++c) {
      EXPECT_NEAR(J(i, c), i != c ? 0.0 : i == 3 ? 0.1 : 1.0, kTol) << i << "," << c;
      EXPECT_NEAR(J_inverse(i, c), i != c ? 0.0 : i == 3 ? 10.0 : 1.0, kTol) << i << "," << c;
    }
}

struct ShellField {
  const char* name;
  double c[3];      // translation
  double w[3];      // small rotation: u = w x X, alpha = w_x, beta = w_y
  double e1, e2;    // in-plane stretch
};

// Linear strains (xx, yy, zz, xy, yz, zx): translations and rotations none, the stretch
// (e1, e2, 0, 0, 0, 0); the inextensible directors carry no thickness strain.
const std::vector<ShellField> kShellFields = {
    {"Translation", {0.1, -0.2, 0.3}, {0, 0, 0}, 0, 0},
    {"RotationAboutV1", {0, 0, 0}, {0.01, 0, 0}, 0, 0},
    {"RotationAboutV2", {0, 0, 0}, {0, 0.02, 0}, 0, 0},
    {"RotationAboutNormal", {0, 0, 0}, {0, 0, 0.03}, 0, 0},
    {"AllRigid", {0.1, 0.2, 0.3}, {0.01, -0.02, 0.03}, 0, 0},
    {"InPlaneStretch", {0, 0, 0}, {0, 0, 0}, 0.002, -0.001},
};

class ShellFields : public PlateShell, public ::testing::WithParamInterface<ShellField> {};

TEST_P(ShellFields, LinearStrainsAndInterpolatedDisplacement) {
  const ShellField& f = GetParam();
  RCV u(20);
  for (int j = 1; j <= 4; ++j) {
    const double X[3] = {x(j), y(j), 0.0};
    double wx[3];
    zk_ideal::cross3(f.w, X, wx);
    const double stretch[3] = {f.e1 * X[0], f.e2 * X[1], 0.0};
    for (int i = 0; i < 3; ++i) u(5 * (j - 1) + i + 1) = f.c[i] + wx[i] + stretch[i];
    u(5 * (j - 1) + 4) = f.w[0];
    u(5 * (j - 1) + 5) = f.w[1];
  }
  RM B(6, 20), G(9, 20);
  shell.calculate_b(4, D, B, &G);
  const double expected[6] = {f.e1, f.e2, 0, 0, 0, 0};
  for (int i = 1; i <= 6; ++i) {
    double e = 0.0;
    for (int k = 1; k <= 20; ++k) e += B(i, k) * u(k);
    EXPECT_NEAR(e, expected[i - 1], kTol) << f.name << " component " << i;
  }
  // G u is the gradient ordered by direction: du_i/dx_c at row 3 (c - 1) + i; for u =
  // c + w x X + E X that is the skew matrix of w plus E.
  const double L[3][3] = {{f.e1, -f.w[2], f.w[1]}, {f.w[2], f.e2, -f.w[0]}, {-f.w[1], f.w[0], 0.0}};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 3; ++i) {
      double g = 0.0;
      for (int k = 1; k <= 20; ++k) g += G(3 * c + i + 1, k) * u(k);
      EXPECT_NEAR(g, L[i][c], kTol) << f.name << " du" << i + 1 << "/dx" << c + 1;
    }
  // N u at the point (0.3, -0.4, 0.05) is the field there.
  RCVO hh(4), tt(4);
  RMO a(4, 3), b(4, 3), N(3, 20);
  for (int j = 1; j <= 4; ++j) {
    hh(j) = h(j), tt(j) = thickness(j);
    for (int c = 1; c <= 3; ++c) a(j, c) = v1(j, c), b(j, c) = v2(j, c);
  }
  shell.calculate_u(4, hh, zeta, tt, a, b, N);
  const double P[3] = {r, s, zeta * t / 2};
  double wx[3];
  zk_ideal::cross3(f.w, P, wx);
  const double field[3] = {f.c[0] + wx[0] + f.e1 * P[0], f.c[1] + wx[1] + f.e2 * P[1], f.c[2] + wx[2]};
  for (int i = 1; i <= 3; ++i) {
    double v = 0.0;
    for (int k = 1; k <= 20; ++k) v += N(i, k) * u(k);
    EXPECT_NEAR(v, field[i - 1], kTol) << f.name << " component " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, ShellFields, ::testing::ValuesIn(kShellFields),
                         [](const auto& info) { return std::string(info.param.name); });

// The increment's gradient: translations stretching the plate by (e1, e2) with unchanged
// directors give du/dx = e1, dv/dy = e2; a director turned by the small angle b about y
// (vn_end = vn + (b, 0, 0)) adds du_x/dz = b.
TEST_F(PlateShell, IncrementalGradientWithTheDirectorChange) {
  RCV du(20), g(9);
  du.zero();
  const double e1 = 0.003, e2 = -0.002, b = 0.01;
  RM vn_end = vn;
  for (int j = 1; j <= 4; ++j) {
    du(5 * (j - 1) + 1) = e1 * x(j), du(5 * (j - 1) + 2) = e2 * y(j);
    vn_end(j, 1) += b;
  }
  shell.calculate_du_tdtdx(4, du, h, dh, zeta, thickness, vn, vn_end, J_inverse, g);
  const double expected[9] = {e1, 0, b, 0, e2, 0, 0, 0, 0};
  for (int k = 1; k <= 9; ++k) EXPECT_NEAR(g(k), expected[k - 1], kTol) << k;
}

// Green-Lagrange terms of a finite rotation's gradient R - I vanish and F = R.
TEST_F(PlateShell, FiniteRotationGradientGivesNoGreenLagrangeStrain) {
  const double phi = 0.6, c = std::cos(phi), sn = std::sin(phi);
  const double R[3][3] = {{1, 0, 0}, {0, c, -sn}, {0, sn, c}};
  RCV d(9), eps(6);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) d(3 * i + k + 1) = R[i][k] - (i == k ? 1.0 : 0.0);
  // The linear part of the strain of that gradient, then the quadratic terms.
  eps(1) = d(1), eps(2) = d(5), eps(3) = d(9), eps(4) = d(2) + d(4), eps(5) = d(6) + d(8), eps(6) = d(3) + d(7);
  RM F(3, 3);
  shell.add_nonlinear_strains(d, eps, F);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(eps(i), 0.0, kTol) << i;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(F(i + 1, k + 1), R[i][k], kTol);
}

// The total B is the derivative of the Green-Lagrange strains: B(u) du equals the strain
// change for a small du (central difference).
TEST_F(PlateShell, InitialDisplacementMatrixIsTheStrainDerivative) {
  RM B0(6, 20), G(9, 20);
  shell.calculate_b(4, D, B0, &G);
  RCV u(20), du(20);
  for (int k = 1; k <= 20; ++k) u(k) = 0.05 * std::sin(1.1 * k), du(k) = 1e-4 * std::cos(0.5 * k);
  auto gradient = [&](const RCV& v) {
    RCV d(9);
    for (int i = 1; i <= 9; ++i) {
      d(i) = 0.0;
      for (int k = 1; k <= 20; ++k) d(i) += D(i, k) * v(k);
    }
    return d;
  };
  auto strains = [&](const RCV& v) {
    RCV e(6), d = gradient(v);
    for (int i = 1; i <= 6; ++i) {
      e(i) = 0.0;
      for (int k = 1; k <= 20; ++k) e(i) += B0(i, k) * v(k);
    }
    RM F(3, 3);
    shell.add_nonlinear_strains(d, e, F);
    return e;
  };
  RCV plus(20), minus(20);
  for (int k = 1; k <= 20; ++k) plus(k) = u(k) + du(k), minus(k) = u(k) - du(k);
  const RCV ep = strains(plus), em = strains(minus);
  RM B = B0;
  RCV d = gradient(u);
  shell.add_b_l1(4, D, d, B);
  for (int i = 1; i <= 6; ++i) {
    double v = 0.0;
    for (int k = 1; k <= 20; ++k) v += B(i, k) * du(k);
    EXPECT_NEAR(v, 0.5 * (ep(i) - em(i)), 1e-11) << i;
  }
}

// The stress (1, ..., 6) = (xx, yy, zz, xy, yz, zx) in 3 x 3 blocks of unit matrices by
// direction; built and added to zero alike.
TEST_F(PlateShell, StressMatrix) {
  RCV sigma(6);
  for (int i = 1; i <= 6; ++i) sigma(i) = i;
  RM S(9, 9), A(9, 9);
  shell.calculate_ttau(sigma, S);
  A.zero();
  shell.add_to_ttau(sigma, A);
  const double tensor[3][3] = {{1, 4, 6}, {4, 2, 5}, {6, 5, 3}};
  for (int p = 1; p <= 9; ++p)
    for (int q = 1; q <= 9; ++q) {
      const double expected = (p - 1) % 3 == (q - 1) % 3 ? tensor[(p - 1) / 3][(q - 1) / 3] : 0.0;
      EXPECT_EQ(S(p, q), expected) << p << "," << q;
      EXPECT_EQ(A(p, q), expected) << p << "," << q;
    }
}

// The thickness at the point is sum h t; a thickness formula is evaluated at each point.
TEST_F(PlateShell, ThicknessAndItsFormula) {
  EXPECT_NEAR(shell.calculate_thickness_at_ip(thickness, h), 0.2, kTol);
  EXPECT_EQ(shell.nodal_h_value(0, 2, h, 0.0), h(2));
  RM points(3, 2);
  points(1, 1) = 1, points(2, 1) = 2, points(3, 1) = 0;
  points(1, 2) = -1, points(2, 2) = 0, points(3, 2) = 4;
  RCV out(2);
  shell.calculate_a_value("0.1+0.01*x+z", points, out);
  EXPECT_NEAR(out(1), 0.11, kTol);
  EXPECT_NEAR(out(2), 4.09, kTol);
  ZKGlobalVector* none = nullptr;
  RM T;
  RCV w, u;
  EXPECT_EQ(zk_test::raised_by([&] { shell.get_masked_local_elem_variables(*none, &element, 0u, 0u, T, w, u, nullptr); })
                .number,
            303);
}

// ---------------------------------------------------------------- director frames

// Four-node quadrilaterals with the nodes at the natural points (1, 1), (-1, 1), (-1, -1),
// (1, -1), placed by a map (r, s) -> X.
class ShellFrames : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;
  ZKElement element;
  ZKSpaceInterpolation<3> quad;
  RM X{3, 4}, v1{4, 3}, v2{4, 3}, vn{4, 3};
  RMO dh{4, 2};
  RRV point{2};
  Shell shell;
  void SetUp() override {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    quad.set_decorated_type(0xf);
    element.incidences.SetSize(4, -1);
    for (int j = 1; j <= 4; ++j) {
      SId<int, int, ZKNode> id;
      id.set_ref_id(j, -1);
      ZKNode& n = model->nodes(static_cast<int>(id));
      n.node_id.data_available();
      n.coords.SetSize(3, 1);
      n.coords.zero();
      element.incidences(j) = id;
    }
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
  }
  void place(const double map[3][2]) {
    const double rs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int j = 1; j <= 4; ++j)
      for (int c = 1; c <= 3; ++c) X(c, j) = map[c - 1][0] * rs[j - 1][0] + map[c - 1][1] * rs[j - 1][1];
  }
  void expect_frame(const RM& v, const double e[3], const char* what) {
    for (int j = 1; j <= 4; ++j)
      for (int c = 1; c <= 3; ++c) EXPECT_NEAR(v(j, c), e[c - 1], kTol) << what << " node " << j;
  }
};

// In the x-z plane with the normal along +y (x = r, z = -s) and no geometry: the default
// reference (-N_y, 0, 0) gives v1 = -x, v2 = N x a = z, vn = y. The average frame is the
// same, as rows.
TEST_F(ShellFrames, DefaultReferenceOfANormalAlongY) {
  const double map[3][2] = {{1, 0}, {0, 0}, {0, -1}};
  place(map);
  shell.calculate_v1_v2(1, &quad, X, nullptr, dh, point, 4, &element, nullptr, v1, v2, vn, nullptr, nullptr, nullptr);
  const double x[3] = {-1, 0, 0}, y[3] = {0, 0, 1}, z[3] = {0, 1, 0};
  expect_frame(v1, x, "v1");
  expect_frame(v2, y, "v2");
  expect_frame(vn, z, "vn");
  EXPECT_EQ(shell.calculate_aver_elem_G2L_node_transf_matrix(X, nullptr, dh, point, &element, 4, &quad, v1, v2, vn), 1);
  RMO* record = nullptr;
  int at = -1;
  get_object_ptr(element.internal_data_list(), "AVER_G2L_TRANSF_MATRIX", at, record, -1, 0);
  ASSERT_NE(record, nullptr);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_NEAR((*record)(1, c), x[c - 1], kTol);
    EXPECT_NEAR((*record)(2, c), y[c - 1], kTol);
    EXPECT_NEAR((*record)(3, c), z[c - 1], kTol);
  }
  // Mode 0 derives vn = v1 x v2 from given tangents; without a global vector the updated
  // frames are copies.
  RM vn0(4, 3), a(4, 3), b(4, 3), n(4, 3);
  shell.calculate_v1_v2(0, &quad, X, nullptr, dh, point, 4, &element, nullptr, v1, v2, vn0, &a, &b, &n);
  expect_frame(vn0, z, "vn from the tangents");
  expect_frame(a, x, "v1 kept"), expect_frame(b, y, "v2 kept"), expect_frame(n, z, "vn kept");
}

// A user reference vector (1, 1, 0) in the plane of an x-y plate: v1 is that vector
// normalised; a reference along the normal leaves v2 = 0: message 312 with its text.
TEST_F(ShellFrames, UserReferenceVector) {
  const double map[3][2] = {{1, 0}, {0, 1}, {0, 0}};
  place(map);
  ZKLayeredShellGeometry geometry;
  geometry.ref_vector.SetSize(3, -1);
  geometry.ref_vector(1) = 1.0, geometry.ref_vector(2) = 1.0, geometry.ref_vector(3) = 0.0;
  shell.calculate_v1_v2(1, &quad, X, &geometry, dh, point, 4, &element, nullptr, v1, v2, vn, nullptr, nullptr,
                        nullptr);
  const double q = 1.0 / std::sqrt(2.0);
  const double e1[3] = {q, q, 0}, e2[3] = {-q, q, 0}, e3[3] = {0, 0, 1};
  expect_frame(v1, e1, "v1");
  expect_frame(v2, e2, "v2");
  expect_frame(vn, e3, "vn");
  geometry.ref_vector(1) = 0.0, geometry.ref_vector(2) = 0.0, geometry.ref_vector(3) = 2.0;
  const zk_test::Raised bad = zk_test::raised_by([&] {
    shell.calculate_v1_v2(1, &quad, X, &geometry, dh, point, 4, &element, nullptr, v1, v2, vn, nullptr, nullptr,
                          nullptr);
  });
  EXPECT_EQ(bad.number, 312);
  EXPECT_NE(bad.text.find("Probably bad shell shape or local coordinate system orientation in"), std::string::npos)
      << bad.text;
}

}  // namespace
