// Forward reduction, diagonal scaling and back substitution with the factorised
// skyline matrix, for one right-hand side; leading zeros of the right-hand side are
// skipped. out receives b^T A^-1 b of the (scaled) system.
#include <cmath>

#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKUtils/ZKStream.h"

void ZKSkyLineMatrix::back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                                      int warn_zero) {
  const ZKGlobalMatrixModelHooks& hooks = zk_global_matrix_model_hooks();
  const int n = static_cast<int>(diagonal.GetSize());
  if (hooks.report_task) hooks.report_task(6, "Back substitution", 1, n, 1);
  if (compact_first != 0 && hooks.compact_vector) hooks.compact_vector(b);
  double* x = b.data() - 1;  // 1-based
  const bool scaled = matrix_unify != 0 && n > 0;
  if (scaled)
    for (int i = 1; i <= n; ++i) x[i] *= unify_factors(i);
  out = 0.0;
  int f = 1;
  while (f <= n && std::fabs(x[f]) <= ZK_GM_TINY) ++f;
  if (f > n) {
    if (warn_zero != 0) zk_issue_message("ZKFEModel", 706);
    if (hooks.report_task) hooks.report_task(6, "Back substitution", 0, 0, 0);
    return;
  }
  const double* U = upper_profile.GetData() - 1;
  const double* Lw = lower_profile_ptr->GetData() - 1;
  for (int e = f + 1; e <= n; ++e) {
    const unsigned long long h = column_height(e);
    if (h > 0) x[e] -= ddot(h, Lw + column_address(e - 1) + 1, 1, x + e - h, 1);
  }
  for (int e = f; e <= n; ++e) {
    const double y = x[e];
    x[e] = y * diagonal(e);
    out += x[e] * y;
    if (hooks.report_location) hooks.report_location(6, e - 1);
  }
  for (int e = n; e >= 2; --e) {
    const unsigned long long h = column_height(e);
    if (h > 0) daxpy(h, -x[e], U + column_address(e - 1) + 1, 1, x + e - h, 1);
  }
  if (scaled && symmetry != 0)
    for (int i = 1; i <= n; ++i) x[i] *= unify_factors(i);
  if (update_slaves != 0 && hooks.update_slave_dofs) hooks.update_slave_dofs(b);
  if (hooks.report_task) hooks.report_task(6, "Back substitution", 0, 0, 0);
}
