// The quad front on a unit square, a planar L-shape with a hole and a quarter cylinder
// at a uniform size (and every shape over a range of sizes, uniform and graded): the
// front closes, every element faces the surface's side and is
// convex, the elements tile the domain exactly (areas in the parameter square and in
// space), interior edges are shared by two elements and the boundary ones are the
// discretized curves; the quad share and the quality are reported. Hand-built fronts
// show the postponement at 270-degree corners, the broken-front and too-close messages,
// the normal of singular edge nodes, the neighbour scan of a node with front count 2, the
// elimination of a spike node, the shift of a triangle's node, the existing front
// node that the neighbourhood search finds at a corner's ideal point, the third node
// and the fourth point on it that leave a triangle, the triangle on a new third node
// that closes a short edge; the choice between triangle and quad is shown on hand-set
// corners, and the quad front's own rules of the neighbourhood search on hand-built
// searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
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

// The mesh the quad front made on the model: the front is closed, each element is convex
// in the parameters and faces the surface's side, the elements tile the domain (areas in
// the parameter square and in space) and meet conformingly along edges, the boundary's
// being the curves' edges.
void expect_tiled(const front_model& m) {
  const shape kind = m.kind();
  const double size = m.size();
  const auto quads = m.quads();
  const auto faces = m.faces();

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
  const double exact = vmesh_front_shapes::domain_area(kind);
  if (vmesh_front_shapes::is_patch(kind))
    EXPECT_NEAR(total_uv * 16.0, exact, 1e-12 * exact);
  else
    EXPECT_NEAR(total_uv, 1.0, 1e-12);
  if (vmesh_front_shapes::is_cylinder(kind)) {
    // Chords under arcs of radius R lose about h^2 / (12 R^2) of the area; quads whose
    // nodes are off one plane add no more than that.
    const double loss = 4.0 * size * size / (12.0 * vmesh_front_shapes::kRadius * vmesh_front_shapes::kRadius);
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
}

TEST_P(QuadFront, TilesTheDomainWithConvexQuadsAndFewTriangles) {
  const quad_case c = GetParam();
  front_model m(c.kind, c.size);
  m.run_quad();
  const auto quads = m.quads();
  const auto faces = m.faces();
  ASSERT_FALSE(quads.empty());
  expect_tiled(m);
  const size_t elements = quads.size() + faces.size();

  // Quad share and quality.
  double qmin = 1.0, qsum = 0.0;
  for (vmesh_quad_rec* q : quads) {
    const double v = vmesh_get_quad_quality(q);
    qmin = std::min(qmin, v), qsum += v;
  }
  const double share = static_cast<double>(quads.size()) / elements;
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

// Every shape over a range of sizes, uniform and graded towards a corner: the fronts
// differ from case to case, the meshes are tiled in all of them.
TEST(QuadFrontRange, EveryShapeIsTiledAtEverySize) {
  for (const vmesh_front_shapes::range_case& c : vmesh_front_shapes::range_cases()) {
    SCOPED_TRACE(c.name());
    const zk_test::Raised r = zk_test::vmesh_raised([&] {
      front_model m(c.kind, c.size, c.corner_size);
      m.run_quad();
      EXPECT_FALSE(m.quads().empty());
      expect_tiled(m);
    });
    EXPECT_EQ(r.number, -1) << r.text;
  }
}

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
    if (c.filled) vmesh_edge_sides(e)->elem[0] = &marker;
    const int open = e->open_sides;
    vmesh_front.side = 0;
    void* item = &e;
    EXPECT_EQ(vmesh_generate_quad(item, nullptr), c.result);
    EXPECT_TRUE(m.quads().empty());
    EXPECT_TRUE(m.faces().empty());
    EXPECT_EQ(e->open_sides, open);
    EXPECT_EQ(vmesh_edge_sides(e)->elem[0], c.filled ? static_cast<void*>(&marker) : nullptr);
    if (c.filled) vmesh_edge_sides(e)->elem[0] = nullptr;
    if (c.id_zero) e->id = 1;
  }
}

// ---- hand-built fronts ----

vmesh_node_rec* boundary_node_at(const front_model& m, double x, double y) {
  for (vmesh_edge_rec* e : m.boundary_edges())
    for (vmesh_node_rec* n : e->node)
      if (std::hypot(n->point[0] - x, n->point[1] - y) < 1e-9) return n;
  return nullptr;
}

// The front state as an entry leaves it.
void start_front() {
  vmesh_front = vmesh_surface_front_rec{};
  for (int j = 0; j < 3; ++j) vmesh_front.n[j] = vmesh_current.normal[j];
}

// One step on the boundary edge with A as its first node; what it raised.
zk_test::Raised step_from(vmesh_edge_rec* edge, vmesh_node_rec* A) {
  vmesh_front.side = edge->node[0] == A ? 0 : 1;
  void* item = &edge;
  return zk_test::vmesh_raised([&] { vmesh_generate_quad(item, nullptr); });
}

std::vector<std::pair<vmesh_edge_rec*, int>> postponed_steps;

void recording_step(void* item, void* data) {
  vmesh_edge_rec* e = *static_cast<vmesh_edge_rec**>(item);
  const int side = vmesh_front.side;
  const int open = e->open_sides;
  if (vmesh_generate_quad(item, data) == VMESH_POSTPONED) {
    EXPECT_EQ(e->open_sides, open + VMESH_POSTPONED);
    postponed_steps.emplace_back(e, side);
  }
}

// The L-shape's boundary walked as the entry does: the edges leaving a 270-degree corner
// (the L's inner corner and the hole's four) are postponed, then meshed by the recursion
// of the quad made on the edge arriving there, so that three quads and no triangle fill
// each such corner.
TEST(QuadFront, AnEdgeBehindA270DegreeCornerWaitsForTheCornersQuad) {
  front_model m(shape::l_shape_with_hole, 0.2);
  start_front();
  auto* patch = static_cast<vmesh_patch_rec*>(vmesh_current.entity);
  vmesh_mark_patch_region_boundary(patch, 1);
  postponed_steps.clear();
  vmesh_step_entity_boundary(recording_step, 1);
  vmesh_mark_patch_region_boundary(patch, 0);
  std::vector<vmesh_node_rec*> corners;
  for (const auto& X : std::vector<std::array<double, 2>>{{1.5, 1.5}, {0.5, 0.5}, {0.5, 1}, {1, 1}, {1, 0.5}})
    corners.push_back(boundary_node_at(m, X[0], X[1]));
  ASSERT_EQ(std::count(corners.begin(), corners.end(), nullptr), 0);
  EXPECT_GE(postponed_steps.size(), 1u);
  for (const auto& [edge, side] : postponed_steps) {
    EXPECT_NE(std::find(corners.begin(), corners.end(), edge->node[side]), corners.end());
    EXPECT_EQ(edge->open_sides, 0) << "edge " << edge->id << " was not taken up";
  }
  for (vmesh_node_rec* V : corners) {
    int quads_at_V = 0;
    for (vmesh_quad_rec* q : m.quads()) quads_at_V += std::count(q->node, q->node + 4, V);
    for (vmesh_face_rec* f : m.faces()) EXPECT_EQ(std::count(f->node, f->node + 3, V), 0) << "triangle " << f->id;
    EXPECT_EQ(quads_at_V, 3) << "at (" << V->point[0] << ", " << V->point[1] << ")";
  }
  for (vmesh_edge_rec* e : m.entity_edges()) EXPECT_LT(e->open_sides, VMESH_POSTPONED) << "edge " << e->id;
}

// A closed edge of the entity doubling the curve edge from a corner to its neighbour,
// which the quad on the other curve edge at the corner takes as its side: the front is
// broken and the run ends with the entity kind's message.
TEST(QuadFront, AClosedEdgeBesideTheQuadEndsTheRunAsABrokenFront) {
  const struct {
    shape kind;
    double x;  // of the corner at y = 0
    int number;
    const char* text;
  } cases[] = {{shape::square, 0.0, 3665, "Front inconsistency detected on surface"},
               {shape::l_shape_with_hole, 0.0, 3666, "Front inconsistency detected on patch"},
               {shape::cylinder_shell, vmesh_front_shapes::kRadius, 3667, "Front inconsistency detected on shell"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(vmesh_front_shapes::shape_name(c.kind));
    front_model m(c.kind, 0.25);
    start_front();
    vmesh_node_rec* O = boundary_node_at(m, c.x, 0.0);
    ASSERT_NE(O, nullptr);
    // The corner's two curve edges: the quad goes on the one that has the other on its left.
    std::vector<vmesh_edge_rec*> at_O;
    for (vmesh_edge_rec* e : m.boundary_edges())
      if (e->node[0] == O || e->node[1] == O) at_O.push_back(e);
    ASSERT_EQ(at_O.size(), 2u);
    auto far = [O](const vmesh_edge_rec* e) { return e->node[0] == O ? e->node[1] : e->node[0]; };
    auto on_left = [&](const vmesh_edge_rec* e, const vmesh_edge_rec* other) {
      double n[3], u[3], w[3];
      m.normal_at(O->point, n);
      for (int j = 0; j < 3; ++j) u[j] = far(e)->point[j] - O->point[j], w[j] = far(other)->point[j] - O->point[j];
      const double l[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
      return l[0] * w[0] + l[1] * w[1] + l[2] * w[2] > 0.0;
    };
    vmesh_edge_rec* bottom = on_left(at_O[0], at_O[1]) ? at_O[0] : at_O[1];
    vmesh_node_rec* up = far(bottom == at_O[0] ? at_O[1] : at_O[0]);
    vmesh_edge_rec* closed = vmesh_create_edge(O, up, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
    closed->open_sides = 0;
    ASSERT_EQ(vmesh_find_edge(O, up), closed) << "the closed edge must be met first";
    const auto raised = step_from(bottom, O);
    EXPECT_EQ(raised.number, c.number);
    EXPECT_NE(raised.text.find(c.text), std::string::npos) << raised.text;
    EXPECT_TRUE(m.quads().empty());
  }
}

// An interior front node X just off the corner (0, 0) of the square, joined to the corner
// by a front edge, is the neighbour that closes the quad of the first bottom edge: within
// 0.001 of the size of the corner the run ends with the too-close message, farther off the
// step goes on and the front edge is closed.
TEST(QuadFront, ANeighbourTooCloseToTheEdgeEndsTheRun) {
  const struct {
    double offset;  // of X from the corner, along the diagonal
    int number;  // -1: nothing raised
  } cases[] = {{0.0001, 3565}, {0.002, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    front_model m(shape::square, 0.25);
    start_front();
    vmesh_node_rec* O = boundary_node_at(m, 0.0, 0.0);
    vmesh_node_rec* right = boundary_node_at(m, 0.25, 0.0);
    ASSERT_TRUE(O != nullptr && right != nullptr);
    const double P[3] = {c.offset, 2.0 * c.offset, 0.0}, uv[2] = {c.offset, 2.0 * c.offset};
    vmesh_node_rec* X = vmesh_create_node(P, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
    vmesh_position_rec* r = vmesh_new_position(X);
    r->u = uv[0], r->v = uv[1], r->n[2] = 1.0, r->du[0] = 1.0, r->dv[1] = 1.0;
    X->size = 0.25f;
    vmesh_edge_rec* spoke = vmesh_create_edge(X, O, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
    vmesh_new_side_pair(spoke);
    spoke->open_sides = 1;
    vmesh_edge_rec* bottom = vmesh_find_edge(O, right);
    ASSERT_NE(bottom, nullptr);
    const auto raised = step_from(bottom, O);
    EXPECT_EQ(raised.number, c.number) << raised.text;
    if (c.number > 0) {
      EXPECT_NE(raised.text.find("are too close to each other (temporary node numbers)"), std::string::npos)
          << raised.text;
      EXPECT_TRUE(m.quads().empty());
      EXPECT_TRUE(m.faces().empty());
    } else {
      EXPECT_EQ(bottom->open_sides, 0);
    }
  }
}

// The bottom edge (0.25, 0)-(0.5, 0) of the square with both nodes marked singular: their
// normal is taken at the edge's parameter midpoint and the step closes the edge with a
// quad; on a surface whose control net collapsed to a point no tangent exists there and
// the run ends with the bad-parameterization message.
TEST(QuadFront, SingularEdgeNodesTakeTheNormalAtTheEdgesMidpoint) {
  for (const bool collapsed : {false, true}) {
    SCOPED_TRACE(collapsed ? "collapsed net" : "sound net");
    front_model m(shape::square, 0.25);
    start_front();
    vmesh_node_rec* A = boundary_node_at(m, 0.25, 0.0);
    vmesh_node_rec* B = boundary_node_at(m, 0.5, 0.0);
    ASSERT_TRUE(A != nullptr && B != nullptr);
    A->position->flag = 1, B->position->flag = 1;
    vmesh_surface_rec* s = m.surface();
    if (collapsed)
      for (int k = 0; k < s->ctrl_count_u * s->ctrl_count_v; ++k)
        s->ctrl_net[k]->x = 0.0, s->ctrl_net[k]->y = 0.0, s->ctrl_net[k]->z = 0.0;
    vmesh_edge_rec* bottom = vmesh_find_edge(A, B);
    ASSERT_NE(bottom, nullptr);
    const auto raised = step_from(bottom, A);
    if (collapsed) {
      EXPECT_EQ(raised.number, 3636);
      EXPECT_NE(raised.text.find("Quad generation failure (bad parameterization of surface 1 at u = 0.375000, v = 0.012500"),
                std::string::npos)
          << raised.text;
      EXPECT_TRUE(m.quads().empty());
      continue;
    }
    EXPECT_EQ(raised.number, -1) << raised.text;
    ASSERT_EQ(m.quads().size(), 1u);
    EXPECT_TRUE(m.faces().empty());
    vmesh_quad_rec* q = m.quads().front();
    EXPECT_EQ(vmesh_edge_sides(bottom)->elem[vmesh_front.side], q);
    double N[3];
    element_normal(q->node, 4, N);
    EXPECT_GT(N[2], 0.0) << "the quad faces away from the square's normal";
  }
}

// ---- hand-built fronts inside the square (size 0.25) on its bottom edge A = (0.25, 0),
// B = (0.5, 0) ----

// The square at size 0.25 as an entry leaves it, with its bottom edge's nodes A and B.
struct bottom_edge_front {
  front_model m{shape::square, 0.25};
  vmesh_node_rec* A = nullptr;
  vmesh_node_rec* B = nullptr;
  bottom_edge_front() {
    start_front();
    A = boundary_node_at(m, 0.25, 0.0);
    B = boundary_node_at(m, 0.5, 0.0);
    if (A == nullptr || B == nullptr) ADD_FAILURE() << "the square's bottom nodes are missing";
  }
};

vmesh_node_rec* interior_node_at(double x, double y) {
  const double P[3] = {x, y, 0.0}, uv[2] = {x, y};
  vmesh_node_rec* X = vmesh_create_node(P, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
  vmesh_position_rec* r = vmesh_new_position(X);
  r->u = x, r->v = y, r->n[2] = 1.0, r->du[0] = 1.0, r->dv[1] = 1.0;
  X->size = 0.25f;
  vmesh_link_node_octant(X);
  return X;
}

// An edge of the entity from a to b, open on its left, with the element given on its right.
vmesh_edge_rec* front_edge(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_quad_rec* right = nullptr) {
  vmesh_edge_rec* e = vmesh_create_edge(a, b, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
  vmesh_new_side_pair(e)->elem[1] = right;
  e->open_sides = 1;
  if (right != nullptr) vmesh_add_item_to_head(vmesh_edge_quad_list(e), right);
  return e;
}

bool has_node(vmesh_node_rec* const* n, int k, const vmesh_node_rec* x) { return std::find(n, n + k, x) != n + k; }

// A front edge of length 0.1 from X to A, at 120 degrees from the bottom edge (too far
// from the ideal point above A for the neighbourhood search to take X), scanned after
// A's curve edge to (0, 0): when A's front count says one front edge besides the current
// one meets A, the scan stops at the curve edge, A's corner is straight and the quad gets
// a new node above A; with the true count 3 it goes on to X, a close corner, and the quad
// takes X and closes its edge.
TEST(QuadFront, TheScanOfANodeWithFrontCountTwoStopsAtItsFirstFrontEdge) {
  for (const int count : {2, 3}) {
    SCOPED_TRACE(count);
    bottom_edge_front front;
    const front_model& m = front.m;
    vmesh_node_rec *A = front.A, *B = front.B, *O = boundary_node_at(m, 0.0, 0.0);
    ASSERT_NE(O, nullptr);
    vmesh_node_rec* X = interior_node_at(0.2, 0.1 * std::sqrt(0.75));
    vmesh_edge_rec* XA = front_edge(X, A);
    vmesh_edge_rec* curve = vmesh_find_edge(O, A);
    vmesh_detach_item_list(&A->edges, curve);
    vmesh_add_item_to_head(&A->edges, curve);
    A->front_count = count;
    vmesh_edge_rec* bottom = vmesh_find_edge(A, B);
    const auto raised = step_from(bottom, A);
    EXPECT_EQ(raised.number, -1) << raised.text;
    ASSERT_EQ(m.quads().size(), 1u);
    EXPECT_TRUE(m.faces().empty());
    vmesh_quad_rec* q = m.quads().front();
    EXPECT_EQ(vmesh_edge_sides(bottom)->elem[vmesh_front.side], q);
    EXPECT_EQ(has_node(q->node, 4, X), count == 3);
    EXPECT_EQ(XA->open_sides, count == 3 ? 0 : 1);
    if (count == 2) {
      // The node above A lies on A's left normal at the size 0.25.
      const vmesh_node_rec* D = q->node[3];
      EXPECT_NEAR(D->point[0], 0.25, 1e-9);
      EXPECT_NEAR(D->point[1], 0.25, 1e-9);
    }
  }
}

// A front edge of length 0.25 from X to A at 150 degrees from the bottom edge makes A a
// bisect corner (half-angle 75 degrees). The new node of the quad beside A lies on the
// bisector, at the size 0.25 stretched by the mean size of X, A and B over A's size and
// by the inverse half-angle sine: with X's size 0.25 at 0.25 / sin 75 = 0.258819, with
// X's size 0.5 (mean size 1/3, over A's 0.25: 4/3) at 0.25 (4/3) / sin 75 = 0.345092.
TEST(QuadFront, TheNodeOnABisectorIsStretchedByTheMeanSizeAtTheCorner) {
  const double pi = std::acos(-1.0);
  const struct {
    float size_X;
    double distance;
  } cases[] = {{0.25f, 0.25 / std::sin(75 * pi / 180)}, {0.5f, 0.25 * (4.0 / 3.0) / std::sin(75 * pi / 180)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size_X);
    bottom_edge_front front;
    const front_model& m = front.m;
    vmesh_node_rec *A = front.A, *B = front.B;
    vmesh_node_rec* X = interior_node_at(0.25 - 0.25 * std::cos(30 * pi / 180), 0.125);
    X->size = c.size_X;
    front_edge(X, A);
    A->front_count = 3, X->front_count = 1;
    vmesh_edge_rec* bottom = vmesh_find_edge(A, B);
    const auto raised = step_from(bottom, A);
    EXPECT_EQ(raised.number, -1) << raised.text;
    ASSERT_EQ(m.quads().size(), 1u);
    EXPECT_TRUE(m.faces().empty());
    vmesh_quad_rec* q = m.quads().front();
    EXPECT_EQ(q->node[0], A);
    EXPECT_EQ(q->node[1], B);
    const vmesh_node_rec* D = q->node[3];
    EXPECT_NEAR(D->point[0], 0.25 + c.distance * std::cos(75 * pi / 180), 1e-9);
    EXPECT_NEAR(D->point[1], c.distance * std::sin(75 * pi / 180), 1e-9);
  }
}

// The quad A, B, C, D with C = (0.5, 0.25) and D = (0.25, 0.25) on the front, one of them a
// spike: an interior node whose only edges are its front edges to the other and to A or
// B, with one quad E beyond both. The spike is eliminated: E takes the far end of the
// quad's diagonal in its place and covers the quad too (area 0.025 + 0.0625 = 0.0875),
// fills the bottom edge and closes the remaining front edge; the spike and its two edges
// are deleted and no new quad is made.
TEST(QuadFront, ASpikeNodeOfTheFrontIsMergedIntoTheElementBeyond) {
  const struct {
    const char* what;
    bool spike_at_C;  // else at D
    double x, y;      // E's fourth node
  } cases[] = {{"spike beside B", true, 0.6, 0.35}, {"spike beside A", false, 0.15, 0.35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bottom_edge_front front;
    const front_model& m = front.m;
    vmesh_node_rec *A = front.A, *B = front.B;
    vmesh_node_rec* C = interior_node_at(0.5, 0.25);
    vmesh_node_rec* D = interior_node_at(0.25, 0.25);
    vmesh_node_rec* X = interior_node_at(c.x, c.y);
    vmesh_node_rec* spike = c.spike_at_C ? C : D;
    vmesh_quad_rec* E = c.spike_at_C ? vmesh_create_quad(B, X, D, C, vmesh_current.type, vmesh_current.entity,
                                                         vmesh_current.quads)
                                     : vmesh_create_quad(A, D, C, X, vmesh_current.type, vmesh_current.entity,
                                                         vmesh_current.quads);
    vmesh_edge_rec* BC = front_edge(B, C, c.spike_at_C ? E : nullptr);
    vmesh_edge_rec* CD = front_edge(C, D, E);
    vmesh_edge_rec* DA = front_edge(D, A, c.spike_at_C ? nullptr : E);
    vmesh_edge_rec* other = c.spike_at_C ? DA : BC;
    A->front_count = 3, B->front_count = 3, C->front_count = 2, D->front_count = 2;
    vmesh_edge_rec* bottom = vmesh_find_edge(A, B);
    const auto raised = step_from(bottom, A);
    EXPECT_EQ(raised.number, -1) << raised.text;
    ASSERT_EQ(m.quads().size(), 1u);
    EXPECT_TRUE(m.faces().empty());
    EXPECT_EQ(m.quads().front(), E);
    EXPECT_EQ(vmesh_edge_sides(bottom)->elem[vmesh_front.side], E);
    EXPECT_EQ(bottom->open_sides, 0);
    EXPECT_TRUE(has_node(E->node, 4, A) && has_node(E->node, 4, B) && has_node(E->node, 4, X));
    EXPECT_FALSE(has_node(E->node, 4, spike));
    double turn;
    EXPECT_NEAR(area_uv(E->node, 4, &turn), 0.0875, 1e-12);
    EXPECT_GT(turn, 0.0);
    EXPECT_EQ(spike->id, 0);
    EXPECT_EQ(CD->id, 0);
    EXPECT_EQ((c.spike_at_C ? BC : DA)->id, 0);
    EXPECT_NE(other->id, 0);
    EXPECT_EQ(other->open_sides, 0);
    EXPECT_EQ(vmesh_edge_sides(other)->elem[0], E);
    vmesh_node_rec* kept = c.spike_at_C ? D : C;
    EXPECT_EQ(vmesh_get_front_count(kept), 0);
    EXPECT_EQ(vmesh_get_front_count(A), 1);  // its curve edge to the left
    EXPECT_EQ(vmesh_get_front_count(B), 1);
  }
}

// A's close neighbour N = (0.45, 0.15) is too near the node the quad would need above B,
// so a triangle A, B, N closes the edge. When N is interior with only its two front
// edges, it moves half-way towards the ideal point (0.5, 0.25) from B, to (0.475, 0.2),
// and into the octant holding it; with a third edge it stays. A singular N (its normal
// taken beside it) starts the shift from that ideal point itself, so it moves onto it,
// takes its parameters and normal and is singular no more.
TEST(QuadFront, ATriangleThroughASpikeNeighbourShiftsTheNodeTowardsTheOtherEnd) {
  const struct {
    const char* what;
    bool third_edge, singular;
    double x, y;  // where N ends
  } cases[] = {{"two edges", false, false, 0.475, 0.2},
               {"three edges", true, false, 0.45, 0.15},
               {"two edges, singular", false, true, 0.5, 0.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool third_edge = c.third_edge;
    bottom_edge_front front;
    const front_model& m = front.m;
    vmesh_node_rec *A = front.A, *B = front.B;
    vmesh_node_rec* N = interior_node_at(0.45, 0.15);
    vmesh_node_rec* Y = interior_node_at(0.45, 0.4);
    front_edge(N, A);
    front_edge(Y, N);
    N->front_count = 2, Y->front_count = 1, A->front_count = 3;
    if (c.singular) {
      N->position->flag = 1;
      N->position->n[2] = 0.0;  // not to be read
    }
    if (third_edge) {
      vmesh_node_rec* Z = interior_node_at(0.3, 0.3);
      vmesh_edge_rec* NZ = vmesh_create_edge(N, Z, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
      vmesh_new_side_pair(NZ);
    }
    vmesh_edge_rec* bottom = vmesh_find_edge(A, B);
    const auto raised = step_from(bottom, A);
    EXPECT_EQ(raised.number, -1) << raised.text;
    EXPECT_TRUE(m.quads().empty());
    ASSERT_EQ(m.faces().size(), 1u);
    vmesh_face_rec* f = m.faces().front();
    EXPECT_LT(f->id, 0);
    EXPECT_TRUE(has_node(f->node, 3, A) && has_node(f->node, 3, B) && has_node(f->node, 3, N));
    const double x = c.x, y = c.y;
    EXPECT_NEAR(N->point[0], x, 1e-9);
    EXPECT_NEAR(N->point[1], y, 1e-9);
    EXPECT_NEAR(N->point[2], 0.0, 1e-12);
    EXPECT_NEAR(N->position->u, x, 1e-9);
    EXPECT_NEAR(N->position->v, y, 1e-9);
    EXPECT_NEAR(N->position->n[2], 1.0, 1e-12);
    EXPECT_EQ(N->position->flag, 0);
    ASSERT_NE(N->octant, nullptr);
    for (int j = 0; j < 3; ++j) {
      EXPECT_GE(N->point[j], N->octant->origin[j]);
      EXPECT_LE(N->point[j], N->octant->origin[j] + N->octant->size);
    }
  }
}

// An interior front node X (with a front edge of its own, to (x, 0.6)) lies near the
// ideal point of a corner, where a new node would come within 0.15 of it and no sound
// quad could be made: the neighbourhood search finds X and the quad takes it. Above A
// (both corners straight) X is sought on the bottom edge itself; above B, with A's
// corner closed by its neighbour D = (0.25, 0.25), on the quad's diagonal from D to B;
// above B with both corners straight, on the diagonal from the node made above A, the
// quad's node 3, sought first.
TEST(QuadFront, AnExistingFrontNodeAtACornersIdealPointBecomesTheQuadsNode) {
  const struct {
    const char* what;
    double x, y;  // X
    bool with_D;
  } cases[] = {{"above A, on the bottom edge", 0.27, 0.23, false},
               {"above B, on the diagonal", 0.48, 0.27, true},
               {"above B, on the diagonal from a new node 3", 0.48, 0.23, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bottom_edge_front front;
    const front_model& m = front.m;
    vmesh_node_rec *A = front.A, *B = front.B;
    vmesh_node_rec* X = interior_node_at(c.x, c.y);
    vmesh_node_rec* Y = interior_node_at(c.x, 0.6);
    vmesh_edge_rec* XY = front_edge(X, Y);
    X->front_count = 1, Y->front_count = 1;
    vmesh_node_rec* D = nullptr;
    if (c.with_D) {
      D = interior_node_at(0.25, 0.25);
      front_edge(D, A);
      D->front_count = 1, A->front_count = 3;
    }
    vmesh_edge_rec* bottom = vmesh_find_edge(A, B);
    const auto raised = step_from(bottom, A);
    EXPECT_EQ(raised.number, -1) << raised.text;
    EXPECT_TRUE(m.faces().empty());
    ASSERT_EQ(m.quads().size(), 1u);
    vmesh_quad_rec* q = m.quads().front();
    EXPECT_EQ(vmesh_edge_sides(bottom)->elem[vmesh_front.side], q);
    EXPECT_EQ(q->node[0], A);
    EXPECT_EQ(q->node[1], B);
    const bool above_B = c.x > 0.375;
    EXPECT_EQ(q->node[above_B ? 2 : 3], X);
    if (c.with_D) EXPECT_EQ(q->node[3], D);
    if (above_B && !c.with_D) {
      EXPECT_NEAR(q->node[3]->point[0], 0.25, 1e-9);
      EXPECT_NEAR(q->node[3]->point[1], 0.25, 1e-9);
    }
    // Only the quad's real edges are left at its nodes: one edge per pair of nodes, the
    // edge counts those of the lists.
    for (vmesh_node_rec* n : q->node) {
      int listed = 0;
      std::set<vmesh_node_rec*> others;
      for (vmesh_list_rec* l = n->edges; l != nullptr; l = l->next, ++listed) {
        auto* e = static_cast<vmesh_edge_rec*>(l->item);
        EXPECT_GT(e->id, 0);
        EXPECT_TRUE(others.insert(e->node[0] == n ? e->node[1] : e->node[0]).second) << "a second edge";
      }
      EXPECT_EQ(n->num_edges, listed);
    }
    double turn;
    EXPECT_GT(area_uv(q->node, 4, &turn), 0.0);
    EXPECT_GT(turn, 0.0);
    EXPECT_EQ(XY->open_sides, 1);
    EXPECT_EQ(vmesh_get_front_count(X), 3);  // its own edge and the quad's two sides
  }
}

// The front state of a search on the bottom edge from A to B.
void set_bottom_edge_search(vmesh_node_rec* A, vmesh_node_rec* B) {
  vmesh_surface_front_rec& F = vmesh_front;
  F.edge = vmesh_find_edge(A, B);
  F.side = F.edge->node[0] == A ? 0 : 1;
  F.A = A, F.B = B;
  for (int j = 0; j < 3; ++j) F.a[j] = A->point[j], F.b[j] = B->point[j], F.P0[j] = A->point[j];
  F.nA = A->position->n, F.nB = B->position->n;
  F.sA = F.sB = F.N = 0.25, F.L = 0.25;
  F.e[0] = 1.0, F.e[1] = F.e[2] = 0.0;
}

// The step that advances a blocking edge in a neighbourhood search is the one the front
// state names: the quad front's own. Here a recorder that closes the edge it is given.
std::vector<std::pair<vmesh_edge_rec*, int>> advanced;
vmesh_quad_rec advanced_marker{};

void record_advance(void* item, void* /*data*/) {
  vmesh_edge_rec* e = *static_cast<vmesh_edge_rec**>(item);
  advanced.emplace_back(e, vmesh_front.side);
  vmesh_edge_sides(e)->elem[vmesh_front.side] = &advanced_marker;
  e->open_sides = 0;
}

// A front edge from H = (0.6, 0.05) to G = (0.05, 0.05), open towards the bottom edge,
// crosses the new side from A to the ideal point (0.25, 0.25) above A: the search hands
// it to the state's advancing step on the side facing A, once, and searches anew; the
// recorder made no node there, so that search ends with the recursive-search message.
TEST(QuadFront, TheSearchAdvancesABlockingEdgeWithTheStepTheStateNames) {
  bottom_edge_front front;
  vmesh_node_rec *A = front.A, *B = front.B;
  vmesh_node_rec* G = interior_node_at(0.05, 0.05);
  vmesh_node_rec* H = interior_node_at(0.6, 0.05);
  vmesh_edge_rec* HG = front_edge(H, G);
  vmesh_edge_sides(HG)->elem[1] = nullptr;
  G->front_count = 1, H->front_count = 1;
  vmesh_surface_front_rec& F = vmesh_front;
  set_bottom_edge_search(A, B);
  F.advance = record_advance;
  advanced.clear();
  double uv[2] = {0.25, 0.25}, P[3] = {0.25, 0.25, 0.0}, nP[3] = {0, 0, 1}, Pu[3] = {1, 0, 0}, Pv[3] = {0, 1, 0};
  double d[3] = {0, 1, 0};
  vmesh_node_rec* S = nullptr;
  const auto raised = zk_test::vmesh_raised(
      [&] { S = vmesh_search_surface_point_neighbourhood(uv, P, nP, Pu, Pv, F.P0, F.e, d, 0, 0); });
  F.advance = nullptr;
  EXPECT_EQ(raised.number, 3610) << raised.text;
  EXPECT_NE(raised.text.find("Recursive search neighbourhood failure on surface 1"), std::string::npos);
  EXPECT_EQ(S, nullptr);
  ASSERT_EQ(advanced.size(), 1u);
  EXPECT_EQ(advanced[0].first, HG);
  EXPECT_EQ(advanced[0].second, 0) << "not the side facing A";
  EXPECT_TRUE(front.m.faces().empty()) << "the triangular step ran";
}

// A curve node X = (0.284, 0.175) sees the bottom edge under 62 degrees (cosine 0.4698),
// wider than the 60 degrees of the ideal point at the equilateral apex, and lies 0.1 from
// it, beyond the 0.0625 within which a curve node is taken at once. The triangular
// front's search holds curve nodes back at curve edges (its cosine becomes 0.5228) and
// keeps the ideal point; the quad front's takes X.
TEST(QuadFront, TheQuadSearchTakesCurveNodesWithoutPenalty) {
  for (const int quad : {0, 1}) {
    SCOPED_TRACE(quad);
    bottom_edge_front front;
    vmesh_node_rec *A = front.A, *B = front.B;
    vmesh_node_rec* X = interior_node_at(0.284, 0.175);
    X->type = VMESH_CURVE, X->entity = A->entity;
    X->front_count = 2;
    set_bottom_edge_search(A, B);
    vmesh_front.quad = quad;
    const double h = std::sqrt(0.75);
    double uv[2] = {0.375, 0.25 * h}, P[3] = {0.375, 0.25 * h, 0.0}, nP[3] = {0, 0, 1}, Pu[3] = {1, 0, 0},
           Pv[3] = {0, 1, 0}, d[3] = {0, 1, 0};
    vmesh_node_rec* S = nullptr;
    const auto raised = zk_test::vmesh_raised([&] {
      S = vmesh_search_surface_point_neighbourhood(uv, P, nP, Pu, Pv, vmesh_front.P0, vmesh_front.e, d, 0, 0);
    });
    vmesh_front.quad = 0;
    EXPECT_EQ(raised.number, -1) << raised.text;
    if (quad == 0) {
      EXPECT_EQ(S, nullptr);
      EXPECT_NEAR(vmesh_front.cS, 0.5, 1e-12);
    } else {
      EXPECT_EQ(S, X);
      const double XA[2] = {-0.034, -0.175}, XB[2] = {0.216, -0.175};
      const double la = std::hypot(XA[0], XA[1]), lb = std::hypot(XB[0], XB[1]);
      EXPECT_NEAR(vmesh_front.cS, (XA[0] * XB[0] + XA[1] * XB[1]) / (la * lb), 1e-9);
      EXPECT_NEAR(vmesh_front.dSA, la, 1e-9);
      EXPECT_NEAR(vmesh_front.dSB, lb, 1e-9);
    }
  }
}


// A node whose normal leans 107 degrees away from the ideal point's (dot product -0.3):
// with the curvature violation option the triangular front's branch check accepts it
// where folding is allowed; the quad front's accepts normals on the ideal point's side
// only, with or without the option.
TEST(QuadFrontSearch, TheBranchCheckStaysStrictUnderTheCurvatureOption) {
  front_model m(shape::quarter_cylinder, 0.25);
  start_front();
  vmesh_node_rec* X = interior_node_at(0.5, 0.5);
  // A curve edge ending at a singular vertex allows folding.
  vmesh_position_rec singular{};
  singular.flag = 1;
  vmesh_node_rec vertex{}, other{};
  vertex.type = VMESH_VERTEX, vertex.position = &singular;
  other.type = VMESH_CURVE;
  vmesh_edge_rec edge{};
  edge.type = VMESH_CURVE, edge.node[0] = &vertex, edge.node[1] = &other;
  vmesh_front.edge = &edge;
  ASSERT_EQ(vmesh_check_fold_forbidden(), 0);
  const double s = std::sqrt(1.0 - 0.09);
  const struct {
    int quad, option;
    double lean;  // the dot product of the normals
    int accepted;
  } cases[] = {{0, 0, -0.3, 0}, {0, 1, -0.3, 1}, {1, 1, -0.3, 0}, {1, 0, -0.3, 0}, {1, 1, 0.3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "quad " << c.quad << ", option " << c.option << ", lean " << c.lean);
    X->position->n[0] = c.lean, X->position->n[1] = s, X->position->n[2] = 0.0;
    const double P[3] = {0, 0, 0}, nP[3] = {1, 0, 0};
    vmesh_front.quad = c.quad;
    vmesh_settings.o.curvature_violation = c.option;
    EXPECT_EQ(vmesh_check_surface_branche(X, P, nP, 0.5, 0.5, 0), c.accepted);
  }
  vmesh_front.quad = 0;
  vmesh_settings.o.curvature_violation = 0;
  vmesh_front.edge = nullptr;
}

// An interior front edge from A = (0.3, 0.3) to B = (0.55, 0.3). A's neighbour
// Y = (0.17, 0.5), an interior node with two edges, lies 0.139 from the ideal point
// P = (0.3, 0.55) above A, outside the radius within which a candidate is taken, but
// inside P's greater neighbourhood, and A's corner is wide (cosine -0.545): the quad
// front's fallback moves Y half-way to P, to (0.235, 0.525), takes it and flags
// A's corner; it leaves Y where it is when A's side is not permitted. The triangular
// front's fallback has no face beyond Y's edge to aim at and moves nothing. A clipping
// that fails on the way ends the run with the node-shifting message.
struct greater_neighbourhood_front {
  front_model m{shape::square, 0.25};
  vmesh_node_rec* Y = nullptr;
  greater_neighbourhood_front() {
    start_front();
    vmesh_node_rec* A = interior_node_at(0.3, 0.3);
    vmesh_node_rec* B = interior_node_at(0.55, 0.3);
    Y = interior_node_at(0.17, 0.5);
    vmesh_node_rec* Z = interior_node_at(0.17, 0.75);
    front_edge(A, B);
    front_edge(Y, A);
    front_edge(Z, Y);
    A->front_count = 2, B->front_count = 1, Y->front_count = 2, Z->front_count = 1;
    set_bottom_edge_search(A, B);
  }
  // The search from P above A, with the given derivatives at P.
  zk_test::Raised search(int quad, const double Pu[3], const double Pv[3], vmesh_node_rec** S) {
    double uv[2] = {0.3, 0.55}, P[3] = {0.3, 0.55, 0.0}, nP[3] = {0, 0, 1}, d[3] = {0, 1, 0};
    double pu[3] = {Pu[0], Pu[1], Pu[2]}, pv[3] = {Pv[0], Pv[1], Pv[2]};
    vmesh_front.quad = quad;
    vmesh_quad_front.corner[0] = vmesh_quad_front.corner[1] = 0;
    const auto raised = zk_test::vmesh_raised([&] {
      *S = vmesh_search_surface_point_neighbourhood(uv, P, nP, pu, pv, vmesh_front.P0, vmesh_front.e, d, 0, 0);
    });
    vmesh_front.quad = 0;
    return raised;
  }
};

TEST(QuadFrontSearch, TheGreaterNeighbourhoodMovesTheNeighbourHalfWayAndFlagsItsCorner) {
  const double Pu[3] = {1, 0, 0}, Pv[3] = {0, 1, 0};
  const struct {
    const char* what;
    int quad, permit_A;
    bool moved;
  } cases[] = {{"quad front", 1, 1, true}, {"quad front, A's side not permitted", 1, 0, false},
               {"triangular front", 0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    greater_neighbourhood_front front;
    vmesh_quad_front.permit[0] = c.permit_A;
    vmesh_node_rec* S = nullptr;
    const auto raised = front.search(c.quad, Pu, Pv, &S);
    vmesh_quad_front.permit[0] = 1;
    EXPECT_EQ(raised.number, -1) << raised.text;
    const double x = c.moved ? 0.235 : 0.17, y = c.moved ? 0.525 : 0.5;
    EXPECT_NEAR(front.Y->point[0], x, 1e-9);
    EXPECT_NEAR(front.Y->point[1], y, 1e-9);
    EXPECT_NEAR(front.Y->position->u, x, 1e-9);
    EXPECT_NEAR(front.Y->position->v, y, 1e-9);
    if (c.quad == 1) EXPECT_EQ(S, c.moved ? front.Y : nullptr);
    EXPECT_EQ(vmesh_quad_front.corner[0], c.moved ? 1 : 0);
    EXPECT_EQ(vmesh_quad_front.corner[1], 0);
    if (c.moved) {
      // Y sees the edge under the angle at its new place.
      const double YA[2] = {0.065, -0.225}, YB[2] = {0.315, -0.225};
      EXPECT_NEAR(vmesh_front.cS,
                  (YA[0] * YB[0] + YA[1] * YB[1]) / (std::hypot(YA[0], YA[1]) * std::hypot(YB[0], YB[1])), 1e-9);
      ASSERT_NE(front.Y->octant, nullptr);
      for (int j = 0; j < 2; ++j) {
        EXPECT_GE(front.Y->point[j], front.Y->octant->origin[j]);
        EXPECT_LE(front.Y->point[j], front.Y->octant->origin[j] + front.Y->octant->size);
      }
    }
  }
}

// A's front neighbour X = (0.2, 0.34) on the edge from A = (0.3, 0.3) to B = (0.55, 0.4)
// lies ahead of A along the search direction d = (0, 1, 0) but behind the edge's
// mid-point (0.425, 0.35), and the ideal point P = (0.22, 0.38) lies towards it (cosine
// 0.919 between P - A and X - A): the quad front's search would choose X, so it gives
// up; the triangular front's never takes a node behind the mid-point.
TEST(QuadFrontSearch, ANeighbourBehindTheEdgeMakesTheSearchGiveUp) {
  for (const int quad : {1, 0}) {
    SCOPED_TRACE(quad);
    front_model m{shape::square, 0.25};
    start_front();
    vmesh_node_rec* A = interior_node_at(0.3, 0.3);
    vmesh_node_rec* B = interior_node_at(0.55, 0.4);
    vmesh_node_rec* X = interior_node_at(0.2, 0.34);
    front_edge(A, B);
    front_edge(X, A);
    A->front_count = 2, B->front_count = 1, X->front_count = 1;
    set_bottom_edge_search(A, B);
    vmesh_surface_front_rec& F = vmesh_front;
    F.L = std::hypot(0.25, 0.1);
    F.e[0] = 0.25 / F.L, F.e[1] = 0.1 / F.L;
    double uv[2] = {0.22, 0.38}, P[3] = {0.22, 0.38, 0.0}, nP[3] = {0, 0, 1}, Pu[3] = {1, 0, 0}, Pv[3] = {0, 1, 0},
           d[3] = {0, 1, 0};
    F.quad = quad;
    F.abandon = 0;
    vmesh_node_rec* S = nullptr;
    const auto raised = zk_test::vmesh_raised(
        [&] { S = vmesh_search_surface_point_neighbourhood(uv, P, nP, Pu, Pv, F.P0, F.e, d, 0, 0); });
    F.quad = 0;
    EXPECT_EQ(raised.number, -1) << raised.text;
    if (quad == 1) {
      EXPECT_EQ(S, nullptr);
      EXPECT_EQ(F.abandon, 1);
    } else {
      EXPECT_NE(S, X);
      EXPECT_EQ(F.abandon, 0);
    }
  }
}

TEST(QuadFrontSearch, AFailedClippingOfTheShiftedNeighbourEndsTheRun) {
  greater_neighbourhood_front front;
  const double none[3] = {0, 0, 0};  // no tangent plane at P to clip in
  vmesh_node_rec* S = nullptr;
  const auto raised = front.search(1, none, none, &S);
  EXPECT_EQ(raised.number, 3648) << raised.text;
  EXPECT_NE(raised.text.find("Node shifting failure (bad parameterization of surface 1"), std::string::npos)
      << raised.text;
  EXPECT_NEAR(front.Y->point[0], 0.17, 1e-12);
  EXPECT_NEAR(front.Y->point[1], 0.5, 1e-12);
}

// Forty-five interior front nodes crowd the octant around the ideal point, more than
// the search's fixed storage holds: the quad front warns once with its own message,
// naming the ideal point, and goes on.
TEST(QuadFrontSearch, ACrowdedNeighbourhoodWarnsWithTheIdealPoint) {
  greater_neighbourhood_front front;
  for (int i = 0; i < 45; ++i) interior_node_at(0.4 + 0.002 * (i % 9), 0.6 + 0.002 * (i / 9))->front_count = 1;
  const double Pu[3] = {1, 0, 0}, Pv[3] = {0, 1, 0};
  const int before = vmesh_run.warning_count;
  vmesh_run.warnings_off = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  vmesh_node_rec* S = nullptr;
  const auto raised = front.search(1, Pu, Pv, &S);
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  vmesh_run.warnings_off = 1;
  EXPECT_EQ(raised.number, -1) << raised.text;
  EXPECT_EQ(vmesh_run.warning_count, before + 1);
  EXPECT_NE(out.find("Too many nodes in the neighbourhood. Location [0.300000 0.550000 0.000000]"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("increase VMESH_NEIGHBOUR_NODE"), std::string::npos) << out;
}

// ---- the choice between triangle and quad ----

struct mode_case {
  const char* what;
  vmesh_quad_mode_rec q;
  int mode;
};

void PrintTo(const mode_case& c, std::ostream* os) { *os << c.what; }

class QuadFrontMode : public ::testing::TestWithParam<mode_case> {};

TEST_P(QuadFrontMode, ClosesTheEdgeAsTheThirdNodeAndTheCornersAllow) {
  EXPECT_EQ(vmesh_decide_quad_mode(GetParam().q), GetParam().mode);
}

// The ends as the cases see them: straight corners (measure -1, half-angle cosine 0).
vmesh_quad_mode_rec ends(double c1, double c2, double L = 0.25) {
  vmesh_quad_mode_rec q;
  q.c[0] = c1, q.c[1] = c2;
  q.L = L, q.size3 = 0.25;
  return q;
}
vmesh_quad_mode_rec with(vmesh_quad_mode_rec q, void (*change)(vmesh_quad_mode_rec&)) {
  change(q);
  return q;
}

// Node 3 at an angle of x degrees from node 1's edge direction has c1 = cos x; on the
// straight bottom edge of length 0.25 the new node above node 1 sees node 2 at 45 degrees
// (c2 = 0.7071). A node joined to node 2 within 10 degrees of node 1's bisector (cosine
// 0.985) leaves no room for the fourth node there; 20 degrees off it does. A corner over
// 30 degrees narrow at the far end (cosine above 0.866) or a top side shorter than 0.75
// sizes (L - (cot 60 + cot 84.3) S = 0.32 S at L = S) gives a triangle.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuadFrontMode,
    ::testing::Values(
        mode_case{"both sides exist", with(ends(0.5, 0.5), [](vmesh_quad_mode_rec& q) { q.edge13 = q.edge32 = true; }),
                  0},
        mode_case{"corner closed by a shift",
                  with(ends(0.5, 0.5), [](vmesh_quad_mode_rec& q) { q.corner_flag = true; }), 0},
        mode_case{"new node above node 1",
                  with(ends(0.0, 0.7071),
                       [](vmesh_quad_mode_rec& q) { q.node3_new = true, q.side = 1, q.boundary_edge = true; }),
                  2},
        mode_case{"new node above node 2",
                  with(ends(0.7071, 0.0),
                       [](vmesh_quad_mode_rec& q) { q.node3_new = true, q.side = 2, q.boundary_edge = true; }),
                  1},
        mode_case{
            "joined to node 2, 8 degrees off bisector 1",
            with(ends(std::cos(82.0 * M_PI / 180.0), 0.0),
                 [](vmesh_quad_mode_rec& q) { q.edge32 = true, q.m[1] = 0.44, q.side = 2, q.boundary_edge = true; }),
            0},
        mode_case{
            "joined to node 2, 20 degrees off bisector 1",
            with(ends(std::cos(70.0 * M_PI / 180.0), 0.0),
                 [](vmesh_quad_mode_rec& q) { q.edge32 = true, q.m[1] = 0.37, q.side = 2, q.boundary_edge = true; }),
            1},
        mode_case{"joined to node 1 at 60 degrees",
                  with(ends(0.0, 0.5, 0.5), [](vmesh_quad_mode_rec& q) { q.edge13 = true, q.m[0] = 0.5; }), 2},
        mode_case{"joined to node 1 at 25 degrees",
                  with(ends(0.0, 0.5, 0.5), [](vmesh_quad_mode_rec& q) { q.edge13 = true, q.m[0] = 0.9; }), 0},
        mode_case{"free node inside bisector 1 goes to node 1, long edge",
                  with(ends(0.5, 0.3, 0.5), [](vmesh_quad_mode_rec& q) { q.h[0] = 0.6, q.h[1] = 0.1; }), 2},
        mode_case{"free node inside bisector 1 goes to node 1, top too short",
                  with(ends(0.5, 0.3, 0.25), [](vmesh_quad_mode_rec& q) { q.h[0] = 0.6, q.h[1] = 0.1; }), 0},
        mode_case{"free node nearer node 2's edge", with(ends(0.3, 0.1, 0.5), [](vmesh_quad_mode_rec&) {}), 1}));

// B's front neighbour X at (x, y) of the given size, joined to B and on to Y = (x, 0.75)
// by front edges.
vmesh_node_rec* neighbour_of_B(vmesh_node_rec* B, double x, double y, float size = 0.25f) {
  vmesh_node_rec* X = interior_node_at(x, y);
  vmesh_node_rec* Y = interior_node_at(x, 0.75);
  X->size = size;
  front_edge(B, X);
  front_edge(X, Y);
  B->front_count = 3, X->front_count = 2, Y->front_count = 1;
  return X;
}

// B's front neighbour X, 0.4 from A, joined to B by a front edge (a close corner at B)
// and leaning 8 or 20 degrees from A's bisector towards B. Off by 20 degrees the quad
// A, B, X takes its fourth node at A's ideal point (0.25, 0.25); within 10 degrees of
// the bisector there is no room for it and the edge is closed by a triangle.
TEST(QuadFront, AThirdNodeOnTheOtherEndsBisectorLeavesATriangle) {
  for (const double degrees : {8.0, 20.0}) {
    SCOPED_TRACE(degrees);
    bottom_edge_front front;
    const front_model& m = front.m;
    vmesh_node_rec *A = front.A, *B = front.B;
    const double t = degrees * M_PI / 180.0;
    vmesh_node_rec* X = neighbour_of_B(B, 0.25 + 0.4 * std::sin(t), 0.4 * std::cos(t));
    vmesh_edge_rec* bottom = vmesh_find_edge(A, B);
    const auto raised = step_from(bottom, A);
    EXPECT_EQ(raised.number, -1) << raised.text;
    if (degrees < 10.0) {
      EXPECT_TRUE(m.quads().empty());
      ASSERT_EQ(m.faces().size(), 1u);
      vmesh_face_rec* f = m.faces().front();
      EXPECT_EQ(vmesh_edge_sides(bottom)->elem[vmesh_front.side], f);
      // The triangle A, B, X: B's front edge to X closed by it, a new front edge from A
      // to X with the triangle on its right.
      EXPECT_LT(f->id, 0);
      EXPECT_EQ(f->node[0], A);
      EXPECT_EQ(f->node[1], B);
      EXPECT_EQ(f->node[2], X);
      const vmesh_edge_rec* BX = vmesh_find_edge(B, X);
      ASSERT_NE(BX, nullptr);
      EXPECT_EQ(BX->open_sides, 0);
      const vmesh_edge_rec* AX = vmesh_find_edge(A, X);
      ASSERT_NE(AX, nullptr);
      EXPECT_EQ(AX->node[0], A);
      EXPECT_EQ(vmesh_edge_sides(AX)->elem[1], f);
      EXPECT_EQ(AX->open_sides, 1);
      EXPECT_EQ(vmesh_get_front_count(X), 2);
    } else {
      EXPECT_TRUE(m.faces().empty());
      ASSERT_EQ(m.quads().size(), 1u);
      vmesh_quad_rec* q = m.quads().front();
      EXPECT_EQ(q->node[2], X);
      EXPECT_NEAR(q->node[3]->point[0], 0.25, 1e-9);
      EXPECT_NEAR(q->node[3]->point[1], 0.25, 1e-9);
    }
  }
}

// B's close neighbour X = (0.41, 0.25), joined to B by a front edge, is the quad's node
// next to B; its fourth node would go to A's ideal point D = (0.25, 0.25), 0.16 from X.
// That point counts as falling on X when 0.16 is below a sixteenth of S4, the octree size
// at D (0.25) plus X's size: with X's size 2.2 (S4 / 16 = 0.153) the quad A, B, X, D is
// made, with 2.45 (S4 / 16 = 0.169) the edge is closed by the triangle A, B, X.
TEST(QuadFront, AFourthPointOnTheThirdNodeLeavesATriangle) {
  for (const float size : {2.2f, 2.45f}) {
    SCOPED_TRACE(size);
    bottom_edge_front front;
    const front_model& m = front.m;
    vmesh_node_rec *A = front.A, *B = front.B;
    vmesh_node_rec* X = neighbour_of_B(B, 0.41, 0.25, size);
    vmesh_edge_rec* bottom = vmesh_find_edge(A, B);
    const auto raised = step_from(bottom, A);
    EXPECT_EQ(raised.number, -1) << raised.text;
    const double S4 = 0.25 + size;
    if (0.16 * 0.16 < S4 * S4 / 256.0) {
      EXPECT_TRUE(m.quads().empty());
      ASSERT_EQ(m.faces().size(), 1u);
      vmesh_face_rec* f = m.faces().front();
      EXPECT_LT(f->id, 0);
      EXPECT_TRUE(has_node(f->node, 3, A) && has_node(f->node, 3, B) && has_node(f->node, 3, X));
      EXPECT_EQ(vmesh_edge_sides(bottom)->elem[vmesh_front.side], f);
    } else {
      EXPECT_TRUE(m.faces().empty());
      ASSERT_EQ(m.quads().size(), 1u);
      vmesh_quad_rec* q = m.quads().front();
      EXPECT_EQ(vmesh_edge_sides(bottom)->elem[vmesh_front.side], q);
      EXPECT_EQ(q->node[2], X);
      EXPECT_NEAR(q->node[3]->point[0], 0.25, 1e-9);
      EXPECT_NEAR(q->node[3]->point[1], 0.25, 1e-9);
    }
  }
}

// An interior front edge from A = (0.3, 0.3) to B = (0.4, 0.3), a tenth long, with no
// front neighbours: the node 3 made at A's ideal point (0.3, 0.55), a size 0.25 up, leaves
// no room for a quad's top side (0.1 / 0.25 below 0.75), and the triangle A, B, node 3
// closes the edge, node 3 on the new front edges from A and to B.
TEST(QuadFront, AShortInteriorEdgeIsClosedByTheTriangleOnItsNewNode3) {
  front_model m{shape::square, 0.25};
  start_front();
  vmesh_node_rec* A = interior_node_at(0.3, 0.3);
  vmesh_node_rec* B = interior_node_at(0.4, 0.3);
  vmesh_edge_rec* AB = front_edge(A, B);
  A->front_count = 1, B->front_count = 1;
  const auto raised = step_from(AB, A);
  EXPECT_EQ(raised.number, -1) << raised.text;
  EXPECT_TRUE(m.quads().empty());
  ASSERT_EQ(m.faces().size(), 1u);
  vmesh_face_rec* f = m.faces().front();
  EXPECT_LT(f->id, 0);
  EXPECT_EQ(vmesh_edge_sides(AB)->elem[0], f);
  EXPECT_EQ(AB->open_sides, 0);
  EXPECT_EQ(f->node[0], A);
  EXPECT_EQ(f->node[1], B);
  vmesh_node_rec* N = f->node[2];
  EXPECT_NEAR(N->point[0], 0.3, 1e-9);
  EXPECT_NEAR(N->point[1], 0.55, 1e-9);
  for (const auto& [from, to] : {std::pair{A, N}, std::pair{N, B}}) {
    const vmesh_edge_rec* e = vmesh_find_edge(from, to);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->node[0], from);
    EXPECT_EQ(vmesh_edge_sides(e)->elem[1], f);
    EXPECT_EQ(e->open_sides, 1);
  }
  EXPECT_EQ(vmesh_get_front_count(N), 2);
}

// The same short edge inside a straight front: Y = (0.05, 0.3) before A and Z = (0.65, 0.3)
// after B make both corners straight (bisect corners of 180 degrees). The triangle's new
// node 3, made at A's ideal point (0.3, 0.55), moves half-way towards B's (0.4, 0.55),
// to (0.35, 0.55), and into the octant holding it.
TEST(QuadFront, ANewApexBetweenTwoBisectCornersMovesHalfWayToTheOtherEnd) {
  front_model m{shape::square, 0.25};
  start_front();
  vmesh_node_rec* Y = interior_node_at(0.05, 0.3);
  vmesh_node_rec* A = interior_node_at(0.3, 0.3);
  vmesh_node_rec* B = interior_node_at(0.4, 0.3);
  vmesh_node_rec* Z = interior_node_at(0.65, 0.3);
  front_edge(Y, A);
  vmesh_edge_rec* AB = front_edge(A, B);
  front_edge(B, Z);
  Y->front_count = 1, A->front_count = 2, B->front_count = 2, Z->front_count = 1;
  const auto raised = step_from(AB, A);
  EXPECT_EQ(raised.number, -1) << raised.text;
  EXPECT_TRUE(m.quads().empty());
  ASSERT_EQ(m.faces().size(), 1u);
  vmesh_face_rec* f = m.faces().front();
  EXPECT_LT(f->id, 0);
  EXPECT_EQ(vmesh_edge_sides(AB)->elem[0], f);
  ASSERT_EQ(f->node[0], A);
  ASSERT_EQ(f->node[1], B);
  vmesh_node_rec* N = f->node[2];
  EXPECT_NEAR(N->point[0], 0.35, 1e-9);
  EXPECT_NEAR(N->point[1], 0.55, 1e-9);
  EXPECT_NEAR(N->position->u, 0.35, 1e-9);
  EXPECT_NEAR(N->position->v, 0.55, 1e-9);
  ASSERT_NE(N->octant, nullptr);
  for (int j = 0; j < 2; ++j) {
    EXPECT_GE(N->point[j], N->octant->origin[j]);
    EXPECT_LE(N->point[j], N->octant->origin[j] + N->octant->size);
  }
  EXPECT_EQ(vmesh_get_front_count(N), 2);
}

// A front edge of the entity, 0.018 long, between two curve nodes of sizes 0.1 (A) and
// 0.3 (B): its triangle's new node 3 lies 0.15 above A, so the edge is the short side. The
// pair is too close below 0.05 of the summed sizes, 0.02 (the triangular front's 0.1 of
// the harmonic mean, 0.015, would pass it): the step warns and goes on.
TEST(QuadFront, TheEdgesOwnNodesAreTooCloseBelowAFifthOfTheirSummedSizes) {
  front_model m{shape::square, 0.25};
  start_front();
  vmesh_node_rec* on_curve = boundary_node_at(m, 0.25, 0.0);
  ASSERT_NE(on_curve, nullptr);
  ASSERT_EQ(on_curve->type, VMESH_CURVE);
  vmesh_node_rec* A = interior_node_at(0.4, 0.3);
  vmesh_node_rec* B = interior_node_at(0.418, 0.3);
  for (vmesh_node_rec* X : {A, B}) X->type = VMESH_CURVE, X->entity = on_curve->entity;
  A->size = 0.1f, B->size = 0.3f;
  vmesh_edge_rec* AB = front_edge(A, B);
  A->front_count = 1, B->front_count = 1;
  const int before = vmesh_run.warning_count;
  vmesh_run.warnings_off = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const auto raised = step_from(AB, A);
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  vmesh_run.warnings_off = 1;
  EXPECT_EQ(raised.number, -1) << raised.text;
  EXPECT_EQ(vmesh_run.warning_count, before + 1);
  EXPECT_NE(out.find("are too close to each other (temporary node numbers). Possible element quality degradation"),
            std::string::npos)
      << out;
  ASSERT_EQ(m.faces().size(), 1u);
  EXPECT_EQ(vmesh_edge_sides(AB)->elem[0], m.faces().front());
}

// A front edge from X = (0.2, 0.0866) to A at 120 degrees from the bottom edge closes A's
// corner (as with front count 3 above), X on the square's top curve. With the top curve
// declared coinciding with the bottom one (both on the boundary being meshed), X lies on
// the other side of a coinciding curve: the scan passes its edge, A's corner is straight,
// and the quad takes a new node above A instead, leaving X's edge open.
TEST(QuadFront, TheScanPassesANeighbourOnACoincidingCurve) {
  for (const bool coinciding : {false, true}) {
    SCOPED_TRACE(coinciding);
    bottom_edge_front front;
    const front_model& m = front.m;
    vmesh_node_rec *A = front.A, *B = front.B, *T = boundary_node_at(m, 0.5, 1.0);
    ASSERT_NE(T, nullptr);
    ASSERT_EQ(T->type, VMESH_CURVE);
    auto* bottom_curve = static_cast<vmesh_curve_rec*>(A->entity);
    auto* top_curve = static_cast<vmesh_curve_rec*>(T->entity);
    ASSERT_NE(bottom_curve, top_curve);
    vmesh_node_rec* X = interior_node_at(0.2, 0.1 * std::sqrt(0.75));
    X->type = VMESH_CURVE, X->entity = top_curve;
    vmesh_edge_rec* XA = front_edge(X, A);
    A->front_count = 3, X->front_count = 1;
    if (coinciding) {
      vmesh_add_item_to_head(&bottom_curve->coinciding, top_curve);
      vmesh_add_item_to_head(&top_curve->coinciding, bottom_curve);
      vmesh_get_mesh_entity(bottom_curve)->boundary_mark = 1;
      vmesh_get_mesh_entity(top_curve)->boundary_mark = 1;
    }
    vmesh_edge_rec* bottom = vmesh_find_edge(A, B);
    const auto raised = step_from(bottom, A);
    if (coinciding) {
      bottom_curve->coinciding = vmesh_destroy_list(bottom_curve->coinciding);
      top_curve->coinciding = vmesh_destroy_list(top_curve->coinciding);
      vmesh_get_mesh_entity(bottom_curve)->boundary_mark = 0;
      vmesh_get_mesh_entity(top_curve)->boundary_mark = 0;
    }
    EXPECT_EQ(raised.number, -1) << raised.text;
    ASSERT_EQ(m.quads().size(), 1u);
    vmesh_quad_rec* q = m.quads().front();
    EXPECT_EQ(vmesh_edge_sides(bottom)->elem[vmesh_front.side], q);
    EXPECT_EQ(has_node(q->node, 4, X), !coinciding);
    EXPECT_EQ(XA->open_sides, coinciding ? 1 : 0);
    if (coinciding) {
      EXPECT_NEAR(q->node[3]->point[0], 0.25, 1e-9);
      EXPECT_NEAR(q->node[3]->point[1], 0.25, 1e-9);
    }
  }
}

// A front edge of the entity between two boundary nodes moved inside, 5e-6 apart, below a
// model tolerance of 1e-5, on no curve edge: the pair is too close and the run ends with
// the message of their owners: two vertices, a vertex and a curve (the vertex named
// first, whichever end it is), two curves; the owners' ids and the surface's.
TEST(QuadFront, TwoBoundaryNodesNearerThanTheToleranceEndTheRunByTheirOwners) {
  struct owner {
    double x, y;  // the boundary node whose owner the end takes
  };
  const struct {
    const char* what;
    owner a, b;
    int number;
    const char* text;  // with the first and second owner ids
  } cases[] = {{"two vertices", {0, 0}, {1, 0}, 3556, "Vertices %d and %d on surface"},
               {"vertex and curve", {0, 0}, {0.25, 0}, 3559, "Vertex %d and curve %d on surface"},
               {"curve and vertex", {0.25, 0}, {0, 0}, 3559, "Vertex %d and curve %d on surface"},
               {"two curves", {0.25, 0}, {0, 0.25}, 3562, "Curves %d and %d on surface"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    front_model m{shape::square, 0.25};
    start_front();
    vmesh_node_rec *Oa = boundary_node_at(m, c.a.x, c.a.y), *Ob = boundary_node_at(m, c.b.x, c.b.y);
    ASSERT_TRUE(Oa != nullptr && Ob != nullptr);
    vmesh_node_rec* A = interior_node_at(0.4, 0.3);
    vmesh_node_rec* B = interior_node_at(0.4 + 5e-6, 0.3);
    A->type = Oa->type, A->entity = Oa->entity;
    B->type = Ob->type, B->entity = Ob->entity;
    vmesh_edge_rec* AB = front_edge(A, B);
    A->front_count = 1, B->front_count = 1;
    const double eps = vmesh_model.eps;
    vmesh_model.eps = 1e-5;
    const auto raised = step_from(AB, A);
    vmesh_model.eps = eps;
    EXPECT_EQ(raised.number, c.number) << raised.text;
    const int ida = *static_cast<const int32_t*>(Oa->entity), idb = *static_cast<const int32_t*>(Ob->entity);
    const bool vertex_second = Ob->type == VMESH_VERTEX && Oa->type != VMESH_VERTEX;
    char want[96];
    std::snprintf(want, sizeof want, c.text, vertex_second ? idb : ida, vertex_second ? ida : idb);
    EXPECT_NE(raised.text.find(want), std::string::npos) << want << " in " << raised.text;
  }
}

}  // namespace

// ---- a sheet folded next to a collapsed side ----

// The quarter cylinder's net bent into a thin fold: its bottom row a spike from
// (0.5, 0.1, 0) up to y = 0.9 and back to (0.6, 0.1, 0), its top row collapsed into the
// apex (0.55, 0.5, 1). The two halves u < 0.5 and u > 0.5 face opposite ways.
void fold_into_a_collapsed_spike(vmesh_surface_rec* s) {
  const double bottom[3][3] = {{0.5, 0.1, 0.0}, {0.5, 0.9, 0.0}, {0.6, 0.1, 0.0}};
  const int nu = s->ctrl_count_u;
  ASSERT_EQ(nu, 3);
  ASSERT_EQ(s->ctrl_count_v, 2);
  for (int i = 0; i < nu; ++i) {
    vmesh_ctrl_point_rec* b = s->ctrl_net[i];
    vmesh_ctrl_point_rec* t = s->ctrl_net[nu + i];
    b->x = bottom[i][0], b->y = bottom[i][1], b->z = bottom[i][2];
    t->x = 0.55, t->y = 0.5, t->z = 1.0;
  }
}

// A node of the entity on the surface at (u, v), its normal the tangents' cross product.
vmesh_node_rec* surface_node_at(const vmesh_surface_rec* s, double u, double v, int singular = 0) {
  double P[3], Su[3], Sv[3], n[3] = {0, 0, 0};
  vmesh_get_surface_first_derivatives(s, u, v, P, Su, Sv);
  const double uv[2] = {u, v};
  vmesh_node_rec* X = vmesh_create_node(P, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
  vmesh_position_rec* r = vmesh_new_position(X);
  r->u = u, r->v = v, r->flag = singular;
  double Tu[3], Tv[3];
  if (vmesh_get_surface_u_tangent(s, u, v, Tu) > 0.0 && vmesh_get_surface_v_tangent(s, u, v, Tv) > 0.0) {
    n[0] = Tu[1] * Tv[2] - Tu[2] * Tv[1], n[1] = Tu[2] * Tv[0] - Tu[0] * Tv[2], n[2] = Tu[0] * Tv[1] - Tu[1] * Tv[0];
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& y : n) y /= l;
  }
  for (int j = 0; j < 3; ++j) r->du[j] = Su[j], r->dv[j] = Sv[j], r->n[j] = n[j];
  X->size = 0.25f;
  vmesh_link_node_octant(X);
  return X;
}

// On the fold, the front edge A-B (u = 0.1 and 0.2 at v = 0.5) has two front neighbours
// at A: X at exactly 270 degrees (A - 0.1 left normal) and the apex P, a singular node.
// The apex taken with its parameters (0.95, 1) is on the other half: its normal, taken 5 %
// of the way towards A, opposes A's, so it is no neighbour and the 270-degree corner at A
// postpones the edge. With the parameters (0.05, 1) of A's own half, or when it is not
// marked singular, the apex is A's neighbour and the edge is not postponed.
TEST(QuadFront, ASingularNeighbourOnTheOtherSheetOfAFoldIsPassed) {
  struct {
    const char* name;
    double u;
    int singular;
    bool postponed;
  } cases[] = {{"apex at u = 0.95, singular", 0.95, 1, true},
               {"apex at u = 0.05, singular", 0.05, 1, false},
               {"apex at u = 0.95, not singular", 0.95, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    front_model m(shape::quarter_cylinder, 0.25);
    start_front();
    vmesh_quad_front = vmesh_quad_front_state_rec{};
    vmesh_surface_rec* s = m.surface();
    fold_into_a_collapsed_spike(s);
    vmesh_node_rec* A = surface_node_at(s, 0.1, 0.5);
    vmesh_node_rec* B = surface_node_at(s, 0.2, 0.5);
    vmesh_node_rec* P = surface_node_at(s, c.u, 1.0, c.singular);
    const double* nA = A->position->n;
    double e[3], left[3];
    for (int j = 0; j < 3; ++j) e[j] = B->point[j] - A->point[j];
    left[0] = nA[1] * e[2] - nA[2] * e[1], left[1] = nA[2] * e[0] - nA[0] * e[2], left[2] = nA[0] * e[1] - nA[1] * e[0];
    const double l = std::sqrt(left[0] * left[0] + left[1] * left[1] + left[2] * left[2]);
    double Xp[3];
    for (int j = 0; j < 3; ++j) Xp[j] = A->point[j] - 0.1 * left[j] / l;
    const double Xuv[2] = {0.1, 0.45};
    vmesh_node_rec* X = vmesh_create_node(Xp, Xuv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
    vmesh_position_rec* rx = vmesh_new_position(X);
    rx->u = Xuv[0], rx->v = Xuv[1];
    for (int j = 0; j < 3; ++j) rx->n[j] = nA[j];
    X->size = 0.25f;
    // The apex lies on A's side of the edge, ahead of the 270-degree corner.
    double w[3];
    for (int j = 0; j < 3; ++j) w[j] = P->point[j] - A->point[j];
    ASSERT_GT(w[0] * left[0] + w[1] * left[1] + w[2] * left[2], 0.0);
    front_edge(X, A);
    front_edge(A, P);
    vmesh_edge_rec* AB = front_edge(A, B);
    A->front_count = 3;
    int result = 0;
    vmesh_front.side = 0;
    void* item = &AB;
    const zk_test::Raised raised = zk_test::vmesh_raised([&] { result = vmesh_generate_quad(item, nullptr); });
    if (c.postponed) {
      EXPECT_EQ(raised.number, -1) << raised.text;
      EXPECT_EQ(result, VMESH_POSTPONED);
      EXPECT_EQ(AB->open_sides, 1 + VMESH_POSTPONED);
      EXPECT_EQ(vmesh_edge_sides(AB)->elem[0], nullptr);
    } else {
      EXPECT_NE(result, VMESH_POSTPONED);
      EXPECT_LT(AB->open_sides, VMESH_POSTPONED);
    }
  }
}

// On the fold, the front edge A-B (u = 0.1 and 0.2 at v = 0.5) has one front neighbour
// at A, the node P near the apex, at a close corner: the quad's node beside A is P
// itself. P at (0.9, 0.95) lies on the other half, its normal opposing A's: the sizes are
// too coarse for the fold and the run ends with the too-coarse-mesh message at P. P at
// (0.1, 0.95), on A's half, is taken without it.
TEST(QuadFront, ANodeOfTheQuadWhoseNormalOpposesTheEdgesEndsTheRunAsTooCoarse) {
  for (const double u : {0.9, 0.1}) {
    SCOPED_TRACE(u);
    front_model m(shape::quarter_cylinder, 0.25);
    start_front();
    vmesh_quad_front = vmesh_quad_front_state_rec{};
    vmesh_surface_rec* s = m.surface();
    fold_into_a_collapsed_spike(s);
    vmesh_node_rec* A = surface_node_at(s, 0.1, 0.5);
    vmesh_node_rec* B = surface_node_at(s, 0.2, 0.5);
    vmesh_node_rec* P = surface_node_at(s, u, 0.95);
    const double *nA = A->position->n, *nP = P->position->n;
    const double d = nA[0] * nP[0] + nA[1] * nP[1] + nA[2] * nP[2];
    ASSERT_EQ(d <= -0.5, u > 0.5) << d;
    front_edge(P, A);
    vmesh_edge_rec* AB = front_edge(A, B);
    A->front_count = 2;
    vmesh_front.side = 0;
    void* item = &AB;
    const zk_test::Raised raised = zk_test::vmesh_raised([&] { vmesh_generate_quad(item, nullptr); });
    if (u > 0.5) {
      EXPECT_EQ(raised.number, 3651);
      char at[96];
      std::snprintf(at, sizeof at, "Too coarse mesh required on surface 1 at x = %e, y = %e, z = %e", P->point[0],
                    P->point[1], P->point[2]);
      EXPECT_NE(raised.text.find(at), std::string::npos) << raised.text;
      EXPECT_TRUE(m.quads().empty());
    } else {
      EXPECT_NE(raised.number, 3651) << raised.text;
    }
  }
}

// On the square's bottom edge A (0.25, 0) - B (0.5, 0), the neighbourhood search of the
// third node, sought above A, takes the front node X (0.27, 0.23) of the top curve, which is
// declared coinciding with the left curve: the left curve is on the boundary and not
// marked for this edge, so the search gives up. The step leaves the edge on the front as
// it was, for a later step to take, instead of closing it; without the declaration X is
// the quad's node.
TEST(QuadFront, AThirdNodeSearchThatGivesUpLeavesTheEdgeOpen) {
  for (const bool coinciding : {true, false}) {
    SCOPED_TRACE(coinciding);
    bottom_edge_front front;
    const front_model& m = front.m;
    vmesh_quad_front = vmesh_quad_front_state_rec{};
    vmesh_node_rec *A = front.A, *B = front.B, *T = boundary_node_at(m, 0.5, 1.0), *L = boundary_node_at(m, 0.0, 0.5);
    ASSERT_TRUE(T != nullptr && L != nullptr);
    auto* top = static_cast<vmesh_curve_rec*>(T->entity);
    auto* left = static_cast<vmesh_curve_rec*>(L->entity);
    ASSERT_NE(top, left);
    vmesh_node_rec* X = interior_node_at(0.27, 0.23);
    vmesh_node_rec* Y = interior_node_at(0.27, 0.6);
    front_edge(X, Y);
    X->front_count = 1, Y->front_count = 1;
    X->type = VMESH_CURVE, X->entity = top;
    if (coinciding) {
      vmesh_add_item_to_head(&top->coinciding, left);
      vmesh_add_item_to_head(&left->coinciding, top);
      vmesh_get_mesh_entity(left)->boundary_mark = 1;
      vmesh_get_mesh_entity(top)->boundary_mark = 1;
    }
    vmesh_edge_rec* AB = vmesh_find_edge(A, B);
    const int nodes = vmesh_current.nodes->count;
    const int open = AB->open_sides;
    const auto raised = step_from(AB, A);
    if (coinciding) {
      top->coinciding = vmesh_destroy_list(top->coinciding);
      left->coinciding = vmesh_destroy_list(left->coinciding);
      vmesh_get_mesh_entity(left)->boundary_mark = 0;
      vmesh_get_mesh_entity(top)->boundary_mark = 0;
    }
    EXPECT_EQ(raised.number, -1) << raised.text;
    if (coinciding) {
      EXPECT_TRUE(m.quads().empty());
      EXPECT_TRUE(m.faces().empty());
      EXPECT_EQ(AB->open_sides, open);
      EXPECT_EQ(vmesh_edge_sides(AB)->elem[vmesh_front.side], nullptr);
      EXPECT_EQ(vmesh_current.nodes->count, nodes);
    } else {
      ASSERT_EQ(m.quads().size(), 1u);
      EXPECT_TRUE(has_node(m.quads().front()->node, 4, X));
    }
  }
}
