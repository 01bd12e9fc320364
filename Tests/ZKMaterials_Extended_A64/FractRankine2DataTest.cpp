// The second smeared-crack material's data: its own keywords beside the first material's
// and the law's, the checks, changes during the analysis, copies through the object
// factory, its state with rate factors and the archive form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine2.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;
// Drives the material through its keyword interface and compares the answers with the public
// fields behind it. The two helpers wrap set_parameter and get_parameter, where 1 means that the
// keyword was known and 0 that it was not. Each case builds its own materials, so no setting
// passes from one case to the next. The copy and archive cases set values on one object and look
// for them in a second.
typedef zk_test::NoModelTest FractRankine2Data;

int set(ZKMaterial& material, const char* name, double value) {
  CString key(name);
  return material.set_parameter(key, value);
}

// NaN equals nothing, itself included, so a keyword that leaves the value untouched fails the
// caller's comparison.
double get(ZKMaterial& material, const char* name) {
  CString key(name);
  double value = std::nan("");
  EXPECT_EQ(material.get_parameter(key, value), 1) << name;
  return value;
}

TEST_F(FractRankine2Data, DefaultsAndEveryKeywordRoundTrips) {
  FRH2_3D m;
  EXPECT_EQ(std::string(m.description().GetString()), "Rankine Fracture material 2");
  EXPECT_EQ(m.rate, 0);
  EXPECT_DOUBLE_EQ(m.cr1, 0.0085);
  EXPECT_DOUBLE_EQ(m.scr, 0.02);
  EXPECT_DOUBLE_EQ(m.fc2, -3e7);
  EXPECT_EQ(m.substeps_per_ft, 3);
  EXPECT_EQ(m.max_substeps, 10);
  const struct {
    const char* name;
    double value;
  } cases[] = {{"RATE", 1},         {"CR2", 2e-6},          {"SCR", 0.03},          {"VISCOSITY", 5e9},
               {"AGG_INTERLOCK", 1}, {"AGG_SIZE", 0.016},   {"FC", -40e6},          {"f_c", -41e6},
               {"RC", -42e6},       {"R_C", -43e6},         {"LIMIT_TAU_CRACK", 1}, {"SUBSTEPS_PER_FT", 5},
               {"MAX_SUBSTEPS", 20}, {"FT", 2.5e6},         {"GF", 90.0},           {"UNLOAD", 0.2}};
  // Each value is read back before the next keyword is set, so a later spelling such as R_C may
  // overwrite what FC stored.
  for (const auto& c : cases) {
    EXPECT_EQ(set(m, c.name, c.value), 1) << c.name;
    EXPECT_DOUBLE_EQ(get(m, c.name), c.value) << c.name;
  }
  EXPECT_EQ(set(m, "NO_SUCH_KEYWORD", 1.0), 0);
}

TEST_F(FractRankine2Data, SwitchesAndIgnoredValues) {
  FRH2_3D m;
  // The aggregate size alone turns the interlock on; switching it off keeps the size.
  set(m, "AGG_SIZE", 0.032);
  EXPECT_EQ(m.agg_interlock, 1);
  set(m, "AGG_INTERLOCK", 0);
  EXPECT_EQ(m.agg_interlock, 0);
  EXPECT_DOUBLE_EQ(m.agg_size, 0.032);
  // Sub-step counts that are not positive are accepted and ignored; fractions truncate.
  EXPECT_EQ(set(m, "SUBSTEPS_PER_FT", 0), 1);
  // The 1 says that the keyword was recognised, not that its value was taken; the fields show
  // that.
  EXPECT_EQ(set(m, "MAX_SUBSTEPS", -1), 1);
  EXPECT_EQ(m.substeps_per_ft, 3);
  EXPECT_EQ(m.max_substeps, 10);
  set(m, "SUBSTEPS_PER_FT", 2.9);
  EXPECT_EQ(m.substeps_per_ft, 2);
  // The reference rate cannot be set.
  EXPECT_EQ(set(m, "CR1", 0.5), 0);
  EXPECT_DOUBLE_EQ(m.cr1, 0.0085);
  set(m, "RATE", 2);
  // A value of 2 leaves the switch at its default of 0.
  EXPECT_EQ(m.rate, 0);
}

TEST_F(FractRankine2Data, IllegalValuesAreRefusedAfterBeingStored) {
  const struct {
    const char* name;
    double value;
    int error;
  } cases[] = {{"CR2", -1.0, 503}, {"SCR", 0.0, 503}, {"VISCOSITY", -5.0, 503},
               {"AGG_SIZE", 0.0, 503}, {"FC", 30.0, 501}, {"RC", 0.0, 501}};
  // A new material for each row keeps a refused value from reaching the next. FC of 30 raises 501
  // and still reads back as 30, so whoever catches the error holds a material with an illegal
  // value.
  for (const auto& c : cases) {
    FRH2_3D m;
    EXPECT_EQ(raised_by([&] { set(m, c.name, c.value); }).number, c.error) << c.name;
    EXPECT_DOUBLE_EQ(get(m, c.name), c.value) << c.name;
  }
}

TEST_F(FractRankine2Data, ParametersChangeDuringTheAnalysis) {
  FRH2_3D m;
  CString e("E"), ft("FT"), none("NO_SUCH_KEYWORD");
  double v = 2e10;
  EXPECT_EQ(m.change_parameter(e, v), 1);
  // No recalculation is requested here, so the new modulus has to reach the stiffness through
  // change_parameter or the getter. The shear term is E / (2 (1 + MU)): 2e10 / 2.6, about 7.69e9.
  EXPECT_DOUBLE_EQ(m.get_elast_stiff()(4, 4), 2e10 / (2.0 * 1.3));
  v = 2e6;
  EXPECT_EQ(m.change_parameter(ft, v), 1);
  EXPECT_DOUBLE_EQ(m.ft, 2e6);
  v = 1.0;
  EXPECT_EQ(m.change_parameter(none, v), 0);
}

TEST_F(FractRankine2Data, CopiesThroughTheFactoryAndStatesWithRateFactors) {
  FRH2_3D m;
  set(m, "AGG_SIZE", 0.025);
  set(m, "RATE", 1);
  set(m, "MAX_SUBSTEPS", 7);
  set(m, "FC", -35e6);
  std::unique_ptr<ZKObject> copy(m.get_copy_constructor_ptr()(m));
  auto& c = *dynamic_cast<FRH2_3D*>(copy.get());
  EXPECT_DOUBLE_EQ(c.agg_size, 0.025);
  EXPECT_EQ(c.rate, 1);
  EXPECT_EQ(c.max_substeps, 7);
  EXPECT_DOUBLE_EQ(c.fc2, -35e6);
  std::unique_ptr<ZKMaterState> state(m.create_state());
  auto* s = dynamic_cast<FRS2*>(state.get());
  ASSERT_NE(s, nullptr);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(s->rate_factors()(i), 1.0);
  // 1 marks an intact direction; cracking sets the bit of value 2.
  EXPECT_EQ(s->status()(1), 1);
  // MFC writes this name with an object stored by pointer and finds the class by it on loading, so
  // changing it affects stored files.
  EXPECT_EQ(std::string(FRH2_3D::GetThisClass()->m_lpszClassName), "ZK3DFractRankine2_wHordijk");
  EXPECT_EQ(std::string(FR2_Hordijk::GetThisClass()->m_lpszClassName), "def_ZK3DFractRankine2_wHordijk");
}

TEST_F(FractRankine2Data, FibreMaterialByItsName) {
  FRH2_FRC m;
  EXPECT_EQ(std::string(FRH2_FRC::GetThisClass()->m_lpszClassName), "ZK3DFractRankine2_FRC");
  EXPECT_EQ(std::string(m.description().GetString()), "Rankine Fracture material 2");
  EXPECT_DOUBLE_EQ(get(m, "G_FF"), 10000.0);
  EXPECT_DOUBLE_EQ(get(m, "W_FF"), 0.07);
  EXPECT_EQ(raised_by([&] { set(m, "W_FF", 0.0); }).number, 503);
}

TEST_F(FractRankine2Data, ArchiveRoundTrip) {
  zk_test::Bytes bytes;
  {
    // The source is destroyed before loading starts, so the bytes alone carry the values across.
    FRH2_3D m;
    set(m, "RATE", 1);
    set(m, "CR2", 3e-6);
    set(m, "SCR", 0.05);
    set(m, "VISCOSITY", 2e9);
    set(m, "AGG_SIZE", 0.01);
    set(m, "FC", -25e6);
    set(m, "LIMIT_TAU_CRACK", 1);
    set(m, "SUBSTEPS_PER_FT", 4);
    set(m, "MAX_SUBSTEPS", 12);
    set(m, "FT", 2.2e6);
    bytes = zk_test::store_bytes([&](CArchive& ar) { m.Serialize(ar); });
  }
  FRH2_3D back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.rate, 1);
  EXPECT_DOUBLE_EQ(back.cr2, 3e-6);
  EXPECT_DOUBLE_EQ(back.scr, 0.05);
  EXPECT_DOUBLE_EQ(back.viscosity, 2e9);
  // AGG_INTERLOCK was not set above: this is the switch that AGG_SIZE turned on.
  EXPECT_EQ(back.agg_interlock, 1);
  EXPECT_DOUBLE_EQ(back.agg_size, 0.01);
  EXPECT_DOUBLE_EQ(back.fc2, -25e6);
  EXPECT_EQ(back.limit_tau_crack, 1);
  EXPECT_EQ(back.substeps_per_ft, 4);
  EXPECT_EQ(back.max_substeps, 12);
  EXPECT_DOUBLE_EQ(back.ft, 2.2e6);
}

}  // namespace
