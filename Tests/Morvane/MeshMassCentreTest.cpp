// A box house as a user draws it: where the slab's outline may lie against the walls,
// the message that names a wall and a ceiling that cannot be joined, and the point
// where the storey's lateral load acts (the centre of its masses, EN 1998-1 4.3.2) in
// the mesh and in the written engine input.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>

#include "Analysis/MvEngineInputWriter.h"
#include "App/CZeltoWinDoc.h"
#include "DocumentTestSupport.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvCeiling.h"
#include "Project/MvMaterials.h"

using namespace mv_test;

namespace {

// Four walls on the axes of a 6 x 4 m rectangle, 3 m high, 0.3 m thick, masonry 100
// (1800 kg/m3): south 1 centre (3, 0) and north 2 (3, 4), 6 m long; west 3 (0, 2) and
// east 4 (6, 2), 4 m long. The slab 20 at level 3.0, 0.2 thick, ceiling load 7 (dead 3,
// permanent 1, live 2, pushover q = 1 x 4 + 1 x 2 x 0.3 = 4.6 kN/m2), drawn as the
// ceiling editor draws it: four points and four lines, `offset` outside the axes.
struct BoxHouse {
  TestDorsellDoc doc;
  Mv_Mesh_Generator gen{doc};

  explicit BoxHouse(double offset) {
    *doc.building_standard.get_value("ceilingLoadPermanentGammaG") = 1.0;
    *doc.building_standard.get_value("ceilingLoadPermanentCoefStatic") = 1.35;
    doc.seismic_parameters.agr = 3.0;
    add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100, "M")->weight = 1800.0;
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
    wall(1, 3.0, 0.0, 6.0, 0.0);
    wall(2, 3.0, 4.0, 6.0, 0.0);
    wall(3, 0.0, 2.0, 4.0, 90.0);
    wall(4, 6.0, 2.0, 4.0, 90.0);
    Mv_Topology_Ceiling* c = add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 20);
    c->level = 3.0;
    c->height = 0.2;
    c->name = "Roof";
    c->ceiling_load_id = 7;
    const double o = offset;
    const Mv_Point2D corners[] = {Mv_Point2D(-o, -o), Mv_Point2D(6.0 + o, -o), Mv_Point2D(6.0 + o, 4.0 + o),
                                  Mv_Point2D(-o, 4.0 + o)};
    for (int k = 0; k < 4; ++k) c->add_line_between(corners[k], corners[(k + 1) % 4]);
    EXPECT_EQ(c->build_loading_areas(), 1);
  }

  Mv_Topology_Wall* wall(int id, double xg, double yg, double length, double rotation, double z0 = 0.0) {
    Mv_Topology_Wall* w = add<Mv_Topology_Wall>(doc.walls, id);
    w->xg = xg;
    w->yg = yg;
    w->z0 = z0;
    w->length = length;
    w->thickness = 0.3;
    w->height = 3.0;
    w->rotation = rotation;
    w->material_id = 100;
    return w;
  }

  // A second storey on the first: walls 11 to 14 as 1 to 4 from 3.2, slab 21 at 6.2.
  void add_second_storey() {
    wall(11, 3.0, 0.0, 6.0, 0.0, 3.2);
    wall(12, 3.0, 4.0, 6.0, 0.0, 3.2);
    wall(13, 0.0, 2.0, 4.0, 90.0, 3.2);
    wall(14, 6.0, 2.0, 4.0, 90.0, 3.2);
    Mv_Topology_Ceiling* c = add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 21);
    c->level = 6.2;
    c->height = 0.2;
    c->name = "Attic";
    c->ceiling_load_id = 7;
    const Mv_Point2D corners[] = {Mv_Point2D(0.0, 0.0), Mv_Point2D(6.0, 0.0), Mv_Point2D(6.0, 4.0),
                                  Mv_Point2D(0.0, 4.0)};
    for (int k = 0; k < 4; ++k) c->add_line_between(corners[k], corners[(k + 1) % 4]);
    EXPECT_EQ(c->build_loading_areas(), 1);
  }

  const Mv_Mesh_Node* node(int id) const {
    for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i)
      if (const Mv_Mesh_Node* n = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i); n->id == id) return n;
    return nullptr;
  }
  const Mv_Mesh_Node* master() const { return gen.master_nodes.GetSize() == 1 ? node(gen.master_nodes[0]) : nullptr; }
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

std::string line_starting(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
  return std::string();
}

}  // namespace

// The outline on the outer faces, on the axes and on the inner faces lies within the
// walls' thickness: the same mesh, 4 piers (bottom, top and slab node each) and the master
// node = 13 nodes, 4 members, 4 pier links and the diaphragm. An outline 0.3 m inside the
// axes leaves every wall's centre 0.3 m outside the slab, more than half its thickness:
// the derivation names each wall, the ceiling and the distance.
TEST(MvMeshMassCentre, OutlineWithinTheWallThickness) {
  const struct {
    double offset;
    int result, nodes, members, links;
  } cases[] = {{0.15, 1, 13, 4, 5}, {0.0, 1, 13, 4, 5}, {-0.15, 1, 13, 4, 5}, {-0.3, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    BoxHouse h(c.offset);
    EXPECT_EQ(h.gen.generate_mesh(), c.result) << h.log_text();
    EXPECT_EQ(h.doc.mesh_nodes.GetSize(), c.nodes);
    EXPECT_EQ(h.doc.mesh_elements.GetSize(), c.members);
    EXPECT_EQ(h.doc.mesh_rigid_links.GetSize(), c.links);
    if (c.result == 1) {
      // Every wall carries its share of the 24 m2 (on the axes) slab: nothing is lost.
      for (int id = 1; id <= 4; ++id) EXPECT_NE(h.doc.find_wall(id)->loading_area_id, -1) << id;
      continue;
    }
    // The slab has no wall under it: the support check's message, then the ceiling and
    // each wall with the reason.
    EXPECT_TRUE(h.doc.has_message("In floor Roof, at least one loading area has no support. (3, 0, 1, 2)"))
        << (h.doc.messages.empty() ? "" : h.doc.messages.back().first);
    EXPECT_TRUE(h.logged("Ceiling 20 \"Roof\": a loading area has no wall under it.")) << h.log_text();
    EXPECT_TRUE(h.logged("Wall 4 and ceiling 20 \"Roof\": the wall's centre (6.000, 2.000) lies 0.300 m outside the "
                         "ceiling's loading areas, more than half the wall's thickness (0.150 m)."))
        << h.log_text();
    EXPECT_TRUE(h.logged("Errors were encountered during meshing! Mesh could not be generated. "));
    EXPECT_NE(h.gen.reported_errors.Find("Wall 1 and ceiling 20"), -1) << h.gen.reported_errors.GetString();
  }
  // A wall whose top lies at no ceiling is named with its level.
  BoxHouse h(0.0);
  h.doc.find_wall(4)->height = 2.5;
  EXPECT_EQ(h.gen.generate_mesh(), 0);
  EXPECT_TRUE(h.logged("Wall 4: no ceiling lies at its top, level 2.500 m.")) << h.log_text();
}

// The east wall weighs twice the others (3600 kg/m3). The storey's masses are the
// pushover loads on the pier tops (the bases lie below the storey's zone, which starts at
// 3.1 - 3 / 2 = 1.6): the slab's share (tributary 24 m2 x L / 20 m of wall, q = 4.6) plus
// half the wall's weight G = 0.3 x L x 3 x 0.5 x w x 9.81 / 1000:
//   south, north (3, 0), (3, 4):  4.6 x 7.2 + 0.45 x 6 x 17.658 = 33.12 + 47.6766 = 80.7966
//   west (0, 2):                   4.6 x 4.8 + 0.45 x 4 x 17.658 = 22.08 + 31.7844 = 53.8644
//   east (6, 2):                   22.08 + 0.45 x 4 x 35.316                    = 85.6488
//   M = 301.1064; x = (2 x 80.7966 x 3 + 85.6488 x 6) / M = 998.6724 / 301.1064 = 3.316676;
//   y = (80.7966 x 4 + (53.8644 + 85.6488) x 2) / M = 602.2128 / 301.1064 = 2.
// The slab's centroid (3, 2) lies 0.3167 m left of the mass: Y analyses loading there
// would act at -0.3 % and -10.3 % of 6 m from the centre of mass instead of
// +-5 %. Across X (L = 4.0) e = 0.2, across Y (L = 6.0) e = 0.3.
TEST(MvMeshMassCentre, LateralLoadActsAtTheCentreOfMass) {
  BoxHouse h(0.0);
  add<Mv_Material_Masonry_Plain>(h.doc.plain_masonry, 101, "Heavy")->weight = 3600.0;
  h.doc.find_wall(4)->material_id = 101;
  ASSERT_EQ(h.gen.generate_mesh(), 1) << h.log_text();
  const double south = 4.6 * 7.2 + 0.45 * 6.0 * 17.658, west = 4.6 * 4.8 + 0.45 * 4.0 * 17.658,
               east = 4.6 * 4.8 + 0.45 * 4.0 * 35.316;
  const double mass = 2.0 * south + west + east;
  EXPECT_NEAR(mass, 301.1064, 1e-9);
  const double cx = (2.0 * south * 3.0 + east * 6.0) / mass, cy = (south * 4.0 + (west + east) * 2.0) / mass;
  EXPECT_NEAR(cx, 3.316676, 1e-6);
  const Mv_Mesh_Node* m = h.master();
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->x, cx, 1e-12);
  EXPECT_NEAR(m->y, cy, 1e-12);
  EXPECT_NEAR(m->z, 3.1, 1e-12);
  // The master node moved, the mesh did not grow; it is still the diaphragm's master and
  // carries both lateral patterns.
  EXPECT_EQ(h.doc.mesh_nodes.GetSize(), 13);
  const Mv_Topology_Ceiling* c = mv_list_at<Mv_Topology_Ceiling>(h.doc.Mv_ProjectDocument::ceilings, 0);
  for (int i = 0; i < h.doc.mesh_rigid_links.GetSize(); ++i)
    if (const Mv_Mesh_RigidLink* r = mv_list_at<Mv_Mesh_RigidLink>(h.doc.mesh_rigid_links, i); r->id == c->mesh_link_id)
      EXPECT_EQ(r->nodes[0], m->id);
  for (int list : {MV_LOADS_PATTERN_1, MV_LOADS_PATTERN_2})
    EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(h.doc.node_loads[list], 0)->node_id, m->id);

  // The written engine input: the load point of each analysis at the centre of mass
  // moved by +-0.05 L across the load direction.
  h.doc.analysis_parameters.load_eccentricity = 5.0;
  Mv_EngineInputSource source;
  mv_fill_engine_input_source(h.gen, source);
  const struct {
    int kind;
    double x, y;
  } cases[] = {{MV_ANALYSIS_XPOS_EXCPOS_UNI, cx, cy + 0.2},  {MV_ANALYSIS_XPOS_EXCNEG_UNI, cx, cy - 0.2},
               {MV_ANALYSIS_XNEG_EXCPOS_TRI, cx, cy + 0.2},  {MV_ANALYSIS_YPOS_EXCPOS_UNI, cx + 0.3, cy},
               {MV_ANALYSIS_YPOS_EXCNEG_UNI, cx - 0.3, cy}, {MV_ANALYSIS_YNEG_EXCNEG_TRI, cx - 0.3, cy}};
  for (const auto& k : cases) {
    const Mv_AnalysisKindInfo& info = MV_ANALYSIS_KINDS[k.kind - 1];
    Mv_Analysis_Information analysis;
    analysis.kind = k.kind;
    analysis.direction = info.direction;
    analysis.eccentricity = info.eccentricity;
    analysis.load_pattern = info.load_pattern;
    CZeltoWinDoc input;
    ASSERT_TRUE(write_analysis_input(source, analysis, input)) << k.kind;
    const std::string line = line_starting(input.get_text(), std::to_string(m->id) + " NCOORDS 6");
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + std::to_string(m->id).size(), " NCOORDS 6 %lf %lf %lf", &x, &y, &z), 3)
        << line;
    // The input writes three decimals along the load direction, six across it.
    const bool along_x = info.direction == 1 || info.direction == -1;
    EXPECT_NEAR(x, k.x, along_x ? 5e-4 : 1e-6) << "kind " << k.kind;
    EXPECT_NEAR(y, k.y, along_x ? 1e-6 : 5e-4) << "kind " << k.kind;
  }
}

// Two storeys whose heavy walls (3600 kg/m3 against 1800) differ: the east wall below,
// the north wall above. Each storey's masses lie in its zone: the first from 1.6 to
// (3.1 + 6.3) / 2 = 4.7 holds the tops of the lower walls (slab share 4.6 x tributary
// area plus half the wall, as in the one-storey house) and the bottom halves of the
// upper walls, which rest on the lower slab; the second above 4.7 the tops of the upper
// walls. Half a wall is 0.45 L x 17.658 (1800) or 0.45 L x 35.316 (3600):
//   first:  (3, 0) 80.7966 + 47.6766, (3, 4) 80.7966 + 95.3532,
//           (0, 2) 53.8644 + 31.7844, (6, 2) 85.6488 + 31.7844;
//           M = 507.705, x = 1618.4682 / M = 3.187812, y = 1110.7632 / M = 2.187812
//   second: (3, 0) 80.7966, (3, 4) 33.12 + 95.3532, (0, 2) 53.8644, (6, 2) 53.8644;
//           M = 316.9986, x = 3, y = 729.3504 / M = 2.300800
// Against the slabs' centroid (3, 2) the second storey's centre lies 7.5 % of the 4 m
// extent away: a load at the centroid would fail the 5 % of the standard.
TEST(MvMeshMassCentre, EveryStoreysLoadActsAtTheCentreOfItsMasses) {
  BoxHouse h(0.0);
  add<Mv_Material_Masonry_Plain>(h.doc.plain_masonry, 101, "Heavy")->weight = 3600.0;
  h.doc.find_wall(4)->material_id = 101;
  h.add_second_storey();
  h.doc.find_wall(12)->material_id = 101;
  ASSERT_EQ(h.gen.generate_mesh(), 1) << h.log_text();
  ASSERT_EQ(h.gen.master_nodes.GetSize(), 2);
  const double light = 0.45 * 17.658, heavy = 0.45 * 35.316, long_share = 4.6 * 7.2, short_share = 4.6 * 4.8;
  const struct {
    double z;
    double south, north, west, east;  // the masses at (3, 0), (3, 4), (0, 2), (6, 2)
    double x, y;                      // their centre, to the digits of the comment
  } storeys[] = {
      {3.1, long_share + 6 * light + 6 * light, long_share + 6 * light + 6 * heavy, short_share + 4 * light + 4 * light,
       short_share + 4 * heavy + 4 * light, 3.187812, 2.187812},
      {6.3, long_share + 6 * light, long_share + 6 * heavy, short_share + 4 * light, short_share + 4 * light, 3.0,
       2.300800},
  };
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE("storey " + std::to_string(j + 1));
    const auto& s = storeys[j];
    const double mass = s.south + s.north + s.west + s.east;
    const double cx = (3.0 * (s.south + s.north) + 6.0 * s.east) / mass, cy = (4.0 * s.north + 2.0 * (s.west + s.east)) / mass;
    EXPECT_NEAR(cx, s.x, 1e-6);
    EXPECT_NEAR(cy, s.y, 1e-6);
    const Mv_Mesh_Node* m = h.node(h.gen.master_nodes[j]);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->z, s.z, 1e-12);
    // Within 5 % of the 6 x 4 m extent, and where the sums put it.
    EXPECT_NEAR(m->x, cx, 0.05 * 6.0);
    EXPECT_NEAR(m->y, cy, 0.05 * 4.0);
    EXPECT_NEAR(m->x, cx, 1e-9);
    EXPECT_NEAR(m->y, cy, 1e-9);
    // The storey's pattern load sits on it.
    for (int list : {MV_LOADS_PATTERN_1, MV_LOADS_PATTERN_2}) {
      bool loaded = false;
      for (int i = 0; i < h.doc.node_loads[list].GetSize(); ++i)
        loaded = loaded || mv_list_at<Mv_Mesh_NodeLoad>(h.doc.node_loads[list], i)->node_id == m->id;
      EXPECT_TRUE(loaded) << list;
    }
  }
  EXPECT_GT(storeys[1].y - 2.0, 0.05 * 4.0);
}

// A master node that a ring beam ends at keeps its members; a node of its own at the
// centre of mass takes over the diaphragm and the patterns. Walls 1 (x 0 .. 1, centre 0.5)
// and 2 (x 2.2 .. 3.2, centre 2.7) on y = 0 with window 3 between them (centre 1.6), the
// slab x 0 .. 3.2, y -2 .. 2 with its centroid (1.6, 0) over the window's centre: the RC
// ring's members from both walls end at the node there, which is the master node. Wall 2
// weighs 3600 kg/m3 against 1800, so the mass lies right of x 1.6 (at 1.686).
TEST(MvMeshMassCentre, SharedMasterNodeGetsANodeOfItsOwn) {
  TestDorsellDoc doc;
  Mv_Mesh_Generator gen{doc};
  *doc.building_standard.get_value("ceilingLoadPermanentGammaG") = 1.0;
  doc.seismic_parameters.agr = 3.0;
  add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 100, "M")->weight = 1800.0;
  add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 101, "Heavy")->weight = 3600.0;
  add<Mv_Material_Concrete>(doc.concretes, 200, "C")->weight = 2500.0;
  Mv_Material_Lintel* lintel = add<Mv_Material_Lintel>(doc.lintels, 300, "L");
  lintel->b = 0.3;
  lintel->h = 0.2;
  lintel->concrete_id = 200;
  Mv_Material_RCRing* ring = add<Mv_Material_RCRing>(doc.rc_rings, 350, "Ring");
  ring->b = 0.3;
  ring->h = 0.2;
  ring->concrete_id = 200;
  Mv_CeilingLoad* load = add<Mv_CeilingLoad>(doc.Mv_ProjectDocument::ceiling_loads, 7, "Q");
  load->dead_load = 3.0;
  load->gamma_gp = 1.0;
  for (const auto& [id, xg, material] : {std::tuple{1, 0.5, 100}, {2, 2.7, 101}}) {
    Mv_Topology_Wall* w = add<Mv_Topology_Wall>(doc.walls, id);
    w->xg = xg;
    w->length = 1.0;
    w->thickness = 0.3;
    w->height = 3.0;
    w->material_id = material;
  }
  Mv_Topology_Window* o = add<Mv_Topology_Window>(doc.windows, 3);
  o->xg = 1.6;
  o->length = 1.2;
  o->thickness = 0.3;
  o->height = 3.0;
  o->parapet_height = 0.9;
  o->opening_height = 1.5;
  o->material_id = 100;
  o->lintel_material_id = 300;
  Mv_Topology_Ceiling* c = add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 20);
  c->level = 3.0;
  c->height = 0.2;
  c->ceiling_load_id = 7;
  c->rc_ring_material_id = 350;
  const Mv_Point2D corners[] = {Mv_Point2D(0.0, -2.0), Mv_Point2D(3.2, -2.0), Mv_Point2D(3.2, 2.0),
                                Mv_Point2D(0.0, 2.0)};
  for (int k = 0; k < 4; ++k) c->add_line_between(corners[k], corners[(k + 1) % 4]);
  ASSERT_EQ(c->build_loading_areas(), 1);
  ASSERT_EQ(gen.generate_mesh(), 1);

  // The node over the window's centre, where the ring members meet.
  int over_window = -1, ring_members = 0;
  for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i) {
    const Mv_Mesh_Node* n = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i);
    if (std::fabs(n->x - 1.6) < 1e-9 && std::fabs(n->y) < 1e-9 && std::fabs(n->z - 3.1) < 1e-9) over_window = n->id;
  }
  ASSERT_GT(over_window, 0);
  for (int i = 0; i < doc.mesh_elements.GetSize(); ++i) {
    const Mv_Mesh_Element* e = mv_list_at<Mv_Mesh_Element>(doc.mesh_elements, i);
    if (e->node_i == over_window || e->node_j == over_window) ++ring_members;
  }
  EXPECT_EQ(ring_members, 2);
  ASSERT_EQ(gen.master_nodes.GetSize(), 1);
  const int master = gen.master_nodes[0];
  EXPECT_NE(master, over_window);
  const Mv_Mesh_Node* m = nullptr;
  for (int i = 0; i < doc.mesh_nodes.GetSize(); ++i)
    if (mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i)->id == master) m = mv_list_at<Mv_Mesh_Node>(doc.mesh_nodes, i);
  ASSERT_NE(m, nullptr);
  EXPECT_GT(m->x, 1.65);
  EXPECT_NEAR(m->y, 0.0, 1e-12);
  EXPECT_NEAR(m->z, 3.1, 1e-12);
  for (int i = 0; i < doc.mesh_rigid_links.GetSize(); ++i) {
    const Mv_Mesh_RigidLink* r = mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, i);
    if (r->id != c->mesh_link_id) continue;
    EXPECT_EQ(r->nodes[0], master);
    bool old_kept = false;
    for (int k = 1; k < r->nodes.GetSize(); ++k) old_kept = old_kept || r->nodes[k] == over_window;
    EXPECT_TRUE(old_kept) << "the ring's node stays tied to the slab";
  }
  for (int list : {MV_LOADS_PATTERN_1, MV_LOADS_PATTERN_2})
    EXPECT_EQ(mv_list_at<Mv_Mesh_NodeLoad>(doc.node_loads[list], 0)->node_id, master);
  EXPECT_EQ(gen.get_top_master_node(), master);
  EXPECT_EQ(gen.node_count, doc.mesh_nodes.GetSize());
}
