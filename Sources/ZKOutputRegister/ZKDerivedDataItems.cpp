// Construction, copying and archive of the derived result items.
#include "ZKOutputRegister/ZKDerivedDataItems.h"

#include <string>

#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Sets up, copies and archives the derived items, which are tied to their source by a parent id in
// the current output register. Where a constructor is given a parent, it reads label,
// identification or flags from that entry, so the parent has to be registered first. After that
// the item holds the id and its own copies, not a pointer to the parent. Every Serialize handles
// the base class first and then reads the fields in the order they were stored, so a change to one
// direction must be matched in the other.
ZK_IMPLEMENT_OBJECT(ZKData_IP_TO_NODES, ZKElemNodalDataAttr, 2)
ZK_IMPLEMENT_OBJECT(ZKData_INTEG_IP_TO_NODES, ZKElemNodalDataAttr, 3)
ZK_IMPLEMENT_OBJECT(ZKData_SHELL_MEMBRANE_STRAIN, ZKElemNodalDataAttr, 2)
ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_NODES_TO_GLOBAL_NODES, ZKNodalDataAttr, 2)
ZK_IMPLEMENT_OBJECT(ZKData_PRINCIPAL_VALUES, ZKDataAttr, 1)

namespace {

// The parent entry of the current model's register; a missing one is an assertion.
const ZKDataAttr& registered_parent(int parent_id) {
  // Raises for an unknown id, so the constructors can use the reference without a test of their
  // own.
  const ZKDataAttr* parent = zk_current_output_register().data_attr(parent_id);
  if (parent == nullptr) throw_zk(ZKException, 303, "parent_data_id > 0");
  return *parent;
}

// One routine for both directions keeps storing and loading in step.
void serialize_int(CArchive& ar, int32_t& value) {
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

}  // namespace

// ---- ZKData_IP_TO_NODES ----

ZKData_IP_TO_NODES::ZKData_IP_TO_NODES(int parent) : ZKData_IP_TO_NODES(parent, registered_parent(parent)) {}

// Receives the parent already looked up, so one search serves all five properties passed to the
// base class.
ZKData_IP_TO_NODES::ZKData_IP_TO_NODES(int parent, const ZKDataAttr& p)
    : ZKElemNodalDataAttr(p.label(), p.identification(), p.post_processing_flag(), p.interpolateable(),
                          p.data_format()),
      parent_id(parent) {}

// The smoothed node values live in the elements' lists, not in the item, so the base part and the
// id are all there is to copy.
ZKData_IP_TO_NODES& ZKData_IP_TO_NODES::operator=(const ZKData_IP_TO_NODES& src) {
  ZKElemNodalDataAttr::operator=(src);
  parent_id = src.parent_id;
  return *this;
}

void ZKData_IP_TO_NODES::Serialize(CArchive& ar) {
  ZKElemNodalDataAttr::Serialize(ar);
  serialize_int(ar, parent_id);
}

// ---- ZKData_INTEG_IP_TO_NODES ----

ZKData_INTEG_IP_TO_NODES::ZKData_INTEG_IP_TO_NODES(int parent, const char* name)
    : ZKElemNodalDataAttr(CString("INTEG_STRESS"), 0, 1, 1, 1) {
  // A null name becomes an empty string, so the comparisons below can run on it.
  const std::string n = name != nullptr ? name : "";
  if (n == "M_N_Q_BEAM") resultant_kind = RESULTANTS_BEAM;
  if (n == "M_N_Q_SHELL") resultant_kind = RESULTANTS_SHELL;
  // A given name takes precedence: the parent argument is then ignored and parent_id is not set
  // from it.
  if (!n.empty()) {
    label_text = name;
    return;
  }
  // With neither name nor parent the item keeps the INTEG_STRESS label and the flags passed to the
  // base class.
  if (parent < 1) return;
  const ZKDataAttr& p = registered_parent(parent);
  // A parent labelled STRESS gives INTEG_STRESS. The label is also the key of the cached node
  // vectors in each element, so two items with the same label share one entry.
  label_text = CString("INTEG_") + p.label();
  m_post_processing_flag = p.post_processing_flag();
  m_interpolateable = p.interpolateable();
  parent_id = parent;
}

ZKData_INTEG_IP_TO_NODES& ZKData_INTEG_IP_TO_NODES::operator=(const ZKData_INTEG_IP_TO_NODES& src) {
  ZKElemNodalDataAttr::operator=(src);
  parent_id = src.parent_id;
  resultant_kind = src.resultant_kind;
  return *this;
}

void ZKData_INTEG_IP_TO_NODES::Serialize(CArchive& ar) {
  ZKElemNodalDataAttr::Serialize(ar);
  if (ar.IsStoring()) {
    ar << parent_id << resultant_kind;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> parent_id;
  // Archives before version 3 hold no kind. They load as automatic, where the group's geometry
  // decides between beam and shell resultants.
  resultant_kind = RESULTANTS_AUTOMATIC;
  if (s >= 3) ar >> resultant_kind;
}

// ---- ZKData_SHELL_MEMBRANE_STRAIN ----

namespace {

int registered_strain() {
  // The item can be constructed before a model or the location table exists; the id is then -1,
  // and create_data_attr_database repeats the search while it is negative.
  if (FE_Model_Ptr.get() == nullptr || ZKDataAttr::data_attr_locations.GetSize() < 1) return -1;
  return zk_current_output_register().find_data_attr("STRAIN", "ELEMENT_IPS", -1, 0);
}

}  // namespace

ZKData_SHELL_MEMBRANE_STRAIN::ZKData_SHELL_MEMBRANE_STRAIN()
    : ZKElemNodalDataAttr(CString("SHELL_MEMBRANE_STRAIN"), 6, 2, 1, 3), parent_id(registered_strain()) {}

// The node list and face pairs belong to the location the source last visited. They are not taken
// over, as access_data sets them for each location.
ZKData_SHELL_MEMBRANE_STRAIN& ZKData_SHELL_MEMBRANE_STRAIN::operator=(const ZKData_SHELL_MEMBRANE_STRAIN& src) {
  ZKElemNodalDataAttr::operator=(src);
  parent_id = src.parent_id;
  return *this;
}

void ZKData_SHELL_MEMBRANE_STRAIN::Serialize(CArchive& ar) {
  ZKElemNodalDataAttr::Serialize(ar);
  serialize_int(ar, parent_id);
  // Both fields go back to the constructor's values, whatever the archive held.
  if (ar.IsLoading()) {
    m_interpolateable = 1;
    m_data_format = 3;
  }
}

// ---- ZKData_ELEMENT_NODES_TO_GLOBAL_NODES ----

ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::ZKData_ELEMENT_NODES_TO_GLOBAL_NODES(int parent)
    : ZKData_ELEMENT_NODES_TO_GLOBAL_NODES(parent, registered_parent(parent)) {}

// The label is the parent's own, unchanged, so a search by label needs the location type as well
// to tell the two items apart.
ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::ZKData_ELEMENT_NODES_TO_GLOBAL_NODES(int parent, const ZKDataAttr& p)
    : ZKNodalDataAttr(p.label(), p.identification(), p.post_processing_flag(), p.interpolateable(), p.data_format(),
                      0),
      parent_id(parent) {}

ZKData_ELEMENT_NODES_TO_GLOBAL_NODES& ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::operator=(
    const ZKData_ELEMENT_NODES_TO_GLOBAL_NODES& src) {
  ZKNodalDataAttr::operator=(src);
  parent_id = src.parent_id;
  return *this;
}

void ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::Serialize(CArchive& ar) {
  ZKNodalDataAttr::Serialize(ar);
  serialize_int(ar, parent_id);
}

// ---- ZKData_PRINCIPAL_VALUES ----

ZKData_PRINCIPAL_VALUES::ZKData_PRINCIPAL_VALUES() : ZKDataAttr("GLOBAL", 0, 0, 0, 0, 0) {
  global_values.data_format = 4;
}

ZKData_PRINCIPAL_VALUES::ZKData_PRINCIPAL_VALUES(int parent)
    : ZKData_PRINCIPAL_VALUES(parent, registered_parent(parent)) {}

// Takes the parent's location type, because the tensor is read at the parent's locations.
// Identification 5 becomes 26 and others stay as they are: 6 remains 6 and later selects the
// strain classes. The data format is 4 whatever the parent uses.
ZKData_PRINCIPAL_VALUES::ZKData_PRINCIPAL_VALUES(int parent, const ZKDataAttr& p)
    : ZKDataAttr(static_cast<unsigned int>(p.get_loc_type()), p.identification() == 5 ? 26u : p.identification(),
                 p.post_processing_flag(), p.interpolateable(), 4),
      parent_id(parent),
      label_text(CString("PRINCIPAL_") + p.label()) {
  global_values.data_format = 4;
}

// The scratch tensors are the copy's own; nothing of them is copied.
ZKData_PRINCIPAL_VALUES::ZKData_PRINCIPAL_VALUES(const ZKData_PRINCIPAL_VALUES& src)
    : ZKDataAttr(src),
      parent_id(src.parent_id),
      label_text(src.label_text),
      computed(src.computed),
      tensor_dimension(src.tensor_dimension),
      directions(src.directions),
      values(src.values) {}

ZKData_PRINCIPAL_VALUES& ZKData_PRINCIPAL_VALUES::operator=(const ZKData_PRINCIPAL_VALUES& src) {
  if (&src == this) return *this;
  ZKDataAttr::operator=(src);
  parent_id = src.parent_id;
  label_text = src.label_text;
  tensor_dimension = src.tensor_dimension;
  directions = src.directions;
  values = src.values;
  return *this;
}

void ZKData_PRINCIPAL_VALUES::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  // The computed flag is archived with the directions and values it vouches for. The order is the
  // scalars, then the directions, then the values.
  if (ar.IsStoring())
    ar << parent_id << label_text << tensor_dimension << computed;
  else
    ar >> parent_id >> label_text >> tensor_dimension >> computed;
  directions.Serialize(ar);
  values.Serialize(ar);
}
