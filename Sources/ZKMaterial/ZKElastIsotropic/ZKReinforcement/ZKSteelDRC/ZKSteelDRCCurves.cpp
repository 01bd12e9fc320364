// The Bauschinger curves of the cyclic steel model (power, rational cubic Bezier and
// quadratic forms), their shape functions and the branches after a fracture.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSteelDRC/ZKSteelDRC.h"

namespace {

// Evaluates the stress and tangent of the steel at a given strain, first along the curved branches
// between two known points and then on the branches after fracture. Each end point is a triple of
// strain, stress and slope. The curve method picks one of three mathematical forms by bausch_type
// and derives its shape parameter from the kind of branch. The fracture methods work on the trial
// record: they update the last reversal point in er and sr, build end points from it and call
// curve, or use a closed formula. Zero stress with zero tangent marks a broken bar, and a NaN er
// marks a bar on the crushing line, so both must survive from one step to the next.
constexpr double kTol = 2.220446049250313e-16;
// Ten times the double spacing at 1. The iterations in bausch1 stop below this residual, or after
// 20 passes if rounding keeps them above it.
constexpr double kNewton = 2.220446049250313e-15;
constexpr double kHuge = 1.7976931348623157e308;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

double sign_of(double x) { return x >= 0.0 ? 1.0 : -1.0; }

}  // namespace

// Writes the stress as the start tangent line plus a share w of the gap between that line and the
// end point. So w = 0 gives the start, w = 1 gives fb, and the work lies in finding w for the
// strain e.
void ZKSteelDRC::bausch1(double e, double& sig, double& tan, const double* A, const double* B, double P) {
  const double ea = A[0], fa = A[1], Ea = A[2], eb = B[0], fb = B[1], Eb = B[2];
  const double de = eb - ea, df = fb - fa;
  if (e > std::max(ea, eb) || e < std::min(ea, eb)) {
    // A strain outside the span yields NaN instead of an extrapolation; drc_response later turns a
    // non-finite stress into an exception.
    sig = tan = kNaN;
    return;
  }
  if (std::fabs(e - ea) < kTol) {
    sig = fa;
    tan = Ea;
    return;
  }
  if (std::fabs(e - eb) < kTol) {
    sig = fb;
    tan = Eb;
    return;
  }
  // With A = (0, 0, 2) and B = (1, 1, 0), R is -1 and T is 2e. The equation g(w) = 0 then holds
  // for w = 0 at e = 0 and for w = 1 at e = 1, so both ends are met.
  const double R = (df - Ea * de) / (df - Eb * de), T = (Ea - Eb) * (e - ea) / (df - Eb * de);
  auto g = [&](double w) { return std::pow(1.0 - (1.0 - w) * (1.0 - w), P) - R * w - T; };
  auto dg = [&](double w) { return 2.0 * P * std::pow(1.0 - (1.0 - w) * (1.0 - w), P - 1.0) * (1.0 - w) - R; };
  double w = (e - ea) / de;
  bool fallback = false;
  for (int i = 0; i < 20 && std::fabs(g(w)) > kNewton; ++i) {
    w -= g(w) / dg(w);
    // For P below 1 the slope of the power term grows without bound as w nears 0, which makes
    // Newton steps in w unreliable there. Small roots are therefore left to the second iteration.
    if (w < 0.2) {
      fallback = true;
      break;
    }
    if (w > 1.0) w = 0.2;
  }
  if (w < 0.2) fallback = true;
  if (fallback) {
    // Solves the same equation for z, the value of the power term, with s standing for 1 - w. In z
    // the steep start near w = 0 becomes flat.
    double z = (T / (1.0 - R) + 1.0) / 2.0;
    double s = std::sqrt(1.0 - std::pow(z, 1.0 / P)), h = z - (1.0 - s) * R - T;
    for (int i = 0; i < 20 && std::fabs(h) > kNewton; ++i) {
      // The cap below 1 keeps the square root real and s above zero; at s = 0 the Newton step
      // would vanish and the iteration would stall.
      z = std::min(z - h * 2.0 * P * s / (2.0 * P * s - R * std::pow(z, 1.0 / P - 1.0)), 0.99999);
      s = std::sqrt(1.0 - std::pow(z, 1.0 / P));
      h = z - (1.0 - s) * R - T;
    }
    w = std::max((z - T) / R, 0.0);
  }
  sig = fa + Ea * (e - ea) + w * (df - Ea * de);
  const double Y = 2.0 * P * std::pow(1.0 - (1.0 - w) * (1.0 - w), P - 1.0) * (1.0 - w);
  // Holds when Y is infinite, as at w = 0 with P below 1. The tangent formula would then divide
  // infinity by infinity, while its limit is Ea.
  if (Y > kHuge) {
    tan = Ea;
    return;
  }
  const double K = (df - Eb * de) * (Ea - Eb) * Y / (Ea * de - df);
  tan = Eb + (Ea - Eb) * K / ((Ea - Eb) + K);
}

// Treats the branch as a rational cubic in a parameter t: solves strain(t) = e for t, then
// evaluates stress and slope at that t. The inner control points lie on the end tangents, which
// gives the curve the slopes Ea and Eb at its ends.
void ZKSteelDRC::bauschBezierCubic(double e, double& sig, double& tan, const double* A, const double* B,
                                   const double* k, const double* w) {
  const double ea = A[0], fa = A[1], Ea = A[2], eb = B[0], fb = B[1], Eb = B[2];
  // Parallel end tangents have no intersection, so xs below would divide by zero; a straight line
  // replaces the curve.
  if (std::fabs(Ea - Eb) < kTol) {
    sig = fa + Ea * (e - ea);
    tan = Ea;
    return;
  }
  if (std::fabs(e - ea) < kTol) {
    sig = fa;
    tan = Ea;
    return;
  }
  if (std::fabs(e - eb) < kTol) {
    sig = fb;
    tan = Eb;
    return;
  }
  // Strain at which the two end tangents cross. With k = 0.9 each inner control point sits nine
  // tenths of the way from its end to this crossing.
  const double xs = (fb - fa + Ea * ea - Eb * eb) / (Ea - Eb);
  const double ex[4] = {ea, ea + k[0] * (xs - ea), eb + k[1] * (xs - eb), eb};
  const double sy[4] = {fa, fa + Ea * k[0] * (xs - ea), fb + Eb * k[1] * (xs - eb), fb};
  double d[4];
  // Subtracting e from each control strain before weighting turns the rational equation strain(t)
  // = e into a plain polynomial with a zero on the right. The a0 to a3 below are its power
  // coefficients.
  for (int j = 0; j < 4; ++j) d[j] = w[j] * (ex[j] - e);
  const double a0 = d[0], a1 = 3.0 * d[1] - 3.0 * d[0], a2 = 3.0 * d[0] - 6.0 * d[1] + 3.0 * d[2];
  const double a3 = d[3] + 3.0 * d[1] - d[0] - 3.0 * d[2];
  auto in_range = [](double t) { return t >= 0.0 && t <= 1.0; };
  double t = kNaN;
  // When the cubic term is negligible against the quadratic one, dividing by a3 would blow up
  // rounding errors, so the quadratic formula in the other branch is used.
  if (std::fabs(a3) >= 1e-6 * std::fabs(a2)) {
    // Shifting t by C removes the quadratic term. The sign of D then tells the cases apart: zero
    // for a repeated root, positive for one real root, negative for three.
    const double C = -a2 / (3.0 * a3), p = a1 / (3.0 * a3) - C * C;
    const double q = (a1 * a2 - 3.0 * a0 * a3) / (6.0 * a3 * a3) + C * C * C, D = q * q + p * p * p;
    const double sq = std::fabs(q) < kTol ? 0.0 : q > 0.0 ? 1.0 : -1.0;
    if (std::fabs(D) < kTol) {
      const double r = std::pow(std::fabs(q), 1.0 / 3.0);
      t = 2.0 * sq * r + C;
      if (!in_range(t)) t = C - sq * r;
      if (!in_range(t)) t = kNaN;
    } else if (D > 0.0) {
      const double u = q + std::sqrt(D), v = q - std::sqrt(D);
      t = sign_of(u) * std::pow(std::fabs(u), 1.0 / 3.0) + C + sign_of(v) * std::pow(std::fabs(v), 1.0 / 3.0);
    } else {
      const double phi = std::acos(q / std::sqrt(-p * p * p)) / 3.0, r = 2.0 * std::sqrt(-p);
      const double pi4 = std::atan(1.0);
      // pi4 is a quarter of pi, so the offsets are 2/3 and 4/3 of pi, the spacing of the three
      // real roots. The first one within 0 to 1 is taken; if none fits, t stays NaN and so does
      // the stress.
      const double candidates[3] = {r * std::cos(phi) + C, r * std::cos(phi + 8.0 / 3.0 * pi4) + C,
                                    r * std::cos(phi + 16.0 / 3.0 * pi4) + C};
      for (double c : candidates)
        if (in_range(c)) {
          t = c;
          break;
        }
    }
  } else {
    const double root = std::sqrt(a1 * a1 - 4.0 * a2 * a0);
    const double candidates[2] = {(root - a1) / (2.0 * a2), (-a1 - root) / (2.0 * a2)};
    for (double c : candidates)
      if (in_range(c)) {
        t = c;
        break;
      }
  }
  const double u = 1.0 - t;
  const double Bs[4] = {u * u * u, 3.0 * t * u * u, 3.0 * t * t * u, t * t * t};
  const double dB[4] = {-3.0 * u * u, 3.0 * u * u - 6.0 * t * u, 6.0 * t * u - 3.0 * t * t, 3.0 * t * t};
  double N = 0.0, M = 0.0, V = 0.0, U = 0.0, H = 0.0, Q = 0.0;
  for (int j = 0; j < 4; ++j) {
    N += w[j] * Bs[j];
    M += w[j] * sy[j] * Bs[j];
    V += w[j] * ex[j] * Bs[j];
    U += w[j] * dB[j];
    H += w[j] * sy[j] * dB[j];
    Q += w[j] * ex[j] * dB[j];
  }
  sig = M / N;
  // Quotient rule for stress and strain over the common weight sum N. The factor N squared cancels
  // in the ratio of the two derivatives.
  tan = (N * H - U * M) / (N * Q - U * V);
}

// One quadratic arc whose middle control point is the crossing of the end tangents, at fraction d
// of the strain span and dd of the stress span. For P = (0, 0, 4), Q = (1, 1, 0) and e = 0.375, d
// is 0.25, dd is 1 and x is 0.5. That gives u = 0.5, stress 0.75 and tangent 1.
void ZKSteelDRC::nurbs(double e, double& sig, double& tan, const double* P, const double* Q) {
  const double de = Q[0] - P[0], ds = Q[1] - P[1];
  const double d = (ds - de * Q[2]) / ((P[2] - Q[2]) * de), dd = d * P[2] * de / ds;
  const double x = std::sqrt((e - P[0]) / de * (1.0 - 2.0 * d) + d * d), u = (x - d) / (1.0 - 2.0 * d);
  sig = P[1] + ds * (2.0 * u * (1.0 - u) * dd + u * u);
  tan = (ds / de) * ((1.0 - 2.0 * u) * dd + u) / x;
}

// With a nonzero b the branch is two arcs joined at strain xs. The join point M takes its stress
// and slope from a helper arc, and both arcs use that same triple, so stress and tangent are
// continuous there.
void ZKSteelDRC::bauschNURBS(double e, double& sig, double& tan, const double* A, const double* B, double b) {
  const double ea = A[0], fa = A[1], Ea = A[2], eb = B[0], fb = B[1], Eb = B[2];
  if (std::fabs(Ea - Eb) < kTol) {
    sig = fa + Ea * (e - ea);
    tan = Ea;
    return;
  }
  if (b == 0.0) {
    nurbs(e, sig, tan, A, B);
    return;
  }
  const double de = eb - ea, xs = (fb - fa + Ea * ea - Eb * eb) / (Ea - Eb);
  // M1 moves along the start tangent towards xs as b grows to 1: b = 0.2 puts it 1.8 * 0.2 = 0.36
  // of the way.
  const double beta = (2.0 - b) * b * (xs - ea) / de, lambda = std::min(1.0 - beta, 0.5);
  const double M1[3] = {ea + beta * de, fa + beta * de * Ea, Ea};
  const double M2[3] = {ea + lambda * de, fb + (ea + lambda * de - eb) * Eb, Eb};
  double M[3] = {xs, 0.0, 0.0};
  nurbs(xs, M[1], M[2], M1, M2);
  // The sign g lets one comparison serve branches running to higher and to lower strain.
  const double g = eb >= ea ? 1.0 : -1.0;
  if (g * e > g * xs)
    nurbs(e, sig, tan, M, B);
  else
    nurbs(e, sig, tan, A, M);
}

double ZKSteelDRC::omegaFun(double a, double b, double c, double d, int k, const double* e0) const {
  const double t0 = e0[0], t1 = e0[1] - eu_nat, tk = k == 0 ? t0 : t1;
  const double w = 0.085 + (0.006 / (1.043 - 5.0 * std::fabs(0.2 * d + c - a)) + 0.005555555555555556) *
                               (std::fabs(((d - tk + a) * fu_nat - b) / ((2.0 - e0[0] + e0[1] - eu_nat) * fu_nat)) -
                                0.69);
  // The shape value is held between 0.05 and 0.085 before scaling by omega. Since fmax ignores a
  // NaN operand, an undefined w ends up as 0.05.
  return std::fmin(std::fmax(w, 0.05), 0.085) * omega;
}

double ZKSteelDRC::PowerP(double w) { return 56.689 * (w - 0.077) * (w - 0.077) - 4.921 * (w - 0.077) + 0.1; }

// Weight of the end control point; it falls quickly, from about 11.8 at w = 0.04 to about 0.08 at
// w = 0.09.
double ZKSteelDRC::bezierWeightCubic(double w) { return 643.4 * std::exp(-100.0 * w); }

// Rises with slope 10.1 from w = 0.04, then falls along a line of slope m that reaches zero at w1.
// Between w0 and wc a quadratic arc rounds the corner wm where the two lines meet. Outside 0.04 to
// w1 it returns 0, which makes bauschNURBS use a single arc.
double ZKSteelDRC::factorb(double w) const {
  const double r = (fu - fy) / fu;
  if (w <= 0.04) return 0.0;
  const double w1 = 0.0753 * r + 0.0691;
  if (w >= w1) return 0.0;
  const double w0 = 0.069 * r + 0.0555;
  if (w <= w0) return 10.1 * (w - 0.04);
  const double m = 17034.0 * fy / E - 85.66;
  const double wm = (0.404 - m * w1) / (10.1 - m);
  const double wc = wm + (w1 - wm) * (psh - 1.0) / (psh + 84.0) * w0 / wm;
  if (w > wc) return m * (w - w1);
  // Solves the arc's abscissa equation for its parameter t, running from 0 at w0 to 1 at wc.
  const double t = (std::sqrt(4.0 * (wm - w0) * (wm - w0) - 4.0 * (wc - 2.0 * wm + w0) * (w0 - w)) + 2.0 * (w0 - wm)) /
                   (2.0 * (wc - 2.0 * wm) + 2.0 * w0);
  return (1.0 - t) * (1.0 - t) * 10.1 * (w0 - 0.04) + 20.2 * t * (1.0 - t) * (wm - 0.04) +
         t * t * m * (wc - w1);
}

void ZKSteelDRC::curve(CurveKind kind, double Omega, double e, const double* A, const double* B,
                       ZKSteelDRCTrial& t) const {
  switch (bausch_type) {
    case 0: {
      // Omega matters for MAJOR branches alone. The other kinds use fixed shape values, which is
      // why their callers pass 0.
      const double P = kind == MAJOR ? PowerP(Omega) : kind == MINOR ? 0.35 : PowerP(0.09);
      bausch1(e, t.sig, t.tan, A, B, P);
      return;
    }
    case 1: {
      const double k[2] = {0.9, 0.9};
      const double W = bezierWeightCubic(kind == MAJOR ? Omega : kind == MINOR ? 0.04 : 0.09);
      const double w[4] = {1.0, 1.3, 0.7, W};
      bauschBezierCubic(e, t.sig, t.tan, A, B, k, w);
      return;
    }
    case 2:
      bauschNURBS(e, t.sig, t.tan, A, B, kind == MAJOR ? factorb(Omega) : kind == MINOR ? 0.0 : factorb(0.09));
      return;
    default: return;  // an unknown form keeps the last response's stress and tangent
  }
}

// ---- fracture ----

void ZKSteelDRC::parabola(double origin, int dir, ZKSteelDRCTrial& t) const {
  const double d = t.eps - origin;
  // Chosen so that the stress starts at fu_nat with slope fu_nat at the origin and reaches zero at
  // d = eft_nat - eu_nat when dir is 1.
  const double kappa = (eu_nat - eft_nat - 1.0) * fu_nat / ((eft_nat - eu_nat) * (eft_nat - eu_nat));
  t.sig = std::max(d * d * kappa + (d + dir) * fu_nat, 0.0);
  // A stress clipped to zero must come with a zero tangent, because that pair is what
  // tensionFracture tests to leave the bar broken.
  t.tan = t.sig == 0.0 ? 0.0 : 2.0 * kappa * d + fu_nat;
}

void ZKSteelDRC::crushing(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const {
  t.sig = (t.eps - (step.dir * eu_nat + t.e0[step.k])) * fu_nat - fu_nat;
  t.tan = fu_nat;
  t.fract = 2;
  // compressionFracture reads this NaN at the next step as being on the line with no reversal
  // pending.
  t.er = kNaN;  // on the crushing line
}

void ZKSteelDRC::tensionFracture(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const {
  if (t.sig == 0.0 && t.tan == 0.0) return;  // broken for good
  const int dir = step.dir, k = step.k, ko = step.k_opp;
  const double c = step.c, Eu = step.Eu;
  const double origin = dir * eu_nat + t.e0[k];
  // Called for rising strain, so dir is 1 here: short of the memory point it follows a curve from
  // the last reversal, past it the falling parabola.
  auto towards_memory = [&] {
    if (dir * t.eps > dir * t.erm[k]) {
      parabola(origin, dir, t);
    } else {
      const double A[3] = {t.er, t.sr, Eu}, B[3] = {t.erm[k], t.srm[k], fu_nat};
      curve(AFTER_FRACTURE, 0.0, t.eps, A, B, t);
    }
  };
  auto towards_line = [&](bool inclusive) {
    const bool beyond = inclusive ? dir * t.eps >= dir * t.erm[k] : dir * t.eps > dir * t.erm[k];
    if (beyond) {
      crushing(step, t);
    } else {
      const double A[3] = {t.er, t.sr, Eu};
      // The target stress is the crushing line's value at erm[k], and the slope is that line's
      // slope, so curve and line meet smoothly.
      const double B[3] = {t.erm[k], (t.erm[k] - (dir * eu_nat + t.e0[k]) + dir) * fu_nat, fu_nat};
      curve(AFTER_FRACTURE, 0.0, t.eps, A, B, t);
    }
  };
  // True while the strain keeps moving away from the last reversal. Otherwise the last response
  // becomes the new reversal point below.
  if ((c - t.er) * (t.eps - c) >= 0.0) {
    if (t.eps - c > 0.0)
      towards_memory();
    else
      towards_line(true);
    return;
  }
  t.er = c;
  t.sr = step.s;
  if (t.eps - c > 0.0) {
    towards_memory();
    return;
  }
  // The reversal went beyond the former tension extreme, so the memory on both sides moves.
  if (dir * t.er < dir * t.erm[ko]) {
    t.e0[k] = t.er - t.sig / Eu;
    t.e0max = std::max(t.e0max, t.e0[k]);
    t.erm[ko] = t.er;
    t.srm[ko] = t.sr;
    // The distance from e0[ko] to the reversal is laid off from e0[k] the other way: er = 0.12,
    // e0[ko] = 0.01 and e0[k] = 0.10 give -0.01.
    t.erm[k] = t.e0[k] - (t.er - t.e0[ko]);
    t.srm[k] = (t.erm[k] - (t.e0[1] - eu_nat)) * fu_nat - fu_nat;
  }
  towards_line(false);
}

void ZKSteelDRC::compressionFracture(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const {
  if (t.sig == 0.0 && t.tan == 0.0) return;
  // er0 is where a straight unloading with Eu from the stress -fu_nat at ec would reach zero
  // stress.
  const double ec = t.e0[1] - eu_nat, er0 = ec + fu_nat / step.Eu;
  auto line = [&] {
    t.sig = (t.eps - ec) * fu_nat - fu_nat;
    t.tan = fu_nat;
  };
  auto release = [&] {
    if (t.eps >= er0) {
      // Past er0 the zero pair is stored, and the test at the top then keeps the bar without
      // stress in later steps.
      t.sig = t.tan = 0.0;
      return;
    }
    const double A[3] = {t.er, t.sr, step.Eu}, B[3] = {er0, 0.0, 0.0};
    curve(AFTER_FRACTURE, 0.0, t.eps, A, B, t);
  };
  // Must come before the comparison with er: a comparison with NaN is false and would send the
  // step into release with a NaN start point.
  if (std::isnan(t.er)) {
    if (step.dir == -1) {
      line();
      return;
    }
    t.er = step.c;
    t.sr = step.s;
    if (t.sig < 0.0) release();
    return;
  }
  if (t.eps < t.er) {
    // Returning below the reversal strain puts the bar back on the line, and er is cleared so that
    // the next rise records a fresh reversal.
    t.er = kNaN;
    line();
  } else if (!(t.sr >= 0.0)) {
    release();
  }
}
