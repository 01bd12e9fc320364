// NURBS surfaces of the mesher: records and tables, nets from boundary curves, removal,
// evaluation on the analytic plane, hyperbolic paraboloid and cylinder, checks and
// sub-surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"
#include "VmeshSurfaceFixture.h"

namespace {

using vmesh_test::expect_vec;
using vmesh_test::Vec;
using zk_test::vmesh_raised;

// Adds nothing to SurfaceModel; it only gives these tests a suite name. The incidence suite
// further down derives from the same fixture and builds a parent and a fixed surface on top.
class VmeshSurfaceTest : public vmesh_test::SurfaceModel {};

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST_F(VmeshSurfaceTest, CreationSetsTheDefaultsAndTheTablesFindAndStepSurfaces) {
  // 0.25 has an exact binary form, so the comparison with 0.25f below can be exact.
  vmesh_model.default_rate = 0.25;
  vmesh_model.default_bassoc = 0;
  // Id 5 is inserted before id 3 on purpose: the stepping checks at the end can then tell input
  // order from order by id.
  vmesh_surface_rec* a = vmesh_create_surface(5);
  vmesh_insert_surface(a);
  vmesh_surface_rec* b = vmesh_create_surface(3);
  vmesh_insert_surface(b);
  EXPECT_EQ(a->rate, 0.25f);
  EXPECT_EQ(a->output_bassoc, 0);
  EXPECT_EQ(a->output_elems, 1);
  EXPECT_EQ(a->factor, 1.0f);
  EXPECT_EQ(a->mirror_smooth, -1);
  EXPECT_EQ(a->spans_u, 1);
  EXPECT_EQ(a->u_end, 1.0);
  EXPECT_EQ(vmesh_get_surface_by_id(5), a);
  EXPECT_EQ(vmesh_lookup_surface(3), b);
  // Zero, the negated id of a surface that exists, and an unused id between the two that are used.
  for (int id : {0, -5, 4}) EXPECT_EQ(vmesh_get_surface_by_id(id), nullptr) << id;
  EXPECT_EQ(vmesh_count_surfaces(), 2);
  // Input order, with and without wrap.
  EXPECT_EQ(vmesh_get_next_surface(a, 0), b);
  EXPECT_EQ(vmesh_get_next_surface(b, 0), nullptr);
  EXPECT_EQ(vmesh_get_next_surface(b, 1), a);
  EXPECT_EQ(vmesh_get_prev_surface(a, 0), nullptr);
  EXPECT_EQ(vmesh_get_prev_surface(a, 1), b);
}

TEST_F(VmeshSurfaceTest, PreallocatedSlotsRefuseIdsAboveTheArrayAndFreeSlotsFindNothing) {
  // With four surface slots, id n sits at index n - 1: id 4 lands on the last record, array + 3,
  // and 5 is the first id without a slot.
  reset({0, 0, 4});
  vmesh_surface_rec* s = vmesh_create_surface(4);
  vmesh_insert_surface(s);
  EXPECT_EQ(s, static_cast<vmesh_surface_rec*>(vmesh_model.registry.arrays[VMESH_REG_SURFACE]) + 3);
  const zk_test::Raised r = vmesh_raised([] { vmesh_create_surface(5); });
  EXPECT_EQ(r.number, 3214);
  EXPECT_NE(r.text.find("(5)"), std::string::npos) << r.text;
  // Removal prints a line to stderr. It is captured here just to keep it out of the test log, so
  // the returned text is dropped.
  testing::internal::CaptureStderr();
  vmesh_remove_surface(s);
  testing::internal::GetCapturedStderr();
  // The record lies in the preallocated array, so it can still be read after the removal. Id 0
  // marks the slot as free, and the lookup of id 4 must then return null although the slot exists.
  EXPECT_EQ(s->id, 0);
  EXPECT_EQ(vmesh_get_surface_by_id(4), nullptr);
}

TEST_F(VmeshSurfaceTest, NetTakesTheBoundaryPolygonsAndInterpolatesTheInterior) {
  const Vec A{0, 0, 0}, B{0, 3, 0}, C{4, 3, 2}, D{4, 0, 0};
  // Degrees 3 and 2 give 4 by 3 control points. C is lifted to z = 2, so the patch is not flat and
  // the interior z values test something.
  vmesh_surface_rec* s = bilinear(1, A, B, C, D, 3, 2);
  ASSERT_EQ(s->ctrl_count_u, 4);
  ASSERT_EQ(s->ctrl_count_v, 3);
  // The net is stored row by row with u running fastest: entry (i, j) is N[j * 4 + i]. The row v =
  // 1 starts at N[8] and the corner (1, 1) is N[11].
  vmesh_ctrl_point_rec** N = s->ctrl_net;
  // Boundary entries are the curves' own points; side 2 runs against u.
  for (int i = 0; i < 4; ++i) {
    // These compare pointers, not coordinates: the net shares the points of its boundary curves,
    // so a change to a curve's point also changes the surface.
    EXPECT_EQ(N[i], s->curve[0]->polygon[0][i]) << i;
    EXPECT_EQ(N[2 * 4 + i], s->curve[2]->polygon[0][3 - i]) << i;
  }
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(N[j * 4], s->curve[1]->polygon[0][j]) << j;
    EXPECT_EQ(N[j * 4 + 3], s->curve[3]->polygon[0][j]) << j;
  }
  // Vertices are numbered around the patch, so vertex 2 is the corner (1, 1), opposite vertex 0.
  EXPECT_EQ(s->vertex[2]->ctrl_point, N[2 * 4 + 3]);
  // Straight, evenly spaced sides give the bilinear grid inside.
  for (int i = 1; i < 3; ++i) {
    // The middle one of three rows sits at v = 1/2. For i = 1 the expected point is (4/3, 3/2,
    // 1/3), as z = 2uv = 2 * 1/3 * 1/2.
    const double u = i / 3.0, v = 0.5;
    const vmesh_ctrl_point_rec* P = N[4 + i];
    EXPECT_NEAR(P->x, 4 * u, 1e-15);
    EXPECT_NEAR(P->y, 3 * v, 1e-15);
    EXPECT_NEAR(P->z, 2 * u * v, 1e-15);
    EXPECT_NEAR(P->weight, 1.0, 1e-15);
  }
  // A point given in the statement keeps its values.
  N[5]->x = 9, N[6]->x = 9;
  // One flag per net entry, 4 * 3 = 12. Both interior points were just set to x = 9, but only
  // entry 5 is flagged as given, so entry 6 must be computed again as 4 * 2/3 = 8/3.
  std::vector<int32_t> given(12, 0);
  given[5] = 1;
  vmesh_interpolate_surface_ctrl_net(s, given.data());
  EXPECT_EQ(N[5]->x, 9);
  EXPECT_NEAR(N[6]->x, 8.0 / 3.0, 1e-15);
}

TEST_F(VmeshSurfaceTest, SurfacesOfTwoPointsASideHaveNoInteriorPoints) {
  vmesh_surface_rec* s = bilinear(1, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, 1, 1);
  // The net goes row by row while the vertices go around the patch, so net entries 0, 1, 2, 3 are
  // vertices 0, 3, 1, 2.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->ctrl_net[k], s->vertex[k == 0 ? 0 : k == 1 ? 3 : k == 2 ? 1 : 2]->ctrl_point);
}

// S(u, v) = (1-u)(1-v) A + u(1-v) D + (1-u) v B + u v C, whatever the sides' degrees.
TEST_F(VmeshSurfaceTest, BilinearPatchesEvaluateOnTheirAnalyticShape) {
  // The other three corners are the same for every case; C alone decides whether the patch is
  // flat. pu and pv are the degrees of the sides, which must not change the shape.
  struct Case {
    const char* what;
    Vec C;
    int pu, pv;
  };
  const Case cases[] = {{"plane", {4, 3, 0}, 1, 1}, {"plane of raised sides", {4, 3, 0}, 3, 2},
                        {"hyperbolic paraboloid", {4, 3, 2}, 2, 2}};
  // Ids follow the order of the cases. The checks after the loop rely on this: surface 1 is the
  // plane and surface 3 the hyperbolic paraboloid.
  int id = 1;
  for (const Case& k : cases) {
    const Vec A{0, 0, 0}, B{0, 3, 0}, D{4, 0, 0};
    vmesh_surface_rec* s = bilinear(id++, A, B, k.C, D, k.pu, k.pv);
    for (double u : {0.0, 0.3, 0.5, 1.0})
      for (double v : {0.0, 0.25, 0.8, 1.0}) {
        Vec S, Su, Sv;
        for (int c = 0; c < 3; ++c) {
          S[c] = (1 - u) * (1 - v) * A[c] + u * (1 - v) * D[c] + (1 - u) * v * B[c] + u * v * k.C[c];
          // The bilinear form differentiated by hand: Su depends on v alone and Sv on u alone.
          Su[c] = (1 - v) * (D[c] - A[c]) + v * (k.C[c] - B[c]);
          Sv[c] = (1 - u) * (B[c] - A[c]) + u * (k.C[c] - D[c]);
        }
        double P[3], Pu[3], Pv[3];
        vmesh_get_surface_first_derivatives(s, u, v, P, Pu, Pv);
        expect_vec(P, S, 1e-13, k.what);
        expect_vec(Pu, Su, 1e-12, k.what);
        expect_vec(Pv, Sv, 1e-12, k.what);
        EXPECT_NEAR(vmesh_get_surface_weight(s, u, v), 1.0, 1e-14);
        double n[3];
        ASSERT_EQ(vmesh_get_surface_normal(s, u, v, n), 1) << k.what;
        // Su x Sv, so the sign of the normal is tested as well as its direction. For the plane Su
        // = (4, 0, 0) and Sv = (0, 3, 0) give m = (0, 0, 12) and n = (0, 0, 1).
        double m[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2], Su[0] * Sv[1] - Su[1] * Sv[0]};
        const double L = std::sqrt(dot(m, m));
        expect_vec(n, {m[0] / L, m[1] / L, m[2] / L}, 1e-12, k.what);
      }
  }
  // The plane: constant normal, no curvature in any direction.
  vmesh_surface_rec* plane = vmesh_get_surface_by_id(1);
  EXPECT_NEAR(vmesh_get_surface_point_curvature(plane, 0.4, 0.6), 0.0, 1e-12);
  for (double a : {0.0, 0.7, 2.0, 4.0}) EXPECT_NEAR(vmesh_get_surface_directional_curvature(plane, 0.4, 0.6, a), 0.0, 1e-9);
  // The planarity check returns its verdict and also leaves it in the record, so planar and
  // plane_normal are read after the call.
  EXPECT_EQ(vmesh_check_surface_planarity(plane), 1);
  expect_vec(plane->plane_normal, {0, 0, 1}, 1e-14, "plane normal");
  EXPECT_EQ(vmesh_check_surface_planarity(vmesh_get_surface_by_id(3)), 0);
  EXPECT_EQ(vmesh_get_surface_by_id(3)->planar, 0);
}

// The rational quadratic quarter circle (weights 1, 1/sqrt 2, 1) in closed form.
void arc(double R, double t, double P[2], double D[2]) {
  const double w = std::sqrt(0.5);
  const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * w, b2 = t * t;
  const double d0 = -2 * (1 - t), d1 = 2 * w * (1 - 2 * t), d2 = 2 * t;
  const double W = b0 + b1 + b2, dW = d0 + d1 + d2;
  // Control points (R, 0), (R, R), (0, R). At t = 0.5 the basis values are 0.25, 0.3536, 0.25 with
  // sum 0.8536, so x = 0.6036 R / 0.8536 = 0.7071 R, which is the point at 45 degrees.
  const double X[3] = {R, R, 0}, Y[3] = {0, R, R};
  const double Nx = b0 * X[0] + b1 * X[1] + b2 * X[2], Ny = b0 * Y[0] + b1 * Y[1] + b2 * Y[2];
  const double dNx = d0 * X[0] + d1 * X[1] + d2 * X[2], dNy = d0 * Y[0] + d1 * Y[1] + d2 * Y[2];
  P[0] = Nx / W, P[1] = Ny / W;
  // Quotient rule for N / W. The weight derivative dW must take part: at t = 0 it cancels the x
  // component, which leaves the tangent (0, sqrt(2) R), at a right angle to the radius.
  D[0] = (dNx * W - Nx * dW) / (W * W), D[1] = (dNy * W - Ny * dW) / (W * W);
}

TEST_F(VmeshSurfaceTest, CylinderPatchEvaluatesOnTheCylinder) {
  const double R = 2.0, H = 5.0;
  vmesh_surface_rec* s = cylinder(1, R, H);
  for (double u : {0.0, 0.1, 0.5, 0.77, 1.0})
    for (double v : {0.0, 0.4, 1.0}) {
      double P[3], Pu[3], Pv[3], A[2], dA[2];
      vmesh_get_surface_first_derivatives(s, u, v, P, Pu, Pv);
      arc(R, u, A, dA);
      // The patch is the arc swept along z: u runs along the quarter circle and v is the height as
      // a fraction of H.
      expect_vec(P, {A[0], A[1], v * H}, 1e-13, "point");
      EXPECT_NEAR(std::hypot(P[0], P[1]), R, 1e-13);
      expect_vec(Pu, {dA[0], dA[1], 0}, 1e-12, "d/du");
      expect_vec(Pv, {0, 0, H}, 1e-12, "d/dv");
      double n[3];
      ASSERT_EQ(vmesh_get_surface_normal(s, u, v, n), 1);
      // The absolute value accepts a normal that points outward or inward; only the radial
      // direction is asked for here.
      EXPECT_NEAR(std::fabs(n[0] * P[0] + n[1] * P[1]) / R, 1.0, 1e-12);
      EXPECT_NEAR(n[2], 0.0, 1e-12);
      // Curvature is compared with the exact values only away from the border. At the edge of the
      // patch there is no chord to both sides, as the corner check below shows.
      if (u > 0 && u < 1 && v > 0 && v < 1) {
        // The principal curvatures of a cylinder are 1 / R = 0.5 and 0. Expecting 0.5 tells the
        // largest one from their mean (0.25) and their product (0).
        EXPECT_NEAR(vmesh_get_surface_point_curvature(s, u, v), 1 / R, 1e-10) << u << " " << v;
        // Angle 0 follows u around the axis, where the surface bends with 1 / R; pi / 2 follows v
        // along a straight line. The tolerance is far wider than for the point curvature above.
        EXPECT_NEAR(vmesh_get_surface_directional_curvature(s, u, v, 0.0), 1 / R, 1e-3 / R) << u << " " << v;
        EXPECT_NEAR(vmesh_get_surface_directional_curvature(s, u, v, M_PI / 2), 0.0, 1e-4) << u << " " << v;
      }
    }
  // Second derivatives: S_vv and S_uv vanish, S_uu points at the axis.
  double S[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  vmesh_get_surface_second_derivatives(s, 0.5, 0.5, S, Su, Sv, Suu, Svv, Suv);
  expect_vec(Svv, {0, 0, 0}, 1e-12, "Svv");
  expect_vec(Suv, {0, 0, 0}, 1e-12, "Suv");
  // The height depends on v alone, so Suu has no z part and the z of S adds nothing to the
  // product. A negative value therefore means that Suu points inward.
  EXPECT_LT(dot(Suu, S), 0.0);
  // At the corner (1, 1) there is only the backward chord.
  const double corner = vmesh_get_surface_directional_curvature(s, 1.0, 1.0, M_PI / 4);
  // In a slanting direction the normal curvature lies strictly between the principal values 0 and
  // 1 / R. With a one-sided chord no closer value is demanded.
  EXPECT_GT(corner, 0.0);
  EXPECT_LT(corner, 1 / R);
  // The box of the quarter cylinder.
  double box[6];
  vmesh_get_surface_extent(s, box);
  // A box holds the three minima first, then the three maxima.
  const double want[6] = {0, 0, 0, R, R, H};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], want[k], 1e-9) << k;
  vmesh_get_surface_uv_box_extent(s, box, 0.0, 0.0, 0.5, 0.5);
  // Half of the u range is the arc from 0 to 45 degrees: x runs from 1.414 to 2, y from 0 to
  // 1.414, and z from 0 to 2.5. The box of the whole patch would start at x = 0.
  const double half[6] = {R * std::sqrt(0.5), 0, 0, R, R * std::sqrt(0.5), H / 2};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], half[k], 1e-6) << k;
}

TEST_F(VmeshSurfaceTest, MeshSizeIsInterpolatedLikeACoordinate) {
  vmesh_surface_rec* s = bilinear(1, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, 1, 1);
  const float sizes[4] = {1, 2, 4, 3};  // net order (0, 0), (1, 0), (0, 1), (1, 1)
  for (int k = 0; k < 4; ++k) s->ctrl_net[k]->size = sizes[k];
  // At the middle the four corner sizes weigh the same: (1 + 2 + 4 + 3) / 4 = 2.5.
  EXPECT_NEAR(vmesh_get_surface_point_size(s, 0.5, 0.5), 2.5, 1e-12);
  // The corner u = 1, v = 0 is net entry 1 with size 2. Mixing up u and v would return 4.
  EXPECT_NEAR(vmesh_get_surface_point_size(s, 1.0, 0.0), 2.0, 1e-12);
}

TEST_F(VmeshSurfaceTest, CollapsedSideHasNoTangentAlongItAndNoNormalWithoutAnError) {
  // Side 0 collapsed into A: the triangle A, B, C. The tolerance is the relative one of
  // a run, so that a tangent of 1e-9 counts.
  vmesh_model.eps = 1e-14, vmesh_model.eps2 = 1e-28;
  vmesh_vertex_rec *a = vertex({0, 0, 0}), *b = vertex({0, 2, 0}), *c = vertex({2, 2, 0});
  vmesh_curve_rec* point = curve(a, a, {});
  point->collapsed = 1;
  // Sides are given in the order v = 0, u = 0, v = 1, u = 1. With the first one shrunk to a, the
  // surface is S(u, v) = v * (2u, 2, 0).
  vmesh_surface_rec* s = surface(1, {point, line(a, b, 1), line(b, c, 1), line(a, c, 1)}, {0, 0, 0, 0});
  double T[3];
  EXPECT_EQ(vmesh_get_surface_u_tangent(s, 0.5, 0.0, T), 0.0);
  expect_vec(T, {0, 0, 0}, 0.0, "tangent at the collapsed side");
  // The u derivative is (2v, 0, 0): zero at v = 0, but 2e-9 long just above it. The v derivative
  // at (0.5, 0) is (1, 2, 0), so that tangent exists even on the collapsed side.
  EXPECT_GT(vmesh_get_surface_u_tangent(s, 0.5, 1e-9, T), 0.0);
  EXPECT_GT(vmesh_get_surface_v_tangent(s, 0.5, 0.0, T), 0.0);
  double n[3];
  // On the border a missing normal is reported by the return value 0 and a zero vector, without
  // ending the run. The next test covers the same condition inside the patch.
  EXPECT_EQ(vmesh_get_surface_normal(s, 0.5, 0.0, n), 0);
  expect_vec(n, {0, 0, 0}, 0.0, "normal at the collapsed side");
  ASSERT_EQ(vmesh_get_surface_normal(s, 0.5, 0.5, n), 1);
  expect_vec(n, {0, 0, 1}, 1e-12, "normal inside");
  // The lengths start at -1, so the 0 expected for Lu shows that the call has written it.
  double Tu[3], Tv[3], Lu = -1, Lv = -1;
  vmesh_get_surface_tangents(s, 0.3, 0.0, Tu, Tv, &Lu, &Lv);
  EXPECT_EQ(Lu, 0.0);
  EXPECT_GT(Lv, 0.0);
}

TEST_F(VmeshSurfaceTest, VanishingNormalInsideEndsTheRunWithTheParametersInTheSurfacesRange) {
  // Every point on one line: no normal anywhere.
  const double knots[] = {0, 0, 1, 1};
  // Four doubles per point: x, y, z, weight. The surface is S = (u + 2v, 0, 0), so both tangents
  // have a length, but they are parallel and their cross product vanishes everywhere.
  const double net[] = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1};
  vmesh_surface_rec* s = vmesh_create_surface(6, 1, 1, 4, knots, 4, knots, 2, 2, net);
  // Evaluation takes parameters from 0 to 1, while messages use the surface's own range. The call
  // at (0.5, 0.25) below is thus reported as u = 2 + 0.5 * 2 = 3 and v = -1 + 0.25 * 2 = -0.5.
  s->u_start = 2, s->u_end = 4, s->v_start = -1, s->v_end = 1;
  double n[3];
  // u = 0 is on the border, where a vanishing normal is no error.
  EXPECT_EQ(vmesh_get_surface_normal(s, 0.0, 0.5, n), 0);
  const zk_test::Raised r = vmesh_raised([&] { vmesh_get_surface_normal(s, 0.5, 0.25, n); });
  EXPECT_EQ(r.number, 3643);
  EXPECT_NE(r.text.find("surface 6 at u = 3, v = -0.5"), std::string::npos) << r.text;
  // Besides the error number, the failure sets the marker flag and puts the surface on the list of
  // error surfaces.
  EXPECT_EQ(vmesh_model.error_marker_flag, 1);
  EXPECT_EQ(vmesh_find_item_list(*vmesh_get_error_surfaces(), s) != nullptr, true);
}

TEST_F(VmeshSurfaceTest, RemovalTakesTheFixedSurfacesFirstAndLeavesTheCurves) {
  vmesh_surface_rec* parent = bilinear(1, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, 1, 1);
  vmesh_surface_rec* child = vmesh_create_surface(2);
  vmesh_insert_surface(child);
  // The box names the parent and then the two corners as u0, v0, u1, v1.
  child->parent = new vmesh_surface_box_rec{parent, 0, 0, 0.5, 0.5};
  child->fixed = 1;
  vmesh_add_item_to_head(&parent->fixed_surfaces, child);
  vmesh_add_entity_dependency(VMESH_SURFACE, child, VMESH_SURFACE, parent);
  // Dependencies are entered by hand here, so that the removal has links to undo on the curves as
  // well as between the two surfaces.
  for (vmesh_curve_rec* c : parent->curve) vmesh_add_entity_dependency(VMESH_SURFACE, parent, VMESH_CURVE, c);
  // Taken before the removal, so that the checks afterwards need not read the removed parent.
  vmesh_curve_rec* side = parent->curve[0];
  // The parent is a fixed surface of a region (the same region on both sides).
  vmesh_region_rec* region = vmesh_create_region(3);
  vmesh_register_entity(VMESH_REGION, region);
  parent->outer_region = parent->inner_region = region;
  vmesh_add_item_to_head(&region->fixed_surfaces, parent);
  EXPECT_EQ(vmesh_get_root_surface(child), parent);
  // The child gives 0 as long as its parent is not virtual and 1 once that flag is set. The parent
  // itself, with no surface above it, gives 1 even though it is not virtual.
  EXPECT_EQ(vmesh_check_surface_virtual_ancestry(child), 0);
  EXPECT_EQ(vmesh_check_surface_virtual_ancestry(parent), 1);
  parent->is_virtual = 1;
  EXPECT_EQ(vmesh_check_surface_virtual_ancestry(child), 1);
  testing::internal::CaptureStderr();
  vmesh_remove_surface(parent);
  const std::string printed = testing::internal::GetCapturedStderr();
  // The newline belongs to the search text: without it "surface 1" would also match a longer id
  // such as 10.
  const size_t fixed_line = printed.find("Removing surface 2\n"), own_line = printed.find("Removing surface 1\n");
  ASSERT_NE(fixed_line, std::string::npos) << printed;
  ASSERT_NE(own_line, std::string::npos) << printed;
  EXPECT_LT(fixed_line, own_line);
  EXPECT_EQ(vmesh_count_surfaces(), 0);
  EXPECT_EQ(vmesh_get_surface_by_id(1), nullptr);
  // A curve refers back to its surfaces through two lists. Both must be empty, or the curve would
  // keep a pointer to a removed surface, while the curve itself stays in the tables.
  EXPECT_EQ(side->bounded_surfaces, nullptr);
  EXPECT_EQ(side->dependents[VMESH_REG_SURFACE], nullptr);
  EXPECT_EQ(vmesh_get_curve_by_id(side->id), side);
  EXPECT_EQ(region->fixed_surfaces, nullptr);
}

TEST_F(VmeshSurfaceTest, CopyRaisesTheSourceNetToTheTargetDegrees) {
  const Vec A{0, 0, 0}, B{0, 3, 0}, C{4, 3, 2}, D{4, 0, 0};
  vmesh_surface_rec* source = bilinear(1, A, B, C, D, 1, 1);
  // The target starts with coordinates of 8 and 9, well away from the source, so a net point that
  // was not overwritten would show. Raising the degree keeps the parametrisation, so equal (u, v)
  // must give equal points.
  vmesh_surface_rec* target = bilinear(2, {9, 9, 9}, {9, 8, 9}, {8, 8, 9}, {8, 9, 9}, 3, 2);
  vmesh_copy_surface_ctrl_polygon(target, source);
  for (double u : {0.0, 0.2, 0.6, 1.0})
    for (double v : {0.0, 0.5, 0.9}) {
      double P[3], Q[3];
      vmesh_get_surface_point(source, u, v, P);
      vmesh_get_surface_point(target, u, v, Q);
      expect_vec(Q, {P[0], P[1], P[2]}, 1e-13, "copied point");
    }
}

TEST_F(VmeshSurfaceTest, ConvexityWarnsAtTheReflexCorner) {
  // A planar quadrilateral folded over at corner (1, 1).
  vmesh_surface_rec* convex = bilinear(1, {0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, 1, 1);
  // Corner (1, 1) at (0.5, 0.5) has x + y = 1 and lies on the near side of the diagonal x + y = 2
  // between its neighbours, which makes the angle there reflex.
  vmesh_surface_rec* reflex = bilinear(2, {0, 0, 0}, {0, 2, 0}, {0.5, 0.5, 0}, {2, 0, 0}, 1, 1);
  vmesh_surface_rec* curved = bilinear(3, {0, 0, 0}, {0, 2, 0}, {2, 2, 1}, {2, 0, 0}, 1, 1);
  // Run first because it sets the planar flag. The curved surface fails it and then passes the
  // convexity check without a warning.
  for (vmesh_surface_rec* s : {convex, reflex, curved}) vmesh_check_surface_planarity(s);
  ASSERT_EQ(reflex->planar, 1);
  // Counting starts from zero here, so the single warning at the end belongs to the reflex
  // surface.
  vmesh_run.warning_count = 0;
  EXPECT_EQ(vmesh_check_surface_convexity(convex), 1);
  EXPECT_EQ(vmesh_check_surface_convexity(curved), 1);
  EXPECT_EQ(vmesh_run.warning_count, 0);
  EXPECT_EQ(vmesh_check_surface_convexity(reflex), 0);
  EXPECT_EQ(vmesh_run.warning_count, 1);
}

TEST_F(VmeshSurfaceTest, GeometryComparisonIgnoresARigidMotion) {
  const double c = std::cos(0.3), s = std::sin(0.3);
  // A rotation by 0.3 about the z axis followed by a shift of (5, -1, 2).
  auto moved = [&](const Vec& p) { return Vec{c * p[0] - s * p[1] + 5, s * p[0] + c * p[1] - 1, p[2] + 2}; };
  const Vec A{0, 0, 0}, B{0, 3, 0}, C{4, 3, 2}, D{4, 0, 0};
  vmesh_surface_rec* a = bilinear(1, A, B, C, D, 2, 2);
  vmesh_surface_rec* b = bilinear(2, moved(A), moved(B), moved(C), moved(D), 2, 2);
  vmesh_surface_rec* stretched = bilinear(3, A, B, {4, 3.1, 2}, D, 2, 2);
  // The same shape as the first surface, but with a 3 by 2 net instead of 3 by 3: a different
  // degree alone makes the comparison fail.
  vmesh_surface_rec* other_degree = bilinear(4, A, B, C, D, 2, 1);
  EXPECT_EQ(vmesh_compare_surface_geometry(a, b), 1);
  EXPECT_EQ(vmesh_compare_surface_geometry(a, stretched), 0);
  EXPECT_EQ(vmesh_compare_surface_geometry(a, other_degree), 0);
  // Entry 4 is the centre of the 3 by 3 net. No point moves, so this shows that weights are
  // compared too. It has to come after the first comparison, which needs the two surfaces equal.
  b->ctrl_net[4]->weight = 1.001;
  EXPECT_EQ(vmesh_compare_surface_geometry(a, b), 0);
}

// A bicubic surface of two spans in u over a net that folds along the middle column.
vmesh_surface_rec* creased(int id, int multiplicity, double fold) {
  std::vector<double> ku{0, 0, 0, 0};
  for (int k = 0; k < multiplicity; ++k) ku.push_back(0.5);
  ku.insert(ku.end(), {1, 1, 1, 1});
  // Number of control points = knots - degree - 1: a double knot gives 10 - 4 = 6 columns, a
  // triple one 11 - 4 = 7.
  const int nu = static_cast<int>(ku.size()) - 4;
  const double kv[] = {0, 0, 1, 1};
  std::vector<double> net;
  // With a triple knot the cubic passes through column 3 at u = 0.5. For fold = 1 the heights are
  // 0, 0, 0, 0, 1, 2, 3 at x = 0 to 6, so the slope jumps from 0 to 1 there; fold = 0 leaves the
  // net flat.
  const int middle = 3;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < nu; ++i) net.insert(net.end(), {static_cast<double>(i), 2.0 * j, i > middle ? fold * (i - middle) : 0.0, 1.0});
  return vmesh_create_surface(id, 3, 1, static_cast<int>(ku.size()), ku.data(), 4, kv, nu, 2, net.data());
}

TEST_F(VmeshSurfaceTest, ContinuityIsTestedAtKnotsOfFullMultiplicityOnly) {
  // A double knot keeps the surface smooth enough not to be tested.
  EXPECT_EQ(vmesh_raised([] { vmesh_check_surface_continuity(creased(1, 2, 1.0)); }).number, -1);
  // A triple knot is tested; flat there is smooth, a fold is a crease.
  EXPECT_EQ(vmesh_raised([] { vmesh_check_surface_continuity(creased(2, 3, 0.0)); }).number, -1);
  vmesh_surface_rec* fold = creased(3, 3, 1.0);
  // The knot at 0.5 is reported in the surface's own range: 10 + 0.5 * 10 = 15.
  fold->u_start = 10, fold->u_end = 20;
  const zk_test::Raised r = vmesh_raised([&] { vmesh_check_surface_continuity(fold); });
  EXPECT_EQ(r.number, 4148);
  EXPECT_NE(r.text.find("Surface 3 is not sufficiently smooth in u direction at u = 15, v = 0"), std::string::npos)
      << r.text;
  // Exempt and virtual surfaces are passed over.
  fold->smoothness_exempt = 1;
  // -1 is the number seen when the call raises nothing.
  EXPECT_EQ(vmesh_raised([&] { vmesh_check_surface_continuity(fold); }).number, -1);
  // The first flag is cleared again, so that being virtual is tested on its own.
  fold->smoothness_exempt = 0, fold->is_virtual = 1;
  EXPECT_EQ(vmesh_raised([&] { vmesh_check_surface_continuity(fold); }).number, -1);
}

TEST_F(VmeshSurfaceTest, SubSurfaceEvaluatesOnItsParent) {
  struct Case {
    const char* what;
    double u0, u1, v0, v1;
    int raise_u;
  };
  const Case cases[] = {{"whole", 0, 1, 0, 1, 0},      {"inner box", 0.2, 0.7, 0.1, 0.6, 0},
                        {"from the start", 0, 0.5, 0, 0.3, 0}, {"to the end", 0.4, 1, 0.5, 1, 0},
                        {"raised in u", 0.25, 0.75, 0, 1, 1}};
  const double R = 2.0, H = 5.0;
  vmesh_surface_rec* parent = cylinder(1, R, H);
  int id = 10;
  for (const Case& k : cases) {
    vmesh_surface_rec* child = vmesh_create_surface(id++);
    vmesh_insert_surface(child);
    // Set before the extraction, which reads it as the wanted degree when raise_u is 1. Without
    // raising, it must be replaced by the parent's degree 2.
    child->degree_u = 3;
    vmesh_extract_surface_subsurface(parent, child, k.u0, k.u1, k.v0, k.v1, k.raise_u, 0);
    EXPECT_EQ(child->degree_u, k.raise_u ? 3 : 2) << k.what;
    // The child's knots are rescaled to run from 0 to 1 whatever part of the parent it covers.
    EXPECT_EQ(child->knots_u[0], 0.0) << k.what;
    EXPECT_EQ(child->knots_u[child->knot_count_u - 1], 1.0) << k.what;
    for (double s : {0.0, 0.3, 0.5, 1.0})
      for (double t : {0.0, 0.6, 1.0}) {
        double P[3], Q[3];
        vmesh_get_surface_point(child, s, t, P);
        // Child parameters map linearly to the parent: in the inner box s = 0.3 is u = 0.2 + 0.3 *
        // 0.5 = 0.35. Points must agree parameter by parameter, not just lie on the same cylinder.
        vmesh_get_surface_point(parent, k.u0 + s * (k.u1 - k.u0), k.v0 + t * (k.v1 - k.v0), Q);
        expect_vec(P, {Q[0], Q[1], Q[2]}, 1e-12, k.what);
      }
  }
  // A parameter line's polygon: the arc at the height of v.
  vmesh_ctrl_point_rec pts[3];
  // The caller supplies the records and the call fills them through the pointers.
  vmesh_ctrl_point_rec* refs[3] = {&pts[0], &pts[1], &pts[2]};
  vmesh_get_surface_u_subcurve_polygon(refs, parent, 0.4);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pts[i].z, 0.4 * H, 1e-13) << i;
  EXPECT_NEAR(pts[1].weight, std::sqrt(0.5), 1e-15);
  // The line u = 0 is straight and has two control points, so its end is pts[1] and the third
  // record takes no part.
  vmesh_get_surface_v_subcurve_polygon(refs, parent, 0.0);
  expect_vec(&pts[1].x, {R, 0, H}, 1e-13, "v line end");
}

TEST_F(VmeshSurfaceTest, SubSurfaceBoundedByCurvesThatDoNotFitIsRefused) {
  vmesh_surface_rec* parent = cylinder(1, 2.0, 5.0);
  // A straight side of two spans cannot bound the one-span quadratic part of the parent.
  vmesh_curve_rec* side = curve(vertex({2, 0, 0}), vertex({1.4, 1.4, 0}), {{1.7, 0.7, 0, 1}}, {0, 0, 0.5, 1, 1});
  vmesh_surface_rec* child = vmesh_create_surface(2);
  vmesh_insert_surface(child);
  // Side 0 is the border v = 0, which runs along u. The curve has three control points, as many as
  // the quadratic part of the parent, but its five knots make it degree 5 - 3 - 1 = 1, so equal
  // counts are not enough to fit.
  child->curve[0] = side;
  const zk_test::Raised r = vmesh_raised([&] { vmesh_extract_surface_subsurface(parent, child, 0, 0.5, 0, 1, 0, 0); });
  EXPECT_EQ(r.number, 4180);
  EXPECT_NE(r.text.find("Fixed surface (2) cannot be bounded by refined curve (" + std::to_string(side->id) + ")"),
            std::string::npos)
      << r.text;
}

TEST_F(VmeshSurfaceTest, SubSurfaceInclusionComparesTheBoxesOnTheCommonParent) {
  vmesh_surface_rec* parent = bilinear(1, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, 1, 1);
  auto fixed = [&](int id, double u0, double v0, double u1, double v1) {
    vmesh_surface_rec* s = vmesh_create_surface(id);
    vmesh_insert_surface(s);
    // These surfaces have no net of their own; the comparison has just the boxes on the parent to
    // go by.
    s->parent = new vmesh_surface_box_rec{parent, u0, v0, u1, v1};
    return s;
  };
  vmesh_surface_rec* big = fixed(2, 0, 0, 0.5, 0.5);
  // The small box touches the big one at u = 0.5 and v = 0, so shared borders still count as
  // included.
  vmesh_surface_rec* small = fixed(3, 0.1, 0, 0.5, 0.2);
  EXPECT_EQ(vmesh_check_subsurface_inclusion(small, big), 1);
  EXPECT_EQ(vmesh_check_subsurface_inclusion(big, small), 0);
  // A surface is not included in itself, although its box fits.
  EXPECT_EQ(vmesh_check_subsurface_inclusion(big, big), 0);
}

}  // namespace

namespace {

TEST_F(VmeshSurfaceTest, ExtentFindsAPeakBetweenTheSamples) {
  // z = 3u(1-u)^2 2v(1-v) peaks at (1/3, 1/2) with 2/9; the samples step by 1/4.
  const double ku[] = {0, 0, 0, 0, 1, 1, 1, 1}, kv[] = {0, 0, 0, 1, 1, 1};
  std::vector<double> net;
  // x = u and y = v, and only the point (1, 1) is raised. The nearest sample, (0.25, 0.5), reaches
  // 0.4219 * 0.5 = 0.2109 against the true 0.2222, which is far outside the tolerance; the box of
  // the net would give 1.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) net.insert(net.end(), {i / 3.0, j / 2.0, i == 1 && j == 1 ? 1.0 : 0.0, 1.0});
  vmesh_surface_rec* s = vmesh_create_surface(1, 3, 2, 8, ku, 6, kv, 4, 3, net.data());
  double box[6];
  vmesh_get_surface_extent(s, box);
  const double want[6] = {0, 0, 0, 1, 1, 2.0 / 9.0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], want[k], 1e-6) << k;
}

}  // namespace

namespace {

// Geometry and parameters match: the parent is the square from 0 to 4 in the plane z = 0, so (u,
// v) is the point (4u, 4v), and the fixed surface covers its quarter up to (0.5, 0.5).
class VmeshSurfaceIncidenceTest : public vmesh_test::SurfaceModel {
 protected:
  void SetUp() override {
    // The base set-up comes first, as the surfaces below are built in the model it prepares.
    SurfaceModel::SetUp();
    parent = bilinear(1, {0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, 1, 1);
    fixed = bilinear(2, {0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, 1, 1);
    fixed->parent = new vmesh_surface_box_rec{parent, 0, 0, 0.5, 0.5};
  }
  // A vertex fixed to the parent at (u, v).
  vmesh_vertex_rec* on_parent(double u, double v) {
    vmesh_vertex_rec* x = vertex({4 * u, 4 * v, 0});
    x->surface = parent;
    x->params = new double[2]{u, v};
    return x;
  }
  // A curve fixed to the parent from (uA, vA) to (uB, vB), between the given vertices.
  vmesh_curve_rec* fixed_curve(double uA, double vA, double uB, double vB, vmesh_vertex_rec* a = nullptr,
                               vmesh_vertex_rec* b = nullptr) {
    // Without given vertices the curve gets two new ones. Passing a vertex of another curve makes
    // the two share that end, which the coincidence check treats differently from two vertices at
    // the same place.
    vmesh_curve_rec* c = line(a != nullptr ? a : on_parent(uA, vA), b != nullptr ? b : on_parent(uB, vB), 1);
    c->parent_surface = new vmesh_parent_surface_rec{parent, uA, vA, uB, vB};
    return c;
  }
  vmesh_surface_rec* parent = nullptr;
  vmesh_surface_rec* fixed = nullptr;
};

TEST_F(VmeshSurfaceIncidenceTest, CurvesAndVerticesInsideAFixedSurfacesBox) {
  EXPECT_EQ(vmesh_check_curve_inside_surface(fixed_curve(0.1, 0.1, 0.4, 0.1), fixed), 1);
  EXPECT_EQ(vmesh_check_curve_inside_surface(fixed_curve(0.1, 0.5, 0.5, 0.5), fixed), 1) << "on the border";
  EXPECT_EQ(vmesh_check_curve_inside_surface(fixed_curve(0.1, 0.1, 0.6, 0.1), fixed), 0);
  vmesh_curve_rec* side = fixed->curve[0];
  // The side now lies within the box, so its role as a boundary curve of the surface is what makes
  // the result 0.
  side->parent_surface = new vmesh_parent_surface_rec{parent, 0, 0, 0.5, 0};
  EXPECT_EQ(vmesh_check_curve_inside_surface(side, fixed), 0) << "a boundary curve of the surface";
  EXPECT_EQ(vmesh_check_vertex_inside_surface(on_parent(0.5, 0.5), fixed), 1);
  EXPECT_EQ(vmesh_check_vertex_inside_surface(on_parent(0.6, 0.2), fixed), 0);
  vmesh_vertex_rec* corner = fixed->vertex[2];
  // The same parameters as the vertex accepted above; the difference is that this one is a corner
  // of the surface itself.
  corner->surface = parent, corner->params = new double[2]{0.5, 0.5};
  EXPECT_EQ(vmesh_check_vertex_inside_surface(corner, fixed), 0) << "a corner of the surface";
}

TEST_F(VmeshSurfaceIncidenceTest, CurvesOnOneSurfaceIntersect) {
  // u stays at 0.3 while v runs from 0 to 0.5. The cases below are placed against this line.
  vmesh_curve_rec* u_line = fixed_curve(0.3, 0.0, 0.3, 0.5);
  struct Case {
    const char* what;
    double uA, vA, uB, vB;
    int expected;
  };
  // Two lines with the same u that meet just at v = 0.5 do not coincide; a common stretch, such as
  // 0.4 to 0.5 in the next case, is needed.
  const Case cases[] = {{"u-lines that only touch", 0.3, 0.5, 0.3, 1.0, 0},
                        {"overlapping u-lines", 0.3, 0.4, 0.3, 0.9, 1},
                        {"parallel u-lines", 0.35, 0.0, 0.35, 0.5, 0},
                        {"crossing boxes", 0.1, 0.2, 0.6, 0.3, 1},
                        {"boxes apart", 0.5, 0.6, 0.8, 0.9, 0}};
  for (const Case& k : cases)
    EXPECT_EQ(vmesh_check_curve_curve_coincidence(u_line, fixed_curve(k.uA, k.vA, k.uB, k.vB)), k.expected) << k.what;
  // A curve does not coincide with itself.
  EXPECT_EQ(vmesh_check_curve_curve_coincidence(u_line, u_line), 0);
  // Shared end vertices decide whatever the boxes: both ends shared, or one only.
  vmesh_curve_rec* same_ends = fixed_curve(0.9, 0.9, 0.8, 0.8, u_line->vertex2, u_line->vertex1);
  // The ends are shared in reverse order and the box lies far away, yet two common end vertices
  // are enough.
  EXPECT_EQ(vmesh_check_curve_curve_coincidence(u_line, same_ends), 1);
  // This runs back over the first line from v = 0.5 to 0.45, which would count as an overlap if
  // the two did not share one end vertex.
  vmesh_curve_rec* one_end = fixed_curve(0.3, 0.5, 0.3, 0.45, u_line->vertex2);
  EXPECT_EQ(vmesh_check_curve_curve_coincidence(u_line, one_end), 0);
}

TEST_F(VmeshSurfaceIncidenceTest, VertexOnACurveOfTheSameSurface) {
  vmesh_curve_rec* u_line = fixed_curve(0.3, 0.0, 0.3, 0.5);
  vmesh_curve_rec* v_line = fixed_curve(0.1, 0.7, 0.6, 0.7);
  EXPECT_EQ(vmesh_check_vertex_curve_incidence(on_parent(0.3, 0.25), u_line), 1);
  EXPECT_EQ(vmesh_check_vertex_curve_incidence(on_parent(0.3, 0.5), u_line), 1) << "at the end, another vertex";
  EXPECT_EQ(vmesh_check_vertex_curve_incidence(on_parent(0.31, 0.25), u_line), 0);
  // The vertex sits at the same place as the one accepted two checks earlier; being the curve's
  // own end is what excludes it.
  EXPECT_EQ(vmesh_check_vertex_curve_incidence(u_line->vertex2, u_line), 0) << "its own end";
  EXPECT_EQ(vmesh_check_vertex_curve_incidence(on_parent(0.6, 0.7), v_line), 1);
  vmesh_vertex_rec* tied = on_parent(0.2, 0.7);
  // By its parameters (0.2, 0.7) the vertex lies on the line, so the link to the curve alone
  // decides.
  tied->curve = v_line;
  EXPECT_EQ(vmesh_check_vertex_curve_incidence(tied, v_line), 0) << "fixed to the curve";
}

}  // namespace
