// Shear retention and shear strength from model functions of the crack strain, the
// strain stated for a band of a reference size and stretched to the point's size.
#include <algorithm>
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKShearStiffLaw.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLawDetail.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_tsl;

namespace {
// Evaluates shear retention and shear strength by calling user functions of the model at a crack
// strain adjusted for element size. Only the function ids are held, so the functions are looked up
// at each evaluation and must exist in the model by then. This constant is the floor of both
// results and keeps them positive.
constexpr double kTol = 2.220446049250313e-13;
}

// The default reference size is 0.02 scaled by the model's length factor.
SSF::SSF() : char_size(0.02 * zk_plastic::length_factor()) {}

SSF::SSF(const SSF& src)
    : ZKShearStiffLaw(src),
      stiffness_function(src.stiffness_function),
      char_size(src.char_size),
      x_loc(src.x_loc),
      strength_function(src.strength_function) {}

SSF::SSF(int id, const double& size, const double& x) : char_size(size), x_loc(x) {
  stiffness_function.set_ref_id(id, -1);
}

SSF& SSF::operator=(const SSF& src) {
  stiffness_function = src.stiffness_function;
  char_size = src.char_size;
  x_loc = src.x_loc;
  strength_function = src.strength_function;
  return *this;
}

double SSF::operator()(const double& eps_a, const double& eps_b, const double& l_a, const double& l_b,
                             const double&) const {
  // The larger strain governs and brings its own band size along; on a tie the first direction is
  // taken.
  const double e = eps_a >= eps_b ? eps_a : eps_b, L = eps_a >= eps_b ? l_a : l_b;
  // Only the part beyond x_loc is stretched. With x_loc 0.0005, char_size 0.02, e 0.001 and L 0.1,
  // x is 0.0005 + 0.0005 * 5 = 0.003.
  const double x = std::fabs(e) > std::fabs(x_loc) ? x_loc + (e - x_loc) * L / char_size : e;
  return std::max(model_function(stiffness_function)(x), kTol);
}

double SSF::strength(const double& eps_a, const double& eps_b, const double& l_a, const double& l_b) const {
  // Here strain times size decides, not strain alone. With x_loc 0, strains 0.002 over 0.05 and
  // 0.001 over 0.2 give 0.0001 and 0.0002; the second governs, and a char_size of 0.02 makes x
  // 0.01.
  const double x = std::max(std::fabs(eps_a - x_loc) * l_a, std::fabs(eps_b - x_loc) * l_b) / char_size;
  // Without a strength function the floor is returned, before a lookup that would throw.
  if (strength_function.get_ref_id() <= 0) return kTol;
  return std::max(model_function(strength_function)(x), kTol);
}

int SSF::set_parameter(const CString& name, double& value) {
  const int i = zk_plastic::find_name(name, 4, kSSFNames);
  if (i < 0) return 0;
  if (i == 0 || i == 3) {
    // The id arrives as a double and is truncated: 3.9 selects function 3, and 0.5 becomes 0 and
    // is refused.
    const int id = static_cast<int>(value);
    if (id <= 0) refuse_integer(id);
    (i == 0 ? stiffness_function : strength_function).set_ref_id(id, -1);
  } else if (i == 1) {
    positive(value);
    char_size = value;
  } else {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(value >= 0.0)) refuse(503, value);
    x_loc = value;
  }
  return 1;
}

int SSF::get_parameter(const CString& name, double& value) {
  const int i = zk_plastic::find_name(name, 4, kSSFNames);
  if (i < 0) return 0;
  switch (i) {
    case 0: value = stiffness_function.get_ref_id(); break;
    case 1: value = char_size; break;
    case 2: value = x_loc; break;
    default: value = strength_function.get_ref_id(); break;
  }
  return 1;
}

void SSF::write() const {
  zkout << " SHEAR_STIFF_FUNCTION " << stiffness_function.get_ref_id() << " CHAR_SIZE_TENSION " << char_size
        << " X_LOC_SHEAR " << x_loc;
}

void SSF::Serialize(CArchive& ar) {
  stiffness_function.Serialize(ar);
  if (ar.IsStoring())
    ar << char_size << x_loc;
  else
    ar >> char_size >> x_loc;
}
