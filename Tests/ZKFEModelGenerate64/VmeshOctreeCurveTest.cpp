// Octree refinement along curves: control-point sizes, curvature sizes, skipped curves,
// portions covered by virtual child curves, the transition samples and the mirror marks;
// and over the patches those curves bound.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "VmeshOctreeFixture.h"

namespace {

constexpr double kPi = 3.141592653589793;

class OctreeCurveTest : public vmesh_test::OctreeTest {
 protected:
  void TearDown() override {
    for (vmesh_curve_rec* c : made) {
      c->subcurves = vmesh_destroy_list(c->subcurves);
      delete c->parent_curve;
      c->parent_curve = nullptr;
    }
    vmesh_destroy_all_curves();
    vmesh_preallocate_curves(0);
    for (vmesh_vertex_rec* v : vertices) vmesh_destroy_vertex(v);
    OctreeTest::TearDown();
  }

  // A rational curve of the model from full knots and points (x, y, z, weight), with
  // the bisection depth per span and its box.
  vmesh_curve_rec* make(int degree, std::vector<double> knots, const std::vector<std::array<double, 4>>& pts) {
    vmesh_curve_rec* c = vmesh_create_curve(static_cast<int>(made.size()) + 1);
    vmesh_insert_curve(c);
    made.push_back(c);
    const int m = static_cast<int>(knots.size()), n = static_cast<int>(pts.size());
    c->degree = static_cast<int16_t>(degree);
    c->knot_count = static_cast<int16_t>(m);
    c->ctrl_count = static_cast<int16_t>(n);
    c->knots = new double[m];
    std::copy(knots.begin(), knots.end(), c->knots);
    c->multiplicity = new int16_t[m];
    c->spans = static_cast<int16_t>(vmesh_get_knot_multiplicity(m, c->knots, c->multiplicity) - 1);
    c->span_samples = 2;
    for (int end = 0; end < 2; ++end) {
      vmesh_vertex_rec* v = vmesh_create_vertex(900 + static_cast<int>(vertices.size()));
      vertices.push_back(v);
      const auto& p = pts[end == 0 ? 0 : n - 1];
      v->own_point.x = p[0], v->own_point.y = p[1], v->own_point.z = p[2], v->own_point.weight = p[3];
      (end == 0 ? c->vertex1 : c->vertex2) = v;
    }
    vmesh_create_curve_ctrl_polygon(c);
    for (int i = 1; i + 1 < n; ++i) {
      vmesh_ctrl_point_rec* q = c->polygon[0][i];
      q->x = pts[i][0], q->y = pts[i][1], q->z = pts[i][2], q->weight = pts[i][3];
    }
    vmesh_get_curve_box(c, c->box);
    return c;
  }
  vmesh_curve_rec* line(double x0, double x1, float point_size) {
    vmesh_curve_rec* c = make(1, {0, 0, 1, 1}, {{x0, 0, 0, 1}, {x1, 0, 0, 1}});
    c->polygon[0][0]->size = c->polygon[0][1]->size = point_size;
    c->straight = 1;
    return c;
  }
  // The full circle in the plane z = 0 from four quarter arcs.
  vmesh_curve_rec* circle(double r) {
    const double w = std::sqrt(0.5);
    const double dx[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, dy[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<std::array<double, 4>> pts;
    for (int i = 0; i < 9; ++i) pts.push_back({r * dx[i], r * dy[i], 0, i % 2 ? w : 1.0});
    return make(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, pts);
  }
  // The model box over the curves and the octree step.
  void build() {
    double box[6] = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
    for (vmesh_curve_rec* c : made)
      for (int j = 0; j < 3; ++j) box[j] = std::min(box[j], c->box[j]), box[j + 3] = std::max(box[j + 3], c->box[j + 3]);
    for (int j = 0; j < 6; ++j) vmesh_model.model_box[j] = box[j];
    vmesh_build_octree();
  }

  std::vector<vmesh_curve_rec*> made;
  std::vector<vmesh_vertex_rec*> vertices;
};

TEST_F(OctreeCurveTest, ControlPointSizesAreImposedAlongAStraightCurve) {
  vmesh_curve_rec* c = line(-2, 2, 0.2f);
  c->size = 100.0f;  // the factor times the control-point sizes is the smaller
  c->factor = 1.0f;
  build();
  // Pieces are halved until their chords are within F times the size; every octant
  // along the line then holds the size at all its corners.
  for (int k = 0; k <= 400; ++k) {
    const double x = -2 + 4 * k / 400.0;
    EXPECT_NEAR(size_at(x, 0, 0), 0.2, 1e-6) << x;
  }
  EXPECT_DOUBLE_EQ(terminal_at(0.1, 0, 0)->size, 0.25);
  EXPECT_GT(size_at(0, 1.8, 1.8), 0.5);  // away from the line the field stays coarse
  expect_balanced();
  expect_corners_shared();
}

TEST_F(OctreeCurveTest, SizeFunctionsOfTheCurrentCurve) {
  vmesh_curve_rec* c = line(0, 4, 0.0f);
  c->polygon[0][0]->size = 0.1f;
  c->polygon[0][1]->size = 0.5f;
  c->size = -0.3f;
  c->factor = 0.0f;
  c->straight = 0;
  c->rate = 0.0f;
  build();  // refines this curve: it is the current one afterwards
  EXPECT_NEAR(vmesh_get_curve_ctrl_size(0.7), 0.3, 1e-7);  // factor 0: the negated size
  c->factor = 2.0f;
  c->size = 0.6f;
  EXPECT_NEAR(vmesh_get_curve_ctrl_size(0.25), 2 * 0.2, 1e-7);  // interpolated, times the factor
  EXPECT_NEAR(vmesh_get_curve_ctrl_size(1.0), 0.6, 1e-7);       // capped by the size
  EXPECT_DOUBLE_EQ(vmesh_get_curve_curvature_size(0.5), 2 * vmesh_mesh.root_size);  // no rate
  c->rate = 0.5f;
  EXPECT_DOUBLE_EQ(vmesh_get_curve_curvature_size(0.5), 2 * vmesh_mesh.root_size);  // no curvature
}

struct CircleCase {
  double radius, rate;
};

class OctreeCircleTest : public OctreeCurveTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(OctreeCircleTest, CurvatureSizeIsTheRateTimesTheRadius) {
  const CircleCase k = GetParam();
  vmesh_curve_rec* c = circle(k.radius);
  c->factor = 0.0f;
  c->size = 0.0f;  // no control-point sizes
  c->rate = static_cast<float>(k.rate);
  build();
  EXPECT_NEAR(vmesh_get_curve_curvature_size(0.3), k.radius * k.rate, 1e-6 * k.radius);
  const double want = k.radius * k.rate;
  // The edge of the octants the size asks for: the halvings of the root by the depth rule.
  const double corner = want / 0.85, R = vmesh_mesh.root_size;
  const double edge = R / std::pow(2.0, static_cast<int>(std::log2(R / corner) + 5e-5));
  double lowest = 1e30;
  for (int k2 = 0; k2 < 720; ++k2) {
    const double a = 2 * kPi * k2 / 720;
    const double x = k.radius * std::cos(a), y = k.radius * std::sin(a);
    const double s = size_at(x, y, 0);
    lowest = std::min(lowest, s);
    EXPECT_GE(s, 0.5 * want - 1e-9) << a;  // at most one division below the size's octant
    EXPECT_LE(terminal_at(x, y, 0)->size, 2 * edge) << a;
  }
  EXPECT_NEAR(lowest, want, 1e-6 * want);
  expect_balanced();
}

INSTANTIATE_TEST_SUITE_P(Cases, OctreeCircleTest,
                         ::testing::Values(CircleCase{1.0, 0.25}, CircleCase{1.0, 0.1}, CircleCase{3.0, 0.1},
                                           CircleCase{0.5, 0.2}),
                         vmesh_test::radius_rate_case_name<::testing::TestParamInfo<CircleCase>>);

TEST_F(OctreeCurveTest, CurvesWithoutSizesAreSkipped) {
  vmesh_curve_rec* c = circle(1.0);
  c->factor = 0.0f, c->size = 0.0f, c->rate = 0.0f;
  vmesh_curve_rec* straight = line(-1, 1, 0.01f);
  straight->factor = 0.0f, straight->size = 0.0f, straight->rate = 1.0f;  // straight: no curvature
  vmesh_curve_rec* collapsed = circle(0.5);
  collapsed->rate = 1.0f;
  collapsed->collapsed = 1;
  build();
  EXPECT_EQ(vmesh_octree.counter, 1);
  EXPECT_EQ(root()->status, VMESH_OCTANT_EMPTY);
}

TEST_F(OctreeCurveTest, PortionsUnderAVirtualChildCurveGetNoSizes) {
  vmesh_curve_rec* c = line(-2, 2, 0.0f);
  c->factor = 0.0f;
  c->size = -0.2f;
  vmesh_curve_rec* child = make(1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {2, 0, 0, 1}});
  child->is_virtual = 1;  // with no sizes of its own: its size 0 asks for nothing
  child->parent_curve = new vmesh_parent_curve_rec{c, 0.5, 1.0};
  vmesh_add_item_to_head(&c->subcurves, child);
  build();
  EXPECT_NEAR(size_at(-1, 0, 0), 0.2, 1e-6);
  EXPECT_GT(size_at(1.2, 0, 0), 0.3);
}

TEST_F(OctreeCurveTest, TransitionSamplesFollowTheOctreeAndAreImposedOnce) {
  vmesh_curve_rec* c = line(-2, 2, 0.0f);
  c->factor = 0.0f;
  c->size = -0.015f;
  build();
  ASSERT_NEAR(size_at(0.3, 0, 0), 0.015, 1e-6);
  // Half-chords within F times 0.8 x 0.015 take 128 pieces: the arrays grow past 64.
  vmesh_refine_octree_curve(c, 0.0, 1.0, 0.8);
  ASSERT_EQ(c->sample_count, 128);
  std::vector<double> at;
  for (int i = 0; i < c->sample_count; ++i) {
    EXPECT_NEAR(c->sample_params[i], (i + 0.5) / 128, 1e-12);
    EXPECT_NEAR(c->sample_sizes[i], 0.8 * 0.015, 1e-6);
    at.push_back(-2 + 4 * c->sample_params[i]);
  }
  vmesh_refine_octree_curve_samples(c);
  EXPECT_EQ(c->sample_count, 0);
  EXPECT_EQ(c->sample_params, nullptr);
  EXPECT_EQ(c->sample_sizes, nullptr);
  for (double x : at) EXPECT_NEAR(size_at(x, 0, 0), 0.012, 1e-6) << x;
  expect_balanced();
}

TEST_F(OctreeCurveTest, SimpleMirrorsAreMarkedForOctreeMirroring) {
  struct Case {
    int simple, weak, given, collapsed, want;
  };
  const Case cases[] = {{1, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 0, 1, 0}};
  for (const Case& k : cases) {
    vmesh_curve_rec* a = line(0, 1, 0.0f);
    vmesh_curve_rec* b = line(2, 3, 0.0f);
    a->mirror_curve = b;
    a->mirror_simple = k.simple, a->mirror_weak = k.weak, a->mirror_octree_given = k.given;
    b->collapsed = k.collapsed;
    vmesh_mark_curve_octree_mirror(a);
    EXPECT_EQ(a->mirror_octree, k.want) << k.simple << k.weak << k.given << k.collapsed;
    EXPECT_EQ(b->mirror_octree, 0);
  }
}

class OctreePatchTest : public OctreeCurveTest {
 protected:
  vmesh_curve_rec* segment(double x0, double y0, double x1, double y1) {
    vmesh_curve_rec* c = make(1, {0, 0, 1, 1}, {{x0, y0, 0, 1}, {x1, y1, 0, 1}});
    c->straight = 1;
    return c;
  }
  // The square loop [lo, hi]^2.
  void square(double lo, double hi, std::vector<vmesh_curve_rec*>& loop) {
    loop.push_back(segment(lo, lo, hi, lo));
    loop.push_back(segment(hi, lo, hi, hi));
    loop.push_back(segment(hi, hi, lo, hi));
    loop.push_back(segment(lo, hi, lo, lo));
  }
  // The patch over the frame [-2.5, 2.5]^2 in the plane z = 0.
  void refine(std::vector<vmesh_curve_rec*>& curves, float size, float factor = 0.0f) {
    init(-2.5, -2.5, 0, 2.5, 2.5, 0);
    vmesh_octree_patch_rec p;
    p.size = size, p.factor = factor;
    p.origin[0] = p.origin[1] = -2.5;
    p.A[0] = 5.0, p.B[1] = 5.0;
    p.curves = curves.data();
    p.curve_count = static_cast<int32_t>(curves.size());
    vmesh_refine_octree_patch_part(&p);
  }
};

TEST_F(OctreePatchTest, InsideCellsTakeThePatchSize) {
  std::vector<vmesh_curve_rec*> loop;
  square(-2, 2, loop);
  refine(loop, -0.2f);
  for (double x : {-1.5, -0.3, 0.0, 1.1, 1.7})
    for (double y : {-1.6, 0.2, 1.4}) EXPECT_NEAR(size_at(x, y, 0), 0.2, 1e-6) << x << " " << y;
  EXPECT_GT(size_at(-2.45, 0, 0), 0.3);  // the margin of the frame outside the loop
  EXPECT_GT(size_at(0, 0, 2.0), 0.3);
  expect_balanced();
}

TEST_F(OctreePatchTest, HoleLoopsAndCurvedBoundaries) {
  std::vector<vmesh_curve_rec*> curves;
  square(-2, 2, curves);
  square(-0.8, 0.8, curves);  // a hole: its cells see an even number of crossings
  refine(curves, -0.2f);
  EXPECT_NEAR(size_at(-1.5, -1.5, 0), 0.2, 1e-6);
  EXPECT_NEAR(size_at(1.5, 0, 0), 0.2, 1e-6);
  EXPECT_GT(size_at(0, 0, 0), 0.3);
  // A disc bounded by the circle of radius 2.
  std::vector<vmesh_curve_rec*> rim{circle(2.0)};
  refine(rim, -0.2f);
  EXPECT_NEAR(size_at(0.3, -0.4, 0), 0.2, 1e-6);
  EXPECT_NEAR(size_at(1.2, 1.2, 0), 0.2, 1e-6);
  EXPECT_GT(size_at(2.2, 2.2, 0), 0.3);  // outside the disc, inside its square
}

TEST_F(OctreePatchTest, PatchesWithoutASizeOrTooSmallGetNoCells) {
  std::vector<vmesh_curve_rec*> loop;
  square(-2, 2, loop);
  refine(loop, 0.3f);  // a size of its own but no factor: along its curves only
  EXPECT_EQ(vmesh_octree.counter, 1);
  refine(loop, 0.0f, 1.0f);  // a factor but no size yet: nothing to impose
  EXPECT_EQ(vmesh_octree.counter, 1);
  refine(loop, -5.0f);  // cells larger than the frame
  EXPECT_EQ(vmesh_octree.counter, 1);
}

}  // namespace
