// The boundary curves of the M4 model: volumetric, deviatoric, normal (tensile) and
// shear, evaluated over the 61 plane slots of the calling thread's column.
#include <algorithm>
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/Mp4Kernel.h"

namespace {

// Evaluates the stress limits of a microplane model and clips elastic trial stresses to them.
// c_vol, c_dev and c_shear return limited stresses, while c_norm returns just the bound and leaves
// clipping to its caller. The plane arrays are 1-based with index 0 unused, so they need n + 1
// entries. c_dev also fills C_d, the unloading moduli that c_shear takes as input.
constexpr int n = mp4::kPlaneSlots;

double pos(double x) { return x > 0.0 ? x : 0.0; }
double EV(const mp4::Params& p) { return p.e_mod / (1.0 - 2.0 * p.nu); }
double ED(const mp4::Params& p) { return p.e_mod / (1.0 + p.nu); }

}  // namespace

void c_vol(const mp4::Params& p, const double& dEpsV, const double& epsV0, const double& sigV0, double& sigV) {
  const double ev = EV(p);
  double E = ev;
  if (sigV0 * dEpsV < 0.0 && epsV0 < 0.0)
    E = ev * (p.c[16] / (p.c[16] - epsV0) + (sigV0 / ev) / p.c[16] / p.c[17] * epsV0);
  else if (sigV0 * dEpsV < 0.0 && epsV0 > 0.0)
    E = ev * (p.c[18] * epsV0 * sigV0 / ev + 1.0);
  // The trial stress is held above b, a compressive limit that grows exponentially as the strain
  // falls: at a total strain of -k4 * k1 it is e times its value at zero strain. Tension is not
  // limited here.
  const double s = p.stress_retention * sigV0 + E * dEpsV;
  const double b = -p.k3 * p.k1 * p.e_mod * std::exp(-(epsV0 + dEpsV) / (p.k4 * p.k1));
  sigV = std::max(s, b);
}

void c_dev_minus(const mp4::Params& p, const double* eps, double* f) {
  for (int i = 1; i <= n; ++i) {
    const double x = pos(p.c[9] * p.c[8] * p.k1 - eps[i]) / (p.c[7] * p.k1);
    f[i] = -p.k1 * p.e_mod * p.c[8] / (1.0 + x * x);
  }
}

void c_dev_plus(const mp4::Params& p, const double* eps, double* f) {
  for (int i = 1; i <= n; ++i) {
    // The limit is full up to the strain c[6] * c[5] * k1, then falls: x = 1 leaves half of it, x
    // = 3 a tenth.
    const double x = pos(eps[i] - p.c[6] * p.c[5] * p.k1) / (p.c[7] * p.k1) / p.c[20];
    f[i] = p.e_mod * p.c[5] * p.k1 / (1.0 + x * x);
  }
}

void c_dev(const mp4::Params& p, const double* ded, const double* ed0, const double* sd0, double* sdf, double* C_d,
           const double& r) {
  const double ed = ED(p);
  double e[n + 1], s[n + 1], fm[n + 1], fp[n + 1];
  for (int i = 1; i <= n; ++i) {
    C_d[i] = ed;
    // Unloading from beyond the elastic limit blends the elastic and secant moduli, capped at the
    // elastic one. With ed = 100, a secant of 20 and c[19] = 0.5, C_d is 60.
    if (sd0[i] < 0.0 && ed0[i] < 0.0 && sd0[i] * ded[i] < 0.0 && ed * ed0[i] < -p.k1 * p.e_mod * p.c[8])
      C_d[i] = std::min((1.0 - p.c[19]) * ed + p.c[19] * sd0[i] / ed0[i], ed);
    else if (sd0[i] > 0.0 && ed0[i] > 0.0 && sd0[i] * ded[i] < 0.0 && ed * ed0[i] > p.e_mod * p.c[5] * p.k1)
      C_d[i] = std::min((1.0 - p.c[21]) * ed + p.c[21] * sd0[i] / ed0[i], ed);
    e[i] = ed0[i] + ded[i];
    s[i] = p.stress_retention * sd0[i] + C_d[i] * ded[i];
  }
  c_dev_minus(p, e, fm);
  c_dev_plus(p, e, fp);
  const double factor = 1.0 + p.rate_coef * r;
  for (int i = 1; i <= n; ++i) sdf[i] = std::min(std::max(s[i], fm[i] * factor), fp[i] * factor);
}

void c_norm(const mp4::Params& p, const double* enf, const double& sigV, const double& r, double* snb) {
  double D = p.c[3] * p.k1;
  // Volumetric compression enlarges D, so the normal limit decays more slowly with strain.
  if (sigV < 0.0) D = p.c[3] * p.k1 - (p.c[4] / EV(p)) * sigV;
  for (int i = 1; i <= n; ++i) {
    const double a = pos(enf[i] - p.c[1] * p.c[2] * p.k1) / D;
    snb[i] = p.k1 * p.e_mod * p.c[1] * std::exp(-a) * (1.0 + p.rate_coef * r);
  }
}

void c_shear(const mp4::Params& p, const double* C_d, const double* sigN, const double& r2, const double* dEpsT,
             const double* sigT0, double* sigT, const double& epsV) {
  const double et = ED(p);
  const double s0 = p.k1 * et * p.c[11] / (1.0 + p.c[12] * pos(epsV));
  const double K = p.k1 * p.k2 * (1.0 + p.shear_rate_coef * r2) * et;
  for (int i = 1; i <= n; ++i) {
    const double a = pos(s0 - sigN[i]);
    // The shear limit is zero once sigN reaches s0, and approaches K for strong compression. With
    // c[10] = 1, K = 10 and a = 10 it is 5.
    const double b = p.c[10] * a / (1.0 + (p.c[10] / K) * a);
    const double E = sigT0[i] * dEpsT[i] >= 0.0 ? et : C_d[i];
    const double trial = p.stress_retention * sigT0[i] + E * dEpsT[i];
    sigT[i] = std::max(-b, std::min(b, trial));
  }
}

double rate_asinh(const double& x) { return std::log(std::sqrt(x * x + 1.0) + x); }
