// "ZK3DNonLinCementitious2Fatigue": the reference fracture-plastic concrete with
// high-cycle fatigue. The embedded material does the ordinary work; the model's fatigue
// task (SET FATIGUE_TASK) makes a committed response store the base (upper) load state
// (bit 1), clear the fatigue records (bit 2), grow the crack openings over FATIGUE_CYCLES
// cycles by an S-N law and optionally sum the DNV GL compression damage (bit 4), or
// apply the fatigue crack strain to the cracks (bit 8). The work is done once per step.
//
//   MATERIAL ID 1 TYPE "ZK3DNonLinCementitious2Fatigue" E 30000 FT 3 FC -30 BETA_FATIGUE 0.0685
#pragma once

#include <cstdint>
#include <memory>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKMaterialFatigue/ZKFractPlasticFatigueState_ComDef.h"

namespace zk_fatigue {

// What the S-N law needs of one crack direction; the result in w and cycles.
struct LawInput {
  double base_stress, stress, fc, ft, beta, cycles, ksi, amplitude, ratio, opening;
};
// The opening growth over the cycles and the cycle value of the direction.
void fatigue_law(const LawInput& in, const TSL2& law, double& growth, double& cycles);
// The opening at which the law gives the stress s (bisection, at most 30 halvings).
double opening_at(const TSL2& law, double s);
// The cycles to failure of the DNV GL rule for the largest and smallest stress magnitude.
double dnvgl_cycles(double c1, double fcd, double sigma_max, double sigma_min);

inline constexpr double kBetaDefault = 0.0685;
inline constexpr double kKsiDefault = 0.0001;

}  // namespace zk_fatigue

class ZK3DNonLinCementitious2Fatigue : public ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> {
  ZK_DECLARE_OBJECT(ZK3DNonLinCementitious2Fatigue, ZKMaterial)

 public:
  typedef ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> elastic;

  std::unique_ptr<ZKMaterial> embedded_material;
  double beta_fatigue = zk_fatigue::kBetaDefault;
  double ksi_fatigue = zk_fatigue::kKsiDefault;
  int32_t dnvgl_check = 0;
  double dnvgl_c1 = 12.0;
  int32_t dnvgl_c1_calculate = 0;
  double dnvgl_c5 = 1.0;
  AO_UM<CString, CString&> parameter_names;  // 1-based

  explicit ZK3DNonLinCementitious2Fatigue(int tag = 0);
  ZK3DNonLinCementitious2Fatigue(const ZK3DNonLinCementitious2Fatigue& src);
  ~ZK3DNonLinCementitious2Fatigue() override;
  ZK3DNonLinCementitious2Fatigue& operator=(const ZK3DNonLinCementitious2Fatigue& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return "Nonlin. cement. material with fatigue."; }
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
  void check(ZKFEModel* model) override { embedded().check(model); }
  void register_output_data(const CString& suffix) const override;

  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override { embedded().tangent_stiff(point, D); }
  void secant_stiff(ZKMaterPoint& point, RM& D) override { embedded().secant_stiff(point, D); }
  void tangent_compl(ZKMaterPoint& point, RM& C) override { embedded().tangent_compl(point, C); }
  void secant_compl(ZKMaterPoint& point, RM& C) override { embedded().secant_compl(point, C); }
  void transform_state(const RM& T, ZKMaterPoint& point) const override { embedded().transform_state(T, point); }
  void calculate_elast_stiff() override {
    if (embedded_material) embedded_material->calculate_elast_stiff();
  }
  void calculate_elast_compl() override {
    if (embedded_material) embedded_material->calculate_elast_compl();
  }
  void elast_stiff(RM& D) override { embedded().elast_stiff(D); }
  void elast_stiff(ZKMaterPoint& point, RM& D) override { embedded().elast_stiff(point, D); }
  void elast_compl(RM& C) override { embedded().elast_compl(C); }
  void elast_compl(ZKMaterPoint& point, RM& C) override { embedded().elast_compl(point, C); }
  double get_weight_density(ZKMaterPoint& point) const override { return embedded().get_weight_density(point); }
  double get_young_modulus(ZKMaterPoint& point) const override { return embedded().get_young_modulus(point); }
  double get_mu(ZKMaterPoint& point) const override { return embedded().get_mu(point); }
  double get_expansion_coeff(ZKMaterPoint& point) const override { return embedded().get_expansion_coeff(point); }
  int get_material_ideal_type() const override { return embedded().get_material_ideal_type(); }
  double get_fc(ZKMaterPoint& point) const override { return ZKMaterial::get_fc(point); }
  double get_ft(ZKMaterPoint& point) const override { return ZKMaterial::get_ft(point); }
  double get_Gf(ZKMaterPoint& point) const override { return ZKMaterial::get_Gf(point); }

  ZKMaterial& embedded() const;

 private:
  // The name of the table's keyword, or -1.
  static int own_parameter(const CString& name);
  int take_own(int keyword, double value);
  void store_base_state(FPFS_3D& state) const;
  void compute_fatigue_damage(FPFS_3D& state, ZKMaterPoint& point, const ZKFEModel& model) const;
  void dnvgl_damage(FPFS_3D& state, ZKMaterPoint& point, const ZKFEModel& model) const;
  void apply_fatigue_strain(FPFS_3D& state, ZKMaterPoint& point, const ZKFEModel& model) const;
};
