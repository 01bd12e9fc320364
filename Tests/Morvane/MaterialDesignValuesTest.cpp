// The design values the material dialogs derive, against hand calculations from the
// standards' tables: the concrete values of every strength class (EN 1992-1-1 Table
// 3.1), the masonry strengths by unit group and mortar (EN 1996-1-1 Table 3.3 and 3.4),
// and the checks that a section must pass before its dialog accepts it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "DocumentTestSupport.h"
#include "Project/MvMaterials.h"

using namespace mv_test;

namespace {

double round3(double x) { return std::floor(1000.0 * x + 0.5) / 1000.0; }

}  // namespace

TEST(MvMaterialDesignValues, EveryConcreteClassTakesItsTableValues) {
  TestDorsellDoc doc;
  // fck, fcvk and Ecm from the table; G = Ecm / (2 (1 + 0.2)) to whole MPa; eps_cu3 and
  // eps_c3 (the latter in per mille) from the table.
  const struct {
    const char* name;
    double fck, fcvk, E, eps_cu3, eps_c3;
  } cases[] = {
      {"C12/15", 12, 0.27, 27000, -0.0035, -1.75}, {"C16/20", 16, 0.33, 29000, -0.0035, -1.75},
      {"C20/25", 20, 0.39, 30000, -0.0035, -1.75}, {"C25/30", 25, 0.45, 31000, -0.0035, -1.75},
      {"C30/37", 30, 0.45, 33000, -0.0035, -1.75}, {"C35/45", 35, 0.45, 34000, -0.0035, -1.75},
      {"C40/50", 40, 0.45, 35000, -0.0035, -1.75}, {"C45/55", 45, 0.45, 36000, -0.0035, -1.75},
      {"C50/60", 50, 0.45, 37000, -0.0035, -1.75}, {"C55/67", 55, 0.45, 38000, -0.0031, -1.8},
      {"C60/75", 60, 0.45, 39000, -0.0029, -1.9},  {"C70/85", 70, 0.45, 41000, -0.0027, -2.0},
      {"C80/95", 80, 0.45, 42000, -0.0026, -2.2},  {"C90/105", 90, 0.45, 44000, -0.0026, -2.3},
  };
  for (const auto& c : cases) {
    Mv_Material_Concrete concrete;
    concrete.concrete_class = c.name;
    // A value no class has: what the class gives replaces it.
    concrete.fcvk = 0.11;
    concrete.fcvk_fcvm = 0.77;
    concrete.eta = 0.9;
    ASSERT_EQ(concrete.update_from_class(1), 1) << c.name;
    EXPECT_EQ(concrete.fck, c.fck) << c.name;
    EXPECT_EQ(concrete.fcvk, c.fcvk) << c.name;
    EXPECT_EQ(concrete.E, c.E) << c.name;
    EXPECT_EQ(concrete.G, std::floor(c.E / 2.4 + 0.5)) << c.name;
    EXPECT_EQ(concrete.eps_cu3, c.eps_cu3) << c.name;
    EXPECT_EQ(concrete.eps_c3, c.eps_c3) << c.name;
    EXPECT_EQ(concrete.gamma_C, 1.5) << c.name;
    // The values the class does not give stay.
    EXPECT_EQ(concrete.fcvk_fcvm, 0.77) << c.name;
    EXPECT_EQ(concrete.eta, 0.9) << c.name;
    EXPECT_EQ(concrete.weight, 2500.0) << c.name;
  }
  // Without logging nothing is written.
  EXPECT_TRUE(doc.log.empty());
}

TEST(MvMaterialDesignValues, PlainMasonryByUnitGroupAndMortar) {
  TestDorsellDoc doc;
  auto* brick = mv_list_append(doc.bricks, new Mv_Material_Brick);
  brick->id = 1;
  auto* mortar = mv_list_append(doc.mortars, new Mv_Material_Mortar);
  mortar->id = 2;
  // EN 1996-1-1 Table 3.3: K (alpha, beta) by group for general-purpose mortar 0.55,
  // 0.45, 0.35 (0.7, 0.3), for thin-layer joints of precision units 0.75 (0.85, 0),
  // 0.70, 0.50 (0.7, 0), for lightweight mortar 0.30, 0.25, 0.20 (0.7, 0.3); fkh uses
  // 0.5 K and fbh; Table 3.4: fvk0 0.3, 0.2 for M5, 0.3 for thin layers, 0.15 for
  // lightweight mortar; E = 1000 fk, G = 0.4 E.
  const struct {
    const char* meaning;
    int group, precision, kind;
    double fb, fbh, fm;
    double fk, fkh, fvk0;
  } cases[] = {
      {"group 1, M10", 1, 0, 3, 10, 4, 10, round3(0.55 * std::pow(10, 0.7) * std::pow(10, 0.3)),
       round3(0.55 * 0.5 * std::pow(4, 0.7) * std::pow(10, 0.3)), 0.3},
      {"group 2, M10", 2, 0, 3, 12, 3, 10, round3(0.45 * std::pow(12, 0.7) * std::pow(10, 0.3)),
       round3(0.45 * 0.5 * std::pow(3, 0.7) * std::pow(10, 0.3)), 0.3},
      {"group 3, M5", 3, 0, 3, 7.5, 2, 5, round3(0.35 * std::pow(7.5, 0.7) * std::pow(5, 0.3)),
       round3(0.35 * 0.5 * std::pow(2, 0.7) * std::pow(5, 0.3)), 0.2},
      {"group 1, lightweight M5", 1, 0, 4, 10, 4, 5, round3(0.30 * std::pow(10, 0.7) * std::pow(5, 0.3)),
       round3(0.30 * 0.5 * std::pow(4, 0.7) * std::pow(5, 0.3)), 0.15},
      {"group 3, lightweight M5", 3, 0, 4, 8, 2, 5, round3(0.20 * std::pow(8, 0.7) * std::pow(5, 0.3)),
       round3(0.20 * 0.5 * std::pow(2, 0.7) * std::pow(5, 0.3)), 0.15},
      {"precision group 1", 1, 1, 1, 20, 5, 10, round3(0.75 * std::pow(20, 0.85)),
       round3(0.75 * 0.5 * std::pow(5, 0.85)), 0.3},
      {"precision group 2", 2, 1, 1, 15, 5, 10, round3(0.70 * std::pow(15, 0.7)), round3(0.70 * 0.5 * std::pow(5, 0.7)),
       0.3},
      {"precision group 3", 3, 1, 3, 12, 4, 10, round3(0.50 * std::pow(12, 0.7)), round3(0.50 * 0.5 * std::pow(4, 0.7)),
       0.3},
  };
  for (const auto& c : cases) {
    Mv_Material_Masonry_Plain m;
    m.brick_id = 1;
    m.mortar_id = 2;
    brick->group = c.group;
    brick->precision = c.precision;
    brick->fb = c.fb;
    brick->fbh = c.fbh;
    mortar->kind = c.kind;
    mortar->fm = c.fm;
    ASSERT_EQ(m.compute_design_values(1), 1) << c.meaning;
    EXPECT_DOUBLE_EQ(m.fk, c.fk) << c.meaning;
    EXPECT_DOUBLE_EQ(m.fkh, c.fkh) << c.meaning;
    EXPECT_DOUBLE_EQ(m.fvk0, c.fvk0) << c.meaning;
    EXPECT_DOUBLE_EQ(m.E, 1000.0 * c.fk) << c.meaning;
    EXPECT_DOUBLE_EQ(m.G, 400.0 * c.fk) << c.meaning;
    EXPECT_DOUBLE_EQ(m.eps_m, -0.001) << c.meaning;
    // Without tongue and groove: fvlt = 0.065 fb, r = 0.1.
    EXPECT_DOUBLE_EQ(m.fvlt, 0.065 * c.fb) << c.meaning;
    EXPECT_DOUBLE_EQ(m.ratio_r, 0.1) << c.meaning;
  }
}

// The ultimate strain: the brick's eps_mu when its catalogue gives one; a brick without
// it (the Eurocode catalogue's clay units) leaves the masonry its own, -0.002 in a new
// plain masonry, never 0, which leaves the masonry no compressive range. Reinforced
// masonry takes the smaller magnitude of that and the concrete's eps_cu3 (-0.0035),
// then at least the elastic limit -fk / E = -0.001.
TEST(MvMaterialDesignValues, UltimateStrainOfAUnitWithoutOne) {
  TestDorsellDoc doc;
  auto* brick = mv_list_append(doc.bricks, new Mv_Material_Brick);
  brick->id = 1;
  brick->group = 2;
  brick->fb = 10.0;
  auto* mortar = mv_list_append(doc.mortars, new Mv_Material_Mortar);
  mortar->id = 2;
  mortar->kind = Mv_Material_Mortar::GENERAL_PURPOSE;
  mortar->fm = 5.0;
  auto* concrete = mv_list_append(doc.concretes, new Mv_Material_Concrete);
  concrete->id = 3;
  concrete->concrete_class = "C25/30";
  concrete->update_from_class(1);
  const struct {
    double brick_eps_mu, plain, reinforced_start, reinforced;
  } cases[] = {{-0.003, -0.003, -0.001, -0.003},
               {0.0, -0.002, -0.0025, -0.0025},
               {0.00005, -0.002, -0.0025, -0.0025},  // below the catalogue's presence threshold
               {-0.005, -0.005, -0.001, -0.0035}};
  for (const auto& c : cases) {
    SCOPED_TRACE("brick eps_mu " + std::to_string(c.brick_eps_mu));
    brick->eps_mu = c.brick_eps_mu;
    Mv_Material_Masonry_Plain plain;
    plain.brick_id = 1;
    plain.mortar_id = 2;
    ASSERT_EQ(plain.compute_design_values(1), 1);
    EXPECT_DOUBLE_EQ(plain.eps_mu, c.plain);
    EXPECT_DOUBLE_EQ(plain.eps_m, -0.001);
    Mv_Material_Masonry_Reinf reinforced;
    reinforced.brick_id = 1;
    reinforced.mortar_id = 2;
    reinforced.concrete_id = 3;
    reinforced.eps_mu = c.reinforced_start;
    ASSERT_EQ(reinforced.compute_design_values(1), 1);
    EXPECT_DOUBLE_EQ(reinforced.eps_mu, c.reinforced);
  }
}

TEST(MvMaterialDesignValues, SectionChecksBeforeAcceptance) {
  TestDorsellDoc doc;
  auto* steel = mv_list_append(doc.reinforcements, new Mv_Material_Reinforcement);
  steel->id = 3;
  auto bar = [&](double u, double v, int steel_id) {
    return new Mv_Topology_Reinforcement(u, v, steel_id, steel_id == 3 ? steel : nullptr);
  };
  const std::string no_concrete = "Error: No concrete material selected!";
  const std::string no_brick = "Error: No brick material selected!";
  const std::string no_vertical = "Error: No vertical reinforcement material selected!";
  const std::string no_steel = "Error: No material selected in absolute vertical reinforcements ID: 1, ";
  const std::string outside = "Error: Position of absolute vertical reinforcements is out of range ID: 0, ";
  const struct {
    const char* meaning;
    std::function<int()> validate;
    int result;
    std::string message;
  } cases[] = {
      {"lintel without concrete", [] { return Mv_Material_Lintel().validate(1); }, 0, no_concrete},
      {"lintel with its bars inside",
       [&] {
         Mv_Material_Lintel l;
         l.concrete_id = 2;
         l.b = 0.25;
         l.h = 0.3;
         mv_list_append(l.bars, bar(0.25, 0.3, 3));  // on the corner: still inside
         mv_list_append(l.bars, bar(0.0, 0.0, 3));
         return l.validate(1);
       },
       1, ""},
      {"lintel bar without steel",
       [&] {
         Mv_Material_Lintel l;
         l.concrete_id = 2;
         mv_list_append(l.bars, bar(0.1, 0.1, 3));
         mv_list_append(l.bars, bar(0.1, 0.1, -1));
         return l.validate(1);
       },
       0, no_steel},
      {"lintel bar beyond b",
       [&] {
         Mv_Material_Lintel l;
         l.concrete_id = 2;
         l.b = 0.25;
         mv_list_append(l.bars, bar(0.2501, 0.1, 3));
         return l.validate(1);
       },
       0, outside},
      {"reinforced masonry without brick and concrete", [] { return Mv_Material_Masonry_Reinf().validate(1); }, 0,
       no_brick},
      {"reinforced masonry without concrete",
       [] {
         Mv_Material_Masonry_Reinf m;
         m.brick_id = 1;
         return m.validate(1);
       },
       0, no_concrete},
      {"reinforced masonry with vertical bars of no steel",
       [] {
         Mv_Material_Masonry_Reinf m;
         m.brick_id = 1;
         m.concrete_id = 2;
         m.vertical_on = 1;
         return m.validate(1);
       },
       0, no_vertical},
      {"reinforced masonry bar beyond its length",
       [&] {
         Mv_Material_Masonry_Reinf m;
         m.brick_id = 1;
         m.concrete_id = 2;
         m.length = 1.0;
         mv_list_append(m.bars, bar(1.5, 0.1, 3));
         return m.validate(1);
       },
       0, outside},
      {"reinforced concrete without concrete", [] { return Mv_Material_ReinforcedConcrete().validate(1); }, 0,
       no_concrete},
      {"reinforced concrete complete",
       [] {
         Mv_Material_ReinforcedConcrete m;
         m.concrete_id = 2;
         m.vertical_on = 1;
         m.vertical_material_id = 3;
         return m.validate(1);
       },
       1, ""},
  };
  for (const auto& c : cases) {
    doc.messages.clear();
    EXPECT_EQ(c.validate(), c.result) << c.meaning;
    if (c.message.empty()) {
      EXPECT_TRUE(doc.messages.empty()) << c.meaning;
    } else {
      ASSERT_EQ(doc.messages.size(), 1u) << c.meaning;
      EXPECT_EQ(doc.messages[0].first, c.message) << c.meaning;
      EXPECT_EQ(doc.messages[0].second, MV_MB_ERROR) << c.meaning;
    }
  }
}

TEST(MvMaterialDesignValues, BadThinLayerValuesAreRestoredFromTheCountrysCatalogue) {
  TestDorsellDoc doc;
  auto* brick = mv_list_append(doc.bricks, new Mv_Material_Brick);
  brick->id = 7;
  brick->name = "Clay unit";
  brick->precision = 1;
  brick->fb = 10.0;
  brick->fk_thin_layer = 60.0;  // above 50: bad
  auto* mortar = mv_list_append(doc.mortars, new Mv_Material_Mortar);
  mortar->id = 8;
  mortar->kind = Mv_Material_Mortar::THIN_LAYER;
  mortar->fm = 10.0;
  Mv_CatalogueBrick good;
  good.name = "Clay unit";
  good.fb = 12.0;
  good.fk_thin_layer = 6.5;
  good.precision = 1;
  doc.product_database.bricks.push_back(good);
  Mv_Material_Masonry_Plain m;
  m.brick_id = 7;
  m.mortar_id = 8;
  // The batch run restores the catalogue's values without asking; the brick keeps its id.
  ASSERT_EQ(m.compute_design_values(1), 1);
  EXPECT_EQ(brick->id, 7);
  EXPECT_EQ(brick->fk_thin_layer, 6.5);
  EXPECT_EQ(brick->fb, 12.0);
  EXPECT_EQ(m.fk, 6.5);  // the brick's thin-layer value replaces the computed one
  EXPECT_TRUE(doc.log.empty());
}
