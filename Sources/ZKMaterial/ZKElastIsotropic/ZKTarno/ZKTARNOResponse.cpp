// The plane-stress concrete's response: principal or crack directions, the equivalent
// uniaxial law per direction with its tension softening laws, the biaxial factors, shear
// retention, and the commit of a point's history.
#include <algorithm>
#include <cmath>
#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKMaterial/ZKElastIsotropic/ZKTarno/ZKTARNOMaterial.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"

namespace {

// Turns a strain increment at a plane-stress point into stresses by treating the concrete as two
// uniaxial laws, one per crack or principal direction, coupled through Poisson's ratio.
// calculate_response copies the point's history, evaluate works out stresses, secant moduli and
// crack state on that copy, and the copy is written back only for UPDATE_STATE. Compressive
// strains, stresses and fc are negative. The secant moduli Y1 and Y2 carry damage from step to
// step, so after cracking crastr runs first with the old values to find equivalent strains, then
// with the updated ones for the final stresses.
constexpr double kHalfPi = 1.570796326794896;
typedef ZKTarnoAttr H;

}  // namespace

// k scales the shear term: 1 for engineering shear strain, as evaluate passes it. The arctangent
// gives an angle within 45 degrees of x, which may belong to the smaller value, so a swap adds 90
// degrees to keep e1 >= e2. For strains (0, 0.001, 0) the first angle is 0 and the result is e1 =
// 0.001 at 90 degrees.
void ZKTARNOMaterial::princs(double k, const double (&eps)[3], double& e1, double& e2, double& c2, double& s2,
                             double& cs, double& theta) const {
  const double g = k * eps[2];
  double two_theta = 0.0;
  if (std::fabs(eps[0] - eps[1]) > 1e-9)
    two_theta = std::atan(g / (eps[0] - eps[1]));
  else if (std::fabs(eps[2]) > 1e-9)
    two_theta = kHalfPi;
  theta = 0.5 * two_theta;
  const double c = std::cos(theta), s = std::sin(theta);
  c2 = c * c;
  s2 = s * s;
  cs = c * s;
  e1 = c2 * eps[0] + s2 * eps[1] + cs * g;
  e2 = s2 * eps[0] + c2 * eps[1] - cs * g;
  if (e2 > e1) {
    theta += kHalfPi;
    std::swap(c2, s2);
    cs = -cs;
    std::swap(e1, e2);
  }
}

// kind selects the shear convention: 1 rotates strains with engineering shear, 2 rotates stresses.
void ZKTARNOMaterial::tran(int kind, double c2, double s2, double cs, const double (&in)[3], double (&out)[3]) const {
  const double k = kind, m = kind == 1 ? 2.0 : 1.0;
  out[0] = c2 * in[0] + s2 * in[1] + k * cs * in[2];
  out[1] = s2 * in[0] + c2 * in[1] - k * cs * in[2];
  out[2] = m * cs * (in[1] - in[0]) + (c2 - s2) * in[2];
}

// Strength in the direction of stress a, lowered by compression b across it. With x = b / fc, the
// linear form gives 0.525 ft at x = 0.5; both curved forms start at ft for x = 0 and reach about
// 0.2 ft at x = 1.
double ZKTARNOMaterial::crack(double a, double b, double ft, double fc, double type, int& flag) const {
  if (a < 0.0) return ft;
  double result = ft;
  if (b < 0.0) {
    const double x = b / fc;
    if (type > 0.5) {
      result = std::max(0.0, (1.0 - 0.95 * x) * ft);
    } else {
      const double A = type > 0.3 ? 0.75 : 1.0625, K = type > 0.3 ? 1.125 : 6.0208;
      const double B = K * x + A;
      result = ((A - 1.0) * B + A) * ft / (A * B);
    }
  }
  // The flag is only raised here, never cleared, so the caller must start it at 0. Reaching the
  // strength exactly counts as cracked.
  if (!(result > a)) flag = 1;
  return result;
}

// Factor on the compressive strength, for s1 >= s2. Lateral tension lowers it to no less than 0.9;
// lateral compression raises it, for example to 4.65 / 4 = 1.1625 when s1 = s2.
double ZKTARNOMaterial::failc(double s1, double s2, double fc) const {
  if (s2 >= -1e-6) return 1.0;
  if (s1 > 0.0) return std::max(0.9, 1.0 + 5.32786 * s1 / fc);
  const double a = s1 / s2;
  return (1.0 + 3.65 * a) / ((1.0 + a) * (1.0 + a));
}

// Falls from 1 towards the floor c as the transverse tensile strain grows: with c = 0.8 and eps =
// 0.01 it is about 0.84.
double ZKTARNOMaterial::redc(double eps, double c) const {
  return eps > 0.0 ? c + (1.0 - c) * std::exp(-16528.959225 * eps * eps) : 1.0;
}

// The smaller modulus sets the coupling, which keeps the relation symmetric and makes Poisson's
// effect vanish as one direction loses its stiffness. With y1 = 0 the result is s1 = 0 and s2 = y2
// * e2.
void ZKTARNOMaterial::crastr(double e1, double e2, double y1, double y2, double nu, double& s1, double& s2) const {
  const double emax = std::max(y1, y2), emin = std::min(y1, y2);
  if (emax < 1e-12) {
    s1 = s2 = 0.0;
    return;
  }
  const double q = 1.0 - nu * nu * emin / emax;
  s1 = (y1 * e1 + nu * emin * e2) / q;
  s2 = (y2 * e2 + nu * emin * e1) / q;
}

void ZKTARNOMaterial::shearn(double e1, double gamma, double ft, double er, double& tau, double& gs, double& gt,
                             double& redg) const {
  const double e = PC(1), G = e / (2.0 * (1.0 + PC(2)));
  if (PC(9) >= 0.0) {
    redg = PC(9);
    gs = gt = redg * G;
  } else {
    const double half = er / 2.0;
    // Retention falls with the logarithm of the crack strain, about 0.15 at e1 = 0.001 and zero
    // near 0.0053. The minimum with the old redg means a closing crack regains no shear stiffness.
    double beta = e1 >= 1e-6 ? -0.0923076923076923 * std::log(187.5 * e1) : 1.0;
    beta = std::max({beta, 0.0, half / G});
    redg = std::min(redg, beta);
    gs = gt = std::max(G * redg, half);
    // The shear stress on the crack may not exceed ft, so redg is scaled by ft / t and the loss
    // stays in the history.
    const double t = std::fabs(gamma) * gs;
    if (t >= 1e-6 && t > ft) {
      redg *= ft / t;
      gs = redg * G;
      gt = 0.01 * e;
    }
  }
  tau = gs * gamma;
  gt = std::max(gt, 0.01 * e);
}

double ZKTARNOMaterial::hordijk(double eps, double lt, double gf, double ftr, double e, double sig_old, double c1,
                                double c2, int isoft) const {
  if (e < 1e-7 || ftr < 1e-10) return 0.0;
  double wc = 0.0;
  if (isoft == 1) {
    wc = 5.14 * gf / ftr;
  } else {
    const double f = 1.0 / c2, g = std::exp(-c2), c13 = c1 * c1 * c1;
    const double I = (1.0 + 6.0 * c13 * f * f * f) * f -
                     g * (c13 * (6.0 * f * f * f * f + 6.0 * f * f * f + 3.0 * f * f + f + 0.5) + f + 0.5);
    if (ftr * I < 1e-13) return 0.0;
    wc = gf / (ftr * I);
  }
  if (wc < 1e-13) return 0.0;
  // Crack opening is the band's elongation less its elastic part, so it depends on the stress
  // being sought; softening therefore iterates.
  const double w = lt * eps - lt * sig_old / e;
  if (w > wc) return 0.0;
  if (w < 0.0) return ftr;
  const double x = w / wc, cx = c1 * x;
  return ftr * ((1.0 + cx * cx * cx) * std::exp(-c2 * x) - x * (1.0 + c1 * c1 * c1) * std::exp(-c2));
}

// The tension softening law of ISOFT for a direction that cracked at ftr.
double ZKTARNOMaterial::softening(double eps, double e, double ftr, double lt, double gf, double sig, double c1,
                                  double c2, double c3) const {
  switch (ISOFT) {
    case 1:
    case 6: {
      double hc1 = 3.0, hc2 = 6.93;
      if (ISOFT == 6) {
        hc1 = c1;
        hc2 = std::fabs(c2) < 1e-6 ? 1.0 : c2;
      }
      // Fixed-point iteration from the incoming stress. The change is taken relative to ftr unless
      // ftr is too small to divide by.
      for (int k = 0; k < 50; ++k) {
        const double old = sig;
        sig = hordijk(eps, lt, gf, ftr, e, old, hc1, hc2, ISOFT);
        double change = std::fabs(sig - old);
        if (ftr > 1e-6 * change) change /= ftr;
        if (!(change > 0.001)) break;
      }
      return sig;
    }
    case 2: {
      // The triangle under the line has area gf / lt, so a wider band softens faster. With gf =
      // 0.1, lt = 100 and ftr = 2, eu is 0.001. Beyond eu the value turns negative and uniax lifts
      // it to the residual line.
      const double eu = lt <= 1e-15 ? 0.0 : 2.0 * gf / (lt * ftr);
      return eu - ftr / e > 1e-10 ? ftr * (eu - eps) / (eu - ftr / e) : 0.0;
    }
    case 3: return c3 >= 1.00001 * ftr / e ? ftr * (c3 - eps) / (c3 - ftr / e) : 0.0;
    case 4: {
      if (gf < 1e-12) return 0.0;
      const double a = c1 * ftr < 1e-12 ? 1.0 : c1 * ftr, b = c2 * ftr;
      // A trapezoid from a to b with area gf, dropping to zero at wu. The elastic part uses the
      // incoming stress once, without iteration.
      const double wu = 2.0 * gf / (a + b), w = lt * (eps - sig / e);
      return w < wu ? a - (a - b) * w / wu : 0.0;
    }
    case 5: {
      const double et = ftr / e;
      return c3 - et >= 1e-11 && eps < c3 ? c1 * ftr - (c1 - c2) * ftr * (eps - et) / (c3 - et) : 0.0;
    }
    default: throw_zk(ZKMaterialExtendedAExc, 313, CString(std::to_string(ISOFT).c_str()));
  }
}

// One direction's law, advanced by one call. ns is 1 for uncracked tension, 2 for cracked tension,
// 3 for compression and 4 for compression past the peak. rt and rc are 0 until the peak is
// reached, then hold the strength at that moment; -99 in rt and 99 in rc mark a direction left
// with only the residual modulus er. es is the secant modulus carried between calls, and sig
// brings in the starting stress for the softening laws.
void ZKTARNOMaterial::uniax(double eps, double e, double fc_ef, double ft_ef, double& rc, double& rt, double ed,
                            double lt, double lc, double gf, double& sig, double& es, double& et, double er, double,
                            int& ns, double c1, double c2, double c3, double wd, double eps_c, double fc) const {
  if (std::fabs(eps) < 1e-12) {
    sig = 0.0;
    et = e;
    ns = 1;
    return;
  }
  if (eps >= 0.0) {
    if (ns == 0) ns = 1;
    if (ns == 4 || rt < 0.0) {
      if (ns == 4) rt = -99.0;
      ns = 2;
      sig = eps * er;
      es = er;
      et = 0.1 * e;
      return;
    }
    if (rt == 0.0) {
      ns = 1;
      if (eps * es < ft_ef) {
        sig = eps * es;
        et = es;
        return;
      }
      rt = ft_ef;
      sig = eps * es;
    }
    ns = 2;
    if (es < 1e-5 * e || rt < 1e-12) {
      sig = 0.0;
    } else {
      sig = softening(eps, e, rt, lt, gf, sig, c1, c2, c3);
      // A softening stress above the line to the origin means unloading or reloading, so the
      // stress follows the old secant and es stays as it was.
      if (0.9999 * sig > eps * es) {
        sig = eps * es;
        et = std::max(es, 0.1 * e);
        return;
      }
    }
    sig = std::max(sig, eps * er);
    es = sig / eps;
    et = 0.1 * e;
    if (sig == eps * er) rt = -99.0;
    return;
  }
  // Coming from tension, the closed crack takes the full modulus at once. The compression curve is
  // applied from the next call, when ns is already 3.
  if (ns == 0 || ns == 1 || ns == 2) {
    ns = 3;
    es = et = e;
    sig = eps * e;
    return;
  }
  if (rc > 0.0) {
    ns = 4;
    sig = eps * er;
    es = er;
    et = 0.1 * e;
    return;
  }
  if (rc == 0.0) {
    ns = 3;
    const double ep = eps_c * fc_ef / fc;
    if (eps > ep) {
      // The curve starts with slope e and reaches fc_ef at ep; for k = 2 it is the parabola 2x - x
      // * x, which gives 0.75 fc_ef at half the peak strain.
      const double k = e * ep / fc_ef, x = eps / ep, d = 1.0 + (k - 2.0) * x;
      sig = fc_ef * (k * x - x * x) / d;
      if (0.9999 * sig < eps * es) {
        sig = eps * es;
        et = std::max(es, 0.1 * e);
        return;
      }
      es = sig / eps;
      et = std::max((fc_ef / ep) * (k - 2.0 * x + (2.0 - k) * x * x) / (d * d), 0.1 * e);
      return;
    }
    // Recording the strength here and going on lets the same call continue with the descending
    // branch.
    rc = fc_ef;
  }
  ns = 4;
  if (es < 1e-5 * e) {
    sig = 0.0;
  } else {
    const double ep = eps_c * rc / fc;
    if (ed >= 0.0) {
      sig = rc;
      if (ed >= 1e-5 * e) sig = rc + ed * (ep - eps);
    } else if (lc > 0.0) {
      // The displacement wd is spread over the band, so the softening strain grows as the band
      // shrinks: the default -0.0005 over lc = 0.1 gives -0.005.
      const double ed_strain = (wd == 0.0 ? -0.0005 : wd) / lc;
      sig = rc * (ed_strain + ep - eps) / ed_strain;
      // Below c1 * rc in magnitude a second, flatter or steeper line runs to zero over the strain
      // c2 * ed_strain. Laws 4 to 6 are left out because they use c1 and c2 to shape the tension
      // curve.
      if ((ISOFT == 1 || ISOFT == 2 || ISOFT == 3) && sig < 0.0 && sig > c1 * rc && c2 * ed_strain != 0.0)
        sig = c1 * rc * ((1.0 - c1) * ed_strain + ep + c2 * ed_strain - eps) / (c2 * ed_strain);
    } else {
      sig = rc;  // no band: no softening displacement to spread
    }
    if (0.9999 * sig < eps * es) {
      sig = eps * es;
      et = std::max(es, 0.1 * e);
      return;
    }
  }
  sig = std::min(sig, eps * er);
  es = sig / eps;
  et = 0.1 * e;
  if (sig == eps * er) rc = 99.0;
}

// L1 is measured along theta and L2 across it. Negative sizes become 0, which the softening laws
// treat as no band.
void ZKTARNOMaterial::band_sizes(ZKMaterPoint& point, double theta, double& L1, double& L2) {
  RCV d(2);
  d(1) = std::cos(theta);
  d(2) = std::sin(theta);
  L1 = std::max(point.size(d, 0.0, 0.0), 0.0);
  d(1) = -std::sin(theta);
  d(2) = std::cos(theta);
  L2 = std::max(point.size(d, 0.0, 0.0), 0.0);
}

void ZKTARNOMaterial::evaluate(Evaluation& v) const {
  double* h = v.h;
  const double E = PC(1), nu = PC(2), fc = PC(3), ft = PC(4), Ed = PC(5) * PC(1), c = PC(7), type = PC(10);
  const double Gf = PC(11), C1 = PC(13), C2 = PC(14), C3 = PC(15), wd = PC(17), eps_c = peak_strain();
  const double Er = residual_modulus(), Emin = 0.001 * E;
  const bool fixed = PC(19) == 0.0;
  int ns1 = static_cast<int>(h[H::NS1]), ns2 = static_cast<int>(h[H::NS2]), ncr = static_cast<int>(h[H::NCR]);
  double &Y1 = h[H::Y1], &Y2 = h[H::Y2], &redg = h[H::REDG];
  v.cracked_at_entry = ncr;
  // A fixed crack keeps its stored angle and can carry shear. Otherwise the axes follow the
  // principal strains and the shear there is zero.
  v.principal_path = !(fixed && ncr == 1);
  if (!v.principal_path) {
    v.theta = h[H::ANGLE];
    const double co = std::cos(v.theta), si = std::sin(v.theta);
    v.c2 = co * co;
    v.s2 = si * si;
    v.cs = co * si;
    double local[3];
    tran(1, v.c2, v.s2, v.cs, v.eps, local);
    v.e1 = local[0];
    v.e2 = local[1];
    v.gamma = local[2];
  } else {
    princs(1.0, v.eps, v.e1, v.e2, v.c2, v.s2, v.cs, v.theta);
    v.gamma = 0.0;
  }
  const double e1 = v.e1, e2 = v.e2;
  double s1 = 0.0, s2 = 0.0, ft_ef1 = ft, unused = 0.0;
  v.tau = v.w = 0.0;
  v.et1 = v.et2 = E;
  v.gt = 0.0;
  if (ncr == 0) {
    // Uncracked concrete is isotropic with the single modulus Y2, led by the more compressed
    // direction. The second pass repeats the crack test with the updated modulus; a crack found in
    // either pass goes straight to the block below.
    for (int pass = 0; pass < 2 && ncr == 0; ++pass) {
      s1 = Y2 / (1.0 - nu * nu) * (e1 + nu * e2);
      s2 = Y2 / (1.0 - nu * nu) * (nu * e1 + e2);
      ft_ef1 = crack(s1, s2, ft, fc, type, ncr);
      h[H::RET] = ft_ef1 / ft;
      if (ncr == 1) break;
      h[H::REC] = failc(s1, s2, fc);
      const double eq = Y2 >= Emin ? s2 / Y2 : e2;
      double stress = s2;
      uniax(eq, E, h[H::REC] * fc, ft, h[H::RC2], h[H::RT2], Ed, v.L1, v.L2, Gf, stress, Y2, v.et2, Er, unused, ns2,
            C1, C2, C3, wd, eps_c, fc);
      Y1 = Y2;
    }
  }
  if (ncr == 1) {
    // For an existing crack the strengths rest on the stored stresses, and ignored keeps the new
    // test from touching ncr.
    int ignored = 0;
    if (v.cracked_at_entry) {
      s1 = h[H::S1];
      s2 = h[H::S2];
      h[H::RET] = 1.0;
      ft_ef1 = crack(s1, s2, ft, fc, type, ignored);
    }
    const double ft_ef2 = crack(s2, s1, ft, fc, type, ignored);
    // The factors act crosswise: tension along 2 weakens compression along 1, and the reverse.
    const double r2 = redc(e2, c), r1 = redc(e1, c);
    h[H::REC] = std::min(r1, r2);
    crastr(e1, e2, Y1, Y2, nu, s1, s2);
    double gs = 0.0;
    shearn(e1, v.gamma, ft, Er, v.tau, gs, v.gt, redg);
    // The equivalent strain includes the Poisson coupling. Below Emin the division would blow up,
    // so the plain strain is used.
    const double eq1 = Y1 >= Emin ? s1 / Y1 : e1;
    uniax(eq1, E, r2 * fc, ft_ef1, h[H::RC1], h[H::RT1], Ed, v.L1, v.L2, Gf, s1, Y1, v.et1, Er, unused, ns1, C1, C2, C3,
          wd, eps_c, fc);
    const double open = ns1 == 2 && E >= 1e-10 ? s1 / E : 0.0;
    v.w = (eq1 - open) * v.L1;
    const double eq2 = Y2 >= Emin ? s2 / Y2 : e2;
    uniax(eq2, E, r1 * fc, ft_ef2, h[H::RC2], h[H::RT2], Ed, v.L1, v.L2, Gf, s2, Y2, v.et2, Er, unused, ns2, C1, C2, C3,
          wd, eps_c, fc);
  }
  v.s1 = s1;  // the stresses of the laws, before the final secant stresses
  v.s2_ = s2;
  crastr(e1, e2, Y1, Y2, nu, s1, s2);
  const double co = std::cos(v.theta), si = std::sin(v.theta), cc = co * co, ss = si * si, cs = co * si;
  v.sig[0] = cc * s1 + ss * s2 - 2.0 * cs * v.tau;
  v.sig[1] = ss * s1 + cc * s2 + 2.0 * cs * v.tau;
  v.sig[2] = cs * (s1 - s2) + (cc - ss) * v.tau;
  h[H::S1] = s1;
  h[H::S2] = s2;
  h[H::ANGLE] = v.theta;
  h[H::NS1] = ns1;
  h[H::NS2] = ns2;
  h[H::NCR] = ncr;
  for (int i = 0; i < 3; ++i) {
    h[H::SC + i] = h[H::SX + i] = v.sig[i];
    h[H::EPS + i] = v.eps[i];
  }
}

double ZKTARNOMaterial::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  auto* state = dynamic_cast<ZKTARNOMaterialState*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr || de.rows() != 3) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  Evaluation v;
  ZKTarnoAttr& history = state->history();
  for (int i = 1; i <= ZKTarnoAttr::kSize; ++i) v.h[i] = history(i);
  // The band sizes for the laws come from the committed angle, since the new one is not yet known.
  band_sizes(point, v.h[H::ANGLE], v.L1, v.L2);
  EEpsPSS& committed = state->eps();
  for (int i = 0; i < 3; ++i) v.eps[i] = committed(i + 1) + de(i + 1);
  // A changed Young's modulus: the strain of the earlier modulus carries no stress.
  double aging[3] = {0.0, 0.0, 0.0};
  const double E = PC(1);
  if (parameters_changed == 1) {
    if (state->current_parameters() == nullptr) state->add_modulus_records();
    const double u = (*state->current_parameters())(1);
    const bool same = std::fabs(E - u) <= 2.220446049250313e-13 * (std::fabs(E) + std::fabs(u)) ||
                      (std::fabs(E) < 2.2250738585072014e-303 && std::fabs(u) < 2.2250738585072014e-303);
    if (!same) {
      for (int i = 0; i < 3; ++i) {
        // Taking this part off keeps an elastic stress unchanged: from u = 20000 to E = 25000 a
        // strain of 1e-4 loses 2e-5, and 25000 * 8e-5 is still 2.
        aging[i] = committed(i + 1) * (E - u) / E;
        v.eps[i] -= aging[i];
      }
      if (std::fabs(u) > 2.2250738585072014e-303) {
        // Scaling the secants keeps the ratio to Young's modulus, and with it the damage.
        v.h[H::Y1] *= E / u;
        v.h[H::Y2] *= E / u;
      }
    }
  }
  evaluate(v);
  s.resize(3);
  for (int i = 0; i < 3; ++i) s(i + 1) = v.sig[i];
  // A trial call ends here with only s filled; history, strain and stress keep their committed
  // values.
  if (flag != UPDATE_STATE) return 0.0;
  for (int i = 1; i <= ZKTarnoAttr::kSize; ++i) history(i) = v.h[i];
  for (int i = 0; i < 3; ++i) {
    state->sigma()(i + 1) = v.sig[i];
    committed(i + 1) = v.eps[i];
  }
  if (state->performance() < 0.0) state->performance() = 0.0;
  ZKCrackAttr& cracks = state->crack_record();
  const int ncr = static_cast<int>(v.h[H::NCR]);
  cracks.number_of_cracks = ncr;
  if (ncr > 0) {
    const int d = cracks.dimension;
    cracks.set(ncr, d);
    double L1 = 0.0, L2 = 0.0;
    band_sizes(point, v.theta, L1, L2);
    cracks.at(1, 1) = std::cos(v.theta);
    cracks.at(1, 2) = std::sin(v.theta);
    cracks.at(1, d + 1) = 0.5 * L2;
    cracks.at(1, d + 2) = v.w;
    cracks.at(1, d + 3) = v.h[H::S1];
    cracks.at(1, d + 4) = v.tau;
    cracks.at(1, d + 5) = v.L1;
  }
  // Storing E stops the same change of modulus from being taken off again in the next step; the
  // removed strain is summed separately.
  if (RCVD* current = state->current_parameters()) {
    (*current)(1) = E;
    EEpsPSS& total = *state->aging_strain();
    for (int i = 0; i < 3; ++i) total(i + 1) += aging[i];
  }
  return 0.0;
}
