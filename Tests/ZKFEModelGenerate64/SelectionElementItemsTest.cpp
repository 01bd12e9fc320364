// The SELECTION items that act on the model's elements and nodes: activity flags and
// construction times of the listed elements of a group, deletion of elements and
// joints, and the import of the nodes of element groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"

// A two-node element with two dofs per node.
class ZKTestSelectionBar2_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestSelectionBar2_2D, ZKElementType)

 public:
  ZKTestSelectionBar2_2D() = default;
  ZKTestSelectionBar2_2D(const ZKTestSelectionBar2_2D&) = default;
  ZKTestSelectionBar2_2D& operator=(const ZKTestSelectionBar2_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    node_dofs(1) = node_dofs(2) = 3u;
    node_local_dofs(1) = node_local_dofs(2) = 0u;
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestSelectionBar2_2D, ZKElementType, 1)

namespace {

// Group 1: elements 1 (nodes 1 2), 2 (2 3), 3 (3 4); group 2: element 5 (nodes 6 4).
// Node 9 belongs to no element.
const char* kMesh =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 1 0  3 2 0  4 3 0  6 4 0  9 5 0\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestSelectionBar2_2D\"\n"
    "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3 3 3 4\n"
    "ELEMENT GROUP 2 TYPE 1 INCIDENCES NNODES 2 5 6 4\n";

class SelectionElementItemsTest : public GeneratorTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKSelectionTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
    const auto r = run(kMesh);
    ASSERT_EQ(r.number, -1) << r.text;
  }
  ZKElementGroup& group(int id) {
    return model->element_groups(model->element_groups_smart_ids_map.get_id(id, -1, 1));
  }
  ZKElement& element(int group_id, int id) {
    ZKElementGroup& g = group(group_id);
    return g.elements(g.elements_map.get_id(id, -1, 1));
  }
  int activity(int group_id, int id) { return element(group_id, id).state_word & ZKElement::STATE_ACTIVITY_MASK; }
};

TEST_F(SelectionElementItemsTest, ActivityItemsSetTheFlagOfTheListedElementsOfTheGroup) {
  struct Case {
    const char* item;
    int flag;
  };
  const Case cases[] = {{"INACTIVE", 0}, {"CONSTRUCT_TIME_DEPENDENT_ACTIVE", 4}, {"CONSTRUCT_TIME_DEPENDENT_REDUCED", 8},
                        {"ACTIVE", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Element 5 is not in group 1 and 99 is nowhere: both are skipped.
    const auto r = run(std::string("SELECTION \"E\" CLEAR LIST 1 3 5 99 ") + c.item + " GROUP 1");
    ASSERT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(activity(1, 1), c.flag);
    EXPECT_EQ(activity(1, 3), c.flag);
  }
  ASSERT_EQ(run("SELECTION \"E\" CLEAR LIST 2 INACTIVE GROUP 1").number, -1);
  EXPECT_EQ(activity(1, 2), 0);
  EXPECT_EQ(activity(1, 1), 1);
  EXPECT_EQ(activity(2, 5), 1);
}

TEST_F(SelectionElementItemsTest, ConstructionTimeGoesToTheListedElements) {
  ASSERT_EQ(run("SELECTION \"E\" LIST 2 ELEMENT_CONSTRUCT_TIME 2.5 GROUP 1").number, -1);
  EXPECT_DOUBLE_EQ(element(1, 2).construction_time(), 2.5);
  EXPECT_DOUBLE_EQ(element(1, 1).construction_time(), 0.0);
}

TEST_F(SelectionElementItemsTest, DeleteRemovesUnreferencedEntities) {
  ASSERT_EQ(run("SELECTION \"E\" LIST 2 DELETE GROUP 1").number, -1);
  EXPECT_EQ(group(1).elements.GetSize(), 2);
  EXPECT_LT(group(1).elements_map.get_id(2, -1, 1), 1);
}

TEST_F(SelectionElementItemsTest, DeleteJointEmptiesReferencedNodesUnlessEnforced) {
  const int nodes = model->nodes.GetSize();
  // Every node is referenced (by its reference copy at least): it is emptied in place.
  ASSERT_EQ(run("SELECTION \"N\" LIST 9 DELETE JOINT").number, -1);
  EXPECT_EQ(model->nodes.GetSize(), nodes);
  const int at = model->nodes_smart_ids_map.get_id(9, -1, 1);
  ASSERT_GE(at, 1);
  EXPECT_LT(static_cast<int>(model->nodes(at).node_id), 0);
  EXPECT_DOUBLE_EQ(model->nodes(at).coords(1), 0.0);
  // ENFORCED removes it.
  ASSERT_EQ(run("SELECTION \"N\" ENFORCED DELETE JOINT").number, -1);
  EXPECT_EQ(model->nodes.GetSize(), nodes - 1);
  EXPECT_LT(model->nodes_smart_ids_map.get_id(9, -1, 1), 1);
  EXPECT_GE(model->nodes_smart_ids_map.get_id(4, -1, 1), 1);
}

TEST_F(SelectionElementItemsTest, ImportCollectsTheSortedNodesOfElementGroups) {
  ASSERT_EQ(run("SELECTION \"G2\" LIST 7 IMPORT GROUP FROM 2 NODES").number, -1);
  EXPECT_EQ(ids("G2"), std::vector<int>({4, 6, 7}));
  ASSERT_EQ(run("SELECTION \"ALL\" IMPORT FROM GROUPS NODES").number, -1);
  EXPECT_EQ(ids("ALL"), std::vector<int>({1, 2, 3, 4, 6}));
  // A word outside the import table ends IMPORT and is read as the next item.
  ASSERT_EQ(run("SELECTION \"G1\" IMPORT GROUP AT 1 NODES REVERSE").number, -1);
  EXPECT_EQ(ids("G1"), std::vector<int>({4, 3, 2, 1}));
}

}  // namespace
