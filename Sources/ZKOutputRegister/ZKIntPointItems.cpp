// The integration-point items besides the point coordinates: reference coordinates from
// the reference node coordinates, displacements as displaced minus reference point
// coordinates, and per-point value vectors published by element or material code.
#include "ZKOutputRegister/ZKIntPointItems.h"

#include <algorithm>
#include <cstdint>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

ZK_IMPLEMENT_OBJECT(ZKData_REFERENCE_IP_COORDS, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_DISPLACEMENTS_AT_IPS, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_IPS_VALUES, ZKElemIntPointDataAttr, 1)

namespace {

// Records of items whose values are no data object: by class and item count.
void class_and_count_keys(const ZKDataAttr& attr, ZKDataAttrKeys& keys, uint64_t extra) {
  // Two items of the same class with equal counts differ only through extra. ZKData_IPS_VALUES
  // builds its own keys because its instances must also be told apart by label.
  keys.class_key = reinterpret_cast<uint64_t>(attr.GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(static_cast<int64_t>(attr.number_of_items()));
  keys.extra_key = extra;
}

CString length_unit() {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString("m");
}

// The location checks of the point items: level, status 0 for a location that does not
// exist, 1 for an inactive group or element; the element when the point exists.
ZKElement* located(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth, ZKElementGroup*& group_out,
                   ZKElementType*& type_out, int& points) {
  // The depth records how far the ids were followed: 1 group, 2 element, 3 point. Starting from
  // ZK_NO_LOCATION covers a missing model and a group index out of range with a single return.
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (model == nullptr || g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  const double time = model->current_time;
  // The group index is valid from here on, so a failure now means inactive rather than
  // nonexistent. The later range checks on element and point have to put ZK_NO_LOCATION back
  // themselves.
  status = ZK_NO_DATA;
  if (static_cast<int>(group.group_id) < 1 || group.is_active_elem_group(time, 0) == 0) return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKElement& element = group.elements(e);
  if (static_cast<int>(element.element_id) < 1 || element.is_active_element(time, group.construction_time, 0) == 0)
    return nullptr;
  depth = 3;
  ZKElementType* type = group.get_element_type(model);
  // A missing element type yields 0 points, so every point index is refused below. Callers that
  // get an element back can therefore use type without testing it.
  points = type != nullptr ? type->get_total_number_of_integ_points(&group, &element) : 0;
  const int p = ids.GetSize() >= 3 ? ids(3) : 0;
  if (p < 1 || p > points) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  status = ZK_DATA_FOUND;
  // The group and type are written only on success, whereas points may already have been changed
  // by a location that fails.
  group_out = &group;
  type_out = type;
  return &element;
}

// The reference node of internal number n: the model's registered copy when there is one.
const ZKNode* reference_node(ZKFEModel& model, int n) {
  // Numbers beyond the registered reference nodes fall back to the model's own node, and null is
  // returned when neither array holds the number.
  if (n >= 1 && n <= model.reference_nodes.GetSize()) return &model.reference_nodes(n);
  if (n >= 1 && n <= model.nodes.GetSize()) return &model.nodes(n);
  return nullptr;
}

// Thread numbers start at 0 and containers at 1, so thread 0 takes container 1. Each thread works
// in its own heap.
ZKGroupTmpHeap& thread_heap() {
  return ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
}

// Makes this element the current one for the mapping and the finite element set-up. Both
// access_data methods that interpolate coordinates call it before calculate_integ_point_coords.
void prepare_element(ZKElementGroup& group, ZKElementType& type, int g, int e) {
  ZKElementGroup::set_ZKElementGroup();
  ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
  type.set_finite_element(&group, 64, 0);
}

}  // namespace

// ---- ZKData_REFERENCE_IP_COORDS ----

ZKData_REFERENCE_IP_COORDS::ZKData_REFERENCE_IP_COORDS()
    : ZKElemIntPointDataAttr("REFERENCE_IP_COORDINATES", NO_IDENTIFICATION, static_cast<PostProcessingFlag>(1), 0,
                             2) {}

ZKData_REFERENCE_IP_COORDS& ZKData_REFERENCE_IP_COORDS::operator=(const ZKData_REFERENCE_IP_COORDS& src) {
  ZKElemIntPointDataAttr::operator=(src);
  return *this;
}

void ZKData_REFERENCE_IP_COORDS::Serialize(CArchive& ar) { ZKElemIntPointDataAttr::Serialize(ar); }

CString ZKData_REFERENCE_IP_COORDS::description() const {
  return CString("Element integration point reference coordinates");
}

CString ZKData_REFERENCE_IP_COORDS::item_label(int item) const {
  CString text;
  text.Format("Coord.(%i)", item);
  return text;
}

CString ZKData_REFERENCE_IP_COORDS::item_units(int) const { return length_unit(); }

// Here data_ptr is the first coordinate of the point's matrix column, and the items are
// consecutive doubles from there: item 3 lies at offset 2. This relies on the matrix storing each
// column contiguously.
void* ZKData_REFERENCE_IP_COORDS::item_ptr(int item) const {
  if (data_ptr == nullptr || item < 1 || item > number_of_items()) return nullptr;
  return reinterpret_cast<double*>(data_ptr) + (item - 1);
}

// The count is the model dimension, so it is known before any location is set, and it is 0 without
// a model.
int ZKData_REFERENCE_IP_COORDS::number_of_items() const {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->get_dimension() : 0;
}

void ZKData_REFERENCE_IP_COORDS::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_and_count_keys(*this, keys, extra);
}

// Once the base class reports a count of 0, the cached coordinate matrices are removed from the
// model's elements. Any other count returns early and keeps them.
int ZKData_REFERENCE_IP_COORDS::allocate_output_data(int delta, int set) {
  const int count = ZKElemIntPointDataAttr::allocate_output_data(delta, set);
  if (count != 0) return count;
  if (ZKFEModel* model = FE_Model_Ptr.get())
    ZKResultDataCache::remove_cache_from_elements(*model, ZK_REFERENCE_IP_COORDS_CACHE);
  return 0;
}

ZKObject* ZKData_REFERENCE_IP_COORDS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKElementGroup* group = nullptr;
  ZKElementType* type = nullptr;
  int points = 0;
  ZKElement* element = located(ids, status, depth, group, type, points);
  // While the database is being created, the location is still confirmed with ZK_DATA_FOUND, but
  // no coordinates are computed and null is returned.
  if (element == nullptr || database_in_creation != 0) return nullptr;
  ZKFEModel& model = *FE_Model_Ptr.get();
  const int p = ids(3);
  const int d = model.get_dimension();
  ZKNamedObjectList& list = element->data_list();
  // The matrix holds all points of the element and is stamped with time and iteration. The first
  // point asked for fills it, and the others reuse it until the stamp no longer matches.
  const int stale = ZKResultDataCache::needs_update(list, ZK_REFERENCE_IP_COORDS_CACHE, model.current_time,
                                                    model.current_iteration);
  int created = 0;
  RMO* coords = ZKResultDataCache::find_or_create<RMO>(list, ZK_REFERENCE_IP_COORDS_CACHE, created);
  if (created != 0 || stale != 0) {
    prepare_element(*group, *type, ids(1), ids(2));
    const int n = element->incidences.GetSize();
    // One column per element node and one row per coordinate. Columns of nodes that cannot be
    // found stay zero, which is why the matrix is cleared first.
    RM nodal(d, n);
    nodal.zero();
    for (int a = 1; a <= n; ++a) {
      const ZKNode* node = reference_node(model, static_cast<int>(element->incidences(a)));
      if (node == nullptr) continue;
      for (int c = 1; c <= d && c <= node->coords.rows(); ++c) nodal(c, a) = node->coords(c);
    }
    coords->resize(d, points);
    coords->zero();
    type->calculate_integ_point_coords(nodal, thread_heap(), *coords, 1, element);
    // The stamp is set after the calculation, so it marks the matrix as current only when its
    // values are complete.
    ZKResultDataCache::set_stamp(list, ZK_REFERENCE_IP_COORDS_CACHE, model.current_time, model.current_iteration);
  }
  // A cached matrix may not cover the point or the dimension asked for; the status found by
  // located is then withdrawn.
  if (coords->columns() < p || coords->rows() < d) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  // The address lies inside the matrix kept in the element's data list, so it must not be used
  // after that cache is refilled or removed.
  return reinterpret_cast<ZKObject*>(&(*coords)(1, p));
}

// ---- ZKData_DISPLACEMENTS_AT_IPS ----

ZKData_DISPLACEMENTS_AT_IPS::ZKData_DISPLACEMENTS_AT_IPS()
    : ZKElemIntPointDataAttr("DISPLACEMENTS_AT_IPS", static_cast<Identification>(1),
                             static_cast<PostProcessingFlag>(1), 0, 2) {}

// The two matrices, the signature and the item count travel together, since the signature tells
// which step, iteration and element the matrices belong to. Copying it alone would make
// access_data accept the wrong points.
ZKData_DISPLACEMENTS_AT_IPS& ZKData_DISPLACEMENTS_AT_IPS::operator=(const ZKData_DISPLACEMENTS_AT_IPS& src) {
  if (&src == this) return *this;
  ZKElemIntPointDataAttr::operator=(src);
  reference_points = src.reference_points;
  displaced_points = src.displaced_points;
  for (int i = 0; i < 4; ++i) signature[i] = src.signature[i];
  point = src.point;
  items = src.items;
  return *this;
}

void ZKData_DISPLACEMENTS_AT_IPS::Serialize(CArchive& ar) { ZKElemIntPointDataAttr::Serialize(ar); }

CString ZKData_DISPLACEMENTS_AT_IPS::description() const {
  return CString("Displacements at element integration points");
}

CString ZKData_DISPLACEMENTS_AT_IPS::item_label(int item) const {
  CString text;
  text.Format("Displ.(%i)", item);
  return text;
}

// Items beyond 3 exist when nodes have more degrees of freedom, but only the first three carry the
// length unit.
CString ZKData_DISPLACEMENTS_AT_IPS::item_units(int item) const {
  return item >= 1 && item <= 3 ? length_unit() : CString("");
}

void ZKData_DISPLACEMENTS_AT_IPS::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_and_count_keys(*this, keys, extra);
}

// The difference is formed on request and kept in a single scratch value of the item. Each call
// overwrites it, so the caller has to read one item before asking for the next.
void* ZKData_DISPLACEMENTS_AT_IPS::item_ptr(int item) const {
  if (item < 1 || item > items || point < 1 || point > reference_points.columns() ||
      item > reference_points.rows() || point > displaced_points.columns())
    return nullptr;
  auto* self = const_cast<ZKData_DISPLACEMENTS_AT_IPS*>(this);
  self->item_real_scratch = displaced_points(item, point) - reference_points(item, point);
  return &self->item_real_scratch;
}

ZKObject* ZKData_DISPLACEMENTS_AT_IPS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKElementGroup* group = nullptr;
  ZKElementType* type = nullptr;
  int points = 0;
  ZKElement* element = located(ids, status, depth, group, type, points);
  if (element == nullptr) return nullptr;
  ZKFEModel& model = *FE_Model_Ptr.get();
  // The point is stored before the signature test because the matrices cover the whole element:
  // another point of the same element needs only this assignment.
  point = ids(3);
  // Step, iteration, group and element decide whether the matrices can be reused. Going from ids
  // (1, 5, 2) to (1, 5, 3) within an iteration returns at once, while (1, 6, 1) recalculates.
  const int now[4] = {model.current_step_id, model.current_iteration, ids(1), ids(2)};
  if (now[0] == signature[0] && now[1] == signature[1] && now[2] == signature[2] && now[3] == signature[3])
    return this;
  for (int i = 0; i < 4; ++i) signature[i] = now[i];
  const int n = element->incidences.GetSize();
  // The row count is the largest key_length of the active dofs among the element's nodes, and at
  // least 1. The number of items can therefore change from element to element.
  int m = 1;
  for (int a = 1; a <= n; ++a) {
    const int b = static_cast<int>(element->incidences(a));
    if (b >= 1 && b <= model.nodes.GetSize()) m = std::max(m, key_length(model.nodes(b).active_dofs));
  }
  items = m;
  prepare_element(*group, *type, ids(1), ids(2));
  int index = 0, hint = -1;
  // If no such vector is found, the loop below adds nothing, both point sets come out equal and
  // the displacements are zero.
  auto* u = dynamic_cast<ZKGlobalVector*>(get_object_ptr(model.global_data_heap, "GlobalDispls", index, hint, 0));
  RM nodal(m, n);
  nodal.zero();
  for (int a = 1; a <= n; ++a) {
    const ZKNode* node = reference_node(model, static_cast<int>(element->incidences(a)));
    if (node == nullptr) continue;
    // Rows past the node's coordinates stay zero in both point sets. With m = 6 and 3 coordinates,
    // rows 4 to 6 then hold only the values added from the displacement vector.
    for (int c = 1; c <= m && c <= node->coords.rows(); ++c) nodal(c, a) = node->coords(c);
  }
  reference_points.resize(m, points);
  reference_points.zero();
  // The reference points must be calculated before the displacements are added, because the same
  // nodal matrix is reused for the displaced points.
  type->calculate_integ_point_coords(nodal, thread_heap(), reference_points, 1, element);
  // The displacement vector is the total one and the current coordinates carry it once a
  // step has moved the nodes, so the displaced points start from the reference ones.
  for (int a = 1; a <= n; ++a) {
    const int b = static_cast<int>(element->incidences(a));
    if (b < 1 || b > model.nodes.GetSize()) continue;
    const ZKNode& node = model.nodes(b);
    for (int c = 1; c <= m; ++c) {
      // Inactive components keep the reference value and so contribute no displacement.
      if (u == nullptr || is_set_bit(node.active_dofs, c) == 0) continue;
      const int dof = ZKGlobalMatrix::get_global_dof(b, c, 1);
      // A component without an equation in the vector gives a number outside 1 to the total and is
      // skipped.
      if (dof >= 1 && dof <= u->get_total_number_of_dofs()) nodal(c, a) += (*u)(dof);
    }
  }
  displaced_points.resize(m, points);
  displaced_points.zero();
  type->calculate_integ_point_coords(nodal, thread_heap(), displaced_points, 1, element);
  // The item acts as its own data object, as item_ptr reads the two matrices rather than data_ptr.
  return this;
}

// ---- ZKData_IPS_VALUES ----

ZKData_IPS_VALUES::ZKData_IPS_VALUES(const char* name, int selector)
    : ZKElemIntPointDataAttr(CString(name != nullptr ? name : "NONE"), static_cast<Identification>(2),
                             NO_POST_PROCESSING, 0, 2),
      list_selector(selector) {}

ZKData_IPS_VALUES& ZKData_IPS_VALUES::operator=(const ZKData_IPS_VALUES& src) {
  ZKElemIntPointDataAttr::operator=(src);
  list_selector = src.list_selector;
  return *this;
}

// The selector precedes the base class data in the archive. Loading reads in the same order, so
// moving either part would make stored archives unreadable.
void ZKData_IPS_VALUES::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << list_selector;
  else
    ar >> list_selector;
  ZKElemIntPointDataAttr::Serialize(ar);
}

CString ZKData_IPS_VALUES::description() const { return CString("Element IPs values for ") + label(); }

CString ZKData_IPS_VALUES::item_label(int item) const {
  CString text;
  text.Format("Val. (%i)", item);
  return text;
}

// Unlike the reference coordinates, data_ptr is here a vector object, which supplies its own
// length for the range check.
void* ZKData_IPS_VALUES::item_ptr(int item) const {
  auto* values = reinterpret_cast<RCV*>(data_ptr);
  if (values == nullptr || item < 1 || item > values->rows()) return nullptr;
  return &(*values)(item);
}

int ZKData_IPS_VALUES::number_of_items() const {
  auto* values = reinterpret_cast<RCV*>(data_ptr);
  return values != nullptr ? values->rows() : 0;
}

// Label and selector are hashed into the class key so that items sharing this class stay distinct.
// For label "AB" and selector 0, h goes from 65 to 65 * 33 + 66 = 2211; with selector 1 it becomes
// 66 * 33 + 1 + 66 = 2245. The int8_t cast makes the result independent of whether char is signed.
void ZKData_IPS_VALUES::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  uint32_t h = 0;
  const CString text = label();
  for (int i = 0; i < text.GetLength(); ++i)
    h = h * 33u + static_cast<uint32_t>(list_selector) + static_cast<uint32_t>(static_cast<int8_t>(text[i]));
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass()) ^ (static_cast<uint64_t>(h) << 1);
  keys.count_key = static_cast<uint64_t>(static_cast<int64_t>(number_of_items()));
  keys.extra_key = extra;
}

ZKObject* ZKData_IPS_VALUES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKElementGroup* group = nullptr;
  ZKElementType* type = nullptr;
  int points = 0;
  ZKElement* element = located(ids, status, depth, group, type, points);
  if (element == nullptr) return nullptr;
  // The selector names the list that is searched, so it has to agree with the list that set_values
  // was given for this label.
  ZKNamedObjectList& list = list_selector != 0 ? element->data_list() : element->internal_data_list();
  const int i = list.FindNoteF(label());
  auto* vectors = i >= 1 ? dynamic_cast<AO_RM<RCV, RCV&>*>(static_cast<ZKObject*>(list(i))) : nullptr;
  const int p = ids(3);
  // The array reaches only as far as the highest point published so far, so an existing point may
  // still have no values.
  if (vectors == nullptr || vectors->GetSize() < p) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  // The vector's reals: the data designates the vector object itself.
  return reinterpret_cast<ZKObject*>(&(*vectors)(p));
}

// Stores the values for one point and, on first use of a name, registers the item that reads them
// back by that name. The selector matters only in that first registration. Without a model the
// values are stored but nothing is registered, and points below 1 are ignored.
void ZKData_IPS_VALUES::set_values(int point, ZKNamedObjectList& list, const char* name, const RCV& values,
                                   int selector) {
  if (point < 1) return;
  if (FE_Model_Ptr.get() != nullptr) {
    ZKOutputRegister& reg = zk_current_output_register();
    if (reg.find_data_attr(name, "ELEMENT_IPS", -1, 0) < 1) {
      int id = -1;
      reg.register_data(new ZKData_IPS_VALUES(name, selector), id, nullptr, nullptr, 1);
    }
  }
  int created = 0;
  auto* vectors = ZKResultDataCache::find_or_create<AO_RM<RCV, RCV&>>(list, name, created);
  // The array only grows, so points may be published in any order. Publishing point 4 first makes
  // entries 1 to 3 exist before their own values arrive.
  if (vectors->GetSize() < point) vectors->SetSize(point, -1);
  (*vectors)(point) = values;
}
