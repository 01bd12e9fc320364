// The masonry beam section material: its keywords, items, archive form and the design
// values derived for one call.
#include <cmath>

#include "ClassLib/CArchive.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

// Keeps the parameters of a masonry beam section and offers them by keyword, by item number
// (label, type, unit, address) and as an archive record. Items up to 7 and keywords not found here
// go to ZKBeamBaseMaterial. The keyword table, the item table and item_ptr describe the same
// fields by position, so a new parameter has to be entered in step in each of them, in copy_fields
// and in Serialize. The design_ methods return a given design strength, or derive one from the
// characteristic strength and GAMMA_M; they store nothing.
ZK_IMPLEMENT_OBJECT(ZKBeamMasonryMaterial, ZKBeamBaseMaterial, 5)

namespace {

// The values are positions in kKeywords counted from 1, which leaves 0 for a word that is not
// found. F_XD, F_VLT_CONST and F_XK are second names for F_XD_OUTPLANE, F_VLT and F_XK_OUTPLANE.
// K_COUNT has to stay equal to the last keyword.
enum Keyword {
  K_F_D = 1, K_F_VD, K_F_XD_INPLANE, K_F_XD_OUTPLANE, K_F_XD, K_EPS_MU, K_EPS_M, K_ETA, K_LAMBDA, K_F_K, K_F_VK0,
  K_COEFF_F_VK, K_F_VLT, K_F_VLT_CONST, K_F_VLT_COEFF, K_F_XK_INPLANE, K_F_XK_OUTPLANE, K_F_XK, K_R_RATIO, K_GAMMA_M,
  K_STIRRUPS_SPACING, K_STIRRUPS_AREA, K_STIRRUPS_MATERIAL, K_FLEX_DRIFT_COEFF, K_SHEAR_DRIFT_COEFF, K_REL_TOL,
  K_ITER_MAX, K_EPS_SMALL, K_ALPHA_STEP, K_ALPHA_TOL, K_F_VD_I, K_F_B, K_IS_CONFINED, K_COEFF_LAMBDA_C, K_V_RSC,
  K_COUNT = K_V_RSC
};

// Same order as Keyword: a string moved here without its enum entry makes set_own write another
// field.
const char* const kKeywords[K_COUNT] = {
    "F_D",          "F_VD",          "F_XD_INPLANE",     "F_XD_OUTPLANE",     "F_XD",          "EPS_MU",
    "EPS_M",        "ETA",           "LAMBDA",           "F_K",               "F_VK0",         "COEFF_F_VK",
    "F_VLT",        "F_VLT_CONST",   "F_VLT_COEFF",      "F_XK_INPLANE",      "F_XK_OUTPLANE", "F_XK",
    "R_RATIO",      "GAMMA_M",       "STIRRUPS_SPACING", "STIRRUPS_AREA",     "STIRRUPS_MATERIAL",
    "FLEX_DRIFT_COEFF", "SHEAR_DRIFT_COEFF", "REL_TOL",  "ITER_MAX",          "EPS_SMALL",     "ALPHA_STEP",
    "ALPHA_TOL",    "F_VD_I",        "F_B",              "IS_CONFINED",       "COEFF_LAMBDA_C", "V_RSC"};

// Items 8 to 39.
enum Unit { U_STRESS, U_NONE, U_LENGTH, U_AREA, U_FORCE };
// The type tells how the field is stored: 3 is a 32-bit integer, 5 a double. get_parameter casts
// the address from item_ptr by it, so a wrong type reads the wrong bytes.
struct Item {
  const char* label;
  int type;
  Unit unit;
};
// Entry i describes item i + 8: f_vd_i at entry 2 is item 10 and V_rsc at entry 31 is item 39. The
// order has to match the switch in item_ptr.
const Item kItems[32] = {
    {"f_d", 5, U_STRESS},        {"f_vd", 5, U_STRESS},        {"f_vd_i", 5, U_STRESS},
    {"f_xd_inp.", 5, U_STRESS},  {"f_xd_outp.", 5, U_STRESS},  {"eps_mu", 5, U_NONE},
    {"eps_m", 5, U_NONE},        {"eta", 5, U_NONE},           {"lambda", 5, U_NONE},
    {"f_k", 5, U_STRESS},        {"f_vk0", 5, U_STRESS},       {"f_bk", 5, U_STRESS},
    {"coeff_f_vk", 5, U_NONE},   {"f_vlt_cf", 5, U_STRESS},    {"f_vlt_co", 5, U_NONE},
    {"f_xk_inp.", 5, U_STRESS},  {"f_xk_outp.", 5, U_STRESS},  {"r_ratio", 5, U_NONE},
    {"gamma_m", 5, U_NONE},      {"rel_tol", 5, U_NONE},       {"miter", 3, U_NONE},
    {"eps_small", 5, U_NONE},    {"alpha_step", 5, U_NONE},    {"alpha_tol", 5, U_NONE},
    {"flex_drift_coeff", 5, U_NONE}, {"shear_drift_coeff", 5, U_NONE}, {"stirr_spac", 5, U_LENGTH},
    {"A_sw", 5, U_AREA},         {"stirr_mat", 3, U_NONE},     {"lambda_c", 5, U_NONE},
    {"confi", 3, U_NONE},        {"V_rsc", 5, U_FORCE}};

constexpr double kDerive = 1e-10;  // a stored magnitude up to this is derived

// value / gamma; a zero safety factor counts as 1 (no factor) rather than an infinite strength.
double divided(double value, double gamma) { return gamma != 0.0 ? value / gamma : value; }

}  // namespace

ZKBeamMasonryMaterial::ZKBeamMasonryMaterial(int n) : ZKBeamSectionCheckMaterial(n) {}

ZKBeamMasonryMaterial::ZKBeamMasonryMaterial(const ZKBeamMasonryMaterial& src) : ZKBeamSectionCheckMaterial(src) {
  copy_fields(src);
}

ZKBeamMasonryMaterial::~ZKBeamMasonryMaterial() = default;

ZKBeamMasonryMaterial& ZKBeamMasonryMaterial::operator=(const ZKBeamMasonryMaterial& src) {
  if (this != &src) {
    ZKBeamSectionCheckMaterial::operator=(src);
    copy_fields(src);
  }
  return *this;
}

// Shared by the copy constructor and operator=, so both copy the same list. REL_TOL, ITER_MAX,
// EPS_SMALL, ALPHA_STEP, ALPHA_TOL and the two drift coefficients are not in it; only the base
// class call made before it could carry them over.
void ZKBeamMasonryMaterial::copy_fields(const ZKBeamMasonryMaterial& src) {
  F_D = src.F_D;
  F_VD = src.F_VD;
  F_VD_I = src.F_VD_I;
  F_XD_INPLANE = src.F_XD_INPLANE;
  F_XD_OUTPLANE = src.F_XD_OUTPLANE;
  EPS_MU = src.EPS_MU;
  EPS_M = src.EPS_M;
  ETA = src.ETA;
  LAMBDA = src.LAMBDA;
  F_K = src.F_K;
  F_VK0 = src.F_VK0;
  F_B = src.F_B;
  COEFF_F_VK = src.COEFF_F_VK;
  F_VLT = src.F_VLT;
  F_VLT_COEFF = src.F_VLT_COEFF;
  F_XK_INPLANE = src.F_XK_INPLANE;
  F_XK_OUTPLANE = src.F_XK_OUTPLANE;
  R_RATIO = src.R_RATIO;
  GAMMA_M = src.GAMMA_M;
  STIRRUPS_SPACING = src.STIRRUPS_SPACING;
  STIRRUPS_AREA = src.STIRRUPS_AREA;
  STIRRUPS_MATERIAL = src.STIRRUPS_MATERIAL;
  COEFF_LAMBDA_C = src.COEFF_LAMBDA_C;
  IS_CONFINED = src.IS_CONFINED;
  V_RSC = src.V_RSC;
}

// Writes one layout and reads versions 1 to 5, base part first in both directions. The stirrup
// fields are read from version 2 on, COEFF_F_VK from 3, F_VLT_COEFF from 4, and F_VD_I, F_B,
// COEFF_LAMBDA_C, IS_CONFINED and V_RSC from 5.
void ZKBeamMasonryMaterial::Serialize(CArchive& ar) {
  ZKBeamBaseMaterial::Serialize(ar);
  if (ar.IsStoring()) {
    // Reading relies on position alone, so this order has to match the version 5 path below field
    // by field.
    ar << F_D << F_VD << F_VD_I << F_XD_INPLANE << F_XD_OUTPLANE << EPS_MU << EPS_M << ETA << LAMBDA << F_K << F_VK0
       << F_B << COEFF_F_VK << F_VLT << F_VLT_COEFF << F_XK_INPLANE << F_XK_OUTPLANE << R_RATIO << GAMMA_M
       << STIRRUPS_SPACING << STIRRUPS_AREA << COEFF_LAMBDA_C << IS_CONFINED << V_RSC;
    STIRRUPS_MATERIAL.Serialize(ar);
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  const bool v5 = s >= 5;
  // Defaults for fields an older archive lacks, set before reading because the object may already
  // hold other values. With F_VD_I and F_B at 0 the shear check skips its second formula, and 0.2
  // for COEFF_LAMBDA_C equals the fixed dowel factor of building code 2.
  F_VD_I = 0.0;
  F_B = 0.0;
  COEFF_LAMBDA_C = 0.2;
  IS_CONFINED = 0;
  V_RSC = 0.0;
  COEFF_F_VK = 0.4;
  F_VLT_COEFF = 0.0;
  ar >> F_D >> F_VD;
  if (v5) ar >> F_VD_I;
  ar >> F_XD_INPLANE >> F_XD_OUTPLANE >> EPS_MU >> EPS_M >> ETA >> LAMBDA >> F_K >> F_VK0;
  if (v5) ar >> F_B;
  if (s >= 3) ar >> COEFF_F_VK;
  ar >> F_VLT;
  if (s >= 4) ar >> F_VLT_COEFF;
  ar >> F_XK_INPLANE >> F_XK_OUTPLANE >> R_RATIO >> GAMMA_M;
  // A version 1 record ends here, and reading on would consume data that follows it. Zero spacing
  // also switches off the stirrup term in add_shear_from_shear_reinforcement.
  if (s < 2) {
    STIRRUPS_SPACING = 0.0;
    STIRRUPS_AREA = 0.0;
    STIRRUPS_MATERIAL.attach_id(0);
    return;
  }
  ar >> STIRRUPS_SPACING >> STIRRUPS_AREA;
  if (v5) ar >> COEFF_LAMBDA_C >> IS_CONFINED >> V_RSC;
  STIRRUPS_MATERIAL.Serialize(ar);
}

CString ZKBeamMasonryMaterial::description() const { return "Beam Elastic Isotropic Material Data For Masonry"; }

CString ZKBeamMasonryMaterial::item_label(int item) const {
  if (item <= 7) return ZKBeamBaseMaterial::item_label(item);
  return item <= 39 ? CString(kItems[item - 8].label) : CString("Unknown");
}

// Past item 39 the type is still 5 while item_ptr gives a null pointer, so a caller has to test
// the pointer, not the type.
int ZKBeamMasonryMaterial::item_type(int item) const {
  if (item <= 7) return ZKBeamBaseMaterial::item_type(item);
  return item <= 39 ? kItems[item - 8].type : 5;
}

CString ZKBeamMasonryMaterial::item_units(int item) const {
  if (item <= 7) return ZKBeamBaseMaterial::item_units(item);
  if (item > 39) return "Unknown";
  switch (kItems[item - 8].unit) {
    case U_STRESS: return unit_name(ZK_UNITS_STRESS);
    case U_LENGTH: return unit_name(ZK_UNITS_LENGTH);
    case U_AREA: return unit_name(ZK_UNITS_LENGTH) + "^2";
    case U_FORCE: return unit_name(ZK_UNITS_FORCE);
    default: return "None";
  }
}

// Returns the address of the live field with const cast away, so a write through it changes the
// material although the method is const.
void* ZKBeamMasonryMaterial::item_ptr(int item) const {
  auto p = [](const auto& field) { return const_cast<void*>(static_cast<const void*>(&field)); };
  if (item <= 7) return ZKBeamBaseMaterial::item_ptr(item);
  switch (item) {
    case 8: return p(F_D);
    case 9: return p(F_VD);
    case 10: return p(F_VD_I);
    case 11: return p(F_XD_INPLANE);
    case 12: return p(F_XD_OUTPLANE);
    case 13: return p(EPS_MU);
    case 14: return p(EPS_M);
    case 15: return p(ETA);
    case 16: return p(LAMBDA);
    case 17: return p(F_K);
    case 18: return p(F_VK0);
    case 19: return p(F_B);
    case 20: return p(COEFF_F_VK);
    case 21: return p(F_VLT);
    case 22: return p(F_VLT_COEFF);
    case 23: return p(F_XK_INPLANE);
    case 24: return p(F_XK_OUTPLANE);
    case 25: return p(R_RATIO);
    case 26: return p(GAMMA_M);
    case 27: return p(REL_TOL);
    case 28: return p(ITER_MAX);
    case 29: return p(EPS_SMALL);
    case 30: return p(ALPHA_STEP);
    case 31: return p(ALPHA_TOL);
    case 32: return p(FLEX_DRIFT_COEFF);
    case 33: return p(SHEAR_DRIFT_COEFF);
    case 34: return p(STIRRUPS_SPACING);
    case 35: return p(STIRRUPS_AREA);
    case 36:
      // The reference is an object, not a plain number, so its id is copied into
      // stirrups_material_item on each call. Writing through this address changes only that copy;
      // set_own goes through set_ref_id instead.
      stirrups_material_item = STIRRUPS_MATERIAL.get_ref_id();
      return p(stirrups_material_item);
    case 37: return p(COEFF_LAMBDA_C);
    case 38: return p(IS_CONFINED);
    case 39: return p(V_RSC);
    default: return nullptr;
  }
}

// Returns 1 when the keyword belongs to this class and 0 otherwise, which sends the callers on to
// the base class. No range is checked here.
int ZKBeamMasonryMaterial::set_own(const CString& parameter, double value) {
  switch (find_keyword(parameter, kKeywords, K_COUNT)) {
    case K_F_D: F_D = value; return 1;
    case K_F_VD: F_VD = value; return 1;
    case K_F_XD_INPLANE: F_XD_INPLANE = value; return 1;
    case K_F_XD_OUTPLANE:
    case K_F_XD: F_XD_OUTPLANE = value; return 1;
    case K_EPS_MU: EPS_MU = value; return 1;
    case K_EPS_M: EPS_M = value; return 1;
    case K_ETA: ETA = value; return 1;
    case K_LAMBDA: LAMBDA = value; return 1;
    case K_F_K: F_K = value; return 1;
    case K_F_VK0: F_VK0 = value; return 1;
    case K_COEFF_F_VK: COEFF_F_VK = value; return 1;
    case K_F_VLT:
    case K_F_VLT_CONST: F_VLT = value; return 1;
    case K_F_VLT_COEFF: F_VLT_COEFF = value; return 1;
    case K_F_XK_INPLANE: F_XK_INPLANE = value; return 1;
    case K_F_XK_OUTPLANE:
    case K_F_XK: F_XK_OUTPLANE = value; return 1;
    case K_R_RATIO: R_RATIO = value; return 1;
    case K_GAMMA_M: GAMMA_M = value; return 1;
    case K_STIRRUPS_SPACING: STIRRUPS_SPACING = value; return 1;
    case K_STIRRUPS_AREA: STIRRUPS_AREA = value; return 1;
    case K_STIRRUPS_MATERIAL: STIRRUPS_MATERIAL.set_ref_id(zkreal_to_zkint(value), -1); return 1;
    case K_FLEX_DRIFT_COEFF: FLEX_DRIFT_COEFF = value; return 1;
    case K_SHEAR_DRIFT_COEFF: SHEAR_DRIFT_COEFF = value; return 1;
    case K_REL_TOL: REL_TOL = value; return 1;
    case K_ITER_MAX: ITER_MAX = zkreal_to_zkint(value); return 1;
    case K_EPS_SMALL: EPS_SMALL = value; return 1;
    case K_ALPHA_STEP: ALPHA_STEP = value; return 1;
    case K_ALPHA_TOL: ALPHA_TOL = value; return 1;
    case K_F_VD_I: F_VD_I = value; return 1;
    case K_F_B: F_B = value; return 1;
    case K_IS_CONFINED: IS_CONFINED = zkreal_to_zkint(value); return 1;
    case K_COEFF_LAMBDA_C: COEFF_LAMBDA_C = value; return 1;
    case K_V_RSC: V_RSC = value; return 1;
    default: return 0;
  }
}

int ZKBeamMasonryMaterial::set_parameter(const CString& parameter, double& value) {
  if (set_own(parameter, value)) return 1;
  return ZKBeamBaseMaterial::set_parameter(parameter, value);
}

int ZKBeamMasonryMaterial::change_parameter(const CString& parameter, double& value) {
  if (set_own(parameter, value)) return 1;
  return ZKBeamBaseMaterial::change_parameter(parameter, value);
}

// Reads back what is stored: a design strength left at 0 comes back as 0, not as the value
// design_f_d would derive.
int ZKBeamMasonryMaterial::get_parameter(const CString& parameter, double& value) {
  const int k = find_keyword(parameter, kKeywords, K_COUNT);
  if (k == 0) return ZKBeamBaseMaterial::get_parameter(parameter, value);
  switch (k) {
    case K_F_XD: value = F_XD_OUTPLANE; return 1;
    case K_F_VLT_CONST: value = F_VLT; return 1;
    case K_F_XK: value = F_XK_OUTPLANE; return 1;
    case K_STIRRUPS_MATERIAL: value = STIRRUPS_MATERIAL.get_ref_id(); return 1;
    default: break;
  }
  // The remaining keywords name an item of their own: find it by the stored field.
  static const int kItemOfKeyword[K_COUNT + 1] = {
      0,  8,  9,  11, 12, 12, 13, 14, 15, 16, 17, 18, 20, 21, 21, 22, 23, 24,
      24, 25, 26, 34, 35, 36, 32, 33, 27, 28, 29, 30, 31, 10, 19, 38, 37, 39};
  // Slot 0 of the table is a filler because keywords count from 1. The two numberings differ by no
  // fixed offset: LAMBDA, keyword 9, is item 16, but F_VD_I, keyword 31, is item 10.
  const int item = kItemOfKeyword[k];
  if (item_type(item) == 3)
    value = *static_cast<const int32_t*>(item_ptr(item));
  else
    value = *static_cast<const double*>(item_ptr(item));
  return 1;
}

// With F_D = 0, F_K = 6 and GAMMA_M = 2 the result is 3, and with GAMMA_M = 0 it is 6. A given F_D
// is returned as it is, sign included and without GAMMA_M.
double ZKBeamMasonryMaterial::design_f_d() const {
  return std::fabs(F_D) <= kDerive ? divided(F_K, GAMMA_M) : F_D;
}

double ZKBeamMasonryMaterial::design_f_xd_inplane() const {
  return std::fabs(F_XD_INPLANE) <= kDerive ? divided(F_XK_INPLANE, GAMMA_M) : F_XD_INPLANE;
}

// Decided apart from the in-plane strength, so one direction can be given while the other is
// derived.
double ZKBeamMasonryMaterial::design_f_xd_outplane() const {
  return std::fabs(F_XD_OUTPLANE) <= kDerive ? divided(F_XK_OUTPLANE, GAMMA_M) : F_XD_OUTPLANE;
}
