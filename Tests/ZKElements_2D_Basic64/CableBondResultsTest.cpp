// The cable and bond result items: their registration and codes, the slips read from a
// group's cable data, the answers for locations without values, and their archives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKArchiveBytes.h"
#include "ZKElements/ZKCableBondResults.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKRaised.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Each item is made from its class name alone through the object factory, so a missing
// registration shows up as a null object before any property is compared. The slips share code 27
// and the bond items code 28, so the data name, not the code, tells the cable slips from the bar
// slips.
TEST(CableBondResults, RegisteredNamesAndCodes) {
  struct Case {
    const char* name;
    const char* base;
    const char* data_name;
    unsigned identification;
    int interpolateable;
    const char* description;
  };
  const Case cases[] = {
      {"ZKData_EXTERNAL_CABLE_SLIPS", "ZKElemNodalDataAttr", "EXTERNAL_CABLE_SLIPS", 27, 1,
       "External cable incremental and total slips"},
      {"ZKData_BAR_WITH_BOND_SLIPS", "ZKData_EXTERNAL_CABLE_SLIPS", "BOND_SLIP", 27, 1,
       "Bar with bond incremental and total slips"},
      {"ZKData_CABLE_FORCE", "ZKElemIntPointDataAttr", "CABLE_FORCE", 0, 1, "Bar element bond"},
      {"ZKData_COHESION_AT_ELEMENT_NODES", "ZKElemNodalDataAttr", "BOND_STRESS", 28, 0, "Bar element bond"},
      {"ZKData_COHESION_AT_GLOBAL_NODES", "ZKNodalDataAttr", "BOND_STRESS", 28, 1, "Bar element bond"},
      {"ZKData_COHESION_AT_IPS", "ZKElemIntPointDataAttr", "BOND_STRESS", 28, 0, "Bar element bond"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKDataAttr::GetThisClass(), 0));
    auto* attr = dynamic_cast<ZKDataAttr*>(object.get());
    ASSERT_NE(attr, nullptr) << c.name;
    const CRuntimeClass* record = attr->GetRuntimeClass();
    EXPECT_STREQ(record->m_lpszClassName, c.name);
    EXPECT_EQ(record->m_wSchema, 1u) << c.name;
    // The base is read from the runtime class record, which ties the serialization hierarchy down:
    // the bar slips must name the cable slips as their base, not the general nodal item.
    EXPECT_STREQ(record->m_pfnGetBaseClass()->m_lpszClassName, c.base) << c.name;
    EXPECT_EQ(attr->label(), c.data_name) << c.name;
    EXPECT_EQ(attr->identification(), c.identification) << c.name;
    EXPECT_EQ(attr->post_processing_flag(), 1u) << c.name;
    EXPECT_EQ(attr->interpolateable(), c.interpolateable) << c.name;
    EXPECT_EQ(attr->data_format(), 1u) << c.name;
    EXPECT_EQ(attr->description(), c.description) << c.name;
  }
}

TEST(CableBondResults, ArchivesKeepTheirOwnFields) {
  ZKData_EXTERNAL_CABLE_SLIPS slips;
  // Three different values, so fields written and read in a different order would not compare
  // equal.
  slips.cable_data_position = 4, slips.element_index = 2, slips.node_index = 1;
  ZKData_EXTERNAL_CABLE_SLIPS slips_loaded;
  zk_test::load(zk_test::store(slips), slips_loaded);
  EXPECT_EQ(slips_loaded.cable_data_position, 4);
  EXPECT_EQ(slips_loaded.element_index, 2);
  EXPECT_EQ(slips_loaded.node_index, 1);
  ZKData_COHESION_AT_ELEMENT_NODES bond;
  // Both numbers are exact in binary, which lets the loaded values be compared without a
  // tolerance.
  bond.force = 1.25, bond.stress = -0.5;
  ZKData_COHESION_AT_ELEMENT_NODES bond_loaded;
  zk_test::load(zk_test::store(bond), bond_loaded);
  EXPECT_EQ(bond_loaded.force, 1.25);
  EXPECT_EQ(bond_loaded.stress, -0.5);
  // The bar slips keep the cable slips' fields and their own data name.
  ZKData_BAR_WITH_BOND_SLIPS bar, bar_loaded;
  bar.element_index = 7;
  zk_test::load(zk_test::store(bar), bar_loaded);
  EXPECT_EQ(bar_loaded.element_index, 7);
  EXPECT_EQ(bar_loaded.label(), "BOND_SLIP");
}

// One group of two linear quadrilaterals, element 1 with nodes 1 2 3 4 and element 2 with nodes 2
// 5 3 4, so nodes 2, 3 and 4 belong to both.
class CableResultsModelTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  void SetUp() override {
    EngineModelTest::SetUp();
    input.set("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0  3 1 1  4 0 1  5 2 0\n"
              "ELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
              "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 4 1 1 2 3 4 2 2 5 3 4\n");
    // A negative number stands for nothing raised. A fatal failure here makes gtest skip the test
    // body, so no test runs on a half-read model.
    const zk_test::Raised r = zk_test::raised_by([&] { model->process_zelto_format(); });
    ASSERT_LT(r.number, 0) << r.text;
  }
  // The location key is group, element, node (or integration point), each counted from 1.
  static AB_UM<int, int> key(int a, int b, int c) {
    AB_UM<int, int> k;
    k.SetSize(3, -1);
    k(1) = a, k(2) = b, k(3) = c;
    return k;
  }
  zk_test::TextInput input;
};

// Row k of "ExternalCableData" is cable node k: element e shows rows e and e + 1. Two
// columns give two items, the third is unknown; five columns name the element axes.
TEST_F(CableResultsModelTest, SlipsReadTheGroupsCableData) {
  ZKData_EXTERNAL_CABLE_SLIPS slips;
  AB_UM<int, int> k = key(1, 2, 2);
  // The status starts at 9, a value no answer here uses, so the 0 expected below must have been
  // written by the call.
  unsigned status = 9, depth = 0;
  EXPECT_EQ(slips.access_data(k, status, depth), nullptr);
  EXPECT_EQ(status, 0u) << "no cable data yet";
  RMO* data = nullptr;
  int at = -1;
  allocate_object_ptr(model->element_groups(1).data_list, ZK_EXTERNAL_CABLE_DATA, at, data, -1);
  // Two elements in a chain need three rows, because element 2 reads rows 2 and 3.
  data->SetSize(3, 2);
  // Each entry spells out its own place: row 3, column 1 holds 31 and row 1, column 2 holds 12, so
  // a wrong row or column is visible in the value.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 2; ++c) (*data)(r, c) = 10.0 * r + c;
  // The very matrix stored in the group is handed back, not a copy, and the call also fixes the
  // location that the later item_ptr calls read from.
  ASSERT_EQ(slips.access_data(k, status, depth), data);
  EXPECT_EQ(status, 2u);
  EXPECT_EQ(depth, 3u);
  EXPECT_EQ(slips.number_of_items(), 2);
  EXPECT_EQ(slips.item_label(1), "Delta Slip");
  EXPECT_EQ(slips.item_label(2), "Total slip");
  EXPECT_EQ(slips.item_label(3), "Unknown");
  EXPECT_EQ(*static_cast<double*>(slips.item_ptr(1)), 31.0);  // element 2, node 2: row 3
  EXPECT_EQ(slips.item_ptr(3), nullptr);
  k = key(1, 1, 1);
  // A new access moves the item to row 1 (element 1, node 1); without it item 2 would still come
  // from row 3 and give 32.
  slips.access_data(k, status, depth);
  EXPECT_EQ(*static_cast<double*>(slips.item_ptr(2)), 12.0);
  // The matrix is resized with no new access, so the labels must follow its present column count:
  // item 3 is "Elem DX" with five columns but "Max. slip" with four.
  data->SetSize(3, 5);
  EXPECT_EQ(slips.item_label(3), "Elem DX");
  EXPECT_EQ(slips.item_label(5), "Elem DZ");
  data->SetSize(3, 4);
  EXPECT_EQ(slips.item_label(3), "Max. slip");
  EXPECT_EQ(slips.item_label(4), "Min. slip");
  // Out of range: group 2, element 3, node 5.
  for (AB_UM<int, int> bad : {key(2, 1, 1), key(1, 3, 1), key(1, 1, 5)}) {
    // Each key has a single component out of range and the other two valid, so every bound is
    // tested on its own. The keys are copied into the loop variable because access_data takes a
    // reference it may change.
    EXPECT_EQ(slips.access_data(bad, status, depth), nullptr);
    EXPECT_EQ(status, 0u);
  }
}

// A group of quadrilaterals is no bar: no bond values (status 1) at its element nodes
// and at the global nodes they share; a node outside the model is no location (0).
TEST_F(CableResultsModelTest, BondOutsideBarsHasNoValues) {
  unsigned status = 9, depth = 0;
  ZKData_COHESION_AT_ELEMENT_NODES at_nodes;
  AB_UM<int, int> k = key(1, 1, 1);
  EXPECT_EQ(at_nodes.access_data(k, status, depth), nullptr);
  EXPECT_EQ(status, 1u);
  // A refused location leaves the force at zero, so no stale number can be taken for a result.
  EXPECT_EQ(at_nodes.force, 0.0);
  ZKData_COHESION_AT_IPS at_points;
  k = key(1, 1, 2);
  EXPECT_EQ(at_points.access_data(k, status, depth), nullptr);
  EXPECT_EQ(k(3), 2) << "the key is given back as it was";
  ZKData_COHESION_AT_GLOBAL_NODES at_global;
  AB_UM<int, int> node;
  node.SetSize(1, -1);
  // The model has nodes 1 to 5, so 99 does not exist, whereas node 3 below exists and is shared by
  // both quadrilaterals; that difference separates status 0 from status 1.
  node(1) = 99;
  EXPECT_EQ(at_global.access_data(node, status, depth), nullptr);
  EXPECT_EQ(status, 0u);
  node(1) = 3;
  EXPECT_EQ(at_global.access_data(node, status, depth), nullptr);
  EXPECT_EQ(status, 1u);
  EXPECT_EQ(at_nodes.item_label(2), "Stress");
  EXPECT_EQ(at_nodes.item_label(3), "Unknown");
}

}  // namespace
