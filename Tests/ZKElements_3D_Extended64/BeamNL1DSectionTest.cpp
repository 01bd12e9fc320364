// The section points of the nonlinear 1D beam: cells row by row at their centres with
// their natural areas, void cells of a domain without material, then the bars.
#include <gtest/gtest.h>

#include <vector>

#include "../../Sources/ZKElements/Extended3D/ZKBeamSectionCell.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"

namespace {

void strips(AB_UM<double, double>& a, std::vector<double> v) {
  a.SetSize(static_cast<int>(v.size()), -1);
  for (int i = 1; i <= a.GetSize(); ++i) a(i) = v[i - 1];
}

std::vector<ZKBeamNL_1DSectionPoint> station(ZKBeamNL_1D& beam, ZKBeam1DGeometry& g, int& ip,
                                             ZKBeamSectionCells* kept = nullptr) {
  std::vector<ZKBeamNL_1DSectionPoint> points;
  int cursor = 0;
  ZKBeamNL_1DSectionPoint p;
  while (beam.next_section_point(g, 7, cursor, ip, nullptr, nullptr, p, kept) != 0) points.push_back(p);
  EXPECT_EQ(cursor, 0) << "the iterator resets after the last point";
  return points;
}

// HEIGHTS NUMBER 2 VALUES 1 1, WIDTHS NUMBER 2 VALUES 1 1, NUMBER_OF_IPS_IN_R 2: four
// points at S, T = +-0.5 of weight 1 per station, 8 integration points, the first four
// at station 1; the width index runs fastest.
TEST(BeamNL1DSection, TwoByTwoCellsGiveFourPointsPerStation) {
  ZKBeam1DGeometry g;
  strips(g.solid_heights, {1, 1});
  strips(g.solid_widths, {1, 1});
  g.ips_in_r = 2;
  ZKIsoBeamBar2_3D beam;
  EXPECT_EQ(ZKBeamNL_1D::section_points(g) * g.ips_in_r, 8);
  struct Expected {
    int ip;
    double s, t;
  };
  const Expected first[] = {{1, -0.5, -0.5}, {2, 0.5, -0.5}, {3, -0.5, 0.5}, {4, 0.5, 0.5}};
  int ip = 0;
  const auto one = station(beam, g, ip);
  ASSERT_EQ(one.size(), 4u);
  double sum = 0.0;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(one[i].ip, first[i].ip);
    EXPECT_DOUBLE_EQ(one[i].s, first[i].s);
    EXPECT_DOUBLE_EQ(one[i].t, first[i].t);
    EXPECT_DOUBLE_EQ(one[i].weight, 1.0);
    EXPECT_EQ(one[i].material, 7) << "no domain: the group's material";
    EXPECT_EQ(one[i].is_void, 0);
    EXPECT_EQ(one[i].bar, 0);
    sum += one[i].weight;
  }
  EXPECT_DOUBLE_EQ(sum, 4.0);
  const auto two = station(beam, g, ip);
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two.front().ip, 5);
  EXPECT_EQ(two.back().ip, 8);
}

// Unequal strips: centres at -1 + preceding sizes + half the own, weight the product.
TEST(BeamNL1DSection, UnequalStripsAndABar) {
  ZKBeam1DGeometry g;
  strips(g.solid_heights, {0.5, 1.5});
  strips(g.solid_widths, {2.0});
  g.bar_areas.SetSize(1, -1);
  g.bar_areas(1) = 0.01;
  g.bar_coords.SetSize(2, -1);
  g.bar_coords(1).SetSize(1, -1);
  g.bar_coords(2).SetSize(1, -1);
  g.bar_coords(1)(1) = 0.2;
  g.bar_coords(2)(1) = -0.9;
  g.bar_materials.SetSize(1, -1);
  ZKIsoBeamBar3_3D beam;
  int ip = 0;
  const auto points = station(beam, g, ip);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_DOUBLE_EQ(points[0].s, 0.0);
  EXPECT_DOUBLE_EQ(points[0].t, -0.75);
  EXPECT_DOUBLE_EQ(points[0].weight, 1.0);
  EXPECT_DOUBLE_EQ(points[1].t, 0.25);
  EXPECT_DOUBLE_EQ(points[1].weight, 3.0);
  EXPECT_EQ(points[2].bar, 1);
  EXPECT_DOUBLE_EQ(points[2].s, 0.2);
  EXPECT_DOUBLE_EQ(points[2].t, -0.9);
  EXPECT_DOUBLE_EQ(points[2].weight, 0.01);
}

}  // namespace

namespace {

// A domain without a material makes its cells void; they keep their numbers, and the
// cells after them that no domain holds are ordinary cells of the group's material.
TEST(BeamNL1DSection, DomainWithoutMaterialMakesVoidCells) {
  ZKBeam1DGeometry g;
  strips(g.solid_heights, {1, 1});
  strips(g.solid_widths, {1, 1});
  g.domain_materials.SetSize(1, -1);  // a null material: 0
  g.cell_intervals.SetSize(1, -1);
  g.cell_intervals(1).from = 1;
  g.cell_intervals(1).to = 3;
  g.cell_intervals(1).by = 2;  // cells 1 and 3
  ZKIsoBeamBar2_3D beam;
  int ip = 0;
  const auto points = station(beam, g, ip);
  ASSERT_EQ(points.size(), 4u);
  const int expected_void[] = {1, 0, 1, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].ip, static_cast<int>(i) + 1);
    EXPECT_EQ(points[i].is_void, expected_void[i]) << i;
    EXPECT_EQ(points[i].material, 7) << "void cells keep the group's material";
  }
}

}  // namespace

namespace {

// The stations of one element computation share the cells found at the first: every
// point of every station is the one found without them, to the bit, also for a section
// of more cells than are kept and with cells of domains (one of a material, one void).
TEST(BeamNL1DSection, StationsSharingTheirCellsGiveThePointsFoundWithout) {
  ZKBeam1DGeometry g;
  strips(g.solid_heights, {0.1, 0.3, 0.7, 0.2, 0.7});
  strips(g.solid_widths, {0.3, 0.9, 0.1, 0.7});
  ASSERT_GT(g.solid_heights.GetSize() * g.solid_widths.GetSize(), ZKBeamSectionCells::kMost);
  g.domain_materials.SetSize(2, -1);
  g.domain_materials(1).set_ref_id(3, 3);  // cells 2, 5, 8, ..., 17 of material 3
  // domain 2 names no material: cells 20 down to 18 void
  g.cell_intervals.SetSize(2, -1);
  g.cell_intervals(1).from = 2, g.cell_intervals(1).to = 17, g.cell_intervals(1).by = 3;
  g.cell_intervals(2).from = 20, g.cell_intervals(2).to = 18, g.cell_intervals(2).by = -1;
  ZKIsoBeamBar2_3D beam;
  ZKBeamSectionCells kept;
  int ip_kept = 0, ip = 0;
  for (int k = 1; k <= 3; ++k) {
    const auto shared = station(beam, g, ip_kept, &kept);
    const auto alone = station(beam, g, ip);
    ASSERT_EQ(shared.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
      EXPECT_EQ(shared[i].ip, alone[i].ip) << k << " " << i;
      EXPECT_EQ(shared[i].s, alone[i].s) << k << " " << i;
      EXPECT_EQ(shared[i].t, alone[i].t) << k << " " << i;
      EXPECT_EQ(shared[i].weight, alone[i].weight) << k << " " << i;
      EXPECT_EQ(shared[i].material, alone[i].material) << k << " " << i;
      EXPECT_EQ(shared[i].is_void, alone[i].is_void) << k << " " << i;
    }
    EXPECT_EQ(alone[1].material, 3);
    EXPECT_EQ(alone[18].is_void, 1);
  }
  EXPECT_EQ(kept.known, ZKBeamSectionCells::kMost);
}

}  // namespace
