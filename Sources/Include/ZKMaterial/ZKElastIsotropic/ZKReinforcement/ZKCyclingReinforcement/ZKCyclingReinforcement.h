// ZKCyclingReinforcement: a reinforcement bar under cyclic loading. It follows the bar's
// diagram monotonically; once yielded, every reversal starts a Menegotto-Pinto branch
// from the reversal point, whose curvature R = max(R0 - C1 xi / (C2 + xi), 1) falls
// with the strain range xi of the previous half-cycle (the Bauschinger effect).
// ZKCyclingSmearedReinf is the same law as a smeared layer.
//
//   MATERIAL ... TYPE "ZKCyclingReinforcement" <bar parameters> R r0 C1 c1 C2 c2
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKReinforcement.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSmearedReinf/ZKSmearedLayer.h"

// Adds history fields to the bar's state and runs a uniaxial cyclic law on them, either for a
// single bar or for a layer smeared over a continuum. The parameters belong to the material and
// the history to the state, so the law methods are const and take the state as an argument. In the
// layer, ZKSmearedOf projects the strain increment onto the stored direction, passes it through
// law_response to cyclic_response, and spreads the stress back over the components.
class ZKCyclingReinfState : public ZKReinforcementState {
  ZK_DECLARE_OBJECT(ZKCyclingReinfState, ZKReinforcementState)

 public:
  // The defaulted copy constructor picks up a new field by itself, but operator= and Serialize are
  // written by hand and must be extended with it.
  double sig_r = 0.0, eps_r = 0.0, ksi = 0.0;
  int32_t yield_flag = 0;
  double deps = 0.0;

  ZKCyclingReinfState() = default;
  ZKCyclingReinfState(const ZKCyclingReinfState& src) = default;
  ~ZKCyclingReinfState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKCyclingReinfState& operator=(const ZKCyclingReinfState& src);
  void Serialize(CArchive& ar) override;

  double& get_sig_r() { return sig_r; }
  double& get_eps_r() { return eps_r; }
  double& get_ksi() { return ksi; }
  int32_t& get_yield_flag() { return yield_flag; }
  double& get_deps() { return deps; }
};

// The base constructor adds the bar's items first and the direction item after them;
// direction_index records its place, so copies must keep the item order.
class ZKCyclingSmearedReinfState : public ZKWithDirection<ZKCyclingReinfState> {
  typedef ZKWithDirection<ZKCyclingReinfState> base_state;
  ZK_DECLARE_OBJECT(ZKCyclingSmearedReinfState, base_state)

 public:
  ZKCyclingSmearedReinfState() = default;
  ZKCyclingSmearedReinfState(const ZKCyclingSmearedReinfState& src) = default;
  ~ZKCyclingSmearedReinfState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKCyclingSmearedReinfState& operator=(const ZKCyclingSmearedReinfState& src) {
    base_state::operator=(src);
    return *this;
  }
};

class ZKCyclingReinforcement : public ZKReinforcement {
  ZK_DECLARE_OBJECT(ZKCyclingReinforcement, ZKReinforcement)

 public:
  double r0 = 20.0, c1 = 0.925, c2 = 0.15;

  ZKCyclingReinforcement() = default;
  ZKCyclingReinforcement(double e, double density, double expansion, int function_index, double R0, double C1,
                         double C2)
      : ZKReinforcement(e, density, expansion, function_index), r0(R0), c1(C1), c2(C2) {}
  ZKCyclingReinforcement(const ZKCyclingReinforcement& src) = default;
  ~ZKCyclingReinforcement() override = default;
  // Overrides the base's virtual assignment, so assigning through a ZKReinforcement reference
  // still dispatches to this class.
  ZKCyclingReinforcement& operator=(const ZKReinforcement& src) override;
  virtual ZKCyclingReinforcement& operator=(const ZKCyclingReinforcement& src);

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Cycling reinforcement material"; }
  // The three extra items follow the bar's own. The smeared layer starts its items after this
  // count, so the item methods must agree with it.
  int number_of_items() const override { return ZKReinforcement::number_of_items() + 3; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  void write() const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;

  ZKMaterState* create_state() const override;
  // The smeared layer calls this first on its own derived state and then restores the direction,
  // so it must accept states derived from ZKCyclingReinfState.
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& K) override;
  void secant_stiff(ZKMaterPoint& point, RM& K) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  void elast_stiff(RM& K) override { K = get_elast_stiff(); }
  void elast_stiff(ZKMaterPoint&, RM& K) override { K = get_elast_stiff(); }
  void elast_compl(RM& C) override { C = get_elast_compl(); }
  void elast_compl(ZKMaterPoint&, RM& C) override { C = get_elast_compl(); }

 protected:
  // The cyclic law for one component on the given state.
  double cyclic_response(double de, UpdateFlag flag, ZKCyclingReinfState& state) const;
  // Hides the base's non-virtual law_response; ZKSmearedOf finds it by name at compile time, so
  // the signature must stay callable with its arguments.
  double law_response(double de, UpdateFlag flag, ZKMaterPoint&, ZKCyclingReinfState& state) const {
    return cyclic_response(de, flag, state);
  }
  double law_tangent(ZKCyclingReinfState& state) const;
  double law_secant(ZKCyclingReinfState& state) const;
  // The Menegotto-Pinto branch from the reversal (er, sr) at strain eps + d.
  double branch(double er, double sr, double xi, double eps, double d, double m, double t) const;
  static ZKCyclingReinfState& cyclic_state(ZKMaterPoint& point);
};

// With ratio 0.1 and q(i) = 1, a bar stress of 400 gives a layer stress component of 40.
// Compliance requests, which the bar answers, raise an exception here.
class ZKCyclingSmearedReinf : public ZKSmearedOf<ZKCyclingReinforcement, ZKCyclingSmearedReinfState> {
  ZK_DECLARE_OBJECT(ZKCyclingSmearedReinf, ZKCyclingReinforcement)

 public:
  ZKCyclingSmearedReinf() = default;
  ZKCyclingSmearedReinf(const ZKCyclingSmearedReinf& src) = default;
  ~ZKCyclingSmearedReinf() override = default;
  ZKCyclingSmearedReinf& operator=(const ZKCyclingSmearedReinf& src) = default;
  CString description() const override { return "Cyclic smeared reinforcement material"; }

 protected:
  // Pure virtual in ZKSmearedOf; the response and the stiffness take their per-thread scratch
  // vectors from these slots.
  const ZKSmearedSlots& slots() const override;
};
