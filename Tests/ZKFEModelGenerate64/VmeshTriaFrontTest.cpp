// The triangular front on a unit square, a planar L-shape with a hole and a quarter
// cylinder at a uniform size: the front closes, every triangle faces the surface's side,
// the triangles tile the domain exactly (areas in the parameter square and in space),
// edges are shared by two triangles inside and by one along the discretized curves,
// edge lengths follow the size field, and the quality measure of the mesh records stays
// high.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "VmeshSurfaceFrontShapes.h"

namespace {

using vmesh_front_shapes::front_model;
using vmesh_front_shapes::shape;

struct front_case {
  shape kind;
  double size;
};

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

TEST_P(TriaFront, TilesTheDomainWithWellShapedTrianglesOfTheRequiredSize) {
  const front_case c = GetParam();
  front_model m(c.kind, c.size);
  m.run();
  const auto faces = m.faces();
  ASSERT_FALSE(faces.empty());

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
  const double exact = vmesh_front_shapes::domain_area(c.kind);
  if (c.kind == shape::l_shape_with_hole) {
    // The patch's parameters are its frame's, 4 x 4 in space.
    EXPECT_NEAR(area_uv * 16.0, exact, 1e-12 * exact);
  } else {
    EXPECT_NEAR(area_uv, 1.0, 1e-12);
  }
  if (c.kind == shape::quarter_cylinder) {
    // A chord of length h under an arc of radius R loses about h^2 / (12 R^2) of the area.
    const double loss = c.size * c.size / (12.0 * vmesh_front_shapes::kRadius * vmesh_front_shapes::kRadius);
    EXPECT_LT(area, exact);
    EXPECT_GT(area, exact * (1.0 - 2.0 * loss));
  } else {
    EXPECT_NEAR(area, exact, 1e-12 * exact);
  }

  // Conformity: every node pair of the triangles is used once in each direction inside,
  // once along the boundary, and the boundary pairs are exactly the curve edges.
  std::map<std::pair<const vmesh_node_rec*, const vmesh_node_rec*>, int> directed;
  for (vmesh_face_rec* f : faces)
    for (int k = 0; k < 3; ++k) ++directed[{f->node[k], f->node[(k + 1) % 3]}];
  std::set<std::pair<const vmesh_node_rec*, const vmesh_node_rec*>> boundary, curves;
  for (const auto& [pair, count] : directed) {
    EXPECT_EQ(count, 1) << "a side used twice in one direction";
    if (directed.count({pair.second, pair.first}) == 0) boundary.insert(std::minmax(pair.first, pair.second));
  }
  for (vmesh_edge_rec* e : m.boundary_edges()) curves.insert(std::minmax<const vmesh_node_rec*>(e->node[0], e->node[1]));
  EXPECT_EQ(boundary, curves);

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

  // Quality: the mesh records' triangle measure (1 for the equilateral triangle).
  const vmesh_front_shapes::figures_rec q = vmesh_front_shapes::front_figures(m);
  RecordProperty("triangles", q.triangles);
  RecordProperty("min_quality", std::to_string(q.min_quality));
  RecordProperty("mean_quality", std::to_string(q.mean_quality));
  std::printf("%s, size %g: %d triangles, quality min %.3f mean %.3f, angles %.1f..%.1f, edges %.3f..%.3f mean %.3f (%.2f..%.2f of the size)\n",
              vmesh_front_shapes::shape_name(c.kind), c.size, q.triangles, q.min_quality, q.mean_quality, q.min_angle,
              q.max_angle, shortest, longest, mean, least, most);
  EXPECT_GT(q.min_quality, 0.5);
  EXPECT_GT(q.mean_quality, 0.95);
  EXPECT_GT(q.min_angle, 20.0);
  EXPECT_LT(q.max_angle, 120.0);
}

std::string case_name(const ::testing::TestParamInfo<front_case>& info) {
  const char* names[] = {"UnitSquare", "LShapeWithHole", "QuarterCylinder"};
  return std::string(names[static_cast<int>(info.param.kind)]) + "Size" +
         std::to_string(std::lround(info.param.size * 1000.0));
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriaFront,
                         ::testing::Values(front_case{shape::square, 0.1}, front_case{shape::square, 0.037},
                                           front_case{shape::l_shape_with_hole, 0.2},
                                           front_case{shape::quarter_cylinder, 0.1},
                                           front_case{shape::quarter_cylinder, 0.25}),
                         case_name);

}  // namespace
