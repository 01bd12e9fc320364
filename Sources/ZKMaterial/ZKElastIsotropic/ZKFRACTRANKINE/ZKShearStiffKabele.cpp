// Kabele's shear retention of fibre-reinforced cementitious composites: the crack plane's
// shear compliance is that of the fibres bridging each crack (bending and shear of the
// fibres over the opening) in series with the elastic material.
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKShearStiffLaw.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLawDetail.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_tsl;

namespace {
// Computes the retained fraction of elastic shear stiffness for two crack directions, adding the
// compliances of fibre shear and fibre bridging to that of the elastic material. The seven
// parameters are reached through field(), whose index order also serves the name table, copying
// and the archive. Stiffnesses of 1e20 stand for rigid parts that add practically no compliance.
constexpr double kTol = 2.220446049250313e-13;
}

KSS::KSS()
    : Gf(1.365e11 * zk_plastic::stress_factor()),
      Ef(2.1e11 * zk_plastic::stress_factor()),
      w0(1e-4 * zk_plastic::length_factor()),
      df(1e-3 * zk_plastic::length_factor()) {}

KSS::KSS(const double& vf, const double& gf, const double& ef, const double& k, const double& w, const double& x,
         const double& d)
    : Vf(vf), Gf(gf), Ef(ef), kappa(k), w0(w), x0(x), df(d) {}

KSS& KSS::operator=(const KSS& src) {
  // The const_cast is needed because field() returns a mutable reference; the source is only read.
  for (int i = 0; i < 7; ++i) field(i) = const_cast<KSS&>(src).field(i);
  return *this;
}

// The order here must match kKSSNames and fixes the archive layout, so moving an entry changes
// both. The index is not checked; callers pass 0 to 6.
double& KSS::field(int i) {
  double* fields[] = {&Vf, &Gf, &Ef, &kappa, &w0, &x0, &df};
  return *fields[i];
}

double KSS::operator()(const double& eps_a, const double& eps_b, const double& l_a, const double& l_b,
                             const double& g) const {
  const double c = kappa * Vf * Gf;
  double s[2], k[2];
  const double eps[2] = {eps_a, eps_b}, l[2] = {l_a, l_b};
  for (int i = 0; i < 2; ++i) {
    // A closed or barely strained crack counts as rigid, which also avoids dividing by zero.
    s[i] = 2.0 * eps[i] > c * kTol ? c / (2.0 * eps[i]) : 1e20;
    k[i] = 1e20;
    if (eps[i] > x0 && x0 >= 0.0) {
      const double w = (eps[i] - x0) * l[i];
      // At w0 the bridging is exhausted. The value 1e-10 is tiny but above kTol, so the sum below
      // is still formed. Testing this first also keeps w0 = 0 away from the division.
      if (w >= w0) {
        k[i] = 1e-10;
      } else {
        // The numerator falls linearly from half of c at zero opening to zero at w0; at w = w0 / 2
        // it is 0.25 c.
        const double n = (0.5 - 0.5 * w / w0) * Vf * kappa * Gf;
        const double d = w * (1.0 + 4.0 * kappa * Gf * w * w / (3.0 * Ef * df * df));
        k[i] = std::fabs(d) > std::fabs(n) * kTol ? n / d : 1e20;
      }
    }
  }
  // The negated test also catches NaN, and prevents division by a vanishing stiffness.
  if (!(k[0] > kTol && k[1] > kTol)) return kTol;
  // The leading 1 is the elastic material. With all parts rigid the result is about 1; if s[0]
  // equals g and the rest is rigid, it is 1 / (1 + 1) = 0.5.
  return 1.0 / (1.0 + g / (k[0] * l[0]) + g / (k[1] * l[1]) + g / s[0] + g / s[1]);
}

int KSS::set_parameter(const CString& name, double& value) {
  const int i = zk_plastic::find_name(name, 7, kKSSNames);
  if (i < 0) return 0;
  // Fraction, shear modulus and diameter must be positive; the rest not negative.
  const bool strict = i == 0 || i == 1 || i == 6;
  // Negating the comparisons makes NaN fail in both cases.
  if (strict ? !(value > 0.0) : !(value >= 0.0)) refuse(503, value);
  field(i) = value;
  return 1;
}

int KSS::get_parameter(const CString& name, double& value) {
  const int i = zk_plastic::find_name(name, 7, kKSSNames);
  if (i < 0) return 0;
  value = field(i);
  return 1;
}

void KSS::write() const {
  zkout << " FIBER_VOLUME_FRACTION " << Vf << " FIBER_SHEAR_MODULUS " << Gf << " FIBER_E_MODULUS " << Ef
        << " FIBER_CROSS_SECTION_FACTOR " << kappa << " COD_0 " << w0 << " X_LOC_TENSION " << x0;
}

void KSS::Serialize(CArchive& ar) {
  for (int i = 0; i < 7; ++i) {
    if (ar.IsStoring())
      ar << field(i);
    else
      ar >> field(i);
  }
}
