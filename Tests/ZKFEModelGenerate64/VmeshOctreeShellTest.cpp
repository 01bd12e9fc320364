// The octree step over shells: a shell cut out of a quarter cylinder refines the octree
// to its own curvature rate times the radius over its parameter box only, with the
// balance rule kept; the octree mirror marks of shells and the size transfer from a
// shell to its mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshOctreeFixture.h"
#include "VmeshSurfaceFixture.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The whole-tree checks of the octree fixture, reachable from a model fixture.
struct octree_checks : vmesh_test::OctreeTest {
  using OctreeTest::expect_balanced;
  using OctreeTest::expect_corners_shared;
  void TestBody() override {}
};

class OctreeShellTest : public vmesh_test::SurfaceModel {
 protected:
  void SetUp() override {
    SurfaceModel::SetUp();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 1;
    vmesh_create_mesh_pools(4);
  }
  void TearDown() override {
    for (vmesh_shell_rec* h : shells_) {
      vmesh_destroy_shell(h);
      delete h;
    }
    vmesh_destroy_octree();
    vmesh_destroy_mesh();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 0;
    SurfaceModel::TearDown();
  }
  void init(double lo, double hi) {
    for (int j = 0; j < 3; ++j) vmesh_model.model_box[j] = lo, vmesh_model.model_box[j + 3] = hi;
    vmesh_init_octree();
  }
  static double size_at(const double p[3]) {
    vmesh_octant_rec* at = vmesh_mesh.root_octant;
    return vmesh_get_octree_mesh_size(&at, p, 1);
  }
  // A shell over the box [u0, u1] x [v0, v1] of the surface, asking for curvature only.
  vmesh_shell_rec* shell(int id, vmesh_surface_rec* s, double u0, double v0, double u1, double v1, double rate) {
    auto* h = new vmesh_shell_rec;
    shells_.push_back(h);
    h->id = id;
    h->size = 0.0f, h->factor = 0.0f, h->rate = static_cast<float>(rate);
    h->bg_surface = new vmesh_bg_surface_rec{s, u0, v0, u1, v1};
    return h;
  }
  // The smallest and largest size at points of the surface over a parameter box.
  static std::pair<double, double> sizes_over(const vmesh_surface_rec* s, double u0, double u1) {
    double lo = 1e30, hi = 0.0;
    for (int i = 0; i <= 24; ++i)
      for (int j = 1; j < 12; ++j) {
        double P[3];
        vmesh_get_surface_point(s, u0 + (u1 - u0) * i / 24.0, j / 12.0, P);
        const double q = size_at(P);
        lo = std::min(lo, q), hi = std::max(hi, q);
      }
    return {lo, hi};
  }
  std::vector<vmesh_shell_rec*> shells_;
};

struct CurvedShellCase {
  double radius, rate;
};

class OctreeCurvedShellTest : public OctreeShellTest, public ::testing::WithParamInterface<CurvedShellCase> {};

// Over its box the sizes are rate x radius (1 / curvature over the rate) within the
// octree's factor of two; the rest of the background surface keeps the coarse field.
TEST_P(OctreeCurvedShellTest, SizesFollowTheShellsCurvatureRateOverItsBoxOnly) {
  const CurvedShellCase k = GetParam();
  vmesh_surface_rec* s = cylinder(1, k.radius, 2 * k.radius);
  s->rate = 0.0f;  // the background surface's own values stay out of it
  init(-0.5 * k.radius, 2.5 * k.radius);
  vmesh_shell_rec* h = shell(1, s, 0.5, 0.0, 1.0, 1.0, k.rate);
  vmesh_refine_octree_shell(h);
  const double want = k.rate * k.radius;
  const auto [lo, hi] = sizes_over(s, 0.55, 0.95);
  EXPECT_NEAR(lo, want, 1e-5 * want);
  EXPECT_GE(lo, 0.5 * want);
  EXPECT_LE(hi, 2.0 * want);
  const auto [rest_lo, rest_hi] = sizes_over(s, 0.0, 0.1);
  EXPECT_GT(rest_lo, 1.5 * want);
  EXPECT_GE(rest_hi, rest_lo);
  octree_checks::expect_balanced();
  octree_checks::expect_corners_shared();
}

INSTANTIATE_TEST_SUITE_P(Cases, OctreeCurvedShellTest,
                         ::testing::Values(CurvedShellCase{1.0, 0.2}, CurvedShellCase{1.0, 0.1},
                                           CurvedShellCase{2.0, 0.1}),
                         vmesh_test::radius_rate_case_name<::testing::TestParamInfo<CurvedShellCase>>);

TEST_F(OctreeShellTest, ShellsThatAskForNothingLeaveTheOctree) {
  struct Case {
    const char* name;
    float size, factor, rate;
    int hole, removed, planar, background;
  };
  const Case cases[] = {
      {"size without factor or rate", 0.1f, 0.0f, 0.0f, 0, 0, 0, 1},
      {"hole", 0.0f, 0.0f, 0.2f, 1, 0, 0, 1},
      {"removed", 0.0f, 0.0f, 0.2f, 0, 1, 0, 1},
      {"planar background", 0.0f, 0.0f, 0.2f, 0, 0, 1, 1},
      {"no background surface", -0.1f, 0.0f, 0.2f, 0, 0, 0, 0},
  };
  vmesh_surface_rec* s = cylinder(1, 1.0, 2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    init(-0.5, 2.5);
    vmesh_shell_rec* h = shell(1, s, 0.0, 0.0, 1.0, 1.0, c.rate);
    h->size = c.size, h->factor = c.factor, h->hole = c.hole;
    if (c.removed != 0) h->id = 0;
    if (c.background == 0) h->bg_surface->surface = nullptr;
    s->planar = c.planar;
    vmesh_refine_octree_shell(h);
    EXPECT_EQ(vmesh_octree.counter, 1);
    s->planar = 0;
    vmesh_destroy_octree();
  }
}

TEST_F(OctreeShellTest, OctreeMirroringOfShellsNeedsAgreeingParameterBoxes) {
  struct Case {
    const char* name;
    double shift;  // of the mirror's box on one bound
    int bound, given, octree, want, warnings;
  };
  const Case cases[] = {
      {"same boxes", 0.0, 0, 0, 0, 1, 0},
      {"within 0.2", 0.15, 2, 0, 0, 1, 0},
      {"0.3 apart at u max", 0.3, 2, 0, 0, 0, 1},
      {"0.3 apart at v min", -0.3, 1, 0, 0, 0, 1},
      {"given yes, boxes apart", 0.3, 3, 1, 1, 0, 1},
      {"given no, boxes apart", 0.3, 0, 1, 0, 0, 0},
  };
  vmesh_surface_rec* s = cylinder(1, 1.0, 2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmesh_run.warning_count = 0;
    vmesh_shell_rec* a = shell(1, s, 0.0, 0.3, 0.5, 1.0, 0.0);
    vmesh_shell_rec* b = shell(2, s, 0.0, 0.3, 0.5, 1.0, 0.0);
    double* bounds[4] = {&b->bg_surface->u_min, &b->bg_surface->v_min, &b->bg_surface->u_max, &b->bg_surface->v_max};
    *bounds[c.bound] += c.shift;
    b->mirror_shell = a;
    b->mirror_simple = 1;
    b->mirror_octree_given = c.given, b->mirror_octree = c.octree;
    vmesh_mark_shell_octree_mirror(b);
    EXPECT_EQ(b->mirror_octree, c.want);
    EXPECT_EQ(vmesh_run.warning_count, c.warnings);
    vmesh_mark_shell_octree_mirror(a);  // no partner: untouched
    EXPECT_EQ(a->mirror_octree, 0);
  }
}

// A shell on a cylinder of radius 1 refined at rate 0.025 and its mirror on one of radius
// 2 that asks for nothing: equal parameters carry the sizes scaled by the lengths, so
// the mirror gets 0.025 x 2, the size its own curvature would ask at that rate.
TEST_F(OctreeShellTest, AMirroredShellTakesOverTheSizesOfItsSource) {
  vmesh_surface_rec* near = cylinder(1, 1.0, 2.0);
  vmesh_surface_rec* far = cylinder(2, 2.0, 4.0);
  init(-0.5, 4.5);
  vmesh_shell_rec* source = shell(1, near, 0.0, 0.0, 1.0, 1.0, 0.025);
  vmesh_shell_rec* mirror = shell(2, far, 0.0, 0.0, 1.0, 1.0, 0.0);
  const double want = 0.025 * 2.0;
  mirror->mirror_shell = source;
  vmesh_refine_octree_shell(source);
  vmesh_refine_octree_shell(mirror);
  const double before = sizes_over(far, 0.05, 0.95).first;
  EXPECT_GT(before, 2.0 * want);
  // Mirroring off: nothing moves.
  vmesh_mirror_octree_shell(mirror);
  EXPECT_DOUBLE_EQ(sizes_over(far, 0.05, 0.95).first, before);
  mirror->mirror_octree = 1;
  for (int pass = 0; pass < 2; ++pass) vmesh_mirror_octree_shell(mirror);
  const auto [lo, hi] = sizes_over(far, 0.05, 0.95);
  EXPECT_GE(lo, 0.5 * want);
  EXPECT_LE(hi, 2.0 * want);
  EXPECT_LT(lo, 1.25 * want);
  // The source keeps its own sizes.
  EXPECT_NEAR(sizes_over(near, 0.05, 0.95).first, 0.025, 1e-6);
  octree_checks::expect_balanced();
}

TEST_F(OctreeShellTest, AShellLyingOnItsMirrorSourceTransfersNothing) {
  vmesh_surface_rec* s = cylinder(1, 1.0, 2.0);
  init(-0.5, 2.5);
  vmesh_shell_rec* source = shell(1, s, 0.0, 0.0, 0.5, 1.0, 0.1);
  vmesh_shell_rec* copy = shell(2, s, 0.5, 0.0, 1.0, 1.0, 0.0);
  copy->mirror_shell = source;
  copy->mirror_octree = 1;
  vmesh_refine_octree_shell(source);
  const int32_t octants = vmesh_octree.counter;
  vmesh_mirror_octree_shell(copy);
  EXPECT_EQ(vmesh_octree.counter, octants);
}

}  // namespace
