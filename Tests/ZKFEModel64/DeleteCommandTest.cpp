// DELETE through the command loop: removal of objects nothing refers to, emptying of
// referred ones unless ENFORCED, material points, and the command's errors.
#include <gtest/gtest.h>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFunction/ZKMultiLinearFunction.h"

namespace {

class DeleteCommandTest : public ProcessInputTest {
 protected:
  int function_position(int ref) { return model->functions_smart_ids_map.get_id(ref, -1, 1); }
  static constexpr const char* kFunctions =
      "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES 0 1\n"
      "FUNCTION ID 2 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES 0 2\n";
};

// Function 1 is referred to by nothing; the nodes are (by their model copies), so the
// joint goes with ENFORCED.
TEST_F(DeleteCommandTest, ObjectsAreRemoved) {
  const Outcome r = run(std::string("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0\n") + kFunctions +
                        "DELETE FUNCTION ID 1 ENFORCED JOINT 2 MATERIAL_POINTS\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(model->nodes.GetSize(), 2);
  EXPECT_LT(model->nodes_smart_ids_map.get_id(2, -1, 1), 1);
  EXPECT_EQ(model->nodes_smart_ids_map.get_id(3, -1, 1), 2);
  EXPECT_EQ(model->functions.GetSize(), 1);
  EXPECT_LT(function_position(1), 1);
  const int p = function_position(2);
  ASSERT_EQ(p, 1);
  EXPECT_EQ((*static_cast<ZKFunction*>(model->functions(p)))(1.0), 2.0);
  EXPECT_STREQ(model->task_name.GetString(), "after");  // the word after DELETE's words is a command
}

TEST_F(DeleteCommandTest, ReferredObjectIsEmptiedUnlessEnforced) {
  ASSERT_EQ(run(kFunctions).number, -1);
  SId<int, int, ZKFunction> reference;
  reference.set_ref_id(1, -1);
  ASSERT_EQ(run("DELETE FUNCTION 1\n").number, -1);
  ASSERT_EQ(model->functions.GetSize(), 2);
  auto* emptied = dynamic_cast<ZKMultiLinearFunction*>(static_cast<ZKFunction*>(model->functions(1)));
  ASSERT_NE(emptied, nullptr);
  EXPECT_EQ(emptied->points(), 0);
  ASSERT_EQ(run("DELETE ENFORCED FUNCTION 1\n").number, -1);
  EXPECT_EQ(model->functions.GetSize(), 1);
  EXPECT_EQ(static_cast<int>(reference), 0);  // the reference is null now
}

TEST_F(DeleteCommandTest, Errors) {
  ASSERT_EQ(run(std::string("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0\n") + kFunctions).number, -1);
  struct Case {
    const char* input;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"DELETE FUNCTION 9\n", 512, "non-existent entity: FUNCTION 9"},
      {"DELETE JOINT ID 4\n", 512, "JOINT 4"},
      {"DELETE LOAD CASE 3\n", 512, "LOAD CASE 3"},
      {"DELETE STEP 1\n", 512, "LOAD STEP 1"},
      {"DELETE MATERIAL_POINTS GROUP 5\n", 512, "ELEMENT GROUP 5"},
      {"DELETE FUNCTION x\n", 501, "Syntax error"},
      {"DELETE JOINT LIST \"nodes\"\n", 501, "Syntax error"},
      {"DELETE ELEMENT LIST\n", 501, "Syntax error"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.input;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.input << r.text;
  }
  EXPECT_EQ(model->nodes.GetSize(), 1);
  EXPECT_EQ(model->functions.GetSize(), 2);
}

// ELEMENT LIST and JOINT LIST take the ids of a named list of the model: the listed
// (group, element) pairs go in the list's order (group 7 names nothing and is passed
// over), and so do the listed nodes that exist (9 names none). A name without quotes is
// a syntax error.
TEST_F(DeleteCommandTest, ListFormsDisposeOfTheListedObjects) {
  // The test element types of this program are created by name through its module.
  register_element_test_host();
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 3 0 5 4 0\n"
                "ELEMENT TYPE ID 1 TYPE \"ZKTestPlate2_2D\"\n"
                "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3 3 3 4\n")
                .number,
            -1);
  auto named_list = [&](const char* name, std::initializer_list<int> ids) {
    AB_UM<int, int>* list = nullptr;
    int index = -1;
    allocate_object_ptr(*zk_named_selections(model.get()), name, index, list, -1);
    list->SetSize(static_cast<int>(ids.size()), -1);
    int i = 0;
    for (int id : ids) (*list)(++i) = id;
  };
  named_list("gone", {5, 1, 9});
  named_list("pairs", {1, 3, 7, 1, 1, 1});
  const Outcome r = run("DELETE ENFORCED ELEMENT LIST \"pairs\" JOINT LIST \"gone\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(model->nodes.GetSize(), 3);
  EXPECT_LT(model->nodes_smart_ids_map.get_id(1, -1, 1), 1);
  EXPECT_LT(model->nodes_smart_ids_map.get_id(5, -1, 1), 1);
  EXPECT_EQ(model->nodes_smart_ids_map.get_id(2, -1, 1), 1);
  ZKElementGroup& group = model->element_groups(1);
  ASSERT_EQ(group.elements.GetSize(), 1);
  EXPECT_EQ(group.elements_map.get_id(2, -1, 1), 1);
  EXPECT_EQ(run("DELETE JOINT LIST nodes\n").number, 501);
}

}  // namespace
