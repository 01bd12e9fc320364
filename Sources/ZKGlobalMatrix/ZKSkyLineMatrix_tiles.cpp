// Factorisation of band-like symmetric skyline profiles by square tiles.
//
// The equations split into blocks of b columns (the last one padded with unit
// columns); block column J is kept dense from the tile row I0(J) of its topmost entry
// down to its diagonal tile, from its load until it is stored. Tile (I, J) passes
// through the steps I0(J) .. J-1 of its column, in order:
//  - step I, once block I is factorised: the tile of row I is solved with the unit
//    triangle of block I (G = U_II^-T A) and kept as U = D^-1 G, by rows;
//  - the same step then takes G out of the tiles below it: (K, J) -= U(I, K)^T G for
//    I < K <= J, once block column K has solved its own tile of row I;
//  - after step J-1 the diagonal tile is factorised, by rows as the solves.
// A task is a whole block column, looking left: its tiles stay in one processor's
// cache through all their updates, and what it reads of the others (their solved
// tiles, their diagonal tiles) is never written again. The
// threads take the block columns in order, each waiting, product by product, for the
// solves it needs. Every tile takes its updates in the order of I, by the same calls
// whatever thread makes them, so the factors have the same bits for any thread count.
// The longest chain of work per block is a solve, one product and the diagonal tile,
// while a band of k tile rows gives some k^2/2 tile products per block to share. The
// products and solves run on kernels of their own (below), of the same bits at every
// vector width.
#include <cblas.h>
#include <time.h>
#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKGlobalMatrixModel.h"

namespace {

constexpr int kTileWidth = 32;

// A block column's buffer, on a cache line of its own.
struct Buffer {
  struct Free {
    void operator()(double* p) const { ::operator delete[](p, std::align_val_t(64)); }
  };
  std::unique_ptr<double[], Free> data;
  size_t size = 0;
};

// The buffers a thread has done with, for its next block columns.
struct alignas(64) BufferPool {
  std::vector<Buffer> spare;
  std::atomic_flag lock = ATOMIC_FLAG_INIT;

  void hold() {
    while (lock.test_and_set(std::memory_order_acquire)) _mm_pause();
  }
  void take(Buffer& buffer, size_t size) {
    hold();
    size_t best = spare.size();  // the smallest that holds size
    for (size_t k = 0; k < spare.size(); ++k)
      if (spare[k].size >= size && (best == spare.size() || spare[k].size < spare[best].size)) best = k;
    if (best < spare.size()) {
      buffer = std::move(spare[best]);
      spare[best] = std::move(spare.back());
      spare.pop_back();
    }
    lock.clear(std::memory_order_release);
    if (!buffer.data)
      buffer.data.reset(static_cast<double*>(::operator new[](size * sizeof(double), std::align_val_t(64)))),
          buffer.size = size;
  }
  void give_back(Buffer& buffer) {
    hold();
    try {
      spare.push_back(std::move(buffer));
    } catch (...) {
      buffer.data.reset();  // memory: it goes to the system
    }
    lock.clear(std::memory_order_release);
  }
};

// The buffers of the last factorisation, for the next one: memory fresh from the system
// costs a page fault per page at its first touch, a tenth of a factorisation of a
// building's few thousand equations.
struct KeptBuffers {
  std::mutex lock;
  std::vector<Buffer> buffers;
};

KeptBuffers& kept_buffers() {
  static KeptBuffers kept;
  return kept;
}

// The kept buffers shared among the pools of the threads.
void hand_out_kept_buffers(BufferPool* pools, int threads) {
  KeptBuffers& kept = kept_buffers();
  std::lock_guard<std::mutex> hold(kept.lock);
  for (size_t k = 0; k < kept.buffers.size(); ++k)
    pools[k % static_cast<size_t>(threads)].spare.push_back(std::move(kept.buffers[k]));
  kept.buffers.clear();
}

// At most this many doubles stay kept, the largest buffers first.
constexpr size_t kKeptDoubles = size_t(1) << 25;

void keep_buffers(BufferPool* pools, int threads) {
  KeptBuffers& kept = kept_buffers();
  std::lock_guard<std::mutex> hold(kept.lock);
  for (int t = 0; t < threads; ++t) {
    for (Buffer& b : pools[t].spare)
      if (b.data) kept.buffers.push_back(std::move(b));
    pools[t].spare.clear();
  }
  std::sort(kept.buffers.begin(), kept.buffers.end(), [](const Buffer& a, const Buffer& b) { return a.size > b.size; });
  size_t total = 0, count = 0;
  for (; count < kept.buffers.size() && total + kept.buffers[count].size <= kKeptDoubles; ++count)
    total += kept.buffers[count].size;
  kept.buffers.resize(count);
}

// Whether any of the n entries of a has a bit other than zero (-0 counts as nonzero).
bool any_bits(const double* a, size_t n) {
  uint64_t bits = 0;
  for (size_t i = 0; i < n; ++i) {
    uint64_t x;
    std::memcpy(&x, a + i, sizeof(x));
    bits |= x;
  }
  return bits != 0;
}

__attribute__((target("avx2"))) bool any_bits_of_four_lines_avx2(const double* a) {
  const __m256i* v = reinterpret_cast<const __m256i*>(a);
  __m256i x = _mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1));
  for (int k = 2; k < 8; k += 2) x = _mm256_or_si256(x, _mm256_or_si256(_mm256_loadu_si256(v + k), _mm256_loadu_si256(v + k + 1)));
  return !_mm256_testz_si256(x, x);
}

bool any_bits_of_four_lines_plain(const double* a) { return any_bits(a, 32); }

const auto any_bits_of_four_lines =
    zk_skyline_has_vector_width(4) ? any_bits_of_four_lines_avx2 : any_bits_of_four_lines_plain;

// The lines (eight entries from a multiple of eight) of a that hold bits other than zero
// within a[from, to), appended to lines. Most lines of a stiffness matrix are zeros:
// whole lines go four at a time, by vectors where the processor has them.
void nonzero_lines(const double* a, size_t from, size_t to, std::vector<uint32_t>& lines) {
  if (from >= to) return;
  auto line_of = [&](size_t line) {
    const size_t first = std::max(from, line * 8), end = std::min(to, line * 8 + 8);
    if (any_bits(a + first, end - first)) lines.push_back(static_cast<uint32_t>(line));
  };
  const size_t first_line = from / 8, end_line = (to + 7) / 8;
  size_t line = first_line;
  if (from % 8 != 0) line_of(line++);
  for (; (line + 4) * 8 <= to; line += 4)
    if (any_bits_of_four_lines(a + line * 8))
      for (size_t k = line; k < line + 4; ++k) line_of(k);
  for (; line < end_line; ++line) line_of(line);
}

// The tile layout of a profile: block column J holds rows I0(J) b .. (J+1) b - 1.
struct TileLayout {
  int b = 0, blocks = 0;
  std::vector<int> top;           // per column (0-based, padded): its topmost row
  std::vector<int> block_top;     // per block: the topmost row of its columns
  std::vector<int> first_tile;    // I0(J)
  std::vector<int> reach;         // per tile row I: the last block column reaching it
  size_t size = 0;                // entries of all block columns

  // Rows of block column J, and 8 more: columns a power of two apart would share the
  // cache sets of the tiles.
  size_t ld(int J) const { return static_cast<size_t>(J - first_tile[J] + 1) * b + 8; }
  // The columns of block J from the first to the last whose top is above the end of
  // tile row I, [first, end) within the block (empty: first == end).
  std::pair<int, int> reaching(int J, int I) const {
    const int* tops = top.data() + static_cast<size_t>(J) * b;
    const int end_row = (I + 1) * b;
    int first = 0, last = b;
    while (first < b && tops[first] >= end_row) ++first;
    while (last > first && tops[last - 1] >= end_row) --last;
    return {first, last};
  }
};

TileLayout tile_layout(const ZKSkyLineMatrix& K, int b) {
  TileLayout t;
  const int neq = K.get_number_of_dofs();
  t.b = b;
  t.blocks = (neq + b - 1) / b;
  t.top.resize(static_cast<size_t>(t.blocks) * b);
  for (int c = 0; c < static_cast<int>(t.top.size()); ++c)
    t.top[c] = c < neq ? c - static_cast<int>(K.column_height(c + 1)) : c;
  t.block_top.resize(t.blocks);
  t.first_tile.resize(t.blocks);
  t.reach.assign(t.blocks, 0);
  for (int J = 0; J < t.blocks; ++J) {
    t.block_top[J] = *std::min_element(t.top.begin() + J * b, t.top.begin() + (J + 1) * b);
    t.first_tile[J] = t.block_top[J] / b;
    t.size += static_cast<size_t>(J - t.first_tile[J] + 1) * b * b;
    t.reach[t.first_tile[J]] = std::max(t.reach[t.first_tile[J]], J);
  }
  for (int I = 1; I < t.blocks; ++I) t.reach[I] = std::max(t.reach[I], t.reach[I - 1]);
  return t;
}

// The tile product C(m x n) := C - A^T B: At holds A^T by rows (entry (p, r) of A^T at
// At[p + r lda]), B likewise (entry (r, q) at B[q + r ldb]), C is column-major. Each
// entry takes its sum over r in order, one fused multiply-add per term from zero, and
// then leaves C by one subtraction: every variant below makes the same bits, so a
// tile's value depends neither on the thread nor on the processor's vector width. The
// BLAS's own small products pack their operands again at each call and slow down
// several times when many threads call them at once; these read the operands as the
// solves leave them.
void tile_product_plain(int m, int n, int k, const double* At, size_t lda, const double* B, size_t ldb, double* C,
                        size_t ldc) {
  for (int q = 0; q < n; ++q)
    for (int p = 0; p < m; ++p) {
      double acc = 0.0;
      for (int r = 0; r < k; ++r) acc = std::fma(At[p + r * lda], B[q + r * ldb], acc);
      C[p + q * ldc] -= acc;
    }
}

// A block of V vectors of 8 rows by NR columns in registers; the last vector holds the
// rows of mask only.
template <int V, int NR>
__attribute__((target("avx512f"), always_inline)) inline void block_avx512(int k, const double* a, size_t lda,
                                                                           const double* b, size_t ldb, double* c,
                                                                           size_t ldc, __mmask8 mask) {
  __m512d acc[V][NR];
#pragma GCC unroll 16
  for (int v = 0; v < V; ++v)
#pragma GCC unroll 8
    for (int j = 0; j < NR; ++j) acc[v][j] = _mm512_setzero_pd();
  for (int r = 0; r < k; ++r, a += lda, b += ldb) {
    __m512d x[V];
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v) x[v] = v + 1 < V ? _mm512_loadu_pd(a + 8 * v) : _mm512_maskz_loadu_pd(mask, a + 8 * v);
#pragma GCC unroll 8
    for (int j = 0; j < NR; ++j) {
      const __m512d bj = _mm512_set1_pd(b[j]);
#pragma GCC unroll 16
      for (int v = 0; v < V; ++v) acc[v][j] = _mm512_fmadd_pd(x[v], bj, acc[v][j]);
    }
  }
#pragma GCC unroll 8
  for (int j = 0; j < NR; ++j)
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v) {
      double* cj = c + 8 * v + j * ldc;
      const __mmask8 mv = v + 1 < V ? __mmask8(0xff) : mask;
      _mm512_mask_storeu_pd(cj, mv, _mm512_sub_pd(_mm512_maskz_loadu_pd(mv, cj), acc[v][j]));
    }
}

template <int NR>
__attribute__((target("avx512f"), always_inline)) inline void strip_avx512(int m, int k, const double* At, size_t lda,
                                                                           const double* b, size_t ldb, double* c,
                                                                           size_t ldc) {
  int p = 0;
  for (; p + 16 <= m; p += 16) block_avx512<2, NR>(k, At + p, lda, b, ldb, c + p, ldc, 0xff);
  if (p < m) block_avx512<1, NR>(k, At + p, lda, b, ldb, c + p, ldc, __mmask8((1u << std::min(8, m - p)) - 1));
  if (p + 8 < m)
    block_avx512<1, NR>(k, At + p + 8, lda, b, ldb, c + p + 8, ldc, __mmask8((1u << (m - p - 8)) - 1));
}

// Blocks of 16 x 8 entries in sixteen 8-wide registers.
__attribute__((target("avx512f"))) void tile_product_avx512(int m, int n, int k, const double* At, size_t lda,
                                                             const double* B, size_t ldb, double* C, size_t ldc) {
  int q = 0;
  for (; q + 8 <= n; q += 8) strip_avx512<8>(m, k, At, lda, B + q, ldb, C + q * ldc, ldc);
  for (; q < n; ++q) strip_avx512<1>(m, k, At, lda, B + q, ldb, C + q * ldc, ldc);
}

// The same by 4-wide registers: V vectors of 4 rows by NR columns, the last one
// holding the rows of mask; whole blocks load and store plainly, as the masked moves
// cost several times more on some processors.
template <int V, int NR, bool Whole>
__attribute__((target("avx2,fma"), always_inline)) inline void block_avx2(int k, const double* a, size_t lda,
                                                                          const double* b, size_t ldb, double* c,
                                                                          size_t ldc, __m256i mask) {
  __m256d acc[V][NR];
#pragma GCC unroll 16
  for (int v = 0; v < V; ++v)
#pragma GCC unroll 8
    for (int j = 0; j < NR; ++j) acc[v][j] = _mm256_setzero_pd();
  for (int r = 0; r < k; ++r, a += lda, b += ldb) {
    __m256d x[V];
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v)
      x[v] = Whole || v + 1 < V ? _mm256_loadu_pd(a + 4 * v) : _mm256_maskload_pd(a + 4 * v, mask);
#pragma GCC unroll 8
    for (int j = 0; j < NR; ++j) {
      const __m256d bj = _mm256_broadcast_sd(b + j);
#pragma GCC unroll 16
      for (int v = 0; v < V; ++v) acc[v][j] = _mm256_fmadd_pd(x[v], bj, acc[v][j]);
    }
  }
#pragma GCC unroll 8
  for (int j = 0; j < NR; ++j)
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v) {
      double* cj = c + 4 * v + j * ldc;
      if (Whole || v + 1 < V)
        _mm256_storeu_pd(cj, _mm256_sub_pd(_mm256_loadu_pd(cj), acc[v][j]));
      else
        _mm256_maskstore_pd(cj, mask, _mm256_sub_pd(_mm256_maskload_pd(cj, mask), acc[v][j]));
    }
}

template <int NR>
__attribute__((target("avx2,fma"), always_inline)) inline void strip_avx2(int m, int k, const double* At, size_t lda,
                                                                          const double* b, size_t ldb, double* c,
                                                                          size_t ldc) {
  const __m256i all = _mm256_set1_epi64x(-1);
  int p = 0;
  for (; p + 8 <= m; p += 8) block_avx2<2, NR, true>(k, At + p, lda, b, ldb, c + p, ldc, all);
  for (; p + 4 <= m; p += 4) block_avx2<1, NR, true>(k, At + p, lda, b, ldb, c + p, ldc, all);
  if (p < m) {
    const int rows = m - p;
    const __m256i mask = _mm256_set_epi64x(0, rows > 2 ? -1 : 0, rows > 1 ? -1 : 0, -1);
    block_avx2<1, NR, false>(k, At + p, lda, b, ldb, c + p, ldc, mask);
  }
}

// Blocks of 8 x 6 entries in twelve 4-wide registers (of the sixteen), the columns left
// over by 8 x 4 and 8 x 2 blocks: two strips of four rather than a six and single
// columns, whose one chain of sums per vector waits on each multiply-add.
__attribute__((target("avx2,fma"))) void tile_product_avx2(int m, int n, int k, const double* At, size_t lda,
                                                           const double* B, size_t ldb, double* C, size_t ldc) {
  const int rest = n % 6, sixes = n / 6 - (rest == 2 && n >= 6 ? 1 : 0);
  int q = 0;
  for (; q < 6 * sixes; q += 6) strip_avx2<6>(m, k, At, lda, B + q, ldb, C + q * ldc, ldc);
  for (; q + 4 <= n; q += 4) strip_avx2<4>(m, k, At, lda, B + q, ldb, C + q * ldc, ldc);
  for (; q + 2 <= n; q += 2) strip_avx2<2>(m, k, At, lda, B + q, ldb, C + q * ldc, ldc);
  for (; q < n; ++q) strip_avx2<1>(m, k, At, lda, B + q, ldb, C + q * ldc, ldc);
}

// The forward substitution of the solves and of the diagonal tiles, by rows: entries
// j0 .. n-1 of row i of G (rows ld apart) lose u[r] G(r, j) for r0 <= r < i, in the order of r,
// each entry by fused multiply-adds (terms of a zero u are left out), the same bits in
// every variant.
__attribute__((always_inline)) inline void eliminate_row_scalar(int j0, int i, int r0, int n, const double* u, double* G,
                                                                 size_t ld) {
  double* x = G + i * ld;
  for (int j = j0; j < n; ++j) {
    double v = x[j];
    for (int r = r0; r < i; ++r)
      if (u[r] != 0.0) v = std::fma(-u[r], G[j + r * ld], v);
    x[j] = v;
  }
}

// The last V vectors of entries j .. n-1 in one pass over the rows above, the last one
// masked: independent chains of multiply-adds, where one vector at a time would wait
// on each sum.
template <int V>
__attribute__((target("avx512f"), always_inline)) inline void eliminate_rest_avx512(int j, int i, int r0, int n,
                                                                                   const double* u, double* G,
                                                                                   size_t ld) {
  double* x = G + i * ld;
  const __mmask8 last = __mmask8(0xffu >> (8 * V - (n - j)));
  __m512d v[V];
#pragma GCC unroll 4
  for (int q = 0; q < V; ++q) v[q] = _mm512_maskz_loadu_pd(q + 1 < V ? __mmask8(0xff) : last, x + j + 8 * q);
  for (int r = r0; r < i; ++r) {
    if (u[r] == 0.0) continue;
    const __m512d c = _mm512_set1_pd(u[r]);
    const double* g = G + j + r * ld;
#pragma GCC unroll 4
    for (int q = 0; q < V; ++q)
      v[q] = _mm512_fnmadd_pd(c, _mm512_maskz_loadu_pd(q + 1 < V ? __mmask8(0xff) : last, g + 8 * q), v[q]);
  }
#pragma GCC unroll 4
  for (int q = 0; q < V; ++q) _mm512_mask_storeu_pd(x + j + 8 * q, q + 1 < V ? __mmask8(0xff) : last, v[q]);
}

__attribute__((target("avx512f"))) void eliminate_row_avx512(int j0, int i, int r0, int n, const double* u, double* G,
                                                              size_t ld) {
  double* x = G + i * ld;
  int j = j0;
  for (; j + 32 <= n; j += 32) {
    __m512d v0 = _mm512_loadu_pd(x + j), v1 = _mm512_loadu_pd(x + j + 8), v2 = _mm512_loadu_pd(x + j + 16),
            v3 = _mm512_loadu_pd(x + j + 24);
    for (int r = r0; r < i; ++r) {
      if (u[r] == 0.0) continue;
      const __m512d c = _mm512_set1_pd(u[r]);
      const double* g = G + j + r * ld;
      v0 = _mm512_fnmadd_pd(c, _mm512_loadu_pd(g), v0);
      v1 = _mm512_fnmadd_pd(c, _mm512_loadu_pd(g + 8), v1);
      v2 = _mm512_fnmadd_pd(c, _mm512_loadu_pd(g + 16), v2);
      v3 = _mm512_fnmadd_pd(c, _mm512_loadu_pd(g + 24), v3);
    }
    _mm512_storeu_pd(x + j, v0), _mm512_storeu_pd(x + j + 8, v1);
    _mm512_storeu_pd(x + j + 16, v2), _mm512_storeu_pd(x + j + 24, v3);
  }
  switch ((n - j + 7) / 8) {
    case 1: return eliminate_rest_avx512<1>(j, i, r0, n, u, G, ld);
    case 2: return eliminate_rest_avx512<2>(j, i, r0, n, u, G, ld);
    case 3: return eliminate_rest_avx512<3>(j, i, r0, n, u, G, ld);
    case 4: return eliminate_rest_avx512<4>(j, i, r0, n, u, G, ld);
    default: return;  // none left
  }
}

__attribute__((target("avx2,fma"))) void eliminate_row_avx2(int j0, int i, int r0, int n, const double* u, double* G,
                                                            size_t ld) {
  double* x = G + i * ld;
  int j = j0;
  // A whole row of a tile in eight chains: four would wait on each multiply-add.
  for (; j + 32 <= n; j += 32) {
    __m256d v[8];
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) v[q] = _mm256_loadu_pd(x + j + 4 * q);
    for (int r = r0; r < i; ++r) {
      if (u[r] == 0.0) continue;
      const __m256d c = _mm256_broadcast_sd(u + r);
      const double* g = G + j + r * ld;
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) v[q] = _mm256_fnmadd_pd(c, _mm256_loadu_pd(g + 4 * q), v[q]);
    }
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) _mm256_storeu_pd(x + j + 4 * q, v[q]);
  }
  for (; j + 16 <= n; j += 16) {
    __m256d v0 = _mm256_loadu_pd(x + j), v1 = _mm256_loadu_pd(x + j + 4), v2 = _mm256_loadu_pd(x + j + 8),
            v3 = _mm256_loadu_pd(x + j + 12);
    for (int r = r0; r < i; ++r) {
      if (u[r] == 0.0) continue;
      const __m256d c = _mm256_broadcast_sd(u + r);
      const double* g = G + j + r * ld;
      v0 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(g), v0);
      v1 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(g + 4), v1);
      v2 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(g + 8), v2);
      v3 = _mm256_fnmadd_pd(c, _mm256_loadu_pd(g + 12), v3);
    }
    _mm256_storeu_pd(x + j, v0), _mm256_storeu_pd(x + j + 4, v1);
    _mm256_storeu_pd(x + j + 8, v2), _mm256_storeu_pd(x + j + 12, v3);
  }
  for (; j + 4 <= n; j += 4) {
    __m256d v = _mm256_loadu_pd(x + j);
    for (int r = r0; r < i; ++r)
      if (u[r] != 0.0) v = _mm256_fnmadd_pd(_mm256_broadcast_sd(u + r), _mm256_loadu_pd(G + j + r * ld), v);
    _mm256_storeu_pd(x + j, v);
  }
  eliminate_row_scalar(j, i, r0, n, u, G, ld);
}

// The tiles' copies between their layouts: rows i0 .. m-1 of the n columns of A
// (column-major) into G by rows, G(i, j) = A(i, j); and rows of G scaled into U,
// U(i, j) = s_i G(i, j). Plain copies and one product each: the same bits in every
// variant. A column of a tile read down the rows of one cache line at a time, where
// an entry at a time would touch one line per entry.
void transpose_plain(int i0, int m, int n, const double* a, size_t lda, double* g, size_t ldg) {
  for (int i = i0; i < m; ++i)
    for (int j = 0; j < n; ++j) g[j + i * ldg] = a[i + j * lda];
}

void scale_rows_plain(int i0, int m, int n, const double* s, const double* g, size_t ldg, double* u, size_t ldu) {
  for (int i = i0; i < m; ++i)
    for (int j = 0; j < n; ++j) u[j + i * ldu] = g[j + i * ldg] * s[i];
}

// Eight columns of eight rows each, from A at a into G at g.
__attribute__((target("avx512f"), always_inline)) inline void transpose_8x8_avx512(const double* a, size_t lda,
                                                                                  double* g, size_t ldg) {
  __m512d r[8], t[8];
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) r[j] = _mm512_loadu_pd(a + j * lda);
#pragma GCC unroll 4
  for (int j = 0; j < 8; j += 2) t[j] = _mm512_unpacklo_pd(r[j], r[j + 1]), t[j + 1] = _mm512_unpackhi_pd(r[j], r[j + 1]);
  // t[2q] holds entries 2k of columns 2q, 2q+1 in its lane k; t[2q+1] entries 2k+1.
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    const __m512d s0 = _mm512_shuffle_f64x2(t[h], t[2 + h], 0x88), s1 = _mm512_shuffle_f64x2(t[h], t[2 + h], 0xdd);
    const __m512d s2 = _mm512_shuffle_f64x2(t[4 + h], t[6 + h], 0x88), s3 = _mm512_shuffle_f64x2(t[4 + h], t[6 + h], 0xdd);
    _mm512_storeu_pd(g + h * ldg, _mm512_shuffle_f64x2(s0, s2, 0x88));
    _mm512_storeu_pd(g + (2 + h) * ldg, _mm512_shuffle_f64x2(s1, s3, 0x88));
    _mm512_storeu_pd(g + (4 + h) * ldg, _mm512_shuffle_f64x2(s0, s2, 0xdd));
    _mm512_storeu_pd(g + (6 + h) * ldg, _mm512_shuffle_f64x2(s1, s3, 0xdd));
  }
}

__attribute__((target("avx512f"))) void transpose_avx512(int i0, int m, int n, const double* a, size_t lda, double* g,
                                                          size_t ldg) {
  int i = i0;
  for (; i + 8 <= m; i += 8) {
    int j = 0;
    for (; j + 8 <= n; j += 8) transpose_8x8_avx512(a + i + j * lda, lda, g + j + i * ldg, ldg);
    for (int r = i; r < i + 8; ++r)
      for (int q = j; q < n; ++q) g[q + r * ldg] = a[r + q * lda];
  }
  transpose_plain(i, m, n, a, lda, g, ldg);
}

__attribute__((target("avx512f"))) void scale_rows_avx512(int i0, int m, int n, const double* s, const double* g,
                                                           size_t ldg, double* u, size_t ldu) {
  for (int i = i0; i < m; ++i) {
    const __m512d f = _mm512_set1_pd(s[i]);
    const double* x = g + i * ldg;
    double* y = u + i * ldu;
    int j = 0;
    for (; j + 8 <= n; j += 8) _mm512_storeu_pd(y + j, _mm512_mul_pd(_mm512_loadu_pd(x + j), f));
    const __mmask8 rest = __mmask8((1u << (n - j)) - 1);
    _mm512_mask_storeu_pd(y + j, rest, _mm512_mul_pd(_mm512_maskz_loadu_pd(rest, x + j), f));
  }
}

// Four columns of four rows each, from A at a into G at g.
__attribute__((target("avx2"), always_inline)) inline void transpose_4x4_avx2(const double* a, size_t lda, double* g,
                                                                             size_t ldg) {
  const __m256d r0 = _mm256_loadu_pd(a), r1 = _mm256_loadu_pd(a + lda), r2 = _mm256_loadu_pd(a + 2 * lda),
                r3 = _mm256_loadu_pd(a + 3 * lda);
  const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
  const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
  _mm256_storeu_pd(g, _mm256_permute2f128_pd(t0, t2, 0x20));
  _mm256_storeu_pd(g + ldg, _mm256_permute2f128_pd(t1, t3, 0x20));
  _mm256_storeu_pd(g + 2 * ldg, _mm256_permute2f128_pd(t0, t2, 0x31));
  _mm256_storeu_pd(g + 3 * ldg, _mm256_permute2f128_pd(t1, t3, 0x31));
}

__attribute__((target("avx2"))) void transpose_avx2(int i0, int m, int n, const double* a, size_t lda, double* g,
                                                    size_t ldg) {
  int i = i0;
  for (; i + 4 <= m; i += 4) {
    int j = 0;
    for (; j + 4 <= n; j += 4) transpose_4x4_avx2(a + i + j * lda, lda, g + j + i * ldg, ldg);
    for (int r = i; r < i + 4; ++r)
      for (int q = j; q < n; ++q) g[q + r * ldg] = a[r + q * lda];
  }
  transpose_plain(i, m, n, a, lda, g, ldg);
}

__attribute__((target("avx2"))) void scale_rows_avx2(int i0, int m, int n, const double* s, const double* g,
                                                     size_t ldg, double* u, size_t ldu) {
  for (int i = i0; i < m; ++i) {
    const __m256d f = _mm256_set1_pd(s[i]);
    const double* x = g + i * ldg;
    double* y = u + i * ldu;
    int j = 0;
    for (; j + 4 <= n; j += 4) _mm256_storeu_pd(y + j, _mm256_mul_pd(_mm256_loadu_pd(x + j), f));
    for (; j < n; ++j) y[j] = x[j] * s[i];
  }
}

using TileProduct = void (*)(int, int, int, const double*, size_t, const double*, size_t, double*, size_t);
using RowElimination = void (*)(int, int, int, int, const double*, double*, size_t);
using Transpose = void (*)(int, int, int, const double*, size_t, double*, size_t);
using RowScaling = void (*)(int, int, int, const double*, const double*, size_t, double*, size_t);

struct TileKernels {
  TileProduct product = tile_product_plain;
  RowElimination eliminate = eliminate_row_scalar;
  Transpose transpose = transpose_plain;
  RowScaling scale_rows = scale_rows_plain;
};

// The kernels of a vector width (8, 4 or 1 doubles) where this processor has them.
bool tile_kernels_of_width(int width, TileKernels& k) {
  if (!zk_skyline_has_vector_width(width)) return false;
  if (width == 8) k = {tile_product_avx512, eliminate_row_avx512, transpose_avx512, scale_rows_avx512};
  if (width == 4) k = {tile_product_avx2, eliminate_row_avx2, transpose_avx2, scale_rows_avx2};
  if (width == 1) k = {};
  return true;
}

TileKernels tile_kernels_for_this_processor() {
  TileKernels k;
  tile_kernels_of_width(zk_skyline_widest_vector_width(), k);
  return k;
}

const TileKernels kernels = tile_kernels_for_this_processor();

}  // namespace

bool zk_skyline_has_vector_width(int width) {
  __builtin_cpu_init();
  if (width == 8) return __builtin_cpu_supports("avx512f");
  if (width == 4) return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return width == 1;
}

int zk_skyline_widest_vector_width() {
  for (int width : {8, 4})
    if (zk_skyline_has_vector_width(width)) return width;
  return 1;
}

bool zk_skyline_tile_product(int width, int m, int n, int k, const double* At, size_t lda, const double* B, size_t ldb,
                             double* C, size_t ldc) {
  TileKernels kernel;
  if (!tile_kernels_of_width(width, kernel)) return false;
  kernel.product(m, n, k, At, lda, B, ldb, C, ldc);
  return true;
}

bool zk_skyline_eliminate_row(int width, int j0, int i, int r0, int n, const double* u, double* G, size_t ld) {
  TileKernels kernel;
  if (!tile_kernels_of_width(width, kernel)) return false;
  kernel.eliminate(j0, i, r0, n, u, G, ld);
  return true;
}

int ZKSkyLineMatrix::factorisation_tile_width() const {
  // Where the band is up to some thirty tiles high: the tasks of taller profiles grow
  // as the square of their height, where their panels share well; ragged profiles
  // would make the tiles dense far above their columns. From a thousand equations on
  // (a building of a few hundred nodes) the tiles beat the library's small products.
  const int neq = number_of_dofs;
  if (symmetry == 0 || neq < 1024) return 0;
  const double average = static_cast<double>(profile_size) / neq;
  if (average < 48.0 || average > 1024.0) return 0;
  const TileLayout t = tile_layout(*this, kTileWidth);
  return static_cast<double>(t.size) <= 1.6 * (static_cast<double>(profile_size) + neq) ? kTileWidth : 0;
}

void ZKSkyLineMatrix::factorise_by_tiles(int b, int forced_threads, ZKSkyLineTaskTimes* times) {
  factorise_by_tiles_from(upper_profile.GetData(), b, forced_threads, times);
}

void ZKSkyLineMatrix::factorise_by_tiles_from(const double* source, int b, int forced_threads,
                                              ZKSkyLineTaskTimes* times) {
  drop_pending_factors();
  const int neq = number_of_dofs;
  if (symmetry == 0 || b < 1 || neq == 0) {
    if (source != upper_profile.GetData() && profile_size > 0)
      std::copy(source, source + profile_size, upper_profile.GetData());
    if (const int w = factorisation_panel_width(); w > 0) return factorise_by_panels(w, forced_threads);
    return factorise_by_columns(true, forced_threads);
  }
  const TileLayout t = tile_layout(*this, b);
  const int blocks = t.blocks;
  // The matrix is read from S (the profile itself, or the kept copy of it), the factors
  // written into P.
  const double* S = source != nullptr ? source - 1 : nullptr;
  double* P = zk_one_based(upper_profile.GetData());
  double* D = zk_one_based(diagonal.GetData());
  // Position of entry (k, j), 1-based, k < j, in the profile.
  auto at = [&](int k, int j) { return column_address(j) - static_cast<unsigned long long>(j - k) + 1; };
  // A block column lives from its load until the last block column reaching its rows
  // is done with it: a window that slides with the band. Every entry is written before
  // it is read. Its solved tiles U(I, J) are kept by rows as well, the operands of the
  // later block columns' products.
  const int threads = zk_solver_threads(forced_threads, ZKSkyLineTeam::usable_threads);
  std::vector<Buffer> column(blocks), solved(blocks);
  // The buffers of the block columns gone, for the next ones, by the thread that wrote
  // them: a buffer that went back to the system would cost page faults, and its
  // unmapping would stop every thread of the process; one that another thread wrote
  // last would fetch each of its lines from that thread's cache before writing it.
  // A block column's own buffer goes back as soon as it is stored (no other thread
  // reads it), so that the thread's next block column finds it in its cache.
  std::unique_ptr<BufferPool[]> pools(new BufferPool[threads]);
  hand_out_kept_buffers(pools.get(), threads);
  std::vector<int> writer(blocks, 0);
  auto tile = [&](int I, int J) { return column[J].data.get() + static_cast<size_t>(I - t.first_tile[J]) * b; };
  // solved[J]: the factorised diagonal tile of J, packed (column i at i b), then its
  // solved tiles U(I, J) by rows: what the later block columns read, in one stream each.
  auto solved_tile = [&](int I, int J) {
    return solved[J].data.get() + static_cast<size_t>(I - t.first_tile[J] + 1) * b * b;
  };
  std::vector<double> inverse(static_cast<size_t>(blocks) * b), unreduced(neq), reduced(neq), zero_sum(neq);

  // The lines of the kept matrix with nonzeros (see keep_matrix), by block column.
  const bool find_lines = kept_factors && source != nullptr && source == kept_factors->profile.GetData();
  std::vector<std::vector<uint32_t>> lines(find_lines ? blocks : 0);
  // The block column from the profile, zeros above the tops and below the diagonal.
  auto load = [&](int J, int thread) {
    const size_t ld = t.ld(J);
    const int r0 = t.first_tile[J] * b;
    pools[thread].take(column[J], ld * b);
    pools[thread].take(solved[J], static_cast<size_t>(J - t.first_tile[J] + 1) * b * b);
    writer[J] = thread;
    const int rows = (J - t.first_tile[J] + 1) * b;
    for (int j = 0; j < b; ++j) {
      const int c = J * b + j, top = t.top[c];
      double* col = column[J].data.get() + j * ld;
      std::fill(col, col + (top - r0), 0.0);  // each entry written once: the buffers are large
      std::fill(col + (c - r0) + 1, col + rows, 0.0);
      if (c >= neq) {
        col[c - r0] = 1.0;
        continue;
      }
      if (c > top) std::copy(S + at(top + 1, c + 1), S + at(top + 1, c + 1) + (c - top), col + (top - r0));
      col[c - r0] = unreduced[c] = D[c + 1];
      const int h = c - top;
      zero_sum[c] = h >= 2 && std::fabs(D[c + 1]) <= ZK_GM_TINY ? cblas_dasum(h - 1, S + at(top + 1, c + 1), 1) : 0.0;
    }
    if (find_lines)  // the block's columns, just read
      nonzero_lines(source, column_address(J * b), column_address(std::min(neq, (J + 1) * b)), lines[J]);
  };
  // Into the profile: the rows above the diagonal tile from the solved tiles, the rest
  // from the diagonal tile.
  auto store = [&](int J) {
    const size_t ld = t.ld(J);
    const int r0 = t.first_tile[J] * b;
    // Each solved tile turned into columns first, whole cache lines at a time.
    thread_local std::vector<double> by_columns;
    by_columns.resize(static_cast<size_t>(b) * b);
    for (int I = t.first_tile[J]; I < J; ++I) {
      kernels.transpose(0, b, b, solved_tile(I, J), b, by_columns.data(), b);
      for (int j = 0; j < b; ++j) {
        const int c = J * b + j, first = std::max(t.top[c], I * b);
        if (c >= neq) break;
        const double* u = by_columns.data() + static_cast<size_t>(j) * b;
        if (first < (I + 1) * b) std::copy(u + (first - I * b), u + b, P + at(first + 1, c + 1));
      }
    }
    for (int j = 0; j < b; ++j) {
      const int c = J * b + j, top = t.top[c];
      if (c >= neq) break;
      double* out = P + at(std::max(top, J * b) + 1, c + 1);
      const double* col = column[J].data.get() + j * ld;
      if (c > std::max(top, J * b)) std::copy(col + (std::max(top, J * b) - r0), col + (c - r0), out);
      D[c + 1] = inverse[c];
    }
  };
  // Step I of block column J, first part: its tile of row I solved, by rows, into G
  // (the tile before the scaling, g) and U = D^-1 G, by rows (what store takes).
  auto solve = [&](int I, int J, double* g) {
    const size_t ld = t.ld(J), ldi = b;
    const int m0 = std::max(0, t.block_top[J] - I * b);  // rows above the block's top stay zero
    const double* a = tile(I, J);
    const double* d = solved[I].data.get();
    double* r = solved_tile(I, J);
    std::fill(g, g + static_cast<size_t>(m0) * b, 0.0);
    std::fill(r, r + static_cast<size_t>(m0) * b, 0.0);
    kernels.transpose(m0, b, b, a, ld, g, b);
    for (int i = m0 + 1; i < b; ++i) kernels.eliminate(0, i, m0, b, d + i * ldi, g, b);
    kernels.scale_rows(m0, b, b, inverse.data() + static_cast<size_t>(I) * b, g, b, r, b);
  };
  // Second part: G taken out of the tile (K, J) of a block column K that has a row I.
  // Of the diagonal tile (K = J) only the upper triangle counts: by strips of eight
  // columns, the rows down to the strip's diagonal. A column of J whose top lies below
  // the rows of I has a zero column in G, and one of K a zero row in U: their entries
  // of the tile would lose +0, so only the columns from the first to the last that
  // reach row I take part, of both.
  auto update = [&](int I, int K, int J, const double* g) {
    const int m0 = std::max(0, t.block_top[J] - I * b), m = b - m0;
    const double* u = solved_tile(I, K) + static_cast<size_t>(m0) * b;
    const size_t ld = t.ld(J);
    double* c = tile(K, J);
    g += static_cast<size_t>(m0) * b;
    const auto [q0, q1] = t.reaching(J, I);
    if (q0 >= q1) return;
    if (K < J) {
      const auto [p0, p1] = t.reaching(K, I);
      if (p0 < p1) kernels.product(p1 - p0, q1 - q0, m, u + p0, b, g + q0, b, c + p0 + q0 * ld, ld);
      return;
    }
    for (int q = q0; q < q1; q += 8)
      kernels.product(std::min(b, q + 8) - q0, std::min(8, q1 - q), m, u + q0, b, g + q, b, c + q0 + q * ld, ld);
  };
  // The diagonal tile of J, by rows as the solves: row i of G takes the rows above it
  // at U(r, i) = G(r, i) / d_r, and its pivot is left on its diagonal.
  auto factorise_diagonal = [&](int J) {
    const size_t ld = t.ld(J);
    double* d = tile(J, J);
    thread_local std::vector<double> rows_of_g, u;
    rows_of_g.assign(static_cast<size_t>(b) * b, 0.0), u.resize(b);
    double* g = rows_of_g.data();
    for (int i = 0; i < b; ++i)
      for (int j = i; j < b; ++j) g[j + i * b] = d[i + j * ld];
    for (int i = 0; i < b; ++i) {
      const int c = J * b + i;
      for (int r = 0; r < i; ++r) u[r] = g[i + r * b] * inverse[J * b + r];
      kernels.eliminate(i / 8 * 8, i, 0, b, u.data(), g, b);  // from an aligned start
      const double p = g[i + i * b];
      if (c < neq) reduced[c] = p;
      inverse[c] = std::fabs(p) > ZK_GM_TINY ? 1.0 / p : p;
      for (int r = 0; r < i; ++r) d[r + i * ld] = u[r];
    }
    double* packed = solved[J].data.get();
    for (int i = 0; i < b; ++i) std::copy(d + i * ld, d + i * ld + b, packed + static_cast<size_t>(i) * b);
  };

  // A task takes the steps I0(J) .. J-1 of its block columns in turn, each a solve and
  // the products into its tiles below, and then factorises their diagonal tiles. Step I
  // waits for the diagonal tile of I and, product by product, for the solve of row I in
  // block column K. The threads take the tasks in order, so every block column waited
  // for is in hand.
  // solved_rows[K]: the tile rows block column K has solved; factorised[I]: its
  // diagonal tile is done. One line each, as other threads spin on them.
  struct alignas(64) Count {
    std::atomic<int> v{0};
  };
  std::unique_ptr<Count[]> solved_rows(new Count[blocks]), factorised(new Count[blocks]);
  for (int J = 0; J < blocks; ++J) solved_rows[J].v.store(t.first_tile[J], std::memory_order_relaxed);
  // A block column's buffers go once every block column reading them is done: itself
  // and each later one whose first tile row is at or above it.
  std::unique_ptr<Count[]> readers(new Count[blocks]);
  for (int J = 0; J < blocks; ++J) readers[J].v.store(1, std::memory_order_relaxed);
  for (int J = 0; J < blocks; ++J)
    for (int I = t.first_tile[J]; I < J; ++I) readers[I].v.fetch_add(1, std::memory_order_relaxed);
  auto read = [&](int J) {
    if (readers[J].v.fetch_sub(1, std::memory_order_acq_rel) == 1) pools[writer[J]].give_back(solved[J]);
  };
  std::atomic<bool> failed{false};
  // Until count reaches at least value; false if another task failed meanwhile.
  // The thread's processor time: a thread preempted by another process does not count.
  auto seconds = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
  };
  // Until count reaches at least value, the time it took into waited (where times are
  // taken); false if another task failed meanwhile.
  auto await = [&](const std::atomic<int>& count, int value, double& waited) {
    if (count.load(std::memory_order_acquire) >= value) return true;
    const double start = times != nullptr ? seconds() : 0.0;
    bool ok = true;
    for (int spins = 0; ok && count.load(std::memory_order_acquire) < value; ++spins) {
      ok = !failed.load(std::memory_order_relaxed);
      // A short spin, then the processor goes to others: a spinning thread slows the
      // thread it waits for where the two share a core, as they may on a virtual machine.
      if (spins < 64)
        _mm_pause();
      else
        std::this_thread::yield();  // the thread it waits for may be preempted
    }
    if (times != nullptr) waited += seconds() - start;
    return ok;
  };
  // Block columns J0 .. J1-1 step by step together: the later ones read the earlier
  // ones' solved tiles and diagonal tiles from this processor's cache.
  auto block_columns = [&](int J0, int J1, int thread, double& waited) {
    thread_local std::vector<double> rows_of_g;
    rows_of_g.resize(static_cast<size_t>(2 * (J1 - J0)) * b * b);
    auto g = [&](int I, int J) {  // steps I and I+1 at once
      return rows_of_g.data() + static_cast<size_t>(2 * (J - J0) + I % 2) * b * b;
    };
    // The profile of the block column this thread is likely to take next comes into its
    // cache a slice per solve, while the load would wait on the memory a column at a time.
    const int ahead = J0 + threads * (J1 - J0);
    const double* next_profile = nullptr;
    size_t lines_left = 0, lines_per_step = 0;
    auto prefetch_next = [&] {
      for (size_t k = 0; k < lines_per_step && lines_left > 0; ++k, --lines_left, next_profile += 8)
        _mm_prefetch(reinterpret_cast<const char*>(next_profile), _MM_HINT_T1);
    };
    auto solve_step = [&](int I, int J) {
      if (!await(factorised[I].v, 1, waited)) return false;
      solve(I, J, g(I, J));
      prefetch_next();
      solved_rows[J].v.store(I + 1, std::memory_order_release);
      return true;
    };
    auto product = [&](int I, int K, int J) {
      if (t.first_tile[K] > I) return true;
      if (K < J && !await(solved_rows[K].v, I + 1, waited)) return false;
      update(I, K, J, g(I, J));
      return true;
    };
    auto operand_ready = [&](int I, int K, int J) {
      return K == J || t.first_tile[K] > I || solved_rows[K].v.load(std::memory_order_acquire) > I;
    };
    auto diagonal = [&](int J) {
      factorise_diagonal(J);
      factorised[J].v.store(1, std::memory_order_release);
    };
    int I0 = J1;
    for (int J = J0; J < J1; ++J) load(J, thread), I0 = std::min(I0, t.first_tile[J]);
    if (ahead < blocks) {
      const unsigned long long from = column_address(ahead * b), to = column_address(std::min(neq, (ahead + 1) * b));
      next_profile = S + from + 1;
      lines_left = (to - from) * sizeof(double) / 64 + 1;
      lines_per_step = lines_left / std::max(1, J1 - I0) + 1;
    }
    for (int I = I0 - 1; I + 1 < J1; ++I)
      for (int J = std::max(J0, I + 1); J < J1; ++J) {
        const int first = t.first_tile[J];
        if (I == first - 1) {  // before its first step
          if (first == J)
            diagonal(J);
          else if (!solve_step(first, J))
            return;
          continue;
        }
        if (I < first) continue;
        // Step I: the next step's tile first, so that its solve reaches the block
        // columns to the right sooner; every tile still takes its updates in the order
        // of I.
        if (!product(I, I + 1, J)) return;
        if (I + 1 == J) {
          diagonal(J);
          continue;
        }
        // Until block I+1 is factorised, the products of this step whose operands are
        // in hand: they would follow the solve, and that of the diagonal tile (K = J)
        // would lie on the longest chain of work.
        int K = I + 2;
        for (; K <= J && factorised[I + 1].v.load(std::memory_order_acquire) == 0 && operand_ready(I, K, J); ++K)
          if (!product(I, K, J)) return;
        if (!solve_step(I + 1, J)) return;
        for (; K <= J; ++K)
          if (!product(I, K, J)) return;
      }
    for (int J = J0; J < J1; ++J) {
      store(J);
      pools[thread].give_back(column[J]);
      for (int I = t.first_tile[J]; I < J; ++I) read(I);
      read(J);
    }
  };
  // A block column a task: pairs of them on bands of 16 to 38 tiles, the second reading
  // the first's tiles in this processor's cache, ran no faster on one thread and up to
  // a fifth slower on fifteen, whose tasks then waited on the longer ones before them.
  std::atomic<int> next{0};
  std::exception_ptr error;
  std::atomic_flag error_lock = ATOMIC_FLAG_INIT;
  auto hold = [&] {
    while (error_lock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  };
  auto work = [&](int thread) {
    const double start = times != nullptr ? seconds() : 0.0;
    double waited = 0;
    int count = 0;
    for (int J; !failed.load(std::memory_order_relaxed) && (J = next.fetch_add(1)) < blocks; ++count) try {
        block_columns(J, J + 1, thread, waited);
      } catch (...) {  // memory: ends the run on every thread
        hold();
        if (!error) error = std::current_exception();
        error_lock.clear(std::memory_order_release);
        failed.store(true);
      }
    if (times == nullptr) return;
    hold();
    times->working += seconds() - start - waited, times->waiting += waited, times->tasks += count;
    error_lock.clear(std::memory_order_release);
  };
  ZKSkyLineSerialBlas serial_blas;
  if (threads <= 1) {
    work(0);
  } else {
    ZKSkyLineTeam team(threads);
    team.run(threads, work);
  }
  keep_buffers(pools.get(), threads);
  if (error) std::rethrow_exception(error);
  if (find_lines) {
    std::vector<uint32_t>& all = kept_factors->profile_lines;
    all.clear();
    for (const std::vector<uint32_t>& l : lines) all.insert(all.end(), l.begin(), l.end());
    kept_factors->profile_lines_known = true;
  }
  if (kept_factors) kept_factors->pivots.assign(reduced.begin(), reduced.end());
  const ZKGmLocationReport report_location;
  for (int c = 1; c <= neq; ++c) {
    if (const unsigned long long h = column_height(c); h >= 1)
      zk_skyline_check_pivot(c, unreduced[c - 1], reduced[c - 1], zero_sum[c - 1], h);
    report_location(5, c - 1);
  }
}
