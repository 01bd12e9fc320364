// The PARDISO layer and the block-sparse direct solver next to plain CHOLMOD on 3D
// finite-element matrices: a grid of
// eight-node bricks with three dofs per node (every node couples with the 26 around it),
// element matrices K_e = (8 I - 1 1^T) (x) I3 + 0.01 I (positive definite once summed).
// Timed per side: analysis with ordering, numerical factorisation, one solution (wall
// time, the fastest of the runs asked for). The layer runs as the engine calls it:
// matrix type 2 (CHOLMOD L L^T) and -2 (UMFPACK with the symmetric strategy); the block
// solver as DSS_LLT and DSS_LDLT with blocks of 3 (one node), its analysis being the
// block ordering and allocation, under its default ordering (approximate minimum degree)
// and under METIS nested dissection and COLAMD; last the former kernel by block rows
// next to the supernodal one on the METIS ordering (block matrix alone), and the
// supernodal one with the given thread count forced, however loaded the machine (the
// front takes only the threads free on it). CHOLMOD runs with one BLAS thread (as the layer holds
// itself) and with the given thread count; the ratio columns are to the one-thread run
// (factorisation, solution, total) and, last, the total to the threaded run.
//
// Usage: Bench_SparseDirectSolve [largest equation count (default 160000)] [threads
// (default 8)] [largest equation count of the block solver (default 60000)]
#include <omp.h>
#include <suitesparse/cholmod.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "DirectSolver/DSSolver.h"
#include "Platform/Pardiso.h"

extern "C" void openblas_set_num_threads(int);

namespace {

double wall_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

// Upper triangle by rows (1-based) of the brick grid with m x m x m nodes.
struct Csr {
  int n = 0;
  std::vector<int> ia, ja;
  std::vector<double> a;
};

Csr brick_grid(int m) {
  const int nodes = m * m * m;
  Csr c;
  c.n = 3 * nodes;
  auto node = [m](int i, int j, int k) { return (k * m + j) * m + i; };
  // Node-to-node coupling: 26 neighbours and itself; values summed over shared bricks.
  std::vector<std::vector<std::pair<int, double>>> rows(static_cast<size_t>(c.n));
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        const int p = node(i, j, k);
        for (int dk = -1; dk <= 1; ++dk)
          for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
              const int ii = i + di, jj = j + dj, kk = k + dk;
              if (ii < 0 || jj < 0 || kk < 0 || ii >= m || jj >= m || kk >= m) continue;
              const int q = node(ii, jj, kk);
              if (q < p) continue;
              // Bricks shared by p and q: the product of the overlaps along each axis.
              auto overlap = [m](int x, int d) { return d != 0 ? 1 : (x == 0 || x == m - 1 ? 1 : 2); };
              const int shared = overlap(i, di) * overlap(j, dj) * overlap(k, dk);
              const double v = q == p ? shared * (7.0 + 0.01) : -1.0 * shared;
              for (int d = 0; d < 3; ++d) rows[static_cast<size_t>(3 * p + d)].push_back({3 * q + d, v});
            }
      }
  c.ia.push_back(1);
  for (auto& r : rows) {
    std::sort(r.begin(), r.end());
    for (auto& [col, v] : r) {
      c.ja.push_back(col + 1);
      c.a.push_back(v);
    }
    c.ia.push_back(static_cast<int>(c.ja.size()) + 1);
  }
  return c;
}

struct Times {
  double analysis = 1e300, factor = 1e300, solve = 1e300, residual = 0;
};

double residual(const Csr& c, const std::vector<double>& x, const std::vector<double>& b) {
  std::vector<double> r(b);
  for (int i = 0; i < c.n; ++i)
    for (int p = c.ia[i] - 1; p < c.ia[i + 1] - 1; ++p) {
      const int j = c.ja[p] - 1;
      r[i] -= c.a[p] * x[j];
      if (j != i) r[j] -= c.a[p] * x[i];
    }
  double m = 0;
  for (double v : r) m = std::max(m, std::fabs(v));
  return m;
}

Times layer(const Csr& c, int mtype, int runs) {
  Times t;
  for (int run = 0; run < runs; ++run) {
    void* pt[64] = {};
    int iparm[64] = {}, maxfct = 1, mnum = 1, msglvl = 0, nrhs = 1, error = 0, n = c.n;
    iparm[5] = 1;
    iparm[9] = mtype == -2 ? 8 : 0;
    std::vector<double> b(static_cast<size_t>(n), 1.0), scratch(static_cast<size_t>(n));
    auto call = [&](int phase) {
      zk::platform::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &n, c.a.data(), c.ia.data(), c.ja.data(), nullptr,
                            &nrhs, iparm, &msglvl, b.data(), scratch.data(), &error);
      if (error != 0) std::printf("layer error %d in phase %d\n", error, phase);
    };
    double w = wall_now();
    call(11);
    t.analysis = std::min(t.analysis, wall_now() - w);
    w = wall_now();
    call(22);
    t.factor = std::min(t.factor, wall_now() - w);
    w = wall_now();
    call(33);
    t.solve = std::min(t.solve, wall_now() - w);
    t.residual = residual(c, b, std::vector<double>(static_cast<size_t>(n), 1.0));
    call(-1);
  }
  return t;
}

Times plain_cholmod(const Csr& c, int runs) {
  Times t;
  std::vector<int> p(c.ia), i(c.ja);
  for (int& v : p) --v;
  for (int& v : i) --v;
  std::vector<double> x(c.a);
  for (int run = 0; run < runs; ++run) {
    cholmod_common cc;
    cholmod_start(&cc);
    cholmod_sparse A{};
    A.nrow = A.ncol = static_cast<size_t>(c.n);
    A.nzmax = x.size();
    A.p = p.data();
    A.i = i.data();
    A.x = x.data();
    A.stype = -1;
    A.itype = CHOLMOD_INT;
    A.xtype = CHOLMOD_REAL;
    A.dtype = CHOLMOD_DOUBLE;
    A.sorted = A.packed = 1;
    double w = wall_now();
    cholmod_factor* L = cholmod_analyze(&A, &cc);
    t.analysis = std::min(t.analysis, wall_now() - w);
    w = wall_now();
    cholmod_factorize(&A, L, &cc);
    t.factor = std::min(t.factor, wall_now() - w);
    cholmod_dense* B = cholmod_ones(A.nrow, 1, CHOLMOD_REAL, &cc);
    w = wall_now();
    cholmod_dense* X = cholmod_solve(CHOLMOD_A, L, B, &cc);
    t.solve = std::min(t.solve, wall_now() - w);
    std::vector<double> xs(static_cast<double*>(X->x), static_cast<double*>(X->x) + c.n);
    t.residual = residual(c, xs, std::vector<double>(static_cast<size_t>(c.n), 1.0));
    cholmod_free_dense(&X, &cc);
    cholmod_free_dense(&B, &cc);
    cholmod_free_factor(&L, &cc);
    cholmod_finish(&cc);
  }
  return t;
}

struct QuietTracer : MathTracer {
  void print_text(const char*) override {}
};

Times block_solver(const Csr& c, int type, int code, int runs) {
  // The lower triangle by columns is the upper triangle by rows as stored.
  Times t;
  QuietTracer quiet;
  for (int run = 0; run < runs; ++run) {
    DSSolver solver(&quiet);
    solver.initialize(0, type, 0);
    solver.set_ordering(code);
    const SparseColumnMtx m{static_cast<uint32_t>(c.n), nullptr, c.ja.data(), c.ia.data(), 1, 1};
    double w = wall_now();
    solver.load_matrix(m, 3);
    solver.allocate();
    t.analysis = std::min(t.analysis, wall_now() - w);
    solver.clear_values();
    for (int i = 0; i < c.n; ++i)
      for (int p = c.ia[i] - 1; p < c.ia[i + 1] - 1; ++p) *solver.element_ptr(i, c.ja[p] - 1) += c.a[p];
    w = wall_now();
    solver.factorize();
    t.factor = std::min(t.factor, wall_now() - w);
    std::vector<double> x(static_cast<size_t>(c.n), 1.0);
    w = wall_now();
    solver.solve(x.data(), x.data());
    t.solve = std::min(t.solve, wall_now() - w);
    t.residual = residual(c, x, std::vector<double>(static_cast<size_t>(c.n), 1.0));
  }
  return t;
}

// The factorisation alone by the kernel by block rows (the former kernel) and by
// supernodes, on one ordering: analysis and solution as in block_solver.
Times block_kernel(const Csr& c, int mode, int code, bool supernodal, int threads = 1) {
  Times t;
  QuietTracer quiet;
  const SparseColumnMtx m{static_cast<uint32_t>(c.n), c.a.data(), c.ja.data(), c.ia.data(), 1, 1};
  double w = wall_now();
  const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(m, 3);
  SparseGridMtx matrix(m, 3, make_ordering(*graph, code, nullptr, quiet), &quiet, mode);
  t.analysis = wall_now() - w;
  matrix.load_values(m);
  w = wall_now();
  if (supernodal)
    matrix.factorize(threads);
  else
    matrix.factorize_by_block_rows();
  t.factor = wall_now() - w;
  std::vector<double> x(static_cast<size_t>(c.n), 1.0);
  w = wall_now();
  matrix.solve(x.data(), x.data());
  t.solve = wall_now() - w;
  t.residual = residual(c, x, std::vector<double>(static_cast<size_t>(c.n), 1.0));
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int largest = argc > 1 ? std::atoi(argv[1]) : 160000;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 8;
  const int largest_block = argc > 3 ? std::atoi(argv[3]) : 60000;
  omp_set_num_threads(threads);
  openblas_set_num_threads(threads);
  std::printf("threads %d; times in s (analysis / factorisation / solution), ratios to CHOLMOD\n", threads);
  std::printf("%8s %-14s %9s %9s %9s %9s | %7s %7s %7s %7s\n", "neq", "solver", "analysis", "factor", "solve",
              "max|r|", "fact.x1", "solve.x1", "total.x1", "total.xN");
  for (int m : {26, 38, 55}) {
    const Csr c = brick_grid(m);
    if (c.n > largest) break;
    const int runs = c.n > 200000 ? 1 : 2;
    // CHOLMOD with one BLAS thread (as the layer runs) and with the given count.
    openblas_set_num_threads(1);
    const Times ref = plain_cholmod(c, runs);
    openblas_set_num_threads(threads);
    const Times many = plain_cholmod(c, runs);
    openblas_set_num_threads(1);
    std::printf("%8d %-14s %9.3f %9.3f %9.4f %9.1e |\n", c.n, "CHOLMOD (1)", ref.analysis, ref.factor, ref.solve,
                ref.residual);
    std::printf("%8d CHOLMOD (%2d)   %9.3f %9.3f %9.4f %9.1e |\n", c.n, threads, many.analysis, many.factor, many.solve,
                many.residual);
    auto row = [&](const char* name, const Times& t) {
      const double total = t.analysis + t.factor + t.solve;
      std::printf("%8d %-14s %9.3f %9.3f %9.4f %9.1e | %7.2f %7.2f %7.2f %7.2f\n", c.n, name, t.analysis, t.factor,
                  t.solve, t.residual, t.factor / ref.factor, t.solve / ref.solve,
                  total / (ref.analysis + ref.factor + ref.solve), total / (many.analysis + many.factor + many.solve));
      std::fflush(stdout);
    };
    row("layer (2)", layer(c, 2, runs));
    row("layer (-2)", layer(c, -2, runs));
    if (c.n <= largest_block) {
      row("DSS_LLT amd", block_solver(c, 1, 4, 1));
      row("DSS_LLT metis", block_solver(c, 1, 7, 1));
      row("DSS_LLT colamd", block_solver(c, 1, 8, 1));
      row("DSS_LDLT metis", block_solver(c, 0, 7, 1));
      row("LLT rows metis", block_kernel(c, 1, 7, false));
      row("LDLT rows metis", block_kernel(c, 0, 7, false));
      char name[32];
      std::snprintf(name, sizeof name, "LLT metis T=%d", threads);
      row(name, block_kernel(c, 1, 7, true, threads));
    }
  }
  return 0;
}
