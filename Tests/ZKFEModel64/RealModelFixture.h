// The model class created by its registered name, in 3D and current on this thread: its
// nodes, their smart-id map and the node-parallel arrays are the model's own, reached
// the way a running program reaches them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ModelByClassName.h"
#include "ModelTestFixture.h"

class RealModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;

  void SetUp() override {
    destructing_zelto = 0;
    model = zk_test_model_by_class_name();
    model->dimension = 3;
  }
  void TearDown() override {
    if (model != nullptr) FE_Model_Ptr.set(model.get());
    model.reset();  // while it is still the current model
    FE_Model_Ptr.set(nullptr);
  }

  // Nodes with the given reference ids, defined (own ids positive), in the given order.
  void add_nodes(const std::vector<int>& refs) {
    for (int r : refs) {
      SId<int, int, ZKNode> s;
      s.set_ref_id(r, -1);
      model->nodes(static_cast<int>(s)).node_id.data_available();
    }
  }
  // One of the locations the model registered, by name.
  ZKDataAttrLocation& location(const char* name) {
    const int i = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, name, 0);
    EXPECT_GT(i, 0) << name;
    return *static_cast<ZKDataAttrLocation*>(ZKDataAttr::data_attr_locations(i));
  }
  std::vector<int> node_refs() {
    std::vector<int> out;
    SIdM<int, int>& map = model->nodes_smart_ids_map;
    for (int i = 1; i <= map.GetSize(); ++i) out.push_back(map.get_ref_id(i));
    return out;
  }
};
