// Static condensation kc = K_rr - K_rc K_cc^-1 K_cr of a stiffness matrix onto the retained
// indices (those not listed as removed, in increasing order).

#include "ZKRealMatrix/ZKRealMatrix.h"

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "RMErrors.h"
#include "ZKUtils/utility.h"

#include <cmath>
#include <vector>

namespace {

// Retained indices of 1..n, or an assertion when the list is not a set of distinct indices
// of k or kc cannot hold the result.
std::vector<int> retained_indices(const RM& k, const int* removed, int count, const RM& kc)
{
    const int n = k.rows();
    std::vector<char> is_removed(n + 1, 0);
    for (int a = 0; a < count; ++a) {
        const int c = removed[a];
        if (c < 1 || c > n || is_removed[c])
            throw_zk(ZKException, 303, "0");
        is_removed[c] = 1;
    }
    if (k.columns() != n || kc.rows() < n - count || kc.columns() < n - count)
        throw_zk(ZKException, 303, "0");
    std::vector<int> retained;
    retained.reserve(n - count);
    for (int i = 1; i <= n; ++i)
        if (!is_removed[i])
            retained.push_back(i);
    return retained;
}

bool negligible_pivot(double pivot)
{
    return !(std::fabs(pivot) > ZK_TINY_VALUE);
}

// Six components to three: retained 1, 4, 6, removed 2, 3, 5, with the inverse of the
// 3 x 3 block K_cc in closed form (cofactors over the determinant).
void condense_six_to_three(const RM& k, RM& kc)
{
    static constexpr int r[3] = {1, 4, 6};
    static constexpr int c[3] = {2, 3, 5};
    double b[3][3];
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
            b[p][q] = k(c[p], c[q]);
    double cof[3][3];
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
            const int p1 = (p + 1) % 3, p2 = (p + 2) % 3;
            const int q1 = (q + 1) % 3, q2 = (q + 2) % 3;
            cof[p][q] = b[p1][q1] * b[p2][q2] - b[p1][q2] * b[p2][q1];
        }
    const double det = b[0][0] * cof[0][0] + b[0][1] * cof[0][1] + b[0][2] * cof[0][2];
    if (negligible_pivot(det))
        throw_zk(ZKException, 303, "0");
    double inv[3][3];  // inverse = transposed cofactors / det
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
            inv[p][q] = cof[q][p] / det;
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 3; ++l) {
            double s = 0.0;
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q)
                    s += k(r[j], c[p]) * inv[p][q] * k(c[q], r[l]);
            kc(j + 1, l + 1) = k(r[j], r[l]) - s;
        }
}

// Six components to five: index 3 removed in one elimination step.
void condense_six_to_five(const RM& k, RM& kc)
{
    static constexpr int r[5] = {1, 2, 4, 5, 6};
    const double pivot = k(3, 3);
    if (negligible_pivot(pivot))
        throw_zk(ZKException, 303, "0");
    for (int j = 0; j < 5; ++j)
        for (int l = 0; l < 5; ++l)
            kc(j + 1, l + 1) = k(r[j], r[l]) - k(r[j], 3) * k(3, r[l]) / pivot;
}

// Any list: Gaussian elimination of the removed indices one after another on a work copy,
// so that coupled removed indices give the exact Schur complement. A zero or, relative to
// the products it divides, negligible pivot is reported, never divided by.
void condense_by_elimination(const RM& k, const int* removed, int count,
                             const std::vector<int>& retained, RM& kc)
{
    const int n = k.rows();
    std::vector<double> w(k.begin(), k.end());
    auto W = [&w, n](int i, int j) -> double& { return w[(j - 1) * static_cast<long>(n) + i - 1]; };
    std::vector<char> active(n + 1, 1);
    for (int a = 0; a < count; ++a) {
        const int c = removed[a];
        const double pivot = W(c, c);
        if (negligible_pivot(pivot))
            throw_zk(ZKException, 303, "0");
        active[c] = 0;
        for (int m = 1; m <= n; ++m) {
            if (!active[m])
                continue;
            const double wcm = W(c, m);
            for (int i = 1; i <= n; ++i) {
                if (!active[i])
                    continue;
                const double term = W(i, c) * wcm;
                if (std::fabs(pivot) < std::fabs(term) * ZK_RELATIVE_FLOOR)
                    throw_zk(ZKException, 303, "0");
                W(i, m) -= term / pivot;
            }
        }
    }
    const int nr = static_cast<int>(retained.size());
    for (int l = 1; l <= nr; ++l)
        for (int j = 1; j <= nr; ++j)
            kc(j, l) = W(retained[j - 1], retained[l - 1]);
}

}  // namespace

void RM::static_condensation(const RM& k, AB_UM<int, int>& removed, RM& kc)
{
    const int count = removed.GetSize();
    std::vector<int> list(count);
    for (int a = 1; a <= count; ++a)
        list[a - 1] = removed(a);
    const std::vector<int> retained = retained_indices(k, list.data(), count, kc);
    const int n = k.rows();
    if (n == 6 && kc.rows() == 3 && count == 3 && list[0] == 2 && list[1] == 3 && list[2] == 5)
        condense_six_to_three(k, kc);
    else if (n == 6 && kc.rows() == 5 && count == 1 && list[0] == 3)
        condense_six_to_five(k, kc);
    else
        condense_by_elimination(k, list.data(), count, retained, kc);
}
