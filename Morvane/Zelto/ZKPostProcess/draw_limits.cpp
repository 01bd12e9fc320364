// Which elements are drawn (group visibility, node selection, box and value clipping)
// and the limits of a render: the boxes of the model and of its displacements, the
// range of the shown value and the free ends of the colour scale.
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKStep/ZKStep.h"
#include "ZKSupport/ZKRigidBody.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKInterval/ZKSmartIdInterval.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKException.h"

namespace {

// Upper end given to a selection range that names none.
constexpr int kAllIds = 9999999;

// The numeric value of the shown item at the attribute's location: 1 with the value.
// Types other than double and integer count as 0.
int item_number(ZKDataAttr* a, int item, double& v) {
  void* p = a->item_ptr(item);
  if (p == nullptr) return 0;
  int type = a->type_of_items();
  // Type 7 leaves the type to the single item, which is then asked for its own. A missing item
  // returns 0 and leaves v untouched.
  if (type == 7) type = a->item_type(item);
  v = type == 5 ? *static_cast<double*>(p) : type == 3 ? static_cast<double>(*static_cast<int32_t*>(p)) : 0.0;
  return 1;
}

// Mode 1 keeps what lies inside the range, mode 2 what lies outside it, and any other mode keeps
// everything. The bounds themselves pass in both modes: with a range of 0 to 1, x = 1 is never
// rejected.
bool clip_rejects(int mode, double x, double lo, double hi) {
  if (mode == 1) return x < lo || x > hi;
  if (mode == 2) return lo < x && x < hi;
  return false;
}

// The key of the shown value at drawn node j (internal node n) of an element; element and
// integration-point data are keyed at the element and at its first point.
void set_point_location_key(AB_UM<int, int>& key, int kind, int group, int element, int j, int n) {
  // The kinds are 1 for nodes, 2 for an element's nodes, 3 for elements and 4 for integration
  // points. For kind 4 the callers raise the third entry to reach the further points. Any other
  // kind throws, so location_type must be valid before a value is looked up.
  switch (kind) {
    case 2: key.SetSize(3, -1), key(1) = group, key(2) = element, key(3) = j; break;
    case 1: key.SetSize(1, -1), key(1) = n; break;
    case 3: key.SetSize(2, -1), key(1) = group, key(2) = element; break;
    case 4: key.SetSize(3, -1), key(1) = group, key(2) = element, key(3) = 1; break;
    default: throw_zk(ZKException, 303, "0");
  }
}

// Node numbers beyond the reference list fall back to the node's coordinates in the model. The
// number must be a valid internal one, as it is not checked here.
const RCV& reference_coords(ZKFEModel* model, int node) {
  return node <= model->reference_nodes.GetSize() ? model->reference_nodes(node).coords : model->nodes(node).coords;
}

// The box holds a minimum and maximum pair per axis, with axes counted from 0: axis 1 uses entries
// 2 and 3.
void widen(double box[6], int axis, double v) {
  box[2 * axis] = std::min(box[2 * axis], v);
  box[2 * axis + 1] = std::max(box[2 * axis + 1], v);
}


}  // namespace

// Visits the rigid bodies of one kind in the current step, passing the single node and the listed
// nodes of each. For the inverse kind the single node is the slave and the list holds the masters.
// Without a valid current step nothing is visited.
void zk_for_each_rigid_body(ZKFEModel* model, int inverse,
                            const std::function<void(int, const AB_UM<int, int>&)>& visit, bool skip_missing) {
  const int step = model->steps_smart_ids_map.get_id(model->current_step_id, -1, 1);
  if (step < 1 || step > model->steps.GetSize() || static_cast<ZKStep*>(model->steps(step)) == nullptr) return;
  const ZKStep& s = *static_cast<ZKStep*>(model->steps(step));
  AOp_UM<Op_UM<ZKObject*>>* lists = zk_named_selections(model);
  const auto visit_list = [&](int master, const CString& list_name) {
    int index = 0;
    auto* list = lists != nullptr ? dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*lists, list_name.GetString(), index, -1, 0))
                                  : nullptr;
    // A list that is absent or of another type is reported to the loop below, which decides
    // whether to go on.
    if (list == nullptr) return false;
    visit(master, *list);
    return true;
  };
  for (int i = 1;; ++i) {
    const int lc = s.get_load_case_id(i);
    // The step is asked for one load case after another until it gives a number outside the
    // model's range, which ends the walk.
    if (lc < 1 || lc > model->load_cases.GetSize()) break;
    ZKLoadCase& load_case = model->load_cases(lc);
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      ZKSupport* support = load_case.supports(k);
      // Supports of other kinds leave this true, so they never end the loop.
      bool found = true;
      if (inverse == 0) {
        if (auto* r = dynamic_cast<ZKRigidBody*>(support))
          found = visit_list(static_cast<int>(r->master_node), r->slave_list_name);
      } else if (auto* r = dynamic_cast<ZKInverseRigidBody*>(support)) {
        found = visit_list(static_cast<int>(r->slave_node), r->master_list_name);
      }
      // A missing list ends the supports of this load case; the next load case is still walked.
      if (!found && !skip_missing) break;
    }
  }
}

namespace {

// The masters and the listed nodes of the rigid bodies of the current step's load cases,
// every rigid body first, then every inverse one.
template <class Widen>
void widen_by_rigid_bodies(ZKFEModel* model, const Widen& widen_by_node) {
  // The lists hold user ids, which are mapped to internal numbers here, with 0 for an unknown id.
  // The masters are used as internal numbers directly and only checked against the range.
  const auto node_index = [&](int id) {
    const int at = model->nodes_smart_ids_map.get_id(id, -1, 1);
    return at >= 1 && at <= model->nodes.GetSize() ? at : 0;
  };
  for (int sweep = 0; sweep < 2; ++sweep)
    zk_for_each_rigid_body(model, sweep, [&](int master, const AB_UM<int, int>& list) {
      if (master >= 1 && master <= model->nodes.GetSize()) widen_by_node(master);
      for (int i = 1; i <= list.GetSize(); ++i)
        if (const int n = node_index(list(i))) widen_by_node(n);
    });
}

}  // namespace

bool ZKPostProcess::node_selected(int i) {
  for (int s = 1; s <= node_selection.GetSize(); ++s) {
    ZKSmartIdInterval<int>& range = node_selection(s);
    const int lo = ZKSmartIdInterval<int>::bound_value(range.from);
    const int hi = ZKSmartIdInterval<int>::bound_value(range.to);
    const int step = range.by != 0 ? range.by : 1;
    // The node must lie on the grid of the range and not past its last step. For 10 to 20 by 3,
    // node 19 is three steps in and passes, while 22 would need a fourth step and fails. A step of
    // 0 is read as 1, which avoids a division by zero.
    if (i >= lo && (i - lo) % step == 0 && (i - lo) / step <= (hi - lo) / step) return true;
  }
  return false;
}

// Tests run from activity and visibility to the costly value lookup. Value clipping overwrites
// location_key and moves the location of current_data_attr, so a caller that uses either must set
// it again afterwards.
int ZKPostProcess::is_element_drawn(ZKFEModel* model, int group, int element) {
  if (zk_model_access::is_active_element(model, group, element) == 0) return 0;
  if (group <= group_visibility.GetSize() && group_visibility(group) == 0) return 0;
  const int drawn = drawn_node_count(model, group, element);
  // One selected node is enough to keep the element.
  if (node_selection.GetSize() > 0) {
    bool selected = false;
    for (int j = 1; j <= drawn && !selected; ++j) selected = node_selected(element_node(model, group, element, j));
    if (!selected) return 0;
  }
  const bool box_clip = clip_x_mode > 0 || clip_y_mode > 0 || clip_z_mode > 0;
  if (!box_clip && clip_value_mode <= 0) return 1;
  for (int j = 1; j <= drawn; ++j) {
    const int n = element_node(model, group, element, j);
    const RCV& x = reference_coords(model, n);
    // A missing x or y coordinate is tested as 0, whereas a missing z is not tested at all. A node
    // outside the box is passed over, since another node may still keep the element.
    if (clip_rejects(clip_x_mode, x.rows() >= 1 ? x(1) : 0.0, clip_x_min, clip_x_max)) continue;
    if (clip_rejects(clip_y_mode, x.rows() >= 2 ? x(2) : 0.0, clip_y_min, clip_y_max)) continue;
    if (x.rows() >= 3 && clip_rejects(clip_z_mode, x(3), clip_z_min, clip_z_max)) continue;
    if (data_attr_id == 0 || data_item == 0 || clip_value_mode <= 0) return 1;
    // Data of these kinds belong to the element and not to a node, so they are looked up with the
    // first node alone.
    if ((location_type == 3 || location_type == 4) && j > 1) break;
    set_point_location_key(location_key, location_type, group, element, j, n);
    ZKDataAttr* a = current_data_attr;
    if (a == nullptr) continue;
    unsigned int depth = 0;
    // An answer of 0 ends the search and items are read on an answer of 2. For integration points
    // the third key entry is raised until the attribute answers 0, and a single accepted value
    // keeps the element.
    for (unsigned answer = a->set_location(location_key, depth); answer != 0;) {
      double v = 0.0;
      if (answer == 2 && item_number(a, data_item, v) != 0) {
        const bool accepted = clip_value_mode == 1 ? clip_value_min <= v && v <= clip_value_max
                                                   : v <= clip_value_min || v >= clip_value_max;
        if (accepted) return 1;
      }
      if (location_type != 4) break;
      ++location_key(3);
      answer = a->set_location(location_key, depth);
    }
  }
  if (box_clip) return 0;
  return clip_value_mode <= 0 ? 1 : 0;
}

// Must run before is_element_drawn clips by value, because that reads the copy made here. With no
// attribute chosen or found, the pointer is null and the key empty.
void ZKPostProcess::take_current_data_attr(ZKFEModel* model) {
  ZKDataAttr* a = data_attr_id != 0 ? model->output_register.data_attr(data_attr_id) : nullptr;
  if (a == nullptr) {
    current_data_attr = nullptr;
    location_key.SetSize(0, -1);
    return;
  }
  // The attribute's own virtual copy routine is used, so the copy has the true derived type.
  // Locations are then moved on the copy and not on the registered attribute.
  current_data_attr = static_cast<ZKDataAttr*>(a->get_copy_constructor_ptr()(*a));
  current_data_attr->create_data_attr_database();
  location_key.SetSize(current_data_attr->get_loc_dim(), -1);
}

// Walks the elements twice, first for the two boxes and then for the value range, and sets the
// free scale ends last. The drawing methods copy data_iterator, so this must have run before them.
// scale_values must already hold scale_count entries.
void ZKPostProcess::draw_limits(ZKFEModel* model) {
  is_3d = model->get_dimension() == 3 ? 1 : 0;
  location_values.SetSize(is_3d != 0 ? 3 : 2, -1);
  ZKGlobalVector* displacements = running_step_displacements(model);

  const int elements_location = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "ELEMENTS", 0);
  data_iterator.set_location_type(elements_location);
  draw_intervals = element_selection;
  // An empty selection becomes one interval with a level for groups and one for elements. The
  // defaults filled in below turn it into 1 to 9999999 by 1 on both levels, which selects
  // everything.
  if (draw_intervals.GetSize() == 0) {
    draw_intervals.SetSize(1, -1);
    draw_intervals(1).SetSize(2, -1);
  }
  for (int i = 1; i <= draw_intervals.GetSize(); ++i) {
    ZKIntervalHeap<int>& levels = draw_intervals(i);
    if (levels.GetSize() < 2) levels.SetSize(2, -1);
    for (int k = 1; k <= levels.GetSize(); ++k) {
      ZKInterval<int>& range = levels(k);
      if (range.from < 1) range.from = 1;
      if (range.to == 0) range.to = kAllIds;
      if (range.by == 0) range.by = 1;
    }
  }

  for (int axis = 0; axis < 3; ++axis) {
    const bool flat = axis == 2 && is_3d == 0;
    // The limits start inverted, so the first value met replaces both ends. In two dimensions z
    // gets a thin, ordered range instead, since no node widens it.
    model_box[2 * axis] = displacement_box[2 * axis] = flat ? -1e-10 : 1e20;
    model_box[2 * axis + 1] = displacement_box[2 * axis + 1] = flat ? 1e-10 : -1e20;
  }
  value_min = 1e20, value_max = -1e20;

  const int incidences = model->output_register.find_data_attr("ELEMENT_INCIDENCES", "ELEMENTS", -1, 0);
  // Puts the iterator back at the first element. Each walk uses it up, so it is called before
  // both; a result of false means there are no element incidences to walk.
  auto restart = [&]() {
    static_cast<ZKArrayIntervalHeap<int>&>(data_iterator) = draw_intervals;
    data_iterator.reset();
    return incidences >= 1 && data_iterator.select_data_type(incidences, 1) != 0;
  };
  if (!restart()) return;
  take_current_data_attr(model);

  const bool outline = deformed_mesh_mode == 2 || undeformed_mesh_mode == 2;
  const int d = is_3d != 0 ? 3 : 2;
  // A node's reference position widens the model box, its displacement the other one.
  const auto widen_by_node = [&](int n) {
    const RCV& x = reference_coords(model, n);
    for (int k = 0; k < d; ++k) widen(model_box, k, k < x.rows() ? x(k + 1) : 0.0);
    // The displacement lookup takes its node from location_key and leaves its result in
    // location_values. The key is shared with the value lookup, so it is saved and put back.
    const int kept_size = location_key.GetSize();
    const AB_UM<int, int> kept = location_key;
    location_key.SetSize(1, -1);
    location_key(1) = n;
    get_node_displacement(displacements, model);
    location_key = kept;
    location_key.SetSize(kept_size, -1);
    for (int k = 0; k < d; ++k) widen(displacement_box, k, location_values(k + 1));
  };
  auto hidden = [&](int g) { return g <= group_visibility.GetSize() && group_visibility(g) == 0; };
  for (int found = 0;;) {
    ZKDataAttr* at = data_iterator.get_next(found, nullptr);
    if (found == 0 || at == nullptr) break;
    const int g = at->get_location_id(1), e = at->get_location_id(2);
    // is_element_drawn refuses hidden groups as well, so they count for the boxes only when an
    // outline is shown and draw_both_states is set.
    if (hidden(g) && !outline) continue;
    if (draw_both_states == 0 && is_element_drawn(model, g, e) == 0) continue;
    // Nodes shared by elements come up repeatedly, which costs time but does not change the boxes.
    for (int j = 1; j <= drawn_node_count(model, g, e); ++j) widen_by_node(element_node(model, g, e, j));
  }
  // Nodes of rigid bodies need not belong to a drawn element, so they are added separately.
  if (show_rigid_bodies != 0) widen_by_rigid_bodies(model, widen_by_node);

  if (restart()) {
    if (current_data_attr != nullptr) location_key.SetSize(current_data_attr->get_loc_dim(), -1);
    name_ids.RemoveAll();
    for (int found = 0;;) {
      ZKDataAttr* at = data_iterator.get_next(found, nullptr);
      if (found == 0 || at == nullptr) break;
      const int g = at->get_location_id(1), e = at->get_location_id(2);
      if (hidden(g) || is_element_drawn(model, g, e) == 0) continue;
      // With no item shown the walk ends at once and the range keeps its starting limits of 1e20
      // and -1e20.
      if (data_attr_id == 0 || data_item == 0) break;
      ZKDataAttr* a = current_data_attr;
      if (a == nullptr) break;
      for (int j = 1; j <= drawn_node_count(model, g, e); ++j) {
        if ((location_type == 3 || location_type == 4) && j > 1) break;
        set_point_location_key(location_key, location_type, g, e, j, element_node(model, g, e, j));
        unsigned int depth = 0;
        for (unsigned answer = a->set_location(location_key, depth); answer != 0;) {
          void* p = answer == 2 ? a->item_ptr(data_item) : nullptr;
          if (p != nullptr) {
            int type = a->type_of_items();
            if (type == 7) type = a->item_type(data_item);
            if (type == 5 || type == 3) {
              const double v = type == 5 ? *static_cast<double*>(p) : *static_cast<int32_t*>(p);
              value_min = std::min(value_min, v);
              value_max = std::max(value_max, v);
            } else if (type == 1 || type == 2) {
              // Texts have no numeric range, so they are numbered by name_ids. The range then runs
              // from 1 to the number of ids, and a single character is made into a text first.
              const char text[2] = {type == 1 ? *static_cast<char*>(p) : '\0', '\0'};
              name_ids.allocate_id(type == 2 ? *static_cast<CString*>(p) : CString(text));
              value_min = 1.0;
              value_max = name_ids.GetSize();
            }
          }
          if (location_type != 4) break;
          ++location_key(3);
          answer = a->set_location(location_key, depth);
        }
      }
    }
  }

  const int n = scale_count;
  // An end of the scale is free unless scale_fixed marks it; a list too short to mention it leaves
  // it free. Fixed ends keep the value they had.
  const bool first_free = scale_fixed.GetSize() < 1 || scale_fixed(1) == 0;
  const bool last_free = scale_fixed.GetSize() < n || scale_fixed(n) == 0;
  if (first_free) scale_values(1) = value_min;
  if (last_free) scale_values(n) = value_max;
  // An outline shows more than the clipped part, so neither the box nor the scale is fitted to the
  // clip ranges.
  if (outline) return;
  const int modes[3] = {clip_x_mode, clip_y_mode, clip_z_mode};
  const double lows[3] = {clip_x_min, clip_y_min, clip_z_min}, highs[3] = {clip_x_max, clip_y_max, clip_z_max};
  for (int k = 0; k < 3; ++k) {
    // Mode 1 cuts the box down to the clip range: a model from 0 to 10 clipped to 2 to 5 gives 2
    // to 5. Mode 2 stretches the box to hold the range, so 2 to 15 gives 0 to 15.
    if (modes[k] == 1) {
      model_box[2 * k] = std::max(model_box[2 * k], lows[k]);
      model_box[2 * k + 1] = std::min(model_box[2 * k + 1], highs[k]);
    } else if (modes[k] == 2) {
      model_box[2 * k] = std::min(model_box[2 * k], lows[k]);
      model_box[2 * k + 1] = std::max(model_box[2 * k + 1], highs[k]);
    }
  }
  // The same rule for the free scale ends, with the value range in place of the box.
  if (clip_value_mode == 1) {
    if (first_free) scale_values(1) = std::max(scale_values(1), clip_value_min);
    if (last_free) scale_values(n) = std::min(scale_values(n), clip_value_max);
  } else if (clip_value_mode == 2) {
    if (first_free) scale_values(1) = std::min(scale_values(1), clip_value_min);
    if (last_free) scale_values(n) = std::max(scale_values(n), clip_value_max);
  }
}
