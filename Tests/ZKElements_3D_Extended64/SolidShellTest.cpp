// The solid shells' element types: the registered names and what their objects hold, the
// in-plane rules, the node pairs of the in-plane nodes, the orientation of bricks by their
// thickness direction, the local shell frame, the shear reductions and the archived hints;
// and the quadratic gaps' registration.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZKArchiveBytes.h"
#include "ZKElements/ZKIsoGaps_3DExtended.h"
#include "ZKElements/ZKIsoShell_3D.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"

namespace {

// Name, nodes, artificial nodes, in-plane points of the default node set: the bricks 2 x 2
// without and 3 x 3 with mid-edge nodes on both edge directions (one direction only for
// ten nodes: 3 x 2), the wedges 3 and 7 on the triangle.
struct ShellCase {
  const char* name;
  int nodes, artificial, points;
};

TEST(SolidShell, RegisteredNamesCreateTheirInstances) {
  const ShellCase cases[] = {{"ZKIsoShellBrick8_3D", 8, 0, 4},   {"ZKIsoShellBrick10_3D", 10, 4, 6},
                             {"ZKIsoShellBrick12_3D", 12, 4, 9}, {"ZKIsoShellBrick14_3D", 14, 4, 9},
                             {"ZKIsoShellBrick16_3D", 16, 4, 9}, {"ZKIsoShellBrick18_3D", 18, 9, 9},
                             {"ZKIsoShellWedge6_3D", 6, 3, 3},   {"ZKIsoShellWedge8_3D", 8, 3, 7},
                             {"ZKIsoShellWedge10_3D", 10, 3, 7}, {"ZKIsoShellWedge12_3D", 12, 3, 7}};
  for (const ShellCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRuntimeClass* record = CRuntimeClass::FromName(c.name);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->m_lpszClassName, c.name);
    EXPECT_EQ(record->m_wSchema, 1u);
    std::unique_ptr<CObject> object(record->CreateObject());
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->number_of_nodes, c.nodes);
    EXPECT_EQ(type->get_number_of_artificial_nodes(), c.artificial);
    EXPECT_EQ(type->get_total_number_of_integ_points(nullptr, nullptr), c.points);
    EXPECT_EQ(type->get_element_ideal_type(), 5);
    EXPECT_EQ(type->get_local_tau_dim(), 6);
    EXPECT_DOUBLE_EQ(type->gamma_coeff, 1.35);
    EXPECT_DOUBLE_EQ(type->gamma_ref, 1.0);
    EXPECT_NE(type->element_flags & 0x10, 0);
    EXPECT_EQ(type->element_shape, std::string(c.name).find("Brick") != std::string::npos ? 8 : 9);
    for (int k = 1; k <= c.nodes; ++k) EXPECT_EQ(type->node_dofs(k), 7u);
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, c.name);
  }
  for (const char* gap : {"ZKIsoGap12_3D", "ZKIsoGap16_3D"}) {
    SCOPED_TRACE(gap);
    CRuntimeClass* record = CRuntimeClass::FromName(gap);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->m_lpszClassName, gap);
    EXPECT_EQ(record->m_wSchema, 3u);
    std::unique_ptr<CObject> object(record->CreateObject());
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->is_gap(), 1);
  }
}

// A brick node set without the corner 3 or with mid-edge nodes on one face only is refused
// with message 346 naming the family.
TEST(SolidShell, InvalidNodeSetsAreRefused) {
  struct Case {
    unsigned mask;
    const char* family;
  };
  ZKIsoShellBrick16_3D brick;
  ZKIsoShellWedge12_3D wedge;
  for (const Case c : {Case{0xFFFFu & ~4u, "  ZKIsoShellBrick_3D "}, Case{0xFFu | 0x100u, "  ZKIsoShellBrick_3D "},
                       Case{0x3Fu | 0x40u, "  ZKIsoShellWedge_3D "}}) {
    try {
      if (std::string(c.family).find("Brick") != std::string::npos)
        brick.preset_finite_element(c.mask);
      else
        wedge.preset_finite_element(c.mask);
      ADD_FAILURE() << c.mask << " accepted";
    } catch (ZKException* e) {
      const std::string text = e->get_full_exception_msg().GetString();
      EXPECT_NE(text.find("Invalid decorated type " + std::to_string(c.mask) + " specified for " + c.family),
                std::string::npos)
          << text;
      e->Delete();
    }
  }
}

// The node pairs of in-plane nodes: b <= corners (b, b + corners), the mid-edge nodes after
// the corners of both faces, the face centres last.
TEST(SolidShell, NodePairsOfTheInPlaneNodes) {
  struct Case {
    int shape;
    unsigned mask;
    int b, top, bottom;
  };
  const unsigned b10 = 0xFFu | 0x100u | 0x1000u;  // mid-edge 1-2 on both faces
  const Case cases[] = {{8, 0xFFu, 3, 3, 7},     {8, b10, 5, 9, 10},     {8, 0xFFFFu, 6, 10, 14},
                        {8, 0x3FFFFu, 9, 17, 18}, {9, 0x3Fu, 2, 2, 5},    {9, 0xFFFu, 4, 7, 10},
                        {9, 0xFFFu, 6, 9, 12}};
  for (const Case& c : cases) {
    int top = 0, bottom = 0;
    zk_iso_shell_3d::node_pair(c.shape, c.mask, c.b, top, bottom);
    EXPECT_EQ(top, c.top) << c.shape << " " << c.b;
    EXPECT_EQ(bottom, c.bottom) << c.shape << " " << c.b;
  }
  int top = 0, bottom = 0;
  try {
    zk_iso_shell_3d::node_pair(4, 0xFFu, 1, top, bottom);
    ADD_FAILURE() << "shape 4 accepted";
  } catch (ZKException* e) {
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find("Assertion error in expression: 0"),
              std::string::npos);
    e->Delete();
  }
}

// Integration point 7 of two solid layers and one reinforcement layer belongs to in-plane
// point 3 and solid layer 1.
TEST(SolidShell, PointsAreNumberedLayerByLayer) {
  EXPECT_EQ(zk_iso_shell_3d::layer_of_point(7, 3), 1);
  EXPECT_EQ((7 - 1) / 3 + 1, 3);
  EXPECT_EQ(zk_iso_shell_3d::layer_of_point(9, 3), 3);
  EXPECT_EQ(zk_iso_shell_3d::layer_of_point(5, 3), 2);
}

// The unit cube's corners in the brick numbering, its thickness stretched along one axis:
// without a vector the shortest direction is the thickness, with one the direction most
// aligned with it, reversed when it points the other way.
TEST(SolidShell, OrientationByTheThicknessDirection) {
  // Corners (r, s, t) of the brick numbering.
  const int natural[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                             {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
  auto brick = [&](double lr, double ls, double lt, double x[8][3]) {
    for (int k = 0; k < 8; ++k) {
      x[k][0] = 0.5 * natural[k][0] * lr;
      x[k][1] = 0.5 * natural[k][1] * ls;
      x[k][2] = 0.5 * natural[k][2] * lt;
    }
  };
  double x[8][3];
  brick(1.0, 1.0, 0.1, x);
  EXPECT_EQ(zk_iso_shell_3d::detect_orientation(x, nullptr), 1);
  brick(0.1, 1.0, 1.0, x);
  EXPECT_EQ(zk_iso_shell_3d::detect_orientation(x, nullptr), 2);
  brick(1.0, 0.1, 1.0, x);
  EXPECT_EQ(zk_iso_shell_3d::detect_orientation(x, nullptr), 3);
  brick(1.0, 1.0, 1.0, x);
  const double down_s[3] = {0.0, -1.0, 0.0}, up_t[3] = {0.0, 0.0, 1.0};
  EXPECT_EQ(zk_iso_shell_3d::detect_orientation(x, down_s), 6);
  EXPECT_EQ(zk_iso_shell_3d::detect_orientation(x, up_t), 1);
  // The rows are permutations of the 27 positions.
  for (const auto& row : zk_iso_shell_3d::kOrientations) {
    int seen[28] = {};
    for (int p : row) ++seen[p];
    for (int p = 1; p <= 27; ++p) EXPECT_EQ(seen[p], 1);
  }
}

// A shell whose normal is along y gets q = (-1, 0, 0) and so e1 = (-1, 0, 0); a shell in
// the xy plane e1 = (1, 0, 0), e2 = (0, 1, 0). Local strains of a pure global xx strain in
// the second frame stay xx.
TEST(SolidShell, LocalFrame) {
  RM T(3, 3), G(6, 6);
  const double a1[3] = {0.0, 0.0, 1.0}, a2[3] = {1.0, 0.0, 0.0}, none[3] = {0.0, 0.0, 0.0};
  ASSERT_TRUE(zk_iso_shell_3d::shell_frame(a1, a2, 0, none, T, &G));
  EXPECT_NEAR(T(2, 3), 1.0, 1e-15);  // e3 = (0, 1, 0)
  EXPECT_NEAR(T(1, 1), -1.0, 1e-15);
  const double b1[3] = {2.0, 0.0, 0.0}, b2[3] = {0.0, 3.0, 0.0};
  ASSERT_TRUE(zk_iso_shell_3d::shell_frame(b1, b2, 0, none, T, &G));
  EXPECT_NEAR(T(1, 1), 1.0, 1e-15);
  EXPECT_NEAR(T(2, 2), 1.0, 1e-15);
  EXPECT_NEAR(T(3, 3), 1.0, 1e-15);
  EXPECT_NEAR(G(1, 1), 1.0, 1e-15);
  EXPECT_NEAR(G(4, 4), 1.0, 1e-15);
  const double c1[3] = {1.0, 0.0, 0.0}, c2[3] = {2.0, 0.0, 0.0};
  EXPECT_FALSE(zk_iso_shell_3d::shell_frame(c1, c2, 0, none, T, &G));
}

// REDUCE_TAU_XY: the in-plane shear stress times 0.833 and the diagonal term of the
// stiffness times 0.91287 squared; the transverse ones unchanged.
TEST(SolidShell, ShearReduction) {
  ZKLayeredShellGeometry g;
  g.reduce_tau_xy = 1;
  RCV s(6);
  RM D(6, 6);
  for (int i = 1; i <= 6; ++i) {
    s(i) = 1.0;
    for (int k = 1; k <= 6; ++k) D(i, k) = 1.0;
  }
  zk_iso_shell_3d::reduce_shear(g, &s, &D);
  EXPECT_DOUBLE_EQ(s(4), 0.833);
  EXPECT_DOUBLE_EQ(s(5), 1.0);
  EXPECT_NEAR(D(4, 4), 0.91287 * 0.91287, 1e-15);
  EXPECT_NEAR(D(4, 1), 0.91287, 1e-15);
  EXPECT_DOUBLE_EQ(D(5, 5), 1.0);
}

// The first 25 hints are archived and copied; those of "DeformationGradient",
// "LocalElemLoad" and "ElementLoad" stay -1.
TEST(SolidShell, ArchiveAndCopyKeepTheHints) {
  ZKIsoShellBrick16_3D src;
  for (int i = 0; i < ZKIsoShellBrick16_3D::HINT_COUNT; ++i) src.hints[i] = 2 * i + 3;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ZKIsoShellBrick16_3D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  const ZKIsoShellBrick16_3D copy(src);
  for (int i = 0; i < ZKIsoShellBrick16_3D::HINT_COUNT; ++i) {
    const int expected = i < 25 ? 2 * i + 3 : -1;
    EXPECT_EQ(loaded.hints[i], expected) << ZK_ISO_SHELL_3D_SCRATCH_NAMES[i];
    EXPECT_EQ(copy.hints[i], expected) << ZK_ISO_SHELL_3D_SCRATCH_NAMES[i];
  }
  EXPECT_EQ(loaded.get_decorated_type(nullptr), 0xFFFFu);
  EXPECT_EQ(loaded.in_plane_points, 9);
}

}  // namespace
