// Degree elevation of a control polygon: Bezier segment elevation with subsequent knot
// removal (the degree-elevation algorithm of the NURBS literature).
#include <algorithm>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_ctrlpoint.h"

namespace {

// Raises the degree from p to ph one knot span at a time. Each span is turned into a Bezier
// segment B by inserting its end knot, elevated into G with the coefficients E, and joined to the
// points already in Q by removing the surplus copies of the shared knot. The leading points of the
// next segment, a by-product of the insertion, wait in N. The arrays hold kWork entries, so ph
// must not exceed VMESH_MAX_DEGREE.
constexpr int kWork = VMESH_MAX_DEGREE + 1;

// Binomial coefficients by Pascal's rule, filled at the first call and kept.
const int (&binomials())[kWork][kWork] {
  static int C[kWork][kWork] = {};
  static bool filled = false;
  if (!filled) {
    for (int i = 0; i < kWork; ++i) {
      C[i][0] = C[i][i] = 1;
      for (int j = 1; j < i; ++j) C[i][j] = C[i - 1][j - 1] + C[i - 1][j];
    }
    filled = true;
  }
  return C;
}

// Elevation coefficients of one Bezier segment from degree p to ph = p + t.
void elevation_coefficients(int p, int ph, double E[kWork][kWork]) {
  const auto& C = binomials();
  const int t = ph - p;
  for (int i = 0; i < kWork; ++i) std::fill(E[i], E[i] + kWork, 0.0);
  // The end points of a segment pass through unchanged. Each row sums to 1: for p = 2, ph = 3, row
  // 1 is 1/3, 2/3, 0.
  E[0][0] = E[ph][p] = 1.0;
  for (int i = 1; i <= ph / 2; ++i)
    for (int j = std::max(0, i - t); j <= std::min(p, i); ++j)
      E[i][j] = static_cast<double>(C[p][j]) * C[t][i - j] / C[ph][i];
  for (int i = ph / 2 + 1; i < ph; ++i)
    for (int j = std::max(0, i - t); j <= std::min(p, i); ++j) E[i][j] = E[ph - i][p - j];
}

}  // namespace

// U has m knots with p + 1 equal ones at both ends. The result is the last index written in Q, not
// a count: a line raised to degree 2 returns 2.
int vmesh_elevate_ctrl_polygon_degree(vmesh_polygon P, vmesh_polygon Q, int p, int ph, int sP, int sQ, int m,
                                      const double* U, double* U2) {
  const int t = ph - p, e = m - 1;
  double E[kWork][kWork];
  elevation_coefficients(p, ph, E);
  vmesh_ctrl_point_rec B[kWork], N[kWork], G[kWork];
  double F[kWork];
  vmesh_copy_ctrl_point(Q[0], P[0]);
  double ua = U[0];
  for (int i = 0; i <= ph; ++i) U2[i] = ua;
  for (int i = 0; i <= p; ++i) vmesh_copy_ctrl_point(&B[i], P[i * sP]);
  int a = p, b = p + 1, r = -1, mh = ph, kind = ph + 1, cind = 1;
  while (b < e) {
    const int first_b = b;
    while (b < e && U[b] == U[b + 1]) ++b;
    const int mul = b - first_b + 1;
    mh += mul + t;
    const double ub = U[b];
    const int oldr = r;
    r = p - mul;
    const int lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
    const int rbz = r > 0 ? ph - (r + 1) / 2 : ph;
    if (r > 0) {  // insert ub r times into the segment
      for (int q = p; q > mul; --q) F[q - mul - 1] = (ub - ua) / (U[a + q] - ua);
      for (int j = 1; j <= r; ++j) {
        const int s = mul + j;
        for (int q = p; q >= s; --q) vmesh_blend_ctrl_points(&B[q], &B[q], &B[q - 1], F[q - s], 1.0 - F[q - s]);
        // The last point of each insertion pass already belongs to the next segment and is kept
        // for it.
        vmesh_copy_ctrl_point(&N[r - j], &B[p]);
      }
    }
    for (int i = lbz; i <= ph; ++i) {
      vmesh_clear_ctrl_point(&G[i]);
      // The bounds leave out zero coefficients. A zero term added to the cleared point would make
      // the weight sum 0 and divide by it.
      for (int j = std::max(0, i - t); j <= std::min(p, i); ++j) vmesh_accumulate_ctrl_point(&G[i], &B[j], E[i][j]);
    }
    // Making both neighbours Bezier segments inserted ua more often than the result may carry it,
    // so points on either side of the joint are blended back together.
    if (oldr > 1) {  // remove ua oldr - 1 times
      int first = kind - 2, last = kind;
      const double den = ub - ua, beta = (ub - U2[kind - 1]) / den;
      for (int tr = 1; tr < oldr; ++tr) {
        int i = first, j = last, kj = j - kind + 1;
        while (j - i > tr) {
          if (i < cind) {
            const double alpha = (ub - U2[i]) / (ua - U2[i]);
            vmesh_blend_ctrl_points(Q[i * sQ], Q[i * sQ], Q[(i - 1) * sQ], alpha, 1.0 - alpha);
          }
          if (j >= lbz) {
            const double gamma = j - tr <= kind - ph + oldr ? (ub - U2[j - tr]) / den : beta;
            vmesh_blend_ctrl_points(&G[kj], &G[kj], &G[kj + 1], gamma, 1.0 - gamma);
          }
          ++i, --j, --kj;
        }
        --first, ++last;
      }
    }
    if (a != p)
      for (int i = 0; i < ph - oldr; ++i) U2[kind++] = ua;
    for (int j = lbz; j <= rbz; ++j) vmesh_copy_ctrl_point(Q[(cind++) * sQ], &G[j]);
    if (b < e) {
      for (int j = 0; j < r; ++j) B[j] = N[j];
      for (int j = r; j <= p; ++j) vmesh_copy_ctrl_point(&B[j], P[(b - p + j) * sP]);
      a = b;
      ++b;
      ua = ub;
    } else {
      for (int i = 0; i <= ph; ++i) U2[kind + i] = ub;
    }
  }
  return mh - ph - 1;
}
