// SET TRANSIENT: the factors of the time integration, Rayleigh damping given directly or
// fitted by least squares to the damping ratios of chosen modes, and the driver's time.
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* kMain[] = {"NEWMARK", "HUGHES", "WILSON", "DAMPING", "TIME_INTEGRATION",
                                 "CURRENT", "INCREMENT", "TIME"};
// NEWMARK passes length 2 and so does not know ALPHA; HUGHES passes 3.
constexpr const char* kBetaGammaAlpha[] = {"BETA", "GAMMA", "ALPHA"};
constexpr const char* kTheta[] = {"THETA"};
constexpr const char* kScheme[] = {"THETA", "CRANK_NICHOLSON", "ADAMS_BASHFORTH"};
// DAMPING sees the first three words and the regression all eight, so the order here matters to
// both.
constexpr const char* kDamping[] = {"STIFFNESS", "MASS", "REGRESSION", "MODE", "OMEGA", "KSI", "WEIGHT", "CALCULATE"};
constexpr const char* kCoefficient[] = {"COEFFICIENT"};
constexpr double kTiny = 2.2250738585072014e-303;

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

double read_real() {
  double v = 0.0;
  zkinp >> v;
  if (zkinp.fail()) syntax_error();
  return v;
}

// Entry i of a 1-based array grown with zeros as needed.
double& entry(AB_UM<double, double>& a, int i) {
  // Modes can come in any order. Skipped ones get zeros, and a zero weight keeps them out of the
  // fit.
  if (a.GetSize() < i) a.SetSizeAndZero(i, -1);
  return a(i);
}

// REGRESSION .. CALCULATE: alpha and beta of 2 ksi omega = alpha + beta omega^2.
void regression(double& alpha, double& beta) {
  AB_UM<double, double> omega, ksi, weight;
  int mode = 0;
  for (;;) {
    const int k = zkinp.read_keyword(8, kDamping);
    // A word outside the table can never end the fit.
    if (k < 0) syntax_error();
    // STIFFNESS, MASS and REGRESSION are fillers inside the fit.
    if (k <= 2) continue;
    if (k == 7) break;
    if (k == 3) {
      int m = 0;
      zkinp >> m;
      if (zkinp.fail() || m < 1) syntax_error();
      mode = m;
      // Selecting a mode gives it weight 1, so WEIGHT has to follow its MODE, and selecting the
      // mode again resets it.
      entry(weight, mode) = 1.0;
      continue;
    }
    const double v = read_real();
    // Values need a selected mode.
    if (mode < 1) syntax_error();
    entry(k == 4 ? omega : k == 5 ? ksi : weight, mode) = v;
  }
  const int n = ksi.GetSize();
  // Two unknowns need at least two modes, and the highest mode given must be the same for KSI and
  // OMEGA.
  if (n < 2 || n != omega.GetSize()) syntax_error();
  double s0 = 0, s2 = 0, s4 = 0, r1 = 0, r3 = 0;
  for (int i = 1; i <= n; ++i) {
    const double w = i <= weight.GetSize() ? weight(i) : 0.0;
    const double o = omega(i), o2 = o * o;
    s0 += w;
    s2 += w * o2;
    s4 += w * o2 * o2;
    r1 += 2 * w * ksi(i) * o;
    r3 += 2 * w * ksi(i) * o2 * o;
  }
  // Determinant of the normal equations. Omegas 1 and 2 with ksi 0.05 give sums 2, 5, 17, 0.3 and
  // 0.9, so d is 9, alpha 0.0667 and beta 0.0333. It vanishes when the weighted modes share one
  // omega.
  const double d = s0 * s4 - s2 * s2;
  if (!(std::fabs(d) > kTiny)) syntax_error();
  alpha = (r1 * s4 - s2 * r3) / d;
  beta = (s0 * r3 - s2 * r1) / d;
  zkout << "\n\n\n Calculated damping coefficients are for mass matrix: " << alpha
        << " and for stiffness matrix : " << beta << "\n";
}

}  // namespace

// Returns at the first word outside kMain, which read_set then tries as its own keyword.
void ZKFEModel::read_set_transient() {
  for (;;) {
    switch (zkinp.read_keyword(8, kMain)) {
      case 0:
        for (;;) {
          // Even a bare NEWMARK clears the value left by HUGHES, since the Hughes method with
          // alpha 0 is the Newmark method.
          hughes_alpha = 0.0;
          const int k = zkinp.read_keyword(2, kBetaGammaAlpha);
          if (k < 0) break;
          (k == 0 ? newmark_beta : newmark_gamma) = read_real();
        }
        break;
      case 1:
        for (int k; (k = zkinp.read_keyword(3, kBetaGammaAlpha)) >= 0;)
          (k == 0 ? newmark_beta : k == 1 ? newmark_gamma : hughes_alpha) = read_real();
        break;
      case 2:
        while (zkinp.read_keyword(1, kTheta) == 0) wilson_theta = read_real();
        break;
      case 3:
        for (int k; (k = zkinp.read_keyword(3, kDamping)) >= 0;) {
          if (k == 2) {
            // The order counts: alpha belongs to the mass matrix, beta to the stiffness matrix.
            regression(damping_mass_coeff, damping_stiffness_coeff);
          } else {
            zkinp.read_keyword(1, kCoefficient);
            (k == 0 ? damping_stiffness_coeff : damping_mass_coeff) = read_real();
          }
          if (zkinp.fail()) syntax_error();
        }
        break;
      case 4:
        for (int k; (k = zkinp.read_keyword(3, kScheme)) >= 0;) {
          // THETA sets a factor; the other two store their index, 1 or 2, as the scheme.
          if (k == 0)
            time_integration_theta = read_real();
          else
            time_integration_scheme = k;
        }
        break;
      case 5: current_time = read_real(); break;
      case 6: time_increment = read_real(); break;
      // A filler, so "TIME INCREMENT 0.1" reads like "INCREMENT 0.1".
      case 7: break;
      default: return;
    }
  }
}
