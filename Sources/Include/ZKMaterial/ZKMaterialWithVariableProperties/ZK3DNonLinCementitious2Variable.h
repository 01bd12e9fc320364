// "ZK3DNonLinCementitious2Variable": the reference fracture-plastic concrete whose
// parameters are model functions of the time or of the age of the point's element
// (hardening concrete). Before every operation that needs the properties the functions
// are evaluated and written into the embedded material, which then does the work. Each
// thread writes into a copy of its own, so points of different ages never meet.
//
//   MATERIAL ID 1 TYPE "ZK3DNonLinCementitious2Variable" E 30000 FT 3 PARAM "E" F 1 USE_REL_TIME
#pragma once

#include <cstdint>
#include <memory>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKMaterial.h"

class ZK3DNonLinCementitious2Variable : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZK3DNonLinCementitious2Variable, ZKMaterial)

 public:
  std::unique_ptr<ZKMaterial> embedded_material;
  AO_UM<CString, CString&> parameter_names;       // 1-based
  int32_t use_abs_time = 0;
  AO<SId<int, int, ZKFunction>> function_ids;     // 1-based

  explicit ZK3DNonLinCementitious2Variable(int tag = 0);
  ZK3DNonLinCementitious2Variable(const ZK3DNonLinCementitious2Variable& src);
  ~ZK3DNonLinCementitious2Variable() override;
  ZK3DNonLinCementitious2Variable& operator=(const ZK3DNonLinCementitious2Variable& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return "Nonlin. cement. material with variable properties."; }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return 1; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void write() const override;
  int read() override;
  void delete_contents() override;
  int change_parameter(const CString& parameter, CString& value) override;
  int change_parameter(const CString& parameter, int& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int set_parameter(const CString& parameter, double& value) override;
  void check(ZKFEModel* model) override;
  void register_output_data(const CString& suffix) const override;
  ZKMaterState* create_state() const override;
  int get_material_ideal_type() const override;

  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  void transform_state(const RM& transformation, ZKMaterPoint& point) const override;
  void calculate_elast_stiff() override {}
  void calculate_elast_compl() override {}
  void elast_stiff(RM& D) override;
  void elast_stiff(ZKMaterPoint& point, RM& D) override;
  void elast_compl(RM& C) override;
  void elast_compl(ZKMaterPoint& point, RM& C) override;
  double get_weight_density(ZKMaterPoint& point) const override;
  double get_young_modulus(ZKMaterPoint& point) const override;
  double get_mu(ZKMaterPoint& point) const override;
  double get_expansion_coeff(ZKMaterPoint& point) const override;

  // The calling thread's copy of the embedded material with the parameters of the
  // point: at the element's age (or the time when use_abs_time is set, or always with
  // at_time); in the response a negative age counts as 1e-10.
  ZKMaterial& applied(ZKMaterPoint* point, bool at_time, bool in_response) const;

 private:
  // Bumped whenever the embedded material changes, so that the threads' copies follow.
  uint64_t serial_;
  uint64_t version_ = 0;
  mutable int32_t item_value_ = 0;

  ZKMaterial& master() const;
  void changed() { ++version_; }
};
