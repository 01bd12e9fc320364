// The angular grid of the cached moment-normal force diagrams and the interpolation of
// diagram values over N.
#include <gtest/gtest.h>

#include <cmath>

#include "ZKMaterial/ZKBeamSectionMaterials.h"

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kTol = 1e-12;

TEST(BeamSectionDiagramGridTest, GridAnglesAndWeights) {
  struct Case {
    double alpha_deg, step_deg, lo_deg, hi_deg, key_deg, w_lo, w_hi;
  };
  // Step 3 deg: k = 360/3 = 120 intervals of 3 deg.
  const Case cases[] = {
      {10.0, 3.0, 9.0, 12.0, 12.0, 2.0 / 3.0, 1.0 / 3.0},    // (12 - 10)/3, (10 - 9)/3
      {-10.0, 3.0, -12.0, -9.0, -9.0, 1.0 / 3.0, 2.0 / 3.0}, // floor(-10/3) = -4
      {9.0, 3.0, 9.0, 12.0, 12.0, 1.0, 0.0},                 // on a grid angle
      {179.0, 3.0, 177.0, 180.0, 180.0, 1.0 / 3.0, 2.0 / 3.0},
      // 181 deg: lo 180, hi 183 > 180 is held under 183 - 360 = -177.
      {181.0, 3.0, 180.0, 183.0, -177.0, 2.0 / 3.0, 1.0 / 3.0},
      // Step 7 deg: k = round(51.43) = 51, delta = 360/51; alpha 10 deg: lo = delta, hi = 2 delta.
      {10.0, 7.0, 360.0 / 51.0, 720.0 / 51.0, 720.0 / 51.0, (720.0 / 51.0 - 10.0) / (360.0 / 51.0),
       (10.0 - 360.0 / 51.0) / (360.0 / 51.0)},
      // A step of more than a full turn keeps one interval of 360 deg.
      {10.0, 800.0, 0.0, 360.0, 0.0, 350.0 / 360.0, 10.0 / 360.0},
  };
  for (const Case& c : cases) {
    const ZKBeamBaseMaterial::GridAngles g = ZKBeamBaseMaterial::diagram_grid_angles(c.alpha_deg * kDeg, c.step_deg * kDeg);
    EXPECT_NEAR(g.alpha_lo, c.lo_deg * kDeg, kTol) << c.alpha_deg;
    EXPECT_NEAR(g.alpha_hi, c.hi_deg * kDeg, kTol) << c.alpha_deg;
    EXPECT_NEAR(g.hi_key, c.key_deg * kDeg, kTol) << c.alpha_deg;
    EXPECT_NEAR(g.w_lo, c.w_lo, kTol) << c.alpha_deg;
    EXPECT_NEAR(g.w_hi, c.w_hi, kTol) << c.alpha_deg;
  }
}

TEST(BeamSectionDiagramGridTest, InterpolationOverN) {
  const double n[] = {-300.0, -200.0, -200.0, 0.0};
  const double v[] = {1.0, 2.0, 4.0, 8.0};
  struct Case {
    double N, value;
  };
  const Case cases[] = {
      {-400.0, 1.0},  // below the first: the first value
      {-300.0, 1.0},
      {-250.0, 1.5},  // 1 + (2 - 1) 50/100
      {-200.0, 2.0},  // the first i with N <= N_i is i = 2: its own value
      {-100.0, 6.0},  // between -200 (4) and 0 (8)
      {0.0, 8.0},     // the last value
      {50.0, 8.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ZKBeamBaseMaterial::interpolate_a_c_function(n, v, 4, c.N), c.value, kTol) << c.N;
  // Two equal N at the start of a bracket give the mean of their values.
  const double n2[] = {-300.0, -300.0 + 1e-11, 0.0};
  const double v2[] = {1.0, 3.0, 5.0};
  EXPECT_NEAR(ZKBeamBaseMaterial::interpolate_a_c_function(n2, v2, 3, -300.0 + 5e-12), 2.0, kTol);
  EXPECT_EQ(ZKBeamBaseMaterial::interpolate_a_c_function(n, v, 0, -100.0), 0.0) << "empty lists";
}

}  // namespace
