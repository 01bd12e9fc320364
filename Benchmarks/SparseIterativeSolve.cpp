// Preconditioned conjugate gradients of the sparse global matrix next to CHOLMOD on the
// same matrix: the Laplacian of trilinear hexahedra on an m x m x m node grid (one dof
// per node, the face z = 0 fixed), assembled through the sparse storage with hash-map
// positions. DCG (diagonal) and ICCG (incomplete Cholesky) to the relative residual
// 1e-8, with one and with the given number of threads; CHOLMOD (analysis, factorisation
// and solution) with one and that many BLAS threads. Times are wall seconds, the ratios
// CG / CHOLMOD; the residuals are checked with the storage's own product.
//
// Usage: Bench_SparseIterativeSolve [m (default 50: 122500 equations; 100: 990000)] [threads (8)]
#include <omp.h>
#include <suitesparse/cholmod.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSparseMatrix.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

extern "C" void openblas_set_num_threads(int);

namespace {

double wall_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

// Trilinear unit-cube Laplacian: 4/12 on the diagonal, 0 along an edge, -1/12 across a
// face or the body (row sums 0).
void hex_matrix(double K[64]) {
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) {
      const int d = __builtin_popcount(static_cast<unsigned>(a ^ b));
      K[a + 8 * b] = d == 0 ? 4.0 / 12 : (d == 1 ? 0.0 : -1.0 / 12);
    }
}

struct Problem {
  int m = 0, n = 0;
  std::vector<std::vector<int>> elements;  // equations of each hexahedron (0 fixed)
};

Problem grid(int m) {
  Problem p;
  p.m = m;
  auto eq = [m](int i, int j, int k) { return k == 0 ? 0 : ((k - 1) * m + j) * m + i + 1; };
  p.n = m * m * (m - 1);
  for (int k = 0; k + 1 < m; ++k)
    for (int j = 0; j + 1 < m; ++j)
      for (int i = 0; i + 1 < m; ++i) {
        std::vector<int> e(8);
        for (int c = 0; c < 8; ++c) e[c] = eq(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
        p.elements.push_back(std::move(e));
      }
  return p;
}

void assemble(ZKSparseMatrix& A, const Problem& p) {
  A.set_matrix_symmetry(1);
  A.set_map_kinds(8);
  A.build_structure(p.n, p.elements, 0xFFFFFFFFu);
  A.values().SetSize(A.number_of_entries(), -1);
  A.zero();
  double K[64];
  hex_matrix(K);
  for (const std::vector<int>& e : p.elements) A.add_equations_matrix(e.data(), 8, K, 0);
}

double residual(ZKSparseMatrix& A, ZKGlobalVector& x, const std::vector<double>& b) {
  ZKGlobalVector y;
  y.set_vector(static_cast<int>(b.size()), static_cast<int>(b.size()));
  A.multiply_by_vector(x, y, 0);
  double r = 0, s = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double d = y(static_cast<int>(i + 1)) - b[i];
    r += d * d;
    s += b[i] * b[i];
  }
  return std::sqrt(r / s);
}

struct Result {
  double setup = 0, solve = 0, residual = 0;
};

Result cg(ZKFEModel& model, const Problem& p, int solver, int threads) {
  omp_set_num_threads(threads);
  model.num_threads = threads;
  model.solver = solver;
  model.extend_accuracy_factor = 1e6;  // 0.01 / 1e6 = 1e-8
  ZKSparseMatrix A;
  Result r;
  double t = wall_now();
  assemble(A, p);
  A.triangulize();
  r.setup = wall_now() - t;
  std::vector<double> b(static_cast<size_t>(p.n), 1.0);
  ZKGlobalVector x;
  x.set_vector(p.n, p.n);
  for (int i = 1; i <= p.n; ++i) x(i) = 1.0;
  double out = 0;
  t = wall_now();
  A.back_substitute(x, out, 0, 0, 0);
  r.solve = wall_now() - t;
  r.residual = residual(A, x, b);
  return r;
}

Result cholmod(const Problem& p, int threads) {
  openblas_set_num_threads(threads);
  omp_set_num_threads(threads);
  ZKSparseMatrix S;
  assemble(S, p);
  Result r;
  cholmod_common c;
  cholmod_start(&c);
  double t = wall_now();
  const size_t nnz = static_cast<size_t>(S.number_of_entries());
  cholmod_triplet* T = cholmod_allocate_triplet(p.n, p.n, nnz, -1, CHOLMOD_REAL, &c);
  int* ti = static_cast<int*>(T->i);
  int* tj = static_cast<int*>(T->j);
  double* tx = static_cast<double*>(T->x);
  for (int j = 1; j <= p.n; ++j)
    for (int q = S.column_starts()(j); q < S.column_starts()(j + 1); ++q) {
      ti[T->nnz] = S.rows()(q) - 1;
      tj[T->nnz] = j - 1;
      tx[T->nnz] = S.values()(q);
      ++T->nnz;
    }
  cholmod_sparse* A = cholmod_triplet_to_sparse(T, T->nnz, &c);
  cholmod_free_triplet(&T, &c);
  cholmod_factor* L = cholmod_analyze(A, &c);
  cholmod_factorize(A, L, &c);
  r.setup = wall_now() - t;
  cholmod_dense* b = cholmod_ones(p.n, 1, CHOLMOD_REAL, &c);
  t = wall_now();
  cholmod_dense* x = cholmod_solve(CHOLMOD_A, L, b, &c);
  r.solve = wall_now() - t;
  ZKGlobalVector xv;
  xv.set_vector(p.n, p.n);
  for (int i = 1; i <= p.n; ++i) xv(i) = static_cast<double*>(x->x)[i - 1];
  r.residual = residual(S, xv, std::vector<double>(static_cast<size_t>(p.n), 1.0));
  cholmod_free_dense(&x, &c);
  cholmod_free_dense(&b, &c);
  cholmod_free_factor(&L, &c);
  cholmod_free_sparse(&A, &c);
  cholmod_finish(&c);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int m = argc > 1 ? std::atoi(argv[1]) : 50;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 8;
  ZKZeltoStreams::zkout1_ptr = nullptr;
  ZKZeltoStreams::zkerr_ptr = nullptr;
  ZKZeltoStreams::zkmsg_ptr = nullptr;
  ZKFEModel::top_level_process_zelto_format = ZKFEModel::GetThisClass();
  auto model = std::make_unique<ZKFEModel>();
  FE_Model_Ptr.set(model.get());
  const Problem p = grid(m);
  std::printf("3D hexahedral Laplacian, %d^3 nodes: %d equations\n", m, p.n);
  std::printf("%-28s %9s %9s %9s %10s %9s\n", "solver", "set-up s", "solve s", "total s", "residual", "/CHOLMOD");
  for (const int t : {1, threads}) {
    const Result ref = cholmod(p, t);
    const double ref_total = ref.setup + ref.solve;
    std::printf("%-20s %2d thr. %9.3f %9.3f %9.3f %10.2e %9.2f\n", "CHOLMOD", t, ref.setup, ref.solve, ref_total,
                ref.residual, 1.0);
    for (const int solver : {4, 5}) {
      const Result r = cg(*model, p, solver, t);
      std::printf("%-20s %2d thr. %9.3f %9.3f %9.3f %10.2e %9.2f\n", solver == 4 ? "DCG" : "ICCG", t, r.setup,
                  r.solve, r.setup + r.solve, r.residual, (r.setup + r.solve) / ref_total);
    }
  }
  FE_Model_Ptr.set(nullptr);
  return 0;
}
