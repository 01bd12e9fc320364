// Tension softening given by a model function of the crack strain, stated for a band of
// a characteristic size and stretched to the element's band beyond a localisation strain.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLaw.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLawDetail.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_plastic;
using namespace zk_tsl;

namespace {
// Evaluates softening as ft times a model function of crack strain, with the strain beyond x_loc
// scaled by the ratio of band size to reference size. The function is kept as an id and resolved
// through model_function at each use, a lookup that the shear law by functions shares. The table
// order drives the parameter switch: index 0 is the function, 1 the size, 2 the localisation
// strain, and 3 to 6 spellings of ft.
constexpr const char* kTSL3Names[] = {"TENSION_SOFT_HARD_FUNCTION", "CHAR_SIZE_TENSION", "X_LOC_TENSION",
                                      "FT", "RT", "F_T", "R_T"};
}

TSL3::TSL3() : char_size(0.02 * length_factor()), ft(3e6 * stress_factor()) {}

// In the initialiser list the bracketed names are the parameters, which hide the members of the
// same name.
TSL3::TSL3(int id, const double& char_size, const double& x_loc, const double& ft)
    : char_size(char_size), x_loc(x_loc), ft(ft) {
  function_id.set_ref_id(id, -1);
}

TSL3::TSL3(const TSL3& src)
    : ZKSigmaCODLaw(src), function_id(src.function_id), char_size(src.char_size), x_loc(src.x_loc), ft(src.ft) {}

TSL3& TSL3::operator=(const TSL3& src) {
  function_id = src.function_id;
  char_size = src.char_size;
  x_loc = src.x_loc;
  ft = src.ft;
  return *this;
}

// Throws when there is no model, when the index lies outside 1 to the number of functions, or when
// the slot is empty, so callers can use the reference unchecked. The message carries the id as the
// user gave it, not the index.
const ZKFunction& zk_tsl::model_function(const SId<int, int, ZKFunction>& id) {
  ZKFEModel* model = FE_Model_Ptr.get();
  const int i = static_cast<int>(id);
  if (model == nullptr || i < 1 || i > model->functions.GetSize() || model->functions(i) == nullptr) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", id.get_ref_id());
    throw_zk(ZKException, 303, text);
  }
  return *static_cast<ZKFunction*>(model->functions(i));
}

void zk_tsl::refuse_integer(int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d ", value);
  throw_zk_in(zkinp, ZKInpFExc, 504, text);
}

const ZKFunction& TSL3::user_function() const { return model_function(function_id); }

// The law knows crack strains only: the band size is needed to stretch its function.
double TSL3::operator()(const double&) const { missing(); }

double TSL3::operator()(const double& e, const double& L) const {
  // With x_loc 0.001, char_size 0.02, e 0.002 and L 0.1, x is 0.001 * 5 + 0.001 = 0.006. At x_loc
  // both branches agree, so the curve has no jump there.
  const double x = std::fabs(e) > std::fabs(x_loc) ? (e - x_loc) * L / char_size + x_loc : e;
  // The function gives stress relative to ft; the floor of 0.001 ft keeps the secant stiffness
  // positive.
  return std::max(ft * user_function()(x), 0.001 * ft);
}

double TSL3::stiffness(const double& e, const double& L) const {
  const double s = std::fabs((*this)(e, L));
  // Up to x_loc no crack strain has localised, so the stiffness stays at this nearly rigid value.
  double k = 1e10 * ft;
  // The secant is measured from x_loc, and comparing with s * kEps avoids dividing by a negligible
  // strain.
  if (e > x_loc && std::fabs(e - x_loc) > s * kEps) k = s / std::fabs(e - x_loc);
  check_stiffness(k);
  return k;
}

double TSL3::maximal_cod() const {
  double x0, xl, y0, yl;
  int n;
  user_function().get_data_range(x0, xl, y0, yl, n);
  const double d = xl - x_loc;
  // The strain range past x_loc, times the reference size, is the opening. An end at 0.01 with
  // x_loc 0.001 and size 0.02 gives 0.00018. If x_loc lies outside the range, the whole xl is
  // used.
  return d >= 0.0 && d <= xl ? char_size * d : char_size * xl;
}

int TSL3::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 7, kTSL3Names);
  if (i < 0) return 0;
  switch (i) {
    case 0: {
      // Truncation comes before the check, so a value below 1 is refused.
      const int id = static_cast<int>(value);
      if (id <= 0) refuse_integer(id);
      function_id.set_ref_id(id, -1);
      return 1;
    }
    case 1: positive(value); char_size = value; return 1;
    case 2: if (!(value >= 0.0)) refuse(503, value); x_loc = value; return 1;
    default: positive(value); ft = value; return 1;
  }
}

int TSL3::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 7, kTSL3Names);
  if (i < 0) return 0;
  value = i == 0 ? function_id.get_ref_id() : i == 1 ? char_size : i == 2 ? x_loc : ft;
  return 1;
}

void TSL3::write() const {
  zkout << " TENSION_SOFT_HARD_FUNCTION " << function_id.get_ref_id() << " CHAR_SIZE_TENSION " << char_size
        << " X_LOC_TENSION " << x_loc << " FT " << ft;
}

// The id goes first and the three numbers follow; reading depends on the same order.
void TSL3::Serialize(CArchive& ar) {
  function_id.Serialize(ar);
  if (ar.IsStoring())
    ar << char_size << x_loc << ft;
  else
    ar >> char_size >> x_loc >> ft;
}
