// The tall columns of a symmetric profile (the masters of rigid floors, coupled to nearly
// every equation of their building, numbered among the last equations), reduced row by
// row over the rows above the first of them, when the column-by-column factorisation
// reaches it, before it takes each tall column's own rows below.
//
// Column by column, every entry (r, c) of such a column is one short dot product of
// column r with the entries of column c just above row r, each a call that sums some
// twenty terms with a reduction across its vector lanes: some 40 % of a long building's
// factorisation. Row r's update reads the same part of column r for all the tall
// columns, so here each four tall columns are copied into a buffer of rows (their four
// entries of one row side by side, by 4 x 4 transpositions) and each row is updated for
// the four at once, one column per vector lane. Each lane takes the operations of the
// dot product it replaces, in its order (sixteen partial sums by fused multiply-adds,
// their fixed tree, then the rest one rounded product at a time): the factors are those
// of the column-by-column factorisation, bit for bit, however many threads share the
// groups of four.
#include <immintrin.h>

#include <algorithm>
#include <vector>

#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKGlobalMatrixModel.h"

namespace {

// A column this tall is taken by rows, the last kMost of them at most; fewer than kLeast
// leave too little to share a row's reading.
constexpr unsigned long long kTallHeight = 512;
constexpr size_t kLeast = 8, kMost = 128;
constexpr int kLanes = 4;
// The buffer of rows is a copy of the tall columns: past this many entries (256 MB) they
// go column by column rather than take that memory again.
constexpr size_t kMostBufferEntries = size_t{1} << 25;
// Below this many multiplications a factorisation's tall rows (some 50 microseconds) stay
// on the calling thread: waking the team costs that much.
constexpr double kThreadedWork = 1.0e5;

// The four dot products of x[0..n) with the columns of Y (rows of `stride` entries, a
// lane per column) taken from out, each with the bits of the in-line dot product.
__attribute__((target("avx2,fma"))) void reduce_four(unsigned long long n, const double* x, const double* Y,
                                                     size_t stride, double* out) {
  const unsigned long long blocks = n & ~15ull;
  __m256d dot = _mm256_setzero_pd();
  if (blocks != 0) {
    // The sixteen partial sums in two halves of eight, so that each half's sums stay in
    // registers; q0 and q1 are the two halves of the dot product's tree.
    __m256d q[2][2];
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
      __m256d a[8];
#pragma GCC unroll 8
      for (__m256d& v : a) v = _mm256_setzero_pd();
      for (unsigned long long i = 0; i < blocks; i += 16)
#pragma GCC unroll 8
        for (int l = 0; l < 8; ++l) {
          const unsigned long long k = i + 8 * half + l;
          a[l] = _mm256_fmadd_pd(_mm256_set1_pd(x[k]), _mm256_loadu_pd(Y + k * stride), a[l]);
        }
      q[half][0] = _mm256_add_pd(_mm256_add_pd(a[0], a[2]), _mm256_add_pd(a[4], a[6]));
      q[half][1] = _mm256_add_pd(_mm256_add_pd(a[1], a[3]), _mm256_add_pd(a[5], a[7]));
    }
    dot = _mm256_add_pd(_mm256_add_pd(q[0][0], q[1][0]), _mm256_add_pd(q[0][1], q[1][1]));
  }
  for (unsigned long long k = blocks; k < n; ++k) {
    __m256d p = _mm256_mul_pd(_mm256_set1_pd(x[k]), _mm256_loadu_pd(Y + k * stride));
    asm("" : "+x"(p));  // kept apart from the sum, as in the dot product's own rest
    dot = _mm256_add_pd(dot, p);
  }
  _mm256_storeu_pd(out, _mm256_sub_pd(_mm256_loadu_pd(out), dot));
}

// to[k][i] = from[i][k] for i, k < 4: four rows of four columns to four columns of the
// buffer's rows, and back.
__attribute__((target("avx2"))) void transpose_four(const double* const* from, double* const* to) {
  const __m256d a0 = _mm256_loadu_pd(from[0]), a1 = _mm256_loadu_pd(from[1]);
  const __m256d a2 = _mm256_loadu_pd(from[2]), a3 = _mm256_loadu_pd(from[3]);
  const __m256d t0 = _mm256_unpacklo_pd(a0, a1), t1 = _mm256_unpackhi_pd(a0, a1);
  const __m256d t2 = _mm256_unpacklo_pd(a2, a3), t3 = _mm256_unpackhi_pd(a2, a3);
  _mm256_storeu_pd(to[0], _mm256_permute2f128_pd(t0, t2, 0x20));
  _mm256_storeu_pd(to[1], _mm256_permute2f128_pd(t1, t3, 0x20));
  _mm256_storeu_pd(to[2], _mm256_permute2f128_pd(t0, t2, 0x31));
  _mm256_storeu_pd(to[3], _mm256_permute2f128_pd(t1, t3, 0x31));
}

}  // namespace

std::vector<int> zk_skyline_tall_columns(const ZKSkyLineMatrix& K) {
  std::vector<int> tall;
  for (int c = K.get_number_of_dofs(); c >= 1 && tall.size() < kMost; --c)
    if (K.column_height(c) >= kTallHeight) tall.push_back(c);
  std::reverse(tall.begin(), tall.end());
  // Only columns reaching above the first one have rows to take there.
  const int first = tall.empty() ? 0 : tall.front();
  std::erase_if(tall, [&](int c) { return c - static_cast<int>(K.column_height(c)) >= first; });
  int R = first;
  for (const int c : tall) R = std::min(R, c - static_cast<int>(K.column_height(c)));
  const size_t width = (tall.size() + kLanes - 1) / kLanes * kLanes;
  if (tall.size() < kLeast || static_cast<size_t>(first - R) * width > kMostBufferEntries) tall.clear();
  return tall;
}

void zk_skyline_reduce_tall_columns(const ZKSkyLineMatrix& K, double* U, const std::vector<int>& tall,
                                    ZKSkyLineDot dot, int threads) {
  const int m = static_cast<int>(tall.size());
  if (m == 0) return;
  const int first = tall.front();
  const int width = (m + kLanes - 1) / kLanes * kLanes;
  const int groups = width / kLanes;
  // Tall column j's entry of row r at column[j][r]; the lanes past the last column are
  // zeros that take every row.
  std::vector<double*> column(m);
  std::vector<int> top(width);
  int R = first;
  for (int j = 0; j < m; ++j) {
    const int c = tall[j];
    top[j] = c - static_cast<int>(K.column_height(c));
    column[j] = U + K.column_address(c - 1) + 1 - top[j];
    R = std::min(R, top[j]);
  }
  for (int j = m; j < width; ++j) top[j] = R;
  const int rows = first - R;
  // Each four columns' rows in a buffer of their own: the threads that share the groups
  // write no line together.
  thread_local std::vector<double> kept_buffer;
  const size_t group_entries = static_cast<size_t>(rows) * kLanes;
  kept_buffer.resize(group_entries * groups);
  double* const buffer = kept_buffer.data();
  auto row_of = [=](int g, int r) { return buffer + group_entries * g + static_cast<size_t>(r - R) * kLanes; };
  // The lowest top of each four columns: a row at least its height below it takes them at once.
  std::vector<int> lowest_top(groups);
  for (int g = 0; g < groups; ++g)
    lowest_top[g] = *std::max_element(top.begin() + kLanes * g, top.begin() + kLanes * (g + 1));
  // Four columns' rows where all four have entries go by 4 x 4 blocks; the rest, and
  // the zeros above the columns' tops, one entry at a time.
  auto copy = [&](bool in, int g) {
    const int j0 = kLanes * g;
    const bool four = j0 + kLanes <= m;
    const int start = four ? lowest_top[g] : first;
    const int blocks_end = start + (first - start) / kLanes * kLanes;
    for (int r = start; r < blocks_end; r += kLanes) {
      double* at_columns[kLanes];
      double* at_rows[kLanes];
      for (int k = 0; k < kLanes; ++k) at_columns[k] = column[j0 + k] + r, at_rows[k] = row_of(g, r + k);
      if (in)
        transpose_four(at_columns, at_rows);
      else
        transpose_four(at_rows, at_columns);
    }
    for (int r = R; r < first; ++r) {
      if (r == start) r = blocks_end;
      if (r >= first) break;
      double* row = row_of(g, r);
      for (int j = j0; j < j0 + kLanes; ++j) {
        if (in) row[j - j0] = j < m && r >= top[j] ? column[j][r] : 0.0;
        else if (j < m && r >= top[j]) column[j][r] = row[j - j0];
      }
    }
  };
  // Row r of column c takes the dot product of the last n entries of column r with the
  // n entries of column c above row r, n = min(height of r, r - top of c). Each four
  // columns read and write only their own entries: the groups g0 .. g1-1 go on their own,
  // row by row, each row of the profile read once for all of them.
  auto reduce_groups = [&](int g0, int g1) {
    std::vector<double> gathered;
    for (int g = g0; g < g1; ++g) copy(true, g);
    for (int r = R + 1; r < first; ++r) {
      const unsigned long long hr = K.column_height(r);
      if (hr == 0) continue;
      const double* x = U + K.column_address(r) - hr + 1;
      for (int g = g0; g < g1; ++g) {
        double* row = row_of(g, r);
        if (r - lowest_top[g] >= static_cast<long long>(hr)) {
          reduce_four(hr, x, row_of(g, r - static_cast<int>(hr)), kLanes, row);
          continue;
        }
        // A column whose top is within row r's reach: its shorter dot product on its own.
        for (int j = kLanes * g; j < std::min(kLanes * (g + 1), m); ++j) {
          if (r <= top[j]) continue;
          const unsigned long long n = std::min<unsigned long long>(hr, static_cast<unsigned long long>(r - top[j]));
          gathered.resize(n);
          for (unsigned long long k = 0; k < n; ++k) gathered[k] = row_of(g, r - static_cast<int>(n - k))[j - kLanes * g];
          row[j - kLanes * g] -= dot(n, x + (hr - n), gathered.data());
        }
      }
    }
    for (int g = g0; g < g1; ++g) copy(false, g);
  };
  // Each thread reads the rows of the profile once: as many tasks as threads, of nearly
  // equal counts of groups.
  const double work = static_cast<double>(rows) * width * K.get_profile_size() / K.get_number_of_dofs();
  const int tasks = std::min(threads, groups);
  if (tasks <= 1 || work < kThreadedWork) return reduce_groups(0, groups);
  // A team of its own, beside the element loop's.
  ZKSkyLineTeam& team = zk_kept_team(tasks, [](int n) { return ZKSkyLineTeam::blocking_members(n); });
  team.run(tasks, [&](int t) { reduce_groups(groups * t / tasks, groups * (t + 1) / tasks); });
}
