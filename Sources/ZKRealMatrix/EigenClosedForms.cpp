// Closed-form eigensolutions of order 2 and 3: eigenvalues from the characteristic
// polynomial, eigenvectors from a row of A - lambda I (order 2) or from a row of the
// cofactor matrix of A - lambda I (order 3), pivoting on the largest admissible entry.

#include "RMEigenClosedForms.h"

#include "ZKRealMatrix/ZKRealVector.h"

#include "ZKUtils/utility.h"

#include <cmath>
#include <utility>

namespace zk::rm {

namespace {

constexpr double unbounded = 1e300;

// Real parts of the two roots of x^2 + b x + c = 0.
void quadratic_real_parts(double b, double c, double roots[2])
{
    double root = 0.0;
    ZKComplex r1{0.0, 0.0}, r2{0.0, 0.0};
    solve_quadratic_eqn(1.0, b, c, root, -unbounded, unbounded, 0, nullptr, 0, &r1, &r2);
    roots[0] = r1.re;
    roots[1] = r2.re;
}

// Real parts of the three roots of x^3 + b x^2 + c x + d = 0.
void cubic_real_parts(double b, double c, double d, double roots[3])
{
    double root = 0.0;
    ZKComplex r1{0.0, 0.0}, r2{0.0, 0.0}, r3{0.0, 0.0};
    solve_cubic_eqn(1.0, b, c, d, root, -unbounded, unbounded, 0, nullptr, 0, &r1, &r2, &r3);
    roots[0] = r1.re;
    roots[1] = r2.re;
    roots[2] = r3.re;
}

void set_unit_vectors(RM& v, int m)
{
    for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= m; ++i)
            v(i, j) = i == j ? 1.0 : 0.0;
}

double det2(double a11, double a12, double a21, double a22)
{
    return a11 * a22 - a21 * a12;
}

// Determinant of the leading 3 x 3 block, summed as the matrix determinant sums it.
double leading_det3(const RM& a)
{
    return a(1, 2) * a(2, 3) * a(3, 1) + a(1, 1) * a(2, 2) * a(3, 3) +
           a(2, 1) * a(1, 3) * a(3, 2) - a(3, 1) * a(2, 2) * a(1, 3) -
           a(3, 2) * a(2, 3) * a(1, 1) - a(2, 1) * a(3, 3) * a(1, 2);
}

struct Matrix3 {
    double m[4][4];  // 1-based
};

// Cofactor C_rk = (-1)^(r+k) times the minor of M without row r and column k.
double cofactor(const Matrix3& M, int r, int k)
{
    const int r1 = r == 1 ? 2 : 1, r2 = r == 3 ? 2 : 3;
    const int k1 = k == 1 ? 2 : 1, k2 = k == 3 ? 2 : 3;
    const double minor = M.m[r1][k1] * M.m[r2][k2] - M.m[r1][k2] * M.m[r2][k1];
    return ((r + k) % 2 == 0) ? minor : -minor;
}

// Eigenvector of a repeated eigenvalue: a vector orthogonal to the column sums of M, by the
// last rule that applies. Answers the component set to 1, or 0 when none applies.
int vector_from_column_sums(const Matrix3& M, const bool free[4], double invariant1,
                            double x[4])
{
    double s[4];
    for (int k = 1; k <= 3; ++k)
        s[k] = M.m[1][k] + M.m[2][k] + M.m[3][k];
    const double total = std::fabs(s[1]) + std::fabs(s[2]) + std::fabs(s[3]);
    if (!(total > 1e-10 && total > 1e-6 * std::fabs(invariant1)))
        return 0;
    // (component that becomes 1, divisor index, other index)
    struct Rule {
        int one, by, other;
    };
    static constexpr Rule rules[6] = {{2, 1, 2}, {3, 1, 3}, {1, 2, 1},
                                      {3, 2, 3}, {1, 3, 1}, {2, 3, 2}};
    const Rule* chosen = nullptr;
    for (const Rule& rule : rules) {
        const double by = std::fabs(s[rule.by]);
        const double other = std::fabs(s[rule.other]);
        if (free[rule.one] && by > 1e-10 && by > 1e-6 * other && other > 0.0)
            chosen = &rule;
    }
    if (!chosen)
        return 0;
    x[1] = x[2] = x[3] = 0.0;
    x[chosen->one] = 1.0;
    x[chosen->by] = -s[chosen->other] / s[chosen->by];
    return chosen->one;
}

}  // namespace

void closed_form_order_2(const RM& A, RCV& eigenvalues, RM& V)
{
    const double a = A(1, 1), b = A(2, 2), c = A(1, 2), e = A(2, 1);
    double lambda[2];
    quadratic_real_parts(-(a + b), a * b - c * c, lambda);
    if (lambda[0] < lambda[1])
        std::swap(lambda[0], lambda[1]);
    eigenvalues(1) = lambda[0];
    eigenvalues(2) = lambda[1];

    const double min_pivot = 1e-6 * std::fabs(a + b);
    bool second_free = true;  // form with second component 1
    bool first_free = true;   // form with first component 1
    for (int k = 1; k <= 2; ++k) {
        const double l = lambda[k - 1];
        const double candidates[4] = {a - l, e, c, b - l};
        int best = -1;
        for (int p = 0; p < 4; ++p) {
            if ((p < 2 && !second_free) || (p >= 2 && !first_free))
                continue;
            if (best < 0 || std::fabs(candidates[p]) > std::fabs(candidates[best]))
                best = p;
        }
        const double pivot = best < 0 ? 0.0 : std::fabs(candidates[best]);
        if (!(pivot > 1e-10 && pivot > min_pivot)) {
            set_unit_vectors(V, 2);
            return;
        }
        double x1, x2;
        switch (best) {
        case 0: x1 = -c / (a - l); x2 = 1.0; break;
        case 1: x1 = -(b - l) / e; x2 = 1.0; break;
        case 2: x1 = 1.0; x2 = -(a - l) / c; break;
        default: x1 = 1.0; x2 = -e / (b - l); break;
        }
        if (best < 2)
            second_free = false;
        else
            first_free = false;
        const double norm = std::sqrt(x1 * x1 + x2 * x2);
        V(1, k) = x1 / norm;
        V(2, k) = x2 / norm;
    }
    if (std::fabs(det2(V(1, 1), V(1, 2), V(2, 1), V(2, 2))) < 1e-10)
        set_unit_vectors(V, 2);
}

void closed_form_order_3(const RM& A, RCV& eigenvalues, RM& V)
{
    const double i1 = A(1, 1) + A(2, 2) + A(3, 3);
    const double i2 = A(1, 1) * A(2, 2) + A(2, 2) * A(3, 3) + A(1, 1) * A(3, 3) -
                      A(1, 2) * A(1, 2) - A(1, 3) * A(1, 3) - A(2, 3) * A(2, 3);
    const double i3 = leading_det3(A);
    double lambda[3];
    cubic_real_parts(-i1, i2, -i3, lambda);
    if (lambda[0] < lambda[1])
        std::swap(lambda[0], lambda[1]);
    if (lambda[0] < lambda[2])
        std::swap(lambda[0], lambda[2]);
    if (lambda[1] < lambda[2])
        std::swap(lambda[1], lambda[2]);
    for (int k = 1; k <= 3; ++k)
        eigenvalues(k) = lambda[k - 1];

    // Candidate cofactors (r, k): component 3, then 2, then 1.
    static constexpr int candidates[9][2] = {{3, 3}, {1, 3}, {2, 3}, {3, 2}, {1, 2},
                                             {2, 2}, {3, 1}, {1, 1}, {2, 1}};
    const double min_pivot = 1e-9 * std::fabs(i1);
    bool free[4] = {false, true, true, true};
    for (int e = 1; e <= 3; ++e) {
        Matrix3 M;
        for (int r = 1; r <= 3; ++r)
            for (int k = 1; k <= 3; ++k)
                M.m[r][k] = A(r, k) - (r == k ? lambda[e - 1] : 0.0);
        int best_r = 0, best_k = 0;
        double best = 0.0;
        for (const auto& cand : candidates) {
            if (!free[cand[1]])
                continue;
            const double value = cofactor(M, cand[0], cand[1]);
            if (best_k == 0 || std::fabs(value) > std::fabs(best)) {
                best = value;
                best_r = cand[0];
                best_k = cand[1];
            }
        }
        double x[4] = {0.0, 0.0, 0.0, 0.0};
        if (best_k != 0 && std::fabs(best) > 1e-10 && std::fabs(best) > min_pivot) {
            for (int k = 1; k <= 3; ++k)
                x[k] = cofactor(M, best_r, k) / best;
            x[best_k] = 1.0;
            free[best_k] = false;
        } else {
            const int set = vector_from_column_sums(M, free, i1, x);
            if (set != 0)
                free[set] = false;
        }
        for (int r = 1; r <= 3; ++r)
            V(r, e) = x[r];
    }

    // A vector left (near) zero takes the first free unit direction, in the order 2, 3, 1;
    // that direction is then taken, so two such vectors never coincide.
    for (int e = 1; e <= 3; ++e) {
        const double norm = std::sqrt(V(1, e) * V(1, e) + V(2, e) * V(2, e) + V(3, e) * V(3, e));
        if (norm > ZK_TINY_VALUE) {
            for (int r = 1; r <= 3; ++r)
                V(r, e) /= norm;
            continue;
        }
        for (int k : {2, 3, 1})
            if (free[k]) {
                V(k, e) = 1.0;
                free[k] = false;
                break;
            }
    }
    if (std::fabs(leading_det3(V)) < 1e-10)
        set_unit_vectors(V, 3);
}

}  // namespace zk::rm
