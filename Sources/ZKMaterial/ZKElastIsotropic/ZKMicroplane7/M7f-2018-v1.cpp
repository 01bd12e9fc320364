// The microplane model M7 with its fibre and creep terms: the thread's work record, the
// plane system, the boundary laws and one evaluation of the law for the crack band.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZKMaterial/ZKElastIsotropic/ZKMaterDriver.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/M7Kernel.h"

namespace m7 {

namespace {

// Computes the stress for a strain and a strain increment by the microplane method. Strains are
// projected onto np directions, each plane gets an elastic trial stress that is cut back to
// strain-dependent bounds, and the plane stresses are summed with weights into six components. One
// work record per thread carries parameters, directions and history: INITIALIZE fills it,
// INTERFACE evaluates, RECOVER copies the new history out, in that order. Planes and history
// entries are counted from 1, so element 0 of those arrays is not used.
constexpr int kRecordSlot = 213;
typedef double Planes[kMaxPlanes + 1];

double pos(double x) { return x > 0.0 ? x : 0.0; }

struct Moduli {
  double E, EV, ED, mE;
};

Moduli moduli(const CommonBlocksCppMicroplane7& b) {
  Moduli m;
  m.E = b.e_mod;
  m.EV = b.e_mod / (1.0 - 2.0 * b.nu);
  m.ED = b.e_mod / (1.0 + b.nu) * (1.0 - 4.0 * b.nu) / (1.0 - 2.0 * b.nu);
  m.mE = std::exp(0.000754 - 45.0 / b.e_mod);
  return m;
}

// k selects the result: 0 the exponential bound, 1 its derivative by x, and other values the
// constant c. At x = 0 the bound is -a, and it grows in size as x becomes more negative.
double fb(int k, double x, double a, double c) {
  const double e = std::exp(-x / c);
  return k == 0 ? -a * e : k == 1 ? a * e / c : c;
}

double c_vol(const CommonBlocksCppMicroplane7& b, const Moduli& m, double dEpsV, double epsV0, double sigV0,
             const Planes dEpsN, const Planes epsN0) {
  double hi = -1e20, lo = 1e20;
  for (int mu = 1; mu <= b.np; ++mu) {
    hi = std::max(hi, epsN0[mu] + dEpsN[mu]);
    lo = std::min(lo, epsN0[mu] + dEpsN[mu]);
  }
  const double s = std::min(b.c21, pos(-sigV0));
  // The spread between the largest and smallest normal strain at the end of the step widens the
  // strain scale, while earlier volumetric compression, counted up to c21, reduces that effect.
  const double k4 = b.k4 + b.k5 * std::pow((hi - lo) / b.k1, b.c20) / (1.0 + s / m.EV);
  return fb(0, epsV0 + dEpsV, b.k1 * b.k3 * m.E, b.k1 * k4);
}

void dev_comp(const CommonBlocksCppMicroplane7& b, const Moduli& m, const Planes epsD, Planes f) {
  for (int mu = 1; mu <= b.np; ++mu) {
    // Compressive deviatoric strain up to the shifted threshold leaves x at 0 and the bound at its
    // full height; beyond it the bound softens, and x = 1 leaves half.
    const double x = pos(-epsD[mu] - b.dev_height * b.dev_shift * b.k1) / (b.k1 * b.dev_width);
    f[mu] = -m.E * b.k1 * b.dev_height / (1.0 + x * x);
  }
}

void c_dev(CommonBlocksCppMicroplane7& b, const Moduli& m, const Planes dEpsD, const Planes epsD0, double epsV,
           Planes ED, Planes F) {
  const double ev = pos(-epsV);
  const double fibre_h = b.vf_3 * std::tanh(b.vf_6 * b.fib_v);
  // Height, width and shift go into the record because dev_comp reads them from there, so they
  // must be set before that call. Only volumetric compression raises the tanh terms in ev; under
  // expansion c8 and c7 remain, plus the fibre terms, which vanish for fib_v = 0.
  b.dev_height = m.mE * b.c6 * std::tanh(b.dev_tanh * ev / b.k1) * (1.0 + fibre_h) + fibre_h + b.c8;
  b.dev_width = m.mE * b.c5 * std::tanh(b.c9 * ev / b.k1) + b.vf_2 * std::tanh(b.vf_5 * b.fib_v) + b.c7;
  // The exponential is capped at dev_c3. With dev_c4 = 0, as inputparams sets it, the shift is
  // zero.
  b.dev_shift = b.dev_c4 * std::min(std::exp(m.mE * b.dev_c1 * pos(-epsV / b.k1 - b.dev_c2)), b.dev_c3);
  Planes epsD;
  for (int mu = 1; mu <= b.np; ++mu) {
    ED[mu] = m.ED;
    epsD[mu] = epsD0[mu] + dEpsD[mu];
  }
  dev_comp(b, m, epsD, F);
}

void c_norm_elastic(const CommonBlocksCppMicroplane7& b, const Moduli& m, const Planes epsN0, const Planes dEpsN,
                    const Planes sigN0, const Planes epsNt, const Planes epsNc, double sigV0, Planes sigNe) {
  const double p = pos(-sigV0) / m.EV;
  for (int mu = 1; mu <= b.np; ++mu) {
    double EN;
    // The sign of the previous stress selects the branch, and zero counts as compression. The
    // stiffness there decays with the stored compressive strain and is raised by confinement p.
    if (sigN0[mu] <= 0.0) {
      EN = m.EV * (std::exp(-b.c14 * std::fabs(epsNc[mu]) / (1.0 + b.c15 * p)) + b.c16 * p);
    } else {
      EN = m.EV * std::exp(-b.c13 * epsNt[mu]);
      // When a tensile stress above the initial elastic line is being reduced, the plane unloads
      // with the full modulus instead of the damaged one.
      if (sigN0[mu] > m.EV * epsN0[mu] && sigN0[mu] * dEpsN[mu] < 0.0) EN = m.EV;
    }
    // Adds the increment to the old stress, which creep_decay reduces; a decay of 1 means no
    // relaxation.
    sigNe[mu] = EN * dEpsN[mu] + b.creep_decay * sigN0[mu];
  }
}

void c_norm(CommonBlocksCppMicroplane7& b, const Moduli& m, const Planes epsN, double sigV0, Planes F) {
  // Stored in the record and used at once for both the height and the start of softening. With the
  // inputparams values, sigV0 = 0 and fib_v = 0 it is 1.7 + 0.095 * tanh(-1.7) = 1.611.
  b.c1_eff =
      b.c17 * std::exp(-b.c19 * pos(-sigV0 - b.c18) / m.EV) + b.c1 * std::tanh(b.c1_tanh_a * b.fib_v - b.c1_tanh_b);
  double d = b.k1 * b.c3;
  // Earlier volumetric compression makes d larger, so the tensile bound below decays more slowly.
  // The bound is flat up to the strain c1_eff * c2 * k1, and one further d brings it down to 37
  // percent.
  if (sigV0 < 0.0) d = b.k1 * b.c3 - b.c4 * sigV0 / m.EV;
  for (int mu = 1; mu <= b.np; ++mu)
    F[mu] = m.E * b.k1 * b.c1_eff * std::exp(-pos(epsN[mu] - b.c1_eff * b.c2 * b.k1) / d);
}

void c_norm_fib(const CommonBlocksCppMicroplane7& b, const Moduli& m, const Planes epsN, Planes F) {
  // y^p * exp(-b * y) peaks at y = p / b, so xp is the strain of the peak. The bound rises to it,
  // stays level until fib_x1 and then falls along the same curve, shifted to start at the peak so
  // that there is no jump. With p = 1, b = 0.3 and fib_x0 = 0, xp is 3.333 and the level is 3.333
  // * exp(-1) = 1.226 times scale.
  const double xp = b.fib_p / b.fib_b + b.fib_x0, scale = b.fib_c * m.E * b.k1;
  for (int mu = 1; mu <= b.np; ++mu) {
    // No fibre term, as with the value from inputparams: the bound is zero and adds nothing to
    // that of the matrix.
    if (b.fib_c == 0.0) {
      F[mu] = 0.0;
      continue;
    }
    const double x = epsN[mu] / b.k1;
    if (x < xp) {
      const double y = pos(x - b.fib_x0);
      F[mu] = scale * std::pow(y, b.fib_p) * std::exp(-b.fib_b * y);
    } else if (x < b.fib_x1) {
      F[mu] = scale * std::pow(b.fib_p / b.fib_b, b.fib_p) * std::exp(-b.fib_p);
    } else {
      const double y = x - b.fib_x1 + xp - b.fib_x0;
      F[mu] = scale * std::pow(y, b.fib_p) * std::exp(-b.fib_b * y);
    }
  }
}

double c_shear_tens(const CommonBlocksCppMicroplane7& b, double s0, double s1) {
  // Rises with c10 at first and levels off towards s1; where c10 * s0 equals s1 it gives s1 / 2.
  return b.c10 * pos(s0) / (1.0 + b.c10 * pos(s0) / s1);
}

void c_shear2(const CommonBlocksCppMicroplane7& b, const Planes sigN, const Planes dEpsL, const Planes dEpsM,
              const Planes sigL0, const Planes sigM0, const Planes ED, double epsV, Planes sigL, Planes sigM) {
  for (int mu = 1; mu <= b.np; ++mu) {
    const double s0 = pos((b.c11 - b.c12 * 0.0003371 * pos(epsV) / b.k1) * b.k1 * ED[mu]);
    const double s1 = b.k1 * b.k2 * ED[mu];
    // Normal compression makes a larger and with it the friction bound. At sigN = 0 this equals
    // the tension bound, so the two branches meet without a jump.
    const double a = pos(s0 - sigN[mu]);
    const double friction = b.c10 * a / (1.0 + b.c10 * a / s1);
    const double tension = c_shear_tens(b, s0, s1);
    const double l = b.creep_decay * sigL0[mu] + ED[mu] * dEpsL[mu];
    const double m = b.creep_decay * sigM0[mu] + ED[mu] * dEpsM[mu];
    const double tau = std::sqrt(l * l + m * m);
    // Without shear there is no direction to scale, and the division by tau below would be 0 / 0.
    if (tau == 0.0) {
      sigL[mu] = sigM[mu] = 0.0;
      continue;
    }
    const double bound = sigN[mu] >= 0.0 ? tension : friction;
    // One factor for both components shortens the shear vector but keeps its direction: l = 3, m =
    // 4 and a bound of 2.5 give tau = 5, f = 0.5 and the stresses 1.5 and 2. Below the bound f is
    // 1.
    const double f = std::min(tau, bound) / tau;
    sigL[mu] = f * l;
    sigM[mu] = f * m;
  }
}

const double kA = 0.707106781187;

}  // namespace

// Gives direction mu of a set of 21, 28 or 37 over half a sphere, opposite directions being
// equivalent. The weights of each set add up to 0.5. Another np, or a mu outside 1..np, returns
// false, and the outputs must then not be used.
bool plane_direction(int np, int mu, double& x, double& y, double& z, double& weight) {
  static const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static const double diagonals[6][3] = {{kA, kA, 0},  {kA, -kA, 0}, {kA, 0, kA},
                                         {kA, 0, -kA}, {0, kA, kA},  {0, kA, -kA}};
  if (mu < 1 || mu > np) return false;
  auto set3 = [&](const double* v) { x = v[0], y = v[1], z = v[2]; };
  if (np == 21) {
    if (mu <= 3) return set3(axes[mu - 1]), weight = 0.0265214244093, true;
    if (mu <= 9) return set3(diagonals[mu - 4]), weight = 0.0199301476312, true;
    const double b = 0.387907304067, c = 0.836095596749;
    // Groups of four place the odd component last, second and first, and the two bits of i flip
    // the signs of y and z. For mu = 15, g = 1 and i = 1, which gives (b, c, -b).
    const int g = (mu - 10) / 4, i = (mu - 10) % 4;
    weight = 0.0250712367487;
    const double s2 = (i & 2) ? -1.0 : 1.0, s3 = (i & 1) ? -1.0 : 1.0;
    if (g == 0)
      x = b, y = s2 * b, z = s3 * c;
    else if (g == 1)
      x = b, y = s2 * c, z = s3 * b;
    else
      x = c, y = s2 * b, z = s3 * b;
    return true;
  }
  if (np == 28) {
    const double d = 0.577350259, e = 0.250562787, f = 0.935113132, g = 0.694746614, h = 0.18615672;
    // Here the signs go to x and y, and z stays positive. For mu = 7, grp = 1 and i = 2, which
    // gives (e, -e, f).
    const int grp = (mu - 1) / 4, i = (mu - 1) % 4;
    const double s1 = (i & 1) ? -1.0 : 1.0, s2 = (i & 2) ? -1.0 : 1.0;
    const double rows[7][3] = {{d, d, d}, {e, e, f}, {e, f, e}, {f, e, e}, {g, g, h}, {g, h, g}, {h, g, g}};
    weight = grp == 0 ? 0.0160714276 : grp <= 3 ? 0.020474473 : 0.0158350505;
    x = s1 * rows[grp][0], y = s2 * rows[grp][1], z = rows[grp][2];
    return true;
  }
  if (np == 37) {
    if (mu <= 3) return set3(axes[mu - 1]), weight = 0.0107238857303, true;
    if (mu <= 9) return set3(diagonals[mu - 4]), weight = 0.0211416095198, true;
    if (mu <= 21) {
      const double p = 0.951077869651, q = 0.308951267775;
      const double rows[12][3] = {{p, q, 0}, {p, -q, 0}, {q, p, 0}, {q, -p, 0}, {p, 0, q}, {p, 0, -q},
                                  {q, 0, p}, {q, 0, -p}, {0, p, q}, {0, p, -q}, {0, q, p}, {0, q, -p}};
      return set3(rows[mu - 10]), weight = 0.00535505590837, true;
    }
    const double s = 0.335154591939, t = 0.88053551831, u = 0.57735026919;
    // Planes 22 to 37 form four groups of four. For mu = 31, i is 1 and the direction is (t, s,
    // -s).
    const int i = (mu - 22) % 4;
    const double s2 = (i & 2) ? -1.0 : 1.0, s3 = (i & 1) ? -1.0 : 1.0;
    if (mu <= 25)
      x = s, y = s2 * s, z = s3 * t;
    else if (mu <= 29)
      x = s, y = s2 * t, z = s3 * s;
    else if (mu <= 33)
      x = t, y = s2 * s, z = s3 * s;
    else
      x = u, y = s2 * u, z = s3 * u;
    weight = mu <= 33 ? 0.0167770909156 : 0.0188482309508;
    return true;
  }
  return false;
}

void inputparams(CommonBlocksCppMicroplane7& b) {
  // Sets the whole parameter set to defaults. M7FMATERIAL_INITIALIZE then overwrites the elastic
  // constants, k1 to k5, c1 to c21 and fc; the fibre shape, deviatoric and creep constants keep
  // the values from here.
  b.e_mod = 25000.0, b.nu = 0.18, b.k1 = 104.0, b.creep_decay = 1.0, b.dt = 0.0;
  b.creep_switch = 0, b.creep_recompute = 0, b.dt_last = 0.0;
  b.creep_scale = 21.0, b.load_age = 245.92, b.creep_span = 180.0, b.fc = 48.0, b.a_c = 7.0, b.cement = 304.34;
  b.w_c = 0.0, b.e28 = 25000.0;
  b.k2 = 110.0, b.k3 = 30.0, b.k4 = 100.0, b.k5 = 0.0001, b.c20 = 1.8, b.c21 = 250.0;
  b.c1_eff = 0.0, b.c2 = 0.176, b.c3 = 4.0, b.c4 = 50.0, b.dev_width = b.dev_height = b.dev_shift = 0.0;
  b.c10 = 0.33, b.c11 = 0.5, b.c12 = 7000.0, b.c15 = 4000.0, b.c13 = 4500.0, b.c14 = 300.0, b.c16 = 60.0;
  b.rate_coef = 0.022, b.c9 = 0.012, b.c5 = 3500.0, b.c7 = 1.0, b.c6 = 20.0, b.c8 = 8.0, b.dev_tanh = 0.012;
  b.dev_c1 = 400.0, b.dev_c2 = 40.0, b.dev_c3 = 13.0, b.dev_c4 = 0.0;
  b.fib_c = 0.0, b.fib_b = 0.3, b.fib_x1 = 3.34, b.fib_x0 = 0.0, b.fib_p = 1.0, b.fib_v = 0.0;
  b.vf_1 = 1.04, b.vf_2 = 55.0, b.vf_3 = 1.04, b.vf_4 = 4.5, b.vf_5 = 2.5, b.vf_6 = 4.5;
  b.c1 = 0.095, b.c1_tanh_a = 35.0, b.c1_tanh_b = 1.7, b.c17 = 1.7, b.c19 = 1000.0, b.c18 = 25.0;
}

void setsystem(CommonBlocksCppMicroplane7& b, int np) {
  std::memset(b.hist0, 0, sizeof b.hist0);
  std::memset(b.hist, 0, sizeof b.hist);
  std::memset(b.N, 0, sizeof b.N);
  std::memset(b.M, 0, sizeof b.M);
  std::memset(b.L, 0, sizeof b.L);
  std::memset(b.W, 0, sizeof b.W);
  // Remembered so that M7FMATERIAL_INITIALIZE rebuilds the directions when np changes.
  b.system_np = np;
  // The generator is the thread's own, so every thread builds the same directions.
  CRand random(20180815u);
  for (int mu = 1; mu <= np; ++mu) {
    double n[3], w;
    // np has to be 21, 28 or 37. For another value the loop ends at once with the tensors and
    // weights still zero.
    if (!plane_direction(np, mu, n[0], n[1], n[2], w)) return;
    // The half-sphere weights sum to 0.5, so W sums to 3. A normal stress s on every plane
    // therefore integrates to s on the diagonal, and dividing the weighted sum by 3 gives the
    // mean.
    b.W[mu] = 6.0 * w;
    double m[3], len = 0.0;
    // Removes the part along n from a random vector to get a tangent m, and draws again if the
    // vector was practically parallel to n, since its length is divided by next.
    do {
      double r[3];
      for (double& v : r) v = random.next() / 32767.0;
      const double rn = r[0] * n[0] + r[1] * n[1] + r[2] * n[2];
      for (int k = 0; k < 3; ++k) m[k] = r[k] - rn * n[k];
      len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    } while (len < 2.220446049250313e-16);
    for (double& v : m) v /= len;
    // The cross product of n and m completes the orthogonal triad; L and M carry the two shear
    // directions of the plane.
    double l[3] = {n[1] * m[2] - n[2] * m[1], n[2] * m[0] - n[0] * m[2], n[0] * m[1] - n[1] * m[0]};
    len = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    for (double& v : l) v /= len;
    auto tensor = [&](double(&q)[7], const double* a) {
      // Symmetric product in the order xx, yy, zz, xy, yz, zx. The halves make the shear entries
      // fit engineering shear strains when projecting and tensor shear stresses when summing.
      q[1] = n[0] * a[0], q[2] = n[1] * a[1], q[3] = n[2] * a[2];
      q[4] = (n[0] * a[1] + n[1] * a[0]) / 2.0;
      q[5] = (n[1] * a[2] + n[2] * a[1]) / 2.0;
      q[6] = (n[2] * a[0] + n[0] * a[2]) / 2.0;
    };
    tensor(b.N[mu], n);
    tensor(b.M[mu], m);
    tensor(b.L[mu], l);
  }
}

void M7f_Creep(CommonBlocksCppMicroplane7& b, double dt) {
  // fc and e28 determine each other: a given fc replaces e28, so 48 gives 4734 * 6.928 = 32798,
  // and with fc = 0 the inverse relation supplies fc. The powers of fc below need it to be
  // positive.
  if (b.fc != 0.0)
    b.e28 = 4734.0 * std::sqrt(b.fc);
  else
    b.fc = b.e28 * b.e28 * 4.462143088791828e-08;
  // Converts seconds to days, and span also takes half of creep_span, so t lies in the middle of
  // the interval. The load age must be positive for the root and the logarithm.
  const double t0 = b.load_age * 1.1574074074074073e-05, span = b.creep_span * 5.787037037037037e-06;
  const double t = t0 + span;
  const double q2 = 185.4 * std::sqrt(b.cement) * std::pow(b.fc, -0.9);
  const double q4 = 20.3 * std::pow(b.a_c, -0.7);
  // Estimated from the strength just when no value is given: fc = 48 leads to 1 / (2.105 + 0.535)
  // = 0.379. The estimate stays in the record.
  if (b.w_c == 0.0) b.w_c = 1.0 / (b.fc / 22.8 + 0.535);
  const double q1 = 600000.0 / b.e28, q3 = 0.29 * q2 * std::pow(b.w_c, 4.0);
  const double r = 1.7 * std::pow(t0, 0.12) + 8.0;
  const double Z = std::log(1.0 + std::pow(span, 0.1)) / std::sqrt(t0);
  const double Qf = 1.0 / (1.21 * std::pow(t0, 4.0 / 9.0) + 0.086 * std::pow(t0, 2.0 / 9.0));
  const double Q = Qf * Z * std::pow(std::pow(Qf, r) + std::pow(Z, r), -1.0 / r);
  const double J = q1 + q2 * Q + q3 * std::log(1.0 + std::pow(span, 0.1)) + q4 * std::log(t / t0);
  const double rate = ((q2 / std::sqrt(t) + q3) * 0.1 / (std::pow(span, 0.9) + span) + q4 / t) * b.creep_scale / q1;
  const double E2 = 1000000.0 / (J * b.creep_scale / q1 - rate * span);
  const double y = E2 * dt * rate * 1e-6;
  if (y >= 100.0) {
    b.creep_decay = 0.0;
    b.e_mod = E2 * 86400.0 / y;
  } else {
    b.creep_decay = std::exp(-y / 86400.0);
    // For small y the quotient would lose accuracy and become 0 / 0 at dt = 0, so the first two
    // terms of its series are used; at y = 0 they give E2.
    b.e_mod = y <= 0.001 ? E2 * (1.0 - y * 5.787037037037037e-06) : E2 * (1.0 - b.creep_decay) * 86400.0 / y;
  }
}

void M7fMaterial(CommonBlocksCppMicroplane7& b, int& flag, const double* eps0, const double* deps, double* sig) {
  flag = 0;
  if (b.dt_last == b.dt) {
    b.creep_recompute = 0;
    b.dt_last = b.dt;
  }
  if (b.creep_switch != 0 && b.creep_recompute != 0) {
    M7f_Creep(b, b.dt);
    b.creep_recompute = 0;
  }
  // Taken after the creep step, because M7f_Creep replaces e_mod and all moduli follow from it.
  const Moduli m = moduli(b);
  const int np = b.np;
  Planes eN0, dN, dL, dM, dD, eD0, eN, sN0, eNt, eNc, sNe, FNp, Ffib, ED, FD, sN, sL0, sM0, sL, sM;
  // The normal strains are needed for both the old state and the increment; for shear the
  // increment is enough, as the old shear stresses come from the history.
  planes(b.N, np).project(eps0, planes(eN0, np));
  planes(b.N, np).project(deps, planes(dN, np));
  planes(b.L, np).project(deps, planes(dL, np));
  planes(b.M, np).project(deps, planes(dM, np));
  const double eV0 = (eps0[0] + eps0[1] + eps0[2]) / 3.0, dV = (deps[0] + deps[1] + deps[2]) / 3.0, eV = eV0 + dV;
  const double sV0 = b.hist0[1];
  const double FV = c_vol(b, m, dV, eV0, sV0, dN, eN0);
  for (int mu = 1; mu <= np; ++mu) {
    dD[mu] = dN[mu] - dV;
    eD0[mu] = eN0[mu] - eV0;
    eN[mu] = eV + eD0[mu] + dD[mu];
    // Each plane owns five entries from 5 * mu - 2 on: normal stress, two shear stresses, and the
    // strains last seen at the tensile and compressive bounds. Plane 1 uses 3 to 7, and entry 1
    // holds the volumetric stress. hist0 is read and hist is written, so repeating the evaluation
    // starts again from the same state.
    sN0[mu] = b.hist0[5 * mu - 2];
    sL0[mu] = b.hist0[5 * mu - 1];
    sM0[mu] = b.hist0[5 * mu];
    eNt[mu] = b.hist0[5 * mu + 1];
    eNc[mu] = b.hist0[5 * mu + 2];
  }
  c_dev(b, m, dD, eD0, eV, ED, FD);
  c_norm_elastic(b, m, eN0, dN, sN0, eNt, eNc, sV0, sNe);
  c_norm(b, m, eN, sV0, FNp);
  c_norm_fib(b, m, eN, Ffib);
  for (int mu = 1; mu <= np; ++mu) {
    const double upper = FNp[mu] + Ffib[mu], lower = FV + FD[mu];
    // Cuts the trial stress to the range between the bounds: a trial of 5 with upper 3 and lower
    // -10 becomes 3. Should the bounds cross, the lower one wins.
    sN[mu] = std::max(lower, std::min(sNe[mu], upper));
    // The strain is recorded when a bound was active; in the next step c_norm_elastic uses it to
    // reduce the stiffness of that plane.
    if (sNe[mu] > upper)
      eNt[mu] = eN[mu];
    else if (sNe[mu] < lower)
      eNc[mu] = eN[mu];
  }
  const double sV = planes(b.W, np).dot(planes(sN, np)) / 3.0;
  // Needs the final normal stresses, since the friction bound depends on them.
  c_shear2(b, sN, dL, dM, sL0, sM0, ED, eV, sL, sM);
  for (int k = 1; k <= 6; ++k) {
    double s = 0.0;
    // Weighted sum over the planes of normal and shear stresses times their tensors, which gives
    // the six stress components in the order used by setsystem.
    for (int mu = 1; mu <= np; ++mu) s += b.W[mu] * (sN[mu] * b.N[mu][k] + sM[mu] * b.M[mu][k] + sL[mu] * b.L[mu][k]);
    sig[k - 1] = s;
  }
  b.hist[1] = sV;
  b.hist[2] = 0.0;
  for (int mu = 1; mu <= np; ++mu) {
    b.hist[5 * mu - 2] = sN[mu];
    b.hist[5 * mu - 1] = sL[mu];
    b.hist[5 * mu] = sM[mu];
    b.hist[5 * mu + 1] = eNt[mu];
    b.hist[5 * mu + 2] = eNc[mu];
  }
  // The two closing entries are not used by the law, but belong to the 5 * np + 4 values copied in
  // and out.
  b.hist[5 * np + 3] = b.hist[5 * np + 4] = 0.0;
}

}  // namespace m7

void M7FMATERIAL_INITIALIZE(m7::CommonBlocksCppMicroplane7*& work_block, int thread, int, int np, double e,
                            double nu, const double* k, double fc, int rate, double, double, double dt,
                            const double* history, const double* c) {
  // The record comes from the thread's scratch storage, so threads do not share it. The caller
  // receives a pointer, not an object to delete.
  m7::CommonBlocksCppMicroplane7& b = zk_basic_scratch<m7::WorkRecord>(m7::kRecordSlot, thread).block;
  work_block = &b;
  if (b.block_ready == 0 || b.system_np != np) {
    // Done before setsystem, as it clears the whole record including block_ready. With an
    // unchanged np the directions are kept and this cost is avoided.
    std::memset(&b, 0, sizeof b);
    m7::setsystem(b, np);
    b.block_ready = 1;
  }
  // Every transfer starts from the defaults: nothing of an earlier material or call stays.
  m7::inputparams(b);
  b.np = np;
  b.e_mod = b.e28 = e;
  b.nu = nu;
  b.k1 = k[0], b.k2 = k[1], b.k3 = k[2], b.k4 = k[3], b.k5 = k[4];
  b.fc = fc;
  // Position i holds the address of the i-th c constant, so c[0] goes to c1 and c[20] to c21; the
  // null at 0 just shifts the count to start at 1.
  double* cs[22] = {nullptr, &b.c1,  &b.c2,  &b.c3,  &b.c4,  &b.c5,  &b.c6,  &b.c7,  &b.c8,  &b.c9,  &b.c10,
                    &b.c11,  &b.c12, &b.c13, &b.c14, &b.c15, &b.c16, &b.c17, &b.c18, &b.c19, &b.c20, &b.c21};
  for (int i = 1; i <= 21; ++i) *cs[i] = c[i - 1];
  b.fib_v = 0.0;
  b.dt_last = 0.0;
  // Creep is active for rate 1 alone. Otherwise the values from inputparams stand: switch off and
  // a decay of 1.
  if (rate == 1) {
    b.creep_switch = 1;
    b.dt = dt;
    b.creep_recompute = 1;
  }
  // 21 planes need 109 values. The caller's array starts at 0 and the record at 1, hence hist0 +
  // 1.
  const int n = 5 * np + 4;
  ZKArraySimple<const double>(history, n).copy_section(0, 0, 0, ZKArraySimple<double>(b.hist0 + 1, n), 0, 0, 0);
}

void M7FMATERIAL_INTERFACE(m7::CommonBlocksCppMicroplane7* work_block, int& flag, const double* eps0,
                           const double* deps, double* sig, const double*) {
  // Evaluates from the history loaded by M7FMATERIAL_INITIALIZE, which must have run first for
  // this record.
  m7::M7fMaterial(*work_block, flag, eps0, deps, sig);
}

void M7FMATERIAL_RECOVER(const m7::CommonBlocksCppMicroplane7* work_block, double* history) {
  // np comes from the record, so the caller's array must have room for 5 * np + 4 values. It is
  // meaningful after M7FMATERIAL_INTERFACE, which writes hist.
  const int n = 5 * work_block->np + 4;
  ZKArraySimple<const double>(work_block->hist + 1, n).copy_section(0, 0, 0, ZKArraySimple<double>(history, n), 0, 0,
                                                                   0);
}

// Nothing to prepare or release here: the record is obtained and set up in M7FMATERIAL_INITIALIZE.
void M7FMATERIAL_SETUP(int, int) {}
void M7FMATERIAL_FREE() {}
