// Octree refinement over surfaces and shells, on analytic surfaces with exact points,
// sizes and curvatures: the curvature rule on a cylinder, control-point sizes on a
// plane, skipped surfaces, holes and the parameter box of a shell.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "VmeshOctreeFixture.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A plane z = 0 over [0, 4] x [0, 2], or a full cylinder of radius r and height h about
// the z axis; u runs around, v up.
struct analytic_surface {
  bool cylinder = false;
  double r = 1.0, h = 2.0;
  double size_at_origin = 0.0, size_slope = 0.0;  // point sizes along u
  mutable int curvature_calls = 0;
};

void surface_point(const void* e, double u, double v, double P[3]) {
  const auto* s = static_cast<const analytic_surface*>(e);
  if (s->cylinder) {
    P[0] = s->r * std::cos(2 * kPi * u), P[1] = s->r * std::sin(2 * kPi * u), P[2] = s->h * v;
  } else {
    P[0] = 4 * u, P[1] = 2 * v, P[2] = 0;
  }
}
double surface_size(const void* e, double u, double) {
  const auto* s = static_cast<const analytic_surface*>(e);
  return s->size_at_origin + s->size_slope * u;
}
double surface_curvature(const void* e, double, double) {
  const auto* s = static_cast<const analytic_surface*>(e);
  ++s->curvature_calls;
  return s->cylinder ? 1.0 / s->r : 0.0;
}

const double kKnots[4] = {0, 0, 1, 1};

class OctreeSurfaceTest : public vmesh_test::OctreeTest {
 protected:
  vmesh_octree_surface_rec view(const analytic_surface& a) {
    vmesh_octree_surface_rec s;
    s.entity = &a;
    s.point = surface_point;
    s.point_size = surface_size;
    s.curvature = surface_curvature;
    s.knot_count_u = s.knot_count_v = 4;
    s.knots_u = s.knots_v = kKnots;
    s.depth_u = s.depth_v = 2;
    surface_point(&a, 0, 0, s.corner00);
    surface_point(&a, 1, 1, s.corner11);
    return s;
  }
  void build(const analytic_surface& a) {
    if (a.cylinder)
      init(-a.r, -a.r, 0, a.r, a.r, a.h);
    else
      init(0, 0, 0, 4, 2, 0);
  }
  std::vector<std::array<double, 3>> samples(const analytic_surface& a, double u0 = 0, double u1 = 1) {
    std::vector<std::array<double, 3>> out;
    for (int i = 0; i <= 60; ++i)
      for (int j = 0; j <= 20; ++j) {
        std::array<double, 3> p;
        surface_point(&a, u0 + (u1 - u0) * i / 60.0, j / 20.0, p.data());
        out.push_back(p);
      }
    return out;
  }
};

struct CylinderCase {
  double radius, rate;
};

class OctreeCylinderTest : public OctreeSurfaceTest, public ::testing::WithParamInterface<CylinderCase> {};

TEST_P(OctreeCylinderTest, SizesOnACurvedSurfaceAreTheRateTimesTheRadius) {
  const CylinderCase k = GetParam();
  analytic_surface a;
  a.cylinder = true, a.r = k.radius, a.h = 2 * k.radius;
  build(a);
  vmesh_octree_surface_rec s = view(a);
  s.rate = static_cast<float>(k.rate);  // k = 0 and s = 0: curvature only
  const double box[4] = {0, 0, 1, 1};
  vmesh_refine_octree_surface_part(&s, box, 0);
  const double want = k.rate * k.radius;
  EXPECT_NEAR(vmesh_get_surface_curvature_size(0.3, 0.4), want, 1e-6 * want);
  const double corner = want / 0.85, R = vmesh_mesh.root_size;
  const double edge = R / std::pow(2.0, static_cast<int>(std::log2(R / corner) + 5e-5));
  double lowest = 1e30;
  for (const auto& p : samples(a)) {
    const double size = size_at(p[0], p[1], p[2]);
    lowest = std::min(lowest, size);
    EXPECT_GE(size, 0.5 * want - 1e-9);
    EXPECT_LE(terminal_at(p[0], p[1], p[2])->size, 2 * edge);
  }
  EXPECT_NEAR(lowest, want, 1e-6 * want);
  // Inside, away from the surface, the field stays coarser.
  EXPECT_GT(size_at(0.05 * k.radius, 0.05 * k.radius, k.radius), want);
  expect_balanced();
  expect_corners_shared();
}

INSTANTIATE_TEST_SUITE_P(Cases, OctreeCylinderTest,
                         ::testing::Values(CylinderCase{1.0, 0.2}, CylinderCase{1.0, 0.1}, CylinderCase{2.0, 0.1}),
                         vmesh_test::radius_rate_case_name<::testing::TestParamInfo<CylinderCase>>);

TEST_F(OctreeSurfaceTest, PlanarSurfaceTakesItsControlPointSizesOnly) {
  analytic_surface a;
  a.size_at_origin = 0.1, a.size_slope = 0.2;  // 0.1 at u = 0 to 0.3 at u = 1
  build(a);
  vmesh_octree_surface_rec s = view(a);
  s.planar = 1;
  s.rate = 1.0f;
  s.factor = 1.0f;
  s.size = 10.0f;
  const double box[4] = {0, 0, 1, 1};
  vmesh_refine_octree_surface_part(&s, box, 0);
  EXPECT_EQ(a.curvature_calls, 0);
  EXPECT_NEAR(vmesh_get_surface_ctrl_size(0.5, 0.5), 0.2, 1e-12);
  // Finer where the sizes are smaller, never finer than the size there asks for.
  for (double u : {0.05, 0.5, 0.95}) {
    const double want = 0.1 + 0.2 * u;
    const double got = size_at(4 * u, 1, 0);
    EXPECT_LE(got, want * 1.25) << u;
    EXPECT_GE(got, 0.4 * want) << u;
  }
  EXPECT_LT(size_at(0.2, 1, 0), size_at(3.8, 1, 0));
  expect_balanced();
}

TEST_F(OctreeSurfaceTest, NegativeSizeWithoutFactorIsImposedEverywhere) {
  analytic_surface a;
  build(a);
  vmesh_octree_surface_rec s = view(a);
  s.size = -0.15f;
  s.factor = 0.0f;
  const double box[4] = {0, 0, 1, 1};
  vmesh_refine_octree_surface_part(&s, box, 0);
  double lowest = 1e30;
  for (const auto& p : samples(a)) {
    const double got = size_at(p[0], p[1], p[2]);
    lowest = std::min(lowest, got);
    EXPECT_LE(got, 0.15 * 2.0 / 0.85 * 0.85 + 1e-9);
  }
  EXPECT_NEAR(lowest, 0.15, 1e-6);
}

TEST_F(OctreeSurfaceTest, SurfacesAskingForNothingLeaveTheOctree) {
  analytic_surface a;
  a.cylinder = true;
  build(a);
  vmesh_octree_surface_rec s = view(a);  // size 0, factor 0, rate 0
  const double box[4] = {0, 0, 1, 1};
  vmesh_refine_octree_surface_part(&s, box, 0);
  s.rate = 1.0f;
  s.planar = 1;
  vmesh_refine_octree_surface_part(&s, box, 0);
  EXPECT_EQ(vmesh_octree.counter, 1);
  EXPECT_EQ(a.curvature_calls, 0);
}

TEST_F(OctreeSurfaceTest, HolesAreSkippedAndAShellRefinesItsBoxOnly) {
  analytic_surface a;
  build(a);
  vmesh_octree_surface_rec s = view(a);
  s.size = -0.1f;
  s.factor = 0.0f;
  const double hole[4] = {0.25, 0.25, 0.75, 0.75};
  s.holes = hole;
  s.hole_count = 1;
  const double box[4] = {0, 0, 1, 1};
  vmesh_refine_octree_surface_part(&s, box, 0);
  EXPECT_NEAR(size_at(0.2, 0.2, 0), 0.1, 1e-6);
  EXPECT_GT(size_at(2, 1, 0), 0.2);  // the middle of the hole
  // A shell on the plane over u in [0.5, 1]: its own size there, nothing on the rest.
  init(0, 0, 0, 4, 2, 0);
  vmesh_octree_surface_rec shell = view(a);
  shell.size = -0.1f;
  shell.factor = 0.0f;
  const double part[4] = {0.5, 0, 1, 1};
  vmesh_refine_octree_surface_part(&shell, part, 0);
  EXPECT_NEAR(size_at(3, 1, 0), 0.1, 1e-6);
  EXPECT_GT(size_at(0.5, 1, 0), 0.2);
  expect_balanced();
}

// The same shell as a shell record on a bilinear surface over [0, 4] x [0, 2]: the view
// takes the surface's geometry and the shell's sizes and parameter box.
TEST_F(OctreeSurfaceTest, AShellRecordIsRefinedOverItsParameterBox) {
  const double net[16] = {0, 0, 0, 1, 4, 0, 0, 1, 0, 2, 0, 1, 4, 2, 0, 1};
  vmesh_surface_rec* plane = vmesh_create_surface(61, 1, 1, 4, kKnots, 4, kKnots, 2, 2, net);
  vmesh_shell_rec shell;
  shell.id = 1;
  shell.size = -0.1f;
  shell.factor = 0.0f;
  shell.bg_surface = new vmesh_bg_surface_rec{plane, 0.5, 0.0, 1.0, 1.0};
  vmesh_octree_surface_rec view;
  double part[4];
  ASSERT_EQ(vmesh_get_shell_octree_view(&shell, &view, part), 1);
  EXPECT_EQ(part[0], 0.5);
  EXPECT_EQ(view.corner11[0], 4.0);
  EXPECT_EQ(view.knot_count_u, plane->knot_count_u);
  init(0, 0, 0, 4, 2, 0);
  vmesh_refine_octree_surface_part(&view, part, 0);
  EXPECT_NEAR(size_at(3, 1, 0), 0.1, 1e-6);
  EXPECT_GT(size_at(0.5, 1, 0), 0.2);
  vmesh_destroy_shell(&shell);
  vmesh_shell_rec bare;
  EXPECT_EQ(vmesh_get_shell_octree_view(&bare, &view, part), 0);
  vmesh_destroy_all_surfaces();
}

}  // namespace
