// Foot points on curves and surfaces against closed forms: projection and clipping onto
// a line and onto the quarter circle x = R (1 - t^2) / (1 + t^2), y = 2 R t / (1 + t^2)
// (foot at angle phi: t = tan(phi / 2)), behaviour at the ends, the closest point of a
// whole curve, and the projection onto a plane and a cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_project.h"
#include "VmeshRaised.h"
#include "VmeshTestCurves.h"

namespace {

using zk_test::vmesh_raised;

// Checks iterative projections against closed-form answers by starting from a parameter away from
// the foot, calling the routine and comparing parameter, point and tangent or normal with the
// exact geometry. The fixture builds curves and surfaces on top of the global vmesh_model and
// keeps them in its vectors until TearDown. Curves are deleted by hand together with their end
// vertices, while surfaces are left to the registry. The derived surface search fixture reuses
// this teardown by filling the same surfaces vector. The tests share global state, so tolerances
// written into vmesh_model must be set after SetUp has reset it.
class VmeshProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from a fresh global model, so a tolerance set by an earlier test cannot carry over.
    vmesh_model = vmesh_model_rec{};
    vmesh_create_mesh_pools(4);
  }
  void TearDown() override {
    // The curves and their ends are never registered; the surfaces are.
    for (vmesh_curve_rec* c : curves) {
      // The ends are copied out before the curve is deleted, because c->vertex1 and c->vertex2
      // cannot be read afterwards.
      vmesh_vertex_rec* ends[2] = {c->vertex1, c->vertex2};
      vmesh_destroy_curve(c);
      delete c;
      for (vmesh_vertex_rec* v : ends) {
        vmesh_destroy_vertex(v);
        delete v;
      }
    }
    // There is no delete here, unlike for the curves: the surfaces are registered, so this step
    // takes down their mesh data and the registry is destroyed after it.
    for (vmesh_surface_rec* s : surfaces) vmesh_destroy_surface_mesh(s);
    vmesh_destroy_mesh();
    vmesh_destroy_registry();
    vmesh_clear_error_lists();  // a refused projection names its curve there
    vmesh_model = vmesh_model_rec{};
  }

  // xyzw holds four numbers per control point, the plain position followed by its weight. Ids run
  // 100, 101, ... from the number of curves made so far, so two curves of one test never share an
  // id.
  vmesh_curve_rec* curve(int degree, const std::vector<double>& knots, const std::vector<double>& xyzw) {
    curves.push_back(vmesh_test::make_curve(100 + static_cast<int>(curves.size()), degree, knots, xyzw, vertex_ids));
    return curves.back();
  }
  // The weights 1, 1, 2 give the denominator (1 - t)^2 + 2 t (1 - t) + 2 t^2 = 1 + t^2, and the x
  // numerator R (1 - t^2). The last point is (0, R) with weight 2, not a position already
  // multiplied by its weight.
  vmesh_curve_rec* quarter(double R) { return curve(2, {0, 0, 0, 1, 1, 1}, {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2}); }
  // Two quarters joined at t = 0.5: the half circle from (R, 0) through (0, R) to (-R, 0).
  vmesh_curve_rec* half(double R) {
    // The middle weight of a 90-degree arc is cos 45 degrees. The double knot at 0.5 makes the
    // curve pass through (0, R) there; eight knots match five control points of degree 2.
    const double w = std::sqrt(0.5);
    return curve(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                 {R, 0, 0, 1, R, R, 0, w, 0, R, 0, 1, -R, R, 0, w, -R, 0, 0, 1});
  }
  // x = 4 t along the x axis, so a foot at x = 1 has the parameter 0.25.
  vmesh_curve_rec* line() { return curve(1, {0, 0, 1, 1}, {0, 0, 0, 1, 4, 0, 0, 1}); }

  std::vector<vmesh_curve_rec*> curves;
  std::vector<vmesh_surface_rec*> surfaces;
  std::vector<int> vertex_ids;
};

// Failures do not stop the test, so all three coordinates are reported. A tolerance of 0.0 demands
// exact equality.
void expect_point(const double* got, double x, double y, double z, double tol, const std::string& what) {
  EXPECT_NEAR(got[0], x, tol) << what;
  EXPECT_NEAR(got[1], y, tol) << what;
  EXPECT_NEAR(got[2], z, tol) << what;
}

TEST_F(VmeshProjectTest, PointsProjectAndClipOntoTheCircleAndTheLineExactly) {
  const double R = 3.0;
  vmesh_curve_rec* arc = quarter(R);
  vmesh_curve_rec* straight = line();
  struct Case {
    const char* what;
    vmesh_curve_rec* curve;
    double P[3];
    // Start value of the iteration, mostly far from the foot so that the routine has to travel.
    double start;
    double t;         // expected parameter
    double foot[3];   // expected point
  };
  // 30 degrees gives t = tan(15 degrees) = 0.268, and 1.2 rad gives t = tan(0.6) = 0.684. Moving P
  // radially or along z leaves the foot's angle unchanged.
  const double a = M_PI / 6, b = 1.2;
  const std::vector<Case> cases = {
      {"arc, outside at 30 degrees", arc, {3.3 * std::cos(a), 3.3 * std::sin(a), 0}, 0.9, std::tan(a / 2),
       {R * std::cos(a), R * std::sin(a), 0}},
      {"arc, inside at 1.2 rad, above the plane", arc, {2.7 * std::cos(b), 2.7 * std::sin(b), 2}, 0.1, std::tan(b / 2),
       {R * std::cos(b), R * std::sin(b), 0}},
      {"line, above its quarter point", straight, {1, 3, -1}, 0.9, 0.25, {1, 0, 0}},
      {"line, foot at the start value already", straight, {2, 1, 0}, 0.5, 0.5, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    double t = c.start, T[3], Q[3];
    vmesh_project_point_curve(c.curve, &t, T, Q, c.P, 1e-13, 1e-13);
    EXPECT_NEAR(t, c.t, 1e-9) << c.what;
    expect_point(Q, c.foot[0], c.foot[1], c.foot[2], 1e-9, c.what);
    // The unit tangent is perpendicular to the offset of P.
    EXPECT_NEAR(std::hypot(T[0], T[1], T[2]), 1.0, 1e-12) << c.what;
    EXPECT_NEAR((c.P[0] - Q[0]) * T[0] + (c.P[1] - Q[1]) * T[1] + (c.P[2] - Q[2]) * T[2], 0.0, 1e-8) << c.what;
    // The projection left its result in t; without the reset the clip would start at the answer.
    t = c.start;
    // A return of 1 means that the clip succeeded. The last argument asks for a failure to be
    // raised instead of returned as 0.
    ASSERT_EQ(vmesh_clip_point_curve(c.curve, &t, T, Q, c.P, 1e-13, 1e-7, 1e-13, 1), 1) << c.what;
    EXPECT_NEAR(t, c.t, 1e-9) << c.what;
    expect_point(Q, c.foot[0], c.foot[1], c.foot[2], 1e-9, c.what);
  }
}

// Beyond an end the clip settles exactly on it; the projection only approaches it by
// ever smaller steps, which it cannot accept, and ends the run.
TEST_F(VmeshProjectTest, BeyondAnEndTheClipSettlesOnItAndTheProjectionStaysInside) {
  vmesh_curve_rec* straight = line();
  vmesh_curve_rec* arc = quarter(2.0);
  struct Case {
    const char* what;
    vmesh_curve_rec* curve;
    double P[3];
    // The line's free feet would be t = -1 / 4 and t = 6 / 4, which the clip must bring to 0 and
    // 1. The arc's points lie at negative angles or beyond 90 degrees.
    double start, end;
  };
  const std::vector<Case> cases = {
      {"before the line's start", straight, {-1, 1, 0}, 0.5, 0.0},
      {"past the line's end", straight, {6, -2, 0}, 0.3, 1.0},
      {"below the arc's start", arc, {3, -2, 0}, 0.5, 0.0},
      {"left of the arc's end", arc, {-3, 1, 0}, 0.5, 1.0},
  };
  for (const Case& c : cases) {
    double t = c.start, T[3], Q[3];
    ASSERT_EQ(vmesh_clip_point_curve(c.curve, &t, T, Q, c.P, 1e-10, 1e-7, 1e-9, 1), 1) << c.what;
    // Compared exactly: the clip must land on the end value itself, not merely near it.
    EXPECT_EQ(t, c.end) << c.what;
    double E[3];
    vmesh_get_curve_point(c.curve, c.end, E);
    expect_point(Q, E[0], E[1], E[2], 1e-14, c.what);
    t = c.start;
    const zk_test::Raised r = vmesh_raised([&] { vmesh_project_point_curve(c.curve, &t, T, Q, c.P, 1e-10, 1e-9); });
    EXPECT_EQ(r.number, 3659) << c.what;
    EXPECT_NE(r.text.find("after 50 iterations"), std::string::npos) << "[" << r.text << "]";
  }
}

TEST_F(VmeshProjectTest, AVanishingDerivativeEndsTheProjectionAndSilencesTheClip) {
  vmesh_curve_rec* straight = line();
  straight->collapsed = 1;  // the derivative of a collapsed curve is zero
  const double P[3] = {1, 1, 0};
  // T starts as nonzero so that the zero tangent checked below must have been written by the clip.
  double t = 0.5, T[3] = {1, 1, 1}, Q[3];
  EXPECT_EQ(vmesh_raised([&] { vmesh_project_point_curve(straight, &t, T, Q, P, 1e-10, 1e-9); }).number, 3642);
  t = 0.5;
  // With the last argument 0 the failure comes back as the result 0 and t keeps its start value;
  // the same call with 1 raises the error instead.
  EXPECT_EQ(vmesh_clip_point_curve(straight, &t, T, Q, P, 1e-10, 1e-7, 1e-9, 0), 0);
  EXPECT_EQ(t, 0.5);
  expect_point(T, 0, 0, 0, 0.0, "zero tangent");
  EXPECT_EQ(vmesh_raised([&] { vmesh_clip_point_curve(straight, &t, T, Q, P, 1e-10, 1e-7, 1e-9, 1); }).number, 3642);
}

// The closest point of the half circle of radius 2 (two spans) and of the line; the
// search clips with the parameter tolerance 1e-6.
TEST_F(VmeshProjectTest, ClosestPointsOfWholeCurvesMatchTheGeometry) {
  // eps2 is the square of eps, so the two have to be changed together.
  vmesh_model.eps = 1e-9, vmesh_model.eps2 = 1e-18;
  const double R = 2.0;
  vmesh_curve_rec* arc = half(R);
  vmesh_curve_rec* straight = line();
  struct Case {
    const char* what;
    vmesh_curve_rec* curve;
    double P[3];
    // Squared distance. At 2.5 rad P has radius 1 and height 1, so d2 = (2 - 1)^2 + 1^2 = 2; for
    // (0.5, -3) the end (2, 0) gives 11.25 against 15.25 at (-2, 0).
    double d2;
    double foot[3];
  };
  // 60 degrees falls on the first span of the half circle and 2.5 rad, about 143 degrees, on the
  // second, so both spans supply a closest point.
  const double a = M_PI / 3, b = 2.5;
  const std::vector<Case> cases = {
      {"outside at 60 degrees", arc, {3 * std::cos(a), 3 * std::sin(a), 0}, 1.0, {R * std::cos(a), R * std::sin(a), 0}},
      {"inside at 2.5 rad, off the plane", arc, {std::cos(b), std::sin(b), 1}, 2.0,
       {R * std::cos(b), R * std::sin(b), 0}},
      {"below the diameter: the nearer end", arc, {0.5, -3, 0}, 1.5 * 1.5 + 9, {R, 0, 0}},
      {"on an end vertex", arc, {-R, 0, 0}, 0.0, {-R, 0, 0}},
      {"line, beside it", straight, {1, 3, 0}, 9.0, {1, 0, 0}},
      {"line, beyond its end", straight, {6, 0, 2}, 8.0, {4, 0, 0}},
  };
  for (const Case& c : cases) {
    // Outside the parameter range, so the search has to write t itself for the foot check to pass.
    double t = -1.0;
    EXPECT_NEAR(vmesh_get_curve_point_square_distance(c.curve, c.P, &t), c.d2, 1e-9) << c.what;
    double Q[3];
    vmesh_get_curve_point(c.curve, t, Q);
    // Looser than the check on the distance: at an interior foot the squared distance is
    // stationary, so a parameter error of 1e-6 changes it only to second order.
    expect_point(Q, c.foot[0], c.foot[1], c.foot[2], 1e-6, c.what);
  }
}

TEST_F(VmeshProjectTest, PointsProjectOntoAPlaneAndACylinderExactly) {
  const double k1[] = {0, 0, 1, 1}, k2[] = {0, 0, 0, 1, 1, 1};
  // The u index runs fastest in the net: (0, 0), (2, 0), (0, 2), (2, 2). Hence x = 2 u and y = 2
  // v, and (0.5, 1.5) has the parameters (0.25, 0.75).
  const double plane_net[] = {0, 0, 0, 1, 2, 0, 0, 1, 0, 2, 0, 1, 2, 2, 0, 1};
  surfaces.push_back(vmesh_create_surface(61, 1, 1, 4, k1, 4, k1, 2, 2, plane_net));
  // The quarter cylinder of radius 2 about z, height 3: u the quarter circle with the
  // weights 1, 1, 2 (u = tan(phi / 2)), v along z.
  const double R = 2.0;
  // The first three points are the row z = 0, the next three the row z = 3, so z = 3 v: height 1
  // is v = 1 / 3 and height 2.4 is v = 0.8.
  const double cyl_net[] = {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2, R, 0, 3, 1, R, R, 3, 1, 0, R, 3, 2};
  surfaces.push_back(vmesh_create_surface(62, 2, 1, 6, k2, 4, k1, 3, 2, cyl_net));
  struct Case {
    const char* what;
    // Index into surfaces in the order of creation: 0 is the plane, 1 the cylinder.
    int surface;
    double P[3];
    double start[2];
    double uv[2];
    double foot[3];
  };
  const double a = M_PI / 6;
  const std::vector<Case> cases = {
      {"plane, above", 0, {0.5, 1.5, 3}, {0.5, 0.5}, {0.25, 0.75}, {0.5, 1.5, 0}},
      {"plane, below", 1 - 1, {1.9, 0.1, -2}, {0.5, 0.5}, {0.95, 0.05}, {1.9, 0.1, 0}},
      {"cylinder, outside", 1, {2.2 * std::cos(a), 2.2 * std::sin(a), 1}, {0.5, 0.5}, {std::tan(a / 2), 1.0 / 3},
       {R * std::cos(a), R * std::sin(a), 1}},
      {"cylinder, inside", 1, {1.8 * std::cos(1.0), 1.8 * std::sin(1.0), 2.4}, {0.2, 0.2}, {std::tan(0.5), 0.8},
       {R * std::cos(1.0), R * std::sin(1.0), 2.4}},
  };
  for (const Case& c : cases) {
    double uv[2] = {c.start[0], c.start[1]}, N[3], Su[3], Sv[3], S[3];
    vmesh_project_point_surface(surfaces[static_cast<size_t>(c.surface)], uv, N, Su, Sv, S, c.P, 1e-13, 1e-13, 1);
    EXPECT_NEAR(uv[0], c.uv[0], 1e-9) << c.what;
    EXPECT_NEAR(uv[1], c.uv[1], 1e-9) << c.what;
    expect_point(S, c.foot[0], c.foot[1], c.foot[2], 1e-9, c.what);
    // P - S lies along the unit normal.
    const double d[3] = {c.P[0] - S[0], c.P[1] - S[1], c.P[2] - S[2]};
    // With a unit N, |d . N| equals |d| only if d is parallel to N. The absolute value admits
    // points on either side, such as the one below the plane.
    EXPECT_NEAR(std::fabs(d[0] * N[0] + d[1] * N[1] + d[2] * N[2]), std::hypot(d[0], d[1], d[2]), 1e-9) << c.what;
  }
}

// The plane [0, 2]^2 at z = 0 and the quarter cylinder of radius 2 about z, height 3.
class VmeshSurfaceSearchTest : public VmeshProjectTest {
 protected:
  void SetUp() override {
    // Must come first: the base resets vmesh_model and would wipe the tolerances set next.
    VmeshProjectTest::SetUp();
    vmesh_model.eps = 1e-9, vmesh_model.eps2 = 1e-18;
    const double k1[] = {0, 0, 1, 1}, k2[] = {0, 0, 0, 1, 1, 1};
    const double plane_net[] = {0, 0, 0, 1, 2, 0, 0, 1, 0, 2, 0, 1, 2, 2, 0, 1};
    const double cyl_net[] = {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2, R, 0, 3, 1, R, R, 3, 1, 0, R, 3, 2};
    plane = vmesh_create_surface(71, 1, 1, 4, k1, 4, k1, 2, 2, plane_net);
    cylinder = vmesh_create_surface(72, 2, 1, 6, k2, 4, k1, 3, 2, cyl_net);
    // Handing both to the base's vector lets its TearDown release them.
    surfaces = {plane, cylinder};
  }
  static constexpr double R = 2.0;
  vmesh_surface_rec *plane = nullptr, *cylinder = nullptr;
};

TEST_F(VmeshSurfaceSearchTest, TheClipSettlesOnAnEdgeOrACornerBeyondIt) {
  struct Case {
    const char* what;
    double P[3];
    // The free parameters are x / 2 and y / 2, limited to [0, 1]. For (3, 1, 1) u = 1.5 becomes 1
    // while v = 0.5 stays; for (3, 4, 0) both 1.5 and 2 become 1.
    double uv[2];
  };
  const std::vector<Case> cases = {
      {"beyond the edge u = 1", {3, 1, 1}, {1.0, 0.5}},
      {"beyond the edge v = 0", {0.5, -1, -1}, {0.25, 0.0}},
      {"beyond the corner (0, 0)", {-1, -1, 2}, {0.0, 0.0}},
      {"beyond the corner (1, 1)", {3, 4, 0}, {1.0, 1.0}},
  };
  for (const Case& c : cases) {
    double uv[2] = {0.5, 0.5}, N[3], Su[3], Sv[3], S[3];
    ASSERT_EQ(vmesh_clip_point_surface(plane, uv, N, Su, Sv, S, c.P, 1e-12, 1e-7, 1e-10, 1, 1), 1) << c.what;
    EXPECT_NEAR(uv[0], c.uv[0], 1e-9) << c.what;
    EXPECT_NEAR(uv[1], c.uv[1], 1e-9) << c.what;
    expect_point(S, 2 * c.uv[0], 2 * c.uv[1], 0, 1e-8, c.what);
  }
}

TEST_F(VmeshSurfaceSearchTest, ClosestPointsOfWholeSurfacesMatchTheGeometry) {
  const double a = M_PI / 5, b = 2 * M_PI / 3;
  // Beyond the cylinder's edge u = 1 (phi = 90 degrees): the nearest point is on it.
  const double far[3] = {2.5 * std::cos(b), 2.5 * std::sin(b), 1};
  struct Case {
    const char* what;
    vmesh_surface_rec** surface;
    double P[3];
    // Beyond the plane's corner this is 1 + 1 + 2^2 = 6; half a unit off the cylinder, inside or
    // outside, it is 0.25.
    double d2;
    double foot[3];
  };
  const std::vector<Case> cases = {
      {"plane, above", &plane, {0.5, 1.5, 3}, 9.0, {0.5, 1.5, 0}},
      {"plane, beyond an edge", &plane, {3, 1, 1}, 2.0, {2, 1, 0}},
      {"plane, beyond a corner", &plane, {-1, -1, 2}, 6.0, {0, 0, 0}},
      {"cylinder, outside", &cylinder, {2.5 * std::cos(a), 2.5 * std::sin(a), 1.5}, 0.25,
       {R * std::cos(a), R * std::sin(a), 1.5}},
      {"cylinder, inside", &cylinder, {1.5 * std::cos(1.2), 1.5 * std::sin(1.2), 0.7}, 0.25,
       {R * std::cos(1.2), R * std::sin(1.2), 0.7}},
      {"cylinder, beyond its edge", &cylinder, {far[0], far[1], far[2]},
       far[0] * far[0] + (far[1] - R) * (far[1] - R), {0, R, 1}},
  };
  for (const Case& c : cases) {
    // Outside the parameter square, so values left unwritten would show up in the foot check.
    double uv[2] = {-1, -1};
    EXPECT_NEAR(vmesh_get_surface_point_square_distance(*c.surface, c.P, uv), c.d2, 1e-9) << c.what;
    double S[3];
    vmesh_get_surface_point(*c.surface, uv[0], uv[1], S);
    expect_point(S, c.foot[0], c.foot[1], c.foot[2], 1e-6, c.what);
  }
}

}  // namespace
