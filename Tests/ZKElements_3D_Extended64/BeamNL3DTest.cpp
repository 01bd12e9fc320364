// The nonlinear 3D beam on circumferential nodes: its record and constant answers, its
// node masks, its archive of the scratch hints across the schemas, and the section
// dimensions at its nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ZKArchiveBytes.h"
#include "ZKElements/ZKBeamNL_3D.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

TEST(BeamNL3D, CreatedByNameWithItsConstantAnswers) {
  std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind("ZKBeamNL_3D", ZKElementType::GetThisClass(), 0));
  ASSERT_NE(object, nullptr);
  auto* type = dynamic_cast<ZKElementType*>(object.get());
  ASSERT_NE(type, nullptr);
  CRuntimeClass* record = type->GetRuntimeClass();
  EXPECT_STREQ(record->m_lpszClassName, "ZKBeamNL_3D");
  EXPECT_EQ(record->m_wSchema, 3u);
  EXPECT_STREQ(record->m_pfnGetBaseClass()->m_lpszClassName, "ZKElementType");
  EXPECT_EQ(type->get_element_ideal_type(), 13);
  EXPECT_EQ(type->get_element_local_dofs_cs(), 0);
  EXPECT_EQ(type->get_local_tau_dim(), 3);
  EXPECT_EQ(type->get_number_of_artificial_nodes(), 8);
  EXPECT_EQ(type->get_decorated_type(nullptr), 0xF00FFu);
  EXPECT_EQ(type->number_of_nodes, 12);
  EXPECT_DOUBLE_EQ(type->gamma_coeff, 1.2);
  EXPECT_EQ(type->element_shape, 4);
  EXPECT_NE(type->element_flags & 0x10, 0);
  // The circumferential nodes bring no dof of their own; the beam nodes all six.
  ASSERT_EQ(type->node_dofs.GetSize(), 15);
  for (int k = 1; k <= 15; ++k) {
    EXPECT_EQ(type->node_dofs(k), k <= 12 ? 0u : 63u) << k;
    EXPECT_EQ(type->node_local_dofs(k), k <= 12 ? 0u : 63u) << k;
  }
  std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, "ZKBeamNL_3D");
}

// The next corner of an end section, cyclic within 1-4 and within 5-8 in either sense;
// a position past the end sections is the assertion 303.
TEST(BeamNL3D, SectionCornerStepsWithinItsSection) {
  struct Case {
    int corner, step, next;
  };
  const Case cases[] = {{1, 1, 2}, {3, 1, 4}, {4, 1, 1}, {1, -1, 4}, {2, -1, 1},
                        {5, 1, 6}, {8, 1, 5}, {5, -1, 8}, {7, -1, 6}};
  for (const Case& c : cases) EXPECT_EQ(ZKBeamNL_3D::step_section_corner(c.corner, c.step), c.next) << c.corner;
  try {
    ZKBeamNL_3D::step_section_corner(9, 1);
    ADD_FAILURE() << "no assertion for corner 9";
  } catch (ZKException* e) {
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find("Assertion error in expression: 0"),
              std::string::npos);
    e->Delete();
  }
}

// The 38 archived hints follow the bases; "DeformationGradient", "LocalElemLoad" and
// "ElementLoad" are neither archived nor copied.
TEST(BeamNL3D, ArchiveAndCopyKeepTheHints) {
  ZKBeamNL_3D src;
  for (int i = 0; i < ZKBeamNL_3D::HINT_COUNT; ++i) src.hints[i] = 2 * i + 3;
  src.linearity = ZK_ELTYPE_LINEAR;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ZKBeamNL_3D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  const ZKBeamNL_3D copy(src);
  const int transient[] = {ZKBeamNL_3D::DEFORMATION_GRADIENT, ZKBeamNL_3D::LOCAL_ELEM_LOAD, ZKBeamNL_3D::ELEMENT_LOAD};
  for (int i = 0; i < ZKBeamNL_3D::HINT_COUNT; ++i) {
    const bool kept = std::find(std::begin(transient), std::end(transient), i) == std::end(transient);
    EXPECT_EQ(loaded.hints[i], kept ? 2 * i + 3 : -1) << ZK_BEAM_NL_3D_SCRATCH_NAMES[i];
    EXPECT_EQ(copy.hints[i], kept ? 2 * i + 3 : -1) << ZK_BEAM_NL_3D_SCRATCH_NAMES[i];
  }
  EXPECT_EQ(loaded.linearity, ZK_ELTYPE_LINEAR);
}

// A model current on this thread with one 15-node element: a 0.4 wide (y) by 0.6 high (z)
// section at x = 3, 0 and 1.5, the middle section's far edges a little wider and higher
// (corner 9 at (+0.25, +0.35), the others as the end sections).
class BeamNL3DNodes : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;
  ZKElement element;
  void SetUp() override {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    const double xs[3] = {3.0, 0.0, 1.5};
    const double ys[4] = {0.2, -0.2, -0.2, 0.2}, zs[4] = {0.3, 0.3, -0.3, -0.3};
    std::vector<std::vector<double>> xyz;
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 4; ++c) xyz.push_back({xs[k], ys[c], zs[c]});
    xyz[8] = {1.5, 0.25, 0.35};
    for (int k = 0; k < 3; ++k) xyz.push_back({xs[k], 0.0, 0.0});
    element.incidences.SetSize(15, -1);
    for (int i = 1; i <= 15; ++i) {
      SId<int, int, ZKNode> id;
      id.set_ref_id(i, -1);
      ZKNode& n = model->nodes(static_cast<int>(id));
      n.node_id.data_available();
      n.coords.SetSize(3, 1);
      for (int k = 1; k <= 3; ++k) n.coords(k) = xyz[i - 1][k - 1];
      element.incidences(i) = id;
    }
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
  }
};

// Corner: the height edge and the width edge through it; beam node: the means of its
// section's two height and two width edges; 0 outside 1 .. 15.
TEST_F(BeamNL3DNodes, SectionDimensionsAtTheNodes) {
  ZKBeamNL_3D beam;
  const double d9_12 = std::hypot(0.05, 0.65), d9_10 = std::hypot(0.45, 0.05);
  struct Case {
    int node;
    double height, width;
  };
  const Case cases[] = {{1, 0.6, 0.4},     {3, 0.6, 0.4},   {6, 0.6, 0.4},
                        {9, d9_12, d9_10}, {10, 0.6, d9_10}, {11, 0.6, 0.4},
                        {12, d9_12, 0.4},  {13, 0.6, 0.4},   {15, 0.5 * (d9_12 + 0.6), 0.5 * (d9_10 + 0.4)}};
  for (const Case& c : cases) {
    double height = -1.0, width = -1.0;
    EXPECT_EQ(beam.calculate_thickness_at_enode(c.node, &element, height, width), 1) << c.node;
    EXPECT_NEAR(height, c.height, 1e-12) << c.node;
    EXPECT_NEAR(width, c.width, 1e-12) << c.node;
  }
  for (int node : {0, 16}) {
    double height = -1.0, width = -1.0;
    EXPECT_EQ(beam.calculate_thickness_at_enode(node, &element, height, width), 0);
    EXPECT_EQ(height, 0.0);
    EXPECT_EQ(width, 0.0);
  }
}

// The local frame at an axial point: x along the axis from the beam nodes, z from the
// height directions, y = z x x; the strain rows turn (eps_x, gamma_xy, gamma_xz) out of
// the global engineering strains. Axis along x, height along z: the identity rows.
TEST(BeamNL3D, LocalFrameOfAStraightBeam) {
  RMO X(3, 15), Vt(3, 3), C(3, 3), Teps(3, 6), Tsig(3, 6), dhdr(3, 1);
  RCVO h(3);
  X.zero();
  const double xs[3] = {3.0, 0.0, 1.5};
  for (int k = 1; k <= 3; ++k) {
    X(1, 12 + k) = xs[k - 1];
    Vt(k, 1) = 0.0, Vt(k, 2) = 0.0, Vt(k, 3) = 1.0;
  }
  ZKBeamNL_3D::shape_values(3, 0.3, h, dhdr);
  EXPECT_NEAR(h(1) + h(2) + h(3), 1.0, 1e-15);
  ZKBeamNL_3D::calculate_ip_local_frame(h, dhdr, X, Vt, C, Teps, &Tsig);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(C(i, j), i == j ? 1.0 : 0.0, 1e-14) << i << j;
  // eps_x = eps_xx, gamma_xy = gamma_xy (column 4), gamma_xz = gamma_xz (column 6).
  const int ones[3] = {1, 4, 6};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 6; ++j) {
      EXPECT_NEAR(Teps(i, j), j == ones[i - 1] ? 1.0 : 0.0, 1e-14) << i << j;
      EXPECT_NEAR(Tsig(i, j), j == ones[i - 1] ? 1.0 : 0.0, 1e-14) << i << j;
    }
}

}  // namespace
