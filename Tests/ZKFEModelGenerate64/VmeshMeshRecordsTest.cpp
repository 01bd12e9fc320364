// Mesh records: ids and counts over all kinds of nodes, the node limit, derived node
// positions, element links, diagonal links, the octant link, deletion and lookups.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_ring_blocks.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"

namespace {

using vmesh_test::expect_point;
using zk_test::vmesh_raised;

class VmeshMeshRecords : public vmesh_test::MeshTest {};

TEST_F(VmeshMeshRecords, DerivedNodesTakeIdsFromTheNodeCounterAndTemporaryCentresNone) {
  void* surface = entity(0);
  vmesh_node_rec* a = node(0, 0, 0, VMESH_SURFACE, surface);
  vmesh_node_rec* b = node(1, 0, 0, VMESH_SURFACE, surface);
  vmesh_node_rec* c = node(0, 1, 0, VMESH_SURFACE, surface);
  vmesh_edge_rec* ab = edge(a, b, VMESH_SURFACE, surface);
  vmesh_face_rec* f = vmesh_create_face(a, b, c, VMESH_SURFACE, surface, nullptr, nullptr);
  EXPECT_EQ(vmesh_create_edge_midnode(ab)->id, 4);
  EXPECT_EQ(vmesh_create_face_midnode(f)->id, 5);
  vmesh_node_rec* d = node(0, 0, 1);
  EXPECT_EQ(d->id, 6);
  vmesh_tetra_rec* t = vmesh_create_tetra(a, b, c, d, region(), nullptr);
  EXPECT_EQ(vmesh_create_tetra_bubble_node(t)->id, 7);
  vmesh_face_rec* rf = face(a, b, d);
  vmesh_node_rec* tmp = vmesh_create_tmp_face_midnode(rf);
  EXPECT_EQ(tmp->id, 0);
  EXPECT_EQ(tmp->type, VMESH_REGION);
  EXPECT_EQ(vmesh_face_midnode(rf), tmp);
  EXPECT_EQ(vmesh_mesh.nodes.count, 7);
  EXPECT_EQ(vmesh_mesh.nodes.last_id, 7);
  EXPECT_EQ(vmesh_mesh.midnode_count, 1);
  EXPECT_EQ(vmesh_mesh.centre_count, 1);
  EXPECT_EQ(vmesh_mesh.bubble_count, 1);
  EXPECT_EQ(vmesh_mesh.tmp_centre_count, 1);
  // The surface counts its three corner nodes and its two derived ones among all nodes.
  EXPECT_EQ(vmesh_get_mesh_entity(surface)->nodes, 3);
  EXPECT_EQ(vmesh_get_mesh_entity(surface)->all_nodes, 5);
  EXPECT_EQ(vmesh_get_mesh_entity(region())->nodes, 1);
  EXPECT_EQ(vmesh_get_mesh_entity(region())->all_nodes, 2);
  EXPECT_EQ(vmesh_get_mesh_entity(region())->tetras_made, 1);
  // Derived nodes are kept in their lists, and their origin names the element.
  EXPECT_EQ(vmesh_get_pool_pointer_at(vmesh_mesh.midnodes, 1), vmesh_edge_midnode(ab));
  ASSERT_NE(vmesh_tetra_bubble(t), nullptr);
  EXPECT_EQ(vmesh_get_pool_pointer_at(vmesh_mesh.bubble_nodes, 1), vmesh_tetra_bubble(t));
  EXPECT_EQ(vmesh_tetra_bubble(t)->origin->type, VMESH_ELEM_TETRA);
  EXPECT_EQ(vmesh_tetra_bubble(t)->origin->elem, t);
  EXPECT_EQ(vmesh_face_midnode(f)->origin->type, VMESH_ELEM_FACE);
  EXPECT_EQ(tmp->origin->elem, nullptr);
  EXPECT_EQ(vmesh_edge_midnode(ab)->origin, nullptr);
  EXPECT_EQ(vmesh_edge_midnode(ab)->edges->item, ab);
}

TEST_F(VmeshMeshRecords, NodeLimitCountsMidCentreAndBubbleNodes) {
  // Each step makes one node; the limit is reached at the step where the run ends.
  enum Step { kNode, kEdgeMid, kFaceCentre, kBubble };
  struct Case {
    const char* what;
    int limit;
    std::vector<Step> steps;
    int failing_step;  // -1: none
  };
  const std::vector<Case> cases = {
      {"the limit itself is allowed", 4, {kNode, kNode, kNode, kNode}, -1},
      {"one corner node past the limit", 3, {kNode, kNode, kNode, kNode}, 3},
      {"no limit", 0, {kNode, kNode, kNode, kNode, kEdgeMid, kFaceCentre, kBubble}, -1},
      // Derived nodes are counted but never checked: they pass the limit, and the next
      // corner node fails.
      {"a mid-node past the limit", 4, {kNode, kNode, kNode, kNode, kEdgeMid}, -1},
      {"a centre node past the limit", 5, {kNode, kNode, kNode, kNode, kEdgeMid, kFaceCentre}, -1},
      {"a bubble node past the limit", 4, {kNode, kNode, kNode, kNode, kBubble}, -1},
      {"a corner node after a bubble node past the limit", 4, {kNode, kNode, kNode, kNode, kBubble, kNode}, 5},
      {"mid-nodes bring the failure earlier", 6, {kNode, kNode, kEdgeMid, kFaceCentre, kNode, kNode, kNode}, 6},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    vmesh_mesh.node_limit = k.limit;
    void* surface = entity(0);
    std::vector<vmesh_node_rec*> n;
    vmesh_edge_rec* e = nullptr;
    vmesh_face_rec* f = nullptr;
    int failed = -1;
    for (int i = 0; i < static_cast<int>(k.steps.size()) && failed < 0; ++i) {
      const zk_test::Raised r = vmesh_raised([&] {
        switch (k.steps[i]) {
          case kNode: n.push_back(node(n.size(), n.size() % 2, 0, VMESH_SURFACE, surface)); break;
          case kEdgeMid:
            e = vmesh_create_edge(n[0], n[1], VMESH_SURFACE, surface, nullptr);
            vmesh_create_edge_midnode(e);
            break;
          case kFaceCentre:
            f = vmesh_create_face(n[0], n[1], n.back(), VMESH_SURFACE, surface, nullptr, nullptr);
            vmesh_create_face_midnode(f);
            break;
          case kBubble:
            vmesh_create_tetra_bubble_node(vmesh_create_tetra(n[0], n[1], n[2], n[3], region(), nullptr));
            break;
        }
      });
      if (r.number != -1) {
        EXPECT_EQ(r.number, 4015) << k.what;
        EXPECT_NE(r.text.find("Mesh node limit reached"), std::string::npos) << k.what;
        failed = i;
      }
    }
    EXPECT_EQ(failed, k.failing_step) << k.what;
  }
}

TEST_F(VmeshMeshRecords, DerivedNodesLieAtTheirElementsCentres) {
  vmesh_node_rec* b[4] = {node(0, 0, 0), node(1, 0, 0), node(1, 1, 0), node(0, 1, 0)};
  vmesh_node_rec* t[4] = {node(0, 0, 2), node(1, 0, 2), node(1, 1, 2), node(0, 1, 2)};
  vmesh_node_rec* apex = node(0.5, 0.5, 1);
  vmesh_node_rec* hexa_nodes[8] = {b[0], b[1], b[2], b[3], t[0], t[1], t[2], t[3]};
  vmesh_node_rec* wedge_nodes[6] = {b[0], b[1], b[2], t[0], t[1], t[2]};
  vmesh_edge_rec* e = edge(b[0], t[2], VMESH_SURFACE, entity(0));
  vmesh_face_rec* f = vmesh_create_face(b[0], b[1], t[3], VMESH_PATCH, entity(1), nullptr, nullptr);
  vmesh_quad_rec* q = vmesh_create_quad(b[0], b[1], t[1], t[0], VMESH_SHELL, entity(2), nullptr);
  struct Case {
    const char* what;
    vmesh_node_rec* n;
    double x, y, z;
  };
  const Case cases[] = {
      {"edge mid-node", vmesh_create_edge_midnode(e), 0.5, 0.5, 1.0},
      {"face centre", vmesh_create_face_midnode(f), 1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0},
      {"quad centre", vmesh_create_quad_midnode(q), 0.5, 0.0, 1.0},
      {"tetra bubble", vmesh_create_tetra_bubble_node(vmesh_create_tetra(b[0], b[1], b[3], t[0], region(), nullptr)),
       0.25, 0.25, 0.5},
      // On the axis at three eighths of the height, not at the centroid (a quarter).
      {"pyram bubble",
       vmesh_create_pyram_bubble_node(vmesh_create_pyram(b[0], b[1], b[2], b[3], apex, region(), nullptr)), 0.5, 0.5,
       0.375},
      {"wedge bubble", vmesh_create_wedge_bubble_node(vmesh_create_wedge(wedge_nodes, VMESH_REGION, region(), nullptr)),
       2.0 / 3.0, 1.0 / 3.0, 1.0},
      {"hexa bubble", vmesh_create_hexa_bubble_node(vmesh_create_hexa(hexa_nodes, VMESH_REGION, region(), nullptr)),
       0.5, 0.5, 1.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    expect_point(k.n->point, k.x, k.y, k.z);
    EXPECT_EQ(k.n->param, nullptr);
    EXPECT_EQ(k.n->octant, nullptr);
  }
}

TEST_F(VmeshMeshRecords, CentreNodesOfEntitiesThatCannotCarryThemEndTheRun) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0), *d = node(1, 1, 0);
  vmesh_face_rec* region_face = face(a, b, c);
  vmesh_quad_rec* interface_quad = vmesh_create_quad(a, b, d, c, VMESH_INTERFACE, entity(0), nullptr);
  vmesh_edge_rec* interface_edge = edge(a, d, VMESH_INTERFACE, entity(0));
  EXPECT_EQ(vmesh_raised([&] { vmesh_create_face_midnode(region_face); }).number, 3198);
  EXPECT_EQ(vmesh_raised([&] { vmesh_create_quad_midnode(interface_quad); }).number, 3198);
  EXPECT_EQ(vmesh_raised([&] { vmesh_create_edge_midnode(interface_edge); }).number, 3198);
  EXPECT_EQ(vmesh_raised([&] { vmesh_create_edge_midnode(edge(b, c)); }).number, -1);
}

TEST_F(VmeshMeshRecords, FacesAndQuadsCarryElementLinksWhereARegionIsOnASide) {
  void* bounding = entity(0);
  void* free_surface = entity(1);
  vmesh_get_mesh_entity(bounding)->second_region = region();
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0), *d = node(1, 1, 0);
  struct Case {
    const char* what;
    const vmesh_elem_slot* links;
    bool linked;
  };
  const Case cases[] = {
      {"region face", face(a, b, c)->elem, true},
      {"face of a surface bounding a region", face(a, b, c, VMESH_SURFACE, bounding)->elem, true},
      {"face of a surface bounding none", face(a, b, c, VMESH_SURFACE, free_surface)->elem, false},
      {"region quad", quad(a, b, d, c)->elem, true},
      {"quad of a shell bounding a region", quad(a, b, d, c, VMESH_SHELL, bounding)->elem, true},
      {"patch quad bounding none", quad(a, b, d, c, VMESH_PATCH, free_surface)->elem, false},
      {"interface quad", quad(a, b, d, c, VMESH_INTERFACE, bounding)->elem, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(k.links[s].made(), k.linked) << s;
      EXPECT_EQ(k.links[s].type(), VMESH_ELEM_NONE) << s;
      EXPECT_EQ(k.links[s].elem(), nullptr) << s;
    }
  }
}

// The slot keeps the element's type in its pointer's low bits: every type comes back with
// its element, over elements at every 8-byte offset, and what it cannot hold ends the run.
TEST_F(VmeshMeshRecords, ElementSlotsGiveBackEachTypeWithItsElement) {
  alignas(64) char records[64] = {};
  const int types[] = {VMESH_ELEM_NONE,  VMESH_ELEM_FACE,  VMESH_ELEM_QUAD, VMESH_ELEM_TETRA,
                       VMESH_ELEM_PYRAM, VMESH_ELEM_WEDGE, VMESH_ELEM_HEXA};
  for (const int type : types)
    for (int at = 0; at < 64; at += 8) {
      SCOPED_TRACE(testing::Message() << "type " << type << " at " << at);
      vmesh_elem_slot s{};
      EXPECT_FALSE(s.made());
      s.set(type, records + at);
      EXPECT_TRUE(s.made());
      EXPECT_EQ(s.type(), type);
      EXPECT_EQ(s.elem(), records + at);
      EXPECT_EQ(s.filled(), type != VMESH_ELEM_NONE);
      EXPECT_EQ(s.open(), type == VMESH_ELEM_NONE);
      EXPECT_TRUE(s.names(type, records + at));
      EXPECT_FALSE(s.names(type, records + (at + 8) % 64));
      s.set_elem(nullptr);
      EXPECT_EQ(s.type(), type);
      EXPECT_EQ(s.elem(), nullptr);
      EXPECT_TRUE(s.made()) << "a type without an element is still a made slot";
      s.set_type(VMESH_ELEM_TETRA);
      EXPECT_EQ(s.type(), VMESH_ELEM_TETRA);
      s.unmake();
      EXPECT_FALSE(s.made());
      EXPECT_EQ(s.type(), VMESH_ELEM_NONE);
      EXPECT_EQ(s.elem(), nullptr);
    }
  struct Refused {
    int type;
    int offset;
  } refused[] = {{1, 0}, {2, 0}, {VMESH_ELEM_HEXA + 1, 0}, {-1, 0}, {VMESH_ELEM_TETRA, 4}, {VMESH_ELEM_NONE, 1}};
  for (const Refused& r : refused) {
    vmesh_elem_slot s{};
    EXPECT_EQ(vmesh_raised([&] { s.set(r.type, records + r.offset); }).number, 3864) << r.type << " " << r.offset;
    EXPECT_FALSE(s.made());
  }
}

TEST_F(VmeshMeshRecords, QuadDiagonalsFollowRenumberingOutputAndSlaveFlags) {
  void* plain = entity(0);
  void* slave = entity(1);
  void* hidden = entity(2);
  void* interface = entity(3);
  vmesh_get_mesh_entity(slave)->slave = 1;
  vmesh_get_mesh_entity(hidden)->node_output = 0;
  struct Case {
    const char* what;
    int renumbering;
    int type;
    void* owner;
    bool degenerate;
    bool linked;
  };
  const Case cases[] = {
      {"renumbering off", 0, VMESH_SURFACE, plain, false, false},
      {"surface quad", 1, VMESH_SURFACE, plain, false, true},
      {"slave surface", 1, VMESH_SURFACE, slave, false, false},
      {"entity without node output", 1, VMESH_PATCH, hidden, false, false},
      {"region quad", 3, VMESH_REGION, plain, false, true},
      {"interface quad", 1, VMESH_INTERFACE, interface, false, true},
      {"degenerate interface quad", 1, VMESH_INTERFACE, interface, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    vmesh_mesh.renumbering_type = k.renumbering;
    vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(1, 1, 0);
    vmesh_node_rec* d = k.degenerate ? a : node(0, 1, 0);
    vmesh_quad_rec* q = vmesh_create_quad(a, b, c, d, k.type, k.owner, nullptr);
    if (k.linked) {
      EXPECT_EQ(vmesh_count_list_items(a->diagonals), 1);
      EXPECT_EQ(a->diagonals->item, c);
      EXPECT_EQ(b->diagonals->item, d);
      EXPECT_EQ(c->diagonals->item, a);
      EXPECT_EQ(d->diagonals->item, b);
    } else {
      EXPECT_EQ(a->diagonals, nullptr);
      EXPECT_EQ(b->diagonals, nullptr);
    }
    // Deleting the quad takes back exactly the links it made.
    EXPECT_EQ(vmesh_raised([&] { vmesh_delete_quad(q); }).number, -1);
    EXPECT_EQ(q->id, 0);
    EXPECT_EQ(a->diagonals, nullptr);
    EXPECT_EQ(d->diagonals, nullptr);
  }
}

TEST_F(VmeshMeshRecords, HexaBodyDiagonalsSkipCollapsedInterfacePairs) {
  vmesh_mesh.renumbering_type = 1;
  vmesh_node_rec* n[8];
  for (int i = 0; i < 8; ++i) n[i] = node(i & 1, (i >> 1) & 1, i >> 2);
  vmesh_node_rec* region_nodes[8] = {n[0], n[1], n[3], n[2], n[4], n[5], n[7], n[6]};
  vmesh_create_hexa(region_nodes, VMESH_REGION, region(), nullptr);
  // (1,7), (3,5), (2,8), (4,6) in element order.
  const int pairs[4][2] = {{0, 6}, {2, 4}, {1, 7}, {3, 5}};
  for (const auto& p : pairs) {
    EXPECT_EQ(region_nodes[p[0]]->diagonals->item, region_nodes[p[1]]);
    EXPECT_EQ(region_nodes[p[1]]->diagonals->item, region_nodes[p[0]]);
  }
  // An interface hexa whose sides 1-5 coincide keeps only the other pair of diagonals.
  vmesh_node_rec* m[8];
  for (int i = 0; i < 4; ++i) m[i] = node(i, 5, 0);
  vmesh_node_rec* collapsed[8] = {m[0], m[1], m[2], m[3], m[0], node(1, 5, 1), node(2, 5, 1), node(3, 5, 1)};
  vmesh_create_hexa(collapsed, VMESH_INTERFACE, entity(0), nullptr);
  EXPECT_EQ(m[2]->diagonals, nullptr);
  EXPECT_EQ(m[1]->diagonals->item, collapsed[7]);
  EXPECT_EQ(m[3]->diagonals->item, collapsed[5]);
}

TEST_F(VmeshMeshRecords, NodesJoinTheOctantThatHoldsThem) {
  vmesh_settings = vmesh_settings_rec{};
  for (int j = 0; j < 3; ++j) vmesh_model.model_box[j] = 0.0, vmesh_model.model_box[j + 3] = 2.0;
  vmesh_init_octree();
  vmesh_octant_rec* root = vmesh_mesh.root_octant;
  vmesh_divide_terminal_octant(root);
  vmesh_octant_rec* fine = vmesh_get_octant_child(root, 7);  // above the centre in every direction
  for (int i = 0; i < 8; ++i) vmesh_get_octant_corner(fine, i)->value = 0.5f;
  vmesh_node_rec* inner = node(1.5, 1.5, 1.5);
  EXPECT_EQ(inner->octant, fine);
  EXPECT_FLOAT_EQ(inner->size, 0.425f);  // sizes leave the octree times 0.85
  EXPECT_EQ(fine->status, 3);
  // Beside it, half of the corners are shared with the fine octant.
  vmesh_octant_rec* beside = vmesh_get_octant_child(root, 6);
  vmesh_node_rec* boundary = node(0.5, 1.5, 1.5, VMESH_SURFACE, entity(0));
  EXPECT_EQ(boundary->octant, beside);
  EXPECT_FLOAT_EQ(boundary->size, 0.85f * 0.75f);
  EXPECT_EQ(beside->status, 4);
  vmesh_node_rec* second = node(1.2, 1.2, 1.2);
  vmesh_node_rec* third = node(1.7, 1.7, 1.7);
  // Oldest first (the searches read them newest first); a removal keeps the others' order.
  ASSERT_EQ(fine->links->node_count, 3);
  EXPECT_EQ(fine->links->nodes[0], inner);
  EXPECT_EQ(fine->links->nodes[1], second);
  EXPECT_EQ(fine->links->nodes[2], third);
  vmesh_remove_node_from_octant(second);
  EXPECT_EQ(second->octant, nullptr);
  ASSERT_EQ(fine->links->node_count, 2);
  EXPECT_EQ(fine->links->nodes[0], inner);
  EXPECT_EQ(fine->links->nodes[1], third);
  second->octant = fine;  // an entry that is no longer in the octant's list
  EXPECT_EQ(vmesh_raised([&] { vmesh_remove_node_from_octant(second); }).number, 3708);
  vmesh_destroy_octree();  // with the node lists of its octants
}

TEST_F(VmeshMeshRecords, ParallelEdgesAreWalkedInTheFirstNodesListOrder) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0);
  EXPECT_EQ(vmesh_find_edge(a, a), nullptr);
  EXPECT_EQ(vmesh_find_edge(a, nullptr), nullptr);
  EXPECT_EQ(vmesh_find_edge(a, b), nullptr);
  vmesh_edge_rec* older = edge(a, b, VMESH_SURFACE, entity(0));
  edge(a, c);
  vmesh_edge_rec* newer = edge(b, a, VMESH_CURVE, nullptr);
  EXPECT_EQ(vmesh_find_edge(a, b), newer);
  EXPECT_EQ(vmesh_find_next_edge(a, b, nullptr), newer);
  EXPECT_EQ(vmesh_find_next_edge(a, b, newer), older);
  EXPECT_EQ(vmesh_find_next_edge(a, b, older), nullptr);
  EXPECT_EQ(vmesh_find_next_edge(c, b, older), nullptr);  // not in c's list
  EXPECT_EQ(a->num_edges, 3);
  vmesh_delete_edge(newer);
  EXPECT_EQ(newer->id, 0);
  EXPECT_EQ(vmesh_find_edge(a, b), older);
  EXPECT_EQ(a->num_edges, 2);
  EXPECT_EQ(b->num_edges, 1);
  EXPECT_EQ(vmesh_raised([&] { vmesh_delete_edge(newer); }).number, 3708);
}

// The front chain of a hub node whose list reads e4 e3 e2 e1 e0 (newest first): edges
// enter at their place in the list whatever the order their counts rise in, leave when
// their count falls to 0 or they are deleted, and the searches' sign flips leave it alone.
TEST_F(VmeshMeshRecords, FrontChainsHoldTheFrontEdgesInTheEdgeListsOrder) {
  vmesh_node_rec* hub = node(0, 0, 0);
  std::vector<vmesh_node_rec*> tips;
  std::vector<vmesh_edge_rec*> e;
  for (int k = 0; k < 5; ++k) {
    tips.push_back(node(1, k, 0));
    e.push_back(edge(k % 2 == 0 ? hub : tips[k], k % 2 == 0 ? tips[k] : hub));  // the hub at either end
  }
  auto chain = [](const vmesh_node_rec* n) {
    std::vector<vmesh_edge_rec*> c;
    for (const vmesh_front_ring_entry& x : vmesh_front_ring(n)) c.push_back(x.edge());
    return c;
  };
  enum Op { kSet, kDelete, kFlip };
  struct Step {
    Op op;
    int edge;
    int front;
    std::vector<int> expected;  // the hub's chain
  };
  const Step steps[] = {
      {kSet, 2, 1, {2}},
      {kSet, 0, 2, {2, 0}},               // after the one before it in the list
      {kSet, 4, 1, {4, 2, 0}},            // the list's head
      {kSet, 3, 1, {4, 3, 2, 0}},         // between two chained ones
      {kSet, 3, 2, {4, 3, 2, 0}},         // a count that stays above 0 moves nothing
      {kSet, 2, 0, {4, 3, 0}},            // out of the middle
      {kSet, 2, VMESH_FRONT_FREE, {4, 3, 2, 0}},  // back into it
      {kSet, 0, 0, {4, 3, 2}},            // off the end
      {kFlip, 3, 0, {4, 3, 2}},           // a search's passing mark
      {kFlip, 3, 0, {4, 3, 2}},
      {kDelete, 4, 0, {3, 2}},
      {kSet, 1, 1, {3, 2, 1}},
  };
  for (const Step& st : steps) {
    vmesh_edge_rec* x = e[st.edge];
    if (st.op == kSet) vmesh_set_edge_front(x, st.front);
    if (st.op == kFlip) x->front = static_cast<int16_t>(-x->front);
    if (st.op == kDelete) vmesh_delete_edge(x);
    std::vector<vmesh_edge_rec*> want;
    for (int k : st.expected) want.push_back(e[k]);
    EXPECT_EQ(chain(hub), want) << "after edge " << st.edge;
    EXPECT_TRUE(vmesh_check_front_chain(hub)) << "after edge " << st.edge;
    // The other end, and whether it is the edge's first node (the hub is first on even edges).
    for (const vmesh_front_ring_entry& x : vmesh_front_ring(hub)) {
      const auto k = std::find(e.begin(), e.end(), x.edge()) - e.begin();
      EXPECT_EQ(x.other, tips[k]) << "after edge " << st.edge;
      EXPECT_EQ(x.other_first(), k % 2 == 1) << "after edge " << st.edge;
    }
    for (int k = 0; k < 5; ++k) {
      const bool on = std::find(want.begin(), want.end(), e[k]) != want.end();
      EXPECT_EQ(chain(tips[k]), on ? std::vector<vmesh_edge_rec*>{e[k]} : std::vector<vmesh_edge_rec*>{});
      EXPECT_TRUE(vmesh_check_front_chain(tips[k]));
      for (const vmesh_front_ring_entry& x : vmesh_front_ring(tips[k])) {
        EXPECT_EQ(x.other, hub);
        EXPECT_EQ(x.other_first(), k % 2 == 0);
      }
    }
  }
  EXPECT_EQ(e[4]->front, 1);  // deletion leaves the count as it was
  // A count written past the chains is what the check is there to find.
  e[0]->front = 1;
  EXPECT_FALSE(vmesh_check_front_chain(hub));
  EXPECT_FALSE(vmesh_check_front_chain(tips[0]));
  e[0]->front = 0;
  e[2]->front = 0;
  EXPECT_FALSE(vmesh_check_front_chain(hub));
}

// A hub with more front edges than a ring first holds: the ring grows and keeps the edge
// list's order whatever order the counts rise in, and is gone once the last count falls.
TEST_F(VmeshMeshRecords, FrontRingsGrowPastTheirFirstSizeInTheEdgeListsOrder) {
  vmesh_node_rec* hub = node(0, 0, 0);
  std::vector<vmesh_edge_rec*> e;
  for (int k = 0; k < 40; ++k) e.push_back(edge(hub, node(1, k, 0)));
  for (int k = 0; k < 40; ++k) vmesh_set_edge_front(e[(k * 17) % 40], 1);  // every edge, scrambled
  std::vector<vmesh_edge_rec*> want(e.rbegin(), e.rend());                 // the list is newest first
  std::vector<vmesh_edge_rec*> got;
  for (const vmesh_front_ring_entry& x : vmesh_front_ring(hub)) got.push_back(x.edge());
  EXPECT_EQ(got, want);
  EXPECT_TRUE(vmesh_check_front_chain(hub));
  for (int k = 0; k < 40; ++k) {
    vmesh_set_edge_front(e[(k * 7) % 40], 0);
    EXPECT_TRUE(vmesh_check_front_chain(hub)) << "after " << k + 1 << " taken out";
  }
  EXPECT_EQ(hub->front_ring, nullptr);
}

// A front passing over a row of nodes: rings made in turn, of every size class (hubs of
// 40 to 600 front edges among them), go in the order they came. The memory follows the
// rings still alive: once most have gone, their blocks are back with the system and the
// rings left keep their edges; once all have gone, no more than a spare slab per size is
// held.
TEST_F(VmeshMeshRecords, FrontRingsGiveTheirMemoryBackAsTheFrontPasses) {
  constexpr int n = 60000;
  std::vector<vmesh_node_rec*> row;
  std::vector<vmesh_edge_rec*> e;
  for (int k = 0; k < n; ++k) row.push_back(node(k, 0, 0));
  for (int k = 0; k + 1 < n; ++k) e.push_back(edge(row[k], row[k + 1]));
  for (const int spokes : {40, 100, 300, 600})
    for (int k = 0; k < spokes; ++k) e.push_back(edge(row[n / 2 + spokes], node(k, 1, spokes)));
  for (vmesh_edge_rec* x : e) vmesh_set_edge_front(x, 1);
#if VMESH_LIST_SLABS
  const std::size_t wide = vmesh_ring_block_slab_bytes();
  EXPECT_GE(wide, static_cast<std::size_t>(n) * vmesh_ring_block_bytes(0));
#endif
  const std::size_t passed = e.size() * 9 / 10;
  for (std::size_t k = 0; k < passed; ++k) vmesh_set_edge_front(e[k], 0);
#if VMESH_LIST_SLABS
  // A tenth of the rings is left, in slabs of their own or the spare slab of their size.
  const std::size_t spares = static_cast<std::size_t>(vmesh_ring_block_classes) * vmesh_list_slab_bytes;
  EXPECT_LE(vmesh_ring_block_slab_bytes(), wide / 4 + spares);
#endif
  for (std::size_t k = 0; k < e.size(); ++k) {
    for (vmesh_node_rec* m : e[k]->node) EXPECT_TRUE(vmesh_check_front_chain(m)) << "edge " << k;
    if (k < passed) continue;
    for (vmesh_node_rec* m : e[k]->node) {
      const vmesh_front_ring_rec* r = m->front_ring;
      ASSERT_NE(r, nullptr);
      EXPECT_TRUE(std::any_of(r->entries(), r->entries() + r->count, [&](const vmesh_front_ring_entry& x) {
        return x.edge() == e[k];
      })) << "edge " << k;
    }
  }
  for (std::size_t k = passed; k < e.size(); ++k) vmesh_set_edge_front(e[k], 0);
  for (const vmesh_node_rec* m : row) EXPECT_EQ(m->front_ring, nullptr);
#if VMESH_LIST_SLABS
  EXPECT_LE(vmesh_ring_block_slab_bytes(), spares);
#endif
}

// A listing in a run of region faces: it names the faces by position without slots of its
// own while each face put into it is the pool's next; a face made beside it (another
// region's, not listed), the run's end or its destruction leave the same faces by
// position, and a reader of its slots during the run is refused.
TEST_F(VmeshMeshRecords, AListingInARunOfRecordsNamesThemWithoutSlots) {
  enum End { kNone, kForeignFace, kEnded };
  struct Case {
    const char* name;
    End end;
    bool slots;  // the listing holds slots of its own after the faces are made
  };
  const Case cases[] = {{"run held", kNone, false}, {"a face beside it", kForeignFace, true}, {"run ended", kEnded, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0);
    vmesh_pool_rec* pool = vmesh_mesh.region_face_pool;
    face(a, b, node(0, 1, 0));  // made before the run begins
    vmesh_pool_rec* listing = vmesh_create_pool(3, sizeof(void*));
    vmesh_begin_listing_run(listing, pool);
    std::vector<vmesh_face_rec*> listed;
    for (int k = 0; k < 10; ++k) {
      if (c.end == kForeignFace && k == 6) face(a, b, node(k, 2, 0));
      listed.push_back(vmesh_create_face(a, b, node(k, 1, 1), VMESH_REGION, region(), listing, pool));
    }
    if (c.end == kEnded) vmesh_end_listing_run(listing);
    ASSERT_EQ(listing->count, 10);
    EXPECT_EQ(listing->blocks.empty(), !c.slots);
    EXPECT_EQ(listing->run_of != nullptr, !c.slots);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(vmesh_get_pool_pointer_at(listing, k), listed[k - 1]) << k;
    EXPECT_EQ(vmesh_get_pool_pointer_at(listing, -1), listed.back());
    EXPECT_EQ(vmesh_get_pool_pointer_at(listing, 11), nullptr);
    EXPECT_EQ(vmesh_get_pool_pointer_at(listing, 0), nullptr);
    if (!c.slots) EXPECT_EQ(vmesh_raised([&] { vmesh_get_pool_item_at(listing, 1); }).number, 3864);
    vmesh_destroy_pool(listing);
  }
}

// At a region node on the front the lookup reads the front ring first: front and inner
// edges are found from either end alike, and a node it does not join finds none.
TEST_F(VmeshMeshRecords, EdgesAtFrontRegionNodesAreFoundFromEitherEnd) {
  vmesh_node_rec* hub = node(0, 0, 0);
  vmesh_node_rec* surface_hub = node(0, 0, 1, VMESH_SURFACE);
  std::vector<vmesh_node_rec*> tips;
  std::vector<vmesh_edge_rec*> e, s;
  for (int k = 0; k < 6; ++k) {
    tips.push_back(node(1, k, 0, k % 2 == 0 ? VMESH_REGION : VMESH_SURFACE));
    e.push_back(edge(k % 2 == 0 ? hub : tips[k], k % 2 == 0 ? tips[k] : hub));
    s.push_back(edge(surface_hub, tips[k], VMESH_SURFACE));
  }
  vmesh_node_rec* apart = node(2, 2, 2);
  for (int k : {1, 2, 4}) vmesh_set_edge_front(e[k], 1);
  for (int k : {0, 3}) vmesh_set_edge_front(s[k], 2);
  ASSERT_NE(hub->front_ring, nullptr);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(vmesh_find_edge(hub, tips[k]), e[k]) << k;
    EXPECT_EQ(vmesh_find_edge(tips[k], hub), e[k]) << k;
    EXPECT_EQ(vmesh_find_edge(surface_hub, tips[k]), s[k]) << k;
    EXPECT_EQ(vmesh_find_edge(tips[k], surface_hub), s[k]) << k;
  }
  EXPECT_EQ(vmesh_find_edge(hub, apart), nullptr);
  EXPECT_EQ(vmesh_find_edge(hub, surface_hub), nullptr);
}

// A ring that holds all its node's edges answers for the node without its list: the
// lookup finds the ringed edge from either end, none where no edge joins, and an edge
// that has left the front (or never was on it) only through the list once the ring no
// longer is whole.
TEST_F(VmeshMeshRecords, WholeRingsAnswerEdgeLookupsThatTheirNodesListOtherwise) {
  struct Case {
    const char* what;
    bool inner;  // the joining edge is there off the front
    bool front;  // the joining edge is on the front
  };
  const Case cases[] = {{"no edge joins", false, false}, {"a front edge joins", false, true},
                        {"an inner edge joins", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vmesh_node_rec* hub = node(0, 0, 0);
    vmesh_node_rec* far = node(1, 1, 1);
    vmesh_node_rec* surface = node(0, 0, 2, VMESH_SURFACE);
    std::vector<vmesh_node_rec*> tips;
    for (int k = 0; k < 4; ++k) {
      tips.push_back(node(1, k, 0));
      vmesh_set_edge_front(edge(hub, tips.back()), 1);
      vmesh_set_edge_front(edge(far, node(2, k, 0)), 1);
    }
    vmesh_edge_rec* join = nullptr;
    vmesh_edge_rec* down = nullptr;
    if (c.inner || c.front) {
      join = edge(hub, far);
      down = edge(surface, far, VMESH_SURFACE);
      if (c.front) vmesh_set_edge_front(join, 1), vmesh_set_edge_front(down, 1);
    }
    ASSERT_NE(hub->front_ring, nullptr);
    EXPECT_EQ(hub->front_ring->count == hub->num_edges, !c.inner);
    for (vmesh_node_rec* tip : tips) {
      EXPECT_EQ(vmesh_find_edge(hub, tip), vmesh_find_edge(tip, hub));
      EXPECT_NE(vmesh_find_edge(hub, tip), nullptr);
      EXPECT_EQ(vmesh_find_edge(far, tip), nullptr);
      EXPECT_EQ(vmesh_find_edge(tip, far), nullptr);
    }
    EXPECT_EQ(vmesh_find_edge(hub, far), join);
    EXPECT_EQ(vmesh_find_edge(far, hub), join);
    EXPECT_EQ(vmesh_find_edge(surface, far), down);
    EXPECT_EQ(vmesh_find_edge(far, surface), down);
    EXPECT_EQ(vmesh_find_edge(surface, hub), nullptr);
    if (join != nullptr) {
      vmesh_set_edge_front(join, 0);
      EXPECT_EQ(vmesh_find_edge(hub, far), join) << "off the front again";
      EXPECT_EQ(vmesh_find_edge(far, hub), join) << "off the front again";
    }
  }
}

TEST_F(VmeshMeshRecords, FacesQuadsAndTetrasAreFoundThroughTheirEdges) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0), *d = node(0, 0, 1);
  vmesh_node_rec *e = node(1, 1, 1), *f = node(1, 1, 0);
  for (auto [p, q] : {std::pair{a, b}, {a, c}, {a, d}, {b, c}, {b, d}, {c, d}, {b, e}, {c, e}, {d, e}, {b, f}, {c, f}})
    edge(p, q);
  vmesh_face_rec* shared = face(b, c, d);
  vmesh_tetra_rec* t1 = vmesh_create_tetra(a, b, c, d, region(), nullptr);
  vmesh_tetra_rec* t2 = vmesh_create_tetra(b, c, d, e, region(), nullptr);
  shared->elem[0].set(VMESH_ELEM_TETRA, t1);
  shared->elem[1].set(VMESH_ELEM_TETRA, t2);
  vmesh_quad_rec* q = quad(a, b, f, c);
  vmesh_edge_rec* cd = vmesh_find_edge(c, d);
  EXPECT_EQ(vmesh_find_face(cd, b), shared);
  EXPECT_EQ(vmesh_find_face(cd, a), nullptr);
  EXPECT_EQ(vmesh_find_face(nullptr, a), nullptr);
  EXPECT_EQ(vmesh_find_edge_quad(vmesh_find_edge(a, b), a, f), q);
  EXPECT_EQ(vmesh_find_edge_quad(vmesh_find_edge(a, b), a, a), q);  // matches are counted per corner
  EXPECT_EQ(vmesh_find_edge_quad(vmesh_find_edge(a, b), a, d), nullptr);
  EXPECT_EQ(vmesh_get_face_tetra_with_node(shared, a), t1);
  EXPECT_EQ(vmesh_get_face_tetra_with_node(shared, e), t2);
  EXPECT_EQ(vmesh_get_face_tetra_with_node(shared, f), nullptr);
}

// The faces around one edge (a, b) with apexes c[0..5], each face also in its two other
// edges' lists: every walk gives the faces last linked first, after links, unlinks, a
// replacement, pruning and a move, and a face unlinked is in no walk of that edge.
TEST_F(VmeshMeshRecords, AnEdgesFacesAreWalkedLastLinkedFirstThroughEveryChange) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0);
  vmesh_node_rec* c[6];
  vmesh_face_rec* f[6];
  vmesh_edge_rec* ab = edge(a, b);
  for (int k = 0; k < 6; ++k) {
    c[k] = node(0.5, std::cos(k), std::sin(k));
    edge(a, c[k]);
    edge(b, c[k]);
    f[k] = face(a, b, c[k]);
  }
  auto walk = [](const vmesh_edge_rec* e) {
    std::vector<vmesh_face_rec*> out;
    for (vmesh_face_rec* g : vmesh_edge_faces(e)) out.push_back(g);
    return out;
  };
  using faces = std::vector<vmesh_face_rec*>;
  EXPECT_EQ(walk(ab), (faces{f[5], f[4], f[3], f[2], f[1], f[0]}));
  EXPECT_EQ(vmesh_first_edge_face(ab), f[5]);
  EXPECT_EQ(vmesh_count_edge_faces(ab), 6);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(walk(vmesh_find_edge(a, c[k])), faces{f[k]});
    EXPECT_EQ(walk(vmesh_find_edge(c[k], b)), faces{f[k]});
  }

  // Unlinking the middle, the head and the tail; an absent face is refused.
  struct step {
    int gone;
    faces left;
  };
  const step steps[] = {{3, {f[5], f[4], f[2], f[1], f[0]}}, {5, {f[4], f[2], f[1], f[0]}}, {0, {f[4], f[2], f[1]}}};
  for (const step& s : steps) {
    EXPECT_TRUE(vmesh_unlink_edge_face(ab, f[s.gone])) << s.gone;
    EXPECT_FALSE(vmesh_unlink_edge_face(ab, f[s.gone])) << s.gone;
    EXPECT_FALSE(vmesh_edge_lists_face(ab, f[s.gone])) << s.gone;
    EXPECT_EQ(walk(ab), s.left) << s.gone;
    EXPECT_EQ(walk(vmesh_find_edge(a, c[s.gone])), faces{f[s.gone]}) << "the face's other edges keep it";
  }
  vmesh_link_edge_face(ab, f[3]);
  EXPECT_EQ(walk(ab), (faces{f[3], f[4], f[2], f[1]})) << "a face linked again comes first";

  // The face met may be unlinked by the walk that reads ahead.
  for (vmesh_face_rec* g : vmesh_edge_faces_ahead(ab))
    if (g == f[3] || g == f[2]) vmesh_unlink_edge_face(ab, g);
  EXPECT_EQ(walk(ab), (faces{f[4], f[1]}));

  // A replacement keeps the place; pruning keeps the order of the faces kept.
  vmesh_replace_edge_face(ab, f[4], f[2]);
  EXPECT_EQ(walk(ab), (faces{f[2], f[1]}));
  for (int k : {0, 3, 5}) vmesh_link_edge_face(ab, f[k]);
  EXPECT_EQ(walk(ab), (faces{f[5], f[3], f[0], f[2], f[1]}));
  f[3]->id = -f[3]->id;
  f[0]->id = 0;
  EXPECT_EQ(vmesh_prune_edge_faces(ab, [](const vmesh_face_rec* g) { return g->id > 0; }), 2);
  EXPECT_EQ(walk(ab), (faces{f[5], f[2], f[1]}));

  // A move puts the faces kept in front of the other edge's, the first moved last; the
  // faces not kept are only unlinked.
  vmesh_edge_rec* other = vmesh_find_edge(a, c[4]);
  EXPECT_EQ(walk(other), faces{f[4]});
  f[2]->id = -f[2]->id;
  faces moved;
  vmesh_move_edge_faces(
      ab, other, [](const vmesh_face_rec* g) { return g->id >= 0; },
      [&moved](vmesh_face_rec* g) { moved.push_back(g); });
  EXPECT_FALSE(vmesh_edge_has_faces(ab));
  EXPECT_EQ(walk(ab), faces{});
  EXPECT_EQ(moved, (faces{f[5], f[1]}));
  EXPECT_EQ(walk(other), (faces{f[1], f[5], f[4]}));
  vmesh_clear_edge_faces(other);
  EXPECT_EQ(walk(other), faces{});
  EXPECT_EQ(vmesh_first_edge_face(other), nullptr);
  EXPECT_EQ(vmesh_count_edge_faces(other), 0);
  EXPECT_EQ(walk(vmesh_find_edge(b, c[5])), faces{f[5]}) << "clearing one edge leaves the others";
}

// A face holds the links of three edges' chains; in more chains at once (as the 2D stages
// have a rewritten element for a moment) the further links are kept aside, and every walk
// still goes through them in order. Only a face a third time in one chain is refused.
TEST_F(VmeshMeshRecords, AFaceInMoreThanThreeEdgeChainsKeepsTheFurtherLinksAside) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0), *d = node(0, 0, 1);
  vmesh_edge_rec *ab = edge(a, b), *bc = edge(b, c), *ca = edge(c, a), *ad = edge(a, d);
  vmesh_face_rec* g = face(a, b, d);
  vmesh_face_rec* f = face(a, b, c);
  vmesh_face_rec* h = face(b, c, d);
  vmesh_face_rec* k = face(c, d, a);
  auto walk = [](const vmesh_edge_rec* e) {
    std::vector<vmesh_face_rec*> out;
    for (vmesh_face_rec* x : vmesh_edge_faces(e)) out.push_back(x);
    return out;
  };
  using faces = std::vector<vmesh_face_rec*>;
  EXPECT_EQ(walk(ad), (faces{k, g}));
  vmesh_link_edge_face(ad, f);  // f's fourth chain
  vmesh_unlink_edge_face(ad, k);
  vmesh_link_edge_face(ad, k);
  EXPECT_EQ(walk(ad), (faces{k, f, g})) << "through the link kept aside";
  EXPECT_EQ(walk(ab), (faces{f, g}));
  EXPECT_EQ(walk(bc), (faces{h, f}));
  EXPECT_EQ(walk(ca), (faces{k, f}));
  int met = 0;
  for (vmesh_face_rec* x : vmesh_edge_faces_ahead(ad))
    if (x == f) ++met, vmesh_unlink_edge_face(ad, x);
  EXPECT_EQ(met, 1);
  EXPECT_EQ(walk(ad), (faces{k, g}));
  EXPECT_TRUE(vmesh_unlink_edge_face(bc, f));
  vmesh_link_edge_face(ad, f);
  vmesh_link_edge_face(ab, f);
  EXPECT_EQ(walk(ad), (faces{f, k, g}));
  EXPECT_EQ(walk(ab), (faces{f, f, g})) << "twice in one chain, once aside";
  EXPECT_EQ(vmesh_raised([&] { vmesh_link_edge_face(ab, f); }).number, 3864);
  EXPECT_EQ(walk(ab), (faces{f, f, g}));
  vmesh_clear_edge_faces(ab);
  EXPECT_EQ(walk(ab), faces{});
  vmesh_link_edge_face(bc, f);
  EXPECT_EQ(walk(bc), (faces{f, h})) << "clearing gives the slots back";
  EXPECT_EQ(walk(ad), (faces{f, k, g}));
  EXPECT_EQ(walk(ca), (faces{k, f}));
}

TEST_F(VmeshMeshRecords, BoundaryConformingTemporaryCentresKeepTheBoundaryEdges) {
  vmesh_mesh.boundary_conforming = 1;
  void* surface = entity(0);
  vmesh_node_rec* a = node(0, 0, 0, VMESH_SURFACE, surface);
  vmesh_node_rec* b = node(1, 0, 0, VMESH_SURFACE, surface);
  vmesh_node_rec *c = node(0, 1, 0), *d = node(1, 1, 0);
  vmesh_edge_rec* ab = edge(a, b, VMESH_SURFACE, surface);
  vmesh_edge_rec *bc = edge(b, c), *ca = edge(c, a), *bd = edge(b, d), *dc = edge(d, c);
  vmesh_node_rec* fc = vmesh_create_tmp_face_midnode(face(a, b, c));
  std::vector<void*> got;
  for (vmesh_record_list_rec* l = fc->edges; l != nullptr; l = l->next) got.push_back(l->item);
  EXPECT_EQ(got, (std::vector<void*>{bc, ca, ab}));
  vmesh_node_rec* qc = vmesh_create_tmp_quad_midnode(quad(a, b, d, c));
  got.clear();
  for (vmesh_record_list_rec* l = qc->edges; l != nullptr; l = l->next) got.push_back(l->item);
  EXPECT_EQ(got, (std::vector<void*>{ab, bd, dc, ca}));
  // Inside the region, or without the option, they keep none.
  vmesh_node_rec* e = node(2, 2, 2);
  edge(c, e), edge(d, e);
  EXPECT_EQ(vmesh_create_tmp_face_midnode(face(c, d, e))->edges, nullptr);
  vmesh_mesh.boundary_conforming = 0;
  EXPECT_EQ(vmesh_create_tmp_face_midnode(face(a, b, c))->edges, nullptr);
}

TEST(VmeshMeshPool, ItemsAreZeroFilledAndAddressedByPositionAcrossBlocks) {
  vmesh_pool_rec* pool = vmesh_create_pool(4, sizeof(double) * 2);  // blocks hold at least 10
  std::vector<double*> items;
  for (int i = 0; i < 25; ++i) {
    auto* item = static_cast<double*>(vmesh_get_pool_item(pool));
    EXPECT_EQ(item[0], 0.0);
    EXPECT_EQ(item[1], 0.0);
    item[0] = i + 1;
    items.push_back(item);
  }
  EXPECT_EQ(pool->blocks.size(), 3u);
  struct Case {
    int position;
    double value;  // 0: none
  };
  const Case cases[] = {{1, 1}, {10, 10}, {11, 11}, {25, 25}, {-1, 25}, {-25, 1}, {0, 0}, {26, 0}, {-26, 0}};
  for (const Case& k : cases) {
    auto* item = static_cast<double*>(vmesh_get_pool_item_at(pool, k.position));
    if (k.value == 0) {
      EXPECT_EQ(item, nullptr) << k.position;
    } else {
      ASSERT_NE(item, nullptr) << k.position;
      EXPECT_EQ(item[0], k.value) << k.position;
      EXPECT_EQ(item, items[static_cast<std::size_t>(k.value) - 1]) << k.position;
    }
  }
  vmesh_destroy_pool(pool);
}

// The lookup by position divides by the block size with a multiplication: every position
// of a few blocks, for sizes around powers of two and primes, and positions up to the
// largest count over blocks that are only named (the lookup reads no item).
TEST(VmeshMeshPool, PositionsFindTheirBlockAndPlaceForAnyBlockSize) {
  for (const int per_block : {10, 11, 999, 1000, 1023, 1024, 1025, 4099}) {
    SCOPED_TRACE(per_block);
    vmesh_pool_rec* pool = vmesh_create_pool(per_block, sizeof(int));
    std::vector<void*> items;
    for (int i = 0; i < 2 * per_block + 3; ++i) items.push_back(vmesh_get_pool_item(pool));
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      ASSERT_EQ(vmesh_get_pool_item_at(pool, i + 1), items[static_cast<std::size_t>(i)]) << i;
    vmesh_destroy_pool(pool);
  }
  for (const int per_block : {1000, 65521, 1 << 20, INT32_MAX / 3}) {
    SCOPED_TRACE(per_block);
    vmesh_pool_rec* pool = vmesh_create_pool(per_block, 1);
    // Block b named at (b + 1) * 2^32: a place never reaches the next block's name.
    const auto named = [](std::size_t b) { return static_cast<uintptr_t>(b + 1) << 32; };
    for (std::size_t b = 0; b <= static_cast<std::size_t>(INT32_MAX / per_block); ++b)
      pool->blocks.push_back(reinterpret_cast<char*>(named(b)));
    pool->count = INT32_MAX;
    for (const int q : {0, 1, per_block - 1, per_block, INT32_MAX / 2, INT32_MAX - per_block, INT32_MAX - 1}) {
      const uintptr_t expected = named(static_cast<std::size_t>(q / per_block)) + static_cast<uintptr_t>(q % per_block);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(vmesh_get_pool_item_at(pool, q + 1)), expected) << q;
    }
    pool->blocks.clear();
    pool->count = 0;
    vmesh_destroy_pool(pool);
  }
}

// The pool's blocks are those of its listing: each block made adds its header and area to
// the run's memory, freeing the front blocks cuts them off the chain and gives their bytes
// back, the rest stays where the index has it, and the destruction gives back all.
TEST(VmeshMeshPool, FrontBlocksFreedLeaveTheChainAndTheMemoryCount) {
  const double block = 56.0 + 10 * sizeof(double);
  const double before = vmesh_run.memory_current;
  vmesh_pool_rec* pool = vmesh_create_pool(10, sizeof(double));
  EXPECT_EQ(pool->listing, nullptr);
  std::vector<void*> items;
  for (int i = 0; i < 45; ++i) items.push_back(vmesh_get_pool_item(pool));
  ASSERT_EQ(pool->blocks.size(), 5u);
  EXPECT_EQ(vmesh_run.memory_current - before, 5 * block);
  EXPECT_GE(vmesh_run.memory_peak, vmesh_run.memory_current);
  struct Case {
    int position;
    std::size_t freed;  // front blocks gone after the call
  };
  const Case cases[] = {{9, 0}, {10, 1}, {10, 1}, {29, 2}, {31, 3}};
  for (const Case& c : cases) {
    vmesh_free_pool_blocks_to(pool, c.position);
    SCOPED_TRACE(c.position);
    EXPECT_EQ(vmesh_run.memory_current - before, static_cast<double>(5 - c.freed) * block);
    std::size_t k = c.freed;
    for (vmesh_listing_rec* b = vmesh_rewind_listing(pool->listing); b != nullptr; b = b->next_block, ++k)
      EXPECT_EQ(b->first_item, pool->blocks[k]) << k;
    EXPECT_EQ(k, 5u);
    for (std::size_t j = 0; j < c.freed; ++j) EXPECT_EQ(pool->blocks[j], nullptr) << j;
    EXPECT_EQ(vmesh_get_pool_item_at(pool, 45), items[44]);
  }
  // Items still come behind the kept blocks.
  for (int i = 45; i < 52; ++i) {
    void* item = vmesh_get_pool_item(pool);
    EXPECT_EQ(item, vmesh_get_pool_item_at(pool, i + 1)) << i;
  }
  EXPECT_EQ(vmesh_run.memory_current - before, 3 * block);
  vmesh_destroy_pool(pool);
  EXPECT_EQ(vmesh_run.memory_current, before);

  pool = vmesh_create_pool(10, sizeof(double));
  for (int i = 0; i < 20; ++i) vmesh_get_pool_item(pool);
  vmesh_free_pool_blocks_to(pool, 20);
  EXPECT_EQ(pool->listing, nullptr) << "every block freed";
  EXPECT_EQ(vmesh_run.memory_current, before);
  vmesh_destroy_pool(pool);
  EXPECT_EQ(vmesh_run.memory_current, before);
}

// A pool whose count is set back from outside (an emptied pool keeps its blocks) hands out
// the items from there again, over its blocks, before it makes new ones.
TEST(VmeshMeshPool, ItemsAfterACountSetBackComeFromThereOverTheBlocksKept) {
  vmesh_pool_rec* pool = vmesh_create_pool(10, sizeof(double));
  std::vector<void*> first;
  for (int i = 0; i < 25; ++i) first.push_back(vmesh_get_pool_item(pool));
  for (const int back : {0, 7, 10, 24}) {
    SCOPED_TRACE(back);
    pool->count = back;
    for (int i = back; i < 25; ++i) EXPECT_EQ(vmesh_get_pool_item(pool), first[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(pool->blocks.size(), 3u);
    EXPECT_EQ(pool->count, 25);
  }
  for (int i = 25; i < 31; ++i) {
    void* item = vmesh_get_pool_item(pool);
    EXPECT_EQ(item, vmesh_get_pool_item_at(pool, i + 1)) << i;
  }
  EXPECT_EQ(pool->blocks.size(), 4u);
  vmesh_destroy_pool(pool);
}

// Made over items that held other bytes before (a pool whose count was set back), the
// edge, face, link and tetra records are whole all the same, every field the making does
// not set null or zero.
TEST_F(VmeshMeshRecords, RecordsOfUnclearedPoolsAreWholeOverDirtyItems) {
  vmesh_pool_rec* const pools[] = {vmesh_mesh.edge_pool, vmesh_mesh.face_pool, vmesh_mesh.region_face_pool,
                                   vmesh_mesh.face_link_pool, vmesh_mesh.tetra_pool};
  for (vmesh_pool_rec* pool : pools) {
    const int count = pool->count;
    for (int i = 0; i < 30; ++i) std::memset(vmesh_get_pool_item(pool), 0xAB, pool->item_size);
    pool->count = count;  // the dirty items are handed out again
  }
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0), *d = node(0, 0, 1);
  for (int k = 0; k < 10; ++k) {
    vmesh_edge_rec* e = edge(a, b);
    EXPECT_EQ(e->front, 0);
    EXPECT_EQ(e->mark, 0);
    EXPECT_EQ(e->on_rings, 0);
    EXPECT_EQ(e->open_sides, 0);
    EXPECT_EQ(e->pyram_mark, 0);
    EXPECT_EQ(vmesh_edge_midnode(e), nullptr);
    EXPECT_FALSE(vmesh_edge_has_faces(e));
    EXPECT_EQ(vmesh_edge_quads(e), nullptr);
    EXPECT_EQ(vmesh_edge_master(e), nullptr);
    EXPECT_EQ(vmesh_edge_sides(e), nullptr);
    for (vmesh_pool_rec* faces : {vmesh_mesh.face_pool, vmesh_mesh.region_face_pool}) {
      vmesh_face_rec* f = vmesh_create_face(a, b, c, VMESH_REGION, region(), nullptr, faces);
      EXPECT_EQ(vmesh_face_midnode(f), nullptr);
      EXPECT_EQ(f->mark, 0);
      for (int j = 0; j < 3; ++j) EXPECT_EQ(vmesh_face_side(f, j), nullptr);
      for (const vmesh_elem_slot& link : f->elem) {
        EXPECT_TRUE(link.open());
        EXPECT_EQ(link.elem(), nullptr);
      }
    }
    vmesh_tetra_rec* t = vmesh_create_tetra(a, b, c, d, region(), nullptr);
    // The face and bubble nodes and the neighbour links take no room until one is given.
    EXPECT_EQ(vmesh_find_tetra_extra(t), nullptr);
  }
}

// A face's side links are its own: other faces have none, and a face made again on the
// place of a face that had them (its pool's count set back) starts without them.
TEST_F(VmeshMeshRecords, FaceSideLinksBelongToTheFaceNotToItsPlace) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0);
  vmesh_pool_rec* pool = vmesh_mesh.face_pool;
  const int count = pool->count;
  vmesh_face_rec* f = vmesh_create_face(a, b, c, VMESH_SURFACE, entity(0), nullptr, pool);
  vmesh_face_rec* g = vmesh_create_face(a, c, b, VMESH_SURFACE, entity(0), nullptr, pool);
  vmesh_elem_link_rec link{VMESH_ELEM_FACE, g};
  vmesh_get_face_sides(f)[2] = &link;
  EXPECT_EQ(vmesh_get_face_sides(f)[2], &link) << "the same record on every call";
  EXPECT_EQ(vmesh_face_side(f, 2), &link);
  EXPECT_EQ(vmesh_face_side(f, 0), nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(vmesh_face_side(g, k), nullptr) << k;
  // The centre node lies apart as well.
  vmesh_set_face_midnode(f, c);
  EXPECT_EQ(vmesh_face_midnode(f), c);
  EXPECT_EQ(vmesh_face_midnode(g), nullptr);
  vmesh_set_face_midnode(g, a);
  vmesh_set_face_midnode(g, nullptr);
  EXPECT_EQ(vmesh_face_midnode(g), nullptr);
  EXPECT_EQ(vmesh_face_midnode(f), c);
  pool->count = count;
  vmesh_face_rec* again = vmesh_create_face(a, b, c, VMESH_SURFACE, entity(0), nullptr, pool);
  ASSERT_EQ(again, f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(vmesh_face_side(again, k), nullptr) << k;
  EXPECT_EQ(vmesh_face_midnode(again), nullptr);
}

// Faces and edges name their owners by a number of one table: owners met in any order,
// again after others, over more than the table first holds, and none, each read back as
// given.
TEST_F(VmeshMeshRecords, FacesAndEdgesKeepTheirOwnersInAnyOrder) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0);
  std::vector<int> owners(300);
  std::vector<std::pair<vmesh_face_rec*, void*>> made;
  std::vector<vmesh_edge_rec*> edges;
  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < 300; k += round + 1) {
      void* owner = &owners[(k * 7) % 300];
      made.emplace_back(vmesh_create_face(a, b, c, VMESH_SURFACE, owner, nullptr, vmesh_mesh.face_pool), owner);
      edges.push_back(vmesh_create_edge(a, b, VMESH_SURFACE, owner, nullptr));
    }
  for (std::size_t k = 0; k < made.size(); ++k) {
    const auto& [f, owner] = made[k];
    EXPECT_EQ(f->entity, owner);
    EXPECT_EQ(static_cast<void*>(f->entity), owner);
    EXPECT_EQ(static_cast<void*>(edges[k]->entity), owner);
    EXPECT_EQ(edges[k]->entity, f->entity) << "one owner, one number";
  }
  EXPECT_EQ(made[2].first->entity, made[301].first->entity) << "one owner, one number";
  EXPECT_FALSE(made[1].first->entity == made[2].first->entity);
  made[3].first->entity = nullptr;
  EXPECT_EQ(made[3].first->entity, nullptr);
  EXPECT_EQ(static_cast<void*>(made[3].first->entity), nullptr);
  made[0].first->entity = region();
  EXPECT_EQ(static_cast<vmesh_region_rec*>(made[0].first->entity), region());
}

// An edge's mid-node, quads, master link and side pair and a tetrahedron's face and bubble
// nodes lie apart, so that the records of a linear tetrahedral mesh keep to their sizes (an
// edge 48 bytes, a tetrahedron 40): what one record is given no other record reads,
// clearing a link on a record without extras makes none, and a record made again on the
// place of one that had them (its pool's count set back) starts without them.
TEST_F(VmeshMeshRecords, EdgeAndTetraExtrasBelongToTheRecordNotToItsPlace) {
  EXPECT_EQ(sizeof(vmesh_edge_rec), VMESH_LIST_SLABS ? 48u : 56u) << "with its chain link";
  EXPECT_EQ(sizeof(vmesh_face_rec), VMESH_LIST_SLABS ? 64u : 80u) << "with its three chain links";
  EXPECT_EQ(sizeof(vmesh_tetra_rec), 40u);
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0), *d = node(0, 0, 1);
  vmesh_pool_rec* edges = vmesh_mesh.edge_pool;
  const int edge_count = edges->count;
  vmesh_edge_rec* e = edge(a, b);
  vmesh_edge_rec* other = edge(b, c);
  vmesh_set_edge_master(other, nullptr);
  vmesh_set_edge_sides(other, nullptr);
  vmesh_set_edge_midnode(other, nullptr);
  EXPECT_EQ(other->extra, nullptr) << "a cleared link makes no extra record";
  vmesh_quad_rec* q = vmesh_create_quad(a, b, c, d, VMESH_SURFACE, entity(0), nullptr);
  vmesh_add_item_to_head(vmesh_edge_quad_list(e), q);
  vmesh_set_edge_master(e, other);
  vmesh_side_pair_rec pair{};
  vmesh_set_edge_sides(e, &pair);
  vmesh_set_edge_midnode(e, d);
  EXPECT_EQ(vmesh_edge_quads(e) != nullptr ? vmesh_edge_quads(e)->item : nullptr, q);
  EXPECT_EQ(vmesh_edge_master(e), other);
  EXPECT_EQ(vmesh_edge_sides(e), &pair);
  EXPECT_EQ(vmesh_edge_midnode(e), d);
  EXPECT_EQ(vmesh_edge_quads(other), nullptr);
  EXPECT_EQ(vmesh_edge_master(other), nullptr);
  EXPECT_EQ(vmesh_edge_sides(other), nullptr);
  EXPECT_EQ(vmesh_edge_midnode(other), nullptr);
  vmesh_set_edge_master(e, nullptr);
  EXPECT_EQ(vmesh_edge_master(e), nullptr);
  EXPECT_EQ(vmesh_edge_sides(e), &pair) << "the other links stay";
  EXPECT_EQ(vmesh_edge_midnode(e), d) << "the other links stay";
  vmesh_pool_rec* tetras = vmesh_mesh.tetra_pool;
  const int tetra_count = tetras->count;
  vmesh_tetra_rec* t = vmesh_create_tetra(a, b, c, d, region(), nullptr);
  vmesh_tetra_rec* u = vmesh_create_tetra(a, c, b, d, region(), nullptr);
  vmesh_get_tetra_extra(t)->bubble = a;
  vmesh_get_tetra_extra(t)->face_node[3] = b;
  EXPECT_EQ(vmesh_get_tetra_extra(t), vmesh_find_tetra_extra(t)) << "the same record on every call";
  EXPECT_EQ(vmesh_tetra_bubble(t), a);
  EXPECT_EQ(vmesh_tetra_face_node(t, 3), b);
  EXPECT_EQ(vmesh_find_tetra_extra(u), nullptr);
  EXPECT_EQ(vmesh_tetra_bubble(u), nullptr);
  vmesh_detach_item_list(&a->edges, e);
  vmesh_detach_item_list(&b->edges, e);
  edges->count = edge_count;
  tetras->count = tetra_count;
  vmesh_edge_rec* e_again = edge(c, d);
  vmesh_tetra_rec* t_again = vmesh_create_tetra(a, b, c, d, region(), nullptr);
  ASSERT_EQ(e_again, e);
  ASSERT_EQ(t_again, t);
  EXPECT_EQ(e_again->extra, nullptr);
  EXPECT_EQ(vmesh_edge_quads(e_again), nullptr);
  EXPECT_EQ(vmesh_edge_midnode(e_again), nullptr);
  EXPECT_EQ(vmesh_find_tetra_extra(t_again), nullptr);
  EXPECT_EQ(vmesh_tetra_bubble(t_again), nullptr);
}

// Tetrahedra name their region through a small table: regions met in any order, again
// after others, and none at all each come back as given.
TEST_F(VmeshMeshRecords, TetrahedraKeepTheirRegionsInAnyOrder) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0), *d = node(0, 0, 1);
  vmesh_region_rec* const order[] = {region(2), region(0), region(2), region(5), region(0), region(5), region(1)};
  std::vector<vmesh_tetra_rec*> made;
  for (vmesh_region_rec* r : order) made.push_back(vmesh_create_tetra(a, b, c, d, r, nullptr));
  for (std::size_t k = 0; k < made.size(); ++k) EXPECT_EQ(vmesh_tetra_region(made[k]), order[k]) << k;
  EXPECT_EQ(vmesh_mesh.tetra_regions.size(), 4u) << "one place per region";
  vmesh_set_tetra_region(made[0], region(1));
  EXPECT_EQ(vmesh_tetra_region(made[0]), region(1));
  vmesh_set_tetra_region(made[0], nullptr);
  EXPECT_EQ(vmesh_tetra_region(made[0]), nullptr);
  vmesh_tetra_rec temporary{};
  EXPECT_EQ(vmesh_tetra_region(&temporary), nullptr);
  EXPECT_EQ(vmesh_tetra_region(made[1]), region(0));
}

TEST_F(VmeshMeshRecords, NodeParametersAndCountersByEntityKind) {
  const double p[3] = {1, 2, 3}, given[2] = {0.25, 0.75};
  struct Case {
    const char* what;
    int type;
    int params;  // 0: the coordinates stand for the parameters
    int counted;
  };
  const Case cases[] = {
      {"vertex", VMESH_VERTEX, 0, 0}, {"curve", VMESH_CURVE, 1, 1},  {"surface", VMESH_SURFACE, 2, 1},
      {"region", VMESH_REGION, 0, 1}, {"patch", VMESH_PATCH, 2, 1}, {"shell", VMESH_SHELL, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    void* owner = entity(k.type);
    vmesh_node_rec* n = vmesh_create_node(p, given, k.type, owner, nullptr);
    EXPECT_NE(n->point, p);  // copied
    expect_point(n->point, 1, 2, 3);
    if (k.params == 0) EXPECT_EQ(n->param, n->point);
    for (int i = 0; i < k.params; ++i) EXPECT_EQ(n->param[i], given[i]);
    if (k.params > 0) EXPECT_NE(n->param, given);
    EXPECT_EQ(vmesh_get_mesh_entity(owner)->nodes, k.counted);
    EXPECT_EQ(vmesh_get_mesh_entity(owner)->all_nodes, k.counted);
    EXPECT_EQ(n->type, k.type);
    EXPECT_EQ(n->entity, owner);
    EXPECT_EQ(n->edges, nullptr);
    EXPECT_EQ(n->num_edges, 0);
  }
}

// A region face next to a pyramid passes for a surface face while the region is smoothed:
// its region edges pass for curve edges, marked in a field of their own, so an edge keeps
// the mid-node it holds, and the unmarking gives back the region edges and nothing else.
TEST_F(VmeshMeshRecords, PyramidFaceMarkLeavesTheMidNodesAlone) {
  vmesh_node_rec* a = node(0, 0, 0);
  vmesh_node_rec* b = node(1, 0, 0);
  vmesh_node_rec* c = node(0, 1, 0);
  vmesh_node_rec* mid = node(0.5, 0, 0);
  vmesh_edge_rec* ab = edge(a, b);
  vmesh_edge_rec* bc = edge(b, c);
  vmesh_edge_rec* ca = edge(c, a, VMESH_CURVE, entity(0));
  vmesh_set_edge_midnode(ab, mid);
  vmesh_face_rec* f = face(a, b, c);
  ASSERT_TRUE(f->elem[1].made());
  f->elem[1].set_type(VMESH_ELEM_PYRAM);
  void* slot = f;
  vmesh_mark_pyramid_face(&slot);
  EXPECT_EQ(f->type, VMESH_SURFACE);
  EXPECT_EQ(ab->type, VMESH_CURVE);
  EXPECT_EQ(bc->type, VMESH_CURVE);
  EXPECT_EQ(ab->pyram_mark, 1);
  EXPECT_EQ(ca->pyram_mark, 0);  // a curve edge of its own
  EXPECT_EQ(vmesh_edge_midnode(ab), mid);
  EXPECT_EQ(vmesh_edge_midnode(bc), nullptr);
  vmesh_unmark_pyramid_face(&slot);
  EXPECT_EQ(f->type, VMESH_REGION);
  EXPECT_EQ(ab->type, VMESH_REGION);
  EXPECT_EQ(bc->type, VMESH_REGION);
  EXPECT_EQ(ca->type, VMESH_CURVE);
  EXPECT_EQ(ab->pyram_mark, 0);
  EXPECT_EQ(vmesh_edge_midnode(ab), mid);
}

}  // namespace
