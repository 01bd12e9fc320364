// The complete block L D L^T and L L^T by supernodes: consecutive block columns of the
// factor with one structure below them (and, where few zeros are added, a column with its
// parent) form dense panels. A panel holds the rows of the upper factor U (A = U^T U, or
// U^T D U with a unit U) for its own columns, by columns, so that the blocks of one block
// row lie in one run of panel columns. Each panel takes the updates of the panels below
// it in the elimination tree, in ascending order, through dsyrk and dgemm (left-looking),
// and factorises in row blocks (dtrsm, dgemm). Pivots are those of the dense block
// kernels. The factor goes back into the block rows as the kernel by block rows leaves it,
// so the cells and the solves read it unchanged.
#include <cblas.h>
#include <lapacke.h>

#include <omp.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "DirectSolver/DSSolver.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"

namespace {

// The block columns below the diagonal of every factor column J (the rows I > J whose
// structure holds J), ascending: the counts and the first (the parent) of every column,
// the rows of those filled.
struct ColumnStructure {
  std::vector<size_t> start;
  std::vector<int> parent;  // -1 without rows
  std::unique_ptr<int[]> rows;
  int count(int J) const { return static_cast<int>(start[static_cast<size_t>(J) + 1] - start[static_cast<size_t>(J)]); }
  const int* begin(int J) const { return rows.get() + start[static_cast<size_t>(J)]; }
};

ColumnStructure column_counts(const std::vector<std::vector<int>>& structure) {
  const size_t n = structure.size();
  ColumnStructure c;
  c.start.assign(n + 1, 0);
  c.parent.assign(n, -1);
  for (size_t I = 0; I < n; ++I)
    for (int J : structure[I]) {
      if (c.start[static_cast<size_t>(J) + 1]++ == 0) c.parent[static_cast<size_t>(J)] = static_cast<int>(I);
    }
  for (size_t J = 0; J < n; ++J) c.start[J + 1] += c.start[J];
  c.rows.reset(new int[std::max<size_t>(c.start[n], 1)]);
  return c;
}

// The rows of the columns `wanted` marks (all without it); the others' stay untouched.
void fill_rows(ColumnStructure& c, const std::vector<std::vector<int>>& structure, const std::vector<char>* wanted) {
  const size_t n = structure.size();
  std::vector<size_t> next(c.start.begin(), c.start.end() - 1);
  for (size_t I = 0; I < n; ++I)
    for (int J : structure[I])
      if (wanted == nullptr || (*wanted)[static_cast<size_t>(J)] != 0)
        c.rows[next[static_cast<size_t>(J)]++] = static_cast<int>(I);
}

// Whether the structure holds its own fill: below its first row (the parent) a column's
// rows are rows of the parent's column. A structure without fill (the incomplete
// factorisations) is not.
bool holds_fill(const ColumnStructure& cs, int blocks) {
  for (int J = 0; J < blocks; ++J) {
    if (cs.count(J) < 2) continue;
    const int* r = cs.begin(J);
    const int parent = r[0];
    const int* p = cs.begin(parent);
    const int* end = p + cs.count(parent);
    for (int k = 1; k < cs.count(J); ++k) {
      p = std::lower_bound(p, end, r[k]);
      if (p == end || *p != r[k]) return false;
    }
  }
  return true;
}

// Zeros a merge may add, as a share of the merged panel, by its width in equations.
bool merge_pays(long width, long zeros, long panel) {
  if (width <= 4) return true;
  const double share = static_cast<double>(zeros) / static_cast<double>(std::max(panel, 1L));
  if (width <= 16) return share < 0.8;
  if (width <= 48) return share < 0.1;
  return share < 0.05;
}

struct Supernodes {
  std::vector<int> first;  // first block column of each, then the end
  std::vector<int> of;     // the supernode of each block column
  std::vector<size_t> pattern_start;
  std::vector<int> pattern;  // block rows of each panel: its own columns, then those below
  std::vector<size_t> panel_offset;
  std::vector<std::vector<int>> updates;  // the supernodes that update each, ascending
  int width(int s) const { return first[static_cast<size_t>(s) + 1] - first[static_cast<size_t>(s)]; }
  int height(int s) const {
    return static_cast<int>(pattern_start[static_cast<size_t>(s) + 1] - pattern_start[static_cast<size_t>(s)]);
  }
  const int* rows(int s) const { return pattern.data() + pattern_start[static_cast<size_t>(s)]; }
  int count() const { return static_cast<int>(first.size()) - 1; }
};

Supernodes find_supernodes(ColumnStructure& cs, const std::vector<std::vector<int>>& structure, int blocks, int bs) {
  Supernodes sn;
  // Fundamental supernodes: J + 1 continues J when J's structure is J + 1 and J + 1's.
  std::vector<int> fundamental{0};
  for (int J = 0; J + 1 < blocks; ++J) {
    const bool chain = cs.parent[static_cast<size_t>(J)] == J + 1 && cs.count(J) == cs.count(J + 1) + 1;
    if (!chain) fundamental.push_back(J + 1);
  }
  if (blocks > 0) fundamental.push_back(blocks);
  // A supernode joins the next one when its last column's parent starts that one: the
  // merged panel holds both and the structure below the next.
  const auto nonzeros = [&](int a, int b) {
    long s = 0;
    for (int J = a; J < b; ++J) s += 1 + cs.count(J);
    return s;
  };
  sn.first.push_back(0);
  long group_nonzeros = 0;
  for (size_t f = 0; f + 1 < fundamental.size(); ++f) {
    const int a = fundamental[f], b = fundamental[f + 1];
    const long own = nonzeros(a, b);
    const int start = sn.first.back();
    if (a > start) {
      const int last = a - 1;
      const bool parent = cs.parent[static_cast<size_t>(last)] == a;
      const long n = b - start, m = cs.count(b - 1);
      const long panel = n * (n + 1) / 2 + n * m;
      if (parent && merge_pays(n * bs, panel - group_nonzeros - own, panel)) {
        group_nonzeros += own;
        continue;
      }
      sn.first.push_back(a);
    }
    group_nonzeros = own;
  }
  if (blocks > 0) sn.first.push_back(blocks);
  const int count = sn.count();
  // The panels' patterns: the rows of their last columns.
  std::vector<char> last(static_cast<size_t>(blocks), 0);
  for (int s = 0; s < count; ++s) last[static_cast<size_t>(sn.first[static_cast<size_t>(s) + 1] - 1)] = 1;
  fill_rows(cs, structure, &last);
  sn.of.resize(static_cast<size_t>(blocks));
  sn.pattern_start.assign(1, 0);
  sn.panel_offset.assign(1, 0);
  for (int s = 0; s < count; ++s) {
    const int a = sn.first[static_cast<size_t>(s)], b = sn.first[static_cast<size_t>(s) + 1];
    for (int J = a; J < b; ++J) {
      sn.of[static_cast<size_t>(J)] = s;
      sn.pattern.push_back(J);
    }
    sn.pattern.insert(sn.pattern.end(), cs.begin(b - 1), cs.begin(b - 1) + cs.count(b - 1));
    sn.pattern_start.push_back(sn.pattern.size());
    const size_t m = static_cast<size_t>(sn.height(s)) * bs, n = static_cast<size_t>(b - a) * bs;
    sn.panel_offset.push_back(sn.panel_offset.back() + m * n);
  }
  sn.updates.resize(static_cast<size_t>(count));
  for (int d = 0; d < count; ++d) {
    int last = -1;
    for (int q = sn.width(d); q < sn.height(d); ++q) {
      const int t = sn.of[static_cast<size_t>(sn.rows(d)[q])];
      if (t != last) sn.updates[static_cast<size_t>(t)].push_back(d);
      last = t;
    }
  }
  return sn;
}

// The panels' memory, asked for in huge pages where the system gives them (the first
// touch of a few hundred megabytes then costs few page faults) and touched at once, so
// that the factorisations that follow find it in place.
class PanelMemory {
 public:
  explicit PanelMemory(size_t count) {
#if defined(__linux__)
    constexpr size_t huge = size_t{1} << 21;
    bytes = std::max<size_t>(count, 1) * sizeof(double) + huge;
    base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + huge - 1) & ~(huge - 1);
    madvise(reinterpret_cast<void*>(aligned), bytes - (aligned - reinterpret_cast<uintptr_t>(base)), MADV_HUGEPAGE);
    values = reinterpret_cast<double*>(aligned);
    std::fill(values, values + std::max<size_t>(count, 1), 0.0);
#else
    owned.reset(new double[std::max<size_t>(count, 1)]());
    values = owned.get();
#endif
  }
  ~PanelMemory() {
#if defined(__linux__)
    munmap(base, bytes);
#endif
  }
  PanelMemory(const PanelMemory&) = delete;
  PanelMemory& operator=(const PanelMemory&) = delete;
  double* data() const { return values; }

 private:
  double* values = nullptr;
#if defined(__linux__)
  void* base = nullptr;
  size_t bytes = 0;
#else
  std::unique_ptr<double[]> owned;
#endif
};

// The block rows' storage as the panels see it.
struct BlockRows {
  const std::vector<std::vector<int>>& structure;
  double* values;
  const std::vector<size_t>& offsets;
  int bs, area;
  double* diagonal(int I) const { return values + static_cast<size_t>(I) * area; }
  // The index in row I of its first block at a column >= f.
  int first_at_or_after(int I, int f) const {
    const std::vector<int>& row = structure[static_cast<size_t>(I)];
    return static_cast<int>(std::lower_bound(row.begin(), row.end(), f) - row.begin());
  }
  double* block(int I, int k) const { return values + offsets[static_cast<size_t>(I)] + static_cast<size_t>(k) * area; }
};

// Consecutive rows of an update product and of the panel they go to.
struct Run {
  int from, to, length;
};

// Every thread its own: the place of each block row in the panel being factorised, the
// update product, scaled rows, the runs of an update.
struct Scratch {
  std::vector<int> place;
  std::vector<double> product, scaled;
  std::vector<Run> runs;
};

// What the pivots of a panel are tested against: the tracer's threshold and replacement,
// and the scales of the panel's rows; the pivot the reduction left goes to `left` where it
// is replaced.
struct PanelPivots {
  const MathTracer& limits;
  const double* scales;
  double* left;
};

// Room for `count` values that are written before they are read: the vector never
// shrinks, so it is not cleared again on every panel.
void grow(std::vector<double>& v, size_t count) {
  if (v.size() < count) v.resize(count);
}

// Panel t (N x M, column q bs + c the dof c of pattern row q, zeros before) from the
// matrix: the upper blocks as they stand, the diagonal blocks' upper triangles.
void assemble_panel(const BlockRows& rows, const Supernodes& sn, int t, double* P, std::vector<int>& place) {
  const int bs = rows.bs, f = sn.first[static_cast<size_t>(t)], n = sn.width(t), m = sn.height(t);
  const size_t N = static_cast<size_t>(n) * bs;
  const int* pattern = sn.rows(t);
  for (int q = 0; q < m; ++q) {
    const int I = pattern[q];
    place[static_cast<size_t>(I)] = q;
    double* column = P + static_cast<size_t>(q) * bs * N;
    const std::vector<int>& structure = rows.structure[static_cast<size_t>(I)];
    int k = rows.first_at_or_after(I, f);
    if (bs == 1) {
      // Blocks of one: a gather.
      const double* X = rows.block(I, 0);
      const int end = static_cast<int>(structure.size());
      for (; k < end && structure[static_cast<size_t>(k)] < f + n; ++k)
        column[structure[static_cast<size_t>(k)] - f] = X[k];
    }
    for (; k < static_cast<int>(structure.size()); ++k) {
      const int J = structure[static_cast<size_t>(k)];
      if (J >= f + n) break;
      const double* X = rows.block(I, k);
      double* to = column + static_cast<size_t>(J - f) * bs;
      for (int c = 0; c < bs; ++c)
        for (int r = 0; r < bs; ++r) to[c * N + r] = X[r + c * bs];
    }
    if (q >= n) continue;
    const double* D = rows.diagonal(I);
    for (int c = 0; c < bs; ++c)
      for (int r = 0; r <= c; ++r) column[c * N + static_cast<size_t>(q) * bs + r] = D[r + c * bs];
  }
}

// Panel t -= the share of the finished panel s: U_s(:, a)^T D_s U_s(:, b) for the pattern
// rows a of s within t's columns and b from a on. Returns the block multiplications.
long apply_update(const Supernodes& sn, int s, int t, const double* Us, const double* ds, bool cholesky, int bs,
                  double* P, const std::vector<int>& place, Scratch& w) {
  const int* rows = sn.rows(s);
  const int hs = sn.height(s), ws = sn.width(s), Ns = ws * bs;
  const int f = sn.first[static_cast<size_t>(t)], N = sn.width(t) * bs;
  const int q0 = static_cast<int>(std::lower_bound(rows + ws, rows + hs, f) - rows);
  const int q1 = static_cast<int>(std::lower_bound(rows + q0, rows + hs, f + sn.width(t)) - rows);
  const int K = (q1 - q0) * bs, R = (hs - q0) * bs;
  const double* A = Us + static_cast<size_t>(q0) * bs * Ns;  // Ns x R
  grow(w.product, static_cast<size_t>(K) * R);
  double* C = w.product.data();
  if (cholesky) {
    cblas_dsyrk(CblasColMajor, CblasUpper, CblasTrans, K, Ns, 1.0, A, Ns, 0.0, C, K);
    if (R > K)
      cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, K, R - K, Ns, 1.0, A, Ns, A + static_cast<size_t>(K) * Ns,
                  Ns, 0.0, C + static_cast<size_t>(K) * K, K);
  } else {
    // D_s U_s(:, a), the rows scaled by the pivots.
    grow(w.scaled, static_cast<size_t>(Ns) * K);
    for (int c = 0; c < K; ++c)
      for (int r = 0; r < Ns; ++r)
        w.scaled[r + static_cast<size_t>(c) * Ns] = A[r + static_cast<size_t>(c) * Ns] * ds[r];
    cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, K, R, Ns, 1.0, w.scaled.data(), Ns, A, Ns, 0.0, C, K);
  }
  // C (K x R) into the panel: row kb bs + r to panel row (rows[q0 + kb] - f) bs + r, column
  // ib bs + c to panel column place[rows[q0 + ib]] bs + c; in t's own columns only the
  // upper triangle. The rows go over in runs of consecutive block rows.
  w.runs.clear();
  for (int kb = 0; kb < q1 - q0; ++kb) {
    if (kb > 0 && rows[q0 + kb] == rows[q0 + kb - 1] + 1) {
      w.runs.back().length += bs;
      continue;
    }
    w.runs.push_back({kb * bs, (rows[q0 + kb] - f) * bs, bs});
  }
  for (int ib = 0; ib < hs - q0; ++ib) {
    const size_t target = static_cast<size_t>(place[static_cast<size_t>(rows[q0 + ib])]) * bs;
    for (int c = 0; c < bs; ++c) {
      const int j = ib * bs + c;
      const int height = j < K ? j + 1 : K;
      const double* from = C + static_cast<size_t>(j) * K;
      double* to = P + (target + c) * N;
      for (const Run& run : w.runs) {
        if (run.from >= height) break;
        const int length = std::min(run.length, height - run.from);
        const double* x = from + run.from;
        double* y = to + run.to;
        for (int i = 0; i < length; ++i) y[i] -= x[i];
      }
    }
  }
  return static_cast<long>(R / bs) * (K / bs) * ws;
}

// The pivots of the square's rows [k0, k0 + kb), dense and unblocked; the panel's rows
// have their scales, and a replaced pivot is noted. Returns the pivots replaced.
int factorize_pivot_rows(double* P, int N, int k0, int kb, bool cholesky, double* d, const PanelPivots& pivots,
                         MathTracer& messages) {
  int replaced = 0;
  const auto at = [&](int r, int c) -> double& { return P[r + static_cast<size_t>(c) * N]; };
  for (int j = k0; j < k0 + kb; ++j) {
    double p = at(j, j);
    if (cholesky) {
      if (p > 0.0 && !zk_zero_against_scale(p, pivots.scales[j])) {
        p = std::sqrt(p);
      } else {
#pragma omp critical(zk_supernodal_pivot)
        messages.print_text("Matrix is not positive definite.");
        pivots.left[j] = p;
        p = 1.0;
        ++replaced;
      }
      at(j, j) = p;
    } else {
      if (std::fabs(p) <= pivots.limits.pivot_threshold || zk_zero_against_scale(p, pivots.scales[j])) {
        ++replaced;
        pivots.left[j] = p;
        p = pivots.limits.pivot_replacement;
      }
      d[j] = p;
      at(j, j) = 1.0;
    }
    // Row j of U; the rows below take U(j, i) U(j, c) (times the pivot for L D L^T).
    for (int c = j + 1; c < k0 + kb; ++c) {
      const double v = at(j, c);
      at(j, c) = v / p;
      const double weight = cholesky ? v / p : v;
      for (int i = j + 1; i <= c; ++i) at(i, c) -= at(j, i) * weight;
    }
  }
  return replaced;
}

// The panel (N x M) factorised in row blocks: the pivot rows, the rest of their rows by
// dtrsm, the rows below by dgemm (in the square its upper triangle only). Returns the
// pivots replaced.
int factorize_panel(double* P, int N, int M, bool cholesky, double* d, const PanelPivots& pivots,
                    MathTracer& messages, Scratch& w) {
  constexpr int height = 96, chunk = 256;
  if (cholesky && N > height) {
    // The library's Cholesky of the square and one solve for the rest; on a pivot that is
    // not positive, or zero against its row's scale, the square is restored and goes the
    // way below, which replaces it.
    const size_t square = static_cast<size_t>(N) * N;
    w.scaled.assign(P, P + square);
    bool positive = LAPACKE_dpotrf_work(LAPACK_COL_MAJOR, 'U', N, P, N) == 0;
    for (int j = 0; positive && j < N; ++j) {
      const double u = P[j + static_cast<size_t>(j) * N];
      positive = !zk_zero_against_scale(u * u, pivots.scales[j]);
    }
    if (positive) {
      if (M > N)
        cblas_dtrsm(CblasColMajor, CblasLeft, CblasUpper, CblasTrans, CblasNonUnit, N, M - N, 1.0, P, N, P + square, N);
      return 0;
    }
    std::copy(w.scaled.begin(), w.scaled.end(), P);
  }
  int replaced = 0;
  for (int k0 = 0; k0 < N; k0 += height) {
    const int kb = std::min(height, N - k0), start = k0 + kb;
    replaced += factorize_pivot_rows(P, N, k0, kb, cholesky, d, pivots, messages);
    if (start == M) continue;
    double* S = P + k0 + static_cast<size_t>(k0) * N;
    double* B = P + k0 + static_cast<size_t>(start) * N;  // kb x (M - start)
    cblas_dtrsm(CblasColMajor, CblasLeft, CblasUpper, CblasTrans, cholesky ? CblasNonUnit : CblasUnit, kb, M - start,
                1.0, S, N, B, N);
    // L D L^T: B holds D U; the rows below take U^T (D U) and B becomes U.
    const double* W = B;
    int ldw = N;
    if (!cholesky) {
      grow(w.scaled, static_cast<size_t>(kb) * (M - start));
      for (int c = 0; c < M - start; ++c) {
        double* Bc = B + static_cast<size_t>(c) * N;
        for (int r = 0; r < kb; ++r) {
          w.scaled[r + static_cast<size_t>(c) * kb] = Bc[r];
          Bc[r] /= d[k0 + r];
        }
      }
      W = w.scaled.data();
      ldw = kb;
    }
    // Beyond the square the rows are whole: one product.
    for (int c0 = start, c1; c0 < M; c0 = c1) {
      c1 = c0 >= N ? M : std::min(c0 + chunk, M);
      const int rows = std::min(c1, N) - start;
      if (rows <= 0) break;
      cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, rows, c1 - c0, kb, -1.0, B, N,
                  W + static_cast<size_t>(c0 - start) * ldw, ldw, 1.0, P + start + static_cast<size_t>(c0) * N, N);
    }
  }
  return replaced;
}

// Panel t back into the block rows: L L^T diagonal blocks hold the factor U^T below and its
// diagonal in row 0, the others U(J, I); L D L^T diagonal blocks hold the unit U above and
// the reciprocal pivots, the others V_J^-1 U(J, I) with V_J the unit factor of block J.
void store_panel(const BlockRows& rows, const Supernodes& sn, int t, const double* P, const double* d,
                 bool cholesky) {
  const int bs = rows.bs, f = sn.first[static_cast<size_t>(t)], n = sn.width(t), m = sn.height(t);
  const size_t N = static_cast<size_t>(n) * bs;
  const int* pattern = sn.rows(t);
  const auto at = [&](size_t r, size_t c) { return P[r + c * N]; };
  for (int jb = 0; jb < n; ++jb) {
    double* D = rows.diagonal(f + jb);
    const size_t o = static_cast<size_t>(jb) * bs;
    for (int c = 0; c < bs; ++c) {
      if (cholesky) {
        D[c * bs] = at(o + c, o + c);
        for (int r = c + 1; r < bs; ++r) D[r + c * bs] = at(o + c, o + r);
      } else {
        D[c + c * bs] = 1.0 / d[o + c];
        for (int r = c + 1; r < bs; ++r) D[c + r * bs] = at(o + c, o + r);
      }
    }
  }
  for (int q = 0; q < m; ++q) {
    const int I = pattern[q];
    const double* column = P + static_cast<size_t>(q) * bs * N;
    const std::vector<int>& structure = rows.structure[static_cast<size_t>(I)];
    int k = rows.first_at_or_after(I, f);
    if (bs == 1) {
      // Blocks of one: a scatter (no unit factor within them).
      double* X = rows.block(I, 0);
      const int end = static_cast<int>(structure.size());
      for (; k < end && structure[static_cast<size_t>(k)] < f + n; ++k)
        X[k] = column[structure[static_cast<size_t>(k)] - f];
    }
    for (; k < static_cast<int>(structure.size()); ++k) {
      const int J = structure[static_cast<size_t>(k)];
      if (J >= f + n) break;
      double* X = rows.block(I, k);
      const double* V = rows.diagonal(J);
      const double* from = column + static_cast<size_t>(J - f) * bs;
      for (int c = 0; c < bs; ++c) {
        double* x = X + c * bs;
        for (int r = 0; r < bs; ++r) x[r] = from[c * N + r];
        if (cholesky) continue;
        for (int r = bs - 2; r >= 0; --r)
          for (int l = r + 1; l < bs; ++l) x[r] -= V[r + l * bs] * x[l];
      }
    }
  }
}

}  // namespace

struct SupernodalPlan {
  ColumnStructure columns;
  bool by_rows = false;  // a structure without its fill: the kernel by block rows
  Supernodes sn;
  std::unique_ptr<PanelMemory> panels;
};

void SparseGridMtx::prepare_supernodes() {
  if (plan != nullptr) return;
  const std::vector<std::vector<int>>& structure = ordering->structure;
  auto p = std::make_shared<SupernodalPlan>();
  p->columns = column_counts(structure);
  if (!ordering->holds_fill) {
    fill_rows(p->columns, structure, nullptr);
    p->by_rows = !holds_fill(p->columns, block_rows);
  }
  if (!p->by_rows) {
    p->sn = find_supernodes(p->columns, structure, block_rows, block_size);
    p->panels = std::make_unique<PanelMemory>(p->sn.panel_offset.back());
  }
  plan = std::move(p);
}

// Supernode by supernode in the order of the tree (children first); each panel is
// assembled, updated, factorised and stored by one thread with serial BLAS, so the sums
// do not depend on the threads.
void SparseGridMtx::factorize_supernodal(int forced_threads) {
  const std::vector<std::vector<int>>& structure = ordering->structure;
  prepare_supernodes();
  if (plan->by_rows) return factorize_by_block_rows();
  const ZKSkyLineSerialBlas serial_blas;  // factors that do not depend on the library's threads
  take_pivot_scales();
  const int bs = block_size;
  const bool cholesky = arithmetics.mode == 1;
  zk_dss_zero_pivots = 0;
  block_mults = 0;
  tracer->factored_equations = 0;
  const Supernodes& sn = plan->sn;
  const BlockRows rows{structure, values.data(), offsets, bs, area};
  const PanelMemory& panels = *plan->panels;
  std::vector<double> pivots(static_cast<size_t>(block_rows) * bs, 1.0);
  const int threads = forced_threads > 0 ? forced_threads
                      : omp_in_parallel()  ? 1
                                           : ZKSkyLineTeam::usable_threads(omp_get_max_threads());
  std::vector<Scratch> scratch(static_cast<size_t>(threads));
  long multiplications = 0;
  int pivots_replaced = 0;

  const auto factor_panel = [&](int t, Scratch& w) {
    if (w.place.empty()) w.place.assign(static_cast<size_t>(block_rows), -1);
    const int f = sn.first[static_cast<size_t>(t)], N = sn.width(t) * bs, M = sn.height(t) * bs;
    double* P = panels.data() + sn.panel_offset[static_cast<size_t>(t)];
    std::fill(P, panels.data() + sn.panel_offset[static_cast<size_t>(t) + 1], 0.0);
    assemble_panel(rows, sn, t, P, w.place);
    long mults = 0;
    for (int s : sn.updates[static_cast<size_t>(t)])
      mults += apply_update(sn, s, t, panels.data() + sn.panel_offset[static_cast<size_t>(s)],
                            pivots.data() + static_cast<size_t>(sn.first[static_cast<size_t>(s)]) * bs, cholesky, bs, P,
                            w.place, w);
    double* d = pivots.data() + static_cast<size_t>(f) * bs;
    const PanelPivots own{*tracer, pivot_scales.data() + static_cast<size_t>(f) * bs,
                          this->replaced.data() + static_cast<size_t>(f) * bs};
    const int replaced = factorize_panel(P, N, M, cholesky, d, own, arithmetics.own_tracer, w);
    store_panel(rows, sn, t, P, d, cholesky);
#pragma omp atomic
    multiplications += mults;
#pragma omp atomic
    pivots_replaced += replaced;
  };

  // The children of each supernode in the tree of the panels, and the work of each
  // subtree (multiplications of its panels, about).
  const int count = sn.count();
  std::vector<std::vector<int>> children(static_cast<size_t>(count));
  std::vector<int> roots;
  std::vector<double> work(static_cast<size_t>(count), 0.0);
  for (int s = 0; s < count; ++s) {
    const double M = static_cast<double>(sn.height(s)) * bs, N = static_cast<double>(sn.width(s)) * bs;
    work[static_cast<size_t>(s)] += N * N * M;
    if (sn.height(s) > sn.width(s)) {
      const int parent = sn.of[static_cast<size_t>(sn.rows(s)[sn.width(s)])];
      children[static_cast<size_t>(parent)].push_back(s);
      work[static_cast<size_t>(parent)] += work[static_cast<size_t>(s)];
    } else {
      roots.push_back(s);
    }
  }
  std::atomic<int> stopped{0}, done_blocks{0}, done_equations{0};
  const auto run = [&](int t) {
    if (stopped.load(std::memory_order_relaxed) != 0) return;
    factor_panel(t, scratch[static_cast<size_t>(omp_get_thread_num())]);
    done_blocks += sn.width(t);
    done_equations += sn.width(t) * bs;
    if (omp_get_thread_num() == 0) tracer->progress(0, threads > 1 ? done_blocks.load() : sn.first[static_cast<size_t>(t) + 1]);
    if (tracer->stop_request != 0) stopped = 1;
  };
  if (threads <= 1) {
    for (int t = 0; t < count && stopped == 0; ++t) run(t);
  } else {
    // Subtrees side by side, each panel after its children; a subtree too small to pay
    // for a task runs as one, in ascending order.
    constexpr double kTaskWork = 4.0e6;
    std::function<void(int)> subtree = [&](int s) {
      if (work[static_cast<size_t>(s)] < kTaskWork) {
        std::vector<int> members{s};
        for (size_t k = 0; k < members.size(); ++k)
          for (int c : children[static_cast<size_t>(members[k])]) members.push_back(c);
        std::sort(members.begin(), members.end());
        for (int t : members) run(t);
        return;
      }
      for (int c : children[static_cast<size_t>(s)]) {
#pragma omp task default(shared) firstprivate(c)
        subtree(c);
      }
#pragma omp taskwait
      run(s);
    };
#pragma omp parallel num_threads(threads)
#pragma omp single
    {
      for (int r : roots) {
#pragma omp task default(shared) firstprivate(r)
        subtree(r);
      }
#pragma omp taskwait
    }
    if (stopped == 0) tracer->progress(0, block_rows);
  }
  zk_dss_zero_pivots = pivots_replaced;
  block_mults = multiplications;
  tracer->factored_equations = done_equations.load();
}
