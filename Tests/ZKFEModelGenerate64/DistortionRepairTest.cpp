// The repair of twisted element shapes: quadrilateral faces tested in plan by their
// diagonals and outline sense, and the generator's repair of all elements or of those
// around the nodes of a node map (the slaves that master/slave smoothing moved).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKIdsObjectMap.h"

namespace {

class DistortionRepairTest : public GeneratorTest {
 protected:
  // One quadrilateral of nodes 1 to 4 at the given plan corners.
  ZKElement* quadrilateral(const char* task, const std::vector<std::pair<double, double>>& corners) {
    fresh_model();
    std::string text = std::string(task) + "\nJOINT COORDINATES";
    for (size_t i = 0; i < corners.size(); ++i)
      text += " " + std::to_string(i + 1) + " " + std::to_string(corners[i].first) + " " +
              std::to_string(corners[i].second) + (std::string(task).find('3') != std::string::npos ? " 0" : "");
    text += "\nELEMENT GROUP 1 INCIDENCES NNODES 4 1 1 2 3 4\n";
    EXPECT_EQ(run(text).number, -1) << text;
    if (model->element_groups.GetSize() < 1 || model->element_groups(1).elements.GetSize() < 1) return nullptr;
    return &model->element_groups(1).elements(1);
  }
  std::vector<int> order(ZKElement& element) {
    std::vector<int> ids;
    for (int q = 1; q <= element.incidences.GetSize(); ++q) ids.push_back(element.incidences(q).get_ref_id());
    return ids;
  }
};

TEST_F(DistortionRepairTest, QuadrilateralFaces) {
  struct Case {
    const char* name;
    const char* task;
    std::vector<std::pair<double, double>> corners;
    int result;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"counter-clockwise square", "TASK DIMENSION 2", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, {1, 2, 3, 4}},
      // The third check swaps corners 2 and 3: (0, 0), (2, 0), (2, 1), (0, 2).
      {"bow-tie", "TASK DIMENSION 2", {{0, 0}, {2, 1}, {2, 0}, {0, 2}}, 1, {1, 3, 2, 4}},
      {"parallel diagonals", "TASK DIMENSION 2", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 0, {1, 2, 3, 4}},
      {"clockwise square in the plane", "TASK DIMENSION 2", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0, {1, 2, 3, 4}},
      {"clockwise square in space", "TASK DIMENSION 3", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZKElement* element = quadrilateral(c.task, c.corners);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(ZKDigitalConcrete::fix_distorted_element_shape(element, model.get(), 3), c.result);
    EXPECT_EQ(order(*element), c.order);
    EXPECT_EQ(ZKDigitalConcrete::fix_distorted_element_shape(element, model.get(), 6), 0) << "wedges are not handled";
  }
}

// Two bow-ties; the node map names a node of the first only: the first is repaired and
// the map emptied, the second stays until the repair of all elements.
TEST_F(DistortionRepairTest, GeneratorRepairsTheElementsAroundTheMapsNodes) {
  ASSERT_EQ(run("TASK DIMENSION 2\nDLL TYPE \"ZKTestElements\" LOAD\n"
                "ELEMENT TYPE ID 1 NAME \"q\" TYPE \"ZKTestQuad4\"\n"
                "JOINT COORDINATES 1 0 0 2 2 1 3 2 0 4 0 2 11 10 0 12 12 1 13 12 0 14 10 2\n"
                "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 4 1 1 2 3 4 2 11 12 13 14\n")
                .number,
            -1);
  ASSERT_EQ(model->element_groups.GetSize(), 1);
  ZKElementGroup& group = model->element_groups(1);
  ASSERT_EQ(group.elements.GetSize(), 2);
  ZKElementType* type = group.get_element_type(model.get());
  ASSERT_NE(type, nullptr);
  type->element_shape = 3;  // the stand-in type has no shape of its own
  ZKIdsObjectMap<SId<int, int, ZKNode>> nodes;
  SId<int, int, ZKNode> node;
  node.set_ref_id(2, -1);
  nodes.allocate_id(node);
  generator().fix_distorted_element_shape(&nodes);
  EXPECT_EQ(order(group.elements(1)), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_EQ(order(group.elements(2)), (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(nodes.GetSize(), 0);
  // FIX_ELEMS_DISTORTION repairs every element.
  ASSERT_EQ(run("FIX_ELEMS_DISTORTION\n").number, -1);
  EXPECT_EQ(order(group.elements(2)), (std::vector<int>{11, 13, 12, 14}));
  EXPECT_EQ(order(group.elements(1)), (std::vector<int>{1, 3, 2, 4})) << "a proper element stays";
}

}  // namespace
