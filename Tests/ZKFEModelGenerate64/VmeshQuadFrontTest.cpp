// The quad front on a unit square, a planar L-shape with a hole and a quarter cylinder
// at a uniform size: the front closes, every element faces the surface's side and is
// convex, the elements tile the domain exactly (areas in the parameter square and in
// space), interior edges are shared by two elements and the boundary ones are the
// discretized curves; the quad share and the quality are reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "VmeshRaised.h"
#include "VmeshSurfaceFrontShapes.h"

namespace {

using vmesh_front_shapes::front_model;
using vmesh_front_shapes::shape;

struct quad_case {
  shape kind;
  double size;
  double min_quad_share;  // of the elements
};

void PrintTo(const quad_case& c, std::ostream* os) {
  *os << vmesh_front_shapes::shape_name(c.kind) << " at size " << c.size;
}

class QuadFront : public ::testing::TestWithParam<quad_case> {};

// Signed area in the parameter square of the polygon and the smallest turn at a corner.
double area_uv(vmesh_node_rec* const* n, int k, double* min_turn) {
  double a = 0.0, t = 1e300;
  for (int i = 0; i < k; ++i) {
    const vmesh_position_rec *p = n[i]->position, *q = n[(i + 1) % k]->position, *r = n[(i + 2) % k]->position;
    a += 0.5 * (p->u * q->v - q->u * p->v);
    t = std::min(t, (q->u - p->u) * (r->v - p->v) - (r->u - p->u) * (q->v - p->v));
  }
  *min_turn = t;
  return a;
}

// The element's normal in space from its corner cross products, summed.
void element_normal(vmesh_node_rec* const* n, int k, double N[3]) {
  N[0] = N[1] = N[2] = 0.0;
  for (int i = 0; i < k; ++i) {
    const double *p = n[i]->point, *q = n[(i + 1) % k]->point;
    N[0] += p[1] * q[2] - p[2] * q[1], N[1] += p[2] * q[0] - p[0] * q[2], N[2] += p[0] * q[1] - p[1] * q[0];
  }
}

double space_area(vmesh_node_rec* const* n, int k) {
  double a = 0.0;
  for (int i = 1; i + 1 < k; ++i) {
    double u[3], v[3];
    for (int j = 0; j < 3; ++j) u[j] = n[i]->point[j] - n[0]->point[j], v[j] = n[i + 1]->point[j] - n[0]->point[j];
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    a += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  return a;
}

TEST_P(QuadFront, TilesTheDomainWithConvexQuadsAndFewTriangles) {
  const quad_case c = GetParam();
  front_model m(c.kind, c.size);
  m.run_quad();
  const auto quads = m.quads();
  const auto faces = m.faces();
  ASSERT_FALSE(quads.empty());

  // The front is closed.
  for (vmesh_edge_rec* e : m.entity_edges()) EXPECT_EQ(e->open_sides, 0) << "edge " << e->id;
  for (vmesh_edge_rec* e : m.boundary_edges()) EXPECT_EQ(e->open_sides, 0) << "curve edge " << e->id;
  for (vmesh_node_rec* n : m.entity_nodes()) EXPECT_EQ(vmesh_get_front_count(n), 0) << "node " << n->id;

  // Each element is convex in the parameters, faces the surface's side in space, and
  // the elements tile the domain.
  std::vector<std::pair<vmesh_node_rec* const*, int>> elements;
  for (vmesh_quad_rec* q : quads) elements.push_back({q->node, 4});
  for (vmesh_face_rec* f : faces) {
    EXPECT_LT(f->id, 0) << "a triangle of the quad front keeps a positive id";
    elements.push_back({f->node, 3});
  }
  double total_uv = 0.0, total = 0.0;
  for (const auto& [n, k] : elements) {
    double turn;
    const double a = area_uv(n, k, &turn);
    EXPECT_GT(a, 0.0) << "element inverted in the parameters";
    EXPECT_GT(turn, 0.0) << "element not convex";
    total_uv += a;
    double N[3], s[3], G[3] = {0, 0, 0};
    element_normal(n, k, N);
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < 3; ++j) G[j] += n[i]->point[j] / k;
    m.normal_at(G, s);
    const double l = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
    EXPECT_GT((N[0] * s[0] + N[1] * s[1] + N[2] * s[2]) / l, 0.9) << "element against the surface";
    total += space_area(n, k);
  }
  const double exact = vmesh_front_shapes::domain_area(c.kind);
  if (vmesh_front_shapes::is_patch(c.kind))
    EXPECT_NEAR(total_uv * 16.0, exact, 1e-12 * exact);
  else
    EXPECT_NEAR(total_uv, 1.0, 1e-12);
  if (vmesh_front_shapes::is_cylinder(c.kind)) {
    // Chords under arcs of radius R lose about h^2 / (12 R^2) of the area; quads whose
    // nodes are off one plane add no more than that.
    const double loss = 4.0 * c.size * c.size / (12.0 * vmesh_front_shapes::kRadius * vmesh_front_shapes::kRadius);
    EXPECT_LT(total, exact * (1.0 + 1e-9));
    EXPECT_GT(total, exact * (1.0 - 2.0 * loss));
  } else {
    EXPECT_NEAR(total, exact, 1e-12 * exact);
  }

  // Conformity: every directed side once; undirected ones used twice inside and once
  // along the boundary, which is exactly the curves' edges.
  std::map<std::pair<const vmesh_node_rec*, const vmesh_node_rec*>, int> directed;
  for (const auto& [n, k] : elements)
    for (int i = 0; i < k; ++i) ++directed[{n[i], n[(i + 1) % k]}];
  std::set<std::pair<const vmesh_node_rec*, const vmesh_node_rec*>> boundary, curves;
  for (const auto& [pair, count] : directed) {
    EXPECT_EQ(count, 1) << "a side used twice in one direction";
    if (directed.count({pair.second, pair.first}) == 0) boundary.insert(std::minmax(pair.first, pair.second));
  }
  for (vmesh_edge_rec* e : m.boundary_edges())
    curves.insert(std::minmax<const vmesh_node_rec*>(e->node[0], e->node[1]));
  EXPECT_EQ(boundary, curves);

  // Quad share and quality.
  double qmin = 1.0, qsum = 0.0;
  for (vmesh_quad_rec* q : quads) {
    const double v = vmesh_get_quad_quality(q);
    qmin = std::min(qmin, v), qsum += v;
  }
  const double share = static_cast<double>(quads.size()) / elements.size();
  std::printf("%s at %.3f: %zu quads, %zu triangles (quad share %.3f), quad quality min %.3f mean %.3f\n",
              vmesh_front_shapes::shape_name(c.kind), c.size, quads.size(), faces.size(), share, qmin,
              qsum / quads.size());
  EXPECT_GE(share, c.min_quad_share);
  EXPECT_GT(qmin, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Shapes, QuadFront,
                         ::testing::Values(quad_case{shape::square, 0.1, 0.9},
                                           quad_case{shape::l_shape_with_hole, 0.2, 0.5},
                                           quad_case{shape::quarter_cylinder, 0.2, 0.6},
                                           quad_case{shape::square, 0.07, 0.5},
                                           quad_case{shape::l_shape_with_hole, 0.1, 0.5},
                                           quad_case{shape::quarter_cylinder, 0.1, 0.5},
                                           quad_case{shape::cylinder_shell, 0.2, 0.5},
                                           quad_case{shape::fixed_inside, 0.1, 0.5},
                                           quad_case{shape::sharp_wedge, 0.1, 0.3}));

// An edge that is deleted, off the front or already filled on the side being meshed is
// left as it is.
TEST(QuadFront, EdgesThatNeedNoElementAreLeftAlone) {
  const struct {
    const char* what;
    int id_zero, open_zero, filled;
    int result;
  } cases[] = {{"deleted", 1, 0, 0, 100}, {"off the front", 0, 1, 0, 100}, {"side filled", 0, 0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    front_model m(shape::square, 0.25);
    vmesh_edge_rec* e = m.boundary_edges().front();
    vmesh_face_rec marker{};
    if (c.id_zero) e->id = 0;
    if (c.open_zero) e->open_sides = 0;
    if (c.filled) e->sides->elem[0] = &marker;
    const int open = e->open_sides;
    vmesh_front.side = 0;
    void* item = &e;
    EXPECT_EQ(vmesh_generate_quad(item, nullptr), c.result);
    EXPECT_TRUE(m.quads().empty());
    EXPECT_TRUE(m.faces().empty());
    EXPECT_EQ(e->open_sides, open);
    EXPECT_EQ(e->sides->elem[0], c.filled ? static_cast<void*>(&marker) : nullptr);
    if (c.filled) e->sides->elem[0] = nullptr;
    if (c.id_zero) e->id = 1;
  }
}

}  // namespace
