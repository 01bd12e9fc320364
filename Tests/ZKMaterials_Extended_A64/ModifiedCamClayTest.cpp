// The modified Cam-Clay material at one point (E 1e7, nu 0.3, M 1.2, PC0 150e3, the
// default KAPPA, LAMBDA and VOID_RATIO, stresses in Pa): the tangent of a fresh state,
// an elastic trial that leaves the state, the parameter checks, and a drained triaxial
// compression from the isotropic stress p0 = 100e3 against the closed form of its first
// yield and of its critical state.
#include <gtest/gtest.h>

#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKModifiedCamClay/ZKModifiedCamClay3D.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKInpFExc.h"

namespace {

constexpr double kE = 1e7, kNu = 0.3, kM = 1.2, kPc0 = 150e3, kP0 = 100e3;

class ModifiedCamClayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set("E", kE);
    set("MU", kNu);
    set("M", kM);
    set("PC0", kPc0);
    material.calculate_elast_stiff();
    material.calculate_elast_compl();
  }
  void set(const char* name, double value) { material.set_parameter(name, value); }
  ZKModifiedCamClayState3D& state(ZKMaterPoint& p) {
    return dynamic_cast<ZKModifiedCamClayState3D&>(*static_cast<ZKMaterState*>(p.state));
  }
  double step(ZKMaterPoint& p, const double (&d)[6], RCV& s, ZKMaterial::UpdateFlag flag) {
    RCV de(6);
    for (int i = 0; i < 6; ++i) de(i + 1) = d[i];
    return material.calculate_response(de, flag, p, s);
  }
  // Isotropic compression to p0, elastic below PC0.
  void consolidate(ZKMaterPoint& p) {
    const double e = -kP0 * (1.0 - 2.0 * kNu) / kE;
    RCV s;
    ASSERT_EQ(step(p, {e, e, e, 0, 0, 0}, s, ZKMaterial::UPDATE_STATE), 0.0);
    for (int i = 1; i <= 3; ++i) ASSERT_NEAR(s(i), -kP0, 1e-6);
  }
  // An axial increment with the lateral strains found so that the lateral stresses stay
  // -p0 (drained triaxial); returns the iteration count of the committed return.
  double triaxial_step(ZKMaterPoint& p, double axial, RCV& s) {
    double x0 = -kNu * axial, x1 = 0.5 * x0;
    auto lateral = [&](double x) {
      step(p, {axial, x, x, 0, 0, 0}, s, ZKMaterial::TRIAL_STATE);
      return s(2) + kP0;
    };
    double f0 = lateral(x0), f1 = lateral(x1);
    for (int k = 0; k < 50 && std::fabs(f1) > 1e-6 && f1 != f0; ++k) {
      const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
      x0 = x1;
      f0 = f1;
      x1 = x2;
      f1 = lateral(x1);
    }
    return step(p, {axial, x1, x1, 0, 0, 0}, s, ZKMaterial::UPDATE_STATE);
  }
  ZKModifiedCamClay3D material;
};

// With no stress, pc = PC0 and no multiplier the tangent is D - D m m^T D / (m^T D m).
TEST_F(ModifiedCamClayTest, FreshStateTangentIsTheElasticStiffnessWithoutItsVolumetricPart) {
  ZKSimpleMaterPoint p(material, 1.0);
  RM K;
  K.resize(6, 6);
  material.tangent_stiff(p, K);
  const RM& D = material.get_elast_stiff();
  double Dm[6], mDm = 0.0;
  for (int i = 0; i < 6; ++i) {
    Dm[i] = D(i + 1, 1) + D(i + 1, 2) + D(i + 1, 3);
    if (i < 3) mDm += Dm[i];
  }
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      EXPECT_NEAR(K(i + 1, j + 1), D(i + 1, j + 1) - Dm[i] * Dm[j] / mDm, 1e-6 * kE) << i << "," << j;
}

TEST_F(ModifiedCamClayTest, TrialLeavesTheStateAndResetRestoresPc0) {
  ZKSimpleMaterPoint p(material, 1.0);
  EXPECT_EQ(state(p).invariants().preconsolidation, kPc0);
  RCV s;
  // Isotropic compression to 2 PC0 yields in a trial, and the state keeps its zeros.
  const double e = -2.0 * kPc0 * (1.0 - 2.0 * kNu) / kE;
  EXPECT_GT(step(p, {e, e, e, 0, 0, 0}, s, ZKMaterial::TRIAL_STATE), 0.0);
  EXPECT_EQ(state(p).sigma()(1), 0.0);
  EXPECT_EQ(state(p).invariants().plastic_multiplier, 0.0);
  // Committed, the stress lies on the hardened surface at q = 0: p = pc > PC0.
  EXPECT_GT(step(p, {e, e, e, 0, 0, 0}, s, ZKMaterial::UPDATE_STATE), 0.0);
  const ZKCamClayData& inv = state(p).invariants();
  EXPECT_GT(inv.preconsolidation, kPc0);
  EXPECT_NEAR(inv.p, inv.preconsolidation, 1e-6 * kPc0);
  EXPECT_NEAR(inv.q, 0.0, 1e-6);
  EXPECT_LT(state(p).plastic_strain()(1), 0.0);
  material.reset_state(state(p));
  EXPECT_EQ(state(p).invariants().preconsolidation, kPc0);
  EXPECT_EQ(state(p).plastic_strain()(1), 0.0);
}

TEST_F(ModifiedCamClayTest, ParameterChecksAndDerivedModulus) {
  EXPECT_NEAR(material.theta0, 1.2 / (0.066 - 0.0077), 1e-12);
  set("VOID_RATIO", -1.0);
  EXPECT_EQ(material.theta0, 0.0);
  for (const auto& [name, value] : {std::pair<const char*, double>{"VOID_RATIO", 1.5}, {"M", 0.0}, {"PC0", -1.0}}) {
    double v = value;
    bool refused = false;
    try {
      material.set_parameter(name, v);
    } catch (ZKInpFExc* e) {
      refused = true;
      e->Delete();
    }
    EXPECT_TRUE(refused) << name;
  }
}

// Along p = p0 + q / 3 the stress stays elastic with q = E |axial strain| until the
// surface q^2 = M^2 p (PC0 - p); then it hardens towards the critical state q = M p,
// that is q = 3 M p0 / (3 - M), reached within 0.5 % after an axial strain of 5 (the
// model's strains are small ones: the figure only measures the approach).
TEST_F(ModifiedCamClayTest, DrainedTriaxialCompressionFollowsTheClosedForm) {
  ZKSimpleMaterPoint p(material, 1.0);
  consolidate(p);
  const double a = kP0, c = kPc0 - kP0, M2 = kM * kM;
  const double A = 1.0 + M2 / 9.0, B = -M2 * (c - a) / 3.0, Cc = -M2 * a * c;
  const double q_yield = (-B + std::sqrt(B * B - 4.0 * A * Cc)) / (2.0 * A);
  const double q_critical = 3.0 * kM * kP0 / (3.0 - kM);
  const double increment = -5e-3;
  RCV s;
  bool yielded = false;
  double axial = 0.0, q_before = 0.0;
  for (int k = 0; k < 1000; ++k) {
    const double iterations = triaxial_step(p, increment, s);
    axial += increment;
    const double q = s(2) - s(1), pm = -(s(1) + s(2) + s(3)) / 3.0;
    ASSERT_NEAR(pm, kP0 + q / 3.0, 1e-3) << "step " << k;
    if (!yielded) {
      if (iterations == 0.0) {
        EXPECT_LE(q, q_yield * (1.0 + 1e-9)) << "step " << k;
        EXPECT_NEAR(q, kE * -axial, 1e-3) << "step " << k;
      } else {
        yielded = true;
        // The first yielding increment starts from below the surface and ends on it.
        EXPECT_GT(kE * -axial, q_yield) << "step " << k;
        EXPECT_LT(kE * -(axial - increment), q_yield) << "step " << k;
      }
    }
    if (yielded) {
      // Hardening approaches the critical state from below.
      EXPECT_GE(q, q_before) << "step " << k;
      EXPECT_LT(q, q_critical) << "step " << k;
      const ZKCamClayData& inv = state(p).invariants();
      EXPECT_NEAR(q * q, M2 * pm * (inv.preconsolidation - pm), 1e-6 * M2 * inv.preconsolidation * inv.preconsolidation)
          << "step " << k;
    }
    q_before = q;
  }
  EXPECT_TRUE(yielded);
  const double q = s(2) - s(1);
  EXPECT_NEAR(q, q_critical, 0.005 * q_critical);
  EXPECT_LT(state(p).plastic_strain()(1), 0.0);
}

}  // namespace
