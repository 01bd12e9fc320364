// The drift-limit check of the masonry members: which drift bits come back and which
// end forces and ultimate components are zeroed.
#include <gtest/gtest.h>

#include <cmath>

#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"

namespace {

constexpr unsigned int bit(int n) { return 1u << (n - 1); }

RCV vector_of(int n, double value) {
  RCV v(n);
  for (int i = 1; i <= n; ++i) v(i) = value;
  return v;
}

// Length 3; second-node displacement of u(8) - u(2) = 3 theta gives psi_y = theta.
TEST(BeamSectionDriftTest, ChordRotation) {
  RCV d1 = vector_of(12, 0.0), d2 = vector_of(12, 0.0);
  d1(8) = 0.010;
  d2(8) = 0.005;  // the two vectors are summed: u(8) = 0.015, psi_y = 0.005
  EXPECT_NEAR(ZKBeamBaseMaterial::chord_rotation_drift(d1, d2, 3.0), 0.005, 1e-15);
  // Rotations: theta_y = max(|-0.003 - 0.005|, |0 - 0.005|) = 0.008 (a rotation about z
  // is +dv/dx: the chord less the tangent); u(9) - u(3) = 0.009: psi_z = 0.003, theta_z =
  // max(|0.003 + 0.001|, |0.003|) = 0.004 (about y is -dw/dx); theta = sqrt(0.008^2 + 0.004^2).
  d1(6) = -0.003;
  d1(9) = 0.009;
  d1(5) = 0.001;
  EXPECT_NEAR(ZKBeamBaseMaterial::chord_rotation_drift(d1, d2, 3.0), std::sqrt(8e-5), 1e-15);
  // The member deformations give the same value twice, with or without a geometry.
  const ZKBeamMasonryMaterial m;
  double flexural = 0.0, shear = 0.0;
  m.calculate_flexural_and_shear_deformations(d1, d2, 3.0, nullptr, flexural, shear);
  EXPECT_NEAR(flexural, std::sqrt(8e-5), 1e-15);
  EXPECT_EQ(flexural, shear);
}

// A member that turns with its chord, by rigid rotation or with the matching end
// rotations of either plane, has no chord rotation left.
TEST(BeamSectionDriftTest, EndsTurningWithTheChordGiveNone) {
  const double L = 3.0, a = 0.01;
  RCV d1 = vector_of(12, 0.0), d2 = vector_of(12, 0.0);
  d1(8) = a * L;   // v rises: the tangent dv/dx = a is a rotation +a about z
  d1(6) = d1(12) = a;
  d1(9) = -a * L;  // w falls: -dw/dx = a is a rotation +a about y
  d1(5) = d1(11) = a;
  EXPECT_NEAR(ZKBeamBaseMaterial::chord_rotation_drift(d1, d2, L), 0.0, 1e-15);
}

TEST(BeamSectionDriftTest, DriftBitsAndZeroedForces) {
  const ZKBeamMasonryMaterial m;  // shear limit 0.004, flexural limit 0.008
  struct Case {
    double theta;
    unsigned int status, history, expected;
    const char* why;
  };
  const Case cases[] = {
      {0.005, bit(2), 0, bit(13), "shear at the first end beyond the shear limit"},
      {0.005, bit(9), 0, bit(15), "shear at the second end"},
      {0.005, bit(5) | bit(11), 0, 0, "bending below the flexural limit"},
      {0.010, bit(5) | bit(12), 0, bit(14) | bit(16), "bending beyond the flexural limit"},
      {0.010, bit(3) | bit(6) | bit(8) | bit(11), 0, bit(13) | bit(14) | bit(15) | bit(16), "all four"},
      {0.010, bit(1) | bit(17) | bit(19), 0, 0, "the drift alone fails nothing"},
      {0.0, 0, bit(15), bit(15), "a drift bit of an earlier call"},
      {0.0, 0, bit(2), 0, "history keeps only drift bits"},
      {0.003, bit(2), 0, 0, "below both limits"},
  };
  for (const Case& c : cases) {
    RCV d1 = vector_of(12, 0.0), d2 = vector_of(12, 0.0);
    d1(8) = 3.0 * c.theta;
    RCV forces(12);
    for (int i = 1; i <= 12; ++i) forces(i) = 10.0 * i;
    RCV first = vector_of(6, 7.0), second = vector_of(6, 8.0);
    const unsigned int r = m.drift_limits(d1, d2, 3.0, forces, &first, &second, c.status, c.history);
    EXPECT_EQ(r, c.expected) << c.why;
    for (int i = 1; i <= 12; ++i) {
      const bool shear_or_bending = i != 1 && i != 4 && i != 7 && i != 10;
      EXPECT_EQ(forces(i), r && shear_or_bending ? 0.0 : 10.0 * i) << c.why << " force " << i;
    }
    for (int i = 1; i <= 6; ++i) {
      const bool zeroed = r && i != 1 && i != 4;
      EXPECT_EQ(first(i), zeroed ? 0.0 : 7.0) << c.why << " first " << i;
      EXPECT_EQ(second(i), zeroed ? 0.0 : 8.0) << c.why << " second " << i;
    }
  }
}

}  // namespace

namespace {

// Length 3; a relative displacement of 0.03 is a drift of 0.01, 0.018 one of 0.006.
TEST(BeamSectionDriftTest, SingleDriftLimitsAlongTheForceDirection) {
  const ZKBeamMasonryMaterial m;  // flexural limit 0.008, shear limit 0.004
  ZKBeamGeometry wide, high;
  wide.width = 0.5;
  wide.height = 0.3;
  high.width = 0.3;
  high.height = 0.5;
  struct Case {
    bool flexural;
    ZKBeamGeometry* geometry;
    int force_a, force_b;   // components given -10 and +10 (0: none)
    int displacement;       // component of the second node given the displacement
    double relative;
    unsigned int expected;
    const char* why;
  };
  const unsigned int flex = bit(14) | bit(16), shear = bit(13) | bit(15);
  const Case cases[] = {
      // Mean My: alpha = 0, w = u(3), u(9).
      {true, &high, 5, 11, 9, 0.03, flex, "My with z displacement beyond 0.008"},
      {true, &high, 5, 11, 9, 0.018, 0, "drift 0.006 below 0.008"},
      {true, &high, 5, 11, 8, 0.03, 0, "My does not read the y displacement"},
      // Mean Mz: alpha = pi/2, w = -u(2), -u(8).
      {true, &high, 6, 12, 8, 0.03, flex, "Mz with y displacement"},
      // No moments: alpha = pi/2 for a wide section, 0 otherwise.
      {true, &wide, 0, 0, 8, 0.03, flex, "wide section without moments reads y"},
      {true, &high, 0, 0, 8, 0.03, 0, "high section without moments reads z"},
      // Mean Vy: alpha = 0, w = u(2), u(8); limit 0.004.
      {false, &high, 2, 8, 8, 0.018, shear, "Vy with y displacement beyond 0.004"},
      {false, &high, 2, 8, 8, 0.009, 0, "drift 0.003 below 0.004"},
      {false, &high, 3, 9, 9, 0.018, shear, "Vz with z displacement"},
      {false, &wide, 0, 0, 8, 0.018, shear, "wide section without shears reads y"},
      {false, &high, 0, 0, 9, 0.018, shear, "high section without shears reads z"},
  };
  for (const Case& c : cases) {
    RCV d1 = vector_of(12, 0.0), d2 = vector_of(12, 0.0);
    d2(c.displacement) = c.relative;
    RCV f = vector_of(12, 0.0);
    if (c.force_a) f(c.force_a) = -10.0, f(c.force_b) = 10.0;
    f(1) = 100.0;
    RCV first = vector_of(6, 7.0), second = vector_of(6, 8.0);
    const unsigned int r = c.flexural ? m.check_flexural_drift(d1, d2, 3.0, c.geometry, f, &first, &second)
                                      : m.check_shear_drift(d1, d2, 3.0, c.geometry, f, &first, &second);
    EXPECT_EQ(r, c.expected) << c.why;
    EXPECT_EQ(f(1), 100.0) << c.why;
    if (r && c.force_a) EXPECT_EQ(f(c.force_b), 0.0) << c.why;
    const int kept = c.flexural ? 2 : 5, zeroed = c.flexural ? 5 : 2;
    EXPECT_EQ(first(kept), 7.0) << c.why;
    EXPECT_EQ(first(zeroed), r ? 0.0 : 7.0) << c.why;
    EXPECT_EQ(second(zeroed + 1), r ? 0.0 : 8.0) << c.why;
  }
}

}  // namespace
