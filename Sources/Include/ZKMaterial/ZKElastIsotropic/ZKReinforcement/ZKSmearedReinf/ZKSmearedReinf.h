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

class ZKSmearedReinf : public ZKSmearedOf<ZKReinforcement, ZKSmearedReinfState> {
  ZK_DECLARE_OBJECT(ZKSmearedReinf, ZKReinforcement)

 public:
  ZKSmearedReinf() = default;
  ZKSmearedReinf(const ZKSmearedReinf& src) = default;
  ~ZKSmearedReinf() override = default;
  ZKSmearedReinf& operator=(const ZKSmearedReinf& src) = default;
  CString description() const override { return "Smeared reinforcement material"; }

 protected:
  const ZKSmearedSlots& slots() const override;
};

class ZKCircumferentialSmearedReinf : public ZKSmearedReinf {
  ZK_DECLARE_OBJECT(ZKCircumferentialSmearedReinf, ZKSmearedReinf)

 public:
  ZKCircumferentialSmearedReinf();
  ZKCircumferentialSmearedReinf(const ZKCircumferentialSmearedReinf& src) = default;
  ~ZKCircumferentialSmearedReinf() override = default;
  ZKCircumferentialSmearedReinf& operator=(const ZKCircumferentialSmearedReinf& src) = default;

 protected:
  bool reads_direction() const override { return false; }
};
