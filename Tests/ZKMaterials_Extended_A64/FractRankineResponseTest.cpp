// The smeared-crack response at one point of band size 0.1 under prescribed strain
// paths: cracking at the strength, softening along the law over the band, secant
// unloading, closing under compression, rotating crack directions, trial calls that
// leave the state alone, and the secant stiffness of intact and cracked points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

typedef zk_test::NoModelTest FractRankineResponse;
constexpr double kL = 0.1;

FRS& state_of(ZKMaterPoint& point) { return *dynamic_cast<FRS*>(static_cast<ZKMaterState*>(point.state)); }

void concrete(FR_Hordijk& m, double nu = 0.0) {
  for (auto [name, value] : {std::pair<const char*, double>{"E", 30000.0}, {"MU", nu}, {"FT", 3.0}, {"GF", 1e-4}})
    m.set_parameter(name, value);
  m.calculate_elast_stiff();
  m.calculate_elast_compl();
}

// Strain increment (xx, yy, zz, xy, yz, xz) committed; the stress.
RCV step(const ZKMaterial& m, ZKMaterPoint& point, std::initializer_list<double> de,
         ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
  RCV d(6), s(6);
  int i = 1;
  for (double x : de) d(i++) = x;
  m.calculate_response(d, flag, point, s);
  return s;
}

TEST_F(FractRankineResponse, CracksAtTheStrengthAndSoftensAlongTheLaw) {
  FR_Hordijk m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  // Elastic (nu 0: sigma = E eps) to just below the strength.
  EXPECT_NEAR(step(m, point, {9.9e-5, 0, 0, 0, 0, 0})(1), 2.97, 1e-5);
  EXPECT_EQ(state_of(point).status()(1), 1.0);
  double previous = 3.0;
  for (int k = 0; k < 40; ++k) {
    const double s = step(m, point, {5e-6, 0, 0, 0, 0, 0})(1);
    FRS& st = state_of(point);
    EXPECT_EQ(st.status()(1), 2.0);
    EXPECT_LE(s, previous + 1e-9);
    // The stress is the law's at the opening of the band.
    EXPECT_NEAR(s, m.tsl(kL * st.max_fract_strain()(1)), 0.02 * 3.0) << k;
    // The strength lags the last correction of the crack step.
    EXPECT_NEAR(st.strength()(1), m.tsl(kL * st.max_fract_strain()(1)), 1e-4 * 3.0) << k;
    previous = s;
  }
  FRS& st = state_of(point);
  EXPECT_EQ(st.status()(2), 1.0);
  EXPECT_EQ(st.status()(3), 1.0);
  // One crack along x in the record, opening L e_f.
  ZKCrackAttr& cracks = st.crack_attributes();
  ASSERT_EQ(cracks.number_of_cracks, 1);
  EXPECT_NEAR(std::fabs(cracks.at(1, 1)), 1.0, 1e-12);
  EXPECT_NEAR(cracks.at(1, 4), kL / 2.0, 1e-15);
  EXPECT_NEAR(cracks.at(1, 5), kL * st.fracture_strain()(1), 1e-12);
}

TEST_F(FractRankineResponse, UnloadsOnTheSecantClosesAndReopens) {
  FR_Hordijk m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  step(m, point, {1e-4, 0, 0, 0, 0, 0});
  double s = 0.0;
  for (int k = 0; k < 20; ++k) s = step(m, point, {1e-5, 0, 0, 0, 0, 0})(1);
  const double e = 3e-4, strength = state_of(point).strength()(1);
  // Half the strain: half the stress on the secant to the origin.
  const double half = step(m, point, {-e / 2.0, 0, 0, 0, 0, 0})(1);
  EXPECT_NEAR(half, s / 2.0, 1e-3 * s);
  EXPECT_DOUBLE_EQ(state_of(point).strength()(1), strength);
  // Closed: the stiffness of the intact material, once the step that crossed zero
  // (with the average secant over the sign change) is behind.
  const double crossing = step(m, point, {-e, 0, 0, 0, 0, 0})(1);
  EXPECT_LT(crossing, 0.0);
  EXPECT_NEAR(step(m, point, {0, 0, 0, 0, 0, 0})(1), -30000.0 * e / 2.0, 1e-3);
  // Back to the largest strain: on the same secant, no new softening.
  EXPECT_GT(step(m, point, {1.5 * e, 0, 0, 0, 0, 0})(1), 0.0);
  EXPECT_NEAR(step(m, point, {0, 0, 0, 0, 0, 0})(1), s, 1e-3 * s);
  EXPECT_DOUBLE_EQ(state_of(point).strength()(1), strength);
}

TEST_F(FractRankineResponse, TrialCallsLeaveTheStateAlone) {
  FR_Hordijk m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  const RCV trial = step(m, point, {2e-4, 0, 0, 0, 0, 0}, ZKMaterial::TRIAL_STATE);
  EXPECT_LT(trial(1), 3.0);
  FRS& st = state_of(point);
  EXPECT_EQ(st.status()(1), 1.0);
  EXPECT_EQ(st.eps()(1), 0.0);
  EXPECT_EQ(st.max_fract_strain()(1), 1e-10);  // as the reset left it
  EXPECT_NEAR(step(m, point, {2e-4, 0, 0, 0, 0, 0})(1), trial(1), 1e-12);
}

TEST_F(FractRankineResponse, CracksFollowThePrincipalStrain) {
  FR_Hordijk m;
  concrete(m, 0.2);
  ZKSimpleMaterPoint point(m, kL);
  // Pure shear: principal directions at 45 degrees in the xy plane.
  for (int k = 0; k < 10; ++k) step(m, point, {0, 0, 0, 5e-5, 0, 0});
  FRS& st = state_of(point);
  EXPECT_EQ(st.status()(1), 2.0);
  EXPECT_NEAR(std::fabs(st.transformation()(1, 1)), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(std::fabs(st.transformation()(1, 2)), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(st.transformation()(1, 3), 0.0, 1e-12);
}

TEST_F(FractRankineResponse, SecantStiffnessOfIntactAndCrackedPoints) {
  FR_Hordijk m;
  concrete(m, 0.2);
  // Fixed cracks without shear retention: the reset gives the shear cracking moduli
  // ft 1e10 times the shear factor 0, so even the intact point has no shear stiffness;
  // its normal block is the elastic one.
  for (auto [name, value] : {std::pair<const char*, double>{"FIXED", 1.0}, {"SHEAR_FACTOR", 0.0}})
    m.set_parameter(name, value);
  ZKSimpleMaterPoint point(m, kL);
  RM K(6, 6);
  m.secant_stiff(point, K);
  const RM& D = m.get_elast_stiff();
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      EXPECT_NEAR(K(i, j), i <= 3 && j <= 3 ? D(i, j) : 0.0, 1e-5 * D(1, 1)) << i << " " << j;
  for (int k = 0; k < 20; ++k) step(m, point, {2e-5, 0, 0, 0, 0, 0});
  m.secant_stiff(point, K);
  EXPECT_GT(K(1, 1), 0.0);
  EXPECT_LT(K(1, 1), 0.5 * D(1, 1));
  EXPECT_NEAR(K(2, 2), D(2, 2), 0.1 * D(2, 2));
}

// A cracked point's state written and read back keeps its history; a stored item
// position beyond the state's items is refused instead of being followed.
TEST_F(FractRankineResponse, StateArchiveRoundTripAndBoundedPositions) {
  FR_Hordijk m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  for (int k = 0; k < 15; ++k) step(m, point, {2e-5, 0, 0, 0, 0, 0});
  FRS& st = state_of(point);
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { st.Serialize(ar); });
  std::unique_ptr<ZKMaterState> fresh(m.create_state());
  zk_test::load_bytes(bytes, [&](CArchive& ar) { fresh->Serialize(ar); });
  FRS& back = *dynamic_cast<FRS*>(fresh.get());
  EXPECT_EQ(back.status()(1), 2.0);
  EXPECT_DOUBLE_EQ(back.max_fract_strain()(1), st.max_fract_strain()(1));
  EXPECT_DOUBLE_EQ(back.strength()(1), st.strength()(1));
  EXPECT_EQ(back.crack_attributes().number_of_cracks, 1);
  // The last field stored is the position of the crack record.
  ASSERT_GE(bytes.size(), 4u);
  bytes[bytes.size() - 4] = 99;
  std::unique_ptr<ZKMaterState> bad(m.create_state());
  EXPECT_EQ(zk_test::raised_by([&] { zk_test::load_bytes(bytes, [&](CArchive& ar) { bad->Serialize(ar); }); }).number,
            303);
}

}  // namespace
