// The nodal coordinate items (current, reference, their change "DISPLACEMENTS") and the
// dof numbers of the nodes, with the registration of the structural model's nodal items.
#include <algorithm>
#include <type_traits>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Answers queries for a node's current and reference coordinates, their change and its dof
// numbers. An access_data call takes the node number from the first id, has located_node check it
// and set the status, and returns either an address inside the model or one inside the item's own
// values. The item readers then work from data_ptr and from the length, values or current_node
// that the access left behind, so access_data has to run for a node before its items are read.
// Assignment clears data_ptr, so a copy has to be accessed anew. The two functions at the end
// register these items and the nodal force items under "NODES".
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_NODAL_COORDINATES, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_REFERENCE_NODAL_COORDINATES, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_NODAL_COORDINATES_CHANGE, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_NODAL_DEGREES_OF_FREEDOM, ZKNodalDataAttr, 2)

namespace {

CString coordinate_label(int item) {
  CString text;
  text.Format("X(%i)", item);
  return text;
}

// Items 1 to 3 carry the model's length unit. An item outside that range, or a thread without a
// current model, gets an empty string.
CString coordinate_units(int item) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || item < 1 || item > 3) return CString();
  return model->units[ZK_UNITS_LENGTH].name;
}

// The object pointer is really the address of the first of a row of doubles, so it must never be
// used as an object. Items count from 1: with length 3, item 3 gives data + 2 and item 4 gives
// null.
void* entry(ZKObject* data, int length, int item) {
  if (data == nullptr || item < 1 || item > length) return nullptr;
  return reinterpret_cast<double*>(data) + (item - 1);
}

// The result is never below the given length. Without a model it is that length itself.
int running_maximum(int length) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? std::max(length, model->max_coords_dim_estimate(length)) : length;
}

// The node of the location, or null with status 0 (no such node) or 1 (flags match).
ZKNode* located_node(ZKFEModel*& model, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth,
                     unsigned excluded, bool must_be_defined, int& n) {
  depth = 1;
  model = zk_current_fe_model();
  // An empty id list gives n = 0, which the range test below turns into "no location".
  n = ids.GetSize() >= 1 ? ids(1) : 0;
  if (n < 1 || n > model->nodes.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  // Set ahead of the two tests below so that both refusals report it. It also stands for callers
  // that find the node but no values, until they raise it to ZK_DATA_FOUND.
  status = ZK_NO_DATA;
  ZKNode& node = model->nodes(n);
  if (must_be_defined && static_cast<int>(node.node_id) < 1) return nullptr;
  // excluded is a bit mask: one matching status bit is enough to refuse the node, so 1 | 4 refuses
  // a status of 4 as well as one of 5.
  if ((static_cast<unsigned>(node.status) & excluded) != 0) return nullptr;
  return &node;
}

// Hands out the address of the first coordinate without copying, so the answer lives only as long
// as the coords array of the model. An empty array returns null and leaves the status as
// located_node set it, and the test must come before coords(1) is touched.
ZKObject* coordinates_answer(RCV& coords, int32_t& length, unsigned int& status) {
  length = coords.rows();
  if (length < 1) return nullptr;
  status = ZK_DATA_FOUND;
  return reinterpret_cast<ZKObject*>(&coords(1));
}

ZKGlobalVector* global_displacements(ZKFEModel* model) {
  static thread_local int hint = -1;  // where the calling thread found it last
  int index = 0;
  ZKObject* o = get_object_ptr(model->global_data_heap, "GlobalDispls", index, hint, 0);
  // Only a successful search moves the hint, so a failed one keeps the last good position for the
  // next call.
  if (index > 0) hint = index;
  // A null search result or an object of another type both come out as null, and the caller then
  // adds no displacements.
  return dynamic_cast<ZKGlobalVector*>(o);
}

// Stands in for a dof number that does not exist. item_ptr casts its const away to return it, so
// whoever receives the address may only read it.
const int kZeroDof = 0;

}  // namespace

// ---- current coordinates ----

ZKData_CURRENT_NODAL_COORDINATES::ZKData_CURRENT_NODAL_COORDINATES()
    : ZKNodalDataAttr("CURRENT_NODAL_COORDINATES", 0, 0, 0, 2, 0) {}

ZKData_CURRENT_NODAL_COORDINATES& ZKData_CURRENT_NODAL_COORDINATES::operator=(
    const ZKData_CURRENT_NODAL_COORDINATES& src) {
  ZKNodalDataAttr::operator=(src);
  // With the pointer gone item_ptr returns null, so the copy shows nothing until its own
  // access_data has run.
  data_ptr = nullptr;
  data_length = 0;
  return *this;
}

CString ZKData_CURRENT_NODAL_COORDINATES::item_label(int item) const { return coordinate_label(item); }
CString ZKData_CURRENT_NODAL_COORDINATES::item_units(int item) const { return coordinate_units(item); }
void* ZKData_CURRENT_NODAL_COORDINATES::item_ptr(int item) const { return entry(data_ptr, data_length, item); }

ZKObject* ZKData_CURRENT_NODAL_COORDINATES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                        unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0;
  // Cleared before the look-up, so that a refused node does not keep the length of the one before.
  data_length = 0;
  ZKNode* node = located_node(model, ids, status, depth, 1u, true, n);
  if (node == nullptr) return nullptr;
  return coordinates_answer(node->coords, data_length, status);
}

// ---- reference coordinates ----

ZKData_REFERENCE_NODAL_COORDINATES::ZKData_REFERENCE_NODAL_COORDINATES()
    : ZKNodalDataAttr("REFERENCE_NODAL_COORDINATES", 2, 0, 0, 2, 0) {}

ZKData_REFERENCE_NODAL_COORDINATES& ZKData_REFERENCE_NODAL_COORDINATES::operator=(
    const ZKData_REFERENCE_NODAL_COORDINATES& src) {
  ZKNodalDataAttr::operator=(src);
  data_ptr = nullptr;
  data_length = 0;
  return *this;
}

CString ZKData_REFERENCE_NODAL_COORDINATES::item_label(int item) const { return coordinate_label(item); }
CString ZKData_REFERENCE_NODAL_COORDINATES::item_units(int item) const { return coordinate_units(item); }
void* ZKData_REFERENCE_NODAL_COORDINATES::item_ptr(int item) const { return entry(data_ptr, data_length, item); }
// The stored length counts only while data is held; otherwise the estimate starts from 0.
int ZKData_REFERENCE_NODAL_COORDINATES::number_of_items() const {
  return running_maximum(data_ptr != nullptr ? data_length : 0);
}

ZKObject* ZKData_REFERENCE_NODAL_COORDINATES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                          unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0;
  data_length = 0;
  ZKNode* node = located_node(model, ids, status, depth, 1u, true, n);
  // The reference list may be shorter than the node list. A node beyond its end returns null with
  // the status still at ZK_NO_DATA.
  if (node == nullptr || n > model->reference_nodes.GetSize()) return nullptr;
  return coordinates_answer(model->reference_nodes(n).coords, data_length, status);
}

// ---- coordinate change ----

ZKData_NODAL_COORDINATES_CHANGE::ZKData_NODAL_COORDINATES_CHANGE()
    : ZKNodalDataAttr("DISPLACEMENTS", 1, 1, 1, 2, 0) {}

ZKData_NODAL_COORDINATES_CHANGE& ZKData_NODAL_COORDINATES_CHANGE::operator=(
    const ZKData_NODAL_COORDINATES_CHANGE& src) {
  ZKNodalDataAttr::operator=(src);
  values = src.values;
  // The pointer is dropped because one taken from src would lead into the values of src, not into
  // those of this object.
  data_ptr = nullptr;
  return *this;
}

void ZKData_NODAL_COORDINATES_CHANGE::Serialize(CArchive& ar) {
  ZKNodalDataAttr::Serialize(ar);
  values.Serialize(ar);
  // Loading may replace the array, so an address taken before it can no longer be relied on.
  if (ar.IsLoading()) data_ptr = nullptr;
}

CString ZKData_NODAL_COORDINATES_CHANGE::item_label(int item) const { return coordinate_label(item); }
CString ZKData_NODAL_COORDINATES_CHANGE::item_units(int item) const { return coordinate_units(item); }
void* ZKData_NODAL_COORDINATES_CHANGE::item_ptr(int item) const { return entry(data_ptr, values.rows(), item); }
int ZKData_NODAL_COORDINATES_CHANGE::number_of_items() const { return running_maximum(values.rows()); }

// Unlike the two coordinate items, this one computes its answer into values, so the next access
// overwrites what an earlier one returned. The change is the current minus the reference
// coordinates, plus the global displacements when undeformed_coords is 0.
ZKObject* ZKData_NODAL_COORDINATES_CHANGE::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                       unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0;
  ZKNode* node = located_node(model, ids, status, depth, 1u | 4u, true, n);
  if (node == nullptr) return nullptr;
  const int m = node->coords.rows();
  values.resize(m);
  const bool has_reference = n <= model->reference_nodes.GetSize();
  for (int i = 1; i <= m; ++i) {
    // Without a reference node the coordinates are compared with themselves and the change is 0. A
    // reference that is too short counts as 0 in the missing directions: current (2, 3, 5) against
    // reference (2, 1) gives (0, 2, 5).
    const RCV& ref = has_reference ? model->reference_nodes(n).coords : node->coords;
    values(i) = node->coords(i) - (i <= ref.rows() ? ref(i) : 0.0);
  }
  if (model->undeformed_coords == 0) {
    if (ZKGlobalVector* u = global_displacements(model)) {
      const int highest = key_length(node->active_dofs);
      // Bounded by m as well, since values has only one entry per coordinate: with a key length of
      // 6 and three coordinates only dofs 1 to 3 are added.
      for (int i = 1; i <= std::min(highest, m); ++i) {
        if (is_set_bit(node->active_dofs, i) == 0) continue;
        const int b = ZKGlobalMatrix::get_global_dof(n, i, 1);
        // A number outside 1 to the vector's total has no entry in it, so that direction keeps the
        // plain coordinate difference.
        if (b >= 1 && b <= u->get_total_number_of_dofs()) values(i) += (*u)(b);
      }
    }
  }
  if (m < 1) return nullptr;
  status = ZK_DATA_FOUND;
  return reinterpret_cast<ZKObject*>(&values(1));
}

// ---- dof numbers ----

ZKData_NODAL_DEGREES_OF_FREEDOM::ZKData_NODAL_DEGREES_OF_FREEDOM(int flag)
    : ZKNodalDataAttr(flag != 0 ? "NODAL_VEC_DEGREES_OF_FREEDOM" : "NODAL_DEGREES_OF_FREEDOM", 0, 0, 0, 2, 0),
      vector_flag(flag) {}

ZKData_NODAL_DEGREES_OF_FREEDOM& ZKData_NODAL_DEGREES_OF_FREEDOM::operator=(
    const ZKData_NODAL_DEGREES_OF_FREEDOM& src) {
  ZKNodalDataAttr::operator=(src);
  vector_flag = src.vector_flag;
  data_ptr = nullptr;
  // number_of_items and item_ptr look the node up by this number, and 0 makes them answer with
  // nothing until the next access.
  current_node = 0;
  return *this;
}

void ZKData_NODAL_DEGREES_OF_FREEDOM::Serialize(CArchive& ar) {
  ZKNodalDataAttr::Serialize(ar);
  if (ar.IsStoring()) {
    ar << vector_flag;
    return;
  }
  // Archives of version 1 hold no flag, so it is set to 0 there. From version 2 on it is read,
  // matching what the storing branch writes.
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  if (s == 1)
    vector_flag = 0;
  else
    ar >> vector_flag;
  data_ptr = nullptr;
  current_node = 0;
}

CString ZKData_NODAL_DEGREES_OF_FREEDOM::description() const {
  return vector_flag != 0 ? CString("Nodal degrees of freedom")
                          : CString("Nodal degrees of freedom (if negative, then -boundary condition id)");
}

CString ZKData_NODAL_DEGREES_OF_FREEDOM::item_label(int item) const {
  CString text;
  text.Format("DOF/BC(%i)", item);
  return text;
}

int ZKData_NODAL_DEGREES_OF_FREEDOM::number_of_items() const {
  ZKFEModel* model = FE_Model_Ptr.get();
  // The node number is checked against the model again, because the node list may have changed
  // since the access.
  if (data_ptr == nullptr || model == nullptr || current_node < 1 || current_node > model->nodes.GetSize()) return 0;
  return key_length(model->nodes(current_node).active_dofs);
}

// Does not return null: a missing node, an item outside the active dofs or one beyond the dof list
// yields the address of a shared zero. With vector_flag 0 the result points straight into the
// node's dofs, where a negative number names a boundary condition.
void* ZKData_NODAL_DEGREES_OF_FREEDOM::item_ptr(int item) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  void* zero = const_cast<int*>(&kZeroDof);
  if (data_ptr == nullptr || model == nullptr || current_node < 1 || current_node > model->nodes.GetSize())
    return zero;
  ZKNode& node = model->nodes(current_node);
  if (item < 1 || is_set_bit(node.active_dofs, item) == 0) return zero;
  if (vector_flag == 0) return item <= node.dofs.GetSize() ? &node.dofs(item) : zero;
  auto& self = const_cast<ZKData_NODAL_DEGREES_OF_FREEDOM&>(*this);
  // The global number is a returned value without an address of its own, so it is parked in the
  // object. The next call overwrites it; read it before asking for another item.
  self.item_int_scratch = ZKGlobalMatrix::get_global_dof(current_node, item, 1);
  return &self.item_int_scratch;
}

ZKObject* ZKData_NODAL_DEGREES_OF_FREEDOM::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                       unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0;
  current_node = 0;
  // A node with node_id below 1 is accepted here, in contrast to the coordinate items. Status bit
  // 1 still refuses it.
  ZKNode* node = located_node(model, ids, status, depth, 1u, false, n);
  if (node == nullptr) return nullptr;
  status = ZK_DATA_FOUND;
  current_node = n;
  // The answer is the node itself and not a row of numbers. item_ptr only tests the pointer for
  // null and finds the data through current_node.
  return node;
}

// ---- registration ----

void zk_register_nodal_coordinate_items(ZKOutputRegister& output_register) {
  int id = -1;
  zk_register_result_item<ZKData_REFERENCE_NODAL_COORDINATES>(output_register, "REFERENCE_NODAL_COORDINATES",
                                                               "NODES", id);
  // Reset so that nothing from the registration before carries over into this one.
  id = -1;
  zk_register_result_item<ZKData_CURRENT_NODAL_COORDINATES>(output_register, "CURRENT_NODAL_COORDINATES", "NODES",
                                                             id);
  zk_register_border_coordinate_item(output_register);
}

void zk_register_structural_nodal_items(ZKOutputRegister& output_register) {
  int id = -1;
  // The null pointer passed as tag only carries the item's type, which the lambda deduces; it is
  // never dereferenced.
  auto reg = [&](auto* tag, const char* label) {
    using Item = std::remove_pointer_t<decltype(tag)>;
    id = -1;
    zk_register_result_item<Item>(output_register, label, "NODES", id);
  };
  reg(static_cast<ZKData_NODAL_COORDINATES_CHANGE*>(nullptr), "DISPLACEMENTS");
  // The compact classes take the plain labels and the others the "PARTIAL_" ones, so class and
  // label must be paired with care.
  reg(static_cast<ZKData_INTERNAL_FORCES*>(nullptr), "PARTIAL_INTERNAL_FORCES");
  reg(static_cast<ZKData_COMPACT_INTERNAL_FORCES*>(nullptr), "INTERNAL_FORCES");
  reg(static_cast<ZKData_EXTERNAL_FORCES*>(nullptr), "PARTIAL_EXTERNAL_FORCES");
  reg(static_cast<ZKData_COMPACT_EXTERNAL_FORCES*>(nullptr), "EXTERNAL_FORCES");
  reg(static_cast<ZKData_REACTIONS*>(nullptr), "PARTIAL_REACTIONS");
  reg(static_cast<ZKData_COMPACT_REACTIONS*>(nullptr), "REACTIONS");
  reg(static_cast<ZKData_RESIDUAL_FORCES*>(nullptr), "PARTIAL_RESIDUAL_FORCES");
  reg(static_cast<ZKData_COMPACT_RESIDUAL_FORCES*>(nullptr), "RESIDUAL_FORCES");
  // One class serves both dof items and differs only by its constructor argument, so they are
  // registered by hand instead of through reg. An item is created only when the search finds none
  // of that name, which keeps a repeated call from adding a second one.
  id = output_register.find_data_attr("NODAL_DEGREES_OF_FREEDOM", "NODES", -1, 0);
  if (id < 0) output_register.register_data(new ZKData_NODAL_DEGREES_OF_FREEDOM(0), id, nullptr, nullptr, 1);
  id = output_register.find_data_attr("NODAL_VEC_DEGREES_OF_FREEDOM", "NODES", -1, 0);
  if (id < 0) output_register.register_data(new ZKData_NODAL_DEGREES_OF_FREEDOM(1), id, nullptr, nullptr, 1);
}
