// The location of a point in a master element by its node coordinates: the coefficients
// are the element's shape functions at the point's natural coordinates.
//
// Expected values: for elements whose nodes are an affine image x = A xi + b of the
// natural nodes, the natural point is A^-1 (p - b) and the coefficients are the closed
// shape functions there (bilinear N_i = (1 + xi xi_i)(1 + eta eta_i)/4, trilinear alike,
// the ten-node tetrahedron's functions in the engine's form, written out in the test).
// For distorted elements the coefficients must sum to 1 and reproduce the point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "ZKSupport/ZKMasterSlaveNodes.h"

namespace {

using P3 = std::array<double, 3>;

constexpr double kUnset = 1e20;

// Natural nodes: quadrilateral from (1, 1) anticlockwise, hexahedron top face then
// bottom face, tetrahedron corners then the mid-edges 1-2, 2-3, 1-3, 2-4, 3-4, 1-4.
const std::vector<P3> kQuad = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
const std::vector<P3> kHex = {{1, 1, 1},   {-1, 1, 1},   {-1, -1, 1},  {1, -1, 1},
                              {1, 1, -1},  {-1, 1, -1},  {-1, -1, -1}, {1, -1, -1}};
const std::vector<P3> kTet10 = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0},   {0, 0, 1},     {0.5, 0, 0},
                                {0.5, 0.5, 0}, {0, 0.5, 0},   {0.5, 0, 0.5}, {0, 0.5, 0.5}, {0, 0, 0.5}};

// Wedge: the triangle (r, s) at t = +1, then at t = -1.
const std::vector<P3> kWedge = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}};

// x = A xi + b with a skewed A.
const double A[3][3] = {{2.0, 0.3, 0.1}, {-0.2, 1.5, 0.4}, {0.1, 0.2, 0.8}};
const P3 b = {5.0, -1.0, 2.0};

P3 affine(const P3& xi) {
  P3 x{};
  for (int r = 0; r < 3; ++r) x[r] = b[r] + A[r][0] * xi[0] + A[r][1] * xi[1] + A[r][2] * xi[2];
  return x;
}

struct Nodes {
  RCV xs, ys, zs;
  explicit Nodes(const std::vector<P3>& p) : xs(static_cast<int>(p.size())), ys(xs), zs(xs) {
    for (size_t i = 0; i < p.size(); ++i) {
      xs(static_cast<int>(i) + 1) = p[i][0];
      ys(static_cast<int>(i) + 1) = p[i][1];
      zs(static_cast<int>(i) + 1) = p[i][2];
    }
  }
  int n() const { return xs.rows(); }
};

std::vector<P3> mapped(const std::vector<P3>& natural, P3 (*f)(const P3&)) {
  std::vector<P3> out;
  for (const P3& p : natural) out.push_back(f(p));
  return out;
}

struct Located {
  int result = 0;
  std::vector<double> c;
  double accuracy = kUnset;
};

Located locate_3D(const std::vector<P3>& nodes, unsigned shape, const P3& p, int reject = 1, double tol = 1e-8,
                  double outside = 1e20) {
  Nodes nd(nodes);
  RCV coeffs(nd.n());
  Located r;
  int n = nd.n();
  r.result = ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(nullptr, nullptr, shape, nd.xs, nd.ys, nd.zs,
                                                                        n, p[0], p[1], p[2], coeffs, reject, outside,
                                                                        tol, r.accuracy, nullptr);
  for (int i = 1; i <= n; ++i) r.c.push_back(coeffs(i));
  return r;
}

Located locate_2D(const std::vector<P3>& nodes, unsigned shape, double x, double y, int reject = 1,
                  double tol = 1e-8) {
  Nodes nd(nodes);
  RCV coeffs(nd.n());
  Located r;
  r.result = ZKMasterSlaveNodes::calculate_master_node_coefficients_2D(shape, nd.xs, nd.ys, nd.n(), x, y, coeffs,
                                                                        reject, 1e20, tol, r.accuracy);
  for (int i = 1; i <= nd.n(); ++i) r.c.push_back(coeffs(i));
  return r;
}

P3 combine(const std::vector<P3>& nodes, const std::vector<double>& c) {
  P3 x{};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (int k = 0; k < 3; ++k) x[k] += c[i] * nodes[i][k];
  return x;
}

double sum(const std::vector<double>& c) {
  double s = 0.0;
  for (double v : c) s += v;
  return s;
}

TEST(MasterNodeCoefficients, AffineElementsGiveTheClosedShapeFunctions) {
  struct Case {
    const char* what;
    std::vector<P3> natural;
    unsigned shape;
    P3 xi;
  };
  const Case cases[] = {
      {"hexahedron 8", kHex, 4, {0.3, -0.6, 0.45}},
      {"hexahedron 8, shape by count", kHex, 0, {-0.9, 0.2, -0.1}},
      {"tetrahedron 10", kTet10, 5, {0.2, 0.3, 0.15}},
      {"tetrahedron 4", {kTet10.begin(), kTet10.begin() + 4}, 0, {0.1, 0.25, 0.5}},
      {"wedge 6", kWedge, 6, {0.25, 0.5, -0.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<P3> nodes = mapped(c.natural, affine);
    const Located r = locate_3D(nodes, c.shape, affine(c.xi));
    ASSERT_EQ(r.result, 1);
    std::vector<double> expected;
    if (c.natural == kWedge) {
      const double l = 1 - c.xi[0] - c.xi[1], up = (1 + c.xi[2]) / 2, down = (1 - c.xi[2]) / 2;
      expected = {up * l, up * c.xi[0], up * c.xi[1], down * l, down * c.xi[0], down * c.xi[1]};
    } else if (c.natural.size() == 8) {
      for (const P3& q : c.natural)
        expected.push_back((1 + c.xi[0] * q[0]) * (1 + c.xi[1] * q[1]) * (1 + c.xi[2] * q[2]) / 8);
    } else {
      const double L[4] = {1 - c.xi[0] - c.xi[1] - c.xi[2], c.xi[0], c.xi[1], c.xi[2]};
      if (c.natural.size() == 4) {
        expected.assign(L, L + 4);
      } else {
        // The engine's ten-node tetrahedron: the edges away from node 1 carry a factor
        // (1 - the third coordinate), and each edge function takes half from its corners.
        const double r = L[1], s = L[2], t = L[3], l = L[0];
        const double e12 = 4 * l * r, e23 = 4 * r * s * (1 - t), e13 = 4 * l * s, e24 = 4 * r * t * (1 - s),
                     e34 = 4 * s * t * (1 - r), e14 = 4 * l * t;
        expected = {l - (e12 + e13 + e14) / 2, r - (e12 + e23 + e24) / 2, s - (e23 + e13 + e34) / 2,
                    t - (e24 + e34 + e14) / 2, e12, e23, e13, e24, e34, e14};
      }
    }
    ASSERT_EQ(r.c.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(r.c[i], expected[i], 1e-9) << "node " << i + 1;
  }
}

TEST(MasterNodeCoefficients, DistortedElementsReproduceThePoint) {
  // Bricks and quadrilaterals with moved corners: sum 1, and the point comes back.
  std::vector<P3> hex = mapped(kHex, affine);
  hex[0][0] += 0.4, hex[2][1] -= 0.3, hex[6][2] += 0.25;
  const P3 p = {5.2, -0.8, 2.1};
  const Located r = locate_3D(hex, 4, p);
  ASSERT_EQ(r.result, 1);
  EXPECT_NEAR(sum(r.c), 1.0, 1e-12);
  const P3 back = combine(hex, r.c);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-8);

  // A trapezoid in the plane: the closed bilinear formula.
  const std::vector<P3> quad = {{3, 2, 0}, {0, 1.5, 0}, {0.5, 0, 0}, {2.5, -0.5, 0}};
  const Located q = locate_2D(quad, 3, 1.7, 0.8);
  ASSERT_EQ(q.result, 1);
  EXPECT_NEAR(sum(q.c), 1.0, 1e-12);
  const P3 qb = combine(quad, q.c);
  EXPECT_NEAR(qb[0], 1.7, 1e-9);
  EXPECT_NEAR(qb[1], 0.8, 1e-9);

  // Eight nodes with one curved edge: the Newton search in the plane.
  std::vector<P3> quad8 = {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {1, 2.3, 0}, {0, 1, 0}, {1, 0, 0}, {2, 1, 0}};
  const Located q8 = locate_2D(quad8, 3, 1.2, 1.9);
  ASSERT_EQ(q8.result, 1);
  EXPECT_NEAR(sum(q8.c), 1.0, 1e-12);
  const P3 q8b = combine(quad8, q8.c);
  EXPECT_NEAR(q8b[0], 1.2, 1e-8);
  EXPECT_NEAR(q8b[1], 1.9, 1e-8);

  // The same trapezoid tilted into space, as a surface master.
  std::vector<P3> tilted;
  for (const P3& v : quad) tilted.push_back({v[0], v[1], 0.5 * v[0] - 0.2 * v[1]});
  const P3 pt = {1.7, 0.8, 0.5 * 1.7 - 0.2 * 0.8};
  const Located t = locate_3D(tilted, 3, pt);
  ASSERT_EQ(t.result, 1);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(t.c[i], q.c[i], 1e-8);
}

TEST(MasterNodeCoefficients, PointsAtNodesAndOnLines) {
  const std::vector<P3> tri = {{0, 0, 0}, {4, 0, 0}, {1, 3, 0}};
  const Located at3 = locate_2D(tri, 2, 1, 3);
  ASSERT_EQ(at3.result, 1);
  EXPECT_NEAR(at3.c[0], 0.0, 1e-12);
  EXPECT_NEAR(at3.c[1], 0.0, 1e-12);
  EXPECT_NEAR(at3.c[2], 1.0, 1e-12);
  const std::vector<P3> quad = {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}};
  const Located at4 = locate_2D(quad, 0, 2, 0);
  ASSERT_EQ(at4.result, 1);
  EXPECT_NEAR(at4.c[3], 1.0, 1e-12);

  // A line in space whose second node has the smaller coordinate along the long axis.
  const std::vector<P3> line = {{4, 1, 1}, {0, 1, 1}};
  const Located l = locate_3D(line, 1, {3, 1, 1});
  ASSERT_EQ(l.result, 1);
  EXPECT_NEAR(l.c[0], 0.75, 1e-12);
  EXPECT_NEAR(l.c[1], 0.25, 1e-12);
  // Coincident nodes: t = 0.5, found only at the nodes.
  const std::vector<P3> dot = {{1, 1, 1}, {1, 1, 1}};
  EXPECT_EQ(locate_3D(dot, 1, {1, 1, 1}).result, 1);
  EXPECT_NEAR(locate_3D(dot, 1, {1, 1, 1}).c[0], 0.5, 1e-12);
  EXPECT_EQ(locate_3D(dot, 1, {1, 1, 1.1}).result, 0);
}

TEST(MasterNodeCoefficients, TolerancesAndRejection) {
  const std::vector<P3> quad = {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}};
  // Outside the box: no interpolation, the accuracy is the largest excess.
  const Located far = locate_2D(quad, 3, 2.5, 1.0, 1, 1e-3);
  EXPECT_EQ(far.result, 0);
  EXPECT_NEAR(far.accuracy, 0.5, 1e-12);
  const Located far3 = locate_3D(mapped(kHex, affine), 4, {5.0, -1.0, 10.0});
  EXPECT_EQ(far3.result, 0);
  EXPECT_GT(far3.accuracy, 5.0);
  // Just outside an edge, within the tolerance: accepted, extrapolating values summing to 1.
  const Located near = locate_2D(quad, 3, 2.0005, 1.0, 1, 1e-3);
  ASSERT_EQ(near.result, 1);
  EXPECT_NEAR(sum(near.c), 1.0, 1e-12);
  EXPECT_LT(std::min(near.c[1], near.c[2]), 0.0);
  // Beyond the tolerance with rejection: refused; accepted outside without it.
  EXPECT_EQ(locate_2D(quad, 3, 2.01, 1.0, 1, 1e-3).result, 0);
  EXPECT_EQ(locate_2D(quad, 3, 2.01, 1.0, 0, 1e-3).result, 1);
  const Located out3 = locate_3D(mapped(kHex, affine), 4, affine({1.2, 0, 0}), 0);
  EXPECT_EQ(out3.result, 1);
  EXPECT_EQ(locate_3D(mapped(kHex, affine), 4, affine({1.2, 0, 0}), 1).result, 0);
}

TEST(MasterNodeCoefficients, NodeCountsAndShapes) {
  // Shape 0 with four nodes: a bilinear quadrilateral in the plane, a tetrahedron in space.
  const std::vector<P3> four = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const Located tet = locate_3D(four, 0, {0.2, 0.3, 0.1});
  ASSERT_EQ(tet.result, 1);
  EXPECT_NEAR(tet.c[0], 0.4, 1e-9);
  EXPECT_NEAR(tet.c[3], 0.1, 1e-9);
  // An 18-node hexahedron is searched as a 16-node one.
  std::vector<P3> hex18 = mapped(kHex, affine);
  for (int k = 0; k < 10; ++k) hex18.push_back(hex18[k % 8]);
  Nodes nd(hex18);
  RCV coeffs(18);
  int n = 18;
  double accuracy = kUnset;
  ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(nullptr, nullptr, 4, nd.xs, nd.ys, nd.zs, n, b[0], b[1],
                                                            b[2], coeffs, 1, 1e20, 1e-8, accuracy, nullptr);
  EXPECT_EQ(n, 16);
  // A pyramid and a five-node set are not located.
  const std::vector<P3> five = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};
  EXPECT_EQ(locate_3D(five, 12, {0.5, 0.5, 0.2}).result, 0);
  EXPECT_EQ(locate_3D(five, 0, {0.5, 0.5, 0.2}).result, 0);
}

}  // namespace
