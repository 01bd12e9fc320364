// Areas, patched areas and volumes of the generator's geometry routines, and the
// intersections of segments and quadratic curves with faces and segments. Expected
// values are hand calculations written beside each case.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <typeinfo>
#include <vector>

#include "GeneratorTestFixture.h"
#include "ZKRaised.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"

namespace {

using G = ZKFEModelGenerate;

RCV pt(std::initializer_list<double> v) {
  std::vector<double> x(v);
  return RCV(static_cast<int>(x.size()), x.data());
}

// A node array of the given points and the index list 1..n.
struct Nodes {
  AO<ZKNode> nodes;
  AB_UM<int, int> list;
  explicit Nodes(std::initializer_list<std::initializer_list<double>> points) {
    nodes.SetSize(static_cast<int>(points.size()));
    int i = 0;
    for (auto p : points) {
      ++i;
      nodes(i).coords = pt(p);
      list.SetSize(i, -1);
      list(i) = i;
    }
  }
};

TEST(GeometryMeasures, TriangleAndQuadrilateralAreas) {
  struct Case {
    const char* name;
    RCV p1, p2, p3;
    double area;
  };
  const std::vector<Case> cases = {
      {"unit right triangle 2D", pt({0, 0}), pt({1, 0}), pt({0, 1}), 0.5},
      {"legs 2 and 3 in 3D", pt({0, 0, 0}), pt({2, 0, 0}), pt({0, 3, 0}), 3.0},
      // (1,0,0) x (-1,1,1) = (0,-1,1): half of sqrt(2)
      {"tilted in 3D", pt({0, 0, 0}), pt({1, 0, 0}), pt({0, 1, 1}), std::sqrt(2.0) / 2},
      // the smallest dimension (2) decides: z is ignored
      {"two 3D points and one 2D point", pt({0, 0, 5}), pt({1, 0, 7}), pt({0, 1}), 0.5},
  };
  for (const auto& c : cases) EXPECT_NEAR(G::surface_area(c.p1, c.p2, c.p3), c.area, 1e-15) << c.name;
  EXPECT_NEAR(G::surface_area(pt({0, 0}), pt({1, 0}), pt({1, 1}), pt({0, 1})), 1.0, 1e-15);
  EXPECT_NEAR(G::surface_area(pt({0, 0, 2}), pt({1, 0, 2}), pt({1, 1, 2}), pt({0, 1, 2})), 1.0, 1e-15);
  EXPECT_EQ(zk_test::raised_by([] { G::surface_area(pt({0}), pt({1}), pt({2})); }).number, 303);
}

TEST(GeometryMeasures, PatchedTriangleBoundsTheArea) {
  const RCV a = pt({0, 0}), b = pt({1, 0}), c = pt({0, 1});
  // mode 1: (-0.1,-0.1), (1.1,-0.1), (-0.1,1.1): legs 1.2; mode 0: legs 0.8
  EXPECT_NEAR(G::patched_surface_area(1, a, b, c, 0.2), 0.72, 1e-15);
  EXPECT_NEAR(G::patched_surface_area(0, a, b, c, 0.2), 0.32, 1e-15);
  EXPECT_EQ(a(1), 0.0);  // the given points are not moved
  // unit square from both triangles, each patched about its own centroid: 2 x 0.72
  EXPECT_NEAR(G::patched_surface_area(1, pt({0, 0}), pt({1, 0}), pt({1, 1}), pt({0, 1}), 0.2), 1.44, 1e-14);
  EXPECT_EQ(zk_test::raised_by([] { G::patched_surface_area(1, pt({0}), pt({1}), pt({2}), 0.1); }).number, 303);
}

// Nodes take the current model's dimension: a model is current during these cases.
class GeometryNodeMeasures : public GeneratorTest {};

TEST_F(GeometryNodeMeasures, NodePolygonAreas) {
  Nodes cw({{0, 0}, {0, 1}, {1, 1}, {1, 0}});  // unit square clockwise
  EXPECT_NEAR(G::surface_area(2, cw.list, 4, &cw.nodes), 1.0, 1e-15);
  Nodes sq3({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  EXPECT_NEAR(G::surface_area(3, sq3.list, 4, &sq3.nodes), 1.0, 1e-15);
  EXPECT_EQ(G::surface_area(3, sq3.list, 2, &sq3.nodes), 0.0);  // two nodes
  EXPECT_EQ(G::surface_area(2, cw.list, 2, &cw.nodes), 0.0);    // degenerate shoelace
  EXPECT_EQ(G::surface_area(2, cw.list, 0, &cw.nodes), 0.0);
  // patched about the centroid (0.5, 0.5): squares of side 1.2 and 0.8; z stays
  EXPECT_NEAR(G::patched_surface_area(1, 2, cw.list, 4, &cw.nodes, 0.2), 1.44, 1e-14);
  EXPECT_NEAR(G::patched_surface_area(0, 2, cw.list, 4, &cw.nodes, 0.2), 0.64, 1e-14);
  EXPECT_NEAR(G::patched_surface_area(1, 3, sq3.list, 4, &sq3.nodes, 0.2), 1.44, 1e-14);
  EXPECT_EQ(zk_test::raised_by([&] { G::surface_area(4, cw.list, 4, &cw.nodes); }).number, 303);
  EXPECT_EQ(zk_test::raised_by([&] { G::patched_surface_area(1, 1, cw.list, 4, &cw.nodes, 0.1); }).number, 303);
  AB_UM<int, int> not_nodes;
  EXPECT_THROW(G::surface_area(2, cw.list, 4, &not_nodes), std::bad_cast);
}

TEST_F(GeometryNodeMeasures, TetrahedronVolumes) {
  Nodes t({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.25, 0.25, 0.25}, {1, 1, 1}});
  EXPECT_NEAR(G::solid_volume(t.list, &t.nodes), 1.0 / 6, 1e-15);
  // the centroid: the four sub-tetrahedra fill the tetrahedron
  EXPECT_NEAR(G::composed_solid_volume(t.list, &t.nodes, 5), 1.0 / 6, 1e-15);
  // (1,1,1): replacing node 1 gives |det| 2, the three others 1 each: (2 + 3) / 6
  EXPECT_NEAR(G::composed_solid_volume(t.list, &t.nodes, 6), 5.0 / 6, 1e-15);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(t.list(i), i);  // the caller's list is put back
}

// ---- intersections ----

struct TriangleFixture : ::testing::Test {
  RCV p1 = pt({0, 0, 0}), p2 = pt({1, 0, 0}), p3 = pt({0, 1, 0});
  RCV x = pt({9, 9, 9}), l = pt({9, 9, 9});
};

TEST_F(TriangleFixture, SegmentThroughTheTriangle) {
  ASSERT_EQ(G::line_3_nodes_triangular_plane_intersection_3D(p1, p2, p3, pt({0.2, 0.2, -1}), pt({0.2, 0.2, 1}), x,
                                                             l, 1e-6),
            1);
  const double ex[3] = {0.2, 0.2, 0}, el[3] = {0.6, 0.2, 0.2};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(x(k), ex[k - 1], 1e-15);
    EXPECT_NEAR(l(k), el[k - 1], 1e-15);
  }
}

TEST_F(TriangleFixture, ParallelSegmentClearsTheOutputs) {
  EXPECT_EQ(G::line_3_nodes_triangular_plane_intersection_3D(p1, p2, p3, pt({0, 0, 1}), pt({1, 0, 1}), x, l, 0.1),
            0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(x(k) + l(k), 0.0);
}

TEST_F(TriangleFixture, SegmentEndingShortOfThePlane) {
  // the plane point z = 0 lies 0.001 beyond the segment's end
  const RCV a = pt({0.2, 0.2, -1}), b = pt({0.2, 0.2, -0.001});
  EXPECT_EQ(G::line_3_nodes_triangular_plane_intersection_3D(p1, p2, p3, a, b, x, l, 0.01), 1);
  EXPECT_EQ(G::line_3_nodes_triangular_plane_intersection_3D(p1, p2, p3, a, b, x, l, 0.0001), 0);
}

TEST_F(TriangleFixture, PointJustOutsideWithinThePatchedMargin) {
  // (0.52, 0.52) lies beyond x + y = 1; sub-areas 0.26 (P1 P2 X), 0.02 (P2 P3 X), 0.26
  // (P3 P1 X): S = 0.54 lies within the patched bounds 0.32 and 0.72 of t = 0.2
  ASSERT_EQ(G::line_3_nodes_triangular_plane_intersection_3D(p1, p2, p3, pt({0.52, 0.52, -1}), pt({0.52, 0.52, 1}),
                                                             x, l, 0.2),
            1);
  EXPECT_NEAR(l(1), 0.02 / 0.54, 1e-14);
  EXPECT_NEAR(l(2), 0.26 / 0.54, 1e-14);
  EXPECT_NEAR(l(3), 0.26 / 0.54, 1e-14);
  // (2, 2): S = 1 + 1.5 + 1 = 3.5 is above 0.72; X keeps the plane point, L unchanged
  l = pt({7, 7, 7});
  EXPECT_EQ(G::line_3_nodes_triangular_plane_intersection_3D(p1, p2, p3, pt({2, 2, -1}), pt({2, 2, 1}), x, l, 0.2),
            0);
  EXPECT_EQ(x(1), 2.0);
  EXPECT_EQ(l(1), 7.0);
}

TEST(GeometryIntersections, SegmentThroughFlatQuadrilateral) {
  // unit square; bilinear weights at (0.3, 0.6): (1-|x-xi|)(1-|y-yi|)
  const RCV q1 = pt({1, 1, 0}), q2 = pt({0, 1, 0}), q3 = pt({0, 0, 0}), q4 = pt({1, 0, 0});
  RCV x(3), n(4);
  const double t = 1e-8;
  ASSERT_EQ(G::line_4_nodes_quad_plane_intersection_3D(q1, q2, q3, q4, pt({0.3, 0.6, -1}), pt({0.3, 0.6, 2}), x, &n, t),
            1);
  EXPECT_NEAR(x(1), 0.3, t / 2);
  EXPECT_NEAR(x(2), 0.6, t / 2);
  EXPECT_NEAR(x(3), 0.0, t / 2);
  const double w[4] = {0.18, 0.42, 0.28, 0.12};
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(n(i), w[i - 1], 1e-7);
  // beyond the square's edge by 0.5: the clamped surface point is far away
  EXPECT_EQ(G::line_4_nodes_quad_plane_intersection_3D(q1, q2, q3, q4, pt({1.5, 0.5, -1}), pt({1.5, 0.5, 1}), x, &n, t),
            0);
  // an unknown shape code
  EXPECT_EQ(G::line_plane_intersection_3D(4u, pt({0.3, 0.6, -1}), pt({0.3, 0.6, 2}), x, &n, t, 4, &q1, &q2, &q3, &q4),
            0);
}

TEST(GeometryIntersections, SegmentThroughSixNodeTriangle) {
  // a flat quadratic triangle with mid-side nodes at the midpoints of 1-2, 2-3, 3-1
  const RCV p1 = pt({0, 0, 1}), p2 = pt({2, 0, 1}), p3 = pt({0, 2, 1});
  const RCV p4 = pt({1, 0, 1}), p5 = pt({1, 1, 1}), p6 = pt({0, 1, 1});
  RCV x(3), n(6);
  const double t = 1e-8;
  ASSERT_EQ(G::line_plane_intersection_3D(2u, pt({0.4, 0.6, 0}), pt({0.4, 0.6, 3}), x, &n, t, 6, &p1, &p2, &p3, &p4,
                                          &p5, &p6),
            1);
  EXPECT_NEAR(x(1), 0.4, t);
  EXPECT_NEAR(x(2), 0.6, t);
  EXPECT_NEAR(x(3), 1.0, t);
  double sum = 0;
  for (int i = 1; i <= 6; ++i) sum += n(i);
  EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(GeometryIntersections, QuadraticCurveThroughFaces) {
  // curve end nodes at z = -1 and +1 with its middle node in the plane z = 0: it meets
  // the plane at its middle node (natural coordinate 0)
  RCV x(3), fw(3), cw(3);
  const double t = 1e-9;
  ASSERT_EQ(G::curve_3_nodes_triangular_plane_intersection_3D(pt({0, 0, 0}), pt({1, 0, 0}), pt({0, 1, 0}),
                                                              pt({0.2, 0.2, -1}), pt({0.2, 0.2, 1}),
                                                              pt({0.25, 0.25, 0}), x, &fw, &cw, t),
            1);
  EXPECT_NEAR(x(1), 0.25, t);
  EXPECT_NEAR(x(2), 0.25, t);
  EXPECT_NEAR(x(3), 0.0, t);
  const double tw[3] = {0.5, 0.25, 0.25}, ccw[3] = {0, 0, 1};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(fw(i), tw[i - 1], 1e-8);
    EXPECT_NEAR(cw(i), ccw[i - 1], 1e-8);
  }
  // the same curve lifted by 1.5: it would meet the plane at natural coordinate -3
  EXPECT_EQ(G::curve_3_nodes_triangular_plane_intersection_3D(pt({0, 0, 0}), pt({1, 0, 0}), pt({0, 1, 0}),
                                                              pt({0.2, 0.2, 0.5}), pt({0.2, 0.2, 2.5}),
                                                              pt({0.25, 0.25, 1.5}), x, nullptr, nullptr, t),
            0);
  RCV qw(4);
  ASSERT_EQ(G::curve_4_nodes_quad_plane_intersection_3D(pt({1, 1, 0}), pt({0, 1, 0}), pt({0, 0, 0}), pt({1, 0, 0}),
                                                        pt({0.5, 0.5, -1}), pt({0.5, 0.5, 1}), pt({0.7, 0.5, 0}), x,
                                                        &qw, nullptr, t),
            1);
  EXPECT_NEAR(x(1), 0.7, t);
  EXPECT_NEAR(x(2), 0.5, t);
  // bilinear weights at (0.7, 0.5): 0.35, 0.15, 0.15, 0.35
  const double w[4] = {0.35, 0.15, 0.15, 0.35};
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(qw(i), w[i - 1], 1e-8);
}

TEST(GeometryIntersections, SegmentsIn2D) {
  double x = 9, y = 9, s1 = 9, s2 = 9;
  EXPECT_EQ(G::line_line_intersection_2D(pt({0, 0}), pt({2, 0}), pt({1, -1}), pt({1, 1}), x, y, s1, s2, 1e-9), 1);
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(y, 0.0);
  EXPECT_DOUBLE_EQ(s1, 0.5);
  EXPECT_DOUBLE_EQ(s1 + s2, 1.0);
  EXPECT_EQ(G::line_line_intersection_2D(pt({0, 0}), pt({1, 0}), pt({0, 1}), pt({1, 1}), x, y, s1, s2, 0.1), 0);
  EXPECT_EQ(x + y + s1 + s2, 0.0);
  // the lines cross at (3, 0), beyond segment A's end: the outputs stay set
  EXPECT_EQ(G::line_line_intersection_2D(pt({0, 0}), pt({1, 0}), pt({3, -1}), pt({3, 1}), x, y, s1, s2, 0.1), 0);
  EXPECT_DOUBLE_EQ(x, 3.0);
  EXPECT_DOUBLE_EQ(s1, -2.0);
  EXPECT_DOUBLE_EQ(s2, 3.0);
}

TEST(GeometryIntersections, QuadraticCurveAndLineIn2D) {
  // C1 (-1,1), C2 (1,1), C3 (0,0): P(xi) = (xi, xi^2). The line y = 0.25 + x/2 meets it
  // at xi^2 - xi/2 - 1/4 = 0, xi = (1 -+ sqrt 5)/4; the root nearer 0 is (1 - sqrt 5)/4.
  double x = 0, y = 0, w1 = 0, w2 = 0, w3 = 0;
  ASSERT_EQ(G::curve_line_intersection_2D(pt({-1, 1}), pt({1, 1}), pt({0, 0}), pt({-2, -0.75}), pt({2, 1.25}), x, y,
                                          w1, w2, w3, 1e-9),
            1);
  const double xi = (1 - std::sqrt(5.0)) / 4;
  EXPECT_NEAR(x, xi, 1e-14);
  EXPECT_NEAR(y, xi * xi, 1e-14);
  EXPECT_NEAR(w1, xi * (xi - 1) / 2, 1e-14);
  EXPECT_NEAR(w2, xi * (xi + 1) / 2, 1e-14);
  EXPECT_NEAR(w3, 1 - xi * xi, 1e-14);
  // y = -1 never meets the parabola: the outputs are not touched
  x = 5;
  EXPECT_EQ(G::curve_line_intersection_2D(pt({-1, 1}), pt({1, 1}), pt({0, 0}), pt({-2, -1}), pt({2, -1}), x, y, w1,
                                          w2, w3, 1e-9),
            0);
  EXPECT_EQ(x, 5.0);
}

}  // namespace
