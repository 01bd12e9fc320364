// A test model taking over from a real model that came and went before it: kinds the
// test model does not bind must not reach it through the model class's bindings.
#include <gtest/gtest.h>

#include <memory>

#include "ModelTestFixture.h"
#include "ZKFEModel/ZKFEModel.h"

namespace {

template <class X>
SIdM<int, int>* bound_map(ZKFEModel* m) {
  return SId<int, int, X>::smart_ids_map_of(m);
}

class AfterRealModelTest : public ModelTest {
 protected:
  void SetUp() override {
    std::make_unique<ZKFEModel>().reset();  // binds every kind to the model class
    ModelTest::SetUp();
  }
};

TEST_F(AfterRealModelTest, KindsOfTheModelClassAreUnbound) {
  ZKFEModel* m = model->as_model();
  EXPECT_EQ(bound_map<ZKGeometry>(m), nullptr);
  EXPECT_EQ(bound_map<ZKMaterial>(m), nullptr);
  EXPECT_EQ(bound_map<ZKElementGroup>(m), nullptr);
  EXPECT_EQ(bound_map<ZKLoadCase>(m), nullptr);
  EXPECT_EQ(bound_map<ZKNode>(m), &model->nodes_map);
  // An unbound kind's id is a plain number: copying one reaches no model member.
  SId<int, int, ZKGeometry> a, b;
  b = a;
  EXPECT_EQ(static_cast<int>(b), 0);
}

}  // namespace
