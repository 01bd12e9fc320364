// The location bases of data attributes: whether a location exists and holds data, the
// data object of a location, the items of the element-type attribute and the nodal
// values interpolated to integration points.
#include <cstdlib>

#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKException.h"

namespace {

// A null count function counts as zero entries, so each range check built on it rejects every
// position instead of calling through a null pointer.
int call_count(int (*fn)(ZKFEModel*), ZKFEModel* model) { return fn != nullptr ? fn(model) : 0; }

// Positions are 1-based throughout, so the 0 returned for an empty list lies below the valid range
// and the callers need no separate test for a missing first component.
int first_id(const AB_UM<int, int>& ids) { return ids.GetSize() >= 1 ? ids(1) : 0; }

// The heap arrives untyped and the cast is unchecked, so it holds only while the heap for ZKNode
// is this very container type. Callers test the result for null before using it.
AO_UM<ZKNode, ZKNode&>* model_nodes(ZKFEModel* model) {
  return static_cast<AO_UM<ZKNode, ZKNode&>*>(SId<int, int, ZKNode>::data_heap_of(model));
}

// Group and element part of the element kinds: the status after (group, element), with
// depth 1 or 2; `valid` tells whether both were found valid.
unsigned int assess_element(const AB_UM<int, int>& ids, unsigned int& depth, bool& valid) {
  ZKFEModel* model = zk_current_fe_model();
  // Both outputs are set before the first check, so an early return leaves them meaningful: depth
  // names the component that decided the status.
  valid = false;
  depth = 1;
  const int g = first_id(ids);
  if (g < 1 || g > call_count(zk_model_access::number_of_element_groups, model)) return ZK_NO_LOCATION;
  // A position within range whose own id is zero or negative is an unused slot. It gives
  // ZK_NO_DATA, while a position out of range gives ZK_NO_LOCATION.
  if (zk_model_access::element_group_own_id(model, g) <= 0) return ZK_NO_DATA;
  // Raised before the element is looked at, so a failure from here on is put down to the second
  // component. With ids (2, 7) and five elements in group 2, the result is ZK_NO_LOCATION at depth
  // 2.
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  const int elements = zk_model_access::number_of_elements(model, g);
  if (e < 1 || e > elements) return ZK_NO_LOCATION;
  if (zk_model_access::element_own_id(model, g, e) <= 0) return ZK_NO_DATA;
  valid = true;
  return ZK_DATA_FOUND;
}

// The third component (a point or a node of the element) against its count.
unsigned int assess_third(const AB_UM<int, int>& ids, unsigned int& depth, int (*count)(ZKFEModel*, int, int)) {
  bool valid = false;
  const unsigned int status = assess_element(ids, depth, valid);
  // The status of the failed group or element is passed on with its depth of 1 or 2; the third
  // component is not looked at.
  if (!valid) return status;
  depth = 3;
  ZKFEModel* model = zk_current_fe_model();
  const int p = ids.GetSize() >= 3 ? ids(3) : 0;
  // Reading ids(1) and ids(2) needs no size check here, since valid is true only after both were
  // found to be at least 1.
  const int n = count != nullptr ? count(model, ids(1), ids(2)) : 0;
  return (p >= 1 && p <= n) ? ZK_DATA_FOUND : ZK_NO_LOCATION;
}

// An object of the model's 1-based container at position i, with an optional class filter.
ZKObject* filtered_entry(ZKFEModel* model, int i, int (*count)(ZKFEModel*), ZKObject* (*entry)(ZKFEModel*, int),
                         CRuntimeClass* filter, CRuntimeClass* placeholder, unsigned int& status,
                         unsigned int& depth) {
  depth = 1;
  if (i < 1 || i > call_count(count, model) || entry == nullptr) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKObject* object = entry(model, i);
  // Null must be tested first, as both class tests call through the object. The classes are
  // compared for identity, so an object of a class derived from the filter does not match it.
  if (object == nullptr || (placeholder != nullptr && object->GetRuntimeClass() == placeholder) ||
      (filter != nullptr && object->GetRuntimeClass() != filter)) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  status = ZK_DATA_FOUND;
  return object;
}

// Item n uses index n - 1 here and in kElementTypeItemTypes. A new item needs an entry in both
// arrays, a case in item_ptr and a new limit wherever 5 is written.
const char* kElementTypeItemLabels[] = {
    "Name                          ", "Type                          ", "NL Geometry", "Gamma Ref", "Gamma Coeff"};
const int kElementTypeItemTypes[] = {ZK_ITEM_STRING, ZK_ITEM_INT, ZK_ITEM_INT, ZK_ITEM_REAL, ZK_ITEM_REAL};

}  // namespace

// ---- output register entries ----

ZKObject* ZKOutputDataAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  const int i = first_id(ids);
  if (i < 1 || i > call_count(zk_model_access::output_register_size, model)) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  status = ZK_DATA_FOUND;
  return zk_model_access::output_register_entry(model, i);
}

// Repeats the range check of access_data without fetching the entry, so the two must change
// together.
unsigned int ZKOutputDataAttr::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  const int i = first_id(ids);
  return (i >= 1 && i <= call_count(zk_model_access::output_register_size, model)) ? ZK_DATA_FOUND : ZK_NO_LOCATION;
}

// ---- nodes ----

ZKObject* ZKNodalDataAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  AO_UM<ZKNode, ZKNode&>* nodes = model_nodes(zk_current_fe_model());
  depth = 1;
  const int i = first_id(ids);
  if (nodes == nullptr || i < 1 || i > nodes->GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKNode& node = (*nodes)(i);
  // Preset for the two returns below: a node slot with no positive id, and a node that has no data
  // object under this label.
  status = ZK_NO_DATA;
  if (static_cast<int>(node.node_id) <= 0) return nullptr;
  const int k = node.data_objects.FindNoteF(label());
  if (k < 1) return nullptr;
  status = ZK_DATA_FOUND;
  return node.data_objects(k);
}

// Judges the node slot alone and does not search for the label. A node without such an object
// therefore gives ZK_DATA_FOUND here but ZK_NO_DATA in access_data.
unsigned int ZKNodalDataAttr::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  AO_UM<ZKNode, ZKNode&>* nodes = model_nodes(zk_current_fe_model());
  depth = 1;
  const int i = first_id(ids);
  if (nodes == nullptr || i < 1 || i > nodes->GetSize()) return ZK_NO_LOCATION;
  return static_cast<int>((*nodes)(i).node_id) > 0 ? ZK_DATA_FOUND : ZK_NO_DATA;
}

int ZKNodalDataAttr::calculate_IP_values_from_nodes(AB_UM<int, int>& ids, RM& nodal_values, RM& ip_values) {
  ZKFEModel* model = zk_current_fe_model();
  FE_Model_Ptr.set(model);
  const int d = zk_model_access::dimension(model);
  const int group = first_id(ids);
  const int element = ids.GetSize() >= 2 ? ids(2) : 0;
  const int n_ip = zk_model_access::number_of_integ_points(model, group, element);
  const int n = zk_model_access::number_of_element_nodes(model, group, element);
  // Both matrices hold one row per model dimension, with a column per integration point or per
  // element node. For 3 dimensions and 8 nodes nodal_values is 3 by 8. The zeros stay wherever a
  // node supplies no value.
  ip_values.resize(d, n_ip);
  ip_values.zero();
  nodal_values.resize(d, n);
  nodal_values.zero();

  // The caller's list is reused below as a one-component node location for set_location, so it is
  // copied here and put back before the return. Group and element had to be read before this
  // point.
  const AB_UM<int, int> saved = ids;
  ids.SetSize(1, -1);
  for (int i = 1; i <= n; ++i) {
    ids(1) = zk_model_access::element_node(model, group, element, i);
    unsigned int depth = 0;
    // A node without data does not end the calculation; its column stays zero and still enters the
    // interpolation.
    if (set_location(ids, depth) != ZK_DATA_FOUND) continue;
    // One type may hold for all items; only with ZK_ITEMS_MIXED is each item asked for its own.
    // Values of types other than the three handled below, such as strings, leave zero in the
    // matrix.
    const int all_type = type_of_items();
    for (int item = 1; item <= d; ++item) {
      const void* p = item_ptr(item);
      if (p == nullptr) continue;
      const int type = all_type == ZK_ITEMS_MIXED ? item_type(item) : all_type;
      if (type == ZK_ITEM_REAL)
        nodal_values(item, i) = *static_cast<const double*>(p);
      else if (type == ZK_ITEM_INT_3)
        nodal_values(item, i) = *static_cast<const int32_t*>(p);
      else if (type == ZK_ITEM_INT_4)
        nodal_values(item, i) = *static_cast<const uint32_t*>(p);
    }
  }
  // The routine for point coordinates receives the nodal values in place of nodal coordinates, so
  // the same interpolation yields the item values at the points.
  zk_model_access::calculate_integ_point_coords(model, group, element, nodal_values, ip_values);
  ids = saved;
  return 1;
}

// ---- elements, element nodes, integration points ----

unsigned int ZKElemDataAttr::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  bool valid = false;
  return assess_element(ids, depth, valid);
}

// This base offers no data object for an element node, whatever the ids are, although assess_data
// can still confirm that the location exists.
ZKObject* ZKElemNodalDataAttr::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  status = ZK_NO_LOCATION;
  depth = 1;
  return nullptr;
}

unsigned int ZKElemNodalDataAttr::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  return assess_third(ids, depth, zk_model_access::number_of_element_nodes);
}

// The point is checked against the element's number of integration points. The limit in
// access_data is the number of state points, and there the group and the element must be active
// too.
unsigned int ZKElemIntPointDataAttr::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  return assess_third(ids, depth, zk_model_access::number_of_integ_points);
}

ZKObject* ZKElemIntPointDataAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  status = ZK_NO_LOCATION;
  const int g = first_id(ids);
  if (g < 1 || g > call_count(zk_model_access::number_of_element_groups, model)) return nullptr;
  // The activity query runs only for a group with a positive own id, because && stops at the first
  // false operand.
  const bool group_active =
      zk_model_access::element_group_own_id(model, g) > 0 && (zk_model_access::is_active_elem_group(model, g) != 0);
  // Holds for an inactive group at depth 1 and an inactive element at depth 2; positions out of
  // range overwrite it with ZK_NO_LOCATION.
  status = ZK_NO_DATA;
  if (!group_active) return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  const int elements = zk_model_access::number_of_elements(model, g);
  if (e < 1 || e > elements) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  const bool element_active =
      zk_model_access::element_own_id(model, g, e) > 0 && (zk_model_access::is_active_element(model, g, e) != 0);
  if (!element_active) return nullptr;
  depth = 3;
  const int p = ids.GetSize() >= 3 ? ids(3) : 0;
  const int state_points = zk_model_access::element_state_integ_points(model, g, e);
  if (p < 1 || state_points < 0 || p > state_points) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKObject* data = zk_model_access::element_state_data(model, g, e, p, label(), get_shrunk_label_length());
  status = data != nullptr ? ZK_DATA_FOUND : ZK_NO_DATA;
  return data;
}

// ---- element types ----

ZKObject* ZKElementTypeDataAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  // With neither a filter nor a placeholder class, every non-null definition in range is accepted.
  return filtered_entry(model, first_id(ids), zk_model_access::number_of_element_types,
                        zk_model_access::element_type_def, nullptr, nullptr, status, depth);
}

// Fills the items as far as the objects allow: nothing beyond the defaults when data_ptr is null
// or of another class, and the name alone when the definition has no element type.
ZKElementTypeDefItems ZKElementTypeDataAttr::current_items() const {
  ZKElementTypeDefItems items;
  auto* def = dynamic_cast<ZKElementTypeDef*>(data_ptr);
  if (def == nullptr) return items;
  items.name = &def->name;
  ZKElementType* type = def->element_type();
  if (type == nullptr) return items;
  items.type_name = type->GetRuntimeClass()->m_lpszClassName;
  items.nonlinear_geometry = type->linearity;
  items.gamma_ref = &type->gamma_ref;
  items.gamma_coeff = &type->gamma_coeff;
  return items;
}

CString ZKElementTypeDataAttr::description() const { return CString("Element Type data"); }

int ZKElementTypeDataAttr::number_of_items() const { return data_ptr != nullptr ? 5 : 0; }

CString ZKElementTypeDataAttr::item_label(int item) const {
  return (item >= 1 && item <= 5) ? CString(kElementTypeItemLabels[item - 1]) : CString("Unknown");
}

int ZKElementTypeDataAttr::item_type(int item) const {
  return (item >= 1 && item <= 5) ? kElementTypeItemTypes[item - 1] : 0;
}

CString ZKElementTypeDataAttr::item_units(int) const { return CString("None"); }

void* ZKElementTypeDataAttr::item_ptr(int item) const {
  if (data_ptr == nullptr) return nullptr;
  // The local struct ends with this call, but its pointers lead to the definition, its element
  // type or static class data, so what is returned stays valid as long as those do.
  const ZKElementTypeDefItems items = current_items();
  switch (item) {
    case 1:
      return items.name;
    case 2:
      return const_cast<char*>(items.type_name);
    case 3:
      // Linearity 1 gives TRUE, 2 gives SEMITRUE and any other value FALSE. These are string
      // literals behind a const_cast, so callers must not write through the pointer.
      return const_cast<char*>(items.nonlinear_geometry == 1   ? "TRUE"
                               : items.nonlinear_geometry == 2 ? "SEMITRUE"
                                                               : "FALSE");
    case 4:
      return items.gamma_ref;
    case 5:
      return items.gamma_coeff;
    default:
      return nullptr;
  }
}

// ---- geometries and materials ----

ZKObject* ZKGeometryDataAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  return filtered_entry(model, first_id(ids), zk_model_access::number_of_geometries, zk_model_access::geometry,
                        class_filter, nullptr, status, depth);
}

ZKObject* ZKMaterialDataAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  // An entry whose class is exactly ZKMaterial counts as an empty slot and gives ZK_NO_DATA;
  // materials of derived classes pass, since the comparison is by identity.
  CRuntimeClass* placeholder = ZKObject::get_CRuntimeClass_ptr("ZKMaterial", 1);
  return filtered_entry(model, first_id(ids), zk_model_access::number_of_materials, zk_model_access::material,
                        class_filter, placeholder, status, depth);
}
