// The colour scale between its fixed values and the band boundaries built from it.
#include <gtest/gtest.h>

#include <vector>

#include "ZKPostProcess/ZKPostProcess.h"

namespace {

AB_UM<double, double> reals(const std::vector<double>& v) {
  AB_UM<double, double> a;
  for (double x : v) a.AddF(x);
  return a;
}

AB_UM<int, int> marks(const std::vector<int>& v) {
  AB_UM<int, int> a;
  for (int x : v) a.AddF(x);
  return a;
}

std::vector<double> values_of(const AB_UM<double, double>& a) {
  std::vector<double> v;
  for (int i = 1; i <= a.GetSize(); ++i) v.push_back(a(i));
  return v;
}

TEST(ScaleInterpolation, FreeInnerValuesAreSpacedEvenlyAndSplitIntoBands) {
  struct Case {
    std::vector<double> values;
    std::vector<int> fixed;
    int subdivisions;
    std::vector<double> scale, levels;
  } cases[] = {
      // The limits only: evenly spaced, two levels per interval.
      {{0, 0, 0, 0, 10}, {0, 0, 0, 0, 0}, 2, {0, 2.5, 5, 7.5, 10}, {0, 1.25, 2.5, 3.75, 5, 6.25, 7.5, 8.75, 10}},
      // A fixed inner value splits the spacing: 0..2 in two steps, 2..10 in two.
      {{0, 0, 2, 0, 10}, {0, 0, 1, 0, 0}, 1, {0, 1, 2, 6, 10}, {0, 1, 2, 6, 10}},
      // An upper end below a fixed value repeats the fixed value.
      {{0, 0, 4, 0, 1}, {0, 0, 1, 0, 0}, 1, {0, 2, 4, 4, 4}, {0, 2, 4, 4, 4}},
      // A fixed upper end stays, whatever lies below it.
      {{0, 0, 4, 0, 1}, {0, 0, 0, 0, 1}, 1, {0, 0.25, 0.5, 0.75, 1}, {0, 0.25, 0.5, 0.75, 1}},
      // A fixed inner value below a free start takes the start down to it.
      {{5, 0, 2, 0, 10}, {0, 0, 1, 0, 0}, 1, {2, 2, 2, 6, 10}, {2, 2, 2, 6, 10}},
      // Two fixed inner values: each stretch spaced evenly, the fixed points kept.
      {{0, 3, 0, 9, 12}, {0, 1, 0, 1, 0}, 1, {0, 3, 6, 9, 12}, {0, 3, 6, 9, 12}},
  };
  for (const Case& c : cases) {
    AB_UM<double, double> v = reals(c.values), levels;
    ASSERT_EQ(interpolate_scale_values(v, marks(c.fixed), c.subdivisions, &levels), 1);
    const std::vector<double> got = values_of(v), got_levels = values_of(levels);
    ASSERT_EQ(got.size(), c.scale.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.scale[i], 1e-12) << i;
    ASSERT_EQ(got_levels.size(), c.levels.size());
    for (size_t i = 0; i < got_levels.size(); ++i) EXPECT_NEAR(got_levels[i], c.levels[i], 1e-12) << i;
  }
}

TEST(ScaleInterpolation, DescendingFixedValuesLeaveTheScaleAsItWas) {
  AB_UM<double, double> v = reals({0, 5, 3, 0, 10}), levels = reals({7});
  EXPECT_EQ(interpolate_scale_values(v, marks({0, 1, 1, 0, 0}), 2, &levels), 0);
  EXPECT_EQ(values_of(v), (std::vector<double>{0, 5, 3, 0, 10}));
  EXPECT_EQ(values_of(levels), (std::vector<double>{7}));
}

}  // namespace
