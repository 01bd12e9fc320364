// The element entries of the model access table for the model class, so that the
// location bases and the cache clean-up of the result items reach a real model's
// element groups and elements. Entries set before (by the model) are left alone.
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKElementState.h"

namespace {

// Positions count from 1 and are not checked here or in element_of; callers must pass existing
// ones.
ZKElementGroup& group_of(ZKFEModel* m, int g) { return m->element_groups(g); }
ZKElement& element_of(ZKFEModel* m, int g, int e) { return m->element_groups(g).elements(e); }
ZKElementState* state_of(ZKFEModel* m, int g, int e) {
  ZKObject* state = element_of(m, g, e).element_state;
  // Gives null both for an element without a state and for a state object of another class, and
  // the entries below handle the two alike.
  return dynamic_cast<ZKElementState*>(state);
}

// The constructor does the work: the single object declared after the struct runs it during static
// initialisation. Each entry is tested for null by itself, so a table that is already partly
// filled is only completed.
struct element_access_registration {
  element_access_registration() {
    ZKFEModelAccess& a = zk_fe_model_access();
    if (a.number_of_element_groups == nullptr)
      a.number_of_element_groups = [](ZKFEModel* m) { return m->element_groups.GetSize(); };
    if (a.element_group_own_id == nullptr)
      a.element_group_own_id = [](ZKFEModel* m, int g) { return static_cast<int>(group_of(m, g).group_id); };
    // Activity is judged at the model's current time, read when the entry is called and not when
    // it is registered.
    if (a.is_active_elem_group == nullptr)
      a.is_active_elem_group = [](ZKFEModel* m, int g) { return group_of(m, g).is_active_elem_group(m->current_time, 0); };
    if (a.number_of_elements == nullptr)
      a.number_of_elements = [](ZKFEModel* m, int g) { return group_of(m, g).elements.GetSize(); };
    if (a.elements_map == nullptr)
      a.elements_map = [](ZKFEModel* m, int g) { return &group_of(m, g).elements_map; };
    if (a.element_own_id == nullptr)
      a.element_own_id = [](ZKFEModel* m, int g, int e) { return static_cast<int>(element_of(m, g, e).element_id); };
    // An element's activity also depends on the construction time of its group, so both objects
    // are looked up.
    if (a.is_active_element == nullptr)
      a.is_active_element = [](ZKFEModel* m, int g, int e) {
        return element_of(m, g, e).is_active_element(m->current_time, group_of(m, g).construction_time, 0);
      };
    if (a.number_of_element_nodes == nullptr)
      a.number_of_element_nodes = [](ZKFEModel* m, int g, int e) { return element_of(m, g, e).incidences.GetSize(); };
    // Only the node position i is checked; outside 1 to the number of incidences the result is 0,
    // which callers can tell from a node id that starts at 1.
    if (a.element_node == nullptr)
      a.element_node = [](ZKFEModel* m, int g, int e, int i) {
        AO<SId<int, int, ZKNode>>& nodes = element_of(m, g, e).incidences;
        return i >= 1 && i <= nodes.GetSize() ? static_cast<int>(nodes(i)) : 0;
      };
    // A group without an element type counts as having 0 points.
    if (a.number_of_integ_points == nullptr)
      a.number_of_integ_points = [](ZKFEModel* m, int g, int e) {
        ZKElementType* type = group_of(m, g).get_element_type(m);
        return type != nullptr ? type->get_total_number_of_integ_points(&group_of(m, g), &element_of(m, g, e)) : 0;
      };
    // Returns -1 if there is no usable state, so that this differs from a state that has 0 points.
    if (a.element_state_integ_points == nullptr)
      a.element_state_integ_points = [](ZKFEModel* m, int g, int e) {
        ZKElementState* state = state_of(m, g, e);
        return state != nullptr ? state->get_num_mpoints() : -1;
      };
    // Label and length go to the state unchanged; without a usable state the result is null.
    if (a.element_state_data == nullptr)
      a.element_state_data = [](ZKFEModel* m, int g, int e, int ip, const char* label, int length) -> ZKObject* {
        ZKElementState* state = state_of(m, g, e);
        return state != nullptr ? state->get_data(ip, label, length) : nullptr;
      };
    // Hands out the address of the element's own list, so entries added or removed through it
    // change the element itself.
    if (a.element_data_list == nullptr)
      a.element_data_list = [](ZKFEModel* m, int g, int e) { return &element_of(m, g, e).data_list; };
  }
} the_element_access_registration;

}  // namespace
