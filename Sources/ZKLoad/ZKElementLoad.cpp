// ZKElementLoad: copying, archive, input, check and data items.
#include "ZKLoad/ZKElementLoad.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Reads, archives, checks and lists the data of one element load: a group range, an element range
// within the start group, a constant, coefficients and functions for x, y and z, and some flags.
// The read method fills the fields from zkinp, working one keyword ahead, and check tests the
// resulting ids against a model, throwing at the first bad one. The item methods show sixteen of
// the fields under 1-based numbers, so their tables and item_ptr must agree. Serialize also
// accepts older archive versions, which fixes the order of its fields.
ZK_IMPLEMENT_OBJECT(ZKElementLoad, ZKLoad, 7)

ZKElementLoad::ZKElementLoad(const ZKElementLoad& src) : ZKLoad(src) { *this = src; }

// The copy constructor runs through here as well, so a new field has to be added to this list to
// be copied at all. The scratch member is left out because item_ptr refills it before handing it
// out.
ZKElementLoad& ZKElementLoad::operator=(const ZKElementLoad& src) {
  if (&src == this) return *this;
  ZKLoad::operator=(src);
  group_id_from = src.group_id_from;
  group_id_to = src.group_id_to;
  group_step = src.group_step;
  element_id_from = src.element_id_from;
  element_id_to = src.element_id_to;
  element_step = src.element_step;
  group_list_name = src.group_list_name;
  element_list_name = src.element_list_name;
  constant = src.constant;
  coeff_x = src.coeff_x;
  coeff_y = src.coeff_y;
  coeff_z = src.coeff_z;
  function_x = src.function_x;
  function_y = src.function_y;
  function_z = src.function_z;
  local = src.local;
  inside_step_only = src.inside_step_only;
  consider_construction_time = src.consider_construction_time;
  return *this;
}

// The reading half must follow the order of the writing half exactly, with each later field
// guarded by the version that brought it in. The element ids come last, after the block that
// version 1 archives do not have.
void ZKElementLoad::Serialize(CArchive& ar) {
  ZKLoad::Serialize(ar);
  if (ar.IsStoring()) {
    group_id_from.Serialize(ar);
    group_id_to.Serialize(ar);
    ar << group_step << group_list_name << element_list_name << constant << coeff_x << coeff_y << coeff_z;
    function_x.Serialize(ar);
    function_y.Serialize(ar);
    function_z.Serialize(ar);
    ar << local << inside_step_only << consider_construction_time;
    element_id_from.Serialize(ar);
    element_id_to.Serialize(ar);
    ar << element_step;
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  group_id_from.Serialize(ar);
  if (v >= 4) {
    group_id_to.Serialize(ar);
    ar >> group_step;
  } else {
    // Before version 4 an archive held one group id, which becomes a range of one: group 7 reads
    // as 7 to 7 with step 1. The element id below is treated the same way.
    group_id_to = group_id_from;
    group_step = 1;
  }
  if (v >= 2) {
    // The group list name stands ahead of the element list name in the stream, so its version test
    // has to come before the shared reads.
    if (v >= 5)
      ar >> group_list_name;
    else
      group_list_name.Empty();
    ar >> element_list_name >> constant >> coeff_x >> coeff_y >> coeff_z;
    if (v >= 7) {
      function_x.Serialize(ar);
      function_y.Serialize(ar);
      function_z.Serialize(ar);
    } else {
      function_x.attach_id(0);
      function_y.attach_id(0);
      function_z.attach_id(0);
    }
    local = 0;
    inside_step_only = consider_construction_time = 0;
    if (v >= 3) ar >> local;
    if (v >= 6) ar >> inside_step_only >> consider_construction_time;
  }
  element_id_from.Serialize(ar);
  if (v >= 4) {
    element_id_to.Serialize(ar);
    ar >> element_step;
  } else {
    element_id_to = element_id_from;
    element_step = 1;
  }
}

namespace {

constexpr int kKeywords = static_cast<int>(std::size(ZK_ELEMENT_LOAD_KEYWORDS));
// The values are indexes into ZK_ELEMENT_LOAD_KEYWORDS, as read_keyword returns them. Changing the
// order of the table or of this list alone would send input to the wrong field.
enum Keyword {
  K_GROUP, K_ELEMENT, K_SELECTION, K_CONST, K_COEFF_X, K_COEFF_Y, K_COEFF_Z, K_FNC_X, K_FNC_Y, K_FNC_Z,
  K_LOCAL, K_GLOBAL, K_INSIDE, K_CONSIDER
};

// The sources the input and check errors name.
constexpr const char* kReadSource = "Sources/ZKLoad/ZKElementLoad_Misc";
constexpr const char* kCheckSource = "Sources/ZKLoad/check(ZKElementLoad)";

// Input errors carry the stream they arose in; check_error below has no stream to give, since it
// runs on a model and not on input.
template <class... A>
[[noreturn]] void input_error(ZKIStream& in, int number, const A&... args) {
  throw zk_make_exception_in<ZKInpFExc>(in, __LINE__, kReadSource, __TIMESTAMP__, ZKInpFExc::zk_module, number,
                                        args...);
}

template <class... A>
[[noreturn]] void check_error(int number, const A&... args) {
  throw zk_make_exception<ZKFEModelExc>(__LINE__, kCheckSource, __TIMESTAMP__, ZKFEModelExc::zk_module, number,
                                        args...);
}

[[noreturn]] void syntax_error(ZKIStream& in) { input_error(in, 501); }

// Any result outside the table becomes -1, which read takes as the end of this load's data.
int keyword(ZKIStream& in) {
  const int k = in.read_keyword(kKeywords, ZK_ELEMENT_LOAD_KEYWORDS);
  return k >= 0 && k < kKeywords ? k : -1;
}

// Returns 0 for TO and 1 for BY, the two words read_range looks for, and -1 for anything else.
int range_keyword(ZKIStream& in) {
  const int k = in.read_keyword(2, ZK_ELEMENT_LOAD_RANGE_KEYWORDS);
  return k == 0 || k == 1 ? k : -1;
}

int read_int(ZKIStream& in) {
  int v = 0;
  if ((in >> v).fail()) syntax_error(in);
  return v;
}

// A step below 1 would make the iteration stand still or run backwards.
int read_step(ZKIStream& in) {
  // Input such as BY 0 or BY -2 ends here with error 503, which quotes the number.
  const int v = read_int(in);
  if (v < 1) input_error(in, 503, zkint_to_zkstring(v, 0));
  return v;
}

// "TO" n ["BY" s], or anything else: the range is the one id with step 1 (a BY here is
// taken without its number).
template <class ID, class SET_TO>
void read_range(ZKIStream& in, ID& from, ID& to, int32_t& step, SET_TO set_to) {
  if (range_keyword(in) != 0) {
    to = from;
    step = 1;
    return;
  }
  // The caller's set_to stores the end id, because a group id needs only the number while an
  // element id also needs its group. With the input "5 TO 11 BY 2" the range becomes from 5, to
  // 11, step 2.
  set_to(read_int(in));
  if (range_keyword(in) == 1) step = read_step(in);
}

}  // namespace

// Each pass handles the item whose keyword is already in k and then fetches the next one. Reading
// stops with 1 at the first word that is no keyword of this load; malformed numbers or names throw
// instead.
int ZKElementLoad::read() {
  ZKIStream& in = zkinp;
  ZKFEModel* model = FE_Model_Ptr.get();
  int k = keyword(in);
  for (;;) {
    if (k < 0) return 1;
    switch (k) {
      case K_GROUP: {
        if (keyword(in) == K_SELECTION) {
          group_list_name.Empty();
          if (in.read_quotation(group_list_name) < 0) syntax_error(in);
          group_id_from.attach_id(0);
          AB_UM<int, int>* list = nullptr;
          // The start group becomes the first entry of the named list. Without a model, a matching
          // list or an entry in it, the id stays 0 and only the name is kept.
          if (model != nullptr && !group_list_name.IsEmpty()) {
            int index = 0;
            list = dynamic_cast<AB_UM<int, int>*>(
                get_object_ptr(*zk_named_selections(model), group_list_name.GetString(), index, -1, 0));
          }
          if (list != nullptr && list->GetSize() > 0) group_id_from.set_ref_id((*list)(1), -1);
        } else {
          group_id_from.set_ref_id(read_int(in), -1);
          read_range(in, group_id_from, group_id_to, group_step, [&](int id) { group_id_to.set_ref_id(id, -1); });
        }
        // ELEMENT belongs to the GROUP item, so it is looked for here. Any other keyword has now
        // been taken from the input and must reach the switch through k; the fetch at the loop's
        // end would overwrite it.
        k = keyword(in);
        if (k != K_ELEMENT) continue;  // another keyword is the next item
        if (keyword(in) == K_SELECTION) {
          element_list_name.Empty();
          if (in.read_quotation(element_list_name) < 0) syntax_error(in);
          // With an element selection the name says which elements are meant, so the element
          // number is 0; the group goes along when it is known.
          if (static_cast<int>(group_id_from) > 0)
            element_id_from.set_ref_id(0, group_id_from, -1);
          else
            element_id_from.attach_id(0, 0);
        } else {
          const int id = read_int(in);
          // An element number has meaning only inside a group, so a GROUP item that gave no
          // positive group id cannot be followed by one.
          if (static_cast<int>(group_id_from) <= 0) input_error(in, 523);
          element_id_from.set_ref_id(id, group_id_from, -1);
          read_range(in, element_id_from, element_id_to, element_step,
                     [&](int e) { element_id_to.set_ref_id(e, group_id_from, -1); });
        }
        break;
      }
      // These two are consumed inside the GROUP item; met on their own, they end the reading.
      case K_ELEMENT:
      case K_SELECTION: return 1;
      case K_CONST:
      case K_COEFF_X:
      case K_COEFF_Y:
      case K_COEFF_Z: {
        // The reference picks the target field, so one read and one error test serve all four
        // keywords.
        double& c = k == K_CONST ? constant : k == K_COEFF_X ? coeff_x : k == K_COEFF_Y ? coeff_y : coeff_z;
        if ((in >> c).fail()) syntax_error(in);
        break;
      }
      case K_FNC_X:
      case K_FNC_Y:
      case K_FNC_Z: {
        SId<int, int, ZKFunction>& f = k == K_FNC_X ? function_x : k == K_FNC_Y ? function_y : function_z;
        f.set_ref_id(read_int(in), -1);
        break;
      }
      case K_LOCAL: local = 1; break;
      case K_GLOBAL: local = 0; break;
      case K_INSIDE: inside_step_only = 1; break;
      // Only K_CONSIDER gets here, since keyword returns nothing beyond the table. A new keyword
      // without its own case would set this flag too.
      default: consider_construction_time = 1; break;
    }
    k = keyword(in);
  }
}

// An object of this class adds no right-hand-side records by this route: the call always throws.
void ZKElementLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

void ZKElementLoad::check(ZKFEModel* model, ZKLoadCase* case_of_load) {
  const int N = model->element_groups.GetSize();
  // A group counts as defined when its entry carries its own index as id; being within the array
  // is not enough. Zero and negative ids fail too, so the callers test for 0, which means not
  // given, beforehand.
  auto defined_group = [&](int g) { return g >= 1 && g <= N && static_cast<int>(model->element_groups(g).group_id) == g; };
  auto group_text = [&](const SId<int, int, ZKElementGroup>& g) {
    return mapped_zkint_to_zkstring(std::abs(static_cast<int>(g)), model->element_groups_smart_ids_map, 0);
  };
  const int from = static_cast<int>(group_id_from), to = static_cast<int>(group_id_to);
  if (from != 0 && !defined_group(from))
    check_error(301, "group_id_from", group_text(group_id_from), label(model, case_of_load));
  if (to != 0 && !defined_group(to))
    check_error(301, "group_id_to", group_text(group_id_to), label(model, case_of_load));
  // Without a start group there is no element list to test the element ids against.
  if (from == 0) return;
  ZKElementGroup& group = model->element_groups(from);
  const int n = group.elements.GetSize();
  // Both ends are looked up in the start group, because read resolves both of them with
  // group_id_from.
  for (const auto& [e, what] : {std::pair{&element_id_from, "element_id_from"}, std::pair{&element_id_to, "element_id_to"}}) {
    const int i = static_cast<int>(*e);
    // A placeholder (an element only referred to) is no element of the group.
    if (i != 0 && (i < 1 || i > n || static_cast<int>(group.elements(i).element_id) <= 0))
      check_error(301, what, mapped_zkint_to_zkstring(std::abs(i), group.elements_map, 0), label(model, case_of_load));
  }
}

CString ZKElementLoad::description() const { return CString("Current element load: "); }

int ZKElementLoad::type_of_items() const { return 7; }

// This count must match the two tables below and the cases of item_ptr. The flags inside_step_only
// and consider_construction_time have no item.
int ZKElementLoad::number_of_items() const { return 16; }

namespace {

constexpr const char* kItemLabels[16] = {"GFrom",   "Gr.To",    "Gr.By",    "EFrom",          "El.To",
                                         "El.By",   "Group list name", "Elem. list name", "Const.",
                                         "Coeff. X", "Coeff. Y", "Coeff. Z", "FnXId",          "FnYId",
                                         "FnZId",   "Local"};
// Each code must fit what item_ptr points to for the same item: 2 for the two list names, 5 for
// the constant and coefficients, 3 for ids, steps and the local flag.
constexpr int kItemTypes[16] = {3, 3, 3, 3, 3, 3, 2, 2, 5, 5, 5, 5, 3, 3, 3, 3};

}  // namespace

CString ZKElementLoad::item_label(int item) const {
  return item >= 1 && item <= 16 ? CString(kItemLabels[item - 1]) : CString("Unknown");
}

int ZKElementLoad::item_type(int item) const { return item >= 1 && item <= 16 ? kItemTypes[item - 1] : 0; }

CString ZKElementLoad::item_units(int item) const {
  // Items 10 to 12 are the coefficients, given per unit of length: with a length unit named mm the
  // text is "1/mm", and without a model just "1/".
  if (item >= 10 && item <= 12) {
    ZKFEModel* model = FE_Model_Ptr.get();
    return CString("1/") + (model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString());
  }
  return CString("None");
}

// Ids are stored in a resolved form, so their items return a copy of the user's number, while the
// others point straight at the field.
void* ZKElementLoad::item_ptr(int item) const {
  auto* self = const_cast<ZKElementLoad*>(this);
  auto user_id = [self](int v) -> void* {
    // All id items share this one int: asking for item 4 after item 1 changes what the first
    // pointer shows. Use the value before the next call; writing through the pointer does not
    // reach the id.
    self->scratch = v;
    return &self->scratch;
  };
  switch (item) {
    case 1: return user_id(group_id_from.get_ref_id());
    case 2: return user_id(group_id_to.get_ref_id());
    case 3: return &self->group_step;
    case 4: return user_id(element_id_from.get_ref_id());
    case 5: return user_id(element_id_to.get_ref_id());
    case 6: return &self->element_step;
    case 7: return &self->group_list_name;
    case 8: return &self->element_list_name;
    case 9: return &self->constant;
    case 10: return &self->coeff_x;
    case 11: return &self->coeff_y;
    case 12: return &self->coeff_z;
    case 13: return user_id(function_x.get_ref_id());
    case 14: return user_id(function_y.get_ref_id());
    case 15: return user_id(function_z.get_ref_id());
    case 16: return &self->local;
    default: return nullptr;
  }
}
