// The 3D two-node truss: what its registered name creates.
#include <gtest/gtest.h>

#include <memory>

#include "ZKElements/ZKIsoElements_3D.h"

namespace {

// Line interpolation and shape 1, two nodes with the three displacements (mask 7),
// idealisation TRUSS_3D with one stress component, scratch positions not yet set.
TEST(IsoTruss3D, RegisteredNameCreatesTheTwoNodeTruss) {
  std::unique_ptr<ZKObject> object(
      ZKObject::create_object_of_kind("ZKIsoTruss2_3D", ZKElementType::GetThisClass(), 0));
  auto* type = dynamic_cast<ZKIsoTruss2_3D*>(object.get());
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, "ZKIsoTruss2_3D");
  EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 2u);
  EXPECT_EQ(type->get_elem_space_interpolation_type(), 1u);
  EXPECT_EQ(type->get_element_ideal_type(), 7);
  EXPECT_EQ(type->get_element_local_dofs_cs(), 0);
  EXPECT_EQ(type->get_local_tau_dim(), 1);
  EXPECT_EQ(type->element_shape, 1);
  EXPECT_EQ(type->number_of_nodes, 2);
  ASSERT_EQ(type->node_dofs.GetSize(), 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(type->node_dofs(k), 7u);
    EXPECT_EQ(type->node_local_dofs(k), 7u);
  }
  for (int s = 0; s < zk_iso::SLOT_COUNT; ++s) EXPECT_EQ(type->scratch_slots[s], -1) << s;
}

}  // namespace
