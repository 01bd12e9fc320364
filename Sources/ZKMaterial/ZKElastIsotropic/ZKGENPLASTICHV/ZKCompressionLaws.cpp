// The five compression laws of concrete: values, slopes, parameter checks, input,
// listing and archive form.
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKCompressionLaws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_plastic;

namespace {

// Being noreturn, it ends the calling check at once. The %g text gives the message at most six
// significant digits of the refused number.
[[noreturn]] void refuse(int number, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  throw_zk_in(zkinp, ZKInpFExc, number, text);
}
// The test is negated so that NaN is refused together with zero and positive values.
void negative(double v) {
  if (!(v < 0.0)) refuse(503, v);
}
// Unlike negative, this lets zero pass. CSL4 needs that for kappa_loc, where zero means the size
// scaling starts at the first strain.
void not_positive(double v) {
  if (v > 0.0) refuse(503, v);
}
void positive(double v) {
  if (!(v > 0.0)) refuse(503, v);
}
// Both ends are allowed. With r = 0 the 1 % floor of common_bounds takes over, and with r = 1 the
// strength stays at fc.
void ratio(double v) {
  if (!(v >= 0.0 && v <= 1.0)) refuse(504, v);
}

// The bounds every law ends with: at least 1 % of fc, never stronger than fc.
double common_bounds(double s, double fc) { return std::max(std::min(s, 0.01 * fc), fc); }

// Stands in for the forms a law does not offer. Because it cannot return, functions with a double
// result may consist of this call alone.
[[noreturn]] void missing() { throw_zk(ZKException, 303, "0"); }

constexpr const char* kFc[] = {"R_C", "RC", "F_C", "FC"};
// The position of a name decides its field: 0 to 3 are fc, 4 and 5 wd, 6 Lmin, 7 r. The setter,
// getter and reader of CSL1 rely on these numbers, so a new name must not shift them.
constexpr const char* kCSL1Names[] = {"R_C", "RC", "F_C", "FC", "W_D", "WD", "CRUSH_BAND_MIN", "FC_RES"};
constexpr const char* kCSL2Names[] = {"R_C", "RC",  "F_C", "FC", "F_BP", "FBP", "W_BP", "WBP", "W_D", "WD",
                                      "CRUSH_BAND_MIN", "FC_RES"};
// CSL3 searches this table after that of CSL1, so it holds just the additional names: the first
// four mean fc0, the last two eps_cp.
constexpr const char* kCSL3Names[] = {"RC0", "FC0", "R_C0", "F_C0", "EPS_C", "EPS_CP"};
// The switches of CSL4 use these positions as case labels. The four spellings of fc sit at 4 to 7
// and are caught by the default branch.
constexpr const char* kCSL4Names[] = {"COMP_SOFT_HARD_FUNCTION", "FC_REDUCTION_FUNCTION", "CHAR_SIZE_COMP",
                                      "X_LOC_COMP", "FC", "RC", "F_C", "R_C", "CRUSH_BAND_MIN", "FC_RES"};
// From position 8 on, the names must keep the order of the field arrays in the setter and getter
// of CSL5, which are indexed with the position less 8.
constexpr const char* kCSL5Names[] = {"F_C",    "FC",     "R_C",            "RC",        "RC0",
                                      "FC0",    "R_C0",   "F_C0",           "EPS_VP",    "SOFT_T",
                                      "CHAR_SIZE_COMP", "X_LOC_COMP"};

// Reads keyword-value pairs of table into set until a word that is none of them.
template <class Set>
void read_pairs(int n, const char* const* table, Set set) {
  for (;;) {
    const int i = read_word(n, table);
    if (i < 0) return;
    double v = read_real();
    set(table[i], v);
  }
}

}  // namespace

// ---- base ----

void ZKSigmaWcLaw::write() const { missing(); }
void ZKSigmaWcLaw::read() { missing(); }
void ZKSigmaWcLaw::Serialize(CArchive&, int) { missing(); }

// ---- CSL1 ----

CSL1::CSL1() : fc(-3e7 * stress_factor()), wd(-5e-4 * length_factor()) {}

// The strength falls linearly from fc at w = 0 to zero at wd, but not below the residual share r.
// With fc = -30, wd = -0.0005 and r = 0.01, w = -0.00025 gives -15, while w = -0.001 gives lin =
// 30 and so the residual -0.3. Strengths are negative, hence std::min picks the stronger one.
double CSL1::operator()(const double& w) const {
  const double lin = std::fabs(wd) > kEps * std::fabs(fc) ? fc - fc * w / wd : 0.0;
  return common_bounds(std::min(fc * r, lin), fc);
}

// The slope is constant on the falling line, -60000 for fc = -30 and wd = -0.0005, and zero from
// wd on or once the residual strength governs.
double CSL1::derivative(const double& w) const {
  if (std::fabs(w) >= std::fabs(wd)) return 0.0;
  const double lin = std::fabs(wd) > kEps * std::fabs(fc) ? fc - fc * w / wd : 0.0;
  if (std::fabs(lin) <= std::fabs(fc) * r) return 0.0;
  return -fc / wd;
}

// Turns the strain into a displacement over the size L. The size is bounded first and written back
// through the reference, so the caller goes on with the bounded one.
double CSL1::operator()(const double& kappa, double& L) const {
  L = bounded(L);
  return (*this)(L * kappa);
}

double CSL1::derivative(const double& kappa, double& L) const {
  L = bounded(L);
  return derivative(L * kappa);
}

// Returns 0 for a name that is not its own, which lets CSL3 try its own table next, and 1 when the
// value was taken. A refused value leaves by exception.
int CSL1::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 8, kCSL1Names);
  if (i < 0) return 0;
  if (i < 4) {
    fc = value;
    negative(value);
  } else if (i < 6) {
    wd = value;
    negative(value);
  } else if (i == 6) {
    Lmin = value;
    if (value < 0.0) refuse(503, value);
  } else {
    ratio(value);
    r = value;
  }
  return 1;
}

int CSL1::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 8, kCSL1Names);
  if (i < 0) return 0;
  value = i < 4 ? fc : i < 6 ? wd : i == 6 ? Lmin : r;
  return 1;
}

void CSL1::read() {
  read_pairs(8, kCSL1Names, [this](const char* name, double& v) {
    if (find_name(name, 8, kCSL1Names) == 6)
      Lmin = v;  // the input accepts any smallest size
    else
      set_parameter(name, v);
  });
}

void CSL1::write() const {
  zkout << "FC " << fc << " WD " << wd << " CRUSH_BAND_MIN " << Lmin << " FC_RES " << r;
}

// The stored order is part of the archive format. Lmin was added with version 2 and r with version
// 3, so both directions must test the same version numbers.
void CSL1::Serialize(CArchive& ar, int version) {
  if (ar.IsStoring()) {
    ar << fc << wd;
    if (version >= 2) ar << Lmin;
    if (version >= 3) ar << r;
    return;
  }
  ar >> fc >> wd;
  // Set before the versioned reads, so an older archive loads with no smallest size and a residual
  // strength of 1 %, whatever the object held before.
  Lmin = 0.0;
  r = 0.01;
  if (version >= 2) ar >> Lmin;
  if (version >= 3) ar >> r;
}

// ---- CSL2 ----

CSL2::CSL2() : fc(-3e7 * stress_factor()), wd(-5e-4 * length_factor()) {}

// One clearly negative coordinate is enough to make the law bilinear; with neither given, value
// and slope come from a temporary linear CSL1.
bool CSL2::has_break_point() const { return fbp <= -kEps || wbp <= -kEps; }

double CSL2::operator()(const double& w) const {
  if (!has_break_point()) return CSL1(fc, wd)(w);
  double lin;
  if (w >= wbp)
    lin = std::fabs(wbp) > kEps * std::fabs(fc - fbp) ? fc - (fc - fbp) * w / wbp : 0.0;
  else
    lin = std::fabs(wd - wbp) > kEps * std::fabs(fbp) ? fbp - (w - wbp) * fbp / (wd - wbp) : 0.0;
  return common_bounds(std::min(fc * r, lin), fc);
}

double CSL2::derivative(const double& w) const {
  if (!has_break_point()) return CSL1(fc, wd).derivative(w);
  if (w < wbp) return std::fabs(wd - wbp) > kEps * std::fabs(fbp) ? -fbp / (wd - wbp) : 0.0;
  return std::fabs(wbp) > kEps * std::fabs(fc - fbp) ? -(fc - fbp) / wbp : 0.0;
}

// The caller's size is used as it is.
double CSL2::operator()(const double& kappa, double& L) const { return (*this)(L * kappa); }
double CSL2::derivative(const double& kappa, double& L) const { return derivative(L * kappa); }

int CSL2::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 12, kCSL2Names);
  if (i < 0) return 0;
  double* fields[] = {&fc, &fc, &fc, &fc, &fbp, &fbp, &wbp, &wbp, &wd, &wd, &Lmin};
  // FC_RES has to return here: the pointer table above ends at position 10, and a ratio is checked
  // differently from the negative quantities.
  if (i == 11) {
    ratio(value);
    r = value;
    return 1;
  }
  *fields[i] = value;
  // Position 10 is the smallest size, where zero is allowed; the other fields in the table must be
  // strictly negative.
  if (i == 10) {
    if (value < 0.0) refuse(503, value);
  } else {
    negative(value);
  }
  return 1;
}

int CSL2::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 12, kCSL2Names);
  if (i < 0) return 0;
  const double fields[] = {fc, fc, fc, fc, fbp, fbp, wbp, wbp, wd, wd, Lmin, r};
  value = fields[i];
  return 1;
}

void CSL2::read() {
  read_pairs(12, kCSL2Names, [this](const char* name, double& v) {
    if (find_name(name, 12, kCSL2Names) == 10)
      Lmin = v;
    else
      set_parameter(name, v);
  });
}

void CSL2::write() const {
  zkout << "FC " << fc << " WD " << wd << " FBP " << fbp << " WBP " << wbp << " CRUSH_BAND_MIN " << Lmin
        << " FC_RES " << r;
}

// The break point is stored with its displacement before its strength, unlike in the listing. Lmin
// and r arrive together with version 3, whereas CSL1 has Lmin from version 2 on.
void CSL2::Serialize(CArchive& ar, int version) {
  if (ar.IsStoring()) {
    ar << fc << wd << wbp << fbp;
    if (version >= 3) ar << Lmin << r;
    return;
  }
  ar >> fc >> wd >> wbp >> fbp;
  Lmin = 0.0;
  r = 0.01;
  if (version >= 3) ar >> Lmin >> r;
}

// ---- CSL3 ----

CSL3::CSL3() : fc0(0.25 * fc), eps_cp(fc * 3.3333333333333335e-11) {}

// Hardening follows an ellipse in strain from fc0 to fc at eps_cp; softening is linear in
// displacement, with L applied just to the strain beyond the peak. For fc = -30, fc0 = -7.5 and
// eps_cp = -0.001, kappa = -0.0005 gives about -26.99. With L = 0.1 and wd = -0.0005, kappa =
// -0.002 gives -24.
double CSL3::operator()(const double& kappa, double& L) const {
  L = bounded(L);
  if (kappa > -kEps) return fc0;
  double s;
  if (kappa > eps_cp + kEps) {
    const double d = kappa - eps_cp;
    s = eps_cp * eps_cp > kEps * d * d ? fc0 + (fc - fc0) * std::sqrt(1.0 - d * d / (eps_cp * eps_cp)) : fc;
  } else {
    const double lin = std::fabs(wd) > kEps * std::fabs(fc) ? fc - (kappa - eps_cp) * L * fc / wd : 0.0;
    s = std::min(fc * r, lin);
  }
  return common_bounds(s, fc);
}

double CSL3::derivative(const double& kappa, double& L) const {
  L = bounded(L);
  // The ellipse starts with a vertical tangent, so a large finite number replaces the infinite
  // slope and keeps the division below away from a zero root.
  if (kappa > -kEps) return 1e20;
  if (kappa > eps_cp + kEps) {
    const double d = kappa - eps_cp;
    if (!(eps_cp * eps_cp > kEps * d * d)) return 1e20;
    return (fc - fc0) * (eps_cp - kappa) / (eps_cp * eps_cp * std::sqrt(1.0 - d * d / (eps_cp * eps_cp)));
  }
  if (!(std::fabs(wd) > kEps * std::fabs(fc))) return 0.0;
  const double lin = fc - (kappa - eps_cp) * L * fc / wd;
  // Strengths are negative, so lin above fc * r means the residual strength governs and the curve
  // is flat. Otherwise fc = -30, L = 0.1 and wd = -0.0005 give -6000.
  return lin > fc * r ? 0.0 : -fc * L / wd;
}

// The peak is given as a strain, so this law cannot be evaluated from a displacement alone; the
// form with L is needed.
double CSL3::operator()(const double&) const { missing(); }
double CSL3::derivative(const double&) const { missing(); }

// The inherited names are tried first, and fc0 and eps_cp are reached when CSL1 returns 0.
int CSL3::set_parameter(const CString& name, double& value) {
  if (CSL1::set_parameter(name, value) != 0) return 1;
  const int i = find_name(name, 6, kCSL3Names);
  if (i < 0) return 0;
  if (i < 4) {
    fc0 = value;
    negative(value);
  } else {
    eps_cp = value;
    negative(value);
  }
  return 1;
}

int CSL3::get_parameter(const CString& name, double& value) {
  if (CSL1::get_parameter(name, value) != 0) return 1;
  const int i = find_name(name, 6, kCSL3Names);
  if (i < 0) return 0;
  value = i < 4 ? fc0 : eps_cp;
  return 1;
}

void CSL3::write() const {
  CSL1::write();
  zkout << " " << "F_C0" << " " << fc0 << " " << "EPS_C" << " " << eps_cp;
}

// The part of CSL1 comes first and alone depends on the version; fc0 and eps_cp follow in every
// archive.
void CSL3::Serialize(CArchive& ar, int version) {
  CSL1::Serialize(ar, version);
  if (ar.IsStoring())
    ar << fc0 << eps_cp;
  else
    ar >> fc0 >> eps_cp;
}

// ---- CSL4 ----

CSL4::CSL4() : Lc(0.15 * length_factor()), fc(100.0 * force_factor() / length_factor()) {}

// Keeps just the function's id; user_function looks up the function itself at evaluation.
CSL4::CSL4(int function_id, double Lc_, double kappa_loc_, double fc_) : Lc(Lc_), kappa_loc(kappa_loc_), fc(fc_) {
  function.set_ref_id(function_id, -1);
}

// A new field has to be added here and in the assignment below, since both list the fields by
// hand.
CSL4::CSL4(const CSL4& src)
    : ZKSigmaWcLaw(src),
      function(src.function),
      reduction_function(src.reduction_function),
      Lc(src.Lc),
      kappa_loc(src.kappa_loc),
      fc(src.fc),
      Lmin(src.Lmin),
      r(src.r) {}

CSL4& CSL4::operator=(const CSL4& src) {
  function = src.function;
  reduction_function = src.reduction_function;
  Lc = src.Lc;
  kappa_loc = src.kappa_loc;
  fc = src.fc;
  Lmin = src.Lmin;
  r = src.r;
  return *this;
}

// Resolves the reference at each evaluation. Positions count from 1; without a model, with a
// position outside the list or with an empty place it throws, so callers may use the result
// unchecked.
const ZKFunction& CSL4::user_function() const {
  ZKFEModel* model = FE_Model_Ptr.get();
  const int i = static_cast<int>(function);
  if (model == nullptr || i < 1 || i > model->functions.GetSize() || model->functions(i) == nullptr) {
    // The library's own 303 is the strength message of another material.
    throw_zk(ZKException, 303, "compression law function defined in the model");
  }
  return *static_cast<ZKFunction*>(model->functions(i));
}

// Strain up to kappa_loc is used as it is, and the part beyond it is scaled by L / Lc. With
// kappa_loc = -0.001, Lc = 0.15 and L = 0.3, kappa = -0.002 becomes -0.003.
double CSL4::argument(double kappa, double L) const {
  return std::fabs(kappa) > std::fabs(kappa_loc) ? (kappa - kappa_loc) * L / Lc + kappa_loc : kappa;
}

// The function gives a factor on fc, held at or above the residual share and 1 %. There is no cap
// at fc: for fc = -30 a factor of 1.2 gives -36, so the function can describe hardening beyond fc.
double CSL4::operator()(const double& kappa, double& L) const {
  if (L < Lmin) L = Lmin;
  const double u = user_function()(argument(kappa, L));
  return std::min(std::min(fc * r, fc * u), 0.01 * fc);
}

double CSL4::derivative(const double& kappa, double& L) const {
  if (L < Lmin) L = Lmin;
  const double x = argument(kappa, L);
  const ZKFunction& f = user_function();
  const double u = f(x);
  // With negative strengths, greater means weaker: one of the two lower bounds then governs and
  // the strength is constant.
  if (fc * u > fc * r || fc * u > 0.01 * fc) return 0.0;
  return fc * f.df_dx(x);
}

double CSL4::operator()(const double&) const { missing(); }
double CSL4::derivative(const double&) const { missing(); }

int CSL4::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 10, kCSL4Names);
  if (i < 0) return 0;
  switch (i) {
    case 0:
    case 1: {
      // Rounds to the nearest integer, so an id that arrives as 6.9999999 is still 7.
      const int id = static_cast<int>(std::lround(value));
      if (id <= 0) refuse(504, value);
      (i == 0 ? function : reduction_function).set_ref_id(id, -1);
      return 1;
    }
    case 2: positive(value); Lc = value; return 1;
    case 3: not_positive(value); kappa_loc = value; return 1;
    case 8: if (value < 0.0) refuse(504, value); Lmin = value; return 1;
    case 9: ratio(value); r = value; return 1;
    default: negative(value); fc = value; return 1;
  }
}

int CSL4::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 10, kCSL4Names);
  if (i < 0) return 0;
  switch (i) {
    case 0: value = function.get_ref_id(); return 1;
    case 1: value = reduction_function.get_ref_id(); return 1;
    case 2: value = Lc; return 1;
    case 3: value = kappa_loc; return 1;
    case 8: value = Lmin; return 1;
    case 9: value = r; return 1;
    default: value = fc; return 1;
  }
}

void CSL4::write() const {
  zkout << " " << "COMP_SOFT_HARD_FUNCTION" << " " << function.get_ref_id() << " " << "CHAR_SIZE_COMP" << " " << Lc
        << " " << "X_LOC_COMP" << " " << kappa_loc << " " << "FC" << " " << fc << " " << "FC_REDUCTION_FUNCTION"
        << " " << reduction_function.get_ref_id() << " " << "CRUSH_BAND_MIN" << " " << Lmin << " " << "FC_RES"
        << " " << r;
}

// The reduction function is left out here; GP3D2_3Pu::Serialize archives the one of its law. Lmin
// and r follow the same versions as in CSL1.
void CSL4::Serialize(CArchive& ar, int version) {
  function.Serialize(ar);
  if (ar.IsStoring()) {
    ar << Lc << kappa_loc << fc;
    if (version >= 2) ar << Lmin;
    if (version >= 3) ar << r;
    return;
  }
  ar >> Lc >> kappa_loc >> fc;
  Lmin = 0.0;
  r = 0.01;
  if (version >= 2) ar >> Lmin;
  if (version >= 3) ar >> r;
}

// ---- CSL5 ----

CSL5::CSL5() : fc(-3e7 * stress_factor()), fc0(0.25 * fc), Lc(0.15 * length_factor()) {}

// Same scaling as in CSL4, but strains are positive in this law, so no absolute values are needed.
double CSL5::argument(double kappa, double L) const {
  return kappa > kappa_loc ? (kappa - kappa_loc) * L / Lc + kappa_loc : kappa;
}

double CSL5::operator()(const double& kappa, double& L) const {
  const double a = argument(kappa, L);
  if (a < kEps) return fc0;
  double s;
  if (a >= eps_vp - kEps) {
    // This reduces to (a - eps_vp) / t, so t is the strain past the peak at which half of fc is
    // left. With eps_vp = 0.001, t = 0.002 and a = 0.005, q is 2 and fc = -30 drops to -6.
    const double q = (a / eps_vp - 1.0) / ((eps_vp + t) / eps_vp - 1.0);
    s = fc / (1.0 + q * q);
  } else {
    const double d = a - eps_vp;
    s = eps_vp * eps_vp > kEps * d * d ? fc0 + (fc - fc0) * std::sqrt(1.0 - d * d / (eps_vp * eps_vp)) : fc;
  }
  return common_bounds(s, fc);
}

double CSL5::derivative(const double& kappa, double& L) const {
  const double a = argument(kappa, L);
  if (a < kEps) return 1e20;
  if (a >= eps_vp - kEps) {
    const double d = a / eps_vp - 1.0, g = (eps_vp + t) / eps_vp - 1.0, e = d * d / (g * g) + 1.0;
    return -2.0 * d * fc / (e * e * g * g * a);
  }
  const double d = a - eps_vp;
  if (!(eps_vp * eps_vp > kEps * d * d)) return 1e20;
  return (fc - fc0) * (eps_vp - a) / (eps_vp * eps_vp * std::sqrt(1.0 - d * d / (eps_vp * eps_vp)));
}

double CSL5::operator()(const double&) const { missing(); }
double CSL5::derivative(const double&) const { missing(); }

int CSL5::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 12, kCSL5Names);
  if (i < 0) return 0;
  if (i < 4) {
    fc = value;
    negative(value);
  } else if (i < 8) {
    fc0 = value;
    negative(value);
  } else {
    // Unlike the two strengths, these four must be strictly positive, kappa_loc included, in
    // contrast to CSL4 where it may not be positive.
    double* fields[] = {&eps_vp, &t, &Lc, &kappa_loc};
    *fields[i - 8] = value;
    positive(value);
  }
  return 1;
}

int CSL5::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 12, kCSL5Names);
  if (i < 0) return 0;
  const double fields[] = {eps_vp, t, Lc, kappa_loc};
  value = i < 4 ? fc : i < 8 ? fc0 : fields[i - 8];
  return 1;
}

void CSL5::write() const {
  zkout << " " << "F_C" << " " << fc << " " << "F_C0" << " " << fc0 << " " << "EPS_VP" << " " << eps_vp << " "
        << "SOFT_T" << " " << t << " " << "CHAR_SIZE_COMP" << " " << Lc << " " << "X_LOC_COMP" << " " << kappa_loc;
}

// The version is ignored: the six fields are stored in one fixed order, so a further field would
// need a version test here.
void CSL5::Serialize(CArchive& ar, int) {
  if (ar.IsStoring())
    ar << fc << fc0 << eps_vp << t << Lc << kappa_loc;
  else
    ar >> fc >> fc0 >> eps_vp >> t >> Lc >> kappa_loc;
}
