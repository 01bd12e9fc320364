// The smeared reinforcement layer and its hoop form: the bar law along the point's
// direction.
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSmearedReinf/ZKSmearedReinf.h"

// Runs the bar law along a direction in the continuum; the hoop form differs only in its starting
// direction.
ZK_IMPLEMENT_OBJECT(ZKSmearedReinfState, ZKReinforcementState, 1)
ZK_IMPLEMENT_OBJECT(ZKSmearedReinf, ZKReinforcement, 1)
ZK_IMPLEMENT_OBJECT(ZKCircumferentialSmearedReinf, ZKSmearedReinf, 1)

ZKMaterState& ZKSmearedReinfState::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKSmearedReinfState*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

const ZKSmearedSlots& ZKSmearedReinf::slots() const {
  // Fixed numbers per class keep this layer's per-thread work arrays apart from those of the other
  // smeared materials.
  static const ZKSmearedSlots numbers = {272, 271, 273, 274, 276, 275, 277};
  return numbers;
}

ZKCircumferentialSmearedReinf::ZKCircumferentialSmearedReinf() {
  // Three components are set whatever the model's dimension.
  layer.direction.resize(3);
  layer.direction.zero();
  layer.direction(3) = 1.0;
}
