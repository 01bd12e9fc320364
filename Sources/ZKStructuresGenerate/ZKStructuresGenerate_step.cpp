// The structural generator's step hook: the model generator's step work, then the load
// cases that the element types need in every step.
#include <cstdarg>

#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKStep/ZKStep.h"
#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKUtils/ZKStream.h"
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"
#include "ZKUtils/ZKTLSPointer.h"

int ZKStructuresGenerate::execute_model_load_step(ZKStep* step, int n, ...) {
  typedef AO<SId<int, int, ZKLoadCase>> CaseList;
  typedef AB_UM<double, double> CoefficientList;
  CaseList* cases = nullptr;
  CoefficientList* coeffs = nullptr;
  if (n >= 2) {
    va_list args;
    va_start(args, n);
    cases = va_arg(args, CaseList*);
    coeffs = va_arg(args, CoefficientList*);
    va_end(args);
  }
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  model->check_throw_debug_exception(1, RUNTIME_CLASS(ZKStructuresGenerate), model->label().GetString());
  ZKFEModelGenerate::execute_model_load_step(step, 2, cases, coeffs);
  if (cases != nullptr && coeffs != nullptr) add_step_load_cases(*cases, *coeffs);
  model->check_throw_debug_exception(2, RUNTIME_CLASS(ZKStructuresGenerate), model->label().GetString());
  return 0;
}

void ZKStructuresGenerate::add_step_load_cases(AO<SId<int, int, ZKLoadCase>>& cases, AB_UM<double, double>& coeffs) {
  ZKFEModel* model = FE_Model_Ptr.get();
  // Reinforcement adds the load case of its ties; one that found no host is dropped.
  for (int p = 1; p <= macro_elements.GetSize();) {
    ZKMacroElement* me = macro_elements(p);
    CRuntimeClass* cls = me != nullptr ? me->GetRuntimeClass() : nullptr;
    const bool plane = cls == RUNTIME_CLASS(ZKDiscretePlaneReinforcementME);
    if (!plane && cls != RUNTIME_CLASS(ZKDiscreteReinforcementME)) {
      ++p;
      continue;
    }
    auto* bar = static_cast<ZKDiscreteReinforcementME*>(me);
    if (static_cast<int>(bar->load_case_id) >= 1) {
      cases.GetAtAdd() = bar->load_case_id;
      coeffs.Add(1.0);
      ++p;
      continue;
    }
    zk_issue_message("ZKStructuresGenerate", plane ? 803 : 801, bar->label(this));
    bar->delete_contents();
    // Its own id leaves the map first, so that the ids after it keep their cells.
    bar->id.attach_id(0);
    macro_elements.RemoveAtC(p - 1, 1);
  }
  const int types = model->element_types.GetSize();
  for (int i = 1; i <= types; ++i) {
    ZKElementType* type = model->get_element_type_ptr(i);
    if (type == nullptr) continue;
    const int load_case = type->prepare_calculation(model, 0);
    if (load_case == 0) continue;
    cases.GetAtAdd().attach_id(load_case);
    coeffs.Add(1.0);
  }
}
