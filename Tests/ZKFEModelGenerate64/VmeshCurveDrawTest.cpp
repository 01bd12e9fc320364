// A mesher curve handed to the post-processor's drawing object: its control polygon,
// its id as the label, and an evaluation that gives the rational curve's own points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_geometry.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

// Stands in for the post-processor: it draws nothing and keeps the last call's arguments. The
// points are copied, 4 * n doubles in rows of x, y, z, weight, while f and d stay plain pointers.
class CurveRecorder : public ZKVMESHPostProcess {
 public:
  CurveFunction function = nullptr;
  void* data = nullptr;
  int label = 0, count = 0, flags = 0, calls = 0;
  std::vector<double> points;
  void draw_curve(CurveFunction f, void* d, int id, double (*p)[4], int n, int fl) override {
    function = f, data = d, label = id, count = n, flags = fl, ++calls;
    points.assign(&p[0][0], &p[0][0] + 4 * n);
  }
};

// The quarter circle of radius 3 with the weights 1, 1, 2 (x = 3 (1 - t^2) / (1 + t^2)).
TEST(VmeshCurveDraw, TheDrawnCurveIsEvaluatedOnTheRationalCurve) {
  vmesh_curve_rec* c = vmesh_create_curve(7);
  vmesh_insert_curve(c);
  const double R = 3.0;
  // Coordinates are not multiplied by their weights. The denominator (1-t)^2 + 2t(1-t) + 2t^2
  // comes to 1 + t^2.
  const std::vector<double> xyzw = {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2};
  const std::vector<double> knots = {0, 0, 0, 1, 1, 1};
  c->degree = 2;
  c->ctrl_count = 3;
  c->knot_count = 6;
  c->knots = new double[6];
  for (int i = 0; i < 6; ++i) c->knots[i] = knots[i];
  c->multiplicity = new int16_t[6];
  // Spans are one less than the distinct knots, here 2 - 1 = 1.
  c->spans = static_cast<int16_t>(vmesh_get_knot_multiplicity(6, c->knots, c->multiplicity) - 1);
  c->span_samples = 3;
  vmesh_vertex_rec* a = vmesh_create_vertex(901);
  vmesh_vertex_rec* b = vmesh_create_vertex(902);
  // The polygon takes its ends from the vertices, so the weight 2 is set here and only the middle
  // point is filled in below.
  a->own_point.x = R, b->own_point.y = R, b->own_point.weight = 2;
  c->vertex1 = a, c->vertex2 = b;
  vmesh_create_curve_ctrl_polygon(c);
  vmesh_ctrl_point_rec* q = c->polygon[0][1];
  q->x = R, q->y = R, q->z = 0, q->weight = 1;

  CurveRecorder drawer;
  vmesh_draw_curve(&drawer, c, 7);
  ASSERT_EQ(drawer.calls, 1);
  EXPECT_EQ(drawer.label, 7);
  EXPECT_EQ(drawer.flags, 7);
  ASSERT_EQ(drawer.count, 3);
  EXPECT_EQ(drawer.points, xyzw);
  ASSERT_NE(drawer.function, nullptr);
  // At t = 0.5 the point is (1.8, 2.4), at radius 3; with the weights ignored it would be (2.25,
  // 2.25), off the circle.
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    double P[3];
    drawer.function(drawer.data, t, P);
    const double s = 1 + t * t;
    EXPECT_NEAR(P[0], R * (1 - t * t) / s, 1e-14) << t;
    EXPECT_NEAR(P[1], 2 * R * t / s, 1e-14) << t;
    EXPECT_NEAR(std::hypot(P[0], P[1]), R, 1e-14) << "on the circle, not on its polygon";
  }
  vmesh_draw_curve(&drawer, nullptr, 1);
  EXPECT_EQ(drawer.calls, 1) << "no curve, nothing drawn";
  vmesh_destroy_all_curves();
  vmesh_preallocate_curves(0);
  // The vertices were not registered, so the test frees them itself, after the curve that points
  // to them.
  vmesh_destroy_vertex(a);
  vmesh_destroy_vertex(b);
  delete a;
  delete b;
  vmesh_model = vmesh_model_rec{};
}

}  // namespace
