// The nine Ahmad shell element types by name: the element-type part they start with.
#include <gtest/gtest.h>

#include <memory>

#include "ZKAhmadElement/ZKAhmadElement.h"

namespace {

TEST(AhmadElement, TypesAreCreatedByNameWithSixteenPairedNodes) {
  const char* names[] = {"ZKAhmadElement22S8_3D", "ZKAhmadElement22H9_3D", "ZKAhmadElement22L9_3D",
                         "ZKAhmadElement32S8_3D", "ZKAhmadElement32H9_3D", "ZKAhmadElement32L9_3D",
                         "ZKAhmadElement33S8_3D", "ZKAhmadElement33H9_3D", "ZKAhmadElement33L9_3D"};
  // Face-A nodes 1-4 and 9-12 carry the three translations in both masks; face-B nodes
  // only two in the second (their third is the pair's stretch).
  const unsigned second[16] = {7, 7, 7, 7, 3, 3, 3, 3, 7, 7, 7, 7, 3, 3, 3, 3};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    CRuntimeClass* record = CRuntimeClass::FromName(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_wSchema, 5u);
    std::unique_ptr<CObject> object(record->CreateObject());
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->number_of_nodes, 16);
    EXPECT_EQ(type->get_element_ideal_type(), 12);
    EXPECT_EQ(type->get_local_tau_dim(), 5);
    EXPECT_EQ(type->get_decorated_type(nullptr), 65535u);
    EXPECT_EQ(type->get_number_of_nodes_for_draw(), 16);
    EXPECT_EQ(type->get_number_of_artificial_nodes(), 4);
    EXPECT_EQ(type->element_shape, 4);
    EXPECT_DOUBLE_EQ(type->gamma_coeff, 1.35);
    EXPECT_NE(type->element_flags & 0x10, 0);
    ASSERT_EQ(type->node_dofs.GetSize(), 16);
    ASSERT_EQ(type->node_local_dofs.GetSize(), 16);
    for (int k = 1; k <= 16; ++k) {
      EXPECT_EQ(type->node_dofs(k), 7u) << k;
      EXPECT_EQ(type->node_local_dofs(k), second[k - 1]) << k;
    }
    EXPECT_EQ(type->get_idealisation_ptr(), static_cast<ZKObject*>(type));
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, name);
  }
}

// A node pair is found by either of its nodes; a node of no pair gives nothing.
TEST(AhmadElement, NoPairForACentreNodeOfASixteenNodeElement) {
  ZKAhmadElement<12, 3, 3, 1> type;
  ZKElement element;
  double t = -1.0, f = -1.0;
  EXPECT_EQ(type.calculate_thickness_at_enode(17, &element, t, f), 0);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(f, 0.0);
}

}  // namespace
