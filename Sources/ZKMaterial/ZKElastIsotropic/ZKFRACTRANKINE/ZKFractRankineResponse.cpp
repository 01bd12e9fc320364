// The smeared-crack response: a secant (total-strain) formulation in which each of three
// orthogonal crack directions carries a crack strain in series with the elastic
// material. Cracks open by the Rankine criterion, soften along the law over the crack
// band of the point, close under compression and reopen on the secant, and rotate with
// the principal strains until the fixed-crack condition freezes them. The working data
// live on the stack of the calling thread, in fixed-size matrices where the matrix
// library is called, so that points do not queue for the allocator (the strain's
// working copy aside).
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterialBasicExc.h"
#include "ZKTensorV/ZKFixedSizeRM.h"
#include "ZKTensorV/ZKTensorModelInfo.h"
#include "ZKFractRankineBlocks.h"

namespace zk_fr_detail {

namespace {

constexpr double kRel = 2.220446049250313e-13;
constexpr double kMinAbs = 2.2250738585072014e-303;
constexpr double kZero = 1e-10;

void assertion(const char* expression) { throw_zk(ZKException, 303, expression); }

}  // namespace

namespace {

// Relative change of a modulus, the plain difference when the old one is negligible.
double relative_change(double old_value, double new_value) {
  const double d = old_value - new_value;
  return std::fabs(d) * kRel >= std::fabs(old_value) ? d : d / old_value;
}

// Strain transformation of the frame M (rows: the local axes), and that of the stress.
}  // namespace

void strain_transform(const RM& M, M6& T) {
  ZKFixedSizeRM<RM, 6, 6> R;
  EEps3D::build_transformation(M, R);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) T[i][j] = R(i + 1, j + 1);
}
// The stress transformation is the inverse transpose of the strain one: for an
// orthogonal frame, normal rows alike, shear rows halved and columns doubled.
void stress_transform(const RM& M, M6& T) {
  strain_transform(M, T);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      if (i >= 3 && j < 3) T[i][j] *= 0.5;
      if (i < 3 && j >= 3) T[i][j] *= 2.0;
    }
}
void apply(const M6& T, const double* x, double* y) {
  for (int i = 0; i < 6; ++i) {
    double s = 0.0;
    for (int j = 0; j < 6; ++j) s += T[i][j] * x[j];
    y[i] = s;
  }
}
void apply(const RM& D, const double* x, double* y) {
  for (int i = 0; i < 6; ++i) {
    double s = 0.0;
    for (int j = 0; j < 6; ++j) s += D(i + 1, j + 1) * x[j];
    y[i] = s;
  }
}
void transpose(const RM& M, RM& Mt) {
  Mt.resize(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Mt(i, j) = M(j, i);
}

// C = D - D (D + dcr)^-1 D and the crack strain e_f = (D + dcr)^-1 D e.
void secant_local_stiff(const CrackParams&, const RM& D, const double* dcr, const double* e, double* ef, M6& C) {
  M6 K;
  double norm = 0.0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      K[i][j] = D(i + 1, j + 1) + (i == j ? dcr[i] : 0.0);
      norm += K[i][j] * K[i][j];
    }
  norm = std::sqrt(norm);
  if (norm < kMinAbs || std::isnan(norm))
    throw_zk(ZKMaterialExtendedAExc, 304);
  // The normal block by cofactors, the shear diagonal by reciprocals.
  M6 Ki = {};
  const double a = K[0][0], b = K[0][1], c = K[0][2], d = K[1][0], f = K[1][1], g = K[1][2], h = K[2][0],
               k = K[2][1], l = K[2][2];
  const double det = a * (f * l - g * k) - b * (d * l - g * h) + c * (d * k - f * h);
  if (std::fabs(det) < kMinAbs) throw_zk(ZKMaterialExtendedAExc, 304);
  Ki[0][0] = (f * l - g * k) / det, Ki[0][1] = (c * k - b * l) / det, Ki[0][2] = (b * g - c * f) / det;
  Ki[1][0] = (g * h - d * l) / det, Ki[1][1] = (a * l - c * h) / det, Ki[1][2] = (c * d - a * g) / det;
  Ki[2][0] = (d * k - f * h) / det, Ki[2][1] = (b * h - a * k) / det, Ki[2][2] = (a * f - b * d) / det;
  for (int i = 3; i < 6; ++i) Ki[i][i] = 1.0 / K[i][i];
  M6 A;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double s = 0.0;
      for (int q = 0; q < 6; ++q) s += Ki[i][q] * D(q + 1, j + 1);
      A[i][j] = s;
    }
  V6 x;
  for (int i = 0; i < 6; ++i) {
    double s = 0.0;
    for (int j = 0; j < 6; ++j) s += A[i][j] * e[j];
    x[i] = s;
  }
  for (int i = 0; i < 6; ++i) ef[i] = x[i];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double s = 0.0;
      for (int q = 0; q < 6; ++q) s += D(i + 1, q + 1) * A[q][j];
      C[i][j] = D(i + 1, j + 1) - s;
    }
}

// Crack band size in direction n (row of the frame).
double band(const CrackParams& p, ZKMaterPoint& point, const RM& M, int i) {
  ZKFixedSizeRM<RCV, 3, 1> n;
  for (int j = 1; j <= 3; ++j) n(j) = M(i, j);
  double L = point.size(n, p.crack_spacing, p.crack_spacing_min);
  // Radial cracks of an axisymmetric ring share the band of one crack; a material left
  // at "3D" takes the model's space.
  const bool out_of_plane = p.ideal_type <= 3 || zk_tensor_model_is_axisymmetric();
  if (out_of_plane && std::fabs(n(3)) > std::sqrt(n(1) * n(1) + n(2) * n(2)) && p.radial_cracks != 0)
    L /= p.radial_cracks;
  return L;
}

int check_cracking_moduli(const CrackParams& p, const double* sa, const double* sb, const RCV& ft,
                          const RCV& efmax, const unsigned* s, bool fixed, double* dcr) {
  int changed = 0;
  for (int i = 0; i < 3; ++i) {
    double c;
    if (sb[i] >= 0.0 && !(s[i] & ZK_FR_CRACKED)) {
      c = dcr[i];
    } else if (sb[i] >= 0.0) {
      const double u = std::clamp(1.0 - p.unload, 0.0, 1.0);
      const double q = u * efmax(i + 1);
      c = q > std::fabs(ft(i + 1)) * kRel ? ft(i + 1) / q : p.ft * 1e10;
    } else {
      c = p.ft * 1e10;
    }
    if (!(c > 0.0)) assertion("dcr_new>0.");
    c = std::max(c, p.E * kRel);
    if (std::fabs(relative_change(dcr[i], c)) > 1e-4) {
      changed = 1;
      if (sa[i] * sb[i] < 0.0) {
        // The average secant over the sign change of the stress.
        const double E = p.E;
        const double k_old = E - E * E / (dcr[i] + E), k_new = E - E * E / (c + E);
        const double de = (std::fabs(sb[i]) + std::fabs(sa[i])) / k_old;
        const double ds = k_new * std::fabs(sb[i]) / k_old + std::fabs(sa[i]);
        const double k = std::fabs(de) > kMinAbs && std::fabs(ds) * kRel < std::fabs(de) ? ds / de : k_old;
        c = E * k / (E - k);
      }
      dcr[i] = c;
      if (!(dcr[i] > 0.0)) assertion("dcr(i)>0.");
    }
  }
  if (fixed) {
    static const int planes[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (int k = 0; k < 3; ++k) {
      const int a = planes[k][0], b = planes[k][1];
      double c = dcr[3 + k];
      if ((s[a] & ZK_FR_CRACKED) || (s[b] & ZK_FR_CRACKED))
        c = std::min(std::min(dcr[a], dcr[b]) * p.shear_factor, dcr[3 + k]);
      if (std::fabs(relative_change(dcr[3 + k], c)) > 1e-4) {
        dcr[3 + k] = c;
        changed = 1;
      }
    }
  }
  return changed;
}

// The crack step of direction i from the point where the strength was reached.
static double fract_strain(const CrackParams& p, const CrackLaw& law, int i, ZKMaterPoint& point, const RM& D,
                    const double* s0, const double* e0, double* sigma, RCV& ft, const RM& M, RCV& efmax,
                    unsigned* s) {
  V6 de0;
  apply(D, e0, de0);
  for (int j = 0; j < 6; ++j) sigma[j] = s0[j] + de0[j];
  double a = sigma[i] - ft(i + 1);
  if (a <= kZero) return 0.0;
  const double L = band(p, point, M, i + 1);
  const double d = D(i + 1, i + 1);
  if (std::fabs(d) <= kRel) return 0.0;
  double previous = 0.0, change = 0.0, def = 0.0;
  for (int k = 0;;) {
    def = a / d;
    change = def - previous;
    const double rel = std::fabs(change) * kRel >= std::fabs(def) ? std::fabs(change) : std::fabs(change) / std::fabs(def);
    if (rel < 0.001 || ++k > 10) break;
    previous = def;
    const double w = (def + efmax(i + 1)) * L;
    ft(i + 1) = std::min(ft(i + 1), law(w));
    ft(i + 1) = std::max(ft(i + 1), p.tension_stiff * p.ft);
    if (law.maximal_cod() < w) s[i] |= ZK_FR_FULLY_OPEN;
    a = sigma[i] - ft(i + 1);
  }
  efmax(i + 1) += def;
  for (int j = 0; j < 6; ++j) sigma[j] -= D(j + 1, i + 1) * def;
  return std::fabs(change) * p.E;
}

// The crack record: per cracked direction its normal, half band, opening, and the
// normal and shear traction on its plane (st is the local stress).
void calculate_crack_attribs(const CrackParams& p, const unsigned* s, const RM& M, const double* ef,
                             const double* st, ZKMaterPoint& point, ZKCrackAttr& attr) {
  int n = 0;
  for (int i = 0; i < 3; ++i) n += (s[i] & ZK_FR_CRACKED) ? 1 : 0;
  attr.set(n, 3);
  static const int shear[3][2] = {{3, 5}, {3, 4}, {4, 5}};
  int c = 0;
  for (int i = 0; i < 3; ++i) {
    if (!(s[i] & ZK_FR_CRACKED)) continue;
    ++c;
    for (int k = 1; k <= 3; ++k) attr.crack_normal(c, k) = M(i + 1, k);
    const double L = band(p, point, M, i + 1);
    attr.crack_size(c) = L / 2.0;
    attr.crack_cod(c) = std::max(0.0, L * ef[i]);
    attr.crack_sigma_n(c) = st[i];
    attr.crack_sigma_t(c) = std::sqrt(st[shear[i][0]] * st[shear[i][0]] + st[shear[i][1]] * st[shear[i][1]]);
    attr.crack_L_t(c) = L;
  }
}

void reset_crack_state(FRS& state, double ft, double shear_factor) {
  state.sigma().zero();
  state.eps().zero();
  state.fracture_strain().zero();
  RM& M = state.transformation();
  M.resize(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) M(i, j) = i == j ? 1.0 : 0.0;
  state.max_fract_strain().resize(3);
  state.moduli().resize(6);
  state.strength().resize(6);
  state.performance() = 0.0;
  state.moduli().zero();
  // The smallest crack strain keeps the first secant modulus ft / strain finite.
  constexpr double kFirstCrackStrain = 1e-10;
  for (int i = 1; i <= 3; ++i) {
    state.status()(i) = ZK_FR_INTACT;
    state.max_fract_strain()(i) = kFirstCrackStrain;
    state.strength()(i) = ft;
    state.moduli()(i) = ft / kFirstCrackStrain;
    if (!(state.moduli()(i) > 0.0)) throw_zk(ZKException, 303, "r_dcr(i) > 0.");
  }
  for (int k = 4; k <= 6; ++k) {
    state.moduli()(k) = state.moduli()(k - 3) * shear_factor;
    state.strength()(k) = ft;
  }
  state.crack_attributes().set(0, 3);
  state.min_crack_strain = 0.0;
}

double crack_response(const CrackParams& p, const CrackLaw& law, const RM& D, const RCV& de, bool update,
                      ZKMaterPoint& point, FRS& state, RCV& out, int thread) {
  // Working copies of the history.
  V6 dcr;
  for (int i = 0; i < 6; ++i) dcr[i] = state.moduli()(i + 1);
  ZKFixedSizeRM<RCV, 6, 1> ft(state.strength().rows());
  ZKFixedSizeRM<RCV, 3, 1> efmax(state.max_fract_strain().rows());
  ft = state.strength();
  efmax = state.max_fract_strain();
  unsigned s[3];
  for (int i = 0; i < 3; ++i) s[i] = static_cast<unsigned>(state.status()(i + 1));
  double result = 0.0;

  for (int i = 0; i < 3; ++i) {
    const bool off = std::fabs(ft(i + 1) - p.ft) > kRel * std::fabs(p.ft);
    if (((s[i] & ZK_FR_INTACT) && off) || ((s[i] & ZK_FR_CRACKED) && ft(i + 1) > p.ft)) {
      ft(i + 1) = p.ft;
      dcr[i] = efmax(i + 1) > 0.0 ? p.ft / efmax(i + 1) : p.ft * 1e10;
      if (!(dcr[i] > 0.0)) assertion("sd.dcr(ii)>0.");
    }
  }
  bool fixed = false;
  if (p.fixed_on == 1) {
    const double smallest = std::min({ft(1), ft(2), ft(3)});
    const double r = p.ft <= smallest * kRel ? 0.0 : smallest / p.ft;
    fixed = r + kRel < p.fixed;
  }
  EEps3D eps = state.eps();
  for (int i = 1; i <= 6; ++i) eps(i) += de(i);

  ZKFixedSizeRM<RM, 3, 3> M;
  V6 e = {};
  M6 Te, Ts;
  if (!fixed) {
    ZKFixedSizeRM<RM, 3, 3> vectors;
    ZKFixedSizeRM<RCV, 3, 1> values;
    eps.princ_vectors_values(vectors, values, thread);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) M(i, j) = vectors(j, i);
    for (int i = 0; i < 3; ++i) e[i] = values(i + 1);
  } else {
    M = state.transformation();
    strain_transform(M, Te);
    V6 g;
    for (int i = 0; i < 6; ++i) g[i] = eps(i + 1);
    apply(Te, g, e);
  }
  stress_transform(M, Ts);
  V6 s_global, s_old;
  for (int i = 0; i < 6; ++i) s_global[i] = state.sigma()(i + 1);
  apply(Ts, s_global, s_old);

  M6 C;
  V6 ef, st;
  secant_local_stiff(p, D, dcr, e, ef, C);
  auto product = [&](const double* x, double* y) {
    for (int i = 0; i < 6; ++i) {
      double sum = 0.0;
      for (int j = 0; j < 6; ++j) sum += C[i][j] * x[j];
      y[i] = sum;
    }
  };
  product(e, st);
  if (check_cracking_moduli(p, s_old, st, ft, efmax, s, fixed, dcr) == 1) {
    secant_local_stiff(p, D, dcr, e, ef, C);
    product(e, st);
  }

  for (int i = 0; i < 3; ++i) {
    if (!(st[i] >= 0.0 && st[i] > ft(i + 1))) continue;
    if (s[i] & ZK_FR_INTACT) s[i] = (s[i] & ~static_cast<unsigned>(ZK_FR_INTACT)) | ZK_FR_CRACKED;
    const double h = st[i] > kZero ? ft(i + 1) / st[i] : 0.0;
    V6 s0, e0, sc;
    for (int j = 0; j < 6; ++j) {
      s0[j] = h * st[j];
      e0[j] = (1.0 - h) * e[j];
    }
    result = fract_strain(p, law, i, point, D, s0, e0, sc, ft, M, efmax, s);
    check_cracking_moduli(p, s0, sc, ft, efmax, s, fixed, dcr);
    secant_local_stiff(p, D, dcr, e, ef, C);
    V6 el;
    for (int j = 0; j < 6; ++j) el[j] = e[j] - ef[j];
    apply(D, el, st);
  }

  V6 g;
  product(e, g);
  double dn = 0.0, nn = 0.0;
  for (int i = 0; i < 6; ++i) {
    dn += (st[i] - g[i]) * (st[i] - g[i]);
    nn += st[i] * st[i];
  }
  dn = std::sqrt(dn);
  nn = std::sqrt(nn);
  if (nn > dn * kRel) result += dn / nn;

  ZKFixedSizeRM<RM, 3, 3> Mt;
  transpose(M, Mt);
  M6 Tb;
  stress_transform(Mt, Tb);
  V6 sg;
  apply(Tb, g, sg);
  out.resize(6);
  for (int i = 0; i < 6; ++i) out(i + 1) = sg[i];
  if (!update) return result;

  for (int i = 1; i <= 6; ++i) {
    state.sigma()(i) = sg[i - 1];
    state.eps()(i) = eps(i);
    state.moduli()(i) = dcr[i - 1];
    state.strength()(i) = ft(i);
  }
  M6 Tf;
  strain_transform(Mt, Tf);
  V6 efg;
  apply(Tf, ef, efg);
  for (int i = 1; i <= 6; ++i) state.fracture_strain()(i) = efg[i - 1];
  state.transformation() = M;
  for (int i = 1; i <= 3; ++i) {
    state.max_fract_strain()(i) = efmax(i);
    state.status()(i) = s[i - 1];
  }
  calculate_crack_attribs(p, s, M, ef, st, point, state.crack_attributes());
  if (result > state.performance()) state.performance() = result;
  return result;
}

void crack_secant_stiff(const CrackParams& p, const RM& D, FRS& state, RM& K) {
  V6 dcr, zero = {}, ef;
  for (int i = 0; i < 6; ++i) dcr[i] = state.moduli()(i + 1);
  M6 C, T;
  secant_local_stiff(p, D, dcr, zero, ef, C);
  strain_transform(state.transformation(), T);
  K.resize(6, 6);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double sum = 0.0;
      for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) sum += T[a][i] * C[a][b] * T[b][j];
      K(i + 1, j + 1) = sum;
    }
}

}  // namespace zk_fr_detail
