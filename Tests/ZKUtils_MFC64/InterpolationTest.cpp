// Interpolation, special functions, geometry and the tridiagonal solve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZKUtils/ZKException.h"
#include "ZKUtils/zkimsl.h"

namespace {

AB_UM<double, double> array_of(std::vector<double> v)
{
    return AB_UM<double, double>(static_cast<int>(v.size()), v.data());
}

struct LinearCase {
    const char* name;
    int n;
    double x;
    double expected;
};

TEST(Interpolation, LinearInsideAndConstantOutside)
{
    // At 0.5 the result is 0 + 0.5 * 10 = 5. The count n limits which points take part: with n = 1
    // only (0,0) counts, so x = 7 gives 0, and n = 0 also gives 0.
    const double xs[] = {0, 1, 2}, ys[] = {0, 10, 20};
    const std::vector<LinearCase> cases = {
        {"inside", 3, 0.5, 5.0},  {"below keeps first", 3, -1.0, 0.0}, {"above keeps last", 3, 3.0, 20.0},
        {"at a point", 3, 1.0, 10.0}, {"single point", 1, 7.0, 0.0},   {"no point", 0, 1.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(interpolate_linear(c.x, c.n, xs, ys), c.expected) << c.name;
}

TEST(Interpolation, LagrangeThroughThreePoints)
{
    // y = x^2 through (0,0), (1,1), (2,4).
    const double xs[] = {0, 1, 2}, ys[] = {0, 1, 4};
    // The weights at 1.5 are -0.125, 0.75 and 0.375, so the sum is 0 * -0.125 + 1 * 0.75 + 4 *
    // 0.375 = 2.25.
    EXPECT_NEAR(interpolate_lagrange(1.5, 3, xs, ys), 2.25, 1e-14);
    EXPECT_EQ(interpolate_lagrange(1.5, 0, xs, ys), 0.0);
}

TEST(Interpolation, PiecewiseCubicReproducesLinesAndDataPoints)
{
    auto xs = array_of({0, 1, 2, 4});
    auto ys = array_of({1, 3, 5, 9});  // y = 2x + 1
    // -1 and 5 lie outside the data and must give -1 and 11: the end pieces are continued, unlike
    // interpolate_linear, which holds the end values. The uneven gap from 2 to 4 checks that
    // spacing enters the slopes.
    for (double x : {-1.0, 0.25, 1.5, 3.0, 5.0})
        EXPECT_NEAR(interpolate_piecewise_cubic(x, 4, &xs, &ys), 2 * x + 1, 1e-12) << x;

    // The first four points lie on y = x^3; the fifth, (7, 99), does not.
    auto curved_y = array_of({0, 1, 8, 64, 99});
    auto curved_x = array_of({0, 1, 2, 4, 7});
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(interpolate_piecewise_cubic(curved_x[k], 4, &curved_x, &curved_y), curved_y[k]);
    // The fifth point is outside n = 4: it is ignored and both arrays stay as they were.
    EXPECT_EQ(curved_y.GetSize(), 5);
    EXPECT_EQ(curved_y[4], 99.0);
}

TEST(Interpolation, PiecewiseCubicOnDescendingAbscissae)
{
    // The same line y = 2x + 1 listed from the largest abscissa down: 2 * 1.5 + 1 = 4.
    auto xs = array_of({4, 2, 1, 0});
    auto ys = array_of({9, 5, 3, 1});
    EXPECT_NEAR(interpolate_piecewise_cubic(1.5, 4, &xs, &ys), 4.0, 1e-12);
}

TEST(Interpolation, PolynomApproxDropsRepeatedFirstPoint)
{
    // The arguments are the degree, x, then the points as pairs. The line through (1,2) and (3,6)
    // gives 4 at x = 2.
    EXPECT_DOUBLE_EQ(polynom_approx(1, 2.0, 1, 2, 3, 6, 0, 0, 0, 0), 4.0);
    // Both points share abscissa 1, so the first is dropped and the constant 6 of the second
    // remains.
    EXPECT_DOUBLE_EQ(polynom_approx(1, 2.0, 1, 2, 1, 6, 0, 0, 0, 0), 6.0);
    EXPECT_DOUBLE_EQ(polynom_approx(0, 5.0, 1, 2, 3, 6, 0, 0, 0, 0), 2.0);
    // Points not in use are passed as 0; a first abscissa of 0 is not taken for a repeat of them.
    EXPECT_DOUBLE_EQ(polynom_approx(1, 1.0, 0, 0, 2, 4, 0, 0, 0, 0), 2.0);
    // All abscissae equal: every repeat is dropped instead of dividing by zero.
    EXPECT_DOUBLE_EQ(polynom_approx(3, 1.0, 1, 1, 1, 2, 1, 3, 1, 4), 4.0);
    // Degree 4 would need five points, but the signature carries four; the answer is 0.
    EXPECT_EQ(polynom_approx(4, 1.0, 1, 1, 2, 2, 3, 3, 4, 4), 0.0);
}

TEST(SpecialFunctions, ErrorFunctionAndInverse)
{
    // The approximation does not vanish at 0: it leaves about 1e-9 there, so a test for exactly 0
    // would fail.
    EXPECT_NEAR(my_erf(0.0), 1e-9, 1e-12);
    EXPECT_NEAR(my_erf(1.0), 0.8427007929, 1.5e-7);
    EXPECT_NEAR(my_erf(-1.0), -0.8427007929, 1.5e-7);
    EXPECT_TRUE(std::isnan(my_erfinv(2.0)));
    EXPECT_TRUE(std::isnan(my_erfinv(-1.5)));
    // The inverse gives exactly 0 here, although my_erf(0) itself is about 1e-9.
    EXPECT_EQ(my_erfinv(0.0), 0.0);
    // The round trip holds to 1e-12 while my_erf is only checked to 1.5e-7 against the true
    // function. The inverse therefore has to match my_erf, not the exact erf, and the two must be
    // changed together.
    for (double x : {0.5, -0.3, 0.9, -0.95})
        EXPECT_NEAR(my_erfinv(my_erf(x)), x, 1e-12) << x;
}

TEST(SpecialFunctions, UpperIncompleteGamma)
{
    // Gamma(1, x) = e^-x; Gamma(2, x) = (x + 1) e^-x; Gamma(0.5, x) = sqrt(pi) erfc(sqrt(x)).
    EXPECT_NEAR(my_upper_incomplete_gamma(1.0, 2.0), std::exp(-2.0), 1e-12);
    EXPECT_NEAR(my_upper_incomplete_gamma(2.0, 3.0), 4.0 * std::exp(-3.0), 1e-12);
    EXPECT_NEAR(my_upper_incomplete_gamma(0.5, 1.0), std::sqrt(M_PI) * std::erfc(1.0), 1e-10);
    EXPECT_TRUE(std::isfinite(my_upper_incomplete_gamma(0.5, 1e-3)));
}

TEST(Geometry, TriangleAreaAndPlane)
{
    // The area is half the length of the cross product of the two edge vectors: |(0,0,1)| / 2 =
    // 0.5.
    EXPECT_DOUBLE_EQ(area_triangle_3D(array_of({1, 0, 0}), array_of({0, 1, 0})), 0.5);
    // A vector without three components gives area 0 instead of an error.
    EXPECT_EQ(area_triangle_3D(array_of({1, 0}), array_of({0, 1, 0})), 0.0);

    double A, B, C, D;
    // The plane z = 1 through three of its points: 0x + 0y + 1z - 1 = 0.
    calculate_plane_equation_3D(0, 0, 1, 1, 0, 1, 0, 1, 1, A, B, C, D);
    EXPECT_DOUBLE_EQ(A, 0.0);
    EXPECT_DOUBLE_EQ(B, 0.0);
    EXPECT_DOUBLE_EQ(C, 1.0);
    EXPECT_DOUBLE_EQ(D, -1.0);
    // The three points lie on one line, so the cross product of the edges is zero and so is the
    // normal. Nothing is raised; a caller has to look at A, B and C to notice.
    calculate_plane_equation_3D(0, 0, 0, 1, 1, 1, 2, 2, 2, A, B, C, D);
    EXPECT_EQ(A * A + B * B + C * C, 0.0);
}

TEST(Geometry, SegmentAgainstLineAndPlane)
{
    double x, y, z, t;
    // Segment (0,0)-(2,0) against the vertical line x = 1.
    EXPECT_EQ(line_2_nodes_line_node_and_normal_intersection(0, 0, 2, 0, 1, 5, 1, 0, x, y, t), 1);
    // t is the fraction of the way from the first node to the second: x = 0 + 0.5 * 2 = 1. Other
    // calls leave this argument out.
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    // The line x = 3 misses the segment; parallel lines give no intersection.
    EXPECT_EQ(line_2_nodes_line_node_and_normal_intersection(0, 0, 2, 0, 3, 0, 1, 0, x, y), 0);
    // A miss overwrites the outputs with 0, so the 1.0 of the previous hit must not survive.
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(line_2_nodes_line_node_and_normal_intersection(0, 0, 2, 0, 0, 1, 0, 1, x, y), 0);

    // The plane is z = 1; its node (5,5,1) is far from the segment, which shows that only the
    // distance along the normal matters. From z = 0 to 4 this gives t = 1/4.
    EXPECT_EQ(line_2_nodes_plane_node_and_normal_intersection(0, 0, 0, 0, 0, 4, 5, 5, 1, 0, 0, 1, x, y, z, t), 1);
    EXPECT_DOUBLE_EQ(z, 1.0);
    EXPECT_DOUBLE_EQ(t, 0.25);
    // The plane z = 9 would be met at t = 9/4, beyond the end of the segment.
    EXPECT_EQ(line_2_nodes_plane_node_and_normal_intersection(0, 0, 0, 0, 0, 4, 0, 0, 9, 0, 0, 1, x, y, z), 0);
    EXPECT_EQ(z, 0.0);
}

TEST(Geometry, FootOfPerpendicular)
{
    double fx, fy;
    EXPECT_EQ(normal_from_node_to_line_2D(0, 0, 2, 0, 5, 3, fx, fy), 1);  // outside the segment too
    EXPECT_DOUBLE_EQ(fx, 5.0);
    EXPECT_DOUBLE_EQ(fy, 0.0);
    // With both nodes equal there is no direction to project on. The call succeeds only if the
    // point coincides with them; otherwise it returns 0 and clears the foot.
    EXPECT_EQ(normal_from_node_to_line_2D(1, 1, 1, 1, 1, 1, fx, fy), 1);
    EXPECT_DOUBLE_EQ(fx, 1.0);
    EXPECT_EQ(normal_from_node_to_line_2D(1, 1, 1, 1, 2, 1, fx, fy), 0);
    EXPECT_EQ(fx, 0.0);
    EXPECT_EQ(fy, 0.0);

    // The points span the plane z = 0 and q lies 7 above it, so the foot keeps x and y and loses
    // z.
    const double p1[] = {0, 0, 0}, p2[] = {1, 0, 0}, p3[] = {0, 1, 0}, q[] = {0.3, 0.4, 7};
    double foot[3];
    EXPECT_EQ(normal_from_node_to_plane_3D(p1, p2, p3, q, foot), 1);
    EXPECT_DOUBLE_EQ(foot[0], 0.3);
    EXPECT_DOUBLE_EQ(foot[1], 0.4);
    EXPECT_DOUBLE_EQ(foot[2], 0.0);
    EXPECT_EQ(normal_from_node_to_plane_3D(p1, p1, p1, q, foot), 0);
}

TEST(Tridiagonal, SolvesAndReportsSingularSystems)
{
    // [2 1 0; 1 2 1; 0 1 2] x = [4 8 8] has x = (1, 2, 3).
    int32_t n = 3;
    // c is the subdiagonal, aligned with the rows, so c[0] is only a filler; e is the
    // superdiagonal with n - 1 entries. The right side b is overwritten by the solution.
    double c[] = {0, 1, 1}, d[] = {2, 2, 2}, e[] = {1, 1}, b[] = {4, 8, 8};
    MY_DLSLTR(&n, c, d, e, b);
    EXPECT_NEAR(b[0], 1.0, 1e-14);
    EXPECT_NEAR(b[1], 2.0, 1e-14);
    EXPECT_NEAR(b[2], 3.0, 1e-14);

    int32_t one = 1;
    // With a single equation the off-diagonals play no part: 4x = 2.
    double c1[] = {0}, d1[] = {4}, e1[] = {0}, b1[] = {2};
    MY_DLSLTR(&one, c1, d1, e1, b1);
    EXPECT_DOUBLE_EQ(b1[0], 0.5);

    // A zero matrix offers no pivot. The failure is reported by exception, not through an output
    // argument.
    double cs[] = {0, 0}, ds[] = {0, 0}, es[] = {0}, bs[] = {1, 1};
    int32_t two = 2;
    try {
        MY_DLSLTR(&two, cs, ds, es, bs);
        FAIL() << "a singular system must raise";
    } catch (ZKException* e) {
        EXPECT_EQ(e->get_exception_id(), 303);
        e->Delete();
    }
}

} // namespace
