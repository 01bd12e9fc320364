// Two wrapper materials whose parameters follow the analysis: in
// ZKMaterialWithTempDepProperties the base material's parameters are functions of the
// highest temperature a point has reached (and the expansion coefficient the secant of a
// thermal-strain curve over the step); in ZKMaterialWithVariableProperties they are base
// values scaled by a function of the element's age and one of its temperature. The base
// material, another material of the model, does the mechanics.
//
//   MATERIAL ID 2 TYPE "ZKMaterialWithTempDepProperties" BASE 1 PARAM "E" F 3 EPS_T_F 4
//   MATERIAL ID 3 TYPE "ZKMaterialWithVariableProperties" BASE 1 PARAM "E" VALUE 3e4 F_T 5 F_TEMP 6
#pragma once

#include <cstdint>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

// The highest temperature a point has reached.
class ZKPhysicalParameters : public RCVD {
  ZK_DECLARE_OBJECT(ZKPhysicalParameters, RCVD)

 public:
  ZKPhysicalParameters() : RCVD(1) {}
  ZKPhysicalParameters(const ZKPhysicalParameters& src) : RCVD(src) {}
  ~ZKPhysicalParameters() override = default;
  ZKPhysicalParameters& operator=(const ZKPhysicalParameters& src);
  void Serialize(CArchive& ar) override;
  CString description() const override { return "Physical Parameters"; }
  CString item_label(int item) const override;
  unsigned int data_format() const override { return 1; }
};

// What both wrappers share: the base material and the element temperatures.
class ZKParameterWrapperSupport {
 public:
  // T and dT of the point's element (0 without a temperature load).
  static void element_temperature(ZKMaterPoint& point, double& T, double& dT);
  // The model's function with this smart id; null when there is none.
  static const ZKFunction* function(const SId<int, int, ZKFunction>& f);
  static ZKMaterial& resolve(const SId<int, int, ZKMaterial>& base, const ZKMaterial* self);
};

class ZKMaterialWithTempDepProperties : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKMaterialWithTempDepProperties, ZKMaterial)

 public:
  SId<int, int, ZKMaterial> base;
  AO_UM<CString, CString&> names;             // 1-based
  AO<SId<int, int, ZKFunction>> functions;    // 1-based
  double par_a = 0.0;
  SId<int, int, ZKFunction> eps_t_function;
  int32_t total_flag = 0;
  int32_t total_value = 10;

  ZKMaterialWithTempDepProperties();
  ZKMaterialWithTempDepProperties(const ZKMaterialWithTempDepProperties& src);
  ~ZKMaterialWithTempDepProperties() override = default;
  ZKMaterialWithTempDepProperties& operator=(const ZKMaterialWithTempDepProperties& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return "Material with temperature-dependent properties."; }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return 1; }
  CString item_units(int) const override { return "None"; }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 2 * names.GetSize() + 3; }

  void write() const override;
  int read() override;
  void delete_contents() override;
  int change_parameter(const CString& parameter, CString& value) override;
  int change_parameter(const CString& parameter, int& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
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
  void register_output_data(const CString& suffix) const override;
  double get_weight_density(ZKMaterPoint& point) const override;
  double get_young_modulus(ZKMaterPoint& point) const override;
  double get_mu(ZKMaterPoint& point) const override;
  double get_expansion_coeff(ZKMaterPoint& point) const override;
  int get_material_ideal_type() const override;
  void check(ZKFEModel*) override {}
  int set_parameter(const CString& parameter, double& value) override;

  ZKPhysicalParameters& get_physical_params(ZKMaterState& state) const;
  // Sets the parameters for the point's temperature: commit 0 stores T_max, current 1
  // uses the end of the step, 0 its start.
  ZKMaterial& update_temp_dep_params(int commit, ZKMaterPoint& point, int current) const;
  ZKMaterial& base_material() const { return ZKParameterWrapperSupport::resolve(base, this); }
};

class ZKMaterialWithVariableProperties : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKMaterialWithVariableProperties, ZKMaterial)

 public:
  SId<int, int, ZKMaterial> base;
  AO_UM<CString, CString&> names;                  // 1-based
  AO<SId<int, int, ZKFunction>> time_functions;    // 1-based
  AO<SId<int, int, ZKFunction>> temp_functions;    // 1-based
  AB_UM<double, double> values;                    // 1-based

  ZKMaterialWithVariableProperties() : ZKMaterial(0, 0) {}
  ZKMaterialWithVariableProperties(const ZKMaterialWithVariableProperties& src);
  ~ZKMaterialWithVariableProperties() override = default;
  ZKMaterialWithVariableProperties& operator=(const ZKMaterialWithVariableProperties& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return "Material with variable properties."; }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return 1; }
  CString item_units(int) const override { return "None"; }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 4 * names.GetSize() + 1; }

  void write() const override;
  int read() override;
  void delete_contents() override;
  int change_parameter(const CString& parameter, CString& value) override;
  int change_parameter(const CString& parameter, int& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override;
  void transform_state(const RM& transformation, ZKMaterPoint& point) const override;
  void calculate_elast_stiff() override {}
  void elast_stiff(ZKMaterPoint& point, RM& D) override;
  void calculate_elast_compl() override {}
  void elast_compl(ZKMaterPoint& point, RM& C) override;
  void register_output_data(const CString& suffix) const override;
  double get_weight_density(ZKMaterPoint& point) const override;
  double get_young_modulus(ZKMaterPoint& point) const override;
  double get_mu(ZKMaterPoint& point) const override;
  double get_fc(ZKMaterPoint& point) const override;
  double get_ft(ZKMaterPoint& point) const override;
  double get_Gf(ZKMaterPoint& point) const override;
  double get_expansion_coeff(ZKMaterPoint& point) const override;
  double get_damping_alpha_coeff() const override;
  double get_damping_beta_coeff() const override;
  int get_material_ideal_type() const override;
  void check(ZKFEModel*) override {}
  int set_parameter(const CString& parameter, double& value) override;

  // The value of parameter i (1-based) for the point (null: without age and temperature).
  double get_value(int i, ZKFEModel* model, ZKMaterPoint* point) const;
  ZKMaterial& base_material() const { return ZKParameterWrapperSupport::resolve(base, this); }

 private:
  ZKMaterial& set_all(ZKMaterPoint& point) const;
  // Sets only the last parameter with one of the names; the base.
  ZKMaterial& set_one(std::initializer_list<const char*> keys, ZKMaterPoint* point) const;
};
