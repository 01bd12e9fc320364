// Zero pivots of the block-sparse solver measured against the scale of their rows: a
// matrix with a repeated row leaves a pivot of rounding size, which is found, counted,
// replaced and reported (and named by equation through the global matrix), on one and on
// eight threads; matrices of full rank over a range of sizes, block sizes, patterns and
// scales are solved without a word and to a small residual.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DirectSolver/DSSolver.h"
#include "ModelFixture.h"
#include "ZKGlobalMatrix/ZKDirectSparseMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKUtils/ZKStream.h"

namespace {

typedef std::vector<std::vector<double>> Dense;

constexpr int kThreadCounts[] = {1, 8};
constexpr int kLdl = 0, kLlt = 1, kLu = 2;

struct TextTracer : MathTracer {
  std::string text;
  void print_text(const char* t) override { text += t; }
};

// Restores the thread count of the process.
struct Threads {
  const int saved = omp_get_max_threads();
  explicit Threads(int n) { omp_set_num_threads(n); }
  ~Threads() { omp_set_num_threads(saved); }
};

// A matrix of order n with about `density` of its couplings, both triangles with one
// pattern; diagonally dominant, so of full rank. Symmetric unless `unsymmetric`; a
// symmetric one has negative diagonals on every third equation when `indefinite`
// (L D L^T only). Row i and column i are then scaled by 10^(spread u_i), u_i in [-1, 1].
Dense random_matrix(int n, double density, bool unsymmetric, bool indefinite, double spread, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), chance(0.0, 1.0);
  Dense A(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j)
      if (chance(random) < density) {
        A[i][j] = unit(random);
        A[j][i] = unsymmetric ? unit(random) : A[i][j];
      }
  for (int i = 0; i < n; ++i) {
    double row = 0.0;
    for (int j = 0; j < n; ++j) row += std::fabs(A[i][j]) + std::fabs(A[j][i]);
    A[i][i] = (1.0 + row) * (indefinite && i % 3 == 1 ? -1.0 : 1.0);
  }
  std::vector<double> d;
  for (int i = 0; i < n; ++i) d.push_back(std::pow(10.0, spread * unit(random)));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) A[i][j] *= d[static_cast<size_t>(i)] * d[static_cast<size_t>(j)];
  return A;
}

// Row `copy` made the same as row `of` (a symmetric matrix has the column copied too), so
// that the matrix loses one rank; A x = b with b in its range keeps a solution.
Dense with_repeated_row(Dense A, int of, int copy, bool symmetric) {
  A[copy] = A[of];
  if (symmetric)
    for (size_t i = 0; i < A.size(); ++i) A[i][copy] = A[i][of];
  return A;
}

std::vector<double> times(const Dense& A, const std::vector<double>& x) {
  std::vector<double> b(x.size(), 0.0);
  for (size_t i = 0; i < x.size(); ++i)
    for (size_t j = 0; j < x.size(); ++j) b[i] += A[i][j] * x[j];
  return b;
}

// |b - A x| / (|A| |x| + |b|) in the largest component.
double backward_error(const Dense& A, const std::vector<double>& x, const std::vector<double>& b) {
  const std::vector<double> Ax = times(A, x);
  double r = 0.0, a = 0.0, xs = 0.0, bs = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    r = std::max(r, std::fabs(b[i] - Ax[i]));
    double row = 0.0;
    for (double v : A[i]) row += std::fabs(v);
    a = std::max(a, row);
    xs = std::max(xs, std::fabs(x[i]));
    bs = std::max(bs, std::fabs(b[i]));
  }
  return r / (a * xs + bs);
}

// The lower triangle of A's pattern (A + A^T) by columns.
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
  SparseColumnMtx descriptor(int n) const {
    return {static_cast<uint32_t>(n), nullptr, rows.data(), starts.data(), 0, 0};
  }
};

// A factorised by the front with solver `type` and block size bs; x := A^-1 b. Returns
// the solver's text.
std::string solve(const Dense& A, int type, int bs, std::vector<double>& x) {
  const int n = static_cast<int>(A.size());
  TextTracer tracer;
  DSSolver solver(&tracer);
  solver.initialize(0, type, 0);
  const Lower lower(A);
  solver.load_matrix(lower.descriptor(n), bs);
  EXPECT_EQ(solver.allocate(), 1) << tracer.text;
  solver.clear_values();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (A[i][j] != 0.0 && (type == kLu || j <= i)) *solver.element_ptr(i, j) += A[i][j];
  EXPECT_EQ(solver.factorize(), 1);
  EXPECT_EQ(solver.solve(x.data(), x.data()), 1);
  return tracer.text;
}

std::vector<double> ramp(int n) {
  std::vector<double> x;
  for (int i = 0; i < n; ++i) x.push_back(1.0 + 0.25 * (i % 9) - 0.5 * (i % 2));
  return x;
}

const char* const kOnePivot = "\nWarning: 1 zero pivot has been found during the factorization !!!";

// Mend: the kernels took a pivot for zero only when it was exactly zero (or not positive
// for L L^T), so a repeated row left a pivot of rounding size, which the solution divided
// by without a word.
TEST(DSSolverPivotTest, ARepeatedRowGivesOneZeroPivot) {
  for (const int type : {kLdl, kLlt, kLu})
    for (const int bs : {1, 2, 3})
      for (unsigned seed = 1; seed <= 6; ++seed)
        for (const int threads : kThreadCounts) {
          SCOPED_TRACE("type " + std::to_string(type) + ", block size " + std::to_string(bs) + ", seed " +
                       std::to_string(seed) + ", threads " + std::to_string(threads));
          const Threads team(threads);
          const int n = 7 + static_cast<int>(seed) * 3;
          const Dense A = with_repeated_row(random_matrix(n, 0.6, type == kLu, false, 0.5, seed), 1 + seed % 3,
                                            n - 2 - seed % 4, type != kLu);
          const std::vector<double> x0 = ramp(n);
          const std::vector<double> b = times(A, x0);
          std::vector<double> x = b;
          const std::string text = solve(A, type, bs, x);
          EXPECT_NE(text.find(kOnePivot), std::string::npos) << text;
          // The right-hand side lies in the range: the replaced pivot leaves a solution.
          EXPECT_LT(backward_error(A, x, b), 1e-12) << text;
        }
}

struct FullRank {
  int n, bs, type;
  double density;
  bool indefinite;
  double spread;  // of the rows' scales, in decades either way
};

// Mend's other side: pivots of matrices of full rank are not taken for zero, whatever
// their size, pattern, block size or row scales.
TEST(DSSolverPivotTest, MatricesOfFullRankSolveWithoutZeroPivots) {
  const FullRank cases[] = {
      {5, 1, kLdl, 1.0, false, 0.0},  {12, 2, kLdl, 0.5, false, 1.0}, {30, 3, kLdl, 0.2, true, 2.0},
      {41, 4, kLdl, 0.1, true, 3.0},  {60, 6, kLdl, 0.08, false, 4.0}, {8, 1, kLlt, 0.7, false, 1.0},
      {25, 2, kLlt, 0.3, false, 3.0}, {47, 3, kLlt, 0.1, false, 4.0},  {64, 5, kLlt, 0.06, false, 2.0},
      {6, 1, kLu, 1.0, false, 0.0},   {19, 2, kLu, 0.4, false, 2.0},   {37, 3, kLu, 0.15, false, 3.0},
      {52, 4, kLu, 0.1, false, 4.0},
  };
  for (const FullRank& c : cases)
    for (unsigned seed = 1; seed <= 4; ++seed)
      for (const int threads : kThreadCounts) {
        SCOPED_TRACE("n " + std::to_string(c.n) + ", type " + std::to_string(c.type) + ", block size " +
                     std::to_string(c.bs) + ", seed " + std::to_string(seed) + ", threads " + std::to_string(threads));
        const Threads team(threads);
        const Dense A = random_matrix(c.n, c.density, c.type == kLu, c.indefinite, c.spread, seed * 101 + c.n);
        const std::vector<double> b = times(A, ramp(c.n));
        std::vector<double> x = b;
        const std::string text = solve(A, c.type, c.bs, x);
        EXPECT_EQ(text.find("zero pivot"), std::string::npos) << text;
        EXPECT_EQ(text.find("not positive definite"), std::string::npos) << text;
        EXPECT_LT(backward_error(A, x, b), 1e-14);
      }
}

class DirectSparsePivotTest : public FEModelTest {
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

// The global matrix names the equation of the replaced pivot as the skyline names it:
// warning 704, and 705 as well when the equation had no stiffness of its own.
TEST_F(DirectSparsePivotTest, TheReplacedPivotsEquationIsNamed) {
  struct Case {
    const char* what;
    int setting;  // 16 L L^T, 17 L D L^T
    bool empty;   // equation 5 without any entry
  };
  const Case cases[] = {{"RepeatedRowLdl", 17, false}, {"RepeatedRowLlt", 16, false}, {"EmptyEquationLdl", 17, true}};
  const int n = 6;
  for (const Case& c : cases)
    for (const int threads : kThreadCounts) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
      const Threads team(threads);
      err.str("");
      ZKZeltoStreams::msgs_count.RemoveAll();
      Dense A = with_repeated_row(random_matrix(n, 1.0, false, false, 0.0, 7), 1, 4, true);
      if (c.empty)
        for (int i = 0; i < n; ++i) A[i][4] = A[4][i] = 0.0;
      ZKDirectSparseMatrix K;
      K.set_matrix_symmetry(1);
      ZKElementEquations el;
      const int all[] = {1, 2, 3, 4, 5, 6};
      el.add(all, n);
      K.set_up_structure(n, el, c.setting, 0);
      K.zero();
      int hint = 0;
      for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) K(i, j, hint) += A[i - 1][j - 1];
      K.triangulize();
      const std::string warnings = err.str();
      // With the two equations' couplings equal, the one eliminated later is left with nothing.
      const bool second = warnings.find("equation: 5,") != std::string::npos;
      const std::string e = c.empty || second ? "5" : "2";
      EXPECT_NE(warnings.find("Warning: Reduced diagonal is zero for equation: " + e + ", (node: 0, dof_id: 0)."),
                std::string::npos)
          << warnings;
      EXPECT_EQ(warnings.find("Rank failure") != std::string::npos, c.empty) << warnings;
      EXPECT_EQ(warnings.find("Reduced diagonal is zero", warnings.find("Reduced diagonal is zero") + 1),
                std::string::npos)
          << "one pivot: " << warnings;
    }
}

}  // namespace
