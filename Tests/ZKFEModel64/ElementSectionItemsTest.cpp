// The element items that ask the element type: the averaged local coordinate system, the
// cross-section dimensions at the element nodes, and the element's own integration-point
// materials.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

// A plane two-node member with two integration points. Mode 16384 writes the rotation
// of its axis (rows: local axes r, s in global components); the section depth at
// element node i is 0.1 i, the height 0.3 + 0.1 i, and a member ending at node 3 has no
// section there.
class ZKTestSectionMember_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestSectionMember_2D, ZKElementType)

 public:
  ZKTestSectionMember_2D() = default;
  ZKTestSectionMember_2D(const ZKTestSectionMember_2D&) = default;
  ZKTestSectionMember_2D& operator=(const ZKTestSectionMember_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      node_dofs(i) = 0x3u;
      node_local_dofs(i) = 0u;
    }
  }
  int get_total_number_of_integ_points(const ZKElementGroup*, const ZKElement*) override { return 2; }
  void set_finite_element(ZKElementGroup*, unsigned, int) override {}
  void calculate_element(ZKElementGroup*, ZKElement* element, ZKGlobalVector*, unsigned request) override {
    if (request != 16384u) return;
    ZKFEModel* model = FE_Model_Ptr.get();
    const RCV& a = model->reference_nodes(static_cast<int>(element->incidences(1))).coords;
    const RCV& b = model->reference_nodes(static_cast<int>(element->incidences(2))).coords;
    const double dx = b(1) - a(1), dy = b(2) - a(2), l = std::sqrt(dx * dx + dy * dy);
    RMO* g2l = nullptr;
    int index = 0;
    allocate_object_ptr(element->internal_data_list(), "AVER_G2L_TRANSF_MATRIX", index, g2l, -1);
    (*g2l)(1, 1) = dx / l, (*g2l)(1, 2) = dy / l;
    (*g2l)(2, 1) = -dy / l, (*g2l)(2, 2) = dx / l;
  }
  int calculate_thickness_at_enode(int i, ZKElement* element, double& depth, double& height) override {
    if (static_cast<int>(element->incidences(i)) == 3) return 0;
    depth = 0.1 * i;
    height = 0.3 + 0.1 * i;
    return 1;
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestSectionMember_2D, ZKElementType, 1)

namespace {

// Nodes 1 (0, 0), 2 (3, 4), 3 (3, 0); member 1 from 1 to 2, member 2 from 2 to 3.
const char* kMesh =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 3 4  3 3 0\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestSectionMember_2D\"\n"
    "ELEMENT GROUP 7 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n";

class ElementSectionItemsTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    const Outcome r = run(kMesh);
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
  }
  unsigned at(ZKDataAttr& a, std::vector<int> location, unsigned* level = nullptr) {
    AB_UM<int, int> ids;
    for (int k : location) ids.Add(k);
    unsigned depth = 0;
    const unsigned status = a.set_location(ids, depth);
    if (level != nullptr) *level = depth;
    return status;
  }
  std::vector<double> reals(ZKDataAttr& a) {
    std::vector<double> out;
    for (int i = 1; i <= a.number_of_items(); ++i) out.push_back(*static_cast<const double*>(a.item_ptr(i)));
    return out;
  }
  std::vector<std::string> labels(ZKDataAttr& a) {
    std::vector<std::string> out;
    for (int i = 1; i <= a.number_of_items(); ++i) out.push_back(a.item_label(i).GetString());
    return out;
  }
};

// Member 1 runs along (3, 4) / 5: r = (0.6, 0.8), s = (-0.8, 0.6). The INCIDENCES command
// registers the item.
TEST_F(ElementSectionItemsTest, LocalCoordinateSystemIsTheTypesAveragedRotation) {
  const int id = model->output_register.find_data_attr("LOCAL_COORDS_SYSTEM", "ELEMENTS", -1, 0);
  ASSERT_GE(id, 1);
  ZKDataAttr& item = *static_cast<ZKDataAttr*>(model->output_register(id));
  EXPECT_EQ(std::string(item.item_label(1)), "Unknown");  // no current data
  ASSERT_EQ(at(item, {1, 1}), ZK_DATA_FOUND);
  EXPECT_EQ(labels(item), (std::vector<std::string>{"Vrr", "Vrs", "Vsr", "Vss"}));
  const std::vector<double> expected = {0.6, 0.8, -0.8, 0.6};
  const std::vector<double> got = reals(item);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-15) << k;
  EXPECT_EQ(std::string(item.item_label(5)), "Unknown");
  EXPECT_EQ(item.item_ptr(5), nullptr);
  EXPECT_EQ(std::string(item.description()), "Average element transformation G2L matrix");
  EXPECT_EQ(item.GetRuntimeClass()->m_wSchema & 0xFFFFu, 2u);
}

// An element whose state waits for the group's activation time 10: no matrix at time 5.
TEST_F(ElementSectionItemsTest, LocalCoordinateSystemOnlyOfActiveElements) {
  ZKData_LOCAL_COORDS_SYSTEM item;
  model->element_groups(1).construction_time = 10.0;
  model->element_groups(1).elements(1).state_word = 4;
  model->current_time = 5.0;
  EXPECT_EQ(at(item, {1, 1}), ZK_NO_DATA);
  model->current_time = 10.0;
  EXPECT_EQ(at(item, {1, 1}), ZK_DATA_FOUND);
  EXPECT_EQ(at(item, {1, 3}), ZK_NO_LOCATION);
  EXPECT_EQ(at(item, {2, 1}), ZK_NO_LOCATION);
}

// Member 1: depths 0.1, 0.2, heights 0.4, 0.5 in the length unit; member 2 ends at node
// 3, where the type has no section: status 1 at level 1.
TEST_F(ElementSectionItemsTest, CrossSectionDimensionsAtTheElementNodes) {
  ZKData_ELEMENT_CS_DIMENSIONS item;
  ASSERT_EQ(at(item, {1, 1}), ZK_DATA_FOUND);
  EXPECT_EQ(labels(item), (std::vector<std::string>{"Depth(1)", "Depth(2)", "Height(1)", "Height(2)"}));
  const std::vector<double> expected = {0.1, 0.2, 0.4, 0.5};
  const std::vector<double> got = reals(item);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-15) << k;
  EXPECT_EQ(std::string(item.item_units(1)), std::string(model->units[ZK_UNITS_LENGTH].name));
  EXPECT_EQ(std::string(item.item_units(5)), "None");
  EXPECT_EQ(std::string(item.item_label(5)), "Unknown");
  unsigned level = 0;
  EXPECT_EQ(at(item, {1, 2}, &level), ZK_NO_DATA);
  EXPECT_EQ(level, 1u);
  EXPECT_EQ(item.number_of_items(), 0);
  // The class is found by the name the geometry readers register it under.
  EXPECT_NE(ZKObject::get_CRuntimeClass_ptr("ZKData_ELEMENT_CS_DIMENSIONS", 1), nullptr);
}

// ELEMENT MATERIALS 1 3 4: member 1 has materials 3 and 4; member 2 has no own list.
// Under internal identifiers the materials show their internal numbers 1 and 2.
TEST_F(ElementSectionItemsTest, OwnMaterialsOfTheIntegrationPoints) {
  const Outcome r = run("ELEMENT MATERIALS 1 3 4\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ZKData_ELEMENT_IP_MATERIALS item;
  ASSERT_EQ(at(item, {1, 1}), ZK_DATA_FOUND);
  ASSERT_EQ(item.number_of_items(), 2);
  EXPECT_EQ(std::string(item.item_label(1)), "IP  1");
  EXPECT_EQ(*static_cast<const int*>(item.item_ptr(1)), 3);
  EXPECT_EQ(*static_cast<const int*>(item.item_ptr(2)), 4);
  EXPECT_EQ(item.item_ptr(3), nullptr);
  model->identifier_mode = 0;
  ASSERT_EQ(at(item, {1, 1}), ZK_DATA_FOUND);
  EXPECT_EQ(*static_cast<const int*>(item.item_ptr(1)), 1);
  EXPECT_EQ(*static_cast<const int*>(item.item_ptr(2)), 2);
  EXPECT_EQ(at(item, {1, 2}), ZK_NO_DATA);
  EXPECT_EQ(std::string(item.description()), "Materials defined at element integration points");
}

}  // namespace
