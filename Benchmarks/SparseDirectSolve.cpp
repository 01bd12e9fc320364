// The PARDISO layer and the block-sparse direct solver next to plain CHOLMOD on 3D
// finite-element matrices of eight-node bricks with three dofs per node (every node
// couples with the 26 around it), three grids of one pattern: the elastic brick grid
// (the stiffness of an isotropic elastic brick, the bottom layer of nodes fixed), whose
// node pairs couple all their dofs as an elastic solid does; and two artificial ones with
// element matrices K_e = (8 I - 1 1^T) (x) I3 + 0.01 I (positive definite once summed)
// and (8 I - 1 1^T) (x) B + 0.01 I (B couples the dofs of two nodes, brick_grid). The
// first artificial grid splits into three scalar problems that a scalar factor keeps
// apart (a third of the entries and a ninth of the flops of any factor by node blocks),
// as the front does with blocks of one equation there (the kernels below keep node blocks);
// the block solvers run on the coupled one only with METIS and approximate minimum degree.
// Timed per side: analysis with ordering, numerical factorisation, one solution (wall
// time, the fastest of the runs asked for). The layer runs as the engine calls it:
// matrix type 2 (CHOLMOD L L^T) and -2 (UMFPACK with the symmetric strategy); the block
// solver as DSS_LLT and DSS_LDLT with blocks of 3 (one node), its analysis being the
// block ordering and allocation, under its default ordering (approximate minimum degree)
// and under METIS nested dissection and COLAMD, and with no ordering named (the front's
// choice for the system); last the former kernel by block rows
// next to the supernodal one on the METIS ordering (block matrix alone), and the
// supernodal one with the given thread count forced, however loaded the machine (the
// front takes only the threads free on it), and the supernodal one on the approximate
// minimum degree order. CHOLMOD's factor (its nonzeros and flops, under the ordering it
// chose) is printed beside the front's and the block kernels' (stored entries and flops).
// CHOLMOD runs on one thread (one BLAS thread, as the layer holds itself, and none of its
// own) and with the given thread count; the ratio columns are to the one-thread run (factorisation,
// solution, total) and, last, the total to the threaded run.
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

// coupled: the dofs of two nodes couple through B = I + (1 1^T - I) / 2 (K_e = (8 I - 1 1^T)
// (x) B + 0.01 I, as an elastic brick couples its directions); otherwise only dof d with
// dof d, and the scalar graph is three separate copies of the node graph, which a scalar
// factor keeps apart: a third of the entries and a ninth of the flops of any node-block factor.
Csr brick_grid(int m, bool coupled = false) {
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
              if (!coupled) {
                const double v = q == p ? shared * (7.0 + 0.01) : -1.0 * shared;
                for (int d = 0; d < 3; ++d) rows[static_cast<size_t>(3 * p + d)].push_back({3 * q + d, v});
                continue;
              }
              for (int d = 0; d < 3; ++d)
                for (int e = q == p ? d : 0; e < 3; ++e) {
                  const double b = d == e ? 1.0 : 0.5;
                  const double v = q == p ? shared * (7.0 * b + (d == e ? 0.01 : 0.0)) : -shared * b;
                  rows[static_cast<size_t>(3 * p + d)].push_back({3 * q + e, v});
                }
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

// The elastic brick grid: eight-node bricks of unit side (E = 1, Poisson's ratio 0.3,
// 2 x 2 x 2 Gauss points) on m x m x (m + 1) nodes whose bottom layer is fixed, so the
// m^3 free nodes give 3 m^3 equations, every node pair of a brick a full 3 x 3 block.
std::vector<double> brick_stiffness() {
  const double nu = 0.3, lambda = nu / ((1 + nu) * (1 - 2 * nu)), mu = 1 / (2 * (1 + nu));
  const double g[2] = {0.5 - 0.5 / std::sqrt(3.0), 0.5 + 0.5 / std::sqrt(3.0)};
  std::vector<double> k(24 * 24, 0.0);  // (3 a + i, 3 b + j), local node a = x + 2 y + 4 z
  for (double gx : g)
    for (double gy : g)
      for (double gz : g) {
        double dn[8][3];
        for (int a = 0; a < 8; ++a) {
          const int ax = a & 1, ay = (a >> 1) & 1, az = (a >> 2) & 1;
          const double nx = ax ? gx : 1 - gx, ny = ay ? gy : 1 - gy, nz = az ? gz : 1 - gz;
          const double sx = ax ? 1 : -1, sy = ay ? 1 : -1, sz = az ? 1 : -1;
          dn[a][0] = sx * ny * nz, dn[a][1] = nx * sy * nz, dn[a][2] = nx * ny * sz;
        }
        for (int a = 0; a < 8; ++a)
          for (int b = 0; b < 8; ++b) {
            const double dot = dn[a][0] * dn[b][0] + dn[a][1] * dn[b][1] + dn[a][2] * dn[b][2];
            for (int i = 0; i < 3; ++i)
              for (int j = 0; j < 3; ++j)
                k[(3 * a + i) * 24 + 3 * b + j] +=
                    0.125 * (lambda * dn[a][i] * dn[b][j] + mu * (dn[a][j] * dn[b][i] + (i == j ? dot : 0.0)));
          }
      }
  return k;
}

Csr elastic_brick_grid(int m) {
  const std::vector<double> ke = brick_stiffness();
  Csr c;
  c.n = 3 * m * m * m;
  // Free node of grid node (i, j, k), k >= 1; -1 on the fixed bottom layer.
  auto node = [m](int i, int j, int k) { return k == 0 ? -1 : ((k - 1) * m + j) * m + i; };
  std::vector<std::vector<std::pair<int, double>>> rows(static_cast<size_t>(c.n));
  for (int k = 0; k < m; ++k)
    for (int j = 0; j + 1 < m; ++j)
      for (int i = 0; i + 1 < m; ++i) {
        int nodes[8];
        for (int a = 0; a < 8; ++a) nodes[a] = node(i + (a & 1), j + ((a >> 1) & 1), k + ((a >> 2) & 1));
        for (int a = 0; a < 8; ++a)
          for (int b = 0; b < 8; ++b) {
            if (nodes[a] < 0 || nodes[b] < 0 || nodes[b] < nodes[a]) continue;
            for (int d = 0; d < 3; ++d)
              for (int e = nodes[b] == nodes[a] ? d : 0; e < 3; ++e)
                rows[static_cast<size_t>(3 * nodes[a] + d)].push_back(
                    {3 * nodes[b] + e, ke[static_cast<size_t>((3 * a + d) * 24 + 3 * b + e)]});
          }
      }
  c.ia.push_back(1);
  for (auto& r : rows) {
    // Sum the bricks' shares of each entry; an entry that sums to zero stays in the pattern.
    std::stable_sort(r.begin(), r.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t q = 0; q < r.size(); ++q) {
      if (q > 0 && r[q].first == r[q - 1].first) {
        c.a.back() += r[q].second;
        continue;
      }
      c.ja.push_back(r[q].first + 1);
      c.a.push_back(r[q].second);
    }
    c.ia.push_back(static_cast<int>(c.ja.size()) + 1);
  }
  return c;
}

struct Times {
  double analysis = 1e300, factor = 1e300, solve = 1e300, residual = 0;
  // The factor's stored entries and the factorisation's flops (a multiply-add counts two);
  // zero where the solver does not tell.
  double entries = 0, flops = 0;
  const char* ordering = "";
  struct Factor {
    double entries = 0, flops = 0;
  } on_its_order;  // CHOLMOD's factor under the block solver's order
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

// The lower triangle of a matrix by columns, zero-based, as CHOLMOD reads it.
struct CholmodView {
  explicit CholmodView(const Csr& c) : p(c.ia), i(c.ja), x(c.a), n(c.n) {
    for (int& v : p) --v;
    for (int& v : i) --v;
  }
  cholmod_sparse sparse() {
    cholmod_sparse A{};
    A.nrow = A.ncol = static_cast<size_t>(n);
    A.nzmax = x.size();
    A.p = p.data();
    A.i = i.data();
    A.x = x.data();
    A.stype = -1;
    A.itype = CHOLMOD_INT;
    A.xtype = CHOLMOD_REAL;
    A.dtype = CHOLMOD_DOUBLE;
    A.sorted = A.packed = 1;
    return A;
  }
  std::vector<int> p, i;
  std::vector<double> x;
  int n;
};

Times plain_cholmod(const Csr& c, int runs) {
  Times t;
  CholmodView view(c);
  for (int run = 0; run < runs; ++run) {
    cholmod_common cc;
    cholmod_start(&cc);
    cholmod_sparse A = view.sparse();
    double w = wall_now();
    cholmod_factor* L = cholmod_analyze(&A, &cc);
    t.analysis = std::min(t.analysis, wall_now() - w);
    // Nonzeros of L (diagonal included) and flops of the ordering CHOLMOD chose.
    t.entries = cc.lnz, t.flops = cc.fl;
    switch (cc.method[cc.selected].ordering) {
      case CHOLMOD_AMD: t.ordering = "AMD"; break;
      case CHOLMOD_METIS: t.ordering = "METIS"; break;
      case CHOLMOD_NESDIS: t.ordering = "NESDIS"; break;
      case CHOLMOD_COLAMD: t.ordering = "COLAMD"; break;
      case CHOLMOD_NATURAL: t.ordering = "natural"; break;
      default: t.ordering = "other"; break;
    }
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

// CHOLMOD's analysis under a given node order (each node's three equations in turn):
// the nonzeros and flops of its factor, to tell the order's share of a gap from the
// factor's storage and kernels.
void cholmod_on_node_order(const Csr& c, const std::vector<int>& nodes, Times::Factor& t) {
  std::vector<int> perm;
  for (int node : nodes)
    for (int d = 0; d < 3; ++d) perm.push_back(3 * node + d);
  CholmodView view(c);
  cholmod_common cc;
  cholmod_start(&cc);
  cc.nmethods = 1;
  cc.method[0].ordering = CHOLMOD_GIVEN;
  cc.postorder = 0;
  cholmod_sparse A = view.sparse();
  cholmod_factor* L = cholmod_analyze_p(&A, perm.data(), nullptr, 0, &cc);
  t.entries = cc.lnz, t.flops = cc.fl;
  cholmod_free_factor(&L, &cc);
  cholmod_finish(&cc);
}

// CHOLMOD's supernodal factorisation runs its scatter loops on four OpenMP threads of its
// own whatever the caller asks (a loaded machine then stalls it at their barriers): its
// one-thread runs go without any.
class SerialOpenMP {
 public:
  SerialOpenMP() { omp_set_max_active_levels(0); }
  ~SerialOpenMP() { omp_set_max_active_levels(saved); }

 private:
  int saved = omp_get_max_active_levels();
};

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
    if (code >= 0) solver.set_ordering(code);  // a negative code names none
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
    // The factor as the front allocated it: blocks of 3, or of one equation where the
    // dofs of the nodes do not couple.
    if (const SparseGridMtx* factor = solver.get_factor()) {
      const double bs = factor->get_block_size();
      t.entries = static_cast<double>(factor->nonzero_count());
      t.flops = 2.0 * bs * bs * bs * static_cast<double>(factor->block_multiplications());
    }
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
  std::unique_ptr<Ordering> ordering = make_ordering(*graph, code, nullptr, quiet);
  t.analysis = wall_now() - w;
  const std::vector<int> order = ordering->order;
  SparseGridMtx matrix(m, 3, std::move(ordering), &quiet, mode);
  cholmod_on_node_order(c, order, t.on_its_order);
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
  // Stored entries: the upper block triangle with whole blocks; a block product is
  // bs^3 multiply-adds.
  t.entries = static_cast<double>(matrix.nonzero_count());
  t.flops = 2.0 * 27.0 * static_cast<double>(matrix.block_multiplications());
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
  enum Kind { uncoupled, coupled, elastic };
  static const char* const names[] = {"uncoupled brick grid", "coupled brick grid", "elastic brick grid"};
  for (int m : {26, 38, 55})
    for (Kind kind : {uncoupled, coupled, elastic}) {
    const Csr c = kind == elastic ? elastic_brick_grid(m) : brick_grid(m, kind == coupled);
    if (c.n > largest) break;
    std::printf("%s %dx%dx%d\n", names[kind], m, m, m);
    const int runs = c.n > 200000 ? 1 : 2;
    // CHOLMOD with one BLAS thread (as the layer runs) and with the given count.
    openblas_set_num_threads(1);
    const Times ref = [&] {
      const SerialOpenMP serial;
      return plain_cholmod(c, runs);
    }();
    openblas_set_num_threads(threads);
    const Times many = plain_cholmod(c, runs);
    openblas_set_num_threads(1);
    std::printf("%8d %-14s %9.3f %9.3f %9.4f %9.1e |\n", c.n, "CHOLMOD (1)", ref.analysis, ref.factor, ref.solve,
                ref.residual);
    std::printf("%8d CHOLMOD (%2d)   %9.3f %9.3f %9.4f %9.1e |\n", c.n, threads, many.analysis, many.factor, many.solve,
                many.residual);
    std::printf("%8s CHOLMOD's factor (%s): %.2f M nonzeros, %.2f Gflop (%.2f Gflop/s on one thread)\n", "",
                ref.ordering, 1e-6 * ref.entries, 1e-9 * ref.flops, 1e-9 * ref.flops / ref.factor);
    auto row = [&](const char* name, const Times& t) {
      const double total = t.analysis + t.factor + t.solve;
      std::printf("%8d %-14s %9.3f %9.3f %9.4f %9.1e | %7.2f %7.2f %7.2f %7.2f\n", c.n, name, t.analysis, t.factor,
                  t.solve, t.residual, t.factor / ref.factor, t.solve / ref.solve,
                  total / (ref.analysis + ref.factor + ref.solve), total / (many.analysis + many.factor + many.solve));
      if (t.flops > 0.0)
        std::printf("%8s   its factor: %.2f M entries stored (%.2f x CHOLMOD's nonzeros), %.2f Gflop (%.2f x), %.2f "
                    "Gflop/s\n",
                    "", 1e-6 * t.entries, t.entries / ref.entries, 1e-9 * t.flops, t.flops / ref.flops,
                    1e-9 * t.flops / t.factor);
      if (t.on_its_order.flops > 0.0)
        std::printf("%8s   CHOLMOD on its order: %.2f M nonzeros, %.2f Gflop\n", "", 1e-6 * t.on_its_order.entries,
                    1e-9 * t.on_its_order.flops);
      std::fflush(stdout);
    };
    row("layer (2)", layer(c, 2, runs));
    row("layer (-2)", layer(c, -2, runs));
    if (c.n <= largest_block && kind == coupled) {
      row("DSS_LLT metis", block_solver(c, 1, 7, 1));
      row("LLT amd", block_kernel(c, 1, 4, true, 1));
      char name[32];
      std::snprintf(name, sizeof name, "LLT metis T=%d", threads);
      row(name, block_kernel(c, 1, 7, true, threads));
    } else if (c.n <= largest_block) {
      row("DSS_LLT", block_solver(c, 1, -1, 1));
      row("DSS_LLT amd", block_solver(c, 1, 4, 1));
      row("DSS_LLT metis", block_solver(c, 1, 7, 1));
      row("DSS_LLT colamd", block_solver(c, 1, 8, 1));
      row("DSS_LDLT metis", block_solver(c, 0, 7, 1));
      row("LLT rows metis", block_kernel(c, 1, 7, false));
      row("LDLT rows metis", block_kernel(c, 0, 7, false));
      row("LLT amd", block_kernel(c, 1, 4, true, 1));
      char name[32];
      std::snprintf(name, sizeof name, "LLT metis T=%d", threads);
      row(name, block_kernel(c, 1, 7, true, threads));
    }
  }
  return 0;
}
