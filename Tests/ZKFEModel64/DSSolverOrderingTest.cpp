// The block-sparse solver's orderings, incomplete factorisations with conjugate
// gradients, values loaded from the descriptor, diagonal scaling, the accuracy check and
// the front's refusals. Known systems: the 5-point Laplacian of a grid with x(i) = i.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DirectSolver/DSSolver.h"

namespace {

struct TextTracer : MathTracer {
  std::string text;
  void print_text(const char* t) override { text += t; }
};

typedef std::vector<std::vector<double>> Dense;

// 4 on the diagonal, -1 to the grid neighbours: symmetric positive definite.
Dense grid_laplacian(int nx, int ny) {
  const int n = nx * ny;
  Dense A(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) {
      const int i = x + y * nx;
      A[i][i] = 4.0;
      if (x + 1 < nx) A[i][i + 1] = A[i + 1][i] = -1.0;
      if (y + 1 < ny) A[i][i + nx] = A[i + nx][i] = -1.0;
    }
  return A;
}

// The lower triangle (or, for L U, the whole matrix) by columns, 0-based, with values.
struct LowerWithValues {
  std::vector<int> rows, starts{0};
  std::vector<double> values;
  int n;
  explicit LowerWithValues(const Dense& A, bool whole = false) : n(static_cast<int>(A.size())) {
    for (int j = 0; j < n; ++j) {
      for (int i = whole ? 0 : j; i < n; ++i)
        if (i == j || A[i][j] != 0.0) {
          rows.push_back(i);
          values.push_back(A[i][j]);
        }
      starts.push_back(static_cast<int>(rows.size()));
    }
  }
  SparseColumnMtx descriptor(bool with_values) const {
    return {static_cast<uint32_t>(n), with_values ? values.data() : nullptr, rows.data(), starts.data(), 0, 0};
  }
};

std::vector<double> times(const Dense& A, const std::vector<double>& x) {
  std::vector<double> b(x.size(), 0.0);
  for (size_t i = 0; i < x.size(); ++i)
    for (size_t j = 0; j < x.size(); ++j) b[i] += A[i][j] * x[j];
  return b;
}

std::vector<double> ramp(size_t n) {
  std::vector<double> x;
  for (size_t i = 1; i <= n; ++i) x.push_back(static_cast<double>(i));
  return x;
}

// A solver with the grid's values loaded through the descriptor.
std::unique_ptr<DSSolver> loaded(TextTracer& tracer, const LowerWithValues& lower, int type, int bs, int code = -1) {
  auto solver = std::make_unique<DSSolver>(&tracer);
  solver->initialize(0, type, 0);
  if (code >= 0) solver->set_ordering(code);
  solver->load_matrix_arrays(lower.n, bs, lower.values.data(), lower.rows.data(), lower.starts.data());
  return solver;
}

struct OrderingCase {
  const char* name;
  int code, type, block_size;
  const char* report;
};

class DSSolverOrderingCaseTest : public ::testing::TestWithParam<OrderingCase> {};

TEST_P(DSSolverOrderingCaseTest, GridSolvesToTheKnownSolution) {
  const OrderingCase& c = GetParam();
  const Dense A = grid_laplacian(6, 5);
  const LowerWithValues lower(A, c.type == 2);
  TextTracer tracer;
  std::unique_ptr<DSSolver> solver = loaded(tracer, lower, c.type, c.block_size, c.code);
  EXPECT_EQ(solver->get_ordering_code(), c.code);
  ASSERT_EQ(solver->allocate(), 1) << tracer.text;
  ASSERT_EQ(solver->factorize(), 1);
  std::vector<double> x = times(A, ramp(30));
  ASSERT_EQ(solver->solve(x.data(), x.data()), 1);
  for (int i = 0; i < 30; ++i) EXPECT_NEAR(x[i], i + 1.0, 1e-11) << "x(" << i + 1 << ")";
  EXPECT_NE(tracer.text.find(c.report), std::string::npos) << tracer.text;
  // A x = 1 solved back: the residual is round-off alone.
  EXPECT_LT(solver->check_accuracy(), 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DSSolverOrderingCaseTest,
    ::testing::Values(OrderingCase{"NoneLdl", 0, 0, 1, " ordering            : None"},
                      OrderingCase{"ReverseCuthillMcKeeLlt", 1, 1, 2, " ordering            : Reverse Cuthill-McKee"},
                      OrderingCase{"CuthillMcKeeLdl", 2, 0, 3, " ordering            : Cuthill-McKee"},
                      OrderingCase{"MinimumDegreeLu", 3, 2, 2, " ordering            : MinimumDegree"},
                      OrderingCase{"ApproxMinimumDegreeLdl", 4, 0, 2, " ordering            : ApproxMinimumDegree"},
                      OrderingCase{"RecursiveBisectionLdl", 6, 0, 1, " ordering            : RecursiveBiSection"},
                      OrderingCase{"RecursiveBisectionLlt", 6, 1, 4, " ordering            : RecursiveBiSection"},
                      OrderingCase{"MetisLlt", 7, 1, 3, " ordering            : Metis"},
                      OrderingCase{"MetisLu", 7, 2, 1, " ordering            : Metis"},
                      OrderingCase{"ColamdLdl", 8, 0, 2, " ordering            : ColAMD"},
                      OrderingCase{"ColamdLu", 8, 2, 3, " ordering            : ColAMD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DSSolverOrderingTest, CuthillMcKeeTakesLevelsWithNeighboursInDescendingRowOrder) {
  // Edges 0-1, 0-2, 0-3, 3-4; row sizes 3 1 1 2 1. Start at 1 (smallest, lowest index),
  // then 0, then 0's row from its end: 3, 2; then 4 from 3's row.
  SparseConectivityMtxII graph(5);
  const int edges[][2] = {{0, 1}, {0, 2}, {0, 3}, {3, 4}};
  for (const auto& e : edges) {
    graph.row(e[0]).add(e[1]);
    graph.row(e[1]).add(e[0]);
  }
  const IntArrayList list = cuthill_mckee_list(graph);
  EXPECT_EQ(std::vector<int>(list.data(), list.data() + list.count()), (std::vector<int>{1, 0, 3, 2, 4}));
  TextTracer tracer;
  const std::unique_ptr<Ordering> reverse = make_ordering(graph, 1, nullptr, tracer);
  EXPECT_EQ(reverse->order, (std::vector<int>{4, 2, 3, 0, 1}));
  for (int k = 0; k < 5; ++k) EXPECT_EQ(reverse->positions[static_cast<size_t>(reverse->order[static_cast<size_t>(k)])], k);
}

TEST(DSSolverOrderingTest, IncompleteStructureHasNoFillAndLastNodesGoLast) {
  // A 5 x 5 grid has 40 edges; its complete factor fills, the incomplete one keeps the
  // 40 couplings alone.
  const LowerWithValues lower(grid_laplacian(5, 5));
  TextTracer tracer;
  long complete = 0, incomplete = 0;
  for (int code : {4, 5}) {
    const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(lower.descriptor(false), 1);
    const std::unique_ptr<Ordering> o = make_ordering(*graph, code, nullptr, tracer);
    for (const auto& row : o->structure) (code == 4 ? complete : incomplete) += static_cast<long>(row.size());
  }
  EXPECT_EQ(incomplete, 40);
  EXPECT_GT(complete, 40);
  const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(lower.descriptor(false), 1);
  IntArrayList last;
  last.add(12);
  last.add(3);
  const std::unique_ptr<Ordering> o = make_ordering(*graph, 9, &last, tracer);
  ASSERT_EQ(o->order.size(), 25u);
  EXPECT_EQ(o->positions[12] >= 23 && o->positions[3] >= 23, true);
  EXPECT_NE(tracer.text.find(" ordering            : ApproxMinimumDegreeIncomplete"), std::string::npos);
}

SparseConectivityMtxII graph_of_edges(int n, const std::vector<std::pair<int, int>>& edges) {
  SparseConectivityMtxII graph(n);
  for (const auto& [a, b] : edges) {
    graph.row(a).add(b);
    graph.row(b).add(a);
  }
  return graph;
}

TEST(DSSolverOrderingTest, MinimumDegreeFollowsExactDegreesAndMergesIndistinguishableNodes) {
  struct Case {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> order;
  };
  const Case cases[] = {
      // Leaves of degree 1 go first in index order; the centre, left with degree 0, last.
      {"star", 5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}, {1, 2, 3, 4, 0}},
      // The cycle 0-1-3-2: eliminating 0 leaves 1 and 2 with the same neighbours, they merge
      // into one supervariable of degree 1, ordered next with the higher index first.
      {"four-cycle", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {0, 2, 1, 3}},
      {"path", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {0, 1, 2, 3, 4}},
      {"one node", 1, {}, {0}},
      {"no nodes", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SparseConectivityMtxII graph = graph_of_edges(c.n, c.edges);
    EXPECT_EQ(minimum_degree_ordering(graph, nullptr), c.order) << c.name;
  }
}

TEST(DSSolverOrderingTest, MinimumDegreeFillsAGridFarBelowTheBandAndAsLittleAsTheApproximateOne) {
  // A 12 x 12 grid: in natural order the factor fills the whole band, 12 entries in every
  // row above the first grid row and 11 in that row, 1,595 in all; minimum degree needs little more than half of that, and exact and
  // approximate degrees end within a few per cent of each other.
  const LowerWithValues lower(grid_laplacian(12, 12));
  const int codes[3] = {0, 3, 4};
  long fill[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    TextTracer tracer;
    const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(lower.descriptor(false), 1);
    const std::unique_ptr<Ordering> o = make_ordering(*graph, codes[k], nullptr, tracer);
    std::vector<int> sorted = o->order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 144; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i);
    for (const auto& row : o->structure) fill[k] += static_cast<long>(row.size());
  }
  EXPECT_EQ(fill[0], 1595);
  EXPECT_LT(fill[1], fill[0] * 6 / 10) << fill[1];
  EXPECT_LT(std::abs(fill[1] - fill[2]), fill[2] / 20) << fill[1] << " " << fill[2];
}

TEST(DSSolverOrderingTest, MinimumDegreeOrdersTheLastListLast) {
  const LowerWithValues lower(grid_laplacian(5, 5));
  const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(lower.descriptor(false), 1);
  IntArrayList last;
  for (int v : {12, 0, 12, 99}) last.add(v);  // a repeat and an index outside the graph are passed over
  const std::vector<int> order = minimum_degree_ordering(*graph, &last);
  ASSERT_EQ(order.size(), 25u);
  EXPECT_EQ(std::vector<int>(order.end() - 2, order.end()) == (std::vector<int>{0, 12}) ||
                std::vector<int>(order.end() - 2, order.end()) == (std::vector<int>{12, 0}),
            true);
}

TEST(DSSolverOrderingTest, MinimumDegreeOrdersEveryNodeOnceOnIrregularGraphs) {
  // Random graphs with repeated edges, isolated nodes and several components, with and
  // without a last list: every node is ordered exactly once and the last list ends it.
  unsigned state = 12345u;
  const auto draw = [&](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
  };
  for (int n : {2, 3, 17, 60, 200}) {
    std::vector<std::pair<int, int>> edges;
    for (int k = 0; k < 2 * n; ++k) {
      const int a = draw(n), b = draw(n);
      if (a != b) edges.emplace_back(a, b);
    }
    SparseConectivityMtxII graph = graph_of_edges(n, edges);
    IntArrayList last;
    last.add(n - 1);
    const IntArrayList* lists[2] = {nullptr, &last};
    for (const IntArrayList* l : lists) {
      const std::vector<int> order = minimum_degree_ordering(graph, l);
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(static_cast<int>(sorted.size()), n);
      for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i) << n;
      if (l != nullptr) EXPECT_EQ(order.back(), n - 1) << n;
    }
  }
}

TEST(DSSolverOrderingTest, CodesOutsideTheTableGiveNoOrdering) {
  SparseConectivityMtxII graph(2);
  for (int code : {10, -1}) {
    TextTracer tracer;
    EXPECT_EQ(make_ordering(graph, code, nullptr, tracer), nullptr) << code;
    EXPECT_NE(tracer.text.find("!!!! Incorrect ordering selected !!!!"), std::string::npos) << tracer.text;
  }
}

TEST(DSSolverOrderingTest, LibraryOrderingsReportTheGraphOptimizationWithItsTime) {
  const LowerWithValues lower(grid_laplacian(4, 4));
  for (int code : {7, 8}) {
    TextTracer tracer;
    const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(lower.descriptor(false), 1);
    ASSERT_NE(make_ordering(*graph, code, nullptr, tracer), nullptr) << code;
    const size_t at = tracer.text.find("Graph ordering optimization : ");
    ASSERT_NE(at, std::string::npos) << tracer.text;
    EXPECT_NE(tracer.text.find(" s...", at), std::string::npos) << tracer.text;
    EXPECT_EQ(tracer.text.find("Symbolic QG factorization"), std::string::npos) << tracer.text;
  }
}

TEST(DSSolverOrderingTest, SetOrderingKeepsTheCodeItRefuses) {
  struct Case {
    int code, result, kept;
  };
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, 0, 0);
  EXPECT_EQ(solver.get_ordering_code(), 4);
  for (const Case& c : {Case{0, 1, 0}, Case{3, 1, 3}, Case{5, 0, 3}, Case{6, 1, 6}, Case{7, 1, 7}, Case{8, 1, 8},
                        Case{9, 0, 8}, Case{-2, 0, 8}}) {
    tracer.text.clear();
    EXPECT_EQ(solver.set_ordering(c.code), c.result) << c.code;
    EXPECT_EQ(solver.get_ordering_code(), c.kept) << c.code;
    EXPECT_EQ(tracer.text.find("Selected ordering type is not implemented! Default value is used.") != std::string::npos,
              c.result == 0);
  }
  // Default codes: incomplete types 5, diagonal scaling 0; skyline storage 1 for type 4.
  const int defaults[][3] = {{1, 0, 4}, {2, 0, 4}, {3, 0, 5}, {4, 0, 5}, {5, 0, 0}, {4, 1, 1}, {0, 1, 0}};
  for (const auto& d : defaults) {
    solver.initialize(0, d[0], d[1]);
    EXPECT_EQ(solver.get_ordering_code(), d[2]) << d[0] << " " << d[1];
  }
}

// Without an ordering named the complete factorisations of large systems take nested
// dissection; a named ordering, also the default's own code, is kept, and small systems
// keep approximate minimum degree. The grid Laplacian of 80 x 80 nodes (one dof each)
// solves to x(i) = 1 whichever ordering was taken.
TEST(DSSolverOrderingTest, NoOrderingNamedTakesNestedDissectionForLargeSystems) {
  struct Case {
    int side, type, code;
    const char* report;
  };
  const char* const kMetis = " ordering            : Metis (multilevel nested dissection)";
  for (const Case& c : {Case{80, 1, -1, kMetis}, Case{80, 0, -1, kMetis},
                        Case{80, 1, 4, " ordering            : ApproxMinimumDegree"},
                        Case{80, 3, -1, " ordering            : ApproxMinimumDegreeIncomplete"},
                        Case{20, 1, -1, " ordering            : ApproxMinimumDegree"}}) {
    SCOPED_TRACE(std::to_string(c.side) + " type " + std::to_string(c.type) + " code " + std::to_string(c.code));
    const int n = c.side * c.side;
    LowerWithValues lower(Dense{});
    lower.n = n;
    std::vector<double> b(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
      const int x = j % c.side;
      const int neighbours[] = {j, x + 1 < c.side ? j + 1 : -1, j + c.side < n ? j + c.side : -1};
      for (int i : neighbours) {
        if (i < 0) continue;
        lower.rows.push_back(i);
        lower.values.push_back(i == j ? 4.0 : -1.0);
      }
      lower.starts.push_back(static_cast<int>(lower.rows.size()));
      // Row sums of the Laplacian: 4 less one for each neighbour.
      b[static_cast<size_t>(j)] = 4.0 - (x > 0) - (x + 1 < c.side) - (j >= c.side) - (j + c.side < n);
    }
    TextTracer tracer;
    std::unique_ptr<DSSolver> solver = loaded(tracer, lower, c.type, 1, c.code);
    ASSERT_EQ(solver->allocate(), 1) << tracer.text;
    EXPECT_NE(tracer.text.find(std::string(c.report) + "\n"), std::string::npos) << tracer.text;
    if (c.type == 3) continue;
    ASSERT_EQ(solver->factorize(), 1);
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    ASSERT_EQ(solver->solve(x.data(), b.data()), 1);
    for (int i = 0; i < n; i += 97) EXPECT_NEAR(x[static_cast<size_t>(i)], 1.0, 1e-11) << "x(" << i + 1 << ")";
  }
}

// ---- conjugate gradients ----

struct CgCase {
  const char* name;
  int type;  // 0 complete L D L^T, 3 incomplete L D L^T, 4 incomplete L L^T
  bool preconditioned;
  int max_iterations, least, most;  // iterations expected in [least, most]
};

class DSSolverCgTest : public ::testing::TestWithParam<CgCase> {};

TEST_P(DSSolverCgTest, ConvergesToTheKnownSolution) {
  const CgCase& c = GetParam();
  const Dense A = grid_laplacian(9, 8);
  const LowerWithValues lower(A);
  TextTracer tracer;
  std::unique_ptr<DSSolver> solver = loaded(tracer, lower, c.type, 2);
  ASSERT_EQ(solver->allocate(), 1);
  ASSERT_EQ(solver->factorize(), 1);
  const std::vector<double> b = times(A, ramp(72));
  std::vector<double> x(72, 0.0);
  const int iterations = c.preconditioned ? solver->solve_pcg(b.data(), x.data(), 1e-12, c.max_iterations)
                                          : solver->solve_cg(b.data(), x.data(), 1e-12, c.max_iterations);
  EXPECT_GE(iterations, c.least) << tracer.text;
  EXPECT_LE(iterations, c.most) << tracer.text;
  for (int i = 0; i < 72; ++i) EXPECT_NEAR(x[i], i + 1.0, 1e-8) << "x(" << i + 1 << ")";
  EXPECT_NE(tracer.text.find("Starting PCG \n epsilon : "), std::string::npos);
  if (c.preconditioned) {
    const std::string success = "Success after " + std::to_string(iterations) + " iterations\n";
    EXPECT_NE(tracer.text.find(success), std::string::npos) << tracer.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Preconditioners, DSSolverCgTest,
    ::testing::Values(
        // The complete factor solves at once; the incomplete ones need a few steps, and
        // plain CG on 72 equations at most 72 in exact arithmetic.
        CgCase{"CompleteFactorOneStep", 0, true, 100, 1, 1}, CgCase{"IncompleteLdl", 3, true, 100, 2, 40},
        CgCase{"IncompleteLlt", 4, true, 100, 2, 40}, CgCase{"Unpreconditioned", 0, false, 200, 2, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DSSolverCgTest, IncompletePreconditionerBeatsPlainGradients) {
  const Dense A = grid_laplacian(12, 12);
  const LowerWithValues lower(A);
  TextTracer tracer;
  std::unique_ptr<DSSolver> solver = loaded(tracer, lower, 3, 1);
  solver->allocate();
  solver->factorize();
  EXPECT_NE(tracer.text.find("\nIncomplete LDL factorization : "), std::string::npos);
  const std::vector<double> b = times(A, ramp(144));
  std::vector<double> x(144, 0.0), y(144, 0.0);
  const int pcg = solver->solve_pcg(b.data(), x.data(), 1e-10, 500);
  const int cg = solver->solve_cg(b.data(), y.data(), 1e-10, 500);
  EXPECT_GT(pcg, 0);
  EXPECT_LT(pcg, cg);
}

TEST(DSSolverCgTest, IterationLimitAndZeroRightHandSide) {
  const Dense A = grid_laplacian(4, 4);
  const LowerWithValues lower(A);
  TextTracer tracer;
  std::unique_ptr<DSSolver> solver = loaded(tracer, lower, 3, 1);
  solver->allocate();
  solver->factorize();
  std::vector<double> b = times(A, ramp(16)), x(16, 0.0);
  EXPECT_EQ(solver->solve_pcg(b.data(), x.data(), 1e-12, 1), -1);
  EXPECT_NE(tracer.text.find("Failed after 1 iterations\n"), std::string::npos) << tracer.text;
  std::vector<double> zero(16, 0.0);
  std::fill(x.begin(), x.end(), 0.0);
  EXPECT_EQ(solver->solve_cg(zero.data(), x.data(), 1e-12, 10), 0);
  EXPECT_NE(tracer.text.find("Zero right hand side vector.\n"), std::string::npos);
}

// ---- the front's other paths ----

TEST(DSSolverFrontTest, ValuesLoadedAfterAllocationReplaceTheAddedOnes) {
  // [4 1 0; 1 3 1; 0 1 2] (1 2 3) = (6 10 8)
  const Dense A = {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}};
  const LowerWithValues lower(A);
  TextTracer tracer;
  DSSolver solver(&tracer);
  EXPECT_EQ(solver.load_values(lower.descriptor(true)), 0);
  EXPECT_NE(tracer.text.find("\nFirst load matrix.\n"), std::string::npos);
  solver.initialize(0, 0, 0);
  solver.load_matrix(lower.descriptor(false), 2);
  ASSERT_EQ(solver.allocate(), 1);
  EXPECT_EQ(solver.check_accuracy(), -1.0) << "no values in the descriptor";
  *solver.element_ptr(0, 0) += 100.0;
  ASSERT_EQ(solver.load_values(lower.descriptor(true)), 1);
  EXPECT_NE(tracer.text.find("\nLoading matrix data"), std::string::npos);
  solver.factorize();
  std::vector<double> x = {6, 10, 8};
  solver.solve(x.data(), x.data());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], i + 1.0, 1e-13);
  std::vector<double> y(3, 0.0);
  const std::vector<double> ones = {1, 1, 1};
  solver.multiply_add(ones.data(), y.data());
  EXPECT_EQ(y, (std::vector<double>{5, 5, 3})) << "row sums of the mirrored lower triangle";
}

TEST(DSSolverFrontTest, DiagonalScalingDividesByTheDiagonal) {
  const Dense A = {{4, 1, 0}, {1, 2, 1}, {0, 1, 5}};
  const LowerWithValues lower(A);
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, 5, 0);
  solver.load_matrix(lower.descriptor(true), 1);
  EXPECT_EQ(solver.allocate(), 0);
  EXPECT_NE(tracer.text.find("Unknown solver type."), std::string::npos);
  std::vector<double> x = {8, 3, 10};
  EXPECT_EQ(solver.solve(x.data(), x.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{2, 1.5, 2}));
}

TEST(DSSolverFrontTest, CompleteRunReportsItsPhases) {
  for (int type = 0; type <= 4; ++type) {
    const LowerWithValues lower(grid_laplacian(3, 3), type == 2);
    TextTracer tracer;
    std::unique_ptr<DSSolver> solver = loaded(tracer, lower, type, 2);
    EXPECT_EQ(solver->allocate_and_factorize(), 1);
    const char* const titles[] = {"Sparse matrix LDL factorization\n", "Sparse matrix LL factorization\n",
                                  "Sparse matrix LU factorization\n", "Incomplete matrix LDL factorization\n",
                                  "Incomplete matrix LL factorization\n"};
    for (const char* t : {titles[type], "Starting on          : ", "Ending on            : ",
                          " block multiplications\n", "Whole solution (end-start)  : "})
      EXPECT_NE(tracer.text.find(t), std::string::npos) << type << ": " << t;
    EXPECT_LT(solver->check_accuracy(), type >= 3 ? 1.0 : 1e-14) << type;
  }
}

TEST(DSSolverFrontTest, SkylineStorageAndUnfactorisedTypeLeaveTheRightHandSide) {
  const LowerWithValues lower(grid_laplacian(2, 2));
  TextTracer tracer;
  std::unique_ptr<DSSolver> solver = loaded(tracer, lower, 0, 1);
  solver->initialize(0, 0, 1);
  solver->load_matrix(lower.descriptor(true), 1);
  EXPECT_EQ(solver->allocate(), 1);
  EXPECT_EQ(solver->factorize(), 1);
  std::vector<double> x = {1, 2, 3, 4};
  EXPECT_EQ(solver->solve(x.data(), x.data()), 1);
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 4}));
  solver->initialize(0, 1, 1);
  solver->load_matrix(lower.descriptor(true), 1);
  EXPECT_EQ(solver->allocate(), 0);
  EXPECT_NE(tracer.text.find("\nSkyline matrix doesn't support this solver type!\n"), std::string::npos);
  solver->initialize(0, 0, 2);
  solver->load_matrix(lower.descriptor(true), 1);
  EXPECT_EQ(solver->allocate(), 0);
  EXPECT_NE(tracer.text.find("\nUnknown matrix storage type.\n"), std::string::npos);
  // Type 6 builds the L D L^T matrix and never factorises it.
  solver->initialize(0, 6, 0);
  solver->load_matrix(lower.descriptor(true), 1);
  EXPECT_EQ(solver->allocate(), 1);
  EXPECT_EQ(solver->factorize(), 1);
  EXPECT_DOUBLE_EQ(*solver->element_ptr(1, 1), 4.0);
  EXPECT_EQ(solver->toggle_keep_condensed(), 1);
  EXPECT_EQ(solver->get_keep_condensed(), 1);
  EXPECT_EQ(solver->reset(), 0);
  EXPECT_FALSE(solver->has_block_matrix());
}

// ---- node code numbers and static condensation ----

// Three nodes of two dofs; node 0 carries equations 2, 3 and node 1 equations 0, 1, so
// that positions differ from equations; node 2 carries 4, 5, retained when asked.
struct NodeSystem {
  Dense A;
  std::vector<double> x = ramp(6), b;
  NodeSystem() : A(6, std::vector<double>(6, 0.0)) {
    for (int i = 0; i < 6; ++i) {
      A[i][i] = 4.0;
      if (i + 1 < 6) A[i][i + 1] = A[i + 1][i] = -1.0;
    }
    A[0][4] = A[4][0] = -1.0;
    A[2][5] = A[5][2] = -1.0;
    b = times(A, x);
  }
};

TEST(DSSolverCondensationTest, CodeNumbersPlaceEquationsAtTheirNodes) {
  const NodeSystem s;
  const LowerWithValues lower(s.A);
  const int codes[] = {2, 3, 0, 1, 4, 5};
  // Blocks of the structure's size cut the node-dof positions, whether or not they
  // match a node's dofs.
  for (int type : {0, 1, 0}) {
    TextTracer tracer;
    DSSolver solver(&tracer);
    solver.initialize(0, type, 0);
    solver.load_matrix(lower.descriptor(true), type == 1 ? 3 : 2);
    solver.load_code_numbers(3, 2, codes);
    ASSERT_EQ(solver.allocate(), 1) << tracer.text;
    solver.factorize();
    std::vector<double> x = s.b;
    solver.solve(x.data(), x.data());
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], i + 1.0, 1e-13) << type << " x(" << i + 1 << ")";
  }
}

TEST(DSSolverCondensationTest, CodeNumbersKeepTheBlockSizeOfTheStructure) {
  // Three nodes of two dofs under blocks of 1, 3 and 4 positions: the factor's blocks
  // are the structure's, the node count does not limit the positions a block size
  // smaller than the dofs needs, and the solution is the same.
  const NodeSystem s;
  const LowerWithValues lower(s.A), whole(s.A, true);
  const int codes[] = {2, 3, 0, 1, 4, 5};
  const struct {
    int block_size, dimension;
    const char* statistics;
  } cases[] = {{1, 6, " blocks size         : 1x1"}, {3, 9, " blocks size         : 3x3"},
               {4, 12, " blocks size         : 4x4"}};
  for (const auto& c : cases) {
    TextTracer tracer;
    DSSolver solver(&tracer);
    // L U takes whole blocks (the complete symmetric forms may split them).
    solver.initialize(0, 2, 0);
    solver.load_matrix(whole.descriptor(true), c.block_size);
    solver.load_code_numbers(3, 2, codes);
    ASSERT_EQ(solver.allocate(), 1) << tracer.text;
    ASSERT_NE(solver.get_factor(), nullptr);
    EXPECT_EQ(solver.get_factor()->dimension(), c.dimension) << c.block_size;
    EXPECT_NE(tracer.text.find(c.statistics), std::string::npos) << tracer.text;
    solver.factorize();
    std::vector<double> x = s.b;
    solver.solve(x.data(), x.data());
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], i + 1.0, 1e-13) << c.block_size << " x(" << i + 1 << ")";
  }
  // Condensation of node 2 with blocks of one position: each retained dof is a block of
  // its own, and the leading equations come back exactly.
  const int retained[] = {2, 3, 0, 1, -6, -7};
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, 0, 0);
  solver.load_matrix(lower.descriptor(true), 1);
  solver.load_code_numbers(3, 2, retained);
  std::vector<double> S(4, 0.0), b = s.b, x(6, 0.0);
  solver.condense(S.data(), nullptr, b.data(), 1);
  EXPECT_NE(tracer.text.find(" blocks size         : 1x1"), std::string::npos) << tracer.text;
  const double det = S[0] * S[3] - S[2] * S[1];
  ASSERT_GT(std::fabs(det), 1e-12);
  x[4] = (b[4] * S[3] - S[2] * b[5]) / det;
  x[5] = (S[0] * b[5] - b[4] * S[1]) / det;
  solver.condense(nullptr, x.data(), b.data(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], i + 1.0, 1e-12) << "x(" << i + 1 << ")";
}

TEST(DSSolverCondensationTest, RetainedNodeGivesTheSchurComplementAndTheFullSolution) {
  const NodeSystem s;
  const LowerWithValues lower(s.A);
  // Node 2's dofs retained: codes -(4) - 2 and -(5) - 2.
  const int codes[] = {2, 3, 0, 1, -6, -7};
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, 0, 0);
  solver.load_matrix(lower.descriptor(true), 2);
  solver.load_code_numbers(3, 2, codes);
  EXPECT_EQ(tracer.text.find("Warning: Array of non-condensed"), std::string::npos);
  std::vector<double> S(4, 0.0), b = s.b, x(6, 0.0);
  solver.condense(S.data(), nullptr, b.data(), 1);
  EXPECT_DOUBLE_EQ(S[1], S[2]) << "symmetric";
  // S x2 = b2' by Cramer's rule; x2 must be (5, 6).
  const double det = S[0] * S[3] - S[2] * S[1];
  ASSERT_GT(std::fabs(det), 1e-12);
  x[4] = (b[4] * S[3] - S[2] * b[5]) / det;
  x[5] = (S[0] * b[5] - b[4] * S[1]) / det;
  EXPECT_NEAR(x[4], 5.0, 1e-12);
  EXPECT_NEAR(x[5], 6.0, 1e-12);
  // The diagonal of S is below A's: A22 - A21 A11^-1 A12 with A11 positive definite.
  EXPECT_LT(S[0], 4.0);
  EXPECT_LT(S[3], 4.0);
  solver.condense(nullptr, x.data(), b.data(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], i + 1.0, 1e-12) << "x(" << i + 1 << ")";
  // Step 3: the leading system A11 x1 = b1 alone.
  std::vector<double> b1(6, 0.0), x1(6, 0.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) b1[i] += s.A[i][j] * s.x[j];
  solver.condense(nullptr, x1.data(), b1.data(), 3);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(x1[i], i + 1.0, 1e-12) << "x1(" << i + 1 << ")";
}

// The partial decomposition is made once: a second right-hand side is reduced and
// solved with it (S x2 = b2' holds for the new x), without a second factorisation. With
// the keep flag set before any decomposition exists, the first step has nothing to use and
// leaves the right-hand side as it is.
TEST(DSSolverCondensationTest, LaterRightHandSidesReuseThePartialDecomposition) {
  const NodeSystem s;
  const LowerWithValues lower(s.A);
  const int codes[] = {2, 3, 0, 1, -6, -7};
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, 0, 0);
  solver.load_matrix(lower.descriptor(true), 2);
  solver.load_code_numbers(3, 2, codes);
  std::vector<double> S(4, 0.0), b = s.b;
  solver.condense(S.data(), nullptr, b.data(), 1);
  const std::vector<double> x2 = {6, 5, 4, 3, 2, 1};
  std::vector<double> b2 = times(s.A, x2), unused(4, -1.0);
  solver.condense(unused.data(), nullptr, b2.data(), 1);
  EXPECT_EQ(unused, std::vector<double>(4, -1.0)) << "no second dense block";
  size_t titles = 0;
  for (size_t at = tracer.text.find("Numerical LDL factorization : "); at != std::string::npos;
       at = tracer.text.find("Numerical LDL factorization : ", at + 1))
    ++titles;
  EXPECT_EQ(titles, 1u) << tracer.text;
  // S is stored by rows of the retained equations 4 and 5 (symmetric).
  EXPECT_NEAR(b2[4], S[0] * x2[4] + S[1] * x2[5], 1e-12);
  EXPECT_NEAR(b2[5], S[2] * x2[4] + S[3] * x2[5], 1e-12);
  std::vector<double> x(6, 0.0);
  x[4] = x2[4], x[5] = x2[5];
  solver.condense(nullptr, x.data(), b2.data(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], x2[i], 1e-12) << "x(" << i + 1 << ")";

  TextTracer other;
  DSSolver kept(&other);
  kept.initialize(0, 0, 0);
  kept.load_matrix(lower.descriptor(true), 2);
  kept.load_code_numbers(3, 2, codes);
  EXPECT_EQ(kept.toggle_keep_condensed(), 1);
  std::vector<double> b3 = s.b;
  kept.condense(S.data(), nullptr, b3.data(), 1);
  EXPECT_EQ(b3, s.b);
  EXPECT_EQ(other.text.find("Numerical LDL factorization"), std::string::npos) << other.text;
}

TEST(DSSolverCondensationTest, CouplingBlockReadsTheLastColumnsOfTheDescriptor) {
  // The whole matrix by columns: A(0, 4) = A(3, 4) = -1 and A(2, 5) = -1 are the
  // couplings of the leading four equations with the retained two.
  const NodeSystem s;
  const LowerWithValues whole(s.A, true);
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, 0, 0);
  solver.load_matrix(whole.descriptor(true), 2);
  const int codes[] = {2, 3, 0, 1, -6, -7};
  solver.load_code_numbers(3, 2, codes);
  std::vector<double> out(8, 7.0);
  solver.get_coupling(out.data());
  EXPECT_EQ(out, (std::vector<double>{-1, 0, 0, 0, 0, -1, -1, 0}));
}

TEST(DSSolverCondensationTest, EquationWithoutANodeDofGetsZero) {
  // diag(2, 3, 4): equation 2 has no node-dof position (codes -1), the others solve.
  const Dense A = {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
  const LowerWithValues lower(A);
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, 0, 0);
  solver.load_matrix(lower.descriptor(true), 2);
  const int codes[] = {0, -1, 1, -1};
  solver.load_code_numbers(2, 2, codes);
  ASSERT_EQ(solver.allocate(), 1);
  solver.factorize();
  std::vector<double> x = {4, 9, 8};
  solver.solve(x.data(), x.data());
  EXPECT_EQ(x, (std::vector<double>{2, 3, 0}));
}

TEST(DSSolverCondensationTest, RetainedEquationsOutsideTheLastOnesAreReported) {
  const NodeSystem s;
  const LowerWithValues lower(s.A);
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, 0, 0);
  solver.load_matrix(lower.descriptor(true), 2);
  // Equation 1 retained (not among the last two), and equation 9 beyond neq.
  const int codes[] = {0, -3, 2, 3, 4, -11};
  solver.load_code_numbers(3, 2, codes);
  EXPECT_NE(tracer.text.find("Warning: Array of non-condensed nodes contains index lower than (neq-no_condensed) !!"),
            std::string::npos);
  EXPECT_NE(tracer.text.find("Warning: Array of non-condensed nodes contains index higher than neq!!"), std::string::npos);
  TextTracer other;
  DSSolver empty(&other);
  std::vector<double> b(6, 1.0);
  empty.condense(nullptr, nullptr, b.data(), 1);
  EXPECT_NE(other.text.find("Can't factorize empty matrix!"), std::string::npos);
}

}  // namespace
