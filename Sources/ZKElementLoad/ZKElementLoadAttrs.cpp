// Element-load result attributes at integration points and at element nodes.
#include "ZKElementLoad/ZKElementLoadAttrs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKTimeTempHumid.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/utility.h"

// Serves element loads as named result attributes, per integration point and per element node.
// Registration puts attributes into the model's output register under a label, and that label
// later decides which load is searched and how its items are named. The integration-point side
// finds the element's load and hands it out directly; the nodal side takes nodal values from the
// load, or looks up the integration-point attribute of the same label and smooths or averages its
// values to the nodes. Smoothed vectors are cached in the element's own load lists, and search
// positions in per-thread integer cells. The end of the code adds brick and beam orientation
// factors and mean climate queries reached through a hook.
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_ELEM_BODY_LOAD_INCR, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_TOTAL_ELEM_BODY_LOAD, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_ELEM_BOUNDARY_LOAD_INCR, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_TOTAL_ELEM_BOUNDARY_LOAD, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_ELEM_INIT_STRAIN, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_TOTAL_ELEM_INIT_STRAIN, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_ELEM_INIT_STRESS, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_TOTAL_ELEM_INIT_STRESS, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_ELEM_TEMPERATURE_INCR$, ZKElemNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_ELEM_TEMPERATURE_INCR, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_ELEM_TOTAL_TEMPERATURE, ZKElemIntPointDataAttr, 1)

CRuntimeClass* ZKData_CURRENT_ELEM_TEMPERATURE_INCR::load_class() const {
  // The increment and the total attribute name the same load class. What separates them is
  // total_list(), which makes find_load read either the element's current list or its total list.
  return ZKElementTemperatureLoad::GetThisClass();
}
CRuntimeClass* ZKData_CURRENT_ELEM_TOTAL_TEMPERATURE::load_class() const {
  return ZKElementTemperatureLoad::GetThisClass();
}

// find_load passes this class to FindClassF and, for body loads, also compares it with the
// remembered entry's runtime class before casting. The class returned here must therefore match
// the cast made in the corresponding match() branch.
CRuntimeClass* ZKData_CURRENT_ELEM_BODY_LOAD_INCR::load_class() const { return ZKElementBodyLoad::GetThisClass(); }
CRuntimeClass* ZKData_CURRENT_TOTAL_ELEM_BODY_LOAD::load_class() const { return ZKElementBodyLoad::GetThisClass(); }
CRuntimeClass* ZKData_CURRENT_ELEM_BOUNDARY_LOAD_INCR::load_class() const {
  return ZKElementBoundaryLoad::GetThisClass();
}
CRuntimeClass* ZKData_CURRENT_TOTAL_ELEM_BOUNDARY_LOAD::load_class() const {
  return ZKElementBoundaryLoad::GetThisClass();
}
CRuntimeClass* ZKData_CURRENT_ELEM_INIT_STRAIN::load_class() const { return ZKElementInitialStrainLoad::GetThisClass(); }
CRuntimeClass* ZKData_CURRENT_TOTAL_ELEM_INIT_STRAIN::load_class() const {
  return ZKElementInitialStrainLoad::GetThisClass();
}
CRuntimeClass* ZKData_CURRENT_ELEM_INIT_STRESS::load_class() const { return ZKElementInitialStressLoad::GetThisClass(); }
CRuntimeClass* ZKData_CURRENT_TOTAL_ELEM_INIT_STRESS::load_class() const {
  return ZKElementInitialStressLoad::GetThisClass();
}

namespace {

// One nodal class serves every nodal label, so the class name says nothing about the quantity. The
// label text assigned at registration does, through kind_of.
constexpr const char* kElementNodeClass = "ZKData_CURRENT_ELEM_TEMPERATURE_INCR$";
constexpr const char* kMergedMarker = "&$BOUNDLMERGED$&";

// Data access cannot go on without a current model, so this throws code 401. The registration
// helpers that take no register test the pointer themselves and quietly do nothing instead.
ZKFEModel* model_or_401() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

// Returns a reference into the calling thread's own integer heap, so a caller can both read the
// last search position and store a new one. Since each thread has its own cell, threads walking
// different elements do not disturb each other's hints.
int& int_heap_cell(int cell) { return get_TLS_Global_IntHeap().get_container(0).GetAtF(cell); }

// Compares lengths first, so a mere prefix never matches: "_grav" equals "_GRAV" but not "_GRAV2".
// The cast to unsigned char is needed because toupper is undefined for negative char values.
// Labels are registered in upper case while load suffixes may not be, which is why case is
// ignored.
bool equal_no_case(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Gives an empty string without a model, so labels and units can still be asked for then. The type
// must be a valid index into the model's units, as it is not checked here.
CString unit_name(int type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[type].name : CString();
}

// The element at the location (group, element) or null; depth and status as far as found.
ZKElement* located_element(ZKFEModel* model, AB_UM<int, int>& ids, unsigned& status, unsigned& depth, bool activity,
                           ZKElementGroup*& group) {
  // Depth tells the caller how far the location resolved: 1 while the group is in doubt, 2 once
  // the group is accepted, 3 once the element is. For ids (2, 99) with only 50 elements in group 2
  // the result is null with depth 2 and ZK_NO_LOCATION.
  depth = 1;
  status = ZK_NO_LOCATION;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  // The group is handed back as soon as its index is in range, even when a later test returns
  // null. Callers must go by the returned element before they use the group.
  group = &model->element_groups(g);
  // An id below 1 marks a slot in the list that holds no group. Without the activity test this is
  // reported as ZK_NO_DATA; with it the status stays ZK_NO_LOCATION, as for an inactive group.
  if (static_cast<int>(group->group_id) < 1) {
    if (!activity) status = ZK_NO_DATA;
    return nullptr;
  }
  if (activity && group->is_active_elem_group(model->current_time, 0) == 0) return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group->elements.GetSize()) return nullptr;
  ZKElement* element = &group->elements(e);
  if (static_cast<int>(element->element_id) < 1) {
    if (!activity) status = ZK_NO_DATA;
    return nullptr;
  }
  // An element's activity is judged against its group's construction time as well as the current
  // time, so the group has to be resolved first.
  if (activity && element->is_active_element(model->current_time, group->construction_time, 0) == 0) return nullptr;
  depth = 3;
  return element;
}

}  // namespace

void zk_register_load_attribute(const char* name, const char* location, const char* class_name) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model != nullptr) zk_register_load_attribute(model->output_register, name, location, class_name);
}

void zk_register_load_attribute(ZKOutputRegister& reg, const char* name, const char* location,
                                const char* class_name) {
  // A label already registered at this location is left as it is, so registering the same load
  // again is harmless. An unknown class name also ends quietly on the next line.
  if (reg.find_data_attr(name, location, -1, 0) >= 1) return;
  if (ZKObject::get_CRuntimeClass_ptr(class_name, 1) == nullptr) return;
  // The unique_ptr owns the new object while the casts may still fail, so the throw below frees
  // it. Ownership is given up just before register_data receives the raw pointer.
  std::unique_ptr<ZKObject> made(ZKObject::create_object_of_kind(class_name, ZKDataAttr::GetThisClass(), 1));
  auto* attribute = dynamic_cast<ZKDataAttr*>(made.get());
  if (attribute == nullptr) throw_zk(ZKAllocExc, 401);
  // The two attribute bases keep their labels separately, so each is tried. The label must be set
  // before registration, because the register finds attributes by it and the attribute works out
  // its load or kind from it.
  if (auto* ip = dynamic_cast<ZKElemIntPointDataAttr*>(attribute)) ip->label_text = name;
  if (auto* nodes = dynamic_cast<ZKElemNodalDataAttr*>(attribute)) nodes->label_text = name;
  made.release();
  int id = -1;
  reg.register_data(attribute, id, nullptr, nullptr, 1);
}

void zk_register_element_load_attributes(const char* prefix, const std::string& suffix, const char* ip_class) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model != nullptr) zk_register_element_load_attributes(model->output_register, prefix, suffix, ip_class);
}

void zk_register_element_load_attributes(ZKOutputRegister& reg, const char* prefix, const std::string& suffix,
                                         const char* ip_class) {
  // Upper case is required here: kind_of compares with upper-case names and is case sensitive, so
  // a nodal attribute registered with a lower-case label would get kind 0 and no data. Both
  // locations receive the same label, and nodal access relies on that to find its
  // integration-point partner.
  const std::string name = upper(prefix + suffix);
  zk_register_load_attribute(reg, name.c_str(), "ELEMENT_IPS", ip_class);
  zk_register_load_attribute(reg, name.c_str(), "ELEMENT_NODES", kElementNodeClass);
}

void zk_register_total_element_load_attributes(ZKOutputRegister& reg) {
  zk_register_element_load_attributes(reg, "TOTAL_ELEM_BODY_LOAD", "", "ZKData_CURRENT_TOTAL_ELEM_BODY_LOAD");
  zk_register_element_load_attributes(reg, "TOTAL_ELEM_INIT_STRAIN", "", "ZKData_CURRENT_TOTAL_ELEM_INIT_STRAIN");
  zk_register_element_load_attributes(reg, "TOTAL_ELEM_INIT_STRESS", "", "ZKData_CURRENT_TOTAL_ELEM_INIT_STRESS");
  zk_register_element_load_attributes(reg, "ELEM_TOTAL_TEMPERATURE", "", "ZKData_CURRENT_ELEM_TOTAL_TEMPERATURE");
  // Humidity is registered at the nodes only. The nodal attribute computes it straight from the
  // load and the model's base values and needs no integration-point partner.
  zk_register_load_attribute(reg, "ELEM_TOTAL_HUMIDITY", "ELEMENT_NODES", kElementNodeClass);
}

// ---- integration points ----

ZKElementLoad* ZKElemLoadIntPointAttr::find_load(ZKElement* element) const {
  // The hint is a reference to this thread's cell, so assigning to it stores the position for the
  // next call. The wanted suffix is what follows the prefix in the label: with a prefix of 19
  // characters, "ELEM_BODY_LOAD_INCR_GRAV" leaves "_GRAV".
  AOp_UM<Op_UM<ZKObject*>>& list = total_list() ? element->total_data_list() : element->data_list();
  CRuntimeClass* record = load_class();
  int& hint = int_heap_cell(heap_cell());
  const std::string label = label_text.GetString();
  const std::string wanted = label.size() > static_cast<size_t>(prefix_length()) ? label.substr(prefix_length()) : "";
  switch (match()) {
    case FIRST_OF_CLASS: {
      // The remembered position goes into the search, since neighbouring elements often keep their
      // loads in the same order. It is updated only on success, so a miss leaves the old hint in
      // place.
      const int found = list.FindClassF(record, 0, 0, hint);
      if (found < 1) return nullptr;
      hint = found;
      return static_cast<ZKElementLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    }
    case BODY_SUFFIX: {
      auto suffix_of = [&](int i) {
        std::string s;
        static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(i)))->body_load_suffix(s);
        return s;
      };
      // The remembered entry is used only if it is in range, not null, of exactly the wanted class
      // and has the wanted suffix. The order matters, as suffix_of casts without checking. If one
      // test fails, the scan below starts from the beginning of the list.
      if (hint >= 1 && hint <= list.GetSize() && static_cast<ZKObject*>(list.GetAtF(hint)) != nullptr &&
          static_cast<ZKObject*>(list.GetAtF(hint))->GetRuntimeClass() == record && equal_no_case(suffix_of(hint), wanted.c_str()))
        return static_cast<ZKElementLoad*>(static_cast<ZKObject*>(list.GetAtF(hint)));
      // Each step continues the search behind the last hit, and an entry in the last position sets
      // i to 0 to end the loop rather than search past the end.
      for (int i = list.FindClassF(record, 0, 0, 0); i >= 1; i = i < list.GetSize() ? list.FindClassF(record, i + 1, 0, i + 1) : 0) {
        if (!equal_no_case(suffix_of(i), wanted.c_str())) continue;
        hint = i;
        return static_cast<ZKElementLoad*>(static_cast<ZKObject*>(list.GetAtF(i)));
      }
      return nullptr;
    }
    case BOUNDARY_SUFFIX: {
      if (label.size() <= static_cast<size_t>(prefix_length())) return nullptr;
      for (int i = list.FindClassF(record, 0, 0, 0); i >= 1; i = i < list.GetSize() ? list.FindClassF(record, i + 1, 0, i + 1) : 0) {
        auto* load = static_cast<ZKElementBoundaryLoad*>(static_cast<ZKObject*>(list.GetAtF(i)));
        std::string s;
        load->boundary_load_suffix(s);
        const size_t at = s.find(kMergedMarker);
        // A merged load carries this marker inside its suffix, and the label does not, so it is
        // cut out before comparing: "_P&$BOUNDLMERGED$&" becomes "_P". A marker at position 0 is
        // left alone.
        if (at != std::string::npos && at > 0) s.erase(at, std::strlen(kMergedMarker));
        if (!equal_no_case(s, wanted.c_str())) continue;
        hint = i;
        // The element must touch the load's node list.
        ZKFEModel* model = model_or_401();
        // The load names its node list, which is looked up among the model's named selections. A
        // name that is not found, is of another type or gives an empty list yields no load for
        // this element.
        int index = 0;
        auto* nodes = dynamic_cast<AB_UM<int, int>*>(
            get_object_ptr(*zk_named_selections(model), load->nodes_name.GetString(), index, -1, 0));
        if (nodes == nullptr || nodes->GetSize() < 1) return nullptr;
        // One shared node is enough. The first load with the wanted suffix decides the result: if
        // the element has none of its nodes, the search ends with null and does not go on to later
        // loads.
        for (int j = 1; j <= element->incidences.GetSize(); ++j) {
          const int ref = element->incidences(j).get_ref_id();
          for (int k = 1; k <= nodes->GetSize(); ++k)
            if ((*nodes)(k) == ref) return load;
        }
        return nullptr;
      }
      return nullptr;
    }
  }
  return nullptr;
}

ZKObject* ZKElemLoadIntPointAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = model_or_401();
  ZKElementGroup* group = nullptr;
  ZKElement* element = located_element(model, ids, status, depth, true, group);
  // The status is reset so that every failure from here on, be it a missing load or a bad point
  // number, reads as ZK_NO_LOCATION, while depth still shows how far the ids resolved.
  status = ZK_NO_LOCATION;
  if (element == nullptr) return nullptr;
  ZKElementLoad* load = find_load(element);
  if (load == nullptr) return nullptr;
  const int ip = ids.GetSize() >= 3 ? ids(3) : 0;
  ZKElementType* type = group->get_element_type(model);
  const int points = type != nullptr ? type->get_total_number_of_integ_points(group, element) : 0;
  if (ip < 1 || ip > points) return nullptr;
  // A load counts only if it was recorded for this very group and element. One whose origin ids
  // differ is treated as absent, even though it stands in this element's list.
  if (static_cast<int>(load->group_id_from) != ids(1) || static_cast<int>(load->element_id_from) != ids(2))
    return nullptr;
  // The load itself is returned, not a copy, so the chosen point is written into it. Another
  // access to the same load at a different point changes what the earlier pointer shows; items
  // must be read before moving on.
  if (auto* initial = dynamic_cast<ZKElementInitialValuesLoad*>(load)) initial->output_ip = ip;
  status = ZK_DATA_FOUND;
  return load;
}

void ZKElemLoadIntPointAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  const auto* data = dynamic_cast<const ZKData*>(data_ptr);
  // The class pointer and the count together tell item layouts apart. For initial loads the number
  // of uniform values is mixed in, so 7 items with 6 uniform values give 6 + 100 * 7 = 706, and a
  // change in either number changes the key.
  keys.class_key = data != nullptr ? reinterpret_cast<uint64_t>(data->GetRuntimeClass()) : 0;
  uint64_t count = data != nullptr ? static_cast<uint64_t>(data->number_of_items()) : 0;
  if (const auto* initial = dynamic_cast<const ZKElementInitialValuesLoad*>(data_ptr))
    count = initial->uniform_values.GetSize() + 100 * count;
  keys.count_key = count;
  keys.extra_key = extra;
}

// ---- temperatures at integration points ----

namespace {

constexpr int kListedNodesShown = 50;

// The last 20 characters of a file name.
CString last_characters(const CString& text) {
  // Text of up to 20 characters is returned whole; from 25 characters the first 5 are dropped.
  // Cutting at the front keeps the file name rather than the leading folders.
  const int n = text.GetLength();
  return n <= 20 ? text : CString(text.GetString() + (n - 20));
}

}  // namespace

// Maps an item number behind the load's own items to a section code from 1 to 11 and an index k
// within it; 0 means no such item. With 16 own items, 8 node ids, 8 node values and no reference
// values, items 19 to 26 are the ids, 27 to 34 the values, 35 is the reference, 36 to 39 are the
// single items and 40 is the first strain.
int ZKElemTemperatureIntPointAttr::extended_item(int item, int& k) const {
  k = 0;
  const auto* L = dynamic_cast<const ZKElementTemperatureLoad*>(data_ptr);
  if (L == nullptr) return 0;
  int i = item - L->number_of_items();
  if (i < 1) return 0;
  // Long node lists are cut to 50 entries here and in number_of_items. Both must use the same
  // limit, or later sections would shift against the count.
  const int nN = std::min(L->node_ids.GetSize(), kListedNodesShown);
  const int nD = std::min(L->node_values.GetSize(), kListedNodesShown);
  const int nT = std::min(L->ref_node_values.GetSize(), kListedNodesShown);
  if (i <= 2) return i;
  i -= 2;
  // The comma expression stores the index in k before it returns the section code.
  if (i <= nN) return k = i, 3;
  i -= nN;
  if (i <= nD) return k = i, 4;
  i -= nD;
  if (i == 1) return 5;
  i -= 1;
  if (i <= nT) return k = i, 6;
  i -= nT;
  if (i <= 4) return 6 + i;
  i -= 4;
  // Strain rows belong to one integration point, so the last section depends on the current
  // location. With no point set or no row for it, the strain items do not exist.
  const int ip = location_id.GetSize() >= 3 ? location_id(3) : 0;
  auto& rows = const_cast<ZKElementTemperatureLoad*>(L)->eps_T_ini;
  if (ip >= 1 && ip <= rows.GetSize() && i <= rows(ip).GetSize()) return k = i, 11;
  return 0;
}

CString ZKElemTemperatureIntPointAttr::description() const {
  const auto* L = dynamic_cast<const ZKData*>(data_ptr);
  return L != nullptr ? L->description() : ZKElemLoadIntPointAttr::description();
}

int ZKElemTemperatureIntPointAttr::number_of_items() const {
  const auto* L = dynamic_cast<const ZKElementTemperatureLoad*>(data_ptr);
  if (L == nullptr) return 0;
  const int ip = location_id.GetSize() >= 3 ? location_id(3) : 0;
  auto& rows = const_cast<ZKElementTemperatureLoad*>(L)->eps_T_ini;
  const int strains = ip >= 1 && ip <= rows.GetSize() ? rows(ip).GetSize() : 0;
  // The 7 stands for the single items: two before the node lists, one reference value and four
  // after the reference list. Adding a section in extended_item needs the same change here and in
  // the offset S of the nodal access_data.
  return L->number_of_items() + 7 + std::min(L->node_ids.GetSize(), kListedNodesShown) +
         std::min(L->node_values.GetSize(), kListedNodesShown) +
         std::min(L->ref_node_values.GetSize(), kListedNodesShown) + strains;
}

CString ZKElemTemperatureIntPointAttr::item_label(int item) const {
  const auto* L = dynamic_cast<const ZKData*>(data_ptr);
  if (L != nullptr && item >= 1 && item <= L->number_of_items()) return L->item_label(item);
  int k = 0;
  char text[32];
  switch (extended_item(item, k)) {
    case 1: return "Element load type";
    case 2: return "Temp.incr.";
    case 3: std::snprintf(text, sizeof text, "N%i", k); return text;
    case 4: std::snprintf(text, sizeof text, "dT%i", k); return text;
    case 5: return "T ref";
    case 6: std::snprintf(text, sizeof text, "T%i", k); return text;
    case 7: return "Geometry file       ";
    case 8: return "History file        ";
    case 9: return "Auto";
    case 10: return "Unit";
    case 11: std::snprintf(text, sizeof text, "eps_T(%i)", k); return text;
    default: return "Unknown";
  }
}

int ZKElemTemperatureIntPointAttr::item_type(int item) const {
  const auto* L = dynamic_cast<const ZKData*>(data_ptr);
  if (L != nullptr && item >= 1 && item <= L->number_of_items()) return L->item_type(item);
  int k = 0;
  // These type codes tell a reader how to treat the pointer from item_ptr: 1 goes with plain
  // characters, 2 with a CString, 3 with integers and 5 with real values. A case changed here must
  // be changed there too.
  switch (extended_item(item, k)) {
    case 1: return 1;
    case 3:
    case 9:
    case 10: return 3;
    case 7:
    case 8: return 2;
    case 0: return 0;
    default: return 5;
  }
}

CString ZKElemTemperatureIntPointAttr::item_units(int item) const {
  const auto* L = dynamic_cast<const ZKData*>(data_ptr);
  if (L != nullptr && item >= 1 && item <= L->number_of_items()) return L->item_units(item);
  int k = 0;
  switch (extended_item(item, k)) {
    case 2:
    case 4:
    case 5:
    case 6: return unit_name(ZK_UNITS_TEMPERATURE);
    case 0: return "Unknown";
    default: return "None";
  }
}

void* ZKElemTemperatureIntPointAttr::item_ptr(int item) const {
  auto* L = dynamic_cast<ZKElementTemperatureLoad*>(data_ptr);
  if (L == nullptr) return nullptr;
  if (item >= 1 && item <= L->number_of_items()) return L->item_ptr(item);
  int k = 0;
  switch (extended_item(item, k)) {
    case 1: return const_cast<char*>("Temperature");
    case 2: return &L->value;
    // Node references and shortened file names are computed on request and kept in members so that
    // a pointer can be returned. Such a pointer holds its value only until the next request: both
    // file names share text_value, so asking for the second overwrites the first.
    case 3: node_reference = L->node_ids(k).get_ref_id(); return &node_reference;
    case 4: return &L->node_values(k);
    case 5: return &L->ref_value;
    case 6: return &L->ref_node_values(k);
    case 7: text_value = last_characters(L->geometry_file); return &text_value;
    case 8: text_value = last_characters(L->results_file); return &text_value;
    case 9: return &L->automatic;
    case 10: return &L->time_units;
    // The indexing is not checked again, because extended_item returns 11 only after it has tested
    // both the point and the component.
    case 11: return &L->eps_T_ini(location_id(3))(k);
    default: return nullptr;
  }
}

// ---- element nodes ----

namespace {

// An exact entry must equal the whole label. The others match as a prefix, since body, boundary
// and mass acceleration labels carry a load suffix: "ELEM_BODY_LOAD_INCR_GRAV" is kind 7, while
// "ELEM_INIT_STRAIN_INCR_X" is no kind at all. The position in the table is the kind minus 1, and
// kind is also serialized, so entries must not be reordered.
struct NodeKind {
  const char* name;
  bool exact;
  unsigned identification;
  const char* description;
};
// By kind - 1.
constexpr NodeKind kKinds[14] = {
    {"ELEM_TEMPERATURE_INCR", true, 0, "Current element incremental temperature gradient"},
    {"ELEM_TOTAL_TEMPERATURE", true, 19, "Current element total temperature gradient"},
    {"ELEM_INIT_STRAIN_INCR", true, 0, "Current element incremental initial strain"},
    {"TOTAL_ELEM_INIT_STRAIN", true, 17, "Current element total initial strain"},
    {"ELEM_INIT_STRESS_INCR", true, 0, "Current element incremental initial stress"},
    {"TOTAL_ELEM_INIT_STRESS", true, 18, "Current element total initial stress"},
    {"ELEM_BODY_LOAD_INCR", false, 0, "Current element incremental body load"},
    {"TOTAL_ELEM_BODY_LOAD", false, 20, "Current element total body load"},
    {"ELEM_BOUNDARY_LOAD_INCR", false, 0, "Current element incremental boundary load"},
    {"TOTAL_ELEM_BOUNDARY_LOAD", false, 0, "Current element total boundary load"},
    {"ELEM_MASS_ACCEL_LOAD_INCR", false, 20, "Current element incremental mass acceleration load"},
    {"TOTAL_ELEM_MASS_ACCEL_LOAD", false, 20, "Current element total mass acceleration load"},
    {"ELEM_HUMIDITY_INCR", true, 0, "Current element incremental humidity gradient"},
    {"ELEM_TOTAL_HUMIDITY", true, 29, "Current element total humidity gradient"}};
constexpr const char* kTensorNames[6] = {"XX", "YY", "ZZ", "XY", "YZ", "ZX"};

}  // namespace

// Returns 0 for a null or unknown name. The other methods derive the kind again from the label on
// each call, because registration sets the label only after the object has been created.
int ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::kind_of(const char* name) {
  if (name == nullptr) return 0;
  constexpr int order[] = {13, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int k : order) {
    const NodeKind& n = kKinds[k - 1];
    if (n.exact ? std::strcmp(name, n.name) == 0 : std::strncmp(name, n.name, std::strlen(n.name)) == 0) return k;
  }
  return 0;
}

unsigned ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::identification_of(int kind) {
  return kind >= 1 && kind <= 14 ? kKinds[kind - 1].identification : 0;
}

ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::ZKData_CURRENT_ELEM_TEMPERATURE_INCR$()
    : ZKElemNodalDataAttr("ELEM_TEMPERATURE_INCR", 0, 2, 1, 1) {}

ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::ZKData_CURRENT_ELEM_TEMPERATURE_INCR$(const char* name)
    : ZKElemNodalDataAttr(name, 0, 2, 1, 1), kind(kind_of(name)) {
  m_identification = identification_of(kind);
}

void ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::Serialize(CArchive& ar) {
  // Reading must follow the order of writing: base class data, kind, uniform count, then the node
  // value.
  ZKElemNodalDataAttr::Serialize(ar);
  if (ar.IsStoring())
    ar << kind << uniform_count;
  else
    ar >> kind >> uniform_count;
  node_value.Serialize(ar);
}

CString ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::description() const {
  const int k = kind_of(label_text.GetString());
  return k >= 1 ? CString(kKinds[k - 1].description) : CString();
}

int ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::number_of_items() const {
  // While the database is being created no values exist, so the count recorded by access_data is
  // reported instead.
  if (database_in_creation != 0) return item_count;
  // Data pointing at the attribute itself or at its node value means that there is a single number
  // and no vector, as for humidity or a total temperature without thermal strains. Otherwise the
  // vector's length counts, plus one for the temperature, so 6 strains give 7 items for kinds 1
  // and 2 but 6 for kind 3.
  if (data_ptr == this || data_ptr == &node_value) return 1;
  const int k = kind_of(label_text.GetString());
  const RCVD* v = dynamic_cast<const RCVD*>(data_ptr);
  return (v != nullptr ? v->rows() : 0) + (k == 1 || k == 2 ? 1 : 0);
}

int ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::item_type(int item) const {
  return item >= 1 && item <= number_of_items() ? 5 : 0;
}

CString ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::item_label(int item) const {
  const int k = kind_of(label_text.GetString());
  if (k == 0) return "ZK_UNKNOWN";
  if (k >= 13) return item == 1 ? CString(k == 13 ? "Humid.Incr" : "TotalHumid.") : CString("ZK_UNKNOWN");
  if (k <= 2) {
    if (item == 1) return k == 1 ? "Temp.Incr." : "TotalTemp.";
    return item >= 2 && item <= 7 ? CString("eps_T_") + kTensorNames[item - 2] : CString("eps_T_");
  }
  // Uniform components come first and variable ones after them, each set starting again at XX.
  // With 6 uniform components, item 8 is the second variable one and reads "Var.YY".
  const int U = uniform_count;
  if (item <= U) return CString("Unif.") + (item >= 1 && item <= 6 ? kTensorNames[item - 1] : "");
  const int m = item - U;
  return CString("Var.") + (m >= 1 && m <= 6 ? kTensorNames[m - 1] : "");
}

CString ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::item_units(int item) const {
  (void)item;
  const int k = kind_of(label_text.GetString());
  const CString F = unit_name(ZK_UNITS_FORCE), L = unit_name(ZK_UNITS_LENGTH);
  switch (k) {
    case 0: return CString();
    case 1:
    case 2: return item == 1 ? unit_name(ZK_UNITS_TEMPERATURE) : CString("None");
    case 3:
    case 4:
    case 13:
    case 14: return "None";
    case 5:
    case 6: return F + "/" + L + "^2";
    case 7:
    case 8: return F + "/" + L + "^3";
    case 9:
    case 10: return F + "/" + L + "^2";
    default: return L + "/" + unit_name(ZK_UNITS_TIME) + "^2";
  }
}

void* ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::item_ptr(int item) const {
  auto* self = const_cast<ZKData_CURRENT_ELEM_TEMPERATURE_INCR$*>(this);
  // The address of the data tells which form access_data returned, so this test must stay in step
  // with the pointers returned there.
  if (data_ptr == this || data_ptr == &node_value) return item == 1 && node_value.rows() >= 1 ? &self->node_value(1) : nullptr;
  const int k = kind_of(label_text.GetString());
  // The node's record: a cached smoothed vector or the attribute's own.
  auto* v = dynamic_cast<RCVD*>(data_ptr);
  if (k == 1 || k == 2) {
    // The node's temperature first, then the thermal strain components.
    if (item == 1) return node_value.rows() >= 1 ? &self->node_value(1) : nullptr;
    return v != nullptr && item >= 2 && item - 1 <= v->rows() ? &(*v)(item - 1) : nullptr;
  }
  return v != nullptr && item >= 1 && item <= v->rows() ? &(*v)(item) : nullptr;
}

void ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  keys.class_key = data_ptr != nullptr ? reinterpret_cast<uint64_t>(data_ptr->GetRuntimeClass()) : 0;
  keys.count_key = data_ptr != nullptr ? static_cast<uint64_t>(number_of_items()) : 0;
  keys.extra_key = extra;
}

namespace {

// Uniform and variable components of the load kinds at integration point ip.
int load_components(ZKElementLoad* load, int kind, int ip, RCV& out, int& uniform) {
  // The result is the number of variable components, and 0 tells the caller that the load is
  // constant over the element. A load of another class gives an empty vector.
  out.resize(0);
  uniform = 0;
  if (auto* initial = dynamic_cast<ZKElementInitialValuesLoad*>(load)) {
    (void)kind;
    uniform = initial->uniform_values.GetSize();
    // Every point gets the length of the longest row, with missing entries set to 0, so vectors of
    // different points can be added. With 6 uniform values, a longest row of 6 and a row of 4 at
    // this point, out has 12 entries and the last two are 0.
    const int rows = initial->longest_row();
    out.resize(uniform + rows);
    for (int k = 1; k <= uniform; ++k) out(k) = initial->uniform_values(k);
    if (ip >= 1 && ip <= initial->ip_values.GetSize()) {
      AB_UM<double, double>& row = initial->ip_values(ip);
      for (int k = 1; k <= rows; ++k) out(uniform + k) = k <= row.GetSize() ? row(k) : 0.0;
    } else {
      for (int k = 1; k <= rows; ++k) out(uniform + k) = 0.0;
    }
    return rows;
  }
  const AB_UM<double, double>* values = nullptr;
  if (auto* body = dynamic_cast<ZKElementBodyLoad*>(load)) values = &body->components;
  if (auto* boundary = dynamic_cast<ZKElementBoundaryLoad*>(load)) values = &boundary->components;
  if (values == nullptr) return 0;
  // Body and boundary loads have no values per point, so all their components count as uniform and
  // 0 is returned.
  uniform = values->GetSize();
  out.resize(uniform);
  for (int k = 1; k <= uniform; ++k) out(k) = (*const_cast<AB_UM<double, double>*>(values))(k);
  return 0;
}

}  // namespace

namespace {

// The first temperature (humidity) load of the element's current or total list, its
// position remembered in the calling thread's heap cell; usable when it is this
// element's own copy (group and element positions g, e).
ZKElementNodalFieldLoad* first_field_load(ZKElement& element, bool total, bool temperature, int cell, int g, int e,
                                          bool& usable) {
  AOp_UM<Op_UM<ZKObject*>>& list = total ? element.total_data_list() : element.data_list();
  CRuntimeClass* record =
      temperature ? ZKElementTemperatureLoad::GetThisClass() : ZKElementHumidityLoad::GetThisClass();
  int& hint = int_heap_cell(cell);
  // The search takes the remembered position, or 1 when nothing has been remembered yet.
  const int found = list.FindClassF(record, 1, 0, hint > 0 ? hint : 1);
  usable = false;
  if (found < 1) return nullptr;
  hint = found;
  auto* load = static_cast<ZKElementNodalFieldLoad*>(static_cast<ZKElementLoad*>(
      static_cast<ZKObject*>(list.GetAtF(found))));
  // A load found with a foreign origin is still returned, but marked not usable. That lets the
  // caller tell "no load", where totals fall back to the base values, from "another element's
  // load", where no result is given.
  usable = static_cast<int>(load->group_id_from) == g && static_cast<int>(load->element_id_from) == e;
  return load;
}

// The load's value at element node n: its uniform value plus the node's own entry.
double field_value_at_node(ZKElementNodalFieldLoad& load, int n) {
  // A list that is too short, or a node number outside it, leaves the uniform value alone: a value
  // of 20 with an entry of 5 at node 3 gives 25 there and 20 at a node without an entry.
  return load.value + (n >= 1 && n <= load.node_values.GetSize() ? load.node_values(n) : 0.0);
}

}  // namespace

unsigned int ZKShiftedDataAttr::set_location(AB_UM<int, int>& ids, unsigned int& depth) {
  // The location goes to the presented attribute first, and its data pointer is copied afterwards,
  // so this wrapper always shows what the wrapped attribute found last.
  const unsigned int status = presented->set_location(ids, depth);
  last = presented->get_data_ptr();
  data_ptr = last;
  return status;
}

ZKObject* ZKShiftedDataAttr::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  last = presented->access_data(ids, status, depth);
  return last;
}

namespace {


// The D components of element node n smoothed from the integration-point attribute's
// items after its first S, kept for all nodes of the element in the load list (current
// or total) under the attribute's label with a stamp of the model's time and iteration:
// the element is smoothed once per iteration. Null when the element type cannot smooth.
RCVD* smoothed_record(ZKData_CURRENT_ELEM_TEMPERATURE_INCR$& self, ZKFEModel* model, ZKElementGroup* group,
                      ZKElement* element, int g, int e, int n, bool total, ZKDataAttr* ip_attr, int S, int D,
                      bool temperature) {
  AOp_UM<Op_UM<ZKObject*>>& list = total ? element->total_data_list() : element->data_list();
  const CString name = self.label_text;
  const double time = model->current_time;
  const int iteration = model->current_iteration;
  const int nn = element->incidences.GetSize();
  // The label is the key in the element's list, so each label keeps its own smoothed vectors.
  // Current and total results are kept apart by using different lists.
  const int stale = ZKResultDataCache::needs_update(list, name, time, iteration);
  int created = 0;
  auto* records = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  auto node_record = [&]() -> RCVD* {
    return n >= 1 && n <= records->GetSize() ? dynamic_cast<RCVD*>(static_cast<ZKObject*>((*records)(n))) : nullptr;
  };
  // The cached vectors are used only if they existed before, carry the present time and iteration,
  // and their number equals the element's node count. A changed incidence list thus forces a new
  // smoothing.
  if (created == 0 && stale == 0 && records->GetSize() == nn) return node_record();
  // The stamp is set and the zeroed vectors are put in place before smoothing starts. If smoothing
  // asks this attribute for one of the element's nodes, the nested call then finds a current
  // record and returns the node's vector instead of smoothing again without end.
  ZKResultDataCache::set_stamp(list, name, time, iteration);
  // The lock is taken only in parallel runs, and a nest lock lets the thread that holds it enter
  // again during nested access.
  ZKOpenMPCritSection<ZKOpenMPNestLock> hold(is_running_parallel != 0 ? &self.lock : nullptr);
  records->SetSize(0, -1);
  records->SetSize(nn, -1);
  for (int j = 1; j <= nn; ++j) {
    // Each node starts with D zeros, so components that smoothing does not write read as 0.
    auto* v = new RCVD(D);
    for (int k = 1; k <= D; ++k) (*v)(k) = 0.0;
    (*records)(j) = v;
  }
  ZKElementType* type = group->get_element_type(model);
  // Skips the first S items of the integration-point attribute, so that smoothing sees only the
  // components to be carried to the nodes.
  ZKShiftedDataAttr source(ip_attr, S);
  // The temperature kinds keep the node's temperature as their first item.
  ZKShiftedDataAttr shifted_self(&self, 1);
  ZKDataAttr* target = temperature ? static_cast<ZKDataAttr*>(&shifted_self) : &self;
  // Accessing this attribute at other nodes overwrites node_value. Restoring it after smoothing,
  // also when an exception was caught, keeps item 1 on the node that was asked for.
  const RCVD saved = self.node_value;
  bool smoothed = type != nullptr;
  if (smoothed) {
    try {
      if (element->stress_recovery_flag() == 3) {
        type->calculate_element_smooth_nearest_ip(g, e, &source, target);
      } else {
        // The general smoothing needs the group data, the element's degree-of-freedom mapping and
        // the finite element set up for this element beforehand. The nearest-point method runs
        // without these steps.
        ZKElementGroup::set_ZKElementGroup();
        ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
        type->set_finite_element(group, 128, 0);
        type->calculate_element_smooth(g, e, &source, target);
      }
    } catch (ZKException* x) {
      // A failed smoothing is not fatal. The exception comes as a pointer and has to be released
      // with Delete; the caller then averages over the points instead.
      x->Delete();
      smoothed = false;
    }
  }
  self.node_value = saved;
  if (!smoothed) {
    // The record already carries a current stamp but only unfinished vectors, so it must go.
    // Otherwise the next call would take those numbers for smoothed results.
    ZKResultDataCache::remove_cache(list, name);
    return nullptr;
  }
  // The list is looked up again by name rather than trusting the pointer taken before the
  // smoothing ran.
  records = ZKResultDataCache::find_or_create<ZKNamedObjectList>(list, name, created);
  return node_record();
}

}  // namespace

static double node_base_value(ZKFEModel* model, int node, bool temperature) {
  double t = 0.0, h = 0.0;
  model->base_temperature_humidity(t, h);
  double v = temperature ? t : h;
  // Only a structures model has values per node, and they add to the model-wide base: a base of 20
  // and a nodal value of 3 give 23. A node beyond the list gets the base alone.
  if (auto* s = dynamic_cast<ZKStructures*>(model)) {
    AB_UM<double, double>& list = temperature ? s->nodal_temperatures : s->nodal_humidities;
    if (node >= 1 && node <= list.GetSize()) v += list(node);
  }
  return v;
}

ZKObject* ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                          unsigned int& depth) {
  ZKFEModel* model = model_or_401();
  // The kind is taken from the label at each access, and the item count is cleared so that a
  // failed access leaves no count from an earlier one.
  kind = kind_of(label_text.GetString());
  item_count = 0;
  ZKElementGroup* group = nullptr;
  ZKElement* element = located_element(model, ids, status, depth, false, group);
  if (element == nullptr) return nullptr;
  status = ZK_NO_LOCATION;
  const int n = ids.GetSize() >= 3 ? ids(3) : 0;
  if (n < 1 || n > element->incidences.GetSize() || kind < 1 || kind > 14) return nullptr;
  if (kind <= 2 || kind >= 13) {
    // The load's value at the node plus, for the totals, the model's base values there.
    const bool temperature = kind <= 2, total = kind == 2 || kind == 14;
    bool usable = false;
    ZKElementNodalFieldLoad* L =
        first_field_load(*element, total, temperature, temperature ? 36 : 41, ids(1), ids(2), usable);
    status = ZK_NO_DATA;
    // A load of another element gives no result. Without any load an increment does not exist,
    // whereas a total still does: it is then made up of the base values alone.
    if (L != nullptr && !usable) return nullptr;
    if (L == nullptr && (kind == 1 || kind == 13)) return nullptr;
    status = ZK_DATA_FOUND;
    item_count = 1;
    if (database_in_creation == 0) {
      node_value.resize(1);
      node_value(1) = L != nullptr ? field_value_at_node(*L, n) : 0.0;
      if (total) node_value(1) += node_base_value(model, static_cast<int>(element->incidences(n)), temperature);
    }
    // Humidity has no strain part and ends here. Returning the address of node_value marks the
    // result as a single number for number_of_items and item_ptr.
    if (!temperature) return &node_value;
    auto* T = static_cast<ZKElementTemperatureLoad*>(L);
    // The thermal strains recorded at the integration points carried to the node.
    int D = 0;
    // Rows may differ in length, so the longest one sets the number of strain components for all
    // nodes.
    if (T != nullptr)
      for (int r = 1; r <= T->eps_T_ini.GetSize(); ++r) D = std::max(D, T->eps_T_ini(r).GetSize());
    if (D < 1) {
      // A total temperature is valid without strains and is then the only item. An increment
      // without strains is reported as having no data, although a load was found.
      if (kind == 2) return this;
      status = ZK_NO_DATA;
      return nullptr;
    }
    uniform_count = 0;
    // In this phase only the number of items is wanted, so the smoothing is skipped.
    if (database_in_creation != 0) {
      item_count += D;
      return this;
    }
    // The integration-point items before the "eps_T(" ones.
    const int S = 16 + 7 + std::min(T->node_ids.GetSize(), 50) + std::min(T->node_values.GetSize(), 50) +
                  std::min(T->ref_node_values.GetSize(), 50);
    const int at = model->output_register.find_data_attr(label_text.GetString(), "ELEMENT_IPS", -1, 0);
    ZKDataAttr* ip_attr = at >= 1 ? model->output_register.data_attr(at) : nullptr;
    RCVD* record = ip_attr != nullptr ? smoothed_record(*this, model, group, element, ids(1), ids(2), n, total, ip_attr, S, D, true)
                                      : nullptr;
    if (record != nullptr) return record;
    // Without smoothing the mean over the element's integration points stands for the node.
    ZKElementType* type = group->get_element_type(model);
    const int points = type != nullptr ? type->get_total_number_of_integ_points(group, element) : 0;
    record_value.resize(D);
    for (int k = 1; k <= D; ++k) record_value(k) = 0.0;
    // Each row is divided by the number of points before it is added, so no final division is
    // needed. Rows shorter than D add nothing to the missing components, and with no points the
    // vector stays 0.
    for (int p = 1; p <= points && p <= T->eps_T_ini.GetSize(); ++p) {
      AB_UM<double, double>& row = T->eps_T_ini(p);
      for (int k = 1; k <= D && k <= row.GetSize(); ++k) record_value(k) += row(k) / points;
    }
    return &record_value;
  }
  // The two mass acceleration kinds have labels and units but are not served here.
  if (kind > 10) return nullptr;
  // The integration-point attribute of the same label hands out the element's load.
  const int at = model->output_register.find_data_attr(label_text.GetString(), "ELEMENT_IPS", -1, 0);
  auto* ip_attr = at >= 1 ? dynamic_cast<ZKElemLoadIntPointAttr*>(model->output_register.data_attr(at)) : nullptr;
  if (ip_attr == nullptr) return nullptr;
  status = ZK_NO_DATA;
  // The suffix match is done by the integration-point attribute, so the same load is chosen at
  // points and nodes. The origin test that follows applies the same rule as its access_data.
  ZKElementLoad* load = ip_attr->find_load(element);
  if (load == nullptr || static_cast<int>(load->group_id_from) != ids(1) ||
      static_cast<int>(load->element_id_from) != ids(2))
    return nullptr;
  RCV at_ip;
  int U = 0;
  // Point 1 is read to learn the number of components and how many are uniform. Padding makes
  // these the same at each point, and for a constant load the values are already final.
  const int rows = load_components(load, kind, 1, at_ip, U);
  uniform_count = U;
  const int D = at_ip.rows();
  if (D < 1) return nullptr;
  if (database_in_creation != 0) {
    item_count = D;
    status = ZK_DATA_FOUND;
    return this;
  }
  record_value.resize(D);
  if (rows == 0) {
    // Constant over the element: every node carries the integration-point values.
    for (int k = 1; k <= D; ++k) record_value(k) = at_ip(k);
  } else {
    // Variable rows: smoothed from the integration points to the nodes.
    const int S = kind <= 6 ? 16 + 1 : kind <= 8 ? 16 + 6 : 16 + 19;
    // Picks the list that caches the smoothed vectors, so increments and totals of one element do
    // not mix.
    const bool total = kind == 4 || kind == 6 || kind == 8 || kind == 10;
    if (RCVD* record = smoothed_record(*this, model, group, element, ids(1), ids(2), n, total, ip_attr, S, D, false)) {
      status = ZK_DATA_FOUND;
      return record;
    }
    // Without smoothing the mean over the element's integration points stands for the node.
    ZKElementType* type = group->get_element_type(model);
    const int points = type != nullptr ? type->get_total_number_of_integ_points(group, element) : 0;
    for (int k = 1; k <= D; ++k) record_value(k) = 0.0;
    for (int p = 1; p <= points; ++p) {
      // Rereading at_ip keeps its length at D, as load_components pads every row to the longest
      // one.
      load_components(load, kind, p, at_ip, U);
      for (int k = 1; k <= D; ++k) record_value(k) += at_ip(k) / points;
    }
  }
  status = ZK_DATA_FOUND;
  // This vector belongs to the attribute and is overwritten by the next access, while a smoothed
  // record stays in the element's list.
  return &record_value;
}

// ---- element orientation ----

ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_ORIENTATION, ZKElemNodalDataAttr, 1)

CString ZKData_ELEMENT_ORIENTATION::item_label(int item) const {
  // Item numbers here, in item_units and in item_ptr must agree: 1 is the depth, 2 the width.
  return item == 1 ? CString("RelatDepth") : item == 2 ? CString("RelatWidth") : CString("Unknown");
}

CString ZKData_ELEMENT_ORIENTATION::item_units(int item) const {
  return item == 1 || item == 2 ? CString("None") : CString("Unknown");
}

void* ZKData_ELEMENT_ORIENTATION::item_ptr(int item) const {
  auto* self = const_cast<ZKData_ELEMENT_ORIENTATION*>(this);
  return item == 1 ? &self->relative_depth : item == 2 ? &self->relative_width : nullptr;
}

void ZKData_ELEMENT_ORIENTATION::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  // The layout never varies, so the class and the fixed count of 2 are enough, and no data pointer
  // is needed.
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = 2;
  keys.extra_key = extra;
}

void ZKData_ELEMENT_ORIENTATION::depth_and_width(int ideal, int n, int i, bool beam_brick, int shape, double& D,
                                                 double& W) {
  // Both factors are 1, -1 or 0, where 0 is left for nodes that no rule covers. n is the node's
  // position in the element, and i its position in the full brick numbering; they differ when
  // optional nodes are left out.
  D = W = 0.0;
  constexpr int kLayeredShell = 12, kBeamNL3D = 13;
  if (ideal == kLayeredShell) {
    if ((n >= 1 && n <= 4) || (n >= 9 && n <= 12)) D = 1.0;
    if ((n >= 5 && n <= 8) || (n >= 13 && n <= 16)) D = -1.0;
    return;
  }
  // Each row holds the depth and width signs of one corner, going round the section. For the beam,
  // node 6 gives (6 - 1) % 4 = 1, hence depth 1 and width -1, and the pattern repeats every four
  // nodes.
  constexpr double kCorner[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  if (ideal == kBeamNL3D) {
    if (n < 1 || n > 12) return;
    D = kCorner[(n - 1) % 4][0];
    W = kCorner[(n - 1) % 4][1];
    return;
  }
  if (beam_brick) {
    // Corners and the nodes with the same section position share a row: 2, 6 and 18 all give row
    // 1. Other nodes, such as 9, get -1 and keep both factors at 0.
    const int k = i == 1 || i == 5 || i == 17 ? 0 : i == 2 || i == 6 || i == 18 ? 1 : i == 3 || i == 7 || i == 19 ? 2
                  : i == 4 || i == 8 || i == 20                                      ? 3
                                                                                     : -1;
    if (k >= 0) {
      D = kCorner[k][0];
      W = kCorner[k][1];
    }
    return;
  }
  if (shape == 4 || shape == 8) {
    // Only the depth is set for these shapes; the width stays 0. Node 17 depends on the shape:
    // depth 1 for shape 8 and 0 for shape 4.
    if ((i >= 1 && i <= 4) || (i >= 9 && i <= 12)) D = 1.0;
    if ((i >= 5 && i <= 8) || (i >= 13 && i <= 16)) D = -1.0;
    if (i == 17) D = shape == 8 ? 1.0 : 0.0;
  } else if (shape == 6 || shape == 9) {
    if ((i >= 1 && i <= 3) || (i >= 7 && i <= 9)) D = 1.0;
    if ((i >= 4 && i <= 6) || (i >= 10 && i <= 12)) D = -1.0;
  }
}

ZKObject* ZKData_ELEMENT_ORIENTATION::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = model_or_401();
  depth = 1;
  status = ZK_NO_LOCATION;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  ZKElementType* type = static_cast<int>(group.group_id) >= 1 ? group.get_element_type(model) : nullptr;
  const int ideal = type != nullptr ? type->get_element_ideal_type() : 0;
  constexpr int kBrick = 5, kLayeredShell = 12, kBeamNL3D = 13;
  // Other element types have no such orientation. The answer is ZK_NO_DATA at depth 1, before any
  // element is looked at.
  if (type == nullptr || (ideal != kBrick && ideal != kLayeredShell && ideal != kBeamNL3D)) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) return nullptr;
  ZKElement& element = group.elements(e);
  // An empty or inactive element gives ZK_NO_DATA here, unlike the integration-point load access,
  // which reports ZK_NO_LOCATION.
  if (static_cast<int>(element.element_id) < 1 ||
      element.is_active_element(model->current_time, group.construction_time, 0) == 0) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  depth = 3;
  const int n = ids.GetSize() >= 3 ? ids(3) : 0;
  if (n < 1 || n > element.incidences.GetSize()) return nullptr;
  int i = n;
  bool beam_brick = false;
  if (ideal == kBrick) {
    const unsigned mask = type->get_decorated_type(&element);
    const int top = key_length(mask);
    int seen = 0;
    // Finds the n-th set bit of the mask, which is the n-th node actually present. With bits 1 to
    // 8 and 10 set, node 9 becomes position 10. If fewer than n bits are set, the start value
    // stands: top + 1, or 1 for an empty mask.
    i = mask == 0 ? 1 : top + 1;
    for (int k = 1; k <= top; ++k)
      if (is_set_bit(mask, k) && ++seen == n) {
        i = k;
        break;
      }
    // Bricks in a group with beam geometry use the corner table with a width sign, the others the
    // shape rules. A group without geometry counts as an ordinary brick.
    ZKGeometry* geometry = model->get_geometry_ptr(static_cast<int>(group.geometry));
    beam_brick = geometry != nullptr && geometry->IsKindOf(ZKObject::get_CRuntimeClass_ptr("ZKBeam3DGeometry", 1));
  }
  // The factors are written into this attribute's members, so the pointers from item_ptr show the
  // node accessed last.
  depth_and_width(ideal, n, i, beam_brick, type->element_shape, relative_depth, relative_width);
  status = ZK_DATA_FOUND;
  return this;
}

namespace {

ZKElement* element_at(ZKFEModel* model, int g, int e) {
  // Checks the index ranges only. Whether the element is active or its slot is in use is not
  // tested, so the mean and node queries below also answer for inactive elements.
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  return e >= 1 && e <= group.elements.GetSize() ? &group.elements(e) : nullptr;
}

double mean_base(int g, int e, bool temperature) {
  ZKFEModel* model = model_or_401();
  ZKElement* element = element_at(model, g, e);
  const int n = element != nullptr ? element->incidences.GetSize() : 0;
  // An unknown element, or one without nodes, gives 0 and avoids a division by zero.
  if (n < 1) return 0.0;
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) sum += node_base_value(model, static_cast<int>(element->incidences(j)), temperature);
  return sum / n;
}

double node_base(int g, int e, int j, bool temperature) {
  ZKFEModel* model = model_or_401();
  ZKElement* element = element_at(model, g, e);
  if (element == nullptr || j < 1 || j > element->incidences.GetSize()) return 0.0;
  return node_base_value(model, static_cast<int>(element->incidences(j)), temperature);
}

}  // namespace

namespace {

// The first temperature (humidity) load of an element's list, without the location check.
ZKElementNodalFieldLoad* element_field_load(int g, int e, bool total, bool temperature, int cell) {
  ZKElement* element = element_at(model_or_401(), g, e);
  if (element == nullptr) return nullptr;
  bool usable = false;
  // The origin flag is dropped on purpose of the signature: these queries take the first load in
  // the list whatever ids it carries, unlike access_data.
  return first_field_load(*element, total, temperature, cell, g, e, usable);
}

// Mean over the element's nodes of the load's node values (0 without a load).
double mean_load_value(int g, int e, ZKElementNodalFieldLoad* load) {
  ZKElement* element = element_at(model_or_401(), g, e);
  const int n = element != nullptr ? element->incidences.GetSize() : 0;
  if (load == nullptr || n < 1) return 0.0;
  double sum = 0.0;
  // A plain average over the nodes: a uniform value of 10 with entries 0, 0, 4 and 4 gives 12.
  for (int i = 1; i <= n; ++i) sum += field_value_at_node(*load, i);
  return sum / n;
}

}  // namespace

double ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::get_mean_temp_incr(int g, int e) {
  return mean_load_value(g, e, element_field_load(g, e, false, true, 38));
}
double ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::get_mean_tot_temp(int g, int e) {
  // The load and the base are averaged separately over the same nodes, which gives the same sum as
  // averaging node totals. Without a load the base mean remains.
  return mean_load_value(g, e, element_field_load(g, e, true, true, 39)) + mean_base(g, e, true);
}
double ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::get_tot_temp_at_node(int g, int e, int j) {
  ZKElementNodalFieldLoad* load = element_field_load(g, e, true, true, 39);
  // With a load value of 5, an entry of 2 at node j and a base of 10 the result is 17. The local
  // index j is turned into the model's node number only for the base part.
  return (load != nullptr ? field_value_at_node(*load, j) : 0.0) + node_base(g, e, j, true);
}
double ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::get_mean_humid_incr(int g, int e) {
  return mean_load_value(g, e, element_field_load(g, e, false, false, 42));
}
double ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::get_mean_tot_humid(int g, int e) {
  return mean_load_value(g, e, element_field_load(g, e, true, false, 43)) + mean_base(g, e, false);
}
double ZKData_CURRENT_ELEM_TEMPERATURE_INCR$::get_tot_humid_at_node(int g, int e, int j) {
  ZKElementNodalFieldLoad* load = element_field_load(g, e, true, false, 43);
  return (load != nullptr ? field_value_at_node(*load, j) : 0.0) + node_base(g, e, j, false);
}

// ---- the element climate ----

ZKData_CURRENT_ELEM_TEMPERATURE_INCR$* zk_element_climate_attribute(ZKFEModel* model, const char* name) {
  const int at = model->output_register.find_data_attr(name, "ELEMENT_NODES", -1, 0);
  // Gives null both when the name is not registered at the element nodes and when another
  // attribute class holds it.
  return at >= 1 ? dynamic_cast<ZKData_CURRENT_ELEM_TEMPERATURE_INCR$*>(model->output_register.data_attr(at)) : nullptr;
}

int zk_element_mean_climate(ZKObject* attribute, int what, int group, int element, double& value) {
  // Returns 1 when value was set and 0 otherwise. On 0, for a wrong attribute type or an unknown
  // code, value is left untouched, so the caller must test the result before using it.
  auto* attr = dynamic_cast<ZKData_CURRENT_ELEM_TEMPERATURE_INCR$*>(attribute);
  if (attr == nullptr) return 0;
  switch (what) {
    case 0:
      value = attr->get_mean_tot_temp(group, element);
      return 1;
    case 1:
      value = attr->get_mean_temp_incr(group, element);
      return 1;
    case 2:
      value = attr->get_mean_tot_humid(group, element);
      return 1;
    case 3:
      value = attr->get_mean_humid_incr(group, element);
      return 1;
    default:
      return 0;
  }
}

// Installs the function above in a shared hook table, so the climate code can ask for element
// means through a pointer. After zk_clear_climate_hooks that pointer is null.
void zk_fill_climate_hooks() { zk_climate_model_hooks().element_mean_value = &zk_element_mean_climate; }
void zk_clear_climate_hooks() { zk_climate_model_hooks().element_mean_value = nullptr; }
