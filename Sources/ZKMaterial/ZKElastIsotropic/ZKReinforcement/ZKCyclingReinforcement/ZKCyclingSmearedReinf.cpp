// The cyclic reinforcement law in a smeared layer.
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKCyclingReinforcement/ZKCyclingReinforcement.h"

// Ties the cyclic bar law to a smeared layer, giving its state an assignment through the base
// class and the layer its own work buffers.
ZK_IMPLEMENT_OBJECT(ZKCyclingSmearedReinfState, ZKCyclingReinfState, 1)
ZK_IMPLEMENT_OBJECT(ZKCyclingSmearedReinf, ZKCyclingReinforcement, 1)

ZKMaterState& ZKCyclingSmearedReinfState::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKCyclingSmearedReinfState*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

const ZKSmearedSlots& ZKCyclingSmearedReinf::slots() const {
  // These numbers differ from those of the other smeared materials.
  static const ZKSmearedSlots numbers = {279, 278, 280, 281, 283, 282, 284};
  return numbers;
}
