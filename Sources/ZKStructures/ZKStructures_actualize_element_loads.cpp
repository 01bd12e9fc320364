// The element loads of a step's load cases reach the elements as copies: each element of
// a load's selection gets in its current list a copy scaled by the load-case coefficient
// (equal copies are summed into one), and its total list accumulates the same copies
// at every try of a step.
#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ZKElementLoad/ZKElementASRLoad.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElementLoad/ZKElementDurabilityLoads.h"
#include "ZKExternalCable/ZKExternalCableLoads.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

namespace {

typedef AOp_UM<Op_UM<ZKObject*>> LoadList;

template <class T>
T* copy_of(const T& load) {
  ZKObject* made = load.get_copy_constructor_ptr()(load);
  auto* copy = dynamic_cast<T*>(made);
  if (copy == nullptr) {
    delete made;
    throw_zk(ZKAllocExc, 401);
  }
  return copy;
}

void own_selection(ZKElementLoad& copy, int g, int e) {
  copy.group_id_from.attach_id(g);
  copy.group_id_to.attach_id(g);
  copy.group_step = 1;
  copy.element_id_from.attach_id(e, g);
  copy.element_id_to.attach_id(e, g);
  copy.element_step = 1;
  copy.group_list_name.Empty();
  copy.element_list_name.Empty();
}

void append(LoadList& list, ZKObject* object) { list.GetAtGrowF(list.GetSize() + 1) = object; }

// Body load with coefficient c into the list: summed into an equal copy, else appended.
void add_body(LoadList& list, const ZKElementBodyLoad& load, double c, int g, int e) {
  for (int i = 1; i <= list.GetSize(); ++i) {
    auto* held = dynamic_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list(i)));
    if (held == nullptr || held->GetRuntimeClass() != ZKElementBodyLoad::GetThisClass()) continue;
    if (held->has_same_suffices_and_elem_coeffs(load) == 0 || held->local != load.local) continue;
    auto& src = const_cast<ZKElementBodyLoad&>(load);
    zk_grow_zeroed(held->components, src.components.GetSize());
    for (int k = 1; k <= src.components.GetSize(); ++k) held->components(k) += c * src.components(k);
    held->mnode_coeff += c;
    return;
  }
  ZKElementBodyLoad* copy = copy_of(load);
  for (int k = 1; k <= copy->components.GetSize(); ++k) copy->components(k) *= c;
  copy->mnode_coeff = c;
  own_selection(*copy, g, e);
  append(list, copy);
}

bool same_boundary(ZKObject* entry, const ZKElementBoundaryLoad& load) {
  auto* held = dynamic_cast<ZKElementBoundaryLoad*>(entry);
  return held != nullptr && held->GetRuntimeClass() == ZKElementBoundaryLoad::GetThisClass() &&
         held->local == load.local &&
         held->has_same_suffices_and_elem_coeffs(load, 0, ZK_ELEM_LOAD_ABS_TOL, ZK_ELEM_LOAD_REL_TOL) != 0;
}

// The first boundary entry of the list that pairs with the load, or null.
ZKElementBoundaryLoad* boundary_entry(LoadList& list, const ZKElementBoundaryLoad& load) {
  for (int i = 1; i <= list.GetSize(); ++i)
    if (same_boundary(static_cast<ZKObject*>(list(i)), load))
      return static_cast<ZKElementBoundaryLoad*>(static_cast<ZKObject*>(list(i)));
  return nullptr;
}

void add_components(ZKElementBoundaryLoad& held, const ZKElementBoundaryLoad& load, double c) {
  auto& src = const_cast<ZKElementBoundaryLoad&>(load);
  zk_grow_zeroed(held.components, src.components.GetSize());
  for (int k = 1; k <= src.components.GetSize(); ++k) held.components(k) += c * src.components(k);
  held.mnode_coeff += c;
}

void add_initial(LoadList& list, const ZKElementInitialValuesLoad& load, double x, int g, int e) {
  const int found = list.FindClassF(load.GetRuntimeClass(), 0, 0, 0);
  if (found >= 1) {
    static_cast<ZKElementInitialValuesLoad*>(static_cast<ZKObject*>(list.GetAtF(found)))->add(load, x);
    return;
  }
  ZKElementInitialValuesLoad* copy = copy_of(load);
  copy->multiply(x);
  own_selection(*copy, g, e);
  append(list, copy);
}

void set_gap(LoadList& list, const ZKElementInitialGapLoad& load, int g, int e) {
  const int found = list.FindClassF(ZKElementInitialGapLoad::GetThisClass(), 0, 0, 0);
  if (found >= 1) {
    static_cast<ZKElementInitialGapLoad*>(static_cast<ZKObject*>(list.GetAtF(found)))->init_step_id = load.init_step_id;
    return;
  }
  ZKElementInitialGapLoad* copy = copy_of(load);
  own_selection(*copy, g, e);
  append(list, copy);
}

// Position of each node (internal number) in a field load's node list; the first of two.
std::unordered_map<int, int> node_positions(const ZKElementNodalFieldLoad& load) {
  std::unordered_map<int, int> positions(8);
  positions.max_load_factor(1.0f);
  auto& ids = const_cast<AO<SId<int, int, ZKNode>>&>(load.node_ids);
  for (int k = 1; k <= ids.GetSize(); ++k) positions.emplace(static_cast<int>(ids(k)), k);
  return positions;
}

void take_element_nodes(ZKElementNodalFieldLoad& entry, ZKElement& element) {
  const int n = element.incidences.GetSize();
  entry.node_ids.SetSize(n, -1);
  for (int j = 1; j <= n; ++j) entry.node_ids(j) = element.incidences(j);
  entry.node_values.SetSize(n, -1);
  for (int j = 1; j <= n; ++j) entry.node_values(j) = 0.0;
}

// node_values(j) += c load value(k) P(j) for every element node j the load lists at k.
void add_node_values(AB_UM<double, double>& values, const ZKElementNodalFieldLoad& load,
                     const std::unordered_map<int, int>& positions, ZKElement& element, double c,
                     AB_UM<double, double>& P) {
  auto& from = const_cast<AB_UM<double, double>&>(load.node_values);
  for (int j = 1; j <= element.incidences.GetSize() && j <= values.GetSize(); ++j) {
    const auto at = positions.find(static_cast<int>(element.incidences(j)));
    if (at == positions.end() || at->second > from.GetSize()) continue;
    values(j) += c * from(at->second) * (j <= P.GetSize() ? P(j) : 1.0);
  }
}

// A temperature or humidity load onto an element: its first entry of the class in the
// increment list takes this step's change with the reference values; the total entry
// holds absolute values, the reference plus all changes.
template <class L>
void add_field(ZKFEModel* model, L& load, const std::unordered_map<int, int>& positions, double c, int g, int e,
               ZKElement& element) {
  LoadList& increments = element.data_list();
  const bool by_node = load.node_ids.GetSize() > 0;
  AB_UM<double, double> P;
  int at = increments.FindClassF(L::GetThisClass(), 0, 0, 0);
  L* entry = at >= 1 ? static_cast<L*>(static_cast<ZKObject*>(increments.GetAtF(at))) : nullptr;
  double grown = 0.0;
  if (entry != nullptr) {
    if (by_node && entry->node_ids.GetSize() == 0) take_element_nodes(*entry, element);
    const double s = load.get_spatial_coeff(model, &element, &entry->node_ids, &P, 0);
    grown = c * load.value * s;
    entry->value += grown;
    if (entry->node_ids.GetSize() > 0) add_node_values(entry->node_values, load, positions, element, c, P);
  } else {
    entry = L::part_copy_constr(load, 0);
    if (by_node) {
      take_element_nodes(*entry, element);
      entry->ref_node_values.SetSize(entry->node_ids.GetSize(), -1);
      for (int j = 1; j <= entry->ref_node_values.GetSize(); ++j) entry->ref_node_values(j) = entry->ref_value;
      const double s = entry->get_spatial_coeff(model, &element, &entry->node_ids, &P, 0);
      entry->value = c * s * entry->value;
      add_node_values(entry->node_values, load, positions, element, c, P);
      auto& refs = const_cast<AB_UM<double, double>&>(load.ref_node_values);
      for (int j = 1; j <= element.incidences.GetSize(); ++j) {
        const auto k = positions.find(static_cast<int>(element.incidences(j)));
        if (k != positions.end() && k->second <= refs.GetSize()) entry->ref_node_values(j) = refs(k->second);
      }
      entry->ref_value = 0.0;
    } else {
      entry->value = c * entry->get_spatial_coeff(model, &element, nullptr, nullptr, 0) * entry->value;
    }
    own_selection(*entry, g, e);
    append(increments, entry);
    grown = entry->value;
  }
  LoadList& list = element.total_data_list();
  at = list.FindClassF(L::GetThisClass(), 0, 0, 0);
  if (at >= 1) {
    L* total = static_cast<L*>(static_cast<ZKObject*>(list.GetAtF(at)));
    total->value += grown;
    if (entry->node_ids.GetSize() > 0) {
      if (total->node_ids.GetSize() == 0) {
        total->node_ids = entry->node_ids;
        total->node_values.SetSize(entry->node_ids.GetSize(), -1);
        for (int j = 1; j <= total->node_values.GetSize(); ++j) total->node_values(j) = 0.0;
      }
      add_node_values(total->node_values, load, positions, element, c, P);
    }
    total->ref_node_values.RemoveAll();
    total->ref_value = 0.0;
    return;
  }
  L* total = copy_of(*entry);
  for (int j = 1; j <= total->node_values.GetSize() && j <= total->ref_node_values.GetSize(); ++j)
    total->node_values(j) += total->ref_node_values(j);
  total->value += total->ref_value;
  total->ref_node_values.RemoveAll();
  total->ref_value = 0.0;
  append(list, total);
}

constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kEps = 2.220446049250313e-13;

// The load case at position i of the step's list, or null.
ZKLoadCase* load_case_at(ZKFEModel& model, AO<SId<int, int, ZKLoadCase>>& cases, int i) {
  const int k = static_cast<int>(cases(i));
  return k >= 1 && k <= model.load_cases.GetSize() ? &model.load_cases(k) : nullptr;
}

// An "INSIDE_T_TDT_ONLY" load reaches only elements built within the step.
bool inside_window(const ZKFEModel& model, const ZKElementLoad& load, const ZKElementGroup& group,
                   const ZKElement& element) {
  if (load.inside_step_only == 0) return true;
  const double T = group.construction_time + element.construction_time();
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

// Bit j - 1: element node j is on the node list (user ids); the element's boundary loads
// read the mask in the order of its incidences.
unsigned listed_nodes(ZKElement& element, AB_UM<int, int>& nodes) {
  unsigned mask = 0;
  for (int j = 1; j <= element.incidences.GetSize() && j <= 32; ++j) {
    const int ref = element.incidences(j).get_ref_id();
    for (int k = 1; k <= nodes.GetSize(); ++k)
      if (nodes(k) == ref) {
        mask |= 1u << (j - 1);
        break;
      }
  }
  return mask;
}

// The element nodes a boundary load reaches, by the node list of its selection: an element
// takes the load on an edge with two loaded nodes or a face with three; without
// duplicates each edge (by node numbers) is loaded once, by the first element met.
void add_boundary_load(ZKStructures& model, ZKLoadCase& load_case, ZKElementBoundaryLoad& load, double a, int fixed) {
  const int kind = load.boundary_type != 0 ? load.boundary_type : (model.get_dimension() == 3 ? 2 : 1);
  const bool single_edges = kind == 1 && load.no_duplicates != 0;
  std::set<std::pair<int, int>> edges;
  int index = 0;
  auto* nodes = load.nodes_name.IsEmpty()
                    ? nullptr
                    : dynamic_cast<AB_UM<int, int>*>(
                          get_object_ptr(model.constraint_heap, load.nodes_name.GetString(), index, -1, 0));
  if (nodes == nullptr || nodes->GetSize() < 1) {
    const CString lc = mapped_zkint_to_zkstring(static_cast<int>(load_case.load_case_id), model.load_cases_smart_ids_map, 0);
    zk_issue_message("ZKStructures", 707, lc, zkint_to_zkstring(load.id, 0), load.nodes_name);
    return;
  }
  // A pair of node numbers not yet loaded is registered; false when it already was.
  auto register_edge = [&](int u, int v) { return edges.insert({std::min(u, v), std::max(u, v)}).second; };
  for_each_element(model, load, [&](int g, int e, ZKElementGroup& group, ZKElement& element) {
    const unsigned candidate = listed_nodes(element, *nodes);
    if (candidate == 0) return;
    const double c = load.load_lc_func_coeff(a, fixed, load.consider_construction_time, g, e);
    ZKElementBoundaryLoad* entry = boundary_entry(element.data_list(), load);
    const unsigned mask = entry != nullptr && entry->boundary_node_key != 0 ? entry->boundary_node_key : candidate;
    const int b = std::popcount(mask);
    if (b < 2 || (kind == 2 && b < 3)) return;
    if (single_edges) {
      int loaded[3], n = 0;
      for (int j = 1; j <= 32 && n < 3; ++j)
        if (((mask >> (j - 1)) & 1u) != 0 && j <= element.incidences.GetSize())
          loaded[n++] = static_cast<int>(element.incidences(j));
      if (b >= 4)
        throw_zk(ZKStructuresExc, 302, zkint_to_zkstring(element.element_id.get_ref_id(), 0),
                 zkint_to_zkstring(group.group_id.get_ref_id(), 0), load.label(&model, &load_case),
                 zkint_to_zkstring(b, 0));
      if (n < b) return;
      if (b == 2 && !register_edge(loaded[0], loaded[1])) return;
      if (b == 3 && !register_edge(loaded[0], loaded[2]) && !register_edge(loaded[1], loaded[2])) return;
    }
    if (entry != nullptr) {
      add_components(*entry, load, c);
    } else {
      entry = copy_of(load);
      for (int k = 1; k <= entry->components.GetSize(); ++k) entry->components(k) *= c;
      entry->mnode_coeff = c;
      entry->boundary_node_key = mask;
      own_selection(*entry, g, e);
      append(element.data_list(), entry);
    }
    if (ZKElementBoundaryLoad* total = boundary_entry(element.total_data_list(), load))
      add_components(*total, load, c);
    else
      append(element.total_data_list(), copy_of(*entry));
  });
}

bool exactly(ZKObject* object, CRuntimeClass* record) {
  return object != nullptr && object->GetRuntimeClass() == record;
}

// A cable prestress reaches the last element of every cable group of its range: summed
// into the copy there, whose ends become the load's, else appended as a scaled copy.
void add_cable_prestress(ZKStructures& model, ZKLoadCase& load_case, ZKExternalCablePrestress& load, double a,
                         int fixed) {
  const int from = static_cast<int>(load.group_id_from);
  const int count = model.element_groups.GetSize();
  const int first = from < 1 ? 1 : from;
  // Without a group the load reaches every group; with only a lower bound, that group.
  int to = from < 1 ? count : std::max(static_cast<int>(load.group_id_to), first);
  to = std::min(to, count);
  const int step = load.group_step >= 1 ? load.group_step : 1;
  for (int g = first; g <= to; g += step) {
    ZKElementGroup& group = model.element_groups(g);
    ZKElementType* type = group.get_element_type(&model);
    if (type == nullptr || type->is_supporting_slips() == 0) {
      zk_issue_message("ZKStructures", 817, load.label(&model, &load_case), group.label(&model));
      continue;
    }
    const int n = group.elements.GetSize();
    if (n < 1) break;  // a group without elements ends the load's range
    ZKElement& element = group.elements(n);
    if (!inside_window(model, load, group, element)) continue;
    const double c = load.load_lc_func_coeff(a, fixed, load.consider_construction_time, g, n);
    LoadList& list = element.data_list();
    const int found = list.FindClassF(ZKExternalCablePrestress::GetThisClass(), 0, 0, 0);
    if (found >= 1) {
      auto* held = static_cast<ZKExternalCablePrestress*>(static_cast<ZKObject*>(list.GetAtF(found)));
      held->prestress += c * load.prestress;
      held->ends = load.ends;
      continue;
    }
    ZKExternalCablePrestress* copy = copy_of(load);
    copy->prestress *= c;
    own_selection(*copy, g, n);
    append(list, copy);
  }
}

// A fixed prestress or prestrain gives every element of each group of its range a
// uniform initial stress or strain (xx) of the distribution's value at the element's
// centre, walking the cable from the end the load counts from.
void add_cable_fixed_load(ZKStructures& model, ZKExternalCableFixedLoad& load, bool stress, double a, int fixed) {
  const int from = static_cast<int>(load.group_id_from);
  const int count = model.element_groups.GetSize();
  const int first = from < 1 ? 1 : from;
  int to = from < 1 ? count : std::max(static_cast<int>(load.group_id_to), first);
  to = std::min(to, count);
  const int step = load.group_step >= 1 ? load.group_step : 1;
  for (int g = first; g <= to; g += step) {
    ZKElementGroup& group = model.element_groups(g);
    const double L = ZKExternalCableFixedLoad::cable_length(g, 0, &model);
    if (std::fabs(L) <= 1e-10) throw_zk(ZKException, 303, "! is_nearly_zero(cable_length)");
    const int n = group.elements.GetSize();
    if (n < 1) break;  // a group without elements ends the load's range
    double s = 0.0;
    for (int k = 1; k <= n; ++k) {
      const int e = load.direction == 2 ? n + 1 - k : k;
      ZKElement& element = group.elements(e);
      // Elements outside the step neither take the load nor advance the length along the cable.
      if (!inside_window(model, load, group, element)) continue;
      const double value = load.calculate_value(g, e, &model, L, s);
      const double c = load.load_lc_func_coeff(a, fixed, load.consider_construction_time, g, e);
      const double x = c * load.get_spatial_coeff(&model, &element, nullptr, nullptr, 0);
      ZKElementInitialStressLoad as_stress;
      ZKElementInitialStrainLoad as_strain;
      ZKElementInitialValuesLoad& initial = stress ? static_cast<ZKElementInitialValuesLoad&>(as_stress)
                                                   : static_cast<ZKElementInitialValuesLoad&>(as_strain);
      initial.allocate_values_in_IP(0, 1);
      initial.uniform_values(1) = value;
      own_selection(initial, g, e);
      add_initial(element.data_list(), initial, x, g, e);
      add_initial(element.total_data_list(), initial, x, g, e);
    }
  }
}

}  // namespace

void ZKStructures::actualize_bcs(AO<SId<int, int, ZKLoadCase>>& load_case_ids, AB_UM<double, double>& multipliers,
                                 int, int) {
  actualize_element_loads(load_case_ids, multipliers);
  ZKFEModel::actualize_bcs(load_case_ids, multipliers, 0, 1);
}

namespace {

// The classes an element load is distributed by, in the order they are taken; a derived
// class is none of them.
enum distributed_class {
  TEMPERATURE, HUMIDITY, PRESTRESS, FIXED_PRESTRESS, FIXED_PRESTRAIN, BODY, BOUNDARY, INITIAL_STRAIN,
  INITIAL_STRESS, INITIAL_GAP, DISTRIBUTED_CLASSES
};

CRuntimeClass* distributed_record(int k) {
  static CRuntimeClass* const records[DISTRIBUTED_CLASSES] = {
      ZKElementTemperatureLoad::GetThisClass(),      ZKElementHumidityLoad::GetThisClass(),
      ZKExternalCablePrestress::GetThisClass(),      ZKExternalCableFixedPrestress::GetThisClass(),
      ZKExternalCableFixedPrestrain::GetThisClass(), ZKElementBodyLoad::GetThisClass(),
      ZKElementBoundaryLoad::GetThisClass(),         ZKElementInitialStrainLoad::GetThisClass(),
      ZKElementInitialStressLoad::GetThisClass(),    ZKElementInitialGapLoad::GetThisClass()};
  return records[k];
}

// One load of a load case with step coefficient a onto the elements it reaches.
void distribute_element_load(ZKStructures& model, ZKLoadCase& load_case, ZKElementLoad& load, int kind, double a,
                             int fixed) {
  switch (kind) {
    case PRESTRESS: add_cable_prestress(model, load_case, static_cast<ZKExternalCablePrestress&>(load), a, fixed); return;
    case FIXED_PRESTRESS:
    case FIXED_PRESTRAIN:
      add_cable_fixed_load(model, static_cast<ZKExternalCableFixedLoad&>(load), kind == FIXED_PRESTRESS, a, fixed);
      return;
    case BOUNDARY:
      add_boundary_load(model, load_case, static_cast<ZKElementBoundaryLoad&>(load), a, fixed);
      return;
    case TEMPERATURE:
    case HUMIDITY: {
      auto& field = static_cast<ZKElementNodalFieldLoad&>(load);
      // An automatic history is re-read for the interval that ends at this step.
      if (field.automatic != 0 && !field.results_file.IsEmpty())
        field.add_history_load(&model, ZK_HISTORY_TIME_NOT_GIVEN, ZK_HISTORY_TIME_NOT_GIVEN);
      break;
    }
    default: break;
  }
  const std::unordered_map<int, int> positions =
      kind == TEMPERATURE || kind == HUMIDITY ? node_positions(static_cast<ZKElementNodalFieldLoad&>(load))
                                              : std::unordered_map<int, int>();
  for_each_element(model, load, [&](int g, int e, ZKElementGroup&, ZKElement& element) {
    const double c = load.load_lc_func_coeff(a, fixed, load.consider_construction_time, g, e);
    auto each_list = [&](auto add) {
      add(element.data_list());
      add(element.total_data_list());
    };
    switch (kind) {
      case TEMPERATURE:
        add_field(&model, static_cast<ZKElementTemperatureLoad&>(load), positions, c, g, e, element);
        break;
      case HUMIDITY:
        add_field(&model, static_cast<ZKElementHumidityLoad&>(load), positions, c, g, e, element);
        break;
      case BODY:
        each_list([&](LoadList& l) { add_body(l, static_cast<ZKElementBodyLoad&>(load), c, g, e); });
        break;
      case INITIAL_STRAIN:
      case INITIAL_STRESS: {
        const double x = c * load.get_spatial_coeff(&model, &element, nullptr, nullptr, 0);
        each_list([&](LoadList& l) { add_initial(l, static_cast<ZKElementInitialValuesLoad&>(load), x, g, e); });
        break;
      }
      default:  // the gap's initial step holds for the attempt only
        set_gap(element.data_list(), static_cast<ZKElementInitialGapLoad&>(load), g, e);
        break;
    }
  });
}

}  // namespace

void ZKStructures::actualize_element_loads(AO<SId<int, int, ZKLoadCase>>& load_case_ids,
                                           AB_UM<double, double>& multipliers) {
  // Every call adds to both lists: the load-step driver empties the current lists before
  // each try, and a try taken again restores the totals from the state before the step.
  for (int i = load_case_ids.GetSize(); i >= 1; --i) {
    const double a = i <= multipliers.GetSize() ? multipliers(i) : 0.0;
    const int lc = static_cast<int>(load_case_ids(i));
    if (lc < 1 || lc > load_cases.GetSize()) continue;
    const int fixed = is_fixed_lc_id(i);
    ZKLoadCase& load_case = load_cases(lc);
    for (int kind = 0; kind < DISTRIBUTED_CLASSES; ++kind)
      for (int k = 1; k <= load_case.loads.GetSize(); ++k) {
        ZKObject* object = static_cast<ZKLoad*>(load_case.loads(k));
        if (!exactly(object, distributed_record(kind))) continue;
        distribute_element_load(*this, load_case, *static_cast<ZKElementLoad*>(object), kind, a, fixed);
      }
    zk_update_durability_loads(this, load_case, a, fixed);
    for (int k = 1; k <= load_case.loads.GetSize(); ++k) {
      ZKObject* object = static_cast<ZKLoad*>(load_case.loads(k));
      if (exactly(object, ZKElementASRLoad::GetThisClass()))
        static_cast<ZKElementASRLoad*>(object)->assemble_rhs_bc(a, fixed);
    }
  }
}

namespace {

// The position of the list's entry that pairs with a load, 0 when none; the position found
// for the previous element is tried first.
template <class Matches>
int find_entry(LoadList& list, int& hint, Matches matches) {
  if (hint >= 1 && hint <= list.GetSize() && matches(static_cast<ZKObject*>(list(hint)))) return hint;
  for (int i = 1; i <= list.GetSize(); ++i)
    if (matches(static_cast<ZKObject*>(list(i)))) return hint = i;
  return 0;
}

// total(k) += d increment(k) for k up to the shorter length.
void add_scaled(AB_UM<double, double>& total, const AB_UM<double, double>& increment, double d) {
  auto& from = const_cast<AB_UM<double, double>&>(increment);
  for (int k = 1; k <= total.GetSize() && k <= from.GetSize(); ++k) total(k) += d * from(k);
}

typedef AO_UM<AB_UM<double, double>, AB_UM<double, double>&> PointRows;

// The thermal strains by point: each total row is first lengthened with zeros to the
// increment's row, so no recorded strain of the increment is lost.
void add_thermal_strains(PointRows& total, PointRows& increment, double d) {
  const int points = increment.GetSize();
  if (total.GetSize() < points) {
    const int m = total.GetSize();
    total.SetSize(points, -1);
    for (int j = m + 1; j <= points; ++j) total(j).SetSize(0, -1);
  }
  for (int j = 1; j <= points; ++j) {
    zk_grow_zeroed(total(j), increment(j).GetSize());
    add_scaled(total(j), increment(j), d);
  }
}

void add_temperature(ZKElementTemperatureLoad& total, ZKElementTemperatureLoad& increment, double d) {
  total.value += d * increment.value;
  const int nodes = std::min(total.node_ids.GetSize(), increment.node_ids.GetSize());
  for (int k = 1; k <= nodes && k <= total.node_values.GetSize() && k <= increment.node_values.GetSize(); ++k)
    total.node_values(k) += d * increment.node_values(k);
  add_thermal_strains(total.eps_T_ini, increment.eps_T_ini, d);
}

void add_initial_values(ZKElementInitialValuesLoad& total, ZKElementInitialValuesLoad& increment, double d) {
  add_scaled(total.uniform_values, increment.uniform_values, d);
  for (int j = 1; j <= total.ip_values.GetSize() && j <= increment.ip_values.GetSize(); ++j)
    add_scaled(total.ip_values(j), increment.ip_values(j), d);
}

// Adds d times the increment entry to the total entry of one class.
void add_entry(ZKObject& total, ZKObject& increment, double d) {
  if (auto* t = dynamic_cast<ZKElementTemperatureLoad*>(&total))
    add_temperature(*t, static_cast<ZKElementTemperatureLoad&>(increment), d);
  else if (auto* b = dynamic_cast<ZKElementBodyLoad*>(&total))
    add_scaled(b->components, static_cast<ZKElementBodyLoad&>(increment).components, d);
  else if (auto* r = dynamic_cast<ZKElementBoundaryLoad*>(&total))
    add_scaled(r->components, static_cast<ZKElementBoundaryLoad&>(increment).components, d);
  else if (auto* v = dynamic_cast<ZKElementInitialValuesLoad*>(&total))
    add_initial_values(*v, static_cast<ZKElementInitialValuesLoad&>(increment), d);
}

// Whether an element's entry pairs with the load: a body load with the same spatial
// coefficients, a boundary load with the same node list and merge string, the other
// classes by class alone.
bool pairs_with(ZKObject* entry, ZKObject& load) {
  if (entry == nullptr || entry->GetRuntimeClass() != load.GetRuntimeClass()) return false;
  if (auto* body = dynamic_cast<ZKElementBodyLoad*>(&load))
    return static_cast<ZKElementBodyLoad*>(entry)->has_same_coeffs(*body, kTiny, kEps) != 0;
  if (auto* boundary = dynamic_cast<ZKElementBoundaryLoad*>(&load)) {
    auto* held = static_cast<ZKElementBoundaryLoad*>(entry);
    return held->nodes_name == boundary->nodes_name && held->merge_string == boundary->merge_string;
  }
  return true;
}

// The classes whose totals follow the load factor, in the order they are updated.
CRuntimeClass* const* updated_classes() {
  static CRuntimeClass* const classes[] = {
      ZKElementTemperatureLoad::GetThisClass(), ZKElementBodyLoad::GetThisClass(),
      ZKElementBoundaryLoad::GetThisClass(), ZKElementInitialStrainLoad::GetThisClass(),
      ZKElementInitialStressLoad::GetThisClass()};
  return classes;
}
constexpr int kUpdatedClasses = 5;

}  // namespace

// Loads of a load case merge on an element into one entry (one per spatial coefficients
// for body loads): each total entry grows once a call, by the whole increment entry.
void ZKStructures::update_total_element_loads(AO<SId<int, int, ZKLoadCase>>& cases, double lambda, double& stored) {
  if (is_equal(lambda, stored, 0.001, 0.001)) return;
  const double dlambda = lambda - stored;
  stored = lambda;
  std::unordered_set<const ZKObject*> updated;
  for (int i = 1; i <= cases.GetSize(); ++i) {
    ZKLoadCase* load_case = load_case_at(*this, cases, i);
    if (load_case == nullptr) continue;
    for (int c = 0; c < kUpdatedClasses; ++c) {
      int increment_hint = 0, total_hint = 0;
      for (int l = 1; l <= load_case->loads.GetSize(); ++l) {
        ZKObject* object = static_cast<ZKObject*>(load_case->loads(l));
        if (!exactly(object, updated_classes()[c])) continue;
        auto& load = *static_cast<ZKElementLoad*>(object);
        auto matches = [&](ZKObject* entry) { return pairs_with(entry, load); };
        for_each_element(*this, load, [&](int, int, ZKElementGroup&, ZKElement& element) {
          const int a = find_entry(element.data_list(), increment_hint, matches);
          const int b = find_entry(element.total_data_list(), total_hint, matches);
          if (a == 0 || b == 0) return;
          ZKObject* total = element.total_data_list()(b);
          if (!updated.insert(total).second) return;
          add_entry(*total, *static_cast<ZKObject*>(element.data_list()(a)), dlambda);
        });
      }
    }
  }
}
