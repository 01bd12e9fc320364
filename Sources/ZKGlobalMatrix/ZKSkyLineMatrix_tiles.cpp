// Pipelined factorisation of band-like symmetric skyline profiles by square tiles.
//
// The equations split into blocks of b columns (the last one padded with unit
// columns); block column J is kept dense from the tile row I0(J) of its topmost entry
// down to its diagonal tile. Tile (I, J) passes through the steps I0(J) .. J-1 of its
// column, in order:
//  - step I, once block I is factorised: the tile of row I is solved with the unit
//    triangle of block I (G = U_II^-T A), and stored as U = D^-1 G;
//  - the same step then takes G out of the tiles below it: (J', J) -= U(I, J')^T G
//    for I < J' <= J, once block J' has solved its own tile of row I;
//  - after step J-1 the diagonal tile is factorised column by column.
// Each block column belongs to one thread (J mod threads) that runs its steps in the
// order of (I, J), the order in which any step's inputs are made, so the threads
// never wait in a cycle; every tile takes its updates in the order of I, by the same
// calls whatever thread makes them, so the factors have the same bits for any thread
// count. The longest chain of work per block is one solve, one tile product and the
// diagonal tile, while a band of k tile rows gives some k^2/2 products per block to
// share: a band a few tiles high keeps eight threads busy, where panels of its whole
// height leave too little work per task.
#include <cblas.h>
#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKGlobalMatrixModel.h"

namespace {

constexpr int kTileWidth = 32;

// One line per counter: a thread writes its own while the others wait on theirs. A
// waiting thread spins a while and then sleeps: on a loaded machine the thread it
// waits for may be preempted, and a spinning one would keep it off the processor.
struct alignas(64) Progress {
  std::atomic<int> v{0};
  void set(int x) {
    v.store(x, std::memory_order_release);
    v.notify_all();
  }
  void add() {
    v.fetch_add(1, std::memory_order_acq_rel);
    v.notify_all();
  }
};

void wait_for(const Progress& p, int value) {
  int seen = p.v.load(std::memory_order_acquire);
  for (int spins = 0; seen < value && spins < 2000; ++spins) {
    _mm_pause();
    seen = p.v.load(std::memory_order_acquire);
  }
  while (seen < value) {
    p.v.wait(seen, std::memory_order_acquire);
    seen = p.v.load(std::memory_order_acquire);
  }
}

// The tile layout of a profile: block column J holds rows first_row(J) .. (J+1)b - 1.
struct TileLayout {
  int b = 0, blocks = 0;
  std::vector<int> top;           // per column (0-based, padded): its topmost row
  std::vector<int> block_top;     // per block: the topmost row of its columns
  std::vector<int> first_tile;    // I0(J)
  std::vector<size_t> offset;     // of block column J in the buffer
  std::vector<int> reach;         // per tile row I: the last block column reaching it
  size_t size = 0;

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
  t.offset.resize(t.blocks);
  t.reach.assign(t.blocks, 0);
  for (int J = 0; J < t.blocks; ++J) {
    t.block_top[J] = *std::min_element(t.top.begin() + J * b, t.top.begin() + (J + 1) * b);
    t.first_tile[J] = t.block_top[J] / b;
    t.offset[J] = t.size;
    t.size += t.ld(J) * b;
    t.reach[t.first_tile[J]] = std::max(t.reach[t.first_tile[J]], J);
  }
  for (int I = 1; I < t.blocks; ++I) t.reach[I] = std::max(t.reach[I], t.reach[I - 1]);
  return t;
}

// C(m x n) := C - A^T B, column-major, A k x m, B k x n.
inline void gemm_tn_minus(int m, int n, int k, const double* A, size_t lda, const double* B, size_t ldb, double* C,
                          size_t ldc) {
  cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, m, n, k, -1.0, A, static_cast<int>(lda), B,
              static_cast<int>(ldb), 1.0, C, static_cast<int>(ldc));
}

}  // namespace

int ZKSkyLineMatrix::factorisation_tile_width() const {
  // Where the band is a few tiles high: taller profiles share their panels well, and
  // ragged ones would make the tiles dense far above their columns.
  const int neq = number_of_dofs;
  if (symmetry == 0 || neq < 4096) return 0;
  const double average = static_cast<double>(profile_size) / neq;
  if (average < 48.0 || average > 400.0) return 0;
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
  std::unique_ptr<double[]> buffer(new double[t.size]);  // every entry is written before it is read
  auto tile = [&](int I, int J) {
    return buffer.get() + t.offset[J] + static_cast<size_t>(I - t.first_tile[J]) * b;
  };
  std::vector<double> inverse(static_cast<size_t>(blocks) * b), unreduced(neq), reduced(neq), zero_sum(neq);
  // solved[J]: the steps of J whose tile is solved (J + 1 once the block is
  // factorised); finished[J]: the steps of J done; done[I]: the block columns done
  // with step I.
  std::unique_ptr<Progress[]> solved(new Progress[blocks]), finished(new Progress[blocks]),
      done(new Progress[blocks]);
  std::vector<int> columns(blocks, 0);  // block columns taking step I
  for (int J = 0; J < blocks; ++J) {
    solved[J].v.store(t.first_tile[J], std::memory_order_relaxed);
    finished[J].v.store(t.first_tile[J], std::memory_order_relaxed);
    for (int I = t.first_tile[J]; I < J; ++I) ++columns[I];
  }
  // The solved tiles of row I side by side, U(I, I+1) .. U(I, reach(I)), b rows: the
  // left operand of one product per step and block column. A ring of kRing rows: row
  // I takes the place of row I - kRing once every step I - kRing is done.
  constexpr int kRing = 8;
  int widest = 1;
  for (int I = 0; I < blocks; ++I) widest = std::max(widest, t.reach[I] - I);
  const size_t row_size = static_cast<size_t>(widest) * b * b;
  std::unique_ptr<double[]> rows(new double[kRing * row_size]);
  auto row = [&](int I) { return rows.get() + static_cast<size_t>(I % kRing) * row_size; };

  // The block column from the profile, zeros above the tops and below the diagonal.
  auto load = [&](int J) {
    const size_t ld = t.ld(J);
    const int r0 = t.first_tile[J] * b;
    for (int j = 0; j < b; ++j) {
      const int c = J * b + j, top = t.top[c];
      double* col = buffer.get() + t.offset[J] + j * ld;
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
      const double* col = buffer.get() + t.offset[J] + j * ld;
      if (c > top) std::copy(col + (top - r0), col + (c - r0), P + at(top + 1, c + 1));
      D[c + 1] = inverse[c];
    }
  };
  // Step I of block column J; G holds b x b.
  auto step = [&](int I, int J, double* G) {
    wait_for(solved[I], I + 1);
    if (I >= kRing) wait_for(done[I - kRing], columns[I - kRing]);
    const size_t ld = t.ld(J), ldi = t.ld(I);
    const int m0 = std::max(0, t.block_top[J] - I * b), m = b - m0;  // rows above the block's top stay zero
    double* a = tile(I, J);
    const double* u = tile(I, I) + m0 + m0 * ldi;
    cblas_dtrsm(CblasColMajor, CblasLeft, CblasUpper, CblasTrans, CblasUnit, m, b, 1.0, u, static_cast<int>(ldi),
                a + m0, static_cast<int>(ld));
    double* r = row(I) + static_cast<size_t>(J - I - 1) * b * b;
    for (int j = 0; j < b; ++j) {
      for (int i = 0; i < m0; ++i) r[i + j * b] = 0.0;
      for (int i = m0; i < b; ++i) {
        G[i + j * b] = a[i + j * ld];
        r[i + j * b] = a[i + j * ld] *= inverse[I * b + i];
      }
    }
    solved[J].set(I + 1);
    // The tiles (K, J) of each run of block columns K that have a row I, at once.
    for (int K0 = I + 1; K0 <= J;) {
      int K1 = K0;
      while (K1 <= J && t.first_tile[K1] <= I) {
        if (K1 < J) wait_for(solved[K1], I + 1);
        ++K1;
      }
      if (K1 > K0)
        gemm_tn_minus((K1 - K0) * b, b, m, row(I) + static_cast<size_t>(K0 - I - 1) * b * b + m0, b, G + m0, b,
                      tile(K0, J), ld);
      K0 = K1 + 1;
    }
  };
  // The diagonal tile of J, column by column.
  auto factorise_diagonal = [&](int J) {
    const size_t ld = t.ld(J);
    double* d = tile(J, J);
    for (int j = 0; j < b; ++j) {
      const int c = J * b + j, r0 = std::max(0, t.top[c] - J * b);
      double* col = d + j * ld;
      for (int i = r0 + 1; i < j; ++i) {
        const double* ui = d + i * ld;
        double sum = 0.0;
        for (int r = r0; r < i; ++r) sum += ui[r] * col[r];
        col[i] -= sum;
      }
      double p = col[j];
      for (int i = r0; i < j; ++i) {
        const double x = inverse[J * b + i] * col[i];
        p -= x * col[i];
        col[i] = x;
      }
      if (c < neq) reduced[c] = p;
      inverse[c] = std::fabs(p) > ZK_GM_TINY ? 1.0 / p : p;
    }
    solved[J].set(J + 1);
  };
  // The tasks in the order of (I, J): step I of block column J, and after its last step
  // (I = J - 1) its diagonal tile. Any task waits only for tasks before it, which the
  // team's threads took before.
  std::vector<std::pair<int, int>> tasks{{-1, 0}};
  for (int I = 0; I + 1 < blocks; ++I)
    for (int J = I + 1; J <= std::max(I + 1, t.reach[I]); ++J)
      if (t.first_tile[J] <= I || J == I + 1) tasks.emplace_back(I, J);
  auto task = [&](int k) {
    thread_local std::vector<double> G;
    if (G.size() < static_cast<size_t>(b) * b) G.resize(static_cast<size_t>(b) * b);
    const auto [I, J] = tasks[k];
    if (t.first_tile[J] <= I) {
      if (t.first_tile[J] == I)
        load(J);
      else
        wait_for(finished[J], I);
      step(I, J, G.data());
      finished[J].set(I + 1);
      done[I].add();
    }
    if (J == I + 1) {
      if (t.first_tile[J] == J) load(J);
      factorise_diagonal(J);
      store(J);
    }
  };
  const int threads = forced_threads > 0 ? forced_threads
                      : omp_in_parallel()  ? 1
                                           : ZKSkyLineTeam::usable_threads(omp_get_max_threads());
  ZKSkyLineSerialBlas serial_blas;
  if (threads <= 1) {
    for (size_t k = 0; k < tasks.size(); ++k) task(static_cast<int>(k));
  } else {
    ZKSkyLineTeam team(threads);
    team.run(static_cast<int>(tasks.size()), task);
  }
  for (int c = 1; c <= neq; ++c) {
    if (const unsigned long long h = column_height(c); h >= 1)
      zk_skyline_check_pivot(c, unreduced[c - 1], reduced[c - 1], zero_sum[c - 1], h);
    zk_gm_report_location(5, c - 1);
  }
}
