// The third smeared-crack response: sub-stepped like the second, but cracks open
// direction by direction with the tensile strength of intact directions reduced under
// lateral compression, and fixed cracks take their shear stiffness from the shear law
// with the shear stress capped by aggregate interlock or the law's strength.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFractRankineBlocks.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine3/ZKFractRankine3.h"

namespace zk_fr3_detail {

using namespace zk_fr_detail;
using zk_fr2_detail::RateParams;

namespace {

constexpr double kEps = 2.220446049250313e-13;
// An absolute floor for divisors that may vanish altogether, where a relative test alone would not
// help.
constexpr double kTiny = 2.2250738585072014e-303;
// Row k names the two crack directions that span the plane of shear component 3 + k.
constexpr int kPlanes[3][2] = {{0, 1}, {1, 2}, {0, 2}};

// The softening threshold of the laws: the user law's localisation strain, the share of
// the irreversible opening of the Hordijk law.
double threshold(const TSL3& law) { return law.x_loc; }
double threshold(const TSL4& law) { return law.resid_cod; }

double norm(const double* x, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += x[i] * x[i];
  return std::sqrt(s);
}

// The smallest of the three normal stresses, thus the strongest compression, decides the reduction
// for whichever direction is tested.
double reduction_of(const TSRF& reduction, const double* s) { return reduction(std::min({s[0], s[1], s[2]})); }

[[noreturn]] void illegal_retention(double beta) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", beta);
  throw_zk(ZKMaterialExtendedAExc, 312, text);
}

// A working copy of the point, so that a call without update leaves the stored state as it was.
// The first three vectors are in global axes, while ef_c, s_c and def hold the crack-frame results
// of the latest sub-step.
struct Work {
  V6 sigma, eps_old, ef, dcr, ef_c, s_c, def;
  RCV efmax = RCV(3), ft = RCV(6);
  unsigned s[3];
  double rf[3] = {1.0, 1.0, 1.0};
  RM T = RM(3, 3);
};

// Holds references to the caller's parameters, laws and elastic matrix, so it must not outlive
// them. Its methods are const; whatever evolves is passed in through Work.
template <class SL, class TSL>
class Response {
 public:
  Response(const Fr3Params& f, const SL& shear, const TSL& law, const TSRF& reduction, const RM& D, double e0)
      : f(f), p(f.p), q(f.q), shear(shear), law(law), reduction(reduction), D(D), e0(e0) {}

  // New secant moduli of the cracks from the stresses before (sa) and after (sb).
  int check_cracking_moduli3(const double* sa, const double* sb, Work& w, bool fixed, const double* L) const {
    // Becomes 1 once a modulus moves by more than 1e-4 of its old value, which tells sub_step to
    // repeat its trial. Smaller changes are dropped and the old modulus stays.
    int changed = 0;
    for (int i = 0; i < 3; ++i) {
      double d;
      if (sb[i] < 0.0) {
        // Under compression the crack is made nearly rigid, so practically all strain goes to the
        // elastic part.
        d = p.ft * 1e10;
      } else if (w.s[i] & ZK_FR_CRACKED) {
        // Up to the threshold h is 0 and the crack stays nearly rigid. Beyond it, an unload of 0.3
        // leaves 0.7 of the law's secant stiffness.
        const double h = w.efmax(i + 1) > threshold(law) ? std::clamp(1.0 - p.unload, 0.0, 1.0) : 0.0;
        d = h > kEps ? law.stiffness(std::max(w.efmax(i + 1), std::fabs(e0)), L[i]) * h : p.ft * 1e10;
      } else {
        d = w.dcr[i];
      }
      // Written as a negation so that a NaN from the law is rejected too.
      if (!(d > 0.0)) throw_zk(ZKException, 303, "dcr_new>0.");
      const double old = w.dcr[i], diff = std::fabs(old - d);
      const double rel = std::fabs(old) <= kEps * diff ? diff : diff / std::fabs(old);
      if (rel > 1e-4) {
        changed = 1;
        if (sa[i] * sb[i] < 0.0) {
          // The stress changed sign: the stress-weighted mean of the two series values.
          const double E = p.E;
          // The mean is taken on the moduli of crack and elastic part in series, then turned back
          // into a crack modulus. With E 30, old 10, d 30 and stresses -1 and 1, the series values
          // 7.5 and 15 average to 11.25, and d becomes 30 * 11.25 / 18.75 = 18.
          double o = E * old / (E + old);
          const double o2 = E * d / (E + d);
          const double t = (std::fabs(sa[i]) + std::fabs(sb[i])) / o, l = o2 * std::fabs(sb[i]) / o + std::fabs(sa[i]);
          if (std::fabs(t) > kTiny && std::fabs(t) > std::fabs(l) * kEps) o = l / t;
          d = E * o / (E - o);
          if (!(d > 0.0)) throw_zk(ZKException, 303, "dcr(i)>0.");
        }
        w.dcr[i] = d;
      }
    }
    // Rotating cracks get their shear stiffness from the coaxial rule in sub_step, so the
    // retention law is asked only for fixed ones.
    if (!fixed) return changed;
    for (int k = 0; k < 3; ++k) {
      const int a = kPlanes[k][0], b = kPlanes[k][1], j = 3 + k;
      if (!((w.s[a] & ZK_FR_CRACKED) || (w.s[b] & ZK_FR_CRACKED))) continue;
      const double g = D(j + 1, j + 1);
      const double beta = shear(w.efmax(a + 1), w.efmax(b + 1), L[a], L[b], g);
      if (!(beta >= 0.0 && beta <= 1.0)) illegal_retention(beta);
      // Full retention would need an infinite crack modulus, so the old one stays when beta
      // reaches 1.
      if (!(1.0 - beta > beta * kEps)) continue;
      // In series with g this gives back beta * g for a shear factor of 1: g 10 and beta 0.2 give
      // d 2.5, and 10 * 2.5 / 12.5 = 2.
      const double d = p.shear_factor * g * beta / (1.0 - beta);
      const double old = w.dcr[j], diff = std::fabs(old - d);
      if ((std::fabs(old) <= kEps * diff ? diff : diff / std::fabs(old)) > 1e-4) {
        w.dcr[j] = d;
        changed = 1;
      }
    }
    return changed;
  }

  // Advances w by one strain increment given in global axes. The order matters: the axes must be
  // settled before bands and moduli, the trial stress before crack opening, and the openings
  // before the shear caps that use them. The flag fixed is only ever switched on here, so it holds
  // for the remaining sub-steps of the call.
  void sub_step(const double* de, double c1, bool& fixed, ZKMaterPoint& point, Work& w, int thread) const {
    V6 trial;
    for (int i = 0; i < 6; ++i) trial[i] = w.eps_old[i] + de[i];
    // 5 Crack directions.
    const bool cracked = (w.s[0] | w.s[1] | w.s[2]) & ZK_FR_CRACKED;
    if (p.fixed_on == 1 && !fixed && cracked) {
      if (f.kabele) {
        fixed = threshold(law) * p.fixed < std::max({w.efmax(1), w.efmax(2), w.efmax(3)});
      } else {
        // The strengths are those left by the previous sub-step: a smallest strength of 1 with ft
        // 2 gives 0.5, which fixes the cracks for a limit of 0.7.
        const double smallest = std::min({w.ft(1), w.ft(2), w.ft(3)});
        const double r = p.ft <= kEps * smallest ? -kEps : smallest / p.ft - kEps;
        fixed = r < p.fixed;
      }
    }
    M6 Te, Ts;
    if (fixed) {
      int below = 0;
      for (int i = 1; i <= 2; ++i) {
        const double r = p.ft <= kEps * w.ft(i) ? 0.0 : w.ft(i) / p.ft;
        below += r + kEps < p.fixed ? 1 : 0;
      }
      // Axis 1 is kept and axes 2 and 3 turn about it until the shear strain between them
      // vanishes, with axis 2 on the larger strain. When both or neither of the first two
      // directions are below the limit, the stored frame is used unchanged.
      if (below == 1) {
        strain_transform(w.T, Te);
        V6 local;
        apply(Te, trial, local);
        // The shear is an engineering strain, so half of it enters the tensor formula; equal
        // normal strains with positive shear give 45 degrees.
        const double a = local[1], b = local[2], c = 0.5 * local[4];
        const double angle = 0.5 * std::atan2(2.0 * c, a - b);
        double v1[2] = {std::cos(angle), std::sin(angle)}, v2[2] = {-std::sin(angle), std::cos(angle)};
        for (int j = 1; j <= 3; ++j) {
          const double r2 = w.T(2, j), r3 = w.T(3, j);
          w.T(2, j) = v1[0] * r2 + v1[1] * r3;
          w.T(3, j) = v2[0] * r2 + v2[1] * r3;
        }
      }
    } else {
      EEps3D e;
      for (int i = 1; i <= 6; ++i) e(i) = trial[i - 1];
      RM vectors(3, 3);
      RCV values(3);
      e.princ_vectors_values(vectors, values, thread);
      // The eigenvectors are read by columns, while T keeps one crack direction per row.
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) w.T(i, j) = vectors(j, i);
    }
    // 6 Into the crack axes.
    strain_transform(w.T, Te);
    stress_transform(w.T, Ts);
    V6 eo_c, s_old, de_c, ef_c;
    apply(Te, w.eps_old, eo_c);
    apply(Ts, w.sigma, s_old);
    apply(Te, de, de_c);
    apply(Te, w.ef, ef_c);
    double L[3], wo[3];
    // The band width depends on the crack direction, so it is taken only after T has its final
    // axes. An opening is strain times band width.
    for (int j = 0; j < 3; ++j) {
      L[j] = band(p, point, w.T, j + 1);
      wo[j] = L[j] * w.efmax(j + 1);
    }
    // 7 Secant stiffness and trial stress.
    V6 s, def;
    M6 Z;
    // Passing the same stress twice rules out a sign change; the call just brings the moduli up to
    // date before the first trial.
    check_cracking_moduli3(s_old, s_old, w, fixed, L);
    // A second trial follows only if the first stress altered a modulus, and its result is
    // accepted without another test.
    for (int pass = 0; pass < 2; ++pass) {
      secant_local_stiff(p, D, w.dcr, de_c, def, Z);
      if (!fixed) {
        unsigned status[3] = {w.s[0], w.s[1], w.s[2]};
        zk_fr2_detail::calculate_shear_stiffness(status, s_old, de_c, Z);
        // The crack part must match the replaced shear stiffness: with D 10, Z 4 and a strain of
        // 0.001 it is 0.0006, and the elastic 0.0004 * 10 equals 4 * 0.001.
        for (int i = 3; i < 6; ++i) def[i] = (D(i + 1, i + 1) - Z[i][i]) * de_c[i] / D(i + 1, i + 1);
      }
      for (int i = 0; i < 6; ++i) {
        double sum = 0.0;
        for (int j = 0; j < 6; ++j) sum += Z[i][j] * de_c[j];
        s[i] = s_old[i] + c1 * sum;
      }
      if (pass == 1 || check_cracking_moduli3(s_old, s, w, fixed, L) != 1) break;
    }
    for (int i = 0; i < 6; ++i) ef_c[i] += def[i];
    // The trial stress is kept because the loop below alters s, while the correction of earlier
    // directions is measured against the uncorrected values.
    V6 s0;
    for (int i = 0; i < 6; ++i) s0[i] = s[i];

    // 8 Cracks open direction by direction.
    for (int k = 0; k < 3; ++k) {
      // This tests the current stress, already lowered by cracks opened earlier in the loop, so
      // one opening can spare the next direction from cracking.
      if (s[k] < 0.0) continue;
      // A component of 0.9 or more puts the normal within about 26 degrees of that axis. Such
      // cracks are barred for the listed ideal types.
      const double ny = std::fabs(w.T(k + 1, 2)), nz = std::fabs(w.T(k + 1, 3));
      if (ny >= 0.9 && (p.ideal_type == 0 || p.ideal_type == 6)) continue;
      if (nz >= 0.9 && (p.ideal_type == 0 || p.ideal_type == 1 || p.ideal_type == 6)) continue;
      // Taken before the status changes, so a direction that cracks now keeps its lateral
      // reduction throughout this solution; once it is stored as cracked the factor is 1.
      const double rho = (w.s[k] & ZK_FR_INTACT) ? reduction_of(reduction, s) : 1.0;
      const double H = std::max(p.tension_stiff * p.ft, rho * law(std::max(w.efmax(k + 1), e0), L[k]));
      if (s[k] <= H * w.rf[k]) continue;
      if (w.s[k] & ZK_FR_INTACT) w.s[k] = (w.s[k] & ~static_cast<unsigned>(ZK_FR_INTACT)) | ZK_FR_CRACKED;
      // The crack strain where the stress left on the elastic part meets the (reduced)
      // softened strength, by secants from the first estimate.
      const double Dk = D(k + 1, k + 1), ek = ef_c[k], sk = s[k], r = w.rf[k];
      auto strength = [&](double e) {
        return std::max(p.tension_stiff * p.ft, rho * law(std::max(e, e0), L[k]));
      };
      auto residual = [&](double e) { return sk - (e - ek) * Dk - strength(e) * r; };
      // The excess over the strength divided by the elastic stiffness is the first estimate:
      // stress 3, strength 2 and stiffness 30000 add 3.3e-5. If the law does not soften over that
      // strain, the residual is already zero; otherwise the secants go on.
      double a = ek, Ra = sk - H * r, e1 = ek + Ra / Dk, R1 = residual(e1);
      for (int it = 0; it < 20 && std::fabs(R1) > 1e-4 * p.ft; ++it) {
        const double d = R1 - Ra;
        // Two equal residuals would make the secant step divide by zero, so the last estimate is
        // used.
        if (std::fabs(d) <= kTiny) break;
        const double next = e1 - R1 * (e1 - a) / d;
        a = e1, Ra = R1;
        e1 = next;
        R1 = residual(e1);
      }
      const double K = strength(e1);
      // P is the strain that accounts for the stress drop in direction k; the coupling terms of Z
      // carry it to the other two directions.
      const double P = (s[k] - K) / Z[k][k];
      for (int j = 0; j < 3; ++j) {
        if (j == k) continue;
        const double c = P * Z[k][j];
        // Later directions are simply lowered, since they are still to be tested. Earlier ones are
        // scaled, and only if the correction asks for less than they now carry: trial 2,
        // correction 0.5 and current 1.8 give 1.8 * 0.75 = 1.35.
        if (j > k) {
          s[j] -= c;
        } else if (s0[j] - c < s[j] && std::fabs(s0[j]) > kEps) {
          s[j] *= 1.0 - std::fabs(c / s0[j]);
        }
      }
      wo[k] = e1 * L[k];
      if (law.maximal_cod() < wo[k]) w.s[k] |= ZK_FR_FULLY_OPEN;
      w.ft(k + 1) = K;
      s[k] = K;
      w.efmax(k + 1) = e1;
      ef_c[k] = e1;
    }
    // 9
    check_cracking_moduli3(s, s, w, fixed, L);

    // 10 Shear.
    if (fixed) {
      const double smax = std::max({w.ft(1), w.ft(2), w.ft(3)});
      for (int k = 0; k < 3; ++k) {
        const int a = kPlanes[k][0], b = kPlanes[k][1], i = 3 + k;
        // Between two intact directions no crack limits the shear, so the trial value stands.
        if ((w.s[a] & ZK_FR_INTACT) && (w.s[b] & ZK_FR_INTACT)) continue;
        // The total shear strain is split between crack and elastic part in series, replacing the
        // incremental trial value: G 10 and a crack modulus of 2.5 give the crack 0.8 of gamma and
        // a stress of 2 * gamma.
        const double G = D(i + 1, i + 1), ratio = G / (G + w.dcr[i]), gamma = eo_c[i] + de_c[i];
        double tau = G * (1.0 - ratio) * gamma;
        ef_c[i] = ratio * gamma;
        double M;
        if (q.agg_interlock == 1) {
          const double wmax = std::max({wo[a], wo[b], e0 * L[a], e0 * L[b]});
          // Dividing by the value at zero opening cancels the compressive strength term, so the
          // cap starts at smax and falls with the opening. With 16 mm aggregate and 0.5 mm it is
          // 0.31 / 0.685, about 0.45 of smax.
          M = smax * interlock(wmax) / interlock(0.0);
        } else {
          M = p.ft * shear.strength(std::max(w.efmax(a + 1), e0), std::max(w.efmax(b + 1), e0), L[a], L[b]);
          // A negative strength from the shear law selects the largest tensile strength as the
          // cap.
          if (M < 0.0) M = smax;
        }
        w.ft(i + 1) = M;
        // At the cap the crack takes the strain the elastic part cannot, and its modulus is reset
        // to the matching secant. With G 10, gamma 1 and M 1, the crack strain is 0.9 and the
        // modulus 1.11.
        if (std::fabs(tau) > M) {
          tau = tau < 0.0 ? -M : M;
          ef_c[i] = gamma - tau / G;
          w.dcr[i] = tau / ef_c[i];
        }
        s[i] = tau;
      }
    } else {
      for (int k = 0; k < 3; ++k)
        if ((w.s[kPlanes[k][0]] & ZK_FR_CRACKED) || (w.s[kPlanes[k][1]] & ZK_FR_CRACKED)) s[3 + k] = 0.0;
    }

    // 11 Back to global axes.
    RM Tt;
    // T is a rotation, so its transpose leads back to global axes.
    transpose(w.T, Tt);
    M6 Tb, Tf;
    stress_transform(Tt, Tb);
    strain_transform(Tt, Tf);
    apply(Tb, s, w.sigma);
    apply(Tf, ef_c, w.ef);
    for (int i = 0; i < 6; ++i) {
      w.eps_old[i] += de[i];
      w.ef_c[i] = ef_c[i];
      w.s_c[i] = s[i];
      w.def[i] = def[i];
    }
  }

 private:
  const Fr3Params& f;
  const zk_fr_detail::CrackParams& p;
  const RateParams& q;
  const SL& shear;
  const TSL& law;
  const TSRF& reduction;
  const RM& D;
  double e0;

  // The crack-interface shear limit of the modified compression field theory at opening w.
  double interlock(double w) const {
    const double mm = 1000.0 / zk_plastic::length_factor(), mpa = 1e-6 / zk_plastic::stress_factor();
    return 0.18 * std::sqrt(std::fabs(q.fc * mpa)) / (0.31 + 24.0 * w * mm / (q.agg_size * mm + 16.0));
  }
};

}  // namespace

// Loads the stored point into Work, runs the sub-steps and returns the stress in out. The state is
// written only with update set, so trial calls can be repeated from the same start.
template <class SL, class TSL>
double fr3_response(const Fr3Params& f, const SL& shear, const TSL& law, const TSRF& reduction, const RM& D,
                    const RCV& de, bool update, ZKMaterPoint& point, FRS2& state, RCV& out, int thread) {
  const CrackParams& p = f.p;
  Work w;
  for (int i = 0; i < 6; ++i) {
    w.sigma[i] = state.sigma()(i + 1);
    w.eps_old[i] = state.eps()(i + 1);
    w.ef[i] = state.fracture_strain()(i + 1);
    w.dcr[i] = state.moduli()(i + 1);
  }
  w.efmax = state.max_fract_strain();
  w.ft = state.strength();
  w.T = state.transformation();
  for (int i = 0; i < 3; ++i) w.s[i] = static_cast<unsigned>(state.status()(i + 1));
  const Response<SL, TSL> response(f, shear, law, reduction, D, std::fabs(state.min_crack_strain));

  // 3 Fast creep.
  double c1 = 1.0, c2 = 0.0;
  if (f.q.rate == 1) {
    for (int i = 0; i < 3; ++i) w.rf[i] = state.rate_factors()(i + 1);
    ZKFEModel* model = FE_Model_Ptr.get();
    // Creep needs the time increment, so a missing model is an error here, whereas the rate
    // factors at the end manage without one.
    if (model == nullptr)
      throw zk_make_exception<ZKAllocExc>(91, "ZKTLSPointer", __TIMESTAMP__, "ZKUtils_MFC", 401);
    zk_fr2_detail::calculate_fast_creep(f.q, p.E, model->time_increment * 86400.0, c1, c2);
  }
  // The relaxation covers the whole time step and is therefore applied once, before the loop; c1
  // then scales the stress increment of each sub-step.
  for (int i = 0; i < 6; ++i) w.sigma[i] *= 1.0 - c2;

  // 4 Sub-steps.
  V6 d;
  for (int i = 0; i < 6; ++i) d[i] = de(i + 1);
  // With ft 3, E 30000 and 2 sub-steps per ft, b is 5e-5; a length of 2.6e-4 gives 5.2, cut to 5,
  // unless max_substeps is smaller.
  const double b = p.ft / (f.q.substeps_per_ft * p.E), length = norm(d, 6);
  int n = 1;
  if (length > b) {
    const double quotient = length / b;
    n = std::min(f.q.max_substeps, quotient > 1.0 ? static_cast<int>(quotient) : 1);
  }
  for (int i = 0; i < 6; ++i) d[i] /= std::max(n, 1);
  bool fixed = false;
  for (int k = 0; k < n; ++k) response.sub_step(d, c1, fixed, point, w, thread);

  out.resize(6);
  for (int i = 0; i < 6; ++i) out(i + 1) = w.sigma[i];
  if (!update) return 0.0;

  store_point(state, w, de);
  calculate_crack_attribs(p, w.s, w.T, w.ef_c, w.s_c, point, state.crack_attributes());
  // Rate factors of the next step from this step's crack-opening rate.
  M6 Te;
  strain_transform(w.T, Te);
  V6 whole, de_c;
  for (int i = 0; i < 6; ++i) whole[i] = de(i + 1);
  apply(Te, whole, de_c);
  ZKFEModel* model = FE_Model_Ptr.get();
  // Without a model dt is 0, the rate becomes 0 and the factors return to 1.
  const double dt = model != nullptr ? model->time_increment * 86400.0 : 0.0;
  for (int i = 0; i < 3; ++i) {
    const double L = band(p, point, w.T, i + 1);
    double e = std::max(L * w.def[i], f.q.scr * de_c[i]);
    // A closing crack counts as rate zero, and the negated test also turns a NaN into zero.
    if (!(e > 0.0)) e = 0.0;
    const double v = dt > e * kEps ? e / dt : 0.0;
    state.rate_factors()(i + 1) = zk_fr2_detail::calculate_rate_factor(f.q, v);
  }
  return 0.0;
}

// Returns 1 if no tensile normal stress exceeds its limit, otherwise 0. Intact directions get the
// same lateral reduction as in the response, and shear is not tested.
int fr3_check_sigma(const TSRF& reduction, const RCV& sigma, FRS2& state) {
  M6 Ts;
  stress_transform(state.transformation(), Ts);
  V6 g, s;
  for (int i = 0; i < 6; ++i) g[i] = sigma(i + 1);
  apply(Ts, g, s);
  for (int k = 0; k < 3; ++k) {
    if (s[k] < 0.0) continue;
    const bool intact = (static_cast<unsigned>(state.status()(k + 1)) & ZK_FR_INTACT) != 0;
    const double rho = intact ? reduction_of(reduction, s) : 1.0;
    if (s[k] > state.strength()(k + 1) * state.rate_factors()(k + 1) * rho) return 0;
  }
  return 1;
}

// The template is defined in this source, so each pair of shear and softening law used elsewhere
// must be instantiated here.
template double fr3_response<KSS, TSL3>(const Fr3Params&, const KSS&, const TSL3&, const TSRF&, const RM&,
                                        const RCV&, bool, ZKMaterPoint&, FRS2&, RCV&, int);
template double fr3_response<KoSS, TSL4>(const Fr3Params&, const KoSS&, const TSL4&, const TSRF&, const RM&,
                                         const RCV&, bool, ZKMaterPoint&, FRS2&, RCV&, int);
template double fr3_response<SSF, TSL3>(const Fr3Params&, const SSF&, const TSL3&, const TSRF&, const RM&,
                                        const RCV&, bool, ZKMaterPoint&, FRS2&, RCV&, int);

}  // namespace zk_fr3_detail
