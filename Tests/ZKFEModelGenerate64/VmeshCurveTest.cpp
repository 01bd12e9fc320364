// NURBS curves of the mesher: creation and lookup, parent chains, evaluation on the
// analytic circle and cylinder, tangents, boxes, lengths and raised polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_input.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "VmeshRaised.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;
using zk_test::vmesh_raised;

const double kW = std::sqrt(0.5);  // weight of the circle's corner points

class VmeshCurveTest : public ::testing::Test {
 protected:
  // The registry's teardown lets every kind go at once: removing the vertices one by one
  // after the curves would walk lists that still name the freed curves.
  void TearDown() override {
    // Curves hung on a surface's sides by hand do not hold its net: the surface frees it all.
    for (int id : surface_ids)
      if (vmesh_surface_rec* s = vmesh_get_surface_by_id(id)) std::fill(std::begin(s->curve), std::end(s->curve), nullptr);
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
  }

  vmesh_vertex_rec* vertex(double x, double y, double z, double w = 1.0) {
    const int id = 1000 + static_cast<int>(vertex_ids.size());
    vertex_ids.push_back(id);
    vmesh_vertex_rec* v = vmesh_create_vertex(id);
    vmesh_register_entity(VMESH_VERTEX, v);
    v->own_point.x = x, v->own_point.y = y, v->own_point.z = z, v->own_point.weight = w;
    return v;
  }

  // A curve in the model from its degree, full knots and points (x, y, z, w).
  vmesh_curve_rec* curve(int id, int degree, const std::vector<double>& knots, const std::vector<double>& xyzw) {
    vmesh_curve_rec* c = vmesh_create_curve(id);
    vmesh_insert_curve(c);
    const int n = static_cast<int>(xyzw.size() / 4), m = static_cast<int>(knots.size());
    c->degree = static_cast<int16_t>(degree);
    c->ctrl_count = static_cast<int16_t>(n);
    c->knot_count = static_cast<int16_t>(m);
    c->knots = new double[m];
    for (int i = 0; i < m; ++i) c->knots[i] = knots[i];
    c->multiplicity = new int16_t[m];
    c->spans = static_cast<int16_t>(vmesh_get_knot_multiplicity(m, c->knots, c->multiplicity) - 1);
    c->span_samples = static_cast<int16_t>(degree + 1);
    c->vertex1 = vertex(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
    c->vertex2 = vertex(xyzw[4 * n - 4], xyzw[4 * n - 3], xyzw[4 * n - 2], xyzw[4 * n - 1]);
    vmesh_create_curve_ctrl_polygon(c);
    for (int i = 1; i + 1 < n; ++i) {
      vmesh_ctrl_point_rec* q = c->polygon[0][i];
      q->x = xyzw[4 * i], q->y = xyzw[4 * i + 1], q->z = xyzw[4 * i + 2], q->weight = xyzw[4 * i + 3];
    }
    return c;
  }

  // The nine-point circle of radius R about (cx, cy, cz) in the plane z = cz.
  vmesh_curve_rec* circle(int id, double cx, double cy, double cz, double R) {
    const double dx[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, dy[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<double> xyzw;
    for (int i = 0; i < 9; ++i) xyzw.insert(xyzw.end(), {cx + R * dx[i], cy + R * dy[i], cz, i % 2 ? kW : 1.0});
    return curve(id, 2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, xyzw);
  }

  std::vector<int> vertex_ids, surface_ids;
};

void expect_point(const double* got, std::initializer_list<double> expected, double tol, const std::string& what) {
  int j = 0;
  for (double e : expected) EXPECT_NEAR(got[j++], e, tol) << what << " coordinate " << j - 1;
}

// The quarter circle x = R(1 - t^2)/(1 + t^2), y = 2Rt/(1 + t^2) with weights 1, 1, 2:
// points, first derivatives and curvature in closed form.
TEST_F(VmeshCurveTest, QuarterCircleEvaluatesOnTheAnalyticArc) {
  const double R = 3.0;
  vmesh_curve_rec* c = curve(1, 2, {0, 0, 0, 1, 1, 1}, {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2});
  for (double t : {0.0, 0.2, 0.5, 0.8, 1.0}) {
    const double q = 1 + t * t;
    double P[3], D[3], C[3], D1[3], D2[3];
    EXPECT_NEAR(vmesh_get_curve_point(c, t, P), R * (1 - t * t) / q, 1e-14);
    expect_point(P, {R * (1 - t * t) / q, 2 * R * t / q, 0}, 1e-14, "point at " + std::to_string(t));
    vmesh_get_curve_derivative(c, t, D);
    expect_point(D, {-4 * R * t / (q * q), 2 * R * (1 - t * t) / (q * q), 0}, 1e-13, "derivative");
    vmesh_get_curve_derivatives(c, t, C, D1, D2);
    expect_point(D1, {D[0], D[1], D[2]}, 1e-14, "first of derivatives");
    EXPECT_NEAR(vmesh_get_curve_curvature(c, t), 1 / R, 1e-13) << t;
    EXPECT_NEAR(vmesh_get_curve_weight(c, t), 1 + t * t, 1e-15) << t;
  }
}

// The nine-point circle: every point at distance R from the centre, the derivative
// perpendicular to the radius, and the closed forms at the knots and mid-quarters:
// |C'| = 8 w R at a knot (w = cos 45 degrees) and 8 sqrt(2) R / (1 + w) between.
TEST_F(VmeshCurveTest, NinePointCircleEvaluatesOnTheAnalyticCircle) {
  const double R = 2.0, cx = 1.0, cy = -1.0, cz = 0.5;
  vmesh_curve_rec* c = circle(1, cx, cy, cz, R);
  for (int i = 0; i <= 8; ++i) {
    const double t = i / 8.0, angle = M_PI / 4 * i;
    double P[3], D[3];
    vmesh_get_curve_point(c, t, P);
    expect_point(P, {cx + R * std::cos(angle), cy + R * std::sin(angle), cz}, 1e-14, "point " + std::to_string(i));
    vmesh_get_curve_derivative(c, t, D);
    const double speed = i % 2 == 0 ? 8 * kW * R : 8 * std::sqrt(2.0) * R / (1 + kW);
    expect_point(D, {-speed * std::sin(angle), speed * std::cos(angle), 0}, 1e-12, "derivative " + std::to_string(i));
  }
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 100; ++i) {
    const double t = u(rng);
    double P[3], D[3];
    vmesh_get_curve_point(c, t, P);
    vmesh_get_curve_derivative(c, t, D);
    const double rx = P[0] - cx, ry = P[1] - cy;
    EXPECT_NEAR(std::hypot(rx, ry), R, 1e-14);
    EXPECT_NEAR(rx * D[0] + ry * D[1], 0.0, 1e-12);
    EXPECT_NEAR(vmesh_get_curve_curvature(c, t), 1 / R, 1e-12);
    double T[3];
    ASSERT_EQ(vmesh_get_curve_unit_tangent(c, t, T), 1);
    EXPECT_NEAR(T[0] * T[0] + T[1] * T[1], 1.0, 1e-15);
  }
}

// A quarter cylinder of radius R and height H: u along the quarter circle with weights
// 1, 1, 2, v along the axis. S = (R(1 - u^2)/(1 + u^2), 2Ru/(1 + u^2), Hv).
TEST_F(VmeshCurveTest, CylinderPatchEvaluatesOnTheAnalyticCylinder) {
  const double R = 1.5, H = 3.0;
  const double ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 1, 1};
  const double net[] = {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2, R, 0, H, 1, R, R, H, 1, 0, R, H, 2};
  surface_ids.push_back(7);
  vmesh_surface_rec* s = vmesh_create_surface(7, 2, 1, 6, ku, 4, kv, 3, 2, net);
  for (double u : {0.0, 0.25, 0.5, 0.9, 1.0})
    for (double v : {0.0, 0.4, 1.0}) {
      const double q = 1 + u * u;
      double P[3], Su[3], Sv[3];
      vmesh_get_surface_point(s, u, v, P);
      const std::string at = std::to_string(u) + ", " + std::to_string(v);
      expect_point(P, {R * (1 - u * u) / q, 2 * R * u / q, H * v}, 1e-14, "point at " + at);
      const double Lu = vmesh_get_surface_u_tangent(s, u, v, Su);
      expect_point(Su, {-4 * R * u / (q * q), 2 * R * (1 - u * u) / (q * q), 0}, 1e-13, "u derivative at " + at);
      EXPECT_NEAR(Lu, Su[0] * Su[0] + Su[1] * Su[1], 1e-12);
      EXPECT_NEAR(vmesh_get_surface_v_tangent(s, u, v, Sv), H * H, 1e-12);
      expect_point(Sv, {0, 0, H}, 1e-13, "v derivative at " + at);
    }
}

TEST_F(VmeshCurveTest, FullCylinderFromTheNinePointCircle) {
  const double R = 2.0, H = 5.0;
  const double dx[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, dy[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  std::vector<double> net;
  for (double z : {0.0, H})
    for (int i = 0; i < 9; ++i) net.insert(net.end(), {R * dx[i], R * dy[i], z, i % 2 ? kW : 1.0});
  const double ku[] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, kv[] = {0, 0, 1, 1};
  surface_ids.push_back(8);
  vmesh_surface_rec* s = vmesh_create_surface(8, 2, 1, 12, ku, 4, kv, 9, 2, net.data());
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> r(0, 1);
  for (int i = 0; i < 100; ++i) {
    const double u = r(rng), v = r(rng);
    double P[3], Su[3], Sv[3];
    vmesh_get_surface_point(s, u, v, P);
    vmesh_get_surface_u_tangent(s, u, v, Su);
    vmesh_get_surface_v_tangent(s, u, v, Sv);
    EXPECT_NEAR(std::hypot(P[0], P[1]), R, 1e-14);
    EXPECT_NEAR(P[2], H * v, 1e-14);
    EXPECT_NEAR(P[0] * Su[0] + P[1] * Su[1], 0.0, 1e-12);
    EXPECT_NEAR(Su[2], 0.0, 1e-14);
    expect_point(Sv, {0, 0, H}, 1e-13, "v derivative");
  }
}

TEST_F(VmeshCurveTest, CreationTakesTheModelDefaults) {
  vmesh_model.default_rate = 0.3;
  vmesh_model.default_density = 4;
  vmesh_model.default_bassoc = 0;
  vmesh_model.default_f2c = 1.5, vmesh_model.default_c2f = 2.5;
  vmesh_curve_rec* c = vmesh_create_curve(4);
  vmesh_insert_curve(c);
  EXPECT_EQ(c->id, 4);
  EXPECT_EQ(c->t_start, 0.0);
  EXPECT_EQ(c->t_end, 1.0);
  EXPECT_EQ(c->spans, 1);
  EXPECT_EQ(c->rate, 0.3f);
  EXPECT_EQ(c->density, 4.0f);
  EXPECT_EQ(c->output_bassoc, 0);
  EXPECT_EQ(c->transition_f2c, 1.5f);
  EXPECT_EQ(c->transition_c2f, 2.5f);
  EXPECT_EQ(c->nosplit, 1.0f);
  EXPECT_EQ(c->factor, 1.0f);
  EXPECT_EQ(c->smear_cos, 0.70710677f);
  EXPECT_EQ(c->swap_cos, 0.70710677f);
  EXPECT_EQ(c->output_elems, 1);
  EXPECT_EQ(c->output_nodes, 0);
  EXPECT_EQ(c->polygon, nullptr);
}

TEST_F(VmeshCurveTest, PreallocatedArrayTakesIdsUpToItsMaximum) {
  vmesh_preallocate_curves(5);
  vmesh_curve_rec* c = vmesh_create_curve(5);
  vmesh_insert_curve(c);
  EXPECT_EQ(c, static_cast<vmesh_curve_rec*>(vmesh_model.registry.arrays[VMESH_REG_CURVE]) + 4);
  EXPECT_EQ(vmesh_get_curve_by_id(5), c);
  const auto r = vmesh_raised([] { vmesh_create_curve(6); });
  EXPECT_EQ(r.number, 3213);
  EXPECT_NE(r.text.find("Curve with too high identification number (6) encountered"), std::string::npos) << r.text;
  EXPECT_EQ(vmesh_get_curve_by_id(3), nullptr);  // a free slot
  EXPECT_EQ(vmesh_get_curve_by_id(6), nullptr);
  EXPECT_EQ(vmesh_get_curve_by_id(0), nullptr);
  EXPECT_EQ(vmesh_get_curve_by_id(-5), nullptr);
}

TEST_F(VmeshCurveTest, HashedListsFindEveryCurveAndTheInputOrderIsKept) {
  for (int order : {0, 1, -1}) {
    vmesh_model.hash_size = 3;
    vmesh_model.registry.hash_order = order;
    std::vector<vmesh_curve_rec*> made;
    for (int id : {5, 2, 8, 1, 11}) {
      made.push_back(vmesh_create_curve(id));
      vmesh_insert_curve(made.back());
    }
    EXPECT_EQ(vmesh_model.registry.counts[VMESH_REG_CURVE], 5);
    for (vmesh_curve_rec* c : made) EXPECT_EQ(vmesh_get_curve_by_id(c->id), c) << order;
    EXPECT_EQ(vmesh_get_curve_by_id(4), nullptr);
    EXPECT_EQ(vmesh_get_curve_by_id(14), nullptr);
    EXPECT_EQ(vmesh_get_next_curve(made[0], 0), made[1]);
    EXPECT_EQ(vmesh_get_next_curve(made[4], 0), nullptr);
    EXPECT_EQ(vmesh_get_next_curve(made[4], 1), made[0]);
    EXPECT_EQ(vmesh_get_prev_curve(made[0], 0), nullptr);
    EXPECT_EQ(vmesh_get_prev_curve(made[0], 1), made[4]);
    EXPECT_EQ(vmesh_get_prev_curve(made[3], 0), made[2]);
    vmesh_curve_rec outside;
    outside.id = 99;
    EXPECT_EQ(vmesh_raised([&] { vmesh_get_next_curve(&outside, 0); }).number, 3706);
    vmesh_destroy_all_curves();
    EXPECT_EQ(vmesh_get_curve_by_id(5), nullptr);
  }
}

TEST_F(VmeshCurveTest, ParentChainsAndPhysicalParents) {
  vmesh_curve_rec* root = vmesh_create_curve(1);
  vmesh_curve_rec* mid = vmesh_create_curve(2);
  vmesh_curve_rec* leaf = vmesh_create_curve(3);
  for (vmesh_curve_rec* c : {root, mid, leaf}) vmesh_insert_curve(c);
  mid->parent_curve = new vmesh_parent_curve_rec{root, 0.2, 0.6};
  leaf->parent_curve = new vmesh_parent_curve_rec{mid, 0.5, 1.0};
  EXPECT_EQ(vmesh_get_root_curve(leaf), root);
  EXPECT_EQ(vmesh_get_root_curve(nullptr), nullptr);
  EXPECT_EQ(vmesh_get_physical_parent_curve(leaf), root);
  EXPECT_EQ(vmesh_check_curve_ancestor(leaf, root), 1);
  EXPECT_EQ(vmesh_check_curve_ancestor(leaf, leaf), 1);
  EXPECT_EQ(vmesh_check_curve_ancestor(root, leaf), 0);
  EXPECT_EQ(vmesh_check_curve_ancestor(leaf, nullptr), 0);
  root->is_virtual = 1;  // the physical walk stops below a virtual curve
  EXPECT_EQ(vmesh_get_physical_parent_curve(leaf), mid);
  EXPECT_EQ(vmesh_get_top_physical_curve(leaf), mid);
  mid->is_virtual = 1;
  EXPECT_EQ(vmesh_get_physical_parent_curve(leaf), leaf);
  EXPECT_EQ(vmesh_get_physical_parent_curve(mid), nullptr);
  root->is_virtual = 0;
  EXPECT_EQ(vmesh_get_top_physical_curve(leaf), root);  // virtual curves in between are skipped
  EXPECT_EQ(vmesh_get_common_root_curve(leaf, mid), root);
  EXPECT_EQ(vmesh_get_common_root_curve(leaf, nullptr), nullptr);
}

// Portions of one root curve: touching intervals do not overlap, identical ones are the
// same portion (the leaf covers [0.4, 0.6] of the root through its parent).
TEST_F(VmeshCurveTest, OverlapAndIdentityOfPortionsOfOneRoot) {
  vmesh_curve_rec* root = vmesh_create_curve(1);
  vmesh_insert_curve(root);
  struct Portion {
    vmesh_curve_rec* parent;
    double t0, t1;
  };
  auto portion = [&](int id, Portion p) {
    vmesh_curve_rec* c = vmesh_create_curve(id);
    vmesh_insert_curve(c);
    c->parent_curve = new vmesh_parent_curve_rec{p.parent, p.t0, p.t1};
    return c;
  };
  vmesh_curve_rec* a = portion(2, {root, 0.2, 0.5});
  vmesh_curve_rec* b = portion(3, {root, 0.5, 0.8});
  vmesh_curve_rec* c = portion(4, {root, 0.2, 0.6});
  vmesh_curve_rec* d = portion(5, {root, 0.4, 0.6});
  vmesh_curve_rec* e = portion(6, {c, 0.5, 1.0});
  vmesh_curve_rec* other = vmesh_create_curve(7);
  vmesh_insert_curve(other);
  struct Case {
    vmesh_curve_rec *x, *y;
    int overlap, identity;
  };
  const Case cases[] = {{a, b, 0, 0}, {c, b, 1, 0}, {a, a, 1, 1}, {d, e, 1, 1}, {a, other, 0, 0}};
  for (const Case& k : cases) {
    EXPECT_EQ(vmesh_check_subcurve_overlap(k.x, k.y), k.overlap) << k.x->id << " " << k.y->id;
    EXPECT_EQ(vmesh_check_curve_identity(k.x, k.y), k.identity) << k.x->id << " " << k.y->id;
  }
}

TEST_F(VmeshCurveTest, TangentOfACollapsedCurveIsZero) {
  vmesh_curve_rec* c = curve(1, 1, {0, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1});
  c->collapsed = 1;
  double T[3] = {5, 5, 5};
  EXPECT_EQ(vmesh_get_curve_tangent(c, 0.5, T), 0.0);
  EXPECT_EQ(T[0], 0.0);
  EXPECT_EQ(vmesh_get_curve_unit_tangent(c, 0.5, T), 0);
  EXPECT_EQ(T[2], 0.0);
}

// x = t^2 has no derivative at 0: the chord P(d) - P(0) with d = 1e-6, 1.5e-6, ... is
// taken as soon as d^4 reaches eps^2, so it is shorter than 1.5^4 eps^2 squared.
TEST_F(VmeshCurveTest, VanishingDerivativeIsReplacedByAGrowingChord) {
  vmesh_curve_rec* c = curve(1, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1});
  double T[3];
  const double L2 = vmesh_get_curve_tangent(c, 0.0, T);
  EXPECT_GE(L2, vmesh_model.eps2);
  EXPECT_LT(L2, std::pow(1.5, 4) * vmesh_model.eps2);
  EXPECT_GT(T[0], 0.0);
  EXPECT_EQ(T[1], 0.0);
  const double d = std::pow(L2, 0.25);  // T = (d^2, 0, 0)
  EXPECT_NEAR(std::log(d / 1e-6) / std::log(1.5), std::round(std::log(d / 1e-6) / std::log(1.5)), 1e-6);
}

TEST_F(VmeshCurveTest, BoxOfAStraightCurveIsThatOfItsEnds) {
  vmesh_curve_rec* c = curve(1, 1, {0, 0, 1, 1}, {1, 5, -2, 1, 4, 2, 3, 1});
  double box[6];
  vmesh_get_curve_box(c, box);
  const double expected[] = {1, 2, -2, 4, 5, 3};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(box[j], expected[j]);
}

// A rational cubic with bulges in y and z: its box reaches the extremes of the curve
// (found by dense sampling) to the accuracy of the local refinement.
TEST_F(VmeshCurveTest, BoxReachesTheExtremesBetweenTheEnds) {
  vmesh_curve_rec* c = curve(1, 3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                             {0, 0, 0, 1, 1, 3, -1, 2, 2, -2, 2, 0.5, 3, 1, 0, 1, 4, 0, 0, 1});
  double box[6];
  vmesh_get_curve_box(c, box);
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  for (int i = 0; i <= 20000; ++i) {
    double P[3];
    vmesh_get_curve_point(c, i / 20000.0, P);
    for (int j = 0; j < 3; ++j) lo[j] = std::min(lo[j], P[j]), hi[j] = std::max(hi[j], P[j]);
  }
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(box[j], lo[j], 1e-4) << j;
    EXPECT_NEAR(box[j + 3], hi[j], 1e-4) << j;
  }
  EXPECT_GT(hi[1], 1.0);  // the bulge lies between the ends
}

TEST_F(VmeshCurveTest, LengthOfStraightAndCircularCurves) {
  // Evenly spaced points: a linear parameterisation, integrated exactly.
  vmesh_curve_rec* line = curve(1, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 2, 2, 1, 2, 4, 4, 1, 3, 6, 6, 1});
  EXPECT_NEAR(vmesh_get_subcurve_length(line, 0, 1), 9.0, 1e-13);
  EXPECT_NEAR(vmesh_get_subcurve_length(line, 0.25, 0.75), 4.5, 1e-13);
  vmesh_curve_rec* ring = circle(2, 0, 0, 0, 2.0);
  ring->span_samples = 6;
  EXPECT_NEAR(vmesh_get_subcurve_length(ring, 0, 1), 4 * M_PI, 4 * M_PI * 1e-6);
  EXPECT_NEAR(vmesh_get_subcurve_length(ring, 0.25, 0.75), 2 * M_PI, 2 * M_PI * 1e-6);
}

// Raising the circle to degree 4 builds level 2 only (through the knot-vector
// elevation), and that polygon describes the same circle.
TEST_F(VmeshCurveTest, RaisedPolygonDescribesTheSameCurve) {
  vmesh_curve_rec* c = circle(1, 0, 0, 0, 1.0);
  vmesh_expand_curve_ctrl_polygon(c, 4);
  ASSERT_NE(c->polygon[2], nullptr);
  EXPECT_EQ(c->polygon[1], nullptr);
  EXPECT_EQ(c->polygon[2][0], c->vertex1->ctrl_point);
  const int n = c->ctrl_count + 2 * c->spans;
  EXPECT_EQ(c->polygon[2][n - 1], c->vertex2->ctrl_point);
  std::vector<double> V(c->knot_count + 2 * (c->spans + 1));
  vmesh_elevate_knot_vector(2, 4, c->spans, c->multiplicity, c->knots, V.data());
  const int m = static_cast<int>(V.size());
  ASSERT_EQ(m, n + 5);
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> r(0, 1);
  for (int i = 0; i < 50; ++i) {
    const double t = r(rng);
    const int k = vmesh_find_knot_span(4, m, V.data(), t);
    double N[16], x = 0, y = 0, w = 0;
    vmesh_get_basis_functions(4, k, V.data(), t, N);
    for (int j = 0; j <= 4; ++j) {
      const vmesh_ctrl_point_rec* q = c->polygon[2][k - 4 + j];
      x += N[j] * q->weight * q->x, y += N[j] * q->weight * q->y, w += N[j] * q->weight;
    }
    double P[3];
    vmesh_get_curve_point(c, t, P);
    EXPECT_NEAR(x / w, P[0], 1e-13);
    EXPECT_NEAR(y / w, P[1], 1e-13);
  }
  vmesh_expand_curve_ctrl_polygon(c, 3);  // from level 0, level 2 untouched
  ASSERT_NE(c->polygon[1], nullptr);
}

TEST_F(VmeshCurveTest, DefaultPolygonIsTheEvenlyDividedChord) {
  vmesh_curve_rec* c = curve(1, 1, {0, 0, 0.25, 0.5, 0.75, 1, 1}, std::vector<double>(20, 0.0));
  c->vertex2->own_point.x = 4, c->vertex2->own_point.size = 2.0f;
  c->vertex1->own_point.weight = c->vertex2->own_point.weight = 1.0;
  c->polygon[0][2]->x = 9;
  const int given[] = {1, 0, 1, 0, 1};
  vmesh_interpolate_curve_ctrl_point_sizes(c, given);
  EXPECT_DOUBLE_EQ(c->polygon[0][1]->x, 1.0);
  EXPECT_FLOAT_EQ(c->polygon[0][1]->size, 0.5f);
  EXPECT_EQ(c->polygon[0][2]->x, 9.0);  // given
  EXPECT_DOUBLE_EQ(c->polygon[0][3]->x, 3.0);
  EXPECT_DOUBLE_EQ(c->polygon[0][3]->weight, 1.0);
}

}  // namespace

namespace {

using zk_test::raised_by;
using zk_test::vmesh_raised;

class VmeshCurveCheckTest : public VmeshCurveTest {};

TEST_F(VmeshCurveCheckTest, CollapsedCurveNeedsACommonPhysicalVertex) {
  vmesh_curve_rec* same = curve(1, 1, {0, 0, 1, 1}, {2, 2, 2, 1, 2, 2, 2, 1});
  same->vertex2 = same->vertex1;  // one vertex at both ends
  same->polygon[0][1] = same->vertex1->ctrl_point;
  EXPECT_EQ(vmesh_check_curve_collapse(same), 1);
  EXPECT_EQ(same->collapsed, 1);
  vmesh_curve_rec* apart = curve(2, 1, {0, 0, 1, 1}, {2, 2, 2, 1, 2, 2, 2, 1});
  vmesh_model.marker_size = 0.5;
  const auto r = vmesh_raised([&] { vmesh_check_curve_collapse(apart); });
  EXPECT_EQ(r.number, 3472);
  EXPECT_NE(r.text.find("Physical collapsed curve (2)"), std::string::npos) << r.text;
  EXPECT_EQ(vmesh_count_list_items(vmesh_model.error_vertices), 2);
  EXPECT_EQ(vmesh_model.error_curves->item, apart);
  EXPECT_EQ(vmesh_model.error_marker[0], 2.0);
  EXPECT_EQ(vmesh_model.error_marker[3], 0.5);
  EXPECT_EQ(vmesh_model.error_marker_flag, 1);
  vmesh_model.error_vertices = vmesh_destroy_list(vmesh_model.error_vertices);
  vmesh_model.error_curves = vmesh_destroy_list(vmesh_model.error_curves);
  vmesh_curve_rec* line = curve(3, 1, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 1});
  EXPECT_EQ(vmesh_check_curve_collapse(line), 0);
  EXPECT_EQ(line->collapsed, 0);
}

// A middle point just off the chord: eps = 1e-5, so a distance of 1.001e-5 is not
// straight and 0.999e-5 is.
TEST_F(VmeshCurveCheckTest, StraightnessWithinTheModelTolerance) {
  struct Case {
    double offset;
    int straight;
  };
  for (const Case& k : {Case{0.999e-5, 1}, Case{1.001e-5, 0}, Case{0.0, 1}}) {
    vmesh_curve_rec* c = curve(10, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, k.offset, 1, 2, 0, 0, 1});
    EXPECT_EQ(vmesh_check_curve_straightness(c), k.straight) << k.offset;
    EXPECT_EQ(c->straight, k.straight);
    if (k.straight) EXPECT_EQ(c->direction[0], 1.0);
    vmesh_destroy_all_curves();
  }
}

TEST_F(VmeshCurveCheckTest, ReversedChildOfAStraightParentTakesTheNegatedDirection) {
  vmesh_curve_rec* parent = curve(1, 1, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 3, 4, 1});
  ASSERT_EQ(vmesh_check_curve_straightness(parent), 1);
  EXPECT_DOUBLE_EQ(parent->direction[1], 0.6);
  vmesh_curve_rec* child = curve(2, 1, {0, 0, 1, 1}, {0, 9, 9, 1, 0, 1, 1, 1});
  child->parent_curve = new vmesh_parent_curve_rec{parent, 0.2, 0.5};
  child->reversed = 1;
  EXPECT_EQ(vmesh_check_curve_straightness(child), 1);
  EXPECT_DOUBLE_EQ(child->direction[1], -0.6);
  EXPECT_DOUBLE_EQ(child->direction[2], -0.8);
}

// The same circle given as the nine-point circle and as that circle with a knot
// inserted and raised: similar. A circle of another radius, or with other weights: not.
TEST_F(VmeshCurveCheckTest, GeometrySimilarityAfterACommonRefinement) {
  vmesh_curve_rec* a = circle(1, 0, 0, 0, 1.0);
  vmesh_curve_rec* b = circle(2, 5, 0, 0, 1.0);
  EXPECT_EQ(vmesh_check_curve_geometry_similarity(a, b), 1);
  vmesh_curve_rec* c = circle(3, 0, 0, 0, 1.5);
  EXPECT_EQ(vmesh_check_curve_geometry_similarity(a, c), 0);
  vmesh_curve_rec* d = circle(4, 0, 0, 0, 1.0);
  d->polygon[0][1]->weight = 0.5;
  EXPECT_EQ(vmesh_check_curve_geometry_similarity(a, d), 0);
  // A quarter arc against the same arc raised to degree 3 with an inner knot at 0.5.
  vmesh_curve_rec* q2 = curve(5, 2, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 2});
  vmesh_curve_rec* q3 = curve(6, 2, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 2});
  vmesh_curve_rec* portion = vmesh_create_curve(7);
  vmesh_insert_curve(portion);
  portion->degree = 3;
  portion->spans = 2;
  portion->knot_count = 9;
  portion->knots = new double[9]{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  portion->multiplicity = new int16_t[3]{4, 1, 4};
  portion->vertex1 = vertex(1, 0, 0);
  portion->vertex2 = vertex(0, 1, 0, 2);
  vmesh_extract_curve_subcurve(q3, portion, 0, 1, 1);
  EXPECT_EQ(vmesh_check_curve_geometry_similarity(q2, portion), 1);
  EXPECT_EQ(vmesh_check_curve_geometry_similarity(portion, q2), 1);
}

// Two knots of one curve that land on one knot of the other cannot be matched.
TEST_F(VmeshCurveCheckTest, KnotsOnOneKnotOfTheOtherCurveStopTheComparison) {
  vmesh_curve_rec* a = circle(1, 0, 0, 0, 1.0);
  vmesh_curve_rec* b = curve(2, 2, {0, 0, 0, 0.5, 0.5 + 5e-10, 1, 1, 1},
                             {1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, -1, 1, 0, 1, -1, 0, 0, 1});
  const auto r = vmesh_raised([&] { vmesh_check_curve_geometry_similarity(a, b); });
  EXPECT_EQ(r.number, 4102);
  EXPECT_NE(r.text.find("Refinement of knot vector of curve 2 with respect to knot vector of curve 1 failed"),
            std::string::npos)
      << r.text;
}

// Child knots that land on one parent knot cannot refine the child.
TEST_F(VmeshCurveCheckTest, ChildKnotsOnOneParentKnotStopTheRun) {
  vmesh_curve_rec* parent = circle(1, 0, 0, 0, 1.0);
  vmesh_curve_rec* child = vmesh_create_curve(2);
  vmesh_insert_curve(child);
  child->degree = 2, child->spans = 3, child->knot_count = 9;
  child->knots = new double[9]{0, 0, 0, 0.5, 0.5 + 1e-9, 0.75, 1, 1, 1};
  child->multiplicity = new int16_t[4]{3, 1, 1, 1};
  child->multiplicity[3] = 3;
  child->vertex1 = vertex(1, 0, 0);
  child->vertex2 = vertex(0, 1, 0);
  const auto r = vmesh_raised([&] { vmesh_extract_curve_subcurve(parent, child, 0, 0.5, 0); });
  EXPECT_EQ(r.number, 4104);
  EXPECT_NE(r.text.find("fixed curve 2 with respect to knot vector of parent curve 1"), std::string::npos) << r.text;
}

// Portions of the nine-point circle follow it under the linear map of parameters, carry
// the parent's knots inside the portion and the child's own knots.
// Every list that names a removed curve drops it: its ends' physical vertex, its parent
// curve and surface, its region, the patches it lies in, its duplicates and coinciding
// curves; the entities already being removed keep their lists for their own removal.
TEST_F(VmeshCurveCheckTest, RemovalLeavesEveryListThatNamedIt) {
  vmesh_curve_rec* parent = curve(1, 1, {0, 0, 1, 1}, {0, 0, 0, 1, 4, 0, 0, 1});
  vmesh_curve_rec* c = curve(2, 1, {0, 0, 1, 1}, {1, 0, 0, 1, 2, 0, 0, 1});
  vmesh_curve_rec* twin = curve(3, 1, {0, 0, 1, 1}, {1, 0, 0, 1, 2, 0, 0, 1});
  vmesh_curve_rec* along = curve(4, 1, {0, 0, 1, 1}, {1, 0, 0, 1, 2, 0, 0, 1});
  c->parent_curve = new vmesh_parent_curve_rec{parent, 0.25, 0.5};
  vmesh_add_item_to_head(&parent->subcurves, c);
  vmesh_add_item_to_head(&twin->duplicates, c);
  vmesh_add_item_to_head(&c->duplicates, twin);
  vmesh_add_item_to_head(&along->coinciding, c);
  vmesh_add_item_to_head(&c->coinciding, along);
  for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2}) vmesh_add_item_to_head(&v->bounded_curves, c);
  vmesh_surface_rec surface;
  vmesh_region_rec region;
  vmesh_patch_rec patch, leaving;
  surface.id = region.id = patch.id = 5;
  leaving.id = -6;  // itself being removed
  c->parent_surface = new vmesh_parent_surface_rec{&surface};
  c->region = &region;
  for (vmesh_list_rec** l : {&surface.fixed_curves, &region.fixed_curves, &patch.fixed_curves, &leaving.fixed_curves})
    vmesh_add_item_to_head(l, c);
  vmesh_add_item_to_head(&c->inner_patches, &patch);
  vmesh_add_item_to_head(&c->inner_patches, &leaving);
  vmesh_vertex_rec* ends[2] = {c->vertex1, c->vertex2};
  testing::internal::CaptureStderr();
  vmesh_remove_curve(c, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Removing curve 2\n"), std::string::npos);
  EXPECT_EQ(vmesh_get_curve_by_id(2), nullptr);
  for (const vmesh_list_rec* l : {parent->subcurves, twin->duplicates, along->coinciding, surface.fixed_curves,
                                  region.fixed_curves, patch.fixed_curves})
    EXPECT_EQ(l, nullptr);
  for (vmesh_vertex_rec* v : ends) EXPECT_EQ(v->bounded_curves, nullptr) << v->id;
  EXPECT_EQ(vmesh_count_list_items(leaving.fixed_curves), 1);
  leaving.fixed_curves = vmesh_destroy_list(leaving.fixed_curves);
}

TEST_F(VmeshCurveCheckTest, SubcurveFollowsItsParent) {
  struct Case {
    double a, b;
    int mode;
    int16_t declared;
    std::vector<double> knots;
    std::vector<int16_t> mult;
    int degree;            // taken
    double own_knot;       // a knot value the child must carry, -1 for none
    int own_multiplicity;  // its multiplicity
  };
  const Case cases[] = {
      {0.1, 0.6, 0, 2, {0, 0, 0, 0.5, 1, 1, 1}, {3, 1, 3}, 2, 0.5, 1},
      {0.0, 1.0, 0, 2, {0, 0, 0, 1, 1, 1}, {3, 3}, 2, 0.25, 2},  // the whole parent
      {0.0, 0.4, 0, 2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {3, 2, 3}, 2, 0.5, 2},  // cut at the end only
      {0.3, 1.0, 0, 2, {0, 0, 0, 1, 1, 1}, {3, 3}, 2, -1, 0},               // cut at the start only
      {0.1, 0.6, 0, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {4, 1, 4}, 3, 0.5, 1},  // raised parent
      {0.1, 0.6, 1, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {4, 4}, 3, 0.3, 3},
  };
  int id = 100;
  for (const Case& k : cases) {
    vmesh_curve_rec* parent = circle(id++, 0, 0, 0, 2.0);
    vmesh_curve_rec* child = vmesh_create_curve(id++);
    vmesh_insert_curve(child);
    child->degree = k.declared;
    child->knot_count = static_cast<int16_t>(k.knots.size());
    child->knots = new double[k.knots.size()];
    std::copy(k.knots.begin(), k.knots.end(), child->knots);
    child->spans = static_cast<int16_t>(k.mult.size() - 1);
    child->multiplicity = new int16_t[k.mult.size()];
    std::copy(k.mult.begin(), k.mult.end(), child->multiplicity);
    double A[3], B[3];
    vmesh_get_curve_point(parent, k.a, A);
    vmesh_get_curve_point(parent, k.b, B);
    child->vertex1 = vertex(A[0], A[1], A[2]);
    child->vertex2 = vertex(B[0], B[1], B[2]);
    vmesh_extract_curve_subcurve(parent, child, k.a, k.b, k.mode);
    EXPECT_EQ(child->degree, k.degree) << k.a << " " << k.b;
    EXPECT_EQ(child->knot_count, child->ctrl_count + child->degree + 1);
    EXPECT_EQ(child->knots[0], 0.0);
    EXPECT_EQ(child->knots[child->knot_count - 1], 1.0);
    if (k.own_knot >= 0) {
      const int16_t* M = child->multiplicity;
      int found = 0;
      for (int i = 0, at = 0; i <= child->spans; at += M[i++])
        if (std::fabs(child->knots[at] - k.own_knot) < 1e-12) found = M[i];
      EXPECT_EQ(found, k.own_multiplicity) << k.a << " " << k.b << " knot " << k.own_knot;
    }
    for (int i = 0; i <= 20; ++i) {
      const double t = i / 20.0;
      double P[3], C[3];
      vmesh_get_curve_point(child, t, C);
      vmesh_get_curve_point(parent, k.a + t * (k.b - k.a), P);
      EXPECT_NEAR(C[0], P[0], 1e-13) << t;
      EXPECT_NEAR(C[1], P[1], 1e-13) << t;
    }
  }
}

}  // namespace

namespace {

using zk_test::raised_by;
using zk_test::vmesh_raised;

class VmeshCurveContinuityTest : public VmeshCurveTest {
 protected:
  // A cubic of two segments meeting at P3 with an inner knot of multiplicity 3; the leg
  // after P3 points to `after`.
  vmesh_curve_rec* cornered(double ax, double ay) {
    vmesh_curve_rec* c = curve(1, 3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1},
                               {0, 0, 0, 1, 1, 0, 0, 1, 1.5, 0, 0, 1, 2, 0, 0, 1, ax, ay, 0, 1, 3, 2, 0, 1, 4, 2, 0, 1});
    c->t_start = 0, c->t_end = 10;
    return c;
  }
};

TEST_F(VmeshCurveContinuityTest, CornerAtAKnotWithoutAVertexStopsTheRun) {
  vmesh_curve_rec* c = cornered(2, 1);
  const auto r = vmesh_raised([&] { vmesh_check_curve_continuity(c); });
  EXPECT_EQ(r.number, 4147);
  EXPECT_NE(r.text.find("Curve 1 is not sufficiently smooth at ctrl point 3"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("t = 5 to curve 1"), std::string::npos) << r.text;
}

TEST_F(VmeshCurveContinuityTest, VertexAtTheCornerOrCollinearLegsPass) {
  vmesh_curve_rec* c = cornered(2, 1);
  vmesh_vertex_rec* v = vertex(2, 0, 0);
  v->curve = c, v->params = new double[1]{0.5};
  vmesh_add_item_to_head(&c->fixed_vertices, v);
  EXPECT_NO_THROW(vmesh_check_curve_continuity(c));
  v->is_virtual = 1;  // a virtual vertex does not count
  EXPECT_EQ(vmesh_raised([&] { vmesh_check_curve_continuity(c); }).number, 4147);
  vmesh_destroy_all_curves();
  vmesh_curve_rec* smooth = cornered(2.5, 0);
  EXPECT_NO_THROW(vmesh_check_curve_continuity(smooth));
  smooth->is_virtual = 1;
  vmesh_curve_rec* skipped = cornered(2, 1);
  skipped->collapsed = 1;
  EXPECT_NO_THROW(vmesh_check_curve_continuity(skipped));
}

// A vertex fixed at 0.5 on a child over [0.2, 0.6] lies at 0.4 on the parent.
TEST_F(VmeshCurveContinuityTest, VertexParameterThroughTheFixingChain) {
  vmesh_curve_rec* parent = vmesh_create_curve(1);
  vmesh_curve_rec* child = vmesh_create_curve(2);
  vmesh_insert_curve(parent);
  vmesh_insert_curve(child);
  child->parent_curve = new vmesh_parent_curve_rec{parent, 0.2, 0.6};
  parent->vertex1 = vertex(0, 0, 0), parent->vertex2 = vertex(1, 0, 0);
  vmesh_vertex_rec* v = vertex(0.4, 0, 0);
  v->curve = child, v->params = new double[1]{0.5};
  double t = -1;
  EXPECT_EQ(vmesh_search_curve_vertex_t(parent, v, &t), 1);
  EXPECT_DOUBLE_EQ(t, 0.4);
  EXPECT_EQ(vmesh_search_curve_vertex_t(child, v, &t), 1);
  EXPECT_EQ(t, 0.5);
  EXPECT_EQ(vmesh_search_curve_vertex_t(parent, parent->vertex2, &t), 1);
  EXPECT_EQ(t, 1.0);
  vmesh_curve_rec* other = vmesh_create_curve(3);
  vmesh_insert_curve(other);
  EXPECT_EQ(vmesh_search_curve_vertex_t(other, v, &t), 0);
}

}  // namespace

namespace {

using zk_test::raised_by;
using zk_test::vmesh_raised;

// Curves the octree cannot follow: through infinity, standing still inside or turning
// back, or standing still at an end next to a weight of 0. Each ends the run with the
// parameter of the bad point in the curve's own range.
struct ParameterizationCase {
  const char* what;
  int degree;
  std::vector<double> knots, xyzw;
  const char* at;  // the reported parameter, "" when the curve passes
};

const ParameterizationCase kParameterizationCases[] = {
    // Weights 1, 0, 1: C'(0) = C'(1) = 0 on the chord.
    {"ZeroWeightNextToTheEnds", 2, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1}, "t = 2.000000"},
    // Out to (1, 0.5, 0) and back along the same leg: C'(1/2) = 0.
    {"OutAndBackBetweenOnePoint", 2, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 0, kW, 1, 0, 0, 1}, "t = 3.000000"},
    // x = 2t(1 - t)/(1 + 2t^2) turns back where t^2 + t = 1/2, between the samples.
    {"TurnBackBetweenSamples", 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 3}, "t = 2.732051"},
    // Weights 1, -1, 1 sum to (1 - 2t)^2: the middle of the curve lies at infinity.
    {"WeightsSumToNothing", 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, -1, 2, 0, 0, 1}, "t = 3.000000"},
    {"QuarterCircle", 2, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 0, kW, 0, 1, 0, 1}, ""},
    // The rest of the circle on a negative weight: its weights never sum to 0.
    {"ComplementaryArcOfANegativeWeight", 2, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 0, -kW, 0, 1, 0, 1}, ""},
    // A doubled end point, C'(0) = 0 with every weight 1: a curve of its own takes the chord.
    {"DoubledEndPointOfALoneCurve", 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1}, ""},
    // The sharp turn from a point next to the end, which keeps the curve moving.
    {"SharpTurnNextToTheEnd", 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 0.01, 0, 0, 1, 0.01, 1, 0, 1, 1, 1, 0, 1},
     ""},
    // A sharp turn that keeps a speed of 2 against some 2000 on the legs.
    {"SharpTurnThatKeepsMoving", 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1000, 0, 1, 2, 0, 0, 1}, ""},
    // A zero weight away from the ends of a cubic of two spans leaves it moving.
    {"ZeroWeightAwayFromTheEnds", 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
     {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 0, 3, 1, 0, 1, 4, 0, 0, 1}, ""},
};

class VmeshCurveParameterizationTest : public VmeshCurveTest,
                                       public ::testing::WithParamInterface<ParameterizationCase> {};

TEST_P(VmeshCurveParameterizationTest, BadPointEndsTheRunWithItsParameter) {
  const ParameterizationCase& k = GetParam();
  vmesh_curve_rec* c = curve(7, k.degree, k.knots, k.xyzw);
  c->t_start = 2, c->t_end = 4;
  if (k.at[0] == '\0') {
    EXPECT_NO_THROW(vmesh_check_curve_parameterization(c));
    return;
  }
  const auto r = vmesh_raised([&] { vmesh_check_curve_parameterization(c); });
  EXPECT_EQ(r.number, 3642);
  EXPECT_NE(r.text.find(std::string("Bad parameterization of curve 7 at ") + k.at), std::string::npos) << r.text;
  EXPECT_NE(vmesh_find_item_list(vmesh_model.error_curves, c), nullptr);
  vmesh_model.error_curves = vmesh_destroy_list(vmesh_model.error_curves);
}

INSTANTIATE_TEST_SUITE_P(Curves, VmeshCurveParameterizationTest, ::testing::ValuesIn(kParameterizationCases),
                         [](const auto& info) { return std::string(info.param.what); });

// On a face the doubled end point is refused: the face's sizes would shrink towards it.
TEST_F(VmeshCurveTest, DoubledEndPointOfACurveBoundingAFaceEndsTheRun) {
  vmesh_curve_rec* c = curve(3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1});
  int face = 0;
  vmesh_add_item_to_head(&c->bounded_patches, &face);
  const auto r = vmesh_raised([&] { vmesh_check_curve_parameterization(c); });
  c->bounded_patches = vmesh_destroy_list(c->bounded_patches);
  EXPECT_EQ(r.number, 3642);
  EXPECT_NE(r.text.find("Bad parameterization of curve 3 at t = 1.000000"), std::string::npos) << r.text;
  vmesh_model.error_curves = vmesh_destroy_list(vmesh_model.error_curves);
}

// Curves the meshing never follows on their own are not looked at.
TEST_F(VmeshCurveTest, ParameterizationOfCollapsedAndVirtualCurvesIsNotChecked) {
  vmesh_curve_rec* virt = curve(1, 2, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1});
  virt->is_virtual = 1;
  EXPECT_NO_THROW(vmesh_check_curve_parameterization(virt));
  vmesh_curve_rec* point = curve(2, 1, {0, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1});
  point->collapsed = 1;
  EXPECT_NO_THROW(vmesh_check_curve_parameterization(point));
}

// Surfaces of degree 2 x 1 over the rows v = 0 and v = 1 (x, y, z, weight per point, u
// fastest): inside their square a weight above 0 and two derivatives are needed.
struct SurfaceParameterizationCase {
  const char* what;
  std::vector<double> net;
  const char* at;  // the reported parameters, "" when the surface passes
};

const SurfaceParameterizationCase kSurfaceParameterizationCases[] = {
    // Each row runs out and back: S_u = 0 along u = 1/2.
    {"FoldedAlongAnInnerLine", {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2, 1, 1, 0, 2, 1, 0, 0, 2, 1},
     "u = 3, v = 0.125"},
    // Row weights 1, -1, 1 sum to (1 - 2u)^2: the line u = 1/2 lies at infinity.
    {"WeightsSumToNothingAlongALine", {0, 0, 0, 1, 1, 1, 0, -1, 2, 0, 0, 1, 0, 0, 2, 1, 1, 1, 2, -1, 2, 0, 2, 1},
     "u = 3, v = 0.125"},
    // The row v = 1 doubles the row v = 0: S_v = 0 everywhere.
    {"RowsOnEachOther", {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1},
     "u = 2.25, v = 0.125"},
    // A quarter cylinder, and a triangle whose side v = 1 is collapsed to a point.
    {"QuarterCylinder", {1, 0, 0, 1, 1, 1, 0, kW, 0, 1, 0, 1, 1, 0, 2, 1, 1, 1, 2, kW, 0, 1, 2, 1}, ""},
    {"CollapsedSide", {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1}, ""},
};

class VmeshSurfaceParameterizationTest : public VmeshCurveTest,
                                         public ::testing::WithParamInterface<SurfaceParameterizationCase> {};

TEST_P(VmeshSurfaceParameterizationTest, BadInnerPointEndsTheRunWithItsParameters) {
  const SurfaceParameterizationCase& k = GetParam();
  const double ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 1, 1};
  surface_ids.push_back(9);
  vmesh_surface_rec* s = vmesh_create_surface(9, 2, 1, 6, ku, 4, kv, 3, 2, k.net.data());
  s->u_start = 2, s->u_end = 4;
  if (k.at[0] == '\0') {
    EXPECT_NO_THROW(vmesh_check_surface_parameterization(s));
    return;
  }
  const auto r = vmesh_raised([&] { vmesh_check_surface_parameterization(s); });
  EXPECT_EQ(r.number, 3643);
  EXPECT_NE(r.text.find(std::string("Bad parameterization of surface 9 at ") + k.at), std::string::npos) << r.text;
  vmesh_list_rec** errors = vmesh_get_error_surfaces();
  EXPECT_NE(vmesh_find_item_list(*errors, s), nullptr);
  *errors = vmesh_destroy_list(*errors);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, VmeshSurfaceParameterizationTest,
                         ::testing::ValuesIn(kSurfaceParameterizationCases),
                         [](const auto& info) { return std::string(info.param.what); });

class VmeshCurveSurfaceTest : public VmeshCurveTest {
 protected:
  // A surface of degree 2 in u over the given u knots, degree 1 in v, flat net.
  vmesh_surface_rec* surface(int id, const std::vector<double>& ku) {
    const int nu = static_cast<int>(ku.size()) - 3;
    const double kv[] = {0, 0, 1, 1};
    std::vector<double> net(static_cast<size_t>(4 * nu * 2), 1.0);
    surface_ids.push_back(id);
    return vmesh_create_surface(id, 2, 1, static_cast<int>(ku.size()), ku.data(), 4, kv, nu, 2, net.data());
  }

  // The surface polygon of the curve's node evaluated with the given knots.
  static void expect_polygon_on_curve(vmesh_curve_rec* c, const std::vector<double>& U, int p) {
    ASSERT_NE(c->surface_polygons, nullptr);
    const auto* node = static_cast<vmesh_surface_polygon_rec*>(c->surface_polygons->item);
    const int m = static_cast<int>(U.size());
    for (int i = 0; i <= 10; ++i) {
      const double t = i / 10.0;
      const int k = vmesh_find_knot_span(p, m, U.data(), t);
      double N[16], x = 0, y = 0, w = 0;
      vmesh_get_basis_functions(p, k, U.data(), t, N);
      for (int j = 0; j <= p; ++j) {
        const vmesh_ctrl_point_rec* q = node->points[k - p + j];
        x += N[j] * q->weight * q->x, y += N[j] * q->weight * q->y, w += N[j] * q->weight;
      }
      double P[3];
      vmesh_get_curve_point(c, t, P);
      EXPECT_NEAR(x / w, P[0], 1e-13) << t;
      EXPECT_NEAR(y / w, P[1], 1e-13) << t;
    }
  }
};

TEST_F(VmeshCurveSurfaceTest, SidePolygonTakesTheSurfaceKnots) {
  vmesh_surface_rec* s = surface(7, {0, 0, 0, 0.3, 1, 1, 1});
  vmesh_curve_rec* arc = curve(1, 2, {0, 0, 0, 1, 1, 1}, {2, 0, 0, 1, 2, 2, 0, 1, 0, 2, 0, 2});
  s->curve[0] = arc;
  vmesh_refine_curve_ctrl_polygon_surface(s, 0);
  expect_polygon_on_curve(arc, {0, 0, 0, 0.3, 1, 1, 1}, 2);
  EXPECT_EQ(static_cast<vmesh_surface_polygon_rec*>(arc->surface_polygons->item)->side, 0);
  // Against the side's direction the knot lies at 0.7 of the curve.
  vmesh_curve_rec* back = curve(2, 2, {0, 0, 0, 1, 1, 1}, {2, 0, 0, 1, 2, 2, 0, 1, 0, 2, 0, 2});
  s->curve[2] = back;
  s->reversed[2] = 1;
  vmesh_refine_curve_ctrl_polygon_surface(s, 2);
  expect_polygon_on_curve(back, {0, 0, 0, 0.7, 1, 1, 1}, 2);
}

TEST_F(VmeshCurveSurfaceTest, LowerDegreeCurveIsRaisedAndMatchingKnotsAddNothing) {
  vmesh_surface_rec* s = surface(7, {0, 0, 0, 0.5, 1, 1, 1});
  vmesh_curve_rec* line = curve(1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 1, 3, 0, 0, 1});
  s->curve[0] = line;
  vmesh_refine_curve_ctrl_polygon_surface(s, 0);  // 0.5 has multiplicity 2 at degree 2
  EXPECT_EQ(line->surface_polygons, nullptr);
  EXPECT_NE(line->polygon[1], nullptr);
  vmesh_surface_rec* t = surface(8, {0, 0, 0, 0.5, 0.5, 1, 1, 1});
  vmesh_curve_rec* arc = curve(2, 2, {0, 0, 0, 0.5, 1, 1, 1}, {2, 0, 0, 1, 2, 2, 0, 1, 1, 3, 0, 1, 0, 2, 0, 1});
  t->curve[1] = arc;  // along v the surface has degree 1, below the curve's
  EXPECT_EQ(vmesh_raised([&] { vmesh_refine_curve_ctrl_polygon_surface(t, 1); }).number, 3864);
  t->curve[0] = arc;
  vmesh_refine_curve_ctrl_polygon_surface(t, 0);  // 0.5 once more
  expect_polygon_on_curve(arc, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, 2);
  EXPECT_EQ(vmesh_raised([&] { vmesh_refine_curve_ctrl_polygon_surface(t, 4); }).number, 3864);
}

TEST_F(VmeshCurveSurfaceTest, EndsOfCurvesInTheParameterSquare) {
  vmesh_surface_rec* s = surface(7, {0, 0, 0, 1, 1, 1});
  vmesh_curve_rec* side = curve(1, 1, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 1, 0, 1});
  s->curve[1] = side;
  s->reversed[1] = 1;
  vmesh_curve_rec* portion = curve(2, 1, {0, 0, 1, 1}, {0, 0.25, 0, 1, 0, 0.5, 0, 1});
  portion->parent_curve = new vmesh_parent_curve_rec{side, 0.25, 0.5};
  portion->vertex1->curve = side, portion->vertex1->params = new double[1]{0.25};
  portion->vertex2->curve = side, portion->vertex2->params = new double[1]{0.5};
  double uv[4];
  ASSERT_EQ(vmesh_get_surface_curve_uv(s, portion, uv), 1);
  const double on_side[] = {0, 0.5, 0, 0.75};
  for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(uv[j], on_side[j]) << j;
  ASSERT_EQ(vmesh_get_surface_curve_uv(s, side, uv), 1);
  const double whole[] = {0, 0, 0, 1};
  for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(uv[j], whole[j]) << j;
  // A curve fixed to the surface, and a portion of it.
  vmesh_curve_rec* inner = curve(3, 1, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1});
  inner->parent_surface = new vmesh_parent_surface_rec{s, 0.2, 0.4, 0.6, 0.8};
  ASSERT_EQ(vmesh_get_surface_curve_uv(s, inner, uv), 1);
  EXPECT_EQ(uv[2], 0.6);
  vmesh_curve_rec* sub = curve(4, 1, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1});
  sub->parent_curve = new vmesh_parent_curve_rec{inner, 0.5, 1.0};
  sub->vertex1->curve = inner, sub->vertex1->params = new double[1]{0.5};
  sub->vertex2 = inner->vertex2;
  ASSERT_EQ(vmesh_get_surface_curve_uv(s, sub, uv), 1);
  const double mapped[] = {0.4, 0.6, 0.6, 0.8};
  for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(uv[j], mapped[j]) << j;
  vmesh_curve_rec* elsewhere = curve(5, 1, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1});
  EXPECT_EQ(vmesh_get_surface_curve_uv(s, elsewhere, uv), 0);
}

}  // namespace

namespace {

using zk_test::raised_by;
using zk_test::vmesh_raised;

class VmeshSurfaceSubcurveTest : public VmeshCurveTest {
 protected:
  // The quarter cylinder of radius R and height H (u around, v along the axis).
  vmesh_surface_rec* cylinder(double R, double H, std::vector<double> ku = {0, 0, 0, 1, 1, 1}) {
    const double kv[] = {0, 0, 1, 1};
    std::vector<double> net = {R, 0, 0, 1, R, R, 0, 1, 0, R, 0, 2, R, 0, H, 1, R, R, H, 1, 0, R, H, 2};
    surface_ids.push_back(9);
    return vmesh_create_surface(9, 2, 1, static_cast<int>(ku.size()), ku.data(), 4, kv, 3, 2, net.data());
  }
  vmesh_curve_rec* child(int id, int degree, std::vector<double> knots) {
    vmesh_curve_rec* c = vmesh_create_curve(id);
    vmesh_insert_curve(c);
    c->degree = static_cast<int16_t>(degree);
    c->knot_count = static_cast<int16_t>(knots.size());
    c->knots = new double[knots.size()];
    std::copy(knots.begin(), knots.end(), c->knots);
    c->multiplicity = new int16_t[knots.size()];
    c->spans = static_cast<int16_t>(vmesh_get_knot_multiplicity(c->knot_count, c->knots, c->multiplicity) - 1);
    c->vertex1 = vertex(0, 0, 0);
    c->vertex2 = vertex(0, 0, 0);
    return c;
  }
};

// Iso-curves of the cylinder: the arc at height H v in u, the axis-parallel line at
// angle u in v; a portion follows the surface under the linear map of parameters.
TEST_F(VmeshSurfaceSubcurveTest, IsoCurvePortionsLieOnTheSurface) {
  const double R = 2.0, H = 4.0;
  vmesh_surface_rec* s = cylinder(R, H);
  vmesh_curve_rec* arc = child(1, 2, {0, 0, 0, 0.5, 1, 1, 1});
  vmesh_extract_surface_u_subcurve(s, arc, 0.25, 0.2, 0.9, 0);
  vmesh_curve_rec* line = child(2, 1, {0, 0, 1, 1});
  vmesh_extract_surface_v_subcurve(s, line, 0.5 + 5e-7, 0.0, 1.0, 0);  // snapped to no knot: 0.5 + 5e-7 stays
  EXPECT_EQ(arc->degree, 2);
  EXPECT_EQ(line->degree, 1);
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0;
    double P[3], S[3];
    vmesh_get_curve_point(arc, t, P);
    vmesh_get_surface_point(s, 0.2 + 0.7 * t, 0.25, S);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(P[j], S[j], 1e-13) << t;
    vmesh_get_curve_point(line, t, P);
    vmesh_get_surface_point(s, 0.5 + 5e-7, t, S);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(P[j], S[j], 1e-13) << t;
  }
  // Near an end of the range the fixed parameter snaps to the knot: the top edge.
  vmesh_curve_rec* top = child(3, 2, {0, 0, 0, 1, 1, 1});
  vmesh_extract_surface_u_subcurve(s, top, 1.0 - 5e-7, 0.0, 1.0, 0);
  double P[3];
  vmesh_get_curve_point(top, 0.5, P);
  EXPECT_EQ(P[2], H);
}

TEST_F(VmeshSurfaceSubcurveTest, ChildKnotsOnOneSurfaceKnotStopTheRun) {
  const double ku[] = {0, 0, 0, 0.5, 1, 1, 1}, kv[] = {0, 0, 1, 1};
  std::vector<double> net(4 * 4 * 2, 1.0);
  surface_ids.push_back(9);
  vmesh_surface_rec* s = vmesh_create_surface(9, 2, 1, 7, ku, 4, kv, 4, 2, net.data());
  vmesh_curve_rec* c = child(1, 2, {0, 0, 0, 0.5, 0.5 + 1e-9, 1, 1, 1});
  const auto r = vmesh_raised([&] { vmesh_extract_surface_u_subcurve(s, c, 0.0, 0.25, 0.75, 0); });
  EXPECT_EQ(r.number, 4105);
  EXPECT_NE(r.text.find("fixed curve 1 with respect to knot vector of parent surface 9"), std::string::npos) << r.text;
}

}  // namespace
