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
// A step is two tasks, the solve and the update; a task is ready once its inputs are
// made (the diagonal tile of block I, the step before in its column, the solves of row
// I it takes), and the threads take the ready task of the earliest step first. Every
// tile takes its updates in the order of I, by the same calls whatever thread makes
// them, so the factors have the same bits for any thread count. The longest chain of
// work per block is a solve, an update and the diagonal tile, while a band of k tile
// rows gives some k^2/2 tile products per block to share: a band a few tiles high
// keeps eight threads busy, where panels of its whole height leave too little work
// per task.
#include <cblas.h>
#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <queue>
#include <thread>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKGlobalMatrixModel.h"

namespace {

constexpr int kTileWidth = 32;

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
  // Step I of block column J, first part: its tile of row I solved.
  auto solve = [&](int I, int J) {
    const size_t ld = t.ld(J), ldi = t.ld(I);
    const int m0 = std::max(0, t.block_top[J] - I * b), m = b - m0;  // rows above the block's top stay zero
    double* a = tile(I, J);
    const double* u = tile(I, I) + m0 + m0 * ldi;
    cblas_dtrsm(CblasColMajor, CblasLeft, CblasUpper, CblasTrans, CblasUnit, m, b, 1.0, u, static_cast<int>(ldi),
                a + m0, static_cast<int>(ld));
    double* r = solved_row(I) + static_cast<size_t>(J - I - 1) * b * b;
    double* g = reduced_row(I) + static_cast<size_t>(J - I - 1) * b * b;
    for (int j = 0; j < b; ++j) {
      for (int i = 0; i < m0; ++i) r[i + j * b] = 0.0;
      for (int i = m0; i < b; ++i) {
        g[i + j * b] = a[i + j * ld];
        r[i + j * b] = a[i + j * ld] *= inverse[I * b + i];
      }
    }
  };
  // Second part: G taken out of the tiles below, those of each run of block columns K
  // that have a row I at once.
  auto update = [&](int I, int J) {
    const size_t ld = t.ld(J);
    const int m0 = std::max(0, t.block_top[J] - I * b), m = b - m0;
    const double* g = reduced_row(I) + static_cast<size_t>(J - I - 1) * b * b;
    for (int K0 = I + 1; K0 <= J;) {
      int K1 = K0;
      while (K1 <= J && t.first_tile[K1] <= I) ++K1;
      if (K1 > K0)
        gemm_tn_minus((K1 - K0) * b, b, m, solved_row(I) + static_cast<size_t>(K0 - I - 1) * b * b + m0, b, g + m0, b,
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
  };
  // The tasks: per step I and block column J a solve and an update; the update of
  // step J-1 also factorises the diagonal tile of J (a block column with no rows above
  // has that alone, as step J-1). Task ids 2 (slot(I, J)) and 2 slot + 1.
  std::vector<int> row_start(blocks + 1, 0);  // slots of row I: J = I+1 .. reach(I); row -1 holds J = 0
  auto last_of = [&](int I) { return I < 0 ? 0 : std::max(I + 1, t.reach[I]); };
  {
    int n = 0;
    for (int I = -1; I + 1 < blocks; ++I) row_start[I + 1] = n, n += last_of(I) - I;
    row_start[blocks] = n;
  }
  auto slot = [&](int I, int J) { return row_start[I + 1] + (J - I - 1); };
  const int slots = row_start[blocks];
  auto has_step = [&](int I, int J) { return I >= 0 && t.first_tile[J] <= I; };
  std::vector<int> columns(blocks, 0);  // block columns taking step I
  for (int J = 0; J < blocks; ++J)
    for (int I = t.first_tile[J]; I < J; ++I) ++columns[I];
  // Tasks waiting: the count of their inputs not yet made.
  std::vector<int> missing(2 * static_cast<size_t>(slots), -1), done(blocks, 0);
  int pending = 0;
  for (int I = -1; I + 1 < blocks; ++I)
    for (int J = I + 1; J <= last_of(I); ++J) {
      const int id = 2 * slot(I, J);
      if (has_step(I, J)) {
        // the diagonal tile of I, step I-1 of J, the ring's row of step I - kRing
        missing[id] = 1 + (I > t.first_tile[J]) + (I >= kRing && columns[I - kRing] > 0);
        missing[id + 1] = 1;
        for (int K = I + 1; K < J; ++K) missing[id + 1] += t.first_tile[K] <= I;
        pending += 2;
      } else if (J == I + 1) {
        missing[id + 1] = 0;
        ++pending;
      }
    }
  std::priority_queue<int, std::vector<int>, std::greater<int>> ready;  // the earliest step first
  for (int id = 0; id < 2 * slots; ++id)
    if (missing[id] == 0) ready.push(id);
  std::vector<int> made;
  auto give = [&](int id) {
    if (--missing[id] == 0) made.push_back(id);
  };
  auto release_solves = [&](int I) {  // the solves of row I, once their ring row is free, or their diagonal
    for (int J = I + 1; J <= last_of(I); ++J)
      if (has_step(I, J)) give(2 * slot(I, J));
  };
  // The tasks that the end of task id makes ready (under the lock).
  auto finish = [&](int I, int J, bool is_update) {
    if (!is_update) {
      give(2 * slot(I, J) + 1);
      for (int L = J + 1; L <= last_of(I); ++L)
        if (has_step(I, L)) give(2 * slot(I, L) + 1);
      return;
    }
    if (has_step(I, J)) {
      if (++done[I] == columns[I] && I + kRing + 1 < blocks) release_solves(I + kRing);
      if (I + 1 < J) give(2 * slot(I + 1, J));
    }
    if (J == I + 1 && J + 1 < blocks) release_solves(J);
  };
  auto run = [&](int id) {
    const int s0 = id / 2;
    const int I = static_cast<int>(std::upper_bound(row_start.begin(), row_start.end(), s0) - row_start.begin()) - 2;
    const int J = I + 1 + (s0 - row_start[I + 1]);
    if (id % 2 == 0) {
      if (I == t.first_tile[J]) load(J);
      solve(I, J);
      return;
    }
    if (has_step(I, J)) update(I, J);
    if (J == I + 1) {
      if (t.first_tile[J] == J) load(J);
      factorise_diagonal(J);
      store(J);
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
  auto work = [&](int) {
    for (;;) {
      for (int spins = 0; ready_count.load(std::memory_order_acquire) == 0 && left.load(std::memory_order_acquire) > 0;
           ++spins) {
        if (spins < 20000) {
          _mm_pause();
          continue;
        }
        const unsigned seen = news.load(std::memory_order_acquire);
        sleepers.fetch_add(1);
        if (ready_count.load(std::memory_order_acquire) == 0 && left.load(std::memory_order_acquire) > 0)
          news.wait(seen, std::memory_order_acquire);
        sleepers.fetch_sub(1);
        spins = 0;
      }
      if (left.load(std::memory_order_acquire) == 0) return;
      lock();
      if (ready.empty()) {
        unlock();
        continue;
      }
      const int id = ready.top();
      ready.pop();
      ready_count.fetch_sub(1, std::memory_order_relaxed);
      unlock();
      run(id);
      const int s0 = id / 2;
      const int I = static_cast<int>(std::upper_bound(row_start.begin(), row_start.end(), s0) - row_start.begin()) - 2;
      lock();
      made.clear();
      finish(I, I + 1 + (s0 - row_start[I + 1]), id % 2 == 1);
      for (int k : made) ready.push(k);
      const int count = static_cast<int>(made.size());
      unlock();
      ready_count.fetch_add(count, std::memory_order_release);
      const bool last = left.fetch_sub(1, std::memory_order_acq_rel) == 1;
      if (count > 1 || last) {
        news.fetch_add(1);
        if (sleepers.load() > 0) news.notify_all();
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
  for (int c = 1; c <= neq; ++c) {
    if (const unsigned long long h = column_height(c); h >= 1)
      zk_skyline_check_pivot(c, unreduced[c - 1], reduced[c - 1], zero_sum[c - 1], h);
    zk_gm_report_location(5, c - 1);
  }
}
