// The geometry under the cut planes, the crack drawing and the curve cones: the frame
// turned onto a direction, the part of a segment inside a slab, section points ordered
// about their normal, the sections of solved elements cut by planes, and the crack
// records of a cracked 2D wall read at the items their labels name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PostProcessTestSupport.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

AB_UM<double, double> list(std::initializer_list<double> values) {
  AB_UM<double, double> a;
  for (double v : values) a.AddF(v);
  return a;
}

TEST(AxisFrame, TheThirdAxisTurnsOntoTheDirection) {
  struct Case {
    double d[3];
    double x[3], y[3], z[3];  // the expected columns; NAN: only orthonormality is checked
  } cases[] = {
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  // along y: the special first column
      {{0, 0, 0}, {NAN, 0, 0}, {NAN, 0, 0}, {1, 1, 1}},  // no length: (1, 1, 1) as it is
      {{3, 0, 4}, {0.8, 0, -0.6}, {0, 1, 0}, {0.6, 0, 0.8}},
      {{1, 2, 2}, {NAN, 0, 0}, {NAN, 0, 0}, {1.0 / 3, 2.0 / 3, 2.0 / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d[0] << " " << c.d[1] << " " << c.d[2]);
    double M[16];
    axis_frame_matrix(c.d[0], c.d[1], c.d[2], M);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(M[8 + k], c.z[k], 1e-12);
    EXPECT_EQ(M[3], 0.0);
    EXPECT_EQ(M[15], 1.0);
    if (!std::isnan(c.x[0]))
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(M[k], c.x[k], 1e-12);
        EXPECT_NEAR(M[4 + k], c.y[k], 1e-12);
      }
    if (c.d[0] != 0 || c.d[1] != 0 || c.d[2] != 0) {
      // A rotation: unit columns at right angles.
      auto dot = [&](int a, int b) { return M[a] * M[b] + M[a + 1] * M[b + 1] + M[a + 2] * M[b + 2]; };
      EXPECT_NEAR(dot(0, 0), 1.0, 1e-12);
      EXPECT_NEAR(dot(4, 4), 1.0, 1e-12);
      EXPECT_NEAR(dot(0, 4), 0.0, 1e-12);
      EXPECT_NEAR(dot(0, 8), 0.0, 1e-12);
      EXPECT_NEAR(dot(4, 8), 0.0, 1e-12);
    }
  }
}

// A curve sample is cut away by any axis whose clip mode removes it.
TEST(CurveClip, AnyClippingAxisCutsThePointAway) {
  ZKPostProcess pp;
  ZKVMESHPostProcess drawer(&pp, nullptr);
  struct Case {
    const char* what;
    int x_mode, y_mode, z_mode;
    double x, y, z;
    int clipped;
  } cases[] = {
      {"no clip mode", 0, 0, 0, 5, 5, 5, 0},
      {"inside the x range", 1, 0, 0, 0.5, 5, 5, 0},
      {"beyond the x range", 1, 0, 0, 2, 5, 5, 1},
      {"inside x, beyond y", 1, 1, 0, 0.5, 2, 0.5, 1},
      {"inside x and y, beyond z", 1, 1, 1, 0.5, 0.5, -1, 1},
      {"inside all three", 1, 1, 1, 0.5, 0.5, 0.5, 0},
      {"x keeps the outside, y keeps the inside", 2, 1, 0, 2, 0.5, 5, 0},
      {"inside x, where y keeps only the outside", 1, 2, 0, 0.5, 0.5, 5, 1},
      {"an unknown mode on x does not hide a y cut", 3, 1, 0, 0.5, 2, 5, 1},
  };
  pp.clip_x_min = pp.clip_y_min = pp.clip_z_min = 0.0;
  pp.clip_x_max = pp.clip_y_max = pp.clip_z_max = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pp.clip_x_mode = c.x_mode, pp.clip_y_mode = c.y_mode, pp.clip_z_mode = c.z_mode;
    EXPECT_EQ(drawer.is_clipped(c.x, c.y, c.z), c.clipped);
  }
}

TEST(CrackSlab, ThePartOfASegmentInsideTheSlab) {
  struct Case {
    const char* what;
    double A[3], B[3], G[3], N[3], thickness;
    int hit;
    double w0, w1;
  } cases[] = {
      {"across the middle", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {1, 0, 0}, 2, 1, 0.4, 0.6},
      {"slanted: the slab is wider along the segment", {0, 0, 0}, {10, 10, 0}, {5, 0, 0}, {1, 0, 0}, 2, 1, 0.4, 0.6},
      {"clamped at the start", {0, 0, 0}, {10, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, 2, 1, 0.0, 0.15},
      {"beyond the end", {0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {1, 0, 0}, 2, 0, 0, 0},
      {"parallel", {0, 0, 0}, {10, 0, 0}, {5, 1, 0}, {0, 1, 0}, 2, 0, 0, 0},
      {"a normal along z", {1, 1, -1}, {1, 1, 3}, {0, 0, 1}, {0, 0, 1}, 0.4, 1, 0.45, 0.55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double X0[3], X1[3], w0 = -1, w1 = -1;
    EXPECT_EQ(intersect_segment_with_slab(c.A, c.B, c.G, c.N, c.thickness, X0, X1, w0, w1), c.hit);
    EXPECT_NEAR(w0, c.w0, 1e-12);
    EXPECT_NEAR(w1, c.w1, 1e-12);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(X0[k], c.hit != 0 ? c.A[k] + c.w0 * (c.B[k] - c.A[k]) : 0.0, 1e-12);
      EXPECT_NEAR(X1[k], c.hit != 0 ? c.A[k] + c.w1 * (c.B[k] - c.A[k]) : 0.0, 1e-12);
    }
    if (c.A[2] == 0 && c.B[2] == 0 && c.N[2] == 0) {
      double Y0[2], Y1[2], v0 = -1, v1 = -1;
      EXPECT_EQ(intersect_segment_with_slab_2d(c.A, c.B, c.G, c.N, c.thickness, Y0, Y1, v0, v1), c.hit);
      EXPECT_NEAR(v0, c.w0, 1e-12);
      EXPECT_NEAR(v1, c.w1, 1e-12);
    }
  }
}

TEST(SectionPolygon, PointsAreOrderedAboutTheirNormal) {
  // The corners of a square in a jumbled order; seen from +z they come counter-clockwise.
  const AB_UM<double, double> x = list({1, -1, -1, 1}), y = list({1, -1, 1, -1}), z = list({0, 0, 0, 0});
  const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  std::vector<ZKSectionAngle> order;
  double c[3];
  ASSERT_EQ(order_section_points(4, x, y, z, up, order, c), 1);
  for (double v : c) EXPECT_NEAR(v, 0.0, 1e-15);
  std::vector<int> points;
  for (const ZKSectionAngle& a : order) points.push_back(a.point);
  EXPECT_EQ(points, (std::vector<int>{1, 3, 2, 4}));
  EXPECT_NEAR(order[1].angle, 90.0, 1e-9);
  EXPECT_NEAR(order[3].angle, 270.0, 1e-9);
  ASSERT_EQ(order_section_points(4, x, y, z, down, order, c), 1);
  points.clear();
  for (const ZKSectionAngle& a : order) points.push_back(a.point);
  EXPECT_EQ(points, (std::vector<int>{1, 4, 2, 3}));
  // Three points on a line, the first at their centroid; a single point.
  EXPECT_EQ(order_section_points(3, list({0, -1, 1}), list({0, 0, 0}), list({0, 0, 0}), up, order, c), 0);
  EXPECT_EQ(order_section_points(1, list({0}), list({0}), list({0}), up, order, c), 0);
  EXPECT_EQ(compare_section_angles({1, 10.0}, {2, 20.0}), -1);
  EXPECT_EQ(compare_section_angles({1, 20.0}, {2, 10.0}), 1);
  EXPECT_EQ(compare_section_angles({1, 20.0}, {2, 20.0}), 0);
}

class SolvedSections : public zk_pp_test::SolvedModelTest {
 protected:
  // The section points of element (1, 1) by the plane; the shown value u_x at the nodes.
  int section(const double P[3], const double N[3], AB_UM<double, double>& x, AB_UM<double, double>& y,
              AB_UM<double, double>& z, AB_UM<double, double>& values) {
    ZKPostProcess& pp = *post_process;
    pp.data_attr_id = attr_id("DISPLACEMENTS", "NODES");
    pp.data_item = 1;
    pp.location_type = 1;
    pp.take_current_data_attr(&model());
    int count = -1;
    pp.calculate_section_points(&model(), 1, 1, nullptr, P, N, count, x, y, z, 1, values);
    return count;
  }
};

TEST_F(SolvedSections, APlaneThroughABrickCutsItsFourEdgesAcross) {
  ASSERT_NO_FATAL_FAILURE(solve(zk_pp_test::kPulledCube));
  post_process->is_3d = 1;
  AB_UM<double, double> x, y, z, v;
  const double P[3] = {0.25, 0, 0}, N[3] = {1, 0, 0};
  ASSERT_EQ(section(P, N, x, y, z, v), 4);
  ASSERT_EQ(v.GetSize(), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(x(i), 0.25, 1e-4);
    EXPECT_TRUE(y(i) == 0.0 || y(i) == 1.0);
    EXPECT_TRUE(z(i) == 0.0 || z(i) == 1.0);
    EXPECT_NEAR(v(i), x(i) * 1e-3, 1e-12) << "u_x interpolated along the edge";
  }
  // A plane through the nodes x = 0: moved off them along its normal, it meets the four
  // edges from those nodes close to them.
  const double P0[3] = {0, 0, 0};
  ASSERT_EQ(section(P0, N, x, y, z, v), 4);
  const double off = 2.0 * model().get_negligible_absolute_size_error(0.0);
  EXPECT_GT(off, 0.0);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(x(i), off, 1e-12);
  // A plane beside the element, or a normal of no length made unit (not finite): no point.
  const double beside[3] = {2, 0, 0};
  double bad[3] = {NAN, NAN, NAN};
  EXPECT_EQ(section(beside, N, x, y, z, v), 0);
  EXPECT_EQ(section(P, bad, x, y, z, v), 0);
}

TEST_F(SolvedSections, APlaneAcrossAQuadrilateralGivesTwoPointsInItsPlane) {
  ASSERT_NO_FATAL_FAILURE(solve(zk_pp_test::kTensionSquare));
  post_process->is_3d = 0;
  AB_UM<double, double> x, y, z, v;
  const double P[3] = {0.5, 0, 7}, N[3] = {1, 0, 0};
  ASSERT_EQ(section(P, N, x, y, z, v), 2);
  // The plane is moved along its normal by twice the model's negligible size.
  const double at = 0.5 + 2.0 * model().get_negligible_absolute_size_error(0.0);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_NEAR(x(i), at, 1e-12);
    EXPECT_EQ(z(i), 0.0);
    EXPECT_NEAR(v(i), 0.004 * at, 1e-12);
  }
  EXPECT_NE(y(1), y(2));
}

TEST_F(SolvedSections, CrackRecordsAreReadAtTheItemsTheirLabelsName) {
  ASSERT_NO_FATAL_FAILURE(run(zk_pp_test::kCrackedWall));
  for (const char* location : {"ELEMENTS", "ELEMENT_IPS"}) {
    SCOPED_TRACE(location);
    const int id = attr_id("CRACK_ATTRIBUTES", location);
    ZKDataAttr* a = id > 0 ? model().output_register.data_attr(id) : nullptr;
    ASSERT_NE(a, nullptr);
    AB_UM<int, int> key;
    key.SetSize(location[7] == '_' ? 3 : 2, -1);
    key(1) = 1, key(2) = 1;
    if (key.GetSize() == 3) key(3) = 1;
    unsigned int depth = 0;
    ASSERT_EQ(a->set_location(key, depth), 2u);
    const ZKCrackRecords records(a);
    ASSERT_EQ(records.count(), 2);
    EXPECT_EQ(records.dimension(), 3);
    auto labelled = [&](const std::string& label) {
      for (int k = 1; k <= a->number_of_items(); ++k)
        if (std::string(a->item_label(k).GetString()) == label) return records.item(k);
      ADD_FAILURE() << "no item " << label;
      return std::nan("");
    };
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(k);
      double normal[3], size = 0, opening = 0;
      records.crack(k, normal, size, opening);
      const std::string n = std::to_string(k);
      EXPECT_EQ(opening, labelled("COD" + n));
      EXPECT_EQ(size, labelled("Size" + n));
      EXPECT_EQ(normal[0], labelled("N" + n + "(1)"));
      EXPECT_EQ(normal[1], labelled("N" + n + "(2)"));
      EXPECT_GT(opening, 0.0);
    }
  }
  // The widths of the shown elements' cracks range over both cracks' openings.
  ZKPostProcess& pp = *post_process;
  pp.draw_limits(&model());  // the shown elements
  pp.find_crack_width_range(&model());
  EXPECT_GT(pp.crack_width_min, 0.0);
  EXPECT_GT(pp.crack_width_max, pp.crack_width_min);
}

}  // namespace
