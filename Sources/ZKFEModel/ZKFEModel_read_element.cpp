// ELEMENT: element type definitions and element groups.
#include <cstdlib>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKElementTypeNodes.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKFEModel_read_definition.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* ZK_ELEMENT_KEYWORDS[] = {"INCIDENCES", "MATERIALS", "MATERIAL", "GROUP", "TYPE"};
constexpr const char* ZK_ELEMENT_GROUP_ID_KEYWORD[] = {"ID"};
constexpr const char* ZK_INCIDENCES_KEYWORD[] = {"NNODES"};

// "(internal)" tells the user that the number is a position in the container, not the id written
// in the input.
[[noreturn]] void invalid_id(const char* what, int index, const CString& container) {
  throw zk_make_exception_in<ZKInpFExc>(&zkinp, __LINE__, __FILE__, __TIMESTAMP__, "ZKFEModel", 301, what,
                                        CString("(internal) ") + zkint_to_zkstring(index, 0), container);
}

// Each value is the position of its word in ZK_ELEMENT_KEYWORDS, because read_keyword returns that
// position. A word added or moved in one list must be added or moved in the other.
enum element_keyword { EL_INCIDENCES = 0, EL_MATERIALS, EL_MATERIAL, EL_GROUP, EL_TYPE };

}  // namespace

// Dispatches until a word is none of the five, then returns. GROUP leaves its choice in
// current_element_group, a member of the model, and INCIDENCES and MATERIALS work on that group,
// so GROUP has to come before them.
void ZKFEModel::read_element() {
  for (;;) {
    const int k = zkinp.read_keyword(5, ZK_ELEMENT_KEYWORDS);
    if (k == EL_TYPE) {
      read_element_type();
    } else if (k == EL_GROUP) {
      read_element_group();
    } else if (k == EL_INCIDENCES) {
      read_incidences();
    } else if (k == EL_MATERIALS || k == EL_MATERIAL) {
      read_ip_material_ids();
    } else {
      return;
    }
  }
}

void ZKFEModel::read_element_type() {
  // The definition is read into a local object first, since its slot is known only from the id
  // that read() fills in. An id of 0 stores nothing.
  ZKElementTypeDef work;
  work.read();
  const int id = static_cast<int>(work.id);
  if (id != 0) {
    const int p = std::abs(id);
    if (p > element_types.GetSize()) element_types.SetSize(p, -1);
    element_types(p) = work;
  }
  zk_read_definition::ensure_output_item<ZKElementTypeDataAttr>(output_register, "ELEMENT_TYPE", "ELEMENT_TYPES");
}

void ZKFEModel::read_element_group() {
  zkinp.read_keyword(1, ZK_ELEMENT_GROUP_ID_KEYWORD);
  int ref = 0;
  zkinp >> ref;
  if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
  // Reads one word ahead and puts it back with a separating space, so that input ending right
  // after the group id gives 502 instead of a group without a definition.
  CString next;
  zkinp >> next;
  if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 502);
  zkinp.putback(next + " ");
  // A known id gives its positive index; a new one gives the negated index to use. With -4, for
  // example, ref is bound to index 4 and element_groups grows to 4 if it is shorter.
  const int found = current_element_group.get_id(ref, 0);
  if (found > 0)
    current_element_group.attach_id(found);
  else
    current_element_group.set_ref_id(ref, -found);
  const int p = std::abs(static_cast<int>(current_element_group));
  if (p < 1) throw_zk_in(zkinp, ZKInpFExc, 501);
  if (p > element_groups.GetSize()) element_groups.SetSize(p, -1);
  ZKElementGroup& group = element_groups(p);
  // The id is set before read() because its value is tested afterwards: below 1 means that the
  // group was emptied. Access with () counts from 1 and RemoveAtC from 0, hence p - 1.
  group.group_id = current_element_group;
  group.read();
  // A group that its DELETE emptied leaves the container.
  if (static_cast<int>(group.group_id) < 1)
    element_groups.RemoveAtC(p - 1, 1);
  else
    group.group_id.data_available();
}

void ZKFEModel::read_incidences() {
  const int g = static_cast<int>(current_element_group);
  if (g < 1) throw_zk_in(zkinp, ZKInpFExc, 501);
  if (g > element_groups.GetSize()) invalid_id("element_group_id", g, label() + "::element_groups");
  ZKElementGroup& group = element_groups(g);
  int n = 0;
  if (zkinp.read_keyword(1, ZK_INCIDENCES_KEYWORD) == 0) {
    zkinp >> n;
    if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
    // An element with fewer nodes than its type's corners can never be computed.
    const int t = static_cast<int>(group.element_type);
    // With NNODES the type may still be unknown; the check of n is then skipped. Without NNODES
    // the type must exist, because n is computed from it: 8 nodes and 1 artificial node give 9.
    ZKElementType* type = t >= 1 && t <= element_types.GetSize() ? element_types(t).element_type() : nullptr;
    if (type != nullptr && !zk_type_may_read_number_of_nodes(*type, n))
      throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(n, 0));
  } else {
    const int t = static_cast<int>(group.element_type);
    if (t < 1 || t > element_types.GetSize() || element_types(t).element_type() == nullptr)
      invalid_id("element_type_id", t, label() + "::element_types");
    ZKElementType* type = element_types(t).element_type();
    n = type->get_total_number_of_nodes() + type->get_number_of_artificial_nodes();
  }
  if (n < 1 || n > ZK_MAX_ELEMENT_NODES) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(n, 0));
  AO<SId<int, int, ZKNode>> node_ids;
  node_ids.SetSize(n, -1);
  for (;;) {
    // A fresh id for each row makes 0 a reliable end mark; an id kept from the row before would
    // hide the end of the list.
    SId<int, int, ZKElement> id;
    ZKElement::read(g, id, node_ids);
    const int e = static_cast<int>(id);
    // The end of the list is tested before fail(), since the word that ends it can leave the
    // stream failed. In the other order a normal end would be reported as 501.
    if (e == 0) break;
    if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
    const int p = std::abs(e);
    if (p > group.elements.GetSize()) group.elements.SetSize(p, -1);
    ZKElement& element = group.elements(p);
    element.element_id = id;
    element.incidences = node_ids;
  }
  zk_register_element_description_items(output_register);
  // The word that ended the list is the next one read.
  if (!zkinp.eof()) zkinp.clear(0);
}

void ZKFEModel::read_ip_material_ids() {
  const int g = static_cast<int>(current_element_group);
  if (g < 1) throw_zk_in(zkinp, ZKInpFExc, 501);
  if (g > element_groups.GetSize())
    throw_zk(ZKFEModelExc, 301, "element_group_id", CString("(internal) ") + zkint_to_zkstring(g, 0),
             label() + "::element_groups");
  ZKElementGroup& group = element_groups(g);
  const int t = static_cast<int>(group.element_type);
  if (t < 1 || t > element_types.GetSize() || element_types(t).element_type() == nullptr)
    throw_zk(ZKFEModelExc, 301, "element_type_id", CString("(internal) ") + zkint_to_zkstring(t, 0),
             label() + "::element_types");
  // The number of material ids per row is asked once for the whole group, so both the group and
  // its element type must be defined by now.
  const int points = element_types(t).element_type()->get_total_number_of_integ_points(&group, nullptr);
  if (points == 0) throw_zk_in(zkinp, ZKInpFExc, 504, "0");
  for (;;) {
    int e = 0;
    AO<SId<int, int, ZKMaterial>> ids;
    ZKElement::read_mater_ids(g, points, e, ids);
    if (e < 1) break;
    if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
    // Rows for positions beyond the group's elements are read but dropped: with 10 elements, a row
    // for 12 changes nothing. Unlike read_incidences, no element is made here, so INCIDENCES has
    // to come first.
    if (e <= group.elements.GetSize()) group.elements(e).material_ids() = ids;
  }
  // The word that ended the list is the next one read.
  if (!zkinp.eof()) zkinp.clear(0);
}
