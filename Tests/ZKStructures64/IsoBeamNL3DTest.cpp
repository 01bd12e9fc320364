// Idealisations that read node coordinates from the model: the nonlinear 3D beam's
// directors from its section corners, the plane truss frame and its average record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation13.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

typedef ZKIsoIdealisation<BEAM_NL_3D> Beam3;
constexpr double kTol = 1e-12;

// A model current on this thread whose nodes 1..n (internal ids) stand at given points,
// and one element over them in order.
class ModelNodes : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;
  ZKElement element;
  void SetUp() override {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
  }
  // User ids base+1, base+2, ... (a later call adds new nodes).
  void nodes(const std::vector<std::vector<double>>& xyz) {
    element.incidences.SetSize(static_cast<int>(xyz.size()), -1);
    for (int i = 1; i <= static_cast<int>(xyz.size()); ++i) {
      SId<int, int, ZKNode> id;
      id.set_ref_id(++last_ref, -1);
      const int p = static_cast<int>(id);
      ZKNode& n = model->nodes(p);
      n.node_id.data_available();
      n.coords.SetSize(3, 1);
      for (int k = 1; k <= 3; ++k) n.coords(k) = xyz[i - 1][k - 1];
      element.incidences(i) = id;
    }
  }
  int last_ref = 0;
};

// Straight beam along x of length L, stations at x = L, 0, L/2, corners at (y, z) =
// (+w/2, +h/2), (-w/2, +h/2), (-w/2, -h/2), (+w/2, -h/2): V_s = y, V_t = z, b = w, a = h.
class BeamNL3D : public ModelNodes {
 protected:
  const double L = 3.0, w = 0.4, h = 0.6;
  void SetUp() override {
    ModelNodes::SetUp();
    std::vector<std::vector<double>> xyz;
    const double xs[3] = {L, 0.0, L / 2};
    const double ys[4] = {w / 2, -w / 2, -w / 2, w / 2}, zs[4] = {h / 2, h / 2, -h / 2, -h / 2};
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 4; ++c) xyz.push_back({xs[k], ys[c], zs[c]});
    for (int k = 0; k < 3; ++k) xyz.push_back({xs[k], 0.0, 0.0});
    nodes(xyz);
  }
};

TEST_F(BeamNL3D, DirectorsAndDepthsFromTheCorners) {
  Beam3 ideal;
  RM Vt(3, 3), Vs(3, 3), Vtc(3, 3), Vsc(3, 3);
  RCV a(3), b(3);
  ideal.calculate_vs_vt(15, &element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(a(k), h, kTol);
    EXPECT_NEAR(b(k), w, kTol);
    for (int c = 1; c <= 3; ++c) {
      EXPECT_NEAR(Vs(k, c), c == 2 ? 1.0 : 0.0, kTol);
      EXPECT_NEAR(Vt(k, c), c == 3 ? 1.0 : 0.0, kTol);
    }
  }
  // Current directors without displacements: the same, with the same depths.
  ideal.calculate_vs_vt(15, &element, nullptr, Vt, Vs, &Vtc, &Vsc, a, b);
  for (int k = 1; k <= 3; ++k)
    for (int c = 1; c <= 3; ++c) EXPECT_NEAR(Vtc(k, c), Vt(k, c), kTol), (void)0;
  EXPECT_NEAR(a(2), h, kTol);
  // Average frame: axis from station 2 to station 1 (+x), mean V_s (+y): the identity.
  EXPECT_EQ(ideal.calculate_aver_elem_G2L_node_transf_matrix(&element, 15, Vt, Vs, a, b), 1);
  const RM& record = *static_cast<RMO*>(static_cast<ZKObject*>(element.internal_data_list.GetAtF(1)));
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(record(i, k), i == k ? 1.0 : 0.0, kTol);
}

// J at (r, s, t) of the straight beam: diag(L/2, w/2, h/2) (the stations at x = L, 0,
// L/2 with quadratic h give dx/dr = L/2 everywhere).
TEST_F(BeamNL3D, JacobianOfStraightBeam) {
  Beam3 ideal;
  RM Vt(3, 3), Vs(3, 3), dhdr(3, 1);
  RCV a(3), b(3), hv(3);
  ideal.calculate_vs_vt(15, &element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
  const double r = 0.35;
  hv(1) = 0.5 * r * (1 + r), hv(2) = -0.5 * r * (1 - r), hv(3) = 1 - r * r;
  dhdr(1, 1) = r + 0.5, dhdr(2, 1) = r - 0.5, dhdr(3, 1) = -2 * r;
  RMO J(3, 3), Jinv(3, 3);
  double det = 0.0;
  ideal.calculate_dxdr(15, &element, 0.2, -0.7, a, b, hv, dhdr, Vt, Vs, J, Jinv, det);
  const double diag[3] = {L / 2, w / 2, h / 2};
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) {
      EXPECT_NEAR(J(i, k), i == k ? diag[i - 1] : 0.0, kTol);
      EXPECT_NEAR(Jinv(i, k), i == k ? 1.0 / diag[i - 1] : 0.0, kTol);
    }
  EXPECT_NEAR(det, diag[0] * diag[1] * diag[2], kTol);
}

TEST_F(BeamNL3D, NodalShapeValuesAndRefusals) {
  Beam3 ideal;
  RCV hv(3);
  hv(1) = 0.3, hv(2) = 0.5, hv(3) = 0.2;
  EXPECT_DOUBLE_EQ(ideal.nodal_h_value(0, 1, hv, 1.0, 1.0), 0.3);
  EXPECT_DOUBLE_EQ(ideal.nodal_h_value(0, 3, hv, 1.0, 1.0), 0.0);
  EXPECT_DOUBLE_EQ(ideal.nodal_h_value(0, 14, hv, 0.4, 0.1), 0.5);
  auto raises_303 = [](const std::function<void()>& f) {
    try {
      f();
    } catch (ZKException* e) {
      const int id = e->get_exception_id();
      e->Delete();
      return id == 303;
    }
    return false;
  };
  EXPECT_TRUE(raises_303([&] { ideal.nodal_h_value(0, 16, hv, 0.0, 0.0); }));
  RM Vt(3, 3), Vs(3, 3);
  RCV a(3), b(3);
  EXPECT_TRUE(raises_303([&] { ideal.calculate_vs_vt(14, &element, nullptr, Vt, Vs, nullptr, nullptr, a, b); }));
}

// The plane truss frame from the model's coordinates: (0,0)-(0,3) gives [[0,1],[-1,0]]
// and the same average record; coincident nodes leave the transformations as passed.
TEST_F(ModelNodes, PlaneTrussFrameAndAverageRecord) {
  ZKIsoIdealisation<TRUSS_2D> ideal;
  nodes({{0, 0, 0}, {0, 3, 0}});
  RM X(2, 2), T(2, 2), D(2, 2);
  ideal.calculate_elem_local_coords_and_transf_matrices(&element, 2, X, T, D);
  const double expected[2][2] = {{0, 1}, {-1, 0}};
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 2; ++k) {
      EXPECT_NEAR(T(i, k), expected[i - 1][k - 1], kTol);
      EXPECT_NEAR(D(i, k), expected[i - 1][k - 1], kTol);
    }
  EXPECT_EQ(ideal.calculate_aver_elem_G2L_node_transf_matrix(&element, 2, X, T), 1);
  const RM& record = *static_cast<RMO*>(static_cast<ZKObject*>(element.internal_data_list.GetAtF(1)));
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 2; ++k) EXPECT_NEAR(record(i, k), expected[i - 1][k - 1], kTol);

  nodes({{1, 1, 0}, {1, 1, 0}});
  RM T2(2, 2), D2(2, 2);
  D2(1, 1) = 7.0;
  ideal.calculate_elem_local_coords_and_transf_matrices(&element, 2, X, T2, D2);
  EXPECT_EQ(T2(1, 1), 0.0);
  EXPECT_EQ(T2(1, 2), 0.0);
  EXPECT_EQ(D2(1, 1), 7.0);
}

// A 3D truss along z without reference: the reference becomes y, rows (0,0,1), e2, (0,1,0).
TEST_F(ModelNodes, SpaceTrussAlongZTakesYAsReference) {
  ZKIsoIdealisation<TRUSS_3D> ideal;
  nodes({{0, 0, 0}, {0, 0, 2}});
  RM X(3, 2), T(3, 3), D(3, 3);
  ideal.calculate_elem_local_coords_and_transf_matrices(&element, 2, X, T, D);
  const double expected[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};  // e2 = y x z = x
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) {
      EXPECT_NEAR(T(i, k), expected[i - 1][k - 1], kTol);
      EXPECT_NEAR(D(i, k), expected[i - 1][k - 1], kTol);
    }
}

// Without a group geometry the space truss's average record holds only the axis, in
// row 2 (node 2 minus node 1); a second call reuses the same record.
TEST_F(ModelNodes, SpaceTrussAverageRecordWithoutGeometryHoldsTheAxis) {
  ZKIsoIdealisation<TRUSS_3D> ideal;
  nodes({{2, 0, 0}, {1, 0, 0}});
  RM X(3, 2), T(3, 3);
  EXPECT_EQ(ideal.calculate_aver_elem_G2L_node_transf_matrix(&element, 2, X, T), 1);
  EXPECT_EQ(ideal.calculate_aver_elem_G2L_node_transf_matrix(&element, 2, X, T), 1);
  ASSERT_EQ(element.internal_data_list.GetSize(), 1);
  const RM& record = *static_cast<RMO*>(static_cast<ZKObject*>(element.internal_data_list.GetAtF(1)));
  const double expected[3][3] = {{0, 0, 0}, {-1, 0, 0}, {0, 0, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(record(i, k), expected[i - 1][k - 1]);
}

// Gathering: two beam nodes with all six dofs numbered 1-6 and 7-12, the global vector
// holding its own equation numbers; the element couples only the translations at node 1.
// The full form skips the node's rotations at node 1 and keeps the order; the masked
// form appends (translations x and y only) without zeroing.
TEST_F(ModelNodes, GatheringTakesTheDofsOfBothKeysInOrder) {
  ZKIsoIdealisation<BEAM_3D> ideal;
  nodes({{0, 0, 0}, {1, 0, 0}});
  for (int j = 1; j <= 2; ++j) {
    ZKNode& n = model->nodes(static_cast<int>(element.incidences(j)));
    n.active_dofs = 0x3Fu;
    n.dofs.SetSize(6, -1);
    for (int d = 1; d <= 6; ++d) n.dofs(d) = 6 * (j - 1) + d;
  }
  struct Type : ZKElementType {};
  Type type;
  type.node_dofs.SetSize(2, -1);
  type.node_local_dofs.SetSize(2, -1);
  type.node_dofs(1) = type.node_local_dofs(1) = 0x07u;
  type.node_dofs(2) = type.node_local_dofs(2) = 0x3Fu;
  ZKGlobalVector gv;
  gv.set_vector(12, 12);
  for (int i = 1; i <= 12; ++i) gv(i) = i;
  RM T;
  RCV work, u(9);
  u(1) = 99.0;
  ideal.get_local_elem_variables(gv, &element, T, work, u, &type);
  const double expected[9] = {1, 2, 3, 7, 8, 9, 10, 11, 12};
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(u(i), expected[i - 1]);
  RCV masked(4);
  ideal.get_masked_local_elem_variables(gv, &element, 0u, 0x3u, T, work, masked, &type);
  const double expected_masked[4] = {1, 2, 7, 8};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(masked(i), expected_masked[i - 1]);
  // A vector too short for the variables (a damaged archive's keys) is an assertion, also
  // where a node gives all its variables at once (at the first node or the second).
  type.node_dofs(1) = type.node_local_dofs(1) = 0x3Fu;
  for (const int rows : {5, 11}) {
    SCOPED_TRACE(rows);
    RCV short_u(rows);
    bool raised = false;
    try {
      ideal.get_local_elem_variables(gv, &element, T, work, short_u, &type);
    } catch (ZKException* e) {
      raised = e->get_exception_id() == 303;
      e->Delete();
    }
    EXPECT_TRUE(raised);
  }
}

}  // namespace
