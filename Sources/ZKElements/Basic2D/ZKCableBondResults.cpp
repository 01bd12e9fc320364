// The result items of external cables and bars with bond: the slips from the group's
// cable data, the cable force from the material point's stress, and the bond force and
// stress from the axial stresses of neighbouring bar segments.
#include "ZKElements/ZKCableBondResults.h"

#include <cmath>
#include <cstring>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKUtils/ZKDataAttrKeys.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Provides result attributes for cables and bars with bond, each addressed by a key of group,
// element and node or point. access_data looks the key up, reports status and depth, and fills the
// members or pointer that item_ptr later hands out, so it must succeed before items are read. The
// slips point into a matrix in the group's data list, while cable force and bond values are
// computed from axial stress on each access. The three bond attributes share calculate_bond and
// differ in how they turn their key into a group, element and node.
ZK_IMPLEMENT_OBJECT(ZKData_EXTERNAL_CABLE_SLIPS, ZKElemNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_BAR_WITH_BOND_SLIPS, ZKData_EXTERNAL_CABLE_SLIPS, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CABLE_FORCE, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_COHESION_AT_ELEMENT_NODES, ZKElemNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_COHESION_AT_GLOBAL_NODES, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_COHESION_AT_IPS, ZKElemIntPointDataAttr, 1)

namespace {

ZKFEModel* current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

// Whether the record or one of its bases is registered under name: the cable geometry
// and the bar element types belong to libraries this one does not link.
bool is_kind_by_name(const CRuntimeClass* record, const char* name) {
  for (; record != nullptr; record = record->m_pfnGetBaseClass != nullptr ? record->m_pfnGetBaseClass() : nullptr)
    if (std::strcmp(record->m_lpszClassName, name) == 0) return true;
  return false;
}

// The external-cable geometry of a group, null for any other geometry.
ZKGeometry* cable_geometry(ZKFEModel* model, ZKElementGroup& group) {
  const int id = static_cast<int>(group.geometry);
  ZKGeometry* geometry = id >= 1 ? model->get_geometry_ptr(id) : nullptr;
  return geometry != nullptr && is_kind_by_name(geometry->GetRuntimeClass(), "ZKExternalCableGeometry") ? geometry
                                                                                                         : nullptr;
}

// A real item of the geometry by its label (0 without one).
double geometry_item(const ZKGeometry& geometry, const char* label) {
  // The first item with the label decides. Type 5 is read as double and type 3 as int; an item of
  // another type or without data gives 0.
  for (int i = 1; i <= geometry.number_of_items(); ++i) {
    if (geometry.item_label(i) != label) continue;
    const void* value = geometry.item_ptr(i);
    if (value == nullptr) return 0.0;
    if (geometry.item_type(i) == 5) return *static_cast<const double*>(value);
    if (geometry.item_type(i) == 3) return *static_cast<const int*>(value);
    return 0.0;
  }
  return 0.0;
}

// The straight distance between the first two nodes. The third coordinate counts when both nodes
// have one, and an element with fewer than two nodes has length 0.
double element_length(ZKFEModel* model, const ZKElement& element) {
  if (element.incidences.GetSize() < 2) return 0.0;
  const RCV& a = model->nodes(static_cast<int>(element.incidences(1))).coords;
  const RCV& b = model->nodes(static_cast<int>(element.incidences(2))).coords;
  const int n = a.rows() >= 3 && b.rows() >= 3 ? 3 : 2;
  double s = 0.0;
  for (int j = 1; j <= n && j <= a.rows() && j <= b.rows(); ++j) s += (b(j) - a(j)) * (b(j) - a(j));
  return std::sqrt(s);
}

// Unlike current_model, a missing model is no error here: the unit is then an empty string.
CString unit(int which) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[which].name : CString("");
}

void class_keys(const ZKDataAttr& attr, ZKDataAttrKeys& keys, uint64_t extra) {
  // The key is the address of the class record, so it tells classes apart within one run of the
  // program and has no meaning beyond it.
  keys.class_key = reinterpret_cast<uint64_t>(attr.GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(attr.number_of_items());
  keys.extra_key = extra;
}

}  // namespace

// ---- slips ----

ZKData_EXTERNAL_CABLE_SLIPS::ZKData_EXTERNAL_CABLE_SLIPS() : ZKElemNodalDataAttr("EXTERNAL_CABLE_SLIPS", 27, 1, 1, 1) {}

ZKData_EXTERNAL_CABLE_SLIPS& ZKData_EXTERNAL_CABLE_SLIPS::operator=(const ZKData_EXTERNAL_CABLE_SLIPS& src) {
  if (this == &src) return *this;
  ZKElemNodalDataAttr::operator=(src);
  // The position is a search hint for access_data, which passes it on and updates it after a hit.
  cable_data_position = src.cable_data_position;
  element_index = src.element_index;
  node_index = src.node_index;
  return *this;
}

// The two branches must keep the same members in the same order. The matrix itself is not written
// here; access_data finds it again.
void ZKData_EXTERNAL_CABLE_SLIPS::Serialize(CArchive& ar) {
  ZKElemNodalDataAttr::Serialize(ar);
  if (ar.IsStoring())
    ar << cable_data_position << element_index << node_index;
  else
    ar >> cable_data_position >> element_index >> node_index;
}

CString ZKData_EXTERNAL_CABLE_SLIPS::description() const { return "External cable incremental and total slips"; }

// Gives null when nothing has been located or when the located object is not a matrix; the callers
// below depend on that.
RMO* ZKData_EXTERNAL_CABLE_SLIPS::cable_data() const { return dynamic_cast<RMO*>(data_ptr); }

// Each column of the cable matrix is one item and each row one cable node, so the item count is
// known once data has been located.
int ZKData_EXTERNAL_CABLE_SLIPS::number_of_items() const {
  const RMO* data = cable_data();
  return data != nullptr ? data->columns() : 0;
}

// The meaning of columns 3 and up depends on the column count. With 4 columns, items 3 and 4 are
// the extreme slips; with 5 columns, item 4 is axes[1], "Elem DY". With 3 columns, item 3 is
// "Unknown".
CString ZKData_EXTERNAL_CABLE_SLIPS::item_label(int item) const {
  const int n = number_of_items();
  if (item < 1 || item > n) return "Unknown";
  if (item == 1) return "Delta Slip";
  if (item == 2) return "Total slip";
  if (n == 4 && item == 3) return "Max. slip";
  if (n == 4 && item == 4) return "Min. slip";
  static const char* const axes[] = {"Elem DX", "Elem DY", "Elem DZ"};
  if (n == 5 && item <= 5) return axes[item - 3];
  return "Unknown";
}

int ZKData_EXTERNAL_CABLE_SLIPS::item_type(int item) const { return item >= 1 && item <= number_of_items() ? 5 : 0; }

CString ZKData_EXTERNAL_CABLE_SLIPS::item_units(int item) const {
  if (item >= 1 && item <= 5 && item <= number_of_items()) return unit(ZK_UNITS_LENGTH);
  return "Unknown";
}

void* ZKData_EXTERNAL_CABLE_SLIPS::item_ptr(int item) const {
  RMO* data = cable_data();
  if (data == nullptr || item < 1 || item > data->columns()) return nullptr;
  // Element e spans the cable nodes e and e + 1.
  const int row = node_index == 1 ? element_index : node_index == 2 ? element_index + 1 : 0;
  if (row < 1 || row > data->rows()) return nullptr;
  return &(*data)(row, item);
}

void ZKData_EXTERNAL_CABLE_SLIPS::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_keys(*this, keys, extra);
}

// The key is (group, element, node). depth tells at which of the three levels the search stopped.
// An index out of range gives ZK_NO_LOCATION, and an entry that exists without a valid reference
// id gives ZK_NO_DATA.
ZKObject* ZKData_EXTERNAL_CABLE_SLIPS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  element_index = ids.GetSize() >= 2 ? ids(2) : 0;
  node_index = ids.GetSize() >= 3 ? ids(3) : 0;
  // Cleared before any check, so that after a failed search item_ptr returns null and not values
  // of the previous location.
  data_ptr = nullptr;
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = current_model();
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  if (static_cast<int>(group.group_id.get_ref_id()) < 1) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  depth = 2;
  if (element_index < 1 || element_index > group.elements.GetSize()) return nullptr;
  if (static_cast<int>(group.elements(element_index).element_id.get_ref_id()) < 1) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  depth = 3;
  if (node_index < 1 || node_index > group.elements(element_index).incidences.GetSize()) return nullptr;
  RMO* data = nullptr;
  int at = -1;
  // The search starts from the remembered position. A group without cable data returns null with
  // the status still at ZK_NO_LOCATION.
  get_object_ptr(group.data_list, ZK_EXTERNAL_CABLE_DATA, at, data, cable_data_position, 0);
  if (data == nullptr) return nullptr;
  cable_data_position = at;
  status = ZK_DATA_FOUND;
  data_ptr = data;
  return data;
}

// Differs from the cable slips in label and description; lookup, items and archive layout are
// those of the base class.
ZKData_BAR_WITH_BOND_SLIPS::ZKData_BAR_WITH_BOND_SLIPS() { label_text = "BOND_SLIP"; }

ZKData_BAR_WITH_BOND_SLIPS& ZKData_BAR_WITH_BOND_SLIPS::operator=(const ZKData_BAR_WITH_BOND_SLIPS& src) {
  ZKData_EXTERNAL_CABLE_SLIPS::operator=(src);
  return *this;
}

void ZKData_BAR_WITH_BOND_SLIPS::Serialize(CArchive& ar) { ZKData_EXTERNAL_CABLE_SLIPS::Serialize(ar); }

CString ZKData_BAR_WITH_BOND_SLIPS::description() const { return "Bar with bond incremental and total slips"; }

// ---- cable force ----

ZKData_CABLE_FORCE::ZKData_CABLE_FORCE()
    : ZKElemIntPointDataAttr("CABLE_FORCE", static_cast<Identification>(0), static_cast<PostProcessingFlag>(1), 1, 1) {}

ZKData_CABLE_FORCE& ZKData_CABLE_FORCE::operator=(const ZKData_CABLE_FORCE& src) {
  if (this == &src) return *this;
  ZKElemIntPointDataAttr::operator=(src);
  force = src.force;
  return *this;
}

// The force is not archived, because access_data computes it anew for each location.
void ZKData_CABLE_FORCE::Serialize(CArchive& ar) { ZKElemIntPointDataAttr::Serialize(ar); }

CString ZKData_CABLE_FORCE::description() const { return "Bar element bond"; }
CString ZKData_CABLE_FORCE::item_label(int item) const { return item == 1 ? CString("Force") : CString("Unknown"); }
int ZKData_CABLE_FORCE::item_type(int item) const { return item == 1 ? 5 : 0; }
CString ZKData_CABLE_FORCE::item_units(int item) const {
  return item == 1 ? unit(ZK_UNITS_FORCE) : CString("Unknown");
}
// The interface returns a writable pointer from a const method, hence the cast. It points at a
// member, so the next access_data call changes the value behind it.
void* ZKData_CABLE_FORCE::item_ptr(int item) const {
  return item == 1 ? const_cast<double*>(&force) : nullptr;
}
void ZKData_CABLE_FORCE::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_keys(*this, keys, extra);
}

// Returns the stress object found by the base class, while the item of this attribute is the force
// derived from it.
ZKObject* ZKData_CABLE_FORCE::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  // The base finds the stress of the material point at the key.
  label_text = "STRESS";
  ZKObject* stress = nullptr;
  // The label must be restored on both ways out; after an exception the attribute would otherwise
  // go on under the name STRESS.
  try {
    stress = ZKElemIntPointDataAttr::access_data(ids, status, depth);
  } catch (...) {
    label_text = "CABLE_FORCE";
    throw;
  }
  label_text = "CABLE_FORCE";
  // Reset before the status is tested, so a failed search does not leave the force of an earlier
  // point.
  force = 0.0;
  if (status != ZK_DATA_FOUND || stress == nullptr) return stress;
  ZKFEModel* model = current_model();
  ZKElementGroup& group = model->element_groups(ids(1));
  ZKGeometry* geometry = cable_geometry(model, group);
  // Another geometry has no cable force. Depth 1 reports this for the group as a whole and not for
  // the single point.
  if (geometry == nullptr) {
    status = ZK_NO_DATA;
    depth = 1;
    return nullptr;
  }
  auto* data = dynamic_cast<ZKData*>(stress);
  // The first stress item is taken as the axial stress; an object that offers no items counts as
  // stress 0.
  const void* first = data != nullptr && data->number_of_items() >= 1 ? data->item_ptr(1) : nullptr;
  const double s = first != nullptr ? *static_cast<const double*>(first) : 0.0;
  // Force is reduction factor times geometry thickness times stress: 0.8 * 0.002 * 1000 = 1.6. The
  // thickness value acts as the cross-section area here.
  force = geometry->reduction_factor(&group.elements(ids(2)), nullptr) * geometry->get_thickness() * s;
  return stress;
}

// ---- bond ----

CString ZKBondValues::item_label(int item) {
  return item == 1 ? CString("Force") : item == 2 ? CString("Stress") : CString("Unknown");
}
int ZKBondValues::item_type(int item) { return item == 1 || item == 2 ? 5 : 0; }
// The first item is a force per unit length, so its unit is put together from two names, for
// example "MN/m".
CString ZKBondValues::item_units(int item) {
  if (item == 1) return unit(ZK_UNITS_FORCE) + "/" + unit(ZK_UNITS_LENGTH);
  if (item == 2) return unit(ZK_UNITS_STRESS);
  return "Unknown";
}

ZKData_COHESION_AT_ELEMENT_NODES::ZKData_COHESION_AT_ELEMENT_NODES()
    : ZKElemNodalDataAttr("BOND_STRESS", 28, 1, 0, 1) {}

ZKData_COHESION_AT_ELEMENT_NODES& ZKData_COHESION_AT_ELEMENT_NODES::operator=(
    const ZKData_COHESION_AT_ELEMENT_NODES& src) {
  if (this == &src) return *this;
  ZKElemNodalDataAttr::operator=(src);
  force = src.force;
  stress = src.stress;
  return *this;
}

// Here both values are archived, so they can be read back without a new calculation.
void ZKData_COHESION_AT_ELEMENT_NODES::Serialize(CArchive& ar) {
  ZKElemNodalDataAttr::Serialize(ar);
  if (ar.IsStoring())
    ar << force << stress;
  else
    ar >> force >> stress;
}

CString ZKData_COHESION_AT_ELEMENT_NODES::description() const { return "Bar element bond"; }
void* ZKData_COHESION_AT_ELEMENT_NODES::item_ptr(int item) const {
  return item == 1 ? const_cast<double*>(&force) : item == 2 ? const_cast<double*>(&stress) : nullptr;
}
void ZKData_COHESION_AT_ELEMENT_NODES::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_keys(*this, keys, extra);
}

// Bond force per length is the change of axial force between two neighbouring segments divided by
// the distance of their midpoints; bond stress is that value divided by the perimeter. mode 0
// gives the value at the node in ids(3), any other mode one value for the element. Returns 1 when
// values were computed. On 0 force and stress are 0, and status and depth say where the search
// ended.
int ZKData_COHESION_AT_ELEMENT_NODES::calculate_bond(AB_UM<int, int>& ids, unsigned int& status,
                                                    unsigned int& depth, double& force, double& stress, int mode) {
  // The results are zeroed first, so each early return below leaves defined values.
  force = stress = 0.0;
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = current_model();
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return 0;
  ZKElementGroup& group = model->element_groups(g);
  ZKElementType* type = group.get_element_type(model);
  // An unused group, or one whose type is missing or has a shape other than 1, is reported as
  // existing but without data.
  if (static_cast<int>(group.group_id.get_ref_id()) < 1 || type == nullptr || type->element_shape != 1) {
    status = ZK_NO_DATA;
    return 0;
  }
  // The name test accepts derived classes too. For other types the status stays at ZK_NO_LOCATION
  // with depth 1.
  if (!is_kind_by_name(type->GetRuntimeClass(), "ZKBarWithBond_2D") &&
      !is_kind_by_name(type->GetRuntimeClass(), "ZKBarWithBond_3D"))
    return 0;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) return 0;
  if (static_cast<int>(group.elements(e).element_id.get_ref_id()) < 1) {
    status = ZK_NO_DATA;
    return 0;
  }
  depth = 3;
  const int node = ids.GetSize() >= 3 ? ids(3) : 0;
  if (node < 1 || node > group.elements(e).incidences.GetSize()) return 0;
  // The stress is read through the attribute registered for integration points, so calculate_bond
  // moves that attribute's current location.
  const int id = model->output_register.find_data_attr("STRESS", ZK_LOCATION_ELEMENT_IPS, -1, 0);
  ZKDataAttr* axial = id >= 1 ? model->output_register.data_attr(id) : nullptr;
  // A bar group whose geometry is no cable geometry has no bond values.
  ZKGeometry* geometry = cable_geometry(model, group);
  if (axial == nullptr || geometry == nullptr) {
    status = ZK_NO_DATA;
    return 0;
  }
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  // The third key entry stays 1: the first integration point stands for the whole segment.
  key(1) = g, key(3) = 1;
  // Reads stress and length of segment k. Outside the group, or without stress data, it returns
  // false with both at 0, and the formulas below rely on these zeros.
  auto segment = [&](int k, double& s, double& L) {
    s = L = 0.0;
    if (k < 1 || k > group.elements.GetSize()) return false;
    key(2) = k;
    unsigned int d = 0;
    if (axial->set_location(key, d) != ZK_DATA_FOUND) return false;
    const void* value = axial->item_ptr(1);
    s = value != nullptr ? *static_cast<const double*>(value) : 0.0;
    L = element_length(model, group.elements(k));
    return true;
  };
  key(2) = e;
  // The element itself is located first with the caller's status and depth, so a failure is
  // reported as the stress attribute sees it. The neighbours use a local depth and cannot disturb
  // that.
  status = axial->set_location(key, depth);
  if (status != ZK_DATA_FOUND) return 0;
  double se = 0.0, Le = 0.0, sp = 0.0, Lp = 0.0, sn = 0.0, Ln = 0.0;
  // Each call moves the stress attribute, so the values are copied out before the next segment is
  // read.
  segment(e, se, Le);
  const bool previous = segment(e - 1, sp, Lp);
  const bool next = segment(e + 1, sn, Ln);
  const double A = geometry->get_thickness();
  const double r = geometry->reduction_factor(&group.elements(e), nullptr);
  const double P = geometry_item(*geometry, "Perimeter");
  // With stresses 100 and 40, area 0.01, factor 1 and both lengths 0.5, F1 = 2 * 60 * 0.01 / 1 =
  // 1.2. Without a previous segment sp and Lp are 0, so the whole force of 100 * 0.01 is shed over
  // half the element: 2 * 100 * 0.01 / 0.5 = 4.
  double F1 = 2.0 * (se - sp) * A * r / (Le + Lp), F2 = 2.0 * (sn - se) * A * r / (Le + Ln);
  // A perimeter of 0, which is also the result when the geometry has no such item, gives bond
  // stress 0. With F1 = 1.2 and a perimeter of 0.4, t1 is 3.
  double t1 = P != 0.0 ? F1 / P : 0.0, t2 = P != 0.0 ? F2 / P : 0.0;
  status = ZK_DATA_FOUND;
  if (mode != 0) {
    // One value for the element: an inner segment takes the mean of both ends, the last one F1 and
    // the first one F2. F1 = 4 and F2 = 2 give 3.
    if (previous) {
      if (!next) {
        F2 = F1, t2 = t1;
      } else {
        F2 = 0.5 * (F1 + F2), t2 = 0.5 * (t1 + t2);
      }
    }
    force = F2, stress = t2;
    return 1;
  }
  if (node == 1) {
    // A fixed left end has no bond value, but just at node 1 of the group's first element; Fix_R
    // does the same at node 2 of the last one. This again takes the elements as numbered from left
    // to right.
    const bool fixed = geometry_item(*geometry, "Fix_L") != 0.0 && e == 1;
    force = fixed ? 0.0 : F1, stress = fixed ? 0.0 : t1;
  } else if (node == 2) {
    const bool fixed = geometry_item(*geometry, "Fix_R") != 0.0 && e == group.elements.GetSize();
    force = fixed ? 0.0 : F2, stress = fixed ? 0.0 : t2;
  }
  return 1;
}

ZKObject* ZKData_COHESION_AT_ELEMENT_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                       unsigned int& depth) {
  // The values live in this object's members, so the object returns itself; the pointer must not
  // be deleted and the next access overwrites the values.
  return calculate_bond(ids, status, depth, force, stress, 0) != 0 ? this : nullptr;
}

ZKData_COHESION_AT_GLOBAL_NODES::ZKData_COHESION_AT_GLOBAL_NODES()
    : ZKNodalDataAttr("BOND_STRESS", 28, 1, 1, 1, 0) {}

ZKData_COHESION_AT_GLOBAL_NODES& ZKData_COHESION_AT_GLOBAL_NODES::operator=(
    const ZKData_COHESION_AT_GLOBAL_NODES& src) {
  if (this == &src) return *this;
  ZKNodalDataAttr::operator=(src);
  force = src.force;
  stress = src.stress;
  return *this;
}

void ZKData_COHESION_AT_GLOBAL_NODES::Serialize(CArchive& ar) {
  ZKNodalDataAttr::Serialize(ar);
  if (ar.IsStoring())
    ar << force << stress;
  else
    ar >> force >> stress;
}

CString ZKData_COHESION_AT_GLOBAL_NODES::description() const { return "Bar element bond"; }
void* ZKData_COHESION_AT_GLOBAL_NODES::item_ptr(int item) const {
  return item == 1 ? const_cast<double*>(&force) : item == 2 ? const_cast<double*>(&stress) : nullptr;
}

// The key holds one global node number. It is translated into a group, element and local node, and
// the bond value there is returned, so where several elements meet the first entry of the map
// decides.
ZKObject* ZKData_COHESION_AT_GLOBAL_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                      unsigned int& depth) {
  force = stress = 0.0;
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = current_model();
  const int n = ids.GetSize() >= 1 ? ids(1) : 0;
  if (n < 1 || n > model->nodes.GetSize()) return nullptr;
  // From here on the node number is valid, so the remaining failures report missing data and not a
  // missing location.
  status = ZK_NO_DATA;
  const ZKNode& node = model->nodes(n);
  // A node without a valid reference id, or with bit 0 of its status set, gives no value.
  if (static_cast<int>(node.node_id.get_ref_id()) < 1 || (node.status & 1) != 0) return nullptr;
  // The first active element node at this node, from the model's map of the element nodes
  // at each node (built once, not a search of every element for every node).
  AO_UM<AB_UM<int, int>, AB_UM<int, int>&>* map = ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::model_element_nodes_map(model);
  // An entry shorter than one full triple means that no element node is attached here.
  if (map == nullptr || n > map->GetSize() || (*map)(n).GetSize() < 3) return nullptr;
  const AB_UM<int, int>& triples = (*map)(n);
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  // A triple is group, element and position of the node in the element, in the order that
  // calculate_bond expects.
  key(1) = triples(1), key(2) = triples(2), key(3) = triples(3);
  // The status is kept in a local variable: if the first element at the node is no bar with bond,
  // the caller still sees ZK_NO_DATA and depth 1.
  unsigned int s = 0, d = 0;
  if (ZKData_COHESION_AT_ELEMENT_NODES::calculate_bond(key, s, d, force, stress, 0) == 0) return nullptr;
  status = s;
  return this;
}

ZKData_COHESION_AT_IPS::ZKData_COHESION_AT_IPS()
    : ZKElemIntPointDataAttr("BOND_STRESS", static_cast<Identification>(28), static_cast<PostProcessingFlag>(1), 0,
                             1) {}

ZKData_COHESION_AT_IPS& ZKData_COHESION_AT_IPS::operator=(const ZKData_COHESION_AT_IPS& src) {
  if (this == &src) return *this;
  ZKElemIntPointDataAttr::operator=(src);
  force = src.force;
  stress = src.stress;
  return *this;
}

// Force and stress are left out of the archive; access_data computes them for each location.
void ZKData_COHESION_AT_IPS::Serialize(CArchive& ar) { ZKElemIntPointDataAttr::Serialize(ar); }

CString ZKData_COHESION_AT_IPS::description() const { return "Bar element bond"; }
void* ZKData_COHESION_AT_IPS::item_ptr(int item) const {
  return item == 1 ? const_cast<double*>(&force) : item == 2 ? const_cast<double*>(&stress) : nullptr;
}
void ZKData_COHESION_AT_IPS::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_keys(*this, keys, extra);
}

ZKObject* ZKData_COHESION_AT_IPS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  // Only integration point 1 carries the element's value.
  const int kept = ids.GetSize() >= 3 ? ids(3) : 0;
  // calculate_bond reads ids(3) as a node number. 1000 lies beyond the nodes of a bar, so any
  // point other than 1 ends as ZK_NO_LOCATION at depth 3, provided group and element pass the
  // earlier checks.
  if (ids.GetSize() >= 3 && kept != 1) ids(3) = 1000;
  // Mode 1 asks for the element value, so ids(3) = 1 has to pass the node check but does not
  // select an end.
  const int computed = ZKData_COHESION_AT_ELEMENT_NODES::calculate_bond(ids, status, depth, force, stress, 1);
  // ids belongs to the caller, who may go on counting with it, so the point number is put back
  // before returning.
  if (ids.GetSize() >= 3) ids(3) = kept;
  return computed != 0 ? this : nullptr;
}
