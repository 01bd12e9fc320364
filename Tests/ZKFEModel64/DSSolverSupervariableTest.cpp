// The block-sparse solver on matrices whose node dofs do not couple alike: the
// supervariables of the blocks, the front's blocks of one equation with the solution of
// the separate scalar systems, and node blocks kept as they were where every dof of a
// node couples.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DirectSolver/DSSolver.h"
#include "ZKNodeGrid.h"

namespace {

struct QuietTracer : MathTracer {
  void print_text(const char*) override {}
};

// The lower triangle by columns of a matrix over the free (node, dof) pairs of an
// nx x ny x nz node grid with 3 dofs a node, numbered node by node: every dof couples
// with the dofs of the nodes one step away, all of them (coupled) or only its own field.
// Diagonally dominant, so positive definite.
struct System {
  int n = 0;
  std::vector<int> codes;  // (node, dof) -> equation, -1 fixed
  std::vector<int> rows, starts{0};
  std::vector<double> values;
  SparseColumnMtx descriptor() const {
    return {static_cast<uint32_t>(n), values.data(), rows.data(), starts.data(), 0, 0};
  }
};

System grid_system(int nx, int ny, int nz, bool coupled, const std::vector<int>& fixed) {
  System s;
  const int nodes = nx * ny * nz;
  s.codes.assign(static_cast<size_t>(nodes) * 3, 0);
  for (int f : fixed) s.codes[static_cast<size_t>(f)] = -1;
  std::vector<int> pair_of;
  for (int k = 0; k < nodes * 3; ++k)
    if (s.codes[static_cast<size_t>(k)] >= 0) {
      s.codes[static_cast<size_t>(k)] = static_cast<int>(pair_of.size());
      pair_of.push_back(k);
    }
  s.n = static_cast<int>(pair_of.size());
  for (int j = 0; j < s.n; ++j) {
    const int kj = pair_of[static_cast<size_t>(j)], p = kj / 3, d = kj % 3;
    std::vector<int> column;
    for (int q : node_grid_column(nx, ny, nz, 1, p, nodes))
      for (int e = 0; e < 3; ++e) {
        const int i = s.codes[static_cast<size_t>(q * 3 + e)];
        if (i >= j && (coupled || e == d)) column.push_back(i);
      }
    std::sort(column.begin(), column.end());
    for (int i : column) {
      s.rows.push_back(i);
      s.values.push_back(i == j ? 30.0 + d + 0.01 * (p % 7) : (-0.9 + 0.1 * ((i + 2 * j) % 5)) / (coupled ? 3.0 : 1.0));
    }
    s.starts.push_back(static_cast<int>(s.rows.size()));
  }
  return s;
}

// x := A^-1 b by a dense Cholesky factor of the equations `eqs` alone (the others of b
// left out).
void dense_solve(const System& s, const std::vector<int>& eqs, const std::vector<double>& b, std::vector<double>& x) {
  const size_t m = eqs.size();
  std::vector<int> local(static_cast<size_t>(s.n), -1);
  for (size_t k = 0; k < m; ++k) local[static_cast<size_t>(eqs[k])] = static_cast<int>(k);
  std::vector<double> a(m * m, 0.0), y(m);
  for (int j = 0; j < s.n; ++j)
    for (int p = s.starts[static_cast<size_t>(j)]; p < s.starts[static_cast<size_t>(j) + 1]; ++p) {
      const int r = local[static_cast<size_t>(s.rows[static_cast<size_t>(p)])], c = local[static_cast<size_t>(j)];
      if (r < 0 || c < 0) continue;
      a[static_cast<size_t>(r) * m + c] = a[static_cast<size_t>(c) * m + r] = s.values[static_cast<size_t>(p)];
    }
  for (size_t j = 0; j < m; ++j) {
    for (size_t k = 0; k < j; ++k) a[j * m + j] -= a[j * m + k] * a[j * m + k];
    a[j * m + j] = std::sqrt(a[j * m + j]);
    for (size_t i = j + 1; i < m; ++i) {
      for (size_t k = 0; k < j; ++k) a[i * m + j] -= a[i * m + k] * a[j * m + k];
      a[i * m + j] /= a[j * m + j];
    }
  }
  for (size_t i = 0; i < m; ++i) {
    y[i] = b[static_cast<size_t>(eqs[i])];
    for (size_t k = 0; k < i; ++k) y[i] -= a[i * m + k] * y[k];
    y[i] /= a[i * m + i];
  }
  for (size_t i = m; i-- > 0;) {
    for (size_t k = i + 1; k < m; ++k) y[i] -= a[k * m + i] * y[k];
    y[i] /= a[i * m + i];
    x[static_cast<size_t>(eqs[i])] = y[i];
  }
}

TEST(DSSolverSupervariableTest, ClassesAreTheDofsOfABlockWithOneAdjacency) {
  // Three nodes of 3 dofs: dofs 0, 1 couple with each other and with 3, 4; dof 2 only with
  // 5, and 5 with 8; node 2 couples its three dofs, 8 also with 5.
  const std::vector<std::vector<int>> lower = {{0, 1, 3, 4}, {1, 3, 4}, {2, 5},     {3, 4}, {4},
                                               {5, 8},       {6, 7, 8}, {7, 8}, {8}};
  std::vector<int> rows, starts{0};
  for (const std::vector<int>& column : lower) {
    rows.insert(rows.end(), column.begin(), column.end());
    starts.push_back(static_cast<int>(rows.size()));
  }
  const SparseColumnMtx m{9, nullptr, rows.data(), starts.data(), 0, 0};
  const std::vector<char> filled(9, 1);
  const BlockSplit split = split_blocks(*make_block_graph(m, 1), *make_block_graph(m, 3), 3, filled);
  EXPECT_EQ(split.class_of, (std::vector<int>{0, 0, 1, 2, 2, 3, 4, 4, 5}));
  EXPECT_EQ(split.classes, 6);
  EXPECT_EQ(split.scalar_entries, 31);  // closed rows 4 4 2 4 4 3 3 3 4
  EXPECT_EQ(split.block_entries, 63);   // 9 equation pairs per block pair: 0-0 0-1 1-1 1-2 2-2 and mirrors
  // Blocks that couple positions of their own stay whole.
  EXPECT_TRUE(split.coupled_within);
  EXPECT_FALSE(split.pays());
  EXPECT_FALSE(split_may_pay(m, *make_block_graph(m, 3), 3, nullptr));
  // A position without an equation belongs to no class and stores nothing.
  std::vector<char> partly = filled;
  partly[8] = 0;
  const BlockSplit without = split_blocks(*make_block_graph(m, 1), *make_block_graph(m, 3), 3, partly);
  EXPECT_EQ(without.class_of[8], -1);
  EXPECT_EQ(without.class_of[6], without.class_of[7]);
  // Whole node couplings: one class a block, the blocks hold the pattern.
  const System coupled = grid_system(3, 3, 2, true, {});
  const BlockSplit whole =
      split_blocks(*make_block_graph(coupled.descriptor(), 1), *make_block_graph(coupled.descriptor(), 3), 3,
                   std::vector<char>(static_cast<size_t>(coupled.n), 1));
  EXPECT_EQ(whole.classes, 18);
  EXPECT_EQ(whole.scalar_entries, whole.block_entries);
  EXPECT_FALSE(whole.pays());
  // Fields that do not couple: every position a class, a third of the block pattern.
  const System fields = grid_system(3, 3, 2, false, {});
  const std::unique_ptr<SparseConectivityMtxII> blocks = make_block_graph(fields.descriptor(), 3);
  const BlockSplit apart = split_blocks(*make_block_graph(fields.descriptor(), 1), *blocks, 3,
                                        std::vector<char>(static_cast<size_t>(fields.n), 1));
  EXPECT_EQ(apart.classes, fields.n);
  EXPECT_FALSE(apart.coupled_within);
  EXPECT_EQ(3 * apart.scalar_entries, apart.block_entries);
  EXPECT_TRUE(apart.pays());
  EXPECT_TRUE(split_may_pay(fields.descriptor(), *blocks, 3, nullptr));
}

TEST(DSSolverSupervariableTest, UncoupledFieldsFactorAsTheirSeparateScalarSystems) {
  // Each field alone by a dense factor against the front on the whole matrix; with blocks
  // of consecutive equations and with the nodes' code numbers. Fixed dofs shift the
  // blocks of consecutive equations across nodes, whose equations then couple: those
  // blocks stay whole.
  struct Case {
    int type, ordering;
    bool code_numbers;
    std::vector<int> fixed;
    int block_size;
  };
  const Case cases[] = {{1, 7, false, {}, 1},         {0, 7, false, {}, 1},       {1, 4, false, {4, 17, 40}, 3},
                        {0, 1, true, {4, 17, 40}, 1}, {1, 7, true, {0, 1, 2}, 1}, {0, 8, true, {}, 1}};
  for (const Case& c : cases) {
    const System s = grid_system(5, 4, 3, false, c.fixed);
    QuietTracer tracer;
    DSSolver solver(&tracer);
    solver.initialize(0, c.type, 0);
    ASSERT_EQ(solver.set_ordering(c.ordering), 1);
    solver.load_matrix(s.descriptor(), 3);
    if (c.code_numbers) solver.load_code_numbers(5 * 4 * 3, 3, s.codes.data());
    ASSERT_EQ(solver.allocate(), 1);
    ASSERT_NE(solver.get_factor(), nullptr);
    EXPECT_EQ(solver.get_factor()->get_block_size(), c.block_size) << c.type << " " << c.ordering;
    if (c.block_size == 1) EXPECT_EQ(solver.get_block_rows(), c.code_numbers ? 5 * 4 * 3 * 3 : s.n);
    ASSERT_EQ(solver.factorize(), 1);
    std::vector<double> b(static_cast<size_t>(s.n)), x, reference(static_cast<size_t>(s.n), 0.0);
    for (int k = 0; k < s.n; ++k) b[static_cast<size_t>(k)] = std::sin(0.37 * k) + 0.5;
    x = b;
    ASSERT_EQ(solver.solve(x.data(), x.data()), 1);
    for (int d = 0; d < 3; ++d) {
      std::vector<int> field;
      for (size_t k = static_cast<size_t>(d); k < s.codes.size(); k += 3)
        if (s.codes[k] >= 0) field.push_back(s.codes[k]);
      dense_solve(s, field, b, reference);
    }
    for (int k = 0; k < s.n; ++k)
      EXPECT_NEAR(x[static_cast<size_t>(k)], reference[static_cast<size_t>(k)], 1e-14)
          << c.type << " " << c.ordering << " x(" << k << ")";
  }
}

TEST(DSSolverSupervariableTest, CoupledNodesKeepTheirBlocksAndFactor) {
  // Every dof of a node couples: the front's factor is the node-block factor of the same
  // ordering, to the bit; also with a padded last block and blocks shifted by a fixed dof.
  for (const std::vector<int>& fixed : {std::vector<int>{}, std::vector<int>{359}, std::vector<int>{7, 200}}) {
    const System s = grid_system(6, 5, 4, true, fixed);
    for (int type : {0, 1}) {
      QuietTracer tracer;
      DSSolver solver(&tracer);
      solver.initialize(0, type, 0);
      ASSERT_EQ(solver.set_ordering(7), 1);
      solver.load_matrix(s.descriptor(), 3);
      ASSERT_EQ(solver.allocate(), 1);
      EXPECT_EQ(solver.get_factor()->get_block_size(), 3);
      ASSERT_EQ(solver.factorize(), 1);
      const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(s.descriptor(), 3);
      SparseGridMtx direct(s.descriptor(), 3, make_ordering(*graph, 7, nullptr, tracer), &tracer, type == 1 ? 1 : 0);
      direct.load_values(s.descriptor());
      direct.factorize();
      std::vector<double> b(static_cast<size_t>(direct.dimension()), 0.0);
      for (int k = 0; k < s.n; ++k) b[static_cast<size_t>(k)] = std::cos(0.21 * k);
      std::vector<double> x(b.begin(), b.begin() + s.n), y = b;
      solver.solve(x.data(), x.data());
      direct.solve(y.data(), y.data());
      for (int k = 0; k < s.n; ++k)
        ASSERT_EQ(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]) << type << " x(" << k << ")";
    }
  }
}

}  // namespace
