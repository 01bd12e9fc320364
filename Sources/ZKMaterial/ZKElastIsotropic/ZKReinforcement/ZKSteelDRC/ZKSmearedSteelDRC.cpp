// The cyclic steel model as a smeared reinforcement layer.
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSteelDRC/ZKSteelDRC.h"

// Joins the cyclic steel model to the smeared layer through state assignment and work slots.
ZK_IMPLEMENT_OBJECT(ZKSmearedSteelDRCState, ZKSteelDRCState, 1)
ZK_IMPLEMENT_OBJECT(ZKSmearedSteelDRC, ZKSteelDRC, 1)

ZKMaterState& ZKSmearedSteelDRCState::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKSmearedSteelDRCState*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

const ZKSmearedSlots& ZKSmearedSteelDRC::slots() const {
  // The numbers must stay distinct from those of the other layers using per-thread arrays.
  static const ZKSmearedSlots numbers = {286, 285, 287, 288, 290, 289, 291};
  return numbers;
}
