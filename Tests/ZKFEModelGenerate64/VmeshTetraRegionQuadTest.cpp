// Pyramids on the free faces of an iso block (the region-quadrilateral mode): the size
// ratio is the face's own size over its nodes' size, sqrt(area) / mean node size, rather
// than 1, and the height coefficient follows the block's shape at the base edges.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "VmeshTetraShapes.h"

namespace {

using vmesh_shapes::boundary;
using vmesh_shapes::front_model;

// The unit square on z = 0 (normal +z) and, on its edge x = 1, the neighbouring face of the
// block: none, one rising 25 degrees off the vertical away from the square with its region
// side towards the square (a concave edge: n'.N = sin 25 <= 0.5 and the centre lies on the
// region side of that face), or one turning down with its region side away (convex).
enum class Edge { none, concave, convex };

boundary square(Edge edge) {
  boundary b;
  b.quads.push_back({b.add_point({0, 0, 0}), b.add_point({1, 0, 0}), b.add_point({1, 1, 0}), b.add_point({0, 1, 0})});
  const int e0 = b.add_point({1, 0, 0}), e1 = b.add_point({1, 1, 0});
  if (edge == Edge::concave) {
    const double t = 25.0 * 3.14159265358979323846 / 180.0, x = 1.0 + std::sin(t), z = std::cos(t);
    b.quads.push_back({e0, e1, b.add_point({x, 1, z}), b.add_point({x, 0, z})});
  } else if (edge == Edge::convex) {
    b.quads.push_back({e0, e1, b.add_point({1, 1, -1}), b.add_point({1, 0, -1})});
  }
  b.size = 1.0;
  return b;
}

// The square's nodes carry size 0.5 in an octree of size 1, FACTOR 0 (no adaptation). With
// a = 1 and mean node size 0.5: r = 0.25, rho = 4, so c_Q = 1 before the ratio rule.
//  - ratio 1 (another quadrilateral): q = 2 (1.5 - 1) = 1, c_Q = 1 + q (r - 1) = 0.25,
//    c_H = 0.707106781, H0 = 0.0883883476;
//  - block face, ratio sqrt(1) / 0.5 = 2 >= 1.5: c_Q = 1; c_H = 0.707106781 on a lone face
//    or at a convex edge (H0 = 0.3535533905), 0.5 at the concave edge (H0 = 0.25).
// The octree's size 1 exceeds the base size 0.5 and b = H0 + 0.5 - 1 < 0, so k = 2 and then
// 1 + (k - 1) / 2 = 1.5: the apex stands at 1.5 H0 above the centre.
struct ModeCase {
  const char* what;
  int region_quad;
  Edge edge;
  double ratio, height;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.what; }

class VmeshTetraRegionQuad : public ::testing::TestWithParam<ModeCase> {};

TEST_P(VmeshTetraRegionQuad, ApexHeightFollowsTheSizeRatioAndTheBlockEdges) {
  const ModeCase& c = GetParam();
  front_model m(square(c.edge), 1.0, 1.5);
  m.region->factor = 0.0f;
  for (int i = 0; i < 4; ++i) m.quads[0]->node[i]->size = 0.5f;
  vmesh_front_state_rec& s = vmesh_front_state;
  s.side = 0;
  s.region_quad = c.region_quad;
  vmesh_quad_rec* q = m.quads[0];
  vmesh_generate_pyram(&q, nullptr);
  s.region_quad = 0;
  ASSERT_EQ(q->elem[0].type(), VMESH_ELEM_PYRAM);
  const auto* p = static_cast<const vmesh_pyram_rec*>(q->elem[0].elem());
  EXPECT_DOUBLE_EQ(s.quad_ratio, c.ratio);
  EXPECT_NEAR(p->node[4]->point[0], 0.5, 1e-12);
  EXPECT_NEAR(p->node[4]->point[1], 0.5, 1e-12);
  EXPECT_NEAR(p->node[4]->point[2], c.height, 1e-7);  // sizes in single precision
  EXPECT_GT(vmesh_get_pyram_volume(p), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VmeshTetraRegionQuad,
    ::testing::Values(ModeCase{"OtherQuadrilateral", 0, Edge::none, 1.0, 1.5 * 0.0883883476},
                      ModeCase{"LoneBlockFace", 1, Edge::none, 2.0, 1.5 * 0.3535533905},
                      ModeCase{"BlockFaceAtAConvexEdge", 1, Edge::convex, 2.0, 1.5 * 0.3535533905},
                      ModeCase{"BlockFaceAtAConcaveEdge", 1, Edge::concave, 2.0, 1.5 * 0.25}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
