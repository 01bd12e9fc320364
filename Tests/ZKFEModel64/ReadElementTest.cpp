// ELEMENT TYPE, GROUP and INCIDENCES through the command loop.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"

namespace {

using ReadElementTest = ProcessInputTest;

// Reads ELEMENT commands and checks the element types, groups and incidences they leave in the
// model. One command may hold several TYPE, GROUP and INCIDENCES parts, and incidences go to the
// group read last. Many inputs end with a TASK command, whose effect proves that the element
// reader stopped at the right word and gave it back to the command loop. Groups are found by place
// in the container, while their ids are checked separately.
TEST_F(ReadElementTest, TypesAndGroupsInOneCommand) {
  const Outcome r = run("TASK DIMENSION 2\nELEMENT TYPE ID 1 NAME \"strip\" LINEAR GROUP ID 4 NAME \"wall\"\n"
                        "  GROUP 5 NAME \"pier\"\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_GE(model->element_types.GetSize(), 1);
  EXPECT_STREQ(model->element_types(1).name.GetString(), "strip");
  ASSERT_EQ(model->element_groups.GetSize(), 2);
  EXPECT_STREQ(model->element_groups(1).name.GetString(), "wall");
  EXPECT_STREQ(model->element_groups(2).name.GetString(), "pier");
  EXPECT_EQ(model->current_element_group.get_ref_id(), 5);  // the last group read
  EXPECT_STREQ(model->task_name.GetString(), "after");
}

// GROUP n DELETE empties the group, which then leaves the container: the later groups
// move down one place and keep their ids.
TEST_F(ReadElementTest, GroupDeletedByItsOwnInputLeavesTheModel) {
  // Groups 4 and 5 take places 1 and 2. Deleting 4 moves 5 to place 1, so the new group 6 lands at
  // place 2.
  const Outcome r = run("TASK DIMENSION 2\nELEMENT GROUP 4 NAME \"wall\" GROUP 5 NAME \"pier\"\n"
                        "  GROUP 4 DELETE GROUP 6 NAME \"spandrel\"\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_EQ(model->element_groups.GetSize(), 2);
  EXPECT_STREQ(model->element_groups(1).name.GetString(), "pier");
  EXPECT_EQ(model->element_groups(1).group_id.get_ref_id(), 5);
  EXPECT_STREQ(model->element_groups(2).name.GetString(), "spandrel");
  EXPECT_EQ(model->element_groups(2).group_id.get_ref_id(), 6);
  // A result below 1 means that the id has no place. The map must follow the move as well as the
  // container, or id 6 would still lead to a place that no longer fits.
  EXPECT_LT(model->element_groups_smart_ids_map.get_id(4, -1, 1), 1);
  EXPECT_EQ(model->element_groups_smart_ids_map.get_id(6, -1, 1), 2);
  EXPECT_STREQ(model->task_name.GetString(), "after");
}

// TASK is no element keyword, so it goes back to the command loop and the dimension is set to 3 as
// by a command of its own.
TEST_F(ReadElementTest, ElementFollowedByAnotherWordReadsNothing) {
  ASSERT_EQ(run("ELEMENT TASK DIMENSION 3\n").number, -1);
  EXPECT_EQ(model->element_groups.GetSize(), 0);
  EXPECT_EQ(model->get_dimension(), 3);
}

// One faulty input with its expected error; shared by the general error table and the one for
// incidences.
struct ElementErrorCase {
  const char* what;
  const char* input;
  // Must match the reported number exactly, whereas text only has to occur somewhere in the
  // message.
  int number;
  const char* text;
};

TEST_F(ReadElementTest, Errors) {
  // The first two rows differ in how the input fails: a word where a number is due gives 501,
  // running out of input gives 502.
  const ElementErrorCase cases[] = {
      {"group id no number", "ELEMENT GROUP x\n", 501, "Syntax error reading ZELTO input"},
      {"input ends after the group id", "ELEMENT GROUP 1", 502, "Reached end of file"},
      {"unregistered element class", "TASK DIMENSION 2\nELEMENT TYPE ID 1 TYPE \"NoSuchElement\"\n", 506,
       "Illegal (unregistered) entity: NoSuchElement"},
  };
  for (const auto& c : cases) {
    model = std::make_unique<ZKFEModel>();
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find("file: job.inp"), std::string::npos) << c.what << ": " << r.text;
  }
}

// NNODES sets how many node ids follow each element id. With 2, "10 1 2 11 2 3" splits into
// element 10 on nodes 1, 2 and element 11 on nodes 2, 3; with 3, "7 3 2 1" is the single element
// 7.
TEST_F(ReadElementTest, IncidencesFillTheCurrentGroup) {
  const Outcome r = run(
      "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0\n"
      "ELEMENT GROUP 1 NAME \"a\" INCIDENCES NNODES 2 10 1 2 11 2 3\n"
      "  GROUP 2 NAME \"b\" INCIDENCES NNODES 3 7 3 2 1\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_EQ(model->element_groups.GetSize(), 2);
  const ZKElementGroup& a = model->element_groups(1);
  const ZKElementGroup& b = model->element_groups(2);
  ASSERT_EQ(a.elements.GetSize(), 2);
  ASSERT_EQ(b.elements.GetSize(), 1);
  EXPECT_EQ(a.elements(2).element_id.get_ref_id(), 11);
  ASSERT_EQ(a.elements(2).incidences.GetSize(), 2);
  EXPECT_EQ(a.elements(2).incidences(1).get_ref_id(), 2);
  EXPECT_EQ(a.elements(2).incidences(2).get_ref_id(), 3);
  ASSERT_EQ(b.elements(1).incidences.GetSize(), 3);
  // The first node is 3, so node ids keep their input order and are not sorted.
  EXPECT_EQ(b.elements(1).incidences(1).get_ref_id(), 3);
  EXPECT_STREQ(model->task_name.GetString(), "after");
}

TEST_F(ReadElementTest, IncidenceErrors) {
  // Without NNODES the number of nodes has to come from the element type. A group that names no
  // type has the internal type id 0, hence error 301 in the third row.
  const ElementErrorCase cases[] = {
      {"no group yet", "ELEMENT INCIDENCES NNODES 2 1 1 2\n", 501, "Syntax error reading ZELTO input"},
      {"no nodes", "ELEMENT GROUP 1 INCIDENCES NNODES 0 1\n", 504, "Illegal integer number: 0 "},
      {"group without type", "ELEMENT GROUP 1 INCIDENCES 1 1 2\n", 301,
       "Invalid element_type_id: (internal) 0 specified, in "},
      {"node id missing", "ELEMENT GROUP 1 INCIDENCES NNODES 2 1 1 x\n", 501, "Syntax error reading ZELTO input"},
  };
  for (const auto& c : cases) {
    // The first row needs a model without groups, and the others define group 1 anew.
    model = std::make_unique<ZKFEModel>();
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find("file: job.inp"), std::string::npos) << c.what << ": " << r.text;
  }
}

}  // namespace
