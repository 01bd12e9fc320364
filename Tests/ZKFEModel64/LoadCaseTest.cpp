// Load cases through the LOAD CASE command: items, settings of an item, errors, the
// check, output, label and archive.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ProcessInputTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKLoad/ZKSimpleNodeLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKSupport/ZKSimpleNodeSupport.h"
#include "ZKRaised.h"

namespace {

// Feeds LOAD CASE commands as text through the input reader and inspects the supports and loads
// they leave in the model. Each input starts with this node block, so nodes 5, 6 and 7 exist
// before an item refers to them. The fixture then finds the load case by user id and casts its
// entries to the expected kind. Some tests go on to damage a load case and run its check, or to
// write, empty, archive or copy it.
const char* const kNodes = "TASK DIMENSION 3\nJOINT COORDINATES 5 0 0 0 6 1 0 0 7 2 0 0\n";

// Adds lookups by user id and typed access to the entries. Supports and loads are numbered from 1,
// each in a list of its own.
class LoadCaseTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    // Message counts are static and outlive a test, so they are emptied for each one.
    ZKZeltoStreams::msgs_count.RemoveAll();
  }
  ZKLoadCase* load_case(int ref) {
    SId<int, int, ZKLoadCase> s;
    // Translates the user id into an internal index; an index outside the array yields a null
    // pointer, which tests assert against.
    const int p = s.get_id(ref, -1);
    return p >= 1 && p <= model->load_cases.GetSize() ? &model->load_cases(p) : nullptr;
  }
  // Null when the entry is of another kind, such as a support on a selection; tests use this to
  // tell the kinds apart.
  static ZKSimpleNodeSupport* node_support(ZKLoadCase& lc, int i) {
    return dynamic_cast<ZKSimpleNodeSupport*>(static_cast<ZKSupport*>(lc.supports(i)));
  }
  static ZKSimpleNodeLoad* node_load(ZKLoadCase& lc, int i) {
    return dynamic_cast<ZKSimpleNodeLoad*>(static_cast<ZKLoad*>(lc.loads(i)));
  }
  static zk_test::Raised raised(const std::function<void()>& f) { return zk_test::raised_by(f); }
  // The number of the error raised by check, or -1 when it passes.
  int raised_by_check(ZKLoadCase& lc) {
    return raised([&] { lc.check(model.get()); }).number;
  }
  // The items follow directly after the load case id, so a text may begin with NAME, SUPPORT or
  // LOAD.
  Outcome run_case(const std::string& items) { return run(std::string(kNodes) + "LOAD CASE 1 " + items); }
};

TEST_F(LoadCaseTest, ItemsMakeNumberedSupportsAndLoads) {
  const Outcome r = run_case(
      "NAME \"SUPPORTS\" SUPPORT SIMPLE NODE 5 DOF 1 VALUE 0.0 NODE 6 DOF 2 VALUE 0.0\n"
      "LOAD SIMPLE NODE 7 DOF 1 VALUE 10\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ZKLoadCase* lc = load_case(1);
  ASSERT_NE(lc, nullptr);
  EXPECT_STREQ(lc->name.GetString(), "SUPPORTS");
  // One SUPPORT word with two NODE entries makes two supports, numbered 1 and 2; the load starts
  // again at 1.
  ASSERT_EQ(lc->number_of_supports(), 2);
  ASSERT_EQ(lc->number_of_loads(), 1);
  ZKSimpleNodeSupport* s1 = node_support(*lc, 1);
  ZKSimpleNodeSupport* s2 = node_support(*lc, 2);
  ZKSimpleNodeLoad* l1 = node_load(*lc, 1);
  ASSERT_TRUE(s1 && s2 && l1);
  EXPECT_EQ(s1->id, 1);
  EXPECT_EQ(s2->id, 2);
  EXPECT_EQ(l1->id, 1);
  EXPECT_EQ(s1->node.get_ref_id(), 5);
  EXPECT_EQ(s1->dof, 1);
  EXPECT_EQ(s2->node.get_ref_id(), 6);
  EXPECT_EQ(s2->dof, 2);
  EXPECT_EQ(l1->node.get_ref_id(), 7);
  EXPECT_EQ(l1->value, 10.0);
  EXPECT_EQ(s1->load_case.get_ref_id(), 1);
  EXPECT_EQ(l1->load_case.get_ref_id(), 1);
  EXPECT_STREQ(model->task_name.GetString(), "after");  // the next word is a command again
  EXPECT_EQ(raised_by_check(*lc), -1);
}

// A TYPE ahead of SIMPLE holds for the supports that follow in the item, while one behind a
// support changes that support. The third item names no type and falls back to displacement.
TEST_F(LoadCaseTest, TypeAppliesBeforeAndToTheSupportReadLast) {
  ASSERT_EQ(run_case("SUPPORT TYPE VELOCITY SIMPLE NODE 5 DOF 1 VALUE 0.0\n"
                     "SUPPORT SIMPLE NODE 6 DOF 1 VALUE 0.0 TYPE ACCELERATION OUTPUT_REACTION SUPPRESSED\n"
                     "SUPPORT SIMPLE NODE 7 DOF 1\n")
                .number,
            -1);
  ZKLoadCase* lc = load_case(1);
  ASSERT_EQ(lc->number_of_supports(), 3);
  EXPECT_EQ(node_support(*lc, 1)->type, ZKSupport::VELOCITY);
  EXPECT_EQ(node_support(*lc, 2)->type, ZKSupport::ACCELERATION);
  EXPECT_EQ(node_support(*lc, 2)->reaction_output, 2);
  EXPECT_EQ(node_support(*lc, 3)->type, ZKSupport::DISPLACEMENT);  // a new item starts anew
}

TEST_F(LoadCaseTest, LoadItemSettings) {
  ASSERT_EQ(run_case("LOAD SIMPLE NODE 5 DOF 1 VALUE 1 TYPE LUMPED_MASS\n"
                     "LOAD TOTAL FUNCTION 2 SIMPLE NODE 6 DOF 1 VALUE 1\n"
                     "LOAD TYPE LUMPED_MASS SIMPLE NODE 7 DOF 3 VALUE 2 TOTAL_VALUE_DEFINED\n")
                .number,
            -1);
  ZKLoadCase* lc = load_case(1);
  ASSERT_EQ(lc->number_of_loads(), 3);
  // TYPE after a simple load changes only the pending type.
  EXPECT_EQ(node_load(*lc, 1)->type, ZKLoad::CONCENTRATED_LOAD);
  // TOTAL FUNCTION sets the total function alone; the increment function stays 0.
  EXPECT_EQ(static_cast<int>(node_load(*lc, 2)->increment_function), 0);
  EXPECT_EQ(node_load(*lc, 2)->total_function.get_ref_id(), 2);
  EXPECT_EQ(node_load(*lc, 3)->type, ZKLoad::LUMPED_MASS);
  // This word stands behind the load it changes, unlike TYPE in the same item, which comes before
  // SIMPLE.
  EXPECT_EQ(node_load(*lc, 3)->total_value, 1);
}

// SELECTION and NODE can be mixed in one item, and each makes its own class of object in reading
// order. The selection is kept by name: TOP is defined nowhere in this input, and reading still
// succeeds.
TEST_F(LoadCaseTest, SelectionItemsMakeListObjects) {
  ASSERT_EQ(run_case("SUPPORT SIMPLE SELECTION \"TOP\" DOF 1 NODE 5 DOF 2\n"
                     "LOAD SIMPLE SELECTION \"TOP\" DOF 2 VALUE 3 TOTAL_VALUE_DEFINED\n")
                .number,
            -1);
  ZKLoadCase* lc = load_case(1);
  ASSERT_EQ(lc->number_of_supports(), 2);
  ASSERT_EQ(lc->number_of_loads(), 1);
  auto* list_support = dynamic_cast<ZKSimpleListNodeSupport*>(static_cast<ZKSupport*>(lc->supports(1)));
  ASSERT_NE(list_support, nullptr);
  EXPECT_STREQ(list_support->list_name.GetString(), "TOP");
  EXPECT_EQ(list_support->id, 1);
  EXPECT_NE(node_support(*lc, 2), nullptr);
  auto* list_load = dynamic_cast<ZKSimpleListNodeLoad*>(static_cast<ZKLoad*>(lc->loads(1)));
  ASSERT_NE(list_load, nullptr);
  EXPECT_EQ(list_load->total_value, 1);
  EXPECT_EQ(list_load->constant, 3.0);
}

// The word LOAD closes the unfinished SUPPORT item and opens its own, so nothing is added for the
// first and no error is raised.
TEST_F(LoadCaseTest, SupportItemWithoutKindEndsWithoutSupport) {
  ASSERT_EQ(run_case("SUPPORT LOAD SIMPLE NODE 5 DOF 2 VALUE 3\n").number, -1);
  ZKLoadCase* lc = load_case(1);
  EXPECT_EQ(lc->number_of_supports(), 0);
  EXPECT_EQ(lc->number_of_loads(), 1);
}

// Node 5 makes a support; the 0 ends the sequence, so its DOF 2 makes none.
TEST_F(LoadCaseTest, NodeIdZeroEndsTheSequenceWithoutObject) {
  ASSERT_EQ(run_case("SUPPORT SIMPLE NODE 5 DOF 1 NODE 0 DOF 2\n").number, -1);
  EXPECT_EQ(load_case(1)->number_of_supports(), 1);
}

TEST_F(LoadCaseTest, SyntaxErrorsAre501) {
  const char* const inputs[] = {
      "NAME SUPPORTS\n",                              // no quoted name
      "SUPPORT TYPE SPEED SIMPLE NODE 5 DOF 1\n",     // not a support type
      "SUPPORT OUTPUT_REACTION ALWAYS\n",             // not a reaction output
      "LOAD TYPE HEAVY\n",                            // not a load type
      "SUPPORT FUNCTION X SIMPLE NODE 5\n",           // no function id
      "LOAD SIMPLE NODE 5 DOF one\n",                 // no dof
      "SUPPORT SIMPLE NODE five DOF 1\n",             // no node id
      "MASTER PAIRS 1\n",                              // a pair without its slave
  };
  // Each text breaks at a different word, yet the error number is the same, hence the trace of the
  // text.
  for (const char* items : inputs) {
    SCOPED_TRACE(items);
    const Outcome r = run_case(items);
    EXPECT_EQ(r.number, 501) << r.text;
  }
}

TEST_F(LoadCaseTest, CheckFindsWrongIdsAndNodes) {
  ASSERT_EQ(run_case("NAME \"B\" SUPPORT SIMPLE NODE 5 DOF 1 LOAD SIMPLE NODE 6 DOF 1 VALUE 2\n").number, -1);
  ZKLoadCase* lc = load_case(1);
  // An entry's id has to equal its place in the list; here place 1 holds id 2, and the message
  // gives both.
  node_load(*lc, 1)->id = 2;
  Outcome e = raised([&] { lc->check(model.get()); });
  EXPECT_EQ(e.number, 301);
  EXPECT_NE(e.text.find("Invalid load_id: 1 specified, in load id: 2, load case id 1, name: B"), std::string::npos)
      << e.text;
  // Each defect is undone before the next is planted, so that a raised error has a single cause.
  node_load(*lc, 1)->id = 1;
  node_support(*lc, 1)->dof = 0;
  e = raised([&] { lc->check(model.get()); });
  EXPECT_EQ(e.number, 301);
  EXPECT_NE(e.text.find("Invalid dof: 0 specified, in support id: 1, load case id 1, name: B"), std::string::npos)
      << e.text;
  node_support(*lc, 1)->dof = 1;
  // Id 0 is not the load case that holds the support, which check demands.
  node_support(*lc, 1)->load_case.attach_id(0);
  e = raised([&] { lc->check(model.get()); });
  EXPECT_NE(e.text.find("Invalid load_case_id"), std::string::npos) << e.text;
}

TEST_F(LoadCaseTest, LabelWriteAndDeleteContents) {
  ASSERT_EQ(run(std::string(kNodes) + "LOAD CASE 4 NAME \"B\" SUPPORT SIMPLE NODE 6 DOF 2 VALUE 0.5\n"
                                      "LOAD SIMPLE NODE 7 DOF 1 VALUE 10\n")
                .number,
            -1);
  ZKLoadCase* lc = load_case(4);
  ASSERT_NE(lc, nullptr);
  EXPECT_STREQ(lc->label(model.get()).GetString(), "load case id: 4, name: B");
  // Drops what reading the input may have printed, leaving just the text of write.
  out.str("");
  lc->write();
  // The written text shows internal node ids, so the expected string is built from the stored
  // nodes and not from the user ids 6 and 7.
  const std::string n6 = std::to_string(static_cast<int>(node_support(*lc, 1)->node));
  const std::string n7 = std::to_string(static_cast<int>(node_load(*lc, 1)->node));
  EXPECT_EQ(out.str(), "\n\nSupports:\n SIMPLE node \n *data_id_ptr: " + n6 + " dof 2 value 0.5" +
                           "\n\nLoads:\n SIMPLE node \n *data_id_ptr: " + n7 + " dof 1 value 10");
  lc->delete_contents();
  EXPECT_EQ(lc->number_of_supports(), 0);
  EXPECT_EQ(lc->number_of_loads(), 0);
  EXPECT_TRUE(lc->name.IsEmpty());
  // A negative value marks the load case as having no data, and write then prints nothing, not
  // even the headings.
  EXPECT_LT(lc->load_case_id.get_data_id_value(), 0);
  out.str("");
  lc->write();
  EXPECT_EQ(out.str(), "");
}

// The second LOAD CASE 1 empties the first before reading on: the support is gone and only the
// later load remains.
TEST_F(LoadCaseTest, DefinedAgainLosesItsItems) {
  ASSERT_EQ(run_case("SUPPORT SIMPLE NODE 5 DOF 1 LOAD CASE 1 NAME \"again\" LOAD SIMPLE NODE 6 DOF 1\n").number,
            -1);
  ZKLoadCase* lc = load_case(1);
  EXPECT_EQ(lc->number_of_supports(), 0);
  EXPECT_EQ(lc->number_of_loads(), 1);
  EXPECT_STREQ(lc->name.GetString(), "again");
}

TEST_F(LoadCaseTest, ArchiveRoundTripAndCopy) {
  ASSERT_EQ(run_case("NAME \"S\" SUPPORT TYPE VELOCITY SIMPLE NODE 5 DOF 3 VALUE 0.25\n"
                     "LOAD SIMPLE NODE 7 DOF 2 VALUE -4\n")
                .number,
            -1);
  ZKLoadCase& lc = *load_case(1);
  const zk_test::Bytes bytes = zk_test::store(lc);
  ZKLoadCase loaded;
  zk_test::load(bytes, loaded);
  // The loaded object and a copy-constructed one must meet the same expectations. The copy is on
  // the heap and is deleted at the end of its pass, the loaded one is a local.
  for (ZKLoadCase* c : {&loaded, new ZKLoadCase(lc)}) {
    EXPECT_STREQ(c->name.GetString(), "S");
    EXPECT_EQ(c->load_case_id.get_ref_id(), 1);
    ASSERT_EQ(c->number_of_supports(), 1);
    ASSERT_EQ(c->number_of_loads(), 1);
    ZKSimpleNodeSupport* s = node_support(*c, 1);
    ZKSimpleNodeLoad* l = node_load(*c, 1);
    ASSERT_TRUE(s && l);
    // Entries are held by pointer, so copying has to clone them; shared ones would tie the two
    // load cases together.
    EXPECT_NE(s, node_support(lc, 1));  // its own objects
    EXPECT_EQ(s->node.get_ref_id(), 5);
    EXPECT_EQ(s->dof, 3);
    EXPECT_EQ(s->value, 0.25);
    EXPECT_EQ(s->type, ZKSupport::VELOCITY);
    EXPECT_EQ(l->node.get_ref_id(), 7);
    EXPECT_EQ(l->value, -4.0);
    if (c != &loaded) delete c;
  }
  zk_test::Bytes bad = bytes;
  // Changing the first archive byte to 0 is enough to make loading raise 303.
  bad[0] = 0;
  ZKLoadCase other;
  EXPECT_EQ(raised([&] { zk_test::load(bad, other); }).number, 303);
}

}  // namespace
