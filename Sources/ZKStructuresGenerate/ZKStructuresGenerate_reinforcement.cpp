// The REINFORCEMENT command: GENERATE [BAR | PLANE] id <input> and DELETE [BAR | PLANE] id,
// repeated; the list ends at the first word that is neither GENERATE nor DELETE, which
// stays in the input.
#include <cstdlib>

#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKStructuresGenerate/ZKData_DISCRETE_REINFORCEMENT.h"
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr const char* ZK_REINFORCEMENT_ITEMS[] = {"GENERATE", "DELETE"};
constexpr const char* ZK_REINFORCEMENT_KINDS[] = {"BAR", "PLANE"};

// The output register id of "DISCRETE_REINFORCEMENT": only a lookup hint.
int zk_discrete_reinforcement_data_id = -1;

void register_discrete_reinforcement_data() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  zk_discrete_reinforcement_data_id = model->output_register.find_data_attr(
      "DISCRETE_REINFORCEMENT", "MACRO_ELEMENTS", zk_discrete_reinforcement_data_id, 0);
  if (zk_discrete_reinforcement_data_id >= 0) return;
  model->output_register.register_data(new ZKData_DISCRETE_REINFORCEMENT, zk_discrete_reinforcement_data_id,
                                       nullptr, nullptr, 1);
}

}  // namespace

void ZKStructuresGenerate::read_reinforcement() {
  bool first_generate = true;
  for (;;) {
    const int item = zkinp.read_keyword(2, ZK_REINFORCEMENT_ITEMS);
    if (item < 0) return;
    const int kind = zkinp.read_keyword(2, ZK_REINFORCEMENT_KINDS);
    int ref = 0;
    if ((zkinp >> ref).fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
    if (item == 0) {
      if (ref < 1) throw_zk_in(zkinp, ZKInpFExc, 501);
      ZKMacroElementSmartId local;
      local.set_ref_id(ref, -1);
      const int p = std::abs(static_cast<int>(local));
      ZKDiscreteReinforcementME* made =
          kind == 1 ? new ZKDiscretePlaneReinforcementME : new ZKDiscreteReinforcementME;
      if (p > macro_elements.GetSize()) macro_elements.SetSize(p, -1);
      // The one held there before goes; its id leaves the cell first so that the local
      // id keeps the cell.
      if (ZKMacroElement* old = macro_elements(p)) old->id.attach_id(0);
      macro_elements(p) = made;
      made->read();
      made->id = local;
      if (first_generate) {
        first_generate = false;
        register_discrete_reinforcement_data();
      }
      continue;
    }
    const int p = macro_elements_smart_ids_map.get_id(ref, -1, 1);
    ZKMacroElement* me = p >= 1 && p <= macro_elements.GetSize() ? static_cast<ZKMacroElement*>(macro_elements(p))
                                                                  : nullptr;
    if (me == nullptr)
      throw_zk_in(zkinp, ZKInpFExc, 512, "DISCRETE REINFORCEMENT", zkint_to_zkstring(ref, 0));
    me->delete_contents();
    if (!me->id.is_referenced()) {
      // Its own id leaves the map first, so that the ids after it keep their cells.
      me->id.attach_id(0);
      macro_elements.RemoveAtC(p - 1, 1);
    }
  }
}
