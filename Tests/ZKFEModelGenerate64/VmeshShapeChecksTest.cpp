// Convexity and orientation of triangles and quads on the square, candidate ratings at
// the boundary, the angle filled around boundary nodes and element counts at a node.
#include <cmath>

#include "VmeshMesh2dFixture.h"

namespace vmesh_test {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

class ShapeChecks : public Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    square();
  }
  // The node at polar (r, degrees) from (x, y).
  vmesh_node_rec* polar(double x, double y, double r, double degrees) {
    return node(x + r * std::cos(degrees * kDeg), y + r * std::sin(degrees * kDeg));
  }
};

TEST_F(ShapeChecks, TriangleConvexity) {
  struct Case {
    const char* what;
    double apex_angle;  // interior angle at node 0, the other two equal
    int acceptable;
  };
  for (const Case& c : {Case{"equilateral", 60.0, 1}, Case{"right", 90.0, 1}, Case{"120 degrees", 119.9, 1},
                        Case{"121 degrees", 121.0, 0}}) {
    const double half = 0.5 * c.apex_angle;
    vmesh_node_rec* a = node(0.5, 0.5);
    vmesh_face_rec* f = face(a, polar(0.5, 0.5, 0.4, -half), polar(0.5, 0.5, 0.4, half));
    vmesh_node_rec* worst = nullptr;
    double m = 0.0;
    EXPECT_EQ(vmesh_check_face_convexity(f, &worst, &m), c.acceptable) << c.what;
    if (c.acceptable == 0) {
      EXPECT_EQ(worst, a) << c.what;
      EXPECT_NEAR(m, -std::cos(c.apex_angle * kDeg), 1e-12) << c.what;
    }
  }
}

TEST_F(ShapeChecks, InvertedTriangleIsFlaggedAtItsFoldedCorner) {
  // Clockwise seen from +z: a sliver whose wide corner folds.
  vmesh_node_rec *a = node(0, 0), *b = node(1, 0.05), *c = node(2, 0);
  vmesh_face_rec f{};
  f.node[0] = a, f.node[1] = b, f.node[2] = c;
  vmesh_node_rec* worst = nullptr;
  double m = 0.0;
  EXPECT_EQ(vmesh_check_face_convexity(&f, &worst, &m), 0);
  EXPECT_EQ(worst, b);
  EXPECT_GE(m, 1.0);
}

TEST_F(ShapeChecks, QuadConvexity) {
  vmesh_node_rec* worst = nullptr;
  double m = 0.0;
  vmesh_quad_rec q{};
  auto set = [&](vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d) {
    q.node[0] = a, q.node[1] = b, q.node[2] = c, q.node[3] = d;
  };
  set(node(0, 0), node(1, 0), node(1, 1), node(0, 1));
  EXPECT_EQ(vmesh_check_quad_convexity(&q, &worst, &m), 1) << "square";

  // A kite with 150 degrees at node 0 and 60 degrees opposite: the two sum below 240.
  {
    vmesh_node_rec* A = node(0.5, 0.5);
    const double s = 0.5;  // sides at A
    vmesh_node_rec* B = polar(0.5, 0.5, s, -75.0);
    vmesh_node_rec* D = polar(0.5, 0.5, s, 75.0);
    // C on the axis so that the angle at C is 60 degrees.
    const double bx = B->point[0] - 0.5, by = B->point[1] - 0.5;
    const double cx = bx - by / std::tan(30.0 * kDeg);
    vmesh_node_rec* C = node(0.5 + cx, 0.5);
    set(A, B, C, D);
    EXPECT_EQ(vmesh_check_quad_convexity(&q, &worst, &m), 1) << "150 / 60 kite";
  }
  // Re-entrant at node 2: a folded corner.
  set(node(0, 0), node(1, 0), node(0.4, 0.4), node(0, 1));
  EXPECT_EQ(vmesh_check_quad_convexity(&q, &worst, &m), 0) << "re-entrant corner";
  EXPECT_EQ(worst, q.node[2]);
  EXPECT_GE(m, 1.0);

  // Inverted (clockwise) square: folded at the first corner visited, node 3.
  set(node(0, 0), node(0, 1), node(1, 1), node(1, 0));
  EXPECT_EQ(vmesh_check_quad_convexity(&q, &worst, &m), 0) << "inverted";
  EXPECT_EQ(worst, q.node[3]);
  EXPECT_NEAR(m, 2.0, 1e-12);

  // A corner of 172 degrees at node 1 is past every limit.
  set(node(0, 0), node(1, 0), polar(1, 0, 1.0, 8.0), node(0, 1));
  q.node[2] = node(2, 0.14);
  EXPECT_EQ(vmesh_check_quad_convexity(&q, &worst, &m), 0) << "nearly straight";
  EXPECT_EQ(worst, q.node[1]);
  EXPECT_GE(m, 0.985);
}

TEST_F(ShapeChecks, CandidateRatingsAtTheBoundary) {
  // A right triangle with legs 1 and 3 rates 0.5196.
  vmesh_node_rec *a = node(0, 0), *b = node(1, 0), *c = node(1, 3);
  const double q = vmesh_get_node_tria_quality(a, b, c, 0);
  ASSERT_LT(q, 0.55);
  ASSERT_GT(q, 0.0);
  EXPECT_DOUBLE_EQ(vmesh_get_node_tria_quality(a, b, c, 1), q) << "all nodes on the entity";
  vmesh_node_rec* curve_node = node(1, 3, 0, VMESH_CURVE);
  EXPECT_EQ(vmesh_get_node_tria_quality(a, b, curve_node, 1), -1.0);
  EXPECT_DOUBLE_EQ(vmesh_get_node_tria_quality(a, b, curve_node, 0), q);

  // Sides 3, 1.41, 1, 1.41: the opposite sides 3 and 1 break a side ratio of 2.
  vmesh_node_rec *A = node(0, 0), *B = node(3, 0), *C = node(2, 1), *D = node(1, 1);
  const double quad = vmesh_get_node_quad_quality(A, B, C, D, 0, 0.0);
  ASSERT_GT(quad, 0.0);
  EXPECT_EQ(vmesh_get_node_quad_quality(A, B, C, D, 0, 2.0), -1.0);
  EXPECT_DOUBLE_EQ(vmesh_get_node_quad_quality(A, B, C, D, 0, 3.5), quad);
}

// A 2 x 2 grid of quads on [0, 2]^2 with curve edges along the outside; n[i][j] at (i, j).
class BoundaryAngle : public ShapeChecks {
 protected:
  void SetUp() override {
    ShapeChecks::SetUp();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) n[i][j] = node(i, j);
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) q[i][j] = quad(n[i][j], n[i + 1][j], n[i + 1][j + 1], n[i][j + 1]);
    for (int k = 0; k < 2; ++k) {
      edge(n[k][0], n[k + 1][0])->type = VMESH_CURVE;
      edge(n[k][2], n[k + 1][2])->type = VMESH_CURVE;
      edge(n[0][k], n[0][k + 1])->type = VMESH_CURVE;
      edge(n[2][k], n[2][k + 1])->type = VMESH_CURVE;
    }
  }
  vmesh_node_rec* n[3][3];
  vmesh_quad_rec* q[2][2];
};

TEST_F(BoundaryAngle, FractionOfAFullTurn) {
  int nq = 0, nf = 0;
  EXPECT_DOUBLE_EQ(vmesh_get_boundary_node_angle(n[1][1], nullptr, q[0][0], &nq, &nf), 1.0) << "surrounded";
  EXPECT_DOUBLE_EQ(vmesh_get_boundary_node_angle(n[1][0], nullptr, q[0][0], &nq, &nf), 0.5) << "straight boundary";
  EXPECT_EQ(nq, 2);
  EXPECT_DOUBLE_EQ(vmesh_get_boundary_node_angle(n[0][0], nullptr, q[0][0], &nq, &nf), 0.25) << "convex corner";
  EXPECT_EQ(nq, 1);
  EXPECT_EQ(nf, 0);
  // Without the quad at (1, 1) the centre is a re-entrant corner of an L.
  q[1][1]->id = 0;
  for (vmesh_edge_rec* e : {edge(n[1][1], n[2][1]), edge(n[1][1], n[1][2])}) {
    *vmesh_edge_quad_list(e) = vmesh_destroy_list(vmesh_edge_quads(e));
    vmesh_add_item_to_head(vmesh_edge_quad_list(e), e == edge(n[1][1], n[2][1]) ? q[1][0] : q[0][1]);
    e->type = VMESH_CURVE;
  }
  EXPECT_NEAR(vmesh_get_boundary_node_angle(n[1][1], nullptr, q[0][0], &nq, &nf), 0.75, 1e-15) << "re-entrant";
  EXPECT_EQ(nq, 3);
  // A curve edge carrying the region take-over mark is no boundary.
  vmesh_edge_rec* marked = edge(n[1][0], n[1][1]);
  marked->type = VMESH_CURVE;
  vmesh_set_edge_midnode(marked, reinterpret_cast<vmesh_node_rec*>(marked));
  EXPECT_NEAR(vmesh_get_boundary_node_angle(n[1][1], nullptr, q[0][0], &nq, &nf), 0.75, 1e-15);
}

TEST_F(ShapeChecks, ElementCountsAroundANode) {
  // Centre (1, 1) with two quads below and two triangles above.
  vmesh_node_rec* m[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = node(i, j);
  quad(m[0][0], m[1][0], m[1][1], m[0][1]);
  quad(m[1][0], m[2][0], m[2][1], m[1][1]);
  face(m[1][1], m[2][1], m[1][2]);
  face(m[0][1], m[1][1], m[1][2]);
  int nq = 0, nf = 0;
  vmesh_count_node_elements(m[1][1], &nq, &nf);
  EXPECT_EQ(nq, 2);
  EXPECT_EQ(nf, 2);
  // At the boundary node (1, 0) the outer side of both its boundary edges counts as a quad.
  vmesh_count_node_elements(m[1][0], &nq, &nf);
  EXPECT_EQ(nq, 3);
  EXPECT_EQ(nf, 0);
}

}  // namespace
}  // namespace vmesh_test
