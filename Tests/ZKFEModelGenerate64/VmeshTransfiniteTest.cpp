// Transfinite interpolation against closed forms (a bilinear patch reproduced exactly,
// the quarter cylinder from its arcs) and the position records of mapped grid nodes.
#include <cmath>
#include <string>

#include "Vmesh/vmesh_patch.h"
#include "VmeshMesh2dFixture.h"
#include "VmeshRaised.h"

namespace vmesh_test {
namespace {

using Pt = std::array<double, 3>;

// The bilinear map over corners C0 (0, 0), C1 (0, 1), C2 (1, 1), C3 (1, 0) in (xi, eta).
Pt bilinear_point(const Pt C[4], double xi, double eta) {
  Pt X{};
  // The four weights sum to 1 and each is 1 at its own corner, so on a side only that side's two
  // corners count: xi 0, eta 0.3 gives 0.7 C0 + 0.3 C1.
  for (int k = 0; k < 3; ++k)
    X[k] = (1 - xi) * (1 - eta) * C[0][k] + (1 - xi) * eta * C[1][k] + xi * eta * C[2][k] + xi * (1 - eta) * C[3][k];
  return X;
}

struct Transfinite : Mesh2dTest {};

TEST_F(Transfinite, BilinearPatchIsReproducedExactly) {
  // A twisted (non-planar) quad with straight sides.
  const Pt C[4] = {Pt{0, 0, 0}, Pt{0.3, 2, 0.5}, Pt{2.5, 2.2, -0.4}, Pt{2, 0.1, 0.2}};
  double c3[4][3], c2[4][2];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) {
      c3[i][k] = C[i][k];
      // The flat copy drops z. Along a straight side the fraction covered stays the same without
      // it, so the 2D result must equal the first two coordinates of the 3D one.
      if (k < 2) c2[i][k] = C[i][k];
    }
  // The last two samples lie on a side (s = 0 and t = 1), where two of the four side points
  // coincide with corners.
  for (auto [s, t] : {std::pair{0.5, 0.5}, std::pair{0.2, 0.7}, std::pair{0.9, 0.1}, std::pair{0.0, 0.3},
                      std::pair{0.25, 1.0}}) {
    // Entry order matters: the points lie on C0-C3, C0-C1, C1-C2 and C3-C2. Neither s nor t is
    // passed on, so the interpolation has only these points and the corners to work from.
    const Pt P[4] = {bilinear_point(C, s, 0), bilinear_point(C, 0, t), bilinear_point(C, s, 1),
                     bilinear_point(C, 1, t)};
    double p3[4][3], p2[4][2];
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) {
        p3[i][k] = P[i][k];
        if (k < 2) p2[i][k] = P[i][k];
      }
    double X[3];
    vmesh_transfinite_interpolate_xyz(c3, p3, X);
    const Pt want = bilinear_point(C, s, t);
    expect_vec(X, want, 1e-14, "xyz");
    double u, v;
    vmesh_transfinite_interpolate_uv(c2, p2, &u, &v);
    EXPECT_NEAR(u, want[0], 1e-14) << "s " << s << " t " << t;
    EXPECT_NEAR(v, want[1], 1e-14) << "s " << s << " t " << t;
  }
}

TEST_F(Transfinite, ParallelogramMidpointsGiveItsCentre) {
  const double C[4][2] = {{0, 0}, {1, 2}, {4, 2}, {3, 0}};
  const double P[4][2] = {{1.5, 0}, {0.5, 1}, {2.5, 2}, {3.5, 1}};
  double u, v;
  // Each pair of opposite midpoints averages to (2, 1), for example (1.5, 0) and (2.5, 2), and so
  // do the four corners. Adding the two averages and subtracting the corner term leaves (2, 1).
  vmesh_transfinite_interpolate_uv(C, P, &u, &v);
  EXPECT_NEAR(u, 2.0, 1e-15);
  EXPECT_NEAR(v, 1.0, 1e-15);
}

TEST_F(Transfinite, QuarterCylinderFromItsBoundaryNodes) {
  // Arcs at z = 0 and z = H with straight sides: the blend lands on the cylinder at the
  // height of the side entries, above the arc entry, whatever their spacing.
  const double R = 2.0, H = 3.0;
  vmesh_surface_rec* s = cylinder(1, R, H);
  auto arc = [&](double u, double z) {
    double P[3];
    vmesh_get_surface_point(s, u, z / H, P);
    return Pt{P[0], P[1], P[2]};
  };
  for (auto [u, t] : {std::pair{0.3, 0.4}, std::pair{0.8, 0.15}}) {
    const Pt c[4] = {arc(0, 0), arc(0, H), arc(1, H), arc(1, 0)};
    // The entries on the straight sides lie exactly on the lines between their corners, so in the
    // blend they cancel against the corner terms. What remains is the mix of the two arc points,
    // which share x and y, at height t * H.
    const Pt p[4] = {arc(u, 0), arc(0, t * H), arc(u, H), arc(1, t * H)};
    double C[4][3], P[4][3], X[3];
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) C[i][k] = c[i][k], P[i][k] = p[i][k];
    vmesh_transfinite_interpolate_xyz(C, P, X);
    const Pt want = arc(u, t * H);
    expect_vec(X, want, 1e-13, "cylinder point");
    // The expected point comes from the same surface evaluation as the input, so the radius is
    // checked separately against R.
    EXPECT_NEAR(std::hypot(X[0], X[1]), R, 1e-13);
  }
}

TEST_F(Transfinite, DegenerateSideStopsTheRun) {
  // C3 repeats C0, so side C0-C3 has no length and no fraction can be measured along it.
  const double C[4][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}};
  const double P[4][2] = {{0, 0}, {0, 0.5}, {0.5, 1}, {0.5, 0.5}};
  double u, v;
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_transfinite_interpolate_uv(C, P, &u, &v); }).number, 3864);
}

TEST_F(Transfinite, MappedNodesStoreTangentsNextToTheGridBoundary) {
  square();
  struct Case {
    int L, H, row, column, force;
    int flag;
  };
  // Only the first case leaves the tangents for later (flag 1). Each other case changes one thing,
  // namely force, L, row or column, and that alone makes the build store them at once (flag 0).
  for (const Case& c : {Case{5, 5, 2, 2, 0, 1}, Case{5, 5, 2, 2, 1, 0}, Case{3, 5, 2, 2, 0, 0},
                        Case{5, 5, 1, 2, 0, 0}, Case{5, 5, 2, 4, 0, 0}}) {
    vmesh_node_rec* n = node(1, 1);
    // Cleared so that the assertion below proves the build call itself supplied the record.
    n->position = nullptr;
    vmesh_build_data_surface_node(n, 0.5, 0.25, c.row, c.column, c.force, c.L, c.H);
    ASSERT_NE(n->position, nullptr);
    EXPECT_EQ(n->position->flag, c.flag) << "L " << c.L << " row " << c.row << " column " << c.column;
    EXPECT_EQ(n->position->u, 0.5);
    EXPECT_EQ(n->position->v, 0.25);
    if (c.flag == 0) {
      // The tangents are derivatives, not unit vectors: a parameter step of 1 covers 2 units of
      // the square.
      expect_vec(n->position->du, {2, 0, 0}, 1e-14, "u tangent");
      expect_vec(n->position->n, {0, 0, 1}, 1e-14, "normal");
    } else {
      // The rebuild gets nothing but the node, so the parameters stored in its record must be
      // enough to fill in the tangents.
      vmesh_rebuild_data_node(n);
      EXPECT_EQ(n->position->flag, 0) << "rebuilt on demand";
      expect_vec(n->position->dv, {0, 2, 0}, 1e-14, "v tangent");
    }
  }
}

TEST_F(Transfinite, PatchNodesTakeThePlaneAxes) {
  vmesh_patch_rec* p = plane_patch(1);
  vmesh_set_current_patch(p);
  const double X[3] = {3, 2, 0};
  vmesh_node_rec* n = vmesh_create_node(X, nullptr, VMESH_PATCH, p, nullptr);
  vmesh_build_data_patch_node(n, 0.5, 0.5, 1, 1, 0, 4, 4);
  EXPECT_EQ(n->position->flag, 0);
  // With zero tolerance the axes must come through at full length, 4 and 2, without being
  // normalized.
  expect_vec(n->position->du, {4, 0, 0}, 0.0, "first axis");
  expect_vec(n->position->dv, {0, 2, 0}, 0.0, "second axis");
  expect_vec(n->position->n, {0, 0, 1}, 0.0, "patch normal");
}

TEST_F(Transfinite, CollapsedSideNextToTheBoundaryIsABadParameterization) {
  // Side 1 (u = 0) collapsed into one point: no v tangent there.
  vmesh_vertex_rec *a = vertex({0, 0, 0}), *b = vertex({0, 0, 0}), *c = vertex({2, 2, 0}), *d = vertex({2, 0, 0});
  vmesh_surface_rec* s = surface(1, {line(a, d, 1), line(a, b, 1), line(c, b, 1), line(d, c, 1)}, {0, 0, 1, 0});
  // The message reports u in this range: the node's 0.0 becomes 10 + 0 * (20 - 10) = 10, while v
  // stays 0.5.
  s->u_start = 10.0, s->u_end = 20.0;
  make_current(s);
  vmesh_node_rec* n = node(0, 0);
  // Row 1 has its tangents computed during the build even with force 0, so the error is raised
  // here and not at a later rebuild.
  const zk_test::Raised r =
      zk_test::vmesh_raised([&] { vmesh_build_data_surface_node(n, 0.0, 0.5, 1, 3, 0, 6, 6); });
  EXPECT_EQ(r.number, 3643);
  EXPECT_NE(r.text.find("surface 1 at u = 10, v = 0.5"), std::string::npos) << r.text;
}

}  // namespace
}  // namespace vmesh_test
