// Local operations on a hand-built mesh of the square: area, orientation and adjacency
// stay right, and the node orders come out as the operations define them.
#include "VmeshMesh2dFixture.h"
#include "VmeshRaised.h"

namespace vmesh_test {
namespace {

class ElementSplits : public Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    square();
    // The unit square: q0 (0, 0), q1 (1, 0), q2 (1, 1), q3 (0, 1) counter-clockwise.
    q0 = node(0, 0), q1 = node(1, 0), q2 = node(1, 1), q3 = node(0, 1);
  }
  static void expect_nodes(const vmesh_face_rec* f, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c) {
    EXPECT_EQ(f->node[0], a);
    EXPECT_EQ(f->node[1], b);
    EXPECT_EQ(f->node[2], c);
  }
  vmesh_node_rec *q0, *q1, *q2, *q3;
};

TEST_F(ElementSplits, InsertingANodeAndFlippingItsEdgesKeepsTheMeshConsistent) {
  vmesh_face_rec* F = face(q0, q1, q2);
  face(q0, q2, q3);
  vmesh_node_rec* N = node(0.7, 0.3);
  vmesh_insert_face_node(F, N, 1);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 4);
  EXPECT_NEAR(mesh_area(), 1.0, 1e-14);
  expect_nodes(F, q0, q1, N);
  expect_consistent();
  // New faces are marked by negative ids.
  for (int i = 3; i <= 4; ++i)
    EXPECT_LT(static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, i))->id, 0);

  // Flip the old diagonal q0-q2 between (r, p, N) = (q2, q0, N) and (q0, q2, q3).
  vmesh_edge_rec* e = vmesh_find_edge(q0, q2);
  vmesh_face_rec* A = vmesh_find_face(e, N);
  vmesh_face_rec* B = vmesh_find_face(e, q3);
  vmesh_swap_face_edge(A, B, e, N, q2, q0, q3);
  EXPECT_EQ(vmesh_find_edge(q0, q2), nullptr);
  ASSERT_EQ(vmesh_find_edge(N, q3), e);
  EXPECT_EQ(vmesh_edge_sides(e)->elem[0], A);
  EXPECT_EQ(vmesh_edge_sides(e)->elem[1], B);
  EXPECT_NEAR(mesh_area(), 1.0, 1e-14);
  expect_consistent();
}

TEST_F(ElementSplits, SwapGivesTheDocumentedNodeOrders) {
  // A = (w, x, y), B = (y, x, z) with w = q3, x = q0, y = q2, z = q1.
  vmesh_face_rec* A = face(q3, q0, q2);
  vmesh_face_rec* B = face(q2, q0, q1);
  vmesh_swap_face_edge(A, B, vmesh_find_edge(q0, q2), q3, q0, q2, q1);
  expect_nodes(A, q3, q0, q1);
  expect_nodes(B, q2, q3, q1);
  EXPECT_NEAR(mesh_area(), 1.0, 1e-14);
  expect_consistent();
}

TEST_F(ElementSplits, MergeThenSplitAtTheOtherCornerGivesTheTrianglesBack) {
  // A = (x, q, r) = (q0, q1, q3), B = (q, s, r) = (q1, q2, q3).
  vmesh_face_rec* A = face(q0, q1, q3);
  vmesh_face_rec* B = face(q1, q2, q3);
  const int edges = vmesh_mesh.edges.count;
  vmesh_quad_rec* Q = vmesh_merge_faces_to_quad(A, B, vmesh_find_edge(q1, q3), q0);
  EXPECT_EQ(Q->node[0], q3);
  EXPECT_EQ(Q->node[1], q0);
  EXPECT_EQ(Q->node[2], q1);
  EXPECT_EQ(Q->node[3], q2);
  EXPECT_EQ(A->id, 0);
  EXPECT_EQ(B->id, 0);
  EXPECT_EQ(vmesh_find_edge(q1, q3), nullptr);
  EXPECT_EQ(vmesh_mesh.edges.count, edges - 1);
  EXPECT_EQ(vmesh_get_mesh_entity(vmesh_current.entity)->faces_live, 0);
  EXPECT_NEAR(mesh_area(), 1.0, 1e-14);
  expect_consistent();

  vmesh_split_quad_to_2faces(Q, q1);
  EXPECT_EQ(Q->id, 0);
  EXPECT_EQ(vmesh_get_mesh_entity(vmesh_current.entity)->quads_live, 0);
  auto* D = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, -2));
  auto* E = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, -1));
  expect_nodes(D, q3, q0, q1);  // (r, p, x)
  expect_nodes(E, q1, q2, q3);  // (x, q, r)
  vmesh_edge_rec* diagonal = vmesh_find_edge(q1, q3);
  ASSERT_NE(diagonal, nullptr);
  EXPECT_EQ(vmesh_edge_sides(diagonal)->elem[0], D);
  EXPECT_EQ(vmesh_edge_sides(diagonal)->elem[1], E);
  EXPECT_NEAR(mesh_area(), 1.0, 1e-14);
  expect_consistent();
}

TEST_F(ElementSplits, CodedQuadSplitsPassTheirCodesAndCounts) {
  struct Case {
    int corner;
    int16_t first, second;
  };
  double x = 2.0;  // each case on a square of its own
  for (const Case& c : {Case{0, 1, 2}, Case{1, 3, 4}, Case{2, 2, 1}, Case{3, 4, 3}}) {
    vmesh_quad_rec* Q = quad(node(x, 0), node(x + 1, 0), node(x + 1, 1), node(x, 1));
    x += 2.0;
    Q->mark = 7;
    vmesh_current.iso_quads = 1, vmesh_current.iso_faces = 0;
    vmesh_split_quad_to_2faces(Q, Q->node[c.corner]);
    auto* D = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, -2));
    auto* E = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, -1));
    EXPECT_EQ(D->mark, c.first) << "corner " << c.corner;
    EXPECT_EQ(E->mark, c.second) << "corner " << c.corner;
    EXPECT_EQ(vmesh_current.iso_quads, 0);
    EXPECT_EQ(vmesh_current.iso_faces, 2);
    EXPECT_EQ(vmesh_edge_sides(vmesh_find_edge(Q->node[c.corner], Q->node[(c.corner + 2) % 4])), nullptr);
    EXPECT_NEAR(vmesh_get_face_area(D) + vmesh_get_face_area(E), 1.0, 1e-14);
  }
  EXPECT_NEAR(mesh_area(), 4.0, 1e-13);
  expect_consistent();
  vmesh_quad_rec* Q = quad(q0, q1, q2, q3);
  Q->mark = 7;
  vmesh_node_rec* stranger = node(5, 5);
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_split_quad_to_2faces(Q, stranger); }).number, 3864);
}

TEST_F(ElementSplits, QuadIntoFourAroundACentre) {
  vmesh_quad_rec* Q = quad(q0, q1, q2, q3);
  vmesh_node_rec* C = node(0.4, 0.6);
  vmesh_split_quad_to_4faces(Q, C);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 4);
  EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), 0);
  auto* F0 = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, 1));
  expect_nodes(F0, q0, q1, C);
  EXPECT_NEAR(mesh_area(), 1.0, 1e-14);
  expect_consistent();
}

TEST_F(ElementSplits, TriangleAndQuadBecomeAFanFromTheApex) {
  // The pentagon t, c, d, b, a counter-clockwise: F = (t, c, a), Q = (a, c, d, b).
  vmesh_node_rec* t = node(0.5, -0.8);
  vmesh_node_rec *a = q0, *c = q1, *d = q2, *b = q3;
  vmesh_face_rec* F = face(t, c, a);
  vmesh_quad_rec* Q = quad(a, c, d, b);
  const double area = mesh_area();
  vmesh_split_face_quad_to_3faces(F, Q, vmesh_find_edge(a, c), t, a, c, b, d);
  EXPECT_EQ(Q->id, 0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 3);
  expect_nodes(F, t, d, b);
  EXPECT_NE(vmesh_find_edge(t, b), nullptr);
  EXPECT_NE(vmesh_find_edge(t, d), nullptr);
  EXPECT_EQ(vmesh_find_edge(a, c), nullptr);
  EXPECT_NEAR(mesh_area(), area, 1e-14);
  expect_consistent();
}

}  // namespace
}  // namespace vmesh_test
