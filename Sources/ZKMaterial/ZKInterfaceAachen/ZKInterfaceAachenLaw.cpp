// The constitutive functions of the Aachen interface law and its return iteration.
#include "ZKMaterial/ZKInterfaceAachen/ZKInterfaceAachenLaw.h"

#include <algorithm>
#include <cmath>

namespace zk_aachen {

namespace {

// Computes the stresses of an interface with friction, damage and a capped yield surface from a
// total displacement, and brings them back to that surface when the trial lies outside it. Two
// eight-entry vectors share one index order: alpha holds the plastic displacements (0-2), the
// hardening variables (3-5) and the tangential and normal damage (6, 7), and q holds the force
// conjugate to each. return_map drives a Newton iteration on a single multiplier: forces gives q,
// yield gives f, and gradient, flow and jacobian feed df_dlambda, which gives the slope. Nothing
// is kept between calls.
constexpr double kTrialGate = -0.1;  // below it the gradient is not needed
constexpr double kTolerance = 1e-5;
// Relative to K_NN + K_TT: with a sum of 2e4, a slope of 2e-5 or less counts as flat.
constexpr double kFlatSlope = 1e-9;

struct Effective {
  double s1, s2, sn, d1, d2, tau, c;
};

// Divides the stresses by their undamaged share, so q[0] = 3 at omega_T = 0.4 becomes 5; both
// damages must stay below 1. A compressive q[2] passes unchanged. The back stress q[4], q[5] is
// subtracted after the division and is not itself divided.
Effective effective(const ZKAachenParameters& p, const Vec8& q, double omega_T, double omega_N) {
  Effective e{};
  e.s1 = q[0] / (1.0 - omega_T);
  e.s2 = q[1] / (1.0 - omega_T);
  e.sn = q[2] / (1.0 - step(q[2]) * omega_N);
  e.d1 = e.s1 - q[4];
  e.d2 = e.s2 - q[5];
  e.tau = std::sqrt(e.d1 * e.d1 + e.d2 * e.d2);
  e.c = p.F_S + q[3];
  return e;
}

// Two lines part the plane, crossing the cone where each cap joins it: at sn = 0 and at sn =
// -F_C0. With F_T = 1, M = 0.5 and c = 2, t1 is tau - 4 sn - 2: zero at the joint (0, 2), and -3
// at (0.5, 1), which therefore belongs to the tension cap.
Branch select(const ZKAachenParameters& p, double sn, double tau, double c) {
  const double ft = p.F_T, m = p.M;
  const double sc = ft * ft * m / (2.0 * ft * m - c);
  const double t1 = ((sn - sc) * c * (2.0 * ft * m - c) / (ft * ft * m) + tau) * sign(ft) * sign(m);
  if (!(t1 >= 0.0)) return TENSION_CAP;
  const double dc = p.F_C0 - p.F_C;
  const double j = p.F_C0 * m - 2.0 * p.F_C * m - c;
  const double nc = dc * dc * m / j;
  const double oc = p.F_C0 * m + c;
  const double t2 = ((sn + p.F_C0 - nc) * oc * j / (dc * dc * m) + tau) * sign(m) * sign(dc);
  return t2 >= 0.0 ? SHEAR_CONE : COMPRESSION_CAP;
}

// One branch of f and its partial derivatives with respect to s_n, tau and c.
struct BranchValue {
  double f, df_dsn, df_dtau, df_dc;
};

// Each cap is f = sqrt(shift^2 a + bt tau^2) - d, whose centre (through shift), axes
// (a, bt) and size (d) all move with the shear strength c.
BranchValue branch_value(const ZKAachenParameters& p, Branch b, double sn, double tau, double c) {
  const double ft = p.F_T, m = p.M;
  if (b == SHEAR_CONE) return {m * sn + tau - c, m, 1.0, -1.0};
  double a, bt, shift, d, da, dbt, dshift, dd;
  if (b == TENSION_CAP) {
    // With F_T = 1, M = 0.5 and c = 2 this gives a = 2.25, bt = 1.125, d = 2.25 and a centre at
    // -0.5. Then f is zero at (1, 0), the tensile strength, and at (0, 2), where the slopes 0.5
    // and 1 equal those of the cone.
    const double at = (c - ft * m) * (c - ft * m), dat = 2.0 * (c - ft * m);
    const double k = 2.0 * ft * m - c;  // dk/dc = -1
    const double sc = ft * ft * m / k, dsc = ft * ft * m / (k * k);
    const double e = (c - 2.0 * ft * m) * c, de = 2.0 * c - 2.0 * ft * m;
    const double g = c - 2.0 * ft * m;  // dg/dc = 1
    shift = sn - sc;
    dshift = -dsc;
    a = at / (ft * ft);
    da = dat / (ft * ft);
    bt = at / e;
    dbt = (dat * e - at * de) / (e * e);
    d = at / g;
    dd = (dat * g - at) / (g * g);
  } else {
    // With F_C0 = 10, F_C = 20, M = 0.5 and c = 2 the cap leaves the cone at sn = -10, tau = 7 and
    // closes at sn = -20, tau = 0, where root and d are both about 8.47.
    const double dc = p.F_C0 - p.F_C;
    const double g = (p.F_C * m + c) * (p.F_C * m + c), dg = 2.0 * (p.F_C * m + c);
    const double cp = c + (2.0 * p.F_C - p.F_C0) * m;           // dcp/dc = 1
    const double j = p.F_C0 * m - 2.0 * p.F_C * m - c;          // dj/dc = -1
    const double nc = dc * dc * m / j, dnc = dc * dc * m / (j * j);
    const double oc = p.F_C0 * m + c;                           // doc/dc = 1
    shift = sn + p.F_C0 - nc;
    dshift = -dnc;
    a = g / (dc * dc);
    da = dg / (dc * dc);
    bt = g / (oc * cp);
    dbt = (dg * oc * cp - g * (cp + oc)) / (oc * cp * oc * cp);
    d = g / cp;
    dd = (dg * cp - g) / (cp * cp);
  }
  const double root = std::sqrt(shift * shift * a + bt * tau * tau);
  // At the cap's centre the gradient has no direction; zero keeps the return finite.
  if (root == 0.0) return {-d, 0.0, 0.0, -dd};
  // Chain rule through centre and axes; the size enters apart, as dd. Any change to shift, a, bt
  // or d needs the matching change in its derivative, or the Newton slope no longer fits f.
  const double droot = (2.0 * shift * dshift * a + shift * shift * da + dbt * tau * tau) / (2.0 * root);
  return {root - d, shift * a / root, bt * tau / root, droot - dd};
}

}  // namespace

double step(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? 0.0 : 0.5); }
double sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

// The sign of sigma_n0, not of the stress being computed, switches the normal damage, so the
// stiffness cannot flip between iterates. A sigma_n0 of exactly zero counts damage by half:
// omega_N = 0.4 leaves 0.8 K_NN.
Vec8 forces(const ZKAachenParameters& p, const Vec3& u, const Vec8& alpha, double sigma_n0) {
  const double e1 = u[0] - alpha[0], e2 = u[1] - alpha[1], e3 = u[2] - alpha[2];
  const double h = step(sigma_n0);
  const double omega_T = alpha[6], omega_N = alpha[7];
  return {(1.0 - omega_T) * p.K_TT * e1,
          (1.0 - omega_T) * p.K_TT * e2,
          (1.0 - h * omega_N) * p.K_NN * e3,
          p.K_T * alpha[3],
          p.GAMMA_T * alpha[4],
          p.GAMMA_T * alpha[5],
          p.K_TT / 2.0 * (e1 * e1 + e2 * e2),
          h / 2.0 * p.K_NN * e3 * e3};
}

double yield(const ZKAachenParameters& p, const Vec8& q, double omega_T, double omega_N, Branch* branch) {
  const Effective e = effective(p, q, omega_T, omega_N);
  const Branch b = select(p, e.sn, e.tau, e.c);
  if (branch != nullptr) *branch = b;
  return branch_value(p, b, e.sn, e.tau, e.c).f;
}

Gradient gradient(const ZKAachenParameters& p, const Vec8& q, double omega_T, double omega_N) {
  const Effective e = effective(p, q, omega_T, omega_N);
  const Branch b = select(p, e.sn, e.tau, e.c);
  const BranchValue v = branch_value(p, b, e.sn, e.tau, e.c);
  // Without a tangential traction the direction of slip is undefined; take none.
  const double n1 = e.tau > 0.0 ? e.d1 / e.tau : 0.0, n2 = e.tau > 0.0 ? e.d2 / e.tau : 0.0;
  const double hn = step(q[2]);
  Gradient g;
  g.df_dq[0] = v.df_dtau * n1 / (1.0 - omega_T);
  g.df_dq[1] = v.df_dtau * n2 / (1.0 - omega_T);
  g.df_dq[2] = v.df_dsn / (1.0 - hn * omega_N);
  g.df_dq[3] = v.df_dc;  // c = F_S + Z
  g.df_dq[4] = -v.df_dtau * n1;
  g.df_dq[5] = -v.df_dtau * n2;
  // Partial derivatives at fixed q: more damage alone raises the effective stress. The change of q
  // with damage comes in through jacobian.
  g.df_domega[6] = v.df_dtau * (n1 * e.s1 + n2 * e.s2) / (1.0 - omega_T);
  g.df_domega[7] = v.df_dsn * hn * e.sn / (1.0 - hn * omega_N);
  return g;
}

// The hardening rows take the opposite sign to the stress rows: on the cone df_dq[3] is -1, so
// alpha[3] grows by lambda. ETA blends separate damage growth (0) with one common rate for both
// damages (1).
Vec8 flow(const ZKAachenParameters& p, const Vec8& q, const Gradient& g, double omega_T, double omega_N) {
  const double y_T = q[6], y_N = q[7];
  const double coupled = std::pow((y_N + y_T) / std::sqrt(p.S_N * p.S_T), std::sqrt(p.R_N * p.R_T)) *
                         std::pow((1.0 - omega_N) * (1.0 - omega_T), std::sqrt(p.C_N * p.C_T) / 2.0);
  Vec8 r{};
  r[0] = g.df_dq[0];
  r[1] = g.df_dq[1];
  r[2] = g.df_dq[2];
  r[3] = -g.df_dq[3];
  r[4] = -g.df_dq[4];
  r[5] = -g.df_dq[5];
  r[6] = (1.0 - p.ETA) * std::pow(y_T / p.S_T, p.R_T) * std::pow(1.0 - omega_T, p.C_T) + p.ETA * coupled;
  r[7] = (1.0 - p.ETA) * std::pow(y_N / p.S_N, p.R_N) * std::pow(1.0 - omega_N, p.C_N) + p.ETA * coupled;
  return r;
}

// The matrix is symmetric, so set fills both halves; pairs not set stay zero.
std::array<Vec8, 8> jacobian(const ZKAachenParameters& p, const Vec3& u, const Vec8& alpha, double sigma_n0) {
  std::array<Vec8, 8> J{};
  const double h = step(sigma_n0), omega_T = alpha[6], omega_N = alpha[7];
  auto set = [&J](int i, int j, double v) { J[i][j] = J[j][i] = v; };
  for (int i = 0; i < 2; ++i) {
    const double e = u[i] - alpha[i];
    set(i, i, -(1.0 - omega_T) * p.K_TT);
    set(i, 6, -p.K_TT * e);
  }
  const double e3 = u[2] - alpha[2];
  set(2, 2, -(1.0 - h * omega_N) * p.K_NN);
  set(2, 7, -h * p.K_NN * e3);
  set(3, 3, p.K_T);
  set(4, 4, p.GAMMA_T);
  set(5, 5, p.GAMMA_T);
  return J;
}

// Each alpha[j] moves at rate r[j] and acts on f directly through damage and indirectly through q.
// r is held constant, so the slope is an approximation.
double df_dlambda(const Gradient& g, const std::array<Vec8, 8>& dq_dalpha, const Vec8& r) {
  double sum = 0.0;
  for (int j = 0; j < 8; ++j) {
    double row = g.df_domega[j];
    for (int i = 0; i < 8; ++i) row += g.df_dq[i] * dq_dalpha[i][j];
    sum += row * r[j];
  }
  return sum;
}

namespace {

struct Point {
  Vec8 q{}, r{};
  double f = 0.0;
};

// q and f at alpha; the flow and df/dlambda only near the surface, otherwise the
// previous df/dlambda stands.
void evaluate(const ZKAachenParameters& p, const Vec3& u, const Vec8& alpha, double sigma_n0, Point& pt,
              double& dfdl) {
  pt.q = forces(p, u, alpha, sigma_n0);
  pt.f = yield(p, pt.q, alpha[6], alpha[7]);
  if (pt.f < kTrialGate) return;
  const Gradient g = gradient(p, pt.q, alpha[6], alpha[7]);
  pt.r = flow(p, pt.q, g, alpha[6], alpha[7]);
  dfdl = df_dlambda(g, jacobian(p, u, alpha, sigma_n0), pt.r);
}

bool finite(const Vec8& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

ReturnResult return_map(const ZKAachenParameters& p, const Vec3& u, const Vec8& alpha0, double sigma_n0) {
  ReturnResult res;
  Point pt;
  double dfdl = 0.0;
  Vec8 alpha = alpha0;
  evaluate(p, u, alpha, sigma_n0, pt, dfdl);
  const double f_trial = pt.f;
  double lambda = 0.0, dlambda = 0.0;
  int k = 0;
  res.status = ReturnStatus::CONVERGED;
  // A negative trial never enters, since dlambda starts at zero. Otherwise f and the last step
  // must both be small, so a tiny f reached by a large step gets another round.
  while (!((f_trial < 0.0 || std::fabs(pt.f) < kTolerance) && std::fabs(dlambda) < kTolerance)) {
    if (k == kMaxIterations) {
      res.status = ReturnStatus::NOT_CONVERGED;
      break;
    }
    // A vanishing slope (softening as stiff as the elasticity) has no Newton step;
    // it is measured against the elastic stiffness, the scale of df/dlambda.
    if (!(std::fabs(dfdl) > kFlatSlope * (p.K_NN + p.K_TT))) {
      res.status = ReturnStatus::ZERO_DERIVATIVE;
      break;
    }
    dlambda = -pt.f / dfdl;
    lambda += dlambda;
    // The flow at the current iterate, even where the gate skipped it.
    const Vec8 q_k = forces(p, u, alpha, sigma_n0);
    const Vec8 r_k = flow(p, q_k, gradient(p, q_k, alpha[6], alpha[7]), alpha[6], alpha[7]);
    // Starts again from alpha0 with the whole lambda, so steps of 0.3 and -0.1 give alpha0 + 0.2
    // r_k, and flows of earlier iterates leave no share in the result.
    for (int i = 0; i < 8; ++i) alpha[i] = alpha0[i] + lambda * r_k[i];
    alpha[6] = std::clamp(alpha[6], 0.0, kMaxDamage);
    alpha[7] = std::clamp(alpha[7], 0.0, kMaxDamage);
    evaluate(p, u, alpha, sigma_n0, pt, dfdl);
    ++k;
  }
  if (f_trial < 0.0 && k == 0) res.status = ReturnStatus::ELASTIC;
  // An iterate that ran off to non-finite values is not kept: the start stands.
  if (!finite(alpha) || !finite(pt.q)) {
    alpha = alpha0;
    pt.q = forces(p, u, alpha, sigma_n0);
    pt.f = yield(p, pt.q, alpha[6], alpha[7]);
    if (res.status == ReturnStatus::CONVERGED) res.status = ReturnStatus::NOT_CONVERGED;
  }
  res.q = pt.q;
  res.alpha = alpha;
  res.f = pt.f;
  res.iterations = k;
  return res;
}

}  // namespace zk_aachen
