// The material classes: defaults, copies, id changes with their references, weights,
// the masonry and concrete derivations, the bar layouts and the checks of the sections.
#include <gtest/gtest.h>

#include <cmath>

#include "DocumentTestSupport.h"
#include "Project/MvMaterials.h"

using namespace mv_test;

namespace {

// Reads list entry i as a point. Callers dereference the result at once, so they first assert the
// list size or loop up to it.
const Mv_Point2D* point(const Mv_ObjectList& points, int i) { return mv_list_at<Mv_Point2D>(points, i); }

}  // namespace

// Expected strengths are obtained by inverting fk = K * fb^0.7 * fm^0.3 for fb, with fm = 10 and
// the default fk of 4.5. 4.5 / (1.995 * 0.55) is about 4.10, and 4.10^(1/0.7) gives about 7.51.
// Adding 0.5 before floor rounds to three decimals.
TEST(MvMaterial, DefaultsFromTheBuildingStandard) {
  TestDorsellDoc doc;
  // Built-in standard: K 0.55, alpha 0.7, beta 0.3 of group 1 with general-purpose mortar.
  const double fb_plain = std::floor(1000.0 * std::pow(4.5 / (std::pow(10.0, 0.3) * 0.55), 1.0 / 0.7) + 0.5) / 1000.0;
  // Same inversion from the reinforced default fk of 6.106, giving about 11.61. The two masonry
  // types start from different fk, so their fb defaults must differ as well.
  const double fb_reinf = std::floor(1000.0 * std::pow(6.106 / (std::pow(10.0, 0.3) * 0.55), 1.0 / 0.7) + 0.5) / 1000.0;
  const double k_mult = *doc.building_standard.find_value("k_Mult_Hor_Strength");
  Mv_Material_Masonry_Plain plain;
  EXPECT_DOUBLE_EQ(plain.fb, fb_plain);
  EXPECT_DOUBLE_EQ(plain.fbh, fb_plain * k_mult);
  EXPECT_EQ(plain.weight, 1800.0);
  EXPECT_EQ(plain.gamma_M, *doc.building_standard.find_value("gamma_M_EN6_1_1"));
  Mv_Material_Masonry_Reinf reinf;
  EXPECT_DOUBLE_EQ(reinf.fb, fb_reinf);
  EXPECT_DOUBLE_EQ(reinf.cover, 30.0);  // "cover" 0.03 m
  EXPECT_EQ(Mv_Material_Mortar().weight, 1800.0);
  EXPECT_EQ(Mv_Material_Concrete().weight, 2500.0);
  Mv_Material_Reinforcement bar;
  EXPECT_EQ(bar.diameter, 10);
  EXPECT_DOUBLE_EQ(bar.area, 78.54);  // round3(100 * 3.1415926535 / 4) = round3(78.5398...)
  EXPECT_EQ(bar.weight, *doc.building_standard.find_value("reinforcementDefaultWeight"));
  // The static helper takes a diameter in mm and rounds to three decimals: 256 * pi / 4 = 201.0619
  // becomes 201.062, and 64 * pi / 4 = 50.2655 becomes 50.265.
  EXPECT_DOUBLE_EQ(Mv_Material_Reinforcement::bar_area(16), 201.062);
  EXPECT_DOUBLE_EQ(Mv_Material_Reinforcement::bar_area(8), 50.265);
  // Flag 1 returns the partial factor 1.15. Flag 0 returns a neutral 1.0, so a strength divided by
  // it stays unreduced.
  EXPECT_EQ(bar.get_gamma_s(1), 1.15);
  EXPECT_EQ(bar.get_gamma_s(0), 1.0);
}

// Covers three ways of duplicating a material: copy constructor, assignment through the base class
// and the factory function pointer. Each must set linked_id to the id of the source.
TEST(MvMaterial, CopiesLinkToTheSourceAndCopyTheBars) {
  TestDorsellDoc doc;
  Mv_Material_Lintel lintel;
  lintel.id = 5;
  // Deliberately different from id, so that a copy taking over the source's own link (2) instead
  // of its id (5) is noticed.
  lintel.linked_id = 2;
  lintel.selected = 1;
  lintel.h = 0.4;
  mv_list_append(lintel.bars, new Mv_Topology_Reinforcement(0.05, 0.05, 3, nullptr));
  Mv_Material_Lintel copy(lintel);
  EXPECT_EQ(copy.linked_id, 5);
  EXPECT_EQ(copy.selected, 0);
  EXPECT_EQ(copy.h, 0.4);
  ASSERT_EQ(copy.bars.GetSize(), 1);
  // The bars must be distinct objects with equal content. With a shared pointer, editing a bar in
  // one section would change the other section too.
  EXPECT_NE(copy.bars.bar(0), lintel.bars.bar(0));
  EXPECT_EQ(copy.bars.bar(0)->material_id, 3);

  Mv_Material_Lintel assigned;
  // Casting both sides to ZKObject selects the base class operator, which has to dispatch on the
  // real type to reach the lintel's own fields and bars.
  static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(lintel);
  EXPECT_EQ(assigned.linked_id, 5);
  EXPECT_EQ(assigned.bars.GetSize(), 1);
  Mv_Material_Concrete concrete;
  // Assignment between different material classes must fail loudly with std::bad_cast rather than
  // copy only the common part.
  EXPECT_THROW(static_cast<ZKObject&>(concrete) = static_cast<const ZKObject&>(lintel), std::bad_cast);

  // The function pointer builds a new heap object from a base reference. The caller owns the
  // result, hence the delete below.
  ZKObject* made = lintel.get_copy_constructor_ptr()(lintel);
  ASSERT_NE(dynamic_cast<Mv_Material_Lintel*>(made), nullptr);
  EXPECT_EQ(static_cast<Mv_Material_Lintel*>(made)->linked_id, 5);
  delete made;
}

TEST(MvMaterial, ReinforcedMasonryFromPlain) {
  TestDorsellDoc doc;
  add<Mv_Material_Brick>(doc.bricks, 4)->depth = 250.0;
  Mv_Material_Masonry_Plain plain;
  plain.id = 9;
  plain.name = "Wall";
  plain.fk = 3.2;
  plain.brick_id = 4;
  plain.option_flag = 1;
  // Conversion keeps id, name, strengths and flags, and sets linked_id to the plain material's id.
  // The brick, mortar and concrete references are reset, although the brick is still looked up
  // once for the thickness: depth 250 mm / 1000 = 0.25 m.
  const Mv_Material_Masonry_Reinf reinf(plain);
  EXPECT_EQ(reinf.id, 9);
  EXPECT_EQ(reinf.linked_id, 9);
  EXPECT_STREQ(reinf.name, "Wall");
  EXPECT_EQ(reinf.fk, 3.2);
  EXPECT_EQ(reinf.option_flag, 1);
  EXPECT_EQ(reinf.brick_id, 0);
  EXPECT_EQ(reinf.mortar_id, -1);
  EXPECT_EQ(reinf.concrete_id, 0);
  EXPECT_EQ(reinf.s_v, 100.0);
  EXPECT_EQ(reinf.l_vl, 100.0);
  EXPECT_DOUBLE_EQ(reinf.thickness, 0.25);
  // No brick 77 was added, so the lookup finds nothing and the thickness falls back to 0.3 m.
  plain.brick_id = 77;
  EXPECT_EQ(Mv_Material_Masonry_Reinf(plain).thickness, 0.3);
}

// Ids are the only link between materials, bars and walls, so a renumbering has to visit each list
// that may hold the old number. Missing one would leave a reference pointing at nothing, or later
// at another material.
TEST(MvMaterial, ChangeIdRewritesTheReferencesOfItsKind) {
  TestDorsellDoc doc;
  auto* brick = add<Mv_Material_Brick>(doc.bricks, 7);
  auto* p1 = add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 10);
  auto* p2 = add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 11);
  auto* r1 = add<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 12);
  p1->brick_id = p2->brick_id = r1->brick_id = 7;
  // Ids are unique per kind only, so brick 7 and concrete 7 can coexist. Replacing by number
  // alone, without regard to the field, would corrupt this reference and the mortar one below.
  r1->concrete_id = 7;  // the same number in another field
  p2->mortar_id = 7;
  EXPECT_EQ(brick->change_id(20), 20);
  EXPECT_EQ(brick->id, 20);
  EXPECT_EQ(p1->brick_id, 20);
  EXPECT_EQ(p2->brick_id, 20);
  EXPECT_EQ(r1->brick_id, 20);
  EXPECT_EQ(r1->concrete_id, 7);
  EXPECT_EQ(p2->mortar_id, 7);

  auto* bar_material = add<Mv_Material_Reinforcement>(doc.reinforcements, 3);
  auto* generated = add<Mv_Material_Reinforcement>(doc.reinforcements, 30);
  // A material generated from another refers to it by linked_id, which must follow the renumbering
  // just like the ordinary references.
  generated->linked_id = 3;
  auto* lintel = add<Mv_Material_Lintel>(doc.lintels, 13);
  lintel->stirrup_material_id = 3;
  // Bars carry their own material_id, so the change must also descend into the bar lists of the
  // sections.
  mv_list_append(lintel->bars, new Mv_Topology_Reinforcement(0.1, 0.1, 3, nullptr));
  r1->vertical_material_id = 3;
  bar_material->change_id(4);
  EXPECT_EQ(generated->linked_id, 4);
  EXPECT_EQ(lintel->stirrup_material_id, 4);
  EXPECT_EQ(lintel->bars.bar(0)->material_id, 4);
  EXPECT_EQ(r1->vertical_material_id, 4);

  auto* wall = add<Mv_Topology_Wall>(doc.walls, 1);
  wall->material_id = 10;
  auto* window = add<Mv_Topology_Window>(doc.windows, 2);
  window->material_id = 10;
  // Windows hold two material references of different kinds, the masonry (10) and the lintel (13).
  // Each change_id below may touch only its own one.
  window->lintel_material_id = 13;
  p1->change_id(40);
  lintel->change_id(41);
  EXPECT_EQ(wall->material_id, 40);
  EXPECT_EQ(window->material_id, 40);
  EXPECT_EQ(window->lintel_material_id, 41);
}

// Sections take their weight from the referenced concrete. Without one the result is 0, and each
// call reports the section's id in a message instead of failing.
TEST(MvMaterial, SectionsWeighTheirConcrete) {
  TestDorsellDoc doc;
  add<Mv_Material_Concrete>(doc.concretes, 2)->weight = 2400.0;
  Mv_Material_Lintel lintel;
  Mv_Material_RCRing ring;
  Mv_Material_ReinforcedConcrete rc;
  lintel.id = 5;
  ring.id = 6;
  rc.id = 7;
  EXPECT_EQ(lintel.get_weight(), 0.0);
  EXPECT_EQ(ring.get_weight(), 0.0);
  EXPECT_EQ(rc.get_weight(), 0.0);
  ASSERT_EQ(doc.messages.size(), 3u);
  EXPECT_EQ(doc.messages[0].first, "Warning: No concrete material in material ID: 5. Weight = 0");
  EXPECT_EQ(doc.messages[0].second, 0);
  EXPECT_EQ(doc.messages[1].first, "Warning: No concrete material in material ID: 6. Weight = 0");
  // The reinforced concrete section reports with the error flag, whereas the lintel's message
  // carries 0.
  EXPECT_EQ(doc.messages[2].second, MV_MB_ERROR);
  lintel.concrete_id = ring.concrete_id = rc.concrete_id = 2;
  EXPECT_EQ(lintel.get_weight(), 2400.0);
  EXPECT_EQ(ring.get_weight(), 2400.0);
  EXPECT_EQ(rc.get_weight(), 2400.0);
  // set_weight still reports success, but get_weight keeps returning the concrete's 2400.
  EXPECT_EQ(rc.set_weight(99.0), 1);
  EXPECT_EQ(rc.get_weight(), 2400.0);  // its own weight is not used
}

// Stored names hold placeholders that are replaced only for display. One name may contain several,
// and the stored text must stay unchanged.
TEST(MvMaterial, MortarDisplayName) {
  TestDorsellDoc doc;
  Mv_Material_Mortar m;
  m.name = "M5 MV_NAME_GENERALPURPOSE";
  EXPECT_STREQ(m.get_display_name(), "M5 General purpose");
  m.name = "MV_NAME_THINLAYER/MV_NAME_DRYFIX MV_NAME_LIGHTWEIGHT";
  EXPECT_STREQ(m.get_display_name(), "Thin-layer/Dry-fix lightweight");
  EXPECT_STREQ(m.name, "MV_NAME_THINLAYER/MV_NAME_DRYFIX MV_NAME_LIGHTWEIGHT");
}

// ---------------------------------------------------------------------------------
// Masonry derivation

struct MvMasonryDerivation : ::testing::Test {
  // Must remain the first member: C++ initialises members in declaration order, and the
  // initialisers below insert into this document's lists.
  TestDorsellDoc doc;
  Mv_Material_Brick* brick = add<Mv_Material_Brick>(doc.bricks, 1, "B");
  Mv_Material_Mortar* mortar = add<Mv_Material_Mortar>(doc.mortars, 2, "M");
  Mv_Material_Concrete* concrete = add<Mv_Material_Concrete>(doc.concretes, 3, "C");
  Mv_Material_Masonry_Plain* plain = add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 4, "P");
  Mv_Material_Masonry_Reinf* reinf = add<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 5, "R");

  // The pointer from find_value is dereferenced unchecked, so pass only keys that the built-in
  // standard contains.
  double key(const char* k) const { return *doc.building_standard.find_value(k); }

  // fb = fm = 10 makes 10^0.7 * 10^0.3 = 10, so an expected fk is simply ten times K. The concrete
  // values are set far above the masonry's, which keeps the concrete cap out of play until a test
  // lowers them.
  void SetUp() override {
    brick->group = 1;
    brick->fb = 10.0;
    brick->fbh = 4.0;
    brick->weight = 1234.5678;
    mortar->kind = Mv_Material_Mortar::GENERAL_PURPOSE;
    mortar->fm = 10.0;
    plain->brick_id = reinf->brick_id = 1;
    plain->mortar_id = reinf->mortar_id = 2;
    reinf->concrete_id = 3;
    concrete->fck = 100.0;
    concrete->fcvk = 10.0;
    concrete->E = 1e6;
    concrete->G = 1e6;
    concrete->eps_cu3 = -0.0035;
  }
};

TEST_F(MvMasonryDerivation, PlainGeneralPurposeMortar) {
  brick->eps_mu = -0.003;
  // Argument 1 suppresses the log lines about changed values; the logging test passes 0 to get
  // them.
  ASSERT_EQ(plain->compute_design_values(1), 1);
  // fk = 0.55 * 10^0.7 * 10^0.3 = 5.5; fkh = 0.55 * kMult * 4^0.7 * 10^0.3.
  EXPECT_DOUBLE_EQ(plain->fk, 5.5);
  const double fkh = 0.55 * key("k_Mult_Hor_Strength") * std::pow(4.0, 0.7) * std::pow(10.0, 0.3);
  EXPECT_DOUBLE_EQ(plain->fkh, std::floor(1000.0 * fkh + 0.5) / 1000.0);
  EXPECT_EQ(plain->fb, 10.0);
  EXPECT_EQ(plain->fbh, 4.0);
  EXPECT_DOUBLE_EQ(plain->fvlt, 10.0 * key("f_vlt_EN6_1_1_def"));
  EXPECT_EQ(plain->ratio_r, key("r_Eq_3_6_EN6_1_1_def"));
  EXPECT_EQ(plain->fvk0, key("f_vk0_EN6_1_1_Table_3_4_e1_1"));
  EXPECT_DOUBLE_EQ(plain->E, 1000.0 * 5.5);  // k_E
  EXPECT_DOUBLE_EQ(plain->G, 5500.0 * 0.4);  // k_G
  // The elastic strain is -fk / E = -5.5 / 5500 = -0.001, negative because compression is.
  EXPECT_DOUBLE_EQ(plain->eps_m, -5.5 / 5500.0);
  EXPECT_EQ(plain->eps_mu, -0.003);  // the default -0.002 is not above -0.001: the brick's
  EXPECT_DOUBLE_EQ(plain->weight, 1234.568);
  EXPECT_EQ(plain->fxk1, 0.0);
  EXPECT_EQ(plain->eta, key("eta_masonryplain"));
}

// Several combinations leave fk as it was, so the table mixes rules that compute a value with
// rules that keep the starting 4.5.
TEST_F(MvMasonryDerivation, StrengthRulesByGroupAndMortar) {
  const struct {
    int group, precision, kind;
    double fm, fk_thin_layer;
    double plain_fk;  // expected, hand-computed from the built-in keys
  } cases[] = {
      // Group 4 and thin-layer/dry-fix mortar without precision keep fk (rounded).
      {4, 0, Mv_Material_Mortar::GENERAL_PURPOSE, 10.0, 0.0, 4.5},
      {4, 0, Mv_Material_Mortar::LIGHTWEIGHT, 10.0, 0.0, 4.5},
      {1, 0, Mv_Material_Mortar::THIN_LAYER, 10.0, 0.0, 4.5},
      {1, 0, Mv_Material_Mortar::DRY_FIX, 10.0, 0.0, 4.5},
      // Lightweight group 2: 0.25 * 10^0.7 * 10^0.3 = 2.5.
      {2, 0, Mv_Material_Mortar::LIGHTWEIGHT, 10.0, 0.0, 2.5},
      // Precision group 1, thin layer: 0.75 * 10^0.85 = 5.31 (rounded), the brick's 7.2 replaces it.
      {1, 1, Mv_Material_Mortar::THIN_LAYER, 10.0, 0.0, std::floor(1000.0 * 0.75 * std::pow(10.0, 0.85) + 0.5) / 1000.0},
      {1, 1, Mv_Material_Mortar::THIN_LAYER, 10.0, 7.2, 7.2},
  };
  for (const auto& c : cases) {
    // Reset on each pass, because for the cases that keep fk the previous result would otherwise
    // carry over and be compared.
    plain->fk = 4.5;
    brick->group = c.group;
    brick->precision = c.precision;
    brick->fk_thin_layer = c.fk_thin_layer;
    mortar->kind = c.kind;
    mortar->fm = c.fm;
    ASSERT_EQ(plain->compute_design_values(1), 1);
    EXPECT_DOUBLE_EQ(plain->fk, c.plain_fk) << c.group << " " << c.precision << " " << c.kind;
  }
  // Reinforced masonry ignores the thin-layer value and is capped by the concrete.
  reinf->fk = 6.106;
  // Brick and mortar still hold the last table row, precision thin layer with the brick value 7.2.
  // The expected 5.31 therefore shows that the formula is used here and not that value.
  ASSERT_EQ(reinf->compute_design_values(1), 1);
  EXPECT_DOUBLE_EQ(reinf->fk, std::floor(1000.0 * 0.75 * std::pow(10.0, 0.85) + 0.5) / 1000.0);
  // All three concrete values now lie below the masonry's own, so fk, E and G are each limited
  // separately.
  concrete->fck = 3.0;
  concrete->E = 2000.0;
  concrete->G = 100.0;
  ASSERT_EQ(reinf->compute_design_values(1), 1);
  EXPECT_EQ(reinf->fk, 3.0);
  EXPECT_EQ(reinf->E, 2000.0);
  EXPECT_EQ(reinf->G, 100.0);
}

// An fbh of 0 on the brick means not given, and the standard's default is used. Only two defaults
// exist: group 1 shares that of group 2, and group 4 that of group 3.
TEST_F(MvMasonryDerivation, HorizontalStrengthDefaultsByGroup) {
  brick->fbh = 0.0;
  const struct {
    int group;
    const char* key;
  } cases[] = {{1, "def_fb_horizontal_Group2"},
               {2, "def_fb_horizontal_Group2"},
               {3, "def_fb_horizontal_Group3"},
               {4, "def_fb_horizontal_Group3"}};
  for (const auto& c : cases) {
    brick->group = c.group;
    ASSERT_EQ(plain->compute_design_values(1), 1);
    EXPECT_EQ(plain->fbh, key(c.key)) << c.group;
  }
}

TEST_F(MvMasonryDerivation, ShearStrengthByMortarAndBrickValues) {
  // The limit belongs to the lower mortar class: exactly 5.0 reads the e2 entry, and 5.0001
  // already reads the e1 entry.
  mortar->fm = 5.0;
  ASSERT_EQ(plain->compute_design_values(1), 1);
  EXPECT_EQ(plain->fvk0, key("f_vk0_EN6_1_1_Table_3_4_e2_1"));
  mortar->fm = 5.0001;
  ASSERT_EQ(plain->compute_design_values(1), 1);
  EXPECT_EQ(plain->fvk0, key("f_vk0_EN6_1_1_Table_3_4_e1_1"));

  mortar->kind = Mv_Material_Mortar::DRY_FIX;
  brick->fvk0_dry_fix = 5e-5;  // below the tolerance: not given
  ASSERT_EQ(plain->compute_design_values(1), 1);
  EXPECT_EQ(plain->fvk0, key("f_vk0_EN6_1_1_Table_3_4_e1_1"));
  brick->fvk0_dry_fix = 2e-4;
  ASSERT_EQ(plain->compute_design_values(1), 1);
  // A given dry-fix value is taken over unrounded in place of the table entry, and ratio_r becomes
  // 1.0 with it.
  EXPECT_EQ(plain->fvk0, 2e-4);
  EXPECT_EQ(plain->ratio_r, 1.0);
}

TEST_F(MvMasonryDerivation, MissingMaterialsChangeNothing) {
  plain->brick_id = 99;
  // Reinforced masonry still has a valid brick and mortar here, so the concrete alone is enough to
  // stop its derivation.
  reinf->concrete_id = 99;
  EXPECT_EQ(plain->compute_design_values(0), 0);
  EXPECT_EQ(reinf->compute_design_values(0), 0);
  EXPECT_EQ(plain->fk, 4.5);
  EXPECT_EQ(reinf->fk, 6.106);
  // Logging was requested with 0, so an empty log confirms that nothing was written before the
  // lookup failed.
  EXPECT_TRUE(doc.log.empty());
}

TEST_F(MvMasonryDerivation, LoggingWritesChangedValuesOnly) {
  brick->eps_mu = -0.003;  // a brick strain beyond the elastic one keeps the strains stable
  ASSERT_EQ(plain->compute_design_values(0), 1);
  ASSERT_FALSE(doc.log.empty());
  CString first;
  first.Format("Masonry: P: fb: %g -> 10\n", Mv_Material_Masonry_Plain().fb);
  EXPECT_EQ(doc.log[0], first.GetString());
  bool fk_line = false;
  // Searches all lines, since only the position of the first one is fixed by this test.
  for (const std::string& line : doc.log) fk_line |= line == "Masonry: P: fk [MPa]: 4.5 -> 5.5\n";
  EXPECT_TRUE(fk_line);
  doc.log.clear();
  ASSERT_EQ(plain->compute_design_values(0), 1);
  // A second run on unchanged input must be silent. gtest evaluates the streamed doc.log[0] only
  // on failure, so the empty log is not indexed when the check passes.
  EXPECT_TRUE(doc.log.empty()) << doc.log[0];
  ASSERT_EQ(reinf->compute_design_values(0), 1);
  ASSERT_FALSE(doc.log.empty());
  EXPECT_EQ(doc.log[0].rfind("Reinforced masonry: R: ", 0), 0u);
}

TEST_F(MvMasonryDerivation, BadThinLayerValues) {
  mortar->kind = Mv_Material_Mortar::THIN_LAYER;
  const std::string remove_text =
      "Error: Brick in this material has unfortunately bad values for the thin layer. Please delete this brick "
      "from database and add it again.\n";
  // Both ends of the accepted range: 0 means no value, and 50 is still allowed.
  for (double value : {0.0, 50.0}) {
    brick->fk_thin_layer = value;
    doc.log.clear();
    ASSERT_EQ(plain->compute_design_values(1), 1);
    EXPECT_TRUE(doc.log.empty()) << value;
  }
  brick->fk_thin_layer = 60.0;
  ASSERT_EQ(plain->compute_design_values(1), 1);
  ASSERT_EQ(doc.log.size(), 1u);
  EXPECT_EQ(doc.log[0], remove_text);
  EXPECT_TRUE(doc.messages.empty());  // batch mode: no box

  // With a catalogue brick of that name the batch run restores it, keeping the id.
  Mv_Material_Brick* good = add<Mv_Material_Brick>(doc.catalogue_bricks, 50, "B");
  good->fk_thin_layer = 6.0;
  good->fb = 12.0;
  ASSERT_EQ(plain->compute_design_values(1), 1);
  // The restored brick must keep id 1, because the masonry refers to it by that number. The new fb
  // of 12 already appears in plain, so the same call goes on with the replaced data.
  EXPECT_EQ(brick->id, 1);
  EXPECT_EQ(brick->fk_thin_layer, 6.0);
  EXPECT_EQ(plain->fb, 12.0);

  // With a display the engineer is asked; No keeps the brick.
  doc.batch = false;
  brick->fk_thin_layer = -1.0;
  // The catalogue brick is still available, so it is the answer No alone that leaves the bad value
  // in place.
  doc.answers = {MV_IDNO};
  ASSERT_EQ(plain->compute_design_values(1), 1);
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0].second, MV_MB_ERROR | 4);
  EXPECT_EQ(brick->fk_thin_layer, -1.0);
}

// ---------------------------------------------------------------------------------
// Concrete, reinforcement and sections

TEST(MvMaterialConcrete, ValuesByStrengthClass) {
  TestDorsellDoc doc;
  Mv_Material_Concrete c;
  c.name = "C";
  // The class name must match exactly: lower case, a trailing blank or an unlisted class returns 0
  // and leaves fck at its default.
  for (const char* other : {"c25/30", "C25/30 ", "C100/115", ""}) {
    c.concrete_class = other;
    EXPECT_EQ(c.update_from_class(0), 0) << other;
    EXPECT_EQ(c.fck, 4.5);
  }
  c.concrete_class = "C25/30";
  ASSERT_EQ(c.update_from_class(0), 1);
  EXPECT_EQ(c.fck, 25.0);
  EXPECT_EQ(c.E, 31000.0);
  EXPECT_EQ(c.G, 12917.0);
  EXPECT_EQ(c.fcvk, *doc.building_standard.find_value("fcvk_EN2_1_1_C25"));
  EXPECT_EQ(c.eps_cu3, -0.0035);
  EXPECT_EQ(c.weight, 2500.0);
  ASSERT_FALSE(doc.log.empty());
  EXPECT_EQ(doc.log[0], "Concrete: C: fck [MPa]: 4.5 -> 25\n");
  doc.log.clear();
  ASSERT_EQ(c.update_from_class(0), 1);
  EXPECT_TRUE(doc.log.empty());
}

TEST(MvMaterialConcrete, ReinforcementFactorsAndRatios) {
  TestDorsellDoc doc;
  Mv_Material_Reinforcement r;
  // Both factors start off their defaults, so two changes are logged. The later call with argument
  // 1 must leave that count at two.
  r.gamma_S = 1.0;
  r.fyk_fym = 0.5;
  r.name = "S";
  EXPECT_EQ(r.set_default_factors(0), 1);
  EXPECT_EQ(r.gamma_S, 1.15);
  EXPECT_EQ(r.fyk_fym, 0.7);
  ASSERT_EQ(doc.log.size(), 2u);
  EXPECT_EQ(doc.log[0], "Reinforcement: S: Gamma S: 1 -> 1.15\n");
  Mv_Material_ReinforcedConcrete rc;
  rc.rho_n = 9.0;
  EXPECT_EQ(rc.set_default_ratios(1), 1);
  EXPECT_EQ(rc.rho_n, *doc.building_standard.find_value("rho_n"));
  EXPECT_EQ(doc.log.size(), 2u);
}

TEST(MvMaterialSections, VerticalBarLayout) {
  TestDorsellDoc doc;
  Mv_Material_ReinforcedConcrete rc;
  Mv_ObjectList points;
  // A leftover point shows that the output list is emptied even when no bars are laid out and 0 is
  // returned.
  mv_list_append(points, new Mv_Point2D(5, 5));
  EXPECT_EQ(rc.get_vertical_bar_positions(points, 0.3, 2.0), 0);
  EXPECT_EQ(points.GetSize(), 0);

  // L 2.0, t 0.3, cover 30 mm: each half starts at 0.97, after the first end-zone bar
  // the next lies outside the 0.1 end zone, so the step is s_v = 0.15: 0.97, 0.82, ...,
  // 0.07 (7 bars); at 0.07 the centre bar is not added (0.07 < 0.75 * 0.15).
  Mv_Material_Masonry_Reinf m;
  m.vertical_on = 1;
  m.cover = 30.0;
  m.vertical_layers = 2;
  ASSERT_EQ(m.get_vertical_bar_positions(points, 0.3, 2.0), 1);
  ASSERT_EQ(points.GetSize(), 28);
  // Coordinates are relative to the half dimensions, so the faces lie at -1 and 1. Here d = 0.8,
  // and x starts at (1.0 - 0.03) / 1.0 = 0.97.
  const double d = (0.15 - 0.03) / 0.15;
  // Points come row by row, each with the left half first and then the right, both running from
  // the end towards the centre.
  for (int k = 0; k < 7; ++k) {
    EXPECT_NEAR(point(points, k)->x, -(0.97 - 0.15 * k), 1e-12) << k;
    EXPECT_NEAR(point(points, 7 + k)->x, 0.97 - 0.15 * k, 1e-12) << k;
    EXPECT_NEAR(point(points, k)->y, d, 1e-15);
    EXPECT_NEAR(point(points, 14 + k)->y, -d, 1e-15);
  }
  m.vertical_layers = 1;
  ASSERT_EQ(m.get_vertical_bar_positions(points, 0.3, 2.0), 1);
  for (int i = 0; i < points.GetSize(); ++i) EXPECT_EQ(point(points, i)->y, 0.0);
  m.vertical_layers = 4;
  ASSERT_EQ(m.get_vertical_bar_positions(points, 0.3, 2.0), 1);
  ASSERT_EQ(points.GetSize(), 56);
  // Four rows are spaced evenly from -0.8 to 0.8 and begin on the negative side, whereas the
  // two-row layout begins at +d. An index therefore does not identify the same face in both.
  const double rows[] = {-d, -d / 3.0, d / 3.0, d};
  for (int r = 0; r < 4; ++r) EXPECT_NEAR(point(points, 14 * r)->y, rows[r], 1e-15) << r;

  // A wider end-zone spacing shows the centre bar: L 1.0, s_v 0.3, cover 50 mm.
  m.vertical_layers = 1;
  m.cover = 50.0;
  m.s_v = 0.3;
  m.s_vl = m.s_vr = 0.3;
  m.l_vl = m.l_vr = 0.5;
  ASSERT_EQ(m.get_vertical_bar_positions(points, 0.3, 1.0), 1);
  // Left: x 0.9, 0.3 (next -0.3 < 0 and 0.3 > 0.225: centre bar), right: 0.9, 0.3.
  ASSERT_EQ(points.GetSize(), 5);
  // With a half length of 0.5 the first bar is at 0.45 / 0.5 = 0.9 and the step is 0.3 / 0.5 =
  // 0.6, giving 0.3. The order is two left, centre, two right.
  EXPECT_NEAR(point(points, 1)->x, -0.3, 1e-12);
  EXPECT_EQ(point(points, 2)->x, 0.0);

  // A spacing of zero, negative or not a number (from a damaged file) lays out no bars
  // instead of stepping for ever.
  for (double* spacing : {&m.s_vl, &m.s_vr, &m.s_v})
    for (const double bad : {0.0, -0.1, std::nan("")}) {
      // Restored after each try, so only one spacing is bad at a time. NaN needs its own case
      // because it compares false with everything, and a plain "<= 0" check would let it through.
      const double kept = *spacing;
      *spacing = bad;
      EXPECT_EQ(m.get_vertical_bar_positions(points, 0.3, 1.0), 0) << bad;
      EXPECT_EQ(points.GetSize(), 0) << bad;
      *spacing = kept;
    }
}

TEST(MvMaterialSections, SectionAndAbsoluteBarPositions) {
  TestDorsellDoc doc;
  Mv_Material_Lintel lintel;
  lintel.b = 0.3;
  lintel.h = 0.5;
  mv_list_append(lintel.bars, new Mv_Topology_Reinforcement(0.3, 0.5, 1, nullptr));
  mv_list_append(lintel.bars, new Mv_Topology_Reinforcement(0.15, 0.0, 1, nullptr));
  Mv_ObjectList points;
  ASSERT_EQ(lintel.get_bar_positions(points), 1);
  ASSERT_EQ(points.GetSize(), 2);
  // The lintel swaps the axes: x comes from the bar's second coordinate, (0.5 - 0.25) / 0.25 = 1,
  // and y from the first with reversed sign, (0.15 - 0.3) / 0.15 = -1.
  EXPECT_EQ(point(points, 0)->x, 1.0);
  EXPECT_EQ(point(points, 0)->y, -1.0);
  EXPECT_EQ(point(points, 1)->x, -1.0);
  EXPECT_EQ(point(points, 1)->y, 0.0);

  // Bars of a 1.0 x 0.3 frame centred in a 2.0 x 0.5 section.
  Mv_Material_Masonry_Reinf m;
  mv_list_append(m.bars, new Mv_Topology_Reinforcement(1.0, 0.3, 1, nullptr));
  // Here thickness is passed before length and the axes are not swapped. The list still holds the
  // lintel's two points, so a size of 1 also shows it was cleared.
  ASSERT_EQ(m.get_absolute_bar_positions(points, 0.5, 2.0), 1);
  ASSERT_EQ(points.GetSize(), 1);
  EXPECT_DOUBLE_EQ(point(points, 0)->x, 0.5);  // (1.0 - 0.5) / 1.0
  EXPECT_DOUBLE_EQ(point(points, 0)->y, 0.6);  // (0.3 - 0.15) / 0.25
}

// Checks run in a fixed order and stop at the first failure. The argument only decides whether a
// message is shown, not the result.
TEST(MvMaterialSections, ChecksBeforeAcceptance) {
  TestDorsellDoc doc;
  Mv_Material_Masonry_Reinf m;
  EXPECT_EQ(m.validate(1), 0);
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0].first, "Error: No brick material selected!");
  EXPECT_EQ(doc.messages[0].second, MV_MB_ERROR);
  // Only the id fields are examined: this test adds no materials to the document, yet validation
  // later succeeds.
  m.brick_id = 1;
  EXPECT_EQ(m.validate(0), 0);
  EXPECT_EQ(doc.messages.size(), 1u);  // not shown
  m.concrete_id = 2;
  // Vertical bar material is demanded only once vertical bars are switched on.
  m.vertical_on = 1;
  EXPECT_EQ(m.validate(1), 0);
  EXPECT_EQ(doc.messages.back().first, "Error: No vertical reinforcement material selected!");
  m.vertical_material_id = 3;
  EXPECT_EQ(m.validate(1), 1);
  // Position 2.0 exceeds the section's length, so validation fails even though all required
  // materials are set.
  mv_list_append(m.bars, new Mv_Topology_Reinforcement(2.0, 0.1, 3, nullptr));  // outside length 1.0
  EXPECT_EQ(m.validate(0), 0);

  Mv_Material_Lintel lintel;
  EXPECT_EQ(lintel.validate(1), 0);
  EXPECT_EQ(doc.messages.back().first, "Error: No concrete material selected!");
  lintel.concrete_id = 2;
  EXPECT_EQ(lintel.validate(1), 1);
  Mv_Material_ReinforcedConcrete rc;
  rc.concrete_id = 2;
  rc.vertical_on = 1;
  EXPECT_EQ(rc.validate(1), 0);
  EXPECT_EQ(doc.messages.back().first, "Error: No vertical reinforcement material selected!");
}
