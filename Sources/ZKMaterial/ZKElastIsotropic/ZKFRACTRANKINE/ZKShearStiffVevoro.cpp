// Vevoro's shear retention: a logarithmic fall of the retained shear stiffness with the
// larger crack strain, flatter for more reinforcement.
#include <algorithm>
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKShearStiffLaw.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLawDetail.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_tsl;

namespace {
// Turns the larger of two crack strains into a shear retention factor between this tolerance and
// 1. The strain is first stretched from the reference size to the element size, then put into a
// logarithm whose coefficients depend on the reinforcement ratio p.
constexpr double kTol = 2.220446049250313e-13;
}

KoSS::KoSS() : char_size(0.02 * zk_plastic::length_factor()) {}

KoSS::KoSS(const double& ratio, const double& size, const double& x) : char_size(size), x_loc(x), p(ratio) {}

KoSS& KoSS::operator=(const KoSS& src) {
  char_size = src.char_size;
  x_loc = src.x_loc;
  p = src.p;
  return *this;
}

double KoSS::operator()(const double& eps_a, const double& eps_b, const double& l_a, const double& l_b,
                              const double&) const {
  // With p held within 0 to 0.02, q runs from -0.005 to 0.015. Over that range 7 + 333 q stays
  // positive and 167 q - 10 negative, so neither divisor can vanish.
  const double q = std::min(std::max(p, 0.0), 0.02) - 0.005;
  double e = std::max(eps_a, eps_b);
  if (std::fabs(e) > std::fabs(x_loc) && char_size > kTol) e = x_loc + (e - x_loc) * std::max(l_a, l_b) / char_size;
  // For p = 0.005, q is 0: a strain of 0.0007 gives ln(0.1) / -10 = 0.23, and 0.007 gives 0. Zero
  // strain gives plus infinity, which the clamp turns into 1.
  const double beta = std::log(1000.0 * e / (7.0 + 333.0 * q)) / (167.0 * q - 10.0);
  // A negative strain makes the logarithm NaN, which std::clamp would pass through.
  if (std::isnan(beta)) return kTol;
  return std::clamp(beta, kTol, 1.0);
}

int KoSS::set_parameter(const CString& name, double& value) {
  const int i = zk_plastic::find_name(name, 3, kKoSSNames);
  if (i < 0) return 0;
  // Only the size must be above zero, as it is a divisor. A p above 0.02 is stored as given and
  // capped on evaluation.
  if (i == 0 ? !(value > 0.0) : !(value >= 0.0)) refuse(503, value);
  (i == 0 ? char_size : i == 1 ? x_loc : p) = value;
  return 1;
}

int KoSS::get_parameter(const CString& name, double& value) {
  const int i = zk_plastic::find_name(name, 3, kKoSSNames);
  if (i < 0) return 0;
  value = i == 0 ? char_size : i == 1 ? x_loc : p;
  return 1;
}

void KoSS::write() const { zkout << " SHEAR_RET_P " << p << " CHAR_SIZE_SHEAR " << char_size << " X_LOC_SHEAR " << x_loc; }

void KoSS::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << p << char_size << x_loc;
  else
    ar >> p >> char_size >> x_loc;
}
