// The second smeared-crack response at one point of band size 0.1 (SI units): the crack
// criterion with its 1 % margin, softening along the law over the band, trial calls that
// leave the state alone, the shear cap of fixed cracks, the rate factor and fast creep
// formulas, and the model the rate switch needs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine2.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

typedef zk_test::NoModelTest FractRankine2Response;
constexpr double kL = 0.1, kE = 3e10, kFt = 3e6;

FRS2& state_of(ZKMaterPoint& point) { return *dynamic_cast<FRS2*>(static_cast<ZKMaterState*>(point.state)); }

void concrete(FRH2_3D& m, std::initializer_list<std::pair<const char*, double>> more = {}) {
  for (auto [name, value] : {std::pair<const char*, double>{"E", kE}, {"MU", 0.0}, {"FT", kFt}, {"GF", 100.0}})
    m.set_parameter(name, value);
  for (auto [name, value] : more) m.set_parameter(name, value);
  m.calculate_elast_stiff();
  m.calculate_elast_compl();
}

RCV step(const ZKMaterial& m, ZKMaterPoint& point, std::initializer_list<double> de,
         ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
  RCV d(6), s(6);
  int i = 1;
  for (double x : de) d(i++) = x;
  m.calculate_response(d, flag, point, s);
  return s;
}

TEST_F(FractRankine2Response, CracksOnePercentBeyondTheStrengthAndSoftensAlongTheLaw) {
  FRH2_3D m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  // 1 % above the strength: 0.99 sigma is still below ft, the point stays intact (the
  // intact crack modulus ft 1e10 in series adds a compliance of E / (ft 1e10)).
  EXPECT_NEAR(step(m, point, {1.01 * kFt / kE, 0, 0, 0, 0, 0})(1), 1.01 * kFt, 1e-5 * kFt);
  EXPECT_EQ(state_of(point).status()(1), 1);
  // A little further it cracks, and then follows the law of the band's opening.
  step(m, point, {0.03 * kFt / kE, 0, 0, 0, 0, 0});
  EXPECT_EQ(state_of(point).status()(1) & 2, 2);
  double previous = 1.1 * kFt;
  for (int k = 0; k < 30; ++k) {
    const double s = step(m, point, {2e-5, 0, 0, 0, 0, 0})(1);
    FRS2& st = state_of(point);
    EXPECT_EQ(st.status()(1) & 3, 2) << k;
    EXPECT_LE(s, previous + 1e-6 * kFt) << k;
    EXPECT_NEAR(s, m.tsl(kL * st.max_fract_strain()(1)), 0.02 * kFt) << k;
    EXPECT_NEAR(st.strength()(1), s, 0.02 * kFt) << k;
    previous = s;
  }
  FRS2& st = state_of(point);
  EXPECT_EQ(st.status()(2), 1);
  EXPECT_EQ(st.status()(3), 1);
  ASSERT_EQ(st.crack_attributes().number_of_cracks, 1);
  EXPECT_NEAR(std::fabs(st.crack_attributes().at(1, 1)), 1.0, 1e-9);
  // Without the rate switch the rate factors stay 1.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(st.rate_factors()(i), 1.0);
}

TEST_F(FractRankine2Response, TrialCallsLeaveTheStateAlone) {
  FRH2_3D m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  step(m, point, {2e-4, 0, 0, 0, 0, 0});
  FRS2& st = state_of(point);
  const FRS2 before(st);
  const RCV trial = step(m, point, {1e-4, 0, 0, 0, 0, 0}, ZKMaterial::TRIAL_STATE);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(st.sigma()(i), const_cast<FRS2&>(before).sigma()(i));
    EXPECT_EQ(st.strength()(i), const_cast<FRS2&>(before).strength()(i));
    EXPECT_EQ(st.moduli()(i), const_cast<FRS2&>(before).moduli()(i));
  }
  EXPECT_EQ(st.max_fract_strain()(1), const_cast<FRS2&>(before).max_fract_strain()(1));
  EXPECT_NEAR(step(m, point, {1e-4, 0, 0, 0, 0, 0})(1), trial(1), 1e-9 * kFt);
}

// A crack along x made fixed, then sheared in xy far beyond the elastic range: the shear
// stress across the crack stays at the plane's limit, the largest strength (ft of the
// intact directions).
TEST_F(FractRankine2Response, FixedCracksCapTheirShearStress) {
  FRH2_3D m;
  concrete(m, {{"FIXED", 1.0}});
  ZKSimpleMaterPoint point(m, kL);
  for (int k = 0; k < 5; ++k) step(m, point, {1e-4, 0, 0, 0, 0, 0});
  ASSERT_EQ(state_of(point).status()(1) & 2, 2);
  double tau = 0.0;
  for (int k = 0; k < 10; ++k) tau = step(m, point, {0, 0, 0, 2e-4, 0, 0})(4);
  EXPECT_GT(std::fabs(tau), 0.1 * kFt);
  EXPECT_LE(std::fabs(tau), kFt);
  EXPECT_NEAR(std::fabs(tau), state_of(point).strength()(4), 1e-9 * kFt);
  // The direction matrix kept the crack along x.
  EXPECT_NEAR(std::fabs(state_of(point).transformation()(1, 1)), 1.0, 1e-12);
  // Intact directions keep ft but for the law at the opening of 1e-10 over the band.
  EXPECT_NEAR(state_of(point).strength()(4), kFt, 1e-6 * kFt);
}

// Rotating cracks carry no shear across a cracked plane: the stress stays coaxial with
// the strain, so in the frame of the principal strains it has no shear.
TEST_F(FractRankine2Response, RotatingCracksStayCoaxial) {
  FRH2_3D m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  for (int k = 0; k < 5; ++k) step(m, point, {1e-4, 0, 0, 0, 0, 0});
  const RCV s = step(m, point, {0, 0, 0, 1e-4, 0, 0});
  FRS2& st = state_of(point);
  const RM& T = st.transformation();
  // Shear of crack directions 1 and 2: n1^T sigma n2.
  const double S[3][3] = {{s(1), s(4), s(6)}, {s(4), s(2), s(5)}, {s(6), s(5), s(3)}};
  double shear = 0.0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) shear += T(1, a + 1) * S[a][b] * T(2, b + 1);
  EXPECT_NEAR(shear, 0.0, 1e-6 * kFt);
}

TEST_F(FractRankine2Response, RateFactorAndFastCreepFormulas) {
  FRH2_3D m;
  m.cr2 = 0.05;
  const zk_fr2_detail::RateParams q = m.rate_params();
  // 2 |v| = e CR1: one slope above 1; below the reference rate exactly 1.
  EXPECT_NEAR(zk_fr2_detail::calculate_rate_factor(q, std::exp(1.0) * q.cr1 / 2.0), 1.05, 1e-12);
  EXPECT_EQ(zk_fr2_detail::calculate_rate_factor(q, 0.4 * q.cr1), 1.0);
  double s = 0.0, r = 0.0;
  zk_fr2_detail::calculate_fast_creep(q, 2e10, 0.5, s, r);
  const double tau = 1e10 / 2e10;
  EXPECT_NEAR(r, 1.0 - std::exp(-0.5 / tau), 1e-15);
  EXPECT_NEAR(s, r * tau / 0.5, 1e-15);
  // Steps far shorter than tau (or of no time) keep the whole stiffness and relax
  // nothing: s -> 1, r -> dt / tau, not the 0 / 0 or cancelled 1 - exp.
  struct Case {
    double viscosity, dt;
  };
  for (const Case c : {Case{1e20, 1e-6}, Case{1e10, 1e-6}, Case{1e10, 0.0}}) {
    SCOPED_TRACE(c.dt);
    zk_fr2_detail::RateParams slow = q;
    slow.viscosity = c.viscosity;
    zk_fr2_detail::calculate_fast_creep(slow, 3e4, c.dt, s, r);
    const double x = c.dt / (c.viscosity / 3e4);  // series of 1 - exp(-x) for x below 1e-11
    EXPECT_NEAR(s, 1.0 - 0.5 * x, 1e-15);
    EXPECT_NEAR(r, x * (1.0 - 0.5 * x), 1e-12 * x);
  }
}

// The rate switch reads the model's time increment: without a current model the
// response raises the lookup's allocation error.
TEST_F(FractRankine2Response, RateSwitchNeedsAModel) {
  FRH2_3D m;
  concrete(m, {{"RATE", 1.0}});
  ZKSimpleMaterPoint point(m, kL);
  EXPECT_EQ(zk_test::raised_by([&] { step(m, point, {1e-5, 0, 0, 0, 0, 0}); }).number, 401);
}

// The stress check of the fracture-plastic coupling: compression and the shear of planes
// of two intact directions pass, tension above the strength times the rate factor does not.
TEST_F(FractRankine2Response, TrialStressesAgainstTheCrackLimits) {
  FRH2_3D m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  FRS2& st = state_of(point);
  auto admissible = [&](std::initializer_list<double> sigma) {
    RCV s(6);
    int i = 1;
    for (double x : sigma) s(i++) = x;
    return m.check_sigma(s, st);
  };
  EXPECT_EQ(admissible({0.9 * kFt, 0, 0, 0, 0, 0}), 1);
  EXPECT_EQ(admissible({1.1 * kFt, 0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(admissible({-10 * kFt, -10 * kFt, 0, 0, 0, 0}), 1);
  EXPECT_EQ(admissible({0, 0, 0, 10 * kFt, 0, 0}), 1);
  st.rate_factors()(1) = 2.0;
  EXPECT_EQ(admissible({1.5 * kFt, 0, 0, 0, 0, 0}), 1);
  st.rate_factors()(1) = 1.0;
  // Cracked along x: the shear of its planes is limited.
  st.status()(1) = 2;
  EXPECT_EQ(admissible({0, 0, 0, 1.1 * st.strength()(4), 0, 0}), 0);
  EXPECT_EQ(admissible({0, 0, 0, 0, 1.1 * st.strength()(5), 0}), 1);
}

TEST_F(FractRankine2Response, SecantStiffnessOfIntactAndCrackedPoints) {
  FRH2_3D m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  RM K(6, 6);
  m.secant_stiff(point, K);
  const RM& D = m.get_elast_stiff();
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(K(i, j), D(i, j), 1e-5 * D(1, 1)) << i << " " << j;
  for (int k = 0; k < 5; ++k) step(m, point, {1e-4, 0, 0, 0, 0, 0});
  m.secant_stiff(point, K);
  EXPECT_GT(K(1, 1), 0.0);
  EXPECT_LT(K(1, 1), 0.5 * D(1, 1));
  // Coaxial shear of the rotated crack: |s1 - s2| / (2 |e1 - e2|), nu 0 so s2 = 0.
  FRS2& st = state_of(point);
  const double s1 = st.sigma()(1), e1 = st.eps()(1);
  EXPECT_NEAR(K(4, 4), std::fabs(s1) / (2.0 * std::fabs(e1)), 1e-6 * std::fabs(s1 / e1));
}

}  // namespace
