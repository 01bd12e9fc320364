// The response step of the cyclic steel model: the reversal rules that keep the
// reversal memory and the branch selection for the trial strain.
#include <algorithm>
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSteelDRC/ZKSteelDRC.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"

// Turns a strain increment of the bar into a stress by following its load history. The step is
// carried out in natural strain and stress: drc_response loads a trial record from the state, lets
// State_Reversal update the memory if the direction changed, and lets State_Determination choose
// the branch. Index 0 of the paired arrays belongs to rising strain and index 1 to falling strain.
// State_Reversal must run first, since it sets the points and the unloading modulus that the
// selection reads. A bar already fractured skips both and goes to its fracture method. The state
// is written back for UPDATE_STATE alone.
double ZKSteelDRC::unloading_modulus(double e0max) const {
  return E * (0.82 + 1.0 / (5.55 + 1000.0 * std::fabs(e0max)));
}

// Runs from A to the ultimate point of the current direction, measured from e0[k]. The shape value
// comes from the stored eam and sam even when the caller starts the curve elsewhere.
void ZKSteelDRC::major(const ZKSteelDRCStep& step, const double* A, ZKSteelDRCTrial& t) const {
  const int dir = step.dir, k = step.k;
  const double B[3] = {t.e0[k] + dir * eu_nat, dir * fu_nat, fu_nat};
  curve(MAJOR, omegaFun(t.eam[k], t.sam[k], t.e0[k], dir, k, t.e0), t.eps, A, B, t);
}

void ZKSteelDRC::fracture_by_direction(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const {
  if (step.dir > 0) {
    t.fract = 1;
    tensionFracture(step, t);
  } else {
    t.fract = 2;
    compressionFracture(step, t);
  }
}

void ZKSteelDRC::State_Reversal(ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const {
  const int dir = step.dir, k = step.k, ko = step.k_opp;
  const double c = step.c;
  if (t.e0[0] == 0.0 && t.e0[1] == 0.0 && -ey_nat <= c && c <= ey_nat) return;
  // The turn happened on the straight part after the previous reversal, so that reversal stays in
  // force and loading and unloading share one line.
  if (t.lmr != 0 && t.lmr * t.er < t.lmr * c && t.lmr * c < t.lmr * t.ea[step.k_lmr]) return;
  // A new reversal at the last response.
  t.er = c;
  t.sr = step.s;
  t.Er = step.t;
  t.lmr = dir;
  step.k_lmr = k;
  t.sa[k] = t.sr + dir * fy;
  // Magnitude of the strain left after unloading to zero stress. For dir = -1, er = 0.02, sr = 400
  // and Eu = 200000 it is 0.02 - 0.002 = 0.018.
  const double p = dir * (t.sr / step.Eu - t.er);
  if (p > t.e0max) {
    t.e0max = p;
    step.Eu = unloading_modulus(p);
  }
  const double Eu = step.Eu;
  // Needs the modulus refreshed just above; the old one would put the end of the straight part off
  // the line that State_Determination follows.
  t.ea[k] = t.er + dir * fy / Eu;
  const double D = std::exp(esh);
  auto major_update = [&] {
    // The sign serves as a flag: a value of erejoin[k] opposite to dir says that this direction
    // follows major and minor curves and does not rejoin the skeleton.
    t.erejoin[k] = -dir * ey_nat;
    // e0[k] moves only away from the loading direction, so it keeps the furthest zero-stress
    // strain reached.
    if (dir * (t.er - t.sr / Eu) < dir * t.e0[k]) t.e0[k] = t.er - t.sr / Eu;
    t.erm[ko] = t.er;
    t.srm[ko] = t.sr;
    t.Erm[ko] = t.Er;
    t.eam[k] = t.ea[k];
    t.sam[k] = t.sa[k];
    t.frm[k] = 1;
    t.frm[ko] = -1;
  };
  // The direction being left was still tied to the skeleton. A turn before its rejoin point,
  // tested next, leaves the memory as it is.
  if (!(dir * t.erejoin[ko] > 0.0)) {
    if (dir * t.er > dir * t.erejoin[ko]) return;
    if (dir * t.sr >= -fy * D) {
      // On the yield plateau: reloading heads back to this reversal point.
      t.erejoin[ko] = t.er;
      t.srejoin[ko] = t.sr;
      t.Erejoin[ko] = t.Er;
      t.e0[k] = t.er - t.sr / Eu;
      t.erejoin[k] = t.e0[ko] + dir * fy / Eu;
      skeleton(t.erejoin[k] - t.e0[k], t.srejoin[k], t.Erejoin[k]);
      return;
    }
    t.erejoin[ko] = t.er;
    t.erejoin[k] = -dir * ey_nat;
    t.e0[k] = t.er - t.sr / Eu;
    t.eam[ko] = t.e0[ko];
    t.sam[ko] = 0.0;
    t.erm[ko] = t.er;
    // The memory point of the other direction lies on its major curve.
    ZKSteelDRCTrial probe = t;
    probe.eps = t.er;
    const double A[3] = {t.e0[ko], 0.0, Eu}, B[3] = {t.e0[ko] - dir * eu_nat, -dir * fu_nat, fu_nat};
    curve(MAJOR, omegaFun(t.eam[ko], t.sam[ko], t.e0[ko], -dir, ko, t.e0), t.er, A, B, probe);
    t.srm[ko] = probe.sig;
    t.Erm[ko] = probe.tan;
    t.eam[k] = t.ea[k];
    t.sam[k] = t.sa[k];
    t.frm[k] = 1;
    t.frm[ko] = -1;
    return;
  }
  // c1 says that the zero-stress strain has not moved past e0[k], c2 that the stress range back to
  // the memory point is at most 2 fy. Unless both hold, the reversal counts as major.
  const bool c1 = dir * (t.er - t.sr / Eu) >= dir * t.e0[k];
  const bool c2 = dir * (t.srm[k] - t.sr) <= 2.0 * fy;
  if (!(c1 && c2)) {
    major_update();
    return;
  }
  if (dir * t.er < dir * t.erm[ko] && t.frm[ko] == -1) {
    major_update();
  } else if (t.frm[ko] == 1 || dir * t.er < dir * t.erm[ko]) {
    t.erejoin[k] = -dir * ey_nat;
    t.erm[ko] = t.er;
    t.srm[ko] = t.sr;
    t.Erm[ko] = t.Er;
    t.frm[ko] = 0;
  }
}

// The order of the tests matters: virgin skeleton, straight part after a reversal, rejoined
// skeleton, major curves, and the minor curve for what remains.
void ZKSteelDRC::State_Determination(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const {
  const int dir = step.dir, k = step.k;
  const double e = t.eps;
  if (t.e0[0] == 0.0 && t.e0[1] == 0.0) {
    if (e > eu_nat) {
      t.fract = 1;
      tensionFracture(step, t);
    } else if (e < -eu_nat) {
      t.fract = 2;
      compressionFracture(step, t);
    } else {
      skeleton(e, t.sig, t.tan);
    }
    return;
  }
  if (t.lmr != 0 && t.lmr * t.er < t.lmr * e && t.lmr * e < t.lmr * t.ea[step.k_lmr]) {
    t.sig = t.sr + step.Eu * (e - t.er);
    t.tan = step.Eu;
    return;
  }
  if (dir * t.erejoin[k] >= 0.0 && dir * e > dir * t.erejoin[k]) {
    const double x = e - t.e0[k];
    if (x > eu_nat) {
      t.fract = 1;
      tensionFracture(step, t);
    } else if (x < -eu_nat) {
      t.fract = 2;
      compressionFracture(step, t);
    } else {
      skeleton(x, t.sig, t.tan);
    }
    return;
  }
  // The straight part already ends beyond the memory stress, leaving no room for a minor curve to
  // that point, so the major curve starts at once.
  if (dir * t.erejoin[k] < 0.0 && dir * t.sa[k] > dir * t.srm[k]) {
    const double A[3] = {t.ea[k], t.sa[k], step.Eu};
    major(step, A, t);
    return;
  }
  if (dir * t.erejoin[k] < 0.0 && (dir * e > dir * t.erm[k] || t.frm[k] == 1)) {
    const double u = t.e0[k] + dir * eu_nat;
    if (dir * e > dir * u) {
      fracture_by_direction(step, t);
      return;
    }
    const double A[3] = {t.eam[k], t.sam[k], step.Eu};
    major(step, A, t);
    return;
  }
  const double A[3] = {t.ea[k], t.sa[k], step.Eu};
  if (dir * t.erejoin[k] >= 0.0) {
    const double B[3] = {t.erejoin[k], t.srejoin[k], t.Erejoin[k]};
    curve(MINOR, 0.0, e, A, B, t);
  } else {
    const double B[3] = {t.erm[k], t.srm[k], t.Erm[k]};
    curve(MINOR, 0.0, e, A, B, t);
  }
}

double ZKSteelDRC::drc_response(double de, UpdateFlag flag, ZKSteelDRCState& state) const {
  // A vanishing increment returns the stored stress, since it has no direction to choose a branch
  // by.
  if (std::fabs(de) < 2.220446049250313e-16) return state.sigma()(1);
  const double eps = state.eps()(1) + de;
  // A bar shortened to nothing or beyond has no natural strain.
  if (!(eps > -1.0)) throw_zk(ZKException, 303, "1 + strain > 0");
  ZKSteelDRCTrial t;
  t.load(state);
  t.eps = std::log(1.0 + eps);
  ZKSteelDRCStep step;
  step.dir = t.eps > state.Ceps ? 1 : -1;
  step.k = step.dir > 0 ? 0 : 1;
  step.k_opp = 1 - step.k;
  // The -1 for no earlier reversal is never used as an index, because the tests that read k_lmr
  // check lmr first.
  step.k_lmr = state.Clmr == -1 ? 1 : state.Clmr == 1 ? 0 : -1;
  step.Eu = unloading_modulus(state.Ce0max);
  step.c = state.Ceps;
  step.s = state.Csig;
  step.t = state.Ctan;
  if (state.Cfract == 1) {
    tensionFracture(step, t);
  } else if (state.Cfract == 2) {
    compressionFracture(step, t);
  } else {
    // The product is negative when the new increment runs back towards the last reversal strain,
    // that is, when the direction has changed.
    if ((state.Ceps - state.Cer) * (t.eps - state.Ceps) < 0.0) State_Reversal(step, t);
    State_Determination(step, t);
  }
  // The conversion acts on a copy. The state keeps the natural values in Ceps, Csig and Ctan for
  // the next step, and the engineering ones in sigma and commitTangent.
  double v[3] = {t.eps, t.sig, t.tan};
  natural2eng(v, 3);
  // A curve that gives no finite stress (a point outside its span, a degenerate shape)
  // is an error, not a stress.
  if (!std::isfinite(v[1]) || !std::isfinite(v[2])) throw_zk(ZKException, 303, "finite cyclic steel stress");
  if (flag != UPDATE_STATE) return v[1];
  state.sigma()(1) = v[1];
  state.eps()(1) = eps;
  state.eps_plast()(1) = std::exp(t.eps - t.sig / E) - 1.0;
  double& kappa = state.eq_strain();
  // Largest distance so far between the strain and either of the two e0 strains, converted to
  // engineering strain; it never decreases.
  kappa = std::max(std::max(std::fabs(eps - (std::exp(t.e0[0]) - 1.0)), kappa), std::fabs(eps - (std::exp(t.e0[1]) - 1.0)));
  state.commitTangent = v[2];
  state.Ceps = t.eps;
  state.Csig = t.sig;
  state.Ctan = t.tan;
  t.store(state);
  return v[1];
}

double ZKSteelDRC::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  const double sigma = drc_response(de.rows() >= 1 ? de(1) : 0.0, flag, drc_state(point));
  s.resize(1);
  s(1) = sigma;
  return 0.0;
}
