// The model class created by its registered name, in 3D and current on this thread: its
// nodes, their smart-id map, the node-parallel arrays, its element groups and elements
// are the model's own, reached the way a running program reaches them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "ModelByClassName.h"
#include "ModelTestFixture.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"

// An element type whose elements have 4 integration points unless one is given its own
// count (by the element's internal index within its group).
class PointsElementType : public ZKElementType {
 public:
  PointsElementType() = default;
  PointsElementType(const PointsElementType& src) = default;
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &PointsElementType::copy; }
  static ZKObject* copy(const ZKObject& src) { return new PointsElementType(dynamic_cast<const PointsElementType&>(src)); }
  int get_total_number_of_integ_points(const ZKElementGroup*, const ZKElement* element) override {
    if (element == nullptr) return 4;
    auto at = points.find(std::abs(static_cast<int>(element->element_id)));
    return at != points.end() ? at->second : 4;
  }
  std::map<int, int> points;
};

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
  // Group group_ref with defined elements of the given reference ids, made through smart
  // ids; each element has 2 nodes, and the group an element type definition of its own
  // (reference id 1000 + group_ref) of a PointsElementType. Answers the internal index.
  int add_group(int group_ref, const std::vector<int>& element_refs) {
    SId<int, int, ZKElementGroup> g;
    g.set_ref_id(group_ref, -1);
    const int p = static_cast<int>(g);
    ZKElementGroup& group = model->element_groups(p);
    group.group_id.data_available();
    for (int e : element_refs) {
      SId<int, int, ZKElement> s;
      s.set_ref_id(e, g, -1);
      ZKElement& element = model->element_groups(p).elements(static_cast<int>(s));
      element.element_id.data_available();
      element.incidences.SetSize(2, -1);
    }
    ZKElementGroup& defined = model->element_groups(p);
    defined.element_type.set_ref_id(1000 + group_ref, -1);
    ZKElementTypeDef& def = model->element_types(static_cast<int>(defined.element_type));
    def.id.data_available();
    def.element_type_ptr = new PointsElementType;
    return p;
  }
  ZKElementGroup& groups(int g) { return model->element_groups(g); }
  ZKElement& element(int g, int e) { return groups(g).elements(e); }
  void set_points(int g, int e, int points) {
    static_cast<PointsElementType*>(groups(g).get_element_type(model.get()))->points[e] = points;
  }
  void set_nodes(int g, int e, int nodes) { element(g, e).incidences.SetSize(nodes, -1); }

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
