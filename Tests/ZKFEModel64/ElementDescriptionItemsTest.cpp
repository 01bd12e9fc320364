// The element and node description items over a small mesh read from an engine input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"

namespace {

const char* kMesh =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 3 4  3 3 0\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestNodalSpringXY_2D\"\n"
    "ELEMENT GROUP 7 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n";

class ElementDescriptionTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    ASSERT_EQ(run(kMesh).number, -1);
    FE_Model_Ptr.set(model.get());
  }
  ZKDataAttr& item(const char* label, const char* location) {
    const int id = model->output_register.find_data_attr(label, location, -1, 0);
    EXPECT_GE(id, 1) << label;
    return *static_cast<ZKDataAttr*>(model->output_register(id));
  }
  unsigned at(ZKDataAttr& a, std::vector<int> location) {
    AB_UM<int, int> ids;
    for (int k : location) ids.Add(k);
    unsigned depth = 0;
    return a.set_location(ids, depth);
  }
  std::vector<int> ints(ZKDataAttr& a) {
    std::vector<int> out;
    for (int i = 1; i <= a.number_of_items(); ++i) out.push_back(*static_cast<const int*>(a.item_ptr(i)));
    return out;
  }
};

TEST_F(ElementDescriptionTest, IncidencesAndOutputOptionsOfAnElement) {
  ZKDataAttr& incidences = item("ELEMENT_INCIDENCES", "ELEMENTS");
  ASSERT_EQ(at(incidences, {1, 2}), ZK_DATA_FOUND);
  // type 1, no geometry, no material, group 7, nodes 2 and 3
  EXPECT_EQ(ints(incidences), (std::vector<int>{1, 0, 0, 7, 2, 3}));
  EXPECT_EQ(std::string(incidences.item_label(5)), "No  1");
  EXPECT_EQ(at(incidences, {1, 3}), ZK_NO_LOCATION);
  EXPECT_EQ(at(incidences, {2, 1}), ZK_NO_LOCATION);

  ZKDataAttr& options = item("ELEMENT_OUTPUT_OPTIONS", "ELEMENTS");
  ASSERT_EQ(at(options, {1, 1}), ZK_DATA_FOUND);
  EXPECT_EQ(*static_cast<const int*>(options.item_ptr(1)), 1);
  EXPECT_EQ(std::string(static_cast<const CString*>(options.item_ptr(2))->GetString()), "LINEAR");
  EXPECT_EQ(*static_cast<const int*>(options.item_ptr(3)), 1);

  ZKDataAttr& materials = item("ELEMENT_MATERIAL_TYPES", "ELEMENTS");
  ASSERT_EQ(at(materials, {1, 1}), ZK_DATA_FOUND);
  EXPECT_EQ(*static_cast<const int*>(materials.item_ptr(1)), 1);  // active
  EXPECT_EQ(std::string(materials.item_label(2)), "IP  1");

  ZKData_ELEMENT_CONSTR_TIME time;
  model->element_groups(1).construction_time = 2.0;
  model->element_groups(1).elements(2).set_construction_time(0.5);
  ASSERT_EQ(at(time, {1, 2}), ZK_DATA_FOUND);
  EXPECT_EQ(*static_cast<const double*>(time.item_ptr(1)), 2.5);
  EXPECT_EQ(std::string(time.item_units(1)), "sec");
}

// The trace flag is written through the item's address into its own element: the other
// elements keep the default.
TEST_F(ElementDescriptionTest, TheTraceFlagWrittenThroughTheItemReachesOnlyItsElement) {
  ZKDataAttr& options = item("ELEMENT_OUTPUT_OPTIONS", "ELEMENTS");
  ASSERT_EQ(at(options, {1, 1}), ZK_DATA_FOUND);
  *static_cast<int*>(options.item_ptr(3)) = 0;
  EXPECT_EQ(model->element_groups(1).elements(1).trace_flag(), 0);
  EXPECT_EQ(model->element_groups(1).elements(2).trace_flag(), 1);
  ASSERT_EQ(at(options, {1, 2}), ZK_DATA_FOUND);
  EXPECT_EQ(*static_cast<const int*>(options.item_ptr(3)), 1);
}

// Nodes 1 (0, 0), 2 (3, 4), 3 (3, 0): the walk 1, 2, 3 gives 0, 5, 9; after a location
// without data the count starts again.
TEST_F(ElementDescriptionTest, TheBorderCoordinateRunsAlongTheNodes) {
  ZKDataAttr& border = item("REFERENCE_BORDER_COORDINATE", "NODES");
  const double expected[] = {0.0, 5.0, 9.0};
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(at(border, {n}), ZK_DATA_FOUND);
    EXPECT_EQ(*static_cast<const double*>(border.item_ptr(1)), expected[n - 1]) << n;
  }
  EXPECT_EQ(at(border, {9}), ZK_NO_LOCATION);
  ASSERT_EQ(at(border, {2}), ZK_DATA_FOUND);
  EXPECT_EQ(*static_cast<const double*>(border.item_ptr(1)), 0.0);
}

}  // namespace

namespace {

// Nodes, element type and group numbered apart from their places in the model.
const char* kNumberedMesh =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 5 0 0  9 3 4  2 3 0\n"
    "ELEMENT TYPE ID 4 TYPE \"ZKTestNodalSpringXY_2D\"\n"
    "ELEMENT GROUP 7 TYPE 4 INCIDENCES NNODES 2 11 5 9 12 9 2\n";

class NumberedIncidencesTest : public ElementDescriptionTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    ASSERT_EQ(run(kNumberedMesh).number, -1);
    FE_Model_Ptr.set(model.get());
  }
};

// The incidences show the user ids of the type, the group and the nodes, or with
// internal identifiers their places in the model (the nodes kept in the order of their
// ids: 2, 5, 9); no geometry and no material show 0.
TEST_F(NumberedIncidencesTest, IncidencesShowTheIdsOfTheIdentifierMode) {
  ZKDataAttr& incidences = item("ELEMENT_INCIDENCES", "ELEMENTS");
  struct Case {
    int mode;
    std::vector<int> first, second;
  };
  const Case cases[] = {
      {1, {4, 0, 0, 7, 5, 9}, {4, 0, 0, 7, 9, 2}},
      {0, {1, 0, 0, 1, 2, 3}, {1, 0, 0, 1, 3, 1}},
  };
  const int saved = model->identifier_mode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    model->identifier_mode = c.mode;
    ASSERT_EQ(at(incidences, {1, 1}), ZK_DATA_FOUND);
    EXPECT_EQ(ints(incidences), c.first);
    ASSERT_EQ(at(incidences, {1, 2}), ZK_DATA_FOUND);
    EXPECT_EQ(ints(incidences), c.second);
  }
  model->identifier_mode = saved;
}

}  // namespace
