// The octree mesh-size field: set-up over the model, division with the balance rule,
// the size query with its overflow checks, imposing sizes with spreading, nodes in
// octants, point location and neighbourhoods.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Vmesh/vmesh_octree_kept.h"
#include "VmeshOctreeFixture.h"
#include "VmeshRaised.h"
#include "ZKUtils/ZKStream.h"

namespace {

using vmesh_test::OctreeTest;
using zk_test::vmesh_raised;

struct InitCase {
  const char* name;
  double box[6];
  double root_size;  // -R, 0 none
  int origin_given;
  double origin[3];
  double want_origin[3];
  double want_size;
  int want_warnings;
};

class VmeshOctreeInit : public OctreeTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(VmeshOctreeInit, RootCubeFollowsTheModelAndTheOptions) {
  const InitCase& c = GetParam();
  vmesh_settings.o.root_size = c.root_size;
  vmesh_settings.o.origin_given = c.origin_given;
  for (int j = 0; j < 3; ++j) vmesh_settings.o.origin[j] = c.origin[j];
  init(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
  vmesh_octant_rec* r = root();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->id, 1);
  EXPECT_EQ(r->status, VMESH_OCTANT_EMPTY);
  EXPECT_EQ(r->parent, nullptr);
  EXPECT_DOUBLE_EQ(vmesh_mesh.root_size, c.want_size);
  for (int j = 0; j < 3; ++j) {
    EXPECT_DOUBLE_EQ(r->origin[j], c.want_origin[j]) << j;
    EXPECT_DOUBLE_EQ(vmesh_octree.box[j], c.want_origin[j]);
    EXPECT_DOUBLE_EQ(vmesh_octree.box[j + 3], c.want_origin[j] + c.want_size);
  }
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(vmesh_get_octant_corner(r, i)->value, c.want_size);
  EXPECT_EQ(vmesh_run.warning_count, c.want_warnings);
  double a = 0.0;
  for (double b : vmesh_octree.box) a = std::max(a, std::fabs(b));
  const double eps = a > 0.0 ? 1e-14 * a : 1e-14;
  EXPECT_DOUBLE_EQ(vmesh_model.eps, eps);
  EXPECT_DOUBLE_EQ(vmesh_model.eps3, eps * eps * eps);
  const int depth = static_cast<int>(std::log2(c.want_size / (10 * eps)) + 0.5);
  EXPECT_EQ(vmesh_octree.max_depth, depth);
  EXPECT_DOUBLE_EQ(vmesh_octree.min_size, c.want_size * std::pow(2.0, -depth));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VmeshOctreeInit,
    ::testing::Values(
        // A single point gives a unit cube centred on it.
        InitCase{"SinglePoint", {2, 3, 4, 2, 3, 4}, 0, 0, {}, {1.5, 2.5, 3.5}, 1.0, 0},
        InitCase{"CentredOnTheModel", {0, 0, 0, 2, 1, 1}, 0, 0, {}, {0, -0.5, -0.5}, 2.0, 0},
        // An origin above the minimum on y is lowered to it; the cube is not centred.
        InitCase{"GivenOriginLowered", {0, 0, 0, 2, 1, 1}, 0, 1, {-1, 0.5, 0}, {-1, 0, 0}, 3.0, 1},
        InitCase{"GivenOriginKept", {0, 0, 0, 2, 1, 1}, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 3.0, 0},
        InitCase{"RootSizeKept", {0, 0, 0, 2, 1, 1}, 5, 0, {}, {-1.5, -2, -2}, 5.0, 0},
        InitCase{"RootSizeIncreased", {0, 0, 0, 2, 1, 1}, 1, 0, {}, {0, -0.5, -0.5}, 2.0, 1},
        // A given origin on a one-point model: the size would be 0, which has no depth.
        InitCase{"GivenOriginOnAPoint", {1, 1, 1, 1, 1, 1}, 0, 1, {1, 1, 1}, {1, 1, 1}, 1.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OctreeTest, TooFineUniformSizeIsRaisedToTheDeepestOctant) {
  vmesh_settings.eff_uniform_size = 1e-30;
  init(0, 0, 0, 1, 1, 1);
  EXPECT_EQ(vmesh_run.warning_count, 1);
  EXPECT_DOUBLE_EQ(vmesh_settings.eff_uniform_size, 1.05 * vmesh_octree.min_size);
  vmesh_settings.eff_uniform_size = 0.1;
  init(0, 0, 0, 1, 1, 1);
  EXPECT_EQ(vmesh_run.warning_count, 1);
  EXPECT_DOUBLE_EQ(vmesh_settings.eff_uniform_size, 0.1);
  EXPECT_DOUBLE_EQ(size_at(0.5, 0.5, 0.5), 0.1);  // the uniform size caps every query
}

TEST_F(OctreeTest, QueryInterpolatesTheCornerValues) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_octant_rec* r = root();
  for (int i = 0; i < 8; ++i) vmesh_get_octant_corner(r, i)->value = static_cast<float>(i + 1);
  EXPECT_DOUBLE_EQ(size_at(0, 0, 0), 0.85 * 1);
  EXPECT_DOUBLE_EQ(size_at(8, 8, 8), 0.85 * 8);
  EXPECT_DOUBLE_EQ(size_at(8, 0, 8), 0.85 * 6);
  EXPECT_DOUBLE_EQ(size_at(4, 4, 4), 0.85 * 4.5);
  // Linear along each axis: a quarter along x between corners 1 and 2.
  EXPECT_DOUBLE_EQ(size_at(2, 0, 0), 0.85 * 1.25);
}

TEST_F(OctreeTest, QueryOutsideItsOctantWarnsThenFails) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_octant_rec* r = root();
  for (int i = 0; i < 8; ++i) vmesh_get_octant_corner(r, i)->value = (i & 1) ? 2.0f : 1.0f;
  // 0.3 edges outside: extrapolated, with a warning on the error stream.
  EXPECT_DOUBLE_EQ(size_at(8 + 0.3 * 8, 4, 4), 0.85 * 2.3);
  EXPECT_EQ(vmesh_run.warning_count, 1);
  const auto raised = vmesh_raised([&] { size_at(4, 4, -0.6 * 8); });
  EXPECT_EQ(raised.number, 3654);
  EXPECT_NE(raised.text.find("Octree overflow detected"), std::string::npos) << raised.text;
  // Without the check the point is held half an edge outside.
  vmesh_octant_rec* at = r;
  const double far_out[3] = {100, 4, 4};
  EXPECT_DOUBLE_EQ(vmesh_get_octree_mesh_size(&at, far_out, 0), 0.85 * 2.5);
}

TEST_F(OctreeTest, PointOnAMidPlaneBelongsToTheHighChild) {
  init(0, 0, 0, 8, 8, 8);
  ASSERT_EQ(vmesh_divide_terminal_octant(root()), 1);
  EXPECT_EQ(root()->status, VMESH_OCTANT_DIVIDED);
  EXPECT_EQ(root()->links, nullptr);
  EXPECT_EQ(terminal_at(4, 4, 4), vmesh_get_octant_child(root(), 7));
  EXPECT_EQ(terminal_at(4, 3.9, 3.9), vmesh_get_octant_child(root(), 1));
  for (int i = 0; i < 8; ++i) {
    vmesh_octant_rec* c = vmesh_get_octant_child(root(), i);
    EXPECT_EQ(c->id, i + 2);
    EXPECT_EQ(c->parent, root());
    EXPECT_DOUBLE_EQ(c->size, 4.0);
    EXPECT_DOUBLE_EQ(c->origin[0], 4.0 * (i & 1));
    EXPECT_DOUBLE_EQ(c->origin[2], 4.0 * (i >> 2));
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(vmesh_get_octant_corner(c, k)->value, 4.0f);
  }
  EXPECT_EQ(vmesh_get_octant_child(root(), 0)->origin, root()->origin);
  expect_links_consistent();
  expect_corners_shared();
}

TEST_F(OctreeTest, DivisionNextToCoarserNeighboursCascades) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_divide_terminal_octant(terminal_at(1, 1, 1));
  vmesh_divide_terminal_octant(terminal_at(3, 3, 3));
  // The octant at (3,3,3) of edge 2 had the edge-4 octants beyond x, y and z = 4 next to it.
  EXPECT_DOUBLE_EQ(terminal_at(3.5, 3.5, 3.5)->size, 1.0);
  for (const double* p : {std::array<double, 3>{4.5, 3, 3}.data(), std::array<double, 3>{3, 4.5, 3}.data(),
                          std::array<double, 3>{3, 3, 4.5}.data()})
    EXPECT_DOUBLE_EQ(terminal_at(p[0], p[1], p[2])->size, 2.0);
  // Going one level deeper there cascades again, into the octants beyond 4.
  vmesh_divide_terminal_octant(terminal_at(3.9, 3.9, 3.9));
  EXPECT_DOUBLE_EQ(terminal_at(4.2, 3.9, 3.9)->size, 1.0);
  EXPECT_DOUBLE_EQ(terminal_at(5, 3.9, 3.9)->size, 1.0);
  EXPECT_DOUBLE_EQ(terminal_at(6.5, 3.9, 3.9)->size, 2.0);
  expect_balanced();
  expect_links_consistent();
  expect_corners_shared();
}

TEST_F(OctreeTest, OctantsBelowTheDepthLimitAreNotDivided) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_octree.max_depth = 2;
  vmesh_octree.min_size = 2.0;
  vmesh_divide_terminal_octant(root());
  vmesh_octant_rec* four = terminal_at(1, 1, 1);
  ASSERT_EQ(vmesh_divide_terminal_octant(four), 1);
  vmesh_octant_rec* two = terminal_at(1, 1, 1);
  const int counter = vmesh_octree.counter;
  EXPECT_EQ(vmesh_divide_terminal_octant(two), 0);
  EXPECT_EQ(two->status, VMESH_OCTANT_EMPTY);
  EXPECT_EQ(vmesh_octree.counter, counter);
  EXPECT_EQ(vmesh_run.warning_count, 1);
  // Imposing finer than the limit stops at the deepest octant with half its edge / E.
  const double p[3] = {1, 1, 1};
  vmesh_impose_point_size_on_octree(p, 0.01, 0.5, 0, 1);
  EXPECT_EQ(terminal_at(1, 1, 1), two);
  EXPECT_NEAR(size_at(1, 1, 1), 0.85 * 1.0, 1e-6);
}

// A refinement that asks too fine at many points prints the warning as often as the engine
// prints a repeated message, then its note once; the run's total counts every one, and
// the next run prints it again.
TEST_F(OctreeTest, TooFineWarningIsPrintedTwentyTimesARunAndCountedEveryTime) {
  std::ostringstream err, msg;
  std::ostream* const saved_err = ZKZeltoStreams::zkerr_ptr;
  std::ostream* const saved_msg = ZKZeltoStreams::zkmsg_ptr;
  ZKZeltoStreams::zkerr_ptr = &err, ZKZeltoStreams::zkmsg_ptr = &msg;
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::string warning = "Too fine octree required at point";
  const std::string note = "The previous message was issued too many times and has been suppressed";
  for (const int run : {1, 2}) {
    SCOPED_TRACE("run " + std::to_string(run));
    ++vmesh_run.run_counter;
    err.str(""), msg.str("");
    vmesh_run.warning_count = 0;
    init(0, 0, 0, 8, 8, 8);
    vmesh_run.warnings_off = 0;
    vmesh_octree.max_depth = 2;
    vmesh_octree.min_size = 2.0;
    for (int i = 0; i < 30; ++i) {
      const double p[3] = {0.25 + 0.25 * i, 1, 1};
      vmesh_impose_point_size_on_octree(p, 0.01, 0.5, 0, 1);
    }
    EXPECT_EQ(vmesh_run.warning_count, 30);
    for (const std::string& text : {err.str(), msg.str()}) {
      EXPECT_EQ(count(text, warning), 20) << text;
      EXPECT_EQ(count(text, note), 1) << text;
      EXPECT_GT(text.find(note), text.rfind(warning)) << text;
    }
  }
  ZKZeltoStreams::zkerr_ptr = saved_err, ZKZeltoStreams::zkmsg_ptr = saved_msg;
}

TEST_F(OctreeTest, ImposedSizeIsAnsweredAtThePoint) {
  init(0, 0, 0, 8, 8, 8);
  const double p[3] = {1.3, 5.2, 2.7};
  vmesh_impose_point_size_on_octree(p, 0.3, 0.5, 0, 1);
  const vmesh_octant_rec* at = terminal_at(p[0], p[1], p[2]);
  // Depth: the octant edge l with a' <= l < 2a', a' = 0.3 / 0.85.
  const double a = 0.3 / 0.85;
  EXPECT_LE(a, at->size);
  EXPECT_LT(at->size, 2 * a);
  EXPECT_NEAR(size_at(p[0], p[1], p[2]), 0.3, 1e-6);
  // Far away the octree stays coarse.
  EXPECT_GT(size_at(7.5, 0.5, 7.5), 1.0);
  expect_balanced();
  expect_links_consistent();
  expect_corners_shared();
}

TEST_F(OctreeTest, CoarseSizesTouchOnlyAnUndividedRoot) {
  init(0, 0, 0, 8, 8, 8);
  const double p[3] = {1, 1, 1};
  vmesh_impose_point_size_on_octree(p, 0.85 * 10, 0.5, 0, 1);  // a' >= R: nothing
  EXPECT_DOUBLE_EQ(size_at(1, 1, 1), 0.85 * 8);
  vmesh_impose_point_size_on_octree(p, 0.85 * 5, 0.5, 0, 1);  // R/2 < a' < R: root corners
  EXPECT_DOUBLE_EQ(size_at(1, 1, 1), 0.85 * 5);
  EXPECT_EQ(root()->status, VMESH_OCTANT_EMPTY);
  vmesh_impose_point_size_on_octree(p, 0.85 * 2, 0.5, 0, 1);
  ASSERT_EQ(root()->status, VMESH_OCTANT_DIVIDED);
  const double far_size = size_at(7, 7, 7);
  vmesh_impose_point_size_on_octree(p, 0.85 * 4.5, 0.5, 0, 1);  // on a divided root: nothing
  EXPECT_DOUBLE_EQ(size_at(7, 7, 7), far_size);
  vmesh_impose_point_size_on_octree(p, 0.0, 0.5, 0, 1);
  vmesh_impose_point_size_on_octree(p, -1.0, 0.5, 0, 1);
  EXPECT_DOUBLE_EQ(size_at(7, 7, 7), far_size);
}

TEST_F(OctreeTest, SizesSpreadIntoTheNeighboursOnTheNearSide) {
  // Corner value 0.6 in the octant of edge 1 at (4,4,4), the point near its low x face.
  const double size = 0.85 * 0.6;
  init(0, 0, 0, 8, 8, 8);
  const double near_face[3] = {4.05, 4.5, 4.5};
  vmesh_impose_point_size_on_octree(near_face, size, 0.5, 0, 1);
  ASSERT_DOUBLE_EQ(terminal_at(4.05, 4.5, 4.5)->size, 1.0);
  EXPECT_NEAR(size_at(4.5, 4.5, 4.5), size, 1e-6);
  // Across x = 4 the neighbour, divided to the same edge, carries the value too.
  EXPECT_DOUBLE_EQ(terminal_at(3.5, 4.5, 4.5)->size, 1.0);
  EXPECT_NEAR(size_at(3.5, 4.5, 4.5), size, 1e-6);
  EXPECT_GT(size_at(5.5, 4.5, 4.5), 0.6);
  EXPECT_GT(size_at(4.5, 5.5, 4.5), 0.6);
  // Without the spread only the octant itself takes it.
  init(0, 0, 0, 8, 8, 8);
  vmesh_impose_point_size_on_octree(near_face, size, 0.5, 0, 0);
  EXPECT_NEAR(size_at(4.5, 4.5, 4.5), size, 1e-6);
  EXPECT_GT(size_at(3.5, 4.5, 4.5), 0.6);
  // A band of 0 does not spread either.
  init(0, 0, 0, 8, 8, 8);
  vmesh_impose_point_size_on_octree(near_face, size, 0.0, 0, 1);
  EXPECT_GT(size_at(3.5, 4.5, 4.5), 0.6);
  // Near a corner the edge and corner diagonal octants are refined too.
  init(0, 0, 0, 8, 8, 8);
  const double near_corner[3] = {4.05, 4.05, 4.05};
  vmesh_impose_point_size_on_octree(near_corner, size, 0.5, 0, 1);
  for (const auto& q : {std::array<double, 3>{3.5, 4.5, 4.5}, std::array<double, 3>{3.5, 3.5, 4.5},
                        std::array<double, 3>{4.5, 3.5, 3.5}, std::array<double, 3>{3.5, 3.5, 3.5}}) {
    EXPECT_DOUBLE_EQ(terminal_at(q[0], q[1], q[2])->size, 1.0);
    EXPECT_NEAR(size_at(q[0], q[1], q[2]), size, 1e-6);
  }
  expect_balanced();
  expect_links_consistent();
  expect_corners_shared();
}

TEST_F(OctreeTest, PointsOutsideTheBoxAreClippedIntoIt) {
  init(0, 0, 0, 8, 8, 8);
  double p[3] = {-1, 4, 10};
  EXPECT_DOUBLE_EQ(vmesh_clip_point_to_octree_box(p, 0.5), 0.5 + 0.5 * (1 + 2));
  EXPECT_DOUBLE_EQ(p[0], 0.0);
  EXPECT_DOUBLE_EQ(p[1], 4.0);
  EXPECT_DOUBLE_EQ(p[2], 8.0);
  const double out[3] = {-0.1, 4, 4};
  vmesh_impose_point_size_on_octree(out, 0.85 * 0.4, 0.5, 1, 1);
  EXPECT_NEAR(size_at(0, 4, 4), 0.85 * 0.45, 1e-6);  // 0.4 plus half the 0.1 moved
}

TEST_F(OctreeTest, ManyImposedSizesKeepTheTreeBalanced) {
  init(-1, -1, -1, 1, 1, 1);
  // Sizes along a helix falling from 0.2 to 0.01, as a curve would leave them.
  for (int k = 0; k <= 200; ++k) {
    const double t = k / 200.0, angle = 6 * t * 3.141592653589793;
    const double p[3] = {0.8 * std::cos(angle), 0.8 * std::sin(angle), 1.6 * t - 0.8};
    vmesh_impose_point_size_on_octree(p, 0.2 - 0.19 * t, 0.5, 0, 1);
  }
  EXPECT_GT(terminals().size(), 1000u);
  expect_balanced();
  expect_links_consistent();
  expect_corners_shared();
  // The query answers the smallest size imposed near a point or less.
  for (int k = 0; k <= 200; k += 25) {
    const double t = k / 200.0, angle = 6 * t * 3.141592653589793;
    EXPECT_LE(size_at(0.8 * std::cos(angle), 0.8 * std::sin(angle), 1.6 * t - 0.8), 0.2 - 0.19 * t + 1e-6);
  }
}

TEST_F(OctreeTest, UniformRefinementDividesEveryOctantBelow) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_refine_octant_uniformly(root(), 2, 1.5);
  EXPECT_EQ(terminals().size(), 64u);
  for (vmesh_octant_rec* o : terminals()) {
    EXPECT_DOUBLE_EQ(o->size, 2.0);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(vmesh_get_octant_corner(o, i)->value, 1.5f);
  }
  expect_corners_shared();
  expect_links_consistent();
}

TEST_F(OctreeTest, NodesMoveToTheChildrenWhenTheirOctantIsDivided) {
  init(0, 0, 0, 8, 8, 8);
  int owner = 0;
  const double a[3] = {1, 1, 1}, b[3] = {7, 7, 7}, c[3] = {1, 7, 1};
  vmesh_node_rec* inner = vmesh_create_node(a, nullptr, VMESH_REGION, &owner, nullptr);
  EXPECT_EQ(inner->octant, root());
  EXPECT_EQ(root()->status, VMESH_OCTANT_REGION_NODES);
  EXPECT_FLOAT_EQ(inner->size, 0.85f * 8);
  vmesh_node_rec* boundary = vmesh_create_node(b, nullptr, VMESH_SURFACE, &owner, nullptr);
  EXPECT_EQ(root()->status, VMESH_OCTANT_OTHER_NODES);
  vmesh_node_rec* other = vmesh_create_node(c, nullptr, VMESH_REGION, &owner, nullptr);
  EXPECT_EQ(root()->links->node_count, 3);
  vmesh_divide_terminal_octant(root());
  EXPECT_EQ(inner->octant, vmesh_get_octant_child(root(), 0));
  EXPECT_EQ(boundary->octant, vmesh_get_octant_child(root(), 7));
  EXPECT_EQ(other->octant, vmesh_get_octant_child(root(), 2));
  EXPECT_FLOAT_EQ(inner->size, 0.85f * 4);
  EXPECT_EQ(inner->octant->status, VMESH_OCTANT_REGION_NODES);
  EXPECT_EQ(boundary->octant->status, VMESH_OCTANT_OTHER_NODES);
  EXPECT_EQ(vmesh_get_octant_child(root(), 1)->status, VMESH_OCTANT_EMPTY);
  ASSERT_EQ(inner->octant->links->node_count, 1);
  EXPECT_EQ(inner->octant->links->nodes[0], inner);
  vmesh_remove_node_from_octant(boundary);
  EXPECT_EQ(vmesh_get_octant_child(root(), 7)->links->node_count, 0);
}

std::set<vmesh_octant_rec*> as_set(vmesh_octant_rec** out, int n) { return {out, out + n}; }

// The terminal octants met just beside the points, by descent from the root.
std::set<vmesh_octant_rec*> beside(const std::vector<std::array<double, 3>>& points) {
  std::set<vmesh_octant_rec*> s;
  for (const auto& p : points) {
    bool in = true;
    for (int j = 0; j < 3; ++j) in = in && p[j] >= vmesh_octree.box[j] && p[j] < vmesh_octree.box[j + 3];
    if (in) s.insert(vmesh_find_terminal_octant(vmesh_mesh.root_octant, p.data()));
  }
  return s;
}

TEST_F(OctreeTest, NeighbourCollectorsListTheOctantsThatTouch) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_divide_terminal_octant(terminal_at(5, 1, 1));  // finer beyond x = 4
  vmesh_octant_rec* o = terminal_at(1, 1, 1);          // edge 4 at the origin
  vmesh_octant_rec* out[64];
  EXPECT_EQ(vmesh_get_face_neighbours(o, out, 0), 1);  // on the box
  ASSERT_EQ(vmesh_get_face_neighbours(o, out, 5), 5);
  EXPECT_EQ(out[0], o);
  for (int k = 1; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(out[k]->origin[0], 4.0);
    EXPECT_DOUBLE_EQ(out[k]->size, 2.0);
  }
  EXPECT_LT(out[1]->id, out[4]->id);
  ASSERT_EQ(vmesh_get_face_neighbours(o, out, 4), 2);
  EXPECT_EQ(out[1], terminal_at(1, 5, 1));
  // The edge x = 4, y = 4 along z: two finer octants across x, one across y, one diagonal.
  const int n = vmesh_get_edge_neighbours(o, out, 5, 4);
  EXPECT_EQ(out[0], o);
  EXPECT_EQ(as_set(out, n), beside({{1, 1, 1}, {4.5, 3.9, 1}, {4.5, 3.9, 3}, {3.9, 4.5, 1}, {4.5, 4.5, 1}}));
  EXPECT_EQ(n, 5);
  const int m = vmesh_get_corner_neighbours(o, out, 7);  // the corner (4, 4, 4)
  EXPECT_EQ(m, 8);
  std::vector<std::array<double, 3>> around;
  for (int d = 0; d < 8; ++d) around.push_back({d & 1 ? 4.1 : 3.9, d & 2 ? 4.1 : 3.9, d & 4 ? 4.1 : 3.9});
  EXPECT_EQ(as_set(out, m), beside(around));
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_face_neighbours(o, out, 6); }).number, 3864);
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_edge_neighbours(o, out, 0, 5); }).number, 3864);
}

// On a graded tree every corner of every terminal octant is met by the octants a descent
// from the root finds just beside it, coarser and finer neighbours alike, listed in the
// order of the directions.
TEST_F(OctreeTest, CornerNeighboursOfAGradedTreeAreTheOctantsFoundFromTheRoot) {
  init(-1, -1, -1, 1, 1, 1);
  for (int k = 0; k <= 40; ++k) {
    const double t = k / 40.0, angle = 4 * t * 3.141592653589793;
    const double p[3] = {0.7 * std::cos(angle), 0.7 * std::sin(angle), 1.4 * t - 0.7};
    vmesh_impose_point_size_on_octree(p, 0.3 - 0.25 * t, 0.5, 0, 1);
  }
  const std::vector<vmesh_octant_rec*> all = terminals();
  double smallest = 1e300, largest = 0.0;
  for (vmesh_octant_rec* o : all) smallest = std::min(smallest, o->size), largest = std::max(largest, o->size);
  ASSERT_GE(largest, 4.0 * smallest);  // graded, not uniform
  const double d = 0.1 * smallest;
  vmesh_octant_rec* out[64];
  int mismatches = 0;
  for (vmesh_octant_rec* o : all)
    for (int corner = 0; corner < 8; ++corner) {
      std::vector<std::array<double, 3>> around;
      for (int k = 0; k < 8; ++k) {
        std::array<double, 3> q;
        for (int j = 0; j < 3; ++j) q[j] = o->origin[j] + o->size * ((corner >> j) & 1) + ((k >> j) & 1 ? d : -d);
        around.push_back(q);
      }
      // In the order of the directions, each octant at its first one.
      std::vector<vmesh_octant_rec*> want{o};
      for (const auto& q : around)
        if (vmesh_octant_rec* t = beside({q}).empty() ? nullptr : *beside({q}).begin();
            t != nullptr && std::find(want.begin(), want.end(), t) == want.end())
          want.push_back(t);
      const int m = vmesh_get_corner_neighbours(o, out, corner);
      if (as_set(out, m) != beside(around) || std::vector<vmesh_octant_rec*>(out, out + m) != want) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0) << all.size() << " octants";
}

// A corner's neighbourhood found by one octant is given to every other octant meeting at
// the point, each getting itself first and the others in the order of the directions, as
// a descent from the root finds them: inside the tree, on a face and on an edge of the box,
// with octants of three sizes at the point, asked in both orders, and again after a division
// at the point makes the kept neighbourhood stale.
TEST_F(OctreeTest, CornerNeighbourhoodKeptByOneOctantIsTheOthersAtThePoint) {
  const std::array<double, 3> corners[] = {{4, 4, 4}, {4, 4, 8}, {4, 8, 8}, {6, 4, 4}};
  const int meeting[] = {8, 4, 2, 8};
  for (int c = 0; c < 4; ++c)
    for (bool reversed : {false, true}) {
      const double* P = corners[c].data();
      init(0, 0, 0, 8, 8, 8);
      vmesh_divide_terminal_octant(root());
      for (int i = 0; i < 8; ++i) vmesh_divide_terminal_octant(vmesh_get_octant_child(root(), i));
      vmesh_divide_terminal_octant(terminal_at(P[0] + 0.5, P[1] - 0.5, P[2] - 0.5));  // finer on one side
      vmesh_divide_terminal_octant(terminal_at(P[0] + 0.25, P[1] - 0.25, P[2] - 0.25));  // and finer again
      for (int round = 0; round < 2; ++round) {
        std::vector<vmesh_octant_rec*> at;
        for (vmesh_octant_rec* o : terminals()) {
          bool meets = true;
          for (int j = 0; j < 3; ++j) meets = meets && (o->origin[j] == P[j] || o->origin[j] + o->size == P[j]);
          if (meets) at.push_back(o);
        }
        ASSERT_EQ(static_cast<int>(at.size()), meeting[c]) << c << " " << round;
        if (reversed) std::reverse(at.begin(), at.end());
        for (int ask = 0; ask < 2; ++ask)
          for (vmesh_octant_rec* o : at) {
            int corner = 0;
            for (int j = 0; j < 3; ++j) corner |= o->origin[j] < P[j] ? 1 << j : 0;
            std::vector<vmesh_octant_rec*> want{o};
            const double d = 0.1 * o->size;
            for (int k = 0; k < 8; ++k) {
              const std::set<vmesh_octant_rec*> t =
                  beside({{P[0] + (k & 1 ? d : -d), P[1] + (k & 2 ? d : -d), P[2] + (k & 4 ? d : -d)}});
              if (!t.empty() && std::find(want.begin(), want.end(), *t.begin()) == want.end()) want.push_back(*t.begin());
            }
            vmesh_octant_rec* out[64];
            const int m = vmesh_get_corner_neighbours(o, out, corner);
            EXPECT_EQ(std::vector<vmesh_octant_rec*>(out, out + m), want)
                << "corner " << P[0] << " " << P[1] << " " << P[2] << (reversed ? " reversed" : "") << " round "
                << round << " ask " << ask << " octant at " << o->origin[0] << " " << o->origin[1] << " "
                << o->origin[2] << " size " << o->size;
          }
        vmesh_divide_terminal_octant(terminal_at(P[0] - 0.5, P[1] - 0.5, P[2] - 0.5));
      }
    }
}

// A point's terminal octant found from any octant of the tree, near or far, terminal or
// divided, or from none, is the one the descent from the root finds: the search starts it
// from the octant of an earlier point near it.
TEST_F(OctreeTest, TerminalOctantFoundFromAnyOctantIsTheOneFromTheRoot) {
  init(-1, -1, -1, 1, 1, 1);
  for (int k = 0; k <= 20; ++k) {
    const double t = k / 20.0, angle = 3 * t * 3.141592653589793;
    const double p[3] = {0.6 * std::cos(angle), 0.6 * std::sin(angle), 1.2 * t - 0.6};
    vmesh_impose_point_size_on_octree(p, 0.3 - 0.25 * t, 0.5, 0, 1);
  }
  std::vector<vmesh_octant_rec*> hints{nullptr, root()};
  for (vmesh_octant_rec* o : terminals()) hints.push_back(o);
  for (vmesh_octant_rec* o : terminals())
    if (o->parent != nullptr) hints.push_back(o->parent);
  int checked = 0, mismatches = 0;
  for (int i = 0; i < 200; ++i) {
    // Points on a lattice off the octants' planes, and the corners of octants themselves.
    const double p[3] = {-0.99 + 0.0099 * ((37 * i) % 200), -0.99 + 0.0099 * ((53 * i) % 200), -0.99 + 0.0099 * i};
    const vmesh_octant_rec* corner_of = hints[2 + i % (hints.size() - 2)];
    const double q[3] = {corner_of->origin[0] + corner_of->size, corner_of->origin[1], corner_of->origin[2] + corner_of->size};
    for (const double* x : {p, q}) {
      if (!(x[0] < 1 && x[1] < 1 && x[2] < 1)) continue;
      vmesh_octant_rec* want = vmesh_find_terminal_octant(root(), x);
      for (std::size_t h = 0; h < hints.size(); h += 1 + i % 7, ++checked)
        if (vmesh_find_terminal_octant(vmesh_find_terminal_octant_near(hints[h], x), x) != want) ++mismatches;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(mismatches, 0);
}

// The points 0.1 beside a corner or, along an edge at two heights, beside the edge.
std::vector<std::array<double, 3>> around_corner(const double c[3]) {
  std::vector<std::array<double, 3>> around;
  for (int d = 0; d < 8; ++d)
    around.push_back({c[0] + (d & 1 ? 0.1 : -0.1), c[1] + (d & 2 ? 0.1 : -0.1), c[2] + (d & 4 ? 0.1 : -0.1)});
  return around;
}

// Neighbourhoods asked again after the tree has changed are those of the tree as it is:
// a division next to the corner or edge, and a new octree whose records take the
// addresses of the last one's with other neighbours.
TEST_F(OctreeTest, NeighbourhoodsAskedAgainFollowTheChangedTree) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_octant_rec* o = terminal_at(1, 1, 1);
  vmesh_octant_rec* out[64];
  const double corner[3] = {4, 4, 4};
  for (int round = 0; round < 2; ++round) {
    const int m = vmesh_get_corner_neighbours(o, out, 7);
    EXPECT_EQ(m, 8) << round;
    EXPECT_EQ(as_set(out, m), beside(around_corner(corner))) << round;
    const int n = vmesh_get_edge_neighbours(o, out, 5, 4);  // x = 4, y = 4 along z
    EXPECT_EQ(as_set(out, n), beside({{3.9, 3.9, 1}, {4.1, 3.9, 1}, {3.9, 4.1, 1}, {4.1, 4.1, 1}, {4.1, 3.9, 3},
                                      {3.9, 4.1, 3}, {4.1, 4.1, 3}}))
        << round;
    EXPECT_EQ(n, round == 0 ? 4 : 5) << round;
    vmesh_divide_terminal_octant(terminal_at(5, 5, 5));
    vmesh_divide_terminal_octant(terminal_at(5, 5, 1));
  }
  // The corner (8, 4, 4) of an octant in the high corner, on the box's face.
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_divide_terminal_octant(terminal_at(5, 5, 5));
  EXPECT_EQ(vmesh_get_corner_neighbours(terminal_at(7, 5, 5), out, 1), 4);
  // The same records now lie at the origin: the corner (4, 0, 0) is on two faces of the box.
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_divide_terminal_octant(terminal_at(1, 1, 1));
  const double low[3] = {4, 0, 0};
  const int m = vmesh_get_corner_neighbours(terminal_at(3, 1, 1), out, 1);
  EXPECT_EQ(as_set(out, m), beside(around_corner(low)));
  EXPECT_EQ(m, 2);
}

// Where eight octants meet, the one asking for its low corner comes last of them: the
// answer, found or kept, fills eight places and writes nothing past them.
TEST_F(OctreeTest, CornerNeighboursOfEightOctantsFillEightPlaces) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_octant_rec* o = terminal_at(5, 5, 5);  // its corner 0 is (4, 4, 4)
  vmesh_octant_rec guard{};
  for (int ask = 0; ask < 2; ++ask) {
    vmesh_octant_rec* out[9];
    out[8] = &guard;
    ASSERT_EQ(vmesh_get_corner_neighbours(o, out, 0), 8) << ask;
    EXPECT_EQ(out[8], &guard) << ask;
    EXPECT_EQ(out[0], o) << ask;
    EXPECT_EQ(as_set(out, 8), beside(around_corner(o->origin))) << ask;
  }
}

// A division away from a kept neighbourhood leaves it as it was; one inside it, made after
// the kept neighbourhood was found whole again, is still seen.
TEST_F(OctreeTest, NeighbourhoodKeptOverADivisionElsewhereFollowsALaterOneInside) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_divide_terminal_octant(terminal_at(1, 1, 1));
  vmesh_octant_rec* o = terminal_at(1, 1, 1);  // the corner 7 at (2, 2, 2)
  const double corner[3] = {2, 2, 2};
  vmesh_octant_rec* out[64];
  const int first = vmesh_get_corner_neighbours(o, out, 7);
  const std::set<vmesh_octant_rec*> before = as_set(out, first);
  ASSERT_EQ(vmesh_divide_terminal_octant(terminal_at(7, 7, 7)), 1);
  for (int ask = 0; ask < 2; ++ask) {
    const int m = vmesh_get_corner_neighbours(o, out, 7);
    EXPECT_EQ(m, 8) << ask;
    EXPECT_EQ(as_set(out, m), before) << ask;
  }
  ASSERT_EQ(vmesh_divide_terminal_octant(terminal_at(3, 3, 3)), 1);
  const int m = vmesh_get_corner_neighbours(o, out, 7);
  EXPECT_EQ(m, 8);
  EXPECT_EQ(as_set(out, m), beside(around_corner(corner)));
  EXPECT_NE(as_set(out, m), before);
}

// A node's reach asked again while the tree is divided around it is the one a location
// from the root finds in the tree as it is, octant for octant: divisions of its octant, of
// octants in its neighbourhood and of face neighbours outside it that change its reach
// (at (2.5, 2.5, 2.5) the neighbour across z drops x and y, then the one across x drops z).
// What was kept is let go halfway, as at the end of a front, and found again. Every first
// ask is preceded by the search's prefetch of the kept answer, on an empty, a growing and
// a filled table.
TEST_F(OctreeTest, NodeReachKeptBetweenCallsFollowsTheDividedTree) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  int owner = 0;
  std::vector<vmesh_node_rec*> nodes;
  for (const auto& p : std::vector<std::array<double, 3>>{
           {2.5, 2.5, 2.5}, {3.9, 3.9, 3.9}, {3.5, 2.2, 3.7}, {4.2, 3.8, 2}, {6, 6, 6.1}, {1, 1, 1}})
    nodes.push_back(vmesh_create_node(p.data(), nullptr, VMESH_REGION, &owner, nullptr));
  const std::vector<std::array<double, 3>> divisions{{2, 2, 6}, {6, 2, 2}, {7, 7, 7}, {3, 3, 3}, {4.5, 3.5, 3.5}, {1, 1, 1}};
  for (size_t step = 0; step <= divisions.size(); ++step) {
    for (vmesh_node_rec* n : nodes)
      for (double tolerance : {1.0, 0.5}) {
        vmesh_octant_rec* want[64];
        const int w = vmesh_locate_point_octant(root(), want, n->point, tolerance);
        for (int ask = 0; ask < 2; ++ask) {
          if (ask == 0) vmesh_prefetch_node_reach(n, tolerance);
          vmesh_octant_rec* got[9];
          const int g = vmesh_get_node_reached_octants(n, tolerance, got);
          EXPECT_EQ(std::vector<vmesh_octant_rec*>(got, got + g), std::vector<vmesh_octant_rec*>(want, want + w))
              << "step " << step << " node " << n->point[0] << " " << n->point[1] << " " << n->point[2]
              << " tolerance " << tolerance;
          // The inline prefetch asks for the slot the call keeps the answer in.
          EXPECT_EQ(vmesh_kept_detail::kept_nodes[vmesh_kept_detail::kept_node_index(n, tolerance)].node, n);
          // With no octant made since, the answer is read in place.
          const vmesh_kept_detail::kept_node_reach* k = vmesh_kept_node_reach(n, tolerance);
          ASSERT_NE(k, nullptr) << "step " << step;
          EXPECT_EQ(std::vector<vmesh_octant_rec*>(k->out, k->out + k->count), std::vector<vmesh_octant_rec*>(want, want + w))
              << "step " << step << " tolerance " << tolerance;
        }
      }
    if (step < divisions.size()) {
      const auto& d = divisions[step];
      vmesh_divide_terminal_octant(terminal_at(d[0], d[1], d[2]));
      // Octants were made: no answer is read in place until the call has looked at it again.
      for (vmesh_node_rec* n : nodes) EXPECT_EQ(vmesh_kept_node_reach(n, 1.0), nullptr) << "step " << step;
    }
    if (step == divisions.size() / 2) vmesh_release_node_reaches();
  }
}

// Near a front's close the table of kept reaches shrinks: its answers stay those of a
// location from the root, it keeps no more slots than asked for while nodes are made,
// and once released it grows with the nodes again.
TEST_F(OctreeTest, ShrunkNodeReachTableGivesTheLocatedOctants) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_divide_terminal_octant(terminal_at(5, 5, 5));
  int owner = 0;
  std::vector<vmesh_node_rec*> nodes;
  auto make_nodes = [&](double shift) {
    for (int i = 0; i < 40; ++i) {
      const double p[3] = {0.1 + 0.19 * i, 0.2 + 0.17 * i + shift, 7.9 - 0.19 * i};
      nodes.push_back(vmesh_create_node(p, nullptr, VMESH_REGION, &owner, nullptr));
    }
  };
  auto ask_all = [&](const char* when) {
    for (int round = 0; round < 2; ++round)
      for (vmesh_node_rec* n : nodes)
        for (double tolerance : {1.0, 0.5}) {
          vmesh_octant_rec* want[64];
          const int w = vmesh_locate_point_octant(root(), want, n->point, tolerance);
          vmesh_prefetch_node_reach(n, tolerance);
          vmesh_octant_rec* got[9];
          const int g = vmesh_get_node_reached_octants(n, tolerance, got);
          EXPECT_EQ(std::vector<vmesh_octant_rec*>(got, got + g), std::vector<vmesh_octant_rec*>(want, want + w))
              << when << " round " << round << " node " << n->point[0] << " " << n->point[1] << " " << n->point[2]
              << " tolerance " << tolerance;
        }
  };
  make_nodes(0.0);
  ask_all("grown");
  const std::size_t grown = vmesh_kept_detail::kept_nodes.size();
  EXPECT_GT(grown, 8u);
  vmesh_shrink_node_reaches(3);
  EXPECT_EQ(vmesh_kept_detail::kept_nodes.size(), 8u);
  ask_all("shrunk");
  make_nodes(0.05);
  ask_all("shrunk, more nodes");
  EXPECT_EQ(vmesh_kept_detail::kept_nodes.size(), 8u);
  vmesh_release_node_reaches();
  ask_all("released");
  EXPECT_GE(vmesh_kept_detail::kept_nodes.size(), grown);
}

TEST_F(OctreeTest, PointLocationAddsTheOctantsWithinTheTolerance) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_octant_rec* out[64];
  const double p[3] = {3.9, 3.9, 3.9};
  EXPECT_EQ(vmesh_locate_point_octant(root(), out, p, 0.5), 1);  // an undivided root
  vmesh_divide_terminal_octant(root());
  EXPECT_EQ(vmesh_locate_point_octant(root(), out, p, 0.0), 1);
  EXPECT_EQ(out[0], terminal_at(3.9, 3.9, 3.9));
  EXPECT_EQ(vmesh_locate_point_octant(root(), out, p, 0.1), 8);  // near the corner (4,4,4)
  const double mid_face[3] = {3.9, 2, 2};
  EXPECT_EQ(vmesh_locate_point_octant(root(), out, mid_face, 0.1), 2);
  EXPECT_EQ(out[1], terminal_at(4.1, 2, 2));
  const double centre[3] = {2, 2, 2};
  EXPECT_EQ(vmesh_locate_point_octant(root(), out, centre, 0.4), 1);
  // A terminal start octant is used as it is.
  EXPECT_EQ(vmesh_locate_point_octant(out[0], out, centre, 0.0), 1);
}

// The search asks for a reach's neighbourhood before it reads it, found anew and kept:
// the octants are those of the location, for the octant alone, a face, an edge and a corner.
TEST_F(OctreeTest, PrefetchedReachGivesTheLocatedOctants) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_divide_terminal_octant(terminal_at(5, 5, 5));
  const struct {
    std::array<double, 3> p;
    double tolerance;
    int kind;
  } cases[] = {{{2, 2, 2}, 0.4, 0}, {{3.9, 2, 2}, 0.1, 1}, {{3.9, 3.9, 2}, 0.1, 2}, {{3.9, 3.9, 3.9}, 0.1, 3},
               {{4.1, 4.1, 4.1}, 0.2, 3}, {{5.9, 4.1, 5}, 0.2, 2}};
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : cases) {
      vmesh_octant_rec* at = terminal_at(c.p[0], c.p[1], c.p[2]);
      const vmesh_octant_reach reach = vmesh_get_point_octant_reach(at, c.p.data(), c.tolerance);
      EXPECT_EQ(reach.kind, c.kind) << c.p[0] << " " << c.p[1] << " " << c.p[2];
      vmesh_prefetch_reached_octants(at, reach);
      vmesh_octant_rec* got[64];
      const int g = vmesh_get_reached_octants(at, reach, got);
      vmesh_octant_rec* want[64];
      const int w = vmesh_locate_point_octant(root(), want, c.p.data(), c.tolerance);
      EXPECT_EQ(std::vector<vmesh_octant_rec*>(got, got + g), std::vector<vmesh_octant_rec*>(want, want + w))
          << "pass " << pass << " at " << c.p[0] << " " << c.p[1] << " " << c.p[2];
      if (c.kind >= 2) {
        // The inline prefetch asks for the slot the edge or corner neighbourhood is kept in:
        // an edge's by its octant, a corner's by the corner record.
        using namespace vmesh_kept_detail;
        const void* key = c.kind == 2 ? static_cast<const void*>(at) : at->item[reach.a];
        const int which = c.kind == 2 ? 8 + 6 * reach.a + reach.b : kCornerKept;
        const auto& k = kept[c.kind == 2 ? kept_index(at, which) : kept_corner_index(key)];
        EXPECT_EQ(k.key, key);
        EXPECT_EQ(k.which, which);
      }
    }
}

TEST_F(OctreeTest, NeighbourhoodIsListedOnceAndMarked) {
  init(0, 0, 0, 8, 8, 8);
  vmesh_divide_terminal_octant(root());
  vmesh_octant_rec* out[64];
  ASSERT_EQ(vmesh_collect_octant_neighbourhood(root(), out), 1);  // the root alone
  EXPECT_EQ(out[0], root());
  EXPECT_EQ(root()->id, -1);
  root()->id = 1;
  vmesh_divide_terminal_octant(terminal_at(1, 1, 1));
  vmesh_octant_rec* o = terminal_at(3, 3, 3);  // edge 2 at (2,2,2)
  const int n = vmesh_collect_octant_neighbourhood(o, out);
  EXPECT_EQ(out[0], o);
  std::set<vmesh_octant_rec*> listed(out, out + n);
  EXPECT_EQ(static_cast<int>(listed.size()), n);
  // Its seven siblings and the seven octants of edge 4 that touch it.
  EXPECT_EQ(n, 15);
  for (vmesh_octant_rec* q : listed) {
    EXPECT_LT(q->id, 0);
    q->id = -q->id;
  }
}

struct VertexCase {
  const char* name;
  double size, factor;
  double want_size;       // at the vertex; 0: nothing imposed
  double neighbour_edge;  // of the octant across the near face
};

class VmeshOctreeVertex : public OctreeTest, public ::testing::WithParamInterface<VertexCase> {};

TEST_P(VmeshOctreeVertex, FactorDecidesTheSizeAndTheBand) {
  const VertexCase& c = GetParam();
  init(0, 0, 0, 8, 8, 8);
  // In the octant of edge 1 at (4,4,4), 0.35 half-edges from its low x face: band 0.8
  // reaches that far into the neighbour, band 0.5 does not.
  const double p[3] = {4.15, 4.5, 4.5};
  vmesh_impose_vertex_size_on_octree(p, c.size, c.factor, 0);
  if (c.want_size == 0.0) {
    EXPECT_EQ(vmesh_octree.counter, 1);
    return;
  }
  EXPECT_NEAR(size_at(p[0], p[1], p[2]), c.want_size, 1e-6);
  EXPECT_DOUBLE_EQ(terminal_at(3.5, 4.5, 4.5)->size, c.neighbour_edge);
}

INSTANTIATE_TEST_SUITE_P(Cases, VmeshOctreeVertex,
                         ::testing::Values(VertexCase{"OwnSizeWithoutFactor", 0.85, 0.0, 0.0, 0.0},
                                           VertexCase{"HandedDownSize", -0.85, 0.0, 0.85, 2.0},
                                           VertexCase{"FullFactor", 0.85, 1.0, 0.85, 2.0},
                                           VertexCase{"SmallFactorWidensTheBand", 0.85, 0.4, 0.85, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
