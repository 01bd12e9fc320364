// Where a node is now and what is shown there: the displacement of a node (from the
// chosen displacement attribute, or the coordinates plus the running step's solution)
// and the position and value of an element node in the configuration being drawn.
#include <algorithm>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKException.h"

namespace {

// Item k at the attribute's current location as a double: 1 when it is a double or an
// integer, else 0.
int item_as_double(ZKDataAttr* a, int k, double& v) {
  void* p = a->item_ptr(k);
  if (p == nullptr) return 0;
  int type = a->type_of_items();
  // Type 7 means the type differs by item, so it is asked for the single item.
  if (type == 7) type = a->item_type(k);
  if (type == 5) {
    v = *static_cast<double*>(p);
    return 1;
  }
  if (type == 3) {
    v = static_cast<double>(*static_cast<int32_t*>(p));
    return 1;
  }
  return 0;
}

}  // namespace

int ZKPostProcess::element_node(ZKFEModel* model, int group, int element, int j) {
  return zk_model_access::element_node(model, group, element, j);
}

// The smaller count wins: 9 nodes with a type that draws 8 gives 8, and 4 nodes with the same type
// gives 4. Without a type, all the element's nodes are used.
int ZKPostProcess::drawn_node_count(ZKFEModel* model, int group, int element) {
  const int own = zk_model_access::number_of_element_nodes(model, group, element);
  ZKElementType* type = model->element_groups(group).get_element_type(model);
  return type != nullptr ? std::min(own, type->get_number_of_nodes_for_draw()) : own;
}

// Gives null when the model is set to undeformed coordinates or when the object found is not a
// global vector. The index of the last successful lookup is kept per thread and handed to the next
// one, whichever model that is for.
ZKGlobalVector* ZKPostProcess::running_step_displacements(ZKFEModel* model) {
  if (model == nullptr || model->undeformed_coords != 0) return nullptr;
  static thread_local int hint = -1;
  int index = 0;
  ZKObject* o = get_object_ptr(model->global_data_heap, "GlobalDispls", index, hint, 0);
  if (index > 0) hint = index;
  return dynamic_cast<ZKGlobalVector*>(o);
}

// Shapes the shared key to match how the attribute is stored: by node, by element node or by
// element. Entry 1 is therefore a node number only for type 1 and a group number for types 2 and
// 3. Any other type throws.
void ZKPostProcess::set_node_location_key(int group, int element, int j, int node) {
  switch (location_type) {
    case 2:
      location_key.SetSize(3, -1);
      location_key(1) = group, location_key(2) = element, location_key(3) = j;
      break;
    case 1:
      location_key.SetSize(1, -1);
      location_key(1) = node;
      break;
    case 3:
      location_key.SetSize(2, -1);
      location_key(1) = group, location_key(2) = element;
      break;
    default: throw_zk(ZKException, 303, "0");
  }
}

// Reads the chosen item at location_key, which must have been set beforehand. On a 0 return the
// value is left untouched.
int ZKPostProcess::read_location_value(double& value) {
  ZKDataAttr* a = current_data_attr;
  if (a == nullptr || data_item < 1) return 0;
  unsigned int depth = 0;
  if (a->set_location(location_key, depth) != 2) return 0;
  void* p = a->item_ptr(data_item);
  if (p == nullptr) return 0;
  int type = a->type_of_items();
  if (type == 7) type = a->item_type(data_item);
  switch (type) {
    case 5: value = *static_cast<double*>(p); return 1;
    case 3: value = static_cast<double>(*static_cast<int32_t*>(p)); return 1;
    // Text cannot be plotted as a number, so the id that name_ids allocates for it stands in as
    // the value.
    case 2: value = name_ids.allocate_id(*static_cast<CString*>(p)); return 1;
    case 1: {
      // A single character needs a terminator before it can become a string.
      const char text[2] = {*static_cast<char*>(p), '\0'};
      value = name_ids.allocate_id(CString(text));
      return 1;
    }
    default: return 0;
  }
}

// Expects the node number in location_key(1) and room in location_values for the model's
// dimension; the result is left in location_values. A chosen attribute is the sole source: if it
// has no entry for the node, the displacement is zero and the running solution is not consulted.
void ZKPostProcess::get_node_displacement(ZKGlobalVector* displacements, ZKFEModel* model) {
  const int i = location_key(1);
  const int d = model->get_dimension();
  if (displacement_attr_id > 0) {
    ZKDataAttr* a = model->output_register.data_attr(displacement_attr_id);
    const int kept = location_key.GetSize();
    // The attribute is looked up by node alone, so the key is cut to its first entry and its
    // length put back afterwards.
    location_key.SetSize(1, -1);
    unsigned int depth = 0;
    if (a != nullptr && a->set_location(location_key, depth) == 2) {
      for (int k = 1; k <= d; ++k) {
        double v = 0.0;
        location_values(k) = item_as_double(a, k, v) != 0 ? v : 0.0;
      }
    } else {
      location_values.SetFill(0.0);
    }
    location_key.SetSize(kept, -1);
    return;
  }
  const ZKNode& node = model->nodes(i);
  const bool has_reference = i <= model->reference_nodes.GetSize();
  // Without a reference node the node is compared with itself, so this part of the displacement is
  // 0.
  const RCV& ref = has_reference ? model->reference_nodes(i).coords : node.coords;
  for (int k = 1; k <= d; ++k) {
    const double current = k <= node.coords.rows() ? node.coords(k) : 0.0;
    const double reference = k <= ref.rows() ? ref(k) : 0.0;
    // This is the movement already contained in the coordinates; the running step is added below.
    // Coordinates of 1.2 against a reference of 1.0 give 0.2, and a step solution of 0.05 makes it
    // 0.25.
    location_values(k) = current - reference;
  }
  if (displacements == nullptr) return;
  for (int k = 1; k <= d; ++k) {
    // Bit k - 1 stands for direction k, so bit 0 is x. Inactive directions have no solution to
    // add.
    if ((node.active_dofs & (1u << (k - 1))) == 0) continue;
    const int e = ZKGlobalMatrix::get_global_dof(i, k, 1);
    // An equation number of 0 or one beyond the end of the vector adds nothing.
    if (e != 0 && e <= displacements->get_total_number_of_dofs()) location_values(k) += (*displacements)(e);
  }
}

// Starts from the reference coordinates, with z forced to 0 in 2D, and adds the scaled
// displacement only when the displaced shape is on. With a reference of 1.0, a displacement of
// 0.25 and a scale of 10, the result is 3.5.
void ZKPostProcess::node_position(ZKFEModel* model, ZKGlobalVector* displacements, int node, double p[3]) {
  const RCV& ref = node <= model->reference_nodes.GetSize() ? model->reference_nodes(node).coords
                                                            : model->nodes(node).coords;
  for (int k = 1; k <= 3; ++k) p[k - 1] = k <= ref.rows() && (k < 3 || is_3d != 0) ? ref(k) : 0.0;
  if ((draw_flags & 2) == 0) return;
  // get_node_displacement takes its node from the shared key, so the caller's first entry is saved
  // and put back; location_values is overwritten.
  const int kept = location_key.GetSize() > 0 ? location_key(1) : 0;
  if (location_key.GetSize() < 1) location_key.SetSize(1, -1);
  location_key(1) = node;
  if (location_values.GetSize() < 3) location_values.SetSize(3, -1);
  get_node_displacement(displacements, model);
  location_key(1) = kept;
  const int d = is_3d != 0 ? 3 : 2;
  for (int k = 0; k < d; ++k) p[k] += deformation_scale * location_values(k + 1);
}

// Leaves the drawn position in location_values and points value at value_slot, or at null if there
// is nothing to show. The next call overwrites both, so they must be used or copied before then.
void ZKPostProcess::get_nodal_coords_and_val_ptr(int j, ZKFEModel* model, ZKGlobalVector* displacements, int group,
                                                 int element, double*& value) {
  const int n = element_node(model, group, element, j);
  if (n >= 1 && n <= node_flags.GetSize()) node_flags(n) |= 1u;
  value = nullptr;
  if (data_attr_id != 0 && data_item != 0) {
    // The value is read before the displacement because the node number later replaces entry 1 of
    // the key, which may hold the group.
    set_node_location_key(group, element, j, n);
    double v = 0.0;
    if (read_location_value(v) != 0) {
      value_slot = v;
      value = &value_slot;
    }
  }
  const RCV& ref = n <= model->reference_nodes.GetSize() ? model->reference_nodes(n).coords : model->nodes(n).coords;
  const int d = is_3d != 0 ? 3 : 2;
  if (location_values.GetSize() < d) location_values.SetSize(d, -1);
  if ((draw_flags & 2) != 0) {
    if (location_key.GetSize() < 1) location_key.SetSize(1, -1);
    location_key(1) = n;
    get_node_displacement(displacements, model);
    // The right side still reads the displacement from the same slot that then receives the
    // position.
    for (int k = 1; k <= d; ++k) location_values(k) = (k <= ref.rows() ? ref(k) : 0.0) + deformation_scale * location_values(k);
  } else {
    for (int k = 1; k <= d; ++k) location_values(k) = k <= ref.rows() ? ref(k) : 0.0;
  }
}
