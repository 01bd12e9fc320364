// The element and node description items, filled from the current model at each access.
#include "ZKOutputRegister/ZKElementDescriptionItems.h"

#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKOutputRegister/ZKIntPointItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKTLSPointer.h"

// Supplies the output items that describe elements and nodes. An access_data call checks a
// location of array indices against the current model, sets status and depth, and returns null or
// a pointer; item_ptr then hands out the single values, and gives null while data_ptr is null. The
// output options point straight into the element, while the other items fill a member buffer that
// the next access overwrites. The element items share located_element, which ends with status at
// ZK_NO_DATA, so each sets ZK_DATA_FOUND itself. The border coordinate instead accumulates over
// successive accesses, so the order of its nodes matters.
ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_INCIDENCES, ZKElemDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_MATERIAL_TYPES, ZKElemDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_OUTPUT_OPTIONS, ZKElemDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_CONSTR_TIME, ZKElemDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_REFERENCE_BORDER_COORDINATE, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_LOCAL_COORDS_SYSTEM, ZKElemDataAttr, 2)
ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_IP_MATERIALS, ZKElemDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_CS_DIMENSIONS, ZKElemDataAttr, 1)

namespace {

// A nonzero identifier_mode selects reference ids for display; zero selects the internal numbers.
bool external_ids(ZKFEModel* model) { return model->identifier_mode != 0; }

// An unset id shows as 0 in both modes, so 0 in a table means that there is no such object.
template <class T>
int shown(ZKFEModel* model, const SId<int, int, T>& id) {
  const int internal = static_cast<int>(id);
  if (internal < 1) return 0;
  return external_ids(model) ? id.get_ref_id() : internal;
}

// The ids of one kind as shown: the kind's map is found once for all the ids an access
// shows (finding it costs more than reading an id), and read as the ids read it.
template <class T>
class ShownIds {
 public:
  // With internal numbers the map is not looked up at all and map_ stays null.
  explicit ShownIds(ZKFEModel* model) : external_(external_ids(model)) {
    if (!external_) return;
    SIdM<int, int>* map = SId<int, int, T>::smart_ids_map_of(model);
    // A kind whose map is its data heap keeps no reference ids.
    if (static_cast<void*>(SId<int, int, T>::data_heap_of(model)) != static_cast<void*>(map)) map_ = map;
  }
  // The stored id read without the virtual conversion: an element shows many of them.
  int operator()(const SId<int, int, T>& id) const {
    const int internal = id.get_data_id_value();
    // For example, with a map of 10 entries an internal number of 12 shows as 12 in internal mode
    // but as 0 in reference mode, because the size test keeps the lookup inside the map.
    if (internal < 1) return 0;
    if (!external_ || map_ == nullptr) return internal;
    return internal <= map_->GetSize() ? map_->get_ref_id(internal, 1) : 0;
  }

 private:
  bool external_;
  // Null means that the internal number is shown, either because that mode is on or because the
  // kind keeps no reference ids.
  SIdM<int, int>* map_ = nullptr;
};

// Steps of every element item: the element of location (g, e), or null with the status.
ZKElement* located_element(ZKFEModel* model, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth,
                           ZKElementGroup*& group) {
  // Depth names the id under test, 1 for the group and 2 for the element, and status is set before
  // each test, so an early return already carries its reason. ZK_NO_LOCATION means that the index
  // is outside the array, ZK_NO_DATA that the slot exists but has no valid id. Location (2, 7) in
  // a group of 5 elements returns null with depth 2 and ZK_NO_LOCATION.
  depth = 1;
  status = ZK_NO_LOCATION;
  // A missing id counts as 0, which the range test refuses.
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  group = &model->element_groups(g);
  status = ZK_NO_DATA;
  if (static_cast<int>(group->group_id) < 1) return nullptr;
  depth = 2;
  status = ZK_NO_LOCATION;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group->elements.GetSize()) return nullptr;
  ZKElement& element = group->elements(e);
  // This status also stands after a successful return, so a caller that gives up later reports
  // ZK_NO_DATA without setting it again.
  status = ZK_NO_DATA;
  if (static_cast<int>(element.element_id) < 1) return nullptr;
  return &element;
}

// The format must take exactly one int.
CString numbered(const char* format, int i) {
  CString text;
  text.Format(format, i);
  return text;
}

// The address points into the item's own buffer and holds only until that buffer is resized. The
// data argument is only tested for null, to tell whether an access has succeeded; items count from
// 1.
void* int_entry(const AB_UM<int, int>& values, ZKObject* data, int item) {
  if (data == nullptr || item < 1 || item > values.GetSize()) return nullptr;
  return const_cast<int*>(&values(item));
}

}  // namespace

// A copy starts without data, since data_ptr could otherwise lead into the buffers of the source.
// The members of the derived class are not copied either, so item_ptr gives null until data_ptr is
// set again for the new object.
#define ZK_ELEMENT_DESCRIPTION_COPY(CLASS, BASE, ...)                           \
  CLASS::CLASS(const CLASS& src) : BASE(src) { data_ptr = nullptr; }             \
  CLASS& CLASS::operator=(const CLASS& src) {                                    \
    BASE::operator=(src);                                                        \
    data_ptr = nullptr;                                                          \
    return *this;                                                                \
  }

ZK_ELEMENT_DESCRIPTION_COPY(ZKData_ELEMENT_INCIDENCES, ZKElemDataAttr)
ZK_ELEMENT_DESCRIPTION_COPY(ZKData_ELEMENT_MATERIAL_TYPES, ZKElemDataAttr)
ZK_ELEMENT_DESCRIPTION_COPY(ZKData_ELEMENT_OUTPUT_OPTIONS, ZKElemDataAttr)
ZK_ELEMENT_DESCRIPTION_COPY(ZKData_ELEMENT_CONSTR_TIME, ZKElemDataAttr)
ZK_ELEMENT_DESCRIPTION_COPY(ZKData_REFERENCE_BORDER_COORDINATE, ZKNodalDataAttr)
ZK_ELEMENT_DESCRIPTION_COPY(ZKData_LOCAL_COORDS_SYSTEM, ZKElemDataAttr)
ZK_ELEMENT_DESCRIPTION_COPY(ZKData_ELEMENT_IP_MATERIALS, ZKElemDataAttr)
ZK_ELEMENT_DESCRIPTION_COPY(ZKData_ELEMENT_CS_DIMENSIONS, ZKElemDataAttr)

// ---- incidences ----

ZKData_ELEMENT_INCIDENCES::ZKData_ELEMENT_INCIDENCES()
    : ZKElemDataAttr("ELEMENT_INCIDENCES", 0, 0, 0, 1) {}
CString ZKData_ELEMENT_INCIDENCES::description() const { return CString("Finite elements incidences"); }
// The four fixed columns come first, so item 5 is the first node and is labelled "No  1".
CString ZKData_ELEMENT_INCIDENCES::item_label(int item) const {
  static const char* const first[] = {"Type", "Geom.", "Mater", "Group"};
  if (item >= 1 && item <= 4) return CString(first[item - 1]);
  return numbered("No%3i", item - 4);
}
int ZKData_ELEMENT_INCIDENCES::item_type(int) const { return 3; }
CString ZKData_ELEMENT_INCIDENCES::item_units(int) const { return CString("None"); }
void* ZKData_ELEMENT_INCIDENCES::item_ptr(int item) const { return int_entry(values, data_ptr, item); }
// The count follows the element last accessed: four fixed values plus its nodes, so 12 for an
// element with 8 nodes.
int ZKData_ELEMENT_INCIDENCES::number_of_items() const { return data_ptr != nullptr ? values.GetSize() : 0; }

// Fills the row in the order that item_label names: type, geometry, material and group, then the
// nodes. The first four are read from the group, so they are the same for all of its elements.
ZKObject* ZKData_ELEMENT_INCIDENCES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup* group = nullptr;
  ZKElement* element = located_element(model, ids, status, depth, group);
  if (element == nullptr) return nullptr;
  const int n = element->incidences.GetSize();
  const SId<int, int, ZKNode>* nodes = element->incidences.GetData();
  const int model_nodes = model->nodes.GetSize();
  // All nodes are checked before the buffer is touched. One node number outside the model refuses
  // the whole element with ZK_NO_DATA, and the buffer keeps its former content.
  for (int i = 0; i < n; ++i) {
    const int internal = nodes[i].get_data_id_value();
    if (internal < 1 || internal > model_nodes) return nullptr;
  }
  // Most elements of a walk have as many nodes as the one before.
  if (values.GetSize() != n + 4) values.SetSize(n + 4, -1);
  status = ZK_DATA_FOUND;
  // A database build reads how many items there are, not their values: a table of a
  // mesh's elements walks them once for the build and once for its records.
  if (database_in_creation != 0) return &values;
  const ShownIds<ZKNode> node_id(model);
  // This pointer counts from 0 while values(i) counts from 1, so shown[4] is item 5, the first
  // node. It is fetched after the resize, which may move the storage.
  int* shown = values.GetData();
  for (int i = 0; i < n; ++i) shown[4 + i] = node_id(nodes[i]);
  values(1) = ShownIds<ZKElementTypeDef>(model)(group->element_type);
  values(2) = ShownIds<ZKGeometry>(model)(group->geometry);
  values(3) = ShownIds<ZKMaterial>(model)(group->material);
  values(4) = ShownIds<ZKElementGroup>(model)(group->group_id);
  return &values;
}

// ---- material types ----

ZKData_ELEMENT_MATERIAL_TYPES::ZKData_ELEMENT_MATERIAL_TYPES()
    : ZKElemDataAttr("ELEMENT_MATERIAL_TYPES", 0, 0, 0, 1) {}
CString ZKData_ELEMENT_MATERIAL_TYPES::description() const { return CString("Finite elements material types at IPs"); }
CString ZKData_ELEMENT_MATERIAL_TYPES::item_label(int item) const {
  // Item 1 is the activity flag, so integration point i is found in item i + 1.
  return item == 1 ? CString("Active") : numbered("IP%3i", item - 1);
}
int ZKData_ELEMENT_MATERIAL_TYPES::item_type(int) const { return 3; }
CString ZKData_ELEMENT_MATERIAL_TYPES::item_units(int) const { return CString("None"); }
void* ZKData_ELEMENT_MATERIAL_TYPES::item_ptr(int item) const { return int_entry(values, data_ptr, item); }
int ZKData_ELEMENT_MATERIAL_TYPES::number_of_items() const { return data_ptr != nullptr ? values.GetSize() : 0; }

// Asks the element type for the material of each integration point, unlike ELEMENT_IP_MATERIALS,
// which reads the list stored in the element.
ZKObject* ZKData_ELEMENT_MATERIAL_TYPES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                     unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup* group = nullptr;
  ZKElement* element = located_element(model, ids, status, depth, group);
  if (element == nullptr) return nullptr;
  ZKElementType* type = group->get_element_type(model);
  // Without an element type there are no points to ask for, and the row consists of the activity
  // flag alone. The loop below relies on this, as it uses type without a further test.
  const int n = type != nullptr ? type->get_total_number_of_integ_points(group, element) : 0;
  values.SetSize(n + 1, -1);
  // The state is judged at the model's current time, and any nonzero answer is shown as 1.
  values(1) = element->is_active_element(model->current_time, group->construction_time, 0) != 0 ? 1 : 0;
  for (int i = 1; i <= n; ++i) {
    // Reset for each point, so that a material found at one point cannot carry over to the next.
    int material = 0;
    type->get_mater_ip_prop_id(i, group, element, material);
    // In reference mode a number outside the map shows as 0; in internal mode it is shown as the
    // element type gave it.
    if (external_ids(model))
      material = material >= 1 && material <= model->materials_smart_ids_map.GetSize()
                     ? model->materials_smart_ids_map.get_ref_id(material)
                     : 0;
    values(1 + i) = material;
  }
  status = ZK_DATA_FOUND;
  return &values;
}

// ---- output options ----

ZKData_ELEMENT_OUTPUT_OPTIONS::ZKData_ELEMENT_OUTPUT_OPTIONS()
    : ZKElemDataAttr("ELEMENT_OUTPUT_OPTIONS", 0, 0, 0, 1) {}
CString ZKData_ELEMENT_OUTPUT_OPTIONS::description() const { return CString("Element output data options"); }
CString ZKData_ELEMENT_OUTPUT_OPTIONS::item_label(int item) const {
  static const char* const labels[] = {"Active", "Recovery type", "TraceMP"};
  return item >= 1 && item <= 3 ? CString(labels[item - 1]) : CString("Unknown");
}
int ZKData_ELEMENT_OUTPUT_OPTIONS::item_type(int item) const { return item == 2 ? 2 : 3; }
CString ZKData_ELEMENT_OUTPUT_OPTIONS::item_units(int) const { return CString("None"); }
int ZKData_ELEMENT_OUTPUT_OPTIONS::number_of_items() const { return 3; }

// data_ptr is the element that access_data returned. The reinterpret_cast does not adjust the
// pointer, so it counts on the ZKObject part lying at the start of ZKElement.
void* ZKData_ELEMENT_OUTPUT_OPTIONS::item_ptr(int item) const {
  auto* element = reinterpret_cast<ZKElement*>(data_ptr);
  if (element == nullptr) return nullptr;
  // The method is const, but item 2 has to build its text somewhere that outlives the call, hence
  // the scratch member.
  auto& self = const_cast<ZKData_ELEMENT_OUTPUT_OPTIONS&>(*this);
  switch (item) {
    // Items 1 and 3 give places inside the element itself, so a reader sees its present state and
    // not a copy.
    case 1: return &element->state_word;
    case 2: {
      static const char* const methods[] = {"VARIATIONAL", "LINEAR", "NO_CHANGE", "NEAREST_IP"};
      // The flag indexes the table from 0, so 2 reads "NO_CHANGE"; a flag outside 0 to 3 reads
      // "Unknown" instead of reaching past the table. The next read of item 2 overwrites the text.
      const int m = element->stress_recovery_flag();
      self.item_text_scratch = m >= 0 && m <= 3 ? methods[m] : "Unknown";
      return &self.item_text_scratch;
    }
    case 3: return element->trace_flag_place();
    default: return nullptr;
  }
}

// Nothing is copied here: the element itself is the data, and item_ptr picks its parts.
ZKObject* ZKData_ELEMENT_OUTPUT_OPTIONS::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                     unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup* group = nullptr;
  ZKElement* element = located_element(model, ids, status, depth, group);
  if (element == nullptr) return nullptr;
  status = ZK_DATA_FOUND;
  return element;
}

// ---- construction time ----

ZKData_ELEMENT_CONSTR_TIME::ZKData_ELEMENT_CONSTR_TIME() : ZKElemDataAttr("ELEMENT_CONSTR_TIME", 0, 0, 0, 1) {}
CString ZKData_ELEMENT_CONSTR_TIME::description() const { return CString("Finite element construction time"); }
CString ZKData_ELEMENT_CONSTR_TIME::item_label(int item) const {
  return CString(item == 1 ? "Constr.t." : "Unknown");
}
// The items of this file that hand out pointers to double buffers report 5 and those with int
// buffers 3, so a change of buffer type needs a change here too.
int ZKData_ELEMENT_CONSTR_TIME::item_type(int) const { return 5; }
CString ZKData_ELEMENT_CONSTR_TIME::item_units(int item) const {
  // Units can be asked for when there is no model, so the pointer is tested and "None" is the
  // fallback.
  ZKFEModel* model = FE_Model_Ptr.get();
  return item == 1 && model != nullptr ? model->units[ZK_UNITS_TIME].name : CString("None");
}
int ZKData_ELEMENT_CONSTR_TIME::number_of_items() const { return 1; }
void* ZKData_ELEMENT_CONSTR_TIME::item_ptr(int item) const {
  return data_ptr != nullptr && item == 1 ? const_cast<double*>(&construction_time) : nullptr;
}

ZKObject* ZKData_ELEMENT_CONSTR_TIME::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup* group = nullptr;
  ZKElement* element = located_element(model, ids, status, depth, group);
  if (element == nullptr) return nullptr;
  // The element's time counts from that of its group: a group time of 10 and an element time of
  // 2.5 show as 12.5.
  construction_time = group->construction_time + element->construction_time();
  status = ZK_DATA_FOUND;
  // The result is the address of a double, not of a real ZKObject. It serves as a non-null mark
  // for item_ptr and must not be used to call ZKObject methods.
  return reinterpret_cast<ZKObject*>(&construction_time);
}

// ---- border coordinate ----

ZKData_REFERENCE_BORDER_COORDINATE::ZKData_REFERENCE_BORDER_COORDINATE()
    : ZKNodalDataAttr("REFERENCE_BORDER_COORDINATE", 0, 0, 0, 2, 0) {}
CString ZKData_REFERENCE_BORDER_COORDINATE::description() const { return CString("Reference border coordinate"); }
CString ZKData_REFERENCE_BORDER_COORDINATE::item_label(int) const { return CString("S Coord."); }
int ZKData_REFERENCE_BORDER_COORDINATE::item_type(int) const { return 5; }
CString ZKData_REFERENCE_BORDER_COORDINATE::item_units(int) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString("m");
}
int ZKData_REFERENCE_BORDER_COORDINATE::number_of_items() const { return 1; }
void* ZKData_REFERENCE_BORDER_COORDINATE::item_ptr(int item) const {
  return data_ptr != nullptr && item == 1 ? const_cast<double*>(&running_coordinate) : nullptr;
}

// The location is stored only after the base call, so an access made during that call still
// measures from the former node. A failed location clears it, and the next access then starts
// again from 0.
unsigned int ZKData_REFERENCE_BORDER_COORDINATE::set_location(AB_UM<int, int>& ids, unsigned int& depth) {
  const unsigned int status = ZKNodalDataAttr::set_location(ids, depth);
  if (status == ZK_DATA_FOUND)
    previous_location = ids;
  else
    previous_location.RemoveAll();
  return status;
}

// Each successful access is a step along the border and not a plain lookup: it adds the straight
// distance from the previous node to this one. Nodes must therefore be visited in border order,
// and a repeated access adds its distance again.
ZKObject* ZKData_REFERENCE_BORDER_COORDINATE::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                          unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  status = ZK_NO_LOCATION;
  const int b = ids.GetSize() >= 1 ? ids(1) : 0;
  if (b < 1 || b > model->nodes.GetSize()) return nullptr;
  ZKNode& node = model->nodes(b);
  status = ZK_NO_DATA;
  // A node is refused when its id is unset or when the lowest bit of its status is set.
  if (static_cast<int>(node.node_id) < 1 || (node.status & 1) != 0) return nullptr;
  const int a = previous_location.GetSize() >= 1 ? previous_location(1) : 0;
  // Both ends are read from reference_nodes below, so both indices are checked against that array.
  // Without a usable previous node this one becomes the origin of the coordinate.
  if (a < 1 || a > model->reference_nodes.GetSize() || b > model->reference_nodes.GetSize()) {
    running_coordinate = 0.0;
  } else {
    const RCV& xb = model->reference_nodes(b).coords;
    const RCV& xa = model->reference_nodes(a).coords;
    // Only the coordinates that both nodes have are compared, three at most, so plane nodes work
    // with two.
    const int d = std::min({xb.rows(), xa.rows(), 3});
    double sum = 0.0;
    for (int i = 1; i <= d; ++i) sum += (xb(i) - xa(i)) * (xb(i) - xa(i));
    // From (0, 0) to (3, 4) the distance is 5, so a running value of 2 becomes 7. Nodes without
    // coordinates leave it unchanged.
    if (d >= 1) running_coordinate += std::sqrt(sum);
  }
  status = ZK_DATA_FOUND;
  return &node;
}

// ---- local coordinate system ----

namespace {

// Without a model the dimension is 0, which gives the local system no items and makes its labels
// "Unknown".
int space_dimension() {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->get_dimension() : 0;
}

// Holds the item's lock while the program runs in parallel.
class ParallelLock {
 public:
  // The choice is made once and kept in lock_. The destructor tests that pointer and not the
  // parallel flag, so set and unset stay paired even if the flag changes in between.
  explicit ParallelLock(ZKOpenMPNestLock& lock) : lock_(is_running_parallel != 0 ? &lock : nullptr) {
    if (lock_ != nullptr) lock_->set();
  }
  ~ParallelLock() {
    if (lock_ != nullptr) lock_->unset();
  }
  // Not copyable, because a second owner would release the same lock twice.
  ParallelLock(const ParallelLock&) = delete;
  ParallelLock& operator=(const ParallelLock&) = delete;

 private:
  ZKOpenMPNestLock* lock_;
};

}  // namespace

ZKData_LOCAL_COORDS_SYSTEM::ZKData_LOCAL_COORDS_SYSTEM() : ZKElemDataAttr("LOCAL_COORDS_SYSTEM", 0, 1, 0, 1) {}
CString ZKData_LOCAL_COORDS_SYSTEM::description() const {
  return CString("Average element transformation G2L matrix");
}
// The items run through the matrix row by row. In three dimensions item 6 has r = 5 / 3 = 1 and c
// = 5 % 3 = 2, which gives "Vst"; in two dimensions item 3 gives "Vsr".
CString ZKData_LOCAL_COORDS_SYSTEM::item_label(int item) const {
  const int n = space_dimension();
  if (data_ptr == nullptr || n < 2 || n > 3 || item < 1 || item > n * n) return CString("Unknown");
  static const char letters[] = {'r', 's', 't'};
  const int r = (item - 1) / n, c = (item - 1) % n;
  char text[4] = {'V', letters[r], letters[c], '\0'};
  return CString(text);
}
int ZKData_LOCAL_COORDS_SYSTEM::item_type(int) const { return 5; }
CString ZKData_LOCAL_COORDS_SYSTEM::item_units(int) const { return CString("None"); }
int ZKData_LOCAL_COORDS_SYSTEM::number_of_items() const {
  const int n = space_dimension();
  return n * n;
}
void* ZKData_LOCAL_COORDS_SYSTEM::item_ptr(int item) const {
  if (data_ptr == nullptr || item < 1 || item > matrix.GetSize()) return nullptr;
  return const_cast<double*>(&matrix(item));
}

// The matrix is not simply read from the element: the element type is run to compute it into a
// named record of the element, and the record is then copied to the item's buffer.
ZKObject* ZKData_LOCAL_COORDS_SYSTEM::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup* group = nullptr;
  ZKElement* element = located_element(model, ids, status, depth, group);
  if (element == nullptr) return nullptr;
  // An inactive element has no matrix to show and returns null with ZK_NO_DATA.
  if (element->is_active_element(model->current_time, group->construction_time, 0) == 0) return nullptr;
  ZKElementType* type = group->get_element_type(model);
  if (type == nullptr) return nullptr;
  const int n = model->get_dimension();
  // Taken before the record is looked up, because the steps below change matrix_hint, the
  // element's record and the shared matrix buffer. It is held until the function returns.
  ParallelLock guard(lock);
  RMO* record = nullptr;
  int index = 0;
  allocate_object_ptr(element->internal_data_list(), "AVER_G2L_TRANSF_MATRIX", index, record, matrix_hint);
  // The index found for this element is passed to the lookup of the next access.
  matrix_hint = index;
  record->SetSize(n, n);
  record->zero();
  ZKElementGroup::set_ZKElementGroup();
  // Both ids can be read without a size test, since located_element has already found them present
  // and in range.
  const int g = ids(1), e = ids(2);
  ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
  // The same 16384u is passed here and to calculate_element; change the two together.
  type->set_finite_element(group, 16384u, 0);
  // The element types that compute no averaged matrix leave the identity.
  record->zero();
  for (int i = 1; i <= n; ++i) (*record)(i, i) = 1.0;
  type->calculate_element(group, element, nullptr, 16384u);
  matrix.resize(n * n);
  // Stored by rows to agree with item_label: for n = 3, row 2 and column 3 go to (2 - 1) * 3 + 3 =
  // 6, the item labelled "Vst".
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) matrix((r - 1) * n + c) = (*record)(r, c);
  status = ZK_DATA_FOUND;
  return reinterpret_cast<ZKObject*>(&matrix);
}

// ---- materials at integration points ----

ZKData_ELEMENT_IP_MATERIALS::ZKData_ELEMENT_IP_MATERIALS() : ZKElemDataAttr("ELEMENT_IP_MATERIALS", 0, 0, 0, 1) {}
CString ZKData_ELEMENT_IP_MATERIALS::description() const {
  return CString("Materials defined at element integration points");
}
CString ZKData_ELEMENT_IP_MATERIALS::item_label(int item) const { return numbered("IP %2i", item); }
int ZKData_ELEMENT_IP_MATERIALS::item_type(int) const { return 3; }
CString ZKData_ELEMENT_IP_MATERIALS::item_units(int) const { return CString("None"); }
void* ZKData_ELEMENT_IP_MATERIALS::item_ptr(int item) const { return int_entry(values, data_ptr, item); }
int ZKData_ELEMENT_IP_MATERIALS::number_of_items() const { return data_ptr != nullptr ? values.GetSize() : 0; }

ZKObject* ZKData_ELEMENT_IP_MATERIALS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup* group = nullptr;
  ZKElement* element = located_element(model, ids, status, depth, group);
  if (element == nullptr) return nullptr;
  const int n = element->material_ids().GetSize();
  // An element without its own material list is reported as ZK_NO_DATA and not as an empty row.
  if (n == 0) return nullptr;
  values.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) values(i) = shown(model, element->material_ids()(i));
  status = ZK_DATA_FOUND;
  return &values;
}

// ---- cross-section dimensions ----

ZKData_ELEMENT_CS_DIMENSIONS::ZKData_ELEMENT_CS_DIMENSIONS()
    : ZKElemDataAttr("ELEMENT_CS_DIMENSIONS", 0, 0, 0, 1) {}
CString ZKData_ELEMENT_CS_DIMENSIONS::description() const {
  return CString("Finite elements cross section dimensions");
}
// All depths come first and then all heights. With 4 nodes items 1 to 4 are depths, and item 6 is
// "Height(2)".
CString ZKData_ELEMENT_CS_DIMENSIONS::item_label(int item) const {
  const int n = depths.GetSize();
  if (item >= 1 && item <= n) return CString("Depth(") + zkint_to_zkstring(item, 0) + ")";
  if (item > n && item <= 2 * n) return CString("Height(") + zkint_to_zkstring(item - n, 0) + ")";
  return CString("Unknown");
}
int ZKData_ELEMENT_CS_DIMENSIONS::item_type(int) const { return 5; }
CString ZKData_ELEMENT_CS_DIMENSIONS::item_units(int item) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model != nullptr && item >= 1 && item <= 2 * depths.GetSize()) return model->units[ZK_UNITS_LENGTH].name;
  return CString("None");
}
int ZKData_ELEMENT_CS_DIMENSIONS::number_of_items() const {
  return data_ptr != nullptr ? 2 * depths.GetSize() : 0;
}
void* ZKData_ELEMENT_CS_DIMENSIONS::item_ptr(int item) const {
  const int n = depths.GetSize();
  if (data_ptr == nullptr || item < 1 || item > 2 * n) return nullptr;
  // Must split the items at the same place as item_label, or values would appear under the wrong
  // heading.
  return item <= n ? const_cast<double*>(&depths(item)) : const_cast<double*>(&heights(item - n));
}

// Holds one depth and one height for each element node, computed by the element type.
ZKObject* ZKData_ELEMENT_CS_DIMENSIONS::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                    unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup* group = nullptr;
  ZKElement* element = located_element(model, ids, status, depth, group);
  if (element == nullptr) return nullptr;
  const int n = element->incidences.GetSize();
  depths.SetSize(n, -1);
  heights.SetSize(n, -1);
  // The two entries are passed on by reference below, so they start from 0 and not from the values
  // of the element before.
  for (int i = 1; i <= n; ++i) depths(i) = heights(i) = 0.0;
  ZKElementType* type = group->get_element_type(model);
  for (int i = 1; i <= n; ++i)
    if (type == nullptr || type->calculate_thickness_at_enode(i, element, depths(i), heights(i)) == 0) {
      // One node without a thickness refuses the whole element. Depth goes back to 1, so the
      // refusal is reported for the group and not for this element alone; status is still
      // ZK_NO_DATA.
      depth = 1;
      return nullptr;
    }
  status = ZK_DATA_FOUND;
  // The item returns itself, as item_ptr and number_of_items need only a non-null data_ptr and
  // read the two arrays directly.
  return this;
}

// ---- registration ----

void zk_register_element_description_items(ZKOutputRegister& output_register) {
  // Set to -1 again before each call, so that every registration starts from the same value
  // whatever the one before left in it.
  int id = -1;
  zk_register_result_item<ZKData_ELEMENT_INCIDENCES>(output_register, "ELEMENT_INCIDENCES", "ELEMENTS", id);
  id = -1;
  zk_register_result_item<ZKData_ELEMENT_MATERIAL_TYPES>(output_register, "ELEMENT_MATERIAL_TYPES", "ELEMENTS", id);
  id = -1;
  zk_register_result_item<ZKData_IP_COORDS>(output_register, "IP_COORDINATES", "ELEMENT_IPS", id);
  id = -1;
  zk_register_result_item<ZKData_REFERENCE_IP_COORDS>(output_register, "REFERENCE_IP_COORDINATES", "ELEMENT_IPS", id);
  id = -1;
  zk_register_result_item<ZKData_DISPLACEMENTS_AT_IPS>(output_register, "DISPLACEMENTS_AT_IPS", "ELEMENT_IPS", id);
  id = -1;
  zk_register_result_item<ZKData_ELEMENT_OUTPUT_OPTIONS>(output_register, "ELEMENT_OUTPUT_OPTIONS", "ELEMENTS", id);
  id = -1;
  zk_register_result_item<ZKData_LOCAL_COORDS_SYSTEM>(output_register, "LOCAL_COORDS_SYSTEM", "ELEMENTS", id);
}

void zk_register_border_coordinate_item(ZKOutputRegister& output_register) {
  int id = -1;
  zk_register_result_item<ZKData_REFERENCE_BORDER_COORDINATE>(output_register, "REFERENCE_BORDER_COORDINATE", "NODES",
                                                              id);
}
