// ZKSmearedReinf: reinforcement bars smeared over a continuum element as a layer of
// ratio RATIO along DIRECTION; the bar law acts on the strain along the direction.
// ZKCircumferentialSmearedReinf: the hoop layer of axisymmetric models, along the third
// strain component. The layer's state items carry the material's name as a suffix.
//
//   MATERIAL ... NAME "x" TYPE "ZKSmearedReinf" <bar parameters> DIRECTION d1 d2 [d3] RATIO r
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKReinforcement.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSmearedReinf/ZKSmearedLayer.h"

class ZKSmearedReinfState : public ZKWithDirection<ZKReinforcementState> {
  typedef ZKWithDirection<ZKReinforcementState> base_state;
  ZK_DECLARE_OBJECT(ZKSmearedReinfState, base_state)

 public:
  ZKSmearedReinfState() = default;
  ZKSmearedReinfState(const ZKSmearedReinfState& src) = default;
  ~ZKSmearedReinfState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKSmearedReinfState& operator=(const ZKSmearedReinfState& src) {
    base_state::operator=(src);
    return *this;
  }
};

class ZKSmearedReinf : public ZKReinforcement {
  ZK_DECLARE_OBJECT(ZKSmearedReinf, ZKReinforcement)

 public:
  ZKSmearedLayer layer;

  ZKSmearedReinf();
  ZKSmearedReinf(const ZKSmearedReinf& src) = default;
  ~ZKSmearedReinf() override = default;
  ZKSmearedReinf& operator=(const ZKReinforcement& src) override;
  ZKSmearedReinf& operator=(const ZKSmearedReinf& src);

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Smeared reinforcement material"; }
  int number_of_items() const override { return ZKReinforcement::number_of_items() + layer.number_of_items(); }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  void write() const override;
  int read() override;
  RCVD* get_sigma(ZKMaterPoint& point) override { return ZKSmearedLayer::item_with_prefix(point.state, "STRESS"); }
  RCVD* get_eps(ZKMaterPoint& point) override { return ZKSmearedLayer::item_with_prefix(point.state, "STRAIN"); }
  int get_material_ideal_type() const override { return 4; }

  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& K) override;
  void secant_stiff(ZKMaterPoint& point, RM& K) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  void elast_stiff(RM& K) override;
  void elast_stiff(ZKMaterPoint& point, RM& K) override;
  void elast_compl(RM& C) override;
  void elast_compl(ZKMaterPoint& point, RM& C) override;
  void transform_state(const RM& F, ZKMaterPoint& point) const override;
  void register_output_data(const CString& suffix) const override;

  static const ZKSmearedSlots slots;

 protected:
  static ZKSmearedReinfState& smeared_state(ZKMaterPoint& point);
};

class ZKCircumferentialSmearedReinf : public ZKSmearedReinf {
  ZK_DECLARE_OBJECT(ZKCircumferentialSmearedReinf, ZKSmearedReinf)

 public:
  ZKCircumferentialSmearedReinf();
  ZKCircumferentialSmearedReinf(const ZKCircumferentialSmearedReinf& src) = default;
  ~ZKCircumferentialSmearedReinf() override = default;
  ZKCircumferentialSmearedReinf& operator=(const ZKCircumferentialSmearedReinf& src) {
    ZKSmearedReinf::operator=(src);
    return *this;
  }
  int read() override;
};

// Raises 303 "0" after the error-stream line: a layer has no compliance.
[[noreturn]] void zk_smeared_compliance_refused();
