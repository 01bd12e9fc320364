// Active-column Crout factorisation of the skyline matrix (L D L^T symmetric, L D U
// unsymmetric), with the pivot warnings 701-705, and the diagonal scaling.
#include <cmath>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrixModel.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

void report_task(unsigned level, const char* text, int start, int total, unsigned push) {
  zk_gm_report_task(level, text, start, total, push);
}
void report_location(unsigned level, int location) { zk_gm_report_location(level, location); }

void pivot_warning(int number, int c, double g) {
  int node = 0, dof = 0;
  zk_gm_find_node_and_local_dof(static_cast<size_t>(c), node, dof);
  const CString eq = zkint_to_zkstring(c, 0), nd = zkint_to_zkstring(node, 0), df = zkint_to_zkstring(dof, 0);
  if (number == 704 || number == 705)
    zk_issue_message("ZKFEModel", number, eq, nd, df);
  else
    zk_issue_message("ZKFEModel", number, eq, nd, df, zkreal_to_zkstring(g, 0, 0));
}

// The pivot checks, each on its own and in this order.
void check_pivot(int c, double g, double d, double L, unsigned long long h) {
  const double ad = std::fabs(d), ag = std::fabs(g);
  if (ad * 0.01 > ag) pivot_warning(701, c, g);
  if (ad < ag * 1e-7) pivot_warning(702, c, g);
  if ((g > 0 && d < 0) || (g < 0 && d > 0)) pivot_warning(703, c, g);
  if (ad <= ZK_GM_TINY) pivot_warning(704, c, g);
  if (ag <= ZK_GM_TINY && h >= 2 && ad < L * 1e-7) pivot_warning(705, c, g);
}

}  // namespace

void ZKSkyLineMatrix::reduce_column(double* lower, double* upper, const double* diag, unsigned long long n,
                                    double& d) {
  // upper/lower hold the column's n entries, diag the reciprocal pivots of their rows.
  for (unsigned long long t = 0; t < n; ++t) {
    const double x = diag[t] * upper[t];
    d -= x * lower[t];
    upper[t] = x;
  }
  if (lower != upper)
    for (unsigned long long t = 0; t < n; ++t) lower[t] *= diag[t];
}

void ZKSkyLineMatrix::triangulize() {
  if (static_cast<unsigned long long>(number_of_dofs) != diagonal.GetSize())
    throw_zk(ZKInpFExc, 524);
  const int neq = number_of_dofs;
  report_task(5, "Triangulization", 1, neq, 1);
  if (matrix_unify) unify_matrix();
  double* U = zk_one_based(upper_profile.GetData());
  double* Lw = zk_one_based(lower_profile_ptr->GetData());
  double* D = zk_one_based(diagonal.GetData());
  const bool unsymmetric = symmetry == 0;
  for (int c = 1; c <= neq; ++c) {
    const unsigned long long hc = column_height(c), pc = column_address(c - 1) + 1;
    const double g = D[c];
    double L = 0.0;
    if (hc >= 2) {
      if (std::fabs(g) <= ZK_GM_TINY) L = dasum(hc - 1, U + pc, 1);
      // Rows c-h+1 .. c-1 of column c (and of row c in the lower triangle): entry minus
      // the dot product of the overlapping parts of row r (column r) and column c (row c).
      const int top = c - static_cast<int>(hc);
      for (int r = top + 1; r <= c - 1; ++r) {
        const unsigned long long hr = column_height(r);
        const unsigned long long n = std::min<unsigned long long>(hr, static_cast<unsigned long long>(r - top));
        if (n == 0) continue;
        const unsigned long long pos = pc + static_cast<unsigned long long>(r - top);  // (r, c)
        const unsigned long long row_end = column_address(r);                          // (r-1, r)
        U[pos] -= ddot(n, Lw + row_end - n + 1, 1, U + pos - n, 1);
        if (unsymmetric) Lw[pos] -= ddot(n, U + row_end - n + 1, 1, Lw + pos - n, 1);
      }
    }
    if (hc >= 1) {
      reduce_column(Lw + pc, U + pc, D + c - hc, hc, D[c]);
      check_pivot(c, g, D[c], L, hc);
    }
    if (std::fabs(D[c]) > ZK_GM_TINY) D[c] = 1.0 / D[c];
    report_location(5, c - 1);
  }
  report_task(5, "Triangulization", 0, 0, 0);
}

void ZKSkyLineMatrix::unify_matrix() {
  const int neq = number_of_dofs;
  matrix_unify = 1;
  unify_factors.SetSize(neq, -1);
  for (int i = 1; i <= neq; ++i) {
    double& a = diagonal(i);
    double s = 1.0;
    if (std::fabs(a) > ZK_GM_TINY) {
      if (symmetry != 0) {
        s = 1.0 / std::sqrt(std::fabs(a));
        a = a > 0 ? 1.0 : -1.0;  // S A S keeps the sign of a negative diagonal
      } else {
        s = 1.0 / a;
        a = 1.0;
      }
    }
    unify_factors(i) = s;
  }
  for (int j = 2; j <= neq; ++j) {
    const unsigned long long h = column_height(j), p = column_address(j - 1) + 1;
    for (unsigned long long t = 0; t < h; ++t) {
      const int r = j - static_cast<int>(h) + static_cast<int>(t);
      if (symmetry != 0) {
        upper_profile(p + t) *= unify_factors(r) * unify_factors(j);  // S A S
      } else {
        upper_profile(p + t) *= unify_factors(r);  // row r of S A
        lower_profile(p + t) *= unify_factors(j);  // row j of S A
      }
    }
  }
}
