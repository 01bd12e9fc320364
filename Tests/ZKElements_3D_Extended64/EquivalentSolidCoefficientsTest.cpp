// Coefficients of a point in the equivalent solid of a layered-shell or nonlinear-beam
// master turned into coefficients of the element nodes' translations and rotations.
//
// Shell: four-node quadrilateral, v1 = x, v2 = y, vn = z, thickness 0.2; the element type
// numbers node k's copies k (positive side) and k + 4 (negative side). Beam: two nodes,
// section direction vs = y with dimension a = 0.4 and vt = z with b = 0.6; the corners of
// station 1 are solid nodes 1, 4, 8, 5 and of station 2 nodes 2, 3, 7, 6.
#include <gtest/gtest.h>

#include <vector>

#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKElements/ZKIsoShell_2D.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"

namespace {

ZKEquivalentSolidFrames frames(int ideal, int shape, unsigned mask, int c, const double* u, const double* v,
                               const double* w, double a, double b) {
  ZKEquivalentSolidFrames f;
  f.ideal = ideal, f.shape = shape, f.mask = mask, f.c = c;
  f.v1.resize(c, 3), f.v2.resize(c, 3), f.vn.resize(c, 3);
  f.a.resize(c), f.b.resize(c);
  for (int k = 1; k <= c; ++k) {
    for (int j = 1; j <= 3; ++j) f.v1(k, j) = u[j - 1], f.v2(k, j) = v[j - 1], f.vn(k, j) = w[j - 1];
    f.a(k) = a, f.b(k) = b;
  }
  return f;
}

RCV vector(const std::vector<double>& values) {
  RCV r(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) r(static_cast<int>(i) + 1) = values[i];
  return r;
}

const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, ez[3] = {0, 0, 1};

// h: bilinear values of the point in the mid-surface, (0.1, 0.2, 0.3, 0.4). On the
// mid-surface both copies take h / 2: translations h, no rotation. On the top face the
// negative copies take 0: lever arm d = 0.1 h, so dof 4 (about v1) moves the point by
// -v2 d and dof 5 (about v2) by v1 d.
TEST(EquivalentSolidCoefficients, ShellPointOnTheMidSurfaceAndOnTheTopFace) {
  ZKIsoShellQuad4_3D type;
  const ZKEquivalentSolidFrames f = frames(18, 11, 0xfu, 4, ex, ey, ez, 0.2, 0.0);
  const double h[4] = {0.1, 0.2, 0.3, 0.4};
  struct Case {
    const char* name;
    double positive, negative;  // shares of h on the two faces
  };
  for (const Case& c : {Case{"mid-surface", 0.5, 0.5}, Case{"top face", 1.0, 0.0}}) {
    SCOPED_TRACE(c.name);
    RCV T(8);
    for (int k = 1; k <= 4; ++k) T(k) = c.positive * h[k - 1], T(k + 4) = c.negative * h[k - 1];
    RCV coeffs(1);
    ZKMasterSlaveNodes::DofMap map;
    ZKMasterSlaveNodes::convert_equivalent_solid_coefficients(&type, f, T, coeffs, &map);
    ASSERT_EQ(coeffs.rows(), 28);
    for (int l = 1; l <= 4; ++l) {
      const double d = (c.positive - c.negative) * h[l - 1] * 0.1;
      const double expected[7] = {h[l - 1], 0.0, -d, 0.0, d, 0.0, 0.0};
      for (int b = 0; b < 7; ++b) EXPECT_NEAR(coeffs(b * 4 + l), expected[b], 1e-15) << "block " << b << " node " << l;
    }
    const int triples[9][3] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0},  {1, 4, 4}, {2, 4, 8},
                               {3, 4, 12}, {1, 5, 16}, {2, 5, 20}, {3, 5, 24}};
    ASSERT_EQ(map.GetSize(), 9);
    for (int e = 1; e <= 9; ++e) {
      ASSERT_EQ(map(e).GetSize(), 3);
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(map(e)(i), triples[e - 1][i - 1]) << "triple " << e;
    }
  }
}

// A point on the axis halfway (all corners 1/8): only translations. A point at corner
// i1 of station 1: S = 1 there, Bs = Bt = 1, r = (a vs + b vt) / 2 = (0, 0.2, 0.3), and
// the rotation blocks hold theta x r: about x (0, -0.3, 0.2), about y (0.3, 0, 0),
// about z (-0.2, 0, 0).
TEST(EquivalentSolidCoefficients, BeamPointOnTheAxisAndAtASectionCorner) {
  ZKBeamNL_1D type;
  const ZKEquivalentSolidFrames f = frames(17, 1, 0u, 2, ey, ez, ez, 0.4, 0.6);
  RCV coeffs(1);
  ZKMasterSlaveNodes::DofMap map;
  ZKMasterSlaveNodes::convert_equivalent_solid_coefficients(&type, f, vector(std::vector<double>(8, 0.125)), coeffs,
                                                            &map);
  ASSERT_EQ(coeffs.rows(), 20);
  for (int i = 1; i <= 20; ++i) EXPECT_NEAR(coeffs(i), i <= 2 ? 0.5 : 0.0, 1e-15) << i;
  EXPECT_EQ(map.GetSize(), 12);
  EXPECT_EQ(map(12)(1), 3);
  EXPECT_EQ(map(12)(2), 6);
  EXPECT_EQ(map(12)(3), 18);

  ZKMasterSlaveNodes::convert_equivalent_solid_coefficients(&type, f, vector({1, 0, 0, 0, 0, 0, 0, 0}), coeffs,
                                                            nullptr);
  // Rows per block for node 1 (node 2 all 0): S, then (x, y, z) for dofs 4, 5, 6.
  const double expected[10] = {1.0, 0.0, -0.3, 0.2, 0.3, 0.0, 0.0, -0.2, 0.0, 0.0};
  for (int b = 0; b < 10; ++b) {
    EXPECT_NEAR(coeffs(2 * b + 1), expected[b], 1e-15) << "block " << b;
    EXPECT_NEAR(coeffs(2 * b + 2), 0.0, 1e-15) << "block " << b;
  }
}

}  // namespace
