// The block-sparse direct solver and the direct sparse global matrix: L D L^T and
// L L^T solutions of known systems over block sizes (with padding positions), the
// zero-pivot warning, the factor structure, and the matrix's structure hand-over,
// re-assembly after zero and the kept structure of a second set-up.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DirectSolver/DSSolver.h"
#include "ModelFixture.h"
#include "ZKGlobalMatrix/ZKDirectSparseMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKPardisoSparseMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKUtils/ZKStream.h"

namespace {

typedef std::vector<std::vector<double>> Dense;

// A tracer that keeps the solver's text.
struct TextTracer : MathTracer {
  std::string text;
  void print_text(const char* t) override { text += t; }
};

// The lower triangle of the pattern of A + A^T by columns, 0-based.
struct Lower {
  std::vector<int> rows, starts{0};
  explicit Lower(const Dense& A) {
    const int n = static_cast<int>(A.size());
    for (int j = 0; j < n; ++j) {
      for (int i = j; i < n; ++i)
        if (i == j || A[i][j] != 0.0 || A[j][i] != 0.0) rows.push_back(i);
      starts.push_back(static_cast<int>(rows.size()));
    }
  }
  SparseColumnMtx descriptor(int n) const { return {static_cast<uint32_t>(n), nullptr, rows.data(), starts.data(), 0, 0}; }
};

// Tridiagonal (-1 2 -1) of order 40 with x(i) = i: b = 0 but b(40) = 41.
Dense laplacian(int n) {
  Dense A(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
  for (int i = 0; i < n; ++i) {
    A[i][i] = 2.0;
    if (i + 1 < n) A[i][i + 1] = A[i + 1][i] = -1.0;
  }
  return A;
}

struct DssCase {
  const char* name;
  Dense A;
  std::vector<double> x;  // b = A x, multiplied out below
  int type;               // 0 L D L^T, 1 L L^T, 2 L U
  int block_size;
};

std::vector<double> times(const Dense& A, const std::vector<double>& x) {
  std::vector<double> b(x.size(), 0.0);
  for (size_t i = 0; i < x.size(); ++i)
    for (size_t j = 0; j < x.size(); ++j) b[i] += A[i][j] * x[j];
  return b;
}

std::vector<double> ramp(int n) {
  std::vector<double> x;
  for (int i = 1; i <= n; ++i) x.push_back(i);
  return x;
}

class DSSolverCaseTest : public ::testing::TestWithParam<DssCase> {};

TEST_P(DSSolverCaseTest, SolvesToTheKnownSolution) {
  const DssCase& c = GetParam();
  const int n = static_cast<int>(c.A.size());
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, c.type, 0);
  const Lower lower(c.A);
  solver.load_matrix(lower.descriptor(n), c.block_size);
  ASSERT_EQ(solver.allocate(), 1) << tracer.text;
  solver.clear_values();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (c.A[i][j] != 0.0 && (c.type == 2 || j <= i)) *solver.element_ptr(i, j) += c.A[i][j];
  ASSERT_EQ(solver.factorize(), 1);
  std::vector<double> x = times(c.A, c.x);
  ASSERT_EQ(solver.solve(x.data(), x.data()), 1);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], c.x[i], 1e-11) << "x(" << i + 1 << ")";
  EXPECT_EQ(tracer.text.find("zero pivot"), std::string::npos) << tracer.text;
  const char* const titles[] = {"Numerical LDL factorization : ", "Numerical LLT factorization : ",
                                "Numerical LU factorization  : "};
  EXPECT_NE(tracer.text.find(titles[c.type]), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, DSSolverCaseTest,
    ::testing::Values(
        // [4 1 0; 1 3 1; 0 1 2] (1 2 3) = (6 10 8)
        DssCase{"PositiveDefiniteLdl", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, {1, 2, 3}, 0, 1},
        DssCase{"PositiveDefiniteLlt", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, {1, 2, 3}, 1, 2},
        // [1 2 0; 2 1 3; 0 3 -4]: pivots 1, -3, -1 without exchanges
        DssCase{"IndefiniteLdlBlocks1", {{1, 2, 0}, {2, 1, 3}, {0, 3, -4}}, {1, -1, 2}, 0, 1},
        DssCase{"IndefiniteLdlBlocks2", {{1, 2, 0}, {2, 1, 3}, {0, 3, -4}}, {1, -1, 2}, 0, 2},
        DssCase{"LaplacianLdlBlocks3", laplacian(40), ramp(40), 0, 3},
        DssCase{"LaplacianLltBlocks3", laplacian(40), ramp(40), 1, 3},
        DssCase{"LaplacianLltBlocks7", laplacian(40), ramp(40), 1, 7},
        // [2 1 0; 0 3 4; 5 0 6] (1 2 3) = (4 18 23): the transpose would give another x
        DssCase{"UnsymmetricLuBlocks1", {{2, 1, 0}, {0, 3, 4}, {5, 0, 6}}, {1, 2, 3}, 2, 1},
        DssCase{"UnsymmetricLuBlocks2", {{2, 1, 0}, {0, 3, 4}, {5, 0, 6}}, {1, 2, 3}, 2, 2},
        DssCase{"UnsymmetricLuBlocks3", {{2, 1, 0}, {0, 3, 4}, {5, 0, 6}}, {1, 2, 3}, 2, 3},
        DssCase{"LaplacianLuBlocks3", laplacian(40), ramp(40), 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// [2 1 0; 0 3 4; 5 0 6] couples every pair. The L U form keeps its diagonal blocks apart
// and counts the values of its upper blocks: blocks of 1, three; of 2, the one block
// (2, 1) of four; of 3, none, and one value is still kept.
TEST(DSSolverTest, LuNonzeroCountLeavesOutTheDiagonalBlocks) {
  const Dense A = {{2, 1, 0}, {0, 3, 4}, {5, 0, 6}};
  const Lower lower(A);
  for (const auto& [block_size, nonzeros] : {std::pair{1, 3}, {2, 4}, {3, 1}}) {
    TextTracer tracer;
    DSSolver solver(&tracer);
    solver.initialize(0, 2, 0);
    solver.load_matrix(lower.descriptor(3), block_size);
    ASSERT_EQ(solver.allocate(), 1) << tracer.text;
    EXPECT_NE(tracer.text.find(" number of nonzeros  : " + std::to_string(nonzeros) + "\n"), std::string::npos)
        << "blocks of " << block_size << "\n"
        << tracer.text;
  }
}

TEST(DSSolverTest, ZeroPivotIsCountedReplacedAndReported) {
  // diag(1, 0, 2): the zero pivot becomes 1, so x = (b1, b2, b3 / 2).
  const Dense A = {{1, 0, 0}, {0, 0, 0}, {0, 0, 2}};
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, 0, 0);
  const Lower lower(A);
  solver.load_matrix(lower.descriptor(3), 1);
  solver.allocate();
  // The allocation names the size of the value arrays (under 1 kB here) and its time.
  const auto aloc = tracer.text.find(" aloc 0 kB..");
  ASSERT_NE(aloc, std::string::npos) << tracer.text;
  EXPECT_NE(tracer.text.find(" s", aloc), std::string::npos) << tracer.text;
  solver.clear_values();
  *solver.element_ptr(0, 0) = 1.0;
  *solver.element_ptr(2, 2) = 2.0;
  solver.factorize();
  EXPECT_NE(tracer.text.find("\nWarning: 1 zero pivot has been found during the factorization !!!"), std::string::npos)
      << tracer.text;
  std::vector<double> x = {3, 5, 8};
  solver.solve(x.data(), x.data());
  EXPECT_EQ(x, (std::vector<double>{3, 5, 4}));
}

TEST(DSSolverTest, EmptyMatrixAndUnallocatedCallsAreRefusedByText) {
  TextTracer tracer;
  DSSolver solver(&tracer);
  EXPECT_EQ(solver.allocate(), 0);
  EXPECT_NE(tracer.text.find("Can't factorize empty matrix!"), std::string::npos);
  EXPECT_EQ(solver.factorize(), 0);
  EXPECT_NE(tracer.text.find("The matrix has to be loaded prior to the factorization."), std::string::npos);
  solver.clear_values();
  EXPECT_NE(tracer.text.find("First allocate the matrix!"), std::string::npos);
}

TEST(DSSolverTest, FactorStructureHoldsTheFillOfTheOrdering) {
  // An arrow matrix: node 0 coupled with all others. Any elimination that leaves node 0
  // last fills nothing; the structure of every other row is then empty.
  Dense A(5, std::vector<double>(5, 0.0));
  for (int i = 0; i < 5; ++i) A[i][i] = 10.0;
  for (int i = 1; i < 5; ++i) A[i][0] = A[0][i] = 1.0;
  const Lower lower(A);
  TextTracer tracer;
  const std::unique_ptr<Ordering> o = make_block_ordering(lower.descriptor(5), 1, tracer);
  ASSERT_EQ(o->order.size(), 5u);
  size_t entries = 0;
  for (const auto& row : o->structure) entries += row.size();
  EXPECT_EQ(entries, 4u) << "no fill: the four couplings alone";
  for (int k = 0; k < 5; ++k) EXPECT_EQ(o->positions[static_cast<size_t>(o->order[static_cast<size_t>(k)])], k);
}

// ---- the global matrix ----

class DirectSparseMatrixTest : public FEModelTest {
 protected:
  std::unique_ptr<ZKFEModel> model;
  ZKFEModel* saved_model = nullptr;
  std::ostringstream out, err, msg;
  std::ostream *saved_out = nullptr, *saved_err = nullptr, *saved_msg = nullptr;
  void SetUp() override {
    saved_out = ZKZeltoStreams::zkout1_ptr;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_msg = ZKZeltoStreams::zkmsg_ptr;
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    ZKZeltoStreams::msgs_count.RemoveAll();
    saved_model = FE_Model_Ptr.get();
    model = model_with_switches({});
    FE_Model_Ptr.set(model.get());
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(saved_model);
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
    ZKZeltoStreams::msgs_count.RemoveAll();
    FEModelTest::TearDown();
  }
};

TEST_F(DirectSparseMatrixTest, SpringsSolveAndReassembleAfterZero) {
  // Springs k = 2 (1-2) and 3 (2-3) and ground springs 1 at equations 1 and 3:
  // K = [3 -2 0; -2 5 -3; 0 -3 4], K (1 1 1) = (1 0 1).
  for (int setting : {16, 17}) {
    SCOPED_TRACE(setting);
    ZKDirectSparseMatrix K;
    K.set_matrix_symmetry(1);
    ZKElementEquations el;
    const int e1[] = {1, 2}, e2[] = {2, 3};
    el.add(e1, 2);
    el.add(e2, 2);
    K.set_up_structure(3, el, setting, 0);
    EXPECT_EQ(K.get_solver()->get_solver_type(), setting == 17 ? 0 : 1);
    for (int pass = 0; pass < 2; ++pass) {
      K.zero();  // a Newton re-assembly starts from zero, not from the last matrix
      const Dense A = {{3, -2, 0}, {-2, 5, -3}, {0, -3, 4}};
      int hint = 0;
      for (int i = 1; i <= 3; ++i)
        for (int j = i; j <= 3; ++j)
          if (A[i - 1][j - 1] != 0.0) K(i, j, hint) += A[i - 1][j - 1];
      EXPECT_EQ(K.value(2, 1, hint), -2.0) << "(2, 1) and (1, 2) are one cell";
      K.triangulize();
      ZKGlobalVector b;
      b.set_vector(3, 3);
      b(1) = 1;
      b(3) = 1;
      double energy = 0;
      K.back_substitute(b, energy, 0, 0, 0);
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(b(i), 1.0, 1e-13) << "pass " << pass;
    }
    // The same connectivity again keeps the block matrix.
    out.str("");
    K.set_up_structure(3, el, setting, 0);
    EXPECT_NE(out.str().find("Structural statistics are the same as they were reported in the previous step"),
              std::string::npos)
        << out.str();
  }
}

TEST_F(DirectSparseMatrixTest, UnsymmetricMatrixIsFactorisedByLuWithAndWithoutScaling) {
  // [2 1 0; 0 3 4; 5 0 6] (1 2 3) = (4 18 23)
  const Dense A = {{2, 1, 0}, {0, 3, 4}, {5, 0, 6}};
  for (int unify = 0; unify <= 1; ++unify) {
    SCOPED_TRACE(unify);
    ZKDirectSparseMatrix K;
    K.set_matrix_symmetry(0);
    K.set_matrix_unify(unify);
    ZKElementEquations el;
    const int e1[] = {1, 2}, e2[] = {2, 3}, e3[] = {1, 3};
    el.add(e1, 2);
    el.add(e2, 2);
    el.add(e3, 2);
    K.set_up_structure(3, el, 16, 0);
    EXPECT_EQ(K.get_solver()->get_solver_type(), 2);
    int hint = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        if (A[i - 1][j - 1] != 0.0) K(i, j, hint) += A[i - 1][j - 1];
    EXPECT_EQ(K.value(1, 3, hint), 0.0);
    EXPECT_EQ(K.value(3, 1, hint), 5.0);
    K.triangulize();
    ZKGlobalVector b;
    b.set_vector(3, 3);
    b(1) = 4;
    b(2) = 18;
    b(3) = 23;
    double energy = 0;
    K.back_substitute(b, energy, 0, 0, 0);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(b(i), i, 1e-13);
  }
}

// An indefinite symmetric system (tridiagonal, diagonal +4 and -4 in turn, couplings -1,
// and a coupling 1 between equations 1 and 30) solved by the skyline, the PARDISO
// (L D L^T path, type -2) and the block L D L^T storages: the three solutions agree to
// round-off. Its leading minors do not vanish, so the skyline needs no pivoting.
TEST_F(DirectSparseMatrixTest, IndefiniteSystemGivesTheSkylineSolution) {
  const int n = 30;
  ZKElementEquations el;
  std::vector<std::array<int, 2>> pairs;
  for (int i = 1; i < n; ++i) pairs.push_back({i, i + 1});
  pairs.push_back({1, n});
  for (const auto& p : pairs) el.add(p.data(), 2);
  auto entry = [](int i, int j) {
    if (i == j) return i % 2 == 1 ? 4.0 : -4.0;
    if (std::abs(i - j) == 1) return -1.0;
    return 1.0;  // (1, n)
  };
  auto fill = [&](ZKGlobalMatrix& K) {
    int hint = 0;
    for (int i = 1; i <= n; ++i) K(i, i, hint) += entry(i, i);
    for (const auto& p : pairs) K(p[0], p[1], hint) += entry(p[0], p[1]);
  };
  auto rhs = [&] {
    ZKGlobalVector b;
    b.set_vector(n, n);
    for (int i = 1; i <= n; ++i) b(i) = 1.0 + 0.1 * i;
    return b;
  };
  double energy = 0;
  ZKSkyLineMatrix S;
  S.set_matrix_symmetry(1);
  S.set_up_profile(n, n, el);
  S.zero();
  fill(S);
  S.triangulize();
  ZKGlobalVector xs = rhs();
  S.back_substitute(xs, energy, 0, 0, 0);

  ZKPardisoSparseMatrix P;
  P.set_matrix_symmetry(1);
  P.build_structure(n, el, 8, 1, 0xFFFFFFFFu);
  P.zero();
  fill(P);
  P.triangulize();
  EXPECT_EQ(P.get_mtype(), -2);
  ZKGlobalVector xp = rhs();
  P.back_substitute(xp, energy, 0, 0, 0);

  ZKDirectSparseMatrix D;
  D.set_matrix_symmetry(1);
  D.set_up_structure(n, el, 17, 0);
  D.zero();
  fill(D);
  D.triangulize();
  ZKGlobalVector xd = rhs();
  D.back_substitute(xd, energy, 0, 0, 0);

  for (int i = 1; i <= n; ++i) {
    EXPECT_NEAR(xp(i), xs(i), 1e-13 * (1 + std::fabs(xs(i)))) << "PARDISO, equation " << i;
    EXPECT_NEAR(xd(i), xs(i), 1e-13 * (1 + std::fabs(xs(i)))) << "DSS_LDLT, equation " << i;
  }
}

// Factorising or solving with a matrix that was never allocated is refused, naming the
// missing part and the operation.
TEST_F(DirectSparseMatrixTest, UnallocatedMatrixRefusesFactorisationAndSolution) {
  ZKDirectSparseMatrix K;
  ZKGlobalVector b;
  double out = 0.0;
  struct Case {
    std::function<void()> call;
    const char* expression;
    const char* source;
  };
  const Case cases[] = {
      {[&] { K.triangulize(); }, "math_tracer_ptr",
       "Sources/ZKGlobalMatrix/ZKDirectSparseMatrix/triangulize(ZKDirectSparseMatrix)"},
      {[&] { K.back_substitute(b, out, 0, 0, 0); }, "dssolver_ptr",
       "Sources/ZKGlobalMatrix/ZKDirectSparseMatrix/back_substitude(ZKDirectSparse)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string text;
    int number = 0;
    try {
      c.call();
    } catch (ZKException* e) {
      number = e->get_exception_id();
      text = e->get_full_exception_msg().GetString();
      e->Delete();
    }
    EXPECT_EQ(number, 303);
    EXPECT_NE(text.find(c.expression), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("file: ") + c.source + ","), std::string::npos) << text;
  }
}

TEST_F(DirectSparseMatrixTest, BlockSizeSetting) {
  EXPECT_EQ(ZKDirectSparseMatrix::block_size_of(0), 2);
  EXPECT_EQ(ZKDirectSparseMatrix::block_size_of(-3), 2);
  EXPECT_EQ(ZKDirectSparseMatrix::block_size_of(300), 44);
  EXPECT_EQ(ZKDirectSparseMatrix::block_size_of(6), 6);
  EXPECT_EQ(ZKDirectSparseMatrix::block_size_of(256), 2) << "low 8 bits 0: the default";
}

}  // namespace
