// Under arc-length control the totals of the elements' body loads follow the load factor.
#include <cmath>

#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/utility.h"

namespace {

constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kEps = 2.220446049250313e-13;

typedef AOp_UM<Op_UM<ZKObject*>> ZKElementObjectList;

// The load case at position i of the step's list, or null.
ZKLoadCase* load_case_at(ZKFEModel& model, AO<SId<int, int, ZKLoadCase>>& cases, int i) {
  const int k = static_cast<int>(cases(i));
  return k >= 1 && k <= model.load_cases.GetSize() ? &model.load_cases(k) : nullptr;
}

// An "INSIDE_T_TDT_ONLY" load reaches only elements built within the step.
bool inside_window(const ZKFEModel& model, const ZKElementLoad& load, const ZKElementGroup& group,
                   const ZKElement& element) {
  if (load.inside_step_only == 0) return true;
  const double T = group.construction_time + element.construction_time;
  const double t = model.current_time, dt = model.time_increment;
  return T + 1e-10 >= t - dt && T - 1e-10 <= t;
}

// Calls visit(group index, element index, group, element) for every element the load
// reaches.
template <class F>
void for_each_element(ZKFEModel& model, ZKElementLoad& load, F visit) {
  AB_UM<int, int>* groups = nullptr;
  AB_UM<int, int>* elements = nullptr;
  load.get_ref_group_element_list_ptrs(groups, elements, 0);
  int g = 0, g_cursor = 0;
  while (load.get_next_group_id(g, &model, groups, g_cursor) != 0) {
    ZKElementGroup& group = model.element_groups(g);
    int e = 0, e_cursor = groups != nullptr && elements != nullptr ? g_cursor - 1 : 0;
    while (load.get_next_element_id(e, &group, elements, e_cursor) != 0) {
      ZKElement& element = group.elements(e);
      if (!inside_window(model, load, group, element)) continue;
      visit(g, e, group, element);
    }
  }
}

bool exactly(ZKObject* object, CRuntimeClass* record) {
  return object != nullptr && object->GetRuntimeClass() == record;
}

// The first body load of the list that matches the load's spatial coefficients; the
// hint (the position found for the previous element) is tried first.
int find_body_entry(ZKElementObjectList& list, const ZKElementBodyLoad& load, int& hint, bool any) {
  CRuntimeClass* record = ZKElementBodyLoad::GetThisClass();
  auto matches = [&](int i) {
    ZKObject* object = list(i);
    if (!exactly(object, record)) return false;
    return any || static_cast<ZKElementBodyLoad*>(object)->has_same_coeffs(load, kTiny, kEps) != 0;
  };
  if (hint >= 1 && hint <= list.GetSize() && matches(hint)) return hint;
  for (int i = 1; i <= list.GetSize(); ++i)
    if (matches(i)) return hint = i;
  return 0;
}


}  // namespace

void ZKStructures::update_total_element_loads(AO<SId<int, int, ZKLoadCase>>& cases, double lambda, double& stored) {
  if (is_equal(lambda, stored, 0.001, 0.001)) return;
  const double dlambda = lambda - stored;
  stored = lambda;
  CRuntimeClass* body = ZKElementBodyLoad::GetThisClass();
  for (int i = 1; i <= cases.GetSize(); ++i) {
    ZKLoadCase* load_case = load_case_at(*this, cases, i);
    if (load_case == nullptr) continue;
    int increment_hint = 0, total_hint = 0;
    for (int l = 1; l <= load_case->loads.GetSize(); ++l) {
      ZKObject* object = static_cast<ZKObject*>(load_case->loads(l));
      if (!exactly(object, body)) continue;
      auto& load = *static_cast<ZKElementBodyLoad*>(object);
      for_each_element(*this, load, [&](int, int, ZKElementGroup&, ZKElement& element) {
        const int a = find_body_entry(element.data_list, load, increment_hint, true);
        const int b = find_body_entry(element.total_data_list, load, total_hint, true);
        if (a == 0 || b == 0) return;
        auto* increment = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(element.data_list(a)));
        auto* total = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(element.total_data_list(b)));
        for (int k = 1; k <= total->components.GetSize() && k <= increment->components.GetSize(); ++k)
          total->components(k) += dlambda * increment->components(k);
      });
    }
  }
}
