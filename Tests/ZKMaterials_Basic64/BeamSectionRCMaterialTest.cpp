// The reinforced-concrete section material: keywords, items, archive schemas and the
// chord-rotation capacity factor of its drift limits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../ZKFEModel64/GeometryKindsTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"

namespace {

class BeamSectionRCMaterialTest : public GeometryKindsTest {
 protected:
  void define(int ref, ZKMaterial* material) {
    SId<int, int, ZKMaterial> id;
    const int found = id.get_id(ref, 0);
    if (found > 0) id.attach_id(found);
    else id.set_ref_id(ref, -found);
    const int p = std::abs(static_cast<int>(id));
    if (p > model->materials.GetSize()) model->materials.SetSize(p, -1);
    material->id = id;
    model->materials(p) = material;
  }
  static int set(ZKMaterial& m, const char* k, double v) { return m.set_parameter(k, v); }
};

TEST_F(BeamSectionRCMaterialTest, KeywordsItemsAndSynonyms) {
  model->units[ZK_UNITS_STRESS].name = "kPa";
  model->units[ZK_UNITS_LENGTH].name = "m";
  ZKBeamRCMaterial m;
  EXPECT_EQ(m.description(), "Beam Elastic Isotropic Material Data For RC");
  EXPECT_EQ(m.number_of_items(), 35);
  EXPECT_DOUBLE_EQ(m.STIRRUPS_K_I, 0.15);
  EXPECT_DOUBLE_EQ(m.EPS_CU, -0.0035);
  struct Case {
    const char* keyword;
    int item;
    const char* label;
    const char* unit;
  };
  const Case cases[] = {
      {"F_CD", 8, "f_cd", "kPa"},          {"f_ctd", 11, "f_ctd_outp", "kPa"},   {"EPS_C", 13, "eps_c", "None"},
      {"F_CTK", 19, "f_ctk_outp", "kPa"},  {"GAMMA_M", 20, "gamma_m", "None"},   {"REL_TOL", 21, "rel_tol", "None"},
      {"FLEX_DRIFT_COEFF", 26, "flex_coeff", "None"}, {"SHEAR_DRIFT_COEFF", 27, "shear_coef", "None"},
      {"STIRRUPS_SPACING", 28, "stirr_spac", "m"}, {"STIRRUPS_AREA", 29, "A_sw", "m^2"},
      {"STIRRUPS_K_I", 31, "k_I", "None"}, {"STIRRUPS_EFFECTIVE_DEPTH", 33, "e_depth", "m"},
      {"STIRRUPS_NI_MIN", 35, "ni_min", "kPa"}};
  double value = 1.0;
  for (const Case& c : cases) {
    value += 0.5;
    EXPECT_EQ(set(m, c.keyword, value), 1) << c.keyword;
    EXPECT_EQ(*static_cast<double*>(m.item_ptr(c.item)), value) << c.keyword;
    EXPECT_EQ(m.item_label(c.item), c.label);
    EXPECT_EQ(m.item_units(c.item), c.unit);
  }
  EXPECT_EQ(set(m, "ITER_MAX", 2.5), 1);
  EXPECT_EQ(m.ITER_MAX, 3);
  EXPECT_EQ(m.item_type(22), 3);
  EXPECT_EQ(set(m, "STIRRUPS_MATERIAL", 4), 1);
  EXPECT_EQ(*static_cast<int32_t*>(m.item_ptr(30)), 4);
  double v = 0.0;
  EXPECT_EQ(m.get_parameter("STIRRUPS_MATERIAL", v), 1);
  EXPECT_EQ(v, 4.0);
  EXPECT_EQ(m.set_parameter("F_D", v), 0) << "a masonry keyword";
  EXPECT_EQ(m.item_label(36), "Unknown");
}

TEST_F(BeamSectionRCMaterialTest, ArchiveAndSchemaOne) {
  ZKBeamRCMaterial m;
  m.F_CK = -30.0;
  m.GAMMA_M = 1.5;
  m.STIRRUPS_K_I = 0.2;
  m.STIRRUPS_SPACING = 0.1;
  m.STIRRUPS_NI_MIN = 0.3;
  m.STIRRUPS_MATERIAL.set_ref_id(6, -1);
  const zk_test::Bytes bytes = zk_test::store(m);
  EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + 8), zk_test::cat({zk_test::u32(2), zk_test::u32(2)}));
  ZKBeamRCMaterial loaded;
  zk_test::load(bytes, loaded);
  for (int item = 2; item <= 35; ++item) {
    if (loaded.item_type(item) == 3)
      EXPECT_EQ(*static_cast<int32_t*>(loaded.item_ptr(item)), *static_cast<int32_t*>(m.item_ptr(item))) << item;
    else
      EXPECT_EQ(*static_cast<double*>(loaded.item_ptr(item)), *static_cast<double*>(m.item_ptr(item))) << item;
  }
  // Schema 1: the thirteen concrete values only.
  zk_test::Bytes old = zk_test::store_bytes([&](CArchive& ar) {
    m.ZKBeamBaseMaterial::Serialize(ar);
    ar << m.F_CD << m.F_CVD << m.F_CTD_INPLANE << m.F_CTD_OUTPLANE << m.EPS_CU << m.EPS_C << m.ETA << m.LAMBDA
       << m.F_CK << m.F_CVK << m.F_CTK_INPLANE << m.F_CTK_OUTPLANE << m.GAMMA_M;
  });
  const zk_test::Bytes one = zk_test::u32(1);
  std::copy(one.begin(), one.end(), old.begin());
  ZKBeamRCMaterial dst;
  dst.STIRRUPS_K_I = dst.STIRRUPS_SPACING = dst.STIRRUPS_NI_MIN = 9.0;
  dst.STIRRUPS_MATERIAL.set_ref_id(8, -1);
  zk_test::load(old, dst);
  EXPECT_DOUBLE_EQ(dst.F_CK, -30.0);
  EXPECT_DOUBLE_EQ(dst.GAMMA_M, 1.5);
  EXPECT_DOUBLE_EQ(dst.STIRRUPS_K_I, 0.15);
  EXPECT_EQ(dst.STIRRUPS_SPACING, 0.0);
  EXPECT_EQ(dst.STIRRUPS_NI_MIN, 0.0);
  EXPECT_EQ(dst.STIRRUPS_MATERIAL.get_ref_id(), 0);
}

// Section b = 0.3, h = 0.5, f_ck = 30 MPa, length 3; end forces N = -900 kN, first end Vy
// 60 with Mz 120 (M/V = 2), second end Vy 60 with Mz 90 (1.5): the end of the larger moment
// governs, L_V = 2 (above L/2 = 1.5).
// nu = 900/(0.5 0.3 30000) = 0.2; stirrups s = 0.1, A_sw = 1e-4, f_yd = 400 MPa:
// alpha = (1 - 0.1)(1 - 0.05/0.3)(1 - 0.09/0.9) = 0.675, rho = 1e-4/(0.1 0.3) = 1/300,
// exponent alpha rho f_yw/f_c = 0.675/300 400/30 = 0.03;
// O = 4^0.35 25^0.03 0.3^0.2 30^0.225 with f_c in MPa whatever the model's unit.
TEST_F(BeamSectionRCMaterialTest, DriftCapacityFactor) {
  ZKBeamGeometry section;
  section.width = 0.3;
  section.height = 0.5;
  RCV f(12);
  for (int i = 1; i <= 12; ++i) f(i) = 0.0;
  f(1) = -900.0;
  f(2) = 60.0;
  f(6) = 120.0;
  f(8) = 60.0;
  f(12) = 90.0;
  const double with_stirrups = std::pow(4.0, 0.35) * std::pow(25.0, 0.03) * std::pow(0.3, 0.2) * std::pow(30.0, 0.225);
  const double without = std::pow(4.0, 0.35) * std::pow(0.3, 0.2) * std::pow(30.0, 0.225);

  model->units[ZK_UNITS_STRESS] = {"kPa", 1};
  auto* bar = new ZKBeamReinfBarMaterial;
  bar->F_YD = 400000.0;
  define(1, bar);
  ZKBeamRCMaterial m;
  m.F_CK = -30000.0;
  m.STIRRUPS_SPACING = 0.1;
  m.STIRRUPS_AREA = 1e-4;
  double ref = 1.0;
  m.set_parameter("STIRRUPS_MATERIAL", ref);
  EXPECT_NEAR(m.drift_capacity_factor(model.get(), &section, f, 3.0), with_stirrups, 1e-12);
  // No stirrup area: rho = 0, not 1.
  m.STIRRUPS_AREA = 0.0;
  EXPECT_NEAR(m.drift_capacity_factor(model.get(), &section, f, 3.0), without, 1e-12);
  // The same section in MPa (forces in MN) gives the same factor.
  model->units[ZK_UNITS_STRESS] = {"MPa", 2};
  ZKBeamRCMaterial mpa;
  mpa.F_CK = -30.0;
  RCV f_mn(12);
  for (int i = 1; i <= 12; ++i) f_mn(i) = f(i) / 1000.0;
  EXPECT_NEAR(mpa.drift_capacity_factor(model.get(), &section, f_mn, 3.0), without, 1e-12);
  // No concrete strength: no factor instead of a zero limit or NaN.
  ZKBeamRCMaterial none;
  EXPECT_EQ(none.drift_capacity_factor(model.get(), &section, f, 3.0), 1.0);
  // A member whose end moments were cut to next to nothing (no bars, no bending resistance)
  // keeps the span of a member framed at both ends, L/2 = 1.5, whichever end holds the
  // rounding: O = 3^0.35 0.3^0.2 30^0.225 = 2.18, not a limit of zero.
  const double half_length = std::pow(3.0, 0.35) * std::pow(0.3, 0.2) * std::pow(30.0, 0.225);
  for (const double tiny : {1e-12, 0.0}) {
    RCV g = f_mn;
    g(6) = tiny;
    g(12) = -tiny / 3.0;
    EXPECT_NEAR(mpa.drift_capacity_factor(model.get(), &section, g, 3.0), half_length, 1e-12) << tiny;
    std::swap(g(6), g(12));
    EXPECT_NEAR(mpa.drift_capacity_factor(model.get(), &section, g, 3.0), half_length, 1e-12) << tiny;
  }

  // The limits scale with O = 1.6245 0.7860 2.1495 = 2.745: the shear limit is 0.004 O = 0.0110,
  // so theta = 0.005 sets no bit and theta = 0.0115 sets bit 13 (shear at the first end).
  RCV d1(12), d2(12);
  for (int i = 1; i <= 12; ++i) d1(i) = d2(i) = 0.0;
  d1(8) = 3.0 * 0.005;
  RCV forces = f_mn;
  EXPECT_EQ(mpa.drift_limits_rc(model.get(), d1, d2, 3.0, &section, forces, nullptr, nullptr, 1u << 1, 0), 0u);
  d1(8) = 3.0 * 0.0115;
  EXPECT_EQ(mpa.drift_limits_rc(model.get(), d1, d2, 3.0, &section, forces, nullptr, nullptr, 1u << 1, 0), 1u << 12);
  EXPECT_EQ(forces(2), 0.0);
}

}  // namespace
