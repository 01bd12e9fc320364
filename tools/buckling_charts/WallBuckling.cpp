/*
 * Finds the height at which a plate strip loses stability under a load growing linearly from its
 * top. critical_length brackets that height by growing a trial height, then bisects, asking
 * is_stable at the trial heights. is_stable integrates matrices along the height, combines them
 * with the matrices from across_width into one band matrix, and takes a successful Cholesky
 * factorization as proof of stability. Nothing is kept between calls, so a trial height rebuilds
 * its matrices.
 */
#include "WallBuckling.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace wall_buckling {

namespace {

using Matrix = std::vector<std::vector<double>>;

Matrix zeros(int n) { return Matrix(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0)); }

// Derivative k (0, 1, 2) of the four Hermite cubics of an element of length h at t in [0, 1].
void hermite(double t, double h, int k, double out[4]) {
  // Slope shapes carry a factor h so that their dof is a true slope in s, and a derivative in t is
  // divided by h per order to become one in s.
  if (k == 0) {
    out[0] = 1 - 3 * t * t + 2 * t * t * t;
    out[1] = h * (t - 2 * t * t + t * t * t);
    out[2] = 3 * t * t - 2 * t * t * t;
    out[3] = h * (-t * t + t * t * t);
  } else if (k == 1) {
    out[0] = (-6 * t + 6 * t * t) / h;
    out[1] = 1 - 4 * t + 3 * t * t;
    out[2] = (6 * t - 6 * t * t) / h;
    out[3] = -2 * t + 3 * t * t;
  } else {
    out[0] = (-6 + 12 * t) / (h * h);
    out[1] = (-4 + 6 * t) / h;
    out[2] = (6 - 12 * t) / (h * h);
    out[3] = (-2 + 6 * t) / h;
  }
}

// The integral of weight * N_i^(p) * N_j^(q) over [0, length] with n elements, for the
// dofs (value, slope) of every node, without the dofs listed as held.
Matrix assemble(int n, double length, const std::function<double(double)>& weight, int p, int q,
                const std::vector<int>& held) {
  // Five Gauss points on [0, 1] are exact to degree 9. Two cubics times a linear weight reach
  // degree 7, so linear curing is integrated exactly and exponential curing approximately.
  static const double gx[5] = {0.04691007703066800, 0.2307653449471585, 0.5, 0.7692346550528415,
                               0.9530899229693320};
  static const double gw[5] = {0.1184634425280945, 0.2393143352496832, 0.2844444444444444, 0.2393143352496832,
                               0.1184634425280945};
  const int all = 2 * (n + 1);
  Matrix full = zeros(all);
  const double h = length / n;
  for (int e = 0; e < n; ++e)
    for (int g = 0; g < 5; ++g) {
      double a[4], b[4];
      hermite(gx[g], h, p, a);
      hermite(gx[g], h, q, b);
      // The weight is sampled at the position along the whole length: with h = 0.5, element 1 and
      // the middle point it is (1 + 0.5) * 0.5 = 0.75.
      const double f = gw[g] * h * weight((e + gx[g]) * h);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) full[static_cast<size_t>(2 * e + i)][static_cast<size_t>(2 * e + j)] += f * a[i] * b[j];
    }
  std::vector<int> keep;
  for (int i = 0; i < all; ++i)
    if (std::find(held.begin(), held.end(), i) == held.end()) keep.push_back(i);
  Matrix m = zeros(static_cast<int>(keep.size()));
  for (size_t i = 0; i < keep.size(); ++i)
    for (size_t j = 0; j < keep.size(); ++j) m[i][j] = full[static_cast<size_t>(keep[i])][static_cast<size_t>(keep[j])];
  return m;
}

Matrix transposed(const Matrix& a) {
  Matrix t = zeros(static_cast<int>(a.size()));
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < a.size(); ++j) t[j][i] = a[i][j];
  return t;
}

// Across the width: the mass, slope, curvature and mixed matrices of the mode shapes.
struct AcrossWidth {
  Matrix m0, m1, m2, m02;
};

AcrossWidth across_width(const WallCase& c) {
  if (c.edges == Edges::free || c.width >= 1e20) return {{{1.0}}, {{0.0}}, {{0.0}}, {{0.0}}};
  if (c.edges == Edges::simply_supported) {
    // w = f(x) sin(pi y / b): the width reduces to these numbers.
    const double k2 = std::pow(std::numbers::pi / c.width, 2);
    return {{{1.0}}, {{k2}}, {{k2 * k2}}, {{-k2}}};
  }
  const int n = c.elements_width;
  // Value and slope vanish at both edges; with 8 elements, dofs 0, 1, 16 and 17 go and 14 of 18
  // remain.
  const std::vector<int> held{0, 1, 2 * n, 2 * n + 1};
  const auto one = [](double) { return 1.0; };
  return {assemble(n, c.width, one, 0, 0, held), assemble(n, c.width, one, 1, 1, held),
          assemble(n, c.width, one, 2, 2, held), assemble(n, c.width, one, 0, 2, held)};
}

int elements_along_height(const WallCase& c, double l) {
  if (c.elements_height > 0) return c.elements_height;
  if (c.edges == Edges::free || c.width >= 1e20) return 48;
  // A height of 10 and a width of 2 give 40 elements; a height of 2 gives 8, raised to 24.
  return std::clamp(static_cast<int>(std::ceil(8.0 * l / c.width)), 24, 160);
}

// Cholesky of a symmetric band matrix (lower band, row i holds columns i - bw .. i);
// false when a pivot is not positive.
bool band_cholesky(std::vector<double>& a, int n, int bw) {
  // The diagonal sits at offset 0 of its row, the layout is_stable fills. Valid for i - bw <= j <=
  // i.
  auto at = [&](int i, int j) -> double& { return a[static_cast<size_t>(i) * (bw + 1) + (i - j)]; };
  for (int j = 0; j < n; ++j) {
    double d = at(j, j);
    for (int k = std::max(0, j - bw); k < j; ++k) d -= at(j, k) * at(j, k);
    // Written as a negation so that a NaN pivot also fails.
    if (!(d > 0.0)) return false;
    const double r = std::sqrt(d);
    at(j, j) = r;
    for (int i = j + 1; i <= std::min(n - 1, j + bw); ++i) {
      double v = at(i, j);
      for (int k = std::max(0, i - bw); k < j; ++k) v -= at(i, k) * at(j, k);
      at(i, j) = v / r;
    }
  }
  return true;
}

}  // namespace

double stiffness(const WallCase& c, double s) {
  if (c.exponential) return c.gamma - (c.gamma - 1.0) * std::exp(-c.ksi * s);
  return 1.0 + c.ksi * s;
}

bool is_stable(const WallCase& c, double l) {
  const int nx = elements_along_height(c, l);
  // s runs downward from the top, so the clamped bottom is the last node.
  const std::vector<int> bottom{2 * nx, 2 * nx + 1};
  const auto d = [&](double s) { return stiffness(c, s); };
  const auto force = [](double s) { return s; };
  const Matrix a2 = assemble(nx, l, d, 2, 2, bottom), a0 = assemble(nx, l, d, 0, 0, bottom),
               a1 = assemble(nx, l, d, 1, 1, bottom), a20 = assemble(nx, l, d, 2, 0, bottom),
               g1 = assemble(nx, l, force, 1, 1, bottom);
  const Matrix a02 = transposed(a20);
  const AcrossWidth y = across_width(c);
  const Matrix m20 = transposed(y.m02);
  const int mx = static_cast<int>(a2.size()), my = static_cast<int>(y.m0.size());
  // Height dofs couple at most 3 apart, so row - col reaches 3 * my + (my - 1).
  const int n = mx * my, bw = 4 * my - 1;
  std::vector<double> band(static_cast<size_t>(n) * (bw + 1), 0.0);
  const double nu = c.nu;
  for (int i = 0; i < mx; ++i)
    for (int k = std::max(0, i - 3); k <= i; ++k)
      for (int j = 0; j < my; ++j)
        for (int m = 0; m < my; ++m) {
          const int row = i * my + j, col = k * my + m;
          // The matrix is symmetric and the band has no room for the upper triangle; this skips m
          // > j when k equals i.
          if (col > row) continue;
          const size_t ui = static_cast<size_t>(i), uk = static_cast<size_t>(k), uj = static_cast<size_t>(j),
                       um = static_cast<size_t>(m);
          // Bending along the height, bending across the width, Poisson coupling and twist, less
          // the geometric stiffness of the weight.
          const double v = a2[ui][uk] * y.m0[uj][um] + a0[ui][uk] * y.m2[uj][um] +
                           nu * (a20[ui][uk] * y.m02[uj][um] + a02[ui][uk] * m20[uj][um]) +
                           2.0 * (1.0 - nu) * a1[ui][uk] * y.m1[uj][um] - g1[ui][uk] * y.m0[uj][um];
          band[static_cast<size_t>(row) * (bw + 1) + (row - col)] = v;
        }
  return band_cholesky(band, n, bw);
}

namespace {

// Bisection between a stable and an unstable height.
double critical_between(const WallCase& c, double stable, double unstable) {
  // The first bound stays stable and the second unstable, so the critical height remains between
  // them.
  while (unstable - stable > 1e-7 * unstable) {
    const double mid = 0.5 * (stable + unstable);
    (is_stable(c, mid) ? stable : unstable) = mid;
  }
  return 0.5 * (stable + unstable);
}

}  // namespace

double critical_length(const WallCase& c, double l_max) {
  // The lower start is taken as stable without a test; the upper one grows through 1.5, 1.95,
  // 2.535 until it fails.
  double lo = 0.05, hi = 1.5;
  while (is_stable(c, hi)) {
    lo = hi;
    hi *= 1.3;
    // The step may jump past l_max, so l_max itself is tested before it serves as the unstable
    // bound.
    if (hi > l_max) return is_stable(c, l_max) ? l_max : critical_between(c, lo, l_max);
  }
  return critical_between(c, lo, hi);
}

}  // namespace wall_buckling
