// Forward reduction, diagonal scaling and back substitution with the factorised
// skyline matrix, for one right-hand side or several at once; leading zeros of each
// right-hand side are skipped. out receives b^T A^-1 b of the (scaled) system.
//
// Column by column on the library (the reference), or on kernels of their own, of the
// same bits at every vector width: forward, each column's dot product is summed in
// eight lanes, lane l taking the rows of its column that are l past a multiple of
// eight, in the order of the rows, and the lanes then added in a fixed tree; backward,
// every entry of x takes its updates one fused multiply-add at a time, from the last
// column to the first. The profile is read in one stream, up forward and down
// backward: the sweeps cost what reading the profile costs. Forward, four adjacent
// columns go at once over the rows above them (their sums in independent chains, where
// one column waits on each multiply-add), backward two in one pass over x; each lane
// and each entry still takes the operations of its own column in their order. They
// stay on the thread of the call: a team sharing a band by blocks of equations reads
// each column by pieces of a few cache lines, which the processor does not foresee,
// and on bands 160 to 3000 rows high it ran no faster than one thread, mostly slower. Several right-hand sides take each column in turn while it is
// in the cache, each with the operations of its own solve: on profiles larger than the
// cache a second right-hand side costs little more than its arithmetic.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"  // the serial library
#include "ZKGlobalMatrixModel.h"
#include "ZKSkyLineLibraryDot.h"
#include "ZKUtils/ZKStream.h"

namespace {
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

// The lanes of count (at most kColumns) columns over the same whole groups r0 .. r1-1
// (r0 = 8k+1, a multiple of eight rows): column j from its row top[j] into lanes[j].
// Each column's lanes take the operations of dot_lanes on those rows; the columns only
// share the loads of x and give the processor independent chains of sums, where one
// column at a time waits on each multiply-add.
constexpr int kColumns = 4;

void dot_lanes_of_columns_plain(int count, const double* const* cols, const int* top, int r0, int r1,
                                const double* x, double* const* lanes) {
  for (int j = 0; j < count; ++j) dot_lanes_plain(cols[j], top[j], r0, r1, x, lanes[j]);
}

__attribute__((target("avx512f"))) void dot_lanes_of_columns_avx512(int count, const double* const* cols,
                                                                     const int* top, int r0, int r1, const double* x,
                                                                     double* const* lanes) {
  for (int j = 0; j < count; ++j) dot_lanes_avx512(cols[j], top[j], r0, r1, x, lanes[j]);
}

template <int N>
__attribute__((target("avx2,fma"), always_inline)) inline void columns_avx2(const double* const* cols, const int* top,
                                                                            int r0, int r1, const double* x,
                                                                            double* const* lanes) {
  __m256d acc[N][2];
  const double* c[N];
#pragma GCC unroll 4
  for (int j = 0; j < N; ++j) {
    acc[j][0] = _mm256_loadu_pd(lanes[j]), acc[j][1] = _mm256_loadu_pd(lanes[j] + 4);
    c[j] = cols[j] + (r0 - top[j]);
  }
  for (int g = r0; g < r1; g += kLanes) {
    const __m256d lo = _mm256_loadu_pd(x + g), hi = _mm256_loadu_pd(x + g + 4);
    const int d = g - r0;
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
      acc[j][0] = _mm256_fmadd_pd(_mm256_loadu_pd(c[j] + d), lo, acc[j][0]);
      acc[j][1] = _mm256_fmadd_pd(_mm256_loadu_pd(c[j] + d + 4), hi, acc[j][1]);
    }
  }
#pragma GCC unroll 4
  for (int j = 0; j < N; ++j) _mm256_storeu_pd(lanes[j], acc[j][0]), _mm256_storeu_pd(lanes[j] + 4, acc[j][1]);
}

__attribute__((target("avx2,fma"))) void dot_lanes_of_columns_avx2(int count, const double* const* cols,
                                                                   const int* top, int r0, int r1, const double* x,
                                                                   double* const* lanes) {
  switch (count) {
    case 1: return columns_avx2<1>(cols, top, r0, r1, x, lanes);
    case 2: return columns_avx2<2>(cols, top, r0, r1, x, lanes);
    case 3: return columns_avx2<3>(cols, top, r0, r1, x, lanes);
    case 4: return columns_avx2<4>(cols, top, r0, r1, x, lanes);
    default: return;
  }
}

double sum_of_lanes(const double* l) { return ((l[0] + l[4]) + (l[2] + l[6])) + ((l[1] + l[5]) + (l[3] + l[7])); }

// y[i] less a u[i], i < n, one fused multiply-add each. From the last entry: the
// backward sweep goes down through the profile, which this way it reads in one
// descending stream.
void update_plain(int n, double a, const double* u, double* y) {
  for (int i = n - 1; i >= 0; --i) y[i] = std::fma(-a, u[i], y[i]);
}

__attribute__((target("avx512f"))) void update_avx512(int n, double a, const double* u, double* y) {
  const __m512d c = _mm512_set1_pd(a);
  int i = n;
  for (; i >= 16; i -= 16) {
    const __m512d y1 = _mm512_fnmadd_pd(c, _mm512_loadu_pd(u + i - 8), _mm512_loadu_pd(y + i - 8));
    const __m512d y0 = _mm512_fnmadd_pd(c, _mm512_loadu_pd(u + i - 16), _mm512_loadu_pd(y + i - 16));
    _mm512_storeu_pd(y + i - 8, y1), _mm512_storeu_pd(y + i - 16, y0);
  }
  for (; i > 0; i -= 8) {
    const int k = std::min(8, i);
    const __mmask8 m = static_cast<__mmask8>((1u << k) - 1);
    _mm512_mask_storeu_pd(y + i - k, m,
                          _mm512_fnmadd_pd(c, _mm512_maskz_loadu_pd(m, u + i - k), _mm512_maskz_loadu_pd(m, y + i - k)));
  }
}

__attribute__((target("avx2,fma"))) void update_avx2(int n, double a, const double* u, double* y) {
  const __m256d c = _mm256_set1_pd(a);
  int i = n;
  for (; i >= 8; i -= 8) {
    const __m256d y1 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(u + i - 4), _mm256_loadu_pd(y + i - 4));
    const __m256d y0 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(u + i - 8), _mm256_loadu_pd(y + i - 8));
    _mm256_storeu_pd(y + i - 4, y1), _mm256_storeu_pd(y + i - 8, y0);
  }
  update_plain(i, a, u, y);
}

// y[i] less a u[i] and then less b v[i], i < n: the updates of two columns in one pass
// over y, each entry by the two fused multiply-adds it takes from them in turn.
void update_twice_plain(int n, double a, const double* u, double b, const double* v, double* y) {
  for (int i = n - 1; i >= 0; --i) y[i] = std::fma(-b, v[i], std::fma(-a, u[i], y[i]));
}

__attribute__((target("avx512f"))) void update_twice_avx512(int n, double a, const double* u, double b,
                                                             const double* v, double* y) {
  const __m512d c = _mm512_set1_pd(a), d = _mm512_set1_pd(b);
  int i = n;
  for (; i >= 8; i -= 8) {
    const __m512d t = _mm512_fnmadd_pd(c, _mm512_loadu_pd(u + i - 8), _mm512_loadu_pd(y + i - 8));
    _mm512_storeu_pd(y + i - 8, _mm512_fnmadd_pd(d, _mm512_loadu_pd(v + i - 8), t));
  }
  update_twice_plain(i, a, u, b, v, y);
}

__attribute__((target("avx2,fma"))) void update_twice_avx2(int n, double a, const double* u, double b, const double* v,
                                                           double* y) {
  const __m256d c = _mm256_set1_pd(a), d = _mm256_set1_pd(b);
  int i = n;
  for (; i >= 8; i -= 8) {
    const __m256d t1 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(u + i - 4), _mm256_loadu_pd(y + i - 4));
    const __m256d t0 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(u + i - 8), _mm256_loadu_pd(y + i - 8));
    _mm256_storeu_pd(y + i - 4, _mm256_fnmadd_pd(d, _mm256_loadu_pd(v + i - 4), t1));
    _mm256_storeu_pd(y + i - 8, _mm256_fnmadd_pd(d, _mm256_loadu_pd(v + i - 8), t0));
  }
  update_twice_plain(i, a, u, b, v, y);
}

struct SweepKernels {
  void (*dot)(const double*, int, int, int, const double*, double*) = dot_lanes_plain;
  void (*update)(int, double, const double*, double*) = update_plain;
  void (*dot_of_columns)(int, const double* const*, const int*, int, int, const double*, double* const*) =
      dot_lanes_of_columns_plain;
  void (*update_twice)(int, double, const double*, double, const double*, double*) = update_twice_plain;
};

bool sweep_kernels_of_width(int width, SweepKernels& k) {
  if (!zk_skyline_has_vector_width(width)) return false;
  if (width == 8) k = {dot_lanes_avx512, update_avx512, dot_lanes_of_columns_avx512, update_twice_avx512};
  if (width == 4) k = {dot_lanes_avx2, update_avx2, dot_lanes_of_columns_avx2, update_twice_avx2};
  if (width == 1) k = {};
  return true;
}

SweepKernels sweep_kernels_for_this_processor() {
  SweepKernels k;
  sweep_kernels_of_width(zk_skyline_widest_vector_width(), k);
  return k;
}

const SweepKernels sweep_kernels = sweep_kernels_for_this_processor();

// The library's unit-stride kernels of this processor, in line: the dot product by blocks
// of sixteen entries in four fused accumulators of four, the accumulators' halves added,
// then the four pairs, then the pair, and the rest one product and one sum at a time; the
// update fused in the blocks of sixteen, multiplied and added in the rest, nothing for a
// zero factor. The runs forms take the blocks of sixteen of the runs [runs[0], runs[1]),
// [runs[2], runs[3]), ... (ascending, below n / 16), then the rest: the blocks left out
// hold zeros in x, whose products the accumulators would add as nothing (a sum that is
// itself zero may then keep the sign it had).
using zk_library_dot::add_rest_of_dot;
using zk_library_dot::DotSums;

__attribute__((target("avx2,fma"))) double library_dot_avx2(unsigned long long n, const double* x, const double* y) {
  return zk_library_dot_in_line(n, x, y);
}

__attribute__((target("avx2,fma"))) double library_dot_avx2_runs(unsigned long long n, const double* x,
                                                                 const double* y, const uint32_t* runs,
                                                                 const uint32_t* runs_end) {
  const unsigned long long blocks = n & ~15ull;
  double dot = 0.0;
  if (blocks != 0) {
    DotSums s;
    s.start();
    for (const uint32_t* r = runs; r != runs_end; r += 2)
      for (unsigned long long i = 16ull * r[0]; i < 16ull * r[1]; i += 16) s.add_block(x + i, y + i);
    dot = s.sum();
  }
  return add_rest_of_dot(dot, blocks, n, x, y);
}

// y[j .. j + 16) plus a x[j .. j + 16), fused.
__attribute__((target("avx2,fma"), always_inline)) inline void axpy_block(__m256d a, const double* x, double* y) {
  for (int j = 0; j < 16; j += 4)
    _mm256_storeu_pd(y + j, _mm256_fmadd_pd(a, _mm256_loadu_pd(x + j), _mm256_loadu_pd(y + j)));
}

__attribute__((always_inline)) inline void add_rest_of_axpy(unsigned long long from, unsigned long long n,
                                                             double alpha, const double* x, double* y) {
  for (unsigned long long i = from; i < n; ++i) {
    double p = alpha * x[i];
    asm("" : "+x"(p));  // kept apart from the sum, as in the library's own rest
    y[i] += p;
  }
}

__attribute__((target("avx2,fma"))) void library_axpy_avx2(unsigned long long n, double alpha, const double* x,
                                                            double* y) {
  if (alpha == 0.0) return;
  const unsigned long long blocks = n & ~15ull;
  const __m256d a = _mm256_set1_pd(alpha);
  for (unsigned long long i = 0; i < blocks; i += 16) axpy_block(a, x + i, y + i);
  add_rest_of_axpy(blocks, n, alpha, x, y);
}

__attribute__((target("avx2,fma"))) void library_axpy_avx2_runs(unsigned long long n, double alpha, const double* x,
                                                                 double* y, const uint32_t* runs,
                                                                 const uint32_t* runs_end) {
  if (alpha == 0.0) return;
  const unsigned long long blocks = n & ~15ull;
  const __m256d a = _mm256_set1_pd(alpha);
  for (const uint32_t* r = runs; r != runs_end; r += 2)
    for (unsigned long long i = 16ull * r[0]; i < 16ull * r[1]; i += 16) axpy_block(a, x + i, y + i);
  add_rest_of_axpy(blocks, n, alpha, x, y);
}

double library_dot_call(unsigned long long n, const double* x, const double* y) {
  return ZKGlobalMatrix::ddot(n, x, 1, y, 1);
}
void library_axpy_call(unsigned long long n, double alpha, const double* x, double* y) {
  ZKGlobalMatrix::daxpy(n, alpha, x, 1, y, 1);
}

struct LibraryKernels {
  double (*dot)(unsigned long long, const double*, const double*) = library_dot_call;
  void (*axpy)(unsigned long long, double, const double*, double*) = library_axpy_call;
};

// The in-line forms where they give the library's bits on probes of every remainder and
// of several blocks (values of mixed signs and magnitudes), else the library's calls.
LibraryKernels library_kernels_for_this_processor() {
  LibraryKernels k;
  if (!zk_skyline_has_vector_width(4)) return k;
  constexpr int kProbe = 83;
  double x[kProbe], y[kProbe];
  for (int i = 0; i < kProbe; ++i) {
    x[i] = std::sin(1.0 + 0.7 * i) * std::exp2((i * 7) % 23 - 11);
    y[i] = std::cos(0.3 + 1.3 * i) * std::exp2((i * 5) % 17 - 8);
  }
  bool same = true;
  for (int n = 0; n <= kProbe && same; ++n) {
    const double a = library_dot_avx2(n, x, y), b = library_dot_call(n, x, y);
    same = std::memcmp(&a, &b, sizeof a) == 0;
    double u[kProbe], v[kProbe];
    std::memcpy(u, y, sizeof u), std::memcpy(v, y, sizeof v);
    library_axpy_avx2(n, -0.37 * (n + 1), x, u);
    library_axpy_call(n, -0.37 * (n + 1), x, v);
    same = same && std::memcmp(u, v, sizeof u) == 0;
  }
  if (same) k = {library_dot_avx2, library_axpy_avx2};
  return k;
}

const LibraryKernels& library_kernels() {
  static const LibraryKernels k = [] {
    ZKSkyLineSerialBlas serial;  // the probes' calls on one thread, as the solver makes them
    return library_kernels_for_this_processor();
  }();
  return k;
}

// The factorised profile as the sweeps read it: column c of a triangle P from its top.
struct SweepProfile {
  const ZKSkyLineMatrix& K;
  int n;
  int top(int c) const { return c - static_cast<int>(K.column_height(c)); }
  const double* column(const double* P, int c) const { return P + K.column_address(c - 1) + 1; }
};

// The right-hand sides of one set of sweeps: x[k] (1-based) nonzero from first[k].
struct SweepVectors {
  double* const* x;
  const int* first;
  int count;
  int lowest_first() const { return *std::min_element(first, first + count); }
};

// The first row of a group of eight at or below row r.
int group_at_or_below(int r) { return (r - 1) % kLanes == 0 ? r : r - (r - 1) % kLanes + kLanes; }

// Forward, column c of x on its own.
void forward_column(const SweepProfile& p, const double* L, double* x, int c) {
  if (const int t = p.top(c); c > t) {
    double lanes[kLanes] = {};
    sweep_kernels.dot(p.column(L, c), t, t, c, x, lanes);
    x[c] -= sum_of_lanes(lanes);
  }
}

// Forward, the kColumns columns from c of x together. The groups of rows above the
// group of row c, which no column of them changes, go for all the columns that have
// them at once: from the first whole group of the tallest, the others joining at theirs
// (their partial first groups before). Each column then takes its groups from that of
// row c once the columns before it are done. Every lane takes its rows in their order,
// as on its own.
void forward_columns(const SweepProfile& p, const double* L, double* x, int c) {
  const int to = c - (c - 1) % kLanes;  // the group of row c
  double lanes[kColumns][kLanes] = {};
  const double* cols[kColumns];
  int top[kColumns], from[kColumns], order[kColumns];
  for (int j = 0; j < kColumns; ++j) {
    top[j] = p.top(c + j);
    cols[j] = p.column(L, c + j);
    from[j] = std::min(group_at_or_below(top[j]), std::max(to, top[j]));
    if (top[j] < from[j]) sweep_kernels.dot(cols[j], top[j], top[j], from[j], x, lanes[j]);
    order[j] = j;
  }
  std::sort(order, order + kColumns, [&](int a, int b) { return from[a] < from[b]; });
  const double* sorted_cols[kColumns];
  int sorted_top[kColumns];
  double* sorted_lanes[kColumns];
  for (int k = 0; k < kColumns; ++k)
    sorted_cols[k] = cols[order[k]], sorted_top[k] = top[order[k]], sorted_lanes[k] = lanes[order[k]];
  // Columns 0 .. k-1 of the order from[order[k-1]] on, up to the next one's first group.
  for (int k = 1; k <= kColumns; ++k) {
    const int r0 = from[order[k - 1]], r1 = k < kColumns ? std::min(from[order[k]], to) : to;
    if (r0 < r1) sweep_kernels.dot_of_columns(k, sorted_cols, sorted_top, r0, r1, x, sorted_lanes);
  }
  for (int j = 0; j < kColumns; ++j) {
    const int r0 = std::max(to, top[j]);
    if (r0 < c + j) sweep_kernels.dot(cols[j], top[j], r0, c + j, x, lanes[j]);
    if (c + j > top[j]) x[c + j] -= sum_of_lanes(lanes[j]);
  }
}

// On one thread, the profile read in one stream, up forward and down backward.
void forward_by_columns(const SweepProfile& p, const double* L, const SweepVectors& v) {
  for (int c = v.lowest_first() + 1; c <= p.n; c += kColumns)
    for (int k = 0; k < v.count; ++k) {
      if (c > v.first[k] && c + kColumns - 1 <= p.n)
        forward_columns(p, L, v.x[k], c);
      else
        for (int j = c; j < c + kColumns && j <= p.n; ++j)
          if (j > v.first[k]) forward_column(p, L, v.x[k], j);
    }
}

// Backward, columns c and c-1 of x in one pass over the rows they share: row c-1 first
// takes its update from column c, then every row its updates from c and c-1 in turn.
void backward_two_columns(const SweepProfile& p, const double* U, double* x, int c) {
  const int t = p.top(c), s = p.top(c - 1);
  const double* u = p.column(U, c);
  if (c <= t) {
    if (c - 1 > s) sweep_kernels.update(c - 1 - s, x[c - 1], p.column(U, c - 1), x + s);
    return;
  }
  x[c - 1] = std::fma(-x[c], u[c - 1 - t], x[c - 1]);
  if (c - 1 <= s) {
    sweep_kernels.update(c - 1 - t, x[c], u, x + t);
    return;
  }
  const double* v = p.column(U, c - 1);
  const int shared = std::max(t, s);
  // The rows of one column only lie above the shared ones.
  if (t < shared) sweep_kernels.update(shared - t, x[c], u, x + t);
  if (s < shared) sweep_kernels.update(shared - s, x[c - 1], v, x + s);
  sweep_kernels.update_twice(c - 1 - shared, x[c], u + (shared - t), x[c - 1], v + (shared - s), x + shared);
}

void backward_by_columns(const SweepProfile& p, const double* U, const SweepVectors& v) {
  int c = p.n;
  for (; c >= 3; c -= 2)
    for (int k = 0; k < v.count; ++k) backward_two_columns(p, U, v.x[k], c);
  if (c == 2)
    if (const int t = p.top(2); 2 > t)
      for (int k = 0; k < v.count; ++k) sweep_kernels.update(2 - t, v.x[k][2], p.column(U, 2), v.x[k] + t);
}

}  // namespace

double zk_skyline_library_dot(unsigned long long n, const double* a, const double* b) {
  return library_kernels().dot(n, a, b);
}

ZKSkyLineDot zk_skyline_library_dot_kernel() { return library_kernels().dot; }

void zk_skyline_library_axpy(unsigned long long n, double alpha, const double* x, double* y) {
  library_kernels().axpy(n, alpha, x, y);
}

bool zk_skyline_library_in_line() { return library_kernels().dot != library_dot_call; }

bool zk_skyline_library_dot_is_avx2() { return library_kernels().dot == library_dot_avx2; }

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
  ZKGlobalVector* const vectors[1] = {&b};
  back_substitute_several(vectors, &out, &warn_zero, 1, compact_first, update_slaves);
}

void ZKSkyLineMatrix::back_substitute_several(ZKGlobalVector* const* b, double* out, const int* warn_zero, int count,
                                              int compact_first, int update_slaves) {
  const int n = static_cast<int>(diagonal.GetSize());
  zk_gm_report_task(6, "Back substitution", 1, n, 1);
  const bool scaled = matrix_unify != 0 && n > 0;
  // The right-hand sides that are not zero, in their order.
  std::vector<double*> x;
  std::vector<int> first, at;
  for (int k = 0; k < count; ++k) {
    if (compact_first != 0) b[k]->compact_vector();
    double* v = zk_one_based(b[k]->data());
    if (scaled)
      for (int i = 1; i <= n; ++i) v[i] *= unify_factors(i);
    out[k] = 0.0;
    int f = 1;
    while (f <= n && std::fabs(v[f]) <= ZK_GM_TINY) ++f;
    if (f > n) {
      if (warn_zero[k] != 0) zk_issue_message("ZKFEModel", 706);
      continue;
    }
    x.push_back(v);
    first.push_back(f);
    at.push_back(k);
  }
  if (!x.empty()) {
    std::vector<double> sums(x.size(), 0.0);
    substitute_or_take_kept(x.data(), first.data(), static_cast<int>(x.size()),
                            n == number_of_dofs ? factorisation_panel_width() : 0, sums.data());
    for (size_t j = 0; j < x.size(); ++j) {
      out[at[j]] = sums[j];
      if (scaled && symmetry != 0)
        for (int i = 1; i <= n; ++i) x[j][i] *= unify_factors(i);
      if (update_slaves != 0) b[at[j]]->update_slave_dofs();
    }
  }
  zk_gm_report_task(6, "Back substitution", 0, 0, 0);
}

// Columns shorter than this, or than four times the average, are read whole: their
// blocks of zeros are few, and looking for them would cost more than they save. So are
// columns with fewer blocks of zeros than of others.
constexpr unsigned long long kZeroBlocksHeight = 256;
constexpr unsigned long long kZeroBlocksAverages = 4;

void ZKSkyLineMatrix::find_zero_blocks() {
  ZeroBlocks& z = zero_blocks;
  z.valid = false;
  z.columns.clear();
  z.first.assign(1, 0);
  z.runs.clear();
  if (symmetry == 0 || profile_size == 0) return;
  const double* P = upper_profile.GetData();
  const unsigned long long least =
      std::max(kZeroBlocksHeight, kZeroBlocksAverages * profile_size / static_cast<unsigned long long>(number_of_dofs));
  for (int c = 1; c <= number_of_dofs; ++c) {
    const unsigned long long h = column_height(c);
    if (h < least) continue;
    const double* column = P + column_address(c - 1);
    const std::size_t kept = z.runs.size();
    const uint32_t blocks = static_cast<uint32_t>(h / 16);
    bool open = false;
    uint32_t zeros = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
      // The bits of the sixteen entries but their signs: none set for zeros of either sign.
      uint64_t bits = 0;
      for (int t = 0; t < 16; ++t) {
        uint64_t u;
        std::memcpy(&u, column + 16ull * b + t, sizeof u);
        bits |= u << 1;
      }
      const bool zero = bits == 0;
      zeros += zero ? 1 : 0;
      if (!zero && !open) z.runs.push_back(b), open = true;
      if (zero && open) z.runs.push_back(b), open = false;
    }
    if (open) z.runs.push_back(blocks);
    if (2 * zeros < blocks) {
      z.runs.resize(kept);
      continue;
    }
    z.columns.push_back(c);
    z.first.push_back(static_cast<uint32_t>(z.runs.size() / 2));
  }
  z.valid = true;
}

void ZKSkyLineMatrix::substitute(double* x, int f, int W, double& out) {
  double* const vectors[1] = {x};
  substitute(vectors, &f, 1, W, &out);
}

void ZKSkyLineMatrix::substitute(double* const* x, const int* first, int count, int W, double* out) {
  const int n = static_cast<int>(diagonal.GetSize());
  const double* U = zk_one_based(upper_profile.GetData());
  const double* Lw = zk_one_based(lower_profile_ptr->GetData());
  const SweepProfile profile{*this, n};
  const SweepVectors vectors{x, first, count};
  const int f = vectors.lowest_first();
  // The library's threads are held only where it is called: setting its thread count
  // back wakes its pool, which costs more than the sweeps on their own kernels.
  const LibraryKernels& library = library_kernels();
  std::unique_ptr<ZKSkyLineSerialBlas> serial_blas;
  if (W == 0 && library.dot == library_dot_call) serial_blas = std::make_unique<ZKSkyLineSerialBlas>();
  // The tall columns' runs where the kernels are the in-line ones, whose sums the blocks
  // of zeros leave as they are.
  const bool in_line = library.dot == library_dot_avx2 && library.axpy == library_axpy_avx2;
  const ZeroBlocks* zeros = zero_blocks.valid && !zero_blocks.columns.empty() && in_line ? &zero_blocks : nullptr;
  auto runs_of = [&](std::size_t t) {
    return std::pair{zeros->runs.data() + 2 * zeros->first[t], zeros->runs.data() + 2 * zeros->first[t + 1]};
  };
  if (W == 0) {
    std::size_t tall = 0;
    for (int e = f + 1; e <= n; ++e) {
      const unsigned long long h = column_height(e);
      const double* column = Lw + column_address(e - 1) + 1;
      if (zeros != nullptr) {
        while (tall < zeros->columns.size() && zeros->columns[tall] < e) ++tall;
        if (tall < zeros->columns.size() && zeros->columns[tall] == e) {
          const auto [runs, end] = runs_of(tall);
          for (int k = 0; k < count; ++k)
            if (e > first[k]) x[k][e] -= library_dot_avx2_runs(h, column, x[k] + e - h, runs, end);
          continue;
        }
      }
      if (h > 0)
        for (int k = 0; k < count; ++k)
          if (e > first[k]) x[k][e] -= library.dot(h, column, x[k] + e - h);
    }
  } else {
    forward_by_columns(profile, Lw, vectors);
  }
  const double* D = zk_one_based(diagonal.GetData());
  const ZKGmLocationReport report_location;
  for (int e = f; e <= n; ++e) {
    for (int k = 0; k < count; ++k)
      if (e >= first[k]) {
        const double y = x[k][e];
        x[k][e] = y * D[e];
        out[k] += x[k][e] * y;
      }
    report_location(6, e - 1);
  }
  if (W == 0) {
    std::size_t tall = zeros != nullptr ? zeros->columns.size() : 0;
    for (int e = n; e >= 2; --e) {
      const unsigned long long h = column_height(e);
      const double* column = U + column_address(e - 1) + 1;
      if (zeros != nullptr) {
        while (tall > 0 && zeros->columns[tall - 1] > e) --tall;
        if (tall > 0 && zeros->columns[tall - 1] == e) {
          const auto [runs, end] = runs_of(tall - 1);
          for (int k = 0; k < count; ++k) library_axpy_avx2_runs(h, -x[k][e], column, x[k] + e - h, runs, end);
          continue;
        }
      }
      if (h > 0)
        for (int k = 0; k < count; ++k) library.axpy(h, -x[k][e], column, x[k] + e - h);
    }
  } else {
    backward_by_columns(profile, U, vectors);
  }
}
