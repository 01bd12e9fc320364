// The smeared-crack material's data: defaults, every keyword through set_parameter and
// get_parameter, the checks that refuse illegal values, copies and the archive form with
// its older schemas.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;
// Exercises the first material through the same pair of keyword helpers, with the softening law
// tsl as a second holder of data inside it. A strength given by keyword is stored and checked by
// the material first and passed to the law afterwards, so the two copies agree only when the value
// was legal. Further cases follow the values through the copy constructor and through an archive
// into a fresh object.
typedef zk_test::NoModelTest FractRankineData;

int set(ZKMaterial& material, const char* name, double value) {
  CString key(name);
  return material.set_parameter(key, value);
}

// Starting from NaN makes an unanswered keyword fail the comparison that follows.
double get(ZKMaterial& material, const char* name) {
  CString key(name);
  double value = std::nan("");
  EXPECT_EQ(material.get_parameter(key, value), 1) << name;
  return value;
}

TEST_F(FractRankineData, DefaultsOfTheConcreteMaterial) {
  FR_Hordijk m;
  EXPECT_DOUBLE_EQ(m.E, 3e10);
  EXPECT_DOUBLE_EQ(m.mu, 0.3);
  EXPECT_DOUBLE_EQ(m.ft, 3e6);
  EXPECT_DOUBLE_EQ(m.tsl.ft, 3e6);
  EXPECT_DOUBLE_EQ(m.tsl.gf, 100.0);
  EXPECT_DOUBLE_EQ(m.shear_factor, 20.0);
  EXPECT_EQ(m.radial_cracks, 1);
  EXPECT_EQ(m.fixed_on, 0);
  EXPECT_NE(m.properties & 0x100u, 0u);
  EXPECT_EQ(std::string(m.description().GetString()), "Rankine-fracture materials");
}

TEST_F(FractRankineData, EveryKeywordRoundTrips) {
  const struct {
    const char* name;
    double value;
  } cases[] = {{"FT", 2.5e6},          {"f_t", 2.6e6},        {"RT", 2.7e6},         {"R_T", 2.8e6},
               {"FIXED", 0.4},         {"RADIAL_CRACKS", 3},  {"Z_CRACKS", 4},       {"RC_CU", 30e6},
               {"FC_CU", 31e6},        {"SHEAR_FACTOR", 10},  {"SHEAR", 11},         {"TENSION_STIFF", 0.1},
               {"TENSION_STIFFENING", 0.2}, {"TSTIFF", 0.3}, {"TSTIFFENING", 0.35}, {"CRACK_SPACING", 0.05},
               {"CRACK_SPACING_MIN", 0.01}, {"UNLOAD", 0.5}, {"UNLOADING", 0.6},    {"GF", 120.0},
               {"G_F", 130.0},         {"E", 2e10},           {"MU", 0.2}};
  FR_Hordijk m;
  // One material takes the whole table, so the order of the rows counts: R_T is the last strength
  // keyword, which is why 2.8e6 remains afterwards.
  for (const auto& c : cases) {
    EXPECT_EQ(set(m, c.name, c.value), 1) << c.name;
    EXPECT_DOUBLE_EQ(get(m, c.name), c.value) << c.name;
  }
  // "FT" reaches the law's copy of the strength as well.
  EXPECT_DOUBLE_EQ(m.tsl.ft, 2.8e6);
  // No row names this flag; setting FIXED to 0.4 raised it.
  EXPECT_EQ(m.fixed_on, 1);
  EXPECT_EQ(set(m, "NO_SUCH_KEYWORD", 1.0), 0);

  FR_FRC fibre;
  for (const char* name : {"G_FF", "GFF", "W_FF", "WFF"}) {
    EXPECT_EQ(set(fibre, name, 0.03), 1) << name;
    EXPECT_DOUBLE_EQ(get(fibre, name), 0.03) << name;
  }
  FR_Hordijk2 second;
  EXPECT_EQ(set(second, "RESID_COD", 0.2), 1);
  EXPECT_DOUBLE_EQ(get(second, "RESID_COD"), 0.2);
}

TEST_F(FractRankineData, IllegalValuesAreRefusedAfterBeingStored) {
  const struct {
    const char* name;
    double value;
  } cases[] = {{"FT", 0.0},    {"FT", -1.0},           {"FC_CU", -30.0}, {"SHEAR_FACTOR", -1.0},
               {"TSTIFF", -0.1}, {"CRACK_SPACING", -0.1}, {"CRACK_SPACING_MIN", -0.1}, {"UNLOAD", 1.0},
               {"UNLOAD", -0.1}};
  for (const auto& c : cases) {
    // A fresh material for each row, because a refused value stays stored.
    FR_Hordijk m;
    EXPECT_EQ(raised_by([&] { set(m, c.name, c.value); }).number, 503) << c.name << " " << c.value;
    // The law, asked last, never saw a strength the material refused.
    const bool strength = std::string(c.name) == "FT";
    // The keyword FT does not answer from m.ft, so the field is read directly. After FT of -1 the
    // field holds -1 while get_parameter still gives the law's 3e6.
    EXPECT_DOUBLE_EQ(strength ? m.ft : get(m, c.name), c.value) << c.name;
    if (strength) EXPECT_DOUBLE_EQ(get(m, "FT"), 3e6);
  }
  FR_Hordijk m;
  // The upper bound is exclusive: 0.99 passes, while 1.0 is refused above.
  EXPECT_EQ(set(m, "UNLOAD", 0.99), 1);
  EXPECT_EQ(set(m, "CRACK_SPACING_MIN", 0.05), 1);
  EXPECT_EQ(set(m, "RADIAL_CRACKS", 2.9), 1);
  EXPECT_EQ(m.radial_cracks, 2);
  EXPECT_EQ(set(m, "FIXED", 0.0), 1);
  // The flag records that FIXED was given, not its size, so a value of 0 leaves it on.
  EXPECT_EQ(m.fixed_on, 1);
}

TEST_F(FractRankineData, ParametersCannotChangeDuringTheAnalysis) {
  FR_Hordijk m;
  CString ft("FT");
  double v = 1e6;
  // FT is a known keyword, yet the answer is 0 and the strength stays; the second material accepts
  // the same change.
  EXPECT_EQ(m.change_parameter(ft, v), 0);
  EXPECT_DOUBLE_EQ(m.ft, 3e6);
}

TEST_F(FractRankineData, CopiesCarryAllButTheCompressiveStrength) {
  FR_Hordijk m;
  set(m, "FC_CU", 30.0);
  set(m, "FT", 2e6);
  set(m, "FIXED", 0.5);
  set(m, "UNLOAD", 0.3);
  set(m, "GF", 80.0);
  m.crack_attr_ip_id = 7;
  const FR_Hordijk copy(m);
  EXPECT_DOUBLE_EQ(copy.ft, 2e6);
  EXPECT_DOUBLE_EQ(copy.tsl.gf, 80.0);
  EXPECT_DOUBLE_EQ(copy.fixed, 0.5);
  EXPECT_EQ(copy.fixed_on, 1);
  EXPECT_DOUBLE_EQ(copy.unload, 0.3);
  // FC_CU was 30 on the source, so a copy that needs this strength must be given it again.
  EXPECT_DOUBLE_EQ(copy.fc, 0.0);
  // The source's 7 is not taken over; the copy starts at -1.
  EXPECT_EQ(copy.crack_attr_ip_id, -1);
}

TEST_F(FractRankineData, ArchiveRoundTrip) {
  zk_test::Bytes bytes;
  {
    FR_FRC m;
    set(m, "FT", 2e6);
    set(m, "FIXED", 1.0);
    set(m, "RADIAL_CRACKS", 4);
    set(m, "SHEAR_FACTOR", 5);
    set(m, "TSTIFF", 0.1);
    set(m, "CRACK_SPACING", 0.2);
    set(m, "CRACK_SPACING_MIN", 0.05);
    set(m, "UNLOAD", 0.4);
    set(m, "WFF", 0.02);
    // Serialize is called directly on both sides, so the loading object must already have the type
    // that was stored.
    bytes = zk_test::store_bytes([&](CArchive& ar) { m.Serialize(ar); });
  }
  // A new object holds defaults, so a strength missing from the archive would show as 3e6 instead
  // of 2e6.
  FR_FRC back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_DOUBLE_EQ(back.ft, 2e6);
  EXPECT_EQ(back.fixed_on, 1);
  EXPECT_EQ(back.radial_cracks, 4);
  EXPECT_DOUBLE_EQ(back.shear_factor, 5.0);
  EXPECT_DOUBLE_EQ(back.tension_stiff, 0.1);
  EXPECT_DOUBLE_EQ(back.crack_spacing, 0.2);
  EXPECT_DOUBLE_EQ(back.crack_spacing_min, 0.05);
  EXPECT_DOUBLE_EQ(back.unload, 0.4);
  // The last value belongs to the fibre law, which shows that the law's data travel along with the
  // material's own.
  EXPECT_DOUBLE_EQ(back.tsl.wff, 0.02);
}

}  // namespace
