// The point, line and plane springs of the basic 3D library: what their registered
// names create, the nodes' shares of a plane spring's area and the plane spring's
// archive.
#include <gtest/gtest.h>

#include <memory>

#include "ZKArchiveBytes.h"
#include "ZKElements/ZKSprings_3D.h"

namespace {

// Every spring is a truss of the 3D library (idealisation 7, the node mask 3 of the
// bar from the node to the fixed point), with one spring point per node.
TEST(Springs3D, RegisteredNamesCreateTheirSprings) {
  struct Case {
    const char* name;
    const char* base;
    int nodes, shape;
  };
  const Case cases[] = {{"ZKSpring_3D", "ZKIsoTruss2_3D", 1, 1},
                        {"ZKLineSpring_3D", "ZKSpring_3D", 2, 1},
                        {"ZKPlaneSpring_3D", "ZKSpring_3D", 3, 2},
                        {"ZKPlaneSpringTriangle3_3D", "ZKPlaneSpring_3D", 3, 2},
                        {"ZKPlaneSpringQuad4_3D", "ZKPlaneSpring_3D", 4, 3},
                        {"ZKPlaneSpringTriangle6_3D", "ZKPlaneSpring_3D", 6, 2},
                        {"ZKPlaneSpringQuad8_3D", "ZKPlaneSpring_3D", 8, 3}};
  for (const Case& c : cases) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKSpring_3D*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 1u) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_pfnGetBaseClass()->m_lpszClassName, c.base);
    EXPECT_EQ(type->number_of_nodes, c.nodes) << c.name;
    EXPECT_EQ(type->element_shape, c.shape) << c.name;
    EXPECT_EQ(type->is_spring(), 1) << c.name;
    EXPECT_EQ(type->get_element_ideal_type(), 7) << c.name;
    type->preset_finite_element(0xFFu);
    EXPECT_EQ(type->get_decorated_type(nullptr), 3u) << c.name;
    EXPECT_EQ(static_cast<ZKElementType*>(type)->number_of_integ_points, c.nodes) << c.name;
    ASSERT_GE(type->node_dofs.GetSize(), c.nodes) << c.name;
    for (int k = 1; k <= c.nodes; ++k) EXPECT_EQ(type->node_dofs(k), 7u) << c.name << " node " << k;
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, c.name);
  }
}

// The shares of the area a = 1 by scheme and node: equal shares up to four nodes and for
// any other scheme; the quadratic patches' schemes 1 (1/9, 2/9 and 1/16, 3/16) and 2 (0,
// 1/3 and -1/12, 1/3); every scheme's shares sum to the area.
TEST(Springs3D, PlaneSpringSharesOfTheArea) {
  struct Case {
    int scheme, nodes;
    double corner, middle;
  };
  const Case cases[] = {{1, 3, 1.0 / 3, 1.0 / 3}, {2, 4, 0.25, 0.25},         {1, 6, 1.0 / 9, 2.0 / 9},
                        {2, 6, 0.0, 1.0 / 3},     {1, 8, 1.0 / 16, 3.0 / 16}, {2, 8, -1.0 / 12, 1.0 / 3},
                        {0, 6, 1.0 / 6, 1.0 / 6}, {3, 8, 0.125, 0.125}};
  for (const Case& c : cases) {
    const int corners = c.nodes == 6 || c.nodes == 3 ? 3 : 4;
    double sum = 0.0;
    for (int k = 1; k <= c.nodes; ++k) {
      const double share = ZKPlaneSpring_3D::tributary_factor(c.scheme, c.nodes, k, 1.0);
      EXPECT_NEAR(share, k <= corners ? c.corner : c.middle, 1e-15) << c.scheme << " " << c.nodes << " " << k;
      sum += share;
    }
    EXPECT_NEAR(sum, 1.0, 1e-14) << c.scheme << " " << c.nodes;
  }
}

// The plane spring writes the truss's record, then its two scratch positions.
TEST(Springs3D, PlaneSpringArchiveKeepsItsScratchPositions) {
  ZKPlaneSpringQuad8_3D src;
  src.local_coords_slot = 7;
  src.transf_slot = 11;
  src.scratch_slots[zk_iso::ELEMENT_COORDS] = 5;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes[bytes.size() - 8], 7);
  EXPECT_EQ(bytes[bytes.size() - 4], 11);
  ZKPlaneSpringQuad8_3D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.local_coords_slot, 7);
  EXPECT_EQ(loaded.transf_slot, 11);
  EXPECT_EQ(loaded.scratch_slots[zk_iso::ELEMENT_COORDS], 5);
  EXPECT_EQ(loaded.number_of_nodes, 8);
}

}  // namespace
