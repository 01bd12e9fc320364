// The M4 stress update of one material point on the calling thread's column: plane
// strains, the volumetric-deviatoric split, the boundaries and the integration of the
// plane stresses into the stress tensor.
#include <algorithm>
#include <cstring>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/Mp4Kernel.h"

namespace {

constexpr int n = mp4::kPlaneSlots;

// Contracts one plane's row of a projection tensor with a strain vector. The tensor counts planes
// and components from 1 and the caller's vector counts from 0, hence x[k - 1].
double project(const mp4::Tensor& q, int mu, const double* x) {
  double s = 0.0;
  for (int k = 1; k <= 6; ++k) s += q[mu][k] * x[k - 1];
  return s;
}

}  // namespace

void mp4_stress_update(int& flag, const double* eps0, const double* deps, double* sig) {
  mp4::Column* col = mp4::thread_column();
  if (col == nullptr) return;
  mp4::Column& c = *col;
  mp4::Params& p = c.par;
  // An odd flag turns the end state of the previous update into the start state of this one. It is
  // cleared in the caller's variable, so a repeated call does not advance the history again.
  if ((flag & 1) != 0) {
    std::memcpy(c.vh_ini, c.vh_fin, sizeof c.vh_ini);
    flag = 0;
  }
  mp4_creep_update(p);
  double ra1 = 0.0, ra2 = 0.0;
  if (p.rate_switch != 0) {
    ra1 = rate_asinh(p.rate_1 / p.rate_ref);
    ra2 = rate_asinh(p.rate_2 / p.rate_ref);
  }
  // Plane strains.
  for (int mu = 1; mu <= n; ++mu) {
    c.eps_N[mu] = project(c.qn, mu, eps0);
    c.deps_N[mu] = project(c.qn, mu, deps);
    c.deps_L[mu] = project(c.ql, mu, deps);
    c.deps_M[mu] = project(c.qm, mu, deps);
  }
  // Volumetric law and split.
  const double epsV0 = (eps0[0] + eps0[1] + eps0[2]) / 3.0, dEpsV = (deps[0] + deps[1] + deps[2]) / 3.0;
  const double epsV = epsV0 + dEpsV;
  const double sigV0 = c.vh_ini[1];
  double sigV1 = 0.0;
  c_vol(p, dEpsV, epsV0, sigV0, sigV1);
  for (int mu = 1; mu <= n; ++mu) {
    c.sd0[mu] = c.vh_ini[3 * mu - 1] - sigV0;
    c.ded[mu] = c.deps_N[mu] - dEpsV;
    c.ed0[mu] = c.eps_N[mu] - epsV0;
    c.edf[mu] = c.ed0[mu] + c.ded[mu];
  }
  // Deviatoric and normal boundaries.
  c_dev(p, c.ded, c.ed0, c.sd0, c.sdf, c.C_d, ra1);
  for (int mu = 1; mu <= n; ++mu) {
    c.enf[mu] = epsV + c.edf[mu];
    c.snf[mu] = sigV1 + c.sdf[mu];
  }
  c_norm(p, c.enf, sigV0, ra1, c.snb);
  double mean = 0.0;
  for (int mu = 1; mu <= n; ++mu) {
    c.sig_N[mu] = std::min(c.snf[mu], c.snb[mu]);
    mean += c.w[mu] * c.sig_N[mu];
  }
  // The volumetric stress is capped by a third of the weighted sum of the bounded normal stresses:
  // sigV1 = 2 with mean = 3 gives min(2, 1) = 1.
  const double sigV = std::min(sigV1, mean / 3.0);
  c.vh_fin[1] = sigV;
  double S = 0.0;
  for (int mu = 1; mu <= n; ++mu) S += c.w[mu] * (c.sig_N[mu] - sigV);
  // Shear boundaries on the final normal stresses.
  for (int mu = 1; mu <= n; ++mu) {
    // The history holds shear stresses for np planes only, so slots above np start from zero.
    c.sl0[mu] = mu <= p.np ? c.vh_ini[3 * mu] : 0.0;
    c.sm0[mu] = mu <= p.np ? c.vh_ini[3 * mu + 1] : 0.0;
    c.snf[mu] = c.sig_N[mu];
    c.sdf[mu] = c.sig_N[mu] - sigV;
    c.del[mu] = c.deps_L[mu];
    c.dem[mu] = c.deps_M[mu];
  }
  // Both shear passes take the C_d handed through c_dev and the normal stresses already cut by
  // their boundary, so they must stay behind those steps.
  c_shear(p, c.C_d, c.snf, ra2, c.del, c.sl0, c.slf, epsV);
  c_shear(p, c.C_d, c.snf, ra2, c.dem, c.sm0, c.smf, epsV);
  // Stress integration.
  for (int k = 1; k <= 6; ++k) {
    double s = 0.0;
    for (int mu = 1; mu <= n; ++mu)
      s += c.w[mu] * (c.qn[mu][k] * c.sdf[mu] + c.qm[mu][k] * c.smf[mu] + c.ql[mu][k] * c.slf[mu]);
    sig[k - 1] = s;
  }
  // With unit-trace qn rows and traceless qm and ql rows, taking off S / 3 removes the mean of the
  // integrated part and leaves sigV as the mean stress.
  for (int k = 0; k < 3; ++k) sig[k] = sigV + (sig[k] - S / 3.0);
  for (int mu = 1; mu <= p.np; ++mu) {
    c.vh_fin[3 * mu - 1] = c.snf[mu];
    c.vh_fin[3 * mu] = c.slf[mu];
    c.vh_fin[3 * mu + 1] = c.smf[mu];
  }
}
