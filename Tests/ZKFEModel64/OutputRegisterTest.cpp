// The output register: registration with its derived items, look-ups by (label,
// location) and by pattern, colliding keys, removal, archive and copies, and the
// model's global items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKLinkedDataAttr.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKRaised.h"

namespace {

// The number the model's constructor registers.
// The global items, then the series items of the two convergence requests.
constexpr int kGlobalItems = 23;

// The register's look-ups by number take this unsigned form; checks against an item's own
// get_loc_type() cast it back to int.
unsigned int loc(const char* name) {
  return static_cast<unsigned int>(ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, name, 0));
}

// An item of any location with given codes.
ZKDataAttr* item(const char* label, const char* location, int interpolateable, unsigned int format) {
  // The std::string copy makes the comparisons below compare text, not pointers. The caller
  // receives a bare new pointer: most tests pass it on to register_data, and a test that needs it
  // just as a pattern deletes it itself.
  const std::string l = location;
  const CString name(label);
  // Three locations have item classes of their own, chosen here by name. The class matters to the
  // tests that compare runtime classes or cast the item.
  if (l == "NODES") return new ZKNodalDataAttr(name, 0, 0, interpolateable, format, 0);
  if (l == "ELEMENT_NODES") return new ZKElemNodalDataAttr(name, 0, 0, interpolateable, format);
  // Items at integration points carry identification 5, unlike the 0 of the other branches. The
  // principal-value and accessor tests rely on that number.
  if (l == "ELEMENT_IPS")
    return new ZKElemIntPointDataAttr(name, ZKDataAttr::Identification(5), ZKDataAttr::PostProcessingFlag(0),
                                      interpolateable, format);
  // Locations without a class of their own, such as OUTPUT_DATA, go to the general class, which
  // takes the location by name.
  return new ZKOutputDataAttr(label, 0, 0, interpolateable, format, location, 0);
}

using zk_test::Raised;
using zk_test::raised_by;

// Each test starts from a newly built model, so its first own item gets id kGlobalItems + 1 = 24.
class OutputRegisterTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model = std::make_unique<ZKFEModel>();
  // The reference is bound once, to the register of the model built above. A test that replaces
  // the model must take a new reference from the new one, because this one then refers to a
  // destroyed register.
  ZKOutputRegister& reg = model->output_register;

  // The local id starts at -1, so each call asks for a new entry, even for a label and location
  // already registered. The result is the id of the item itself; its derived items take the ids
  // that follow.
  int add(ZKDataAttr* a, int derive = 1) {
    int id = -1;
    return reg.register_data(a, id, nullptr, nullptr, derive);
  }
};

TEST_F(OutputRegisterTest, TheModelRegistersItsGlobalItemsInOrder) {
  struct Global {
    const char* label;
    const char* location;
  };
  // Table position k stands for id k + 1, so the order is part of the check, and other tests fetch
  // STEP_CONVERGENCE as entry 9. LOAD_CASES_CONTRIBUTION and its USER_ form occur twice, at
  // different locations, so a look-up by label alone could not tell them apart.
  const Global expected[kGlobalItems] = {
      {"CURRENT_OUTPUT_DATA_ATTRIBUTES", "OUTPUT_DATA"}, {"FEMODEL_CHARACTERISTICS", "GLOBAL"},
      {"TASK_NAME", "GLOBAL"},                           {"TASK_TITLE", "GLOBAL"},
      {"SOLUTION_CHARACTERISTICS", "GLOBAL"},            {"ARC_LENGTH_PARAMS", "GLOBAL"},
      {"LINE_SEARCH_PARAMS", "GLOBAL"},                  {"CONVERGENCE_CRITERIA", "GLOBAL"},
      {"STEP_CONVERGENCE", "GLOBAL"},                    {"CURRENT_MONITOR_REQUESTS", "OUTPUT_DATA"},
      {"CURRENT_LHS_BC", "OUTPUT_DATA"},                 {"CURRENT_LHS_BC_SHORT", "OUTPUT_DATA"},
      {"CURRENT_LHS_BC_SORTED", "OUTPUT_DATA"},          {"CURRENT_RHS_BC", "OUTPUT_DATA"},
      {"SMART_IDS_MAP_INFO", "OUTPUT_DATA"},             {"LOAD_CASES_CONTRIBUTION", "OUTPUT_DATA"},
      {"USER_LOAD_CASES_CONTRIBUTION", "OUTPUT_DATA"},   {"LOAD_CASES_CONTRIBUTION", "LOAD_CASES"},
      {"USER_LOAD_CASES_CONTRIBUTION", "LOAD_CASES"},    {"FATIGUE_DATA", "GLOBAL"},
      {"PROBLEM_SUMMARY", "OUTPUT_DATA"},
      {"MONITOR_SET_1_CONVERGENCEMONITOR", "OUTPUT_DATA"},  {"MONITOR_SET_2_CONVERGENCEMONITORINSTEP", "OUTPUT_DATA"}};
  // The test stops here on a different size, because the loop below reads the entries by id up to
  // this count.
  ASSERT_EQ(reg.GetSize(), kGlobalItems);
  for (int i = 1; i <= kGlobalItems; ++i) {
    const Global& g = expected[i - 1];
    // The key look-up, the label by id and the id held in the item have to agree for each entry.
    EXPECT_EQ(reg.find_data_attr(g.label, g.location, -1, 0), i) << g.label << " at " << g.location;
    EXPECT_EQ(reg.label(i), g.label);
    EXPECT_EQ(reg.data_attr(i)->get_data_id(), i);
  }
  // The convergence record was reset with eight criteria: 5 statistics + 8 zeros.
  auto* convergence = dynamic_cast<ZKData_STEP_CONVERGENCE*>(reg.data_attr(9));
  // The cast gives null if entry 9 is of another class, and the next check would dereference it.
  ASSERT_NE(convergence, nullptr);
  EXPECT_EQ(convergence->values.GetSize(), 13);
  // A second model has its own register with the same items once.
  ZKFEModel second;
  EXPECT_EQ(second.output_register.GetSize(), kGlobalItems);
}

TEST_F(OutputRegisterTest, RegisteringAppendsAndBothLookupFormsFindIt) {
  const int id = add(item("DISPLACEMENTS", "NODES", 0, 2));
  EXPECT_EQ(id, kGlobalItems + 1);
  EXPECT_EQ(reg.GetSize(), kGlobalItems + 1);
  EXPECT_EQ(reg.data_attr(id)->get_data_id(), id);
  // The entry's note is the item's label, which is also what pattern searches read. The hash note
  // is made from the name alone; the location enters in the combined key.
  EXPECT_EQ(reg(id).data_note(), "DISPLACEMENTS");
  EXPECT_EQ(reg(id).get_hash_note(), ZKOutputRegister::hash_name("DISPLACEMENTS"));
  EXPECT_EQ(reg.find_data_attr("DISPLACEMENTS", "NODES", -1, 0), id);
  EXPECT_EQ(reg.find_data_attr("DISPLACEMENTS", loc("NODES"), -1), id);
  // ELEMENTS is a known location, so a pair that is not registered answers -1. An unknown location
  // name raises an assertion instead.
  EXPECT_EQ(reg.find_data_attr("DISPLACEMENTS", "ELEMENTS", -1, 0), -1);
  // Labels are compared with case, unlike the prefixes of selection lists.
  EXPECT_EQ(reg.find_data_attr("displacements", "NODES", -1, 0), -1);
}

TEST_F(OutputRegisterTest, AnIdOnEntryRegistersNothing) {
  int id = 5;
  // An id of 1 or more on entry means that the item already has an entry: the call hands back 5
  // and adds neither the item nor its linked one.
  EXPECT_EQ(reg.register_data(item("X", "NODES", 0, 1), id, item("Y", "NODES", 0, 1), nullptr, 1), 5);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(reg.GetSize(), kGlobalItems);
  EXPECT_EQ(reg.find_data_attr("X", "NODES", -1, 0), -1);
}

TEST_F(OutputRegisterTest, TheRegistrationIdiomMakesNoDuplicate) {
  int id = -1;
  for (int pass = 0; pass < 3; ++pass) {
    // The first pass finds nothing, leaves -1 and registers entry 24. The later passes arrive with
    // id 24, skip the look-up and make register_data return without adding.
    if (id < 1) id = reg.find_data_attr("REACTIONS", "NODES", -1, 0);
    reg.register_data(item("REACTIONS", "NODES", 0, 2), id, nullptr, nullptr, 1);
  }
  EXPECT_EQ(id, kGlobalItems + 1);
  EXPECT_EQ(reg.GetSize(), kGlobalItems + 1);
  // A second registration of the same pair adds an entry, but look-ups keep the first.
  const int second = add(item("REACTIONS", "NODES", 0, 2));
  EXPECT_EQ(second, kGlobalItems + 2);
  EXPECT_EQ(reg.find_data_attr("REACTIONS", "NODES", -1, 0), kGlobalItems + 1);
  // Building the keys again from the entries must also let the lower id win, or look-ups would
  // change their answer after a rebuild.
  reg.rebuild_registered_hash_data_attribs();
  EXPECT_EQ(reg.find_data_attr("REACTIONS", "NODES", -1, 0), kGlobalItems + 1);
}

TEST_F(OutputRegisterTest, AnUnknownLocationNameIsAnAssertion) {
  // The unary plus turns both lambdas into plain function pointers of one type, which the braced
  // list needs to deduce its element type. "NODE" lacks its last letter and "nodes" differs in
  // case, so location names must match exactly in both kinds of look-up.
  for (auto call : {+[](ZKOutputRegister& r) { r.find_data_attr("DISPLACEMENTS", "NODE", -1, 0); },
                    +[](ZKOutputRegister& r) { r.find_regex_data_attr("DISP", "nodes", 0, -1); }}) {
    const Raised r = raised_by([&] { call(reg); });
    EXPECT_EQ(r.number, 303);
    EXPECT_NE(r.text.find("Assertion error in expression: loc_type > 0"), std::string::npos) << r.text;
  }
}

TEST_F(OutputRegisterTest, CollidingKeysStayTwoItems) {
  // Both names have the same 64-bit FNV-1a hash (0x4eac0c95540867e4), so their keys
  // at one location are equal.
  const char* a = "8yn0iYCKYHlIj4-BwPqk";
  const char* b = "GReLUrM4wMqfg9yzV3KQ";
  const int t = static_cast<int>(loc("NODES"));
  // This is the precondition of the test: if the hash function changed and the keys differed, the
  // checks below would pass without exercising a collision.
  ASSERT_EQ(ZKOutputRegister::hash_data_attrib(a, t), ZKOutputRegister::hash_data_attrib(b, t));
  const int ia = add(item(a, "NODES", 0, 1));
  EXPECT_EQ(reg.find_data_attr(b, "NODES", -1, 0), -1);  // the key is there, the item is not
  // The equal key must not be taken for an equal item: the second name gets an entry of its own,
  // so a look-up has to compare the label after the key matches.
  const int ib = add(item(b, "NODES", 0, 1));
  EXPECT_NE(ia, ib);
  EXPECT_EQ(reg.find_data_attr(a, "NODES", -1, 0), ia);
  EXPECT_EQ(reg.find_data_attr(b, "NODES", -1, 0), ib);
  reg.rebuild_registered_hash_data_attribs();
  EXPECT_EQ(reg.find_data_attr(a, "NODES", -1, 0), ia);
  EXPECT_EQ(reg.find_data_attr(b, "NODES", -1, 0), ib);
  // Removing one leaves the other found, with its new id.
  EXPECT_EQ(reg.remove_data(a, loc("NODES"), -1), ia);
  EXPECT_EQ(reg.find_data_attr(a, "NODES", -1, 0), -1);
  // With a at 24 and b at 25, removing a moves b down to 24. The shared key must now lead to b
  // alone.
  EXPECT_EQ(reg.find_data_attr(b, "NODES", -1, 0), ib - 1);
}

// One registered entry as the derived-item cases expect it: label, location, class and
// parent (as an offset from the first new id; -1 none).
struct Entry {
  const char* label;
  const char* location;
  const CRuntimeClass* cls;
  int parent_offset;
};

// One registration and the full run of entries it must produce, in id order starting with the item
// itself. The fields from location to derive are passed to item() and register_data.
struct DerivedCase {
  const char* what;
  const char* location;
  int interpolateable;
  unsigned int format;
  int derive;
  std::vector<Entry> entries;
};

TEST_F(OutputRegisterTest, DerivedItemsFollowTheRegisteredItem) {
  // Runtime classes are compared by address below, so an entry must be of exactly the named class;
  // an object of a derived class would not match.
  const CRuntimeClass* ip_to_nodes = ZKData_IP_TO_NODES::GetThisClass();
  const CRuntimeClass* to_nodes = ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::GetThisClass();
  const CRuntimeClass* principal = ZKData_PRINCIPAL_VALUES::GetThisClass();
  const CRuntimeClass* ips = ZKElemIntPointDataAttr::GetThisClass();
  const CRuntimeClass* enodes = ZKElemNodalDataAttr::GetThisClass();
  const CRuntimeClass* nodes = ZKNodalDataAttr::GetThisClass();
  // Take the tensor at the integration points with first id 24. It yields 25 at element nodes
  // (parent 24) and 26 at nodes (parent 25). The principal items then come out from the innermost
  // level back: 27 with parent 26, 28 with parent 25, 29 with parent 24. Principal items depend on
  // format 3 and on derive, not on interpolateable, as the nodal tensor with 0 shows.
  const std::vector<DerivedCase> cases = {
      {"ip item: element-node and nodal items", "ELEMENT_IPS", 1, 1, 1,
       {{"S", "ELEMENT_IPS", ips, -1}, {"S", "ELEMENT_NODES", ip_to_nodes, 0}, {"S", "NODES", to_nodes, 1}}},
      {"ip item without derive", "ELEMENT_IPS", 1, 1, 0, {{"S", "ELEMENT_IPS", ips, -1}}},
      {"ip item not interpolateable", "ELEMENT_IPS", 0, 1, 1, {{"S", "ELEMENT_IPS", ips, -1}}},
      // Each tensor item gets its principal values after its own derived items.
      {"ip tensor",
       "ELEMENT_IPS",
       1,
       3,
       1,
       {{"S", "ELEMENT_IPS", ips, -1},
        {"S", "ELEMENT_NODES", ip_to_nodes, 0},
        {"S", "NODES", to_nodes, 1},
        {"PRINCIPAL_S", "NODES", principal, 2},
        {"PRINCIPAL_S", "ELEMENT_NODES", principal, 1},
        {"PRINCIPAL_S", "ELEMENT_IPS", principal, 0}}},
      {"element-node item", "ELEMENT_NODES", 1, 1, 1,
       {{"S", "ELEMENT_NODES", enodes, -1}, {"S", "NODES", to_nodes, 0}}},
      {"nodal tensor", "NODES", 0, 3, 1, {{"S", "NODES", nodes, -1}, {"PRINCIPAL_S", "NODES", principal, 0}}},
      {"nodal tensor without derive", "NODES", 0, 3, 0, {{"S", "NODES", nodes, -1}}},
  };
  for (const DerivedCase& c : cases) {
    // A new model per case restarts the numbering at 24 and removes the previous case's "S"
    // entries. It also destroys the register the fixture's reg refers to, so the loop works
    // through r.
    model = std::make_unique<ZKFEModel>();
    ZKOutputRegister& r = model->output_register;
    int id = -1;
    const int first = r.register_data(item("S", c.location, c.interpolateable, c.format), id, nullptr, nullptr,
                                      c.derive);
    ASSERT_EQ(first, kGlobalItems + 1) << c.what;
    // The size must match before the entries are read one by one; it also catches derived items
    // beyond the expected list.
    ASSERT_EQ(r.GetSize(), kGlobalItems + static_cast<int>(c.entries.size())) << c.what;
    for (size_t k = 0; k < c.entries.size(); ++k) {
      const Entry& e = c.entries[k];
      const int i = first + static_cast<int>(k);
      ZKDataAttr* a = r.data_attr(i);
      EXPECT_EQ(a->label(), e.label) << c.what << ", entry " << k;
      EXPECT_EQ(a->get_loc_type(), static_cast<int>(loc(e.location))) << c.what << ", entry " << k;
      EXPECT_EQ(a->GetRuntimeClass(), e.cls) << c.what << ", entry " << k;
      // The offset becomes a register id here: with first = 24, offset 1 means parent 25, and -1
      // stays -1 for an item without a parent.
      EXPECT_EQ(a->parent_data_type(), e.parent_offset < 0 ? -1 : first + e.parent_offset) << c.what << ", " << k;
      EXPECT_EQ(a->get_data_id(), i);
      EXPECT_EQ(r.find_data_attr(e.label, e.location, -1, 0), i) << c.what << ", entry " << k;
    }
  }
}

TEST_F(OutputRegisterTest, PrincipalValuesTakeTheParentsCodes) {
  // With interpolateable 0 there are no element-node or nodal items, so the principal item follows
  // directly at id + 1.
  const int id = add(item("STRAIN", "ELEMENT_IPS", 0, 3));
  auto* p = dynamic_cast<ZKData_PRINCIPAL_VALUES*>(reg.data_attr(id + 1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->label(), "PRINCIPAL_STRAIN");
  EXPECT_EQ(p->identification(), 26u);  // the parent's 5
  EXPECT_EQ(p->data_format(), 4u);
  // The format is kept both in the item and in its global values; both must read 4, though the
  // parent's is 3.
  EXPECT_EQ(p->global_values.data_format, 4);
  EXPECT_EQ(p->parent_data_type(), id);
}

TEST_F(OutputRegisterTest, PatternsAreSearchedInTheNotes) {
  const int s = add(item("STRESS", "NODES", 0, 3));  // s + 1: PRINCIPAL_STRESS
  // Format 2 derives nothing, so the entries are s, s + 1 for the principal values, d = s + 2, and
  // then the OUTPUT_DATA item at s + 3.
  const int d = add(item("DISPLACEMENTS", "NODES", 0, 2));
  add(item("STRESS", "OUTPUT_DATA", 0, 1));
  const unsigned int t = loc("NODES");
  // The third argument is the id after which the search starts, and the fourth is a hint, with -1
  // for none.
  EXPECT_EQ(reg.find_regex_data_attr("STRESS", "NODES", 0, -1), s);
  EXPECT_EQ(reg.find_regex_data_attr("STRESS", t, s, -1), s + 1);  // the pattern occurs in it
  EXPECT_EQ(reg.find_regex_data_attr("STRESS", t, s + 1, -1), -1);  // the OUTPUT_DATA one is elsewhere
  // Anchors apply to the whole note: PRINCIPAL_STRESS fails at ^, and s itself is not above the
  // start id.
  EXPECT_EQ(reg.find_regex_data_attr("^STRESS$", t, s, -1), -1);
  // "S" occurs in DISPLACEMENTS too, so the hint d is returned although s matches and comes first
  // in order.
  EXPECT_EQ(reg.find_regex_data_attr("S", t, 0, d), d);  // a matching hint above after wins
  EXPECT_EQ(reg.find_regex_data_attr("(?!PRINCIPAL)S.*S$", t, 0, -1), s);
  // Enumeration: after 0, then the last answer.
  std::vector<int> all;
  // Feeding the last answer back as the start id moves the search on by at least one entry, so the
  // walk ends at -1 and meets no entry twice.
  for (int i = reg.find_regex_data_attr("S", t, 0, -1); i > 0; i = reg.find_regex_data_attr("S", t, i, -1))
    all.push_back(i);
  EXPECT_EQ(all, (std::vector<int>{s, s + 1, d}));
}

// The compiled pattern is kept between calls: walks with two patterns taking turns, and a
// bad pattern between them, each still answer for their own pattern.
TEST_F(OutputRegisterTest, PatternsTakingTurnsAndABadOneAnswerEachForItsOwn) {
  const int s = add(item("STRESS", "NODES", 0, 3));  // s + 1: PRINCIPAL_STRESS
  const int d = add(item("DISPLACEMENTS", "NODES", 0, 2));
  const unsigned int t = loc("NODES");
  std::vector<int> stresses, displacements;
  for (int i = 0, j = 0;;) {
    // A walk that has ended holds -1 and is left alone, since it has no id to go on from. With s =
    // 24 the rounds give (24, 26), (25, -1) and (-1, -1), where the loop breaks.
    if (i >= 0) i = reg.find_regex_data_attr("STRESS", t, i, -1);
    if (j >= 0) j = reg.find_regex_data_attr("^DISP", t, j, -1);
    if (i > 0) stresses.push_back(i);
    if (j > 0) displacements.push_back(j);
    if (i < 0 && j < 0) break;
  }
  EXPECT_EQ(stresses, (std::vector<int>{s, s + 1}));
  EXPECT_EQ(displacements, (std::vector<int>{d}));

  // A good pattern runs first so that a compiled one is being kept when the bad one comes.
  EXPECT_EQ(reg.find_regex_data_attr("^DISP", t, 0, -1), d);
  // The open parenthesis is never closed, so the pattern cannot compile. That must surface as the
  // register's own assertion, number 303, and not as a bare library exception.
  const Raised bad = raised_by([&] { reg.find_regex_data_attr("(DISP", t, 0, -1); });
  EXPECT_EQ(bad.number, 303);
  EXPECT_NE(bad.text.find("regular expression"), std::string::npos) << bad.text;
  // The bad pattern raises again, and the one before it does not answer for the next.
  EXPECT_EQ(raised_by([&] { reg.find_regex_data_attr("(DISP", t, 0, -1); }).number, 303);
  EXPECT_EQ(reg.find_regex_data_attr("STRESS$", t, 0, -1), s);
}

TEST_F(OutputRegisterTest, SelectionListsAreFoundByPrefixWithoutCase) {
  // Of the four items two qualify: the RVALS item has another prefix, and the roof list is at
  // NODES instead of OUTPUT_DATA. The lower-case prefix of the last one still counts.
  const int a = add(item("SELECTION_IDS_walls", "OUTPUT_DATA", 0, 1));
  add(item("SELECTION_RVALS_x", "OUTPUT_DATA", 0, 1));
  add(item("SELECTION_IDS_roof", "NODES", 0, 1));
  const int b = add(item("selection_ids_floor", "OUTPUT_DATA", 0, 1));
  // The variable is a cursor, read and written by each call. It starts at 0, moves to the id found
  // and returns to 0 at the end, ready for another walk.
  int id = 0;
  EXPECT_EQ(reg.find_next_data_selection_id(id), a);
  EXPECT_EQ(reg.find_next_data_selection_id(id), b);
  EXPECT_EQ(reg.find_next_data_selection_id(id), 0);
  EXPECT_EQ(id, 0);
}

TEST_F(OutputRegisterTest, RemovalRenumbersTheEntriesAbove) {
  // Ten items of our own after the global ones: r + 1 .. r + 10.
  const int r = kGlobalItems;
  for (int k = 1; k <= 10; ++k) add(item(("N" + std::to_string(k)).c_str(), "NODES", 0, 1));
  const unsigned int t = loc("NODES");
  // N4 sits at r + 4 = 27. After its removal N5 moves from 28 to 27, and so on up to N10, which
  // moves from 33 to 32.
  EXPECT_EQ(reg.remove_data("N4", t, -1), r + 4);
  EXPECT_EQ(reg.GetSize(), r + 9);
  EXPECT_EQ(reg.find_data_attr("N4", t, -1), -1);
  for (int k = 5; k <= 10; ++k) {
    const int now = r + k - 1;
    // The keys and the ids stored in the items must both be renumbered; otherwise look-ups would
    // point one entry too high.
    EXPECT_EQ(reg.find_data_attr(("N" + std::to_string(k)).c_str(), t, -1), now) << k;
    EXPECT_EQ(reg.data_attr(now)->get_data_id(), now) << k;
  }
  // Removing an absent item answers -1, the same answer as for an item that may not be removed.
  EXPECT_EQ(reg.remove_data("N4", t, -1), -1);
}

TEST_F(OutputRegisterTest, AParentIsNotRemovedAndChildrenFollowARemoval) {
  add(item("FIRST", "NODES", 0, 1));
  const int s = add(item("S", "ELEMENT_NODES", 1, 1));  // s + 1: its nodal item
  const unsigned int enodes = loc("ELEMENT_NODES");
  // The nodal item names this entry as its parent, so the removal is refused with -1 and the size
  // stays as it was.
  EXPECT_EQ(reg.remove_data("S", enodes, -1), -1);
  EXPECT_EQ(reg.GetSize(), s + 1);
  // FIRST is 24, S is 25 and its nodal item 26. Removing FIRST shifts both down, so the child's
  // stored parent id has to go from 25 to 24 along with the entries.
  EXPECT_EQ(reg.remove_data("FIRST", loc("NODES"), -1), s - 1);
  EXPECT_EQ(reg.parent_data_type(s), s - 1);  // the nodal item now at s, its parent at s - 1
  EXPECT_EQ(reg.find_data_attr("S", enodes, -1), s - 1);
}

TEST_F(OutputRegisterTest, AccessorsOutsideTheRegister) {
  // Ids count from 1, so these are zero, a negative id and the one just past the end. The
  // accessors answer with neutral values instead of raising.
  for (int id : {0, -3, kGlobalItems + 1}) {
    EXPECT_EQ(reg.label(id), "Unknown") << id;
    EXPECT_EQ(reg.get_loc_label(id, 1), "Unknown") << id;
    EXPECT_EQ(reg.parent_data_type(id), -1) << id;
    EXPECT_EQ(reg.get_loc_type(id), 0u) << id;
    // Five numeric getters share one check: their sum is 0 when each of them answers 0.
    EXPECT_EQ(reg.data_format(id) + reg.get_loc_dim(id) + reg.identification(id) + reg.interpolateable(id) +
                  reg.post_processing_flag(id),
              0)
        << id;
  }
  const int s = add(item("S", "ELEMENT_IPS", 1, 3));
  EXPECT_EQ(reg.get_loc_dim(s), 3);
  EXPECT_EQ(reg.data_format(s), 3);
  EXPECT_EQ(reg.identification(s), 5);
  EXPECT_EQ(reg.interpolateable(s), 1);
  EXPECT_EQ(reg.get_loc_type(s), loc("ELEMENT_IPS"));
}

// The classes, labels, locations and parents of every entry, in order.
std::vector<std::string> describe(const ZKOutputRegister& r) {
  // The rows hold text and numbers, no pointers, so they stay comparable after the register has
  // changed, and two registers with separate items can give equal rows.
  std::vector<std::string> rows;
  for (int i = 1; i <= r.GetSize(); ++i) {
    const ZKDataAttr* a = r.data_attr(i);
    rows.push_back(std::string(a->GetRuntimeClass()->m_lpszClassName) + " " + a->label().GetString() + " @" +
                   std::to_string(a->get_loc_type()) + " <" + std::to_string(a->parent_data_type()) + "> #" +
                   std::to_string(a->get_data_id()));
  }
  return rows;
}

TEST_F(OutputRegisterTest, StoreThenLoadGivesTheSameItemsInOrder) {
  // The tensor brings in all three levels and their principal items, so parent ids are stored too.
  // The two names added next share one key, which tests that the loaded look-ups still tell them
  // apart.
  add(item("STRESS", "ELEMENT_IPS", 1, 3));
  add(item("8yn0iYCKYHlIj4-BwPqk", "NODES", 0, 1));
  add(item("GReLUrM4wMqfg9yzV3KQ", "NODES", 0, 1));
  reg.object_cache.SetSize(1, -1);
  reg.object_cache(1) = new AB_UM<int, int>;
  reg.object_cache(1).data_note("ElemNodesInGlobalNodesMap");
  const std::vector<std::string> before = describe(reg);

  for (int deep : {0, 1}) {
    // The flag is shared by all objects, so its value is kept and put back after the load;
    // otherwise later tests would run with this loop's setting.
    const int32_t saved = ZKObject::info_for_object;
    ZKObject::info_for_object = deep;
    const zk_test::Bytes bytes = zk_test::store(reg);
    ZKOutputRegister loaded;
    // The target starts with a cache of another size, so the result shows what the load did: one
    // object when the flag is set, none when it is 0.
    loaded.object_cache.SetSize(2, -1);
    zk_test::load(bytes, loaded);
    ZKObject::info_for_object = saved;

    EXPECT_EQ(describe(loaded), before) << "deep " << deep;
    EXPECT_EQ(loaded.object_cache.GetSize(), deep != 0 ? 1 : 0);
    for (int i = 1; i <= loaded.GetSize(); ++i) {
      const CString label = loaded.label(i);
      // The expected id is the source register's answer and not i itself, because a pair
      // registered twice is looked up as its first entry.
      const int first = reg.find_data_attr(label, reg.get_loc_type(i), -1);
      EXPECT_EQ(loaded.find_data_attr(label, loaded.get_loc_type(i), -1), first) << label.GetString();
      EXPECT_EQ(loaded(i).data_note(), reg(i).data_note());
    }
  }
}

TEST_F(OutputRegisterTest, CopiesAreDeepAndFindTheSameItems) {
  const int s = add(item("STRESS", "ELEMENT_IPS", 1, 3));
  ZKOutputRegister copy(reg);
  EXPECT_EQ(describe(copy), describe(reg));
  // Equal rows alone would also hold for shared items; different addresses show that the copy has
  // its own.
  EXPECT_NE(copy.data_attr(s), reg.data_attr(s));
  EXPECT_EQ(copy.find_data_attr("PRINCIPAL_STRESS", "NODES", -1, 0), reg.find_data_attr("PRINCIPAL_STRESS", "NODES", -1, 0));
  ZKOutputRegister assigned;
  assigned = reg;
  EXPECT_EQ(describe(assigned), describe(reg));
  EXPECT_EQ(assigned.find_data_attr("STRESS", "ELEMENT_IPS", -1, 0), s);
  // The model copies its register with it.
  ZKFEModel copied(*model);
  EXPECT_EQ(describe(copied.output_register), describe(reg));
}

TEST_F(OutputRegisterTest, ALinkedRegistrationMirrorsTheDerivedItems) {
  ZKFEModel other;  // the mirroring model; its register gets the linked items
  // Linked items resolve their source through the current model, so the source model is made
  // current before anything is registered or asked.
  FE_Model_Ptr.set(model.get());
  ZKOutputRegister& mirror = other.output_register;
  const int before = mirror.GetSize();
  ZKDataAttr* source = item("STRESS", "ELEMENT_IPS", 1, 1);
  // This item serves as the pattern for the linked one and stays unregistered, so it can be
  // deleted once the linked item has been constructed.
  ZKElemIntPointDataAttr* linked_source = dynamic_cast<ZKElemIntPointDataAttr*>(item("STRESS", "ELEMENT_IPS", 1, 1));
  auto* linked = new ZKLinkedDataAttr<ZKElemIntPointDataAttr>(linked_source, "LINK_", model.get(), 7);
  delete linked_source;
  int id = -1;
  // Given a linked item and its register, the call adds a linked counterpart there for each entry
  // it makes here, derived ones included, in the same order.
  reg.register_data(source, id, linked, &mirror, 1);
  // Source, element-node and nodal items here; their three linked items there.
  ASSERT_EQ(mirror.GetSize(), before + 3);
  const std::vector<const CRuntimeClass*> classes = {
      ZKLinkedDataAttr<ZKElemIntPointDataAttr>::GetThisClass(), ZKLinkedDataAttr<ZKData_IP_TO_NODES>::GetThisClass(),
      ZKLinkedDataAttr<ZKData_ELEMENT_NODES_TO_GLOBAL_NODES>::GetThisClass()};
  for (int k = 0; k < 3; ++k) {
    ZKDataAttr* l = mirror.data_attr(before + 1 + k);
    EXPECT_EQ(l->GetRuntimeClass(), classes[k]) << k;
    EXPECT_EQ(l->get_linked_data_id(), id + k) << k;
    EXPECT_EQ(l->get_data_id(), before + 1 + k) << k;
    EXPECT_EQ(l->get_model_id(), 7) << k;
    EXPECT_EQ(l->label(), "LINK_STRESS") << k;
    EXPECT_EQ(std::string(l->get_preffix_str()), "LINK_");
    // Asked from the other model, the ids are exchanged back after the question.
    FE_Model_Ptr.set(&other);
    EXPECT_EQ(l->label(), "LINK_STRESS");
    EXPECT_EQ(FE_Model_Ptr.get(), &other);
    EXPECT_EQ(l->get_data_id(), before + 1 + k);
    EXPECT_EQ(l->get_linked_data_id(), id + k);
    // The source model becomes current again before the next round asks its questions.
    FE_Model_Ptr.set(model.get());
  }
  // Linked parent ids count in the source register: the element-node item leads back to the source
  // item, and the nodal one to the element-node item.
  EXPECT_EQ(mirror.data_attr(before + 2)->get_linked_parent_data_id(), id);
  EXPECT_EQ(mirror.data_attr(before + 3)->get_linked_parent_data_id(), id + 1);
}

TEST_F(OutputRegisterTest, OutputDataLocationsAreTheRegisterEntries) {
  ZKDataAttr* listing = reg.data_attr(reg.find_data_attr("CURRENT_OUTPUT_DATA_ATTRIBUTES", "OUTPUT_DATA", -1, 0));
  ASSERT_NE(listing, nullptr);
  struct Case {
    int id;
    unsigned int status;
  };
  // Status 2 means that the id names an entry, and 0 that it does not. The two valid ids include
  // the last entry, and the two invalid ones lie just outside either end.
  for (const Case c : {Case{3, 2u}, Case{kGlobalItems, 2u}, Case{0, 0u}, Case{kGlobalItems + 1, 0u}}) {
    AB_UM<int, int> ids;
    ids.SetSize(1, -1);
    ids(1) = c.id;
    unsigned int depth = 0;
    EXPECT_EQ(listing->set_location(ids, depth), c.status) << c.id;
    // The data pointer is compared after a successful call alone; it must be the registered item
    // itself, not a copy.
    if (c.status == 2u) EXPECT_EQ(listing->get_data_ptr(), reg.data_attr(c.id)) << c.id;
  }
}

TEST_F(OutputRegisterTest, TheConvergenceRecordTakesTheSolversValues) {
  auto* record = dynamic_cast<ZKData_STEP_CONVERGENCE*>(reg.data_attr(9));
  ASSERT_NE(record, nullptr);
  record->set_convergence(8, 1.0, 2.0, 3.0, 4.0, 0.1, 0.2, 0.3, 0.4);
  ASSERT_EQ(record->values.GetSize(), 13);
  // Values 1 to 5 are the statistics, so the eight criteria occupy 6 to 13.
  EXPECT_EQ(record->values(6), 1.0);
  EXPECT_EQ(record->values(13), 0.4);
  EXPECT_EQ(record->item_label(6), "Criter. 1");  // (13 - 5) / 2 = 4 absolute criteria
  EXPECT_EQ(record->item_label(10), "RelCrit.1");
  // Four values after eight: the values are resized to 5 + 4.
  record->set_convergence(4, 9.0, 9.0, 9.0, 9.0);
  EXPECT_EQ(record->values.GetSize(), 9);
  ZKData_STEP_CONVERGENCE::set_conv_crit_name(2, "Disp.Err", "Resid.Err");
  // With nine values there are (9 - 5) / 2 = 2 absolute criteria, at 6 and 7, so item 7 shows the
  // second of the two names.
  EXPECT_EQ(record->item_label(7), "Resid.Err");
  EXPECT_EQ(record->item_label(2), "NIter.");
  // Statistics: steps of 4 and 6 iterations, the second not converged.
  model->current_time = 2.5;
  // The call names no record, yet its result is read from this model's entry 9. A second argument
  // of 0 stands for a converged step and 1 for one that did not converge.
  ZKData_STEP_CONVERGENCE::set_statistics(4, 0);
  ZKData_STEP_CONVERGENCE::set_statistics(6, 1);
  EXPECT_EQ(record->counted_steps, 2);
  EXPECT_EQ(record->values(1), 2.5);
  EXPECT_EQ(record->values(2), 6.0);
  EXPECT_EQ(record->values(3), 5.0);  // (1 x 4 + 6) / 2
  EXPECT_EQ(record->values(4), 6.0);
  EXPECT_EQ(record->values(5), 1.0);
}

// A source item whose database build moves its stamps to (build, build + 1).
class StampedAttr : public ZKOutputDataAttr {
 public:
  int builds = 0;
  StampedAttr() : ZKOutputDataAttr("STAMPED", 0, 0, 0, 1, "OUTPUT_DATA", 0) {}
  int create_data_attr_database() override {
    ++builds;
    database_stamps[0] = builds;
    database_stamps[1] = builds + 1;
    // This number lets the test see whether the source's data has reached the linked item.
    global_values.number_of_items = 7;
    return 1;
  }
};

TEST_F(OutputRegisterTest, ALinkedDatabaseIsTheSourcesCopiedWhenItsStampsMove) {
  ZKFEModel other;
  FE_Model_Ptr.set(model.get());
  auto* source = new StampedAttr;
  // The pattern lives on the stack and just shapes the linked item; the database must come from
  // the registered source.
  StampedAttr pattern;
  auto* linked = new ZKLinkedDataAttr<StampedAttr>(&pattern, "LINK_", model.get(), 0);
  int id = -1;
  reg.register_data(source, id, linked, &other.output_register, 1);
  // The linked item is now called as its own model would call it, with that model current. It has
  // to switch to the source model and back by itself.
  FE_Model_Ptr.set(&other);
  const int own_id = linked->get_data_id();
  EXPECT_EQ(linked->create_data_attr_database(), 1);
  // One build on the registered source shows that the linked item delegates. The stamps (1, 2) and
  // the count 7 are then copied over.
  EXPECT_EQ(source->builds, 1);
  EXPECT_EQ(linked->database_stamps[0], 1);
  EXPECT_EQ(linked->database_stamps[1], 2);
  EXPECT_EQ(linked->global_values.number_of_items, 7);
  // The current model and the item's exchanged ids must be back in place afterwards, or later
  // calls would address the wrong register.
  EXPECT_EQ(FE_Model_Ptr.get(), &other);
  EXPECT_EQ(linked->get_data_id(), own_id);
  EXPECT_EQ(linked->get_linked_data_id(), id);
  // The source builds again with stamps it had: the copy stays as it is.
  linked->global_values.number_of_items = 99;
  // Setting the counter back makes the next build give the stamps (1, 2) again, equal to those the
  // linked item holds. Without a change in stamps nothing is copied, so 99 is not overwritten by
  // 7.
  source->builds = 0;
  linked->create_data_attr_database();
  EXPECT_EQ(linked->global_values.number_of_items, 99);
}

TEST_F(OutputRegisterTest, DerivedItemsMadeFromAParentIdReadTheCurrentRegister) {
  // Derive is 0, so the register holds no derived items and the ones below are built by hand from
  // the id.
  const int id = add(item("STRAIN", "ELEMENT_IPS", 1, 1), 0);
  // These constructors receive a bare id and read label and codes from the current model's
  // register, so the model has to be set first.
  FE_Model_Ptr.set(model.get());
  ZKData_IP_TO_NODES to_enodes(id);
  EXPECT_EQ(to_enodes.label(), "STRAIN");
  EXPECT_EQ(to_enodes.parent_data_type(), id);
  EXPECT_EQ(to_enodes.interpolateable(), 1);
  EXPECT_EQ(to_enodes.get_loc_type(), static_cast<int>(loc("ELEMENT_NODES")));
  ZKData_ELEMENT_NODES_TO_GLOBAL_NODES to_nodes(id);
  EXPECT_EQ(to_nodes.get_loc_type(), static_cast<int>(loc("NODES")));
  EXPECT_EQ(*to_nodes.parent_data_id_ptr(), id);
  // A parent id the register does not hold is an assertion, not a dangling parent.
  EXPECT_EQ(raised_by([&] { ZKData_PRINCIPAL_VALUES bad(id + 50); }).number, 303);
  // Without a parent id the item has no parent, and -1 says so.
  EXPECT_EQ(ZKData_IP_TO_NODES().parent_data_type(), -1);
}

TEST_F(OutputRegisterTest, IntegratedItemsTakeANameOrTheirParent) {
  const int stress = add(item("STRESS", "ELEMENT_IPS", 1, 3), 0);
  FE_Model_Ptr.set(model.get());
  struct Case {
    int parent;
    const char* name;
    const char* label;
    int kind;
    int parent_id;
  };
  const Case cases[] = {
      {-1, nullptr, "INTEG_STRESS", 0, -1},       // default
      {stress, "", "INTEG_STRESS", 0, stress},    // from the parent's label
      {stress, "M_N_Q_BEAM", "M_N_Q_BEAM", 2, -1},  // a name keeps the parent for later
      {-1, "M_N_Q_SHELL", "M_N_Q_SHELL", 1, -1},
      {-1, "FORCES", "FORCES", 0, -1},
  };
  for (const Case& c : cases) {
    // An empty name takes "INTEG_" plus the parent's label and keeps the parent id; a given name
    // is used as it is and leaves the id at -1. The kind follows from the name: 2 for M_N_Q_BEAM,
    // 1 for M_N_Q_SHELL and 0 for the others here.
    ZKData_INTEG_IP_TO_NODES integ(c.parent, c.name);
    EXPECT_EQ(integ.label(), c.label) << c.label;
    EXPECT_EQ(integ.resultant_kind, c.kind) << c.label;
    EXPECT_EQ(integ.parent_data_type(), c.parent_id) << c.label;
    // The target starts as a default item, with INTEG_STRESS, kind 0 and no parent, so for the
    // other cases the load has to replace those values.
    ZKData_INTEG_IP_TO_NODES loaded;
    zk_test::load(zk_test::store(integ), loaded);
    EXPECT_EQ(loaded.label(), c.label);
    EXPECT_EQ(loaded.resultant_kind, c.kind);
    EXPECT_EQ(loaded.parent_id, c.parent_id);
  }
  // The membrane strain finds "STRAIN" once it is registered.
  EXPECT_EQ(ZKData_SHELL_MEMBRANE_STRAIN().parent_id, -1);
  const int strain = add(item("STRAIN", "ELEMENT_IPS", 0, 3), 0);
  ZKData_SHELL_MEMBRANE_STRAIN membrane;
  // No id is passed in: the constructor finds the parent by its label, so "STRAIN" has to be
  // registered before the item is made.
  EXPECT_EQ(membrane.parent_data_type(), strain);
  EXPECT_EQ(membrane.label(), "SHELL_MEMBRANE_STRAIN");
  EXPECT_EQ(membrane.identification(), 6u);
  EXPECT_EQ(membrane.data_format(), 3u);
}

}  // namespace
