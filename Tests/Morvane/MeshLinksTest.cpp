// Links between storeys: the plan-overlap area, the three inter-storey connections of a
// wall resting on two lower walls, member splitting, repeated links and the top master node.
#include <gtest/gtest.h>

#include <vector>

#include "DocumentTestSupport.h"
#include "Mesh/MvMeshGenerator.h"
#include "Project/MvCeiling.h"

using namespace mv_test;

namespace {

Mv_Topology_Wall* make_wall(Mv_ObjectList& list, int id, double xg, double yg, double rotation, double length,
                            double z0) {
  Mv_Topology_Wall* w = add<Mv_Topology_Wall>(list, id);
  w->xg = xg;
  w->yg = yg;
  w->rotation = rotation;
  w->length = length;
  w->thickness = 0.3;
  w->height = 3.0;
  w->z0 = z0;
  return w;
}

Mv_Mesh_Node* make_node(Mv_ObjectList& nodes, int id, double x, double y, double z) {
  Mv_Mesh_Node* n = mv_list_append(nodes, new Mv_Mesh_Node(x, y, z));
  n->id = id;
  return n;
}

std::vector<int> ids_of(const Mv_MeshIntArray& a) {
  std::vector<int> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back(a[i]);
  return v;
}

}  // namespace

TEST(MvMeshLinks, FootprintOverlapAreas) {
  struct Case {
    const char* what;
    double x2, y2, rotation2, length2;
    double area;
  };
  // Wall A: centre (0, 0), 2 x 0.3 along x. Hand areas from the rectangles' intersection.
  const Case cases[] = {
      {"crossing at right angles", 0.0, 0.0, 90.0, 2.0, 0.09},
      {"the same rectangle", 0.0, 0.0, 0.0, 2.0, 0.6},
      {"half along the axis", 1.0, 0.0, 0.0, 2.0, 0.3},
      {"touching end to end", 2.0, 0.0, 0.0, 2.0, 0.0},
      {"touching along a side", 0.0, 0.3, 0.0, 2.0, 0.0},
      {"apart", 5.0, 0.0, 0.0, 2.0, 0.0},
  };
  for (const Case& c : cases) {
    Mv_ObjectList list;
    const Mv_Topology_Wall* a = make_wall(list, 1, 0.0, 0.0, 0.0, 2.0, 0.0);
    const Mv_Topology_Wall* b = make_wall(list, 2, c.x2, c.y2, c.rotation2, c.length2, 0.0);
    EXPECT_NEAR(footprint_overlap_area(a, b, 1e-10), c.area, 1e-9) << c.what;
  }
}

// Upper wall W (id 3) across x = 0 at base 3.2 on a ceiling 3.0 .. 3.2; N = node 100 at
// (0, 0, 3.1). Lower wall 1 along x centred (0.5, 0) overlaps W by 0.3 x 0.3 = 0.09, its
// ceiling node 101; lower wall 2 along y centred (0.1, 0.5) by 0.2 x 1.5 = 0.3, its node 102.
// Both pass the threshold 0.8 x 0.3^2 = 0.072.
TEST(MvMeshLinks, WallOnTwoLowerWallsByConnection) {
  struct Case {
    int connection;
    std::vector<std::vector<int>> links;
    std::vector<int> inverse;
    std::vector<double> weights;
  };
  const Case cases[] = {
      {MV_CONNECTION_DIRECT, {{101, 100}, {102, 100}}, {0, 0}, {}},
      {MV_CONNECTION_SEMI_DIRECT, {{100, 101, 102}}, {1}, {0.09 / 0.39, 0.3 / 0.39}},
      {MV_CONNECTION_PROPORTIONAL, {{100, 101, 102}}, {1}, {0.09 / 0.39, 0.3 / 0.39}},
  };
  for (const Case& c : cases) {
    TestDorsellDoc doc;
    Mv_Mesh_Generator gen(doc);
    gen.inter_storey_connection = c.connection;
    gen.next_object_id = 300;
    make_wall(gen.structural_walls, 1, 0.5, 0.0, 0.0, 2.0, 0.0);
    make_wall(gen.structural_walls, 2, 0.1, 0.5, 90.0, 2.0, 0.0);
    Mv_Topology_Wall* w = make_wall(gen.structural_walls, 3, 0.0, 0.0, 90.0, 2.0, 3.2);
    w->mesh_ids.Add(make_node(doc.mesh_nodes, 200, 0.0, 0.0, 3.2)->id);
    Mv_Topology_Ceiling* ceiling = add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 20);
    ceiling->level = 3.0;
    ceiling->height = 0.2;
    for (auto [id, x, y] : {std::tuple{100, 0.0, 0.0}, {101, 0.5, 0.0}, {102, 0.1, 0.5}})
      ceiling->mesh_ids.Add(make_node(doc.mesh_nodes, id, x, y, 3.1)->id);

    gen.link_walls_to_supports();
    ASSERT_EQ(doc.mesh_rigid_links.GetSize(), static_cast<int>(c.links.size())) << c.connection;
    for (size_t k = 0; k < c.links.size(); ++k) {
      const Mv_Mesh_RigidLink* r = mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, static_cast<int>(k));
      EXPECT_EQ(ids_of(r->nodes), c.links[k]) << c.connection;
      EXPECT_EQ(r->inverse, c.inverse[k]) << c.connection;
      EXPECT_EQ(r->id, 300 + static_cast<int>(k));
      ASSERT_EQ(r->master_weights.GetSize(), static_cast<int>(k == 0 ? c.weights.size() : 0));
      for (size_t m = 0; m < c.weights.size(); ++m) EXPECT_NEAR(r->master_weights[m], c.weights[m], 1e-9);
      for (int t = 0; t < 6; ++t) EXPECT_EQ(r->tie[t], 1);
    }
    // The link ids go to the ceiling's generated ids.
    EXPECT_EQ(ceiling->mesh_ids.GetSize(), 3 + static_cast<int>(c.links.size()));
  }
}

TEST(MvMeshLinks, SupportedWallsAndRepeatedLinks) {
  TestDorsellDoc doc;
  Mv_Mesh_Generator gen(doc);
  // A supported base node: no link even with a ceiling at the base level.
  Mv_Topology_Wall* w = make_wall(gen.structural_walls, 3, 0.0, 0.0, 0.0, 2.0, 3.2);
  Mv_Mesh_Node* base = make_node(doc.mesh_nodes, 200, 0.0, 0.0, 3.2);
  base->support = 1;
  w->mesh_ids.Add(base->id);
  make_wall(gen.structural_walls, 1, 0.0, 0.0, 0.0, 2.0, 0.0);
  Mv_Topology_Ceiling* ceiling = add<Mv_Topology_Ceiling>(doc.Mv_ProjectDocument::ceilings, 20);
  ceiling->level = 3.0;
  ceiling->height = 0.2;
  ceiling->mesh_ids.Add(make_node(doc.mesh_nodes, 100, 0.0, 0.0, 3.1)->id);
  // Two two-node links over the same nodes in opposite orders: only the first stays.
  for (auto [a, b] : {std::pair{7, 8}, {9, 10}, {8, 7}}) {
    Mv_Mesh_RigidLink* r = mv_list_append(doc.mesh_rigid_links, new Mv_Mesh_RigidLink);
    r->nodes.Add(a);
    r->nodes.Add(b);
  }
  gen.link_walls_to_supports();
  ASSERT_EQ(doc.mesh_rigid_links.GetSize(), 2);
  EXPECT_EQ(ids_of(mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, 0)->nodes), (std::vector<int>{7, 8}));
  EXPECT_EQ(ids_of(mv_list_at<Mv_Mesh_RigidLink>(doc.mesh_rigid_links, 1)->nodes), (std::vector<int>{9, 10}));
}

TEST(MvMeshLinks, SplitElementAtANode) {
  Mv_Mesh_Element e;
  e.id = 5;
  e.node_i = 1;
  e.node_j = 2;
  e.geometry_id = 3;
  e.source_id = 4;
  e.reference = 6;
  Mv_Mesh_Node p(0.5, 0.0, 2.5);
  p.id = 9;
  Mv_Mesh_Element* part = split_element(&e, &p);
  EXPECT_EQ(part->node_i, 1);
  EXPECT_EQ(part->node_j, 9);
  EXPECT_EQ(part->geometry_id, 3);
  EXPECT_EQ(part->source_id, 4);
  EXPECT_EQ(part->reference, 6);
  EXPECT_EQ(part->id, -1);
  EXPECT_EQ(e.node_i, 9);
  EXPECT_EQ(e.node_j, 2);
  delete part;
}

TEST(MvMeshLinks, TopMasterNode) {
  struct Case {
    std::vector<double> levels;
    int top;  // position in the list, -1 for none
  };
  const Case cases[] = {{{3.0, 6.0, 6.0}, 1}, {{0.0, -1.0}, -1}, {{6.0, 3.0}, 0}};
  for (const Case& c : cases) {
    TestDorsellDoc doc;
    Mv_Mesh_Generator gen(doc);
    for (size_t i = 0; i < c.levels.size(); ++i)
      gen.master_nodes.Add(make_node(doc.mesh_nodes, 10 + static_cast<int>(i), 0.0, 0.0, c.levels[i])->id);
    EXPECT_EQ(gen.get_top_master_node(), c.top < 0 ? -1 : 10 + c.top);
  }
}
