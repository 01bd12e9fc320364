// The block-sparse solver on the ordering libraries: METIS nested dissection (code 7) and
// COLAMD's symmetric form (code 8) give permutations that cut the fill of the natural
// order on grids, and the solver's solutions of a brick grid agree with CHOLMOD's.
#include <gtest/gtest.h>
#include <suitesparse/cholmod.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "DirectSolver/DSSolver.h"
#include "ZKNodeGrid.h"

extern "C" void openblas_set_num_threads(int);

namespace {

struct QuietTracer : MathTracer {
  void print_text(const char*) override {}
};

// The lower triangle by columns (0-based) of a grid of nx x ny x nz nodes with `dofs`
// equations each, every dof coupled to all dofs of the nodes within one step along every
// axis (27 nodes in 3D, 9 in 2D); equations from `keep` on are left out.
struct Grid {
  int n = 0;
  std::vector<int> rows, starts{0};
  std::vector<double> values;
};

Grid box_grid(int nx, int ny, int nz, int dofs = 1, int keep = -1) {
  Grid g;
  const int all = nx * ny * nz * dofs;
  g.n = keep < 0 ? all : keep;
  for (int j = 0; j < g.n; ++j) {
    for (int i : node_grid_column(nx, ny, nz, dofs, j, g.n)) {
      g.rows.push_back(i);
      // Diagonally dominant: 27 dofs' worth on the diagonal, -1 off it, a little per index.
      g.values.push_back(i == j ? 27.0 * dofs + 0.001 * j : -1.0);
    }
    g.starts.push_back(static_cast<int>(g.rows.size()));
  }
  return g;
}

SparseColumnMtx descriptor(const Grid& g, bool with_values) {
  return {static_cast<uint32_t>(g.n), with_values ? g.values.data() : nullptr, g.rows.data(), g.starts.data(), 0, 0};
}

// The factor's block operations: a factor column of c blocks below the diagonal costs
// about c^2 block products.
double factor_operations(const Ordering& o) {
  std::vector<double> column(o.structure.size(), 0.0);
  for (const auto& row : o.structure)
    for (int J : row) column[static_cast<size_t>(J)] += 1.0;
  double operations = 0.0;
  for (double c : column) operations += c * c;
  return operations;
}

std::unique_ptr<Ordering> ordering_of(const Grid& g, int bs, int code) {
  QuietTracer tracer;
  const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(descriptor(g, false), bs);
  return make_ordering(*graph, code, nullptr, tracer);
}

void expect_permutation(const Ordering& o, int n) {
  ASSERT_EQ(static_cast<int>(o.order.size()), n);
  ASSERT_EQ(static_cast<int>(o.positions.size()), n);
  std::vector<int> sorted = o.order;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(sorted[static_cast<size_t>(k)], k);
    ASSERT_EQ(o.positions[static_cast<size_t>(o.order[static_cast<size_t>(k)])], k);
  }
}

TEST(DSSolverNestedDissectionTest, LibraryOrderingsArePermutationsThatCutTheWorkOfTheNaturalOrder) {
  struct Case {
    const char* name;
    int nx, ny, nz, dofs;
    double metis, colamd;  // factor operations at most, as a share of the natural order's
  };
  // In natural order a plane grid fills its whole band, a box its plane-sized band. On
  // boxes nested dissection also does far better than minimum degree.
  for (const Case& c : {Case{"plane 80 x 80", 80, 80, 1, 1, 0.25, 0.3}, Case{"plane 50 x 40, 2 dofs", 50, 40, 1, 2, 0.35, 0.35},
                        Case{"box 16 x 16 x 16", 16, 16, 16, 1, 0.4, 0.95},
                        Case{"box 12 x 12 x 10, 3 dofs", 12, 12, 10, 3, 0.45, 0.75}}) {
    const Grid g = box_grid(c.nx, c.ny, c.nz, c.dofs);
    const int blocks = g.n / c.dofs;
    const double natural = factor_operations(*ordering_of(g, c.dofs, 0));
    const double minimum_degree = factor_operations(*ordering_of(g, c.dofs, 4));
    for (int code : {7, 8}) {
      const std::unique_ptr<Ordering> o = ordering_of(g, c.dofs, code);
      ASSERT_NE(o, nullptr) << c.name << " code " << code;
      expect_permutation(*o, blocks);
      const double operations = factor_operations(*o);
      EXPECT_LT(operations, (code == 7 ? c.metis : c.colamd) * natural)
          << c.name << " code " << code << ": natural " << natural;
      if (code == 7 && c.nz > 1) EXPECT_LT(operations, 0.6 * minimum_degree) << c.name;
    }
  }
}

TEST(DSSolverNestedDissectionTest, LibraryOrderingsNumberEverySubtreeOfTheEliminationTreeTogether) {
  // The parent of a block column is the first row whose structure holds it; every column
  // between a child and its parent must then lie in the parent's subtree.
  for (int code : {7, 8}) {
    const Grid g = box_grid(9, 8, 7, 3);
    const std::unique_ptr<Ordering> o = ordering_of(g, 3, code);
    ASSERT_NE(o, nullptr);
    const int nb = static_cast<int>(o->structure.size());
    std::vector<int> parent(static_cast<size_t>(nb), -1);
    for (int I = nb - 1; I >= 0; --I)
      for (int J : o->structure[static_cast<size_t>(I)]) parent[static_cast<size_t>(J)] = I;
    for (int J = 0; J < nb; ++J) {
      const int p = parent[static_cast<size_t>(J)];
      for (int k = J + 1; p >= 0 && k < p; ++k) {
        int up = k;
        while (up >= 0 && up < p) up = parent[static_cast<size_t>(up)];
        ASSERT_EQ(up, p) << "code " << code << ": column " << k << " between " << J << " and " << p;
      }
    }
  }
}

TEST(DSSolverNestedDissectionTest, NestedDissectionIsTheSameOnEveryRun) {
  const Grid g = box_grid(10, 9, 8);
  const std::unique_ptr<Ordering> first = ordering_of(g, 1, 7);
  for (int run = 0; run < 3; ++run) EXPECT_EQ(ordering_of(g, 1, 7)->order, first->order);
}

TEST(DSSolverNestedDissectionTest, LibraryOrderingsTakeIrregularGraphs) {
  // Repeated and one-sided edges, self loops, isolated nodes and several components are
  // cleaned before the libraries see them; empty and one-node graphs order trivially.
  unsigned state = 777u;
  const auto draw = [&](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
  };
  for (int n : {0, 1, 2, 5, 40, 300}) {
    for (int code : {7, 8}) {
      SparseConectivityMtxII graph(n);
      for (int k = 0; n > 0 && k < n; ++k) {
        const int a = draw(n), b = draw(n);
        graph.row(a).add(b);
        if (k % 3 != 0) graph.row(b).add(a);
        if (k % 7 == 0) graph.row(a).add(b);
      }
      QuietTracer tracer;
      const std::unique_ptr<Ordering> o = make_ordering(graph, code, nullptr, tracer);
      ASSERT_NE(o, nullptr) << n << " code " << code;
      expect_permutation(*o, n);
      EXPECT_EQ(static_cast<int>(o->structure.size()), n);
    }
  }
}

// CHOLMOD's solution of the grid's system (lower triangle by columns) for b.
std::vector<double> cholmod_solution(const Grid& g, const std::vector<double>& b) {
  // One BLAS thread: on a loaded machine spinning BLAS threads take seconds here.
  openblas_set_num_threads(1);
  cholmod_common cc;
  cholmod_start(&cc);
  cholmod_sparse* A = cholmod_allocate_sparse(static_cast<size_t>(g.n), static_cast<size_t>(g.n), g.rows.size(), 1, 1,
                                              -1, CHOLMOD_REAL, &cc);
  std::copy(g.starts.begin(), g.starts.end(), static_cast<int*>(A->p));
  std::copy(g.rows.begin(), g.rows.end(), static_cast<int*>(A->i));
  std::copy(g.values.begin(), g.values.end(), static_cast<double*>(A->x));
  cholmod_dense* B = cholmod_zeros(A->nrow, 1, CHOLMOD_REAL, &cc);
  std::copy(b.begin(), b.end(), static_cast<double*>(B->x));
  cholmod_factor* L = cholmod_analyze(A, &cc);
  cholmod_factorize(A, L, &cc);
  cholmod_dense* X = cholmod_solve(CHOLMOD_A, L, B, &cc);
  std::vector<double> out(static_cast<double*>(X->x), static_cast<double*>(X->x) + g.n);
  cholmod_free_dense(&X, &cc);
  cholmod_free_dense(&B, &cc);
  cholmod_free_factor(&L, &cc);
  cholmod_free_sparse(&A, &cc);
  cholmod_finish(&cc);
  return out;
}

TEST(DSSolverNestedDissectionTest, BrickGridSolutionsAgreeWithCholmod) {
  // Nodes of 3 dofs as blocks of 3; the last equation is left out, so the last block is
  // padded.
  const Grid g = box_grid(9, 8, 7, 3, 9 * 8 * 7 * 3 - 1);
  std::vector<double> b(static_cast<size_t>(g.n));
  for (int k = 0; k < g.n; ++k) b[static_cast<size_t>(k)] = std::sin(0.37 * k) + 0.5;
  const std::vector<double> reference = cholmod_solution(g, b);
  double size = 0.0;
  for (double v : reference) size = std::max(size, std::fabs(v));
  struct Case {
    int type, code;
  };
  for (const Case& c : {Case{1, 7}, Case{0, 7}, Case{1, 8}, Case{0, 8}, Case{1, 4}}) {
    QuietTracer tracer;
    DSSolver solver(&tracer);
    solver.initialize(0, c.type, 0);
    ASSERT_EQ(solver.set_ordering(c.code), 1);
    solver.load_matrix_arrays(g.n, 3, g.values.data(), g.rows.data(), g.starts.data());
    ASSERT_EQ(solver.allocate(), 1);
    ASSERT_EQ(solver.factorize(), 1);
    std::vector<double> x(b);
    ASSERT_EQ(solver.solve(x.data(), x.data()), 1);
    double worst = 0.0;
    for (int k = 0; k < g.n; ++k) worst = std::max(worst, std::fabs(x[static_cast<size_t>(k)] - reference[static_cast<size_t>(k)]));
    EXPECT_LT(worst, 1e-13 * size) << "type " << c.type << " code " << c.code;
  }
}

}  // namespace
