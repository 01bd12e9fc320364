// The shear-stiffness laws of cracked planes (Kabele, Vevoro, user functions) and the
// tensile-strength reduction under lateral compression: the values at the laws' example
// points, their keywords, refused values and archive forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKShearStiffLaw.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKTensStrengthRedLaw.h"
#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

typedef zk_test::NoModelTest ShearAndStrengthLaw;
constexpr double kTol = 2.220446049250313e-13;

TEST_F(ShearAndStrengthLaw, StrengthReductionFallsLinearlyWithCompression) {
  TSRF law;  // fc -3e7, max_red 0.2
  struct Case {
    double s, factor;
  } cases[] = {
      {0.0, 1.0},
      {-15e6, 0.6},
      {-30e6, 0.2},
      {-37.5e6, 0.001},  // 1 - 0.8 x 1.25 = 0, kept at 0.001
      {10e6, 1.0 + 0.8 / 3.0},  // the line continues into tension
  };
  for (const Case& c : cases) EXPECT_NEAR(law(c.s), c.factor, 1e-12) << c.s;
  CString red = "MAX_TENSILE_STRENGTH_RED";
  double one = 1.0;
  EXPECT_EQ(law.set_parameter(red, one), 1);
  // Without a reduction the factor is 1 for every stress.
  for (const Case& c : cases) EXPECT_NEAR(law(c.s), 1.0, 1e-12) << c.s;
}

TEST_F(ShearAndStrengthLaw, StrengthReductionKeywords) {
  TSRF law;
  struct Case {
    const char* name;
    double value;
    int error;  // 0: accepted and read back
  } cases[] = {
      {"FC", -40e6, 0},   {"r_c", -35e6, 0}, {"MAX_TENSILE_STRENGTH_RED", 0.4, 0},
      {"FC", 0.0, 503},   {"FC", 5.0, 503},  {"MAX_TENSILE_STRENGTH_RED", 1.5, 503},
      {"TENSILE_STRENGTH_RED_FUNCTION", 0.0, 504}, {"TENSILE_STRENGTH_RED_FUNCTION", 3.0, 0},
  };
  for (const Case& c : cases) {
    CString name = c.name;
    double v = c.value;
    if (c.error != 0) {
      double before = 0.0;
      law.get_parameter(name, before);
      EXPECT_EQ(zk_test::raised_by([&] { law.set_parameter(name, v); }).number, c.error) << c.name;
      double after = 0.0;
      law.get_parameter(name, after);
      EXPECT_EQ(after, before) << c.name;
      continue;
    }
    EXPECT_EQ(law.set_parameter(name, v), 1) << c.name;
    double back = 0.0;
    EXPECT_EQ(law.get_parameter(name, back), 1);
    EXPECT_EQ(back, c.value) << c.name;
  }
  CString other = "GF";
  double v = 1.0;
  EXPECT_EQ(law.set_parameter(other, v), 0);
  EXPECT_EQ(law.get_parameter(other, v), 0);
  // The base assignment copies nothing; the law's own copies all three fields.
  TSRF copy;
  static_cast<TSRL&>(copy) = static_cast<const TSRL&>(law);
  EXPECT_EQ(copy.max_red, 0.2);
  copy = law;
  EXPECT_EQ(copy.max_red, 0.4);
  EXPECT_EQ(copy.fc, -35e6);
  EXPECT_EQ(copy.function_id.get_ref_id(), 3);
  // The archive holds the function and fc; max_red is the material's.
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { law.Serialize(ar); });
  TSRF back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.fc, -35e6);
  EXPECT_EQ(back.function_id.get_ref_id(), 3);
  EXPECT_EQ(back.max_red, 0.2);
}

// g 1e4, sizes 0.1 and 0.2; Kabele's terms by hand.
TEST_F(ShearAndStrengthLaw, KabeleRetention) {
  KSS law(0.02, 8e4, 2e5, 1.0, 1e-4, 0.0, 1e-3);
  const double g = 1e4, la = 0.1, lb = 0.2;
  // Uncracked: every term is g / 1e20 or g / (1e20 l).
  const double intact = 1.0 / (1.0 + g / (1e20 * la) + g / (1e20 * lb) + 2.0 * g / 1e20);
  EXPECT_DOUBLE_EQ(law(0.0, 0.0, la, lb, g), intact);
  // One open crack: w = 5e-4 x 0.1 = 5e-5 of w0 = 1e-4.
  const double e = 5e-4, w = e * la, c = 0.02 * 8e4;
  const double n = (0.5 - 0.5 * w / 1e-4) * 0.02 * 8e4, d = w * (1.0 + 4.0 * 8e4 * w * w / (3.0 * 2e5 * 1e-6));
  const double expected = 1.0 / (1.0 + g / (n / d * la) + g / (1e20 * lb) + g / (c / (2.0 * e)) + g / 1e20);
  EXPECT_NEAR(law(e, 0.0, la, lb, g), expected, 1e-12 * expected);
  // At or beyond the limit opening the bridge is gone.
  EXPECT_LT(law(1e-3, 0.0, la, lb, g), 1e-9);
  EXPECT_EQ(law.strength(1e-3, 0.0, la, lb), -1.0);
}

TEST_F(ShearAndStrengthLaw, VevoroRetention) {
  KoSS law(0.01, 0.02, 0.0);
  const double q = 0.01 - 0.005;
  EXPECT_EQ(law(0.0, 0.0, 0.1, 0.1, 1.0), 1.0);
  // Strain 0.002 over 0.04: stretched by 0.04 / 0.02.
  const double e = 0.002 * 2.0;
  const double expected = std::log(1000.0 * e / (7.0 + 333.0 * q)) / (167.0 * q - 10.0);
  EXPECT_NEAR(law(0.001, 0.002, 0.03, 0.04, 1.0), std::clamp(expected, kTol, 1.0), 1e-12);
  // More reinforcement than 0.02 counts as 0.02.
  KoSS capped(0.05, 0.02, 0.0), at_cap(0.02, 0.02, 0.0);
  EXPECT_EQ(capped(0.01, 0.0, 0.02, 0.02, 1.0), at_cap(0.01, 0.0, 0.02, 0.02, 1.0));
  EXPECT_EQ(law(-0.01, -0.02, 0.02, 0.02, 1.0), kTol);
}

TEST_F(ShearAndStrengthLaw, ShearLawKeywordsRoundTripAndRefusals) {
  KSS kss;
  KoSS koss;
  SSF ssf;
  struct Case {
    const char* name;
    double value;
    int error;
  } kss_cases[] = {{"FIBER_VOLUME_FRACTION", 0.03, 0}, {"fiber_shear_modulus", 5e10, 0},
                   {"FIBER_E_MODULUS", 0.0, 0},        {"FIBER_CROSS_SECTION_FACTOR", 0.5, 0},
                   {"COD_0", 2e-4, 0},                 {"X_LOC_TENSION", 1e-4, 0},
                   {"FIBER_DIAMETER", 2e-3, 0},        {"FIBER_VOLUME_FRACTION", 0.0, 503},
                   {"FIBER_DIAMETER", -1.0, 503},      {"COD_0", -1.0, 503}},
    koss_cases[] = {{"CHAR_SIZE_SHEAR", 0.05, 0}, {"X_LOC_SHEAR", 0.001, 0}, {"SHEAR_RET_P", 0.01, 0},
                    {"CHAR_SIZE_SHEAR", 0.0, 503}, {"SHEAR_RET_P", -0.1, 503}},
    ssf_cases[] = {{"SHEAR_STIFF_FUNCTION", 4.0, 0},    {"CHAR_SIZE_TENSION", 0.1, 0},
                   {"X_LOC_SHEAR", 0.002, 0},           {"SHEAR_STRENGTH_FUNCTION", 7.0, 0},
                   {"SHEAR_STIFF_FUNCTION", 0.0, 504},  {"SHEAR_STRENGTH_FUNCTION", -2.0, 504},
                   {"CHAR_SIZE_TENSION", 0.0, 503}};
  auto run = [](auto& law, const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
      CString name = c->name;
      double v = c->value;
      if (c->error != 0) {
        EXPECT_EQ(zk_test::raised_by([&] { law.set_parameter(name, v); }).number, c->error) << c->name;
        continue;
      }
      EXPECT_EQ(law.set_parameter(name, v), 1) << c->name;
      double back = -1.0;
      EXPECT_EQ(law.get_parameter(name, back), 1) << c->name;
      EXPECT_EQ(back, c->value) << c->name;
    }
    CString other = "FT";
    double v = 1.0;
    EXPECT_EQ(law.set_parameter(other, v), 0);
    EXPECT_EQ(law.get_parameter(other, v), 0);
  };
  run(kss, std::begin(kss_cases), std::end(kss_cases));
  run(koss, std::begin(koss_cases), std::end(koss_cases));
  run(ssf, std::begin(ssf_cases), std::end(ssf_cases));
  // Each asks its own function for its value.
  CString stiff = "SHEAR_STIFF_FUNCTION", strength = "SHEAR_STRENGTH_FUNCTION";
  double a = 0.0, b = 0.0;
  ssf.get_parameter(stiff, a);
  ssf.get_parameter(strength, b);
  EXPECT_EQ(a, 4.0);
  EXPECT_EQ(b, 7.0);
  // No strength function: the smallest factor, not a negative one.
  SSF bare;
  EXPECT_EQ(bare.strength(0.01, 0.0, 0.1, 0.1), kTol);
}

TEST_F(ShearAndStrengthLaw, ShearLawArchives) {
  KSS kss(0.02, 8e4, 2e5, 0.7, 1e-4, 1e-5, 1e-3);
  KoSS koss(0.01, 0.03, 0.001);
  SSF ssf(5, 0.04, 0.002);
  KSS kss_back;
  KoSS koss_back;
  SSF ssf_back;
  zk_test::load_bytes(zk_test::store_bytes([&](CArchive& ar) { kss.Serialize(ar); }),
                      [&](CArchive& ar) { kss_back.Serialize(ar); });
  zk_test::load_bytes(zk_test::store_bytes([&](CArchive& ar) { koss.Serialize(ar); }),
                      [&](CArchive& ar) { koss_back.Serialize(ar); });
  zk_test::load_bytes(zk_test::store_bytes([&](CArchive& ar) { ssf.Serialize(ar); }),
                      [&](CArchive& ar) { ssf_back.Serialize(ar); });
  EXPECT_EQ(kss_back.kappa, 0.7);
  EXPECT_EQ(kss_back.x0, 1e-5);
  EXPECT_EQ(kss_back.df, 1e-3);
  EXPECT_EQ(koss_back.p, 0.01);
  EXPECT_EQ(koss_back.char_size, 0.03);
  EXPECT_EQ(koss_back.x_loc, 0.001);
  EXPECT_EQ(ssf_back.stiffness_function.get_ref_id(), 5);
  EXPECT_EQ(ssf_back.char_size, 0.04);
  // KoSS stores p first: the bytes after the schema-free start are p, L_ref, x_s.
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { koss.Serialize(ar); });
  ASSERT_EQ(bytes.size(), 24u);
  double first;
  std::memcpy(&first, bytes.data(), 8);
  EXPECT_EQ(first, 0.01);
}

// The law takes its function only from the second place of the model's functions on: a
// reference to the function in the first place keeps the linear law, 0.6 at s = fc / 2;
// one to the function in the second place gives that function's constant.
class StrengthReductionFunction : public StructuresInputTest {};

TEST_F(StrengthReductionFunction, OnlyAFunctionPastTheFirstPlaceIsTaken) {
  ASSERT_EQ(run("TASK DIMENSION 2\n"
                "FUNCTION ID 7 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES 0.9 0.9\n"
                "FUNCTION ID 3 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES 0.5 0.5\n")
                .number,
            -1);
  ASSERT_EQ(model->functions.GetSize(), 2);
  struct Case {
    int user_id;
    double constant;
  };
  std::vector<int> places;
  for (const Case& c : {Case{7, 0.9}, Case{3, 0.5}}) {
    const TSRF law(c.user_id, -3e7, 0.2);
    const int place = static_cast<int>(law.function_id);
    places.push_back(place);
    EXPECT_NEAR(law(-15e6), place > 1 ? c.constant : 0.6, 1e-12) << "function " << c.user_id << " at " << place;
  }
  std::sort(places.begin(), places.end());
  EXPECT_EQ(places, (std::vector<int>{1, 2}));
}

}  // namespace
