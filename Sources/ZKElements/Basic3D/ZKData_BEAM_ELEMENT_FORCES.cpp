// The beam end forces as a result item at the element nodes.
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKBeam_3D.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKDataAttrKeys.h"
#include "ZKUtils/ZKTLSPointer.h"

// Offers beam end forces as six result items per node, three forces followed by three moments,
// numbered from 1. access_data walks the group, element and node numbers down to the element's
// beam record, while item_ptr reads one component from the record behind data_ptr at the node held
// in location_id(3). Labels, types, units and values share the same item numbers, so a change in
// their order has to be made in all of them together.
ZK_IMPLEMENT_OBJECT(ZKData_BEAM_ELEMENT_FORCES, ZKElemNodalDataAttr, 1)

ZKData_BEAM_ELEMENT_FORCES::ZKData_BEAM_ELEMENT_FORCES() : ZKElemNodalDataAttr(ZK_BEAM_FORCES, 4, 1, 1, 2) {}

ZKData_BEAM_ELEMENT_FORCES::ZKData_BEAM_ELEMENT_FORCES(const char* name, int interpolateable)
    : ZKElemNodalDataAttr(name, 4, 1, interpolateable, 2) {}

ZKData_BEAM_ELEMENT_FORCES& ZKData_BEAM_ELEMENT_FORCES::operator=(const ZKData_BEAM_ELEMENT_FORCES& src) {
  if (this == &src) return *this;
  ZKElemNodalDataAttr::operator=(src);
  record_position = src.record_position;
  return *this;
}

// Base data comes first and record_position last; storing and loading must keep the same order.
void ZKData_BEAM_ELEMENT_FORCES::Serialize(CArchive& ar) {
  ZKElemNodalDataAttr::Serialize(ar);
  if (ar.IsStoring())
    ar << record_position;
  else
    ar >> record_position;
}

CString ZKData_BEAM_ELEMENT_FORCES::description() const { return "Beam nodal forces"; }

CString ZKData_BEAM_ELEMENT_FORCES::item_label(int item) const {
  static const char* const labels[] = {"F_x", "F_y", "F_z", "M_x", "M_y", "M_z"};
  // Items count from 1 but the table from 0, so item 4 reads labels[3], "M_x".
  return item >= 1 && item <= 6 ? CString(labels[item - 1]) : CString("Unknown");
}

int ZKData_BEAM_ELEMENT_FORCES::item_type(int item) const { return item >= 1 && item <= 6 ? 5 : 0; }

CString ZKData_BEAM_ELEMENT_FORCES::item_units(int item) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  const CString force = model != nullptr ? model->units[ZK_UNITS_FORCE].name : CString("MN");
  const CString length = model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString("m");
  if (item >= 1 && item <= 3) return force;
  // The moment unit is the two names joined: without a model, "MN" and "m" give "MNm".
  if (item >= 4 && item <= 6) return force + length;
  return "None";
}

// The value is written to item_value and its address returned, so the next successful call
// overwrites it; read one item before asking for another.
void* ZKData_BEAM_ELEMENT_FORCES::item_ptr(int item) const {
  auto* record = zk_as_beam_3d_element_data(data_ptr);
  if (record == nullptr || item < 1 || item > 6 || location_id.GetSize() < 3) return nullptr;
  // Node 1 shows the section force, the negated end force.
  const int node = location_id(3);
  if (node == 1)
    item_value = -record->end_1(item);
  else if (node == 2)
    item_value = record->end_2(item);
  else
    return nullptr;
  return &item_value;
}

void ZKData_BEAM_ELEMENT_FORCES::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(number_of_items());
  keys.extra_key = extra;
}

// On return, depth tells which id was being resolved: 1 group, 2 element, 3 node. Ids holding just
// a valid group and element end at depth 3 with ZK_NO_LOCATION, because a missing node counts as
// 0.
ZKObject* ZKData_BEAM_ELEMENT_FORCES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  status = ZK_NO_LOCATION;
  depth = 1;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || ids.GetSize() < 1) return nullptr;
  const int g = ids(1);
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  // A slot inside the array without a positive reference id is reported as having no data, not as
  // a wrong location.
  if (group.group_id.get_ref_id() <= 0) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) return nullptr;
  ZKElement& element = group.elements(e);
  if (element.element_id.get_ref_id() <= 0) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  depth = 3;
  const int node = ids.GetSize() >= 3 ? ids(3) : 0;
  if (node < 1 || node > element.incidences.GetSize()) return nullptr;
  ZKBeam_3DElementData* record = nullptr;
  int at = -1;
  get_object_ptr(element.internal_data_list(), label_text.GetString(), at, record, record_position, 0);
  if (record == nullptr) return nullptr;
  record_position = at;
  status = ZK_DATA_FOUND;
  return node <= 2 ? record : nullptr;
}
