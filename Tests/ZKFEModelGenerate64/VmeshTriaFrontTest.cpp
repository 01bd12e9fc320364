// The triangular front on a unit square, a planar L-shape with a hole and a quarter
// cylinder at a uniform size: the front closes, every triangle faces the surface's side,
// the triangles tile the domain exactly (areas in the parameter square and in space),
// edges are shared by two triangles inside and by one along the discretized curves,
// edge lengths follow the size field, and the quality measure of the mesh records stays
// high. Single steps on fronts built by hand: nodes too close, folds tolerated or not on a
// cylinder whose normals turn by 150 degrees, and an ideal point that stalls on a thin one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "VmeshRaised.h"
#include "VmeshSurfaceFrontShapes.h"
#include "ZKUtils/ZKStream.h"

namespace {

using vmesh_front_shapes::front_model;
using vmesh_front_shapes::shape;

struct front_case {
  shape kind;
  double size;
  double corner_size = 0.0;  // graded down to this at the first corner
  double min_angle = 20.0;   // degrees; a steep grading costs a few
};

void PrintTo(const front_case& c, std::ostream* os) {
  *os << vmesh_front_shapes::shape_name(c.kind) << " at size " << c.size;
  if (c.corner_size > 0.0) *os << " graded to " << c.corner_size;
}

class TriaFront : public ::testing::TestWithParam<front_case> {};

double face_area_uv(const vmesh_face_rec* f) {
  const vmesh_position_rec *a = f->node[0]->position, *b = f->node[1]->position, *c = f->node[2]->position;
  return 0.5 * ((b->u - a->u) * (c->v - a->v) - (c->u - a->u) * (b->v - a->v));
}

double length(const vmesh_node_rec* a, const vmesh_node_rec* b) {
  return std::sqrt((a->point[0] - b->point[0]) * (a->point[0] - b->point[0]) +
                   (a->point[1] - b->point[1]) * (a->point[1] - b->point[1]) +
                   (a->point[2] - b->point[2]) * (a->point[2] - b->point[2]));
}

using directed_sides = std::map<std::pair<const vmesh_node_rec*, const vmesh_node_rec*>, int>;

// The checks every mesh of the front must pass; returns the directed node pairs of the
// triangles' sides.
directed_sides expect_valid_mesh(const front_model& m) {
  const shape kind = m.kind();
  const auto faces = m.faces();
  EXPECT_FALSE(faces.empty());

  // The front is closed: no open side on any edge, no open count on any node.
  for (vmesh_edge_rec* e : m.entity_edges()) {
    EXPECT_EQ(e->open_sides, 0) << "edge " << e->id;
    EXPECT_GT(e->id, 0) << "suspended edge left";
  }
  for (vmesh_edge_rec* e : m.boundary_edges()) EXPECT_EQ(e->open_sides, 0) << "curve edge " << e->id;
  for (vmesh_node_rec* n : m.entity_nodes()) EXPECT_EQ(vmesh_get_front_count(n), 0) << "node " << n->id;

  // Orientation and tiling: the signed areas in the parameter square add up to the
  // square's 1 (the boundary maps onto its border), all of them positive; in space the
  // planar domains are matched to round-off, the cylinder to its chordal error.
  double area_uv = 0.0, area = 0.0;
  for (vmesh_face_rec* f : faces) {
    const double a = face_area_uv(f);
    EXPECT_GT(a, 0.0) << "face " << f->id << " inverted in the parameters";
    area_uv += a;
    double n[3], s[3], G[3];
    for (int j = 0; j < 3; ++j) G[j] = (f->node[0]->point[j] + f->node[1]->point[j] + f->node[2]->point[j]) / 3.0;
    vmesh_get_face_normal(f, n);
    m.normal_at(G, s);
    EXPECT_GT(n[0] * s[0] + n[1] * s[1] + n[2] * s[2], 0.9) << "face " << f->id << " against the surface";
    area += vmesh_get_face_area(f);
  }
  const double exact = vmesh_front_shapes::domain_area(kind);
  if (vmesh_front_shapes::is_patch(kind)) {
    // The patch's parameters are its frame's, 4 x 4 in space.
    EXPECT_NEAR(area_uv * 16.0, exact, 1e-12 * exact);
  } else {
    EXPECT_NEAR(area_uv, 1.0, 1e-12);
  }
  if (vmesh_front_shapes::is_cylinder(kind)) {
    // A chord of length h under an arc of radius R loses about h^2 / (12 R^2) of the area.
    const double loss = m.size() * m.size() / (12.0 * vmesh_front_shapes::kRadius * vmesh_front_shapes::kRadius);
    EXPECT_LT(area, exact);
    EXPECT_GT(area, exact * (1.0 - 2.0 * loss));
  } else {
    EXPECT_NEAR(area, exact, 1e-12 * exact);
  }

  // Conformity: every node pair of the triangles is used once in each direction inside,
  // once along the boundary, and the boundary pairs are exactly the curve edges.
  directed_sides directed;
  for (vmesh_face_rec* f : faces)
    for (int k = 0; k < 3; ++k) ++directed[{f->node[k], f->node[(k + 1) % 3]}];
  std::set<std::pair<const vmesh_node_rec*, const vmesh_node_rec*>> boundary, curves;
  for (const auto& [pair, count] : directed) {
    EXPECT_EQ(count, 1) << "a side used twice in one direction";
    if (directed.count({pair.second, pair.first}) == 0) boundary.insert(std::minmax(pair.first, pair.second));
  }
  for (vmesh_edge_rec* e : m.boundary_edges()) curves.insert(std::minmax<const vmesh_node_rec*>(e->node[0], e->node[1]));
  EXPECT_EQ(boundary, curves);
  // A curve fixed inside is met from both of its sides.
  for (vmesh_edge_rec* e : m.inner_edges()) {
    EXPECT_EQ(directed.count({e->node[0], e->node[1]}), 1u) << "inner curve edge " << e->id;
    EXPECT_EQ(directed.count({e->node[1], e->node[0]}), 1u) << "inner curve edge " << e->id;
  }
  return directed;
}

TEST_P(TriaFront, TilesTheDomainWithWellShapedTrianglesOfTheRequiredSize) {
  const front_case c = GetParam();
  front_model m(c.kind, c.size, c.corner_size);
  m.run();
  const directed_sides directed = expect_valid_mesh(m);

  // Sizes: each edge inside against the size the octree asks for at its ends (their
  // harmonic mean, as the front takes it). An existing node is taken within a quarter of
  // the sizes of the ideal point, and a neighbour's sides are accepted up to 1.75 times
  // the size, so single edges stray that far; on average they keep to it within 10 %.
  double sum = 0.0, shortest = 1e30, longest = 0.0, ratio_sum = 0.0;
  double least = 1e30, most = 0.0;
  int count = 0;
  for (const auto& [pair, n] : directed) {
    if (pair.first > pair.second || directed.count({pair.second, pair.first}) == 0) continue;
    const double l = length(pair.first, pair.second);
    const double sa = pair.first->size, sb = pair.second->size, N = 2.0 * sa * sb / (sa + sb);
    sum += l, ratio_sum += l / N, ++count;
    shortest = std::min(shortest, l), longest = std::max(longest, l);
    least = std::min(least, l / N), most = std::max(most, l / N);
  }
  ASSERT_GT(count, 0);
  const double mean = sum / count;
  EXPECT_NEAR(ratio_sum / count, 1.0, 0.1);
  EXPECT_GT(least, 0.4);
  EXPECT_LT(most, 1.75);

  // Quality: the mesh records' triangle measure (1 for the equilateral triangle), before any
  // smoothing.
  const vmesh_front_shapes::figures_rec q = vmesh_front_shapes::front_figures(m);
  RecordProperty("triangles", q.triangles);
  RecordProperty("min_quality", std::to_string(q.min_quality));
  RecordProperty("mean_quality", std::to_string(q.mean_quality));
  std::printf("%s, size %g: %d triangles, quality min %.3f mean %.3f, angles %.1f..%.1f, edges %.3f..%.3f mean %.3f (%.2f..%.2f of the size)\n",
              vmesh_front_shapes::shape_name(c.kind), c.size, q.triangles, q.min_quality, q.mean_quality, q.min_angle,
              q.max_angle, shortest, longest, mean, least, most);
  EXPECT_GT(q.min_quality, 0.5);
  EXPECT_GT(q.mean_quality, 0.9);
  EXPECT_GT(q.min_angle, c.min_angle);
  EXPECT_LT(q.max_angle, 120.0);
}

std::string case_name(const ::testing::TestParamInfo<front_case>& info) {
  const char* names[] = {"UnitSquare",          "LShapeWithHole",       "QuarterCylinder", "SharpWedge",
                         "FixedCurveAndVertex", "QuarterCylinderShell", "WideCylinder"};
  return std::string(names[static_cast<int>(info.param.kind)]) + "Size" +
         std::to_string(std::lround(info.param.size * 1000.0)) +
         (info.param.corner_size > 0.0 ? "Graded" + std::to_string(std::lround(info.param.corner_size * 1000.0)) : "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriaFront,
                         ::testing::Values(front_case{shape::square, 0.1}, front_case{shape::square, 0.037},
                                           front_case{shape::square, 0.1, 0.02, 15.0},
                                           front_case{shape::l_shape_with_hole, 0.2},
                                           front_case{shape::l_shape_with_hole, 0.031},
                                           front_case{shape::fixed_inside, 0.1},
                                           front_case{shape::quarter_cylinder, 0.1},
                                           front_case{shape::quarter_cylinder, 0.25},
                                           front_case{shape::cylinder_shell, 0.1},
                                           front_case{shape::quarter_cylinder, 0.25, 0.05, 15.0}),
                         case_name);


// Every shape over a range of sizes, uniform and graded towards a corner: the fronts
// differ from case to case, the meshes are valid in all of them.
TEST(TriaFrontRange, EveryShapeIsTiledAtEverySize) {
  const shape shapes[] = {shape::square,      shape::l_shape_with_hole, shape::quarter_cylinder,
                          shape::sharp_wedge, shape::fixed_inside,      shape::cylinder_shell};
  for (shape kind : shapes)
    for (double size : {0.05, 0.08, 0.13, 0.21, 0.34})
      for (double grading : {0.0, 0.3}) {
        SCOPED_TRACE(std::string(vmesh_front_shapes::shape_name(kind)) + " at size " + std::to_string(size) +
                     " graded to " + std::to_string(grading * size));
        const zk_test::Raised r = zk_test::vmesh_raised([&] {
          front_model m(kind, size, grading * size);
          m.run();
          expect_valid_mesh(m);
        });
        EXPECT_EQ(r.number, -1) << r.text;
      }
}

// With one octant for the whole square every search meets more candidates than its
// fixed array holds: they move to the heap, with a warning, and the mesh is the same.
TEST(TriaFrontCrowded, CrowdedNeighbourhoodMovesToTheHeap) {
  int refined_faces = 0;
  {
    front_model m(shape::square, 0.1);
    m.run();
    refined_faces = static_cast<int>(m.faces().size());
    EXPECT_EQ(vmesh_run.warning_count, 0);
  }
  front_model m(shape::square, 0.1, 0.0, false);
  m.run();
  expect_valid_mesh(m);
  EXPECT_GT(vmesh_run.warning_count, 0) << "warning 3681";
  EXPECT_EQ(static_cast<int>(m.faces().size()), refined_faces);
}

// The vertex fixed inside a patch becomes a node of the mesh: the front reaches it
// although no front edge starts there.
TEST(TriaFrontFixed, IsolatedVertexIsANodeOfTheMesh) {
  front_model m(shape::fixed_inside, 0.1);
  m.run();
  const vmesh_node_rec* lone = m.inner_vertices().back()->node;
  int faces = 0;
  for (vmesh_face_rec* f : m.faces())
    for (const vmesh_node_rec* n : f->node) faces += n == lone ? 1 : 0;
  EXPECT_GE(faces, 3);
  EXPECT_EQ(vmesh_get_front_count(lone), 0);
}

// A front node on the line of a front edge, within the edge and the model tolerance of
// it, is a node the edge cannot be closed with: the run ends with 3568 (patch: 3569).
TEST(TriaFrontFixed, NodeOnAnEdgeEndsTheRun) {
  front_model m(shape::fixed_inside, 0.5);
  const double P[3] = {0.25, 0.0, 0.0}, uv[2] = {0.1875, 0.125};  // the patch frame spans 4 from -0.5
  vmesh_node_rec* n = vmesh_create_node(P, uv, VMESH_PATCH, vmesh_current.entity, vmesh_current.nodes);
  vmesh_position_rec* r = vmesh_new_position(n);
  r->u = uv[0], r->v = uv[1], r->n[2] = 1.0;
  n->front_count = VMESH_ISOLATED_NODE;
  const zk_test::Raised raised = zk_test::vmesh_raised([&] { m.run(); });
  EXPECT_EQ(raised.number, 3569) << raised.text;
}

// An open edge of the surface itself between two vertices closer than the model
// tolerance (1e-14 times the largest coordinate of the octree box, 1.1 here) cannot be
// closed: the step stops with 3556 naming both vertices; 1e-9 apart it gives warning 8090
// and makes its face. A mesher input never gets there: the neighbourhood search refuses
// every front node within the tolerance of an edge's end first (3565), and only such a
// node could have made the edge. So the edge is made by hand in the square's middle.
TEST(TriaFrontClose, AnEdgeBetweenTwoVerticesWithinTheToleranceEndsTheStep) {
  const struct {
    double gap;
    int number;  // -1: none
  } cases[] = {{5e-15, 3556}, {1e-9, -1}};
  for (const auto& c : cases) {
    front_model m(shape::square, 0.1);
    vmesh_node_rec* ends[2] = {};
    const double x[2] = {0.5, 0.5 + c.gap};
    for (int k = 0; k < 2; ++k) {
      vmesh_vertex_rec* v = vmesh_create_vertex(90 + k);
      vmesh_register_entity(VMESH_VERTEX, v);
      const double P[3] = {x[k], 0.5, 0.0};
      v->own_point.x = P[0], v->own_point.y = P[1];
      ends[k] = vmesh_create_node(P, nullptr, VMESH_VERTEX, v, nullptr);
      vmesh_position_rec* r = vmesh_new_position(ends[k]);
      r->u = P[0], r->v = P[1], r->n[2] = 1.0;
      r->du[0] = 1.0, r->dv[1] = 1.0;
    }
    vmesh_edge_rec* e = vmesh_create_edge(ends[0], ends[1], VMESH_SURFACE, vmesh_current.entity, vmesh_current.edges);
    vmesh_init_front_edge(e, 1, 0);
    const int warnings = vmesh_run.warning_count;
    vmesh_front.side = 0;
    const zk_test::Raised raised = zk_test::vmesh_raised([&] { vmesh_generate_face(&e, nullptr); });
    EXPECT_EQ(raised.number, c.number) << c.gap << " " << raised.text;
    if (c.number > 0) {
      EXPECT_NE(raised.text.find("Vertices 90 and 91 on surface 1 are too close to each other"), std::string::npos)
          << raised.text;
    } else {
      EXPECT_EQ(vmesh_run.warning_count, warnings + 1) << "warning 8090";
      EXPECT_NE(vmesh_edge_sides(e)->elem[0], nullptr) << "the face is made";
    }
  }
}

// The current edge runs from vertex 90 at (0.5, 0.5) to vertex 92 at (0.6, 0.5); its ideal
// point lies at 60 degrees from 90 (height 0.0866 over the mid-point), and vertex 91 sits
// in that direction from 90, joined to it by an open edge of the surface, so 91 is the
// neighbour node of 90. Closer than the model tolerance, the search refuses it before the
// closeness checks of the step could (3565 with the two temporary node numbers): this is
// why no chosen node ever reaches the step's 3556 within the tolerance of an end. 1e-9
// apart, 91 is taken, the step warns (8090) and the face closes the joint too.
TEST(TriaFrontClose, TheSearchRefusesANeighbourWithinTheToleranceOfAnEnd) {
  const struct {
    double gap;
    int number;  // -1: none
  } cases[] = {{5e-15, 3565}, {1e-9, -1}};
  for (const auto& c : cases) {
    front_model m(shape::square, 0.1);
    const double angle = vmesh_front_shapes::kPi / 3.0;
    const double X[3][2] = {{0.5, 0.5}, {0.5 + c.gap * std::cos(angle), 0.5 + c.gap * std::sin(angle)}, {0.6, 0.5}};
    vmesh_node_rec* n[3] = {};
    for (int k = 0; k < 3; ++k) {
      vmesh_vertex_rec* v = vmesh_create_vertex(90 + k);
      vmesh_register_entity(VMESH_VERTEX, v);
      const double P[3] = {X[k][0], X[k][1], 0.0};
      v->own_point.x = P[0], v->own_point.y = P[1];
      n[k] = vmesh_create_node(P, nullptr, VMESH_VERTEX, v, nullptr);
      vmesh_position_rec* r = vmesh_new_position(n[k]);
      r->u = P[0], r->v = P[1], r->n[2] = 1.0;
      r->du[0] = 1.0, r->dv[1] = 1.0;
    }
    vmesh_edge_rec* current = vmesh_create_edge(n[0], n[2], VMESH_SURFACE, vmesh_current.entity, vmesh_current.edges);
    vmesh_edge_rec* joint = vmesh_create_edge(n[1], n[0], VMESH_SURFACE, vmesh_current.entity, vmesh_current.edges);
    vmesh_init_front_edge(current, 1, 0);
    vmesh_init_front_edge(joint, 1, 0);
    const int warnings = vmesh_run.warning_count;
    vmesh_front.side = 0;
    const zk_test::Raised raised = zk_test::vmesh_raised([&] { vmesh_generate_face(&current, nullptr); });
    EXPECT_EQ(raised.number, c.number) << c.gap << " " << raised.text;
    if (c.number > 0) {
      const std::string nodes = "Nodes " + std::to_string(n[0]->id) + " and " + std::to_string(n[1]->id);
      EXPECT_NE(raised.text.find(nodes + " on surface 1 are too close to each other (temporary node numbers)"),
                std::string::npos)
          << raised.text;
    } else {
      EXPECT_EQ(vmesh_run.warning_count, warnings + 1) << "warning 8090";
      ASSERT_NE(vmesh_edge_sides(current)->elem[0], nullptr) << "the face is made";
      EXPECT_EQ(joint->open_sides, 0) << "the joint got the face as well";
    }
  }
}

// Where two boundary curves meet at 10 degrees the neighbouring front node closes the
// corner with one triangle, however the sizes compare with the width there. Graded
// towards the corner, new sides there cross other parts of the front, which are advanced
// first (nested twice at size 0.115).
TEST(TriaFrontCorner, SharpCornerIsClosedByOneTriangle) {
  const struct {
    double size, corner_size;
  } cases[] = {{0.1, 0.0}, {0.3, 0.0}, {0.115, 0.0345}, {0.146, 0.0438}};
  for (const auto& [size, corner_size] : cases) {
    front_model m(shape::sharp_wedge, size, corner_size);
    m.run();
    expect_valid_mesh(m);
    int at_tip = 0;
    for (vmesh_face_rec* f : m.faces())
      for (const vmesh_node_rec* n : f->node)
        if (n->type == VMESH_VERTEX && n->point[0] == 0.0 && n->point[1] == 0.0) ++at_tip;
    EXPECT_EQ(at_tip, 1) << "size " << size;
  }
}

// The greater neighbourhood on a square patch: the front edge A (0.2, 0.2) - B (0.5, 0.2),
// its ideal point P (0.35, 0.46) and B's neighbour Y (0.55, 0.48), a front node with two
// edges whose edge to B bounds an element behind the front (the face (B, Z, Y), Z (0.8,
// 0.3), or the quad (B, Z, V, Y)). The triangular front moves Y onto the circle through B,
// Y and Z, the quad front half-way to P, unless Y's edge to B touches the patch's iso
// grid: for the triangular front a grid quad on that edge or a grid face first in its
// face list, for the quad front a grid element in its slot 1. Grid elements elsewhere on
// the patch, and the fronts' own elements, do not hold Y back.
TEST(TriaFrontGreaterNeighbourhood, NeighbourIsMovedUnlessItsEdgeTouchesTheIsoGrid) {
  struct Case {
    const char* what;
    bool quad_front;
    int iso_quads, iso_faces;
    bool quad_behind;  // the element behind the edge is a quad (else a face)
    int mark;          // that element's iso type
    bool quad_on_edge;  // a grid quad in the edge's quad list besides
    bool moved;
  };
  const Case cases[] = {
      {"no iso grid", false, 0, 0, false, 0, false, true},
      {"grid quads elsewhere", false, 3, 0, false, 0, false, true},
      {"grid faces elsewhere", false, 0, 2, false, 0, false, true},
      {"a grid quad on the edge", false, 3, 0, false, 0, true, false},
      {"a grid face behind the edge", false, 0, 2, false, 1, false, false},
      {"a grid face, the patch holding no grid faces", false, 3, 0, false, 1, false, true},
      {"quad front: its own quad behind, grid quads elsewhere", true, 3, 0, true, 0, false, true},
      {"quad front: a grid quad behind", true, 3, 0, true, 1, false, false},
      {"quad front: its own face behind, grid faces elsewhere", true, 0, 2, false, 0, false, true},
      {"quad front: a grid face behind", true, 0, 2, false, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    front_model m(shape::fixed_inside, 0.5);
    auto node = [&](double x, double y) {
      const double X[3] = {x, y, 0.0}, uv[2] = {(x + 0.5) / 4.0, (y + 0.5) / 4.0};
      vmesh_node_rec* n = vmesh_create_node(X, uv, vmesh_current.type, vmesh_current.entity, nullptr);
      vmesh_position_rec* r = vmesh_new_position(n);
      r->u = uv[0], r->v = uv[1], r->n[2] = 1.0, r->du[0] = 4.0, r->dv[1] = 4.0;
      return n;
    };
    auto edge = [&](vmesh_node_rec* a, vmesh_node_rec* b) {
      vmesh_edge_rec* e = vmesh_create_edge(a, b, vmesh_current.type, vmesh_current.entity, nullptr);
      vmesh_new_side_pair(e);
      return e;
    };
    vmesh_node_rec *A = node(0.2, 0.2), *B = node(0.5, 0.2), *Y = node(0.55, 0.48), *Z = node(0.8, 0.3);
    vmesh_node_rec *W = node(0.45, 0.7), *V = node(0.75, 0.6);
    vmesh_edge_rec* AB = edge(A, B);
    vmesh_edge_rec* BY = edge(B, Y);
    edge(Y, W);
    if (c.quad_behind) {
      vmesh_quad_rec* q = vmesh_create_quad(B, Z, V, Y, vmesh_current.type, vmesh_current.entity, nullptr);
      q->mark = static_cast<int16_t>(c.mark);
      vmesh_add_item_to_head(vmesh_edge_quad_list(BY), q);
      vmesh_edge_sides(BY)->elem[1] = q;
    } else {
      vmesh_face_rec* f =
          vmesh_create_face(B, Z, Y, vmesh_current.type, vmesh_current.entity, nullptr, nullptr);
      f->mark = static_cast<int16_t>(c.mark);
      if (c.quad_front) f->id = -f->id;  // the quad front's faces
      vmesh_link_edge_face(BY, f);
      vmesh_edge_sides(BY)->elem[1] = f;
    }
    if (c.quad_on_edge) {
      vmesh_quad_rec* q = vmesh_create_quad(B, V, W, Y, vmesh_current.type, vmesh_current.entity, nullptr);
      q->mark = 1;
      vmesh_add_item_to_head(vmesh_edge_quad_list(BY), q);
    }
    vmesh_current.iso_quads = c.iso_quads;
    vmesh_current.iso_faces = c.iso_faces;

    vmesh_front = vmesh_surface_front_rec{};
    vmesh_quad_front = vmesh_quad_front_state_rec{};
    vmesh_front.quad = c.quad_front ? 1 : 0;
    vmesh_front.edge = AB, vmesh_front.A = A, vmesh_front.B = B;
    for (int j = 0; j < 3; ++j) vmesh_front.a[j] = A->point[j], vmesh_front.b[j] = B->point[j];
    vmesh_front.sA = vmesh_front.sB = 0.3, vmesh_front.N = 0.3, vmesh_front.L = 0.3;
    vmesh_front.e[0] = 1.0, vmesh_front.n[2] = 1.0;
    const double P[3] = {0.35, 0.46, 0.0}, nP[3] = {0, 0, 1}, Pu[3] = {4, 0, 0}, Pv[3] = {0, 4, 0};
    const double uv[2] = {(P[0] + 0.5) / 4.0, (P[1] + 0.5) / 4.0}, e[3] = {1, 0, 0}, d[3] = {0, 1, 0},
                 normal[3] = {0, 0, 1};
    const double dYA = std::hypot(0.35, 0.28), dYB = std::hypot(0.05, 0.28);
    vmesh_front_candidate records[] = {{Y, 0.2, 1.0, dYA, dYB}};
    const double Y0[3] = {Y->point[0], Y->point[1], Y->point[2]};
    vmesh_node_rec* found = nullptr;
    const zk_test::Raised r = zk_test::vmesh_raised([&] {
      found = vmesh_search_greater_neighbourhood(nullptr, BY, nullptr, Y, P, nP, Pu, Pv, uv, e, d, normal, records,
                                                 nullptr, &records[0], -1.0, 0.0, 0.5, 1, 0);
    });
    ASSERT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(found, Y);
    const double moved = std::hypot(Y->point[0] - Y0[0], Y->point[1] - Y0[1]);
    if (!c.moved) {
      EXPECT_EQ(moved, 0.0);
      EXPECT_DOUBLE_EQ(vmesh_front.dSB, dYB);
      EXPECT_EQ(vmesh_quad_front.corner[1], 0);
      vmesh_front.quad = 0;
      continue;
    }
    EXPECT_GT(moved, 0.05);
    if (c.quad_front) {
      EXPECT_NEAR(Y->point[0], 0.5 * (P[0] + Y0[0]), 1e-6);
      EXPECT_NEAR(Y->point[1], 0.5 * (P[1] + Y0[1]), 1e-6);
      EXPECT_EQ(vmesh_quad_front.corner[1], 1);
      vmesh_front.quad = 0;
      continue;
    }
    // On the circle through B, the old Y and Z: centre (cx, cy) equidistant from the three.
    const double bx = B->point[0], by = B->point[1], zx = Z->point[0], zy = Z->point[1];
    const double D = 2.0 * (bx * (Y0[1] - zy) + Y0[0] * (zy - by) + zx * (by - Y0[1]));
    const double b2 = bx * bx + by * by, y2 = Y0[0] * Y0[0] + Y0[1] * Y0[1], z2 = zx * zx + zy * zy;
    const double cx = (b2 * (Y0[1] - zy) + y2 * (zy - by) + z2 * (by - Y0[1])) / D;
    const double cy = (b2 * (zx - Y0[0]) + y2 * (bx - zx) + z2 * (Y0[0] - bx)) / D;
    EXPECT_NEAR(std::hypot(Y->point[0] - cx, Y->point[1] - cy), std::hypot(bx - cx, by - cy), 1e-6);
    EXPECT_NEAR(Y->point[2], 0.0, 1e-9);
    // Its parameters and the candidate data follow the new place.
    EXPECT_NEAR(Y->position->u, (Y->point[0] + 0.5) / 4.0, 1e-6);
    EXPECT_NEAR(Y->position->v, (Y->point[1] + 0.5) / 4.0, 1e-6);
    EXPECT_NEAR(vmesh_front.dSB, std::hypot(Y->point[0] - bx, Y->point[1] - by), 1e-12);
  }
  vmesh_front = vmesh_surface_front_rec{};
  vmesh_quad_front = vmesh_quad_front_state_rec{};
}

// An interior front edge A = (0.35, 0.5), B = (0.65, 0.5), longer than the size 0.25,
// with the flat triangle (B, A, X), X = (0.5, 0.45), beyond it (cosine -0.8 at X): the new
// node S above the edge makes the pair the worse way round, so the faces swap the edge.
// The new face becomes (A, X, S), the one beyond (X, B, S), the edge joins X and S with
// them in its slots 0 and 1, A-X lists the new face instead, and the new front edges A-S
// and S-B carry the face on their side in slot 1. On an entity that holds iso-grid faces,
// an iso-grid face beyond (its property set) is not swapped.
TEST(TriaFrontSwap, AFlatFaceBeyondTheEdgeSwapsOntoTheNewNodeUnlessItIsAnIsoGridFace) {
  for (const bool iso : {false, true}) {
    SCOPED_TRACE(iso ? "iso-grid face beyond" : "free face beyond");
    front_model m(shape::square, 0.25);
    vmesh_front = vmesh_surface_front_rec{};
    for (int j = 0; j < 3; ++j) vmesh_front.n[j] = vmesh_current.normal[j];
    auto node_at = [](double x, double y) {
      const double P[3] = {x, y, 0.0}, uv[2] = {x, y};
      vmesh_node_rec* n = vmesh_create_node(P, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
      vmesh_position_rec* r = vmesh_new_position(n);
      r->u = x, r->v = y, r->n[2] = 1.0, r->du[0] = 1.0, r->dv[1] = 1.0;
      n->size = 0.25f;
      vmesh_link_node_octant(n);
      return n;
    };
    vmesh_node_rec *A = node_at(0.35, 0.5), *B = node_at(0.65, 0.5), *X = node_at(0.5, 0.45);
    vmesh_face_rec* beyond = vmesh_create_face(B, A, X, vmesh_current.type, vmesh_current.entity, vmesh_current.faces,
                                               nullptr);
    auto edge = [&](vmesh_node_rec* a, vmesh_node_rec* b, int open, int slot) {
      vmesh_edge_rec* e = vmesh_create_edge(a, b, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
      vmesh_new_side_pair(e)->elem[slot] = beyond;
      e->open_sides = static_cast<int16_t>(open);
      vmesh_link_edge_face(e, beyond);
      return e;
    };
    vmesh_edge_rec* AB = edge(A, B, 1, 1);
    vmesh_edge_rec* AX = edge(A, X, 0, 1);
    edge(X, B, 0, 1);
    A->front_count = 1, B->front_count = 1, X->front_count = 0;
    if (iso) vmesh_current.iso_faces = 1, beyond->mark = 1;
    vmesh_front.side = 0;
    void* item = &AB;
    const zk_test::Raised raised = zk_test::vmesh_raised([&] { vmesh_generate_face(item, nullptr); });
    ASSERT_EQ(raised.number, -1) << raised.text;
    const std::vector<vmesh_face_rec*> faces = m.faces();
    ASSERT_EQ(faces.size(), 2u);
    vmesh_face_rec* made = faces[0] == beyond ? faces[1] : faces[0];
    vmesh_node_rec* S = made->node[2];
    EXPECT_EQ(S->type, vmesh_current.type) << "a new node";
    EXPECT_NEAR(S->point[0], 0.5, 1e-9);
    EXPECT_GT(S->point[1], 0.6);
    if (iso) {
      EXPECT_EQ(made->node[0], A);
      EXPECT_EQ(made->node[1], B);
      EXPECT_EQ(beyond->node[0], B);
      EXPECT_EQ(beyond->node[1], A);
      EXPECT_EQ(beyond->node[2], X);
      EXPECT_EQ(AB->node[0], A);
      EXPECT_EQ(AB->node[1], B);
      EXPECT_EQ(vmesh_edge_sides(AB)->elem[0], made);
      EXPECT_EQ(vmesh_edge_sides(AB)->elem[1], beyond);
      continue;
    }
    EXPECT_EQ(made->node[0], A);
    EXPECT_EQ(made->node[1], X);
    EXPECT_EQ(beyond->node[0], X);
    EXPECT_EQ(beyond->node[1], B);
    EXPECT_EQ(beyond->node[2], S);
    EXPECT_EQ(AB->node[0], X);
    EXPECT_EQ(AB->node[1], S);
    EXPECT_EQ(vmesh_edge_sides(AB)->elem[0], made);
    EXPECT_EQ(vmesh_edge_sides(AB)->elem[1], beyond);
    EXPECT_EQ(AB->open_sides, 0);
    EXPECT_EQ(vmesh_edge_sides(AX)->elem[1], made);
    bool lists_made = false, lists_beyond = false;
    for (vmesh_face_rec* g : vmesh_edge_faces(AX))
      lists_made = lists_made || g == made, lists_beyond = lists_beyond || g == beyond;
    EXPECT_TRUE(lists_made);
    EXPECT_FALSE(lists_beyond);
    vmesh_edge_rec* AS = vmesh_find_edge(A, S);
    vmesh_edge_rec* SB = vmesh_find_edge(S, B);
    ASSERT_NE(AS, nullptr);
    ASSERT_NE(SB, nullptr);
    EXPECT_EQ(AS->node[0], A);
    EXPECT_EQ(vmesh_edge_sides(AS)->elem[1], made);
    EXPECT_EQ(SB->node[0], S);
    EXPECT_EQ(vmesh_edge_sides(SB)->elem[1], beyond);
    EXPECT_EQ(AS->open_sides, 1);
    EXPECT_EQ(SB->open_sides, 1);
  }
}

// The front edge A = (0.35, 0.5), B = (0.6, 0.5) with the front node S at the apex of its
// equilateral triangle, joined to A by a suspended front edge S-A (negative id) and to B
// by the front edge B-S: the step closes the triangle A, B, S on both existing edges. S-A
// takes the face in slot 0 (interior) and gets its id back, B-S in slot 0 too; both are
// closed, and the front counts of A, B and S drop by 2 for each closed edge at them.
TEST(TriaFrontUpdate, ExistingSidesCloseOnTheFaceAndASuspendedOneGetsItsIdBack) {
  front_model m(shape::square, 0.25);
  vmesh_front = vmesh_surface_front_rec{};
  for (int j = 0; j < 3; ++j) vmesh_front.n[j] = vmesh_current.normal[j];
  auto node_at = [](double x, double y) {
    const double P[3] = {x, y, 0.0}, uv[2] = {x, y};
    vmesh_node_rec* n = vmesh_create_node(P, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
    vmesh_position_rec* r = vmesh_new_position(n);
    r->u = x, r->v = y, r->n[2] = 1.0, r->du[0] = 1.0, r->dv[1] = 1.0;
    n->size = 0.25f;
    vmesh_link_node_octant(n);
    return n;
  };
  vmesh_node_rec *A = node_at(0.35, 0.5), *B = node_at(0.6, 0.5), *S = node_at(0.475, 0.5 + 0.125 * std::sqrt(3.0));
  auto front_edge = [](vmesh_node_rec* a, vmesh_node_rec* b) {
    vmesh_edge_rec* e = vmesh_create_edge(a, b, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
    vmesh_new_side_pair(e);
    e->open_sides = 1;
    return e;
  };
  vmesh_edge_rec* AB = front_edge(A, B);
  vmesh_edge_rec* SA = front_edge(S, A);
  vmesh_edge_rec* BS = front_edge(B, S);
  const int32_t id = SA->id;
  SA->id = -id;
  A->front_count = 2, B->front_count = 2, S->front_count = 2;
  vmesh_front.side = 0;
  void* item = &AB;
  const zk_test::Raised raised = zk_test::vmesh_raised([&] { vmesh_generate_face(item, nullptr); });
  ASSERT_EQ(raised.number, -1) << raised.text;
  const std::vector<vmesh_face_rec*> faces = m.faces();
  ASSERT_EQ(faces.size(), 1u);
  vmesh_face_rec* f = faces[0];
  EXPECT_EQ(f->node[0], A);
  EXPECT_EQ(f->node[1], B);
  EXPECT_EQ(f->node[2], S);
  EXPECT_EQ(vmesh_edge_sides(AB)->elem[0], f);
  EXPECT_EQ(SA->id, id);
  for (vmesh_edge_rec* e : {AB, SA, BS}) {
    EXPECT_EQ(e->open_sides, 0) << e->id;
    EXPECT_EQ(vmesh_edge_sides(e)->elem[0], f) << e->id;
    EXPECT_EQ(vmesh_edge_sides(e)->elem[1], nullptr) << e->id;
    bool listed = false;
    for (vmesh_face_rec* g : vmesh_edge_faces(e)) listed = listed || g == f;
    EXPECT_TRUE(listed) << e->id;
  }
  EXPECT_EQ(A->front_count, 0);
  EXPECT_EQ(B->front_count, 0);
  EXPECT_EQ(S->front_count, 0);
  EXPECT_EQ(m.entity_nodes().size(), 3u) << "no new node";
}

// The supporting routines of the search on the unit square's entity.
class FrontSearchRoutines : public ::testing::Test {
 protected:
  FrontSearchRoutines() : m(shape::square, 0.5) {}
  vmesh_node_rec* node(double x, double y) {
    const double P[3] = {x, y, 0.0}, uv[2] = {x, y};
    vmesh_node_rec* n = vmesh_create_node(P, uv, VMESH_SURFACE, vmesh_current.entity, nullptr);
    vmesh_position_rec* r = vmesh_new_position(n);
    r->u = x, r->v = y, r->n[2] = 1.0;
    return n;
  }
  front_model m;
};

TEST_F(FrontSearchRoutines, RayMeetsTheCircumcircleOfTheThreeNodes) {
  // Circle through Y (0, 0), X (1, 0), Z (0, 1): centre (0.5, 0.5), radius sqrt(0.5).
  vmesh_node_rec *Y = node(0, 0), *X = node(1, 0), *Z = node(0, 1);
  const struct {
    double Q[3];
  } cases[] = {{{0.0, 1.0, 0.0}}, {{-0.5, 0.5, 0.0}}, {{0.2, 0.9, 0.0}}};
  for (const auto& c : cases) {
    double R[3];
    vmesh_get_ray_circumcircle_point(R, c.Q, X, Y, Z);
    EXPECT_NEAR(std::hypot(R[0] - 0.5, R[1] - 0.5), std::sqrt(0.5), 1e-12);
    // On the ray from Y along (Q - Y) + (X - Y).
    const double h[2] = {c.Q[0] + 1.0, c.Q[1]};
    EXPECT_NEAR(R[0] * h[1] - R[1] * h[0], 0.0, 1e-12);
    EXPECT_GT(R[0] * h[0] + R[1] * h[1], 0.0);
  }
}

TEST_F(FrontSearchRoutines, BestCandidateSeesTheEdgeUnderTheWidestAngle) {
  vmesh_node_rec *a = node(0.1, 0.1), *b = node(0.2, 0.2), *c = node(0.3, 0.3);
  vmesh_front_candidate records[] = {{a, 0.2, 1.0, 1.0, 1.0}, {b, -0.1, 1.0, 2.0, 2.0}, {c, 0.4, 1.0, 3.0, 3.0}};
  struct Case {
    const char* what;
    double start;  // the cosine to beat
    vmesh_node_rec* from;
    int mode;
    vmesh_node_rec* want;
    double dSA;
  };
  for (const Case& k : {Case{"widest", 0.5, nullptr, 0, b, 2.0}, Case{"nothing beats", -0.5, a, 0, a, 0.0},
                        Case{"tie taken", -0.1, nullptr, 0, b, 2.0}, Case{"first better", 0.5, nullptr, 1, c, 0.0},
                        Case{"none better", -0.5, a, 1, nullptr, 0.0}}) {
    vmesh_front.cS = k.start;
    vmesh_front.dSA = 0.0;
    EXPECT_EQ(vmesh_pick_best_candidate(k.from, records, 3, k.mode), k.want) << k.what;
    EXPECT_EQ(vmesh_front.dSA, k.dSA) << k.what;
  }
}

TEST_F(FrontSearchRoutines, BranchCheckOnAPlaneAcceptsEveryNode) {
  vmesh_node_rec* a = node(0.5, 0.5);
  const double P[3] = {0.4, 0.4, 0.0}, nP[3] = {0.0, 0.0, -1.0};
  EXPECT_EQ(vmesh_check_surface_branche(a, P, nP, 0.4, 0.4, 0), 1);
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_check_surface_branche(a, P, nP, 0.4, 0.4, 1); }).number, 3865);
}

TEST_F(FrontSearchRoutines, CrossedSegmentOfTheRegionFront) {
  vmesh_node_rec *n = node(1, 0.5), *o = node(0.9, 0.9);
  vmesh_node_rec *s0 = node(0.5, 0), *s1 = node(0.5, 1), *t0 = node(0.8, 0.6), *t1 = node(1, 0.6);
  vmesh_edge_rec* across = vmesh_create_edge(s0, s1, VMESH_SURFACE, vmesh_current.entity, nullptr);
  vmesh_edge_rec* beside = vmesh_create_edge(t0, t1, VMESH_SURFACE, vmesh_current.entity, nullptr);
  vmesh_edge_rec* touching = vmesh_create_edge(n, s1, VMESH_SURFACE, vmesh_current.entity, nullptr);
  const double point[3] = {0, 0.5, 0};
  vmesh_front_segment_rec segments[] = {{1, across}, {1, beside}, {1, touching}};
  EXPECT_EQ(vmesh_find_crossed_segment(n, o, point, segments, 3), &segments[0]);
  segments[0].flag = 0;
  EXPECT_EQ(vmesh_find_crossed_segment(n, o, point, segments, 3), nullptr) << "only flagged segments count";
}

}  // namespace

namespace {

// Front nodes placed by hand on the wide cylinder (radius 1 and angles 0 to 150 degrees
// unless given, height 4) at an angle and a height, with the surface's parameters,
// derivatives and normal in their position records: boundary nodes on vertices of their
// own (ids from 90), interior nodes of the surface.
class WideFront {
 public:
  explicit WideFront(double size, double radius = 1.0, double arc = vmesh_front_shapes::kWideArc)
      : m(vmesh_front_shapes::shape::wide_cylinder, size, 0.0, true, radius, arc) {}
  vmesh_node_rec* node(double degrees, double z, bool boundary) {
    const vmesh_surface_rec* s = vmesh_current.surface;
    const double v = z / vmesh_front_shapes::kWideHeight, want = degrees * vmesh_front_shapes::kPi / 180.0;
    double lo = 0.0, hi = 1.0, P[3];
    for (int k = 0; k < 80; ++k) {
      const double u = 0.5 * (lo + hi);
      vmesh_get_surface_point(s, u, v, P);
      (std::atan2(P[1], P[0]) < want ? lo : hi) = u;
    }
    const double u = 0.5 * (lo + hi);
    vmesh_get_surface_point(s, u, v, P);
    const double uv[2] = {u, v};
    vmesh_node_rec* n;
    if (boundary) {
      vmesh_vertex_rec* x = vmesh_create_vertex(next_vertex_++);
      vmesh_register_entity(VMESH_VERTEX, x);
      x->own_point.x = P[0], x->own_point.y = P[1], x->own_point.z = P[2];
      n = vmesh_create_node(P, nullptr, VMESH_VERTEX, x, nullptr);
    } else {
      n = vmesh_create_node(P, uv, VMESH_SURFACE, vmesh_current.entity, vmesh_current.nodes);
    }
    vmesh_set_surface_node_parameters(n, u, v);
    return n;
  }
  // An open interior edge of the surface; suspended: its id negated.
  vmesh_edge_rec* edge(vmesh_node_rec* a, vmesh_node_rec* b, bool suspended = false) {
    vmesh_edge_rec* e = vmesh_create_edge(a, b, VMESH_SURFACE, vmesh_current.entity, vmesh_current.edges);
    vmesh_init_front_edge(e, 1, 0);
    if (suspended) e->id = -e->id;
    return e;
  }
  vmesh_front_shapes::front_model m;

 private:
  int next_vertex_ = 90;
};

struct step_result {
  zk_test::Raised raised;
  std::string log;  // the messages written while the step ran
  int warnings = 0;  // counted by the step
};

// One front step on the edge from its side 0, the messages written to the error stream.
step_result run_step(vmesh_edge_rec* edge) {
  std::ostringstream log;
  std::ostream* saved = ZKZeltoStreams::zkerr_ptr;
  ZKZeltoStreams::zkerr_ptr = &log;
  vmesh_run.warnings_off = 0;
  const int before = vmesh_run.warning_count;
  vmesh_front.side = 0;
  step_result r;
  r.raised = zk_test::vmesh_raised([&] { vmesh_generate_face(&edge, nullptr); });
  vmesh_run.warnings_off = 1;
  ZKZeltoStreams::zkerr_ptr = saved;
  r.log = log.str();
  r.warnings = vmesh_run.warning_count - before;
  return r;
}

// The three numbers a message prints after the key ("at x = " or "Location ["), to the
// seven digits it prints.
void expect_printed_point(const std::string& text, const char* key, const double want[3]) {
  const std::size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos) << text;
  double got[3] = {};
  const char* format = std::string(key) == "at x = " ? "at x = %lf, y = %lf, z = %lf" : "Location [%lf %lf %lf]";
  ASSERT_EQ(std::sscanf(text.c_str() + at, format, &got[0], &got[1], &got[2]), 3) << text;
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(got[j], want[j], 1e-6 * std::max(1.0, std::fabs(want[j]))) << "coordinate " << j << " in " << text;
}

void point_at(double degrees, double z, double radius, double X[3]) {
  const double t = degrees * vmesh_front_shapes::kPi / 180.0;
  X[0] = radius * std::cos(t), X[1] = radius * std::sin(t), X[2] = z;
}

struct fold_case {
  int option_C;
  bool suspended;   // the side that lets the fold pass is suspended
  bool S_boundary;  // S is a vertex; otherwise a node of the surface
  int number;       // -1: the face is made
};

std::string fold_case_name(const fold_case& c) {
  return std::string(c.option_C ? "-C" : "no -C") + (c.suspended ? ", suspended side" : ", no suspended side") +
         (c.S_boundary ? ", S a vertex" : ", S interior");
}

// The node S at 128 degrees round the wide cylinder, height 1.75, is what the step on the
// vertical edge from A (5 degrees, height 2) down to B (5 degrees, 1.5) takes at the size
// 2.5, and its normal is 123 degrees from theirs: both new sides are folded. Without
// option -C the run ends with 3651 at the edge's mid-point (cos 5, sin 5, 1.75). With it
// the fold passes only where the front is suspended already next to the edge, here by a
// suspended side from A to a vertex below it: the face (A, B, S) is made, both new sides
// are suspended (negative ids, the face in slot 1, one side open) and the step of such a
// side passes it by. When A, B and S are all boundary nodes warning 8060 names the face and
// its centroid ((2 cos 5 + cos 128) / 3, (2 sin 5 + sin 128) / 3, 1.75) = (0.458909,
// 0.320774, 1.75).
TEST(TriaFrontFold, AToleratedFoldSuspendsTheNewSides) {
  const fold_case cases[] = {
      {0, true, true, 3651}, {1, false, true, 3651}, {1, true, true, -1}, {1, true, false, -1}};
  for (const fold_case& c : cases) {
    SCOPED_TRACE(fold_case_name(c));
    WideFront w(2.5);
    vmesh_settings.o.curvature_violation = c.option_C;
    vmesh_node_rec* A = w.node(5, 2.0, true);
    vmesh_node_rec* B = w.node(5, 1.5, true);
    vmesh_node_rec* S = w.node(128, 1.75, c.S_boundary);
    S->front_count = VMESH_ISOLATED_NODE;  // a front node with no front edge yet
    vmesh_edge_rec* current = w.edge(A, B);
    if (c.suspended) w.edge(A, w.node(5, 1.0, true), true);
    const step_result r = run_step(current);
    ASSERT_EQ(r.raised.number, c.number) << r.raised.text;
    const auto faces = w.m.faces();
    if (c.number > 0) {
      double P0[3];
      point_at(5, 1.75, 1.0, P0);
      EXPECT_NE(r.raised.text.find("Too coarse mesh required on surface 1"), std::string::npos) << r.raised.text;
      expect_printed_point(r.raised.text, "at x = ", P0);
      EXPECT_TRUE(faces.empty());
      EXPECT_EQ(current->open_sides, 1);
      continue;
    }
    ASSERT_EQ(faces.size(), 1u);
    vmesh_face_rec* face = faces[0];
    EXPECT_EQ(face->node[0], A);
    EXPECT_EQ(face->node[1], B);
    EXPECT_EQ(face->node[2], S);
    EXPECT_EQ(current->open_sides, 0);
    vmesh_edge_rec* AS = vmesh_find_edge(A, S);
    vmesh_edge_rec* SB = vmesh_find_edge(S, B);
    ASSERT_NE(AS, nullptr);
    ASSERT_NE(SB, nullptr);
    EXPECT_EQ(AS->node[0], A);
    EXPECT_EQ(SB->node[0], S);
    for (vmesh_edge_rec* e : {AS, SB}) {
      EXPECT_LT(e->id, 0) << "suspended";
      EXPECT_EQ(e->open_sides, 1);
      EXPECT_EQ(vmesh_edge_sides(e)->elem[1], face);
      EXPECT_EQ(vmesh_edge_sides(e)->elem[0], nullptr);
    }
    const step_result again = run_step(AS);
    EXPECT_EQ(again.raised.number, -1) << again.raised.text;
    EXPECT_EQ(w.m.faces().size(), 1u) << "the suspended side's own step passes it by";
    EXPECT_EQ(vmesh_edge_sides(AS)->elem[0], nullptr);
    if (c.S_boundary) {
      EXPECT_EQ(r.warnings, 1);
      EXPECT_NE(r.log.find("Curvature violation by flat element " + std::to_string(face->id) +
                           ". Possible geometry quality degradation."),
                std::string::npos)
          << r.log;
      double G[3];
      for (int j = 0; j < 3; ++j) G[j] = (A->point[j] + B->point[j] + S->point[j]) / 3.0;
      EXPECT_NEAR(G[0], 0.458909, 1e-6);
      EXPECT_NEAR(G[1], 0.320774, 1e-6);
      expect_printed_point(r.log, "Location [", G);
    } else {
      EXPECT_EQ(r.warnings, 0);
      EXPECT_EQ(r.log.find("Curvature violation"), std::string::npos) << r.log;
    }
  }
}

// The edge runs from A (5 degrees, height 2) to B (60 degrees, height 1) and S (130 degrees,
// height 2) is joined to A by a side of the front; at the size 1.5 S closes the triangle
// with that side. S's normal is 125 degrees from A's and 70 from B's: only the side S-A is
// folded. With option -C a suspended S-A lets the fold pass by itself: it gets the face in
// its slot 0, closes and gets its id back, and the new side S-B, not folded, is an open edge
// with a positive id; warning 8060 only when S is a vertex too, at the centroid (0.284469,
// 0.573075, 5 / 3). When S-A is not suspended (and nothing else is) the fold is forbidden:
// 3651 at the edge's mid-point ((cos 5 + cos 60) / 2, (sin 5 + sin 60) / 2, 1.5), as
// without the option.
TEST(TriaFrontFold, ASuspendedSideLetsItsFoldPassAndGetsItsIdBack) {
  const fold_case cases[] = {
      {0, true, false, 3651}, {1, false, false, 3651}, {1, true, false, -1}, {1, true, true, -1}};
  for (const fold_case& c : cases) {
    SCOPED_TRACE(fold_case_name(c));
    WideFront w(1.5);
    vmesh_settings.o.curvature_violation = c.option_C;
    vmesh_node_rec* A = w.node(5, 2.0, true);
    vmesh_node_rec* B = w.node(60, 1.0, true);
    vmesh_node_rec* S = w.node(130, 2.0, c.S_boundary);
    vmesh_edge_rec* current = w.edge(A, B);
    vmesh_edge_rec* SA = w.edge(S, A, c.suspended);
    const int SA_id = SA->id;
    const step_result r = run_step(current);
    ASSERT_EQ(r.raised.number, c.number) << r.raised.text;
    const auto faces = w.m.faces();
    if (c.number > 0) {
      double a[3], b[3], P0[3];
      point_at(5, 2.0, 1.0, a);
      point_at(60, 1.0, 1.0, b);
      for (int j = 0; j < 3; ++j) P0[j] = 0.5 * (a[j] + b[j]);
      expect_printed_point(r.raised.text, "at x = ", P0);
      EXPECT_TRUE(faces.empty());
      EXPECT_EQ(SA->id, SA_id);
      continue;
    }
    ASSERT_EQ(faces.size(), 1u);
    vmesh_face_rec* face = faces[0];
    EXPECT_EQ(face->node[2], S);
    EXPECT_EQ(current->open_sides, 0);
    EXPECT_EQ(SA->id, -SA_id) << "the id given back";
    EXPECT_EQ(SA->open_sides, 0);
    EXPECT_EQ(vmesh_edge_sides(SA)->elem[0], face);
    vmesh_edge_rec* SB = vmesh_find_edge(S, B);
    ASSERT_NE(SB, nullptr);
    EXPECT_GT(SB->id, 0) << "not folded, not suspended";
    EXPECT_EQ(SB->open_sides, 1);
    EXPECT_EQ(vmesh_edge_sides(SB)->elem[1], face);
    if (c.S_boundary) {
      EXPECT_EQ(r.warnings, 1);
      double G[3];
      for (int j = 0; j < 3; ++j) G[j] = (A->point[j] + B->point[j] + S->point[j]) / 3.0;
      EXPECT_NEAR(G[0], 0.284469, 1e-6);
      EXPECT_NEAR(G[1], 0.573075, 1e-6);
      EXPECT_NE(r.log.find("Curvature violation by flat element " + std::to_string(face->id)), std::string::npos)
          << r.log;
      expect_printed_point(r.log, "Location [", G);
    } else {
      EXPECT_EQ(r.warnings, 0);
      EXPECT_EQ(r.log.find("Curvature violation"), std::string::npos) << r.log;
    }
  }
}

// On a cylinder of radius 0.055 over 100 degrees the size 3 asks for an ideal point about
// twenty radii beyond the vertical edge from A (5 degrees, height 2.1) down to B (5 degrees,
// 1.9). Turned round the cylinder, the direction's first projection lands where the normal
// is more than 90 degrees from A's, the step is cut back until it is not, and the next
// pass finds the point stalled just past the quarter turn, within a tenth of the distance
// asked for (its r at most 0.01). Without option -C that ends the run with 3651 at the stalled point, on the
// cylinder at the edge's mid height; with it the point gets its second chance with the
// relaxed normal test, reaches the far side of the surface, and the node of the side curve
// there (100 degrees, height 2) closes the triangle.
TEST(TriaFrontIdealPoint, AStalledPointEndsTheRunUnlessTheOptionGivesItASecondChance) {
  constexpr double R = 0.055;
  for (int C : {0, 1}) {
    SCOPED_TRACE(C ? "-C" : "no -C");
    WideFront w(3.0, R, 100.0 * vmesh_front_shapes::kPi / 180.0);
    vmesh_settings.o.curvature_violation = C;
    vmesh_node_rec* A = w.node(5, 2.1, true);
    vmesh_node_rec* B = w.node(5, 1.9, true);
    vmesh_edge_rec* current = w.edge(A, B);
    const step_result r = run_step(current);
    const auto faces = w.m.faces();
    EXPECT_TRUE(w.m.entity_nodes().empty()) << "no new node";
    if (C == 0) {
      ASSERT_EQ(r.raised.number, 3651) << r.raised.text;
      const std::size_t at = r.raised.text.find("at x = ");
      ASSERT_NE(at, std::string::npos) << r.raised.text;
      double P[3];
      ASSERT_EQ(std::sscanf(r.raised.text.c_str() + at, "at x = %lf, y = %lf, z = %lf", &P[0], &P[1], &P[2]), 3);
      EXPECT_NEAR(std::hypot(P[0], P[1]), R, 1e-7);
      EXPECT_NEAR(P[2], 2.0, 1e-6);
      const double degrees = std::atan2(P[1], P[0]) * 180.0 / vmesh_front_shapes::kPi;
      EXPECT_GT(degrees, 90.0);
      EXPECT_LT(degrees, 95.0) << "its normal still within 90 degrees of A's";
      double P0[3];
      point_at(5, 2.0, R, P0);
      // 0.076 from the edge's mid-point, where the height 0.866 (3 + 0.2) / 2 = 1.39 was asked for.
      EXPECT_LT(std::hypot(P[0] - P0[0], P[1] - P0[1]), 0.1);
      EXPECT_TRUE(faces.empty());
      EXPECT_EQ(current->open_sides, 1);
      continue;
    }
    ASSERT_EQ(r.raised.number, -1) << r.raised.text;
    ASSERT_EQ(faces.size(), 1u);
    const vmesh_node_rec* X = faces[0]->node[2];
    EXPECT_EQ(X->type, VMESH_CURVE);
    EXPECT_NEAR(std::atan2(X->point[1], X->point[0]) * 180.0 / vmesh_front_shapes::kPi, 100.0, 1e-9);
    EXPECT_NEAR(X->point[2], 2.0, 1e-12);
    EXPECT_EQ(current->open_sides, 0);
  }
}

// On a cylinder of radius 0.03 the size 1 puts the ideal point of the vertical edge from A
// (5 degrees, height 2.3) down to B (5 degrees, 1.7) so far round that even a tenth of the
// step lands where the normal has turned more than 90 degrees from theirs. Without option
// -C that ends the run with 3597 at the edge's mid-point (0.03 cos 5, 0.03 sin 5, 2). With
// it the normal test is relaxed instead, and beside a suspended side (from A to a vertex
// below) the fold check lets every projection pass, so the point moves on for five passes
// without getting to a quarter of the distance asked for: 3589 with 5 and the mid-point.
TEST(TriaFrontIdealPoint, AStepCutBelowATenthOrAPointNotReachedEndsTheRun) {
  constexpr double R = 0.03;
  const struct {
    int option_C;
    int number;
    const char* text;
  } cases[] = {{0, 3597, "Creation of ideal face failure on surface 1 (x = "},
               {1, 3589, "Ideal point on surface 1 not reached after 5 iterations (x = "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option_C ? "-C" : "no -C");
    WideFront w(1.0, R);
    vmesh_settings.o.curvature_violation = c.option_C;
    vmesh_node_rec* A = w.node(5, 2.3, true);
    vmesh_node_rec* B = w.node(5, 1.7, true);
    w.edge(A, w.node(5, 1.3, true), true);
    vmesh_edge_rec* current = w.edge(A, B);
    const step_result r = run_step(current);
    ASSERT_EQ(r.raised.number, c.number) << r.raised.text;
    const std::size_t at = r.raised.text.find(c.text);
    ASSERT_NE(at, std::string::npos) << r.raised.text;
    double P0[3], got[3];
    point_at(5, 2.0, R, P0);
    const char* numbers = r.raised.text.c_str() + at + std::string(c.text).size();
    ASSERT_EQ(std::sscanf(numbers, "%lf, y = %lf, z = %lf)", &got[0], &got[1], &got[2]), 3) << r.raised.text;
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], P0[j], 1e-6 * std::max(1.0, std::fabs(P0[j]))) << j;
    EXPECT_TRUE(w.m.faces().empty());
    EXPECT_TRUE(w.m.entity_nodes().empty());
    EXPECT_EQ(current->open_sides, 1);
  }
}

}  // namespace
