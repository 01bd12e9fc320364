// Pairing and merging of master and slave meshes on hand-built boxes: the vote for
// edges, faces and quads, the merge that leaves one conforming mesh, the element links
// that pass to the master, collapsed hexas and interface elements; shells on either side.
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "VmeshOctreeFixture.h"
#include "VmeshRaised.h"
#include "ZKTextInput.h"

namespace {

std::map<const void*, int> flags;
int flags_of(int, const void* entity) {
  const auto it = flags.find(entity);
  return it != flags.end() ? it->second : 0;
}

// One hexa box [x0, x0 + 1] x [0, 1] x [0, 1]; the side at x = x_side lies on a surface,
// the rest on the box's region.
struct box {
  vmesh_node_rec* node[8] = {};  // hexa numbering: bottom 1-4, top 5-8
  std::vector<vmesh_edge_rec*> side_edges;
  vmesh_quad_rec* side = nullptr;
  vmesh_hexa_rec* hexa = nullptr;
};

vmesh_elem_slot slot(int type, void* elem) {
  vmesh_elem_slot s{};
  s.set(type, elem);
  return s;
}

// Listings of a box's surface items and region hexa, for the stage driver.
struct box_lists {
  vmesh_pool_rec* nodes = vmesh_create_pool(4, sizeof(void*));
  vmesh_pool_rec* edges = vmesh_create_pool(4, sizeof(void*));
  vmesh_pool_rec* quads = vmesh_create_pool(4, sizeof(void*));
  vmesh_pool_rec* hexas = vmesh_create_pool(4, sizeof(void*));
  ~box_lists() {
    for (vmesh_pool_rec* p : {nodes, edges, quads, hexas}) vmesh_destroy_pool(p);
  }
};

class VmeshMasterSlaveMergeTest : public vmesh_test::OctreeTest {
 protected:
  void SetUp() override {
    OctreeTest::SetUp();
    init(0, 0, 0, 2, 1, 1);
    flags.clear();
    vmesh_set_master_slave_flags(flags_of);
    vmesh_master_slave = vmesh_master_slave_rec{};
    for (int k = 0; k < 4; ++k) surfaces[k].id = k + 1;
    for (int k = 0; k < 4; ++k) regions[k] = 11 + k;
    flags[&surfaces[0]] = VMESH_MS_MASTER;
    flags[&surfaces[1]] = VMESH_MS_SLAVE;
  }
  void TearDown() override {
    vmesh_set_master_slave_flags(nullptr);
    vmesh_clear_error_lists();  // the refused pairs name their items there
    OctreeTest::TearDown();
  }

  vmesh_node_rec* node(double x, double y, double z, int kind, void* owner, vmesh_pool_rec* list = nullptr) {
    const double p[3] = {x, y, z}, uv[2] = {0.0, 0.0};
    vmesh_node_rec* n = vmesh_create_node(p, uv, kind, owner, list);
    n->size = 0.5f;
    return n;
  }
  vmesh_edge_rec* edge(vmesh_node_rec* a, vmesh_node_rec* b, int kind, void* owner, vmesh_pool_rec* list = nullptr) {
    return vmesh_create_edge(a, b, kind, owner, list);
  }
  static vmesh_edge_rec* edge_between(vmesh_node_rec* a, vmesh_node_rec* b) { return vmesh_find_edge(a, b); }
  vmesh_quad_rec* quad(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d, int kind,
                       void* owner, vmesh_pool_rec* list = nullptr) {
    vmesh_quad_rec* q = vmesh_create_quad(a, b, c, d, kind, owner, list);
    vmesh_node_rec* n[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
      for (vmesh_record_list_rec* l = n[i]->edges; l != nullptr; l = l->next) {
        auto* e = static_cast<vmesh_edge_rec*>(l->item);
        const bool joins = (e->node[0] == n[i] && e->node[1] == n[(i + 1) % 4]) ||
                           (e->node[1] == n[i] && e->node[0] == n[(i + 1) % 4]);
        if (joins && e->entity == owner) vmesh_add_item_to_head(vmesh_edge_quad_list(e), q);
      }
    }
    return q;
  }

  // The box's side at x_side (0 or 1 relative to x0) is its surface quad, ordered with
  // the outward normal.
  box make_box(double x0, int side_at, void* surface, void* region, box_lists* lists = nullptr,
               int kind = VMESH_SURFACE) {
    box b;
    auto in = [&](vmesh_pool_rec* box_lists::*l) { return lists != nullptr ? lists->*l : nullptr; };
    const double x[2] = {x0, x0 + 1.0};
    const double corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // (y, z) around the x axis
    // Hexa nodes: 1-4 at x0, 5-8 at x0 + 1, each ring in the same (y, z) order.
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 4; ++k) {
        const bool on_side = r == side_at;
        b.node[4 * r + k] = node(x[r], corner[k][0], corner[k][1], on_side ? kind : VMESH_REGION,
                                 on_side ? surface : region, on_side ? in(&box_lists::nodes) : nullptr);
      }
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 4; ++k) {
        vmesh_node_rec* a = b.node[4 * r + k];
        vmesh_node_rec* c = b.node[4 * r + (k + 1) % 4];
        if (r == side_at)
          b.side_edges.push_back(edge(a, c, kind, surface, in(&box_lists::edges)));
        else
          edge(a, c, VMESH_REGION, region);
      }
    for (int k = 0; k < 4; ++k) edge(b.node[k], b.node[4 + k], VMESH_REGION, region);
    vmesh_node_rec** ring = b.node + 4 * side_at;
    // Outward at x0 + 1 runs with the ring, at x0 against it.
    vmesh_pool_rec* quads = in(&box_lists::quads);
    b.side = side_at == 1 ? quad(ring[0], ring[1], ring[2], ring[3], kind, surface, quads)
                          : quad(ring[0], ring[3], ring[2], ring[1], kind, surface, quads);
    b.hexa = vmesh_create_hexa(b.node, VMESH_REGION, region, in(&box_lists::hexas));
    b.side->elem[0].set(VMESH_ELEM_HEXA, b.hexa);
    return b;
  }

  // The driver's passes in their order for a master box and a slave box touching it.
  void merge(box& m, box& s) {
    vmesh_node_rec* const* sn = s.node;  // slave side ring: nodes 1-4
    vmesh_node_rec* const* mn = m.node + 4;
    for (int k = 0; k < 4; ++k) vmesh_locate_master_node(sn[k], 0);
    for (int k = 0; k < 4; ++k) vmesh_locate_slave_node(mn[k]);
    for (int k = 0; k < 4; ++k) vmesh_mark_master_node(sn[k]);
    for (vmesh_edge_rec* e : s.side_edges) vmesh_find_master_edge(e);
    for (vmesh_edge_rec* e : m.side_edges) vmesh_find_slave_edge(e);
    vmesh_find_master_quad(s.side);
    vmesh_find_slave_quad(m.side);
    vmesh_release_slave_quad(s.side);
    vmesh_release_slaves_of_master_quad(m.side);
    for (int k = 0; k < 4; ++k) vmesh_merge_slave_node(vmesh_get_master_of(sn[k]), sn[k]);
    for (int k = 0; k < 4; ++k) vmesh_merge_slaves_of_master_node(mn[k]);
    for (vmesh_edge_rec* e : s.side_edges)
      vmesh_merge_slave_edge(static_cast<vmesh_edge_rec*>(vmesh_edge_master(e)), e);
    for (vmesh_edge_rec* e : m.side_edges) vmesh_merge_slaves_of_master_edge(e);
    vmesh_replace_slave_quad_nodes(m.side);
    vmesh_replace_slave_hexa_nodes(m.hexa);
    vmesh_replace_slave_hexa_nodes(s.hexa);
    vmesh_settle_slave_quad(s.side, 1);
    vmesh_settle_master_quad(m.side, 1);
    for (int k = 0; k < 4; ++k) vmesh_delete_slave_node(sn[k]);
    for (int k = 0; k < 4; ++k) vmesh_delete_slaves_of_master_node(mn[k]);
  }

  static int edge_count(const vmesh_node_rec* n) {
    int k = 0;
    for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) ++k;
    return k;
  }

  vmesh_surface_rec surfaces[4];
  int regions[4] = {};
  zk_test::TextInput io;
};

TEST_F(VmeshMasterSlaveMergeTest, TwoTouchingBoxesMergeIntoOneConformingMesh) {
  box m = make_box(0.0, 1, &surfaces[0], &regions[0]);
  box s = make_box(1.0, 0, &surfaces[1], &regions[1]);
  vmesh_node_rec* slave_ring[4] = {s.node[0], s.node[1], s.node[2], s.node[3]};
  const zk_test::Raised r = zk_test::vmesh_raised([&] { merge(m, s); });
  ASSERT_EQ(r.number, -1) << r.text;

  // Both hexas name the master side nodes; no element names a deleted node.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.hexa->node[k], m.node[4 + k]) << k;
    EXPECT_EQ(slave_ring[k]->id, 0) << k;
    EXPECT_EQ(m.node[4 + k]->master, m.node[4 + k]) << k;
    EXPECT_EQ(m.node[4 + k]->octant, vmesh_find_terminal_octant(root(), m.node[4 + k]->point)) << k;
  }
  std::set<vmesh_node_rec*> named;
  for (const vmesh_hexa_rec* h : {m.hexa, s.hexa})
    for (vmesh_node_rec* n : h->node) {
      EXPECT_GT(n->id, 0);
      named.insert(n);
    }
  EXPECT_EQ(named.size(), 12u);
  // The slave edges are gone; each master side node keeps its 2 side edges, the region
  // edge of its own box and the one moved over from the slave box.
  for (vmesh_edge_rec* e : s.side_edges) EXPECT_EQ(e->id, 0);
  for (int k = 0; k < 4; ++k) {
    vmesh_node_rec* n = m.node[4 + k];
    EXPECT_EQ(edge_count(n), 4) << k;
    EXPECT_EQ(n->num_edges, 4) << k;
    EXPECT_NE(edge_between(n, s.node[4 + k]), nullptr) << k;
  }
  // The master quad bounds both hexas; the opposite slave quad brought its link to the
  // other side, and the master entity records it.
  EXPECT_EQ(s.side->id, 0);
  EXPECT_EQ(m.side->midnode, nullptr);
  ASSERT_TRUE(m.side->elem[0].made());
  ASSERT_TRUE(m.side->elem[1].made());
  EXPECT_EQ(m.side->elem[0].elem(), m.hexa);
  EXPECT_EQ(m.side->elem[1].elem(), s.hexa);
  EXPECT_EQ(vmesh_get_mesh_entity(&surfaces[0])->links_taken, 1);
  EXPECT_FALSE(s.side->elem[0].made());
}

TEST_F(VmeshMasterSlaveMergeTest, StageMergesTheBoxesOfTheModelAndReportsTheLargestDistance) {
  box_lists lm, ls;
  box m = make_box(0.0, 1, &surfaces[0], &regions[0], &lm);
  box s = make_box(1.0, 0, &surfaces[1], &regions[1], &ls);
  std::vector<vmesh_master_slave_entity_rec> model(4);
  for (int k = 0; k < 2; ++k) {
    box_lists& l = k == 0 ? lm : ls;
    model[k].kind = VMESH_SURFACE;
    model[k].entity = &surfaces[k];
    model[k].nodes = l.nodes, model[k].edges = l.edges, model[k].quads = l.quads;
    model[2 + k].kind = VMESH_REGION;
    model[2 + k].entity = &regions[k];
    model[2 + k].hexas = l.hexas;
  }
  vmesh_set_master_slave_entities(model);
  vmesh_settings.o.output_spec = 16;  // boundary associated elements: links pass over
  vmesh_run.warning_count = 0;
  const zk_test::Raised r = zk_test::vmesh_raised([] { vmesh_merge_master_slave_nodes(); });
  vmesh_set_master_slave_entities({});
  ASSERT_EQ(r.number, -1) << r.text;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.hexa->node[k], m.node[4 + k]) << k;
    EXPECT_GT(s.hexa->node[k]->id, 0) << k;
  }
  EXPECT_EQ(s.side->id, 0);
  EXPECT_EQ(s.side->node[0], s.node[0]);  // elements of slave entities are deleted, not rewritten
  EXPECT_EQ(m.side->elem[1].elem(), s.hexa);
  EXPECT_EQ(vmesh_master_slave.largest_distance2, 0.0);
  EXPECT_EQ(vmesh_run.warning_count, 1);  // the largest distance, 0
}

TEST_F(VmeshMasterSlaveMergeTest, EdgeVotePairsAndMarksAreClearedAfterwards) {
  box m = make_box(0.0, 1, &surfaces[0], &regions[0]);
  box s = make_box(1.0, 0, &surfaces[1], &regions[1]);
  for (int k = 0; k < 4; ++k) vmesh_locate_master_node(s.node[k], 0);
  for (int k = 0; k < 4; ++k) vmesh_mark_master_node(s.node[k]);
  for (vmesh_edge_rec* e : s.side_edges) {
    const int id = e->id;
    vmesh_find_master_edge(e);
    EXPECT_EQ(e->id, -id);
    EXPECT_EQ(vmesh_edge_midnode(e), reinterpret_cast<vmesh_node_rec*>(e));
    auto* master = static_cast<vmesh_edge_rec*>(vmesh_edge_master(e));
    EXPECT_EQ(master->type, VMESH_SURFACE);
    EXPECT_EQ(master->entity, &surfaces[0]);
    EXPECT_EQ(vmesh_get_slave_edges(master)->item, e);
  }
  // The master pass confirms the pairs found from the slave side.
  for (vmesh_edge_rec* e : m.side_edges) EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_find_slave_edge(e); }).number, -1);
  vmesh_find_master_quad(s.side);
  EXPECT_EQ(vmesh_get_master_quad(s.side), m.side);
  for (const box* b : {&m, &s})
    for (vmesh_node_rec* n : b->node)
      for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next)
        EXPECT_EQ(static_cast<vmesh_edge_rec*>(l->item)->mark, 0);
  for (const vmesh_quad_rec* q : {m.side, s.side}) EXPECT_EQ(q->mark, 0);
}

TEST_F(VmeshMasterSlaveMergeTest, MismatchesEndTheRunWithTheirMessages) {
  struct Case {
    const char* what;
    int number;
    const char* text;
  } cases[] = {
      {"second master edge between the same nodes", 4215, "Ambiguous master candidates for slave edge"},
      {"master side meshed with triangles", 4193, "Master for slave face"},
      {"slave quad without master", 4199, "Master for slave quad"},
      {"slave edge already paired elsewhere", 4222, "Ambiguous master edges"},
      {"master found is itself a slave", 4230, "Slave edge"},
      {"slave found is itself a master", 4226, "Master edge"},
      {"master edge without any slave", 4190, "Slave for master edge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    box m = make_box(0.0, 1, &surfaces[0], &regions[0]);
    box s = make_box(1.0, 0, &surfaces[1], &regions[1]);
    for (int k = 0; k < 4; ++k) vmesh_locate_master_node(s.node[k], 0);
    for (int k = 0; k < 4; ++k) vmesh_mark_master_node(s.node[k]);
    zk_test::Raised r;
    switch (c.number) {
      case 4215: {
        // A master patch edge parallel to the surface edge.
        edge(m.node[4], m.node[5], VMESH_SURFACE, &surfaces[2]);
        r = zk_test::vmesh_raised([&] { vmesh_find_master_edge(edge_between(s.node[0], s.node[1])); });
        break;
      }
      case 4193: {
        // The slave triangle over nodes 1 2 3 finds edges, but no master triangle.
        vmesh_face_rec* f = vmesh_create_face(s.node[0], s.node[1], s.node[2], VMESH_SURFACE, &surfaces[1], nullptr,
                                              vmesh_mesh.face_pool);
        vmesh_edge_rec* diagonal = edge(s.node[2], s.node[0], VMESH_SURFACE, &surfaces[1]);
        vmesh_link_edge_face(diagonal, f);
        vmesh_link_edge_face(edge_between(s.node[0], s.node[1]), f);
        vmesh_link_edge_face(edge_between(s.node[1], s.node[2]), f);
        for (vmesh_edge_rec* e : s.side_edges) vmesh_find_master_edge(e);
        r = zk_test::vmesh_raised([&] { vmesh_find_master_face(f); });
        break;
      }
      case 4199:
        for (vmesh_edge_rec* e : s.side_edges) vmesh_find_master_edge(e);
        m.side->entity = &surfaces[1];  // now a slave item itself: barred
        r = zk_test::vmesh_raised([&] { vmesh_find_master_quad(s.side); });
        m.side->entity = &surfaces[0];
        break;
      case 4222: {
        vmesh_edge_rec* e = edge_between(s.node[0], s.node[1]);
        vmesh_edge_rec* other = edge_between(m.node[6], m.node[7]);
        vmesh_link_slave_edge(other, e);  // a wrong pair recorded before
        r = zk_test::vmesh_raised([&] { vmesh_find_master_edge(e); });
        break;
      }
      case 4230: {
        // The master edge was made a slave of another edge before.
        vmesh_edge_rec* master = edge_between(m.node[4], m.node[5]);
        vmesh_link_slave_edge(edge_between(m.node[6], m.node[7]), master);
        r = zk_test::vmesh_raised([&] { vmesh_find_master_edge(edge_between(s.node[0], s.node[1])); });
        break;
      }
      case 4226: {
        // The slave edge already holds a slave of its own.
        vmesh_edge_rec* slave = edge_between(s.node[0], s.node[1]);
        vmesh_link_slave_edge(slave, edge_between(s.node[2], s.node[3]));
        r = zk_test::vmesh_raised([&] { vmesh_find_slave_edge(edge_between(m.node[4], m.node[5])); });
        break;
      }
      case 4190: {
        // A master box alone: its side's nodes have no slaves.
        box lone = make_box(0.0, 1, &surfaces[0], &regions[2]);
        vmesh_edge_rec* e = edge_between(lone.node[4], lone.node[5]);
        r = zk_test::vmesh_raised([&] { vmesh_find_slave_edge(e); });
        EXPECT_NE(r.text.find(" on surface 1 not found"), std::string::npos) << r.text;
        break;
      }
    }
    EXPECT_EQ(r.number, c.number) << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

TEST_F(VmeshMasterSlaveMergeTest, MasterEdgeWithTwoSlavesKeepsTheFirst) {
  box m = make_box(0.0, 1, &surfaces[0], &regions[0]);
  box s = make_box(1.0, 0, &surfaces[1], &regions[1]);
  // A second slave surface over the same master edge, its own nodes at the same place.
  vmesh_node_rec* a = node(1, 0, 0, VMESH_SURFACE, &surfaces[3]);
  vmesh_node_rec* b = node(1, 1, 0, VMESH_SURFACE, &surfaces[3]);
  vmesh_edge_rec* second = edge(a, b, VMESH_SURFACE, &surfaces[3]);
  flags[&surfaces[3]] = VMESH_MS_SLAVE;
  for (vmesh_node_rec* n : {s.node[0], s.node[1], a, b}) {
    vmesh_set_master_node(n == a || n == s.node[0] ? m.node[4] : m.node[5], n);
    vmesh_mark_master_node(n);
  }
  vmesh_edge_rec* master = edge_between(m.node[4], m.node[5]);
  vmesh_edge_rec* first = edge_between(s.node[0], s.node[1]);
  vmesh_find_master_edge(first);
  vmesh_find_master_edge(second);
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_find_slave_edge(master); }).number, -1);
  EXPECT_EQ(vmesh_edge_master(first), master);
  EXPECT_EQ(vmesh_edge_master(second), master);
}

TEST_F(VmeshMasterSlaveMergeTest, CurveEdgeMergeMovesLiveFacesAndMarksTheCurvesForFaceOutput) {
  vmesh_curve_rec master_curve, slave_curve, parent;
  master_curve.id = 31, slave_curve.id = 32, parent.id = 33;
  vmesh_parent_curve_rec link{&parent};
  master_curve.parent_curve = &link;
  flags[&slave_curve] = VMESH_MS_SLAVE;
  flags[&master_curve] = VMESH_MS_MASTER;
  vmesh_node_rec* a = node(0.2, 0.2, 0.2, VMESH_CURVE, &master_curve);
  vmesh_node_rec* b = node(0.6, 0.2, 0.2, VMESH_CURVE, &master_curve);
  vmesh_node_rec* sa = node(0.2, 0.2, 0.2, VMESH_CURVE, &slave_curve);
  vmesh_node_rec* sb = node(0.6, 0.2, 0.2, VMESH_CURVE, &slave_curve);
  vmesh_node_rec* top = node(0.4, 0.6, 0.2, VMESH_SURFACE, &surfaces[2]);
  vmesh_edge_rec* m = edge(a, b, VMESH_CURVE, &master_curve);
  vmesh_edge_rec* e = edge(sa, sb, VMESH_CURVE, &slave_curve);
  auto make_face = [&](vmesh_node_rec* p, vmesh_node_rec* q, void* owner) {
    return vmesh_create_face(p, q, top, VMESH_SURFACE, owner, nullptr, vmesh_mesh.face_pool);
  };
  vmesh_face_rec* kept = make_face(sa, sb, &surfaces[2]);  // a non-slave surface with element output
  vmesh_face_rec* slave_face = make_face(sa, sb, &surfaces[1]);
  vmesh_face_rec* deleted = make_face(a, b, &surfaces[0]);
  vmesh_face_rec* live = make_face(a, b, &surfaces[0]);
  vmesh_link_edge_face(e, kept);
  vmesh_link_edge_face(e, slave_face);
  vmesh_link_edge_face(m, deleted);
  vmesh_link_edge_face(m, live);
  slave_face->id = -slave_face->id;
  deleted->id = 0;
  vmesh_set_master_node(a, sa);
  vmesh_set_master_node(b, sb);
  vmesh_link_slave_edge(m, e);
  for (vmesh_node_rec* s : {sa, sb}) vmesh_merge_slave_node(vmesh_get_master_of(s), s);
  vmesh_merge_slave_edge(m, e);
  EXPECT_EQ(e->id, 0);
  EXPECT_FALSE(vmesh_edge_has_faces(e));
  std::vector<vmesh_face_rec*> listed;
  for (vmesh_face_rec* f : vmesh_edge_faces(m)) listed.push_back(f);
  EXPECT_EQ(listed, (std::vector<vmesh_face_rec*>{kept, live}));
  EXPECT_EQ(master_curve.output_faces, 1);
  EXPECT_EQ(parent.output_faces, 1);
  EXPECT_EQ(slave_curve.output_faces, 0);
  // Neither node lists the slave edge; the master nodes keep their own edge only.
  for (vmesh_node_rec* n : {a, b}) {
    EXPECT_EQ(edge_count(n), 1);
    EXPECT_EQ(n->edges->item, m);
  }
}

TEST_F(VmeshMasterSlaveMergeTest, RenumberingLinksOfASlaveNodeMoveToItsMasterWithoutDoubles) {
  vmesh_node_rec* m = node(0.5, 0.5, 0.5, VMESH_SURFACE, &surfaces[0]);
  vmesh_node_rec* s = node(0.5, 0.5, 0.5, VMESH_SURFACE, &surfaces[1]);
  vmesh_node_rec* q = node(0.1, 0.1, 0.1, VMESH_REGION, &regions[0]);       // linked to both
  vmesh_node_rec* r = node(0.2, 0.1, 0.1, VMESH_REGION, &regions[0]);       // linked to the slave only
  vmesh_node_rec* qs = node(0.3, 0.1, 0.1, VMESH_SURFACE, &surfaces[1]);    // a slave whose master is r2
  vmesh_node_rec* r2 = node(0.3, 0.1, 0.1, VMESH_SURFACE, &surfaces[0]);
  vmesh_set_master_node(m, s);
  vmesh_set_master_node(r2, qs);
  auto link = [](vmesh_node_rec* x, vmesh_node_rec* y) { vmesh_add_item_to_head(&x->diagonals, y); };
  link(m, q), link(q, m), link(s, q), link(q, s), link(s, r), link(r, s), link(s, qs);
  auto list = [](const vmesh_node_rec* x) {
    std::vector<vmesh_node_rec*> out;
    for (vmesh_list_rec* l = x->diagonals; l != nullptr; l = l->next) out.push_back(static_cast<vmesh_node_rec*>(l->item));
    return out;
  };
  for (const int renumbering : {0, 1}) {
    SCOPED_TRACE(renumbering);
    vmesh_mesh.renumbering_type = renumbering;
    vmesh_merge_slave_node(m, s);
    if (renumbering == 0) {
      EXPECT_EQ(list(s).size(), 3u);
      continue;
    }
    EXPECT_EQ(s->diagonals, nullptr);
    EXPECT_EQ(list(m), (std::vector<vmesh_node_rec*>{r2, r, q}));
    EXPECT_EQ(list(q), (std::vector<vmesh_node_rec*>{m}));
    EXPECT_EQ(list(r), (std::vector<vmesh_node_rec*>{m}));
  }
}

// Reconnection by orientation: a same-way slave keeps its link slots, an opposite one
// swaps them, and a taken slot makes the master's entity non-manifold once.
TEST_F(VmeshMasterSlaveMergeTest, ElementLinksPassToTheMasterByOrientation) {
  vmesh_node_rec* n[4];
  for (int k = 0; k < 4; ++k) n[k] = node(0.2 + 0.1 * k, 0.5, 0.5, VMESH_SURFACE, &surfaces[0]);
  vmesh_tetra_rec tetras[3]{};  // the elements the links name
  const vmesh_elem_slot a = slot(VMESH_ELEM_TETRA, &tetras[0]), b = slot(VMESH_ELEM_TETRA, &tetras[1]),
                        c = slot(VMESH_ELEM_TETRA, &tetras[2]), none{};
  struct Case {
    const char* what;
    int order[3];
    int master_slot;  // where the slave's first link lands
  } cases[] = {{"same way", {0, 1, 2}, 0}, {"opposite", {0, 2, 1}, 1}, {"opposite, rotated", {2, 1, 0}, 1}};
  for (const Case& k : cases) {
    vmesh_face_rec m{}, s{};
    m.type = s.type = VMESH_SURFACE;
    m.entity = s.entity = &surfaces[0];
    for (int i = 0; i < 3; ++i) m.node[i] = n[i], s.node[i] = n[k.order[i]];
    s.elem[0] = a;
    vmesh_reconnect_master_slave_face_elems(&m, &s);
    EXPECT_EQ(m.elem[k.master_slot], a) << k.what;
    EXPECT_EQ(m.elem[1 - k.master_slot], none) << k.what;
    EXPECT_EQ(s.elem[0], none) << k.what;
  }
  // A slave node (its master in the master face) decides the orientation.
  vmesh_node_rec* sl = node(0.2, 0.5, 0.5, VMESH_SURFACE, &surfaces[1]);
  vmesh_set_master_node(n[1], sl);
  vmesh_face_rec m{}, s{};
  m.type = s.type = VMESH_SURFACE;
  m.entity = s.entity = &surfaces[0];
  m.node[0] = n[0], m.node[1] = n[1], m.node[2] = n[2];
  s.node[0] = n[2], s.node[1] = sl, s.node[2] = n[0];  // runs against the master
  m.elem[1] = b;
  s.elem[0] = c;
  s.elem[1] = a;
  surfaces[0].output_bassoc = 1;
  vmesh_run.warning_count = 0;
  vmesh_reconnect_master_slave_face_elems(&m, &s);
  EXPECT_EQ(m.elem[0], a);
  EXPECT_EQ(m.elem[1], b);
  EXPECT_EQ(s.elem[0], c);
  EXPECT_EQ(surfaces[0].output_bassoc, 0);
  EXPECT_EQ(vmesh_run.warning_count, 1);
  // Without its slave node in the master face the state is inconsistent.
  m.node[1] = n[3];
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_reconnect_master_slave_face_elems(&m, &s); }).number, 3864);
}

TEST_F(VmeshMasterSlaveMergeTest, SlaveFacesAreDeletedByTheirOwnOrTheMastersPass) {
  vmesh_node_rec* n[3];
  for (int k = 0; k < 3; ++k) n[k] = node(0.2 + 0.1 * k, 0.4 + 0.1 * (k % 2), 0.5, VMESH_SURFACE, &surfaces[0]);
  vmesh_tetra_rec tetras[3]{};  // the elements the links name
  const vmesh_elem_slot a = slot(VMESH_ELEM_TETRA, &tetras[0]), b = slot(VMESH_ELEM_TETRA, &tetras[1]), none{};
  auto make = [&](void* owner, const vmesh_elem_slot* link) {
    auto* f = new (vmesh_get_pool_item(vmesh_mesh.face_pool)) vmesh_face_rec{};  // the pool leaves items to their taker
    f->id = 7, f->type = VMESH_SURFACE, f->entity = owner;
    for (int k = 0; k < 3; ++k) f->node[k] = n[k];
    if (link != nullptr) f->elem[0] = *link;
    return f;
  };
  for (const int reconnect : {0, 1}) {
    SCOPED_TRACE(reconnect);
    // Master on an entity without the master flag: the slave's pass empties its list.
    vmesh_face_rec* plain = make(&surfaces[2], nullptr);
    vmesh_face_rec* s = make(&surfaces[1], &a);
    vmesh_link_slave_face(plain, s);
    vmesh_settle_slave_face(s, reconnect);
    EXPECT_EQ(vmesh_face_midnode(plain), nullptr);
    EXPECT_EQ(s->id, 0);
    EXPECT_EQ(plain->elem[0], reconnect != 0 ? a : none);
    // Master on a master entity keeps its list until its own pass, which settles the
    // slaves lying on non-slave entities.
    vmesh_face_rec* m = make(&surfaces[0], nullptr);
    vmesh_face_rec* from_slave = make(&surfaces[1], &a);
    vmesh_face_rec* from_other = make(&surfaces[2], &b);
    m->elem[0].unmake();
    vmesh_link_slave_face(m, from_slave);
    vmesh_link_slave_face(m, from_other);
    vmesh_settle_slave_face(from_slave, reconnect);
    EXPECT_NE(vmesh_face_midnode(m), nullptr);
    vmesh_settle_master_face(m, reconnect);
    EXPECT_EQ(vmesh_face_midnode(m), nullptr);
    EXPECT_EQ(from_other->id, 0);
    EXPECT_EQ(m->elem[0], reconnect != 0 ? a : none);
    EXPECT_EQ(m->elem[1], none);  // b found its slot taken: kept by the slave
    EXPECT_EQ(from_other->elem[0], b);
  }
}

TEST_F(VmeshMasterSlaveMergeTest, CollapsedHexaSidesBecomeWedges) {
  vmesh_node_rec* p[8];
  for (int k = 0; k < 8; ++k) p[k] = node(0.1 * (k + 1), 0.3, 0.3, VMESH_REGION, &regions[0]);
  struct Case {
    const char* what;
    int same[2][2];  // 1-based pairs of hexa nodes made one
    int wedge[6];    // -1: not converted
    int result;
  } cases[] = {
      {"side 1 pattern A", {{1, 2}, {3, 4}}, {1, 5, 6, 4, 8, 7}, 1},
      {"side 1 pattern B", {{2, 3}, {4, 1}}, {2, 6, 7, 1, 5, 8}, 1},
      {"side 4 pattern A", {{2, 3}, {7, 6}}, {2, 4, 1, 6, 8, 5}, 1},
      {"side 6 pattern B", {{1, 5}, {8, 4}}, {1, 6, 2, 4, 7, 3}, 1},
      {"no collapsed side", {{1, 1}, {1, 1}}, {-1}, 0},
  };
  for (const Case& c : cases) {
    vmesh_node_rec* n[8];
    for (int k = 0; k < 8; ++k) n[k] = p[k];
    for (const auto& pair : c.same) n[pair[1] - 1] = n[pair[0] - 1];
    vmesh_hexa_rec* h = vmesh_create_hexa(n, VMESH_REGION, &regions[0], nullptr);
    vmesh_elem_link_rec to_neighbour{VMESH_ELEM_HEXA, nullptr}, back{VMESH_ELEM_HEXA, h};
    vmesh_hexa_rec* neighbour = vmesh_create_hexa(p, VMESH_REGION, &regions[1], nullptr);
    to_neighbour.elem = neighbour;
    neighbour->side[2] = &back;
    h->side[2] = &to_neighbour;  // side 3
    const int hexas = vmesh_mesh.hexas.count, wedges_before = vmesh_mesh.wedges.count;
    vmesh_pool_rec* wedges = nullptr;
    EXPECT_EQ(vmesh_check_hexa_degeneracy(h, &wedges, 1), c.result) << c.what;
    if (c.result == 1) {
      ASSERT_NE(wedges, nullptr);
      auto* w = static_cast<vmesh_wedge_rec*>(vmesh_get_pool_pointer_at(wedges, 1));
      for (int k = 0; k < 6; ++k) EXPECT_EQ(w->node[k], n[c.wedge[k] - 1]) << c.what << " node " << k;
      EXPECT_EQ(h->id, 0) << c.what;
      EXPECT_EQ(vmesh_mesh.hexas.count, hexas - 1) << c.what;
      EXPECT_EQ(vmesh_mesh.wedges.count, wedges_before + 1) << c.what;
      EXPECT_EQ(back.elem, w) << c.what;
      EXPECT_EQ(back.type, VMESH_ELEM_WEDGE) << c.what;
      vmesh_destroy_pool(wedges);
    } else {
      EXPECT_EQ(wedges, nullptr) << c.what;
      EXPECT_NE(h->id, 0) << c.what;
    }
  }
  vmesh_node_rec* n[8] = {p[0], p[0], p[0], p[0], p[4], p[5], p[6], p[7]};
  vmesh_hexa_rec* h = vmesh_create_hexa(n, VMESH_REGION, &regions[0], nullptr);
  vmesh_pool_rec* wedges = nullptr;
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_check_hexa_degeneracy(h, &wedges, 1); }).number, 3865);
}

// A mapped region without wedges whose hexa collapses in the merge: the wedge made for it
// lands in a listing the region itself then holds (its quality report and mid-node
// stage walk that listing), not in one only the stage knew.
TEST_F(VmeshMasterSlaveMergeTest, CollapsedHexaOfTheStageGoesToItsRegionsOwnWedgeListing) {
  vmesh_node_rec* p[8];
  for (int k = 0; k < 8; ++k) p[k] = node(0.1 * (k + 1), 0.3 * (k / 4), 0.3, VMESH_REGION, &regions[0]);
  vmesh_pool_rec* hexas = vmesh_create_pool(4, sizeof(void*));
  vmesh_hexa_rec* h = vmesh_create_hexa(p, VMESH_REGION, &regions[0], hexas);
  // Nodes 2 and 4 were paired with nodes 1 and 3: side 1 collapses (pattern A).
  vmesh_set_master_node(p[0], p[1]);
  vmesh_set_master_node(p[2], p[3]);
  std::vector<vmesh_master_slave_entity_rec> model(1);
  model[0].kind = VMESH_REGION;
  model[0].entity = &regions[0];
  model[0].hexa_mapping = 1;
  model[0].hexas = hexas;
  vmesh_pool_rec* region_wedges = nullptr;
  model[0].wedge_home = &region_wedges;
  vmesh_set_master_slave_entities(model);
  const zk_test::Raised r = zk_test::vmesh_raised([] { vmesh_merge_master_slave_nodes(); });
  vmesh_set_master_slave_entities({});
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(h->id, 0);
  ASSERT_NE(region_wedges, nullptr);
  ASSERT_EQ(region_wedges->count, 1);
  auto* w = static_cast<vmesh_wedge_rec*>(vmesh_get_pool_pointer_at(region_wedges, 1));
  vmesh_node_rec* const expected[6] = {p[0], p[4], p[5], p[2], p[7], p[6]};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(w->node[k], expected[k]) << k;
  vmesh_destroy_pool(region_wedges);
  vmesh_destroy_pool(hexas);
}

TEST_F(VmeshMasterSlaveMergeTest, InterfaceHexaKeepsABaseSideOnTheInterfaceEntities) {
  int interface = 21;
  vmesh_mesh_entity_rec* i = vmesh_get_mesh_entity(&interface);
  i->side_type[0] = i->side_type[1] = VMESH_SURFACE;
  i->side_entity[0] = &surfaces[2];
  i->side_entity[1] = &surfaces[3];
  for (const bool on_side : {true, false}) {
    SCOPED_TRACE(on_side ? "base quad on a side entity" : "both base quads elsewhere");
    vmesh_node_rec* n[8];
    for (int k = 0; k < 8; ++k) n[k] = node(0.5, 0.1 * (k % 4), 0.1 * (k / 4 + 1), VMESH_INTERFACE, &interface);
    void* base_owner[2] = {on_side ? static_cast<void*>(&surfaces[3]) : &surfaces[0], &surfaces[1]};
    for (int base = 0; base < 2; ++base) {
      vmesh_node_rec** r = n + 4 * base;
      for (int k = 0; k < 4; ++k) edge(r[k], r[(k + 1) % 4], VMESH_SURFACE, base_owner[base]);
      quad(r[0], r[1], r[2], r[3], VMESH_SURFACE, base_owner[base]);
    }
    // A slave node in the hexa is replaced on the way.
    vmesh_node_rec* slave = node(0.5, 0.0, 0.1, VMESH_SURFACE, &surfaces[1]);
    vmesh_set_master_node(n[0], slave);
    vmesh_node_rec* h_nodes[8] = {slave, n[1], n[2], n[3], n[4], n[5], n[6], n[7]};
    vmesh_hexa_rec* h = vmesh_create_hexa(h_nodes, VMESH_INTERFACE, &interface, nullptr);
    h->mark = 1;
    const zk_test::Raised r = zk_test::vmesh_raised([&] { vmesh_update_interface_hexa_nodes(h); });
    EXPECT_EQ(h->node[0], n[0]);
    EXPECT_EQ(h->mark, 0);
    if (on_side) {
      EXPECT_EQ(r.number, -1) << r.text;
    } else {
      EXPECT_EQ(r.number, 4237);
      EXPECT_NE(r.text.find("Only one base side of interface hexa " + std::to_string(h->id)), std::string::npos)
          << r.text;
    }
  }
}

// A shell as the master side, the slave side or both: the boxes merge as with surfaces,
// and a slave shell quad without a master ends the run with the shell's message.
TEST_F(VmeshMasterSlaveMergeTest, ShellSidesMergeLikeSurfaceSides) {
  struct Case {
    const char* what;
    int master_kind, slave_kind;
  };
  const Case cases[] = {
      {"shell on shell", VMESH_SHELL, VMESH_SHELL},
      {"surface master, shell slave", VMESH_SURFACE, VMESH_SHELL},
      {"shell master, surface slave", VMESH_SHELL, VMESH_SURFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    vmesh_shell_rec master_shell, slave_shell;
    master_shell.id = 41, slave_shell.id = 42;
    void* master = c.master_kind == VMESH_SHELL ? static_cast<void*>(&master_shell) : &surfaces[0];
    void* slave = c.slave_kind == VMESH_SHELL ? static_cast<void*>(&slave_shell) : &surfaces[1];
    flags[master] = VMESH_MS_MASTER;
    flags[slave] = VMESH_MS_SLAVE;
    box m = make_box(0.0, 1, master, &regions[0], nullptr, c.master_kind);
    box s = make_box(1.0, 0, slave, &regions[1], nullptr, c.slave_kind);
    const zk_test::Raised r = zk_test::vmesh_raised([&] { merge(m, s); });
    ASSERT_EQ(r.number, -1) << r.text;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s.hexa->node[k], m.node[4 + k]) << k;
    for (vmesh_edge_rec* e : s.side_edges) EXPECT_EQ(e->id, 0);
    EXPECT_EQ(s.side->id, 0);
    ASSERT_TRUE(m.side->elem[1].made());
    EXPECT_EQ(m.side->elem[0].elem(), m.hexa);
    EXPECT_EQ(m.side->elem[1].elem(), s.hexa);
    EXPECT_EQ(vmesh_get_mesh_entity(master)->links_taken, 1);
  }
  TearDown();
  SetUp();
  vmesh_shell_rec slave_shell;
  slave_shell.id = 42;
  flags[&slave_shell] = VMESH_MS_SLAVE;
  box m = make_box(0.0, 1, &surfaces[0], &regions[0]);
  box s = make_box(1.0, 0, &slave_shell, &regions[1], nullptr, VMESH_SHELL);
  for (int k = 0; k < 4; ++k) vmesh_locate_master_node(s.node[k], 0);
  for (int k = 0; k < 4; ++k) vmesh_mark_master_node(s.node[k]);
  for (vmesh_edge_rec* e : s.side_edges) vmesh_find_master_edge(e);
  m.side->entity = &surfaces[1];  // a slave item itself: barred
  const zk_test::Raised r = zk_test::vmesh_raised([&] { vmesh_find_master_quad(s.side); });
  m.side->entity = &surfaces[0];
  EXPECT_EQ(r.number, 4201);
  EXPECT_NE(r.text.find("on shell 42"), std::string::npos) << r.text;
}

// The output flags a merge reads off the entity of a face: a non-manifold master side
// clears its boundary-associated-element output once with its kind's note, and faces
// moved onto a master curve edge mark the curve for face output when their entity
// outputs elements, shells as surfaces and patches.
TEST_F(VmeshMasterSlaveMergeTest, OutputFlagsOfSurfacesPatchesAndShells) {
  vmesh_patch_rec patch;
  vmesh_shell_rec shell;
  patch.id = 21, shell.id = 22;
  struct Case {
    const char* what;
    int kind;
    int32_t *bassoc, *elems;
    void* entity;
  };
  const Case cases[] = {
      {"surface", VMESH_SURFACE, &surfaces[2].output_bassoc, &surfaces[2].output_elems, &surfaces[2]},
      {"patch", VMESH_PATCH, &patch.output_bassoc, &patch.output_elems, &patch},
      {"shell", VMESH_SHELL, &shell.output_bassoc, &shell.output_elems, &shell},
  };
  vmesh_node_rec* n[3];
  for (int k = 0; k < 3; ++k) n[k] = node(0.2 + 0.1 * k, 0.4 + 0.1 * (k % 2), 0.5, VMESH_SURFACE, &surfaces[0]);
  vmesh_tetra_rec tetras[3]{};  // the elements the links name
  const vmesh_elem_slot a = slot(VMESH_ELEM_TETRA, &tetras[0]), b = slot(VMESH_ELEM_TETRA, &tetras[1]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both slots of the master taken: non-manifold.
    vmesh_face_rec m{}, s{};
    m.type = s.type = c.kind;
    m.entity = s.entity = c.entity;
    for (int i = 0; i < 3; ++i) m.node[i] = s.node[i] = n[i];
    m.elem[0] = a, s.elem[0] = b;
    *c.bassoc = 1;
    vmesh_run.warning_count = 0;
    vmesh_reconnect_master_slave_face_elems(&m, &s);
    vmesh_reconnect_master_slave_face_elems(&m, &s);
    EXPECT_EQ(*c.bassoc, 0);
    EXPECT_EQ(vmesh_run.warning_count, 1) << "once per entity";
    for (const int output : {0, 1}) {
      vmesh_curve_rec master_curve, slave_curve;
      master_curve.id = 31, slave_curve.id = 32;
      flags[&slave_curve] = VMESH_MS_SLAVE;
      vmesh_node_rec* ma = node(0.2, 0.2, 0.2, VMESH_CURVE, &master_curve);
      vmesh_node_rec* mb = node(0.6, 0.2, 0.2, VMESH_CURVE, &master_curve);
      vmesh_node_rec* sa = node(0.2, 0.2, 0.2, VMESH_CURVE, &slave_curve);
      vmesh_node_rec* sb = node(0.6, 0.2, 0.2, VMESH_CURVE, &slave_curve);
      vmesh_node_rec* top = node(0.4, 0.6, 0.2, c.kind, c.entity);
      vmesh_edge_rec* me = edge(ma, mb, VMESH_CURVE, &master_curve);
      vmesh_edge_rec* se = edge(sa, sb, VMESH_CURVE, &slave_curve);
      vmesh_face_rec* f =
          vmesh_create_face(sa, sb, top, c.kind, c.entity, nullptr, vmesh_mesh.face_pool);
      vmesh_link_edge_face(se, f);
      *c.elems = output;
      vmesh_set_master_node(ma, sa);
      vmesh_set_master_node(mb, sb);
      vmesh_link_slave_edge(me, se);
      for (vmesh_node_rec* x : {sa, sb}) vmesh_merge_slave_node(vmesh_get_master_of(x), x);
      vmesh_merge_slave_edge(me, se);
      EXPECT_EQ(vmesh_first_edge_face(me), f) << "output " << output;
      EXPECT_EQ(master_curve.output_faces, output) << "output " << output;
    }
  }
}

}  // namespace
