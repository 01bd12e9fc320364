// Conversion of confined masonry: columns and panels in a line become one composite wall
// of a generated reinforced masonry with the columns' bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvMaterials.h"

using namespace mv_test;

namespace {

struct Piece {
  int id;
  double xg, length;
  bool column;
};

}  // namespace

// All along x, 0.3 thick. Columns 0.3 long of reinforced concrete 400 (0.3 x 0.3, one bar
// of reinforcement 500 at its centre, concrete 200: fcvk 0.45, gamma_C 1.5, fcvk/fcvm 0.9,
// 2500 kg/m3); panels of plain masonry 100 (1800 kg/m3).
TEST(MvMeshConfined, ChainsBecomeCompositeWalls) {
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    bool converted;
    double length, xg;
    std::vector<double> bar_u;  // bar positions along the composite's section
    double density;             // sum(L T w / n) / sum(L T)
  };
  const Case cases[] = {
      // 0.3 + 1.0 + 0.3 = 1.6 long over x -0.8 .. 0.8; bars at -0.65 + 0.8 and 0.65 + 0.8;
      // density (0.3 x 1800 + 2 x 0.09 x 2500) / 0.48 = 990 / 0.48.
      {"column, panel, column", {{1, 0.0, 1.0, false}, {2, -0.65, 0.3, true}, {3, 0.65, 0.3, true}}, true, 1.6, 0.0,
       {0.15, 1.45}, 990.0 / 0.48},
      // 2.9 long over x -0.8 .. 2.1 (centre 0.65); density (2 x 540 + 3 x 225) / 0.87.
      {"column, panel, column, panel, column",
       {{1, 0.0, 1.0, false}, {2, -0.65, 0.3, true}, {3, 0.65, 0.3, true}, {4, 1.3, 1.0, false}, {5, 1.95, 0.3, true}},
       true, 2.9, 0.65, {0.15, 1.45, 2.75}, 1755.0 / 0.87},
      {"a concrete member at one end only", {{1, 0.0, 1.0, false}, {2, -0.65, 0.3, true}, {3, 1.0, 1.0, false}}, false,
       0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    TestDorsellDoc doc;
    doc.next_object_id = 50;
    doc.next_material_id = 600;
    Mv_Mesh_Generator gen(doc);
    add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100, "M")->weight = 1800.0;
    Mv_Material_Concrete* concrete = add<Mv_Material_Concrete>(doc.concretes, 200, "C");
    concrete->weight = 2500.0;
    concrete->fcvk = 0.45;
    concrete->gamma_C = 1.5;
    concrete->fcvk_fcvm = 0.9;
    add<Mv_Material_Reinforcement>(doc.reinforcements, 500, "R")->area = 201.0;
    Mv_Material_ReinforcedConcrete* rc = add<Mv_Material_ReinforcedConcrete>(doc.reinforced_concrete, 400, "RC");
    rc->weight = 2500.0;
    rc->concrete_id = 200;
    rc->length = 0.3;
    rc->thickness = 0.3;
    mv_list_append(rc->bars, new Mv_Topology_Reinforcement(0.15, 0.15, 500, nullptr));
    for (const Piece& p : c.pieces) {
      Mv_Topology_Wall* w = add<Mv_Topology_Wall>(doc.walls, p.id);
      w->xg = p.xg;
      w->length = p.length;
      w->thickness = 0.3;
      w->height = 3.0;
      w->material_id = p.column ? 400 : 100;
      mv_list_append(gen.structural_walls, new Mv_Topology_Wall(*w));
    }
    gen.check_window_neighbours();
    EXPECT_TRUE(gen.convert_confined_masonry()) << c.what;
    if (!c.converted) {
      EXPECT_EQ(gen.structural_walls.GetSize(), static_cast<int>(c.pieces.size())) << c.what;
      EXPECT_EQ(doc.reinforced_masonry.GetSize(), 0) << c.what;
      continue;
    }
    ASSERT_EQ(gen.structural_walls.GetSize(), 1) << c.what;
    const Mv_Topology_Wall* k = mv_list_at<Mv_Topology_Wall>(gen.structural_walls, 0);
    EXPECT_EQ(k->id, 50) << c.what;
    EXPECT_NEAR(k->length, c.length, 1e-12) << c.what;
    EXPECT_NEAR(k->xg, c.xg, 1e-12) << c.what;
    EXPECT_EQ(k->panel_wall_id, 1);
    EXPECT_EQ(k->start_column_id, 2);
    ASSERT_EQ(doc.reinforced_masonry.GetSize(), 1);
    const Mv_Material_Masonry_Reinf* g = mv_list_at<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 0);
    EXPECT_EQ(k->material_id, g->id);
    EXPECT_EQ(g->id, 600);
    EXPECT_EQ(doc.next_material_id, 601);
    EXPECT_STREQ(g->name, "M_600 (Mesh generated)");
    EXPECT_EQ(g->is_confined, 1);
    EXPECT_EQ(g->option_flag, 1);
    EXPECT_NEAR(g->length, c.length, 1e-12);
    // The smaller end member (the second on a tie) is 0.3 x 0.3: V = 0.45 x 1000 / 1.5 x 0.09
    // = 27 (design) and 0.09 x 0.45 x 1000 / 0.9 = 45 (mean).
    EXPECT_NEAR(g->v_rsc_design, 27.0, 1e-9);
    EXPECT_NEAR(g->v_rsc_mean, 45.0, 1e-9);
    ASSERT_EQ(g->bars.GetSize(), static_cast<int>(c.bar_u.size())) << c.what;
    for (size_t b = 0; b < c.bar_u.size(); ++b) {
      EXPECT_NEAR(g->bars.bar(static_cast<int>(b))->u, c.bar_u[b], 1e-12) << c.what << " " << b;
      EXPECT_NEAR(g->bars.bar(static_cast<int>(b))->v, 0.15, 1e-12) << c.what << " " << b;
      EXPECT_EQ(g->bars.bar(static_cast<int>(b))->material_id, 500);
    }
    EXPECT_NEAR(mv_list_at<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 0)->weight, c.density, 1e-9)
        << c.what;
    for (const Piece& p : c.pieces) {
      ASSERT_EQ(doc.find_wall(p.id)->composite_wall_ids.GetSize(), 1) << c.what << " " << p.id;
      EXPECT_EQ(doc.find_wall(p.id)->composite_wall_ids[0], 50);
    }
    // Clearing the mesh removes the generated material.
    gen.clear();
    EXPECT_EQ(doc.reinforced_masonry.GetSize(), 0);
  }
}

// Under "Romania CR6+P100 2013" the confinement coefficient comes from the table by the
// bars' strength and diameter classes. Column bar 12 mm (113.1 mm2) of fyk 200, fyk/fym
// 0.8, gamma_S 1.15; stirrup 6 mm (28.27 mm2) of fyk 250, gamma_S 1.15. Design: 217.4 and
// 173.9 give strength classes 1 (stirrup) and 0 (bar): 0.1. Without the partial factor the
// strengths 250 and 200 give the same classes (the mean strength 250 of the bar is not
// used): 0.1 again, below the 0.4 the material starts with.
TEST(MvMeshConfined, ConfinementCoefficientFromTheBarClasses) {
  TestDorsellDoc doc;
  doc.building_standard.name = "Romania CR6+P100 2013";
  Mv_Mesh_Generator gen(doc);
  add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100, "M")->weight = 1800.0;
  Mv_Material_Concrete* concrete = add<Mv_Material_Concrete>(doc.concretes, 200, "C");
  concrete->fcvk = 0.45;
  concrete->gamma_C = 1.5;
  concrete->fcvk_fcvm = 0.9;
  Mv_Material_Reinforcement* bar = add<Mv_Material_Reinforcement>(doc.reinforcements, 500, "B12");
  bar->area = 3.1415926535 * 36.0;
  bar->fyk = 200.0;
  bar->fyk_fym = 0.8;
  bar->gamma_S = 1.15;
  Mv_Material_Reinforcement* stirrup = add<Mv_Material_Reinforcement>(doc.reinforcements, 501, "S6");
  stirrup->area = 3.1415926535 * 9.0;
  stirrup->fyk = 250.0;
  stirrup->gamma_S = 1.15;
  Mv_Material_ReinforcedConcrete* rc = add<Mv_Material_ReinforcedConcrete>(doc.reinforced_concrete, 400, "RC");
  rc->concrete_id = 200;
  rc->length = 0.3;
  rc->thickness = 0.3;
  rc->stirrup_material_id = 501;
  mv_list_append(rc->bars, new Mv_Topology_Reinforcement(0.15, 0.15, 500, nullptr));
  const Piece pieces[] = {{1, 0.0, 1.0, false}, {2, -0.65, 0.3, true}, {3, 0.65, 0.3, true}};
  for (const Piece& p : pieces) {
    Mv_Topology_Wall* w = add<Mv_Topology_Wall>(doc.walls, p.id);
    w->xg = p.xg;
    w->length = p.length;
    w->thickness = 0.3;
    w->height = 3.0;
    w->material_id = p.column ? 400 : 100;
    mv_list_append(gen.structural_walls, new Mv_Topology_Wall(*w));
  }
  gen.check_window_neighbours();
  ASSERT_TRUE(gen.convert_confined_masonry());
  ASSERT_EQ(doc.reinforced_masonry.GetSize(), 1);
  const Mv_Material_Masonry_Reinf* g = mv_list_at<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 0);
  EXPECT_DOUBLE_EQ(g->lambda_c_design, 0.1);
  EXPECT_DOUBLE_EQ(g->lambda_c_mean, 0.1);
}
