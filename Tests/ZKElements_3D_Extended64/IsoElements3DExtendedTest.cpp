// The isoparametric element types that the extended 3D element library registers: every
// name finds a record of exactly that name, the object it creates has the node count of
// the name, and the two tetrahedron families are different classes; the beam-bricks and
// their section points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZKElements/ZKIsoBeam_3D.h"
#include "ZKElements/ZKIsoElements_3DExtended.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"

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

namespace {

// The beam-bricks by name: nodes, the default node set, three translations per node, the
// artificial nodes of the 12-node element and the beam-like size factor.
TEST(IsoElements3DExtended, BeamBricksAreCreatedByName) {
  struct Case {
    const char* name;
    int nodes;
    unsigned decorated;
    int artificial;
  };
  const Case cases[] = {{"ZKIsoBeamBrick8_3D", 8, 0xFFu, 0},
                        {"ZKIsoBeamBrick12_3D", 12, 0xF00FFu, 8},
                        {"ZKIsoBeamBrick20_3D", 20, 0xFFFFFu, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRuntimeClass* record = CRuntimeClass::FromName(c.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->m_lpszClassName), c.name);
    EXPECT_EQ(record->m_wSchema, 2u);
    std::unique_ptr<CObject> object(record->CreateObject());
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->number_of_nodes, c.nodes);
    EXPECT_EQ(type->get_decorated_type(nullptr), c.decorated);
    EXPECT_EQ(type->get_number_of_artificial_nodes(), c.artificial);
    EXPECT_EQ(type->get_element_ideal_type(), 5);
    EXPECT_EQ(type->get_local_tau_dim(), 6);
    EXPECT_DOUBLE_EQ(type->gamma_coeff, 1.2);
    EXPECT_NE(type->element_flags & 0x10, 0);
    for (int k = 1; k <= c.nodes; ++k) EXPECT_EQ(type->node_dofs(k), 7u);
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy->GetRuntimeClass()->m_lpszClassName), c.name);
  }
}

// Section points: two width cells, one height cell, a bar; the running number goes on
// over the axial points and the iterator stops at the end of each.
TEST(IsoElements3DExtended, BeamBrickSectionPointsRunOverTheAxialPoints) {
  ZKBeam3DGeometry g;
  g.solid_widths.SetSize(2, -1);
  g.solid_widths(1) = g.solid_widths(2) = 1.0;
  g.solid_heights.SetSize(1, -1);
  g.solid_heights(1) = 2.0;
  g.bar_areas.SetSize(1, -1);
  g.bar_areas(1) = 0.01;
  g.bar_coords.SetSize(2, -1);
  g.bar_coords(1).SetSize(1, -1);
  g.bar_coords(2).SetSize(1, -1);
  g.bar_coords(1)(1) = 0.5;
  g.bar_coords(2)(1) = -0.8;
  g.bar_materials.SetSize(1, -1);  // no material: 0
  struct Expected {
    int ip;
    double e, f, weight;
    int material, bar;
  };
  const Expected second[] = {{4, -0.5, 0.0, 2.0, 7, 0}, {5, 0.5, 0.0, 2.0, 7, 0}, {6, 0.5, -0.8, 0.01, 0, 1}};
  int cursor = 3;
  ZKIsoBeam_3DSectionPoint p;
  for (const Expected& x : second) {
    ASSERT_EQ(ZKIsoBeamBrick20_3D::next_section_point(g, 7, 2, cursor, p), 1);
    EXPECT_EQ(p.ip, x.ip);
    EXPECT_DOUBLE_EQ(p.e, x.e);
    EXPECT_DOUBLE_EQ(p.f, x.f);
    EXPECT_DOUBLE_EQ(p.weight, x.weight);
    EXPECT_EQ(p.material, x.material);
    EXPECT_EQ(p.bar, x.bar);
  }
  EXPECT_EQ(ZKIsoBeamBrick20_3D::next_section_point(g, 7, 2, cursor, p), 0);
}

}  // namespace
