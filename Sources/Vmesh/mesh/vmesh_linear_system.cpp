// Small dense linear systems by Cramer's rule and by Gaussian elimination with full
// pivoting.
#include "Vmesh/vmesh_linear_system.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Elimination of the n x n matrix a with m right-hand sides b into x (all row-major);
// order holds the column permutation, n entries.
int eliminate(double* a, double* x, double* b, int n, int m, double tolerance, int* order) {
  for (int i = 0; i < n; ++i) order[i] = i;
  for (int i = 0; i < n; ++i) {
    // The first entry of largest magnitude, row by row and left to right.
    int pr = i, pc = i;
    double best = -1.0;
    for (int r = i; r < n; ++r)
      for (int c = i; c < n; ++c)
        if (std::fabs(a[r * n + c]) > best) best = std::fabs(a[r * n + c]), pr = r, pc = c;
    if (best < tolerance || best == 0.0) return 0;
    if (pr != i) {
      for (int c = i; c < n; ++c) std::swap(a[i * n + c], a[pr * n + c]);
      for (int j = 0; j < m; ++j) std::swap(b[i * m + j], b[pr * m + j]);
    }
    if (pc != i) {
      for (int r = 0; r < n; ++r) std::swap(a[r * n + i], a[r * n + pc]);
      std::swap(order[i], order[pc]);
    }
    for (int k = i + 1; k < n; ++k) {
      const double f = a[k * n + i] / a[i * n + i];
      for (int c = i; c < n; ++c) a[k * n + c] -= f * a[i * n + c];
      for (int j = 0; j < m; ++j) b[k * m + j] -= f * b[i * m + j];
    }
  }
  for (int j = 0; j < m; ++j)
    for (int i = n - 1; i >= 0; --i) {
      double s = b[i * m + j];
      for (int l = i + 1; l < n; ++l) s -= a[i * n + l] * x[l * m + j];
      x[i * m + j] = s / a[i * n + i];
    }
  // Back into the given order of the unknowns: position p holds unknown order[p].
  for (int p = 0; p < n; ++p)
    while (order[p] != p) {
      const int q = order[p];
      for (int j = 0; j < m; ++j) std::swap(x[p * m + j], x[q * m + j]);
      std::swap(order[p], order[q]);
    }
  return 1;
}

}  // namespace

int vmesh_solve_2x2_system(const double a[4], double x[2], const double b[2], double tolerance) {
  const double det = a[0] * a[3] - a[1] * a[2];
  if (std::fabs(det) < tolerance) return 0;
  const double inv = 1.0 / det;
  x[0] = (a[3] * b[0] - a[1] * b[1]) * inv;
  x[1] = (a[0] * b[1] - a[2] * b[0]) * inv;
  return 1;
}

int vmesh_solve_3x3_system(double a[9], double x[3], double b[3], double tolerance) {
  int order[3];
  return eliminate(a, x, b, 3, 1, tolerance, order);
}

int vmesh_solve_linear_system(double* a, double* x, double* b, int n, int m, double tolerance) {
  if (n <= 0) return 1;
  std::vector<int> order(static_cast<std::size_t>(n));
  return eliminate(a, x, b, n, m, tolerance, order.data());
}
