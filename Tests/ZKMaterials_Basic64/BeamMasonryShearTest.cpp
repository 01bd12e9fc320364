// Shear resistance of a masonry pier by building code, and its compressed area, against
// hand calculations.
#include <gtest/gtest.h>

#include <cmath>

#include "../ZKFEModel64/GeometryKindsTestFixture.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"

namespace {

constexpr double kRel = 1e-12;  // relative tolerance of the hand values

class BeamMasonryShearTest : public GeometryKindsTest {
 protected:
  void SetUp() override {
    GeometryKindsTest::SetUp();
    m.F_VK0 = 100.0;
    m.R_RATIO = 1.0;
    m.COEFF_F_VK = 0.4;
    m.F_VLT = 1500.0;
    m.F_VLT_COEFF = 0.5;
    m.GAMMA_M = 2.0;
    m.LAMBDA = 0.8;
    m.F_B = -5000.0;
    m.COEFF_LAMBDA_C = 0.2;
    m.V_RSC = 5.0;
    in.V = 50.0;
    in.N = -300.0;
    in.N_limit = 1000.0;
    in.Md = 150.0;
    in.Mu = 400.0;
    in.M = 200.0;
    in.b1 = 0.3;
    in.b2 = 2.0;
    in.A_c = 0.2;
    in.f_yd_mean = 400000.0;
    in.length = 3.0;
    in.f_d = -3000.0;
  }
  ZKBeamGeometry* pier(const char* bars = "") {
    std::string text = "GEOMETRY ID 1 TYPE \"Beam\" WIDTH 0.3 HEIGHT 2.0 DIR_Z 1 ";
    text += bars;
    text += "\n";
    return read_one<ZKBeamGeometry>(text);
  }
  static void near(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, kRel * std::max(1.0, std::fabs(expected))) << what;
  }
  ZKBeamMasonryMaterial m;
  ZKBeamMasonryMaterial::ShearInput in;
};

// Pier 0.3 x 2.0 (b1 = WIDTH = 0.3 across, b2 = 2.0 along), N = -300, lambda = 0.8.
TEST_F(BeamMasonryShearTest, CompressedArea) {
  ZKBeamGeometry* g = pier();
  ASSERT_NE(g, nullptr);
  struct Case {
    double N, M, f_d, area;
    const char* why;
  };
  const Case cases[] = {
      // e = 150/300 = 0.5, L_e = min(3 (1 - 0.5), 2) = 1.5; L_b = 300/(3000 0.8 0.3) = 0.4167 -> 1.5 0.3
      {-300.0, 150.0, -3000.0, 0.45, "linear distribution governs"},
      // e = 200/300, L_e = 3 (1 - 2/3) = 1; L_b = 0.4167 -> 1.0 0.3
      {-300.0, 200.0, -3000.0, 0.3, "linear distribution, larger eccentricity"},
      // e = 0.9 > 1 - 1e-10? no: L_e = 3 (0.1) = 0.3; L_b = 300/(300 0.8 0.3) = 4.17 -> capped at b2 = 2
      {-300.0, 270.0, -300.0, 0.6, "stress block longer than the section"},
      // M = 0: e = 0, L_e = min(3, 2) = 2 -> 0.6
      {-300.0, 0.0, -3000.0, 0.6, "no moment"},
      // e = 1.2 beyond L/2: L_e = 0; L_b = 0.4167 -> 0.125
      {-300.0, 360.0, -3000.0, 300.0 / 720.0 * 0.3, "only the stress block"},
      {0.0, 100.0, -3000.0, 0.0, "no compression"},
      {50.0, 100.0, -3000.0, 0.0, "tension"},
  };
  for (const Case& c : cases) {
    double A_b = -1.0;
    near(m.calculate_shear_area(g, 0.3, 2.0, c.N, c.M, A_b, c.f_d), c.area, c.why);
    EXPECT_EQ(A_b, 0.0) << c.why;
  }
}

// Bars at relative z -0.9 (area 0.001) and +0.9 (area 0.002); with the relative range
// [-1, 1] they sit at z = -0.9 and +0.9 and have global areas a 0.3 2.0 / 4 = 1.5e-4, 3e-4.
TEST_F(BeamMasonryShearTest, BarsInTheCompressedPart) {
  ZKBeamGeometry* g = pier(
      "BARS NUMBER 2 MATERIAL 3 BAR_AREA 0.001 BAR_LOCAL_Y 0 BAR_LOCAL_Z -0.9 "
      "MATERIAL 3 BAR_AREA 0.002 BAR_LOCAL_Y 0 BAR_LOCAL_Z 0.9");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->number_of_bars(), 2);
  double A_b = 0.0;
  // L_c = 1.5 >= b1: u = 1.5; M > 0: zone [-1, 0.5] holds the first bar.
  near(m.calculate_shear_area(g, 0.3, 2.0, -300.0, 150.0, A_b, -3000.0), 0.45, "positive moment");
  near(A_b, 1.5e-4, "positive moment bars");
  // M < 0: zone [1 - 1.5, 1] = [-0.5, 1] holds the second.
  near(m.calculate_shear_area(g, 0.3, 2.0, -300.0, -150.0, A_b, -3000.0), 0.45, "negative moment");
  near(A_b, 3e-4, "negative moment bars");
  // b1 = HEIGHT, b2 = WIDTH: the zone runs along y, both bars at y = 0; L_c = min(.., 0.3).
  m.calculate_shear_area(g, 2.0, 0.3, -300.0, 10.0, A_b, -3000.0);
  near(A_b, 4.5e-4, "zone across the width holds both");

  // Codes with bars. Code 0: A becomes b1 b2 = 0.6, no dowel term:
  // f_vk = 100 + 0.4 300/0.6 = 300, f_vlt = 1500 + 0.5 500 = 1750, V = min/2 0.6 = 90.
  in.building_code = 0;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 90.0, "code 0 with bars");
  // Code 2: A = 0.45 (M_s = min(150, 200) = 150), f_v = (100 + 0.4 300/0.45)/2 = 183.33,
  // dowel V_d = 0.2 A_b f_yd = 0.2 1.5e-4 400000 = 12: V = 82.5 + 12.
  in.building_code = 2;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 94.5, "code 2 with bars");
}

// The same pier without bars, each building code. Common: N_s = N = -300 (|N| < N'),
// Md' = min(150, 400) = 150, M_s = min(150, 200) = 150, A = max(0.45, A_c 0.2) = 0.45.
TEST_F(BeamMasonryShearTest, PierShearByBuildingCode) {
  ZKBeamGeometry* g = pier();
  ASSERT_NE(g, nullptr);
  // Codes 0-2: f_vk = 100 + 0.4 300/0.45 = 366.67, f_vlt = 1500 + 0.5 666.67 = 1833.3,
  // f_v = 366.67/2 = 183.33, V = 183.33 0.45 = 82.5.
  for (int code : {0, 1, 2}) {
    in.building_code = code;
    near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 82.5, "codes 0-2");
  }
  // Dowel term with A_sc = 0.001: k = 0 under codes 0/1, 0.2 under 2: 0.2 0.001 400000 = 80.
  in.A_sc = 0.001;
  in.building_code = 1;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 82.5, "code 1 has no dowel term");
  in.building_code = 2;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 162.5, "code 2 dowel term");
  in.A_sc = 0.0;
  // A given F_VD replaces the derivation: 150 0.45 = 67.5.
  m.F_VD = 150.0;
  in.building_code = 0;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 67.5, "given f_vd");
  m.F_VD = 0.0;

  // Code 3 without pushover: t_w = 0.3, l_w = 2, sigma = -300/0.45 = -666.67,
  // V_1 = f_v A = 82.5; f_bt = 0.035 (-5000) = -175,
  // f_vi = -0.22 f_bt sqrt(5 sigma/f_bt + 1)/2 = 38.5 sqrt(20.0476)/2 = 86.1910426513877,
  // beta = 1 3/2 = 1.5, V_2 = 2 0.3/1.5 f_vi = 34.47641706055508; + V_RSC 5 (N < 0).
  in.building_code = 3;
  const double f_vi = 38.5 * std::sqrt(5.0 * (300.0 / 0.45) / 175.0 + 1.0) / 2.0;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 0.4 * f_vi + 5.0, "code 3");
  // Pushover active, F_VD_I = 500 (V_2 = 0.4 500 = 200), f_d = -1000:
  // sigma = -300/(2 0.3) = -500, f_v0 = 100/2 = 50, sigma/f_d = 0.5,
  // V_1 = 50 0.3 max(2 (0.5 2.35 - 1), 0) + 0.4 300 = 5.25 + 120 = 125.25; + 5.
  in.pushover_active = true;
  in.f_d = -1000.0;
  m.F_VD_I = 500.0;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 130.25, "code 3 pushover");
  // LAMBDA exactly 0.75: c = 2.667: 15 2 (1.3335 - 1) + 120 = 130.005; + 5.
  m.LAMBDA = 0.75;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 135.005, "code 3 lambda 0.75");
  m.LAMBDA = 0.8;
  // Confined: N_s = -300 - 0.8 50 3/2 = -360, sigma = -600, sigma/f_d = 0.6:
  // V_1 = 15 2 (0.6 2.35 - 1) + 0.4 360 = 12.3 + 144 = 156.3; + 5.
  m.IS_CONFINED = 1;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 161.3, "code 3 confined");
}

TEST_F(BeamMasonryShearTest, TensionGivesNoCompressionIncrease) {
  ZKBeamGeometry* g = pier();
  ASSERT_NE(g, nullptr);
  // N = +100: area 0, A = A_c = 0.2, N_s = 0: f_v = 100/2 = 50, V = 10.
  in.N = 100.0;
  in.building_code = 0;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 10.0, "code 0 tension");
  // Code 3: sigma = 0, V_1 = 10; f_vi = 0.22 175 1/2 = 19.25, V_2 = 0.4 19.25 = 7.7; no V_RSC.
  in.building_code = 3;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 7.7, "code 3 tension");
}

// Default F_B = 0 (f_bt = 0) and f_d = 0 would divide by zero in the code-3 formulas.
TEST_F(BeamMasonryShearTest, CodeThreeWithoutUnitOrCompressiveStrengthStaysFinite) {
  ZKBeamGeometry* g = pier();
  ASSERT_NE(g, nullptr);
  m.F_B = 0.0;
  in.building_code = 3;
  // No second formula: V = V_1 = 82.5, + 5.
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 87.5, "f_bt = 0");
  // Pushover with f_d = 0: the f_d term gives nothing, V_1 = 0.4 300 = 120, + 5.
  in.pushover_active = true;
  in.f_d = 0.0;
  near(m.calculate_shear_from_solid_and_long_reinforcement(g, in), 125.0, "f_d = 0");
  // Tension beyond the unit strength: 5 sigma/f_bt + 1 < 0 gives f_vi = 0, not NaN.
  m.F_B = -5000.0;
  in.pushover_active = false;
  in.N = 1000.0;
  in.N_limit = 2000.0;
  const double v = m.calculate_shear_from_solid_and_long_reinforcement(g, in);
  EXPECT_FALSE(std::isnan(v));
}

}  // namespace
