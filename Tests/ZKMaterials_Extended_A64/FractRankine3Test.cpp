// The third smeared-crack material: its parameters routed to every component, the
// archive form, and its response at one point of band size 0.1 (SI units): uniaxial
// cracking and softening, the strength reduced by lateral compression before cracking,
// the shear of fixed cracks and the stress check of the fracture-plastic coupling.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine3/ZKFractRankine3.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

typedef zk_test::NoModelTest FractRankine3;
constexpr double kL = 0.1, kE = 3e10, kFt = 3e6;

int set(ZKMaterial& material, const char* name, double value) {
  CString key(name);
  return material.set_parameter(key, value);
}

double get(ZKMaterial& material, const char* name) {
  CString key(name);
  double value = std::nan("");
  EXPECT_EQ(material.get_parameter(key, value), 1) << name;
  return value;
}

FRS2& state_of(ZKMaterPoint& point) { return *dynamic_cast<FRS2*>(static_cast<ZKMaterState*>(point.state)); }

void concrete(ZKGeneralElastIsotropic& m, std::initializer_list<std::pair<const char*, double>> more = {}) {
  for (auto [name, value] : {std::pair<const char*, double>{"E", kE}, {"MU", 0.0}, {"FT", kFt}, {"GF", 100.0}})
    set(m, name, value);
  for (auto [name, value] : more) set(m, name, value);
  m.calculate_elast_stiff();
  m.calculate_elast_compl();
}

RCV step(const ZKMaterial& m, ZKMaterPoint& point, std::initializer_list<double> de) {
  RCV d(6), s(6);
  int i = 1;
  for (double x : de) d(i++) = x;
  m.calculate_response(d, ZKMaterial::UPDATE_STATE, point, s);
  return s;
}

TEST_F(FractRankine3, DefaultsAndNames) {
  FRH3_TN tn;
  FRH3_KB kb;
  FRH3_3D user;
  EXPECT_EQ(std::string(tn.description().GetString()), "Rankine Fracture material 3");
  EXPECT_DOUBLE_EQ(tn.shear_factor, 1.0);
  EXPECT_DOUBLE_EQ(kb.shear_factor, 1.0);
  EXPECT_DOUBLE_EQ(tn.reduction.max_red, 0.2);
  EXPECT_DOUBLE_EQ(kb.shear_law.Vf, 0.01);
  EXPECT_EQ(std::string(FRH3_KB::GetThisClass()->m_lpszClassName), "ZK3DFractRankine3_Kabele");
  EXPECT_EQ(std::string(FRH3_TN::GetThisClass()->m_lpszClassName), "ZK3DFractRankine3_TARNO");
  EXPECT_EQ(std::string(FRH3_3D::GetThisClass()->m_lpszClassName), "ZK3DFractRankine3_wUser");
  EXPECT_EQ(std::string(FR3_User::GetThisClass()->m_lpszClassName), "def_ZK3DFractRankine3_wUser");
}

// Every keyword of every component round trips through the material; a keyword known
// to several components sets each of them.
TEST_F(FractRankine3, EveryKeywordReachesItsComponents) {
  struct Case {
    const char* name;
    double value;
  };
  const Case common[] = {{"FT", 2.5e6},  {"E", 2e10},          {"RATE", 1},      {"SCR", 0.03},
                         {"FC", -40e6}, {"AGG_SIZE", 0.016}, {"MAX_SUBSTEPS", 6}, {"MAX_TENSILE_STRENGTH_RED", 0.3},
                         {"TENSILE_STRENGTH_RED_FUNCTION", 2}, {"SHEAR_FACTOR", 2.0}};
  const Case tarno[] = {{"CHAR_SIZE_SHEAR", 0.05}, {"X_LOC_SHEAR", 0.001}, {"SHEAR_RET_P", 0.01}, {"RESID_COD", 0.2}};
  const Case kabele[] = {{"FIBER_VOLUME_FRACTION", 0.02}, {"FIBER_SHEAR_MODULUS", 5e10}, {"FIBER_E_MODULUS", 1e11},
                         {"FIBER_CROSS_SECTION_FACTOR", 0.8}, {"COD_0", 2e-4},       {"FIBER_DIAMETER", 2e-3},
                         {"X_LOC_TENSION", 1e-4}, {"TENSION_SOFT_HARD_FUNCTION", 3}};
  const Case user[] = {{"SHEAR_STIFF_FUNCTION", 4}, {"CHAR_SIZE_TENSION", 0.04}, {"X_LOC_SHEAR", 0.002}};
  auto run = [](ZKMaterial& m, const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
      EXPECT_EQ(set(m, c->name, c->value), 1) << c->name;
      EXPECT_DOUBLE_EQ(get(m, c->name), c->value) << c->name;
    }
  };
  FRH3_TN tn;
  FRH3_KB kb;
  FRH3_3D us;
  for (ZKMaterial* m : {static_cast<ZKMaterial*>(&tn), static_cast<ZKMaterial*>(&kb), static_cast<ZKMaterial*>(&us)})
    run(*m, std::begin(common), std::end(common));
  run(tn, std::begin(tarno), std::end(tarno));
  run(kb, std::begin(kabele), std::end(kabele));
  run(us, std::begin(user), std::end(user));
  // "FC" set the material's and the reduction's compressive strength.
  EXPECT_DOUBLE_EQ(tn.fc2, -40e6);
  EXPECT_DOUBLE_EQ(tn.reduction.fc, -40e6);
  // Both laws of the user material took their reference size; Kabele's both offsets.
  EXPECT_DOUBLE_EQ(us.tsl.char_size, 0.04);
  EXPECT_DOUBLE_EQ(us.shear_law.char_size, 0.04);
  EXPECT_DOUBLE_EQ(kb.tsl.x_loc, 1e-4);
  EXPECT_DOUBLE_EQ(kb.shear_law.x0, 1e-4);
  // The shear strength function answers its own value, and 0 where the law has none.
  EXPECT_EQ(set(us, "SHEAR_STRENGTH_FUNCTION", 5), 1);
  EXPECT_DOUBLE_EQ(get(us, "SHEAR_STRENGTH_FUNCTION"), 5.0);
  EXPECT_DOUBLE_EQ(get(tn, "SHEAR_STRENGTH_FUNCTION"), 0.0);
  EXPECT_DOUBLE_EQ(get(kb, "SHEAR_STRENGTH_FUNCTION"), 0.0);
  EXPECT_EQ(zk_test::raised_by([&] { set(tn, "MAX_TENSILE_STRENGTH_RED", 2.0); }).number, 503);
}

TEST_F(FractRankine3, ArchiveRoundTrip) {
  zk_test::Bytes bytes;
  {
    FRH3_3D m;
    set(m, "MAX_TENSILE_STRENGTH_RED", 0.35);
    set(m, "FC", -20e6);
    set(m, "SHEAR_STIFF_FUNCTION", 4);
    set(m, "SHEAR_STRENGTH_FUNCTION", 6);
    set(m, "CHAR_SIZE_TENSION", 0.05);
    set(m, "AGG_INTERLOCK", 1);
    bytes = zk_test::store_bytes([&](CArchive& ar) { m.Serialize(ar); });
  }
  FRH3_3D back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_DOUBLE_EQ(back.reduction.max_red, 0.35);
  EXPECT_DOUBLE_EQ(back.reduction.fc, -20e6);
  EXPECT_EQ(back.shear_law.stiffness_function.get_ref_id(), 4);
  EXPECT_EQ(back.shear_law.strength_function.get_ref_id(), 6);
  EXPECT_DOUBLE_EQ(back.shear_law.char_size, 0.05);
  EXPECT_EQ(back.agg_interlock, 1);
}

TEST_F(FractRankine3, UniaxialCrackingAndSoftening) {
  FRH3_TN m;
  concrete(m);
  ZKSimpleMaterPoint point(m, kL);
  EXPECT_NEAR(step(m, point, {0.99 * kFt / kE, 0, 0, 0, 0, 0})(1), 0.99 * kFt, 1e-5 * kFt);
  EXPECT_EQ(state_of(point).status()(1), 1);
  double previous = kFt;
  for (int k = 0; k < 30; ++k) {
    const double s = step(m, point, {2e-5, 0, 0, 0, 0, 0})(1);
    FRS2& st = state_of(point);
    EXPECT_EQ(st.status()(1) & 3, 2) << k;
    EXPECT_LE(s, previous * (1.0 + 1e-9)) << k;
    EXPECT_NEAR(s, m.tsl(st.max_fract_strain()(1), kL), 0.02 * kFt) << k;
    previous = s;
  }
  EXPECT_LT(previous, 0.5 * kFt);
  EXPECT_EQ(state_of(point).status()(2), 1);
}

// Compression of half the compressive strength across the bar: an intact direction
// cracks at 1 - 0.8 x 0.5 = 0.6 of the tensile strength.
TEST_F(FractRankine3, LateralCompressionLowersTheStrengthBeforeCracking) {
  FRH3_TN m;
  concrete(m, {{"FC", -30e6}});
  ZKSimpleMaterPoint point(m, kL);
  step(m, point, {0, -15e6 / kE, 0, 0, 0, 0});
  // Pulled in steps of 2 % of ft: the crack opens at the first step beyond 0.6 ft and
  // carries no more than the reduced strength there.
  double before = 0.0, at = 0.0;
  for (int k = 0; k < 40 && !(state_of(point).status()(1) & 2); ++k) {
    before = at;
    at = step(m, point, {0.02 * kFt / kE, 0, 0, 0, 0, 0})(1);
  }
  ASSERT_EQ(state_of(point).status()(1) & 2, 2);
  EXPECT_LE(before, 0.6 * kFt);
  EXPECT_GT(before, 0.55 * kFt);
  EXPECT_LE(at, 0.6 * kFt);
  // The check of a trial stress applies the same reduction to intact directions.
  FRH3_TN fresh;
  concrete(fresh, {{"FC", -30e6}});
  ZKSimpleMaterPoint other(fresh, kL);
  RCV s(6);
  s(1) = 0.7 * kFt;
  s(2) = -15e6;
  EXPECT_EQ(fresh.check_sigma(s, state_of(other)), 0);
  s(1) = 0.5 * kFt;
  EXPECT_EQ(fresh.check_sigma(s, state_of(other)), 1);
  // Triaxial tension of ft: the line gives 1 + 0.8 x 0.1 = 1.08, so 1.03 ft is admissible
  // and 1.1 ft is not.
  s(1) = 1.03 * kFt;
  s(2) = s(3) = kFt;
  EXPECT_EQ(fresh.check_sigma(s, state_of(other)), 1);
  s(1) = 1.1 * kFt;
  EXPECT_EQ(fresh.check_sigma(s, state_of(other)), 0);
}

// A fixed crack along x sheared in xy: the shear stress stays within the cap, the largest
// tensile strength when the law has no strength of its own.
TEST_F(FractRankine3, FixedCracksCapTheirShearStress) {
  FRH3_TN m;
  concrete(m, {{"FIXED", 1.0}});
  ZKSimpleMaterPoint point(m, kL);
  for (int k = 0; k < 5; ++k) step(m, point, {1e-4, 0, 0, 0, 0, 0});
  ASSERT_EQ(state_of(point).status()(1) & 2, 2);
  double tau = 0.0;
  for (int k = 0; k < 10; ++k) tau = step(m, point, {0, 0, 0, 2e-4, 0, 0})(4);
  EXPECT_GT(std::fabs(tau), 0.0);
  EXPECT_LE(std::fabs(tau), kFt * (1.0 + 1e-9));
  EXPECT_NEAR(std::fabs(state_of(point).transformation()(1, 1)), 1.0, 1e-12);
}

}  // namespace
