// Knot insertion, knot refinement, cutting and point evaluation on control polygons
// (the knot-insertion algorithms of the NURBS literature in homogeneous space).
#include <cstddef>
#include <new>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"

namespace {

// Works on rational control polygons held as arrays of record pointers, with n + p + 1 knots for n
// points of degree p. Insertion, the two cuts and point evaluation load the p - s + 1 points that
// the knot u influences into a local array R and blend neighbours there, pass by pass, while
// refinement blends inside Q from the back. Extraction chains the two cuts through a scratch
// polygon. The caller supplies the span k with U[k] <= u < U[k + 1] and the multiplicity s of u,
// and both must match U.
constexpr int kWork = VMESH_MAX_DEGREE + 1;
// Fixed scratch of the extraction with both cuts; larger portions go to the heap.
constexpr int kScratchKnots = 257, kScratchDistinct = 50, kScratchPoints = 251;

// Copies record contents, not pointers, so the entries of Q must already lead to records. The
// strides count pointers between neighbouring points.
void copy_polygon(vmesh_polygon P, vmesh_polygon Q, int sP, int sQ, int n) {
  for (int i = 0; i < n; ++i) vmesh_copy_ctrl_point(Q[i * sQ], P[i * sP]);
}

void load_work(vmesh_polygon P, int sP, int first, int count, vmesh_ctrl_point_rec* R) {
  for (int i = 0; i < count; ++i) vmesh_copy_ctrl_point(&R[i], P[(first + i) * sP]);
}

// R[i] = alpha R[i+1] + (1 - alpha) R[i].
void step(vmesh_ctrl_point_rec* R, int i, double alpha) { vmesh_blend_ctrl_points(&R[i], &R[i + 1], &R[i], alpha, 1.0 - alpha); }

[[noreturn]] void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }

}  // namespace

// Needs r <= p - s and room for n + r points in Q. Example: p = 2, U = 0 0 0 1 1 1, u = 0.5, k =
// 2, s = 0, r = 1 gives alpha 0.5 twice, so Q holds P0, the middles of P0 P1 and P1 P2, then P2,
// and 4 is returned.
int vmesh_insert_ctrl_polygon_knot(vmesh_polygon P, vmesh_polygon Q, int p, int n, double u, int k, int s, int r,
                                   const double* U, double* U2) {
  for (int i = 0; i <= k; ++i) U2[i] = U[i];
  for (int i = 1; i <= r; ++i) U2[k + i] = u;
  for (int i = k + 1; i <= n + p; ++i) U2[i + r] = U[i];
  if (r <= 0) {
    copy_polygon(P, Q, 1, 1, n);
    return n;
  }
  vmesh_ctrl_point_rec R[kWork];
  load_work(P, 1, k - p, p - s + 1, R);
  for (int i = 0; i <= k - p; ++i) vmesh_copy_ctrl_point(Q[i], P[i]);
  // Points behind the influenced range move up by r. P is still read at indices already written in
  // Q, so the two polygons must not share records.
  for (int i = k - s; i < n; ++i) vmesh_copy_ctrl_point(Q[i + r], P[i]);
  int L = k - p;
  for (int j = 1; j <= r; ++j) {
    L = k - p + j;
    // L + i runs up to k - s, the last knot below u, and U[i + k + 1] lies above u, so the divisor
    // stays positive as long as k and s fit U.
    for (int i = 0; i <= p - j - s; ++i) step(R, i, (u - U[L + i]) / (U[i + k + 1] - U[L + i]));
    // After pass j the first and last points of R are final and leave for the two sides of Q. What
    // remains in the middle after the last pass is copied below.
    vmesh_copy_ctrl_point(Q[L], &R[0]);
    vmesh_copy_ctrl_point(Q[k + r - j - s], &R[p - j - s]);
  }
  for (int i = L + 1; i < k - s; ++i) vmesh_copy_ctrl_point(Q[i], &R[i - L]);
  return n + r;
}

// X must ascend and may repeat values. Only P[a - p] to P[b] take part in blends, and filling Q
// and U2 from the back needs no scratch polygon.
int vmesh_refine_ctrl_polygon_knots(vmesh_polygon P, vmesh_polygon Q, int p, int n, int r, const double* X,
                                    const double* U, double* U2) {
  const int m = n + p + 1;
  if (r <= 0) {
    copy_polygon(P, Q, 1, 1, n);
    for (int j = 0; j < m; ++j) U2[j] = U[j];
    return n;
  }
  const int a = vmesh_find_knot_span(p, m, U, X[0]);
  const int b = vmesh_find_knot_span(p, m, U, X[r - 1]);
  for (int j = 0; j <= a - p; ++j) vmesh_copy_ctrl_point(Q[j], P[j]);
  for (int j = b; j < n; ++j) vmesh_copy_ctrl_point(Q[j + r], P[j]);
  for (int j = 0; j <= a; ++j) U2[j] = U[j];
  for (int j = b + p + 1; j <= n + p; ++j) U2[j + r] = U[j];
  int i = b + p, t = b + p + r;
  for (int j = r - 1; j >= 0; --j) {
    // Old knots not below X[j] move to their final place first, together with their points, so
    // that t marks the slot where X[j] belongs.
    while (X[j] <= U[i] && i > a) {
      vmesh_copy_ctrl_point(Q[t - p - 1], P[i - p - 1]);
      U2[t] = U[i];
      --t, --i;
    }
    vmesh_copy_ctrl_point(Q[t - p - 1], Q[t - p]);
    for (int l = 1; l <= p; ++l) {
      const int ind = t - p + l;
      double alpha = U2[t + l] - X[j];
      // An equal knot already stands at t + l, so the right neighbour is taken over unchanged and
      // no quotient is formed.
      if (alpha == 0.0) {
        vmesh_copy_ctrl_point(Q[ind - 1], Q[ind]);
      } else {
        alpha /= U2[t + l] - U[i - p + l];
        vmesh_blend_ctrl_points(Q[ind - 1], Q[ind - 1], Q[ind], alpha, 1.0 - alpha);
      }
    }
    U2[t] = X[j];
    --t;
  }
  return n + r;
}

// Keeps the part from U[0] to u and raises u to multiplicity p + 1 at its end. Returns the number
// of points, or 0 with nothing written when u is the start of the range.
int vmesh_split_ctrl_polygon_start(vmesh_polygon P, vmesh_polygon Q, int p, int sP, int sQ, int n, double u, int k,
                                   int s, const double* U, double* U2, const int16_t* M, int16_t* M2) {
  if (u == U[0]) return 0;
  const int r = p - s;
  // Multiplicity p + 1 is accepted only at the far end, where the whole polygon is the result.
  if (r < 0) {
    if (u != U[n + p]) unexpected("vmesh_split_ctrl_polygon_start");
    copy_polygon(P, Q, sP, sQ, n);
    for (int i = 0; i <= n + p; ++i) U2[i] = U[i];
    const int last = vmesh_get_distinct_knot_index(n + p, M);
    for (int i = 0; i <= last; ++i) M2[i] = M[i];
    return n;
  }
  vmesh_ctrl_point_rec R[kWork];
  load_work(P, sP, k - p, r + 1, R);
  for (int i = 0; i <= k; ++i) U2[i] = U[i];
  for (int i = 1; i <= r + 1; ++i) U2[k + i] = u;
  const int d = vmesh_get_distinct_knot_index(k, M);
  // With s > 0 entry d of M already belongs to u and is replaced. With s = 0 entry d is the knot
  // before u and stays, and u gets a new entry after it.
  const int kept = s > 0 ? d : d + 1;
  for (int i = 0; i < kept; ++i) M2[i] = M[i];
  M2[kept] = static_cast<int16_t>(p + 1);
  for (int i = 0; i <= k - p; ++i) vmesh_copy_ctrl_point(Q[i * sQ], P[i * sP]);
  for (int j = 1; j <= r; ++j) {
    const int L = k - p + j;
    for (int i = 0; i <= r - j; ++i) step(R, i, (u - U[L + i]) / (U[i + k + 1] - U[L + i]));
    vmesh_copy_ctrl_point(Q[L * sQ], &R[0]);
  }
  return k - s + 1;
}

// Mirror of the start cut: the knots up to k give way to p + 1 copies of u, which leaves n + p - k
// points.
int vmesh_split_ctrl_polygon_end(vmesh_polygon P, vmesh_polygon Q, int p, int sP, int sQ, int n, double u, int k,
                                 int s, const double* U, double* U2, const int16_t* M, int16_t* M2) {
  if (u == U[n + p]) return 0;
  const int r = p - s;
  const int last = vmesh_get_distinct_knot_index(n + p, M);
  if (r < 0) {
    if (u != U[0]) unexpected("vmesh_split_ctrl_polygon_end");
    copy_polygon(P, Q, sP, sQ, n);
    for (int i = 0; i <= n + p; ++i) U2[i] = U[i];
    for (int i = 0; i <= last; ++i) M2[i] = M[i];
    return n;
  }
  vmesh_ctrl_point_rec R[kWork];
  load_work(P, sP, k - p, r + 1, R);
  for (int i = 0; i <= p; ++i) U2[i] = u;
  for (int i = k + 1; i <= n + p; ++i) U2[i - k + p] = U[i];
  const int d = vmesh_get_distinct_knot_index(k, M);
  M2[0] = static_cast<int16_t>(p + 1);
  for (int i = d + 1; i <= last; ++i) M2[i - d] = M[i];
  for (int i = k - s; i < n; ++i) vmesh_copy_ctrl_point(Q[(i - k + p) * sQ], P[i * sP]);
  for (int h = 1; h <= r; ++h) {
    const int c = r - h;
    for (int i = 0; i <= c; ++i) step(R, i, (u - U[k - p + h + i]) / (U[k + i + 1] - U[k - p + h + i]));
    // The last point of each pass is final, so Q fills from index r - 1 down to 0, the point at u.
    vmesh_copy_ctrl_point(Q[c * sQ], &R[c]);
  }
  return n + p - k;
}

int vmesh_extract_ctrl_polygon(vmesh_polygon P, vmesh_polygon Q, int p, int sP, int sQ, int last_distinct, int n,
                               double u0, double u1, int k0, int k1, int s0, int s1, const double* U, double* U2,
                               const int16_t* M, int16_t* M2, int cut_at_u1, int cut_at_u0) {
  if (cut_at_u1 == 0 && cut_at_u0 == 0) {
    for (int i = 0; i <= n + p; ++i) U2[i] = U[i];
    for (int i = 0; i <= last_distinct; ++i) M2[i] = M[i];
    copy_polygon(P, Q, sP, sQ, n);
    return n;
  }
  if (cut_at_u0 == 0) return vmesh_split_ctrl_polygon_start(P, Q, p, sP, sQ, n, u1, k1, s1, U, U2, M, M2);
  if (cut_at_u1 == 0) return vmesh_split_ctrl_polygon_end(P, Q, p, sP, sQ, n, u0, k0, s0, U, U2, M, M2);
  // The start portion at u1 first; the knots before u1 and so k0, s0 stay valid.
  const int points = p - s1 < 0 ? n : k1 - s1 + 1;
  // The cut at u1 can add one distinct knot to the last_distinct + 1 existing ones, hence the 2.
  const int knots = points + p + 1, distinct = last_distinct + 2;
  vmesh_ctrl_point_rec fixed_points[kScratchPoints];
  vmesh_ctrl_point_rec* fixed_refs[kScratchPoints];
  double fixed_knots[kScratchKnots];
  int16_t fixed_mult[kScratchDistinct];
  std::vector<vmesh_ctrl_point_rec> heap_points;
  std::vector<vmesh_ctrl_point_rec*> heap_refs;
  std::vector<double> heap_knots;
  std::vector<int16_t> heap_mult;
  vmesh_ctrl_point_rec* S = fixed_points;
  vmesh_polygon refs = fixed_refs;
  double* US = fixed_knots;
  int16_t* MS = fixed_mult;
  try {
    if (points > kScratchPoints) {
      heap_points.resize(static_cast<std::size_t>(points));
      heap_refs.resize(static_cast<std::size_t>(points));
      S = heap_points.data(), refs = heap_refs.data();
    }
    if (knots > kScratchKnots) heap_knots.resize(static_cast<std::size_t>(knots)), US = heap_knots.data();
    if (distinct > kScratchDistinct) heap_mult.resize(static_cast<std::size_t>(distinct)), MS = heap_mult.data();
  } catch (const std::bad_alloc&) {
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_extract_ctrl_polygon", nullptr);
  }
  for (int i = 0; i < points; ++i) refs[i] = &S[i];
  // The second cut has to read US, not U: if both cuts lie in one span, the knot following u0 is
  // now u1.
  const int n1 = vmesh_split_ctrl_polygon_start(P, refs, p, sP, 1, n, u1, k1, s1, U, US, M, MS);
  return vmesh_split_ctrl_polygon_end(refs, Q, p, 1, sQ, n1, u0, k0, s0, US, U2, MS, M2);
}

void vmesh_split_ctrl_polygon_point(vmesh_polygon P, vmesh_ctrl_point_rec* point, int p, int sP, int n, double u,
                                    int k, int s, const double* U) {
  const int r = p - s;
  if (r < 0) {
    if (u == U[0])
      vmesh_copy_ctrl_point(point, P[0]);
    else if (u == U[p + n])
      vmesh_copy_ctrl_point(point, P[(n - 1) * sP]);
    else
      unexpected("vmesh_split_ctrl_polygon_point");
    return;
  }
  vmesh_ctrl_point_rec R[kWork];
  load_work(P, sP, k - p, r + 1, R);
  // Each pass shortens R by one until R[0] is the point at u. For p = 2, s = 0, equal weights and
  // u in the middle of a single span, the three points enter with 1/4, 1/2 and 1/4.
  for (int j = 1; j <= r; ++j)
    for (int i = 0; i <= r - j; ++i) step(R, i, (u - U[k - p + j + i]) / (U[k + i + 1] - U[k - p + j + i]));
  vmesh_copy_ctrl_point(point, &R[0]);
}
