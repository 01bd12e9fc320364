// Control points and the control-polygon algorithms of the mesher: blending, knot
// insertion and refinement, cutting, extraction, point evaluation and degree elevation
// must all leave the rational curve (and its mesh-size field) unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "VmeshRaised.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;
using zk_test::vmesh_raised;

// A polygon owning its records, with its clamped knot vector.
struct Polygon {
  // The degree p, the knots U and the points belong together: a complete curve has p + 1 more
  // knots than points, so the cubic with 7 points carries 11 knots.
  int p = 0;
  std::vector<double> U;
  std::vector<vmesh_ctrl_point_rec> points;
  std::vector<vmesh_ctrl_point_rec*> refs;

  // refs holds the addresses of the elements of points, in order, because the tested functions
  // take arrays of record pointers. The addresses stay good when a Polygon is moved or points
  // shrinks, but growing points or copying the Polygon would leave refs pointing at other storage.
  Polygon(int degree, std::vector<double> knots, int count) : p(degree), U(std::move(knots)), points(count) {
    for (auto& q : points) refs.push_back(&q);
  }
  // Counts the allocated records, which is the number of control points unless a test spaces its
  // points by a stride or has not yet trimmed an oversized buffer.
  int n() const { return static_cast<int>(points.size()); }
  int m() const { return static_cast<int>(U.size()); }
};

// x, y, z and the mesh size of the rational curve at u.
std::vector<double> evaluate(const Polygon& P, double u) {
  // In span k only the basis functions of points k - p to k can differ from zero, so p + 1 terms
  // give the whole sum. U must have its final length here, since the span search gets m().
  const int k = vmesh_find_knot_span(P.p, P.m(), P.U.data(), u);
  // Room for p + 1 values, so the degree may go up to 15; the tests reach 6.
  double N[16];
  vmesh_get_basis_functions(P.p, k, P.U.data(), u, N);
  double x = 0, y = 0, z = 0, s = 0, w = 0;
  for (int i = 0; i <= P.p; ++i) {
    // The mesh size is summed with the same weighted factors as the coordinates and divided by the
    // same w, which makes it a fourth coordinate of the rational curve.
    const vmesh_ctrl_point_rec& q = P.points[k - P.p + i];
    const double f = N[i] * q.weight;
    x += f * q.x, y += f * q.y, z += f * q.z, s += f * q.size, w += f;
  }
  return {x / w, y / w, z / w, s / w};
}

// A random rational cubic over the knots, points in [-5, 5]^3, weights in [0.5, 2].
Polygon random_cubic(std::mt19937& rng) {
  // The inner knots are 0.3 once and 0.6 twice, so the tests meet a simple and a double knot; 7
  // points and degree 3 need 11 knots.
  Polygon P(3, {0, 0, 0, 0, 0.3, 0.6, 0.6, 1, 1, 1, 1}, 7);
  // Weights stay positive, so the denominator w in evaluate cannot vanish.
  std::uniform_real_distribution<double> c(-5, 5), w(0.5, 2), s(0.1, 1);
  for (auto& q : P.points) q.x = c(rng), q.y = c(rng), q.z = c(rng), q.weight = w(rng), q.size = float(s(rng));
  return P;
}

// The curve Q over [a, b] of P's parameter equals P there (relative to the curve's size).
void expect_same_curve(const Polygon& P, const Polygon& Q, double a, double b, std::mt19937& rng) {
  // The fraction v is mapped linearly into both ranges. For a portion cut to [0.3, 1], v = 0.5
  // gives 0.65 on either curve, so a portion that bent its parameter would fail even if its shape
  // were right.
  std::uniform_real_distribution<double> t(0, 1);
  for (int i = 0; i < 50; ++i) {
    const double v = t(rng);
    const double qa = Q.U.front(), qb = Q.U.back();
    const auto x = evaluate(P, a + v * (b - a)), y = evaluate(Q, qa + v * (qb - qa));
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], y[j], 1e-12 * 5) << v;
    EXPECT_NEAR(x[3], y[3], 1e-6) << v;  // sizes are single precision
  }
}

// Fills M with the multiplicity of each distinct knot and returns the index of the last one. For
// the random cubic M begins 4, 1, 2, 4 and the result is 3, which is also the number of nonempty
// spans. M gets one slot per knot, the most that distinct values can need.
int16_t multiplicities(const std::vector<double>& U, std::vector<int16_t>& M) {
  M.assign(U.size(), 0);
  return static_cast<int16_t>(vmesh_get_knot_multiplicity(static_cast<int>(U.size()), U.data(), M.data()) - 1);
}

// Compares exactly. This works because a tested parameter is either the same literal as the knot
// or a value that the algorithm has to store unaltered.
int multiplicity_of(const Polygon& P, double u) { return static_cast<int>(std::count(P.U.begin(), P.U.end(), u)); }

TEST(VmeshCtrlPoint, HomogeneousBlendOfWeightsAndSizes) {
  vmesh_ctrl_point_rec A, B, T;
  A.x = 0, A.size = 1.0f;
  B.x = 4, B.y = 8, B.size = 3.0f;
  // The factors act on homogeneous coordinates: the weight is 0.5 * 1 + 0.5 * 1 = 1 and x is (0.5
  // * 0 + 0.5 * 4) / 1 = 2.
  vmesh_blend_ctrl_points(&T, &A, &B, 0.5, 0.5);
  EXPECT_DOUBLE_EQ(T.x, 2.0);
  EXPECT_DOUBLE_EQ(T.y, 4.0);
  EXPECT_DOUBLE_EQ(T.weight, 1.0);
  EXPECT_FLOAT_EQ(T.size, 2.0f);
  // Weights 1 and 3: three quarters of the way to the heavier point, weight 2.
  B.weight = 3.0;
  // The target is also the first operand, so the blend has to work in place. The weight becomes
  // 0.5 + 1.5 = 2, x is 1.5 * 4 / 2 = 3 and the size is (0.5 * 1 + 1.5 * 3) / 2 = 2.5.
  vmesh_blend_ctrl_points(&A, &A, &B, 0.5, 0.5);
  EXPECT_DOUBLE_EQ(A.x, 3.0);
  EXPECT_DOUBLE_EQ(A.y, 6.0);
  EXPECT_DOUBLE_EQ(A.weight, 2.0);
  EXPECT_FLOAT_EQ(A.size, 2.5f);
}

TEST(VmeshCtrlPoint, CreationCopyAndClearKeepTheVertexTie) {
  vmesh_ctrl_point_rec* p = vmesh_create_ctrl_point();
  EXPECT_EQ(p->weight, 1.0);
  EXPECT_EQ(p->vertex, nullptr);
  EXPECT_EQ(p->size, 0.0f);
  vmesh_vertex_rec v;
  vmesh_ctrl_point_rec source;
  source.x = 1, source.weight = 2, source.size = 3, source.vertex = &v;
  // The copy takes position, weight and size but not the source's vertex, so p stays untied
  // although the source points to v.
  vmesh_copy_ctrl_point(p, &source);
  EXPECT_EQ(p->x, 1.0);
  EXPECT_EQ(p->weight, 2.0);
  EXPECT_EQ(p->size, 3.0f);
  EXPECT_EQ(p->vertex, nullptr);
  p->vertex = &v;
  // Clearing sets the weight to 0, unlike the 1 of a newly created point, and leaves the tie to
  // the vertex in place.
  vmesh_clear_ctrl_point(p);
  EXPECT_EQ(p->weight, 0.0);
  EXPECT_EQ(p->vertex, &v);
  vmesh_destroy_ctrl_point(p);
}

TEST(VmeshCtrlPoint, GatherTakesReferencesByStrideAndInReverse) {
  vmesh_ctrl_point_rec a, b, c;
  vmesh_ctrl_point_rec* net[6] = {&a, nullptr, &b, nullptr, &c, nullptr};
  vmesh_ctrl_point_rec* row[3];
  // Three references are read at stride 2 and stored at stride 1, last one first: slots 4, 2 and 0
  // of the net land in row 0, 1 and 2. The null slots between them must not be picked up.
  EXPECT_EQ(vmesh_gather_ctrl_point_refs(row, net, 3, 1, 2, 1), 3);
  EXPECT_EQ(row[0], &c);
  EXPECT_EQ(row[2], &a);
}

// Knot insertion at random parameters, once up to p - s times, leaves the curve and its
// size field unchanged.
TEST(VmeshCtrlPolygon, KnotInsertionLeavesTheCurveUnchanged) {
  // A fixed seed makes every run draw the same curves and parameters, so a failure can be
  // repeated.
  std::mt19937 rng(20261228);
  std::uniform_real_distribution<double> t(0, 1);
  for (int trial = 0; trial < 20; ++trial) {
    Polygon P = random_cubic(rng);
    // The first two trials hit knots: 0.6 has s = 2 and leaves room for one insertion, 0.3 has s =
    // 1 and leaves room for two. A parameter between knots has s = 0 and allows three.
    const double u = trial == 0 ? 0.6 : trial == 1 ? 0.3 : t(rng);  // on knots too
    const int s = multiplicity_of(P, u);
    const int k = vmesh_find_knot_span(3, P.m(), P.U.data(), u);
    for (int r = 1; r <= 3 - s; ++r) {
      // Each insertion adds one knot and one point, so Q is sized exactly and can be evaluated
      // without trimming.
      Polygon Q(3, std::vector<double>(P.m() + r), P.n() + r);
      ASSERT_EQ(vmesh_insert_ctrl_polygon_knot(P.refs.data(), Q.refs.data(), 3, P.n(), u, k, s, r, P.U.data(),
                                               Q.U.data()),
                P.n() + r);
      EXPECT_EQ(multiplicity_of(Q, u), s + r);
      EXPECT_TRUE(std::is_sorted(Q.U.begin(), Q.U.end()));
      expect_same_curve(P, Q, 0, 1, rng);
    }
  }
}

TEST(VmeshCtrlPolygon, KnotRefinementLeavesTheCurveUnchanged) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> t(0, 1);
  for (int trial = 0; trial < 20; ++trial) {
    Polygon P = random_cubic(rng);
    // The value 0.3 is already a knot, so the refinement also has to raise an existing
    // multiplicity, not just add new values.
    std::vector<double> X = {t(rng), t(rng), t(rng), 0.3};
    if (trial % 2 == 0) X.push_back(X[0]);  // a repeated value
    // The new knots are passed in ascending order, with a repeated value in adjacent places.
    std::sort(X.begin(), X.end());
    const int r = static_cast<int>(X.size());
    Polygon Q(3, std::vector<double>(P.m() + r), P.n() + r);
    ASSERT_EQ(vmesh_refine_ctrl_polygon_knots(P.refs.data(), Q.refs.data(), 3, P.n(), r, X.data(), P.U.data(),
                                              Q.U.data()),
              P.n() + r);
    EXPECT_TRUE(std::is_sorted(Q.U.begin(), Q.U.end()));
    for (double x : X) EXPECT_GE(multiplicity_of(Q, x), 1);
    expect_same_curve(P, Q, 0, 1, rng);
  }
}

// Cut portions evaluate as the parent over their share of the parameter range.
TEST(VmeshCtrlPolygon, StartAndEndPortionsAndExtractedPortionsFollowTheParent) {
  std::mt19937 rng(11);
  // Random cuts stay off 0 and 1, where a portion would be empty or the whole curve; the next test
  // takes those cases.
  std::uniform_real_distribution<double> t(0.01, 0.99);
  for (int trial = 0; trial < 20; ++trial) {
    Polygon P = random_cubic(rng);
    std::vector<int16_t> M;
    const int last = multiplicities(P.U, M);
    // The first trial cuts on the existing knots 0.3 and 0.6, which need fewer insertions than a
    // cut inside a span.
    double u0 = trial == 0 ? 0.3 : t(rng), u1 = trial == 0 ? 0.6 : t(rng);
    if (u0 > u1) std::swap(u0, u1);
    const int k0 = vmesh_find_knot_span(3, P.m(), P.U.data(), u0), s0 = multiplicity_of(P, u0);
    const int k1 = vmesh_find_knot_span(3, P.m(), P.U.data(), u1), s1 = multiplicity_of(P, u1);
    std::vector<int16_t> M2(32);
    // The size of a portion is known only after the cut, so the buffers start with 32 entries and
    // are trimmed by the returned point count.
    Polygon A(3, std::vector<double>(32), 32);
    const int na = vmesh_split_ctrl_polygon_start(P.refs.data(), A.refs.data(), 3, 1, 1, P.n(), u1, k1, s1,
                                                  P.U.data(), A.U.data(), M.data(), M2.data());
    // A cubic needs na + 4 knots. A cut at 0.5 leaves 0 four times, 0.3 once and 0.5 four times: 9
    // knots and 5 points. Trimming must come before back() and the evaluation, which rely on the
    // true lengths.
    A.points.resize(na), A.U.resize(na + 4);
    EXPECT_EQ(A.U.back(), u1);
    expect_same_curve(P, A, 0, u1, rng);
    // The multiplicities written to M2 must add up to the knot count. This is checked before the
    // next cut overwrites M2.
    EXPECT_EQ(vmesh_sum_knot_multiplicity(vmesh_count_distinct_knots(na + 4, M2.data()) - 1, M2.data()), na + 4);
    Polygon B(3, std::vector<double>(32), 32);
    const int nb = vmesh_split_ctrl_polygon_end(P.refs.data(), B.refs.data(), 3, 1, 1, P.n(), u0, k0, s0,
                                                P.U.data(), B.U.data(), M.data(), M2.data());
    B.points.resize(nb), B.U.resize(nb + 4);
    EXPECT_EQ(B.U.front(), u0);
    // The cut parameter becomes the first knot with multiplicity p + 1 = 4, so the portion starts
    // on its first control point.
    EXPECT_EQ(M2[0], 4);
    expect_same_curve(P, B, u0, 1, rng);
    Polygon C(3, std::vector<double>(32), 32);
    // The extraction cuts at both ends in one call; the two closing flags ask for these cuts, and
    // both are 0 where the whole polygon is merely copied.
    const int nc = vmesh_extract_ctrl_polygon(P.refs.data(), C.refs.data(), 3, 1, 1, last, P.n(), u0, u1, k0, k1,
                                              s0, s1, P.U.data(), C.U.data(), M.data(), M2.data(), 1, 1);
    C.points.resize(nc), C.U.resize(nc + 4);
    EXPECT_EQ(C.U.front(), u0);
    EXPECT_EQ(C.U.back(), u1);
    expect_same_curve(P, C, u0, u1, rng);
  }
}

TEST(VmeshCtrlPolygon, CutsAtTheEndsOfTheRange) {
  std::mt19937 rng(3);
  Polygon P = random_cubic(rng);
  std::vector<int16_t> M;
  const int last = multiplicities(P.U, M);
  std::vector<int16_t> M2(32);
  Polygon Q(3, std::vector<double>(32), 32);
  const int n = P.n();
  // The parameter 1 belongs to the last nonempty span, 6, from U[6] = 0.6 to U[7] = 1, not to the
  // end of the knot vector.
  const int k_end = vmesh_find_knot_span(3, P.m(), P.U.data(), 1.0);
  // Start portion at the first knot, end portion at the last: nothing.
  EXPECT_EQ(vmesh_split_ctrl_polygon_start(P.refs.data(), Q.refs.data(), 3, 1, 1, n, 0.0, 3, 4, P.U.data(),
                                           Q.U.data(), M.data(), M2.data()),
            0);
  EXPECT_EQ(vmesh_split_ctrl_polygon_end(P.refs.data(), Q.refs.data(), 3, 1, 1, n, 1.0, k_end, 4, P.U.data(),
                                         Q.U.data(), M.data(), M2.data()),
            0);
  // Start portion at the last knot, end portion at the first: the whole polygon.
  EXPECT_EQ(vmesh_split_ctrl_polygon_start(P.refs.data(), Q.refs.data(), 3, 1, 1, n, 1.0, k_end, 4, P.U.data(),
                                           Q.U.data(), M.data(), M2.data()),
            n);
  EXPECT_EQ(Q.points[n - 1].x, P.points[n - 1].x);
  EXPECT_EQ(vmesh_split_ctrl_polygon_end(P.refs.data(), Q.refs.data(), 3, 1, 1, n, 0.0, 3, 4, P.U.data(), Q.U.data(),
                                         M.data(), M2.data()),
            n);
  // Without cuts the extraction copies knots, multiplicities and points.
  Polygon C(3, std::vector<double>(32), 32);
  EXPECT_EQ(vmesh_extract_ctrl_polygon(P.refs.data(), C.refs.data(), 3, 1, 1, last, n, 0.0, 1.0, 3, k_end, 4, 4,
                                       P.U.data(), C.U.data(), M.data(), M2.data(), 0, 0),
            n);
  for (int i = 0; i < P.m(); ++i) EXPECT_EQ(C.U[i], P.U[i]);
  for (int i = 0; i <= last; ++i) EXPECT_EQ(M2[i], M[i]);
  EXPECT_EQ(C.points[2].y, P.points[2].y);
}

TEST(VmeshCtrlPolygon, PointAtAParameterIsTheCurvePoint) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> t(0, 1);
  Polygon P = random_cubic(rng);
  vmesh_ctrl_point_rec point;
  for (int i = 0; i < 20; ++i) {
    // The first parameter is the double knot, where a single further insertion brings the
    // multiplicity up to the degree; random ones need three.
    const double u = i == 0 ? 0.6 : t(rng);
    const int k = vmesh_find_knot_span(3, P.m(), P.U.data(), u);
    vmesh_split_ctrl_polygon_point(P.refs.data(), &point, 3, 1, P.n(), u, k, multiplicity_of(P, u), P.U.data());
    const auto x = evaluate(P, u);
    EXPECT_NEAR(point.x, x[0], 1e-12);
    EXPECT_NEAR(point.y, x[1], 1e-12);
    EXPECT_NEAR(point.z, x[2], 1e-12);
  }
  // At the ends the multiplicity is 4, above the degree, so no insertion is possible and the end
  // point itself is expected, hence the exact comparison. The last span is passed as 6.
  vmesh_split_ctrl_polygon_point(P.refs.data(), &point, 3, 1, P.n(), 0.0, 3, 4, P.U.data());
  EXPECT_EQ(point.x, P.points[0].x);
  vmesh_split_ctrl_polygon_point(P.refs.data(), &point, 3, 1, P.n(), 1.0, 6, 4, P.U.data());
  EXPECT_EQ(point.x, P.points[6].x);
}

// An inner knot of multiplicity p + 1 is no place to cut or evaluate by insertion.
TEST(VmeshCtrlPolygon, InnerKnotAboveTheDegreeIsAnUnexpectedSituation) {
  // With degree 1 the double knot 0.5 separates the curve into two independent segments, so it has
  // no single point at 0.5. The multiplicity 2 passed below exceeds the degree, and all three
  // calls must raise 3864.
  Polygon P(1, {0, 0, 0.5, 0.5, 1, 1}, 4);
  std::vector<int16_t> M = {2, 2, 2}, M2(8);
  Polygon Q(1, std::vector<double>(8), 8);
  vmesh_ctrl_point_rec point;
  const int k = vmesh_find_knot_span(1, 6, P.U.data(), 0.5);
  EXPECT_EQ(vmesh_raised([&] {
              vmesh_split_ctrl_polygon_point(P.refs.data(), &point, 1, 1, 4, 0.5, k, 2, P.U.data());
            }).number,
            3864);
  EXPECT_EQ(vmesh_raised([&] {
              vmesh_split_ctrl_polygon_start(P.refs.data(), Q.refs.data(), 1, 1, 1, 4, 0.5, k, 2, P.U.data(),
                                             Q.U.data(), M.data(), M2.data());
            }).number,
            3864);
  EXPECT_EQ(vmesh_raised([&] {
              vmesh_split_ctrl_polygon_end(P.refs.data(), Q.refs.data(), 1, 1, 1, 4, 0.5, k, 2, P.U.data(),
                                           Q.U.data(), M.data(), M2.data());
            }).number,
            3864);
}

TEST(VmeshCtrlPolygon, DegreeElevationOfALineSegmentPutsTheMiddlePointHalfway) {
  Polygon P(1, {0, 0, 1, 1}, 2);
  P.points[0].x = 1, P.points[0].y = 2;
  P.points[1].x = 3, P.points[1].y = 6;
  Polygon Q(2, std::vector<double>(6), 3);
  // The result is the highest point index, 2 for three points, whereas knot insertion and
  // refinement return the number of points.
  EXPECT_EQ(vmesh_elevate_ctrl_polygon_degree(P.refs.data(), Q.refs.data(), 1, 2, 1, 1, 4, P.U.data(), Q.U.data()), 2);
  EXPECT_DOUBLE_EQ(Q.points[1].x, 2.0);
  EXPECT_DOUBLE_EQ(Q.points[1].y, 4.0);
  EXPECT_DOUBLE_EQ(Q.points[1].weight, 1.0);
  const double expected[] = {0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Q.U[i], expected[i]);
}

// Raising a rational cubic with inner knots to degrees 4 to 6: the same curve, the knot
// vector of the knot-vector elevation and one more point per span and degree.
TEST(VmeshCtrlPolygon, DegreeElevationLeavesTheCurveUnchanged) {
  std::mt19937 rng(13);
  for (int ph = 4; ph <= 6; ++ph) {
    Polygon P = random_cubic(rng);
    std::vector<int16_t> M;
    const int s = multiplicities(P.U, M);
    const int t = ph - 3;
    // Each of the s = 3 spans gains t points: degree 4 gives 7 + 3 = 10 points and 15 knots,
    // degree 6 gives 16 points and 23 knots.
    const int count = P.n() + t * s;
    Polygon Q(ph, std::vector<double>(count + ph + 1), count);
    EXPECT_EQ(vmesh_elevate_ctrl_polygon_degree(P.refs.data(), Q.refs.data(), 3, ph, 1, 1, P.m(), P.U.data(),
                                                Q.U.data()),
              count - 1);
    std::vector<double> V(count + ph + 1);
    // The expected knots come from the separate knot-vector routine, which works from the
    // multiplicities. The two results must agree exactly.
    vmesh_elevate_knot_vector(3, ph, s, M.data(), P.U.data(), V.data());
    for (size_t i = 0; i < V.size(); ++i) EXPECT_EQ(Q.U[i], V[i]) << i;
    expect_same_curve(P, Q, 0, 1, rng);
  }
}

// Strides address a column of a net; the elevated polygon goes into every other slot.
TEST(VmeshCtrlPolygon, StridedElevationReadsAndWritesByStride) {
  // The points sit in slots 0, 2 and 4, so n() is 6 here and does not match the knot vector; this
  // polygon cannot go through evaluate.
  Polygon P(2, {0, 0, 0, 1, 1, 1}, 6);  // three used points at stride 2
  P.points[0].x = 0, P.points[2].x = 1, P.points[2].y = 2, P.points[4].x = 2;
  Polygon Q(3, std::vector<double>(8), 8);
  ASSERT_EQ(vmesh_elevate_ctrl_polygon_degree(P.refs.data(), Q.refs.data(), 2, 3, 2, 2, 6, P.U.data(), Q.U.data()), 3);
  // Quadratic (0,0), (1,2), (2,0) as a cubic: (0,0), (2/3, 4/3), (4/3, 4/3), (2,0).
  EXPECT_NEAR(Q.points[2].x, 2.0 / 3, 1e-15);
  // Elevation from degree 2 to 3 gives the second point as a third of the first plus two thirds of
  // the middle one: y = 2/3 * 2. The next point mirrors this with the last.
  EXPECT_NEAR(Q.points[2].y, 4.0 / 3, 1e-15);
  EXPECT_NEAR(Q.points[4].x, 4.0 / 3, 1e-15);
  EXPECT_NEAR(Q.points[6].x, 2.0, 1e-15);
}

}  // namespace
