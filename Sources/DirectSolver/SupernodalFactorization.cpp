// The complete block L D L^T and L L^T by supernodes: consecutive block columns of the
// factor with one structure below them (and, where few zeros are added, a column with its
// parent) form dense panels. Each panel takes the updates of the panels below it in the
// elimination tree, in ascending order, through dgemm (left-looking), and factorises in
// column blocks (dtrsm, dgemm). Pivots are those of the dense block kernels. The factor
// goes back into the block rows as the kernel by block rows leaves it, so the cells and
// the solves read it unchanged.
#include <cblas.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <vector>

#include "DirectSolver/DSSolver.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"

namespace {

// The block columns below the diagonal of every factor column J (the rows I > J whose
// structure holds J), ascending.
struct ColumnStructure {
  std::vector<size_t> start;
  std::vector<int> rows;
  int count(int J) const { return static_cast<int>(start[static_cast<size_t>(J) + 1] - start[static_cast<size_t>(J)]); }
  const int* begin(int J) const { return rows.data() + start[static_cast<size_t>(J)]; }
};

ColumnStructure column_structure(const std::vector<std::vector<int>>& structure) {
  const size_t n = structure.size();
  ColumnStructure c;
  c.start.assign(n + 1, 0);
  for (const std::vector<int>& row : structure)
    for (int J : row) ++c.start[static_cast<size_t>(J) + 1];
  for (size_t J = 0; J < n; ++J) c.start[J + 1] += c.start[J];
  c.rows.resize(c.start[n]);
  std::vector<size_t> next(c.start.begin(), c.start.end() - 1);
  for (size_t I = 0; I < n; ++I)
    for (int J : structure[I]) c.rows[next[static_cast<size_t>(J)]++] = static_cast<int>(I);
  return c;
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

Supernodes find_supernodes(const ColumnStructure& cs, int blocks, int bs) {
  Supernodes sn;
  // Fundamental supernodes: J + 1 continues J when J's structure is J + 1 and J + 1's.
  std::vector<int> fundamental{0};
  for (int J = 0; J + 1 < blocks; ++J) {
    const bool chain = cs.count(J) > 0 && cs.begin(J)[0] == J + 1 && cs.count(J) == cs.count(J + 1) + 1;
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
      const bool parent = cs.count(last) > 0 && cs.begin(last)[0] == a;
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

}  // namespace

// The panels hold L (L L^T) or the unit L with the pivots apart (L D L^T) by columns, the
// rows of each panel those of its pattern, bs per block.
void SparseGridMtx::factorize_supernodal(int forced_threads) {
  const std::vector<std::vector<int>>& structure = ordering->structure;
  const ColumnStructure columns = column_structure(structure);
  if (!holds_fill(columns, block_rows)) return factorize_by_block_rows();
  const ZKSkyLineSerialBlas serial_blas;  // factors that do not depend on the library's threads
  const int bs = block_size;
  const bool cholesky = arithmetics.mode == 1;
  zk_dss_zero_pivots = 0;
  block_mults = 0;
  tracer->factored_equations = 0;
  const Supernodes sn = find_supernodes(columns, block_rows, bs);
  std::vector<double> panels(sn.panel_offset.back());
  std::vector<double> pivots(static_cast<size_t>(block_rows) * bs, 1.0);
  // Every thread its own scratch: the place of each block row in the panel being
  // factorised, the update product, scaled columns.
  struct Scratch {
    std::vector<int> place;
    std::vector<double> product, scaled, column;
  };
  const int threads = forced_threads > 0 ? forced_threads
                      : omp_in_parallel()  ? 1
                                           : ZKSkyLineTeam::usable_threads(omp_get_max_threads());
  std::vector<Scratch> scratch(static_cast<size_t>(threads));
  long multiplications = 0;
  int pivots_replaced = 0;

  // The stored block (J, I) of row I > J, or null outside the structure.
  const auto stored_block = [&](int I, int J) -> double* {
    const std::vector<int>& row = structure[static_cast<size_t>(I)];
    const auto at = std::lower_bound(row.begin(), row.end(), J);
    if (at == row.end() || *at != J) return nullptr;
    return values.data() + offsets[static_cast<size_t>(I)] + static_cast<size_t>(at - row.begin()) * area;
  };

  // Supernode t from the finished panels below it, in a fixed order: the same sums on
  // any thread.
  const auto factor_panel = [&](int t, Scratch& w) {
    std::vector<int>& place = w.place;
    std::vector<double>&product = w.product, &scaled = w.scaled, &column = w.column;
    if (place.empty()) place.assign(static_cast<size_t>(block_rows), -1);
    const int f = sn.first[static_cast<size_t>(t)], n = sn.width(t), m = sn.height(t);
    const int* pattern = sn.rows(t);
    const int N = n * bs, M = m * bs;
    double* P = panels.data() + sn.panel_offset[static_cast<size_t>(t)];
    double* d = pivots.data() + static_cast<size_t>(f) * bs;
    const auto at = [&](int row, int col) -> double& { return P[row + static_cast<size_t>(col) * M]; };

    // The matrix: diagonal blocks from their upper triangles, the others transposed.
    for (int q = 0; q < m; ++q) {
      const int I = pattern[q];
      place[static_cast<size_t>(I)] = q;
      for (int jb = 0; jb < std::min(q, n); ++jb) {
        const double* X = stored_block(I, f + jb);
        if (X == nullptr) continue;
        for (int c = 0; c < bs; ++c)
          for (int r = 0; r < bs; ++r) at(q * bs + c, jb * bs + r) = X[r + c * bs];
      }
      if (q < n) {
        const double* D = diagonal_block(I);
        for (int c = 0; c < bs; ++c)
          for (int r = c; r < bs; ++r) at(q * bs + r, q * bs + c) = D[c + r * bs];
      }
    }

    // The updates of the panels below, each L(rows >= f, :) W(rows of t, :)^T.
    for (int s : sn.updates[static_cast<size_t>(t)]) {
      const int* rows = sn.rows(s);
      const int hs = sn.height(s), ws = sn.width(s), Ms = hs * bs, Ns = ws * bs;
      const int q0 = static_cast<int>(std::lower_bound(rows + ws, rows + hs, f) - rows);
      const int q1 = static_cast<int>(std::lower_bound(rows + q0, rows + hs, f + n) - rows);
      const int K = (q1 - q0) * bs, R = (hs - q0) * bs;
      const double* L = panels.data() + sn.panel_offset[static_cast<size_t>(s)] + static_cast<size_t>(q0) * bs;
      const double* W = L;
      int ldw = Ms;
      if (!cholesky) {
        const double* ds = pivots.data() + static_cast<size_t>(sn.first[static_cast<size_t>(s)]) * bs;
        scaled.resize(static_cast<size_t>(K) * Ns);
        for (int c = 0; c < Ns; ++c)
          for (int r = 0; r < K; ++r) scaled[r + static_cast<size_t>(c) * K] = L[r + static_cast<size_t>(c) * Ms] * ds[c];
        W = scaled.data();
        ldw = K;
      }
      product.resize(static_cast<size_t>(R) * K);
      cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, R, K, Ns, 1.0, L, Ms, W, ldw, 0.0, product.data(), R);
#pragma omp atomic
      multiplications += static_cast<long>(R / bs) * (K / bs) * ws;
      for (int kb = 0; kb < q1 - q0; ++kb) {
        const int tc = rows[q0 + kb] - f;
        for (int ib = kb; ib < hs - q0; ++ib) {
          const int tr = place[static_cast<size_t>(rows[q0 + ib])];
          const double* S = product.data() + ib * bs + static_cast<size_t>(kb) * bs * R;
          for (int c = 0; c < bs; ++c)
            for (int r = 0; r < bs; ++r) at(tr * bs + r, tc * bs + c) -= S[r + static_cast<size_t>(c) * R];
        }
      }
    }

    // Column blocks: the dense pivots, the rows below by dtrsm, the columns right by dgemm.
    constexpr int width = 64;
    for (int k0 = 0; k0 < N; k0 += width) {
      const int kb = std::min(width, N - k0), below = M - k0 - kb, right = N - k0 - kb;
      double* A = &at(k0, k0);
      for (int j = 0; j < kb; ++j) {
        double p = A[j + static_cast<size_t>(j) * M];
        if (cholesky) {
          if (p > 0.0) {
            p = std::sqrt(p);
          } else {
#pragma omp critical(zk_supernodal_pivot)
            arithmetics.own_tracer.print_text("Matrix is not positive definite.");
            p = 1.0;
#pragma omp atomic
            ++pivots_replaced;
          }
          A[j + static_cast<size_t>(j) * M] = p;
        } else {
          if (std::fabs(p) <= tracer->pivot_threshold) {
#pragma omp atomic
            ++pivots_replaced;
            p = tracer->pivot_replacement;
          }
          d[k0 + j] = p;
          A[j + static_cast<size_t>(j) * M] = 1.0;
        }
        double* Lj = A + static_cast<size_t>(j) * M;
        column.resize(static_cast<size_t>(kb));
        for (int i = j + 1; i < kb; ++i) {
          column[static_cast<size_t>(i)] = cholesky ? Lj[i] / p : Lj[i];
          Lj[i] /= p;
        }
        for (int c = j + 1; c < kb; ++c) {
          const double w = column[static_cast<size_t>(c)];
          double* Ac = A + static_cast<size_t>(c) * M;
          for (int i = c; i < kb; ++i) Ac[i] -= Lj[i] * w;
        }
      }
      if (below == 0) continue;
      double* B = A + kb;
      cblas_dtrsm(CblasColMajor, CblasRight, CblasLower, CblasTrans, cholesky ? CblasNonUnit : CblasUnit, below, kb, 1.0,
                  A, M, B, M);
      // L D L^T: B holds L D; the columns right take L (L D)^T.
      const double* right_w = B;
      int ldr = M;
      if (!cholesky) {
        scaled.resize(static_cast<size_t>(std::max(right, 1)) * kb);
        for (int c = 0; c < kb; ++c) {
          double* Bc = B + static_cast<size_t>(c) * M;
          for (int r = 0; r < right; ++r) scaled[r + static_cast<size_t>(c) * right] = Bc[r];
          const double inverse = 1.0 / d[k0 + c];
          for (int r = 0; r < below; ++r) Bc[r] *= inverse;
        }
        right_w = scaled.data();
        ldr = std::max(right, 1);
      }
      if (right > 0)
        cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, below, right, kb, -1.0, B, M, right_w, ldr, 1.0,
                    &at(k0 + kb, k0 + kb), M);
    }

    // Back into the blocks: L L^T diagonal blocks hold the factor below and its diagonal
    // in row 0, the others R(J, I) = L(I, J)^T; L D L^T diagonal blocks hold the unit
    // factor V above and the reciprocal pivots, the others V^-1 L(I, J)^T.
    for (int jb = 0; jb < n; ++jb) {
      double* D = diagonal_block(f + jb);
      for (int c = 0; c < bs; ++c) {
        if (cholesky) {
          D[c * bs] = at(jb * bs + c, jb * bs + c);
          for (int r = c + 1; r < bs; ++r) D[r + c * bs] = at(jb * bs + r, jb * bs + c);
        } else {
          D[c + c * bs] = 1.0 / d[jb * bs + c];
          for (int r = c + 1; r < bs; ++r) D[c + r * bs] = at(jb * bs + r, jb * bs + c);
        }
      }
      for (int q = jb + 1; q < m; ++q) {
        double* X = stored_block(pattern[q], f + jb);
        if (X == nullptr) continue;
        for (int cc = 0; cc < bs; ++cc) {
          double* x = X + cc * bs;
          for (int rr = 0; rr < bs; ++rr) x[rr] = at(q * bs + cc, jb * bs + rr);
          if (cholesky) continue;
          for (int rr = bs - 2; rr >= 0; --rr)
            for (int k = rr + 1; k < bs; ++k) x[rr] -= D[rr + k * bs] * x[k];
        }
      }
    }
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
