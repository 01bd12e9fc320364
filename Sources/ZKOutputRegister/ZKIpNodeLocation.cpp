/*
 * Carries integration-point values of an element over to its nodes. The first function turns
 * group, element and local node ids into a checked location and resolves the parent item that
 * supplies the point values. The second takes that location, copies the data object of the first
 * point that has any into a slot for each node, and lets the element type do the smoothing. It
 * uses the pointers in the location untested, so the first function must have returned true. It
 * also moves the parent item to another location.
 */
#include "ZKOutputRegister/ZKIpNodeLocation.h"

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// The depth goes from 1 for the group to 2 for the element and 3 for the node, so a caller can
// tell which id failed. The location is filled in only when true is returned.
bool zk_locate_ip_node(int32_t& parent_id, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth,
                       ZKIpNodeLocation& at, const char* default_parent) {
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return false;
  ZKOutputRegister& reg = model->output_register;
  // A negative parent_id means not yet resolved. The id found is written back to the caller, which
  // saves the search next time; after a failed search it stays negative and is tried again.
  if (parent_id < 0) {
    const int found = reg.find_data_attr(default_parent, "ELEMENT_IPS", -1, 0);
    if (found < 1) return false;
    parent_id = found;
  }
  ZKDataAttr* parent = parent_id <= reg.GetSize() ? reg.data_attr(parent_id) : nullptr;
  if (parent == nullptr) return false;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return false;
  ZKElementGroup& group = model->element_groups(g);
  status = ZK_NO_DATA;
  if (static_cast<int>(group.group_id) < 1) return false;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) {
    status = ZK_NO_LOCATION;
    return false;
  }
  ZKElement& element = group.elements(e);
  if (static_cast<int>(element.element_id) < 1 ||
      element.is_active_element(model->current_time, group.construction_time, 0) == 0)
    return false;
  depth = 3;
  const int k = ids.GetSize() >= 3 ? ids(3) : 0;
  // The third id is a position in the element's node list, not a node number: an element with 8
  // nodes accepts 1 to 8.
  if (k < 1 || k > element.incidences.GetSize()) {
    status = ZK_NO_LOCATION;
    return false;
  }
  status = ZK_DATA_FOUND;
  at = ZKIpNodeLocation{model, parent, &group, &element, g, e, k};
  return true;
}

bool zk_smooth_ip_values_to_nodes(const ZKIpNodeLocation& at, ZKElementType* type, ZKDataAttr& item,
                                  ZKNamedObjectList& nodes, bool assess_only) {
  constexpr int kNearestIpRecovery = 3;
  ZKElementGroup& group = *at.group;
  ZKElement& element = *at.element;
  const int g = at.group_index, e = at.element_index;
  // Without a type there are no points, so the loop is skipped and type is never dereferenced.
  const int points = type != nullptr ? type->get_total_number_of_integ_points(&group, &element) : 0;
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = g;
  ids(2) = e;
  for (int i = 1; i <= points; ++i) {
    ids(3) = i;
    unsigned int level = 0;
    if (at.parent->set_location(ids, level) != ZK_DATA_FOUND || at.parent->get_data_ptr() == nullptr) continue;
    const ZKObject& source = *at.parent->get_data_ptr();
    const int n = element.incidences.GetSize();
    // Shrinking to 0 first discards entries of an earlier call before the list is sized for this
    // element.
    nodes.SetSize(0, -1);
    nodes.SetSize(n, -1);
    for (int j = 1; j <= n; ++j) {
      // Copying through the source's own copy constructor gives each node an object of the
      // parent's data class. With assess_only these copies keep the point's values.
      ZKObject* copy = source.get_copy_constructor_ptr()(source);
      if (copy == nullptr) throw_zk(ZKAllocExc, 401);
      nodes(j) = copy;
    }
    if (!assess_only) {
      // The nearest-point recovery is called directly, while the general smoothing needs the dof
      // mapping and finite element set up for this element first.
      if (element.stress_recovery_flag() == kNearestIpRecovery) {
        type->calculate_element_smooth_nearest_ip(g, e, at.parent, &item);
      } else {
        ZKElementGroup::set_ZKElementGroup();
        ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
        type->set_finite_element(&group, 128, 0);
        type->calculate_element_smooth(g, e, at.parent, &item);
      }
    }
    return true;
  }
  // No point had data, and the node list is left as it was.
  return false;
}
