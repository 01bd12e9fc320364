// What the wrapper materials share (random fields, temperature-dependent and variable
// properties): a base material of the model that does the mechanics, the names of the
// parameters the wrapper sets into it, and the point operations, passed on to the base
// once the point's values are set into it (prepared_base). Parameter keywords go to the
// base; the wrapper's own set_parameter is never used (303). The wrappers name
// ZKMaterial as the base of their class records.
#pragma once

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"

class ZKParameterWrapperSupport {
 public:
  // T and dT of the point's element (0 without a temperature load).
  static void element_temperature(ZKMaterPoint& point, double& T, double& dT);
  // The model's function with this smart id; null when there is none.
  static const ZKFunction* function(const SId<int, int, ZKFunction>& f);
  // The base material in the calling thread's model (303 when there is none or it is self).
  static ZKMaterial& resolve(const SId<int, int, ZKMaterial>& base, const ZKMaterial* self);
  // Parameter names in the archive: their count, then the names.
  static void serialize_names(CArchive& ar, AO_UM<CString, CString&>& names);
  static void copy_names(AO_UM<CString, CString&>& to, const AO_UM<CString, CString&>& from);
  // Registers the integration-point data name + suffix once per model.
  static void register_point_data(const char* name, const CString& suffix);
};

class ZKParameterWrapperMaterial : public ZKMaterial {
 public:
  SId<int, int, ZKMaterial> base;
  AO_UM<CString, CString&> names;  // 1-based

  int change_parameter(const CString& parameter, CString& value) override;
  int change_parameter(const CString& parameter, int& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int set_parameter(const CString& parameter, double& value) override;

  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override;
  void transform_state(const RM& transformation, ZKMaterPoint& point) const override;
  void calculate_elast_stiff() override {}
  void elast_stiff(RM& D) override;
  void elast_stiff(ZKMaterPoint& point, RM& D) override;
  void calculate_elast_compl() override {}
  void elast_compl(RM& C) override;
  void elast_compl(ZKMaterPoint& point, RM& C) override;
  double get_weight_density(ZKMaterPoint& point) const override;
  double get_young_modulus(ZKMaterPoint& point) const override;
  double get_mu(ZKMaterPoint& point) const override;
  double get_expansion_coeff(ZKMaterPoint& point) const override;
  int get_material_ideal_type() const override;
  void check(ZKFEModel*) override {}

  ZKMaterial& base_material() const { return ZKParameterWrapperSupport::resolve(base, this); }

 protected:
  ZKParameterWrapperMaterial() : ZKMaterial(0, 0) {}
  ZKParameterWrapperMaterial(const ZKParameterWrapperMaterial& src);
  ~ZKParameterWrapperMaterial() override = default;
  ZKParameterWrapperMaterial& operator=(const ZKParameterWrapperMaterial& src);

  // The base material with the point's parameter values set.
  virtual ZKMaterial& prepared_base(ZKMaterPoint& point) const = 0;
};
