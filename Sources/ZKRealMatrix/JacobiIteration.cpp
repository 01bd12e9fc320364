// Cyclic Jacobi iteration for symmetric matrices of order up to three, on 1-based arrays.
// a[p][q] (p < q) is the strict triangle that the rotations annihilate; d[1..n] collects
// the eigenvalues and v[k][1..n] eigenvector k. The eigenvalues are not sorted.

#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

#include "RMErrors.h"

#include <cmath>

namespace {

// Each sweep visits the pairs p < q and turns rows p and q so that a[p][q] vanishes, applying the
// same turn to v. Later turns refill earlier zeros, but the off-diagonal sum shrinks until it is
// exactly zero, which ends the iteration. The strict upper triangle of a is destroyed; its
// diagonal and lower triangle stay as given.
constexpr int max_order = 3;
constexpr int max_sweeps = 50;

// (g, h) -> (g - s (h + g tau), h + s (g - h tau))
inline void rotate(double& x, double& y, double s, double tau)
{
    const double g = x;
    const double h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
}

}  // namespace

void jacobi_iteration(int n, double** a, double* d, double** v)
{
    // b and z below have room for three entries, so a larger order must stop here.
    if (n > max_order)
        throw_zk(ZKException, 303, "n <= 3");
    double b[max_order + 1];
    double z[max_order + 1];
    for (int p = 1; p <= n; ++p) {
        for (int q = 1; q <= n; ++q)
            v[p][q] = 0.0;
        v[p][p] = 1.0;
        b[p] = d[p] = a[p][p];
        z[p] = 0.0;
    }
    for (int sweep = 1; sweep <= max_sweeps; ++sweep) {
        double sm = 0.0;
        for (int p = 1; p < n; ++p)
            for (int q = p + 1; q <= n; ++q)
                sm += std::fabs(a[p][q]);
        if (sm == 0.0 || std::isnan(sm))
            return;
        // Early sweeps skip small entries: with n = 3 and sm = 0.9 the limit is 0.02.
        const double threshold = sweep < 4 ? 0.2 * sm / (n * n) : 0.0;
        for (int p = 1; p < n; ++p)
            for (int q = p + 1; q <= n; ++q) {
                const double g = 100.0 * std::fabs(a[p][q]);
                if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
                    std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0;
                    continue;
                }
                if (!(std::fabs(a[p][q]) > threshold))
                    continue;
                double h = d[q] - d[p];
                double t;
                // When h dwarfs the entry, t = a/h is exact enough and theta squared cannot
                // overflow.
                if (std::fabs(h) + g == std::fabs(h)) {
                    t = a[p][q] / h;
                } else {
                    const double theta = 0.5 * h / a[p][q];
                    // The smaller root keeps the turn within 45 degrees. For d = 1 and 3 with a =
                    // 1, theta = 1 and t = 0.414, giving 0.586 and 3.414.
                    t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                    if (theta < 0.0)
                        t = -t;
                }
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                const double s = t * c;
                const double tau = s / (1.0 + c);
                h = t * a[p][q];
                z[p] -= h;
                z[q] += h;
                d[p] -= h;
                d[q] += h;
                a[p][q] = 0.0;
                // Three ranges of j keep each access above the diagonal.
                for (int j = 1; j < p; ++j)
                    rotate(a[j][p], a[j][q], s, tau);
                for (int j = p + 1; j < q; ++j)
                    rotate(a[p][j], a[j][q], s, tau);
                for (int j = q + 1; j <= n; ++j)
                    rotate(a[p][j], a[q][j], s, tau);
                for (int j = 1; j <= n; ++j)
                    rotate(v[p][j], v[q][j], s, tau);
            }
        // Rebuilding d from the summed changes limits the rounding error.
        for (int p = 1; p <= n; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0;
        }
    }
    throw_zk(ZKException, 303, "i < 51");
}
