// Determinant, general and symmetric inversion, symmetric solution.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RMTestSupport.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace {

using Elements = std::vector<double>;

// Builds a matrix from values in reading order. The column count is the list length divided by n,
// so 16 values with n = 4 give a square matrix and 8 values a 4 x 2 block of right-hand sides. n
// must not be zero, and the length must be a multiple of n.
RM from_rows(int n, const std::vector<double>& by_rows)
{
    const int columns = static_cast<int>(by_rows.size()) / n;
    RM m(n, columns);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= columns; ++j)
            m(i, j) = by_rows[(i - 1) * columns + (j - 1)];
    return m;
}

// The shape assertions leave this helper before the loops could index outside actual. They end
// only the helper; the calling test goes on.
void expect_near(const RM& actual, const RM& expected, double tolerance = 1e-12)
{
    ASSERT_EQ(actual.rows(), expected.rows());
    ASSERT_EQ(actual.columns(), expected.columns());
    for (int i = 1; i <= expected.rows(); ++i)
        for (int j = 1; j <= expected.columns(); ++j)
            EXPECT_NEAR(actual(i, j), expected(i, j), tolerance) << "(" << i << ", " << j << ")";
}

// Accepts only the library's own exception with number 302. rfind with start position 0 can match
// only at the beginning, so the text must start with the colon.
bool is_zero_determinant(const RaisedError& r)
{
    return r.raised && r.matrix_exception && r.module == "ZKRealMatrix" && r.number == 302 &&
           r.text.rfind(":", 0) == 0 &&
           r.text.find("InvertA: zero determinant") != std::string::npos;
}

TEST(RealMatrixDeterminant, HandComputedCases)
{
    const RM identity4(UNIT_MATRIX, "DIMENSION", 4);
    struct Case {
        const char* name;
        RM a;
        double det;
    };
    // Order 2 is 4 * 6 - 7 * 2 = 10; order 3 is 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = 1. In
    // the singular case row 2 is twice row 1. A matrix that is empty or not square gives 0 and
    // raises nothing.
    const Case cases[] = {
        {"not square", RM(2, 3), 0.0},
        {"empty", RM(), 0.0},
        {"order 1", from_rows(1, {-3}), -3.0},
        {"order 2", from_rows(2, {4, 7, 2, 6}), 10.0},
        {"diagonal order 3", from_rows(3, {2, 0, 0, 0, 3, 0, 0, 0, 4}), 24.0},
        {"order 3", from_rows(3, {1, 2, 3, 0, 1, 4, 5, 6, 0}), 1.0},
        {"identity 4", identity4, 1.0},
        {"identity 4, rows 1 and 2 exchanged",
         from_rows(4, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), -1.0},
        // blocks [4 7; 2 6] (det 10) and [1 2; 3 4] (det -2)
        {"block diagonal 4", from_rows(4, {4, 7, 0, 0, 2, 6, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4}),
         -20.0},
        {"zero 4", RM(4, 4), 0.0},
        {"singular 4", from_rows(4, {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 1, 0}), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.a.det(), c.det, 1e-12);
    }
}

TEST(RealMatrixInversion, HandComputedInverses)
{
    struct Case {
        const char* name;
        int n;
        RM a;
        RM inverse;
    };
    // For order 2 the determinant is 10, so the inverse is [6 -7; -2 4] / 10.
    const Case cases[] = {
        {"order 1", 1, from_rows(1, {4}), from_rows(1, {0.25})},
        {"order 2", 2, from_rows(2, {4, 7, 2, 6}), from_rows(2, {0.6, -0.7, -0.2, 0.4})},
        // det 1; adjugate written out by hand
        {"order 3", 3, from_rows(3, {1, 2, 3, 0, 1, 4, 5, 6, 0}),
         from_rows(3, {-24, 18, 5, 20, -15, -4, -5, 4, 1})},
        // LAPACK path: inverse blocks [0.6 -0.7; -0.2 0.4] and [-2 1; 1.5 -0.5]
        {"order 4", 4, from_rows(4, {4, 7, 0, 0, 2, 6, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4}),
         from_rows(4, {0.6, -0.7, 0, 0, -0.2, 0.4, 0, 0, 0, 0, -2, 1, 0, 0, 1.5, -0.5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RM inverse(c.n, c.n);
        EXPECT_EQ(invert(c.n, c.a, inverse), 1);
        expect_near(inverse, c.inverse);
    }
}

TEST(RealMatrixInversion, LeadingBlockOfALargerMatrix)
{
    // The order passed to invert is smaller than the matrix: only [4 7; 2 6] takes part, and the
    // 100 at (3, 3) must not influence the result, whose element (1, 2) is -7 / 10.
    RM a(3, 3);
    a(1, 1) = 4, a(1, 2) = 7, a(2, 1) = 2, a(2, 2) = 6, a(3, 3) = 100;
    RM inverse(3, 3);
    inverse = -1.0;
    EXPECT_EQ(invert(2, a, inverse), 1);
    EXPECT_EQ(inverse(3, 3), -1.0);  // outside the leading block: untouched
    EXPECT_NEAR(inverse(1, 2), -0.7, 1e-15);
}

TEST(RealMatrixInversion, ZeroDeterminantIsReported)
{
    struct Case {
        const char* name;
        int n;
        RM a;
    };
    // The order 3 matrix is not symmetric, yet it suits both functions. As written, row 2 is twice
    // row 1; with the upper triangle mirrored it is [1 2 3; 2 4 6; 3 6 1], whose determinant is
    // -32 + 32 + 0 = 0.
    const Case cases[] = {
        {"order 2", 2, from_rows(2, {1, 2, 2, 4})},
        {"order 3", 3, from_rows(3, {1, 2, 3, 2, 4, 6, 0, 1, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions have the same signature, so one loop can hold them as function pointers
        // and demand the same behaviour.
        for (auto inversion : {invert, invert_symmetric_matrix}) {
            RM inverse(c.n, c.n);
            // The 5 marks untouched elements: the exception has to come before anything is written
            // to the result.
            inverse = 5.0;
            EXPECT_TRUE(is_zero_determinant(raised_by([&] { inversion(c.n, c.a, inverse); })));
            EXPECT_EQ(elements(inverse), Elements(c.n * c.n, 5.0));  // unchanged
        }
    }
}

TEST(RealMatrixInversion, NegligibleOrSingularMatricesGiveZero)
{
    // A result of 0 does not tell what became of a_inv: a zero matrix leaves it as it was, while a
    // singular matrix of order 4 clears it. Callers must test the result before using the inverse.
    for (auto inversion : {invert, invert_symmetric_matrix}) {
        // the norm guard comes before the determinant test: no exception, a_inv unchanged
        RM inverse2(2, 2);
        inverse2 = 5.0;
        EXPECT_EQ(inversion(2, RM(2, 2), inverse2), 0);
        EXPECT_EQ(elements(inverse2), Elements(4, 5.0));

        RM inverse4(4, 4);
        inverse4 = 5.0;
        EXPECT_EQ(inversion(4, RM(4, 4), inverse4), 0);
        EXPECT_EQ(elements(inverse4), Elements(16, 5.0));

        // singular on the LAPACK path: result 0 and a zeroed a_inv
        const RM singular = from_rows(4, {1, 2, 0, 1, 2, 4, 0, 2, 0, 0, 1, 0, 1, 2, 0, 1});
        // Rows 2 and 4 are multiples of row 1. inverse4 still holds its fives from the previous
        // call, so the zeros must have been written by this one.
        EXPECT_EQ(inversion(4, singular, inverse4), 0);
        EXPECT_EQ(elements(inverse4), Elements(16, 0.0));
    }
}

TEST(RealMatrixInversion, SymmetricInverseOfOrderFour)
{
    // tridiagonal [4 1; 1 4 1; ...]: only the upper triangle is read
    RM a = from_rows(4, {4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4});
    // The 99s below the diagonal would spoil the inverse if that triangle were read.
    RM upper_only(a);
    for (int j = 1; j <= 4; ++j)
        for (int i = j + 1; i <= 4; ++i)
            upper_only(i, j) = 99.0;
    RM inverse(4, 4);
    EXPECT_EQ(invert_symmetric_matrix(4, upper_only, inverse), 1);
    // Compared without tolerance: the result must be a full matrix whose two triangles hold equal
    // values, not just an upper triangle.
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(inverse(i, j), inverse(j, i));
    RM product(4, 4);
    // Multiplies by the intact a, since upper_only is no longer the symmetric matrix that was
    // inverted.
    multiplication(a, inverse, product);
    expect_near(product, RM(UNIT_MATRIX, "DIMENSION", 4), 1e-14);
}

TEST(RealMatrixSolve, SymmetricSystems)
{
    // A x = b for x1 = (1, 2, 3, 4) and x2 = e1: b1 = (6, 12, 18, 19), b2 = (4, 1, 0, 0)
    RM a = from_rows(4, {4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4});
    for (int j = 1; j <= 4; ++j)
        for (int i = j + 1; i <= 4; ++i)
            a(i, j) = -77.0;  // lower triangle is not read
    // The two columns are b1 and b2, so row 1 reads 6, 4. The solutions replace them in place,
    // which is why b is compared with x1 and x2 afterwards.
    RM b = from_rows(4, {6, 4, 12, 1, 18, 0, 19, 0});
    EXPECT_EQ(solve_symmetric_matrix_eqns(a, b), 1);
    expect_near(b, from_rows(4, {1, 1, 2, 0, 3, 0, 4, 0}), 1e-14);

    RM identity(UNIT_MATRIX, "DIMENSION", 2);
    RM b2 = from_rows(2, {1, 2, 3, 4});
    EXPECT_EQ(solve_symmetric_matrix_eqns(identity, b2), 1);
    // The identity leaves the right-hand sides as they were; rows [1 2; 3 4] read column by column
    // are 1, 3, 2, 4.
    EXPECT_EQ(elements(b2), (Elements{1, 3, 2, 4}));

    RM zero(4, 4);
    RM b3(4, 1);
    b3 = 1.0;
    // A singular system returns 0 and also clears b, so the original right-hand sides are lost.
    EXPECT_EQ(solve_symmetric_matrix_eqns(zero, b3), 0);
    EXPECT_EQ(elements(b3), Elements(4, 0.0));
}

}  // namespace
