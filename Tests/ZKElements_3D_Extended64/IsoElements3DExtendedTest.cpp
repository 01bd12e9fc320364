// The isoparametric element types that the extended 3D element library registers: every
// name finds a record of exactly that name, the object it creates has the node count of
// the name, and the two tetrahedron families are different classes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZKElements/ZKIsoElements_3DExtended.h"

namespace {

struct Registered {
  std::string name;
  int nodes;
};

std::vector<Registered> registered_names() {
  std::vector<Registered> names = {{"ZKIsoPyramid13_3D", 13}, {"ZKIsoTruss3_3D", 3}};
  for (int n : {10, 4, 5, 6, 7, 8, 9}) names.push_back({"ZKIsoTetra_" + std::to_string(n) + "_3D", n});
  for (int n = 9; n <= 20; ++n) names.push_back({"ZKIsoBrick" + std::to_string(n) + "_3D", n});
  for (int n = 5; n <= 10; ++n) names.push_back({"ZKIsoTetra" + std::to_string(n) + "_3D", n});
  for (int n = 7; n <= 15; ++n) names.push_back({"ZKIsoWedge" + std::to_string(n) + "_3D", n});
  for (int n = 5; n <= 9; ++n) {
    names.push_back({"ZKIsoQuad2_5D" + std::to_string(n) + "_3D", n});
    names.push_back({"ZKIsoQuad" + std::to_string(n) + "_3D", n});
  }
  for (int n = 4; n <= 6; ++n) {
    names.push_back({"ZKIsoTriangle2_5D" + std::to_string(n) + "_3D", n});
    names.push_back({"ZKIsoTriangle" + std::to_string(n) + "_3D", n});
  }
  return names;
}

TEST(IsoElements3DExtended, EveryNameCreatesItsOwnClass) {
  const auto names = registered_names();
  ASSERT_EQ(names.size(), 52u);
  for (const Registered& r : names) {
    SCOPED_TRACE(r.name);
    CRuntimeClass* record = CRuntimeClass::FromName(r.name.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->m_lpszClassName), r.name) << "no placeholder name left";
    EXPECT_EQ(record->m_wSchema, 2u);
    std::unique_ptr<CObject> object(record->CreateObject());
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(std::string(type->GetRuntimeClass()->m_lpszClassName), r.name);
    EXPECT_EQ(type->number_of_nodes, r.nodes);
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy->GetRuntimeClass()->m_lpszClassName), r.name);
  }
}

// "ZKIsoTetra_10_3D" interpolates with the second tetrahedron family (12), "ZKIsoTetra10_3D"
// with the first (5); the truss of three nodes with the line family (1).
TEST(IsoElements3DExtended, TetrahedronFamiliesAreDifferentClasses) {
  EXPECT_NE(CRuntimeClass::FromName("ZKIsoTetra_10_3D"), CRuntimeClass::FromName("ZKIsoTetra10_3D"));
  std::unique_ptr<CObject> second(CRuntimeClass::FromName("ZKIsoTetra_10_3D")->CreateObject());
  std::unique_ptr<CObject> first(CRuntimeClass::FromName("ZKIsoTetra10_3D")->CreateObject());
  std::unique_ptr<CObject> truss(CRuntimeClass::FromName("ZKIsoTruss3_3D")->CreateObject());
  auto* a = dynamic_cast<ZKIsoTetra_10_3D*>(second.get());
  auto* b = dynamic_cast<ZKIsoTetra10_3D*>(first.get());
  auto* c = dynamic_cast<ZKIsoTruss3_3D*>(truss.get());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->get_space_interpolation_type(), 12u);
  EXPECT_EQ(b->get_space_interpolation_type(), 5u);
  EXPECT_EQ(c->get_space_interpolation_type(), 1u);
  EXPECT_EQ(dynamic_cast<ZKIsoTetra10_3D*>(second.get()), nullptr);
}

}  // namespace
