// Symmetric eigenproblems: closed forms of order 2 and 3, the Jacobi iteration or LAPACK,
// then orthonormal eigenvectors for coinciding eigenvalues. Eigenvector k is column k.

#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

#include "RMErrors.h"
#include "RMEigenClosedForms.h"
#include "ZKUtils/utility.h"

#include <lapacke.h>

#include <cmath>
#include <utility>

namespace {

// Copy of a matrix scaled by a factor, with in-object storage up to 3 x 3 so that the common
// small cases need no allocation. Never resized.
class ScaledCopy final : public RM {
public:
    // Sets the protected shape and column table of the base directly. For small shapes the table
    // points into block_, with columns spaced by the row count: with 3 rows, column 2 starts at
    // block_ + 3. Entry 0 of the table is unused because columns count from 1.
    ScaledCopy(const RM& a, double factor)
    {
        number_of_rows = a.rows();
        number_of_columns = a.columns();
        if (number_of_rows > 0 && number_of_columns > 0 && number_of_rows <= 3 &&
            number_of_columns <= 3) {
            table_[0] = nullptr;
            for (int j = 1; j <= number_of_columns; ++j)
                table_[j] = block_ + (j - 1) * number_of_rows;
            column_table = table_;
        } else {
            create();
        }
        const double* src = a.begin();
        double* dst = begin();
        for (long k = 0; k < element_count(); ++k)
            dst[k] = src[k] * factor;
    }
    // Detaches the in-object table before the base destructor runs, so that it is not released as
    // heap storage. A table made by create() stays with the base.
    ~ScaledCopy() override
    {
        if (column_table == table_)
            column_table = nullptr;
    }
    ScaledCopy(const ScaledCopy&) = delete;
    ScaledCopy& operator=(const ScaledCopy&) = delete;

private:
    double* table_[4];
    double block_[10];
};

// Both limits must be exceeded. With the tolerance of 0.001 * |scale| used below, the fixed floor
// of 1e-10 decides only when |scale| is under 1e-7.
bool significant(double x, double tolerance)
{
    return std::fabs(x) > 1e-10 && std::fabs(x) > tolerance;
}

// Sets the eigenpairs of insignificantly coupled trailing rows and answers the order of the
// leading block that remains to be solved.
int decoupled_order(const RM& a, RCV& eigenvalues, RM& eigenvectors, double scale)
{
    const int n = a.rows();
    const double t = 0.001 * std::fabs(scale);
    if (n == 3) {
        // Row 3 can be split off only if both of its couplings are insignificant. With scale 1 the
        // limit is 0.001: a(1,3) = a(2,3) = 0.0005 and a(1,2) = 0.5 fix pair 3 as a(3,3) with the
        // third unit vector and leave order 2. Only the upper triangle is looked at, and the zeros
        // of the split-off vectors come from the caller having cleared eigenvectors.
        if (significant(a(1, 3), t) || significant(a(2, 3), t))
            return 3;
        eigenvectors(3, 3) = 1.0;
        eigenvalues(3) = a(3, 3);
        if (significant(a(1, 2), t))
            return 2;
        eigenvectors(2, 2) = 1.0;
        eigenvalues(2) = a(2, 2);
        // Order 1 still has to be solved: the first pair is set by solve_leading_block, not here.
        return 1;
    }
    if (n == 2) {
        if (significant(a(1, 2), t))
            return 2;
        eigenvectors(2, 2) = 1.0;
        eigenvalues(2) = a(2, 2);
        return 1;
    }
    return n;
}

void solve_by_lapack(const RM& a, int m, RCV& eigenvalues, RM& eigenvectors)
{
    if (m <= 0)
        return;
    // dsyev replaces its input by the eigenvectors, so the block is copied into the output and
    // solved in place. The leading dimension is a.rows(), hence eigenvectors must have as many
    // rows as a, even when m is smaller.
    eigenvectors.insert(a, 1, 1, 1, 1, m, m);
    const lapack_int info = LAPACKE_dsyev(LAPACK_COL_MAJOR, 'V', 'L', m, eigenvectors.get_data(),
                                          a.rows(), eigenvalues.get_data());
    if (info == 0)
        return;
    // A failed LAPACK call raises no exception: the block is reported as zero eigenvalues with
    // unit vectors. Pairs beyond m, set by decoupled_order, stay as they are.
    for (int j = 1; j <= m; ++j) {
        eigenvalues(j) = 0.0;
        for (int i = 1; i <= m; ++i)
            eigenvectors(i, j) = i == j ? 1.0 : 0.0;
    }
}

// Method 1 is Jacobi for any order; method 2 takes closed forms up to order 3 and Jacobi above;
// any other value selects LAPACK.
void solve_leading_block(const RM& a, int m, RCV& eigenvalues, RM& eigenvectors, int method)
{
    if (method == 1) {
        // The iteration gets a copy as its working matrix because a is const and must stay
        // unchanged.
        RM work(a);
        jacobi_iteration(m, work.get_column_table(), eigenvalues.get_column_table()[1],
                         eigenvectors.get_column_table());
    } else if (method == 2) {
        if (m == 1) {
            eigenvectors(1, 1) = 1.0;
            eigenvalues(1) = a(1, 1);
        } else if (m == 2) {
            zk::rm::closed_form_order_2(a, eigenvalues, eigenvectors);
        } else if (m == 3) {
            zk::rm::closed_form_order_3(a, eigenvalues, eigenvectors);
        } else if (m > 3) {
            RM work(a);
            jacobi_iteration(m, work.get_column_table(), eigenvalues.get_column_table()[1],
                             eigenvectors.get_column_table());
        }
    } else {
        solve_by_lapack(a, m, eigenvalues, eigenvectors);
    }
}

double column_dot(const RM& v, int j, int k, int rows)
{
    double s = 0.0;
    for (int i = 1; i <= rows; ++i)
        s += v(i, j) * v(i, k);
    return s;
}

void scale_column(RM& v, int j, int rows, double factor)
{
    for (int i = 1; i <= rows; ++i)
        v(i, j) *= factor;
}

void normalise_column(RM& v, int j, int rows)
{
    const double norm = std::sqrt(column_dot(v, j, j, rows));
    // A column of practically zero length is left alone rather than divided by its norm.
    if (norm > ZK_TINY_VALUE)
        scale_column(v, j, rows, 1.0 / norm);
}

// Gram-Schmidt over the first m rows of columns 1..m, taken with column r first.
void orthonormalise(RM& v, int m, int r)
{
    // With m = 2 and r = 3 the leading column lies outside the block, and nothing is done. The
    // order array limits m and r to 3.
    if (m < r)
        return;
    int order[3] = {1, 2, 3};
    // The column taken first keeps its direction, and the others are made orthogonal to it. For r
    // = 3 the sequence is 3, 2, 1.
    std::swap(order[0], order[r - 1]);
    normalise_column(v, order[0], m);
    for (int k = 1; k < m; ++k) {
        const int col = order[k];
        for (int e = 0; e < k; ++e) {
            const int prev = order[e];
            const double ee = column_dot(v, prev, prev, m);
            if (!(ee > ZK_TINY_VALUE))
                continue;
            // The coefficient is computed from the column as already reduced by the earlier ones,
            // which limits the build-up of rounding errors.
            const double coefficient = column_dot(v, col, prev, m) / ee;
            for (int i = 1; i <= m; ++i)
                v(i, col) -= coefficient * v(i, prev);
        }
        normalise_column(v, col, m);
    }
}

void handle_coinciding_eigenvalues(int m, RCV& eigenvalues, RM& eigenvectors)
{
    if (eigenvalues.rows() == 3) {
        const double d21 = std::fabs(eigenvalues(2) - eigenvalues(1));
        const double d32 = std::fabs(eigenvalues(3) - eigenvalues(2));
        int first;
        // Picks the outer eigenvalue farther from the middle one, whose vector is well determined:
        // 5, 2, 2 gives column 1 and 2, 2, 5 gives column 3. The last branch is reached only when
        // a difference is not a number.
        if (d21 >= d32)
            first = 1;
        else if (d21 < d32)
            first = 3;
        else
            throw_zk(ZKException, 303, "0");
        if (is_equal(eigenvalues(1), eigenvalues(2), 1e-9, 0.01) ||
            (m > 2 && is_equal(eigenvalues(2), eigenvalues(3), 1e-10, 0.001)))
            orthonormalise(eigenvectors, m, first);
    } else if (eigenvalues.rows() == 2 &&
               is_equal(eigenvalues(1), eigenvalues(2), 1e-10, 0.001)) {
        // Column 2 becomes column 1 turned by a right angle: (0.6, 0.8) gives (-0.8, 0.6).
        eigenvectors(2, 2) = eigenvectors(1, 1);
        eigenvectors(1, 2) = -eigenvectors(2, 1);
    }
}

void solve_and_post_process(const RM& a, RCV& eigenvalues, RM& eigenvectors, int method,
                            double scale, int decouple)
{
    const int n = a.rows();
    const int m = (decouple && n <= 3) ? decoupled_order(a, eigenvalues, eigenvectors, scale) : n;
    solve_leading_block(a, m, eigenvalues, eigenvectors, method);
    handle_coinciding_eigenvalues(m, eigenvalues, eigenvectors);
    for (int j = 1; j <= eigenvectors.columns(); ++j)
        normalise_column(eigenvectors, j, eigenvectors.rows());
}

}  // namespace

double solve_symmetric_eigensystem(const RM& a, RCV& eigenvalues, RM& eigenvectors, int method,
                                   double scale, int decouple)
{
    // Clearing must come first, since the steps below write only parts of the outputs.
    eigenvalues.zero();
    eigenvectors.zero();
    bool failed = false;
    try {
        solve_and_post_process(a, eigenvalues, eigenvectors, method, scale, decouple);
    } catch (...) {
        failed = true;
        zk::rm::discard_current_exception();
    }
    // Whatever was thrown inside is replaced by one ZKException, raised after the handler has
    // ended. The outputs may then be partly filled.
    if (failed)
        throw_zk(ZKException, 303, "0");
    return 0.0;
}

// Scales a to a norm of order one so that the absolute thresholds of the closed forms apply
// to matrices of any magnitude; works on a scaled copy and leaves a untouched.
double solve_symmetric_eigensystem(const RM& a, RCV& eigenvalues, RM& eigenvectors,
                                   int decouple)
{
    const long count = static_cast<long>(a.rows()) * a.columns();
    const double s = count > 0 ? a.two_norm() / count : 0.0;
    if (s > 1e-10) {
        const ScaledCopy scaled(a, 1.0 / s);
        const double result =
            solve_symmetric_eigensystem(scaled, eigenvalues, eigenvectors, 2, 1.0, decouple);
        // Scaling changes the eigenvalues but not the eigenvectors, so only the former are scaled
        // back. With s = 50, an element 100 is solved as 2, and a computed eigenvalue 3 is
        // returned as 150.
        eigenvalues.multiply_by(s);
        return result;
    }
    // An empty or practically zero matrix gets zero eigenvalues and unit vectors, without dividing
    // by s.
    eigenvalues.zero();
    eigenvectors.zero();
    for (int i = 1; i <= a.rows(); ++i)
        eigenvectors(i, i) = 1.0;
    return 0.0;
}
