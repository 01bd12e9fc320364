// The Mohr-Coulomb interface materials at one point, read in a structural model: their
// parameters and records, an interface opened along a softening tensile strength, slid
// under compression, and sheared onto the cohesion-friction envelope with its tension
// ellipse. Tractions are compared with the closed forms of the law; the returns are
// iterative, so the envelope is met within their tolerance 0.001 x the strength.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKMaterial/ZKInterface/ZKInterface.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKInpFExc.h"

namespace {

constexpr double kNN = 1000.0, kTT = 200.0, kFT = 0.2, kC = 0.3, kMu = 0.5;

class InterfaceMaterialTest : public StructuresInputTest {
 protected:
  // Functions 1: linear softening to 0 at 1; 2: constant 1 (the strength is kept).
  template <int N>
  ZKInterface<N>* read(const std::string& parameters) {
    // A fresh model each time: the functions would otherwise be read twice.
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    raised = run("TASK DIMENSION 3\n"
                 "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 2 YVALUES 1 0 0\n"
                 "FUNCTION ID 2 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES 1 1\n"
                 "MATERIAL ID 1 NAME \"joint\" TYPE \"ZK" +
                 std::to_string(N) + "DInterface\" " + parameters + "\n");
    return raised.number == -1 ? dynamic_cast<ZKInterface<N>*>(model->get_material_ptr(1)) : nullptr;
  }
  template <int N>
  static RCV step(const ZKInterface<N>& m, ZKMaterPoint& p, const double (&du)[N],
                  ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
    RCV d(N), s;
    for (int i = 1; i <= N; ++i) d(i) = du[i - 1];
    m.calculate_response(d, flag, p, s);
    return s;
  }
  template <int N>
  static ZKInterfaceState<N>& state(ZKMaterPoint& p) {
    return dynamic_cast<ZKInterfaceState<N>&>(*static_cast<ZKMaterState*>(p.state));
  }
  // The shear capacity on the tension ellipse through (0, c) and (f_t, 0).
  static double ellipse(double sigma, double c, double ft, double mu) {
    const double a = c - 2.0 * ft * mu, b = ft * ft * mu, h = -b / a, W = 1.0 / ((ft - h) * (ft - h));
    return c / std::sqrt(1.0 - h * h * W) * std::sqrt(1.0 - (sigma - h) * (sigma - h) * W);
  }
  zk_test::Raised raised;
};

const std::string kLaw = "K_NN 1000 K_TT 200 K_NN_MIN 1 K_TT_MIN 2 FT 0.2 COHESION 0.3 FRICTION 0.5";

TEST_F(InterfaceMaterialTest, ParametersAreReadByKeywordAndChecked) {
  struct Case {
    const char* text;
    int number;         // -1: read
    const char* argument;
  };
  const Case cases[] = {{"k_nn 1e9", -1, ""},          {"K_NN 0", 503, "0"},
                        {"K_TT_MIN -1", 503, "-1"},    {"FRICTION 0", -1, ""},
                        {"FRICTION -0.1", 503, "-0.1"}, {"TENSION_SOFT_HARD_FUNCTION 0", 504, "0"}};
  for (const Case& c : cases) {
    ZKInterface<2>* m = read<2>(c.text);
    EXPECT_EQ(raised.number, c.number) << c.text << "\n" << raised.text;
    if (c.number == -1) {
      EXPECT_NE(m, nullptr) << c.text;
    } else {
      EXPECT_NE(raised.text.find(c.argument), std::string::npos) << c.text << "\n" << raised.text;
    }
  }
  ZKInterface<3>* m = read<3>("PHI 0.6 C 0.25 K_TT 300");
  ASSERT_NE(m, nullptr) << raised.text;
  double v = 0.0;
  EXPECT_EQ(m->get_parameter("FRICTION", v), 1);
  EXPECT_EQ(v, 0.6);
  EXPECT_EQ(m->get_parameter("C", v), 1);
  EXPECT_EQ(v, 0.25);
  EXPECT_EQ(m->get_parameter("TENSION_ELIPS", v), 1);
  EXPECT_EQ(v, 1.0);
  v = 7.0;
  EXPECT_EQ(m->get_parameter("E", v), 0);
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(m->get_material_ideal_type(), 10);
  double k = 5e9;
  EXPECT_EQ(m->change_parameter("K_TT", k), 1);
  const RM& D = m->get_elast_stiff();
  EXPECT_EQ(D(1, 1), 5e9);
  EXPECT_EQ(D(2, 2), 5e9);
  EXPECT_EQ(D(3, 3), m->K_NN);
  EXPECT_EQ(D(1, 3), 0.0);
}

// A reset value outside -3 to 3 ends the material's input and stays for the next reader.
TEST_F(InterfaceMaterialTest, ResetDisplacementsOutOfRangeEndsTheInput) {
  set_input("K_NN 500 RESET_DISPLS 4");
  ZKInterface<2> m;
  int count = -1;
  const zk_test::Raised r = zk_test::raised_by([&] { count = m.read(); });
  EXPECT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(m.K_NN, 500.0);
  EXPECT_EQ(rest(), "RESET_DISPLS");
  EXPECT_EQ(rest(), "4");
}

TEST_F(InterfaceMaterialTest, RecordsLabelTangentialComponentsFirst) {
  ZKInterfaceRelInelasticDisp three(3), two(2);
  EXPECT_EQ(std::string(three.item_label(1)), "dV_inel(1)");
  EXPECT_EQ(std::string(three.item_label(2)), "dV_inel(2)");
  EXPECT_EQ(std::string(three.item_label(3)), "dU_inel");
  EXPECT_EQ(std::string(two.item_label(2)), "dU_inel");
  ZKInterfaceStress one(1);
  EXPECT_EQ(std::string(one.item_label(1)), "Sig_n");
  EXPECT_EQ(std::string(one.item_label(0)), "Unknown");
  EXPECT_EQ(std::string(one.item_label(2)), "Unknown");
  EXPECT_EQ(std::string(one.item_units(1)), "MPa");
  EXPECT_EQ(std::string(ZKInterfaceRelativeDisp(2).item_units(2)), "m");
  ZKInterface<2> m;
  EXPECT_EQ(std::string(m.item_units(2)), "MN/m^3");
  EXPECT_EQ(std::string(m.item_units(6)), "1/C");
  EXPECT_EQ(std::string(m.item_units(12)), "Unknown");
}

// Pressing is elastic whatever the state; a trial leaves the state and repeats itself.
TEST_F(InterfaceMaterialTest, CompressionIsElasticAndTrialsLeaveTheState) {
  ZKInterface<2>* m = read<2>(kLaw);
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  const RCV a = step<2>(*m, p, {0.001, -1e-3}, ZKMaterial::TRIAL_STATE);
  const RCV b = step<2>(*m, p, {0.001, -1e-3}, ZKMaterial::TRIAL_STATE);
  EXPECT_EQ(a(1), b(1));
  EXPECT_EQ(a(2), b(2));
  EXPECT_EQ(a(2), -kNN * 1e-3);
  EXPECT_EQ(state<2>(p).displacement()(2), 0.0);
  EXPECT_EQ(state<2>(p).yield().flags, 1);
  step<2>(*m, p, {0.0, -1e-3});
  EXPECT_EQ(state<2>(p).stress()(2), -1.0);
  EXPECT_EQ(state<2>(p).cracking()(1), 1);
}

// Opening along the softening function 1: the normal traction stays on FT F_t(v_n), the
// normal inelastic displacement growing; the cohesion is kept by function 2, so the cap
// (95 % of the apex c / mu) does not act. With K_NN 10 the first step's trial 0.5 is split
// at the fraction g = FT / 0.5 into g FT + (1 - g) K_NN du = 0.38, which returns by delta
// with 0.38 - K_NN delta = FT (1 - delta).
TEST_F(InterfaceMaterialTest, OpenedInterfaceFollowsTheSofteningTensileStrength) {
  ZKInterface<2>* m = read<2>(
      "K_NN 10 K_TT 200 FT 0.2 COHESION 10 FRICTION 0.5 TENSION_SOFT_HARD_FUNCTION 1 COHESION_SOFT_HARD_FUNCTION 2");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  const double delta = 0.18 / (10.0 - kFT);
  RCV s = step<2>(*m, p, {0.0, 0.05});
  EXPECT_NEAR(state<2>(p).inelastic()(2), delta, 1e-12);
  EXPECT_NEAR(s(2), kFT * (1.0 - delta), 1e-3 * kFT);
  // Failed, but not sliding: the shear check found the failure already there.
  EXPECT_EQ(state<2>(p).yield().flags & 34, 34);
  EXPECT_EQ(state<2>(p).cracking()(1) & 6, 2);
  double v_n = state<2>(p).inelastic()(2);
  for (int k = 2; k <= 30; ++k) {
    s = step<2>(*m, p, {0.0, 0.05});
    const double grown = state<2>(p).inelastic()(2);
    EXPECT_GE(grown, v_n) << "step " << k;
    EXPECT_LE(grown, 0.05 * k) << "step " << k;
    EXPECT_NEAR(s(2), kFT * std::fmax(0.0, 1.0 - grown), 1e-3 * kFT) << "step " << k;
    v_n = grown;
  }
  EXPECT_NEAR(s(2), 0.0, 1e-3 * kFT);
}

// Without a tension function an opened interface carries no normal traction.
TEST_F(InterfaceMaterialTest, WithoutTensionFunctionTheOpenInterfaceIsFree) {
  ZKInterface<1>* m = read<1>(kLaw);
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  const RCV s = step<1>(*m, p, {0.001});
  EXPECT_EQ(s(1), 0.0);
  EXPECT_EQ(state<1>(p).cracking()(1) & 6, 6);
  RM D;
  m->tangent_stiff(p, D);
  EXPECT_EQ(D(1, 1), 1.0);
}

// Sliding in space under compression without cohesion: the traction returns to mu |sigma_n|
// along its own direction, the slip grows along it by (|tau| - q) / K_TT.
TEST_F(InterfaceMaterialTest, SlidingReturnsToTheFrictionAlongTheTraction) {
  ZKInterface<3>* m = read<3>("K_NN 1000 K_TT 200 K_TT_MIN 2 FT 0.2 COHESION 0 FRICTION 0.5");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  const RCV s = step<3>(*m, p, {0.006, 0.008, -0.002});
  const double tau = kTT * 0.01, q = kMu * 2.0;
  EXPECT_NEAR(s(3), -2.0, 1e-12);
  EXPECT_NEAR(std::hypot(s(1), s(2)), q, 1e-12);
  EXPECT_NEAR(s(1) / s(2), 0.75, 1e-12);
  const auto& up = state<3>(p).plastic();
  EXPECT_NEAR(up(1), (tau - q) * 0.6 / kTT, 1e-12);
  EXPECT_NEAR(up(2), (tau - q) * 0.8 / kTT, 1e-12);
  EXPECT_EQ(up(3), 0.0);
  EXPECT_NEAR(state<3>(p).inelastic()(1), (tau - q) / kTT, 1e-12);
  RM D;
  m->tangent_stiff(p, D);
  EXPECT_EQ(D(1, 1), 2.0);
  EXPECT_EQ(D(2, 2), 2.0);
  EXPECT_EQ(D(3, 3), kNN);
}

// With the cohesion and the tensile strength kept by function 2, shear beyond the
// capacity returns onto the envelope: c + mu |sigma_n| in compression, the ellipse through
// (0, c) and (FT, 0) in tension.
TEST_F(InterfaceMaterialTest, ShearReachesTheCohesionFrictionEnvelope) {
  ZKInterface<2>* m = read<2>(kLaw + " TENSION_SOFT_HARD_FUNCTION 2 COHESION_SOFT_HARD_FUNCTION 2");
  ASSERT_NE(m, nullptr) << raised.text;
  for (double sigma : {-2.0, -1.0, -0.25, 0.0, 0.05, 0.1, 0.15}) {
    ZKSimpleMaterPoint p(*m, 1.0);
    const RCV s = step<2>(*m, p, {0.02, sigma / kNN});
    const double q = sigma <= 0.0 ? kC - kMu * sigma : ellipse(sigma, kC, kFT, kMu);
    EXPECT_NEAR(s(2), sigma, 1e-12) << sigma;
    EXPECT_NEAR(s(1), q, 1e-3 * kC) << sigma;
    EXPECT_EQ(state<2>(p).yield().flags & 2, 2) << sigma;
    EXPECT_EQ(state<2>(p).yield().flags & 8, 8) << sigma;  // constant cohesion function
  }
  // Below the envelope the step is elastic.
  ZKSimpleMaterPoint p(*m, 1.0);
  const RCV s = step<2>(*m, p, {0.001, -0.001});
  EXPECT_EQ(s(1), kTT * 0.001);
  EXPECT_EQ(state<2>(p).yield().flags & 2, 0);
}

// Without a cohesion function the cohesion is lost at the first failure: a second shear
// step meets the friction alone.
TEST_F(InterfaceMaterialTest, CohesionIsLostAfterTheFirstFailure) {
  ZKInterface<2>* m = read<2>(kLaw);
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  RCV s = step<2>(*m, p, {0.005, -0.001});
  EXPECT_NEAR(s(1), kMu * 1.0, 1e-12);
  s = step<2>(*m, p, {0.001, 0.0});
  EXPECT_NEAR(s(1), kMu * 1.0, 1e-12);
  EXPECT_NEAR(state<2>(p).plastic()(1), 0.006 - kMu / kTT, 1e-12);
}

}  // namespace
