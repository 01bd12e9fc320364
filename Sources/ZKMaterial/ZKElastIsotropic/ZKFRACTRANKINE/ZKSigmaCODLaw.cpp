// The linear and Hordijk tension-softening laws, the Hordijk law with an irreversible
// opening, and the secant stiffness every law shares.
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLaw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKSigmaCODLawDetail.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_plastic;
using namespace zk_tsl;

namespace zk_tsl {

// Holds the closed-form softening laws, stress against crack opening, with the checks that the
// other laws also use. The laws build on TSL1, which owns strength and fracture energy; the
// Hordijk variants share one curve function and differ in critical opening and in how stiffness is
// formed. Stiffness is a secant, stress over opening, and must come out positive. Bad parameter
// values raise an input error carrying the value, and a call that a law does not support raises a
// program error.
void refuse(int number, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  throw_zk_in(zkinp, ZKInpFExc, number, text);
}

// The negated test refuses NaN too.
void positive(double v) {
  if (!(v > 0.0)) refuse(503, v);
}

void missing() { throw_zk(ZKException, 303, "0"); }

void check_stiffness(double k) {
  if (!(k > 0.0)) throw_zk(ZKException, 303, "stiff>0.");
}

}  // namespace zk_tsl

namespace {

// The first four names set ft and the last two gf; the code tests i < 4 for this.
constexpr const char* kTSL1Names[] = {"FT", "F_T", "RT", "R_T", "GF", "G_F"};
constexpr const char* kTSL4Names[] = {"RESID_COD"};

// Hordijk's constant (1 + 3^3) exp(-6.93): the bracket vanishes at the critical opening.
constexpr double kHordijkTail = 0.02738402431507105;

}  // namespace

// ---- base ----

void ZKSigmaCODLaw::write() const { missing(); }
void ZKSigmaCODLaw::read() { missing(); }
void ZKSigmaCODLaw::Serialize(CArchive&) { missing(); }
// With this zero stress the base stiffness() comes out as 0 and throws, so a law must override at
// least one of the two.
double ZKSigmaCODLaw::operator()(const double&) const { return 0.0; }

double ZKSigmaCODLaw::stiffness(const double& w) const {
  const double s = std::fabs((*this)(w));
  // Near zero opening the quotient would blow up, so 1e10 times the stress at zero opening is used
  // instead.
  const double k = std::fabs(w) > s * kEps ? s / std::fabs(w) : (*this)(0.0) * 1e10;
  check_stiffness(k);
  return k;
}

// ---- TSL1 ----

TSL1::TSL1() : ft(3e6 * stress_factor()), gf(100.0 * force_factor() / length_factor()) {}

TSL1& TSL1::operator=(const TSL1& src) {
  ZKSigmaCODLaw::operator=(src);
  ft = src.ft;
  gf = src.gf;
  return *this;
}

ZKSigmaCODLaw& TSL1::operator=(ZKSigmaCODLaw& other) {
  // The reference cast throws std::bad_cast if the other law is not a TSL1, before a member has
  // changed.
  const auto& src = dynamic_cast<const TSL1&>(other);
  ft = src.ft;
  gf = src.gf;
  return *this;
}

double TSL1::operator()(const double& w) const {
  // The line reaches zero at 2 gf / ft, which makes the area under it gf. With ft 3e6 and gf 100
  // that is 6.67e-5, and half that opening gives 1.5e6.
  const double d = std::fabs(2.0 * gf) > std::fabs(ft * w) * kEps ? ft - ft * ft * w / (2.0 * gf) : 0.0;
  // The cap at ft covers negative openings, and the floor keeps a small residual stress.
  return std::min(ft, std::max(0.001 * ft, d));
}

double TSL1::maximal_cod() const { return std::fabs(ft) > std::fabs(2.0 * gf) * kEps ? 2.0 * gf / ft : 0.0; }

int TSL1::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 6, kTSL1Names);
  if (i < 0) return 0;
  (i < 4 ? ft : gf) = value;
  positive(value);
  return 1;
}

int TSL1::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 6, kTSL1Names);
  if (i < 0) return 0;
  value = i < 4 ? ft : gf;
  return 1;
}

// Consumes name and value pairs until a word is not in the table, then returns.
void TSL1::read() {
  for (;;) {
    const int i = read_word(6, kTSL1Names);
    if (i < 0) return;
    const double v = read_real();
    (i < 4 ? ft : gf) = v;
    positive(v);
  }
}

void TSL1::write() const { zkout << " Gf " << gf; }

void TSL1::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << ft << gf;
  else
    ar >> ft >> gf;
}

// ---- TSL2 ----

TSL2& TSL2::operator=(const TSL2& src) {
  TSL1::operator=(src);
  return *this;
}

ZKSigmaCODLaw& TSL2::operator=(ZKSigmaCODLaw& other) { return TSL1::operator=(other); }

// For ft 3e6 and gf 100 this gives about 1.71e-4. A negligible ft gives 0, for which hordijk()
// returns the residual.
double TSL2::maximal_cod() const { return ft > gf * kEps ? 5.14 * gf / ft : 0.0; }

double zk_tsl::hordijk(double ft, double w, double wc) {
  // Negative openings, and NaN, give the full strength.
  if (!(w >= 0.0)) return ft;
  // Besides ending the curve, this return keeps wc = 0 from reaching the division.
  if (w >= wc) return 0.001 * ft;
  const double x = w / wc, c = 3.0 * x;
  // Half way, x = 0.5 and c = 1.5, so s is ft * (4.375 * 0.0313 - 0.0137), about 0.123 ft.
  const double s = ft * ((1.0 + c * c * c) * std::exp(-6.93 * x) - kHordijkTail * x);
  return std::max(s, 0.001 * ft);
}

// The qualified call matters: TSL5 overrides maximal_cod() with a possibly larger opening, which
// would stretch this curve.
double TSL2::operator()(const double& w) const { return hordijk(ft, w, TSL2::maximal_cod()); }

// ---- TSL4 ----

TSL4& TSL4::operator=(const TSL4& src) {
  TSL1::operator=(src);
  resid_cod = src.resid_cod;
  return *this;
}

ZKSigmaCODLaw& TSL4::operator=(ZKSigmaCODLaw& other) {
  TSL1::operator=(other);
  // The residual share is copied only from another TSL4; from a different law this one keeps its
  // own.
  if (auto* src = dynamic_cast<TSL4*>(&other)) resid_cod = src->resid_cod;
  return *this;
}

double TSL4::maximal_cod() const { return ft > gf * kEps ? 5.14 * gf / ft : 0.0; }

double TSL4::operator()(const double& w) const { return hordijk(ft, w, maximal_cod()); }

double TSL4::operator()(const double& e, const double& L) const { return (*this)(e * L); }

double TSL4::stiffness(const double& e, const double& L) const {
  const double s = std::fabs((*this)(e, L));
  // The irreversible share is taken off the strain, so unloading does not lead back to the origin.
  // With resid_cod 0.2 and e 0.001 the secant is s / 0.0008; a share of 1 leads to the 1e10 ft
  // branch.
  double x = (1.0 - resid_cod) * e;
  x = x > 0.0 ? x : 0.0;
  const double k = x > s * kEps ? s / x : 1e10 * ft;
  check_stiffness(k);
  return k;
}

int TSL4::set_parameter(const CString& name, double& value) {
  if (find_name(name, 1, kTSL4Names) == 0) {
    resid_cod = value;
    if (!(value >= 0.0 && value <= 1.0)) refuse(503, value);
    return 1;
  }
  return TSL1::set_parameter(name, value);
}

int TSL4::get_parameter(const CString& name, double& value) {
  if (find_name(name, 1, kTSL4Names) == 0) {
    value = resid_cod;
    return 1;
  }
  return TSL1::get_parameter(name, value);
}

void TSL4::write() const {
  TSL1::write();
  zkout << " RESID_COD " << resid_cod;
}

void TSL4::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << ft << gf << resid_cod;
  else
    ar >> ft >> gf >> resid_cod;
}
