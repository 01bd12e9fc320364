// JOINT COORDINATES and LOCAL DOFS through the command loop.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKNode.h"

namespace {

// Reads JOINT COORDINATES and LOCAL DOFS and checks the stored nodes, the bounds of the model and
// the dof marks. Each coordinate list widens the bounds in the directions of the task dimension,
// so TASK DIMENSION comes first in these inputs. The helper finds a node by its input id and
// returns null if there is none.
class ReadJointTest : public ProcessInputTest {
 protected:
  ZKNode* node(int ref) {
    SId<int, int, ZKNode> s;
    const int p = s.get_id(ref, -1);
    return p >= 1 && p <= model->nodes.GetSize() ? &model->nodes(p) : nullptr;
  }
};

TEST_F(ReadJointTest, PlaneNodesWidenXAndYOnly) {
  // Three nodes: 1 at (0, 0), 2 at (4, 1) with the optional word ID, and 3 at (2, 3), whose x is
  // the expression =2*1.
  const Outcome r = run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 ID 2 4 1 3 =2*1 3\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_NE(node(3), nullptr);
  EXPECT_DOUBLE_EQ(node(3)->coords(1), 2.0);
  EXPECT_DOUBLE_EQ(node(3)->coords(2), 3.0);
  EXPECT_EQ(model->reference_nodes.GetSize(), model->nodes.GetSize());
  // x from 0 to 4, y from 0 to 3: the size is the larger extent, 4.
  EXPECT_DOUBLE_EQ(model->min_x, 0.0);
  EXPECT_DOUBLE_EQ(model->max_x, 4.0);
  EXPECT_DOUBLE_EQ(model->max_y, 3.0);
  EXPECT_DOUBLE_EQ(model->max_extent, 4.0);
  // In the plane no z is read, so the z range keeps its empty state, with the minimum above the
  // maximum.
  EXPECT_DOUBLE_EQ(model->min_z, 1e20);
  EXPECT_DOUBLE_EQ(model->max_z, -1e20);
  EXPECT_STREQ(model->task_name.GetString(), "after");  // the word after the list is a command
}

TEST_F(ReadJointTest, SpaceNodesWidenZ) {
  ASSERT_EQ(run("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 -1 2 1 1 5\n").number, -1);
  EXPECT_DOUBLE_EQ(model->min_z, -1.0);
  EXPECT_DOUBLE_EQ(model->max_z, 5.0);
  // z runs from -1 to 5, an extent of 6, which exceeds the 1 of x and y.
  EXPECT_DOUBLE_EQ(model->max_extent, 6.0);
}

TEST_F(ReadJointTest, JointWithoutCoordinatesStoresNothing) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT TASK NAME \"n\"\n").number, -1);
  EXPECT_EQ(model->nodes.GetSize(), 0);
  EXPECT_STREQ(model->task_name.GetString(), "n");
}

TEST_F(ReadJointTest, MissingCoordinateIsASyntaxError) {
  const Outcome r = run("TASK DIMENSION 2\nJOINT COORDINATES 1 0\n");
  EXPECT_EQ(r.number, 501) << r.text;
}

TEST_F(ReadJointTest, LocalDofsMarkNodes) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 3 0\n"
                "LOCAL DOFS MASK 6 JOINT 1 2 3 LOCAL DOFS JOINT 4 9\n")
                .number,
            -1);
  // The mark is the top bit together with the mask: 0x80000000 | 6. The second LOCAL DOFS gives no
  // mask and node 4 gets the top bit alone, so the 6 does not carry over.
  for (int ref : {1, 2, 3}) EXPECT_EQ(node(ref)->local_dofs, 0x80000006u) << ref;
  EXPECT_EQ(node(4)->local_dofs, 0x80000000u);  // node 9 does not exist and is passed over
}

}  // namespace
