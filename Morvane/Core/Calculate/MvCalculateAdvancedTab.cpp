/*
 * Reads, checks and writes the solver settings behind the advanced tab, addressed by control
 * number. Some settings live in the document's analyses_settings, while the step values are
 * reached through the pointers in step, which can be bound to other storage. A typed value passes
 * the field table, the enabled flags, the document's confirmation and the range check before
 * set_value writes it. The three enabled flags are copies of switches in the settings, so
 * update_texts has to run again when those settings are replaced from outside.
 */
#include "Calculate/MvCalculateAdvancedTab.h"

#include <cmath>
#include <cstdio>

#include "Calculate/MvCalculateServices.h"
#include "Project/MvDorsellDoc.h"

namespace {

// Limits are inclusive, and the flag before them marks fields that take whole numbers only. The
// last flag says whether the field accepts typed input at all. The lower limit of -1 on the step
// fields admits the -1.0 that click_check writes when a step limit is switched off. Check boxes
// have no row here, so find_field gives null for them.
const Mv_SolverField FIELDS[] = {
    {MV_SOLVER_ENERGY_TOLERANCE, 30212, false, 0.0, 1.0, true},
    {MV_SOLVER_EQUILIBRIUM_TOLERANCE, 30213, false, 0.0, 1.0, true},
    {MV_SOLVER_DISPLACEMENT_TOLERANCE, 30214, false, 0.0, 1.0, true},
    {MV_SOLVER_FORCE_TOLERANCE, 30215, false, 0.0, 1.0, true},
    {MV_SOLVER_SAVED_STEP_FREQUENCY, 30216, true, 1.0, 200.0, true},
    {MV_SOLVER_MAXIMUM_STEPS, 30217, true, 1.0, 10000.0, true},
    {MV_SOLVER_MAXIMUM_ITERATIONS, 30218, true, 1.0, 5000.0, true},
    {MV_SOLVER_REQUIRED_ITERATIONS, 30261, true, 1.0, 5000.0, true},
    {MV_SOLVER_VERTICAL_LOAD_STEPS, 30830, true, 1.0, 1000.0, true},
    {MV_SOLVER_MINIMUM_STEP, 30898, false, -1.0, 5000.0, true},
    {MV_SOLVER_MAXIMUM_STEP, 30899, false, -1.0, 5000.0, true},
    {MV_SOLVER_STEP_LENGTH, 30911, false, -1.0, 1.0, true},
    {MV_SOLVER_REFERENCE_STEP_LENGTH, 0, false, 0.0, 0.0, false},
    {MV_SOLVER_P_F, 30893, false, 0.0, 1.0, true},
};

constexpr const char* DEFAULTS_ADJUSTED = "The default values (Calculate/Advanced settings) were adjusted";

// With %g whole limits print without decimals: 10000.0 becomes "10000" and 1.0 becomes "1".
std::string number_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// Starts with the document's own step fields and the tab's own step lengths. All five pointers
// must be set before update_texts, which reads through them.
Mv_Calculate_AdvancedTab::Mv_Calculate_AdvancedTab(CDorsellDoc& document_, Mv_CalculateServices& services_)
    : document(document_), services(services_) {
  step.vertical_load_steps = &document.vertical_load_steps;
  step.minimum_relative_step_length = &document.minimum_relative_step_length;
  step.maximum_relative_step_length = &document.maximum_relative_step_length;
  step.step_length = &step_lengths.step_length;
  step.reference_step_length = &step_lengths.reference_step_length;
  update_texts();
}

// Takes all five pointers or none: a binding with a null in it is ignored and the former one
// stays, so the other methods can use the pointers without a check. The storage bound here must
// outlive its use by the tab.
void Mv_Calculate_AdvancedTab::bind_step_settings(const Mv_StepSettingsBinding& binding) {
  if (binding.vertical_load_steps == nullptr || binding.minimum_relative_step_length == nullptr ||
      binding.maximum_relative_step_length == nullptr || binding.step_length == nullptr ||
      binding.reference_step_length == nullptr)
    return;
  // The new storage may hold another step length, so the flags and the reference value are applied
  // to it at once.
  step = binding;
  update_texts();
}

const Mv_SolverField* Mv_Calculate_AdvancedTab::find_field(int control) {
  for (const Mv_SolverField& f : FIELDS)
    if (f.control == control) return &f;
  return nullptr;
}

// Also serves the check boxes and the stop choice, whose integers come back as doubles. An unknown
// control gives 0.0, which cannot be told from a stored zero.
double Mv_Calculate_AdvancedTab::get_value(int control) const {
  const Mv_Analyses_Settings& s = document.analyses_settings;
  switch (control) {
    case MV_SOLVER_ENERGY_TOLERANCE: return s.energy_tolerance;
    case MV_SOLVER_EQUILIBRIUM_TOLERANCE: return s.equilibrium_tolerance;
    case MV_SOLVER_DISPLACEMENT_TOLERANCE: return s.displacement_tolerance;
    case MV_SOLVER_FORCE_TOLERANCE: return s.force_tolerance;
    case MV_SOLVER_SAVED_STEP_FREQUENCY: return s.saved_step_frequency;
    case MV_SOLVER_MAXIMUM_STEPS: return s.maximum_steps;
    case MV_SOLVER_MAXIMUM_ITERATIONS: return s.maximum_iterations;
    case MV_SOLVER_REQUIRED_ITERATIONS: return s.required_iterations;
    case MV_SOLVER_VERTICAL_LOAD_STEPS: return *step.vertical_load_steps;
    case MV_SOLVER_USE_MINIMUM_STEP: return s.use_minimum_relative_step_length;
    case MV_SOLVER_MINIMUM_STEP: return *step.minimum_relative_step_length;
    case MV_SOLVER_USE_MAXIMUM_STEP: return s.use_maximum_relative_step_length;
    case MV_SOLVER_MAXIMUM_STEP: return *step.maximum_relative_step_length;
    case MV_SOLVER_USE_STEP_LENGTH: return s.use_step_length;
    case MV_SOLVER_STEP_LENGTH: return *step.step_length;
    case MV_SOLVER_REFERENCE_STEP_LENGTH: return *step.reference_step_length;
    case MV_SOLVER_P_F: return s.failure_force_ratio;
    case MV_SOLVER_STOP_AFTER: return s.stop_criterion;
    case MV_SOLVER_ONLY_TOP_MASTER: return s.only_top_master_displacement;
    case MV_SOLVER_BEST_ITERATION: return s.use_best_iteration;
    case MV_SOLVER_STEP_REDUCTION: return s.step_reduction_allowance;
    case MV_SOLVER_PAUSE_ANALYSES: return s.pause_analyses;
    default: return 0.0;
  }
}

// Writes without asking or checking; store_value does both first. Check boxes, the stop choice and
// the reference step length fall to the default and stay unchanged.
void Mv_Calculate_AdvancedTab::set_value(int control, double value) {
  Mv_Analyses_Settings& s = document.analyses_settings;
  // Computed for each control but used only by the integer fields. Rounding rather than cutting
  // off keeps a value such as 2.9999999 from becoming 2.
  const int32_t n = static_cast<int32_t>(std::lround(value));
  switch (control) {
    case MV_SOLVER_ENERGY_TOLERANCE: s.energy_tolerance = value; break;
    case MV_SOLVER_EQUILIBRIUM_TOLERANCE: s.equilibrium_tolerance = value; break;
    case MV_SOLVER_DISPLACEMENT_TOLERANCE: s.displacement_tolerance = value; break;
    case MV_SOLVER_FORCE_TOLERANCE: s.force_tolerance = value; break;
    case MV_SOLVER_SAVED_STEP_FREQUENCY: s.saved_step_frequency = n; break;
    case MV_SOLVER_MAXIMUM_STEPS: s.maximum_steps = n; break;
    case MV_SOLVER_MAXIMUM_ITERATIONS: s.maximum_iterations = n; break;
    case MV_SOLVER_REQUIRED_ITERATIONS: s.required_iterations = n; break;
    case MV_SOLVER_VERTICAL_LOAD_STEPS: *step.vertical_load_steps = n; break;
    case MV_SOLVER_MINIMUM_STEP: *step.minimum_relative_step_length = value; break;
    case MV_SOLVER_MAXIMUM_STEP: *step.maximum_relative_step_length = value; break;
    case MV_SOLVER_STEP_LENGTH: *step.step_length = value; break;
    case MV_SOLVER_P_F: s.failure_force_ratio = value; break;
    default: break;
  }
}

// False means that the change was refused, and callers must then leave the settings as they are.
bool Mv_Calculate_AdvancedTab::confirm(int results_only) { return document.confirm_input_change(results_only); }

// The tests run from silent to visible: an unknown or disabled field ends the call before the user
// is asked anything, and the range message comes only after the change was confirmed. The setting
// changes only when stored is returned.
Mv_StoreResult Mv_Calculate_AdvancedTab::store_value(int control, double value) {
  const Mv_SolverField* field = find_field(control);
  // The reference step length is shown only; the saved-step frequency is shown disabled.
  if (field == nullptr || !field->validated || control == MV_SOLVER_SAVED_STEP_FREQUENCY) return Mv_StoreResult::no_field;
  if (!field_enabled(control)) return Mv_StoreResult::no_field;
  if (!confirm(1)) return Mv_StoreResult::refused;
  // The isfinite test is needed because a NaN compares false with both limits and would pass them.
  // For the maximum steps, 1 to 10000, the values 1 and 10000 are stored, while 0, 10001 and 2.5
  // are refused.
  if (!std::isfinite(value) || value < field->minimum || value > field->maximum ||
      (field->integer && value != std::floor(value))) {
    const std::string text = field->integer ? "Please enter an integer between " : "Please enter a number between ";
    services.show_message_box(text + number_text(field->minimum) + " and " + number_text(field->maximum) + ".",
                              MV_CALC_MB_OK | MV_CALC_MB_ICONEXCLAMATION);
    return Mv_StoreResult::out_of_range;
  }
  set_value(control, value);
  return Mv_StoreResult::stored;
}

// Flips the stored switch instead of reading the state of the box, so a refused confirmation
// leaves the setting as it was and the box has to be redrawn from it.
void Mv_Calculate_AdvancedTab::click_check(int control) {
  Mv_Analyses_Settings& s = document.analyses_settings;
  // Any nonzero value counts as on and becomes 0; zero becomes 1.
  auto flip = [](int32_t& v) { v = v != 0 ? 0 : 1; };
  switch (control) {
    case MV_SOLVER_PAUSE_ANALYSES:
      // Stepping changes nothing that is computed.
      flip(s.pause_analyses);
      return;
    case MV_SOLVER_USE_STEP_LENGTH:
      if (!confirm(1)) return;
      flip(s.use_step_length);
      // The flag follows the switch, as field_enabled reads the flag. The step length then
      // restarts from the reference in both directions, so no typed length survives switching it
      // off.
      step_length_enabled = s.use_step_length != 0;
      *step.step_length = *step.reference_step_length;
      return;
    case MV_SOLVER_USE_MINIMUM_STEP:
      if (!confirm(1)) return;
      flip(s.use_minimum_relative_step_length);
      minimum_step_enabled = s.use_minimum_relative_step_length != 0;
      // Switching off discards the typed minimum and leaves -1.0 in its place; the maximum is
      // handled the same way below.
      if (!minimum_step_enabled) *step.minimum_relative_step_length = -1.0;
      return;
    case MV_SOLVER_USE_MAXIMUM_STEP:
      if (!confirm(1)) return;
      flip(s.use_maximum_relative_step_length);
      maximum_step_enabled = s.use_maximum_relative_step_length != 0;
      if (!maximum_step_enabled) *step.maximum_relative_step_length = -1.0;
      return;
    case MV_SOLVER_ONLY_TOP_MASTER:
      if (confirm(1)) flip(s.only_top_master_displacement);
      return;
    case MV_SOLVER_BEST_ITERATION:
      if (confirm(1)) flip(s.use_best_iteration);
      return;
    case MV_SOLVER_STEP_REDUCTION:
      if (confirm(1)) flip(s.step_reduction_allowance);
      return;
    default:
      return;
  }
}

// Accepts 0 to 2, the same indexes that stop_after_item has texts for; others are ignored without
// a question.
void Mv_Calculate_AdvancedTab::select_stop_after(int index) {
  if (index < 0 || index > 2) return;
  if (!confirm(1)) return;
  document.analyses_settings.stop_criterion = index;
}

// Nothing is reset unless the document confirms, and this is the one call that passes 0 instead of
// 1 for results_only.
void Mv_Calculate_AdvancedTab::default_values() {
  if (!confirm(0)) return;
  // The settings' own defaults are those of the tab; the generator's three step values too.
  document.analyses_settings.set_defaults();
  *step.vertical_load_steps = 1;
  *step.maximum_relative_step_length = 5.0;
  *step.minimum_relative_step_length = 0.1;
  // In the batch modes the values change without the message.
  if (!services.batch_execute_mode() && !services.execute_mode())
    services.show_message_box(DEFAULTS_ADJUSTED, MV_CALC_MB_OK);
}

// Derives the three flags from the settings again. With the step length switched off, the bound
// value is overwritten by the reference, so a length left over from before cannot stay in use.
void Mv_Calculate_AdvancedTab::update_texts() {
  const Mv_Analyses_Settings& s = document.analyses_settings;
  minimum_step_enabled = s.use_minimum_relative_step_length != 0;
  maximum_step_enabled = s.use_maximum_relative_step_length != 0;
  step_length_enabled = s.use_step_length != 0;
  if (!step_length_enabled) *step.step_length = *step.reference_step_length;
}

// The three step fields follow their check boxes, and the saved-step frequency and reference
// length are never enabled. Other controls are enabled exactly when the field table has a row for
// them.
bool Mv_Calculate_AdvancedTab::field_enabled(int control) const {
  switch (control) {
    case MV_SOLVER_MINIMUM_STEP: return minimum_step_enabled;
    case MV_SOLVER_MAXIMUM_STEP: return maximum_step_enabled;
    case MV_SOLVER_STEP_LENGTH: return step_length_enabled;
    case MV_SOLVER_SAVED_STEP_FREQUENCY:
    case MV_SOLVER_REFERENCE_STEP_LENGTH: return false;
    default: return find_field(control) != nullptr;
  }
}

std::string Mv_Calculate_AdvancedTab::stop_after_item(int index) const {
  // The text numbers do not follow the index: 0 gives 30954, 1 gives 30953 and 2 gives 30955.
  // Sorting them would put the wrong text beside the stored stop_criterion.
  static const int items[3] = {30954, 30953, 30955};
  return index >= 0 && index < 3 ? services.load_string(items[index]) : std::string();
}
