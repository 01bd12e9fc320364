// NURBS curve and surface fits to sample points (bounded least squares), their unknown
// counts, bounds and parametrisations, and the VMESH_FIT_NURBS command's reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_curve.h"
#include "ZKFitNURBS/ZKFitNURBS.h"
#include "ZKRaised.h"

namespace {

using F = ZKFitNURBS::ExtraParams;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = std::acos(-1.0);

ZKFitPoint pt(std::initializer_list<double> v) {
  ZKFitPoint p;
  p.SetSize(static_cast<int>(v.size()), -1);
  int k = 0;
  for (double d : v) p(++k) = d;
  return p;
}
void add(ZKFitPoints& list, std::initializer_list<double> v) {
  ZKFitPoint p = pt(v);
  list.AddF(p);
}

// A registered mesher curve of the given degree, knots and control points (x y z w).
vmesh_curve_rec* make_curve(int id, int degree, std::vector<double> knots, std::vector<double> ctrl) {
  vmesh_curve_rec* c = vmesh_create_curve(id);
  vmesh_insert_curve(c);
  c->degree = static_cast<int16_t>(degree);
  c->knot_count = static_cast<int16_t>(knots.size());
  c->knots = new double[knots.size()];
  for (size_t i = 0; i < knots.size(); ++i) c->knots[i] = knots[i];
  c->ctrl_count = static_cast<int16_t>(ctrl.size() / 4);
  c->vertex1 = vmesh_create_vertex(100 * id + 1);
  c->vertex2 = vmesh_create_vertex(100 * id + 2);
  vmesh_register_entity(VMESH_VERTEX, c->vertex1);
  vmesh_register_entity(VMESH_VERTEX, c->vertex2);
  vmesh_create_curve_ctrl_polygon(c);
  for (int i = 0; i < c->ctrl_count; ++i) {
    c->polygon[0][i]->x = ctrl[4 * i], c->polygon[0][i]->y = ctrl[4 * i + 1], c->polygon[0][i]->z = ctrl[4 * i + 2];
    c->polygon[0][i]->weight = ctrl[4 * i + 3];
  }
  return c;
}
void drop_curve(int id) {
  vmesh_remove_vertex(vmesh_get_vertex_by_id(100 * id + 1), nullptr);
  vmesh_remove_vertex(vmesh_get_vertex_by_id(100 * id + 2), nullptr);
  vmesh_curve_rec* c = vmesh_get_curve_by_id(id);
  vmesh_unlink_curve(c);
  vmesh_destroy_curve(c);
  delete c;
}

// The stop criterion of the solver's summary line.
int stop_criterion(const std::string& text) {
  const auto at = text.rfind("stop criterion: ");
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + 16));
}

TEST(FitNURBS, UnknownCountsAndBounds) {
  // 5 control points and 9 knots (a cubic): 3 (5 - 2); all three parts 9 + 3 + 7;
  // aggressive control points 3 x 5.
  EXPECT_EQ(ZKFitCurveNURBS::unknown_count(5, 9, F::FIT_CTRL_POINTS), 9);
  EXPECT_EQ(ZKFitCurveNURBS::unknown_count(5, 9, F::FIT_CTRL_POINTS | F::FIT_WEIGHTS | F::FIT_KNOTS), 19);
  EXPECT_EQ(ZKFitCurveNURBS::unknown_count(5, 9, F::FIT_CTRL_POINTS | F::FIT_AGGRESSIVE), 15);
  // a 4 x 3 net with knots 7 and 5: interior points 2 x 1
  EXPECT_EQ(ZKFitSurfaceNURBS::unknown_count(4, 3, 7, 5, F::FIT_CTRL_POINTS | F::FIT_WEIGHTS | F::FIT_KNOTS),
            6 + 2 + 8);
  EXPECT_EQ(ZKFitSurfaceNURBS::unknown_count(4, 3, 7, 5, F::FIT_WEIGHTS | F::FIT_AGGRESSIVE), 12);
  // coordinates 0 .. 10 and weights 1: d = 3, coordinate bounds [-3, 13]
  const double x[5] = {0, 10, 4, 1, 1};
  double lo[5], hi[5];
  ZKFitNURBS::set_bounds(5, x, 3, 1, lo, hi);
  EXPECT_DOUBLE_EQ(lo[0], -3.0);
  EXPECT_DOUBLE_EQ(hi[2], 13.0);
  EXPECT_DOUBLE_EQ(lo[3], -10.0);
  EXPECT_DOUBLE_EQ(hi[3], 10.0);
  EXPECT_DOUBLE_EQ(lo[4], 0.0);
  EXPECT_DOUBLE_EQ(hi[4], 1.0);
  // the generic entry refuses an x shorter than the unknowns
  double y[8] = {};
  int n = 8;
  const zk_test::Raised r = zk_test::raised_by(
      [&] { ZKFitCurveNURBS::fit_curve_NURBS(y, n, nullptr, 10, 5, 9, F::FIT_CTRL_POINTS); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("dim_x<=dim_x_save"), std::string::npos) << r.text;
}

TEST(FitNURBS, ChordLengthParametersOfCurveSamples) {
  // straight line (0,0,0)-(4,0,0); samples at x = 1 and 2: chords 1, 1, 2
  vmesh_curve_rec* c = make_curve(41, 1, {0, 0, 1, 1}, {0, 0, 0, 1, 4, 0, 0, 1});
  ZKFitPoints samples;
  add(samples, {1, 0, 0});
  add(samples, {2, 0, 0});
  AB_UM<double, double> u;
  ZKFitCurveNURBS::calculate_u_knots(c, samples, u);
  ASSERT_EQ(u.GetSize(), 4);
  const double expect[4] = {0, 0.25, 0.5, 1};
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(u(i), expect[i - 1]);
  EXPECT_DOUBLE_EQ(samples(4)(1), 4.0);  // the end point was appended
  drop_curve(41);
}

// A cubic of 11 control points (8 spans) fitted to 30 points of the unit quarter circle:
// a cubic spline approximates the arc to about h^4 / 384 with h = (pi/2) / 8, 4e-6.
TEST(FitNURBS, CurveFittedToCircleArc) {
  const int count = 11;
  AB_UM<double, double> ctrl, weights, knots, samples;
  for (int i = 0; i < count; ++i) {
    const double a = kPi / 2 * i / (count - 1);
    ctrl.AddF(std::cos(a) * (i == 0 || i == count - 1 ? 1.0 : 1.1));
    ctrl.AddF(std::sin(a) * (i == 0 || i == count - 1 ? 1.0 : 1.1));
    ctrl.AddF(0.0);
    weights.AddF(1.0);
  }
  for (double k : {0.0, 0.0, 0.0, 0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0, 1.0, 1.0, 1.0})
    knots.AddF(k);
  for (int i = 1; i <= 30; ++i) {
    const double a = kPi / 2 * i / 31;
    samples.AddF(std::cos(a));
    samples.AddF(std::sin(a));
    samples.AddF(0.0);
  }
  // the starting bounds of the free coordinates (0.3 of their range beyond each end)
  double lo = 1e9, hi = -1e9;
  for (int i = 4; i <= 3 * (count - 1); ++i) lo = std::min(lo, ctrl(i)), hi = std::max(hi, ctrl(i));
  const double d = 0.3 * (hi - lo);
  double before = 0, after = 0;
  testing::internal::CaptureStdout();
  const int ok = ZKFitCurveNURBS::fit_curve_NURBS(3, ctrl, weights, knots, samples, F::FIT_CTRL_POINTS, before,
                                                   after);
  const std::string summary = testing::internal::GetCapturedStdout();
  ASSERT_EQ(ok, 1) << summary;
  EXPECT_GT(before, 1e-2);
  EXPECT_LT(after, 1e-5) << summary;
  EXPECT_NE(stop_criterion(summary), 1) << summary;
  // the end points stay, the others within the bounds
  EXPECT_DOUBLE_EQ(ctrl(1), 1.0);
  EXPECT_DOUBLE_EQ(ctrl(3 * count - 1), 1.0);
  for (int i = 4; i <= 3 * (count - 1); ++i) {
    EXPECT_GE(ctrl(i), lo - d);
    EXPECT_LE(ctrl(i), hi + d);
  }
}

TEST(FitNURBS, IterationLimitOfOneStopsWithItsCriterion) {
  AB_UM<double, double> ctrl, weights, knots, samples;
  for (double v : {1.0, 0.0, 0.0, 1.5, 1.5, 0.0, 0.0, 1.0, 0.0}) ctrl.AddF(v);
  for (int i = 0; i < 3; ++i) weights.AddF(1.0);
  for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) knots.AddF(k);
  for (int i = 1; i <= 9; ++i) {
    samples.AddF(std::cos(kPi / 2 * i / 10));
    samples.AddF(std::sin(kPi / 2 * i / 10));
    samples.AddF(0.0);
  }
  ZKFitNURBS::SolverSettings one;
  one.iteration_limit = 1;
  double before = 0, after = 0;
  testing::internal::CaptureStdout();
  ZKFitCurveNURBS::fit_curve_NURBS(2, ctrl, weights, knots, samples, F::FIT_CTRL_POINTS | F::FIT_WEIGHTS, before,
                                   after, one);
  const std::string summary = testing::internal::GetCapturedStdout();
  EXPECT_EQ(stop_criterion(summary), 1) << summary;
  EXPECT_NE(summary.find("Num. iters: 1,"), std::string::npos) << summary;
}

TEST(FitNURBS, FitThatCannotImproveIsUndone) {
  // samples on the straight curve itself: nothing to gain
  vmesh_curve_rec* c = make_curve(42, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1});
  ZKFitPoints samples;
  add(samples, {0.5, 0, 0});
  add(samples, {1.5, 0, 0});
  AB_UM<double, double> u;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ZKFitCurveNURBS::fit_curve_NURBS(42, samples, u, F::FIT_CTRL_POINTS), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(c->polygon[0][1]->x, 1.0);
  EXPECT_DOUBLE_EQ(c->polygon[0][1]->y, 0.0);
  drop_curve(42);
  EXPECT_EQ(ZKFitCurveNURBS::fit_curve_NURBS(42, samples, u, F::FIT_CTRL_POINTS), 0);  // no such curve
}

// A quarter cylinder of radius 1 and height 1: the exact rational quadratic in u
// (weights 1, 1/sqrt 2, 1) times linear pieces in v (three rows at z = 0, 0.5, 1). The
// middle control point of the middle row starts off at (1.3, 0.8, 0.6) with weight 1;
// samples at given (u, v) on the exact surface are met again to round-off.
TEST(FitNURBS, SurfaceFittedToCylinderPatch) {
  const double w = std::sqrt(0.5);
  std::vector<double> net;
  for (double z : {0.0, 0.5, 1.0}) {
    const bool middle = z == 0.5;
    for (double v : {1.0, 0.0, z, 1.0}) net.push_back(v);
    for (double v : {middle ? 1.3 : 1.0, middle ? 0.8 : 1.0, middle ? 0.6 : z, middle ? 1.0 : w}) net.push_back(v);
    for (double v : {0.0, 1.0, z, 1.0}) net.push_back(v);
  }
  const double ku[6] = {0, 0, 0, 1, 1, 1}, kv[5] = {0, 0, 0.5, 1, 1};
  vmesh_surface_rec* s = vmesh_create_surface(51, 2, 1, 6, ku, 5, kv, 3, 3, net.data());
  // the exact surface: the middle row as the outer rows
  std::vector<double> exact = net;
  exact[16] = 1.0, exact[17] = 1.0, exact[18] = 0.5, exact[19] = w;
  vmesh_surface_rec* e = vmesh_create_surface(52, 2, 1, 6, ku, 5, kv, 3, 3, exact.data());
  ZKFitPoints samples, params;
  for (double v : {0.2, 0.45, 0.7})
    for (double u : {0.15, 0.4, 0.6, 0.85}) {
      double p[3];
      vmesh_get_surface_point(e, u, v, p);
      add(samples, {p[0], p[1], p[2]});
      add(params, {u, v});
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-14);  // on the cylinder
    }
  testing::internal::CaptureStdout();
  const int ok = ZKFitSurfaceNURBS::fit_surface_NURBS(51, samples, params, F::FIT_CTRL_POINTS | F::FIT_WEIGHTS);
  const std::string summary = testing::internal::GetCapturedStdout();
  ASSERT_EQ(ok, 1) << summary;
  // every sample is met again: the fitted surface points lie on the cylinder
  for (int i = 1; i <= samples.GetSize(); ++i) {
    double p[3];
    vmesh_get_surface_point(s, params(i)(1), params(i)(2), p);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], samples(i)(k + 1), 1e-5);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-5);
  }
  EXPECT_GE(s->ctrl_net[4]->weight, -10.0);
  EXPECT_LE(s->ctrl_net[4]->weight, 10.0);
  vmesh_destroy_all_surfaces();
}

TEST(FitNURBS, SurfaceSamplesAreGroupedByIsolines) {
  const double net[16] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
  const double k[4] = {0, 0, 1, 1};
  vmesh_surface_rec* s = vmesh_create_surface(53, 1, 1, 4, k, 4, k, 2, 2, net);
  ZKFitPoints samples, params;
  // V 0.5 and three points, then U 0.2 and two points
  for (double x : {0.25, 0.5, 0.75}) add(samples, {x, 0.5, 0}), add(params, {kNaN, 0.5});
  for (double y : {0.3, 0.6}) add(samples, {0.2, y, 0}), add(params, {0.2, kNaN});
  ZKFitSurfaceNURBS::calculate_u_knots(s, samples, params);
  ASSERT_EQ(samples.GetSize(), 9);
  // group 1 from (0, 0.5) to (1, 0.5) at chords 0.25: u = 0, 0.25, 0.5, 0.75, 1
  EXPECT_DOUBLE_EQ(samples(1)(1), 0.0);
  EXPECT_DOUBLE_EQ(params(2)(1), 0.25);
  EXPECT_DOUBLE_EQ(params(5)(1), 1.0);
  EXPECT_DOUBLE_EQ(params(5)(2), 0.5);
  // group 2 from (0.2, 0) to (0.2, 1): v = 0, 0.3, 0.6, 1
  EXPECT_DOUBLE_EQ(params(6)(1), 0.2);
  EXPECT_DOUBLE_EQ(params(6)(2), 0.0);
  EXPECT_NEAR(params(7)(2), 0.3, 1e-15);
  EXPECT_DOUBLE_EQ(params(9)(2), 1.0);
  vmesh_destroy_all_surfaces();
}

class FitCommandTest : public GeneratorTest {};

TEST_F(FitCommandTest, CurveCommandFitsAndChecksItsCoordinates) {
  // a straight quadratic (0,0)-(2,0) pulled towards samples on y = 0.1 x (2 - x)
  make_curve(3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1});
  ASSERT_EQ(run("TASK DIMENSION 2\n").number, -1);
  io.set("CURVE 3 POINTS 2 XYZ 0.5 0.075 1.5 0.075 NEXT");
  testing::internal::CaptureStdout();
  EXPECT_EQ(generator().fit_NURBS(), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(vmesh_get_curve_by_id(3)->polygon[0][1]->y, 0.05);
  CString next;
  zkinp >> next;
  EXPECT_EQ(next, CString("NEXT"));
  EXPECT_NE(io.out.str().find("Fitting parameters for the curve: 3 - end"), std::string::npos);
  // a coordinate that is not a number, or missing, is an input error
  for (const char* bad : {"CURVE 3 POINTS 2 XYZ 0.5 0.1 1.5 abc", "CURVE 3 POINTS 2 XYZ 0.5 0.1 1.5",
                          "CURVE x POINTS 2", "CURVE 3 POINTS 0 XYZ", "CURVE 3 POINTS 2 KNOTS"}) {
    io.set(bad);
    EXPECT_EQ(zk_test::raised_by([&] { generator().fit_NURBS(); }).number, 501) << bad;
  }
  drop_curve(3);
  // a first word that is neither CURVE nor SURFACE stays in the stream
  io.set("LINE 3");
  EXPECT_EQ(generator().fit_NURBS(), 0);
  zkinp >> next;
  EXPECT_EQ(next, CString("LINE"));
  // a curve that does not exist
  io.set("CURVE 9 POINTS 1 XYZ 1 1");
  EXPECT_EQ(generator().fit_NURBS(), 0);
  EXPECT_NE(io.out.str().find("The curve: 9 does not exist!"), std::string::npos);
}

TEST_F(FitCommandTest, SurfaceCommandReadsIsolineSamples) {
  ASSERT_EQ(run("TASK DIMENSION 3\n").number, -1);
  // surface 7 does not exist: the samples are read and the fit reports it
  io.set("SURFACE 7 POINTS 2 U 0.1 1 2 3 V 0.9 XYZ 4 5 6 KNOTS RESET NEXT");
  EXPECT_EQ(generator().fit_NURBS(), 0);
  CString next;
  zkinp >> next;
  EXPECT_EQ(next, CString("NEXT"));
  EXPECT_NE(io.out.str().find("The surface: 7 does not exist!"), std::string::npos);
  io.set("SURFACE 7 POINTS 2 U 0.1 1 2 3 V 0.9 4 5 x");
  EXPECT_EQ(zk_test::raised_by([&] { generator().fit_NURBS(); }).number, 501);
}

}  // namespace
