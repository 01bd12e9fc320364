// The block-sparse solver's supernodal L D L^T and L L^T against its kernel by block rows:
// the same factor cells and solutions within round-off on grids of several block sizes
// and orderings, the same zero pivots, and factors that do not depend on the thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "DirectSolver/DSSolver.h"
#include "ZKNodeGrid.h"

namespace {

struct QuietTracer : MathTracer {
  void print_text(const char*) override {}
  int last_progress = 0;
  void progress(int, int value) override { last_progress = value; }
};

// The lower triangle by columns of an nx x ny x nz node grid, `dofs` equations a node,
// each coupled with every dof of the nodes one step away along each axis; the first
// `n` equations. Diagonals alternate in sign by node when `indefinite`; the equations of
// `zero` have no entries at all.
struct Grid {
  int n = 0;
  std::vector<int> rows, starts{0};
  std::vector<double> values;
};

Grid grid(int nx, int ny, int nz, int dofs, int n, bool indefinite, int zero) {
  Grid g;
  g.n = n;
  for (int j = 0; j < n; ++j) {
    const int p = j / dofs;
    for (int i : node_grid_column(nx, ny, nz, dofs, j, n)) {
      double v = i == j ? (27.0 * dofs + 0.01 * (j % 7)) * (indefinite && p % 3 == 1 ? -1.0 : 1.0)
                        : -1.0 + 0.1 * ((i + 2 * j) % 5);
      if (i == zero || j == zero) v = 0.0;
      g.rows.push_back(i);
      g.values.push_back(v);
    }
    g.starts.push_back(static_cast<int>(g.rows.size()));
  }
  return g;
}

SparseColumnMtx descriptor(const Grid& g) {
  return {static_cast<uint32_t>(g.n), g.values.data(), g.rows.data(), g.starts.data(), 0, 0};
}

std::unique_ptr<SparseGridMtx> matrix(const Grid& g, int bs, const Ordering& o, MathTracer& tracer, int mode) {
  auto m = std::make_unique<SparseGridMtx>(descriptor(g), bs, std::make_unique<Ordering>(o), &tracer, mode);
  m->load_values(descriptor(g));
  return m;
}

std::unique_ptr<Ordering> ordering(const Grid& g, int bs, int code) {
  QuietTracer tracer;
  const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(descriptor(g), bs);
  return make_ordering(*graph, code, nullptr, tracer);
}

// Every stored cell of the two matrices (the L L^T diagonal blocks' upper triangles below
// row 0 hold no factor and are left out).
double worst_cell_difference(SparseGridMtx& a, SparseGridMtx& b, int bs, bool cholesky, double& size) {
  double worst = 0.0;
  const int n = a.get_equations();
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      const double* x = a.element_ptr(i, j);
      const double* y = b.element_ptr(i, j);
      if (x == nullptr || y == nullptr) {
        EXPECT_EQ(x, y) << i << ", " << j;
        continue;
      }
      if (cholesky && i / bs == j / bs && i % bs > 0) continue;
      size = std::max(size, std::fabs(*y));
      worst = std::max(worst, std::fabs(*x - *y));
    }
  return worst;
}

struct Case {
  const char* name;
  int nx, ny, nz, dofs, bs, code;
  int missing;  // equations left out at the end
  bool indefinite;
  int zero;  // an equation without entries, or -1
};

const Case cases[] = {
    {"brick 7x6x5, 3 dofs, METIS", 7, 6, 5, 3, 3, 7, 0, false, -1},
    {"brick 6x6x6, 3 dofs, minimum degree, padded", 6, 6, 6, 3, 3, 4, 2, false, -1},
    {"plane 30x30, 1 dof, natural (wide panels)", 30, 30, 1, 1, 1, 0, 0, false, -1},
    {"plane 20x18, 2 dofs, COLAMD, indefinite", 20, 18, 1, 2, 2, 8, 0, true, -1},
    {"box 9x8x7, 1 dof, METIS, indefinite", 9, 8, 7, 1, 1, 7, 0, true, -1},
    {"brick 5x5x4, 3 dofs, blocks of 6", 5, 5, 4, 3, 6, 4, 0, false, -1},
    {"brick 6x5x4, 3 dofs, METIS, one empty equation", 6, 5, 4, 3, 3, 7, 0, false, 100},
    // Top panels wider than their row blocks of 96 equations, with more than 256 columns
    // beyond their own.
    {"brick 12x12x12, 3 dofs, METIS, wide panels", 12, 12, 12, 3, 3, 7, 0, false, -1},
    {"box 40x40x3, 1 dof, METIS, indefinite, wide panels", 40, 40, 3, 1, 1, 7, 0, true, -1},
};

TEST(DSSolverSupernodalTest, FactorsAndSolutionsEqualTheKernelByBlockRows) {
  for (const Case& c : cases)
    for (int mode : {0, 1}) {
      if (mode == 1 && c.indefinite) continue;
      SCOPED_TRACE(testing::Message() << c.name << (mode == 0 ? " L D L^T" : " L L^T"));
      const Grid g = grid(c.nx, c.ny, c.nz, c.dofs, c.nx * c.ny * c.nz * c.dofs - c.missing, c.indefinite, c.zero);
      const std::unique_ptr<Ordering> o = ordering(g, c.bs, c.code);
      ASSERT_NE(o, nullptr);
      QuietTracer ta, tb;
      const std::unique_ptr<SparseGridMtx> a = matrix(g, c.bs, *o, ta, mode), b = matrix(g, c.bs, *o, tb, mode);
      a->factorize();
      const int pivots_a = zk_dss_zero_pivots;
      b->factorize_by_block_rows();
      EXPECT_EQ(pivots_a, zk_dss_zero_pivots);
      EXPECT_EQ(pivots_a, c.zero >= 0 ? 1 : 0);
      EXPECT_EQ(ta.last_progress, a->get_block_rows());
      EXPECT_EQ(ta.factored_equations, a->dimension());
      double size = 0.0;
      const double worst = worst_cell_difference(*a, *b, c.bs, mode == 1, size);
      EXPECT_LT(worst, 1e-12 * size);
      std::vector<double> x(static_cast<size_t>(a->dimension())), y;
      for (size_t k = 0; k < x.size(); ++k) x[k] = std::cos(0.7 * static_cast<double>(k)) + 0.25;
      y = x;
      a->solve(x.data(), x.data());
      b->solve(y.data(), y.data());
      double largest = 0.0, apart = 0.0;
      for (size_t k = 0; k < x.size(); ++k) {
        largest = std::max(largest, std::fabs(y[k]));
        apart = std::max(apart, std::fabs(x[k] - y[k]));
      }
      EXPECT_LT(apart, 1e-11 * largest);
    }
}

TEST(DSSolverSupernodalTest, SolutionsSatisfyTheSystemThroughTheFront) {
  // The front with blocks of 3 on a padded brick: A x = b to round-off for both types.
  const Grid g = grid(8, 7, 6, 3, 8 * 7 * 6 * 3 - 1, false, -1);
  for (int type : {0, 1}) {
    QuietTracer tracer;
    DSSolver solver(&tracer);
    solver.initialize(0, type, 0);
    ASSERT_EQ(solver.set_ordering(7), 1);
    solver.load_matrix_arrays(g.n, 3, g.values.data(), g.rows.data(), g.starts.data());
    ASSERT_EQ(solver.allocate(), 1);
    ASSERT_EQ(solver.factorize(), 1);
    std::vector<double> b(static_cast<size_t>(g.n)), x, r(static_cast<size_t>(g.n), 0.0);
    for (int k = 0; k < g.n; ++k) b[static_cast<size_t>(k)] = std::sin(0.37 * k) + 0.5;
    x = b;
    ASSERT_EQ(solver.solve(x.data(), x.data()), 1);
    solver.multiply_add(x.data(), r.data());
    double worst = 0.0;
    for (int k = 0; k < g.n; ++k) worst = std::max(worst, std::fabs(r[static_cast<size_t>(k)] - b[static_cast<size_t>(k)]));
    EXPECT_LT(worst, 1e-12) << "type " << type;
  }
}

// A solution reports its progress at every s-th block row, s = ceil(rows / 24): the forward
// sweep at rows s, 2s, ... (the row reached), the backward sweep at rows from the last
// multiple of s down to 0 (the rows done, counted from the end); the values solve A x = b.
TEST(DSSolverSupernodalTest, SolutionReportsItsProgressAlongBothSweeps) {
  struct Recorder : QuietTracer {
    std::vector<int> values;
    void progress(int, int value) override { values.push_back(value); }
  };
  const Grid g = grid(9, 8, 7, 1, 9 * 8 * 7, false, -1);
  const std::unique_ptr<Ordering> o = ordering(g, 1, 7);
  ASSERT_NE(o, nullptr);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "L D L^T" : "L L^T");
    Recorder tracer;
    const std::unique_ptr<SparseGridMtx> a = matrix(g, 1, *o, tracer, mode);
    a->factorize();
    tracer.values.clear();
    const int rows = a->get_block_rows();
    ASSERT_GT(rows, 48);
    const int s = (rows + 23) / 24;
    std::vector<int> expected;
    for (int i = s; i < rows; i += s) expected.push_back(i);
    for (int i = ((rows - 1) / s) * s; i >= 0; i -= s) expected.push_back(rows - i);
    std::vector<double> b(static_cast<size_t>(g.n)), x, r(static_cast<size_t>(g.n), 0.0);
    for (int k = 0; k < g.n; ++k) b[static_cast<size_t>(k)] = std::sin(0.37 * k) + 0.5;
    x = b;
    a->solve(x.data(), x.data());
    EXPECT_EQ(tracer.values, expected);
    EXPECT_EQ(tracer.values.back(), rows);
    QuietTracer quiet;
    DSSolver solver(&quiet);
    solver.initialize(0, mode, 0);
    ASSERT_EQ(solver.set_ordering(7), 1);
    solver.load_matrix_arrays(g.n, 1, g.values.data(), g.rows.data(), g.starts.data());
    solver.multiply_add(x.data(), r.data());
    double worst = 0.0;
    for (int k = 0; k < g.n; ++k) worst = std::max(worst, std::fabs(r[static_cast<size_t>(k)] - b[static_cast<size_t>(k)]));
    EXPECT_LT(worst, 1e-12);
  }
}

TEST(DSSolverSupernodalTest, FactorsDoNotDependOnTheThreadCount) {
  const Grid g = grid(12, 11, 10, 3, 12 * 11 * 10 * 3, false, -1);
  const std::unique_ptr<Ordering> o = ordering(g, 3, 7);
  ASSERT_NE(o, nullptr);
  for (int mode : {0, 1}) {
    QuietTracer t1, t8;
    const std::unique_ptr<SparseGridMtx> a = matrix(g, 3, *o, t1, mode);
    a->factorize(1);
    const std::unique_ptr<SparseGridMtx> b = matrix(g, 3, *o, t8, mode);
    b->factorize(8);
    EXPECT_EQ(t8.last_progress, b->get_block_rows());
    EXPECT_EQ(t8.factored_equations, b->dimension());
    double size = 0.0;
    EXPECT_EQ(worst_cell_difference(*a, *b, 3, mode == 1, size), 0.0) << "mode " << mode;
  }
}

// The panels are kept from one factorisation to the next: new values of the same pattern
// factorise as in a fresh matrix, bit for bit, on one thread and on several, also where a
// pivot is replaced.
TEST(DSSolverSupernodalTest, RefactorisationEqualsAFreshFactorisation) {
  const Case kept[] = {cases[0], cases[2], cases[6], cases[7]};
  for (const Case& c : kept)
    for (int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << (mode == 0 ? " L D L^T" : " L L^T"));
      const Grid first = grid(c.nx, c.ny, c.nz, c.dofs, c.nx * c.ny * c.nz * c.dofs - c.missing, false, c.zero);
      Grid second = first;
      for (size_t k = 0; k < second.values.size(); ++k)
        if (k % 3 != 0) second.values[k] *= 0.5;
      const std::unique_ptr<Ordering> o = ordering(first, c.bs, c.code);
      ASSERT_NE(o, nullptr);
      for (int threads : {1, 4}) {
        QuietTracer ta, tb;
        const std::unique_ptr<SparseGridMtx> a = matrix(first, c.bs, *o, ta, mode);
        a->factorize(threads);
        a->load_values(descriptor(second));
        a->factorize(threads);
        const std::unique_ptr<SparseGridMtx> b = matrix(second, c.bs, *o, tb, mode);
        b->factorize(threads);
        double size = 0.0;
        EXPECT_EQ(worst_cell_difference(*a, *b, c.bs, mode == 1, size), 0.0) << threads << " threads";
        EXPECT_GT(size, 0.0);
      }
    }
}

}  // namespace
