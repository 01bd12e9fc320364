// Pyramids next to mapped quadrilaterals: the octree at the ideal apex of a mapped
// quadrilateral follows the quadrilateral's own size (c = 1 for the unit square, c' =
// c / 0.85), whatever the octree held there, and a quadrilateral that touches a mapped
// entity only through a front edge rising from one of its nodes gathers every octant
// around its ideal point.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "VmeshTetraShapes.h"

namespace {

using vmesh_shapes::boundary;
using vmesh_shapes::front_model;

constexpr double kRoot2 = 0.707106781;

// The unit square on z = 0 (normal +z) and one lone point that sets the octree's box: with
// pad 0.5 the root is the cube of edge 8 over x, y in [-6.5, 1.5] and z in [-3.75, 4.25], so
// octants of edge 4 or 2 split z at 0.25 and the square's nodes lie below the octant of its
// ideal apex. lone_z is chosen by the caller to centre the box's z range on 0.25.
boundary square_with_lone_point(double lone_z) {
  boundary b;
  b.quads.push_back({b.add_point({0, 0, 0}), b.add_point({1, 0, 0}), b.add_point({1, 1, 0}), b.add_point({0, 1, 0})});
  b.add_point({-6, -6, lone_z});
  b.size = 1.0;
  return b;
}

void set_square_sizes(vmesh_quad_rec* q, float size) {
  for (vmesh_node_rec* n : q->node) n->size = size;
}

double octant_corner_value(vmesh_octant_rec* o, int i) { return vmesh_get_octant_corner(o, i)->value; }

// The mapped unit square: p = 4, d1 = d2 = sqrt 2, c = 2 sqrt 2 * sqrt 2 / 12 + 4 / 6 = 1 and
// the quad size ratio c / 1 = 1 with node sizes 1; r = 1, so c_Q = 1, c_H = 0.707106781 and
// H0 = 0.707106781. The region's SIZE 0.2 gives L = 0.235, below half the octant's edge h, so
// the mapped branch acts with c' = 1.1764705882 (corner values; the size they give is 0.85
// of them):
//  - octants of edge 4 (h = 2 >= c'): the empty octant at P0 is divided with value c'; its
//    children carry c' at every corner and are marked as holding region nodes. The size at
//    P0 is 0.85 c' = 1, the base size: b = H0, k = 1 and H1 = H0. L < h / 2 raises the
//    small-size flag.
//  - octants of edge 2 (h = 1 < c'): the octant's corners are lowered to min(c', h) = 1, so
//    the size at P0 is 0.85 < 1: b = H0 + 0.15 = 0.857106781, H0 >= 0.66666667 b, so k =
//    H0 / b = 0.82499263, then 1 - 1.125 (1 - k) = 0.80311671 and H1 = 0.56788927. L < h / 2
//    does not hold.
// Without the mapped branch the octant would be divided with max(0.55 h, L) instead, which
// puts the apex at 0.64013783 and 0.44194174.
struct OctreeCase {
  const char* what;
  double octree_size;  // the size the octree is refined with (octants of edge 4 or 2)
  double octant_edge;
  bool divided;
  double corner, height;
  int small_size;
};

void PrintTo(const OctreeCase& c, std::ostream* os) { *os << c.what; }

class VmeshTetraPyramMappedOctree : public ::testing::TestWithParam<OctreeCase> {};

TEST_P(VmeshTetraPyramMappedOctree, ApexOctantTakesTheQuadrilateralsSize) {
  const OctreeCase& c = GetParam();
  front_model m(square_with_lone_point(0.5), c.octree_size, 0.5);
  m.surface->mapped = 1;
  m.region->factor = 1.0f;
  set_square_sizes(m.quads[0], 1.0f);
  vmesh_front_state_rec& s = vmesh_front_state;
  s.mapped_boundary = 1;
  s.size_limit = 0.2 * 1.1764705882352942;
  s.side = 0;
  const double P0[3] = {0.5, 0.5, kRoot2};
  vmesh_octant_rec* O = vmesh_find_terminal_octant(vmesh_mesh.root_octant, P0);
  ASSERT_DOUBLE_EQ(O->size, c.octant_edge);
  ASSERT_EQ(O->status, VMESH_OCTANT_EMPTY);
  ASSERT_DOUBLE_EQ(O->origin[2], 0.25);
  vmesh_quad_rec* q = m.quads[0];
  vmesh_generate_pyram(&q, nullptr);
  ASSERT_EQ(q->elem[0].type(), VMESH_ELEM_PYRAM);
  EXPECT_EQ(s.quad_near_face, 1);
  EXPECT_DOUBLE_EQ(s.quad_ratio, 1.0);
  EXPECT_EQ(s.intersect_everywhere, 0);
  EXPECT_EQ(s.small_size, c.small_size);
  ASSERT_EQ(O->status == VMESH_OCTANT_DIVIDED, c.divided);
  if (c.divided) {
    for (int k = 0; k < 8; ++k) {
      vmesh_octant_rec* child = vmesh_get_octant_child(O, k);
      EXPECT_EQ(child->status, VMESH_OCTANT_REGION_NODES) << "child " << k;
      for (int i = 0; i < 8; ++i) EXPECT_NEAR(octant_corner_value(child, i), c.corner, 1e-6) << k << " " << i;
    }
  } else {
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(octant_corner_value(O, i), c.corner, 1e-6) << "corner " << i;
  }
  const auto* p = static_cast<const vmesh_pyram_rec*>(q->elem[0].elem());
  EXPECT_EQ(p->node[4]->type, VMESH_REGION);
  EXPECT_NEAR(p->node[4]->point[0], 0.5, 1e-12);
  EXPECT_NEAR(p->node[4]->point[1], 0.5, 1e-12);
  EXPECT_NEAR(p->node[4]->point[2], c.height, 1e-6);  // corner values in single precision
  EXPECT_NEAR(vmesh_get_pyram_volume(p), c.height / 3.0, 1e-6);
  EXPECT_NEAR(s.meshed_volume, c.height / 3.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Octrees, VmeshTetraPyramMappedOctree,
    ::testing::Values(OctreeCase{"CoarserOctantIsDivided", 3.0, 4.0, true, 1.1764705882, kRoot2, 1},
                      OctreeCase{"FinerOctantIsLowered", 1.5, 2.0, false, 1.0, 0.56788927, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// The unit square (not mapped) and one small front triangle high above its centre, with its
// node Y at (0.5, 0.5, 2.5) and its others higher still. The square's corner (0, 0, 0) may be
// moved to a second surface, mapped or not, or a wall of two triangles may lean out from the
// square's edge x = 0 to x = -0.5 at z = rise, its far nodes on that second surface. FACTOR 0
// leaves the octree (octants of edge 2, size 1.5) as it is.
//
// Base size 1, ratio 1: H0 = 0.707106781; the size at P0 is 1.5 > 1 and b = H0 + 1 - 1.5 < 0,
// so k = 2, then 1.5, and the ideal point P1 stands at H1 = 1.06066017 in the lower half of
// its octant (z in [0.25, 2.25]). Y lies in the octant above, 1.4393 from P1, and carries
// size 5: capture radius (5 + 1.5) / 4 = 1.625. Only when a mapped node is a corner of the
// square or rises from one of its corners are all octants touching P1's own gathered, so
// only then is Y met:
//  - without the wall, Y is accepted and becomes the apex (height 2.5);
//  - with the wall, the pyramid to Y is refused (its lateral edges, 2.6 long, pass the wall's
//    edges within half their length), so the apex is lowered once to 0.8 H1 = 0.84852814,
//    where Y is 1.6515 away, outside the capture sphere, and a new node is made there.
// Otherwise Y is never seen and the new apex stands at H1.
struct NeighbourCase {
  const char* what;
  int mapped_boundary;
  int mapped;     // the second surface's mapped flag
  bool corner;    // the square's corner (0, 0, 0) lies on the second surface
  double rise;    // height of the wall's top (0: no wall)
  int near;       // the quad-near-face flag after the call
  bool apex_is_y;
  double height;
};

void PrintTo(const NeighbourCase& c, std::ostream* os) { *os << c.what; }

class VmeshTetraPyramMappedNeighbourhood : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(VmeshTetraPyramMappedNeighbourhood, MappedNodeAtTheSquareWidensTheGathering) {
  const NeighbourCase& c = GetParam();
  boundary b;
  b.quads.push_back({b.add_point({0, 0, 0}), b.add_point({1, 0, 0}), b.add_point({1, 1, 0}), b.add_point({0, 1, 0})});
  if (c.rise != 0.0) {
    const int w0 = b.add_point({0, 0, 0}), w1 = b.add_point({0, 1, 0});
    const int w2 = b.add_point({-0.5, 0, c.rise}), w3 = b.add_point({-0.5, 1, c.rise});
    b.add_tri(w0, w1, w3, {c.rise, 0, 0.5});
    b.add_tri(w0, w3, w2, {c.rise, 0, 0.5});
  }
  const int top = b.add_point({0.5, 0.5, 2.5});
  b.add_tri(top, b.add_point({0.5, -0.5, 3.5}), b.add_point({1, 1, 3.5}), {0, 0, -1});
  // The box's z range [-3.5, 4] is centred on 0.25 like the octree cases'.
  b.add_point({-6, -6, -3});
  b.size = 1.0;
  front_model m(b, 1.5, 0.5);
  m.region->factor = 0.0f;
  vmesh_quad_rec* q = m.quads[0];
  set_square_sizes(q, 1.0f);
  auto other = std::make_unique<vmesh_surface_rec>();
  other->id = 2;
  other->mapped = c.mapped;
  if (c.corner) q->node[0]->entity = other.get();
  std::vector<vmesh_node_rec*> nodes;
  for (vmesh_face_rec* f : m.faces)
    for (int i = 0; i < 3; ++i) nodes.push_back(f->node[i]);
  vmesh_node_rec* Y = nullptr;
  for (vmesh_node_rec* n : nodes) {
    if (n->point[0] == -0.5) {
      n->entity = other.get();
      n->size = 0.2f;  // too small to be captured from P1
    }
    if (n->point[2] == 2.5) Y = n;
  }
  ASSERT_NE(Y, nullptr);
  Y->size = 5.0f;
  vmesh_front_state_rec& s = vmesh_front_state;
  s.mapped_boundary = c.mapped_boundary;
  s.side = 0;
  vmesh_generate_pyram(&q, nullptr);
  ASSERT_EQ(q->elem[0].type(), VMESH_ELEM_PYRAM);
  EXPECT_EQ(s.quad_near_face, c.near);
  EXPECT_DOUBLE_EQ(s.quad_ratio, 1.0);
  const auto* p = static_cast<const vmesh_pyram_rec*>(q->elem[0].elem());
  if (c.apex_is_y)
    EXPECT_EQ(p->node[4], Y);
  else
    EXPECT_EQ(p->node[4]->type, VMESH_REGION);
  EXPECT_NEAR(p->node[4]->point[0], 0.5, 1e-12);
  EXPECT_NEAR(p->node[4]->point[1], 0.5, 1e-12);
  EXPECT_NEAR(p->node[4]->point[2], c.height, 1e-6);
  EXPECT_NEAR(vmesh_get_pyram_volume(p), c.height / 3.0, 1e-6);
  // The gathering leaves no mark behind: ids and front counts are positive again.
  for (vmesh_node_rec* n : nodes) {
    EXPECT_GT(n->id, 0);
    EXPECT_GE(n->front, 0);
  }
  for (vmesh_node_rec* n : q->node) EXPECT_GT(n->id, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Neighbours, VmeshTetraPyramMappedNeighbourhood,
    ::testing::Values(NeighbourCase{"MappedCorner", 1, 1, true, 0.0, 1, true, 2.5},
                      NeighbourCase{"PlainCorner", 1, 0, true, 0.0, 0, false, 1.5 * kRoot2},
                      NeighbourCase{"MappedWallRising", 1, 1, false, 0.5, 1, false, 0.8 * 1.5 * kRoot2},
                      NeighbourCase{"PlainWallRising", 1, 0, false, 0.5, 0, false, 1.5 * kRoot2},
                      NeighbourCase{"MappedWallFalling", 1, 1, false, -0.5, 0, false, 1.5 * kRoot2},
                      NeighbourCase{"NoMappedBoundary", 0, 1, false, 0.5, 0, false, 1.5 * kRoot2}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
