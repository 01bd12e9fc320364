// Pipelined factorisation of band-like symmetric skyline profiles by square tiles.
//
// The equations split into blocks of b columns (the last one padded with unit
// columns); block column J is kept dense from the tile row I0(J) of its topmost entry
// down to its diagonal tile, from its first step until it is stored. Tile (I, J) passes
// through the steps I0(J) .. J-1 of its column, in order:
//  - step I, once block I is factorised: the tile of row I is solved with the unit
//    triangle of block I (G = U_II^-T A) and stored as U = D^-1 G; both go to a strip
//    of row I beside the other block columns' tiles of that row, kept by rows;
//  - the same step then takes G out of the tiles below it: (K, J) -= U(I, K)^T G for
//    I < K <= J, once block K has solved its own tile of row I, by groups of tile rows;
//  - after step J-1 the diagonal tile is factorised, by rows as the solves.
// A solve and each group's update are tasks; a task is ready once its inputs are made
// (the diagonal tile of block I, its group's update at the step before, the solves of
// row I that it takes), and the threads take the ready task of the earliest step
// first. Every tile takes its updates in the order of I, by the same calls whatever
// thread makes them, so the factors have the same bits for any thread count. The
// longest chain of work per block is a solve, one group's update and the diagonal
// tile, while a band of k tile rows gives some k^2/2 tile products per block to share:
// a band a few tiles high keeps eight threads busy, where panels of its whole height
// leave too little work per task. The products and solves run on kernels of their own
// (below), of the same bits at every vector width.
#include <cblas.h>
#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <queue>
#include <thread>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKGlobalMatrixModel.h"

namespace {

constexpr int kTileWidth = 32;
// Tile rows per update task.
constexpr int kGroup = 2;

// The tile layout of a profile: block column J holds rows I0(J) b .. (J+1) b - 1.
struct TileLayout {
  int b = 0, blocks = 0;
  std::vector<int> top;           // per column (0-based, padded): its topmost row
  std::vector<int> block_top;     // per block: the topmost row of its columns
  std::vector<int> first_tile;    // I0(J)
  std::vector<int> reach;         // per tile row I: the last block column reaching it
  size_t size = 0;                // entries of all block columns

  size_t ld(int J) const { return static_cast<size_t>(J - first_tile[J] + 1) * b; }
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
    t.size += t.ld(J) * b;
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
// holding the rows of mask.
template <int V, int NR>
__attribute__((target("avx2,fma"), always_inline)) inline void block_avx2(int k, const double* a, size_t lda,
                                                                          const double* b, size_t ldb, double* c,
                                                                          size_t ldc, __m256i mask) {
  __m256d acc[V][NR];
#pragma GCC unroll 16
  for (int v = 0; v < V; ++v)
#pragma GCC unroll 8
    for (int j = 0; j < NR; ++j) acc[v][j] = _mm256_setzero_pd();
  const __m256i all = _mm256_set1_epi64x(-1);
  for (int r = 0; r < k; ++r, a += lda, b += ldb) {
    __m256d x[V];
#pragma GCC unroll 16
    for (int v = 0; v < V; ++v) x[v] = _mm256_maskload_pd(a + 4 * v, v + 1 < V ? all : mask);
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
      const __m256i mv = v + 1 < V ? all : mask;
      _mm256_maskstore_pd(cj, mv, _mm256_sub_pd(_mm256_maskload_pd(cj, mv), acc[v][j]));
    }
}

template <int NR>
__attribute__((target("avx2,fma"), always_inline)) inline void strip_avx2(int m, int k, const double* At, size_t lda,
                                                                          const double* b, size_t ldb, double* c,
                                                                          size_t ldc) {
  const __m256i all = _mm256_set1_epi64x(-1);
  int p = 0;
  for (; p + 8 <= m; p += 8) block_avx2<2, NR>(k, At + p, lda, b, ldb, c + p, ldc, all);
  for (; p < m; p += 4) {
    const int rows = std::min(4, m - p);
    const __m256i mask = _mm256_set_epi64x(rows > 3 ? -1 : 0, rows > 2 ? -1 : 0, rows > 1 ? -1 : 0, -1);
    block_avx2<1, NR>(k, At + p, lda, b, ldb, c + p, ldc, mask);
  }
}

// Blocks of 8 x 4 entries in eight 4-wide registers.
__attribute__((target("avx2,fma"))) void tile_product_avx2(int m, int n, int k, const double* At, size_t lda,
                                                           const double* B, size_t ldb, double* C, size_t ldc) {
  int q = 0;
  for (; q + 4 <= n; q += 4) strip_avx2<4>(m, k, At, lda, B + q, ldb, C + q * ldc, ldc);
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
  for (; j + 8 <= n; j += 8) {
    __m512d v = _mm512_loadu_pd(x + j);
    for (int r = r0; r < i; ++r)
      if (u[r] != 0.0) v = _mm512_fnmadd_pd(_mm512_set1_pd(u[r]), _mm512_loadu_pd(G + j + r * ld), v);
    _mm512_storeu_pd(x + j, v);
  }
  eliminate_row_scalar(j, i, r0, n, u, G, ld);
}

__attribute__((target("avx2,fma"))) void eliminate_row_avx2(int j0, int i, int r0, int n, const double* u, double* G,
                                                            size_t ld) {
  double* x = G + i * ld;
  int j = j0;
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


using TileProduct = void (*)(int, int, int, const double*, size_t, const double*, size_t, double*, size_t);
using RowElimination = void (*)(int, int, int, int, const double*, double*, size_t);

struct TileKernels {
  TileProduct product = tile_product_plain;
  RowElimination eliminate = eliminate_row_scalar;
};

// The kernels of a vector width (8, 4 or 1 doubles) where this processor has them.
bool tile_kernels_of_width(int width, TileKernels& k) {
  if (!zk_skyline_has_vector_width(width)) return false;
  if (width == 8) k = {tile_product_avx512, eliminate_row_avx512};
  if (width == 4) k = {tile_product_avx2, eliminate_row_avx2};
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
  // would make the tiles dense far above their columns.
  const int neq = number_of_dofs;
  if (symmetry == 0 || neq < 4096) return 0;
  const double average = static_cast<double>(profile_size) / neq;
  if (average < 48.0 || average > 1024.0) return 0;
  const TileLayout t = tile_layout(*this, kTileWidth);
  return static_cast<double>(t.size) <= 1.6 * (static_cast<double>(profile_size) + neq) ? kTileWidth : 0;
}

void ZKSkyLineMatrix::factorise_by_tiles(int b, int forced_threads) {
  const int neq = number_of_dofs;
  if (symmetry == 0 || b < 1 || neq == 0) {
    if (const int w = factorisation_panel_width(); w > 0) return factorise_by_panels(w, forced_threads);
    return factorise_by_columns();
  }
  const TileLayout t = tile_layout(*this, b);
  const int blocks = t.blocks;
  double* P = zk_one_based(upper_profile.GetData());
  double* D = zk_one_based(diagonal.GetData());
  // Position of entry (k, j), 1-based, k < j, in the profile.
  auto at = [&](int k, int j) { return column_address(j) - static_cast<unsigned long long>(j - k) + 1; };
  // A block column lives from its first step until it is stored and its diagonal tile
  // has solved its row: a window that slides with the band. Every entry is written
  // before it is read.
  std::vector<std::unique_ptr<double[]>> column(blocks);
  auto tile = [&](int I, int J) { return column[J].get() + static_cast<size_t>(I - t.first_tile[J]) * b; };
  std::vector<double> inverse(static_cast<size_t>(blocks) * b), unreduced(neq), reduced(neq), zero_sum(neq);
  // The tiles of row I side by side, (I, I+1) .. (I, reach(I)), b rows: solved (U) and
  // before the scaling (G), the operands of one product per step and block column. A
  // ring of kRing rows: row I takes the place of row I - kRing once that is done.
  constexpr int kRing = 16;
  int widest = 1;
  for (int I = 0; I < blocks; ++I) widest = std::max(widest, t.reach[I] - I);
  const size_t row_size = static_cast<size_t>(widest) * b * b;
  std::unique_ptr<double[]> rows(new double[2 * kRing * row_size]);
  auto solved_row = [&](int I) { return rows.get() + static_cast<size_t>(2 * (I % kRing)) * row_size; };
  auto reduced_row = [&](int I) { return solved_row(I) + row_size; };

  // The block column from the profile, zeros above the tops and below the diagonal.
  auto load = [&](int J) {
    const size_t ld = t.ld(J);
    const int r0 = t.first_tile[J] * b;
    column[J].reset(new double[ld * b]);
    for (int j = 0; j < b; ++j) {
      const int c = J * b + j, top = t.top[c];
      double* col = column[J].get() + j * ld;
      std::fill(col, col + ld, 0.0);
      if (c >= neq) {
        col[c - r0] = 1.0;
        continue;
      }
      if (c > top) std::copy(P + at(top + 1, c + 1), P + at(top + 1, c + 1) + (c - top), col + (top - r0));
      col[c - r0] = unreduced[c] = D[c + 1];
      const int h = c - top;
      zero_sum[c] = h >= 2 && std::fabs(D[c + 1]) <= ZK_GM_TINY ? cblas_dasum(h - 1, P + at(top + 1, c + 1), 1) : 0.0;
    }
  };
  auto store = [&](int J) {
    const size_t ld = t.ld(J);
    const int r0 = t.first_tile[J] * b;
    for (int j = 0; j < b; ++j) {
      const int c = J * b + j, top = t.top[c];
      if (c >= neq) break;
      const double* col = column[J].get() + j * ld;
      if (c > top) std::copy(col + (top - r0), col + (c - r0), P + at(top + 1, c + 1));
      D[c + 1] = inverse[c];
    }
  };
  // Step I of block column J, first part: its tile of row I solved, by rows, into G
  // (the tile before the scaling) and U = D^-1 G; both are kept by rows.
  auto solve = [&](int I, int J) {
    const size_t ld = t.ld(J), ldi = t.ld(I);
    const int m0 = std::max(0, t.block_top[J] - I * b);  // rows above the block's top stay zero
    double* a = tile(I, J);
    const double* d = tile(I, I);
    double* r = solved_row(I) + static_cast<size_t>(J - I - 1) * b * b;
    double* g = reduced_row(I) + static_cast<size_t>(J - I - 1) * b * b;
    std::fill(g, g + static_cast<size_t>(m0) * b, 0.0);
    std::fill(r, r + static_cast<size_t>(m0) * b, 0.0);
    for (int i = m0; i < b; ++i)
      for (int j = 0; j < b; ++j) g[j + i * b] = a[i + j * ld];
    for (int i = m0 + 1; i < b; ++i) kernels.eliminate(0, i, m0, b, d + i * ldi, g, b);
    for (int i = m0; i < b; ++i) {
      const double s = inverse[I * b + i];
      for (int j = 0; j < b; ++j) a[i + j * ld] = r[j + i * b] = g[j + i * b] * s;
    }
  };
  // Second part: G taken out of the tiles (K, J) of the group of tile rows gamma that
  // have a row I.
  auto update = [&](int I, int J, int gamma) {
    const size_t ld = t.ld(J);
    const int m0 = std::max(0, t.block_top[J] - I * b), m = b - m0;
    const double* g = reduced_row(I) + static_cast<size_t>(J - I - 1) * b * b;
    const int last = std::min(J, gamma * kGroup + kGroup - 1);
    for (int K = std::max(I + 1, gamma * kGroup); K <= last; ++K)
      if (t.first_tile[K] <= I)
        kernels.product(b, b, m, solved_row(I) + static_cast<size_t>(K - I - 1) * b * b + static_cast<size_t>(m0) * b,
                        b, g + static_cast<size_t>(m0) * b, b, tile(K, J), ld);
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
  };
  // The tasks: per step I and block column J a solve and one update per group of
  // kGroup tile rows below it (groups fixed by the matrix, so that a tile's updates
  // keep their order while the next step's solve waits only for its own group); the
  // update of step J-1 also factorises the diagonal tile of J (a block column with no
  // rows above has that alone, as step J-1). Slots (I, J), row by row; ids in the
  // order of the slots, the solve first.
  std::vector<int> slot_i, slot_j, slot_base, task_slot, task_group;
  std::vector<int> row_first(blocks + 1, 0);  // first slot of row I (index I + 1); row -1 holds J = 0
  auto last_of = [&](int I) { return I < 0 ? 0 : std::max(I + 1, t.reach[I]); };
  auto has_step = [&](int I, int J) { return I >= 0 && t.first_tile[J] <= I; };
  auto group_of = [&](int K) { return K / kGroup; };
  for (int I = -1; I + 1 < blocks; ++I) {
    row_first[I + 1] = static_cast<int>(slot_i.size());
    for (int J = I + 1; J <= last_of(I); ++J) {
      slot_i.push_back(I), slot_j.push_back(J), slot_base.push_back(static_cast<int>(task_slot.size()));
      const int sl = static_cast<int>(slot_i.size()) - 1;
      task_slot.push_back(sl), task_group.push_back(-1);
      for (int gamma = group_of(I + 1); gamma <= group_of(J); ++gamma) task_slot.push_back(sl), task_group.push_back(gamma);
      if (J == I + 1) task_slot.push_back(sl), task_group.push_back(-2);  // the block column into the profile
    }
  }
  row_first[blocks] = static_cast<int>(slot_i.size());
  auto slot = [&](int I, int J) { return row_first[I + 1] + (J - I - 1); };
  auto solve_id = [&](int I, int J) { return slot_base[slot(I, J)]; };
  auto update_id = [&](int I, int J, int gamma) { return slot_base[slot(I, J)] + 1 + gamma - group_of(I + 1); };
  auto store_id = [&](int J) { return slot_base[slot(J - 1, J)] + 2; };  // after its solve and its one update
  const int tasks = static_cast<int>(task_slot.size());
  std::vector<int> updates(blocks, 0);  // update tasks of step I
  for (int I = 0; I + 1 < blocks; ++I)
    for (int J = I + 1; J <= last_of(I); ++J)
      if (has_step(I, J)) updates[I] += group_of(J) - group_of(I + 1) + 1;
  // Tasks waiting: the count of their inputs not yet made (-1: no such task). The
  // counts are atomic, so that a finished task hands its results over without the
  // queue's lock.
  std::vector<std::atomic<int>> missing(tasks), done(blocks);
  for (auto& m : missing) m.store(-1, std::memory_order_relaxed);
  int pending = 0;
  for (int I = -1; I + 1 < blocks; ++I)
    for (int J = I + 1; J <= last_of(I); ++J) {
      if (has_step(I, J)) {
        const bool before = I > t.first_tile[J];  // step I-1 of J
        // the diagonal tile of I, the group of row I at step I-1, the ring's row I - kRing
        missing[solve_id(I, J)] = 1 + before + (I >= kRing && updates[I - kRing] > 0);
        for (int gamma = group_of(I + 1); gamma <= group_of(J); ++gamma) {
          int n = 1 + before;  // its solve, the group at step I-1
          for (int K = std::max(I + 1, gamma * kGroup); K < J && K < gamma * kGroup + kGroup; ++K) n += has_step(I, K);
          missing[update_id(I, J, gamma)] = n;
        }
        pending += 1 + group_of(J) - group_of(I + 1) + 1;
      } else if (J == I + 1) {
        missing[update_id(I, J, group_of(J))] = 0;
        ++pending;
      }
      if (J == I + 1) missing[store_id(J)] = 1, ++pending;
    }
  std::vector<std::atomic<int>> readers(blocks);  // of block column J: its store, the solves of row J
  for (int I = 0; I < blocks; ++I) {
    int n = 1;
    for (int J = I + 1; J <= last_of(I) && I + 1 < blocks; ++J) n += has_step(I, J);
    readers[I] = n;
  }
  auto read = [&](int J) {
    if (readers[J].fetch_sub(1, std::memory_order_acq_rel) == 1) column[J].reset();
  };
  std::priority_queue<int, std::vector<int>, std::greater<int>> ready;  // the earliest step first
  for (int id = 0; id < tasks; ++id)
    if (missing[id].load(std::memory_order_relaxed) == 0) ready.push(id);
  auto give = [&](int id, std::vector<int>& made) {
    if (missing[id].fetch_sub(1, std::memory_order_acq_rel) == 1) made.push_back(id);
  };
  auto release_solves = [&](int I, std::vector<int>& made) {  // once their ring row is free, or their diagonal
    for (int J = I + 1; J <= last_of(I); ++J)
      if (has_step(I, J)) give(solve_id(I, J), made);
  };
  // The tasks that the end of task id makes ready, into made.
  auto finish = [&](int id, std::vector<int>& made) {
    const int sl = task_slot[id], I = slot_i[sl], J = slot_j[sl], gamma = task_group[id];
    if (gamma == -2) return read(J);
    if (gamma < 0) {
      read(I);
      for (int gg = group_of(I + 1); gg <= group_of(J); ++gg) give(update_id(I, J, gg), made);
      for (int L = J + 1; L <= last_of(I); ++L)
        if (has_step(I, L)) give(update_id(I, L, group_of(J)), made);
      return;
    }
    if (has_step(I, J)) {
      if (done[I].fetch_add(1, std::memory_order_acq_rel) + 1 == updates[I] && I + kRing + 1 < blocks)
        release_solves(I + kRing, made);
      if (I + 1 < J) {
        if (gamma == group_of(I + 1)) give(solve_id(I + 1, J), made);
        if (gamma >= group_of(I + 2)) give(update_id(I + 1, J, gamma), made);
      }
    }
    if (J == I + 1) {
      give(store_id(J), made);
      if (J + 1 < blocks) release_solves(J, made);
    }
  };
  auto run = [&](int id) {
    const int sl = task_slot[id], I = slot_i[sl], J = slot_j[sl], gamma = task_group[id];
    if (gamma == -2) return store(J);
    if (gamma < 0) {
      if (I == t.first_tile[J]) load(J);
      solve(I, J);
      return;
    }
    if (has_step(I, J)) update(I, J, gamma);
    if (J == I + 1) {
      if (t.first_tile[J] == J) load(J);
      factorise_diagonal(J);
    }
  };
  // The queue's lock is held for a few heap operations only: a thread that finds it
  // taken spins rather than sleeps. An idle thread spins a while on the count of ready
  // tasks before it sleeps: most tasks take some ten microseconds, less than a
  // sleeping thread takes to wake.
  std::atomic_flag locked = ATOMIC_FLAG_INIT;
  auto lock = [&] {
    while (locked.test_and_set(std::memory_order_acquire))
      for (int spins = 0; locked.test(std::memory_order_relaxed); ++spins)
        if (spins < 1000)
          _mm_pause();
        else
          std::this_thread::yield();  // its holder may be preempted
  };
  auto unlock = [&] { locked.clear(std::memory_order_release); };
  std::atomic<int> ready_count{static_cast<int>(ready.size())}, left{pending}, sleepers{0};
  std::atomic<unsigned> news{0};  // advanced whenever tasks become ready or the last one ends
  std::exception_ptr error;
  auto work = [&](int) {
    std::vector<int> made;
    for (;;) {
      for (int spins = 0; ready_count.load(std::memory_order_acquire) == 0 && left.load(std::memory_order_acquire) > 0;
           ++spins) {
        if (spins < 20000) {
          _mm_pause();
          continue;
        }
        const unsigned seen = news.load(std::memory_order_acquire);
        sleepers.fetch_add(1);
        if (ready_count.load() == 0 && left.load() > 0) news.wait(seen);
        sleepers.fetch_sub(1);
        spins = 0;
      }
      if (left.load(std::memory_order_acquire) <= 0) return;
      lock();
      if (ready.empty()) {
        unlock();
        continue;
      }
      int id = ready.top();
      ready.pop();
      ready_count.fetch_sub(1, std::memory_order_relaxed);
      unlock();
      // Run the task, then release what it made and take the next one, under one hold
      // of the lock or none. A task that fails (memory) ends the run on every thread.
      while (id >= 0) {
        if (left.load(std::memory_order_acquire) <= 0) return;  // a task failed
        try {
          run(id);
        } catch (...) {
          lock();
          if (!error) error = std::current_exception();
          unlock();
          left.store(0);
          news.fetch_add(1);
          news.notify_all();
          return;
        }
        made.clear();
        finish(id, made);
        // A task of the same block column that this one made ready goes on here: the
        // column's tiles stay in this processor's cache instead of moving to another.
        // Alone, it needs no lock.
        const int column_of_id = slot_j[task_slot[id]];
        int next = -1;
        for (int k : made)
          if (next < 0 && slot_j[task_slot[k]] == column_of_id && task_group[k] != -2) next = k;
        int count = static_cast<int>(made.size());
        if (next >= 0 && count == 1) {
          count = 0;
        } else {
          lock();
          for (int k : made)
            if (k != next) ready.push(k);
          if (next >= 0)
            --count;
          else if (!ready.empty())
            next = ready.top(), ready.pop(), --count;
          unlock();
        }
        id = next;
        if (count != 0) ready_count.fetch_add(count);
        const bool last = left.fetch_sub(1) <= 1;
        if (count > 0 || last) {
          news.fetch_add(1);
          if (sleepers.load() > 0) news.notify_all();
        }
      }
    }
  };
  const int threads = forced_threads > 0 ? forced_threads
                      : omp_in_parallel()  ? 1
                                           : ZKSkyLineTeam::usable_threads(omp_get_max_threads());
  ZKSkyLineSerialBlas serial_blas;
  if (threads <= 1) {
    work(0);
  } else {
    ZKSkyLineTeam team(threads);
    team.run(threads, work);
  }
  if (error) std::rethrow_exception(error);
  for (int c = 1; c <= neq; ++c) {
    if (const unsigned long long h = column_height(c); h >= 1)
      zk_skyline_check_pivot(c, unreduced[c - 1], reduced[c - 1], zero_sum[c - 1], h);
    zk_gm_report_location(5, c - 1);
  }
}
