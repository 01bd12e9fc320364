// The Aachen interface materials at one point, read in a structural model (MN, m, MPa):
// parameters, records and state; an interface opened onto its tensile strength and slid
// onto the cohesion-friction cone, in space and in the plane; damage limits, the damaged
// stiffness, and a return that does not settle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKMaterial/ZKInterfaceAachen/ZKInterfaceAachen.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Damage practically off (rates Y / 1e30); cone through (0, 5) with slope 0.6.
const std::string kLaw =
    "K_NN 1000 K_TT 400 F_T 2 F_S 5 M 0.6 F_C0 20 F_C 30 S_N 1e30 S_T 1e30 R_N 1 R_T 1";

class InterfaceAachenMaterialTest : public StructuresInputTest {
 protected:
  template <int N>
  ZKInterfaceAachen<N>* read(const std::string& parameters) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    raised = run("TASK DIMENSION 3\nMATERIAL ID 1 NAME \"joint\" TYPE \"ZK" + std::to_string(N) +
                 "DInterfaceAachen\" " + parameters + "\n");
    return raised.number == -1 ? dynamic_cast<ZKInterfaceAachen<N>*>(model->get_material_ptr(1)) : nullptr;
  }
  template <int N>
  static RCV step(const ZKInterfaceAachen<N>& m, ZKMaterPoint& p, const double (&du)[N],
                  ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
    RCV d(N), s(N);
    for (int i = 1; i <= N; ++i) d(i) = du[i - 1];
    m.calculate_response(d, flag, p, s);
    return s;
  }
  template <int N>
  static ZKInterfaceAachenState<N>& state(ZKMaterPoint& p) {
    return dynamic_cast<ZKInterfaceAachenState<N>&>(*static_cast<ZKMaterState*>(p.state));
  }
  zk_test::Raised raised;
};

TEST_F(InterfaceAachenMaterialTest, ParametersAreReadByKeywordAndChecked) {
  ZKInterfaceAachen<3>* m = read<3>("f_t 2.5 gamma_n 7");
  ASSERT_NE(m, nullptr) << raised.text;
  EXPECT_EQ(m->law.K_NN, 2.1e9);  // the default in MN and m
  EXPECT_EQ(m->law.K_TT, 2.1e9);
  EXPECT_EQ(m->law.F_T, 2.5);
  double v = 0.0;
  EXPECT_EQ(m->get_parameter("GAMMA_N", v), 1);
  EXPECT_EQ(v, 7.0);
  v = 3.0;
  EXPECT_EQ(m->get_parameter("COHESION", v), 0);
  EXPECT_EQ(v, 3.0);
  EXPECT_EQ(m->get_material_ideal_type(), 10);
  const RM& D = m->get_elast_stiff();
  EXPECT_EQ(D(3, 3), 2.1e9);
  EXPECT_EQ(D(1, 3), 0.0);

  for (const char* bad : {"K_NN 0", "K_TT -1"}) {
    EXPECT_EQ(read<2>(bad), nullptr) << bad;
    EXPECT_EQ(raised.number, 503) << bad << "\n" << raised.text;
    EXPECT_NE(raised.text.find(std::string(bad).substr(5)), std::string::npos) << raised.text;
  }
}

TEST_F(InterfaceAachenMaterialTest, UnknownWordEndsTheInputForTheNextReader) {
  set_input("F_T 2.5 COHESION 4");
  ZKInterfaceAachen<2> m;
  int count = -1;
  const zk_test::Raised r = zk_test::raised_by([&] { count = m.read(); });
  EXPECT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(m.law.F_T, 2.5);
  EXPECT_EQ(rest(), "COHESION");
  EXPECT_EQ(rest(), "4");
}

TEST_F(InterfaceAachenMaterialTest, WritesAllSeventeenKeywordsInOrder) {
  ZKInterfaceAachen<3>* m = read<3>(kLaw);
  ASSERT_NE(m, nullptr) << raised.text;
  std::ostringstream out;
  std::ostream* saved = ZKZeltoStreams::zkout1_ptr;
  const int saved_use = ZKZeltoStreams::use_out2;
  ZKZeltoStreams::zkout1_ptr = &out;
  ZKZeltoStreams::use_out2 = 0;
  m->write();
  ZKZeltoStreams::zkout1_ptr = saved;
  ZKZeltoStreams::use_out2 = saved_use;
  EXPECT_EQ(out.str(),
            " K_NN 1000 K_TT 400 F_T 2 GAMMA_N 0 GAMMA_T 0 K_T 0 S_N 1e+30 S_T 1e+30 F_C 30 F_S 5 F_C0 20 C_N 0 C_T 0"
            " R_N 1 R_T 1 M 0.6 ETA 0");
}

TEST_F(InterfaceAachenMaterialTest, ItemsAndStateRecords) {
  ZKInterfaceAachen<2>* m = read<2>(kLaw);
  ASSERT_NE(m, nullptr) << raised.text;
  EXPECT_EQ(m->number_of_items(), 18);
  EXPECT_EQ(std::string(m->item_label(1)), "Name           ");
  EXPECT_EQ(std::string(m->item_label(5)), "Gamma_n");
  EXPECT_EQ(std::string(m->item_units(2)), "MPa/m");
  EXPECT_EQ(std::string(m->item_units(8)), "MN/m");
  EXPECT_EQ(std::string(m->item_units(4)), "MPa");
  EXPECT_EQ(std::string(m->item_units(18)), "None");
  EXPECT_EQ(std::string(m->item_label(19)), "UNKNOWN");
  EXPECT_EQ(std::string(m->item_units(19)), "Unknown");
  EXPECT_EQ(m->item_ptr(17), &m->law.M);
  EXPECT_EQ(m->item_type(19), 0);

  ZKSimpleMaterPoint p2(*m, 1.0);
  EXPECT_EQ(state<2>(p2).vars().rows(), 17);
  EXPECT_EQ(state<2>(p2).cracking()(1), 1);
  ZKInterfaceAachen<3> m3;
  ZKSimpleMaterPoint p3(m3, 1.0);
  EXPECT_EQ(state<3>(p3).vars().rows(), 19);
  EXPECT_EQ(std::string(state<3>(p3).vars().item_label(19)), "damage_N_disip");
  EXPECT_EQ(std::string(state<3>(p3).vars().item_label(20)), "Unknown");
  EXPECT_EQ(std::string(state<3>(p3).vars().item_units(19)), "m");
}

// A fresh state: the stored normal traction 0 gives normal damage a quarter weight in Y_N.
TEST_F(InterfaceAachenMaterialTest, ElasticIncrementAndTrialCalls) {
  ZKInterfaceAachen<3>* m = read<3>(kLaw);
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  const RCV a = step<3>(*m, p, {0.001, 0.002, -0.001}, ZKMaterial::TRIAL_STATE);
  EXPECT_EQ(state<3>(p).displacement()(1), 0.0);
  EXPECT_EQ(state<3>(p).vars()(10), 0.0);
  const RCV b = step<3>(*m, p, {0.001, 0.002, -0.001});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(a(i), b(i));
  EXPECT_DOUBLE_EQ(b(1), 0.4);
  EXPECT_DOUBLE_EQ(b(2), 0.8);
  EXPECT_DOUBLE_EQ(b(3), -1.0);
  const auto& vars = state<3>(p).vars();
  EXPECT_DOUBLE_EQ(vars(10), 200.0 * 5e-6);  // Y_T
  EXPECT_DOUBLE_EQ(vars(9), 250.0 * 1e-6);   // Y_N
  EXPECT_EQ(vars(16), 0.0);
  EXPECT_EQ(state<3>(p).plastic()(1), 0.0);
  EXPECT_DOUBLE_EQ(state<3>(p).displacement()(3), -0.001);
  EXPECT_DOUBLE_EQ(state<3>(p).stress()(2), 0.8);
}

// Opening beyond F_T in space and in the plane: the traction returns to F_T; the
// positive plastic opening shows in variable 14 from the next stored increment on.
TEST_F(InterfaceAachenMaterialTest, OpeningReturnsToTheTensileStrength) {
  ZKInterfaceAachen<3>* m3 = read<3>(kLaw);
  ASSERT_NE(m3, nullptr) << raised.text;
  ZKSimpleMaterPoint p3(*m3, 1.0);
  RCV s = step<3>(*m3, p3, {0.0, 0.0, 0.005});
  EXPECT_NEAR(s(3), 2.0, 1e-4);
  const double up = state<3>(p3).plastic()(3);
  EXPECT_NEAR(up, 0.005 - 2.0 / 1000.0, 1e-7);
  EXPECT_EQ(state<3>(p3).vars()(14), 0.0);
  EXPECT_NEAR(state<3>(p3).vars()(18), 0.0 + s(3) * up, 1e-9);  // plast_N_disip
  s = step<3>(*m3, p3, {0.0, 0.0, 0.001});
  EXPECT_NEAR(s(3), 2.0, 1e-4);
  EXPECT_EQ(state<3>(p3).vars()(14), up);
  EXPECT_EQ(state<3>(p3).performance().value, 0.0);

  ZKInterfaceAachen<2>* m2 = read<2>(kLaw);
  ASSERT_NE(m2, nullptr) << raised.text;
  ZKSimpleMaterPoint p2(*m2, 1.0);
  s = step<2>(*m2, p2, {0.0, 0.005});
  EXPECT_NEAR(s(2), 2.0, 1e-4);
  EXPECT_NEAR(state<2>(p2).plastic()(2), up, 1e-12);
}

// Sliding under compression onto the cone, against the associated return
// lambda = f_trial / (K_TT + M^2 K_NN); the plane state maps as (t, 0, n).
TEST_F(InterfaceAachenMaterialTest, SlidingReturnsOntoTheCohesionFrictionCone) {
  const double f_trial = 12.0 - 0.6 * 4.0 - 5.0, lambda = f_trial / (400.0 + 0.36 * 1000.0);
  const double tau = 12.0 - 400.0 * lambda, sn = -4.0 - 1000.0 * 0.6 * lambda;
  ZKInterfaceAachen<3>* m3 = read<3>(kLaw);
  ASSERT_NE(m3, nullptr) << raised.text;
  ZKSimpleMaterPoint p3(*m3, 1.0);
  step<3>(*m3, p3, {0.0, 0.0, -0.001});  // pressed first: the stored traction is negative
  const RCV s3 = step<3>(*m3, p3, {0.6 * 0.03, 0.8 * 0.03, -0.003});
  EXPECT_NEAR(s3(1), 0.6 * tau, 1e-6);
  EXPECT_NEAR(s3(2), 0.8 * tau, 1e-6);
  EXPECT_NEAR(s3(3), sn, 1e-6);
  EXPECT_NEAR(std::hypot(s3(1), s3(2)) + 0.6 * s3(3) - 5.0, 0.0, 1e-5);
  const auto& vars = state<3>(p3).vars();
  EXPECT_NEAR(vars(1), lambda, 1e-9);                              // z
  EXPECT_NEAR(vars(16), tau * lambda, 1e-8);                       // |sigma_t| |u^p_t|, no hardening
  EXPECT_NEAR(state<3>(p3).inelastic()(1), 0.6 * lambda, 1e-9);   // no damage: the plastic slip

  ZKInterfaceAachen<2>* m2 = read<2>(kLaw);
  ASSERT_NE(m2, nullptr) << raised.text;
  ZKSimpleMaterPoint p2(*m2, 1.0);
  step<2>(*m2, p2, {0.0, -0.001});
  const RCV s2 = step<2>(*m2, p2, {-0.03, -0.003});
  EXPECT_NEAR(s2(1), -tau, 1e-6);
  EXPECT_NEAR(s2(2), sn, 1e-6);
  EXPECT_NEAR(state<2>(p2).plastic()(1), -lambda, 1e-9);
}

TEST_F(InterfaceAachenMaterialTest, DamagedStiffnessFollowsTheStoredNormalTraction) {
  ZKInterfaceAachen<3>* m = read<3>(kLaw);
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  state<3>(p).vars()(11) = 0.5;
  state<3>(p).vars()(12) = 0.5;
  struct Case {
    double sigma_n, normal;
  } cases[] = {{1.0, 500.0}, {0.0, 750.0}, {-1.0, 1000.0}};
  for (const Case& c : cases) {
    state<3>(p).stress()(3) = c.sigma_n;
    RM D, C, S;
    m->tangent_stiff(p, D);
    m->secant_stiff(p, S);
    m->tangent_compl(p, C);
    EXPECT_EQ(D(1, 1), 200.0);
    EXPECT_EQ(D(2, 2), 200.0);
    EXPECT_EQ(D(3, 3), c.normal) << c.sigma_n;
    EXPECT_EQ(S(3, 3), c.normal);
    EXPECT_EQ(D(1, 3), 0.0);
    EXPECT_DOUBLE_EQ(C(3, 3), 1.0 / c.normal);
  }
}

// Strong damage: a wide opening drives normal damage to its cap 0.9999999, never 1, and
// the return does not settle within 100 steps. The point fails with the assertion of the
// return, on a trial as on a committing call, and keeps the state it had: the caller's
// vector is not touched.
TEST_F(InterfaceAachenMaterialTest, UnsettledReturnFailsThePointAndKeepsItsState) {
  ZKInterfaceAachen<3>* m = read<3>("K_NN 1000 K_TT 400 F_T 2 F_S 5 M 0.6 F_C0 20 F_C 30 S_N 1e-3 S_T 1e-3 R_N 1 R_T 1");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  step<3>(*m, p, {0.0, 0.0, 0.001});  // elastic: the stored traction turns positive
  const double stress = state<3>(p).stress()(3), damage = state<3>(p).vars()(11);
  for (const ZKMaterial::UpdateFlag flag : {ZKMaterial::TRIAL_STATE, ZKMaterial::UPDATE_STATE}) {
    SCOPED_TRACE(flag);
    const long before = ZKInterfaceAachen<3>::unconverged_returns();
    RCV d(3), s(3);
    d(3) = 0.05;
    for (int i = 1; i <= 3; ++i) s(i) = 12345.0;
    const zk_test::Raised r = zk_test::raised_by([&] { m->calculate_response(d, flag, p, s); });
    EXPECT_EQ(r.number, 303) << r.text;
    EXPECT_NE(r.text.find("Aachen interface return converged"), std::string::npos) << r.text;
    EXPECT_EQ(ZKInterfaceAachen<3>::unconverged_returns(), before + 1);
    EXPECT_EQ(s(3), 12345.0);
    EXPECT_EQ(state<3>(p).stress()(3), stress);
    EXPECT_EQ(state<3>(p).vars()(11), damage);
    EXPECT_DOUBLE_EQ(state<3>(p).displacement()(3), 0.001);
  }
}

}  // namespace
