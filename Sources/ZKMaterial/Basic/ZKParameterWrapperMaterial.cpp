// What the wrapper materials share: the base material, the element temperatures, the
// parameter names and the point operations passed on to the prepared base.
#include "ZKMaterial/ZKParameterWrapperMaterial.h"

#include "ClassLib/CArchive.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Gives wrapper materials their common plumbing: a base material and functions are found by id in
// the calling thread's model, and operations are forwarded to that base. Operations that take a
// material point go through prepared_base, the others through base_material. The model is read
// from FE_Model_Ptr at call time, so it must be set for the thread beforehand. Without one,
// resolve and register_point_data throw through this helper, while element_temperature and
// function answer with zeros or null.
ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

}  // namespace

// ---- support ----

void ZKParameterWrapperSupport::element_temperature(ZKMaterPoint& point, double& T, double& dT) {
  // Both outputs are set before the model is looked up, so a caller without a model gets 0.0 twice
  // and not stale values.
  T = dT = 0.0;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  const int g = point.get_group_index(), e = point.get_element_index();
  // A mean counts only when the lookup returns 1; after another result, whatever was written to
  // value is dropped for 0.0.
  auto mean = [&](const char* name, int what) -> double {
    double value = 0.0;
    return zk_element_mean_climate(zk_element_climate_attribute(model, name), what, g, e, value) == 1 ? value : 0.0;
  };
  T = mean("ELEM_TOTAL_TEMPERATURE", 0);
  dT = mean("ELEM_TEMPERATURE_INCR", 1);
}

const ZKFunction* ZKParameterWrapperSupport::function(const SId<int, int, ZKFunction>& f) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return nullptr;
  const int i = static_cast<int>(f);
  // Ids are 1-based. With 3 functions, ids 1 to 3 are found, while 0 and 4 give null, which the
  // caller has to test for.
  if (i < 1 || i > model->functions.GetSize()) return nullptr;
  return static_cast<ZKFunction*>(model->functions(i));
}

ZKMaterial& ZKParameterWrapperSupport::resolve(const SId<int, int, ZKMaterial>& base, const ZKMaterial* self) {
  ZKFEModel& model = current_model();
  const int m = static_cast<int>(base);
  ZKMaterial* material = m >= 1 ? model.get_material_ptr(m) : nullptr;
  // A wrapper naming itself as its base would forward calls to itself without end, so it is
  // refused just like an id below 1 or one that has no material.
  if (material == nullptr || material == self) throw_zk(ZKException, 303, "base_material != NULL");
  return *material;
}

void ZKParameterWrapperSupport::serialize_names(CArchive& ar, AO_UM<CString, CString&>& names) {
  if (ar.IsStoring()) {
    ar << static_cast<int>(names.GetSize());
    for (int i = 1; i <= names.GetSize(); ++i) ar << names(i);
    return;
  }
  int n = 0;
  ar >> n;
  // A negative count is taken as an empty list, and the loop below then does nothing. Reading must
  // keep the order of the storing branch, the count first.
  names.SetSize(n > 0 ? n : 0, -1);
  for (int i = 1; i <= n; ++i) ar >> names(i);
}

void ZKParameterWrapperSupport::copy_names(AO_UM<CString, CString&>& to, const AO_UM<CString, CString&>& from) {
  auto& f = const_cast<AO_UM<CString, CString&>&>(from);
  to.SetSize(f.GetSize(), -1);
  for (int i = 1; i <= f.GetSize(); ++i) to(i) = f(i);
}

void ZKParameterWrapperSupport::register_point_data(const char* name, const CString& suffix) {
  ZKFEModel& model = current_model();
  const CString full_name = CString(name) + suffix;
  // A result of 1 or more means the name is already there, so several wrappers with the same
  // suffix register it once.
  if (model.output_register.find_data_attr(full_name.GetString(), "ELEMENT_IPS", -1, 0) >= 1) return;
  int id = -1;
  model.output_register.register_data(
      new ZKElemIntPointDataAttr(full_name, static_cast<ZKDataAttr::Identification>(0),
                                 static_cast<ZKDataAttr::PostProcessingFlag>(2), 1, 1),
      id, nullptr, nullptr, 1);
}

// ---- the wrapper ----

ZKParameterWrapperMaterial::ZKParameterWrapperMaterial(const ZKParameterWrapperMaterial& src)
    : ZKMaterial(src), base(src.base) {
  ZKParameterWrapperSupport::copy_names(names, src.names);
}

ZKParameterWrapperMaterial& ZKParameterWrapperMaterial::operator=(const ZKParameterWrapperMaterial& src) {
  if (&src == this) return *this;
  ZKMaterial::operator=(src);
  base = src.base;
  ZKParameterWrapperSupport::copy_names(names, src.names);
  return *this;
}

int ZKParameterWrapperMaterial::change_parameter(const CString& p, CString& v) {
  return base_material().change_parameter(p, v);
}
int ZKParameterWrapperMaterial::change_parameter(const CString& p, int& v) {
  return base_material().change_parameter(p, v);
}
int ZKParameterWrapperMaterial::change_parameter(const CString& p, double& v) {
  return base_material().change_parameter(p, v);
}
int ZKParameterWrapperMaterial::get_parameter(const CString& p, double& v) {
  return base_material().get_parameter(p, v);
}
// A wrapper that takes input has to override this; reaching it throws, whatever the parameter.
int ZKParameterWrapperMaterial::set_parameter(const CString&, double&) { throw_zk(ZKException, 303, "0"); }

// The point operations ask prepared_base(p) again on every call and keep no reference, so the base
// they use is the one prepared for the point passed in.
void ZKParameterWrapperMaterial::tangent_stiff(ZKMaterPoint& p, RM& D) { prepared_base(p).tangent_stiff(p, D); }
void ZKParameterWrapperMaterial::secant_stiff(ZKMaterPoint& p, RM& D) { prepared_base(p).secant_stiff(p, D); }
void ZKParameterWrapperMaterial::tangent_compl(ZKMaterPoint& p, RM& C) { prepared_base(p).tangent_compl(p, C); }
void ZKParameterWrapperMaterial::secant_compl(ZKMaterPoint& p, RM& C) { prepared_base(p).secant_compl(p, C); }
double ZKParameterWrapperMaterial::calculate_response(const RCV& e, UpdateFlag f, ZKMaterPoint& p, RCV& s) const {
  return prepared_base(p).calculate_response(e, f, p, s);
}
void ZKParameterWrapperMaterial::transform_state(const RM& t, ZKMaterPoint& p) const {
  prepared_base(p).transform_state(t, p);
}
// With no point there is nothing to prepare for, so this overload asks the base material as it
// stands; the one below, given a point, can answer differently.
void ZKParameterWrapperMaterial::elast_stiff(RM& D) { base_material().elast_stiff(D); }
void ZKParameterWrapperMaterial::elast_stiff(ZKMaterPoint& p, RM& D) { prepared_base(p).elast_stiff(p, D); }
void ZKParameterWrapperMaterial::elast_compl(RM& C) { base_material().elast_compl(C); }
void ZKParameterWrapperMaterial::elast_compl(ZKMaterPoint& p, RM& C) { prepared_base(p).elast_compl(p, C); }
double ZKParameterWrapperMaterial::get_weight_density(ZKMaterPoint& p) const {
  return prepared_base(p).get_weight_density(p);
}
double ZKParameterWrapperMaterial::get_young_modulus(ZKMaterPoint& p) const {
  return prepared_base(p).get_young_modulus(p);
}
double ZKParameterWrapperMaterial::get_mu(ZKMaterPoint& p) const { return prepared_base(p).get_mu(p); }
double ZKParameterWrapperMaterial::get_expansion_coeff(ZKMaterPoint& p) const {
  return prepared_base(p).get_expansion_coeff(p);
}
int ZKParameterWrapperMaterial::get_material_ideal_type() const { return base_material().get_material_ideal_type(); }
