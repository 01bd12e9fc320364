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
#include "ZKMaterial/ZKParameterWrapperMaterial.h"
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

class ZKMaterialWithTempDepProperties : public ZKParameterWrapperMaterial {
  ZK_DECLARE_OBJECT(ZKMaterialWithTempDepProperties, ZKMaterial)

 public:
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
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  // A general elastic base first moves its stored stress to the new stiffness.
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override;
  void register_output_data(const CString& suffix) const override;

  ZKPhysicalParameters& get_physical_params(ZKMaterState& state) const;
  // Sets the parameters for the point's temperature: commit 0 stores T_max, current 1
  // uses the end of the step, 0 its start.
  ZKMaterial& update_temp_dep_params(int commit, ZKMaterPoint& point, int current) const;

 protected:
  ZKMaterial& prepared_base(ZKMaterPoint& point) const override { return update_temp_dep_params(1, point, 1); }
};

class ZKMaterialWithVariableProperties : public ZKParameterWrapperMaterial {
  ZK_DECLARE_OBJECT(ZKMaterialWithVariableProperties, ZKMaterial)

 public:
  AO<SId<int, int, ZKFunction>> time_functions;    // 1-based
  AO<SId<int, int, ZKFunction>> temp_functions;    // 1-based
  AB_UM<double, double> values;                    // 1-based

  ZKMaterialWithVariableProperties() = default;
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
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  // The material's own elastic matrices (no point: no values to set).
  void elast_stiff(RM& D) override { ZKMaterial::elast_stiff(D); }
  void elast_compl(RM& C) override { ZKMaterial::elast_compl(C); }
  // The point's values set, then the base's matrices without the point.
  void elast_stiff(ZKMaterPoint& point, RM& D) override;
  void elast_compl(ZKMaterPoint& point, RM& C) override;
  void register_output_data(const CString& suffix) const override;
  // Each of these sets only its own parameter.
  double get_weight_density(ZKMaterPoint& point) const override;
  double get_young_modulus(ZKMaterPoint& point) const override;
  double get_mu(ZKMaterPoint& point) const override;
  double get_fc(ZKMaterPoint& point) const override;
  double get_ft(ZKMaterPoint& point) const override;
  double get_Gf(ZKMaterPoint& point) const override;
  double get_expansion_coeff(ZKMaterPoint& point) const override;
  double get_damping_alpha_coeff() const override;
  double get_damping_beta_coeff() const override;

  // The value of parameter i (1-based) for the point (null: without age and temperature).
  double get_value(int i, ZKFEModel* model, ZKMaterPoint* point) const;

 protected:
  ZKMaterial& prepared_base(ZKMaterPoint& point) const override { return set_all(point); }

 private:
  ZKMaterial& set_all(ZKMaterPoint& point) const;
  // Sets only the last parameter with one of the names; the base.
  ZKMaterial& set_one(std::initializer_list<const char*> keys, ZKMaterPoint* point) const;
};
