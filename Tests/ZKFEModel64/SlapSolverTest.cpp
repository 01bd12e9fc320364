// The iterative solvers: every SOLVER setting through the sparse matrix on a small
// symmetric positive definite and a small unsymmetric system against a dense LAPACK
// solution; the drivers' result codes, the preconditioners' edge cases, the stop-test
// lines and the message handler.
#include <gtest/gtest.h>
#include <lapacke.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSparseMatrix.h"
#include "ZKGlobalMatrix/slap.h"
#include "ZKUtils/ZKStream.h"

namespace {

typedef std::vector<std::vector<double>> Dense;

class SlapSolverTest : public BCRecordTest {
 protected:
  std::ostringstream out;
  std::ostream* saved_out = nullptr;
  void SetUp() override {
    BCRecordTest::SetUp();
    saved_out = ZKZeltoStreams::zkout1_ptr;
    ZKZeltoStreams::zkout1_ptr = &out;
    slap_reset_message_state();
  }
  std::string err_text() const { return err.str(); }
  void TearDown() override {
    slap_reset_message_state();
    ZKZeltoStreams::zkout1_ptr = saved_out;
    BCRecordTest::TearDown();
  }
};

// n = 12. Symmetric: 6 on the diagonal, -1 at distance 1, -0.5 at distance 3 (off-diagonal
// row sums at most 3). Unsymmetric: -2 above and -0.5 below at distance 1, 0.7 above and
// -1.2 below at distance 3 (row sums at most 4.4 < 6). Both diagonally dominant, so every
// method, Jacobi included, converges; the condition numbers stay below (6+4.4)/(6-4.4).
Dense system(bool symmetric) {
  const int n = 12;
  Dense A(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) {
    A[i][i] = 6.0;
    if (i + 1 < n) {
      A[i][i + 1] = symmetric ? -1.0 : -2.0;
      A[i + 1][i] = symmetric ? -1.0 : -0.5;
    }
    if (i + 3 < n) {
      A[i][i + 3] = symmetric ? -0.5 : 0.7;
      A[i + 3][i] = symmetric ? -0.5 : -1.2;
    }
  }
  return A;
}

std::vector<double> rhs(int n) {
  std::vector<double> b(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = 1.0 + 0.25 * i - (i % 3 == 0 ? 2.0 : 0.0);
  return b;
}

std::vector<double> dense_solution(const Dense& A, std::vector<double> b) {
  const int n = static_cast<int>(A.size());
  std::vector<double> M(static_cast<size_t>(n * n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) M[static_cast<size_t>(j * n + i)] = A[i][j];
  std::vector<lapack_int> pivots(static_cast<size_t>(n));
  LAPACKE_dgesv(LAPACK_COL_MAJOR, n, 1, M.data(), n, pivots.data(), b.data(), n);
  return b;
}

// The matrix in the storage: every coupling is an element {i, j}.
void load(ZKSparseMatrix& m, const Dense& A, bool symmetric) {
  const int n = static_cast<int>(A.size());
  std::vector<std::vector<int>> elements;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (A[i - 1][j - 1] != 0.0 || A[j - 1][i - 1] != 0.0) elements.push_back({i, j});
  m.set_matrix_symmetry(symmetric ? 1 : 0);
  m.set_map_kinds(8);
  m.build_structure(n, elements, 0xFFFFFFFFu);
  m.values().SetSize(m.number_of_entries(), -1);
  m.zero();
  int hint = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (A[i - 1][j - 1] != 0.0 && (!symmetric || i >= j)) m(i, j, hint) = A[i - 1][j - 1];
}

ZKGlobalVector vec(const std::vector<double>& v) {
  ZKGlobalVector b;
  b.set_vector(static_cast<int>(v.size()), static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) b(static_cast<int>(i + 1)) = v[i];
  return b;
}

double relative_error(const ZKGlobalVector& x, const std::vector<double>& ref) {
  double d = 0.0, r = 0.0;
  for (size_t i = 0; i < ref.size(); ++i) {
    d += (x(static_cast<int>(i + 1)) - ref[i]) * (x(static_cast<int>(i + 1)) - ref[i]);
    r += ref[i] * ref[i];
  }
  return std::sqrt(d / r);
}

// Column format of a dense matrix (diagonal first, rows ascending), 1-based contents.
struct Csc {
  std::vector<int> ia, ja;
  std::vector<double> a;
  int n = 0, nelt = 0;
};
Csc column_format(const Dense& A, bool lower_only) {
  Csc c;
  c.n = static_cast<int>(A.size());
  for (int j = 0; j < c.n; ++j) {
    c.ja.push_back(static_cast<int>(c.a.size()) + 1);
    c.ia.push_back(j + 1);
    c.a.push_back(A[j][j]);
    for (int i = 0; i < c.n; ++i)
      if (i != j && A[i][j] != 0.0 && (!lower_only || i > j)) {
        c.ia.push_back(i + 1);
        c.a.push_back(A[i][j]);
      }
  }
  c.nelt = static_cast<int>(c.a.size());
  c.ja.push_back(c.nelt + 1);
  c.ja.push_back(0);
  return c;
}

const char* const kKeys[] = {"",     "JAC",  "GS",   "ILUR", "DCG",  "ICCG", "DCGN", "LUCN",
                             "DBCG", "LUBC", "DCGS", "LUCS", "DOMN", "LUOM", "DGMR", "LUGM"};

}  // namespace

// Every SOLVER value through triangulize and back_substitute, tolerance 0.01 / 1e8 =
// 1e-10 on the relative residual: the error of x stays within cond * 1e-10 < 1e-8.
// DCG and ICCG hand an unsymmetric matrix to DCGN and LUCN, saying so once.
TEST_F(SlapSolverTest, EverySolverSolvesTheSymmetricAndTheUnsymmetricSystem) {
  for (const bool symmetric : {true, false})
    for (int solver = 1; solver <= 15; ++solver) {
      SCOPED_TRACE(std::string(kKeys[solver]) + (symmetric ? " SPD" : " unsymmetric"));
      err.str("");
      msg.str("");
      model->solver = solver;
      model->extend_accuracy_factor = 1e8;
      model->slap_iterations = 500;
      const Dense A = system(symmetric);
      const std::vector<double> b = rhs(12), ref = dense_solution(A, b);
      ZKSparseMatrix m;
      load(m, A, symmetric);
      m.print_statistics(0);  // gives the saved direction vectors their number
      m.triangulize();
      EXPECT_DOUBLE_EQ(m.get_tolerance(), 1e-10);
      ZKGlobalVector x = vec(b);
      double out_value = -1.0;
      m.back_substitute(x, out_value, 0, 0, 1);
      EXPECT_EQ(out_value, 0.0);
      EXPECT_LT(relative_error(x, ref), 1e-8);
      EXPECT_EQ(err.str().find("Warning: error"), std::string::npos) << err.str();
      const bool substituted = !symmetric && (solver == 4 || solver == 5);
      EXPECT_EQ(model->solver, substituted ? solver + 2 : solver);
      if (substituted) {
        const char* text = solver == 4 ? "\nDCG sparse solver cannot solve unsym. problem. DCGN is used insted."
                                       : "\nICCG solver solver cannot solve unsym. problem. LUCN is used insted.";
        EXPECT_NE(err.str().find(text), std::string::npos) << err.str();
        EXPECT_NE(msg.str().find(text), std::string::npos);
        // A second solve goes to the substitute directly.
        err.str("");
        ZKGlobalVector y = vec(b);
        m.triangulize();
        m.back_substitute(y, out_value, 0, 0, 1);
        EXPECT_LT(relative_error(y, ref), 1e-8);
        EXPECT_EQ(err.str().find("insted"), std::string::npos);
      }
    }
}

// A second right-hand side of the same preparation starts from the scaled previous
// solution and still meets the tolerance; a zero right-hand side is left alone with 706.
TEST_F(SlapSolverTest, LaterSolvesStartFromTheScaledPreviousSolution) {
  model->solver = 4;
  model->extend_accuracy_factor = 1e8;
  const Dense A = system(true);
  ZKSparseMatrix m;
  load(m, A, true);
  m.triangulize();
  std::vector<double> b = rhs(12);
  ZKGlobalVector x = vec(b);
  double o = 0.0;
  m.back_substitute(x, o, 0, 0, 1);
  for (double& v : b) v *= 2.0;
  ZKGlobalVector y = vec(b);
  m.back_substitute(y, o, 0, 0, 1);
  EXPECT_LT(relative_error(y, dense_solution(A, b)), 1e-8);
  const double norm = m.get_last_solution_norm();
  ZKGlobalVector zero = vec(std::vector<double>(12, 0.0));
  m.back_substitute(zero, o, 0, 0, 1);
  EXPECT_EQ(zero(3), 0.0);
  EXPECT_EQ(m.get_last_solution_norm(), norm);
  EXPECT_NE(err.str().find("Warning: Zero RHS vector"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("file: Sources/ZKGlobalMatrix/ZKSparseMatrix/back_substitude(ZKSparseMatrix),"),
            std::string::npos)
      << err.str();
}

// Two iterations cannot meet 1e-10: the solver's result code 2 is reported as the
// system's warning and the run goes on with the last iterate.
TEST_F(SlapSolverTest, NonConvergenceIsReportedWithTheSolverWarning) {
  for (const int solver : {1, 4, 8, 10, 12, 14}) {
    SCOPED_TRACE(kKeys[solver]);
    err.str("");
    msg.str("");
    model->solver = solver;
    model->extend_accuracy_factor = 1e8;
    model->slap_iterations = 2;
    model->slap_saved_vectors = 4;
    ZKSparseMatrix m;
    load(m, system(true), true);
    m.print_statistics(0);
    m.triangulize();
    ZKGlobalVector x = vec(rhs(12));
    double o = 0.0;
    m.back_substitute(x, o, 0, 0, 1);
    EXPECT_NE(err.str().find("\nWarning: error 2 occurred in Sparse Matrix Solver"), std::string::npos) << err.str();
    EXPECT_NE(msg.str().find("\nWarning: error 2 occurred in Sparse Matrix Solver"), std::string::npos);
  }
}

// Tolerance and stop test from EXTEND_ACCURACY_FACTOR with the relative limits 0.01:
// 2 -> kind 1 and 0.005; 0 -> 0.01; -2 -> kind 2 and -0.005 stored as 0.
TEST_F(SlapSolverTest, TheToleranceFollowsTheAccuracyFactor) {
  struct Case {
    double factor;
    int itol;
    double tolerance;
  };
  for (const Case& c : {Case{2.0, 1, 0.005}, Case{0.0, 1, 0.01}, Case{-2.0, 2, 0.0}}) {
    SCOPED_TRACE(c.factor);
    model->solver = 4;
    model->extend_accuracy_factor = c.factor;
    ZKSparseMatrix m;
    load(m, system(true), true);
    m.triangulize();
    EXPECT_EQ(m.get_itol(), c.itol);
    EXPECT_DOUBLE_EQ(m.get_tolerance(), c.tolerance);
  }
}

// The memory estimate gives GMRES n/3 saved vectors: 600 equations, SOLVER 14:
// NSAVE 200, LENW 200 * 203 + 600 * 207 + 2 = 164802 reals, LENIW 31, xiter empty:
// solution = 4 * (2 * 164802 + 31) = 1318540 bytes.
TEST_F(SlapSolverTest, TheMemoryEstimateSizesTheGmresWorkArrays) {
  model->solver = 14;
  ZKSparseMatrix m;
  m.set_map_kinds(16);
  m.build_structure(600, {}, 0xFFFFFFFFu);
  size_t data = 0, solution = 0, access = 0, total = 0;
  m.check_required_space(0, data, solution, access, total);
  EXPECT_EQ(m.get_number_of_dir_vectors(), 200);
  EXPECT_EQ(solution, 1318540u);
  // data: 4 * (2 * 600 + 600 + 601); collections: 4 * 600 ordered keys.
  EXPECT_EQ(data, 4u * (1200 + 600 + 601));
  EXPECT_EQ(access, 2400u);
}

// ---- drivers on raw arrays ----

// An initial guess that meets the test returns at once; ITMAX 0 gives ITER 1 and IERR 2;
// a tolerance below 500 eps is raised and nothing is iterated.
TEST_F(SlapSolverTest, KernelStartCases) {
  const Dense A = system(true);
  const std::vector<double> b = rhs(12), ref = dense_solution(A, b);
  struct Case {
    const char* name;
    bool exact_start;
    int itmax;
    double tol;
    int iter, ierr;
  };
  for (const Case& c : {Case{"solved start", true, 10, 1e-6, 0, 0}, Case{"no iterations", false, 0, 1e-6, 1, 2},
                        Case{"tolerance raised", false, 10, 1e-14, 0, 4}}) {
    SCOPED_TRACE(c.name);
    Csc m = column_format(A, true);
    std::vector<double> x = c.exact_start ? ref : std::vector<double>(12, 0.0);
    const std::vector<double> start = x;
    int lenw = 0, leniw = 0, iter = -1, ierr = -1, iunit = 0;
    double err = 0, tol = c.tol;
    ssdcg(1, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 1, 1, tol, c.itmax, iter, err,
          ierr, iunit, nullptr, lenw, nullptr, leniw, nullptr);
    EXPECT_EQ(lenw, 5 * 12 + 1);
    EXPECT_EQ(leniw, 11);
    std::vector<double> rwork(static_cast<size_t>(lenw));
    std::vector<int> iwork(static_cast<size_t>(leniw));
    ssdcg(6, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 1, 1, tol, c.itmax, iter, err,
          ierr, iunit, rwork.data(), lenw, iwork.data(), leniw, nullptr);
    EXPECT_EQ(iter, c.iter);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(x, start);
    if (c.ierr == 4) EXPECT_EQ(tol, 1.1102230246251565e-13);
  }
}

// Work arrays shorter than required: IERR 1, ERR the largest single value, and (KONTRL 1)
// the recoverable error naming the driver with both lengths.
TEST_F(SlapSolverTest, ShortWorkArraysAreRefused) {
  xsetf(1);
  Csc m = column_format(system(true), true);
  std::vector<double> b = rhs(12), x(12, 0.0), rwork(10);
  std::vector<int> iwork(11);
  int lenw = 10, leniw = 11, iter = -1, ierr = 0, iunit = 0;
  double err = 0, tol = 1e-6;
  ssdcg(6, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 1, 1, tol, 10, iter, err, ierr,
        iunit, rwork.data(), lenw, iwork.data(), leniw, nullptr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(iter, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(err), 3.4028235e+38f);
  EXPECT_NE(err_text().find("\n \nrecoverable error in...\nssdcg\n            in above message i1= 61, i2= 10\nerror number 1"),
            std::string::npos)
      << err_text();
}

// A triad matrix is sorted into column format in place, diagonal first, JA(N+2) = 0.
TEST_F(SlapSolverTest, TriadsAreConvertedToColumnFormat) {
  // 3 x 3: (2,1) 4, (1,1) 1, (3,3) 9, (1,3) 7, (3,1) 6, (2,2) 5 -> columns
  // 1: 1,2,3 (1, 4, 6); 2: 2 (5); 3: 3,1 (9, 7).
  std::vector<int> ia = {2, 1, 3, 1, 3, 2}, ja = {1, 1, 3, 3, 1, 2, 0, 0};
  std::vector<double> a = {4, 1, 9, 7, 6, 5};
  ss2y(3, 6, ia.data(), ja.data(), a.data(), 0);
  EXPECT_EQ((std::vector<int>(ja.begin(), ja.begin() + 5)), (std::vector<int>{1, 4, 5, 7, 0}));
  EXPECT_EQ(ia, (std::vector<int>{1, 2, 3, 2, 3, 1}));
  EXPECT_EQ(a, (std::vector<double>{1, 4, 6, 5, 9, 7}));
  // Already in column format: untouched.
  const std::vector<int> kept = ia;
  ss2y(3, 6, ia.data(), ja.data(), a.data(), 0);
  EXPECT_EQ(ia, kept);
}

// The GMRES drivers refuse NSAVE <= 1 without lengths; NSAVE above N works with N.
TEST_F(SlapSolverTest, GmresChecksItsKrylovDimension) {
  const Dense A = system(false);
  const std::vector<double> b = rhs(12), ref = dense_solution(A, b);
  Csc m = column_format(A, false);
  std::vector<double> x(12, 0.0);
  int lenw = -5, leniw = -5, iter = 0, ierr = 0, iunit = 0;
  double err = 0, tol = 1e-10;
  ssdgmr(1, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 0, 1, 1, tol, 100, iter, err,
         ierr, iunit, nullptr, lenw, nullptr, leniw, nullptr);
  EXPECT_EQ(ierr, 3);
  EXPECT_EQ(lenw, -5);
  ssdgmr(1, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 0, 20, 1, tol, 100, iter, err,
         ierr, iunit, nullptr, lenw, nullptr, leniw, nullptr);
  EXPECT_EQ(lenw, 12 * 27 + 20 * 23 + 2);
  std::vector<double> rwork(static_cast<size_t>(lenw));
  std::vector<int> iwork(static_cast<size_t>(leniw));
  ssdgmr(6, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 0, 20, 1, tol, 100, iter, err,
         ierr, iunit, rwork.data(), lenw, iwork.data(), leniw, nullptr);
  EXPECT_EQ(ierr, 0);
  double d = 0, r = 0;
  for (size_t i = 0; i < 12; ++i) {
    d += (x[i] - ref[i]) * (x[i] - ref[i]);
    r += ref[i] * ref[i];
  }
  EXPECT_LT(std::sqrt(d / r), 1e-8);
}

// [[1, 1], [1, 1]]: D(2) = 1 - 1 * 1 = 0 is replaced by 1; the set-up call returns 7
// with the recoverable warning, the iteration call still runs.
TEST_F(SlapSolverTest, AZeroIncompleteCholeskyPivotIsReplaced) {
  xsetf(1);
  std::vector<int> ia = {1, 2, 2}, ja = {1, 3, 4, 0};
  std::vector<double> a = {1, 1, 1}, b = {2, 2}, x = {0, 0};
  int lenw = 0, leniw = 0, iter = 0, ierr = 0, iunit = 0;
  double err = 0, tol = 1e-8;
  ssiccg(1, 2, b.data(), x.data(), 3, ia.data(), ja.data(), a.data(), 1, 1, tol, 10, iter, err, ierr, iunit, nullptr,
         lenw, nullptr, leniw, nullptr);
  std::vector<double> rwork(static_cast<size_t>(lenw));
  std::vector<int> iwork(static_cast<size_t>(leniw));
  ssiccg(2, 2, b.data(), x.data(), 3, ia.data(), ja.data(), a.data(), 1, 1, tol, 10, iter, err, ierr, iunit,
         rwork.data(), lenw, iwork.data(), leniw, nullptr);
  EXPECT_EQ(ierr, 7);
  EXPECT_NE(err_text().find("ssiccg: warning...ic factorization broke down on step i1. diagonal was set to unity "
                            "and factorization proceeded.\n            in above message i1= 2"),
            std::string::npos)
      << err_text();
  ssiccg(4, 2, b.data(), x.data(), 3, ia.data(), ja.data(), a.data(), 1, 1, tol, 10, iter, err, ierr, iunit,
         rwork.data(), lenw, iwork.data(), leniw, nullptr);
  EXPECT_NE(ierr, 7);
  // x1 + x2 = 2 is met by the CG iterate.
  EXPECT_NEAR(x[0] + x[1], 2.0, 1e-8);
}

// After a Gauss-Seidel call the two location entries stand one array length further on:
// IWORK(9) = N + NEL + 12 + N + NELT, IWORK(10) = NEL + 3N + 1 + NELT.
TEST_F(SlapSolverTest, GaussSeidelLeavesItsLocationsFurtherOn) {
  Csc m = column_format(system(true), true);
  std::vector<double> b = rhs(12), x(12, 0.0);
  int lenw = 0, leniw = 0, iter = 0, ierr = 0, iunit = 0;
  double err = 0, tol = 1e-8;
  ssgs(1, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 1, 1, tol, 100, iter, err, ierr,
       iunit, nullptr, lenw, nullptr, leniw, nullptr);
  const int nel = m.nelt;
  EXPECT_EQ(leniw, 12 + nel + 12);
  EXPECT_EQ(lenw, nel + 36 + 1);
  std::vector<double> rwork(static_cast<size_t>(lenw));
  std::vector<int> iwork(static_cast<size_t>(leniw));
  ssgs(6, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 1, 1, tol, 100, iter, err, ierr,
       iunit, rwork.data(), lenw, iwork.data(), leniw, nullptr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(iwork[8], 12 + nel + 12 + 12 + m.nelt);
  EXPECT_EQ(iwork[9], nel + 36 + 1 + m.nelt);
}

// Iteration lines: the converged line always; "!" lines only with ITMAX >= 100, at every
// multiple of ITMAX / 100 (ITMAX 250: iterations 2, 4, ...).
TEST_F(SlapSolverTest, StopTestLinesAreThinned) {
  for (const int itmax : {50, 250}) {
    SCOPED_TRACE(itmax);
    err.str("");
    Csc m = column_format(system(true), true);
    std::vector<double> b = rhs(12), x(12, 0.0);
    int lenw = 0, leniw = 0, iter = 0, ierr = 0, iunit = 2;
    double e = 0, tol = 1e-10;
    ssjac(1, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 1, 1, tol, itmax, iter, e, ierr,
          iunit, nullptr, lenw, nullptr, leniw, nullptr);
    std::vector<double> rwork(static_cast<size_t>(lenw));
    std::vector<int> iwork(static_cast<size_t>(leniw));
    ssjac(6, m.n, b.data(), x.data(), m.nelt, m.ia.data(), m.ja.data(), m.a.data(), 1, 1, tol, itmax, iter, e, ierr,
          iunit, rwork.data(), lenw, iwork.data(), leniw, nullptr);
    ASSERT_EQ(ierr, 0);
    char line[128];
    std::snprintf(line, sizeof line, "\n%10d             %10.2e    (ISSIR)", iter, e);
    EXPECT_NE(err.str().find(line), std::string::npos) << err.str();
    const size_t bangs = [&] {
      size_t c = 0;
      for (size_t p = err.str().find("! (ISSIR)"); p != std::string::npos; p = err.str().find("! (ISSIR)", p + 1)) ++c;
      return c;
    }();
    if (itmax < 100) {
      EXPECT_EQ(bangs, 0u);
    } else {
      EXPECT_EQ(bangs, static_cast<size_t>(iter / 2 + 1));  // iterations 0, 2, 4, ... below iter
      std::snprintf(line, sizeof line, "\n%10d             ", 2);
      EXPECT_NE(err.str().find(line), std::string::npos);
    }
  }
}

// ---- message handler and utilities ----

TEST_F(SlapSolverTest, MessageHandlerLevelsCountsAndAbort) {
  // KONTRL 0: a recoverable error prints nothing.
  xsetf(0);
  xerrwv("ssdcg", 5, 1, 1, 2, 61, 10, 0, 0, 0);
  EXPECT_EQ(err_text(), "");
  // KONTRL 1: the introduction, the message, the values and the number.
  xsetf(1);
  xerrwv("probe", 5, 7, 1, 1, 3, 0, 2, 1.5, 2.5);
  EXPECT_NE(err_text().find("\n \nrecoverable error in...\nprobe\n            in above message i1= 3\n\n"
                            "            in above message r1= 1.5, r2= 2.5\nerror number 7"),
            std::string::npos)
      << err_text();
  // A warning is printed MAXMES times, then no more.
  err.str("");
  xermax(3);
  for (int k = 0; k < 5; ++k) xerror("repeated", 8, 2, 0);
  size_t count = 0;
  for (size_t p = err.str().find("\nrepeated"); p != std::string::npos; p = err.str().find("\nrepeated", p + 1)) ++count;
  EXPECT_EQ(count, 3u);
  // Eleven distinct messages into an empty table: the eleventh goes to the overflow
  // count and still prints; the summary lists the ten slots.
  slap_reset_message_state();
  xsetf(1);
  err.str("");
  for (int k = 0; k < 11; ++k) xerror(("distinct " + std::to_string(k)).c_str(), 10, 3, 0);
  EXPECT_NE(err.str().find("\ndistinct 10"), std::string::npos);
  int c = 0;
  xersav(" ", -1, 0, 0, c);
  EXPECT_NE(err.str().find("other errors not individually tabulated= 1"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("\n        distinct 9            " "    3        0        1"), std::string::npos);
  // Fatal: xsetf(3) ends with message 330 and the first 33 characters.
  const Raised r = raised_by([] { xsetf(3); });
  EXPECT_EQ(r.number, 330);
  EXPECT_NE(r.text.find("\"xsetf  -- invalid value of kontrl\""), std::string::npos) << r.text;
}

TEST_F(SlapSolverTest, MachineConstantsAndSort) {
  EXPECT_EQ(i1mach(0), 0);
  EXPECT_EQ(i1mach(17), 0);
  EXPECT_EQ(i1mach(2), 2);
  EXPECT_EQ(i1mach(9), 2147483647);
  EXPECT_EQ(i1mach(14), 53);
  EXPECT_FLOAT_EQ(static_cast<float>(r1mach(4)), 1.1920929e-07f);
  EXPECT_EQ(raised_by([] { r1mach(6); }).number, 303);
  // Keys with carried integers and reals, ascending and descending; 40 keys exercise
  // the partition as well as the short runs.
  for (const int kflag : {1, -1}) {
    std::vector<int> ix, iy;
    std::vector<double> a;
    for (int k = 0; k < 40; ++k) {
      ix.push_back((k * 17) % 23);
      iy.push_back(k);
      a.push_back(k + 0.5);
    }
    qs2i1r(ix.data(), iy.data(), a.data(), 40, kflag);
    for (int k = 0; k < 40; ++k) {
      if (k > 0) EXPECT_TRUE(kflag == 1 ? ix[k - 1] <= ix[k] : ix[k - 1] >= ix[k]);
      EXPECT_EQ(ix[k], (iy[k] * 17) % 23);
      EXPECT_EQ(a[k], iy[k] + 0.5);
    }
  }
  xsetf(1);
  int one = 1;
  double v = 0;
  qs2i1r(&one, &one, &v, 0, 1);
  EXPECT_NE(err_text().find("qs2i1r- the number of values to be sorted was not positive."), std::string::npos);
}

// Jacobi gets twice the iteration limit: SLAP_ITERATION 50 reaches ssjac as 100, whose
// "!" lines (ITMAX >= 100) then appear at every iteration; DCG keeps 50 and has none.
TEST_F(SlapSolverTest, JacobiRunsTwiceTheIterationLimit) {
  for (const int solver : {1, 4}) {
    SCOPED_TRACE(kKeys[solver]);
    err.str("");
    model->solver = solver;
    model->extend_accuracy_factor = 1e8;
    model->slap_iterations = 50;
    ZKSparseMatrix m;
    load(m, system(true), true);
    m.triangulize();
    ZKGlobalVector x = vec(rhs(12));
    double o = 0.0;
    m.back_substitute(x, o, 0, 0, 1);
    const std::string bang = solver == 1 ? "! (ISSIR)" : "! (ISSCG)";
    if (solver == 1) {
      EXPECT_NE(err.str().find("         1             "), std::string::npos) << err.str();
      EXPECT_NE(err.str().find(bang), std::string::npos) << err.str();
    } else {
      EXPECT_EQ(err.str().find(bang), std::string::npos) << err.str();
    }
  }
}
