// B-spline basis functions (Cox-de Boor triangle) and knot-vector utilities.
#include "Vmesh/vmesh_bspline.h"

#include <cstddef>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sizes the work arrays, which are indexed 0..p, so a degree p above VMESH_MAX_DEGREE would write
// past them.
constexpr int kMax = VMESH_MAX_DEGREE + 1;

// The triangle ndu of the basis-function algorithm: values above the diagonal, knot
// differences below it.
void basis_triangle(int p, int k, const double* U, double u, double ndu[kMax][kMax]) {
  // Column j of ndu receives the j+1 nonzero functions of degree j at u, row j the knot
  // differences they were divided by. Each difference spans [U[k], U[k+1]], so that span must not
  // be empty or the division is by zero.
  double left[kMax], right[kMax];
  ndu[0][0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - U[k + 1 - j];
    right[j] = U[k + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      ndu[j][r] = right[r + 1] + left[j - r];
      const double temp = ndu[r][j - 1] / ndu[j][r];
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
}

// Derivatives of order 1..n (n <= 2) from the triangle (the basis-derivative algorithm).
void basis_derivatives(int p, int n, double ndu[kMax][kMax], double* D[2]) {
  // Two alternating rows of coefficients: order k is built from order k-1 only, so s1 and s2 swap
  // after each order. n must not exceed p, since pk = p - k is used as an index.
  double a[2][kMax];
  for (int r = 0; r <= p; ++r) {
    int s1 = 0, s2 = 1;
    a[0][0] = 1.0;
    for (int k = 1; k <= n; ++k) {
      double d = 0.0;
      const int rk = r - k, pk = p - k;
      if (r >= k) {
        a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
        d = a[s2][0] * ndu[rk][pk];
      }
      // j1 and j2 keep rk + j inside the triangle's valid rows. For r = 0, k = 2 they are 2 and 1,
      // so the loop is skipped and only the last term counts.
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = r - 1 <= pk ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
        d += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
        d += a[s2][k] * ndu[r][pk];
      }
      D[k - 1][r] = d;
      std::swap(s1, s2);
    }
  }
  // The loops above leave out the degree factors. Order 1 is multiplied by p and order 2 by
  // p(p-1), so a cubic gets 3 and then 6.
  double f = p;
  for (int k = 1; k <= n; ++k) {
    for (int r = 0; r <= p; ++r) D[k - 1][r] *= f;
    f *= p - k;
  }
}

// Only the value 1 selects the strict tolerance; every other value takes the ordinary one.
double tolerance(int strict) { return strict == 1 ? VMESH_KNOT_STRICT_TOL : VMESH_KNOT_TOL; }

// Snap u to the nearer end of [A, B] within tol; the higher multiplicity wins a tie.
// 0: no snap, 1: snapped to A, 2: snapped to B.
int snap(double A, double B, int mA, int mB, double* u, double tol) {
  // Equal distances within tol arise only when the interval is at most about 2 tol wide; otherwise
  // one end is clearly nearer. For [0, 1], tol 0.01 and u = 0.995, u becomes 1 and the result is
  // 2.
  const double e = std::fabs(*u - A), f = std::fabs(*u - B);
  int end = 0;
  if (e < f) {
    if (e <= tol) end = 1;
  } else if (f < e) {
    if (f <= tol) end = 2;
  } else if (e <= tol) {
    end = mA >= mB ? 1 : 2;
  }
  if (end == 1) *u = A;
  if (end == 2) *u = B;
  return end;
}

}  // namespace

// Builds the p+1 nonzero values in place, degree by degree; saved carries the part of the old N[r]
// that belongs to the next function. N[r] belongs to basis function k-p+r, and span k must not be
// empty. With p = 1, U = {0,0,1,1}, k = 1 and u = 0.25, N becomes {0.75, 0.25}.
void vmesh_get_basis_functions(int p, int k, const double* U, double u, double* N) {
  double left[kMax], right[kMax];
  N[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - U[k + 1 - j];
    right[j] = U[k + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double temp = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
}

void vmesh_get_basis_functions_1st_derivative(int p, int k, const double* U, double u, double* N, double* D1) {
  if (p < 1) {
    vmesh_get_basis_functions(p, k, U, u, N);
    // A degree 0 function is constant on its span, so its slope is zero.
    if (p == 0) D1[0] = 0.0;
    return;
  }
  double ndu[kMax][kMax];
  basis_triangle(p, k, U, u, ndu);
  // The last column of the triangle holds the values of degree p.
  for (int j = 0; j <= p; ++j) N[j] = ndu[j][p];
  // The second slot may be null because order 1 writes through D[0] only.
  double* D[2] = {D1, nullptr};
  basis_derivatives(p, 1, ndu, D);
}

void vmesh_get_basis_functions_2nd_derivative(int p, int k, const double* U, double u, double* N, double* D1,
                                              double* D2) {
  // Degrees 0 and 1 have no second derivative, and the general path would index the triangle with
  // p - 2 < 0.
  if (p <= 1) {
    for (int j = 0; j <= p; ++j) D2[j] = 0.0;
    vmesh_get_basis_functions_1st_derivative(p, k, U, u, N, D1);
    return;
  }
  double ndu[kMax][kMax];
  basis_triangle(p, k, U, u, ndu);
  for (int j = 0; j <= p; ++j) N[j] = ndu[j][p];
  double* D[2] = {D1, D2};
  basis_derivatives(p, 2, ndu, D);
}

// Bisects for the span with U[k] <= u < U[k+1]; m is the number of knots and n the number of basis
// functions. The end value U[n] lies in no such half-open span, so it is given to n-1. For p = 2
// and U = {0,0,0,1,2,2,2}, u = 1 gives 3 and u = 2 also gives 3.
int vmesh_find_knot_span(int p, int m, const double* U, double u) {
  const int n = m - p - 1;
  if (u == U[n]) return n - 1;
  int low = p, high = n, mid = (low + high) / 2;
  while (u < U[mid] || u >= U[mid + 1]) {
    // A u outside the range ends here too: below U[p] the result is p, above U[n] it is n-1.
    if (high - low <= 1) return low;  // an unsorted vector: stop instead of looping
    if (u < U[mid])
      high = mid;
    else
      low = mid;
    mid = (low + high) / 2;
  }
  return mid;
}

// The mirror of vmesh_find_knot_span, with spans closed on the right: U[k] < u <= U[k+1]. A u on
// an interior knot yields the span before it, so in {0,0,0,1,2,2,2} with p = 2, u = 1 gives 2
// instead of 3.
int vmesh_find_knot_span_left(int p, int m, const double* U, double u) {
  const int n = m - p - 1;
  if (u == U[0]) return p;
  int low = p, high = n, mid = (low + high) / 2;
  while (u <= U[mid] || u > U[mid + 1]) {
    if (high - low <= 1) return low;
    if (u <= U[mid])
      high = mid;
    else
      low = mid;
    mid = (low + high) / 2;
  }
  return mid;
}

// s is the last index of D, not its length. The end value returns s itself, which starts no
// interval, so a caller that reads D[i+1] has to step back.
int vmesh_find_distinct_knot_interval(int s, const double* D, double u) {
  if (u == D[s]) return s;
  int low = 0, high = s, mid = (low + high) / 2;
  while (u < D[mid] || u >= D[mid + 1]) {
    if (high - low <= 1) return low;
    if (u < D[mid])
      high = mid;
    else
      low = mid;
    mid = (low + high) / 2;
  }
  return mid;
}

// Returns the multiplicity of the knot u lies on, or 0 when u is between knots, and moves u
// exactly onto a knot within tol. With D = {0,1,2}, M = {3,1,3} and tol 0.01, u = 0.995 becomes 1,
// *i becomes 1 and the result is 1.
int vmesh_locate_distinct_knot(int s, const int16_t* M, const double* D, int* i, double* u, double tol) {
  int at = vmesh_find_distinct_knot_interval(s, D, *u);
  if (at == s && s > 0) at = s - 1;  // the end value belongs to the last interval
  *i = at;
  if (s == 0) return *u == D[0] ? M[0] : 0;
  const int end = snap(D[at], D[at + 1], M[at], M[at + 1], u, tol);
  if (end == 0) return 0;
  if (end == 1) return M[at];
  // At the last knot *i stays on the interval before it, so it still names a real interval.
  if (at + 1 != s) *i = at + 1;
  return M[at + 1];
}

int vmesh_locate_knot(int p, int s, int m, const int16_t* M, const double* U, int* k, int* i, double* u,
                      double tol) {
  *k = vmesh_find_knot_span(p, m, U, *u);
  *i = vmesh_get_distinct_knot_index(*k, M);
  // The span found is normally nonempty, so *k is the last copy of distinct knot *i and U[*k + 1]
  // the first copy of the next.
  const int end = snap(U[*k], U[*k + 1], M[*i], M[*i + 1], u, tol);
  if (end == 0) return 0;
  if (end == 1) return M[*i];
  const int r = M[*i + 1];
  // Stepping by the next knot's multiplicity lands on its last copy, keeping *k a nonempty span.
  // At the final knot both indices stay where they are.
  if (*i + 1 != s) {
    *k += r;
    *i += 1;
  }
  return r;
}

int vmesh_sum_knot_multiplicity(int s, const int16_t* M) {
  int m = 0;
  for (int i = 0; i <= s; ++i) m += M[i];
  return m;
}

// With M = {3,1,3}, i = 1 gives 3. The -1 for a negative i makes "last index + 1" the start of the
// first group.
int vmesh_get_last_knot_index(int i, const int16_t* M) { return i < 0 ? -1 : vmesh_sum_knot_multiplicity(i, M) - 1; }

// Finds the first group whose running total exceeds j, so with M = {3,1,3} knot 3 belongs to group
// 1. j must be below the total, because nothing else stops the walk along M.
int vmesh_get_distinct_knot_index(int j, const int16_t* M) {
  int i = 0;
  for (int sum = M[0]; sum <= j; sum += M[++i]) {
  }
  return i;
}

int vmesh_count_distinct_knots(int j, const int16_t* M) { return vmesh_get_distinct_knot_index(j - 1, M) + 1; }

// U needs room for the sum of all multiplicities, which is also the value returned.
int vmesh_expand_knot_vector(int s, const int16_t* M, const double* D, double* U) {
  int m = 0;
  for (int i = 0; i <= s; ++i)
    for (int c = 0; c < M[i]; ++c) U[m++] = D[i];
  return m;
}

int vmesh_get_distinct_knots(int s, const int16_t* M, const double* U, double* D) {
  int first = 0;
  for (int i = 0; i <= s; ++i) {
    D[i] = U[first];
    first += M[i];
  }
  return s + 1;
}

// Groups by exact equality, so knots that differ by rounding count as distinct. Returns the number
// of groups, one more than the s used elsewhere: {0,0,0,1,2,2,2} gives M = {3,1,3} and 3.
int vmesh_get_knot_multiplicity(int m, const double* U, int16_t* M) {
  if (m < 2) {
    M[0] = 1;
    return 1;
  }
  int d = 0;
  M[0] = 1;
  for (int j = 1; j < m; ++j) {
    if (U[j] == U[j - 1])
      ++M[d];
    else
      M[++d] = 1;
  }
  return d + 1;
}

int vmesh_elevate_knot_vector(int p, int q, int s, const int16_t* M, const double* U, double* V) {
  int first = 0, m = 0;
  for (int i = 0; i <= s; ++i) {
    // Every multiplicity grows by the rise in degree, which preserves the continuity at each knot.
    // From p = 2 to q = 3, {0,0,0,1,2,2,2} becomes {0,0,0,0,1,1,2,2,2,2}.
    const int count = M[i] + (q - p);
    for (int c = 0; c < count; ++c) V[m++] = U[first];
    first += M[i];
  }
  return m;
}

int vmesh_count_knot_spans(int m, const double* U) {
  int spans = 0;
  for (int j = 1; j < m; ++j) {
    // A descending pair makes the whole vector count as having no spans, the same result as when
    // all knots are equal.
    if (U[j] < U[j - 1]) return 0;
    if (U[j] > U[j - 1]) ++spans;
  }
  return spans;
}

int vmesh_check_knot_multiplicity(int p, int s, const int16_t* M) {
  // Both ends must be clamped with p+1 copies; an inner knot may have at most p, since p+1 would
  // let the curve break there.
  if (M[0] != p + 1 || M[s] != p + 1) return 0;
  for (int i = 1; i < s; ++i)
    if (M[i] < 1 || M[i] > p) return 0;
  return 1;
}

// The gap between consecutive distinct knots must reach the tolerance.
int vmesh_check_knot_spacing(int s, const double* U, const int16_t* M, int strict) {
  const double tol = tolerance(strict);
  int first = 0;
  for (int i = 1; i <= s; ++i) {
    const int next = first + M[i - 1];
    // The difference is signed, so a descending pair fails as well.
    if (U[next] - U[first] < tol) return 0;
    first = next;
  }
  return 1;
}

int vmesh_check_distinct_knot_spacing(int s, const double* D, int strict) {
  const double tol = tolerance(strict);
  for (int i = 1; i <= s; ++i)
    if (D[i] - D[i - 1] < tol) return 0;
  return 1;
}

int vmesh_check_knot_vector_consistency(int s, const double* U, double* D, const int16_t* M, int reverse,
                                        int exact) {
  // D is reversed in place for the comparison and turned back below, even after a mismatch. M is
  // not reversed, so it must already be in the order of U.
  if (reverse == 1) vmesh_reverse_distinct_knots(s, D);
  int ok = 1, first = 0;
  for (int i = 0; i <= s && ok; ++i) {
    ok = exact == 1 ? D[i] == U[first] : std::fabs(D[i] - U[first]) <= VMESH_KNOT_TOL;
    first += M[i];
  }
  if (reverse == 1) vmesh_reverse_distinct_knots(s, D);
  return ok;
}

double vmesh_interpolate_value(double t, double a, double b) { return a + t * (b - a); }

double vmesh_normalize_parameter(double x, double a, double b) { return (x - a) / (b - a); }

int vmesh_rescale_knot_vector(int s, double* D, double a, double b, double* old_first, double* old_last) {
  const double f = D[0], l = D[s];
  // Too short an old or new range is refused before anything is written, which also keeps the
  // division below from a zero length.
  if (std::fabs(b - a) < VMESH_KNOT_TOL || std::fabs(l - f) < VMESH_KNOT_TOL) return 0;
  const double scale = (b - a) / (l - f);
  for (int i = 1; i < s; ++i) D[i] = a + (D[i] - f) * scale;
  // The ends are assigned, not computed, so they match a and b without rounding. Mapping {0,1,4}
  // to [10,12] gives {10,10.5,12}.
  D[0] = a;
  D[s] = b;
  if (old_first != nullptr) *old_first = f;
  if (old_last != nullptr) *old_last = l;
  return 1;
}

int vmesh_rescale_knot_subvector(int p, int m, double* U, double a, double b, double* old_first, double* old_last) {
  const double f = U[0], l = U[m - 1];
  if (std::fabs(b - a) < VMESH_KNOT_TOL || std::fabs(l - f) < VMESH_KNOT_TOL) return 0;
  const double scale = (b - a) / (l - f);
  if (p > 0) {
    // Only the inner knots are scaled; the p+1 copies at each end are then set to exactly a and b,
    // so they stay equal to one another.
    for (int j = p + 1; j < m - p - 1; ++j) U[j] = a + (U[j] - f) * scale;
    for (int j = 0; j <= p; ++j) U[j] = a, U[m - 1 - j] = b;
  } else {
    for (int j = 0; j < m; ++j) U[j] = a + (U[j] - f) * scale;
  }
  if (old_first != nullptr) *old_first = f;
  if (old_last != nullptr) *old_last = l;
  return 1;
}

void vmesh_reverse_distinct_knots(int s, double* D) { vmesh_reverse_knot_vector(s + 1, D); }

void vmesh_reverse_knot_vector(int m, double* U) {
  if (m < 1) return;
  // The sum is taken before the loop overwrites the ends. Each knot x becomes sum - x in reverse
  // position, so the range and ascending order are kept: {0,1,4} becomes {0,3,4}.
  const double sum = U[0] + U[m - 1];
  for (int i = 0, j = m - 1; i <= j; ++i, --j) {
    const double a = sum - U[j], b = sum - U[i];
    U[i] = a;
    U[j] = b;
  }
}

void vmesh_reverse_knot_multiplicity(int s, int16_t* M) { std::reverse(M, M + s + 1); }

// Walks two ascending lists in step and returns the last index of the union, not its length; D and
// M need room for up to s1 + s2 + 2 entries. Merging {0,1,2} with {0,1.5,2} gives {0,1,1.5,2} and
// returns 3.
int vmesh_merge_distinct_knots(int s1, int s2, double* D1, double* D2, int16_t* M1, int16_t* M2, int add1, int add2,
                               double* D, int16_t* M, double w1, double w2, int rev1, int rev2) {
  if (rev1 == 1) vmesh_reverse_distinct_knots(s1, D1), vmesh_reverse_knot_multiplicity(s1, M1);
  if (rev2 == 1) vmesh_reverse_distinct_knots(s2, D2), vmesh_reverse_knot_multiplicity(s2, M2);
  const double wsum = w1 + w2;
  int i = 0, j = 0, k = 0;
  while (i <= s1 && j <= s2) {
    // Nonzero total weight allows a match within tolerance; zero weights demand exact equality.
    const bool same = wsum != 0.0 ? std::fabs(D1[i] - D2[j]) <= VMESH_KNOT_TOL : D1[i] == D2[j];
    if (same) {
      // The weights decide where a shared knot lands: w1 = 1 and w2 = 0 keep the first list's
      // value while still matching within tolerance.
      D[k] = wsum != 0.0 ? (w2 * D2[j] + w1 * D1[i]) / wsum : D1[i];
      // add1 and add2 raise each side's multiplicities, as for a common degree, before the larger
      // is taken: 1 + 1 against 1 + 0 gives 2.
      M[k] = static_cast<int16_t>(std::max(M1[i] + add1, M2[j] + add2));
      ++i, ++j;
    } else if (D1[i] < D2[j]) {
      D[k] = D1[i];
      M[k] = static_cast<int16_t>(M1[i] + add1);
      ++i;
    } else {
      D[k] = D2[j];
      M[k] = static_cast<int16_t>(M2[j] + add2);
      ++j;
    }
    ++k;
  }
  // Inputs that do not end together: the rest of the longer one.
  for (; i <= s1; ++i, ++k) D[k] = D1[i], M[k] = static_cast<int16_t>(M1[i] + add1);
  for (; j <= s2; ++j, ++k) D[k] = D2[j], M[k] = static_cast<int16_t>(M2[j] + add2);
  // The caller's arrays are turned back to their own direction; the knots may differ from the
  // input by rounding.
  if (rev1 == 1) vmesh_reverse_distinct_knots(s1, D1), vmesh_reverse_knot_multiplicity(s1, M1);
  if (rev2 == 1) vmesh_reverse_distinct_knots(s2, D2), vmesh_reverse_knot_multiplicity(s2, M2);
  return k - 1;
}

int vmesh_merge_knot_vectors(int s1, int s2, double* U1, double* D2, int16_t* M1, int16_t* M2, int add1, int add2,
                             double* D, int16_t* M, double w1, double w2, int rev1, int rev2) {
  const int m1 = vmesh_sum_knot_multiplicity(s1, M1);
  // U1 and M1 must be reversed together, because the distinct knots are picked from U1 by stepping
  // through M1.
  if (rev1 == 1) vmesh_reverse_knot_vector(m1, U1), vmesh_reverse_knot_multiplicity(s1, M1);
  std::vector<double> D1(static_cast<std::size_t>(s1 + 1));
  vmesh_get_distinct_knots(s1, M1, U1, D1.data());
  // The first reverse flag is 0 because D1 was already taken from the reversed U1; passing rev1
  // would turn it back.
  const int s = vmesh_merge_distinct_knots(s1, s2, D1.data(), D2, M1, M2, add1, add2, D, M, w1, w2, 0, rev2);
  if (rev1 == 1) vmesh_reverse_knot_vector(m1, U1), vmesh_reverse_knot_multiplicity(s1, M1);
  return s;
}
