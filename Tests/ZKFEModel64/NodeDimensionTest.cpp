// A new node has as many coordinates as the current model's dimension, also outside
// JOINT COORDINATES (the nodes a model makes when its node array grows).
#include <gtest/gtest.h>

#include "ModelByClassName.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKNode.h"

namespace {

using NodeDimensionTest = ProcessInputTest;

TEST_F(NodeDimensionTest, NewNodesTakeTheModelsDimension) {
  for (int dimension : {2, 3}) {
    model.reset();
    model = zk_test_model_by_class_name();
    const Outcome r = run("TASK DIMENSION " + std::to_string(dimension) + "\n");
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
    ZKNode node;
    EXPECT_EQ(node.coords.rows(), dimension);
    model->nodes.SetSize(2, -1);
    EXPECT_EQ(model->nodes(2).coords.rows(), dimension);
  }
}

}  // namespace
