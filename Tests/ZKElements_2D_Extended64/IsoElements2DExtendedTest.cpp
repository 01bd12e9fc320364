// The isoparametric element types of the extended 2D library: what each registered name
// creates (interpolation, shape, nodes, idealisation, stress components, the category bit
// of the flag word, the default dof keys and GAMMA_COEFF) and the rule of all its nodes.
#include <gtest/gtest.h>

#include <memory>

#include "ZKElements/ZKIsoElements_2D_Extended.h"
#include "ZKFEModel/ZKElementType.h"

namespace {

TEST(IsoElements2DExtended, RegisteredNamesCreateTheirInstances) {
  struct Case {
    const char* name;
    unsigned interpolation;
    int shape, nodes, ideal, tau, flags, points;
  };
  // Quadrilaterals take three Gauss points along a direction with an edge node (3 x 2 for
  // node 5 alone on the edge 1-2, 3 x 3 with nodes on both directions' edges), the triangles
  // above three their quadratic rule; the axisymmetric types have four stress components (rr, zz,
  // theta, rz) and the bit 2, or 4 above the corner count.
  const Case cases[] = {
      {"ZKIsoQuad5_2D", 3, 3, 5, 1, 3, 1, 6},          {"ZKIsoQuad6_2D", 3, 3, 6, 1, 3, 1, 9},
      {"ZKIsoQuad7_2D", 3, 3, 7, 1, 3, 1, 9},          {"ZKIsoQuad8_2D", 3, 3, 8, 1, 3, 1, 9},
      {"ZKIsoQuad9_2D", 3, 3, 9, 1, 3, 1, 9},          {"ZKIsoTriangle4_2D", 2, 2, 4, 1, 3, 1, 3},
      {"ZKIsoTriangle5_2D", 2, 2, 5, 1, 3, 1, 3},      {"ZKIsoTriangle6_2D", 2, 2, 6, 1, 3, 1, 3},
      {"ZKIsoQuad4_ASym", 3, 3, 4, 4, 4, 2, 4},        {"ZKIsoQuad5_ASym", 3, 3, 5, 4, 4, 4, 6},
      {"ZKIsoQuad6_ASym", 3, 3, 6, 4, 4, 4, 9},        {"ZKIsoQuad7_ASym", 3, 3, 7, 4, 4, 4, 9},
      {"ZKIsoQuad8_ASym", 3, 3, 8, 4, 4, 4, 9},        {"ZKIsoQuad9_ASym", 3, 3, 9, 4, 4, 4, 9},
      {"ZKIsoTriangle3_ASym", 2, 2, 3, 4, 4, 2, 1},    {"ZKIsoTriangle4_ASym", 2, 2, 4, 4, 4, 4, 3},
      {"ZKIsoTriangle5_ASym", 2, 2, 5, 4, 4, 4, 3},    {"ZKIsoTriangle6_ASym", 2, 2, 6, 4, 4, 4, 3},
      {"ZKIsoTruss3_2D", 1, 1, 3, 6, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 2u);
    EXPECT_EQ(type->get_elem_space_interpolation_type(), c.interpolation);
    EXPECT_EQ(type->element_shape, c.shape);
    EXPECT_EQ(type->number_of_nodes, c.nodes);
    EXPECT_EQ(type->get_element_ideal_type(), c.ideal);
    EXPECT_EQ(type->get_local_tau_dim(), c.tau);
    EXPECT_EQ(type->element_flags, c.flags);
    EXPECT_DOUBLE_EQ(type->gamma_coeff, c.shape == 3 ? 1.5 : 1.0);
    ASSERT_EQ(type->node_dofs.GetSize(), c.nodes);
    for (int k = 1; k <= c.nodes; ++k) {
      EXPECT_EQ(type->node_dofs(k), 3u);
      EXPECT_EQ(type->node_local_dofs(k), 3u);
    }
    const unsigned all = (1u << c.nodes) - 1u;
    EXPECT_EQ(type->get_decorated_type(nullptr), all);
    if (c.points > 0) {
      type->preset_finite_element(all);
      EXPECT_EQ(type->number_of_integ_points, c.points);
    }
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, c.name);
  }
}

}  // namespace
