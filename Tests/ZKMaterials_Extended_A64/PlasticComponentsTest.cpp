// The building blocks of the plasticity materials: Haigh-Westergaard coordinates, the
// yield functions with their apex treatment, the return directions, the compression
// laws, the hardening rules and the regime record. Expected numbers are the closed
// forms written next to each case.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKHardeningRules.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKReturnDirections.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

using zk_test::raised_by;

constexpr double kPi = 3.141592653589793;

typedef zk_test::NoModelTest NoModel;
using zk_test::EngineInput;

ZKHaighVestergaardCoord uniaxial(double s) { return ZKHaighVestergaardCoord::of_principal(s, 0.0, 0.0); }

TEST(HaighVestergaard, UniaxialPointsAndBackToPrincipalStresses) {
  // Tension lies at theta = 0, compression at pi/3; xi = I1 / sqrt 3, rho = sqrt(2 J2).
  const ZKHaighVestergaardCoord t = uniaxial(3.0), c = uniaxial(-30.0);
  EXPECT_NEAR(t.xi, 3.0 / std::sqrt(3.0), 1e-14);
  EXPECT_NEAR(t.rho, 3.0 * std::sqrt(2.0 / 3.0), 1e-14);
  EXPECT_NEAR(t.theta, 0.0, 1e-4);  // the clamp of the cosine
  EXPECT_NEAR(c.theta, kPi / 3.0, 1e-4);
  const ZKHaighVestergaardCoord p = ZKHaighVestergaardCoord::of_principal(5.0, -1.0, -7.0);
  double s1, s2, s3;
  p.principal(s1, s2, s3);
  EXPECT_NEAR(s1, 5.0, 1e-8);
  EXPECT_NEAR(s2, -1.0, 1e-8);
  EXPECT_NEAR(s3, -7.0, 1e-8);
}

TEST_F(NoModel, ThreeParameterSurfaceThroughTheUniaxialStrengths) {
  const F3 f(-30.0, 3.0, 0.52);
  EXPECT_NEAR(f.A, -0.0408248290463863, 1e-15);
  EXPECT_NEAR(f.B, -0.013608276348795436, 1e-15);
  EXPECT_NEAR(f.C, -0.01924500897298753, 1e-15);
  EXPECT_NEAR(f.M, -10.160526315789475, 1e-12);
  EXPECT_NEAR(f.r(0.0), 1.0 / 0.52, 1e-12);
  EXPECT_NEAR(f.r(kPi / 3.0), 1.0, 1e-12);
  F5 circle;
  circle.e = 1.0;
  for (double theta : {0.0, 0.4, 1.0}) EXPECT_NEAR(circle.r(theta), 1.0, 1e-15);
  const ZKYieldInfo info;
  Sig3D compression, tension;
  compression(1) = -30.0;
  tension(1) = 3.0;
  EXPECT_NEAR(f(info, 1.0, compression), 0.0, 1e-7);
  EXPECT_NEAR(f(info, 1.0, tension), 0.0, 1e-7);
  // Hardening mode: the surface grows with c fc; softening mode keeps c = 1 and
  // subtracts (c s)^2.
  Sig3D half;
  half(1) = -15.0;
  EXPECT_NEAR(f(info, 0.5, half), 0.0, 1e-7);
  ZKYieldInfo softening;
  softening.flags = ZK_YIELD_SOFTENING;
  const ZKHaighVestergaardCoord p = uniaxial(-20.0);
  const double with_c1 = f(info, 1.0, p);
  EXPECT_NEAR(f(softening, 0.5, p), with_c1 + 1.0 - 0.25, 1e-12);
  // Below 1.1 ft the current strength is held at -1.1 |ft|: c = 0.05 and c = 0.1 agree.
  EXPECT_NEAR(f(info, 0.05, p), f(info, 0.1, p), 1e-12);
  // FC while ft is 0 keeps the old five parameters.
  F3 g(-30.0, 3.0, 0.52);
  double zero = 0.0, fc = -40.0;
  g.set_parameter("ft", zero);
  const double a = g.A;
  g.set_parameter("F_C", fc);
  EXPECT_EQ(g.fc, -40.0);
  EXPECT_EQ(g.A, a);
  EXPECT_EQ(g.set_parameter("A", fc), 0);
}

TEST_F(NoModel, DruckerPragerFitAndApexReturn) {
  const DP_3D dp(-30.0, 3.0);
  EXPECT_NEAR(dp.alpha, 0.4723774929733302, 1e-15);
  EXPECT_NEAR(dp.k, 3.149183286488866, 1e-14);
  const ZKYieldInfo info;
  Sig3D compression, tension;
  compression(1) = -30.0;
  tension(1) = 3.0;
  EXPECT_NEAR(dp(info, 1.0, compression), 0.0, 1e-14);
  EXPECT_NEAR(dp(info, 1.0, tension), 0.0, 1e-14);
  // A point on the hydrostatic axis beyond the apex returns onto the apex.
  const double apex = dp.k / dp.alpha / std::sqrt(3.0);
  ZKHaighVestergaardCoord trial{apex + 2.0, 0.0, 0.0}, m{0.0, 1.0, 0.0};
  double lambda = 0.0;
  dp.project_stress_on_f(info, trial, 1.0, m, lambda);
  EXPECT_EQ(lambda, 1.0);
  EXPECT_NEAR(m.xi, 2.0, 1e-12);
  EXPECT_EQ(m.rho, 0.0);
  // Deviatoric return of a uniaxial compression beyond the surface lands on it.
  const ZKHaighVestergaardCoord t = uniaxial(-40.0);
  m = {0.0, 1.0, t.theta};
  dp.project_stress_on_f(info, t, 1.0, m, lambda);
  EXPECT_NEAR(dp(info, 1.0, ZKHaighVestergaardCoord{t.xi, t.rho - lambda, t.theta}), 0.0, 1e-12);
}

TEST_F(NoModel, ThreeParameterReturnLandsOnTheSurfaceAndMissesAreErrors) {
  const F3 f(-30.0, 3.0, 0.52);
  const ZKYieldInfo info;
  const ZKHaighVestergaardCoord t = uniaxial(-45.0);
  ZKHaighVestergaardCoord m{0.0, 1.0, t.theta};
  double lambda = 0.0;
  f.project_stress_on_f(info, t, 1.0, m, lambda);
  EXPECT_GT(lambda, 0.0);
  EXPECT_NEAR(f(info, 1.0, ZKHaighVestergaardCoord{t.xi - lambda * m.xi, t.rho - lambda * m.rho, t.theta}), 0.0,
              1e-10);
  // f = rho - xi + rho^2 - 1 along (xi, rho) = (-3 - lambda, 2 - lambda) is
  // 4 + (2 - lambda)^2 > 0: the line never meets the surface, which is an error, never a
  // not-a-number multiplier.
  F5 bowl;
  bowl.A = bowl.B = bowl.M = bowl.e = 1.0;
  bowl.C = -1.0;
  const ZKHaighVestergaardCoord outside{-3.0, 2.0, 0.0};
  ZKHaighVestergaardCoord away{1.0, 1.0, 0.0};
  lambda = 0.5;
  const zk_test::Raised r = raised_by([&] { bowl.project_stress_on_f(info, outside, 1.0, away, lambda); });
  EXPECT_EQ(r.number, 302) << r.text;
  EXPECT_EQ(lambda, 0.5);
}

TEST_F(NoModel, VonMisesProjectionAndItsDegenerateDirection) {
  const J2_3D j2(100.0);
  const ZKYieldInfo info;
  Sig3D s;
  s(1) = 100.0;
  EXPECT_NEAR(j2(info, 1.0, s), 0.0, 1e-12);
  ZKHaighVestergaardCoord t = uniaxial(150.0), m{0.0, 1.0, 0.0};
  double lambda = 0.0;
  j2.project_stress_on_f(info, t, 1.0, m, lambda);
  EXPECT_NEAR(t.rho - lambda, 100.0 * std::sqrt(2.0 / 3.0), 1e-12);
  ZKHaighVestergaardCoord axial{1.0, 0.0, 0.0};
  EXPECT_EQ(raised_by([&] { j2.project_stress_on_f(info, t, 1.0, axial, lambda); }).number, 303);
}

TEST_F(NoModel, ReturnDirections) {
  const F3 f(-30.0, 3.0, 0.52);
  const ZKHaighVestergaardCoord trial{-10.0, 5.0, 0.3};
  ZKHaighVestergaardCoord m;
  SRD_3P(0.2).evaluate(trial, f, 1.0, m);
  EXPECT_EQ(m.xi, 0.2);
  EXPECT_EQ(m.rho, 1.0);
  EXPECT_EQ(m.theta, 0.3);
  NRD_3P nrd;
  nrd.fc = -30.0;
  nrd.evaluate(ZKHaighVestergaardCoord{0.0, 30.0, kPi / 3.0}, f, 1.0, m);
  EXPECT_NEAR(m.xi, 1.0 / 30.0, 1e-15);
  EXPECT_NEAR(m.rho, std::fabs(3.0 * 5.436 - 6.563) / 30.0, 1e-14);
  EXPECT_NEAR(m.theta, 0.0, 1e-12);
  // Without a scale |fc| c the direction is the deviatoric one at the trial angle, not
  // whatever the argument held before.
  for (double fc : {0.0, -30.0}) {
    NRD_3P n0;
    n0.fc = fc;
    m = {7.0, 7.0, 7.0};
    n0.evaluate(trial, f, fc == 0.0 ? 1.0 : 0.0, m);
    EXPECT_EQ(m.xi, 0.0);
    EXPECT_EQ(m.rho, 1.0);
    EXPECT_EQ(m.theta, 0.3);
  }
  EngineInput in("BETA 0.1 BETA 0.2 NEXT\n");
  SRD_3P srd;
  srd.read();
  EXPECT_EQ(srd.beta, 0.2);
  EXPECT_EQ(in.next_word(), "NEXT");
}

TEST_F(NoModel, CompressionLawsAtTheirExamplePoints) {
  CSL1 l1(-30.0, -0.001);
  double r = 0.2;
  l1.set_parameter("FC_RES", r);
  const double w[] = {0.0, -0.0005, -0.0009, 0.001};
  const double s1[] = {-30.0, -15.0, -6.0, -30.0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(l1(w[i]), s1[i], 1e-12) << w[i];
  EXPECT_NEAR(l1.derivative(-0.0005), -30000.0, 1e-8);
  EXPECT_EQ(l1.derivative(-0.0009), 0.0);
  l1.Lmin = 0.1;
  double L = 0.05;
  EXPECT_NEAR(l1(-0.005, L), -15.0, 1e-12);
  EXPECT_EQ(L, 0.1);

  const CSL2 l2(-30.0, -10.0, -0.0002, -0.001);
  const double w2[] = {-0.0001, -0.0002, -0.0006, -0.001};
  const double s2[] = {-20.0, -10.0, -5.0, -0.3};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(l2(w2[i]), s2[i], 1e-12) << w2[i];

  const CSL3 l3(-30.0, -0.001, -7.5, -0.001);
  L = 0.1;
  EXPECT_EQ(l3(0.0, L), -7.5);
  EXPECT_NEAR(l3(-0.0005, L), -7.5 - 22.5 * std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(l3(-0.001, L), -30.0, 1e-12);
  EXPECT_NEAR(l3(-0.002, L), -30.0 + 0.001 * 0.1 * 30.0 / 0.001, 1e-10);

  const CSL5 l5;
  EXPECT_EQ(l5.fc, -3e7);
  EXPECT_EQ(l5(0.0, L), -7.5e6);
  EXPECT_NEAR(l5(1e-4, L), -3e7, 1e-6);
  EXPECT_EQ(raised_by([&] { l5(1e-4); }).number, 303);
}

TEST_F(NoModel, RefusedLawParameters) {
  CSL1 law(-30.0, -0.001);
  double bad_ratio = 1.5, positive_fc = 30.0;
  EXPECT_EQ(raised_by([&] { law.set_parameter("FC_RES", bad_ratio); }).number, 504);
  EXPECT_EQ(law.r, 0.01);
  EXPECT_EQ(raised_by([&] { law.set_parameter("FC", positive_fc); }).number, 503);
  EXPECT_EQ(law.fc, 30.0);
  CSL4 user;
  double id = 0.0;
  EXPECT_EQ(raised_by([&] { user.set_parameter("COMP_SOFT_HARD_FUNCTION", id); }).number, 504);
}

TEST_F(NoModel, HardeningRulesMeasuresParametersAndRegimes) {
  PEps<3> p;
  p(1) = -0.002;
  p(2) = 0.0005;
  p(3) = 0.001;
  EXPECT_EQ(HR1_3DLin().compute_eq_plastic_strain(p), -0.002);
  EXPECT_NEAR(HR2_3DNLin().compute_eq_plastic_strain(p), -0.0005, 1e-18);
  CSL1 law(-30.0, -0.001);
  double r = 0.2;
  law.set_parameter("FC_RES", r);
  const HR1_3DLin rule(law);
  double L = 0.1;
  EXPECT_NEAR(rule.compute_soft_hard_param(-0.005, L), 0.5, 1e-12);
  EXPECT_NEAR(rule.compute_soft_hard_param_derivative(-0.005, L), -30000.0, 1e-8);
  // The slope the templates classify, positive while hardening: with HR1 the law's
  // derivative itself (-30000 on the softening line, positive on the CSL3 ellipse), with
  // HR2 its negative, since the CSL5 derivative is negative on the ellipse and positive
  // on the descent.
  EXPECT_NEAR(rule.compute_soft_hard_slope(-0.005, L), -30000.0, 1e-8);
  const HR1_3DNLin nonlinear(CSL3(-30.0, -0.001, -7.5, -0.001));
  EXPECT_EQ(nonlinear.compute_soft_hard_slope(-0.0005, L), nonlinear.compute_soft_hard_param_derivative(-0.0005, L));
  EXPECT_GT(nonlinear.compute_soft_hard_slope(-0.0005, L), 0.0);
  const HR2_3DNLin volumetric(CSL5(-30.0, -7.5, 1e-4, 2.0, 0.15, 1e-4));
  L = 0.15;
  for (const double kappa : {5e-5, 1.0}) {
    const double d = volumetric.compute_soft_hard_param_derivative(kappa, L);
    EXPECT_EQ(volumetric.compute_soft_hard_slope(kappa, L), -d) << kappa;
    EXPECT_EQ(d > 0.0, kappa > 1e-4) << kappa;  // hardening below the peak dilatancy
  }
  // The initial hardening parameter of each law.
  L = 0.0;
  EXPECT_EQ(rule.compute_soft_hard_param(0.0, L), 1.0);
  EXPECT_NEAR(nonlinear.compute_soft_hard_param(0.0, L), 0.25, 1e-15);
}

TEST(YieldInfo, ItemsFollowTheirBits) {
  ZKYieldInfo info;
  auto item = [&](int i) { return *static_cast<int32_t*>(info.item_ptr(i)); };
  EXPECT_EQ(item(1), 1);
  for (int i = 2; i <= 6; ++i) EXPECT_EQ(item(i), 0);
  EXPECT_EQ(*static_cast<double*>(info.item_ptr(7)), 0.0);
  info.flags = 0x06;
  EXPECT_EQ(item(2), 1);
  EXPECT_EQ(item(4), 1);
  EXPECT_EQ(item(3), 0);
  EXPECT_STREQ(info.item_label(0).GetString(), "Unknown");
  EXPECT_STREQ(info.item_label(3).GetString(), "Hardening");
  EXPECT_EQ(info.item_type(8), 0);
  EXPECT_EQ(info.item_type(7), 5);
}

// The record's archive: its class chain's schema words (2 for the record first), the data
// part, then the flags as a 4-byte int and the crush band as an 8-byte real. Records of
// schema 1 end after the flags, and their crush band comes back as 0.
TEST(YieldInfo, ArchivesOfBothSchemas) {
  ZKYieldInfo written;
  written.flags = 0x12;
  written.value = 0.125;
  const zk_test::Bytes current = zk_test::store(written);
  ASSERT_GT(current.size(), 16u);
  ASSERT_EQ(zk_test::Bytes(current.begin(), current.begin() + 4), zk_test::u32(2));
  ASSERT_EQ(zk_test::Bytes(current.end() - 12, current.end()),
            zk_test::cat({zk_test::u32(0x12), zk_test::f64(0.125)}));
  const zk_test::Bytes old = zk_test::cat({zk_test::u32(1), zk_test::Bytes(current.begin() + 4, current.end() - 8)});
  struct Case {
    const char* form;
    const zk_test::Bytes* bytes;
    double value;
  };
  for (const Case& c : {Case{"schema 2", &current, 0.125}, Case{"schema 1", &old, 0.0}}) {
    SCOPED_TRACE(c.form);
    ZKYieldInfo loaded;
    loaded.value = 7.0;
    ASSERT_NO_THROW(zk_test::load(*c.bytes, loaded));
    EXPECT_EQ(loaded.flags, 0x12u);
    EXPECT_EQ(loaded.value, c.value);
  }
}

}  // namespace
