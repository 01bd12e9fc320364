// The Aachen interface law as functions: the composite yield surface against its
// values at known points, the flow against a numerical gradient in every branch, the
// forces' treatment of a zero stored normal traction, the damage rates, and the return
// on the opening and sliding paths against the closed-form associated return.
#include <gtest/gtest.h>

#include <cmath>

#include "ZKMaterial/ZKInterfaceAachen/ZKInterfaceAachenLaw.h"

using namespace zk_aachen;

namespace {

ZKAachenParameters surface() {
  ZKAachenParameters p;
  p.K_NN = 1000.0;
  p.K_TT = 400.0;
  p.F_T = 2.0;
  p.F_S = 5.0;
  p.M = 0.6;
  p.F_C0 = 20.0;
  p.F_C = 30.0;
  // Damage practically off: rates Y / S with a huge S.
  p.S_N = p.S_T = 1e30;
  p.R_N = p.R_T = 1.0;
  return p;
}

Vec8 traction(double sn, double t1, double t2 = 0.0) { return {t1, t2, sn, 0, 0, 0, 0, 0}; }

TEST(InterfaceAachenLaw, YieldSurfaceMeetsItsKnownPoints) {
  const ZKAachenParameters p = surface();
  struct Case {
    double sn, tau, f, tol;
    Branch branch;
  } cases[] = {{2.0, 0.0, 0.0, 1e-12, TENSION_CAP},        {0.0, 0.0, -3.8, 1e-12, TENSION_CAP},
               {-10.0, 0.0, -11.0, 1e-12, SHEAR_CONE},     {0.0, 5.0, 0.0, 1e-12, SHEAR_CONE},
               {-20.0, 17.0, 0.0, 1e-12, SHEAR_CONE},      {-30.0, 0.0, 0.0, 1e-9, COMPRESSION_CAP},
               {-22.069, 0.0, -18.24, 0.01, COMPRESSION_CAP}, {-21.9, 0.0, -18.14, 0.01, SHEAR_CONE}};
  for (const Case& c : cases) {
    Branch b;
    EXPECT_NEAR(yield(p, traction(c.sn, c.tau), 0.0, 0.0, &b), c.f, c.tol) << c.sn << ", " << c.tau;
    EXPECT_EQ(b, c.branch) << c.sn << ", " << c.tau;
  }
}

TEST(InterfaceAachenLaw, FlowIsTheGradientInEveryBranch) {
  ZKAachenParameters p = surface();
  p.K_T = 50.0;
  p.GAMMA_T = 30.0;
  // Tension cap, cone and compression cap, with hardening stresses and some damage.
  const Vec8 points[] = {{1.0, -0.5, 1.5, 0.4, 0.2, -0.1, 0, 0},
                         {3.0, 2.0, -8.0, 0.5, 0.3, 0.1, 0, 0},
                         {4.0, -3.0, -26.0, 0.2, -0.2, 0.4, 0, 0}};
  const Branch branches[] = {TENSION_CAP, SHEAR_CONE, COMPRESSION_CAP};
  for (int k = 0; k < 3; ++k) {
    for (double omega : {0.0, 0.3}) {
      const Vec8& q = points[k];
      Branch b;
      yield(p, q, omega, omega, &b);
      ASSERT_EQ(b, branches[k]);
      const Vec8 r = flow(p, q, gradient(p, q, omega, omega), omega, omega);
      for (int i = 0; i < 6; ++i) {
        const double h = 1e-6;
        Vec8 up = q, down = q;
        up[i] += h;
        down[i] -= h;
        const double fd = (yield(p, up, omega, omega) - yield(p, down, omega, omega)) / (2.0 * h);
        EXPECT_NEAR(r[i], i < 3 ? fd : -fd, 1e-6) << "branch " << k << " position " << i;
      }
      // The damage derivatives against their own finite differences.
      const Gradient g = gradient(p, q, omega, omega);
      const double h = 1e-7;
      EXPECT_NEAR(g.df_domega[6], (yield(p, q, omega + h, omega) - yield(p, q, omega - h, omega)) / (2 * h), 1e-5);
      EXPECT_NEAR(g.df_domega[7], (yield(p, q, omega, omega + h) - yield(p, q, omega, omega - h)) / (2 * h), 1e-5);
    }
  }
}

// The derivative by the hardening stress Z (through c = F_S + Z) in closed form: exactly
// -1 on the cone; on the caps, whose centre, axes and size move with c, it matches a
// fourth-order difference to a few units in the eighth digit.
TEST(InterfaceAachenLaw, DerivativeByTheHardeningStressIsExact) {
  ZKAachenParameters p = surface();
  p.K_T = 50.0;
  const Vec8 points[] = {{1.0, -0.5, 1.5, 0.4, 0, 0, 0, 0}, {3.0, 2.0, -8.0, 0.5, 0, 0, 0, 0},
                         {4.0, -3.0, -26.0, 0.2, 0, 0, 0, 0}};
  const Branch branches[] = {TENSION_CAP, SHEAR_CONE, COMPRESSION_CAP};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Vec8& q = points[k];
    Branch b;
    yield(p, q, 0.0, 0.0, &b);
    ASSERT_EQ(b, branches[k]);
    const double exact = gradient(p, q, 0.0, 0.0).df_dq[3];
    if (b == SHEAR_CONE) {
      EXPECT_EQ(exact, -1.0);
      continue;
    }
    auto f = [&](double dz) {
      Vec8 x = q;
      x[3] += dz;
      return yield(p, x, 0.0, 0.0);
    };
    const double h = 1e-3;
    const double fd = (-f(2 * h) + 8 * f(h) - 8 * f(-h) + f(-2 * h)) / (12 * h);
    EXPECT_NEAR(exact, fd, 1e-8 * std::fabs(fd)) << fd;
  }
}

TEST(InterfaceAachenLaw, ZeroStoredNormalTractionGivesHalfDamageWeight) {
  const ZKAachenParameters p = surface();
  const Vec3 u{0.01, -0.02, 0.004};
  const Vec8 alpha{0, 0, 0.001, 0, 0, 0, 0.2, 0.5};
  const Vec8 q = forces(p, u, alpha, 0.0);
  EXPECT_NEAR(q[0], 0.8 * 400.0 * 0.01, 1e-12);
  EXPECT_NEAR(q[1], -0.8 * 400.0 * 0.02, 1e-12);
  EXPECT_NEAR(q[2], 0.75 * 1000.0 * 0.003, 1e-12);
  EXPECT_NEAR(q[6], 200.0 * (0.01 * 0.01 + 0.02 * 0.02), 1e-12);
  EXPECT_NEAR(q[7], 0.25 * 1000.0 * 0.003 * 0.003, 1e-15);
  EXPECT_NEAR(forces(p, u, alpha, 1.0)[2], 0.5 * 1000.0 * 0.003, 1e-12);
  EXPECT_NEAR(forces(p, u, alpha, -1.0)[2], 1000.0 * 0.003, 1e-12);
  EXPECT_EQ(forces(p, u, alpha, -1.0)[7], 0.0);
}

TEST(InterfaceAachenLaw, DamageRates) {
  ZKAachenParameters p = surface();
  p.S_N = p.S_T = 4.0;
  p.R_N = p.R_T = 1.0;
  p.C_N = p.C_T = 0.0;
  const Vec8 q{0, 0, 0, 0, 0, 0, 2.0, 1.0};
  Vec8 r = flow(p, q, Gradient{}, 0.3, 0.6);
  EXPECT_DOUBLE_EQ(r[6], 0.5);
  EXPECT_DOUBLE_EQ(r[7], 0.25);
  // Fully coupled: both driven by ((Y_N + Y_T) / sqrt(S_N S_T))^sqrt(R_N R_T) ((1-w_N)(1-w_T))^(sqrt(C_N C_T)/2).
  p.ETA = 1.0;
  p.C_N = p.C_T = 2.0;
  r = flow(p, q, Gradient{}, 0.3, 0.6);
  EXPECT_NEAR(r[6], 0.75 * 0.4 * 0.7, 1e-14);
  EXPECT_NEAR(r[7], r[6], 1e-14);
}

TEST(InterfaceAachenLaw, ElasticIncrementMakesNoIteration) {
  const ZKAachenParameters p = surface();
  const ReturnResult res = return_map(p, {0.001, 0.002, -0.001}, Vec8{}, 0.0);
  EXPECT_EQ(res.status, ReturnStatus::ELASTIC);
  EXPECT_EQ(res.iterations, 0);
  EXPECT_DOUBLE_EQ(res.q[0], 0.4);
  EXPECT_DOUBLE_EQ(res.q[1], 0.8);
  EXPECT_DOUBLE_EQ(res.q[2], -1.0);
  EXPECT_DOUBLE_EQ(res.q[6], 200.0 * 5e-6);
  EXPECT_DOUBLE_EQ(res.q[7], 250.0 * 1e-6);
  for (double a : res.alpha) EXPECT_EQ(a, 0.0);
}

TEST(InterfaceAachenLaw, OpeningReturnsToTheTensileStrength) {
  const ZKAachenParameters p = surface();
  // Trial normal traction 5 > F_T = 2, no shear: the return ends at the cap's apex.
  const ReturnResult res = return_map(p, {0.0, 0.0, 0.005}, Vec8{}, -1.0);
  EXPECT_EQ(res.status, ReturnStatus::CONVERGED);
  EXPECT_GT(res.iterations, 0);
  EXPECT_NEAR(res.q[2], p.F_T, 1e-4);
  EXPECT_NEAR(res.alpha[2], 0.005 - p.F_T / p.K_NN, 1e-7);
  EXPECT_LT(std::fabs(res.f), 1e-5);
}

TEST(InterfaceAachenLaw, SlidingReturnsOntoTheCohesionFrictionEnvelope) {
  const ZKAachenParameters p = surface();
  // Compressed by -4 and slid to a trial shear of 12 along a direction (0.6, 0.8).
  const double s = 12.0 / p.K_TT, n = -4.0 / p.K_NN;
  const ReturnResult res = return_map(p, {0.6 * s, 0.8 * s, n}, Vec8{}, -1.0);
  ASSERT_EQ(res.status, ReturnStatus::CONVERGED);
  // Associated cone return: lambda = f_trial / (K_TT + M^2 K_NN).
  const double f_trial = 12.0 - 0.6 * 4.0 - 5.0;
  const double lambda = f_trial / (p.K_TT + p.M * p.M * p.K_NN);
  const double tau = 12.0 - p.K_TT * lambda, sn = -4.0 - p.K_NN * p.M * lambda;
  EXPECT_NEAR(res.q[0], 0.6 * tau, 1e-6);
  EXPECT_NEAR(res.q[1], 0.8 * tau, 1e-6);
  EXPECT_NEAR(res.q[2], sn, 1e-6);
  EXPECT_NEAR(std::hypot(res.q[0], res.q[1]) + p.M * res.q[2] - p.F_S, 0.0, 1e-5);
  EXPECT_NEAR(res.alpha[3], lambda, 1e-9);
}

TEST(InterfaceAachenLaw, ZeroDerivativeKeepsTheTrialAndSaysSo) {
  ZKAachenParameters p = surface();
  // Softening that cancels the elastic terms of df/dlambda on the cone; damage rates
  // that underflow to 0 leave nothing else in it.
  p.K_T = -(p.K_TT + p.M * p.M * p.K_NN);
  p.R_N = p.R_T = 40.0;
  const ReturnResult res = return_map(p, {0.03, 0.0, -0.004}, Vec8{}, -1.0);
  EXPECT_EQ(res.status, ReturnStatus::ZERO_DERIVATIVE);
  EXPECT_DOUBLE_EQ(res.q[0], 12.0);
  EXPECT_DOUBLE_EQ(res.q[2], -4.0);
  for (double a : res.alpha) EXPECT_EQ(a, 0.0);
}

}  // namespace
