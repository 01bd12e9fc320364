// The structural model's step: preparation, the linear solution and the return code.
#include "ZKStep/ZKStep.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKStructuresStep.h"

using namespace zk_step;

int ZKStructures::execute_model_load_step(ZKStep* step, int) {
  const CString model_label = label();
  check_throw_debug_exception(1, RUNTIME_CLASS(ZKStructures), model_label.GetString());
  if (abandon_step_execution() == 1) return 1;
  zk_register_load_attribute(output_register, "ELEMENT_ORIENTATION", "ELEMENT_NODES", "ZKData_ELEMENT_ORIENTATION");
  auto* load_step = dynamic_cast<ZKLoadStep*>(step);
  AO<SId<int, int, ZKLoadCase>> no_cases;
  AB_UM<double, double> no_coeffs;
  AO<SId<int, int, ZKLoadCase>>& cases = load_step != nullptr ? load_step->load_case_ids : no_cases;
  AB_UM<double, double>& coeffs = load_step != nullptr ? load_step->multipliers : no_coeffs;
  // The generator's per-step hook (a model without a generator skips it).
  ZKObject* generator_ptr = get_generator_ptr(1);
  if (generator_ptr != nullptr && zk_fe_model_generator_hooks().execute_model_load_step != nullptr)
    zk_fe_model_generator_hooks().execute_model_load_step(generator_ptr, step, cases, coeffs);
  check();
  create_elements_state();
  prepare_thread_elem_and_mat_types();
  const CString name = step != nullptr ? step->name : CString();
  int code = 0;
  switch (solution_method) {
    case 0:
      code = execute_model_load_step_linear_method(name, cases, coeffs);
      break;
    case 1:
      code = execute_model_load_step_NR_method(name, cases, coeffs);
      break;
    case 2:
    case 4:
    case 6:
      code = execute_model_load_step_AL_LS_method(name, cases, coeffs);
      break;
    default:
      throw_zk(ZKException, 303, "0");
  }
  // An active pushover evaluation judges the step; no debug check follows it.
  auto* pushover = dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(pushover_analysis));
  if (pushover != nullptr && pushover->is_active && step != nullptr)
    return static_cast<int>(pushover_after_load_step(*step, static_cast<unsigned>(code)));
  check_throw_debug_exception(2, RUNTIME_CLASS(ZKStructures), model_label.GetString());
  return code;
}

int ZKStructures::execute_model_load_step_linear_method(const CString&, AO<SId<int, int, ZKLoadCase>>& cases,
                                                        AB_UM<double, double>& coeffs) {
  current_iteration = 0;
  undeformed_coords = 0;
  arc_length.step_lambda_incr = 0.0;
  arc_length.iter_lambda_incr = 1.0;

  StepObjects s = step_objects(*this);
  find_nodal_dofs_allocated_by_elements();
  actualize_bcs(cases, coeffs, 0, 1);
  s.K->set_up_global_dofs_mapping();
  s.K->set_matrix_symmetry(1);
  size_vector(*s.u, *s.K);
  size_vector(*s.du, *s.K);
  ZKGlobalVector& u = *s.u;
  ZKGlobalVector& du = *s.du;

  current_iteration = 1;
  report_task(8, CString("LINEAR Iteration"), 0, current_iteration, 1);
  put_prescribed(*this, u);

  calculate_global_data(s.K, nullptr, &du, nullptr, &u, 2);
  add_rhs_bcs(0, 1, 1);
  add_subtraction_gv(global_external_loads, global_forces, du);
  add_rhs_bcs(du, 1, 0, 0, 0, 1);
  du.compact_vector();

  { ZKTimeShareScope timed(ZKTimeShares::SOLVER); s.K->triangulize(); }
  double out = 0.0;
  { ZKTimeShareScope timed(ZKTimeShares::SOLVER); s.K->back_substitute(du, out, 0, 1, 1); }
  check_singularity(&du);

  for (int i = 1; i <= u.get_total_number_of_dofs(); ++i) u(i) += du(i);
  put_prescribed(*this, du);
  element_load_factor = 1.0;  // the right-hand side carried the initial strains so far
  calculate_global_data(nullptr, nullptr, nullptr, nullptr, &du, 32);

  du = u;
  // The elements take the step's displacements on top of the state and coordinates of
  // the earlier steps, as in the iterative solutions: adding the displacements the
  // coordinates already carry would count them twice.
  arc_length.step_lambda_incr = 1.0;
  arc_length.iter_lambda_incr = 0.0;
  calculate_global_data(s.K, nullptr, nullptr, nullptr, &u, 17);
  update_nodes_coordinates(du);
  // The displacements are in the coordinates now; "GlobalDispls" keeps the step's.
  undeformed_coords = 1;

  subtraction_gv(global_external_loads, global_forces, du);
  du.add_unbal_reacts(supports, global_external_loads, extra_rhs_bcs, 1.0);

  report_task(8, CString("LINEAR Iteration"), 0, current_iteration, 0);
  step_iteration_count = 1;
  flush_output();
  return 0;
}
