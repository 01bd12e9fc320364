// The load stages on hand-built meshes: tributary shares, eccentricity moments, window
// self-weights and their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvMaterials.h"

using namespace mv_test;

namespace {

Mv_Mesh_Node* make_node(Mv_ObjectList& nodes, int id, double x, double y, double z) {
  Mv_Mesh_Node* n = mv_list_append(nodes, new Mv_Mesh_Node(x, y, z));
  n->id = id;
  return n;
}

// A ceiling at level 3, 0.2 thick, with one square loading area of the given side.
Mv_Topology_Ceiling* make_ceiling(TestDorsellDoc& doc, double side) {
  Mv_Topology_Ceiling* c = add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 20);
  c->level = 3.0;
  c->height = 0.2;
  c->ceiling_load_id = 7;
  Mv_CeilingGeometryObject area;
  for (const auto& p : {std::pair{-side / 2, -side / 2}, {-side / 2, side / 2}, {side / 2, side / 2}, {side / 2, -side / 2}})
    area.add_vertex(Mv_Point2D(p.first, p.second));
  area.compute_area_and_centroid();
  c->add_loading_area(area);
  return c;
}

std::vector<double> values(const Mv_ObjectList& list) {
  std::vector<double> v;
  for (int i = 0; i < list.GetSize(); ++i) v.push_back(mv_list_at<Mv_Mesh_NodeLoad>(list, i)->value);
  return v;
}

}  // namespace

// Two walls under one loading area of 8 m2, 3 x 0.3 and 1 x 0.3: 3/4 and 1/4 of it.
TEST(MvMeshLoads, TributaryShares) {
  TestDorsellDoc doc;
  Mv_Mesh_Generator gen(doc);
  Mv_Topology_Ceiling* c = make_ceiling(doc, std::sqrt(8.0));
  const int area_id = c->area_at(0)->id;
  double expected[2] = {6.0, 2.0};
  for (int k = 0; k < 2; ++k) {
    Mv_Topology_Wall* w = add<Mv_Topology_Wall>(doc.walls, k + 1);
    w->length = k == 0 ? 3.0 : 1.0;
    w->thickness = 0.3;
    w->height = 3.0;
    w->loading_area_id = area_id;
  }
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(gen.get_tributary_share(doc.find_wall(k + 1), c), expected[k], 1e-9);
  // A wall without that area carries nothing.
  Mv_Topology_Wall other;
  other.loading_area_id = -1;
  EXPECT_EQ(gen.get_tributary_share(&other, c), 0.0);
}

// A wall turned by 90 degrees with e1 = 0.1 under F = 10 kN/m2 x 10 m2 = 100 kN:
// Mx = -sin(90) x 100 x 0.1 = -10, My = cos(90) x 100 x 0.1 = 0 (up to rounding); the top
// node gets -F - G, G = 0.3 x 2 x 3 x 0.5 x 1000 x 9.81 / 1000 = 8.829, the base -G.
TEST(MvMeshLoads, EccentricityMomentsAndSelfWeight) {
  TestDorsellDoc doc;
  *doc.building_standard.get_value("ceilingLoadPermanentGammaG") = 1.0;
  Mv_Mesh_Generator gen(doc);
  add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100)->weight = 1000.0;
  Mv_CeilingLoad* load = add<Mv_CeilingLoad>(doc.Mv_ProjectDocument::ceiling_loads, 7);
  load->dead_load = 10.0;
  load->permanent_load = load->live_load = load->snow_load = 0.0;
  load->gamma_gp = 1.0;
  Mv_Topology_Ceiling* c = make_ceiling(doc, std::sqrt(10.0));
  Mv_Topology_Wall* w = add<Mv_Topology_Wall>(doc.walls, 1);
  w->length = 2.0;
  w->thickness = 0.3;
  w->height = 3.0;
  w->rotation = 90.0;
  w->in_plane_eccentricity = 0.1;
  w->material_id = 100;
  w->loading_area_id = c->area_at(0)->id;
  mv_list_append(gen.structural_walls, new Mv_Topology_Wall(*w));
  make_node(doc.mesh_nodes, 1, 0.0, 0.0, 0.0)->support = 1;
  make_node(doc.mesh_nodes, 2, 0.0, 0.0, 3.0);
  make_node(doc.mesh_nodes, 3, 0.0, 0.0, 3.1);
  ASSERT_TRUE(gen.add_wall_loads(MV_COMBINATION_PUSHOVER, 0.1));
  const Mv_ObjectList& mx = doc.node_loads[MV_LOADS_MOMENT_X_PUSHOVER];
  const Mv_ObjectList& my = doc.node_loads[MV_LOADS_MOMENT_Y_PUSHOVER];
  ASSERT_EQ(mx.GetSize(), 1);
  ASSERT_EQ(my.GetSize(), 1);
  EXPECT_NEAR(mv_list_at<Mv_Mesh_NodeLoad>(mx, 0)->value, -10.0, 1e-6);
  EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(mx, 0)->dof, 4);
  EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(mx, 0)->node_id, 3);
  EXPECT_NEAR(mv_list_at<Mv_Mesh_NodeLoad>(my, 0)->value, 0.0, 1e-6);
  EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(my, 0)->dof, 5);
  EXPECT_EQ(values(doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER]).size(), 2u);
  EXPECT_NEAR(values(doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER])[0], -100.0 - 8.829, 1e-9);
  EXPECT_NEAR(values(doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER])[1], -8.829, 1e-9);

  // A wall without material: string 30725 with its id, and the stage fails.
  mv_list_at<Mv_Topology_Wall>(gen.structural_walls, 0)->material_id = -1;
  EXPECT_FALSE(gen.add_wall_loads(MV_COMBINATION_STATIC, 0.1));
  ASSERT_FALSE(doc.log.empty());
  EXPECT_EQ(doc.log.back(), "Warning: No material for wall ID1");
}

// Window 1.2 long, 0.3 thick, centre (0, 0) along x, height 3, parapet 0.9, opening 1.5,
// masonry 1500 kg/m3, factor 1: q = 0.5 x 0.00981. Parapet loads -0.3 x 0.9 x 1.2 x 1500 x
// 0.5 x 0.00981 = -2.38383 at z 0.45 on the nodes at x +0.6 (end 1) and -0.6 (end 2); the
// masonry above the opening (no lintel), J = 0.6: -0.6 x 0.3 x 1.2 x 1500 x 0.004905 =
// -1.58922 at z 2.7. With the lintel of case "lintel without concrete" (h 0.2, its
// concrete missing): lintel load 0 at end 1 only, J = 0.4: -1.05948 at z 2.8.
TEST(MvMeshLoads, WindowSelfWeights) {
  struct Case {
    const char* what;
    bool ceiling;
    double parapet;
    bool lintel;
    bool parapet_nodes;
    bool result;
    std::vector<double> loads;
    const char* message;
  };
  const Case cases[] = {
      {"parapet under a ceiling", true, 0.9, false, true, true, {-2.38383, -2.38383, -1.58922, -1.58922}, nullptr},
      {"no ceiling at the top", false, 0.9, false, true, true, {0.0, 0.0, -1.58922, -1.58922}, nullptr},
      // Parapet 0.1 (not above 0.1): no parapet loads, no nodes needed; J = 1.4, z 2.3.
      {"parapet of 0.1", true, 0.1, false, false, true, {}, nullptr},
      {"missing parapet node", true, 0.9, false, false, false, {},
       "Eror: Probably incorect orientation of a neighbouring wall. Missing a neighbour for window id: 3"},
      {"lintel without concrete", true, 0.9, true, true, true, {-2.38383, -2.38383, 0.0, -1.05948, -1.05948},
       nullptr},
  };
  for (const Case& c : cases) {
    TestDorsellDoc doc;
    *doc.building_standard.get_value("ceilingLoadPermanentGammaG") = 1.0;
    Mv_Mesh_Generator gen(doc);
    add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100)->weight = 1500.0;
    Mv_Material_Lintel* lintel = add<Mv_Material_Lintel>(doc.lintels, 300);
    lintel->h = 0.2;
    lintel->b = 0.3;
    lintel->concrete_id = 999;
    if (c.ceiling) make_ceiling(doc, 4.0);
    Mv_Topology_Window* o = add<Mv_Topology_Window>(doc.windows, 3);
    o->length = 1.2;
    o->thickness = 0.3;
    o->height = 3.0;
    o->parapet_height = c.parapet;
    o->opening_height = 1.5;
    o->material_id = 100;
    o->lintel_material_id = c.lintel ? 300 : -1;
    int id = 1;
    for (double x : {0.6, -0.6}) {
      if (c.parapet_nodes) make_node(doc.mesh_nodes, id++, x, 0.0, c.parapet / 2.0);
      for (double z : {2.5, 2.7, 2.8}) make_node(doc.mesh_nodes, id++, x, 0.0, z);
    }
    EXPECT_EQ(gen.add_window_self_weight(MV_COMBINATION_PUSHOVER, 0.1), c.result) << c.what;
    const std::vector<double> got = values(doc.node_loads[MV_LOADS_VERTICAL_PUSHOVER]);
    if (c.parapet == 0.1) {
      // Only the masonry above the opening, at z 2.3 where no node is: nothing.
      EXPECT_TRUE(got.empty()) << c.what;
    } else {
      ASSERT_EQ(got.size(), c.loads.size()) << c.what;
      for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.loads[k], 1e-9) << c.what << " " << k;
    }
    if (c.message != nullptr) {
      ASSERT_FALSE(doc.log.empty()) << c.what;
      EXPECT_EQ(doc.log.back(), c.message) << c.what;
    }
    // The static call appends to the static list.
    if (c.result) {
      EXPECT_TRUE(gen.add_window_self_weight(MV_COMBINATION_STATIC, 0.1));
      EXPECT_EQ(doc.node_loads[MV_LOADS_VERTICAL_STATIC].GetSize(), static_cast<int>(got.size())) << c.what;
    }
  }
}
