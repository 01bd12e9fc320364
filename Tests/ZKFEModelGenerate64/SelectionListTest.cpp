// SELECTION and SELECTION_REAL read through the model's loop: the lists they leave in
// the model's named-object heap, their output attributes and their errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "ZKOutputRegister/ZKListDataItems.h"

namespace {

using SelectionListTest = GeneratorTest;

// Runs SELECTION and SELECTION_REAL commands as input text and checks what stays in the model: the
// named lists, their output attributes, and the error number and text. Items act one after another
// on the current list, so each expected list follows from applying them from left to right. A row
// names the list to look at because items such as SEPARATE and RENAME change more than one, and
// the same input may then appear in two rows. Lists live as long as the model, so table loops
// renew it for each case while other tests build on earlier runs.
struct IdCase {
  const char* what;
  const char* input;
  const char* name;
  std::vector<int> expected;
};

// Expected lists worked out by hand from the item rules.
const IdCase kIdCases[] = {
    {"LIST appends to a list of the same name without skipping repetitions",
     "SELECTION \"A\" LIST 1 2 3 SELECTION \"A\" LIST 3 4", "A", {1, 2, 3, 3, 4}},
    {"REMOVE_DUPLICATES keeps every first occurrence", "SELECTION \"A\" LIST 1 2 3 3 4 2 REMOVE_DUPLICATES", "A",
     {1, 2, 3, 4}},
    {"FROM with a negative step runs down to the last value reached", "SELECTION \"A\" FROM 10 TO 1 BY -3", "A",
     {10, 7, 4, 1}},
    {"FROM stops before passing the last value", "SELECTION \"A\" FROM 1 TO 10 BY 4", "A", {1, 5, 9}},
    {"AT alone is one value", "SELECTION \"A\" AT 7", "A", {7}},
    {"BY before TO", "SELECTION \"A\" FROM 2 BY 2 TO 7", "A", {2, 4, 6}},
    {"INSERT skips only what the list held before",
     "SELECTION \"B\" LIST 2 3 3 SELECTION \"A\" LIST 1 2 INSERT \"B\"", "A", {1, 2, 3, 3}},
    {"INSERT after KEEP_DUPLICATES takes every item",
     "SELECTION \"B\" LIST 2 3 3 SELECTION \"A\" LIST 1 2 KEEP_DUPLICATES INCLUDE \"B\"", "A", {1, 2, 2, 3, 3}},
    {"EXCLUDE removes the first equal item per source item",
     "SELECTION \"B\" LIST 2 SELECTION \"A\" LIST 1 2 2 3 EXCLUDE \"B\"", "A", {1, 2, 3}},
    {"CONNECT joins at the last common node of A",
     "SELECTION \"B\" LIST 7 3 9 10 SELECTION \"A\" LIST 1 2 3 4 CONNECT \"B\"", "A", {1, 2, 3, 9, 10}},
    {"CONNECT without a common node appends B",
     "SELECTION \"B\" LIST 8 9 SELECTION \"A\" LIST 1 2 3 4 CONNECT \"B\"", "A", {1, 2, 3, 4, 8, 9}},
    {"COMBINE interleaves up to the shorter list",
     "SELECTION \"X\" LIST 1 2 3 SELECTION \"Y\" LIST 10 20 SELECTION \"A\" LIST 5 COMBINE \"X\" \"Y\"", "A",
     {1, 10, 2, 20}},
    {"COMBINE of three lists",
     "SELECTION \"X\" LIST 1 2 SELECTION \"Y\" LIST 10 20 SELECTION \"Z\" LIST 100 200 300 "
     "SELECTION \"A\" COMBINE \"X\" \"Y\" \"Z\"",
     "A", {1, 10, 100, 2, 20, 200}},
    {"SEPARATE deals out pairs: first list",
     "SELECTION \"A\" LIST 1 10 2 20 SEPARATE \"X\" \"Y\"", "X", {1, 2}},
    {"SEPARATE deals out pairs: second list", "SELECTION \"A\" LIST 1 10 2 20 SEPARATE \"X\" \"Y\"", "Y", {10, 20}},
    {"SEPARATE deals a trailing odd item to the first list",
     "SELECTION \"A\" LIST 1 10 2 SEPARATE \"X\" \"Y\"", "X", {1, 2}},
    {"REVERSE", "SELECTION \"A\" LIST 1 2 3 REVERSE", "A", {3, 2, 1}},
    {"CLEAR empties before LIST", "SELECTION \"A\" LIST 1 2 SELECTION \"A\" CLEAR LIST 5", "A", {5}},
    {"SOFT skips a missing list and reads on", "SELECTION \"A\" SOFT INSERT \"MISSING\" LIST 5", "A", {5}},
    {"RENAME moves the list, later items work on it",
     "SELECTION \"B\" LIST 9 SELECTION \"A\" LIST 1 2 RENAME \"B\" LIST 3", "B", {1, 2, 3}},
    {"RENAME puts the other list under the old name",
     "SELECTION \"B\" LIST 9 SELECTION \"A\" LIST 1 2 RENAME \"B\" LIST 3", "A", {9}},
    {"A name without items is an empty list", "SELECTION \"A\"", "A", {}},
};

// Some results are easier to see step by step. CONNECT of 1 2 3 4 with 7 3 9 10 meets at 3,
// dropping the 4 behind it in the first list and the 7 before it in the second, which leaves 1 2 3
// 9 10. INSERT of 2 3 3 into 1 2 skips the 2 but takes both 3s, as only the earlier contents
// count. COMBINE replaces what the list held, so the 5 is gone.
TEST_F(SelectionListTest, ItemsBuildTheNamedIdLists) {
  for (const IdCase& c : kIdCases) {
    SCOPED_TRACE(c.what);
    // LIST appends to a list that already exists, so without a new model the ids of "A" from one
    // row would run on into the next.
    fresh_model();
    const auto r = run(c.input);
    EXPECT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(ids(c.name), c.expected);
  }
}

// The row with "I" shows that a real list can take an integer list as the source of EXCLUDE: its
// single 2 removes one of the two 2s and leaves 1.5 and 2.
TEST_F(SelectionListTest, RealListsRangesToleranceAndExclusion) {
  struct Case {
    const char* input;
    std::vector<double> expected;
  };
  // 1 + 1e-14 lies within 2.22e-13 * (1 + 1) of 1; 1 + 1e-9 does not.
  const Case cases[] = {
      {"SELECTION_REAL \"R\" FROM 0 TO 1 BY 0.25", {0.0, 0.25, 0.5, 0.75, 1.0}},
      {"SELECTION_REAL \"R\" LIST 1.0 1.00000000000001 2.5 REMOVE_DUPLICATES", {1.0, 2.5}},
      {"SELECTION_REAL \"R\" LIST 1.0 1.000000001 REMOVE_DUPLICATES", {1.0, 1.000000001}},
      {"SELECTION \"I\" LIST 2 SELECTION_REAL \"R\" LIST 1.5 2 2 EXCLUDE \"I\"", {1.5, 2.0}},
      {"SELECTION_REAL \"S\" LIST 2 3 SELECTION_REAL \"R\" LIST 1 2 INSERT \"S\"", {1.0, 2.0, 3.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    fresh_model();
    const auto r = run(c.input);
    EXPECT_EQ(r.number, -1) << r.text;
    // The values are compared exactly, without a tolerance. That works for the range because 0.25
    // and its multiples have exact binary forms; a step such as 0.1 would need a near comparison.
    EXPECT_EQ(reals("R"), c.expected);
  }
}

// List names are case sensitive but attribute names are in capitals, so "a" and "A" are two lists
// that share SELECTION_IDS_A. The attribute goes to whichever list came first, here "a".
TEST_F(SelectionListTest, ListsAreKeptByExactNameAndPublishedOnce) {
  ASSERT_EQ(run("SELECTION \"a\" LIST 1 SELECTION \"A\" LIST 2 3 SELECTION_REAL \"r\" LIST 0.5").number, -1);
  EXPECT_EQ(ids("a"), std::vector<int>({1}));
  EXPECT_EQ(ids("A"), std::vector<int>({2, 3}));
  // Both names map to one attribute, registered for the first list.
  int named_a = 0;
  // The register is indexed from 1, and attr() results are read the same way: 1 or more is a
  // position, less means not found.
  for (int i = 1; i <= model->output_register.GetSize(); ++i)
    named_a += model->output_register(i).data_note() == "SELECTION_IDS_A" ? 1 : 0;
  EXPECT_EQ(named_a, 1);
  const int id = attr("SELECTION_IDS_A");
  ASSERT_GE(id, 1);
  // The cast yields null if the registered item is of another type, so the check after it has to
  // stop the test before the name is read.
  auto* item = dynamic_cast<ZKData_LIST_IDS*>(static_cast<ZKDataAttr*>(model->output_register(id)));
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->name.GetString(), "a");
  EXPECT_GE(attr("SELECTION_RVALS_R"), 1);
  // A list given by a later SELECTION of its name keeps its attribute.
  const int count = model->output_register.GetSize();
  // The second command appends to the existing list "a" and must not register it again, so the
  // size of the register stays the same.
  ASSERT_EQ(run("SELECTION \"a\" LIST 4").number, -1);
  EXPECT_EQ(model->output_register.GetSize(), count);
}

TEST_F(SelectionListTest, RemoveDeletesTheListAndItsAttributeAndEndsTheCommand) {
  ASSERT_EQ(run("SELECTION \"A\" LIST 1 SELECTION \"B\" LIST 2").number, -1);
  ASSERT_GE(attr("SELECTION_IDS_A"), 1);
  // The input is set and processed directly instead of through run(), so that the text left after
  // REMOVE can still be read at the end of the test.
  io.set("SELECTION \"A\" REMOVE LIST 5");
  EXPECT_EQ(generator().process_zelto_format(), 1);
  EXPECT_EQ((list<AB_UM<int, int>>("A")), nullptr);
  EXPECT_LT(attr("SELECTION_IDS_A"), 1);
  EXPECT_GE(attr("SELECTION_IDS_B"), 1);
  // The item after REMOVE is left for the next reader.
  static const char* const list_word[] = {"LIST"};
  // A result of 0 is the index of LIST in the one-word table, which shows that REMOVE ended the
  // command without consuming the word after it.
  EXPECT_EQ(zkinp.read_keyword(1, list_word), 0);
}

// RENAME takes the new name's output attribute out of the register, so a later REMOVE of
// that list finds none to remove.
TEST_F(SelectionListTest, RenameUnpublishesTheNewName) {
  // The rename exchanges the two lists: "B" now holds 1 and "A" holds the 2 that was in "B". The
  // attributes do not follow the exchange; the one for "B" is dropped and the one for "A" stays.
  ASSERT_EQ(run("SELECTION \"A\" LIST 1 SELECTION \"B\" LIST 2 SELECTION \"A\" RENAME \"B\"").number, -1);
  EXPECT_EQ(ids("B"), std::vector<int>({1}));
  EXPECT_LT(attr("SELECTION_IDS_B"), 1);
  EXPECT_GE(attr("SELECTION_IDS_A"), 1);
  const auto removed = run("SELECTION \"B\" REMOVE");
  EXPECT_EQ(removed.number, 303);
  EXPECT_NE(removed.text.find("Assertion error in expression: 0"), std::string::npos) << removed.text;
}

// Follows the same exchange for real lists. "P" (1.5) becomes "Q" and receives the later 3.5,
// while the former "Q" (2.5) is found under "P".
TEST_F(SelectionListTest, RealListsRenameAndRemoveWithTheirOwnAttributes) {
  ASSERT_EQ(run("SELECTION_REAL \"P\" LIST 1.5 SELECTION_REAL \"Q\" LIST 2.5 "
                "SELECTION_REAL \"P\" RENAME \"Q\" LIST 3.5").number, -1);
  EXPECT_EQ(reals("Q"), std::vector<double>({1.5, 3.5}));
  EXPECT_EQ(reals("P"), std::vector<double>({2.5}));
  EXPECT_LT(attr("SELECTION_RVALS_Q"), 1);
  // Removing "P" succeeds because its attribute was left in the register by the rename, unlike
  // that of "Q".
  ASSERT_EQ(run("SELECTION_REAL \"P\" REMOVE").number, -1);
  EXPECT_EQ((list<AB_UM<double, double>>("P")), nullptr);
  EXPECT_LT(attr("SELECTION_RVALS_P"), 1);
}

TEST_F(SelectionListTest, ErrorsEndTheCommandWithTheirNumberAndText) {
  struct Case {
    const char* input;
    int number;
    const char* text;
  };
  // The 501 rows cover bad words and also well-formed commands that cannot be carried out: a
  // missing source list, a step of 0 that would never reach the end, and a name already used by a
  // list of the other number type. The 512 rows name a group that the model does not have, and the
  // message must carry its id.
  const Case cases[] = {
      {"SELECTION A LIST 1", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" INSERT \"MISSING\"", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" EXCLUDE \"MISSING\"", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" RENAME \"MISSING\"", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" FROM 1 TO 5 BY 0", 501, "Syntax error reading ZELTO input"},
      {"SELECTION_REAL \"R\" FROM 0 TO 1 BY 0", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" COMBINE \"X\"", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" SEPARATE \"X\" Y", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" ACTIVE 3", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" DELETE NODE", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" ELEMENT_CONSTRUCT_TIME x", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" IMPORT MELEMENT 4", 501, "Syntax error reading ZELTO input"},
      {"SELECTION_REAL \"R\" LIST 1 SELECTION \"R\" LIST 2", 501, "Syntax error reading ZELTO input"},
      {"SELECTION \"A\" ACTIVE GROUP 7", 512,
       "Attempt to delete or activate or inactivate non-existent entity: ELEMENT GROUP 7"},
      {"SELECTION \"A\" ELEMENT_CONSTRUCT_TIME 2.5 GROUP 3", 512,
       "Attempt to delete or activate or inactivate non-existent entity: ELEMENT GROUP 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    fresh_model();
    const auto r = run(c.input);
    EXPECT_EQ(r.number, c.number) << r.text;
    // The expected text is searched for within the message, so anything reported around it does
    // not matter.
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

// A GENERATE whose clauses fail keeps its record with what the clauses before the
// error set, and the list as it was.
TEST_F(SelectionListTest, AFailingGenerateKeepsItsRecordAndTheList) {
  // The clauses run in order: IPS has already set the kind to 1 when the negative distance is
  // refused. LIST 1 was complete before GENERATE began, so the list keeps its one id.
  const auto r = run("SELECTION \"A\" LIST 1 GENERATE IPS DISTANCE -1");
  EXPECT_EQ(r.number, 501) << r.text;
  ASSERT_EQ(generator().selections.GetSize(), 1);
  EXPECT_EQ(generator().selections(1).location_kind, 1);
  EXPECT_EQ(ids("A"), std::vector<int>({1}));
}

// Each item takes effect as soon as it is read and nothing is rolled back. The missing list stops
// the command, so 1 and 2 stay and the LIST 3 behind the error is not carried out.
TEST_F(SelectionListTest, ItemsDoneBeforeAnErrorKeepTheirEffect) {
  EXPECT_EQ(run("SELECTION \"A\" LIST 1 2 INSERT \"MISSING\" LIST 3").number, 501);
  EXPECT_EQ(ids("A"), std::vector<int>({1, 2}));
}

}  // namespace
