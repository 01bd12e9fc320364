// The smoothing module's listing callbacks, the curve-edge marks around renumbering, id
// marks, the tetra neighbour step and quad reconnection with diagonal links.
#include <cmath>

#include "Vmesh/vmesh_region.h"
#include "VmeshMesh2dFixture.h"

namespace vmesh_test {
namespace {

// Checks single mesh-record helpers on a few nodes, edges, faces, quads or tetrahedra built by
// hand: each test calls a helper directly and reads the changed fields back from the records.
// Several helpers take input from global state, such as the counters and attraction in
// vmesh_smooth or vmesh_mesh.renumbering_type, so a test must set these before the call that reads
// them. The tests that switch renumbering_type on put it back to 0 at their end. The base
// fixture's set-up and its square come before each test body.
class MeshHelpers : public Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    square();
  }
};

TEST_F(MeshHelpers, RenumberingWalkNumbersFromTheFirstId) {
  vmesh_node_rec *a = node(0, 0), *b = node(1, 0), *c = node(1, 1);
  a->id = 41;
  // The callback advances the counter before it assigns it, so the counter starts one below the
  // first id wanted: 40 here gives 41, 42 and 43.
  vmesh_smooth.node_counter = a->id - 1;
  vmesh_smooth.owner_type = VMESH_PATCH;
  // Pool positions count from 1, and the walk meets the nodes in the order they were made.
  for (int i = 1; i <= vmesh_current.nodes->count; ++i)
    vmesh_renumber_node_callback(vmesh_get_pool_pointer_at(vmesh_current.nodes, i));
  EXPECT_EQ(a->id, 41);
  EXPECT_EQ(b->id, 42);
  EXPECT_EQ(c->id, 43);
  EXPECT_EQ(c->type, VMESH_PATCH);
  vmesh_edge_rec* e = edge(a, b);
  vmesh_smooth.edge_counter = 6;
  vmesh_renumber_edge_callback(e);
  EXPECT_EQ(e->id, 7);
  // Releasing zeroes the id of an edge and of a node alike, but the edge ends with type
  // VMESH_CURVE and the node with type 0.
  vmesh_release_edge_callback(e);
  EXPECT_EQ(e->id, 0);
  EXPECT_EQ(e->type, VMESH_CURVE);
  vmesh_release_node_callback(c);
  EXPECT_EQ(c->id, 0);
  EXPECT_EQ(c->type, 0);
}

TEST_F(MeshHelpers, InterfaceFaceEdgesAreMarkedAndUnmarked) {
  vmesh_node_rec *a = node(0, 0), *b = node(1, 0), *c = node(1, 1);
  vmesh_edge_rec* region_edge = edge(a, b, VMESH_REGION);
  vmesh_edge_rec* curve_edge = edge(b, c, VMESH_CURVE);
  edge(c, a, VMESH_REGION);
  vmesh_face_rec* f = vmesh_create_face(a, b, c, VMESH_REGION, vmesh_current.entity, nullptr, vmesh_mesh.region_face_pool);
  // The rest of the test works on the face's second side, so it stops here if that side was not
  // made.
  ASSERT_TRUE(f->elem[1].made());
  vmesh_mark_face_edges_callback(f);
  EXPECT_EQ(region_edge->type, VMESH_REGION) << "no interface side: left alone";
  f->elem[1].set_type(VMESH_INTERFACE);
  vmesh_mark_face_edges_callback(f);
  EXPECT_EQ(f->type, VMESH_SURFACE);
  EXPECT_EQ(region_edge->type, VMESH_CURVE);
  // The mark is the edge's own address in its mid-node slot, so the slot holds no real node until
  // the unmarking. It tells a region edge that is typed as a curve for a while from a true curve
  // edge, whose slot stays null and whose type must survive the unmarking.
  EXPECT_EQ(vmesh_edge_midnode(region_edge), reinterpret_cast<vmesh_node_rec*>(region_edge));
  EXPECT_EQ(vmesh_edge_midnode(curve_edge), nullptr) << "a true curve edge is not marked";
  vmesh_unmark_face_edges_callback(f);
  EXPECT_EQ(f->type, VMESH_REGION);
  EXPECT_EQ(region_edge->type, VMESH_REGION);
  EXPECT_EQ(vmesh_edge_midnode(region_edge), nullptr);
  EXPECT_EQ(curve_edge->type, VMESH_CURVE);
}

TEST_F(MeshHelpers, AttractionIsAveragedOverVertexAndCurveNeighbours) {
  vmesh_node_rec* centre = node(1, 1);
  vmesh_node_rec* v = node(0, 1, 0, VMESH_VERTEX);
  vmesh_node_rec* k = node(2, 1, 0, VMESH_CURVE);
  vmesh_node_rec* s = node(1, 2);
  edge(centre, v), edge(centre, k), edge(centre, s);
  centre->attraction = -1.5f;
  vmesh_average_node_attraction_callback(centre);
  EXPECT_EQ(centre->attraction, -1.5f) << "no attracting neighbour";
  v->attraction = -4.0f, k->attraction = -16.0f, s->attraction = -100.0f;
  vmesh_average_node_attraction_callback(centre);
  // The result is minus the root of the mean magnitude of the vertex and curve neighbours: (4 +
  // 16) / 2 = 10. The centre's own -1.5 and the -100 of the third neighbour do not enter.
  EXPECT_FLOAT_EQ(centre->attraction, static_cast<float>(-std::sqrt(10.0)));
  vmesh_smooth.attraction = -2.5f;
  vmesh_set_node_attraction_callback(s);
  EXPECT_EQ(s->attraction, -2.5f);
  vmesh_add_item_to_head(&vmesh_smooth.work_lists[1], s);
  vmesh_clean_up_shell_lists();
  EXPECT_EQ(vmesh_smooth.work_lists[1], nullptr);
}

TEST_F(MeshHelpers, CurveEdgesAreMarkedWhereTheCurveOutputsItsNodes) {
  vmesh_curve_rec* c = line(vertex({0, 0, 0}), vertex({2, 0, 0}), 1);
  vmesh_curve_rec* sub = line(vertex({0, 0, 0}), vertex({1, 0, 0}), 1);
  vmesh_add_item_to_head(&c->subcurves, sub);
  auto curve_edge = [&](vmesh_curve_rec* owner) {
    return vmesh_create_edge(node(0, 0, 0, VMESH_CURVE), node(1, 0, 0, VMESH_CURVE), VMESH_CURVE, owner,
                             vmesh_get_curve_edge_listing(owner));
  };
  vmesh_edge_rec* e = curve_edge(c);
  vmesh_edge_rec* f = curve_edge(sub);
  vmesh_mark_curve_node_edges(c);
  EXPECT_EQ(e->mark, 0) << "no node output";
  EXPECT_EQ(f->mark, 0);
  sub->output_nodes = 1;
  // The call is made on c, which still outputs no nodes itself: a curve without output must not
  // stop the walk to its subcurves.
  vmesh_mark_curve_node_edges(c);
  EXPECT_EQ(f->mark, 1) << "reached through the curve above it";
  c->output_nodes = 1;
  vmesh_mark_curve_node_edges(c);
  EXPECT_EQ(e->mark, 1);
  vmesh_clear_curve_node_edges(c);
  EXPECT_EQ(e->mark, 0);
  // The mark was cleared just above and output_nodes is still 1, so a mark of 0 after the next
  // call can come only from the virtual flag.
  c->is_virtual = 1;
  vmesh_mark_curve_node_edges(c);
  EXPECT_EQ(e->mark, 0) << "virtual curves are skipped";
}

TEST_F(MeshHelpers, CurveIdsAreRestored) {
  vmesh_curve_rec* c = line(vertex({0, 0, 0}), vertex({2, 0, 0}), 1);
  const double P[3] = {0, 0, 0};
  c->vertex1->node = vmesh_create_node(P, nullptr, VMESH_VERTEX, c->vertex1, nullptr);
  const double t = 0.5;
  vmesh_node_rec* n = vmesh_create_node(P, &t, VMESH_CURVE, c, vmesh_get_curve_node_listing(c));
  vmesh_edge_rec* e = vmesh_create_edge(c->vertex1->node, n, VMESH_CURVE, c, vmesh_get_curve_edge_listing(c));
  const int vid = c->vertex1->id, nid = n->id;
  // A negative id is the mark. The vertex, its node and the curve's node are negated by hand but
  // the edge is not, so its negative id further down comes from vmesh_restore_curve_ids itself.
  for (void* item : {static_cast<void*>(c->vertex1), static_cast<void*>(c->vertex1->node), static_cast<void*>(n)})
    vmesh_negate_item_id(item);
  EXPECT_EQ(n->id, -nid);
  vmesh_mesh.renumbering_type = 1;
  vmesh_restore_curve_ids(c);
  EXPECT_EQ(c->vertex1->id, vid);
  EXPECT_EQ(n->id, nid);
  EXPECT_GT(c->vertex1->node->id, 0);
  EXPECT_LT(e->id, 0) << "edges marked for renumbering";
  vmesh_restore_item_id(e);
  vmesh_mesh.renumbering_type = 0;
}

TEST_F(MeshHelpers, TetraNeighboursAcrossAFace) {
  vmesh_region_rec* r = vmesh_create_region(1);
  vmesh_register_entity(VMESH_REGION, r);
  vmesh_node_rec *a = region_node(0, 0, 0), *b = region_node(1, 0, 0), *c = region_node(0, 1, 0),
                 *up = region_node(0, 0, 1), *down = region_node(0, 0, -1);
  // Side k of a tetrahedron lies opposite its node k. The shared face a, b, c is opposite node 0
  // (up) in t1 and opposite node 3 (down) in t2, hence sides 0 and 3 below.
  vmesh_tetra_rec* t1 = vmesh_create_tetra(up, a, b, c, r, nullptr);
  vmesh_tetra_rec* t2 = vmesh_create_tetra(a, b, c, down, r, nullptr);
  vmesh_face_rec* f = vmesh_create_face(a, b, c, VMESH_REGION, r, nullptr, vmesh_mesh.region_face_pool);
  f->elem[0].set(VMESH_ELEM_TETRA, t1);
  f->elem[1].set(VMESH_ELEM_TETRA, t2);
  vmesh_neighbour_tetra_elems(f);
  ASSERT_NE(vmesh_tetra_side(t1, 0), nullptr);
  EXPECT_EQ(vmesh_tetra_side(t1, 0)->elem, t2);
  EXPECT_EQ(vmesh_tetra_side(t1, 0)->type, VMESH_ELEM_TETRA);
  EXPECT_EQ(vmesh_tetra_side(t2, 3)->elem, t1);
  // With the other side empty the slot reads (0, none).
  f->elem[1].set(VMESH_ELEM_NONE, nullptr);
  vmesh_neighbour_tetra_elems(f);
  EXPECT_EQ(vmesh_tetra_side(t1, 0)->type, VMESH_ELEM_NONE);
  EXPECT_EQ(vmesh_tetra_side(t1, 0)->elem, nullptr);
}

TEST_F(MeshHelpers, QuadReconnectionMovesDiagonalLinksOnlyWithRenumbering) {
  vmesh_node_rec *a = node(0, 0), *b = node(1, 0), *c = node(1, 1), *d = node(0, 1), *e = node(2, 0),
                 *f = node(2, 1);
  vmesh_mesh.renumbering_type = 0;
  vmesh_quad_rec* q = vmesh_create_quad(a, b, c, d, VMESH_SURFACE, vmesh_current.entity, nullptr);
  // The quad takes the four nodes in the order given, so its corners become b, e, f, c and node[1]
  // is e.
  vmesh_reconnect_quad(q, b, e, f, c);
  EXPECT_EQ(q->node[1], e);
  EXPECT_EQ(a->diagonals, nullptr);
  EXPECT_EQ(b->diagonals, nullptr);

  vmesh_mesh.renumbering_type = 1;
  // Links are made with the quad, so a new one is needed once renumbering is on; q was made
  // without any.
  vmesh_quad_rec* r = vmesh_create_quad(a, b, c, d, VMESH_SURFACE, vmesh_current.entity, nullptr);
  ASSERT_NE(vmesh_find_item_list(a->diagonals, c), nullptr);
  vmesh_reconnect_quad(r, b, e, f, c);
  // The corners a, b, c, d had the diagonals a-c and b-d; the new corners b, e, f, c have b-f and
  // e-c. Each diagonal is listed at both of its ends, and d, no longer a corner, ends with an
  // empty list.
  EXPECT_EQ(vmesh_find_item_list(a->diagonals, c), nullptr);
  EXPECT_NE(vmesh_find_item_list(b->diagonals, f), nullptr);
  EXPECT_NE(vmesh_find_item_list(f->diagonals, b), nullptr);
  EXPECT_NE(vmesh_find_item_list(e->diagonals, c), nullptr);
  EXPECT_NE(vmesh_find_item_list(c->diagonals, e), nullptr);
  EXPECT_EQ(vmesh_count_list_items(d->diagonals), 0);
  vmesh_mesh.renumbering_type = 0;
}

}  // namespace
}  // namespace vmesh_test
