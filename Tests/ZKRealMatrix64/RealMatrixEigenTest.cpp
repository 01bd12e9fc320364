// Symmetric eigenproblems: closed forms, Jacobi iteration and LAPACK.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "RMTestSupport.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace {

using Elements = std::vector<double>;

RM from_rows(int n, const std::vector<double>& by_rows)
{
    RM m(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            m(i, j) = by_rows[(i - 1) * n + (j - 1)];
    return m;
}

// Every column k of v is a unit vector with a v_k = lambda_k v_k, and the columns are
// mutually orthogonal.
void expect_orthonormal_eigenpairs(const RM& a, const RCV& lambda, const RM& v,
                                   double tolerance = 1e-12)
{
    const int n = a.rows();
    for (int k = 1; k <= n; ++k) {
        for (int i = 1; i <= n; ++i) {
            double av = 0.0;
            for (int j = 1; j <= n; ++j)
                av += a(i, j) * v(j, k);
            EXPECT_NEAR(av, lambda(k) * v(i, k), tolerance) << "eigenpair " << k << ", row " << i;
        }
        for (int l = 1; l <= n; ++l) {
            double dot = 0.0;
            for (int i = 1; i <= n; ++i)
                dot += v(i, k) * v(i, l);
            EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, tolerance) << "columns " << k << ", " << l;
        }
    }
}

void expect_columns(const RM& v, const std::vector<Elements>& columns)
{
    for (int k = 1; k <= static_cast<int>(columns.size()); ++k)
        for (int i = 1; i <= v.rows(); ++i)
            EXPECT_NEAR(v(i, k), columns[k - 1][i - 1], 1e-14) << "(" << i << ", " << k << ")";
}

const RM diag132 = from_rows(3, {1, 0, 0, 0, 3, 0, 0, 0, 2});

TEST(RealMatrixEigen, DecoupledDiagonalKeepsDiagonalOrder)
{
    RCV lambda(3);
    RM v(3, 3);
    EXPECT_EQ(solve_symmetric_eigensystem(diag132, lambda, v, 1), 0.0);
    EXPECT_NEAR(lambda(1), 1.0, 1e-14);
    EXPECT_NEAR(lambda(2), 3.0, 1e-14);
    EXPECT_NEAR(lambda(3), 2.0, 1e-14);
    expect_columns(v, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
}

TEST(RealMatrixEigen, ClosedFormSortsDescending)
{
    // lambda = 3: only C22 of A - 3I = diag(-2, 0, -1) is non-zero, giving (0, 1, 0);
    // lambda = 2: C33 gives (0, 0, 1); lambda = 1: C11 gives (1, 0, 0).
    RCV lambda(3);
    RM v(3, 3);
    solve_symmetric_eigensystem(diag132, lambda, v, 0);
    EXPECT_NEAR(lambda(1), 3.0, 1e-14);
    EXPECT_NEAR(lambda(2), 2.0, 1e-14);
    EXPECT_NEAR(lambda(3), 1.0, 1e-14);
    expect_columns(v, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}});
}

TEST(RealMatrixEigen, OrderTwoClosedForm)
{
    // [2 1; 1 2]: lambda 3 pivots on a - lambda = -1 giving (1, 1); lambda 1 pivots on
    // c = 1 giving (1, -1).
    const RM a = from_rows(2, {2, 1, 1, 2});
    RCV lambda(2);
    RM v(2, 2);
    solve_symmetric_eigensystem(a, lambda, v, 1);
    EXPECT_NEAR(lambda(1), 3.0, 1e-14);
    EXPECT_NEAR(lambda(2), 1.0, 1e-14);
    const double h = std::sqrt(0.5);
    expect_columns(v, {{h, h}, {h, -h}});
    expect_orthonormal_eigenpairs(a, lambda, v);
}

TEST(RealMatrixEigen, RepeatedEigenvaluesGiveAnOrthonormalFrame)
{
    struct Case {
        const char* name;
        RM a;
        Elements lambda;
        double tolerance;
    };
    // A triple root of the characteristic cubic is found to about the cube root of the
    // rounding error only.
    const Case cases[] = {
        // 2 on the diagonal, 1 elsewhere: 4 with (1, 1, 1), then 1 twice
        {"column sums not zero", from_rows(3, {2, 1, 1, 1, 2, 1, 1, 1, 2}), {4, 1, 1}, 1e-7},
        // I + 3 u u^T with u = (1, -1, 0)/sqrt(2): the column sums of A - I vanish, so the
        // repeated eigenvalue's vectors start as unit directions
        {"column sums zero", from_rows(3, {2.5, -1.5, 0, -1.5, 2.5, 0, 0, 0, 1}), {4, 1, 1}, 1e-7},
        // 5 I - 3 w w^T with w = (1, 1, 1)/sqrt(3): 5, 5, 2
        {"repeated largest", from_rows(3, {4, -1, -1, -1, 4, -1, -1, -1, 4}), {5, 5, 2}, 1e-7},
        {"multiple of the identity", from_rows(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}), {2, 2, 2}, 5e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RCV lambda(3);
        RM v(3, 3);
        solve_symmetric_eigensystem(c.a, lambda, v, 0);
        for (int k = 1; k <= 3; ++k)
            EXPECT_NEAR(lambda(k), c.lambda[k - 1], c.tolerance);
        expect_orthonormal_eigenpairs(c.a, lambda, v, c.tolerance);
    }
}

TEST(RealMatrixEigen, RepeatedRootWithoutPivotOrColumnSums)
{
    // I + 3 u u^T with u = (1, -1, 0)/sqrt(2), unscaled: the characteristic polynomial
    // (l - 4)(l - 1)^2 has the exact roots 4, 1, 1; A - I = 1.5 [1 -1 0; -1 1 0; 0 0 0] has
    // no non-zero cofactor and zero column sums, so both vectors of the repeated root start
    // from free unit directions (e3, then e1) and are then made orthogonal to (-1, 1, 0):
    // (0, 0, 1) and (1, 1, 0)/sqrt(2).
    const RM a = from_rows(3, {2.5, -1.5, 0, -1.5, 2.5, 0, 0, 0, 1});
    RCV lambda(3);
    RM v(3, 3);
    solve_symmetric_eigensystem(a, lambda, v, 2, 1.0, 0);
    EXPECT_EQ(elements(lambda), (Elements{4, 1, 1}));
    const double h = std::sqrt(0.5);
    expect_columns(v, {{-h, h, 0}, {0, 0, 1}, {h, h, 0}});
    expect_orthonormal_eigenpairs(a, lambda, v);
}

TEST(RealMatrixEigen, ZeroMatrixGivesIdentity)
{
    RCV lambda(3);
    lambda = 9.0;
    RM v(3, 3);
    v = 9.0;
    solve_symmetric_eigensystem(RM(3, 3), lambda, v, 1);
    EXPECT_EQ(elements(lambda), Elements(3, 0.0));
    expect_columns(v, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
}

TEST(RealMatrixEigen, ScaledEntryLeavesItsArgumentUntouched)
{
    const RM a = from_rows(3, {1e6, 3.3e5, -1.7e5, 3.3e5, -2e6, 7.1e4, -1.7e5, 7.1e4, 5.5e5});
    const RM copy(a);
    RCV lambda(3);
    RM v(3, 3);
    solve_symmetric_eigensystem(a, lambda, v, 1);
    EXPECT_EQ(std::memcmp(a.get_data(), copy.get_data(), 9 * sizeof(double)), 0);
    EXPECT_GE(lambda(1), lambda(2));
    EXPECT_GE(lambda(2), lambda(3));
    expect_orthonormal_eigenpairs(a, lambda, v, 1e-6);
}

TEST(RealMatrixEigen, MethodsAgreeOnEigenpairs)
{
    // [2 1 0; 1 2 0; 0 0 5]: eigenvalues 5, 3, 1
    const RM a = from_rows(3, {2, 1, 0, 1, 2, 0, 0, 0, 5});
    for (int method : {1, 2, 3}) {
        SCOPED_TRACE(method);
        RCV lambda(3);
        RM v(3, 3);
        solve_symmetric_eigensystem(a, lambda, v, method, 1.0, 0);
        expect_orthonormal_eigenpairs(a, lambda, v);
    }
}

TEST(RealMatrixEigen, LapackGivesAscendingOrder)
{
    RCV lambda(3);
    RM v(3, 3);
    solve_symmetric_eigensystem(diag132, lambda, v, 3, 1.0, 0);
    EXPECT_NEAR(lambda(1), 1.0, 1e-14);
    EXPECT_NEAR(lambda(2), 2.0, 1e-14);
    EXPECT_NEAR(lambda(3), 3.0, 1e-14);
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(std::fabs(v(k == 1 ? 1 : 5 - k, k)), 1.0, 1e-14);  // e1, e3, e2
}

TEST(RealMatrixEigen, FailuresReachTheCallerAsAssertion)
{
    RCV lambda(4);
    RM v(4, 4);
    const RM a4(UNIT_MATRIX, "DIMENSION", 4);
    EXPECT_TRUE(
        is_assertion(raised_by([&] { solve_symmetric_eigensystem(a4, lambda, v, 2, 1.0, 0); }),
                     "0"));
    EXPECT_TRUE(
        is_assertion(raised_by([&] { solve_symmetric_eigensystem(a4, lambda, v, 1, 1.0, 0); }),
                     "0"));
    EXPECT_TRUE(
        is_assertion(raised_by([&] { solve_symmetric_eigensystem(a4, lambda, v, 1); }), "0"));
    // LAPACK handles any order
    solve_symmetric_eigensystem(a4, lambda, v, 3, 1.0, 0);
    EXPECT_EQ(elements(lambda), Elements(4, 1.0));
}

TEST(RealMatrixJacobi, UnsortedOrthonormalResult)
{
    // First rotation of (1, 2): h = 0, t = 1, so d = (2 - 1, 2 + 1, 5) = (1, 3, 5), and
    // eigenvector 1 = (1, -1, 0)/sqrt(2), eigenvector 2 = (1, 1, 0)/sqrt(2).
    const RM a = from_rows(3, {2, 1, 0, 1, 2, 0, 0, 0, 5});
    RM work(a);
    RCV lambda(3);
    RM v(3, 3);
    jacobi_iteration(3, work.get_column_table(), lambda.get_column_table()[1],
                     v.get_column_table());
    EXPECT_NEAR(lambda(1), 1.0, 1e-14);
    EXPECT_NEAR(lambda(2), 3.0, 1e-14);
    EXPECT_NEAR(lambda(3), 5.0, 1e-14);
    const double h = std::sqrt(0.5);
    expect_columns(v, {{h, -h, 0}, {h, h, 0}, {0, 0, 1}});
}

TEST(RealMatrixJacobi, OrderAboveThreeIsRefused)
{
    RM a(UNIT_MATRIX, "DIMENSION", 4), v(4, 4);
    RCV d(4);
    EXPECT_TRUE(is_assertion(raised_by([&] {
                                 jacobi_iteration(4, a.get_column_table(),
                                                  d.get_column_table()[1], v.get_column_table());
                             }),
                             "n <= 3"));
}

}  // namespace
