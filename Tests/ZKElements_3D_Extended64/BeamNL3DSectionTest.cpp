// The section points of the nonlinear 3D beam: cells row by row at their centres with
// their natural areas, void cells of a domain without material, then the bars, which
// follow REF_HEIGHT and REF_WIDTH when the section's sizes at the station are given.
#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "ZKElements/ZKBeamNL_3D.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

namespace {

void strips(AB_UM<double, double>& a, std::vector<double> v) {
  a.SetSize(static_cast<int>(v.size()), -1);
  for (int i = 1; i <= a.GetSize(); ++i) a(i) = v[i - 1];
}

struct Bar {
  double s, t, area;
  unsigned options;
};

void bars(ZKBeam3DGeometry& g, const std::vector<Bar>& list) {
  const int n = static_cast<int>(list.size());
  g.bar_areas.SetSize(n, -1);
  g.bar_coords.SetSize(2, -1);
  g.bar_coords(1).SetSize(n, -1);
  g.bar_coords(2).SetSize(n, -1);
  g.bar_materials.SetSize(n, -1);
  g.bar_options.SetSize(n, -1);
  for (int k = 1; k <= n; ++k) {
    g.bar_areas(k) = list[k - 1].area;
    g.bar_coords(1)(k) = list[k - 1].s;
    g.bar_coords(2)(k) = list[k - 1].t;
    g.bar_options(k) = list[k - 1].options;
  }
}

// One station's points; the shape values and the station's heights (a) and widths (b)
// when given.
std::vector<ZKBeamNL_3DSectionPoint> station(ZKBeam3DGeometry& g, int& ip, const RCV* h = nullptr,
                                             const RCV* a = nullptr, const RCV* b = nullptr,
                                             const RM* X = nullptr) {
  ZKBeamNL_3D beam;
  std::vector<ZKBeamNL_3DSectionPoint> points;
  int cursor = 0;
  ZKBeamNL_3DSectionPoint p;
  while (beam.next_section_point(g, 7, cursor, ip, h, a, b, p, X) != 0) points.push_back(p);
  EXPECT_EQ(cursor, 0) << "the iterator resets after the last point";
  return points;
}

// WIDTHS 0.6 1.4, one height of 2: s = -1 + 0.3 and -1 + 0.6 + 0.7, t = 0, weights
// 0.6 x 2 and 1.4 x 2; the next station numbers on.
TEST(BeamNL3DSection, TwoWidthsAndOneHeight) {
  ZKBeam3DGeometry g;
  strips(g.solid_widths, {0.6, 1.4});
  strips(g.solid_heights, {2.0});
  EXPECT_EQ(ZKBeamNL_3D::section_points(g), 2);
  int ip = 0;
  const auto one = station(g, ip);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_DOUBLE_EQ(one[0].s, -0.7);
  EXPECT_DOUBLE_EQ(one[1].s, 0.3);
  for (const auto& p : one) {
    EXPECT_DOUBLE_EQ(p.t, 0.0);
    EXPECT_EQ(p.material, 7);
    EXPECT_EQ(p.bar, 0);
  }
  EXPECT_DOUBLE_EQ(one[0].weight, 1.2);
  EXPECT_DOUBLE_EQ(one[1].weight, 2.8);
  const auto two = station(g, ip);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].ip, 3);
  EXPECT_EQ(two[1].ip, 4);
}

// Cells 1 and 3 of a 2 x 2 grid in a domain without material are void and keep the
// group's material; cell 4 in a domain of material 5 takes it.
TEST(BeamNL3DSection, DomainsGiveMaterialsOrVoidCells) {
  ZKBeam3DGeometry g;
  strips(g.solid_widths, {1, 1});
  strips(g.solid_heights, {1, 1});
  g.domain_materials.SetSize(2, -1);
  g.domain_materials(2).attach_id(5);
  g.cell_intervals.SetSize(2, -1);
  g.cell_intervals(1).from = 1, g.cell_intervals(1).to = 3, g.cell_intervals(1).by = 2;
  g.cell_intervals(2).from = 4, g.cell_intervals(2).to = 4, g.cell_intervals(2).by = 1;
  int ip = 0;
  const auto points = station(g, ip);
  ASSERT_EQ(points.size(), 4u);
  const int is_void[] = {1, 0, 1, 0}, material[] = {7, 7, 7, 5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].is_void, is_void[i]) << i;
    EXPECT_EQ(points[i].material, material[i]) << i;
  }
}

// A section of bars only is walked bar by bar. With REF_HEIGHT 1 and REF_WIDTH 0.5 on a
// station 2 high and 1 wide (r = q = 1/2), a bar moves towards its nearer edge, t' =
// 1 - (1 - t) r or -1 + (1 + t) r (s likewise with q), its area times r q; a bar at t =
// 1e-10 keeps t, one with both ignore flags keeps everything.
TEST(BeamNL3DSection, BarsFollowTheReferenceSizes) {
  ZKBeam3DGeometry g;
  bars(g, {{0.5, 0.5, 0.1, 0u},
           {-0.5, -0.5, 0.1, 0u},
           {0.2, 1e-10, 0.1, 0u},
           {0.5, 0.5, 0.1, ZK_BAR_IGNORE_REF_HEIGHT | ZK_BAR_IGNORE_REF_WIDTH},
           {0.5, 0.5, 0.1, ZK_BAR_IGNORE_REF_HEIGHT}});
  g.ref_height = 1.0;
  g.ref_width = 0.5;
  int ip = 0;
  const auto plain = station(g, ip);
  ASSERT_EQ(plain.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(plain[k].bar, static_cast<int>(k) + 1);
    EXPECT_DOUBLE_EQ(plain[k].weight, 0.1) << "without the station's sizes the bars stay";
  }
  RCVO h(3), a(3), b(3);
  h(1) = 1.0, h(2) = 0.0, h(3) = 0.0;
  for (int i = 1; i <= 3; ++i) a(i) = 2.0, b(i) = 1.0;
  const auto scaled = station(g, ip, &h, &a, &b);
  ASSERT_EQ(scaled.size(), 5u);
  struct Expected {
    double s, t, weight;
  };
  const Expected expected[] = {{0.75, 0.75, 0.025},
                               {-0.75, -0.75, 0.025},
                               {0.6, 1e-10, 0.025},
                               {0.5, 0.5, 0.1},
                               {0.75, 0.5, 0.05}};
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(scaled[k].s, expected[k].s) << k;
    EXPECT_DOUBLE_EQ(scaled[k].t, expected[k].t) << k;
    EXPECT_DOUBLE_EQ(scaled[k].weight, expected[k].weight) << k;
  }
}

// With the element's coordinates the section is measured at the bar: a trapezoid with the
// corners C1 (s, t = 1, 1) at (y, z) = (1, 1.5), C2 (-1, 1) at (-1, 0.5), C3 (-1, -1) at
// (-1, -0.5), C4 (1, -1) at (1, -1.5) is 2 + s high and, at t, as wide as
// |(1 + t)/2 (0, 2, 1) + (1 - t)/2 (0, 2, -1)| = sqrt(4 + t^2); its station sizes (height
// and width through the middle) are 2 and 2. A bar at (0.5, 0.5) with REF_HEIGHT 1 and
// REF_WIDTH 0.5: r = 1 / 2.5, t' = 1 - 0.5 r = 0.8; q = 0.5 / sqrt(4.25), s' = 1 - 0.5 q;
// its area 0.1 times r q.
TEST(BeamNL3DSection, BarsAreScaledBySectionSizeAtTheBar) {
  ZKBeam3DGeometry g;
  bars(g, {{0.5, 0.5, 0.1, 0u}, {-0.5, 0.5, 0.1, ZK_BAR_IGNORE_REF_WIDTH}});
  g.ref_height = 1.0;
  g.ref_width = 0.5;
  RMO X(3, 15);
  const double corners[4][2] = {{1, 1.5}, {-1, 0.5}, {-1, -0.5}, {1, -1.5}};
  for (int station = 0; station < 3; ++station)
    for (int m = 0; m < 4; ++m) {
      X(1, 4 * station + m + 1) = station;
      X(2, 4 * station + m + 1) = corners[m][0];
      X(3, 4 * station + m + 1) = corners[m][1];
    }
  RCVO h(3), a(3), b(3);
  h(1) = 1.0, h(2) = 0.0, h(3) = 0.0;
  for (int i = 1; i <= 3; ++i) a(i) = 2.0, b(i) = 2.0;
  int ip = 0;
  const auto points = station(g, ip, &h, &a, &b, &X);
  ASSERT_EQ(points.size(), 2u);
  const double r = 1.0 / 2.5, q = 0.5 / std::sqrt(4.25);
  EXPECT_NEAR(points[0].t, 0.8, 1e-15);
  EXPECT_NEAR(points[0].s, 1.0 - 0.5 * q, 1e-15);
  EXPECT_NEAR(points[0].weight, 0.1 * r * q, 1e-15);
  // At s = -0.5 the trapezoid is 1.5 high: r = 1 / 1.5, t' = 1 - 0.5 r; the width stays.
  EXPECT_NEAR(points[1].t, 1.0 - 0.5 / 1.5, 1e-15);
  EXPECT_DOUBLE_EQ(points[1].s, -0.5);
  EXPECT_NEAR(points[1].weight, 0.1 / 1.5, 1e-15);
}

}  // namespace
