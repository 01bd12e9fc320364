// Forward reduction, diagonal scaling and back substitution with the factorised
// skyline matrix, for one right-hand side; leading zeros of the right-hand side are
// skipped. out receives b^T A^-1 b of the (scaled) system.
#include <cmath>

#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrixModel.h"
#include "ZKUtils/ZKStream.h"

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
  const double* U = zk_one_based(upper_profile.GetData());
  const double* Lw = zk_one_based(lower_profile_ptr->GetData());
  for (int e = f + 1; e <= n; ++e) {
    const unsigned long long h = column_height(e);
    if (h > 0) x[e] -= ddot(h, Lw + column_address(e - 1) + 1, 1, x + e - h, 1);
  }
  for (int e = f; e <= n; ++e) {
    const double y = x[e];
    x[e] = y * diagonal(e);
    out += x[e] * y;
    zk_gm_report_location(6, e - 1);
  }
  for (int e = n; e >= 2; --e) {
    const unsigned long long h = column_height(e);
    if (h > 0) daxpy(h, -x[e], U + column_address(e - 1) + 1, 1, x + e - h, 1);
  }
  if (scaled && symmetry != 0)
    for (int i = 1; i <= n; ++i) x[i] *= unify_factors(i);
  if (update_slaves != 0) b.update_slave_dofs();
  zk_gm_report_task(6, "Back substitution", 0, 0, 0);
}
