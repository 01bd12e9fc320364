// The line springs of the basic 2D library: what their registered names create.
#include <gtest/gtest.h>

#include <memory>

#include "ZKElements/ZKSpring_2D.h"

namespace {

// Two nodes of the truss's line, one spring point per node whatever mask the element
// type is given; the axisymmetric name is a class of its own derived from the plane one.
TEST(LineSpring2D, RegisteredNamesCreateTwoNodeSprings) {
  struct Case {
    const char* name;
    const char* base;
  };
  for (const Case& c : {Case{"ZKLineSpring_2D", "ZKSpring_2D"}, Case{"ZKLineSpring_ASym", "ZKLineSpring_2D"}}) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKLineSpring_2D*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 1u) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_pfnGetBaseClass()->m_lpszClassName, c.base);
    EXPECT_EQ(type->number_of_nodes, 2) << c.name;
    EXPECT_EQ(type->is_spring(), 1) << c.name;
    EXPECT_EQ(type->get_element_ideal_type(), 6) << c.name;
    type->preset_finite_element(1u);
    EXPECT_EQ(type->get_decorated_type(nullptr), 3u) << c.name;
    EXPECT_EQ(static_cast<ZKElementType*>(type)->number_of_integ_points, 2) << c.name;
    EXPECT_EQ(type->get_total_number_of_integ_points(nullptr, nullptr), 2) << c.name;
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, c.name);
  }
}

}  // namespace
