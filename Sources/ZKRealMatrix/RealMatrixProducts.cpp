// Sums, products and block copies of dense matrices. Every result element of a product is
// one sum over the inner index in increasing order; the loops follow the column-major
// storage so that the innermost loop runs over contiguous elements where it can.

#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

#include "ZKUtils/utility.h"

#include <algorithm>
#include <cmath>

namespace {

long element_count(const RM& m)
{
    return m.end() - m.begin();
}

inline double column_dot(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int k = 0; k < n; ++k)
        s += a[k] * b[k];
    return s;
}

// Rows r..r+R-1 of c(:, j) +/-= sum_k a(:, k) * f(k): the R sums stay in registers over
// the whole k loop, each taking its terms one by one in increasing k. from_zero: the sums
// start from 0 instead of c, what a zeroed c would give.
template <int R, bool subtract, bool from_zero, class Factor>
inline void accumulate_rows(double* cj, const RM& a, int r, int inner, Factor&& f)
{
    double acc[R];
    for (int i = 0; i < R; ++i)
        acc[i] = from_zero ? 0.0 : cj[r + i];
    for (int k = 1; k <= inner; ++k) {
        const double fk = f(k);
        const double* ak = &a(1, k) + r;
        for (int i = 0; i < R; ++i) {
            if (subtract)
                acc[i] -= ak[i] * fk;
            else
                acc[i] += ak[i] * fk;
        }
    }
    for (int i = 0; i < R; ++i)
        cj[r + i] = acc[i];
}

// c(:, j) +/-= sum_k a(:, k) * b(k, j) (b_transposed: b(j, k)), columns of c in order, in
// blocks of at most eight rows.
template <bool b_transposed, bool subtract, bool from_zero = false>
void accumulate_a_b(const RM& a, const RM& b, RM& c)
{
    constexpr int block = 8;
    const int m = c.rows();
    const int inner = a.columns();
    if (m <= 0)
        return;
    for (int j = 1; j <= c.columns(); ++j) {
        double* cj = &c(1, j);
        auto f = [&](int k) { return b_transposed ? b(j, k) : b(k, j); };
        int r = 0;
        for (; r + block <= m; r += block)
            accumulate_rows<block, subtract, from_zero>(cj, a, r, inner, f);
        switch (m - r) {
        case 1: accumulate_rows<1, subtract, from_zero>(cj, a, r, inner, f); break;
        case 2: accumulate_rows<2, subtract, from_zero>(cj, a, r, inner, f); break;
        case 3: accumulate_rows<3, subtract, from_zero>(cj, a, r, inner, f); break;
        case 4: accumulate_rows<4, subtract, from_zero>(cj, a, r, inner, f); break;
        case 5: accumulate_rows<5, subtract, from_zero>(cj, a, r, inner, f); break;
        case 6: accumulate_rows<6, subtract, from_zero>(cj, a, r, inner, f); break;
        case 7: accumulate_rows<7, subtract, from_zero>(cj, a, r, inner, f); break;
        default: break;
        }
    }
}

// c(i, j) += sum_k a(k, i) * b(k, j) (b_transposed: b(j, k)). Four elements of a column
// of c are summed side by side, each over k in increasing order.
template <bool b_transposed>
void accumulate_at_b(const RM& a, const RM& b, RM& c, bool start_from_zero)
{
    const int inner = a.rows();
    const int m = c.rows();
    for (int j = 1; j <= c.columns(); ++j) {
        auto b_kj = [&](int k) { return b_transposed ? b(j, k) : b(k, j); };
        int i = 1;
        // The plain product adds its whole sum to c, the transposed one each term.
        const bool from_c = b_transposed && !start_from_zero;
        for (; i + 3 <= m; i += 4) {
            double s0 = from_c ? c(i, j) : 0.0;
            double s1 = from_c ? c(i + 1, j) : 0.0;
            double s2 = from_c ? c(i + 2, j) : 0.0;
            double s3 = from_c ? c(i + 3, j) : 0.0;
            if (inner > 0) {
                const double* a0 = &a(1, i);
                const double* a1 = &a(1, i + 1);
                const double* a2 = &a(1, i + 2);
                const double* a3 = &a(1, i + 3);
                for (int k = 0; k < inner; ++k) {
                    const double f = b_kj(k + 1);
                    s0 += a0[k] * f;
                    s1 += a1[k] * f;
                    s2 += a2[k] * f;
                    s3 += a3[k] * f;
                }
            }
            if (!b_transposed && !start_from_zero) {
                s0 = c(i, j) + s0;
                s1 = c(i + 1, j) + s1;
                s2 = c(i + 2, j) + s2;
                s3 = c(i + 3, j) + s3;
            }
            c(i, j) = s0;
            c(i + 1, j) = s1;
            c(i + 2, j) = s2;
            c(i + 3, j) = s3;
        }
        for (; i <= m; ++i) {
            double s = start_from_zero ? 0.0 : c(i, j);
            if (inner > 0) {
                const double* ai = &a(1, i);
                if (b_transposed)
                    for (int k = 1; k <= inner; ++k)
                        s += ai[k - 1] * b(j, k);
                else
                    s += column_dot(ai, &b(1, j), inner);
            }
            c(i, j) = s;
        }
    }
}

}  // namespace

void addition(const RM& a, const RM& b, RM& c)
{
    const long n = element_count(c);
    const double* x = a.begin();
    const double* y = b.begin();
    double* z = c.begin();
    for (long k = 0; k < n; ++k)
        z[k] = x[k] + y[k];
}

void subtraction(const RM& a, const RM& b, RM& c)
{
    const long n = element_count(c);
    const double* x = a.begin();
    const double* y = b.begin();
    double* z = c.begin();
    for (long k = 0; k < n; ++k)
        z[k] = x[k] - y[k];
}

void addition(const RM& a, double s, RM& c)
{
    c = a;
    c.add(s);
}

void addition(double s, const RM& a, RM& c)
{
    c = a;
    c.add(s);
}

void multiplication(double s, const RM& a, RM& c)
{
    c = a;
    c.multiply_by(s);
}

void multiplication(const RM& a, double s, RM& c)
{
    c = a;
    c.multiply_by(s);
}

// Every entry of c is written: the sums start from 0, no zeroing first.
void multiplication(const RM& a, const RM& b, RM& c)
{
    accumulate_a_b<false, false, true>(a, b, c);
}

void multiplication_transp(const RM& a, const RM& b, RM& c)
{
    accumulate_a_b<true, false, true>(a, b, c);
}

void transp_multiplication(const RM& a, const RM& b, RM& c)
{
    accumulate_at_b<false>(a, b, c, true);
}

void transp_multiplication_transp(const RM& a, const RM& b, RM& c)
{
    accumulate_at_b<true>(a, b, c, true);
}

void add_multiplication(const RM& a, const RM& b, RM& c)
{
    accumulate_a_b<false, false>(a, b, c);
}

void add_multiplication_transp(const RM& a, const RM& b, RM& c)
{
    accumulate_a_b<true, false>(a, b, c);
}

void add_transp_multiplication(const RM& a, const RM& b, RM& c)
{
    accumulate_at_b<false>(a, b, c, false);
}

void add_transp_multiplication_transp(const RM& a, const RM& b, RM& c)
{
    accumulate_at_b<true>(a, b, c, false);
}

void subtract_multiplication(const RM& a, const RM& b, RM& c)
{
    accumulate_a_b<false, true>(a, b, c);
}

double inner_product(const RM& a, const RM& b)
{
    const long n = std::min(element_count(a), element_count(b));
    const double* x = a.begin();
    const double* y = b.begin();
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    long k = 0;
    for (; k + 4 <= n; k += 4) {
        s[0] += x[k] * y[k];
        s[1] += x[k + 1] * y[k + 1];
        s[2] += x[k + 2] * y[k + 2];
        s[3] += x[k + 3] * y[k + 3];
    }
    for (; k < n; ++k)
        s[0] += x[k] * y[k];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

void extraction(const RM& src, int row, int column, RM& out)
{
    src.extract(row, column, out);
}

void insertion(const RM& src, RM& dst, int row, int column)
{
    dst.insert(src, row, column);
}

void insertion(const RM& src, int src_row, int src_column, RM& dst, int dst_row,
               int dst_column, int n_rows, int n_columns)
{
    dst.insert(src, src_row, src_column, dst_row, dst_column, n_rows, n_columns);
}

RM transpose(const RM& a)
{
    RM t(a.columns(), a.rows());
    for (int j = 1; j <= t.columns(); ++j)
        for (int i = 1; i <= t.rows(); ++i)
            t(i, j) = a(j, i);
    return t;
}

// u = r + p - q, w = s - t, x = (u.s)/(u.w) unless the denominator is negligible,
// then u = (1 - x) p - x r + x q, formed in the order of the update formula.
void secant_newton_update(const RCV& p, const RCV& q, const RCV& r, const RCV& s,
                          const RCV& t, RCV& w, RCV& u)
{
    u = r;
    u += p;
    u -= q;
    w = s;
    w -= t;
    const double alpha = inner_product(u, s);
    const double beta = inner_product(u, w);
    const double x =
        std::fabs(beta) > std::fabs(alpha) * ZK_RELATIVE_FLOOR ? alpha / beta : 0.0;
    multiplication(1.0 - x, p, w);
    u = w;
    multiplication(-x, r, w);
    u += w;
    multiplication(x, q, w);
    u += w;
}
