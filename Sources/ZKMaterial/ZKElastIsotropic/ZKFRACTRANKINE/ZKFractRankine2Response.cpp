// The second smeared-crack response: the strain increment in sub-steps, the old stress
// relaxed by fast creep, the strengths scaled by the rate factors of the crack-opening
// rate, the crack strains of all cracks that open in a sub-step corrected together, and
// the shear of fixed cracks limited by aggregate interlock or the tensile strength.
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFractRankineBlocks.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine2.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace zk_fr2_detail {

using namespace zk_fr_detail;

namespace {

constexpr double kEps = 2.220446049250313e-13;
constexpr double kTiny = 2.2250738585072014e-303;
// Shear component c (0-based 3, 4, 5) and the crack directions spanning its plane.
constexpr int kPlanes[3][2] = {{0, 1}, {1, 2}, {0, 2}};

bool is_equal(double a, double b) {
  const double d = std::fabs(a - b);
  return d <= kTiny || d <= kEps * std::max(std::fabs(a), std::fabs(b));
}

double norm(const double* x, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += x[i] * x[i];
  return std::sqrt(s);
}

double time_increment_seconds() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw zk_make_exception<ZKAllocExc>(91, "ZKTLSPointer", __TIMESTAMP__, "ZKUtils_MFC", 401);
  return model->time_increment * 86400.0;
}

// The strength of direction i after opening w, not below the tension stiffening.
double softened(const CrackParams& p, const CrackLaw& law, double w) {
  return std::max(p.tension_stiff * p.ft, law(w));
}

// Directions 2 and 3 turned within the plane normal to direction 1 onto the principal
// axes of the in-plane strain (e22, e33, engineering g23) of the crack frame.
void turn_in_plane(double e22, double e33, double g23, RM& T) {
  const double a = e22, b = e33, c = 0.5 * g23;
  const double angle = 0.5 * std::atan2(2.0 * c, a - b);
  double v1[2] = {std::cos(angle), std::sin(angle)}, v2[2] = {-std::sin(angle), std::cos(angle)};
  // The larger principal strain first.
  const double l1 = a * v1[0] * v1[0] + 2.0 * c * v1[0] * v1[1] + b * v1[1] * v1[1];
  const double l2 = a * v2[0] * v2[0] + 2.0 * c * v2[0] * v2[1] + b * v2[1] * v2[1];
  if (l2 > l1) std::swap(v1, v2);
  for (int j = 1; j <= 3; ++j) {
    const double r2 = T(2, j), r3 = T(3, j);
    T(2, j) = v1[0] * r2 + v1[1] * r3;
    T(3, j) = v2[0] * r2 + v2[1] * r3;
  }
}

// The shear limit of a fixed crack plane: aggregate interlock over the opening and slip,
// or the largest strength, raised towards the friction of a compressed plane.
double shear_limit(const CrackParams& p, const RateParams& q, double Y, double w, double slip, double sn) {
  double limit = Y;
  if (q.agg_interlock != 0) {
    const double mm = 1000.0 / zk_plastic::length_factor(), mpa = 1e-6 / zk_plastic::stress_factor();
    const double opening = std::sqrt(slip * slip + w * w) * mm;
    limit = 0.18 * std::sqrt(std::fabs(q.fc * mpa)) / (0.31 + 24.0 * opening / (q.agg_size * mm + 16.0)) / mpa;
    limit = std::max(limit, 0.001 * p.ft);
  }
  if (q.limit_tau_crack != 0 && Y <= limit) limit = Y;
  if (sn < 0.0) {
    const double b = 2.0 * std::sqrt(std::fabs(q.fc * p.ft)), d = std::fabs(q.fc) - std::fabs(p.ft);
    const double mu = b < d * kEps ? 0.001 : d / b;
    const double tc = std::fabs(sn) * mu + 0.25 * b;
    if (limit < tc) limit += (tc - limit) * std::min(std::fabs(sn / q.fc), 1.0);
  }
  return limit;
}

struct Work {
  V6 sigma, eps_old, ef, ts, dcr;
  RCV efmax = RCV(3), ft = RCV(6);
  unsigned s[3];
  double rf[3] = {1.0, 1.0, 1.0};
  RM T = RM(3, 3);
  // The crack frame of the last sub-step.
  V6 ef_c, sigma_c, de_c_last_fracture;
};

// One sub-step of the strain increment de (global axes).
void sub_step(const CrackParams& p, const RateParams& q, const CrackLaw& law, const RM& D, const double* de,
              double sc, double emin, double wc, bool& fixed, ZKMaterPoint& point, Work& w, int thread) {
  // 8.1 The crack frame: fixed once a cracked point's strengths fell below the limit.
  V6 trial;
  for (int i = 0; i < 6; ++i) trial[i] = w.eps_old[i] + de[i];
  if (!fixed && p.fixed_on == 1) {
    const bool cracked = (w.s[0] | w.s[1] | w.s[2]) & ZK_FR_CRACKED;
    const double smallest = std::min({w.ft(1), w.ft(2), w.ft(3)});
    const double rho = p.ft > smallest * kEps ? smallest / p.ft : 0.0;
    fixed = cracked && p.fixed > rho + kEps;
  }
  M6 Te, Ts;
  if (!fixed) {
    EEps3D e;
    for (int i = 1; i <= 6; ++i) e(i) = trial[i - 1];
    RM vectors(3, 3);
    RCV values(3);
    e.princ_vectors_values(vectors, values, thread);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) w.T(i, j) = vectors(j, i);
  } else {
    auto below = [&](int i) {
      const double r = p.ft <= w.ft(i) * kEps ? 0.0 : w.ft(i) / p.ft;
      return r < p.fixed - kEps;
    };
    if (below(1) != below(2)) {
      strain_transform(w.T, Te);
      V6 local;
      apply(Te, trial, local);
      turn_in_plane(local[1], local[2], local[4], w.T);
    }
  }
  // 8.2 Into the crack frame.
  strain_transform(w.T, Te);
  stress_transform(w.T, Ts);
  V6 eo_c, s_old, de_c, ef_c;
  apply(Te, w.eps_old, eo_c);
  apply(Ts, w.sigma, s_old);
  apply(Te, de, de_c);
  apply(Te, w.ef, ef_c);
  double L[3];
  for (int i = 0; i < 3; ++i) L[i] = band(p, point, w.T, i + 1);

  // 8.3 Trial stress on the current secant.
  V6 s_c, def;
  M6 K;
  check_cracking_moduli(p, s_old, s_old, w.ft, w.efmax, w.s, fixed, w.dcr);
  for (int pass = 0; pass < 2; ++pass) {
    secant_local_stiff(p, D, w.dcr, de_c, def, K);
    for (int i = 0; i < 6; ++i) {
      double sum = 0.0;
      for (int j = 0; j < 6; ++j) sum += K[i][j] * de_c[j];
      s_c[i] = s_old[i] + sc * sum;
    }
    if (pass == 1 || check_cracking_moduli(p, s_old, s_c, w.ft, w.efmax, w.s, fixed, w.dcr) != 1) break;
  }
  for (int i = 0; i < 6; ++i) ef_c[i] += def[i];

  // 8.4 Crack detection.
  int open[3], a = 0;
  for (int i = 0; i < 3; ++i) {
    const double wi = std::max(w.efmax(i + 1), emin) * L[i];
    w.ft(i + 1) = std::min(w.ft(i + 1), softened(p, law, wi));
    if (s_c[i] < 0.0) continue;
    const double ny = std::fabs(w.T(i + 1, 2)), nz = std::fabs(w.T(i + 1, 3));
    if (ny >= 0.9 && (p.ideal_type == 0 || p.ideal_type == 6)) continue;
    if (nz >= 0.9 && (p.ideal_type == 0 || p.ideal_type == 1 || p.ideal_type == 6)) continue;
    if (0.99 * s_c[i] > w.ft(i + 1) * w.rf[i]) {
      if (w.s[i] & ZK_FR_INTACT) w.s[i] = (w.s[i] & ZK_FR_FULLY_OPEN) | ZK_FR_CRACKED;
      // An opening crack is no longer closing.
      w.s[i] &= ~static_cast<unsigned>(ZK_FR_CLOSING);
      open[a++] = i;
    } else if (w.s[i] & ZK_FR_CRACKED) {
      w.s[i] |= ZK_FR_CLOSING;
    }
  }

  // 8.5 The crack strains of the opening directions together.
  if (a > 0) {
    RM A(a, a), Ai(a, a);
    for (int j = 0; j < a; ++j)
      for (int k = 0; k < a; ++k) A(j + 1, k + 1) = D(open[j] + 1, open[k] + 1);
    invert_symmetric_matrix(a, A, Ai);
    double x[3] = {0.0, 0.0, 0.0}, e_new[3] = {0.0, 0.0, 0.0};
    for (int it = 0; it < 50; ++it) {
      double xp[3] = {x[0], x[1], x[2]}, r[3];
      for (int j = 0; j < a; ++j) r[j] = s_c[open[j]] - w.ft(open[j] + 1);
      for (int j = 0; j < a; ++j) {
        x[j] = 0.0;
        for (int k = 0; k < a; ++k) x[j] += Ai(j + 1, k + 1) * r[k];
      }
      for (int j = 0; j < a; ++j) {
        const int d = open[j];
        e_new[j] = std::max(w.efmax(d + 1), ef_c[d] + x[j]);
        const double wj = std::max(e_new[j], emin) * L[d];
        if (wj > wc) w.s[d] |= ZK_FR_FULLY_OPEN;
        w.ft(d + 1) = std::min(w.ft(d + 1), softened(p, law, wj));
      }
      double dx[3];
      for (int j = 0; j < a; ++j) dx[j] = x[j] - xp[j];
      const double change = norm(dx, a), size = norm(ef_c, 6) + norm(x, a);
      if ((size > change * kEps ? change / size : change) < 0.001) break;
    }
    V6 xf = {}, y;
    for (int j = 0; j < a; ++j) xf[open[j]] = x[j];
    secant_local_stiff(p, D, w.dcr, xf, y, K);
    for (int d = 0; d < 3; ++d) {
      int at = -1;
      for (int j = 0; j < a; ++j)
        if (open[j] == d) at = j;
      if (at >= 0) {
        ef_c[d] += x[at];
        w.efmax(d + 1) = e_new[at];
        s_c[d] = w.ft(d + 1);
      } else {
        for (int j = 0; j < a; ++j) s_c[d] -= x[j] * K[open[j]][d];
        ef_c[d] -= y[d];
      }
    }
    check_cracking_moduli(p, s_c, s_c, w.ft, w.efmax, w.s, fixed, w.dcr);
  }

  if (fixed) {
    // 8.6 Shear across fixed cracks, capped by the plane's limit.
    double wo[3];
    for (int i = 0; i < 3; ++i) wo[i] = L[i] * ef_c[i];
    const double Y = std::max({w.ft(1), w.ft(2), w.ft(3)});
    for (int k = 0; k < 3; ++k) {
      const int c = 3 + k, pa = kPlanes[k][0], pb = kPlanes[k][1];
      if ((w.s[pa] & ZK_FR_INTACT) && (w.s[pb] & ZK_FR_INTACT)) continue;
      const double G = D(c + 1, c + 1), gamma = eo_c[c] + de_c[c];
      const double ratio = G / (G + w.dcr[c]), tau = G * (1.0 - ratio) * gamma, sign = tau < 0.0 ? -1.0 : 1.0;
      const double sn = std::max(s_c[pa], s_c[pb]);
      const double wmax = std::max({wo[pa], wo[pb], emin * L[pa], emin * L[pb]}), Lmax = std::max(L[pa], L[pb]);
      double previous = p.ft;
      for (int it = 0; it < 20; ++it) {
        const double limit = shear_limit(p, q, Y, wmax, Lmax * ef_c[c], sn);
        w.ft(c + 1) = limit;
        s_c[c] = tau;
        ef_c[c] = gamma * ratio;
        if (limit < std::fabs(tau)) {
          s_c[c] = sign * limit;
          ef_c[c] = gamma - s_c[c] / G;
          w.dcr[c] = s_c[c] / ef_c[c];
        }
        const double d = limit - previous;
        if (!((p.ft < std::fabs(d) * kEps ? d : d / p.ft) > 0.01)) break;
        previous = limit;
      }
    }
  } else {
    // 8.7 Rotating cracks carry no shear across cracked planes.
    for (int k = 0; k < 3; ++k) {
      const int c = 3 + k;
      if ((w.s[kPlanes[k][0]] & ZK_FR_CRACKED) || (w.s[kPlanes[k][1]] & ZK_FR_CRACKED)) s_c[c] = 0.0;
      ef_c[c] = 0.0;
    }
  }

  // 8.8 Back to global axes.
  RM Tt;
  transpose(w.T, Tt);
  M6 Tb, Tf;
  stress_transform(Tt, Tb);
  strain_transform(Tt, Tf);
  apply(Tb, s_c, w.sigma);
  apply(Tf, ef_c, w.ef);
  for (int i = 0; i < 6; ++i) {
    w.eps_old[i] += de[i];
    w.ef_c[i] = ef_c[i];
    w.sigma_c[i] = s_c[i];
    w.de_c_last_fracture[i] = def[i];
  }
}

}  // namespace

void calculate_fast_creep(const RateParams& q, double E, double dt, double& s, double& r) {
  const double tau = q.viscosity / E;
  // A step of no time relaxes nothing (the limits s = 1, r = 0).
  if (!(dt > 0.0) || !(tau > 0.0)) {
    s = 1.0;
    r = 0.0;
    return;
  }
  // expm1 keeps r exact for steps far shorter than tau, where 1 - exp cancels to 0.
  r = -std::expm1(-dt / tau);
  s = r * tau / dt;
}

double calculate_rate_factor(const RateParams& q, double v) {
  const double x = 2.0 * std::fabs(v);
  return x > q.cr1 && q.cr1 > x * kEps ? 1.0 + q.cr2 * std::log(x / q.cr1) : 1.0;
}

double fr2_response(const CrackParams& p, const RateParams& q, const CrackLaw& law, const RM& D, const RCV& de,
                    bool update, ZKMaterPoint& point, FRS2& state, RCV& out, int thread) {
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
  const double emin = std::fabs(state.min_crack_strain), wc = law.maximal_cod();

  // 4 Strengths of intact directions follow a changed ft.
  for (int c = 4; c <= 6; ++c) w.ft(c) = std::min(w.ft(c), p.ft);
  for (int i = 0; i < 3; ++i) {
    if (((w.s[i] & ZK_FR_INTACT) && !is_equal(w.ft(i + 1), p.ft)) || ((w.s[i] & ZK_FR_CRACKED) && p.ft < w.ft(i + 1))) {
      w.ft(i + 1) = p.ft;
      const double m = std::clamp(1.0 - p.unload, 0.0, 1.0) * w.efmax(i + 1);
      w.dcr[i] = std::fabs(m) > kTiny && std::fabs(m) > std::fabs(p.ft) * kEps ? p.ft / m : p.ft * 1e10;
      if (!(w.dcr[i] > 0.0)) throw_zk(ZKException, 303, "sd.dcr(ii)>0.");
      if (p.ft < w.ft(i + 1)) throw_zk(ZKException, 303, "sd.sigmax(ii)<=this->ft");
    }
    w.efmax(i + 1) = std::max(w.efmax(i + 1), 1e-10);
  }

  // 5 Fast creep.
  double sc = 1.0, r = 0.0;
  if (q.rate == 1) {
    for (int i = 0; i < 3; ++i) w.rf[i] = state.rate_factors()(i + 1);
    calculate_fast_creep(q, p.E, time_increment_seconds(), sc, r);
  }

  // 6 Sub-steps of at most a fraction of the strength's strain.
  V6 d;
  for (int i = 0; i < 6; ++i) d[i] = de(i + 1);
  const double h = p.ft / (q.substeps_per_ft * p.E), length = norm(d, 6);
  int n = 1;
  if (length > h) {
    const double quotient = length / h;
    n = std::min(quotient > 1.0 ? static_cast<int>(quotient) : 1, q.max_substeps);
  }
  for (int i = 0; i < 6; ++i) d[i] /= n;

  // 7, 8 The old stress relaxes once; then the sub-steps.
  for (int i = 0; i < 6; ++i) w.sigma[i] *= 1.0 - r;
  bool fixed = false;
  for (int k = 0; k < n; ++k) sub_step(p, q, law, D, d, sc, emin, wc, fixed, point, w, thread);

  out.resize(6);
  for (int i = 0; i < 6; ++i) out(i + 1) = w.sigma[i];
  if (!update) return 0.0;

  store_point(state, w, de);
  calculate_crack_attribs(p, w.s, w.T, w.ef_c, w.sigma_c, point, state.crack_attributes());

  // Rate factors of the next step from this step's crack-opening rate.
  M6 Te;
  strain_transform(w.T, Te);
  V6 whole, de_c;
  for (int i = 0; i < 6; ++i) whole[i] = de(i + 1);
  apply(Te, whole, de_c);
  const double dt = q.rate == 1 || FE_Model_Ptr.get() != nullptr ? time_increment_seconds() : 0.0;
  for (int i = 0; i < 3; ++i) {
    const double L = band(p, point, w.T, i + 1);
    double e = std::max(L * w.de_c_last_fracture[i], q.scr * de_c[i]);
    if (!(e > 0.0)) e = 0.0;
    const double v = dt > e * kEps ? e / dt : 0.0;
    state.rate_factors()(i + 1) = calculate_rate_factor(q, v);
  }
  state.performance() = std::max(state.performance(), 0.0);
  return 0.0;
}

}  // namespace zk_fr2_detail
