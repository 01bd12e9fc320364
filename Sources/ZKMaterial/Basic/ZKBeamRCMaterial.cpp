// The reinforced-concrete beam section material: keywords, items, archive form and the
// chord-rotation capacity of its drift limits.
#include <algorithm>
#include <cmath>

#include "ClassLib/CArchive.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamDriftRule.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

// Keeps the parameters of a reinforced-concrete beam section and supplies the drift limits with a
// chord-rotation capacity factor. A keyword is turned into an item number through kItemOf, and the
// item number into the address of a field through item_ptr, so reading and writing by keyword
// share one path. Items up to 7 and unknown keywords go to ZKBeamBaseMaterial. For drift checks,
// drift_limits_rc computes the factor from the section, the end forces and the stirrups, and
// scales both drift coefficients with it before it calls drift_limits_with.
ZK_IMPLEMENT_OBJECT(ZKBeamRCMaterial, ZKBeamBaseMaterial, 2)

namespace {

constexpr int kKeywordCount = 30;
// Parallel to kItemOf: the string at index i sets the item at index i there, so a keyword has to
// be inserted at the same place in both. F_CTD and F_CTK are second names for the out-of-plane
// strengths and share items 11 and 19 with them.
const char* const kKeywords[kKeywordCount] = {
    "F_CD",         "F_CVD",         "F_CTD_INPLANE",    "F_CTD_OUTPLANE",   "F_CTD",          "EPS_CU",
    "EPS_C",        "ETA",           "LAMBDA",           "F_CK",             "F_CVK",          "F_CTK_INPLANE",
    "F_CTK_OUTPLANE", "F_CTK",       "GAMMA_M",          "FLEX_DRIFT_COEFF", "SHEAR_DRIFT_COEFF", "REL_TOL",
    "ITER_MAX",     "EPS_SMALL",     "ALPHA_STEP",       "ALPHA_TOL",        "STIRRUPS_SPACING", "STIRRUPS_AREA",
    "STIRRUPS_MATERIAL", "STIRRUPS_K_I", "STIRRUPS_NI_1", "STIRRUPS_EFFECTIVE_DEPTH", "STIRRUPS_C_RD_C",
    "STIRRUPS_NI_MIN"};
// The item each keyword sets.
const int kItemOf[kKeywordCount] = {8,  9,  10, 11, 11, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20,
                                    26, 27, 21, 22, 23, 24, 25, 28, 29, 30, 31, 32, 33, 34, 35};
// The one item that set_own may not write through item_ptr, because its address is that of a copy.
constexpr int kStirrupItem = 30;

enum Unit { U_STRESS, U_NONE, U_LENGTH, U_AREA };
struct Item {
  // Header text for the item; positions in kItems, not labels, connect an item with its field.
  const char* label;
  // 3 marks a 32-bit integer and 5 a double. Both set_own and get_parameter cast the field address
  // by this number, so a wrong entry would also write the wrong number of bytes.
  int type;
  Unit unit;
};
// Entry i describes item i + 8, from f_cd as item 8 to ni_min as item 35. The upper bound 35 is
// repeated in item_label, item_type and item_units and has to grow with the table.
const Item kItems[28] = {
    {"f_cd", 5, U_STRESS},       {"f_cvd", 5, U_STRESS},     {"f_ctd_inp.", 5, U_STRESS}, {"f_ctd_outp", 5, U_STRESS},
    {"eps_cu", 5, U_NONE},       {"eps_c", 5, U_NONE},       {"eta", 5, U_NONE},          {"lambda", 5, U_NONE},
    {"f_ck", 5, U_STRESS},       {"f_cvk", 5, U_STRESS},     {"f_ctk_inp.", 5, U_STRESS}, {"f_ctk_outp", 5, U_STRESS},
    {"gamma_m", 5, U_NONE},      {"rel_tol", 5, U_NONE},     {"miter", 3, U_NONE},        {"eps_small", 5, U_NONE},
    {"alpha_step", 5, U_NONE},   {"alpha_tol", 5, U_NONE},   {"flex_coeff", 5, U_NONE},   {"shear_coef", 5, U_NONE},
    {"stirr_spac", 5, U_LENGTH}, {"A_sw", 5, U_AREA},        {"stirr_mat", 3, U_NONE},    {"k_I", 5, U_NONE},
    {"ni_1", 5, U_NONE},         {"e_depth", 5, U_LENGTH},   {"C_Rd_c", 5, U_NONE},       {"ni_min", 5, U_STRESS}};

constexpr double kRel = 2.220446049250313e-13;

}  // namespace

ZKBeamRCMaterial::ZKBeamRCMaterial(int n) : ZKBeamSectionCheckMaterial(n) {}

ZKBeamRCMaterial::ZKBeamRCMaterial(const ZKBeamRCMaterial& src) : ZKBeamSectionCheckMaterial(src) { copy_fields(src); }

ZKBeamRCMaterial::~ZKBeamRCMaterial() = default;

ZKBeamRCMaterial& ZKBeamRCMaterial::operator=(const ZKBeamRCMaterial& src) {
  if (this != &src) {
    ZKBeamSectionCheckMaterial::operator=(src);
    copy_fields(src);
  }
  return *this;
}

// Called after the base class part has been copied, by the constructor as well as by operator=.
// The drift coefficients and the iteration settings from REL_TOL to ALPHA_TOL are not listed here.
void ZKBeamRCMaterial::copy_fields(const ZKBeamRCMaterial& src) {
  F_CD = src.F_CD;
  F_CVD = src.F_CVD;
  F_CTD_INPLANE = src.F_CTD_INPLANE;
  F_CTD_OUTPLANE = src.F_CTD_OUTPLANE;
  EPS_CU = src.EPS_CU;
  EPS_C = src.EPS_C;
  ETA = src.ETA;
  LAMBDA = src.LAMBDA;
  F_CK = src.F_CK;
  F_CVK = src.F_CVK;
  F_CTK_INPLANE = src.F_CTK_INPLANE;
  F_CTK_OUTPLANE = src.F_CTK_OUTPLANE;
  GAMMA_M = src.GAMMA_M;
  STIRRUPS_SPACING = src.STIRRUPS_SPACING;
  STIRRUPS_AREA = src.STIRRUPS_AREA;
  STIRRUPS_MATERIAL = src.STIRRUPS_MATERIAL;
  STIRRUPS_K_I = src.STIRRUPS_K_I;
  STIRRUPS_NI_1 = src.STIRRUPS_NI_1;
  STIRRUPS_EFFECTIVE_DEPTH = src.STIRRUPS_EFFECTIVE_DEPTH;
  STIRRUPS_C_RD_C = src.STIRRUPS_C_RD_C;
  STIRRUPS_NI_MIN = src.STIRRUPS_NI_MIN;
}

// Storing uses the version 2 layout; loading accepts version 1 too, which holds the concrete
// fields up to GAMMA_M and no stirrup data.
void ZKBeamRCMaterial::Serialize(CArchive& ar) {
  ZKBeamBaseMaterial::Serialize(ar);
  if (ar.IsStoring()) {
    ar << F_CD << F_CVD << F_CTD_INPLANE << F_CTD_OUTPLANE << EPS_CU << EPS_C << ETA << LAMBDA << F_CK << F_CVK
       << F_CTK_INPLANE << F_CTK_OUTPLANE << GAMMA_M << STIRRUPS_K_I << STIRRUPS_SPACING << STIRRUPS_AREA;
    // The material reference sits between STIRRUPS_AREA and STIRRUPS_NI_1, so the numbers cannot
    // be joined into one run without changing the layout. STIRRUPS_K_I comes before the spacing
    // here, unlike in the item order.
    STIRRUPS_MATERIAL.Serialize(ar);
    ar << STIRRUPS_NI_1 << STIRRUPS_EFFECTIVE_DEPTH << STIRRUPS_C_RD_C << STIRRUPS_NI_MIN;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> F_CD >> F_CVD >> F_CTD_INPLANE >> F_CTD_OUTPLANE >> EPS_CU >> EPS_C >> ETA >> LAMBDA >> F_CK >> F_CVK >>
      F_CTK_INPLANE >> F_CTK_OUTPLANE >> GAMMA_M;
  // Every stirrup field is set, since the object may hold values from before the load. Zero area
  // and spacing give rho = 0 in drift_capacity_factor, so such a material has no confinement.
  if (s < 2) {
    STIRRUPS_K_I = 0.15;
    STIRRUPS_SPACING = STIRRUPS_AREA = STIRRUPS_NI_1 = STIRRUPS_EFFECTIVE_DEPTH = STIRRUPS_C_RD_C =
        STIRRUPS_NI_MIN = 0.0;
    STIRRUPS_MATERIAL.attach_id(0);
    return;
  }
  ar >> STIRRUPS_K_I >> STIRRUPS_SPACING >> STIRRUPS_AREA;
  STIRRUPS_MATERIAL.Serialize(ar);
  ar >> STIRRUPS_NI_1 >> STIRRUPS_EFFECTIVE_DEPTH >> STIRRUPS_C_RD_C >> STIRRUPS_NI_MIN;
}

CString ZKBeamRCMaterial::description() const { return "Beam Elastic Isotropic Material Data For RC"; }

CString ZKBeamRCMaterial::item_label(int item) const {
  if (item <= 7) return ZKBeamBaseMaterial::item_label(item);
  return item <= 35 ? CString(kItems[item - 8].label) : CString("Unknown");
}

// An item past 35 is reported as a double although item_ptr has no address for it.
int ZKBeamRCMaterial::item_type(int item) const {
  if (item <= 7) return ZKBeamBaseMaterial::item_type(item);
  return item <= 35 ? kItems[item - 8].type : 5;
}

CString ZKBeamRCMaterial::item_units(int item) const {
  if (item <= 7) return ZKBeamBaseMaterial::item_units(item);
  if (item > 35) return "Unknown";
  switch (kItems[item - 8].unit) {
    case U_STRESS: return unit_name(ZK_UNITS_STRESS);
    case U_LENGTH: return unit_name(ZK_UNITS_LENGTH);
    case U_AREA: return unit_name(ZK_UNITS_LENGTH) + "^2";
    default: return "None";
  }
}

void* ZKBeamRCMaterial::item_ptr(int item) const {
  auto p = [](const auto& field) { return const_cast<void*>(static_cast<const void*>(&field)); };
  if (item <= 7) return ZKBeamBaseMaterial::item_ptr(item);
  // Holds items 8 to 21 in order, all doubles: item 8 is F_CD and item 21, entry 13, is REL_TOL.
  // ITER_MAX, item 22, is an integer and cannot join the array. The array is local, but the
  // address handed out is that of the field itself.
  const double* reals[] = {&F_CD,  &F_CVD, &F_CTD_INPLANE, &F_CTD_OUTPLANE, &EPS_CU, &EPS_C, &ETA,
                           &LAMBDA, &F_CK, &F_CVK,         &F_CTK_INPLANE,  &F_CTK_OUTPLANE, &GAMMA_M,
                           &REL_TOL};
  if (item <= 21) return p(*reals[item - 8]);
  switch (item) {
    case 22: return p(ITER_MAX);
    case 23: return p(EPS_SMALL);
    case 24: return p(ALPHA_STEP);
    case 25: return p(ALPHA_TOL);
    case 26: return p(FLEX_DRIFT_COEFF);
    case 27: return p(SHEAR_DRIFT_COEFF);
    case 28: return p(STIRRUPS_SPACING);
    case 29: return p(STIRRUPS_AREA);
    case 30:
      // Refreshed on each call, so get_parameter sees the current id. A pointer kept from an
      // earlier call shows a later change of the reference only after item_ptr is called again.
      stirrups_material_item = STIRRUPS_MATERIAL.get_ref_id();
      return p(stirrups_material_item);
    case 31: return p(STIRRUPS_K_I);
    case 32: return p(STIRRUPS_NI_1);
    case 33: return p(STIRRUPS_EFFECTIVE_DEPTH);
    case 34: return p(STIRRUPS_C_RD_C);
    case 35: return p(STIRRUPS_NI_MIN);
    default: return nullptr;
  }
}

// Finds the field by item number instead of a switch over the keywords. For example ITER_MAX is
// keyword 19, kItemOf[18] is 22, and type 3 sends the value through zkreal_to_zkint. Returns 0
// only for a keyword not in the table.
int ZKBeamRCMaterial::set_own(const CString& parameter, double value) {
  const int k = find_keyword(parameter, kKeywords, kKeywordCount);
  if (k == 0) return 0;
  const int item = kItemOf[k - 1];
  if (item == kStirrupItem)
    STIRRUPS_MATERIAL.set_ref_id(zkreal_to_zkint(value), -1);
  else if (item_type(item) == 3)
    *static_cast<int32_t*>(item_ptr(item)) = zkreal_to_zkint(value);
  else
    *static_cast<double*>(item_ptr(item)) = value;
  return 1;
}

// The base class is asked only after set_own has refused the keyword, so a name known to both is
// taken here.
int ZKBeamRCMaterial::set_parameter(const CString& parameter, double& value) {
  if (set_own(parameter, value)) return 1;
  return ZKBeamBaseMaterial::set_parameter(parameter, value);
}

int ZKBeamRCMaterial::change_parameter(const CString& parameter, double& value) {
  if (set_own(parameter, value)) return 1;
  return ZKBeamBaseMaterial::change_parameter(parameter, value);
}

int ZKBeamRCMaterial::get_parameter(const CString& parameter, double& value) {
  const int k = find_keyword(parameter, kKeywords, kKeywordCount);
  if (k == 0) return ZKBeamBaseMaterial::get_parameter(parameter, value);
  const int item = kItemOf[k - 1];
  // The stirrup material needs no case of its own when reading: item 30 has type 3 and item_ptr
  // has just refreshed its copy.
  if (item_type(item) == 3)
    value = *static_cast<const int32_t*>(item_ptr(item));
  else
    value = *static_cast<const double*>(item_ptr(item));
  return 1;
}

// Multiplies four terms, for slenderness, confinement, axial force and concrete strength. The
// forces are counted from 1: axial force at 1, shear pairs at 2 and 8, moment pairs at 5 and 11.
double ZKBeamRCMaterial::drift_capacity_factor(ZKFEModel* model, const ZKBeamGeometry* geometry, const RCV& f,
                                               double length) const {
  // Magnitudes are compared, so strengths stored as negative numbers work as well, and one of the
  // two is enough.
  const double f_c = std::max(std::fabs(F_CD), std::fabs(F_CK));
  const double b = geometry ? geometry->width : 0.0, h = geometry ? geometry->height : 0.0;
  // Without a concrete strength or a section the capacity formula has no meaning: no factor.
  if (!(f_c > 0.0) || !(b > 0.0) || !(h > 0.0)) return 1.0;
  // Stays 0 without a model, with an index outside the list or with a material of another class;
  // the confinement term is then 25 to the power 0, which is 1.
  double f_yw = 0.0;
  if (model) {
    const int index = std::abs(static_cast<int>(STIRRUPS_MATERIAL));
    if (index >= 1 && index <= model->materials.GetSize())
      if (const auto* bars = dynamic_cast<const ZKBeamReinfBarMaterial*>(static_cast<ZKMaterial*>(model->materials(index))))
        f_yw = std::fabs(bars->F_YD);
  }
  // The shear span of the end that carries the larger moment, where the member's chord
  // rotation capacity is reached; never below half the length, that of a member framed at
  // both ends. An end whose moment was cut to next to nothing (a section without bars has
  // no bending resistance) would otherwise give a span of zero and a member that fails at
  // any drift, decided by the rounding of that moment.
  auto shear_span = [&](int v, int m) {
    // Both components are combined, so bending about two axes gives one span. Without a shear
    // force to divide by, the span is taken as 1.
    const double V = std::hypot(f(v), f(v + 1)), M = std::hypot(f(m), f(m + 1));
    return V > kRel * M ? M / V : 1.0;
  };
  // End moments of 60 and 30 with a shear of 20 give spans of 3 and 1.5; with length 4 the lower
  // bound is 2, so L_V = 3.
  const double L_V = std::max({shear_span(2, 5), shear_span(8, 11), std::fabs(length) / 2.0});
  // The sign is dropped, so tension lowers the factor as much as compression. Only the first end's
  // axial force is used.
  const double nu = std::fabs(f(1)) / (h * b * f_c);
  const double s = STIRRUPS_SPACING;
  // Share of the section the stirrups confine: s = 0.1, h = 0.5 and b = 0.3 give 0.9 * 0.833 * 0.9
  // = 0.675.
  const double alpha = (1.0 - 0.5 * s / h) * (1.0 - 0.5 * s / b) * (1.0 - b * b / (6.0 * h * b));
  // No stirrups (no area or no spacing): no confinement.
  const double rho = (STIRRUPS_AREA > 1e-10 && s > 1e-10) ? STIRRUPS_AREA / (s * b) : 0.0;
  // The power of f_c is an empirical term in MPa.
  const double f_c_mpa = model ? ZKFEModel::convert_units(f_c, model->units[ZK_UNITS_STRESS].id, 2, ZK_UNITS_STRESS, 1)
                               : f_c;
  // With L_V / h = 6, alpha * rho * f_yw / f_c = 0.045, nu = 0.2 and 20 MPa the terms are about
  // 1.87, 1.16, 0.79 and 1.96, together about 3.34. The first three use ratios, so they do not
  // depend on the model's units.
  return std::pow(L_V / h, 0.35) * std::pow(25.0, alpha * rho * f_yw / f_c) * std::pow(0.3, nu) *
         std::pow(f_c_mpa, 0.225);
}

// The factor is computed before drift_limits_with receives the same forces by non-const reference.
// When no displacements are read it stays 1 and the plain coefficients are passed on.
unsigned int ZKBeamRCMaterial::drift_limits_rc(ZKFEModel* model, const RCV& d1, const RCV& d2, double length,
                                               const ZKBeamGeometry* geometry, RCV& forces, RCV* ultimate_first,
                                               RCV* ultimate_second, unsigned int status,
                                               unsigned int history) const {
  // The capacity factor only where a limit is compared with the drift.
  const double O =
      zk_beam_drift::reads_displacements(status, history) ? drift_capacity_factor(model, geometry, forces, length) : 1.0;
  return drift_limits_with(d1, d2, length, forces, ultimate_first, ultimate_second, status, history,
                           O * SHEAR_DRIFT_COEFF, O * FLEX_DRIFT_COEFF);
}
