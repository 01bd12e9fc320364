// Determinant, general and symmetric inversion and symmetric solution. Orders 1 to 3 in
// closed form; larger orders through LAPACK with work arrays of 64 n doubles.

#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

#include "RMErrors.h"
#include "ZKUtils/utility.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// An order of 10 gets 640 doubles. LAPACK's dgetri needs at least n, and the surplus lets the
// blocked algorithms run.
constexpr int work_per_order = 64;

// Norm guard: true when the matrix is too small (or not a number) to be inverted.
bool negligible(const RM& a)
{
    // The negated comparison is deliberate in effect: a NaN norm fails >= and so counts as
    // negligible, which a plain < would not do.
    return !(a.two_norm() >= ZK_TINY_VALUE);
}

lapack_int work_length(int n)
{
    return std::max(1, work_per_order * n);  // LAPACK rejects a zero length
}

// Runs the kernel single-threaded while at least one symmetric solution is active; the
// thread count read by the first caller is restored by the last one, so concurrent calls
// never restore it under each other.
class SingleThreadedKernel {
public:
    // With 8 threads set, the first caller saves 8 and switches to 1; a second one only raises the
    // count to 2. The first to leave lowers it to 1 and changes nothing, and the last restores 8.
    SingleThreadedKernel()
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (active()++ == 0) {
            saved() = openblas_get_num_threads();
            if (saved() > 1)
                openblas_set_num_threads(1);
        }
    }
    ~SingleThreadedKernel()
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (--active() == 0 && saved() > 1)
            openblas_set_num_threads(saved());
    }
    SingleThreadedKernel(const SingleThreadedKernel&) = delete;
    SingleThreadedKernel& operator=(const SingleThreadedKernel&) = delete;

private:
    // The mutex, count and saved value are function-local statics shared by all instances. The
    // latter two may be touched only while the mutex is held.
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static int& active()
    {
        static int count = 0;
        return count;
    }
    static int& saved()
    {
        static int threads = 0;
        return threads;
    }
};

// Closed-form inverses of orders 2 and 3 (adjugate over determinant); throw on a zero
// determinant, leaving a_inv unchanged.
void invert_order_2(const RM& a, RM& a_inv)
{
    const double d = a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2);
    // The test comes before the first write, and its negated form also rejects a NaN determinant.
    if (!(std::fabs(d) > ZK_TINY_VALUE))
        throw_zk(ZKRMExc, 302);
    const double r = 1.0 / d;
    // All elements are read before any is written, so a_inv may be the same matrix as a. For rows
    // (4, 7) and (2, 6), d = 10 and the inverse has rows (0.6, -0.7) and (-0.2, 0.4).
    const double a11 = a(1, 1), a21 = a(2, 1), a12 = a(1, 2), a22 = a(2, 2);
    a_inv(1, 1) = a22 * r;
    a_inv(2, 1) = -a21 * r;
    a_inv(1, 2) = -a12 * r;
    a_inv(2, 2) = a11 * r;
}

void invert_order_3(const RM& a, RM& a_inv)
{
    const double a11 = a(1, 1), a12 = a(1, 2), a13 = a(1, 3);
    const double a21 = a(2, 1), a22 = a(2, 2), a23 = a(2, 3);
    const double a31 = a(3, 1), a32 = a(3, 2), a33 = a(3, 3);
    // These cofactors of the first row serve twice: they expand the determinant, and divided by it
    // they form the first column of the inverse.
    const double c11 = a22 * a33 - a32 * a23;
    const double c21 = a31 * a23 - a21 * a33;
    const double c31 = a21 * a32 - a31 * a22;
    const double d = a12 * c21 + a11 * c11 + a13 * c31;
    if (!(std::fabs(d) > ZK_TINY_VALUE))
        throw_zk(ZKRMExc, 302);
    const double r = 1.0 / d;
    a_inv(1, 1) = c11 * r;
    a_inv(2, 1) = c21 * r;
    a_inv(3, 1) = c31 * r;
    a_inv(1, 2) = (a13 * a32 - a12 * a33) * r;
    a_inv(2, 2) = (a11 * a33 - a13 * a31) * r;
    a_inv(3, 2) = (a12 * a31 - a11 * a32) * r;
    a_inv(1, 3) = (a12 * a23 - a13 * a22) * r;
    a_inv(2, 3) = (a13 * a21 - a11 * a23) * r;
    a_inv(3, 3) = (a11 * a22 - a12 * a21) * r;
}

// Orders 1 to 3; answers false for other orders.
bool invert_closed_form(int n, const RM& a, RM& a_inv)
{
    switch (n) {
    case 1:
        // There is no determinant test for order 1; the callers' norm guard has to keep out a zero
        // element beforehand.
        a_inv(1, 1) = 1.0 / a(1, 1);
        return true;
    case 2:
        invert_order_2(a, a_inv);
        return true;
    case 3:
        invert_order_3(a, a_inv);
        return true;
    default:
        return false;
    }
}

}  // namespace

double RM::det() const
{
    const int n = number_of_rows;
    // A matrix that is empty or not square has determinant 0 here, not an error.
    if (n != number_of_columns || n <= 0)
        return 0.0;
    const RM& a = *this;
    if (n == 1)
        return a(1, 1);
    if (n == 2)
        return a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2);
    if (n == 3)
        return a(1, 2) * a(2, 3) * a(3, 1) + a(1, 1) * a(2, 2) * a(3, 3) +
               a(2, 1) * a(1, 3) * a(3, 2) - a(3, 1) * a(2, 2) * a(1, 3) -
               a(3, 2) * a(2, 3) * a(1, 1) - a(2, 1) * a(3, 3) * a(1, 2);
    if (negligible(a))
        return 0.0;
    RM lu(a);
    std::vector<lapack_int> pivots(n, 0);
    // A nonzero result, such as an exactly zero pivot of a singular matrix, is answered with
    // determinant 0.
    if (LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, lu.get_data(), n, pivots.data()) != 0)
        return 0.0;
    double d = 1.0;
    // L has a unit diagonal, so the product over U's diagonal is the determinant up to sign.
    // Pivots count from 1, and each one differing from its own position is a row swap: pivots 2,
    // 2, 4, 4 mean two swaps and an unchanged sign.
    for (int i = 1; i <= n; ++i) {
        d *= lu(i, i);
        if (pivots[i - 1] != i)
            d = -d;
    }
    return d;
}

// Answers 1 on success. Failure shows in three ways: a negligible matrix gives 0 with a_inv
// untouched, a zero determinant of order 2 or 3 throws, and a LAPACK failure gives 0 with a_inv
// cleared.
int invert(int n, const RM& a, RM& a_inv)
{
    if (negligible(a))
        return 0;
    if (invert_closed_form(n, a, a_inv))
        return 1;
    a_inv = a;
    const lapack_int lda = a.rows();
    std::vector<lapack_int> pivots(std::max(n, 1), 0);
    std::vector<double> work(work_length(n));
    // The factors overwrite the copy, and dgetri builds the inverse from them in place, so it runs
    // only if the factorisation succeeded.
    lapack_int info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, a_inv.get_data(), lda,
                                          pivots.data());
    if (info == 0)
        info = LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, a_inv.get_data(), lda, pivots.data(),
                                   work.data(), work_length(n));
    if (info != 0) {
        a_inv.zero();
        return 0;
    }
    return 1;
}

int invert_symmetric_matrix(int n, const RM& a, RM& a_inv)
{
    if (negligible(a))
        return 0;
    if (invert_closed_form(n, a, a_inv))
        return 1;
    a_inv = a;
    const lapack_int lda = a.rows();
    std::vector<lapack_int> pivots(std::max(n, 1), 0);
    std::vector<double> work(work_length(n));
    int result = 1;
    // For orders above 3 only the upper triangle of a is used, whereas the closed forms read the
    // whole matrix.
    lapack_int info = LAPACKE_dsytrf_work(LAPACK_COL_MAJOR, 'U', n, a_inv.get_data(), lda,
                                          pivots.data(), work.data(), work_length(n));
    if (info == 0)
        info = LAPACKE_dsytri_work(LAPACK_COL_MAJOR, 'U', n, a_inv.get_data(), lda,
                                   pivots.data(), work.data());
    if (info != 0) {
        a_inv.zero();
        result = 0;
    }
    // dsytri fills only the upper triangle, so it is mirrored: element (1,3) goes to (3,1). After
    // a failure this merely copies zeros.
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i < j; ++i)
            a_inv(j, i) = a_inv(i, j);
    return result;
}

// Works in place: a is overwritten by its factors, and each column of b, a right-hand side of
// a.rows() elements, by its solution. On failure b is cleared and the answer is 0, but a is not
// restored.
int solve_symmetric_matrix_eqns(RM& a, RM& b)
{
    const int n = a.rows();
    const int n_rhs = b.columns();
    std::vector<lapack_int> pivots(std::max(n, 1), 0);
    std::vector<double> work(work_length(n));
    // Lives until the function returns, so both the factorisation and the solution run under it.
    SingleThreadedKernel single_threaded;
    lapack_int info = LAPACKE_dsytrf_work(LAPACK_COL_MAJOR, 'U', n, a.get_data(),
                                          std::max(n, 1), pivots.data(), work.data(),
                                          work_length(n));
    if (info == 0)
        info = LAPACKE_dsytrs_work(LAPACK_COL_MAJOR, 'U', n, n_rhs, a.get_data(),
                                   std::max(n, 1), pivots.data(), b.get_data(),
                                   std::max(n, 1));
    if (info != 0) {
        b.zero();
        return 0;
    }
    return 1;
}
