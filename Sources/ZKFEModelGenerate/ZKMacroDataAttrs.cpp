// The macro-element views of the output register.
#include "ZKFEModelGenerate/ZKMacroDataAttrs.h"

#include <cstdio>
#include <cstdlib>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKData_MACRO_ELEMENT_GENERATED_ELEMENTS, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_MACRO_ELEMENT_GENERATED_NODES, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_MACRO_ELEMENT_INCIDENCES, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_MACRO_ELEMENT_PROPERTIES, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKMacroElementDataAttr, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_MACRO_NODAL_COORDINATES, ZKNodalDataAttr, 1)

namespace {

constexpr const char* kTypeLabel = "Macro element type          ";

// Null when the thread has no model or its generator is not a ZKFEModelGenerate; callers have to
// test for it.
ZKFEModelGenerate* current_generator() {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(1)) : nullptr;
}

// Results are cut to 31 characters. The CString takes a copy, so the local buffer may go; "No.%2i"
// with 3 gives "No. 3".
CString numbered(const char* format, int k) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, k);
  return CString(buffer);
}

}  // namespace

ZKMacroElementView::ZKMacroElementView() : ZKMacroElementView(0, 0, 0, 1) {}

ZKMacroElementView::ZKMacroElementView(unsigned int identification, unsigned int post_processing_flag,
                                       int interpolateable, unsigned int data_format)
    : ZKDataAttr("MACRO_ELEMENTS", identification, post_processing_flag, interpolateable, data_format, 0) {}

// The first id is a position in macro_elements, counted from 1. The status starts as
// ZK_NO_LOCATION, so an empty id list, a position out of range, an empty slot or a lacking
// generator can simply return null.
ZKObject* ZKMacroElementView::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModelGenerate* g = current_generator();
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g == nullptr || k < 1 || k > g->macro_elements.GetSize()) return nullptr;
  ZKMacroElement* me = g->macro_elements(k);
  if (me == nullptr) return nullptr;
  // A macro-element emptied while still referenced keeps its place; its generated data,
  // incidences and properties are gone (its own items still show it).
  const bool generated_view = dynamic_cast<const ZKData_MACRO_ELEMENT_GENERATED_ELEMENTS*>(this) != nullptr ||
                              dynamic_cast<const ZKData_MACRO_ELEMENT_GENERATED_NODES*>(this) != nullptr ||
                              dynamic_cast<const ZKData_MACRO_ELEMENT_INCIDENCES*>(this) != nullptr ||
                              dynamic_cast<const ZKData_MACRO_ELEMENT_PROPERTIES*>(this) != nullptr;
  // The smart id is negative while the object is marked as not available and 0 when unbound, so
  // both count as emptied. The status differs from ZK_NO_LOCATION to tell callers that the
  // position itself exists.
  if (generated_view && static_cast<int>(me->id) <= 0) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  status = ZK_DATA_FOUND;
  return me;
}

// Null while the view is bound to no object or to one of another class; the item methods below
// then report no items or a null pointer.
ZKMacroElement* ZKMacroElementView::element() const { return dynamic_cast<ZKMacroElement*>(data_ptr); }

// Both ids come in and the model's identifier_mode picks one at each call: for internal 7 and user
// 1007, mode 1 shows 1007, while another mode or no model shows 7.
int ZKMacroElementView::shown_id(int internal, int user) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr && model->identifier_mode == 1 ? user : internal;
}

// ---- generated elements and nodes ----

#define ZK_GENERATED_VIEW(cls, list, title)                                                        \
  CString cls::label() const { return CString(#cls + 7); }                                         \
  CString cls::description() const { return CString("Macro elements generated FE nodes"); }       \
  CString cls::item_label(int item) const {                                                        \
    if (item == 1) return CString(kTypeLabel);                                                     \
    if (item == 2) return CString("Group");                                                        \
    return numbered("No.%2i", item - 2);                                                           \
  }                                                                                                \
  int cls::item_type(int item) const { return item == 1 ? 2 : 3; }                                 \
  int cls::number_of_items() const {                                                               \
    ZKMacroElement* me = element();                                                                \
    return me != nullptr ? me->list.GetSize() + 2 : 0;                                             \
  }                                                                                                \
  void* cls::item_ptr(int item) const {                                                            \
    ZKMacroElement* me = element();                                                                \
    if (me == nullptr || item < 1 || item > me->list.GetSize() + 2) return nullptr;                \
    if (item == 1) return &(text = me->GetRuntimeClass()->m_lpszClassName);                        \
    if (item == 2) {                                                                               \
      const int g = std::abs(static_cast<int>(me->group_id));                                      \
      value = shown_id(g, g >= 1 ? me->group_id.get_ref_id(g) : 0);                                \
      return &value;                                                                               \
    }                                                                                              \
    auto& id = me->list(item - 2);                                                                 \
    value = shown_id(std::abs(static_cast<int>(id)), id.get_ref_id());                             \
    return &value;                                                                                 \
  }

// In both views item 1 is the class name, item 2 the group and item 3 onwards the list entries:
// with 4 generated ids there are 6 items, and item 6, labelled "No. 4", reads entry 4. The label
// is the class name without its first 7 characters, the ZKData_ prefix, so renaming a class
// renames its label. item_ptr hands out members of the view that its next call overwrites, so a
// caller must read the result first.
ZK_GENERATED_VIEW(ZKData_MACRO_ELEMENT_GENERATED_ELEMENTS, generated_elements, "")
ZK_GENERATED_VIEW(ZKData_MACRO_ELEMENT_GENERATED_NODES, generated_nodes, "")

// ---- incidences ----

CString ZKData_MACRO_ELEMENT_INCIDENCES::label() const { return CString("MACRO_ELEMENT_INCIDENCES"); }
CString ZKData_MACRO_ELEMENT_INCIDENCES::description() const { return CString("Macro elements incidences"); }
CString ZKData_MACRO_ELEMENT_INCIDENCES::item_label(int item) const {
  if (item == 1) return CString(kTypeLabel);
  if (item == 2) return CString("Group");
  if (item == 3) return CString("Shape");
  return numbered("MN.%2i", item - 3);
}
// The number tells how to read the pointer from item_ptr and must change with it: 2 goes with a
// CString, 3 with an int.
int ZKData_MACRO_ELEMENT_INCIDENCES::item_type(int item) const { return item == 1 ? 2 : 3; }
int ZKData_MACRO_ELEMENT_INCIDENCES::number_of_items() const {
  ZKMacroElement* me = element();
  return me != nullptr ? me->principal_nodes.GetSize() + 3 : 0;
}
// Items after the third map to principal nodes: item 5 is principal_nodes(2), labelled "MN. 2".
// The class name and the ids are returned in members of the view that the next call overwrites,
// while the shape is the address of the element's own field.
void* ZKData_MACRO_ELEMENT_INCIDENCES::item_ptr(int item) const {
  ZKMacroElement* me = element();
  if (me == nullptr || item < 1 || item > me->principal_nodes.GetSize() + 3) return nullptr;
  if (item == 1) return &(text = me->GetRuntimeClass()->m_lpszClassName);
  if (item == 2) {
    const int g = std::abs(static_cast<int>(me->group_id));
    value = shown_id(g, g >= 1 ? me->group_id.get_ref_id(g) : 0);
    return &value;
  }
  if (item == 3) return &me->shape;
  ZKMacroNodeSmartId& node = me->principal_nodes(item - 3);
  // The reference id is taken from the generator's map by cell, because the smart id's own
  // get_ref_id() returns 0 for a negative value: a node referred to but not yet defined, say -4,
  // still yields the reference id of cell 4.
  const int k = std::abs(static_cast<int>(node));
  ZKFEModelGenerate* g = current_generator();
  value = shown_id(k, g != nullptr && k >= 1 ? g->macro_nodes_smart_ids_map.get_ref_id(k) : 0);
  return &value;
}

// ---- properties ----

CString ZKData_MACRO_ELEMENT_PROPERTIES::label() const { return CString("MACRO_ELEMENT_PROPERTIES"); }
CString ZKData_MACRO_ELEMENT_PROPERTIES::description() const {
  return CString("Properties of macro elements and their principal nodes");
}
CString ZKData_MACRO_ELEMENT_PROPERTIES::item_label(int item) const {
  if (item == 1) return CString(kTypeLabel);
  if (item == 2) return CString("Elem.prop.");
  return numbered("MN.%2i prop.", item - 2);
}
// Here the class name is handed out as a raw char pointer, hence 1; the property names are
// strings, hence 2.
int ZKData_MACRO_ELEMENT_PROPERTIES::item_type(int item) const { return item == 1 ? 1 : 2; }
int ZKData_MACRO_ELEMENT_PROPERTIES::number_of_items() const {
  ZKMacroElement* me = element();
  return me != nullptr ? me->principal_nodes.GetSize() + 2 : 0;
}
void* ZKData_MACRO_ELEMENT_PROPERTIES::item_ptr(int item) const {
  ZKMacroElement* me = element();
  if (me == nullptr || item < 1 || item > me->principal_nodes.GetSize() + 2) return nullptr;
  // This points at the runtime class's own name, with const cast away to fit the return type;
  // callers must not write through it.
  if (item == 1) return const_cast<char*>(me->GetRuntimeClass()->m_lpszClassName);
  if (item == 2) return me->elem_prop.IsEmpty() ? nullptr : &me->elem_prop;
  // node_props may be shorter than principal_nodes and holds positions in node_prop_names, so
  // nodes can share a name: item 4 is p = 2, and node_props(2) = 1 gives the first name. A missing
  // entry or a position outside the names gives null.
  const int p = item - 2;
  if (p > me->node_props.GetSize() || me->node_props(p) < 1 || me->node_props(p) > me->node_prop_names.GetSize())
    return nullptr;
  return &me->node_prop_names(me->node_props(p));
}

// ---- the macro-element's own items ----

ZKMacroElementDataAttr& ZKMacroElementDataAttr::operator=(const ZKMacroElementDataAttr& src) {
  ZKDataAttr::operator=(src);
  name = src.name;
  // The copy starts bound to no element; its item methods give their fallback values until
  // data_ptr is set again.
  data_ptr = nullptr;
  return *this;
}

void ZKMacroElementDataAttr::Serialize(CArchive& ar) {
  // Base data come first, then the name, when storing and loading alike; a changed order would
  // make existing archives unreadable.
  ZKDataAttr::Serialize(ar);
  if (ar.IsStoring())
    ar << name;
  else
    ar >> name;
}

// Labels, types, pointers and counts are forwarded to the bound macro-element, so its class
// decides what is shown; without one, each of the four methods has a fallback.
CString ZKMacroElementDataAttr::item_label(int item) const {
  ZKMacroElement* me = element();
  return me != nullptr ? me->item_label(item) : CString("Unknown");
}
int ZKMacroElementDataAttr::item_type(int item) const {
  ZKMacroElement* me = element();
  return me != nullptr ? me->item_type(item) : 0;
}
void* ZKMacroElementDataAttr::item_ptr(int item) const {
  ZKMacroElement* me = element();
  return me != nullptr ? me->item_ptr(item) : nullptr;
}
int ZKMacroElementDataAttr::number_of_items() const {
  ZKMacroElement* me = element();
  return me != nullptr ? me->number_of_items() : 0;
}

// ---- macro nodal coordinates ----

ZKData_MACRO_NODAL_COORDINATES::ZKData_MACRO_NODAL_COORDINATES()
    : ZKNodalDataAttr(CString("MACRO_NODAL_COORDINATES"), 0, 0, 0, 2, 0) {
  setup_location("MACRO_NODES");
}

CString ZKData_MACRO_NODAL_COORDINATES::item_label(int item) const { return numbered("X(%i)", item); }

CString ZKData_MACRO_NODAL_COORDINATES::item_units(int) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString("None");
}

int ZKData_MACRO_NODAL_COORDINATES::number_of_items() const {
  auto* node = dynamic_cast<ZKMacroNode*>(data_ptr);
  return node != nullptr ? node->coords.rows() : 0;
}

void* ZKData_MACRO_NODAL_COORDINATES::item_ptr(int item) const {
  auto* node = dynamic_cast<ZKMacroNode*>(data_ptr);
  if (node == nullptr || item < 1 || item > node->coords.rows()) return nullptr;
  // This is an address inside the node, not a copy, so a write through it moves the node.
  return &node->coords(item);
}

ZKObject* ZKData_MACRO_NODAL_COORDINATES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                      unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModelGenerate* g = current_generator();
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g == nullptr || k < 1 || k > g->macro_nodes.GetSize()) return nullptr;
  // A node emptied while still referenced keeps its place but has no data.
  if (static_cast<int>(g->macro_nodes(k).id) <= 0) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  status = ZK_DATA_FOUND;
  return &g->macro_nodes(k);
}

// Runs the lookup for its status and depth and drops the pointer, so both calls agree on what
// exists.
unsigned int ZKData_MACRO_NODAL_COORDINATES::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  unsigned int status = ZK_NO_LOCATION;
  access_data(ids, status, depth);
  return status;
}

// ---- selection definitions ----

ZK_IMPLEMENT_OBJECT(ZKData_LIST_GEN, ZKOutputDataAttr, 1)

ZKData_LIST_GEN::ZKData_LIST_GEN() : ZKOutputDataAttr("SELECTION_GEN", 0, 0, 0, 1, nullptr, 0) {}

CString ZKData_LIST_GEN::description() const {
  auto* s = dynamic_cast<ZKSelection*>(data_ptr);
  return CString("Entity template: ") + (s != nullptr ? s->name : CString()) + " ";
}

CString ZKData_LIST_GEN::item_label(int item) const {
  switch (item) {
    case 1: return CString("Name         ");
    case 2: return CString("Generate");
    case 3: return CString("GrFrom");
    case 4: return CString("GrTo");
    case 5: return CString("Distance");
    default: return numbered("MN%i", item - 5);
  }
}

int ZKData_LIST_GEN::item_type(int item) const {
  // Index 0 is a filler so that items count from 1: 2 for the name, 1 for the char pointer, 3 for
  // the two group ids and 5 for the distance. Items above 5 are macro node ids, hence 3.
  static const int types[] = {0, 2, 1, 3, 3, 5};
  return item >= 1 && item <= 5 ? types[item] : 3;
}

int ZKData_LIST_GEN::number_of_items() const {
  auto* s = dynamic_cast<ZKSelection*>(data_ptr);
  return s != nullptr ? s->macro_node_ids.GetSize() + 5 : 5;
}

void* ZKData_LIST_GEN::item_ptr(int item) const {
  auto* s = dynamic_cast<ZKSelection*>(data_ptr);
  if (s == nullptr) return nullptr;
  switch (item) {
    case 1: return &s->name;
    case 2: return const_cast<char*>(static_cast<int>(s->group_from) > 0 ? "Elements" : "Nodes");
    case 3:
    case 4: {
      SId<int, int, ZKElementGroup>& g = item == 3 ? s->group_from : s->group_to;
      if (static_cast<int>(g) < 1) return nullptr;
      value = g.get_ref_id();
      return &value;
    }
    case 5:
      // The negated test also catches NaN, so a distance that is zero, negative, NaN or no larger
      // than 1e-10 gives null.
      if (!(s->distance > 1e-10)) return nullptr;
      real = s->distance;
      return &real;
    default:
      if (item - 5 > s->macro_node_ids.GetSize()) return nullptr;
      value = s->macro_node_ids(item - 5).get_ref_id();
      return &value;
  }
}

ZKObject* ZKData_LIST_GEN::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  // Unlike in the macro-element and macro-node lookups, a lacking model is an exception here and
  // not a status; assess_data passes it on.
  if (FE_Model_Ptr.get() == nullptr) throw_zk(ZKAllocExc, 401);
  auto* g = dynamic_cast<ZKFEModelGenerate*>(FE_Model_Ptr.get()->get_generator_ptr(0));
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g == nullptr || k < 1 || k > g->selections.GetSize()) return nullptr;
  // Selections have no emptied state to test: a valid position counts as found data.
  status = ZK_DATA_FOUND;
  return &g->selections(k);
}

unsigned int ZKData_LIST_GEN::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  unsigned int status = ZK_NO_LOCATION;
  access_data(ids, status, depth);
  return status;
}
