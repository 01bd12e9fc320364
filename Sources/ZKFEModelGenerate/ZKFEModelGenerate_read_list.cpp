// SELECTION and SELECTION_REAL: named integer and real lists kept in the model's
// named-object heap under their exact names (one name space for both kinds), each
// published once as the output attribute "SELECTION_IDS_<NAME>" or
// "SELECTION_RVALS_<NAME>" at "OUTPUT_DATA".
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ios>
#include <type_traits>
#include <vector>

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKInterval/ZKIntervalInput.h"
#include "ZKOutputRegister/ZKListDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

// Both list kinds live in one NamedHeap and share the templates below, so a name is resolved by
// find_list, which also checks the kind. read_list and read_list_real fetch or create the named
// list, then apply each item at once to the stored list and look the list up again by name before
// the next item. An error part way through therefore leaves the effects of the earlier items in
// place.
typedef AB_UM<int, int> IdList;
typedef AB_UM<double, double> RealList;
typedef AOp_UM<Op_UM<ZKObject*>> NamedHeap;

// Items of SELECTION, in index order.
constexpr const char* kSelectionItems[] = {
    "RENAME", "FROM", "AT", "INSERT", "INCLUDE", "REMOVE", "EXCLUDE", "LIST", "GENERATE", "REVERSE", "ACTIVE",
    "CONSTRUCT_TIME_DEPENDENT_ACTIVE", "INACTIVE", "ELEMENT_CONSTRUCT_TIME", "DELETE", "ENFORCED", "SEPARATE",
    "COMBINE", "CLEAR", "CONNECT", "SOFT", "FORCE", "REMOVE_DUPLICATES", "KEEP_DUPLICATES", "SKIP_DUPLICATES",
    "CONSTRUCT_TIME_DEPENDENT_REDUCED", "IMPORT"};
// The values index kSelectionItems, so both must keep the same order: GENERATE is entry 8 of the
// table and IT_GENERATE is 8.
enum SelectionItem {
  IT_RENAME = 0, IT_FROM, IT_AT, IT_INSERT, IT_INCLUDE, IT_REMOVE, IT_EXCLUDE, IT_LIST, IT_GENERATE, IT_REVERSE,
  IT_ACTIVE, IT_CT_ACTIVE, IT_INACTIVE, IT_ELEMENT_CONSTRUCT_TIME, IT_DELETE, IT_ENFORCED, IT_SEPARATE,
  IT_COMBINE, IT_CLEAR, IT_CONNECT, IT_SOFT, IT_FORCE, IT_REMOVE_DUPLICATES, IT_KEEP_DUPLICATES,
  IT_SKIP_DUPLICATES, IT_CT_REDUCED, IT_IMPORT
};

// Items of SELECTION_REAL, in index order.
constexpr const char* kSelectionRealItems[] = {"RENAME", "FROM",  "AT",   "INSERT", "INCLUDE", "REMOVE",
                                               "EXCLUDE", "LIST", "CLEAR", "SOFT",  "FORCE",   "REMOVE_DUPLICATES"};
// Indexes kSelectionRealItems in the same way, but with its own numbering: CLEAR is 8 here and 18
// in SelectionItem, so the two enums cannot be mixed.
enum RealItem {
  RIT_RENAME = 0, RIT_FROM, RIT_AT, RIT_INSERT, RIT_INCLUDE, RIT_REMOVE, RIT_EXCLUDE, RIT_LIST, RIT_CLEAR, RIT_SOFT,
  RIT_FORCE, RIT_REMOVE_DUPLICATES
};

constexpr const char* kGroupKeyword[] = {"GROUP"};
// Position 0 makes delete_entities work on the elements of a group, position 1 on the nodes of the
// model.
constexpr const char* kDeleteKeywords[] = {"GROUP", "JOINT"};
constexpr const char* kFromKeyword[] = {"FROM"};
constexpr const char* kImportForms[] = {"MELEMENT", "GROUP", "GROUPS"};
constexpr const char* kImportWords[] = {"FROM",  "MELEMENT", "GROUP",    "GROUPS", "GENERATED",
                                        "FINITE", "NODES",   "ELEMENTS", "AT",     "SELECTION"};
// Only the words that import_items acts on have a name here. The others in kImportWords are still
// recognised, so they are read past as filler instead of ending the item.
enum ImportWord { IMP_FROM = 0, IMP_NODES = 6, IMP_ELEMENTS = 7, IMP_AT = 8 };

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Takes the length from the array type, so a table can grow without a separate count. The result
// is the position in the table, or negative when the next word is not in it.
template <std::size_t N>
int keyword(const char* const (&table)[N]) {
  return zkinp.read_keyword(static_cast<int>(N), table);
}

ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

// The heap is asked for at each use instead of being kept; a model without one raises 401.
NamedHeap& named_heap(ZKFEModel& model) {
  NamedHeap* heap = zk_named_selections(&model);
  if (heap == nullptr) throw_zk(ZKAllocExc, 401);
  return *heap;
}

// The prefix keeps the attributes of the two kinds apart, and rename_list and remove_list must
// build their labels through it to find what publish registered.
template <class List>
const char* attr_prefix() {
  return std::is_same_v<List, IdList> ? "SELECTION_IDS_" : "SELECTION_RVALS_";
}

// Only the label is put in upper case: an integer list "top" gets "SELECTION_IDS_TOP", while the
// heap is searched with the name as it was written.
template <class List>
CString attr_name(const CString& list_name) {
  CString upper = list_name;
  upper.MakeUpper();
  return CString(attr_prefix<List>()) + upper;
}

// Publishes the list unless an attribute of its name is registered already.
template <class List>
void publish(ZKFEModel& model, const CString& name) {
  const CString label = attr_name<List>(name);
  int id = model.output_register.find_data_attr(label.GetString(), ZK_LOCATION_OUTPUT_DATA, -1, 0);
  // Keeps the attribute that is there, so a list created again under a known name does not
  // register a second one.
  if (id >= 1) return;
  ZKDataAttr* attr = nullptr;
  if constexpr (std::is_same_v<List, IdList>)
    attr = new ZKData_LIST_IDS(name.GetString());
  else
    attr = new ZKData_LIST_RVALS(name.GetString());
  model.output_register.register_data(attr, id, nullptr, nullptr, 1);
}

// The list of that name, or null; a name that stands for a list of the other kind (or
// another object) is error 501.
template <class List>
List* find_list(ZKFEModel& model, const CString& name, int& index) {
  // index is an output: the 1-based heap position, or a value below 1 when the name is unknown.
  // That test comes first, so a missing name gives null and is not mistaken for a wrong kind.
  ZKObject* held = get_object_ptr(named_heap(model), name.GetString(), index, -1, 0);
  if (index < 1) return nullptr;
  auto* list = dynamic_cast<List*>(held);
  if (list == nullptr) syntax_error();
  return list;
}

// The list of that name, created empty (and published) when missing.
template <class List>
List& find_or_create_list(ZKFEModel& model, const CString& name, int& index) {
  if (List* found = find_list<List>(model, name, index)) return *found;
  List* created = nullptr;
  // Fills both index and created. Publishing follows only on this path, so finding an existing
  // list leaves the output register alone.
  allocate_object_ptr(named_heap(model), name.GetString(), index, created, -1);
  publish<List>(model, name);
  return *created;
}

CString read_name() {
  CString name;
  if (zkinp.read_quotation(name) < 0) syntax_error();
  return name;
}

// Reads numbers until the next word is not one; the word stays for the next reader.
template <class T, class List>
void read_numbers(List& list) {
  for (;;) {
    T value{};
    // The failed read is the normal end of the list: in "LIST 4 8 15 CLEAR" it stops at CLEAR with
    // three items appended. No number at all is no error and appends nothing.
    if ((zkinp >> value).fail()) break;
    list.SetAtGrow(list.GetSize(), value);
  }
  // Only failbit is cleared, so that the next keyword can be read; at the end of the input the
  // state is left alone and the outer readers see the end too.
  if (!zkinp.eof()) zkinp.clear(zkinp.rdstate() & ~std::ios::failbit);
}

// "first [TO last] [BY step]" in any order; a step of 0 would never end and is refused.
template <class T, class List>
void read_interval(List& list) {
  T first{}, last{}, step = T(1);
  if ((zkinp >> first).fail()) throw_zk_in(zkinp, ZKInpFExc, 503, "0.");
  // Without TO the interval is the single value first, whatever BY says.
  last = first;
  for (;;) {
    const int k = keyword(ZK_INTERVAL_KEYWORDS);
    T* target = k == ZK_INTERVAL_KEYWORD_TO ? &last : k == ZK_INTERVAL_KEYWORD_BY ? &step : nullptr;
    if (target == nullptr) break;
    if ((zkinp >> *target).fail()) throw_zk_in(zkinp, ZKInpFExc, 503, "0.");
  }
  if (step == T(0)) syntax_error();
  // The sign of step picks the direction. "1 TO 10 BY 4" appends 1, 5, 9 and "5 TO 1 BY -2"
  // appends 5, 3, 1. A step pointing away from last, as in "1 TO 5 BY -1", appends nothing.
  for (T v = first; step > 0 ? v <= last : v >= last; v += step) list.SetAtGrow(list.GetSize(), v);
}

// Copies the 1-based list into a vector. Callers take this snapshot before they change a list,
// which lets a list serve as its own source or target.
template <class List>
std::vector<typename std::remove_reference_t<decltype(std::declval<List&>()(1))>> items_of(const List& list) {
  std::vector<typename std::remove_reference_t<decltype(std::declval<List&>()(1))>> v;
  for (int i = 1; i <= list.GetSize(); ++i) v.push_back(const_cast<List&>(list)(i));
  return v;
}

// The list is emptied first, so values must be a separate container, such as a copy from items_of,
// and not the list itself.
template <class List, class V>
void assign(List& list, const V& values) {
  list.RemoveAll();
  for (const auto& x : values) list.SetAtGrow(list.GetSize(), x);
}

// Appends the source's items; with skip, an item equal to one the list held before is left out.
template <class List, class V>
void insert_items(List& list, const V& source, bool skip) {
  // The comparison uses this snapshot and not the growing list, so repeats within the source are
  // all kept: list 1 2 with source 2 3 3 becomes 1 2 3 3.
  const auto before = items_of(list);
  for (const auto& x : source) {
    if (skip && std::find(before.begin(), before.end(), x) != before.end()) continue;
    list.SetAtGrow(list.GetSize(), x);
  }
}

// Removes, for each source value in order, the first equal item of the list.
template <class List, class V>
void exclude_items(List& list, const V& source) {
  for (const auto& x : source) {
    for (int i = 1; i <= list.GetSize(); ++i) {
      if (list(i) == x) {
        // RemoveAtC counts from 0 while list(i) counts from 1. The break limits each source value
        // to one removal: list 5 7 5 with source 5 becomes 7 5, and source 5 5 leaves 7.
        list.RemoveAtC(i - 1, 1);
        break;
      }
    }
  }
}

// Keeps the first of each set of equal items and the order: 3 1 3 2 1 becomes 3 1 2. Each item is
// compared with the kept items only, which matters when equal is a tolerance test: an item close
// to a dropped one but not to a kept one stays.
template <class List, class Equal>
void remove_duplicates(List& list, Equal equal) {
  auto v = items_of(list);
  decltype(v) kept;
  for (const auto& x : v) {
    bool seen = false;
    for (const auto& y : kept) seen = seen || equal(x, y);
    if (!seen) kept.push_back(x);
  }
  assign(list, kept);
}

// State of one command.
struct Command {
  CString name;        // the current list's name
  CString last_name;   // the last quoted name read by the command
  int index = 0;       // its position in the named-object heap
  // Set by SOFT and unset by FORCE, so it governs only the items that follow it in the command.
  bool soft = false;
  // The default for INSERT and INCLUDE; KEEP_DUPLICATES and SKIP_DUPLICATES switch it for later
  // items.
  bool skip_duplicates = true;
  // Nothing resets it within the command, so ENFORCED has to stand before the DELETE it is meant
  // for and holds for all later ones.
  bool enforced = false;
};

// The source list of an item: null (the item does nothing) when it is missing in soft
// mode; error 501 when it is missing otherwise.
template <class List>
List* required_list(ZKFEModel& model, Command& c, const CString& name) {
  // Recorded before the lookup, so a name that is missing in soft mode still becomes the name a
  // following GENERATE uses.
  c.last_name = name;
  int index = 0;
  // Soft mode covers missing names only; a name held by the other kind still raises 501 inside
  // find_list.
  List* list = find_list<List>(model, name, index);
  if (list == nullptr && !c.soft) syntax_error();
  return list;
}

// Exchanges the lists under the current and the new name; the new name's list must exist.
// The output attribute of the new name, if any, leaves the register.
template <class List>
void rename_list(ZKFEModel& model, Command& c) {
  const CString new_name = read_name();
  List* other = required_list<List>(model, c, new_name);
  if (other == nullptr) return;
  int other_index = 0;
  find_list<List>(model, new_name, other_index);
  // Renaming to the current name ends here, before the swap and before the output attribute is
  // touched.
  if (other_index == c.index) return;
  NamedHeap& heap = named_heap(model);
  // The two heap slots trade their objects. With A in slot 1 and B in slot 2, RENAME "B" puts A's
  // items under B; the command then follows them, so name and index change together.
  heap(c.index).swap_ptrs(heap(other_index));
  c.name = new_name;
  c.index = other_index;
  const int loc = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, ZK_LOCATION_OUTPUT_DATA, 0);
  if (loc < 1) throw_zk(ZKException, 303, "loc_type > 0");
  const CString label = attr_name<List>(new_name);
  if (model.output_register.find_data_attr(label.GetString(), static_cast<unsigned>(loc), -1) >= 1)
    model.output_register.remove_data(label.GetString(), static_cast<unsigned>(loc), -1);
}

// Deletes the current list with its output attribute and the selection definitions of its name.
template <class List>
void remove_list(ZKFEModel& model, ZKFEModelGenerate& g, Command& c) {
  NamedHeap& heap = named_heap(model);
  heap.RemoveAtC(c.index - 1, 1);
  const int loc = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, ZK_LOCATION_OUTPUT_DATA, 0);
  const CString label = attr_name<List>(c.name);
  if (loc < 1 || model.output_register.find_data_attr(label.GetString(), static_cast<unsigned>(loc), -1) < 1 ||
      model.output_register.remove_data(label.GetString(), static_cast<unsigned>(loc), -1) == 0)
    throw_zk(ZKException, 303, "0");
  // Runs backwards because RemoveAtC moves the later entries down; going forwards would skip the
  // entry after each removed one.
  for (int i = g.selections.GetSize(); i >= 1; --i)
    if (g.selections(i).name == c.name) g.selections.RemoveAtC(i - 1, 1);
}

// An element-group id that the model knows: the group's position.
int read_group_id(ZKFEModel& model) {
  int group_id = 0;
  if ((zkinp >> group_id).fail()) syntax_error();
  // Turns the id from the input into a position: if group 10 is stored second, the result is 2.
  // The upper bound refuses a mapped position beyond the array, which would otherwise be used as
  // an index.
  const int g = model.element_groups_smart_ids_map.get_id(group_id, -1, 1);
  if (g < 1 || g > model.element_groups.GetSize()) {
    const CString id = zkint_to_zkstring(group_id, 0);
    throw_zk_in(zkinp, ZKInpFExc, 512, "ELEMENT GROUP", id);
  }
  return g;
}

// "GROUP" and an element-group id that the model knows.
int read_group(ZKFEModel& model) {
  if (keyword(kGroupKeyword) != 0) syntax_error();
  return read_group_id(model);
}

// The position of element id in the group, or 0.
int element_position(ZKElementGroup& group, int element_id) {
  // 0 can mean "not in this group" because positions start at 1; callers skip such elements
  // without an error.
  const int e = group.elements_map.get_id(element_id, -1, 1);
  return e >= 1 && e <= group.elements.GetSize() ? e : 0;
}

// Reads "GROUP id" from the input itself, so the item word must already be consumed. read_list
// passes flag 1 for active, 0 for inactive, 4 and 8 for the two construct-time states.
void set_activity(ZKFEModel& model, const IdList& list, int flag) {
  ZKElementGroup& group = model.element_groups(read_group(model));
  for (int i = 1; i <= list.GetSize(); ++i) {
    const int e = element_position(group, const_cast<IdList&>(list)(i));
    if (e == 0) continue;
    int32_t& word = group.elements(e).state_word;
    // Only the activity bits are replaced; the rest of state_word survives. Without the mask,
    // going from 4 to 1 would leave both bits set.
    word = (word & ~ZKElement::STATE_ACTIVITY_MASK) | flag;
  }
}

void delete_entities(ZKFEModel& model, const IdList& list, bool enforced) {
  const int what = keyword(kDeleteKeywords);
  if (what < 0) syntax_error();
  const std::vector<int> ids = items_of(list);
  if (what == 0) {
    // The word GROUP was already taken by kDeleteKeywords, so only the id is read here and
    // read_group would fail.
    ZKElementGroup& group = model.element_groups(read_group_id(model));
    for (int id : ids) {
      // Looked up afresh for each id, because a removal shifts the positions of the elements
      // behind it.
      const int e = element_position(group, id);
      if (e == 0) continue;
      // An element that is still referenced loses its contents but keeps its slot; ENFORCED
      // removes it outright. Nodes follow the same rule below.
      if (group.elements(e).element_id.is_referenced() && !enforced)
        group.elements(e).delete_contents();
      else
        group.elements.RemoveAtC(e - 1, 1);
    }
    return;
  }
  for (int id : ids) {
    const int n = model.nodes_smart_ids_map.get_id(id, -1, 1);
    if (n < 1 || n > model.nodes.GetSize()) continue;
    if (model.nodes(n).node_id.is_referenced() && !enforced)
      model.nodes(n).delete_contents();
    else
      model.nodes.RemoveAtC(n - 1, 1);
  }
}

// Group ids "first [TO last] [BY step]" added to the collected group positions.
void read_group_interval(ZKFEModel& model, std::vector<int>& groups) {
  IdList ids;
  read_interval<int>(ids);
  for (int i = 1; i <= ids.GetSize(); ++i) {
    // Ids the model does not know are passed over, unlike in read_group_id, so "1 TO 100" may span
    // gaps in the numbering.
    const int g = model.element_groups_smart_ids_map.get_id(ids(i), -1, 1);
    if (g >= 1 && g <= model.element_groups.GetSize()) groups.push_back(g);
  }
}

void import_items(ZKFEModel& model, ZKFEModelGenerate& g, IdList& list) {
  // FROM is optional here: the result is ignored, and a different word stays for the next read.
  keyword(kFromKeyword);
  const int form = keyword(kImportForms);
  // Without MELEMENT, GROUP or GROUPS nothing is imported, and the word goes back to the item loop
  // of read_list.
  if (form < 0) return;
  if (form == 0) {
    int id = 0;
    if ((zkinp >> id).fail()) syntax_error();
    const int k = g.macro_elements_smart_ids_map.get_id(id, -1, 1);
    ZKMacroElement* me =
        k >= 1 && k <= g.macro_elements.GetSize() ? static_cast<ZKMacroElement*>(g.macro_elements(k)) : nullptr;
    // An unknown macro element is an error even in soft mode, which import_items does not see.
    if (me == nullptr) syntax_error();
    // What the macro-element generated, in its own order.
    for (;;) {
      const int w = keyword(kImportWords);
      if (w < 0) return;
      if (w == IMP_NODES)
        for (int i = 1; i <= me->generated_nodes.GetSize(); ++i)
          list.SetAtGrow(list.GetSize(), me->generated_nodes(i).get_ref_id());
      else if (w == IMP_ELEMENTS)
        for (int i = 1; i <= me->generated_elements.GetSize(); ++i)
          list.SetAtGrow(list.GetSize(), me->generated_elements(i).get_ref_id());
    }
  }
  std::vector<int> groups;
  // Tells "no FROM or AT given" from "given, but no known group matched". The first means all
  // groups; the second leaves groups empty and imports no nodes.
  bool collected = false;
  for (;;) {
    const int w = keyword(kImportWords);
    if (w < 0) return;
    if (w == IMP_FROM || w == IMP_AT) {
      read_group_interval(model, groups);
      collected = true;
    } else if (w == IMP_NODES) {
      std::vector<int> from = groups;
      if (!collected)
        for (int i = 1; i <= model.element_groups.GetSize(); ++i) from.push_back(i);
      for (int gi : from) {
        ZKElementGroup& group = model.element_groups(gi);
        for (int e = 1; e <= group.elements.GetSize(); ++e) {
          ZKElement& el = group.elements(e);
          for (int n = 1; n <= el.incidences.GetSize(); ++n) {
            const int ref = el.incidences(n).get_ref_id();
            // A reference id of 0 is left out, so unset incidences do not enter the list.
            if (ref != 0) list.SetAtGrow(list.GetSize(), ref);
          }
        }
      }
      // Neighbouring elements share nodes, so the ids are sorted and made unique. This covers the
      // whole list, earlier items included: a list 9 4 that gains 4 7 becomes 4 7 9.
      std::vector<int> v = items_of(list);
      std::sort(v.begin(), v.end());
      v.erase(std::unique(v.begin(), v.end()), v.end());
      assign(list, v);
    }
  }
}

}  // namespace

void ZKFEModelGenerate::read_list() {
  ZKFEModel& model = current_model();
  Command c;
  c.name = read_name();
  c.last_name = c.name;
  // The list exists and is published before any item is read, so a command with just a name makes
  // an empty list.
  IdList* list = &find_or_create_list<IdList>(model, c.name, c.index);
  for (;;) {
    const int k = keyword(kSelectionItems);
    if (k < 0) return;
    switch (k) {
      case IT_RENAME: rename_list<IdList>(model, c); break;
      case IT_FROM:
      case IT_AT: read_interval<int>(*list); break;
      case IT_INSERT:
      case IT_INCLUDE:
        if (IdList* src = required_list<IdList>(model, c, read_name())) insert_items(*list, items_of(*src), c.skip_duplicates);
        break;
      case IT_REMOVE:
        remove_list<IdList>(model, *this, c);
        return;  // the list is gone: the command ends here
      case IT_EXCLUDE:
        if (IdList* src = required_list<IdList>(model, c, read_name())) exclude_items(*list, items_of(*src));
        break;
      case IT_LIST: read_numbers<int>(*list); break;
      case IT_GENERATE: {
        int at = 0;
        // Searches by the last quoted name, which need not be the current list: after INSERT "B"
        // it is B. at stays 0 if there is no such definition, and one is then appended.
        for (int i = 1; i <= selections.GetSize() && at == 0; ++i)
          if (selections(i).name == c.last_name) at = i;
        if (at == 0) {
          ZKSelection fresh;
          fresh.name = c.last_name;
          selections.SetAtGrowC(selections.GetSize(), fresh);
          // SetAtGrowC takes a 0-based place, so after the append the new size is the 1-based
          // position of the new entry.
          at = selections.GetSize();
        }
        // Must be set before read() runs, and again at each GENERATE, since RENAME may have moved
        // the current list to another index.
        selections(at).list_index = -c.index;
        // A clause that fails leaves what the clauses before it set.
        selections(at).read();
        break;
      }
      case IT_REVERSE: {
        std::vector<int> v = items_of(*list);
        std::reverse(v.begin(), v.end());
        assign(*list, v);
        break;
      }
      case IT_ACTIVE: set_activity(model, *list, 1); break;
      case IT_INACTIVE: set_activity(model, *list, 0); break;
      case IT_CT_ACTIVE: set_activity(model, *list, 4); break;
      case IT_CT_REDUCED: set_activity(model, *list, 8); break;
      case IT_ELEMENT_CONSTRUCT_TIME: {
        double time = 0.0;
        if ((zkinp >> time).fail()) syntax_error();
        // The time comes before the group in the input: "ELEMENT_CONSTRUCT_TIME 2.5 GROUP 3".
        ZKElementGroup& group = model.element_groups(read_group(model));
        for (int i = 1; i <= list->GetSize(); ++i)
          if (const int e = element_position(group, (*list)(i))) group.elements(e).set_construction_time(time);
        break;
      }
      case IT_DELETE: delete_entities(model, *list, c.enforced); break;
      case IT_ENFORCED: c.enforced = true; break;
      case IT_SEPARATE: {
        // Two names are required and a third is optional. The braces fix the evaluation order from
        // left to right, so the names keep their input order.
        std::vector<CString> names{read_name(), read_name()};
        CString third;
        if (zkinp.read_quotation(third) >= 0) names.push_back(third);
        c.last_name = names.back();
        // Copied before the targets are cleared, because the current list may be one of them.
        const std::vector<int> v = items_of(*list);
        std::vector<IdList*> targets;
        for (const CString& n : names) {
          int at = 0;
          // All targets are resolved before any is emptied, so a name of the wrong kind raises 501
          // while the old items are still there.
          targets.push_back(&find_or_create_list<IdList>(model, n, at));
        }
        for (IdList* t : targets) t->RemoveAll();
        // A trailing incomplete group is dealt out like the others, from the first list on.
        for (std::size_t i = 0; i < v.size(); ++i) {
          // Deals the items out in turn: 1 2 3 4 5 over A and B gives A 1 3 5 and B 2 4.
          IdList* t = targets[i % targets.size()];
          t->SetAtGrow(t->GetSize(), v[i]);
        }
        break;
      }
      case IT_COMBINE: {
        CString first;
        const bool has_first = zkinp.read_quotation(first) >= 0;
        if (!has_first && !c.soft) syntax_error();
        std::vector<CString> names;
        if (has_first) names.push_back(first);
        names.push_back(read_name());
        CString third;
        if (zkinp.read_quotation(third) >= 0) names.push_back(third);
        std::vector<std::vector<int>> sources;
        for (const CString& n : names)
          if (IdList* src = required_list<IdList>(model, c, n)) sources.push_back(items_of(*src));
        // In soft mode a missing source leaves the current list as it is instead of combining the
        // rest.
        if (!has_first || sources.size() != names.size()) break;
        // Takes one item from each source in turn and stops with the shortest: 1 2 3 with 10 20
        // gives 1 10 2 20, and the 3 is dropped.
        std::size_t shortest = sources[0].size();
        for (const auto& s : sources) shortest = std::min(shortest, s.size());
        std::vector<int> v;
        for (std::size_t i = 0; i < shortest; ++i)
          for (const auto& s : sources) v.push_back(s[i]);
        assign(*list, v);
        break;
      }
      case IT_CLEAR: list->RemoveAll(); break;
      case IT_CONNECT: {
        IdList* src = required_list<IdList>(model, c, read_name());
        if (src == nullptr) break;
        const std::vector<int> a = items_of(*list), b = items_of(*src);
        std::vector<int> joined;
        bool met = false;
        // Looks for the last item of the list that also occurs in the source, and joins there: 1 2
        // 3 4 with 9 3 5 6 meets at 3 and gives 1 2 3 5 6. The shared item appears once; 4 and 9
        // fall away. The cast to int makes an empty list start at -1, so the loop is skipped.
        for (int i = static_cast<int>(a.size()) - 1; i >= 0 && !met; --i) {
          for (std::size_t j = 0; j < b.size() && !met; ++j) {
            if (a[i] != b[j]) continue;
            joined.assign(a.begin(), a.begin() + i + 1);
            joined.insert(joined.end(), b.begin() + static_cast<long>(j) + 1, b.end());
            met = true;
          }
        }
        // With no common item the source is simply appended.
        if (!met) {
          joined = a;
          joined.insert(joined.end(), b.begin(), b.end());
        }
        assign(*list, joined);
        break;
      }
      case IT_SOFT: c.soft = true; break;
      case IT_FORCE: c.soft = false; break;
      case IT_REMOVE_DUPLICATES: remove_duplicates(*list, [](int x, int y) { return x == y; }); break;
      case IT_KEEP_DUPLICATES: c.skip_duplicates = false; break;
      case IT_SKIP_DUPLICATES: c.skip_duplicates = true; break;
      case IT_IMPORT: import_items(model, *this, *list); break;
      default: break;
    }
    // RENAME moves the current list; every item works on the list of the current name.
    int at = 0;
    // Items may rename lists or add new ones to the heap, so both the pointer and c.index are
    // renewed here before the next item uses them.
    list = find_list<IdList>(model, c.name, at);
    if (list == nullptr) return;
    c.index = at;
  }
}

// Follows the same steps as read_list with fewer items. Names come from the same heap, so a name
// already held by an integer list raises 501 here.
void ZKFEModelGenerate::read_list_real() {
  ZKFEModel& model = current_model();
  Command c;
  c.name = read_name();
  c.last_name = c.name;
  RealList* list = &find_or_create_list<RealList>(model, c.name, c.index);
  for (;;) {
    const int k = keyword(kSelectionRealItems);
    if (k < 0) return;
    switch (k) {
      case RIT_RENAME: rename_list<RealList>(model, c); break;
      case RIT_FROM:
      case RIT_AT: read_interval<double>(*list); break;
      case RIT_INSERT:
      case RIT_INCLUDE:
        // Skipping is fixed on, as this command has no item to switch it. The test is exact
        // equality, not the tolerance of REMOVE_DUPLICATES.
        if (RealList* src = required_list<RealList>(model, c, read_name())) insert_items(*list, items_of(*src), true);
        break;
      case RIT_REMOVE:
        remove_list<RealList>(model, *this, c);
        return;  // the list is gone: the command ends here
      case RIT_EXCLUDE:
        // The source is an integer list. Its values are converted to double and compared exactly,
        // so 2 removes one 2.0 and leaves 2.5.
        if (IdList* src = required_list<IdList>(model, c, read_name())) {
          std::vector<double> values;
          for (int x : items_of(*src)) values.push_back(static_cast<double>(x));
          exclude_items(*list, values);
        }
        break;
      case RIT_LIST: read_numbers<double>(*list); break;
      case RIT_CLEAR: list->RemoveAll(); break;
      case RIT_SOFT: c.soft = true; break;
      case RIT_FORCE: c.soft = false; break;
      case RIT_REMOVE_DUPLICATES:
        // Computed reals can differ in their last digits, so is_equal decides instead of ==; of
        // the values it takes as equal, the first is kept.
        remove_duplicates(*list, [](double x, double y) {
          return is_equal(x, y, 2.2250738585072014e-303, 2.220446049250313e-13);
        });
        break;
      default: break;
    }
    int at = 0;
    list = find_list<RealList>(model, c.name, at);
    if (list == nullptr) return;
    c.index = at;
  }
}
