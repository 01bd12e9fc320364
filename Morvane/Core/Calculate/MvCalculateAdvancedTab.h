// The Advanced settings tab of the calculate panel without its widgets: the solver and
// step settings that the engine input of every analysis carries (tolerances, iteration and
// step limits, step length control, the limit states after which a pushover stops), the
// stepping switch "Pause analyses" and Default values. Every change but the stepping switch
// first asks the document whether the analyses may go (the Default values the mesh too).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CDorsellDoc;
class Mv_CalculateServices;

// Controls of the tab.
enum Mv_SolverControl {
  MV_SOLVER_ENERGY_TOLERANCE = 1141,
  MV_SOLVER_EQUILIBRIUM_TOLERANCE = 1144,
  MV_SOLVER_DISPLACEMENT_TOLERANCE = 1152,
  MV_SOLVER_FORCE_TOLERANCE = 1150,
  MV_SOLVER_SAVED_STEP_FREQUENCY = 1154,
  MV_SOLVER_MAXIMUM_STEPS = 1157,
  MV_SOLVER_MAXIMUM_ITERATIONS = 1161,
  MV_SOLVER_REQUIRED_ITERATIONS = 1166,
  MV_SOLVER_VERTICAL_LOAD_STEPS = 1167,
  MV_SOLVER_USE_MINIMUM_STEP = 1159,
  MV_SOLVER_MINIMUM_STEP = 1158,
  MV_SOLVER_USE_MAXIMUM_STEP = 1162,
  MV_SOLVER_MAXIMUM_STEP = 1163,
  MV_SOLVER_USE_STEP_LENGTH = 1172,
  MV_SOLVER_STEP_LENGTH = 1171,
  MV_SOLVER_REFERENCE_STEP_LENGTH = 1173,
  MV_SOLVER_P_F = 1170,
  MV_SOLVER_STOP_AFTER = 1774,
  MV_SOLVER_ONLY_TOP_MASTER = 1709,
  MV_SOLVER_BEST_ITERATION = 1773,
  MV_SOLVER_STEP_REDUCTION = 1775,
  MV_SOLVER_PAUSE_ANALYSES = 1539,
  MV_SOLVER_DEFAULT_VALUES = 1776
};

// One numeric field: its control, label, range (the edit refuses values outside) and
// whether it holds an int.
struct Mv_SolverField {
  int control;
  int label_id;
  bool integer;
  double minimum, maximum;
  bool validated;
};

// The step length and the reference step length of the pushover.
struct Mv_StepLengths {
  double step_length = 1.0;
  double reference_step_length = 1.0;
};

// Where the tab's step settings live: the mesh generator's members when the project has
// a generator, else the document's three and the tab's own step lengths.
struct Mv_StepSettingsBinding {
  int32_t* vertical_load_steps = nullptr;
  double* minimum_relative_step_length = nullptr;
  double* maximum_relative_step_length = nullptr;
  double* step_length = nullptr;
  double* reference_step_length = nullptr;
};

// What storing a typed value did.
enum class Mv_StoreResult { stored, refused, out_of_range, no_field };

class Mv_Calculate_AdvancedTab {
 public:
  Mv_Calculate_AdvancedTab(CDorsellDoc& document, Mv_CalculateServices& services);
  Mv_Calculate_AdvancedTab(const Mv_Calculate_AdvancedTab&) = delete;
  Mv_Calculate_AdvancedTab& operator=(const Mv_Calculate_AdvancedTab&) = delete;

  // The numeric fields in the order of the tab.
  static const Mv_SolverField* find_field(int control);

  // The stored value of a numeric field or a check box (0/1), of the Stop after list (its
  // index); 0 for another control.
  double get_value(int control) const;
  // A typed value of a numeric field: the document is asked (analyses only) and the value
  // is validated against the field's range; outside it the range message is shown and
  // the stored value stays.
  Mv_StoreResult store_value(int control, double value);
  // A click on a check box (the stepping switch is stored without asking).
  void click_check(int control);
  // A new selection of the Stop after list; a refused change keeps the stored index.
  void select_stop_after(int index);
  // Default values: asks for the mesh and the analyses, then sets the defaults (the step
  // length and the reference step length keep their values).
  void default_values();
  // Relabelling: the enabled state of the step fields; with the step length switch off
  // the step length follows the reference step length.
  void update_texts();

  // Whether the edit of a field can be typed into.
  bool field_enabled(int control) const;
  // The three items of the Stop after list.
  std::string stop_after_item(int index) const;

  // Binds the step settings to other storage (all five pointers set).
  void bind_step_settings(const Mv_StepSettingsBinding& binding);
  const Mv_StepSettingsBinding& get_step_settings() const { return step; }

  Mv_StepLengths step_lengths;

 private:
  void set_value(int control, double value);
  bool confirm(int results_only);

  CDorsellDoc& document;
  Mv_CalculateServices& services;
  Mv_StepSettingsBinding step;
  bool minimum_step_enabled = true, maximum_step_enabled = true, step_length_enabled = false;
};
