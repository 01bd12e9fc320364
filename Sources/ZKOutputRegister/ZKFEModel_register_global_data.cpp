// The global result items that every engine model registers when it is constructed.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKModelDataItems.h"

namespace {

// Registers the item made by make unless (label, location) is registered already.
template <class MAKE>
void register_unless_present(ZKOutputRegister& reg, const char* label, const char* location, int model_id,
                             MAKE make) {
  // Ids count from 1, so a result below 1 means the item is absent. The test comes before make()
  // runs, so a repeated registration allocates nothing.
  if (reg.find_data_attr(label, location, -1, model_id) >= 1) return;
  int id = -1;
  reg.register_data(make(), id, nullptr, nullptr, 1);
}

}  // namespace

// A second call with the same model_id adds no items, because each one is looked up first. The
// closing step is not guarded that way: it sets the convergence values again on every call.
void ZKFEModel::register_global_data_items(int model_id) {
  ZKOutputRegister& reg = output_register;
  const int m = model_id;
  // The label and location strings serve only the lookup, and the constructors are not given them.
  // They must match what the item registers itself under, or the check would miss it and a
  // repeated call would register it twice.
  register_unless_present(reg, "CURRENT_OUTPUT_DATA_ATTRIBUTES", "OUTPUT_DATA", m,
                          [m] { return new ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES(m); });
  register_unless_present(reg, "FEMODEL_CHARACTERISTICS", "GLOBAL", m,
                          [m] { return new ZKData_FEMODEL_CHARACTERISTICS(m); });
  register_unless_present(reg, "TASK_NAME", "GLOBAL", m, [m] { return new ZKData_TASK_NAME(m); });
  register_unless_present(reg, "TASK_TITLE", "GLOBAL", m, [m] { return new ZKData_TASK_TITLE(m); });
  register_unless_present(reg, "SOLUTION_CHARACTERISTICS", "GLOBAL", m,
                          [m] { return new ZKData_SOLUTION_CHARACTERISTICS(m); });
  register_unless_present(reg, "ARC_LENGTH_PARAMS", "GLOBAL", m, [m] { return new ZKData_ARC_LENGTH_PARAMS(m); });
  register_unless_present(reg, "LINE_SEARCH_PARAMS", "GLOBAL", m, [m] { return new ZKData_LINE_SEARCH_PARAMS(m); });
  register_unless_present(reg, "CONVERGENCE_CRITERIA", "GLOBAL", m,
                          [m] { return new ZKData_CONVERGENCE_CRITERIA(m); });
  register_unless_present(reg, "STEP_CONVERGENCE", "GLOBAL", m, [m] { return new ZKData_STEP_CONVERGENCE(m); });
  register_unless_present(reg, "CURRENT_MONITOR_REQUESTS", "OUTPUT_DATA", m,
                          [m] { return new ZKData_CURRENT_MONITOR_REQUESTS(m); });
  // The full and the short list share one class and differ in the second constructor argument, 1
  // for CURRENT_LHS_BC and 0 for CURRENT_LHS_BC_SHORT.
  register_unless_present(reg, "CURRENT_LHS_BC", "OUTPUT_DATA", m, [m] { return new ZKData_LHS_BC(m, 1); });
  register_unless_present(reg, "CURRENT_LHS_BC_SHORT", "OUTPUT_DATA", m, [m] { return new ZKData_LHS_BC(m, 0); });
  register_unless_present(reg, "CURRENT_LHS_BC_SORTED", "OUTPUT_DATA", m,
                          [m] { return new ZKData_SORTED_LHS_BC(m); });
  register_unless_present(reg, "CURRENT_RHS_BC", "OUTPUT_DATA", m, [m] { return new ZKData_RHS_BC(m); });
  register_unless_present(reg, "SMART_IDS_MAP_INFO", "OUTPUT_DATA", m, [m] { return new ZKData_SMART_IDS_MAP_INFO(m); });
  // One class serves four items. The first argument is 1 for the USER_ label, the second is 1 for
  // the LOAD_CASES location, so (1, 0, m) is USER_LOAD_CASES_CONTRIBUTION under OUTPUT_DATA. Each
  // label occurs at two locations, which is why the lookup needs both strings.
  register_unless_present(reg, "LOAD_CASES_CONTRIBUTION", "OUTPUT_DATA", m,
                          [m] { return new ZKData_LOAD_CASES_CONTRIBUTION(0, 0, m); });
  register_unless_present(reg, "USER_LOAD_CASES_CONTRIBUTION", "OUTPUT_DATA", m,
                          [m] { return new ZKData_LOAD_CASES_CONTRIBUTION(1, 0, m); });
  register_unless_present(reg, "LOAD_CASES_CONTRIBUTION", "LOAD_CASES", m,
                          [m] { return new ZKData_LOAD_CASES_CONTRIBUTION(0, 1, m); });
  register_unless_present(reg, "USER_LOAD_CASES_CONTRIBUTION", "LOAD_CASES", m,
                          [m] { return new ZKData_LOAD_CASES_CONTRIBUTION(1, 1, m); });
  register_unless_present(reg, "FATIGUE_DATA", "GLOBAL", m, [m] { return new ZKData_FATIGUE_DATA(m); });
  register_unless_present(reg, "PROBLEM_SUMMARY", "OUTPUT_DATA", m, [m] { return new ZKData_PROBLEM_SUMMARY(m); });

  // The id is looked up again because register_unless_present does not hand it back, and the item
  // may date from an earlier call. If the object found is of another class, the cast gives null
  // and the values are left alone.
  const int id = reg.find_data_attr("STEP_CONVERGENCE", "GLOBAL", -1, m);
  if (auto* convergence = dynamic_cast<ZKData_STEP_CONVERGENCE*>(reg.data_attr(id)))
    convergence->set_convergence(8, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
}
