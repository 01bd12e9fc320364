// The nonlinear 1D beam idealisation: directors from the geometry's expressions, the
// average frame of a two-node member, message 311 for a reference along the axis, the
// small-rotation strain-displacement matrix against rigid and stretch fields, exact
// Green-Lagrange strains of a finite rotation, directors turned by a finite nodal
// rotation, one evaluator per thread, and body loads.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation17.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

typedef ZKIsoIdealisation<BEAM_NL_1D> Beam;
constexpr double kTol = 1e-12;

std::string message_of(ZKException* e) {
  std::string text = std::to_string(e->get_exception_id()) + " " + e->get_full_exception_msg().GetString();
  e->Delete();
  return text;
}

struct BeamSetup {
  Beam ideal;
  ZKBeam1DGeometry geometry;
  ZKSpaceInterpolation<7> line;
  ZKElement element;
  RMO dh{2, 1};
  RRV point{1};
  RM X{3, 2}, Vt{2, 3}, Vs{2, 3};
  RCV a{2}, b{2};

  // Node 1 at (L, 0, 0), node 2 at the origin.
  explicit BeamSetup(double L, const char* vx = "0", const char* vy = "0", const char* vz = "1") {
    geometry.vt_x_eqn = vx;
    geometry.vt_y_eqn = vy;
    geometry.vt_z_eqn = vz;
    geometry.cs_height_eqn = "0.5+0.1*x";
    geometry.cs_width_eqn = "0.3";
    line.set_decorated_type(3u);
    line.set_number_of_interp_functions(2);
    X(1, 1) = L;
  }
  void directors(int build = 1) {
    ideal.calculate_vs_vt(build, &line, X, &geometry, dh, point, 2, &element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
  }
};

// The frame member from (0,0,0) to X_1 = (L,0,0) with reference (0,0,1): T = (L/2,0,0),
// V_s = R x T / |.| = (0,1,0), V_t = T x V_s / |.| = (0,0,1); the average frame is
// row 1 along X_1 - X_2, row 2 the mean V_s: the identity.
TEST(BeamNL1D, TwoNodeFrameMemberDirectorsAndAverageFrame) {
  BeamSetup s(4.0);
  s.directors();
  for (int k = 1; k <= 2; ++k)
    for (int c = 1; c <= 3; ++c) {
      EXPECT_NEAR(s.Vs(k, c), c == 2 ? 1.0 : 0.0, kTol);
      EXPECT_NEAR(s.Vt(k, c), c == 3 ? 1.0 : 0.0, kTol);
    }
  // Depths per node from the expressions: the tapered height 0.5 + 0.1 x.
  EXPECT_NEAR(s.a(1), 0.9, kTol);
  EXPECT_NEAR(s.a(2), 0.5, kTol);
  EXPECT_NEAR(s.b(1), 0.3, kTol);
  EXPECT_EQ(s.ideal.calculate_aver_elem_G2L_node_transf_matrix(1, &s.line, s.X, &s.geometry, s.dh, s.point,
                                                                &s.element, 2, s.Vt, s.Vs, s.a, s.b),
            1);
  ASSERT_EQ(s.element.internal_data_list().GetSize(), 1);
  const RM& record = *static_cast<RMO*>(static_cast<ZKObject*>(s.element.internal_data_list().GetAtF(1)));
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(record(i, k), i == k ? 1.0 : 0.0, kTol);
  // A second call overwrites the record.
  s.ideal.calculate_aver_elem_G2L_node_transf_matrix(1, &s.line, s.X, &s.geometry, s.dh, s.point, &s.element, 2,
                                                     s.Vt, s.Vs, s.a, s.b);
  EXPECT_EQ(s.element.internal_data_list().GetSize(), 1);
}

// An inclined member with a reference not normal to it: V_t is the reference made
// normal to the axis. Axis (3,0,4)/5, R = (0,0,1): V_s = (0,1,0)... R x T = (0,3/2,0)
// direction (0,1,0); V_t = T x V_s direction (-4,0,3)/5.
TEST(BeamNL1D, ReferenceIsMadeNormalToTheAxis) {
  BeamSetup s(0.0);
  s.X(1, 1) = 3.0, s.X(3, 1) = 4.0;
  s.directors();
  const double vs[3] = {0, 1, 0}, vt[3] = {-0.8, 0, 0.6};
  for (int c = 1; c <= 3; ++c) {
    EXPECT_NEAR(s.Vs(1, c), vs[c - 1], kTol);
    EXPECT_NEAR(s.Vt(1, c), vt[c - 1], kTol);
  }
}

TEST(BeamNL1D, ReferenceParallelToTheAxisRaises311WithTheElement) {
  BeamSetup s(4.0, "1", "0", "0");
  s.element.element_id = SId<int, int, ZKElement>();
  try {
    s.directors();
    FAIL() << "no exception";
  } catch (ZKStructuresExc* e) {
    const std::string text = message_of(e);
    EXPECT_EQ(text.substr(0, 4), "311 ") << text;
    EXPECT_NE(text.find("ZKStructuresExc:"), std::string::npos) << text;
  }
}

TEST(BeamNL1D, NodeCountFourIsRefused) {
  BeamSetup s(4.0);
  try {
    s.ideal.calculate_vs_vt(1, &s.line, s.X, &s.geometry, s.dh, s.point, 4, &s.element, nullptr, s.Vt, s.Vs,
                            nullptr, nullptr, s.a, s.b);
    FAIL() << "no exception";
  } catch (ZKException* e) {
    const std::string text = message_of(e);
    EXPECT_NE(text.find("number_of_element_nodes==3 || number_of_element_nodes==2"), std::string::npos) << text;
  }
}

TEST(BeamNL1D, WithoutBuildFlagDirectorsStayAndDepthsAreEvaluated) {
  BeamSetup s(4.0);
  s.Vt(1, 1) = 42.0, s.Vs(2, 3) = -7.0;
  s.directors(0);
  EXPECT_EQ(s.Vt(1, 1), 42.0);
  EXPECT_EQ(s.Vs(2, 3), -7.0);
  EXPECT_NEAR(s.a(1), 0.9, kTol);
  // Without displacements the current directors are the initial ones.
  RM Vtc(2, 3), Vsc(2, 3);
  s.ideal.calculate_vs_vt(1, &s.line, s.X, &s.geometry, s.dh, s.point, 2, &s.element, nullptr, s.Vt, s.Vs, &Vtc,
                          &Vsc, s.a, s.b);
  for (int k = 1; k <= 2; ++k)
    for (int c = 1; c <= 3; ++c) {
      EXPECT_EQ(Vtc(k, c), s.Vt(k, c));
      EXPECT_EQ(Vsc(k, c), s.Vs(k, c));
    }
}

// Mend: the elements of a group share one idealisation; the depths of every element are
// evaluated in parallel and each must see its own coordinates (a height of 0.5 + 0.1 x
// at node 1, x = L_e).
TEST(BeamNL1D, ParallelElementsEvaluateWithTheirOwnEvaluator) {
  BeamSetup shared(1.0);
  const int elements = 4000;
  std::vector<double> heights(elements, 0.0);
  std::vector<int> failures(elements, 0);
#pragma omp parallel for num_threads(8) schedule(dynamic, 7)
  for (int e = 0; e < elements; ++e) {
    RMO dh(2, 1);
    RRV point(1);
    RM X(3, 2), Vt(2, 3), Vs(2, 3);
    RCV a(2), b(2);
    ZKElement element;
    X(1, 1) = 1.0 + e;
    try {
      shared.ideal.calculate_vs_vt(1, nullptr, X, &shared.geometry, dh, point, 2, &element, nullptr, Vt, Vs,
                                   nullptr, nullptr, a, b);
      heights[e] = a(1);
    } catch (ZKException* ex) {
      failures[e] = 1;
      ex->Delete();
    }
  }
  for (int e = 0; e < elements; ++e) {
    ASSERT_EQ(failures[e], 0) << "element " << e;
    ASSERT_NEAR(heights[e], 0.5 + 0.1 * (1.0 + e), 1e-9) << "element " << e;
  }
}

// Straight member along x, length L, constant depths a, b, V_t = z, V_s = y. At (r, s, t):
// x = sum h_k X_k + (t a/2) z + (s b/2) y, so J = diag(L/2, b/2, a/2) and J^-1 =
// diag(2/L, 2/b, 2/a). The line functions h = ((1 + r)/2, (1 - r)/2).
struct StraightMember {
  double L = 4.0, av = 0.5, bv = 0.3, r = 0.3, s = 0.4, t = -0.6;
  RCV h{2}, a{2}, b{2};
  RM dhdr{2, 1}, Vt{2, 3}, Vs{2, 3}, Jinv{3, 3}, X{3, 2};
  StraightMember() {
    h(1) = 0.5 * (1 + r), h(2) = 0.5 * (1 - r);
    dhdr(1, 1) = 0.5, dhdr(2, 1) = -0.5;
    for (int k = 1; k <= 2; ++k) a(k) = av, b(k) = bv, Vt(k, 3) = 1.0, Vs(k, 2) = 1.0;
    Jinv(1, 1) = 2 / L, Jinv(2, 2) = 2 / bv, Jinv(3, 3) = 2 / av;
    X(1, 1) = L;
  }
  // Section point position at the integration point.
  void position(double x[3]) const {
    x[0] = h(1) * L, x[1] = 0.5 * s * bv, x[2] = 0.5 * t * av;
  }
};

TEST(BeamNL1D, SmallRotationStrainsOfRigidAndStretchFields) {
  StraightMember m;
  Beam ideal;
  RM dGdq(9, 12), B(6, 12);
  ideal.calculate_dudx(2, m.h, m.dhdr, m.s, m.t, m.a, m.b, m.Vt, m.Vs, m.Jinv, dGdq);
  ideal.calculate_b(2, dGdq, B, nullptr);
  auto strains = [&](const RCV& q) {
    RCV e(6);
    for (int i = 1; i <= 6; ++i)
      for (int c = 1; c <= 12; ++c) e(i) += B(i, c) * q(c);
    return e;
  };
  // Rigid: U_k = c + theta x X_k, rotations theta: u = c + theta x x, no strain.
  const double c[3] = {0.2, -0.1, 0.4}, th[3] = {0.01, -0.02, 0.03};
  RCV rigid(12);
  for (int k = 1; k <= 2; ++k) {
    const double Xk[3] = {m.X(1, k), m.X(2, k), m.X(3, k)};
    double r[3];
    zk_ideal::cross3(th, Xk, r);
    for (int i = 0; i < 3; ++i) rigid(6 * (k - 1) + 1 + i) = c[i] + r[i], rigid(6 * (k - 1) + 4 + i) = th[i];
  }
  const RCV e0 = strains(rigid);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(e0(i), 0.0, kTol) << "component " << i;
  // Axial stretch: U_k = (eps X_k, 0, 0): eps_11 = eps, nothing else.
  RCV stretch(12);
  stretch(1) = 1e-3 * m.L;
  const RCV e1 = strains(stretch);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(e1(i), i == 1 ? 1e-3 : 0.0, kTol) << "component " << i;
  // Bending: rotation theta_y = kappa x at the nodes with w = -kappa x^2/2 ... the
  // section point's axial strain is kappa z for the linear rotation field at the point.
  RCV bend(12);
  const double kappa = 2e-3;
  bend(5) = kappa * m.L;  // theta_y at node 1 (x = L); node 2 at x = 0 has none
  bend(3) = -0.5 * kappa * m.L * m.L;
  double x[3];
  m.position(x);
  // u_x = theta_y z interpolated: h_1 kappa L z; du_x/dx = kappa z (dh_1/dx = 1/L).
  EXPECT_NEAR(strains(bend)(1), kappa * x[2], kTol);
}

// The Jacobian from the element's coordinates: J = diag(L/2, b/2, a/2), det = L a b / 8,
// J^-1 its inverse; coordinates with fewer columns than nodes are refused.
TEST(BeamNL1D, JacobianFromTheElementCoordinates) {
  StraightMember m;
  Beam ideal;
  RMO J(3, 3), Jinv(3, 3);
  double det = 0.0;
  ideal.calculate_dxdr(2, m.X, m.s, m.t, m.a, m.b, m.h, m.dhdr, m.Vt, m.Vs, J, Jinv, det);
  const double diag[3] = {m.L / 2, m.bv / 2, m.av / 2};
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) {
      EXPECT_NEAR(J(i, k), i == k ? diag[i - 1] : 0.0, kTol) << i << "," << k;
      EXPECT_NEAR(Jinv(i, k), i == k ? 1.0 / diag[i - 1] : 0.0, 1e-11) << i << "," << k;
    }
  EXPECT_NEAR(det, m.L * m.av * m.bv / 8, kTol);
  const RM narrow(3, 1);
  try {
    ideal.calculate_dxdr(2, narrow, m.s, m.t, m.a, m.b, m.h, m.dhdr, m.Vt, m.Vs, J, Jinv, det);
    FAIL() << "no exception";
  } catch (ZKException* e) {
    message_of(e);
  }
}

// The rotation by the angle ang about the unit axis n.
void rotation_matrix(const double n[3], double ang, double R[3][3]) {
  const double co = std::cos(ang), si = std::sin(ang);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) R[i][k] = (i == k ? co : 0.0) + (1 - co) * n[i] * n[k];
  R[0][1] -= si * n[2], R[0][2] += si * n[1], R[1][0] += si * n[2];
  R[1][2] -= si * n[0], R[2][0] -= si * n[1], R[2][1] += si * n[0];
}

// Finite rotation R of the whole member (translations R X_k - X_k, directors R V):
// the total gradient is R - I, the Green-Lagrange strains vanish and F = R.
TEST(BeamNL1D, FiniteRotationGivesNoGreenLagrangeStrain) {
  StraightMember m;
  Beam ideal;
  const double n[3] = {2.0 / 3, -1.0 / 3, 2.0 / 3}, ang = 1.1;
  double R[3][3];
  rotation_matrix(n, ang, R);
  RCV q(12);
  RM Vtc(2, 3), Vsc(2, 3);
  for (int k = 1; k <= 2; ++k)
    for (int i = 0; i < 3; ++i) {
      double x = 0.0, vt = 0.0, vs = 0.0;
      for (int j = 0; j < 3; ++j) x += R[i][j] * m.X(j + 1, k), vt += R[i][j] * m.Vt(k, j + 1), vs += R[i][j] * m.Vs(k, j + 1);
      q(6 * (k - 1) + 1 + i) = x - m.X(i + 1, k);
      Vtc(k, i + 1) = vt, Vsc(k, i + 1) = vs;
    }
  RCV G(9);
  ideal.calculate_du_tdtdx(2, q, m.h, m.dhdr, m.s, m.t, m.a, m.b, m.Vt, m.Vs, Vtc, Vsc, m.Jinv, G);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(G(3 * i + k + 1), R[i][k] - (i == k ? 1.0 : 0.0), kTol);
  RCV eps(6);
  eps(1) = G(1), eps(2) = G(5), eps(3) = G(9), eps(4) = G(2) + G(4), eps(5) = G(6) + G(8), eps(6) = G(3) + G(7);
  RM F(3, 3);
  ideal.add_nonlinear_strains(G, eps, F);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(eps(i), 0.0, kTol) << "component " << i;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(F(i + 1, k + 1), R[i][k], kTol);
}

// The model stays current until the element's node ids are gone: an id destroyed
// without it would leave its cell pointing at freed memory.
struct CurrentModel {
  ZKStructures model;
  CurrentModel() { FE_Model_Ptr.set(&model); }
  ~CurrentModel() { FE_Model_Ptr.set(nullptr); }
};

// Nodes 1 and 2 of the element at the set-up's coordinates, with the active variables of
// keys numbered in turn (0 for an inactive one); the number of equations.
int add_beam_nodes(ZKStructures& model, BeamSetup& s, const unsigned (&keys)[2]) {
  s.element.incidences.SetSize(2, -1);
  int dof = 0;
  for (int j = 1; j <= 2; ++j) {
    SId<int, int, ZKNode> id;
    id.set_ref_id(j, -1);
    ZKNode& node = model.nodes(static_cast<int>(id));
    node.node_id.data_available();
    node.coords.SetSize(3, 1);
    for (int c = 1; c <= 3; ++c) node.coords(c) = s.X(c, j);
    node.active_dofs = keys[j - 1];
    node.dofs.SetSize(6, -1);
    for (int d = 1; d <= 6; ++d) node.dofs(d) = (keys[j - 1] >> (d - 1) & 1u) != 0 ? ++dof : 0;
    s.element.incidences(j) = id;
  }
  return dof;
}

// The rotation vector theta = 1.1 n (n = (2, -1, 2)/3) at node 1 of the frame member
// turns its directors by the whole angle about n: V-bar = R V, still unit vectors and
// normal to each other. V + theta x V, normalised, would turn them by atan 1.1 = 0.83 rad
// only. Node 2 has no rotation and keeps its directors.
TEST(BeamNL1D, NodalRotationTurnsTheDirectorsByItsWholeAngle) {
  CurrentModel current;
  BeamSetup s(4.0);
  s.directors();
  add_beam_nodes(current.model, s, {0x3Fu, 0x3Fu});
  const double n[3] = {2.0 / 3, -1.0 / 3, 2.0 / 3}, ang = 1.1;
  ZKGlobalVector gv;
  gv.set_vector(12, 12);
  for (int i = 1; i <= 12; ++i) gv(i) = 0.0;
  for (int c = 0; c < 3; ++c) gv(4 + c) = ang * n[c];
  RM Vtc(2, 3), Vsc(2, 3);
  s.ideal.calculate_vs_vt(0, &s.line, s.X, &s.geometry, s.dh, s.point, 2, &s.element, &gv, s.Vt, s.Vs, &Vtc, &Vsc,
                          s.a, s.b);
  double R[3][3];
  rotation_matrix(n, ang, R);
  for (int i = 0; i < 3; ++i) {
    double vt = 0.0, vs = 0.0;
    for (int k = 0; k < 3; ++k) vt += R[i][k] * s.Vt(1, k + 1), vs += R[i][k] * s.Vs(1, k + 1);
    EXPECT_NEAR(Vtc(1, i + 1), vt, kTol) << i;
    EXPECT_NEAR(Vsc(1, i + 1), vs, kTol) << i;
    EXPECT_NEAR(Vtc(2, i + 1), s.Vt(2, i + 1), kTol) << i;
    EXPECT_NEAR(Vsc(2, i + 1), s.Vs(2, i + 1), kTol) << i;
  }
}

// The rotations the gather reads with the element's variables are those a look-up of the
// rotations alone gives, bit for bit, for a node with all six variables and for nodes
// that miss one or all rotations (the others shift in the packed read); the directors
// turned by them are the ones turned through the displacement vector.
TEST(BeamNL1D, RotationsFromTheGatherAreThoseOfTheLookUp) {
  CurrentModel current;
  const unsigned keys[][2] = {{0x3Fu, 0x3Fu}, {0x3Fu, 0x2Fu}, {0x37u, 0x07u}, {0x1Fu, 0x3Eu}};
  for (const auto& key : keys) {
    SCOPED_TRACE(std::to_string(key[0]) + " " + std::to_string(key[1]));
    BeamSetup s(4.0);
    s.directors();
    const int dof = add_beam_nodes(current.model, s, key);
    ZKGlobalVector gv;
    gv.set_vector(dof, dof);
    for (int i = 1; i <= dof; ++i) gv(i) = 0.3 * i - 0.7 / i;
    RCV node_work, u(12);
    double rotations[2][3];
    zk_ideal::gather_elem_variables(gv, &s.element, nullptr, node_work, u, 0, 0xFFFFFFFFu, 0xFFFFFFu, rotations);
    for (int j = 1; j <= 2; ++j) {
      RCV alone;
      gv.get_values_at_node(static_cast<int>(s.element.incidences(j)), alone, 0, 1, 0x38u);
      for (int c = 0; c < 3; ++c) {
        const double expected = 4 + c <= alone.size() ? alone(4 + c) : 0.0;
        EXPECT_EQ(std::memcmp(&rotations[j - 1][c], &expected, sizeof expected), 0) << j << " " << c;
      }
    }
    RM Vtc(2, 3), Vsc(2, 3), Vtg(2, 3), Vsg(2, 3);
    RCV ag(2), bg(2);
    s.ideal.calculate_vs_vt(0, &s.line, s.X, &s.geometry, s.dh, s.point, 2, &s.element, &gv, s.Vt, s.Vs, &Vtc, &Vsc,
                            s.a, s.b);
    s.ideal.calculate_vs_vt(0, s.X, &s.geometry, s.dh, s.point, 2, &s.element, rotations, s.Vt, s.Vs, Vtg, Vsg, ag,
                            bg);
    EXPECT_EQ(std::memcmp(Vtc.get_data(), Vtg.get_data(), 6 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(Vsc.get_data(), Vsg.get_data(), 6 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(s.a.get_data(), ag.get_data(), 2 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(s.b.get_data(), bg.get_data(), 2 * sizeof(double)), 0);
  }
}

TEST(BeamNL1D, StressMatrixBlocksAndMassOfTranslation) {
  Beam ideal;
  RCV sigma(6);
  for (int i = 1; i <= 6; ++i) sigma(i) = i;
  RM S(9, 9);
  ideal.calculate_ttau(sigma, S);
  const double T[3][3] = {{1, 4, 6}, {4, 2, 5}, {6, 5, 3}};
  for (int i = 1; i <= 9; ++i)
    for (int k = 1; k <= 9; ++k)
      EXPECT_EQ(S(i, k), (i - 1) / 3 == (k - 1) / 3 ? T[(i - 1) % 3][(k - 1) % 3] : 0.0);
  // Mass of the axis point (s = t = 0): H^T H factor on the translations only.
  RCVO h, a, b;
  h.SetSize(2, 1), a.SetSize(2, 1), b.SetSize(2, 1);
  h(1) = h(2) = 0.5;
  a(1) = a(2) = b(1) = b(2) = 0.4;
  RMO Vt(2, 3), Vs(2, 3), H(3, 12);
  ideal.calculate_u(2, h, 0.0, 0.0, a, b, Vt, Vs, H);
  RM work(12, 12), mass(12, 12);
  ideal.calculate_elem_mass(H, 4.0, work, mass);
  for (int i = 1; i <= 12; ++i)
    for (int k = 1; k <= 12; ++k) {
      const bool translation = (i - 1) % 6 < 3 && (i - k) % 6 == 0;
      EXPECT_NEAR(mass(i, k), translation ? 1.0 : 0.0, kTol);
    }
}

// ---------------------------------------------------------------- body loads

// Two body loads with constant coefficients 2 and 5 on a two-node element, h = (0.5, 0.5),
// volume factor 2, multiplier 1: entry = h_j * component * 2 * 1 * c_load.
// Mend: each load uses its own coefficient (the second one's would otherwise be 2).
struct TwoLoads {
  ZKStructures model;  // a body load takes its size from the current model
  ZKElement element;
  ZKElementObjectList list;
  TwoLoads(std::vector<double> first, std::vector<double> second) {
    FE_Model_Ptr.set(&model);
    element.incidences.SetSize(2, -1);
    add(2.0, first);
    add(5.0, second);
  }
  void add(double constant, const std::vector<double>& components) {
    auto* load = new ZKElementBodyLoad;
    load->constant = constant;
    load->components.SetSize(static_cast<int>(components.size()), -1);
    for (int i = 0; i < static_cast<int>(components.size()); ++i) load->components(i + 1) = components[i];
    list.SetSize(list.GetSize() + 1, -1);
    list.GetAtF(list.GetSize()) = load;
  }
  ~TwoLoads() {
    list.RemoveAll();
    FE_Model_Ptr.set(nullptr);
  }
};

TEST(BodyLoad, SecondLoadOnTrussUsesItsOwnCoefficient) {
  TwoLoads loads({1.0, 0.0}, {0.0, 1.0});
  ZKIsoIdealisation<TRUSS_2D> ideal;
  RCV h(2), global(4), local(4);
  h(1) = h(2) = 0.5;
  int local_flag = -1;
  EXPECT_EQ(ideal.add_elem_body_load(&loads.element, 2, h, 2.0, loads.list, 1.0, global, local, local_flag, nullptr), 1);
  const double expected[4] = {2.0, 5.0, 2.0, 5.0};
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(global(i), expected[i - 1], kTol);
  EXPECT_EQ(local_flag, 0);
  // The factor test is strict: 1e-10 adds nothing and leaves the flag.
  RCV untouched(4);
  local_flag = -1;
  EXPECT_EQ(ideal.add_elem_body_load(&loads.element, 2, h, 2.0, loads.list, 1e-10, untouched, local, local_flag,
                                     nullptr),
            0);
  EXPECT_EQ(local_flag, -1);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(untouched(i), 0.0);
}

TEST(BodyLoad, SecondLoadOnBeamUsesItsOwnCoefficientOnAllSixDofs) {
  TwoLoads loads({1.0, 0.0, 0.0, 0.0, 0.0, 3.0, 9.0}, {0.0, 1.0});
  Beam ideal;
  RCV h(2), global(12), local(12);
  h(1) = h(2) = 0.5;
  int local_flag = -1;
  EXPECT_EQ(ideal.add_elem_body_load(&loads.element, 2, h, 2.0, loads.list, 1.0, global, local, local_flag), 1);
  // Node entries: x 2, y 5, rot_z 3 * 2 = 6; the seventh component is not used.
  const double node[6] = {2.0, 5.0, 0.0, 0.0, 0.0, 6.0};
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(global(6 * k + j + 1), node[j], kTol);
  // A wrong node count is refused once the multiplier counts.
  EXPECT_EQ(ideal.add_elem_body_load(&loads.element, 4, h, 2.0, loads.list, 1e-10, global, local, local_flag), 0);
  EXPECT_THROW(
      {
        try {
          ideal.add_elem_body_load(&loads.element, 4, h, 2.0, loads.list, 1.0, global, local, local_flag);
        } catch (ZKException* e) {
          e->Delete();
          throw 303;
        }
      },
      int);
}

TEST(BeamNL1D, StrainMatrixIsWholeWhateverItsTargetHeld) {
  // B from the gradient: rows e11, e22, e33 = g1, g5, g9, shears g2 + g4, g6 + g8, g3 + g7;
  // a target of the exact size is written whole, a larger one keeps zeros outside.
  StraightMember m;
  Beam ideal;
  RM dGdq(9, 12);
  ideal.calculate_dudx(2, m.h, m.dhdr, m.s, m.t, m.a, m.b, m.Vt, m.Vs, m.Jinv, dGdq);
  struct Shape {
    int rows, columns;
  };
  for (const Shape shape : {Shape{6, 12}, Shape{7, 12}, Shape{6, 14}}) {
    SCOPED_TRACE(std::to_string(shape.rows) + "x" + std::to_string(shape.columns));
    RM B(shape.rows, shape.columns);
    B = 99.0;
    ideal.calculate_b(2, dGdq, B, nullptr);
    for (int c = 1; c <= shape.columns; ++c) {
      const bool inside = c <= 12;
      const double g[10] = {0.0,
                            inside ? dGdq(1, c) : 0.0, inside ? dGdq(2, c) : 0.0, inside ? dGdq(3, c) : 0.0,
                            inside ? dGdq(4, c) : 0.0, inside ? dGdq(5, c) : 0.0, inside ? dGdq(6, c) : 0.0,
                            inside ? dGdq(7, c) : 0.0, inside ? dGdq(8, c) : 0.0, inside ? dGdq(9, c) : 0.0};
      const double expected[6] = {g[1], g[5], g[9], g[2] + g[4], g[6] + g[8], g[3] + g[7]};
      for (int r = 1; r <= shape.rows; ++r) EXPECT_EQ(B(r, c), r <= 6 ? expected[r - 1] : 0.0) << r << " " << c;
    }
  }
}

}  // namespace
