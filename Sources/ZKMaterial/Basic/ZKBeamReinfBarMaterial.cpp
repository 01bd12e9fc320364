// The reinforcing-bar beam section material: yield strengths, hardening and strain limit.
#include <cmath>

#include "ClassLib/CArchive.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"

// Keeps seven values of a bar material and offers them through the archive, through numbered items
// and through keywords. All these routes, and the assignment, reach the members through field(),
// which maps positions 1 to 7 to them. The base class owns items 1 to 7, so the values here are
// items 8 to 14. The shear check of the concrete beam reads the result through design_f_yd().
ZK_IMPLEMENT_OBJECT(ZKBeamReinfBarMaterial, ZKBeamBaseMaterial, 1)

namespace {

// The three tables run in the order of field(): entry k here belongs to field(k + 1). A value
// inserted in one place only would shift names, units and members against each other.
const char* const kKeywords[7] = {"F_YD", "F_YVD", "E_YD_HARD", "EPS_YD_MAX", "F_YK", "F_YVK", "GAMMA_M"};
const char* const kLabels[7] = {"f_yd", "f_yvd", "e_yd_hard", "eps_yd_max", "f_yk", "f_yvk", "gamma_m"};
const bool kStress[7] = {true, true, true, false, true, true, false};

}  // namespace

ZKBeamReinfBarMaterial::ZKBeamReinfBarMaterial(int n) : ZKBeamBaseMaterial(n) {}

ZKBeamReinfBarMaterial::ZKBeamReinfBarMaterial(const ZKBeamReinfBarMaterial& src) = default;

ZKBeamReinfBarMaterial::~ZKBeamReinfBarMaterial() = default;

ZKBeamReinfBarMaterial& ZKBeamReinfBarMaterial::operator=(const ZKBeamReinfBarMaterial& src) {
  if (this != &src) {
    ZKBeamBaseMaterial::operator=(src);
    for (int k = 1; k <= 7; ++k) *field(k) = *src.field(k);
  }
  return *this;
}

// Casts const away so that one map serves both the const readers and the writers. Null for a
// position outside 1 to 7 is what sends the parameter methods on to the base class.
double* ZKBeamReinfBarMaterial::field(int keyword) const {
  double* const fields[7] = {&const_cast<ZKBeamReinfBarMaterial*>(this)->F_YD,
                             &const_cast<ZKBeamReinfBarMaterial*>(this)->F_YVD,
                             &const_cast<ZKBeamReinfBarMaterial*>(this)->E_YD_HARD,
                             &const_cast<ZKBeamReinfBarMaterial*>(this)->EPS_YD_MAX,
                             &const_cast<ZKBeamReinfBarMaterial*>(this)->F_YK,
                             &const_cast<ZKBeamReinfBarMaterial*>(this)->F_YVK,
                             &const_cast<ZKBeamReinfBarMaterial*>(this)->GAMMA_M};
  return keyword >= 1 && keyword <= 7 ? fields[keyword - 1] : nullptr;
}

// The values are stored without names, so the order of field() is also the archive's order;
// changing it would make older archives load into the wrong members.
void ZKBeamReinfBarMaterial::Serialize(CArchive& ar) {
  ZKBeamBaseMaterial::Serialize(ar);
  // One schema only: no gate.
  for (int k = 1; k <= 7; ++k) {
    if (ar.IsStoring()) ar << *field(k);
    else ar >> *field(k);
  }
}

CString ZKBeamReinfBarMaterial::description() const { return "Beam Elastic Isotropic Material Data For Masonry"; }

CString ZKBeamReinfBarMaterial::item_label(int item) const {
  if (item <= 7) return ZKBeamBaseMaterial::item_label(item);
  return item <= 14 ? CString(kLabels[item - 8]) : CString("Unknown");
}

int ZKBeamReinfBarMaterial::item_type(int item) const { return item <= 7 ? ZKBeamBaseMaterial::item_type(item) : 5; }

CString ZKBeamReinfBarMaterial::item_units(int item) const {
  if (item <= 7) return ZKBeamBaseMaterial::item_units(item);
  if (item > 14) return "Unknown";
  return kStress[item - 8] ? unit_name(ZK_UNITS_STRESS) : CString("None");
}

void* ZKBeamReinfBarMaterial::item_ptr(int item) const {
  if (item <= 7) return ZKBeamBaseMaterial::item_ptr(item);
  // Item 8 is field(1), F_YD, and item 14 is field(7), GAMMA_M.
  return item <= 14 ? field(item - 7) : nullptr;
}

// Returns 1 when the keyword is one of this class; otherwise the base class decides the result.
int ZKBeamReinfBarMaterial::set_parameter(const CString& parameter, double& value) {
  if (double* f = field(find_keyword(parameter, kKeywords, 7))) {
    *f = value;
    return 1;
  }
  return ZKBeamBaseMaterial::set_parameter(parameter, value);
}

int ZKBeamReinfBarMaterial::change_parameter(const CString& parameter, double& value) {
  if (double* f = field(find_keyword(parameter, kKeywords, 7))) {
    *f = value;
    return 1;
  }
  return ZKBeamBaseMaterial::change_parameter(parameter, value);
}

int ZKBeamReinfBarMaterial::get_parameter(const CString& parameter, double& value) {
  if (double* f = field(find_keyword(parameter, kKeywords, 7))) {
    value = *f;
    return 1;
  }
  return ZKBeamBaseMaterial::get_parameter(parameter, value);
}

// A design strength of practically 0 counts as not given and is derived: F_YK = 500 with GAMMA_M =
// 1.15 gives 434.8. A factor of 0 leaves F_YK undivided.
double ZKBeamReinfBarMaterial::design_f_yd() const {
  if (std::fabs(F_YD) > 1e-10) return F_YD;
  return GAMMA_M != 0.0 ? F_YK / GAMMA_M : F_YK;
}
