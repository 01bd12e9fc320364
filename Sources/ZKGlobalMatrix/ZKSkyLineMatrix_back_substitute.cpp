// Forward reduction, diagonal scaling and back substitution with the factorised
// skyline matrix, for one right-hand side; leading zeros of the right-hand side are
// skipped. out receives b^T A^-1 b of the (scaled) system.
//
// Where the matrix is factorised by panels, both sweeps go by the same panels: the
// part of each panel that reaches the rows above it (forward: dot products with the
// finished unknowns; backward: updates of the rows above) is shared by a team of
// threads, column by column forward and by fixed blocks of rows backward; the part
// inside the panel stays on the thread of the call. Every unknown gets its terms in
// an order fixed by the profile, whatever the thread count.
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
}  // namespace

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
  ZKSkyLineSerialBlas serial_blas;
  const double* U = zk_one_based(upper_profile.GetData());
  const double* Lw = zk_one_based(lower_profile_ptr->GetData());
  const int requested = forced_threads > 0 ? forced_threads : omp_in_parallel() ? 1 : omp_get_max_threads();
  std::unique_ptr<ZKSkyLineTeam> team;
  auto top = [&](int c) { return c - static_cast<int>(column_height(c)); };
  // Profile entries of the columns c0 .. c1-1 in the rows above c0.
  auto entries_above = [&](int c0, int c1) {
    unsigned long long e = 0;
    for (int c = c0; c < c1; ++c) e += static_cast<unsigned long long>(std::max(0, c0 - top(c)));
    return e;
  };
  auto share = [&](int c0, int c1, int count, const std::function<void(int)>& task) {
    if (requested > 1 && entries_above(c0, c1) >= kThreadedEntries) {
      if (!team)
        team = std::make_unique<ZKSkyLineTeam>(forced_threads > 0 ? forced_threads
                                                                  : ZKSkyLineTeam::usable_threads(requested));
      team->run(count, task);
    } else {
      for (int k = 0; k < count; ++k) task(k);
    }
  };

  if (W == 0) {
    for (int e = f + 1; e <= n; ++e) {
      const unsigned long long h = column_height(e);
      if (h > 0) x[e] -= ddot(h, Lw + column_address(e - 1) + 1, 1, x + e - h, 1);
    }
  } else {
    std::vector<double> above(W);
    for (int c0 = f + 1; c0 <= n; c0 += W) {
      const int c1 = std::min(n + 1, c0 + W), mp = c1 - c0;
      share(c0, c1, (mp + kColumnsPerTask - 1) / kColumnsPerTask, [&](int k) {
        for (int c = c0 + k * kColumnsPerTask; c < std::min(c1, c0 + (k + 1) * kColumnsPerTask); ++c) {
          const int t = top(c);
          above[c - c0] = t < c0 ? ddot(c0 - t, Lw + column_address(c - 1) + 1, 1, x + t, 1) : 0.0;
        }
      });
      for (int c = c0; c < c1; ++c) {
        const int t = std::max(top(c), c0);
        double s = above[c - c0];
        if (c > t) s += ddot(c - t, Lw + column_address(c) - (c - t) + 1, 1, x + t, 1);
        x[c] -= s;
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
      for (int c = c1 - 1; c >= c0; --c) {
        const int t = std::max(top(c), c0);
        if (c > t) daxpy(c - t, -x[c], U + column_address(c) - (c - t) + 1, 1, x + t, 1);
      }
      int T = c0;
      for (int c = c0; c < c1; ++c) T = std::min(T, top(c));
      if (T >= c0) continue;
      const int b0 = (T - 1) / kRowsPerTask, b1 = (c0 - 2) / kRowsPerTask;
      share(c0, c1, b1 - b0 + 1, [&](int k) {
        const int ra = std::max(T, 1 + (b0 + k) * kRowsPerTask), rb = std::min(c0, 1 + (b0 + k + 1) * kRowsPerTask);
        for (int c = c1 - 1; c >= c0; --c) {
          const int r0 = std::max(top(c), ra);
          if (r0 < rb) daxpy(rb - r0, -x[c], U + column_address(c - 1) + 1 + (r0 - top(c)), 1, x + r0, 1);
        }
      });
    }
  }
}
