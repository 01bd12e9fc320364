// The tensile-strength reduction law: linear in the compressive stress ratio or a model
// function of it.
#include <algorithm>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLawDetail.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKTensStrengthRedLaw.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_tsl;

double TSRL::operator()(const double&) const { missing(); }

TSRF::TSRF() : fc(-3e7 * zk_plastic::stress_factor()) {}

TSRF::TSRF(int id, const double& fc_, const double& red) : fc(fc_), max_red(red) {
  if (id > 0) function_id.set_ref_id(id, -1);
}

TSRF::TSRF(const TSRF& src) : TSRL(src), function_id(src.function_id), fc(src.fc), max_red(src.max_red) {}

TSRF& TSRF::operator=(const TSRF& src) {
  function_id = src.function_id;
  fc = src.fc;
  max_red = src.max_red;
  return *this;
}

double TSRF::operator()(const double& s) const {
  // The linear law runs on through tension (x < 0), where it raises the factor above 1.
  const double x = s / fc;
  // Only a function past the first place of the model's functions counts as given; the
  // first one leaves the linear law (kept so for the results of existing inputs).
  const double r = static_cast<int>(function_id) > 1 ? model_function(function_id)(x) : 1.0 - (1.0 - max_red) * x;
  return std::max(r, 0.001);
}

int TSRF::set_parameter(CString& name, double& value) {
  const int i = zk_plastic::find_name(name, 6, kTSRFNames);
  if (i < 0) return 0;
  if (i == 0) {
    const int id = static_cast<int>(value);
    if (id <= 0) refuse_integer(id);
    function_id.set_ref_id(id, -1);
  } else if (i <= 4) {
    if (!(value < 0.0)) refuse(503, value);
    fc = value;
  } else {
    if (!(value >= 0.0 && value <= 1.0)) refuse(503, value);
    max_red = value;
  }
  return 1;
}

int TSRF::get_parameter(CString& name, double& value) {
  const int i = zk_plastic::find_name(name, 6, kTSRFNames);
  if (i < 0) return 0;
  value = i == 0 ? function_id.get_ref_id() : i <= 4 ? fc : max_red;
  return 1;
}

void TSRF::write() const {
  zkout << " TENSILE_STRENGTH_RED_FUNCTION " << function_id.get_ref_id() << " FC " << fc
        << " MAX_TENSILE_STRENGTH_RED " << max_red;
}

void TSRF::Serialize(CArchive& ar) {
  function_id.Serialize(ar);
  if (ar.IsStoring())
    ar << fc;
  else
    ar >> fc;
}
