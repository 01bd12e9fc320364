// The critical buckling lengths of a printed wall: the chart table against the plate
// solver that computed it and against the measured charts it carries, and the
// interpolation in width and stiffness ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "ZKDigitalConcrete/ZKBucklingCharts.h"
#include "WallBuckling.h"
#include "ZKRaised.h"

namespace {

using zk_buckling_charts::Chart;
using zk_buckling_charts::kUnboundedWidth;

// The table is one contiguous array whose length comes back through n. The pointers lead into that
// array and own nothing.
std::vector<const Chart*> all_charts() {
  int n = 0;
  const Chart* c = zk_buckling_charts::charts(n);
  std::vector<const Chart*> v;
  for (int i = 0; i < n; ++i) v.push_back(c + i);
  return v;
}

// The keys are compared exactly, which works because callers pass the same literals as the table.
// Charts of linear curing are stored with gamma 0, and the unbounded ones of exponential curing
// with edges 0. The result is null if no chart matches.
const Chart* find_chart(int curing, int edges, double gamma, double width) {
  for (const Chart* c : all_charts())
    if (c->curing == curing && c->edges == edges && c->gamma == gamma && c->width == width) return c;
  return nullptr;
}

// The value of one chart, linear between its points.
double chart_value(const Chart& c, double ksi) {
  // The index stops at the last but one point, so a ksi beyond the chart extends its last segment,
  // and one before the first point extends the first. A ksi equal to an inner point starts the
  // segment on its right with t = 0. At least two points are needed.
  int i = 0;
  while (i + 2 < c.count && c.points[i + 1][0] <= ksi) ++i;
  const double t = (ksi - c.points[i][0]) / (c.points[i + 1][0] - c.points[i][0]);
  return c.points[i][1] + t * (c.points[i + 1][1] - c.points[i][1]);
}

wall_buckling::WallCase wall(const Chart& c, double ksi) {
  wall_buckling::WallCase w;
  // Side supports have no influence on an unbounded wall, so it is solved with free edges whatever
  // its chart says. Otherwise the edge number is cast directly, so the enumerators must keep the
  // numbering of the charts.
  w.edges = c.width >= kUnboundedWidth ? wall_buckling::Edges::free : static_cast<wall_buckling::Edges>(c.edges);
  w.width = c.width;
  w.ksi = ksi;
  w.exponential = c.curing == 1;
  // The gamma 0 of the linear charts is only a table key and is not passed on to the solver.
  w.gamma = c.curing == 1 ? c.gamma : 1.0;
  w.elements_width = 6;
  return w;
}

TEST(BucklingCharts, CatalogueOfFamiliesAndPoints) {
  // (curing, edges, gamma) -> widths
  std::map<std::tuple<int, int, double>, std::vector<double>> families;
  for (const Chart* c : all_charts()) {
    families[{c->curing, c->edges, c->gamma}].push_back(c->width);
    EXPECT_GE(c->count, 3);
    EXPECT_LE(c->count, zk_buckling_charts::kMaxPoints);
    // Strictly rising ksi also keeps the segment length, by which the interpolation divides, from
    // being zero.
    for (int i = 1; i < c->count; ++i) EXPECT_GT(c->points[i][0], c->points[i - 1][0]) << "ascending ksi";
    for (int i = 0; i < c->count; ++i) {
      EXPECT_GT(c->points[i][1], 1.7);
      EXPECT_LT(c->points[i][1], 31.0);
    }
  }
  const double U = kUnboundedWidth;
  // The families add up to the count checked below: 24 charts of linear curing, 25 simply
  // supported and 33 clamped ones of exponential curing, and 4 unbounded, 86 in all.
  const std::map<std::tuple<int, int, double>, std::vector<double>> expected = {
      {{0, 1, 0.0}, {3, 4, 5, 6, 7, 8, 9, 10, 20, U}},
      {{0, 2, 0.0}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 30, U}},
      {{1, 1, 2.0}, {3, 4, 5, 6, 7, 10, 20}},
      {{1, 1, 5.0}, {3, 4, 5, 6, 7, 8, 9, 10, 20}},
      {{1, 1, 10.0}, {3, 4, 5, 6, 7, 8, 9, 10, 20}},
      {{1, 2, 2.0}, {5, 6, 7, 8, 9, 10, 11, 15, 20}},
      {{1, 2, 5.0}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20}},
      {{1, 2, 10.0}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20}},
      // the unbounded walls of exponential curing, shared by every edge support
      {{1, 0, 1.0}, {U}}, {{1, 0, 2.0}, {U}}, {{1, 0, 5.0}, {U}}, {{1, 0, 10.0}, {U}},
  };
  // Sorting makes the comparison independent of the order of the table, while a chart entered
  // twice would still show as a repeated width.
  for (auto& [key, widths] : families) std::sort(widths.begin(), widths.end());
  EXPECT_EQ(families, expected);
  EXPECT_EQ(all_charts().size(), 86u);
}

// The measured charts against plate theory (nu = 0.3). Free and simply supported walls
// agree within 3 %. The measured clamped charts lie above the converged plate solution
// (their source used a stiffer approximation of the mode), by less than 30 %.
TEST(BucklingCharts, MeasuredChartsAgainstThePlateSolver) {
  struct Measured {
    int curing, edges;
    double gamma, width;
    bool clamped;
  };
  const Measured measured[] = {
      {1, 0, 1.0, kUnboundedWidth, false},
      {1, 1, 2.0, 10.0, false},
      {0, 1, 0.0, kUnboundedWidth, false},
      {1, 2, 2.0, 5.0, true},
      {0, 2, 0.0, 5.0, true},
  };
  for (const Measured& m : measured) {
    const Chart* c = find_chart(m.curing, m.edges, m.gamma, m.width);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < c->count; ++i) {
      const double ksi = c->points[i][0], printed = c->points[i][1];
      const double computed = wall_buckling::critical_length(wall(*c, ksi));
      SCOPED_TRACE(testing::Message() << "curing " << m.curing << " edges " << m.edges << " gamma " << m.gamma
                                      << " width " << m.width << " ksi " << ksi);
      if (m.clamped) {
        // The clamped bound is one-sided: a printed value even slightly below the computed one
        // fails.
        EXPECT_GE(printed, computed);
        EXPECT_LE(printed, 1.3 * computed);
      } else {
        EXPECT_NEAR(printed, computed, 0.03 * computed);
      }
    }
  }
}

// The computed charts are the solver's values (checked at the first, a middle and the
// last point of charts of every kind).
TEST(BucklingCharts, ComputedChartsAreTheSolversValues) {
  const std::tuple<int, int, double, double> picked[] = {
      {0, 1, 0.0, 3.0}, {0, 1, 0.0, 20.0}, {0, 2, 0.0, 30.0}, {0, 2, 0.0, kUnboundedWidth},
      {1, 1, 5.0, 8.0}, {1, 2, 10.0, 6.0}, {1, 0, 5.0, kUnboundedWidth}};
  for (const auto& [curing, edges, gamma, width] : picked) {
    const Chart* c = find_chart(curing, edges, gamma, width);
    ASSERT_NE(c, nullptr) << curing << " " << edges << " " << gamma << " " << width;
    // For a chart of five points these are the indices 0, 2 and 4. The tolerance of 1e-6 is far
    // tighter than the 3 % for measured charts, because these numbers are the solver's own output.
    for (int i : {0, c->count / 2, c->count - 1})
      EXPECT_NEAR(c->points[i][1], wall_buckling::critical_length(wall(*c, c->points[i][0])),
                  1e-6 * c->points[i][1])
          << curing << " " << edges << " " << gamma << " " << width << " point " << i;
  }
}

// Plate theory: the uniform wall with free edges is Greenhill's column (7.837^(1/3)); a
// clamped edge is stiffer than a simply supported one, a wider wall less stiff.
TEST(BucklingCharts, PlateSolverLimits) {
  // The same case is changed step by step below, so every result depends on the assignments before
  // it. The edges have to be set back to simply supported before the width grows to 8, or the
  // comparison with simple6 would mix two effects.
  wall_buckling::WallCase w;
  EXPECT_NEAR(wall_buckling::critical_length(w), std::cbrt(7.83735), 1e-4);
  w.edges = wall_buckling::Edges::simply_supported;
  w.width = 6.0;
  const double simple6 = wall_buckling::critical_length(w);
  w.edges = wall_buckling::Edges::clamped;
  EXPECT_GT(wall_buckling::critical_length(w), simple6);
  w.edges = wall_buckling::Edges::simply_supported;
  w.width = 8.0;
  EXPECT_LT(wall_buckling::critical_length(w), simple6);
  // However wide the wall, its supported edges still help, so it stays above the free-edge limit
  // of about 1.986.
  EXPECT_GT(wall_buckling::critical_length(w), std::cbrt(7.83735));
}

TEST(BucklingCharts, InterpolationInWidthAndStiffnessRatio) {
  using namespace zk_buckling_charts;
  const double ksi = 0.01;
  // ASSERT_NE cannot be used in a lambda that returns a value, so a missing chart is recorded as a
  // failure and 0 is returned instead of following the null pointer.
  auto chart = [&](int curing, int edges, double gamma, double width) {
    const Chart* c = find_chart(curing, edges, gamma, width);
    EXPECT_NE(c, nullptr);
    return c != nullptr ? chart_value(*c, ksi) : 0.0;
  };
  // The polynomial through all given points, written out here as an independent reference. At x =
  // 3 with points 2, 5 and 10 the weights are 0.5833, 0.4667 and -0.05, which add up to 1.
  auto lagrange = [](double x, std::vector<double> xs, std::vector<double> ys) {
    double sum = 0.0;
    for (size_t i = 0; i < xs.size(); ++i) {
      double l = 1.0;
      for (size_t j = 0; j < xs.size(); ++j)
        if (j != i) l *= (x - xs[j]) / (xs[i] - xs[j]);
      sum += l * ys[i];
    }
    return sum;
  };
  // Linear curing.
  EXPECT_DOUBLE_EQ(linear_curing(0, 5.0, 0.0), 1.98635);
  // Free edges follow a closed formula instead of a chart, here about 2.561. The width plays no
  // part: at ksi 0 only the constant 1.98635 is left.
  EXPECT_DOUBLE_EQ(linear_curing(0, 7.0, 0.5), 0.996 * std::pow(0.5, 0.793) + 1.98635);
  EXPECT_DOUBLE_EQ(linear_curing(2, kUnboundedWidth, 0.5), linear_curing(0, 3.0, 0.5));
  // Between two charts the width is interpolated linearly; 4.5 lies halfway, so both count one
  // half.
  EXPECT_NEAR(linear_curing(1, 4.5, ksi), 0.5 * (chart(0, 1, 0, 4) + chart(0, 1, 0, 5)), 1e-12);
  EXPECT_NEAR(linear_curing(1, 4.0, ksi), chart(0, 1, 0, 4), 1e-12);
  // Below the narrowest chart the cubic through the four narrowest widths is continued downwards.
  EXPECT_NEAR(linear_curing(1, 2.5, ksi),
              lagrange(2.5, {3, 4, 5, 6}, {chart(0, 1, 0, 3), chart(0, 1, 0, 4), chart(0, 1, 0, 5), chart(0, 1, 0, 6)}),
              1e-9);
  // Between the width 20 and the unbounded wall the value of the chart for 20 is held, without
  // blending towards the unbounded one.
  EXPECT_NEAR(linear_curing(1, 25.0, ksi), chart(0, 1, 0, 20), 1e-12);
  // A negative ksi raises a negative number to a fractional power, which gives NaN and no error.
  EXPECT_TRUE(std::isnan(linear_curing(0, 1.0, -0.1)));
  // Exponential curing.
  for (double g : {2.0, 5.0, 10.0}) {
    EXPECT_NEAR(exponential_curing(1, 3.5, ksi, g), 0.5 * (chart(1, 1, g, 3) + chart(1, 1, g, 4)), 1e-9) << g;
    // The clamped family of gamma 2 has no chart for 12, so its neighbours 11 and 15 are used with
    // the weight (12 - 11) / (15 - 11) = 0.25. The other two families have that width themselves.
    EXPECT_NEAR(exponential_curing(2, 12.0, ksi, g),
                g == 2.0 ? chart(1, 2, 2, 11) + 0.25 * (chart(1, 2, 2, 15) - chart(1, 2, 2, 11)) : chart(1, 2, g, 12),
                1e-9)
        << g;
  }
  // The width is settled first, within each gamma, and only then the stiffness ratio. For gamma 2
  // the neighbours of 8.5 are 7 and 10, for the others 8 and 9; it is the midpoint each time. The
  // parabola through the three results then gives gamma 3.
  const double l2 = 0.5 * (chart(1, 1, 2, 7) + chart(1, 1, 2, 10));
  const double l5 = 0.5 * (chart(1, 1, 5, 8) + chart(1, 1, 5, 9));
  const double l10 = 0.5 * (chart(1, 1, 10, 8) + chart(1, 1, 10, 9));
  EXPECT_NEAR(exponential_curing(1, 8.5, ksi, 3.0), lagrange(3.0, {2, 5, 10}, {l2, l5, l10}), 1e-9);
  // Free edges and unbounded walls: the cubic through the four free-edge charts.
  EXPECT_NEAR(exponential_curing(0, 5.0, 0.5, 1.0), chart_value(*find_chart(1, 0, 1.0, kUnboundedWidth), 0.5),
              1e-12);
  const double f[4] = {chart_value(*find_chart(1, 0, 1.0, kUnboundedWidth), 0.3),
                       chart_value(*find_chart(1, 0, 2.0, kUnboundedWidth), 0.3),
                       chart_value(*find_chart(1, 0, 5.0, kUnboundedWidth), 0.3),
                       chart_value(*find_chart(1, 0, 10.0, kUnboundedWidth), 0.3)};
  EXPECT_NEAR(exponential_curing(0, 1.0, 0.3, 4.0), lagrange(4.0, {1, 2, 5, 10}, {f[0], f[1], f[2], f[3]}), 1e-9);
  // A width this large counts as unbounded, so the simply supported edges no longer matter and the
  // free-edge value comes back exactly.
  EXPECT_DOUBLE_EQ(exponential_curing(1, 1e21, 0.3, 4.0), exponential_curing(0, 1.0, 0.3, 4.0));
  // Beyond a chart's last point: its last segment extended.
  const Chart* narrow = find_chart(0, 1, 0.0, 3.0);
  const double x1 = narrow->points[narrow->count - 2][0], x2 = narrow->points[narrow->count - 1][0];
  const double y1 = narrow->points[narrow->count - 2][1], y2 = narrow->points[narrow->count - 1][1];
  // Stepping 0.1 past the last ksi adds 0.1 times the slope of the last segment to the last value.
  EXPECT_NEAR(linear_curing(1, 3.0, x2 + 0.1), y2 + (y2 - y1) / (x2 - x1) * 0.1, 1e-9);
}

TEST(BucklingCharts, UnknownEdgeSupportIsAnAssertion) {
  // Valid edge numbers are 0 to 2; these are the nearest ones outside, and both curing functions
  // must refuse them.
  for (int edges : {-1, 3}) {
    EXPECT_EQ(zk_test::raised_by([&] { zk_buckling_charts::linear_curing(edges, 5.0, 0.1); }).number, 303);
    EXPECT_EQ(zk_test::raised_by([&] { zk_buckling_charts::exponential_curing(edges, 5.0, 0.1, 2.0); }).number, 303);
  }
}

}  // namespace
