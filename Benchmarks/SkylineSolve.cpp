// Assembly plus skyline factorisation and solution of a 2D Laplace FE matrix (four-node
// elements on an nx x ny grid, one edge fixed), numbered along the long side (a wide
// profile) or renumbered by Sloan's method, next to CHOLMOD on the same matrix.
// Counter "ratio_vs_cholmod": skyline time / CHOLMOD time (analyse, factorise, solve;
// single-threaded BLAS).
#include <benchmark/benchmark.h>
#include <suitesparse/cholmod.h>

#include <chrono>
#include <sstream>
#include <vector>

#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKStream.h"

extern "C" void openblas_set_num_threads(int);

namespace {

struct Problem {
  int nx, ny, nodes;
  ZKNodeGraphInput graph;
  std::vector<int> eq;  // equation of each node (0: fixed)
  int neq = 0;
};

Problem make_problem(int nx, int ny) {
  Problem p{nx, ny, (nx + 1) * (ny + 1), {}, {}, 0};
  auto id = [&](int i, int j) { return j * (nx + 1) + i + 1; };  // along the long side first
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) p.graph.elements.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
  return p;
}

void number(Problem& p, bool renumber) {
  ZKSkyLineMatrix order;
  int optimize = renumber ? ZK_OPTIMIZE_SLOAN : 0;
  if (renumber) order.renumber_nodes(optimize, p.nodes, p.graph);
  p.eq.assign(p.nodes + 1, 0);
  p.neq = 0;
  for (int k = 1; k <= p.nodes; ++k) {
    const int node = order.node_in_numbering_order(optimize, p.nodes, k);
    if ((node - 1) % (p.nx + 1) != 0) p.eq[node] = ++p.neq;  // the edge i = 0 is fixed
  }
}

// Bilinear Laplace element matrix of a unit square.
RM element_matrix() {
  const double k[16] = {4, -1, -2, -1, -1, 4, -1, -2, -2, -1, 4, -1, -1, -2, -1, 4};
  RM K(4, 4);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) K(r, c) = k[(r - 1) * 4 + c - 1] / 6.0;
  return K;
}

double skyline_run(const Problem& p, ZKGlobalVector& x) {
  const auto t0 = std::chrono::steady_clock::now();
  ZKElementEquations el;
  for (const auto& e : p.graph.elements) {
    const int eqs[4] = {p.eq[e[0]], p.eq[e[1]], p.eq[e[2]], p.eq[e[3]]};
    el.add(eqs, 4);
  }
  ZKSkyLineMatrix K;
  K.set_up_profile(p.neq, p.neq, el);
  K.zero();
  const RM Ke = element_matrix();
  for (size_t e = 0; e < el.count(); ++e) K.add_element_equations_matrix(el.equations.data() + el.starts[e], 4, Ke);
  K.triangulize();
  x.set_vector(p.neq, p.neq);
  for (int i = 1; i <= p.neq; ++i) x(i) = 1.0;
  double out = 0;
  K.back_substitute(x, out, 0, 0, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double cholmod_run(const Problem& p) {
  // One BLAS thread, like the skyline: threaded BLAS on a shared machine distorts the ratio.
  openblas_set_num_threads(1);
  cholmod_common c;
  cholmod_start(&c);
  c.print = 0;
  const RM Ke = element_matrix();
  cholmod_triplet* T = cholmod_allocate_triplet(p.neq, p.neq, p.graph.elements.size() * 10, 1, CHOLMOD_REAL, &c);
  auto* ti = static_cast<int*>(T->i);
  auto* tj = static_cast<int*>(T->j);
  auto* tx = static_cast<double*>(T->x);
  for (const auto& e : p.graph.elements)
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) {
        const int r = p.eq[e[a]], s = p.eq[e[b]];
        if (r == 0 || s == 0 || r > s) continue;  // upper triangle
        ti[T->nnz] = r - 1;
        tj[T->nnz] = s - 1;
        tx[T->nnz] = Ke(a + 1, b + 1);
        ++T->nnz;
      }
  const auto t0 = std::chrono::steady_clock::now();
  cholmod_sparse* A = cholmod_triplet_to_sparse(T, T->nnz, &c);
  cholmod_dense* b = cholmod_ones(p.neq, 1, CHOLMOD_REAL, &c);
  cholmod_factor* L = cholmod_analyze(A, &c);
  cholmod_factorize(A, L, &c);
  cholmod_dense* x = cholmod_solve(CHOLMOD_A, L, b, &c);
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  cholmod_free_dense(&x, &c);
  cholmod_free_dense(&b, &c);
  cholmod_free_factor(&L, &c);
  cholmod_free_sparse(&A, &c);
  cholmod_free_triplet(&T, &c);
  cholmod_finish(&c);
  return t;
}

// Args: ny (nx = 4 ny), renumber flag.
void BM_SkylineAssembleFactorSolve(benchmark::State& state) {
  std::ostringstream sink;  // the profile statistics
  ZKZeltoStreams::zkout1_ptr = &sink;
  ZKZeltoStreams::use_out2 = 0;
  Problem p = make_problem(4 * static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  number(p, state.range(1) != 0);
  double skyline = 0;
  for (auto _ : state) {
    ZKGlobalVector x;
    const double t = skyline_run(p, x);
    skyline += t;
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(x(1));
  }
  const double cholmod = cholmod_run(p);
  state.counters["equations"] = p.neq;
  state.counters["ratio_vs_cholmod"] = skyline / static_cast<double>(state.iterations()) / cholmod;
}

}  // namespace

// 112 x 448 grid: about 50k equations; 224 x 896: about 200k (renumbered only: the
// long-side numbering of that grid needs a profile of 1.4 GB).
BENCHMARK(BM_SkylineAssembleFactorSolve)
    ->Args({112, 0})
    ->Args({112, 1})
    ->Args({224, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK_MAIN();
