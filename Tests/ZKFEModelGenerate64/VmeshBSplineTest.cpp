// B-spline basis functions and knot-vector utilities of the mesher.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bspline.h"

namespace {

// Quadratic Bezier knots: the basis is Bernstein's, B = ((1-u)^2, 2u(1-u), u^2).
const double kBezier2[] = {0, 0, 0, 1, 1, 1};

// Values and both derivatives are checked against the closed formulas. For u = 0.25 they give
// 0.75^2 = 0.5625, 2 * 0.25 * 0.75 = 0.375 and 0.25^2 = 0.0625. The values come from two
// functions, the plain one and the one with derivatives, and each must match.
TEST(VmeshBasis, QuadraticBernsteinValuesAndDerivatives) {
  struct Case {
    double u;
    double N[3], D1[3], D2[3];
  };
  // By hand: B' = 2(-(1-u), 1-2u, u), B'' = (2, -4, 2).
  const Case cases[] = {
      {0.25, {0.5625, 0.375, 0.0625}, {-1.5, 1.0, 0.5}, {2, -4, 2}},
      {0.5, {0.25, 0.5, 0.25}, {-1.0, 0.0, 1.0}, {2, -4, 2}},
      {1.0, {0, 0, 1}, {0, -2, 2}, {2, -4, 2}},
  };
  for (const Case& c : cases) {
    // Degree 2 and 6 knots have one span that isn't empty, from knot 2 to knot 3. The end u = 1
    // belongs to it too, so the search must not run on to a later knot.
    const int k = vmesh_find_knot_span(2, 6, kBezier2, c.u);
    EXPECT_EQ(k, 2);
    double N[16], D1[16], D2[16], V[16];
    vmesh_get_basis_functions(2, k, kBezier2, c.u, V);
    vmesh_get_basis_functions_2nd_derivative(2, k, kBezier2, c.u, N, D1, D2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(V[i], c.N[i], 1e-15) << c.u;
      EXPECT_NEAR(N[i], c.N[i], 1e-15) << c.u;
      EXPECT_NEAR(D1[i], c.D1[i], 1e-14) << c.u;
      EXPECT_NEAR(D2[i], c.D2[i], 1e-13) << c.u;
    }
  }
}

TEST(VmeshBasis, DegreeZeroAndOneHaveZeroHigherDerivatives) {
  const double U0[] = {0, 0.5, 1};
  // The 7s are marks: the zeros expected below must have been written by the call and not merely
  // left over.
  double N[16], D1[16] = {7}, D2[16] = {7, 7};
  // u = 0.7 lies in span 1, from 0.5 to 1, where the one function of degree 0 is constant.
  vmesh_get_basis_functions_2nd_derivative(0, 1, U0, 0.7, N, D1, D2);
  EXPECT_EQ(N[0], 1.0);
  EXPECT_EQ(D1[0], 0.0);
  EXPECT_EQ(D2[0], 0.0);
  const double U1[] = {0, 0, 1, 1};
  vmesh_get_basis_functions_2nd_derivative(1, 1, U1, 0.25, N, D1, D2);
  // On a single linear span the functions are 1 - u and u, with slopes -1 and 1 and no second
  // derivative.
  EXPECT_DOUBLE_EQ(N[0], 0.75);
  EXPECT_DOUBLE_EQ(D1[0], -1.0);
  EXPECT_DOUBLE_EQ(D1[1], 1.0);
  EXPECT_EQ(D2[0], 0.0);
  EXPECT_EQ(D2[1], 0.0);
}

// The derivatives of a cubic with an inner double knot agree with central differences
// of the values, and the values sum to one.
TEST(VmeshBasis, CubicDerivativesMatchDifferences) {
  const double U[] = {0, 0, 0, 0, 0.3, 0.6, 0.6, 1, 1, 1, 1};
  const int m = 11;
  // Every u is at least 0.01 away from a knot, so u + h and u - h stay in the same span. The calls
  // below can therefore use the same k, and both differences are taken on one polynomial piece.
  for (double u : {0.05, 0.31, 0.45, 0.61, 0.99}) {
    const int k = vmesh_find_knot_span(3, m, U, u);
    double N[16], D1[16], D2[16], Np[16], Nm[16], D1p[16], D1m[16];
    vmesh_get_basis_functions_2nd_derivative(3, k, U, u, N, D1, D2);
    const double h = 1e-6;
    vmesh_get_basis_functions_1st_derivative(3, k, U, u + h, Np, D1p);
    vmesh_get_basis_functions_1st_derivative(3, k, U, u - h, Nm, D1m);
    double sum = 0.0;
    for (int i = 0; i <= 3; ++i) {
      sum += N[i];
      EXPECT_NEAR(D1[i], (Np[i] - Nm[i]) / (2 * h), 1e-6) << u;
      // The second derivative is compared with differences of the first derivatives, not with
      // second differences of the values, which would lose far more digits at this h.
      EXPECT_NEAR(D2[i], (D1p[i] - D1m[i]) / (2 * h), 1e-4) << u;
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
}

TEST(VmeshKnotSpan, RightAndLeftSpansOfAClampedVector) {
  const double U[] = {0, 0, 0, 0.5, 1, 1, 1};  // p = 2, n = 4
  struct Case {
    double u;
    int right, left;
  };
  // The two searches differ at the inner knot alone: 0.5 belongs to span 3 on its right and to
  // span 2 on its left. At the ends neither leaves the curve: 0 gives 2 on both sides and 1 gives
  // 3.
  const Case cases[] = {{0.0, 2, 2}, {0.25, 2, 2}, {0.5, 3, 2}, {0.75, 3, 3}, {1.0, 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(vmesh_find_knot_span(2, 7, U, c.u), c.right) << c.u;
    EXPECT_EQ(vmesh_find_knot_span_left(2, 7, U, c.u), c.left) << c.u;
  }
  const double D[] = {0, 0.5, 1};
  EXPECT_EQ(vmesh_find_distinct_knot_interval(2, D, 0.0), 0);
  EXPECT_EQ(vmesh_find_distinct_knot_interval(2, D, 0.5), 1);
  // Over distinct knots the last value gives its own index 2 and isn't drawn back to the last
  // interval 1, unlike in the span search above.
  EXPECT_EQ(vmesh_find_distinct_knot_interval(2, D, 1.0), 2);
}

TEST(VmeshKnotVector, CompressedAndFullFormsAgree) {
  // The compressed form is a list of distinct values with their multiplicities. The functions that
  // take M get the last index, here 3, and not the number of entries.
  const double D[] = {0, 0.3, 0.6, 1};
  const int16_t M[] = {4, 1, 2, 4};
  double U[16];
  // Returns the number of knots written: 4 + 1 + 2 + 4 = 11.
  ASSERT_EQ(vmesh_expand_knot_vector(3, M, D, U), 11);
  EXPECT_EQ(vmesh_sum_knot_multiplicity(3, M), 11);
  // A last index of -1 stands for an empty list and gives the sum 0.
  EXPECT_EQ(vmesh_sum_knot_multiplicity(-1, M), 0);
  int16_t M2[16];
  ASSERT_EQ(vmesh_get_knot_multiplicity(11, U, M2), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(M2[i], M[i]);
  double D2[4];
  EXPECT_EQ(vmesh_get_distinct_knots(3, M, U, D2), 4);
  // Exact comparison holds because the knots are copied between the two forms and not computed.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(D2[i], D[i]);
  // Positions: distinct 0 at 0..3, 1 at 4, 2 at 5..6, 3 at 7..10.
  EXPECT_EQ(vmesh_get_last_knot_index(2, M), 6);
  // Before the first distinct knot there is no position, so the result is one less than an empty
  // sum.
  EXPECT_EQ(vmesh_get_last_knot_index(-1, M), -1);
  EXPECT_EQ(vmesh_get_distinct_knot_index(3, M), 0);
  EXPECT_EQ(vmesh_get_distinct_knot_index(4, M), 1);
  EXPECT_EQ(vmesh_get_distinct_knot_index(6, M), 2);
  // The 5 is a number of knots and not an index: 0 0 0 0 0.3 hold two distinct values.
  EXPECT_EQ(vmesh_count_distinct_knots(5, M), 2);
  // Repeated knots make empty spans, which aren't counted; 0 to 0.3, 0.3 to 0.6 and 0.6 to 1
  // remain.
  EXPECT_EQ(vmesh_count_knot_spans(11, U), 3);
  EXPECT_EQ(vmesh_check_knot_vector_consistency(3, U, const_cast<double*>(D2), M, 0, 1), 1);
  // Raised from degree 3 to 4: every distinct value once more.
  double V[32];
  // The 11 knots grow by one for each of the 4 distinct values, which keeps the continuity at the
  // inner knots while the degree rises.
  ASSERT_EQ(vmesh_elevate_knot_vector(3, 4, 3, M, U, V), 15);
  const double expected[] = {0, 0, 0, 0, 0, 0.3, 0.3, 0.6, 0.6, 0.6, 1, 1, 1, 1, 1};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(V[i], expected[i]);
}

TEST(VmeshKnotVector, EdgeCasesOfCompressionAndSpanCount) {
  const double one[] = {0.4};
  int16_t M[4];
  EXPECT_EQ(vmesh_get_knot_multiplicity(1, one, M), 1);
  EXPECT_EQ(M[0], 1);
  const double decreasing[] = {0, 0, 0.5, 0.4, 1, 1};
  // The step from 0.5 down to 0.4 makes the whole vector invalid: the count is 0, although other
  // steps rise.
  EXPECT_EQ(vmesh_count_knot_spans(6, decreasing), 0);
}

TEST(VmeshKnotVector, MultiplicityChecks) {
  struct Case {
    int p, s;
    int16_t M[4];
    int valid;
  };
  // Both ends need multiplicity p + 1 exactly, and inner knots lie between 1 and p. For p = 2 an
  // inner 3 fails like an inner 0, and ends of 2 or 4 fail too. The last case has no inner knot at
  // all.
  const Case cases[] = {
      {2, 2, {3, 1, 3}, 1},    {2, 2, {3, 2, 3}, 1},    {2, 2, {3, 0, 3}, 0}, {2, 2, {3, 3, 3}, 0},
      {2, 2, {2, 1, 3}, 0},    {2, 2, {3, 1, 4}, 0},    {1, 1, {2, 2}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(vmesh_check_knot_multiplicity(c.p, c.s, c.M), c.valid) << c.M[1];
}

TEST(VmeshKnotVector, SpacingChecksUseTheStrictOrGeneralTolerance) {
  const double U[] = {0, 0, 0.5, 0.5 + 7e-10, 1, 1};
  const int16_t M[] = {2, 1, 1, 2};
  // The multiplicities tell which knots are copies of one value, so the zero distance between the
  // two end knots isn't taken for a spacing that is too small.
  EXPECT_EQ(vmesh_check_knot_spacing(3, U, M, 1), 0);  // 7e-10 < 1e-9
  EXPECT_EQ(vmesh_check_knot_spacing(3, U, M, 0), 1);  // 7e-10 >= 5e-10
  const double D[] = {0, 0.5, 0.5 + 7e-10, 1};
  EXPECT_EQ(vmesh_check_distinct_knot_spacing(3, D, 1), 0);
  EXPECT_EQ(vmesh_check_distinct_knot_spacing(3, D, 0), 1);
}

TEST(VmeshKnotVector, RescalingMapsOntoTheIntervalOrRefusesADegenerateOne) {
  double D[] = {2, 3, 6};
  double first = 0, last = 0;
  // 3 lies a quarter of the way from 2 to 6. The old ends are handed back through the two
  // pointers, so a caller can undo the mapping.
  ASSERT_EQ(vmesh_rescale_knot_vector(2, D, 0, 1, &first, &last), 1);
  EXPECT_EQ(D[0], 0.0);
  EXPECT_DOUBLE_EQ(D[1], 0.25);
  EXPECT_EQ(D[2], 1.0);
  EXPECT_EQ(first, 2.0);
  EXPECT_EQ(last, 6.0);
  double flat[] = {1, 1 + 4e-10};
  // A length of 4e-10 is too short to divide by. The call returns 0 and leaves the knots as they
  // were; null is accepted for the old ends.
  EXPECT_EQ(vmesh_rescale_knot_vector(1, flat, 0, 1, nullptr, nullptr), 0);
  EXPECT_EQ(flat[0], 1.0);
  double short_target[] = {0, 1};
  // A target interval that is too short is refused in the same way, since it would press all knots
  // into one value.
  EXPECT_EQ(vmesh_rescale_knot_vector(1, short_target, 0, 4e-10, nullptr, nullptr), 0);
  EXPECT_EQ(short_target[1], 1.0);
  double U[] = {2, 2, 2, 4, 6, 6, 6};
  ASSERT_EQ(vmesh_rescale_knot_subvector(2, 7, U, 0, 1, nullptr, nullptr), 1);
  const double expected[] = {0, 0, 0, 0.5, 1, 1, 1};
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(U[i], expected[i]);
}

TEST(VmeshKnotVector, ReversalMirrorsTheParameterisation) {
  double U[] = {0, 0, 0.2, 0.7, 1, 1};
  // Each knot becomes first + last - u and the order is turned round: 0.7 gives 1 - 0.7 = 0.3 and
  // 0.2 gives 0.8. The subtraction rounds, hence the small tolerance.
  vmesh_reverse_knot_vector(6, U);
  const double expected[] = {0, 0, 0.3, 0.8, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(U[i], expected[i], 1e-15);
  int16_t M[] = {3, 1, 2, 3};
  vmesh_reverse_knot_multiplicity(3, M);
  EXPECT_EQ(M[1], 2);
  EXPECT_EQ(M[2], 1);
}

// Halfway between two knots within tolerance: the higher multiplicity wins, the lower
// knot on a tie. Binary fractions keep the two distances exactly equal.
TEST(VmeshKnotLocation, SnapsToTheNearerKnotAndBreaksTiesByMultiplicity) {
  // Serves both as the gap between the two inner knots and as the tolerance, so a point between
  // them is within reach of both.
  const double g = std::ldexp(1.0, -30);
  const double D[] = {0, 0.25, 0.25 + g, 1};
  struct Case {
    int16_t M[4];
    double u;
    int multiplicity, index;
    double snapped;
  };
  const Case cases[] = {
      {{3, 1, 2, 3}, 0.25 + g / 2, 2, 2, 0.25 + g},  // tie: higher multiplicity above
      {{3, 2, 2, 3}, 0.25 + g / 2, 2, 1, 0.25},      // tie: equal, the lower knot
      {{3, 1, 2, 3}, 0.25 + g / 4, 1, 1, 0.25},      // nearer the lower knot
      {{3, 1, 2, 3}, 0.6, 0, 2, 0.6},                // no knot near
      {{3, 1, 2, 3}, 1.0 - g / 4, 3, 2, 1.0},        // the last knot keeps the index
  };
  for (const Case& c : cases) {
    int i = -1;
    double u = c.u;
    // u goes in and comes out: within tolerance it is replaced by the knot itself, which is why
    // exact comparison works. With no knot near, the multiplicity is 0 and u stays as it is. The
    // index is an interval's, so the last knot gives 2 and not 3.
    EXPECT_EQ(vmesh_locate_distinct_knot(3, c.M, D, &i, &u, g), c.multiplicity) << c.u;
    EXPECT_EQ(i, c.index) << c.u;
    EXPECT_EQ(u, c.snapped) << c.u;
  }
  // Over the full vector of degree 2 the span moves with the snap to the upper knot.
  const int16_t M[] = {3, 1, 2, 3};
  double U[16];
  const int m = vmesh_expand_knot_vector(3, M, D, U);
  int k = -1, i = -1;
  double u = 0.25 + g / 2;
  // The full vector is 0 three times, 0.25 once, 0.25 + g twice and 1 three times. The snap to the
  // upper knot moves the span on to index 5, from which the next nonempty span starts.
  EXPECT_EQ(vmesh_locate_knot(2, 3, m, M, U, &k, &i, &u, g), 2);
  EXPECT_EQ(u, 0.25 + g);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(k, 5);  // the last copy of 0.25 + g
}

TEST(VmeshKnotMerge, CloseValuesBecomeOneWithTheLargerMultiplicity) {
  double D1[] = {0, 0.5, 1}, D2[] = {0, 0.5 + 2e-10, 0.75, 1};
  int16_t M1[] = {3, 1, 3}, M2[] = {3, 2, 1, 3};
  double D[8];
  int16_t M[8];
  // The result is the last index, so 3 means the four values 0, 0.5 + 1e-10, 0.75 and 1. Equal
  // weights put the joined knot midway, and its multiplicity is the larger of 1 and 2, not their
  // sum.
  ASSERT_EQ(vmesh_merge_distinct_knots(2, 3, D1, D2, M1, M2, 0, 0, D, M, 1, 1, 0, 0), 3);
  EXPECT_DOUBLE_EQ(D[1], 0.5 + 1e-10);
  EXPECT_EQ(M[1], 2);
  EXPECT_EQ(D[2], 0.75);
  EXPECT_EQ(M[2], 1);
  // Weights 0 and 1 keep the second vector's value; the reversed first vector is restored.
  ASSERT_EQ(vmesh_merge_distinct_knots(2, 3, D1, D2, M1, M2, 1, 0, D, M, 0, 1, 1, 0), 3);
  EXPECT_EQ(D[1], 0.5 + 2e-10);
  EXPECT_EQ(M[1], 2);
  EXPECT_EQ(D1[1], 0.5);
  // The first vector as a full vector, merged exactly: 0.5 and 0.5 + 2e-10 stay apart.
  double U1[] = {0, 0, 0, 0.5, 1, 1, 1};
  // The last index is now 4: five values, as the close pair isn't joined.
  ASSERT_EQ(vmesh_merge_knot_vectors(2, 3, U1, D2, M1, M2, 0, 0, D, M, 0, 0, 0, 0), 4);
  EXPECT_EQ(D[1], 0.5);
  EXPECT_EQ(D[2], 0.5 + 2e-10);
}

}  // namespace
