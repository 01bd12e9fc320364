// Active-column Crout factorisation of the skyline matrix (L D L^T symmetric, L D U
// unsymmetric), with the pivot warnings 701-705, column by column or by panels of
// columns, and the diagonal scaling.
#include <cblas.h>
#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKGlobalMatrixModel.h"
#include "ZKSkyLineLibraryDot.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

void report_task(unsigned level, const char* text, int start, int total, unsigned push) {
  zk_gm_report_task(level, text, start, total, push);
}
void report_location(unsigned level, int location) { zk_gm_report_location(level, location); }

}  // namespace

void zk_gm_pivot_warning(int number, int c, double g) {
  int node = 0, dof = 0;
  zk_gm_find_node_and_local_dof(static_cast<size_t>(c), node, dof);
  const CString eq = zkint_to_zkstring(c, 0), nd = zkint_to_zkstring(node, 0), df = zkint_to_zkstring(dof, 0);
  if (number == 704 || number == 705)
    zk_issue_message("ZKFEModel", number, eq, nd, df);
  else
    zk_issue_message("ZKFEModel", number, eq, nd, df, zkreal_to_zkstring(g, 0, 0));
}

// The pivot checks, each on its own and in this order.
void zk_skyline_check_pivot(int c, double g, double d, double L, unsigned long long h) {
  const double ad = std::fabs(d), ag = std::fabs(g);
  if (ad * 0.01 > ag) zk_gm_pivot_warning(701, c, g);
  if (ad < ag * 1e-7) zk_gm_pivot_warning(702, c, g);
  if ((g > 0 && d < 0) || (g < 0 && d > 0)) zk_gm_pivot_warning(703, c, g);
  if (ad <= ZK_GM_TINY) zk_gm_pivot_warning(704, c, g);
  if (ag <= ZK_GM_TINY && h >= 2 && ad < L * 1e-7) zk_gm_pivot_warning(705, c, g);
}

void ZKSkyLineMatrix::reduce_column(double* lower, double* upper, const double* diag, unsigned long long n,
                                    double& d) {
  // upper/lower hold the column's n entries, diag the reciprocal pivots of their rows.
  // The pivot is summed in a register: through d, each term would wait on the store of
  // the one before (d is apart from the entries).
  double pivot = d;
  for (unsigned long long t = 0; t < n; ++t) {
    const double x = diag[t] * upper[t];
    pivot -= x * lower[t];
    upper[t] = x;
  }
  d = pivot;
  if (lower != upper)
    for (unsigned long long t = 0; t < n; ++t) lower[t] *= diag[t];
}

void ZKSkyLineMatrix::triangulize() {
  if (static_cast<unsigned long long>(number_of_dofs) != diagonal.GetSize())
    throw_zk(ZKInpFExc, 524);
  const int neq = number_of_dofs;
  report_task(5, "Triangulization", 1, neq, 1);
  if (matrix_unify) unify_matrix();
  if (const int b = factorisation_tile_width(); b > 0) {
    if (!take_kept_factors()) {
      if (const double* matrix = keep_matrix())
        factorise_by_tiles_from(matrix, b, 0, nullptr);
      else
        factorise_by_tiles(b);
      keep_factors();
    }
  } else if (const int w = factorisation_panel_width(); w > 0)
    factorise_by_panels(w);
  else
    factorise_by_columns();
  find_zero_blocks();
  report_task(5, "Triangulization", 0, 0, 0);
}

namespace {

// Rows from .. c-1 of column c (pc: the address of its top entry) in a profile of top row
// top, and of row c in the lower triangle: each entry minus the dot product of the
// overlapping parts of row r (column r) and column c (row c).
struct ColumnRows {
  const ZKSkyLineMatrix& K;
  double* U;
  double* L;
  int top, from, c;
  unsigned long long pc;
};

// Row r's entry of column c: the length n of the dot product, the entry's address pos and
// the address of the last entry of column r above its diagonal; false for no overlap.
struct RowOverlap {
  unsigned long long n, pos, row_end;
};
[[gnu::always_inline]] inline bool row_overlap(const ColumnRows& k, int r, RowOverlap& o) {
  o.n = std::min<unsigned long long>(k.K.column_height(r), static_cast<unsigned long long>(r - k.top));
  o.pos = k.pc + static_cast<unsigned long long>(r - k.top);  // (r, c)
  o.row_end = k.K.column_address(r);                         // (r-1, r)
  return o.n != 0;
}

void reduce_column_rows(const ColumnRows& k, bool unsymmetric, ZKSkyLineDot dot) {
  RowOverlap o;
  for (int r = k.from; r <= k.c - 1; ++r) {
    if (!row_overlap(k, r, o)) continue;
    k.U[o.pos] -= dot(o.n, k.L + o.row_end - o.n + 1, k.U + o.pos - o.n);
    if (unsymmetric) k.L[o.pos] -= dot(o.n, k.U + o.row_end - o.n + 1, k.L + o.pos - o.n);
  }
}

// The symmetric rows with the library's dot product in line: most columns are short, and
// a call per entry costs as much as its sum.
__attribute__((target("avx2,fma"))) void reduce_symmetric_column_rows_in_line(const ColumnRows& k) {
  RowOverlap o;
  for (int r = k.from; r <= k.c - 1; ++r)
    if (row_overlap(k, r, o)) k.U[o.pos] -= zk_library_dot_in_line(o.n, k.L + o.row_end - o.n + 1, k.U + o.pos - o.n);
}

}  // namespace

void ZKSkyLineMatrix::factorise_by_columns(bool tall_columns_by_rows, int forced_threads) {
  drop_pending_factors();
  const int neq = number_of_dofs;
  double* U = zk_one_based(upper_profile.GetData());
  double* Lw = zk_one_based(lower_profile_ptr->GetData());
  double* D = zk_one_based(diagonal.GetData());
  const bool unsymmetric = symmetry == 0;
  // A long dot product split by the library's threads would depend on their count.
  std::unique_ptr<ZKSkyLineSerialBlas> serial_blas;
  if (!zk_skyline_library_in_line()) serial_blas = std::make_unique<ZKSkyLineSerialBlas>();
  const ZKSkyLineDot dot = zk_skyline_library_dot_kernel();
  const bool dot_in_line = zk_skyline_library_dot_is_avx2();
  // The tall columns' rows above the first of them go by rows where the dot product is in
  // line (its bits are then known); their sums for a zero pivot are of their entries before.
  const std::vector<int> tall = tall_columns_by_rows && !unsymmetric && zk_skyline_library_in_line()
                                    ? zk_skyline_tall_columns(*this)
                                    : std::vector<int>();
  const int first_tall = tall.empty() ? neq + 1 : tall.front();
  auto zero_pivot_sum = [&](int c) {
    const unsigned long long hc = column_height(c);
    if (hc < 2 || std::fabs(D[c]) > ZK_GM_TINY) return 0.0;
    const ZKSkyLineSerialBlas one_thread;
    return dasum(hc - 1, U + column_address(c - 1) + 1, 1);
  };
  std::vector<double> tall_sums;
  size_t next_tall = 0;
  for (int c = 1; c <= neq; ++c) {
    if (c == first_tall) {
      for (const int t : tall) tall_sums.push_back(zero_pivot_sum(t));
      // The threads are asked for (a look at the run queue) only where there are tall columns.
      const int threads = zk_solver_threads(forced_threads, ZKSkyLineTeam::idle_processors);
      zk_skyline_reduce_tall_columns(*this, U, tall, dot, threads);
    }
    const bool is_tall = next_tall < tall.size() && tall[next_tall] == c;
    const unsigned long long hc = column_height(c), pc = column_address(c - 1) + 1;
    const double g = D[c];
    const double L = is_tall ? tall_sums[next_tall++] : zero_pivot_sum(c);
    if (hc >= 2) {
      const int top = c - static_cast<int>(hc);
      const ColumnRows rows{*this, U, Lw, top, std::max(top + 1, is_tall ? first_tall : 0), c, pc};
      if (dot_in_line && !unsymmetric)
        reduce_symmetric_column_rows_in_line(rows);
      else
        reduce_column_rows(rows, unsymmetric, dot);
    }
    if (hc >= 1) {
      reduce_column(Lw + pc, U + pc, D + c - hc, hc, D[c]);
      zk_skyline_check_pivot(c, g, D[c], L, hc);
    }
    if (std::fabs(D[c]) > ZK_GM_TINY) D[c] = 1.0 / D[c];
    report_location(5, c - 1);
  }
}

void ZKSkyLineMatrix::unify_matrix() {
  drop_pending_factors();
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

// ---- factorisation by panels of columns ----
//
// Columns c0 .. c1-1 form a panel; T is the topmost row of its columns. The panel is
// copied into a dense buffer of the rows T .. c1-1 (zeros above each column's top), so
// that the Crout sums split into dense products:
//  - rows T .. c0-1 (finished equations): a forward solution with the unit triangle of
//    those rows, panel by earlier panel (GEMM, then TRSM on its diagonal block);
//    finished panels are kept packed while later columns reach their rows;
//  - rows and diagonal of the panel: minus (D^-1 G)^T G of the rows above (GEMM);
//  - inside the panel: the same two steps by sub-blocks of 16 columns, then the
//    scalar Crout of the sub-block with the pivot checks.
// An unsymmetric matrix has two sides of the same shape: the columns of the upper
// triangle and the rows of the lower one. Each side is solved with the other side's
// factor: U = L^-1 A above the diagonal, L^T = U^-T A^T below it.
// The panel's columns are split into chunks of 16 columns (32 on tall profiles, fixed by
// the matrix) whose products are formed
// by the same calls whatever thread forms them, so the factors do not depend on the
// thread count. The solver's own team shares the chunks; while the calling thread
// works inside one panel, the team already solves the next panel's rows with the
// panels stored before it.

namespace {

// Chunk widths: OpenBLAS packs the stored panel again for every chunk, which on tall
// profiles costs a tenth of the factorisation at 16 columns; 32 halves that but leaves
// half the tasks per panel, so it is taken only where the columns are long.
constexpr int kChunk = 16, kWideChunk = 32;
constexpr double kWideChunkHeight = 256.0;

// C(m x n) := C - A^T B, column-major, A k x m, B k x n.
inline void gemm_tn_minus(int m, int n, int k, const double* A, size_t lda, const double* B, size_t ldb, double* C,
                          size_t ldc) {
  if (m <= 0 || n <= 0 || k <= 0) return;
  cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, m, n, k, -1.0, A, static_cast<int>(lda), B,
              static_cast<int>(ldb), 1.0, C, static_cast<int>(ldc));
}

// B(m x n) := U^-T B with the unit upper triangle of U (m x m).
inline void trsm_unit_upper_t(int m, int n, const double* U, size_t ldu, double* B, size_t ldb) {
  if (m <= 0 || n <= 0) return;
  cblas_dtrsm(CblasColMajor, CblasLeft, CblasUpper, CblasTrans, CblasUnit, m, n, 1.0, U, static_cast<int>(ldu), B,
              static_cast<int>(ldb));
}

// A panel goes to the team when each of its chunks carries this many multiplications
// (some 100 microseconds): a smaller task costs more in waking and waiting than its
// thread saves, the more so on a loaded machine.
constexpr double kTaskWork = 2.0e6;
// A factorisation goes to the team when its threaded panels carry this many
// multiplications (some 25 milliseconds on one thread): starting the team's threads and
// waking them at every panel costs a millisecond or more on a loaded machine.
constexpr double kFactorisationWork = 5.0e7;

}  // namespace

int ZKSkyLineMatrix::factorisation_panel_width() const {
  // Small or narrow profiles: the dense products cost more than they save.
  const int neq = number_of_dofs;
  if (neq < 256) return 0;
  const double average = static_cast<double>(profile_size) / neq;
  if (average < 24.0) return 0;
  // A few tall columns would make every panel dense down from their tops: take the
  // narrower panel, or none, when the packed panels exceed the profile three times.
  // Tall columns take wider panels: more chunks to share among the threads, while the
  // dense work inside a panel stays small next to the rows above it.
  for (int w = average < 96.0 ? 64 : average < 512.0 ? 128 : 256; w >= 64; w -= 64) {
    double packed = 0;
    for (int c0 = 1; c0 <= neq; c0 += w) {
      const int c1 = std::min(neq + 1, c0 + w);
      int T = c0;
      for (int c = c0; c < c1; ++c) T = std::min(T, c - static_cast<int>(column_height(c)));
      packed += static_cast<double>(c1 - T) * (c1 - c0);
    }
    if (packed <= 3.0 * (static_cast<double>(profile_size) + neq)) return w;
  }
  return 0;
}

void ZKSkyLineMatrix::factorise_by_panels(int W, int forced_threads) {
  drop_pending_factors();
  const int neq = number_of_dofs;
  if (W < kChunk || W % kChunk != 0) return factorise_by_columns();
  // The partition depends on the matrix alone, so the factors do not depend on the threads.
  const int chunk =
      W % kWideChunk == 0 && static_cast<double>(profile_size) >= kWideChunkHeight * neq ? kWideChunk : kChunk;
  const bool unsymmetric = symmetry == 0;
  const int sides = unsymmetric ? 2 : 1;
  // Side 0 the upper triangle by columns, side 1 the lower one by rows (the same array
  // when symmetric); other(s) is the side whose factor solves side s.
  double* P[2] = {zk_one_based(upper_profile.GetData()), zk_one_based(lower_profile_ptr->GetData())};
  auto other = [&](int s) { return unsymmetric ? 1 - s : 0; };
  double* D = zk_one_based(diagonal.GetData());
  auto height = [&](int j) { return static_cast<int>(column_height(j)); };
  auto top = [&](int j) { return j - height(j); };
  // Position of entry (k, j), k < j, in the profile.
  auto at = [&](int k, int j) { return column_address(j) - static_cast<unsigned long long>(j - k) + 1; };
  // Finished panels stay packed while a later column reaches their rows: a window that
  // slides with the profile. min_top[c] = the topmost row of the columns c .. neq.
  struct Packed {
    int c0, c1, T;
    size_t ld;
    std::vector<double> data[2];  // rows T .. c1-1 of columns c0 .. c1-1, the factor above the diagonal
  };
  std::vector<Packed> window;
  std::vector<std::vector<double>> spare;
  std::vector<int> min_top(neq + 2, neq + 1);
  for (int c = neq; c >= 1; --c) min_top[c] = std::min(min_top[c + 1], top(c));
  ZKSkyLineSerialBlas serial_blas;
  std::unique_ptr<ZKSkyLineTeam> team;
  // The team is started for each factorisation: only where its panels' tasks add up to
  // far more than starting and waking it costs, else one thread is faster. The processor
  // count is asked (a look at the system's run queue) only then.
  auto threaded_work = [&] {
    double work = 0;
    for (int c0 = 1; c0 <= neq; c0 += W) {
      const int c1 = std::min(neq + 1, c0 + W), mp = c1 - c0;
      int T = c0;
      for (int c = c0; c < c1; ++c) T = std::min(T, top(c));
      const double ma = c0 - T, task = ma * ma * chunk * sides;
      if (mp > chunk && task >= kTaskWork) work += task * ((mp + chunk - 1) / chunk);
    }
    return work;
  };
  const int threads = zk_solver_threads(forced_threads, [&](int engine) {
    return threaded_work() < kFactorisationWork ? 1 : ZKSkyLineTeam::usable_threads(engine);
  });
  std::vector<double> Ub[2], S[2];
  // One line per flag: a chunk's flag is written while other threads spin on the others.
  struct alignas(64) Flag {
    std::atomic<int> v{0};
    void store(int x, std::memory_order o) { v.store(x, o); }
    int load(std::memory_order o) const { return v.load(o); }
  };
  std::unique_ptr<Flag[]> above_done(new Flag[(W + chunk - 1) / chunk]);

  // A panel and its packed buffers. The forward solution of its rows above goes in two
  // parts: with the stored panels before the one just before it (early: while that
  // panel is factorised inside, the other threads already do this), then with that one.
  struct Panel {
    int c0 = 0, c1 = 0, mp = 0, chunks = 0, T = 0, ma = 0;
    size_t ld = 0, first = 0, early_end = 0;  // window[first .. early_end) in the early part
    bool threaded = false;
    std::vector<int> chunk_top;
    std::vector<double> G[2], unreduced, zero_sum;
  };
  auto prepare = [&](Panel& p, int c0) {
    p.c0 = c0;
    p.c1 = std::min(neq + 1, c0 + W);
    p.mp = p.c1 - c0;
    p.chunks = (p.mp + chunk - 1) / chunk;
    size_t gone = 0;
    for (; gone < window.size() && window[gone].c1 <= min_top[c0]; ++gone)
      for (int s = 0; s < sides; ++s) spare.push_back(std::move(window[gone].data[s]));
    window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(gone));
    p.T = c0;
    for (int c = c0; c < p.c1; ++c) p.T = std::min(p.T, top(c));
    p.ma = c0 - p.T;
    p.ld = static_cast<size_t>(p.ma) + p.mp;
    p.unreduced.resize(p.mp);
    p.zero_sum.resize(p.mp);
    for (int j = 0; j < p.mp; ++j) {
      const int c = c0 + j;
      p.unreduced[j] = D[c];
      p.zero_sum[j] =
          height(c) >= 2 && std::fabs(D[c]) <= ZK_GM_TINY ? dasum(height(c) - 1, P[0] + at(top(c), c), 1) : 0.0;
    }
    p.chunk_top.assign(p.chunks, c0);
    for (int j = 0; j < p.mp; ++j)
      p.chunk_top[j / chunk] = std::min(p.chunk_top[j / chunk], std::max(top(c0 + j), p.T));
    for (int s = 0; s < sides; ++s) {
      if (p.G[s].empty() && !spare.empty()) p.G[s] = std::move(spare.back()), spare.pop_back();
      if (p.G[s].size() < p.ld * p.mp) p.G[s].resize(p.ld * p.mp);
    }
    p.first = 0;
    while (p.first < window.size() && window[p.first].c1 <= p.T) ++p.first;
    p.early_end = std::max(p.first, window.size());
    p.threaded = threads > 1 && p.chunks > 1 && static_cast<double>(p.ma) * p.ma * chunk * sides >= kTaskWork;
    if (p.threaded && !team) team = std::make_unique<ZKSkyLineTeam>(threads);
  };
  // The forward solution of chunk k with the stored panels window[b0 .. b1).
  auto solve_with = [&](Panel& p, int k, size_t b0, size_t b1) {
    const int j0 = k * chunk, q = std::min(chunk, p.mp - j0), tk = p.chunk_top[k];
    for (int s = 0; s < sides; ++s) {
      double* g = p.G[s].data() + static_cast<size_t>(j0) * p.ld;
      for (size_t b = b0; b < b1; ++b) {
        const Packed& pb = window[b];
        const int e = pb.c1;
        if (e <= tk) continue;
        const int s1 = std::max(std::max(pb.c0, p.T), tk), k0 = std::max(tk, pb.T);
        const double* d = pb.data[other(s)].data() + static_cast<size_t>(s1 - pb.c0) * pb.ld;
        if (s1 > k0)
          gemm_tn_minus(e - s1, q, s1 - k0, d + (k0 - pb.T), pb.ld, g + (k0 - p.T), p.ld, g + (s1 - p.T), p.ld);
        trsm_unit_upper_t(e - s1, q, d + (s1 - pb.T), pb.ld, g + (s1 - p.T), p.ld);
      }
    }
  };
  // Early part: the chunk's columns packed, then the stored panels but the last.
  auto early = [&](Panel& p, int k) {
    const int j0 = k * chunk, q = std::min(chunk, p.mp - j0);
    for (int s = 0; s < sides; ++s)
      for (int j = j0; j < j0 + q; ++j) {
        const int c = p.c0 + j, t = top(c);
        double* col = p.G[s].data() + static_cast<size_t>(j) * p.ld;
        std::fill(col, col + p.ld, 0.0);
        if (c > t) std::copy(P[s] + at(t, c), P[s] + at(t, c) + (c - t), col + (t - p.T));
        col[p.ma + j] = D[c];
      }
    solve_with(p, k, p.first, p.early_end);
  };
  // Late part: the last stored panels, then D^-1 G into the profile.
  auto late = [&](Panel& p, int k) {
    const int j0 = k * chunk, q = std::min(chunk, p.mp - j0), tk = p.chunk_top[k];
    solve_with(p, k, p.early_end, window.size());
    for (int s = 0; s < sides; ++s)
      for (int j = j0; j < j0 + q; ++j) {
        const int c = p.c0 + j, t = std::max(top(c), p.T);
        const double* gc = p.G[s].data() + static_cast<size_t>(j) * p.ld;
        double* uc = Ub[s].data() + static_cast<size_t>(j) * p.ma;
        const int i0 = std::min(tk, p.c0) - p.T;
        std::fill(uc, uc + i0, 0.0);
        for (int i = i0; i < p.ma; ++i) uc[i] = D[p.T + i] * gc[i];
        if (p.c0 > t) std::copy(uc + (t - p.T), uc + p.ma, P[s] + at(t, c));
      }
  };
  // Panel rows and diagonal: minus (D^-1 G)^T G of the rows above, with the other
  // side's D^-1 G; then the chunk's rows above hold D^-1 G, the stored form.
  auto panel_rows = [&](Panel& p, int k) {
    const int j0 = k * chunk, q = std::min(chunk, p.mp - j0), tk = std::min(p.chunk_top[k], p.c0);
    const size_t ld = p.ld;
    for (int s = 0; s < sides; ++s)
      gemm_tn_minus(j0 + q, q, p.c0 - tk, Ub[other(s)].data() + (tk - p.T), static_cast<size_t>(p.ma),
                    p.G[s].data() + (tk - p.T) + static_cast<size_t>(j0) * ld, ld,
                    p.G[s].data() + p.ma + static_cast<size_t>(j0) * ld, ld);
    for (int s = 0; s < sides; ++s)
      for (int j = j0; j < j0 + q; ++j)
        std::copy(Ub[s].data() + static_cast<size_t>(j) * p.ma, Ub[s].data() + static_cast<size_t>(j + 1) * p.ma,
                  p.G[s].data() + static_cast<size_t>(j) * ld);
  };
  // Inside the panel, by sub-blocks of the chunk width, on the thread of the call.
  auto inside = [&](Panel& p) {
    const int c0 = p.c0, mp = p.mp;
    const size_t ld = p.ld;
    // Entry (i, j) of side s at Wp[s][i + j * ld], i, j panel indices.
    double* Wp[2] = {p.G[0].data() + p.ma, p.G[sides - 1].data() + p.ma};
    for (int s = 0; s < sides; ++s)
      if (S[s].size() < static_cast<size_t>(mp) * chunk) S[s].resize(static_cast<size_t>(mp) * chunk);
    for (int k = 0; k < p.chunks; ++k) {
      const int j0 = k * chunk, q = std::min(chunk, mp - j0);
      if (j0 > 0) {
        for (int s = 0; s < sides; ++s) {
          double* w = Wp[s] + static_cast<size_t>(j0) * ld;
          trsm_unit_upper_t(j0, q, Wp[other(s)], ld, w, ld);
          for (int j = 0; j < q; ++j)
            for (int i = 0; i < j0; ++i) S[s][i + static_cast<size_t>(j) * j0] = D[c0 + i] * w[i + j * ld];
        }
        for (int s = 0; s < sides; ++s) {
          double* w = Wp[s] + static_cast<size_t>(j0) * ld;
          gemm_tn_minus(q, q, j0, S[other(s)].data(), static_cast<size_t>(j0), w, ld, w + j0, ld);
        }
        for (int s = 0; s < sides; ++s) {
          double* w = Wp[s] + static_cast<size_t>(j0) * ld;
          for (int j = 0; j < q; ++j)
            for (int i = 0; i < j0; ++i) w[i + j * ld] = S[s][i + static_cast<size_t>(j) * j0];
        }
      }
      for (int j = j0; j < j0 + q; ++j) {
        const int c = c0 + j, hc = height(c);
        double* cu = Wp[0] + static_cast<size_t>(j) * ld;
        double* cl = Wp[sides - 1] + static_cast<size_t>(j) * ld;
        double d = cu[j];
        if (hc >= 1) {
          for (int i = j0 + 1; i < j; ++i) {
            const double* iu = Wp[0] + static_cast<size_t>(i) * ld;
            const double* il = Wp[sides - 1] + static_cast<size_t>(i) * ld;
            double sum = 0.0;
            for (int r = j0; r < i; ++r) sum += il[r] * cu[r];
            cu[i] -= sum;
            if (unsymmetric) {
              sum = 0.0;
              for (int r = j0; r < i; ++r) sum += iu[r] * cl[r];
              cl[i] -= sum;
            }
          }
          for (int i = j0; i < j; ++i) {
            const double x = D[c0 + i] * cu[i];
            d -= x * cl[i];
            cu[i] = x;
          }
          if (unsymmetric)
            for (int i = j0; i < j; ++i) cl[i] *= D[c0 + i];
          zk_skyline_check_pivot(c, p.unreduced[j], d, p.zero_sum[j], static_cast<unsigned long long>(hc));
        } else {
          d = p.unreduced[j];
        }
        D[c] = std::fabs(d) > ZK_GM_TINY ? 1.0 / d : d;
        const int t = std::max(top(c), c0);
        if (c > t)
          for (int s = 0; s < sides; ++s) {
            const double* col = Wp[s] + static_cast<size_t>(j) * ld;
            std::copy(col + (t - c0), col + j, P[s] + at(t, c));
          }
        report_location(5, c - 1);
      }
    }
  };

  Panel cur, next;
  prepare(cur, 1);
  for (int k = 0; k < cur.chunks; ++k) early(cur, k);
  for (;;) {
    Panel& p = cur;
    for (int s = 0; s < sides; ++s)
      if (Ub[s].size() < static_cast<size_t>(p.ma) * p.mp) Ub[s].resize(static_cast<size_t>(p.ma) * p.mp);
    if (p.threaded) {
      // One run: the tasks are taken in order, so a chunk's panel rows wait only for
      // rows above that running threads already hold.
      for (int k = 0; k < p.chunks; ++k) above_done[k].store(0, std::memory_order_relaxed);
      team->run(2 * p.chunks, [&](int t) {
        if (t < p.chunks) {
          late(p, t);
          above_done[t].store(1, std::memory_order_release);
          return;
        }
        const int k = t - p.chunks;
        for (int i = 0, spins = 0; i <= k; ++i)
          while (above_done[i].load(std::memory_order_acquire) == 0)
            if (++spins < 4000)
              _mm_pause();
            else
              std::this_thread::yield();  // its thread may be preempted
        panel_rows(p, k);
      });
    } else {
      for (int k = 0; k < p.chunks; ++k) late(p, k);
      for (int k = 0; k < p.chunks; ++k) panel_rows(p, k);
    }
    // The next panel's early part runs on the other threads while this one is
    // factorised inside; it reads nothing this panel writes.
    const bool more = p.c1 <= neq;
    const std::function<void(int)> next_early = [&](int k) { early(next, k); };
    // A pivot message that throws leaves after the other threads are done.
    struct Waiting {
      ZKSkyLineTeam* team = nullptr;
      ~Waiting() {
        if (team != nullptr) try {
            team->wait();
          } catch (...) {
          }
      }
    } waiting;
    if (more) {
      prepare(next, p.c1);
      if (next.threaded)
        team->start(next.chunks, next_early), waiting.team = team.get();
      else
        for (int k = 0; k < next.chunks; ++k) early(next, k);
    }
    inside(p);
    if (waiting.team != nullptr) waiting.team = nullptr, team->wait();
    if (more && min_top[p.c1] < p.c1) {
      window.push_back(Packed{p.c0, p.c1, p.T, p.ld, {}});
      for (int s = 0; s < sides; ++s) window.back().data[s] = std::move(p.G[s]);
    }
    if (!more) break;
    std::swap(cur, next);
  }
}
