// The M4 microplane stress update of one point for one strain increment: volumetric and
// deviatoric split on the microplanes, the boundaries, the unloading moduli and the
// recombination by the integration rule. Every value of the step lives in the work
// record of the computing thread.
#include <algorithm>
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"

// Elements 1 to np are used, hence np + 1. assign also zeroes values left from an earlier material
// or point.
void M4Step::size(int np) {
  for (std::vector<double>* v : {&sD, &sN, &sL, &sM, &eN_old, &deN, &eL_old, &deL, &eM_old, &deM})
    v->assign(np + 1, 0.0);
}

// Splits Young's modulus into the microplane moduli. With nu = 0.25 and my = 1, EV is 2 e, while
// ED and ET are both 0.8 e. nu must stay below 0.5.
void M4::calbM(M4Data& W) const {
  M4Step& s = W.step;
  const double e = s.e_mod, nu = mu, my = W.myui;
  s.EV = e / (1.0 - 2.0 * nu);
  s.ED = 5.0 * e / ((2.0 + 3.0 * my) * (1.0 + nu));
  s.ET = my * s.ED;
}

// Stretches the strain about the point eta * shift by the factor psi; psi = 1 returns x. With psi
// = 2, eta = 1 and shift = 2e-4, x = 4e-4 becomes 3e-4. It reads s.shift, so each boundary sets
// that before the call.
double M4::calse(double x, double eta, M4Data& W) const {
  const double psi = W.psi;
  return x / psi + (1.0 - 1.0 / psi) * eta * W.step.shift;
}

double M4::calVbn(M4Data& W) const {
  M4Step& s = W.step;
  s.scale = K1 * K4, s.shift = 0.0, s.peak = s.EV * K1 * K3;
  // The compressive limit hardens exponentially: it is -peak at zero strain and about -2.72 peak
  // when 3 eV reaches -K1 * K4.
  return -s.peak * std::exp(-3.0 * s.eV / (K1 * K4));
}

double M4::calVbp(M4Data& W) const {
  M4Step& s = W.step;
  const double* c = W.c.data();
  s.scale = 0.5 * K1 / c[14], s.shift = K1 * c[13], s.peak = K1 * s.EV * c[13];
  // Flat at the peak until the strain passes shift, then falling hyperbolically; an excess equal
  // to scale leaves half the peak.
  return s.peak / (1.0 + std::max(calse(s.eV, W.eta_v, W) - s.shift, 0.0) / s.scale);
}

double M4::calDbn(M4Data& W) const {
  M4Step& s = W.step;
  const double* c = W.c.data();
  s.scale = c[7] * K1, s.shift = c[8] * c[9] * K1, s.peak = K1 * s.ED * c[8];
  // The sign of eD is turned so that compression counts as positive. Beyond shift the limit falls
  // with the square of the excess, again to half at x = 1.
  const double x = std::max(calse(-s.eD, W.eta_d, W) - s.shift, 0.0) / s.scale;
  return -s.peak / (1.0 + x * x);
}

double M4::calDbp(M4Data& W) const {
  M4Step& s = W.step;
  const double* c = W.c.data();
  s.scale = c[20] * K1, s.shift = c[5] * c[6] * K1, s.peak = K1 * s.ED * c[5];
  const double x = std::max(calse(s.eD, W.eta_d, W) - s.shift, 0.0) / s.scale;
  return s.peak / (1.0 + x * x);
}

double M4::calNb(M4Data& W) const {
  M4Step& s = W.step;
  const double* c = W.c.data();
  // Volumetric compression lengthens the softening tail by enlarging scale; for eV >= 0 the second
  // term is zero. An excess equal to scale leaves about 37 % of the peak.
  s.scale = c[3] * K1 + std::max(-c[4] * s.eV, 0.0), s.shift = c[1] * c[2] * K1, s.peak = s.e_mod * K1 * c[1];
  return s.peak * std::exp(-std::max(calse(s.eN, W.eta_n, W) - s.shift, 0.0) / s.scale);
}

double M4::calsb(int i, M4Data& W) const {
  const M4Step& s = W.step;
  const double* c = W.c.data();
  // Frictional limit: sN0 is the normal stress at which shear resistance vanishes, and it drops as
  // the volume expands. Below it the limit starts with slope c[10] in d and tends to P; c[10] * d
  // = P gives P / 2.
  const double sN0 = K1 * s.ET * c[11] / (1.0 + c[12] * std::max(s.eV / K1, 0.0));
  const double d = std::max(sN0 - s.sN[i], 0.0), P = K1 * s.ET * K2;
  return P * c[10] * d / (c[10] * d + P);
}

double M4::calEV(M4Data& W) const {
  const M4Step& s = W.step;
  // An increment of the same sign as the old stress, or a zero product, counts as loading;
  // opposite signs mean unloading.
  return s.deV * s.sV_old >= 0.0 ? s.EV : calEVU(W);
}

double M4::calEVU(M4Data& W) const {
  const M4Step& s = W.step;
  const double* c = W.c.data();
  if (s.eV_old > 0.0) return std::max(s.EV, s.e_mod * (K3 / K4) * std::exp(-s.eV / (K1 * K4)));
  // For eV_old = 0 this is EV. In compression the first term falls, to one half at eV_old =
  // -c[16], while the product of two negative values in the second adds stiffness back.
  return s.EV * (c[16] / (c[16] - s.eV_old) + s.eV_old * s.sV_old / (c[16] * c[17] * s.EV));
}

double M4::calED(M4Data& W) const {
  const M4Step& s = W.step;
  return s.deD * s.sD_old >= 0.0 ? s.ED : calEDU(W);
}

double M4::calEDU(M4Data& W) const {
  const M4Step& s = W.step;
  const double* c = W.c.data();
  // Past the threshold the unloading modulus mixes the elastic and the secant one, capped at ED:
  // c[21] = 0.5 and a secant of 0.2 ED give 0.6 ED. With a positive threshold, eD_old cannot be
  // zero in the division.
  if (s.sD_old > 0.0 && s.eD_old * s.ED > K1 * s.e_mod * c[5])
    return std::min((1.0 - c[21]) * s.ED + c[21] * s.sD_old / s.eD_old, s.ED);
  if (s.sD_old < 0.0 && s.eD_old * s.ED < -K1 * s.e_mod * c[8])
    return std::min((1.0 - c[19]) * s.ED + c[19] * s.sD_old / s.eD_old, s.ED);
  return s.ED;
}

double M4::calET(M4Data& W) const {
  const M4Step& s = W.step;
  return s.deT * s.sT_old >= 0.0 ? s.ET : calETU(W);
}

double M4::calETU(M4Data& W) const {
  const M4Step& s = W.step;
  const double* c = W.c.data();
  // One threshold serves both shear directions, but the weight of the secant differs: c[21] for
  // positive and c[19] for negative stress.
  const double limit = s.ET * K1 * K2;
  if (s.sT_old > 0.0 && s.eT_old * s.ET > limit)
    return std::min((1.0 - c[21]) * s.ET + c[21] * s.sT_old / s.eT_old, s.ET);
  if (s.sT_old < 0.0 && s.eT_old * s.ET < -limit)
    return std::min((1.0 - c[19]) * s.ET + c[19] * s.sT_old / s.eT_old, s.ET);
  return s.ET;
}

void M4::preVoldata(M4Data& W) const {
  M4Step& s = W.step;
  s.eV_old = W.strain_history(1);
  s.sV_old = W.stress_history(1);
  s.deV = (s.deps[1] + s.deps[2] + s.deps[3]) / 3.0;
  s.eV = s.eV_old + s.deV;
}

void M4::preeNTn1(M4Data& W) const {
  M4Step& s = W.step;
  for (int i = 1; i <= NP; ++i) {
    // Slot 1 of the histories is volumetric; microplane i owns the slots b + 2 to b + 4 for N, L
    // and M. Microplane 28 has b = 81 and the slots 83 to 85.
    const int b = 3 * (i - 1);
    s.eN_old[i] = W.strain_history(b + 2);
    s.eL_old[i] = W.strain_history(b + 3);
    s.eM_old[i] = W.strain_history(b + 4);
    double n = 0.0, l = 0.0, m = 0.0;
    for (int k = 1; k <= 6; ++k) {
      n += Nm[i][k] * s.deps[k];
      l += Lm[i][k] * s.deps[k];
      m += Mm[i][k] * s.deps[k];
    }
    s.deN[i] = n, s.deL[i] = l, s.deM[i] = m;
  }
}

double M4::volstr(M4Data& W) const {
  M4Step& s = W.step;
  s.sV_lo = calVbn(W);
  s.sV_up = calVbp(W);
  s.EVc = calEV(W);
  // Elastic trial stress cut to the two limits. The value is provisional: avrsNn may still lower
  // it after the normal stresses are known.
  return std::min(std::max(s.EVc * s.deV + s.sV_old, s.sV_lo), s.sV_up);
}

double M4::devstr(M4Data& W, int) const {
  M4Step& s = W.step;
  s.sD_lo = calDbn(W);
  s.sD_up = calDbp(W);
  s.EDc = calED(W);
  return std::min(std::max(s.EDc * s.deD + s.sD_old, s.sD_lo), s.sD_up);
}

double M4::norstr(int i, M4Data& W) const {
  M4Step& s = W.step;
  s.sN_b = calNb(W);
  // Caps the sum of deviatoric and volumetric stress that allnorstr has just put into sN[i];
  // compression gets no limit here.
  return std::min(s.sN[i], s.sN_b);
}

void M4::allnorstr(M4Data& W) const {
  M4Step& s = W.step;
  for (int i = 1; i <= NP; ++i) {
    const int object = 3 * (i - 1) + 2;
    s.eD_old = s.eN_old[i] - s.eV_old;
    s.deD = s.deN[i] - s.deV;
    s.eD = s.eD_old + s.deD;
    s.sN_old = W.stress_history(object);
    // The history keeps the full normal stress, so the old deviatoric part is recovered by
    // subtracting the old volumetric stress.
    s.sD_old = s.sN_old - s.sV_old;
    s.sD[i] = devstr(W, object);
    s.eN = s.eN_old[i] + s.deN[i];
    s.sN[i] = s.sD[i] + s.sV;
    s.sN[i] = norstr(i, W);
  }
}

double M4::avrsNn(M4Data& W) const {
  const M4Step& s = W.step;
  double sum = 0.0;
  for (int i = 1; i <= NP; ++i) sum += w6[i] * s.sN[i];
  // When the boundaries have cut the normal stresses, their weighted mean falls below the trial sV
  // and replaces it; a higher mean is ignored.
  return std::min(sum / 3.0, s.sV);
}

double M4::shestr(M4Data& W, int i, int) const {
  M4Step& s = W.step;
  s.sT_b = calsb(i, W);
  s.ETc = calET(W);
  return shear_within(s.ETc * s.deT + s.sT_old, s.sT_b);
}

double M4::shear_within(double t, double b) {
  // Limits the magnitude and keeps the sign of t: t = -5 with b = 3 gives -3.
  const double v = std::min(std::fabs(t), std::fabs(b));
  return t > 0.0 ? v : -v;
}

void M4::allshestr(M4Data& W) const {
  M4Step& s = W.step;
  for (int i = 1; i <= NP; ++i) {
    const int b = 3 * (i - 1);
    // sT_old, eT_old and deT are single scratch fields shared by both directions, so they are set
    // again for M before the second call.
    s.sT_old = W.stress_history(b + 3);
    s.eT_old = s.eL_old[i];
    s.deT = s.deL[i];
    s.sL[i] = shestr(W, i, b + 3);
    s.sT_old = W.stress_history(b + 4);
    s.eT_old = s.eM_old[i];
    s.deT = s.deM[i];
    s.sM[i] = shestr(W, i, b + 4);
  }
}

void M4::savehistory(M4Data& W) const {
  const M4Step& s = W.step;
  W.strain_history(1) = s.eV;
  W.stress_history(1) = s.sV;
  for (int i = 1; i <= NP; ++i) {
    const int b = 3 * (i - 1);
    // Microplane strains are accumulated, not assigned, so a second call for the same increment
    // would count it twice.
    W.strain_history(b + 2) += s.deN[i];
    W.strain_history(b + 3) += s.deL[i];
    W.strain_history(b + 4) += s.deM[i];
    W.stress_history(b + 2) = s.sN[i];
    W.stress_history(b + 3) = s.sL[i];
    W.stress_history(b + 4) = s.sM[i];
  }
}

void M4::macrostr(M4Data& W) const {
  M4Step& s = W.step;
  for (double& v : s.sigma) v = 0.0;
  double S = 0.0;
  for (int i = 1; i <= NP; ++i) {
    // sV and sN have changed since devstr, so the deviatoric stress is formed anew from their
    // final values.
    s.sD[i] = s.sN[i] - s.sV;
    for (int k = 1; k <= 6; ++k) s.sigma[k] += w6[i] * (Nm[i][k] * s.sD[i] + Lm[i][k] * s.sL[i] + Mm[i][k] * s.sM[i]);
    S += w6[i] * s.sD[i];
  }
  S /= 3.0;
  // S is the weighted mean of the deviatoric stresses; taking it out keeps the volumetric part
  // from being counted twice in the normal components.
  for (int k = 1; k <= 3; ++k) s.sigma[k] += s.sV - S;
}

// The order matters: the normal stresses need the trial sV, the friction limit needs the final sN,
// and after_shear runs while the histories still hold the old stresses.
void M4::mplane(M4Data& W, double) const {
  preVoldata(W);
  preeNTn1(W);
  W.step.sV = volstr(W);
  allnorstr(W);
  W.step.sV = avrsNn(W);
  allshestr(W);
  after_shear(W);
  savehistory(W);
  macrostr(W);
}
