// The layered shells with director vectors: the ten registered types with their dof keys,
// shape and integration rules, the layer points through the thickness, the node pairs of
// the matching solid shell and the strain map of a layer point's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZKArchiveBytes.h"
#include "ZKElements/ZKIsoShell_2D.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKUtils/ZKException.h"

namespace {

struct Registered {
  std::string name;
  int nodes;
  int shape;
  int points;  // in-plane integration points with the first positions present
};

// Quadrilaterals: 2 x 2 points without the mid-side nodes 5, 7, 9 in r (6, 8, 9 in s),
// else 3 per direction; triangles: 3 points for the corners alone, else 7.
const std::vector<Registered> kTypes = {
    {"ZKIsoShellQuad4_3D", 4, 11, 4},     {"ZKIsoShellQuad5_3D", 5, 11, 6},     {"ZKIsoShellQuad6_3D", 6, 11, 9},
    {"ZKIsoShellQuad7_3D", 7, 11, 9},     {"ZKIsoShellQuad8_3D", 8, 11, 9},     {"ZKIsoShellQuad9_3D", 9, 11, 9},
    {"ZKIsoShellTriangle3_3D", 3, 10, 3}, {"ZKIsoShellTriangle4_3D", 4, 10, 7}, {"ZKIsoShellTriangle5_3D", 5, 10, 7},
    {"ZKIsoShellTriangle6_3D", 6, 10, 7}};

TEST(IsoShell2D, EveryNameCreatesItsOwnLayeredShellType) {
  for (const Registered& r : kTypes) {
    SCOPED_TRACE(r.name);
    CRuntimeClass* record = CRuntimeClass::FromName(r.name.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->m_lpszClassName), r.name);
    EXPECT_EQ(record->m_wSchema, 3u);
    std::unique_ptr<CObject> object(record->CreateObject());
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->number_of_nodes, r.nodes);
    EXPECT_EQ(type->element_shape, r.shape);
    EXPECT_EQ(type->get_element_ideal_type(), 18);
    EXPECT_EQ(type->get_element_local_dofs_cs(), 56);
    EXPECT_EQ(type->get_local_tau_dim(), 5);
    EXPECT_DOUBLE_EQ(type->gamma_coeff, 1.35);
    EXPECT_DOUBLE_EQ(type->gamma_ref, 1.0);
    EXPECT_NE(type->element_flags & 0x10, 0);
    ASSERT_EQ(type->node_dofs.GetSize(), r.nodes);
    for (int k = 1; k <= r.nodes; ++k) {
      EXPECT_EQ(type->node_dofs(k), 63u);
      EXPECT_EQ(type->node_local_dofs(k), 31u);
    }
    EXPECT_EQ(type->number_of_integ_points, r.points);
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy->GetRuntimeClass()->m_lpszClassName), r.name);
  }
}

// A nine-node decoration without corner 3 is refused; a decoration of the positions 1-4,
// 6 and 8 (mid-sides in s only) integrates 2 x 3.
TEST(IsoShell2D, DecorationChecksAndRules) {
  ZKIsoShellQuad6_3D quad;
  ZKIsoShellQuad9_3D nine;
  bool refused = false;
  try {
    nine.preset_finite_element(511u & ~4u);
  } catch (ZKException* e) {
    refused = e->get_exception_id() == 346;
    e->Delete();
  }
  EXPECT_TRUE(refused);
  quad.preset_finite_element(15u | 32u | 128u);
  EXPECT_EQ(quad.ZKElementType::number_of_integ_points, 6);
  EXPECT_EQ(quad.get_decorated_type(nullptr), 15u | 32u | 128u);
}

// Layer points of two solid layers (relative thickness 1 each) and one reinforcement
// layer at zeta 0.8 of weight 0.01 with REF_THICK 0.2: at thickness 0.4 the bar moves to
// 1 - 0.2 f = 0.9 and weighs 0.01 f = 0.005 (f = 0.2 / 0.4); with IGNORE_REF_THICKNESS it
// stays. The second in-plane point continues the numbering (4, 5, 6).
TEST(IsoShell2D, LayerPointsThroughTheThickness) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "IGNORE_REF_THICKNESS" : "REF_THICK");
    ZKLayeredShellGeometry g;
    g.solid_thicknesses.SetSize(2, -1);
    g.solid_thicknesses(1) = g.solid_thicknesses(2) = 1.0;
    g.rfc_thicknesses.SetSize(1, -1);
    g.rfc_thicknesses(1) = 0.01;
    g.rfc_positions.SetSize(1, -1);
    g.rfc_positions(1) = 0.8;
    g.rfc_options.SetSize(1, -1);
    g.rfc_options(1) = ignore ? ZK_LAYER_IGNORE_REF_THICKNESS : 0u;
    g.ref_thickness = 0.2;
    EXPECT_EQ(zk_shell2d::layer_count(g), 3);
    zk_shell2d::LayerPoint p;
    struct Expected {
      int P, layer, rfc;
      double zeta, weight;
    };
    const double bar_zeta = ignore ? 0.8 : 0.9, bar_weight = ignore ? 0.01 : 0.005;
    const Expected expected[] = {{1, 1, 0, -0.5, 1.0}, {2, 2, 0, 0.5, 1.0}, {3, 3, 1, bar_zeta, bar_weight},
                                 {4, 1, 0, -0.5, 1.0}, {5, 2, 0, 0.5, 1.0}, {6, 3, 1, bar_zeta, bar_weight}};
    int k = 0;
    for (int q = 1; q <= 2; ++q) {
      while (zk_shell2d::next_layer_point(q, g, 0.4, p)) {
        ASSERT_LT(k, 6);
        EXPECT_EQ(p.P, expected[k].P);
        EXPECT_EQ(p.layer, expected[k].layer);
        EXPECT_EQ(p.rfc, expected[k].rfc);
        EXPECT_NEAR(p.zeta, expected[k].zeta, 1e-14);
        EXPECT_NEAR(p.weight, expected[k].weight, 1e-14);
        ++k;
      }
      EXPECT_EQ(p.layer, 0);
    }
    EXPECT_EQ(k, 6);
  }
}

// The node pair of the solid shell for shell node k: corners (k, k + 4) of a quadrilateral,
// mid-sides (k + 4, k + 4 + c) with c present mid-sides, the centre (2c + 9, 2c + 10);
// triangles alike with 3.
TEST(IsoShell2D, NodePairsOfTheMatchingSolidShell) {
  ZKIsoShellQuad9_3D quad;
  ZKIsoShellTriangle6_3D triangle;
  struct Case {
    int shape;
    unsigned decoration;
    int k, bottom, top;
  };
  const Case cases[] = {{11, 511u, 1, 1, 5},  {11, 511u, 5, 9, 13},  {11, 511u, 9, 17, 18}, {11, 255u, 8, 12, 16},
                        {11, 15u, 4, 4, 8},   {10, 63u, 2, 2, 5},    {10, 63u, 4, 7, 10},   {10, 7u, 3, 3, 6}};
  for (const Case& c : cases) {
    int bottom = 0, top = 0;
    (c.shape == 11 ? static_cast<const ZKElementType&>(quad) : static_cast<const ZKElementType&>(triangle))
        .node_indices_for_3D(c.shape, c.decoration, c.k, bottom, top);
    EXPECT_EQ(bottom, c.bottom) << c.shape << " " << c.k;
    EXPECT_EQ(top, c.top) << c.shape << " " << c.k;
  }
  int bottom = 0, top = 0;
  bool refused = false;
  try {
    quad.node_indices_for_3D(4, 255u, 1, bottom, top);
  } catch (ZKException* e) {
    refused = e->get_exception_id() == 303;
    e->Delete();
  }
  EXPECT_TRUE(refused);
}

// A layer point's frame: a1, a2 interpolated from the nodal v1, v2, a3 = a1 x a2, and the
// strain map. For v1 = x, v2 = y the map takes (xx, yy, zz, xy, yz, xz) to (xx, yy, xy,
// xz, yz); for v1 = y, v2 = -x (turned by 90 degrees) e11 = yy, e22 = xx, g12 = -xy,
// g13 = yz, g23 = -xz.
TEST(IsoShell2D, StrainMapOfALayerPointFrame) {
  RCV h(2);
  h(1) = h(2) = 0.5;
  RM v1(2, 3), v2(2, 3), T(3, 3), G(5, 6);
  v1.zero();
  v2.zero();
  v1(1, 1) = v1(2, 1) = 1.0;
  v2(1, 2) = v2(2, 2) = 1.0;
  ZKIsoShellQuad4_3D::layer_frame(h, v1, v2, T, G);
  const double straight[5][6] = {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0},
                                 {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 0}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(G(r + 1, c + 1), straight[r][c], 1e-15) << r << " " << c;
  EXPECT_NEAR(T(3, 3), 1.0, 1e-15);
  v1.zero();
  v2.zero();
  v1(1, 2) = v1(2, 2) = 1.0;
  v2(1, 1) = v2(2, 1) = -1.0;
  ZKIsoShellQuad4_3D::layer_frame(h, v1, v2, T, G);
  const double turned[5][6] = {{0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 0, 0, -1, 0, 0},
                               {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, -1}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(G(r + 1, c + 1), turned[r][c], 1e-15) << r << " " << c;
}

// The 47 archived hints follow the bases in their order; the further scratch hints
// ("DeformationGradient", "LocalElemLoad", "ElementLoad" and the smoothing matrices) are
// not archived; a copy keeps them all. The decoration and rule travel with the bases.
TEST(IsoShell2D, ArchiveAndCopyKeepTheHints) {
  ZKIsoShellQuad8_3D src;
  src.preset_finite_element(255u);
  for (int i = 0; i < zk_shell2d::SLOT_COUNT; ++i) src.hints[i] = 3 * i + 1;
  src.linearity = ZK_ELTYPE_LINEAR;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ZKIsoShellQuad8_3D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  const ZKIsoShellQuad8_3D copy(src);
  for (int i = 0; i < zk_shell2d::SLOT_COUNT; ++i) {
    EXPECT_EQ(loaded.hints[i], i < zk_shell2d::ARCHIVED_COUNT ? 3 * i + 1 : -1) << zk_shell2d::kScratchNames[i];
    EXPECT_EQ(copy.hints[i], 3 * i + 1) << zk_shell2d::kScratchNames[i];
  }
  EXPECT_EQ(loaded.linearity, ZK_ELTYPE_LINEAR);
  EXPECT_EQ(loaded.get_decorated_type(nullptr), 255u);
}

// The director frames of a six-node quadrilateral whose mid-side nodes sit at positions 5
// and 7 (decoration 1-5, 7): node 6 is evaluated at position 7, (r, s) = (0, -1). With the
// corners at (+-1, +-1, 0), node 5 at (0, 1, 0) and node 6 raised to (0, -1, 0.2), the
// surface is x = r, y = s, z = 0.1 (1 - r^2) (1 - s); at (0, -1) the tangents are (1, 0, 0)
// and (0, 1, -0.1), so the normal of node 6 is (0, 0.1, 1) / sqrt(1.01) (at position 6,
// (-1, 0), it would lean along x instead).
TEST(IsoShell2D, DirectorsOfAPartialDecorationAtThePresentPositions) {
  ZKFEModel model;
  FE_Model_Ptr.set(&model);
  ZKIsoShellQuad6_3D type;
  type.preset_finite_element(95u);
  const double x[6][3] = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {0, -1, 0.2}};
  RM X(3, 6), v1(6, 3), v2(6, 3), vn(6, 3);
  for (int j = 0; j < 6; ++j)
    for (int c = 0; c < 3; ++c) X(c + 1, j + 1) = x[j][c];
  RMO dh;
  dh.SetSize(6, 2);
  RRV point;
  ZKElement element;
  type.calculate_v1_v2(1, static_cast<ZKSpaceInterpolation<3>*>(&type), X, nullptr, dh, point, 6, &element, nullptr,
                       v1, v2, vn, nullptr, nullptr, nullptr);
  const double l = std::sqrt(1.01);
  EXPECT_NEAR(vn(6, 1), 0.0, 1e-12);
  EXPECT_NEAR(vn(6, 2), 0.1 / l, 1e-12);
  EXPECT_NEAR(vn(6, 3), 1.0 / l, 1e-12);
  FE_Model_Ptr.set(nullptr);
}

}  // namespace
