// ZKInterfaceAachen<N>: the damage-plasticity law of the gap elements, N = 2 (one
// tangential and the normal component) or 3 (two tangential and the normal one), with
// a tension cap, a shear cone and a compression cap, isotropic and kinematic hardening
// in shear and separate normal and tangential damage. Registered as
// "ZK2DInterfaceAachen" and "ZK3DInterfaceAachen".
#pragma once

#include <cstdint>

#include "ZKMaterial/ZKInterface/ZKInterface.h"
#include "ZKMaterial/ZKInterfaceAachen/ZKInterfaceAachenLaw.h"

// The internal variables of the law at one point (17 for plane, 19 for spatial states).
class ZKInterfaceAachenStateVars : public RCVD {
  ZK_DECLARE_OBJECT(ZKInterfaceAachenStateVars, RCVD)

 public:
  ZKInterfaceAachenStateVars() : RCVD(19) {}
  explicit ZKInterfaceAachenStateVars(int n) : RCVD(n) {}
  ZKInterfaceAachenStateVars(const ZKInterfaceAachenStateVars& src) = default;
  ~ZKInterfaceAachenStateVars() override = default;
  ZKInterfaceAachenStateVars& operator=(const ZKInterfaceAachenStateVars& src) {
    RCVD::operator=(src);
    return *this;
  }
  CString description() const override { return "Interface Aachen State Variables"; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
};

template <int N>
class ZKInterfaceAachenState : public ZKMaterState {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKInterfaceAachenState, ZKMaterState)

 public:
  static constexpr int kStateVars = N == 2 ? 17 : 19;
  // 1-based positions of the items, in the order the constructor appends them.
  int32_t stress_index = 0, displacement_index = 0, plastic_index = 0, inelastic_index = 0, vars_index = 0,
          cracking_index = 0, performance_index = 0;

  ZKInterfaceAachenState();
  ZKInterfaceAachenState(const ZKInterfaceAachenState& src) = default;
  ~ZKInterfaceAachenState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    return *this = dynamic_cast<const ZKInterfaceAachenState&>(src);
  }
  ZKInterfaceAachenState& operator=(const ZKInterfaceAachenState& src);
  void Serialize(CArchive& ar) override;

  ZKInterfaceStress& stress() { return *static_cast<ZKInterfaceStress*>(get_data(stress_index)); }
  ZKInterfaceRelativeDisp& displacement() {
    return *static_cast<ZKInterfaceRelativeDisp*>(get_data(displacement_index));
  }
  ZKInterfaceRelPlasticDisp& plastic() { return *static_cast<ZKInterfaceRelPlasticDisp*>(get_data(plastic_index)); }
  ZKInterfaceRelInelasticDisp& inelastic() {
    return *static_cast<ZKInterfaceRelInelasticDisp*>(get_data(inelastic_index));
  }
  ZKInterfaceAachenStateVars& vars() { return *static_cast<ZKInterfaceAachenStateVars*>(get_data(vars_index)); }
  ZKFRDirInfo<1>& cracking() { return *static_cast<ZKFRDirInfo<1>*>(get_data(cracking_index)); }
  ZKPerformanceIndex& performance() { return *static_cast<ZKPerformanceIndex*>(get_data(performance_index)); }
};

// Keywords of the Aachen interface material, in the order of its fields.
inline constexpr const char* ZK_INTERFACE_AACHEN_PARAMETERS[] = {
    "K_NN", "K_TT", "F_T", "GAMMA_N", "GAMMA_T", "K_T", "S_N", "S_T", "F_C",
    "F_S",  "F_C0", "C_N", "C_T",     "R_N",     "R_T", "M",   "ETA"};

template <int N>
class ZKInterfaceAachen : public ZKMaterial {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKInterfaceAachen, ZKMaterial)

 public:
  ZKAachenParameters law;  // the seventeen parameters, in keyword order

  ZKInterfaceAachen();
  explicit ZKInterfaceAachen(const ZKAachenParameters& parameters);
  ZKInterfaceAachen(const ZKInterfaceAachen& src) : ZKMaterial(src), law(src.law) {}
  ~ZKInterfaceAachen() override = default;
  ZKInterfaceAachen& operator=(const ZKInterfaceAachen& src);
  void Serialize(CArchive& ar) override;

  // ---- data items ----
  CString description() const override { return "Interface material."; }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override { return item == 1 ? 2 : (item >= 2 && item <= 18 ? 5 : 0); }
  unsigned int data_format() const override { return 1; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 18; }

  // ---- parameters ----
  void write() const override;
  int read() override;
  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;

  // ---- states and responses ----
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& du, UpdateFlag flag, ZKMaterPoint& point, RCV& sigma) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override { damaged_diagonal(point, D, false); }
  void secant_stiff(ZKMaterPoint& point, RM& D) override { damaged_diagonal(point, D, false); }
  void tangent_compl(ZKMaterPoint& point, RM& C) override { damaged_diagonal(point, C, true); }
  void secant_compl(ZKMaterPoint& point, RM& C) override { damaged_diagonal(point, C, true); }
  void transform_state(const RM&, ZKMaterPoint&) const override {}
  void calculate_elast_stiff() override;
  void calculate_elast_compl() override;
  void elast_stiff(RM& D) override { D = get_elast_stiff(); }
  void elast_stiff(ZKMaterPoint&, RM& D) override { D = get_elast_stiff(); }
  using ZKMaterial::elast_compl;
  virtual void elast_compl(RM& C) const { C = get_elast_compl(); }
  virtual void elast_compl(ZKMaterPoint&, RM& C) const { C = get_elast_compl(); }
  void register_output_data(const CString& suffix) const override;
  int get_material_ideal_type() const override { return 7 + N; }

  // Responses whose return did not converge (or met a flat slope) since the start.
  static long unconverged_returns();

 private:
  double* field(int index) const;
  void damaged_diagonal(ZKMaterPoint& point, RM& M, bool inverse) const;
  static ZKInterfaceAachenState<N>& state_of(ZKMaterPoint& point) {
    return dynamic_cast<ZKInterfaceAachenState<N>&>(*static_cast<ZKMaterState*>(point.state));
  }
};
