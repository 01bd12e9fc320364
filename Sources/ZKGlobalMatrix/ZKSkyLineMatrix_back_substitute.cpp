// Forward reduction, diagonal scaling and back substitution with the factorised
// skyline matrix, for one right-hand side; leading zeros of the right-hand side are
// skipped. out receives b^T A^-1 b of the (scaled) system.
//
// Column by column (the reference) the sweeps are the library's dot products and
// updates. By panels they run on kernels of their own, of the same bits at every vector
// width: forward, each column's dot product is summed in eight lanes, lane l taking the
// rows of its column that are l past a multiple of eight, in the order of the rows, and
// the lanes then added in a fixed tree; backward, every entry of x takes its updates
// one fused multiply-add at a time, from the last column to the first. The part of a
// panel that reaches the rows above it (forward: the lanes over the finished unknowns,
// kept per column and carried on inside the panel; backward: the updates of the rows
// above) is shared by a team of threads, column by column forward and by fixed blocks
// of rows backward; the part inside the panel stays on the thread of the call. Panels
// start at multiples of eight rows, so that splitting a dot product at a panel leaves
// its lanes as they are: the bits depend neither on the thread count nor on whether the
// team was woken.
#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKGlobalMatrixModel.h"
#include "ZKUtils/ZKStream.h"

namespace {
// Columns per forward task, rows per backward task, and the least number of profile
// entries above a panel worth waking the team for.
constexpr int kColumnsPerTask = 16;
constexpr int kRowsPerTask = 512;
constexpr unsigned long long kThreadedEntries = 32768;
constexpr int kLanes = 8;

// The lanes of the dot product of a column with x over the rows r0 .. r1-1 (1-based,
// r0 >= top): col holds the column from its row top, x is 1-based. The rows go by groups
// of eight from a row 8k+1; rows of a group outside r0 .. r1-1 add +0 to their lane.
void dot_lanes_plain(const double* col, int top, int r0, int r1, const double* x, double* lanes) {
  for (int g = r0 - (r0 - 1) % kLanes; g < r1; g += kLanes)
    for (int l = 0; l < kLanes; ++l) {
      const int r = g + l;
      lanes[l] = r >= r0 && r < r1 ? std::fma(col[r - top], x[r], lanes[l]) : lanes[l] + 0.0;
    }
}

// Lanes a .. b-1 of a group of eight set.
__mmask8 group_mask(int a, int b) { return static_cast<__mmask8>(((1u << b) - 1) & ~((1u << a) - 1)); }

__attribute__((target("avx512f"))) void dot_lanes_avx512(const double* col, int top, int r0, int r1, const double* x,
                                                          double* lanes) {
  __m512d acc = _mm512_loadu_pd(lanes);
  for (int g = r0 - (r0 - 1) % kLanes; g < r1; g += kLanes) {
    const double* c = col + (g - top);
    if (g >= r0 && g + kLanes <= r1) {
      acc = _mm512_fmadd_pd(_mm512_loadu_pd(c), _mm512_loadu_pd(x + g), acc);
    } else {
      const __mmask8 m = group_mask(std::max(r0, g) - g, std::min(r1, g + kLanes) - g);
      acc = _mm512_fmadd_pd(_mm512_maskz_loadu_pd(m, c), _mm512_maskz_loadu_pd(m, x + g), acc);
    }
  }
  _mm512_storeu_pd(lanes, acc);
}

__attribute__((target("avx2,fma"))) void dot_lanes_avx2(const double* col, int top, int r0, int r1, const double* x,
                                                        double* lanes) {
  __m256d lo = _mm256_loadu_pd(lanes), hi = _mm256_loadu_pd(lanes + 4);
  for (int g = r0 - (r0 - 1) % kLanes; g < r1; g += kLanes) {
    const double* c = col + (g - top);
    if (g >= r0 && g + kLanes <= r1) {
      lo = _mm256_fmadd_pd(_mm256_loadu_pd(c), _mm256_loadu_pd(x + g), lo);
      hi = _mm256_fmadd_pd(_mm256_loadu_pd(c + 4), _mm256_loadu_pd(x + g + 4), hi);
    } else {
      const unsigned m = group_mask(std::max(r0, g) - g, std::min(r1, g + kLanes) - g);
      const __m256i ml = _mm256_set_epi64x(m & 8 ? -1 : 0, m & 4 ? -1 : 0, m & 2 ? -1 : 0, m & 1 ? -1 : 0);
      const __m256i mh = _mm256_set_epi64x(m & 128 ? -1 : 0, m & 64 ? -1 : 0, m & 32 ? -1 : 0, m & 16 ? -1 : 0);
      lo = _mm256_fmadd_pd(_mm256_maskload_pd(c, ml), _mm256_maskload_pd(x + g, ml), lo);
      hi = _mm256_fmadd_pd(_mm256_maskload_pd(c + 4, mh), _mm256_maskload_pd(x + g + 4, mh), hi);
    }
  }
  _mm256_storeu_pd(lanes, lo), _mm256_storeu_pd(lanes + 4, hi);
}

double sum_of_lanes(const double* l) { return ((l[0] + l[4]) + (l[2] + l[6])) + ((l[1] + l[5]) + (l[3] + l[7])); }

// y[i] less a u[i], i < n, one fused multiply-add each.
void update_plain(int n, double a, const double* u, double* y) {
  for (int i = 0; i < n; ++i) y[i] = std::fma(-a, u[i], y[i]);
}

__attribute__((target("avx512f"))) void update_avx512(int n, double a, const double* u, double* y) {
  const __m512d c = _mm512_set1_pd(a);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512d y0 = _mm512_fnmadd_pd(c, _mm512_loadu_pd(u + i), _mm512_loadu_pd(y + i));
    const __m512d y1 = _mm512_fnmadd_pd(c, _mm512_loadu_pd(u + i + 8), _mm512_loadu_pd(y + i + 8));
    _mm512_storeu_pd(y + i, y0), _mm512_storeu_pd(y + i + 8, y1);
  }
  for (; i < n; i += 8) {
    const __mmask8 m = static_cast<__mmask8>((1u << std::min(8, n - i)) - 1);
    _mm512_mask_storeu_pd(y + i, m,
                          _mm512_fnmadd_pd(c, _mm512_maskz_loadu_pd(m, u + i), _mm512_maskz_loadu_pd(m, y + i)));
  }
}

__attribute__((target("avx2,fma"))) void update_avx2(int n, double a, const double* u, double* y) {
  const __m256d c = _mm256_set1_pd(a);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256d y0 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(u + i), _mm256_loadu_pd(y + i));
    const __m256d y1 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(u + i + 4), _mm256_loadu_pd(y + i + 4));
    _mm256_storeu_pd(y + i, y0), _mm256_storeu_pd(y + i + 4, y1);
  }
  update_plain(n - i, a, u + i, y + i);
}

struct SweepKernels {
  void (*dot)(const double*, int, int, int, const double*, double*) = dot_lanes_plain;
  void (*update)(int, double, const double*, double*) = update_plain;
};

bool sweep_kernels_of_width(int width, SweepKernels& k) {
  __builtin_cpu_init();
  if (width == 8 && __builtin_cpu_supports("avx512f")) return k = {dot_lanes_avx512, update_avx512}, true;
  if (width == 4 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return k = {dot_lanes_avx2, update_avx2}, true;
  if (width == 1) return k = {}, true;
  return false;
}

SweepKernels sweep_kernels_for_this_processor() {
  SweepKernels k;
  for (int width : {8, 4, 1})
    if (sweep_kernels_of_width(width, k)) break;
  return k;
}

const SweepKernels sweep_kernels = sweep_kernels_for_this_processor();

}  // namespace

bool zk_skyline_dot_lanes(int width, const double* col, int top, int r0, int r1, const double* x, double* lanes) {
  SweepKernels k;
  if (!sweep_kernels_of_width(width, k)) return false;
  k.dot(col, top, r0, r1, x, lanes);
  return true;
}

bool zk_skyline_update(int width, int n, double a, const double* u, double* y) {
  SweepKernels k;
  if (!sweep_kernels_of_width(width, k)) return false;
  k.update(n, a, u, y);
  return true;
}

void ZKSkyLineMatrix::back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                                      int warn_zero) {
  const int n = static_cast<int>(diagonal.GetSize());
  zk_gm_report_task(6, "Back substitution", 1, n, 1);
  if (compact_first != 0) b.compact_vector();
  double* x = zk_one_based(b.data());
  const bool scaled = matrix_unify != 0 && n > 0;
  if (scaled)
    for (int i = 1; i <= n; ++i) x[i] *= unify_factors(i);
  out = 0.0;
  int f = 1;
  while (f <= n && std::fabs(x[f]) <= ZK_GM_TINY) ++f;
  if (f > n) {
    if (warn_zero != 0) zk_issue_message("ZKFEModel", 706);
    zk_gm_report_task(6, "Back substitution", 0, 0, 0);
    return;
  }
  substitute(x, f, n == number_of_dofs ? factorisation_panel_width() : 0, out);
  if (scaled && symmetry != 0)
    for (int i = 1; i <= n; ++i) x[i] *= unify_factors(i);
  if (update_slaves != 0) b.update_slave_dofs();
  zk_gm_report_task(6, "Back substitution", 0, 0, 0);
}

void ZKSkyLineMatrix::substitute(double* x, int f, int W, double& out, int forced_threads) {
  const int n = static_cast<int>(diagonal.GetSize());
  if (W > 0) W = (W + kLanes - 1) / kLanes * kLanes;  // panels at multiples of eight rows
  ZKSkyLineSerialBlas serial_blas;
  const double* U = zk_one_based(upper_profile.GetData());
  const double* Lw = zk_one_based(lower_profile_ptr->GetData());
  const int requested = forced_threads > 0 ? forced_threads : omp_in_parallel() ? 1 : omp_get_max_threads();
  std::unique_ptr<ZKSkyLineTeam> team;
  auto top = [&](int c) { return c - static_cast<int>(column_height(c)); };
  // Column c of a triangle from its top row.
  auto column = [&](const double* P, int c) { return P + column_address(c - 1) + 1; };
  // The team is woken for the columns c0 .. c1-1 where they have enough entries in the
  // rows above c0; else a panel's columns go one after the other, each whole, so that
  // the profile is read in one stream.
  auto threaded = [&](int c0, int c1) {
    if (requested <= 1) return false;
    unsigned long long e = 0;
    for (int c = c0; c < c1; ++c) e += static_cast<unsigned long long>(std::max(0, c0 - top(c)));
    return e >= kThreadedEntries;
  };
  auto share = [&](int count, const std::function<void(int)>& task) {
    if (!team)
      team = std::make_unique<ZKSkyLineTeam>(forced_threads > 0 ? forced_threads
                                                                : ZKSkyLineTeam::usable_threads(requested));
    team->run(count, task);
  };

  if (W == 0) {
    for (int e = f + 1; e <= n; ++e) {
      const unsigned long long h = column_height(e);
      if (h > 0) x[e] -= ddot(h, Lw + column_address(e - 1) + 1, 1, x + e - h, 1);
    }
  } else {
    // Lanes of each column of the panel, over the rows above it first.
    std::vector<double> lanes(static_cast<size_t>(W) * kLanes);
    for (int c0 = 1 + (f / W) * W; c0 <= n; c0 += W) {
      const int c1 = std::min(n + 1, c0 + W), first = std::max(c0, f + 1);
      std::fill(lanes.begin(), lanes.end(), 0.0);
      int from = 1;  // the rows of the columns left for the thread of the call: from max(top, from)
      if (threaded(first, c1)) {
        share((c1 - first + kColumnsPerTask - 1) / kColumnsPerTask, [&](int k) {
          for (int c = first + k * kColumnsPerTask; c < std::min(c1, first + (k + 1) * kColumnsPerTask); ++c)
            if (const int t = top(c); t < c0) sweep_kernels.dot(column(Lw, c), t, t, c0, x, &lanes[(c - c0) * kLanes]);
        });
        from = c0;
      }
      for (int c = first; c < c1; ++c) {
        const int t = top(c), r0 = std::max(t, from);
        double* l = &lanes[(c - c0) * kLanes];
        if (c > r0) sweep_kernels.dot(column(Lw, c), t, r0, c, x, l);
        x[c] -= sum_of_lanes(l);
      }
    }
  }
  for (int e = f; e <= n; ++e) {
    const double y = x[e];
    x[e] = y * diagonal(e);
    out += x[e] * y;
    zk_gm_report_location(6, e - 1);
  }
  if (W == 0) {
    for (int e = n; e >= 2; --e) {
      const unsigned long long h = column_height(e);
      if (h > 0) daxpy(h, -x[e], U + column_address(e - 1) + 1, 1, x + e - h, 1);
    }
  } else {
    // Panels from the last; rows above a panel by blocks of rows fixed in the numbering.
    const int last = 1 + ((n - 1) / W) * W;
    for (int c0 = last; c0 >= 1; c0 -= W) {
      const int c1 = std::min(n + 1, c0 + W);
      if (!threaded(c0, c1)) {
        for (int c = c1 - 1; c >= c0; --c)
          if (const int t = top(c); c > t) sweep_kernels.update(c - t, x[c], column(U, c), x + t);
        continue;
      }
      for (int c = c1 - 1; c >= c0; --c) {
        const int t = std::max(top(c), c0);
        if (c > t) sweep_kernels.update(c - t, x[c], column(U, c) + (t - top(c)), x + t);
      }
      int T = c0;
      for (int c = c0; c < c1; ++c) T = std::min(T, top(c));
      const int b0 = (T - 1) / kRowsPerTask, b1 = (c0 - 2) / kRowsPerTask;
      share(b1 - b0 + 1, [&](int k) {
        const int ra = std::max(T, 1 + (b0 + k) * kRowsPerTask), rb = std::min(c0, 1 + (b0 + k + 1) * kRowsPerTask);
        for (int c = c1 - 1; c >= c0; --c) {
          const int r0 = std::max(top(c), ra);
          if (r0 < rb) sweep_kernels.update(rb - r0, x[c], column(U, c) + (r0 - top(c)), x + r0);
        }
      });
    }
  }
}
