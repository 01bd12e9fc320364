// Curve discretization: edge counts from the integrated size field and the rounding
// rule, node spacing against the octree sizes on lines, circles and splines, fixed and
// prescribed counts, equal lengths, fixed vertices, interval assignment and the errors
// and warnings of segments that are too short.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_vertex.h"
#include "VmeshOctreeFixture.h"
#include "VmeshRaised.h"
#include "VmeshTestCurves.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The fraction that rounds up grows with the count: 1.3 already becomes 2, while 9.4 stays 9 and
// 49.9 stays 49. Even a count of 0 gives one edge, so a segment is never left without any.
TEST(VmeshEdgeCountRounding, SmallCountsRoundUpLargeOnesDown) {
  const struct {
    double w;
    int n;
  } cases[] = {{0.0, 1}, {0.2, 1},  {0.21, 1}, {0.22, 1},  {1.2, 1},  {1.3, 2},
               {2.6, 3}, {9.4, 9},  {9.5, 10}, {49.9, 49}, {49.95, 50}};
  for (const auto& c : cases) EXPECT_EQ(vmesh_round_edge_count(c.w), c.n) << "w = " << c.w;
}

class CurveDiscretizationTest : public vmesh_test::OctreeTest {
 protected:
  void SetUp() override {
    OctreeTest::SetUp();
    // This tolerance decides when two points coincide. The tests of short segments choose their
    // distances around it: 1e-7 lies below, 0.005 and 1e-4 above.
    vmesh_run.user_eps = 1e-5;
  }
  // Meshes go first, while the curves they belong to still exist, then the curves, the vertices
  // and at last the octree fixture. Several tests call this by hand between cases, and the
  // framework calls it once more at the end, so the lists must be emptied or the records would be
  // destroyed twice.
  void TearDown() override {
    vmesh_destroy_curve_meshes();
    vmesh_clean_up_curve_discretization();
    for (vmesh_curve_rec* c : curves) vmesh_destroy_curve(c);
    for (vmesh_vertex_rec* v : vertices) vmesh_destroy_vertex(v);
    curves.clear();
    vertices.clear();
    // The run record is global; without the reset, the tolerance and the warnings of one test
    // would carry over into the next.
    vmesh_run.user_eps = 0.0;
    vmesh_run.warning_count = 0;
    OctreeTest::TearDown();
  }

  // Builds a curve from its knots and from x, y, z, weight quadruples, and numbers it by its place
  // in the list. The end vertices are registered at once, so they are still destroyed if a test
  // later gives the curve other ends.
  vmesh_curve_rec* curve(int degree, const std::vector<double>& knots, const std::vector<double>& xyzw) {
    std::vector<int> ids;
    vmesh_curve_rec* c = vmesh_test::make_curve(static_cast<int>(curves.size()) + 1, degree, knots, xyzw, ids);
    c->span_samples = 2;
    curves.push_back(c);
    vertices.push_back(c->vertex1);
    vertices.push_back(c->vertex2);
    return c;
  }
  // Runs along the x axis from the origin, so parameter t lies at x = t * length.
  vmesh_curve_rec* line(double length) { return curve(1, {0, 0, 1, 1}, {0, 0, 0, 1, length, 0, 0, 1}); }
  // A full circle of four rational quadratic arcs. Even points lie on the circle, odd ones are the
  // corners where neighbouring tangents meet and carry the weight cos 45 degrees; double inner
  // knots join the arcs.
  vmesh_curve_rec* circle(double r) {
    const double w = std::sqrt(0.5);
    const double dx[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, dy[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<double> pts;
    for (int i = 0; i < 9; ++i) {
      const double wi = i % 2 ? w : 1.0;
      pts.insert(pts.end(), {r * dx[i], r * dy[i], 0.0, wi});
    }
    return curve(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, pts);
  }
  // A cubic with five points of weight 1 and one inner knot at 0.4, so two spans of unequal
  // length.
  vmesh_curve_rec* spline() {
    return curve(3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                 {0, 0, 0, 1, 2, 3, 0, 1, 4, -1, 1, 1, 7, 2, 0, 1, 9, 0, 0, 1});
  }
  // An octree over the box with a uniform size, or graded by a point size at the origin.
  void octree(double lo, double hi, double uniform) {
    init(lo, lo, lo, hi, hi, hi);
    // The tests with a graded field pass 0 here and impose a small size at the origin afterwards.
    vmesh_settings.eff_uniform_size = uniform;
  }
  // A mesh node at each end vertex (and at each fixed vertex given).
  void vertex_nodes(vmesh_curve_rec* c, std::vector<vmesh_vertex_rec*> more = {}) {
    more.push_back(c->vertex1);
    more.push_back(c->vertex2);
    for (vmesh_vertex_rec* v : more) {
      // A vertex that already has a node keeps it, so a vertex shared by two curves gets a single
      // node and edges on both sides can meet there.
      if (v->node != nullptr) continue;
      const double P[3] = {v->position->x, v->position->y, v->position->z};
      v->node = vmesh_create_node(P, nullptr, VMESH_VERTEX, v, nullptr);
    }
  }
  // Places a vertex on the curve at t and ties it in both directions: the vertex knows its curve
  // and parameter, the curve lists it as fixed. It still needs a node, which vertex_nodes makes
  // when given the vertex.
  vmesh_vertex_rec* fix_vertex(vmesh_curve_rec* c, double t) {
    double P[3];
    vmesh_get_curve_point(c, t, P);
    vmesh_vertex_rec* v = vmesh_test::make_vertex(500 + static_cast<int>(vertices.size()), P[0], P[1], P[2], 1.0);
    vertices.push_back(v);
    v->curve = c;
    v->params = new double[1]{t};
    // Insertion at the head leaves the list in reverse order of the calls, so two vertices fixed
    // at rising parameters are stored with the later one first.
    vmesh_add_item_to_head(&c->fixed_vertices, v);
    return v;
  }

  // The edges form one chain from the start vertex's node to the end vertex's node
  // through nodes of increasing parameter.
  static void expect_chain(vmesh_curve_rec* c) {
    const auto edges = vmesh_get_curve_mesh_edges(c);
    // An empty result ends the check here, as front() and back() need at least one edge.
    ASSERT_FALSE(edges.empty());
    EXPECT_EQ(edges.front()->node[0], c->vertex1->node);
    EXPECT_EQ(edges.back()->node[1], c->vertex2->node);
    double t = 0.0;
    // Compares each edge with its successor; writing the bound as i + 1 keeps the unsigned size
    // from wrapping.
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
      vmesh_node_rec* shared = edges[i]->node[1];
      EXPECT_EQ(edges[i + 1]->node[0], shared) << "edge " << i;
      // Nodes of fixed vertices must link the edges too, but only nodes made on the curve carry
      // param, so the parameter and position checks are limited to those.
      if (shared->type == VMESH_CURVE) {
        EXPECT_GT(shared->param[0], t);
        t = shared->param[0];
        double P[3];
        vmesh_get_curve_point(c, t, P);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(shared->point[j], P[j], 1e-12);
      }
    }
  }
  // The straight distance between the end nodes. It equals the arc length on lines but is shorter
  // on curved edges.
  static double chord(const vmesh_edge_rec* e) {
    double d = 0.0;
    for (int j = 0; j < 3; ++j) d += (e->node[0]->point[j] - e->node[1]->point[j]) * (e->node[0]->point[j] - e->node[1]->point[j]);
    return std::sqrt(d);
  }
  // Gives the curve parameter of any node in the chain. The ends are tested first because their
  // nodes have the vertex type too, but this fixture gives end vertices no parameter; a fixed
  // vertex is reached through the node's entity.
  static double param_of(const vmesh_curve_rec* c, const vmesh_node_rec* n) {
    if (n == c->vertex1->node) return 0.0;
    if (n == c->vertex2->node) return 1.0;
    if (n->type == VMESH_CURVE) return n->param[0];
    return static_cast<const vmesh_vertex_rec*>(n->entity)->params[0];
  }

  std::vector<vmesh_curve_rec*> curves;
  std::vector<vmesh_vertex_rec*> vertices;
};

// The expected counts are length over size, rounded: 3.9 gives 4, 2.6 gives 3, and 1 / 3 still
// gives one edge. Lowering nosplit to 0.5 turns the 3 edges of the last line into 2.
TEST_F(CurveDiscretizationTest, LineInUniformFieldGetsEdgesOfTheFieldSize) {
  const struct {
    double length, size;
    float nosplit;
    int edges;
  } cases[] = {{10.0, 1.0, 1.0f, 10}, {10.0, 0.25, 1.0f, 40}, {1.0, 3.0, 1.0f, 1},
               {3.9, 1.0, 1.0f, 4},   {2.6, 1.0, 1.0f, 3},    {2.6, 1.0, 0.5f, 2}};
  for (const auto& k : cases) {
    octree(-1.0, 11.0, k.size);
    vmesh_curve_rec* c = line(k.length);
    c->nosplit = k.nosplit;
    vertex_nodes(c);
    vmesh_discretize_curve_segments(c);
    expect_chain(c);
    const auto edges = vmesh_get_curve_mesh_edges(c);
    ASSERT_EQ(static_cast<int>(edges.size()), k.edges) << "length " << k.length << " size " << k.size;
    for (const vmesh_edge_rec* e : edges) EXPECT_NEAR(chord(e), k.length / k.edges, 1e-9);
    EXPECT_EQ(vmesh_get_curve_mesh(c)->edges, k.edges);
    // The node count covers the nodes inside the curve; those of the two end vertices belong to
    // the vertices.
    EXPECT_EQ(vmesh_get_curve_mesh(c)->nodes, k.edges - 1);
    EXPECT_NEAR(vmesh_get_curve_mesh(c)->length, k.length, 1e-5);
    EXPECT_EQ(c->discretized, 1);
    // Each case starts with a new octree and empty lists, so sizes imposed by one case cannot
    // affect the next.
    TearDown();
    SetUp();
  }
}

TEST_F(CurveDiscretizationTest, CircleAndSplineEdgesSpanEqualArcsOfTheUniformSize) {
  octree(-12.0, 12.0, 0.1);
  vmesh_curve_rec* circ = circle(1.0);
  vertex_nodes(circ);
  vmesh_discretize_curve_segments(circ);
  expect_chain(circ);
  const auto edges = vmesh_get_curve_mesh_edges(circ);
  ASSERT_EQ(edges.size(), 62u);  // 2 pi / 0.1 = 62.8 rounds down
  // An edge over 1/62 of the unit circle spans the angle 2 pi / 62, and its chord is twice the
  // sine of half of that, about 0.1013.
  const double expected = 2.0 * std::sin(kPi / 62.0);
  for (const vmesh_edge_rec* e : edges) EXPECT_NEAR(chord(e), expected, 1e-3 * expected);

  vmesh_curve_rec* s = spline();
  vertex_nodes(s);
  vmesh_discretize_curve_segments(s);
  expect_chain(s);
  const auto spline_edges = vmesh_get_curve_mesh_edges(s);
  const double L = vmesh_get_subcurve_length(s, 0.0, 1.0);
  // The spline has no simple formula for its length, so the expected count is its measured length
  // over the size, put through the same rounding rule.
  ASSERT_EQ(static_cast<int>(spline_edges.size()), vmesh_round_edge_count(L / 0.1));
  const double arc = L / spline_edges.size();
  for (const vmesh_edge_rec* e : spline_edges) {
    // Arc lengths are compared instead of chords, because the chord of equal arcs varies with the
    // curvature of the spline.
    const double a = param_of(s, e->node[0]), b = param_of(s, e->node[1]);
    EXPECT_NEAR(vmesh_get_subcurve_length(s, a, b), arc, 0.02 * arc);
  }
}

TEST_F(CurveDiscretizationTest, EdgesFollowAGradedField) {
  octree(-1.0, 11.0, 0.0);
  const double corner[3] = {0.0, 0.0, 0.0};
  vmesh_impose_point_size_on_octree(corner, 0.05, 0.5, 0, 1);
  vmesh_curve_rec* c = line(10.0);
  vertex_nodes(c);
  // The element count of the whole line, integrated from the size field. It is taken before
  // meshing and gives the expected number of edges after rounding.
  const double N = vmesh_get_subcurve_element_count(c, 0.0, 1.0);
  vmesh_discretize_curve_segments(c);
  expect_chain(c);
  const auto edges = vmesh_get_curve_mesh_edges(c);
  ASSERT_EQ(static_cast<int>(edges.size()), vmesh_round_edge_count(N));
  ASSERT_GT(edges.size(), 10u);
  // Every edge holds the same share of the field's element count.
  const double share = N / edges.size();
  for (const vmesh_edge_rec* e : edges) {
    const double a = param_of(c, e->node[0]), b = param_of(c, e->node[1]);
    EXPECT_NEAR(vmesh_get_subcurve_element_count(c, a, b), share, 0.05 * share) << "edge at " << a;
    // The size lookup takes the address of an octant pointer, so the search starts again at the
    // root for each edge.
    vmesh_octant_rec* at = vmesh_mesh.root_octant;
    const double mid[3] = {0.5 * (e->node[0]->point[0] + e->node[1]->point[0]), 0.0, 0.0};
    const double h = vmesh_get_octree_mesh_size(&at, mid, 0);
    // The bounds are wide because the field varies along an edge while h is read at its middle,
    // and because rounding stretches or shrinks all edges together.
    EXPECT_GT(chord(e), 0.6 * h) << "edge at " << a;
    EXPECT_LT(chord(e), 1.6 * h) << "edge at " << a;
  }
  EXPECT_LT(chord(edges.front()), 0.5 * chord(edges.back()));
}

TEST_F(CurveDiscretizationTest, PrescribedCountsAndEqualLengths) {
  struct Case {
    const char* name;
    int count, equidistant, intervals;
    int edges;
    bool equal;
  };
  // The count can come from the curve or from the interval count on its end vertex. A positive
  // interval count leaves the spacing to the size field; a negative one asks for that many edges
  // of equal length, so -3 gives three.
  const Case cases[] = {{"count", 7, 0, 0, 7, false},
                        {"equidistant count", 4, 1, 0, 4, true},
                        {"positive interval count", 0, 0, 5, 5, false},
                        {"negative interval count", 0, 0, -3, 3, true}};
  for (const Case& k : cases) {
    octree(-1.0, 11.0, 0.0);
    const double corner[3] = {0.0, 0.0, 0.0};
    vmesh_impose_point_size_on_octree(corner, 0.1, 0.5, 0, 1);
    vmesh_curve_rec* c = line(10.0);
    c->count = k.count;
    c->equidistant = k.equidistant;
    // The interval count of a segment is kept on the vertex that ends it. This line has a single
    // segment, so that is its second vertex.
    c->vertex2->segment_intervals = k.intervals;
    vertex_nodes(c);
    vmesh_discretize_curve_segments(c);
    expect_chain(c);
    const auto edges = vmesh_get_curve_mesh_edges(c);
    ASSERT_EQ(static_cast<int>(edges.size()), k.edges) << k.name;
    // Meshing uses up the interval count and leaves 0, also where it was 0 from the start.
    EXPECT_EQ(c->vertex2->segment_intervals, 0) << k.name;
    // Where equal lengths were not requested, the small size at the origin must still show as a
    // first edge shorter than the last.
    if (k.equal)
      for (const vmesh_edge_rec* e : edges) EXPECT_NEAR(chord(e), 10.0 / k.edges, 1e-6) << k.name;
    else
      EXPECT_LT(chord(edges.front()), chord(edges.back())) << k.name;
    TearDown();
    SetUp();
  }
}

TEST_F(CurveDiscretizationTest, EquidistantCurveTakesTheFieldsCountInEqualEdges) {
  octree(-1.0, 11.0, 0.0);
  const double corner[3] = {0.0, 0.0, 0.0};
  vmesh_impose_point_size_on_octree(corner, 0.1, 0.5, 0, 1);
  vmesh_curve_rec* c = line(10.0);
  // Without a prescribed count the flag affects placement alone: the number of edges still comes
  // from the graded field, but the nodes ignore its grading.
  c->equidistant = 1;
  vertex_nodes(c);
  const double N = vmesh_get_subcurve_element_count(c, 0.0, 1.0);
  vmesh_discretize_curve_segments(c);
  const auto edges = vmesh_get_curve_mesh_edges(c);
  ASSERT_EQ(static_cast<int>(edges.size()), vmesh_round_edge_count(N));
  for (const vmesh_edge_rec* e : edges) EXPECT_NEAR(chord(e), 10.0 / edges.size(), 1e-6);
}

TEST_F(CurveDiscretizationTest, FixedVertexSplitsTheCurveAndKeepsItsNode) {
  octree(-1.0, 11.0, 1.0);
  vmesh_curve_rec* c = line(10.0);
  // Parameter 0.35 is x = 3.5, which makes segments of 3.5 and 6.5. Each is rounded separately, so
  // the total is 11 although the whole line would get 10.
  vmesh_vertex_rec* v = fix_vertex(c, 0.35);
  vertex_nodes(c, {v});
  vmesh_discretize_curve_segments(c);
  expect_chain(c);
  const auto edges = vmesh_get_curve_mesh_edges(c);
  // 3.5 rounds to 4 edges, 6.5 to 7.
  ASSERT_EQ(edges.size(), 11u);
  EXPECT_EQ(edges[3]->node[1], v->node);
  EXPECT_EQ(edges[4]->node[0], v->node);
  EXPECT_NEAR(chord(edges[0]), 3.5 / 4, 1e-9);
  EXPECT_NEAR(chord(edges[10]), 6.5 / 7, 1e-9);
  // The vertex's node must be shared by the last edge of the first segment and the first edge of
  // the second, not doubled.
  EXPECT_EQ(v->node->num_edges, 2);
}

TEST_F(CurveDiscretizationTest, IntervalAssignmentIsSpreadOverTheSegments) {
  octree(-1.0, 11.0, 1.0);
  vmesh_curve_rec* c = line(10.0);
  // The assignment covers the whole curve, in place of the 3 + 7 edges the size field would give.
  // Its 6 edges are split by parameter: 1.8 rounds to 2 before the vertex, and 4 remain after it.
  c->assigned_count = 6;
  vmesh_vertex_rec* v = fix_vertex(c, 0.3);
  vertex_nodes(c, {v});
  vmesh_discretize_curve_segments(c);
  const auto edges = vmesh_get_curve_mesh_edges(c);
  ASSERT_EQ(edges.size(), 6u);
  EXPECT_EQ(edges[1]->node[1], v->node);  // 0.3 of 6 rounds to 2
  EXPECT_EQ(v->segment_intervals, 0);
  EXPECT_EQ(c->vertex2->segment_intervals, 0);
}

TEST_F(CurveDiscretizationTest, WeakMirrorTakesTheMastersSegmentCounts) {
  octree(-1.0, 11.0, 1.0);
  vmesh_curve_rec* master = line(10.0);
  vmesh_vertex_rec* m = fix_vertex(master, 0.3);
  vertex_nodes(master, {m});
  // The master has to be meshed first, since the copies take their counts from its edges.
  vmesh_discretize_curve_segments(master);
  ASSERT_EQ(vmesh_get_curve_mesh_edges(master).size(), 10u);  // 3 + 7

  // By size alone the half-length copy would get 3 + 3 edges.
  for (int fixed = 0; fixed < 2; ++fixed) {
    vmesh_curve_rec* c = line(5.0);
    c->mirror_curve = master;
    c->mirror_weak = 1;
    vmesh_vertex_rec* v = fixed != 0 ? fix_vertex(c, 0.5) : nullptr;
    vertex_nodes(c, v != nullptr ? std::vector<vmesh_vertex_rec*>{v} : std::vector<vmesh_vertex_rec*>{});
    vmesh_discretize_curve_segments(c);
    const auto edges = vmesh_get_curve_mesh_edges(c);
    ASSERT_EQ(edges.size(), 10u) << "fixed " << fixed;
    if (v != nullptr) {
      EXPECT_EQ(edges[2]->node[1], v->node);
      // Counts are copied but spacing is not: each half of 2.5 is divided evenly by its own count.
      EXPECT_NEAR(chord(edges[0]), 2.5 / 3, 1e-9);
      EXPECT_NEAR(chord(edges[9]), 2.5 / 7, 1e-9);
    }
    EXPECT_EQ(c->vertex2->segment_intervals, 0);
  }
}

TEST_F(CurveDiscretizationTest, StandardMirrorCopiesTheMastersParameters) {
  octree(-1.0, 11.0, 0.0);
  const double corner[3] = {0.0, 0.0, 0.0};
  vmesh_impose_point_size_on_octree(corner, 0.1, 0.5, 0, 1);
  vmesh_curve_rec* master = line(10.0);
  vertex_nodes(master);
  vmesh_discretize_curve_segments(master);
  const auto master_nodes = vmesh_get_curve_mesh_nodes(master);
  ASSERT_GT(master_nodes.size(), 5u);

  // The copy runs parallel to the master at y = 2 and z = 1, so equal parameters mean equal x.
  vmesh_curve_rec* c = curve(1, {0, 0, 1, 1}, {0, 2, 1, 1, 10, 2, 1, 1});
  c->mirror_curve = master;
  // Slightly past the middle between the master's nodes 3 and 4, so node 4 is the nearest without
  // a tie.
  const double t_fixed = 0.5 * (master_nodes[3]->param[0] + master_nodes[4]->param[0]) + 1e-3;
  vmesh_vertex_rec* v = fix_vertex(c, t_fixed);
  vertex_nodes(c, {v});
  vmesh_discretize_curve_segments(c);
  expect_chain(c);
  const auto edges = vmesh_get_curve_mesh_edges(c);
  // The fixed vertex replaces a mirrored node and does not add one, so the edge count equals that
  // of the master.
  ASSERT_EQ(edges.size(), master_nodes.size() + 1);
  // Node k of the copy sits at the master's parameter, except the one nearest to the
  // fixed vertex, whose place the vertex's node took.
  for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
    vmesh_node_rec* n = edges[k]->node[1];
    if (k == 4) {
      EXPECT_EQ(n, v->node);
      continue;
    }
    ASSERT_EQ(n->type, VMESH_CURVE) << k;
    EXPECT_DOUBLE_EQ(n->param[0], master_nodes[k]->param[0]) << k;
    EXPECT_NEAR(n->point[1], 2.0, 1e-12);
  }
  EXPECT_EQ(v->node->num_edges, 2);
  // One less than on the master, since the node in the replaced place belongs to the fixed vertex
  // and is not counted for the curve.
  EXPECT_EQ(vmesh_get_curve_mesh(c)->nodes, static_cast<int>(master_nodes.size()) - 1);
}

TEST_F(CurveDiscretizationTest, MirroredVertexWithoutANodeToReplaceFails) {
  octree(-1.0, 11.0, 1.0);
  // At half the field size the master gets a single edge and therefore no inner node. The fixed
  // vertex on the copy then has no node whose place it could take, which must raise 3537.
  vmesh_curve_rec* master = line(0.5);
  vertex_nodes(master);
  vmesh_discretize_curve_segments(master);
  ASSERT_EQ(vmesh_get_curve_mesh_edges(master).size(), 1u);
  vmesh_curve_rec* c = curve(1, {0, 0, 1, 1}, {0, 2, 0, 1, 0.5, 2, 0, 1});
  c->mirror_curve = master;
  vmesh_vertex_rec* v = fix_vertex(c, 0.5);
  vertex_nodes(c, {v});
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_discretize_curve_segments(c); }).number, 3537);
}

// A curve fixed on [0.3, 1] of the discretized curve takes over the nodes and edges of
// that stretch, whether the curve was divided by size or mirrored from a master.
TEST_F(CurveDiscretizationTest, SubCurveTakesTheStretchItCovers) {
  for (int mirrored = 0; mirrored < 2; ++mirrored) {
    octree(-1.0, 11.0, 1.0);
    vmesh_curve_rec* master = nullptr;
    if (mirrored != 0) {
      master = line(10.0);
      vertex_nodes(master);
      vmesh_discretize_curve_segments(master);
    }
    // This line has the master's length and parameters, so both rounds put a node at 0.3 and give
    // 3 + 7 edges.
    vmesh_curve_rec* c = curve(1, {0, 0, 1, 1}, {0, 2, 0, 1, 10, 2, 0, 1});
    c->mirror_curve = master;
    vmesh_vertex_rec* v = fix_vertex(c, 0.3);
    vmesh_curve_rec* sub = curve(1, {0, 0, 1, 1}, {3, 2, 0, 1, 10, 2, 0, 1});
    // The sub-curve must use the same vertex records as the curve below it, or its ends would not
    // share the nodes there. The end vertices it was created with stay in the fixture's list and
    // are destroyed from there.
    sub->vertex1 = v, sub->vertex2 = c->vertex2;
    // The range 0.3 to 1 refers to the parameter of c. Together with the entry in c's list of
    // sub-curves it has to be in place before c is meshed, because the test never meshes the
    // sub-curve itself.
    sub->parent_curve = new vmesh_parent_curve_rec{c, 0.3, 1.0};
    vmesh_add_item_to_head(&c->subcurves, sub);
    vertex_nodes(c, {v});
    vmesh_discretize_curve_segments(c);
    const auto edges = vmesh_get_curve_mesh_edges(c);
    ASSERT_EQ(edges.size(), 10u) << "mirrored " << mirrored;
    const auto sub_edges = vmesh_get_curve_mesh_edges(sub);
    ASSERT_EQ(sub_edges.size(), 7u) << "mirrored " << mirrored;
    // Compares pointers: the sub-curve holds the very edges 3 to 9 of the curve, not copies of
    // them.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(sub_edges[k], edges[3 + k]) << "mirrored " << mirrored;
    EXPECT_EQ(sub_edges.front()->node[0], v->node);
    EXPECT_EQ(vmesh_get_curve_mesh(sub)->nodes, 6);
    EXPECT_EQ(sub->discretized, 1);
    // The list is released before TearDown destroys the curves it refers to; both curves are still
    // held by the fixture.
    c->subcurves = vmesh_destroy_list(c->subcurves);
    TearDown();
    SetUp();
  }
}

TEST_F(CurveDiscretizationTest, TooManyFixedVerticesDropTheAssignment) {
  octree(-1.0, 11.0, 1.0);
  vmesh_curve_rec* c = line(10.0);
  // One edge cannot serve the two segments made by the fixed vertex. The assignment is reset to 0
  // with one warning, and the size field gives 5 + 5 edges.
  c->assigned_count = 1;
  vmesh_vertex_rec* v = fix_vertex(c, 0.5);
  vertex_nodes(c, {v});
  vmesh_discretize_curve_segments(c);
  EXPECT_EQ(vmesh_run.warning_count, 1);
  EXPECT_EQ(c->assigned_count, 0);
  EXPECT_EQ(vmesh_get_curve_mesh_edges(c).size(), 10u);
}

TEST_F(CurveDiscretizationTest, ShortSegmentsWarnOrFail) {
  octree(-1.0, 11.0, 1.0);
  // Apart by more than the tolerance but far below one element: one edge and a warning.
  vmesh_curve_rec* c = line(0.005);
  vertex_nodes(c);
  vmesh_discretize_curve_segments(c);
  EXPECT_EQ(vmesh_get_curve_mesh_edges(c).size(), 1u);
  EXPECT_EQ(vmesh_run.warning_count, 1);

  // A hundredth of the tolerance, so the ends count as the same point and the segment is refused
  // with 3555 instead of a warning.
  vmesh_curve_rec* tiny = line(1e-7);
  vertex_nodes(tiny);
  const auto r = zk_test::vmesh_raised([&] { vmesh_discretize_curve_segments(tiny); });
  EXPECT_EQ(r.number, 3555);
}

TEST_F(CurveDiscretizationTest, SegmentWithIntervalCountBetweenCloseEndsNeedsASlave) {
  for (int slave = 0; slave < 2; ++slave) {
    octree(-1.0, 11.0, 1.0);
    vmesh_curve_rec* c = line(1e-7);
    // A prescribed count does not by itself excuse ends closer than the tolerance. The slave flag
    // on the start vertex does, and then all three edges are made within 1e-7.
    c->vertex2->segment_intervals = 3;
    c->vertex1->slave = slave;
    vertex_nodes(c);
    const auto r = zk_test::vmesh_raised([&] { vmesh_discretize_curve_segments(c); });
    EXPECT_EQ(r.number, slave != 0 ? -1 : 3555) << "slave " << slave;
    if (slave != 0) EXPECT_EQ(vmesh_get_curve_mesh_edges(c).size(), 3u);
    TearDown();
    SetUp();
  }
}

TEST_F(CurveDiscretizationTest, FixedVerticesCloseInParameterMustBeApartInSpace) {
  // Parameters 1e-10 apart: on a line of 10 the points coincide within the tolerance, on
  // one of 1e6 they stand 1e-4 apart and both vertices are kept.
  const struct {
    double length;
    int error;
  } cases[] = {{10.0, 3555}, {1e6, -1}};  // -1: nothing raised
  for (const auto& k : cases) {
    // The box and the element size grow with the line, so both cases ask for ten elements over the
    // length and differ only in the distance between the two vertices.
    octree(-1.0, k.length + 1.0, k.length / 10.0);
    vmesh_curve_rec* c = line(k.length);
    vmesh_vertex_rec* a = fix_vertex(c, 0.5);
    vmesh_vertex_rec* b = fix_vertex(c, 0.5 + 1e-10);
    vertex_nodes(c, {a, b});
    const auto r = zk_test::vmesh_raised([&] { vmesh_discretize_curve_segments(c); });
    EXPECT_EQ(r.number, k.error) << "length " << k.length;
    if (k.error == -1) {
      const auto edges = vmesh_get_curve_mesh_edges(c);
      // Five edges on either side plus the one between the two vertices, which is edge 5.
      ASSERT_EQ(edges.size(), 11u);
      EXPECT_EQ(edges[5]->node[0], a->node);
      EXPECT_EQ(edges[5]->node[1], b->node);
    }
    TearDown();
    SetUp();
  }
}

}  // namespace

namespace {

// A mirrored curve fixed on a physical curve is not meshed; it raises 3536 unless the
// domain preparation exempted it, by an interval assignment or by its exemption flag 1.
TEST_F(CurveDiscretizationTest, MirroredCurveOnAPhysicalParentNeedsAnExemption) {
  struct Case {
    const char* name;
    bool interval;
    int exempt;
    int raised;
  };
  // The flag must be exactly 1: the value 2 raises just like 0. An interval record exempts the
  // curve even when the flag is 0. An expected -1 means that nothing was raised.
  const Case cases[] = {{"no exemption", false, 0, 3536},
                        {"exemption flag 1", false, 1, -1},
                        {"exemption flag 2", false, 2, 3536},
                        {"interval assignment", true, 0, -1}};
  for (const Case& k : cases) {
    octree(-1.0, 11.0, 1.0);
    vmesh_curve_rec* parent = line(10.0);
    vmesh_curve_rec* master = curve(1, {0, 0, 1, 1}, {0, 5, 0, 1, 10, 5, 0, 1});
    vmesh_curve_rec* c = curve(1, {0, 0, 1, 1}, {0, 0, 0, 1, 5, 0, 0, 1});
    // The curve covers x from 0 to 5, the first half of its parent, and is mirrored from a
    // different line at y = 5.
    c->parent_curve = new vmesh_parent_curve_rec{parent, 0.0, 0.5};
    c->mirror_curve = master;
    c->straight_exempt = k.exempt;
    vmesh_interval_rec interval{};
    // The record lives on the stack and is empty; its presence alone is enough to exempt the
    // curve.
    if (k.interval) c->interval = &interval;
    const zk_test::Raised r = zk_test::vmesh_raised([&] { vmesh_discretize_curve(c); });
    EXPECT_EQ(r.number, k.raised) << k.name << ": " << r.text;
    if (k.raised == 3536) EXPECT_NE(r.text.find(std::to_string(c->id)), std::string::npos) << r.text;
    // This holds for the exempted cases too: the exemption prevents the error but does not cause
    // the curve to be meshed.
    EXPECT_EQ(c->discretized, 0) << k.name;
    EXPECT_EQ(master->discretized, 0) << k.name << ": the source is not meshed for it";
    // The pointer is cleared before TearDown destroys the curve, so that it cannot reach the
    // record on the stack. The parent record is likewise deleted and unlinked here.
    c->interval = nullptr;
    delete c->parent_curve;
    c->parent_curve = nullptr;
    TearDown();
    SetUp();
  }
}

}  // namespace
