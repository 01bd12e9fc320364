// ZKReinforcement: the uniaxial material of reinforcement bars. It follows a
// stress-strain diagram given as a model function (scaled by F_MULTIPLIER), one diagram
// for tension and compression with a shared equivalent strain kappa; unloading and
// reloading below the diagram are elastic. COMPRESSION 0 cuts the stress while the
// elastic strain is negative. FATIGUE_DNVGL_CHECK 1 accumulates fatigue damage from
// stress ranges by the DNV GL S-N curves under the model's FATIGUE_TASK. Without a
// function the bar is linear elastic. It is the base of the smeared and cyclic
// reinforcement materials.
//
//   MATERIAL ... TYPE "ZKReinforcement" E e FUNCTION id F_MULTIPLIER m COMPRESSION 0|1
//                FATIGUE_DNVGL_CHECK 0|1 FATIGUE_DNVGL_C3 c3 FATIGUE_DNVGL_C4 c4 ...
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKSmartId.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

// The fatigue record of a point: (1) "Base_Stress", (2) "Fatigue_Damage".
class ZKReinforcementFatigueDNVGLData : public RCVD {
  ZK_DECLARE_OBJECT(ZKReinforcementFatigueDNVGLData, RCVD)

 public:
  ZKReinforcementFatigueDNVGLData() : RCVD(2) { zero(); }
  explicit ZKReinforcementFatigueDNVGLData(int n) : RCVD(n) { zero(); }
  explicit ZKReinforcementFatigueDNVGLData(const RCVD& src) : RCVD(src) {}
  ZKReinforcementFatigueDNVGLData(const ZKReinforcementFatigueDNVGLData& src) : RCVD(src) {}
  ~ZKReinforcementFatigueDNVGLData() override = default;
  ZKReinforcementFatigueDNVGLData& operator=(const ZKReinforcementFatigueDNVGLData& src) {
    RCVD::operator=(src);
    return *this;
  }
  void Serialize(CArchive& ar) override { RCVD::Serialize(ar); }
  CString description() const override;
  CString item_label(int item) const override;

  double& base_stress() { return (*this)(1); }
  double& damage() { return (*this)(2); }
};

class ZKReinforcementState : public ZKElastState<Sig1D, EEps1D> {
  typedef ZKElastState<Sig1D, EEps1D> base_state;
  ZK_DECLARE_OBJECT(ZKReinforcementState, base_state)

 public:
  int32_t plastic_strain_index = 0;
  int32_t eq_strain_index = 0;
  int32_t fatigue_index = -1;

  ZKReinforcementState();
  ZKReinforcementState(const ZKReinforcementState& src);
  ~ZKReinforcementState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKReinforcementState& operator=(const ZKReinforcementState& src);
  void Serialize(CArchive& ar) override;

  SEEps<1, 0, 1>& eps_plast() { return *static_cast<SEEps<1, 0, 1>*>(get_data(plastic_strain_index)); }
  double& eq_strain() { return static_cast<ZKEqPlasticStrain*>(get_data(eq_strain_index))->value; }
  // Null for a state restored from an archive that had no fatigue record.
  ZKReinforcementFatigueDNVGLData* dnvgl_reinforcement();

 protected:
  // The item of that label when there is one of class T, else a new one appended.
  template <class T>
  int find_or_add(const char* label);
};

class ZKReinforcement : public ZKElastIsotropic<Sig1D, EEps1D, ZKElastState<Sig1D, EEps1D>, 1> {
 public:
  typedef ZKElastIsotropic<Sig1D, EEps1D, ZKElastState<Sig1D, EEps1D>, 1> elastic;

 private:
  ZK_DECLARE_OBJECT(ZKReinforcement, elastic)

 public:
  SId<int, int, ZKFunction> function;
  double f_multiplier = 1.0;
  int32_t compression = 1;
  int32_t fatigue_check = 0;
  double fatigue_c3 = 19.6;
  double fatigue_c4 = 6.0;
  int32_t fatigue_c3_calculate = 0;
  int32_t fatigue_c4_calculate = 0;
  mutable int32_t item_value = 0;

  ZKReinforcement();
  ZKReinforcement(double e, double density, double expansion, int function_index);
  ZKReinforcement(const ZKReinforcement& src);
  ~ZKReinforcement() override = default;
  virtual ZKReinforcement& operator=(const ZKReinforcement& src);

  void Serialize(CArchive& ar) override;

  CString description() const override { return "Reinforcement material"; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return elastic::number_of_items() + 1; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;

  void write() const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  using elastic::change_parameter;
  int change_parameter(const CString& name, double& value) override;
  void check(ZKFEModel* model) override;

  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& K) override;
  void secant_stiff(ZKMaterPoint& point, RM& K) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  void transform_state(const RM&, ZKMaterPoint&) const override {}
  void register_output_data(const CString& suffix) const override;

  // The fatigue hook: flag 1 before the response (base stress, reset), flag 0 after it
  // (damage of the model's cycles). Damage is only added when commit is set, so that a
  // step adds its cycles once whatever the number of its iterations.
  virtual double calculate_responseFatigueDNVGL(int flag, ZKMaterPoint& point, bool commit = true) const;

  // The diagram of the model, null without one; its value and slope.
  const ZKFunction* diagram() const;
  int function_index() const { return function; }
  // The 1x1 modulus E of the elastic stiffness.
  double modulus() const { return get_elast_stiff()(1, 1); }

 protected:
  // The bar law for one component on the given state, with its tangent and secant (the
  // smeared layers call these).
  double law_response(double de, UpdateFlag flag, ZKMaterPoint& point, ZKReinforcementState& state) const;
  double law_tangent(ZKReinforcementState& state) const;
  double law_secant(ZKReinforcementState& state) const;
  static ZKReinforcementState& reinforcement_state(ZKMaterPoint& point);
  // The committed stress that a step's trial starts from.
  double cut_start(ZKReinforcementState& state, double Em) const;
  void copy_bar(const ZKReinforcement& src);

 private:
  void slope_from_diagram();
  bool compression_cut(double elastic_strain) const { return compression == 0 && elastic_strain < 0.0; }
};

namespace zk_reinf_detail {
inline constexpr double kTiny = 2.2250738585072014e-303;
inline constexpr double kRel = 2.220446049250313e-13;
// |a| with the sign of b, positive when |b| <= tiny.
inline double sgn(double a, double b) {
  const double m = a < 0.0 ? -a : a;
  return (b < 0.0 && -b > kTiny) ? -m : m;
}
void set_1x1(RM& M, double v);
// Registers label at "ELEMENT_IPS" once and sets its and its node companion's range.
void register_point_output(const CString& label, unsigned format, int identification = 0);
}  // namespace zk_reinf_detail
