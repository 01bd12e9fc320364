// The layered shell idealisations: the degenerated shell's pair tables, director frames,
// thicknesses, average frame and pair transformations from the model's nodes; the shell
// built as a solid (16) answering exactly as the brick (5).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation12.h"
#include "ZKRaised.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr double kTol = 1e-12;
typedef ZKIsoIdealisation<LAYERED_SHELL> Shell;

// The pair tables are each other's inverse: element node first_face_nodes[k] has sign +k,
// second_face_nodes[k] has -k.
TEST(LayeredShell, PairTablesAreInverse) {
  Shell shell;
  ASSERT_EQ(shell.first_face_nodes.GetSize(), 9);
  ASSERT_EQ(shell.second_face_nodes.GetSize(), 9);
  ASSERT_EQ(shell.node_pair_signs.GetSize(), 18);
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(shell.node_pair_signs(shell.first_face_nodes(k)), k);
    EXPECT_EQ(shell.node_pair_signs(shell.second_face_nodes(k)), -k);
  }
  const Shell copy(shell);
  EXPECT_EQ(copy.first_face_nodes(5), 1);
  EXPECT_EQ(copy.second_face_nodes(9), 18);
}

// A flat plate in z = 0 of thickness 0.2: pair k at the point (x_k, y_k), its first-face
// node at z = +0.1 and its second-face node at z = -0.1 (element nodes by the sign table).
class ShellModel : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;
  ZKElement element;
  void SetUp() override {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    const double xs[9] = {1, 0, -1, 0, 1, 0, -1, 0, 0.1}, ys[9] = {1, 1, 0, -1, -1, 0.1, 1, -1, 0};
    Shell shell;
    element.incidences.SetSize(18, -1);
    for (int j = 1; j <= 18; ++j) {
      const int sign = shell.node_pair_signs(j), k = std::abs(sign);
      SId<int, int, ZKNode> id;
      id.set_ref_id(j, -1);
      ZKNode& n = model->nodes(static_cast<int>(id));
      n.node_id.data_available();
      n.coords.SetSize(3, 1);
      n.coords(1) = xs[k - 1], n.coords(2) = ys[k - 1], n.coords(3) = sign > 0 ? 0.1 : -0.1;
      element.incidences(j) = id;
    }
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
  }
};

// Without a geometry (mode 0) the reference is e_y x (R_A - R_B) = (0.2, 0, 0): v1 = x,
// v2 = vn x v1 = y, vn = z (from the second face to the first), t = 0.2 at every pair.
// A translational pair's global-to-local matrix gives the mean translation and the
// rotations d4 = v1 . (u_first - u_second) / t, d5 = -v2 . (u_first - u_second) / t.
TEST_F(ShellModel, DirectorFramesThicknessesAndPairTransformations) {
  Shell shell;
  RM X(9, 8), R(9, 8), frames(3, 27), work(3, 5), axes(3, 3), a(5, 5), b(6, 5), c(5, 5), d(5, 6);
  RCV t(9);
  AO_RM<RM> l2g, g2l;
  RMO coords;
  const zk_test::Raised done = zk_test::raised_by([&] {
    shell.calculate_elem_local_coords_and_transf_matrices(&element, nullptr, 9, X, R, frames, work, t, axes, a, b, c,
                                                          d, l2g, g2l, coords);
  });
  ASSERT_LT(done.number, 0) << done.text;
  for (int k = 1; k <= 9; ++k) {
    EXPECT_NEAR(t(k), 0.2, kTol) << k;
    for (int i = 1; i <= 3; ++i)
      for (int v = 1; v <= 3; ++v) EXPECT_NEAR(frames(i, 3 * (k - 1) + v), i == v ? 1.0 : 0.0, kTol) << k;
  }
  EXPECT_EQ(coords.rows(), 3);
  EXPECT_EQ(coords.columns(), 8);
  ASSERT_EQ(g2l.GetSize(), 9);
  const RM& G = g2l(1);
  ASSERT_EQ(G.rows(), 5);
  ASSERT_EQ(G.columns(), 6);
  const double u[6] = {0.03, 0.01, 0.003, 0.01, 0.03, 0.003};  // first node, second node
  double s[5];
  for (int i = 1; i <= 5; ++i) {
    s[i - 1] = 0.0;
    for (int k = 1; k <= 6; ++k) s[i - 1] += G(i, k) * u[k - 1];
  }
  EXPECT_NEAR(s[0], 0.02, kTol);
  EXPECT_NEAR(s[1], 0.02, kTol);
  EXPECT_NEAR(s[2], 0.003, kTol);
  EXPECT_NEAR(s[3], 0.02 / 0.2, kTol);
  EXPECT_NEAR(s[4], 0.02 / 0.2, kTol);
  // The local-to-global matrix brings those shell values back to the two nodes (the motion
  // keeps the thickness, which five shell dofs can represent).
  const RM& L = l2g(1);
  for (int r = 1; r <= 6; ++r) {
    double back = 0.0;
    for (int k = 1; k <= 5; ++k) back += L(r, k) * s[k - 1];
    EXPECT_NEAR(back, u[r - 1], kTol) << r;
  }
}

// The average frame: the plain mean of pairs 1 to 4's frames as rows.
TEST_F(ShellModel, AverageFrameOfTheFirstFourPairs) {
  Shell shell;
  RM X(9, 8), R(9, 8), frames(3, 27), work(3, 5), axes(3, 3);
  RCV t(9);
  RMO coords;
  EXPECT_EQ(shell.calculate_aver_elem_G2L_node_transf_matrix(&element, nullptr, 9, X, R, frames, work, t, axes, coords),
            1);
  RMO* record = nullptr;
  int at = -1;
  get_object_ptr(element.internal_data_list(), "AVER_G2L_TRANSF_MATRIX", at, record, -1, 0);
  ASSERT_NE(record, nullptr);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR((*record)(i, k), i == k ? 1.0 : 0.0, kTol);
}

// A pair whose two nodes coincide has no thickness: the degenerated-shell routine aborts
// with message 304 and the element's label; the masked gathering is never available.
TEST_F(ShellModel, DegeneratePairAndMaskedGathering) {
  model->nodes(static_cast<int>(element.incidences(7))).coords(3) = 0.1;  // pair 1's second node onto its first
  Shell shell;
  RM X(9, 8), R(9, 8), frames(3, 27), work(3, 5), axes(3, 3);
  RCV t(9);
  RMO coords;
  const zk_test::Raised bad = zk_test::raised_by(
      [&] { shell.calculate_aver_elem_G2L_node_transf_matrix(&element, nullptr, 9, X, R, frames, work, t, axes, coords); });
  EXPECT_EQ(bad.number, 304);
  EXPECT_NE(bad.text.find("NULL VECTOR; PROBABLY BAD SHELL SHAPE"), std::string::npos) << bad.text;
  ZKGlobalVector* none = nullptr;
  RM T;
  RCV w, u;
  const zk_test::Raised masked = zk_test::raised_by(
      [&] { shell.get_masked_local_elem_variables(*none, &element, 0u, 0u, T, w, u, nullptr); });
  EXPECT_EQ(masked.number, 303);
}

// The mass N^T N times the factor, into the work matrix and added to the mass.
TEST(LayeredShell, MassFromTheInterpolationMatrix) {
  Shell shell;
  RM N(3, 2), work(2, 2), mass(2, 2);
  N.zero();
  N(1, 1) = 1.0, N(2, 2) = 2.0, N(3, 1) = 3.0;
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 2; ++k) mass(i, k) = 1.0;
  shell.calculate_elem_mass(N, 0.5, work, mass);
  EXPECT_NEAR(work(1, 1), 5.0, kTol);  // (1 + 9) / 2
  EXPECT_NEAR(work(2, 2), 2.0, kTol);  // 4 / 2
  EXPECT_NEAR(work(1, 2), 0.0, kTol);
  EXPECT_NEAR(mass(1, 1), 6.0, kTol);
  EXPECT_NEAR(mass(2, 1), 1.0, kTol);
}

// ---------------------------------------------------------------- 16: the solid shell

// The same arguments give the same outputs as the brick's: B, G, Green-Lagrange strains,
// B_L1, the stress matrix and the mass; no average record.
TEST(LayeredShell3D, AnswersAsTheBrick) {
  ZKIsoIdealisation<BRICK> brick;
  ZKIsoIdealisation<LAYERED_SHELL_3D> shell;
  const int n = 8, e = 24;
  RM dhdx(n, 3), X(3, n);
  RCV h(n), u(e);
  for (int j = 1; j <= n; ++j) {
    h(j) = 0.1 + 0.01 * j;
    for (int k = 1; k <= 3; ++k) dhdx(j, k) = std::sin(1.7 * j + 0.9 * k), X(k, j) = std::cos(0.4 * j * k);
  }
  for (int c = 1; c <= e; ++c) u(c) = 0.01 * std::sin(0.3 * c);
  RM B1(6, e), B2(6, e), G1(9, e), G2(9, e), F1(3, 3), F2(3, 3);
  brick.calculate_b(&h, nullptr, dhdx, B1, &G1, n, X, nullptr);
  shell.calculate_b(&h, nullptr, dhdx, B2, &G2, n, X, nullptr);
  RCV e1(6), e2(6);
  for (int i = 1; i <= 6; ++i) {
    double s = 0.0;
    for (int c = 1; c <= e; ++c) s += B1(i, c) * u(c);
    e1(i) = e2(i) = s;
  }
  brick.add_nonlinear_strains(B1, u, e1, F1);
  shell.add_nonlinear_strains(B2, u, e2, F2);
  brick.add_b_l1(&h, dhdx, B1, n, X, u, F1);
  shell.add_b_l1(&h, dhdx, B2, n, X, u, F2);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(e1(i), e2(i)) << i;
    for (int c = 1; c <= e; ++c) EXPECT_EQ(B1(i, c), B2(i, c));
  }
  for (int i = 1; i <= 9; ++i)
    for (int c = 1; c <= e; ++c) EXPECT_EQ(G1(i, c), G2(i, c));
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(F1(i, k), F2(i, k));
  RCV sigma(6);
  for (int i = 1; i <= 6; ++i) sigma(i) = i;
  RM S1(9, 9), S2(9, 9), M1(e, e), M2(e, e);
  brick.calculate_ttau(sigma, S1);
  shell.calculate_ttau(sigma, S2);
  M1.zero(), M2.zero();
  brick.calculate_elem_mass(n, h, 2.0, M1);
  shell.calculate_elem_mass(n, h, 2.0, M2);
  for (int i = 1; i <= 9; ++i)
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(S1(i, k), S2(i, k));
  for (int i = 1; i <= e; ++i)
    for (int k = 1; k <= e; ++k) EXPECT_EQ(M1(i, k), M2(i, k));
  ZKElement element;
  RM T(3, 3);
  EXPECT_EQ(shell.calculate_aver_elem_G2L_node_transf_matrix(&element, n, X, T), 0);
  EXPECT_EQ(element.internal_data_list().GetSize(), 0);
  EXPECT_EQ(ZKIsoIdealisation<LAYERED_SHELL_3D>::default_key, 7u);
  EXPECT_EQ(ZKIsoIdealisation<LAYERED_SHELL_3D>::initial_map_length, 6);
}

}  // namespace
