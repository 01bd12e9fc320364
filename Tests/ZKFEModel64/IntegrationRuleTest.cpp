// Integration rules: the tabulated points and weights in their stored order, exactness
// on polynomials against the closed-form integrals over the reference domains, product
// and wedge ordering, refused counts, shared scratch objects and the archive form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKArchiveBytes.h"
#include "ZKRaised.h"
#include "ZKSpaceIntegration/ZKSpaceIntegration.h"

namespace {

using zk_test::raised_by;

// A plain copy of a rule's result, which stays valid after the heap that held the matrices is
// gone. Its indices start at 0, while those of the heap objects start at 1.
struct Rule {
  std::vector<std::vector<double>> x;  // point i: natural coordinates
  std::vector<double> w;
};

// Runs a rule the way its users must: preset takes the counts, set makes or finds the two scratch
// objects in the heap and fills them, and the rule's index fields then tell where they are. A
// count without a rule raises in here. With a shared heap the objects stay behind for the caller
// to inspect.
template <int M>
Rule run_rule(std::vector<int> counts, ZKObjectHeap* shared = nullptr) {
  ZKObjectHeap own;
  // Without a shared heap the scratch lives only for this call, which is why the values are copied
  // out below.
  ZKObjectHeap& heap = shared ? *shared : own;
  ZKSpaceIntegration<M> rule;
  // preset gets a bare pointer without a length, so a list such as {3} is padded to {3, 0, 0} to
  // keep reads of up to three counts inside the array.
  counts.resize(3, 0);
  rule.preset_ZKSpaceIntegration(counts.data());
  rule.set_ZKSpaceIntegration(heap);
  RMO* coords = nullptr;
  RCVO* weights = nullptr;
  get_object_ptr(heap, rule.rcoord_index, coords);
  get_object_ptr(heap, rule.weight_factor_index, weights);
  Rule r;
  // The number of points comes from the matrix and not from the counts, so a test can compare it
  // with the number it expects.
  for (int i = 1; i <= coords->rows(); ++i) {
    std::vector<double> p;
    for (int k = 1; k <= coords->columns(); ++k) p.push_back((*coords)(i, k));
    r.x.push_back(p);
    r.w.push_back((*weights)(i));
  }
  return r;
}

using Runner = std::function<Rule(std::vector<int>)>;
// Hides the template argument, so that rules of different classes fit in one table. The arguments
// used below are 1 (Gauss) and 5 (Newton-Cotes) on the interval, 3 and 6 on the square, 4, 7 and
// 14 on the cube, 2, 8 and 12 on the triangle, 9 and 11 on the tetrahedron, and 10 and 13 on the
// wedge.
template <int M>
Runner runner() {
  return [](std::vector<int> c) { return run_rule<M>(c); };
}

// ---- the Gauss-Legendre and Newton-Cotes tables, stored from +1 down to -1 ----

struct IntervalCase {
  // The count n is both the argument of the rule and the length that x and w must have.
  const char* name;
  Runner run;
  int n;
  std::vector<double> x, w;  // the rule's constants (Newton-Cotes weights as fractions)
};
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

// In each row the weights add up to 2, the length of [-1, 1], which is a quick check on a new
// entry: for newton_cotes6, 2 * (19 + 75 + 50) / 144 = 2.
const std::vector<IntervalCase> kIntervalRules = {
    {"gauss1", runner<1>(), 1, {0}, {2}},
    {"gauss2", runner<1>(), 2, {0.577350269189626, -0.577350269189626}, {1, 1}},
    {"gauss3", runner<1>(), 3, {0.774596669241483, 0, -0.774596669241483},
     {0.555555555555556, 0.888888888888889, 0.555555555555556}},
    {"gauss4", runner<1>(), 4, {0.861136311594053, 0.339981043584856, -0.339981043584856, -0.861136311594053},
     {0.347854845137454, 0.652145154862546, 0.652145154862546, 0.347854845137454}},
    {"gauss5", runner<1>(), 5, {0.906179845938664, 0.538469310105683, 0, -0.538469310105683, -0.906179845938664},
     {0.236926885056189, 0.478628670499366, 0.568888888888889, 0.478628670499366, 0.236926885056189}},
    {"gauss6", runner<1>(), 6,
     {0.932469514203152, 0.661209386466265, 0.238619186083197, -0.238619186083197, -0.661209386466265,
      -0.932469514203152},
     {0.17132449237917, 0.360761573048139, 0.467913934572691, 0.467913934572691, 0.360761573048139,
      0.17132449237917}},
    {"newton_cotes2", runner<5>(), 2, {1, -1}, {1, 1}},
    {"newton_cotes3", runner<5>(), 3, {1, 0, -1}, {1.0 / 3, 4.0 / 3, 1.0 / 3}},
    {"newton_cotes4", runner<5>(), 4, {1, 1.0 / 3, -1.0 / 3, -1}, {0.25, 0.75, 0.75, 0.25}},
    {"newton_cotes5", runner<5>(), 5, {1, 0.5, 0, -0.5, -1}, {7.0 / 45, 32.0 / 45, 12.0 / 45, 32.0 / 45, 7.0 / 45}},
    {"newton_cotes6", runner<5>(), 6, {1, 0.6, 0.2, -0.2, -0.6, -1},
     {19.0 / 144, 75.0 / 144, 50.0 / 144, 50.0 / 144, 75.0 / 144, 19.0 / 144}},
    {"newton_cotes7", runner<5>(), 7, {1, 2.0 / 3, 1.0 / 3, 0, -1.0 / 3, -2.0 / 3, -1},
     {41.0 / 420, 216.0 / 420, 27.0 / 420, 272.0 / 420, 27.0 / 420, 216.0 / 420, 41.0 / 420}},
};

class IntervalRules : public ::testing::TestWithParam<IntervalCase> {};
TEST_P(IntervalRules, StoreTheTableInOrder) {
  const IntervalCase& c = GetParam();
  const Rule r = c.run({c.n});
  // This has to be fatal, because the loop indexes the result up to n and would read past a
  // shorter one.
  ASSERT_EQ(r.w.size(), static_cast<size_t>(c.n));
  for (int i = 0; i < c.n; ++i) {
    ASSERT_EQ(r.x[i].size(), 1u);
    // The tolerance is below the last digit of the 15-digit constants, so a changed digit or two
    // exchanged points fail.
    EXPECT_NEAR(r.x[i][0], c.x[i], 1e-15) << "point " << i + 1;
    EXPECT_NEAR(r.w[i], c.w[i], 1e-15) << "weight " << i + 1;
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, IntervalRules, ::testing::ValuesIn(kIntervalRules),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- triangle and tetrahedron tables ----

struct SimplexCase {
  // Rows have three numbers for a triangle and four for a tetrahedron; the test takes the
  // dimension from the row length less the weight.
  const char* name;
  Runner run;
  int n;
  std::vector<std::vector<double>> rows;  // coordinates..., weight
};
void PrintTo(const SimplexCase& c, std::ostream* os) { *os << c.name; }

// The capital value is the third area coordinate of its point, to the digits kept: 1 - 2 *
// 0.1012865073235 gives A7. The three points that permute these coordinates therefore share one
// weight.
const double a7 = 0.1012865073235, A7 = 0.7974269853531, b7 = 0.4701420641051, B7 = 0.0597158717898,
             c7 = 0.3333333333333;
// p13, q13 and t13 add up to 1, so they are the three area coordinates of one point, and their six
// orderings give the six points of equal weight.
const double a13 = 0.0651301029022, A13 = 0.8697397941956, p13 = 0.3128654960049, q13 = 0.0486903154253,
             t13 = 0.6384441885698, b13 = 0.260345966079, B13 = 0.4793080678419, c13 = 0.333333333333;
// These are the 7-point triangle values kept to ten digits, so they must not be replaced by the
// longer a7 and b7: the table test compares to 1e-15.
const double hb = 0.4701420641, hB = 0.0597158717, ha = 0.1012865073, hA = 0.7974269853;
// The four coordinates of a point add up to 1: 3 * 0.1381966 + 0.5854102 = 1.
const double ta = 0.1381966, tb = 0.5854102;

// Weights add up to the area 1/2 or the volume 1/6, also where the centroid's is negative: (-27 +
// 3 * 25) / 96 = 1/2. The uneven last digits matter: the third weight of gauss_triangle3 is 5e-14
// above the other two, which brings the sum to 0.5, and making the three equal would fail the
// comparison.
const std::vector<SimplexCase> kSimplexRules = {
    {"gauss_triangle1", runner<2>(), 1, {{0.3333333333333, 0.3333333333333, 0.5}}},
    {"gauss_triangle3", runner<2>(), 3,
     {{0.1666666666667, 0.1666666666667, 0.16666666666665},
      {0.6666666666667, 0.1666666666667, 0.16666666666665},
      {0.1666666666667, 0.6666666666667, 0.1666666666667}}},
    {"gauss_triangle7", runner<2>(), 7,
     {{a7, a7, 0.0629695902724},
      {A7, a7, 0.0629695902724},
      {a7, A7, 0.0629695902724},
      {b7, B7, 0.06619707639425},
      {b7, b7, 0.06619707639425},
      {B7, b7, 0.06619707639425},
      {c7, c7, 0.11250000000005}}},
    {"gauss_triangle13", runner<2>(), 13,
     {{a13, a13, 0.0266736178044},
      {A13, a13, 0.0266736178044},
      {a13, A13, 0.0266736178044},
      {p13, q13, 0.03855688044515},
      {t13, p13, 0.03855688044515},
      {q13, t13, 0.03855688044515},
      {t13, q13, 0.03855688044515},
      {p13, t13, 0.03855688044515},
      {q13, p13, 0.03855688044515},
      {b13, b13, 0.0878076287166},
      {B13, b13, 0.0878076287166},
      {b13, B13, 0.0878076287166},
      {c13, c13, -0.0747850222339}}},
    {"hammer_triangle1", runner<8>(), 1, {{0.3333333333333, 0.3333333333333, 0.5}}},
    {"hammer_triangle3", runner<8>(), 3, {{0, 0.5, 1.0 / 6}, {0.5, 0.5, 1.0 / 6}, {0.5, 0, 1.0 / 6}}},
    {"hammer_triangle4", runner<8>(), 4,
     {{1.0 / 3, 1.0 / 3, -27.0 / 96}, {0.2, 0.6, 25.0 / 96}, {0.2, 0.2, 25.0 / 96}, {0.6, 0.2, 25.0 / 96}}},
    {"hammer_triangle7", runner<8>(), 7,
     {{1.0 / 3, 1.0 / 3, 0.1125},
      {hb, hB, 0.06619707635},
      {hb, hb, 0.06619707635},
      {hB, hb, 0.06619707635},
      {ha, hA, 0.06296959025},
      {ha, ha, 0.06296959025},
      {hA, ha, 0.06296959025}}},
    {"newton_cotes_triangle1", runner<12>(), 1, {{0.3333333333333, 0.3333333333333, 0.5}}},
    {"newton_cotes_triangle3", runner<12>(), 3, {{0, 0, 1.0 / 6}, {1, 0, 1.0 / 6}, {0, 1, 1.0 / 6}}},
    {"hammer_tetrahedron1", runner<9>(), 1, {{0.25, 0.25, 0.25, 1.0 / 6}}},
    {"hammer_tetrahedron4", runner<9>(), 4,
     {{ta, ta, ta, 1.0 / 24}, {ta, ta, tb, 1.0 / 24}, {tb, ta, ta, 1.0 / 24}, {ta, tb, ta, 1.0 / 24}}},
    {"hammer_tetrahedron5", runner<9>(), 5,
     {{0.25, 0.25, 0.25, -2.0 / 15},
      {1.0 / 6, 1.0 / 6, 1.0 / 6, 3.0 / 40},
      {1.0 / 6, 1.0 / 6, 0.5, 3.0 / 40},
      {0.5, 1.0 / 6, 1.0 / 6, 3.0 / 40},
      {1.0 / 6, 0.5, 1.0 / 6, 3.0 / 40}}},
    {"newton_cotes_tetrahedron1", runner<11>(), 1, {{0.25, 0.25, 0.25, 1.0 / 6}}},
    {"newton_cotes_tetrahedron4", runner<11>(), 4,
     {{0, 0, 0, 1.0 / 24}, {1, 0, 0, 1.0 / 24}, {0, 1, 0, 1.0 / 24}, {0, 0, 1, 1.0 / 24}}},
};

class SimplexRules : public ::testing::TestWithParam<SimplexCase> {};
TEST_P(SimplexRules, StoreTheTableInOrder) {
  const SimplexCase& c = GetParam();
  const Rule r = c.run({c.n});
  ASSERT_EQ(r.w.size(), static_cast<size_t>(c.n));
  for (int i = 0; i < c.n; ++i) {
    const std::vector<double>& row = c.rows[i];
    ASSERT_EQ(r.x[i].size(), row.size() - 1);
    // The bound k + 1 stops before the last entry, which is the weight and is compared on its own
    // below.
    for (size_t k = 0; k + 1 < row.size(); ++k) EXPECT_NEAR(r.x[i][k], row[k], 1e-15) << "point " << i + 1;
    EXPECT_NEAR(r.w[i], row.back(), 1e-15) << "weight " << i + 1;
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, SimplexRules, ::testing::ValuesIn(kSimplexRules),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- exactness: sum of weights and monomials against their closed-form integrals ----

enum Domain { kInterval, kSquare, kCube, kTriangle, kTetrahedron, kWedge };

// Returning double keeps the quotients below from being integer divisions. The arguments stay
// small here, at most 9 for the 13-point triangle, so the values are exact.
double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }
// Odd powers cancel by symmetry; even ones give 2 / (k + 1), so 2 for the constant and 2/3 for the
// square.
double interval_integral(int k) { return k % 2 ? 0.0 : 2.0 / (k + 1); }  // over [-1, 1]

// Integral of r^a s^b t^c over the reference domain (exponents unused by the domain are 0).
double exact_integral(Domain d, int a, int b, int c) {
  switch (d) {
    case kInterval:
      return interval_integral(a);
    case kSquare:
      return interval_integral(a) * interval_integral(b);
    case kCube:
      return interval_integral(a) * interval_integral(b) * interval_integral(c);
    // The triangle has its corners at (0, 0), (1, 0) and (0, 1): exponents 0, 0 give the area 1/2,
    // and r s gives 1 / 4! = 1/24.
    case kTriangle:  // a! b! / (a + b + 2)!
      return factorial(a) * factorial(b) / factorial(a + b + 2);
    case kTetrahedron:  // a! b! c! / (a + b + c + 3)!
      return factorial(a) * factorial(b) * factorial(c) / factorial(a + b + c + 3);
    // The product of the triangle in r, s and the interval [-1, 1] in t, so the volume is 1/2 * 2
    // = 1.
    case kWedge:
      return factorial(a) * factorial(b) / factorial(a + b + 2) * interval_integral(c);
  }
  return 0.0;
}

// The degrees are what the test may demand, not always the most a rule can do. gauss_cube_3x2x4 is
// exact to degrees 5, 3 and 7 in its directions but is tried only to 3 in each, because s and t
// share degree_t.
struct ExactnessCase {
  const char* name;
  Runner run;
  std::vector<int> counts;
  Domain domain;
  // Length, area or volume of the reference domain, which the weights must add up to.
  double measure;
  // Degrees integrated exactly: total degree over the simplex part, per direction over
  // the interval directions (for the wedge: triangle total degree, then t degree).
  int degree, degree_t;
  double tol;  // the precision of the rule's constants
};
void PrintTo(const ExactnessCase& c, std::ostream* os) { *os << c.name; }

// Gauss with n points: degree 2n - 1; closed Newton-Cotes: n - 1, or n for odd n.
const std::vector<ExactnessCase> kExactness = {
    {"gauss1d_1", runner<1>(), {1}, kInterval, 2, 1, 0, 1e-15},
    {"gauss1d_3", runner<1>(), {3}, kInterval, 2, 5, 0, 1e-14},
    {"gauss1d_6", runner<1>(), {6}, kInterval, 2, 11, 0, 1e-14},
    {"newton_cotes1d_2", runner<5>(), {2}, kInterval, 2, 1, 0, 1e-15},
    {"newton_cotes1d_5", runner<5>(), {5}, kInterval, 2, 5, 0, 1e-14},
    {"newton_cotes1d_7", runner<5>(), {7}, kInterval, 2, 7, 0, 1e-14},
    {"gauss_triangle1", runner<2>(), {1}, kTriangle, 0.5, 1, 0, 1e-13},
    {"gauss_triangle3", runner<2>(), {3}, kTriangle, 0.5, 2, 0, 1e-13},
    {"gauss_triangle7", runner<2>(), {7}, kTriangle, 0.5, 5, 0, 1e-12},
    {"gauss_triangle13", runner<2>(), {13}, kTriangle, 0.5, 7, 0, 1e-12},
    {"hammer_triangle3", runner<8>(), {3}, kTriangle, 0.5, 2, 0, 1e-15},
    {"hammer_triangle4", runner<8>(), {4}, kTriangle, 0.5, 3, 0, 1e-15},
    {"hammer_triangle7", runner<8>(), {7}, kTriangle, 0.5, 5, 0, 1e-9},  // ten-digit constants
    {"newton_cotes_triangle3", runner<12>(), {3}, kTriangle, 0.5, 1, 0, 1e-15},
    {"hammer_tetrahedron1", runner<9>(), {1}, kTetrahedron, 1.0 / 6, 1, 0, 1e-15},
    {"hammer_tetrahedron4", runner<9>(), {4}, kTetrahedron, 1.0 / 6, 2, 0, 1e-7},  // seven-digit constants
    {"hammer_tetrahedron5", runner<9>(), {5}, kTetrahedron, 1.0 / 6, 3, 0, 1e-15},
    {"newton_cotes_tetrahedron4", runner<11>(), {4}, kTetrahedron, 1.0 / 6, 1, 0, 1e-15},
    {"gauss_square_2x3", runner<3>(), {2, 3}, kSquare, 4, 3, 5, 1e-14},
    {"gauss_square_6x6", runner<3>(), {6, 6}, kSquare, 4, 11, 11, 1e-13},
    {"newton_cotes_square_3x4", runner<6>(), {3, 4}, kSquare, 4, 3, 3, 1e-14},
    {"gauss_cube_2x2x2", runner<4>(), {2, 2, 2}, kCube, 8, 3, 3, 1e-14},
    {"gauss_cube_3x2x4", runner<4>(), {3, 2, 4}, kCube, 8, 3, 3, 1e-14},
    {"newton_cotes_cube_3x3x3", runner<7>(), {3, 3, 3}, kCube, 8, 3, 3, 1e-14},
    {"gauss_wedge_7x3", runner<10>(), {7, 0, 3}, kWedge, 1, 5, 5, 1e-12},
    {"gauss_wedge_13x2", runner<10>(), {13, 5, 2}, kWedge, 1, 7, 3, 1e-12},
    {"newton_cotes_wedge_3x3", runner<13>(), {3, 0, 3}, kWedge, 1, 1, 3, 1e-14},
};

class RuleExactness : public ::testing::TestWithParam<ExactnessCase> {};
TEST_P(RuleExactness, IntegratesPolynomialsOfItsDegree) {
  const ExactnessCase& c = GetParam();
  const Rule r = c.run(c.counts);
  double sum = 0.0;
  for (double w : r.w) sum += w;
  // The weight sum is the integral of 1, checked first so that a wrong scale of the weights shows
  // apart from misplaced points.
  EXPECT_NEAR(sum, c.measure, c.tol);
  const int dims = static_cast<int>(r.x[0].size());
  // The second exponent follows degree_t where s is a direction of its own (square, cube) and the
  // simplex degree where r and s share one total (triangle, tetrahedron, wedge). On the interval
  // it stays 0.
  const int max_a = c.degree, max_b = dims > 1 ? (c.domain == kSquare || c.domain == kCube ? c.degree_t : c.degree) : 0;
  // In the tetrahedron t belongs to the simplex and takes its degree; in the cube and the wedge it
  // is a separate interval direction.
  const int max_c = dims > 2 ? (c.domain == kTetrahedron ? c.degree : c.degree_t) : 0;
  for (int a = 0; a <= max_a; ++a)
    for (int b = 0; b <= max_b; ++b)
      for (int e = 0; e <= max_c; ++e) {
        // Simplex parts are exact for a total degree, products per direction.
        if ((c.domain == kTriangle || c.domain == kWedge) && a + b > c.degree) continue;
        // For the 5-point tetrahedron rule of degree 3 this keeps r s t and drops r^2 s t, which
        // the rule need not integrate exactly.
        if (c.domain == kTetrahedron && a + b + e > c.degree) continue;
        if (c.domain == kCube && b > c.degree_t) continue;
        double q = 0.0;
        for (size_t i = 0; i < r.w.size(); ++i) {
          // pow(0, 0) is 1, so a point with a zero coordinate still counts fully in monomials that
          // lack that variable.
          double f = std::pow(r.x[i][0], a);
          if (dims > 1) f *= std::pow(r.x[i][1], b);
          if (dims > 2) f *= std::pow(r.x[i][2], e);
          q += r.w[i] * f;
        }
        EXPECT_NEAR(q, exact_integral(c.domain, a, b, e), c.tol) << "r^" << a << " s^" << b << " t^" << e;
      }
}
INSTANTIATE_TEST_SUITE_P(Cases, RuleExactness, ::testing::ValuesIn(kExactness),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the order of product and wedge points ----

const double g2 = 0.577350269189626, g3 = 0.774596669241483;

// Point (i, j) of an n1 x n2 rule is number (i - 1) * n2 + j, each direction running from its
// positive end down. In the 2 x 3 rule, point 4 is thus the first with r = -g2. Code that
// addresses integration points by number depends on this order.
TEST(IntegrationRuleOrder, SquareVariesTheLastDirectionFastest) {
  const Rule r = run_rule<3>({2, 3});
  const std::vector<std::vector<double>> x = {{g2, g3}, {g2, 0}, {g2, -g3}, {-g2, g3}, {-g2, 0}, {-g2, -g3}};
  // Each weight is the product of the two directions' weights; the 2-point rule contributes 1, so
  // the 3-point weights appear unchanged, twice.
  const std::vector<double> w = {0.555555555555556, 0.888888888888889, 0.555555555555556,
                                 0.555555555555556, 0.888888888888889, 0.555555555555556};
  ASSERT_EQ(r.w.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(r.x[i][0], x[i][0], 1e-15);
    EXPECT_NEAR(r.x[i][1], x[i][1], 1e-15);
    EXPECT_NEAR(r.w[i], w[i], 1e-15);
  }
  const Rule q = run_rule<3>({2, 2});
  const std::vector<std::vector<double>> x2 = {{g2, g2}, {g2, -g2}, {-g2, g2}, {-g2, -g2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(q.x[i][0], x2[i][0], 1e-15);
    EXPECT_NEAR(q.x[i][1], x2[i][1], 1e-15);
    // Both factors are stored as exactly 1, so their product is compared without a tolerance.
    EXPECT_EQ(q.w[i], 1.0);
  }
}

TEST(IntegrationRuleOrder, WedgeTakesEachTrianglePointAtEveryLevel) {
  // The middle count plays no part in a wedge, as the triangle points are given by the first count
  // alone: 0 and 99 must give the same 3 * 2 points.
  for (int middle : {0, 99}) {
    const Rule r = run_rule<10>({3, middle, 2});
    ASSERT_EQ(r.w.size(), 6u);
    const double s = 0.1666666666667, l = 0.6666666666667;
    const std::vector<std::vector<double>> x = {{s, s, g2}, {s, s, -g2}, {l, s, g2}, {l, s, -g2}, {s, l, g2}, {s, l, -g2}};
    // Each triangle weight appears twice in a row, once per level, times the level's weight of 1.
    // The last pair has the slightly larger weight of the third triangle point.
    const std::vector<double> w = {0.16666666666665, 0.16666666666665, 0.16666666666665,
                                   0.16666666666665, 0.1666666666667,  0.1666666666667};
    for (int i = 0; i < 6; ++i) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.x[i][k], x[i][k], 1e-15);
      EXPECT_NEAR(r.w[i], w[i], 1e-15);
    }
  }
  EXPECT_EQ(run_rule<13>({3, 99, 2}).w.size(), 6u);
}

// The points are those of the closed rule at -1 and 1, with t = 1 lowered to 0.9. The bottom layer
// stays at -1, r and s still reach 1, and the weights remain 1.
TEST(IntegrationRuleOrder, CappedCubeMovesTheTopLayerTo09) {
  const Rule r = run_rule<14>({2, 2, 2});
  const std::vector<std::vector<double>> x = {{1, 1, 0.9},  {1, 1, -1},  {1, -1, 0.9},  {1, -1, -1},
                                              {-1, 1, 0.9}, {-1, 1, -1}, {-1, -1, 0.9}, {-1, -1, -1}};
  ASSERT_EQ(r.w.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.x[i][k], x[i][k]);
    EXPECT_EQ(r.w[i], 1.0);
  }
  // The loop may run over a member of the returned temporary: binding the range to that member
  // keeps the whole Rule alive until the loop ends.
  for (const auto& p : run_rule<14>({3, 4, 5}).x) EXPECT_LE(p[2], 0.9);
}

// ---- counts without a rule ----

struct RefusedCase {
  const char* name;
  Runner run;
  std::vector<int> counts;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The rows sit next to the tables' limits: Gauss has 1 to 6 points per direction and Newton-Cotes
// 2 to 7. A product must be checked by its factors, since -2 * -3 gives a harmless-looking 6.
// gauss_wedge_2x0x2 is refused for its 2 triangle points, not for the 0 in the middle.
const std::vector<RefusedCase> kRefused = {
    {"gauss1d_0", runner<1>(), {0}},           {"gauss1d_7", runner<1>(), {7}},
    {"newton_cotes1d_1", runner<5>(), {1}},    {"newton_cotes1d_8", runner<5>(), {8}},
    {"gauss_triangle2", runner<2>(), {2}},     {"gauss_triangle4", runner<2>(), {4}},
    {"hammer_triangle5", runner<8>(), {5}},    {"hammer_tetrahedron2", runner<9>(), {2}},
    {"nc_tetrahedron2", runner<11>(), {2}},    {"nc_triangle2", runner<12>(), {2}},
    {"gauss_square_7x7", runner<3>(), {7, 7}}, {"gauss_cube_2x0x2", runner<4>(), {2, 0, 2}},
    {"nc_cube_1x2x2", runner<7>(), {1, 2, 2}}, {"gauss_wedge_2x0x2", runner<10>(), {2, 0, 2}},
    {"gauss_wedge_3x0x7", runner<10>(), {3, 0, 7}}, {"nc_wedge_3x0x1", runner<13>(), {3, 0, 1}},
    {"capped_cube_8x2x2", runner<14>(), {8, 2, 2}}, {"negative_square", runner<3>(), {-2, 3}},
    {"negative_product", runner<3>(), {-2, -3}}, {"negative_gauss1d", runner<1>(), {-4}},
};

class RefusedCounts : public ::testing::TestWithParam<RefusedCase> {};
TEST_P(RefusedCounts, RaiseTheAssertionError) {
  const RefusedCase& c = GetParam();
  const zk_test::Raised r = raised_by([&] { c.run(c.counts); });
  EXPECT_EQ(r.number, 303);
  // The number 303 is shared by all assertion errors; the expression 0 in the text shows that the
  // error comes from an unconditional refusal and not from a failed condition elsewhere.
  EXPECT_NE(r.text.find("Assertion error in expression: 0"), std::string::npos) << r.text;
}
INSTANTIATE_TEST_SUITE_P(Cases, RefusedCounts, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// preset only multiplies and stores, so 7 x 7 returns 49 although no such rule exists; the refusal
// comes later, in set.
TEST(IntegrationRulePreset, ReturnsTheTotalWithoutCheckingCounts) {
  int c[3] = {7, 7, 0};
  ZKSpaceIntegration<3> square;
  EXPECT_EQ(square.preset_ZKSpaceIntegration(c), 49);
  int w[3] = {3, 99, 2};
  ZKSpaceIntegration<10> wedge;
  EXPECT_EQ(wedge.preset_ZKSpaceIntegration(w), 6);
  EXPECT_EQ(wedge.integ_points_per_direction.GetSize(), 3);
  // The unused middle count is stored as given, even though the total 3 * 2 leaves it out.
  EXPECT_EQ(wedge.integ_points_per_direction.GetAtF(2), 99);
  int t[3] = {13, 0, 0};
  ZKSpaceIntegration<2> triangle;
  EXPECT_EQ(triangle.preset_ZKSpaceIntegration(t), 13);
  EXPECT_EQ(triangle.integ_points_per_direction.GetSize(), 2);
  // A triangle's 13 is a total and not a count along a direction, so it shows up in the returned
  // value while the first of the two per-direction entries stays 0.
  EXPECT_EQ(triangle.integ_points_per_direction.GetAtF(1), 0);
}

// The static form writes into the caller's matrix and vector and needs no heap. It gives them the
// rule's size, so the 5 x 5 matrix shrinks to 2 x 1 for two interval points.
TEST(IntegrationRuleStatic, FillsCallerStorageOrFailsWithoutATable) {
  RM x(5, 5);
  RCV w(2);
  ZKSpaceIntegration<1>::set_ZKSpaceIntegration(2, x, w);
  EXPECT_EQ(x.rows(), 2);
  EXPECT_EQ(x.columns(), 1);
  EXPECT_NEAR(x(1, 1), 0.577350269189626, 1e-15);
  EXPECT_EQ(w(2), 1.0);
  ZKSpaceIntegration<12>::set_ZKSpaceIntegration(3, x, w);
  EXPECT_EQ(x.columns(), 2);
  EXPECT_EQ(x(2, 1), 1.0);
  EXPECT_EQ(raised_by([&] { ZKSpaceIntegration<3>::set_ZKSpaceIntegration(4, x, w); }).number, 303);
  // A single tetrahedron point is a valid count through the heap, as hammer_tetrahedron1 shows,
  // but this form raises for that class.
  EXPECT_EQ(raised_by([&] { ZKSpaceIntegration<9>::set_ZKSpaceIntegration(1, x, w); }).number, 303);
}

// ---- scratch objects, copies and the archive ----

TEST(IntegrationRuleHeap, TwoRulesShareTheNamedObjects) {
  ZKObjectHeap heap;
  run_rule<3>({2, 2}, &heap);
  ASSERT_EQ(heap.GetSize(), 2);
  const Rule cube = run_rule<4>({3, 3, 3}, &heap);
  EXPECT_EQ(heap.GetSize(), 2);  // found again by name, resized in place
  RMO* coords = nullptr;
  get_object_ptr(heap, 1, coords);
  // The 2 x 2 rule left a 4 x 2 matrix; the cube needs 27 x 3. A pointer or index kept from the
  // first rule would therefore now lead to the second rule's values.
  EXPECT_EQ(coords->rows(), 27);
  EXPECT_EQ(coords->columns(), 3);
  EXPECT_EQ(cube.w.size(), 27u);
}

// The total -1 * 2 * 2 = -4 reaches the sizing of the scratch before the count is refused, so the
// matrix is already at position 1 when the error arrives. The shared heap outlives the error and
// lets the test look at it.
TEST(IntegrationRuleHeap, NegativeCountSizesNothingNegative) {
  ZKObjectHeap heap;
  EXPECT_EQ(raised_by([&] { run_rule<4>({-1, 2, 2}, &heap); }).number, 303);
  RMO* coords = nullptr;
  get_object_ptr(heap, 1, coords);
  EXPECT_GE(coords->rows(), 0);
}

// set runs before the copies so that the index fields hold real positions, 1 and 2 in a fresh
// heap. A copy takes these positions and not the matrices, so it is of use only with the same
// heap.
TEST(IntegrationRuleCopy, CopiesEveryField) {
  ZKObjectHeap heap;
  ZKSpaceIntegration<4> rule;
  int c[3] = {2, 3, 2};
  rule.preset_ZKSpaceIntegration(c);
  rule.set_ZKSpaceIntegration(heap);
  ZKSpaceIntegration<4> copy(rule);
  ZKSpaceIntegration<4> assigned;
  assigned = rule;
  for (const ZKSpaceIntegration<4>* r : {&copy, &assigned}) {
    EXPECT_EQ(r->number_of_integ_points, 12);
    EXPECT_EQ(r->space_dimension, 3);
    EXPECT_EQ(r->rcoord_index, 1);
    EXPECT_EQ(r->weight_factor_index, 2);
    EXPECT_EQ(r->integ_points_per_direction, rule.integ_points_per_direction);
  }
}

// The indices 4 and 7 are set by hand to make all four leading integers differ (6, 2, 4, 7); an
// exchange of two fields in the stored form would then be noticed.
TEST(IntegrationRuleArchive, StoresFourIntegersThenTheCounts) {
  ZKSpaceIntegration<3> rule;
  int c[3] = {2, 3, 0};
  rule.preset_ZKSpaceIntegration(c);
  rule.rcoord_index = 4;
  rule.weight_factor_index = 7;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { rule.Serialize(ar); });
  const zk_test::Bytes head = zk_test::cat({zk_test::u32(6), zk_test::u32(2), zk_test::u32(4), zk_test::u32(7)});
  // Guards the slice below, which would run past the end if fewer bytes than the four integers had
  // been stored. The counts that follow are checked only through the round trip, not byte by byte.
  ASSERT_GT(bytes.size(), head.size());
  EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + head.size()), head);
  ZKSpaceIntegration<3> loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.number_of_integ_points, 6);
  EXPECT_EQ(loaded.rcoord_index, 4);
  EXPECT_EQ(loaded.weight_factor_index, 7);
  EXPECT_EQ(loaded.integ_points_per_direction, rule.integ_points_per_direction);
}

}  // namespace
