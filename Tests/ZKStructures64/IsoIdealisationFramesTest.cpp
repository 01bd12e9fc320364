// Element frames that the idealisations build from the model's node coordinates: the
// plane elements placed in space (with the planarity test), the plane and spatial gaps
// with their pair midpoints and relative displacements, and the errors of degenerate
// frames with their texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "StructuresTestFixture.h"
#include "ZKExternalCable/ZKExternalCableLoads.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation10.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation11.h"
#include "ZKRaised.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr double kTol = 1e-12;

// A model current on this thread whose nodes stand at given points, and one element over
// them in order (no group, so no geometry and no user reference).
class FrameModel : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;
  ZKElement element;
  void SetUp() override {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
  }
  void nodes(const std::vector<std::vector<double>>& xyz) {
    element.incidences.SetSize(static_cast<int>(xyz.size()), -1);
    for (int i = 1; i <= static_cast<int>(xyz.size()); ++i) {
      SId<int, int, ZKNode> id;
      id.set_ref_id(++last_ref, -1);
      ZKNode& n = model->nodes(static_cast<int>(id));
      n.node_id.data_available();
      n.coords.SetSize(3, 1);
      for (int k = 1; k <= 3; ++k) n.coords(k) = k <= static_cast<int>(xyz[i - 1].size()) ? xyz[i - 1][k - 1] : 0.0;
      element.incidences(i) = id;
    }
  }
  int last_ref = 0;
};

void expect_rows(const RM& T, const std::vector<std::vector<double>>& rows, const char* what) {
  for (int i = 1; i <= static_cast<int>(rows.size()); ++i)
    for (int k = 1; k <= static_cast<int>(rows[i - 1].size()); ++k)
      EXPECT_NEAR(T(i, k), rows[i - 1][k - 1], kTol) << what << " row " << i << " column " << k;
}

// ---------------------------------------------------------------- plane in space

struct PlaneFrameCase {
  const char* name;
  std::vector<std::vector<double>> xyz;
  std::vector<std::vector<double>> T;  // expected rows x, y, n
};

// Unit squares: row 1 = c - mid(2, 3), row 2 = mid(1, 2) - c give the normal row1 x row2;
// without a reference the x axis is global X in the plane, or global Y when the normal is
// X, then y = n x x.
const std::vector<PlaneFrameCase> kPlaneFrames = {
    {"InXYPlane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"NormalAlongX", {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
    {"InXZPlaneClockwise", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
};

TEST_F(FrameModel, PlaneInSpaceFramesAndElementCoordinates) {
  for (const PlaneFrameCase& c : kPlaneFrames) {
    last_ref = 0;
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    nodes(c.xyz);
    ZKIsoIdealisation<PLANE_2_5D> p25;
    ZKIsoIdealisation<PLANE_3D> p3;
    RM X(2, 4), T(3, 3), D25(2, 3), D3(3, 3);
    p25.calculate_elem_local_coords_and_transf_matrices(&element, 4, X, T, D25);
    expect_rows(T, c.T, c.name);
    expect_rows(D25, {c.T[0], c.T[1]}, c.name);
    // Element coordinates: rows 1 and 2 of T times the node (no shift to the centre).
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 2; ++i) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += c.T[i - 1][k] * c.xyz[j - 1][k];
        EXPECT_NEAR(X(i, j), s, kTol) << c.name << " node " << j;
      }
    RM X3(2, 4), T3(3, 3);
    p3.calculate_elem_local_coords_and_transf_matrices(&element, 4, X3, T3, D3);
    expect_rows(D3, c.T, c.name);
  }
}

// The 2.5D plane's warped quadrilateral, node 4 lifted by 1.5: size (|row 1| + |row 2|) / 2
// = 0.625, and node 1 lies 0.257 off the mid-plane, more than size / 3: 303 with the text of
// the assertion. The element-load path (negative node count) makes no test; the 3D plane
// only warns (730) and keeps its frame.
TEST_F(FrameModel, WarpedPlaneInSpace) {
  nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1.5}});
  ZKIsoIdealisation<PLANE_2_5D> p25;
  RM X(2, 4), T(3, 3), D(2, 3);
  const zk_test::Raised raised =
      zk_test::raised_by([&] { p25.calculate_elem_local_coords_and_transf_matrices(&element, 4, X, T, D); });
  EXPECT_EQ(raised.number, 303) << raised.text;
  EXPECT_NE(raised.text.find("fabs(elem_centre_x-elem_centre_z)<(element_size/3.)"), std::string::npos)
      << raised.text;
  EXPECT_LT(zk_test::raised_by([&] { p25.calculate_elem_local_coords_and_transf_matrices(&element, -4, X, T, D); })
                .number,
            0);
  // Size / 10 = 0.0625 required; every node lies 0.257 off the mid-plane: one report.
  ZKIsoIdealisation<PLANE_3D> p3;
  RM D3(3, 3);
  D3.zero();
  zk_test::TextInput streams;
  const zk_test::Raised warned =
      zk_test::raised_by([&] { p3.calculate_elem_local_coords_and_transf_matrices(&element, 4, X, T, D3); });
  EXPECT_LT(warned.number, 0) << warned.text;
  const std::string reports = streams.err.str() + streams.msg.str() + streams.out.str();
  const std::string text = "fails to pass test of planarity: required 0.0625, actual 0.257248";
  const size_t first = reports.find(text);
  EXPECT_NE(first, std::string::npos) << reports;
  EXPECT_EQ(reports.find("fails to pass test of planarity", first + 1), std::string::npos) << reports;
  EXPECT_NEAR(D3(3, 1) * D3(3, 1) + D3(3, 2) * D3(3, 2) + D3(3, 3) * D3(3, 3), 1.0, kTol);
}

// ---------------------------------------------------------------- plane gap

// Nodes (0, 0), (2, 0), (2, 0.1), (0, 0.1): T = [[-1, 0], [0, -1]]; the midpoints (0, 0.05)
// and (2, 0.05) in the frame are (0, -0.05) and (-2, -0.05).
TEST_F(FrameModel, PlaneGapFrameMidpointsAndRelativeDisplacement) {
  nodes({{0, 0}, {2, 0}, {2, 0.1}, {0, 0.1}});
  ZKIsoIdealisation<GAP_2D> gap;
  RM X(2, 2), T(2, 2), D(2, 2);
  gap.calculate_elem_local_coords_and_transf_matrices(&element, 4, X, T, D);
  expect_rows(T, {{-1, 0}, {0, -1}}, "T");
  expect_rows(D, {{-1, 0}, {0, -1}}, "dof T");
  expect_rows(X, {{0, -2}, {-0.05, -0.05}}, "midpoints");
  // Face 2 (nodes 3, 4) lifted by 0.01 and moved by 0.004 along x: in the frame (-0.004,
  // -0.01); at the centre h = (1/2, 1/2) the relative displacement face 1 minus face 2 is
  // (0.004, 0.01): the normal component is positive as the faces separate.
  RCV u(8);
  u.zero();
  for (int n : {3, 4}) {
    const double g[2] = {0.004, 0.01};
    for (int i = 1; i <= 2; ++i) u(2 * (n - 1) + i) = D(i, 1) * g[0] + D(i, 2) * g[1];
  }
  RCV h(2);
  h(1) = h(2) = 0.5;
  RM B(2, 8), dh(2, 1);
  gap.calculate_b(&h, nullptr, dh, B, nullptr, 4, X, nullptr);
  RCV e(2);
  for (int i = 1; i <= 2; ++i) {
    e(i) = 0.0;
    for (int c = 1; c <= 8; ++c) e(i) += B(i, c) * u(c);
  }
  EXPECT_NEAR(e(1), 0.004, kTol);
  EXPECT_NEAR(e(2), 0.01, kTol);
}

// Mid-side nodes 5 at (1, 0.5) and 6 at (1, 0.6): the third midpoint (1, 0.55) lies 0.5
// off the centroid's normal coordinate, more than L / 1000 = 0.004: 303 and its text.
TEST_F(FrameModel, CrookedPlaneGapRaises303) {
  nodes({{0, 0}, {2, 0}, {2, 0.1}, {0, 0.1}, {1, 0.5}, {1, 0.6}});
  ZKIsoIdealisation<GAP_2D> gap;
  RM X(2, 3), T(2, 2), D(2, 2);
  const zk_test::Raised raised =
      zk_test::raised_by([&] { gap.calculate_elem_local_coords_and_transf_matrices(&element, 6, X, T, D); });
  EXPECT_EQ(raised.number, 303);
  EXPECT_NE(raised.text.find("fabs(elem_centre_x-elem_centre_y)<(element_size/1000)"), std::string::npos)
      << raised.text;
}

// ---------------------------------------------------------------- spatial gap

typedef ZKIsoIdealisation<GAP_3D> Gap3;

// The stored pair tables: face-1 node of each pair and its face-2 partner.
TEST(Gap3DPairs, TablesPairTheFaces) {
  struct Case {
    int nodes;
    std::vector<int> face1, face2;
  };
  const Case cases[] = {{6, {1, 2, 3}, {4, 5, 6}},
                        {12, {1, 2, 3, 7, 8, 9}, {4, 5, 6, 10, 11, 12}},
                        {8, {1, 2, 3, 4}, {5, 6, 7, 8}},
                        {16, {1, 2, 3, 4, 9, 10, 11, 12}, {5, 6, 7, 8, 13, 14, 15, 16}}};
  for (const Case& c : cases)
    for (int j = 1; j <= c.nodes / 2; ++j) {
      EXPECT_EQ(Gap3::face1(c.nodes, j), c.face1[static_cast<size_t>(j - 1)]) << c.nodes << " pair " << j;
      EXPECT_EQ(Gap3::face2(c.nodes, j), c.face2[static_cast<size_t>(j - 1)]) << c.nodes << " pair " << j;
    }
}

// Between the faces z = 0 and z = 0.1 of the unit square, corners counterclockwise seen
// from above: n = (0, 0, 1), row 1 = (1, 0, 0), row 2 = (0, 1, 0); the midpoints' in-face
// coordinates are the corners'. Face 2 moved by (0.01, 0.02, 0.03): at any point the
// relative displacement is (-0.01, -0.02, -0.03).
TEST_F(FrameModel, SpatialGapFrameMidpointsAndRelativeDisplacement) {
  const double z = 0.1;
  nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}});
  Gap3 gap;
  RM X(2, 4), T(3, 3), D(3, 3);
  gap.calculate_elem_local_coords_and_transf_matrices(&element, 8, X, T, D);
  expect_rows(T, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "T");
  expect_rows(D, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "dof T");
  expect_rows(X, {{0, 1, 1, 0}, {0, 0, 1, 1}}, "midpoints");
  RCV u(24);
  u.zero();
  for (int n = 5; n <= 8; ++n) u(3 * (n - 1) + 1) = 0.01, u(3 * (n - 1) + 2) = 0.02, u(3 * (n - 1) + 3) = 0.03;
  RCV h(4);
  h(1) = 0.1, h(2) = 0.2, h(3) = 0.3, h(4) = 0.4;
  RM B(3, 24), dh(4, 2);
  gap.calculate_b(&h, nullptr, dh, B, nullptr, 8, X, nullptr);
  for (int i = 1; i <= 3; ++i) {
    double e = 0.0;
    for (int c = 1; c <= 24; ++c) e += B(i, c) * u(c);
    EXPECT_NEAR(e, -0.01 * i, kTol) << i;
  }
  // The triangles of the same faces give the same frame.
  last_ref = 0;
  nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, z}, {1, 0, z}, {0, 1, z}});
  RM X3(2, 3);
  gap.calculate_elem_local_coords_and_transf_matrices(&element, 6, X3, T, D);
  EXPECT_NEAR(T(3, 3), 1.0, kTol);
  EXPECT_NEAR(T(1, 1), 1.0, kTol);
  EXPECT_NEAR(T(2, 2), 1.0, kTol);
}

// Ten nodes are neither triangles nor quadrilaterals: 303 with "0" in the frame and in B;
// the masked gathering is never available.
TEST_F(FrameModel, SpatialGapOfTenNodesRaises303) {
  std::vector<std::vector<double>> xyz;
  for (int i = 0; i < 10; ++i) xyz.push_back({0.1 * i, 0.2 * (i % 3), 0.0});
  nodes(xyz);
  Gap3 gap;
  RM X(2, 5), T(3, 3), D(3, 3), B(3, 30), dh(5, 2);
  RCV h(5);
  h.zero();
  const zk_test::Raised frame =
      zk_test::raised_by([&] { gap.calculate_elem_local_coords_and_transf_matrices(&element, 10, X, T, D); });
  const zk_test::Raised b = zk_test::raised_by([&] { gap.calculate_b(&h, nullptr, dh, B, nullptr, 10, X, nullptr); });
  for (const zk_test::Raised& r : {frame, b}) {
    EXPECT_EQ(r.number, 303) << r.text;
    EXPECT_NE(r.text.find("Assertion error in expression: 0"), std::string::npos) << r.text;
  }
  EXPECT_NE(frame.text.find("calculate_elem_local_coords_and_transf_matrices(GAP_3D)"), std::string::npos)
      << frame.text;
  EXPECT_NE(b.text.find("calculate_b(GAP_3D)"), std::string::npos) << b.text;
}

// Gaps take no initial strains, initial stresses or body loads, whatever the lists hold.
TEST(Gap3DLoads, LoadsAreIgnored) {
  Gap3 gap;
  ZKElementObjectList list;
  AB_UM<double, double> scratch;
  RCV h(4), v(3);
  v.zero();
  EXPECT_EQ(gap.add_initial_strains(list, list, h, 1e-5, 1.0, 1, scratch, v), 0);
  EXPECT_EQ(gap.add_initial_stresses(list, 1.0, 1, scratch, v), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(v(i), 0.0);
}

// The stresses of initial strains: a gap has none; a cable prestress of 5 is taken off
// stress 1 (unscaled) when the factor counts, and the initial strains are zeroed; a factor
// not above 1e-10 leaves everything as it was.
TEST(GapLoads, CablePrestressIsTakenOffTheFirstStress) {
  ZKIsoIdealisation<GAP_3D> gap3;
  ZKIsoIdealisation<GAP_2D> gap2;
  ZKElementObjectList list;
  auto* cable = new ZKExternalCablePrestress;
  cable->prestress = 5.0;
  list.SetSize(1, -1);
  list.GetAtF(1) = cable;
  ZKMaterial material;
  ZKMaterPoint point;
  AB_UM<double, double> scratch;
  RM D(3, 3);
  RCV h(4), initial(3), stress(3);
  for (int i = 1; i <= 3; ++i) initial(i) = 7.0, stress(i) = 1.0;
  EXPECT_EQ(gap3.add_stresses_from_initial_strains_and_temperature_load(material, point, list, list, h, 1e-5, D, initial,
                                                                        1e-11, 1, scratch, stress),
            0);
  EXPECT_EQ(initial(1), 7.0);
  EXPECT_EQ(stress(1), 1.0);
  EXPECT_EQ(gap3.add_stresses_from_initial_strains_and_temperature_load(material, point, list, list, h, 1e-5, D, initial,
                                                                        0.5, 1, scratch, stress),
            1);
  EXPECT_EQ(initial(1), 0.0);
  EXPECT_EQ(stress(1), -4.0);
  EXPECT_EQ(stress(2), 1.0);
  EXPECT_EQ(gap2.add_stresses_from_initial_strains_and_temperature_load(material, point, list, list, h, 1e-5, D, initial,
                                                                        1.0, 1, scratch, stress),
            1);
  EXPECT_EQ(stress(1), -9.0);
  ZKElementObjectList empty;
  EXPECT_EQ(gap3.add_stresses_from_initial_strains_and_temperature_load(material, point, empty, empty, h, 1e-5, D,
                                                                        initial, 1.0, 1, scratch, stress),
            0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- user reference of the frame

// The 3D plane quadrilateral [0, 2]^2 at z = 0 (nodes 1 to 4, normal +z) of a group whose
// geometry names the reference nodes 5 (1, 0, 0) and 6 (2, 1, 0): REF_V1_IDS 5 6 gives
// the direction node 6 minus node 5, (1, 1, 0), so the element x axis is (1, 1, 0) / sqrt 2
// and y = n x x = (-1, 1, 0) / sqrt 2.
class PlaneReferenceFrame : public StructuresInputTest {
 protected:
  void SetUp() override {
    StructuresInputTest::SetUp();
    const zk_test::Raised r = run(
        "TASK DIMENSION 3\n"
        "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
        "ELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxx>\" NONLINEAR\n"
        "GEOMETRY ID 1 TYPE \"2D\" THICKNESS 1 REF_V1_IDS 5 6\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
        "JOINT COORDINATES 1 0 0 0  2 2 0 0  3 2 2 0  4 0 2 0  5 1 0 0  6 2 1 0\n"
        "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n");
    ASSERT_EQ(r.number, -1) << r.text << err.str();
    group = &model->element_groups(1);
    type = group->get_element_type(model.get());
    ASSERT_NE(type, nullptr);
    plane = dynamic_cast<ZKIsoIdealisation<PLANE_3D>*>(type);
    ASSERT_NE(plane, nullptr);
  }
  // The frame as an idealisation computes it for element 1.
  RM frame(ZKIsoIdealisation<PLANE_3D>& ideal) {
    RM X(2, 4), T(3, 3), D(3, 3);
    ideal.calculate_elem_local_coords_and_transf_matrices(&group->elements(1), 4, X, T, D);
    return T;
  }
  ZKElementGroup* group = nullptr;
  ZKElementType* type = nullptr;
  ZKIsoIdealisation<PLANE_3D>* plane = nullptr;
};

// The reference nodes' input positions give the direction: the steps move the nodes (the
// current node 6 at (1, 3, 0) would turn the axis to +y), the reference stays.
TEST_F(PlaneReferenceFrame, NodeReferenceTakesTheReferenceConfiguration) {
  const double r = 1.0 / std::sqrt(2.0);
  expect_rows(frame(*plane), {{r, r, 0}, {-r, r, 0}, {0, 0, 1}}, "as input");
  const int six = model->nodes_smart_ids_map.get_id(6, -1, 1);
  ASSERT_GE(six, 1);
  model->nodes(six).coords(1) = 1.0;
  model->nodes(six).coords(2) = 3.0;
  expect_rows(frame(*plane), {{r, r, 0}, {-r, r, 0}, {0, 0, 1}}, "node 6 moved");
}

// A temporary reference of three values on the element type (set by the boundary-load path)
// wins over the geometry's, also for an idealisation standing alone, which asks the type
// of the element's group.
TEST_F(PlaneReferenceFrame, TemporaryReferenceOfTheGroupsTypeHoldsForAStandAloneIdealisation) {
  const double r = 1.0 / std::sqrt(2.0);
  type->tmp_ref_v1_vector.SetSize(3, -1);
  type->tmp_ref_v1_vector(1) = 1.0;
  type->tmp_ref_v1_vector(2) = -1.0;
  type->tmp_ref_v1_vector(3) = 0.0;
  const std::vector<std::vector<double>> turned = {{r, -r, 0}, {r, r, 0}, {0, 0, 1}};
  expect_rows(frame(*plane), turned, "the type");
  ZKIsoIdealisation<PLANE_3D> alone;
  expect_rows(frame(alone), turned, "stand-alone");
}

}  // namespace
