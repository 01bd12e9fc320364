// The mesh derivation on small buildings: the members, nodes and links of one storey
// with one window, the check messages of faulty inputs, and the vertical-load balance
// and lateral patterns of a two-storey building.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "DocumentTestSupport.h"
#include "LintelWidthCases.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"
#include "Project/MvMaterials.h"

using namespace mv_test;

namespace {

// One storey of height 3 on each of `storeys` levels (storey k from z = 3.2 k):
//   wall 1 + 10k: x 0 .. 1,       centre (0.5, 0), 0.3 thick, masonry 100 (1800 kg/m3)
//   window 3 + 10k: x 1.0 .. 2.2, centre (1.6, 0), parapet 0.9, opening 1.5, lintel 300
//   wall 2 + 10k: x 2.2 .. 3.2,   centre (2.7, 0)
//   ceiling 20 + k at level 3.0 + 3.2 k, 0.2 thick, one loading area x 0 .. 3.2, y -2 .. 2
//   (12.8 m2), ceiling load 7: dead 3, permanent 1, live 2 (psi 2,L 0.3), no snow.
// Lintel 300: b 0.3, h 0.2, concrete 200 (2500 kg/m3). Self-weight factors 1 (pushover),
// 1.35 (static).
struct Building {
  TestDorsellDoc doc;
  Mv_Mesh_Generator gen{doc};

  explicit Building(int storeys) {
    *doc.building_standard.get_value("ceilingLoadPermanentGammaG") = 1.0;
    *doc.building_standard.get_value("ceilingLoadPermanentCoefStatic") = 1.35;
    doc.seismic_parameters.agr = 3.0;
    add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100, "M")->weight = 1800.0;
    add<Mv_Material_Concrete>(doc.concretes, 200, "C")->weight = 2500.0;
    Mv_Material_Lintel* lintel = add<Mv_Material_Lintel>(doc.lintels, 300, "L");
    lintel->b = 0.3;
    lintel->h = 0.2;
    lintel->concrete_id = 200;
    Mv_CeilingLoad* load = add<Mv_CeilingLoad>(doc.Mv_ProjectDocument::ceiling_loads, 7, "Q");
    load->dead_load = 3.0;
    load->permanent_load = 1.0;
    load->live_load = 2.0;
    load->snow_load = 0.0;
    load->gamma_gp = 1.0;
    load->phi_l = 1.0;
    load->psi_2l = 0.3;
    load->phi_s = load->psi_2s = 0.0;
    load->gamma_gs = 1.35;
    load->gamma_ql = 1.5;
    load->gamma_qs = load->psi_0s = 0.0;
    for (int k = 0; k < storeys; ++k) add_storey(k);
  }

  void add_storey(int k) {
    const double z0 = 3.2 * k;
    wall(1 + 10 * k, 0.5, z0);
    Mv_Topology_Window* o = add<Mv_Topology_Window>(doc.windows, 3 + 10 * k);
    o->xg = 1.6;
    o->yg = 0.0;
    o->z0 = z0;
    o->length = 1.2;
    o->thickness = 0.3;
    o->height = 3.0;
    o->parapet_height = 0.9;
    o->opening_height = 1.5;
    o->material_id = 100;
    o->lintel_material_id = 300;
    wall(2 + 10 * k, 2.7, z0);
    add_ceiling(20 + k, z0 + 3.0);
  }

  void add_ceiling(int id, double level) {
    Mv_Topology_Ceiling* c = add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, id);
    c->level = level;
    c->height = 0.2;
    c->ceiling_load_id = 7;
    mv_list_append(c->outline, new Mv_Point3D(0.0, -2.0, c->level, 0.01));
    Mv_CeilingGeometryObject area;
    for (const auto& p : {std::pair{0.0, -2.0}, {0.0, 2.0}, {3.2, 2.0}, {3.2, -2.0}})
      area.add_vertex(Mv_Point2D(p.first, p.second));
    area.compute_area_and_centroid();
    c->add_loading_area(area);
  }

  Mv_Topology_Wall* wall(int id, double xg, double z0) {
    Mv_Topology_Wall* w = add<Mv_Topology_Wall>(doc.walls, id);
    w->xg = xg;
    w->yg = 0.0;
    w->z0 = z0;
    w->length = 1.0;
    w->thickness = 0.3;
    w->height = 3.0;
    w->material_id = 100;
    return w;
  }

  Mv_Mesh_Node* node(int id) { return mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, index_of(doc.mesh_nodes, id)); }
  template <class T>
  T* object(Mv_ObjectList& list, int id) {
    return mv_list_at<T>(list, index_of(list, id));
  }
  static int index_of(const Mv_ObjectList& list, int id) {
    for (int i = 0; i < list.GetSize(); ++i)
      if (const Mv_Mesh_Object* o = mv_list_at<Mv_Mesh_Object>(list, i))
        if (o->id == id) return i;
    return -1;
  }
  double total(int list) {
    double sum = 0.0;
    for (int i = 0; i < doc.node_loads[list].GetSize(); ++i)
      sum += mv_list_at<Mv_Mesh_NodeLoad>(doc.node_loads[list], i)->value;
    return sum;
  }
  double load_on(int list, int node_id) {
    double sum = 0.0;
    for (int i = 0; i < doc.node_loads[list].GetSize(); ++i) {
      const Mv_Mesh_NodeLoad* l = mv_list_at<Mv_Mesh_NodeLoad>(doc.node_loads[list], i);
      if (l->node_id == node_id) sum += l->value;
    }
    return sum;
  }
  bool logged(const std::string& text) const {
    for (const std::string& line : doc.log)
      if (line == text) return true;
    return false;
  }
  std::string log_text() const {
    std::string all;
    for (const std::string& line : doc.log) all += line + "\n";
    return all;
  }
};

std::vector<int> ids_of(const Mv_MeshIntArray& a) {
  std::vector<int> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back(a[i]);
  return v;
}

}  // namespace

// One storey, hand-numbered in creation order (one id counter for nodes, members, links):
//   pier 1:  bottom node 1 (0.5, 0, 0) supported, top node 2 (0.5, 0, 3), member 3,
//            ceiling node 4 (0.5, 0, 3.1) with link 5 [4, 2]
//   pier 2:  nodes 6, 7, member 8, ceiling node 9 (2.7, 0, 3.1), link 10 [9, 7]
//   window:  parapet at z 0.45: nodes 11 (x 2.2, the end touching wall 2) and 12 (x 1.0),
//            member 13, links 14 [6, 11] and 15 [1, 12] (below half the wall height: the
//            pier bottoms); lintel at z 0.9 + 1.5 + 0.1 = 2.5: nodes 16, 17, member 18,
//            links 19 [7, 16], 20 [2, 17]; upper spandrel s = 3 - 0.9 - 1.5 - 0.2 = 0.4 at
//            z 2.8: nodes 21, 22, member 23, appended to links 19 and 20
//   ceiling: diaphragm link 24, master node 25 at the centroid (1.6, 0, 3.1); the link
//            holds 25 and the nodes within 0.1 of z 3.1 (strictly): 4 and 9.
TEST(MvMeshGenerator, OneStoreyWithOneWindow) {
  Building b(1);
  ASSERT_EQ(b.gen.generate_mesh(), 1) << b.log_text();
  EXPECT_TRUE(b.logged("Mesh generated"));
  EXPECT_EQ(b.gen.node_count, 13);
  EXPECT_EQ(b.gen.member_count, 5);
  EXPECT_EQ(b.gen.link_count, 7);

  struct NodeCase {
    int id;
    double x, y, z;
    int support;
  };
  const NodeCase nodes[] = {{1, 0.5, 0, 0, 1},      {2, 0.5, 0, 3, 0},    {4, 0.5, 0, 3.1, 0},  {6, 2.7, 0, 0, 1},
                            {7, 2.7, 0, 3, 0},      {9, 2.7, 0, 3.1, 0},  {11, 2.2, 0, 0.45, 0}, {12, 1.0, 0, 0.45, 0},
                            {16, 2.2, 0, 2.5, 0},   {17, 1.0, 0, 2.5, 0}, {21, 2.2, 0, 2.8, 0}, {22, 1.0, 0, 2.8, 0},
                            {25, 1.6, 0, 3.1, 0}};
  for (const NodeCase& c : nodes) {
    const Mv_Mesh_Node* n = b.node(c.id);
    ASSERT_NE(n, nullptr) << c.id;
    EXPECT_NEAR(n->x, c.x, 1e-12) << c.id;
    EXPECT_NEAR(n->y, c.y, 1e-12) << c.id;
    EXPECT_NEAR(n->z, c.z, 1e-12) << c.id;
    EXPECT_EQ(n->support, c.support) << c.id;
  }

  // Members: ends, source, material, and the section (width, height, kind).
  struct MemberCase {
    int id, node_i, node_j, source, reference;
    double width, height;
    int kind;
  };
  const MemberCase members[] = {{3, 1, 2, 1, 100, 0.3, 1.0, 0},   {8, 6, 7, 2, 100, 0.3, 1.0, 0},
                                {13, 11, 12, 3, 100, 0.3, 0.9, 1}, {18, 16, 17, 3, 300, 0.3, 0.2, 1},
                                {23, 21, 22, 3, 100, 0.3, 0.4, 1}};
  for (const MemberCase& c : members) {
    Mv_Mesh_Element* e = b.object<Mv_Mesh_Element>(b.doc.mesh_elements, c.id);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->node_i, c.node_i) << c.id;
    EXPECT_EQ(e->node_j, c.node_j) << c.id;
    EXPECT_EQ(e->source_id, c.source) << c.id;
    EXPECT_EQ(e->reference, c.reference) << c.id;
    EXPECT_EQ(e->short_beam, 0);
    const Mv_Mesh_Geometry* g = b.object<Mv_Mesh_Geometry>(b.doc.mesh_geometries, e->geometry_id);
    ASSERT_NE(g, nullptr) << c.id;
    EXPECT_DOUBLE_EQ(g->width, c.width) << c.id;
    EXPECT_DOUBLE_EQ(g->height, c.height) << c.id;
    EXPECT_EQ(g->kind, c.kind) << c.id;
  }

  struct LinkCase {
    int id;
    std::vector<int> nodes;
  };
  const LinkCase links[] = {{5, {4, 2}},      {10, {9, 7}},      {14, {6, 11}}, {15, {1, 12}},
                            {19, {7, 16, 21}}, {20, {2, 17, 22}}, {24, {25, 4, 9}}};
  for (const LinkCase& c : links) {
    const Mv_Mesh_RigidLink* r = b.object<Mv_Mesh_RigidLink>(b.doc.mesh_rigid_links, c.id);
    ASSERT_NE(r, nullptr) << c.id;
    EXPECT_EQ(ids_of(r->nodes), c.nodes) << c.id;
    EXPECT_EQ(r->inverse, 0);
  }
  // The diaphragm of a ceiling without bending stiffness ties x, y and the rotation about z.
  const Mv_Mesh_RigidLink* diaphragm = b.object<Mv_Mesh_RigidLink>(b.doc.mesh_rigid_links, 24);
  const int ties[6] = {1, 1, 0, 0, 0, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(diaphragm->tie[k], ties[k]) << k;
  EXPECT_EQ(ids_of(b.gen.master_nodes), std::vector<int>{25});
  EXPECT_EQ(b.gen.get_top_master_node(), 25);
  const Mv_Topology_Ceiling* ceiling = mv_list_at<Mv_Topology_Ceiling>(b.doc.Mv_ProjectDocument::ceilings, 0);
  EXPECT_EQ(ceiling->mesh_link_id, 24);

  // Loads (pushover, factor 1): each wall carries half of the 12.8 m2 at q = 1 x (3 + 1)
  // + 1 x 2 x 0.3 = 4.6 kN/m2, F = 29.44; half its weight G = 0.3 x 1 x 3 x 0.5 x 1800 x
  // 9.81 / 1000 = 7.9461 at each end. Window: parapet -0.3 x 0.9 x 1.2 x 1800 x 0.004905 =
  // -2.860596, lintel -0.3 x 0.2 x 1.2 x 2500 x 0.004905 = -0.8829, masonry above the
  // lintel (0.4) -0.4 x 0.3 x 1.2 x 1800 x 0.004905 = -1.271376, at each end.
  const int vp = MV_LOADS_VERTICAL_PUSHOVER;
  EXPECT_NEAR(b.load_on(vp, 2), -29.44 - 7.9461, 1e-9);
  EXPECT_NEAR(b.load_on(vp, 1), -7.9461, 1e-9);
  EXPECT_NEAR(b.load_on(vp, 11), -2.860596, 1e-9);
  EXPECT_NEAR(b.load_on(vp, 17), -0.8829, 1e-9);
  EXPECT_NEAR(b.load_on(vp, 22), -1.271376, 1e-9);
  // Zero eccentricities still give the two moment entries of each wall.
  EXPECT_EQ(b.doc.node_loads[MV_LOADS_MOMENT_X_PUSHOVER].GetSize(), 2);
  EXPECT_EQ(b.doc.node_loads[MV_LOADS_MOMENT_Y_PUSHOVER].GetSize(), 2);
  EXPECT_NEAR(b.total(MV_LOADS_MOMENT_X_PUSHOVER), 0.0, 1e-12);
  // One storey: both patterns are 1 on the master node.
  for (int list : {MV_LOADS_PATTERN_1, MV_LOADS_PATTERN_2}) {
    ASSERT_EQ(b.doc.node_loads[list].GetSize(), 1);
    EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(b.doc.node_loads[list], 0)->node_id, 25);
    EXPECT_DOUBLE_EQ(mv_list_at<Mv_Mesh_NodeLoad>(b.doc.node_loads[list], 0)->value, 1.0);
  }
  // The document's walls get the generated ids back.
  EXPECT_EQ(ids_of(b.doc.find_wall(1)->mesh_part_ids), std::vector<int>{3});
}

// Faulty inputs stop the derivation with their message (or only warn) and leave no mesh.
TEST(MvMeshGenerator, CheckMessagesOfFaultyInputs) {
  struct Case {
    const char* what;
    void (*spoil)(Building&);
    const char* message;
    int result;
  };
  const Case cases[] = {
      {"wall without material", [](Building& b) { b.doc.find_wall(2)->material_id = -1; },
       "Warning: No material for wall ID2, ", 0},
      {"window without lintel", [](Building& b) { b.doc.find_window(3)->lintel_material_id = -1; },
       "Warning: No lintel material for windows ID 3, ", 0},
      {"lintel without concrete",
       [](Building& b) { mv_list_at<Mv_Material_Lintel>(b.doc.lintels, 0)->concrete_id = -1; },
       "Warning: Missing concrete in lintel material for windows ID 3, ", 0},
      {"ceiling load without dead load",
       [](Building& b) { mv_list_at<Mv_CeilingLoad>(b.doc.Mv_ProjectDocument::ceiling_loads, 0)->dead_load = 0.05; },
       "Warning: No dead load for ceiling ID: 7, ", 0},
      {"window without a neighbour", [](Building& b) { b.doc.find_wall(2)->xg = 4.0; },
       "Eror: Probably incorect orientation of a neighbouring wall. Missing a neighbour for window id: 3", 0},
      {"two walls in one place", [](Building& b) { b.wall(9, 0.5, 0.0); },
       "Error: Walls conflict 1 - 9, 9 - 1,\nIn each pair the two take one place: each one's centre lies in the "
       "other's plan where their heights meet (or two ceilings lie closer than their thickness). No mesh is derived. "
       "Delete one of the two, or move it.",
       0},
      // A short wall whose centre lies in wall 1, but not the other way round: a warning only.
      {"short wall inside a long one",
       [](Building& b) {
         Mv_Topology_Wall* w = b.wall(9, 0.8, 0.0);
         w->yg = 0.05;
         w->length = 0.2;
         w->thickness = 0.1;
       },
       "Warning: Walls conflict 9 - 1,\nIn each pair the first one's centre (Xg, Yg) lies in the second one's plan "
       "where their heights meet or touch: the derivation goes on, and the first one's piers may stand inside the "
       "second. Shorten or move the first one so that it ends at the other's face, or check the two storeys' heights "
       "(Z0 and height).",
       1},
      // 0.5 m brick in a 0.3 m wall: a warning only.
      {"bad wall depth",
       [](Building& b) {
         add<Mv_Material_Brick>(b.doc.bricks, 400)->depth = 500.0;
         Mv_Material_Masonry_Plain* m = add<Mv_Material_Masonry_Plain>(b.doc.plain_masonry, 101);
         m->weight = 1800.0;
         m->brick_id = 400;
         b.doc.find_wall(1)->material_id = 101;
       },
       "Warning: Bad depth in wall: 1 (0.500!=0.300),  \nThe unit of the wall's masonry is not as deep as the wall is "
       "thick (unit depth != wall thickness, in m). The mesh is derived with the wall's thickness. Give the wall's "
       "material a unit of its thickness, or enter the thickness its unit gives.",
       1},
  };
  for (const Case& c : cases) {
    Building b(1);
    c.spoil(b);
    EXPECT_EQ(b.gen.generate_mesh(), c.result) << c.what;
    EXPECT_TRUE(b.logged(c.message)) << c.what << "\n" << b.log_text();
    if (c.result == 0) {
      EXPECT_TRUE(b.logged("Errors were encountered during meshing! Mesh could not be generated. ")) << c.what;
      EXPECT_EQ(b.doc.mesh_nodes.GetSize(), 0) << c.what;
      EXPECT_EQ(b.doc.mesh_elements.GetSize(), 0) << c.what;
      for (int k = 0; k < MV_NODE_LOAD_LISTS; ++k) EXPECT_EQ(b.doc.node_loads[k].GetSize(), 0) << c.what;
      EXPECT_EQ(b.gen.result, 0);
    }
  }
}

// A 0.36 m wall: a unit within 0.1 m of its thickness (0.38, 0.30) raises no depth warning;
// 0.25 m and 0.24 m units do, and the warning says what the derivation did.
TEST(MvMeshGenerator, ADepthWarningOnlyForAUnitThatDoesNotFillTheWall) {
  const struct {
    double unit_mm;
    const char* entry;  // "" for no warning
  } cases[] = {{380.0, ""}, {300.0, ""}, {250.0, "1 (0.250!=0.360),  "}, {240.0, "1 (0.240!=0.360),  "}};
  for (const auto& c : cases) {
    Building b(1);
    add<Mv_Material_Brick>(b.doc.bricks, 400)->depth = c.unit_mm;
    Mv_Material_Masonry_Plain* m = add<Mv_Material_Masonry_Plain>(b.doc.plain_masonry, 101);
    m->weight = 1800.0;
    m->brick_id = 400;
    b.doc.find_wall(1)->material_id = 101;
    b.doc.find_wall(1)->thickness = 0.36;
    b.gen.generate_mesh();
    std::string depth_line;
    for (const std::string& line : b.doc.log)
      if (line.rfind("Warning: Bad depth in wall", 0) == 0) depth_line = line;
    if (*c.entry == '\0') {
      EXPECT_EQ(depth_line, "") << c.unit_mm;
      continue;
    }
    EXPECT_EQ(depth_line.rfind(std::string("Warning: Bad depth in wall: ") + c.entry + "\n", 0), 0u) << depth_line;
    EXPECT_NE(depth_line.find("The mesh is derived with the wall's thickness."), std::string::npos) << depth_line;
  }
}

// A lintel 0.1 m or more narrower or wider than its window is thick is warned of, with what
// the derivation did and what to change; the mesh is derived all the same.
TEST(MvMeshGenerator, ALintelWarningOnlyForALintelNotAsWideAsItsWall) {
  for (const LintelWidthCase& c : kLintelWidthCases) {
    SCOPED_TRACE(std::to_string(c.b) + " in " + std::to_string(c.thickness));
    Building b(1);
    mv_list_at<Mv_Material_Lintel>(b.doc.lintels, 0)->b = c.b;
    b.doc.find_wall(1)->thickness = b.doc.find_wall(2)->thickness = c.thickness;
    b.doc.find_window(3)->thickness = c.thickness;
    EXPECT_EQ(b.gen.generate_mesh(), 1) << b.log_text();
    std::string lintel_line;
    for (const std::string& line : b.doc.log)
      if (line.rfind("Warning: Bad depth in lintel", 0) == 0) lintel_line = line;
    if (!c.warned) {
      EXPECT_EQ(lintel_line, "");
      continue;
    }
    char entry[64];
    std::snprintf(entry, sizeof entry, "3 (%.3f!=%.3f),  ", c.b, c.thickness);
    EXPECT_EQ(lintel_line, std::string("Warning: Bad depth in lintel: ") + entry +
                               "\nThe lintel is not as wide as the window is thick (lintel width b != window "
                               "thickness, in m; 0 for a window without a lintel). The lintel is derived with its "
                               "own width. Give the lintel the window's thickness as its width b, or pick a lintel "
                               "of that width.");
  }
}

// Two storeys: the vertical loads on the mesh add up to the building's weight and the
// ceilings' applied loads (hand sum per storey, pushover combination, factor 1):
//   walls    2 x 0.3 x 1 x 3 x 1800 x 9.81 / 1000               = 31.7844
//   windows  (0.9 + 0.4) x 1.2 x 0.3 x 1800 x 9.81 / 1000       =  8.263944
//   lintel   0.3 x 0.2 x 1.2 x 2500 x 9.81 / 1000               =  1.7658
//   ceiling  4.6 kN/m2 x 12.8 m2                                 = 58.88
//   storey                                                       = 100.694144
// Static (self-weight 1.35, ceiling 1.35 x 4 + 1.5 x 2 = 8.4 kN/m2):
//   1.35 x (31.7844 + 8.263944 + 1.7658) + 8.4 x 12.8 = 56.4490944 + 107.52 = 163.9690944
TEST(MvMeshGenerator, TwoStoreysCarryTheBuildingWeight) {
  Building b(2);
  ASSERT_EQ(b.gen.generate_mesh(), 1) << b.log_text();
  EXPECT_NEAR(b.total(MV_LOADS_VERTICAL_PUSHOVER), -2 * 100.694144, 1e-8);
  EXPECT_NEAR(b.total(MV_LOADS_VERTICAL_STATIC), -2 * 163.9690944, 1e-8);

  // The upper piers stand on the ceiling nodes of the lower ones: pier 11's bottom node
  // joins link 5 [4, 2], so no link between storeys is needed.
  const Mv_Mesh_RigidLink* r = b.object<Mv_Mesh_RigidLink>(b.doc.mesh_rigid_links, 5);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nodes.GetSize(), 3);
  const Mv_Mesh_Node* upper_bottom = b.node(r->nodes[2]);
  EXPECT_NEAR(upper_bottom->z, 3.2, 1e-12);
  EXPECT_EQ(upper_bottom->support, 0);

  // Master nodes at 3.1 and 6.3. First zone from 3.1 - (3 + 3) / (2 x 2) = 1.6 to 4.7:
  // lintels, upper spandrels and tops of storey 1, bases and parapets of storey 2:
  //   m1 = 2 x (0.8829 + 1.271376 + 37.3861 + 7.9461 + 2.860596) = 100.694144
  // second zone from 4.7: lintels, spandrels and tops of storey 2:
  //   m2 = 2 x (0.8829 + 1.271376 + 37.3861) = 79.080752
  ASSERT_EQ(b.gen.master_nodes.GetSize(), 2);
  const int top = b.gen.get_top_master_node();
  EXPECT_EQ(top, b.gen.master_nodes[1]);
  EXPECT_NEAR(b.node(top)->z, 6.3, 1e-12);
  const double m1 = 100.694144, m2 = 79.080752;
  const int low = b.gen.master_nodes[0];
  EXPECT_NEAR(b.load_on(MV_LOADS_PATTERN_2, low), 1.0, 1e-9);
  EXPECT_NEAR(b.load_on(MV_LOADS_PATTERN_2, top), m2 / m1, 1e-9);
  EXPECT_NEAR(b.load_on(MV_LOADS_PATTERN_1, low), (m1 * 3.1 / 6.3) / m2, 1e-9);
  EXPECT_NEAR(b.load_on(MV_LOADS_PATTERN_1, top), 1.0, 1e-9);
}

// A project file keeps the master nodes and id counters of its last mesh in the mesher's
// section; after the mesh was discarded without the program's mesher (a tool editing the
// file), the section still holds them. A new mesh numbers its objects afresh and names only
// its own master nodes, the first storey's and the second's, at the ceiling levels 3.1 and 6.3.
TEST(MvMeshGenerator, ANewMeshHasOnlyItsOwnMasterNodes) {
  Building b(2);
  for (int stale : {332, 334, 336}) b.gen.master_nodes.Add(stale);
  b.gen.next_object_id = 333;
  b.gen.next_geometry_id = 73;
  ASSERT_EQ(b.gen.generate_mesh(), 1) << b.log_text();
  // Numbered afresh as any first mesh: node 1 at the foot of pier 1, geometry 1 first.
  ASSERT_NE(b.node(1), nullptr);
  EXPECT_NEAR(b.node(1)->z, 0.0, 1e-12);
  const Mv_Mesh_Geometry* first = mv_list_at<Mv_Mesh_Geometry>(b.doc.mesh_geometries, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 1);
  ASSERT_EQ(b.gen.master_nodes.GetSize(), 2) << ::testing::PrintToString(ids_of(b.gen.master_nodes));
  const double levels[2] = {3.1, 6.3};
  for (int j = 0; j < 2; ++j) {
    const Mv_Mesh_Node* master = b.node(b.gen.master_nodes[j]);
    ASSERT_NE(master, nullptr) << b.gen.master_nodes[j];
    EXPECT_NEAR(master->z, levels[j], 1e-12);
  }
}

// The document discards a mesh with the mesher's record of it: the counts and master
// nodes kept for the project file go, the mesher's settings stay.
TEST(MvMeshGenerator, DiscardingTheMeshForgetsItsMasterNodes) {
  TestDorsellDoc doc;
  doc.mesh_result = 1;
  doc.generator_section.node_count = 182;
  doc.generator_section.member_count = 72;
  doc.generator_section.rigid_link_count = 84;
  doc.generator_section.master_nodes = {332, 334, 336};
  doc.generator_section.link_modulus = 2.5e6;
  doc.generator_section.step_length = 0.031;
  ASSERT_TRUE(doc.discard_mesh());
  EXPECT_TRUE(doc.generator_section.master_nodes.empty());
  EXPECT_EQ(doc.generator_section.node_count, 0);
  EXPECT_EQ(doc.generator_section.member_count, 0);
  EXPECT_EQ(doc.generator_section.rigid_link_count, 0);
  EXPECT_EQ(doc.generator_section.link_modulus, 2.5e6);
  EXPECT_EQ(doc.generator_section.step_length, 0.031);
}

// A ceiling entered below an existing one: the mesh command puts it first and its load
// with it, so the pages, which pair a ceiling with the load at the same position, keep
// every ceiling's own load (deleting a ceiling afterwards deletes its own load).
TEST(MvMeshGenerator, CeilingsOrderedWithTheirLoads) {
  Building b(2);
  Mv_ObjectList& ceilings = b.doc.Mv_ProjectDocument::ceilings;
  Mv_ObjectList& loads = b.doc.Mv_ProjectDocument::ceiling_loads;
  // The upper ceiling first, each with a load of its own.
  ceilings[0].swap_ptrs(ceilings[1]);
  mv_list_at<Mv_CeilingLoad>(loads, 0)->name = "upper";
  Mv_CeilingLoad* lower = add<Mv_CeilingLoad>(loads, 8, "lower");
  *lower = *mv_list_at<Mv_CeilingLoad>(loads, 0);
  lower->id = 8;
  lower->name = "lower";
  for (int i = 0; i < 2; ++i) {
    auto* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i);
    auto* l = mv_list_at<Mv_CeilingLoad>(loads, i);
    c->ceiling_load_id = l->id;
    l->ceiling_id = c->id;
  }
  ASSERT_EQ(b.gen.generate_mesh(), 1) << b.log_text();
  EXPECT_NEAR(b.total(MV_LOADS_VERTICAL_PUSHOVER), -2 * 100.694144, 1e-8);
  const char* names[] = {"lower", "upper"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i);
    const auto* l = mv_list_at<Mv_CeilingLoad>(loads, i);
    EXPECT_NEAR(c->level, 3.0 + 3.2 * i, 1e-12);
    EXPECT_STREQ(l->name, names[i]);
    EXPECT_EQ(l->ceiling_id, c->id);
    EXPECT_EQ(c->ceiling_load_id, l->id);
  }
}

TEST(MvMeshGenerator, DriverMessages) {
  {
    // agr 0.49 warns and goes on; 0.5 does not warn.
    for (double agr : {0.49, 0.5}) {
      Building b(1);
      b.doc.seismic_parameters.agr = agr;
      EXPECT_EQ(b.gen.generate_mesh(), 1) << agr;
      EXPECT_EQ(b.logged(mv_mesh_string(30912).GetString()), agr < 0.5) << agr;
    }
  }
  {
    // Two windows without neighbours, ids 5 and 7.
    Building b(0);
    for (int id : {5, 7}) {
      Mv_Topology_Window* o = add<Mv_Topology_Window>(b.doc.windows, id);
      o->xg = 10.0 * id;
      o->thickness = 0.3;
    }
    EXPECT_EQ(b.gen.generate_mesh(), 0);
    EXPECT_TRUE(b.logged(
        "Eror: Probably incorect orientation of a neighbouring wall. Missing a neighbour for window id: 5 ,7"))
        << b.log_text();
  }
  {
    // Nothing to mesh: silent in batch mode, otherwise the message through the report.
    for (bool batch : {true, false}) {
      Building b(0);
      b.doc.batch = batch;
      b.doc.walls.RemoveAll();
      EXPECT_EQ(b.gen.generate_mesh(), 0);
      EXPECT_EQ(b.gen.lowest_wall_base, 0.0);
      EXPECT_EQ(b.logged("Meshing is not possible. Too few points in the model."), !batch) << batch;
    }
  }
}

TEST(MvMeshGenerator, ProjectFileSection) {
  Building b(1);
  ASSERT_EQ(b.gen.generate_mesh(), 1);
  b.gen.inter_storey_connection = MV_CONNECTION_PROPORTIONAL;
  b.gen.minimum_relative_overlapping = 0.7;
  b.gen.link_modulus = 2.5e6;
  b.gen.step_length = 0.031;
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { b.gen.Serialize(ar); });
  Mv_Mesh_Generator loaded(b.doc);
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.result, 1);
  EXPECT_EQ(loaded.node_count, 13);
  EXPECT_EQ(loaded.next_object_id, b.gen.next_object_id);
  EXPECT_EQ(loaded.inter_storey_connection, MV_CONNECTION_PROPORTIONAL);
  EXPECT_EQ(loaded.minimum_relative_overlapping, 0.7);
  EXPECT_EQ(loaded.link_modulus, 2.5e6);
  EXPECT_EQ(loaded.step_length, 0.031);
  EXPECT_EQ(ids_of(loaded.master_nodes), std::vector<int>{25});
  // The wall lists are copied again from the document's walls.
  EXPECT_EQ(loaded.structural_walls.GetSize(), 2);
}

TEST(MvMeshGenerator, ProjectFileSectionOfVersion29) {
  // Version 29: the section ends after the counts and the master nodes; the defaults of
  // old files come in.
  TestDorsellDoc doc;
  Mv_Mesh_Generator old(doc);
  old.change_rigid_link_to_element = 1;
  const Bytes v29 = cat({i32(1), i32(4), i32(2), i32(1), i32(9), i32(3), u32(1), u16(1), i32(7)});
  EXPECT_EQ(load_after_general_info(doc, 29, v29, [&](CArchive& ar) { old.Serialize(ar); }), kSentinel);
  EXPECT_EQ(old.result, 1);
  EXPECT_EQ(old.next_geometry_id, 3);
  EXPECT_EQ(old.minimum_relative_overlapping, 0.8);
  EXPECT_EQ(old.inter_storey_connection, 0);
  EXPECT_EQ(old.vertical_load_steps, 1);
  EXPECT_EQ(old.rigid_short_beams, 1);
  EXPECT_EQ(old.change_rigid_link_to_element, 0);
  EXPECT_EQ(old.ceiling_without_bending_stiffness, 1);
  EXPECT_EQ(old.change_pm_rc_to_rm, 1);
  EXPECT_EQ(old.link_modulus, 1000000.0);
  EXPECT_EQ(ids_of(old.master_nodes), std::vector<int>{7});
  // Files before version 82 also renew the step settings of the analyses.
  EXPECT_EQ(old.maximum_relative_step_length, 10.0);
  EXPECT_EQ(old.minimum_relative_step_length, 0.1);
  EXPECT_EQ(doc.analyses_settings.maximum_iterations, 30);
  EXPECT_EQ(doc.analyses_settings.required_iterations, 15);
}

// Default step length = (top of the highest ceiling - lowest wall base) x drift / 100,
// rounded to 5 decimals: (3.0 + 0.2 - 0) x 0.3 / 100 = 0.0096. A step length the engineer
// set survives the derivation.
TEST(MvMeshGenerator, DefaultStepLength) {
  for (int set_by_user : {0, 1}) {
    Building b(1);
    b.doc.analysis_parameters.masonry_damage_drift = 0.3;
    b.doc.analyses_settings.use_step_length = set_by_user;
    b.gen.step_length = 0.05;
    ASSERT_EQ(b.gen.generate_mesh(), 1);
    EXPECT_DOUBLE_EQ(b.gen.default_step_length, 0.0096);
    EXPECT_DOUBLE_EQ(b.gen.step_length, set_by_user ? 0.05 : 0.0096);
  }
}

// RC ring 350 (0.3 x 0.2) on the ceiling of the one-storey building: from each window
// neighbour's ceiling node (4 over wall 1, 9 over wall 2) to the node over the window's
// centre, which is the master node 25 at the slab's centroid (1.6, 0, 3.1). The corner
// node is the wall's own ceiling node (equal rotations), so the first leg is empty.
TEST(MvMeshGenerator, RingBeamsAlongTheWallTops) {
  struct Case {
    int ring_id;
    int members;
    int ceiling_ring_id_after;
  };
  for (const Case& c : {Case{350, 7, 350}, Case{999, 5, -1}}) {
    Building b(1);
    Mv_Material_RCRing* ring = add<Mv_Material_RCRing>(b.doc.rc_rings, 350, "Ring");
    ring->b = 0.3;
    ring->h = 0.2;
    ring->concrete_id = 200;
    Mv_Topology_Ceiling* ceiling = mv_list_at<Mv_Topology_Ceiling>(b.doc.Mv_ProjectDocument::ceilings, 0);
    ceiling->rc_ring_material_id = c.ring_id;
    ASSERT_EQ(b.gen.generate_mesh(), 1) << b.log_text();
    EXPECT_EQ(b.doc.mesh_elements.GetSize(), c.members) << c.ring_id;
    EXPECT_EQ(ceiling->rc_ring_material_id, c.ceiling_ring_id_after);
    if (c.members == 5) continue;
    const std::pair<int, int> ends[] = {{4, 25}, {9, 25}};
    for (int k = 0; k < 2; ++k) {
      const Mv_Mesh_Element* e = mv_list_at<Mv_Mesh_Element>(b.doc.mesh_elements, 5 + k);
      EXPECT_EQ(e->node_i, ends[k].first) << k;
      EXPECT_EQ(e->node_j, ends[k].second) << k;
      EXPECT_EQ(e->reference, 350);
      EXPECT_EQ(e->source_id, 20);
      const Mv_Mesh_Geometry* g = b.object<Mv_Mesh_Geometry>(b.doc.mesh_geometries, e->geometry_id);
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->width, 0.3);
      EXPECT_EQ(g->height, 0.2);
      EXPECT_EQ(g->kind, MV_GEOMETRY_HORIZONTAL);
      bool listed = false;
      for (int i = 0; i < ceiling->mesh_ids.GetSize(); ++i) listed = listed || ceiling->mesh_ids[i] == e->id;
      EXPECT_TRUE(listed) << k;
    }
  }
}

// Member-stage edge cases on the one-storey building.
TEST(MvMeshGenerator, SpandrelsAndPierEnds) {
  struct Case {
    const char* what;
    void (*change)(Building&);
    int members;
    const char* warning;
  };
  const Case cases[] = {
      // Upper spandrel s = 3 - 0.9 - 1.5 - 0.2: 0.4 normally; opening 1.81 gives s = 0.09 (not
      // created: it must exceed 0.1), 1.8 gives 0.1 (computed as 0.10000000000000003: not
      // created either), 1.79 gives 0.11 (created).
      {"upper spandrel of 0.09", [](Building& b) { b.doc.find_window(3)->opening_height = 1.81; }, 4, nullptr},
      {"upper spandrel of 0.1", [](Building& b) { b.doc.find_window(3)->opening_height = 1.8; }, 4, nullptr},
      {"upper spandrel of 0.11", [](Building& b) { b.doc.find_window(3)->opening_height = 1.79; }, 5, nullptr},
      {"no parapet", [](Building& b) { b.doc.find_window(3)->parapet_height = 0.0; }, 4, nullptr},
  };
  for (const Case& c : cases) {
    Building b(1);
    c.change(b);
    ASSERT_EQ(b.gen.generate_mesh(), 1) << c.what << "\n" << b.log_text();
    EXPECT_EQ(b.doc.mesh_elements.GetSize(), c.members) << c.what;
  }
  {
    // A wall standing at 0.5 with no slab below and not at the lowest base: listed, and
    // its bottom node is supported anyway.
    Building b(1);
    Mv_Topology_Wall* w = b.wall(9, 0.5, 0.5);
    w->yg = 1.0;
    w->height = 2.5;
    ASSERT_EQ(b.gen.generate_mesh(), 1) << b.log_text();
    EXPECT_TRUE(b.logged("Warning: There is no wall or ceiling under these walls and they are not at the bottom of "
                         "the construction :9,  "))
        << b.log_text();
    const Mv_Mesh_Node* base = b.gen.find_node(0.5, 1.0, 0.5, 0.01);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->support, 1);
  }
}

// The checks on their own.
TEST(MvMeshGenerator, ModelChecks) {
  {
    // Ceilings: 0.15 apart with thicknesses 0.2 and 0.1 conflict; 0.12 apart, both 0.05,
    // do not; 0.08 apart, both 0.05, do.
    struct Case {
      double gap, h1, h2;
      bool conflict;
    };
    for (const Case& c : {Case{0.15, 0.2, 0.1, true}, Case{0.12, 0.05, 0.05, false}, Case{0.08, 0.05, 0.05, true}}) {
      TestDorsellDoc doc;
      Mv_Mesh_Generator gen(doc);
      add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 1)->height = c.h1;
      Mv_Topology_Ceiling* second = add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 2);
      second->height = c.h2;
      second->level = c.gap;
      EXPECT_EQ(gen.check_overlaps() != 0, c.conflict) << c.gap;
      if (c.conflict) EXPECT_EQ(doc.log.back().rfind("Error: Walls conflict 1 - 2,\n", 0), 0u) << doc.log.back();
    }
  }
  {
    // A T-junction drawn axis to axis: the stem wall 2 (0.25 thick, 4 long) ends on the axis
    // of the cross wall 1, 0.36 thick, whose pier between two windows is centred on the
    // stem. The pier's centre lies on the stem's end edge, at whichever end and in
    // whichever direction the stem was drawn: no conflict. A pier centre that lies inside
    // the stem, or a stub that ends inside the cross wall, still is one.
    struct Case {
      const char* what;
      double stem_rotation;   // the stem runs from the cross wall's axis along this direction
      double pier_offset;     // the pier's centre from the stem's end, into the stem
      double stem_length;
      const char* warning;    // "" none
    };
    const Case cases[] = {
        {"stem drawn north", 90.0, 0.0, 4.0, ""},
        {"stem drawn south", 270.0, 0.0, 4.0, ""},
        {"stem drawn east", 0.0, 0.0, 4.0, ""},
        {"stem drawn west", 180.0, 0.0, 4.0, ""},
        {"stem drawn north, 1 mm off the edge", 90.0, 0.001, 4.0, ""},
        {"pier centre 5 cm inside the stem", 90.0, 0.05, 4.0, "Warning: Walls conflict 1 - 2,\n"},
        {"a stub ending inside the cross wall", 90.0, 0.0, 0.15, "Warning: Walls conflict 2 - 1,\n"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      TestDorsellDoc doc;
      Mv_Mesh_Generator gen(doc);
      const double a = c.stem_rotation * 3.141592653589793 / 180.0;
      const double ux = std::cos(a), uy = std::sin(a);
      // The junction at (5, 3); the cross wall runs across the stem's direction.
      Mv_Topology_Wall* cross = add<Mv_Topology_Wall>(doc.walls, 1);
      cross->xg = 5.0 + c.pier_offset * ux;
      cross->yg = 3.0 + c.pier_offset * uy;
      cross->length = 1.6;
      cross->thickness = 0.36;
      cross->rotation = c.stem_rotation + 90.0;
      Mv_Topology_Wall* stem = add<Mv_Topology_Wall>(doc.walls, 2);
      stem->xg = 5.0 + c.stem_length / 2.0 * ux;
      stem->yg = 3.0 + c.stem_length / 2.0 * uy;
      stem->length = c.stem_length;
      stem->thickness = 0.25;
      stem->rotation = c.stem_rotation;
      for (Mv_Topology_Wall* w : {cross, stem}) w->height = 2.8;
      EXPECT_EQ(gen.check_overlaps(), 0);
      const std::string said = doc.log.empty() ? "" : doc.log.back();
      if (*c.warning == 0)
        EXPECT_EQ(said.find("Walls conflict"), std::string::npos) << said;
      else
        EXPECT_EQ(said.rfind(c.warning, 0), 0u) << said;
    }
  }
  {
    // Two overlapping windows turned by more than 10 degrees against each other: a warning.
    TestDorsellDoc doc;
    Mv_Mesh_Generator gen(doc);
    for (int id : {4, 5}) {
      Mv_Topology_Window* o = add<Mv_Topology_Window>(doc.windows, id);
      o->thickness = 0.3;
      o->rotation = id == 5 ? 45.0 : 0.0;
    }
    EXPECT_EQ(gen.check_overlaps(), 0);
    EXPECT_EQ(doc.log.back().rfind("Warning: Walls conflict 4 - 5, 5 - 4,\n", 0), 0u) << doc.log.back();
  }
  {
    // A wall of reinforced concrete without vertical material and with a bar without material.
    TestDorsellDoc doc;
    Mv_Mesh_Generator gen(doc);
    Mv_Material_ReinforcedConcrete* rc = add<Mv_Material_ReinforcedConcrete>(doc.reinforced_concrete, 40);
    rc->concrete_id = 200;
    rc->vertical_on = 1;
    mv_list_append(rc->bars, new Mv_Topology_Reinforcement(0.1, 0.1, 500, nullptr));
    mv_list_append(rc->bars, new Mv_Topology_Reinforcement(0.1, 0.1, -1, nullptr));
    add<Mv_Topology_Wall>(doc.walls, 6)->material_id = 40;
    EXPECT_FALSE(gen.check_missing_materials());
    EXPECT_EQ(doc.log.back(), "Warning: No material for wall ID6, (Reinforcement: Vertical, 1, )");
  }
  {
    // Incomplete reinforced masonry (no brick) is reported before an incomplete lintel.
    TestDorsellDoc doc;
    Mv_Mesh_Generator gen(doc);
    Mv_Material_Masonry_Reinf* rm = add<Mv_Material_Masonry_Reinf>(doc.reinforced_masonry, 12);
    rm->concrete_id = 200;
    add<Mv_Material_Lintel>(doc.lintels, 13);
    EXPECT_FALSE(gen.check_material_definitions());
    EXPECT_EQ(doc.log.back(), "Error: Error in reinforced masonry material ID:12, ");
    EXPECT_EQ(doc.next_material_id, 14);
  }
  {
    // Material ids near the integer limit: neither the next id (2147483647 + 1) nor the
    // horizontal masonry variants (id + 10^10) would be an int; the largest id that
    // leaves room for them passes.
    const struct {
      int id;
      bool refused;
    } cases[] = {{2147483647, true}, {1000000001, true}, {1000000000, true}, {999999999, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.id);
      TestDorsellDoc doc;
      Mv_Mesh_Generator gen(doc);
      add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 5);
      add<Mv_Material_Masonry_Plain>(doc.plain_masonry, c.id);
      EXPECT_EQ(gen.check_material_definitions(), !c.refused);
      if (c.refused) {
        EXPECT_EQ(doc.log.back(), "Error: Material ID too large:" + std::to_string(c.id) + ", ");
      } else {
        EXPECT_EQ(doc.next_material_id, 1000000000);
      }
    }
  }
  {
    // A structural wall without a ceiling on top.
    TestDorsellDoc doc;
    Mv_Mesh_Generator gen(doc);
    add<Mv_Topology_Wall>(gen.structural_walls, 8)->loading_area_id = -1;
    EXPECT_FALSE(gen.check_wall_ceilings());
    ASSERT_GE(doc.log.size(), 2u);
    EXPECT_EQ(doc.log[doc.log.size() - 2], "Warning: No ceiling for wall ID 8, ");
    // Then why, wall by wall.
    EXPECT_EQ(doc.log.back(), "Wall 8: no ceiling lies at its top, level 2.000 m.");
  }
}

// A wall of the upper storey (x 1.1 .. 2.1, base 3.2) stands over the window's lintel
// (from its node at x 2.2 to its node at x 1.0, z 2.5); its slab node N lies at
// (1.6, 0, 3.1). No lower wall overlaps it; the window does, by
// 1.0 x 0.3 = 0.3 > 0.3 x 0.8 x 0.3, so the lintel carries it: N projects onto the lintel
// at s = (1.6 - 2.2) / (1.0 - 2.2) = 0.5, which splits the lintel at a new node P
// (1.6, 0, 2.5); "Direct" makes the rigid body [P, N].
TEST(MvMeshGenerator, UpperWallOnALintel) {
  Building b(1);
  Mv_Topology_Wall* w = b.wall(31, 1.6, 3.2);
  w->length = 1.0;
  b.add_ceiling(21, 6.2);
  ASSERT_EQ(b.gen.generate_mesh(), 1) << b.log_text();
  const Mv_Mesh_Node* p = b.gen.find_node(1.6, 0.0, 2.5, 0.01);
  ASSERT_NE(p, nullptr);
  // The lintel now runs from P to its end at x 1.0, the new part from its end at x 2.2 to P.
  const Mv_Mesh_Node* end_1 = b.gen.find_node(2.2, 0.0, 2.5, 0.01);
  const Mv_Mesh_Node* end_2 = b.gen.find_node(1.0, 0.0, 2.5, 0.01);
  ASSERT_NE(end_1, nullptr);
  ASSERT_NE(end_2, nullptr);
  std::vector<std::pair<int, int>> lintel_parts;
  for (int i = 0; i < b.doc.mesh_elements.GetSize(); ++i) {
    const Mv_Mesh_Element* e = mv_list_at<Mv_Mesh_Element>(b.doc.mesh_elements, i);
    if (e->reference == 300 && e->source_id == 3) lintel_parts.emplace_back(e->node_i, e->node_j);
  }
  EXPECT_EQ(lintel_parts, (std::vector<std::pair<int, int>>{{p->id, end_2->id}, {end_1->id, p->id}}));
  // N is the slab node made for the pier's base; the master node, made later at the same
  // point, is another node.
  const int n = b.gen.find_node(1.6, 0.0, 3.1, 0.01)->id;
  EXPECT_NE(n, b.gen.master_nodes[0]);
  bool linked = false;
  for (int i = 0; i < b.doc.mesh_rigid_links.GetSize(); ++i) {
    const Mv_Mesh_RigidLink* r = mv_list_at<Mv_Mesh_RigidLink>(b.doc.mesh_rigid_links, i);
    if (ids_of(r->nodes) == std::vector<int>{p->id, n}) {
      linked = true;
      EXPECT_EQ(r->inverse, 0);
      EXPECT_EQ(r->master_weights.GetSize(), 0);
    }
  }
  EXPECT_TRUE(linked);
}

// After a derivation the document keeps copies of the walls it was meshed from, with
// their generated ids as written back to its own walls; a second derivation replaces
// them.
TEST(MvMeshGenerator, TheDocumentKeepsCopiesOfTheMeshedWalls) {
  Building b(1);
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(b.gen.generate_mesh(), 1) << b.log_text();
    ASSERT_EQ(b.doc.meshed_walls.GetSize(), 2) << "run " << run;
    for (int i = 0; i < 2; ++i) {
      const Mv_Topology_Wall* copy = mv_list_at<Mv_Topology_Wall>(b.doc.meshed_walls, i);
      ASSERT_NE(copy, nullptr);
      const Mv_Topology_Wall* own = b.doc.find_wall(copy->id);
      ASSERT_NE(own, nullptr) << copy->id;
      EXPECT_NE(copy, own) << "a copy, not the document's wall";
      EXPECT_EQ(ids_of(copy->mesh_ids), ids_of(own->mesh_ids)) << copy->id;
      EXPECT_FALSE(copy->mesh_ids.GetSize() == 0) << copy->id;
    }
  }
  EXPECT_EQ(mv_list_at<Mv_Topology_Wall>(b.doc.meshed_walls, 0)->id, 1);
  EXPECT_EQ(mv_list_at<Mv_Topology_Wall>(b.doc.meshed_walls, 1)->id, 2);
}
