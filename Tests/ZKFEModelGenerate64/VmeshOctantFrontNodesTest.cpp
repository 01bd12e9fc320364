// The octants' front nodes, which the searches of the tetrahedral front read instead of the
// whole node lists: the entries of an octant's list whose nodes have a front count, in the
// list's order, through the changes of the counts, of the lists and of the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_tetra.h"
#include "VmeshOctreeFixture.h"

namespace {

using Nodes = std::vector<vmesh_node_rec*>;

Nodes front_listed(const vmesh_octant_link_rec* l) { return {l->front_nodes, l->front_nodes + l->front_count}; }

// The whole list filtered: what the searches met before the front nodes were kept.
Nodes on_front(const vmesh_octant_link_rec* l) {
  Nodes out;
  for (int i = 0; i < l->node_count; ++i)
    if (l->nodes[i]->front != 0) out.push_back(l->nodes[i]);
  return out;
}

class OctantFrontNodesTest : public vmesh_test::OctreeTest {
 protected:
  int owner = 0;

  // The root divided once: child 0 holds a to f, child 7 holds g and h.
  void SetUp() override {
    OctreeTest::SetUp();
    init(0, 0, 0, 8, 8, 8);
    vmesh_divide_terminal_octant(root());
    for (int i = 0; i < 6; ++i) n.push_back(node(0.5 + 0.5 * i, 1, 1));
    for (int i = 0; i < 2; ++i) n.push_back(node(6 + 0.5 * i, 7, 7));
  }
  vmesh_node_rec* node(double x, double y, double z) {
    const double p[3] = {x, y, z};
    return vmesh_create_node(p, nullptr, VMESH_REGION, &owner, nullptr);
  }
  static void set_front(vmesh_node_rec* node, int32_t value) {
    const int32_t before = node->front;
    node->front = value;
    vmesh_node_front_changed(node, before);
  }
  vmesh_octant_link_rec* A() { return vmesh_get_octant_child(root(), 0)->links; }
  vmesh_octant_link_rec* B() { return vmesh_get_octant_child(root(), 7)->links; }
  // In every terminal octant the front nodes are the list filtered, none left over; an empty
  // one holds no array, and a capacity is a multiple of four.
  static void expect_front_nodes_follow(const std::string& step) {
    vmesh_refresh_octant_front_nodes();
    for (vmesh_octant_rec* o : terminals()) {
      const vmesh_octant_link_rec* l = o->links;
      EXPECT_EQ(front_listed(l), on_front(l)) << step << ", octant " << o->id;
      EXPECT_EQ(l->front_capacity % 4, 0) << step;
      EXPECT_GE(l->front_capacity, l->front_count) << step;
      if (l->front_count == 0) EXPECT_EQ(l->front_nodes, nullptr) << step << ", octant " << o->id;
    }
  }

  Nodes n;  // a to h
};

TEST_F(OctantFrontNodesTest, FrontNodesKeepTheListsOrderAsNodesJoinAndLeave) {
  vmesh_node_rec *a = n[0], *b = n[1], *c = n[2], *d = n[3], *e = n[4], *f = n[5];
  ASSERT_EQ(a->octant->links, A());
  expect_front_nodes_follow("no node on the front");
  // Joined out of the list's order, they come in its order.
  set_front(e, 1);
  set_front(a, 2);
  set_front(c, 1);
  EXPECT_EQ(front_listed(A()), (Nodes{a, c, e}));
  set_front(b, 3);
  set_front(f, VMESH_FRONT_FREE);
  set_front(d, 1);
  EXPECT_EQ(front_listed(A()), (Nodes{a, b, c, d, e, f}));
  EXPECT_EQ(A()->front_capacity, 8);
  // A change between two counts moves nothing; a node leaving and coming back takes its place again.
  set_front(b, 1);
  set_front(c, 0);
  EXPECT_EQ(front_listed(A()), (Nodes{a, b, d, e, f}));
  set_front(c, 2);
  EXPECT_EQ(front_listed(A()), (Nodes{a, b, c, d, e, f}));
  expect_front_nodes_follow("joined and left");
  // A node taken out of its octant leaves its front entry; a front node moved into another
  // octant comes last there.
  vmesh_remove_node_from_octant(d);
  EXPECT_EQ(front_listed(A()), (Nodes{a, b, c, e, f}));
  set_front(n[7], 1);
  set_front(n[6], 1);
  const double far[3] = {7.5, 7.5, 7.5};
  for (int j = 0; j < 3; ++j) b->point[j] = far[j];
  vmesh_update_node_octant(b);
  EXPECT_EQ(front_listed(A()), (Nodes{a, c, e, f}));
  EXPECT_EQ(front_listed(B()), (Nodes{n[6], n[7], b}));
  expect_front_nodes_follow("removed and moved");
  // Every node off the front: no list holds an array.
  for (vmesh_node_rec* x : n) set_front(x, 0);
  EXPECT_EQ(A()->front_nodes, nullptr);
  EXPECT_EQ(B()->front_nodes, nullptr);
  expect_front_nodes_follow("all left");
}

TEST_F(OctantFrontNodesTest, DividedOctantHandsItsFrontNodesToTheChildren) {
  for (int i = 0; i < 6; i += 2) set_front(n[i], 1);
  vmesh_octant_rec* divided = vmesh_get_octant_child(root(), 0);
  vmesh_divide_terminal_octant(divided);
  for (int i = 0; i < 6; ++i) EXPECT_NE(n[i]->octant, divided);
  expect_front_nodes_follow("after the division");
  // The children follow the later changes.
  set_front(n[1], 1);
  set_front(n[2], 0);
  expect_front_nodes_follow("after the division, joined and left");
}

// A node listed where its octant field does not lead cannot be found when it joins, nor a
// run's octant listing it while a temporary octree is in force: the lists are taken again
// from the node lists, in the run's octree once it is back.
TEST_F(OctantFrontNodesTest, NodeNotListedWhereItsOctantLeadsIsFoundByTakingTheListsAgain) {
  vmesh_node_rec* a = n[0];
  vmesh_octant_rec* listing = a->octant;
  a->octant = vmesh_get_octant_child(root(), 7);
  set_front(a, 1);
  a->octant = listing;
  EXPECT_EQ(vmesh_octree.front_nodes_stale, 1);
  expect_front_nodes_follow("joined where the octant field did not lead");
  EXPECT_EQ(front_listed(A()), (Nodes{a}));

  vmesh_node_rec* c = n[2];
  vmesh_octant_link_rec* run_links = A();
  const double box[6] = {0, 0, 0, 2, 2, 2};
  vmesh_build_tmp_octree(box);
  vmesh_link_node_octant(c);
  ASSERT_NE(c->octant->links, run_links);
  set_front(c, 1);
  EXPECT_EQ(front_listed(c->octant->links), (Nodes{c}));
  vmesh_restore_octree();
  c->octant = vmesh_find_terminal_octant(root(), c->point);
  expect_front_nodes_follow("joined in a temporary octree");
  EXPECT_EQ(front_listed(run_links), (Nodes{a, c}));
}

}  // namespace
