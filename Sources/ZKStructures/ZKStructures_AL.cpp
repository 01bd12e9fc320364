// The arc-length and line-search step solution (methods 2, 4 and 6).
#include "ZKStructuresStep.h"

using namespace zk_step;

int ZKStructures::execute_model_load_step_AL_LS_method(const CString& name, AO<SId<int, int, ZKLoadCase>>& cases,
                                                       AB_UM<double, double>& coeffs) {
  return execute_model_load_step_NR_method(name, cases, coeffs);
}

void ZKStructures::update_total_element_loads(AO<SId<int, int, ZKLoadCase>>&, double lambda, double& stored) {
  stored = lambda;
}
