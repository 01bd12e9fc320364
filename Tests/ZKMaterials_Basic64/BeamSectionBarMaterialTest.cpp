// The reinforcing-bar section material and the stirrup contribution to the masonry
// shear resistances with the cap of the building codes 2 and 3.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../ZKFEModel64/GeometryKindsTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"

namespace {

// Exercises the bar material by itself and then the stirrup term that a masonry material adds to
// two shear resistances. The first test pushes distinct values through keywords, items, archive
// and copy, and ends with the design yield. The second enters a bar and a masonry material in the
// model's table, because the masonry material names its stirrup material by reference number. It
// then reuses one masonry object while building code, reference, geometry, stress unit and spacing
// change, so each block starts from the state the previous one left.
class BeamSectionBarMaterialTest : public GeometryKindsTest {};

TEST_F(BeamSectionBarMaterialTest, KeywordsItemsAndArchive) {
  model->units[ZK_UNITS_STRESS].name = "kPa";
  ZKBeamReinfBarMaterial m;
  EXPECT_EQ(m.description(), "Beam Elastic Isotropic Material Data For Masonry");
  EXPECT_EQ(m.number_of_items(), 14);
  EXPECT_DOUBLE_EQ(m.EPS_YD_MAX, 0.01);
  EXPECT_DOUBLE_EQ(m.GAMMA_M, 1.0);
  struct Case {
    const char* keyword;
    int item;
    const char* label;
    const char* unit;
  };
  const Case cases[] = {{"f_yd", 8, "f_yd", "kPa"},          {"F_YVD", 9, "f_yvd", "kPa"},
                        {"E_YD_HARD", 10, "e_yd_hard", "kPa"}, {"EPS_YD_MAX", 11, "eps_yd_max", "None"},
                        {"F_YK", 12, "f_yk", "kPa"},          {"F_YVK", 13, "f_yvk", "kPa"},
                        {"GAMMA_M", 14, "gamma_m", "None"}};
  // The keywords get 3 to 9 in turn, all different, so a value landing in a neighbour's item
  // cannot pass unnoticed.
  double value = 2.0;
  for (const Case& c : cases) {
    value += 1.0;
    double v = value;
    EXPECT_EQ(m.set_parameter(c.keyword, v), 1) << c.keyword;
    EXPECT_EQ(*static_cast<double*>(m.item_ptr(c.item)), value) << c.keyword;
    EXPECT_EQ(m.item_label(c.item), c.label);
    EXPECT_EQ(m.item_units(c.item), c.unit);
    EXPECT_EQ(m.item_type(c.item), 5);
    double back = 0.0;
    EXPECT_EQ(m.get_parameter(c.keyword, back), 1);
    EXPECT_EQ(back, value);
  }
  EXPECT_EQ(m.item_label(15), "Unknown");
  // The beam solution keywords are outside the bar table: the reader stops there.
  double v = 0.01;
  // A result of 0 means the keyword was not taken: 0.01 is dropped and the member keeps 0.001.
  EXPECT_EQ(m.set_parameter("REL_TOL", v), 0);
  EXPECT_DOUBLE_EQ(m.REL_TOL, 0.001);
  v = 3e7;
  EXPECT_EQ(m.set_parameter("E", v), 1) << "the elastic keywords are the base's";

  const zk_test::Bytes bytes = zk_test::store(m);
  ZKBeamReinfBarMaterial loaded;
  zk_test::load(bytes, loaded);
  // Items 8 to 14 still hold 3 to 9 here, so two fields swapped between writing and reading would
  // show.
  for (int item = 2; item <= 14; ++item)
    EXPECT_EQ(*static_cast<double*>(loaded.item_ptr(item)), *static_cast<double*>(m.item_ptr(item))) << item;
  std::unique_ptr<ZKObject> copy(m.get_copy_constructor_ptr()(m));
  // The cast fails if the copy has only the base type, which would lose the bar fields.
  auto* c = dynamic_cast<ZKBeamReinfBarMaterial*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->F_YVK, m.F_YVK);
  EXPECT_EQ(c->E, 3e7);
  // Design yield: F_YD when given, else F_YK/GAMMA_M.
  ZKBeamReinfBarMaterial d;
  // F_YD is still unset, so the quotient counts: 500 / 1.25 = 400. Once F_YD is 300 it wins over
  // that quotient.
  d.F_YK = 500.0;
  d.GAMMA_M = 1.25;
  EXPECT_DOUBLE_EQ(d.design_f_yd(), 400.0);
  d.F_YD = 300.0;
  EXPECT_DOUBLE_EQ(d.design_f_yd(), 300.0);
}

// Section b x h = 0.3 x 2.0, member length 3, stirrups 1e-4 every 0.25 of a bar material
// with f_yk = 500000, gamma_m = 1.15 (kPa): n = int(min(2.0, 3.0)/0.25) = 8,
// V_s = 8 1e-4 (500000/1.15) 0.9 = 313.0434782608696 (codes 0, 1), 0.8: 278.2608695652174
// (codes 2, 3); the cap is 2 MPa = 2000 kPa times 0.6 = 1200.
TEST_F(BeamSectionBarMaterialTest, StirrupsAndCap) {
  model->units[ZK_UNITS_STRESS] = {"kPa", 1};
  ZKBeamGeometry* with_bars = read_one<ZKBeamGeometry>(
      "GEOMETRY ID 1 TYPE \"Beam\" WIDTH 0.3 HEIGHT 2.0 DIR_Z 1 BARS NUMBER 1 MATERIAL 1 BAR_AREA 0.001 "
      "BAR_LOCAL_Y 0 BAR_LOCAL_Z 0\n");
  ASSERT_NE(with_bars, nullptr);
  // Same size as the section with bars, so a different result can only come from the missing bars.
  ZKBeamGeometry plain;
  plain.width = 0.3;
  plain.height = 2.0;
  // Materials 1 (bars) and 2 (masonry) as the MATERIAL command enters them.
  auto define = [&](int ref, ZKMaterial* material) {
    SId<int, int, ZKMaterial> id;
    // A positive result is an id the reference already has; otherwise its negation is the id to
    // bind to the reference.
    const int found = id.get_id(ref, 0);
    if (found > 0) id.attach_id(found);
    else id.set_ref_id(ref, -found);
    const int p = std::abs(static_cast<int>(id));
    // The table must reach position p before the pointer is written there.
    if (p > model->materials.GetSize()) model->materials.SetSize(p, -1);
    material->id = id;
    model->materials(p) = material;
  };
  auto* bar = new ZKBeamReinfBarMaterial;
  bar->F_YK = 500000.0;
  bar->GAMMA_M = 1.15;
  define(1, bar);
  define(2, new ZKBeamMasonryMaterial);
  ZKBeamMasonryMaterial m;
  m.STIRRUPS_SPACING = 0.25;
  m.STIRRUPS_AREA = 1e-4;
  auto refer = [&](int ref) {
    double v = ref;
    m.set_parameter("STIRRUPS_MATERIAL", v);
  };
  const double vs09 = 8 * 1e-4 * (500000.0 / 1.15) * 0.9, vs08 = 8 * 1e-4 * (500000.0 / 1.15) * 0.8;
  struct Case {
    int code;
    int stirrup_ref;
    ZKBeamGeometry* geometry;
    double vy, vz;
    const char* why;
  };
  // The rows separate two conditions: the stirrup term needs bars in the section and a bar
  // material behind the reference, while the cap needs only the bars and code 2 or 3.
  const Case cases[] = {
      {0, 1, with_bars, 100.0 + vs09, 1500.0 + vs09, "code 0: 0.9, no cap"},
      {1, 1, with_bars, 100.0 + vs09, 1500.0 + vs09, "code 1: 0.9, no cap"},
      {2, 1, with_bars, 100.0 + vs08, 1200.0, "code 2: 0.8 and the cap"},
      {3, 1, with_bars, 100.0 + vs08, 1200.0, "code 3: 0.8 and the cap"},
      {3, 1, &plain, 100.0, 1500.0, "no bars: neither stirrups nor cap"},
      {0, 2, with_bars, 100.0, 1500.0, "not a bar material"},
      {3, 2, with_bars, 100.0, 1200.0, "not a bar material: the cap still applies"},
      {3, 0, with_bars, 100.0, 1200.0, "no stirrup material"},
      {0, 9, with_bars, 100.0, 1500.0, "a material not defined"},
  };
  for (const Case& c : cases) {
    model->building_code = c.code;
    refer(c.stirrup_ref);
    // The call changes both values in place, so each row starts afresh. 100 + 278.26 stays below
    // 1200 and shows the stirrup term alone, while 1500 already exceeds the cap and is cut to 1200
    // even without stirrups.
    double vy = 100.0, vz = 1500.0;
    m.add_shear_from_shear_reinforcement(model.get(), c.geometry, 3.0, vy, vz, 0.3, 2.0);
    EXPECT_NEAR(vy, c.vy, 1e-9) << c.why;
    EXPECT_NEAR(vz, c.vz, 1e-9) << c.why;
  }
  // In MPa the cap is 2 0.6 = 1.2.
  model->units[ZK_UNITS_STRESS] = {"MPa", 2};
  model->building_code = 2;
  // Without a stirrup material only the cap acts: 1.0 stays and 1.5 falls to 1.2.
  refer(0);
  double vy = 1.0, vz = 1.5;
  m.add_shear_from_shear_reinforcement(model.get(), with_bars, 3.0, vy, vz, 0.3, 2.0);
  EXPECT_NEAR(vy, 1.0, 1e-12);
  EXPECT_NEAR(vz, 1.2, 1e-12);
  // A zero spacing adds nothing instead of dividing by zero.
  model->building_code = 0;
  // The bar material is referred to again, so the zero spacing alone accounts for the missing
  // term.
  refer(1);
  m.STIRRUPS_SPACING = 0.0;
  vy = 1.0;
  m.add_shear_from_shear_reinforcement(model.get(), with_bars, 3.0, vy, vz, 0.3, 2.0);
  EXPECT_EQ(vy, 1.0);
}

}  // namespace
