// The PARDISO call shape over SuiteSparse: solutions of positive definite, indefinite
// and unsymmetric systems against hand solutions, the zero-pivot report, inconsistent
// input and the handle's release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Pardiso.h"

extern "C" void openblas_set_num_threads(int) __attribute__((weak));
extern "C" int openblas_get_num_threads() __attribute__((weak));

namespace {

// A system in 1-based compressed rows (symmetric types: the upper triangle) and its
// known solution.
struct SystemCase {
  std::string name;
  int mtype;
  std::vector<int> ia, ja;
  std::vector<double> a, b, x;
};

// One PARDISO session: handle, control array and the last error.
struct Session {
  void* pt[64] = {};
  int iparm[64] = {};
  int maxfct = 1, mnum = 1, msglvl = 0, nrhs = 1, error = 0;
  int call(int mtype, int phase, const SystemCase& s, double* b, double* x) {
    const int n = static_cast<int>(s.ia.size()) - 1;
    zk::platform::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &n, s.a.data(), s.ia.data(), s.ja.data(), nullptr,
                          &nrhs, iparm, &msglvl, b, x, &error);
    return error;
  }
  ~Session() {
    int release = -1, e = 0, n = 1, mtype = 2;
    zk::platform::pardiso(pt, &maxfct, &mnum, &mtype, &release, &n, nullptr, nullptr, nullptr, nullptr, &nrhs,
                          iparm, &msglvl, nullptr, nullptr, &e);
  }
};

// Right-hand sides are A x for the x given, multiplied out by hand.
std::vector<SystemCase> systems() {
  std::vector<SystemCase> c;
  // [4 1 0; 1 3 1; 0 1 2] (1 2 3) = (6 10 8)
  c.push_back({"PositiveDefinite", 2, {1, 3, 5, 6}, {1, 2, 2, 3, 3}, {4, 1, 3, 1, 2}, {6, 10, 8}, {1, 2, 3}});
  // [1 2 0; 2 1 3; 0 3 -4] (1 -1 2) = (-1 7 -11): eigenvalues of both signs
  c.push_back({"Indefinite", -2, {1, 3, 5, 6}, {1, 2, 2, 3, 3}, {1, 2, 1, 3, -4}, {-1, 7, -11}, {1, -1, 2}});
  // [0 1; 1 0] (3 5) = (5 3): a zero diagonal needs a pivot exchange
  c.push_back({"SaddlePoint", -2, {1, 3, 4}, {1, 2, 2}, {0, 1, 0}, {5, 3}, {3, 5}});
  // [2 1 0; 0 3 4; 5 0 6] (1 2 3) = (4 18 23); the transpose would give another x
  c.push_back({"Unsymmetric", 11, {1, 3, 5, 7}, {1, 2, 2, 3, 1, 3}, {2, 1, 3, 4, 5, 6}, {4, 18, 23}, {1, 2, 3}});
  c.push_back({"StructurallySymmetric", 1, {1, 3, 5, 7}, {1, 2, 2, 3, 1, 3}, {2, 1, 3, 4, 5, 6}, {4, 18, 23},
               {1, 2, 3}});
  // Tridiagonal (-1 2 -1) of order 40 with x(i) = i: b = 0 but b(40) = 41.
  SystemCase t{"Laplacian40", 2, {1}, {}, {}, {}, {}};
  const int n = 40;
  for (int i = 1; i <= n; ++i) {
    t.ja.push_back(i);
    t.a.push_back(2.0);
    if (i < n) {
      t.ja.push_back(i + 1);
      t.a.push_back(-1.0);
    }
    t.ia.push_back(static_cast<int>(t.ja.size()) + 1);
    t.b.push_back(i == n ? n + 1.0 : 0.0);
    t.x.push_back(i);
  }
  c.push_back(t);
  return c;
}

class PardisoSolveTest : public ::testing::TestWithParam<SystemCase> {};

TEST_P(PardisoSolveTest, FactorisesAndSolvesToTheKnownSolution) {
  const SystemCase& s = GetParam();
  Session session;
  session.iparm[5] = 1;  // the solution overwrites b
  session.iparm[7] = 2;
  session.iparm[17] = -1;
  ASSERT_EQ(session.call(s.mtype, 12, s, nullptr, nullptr), 0);
  EXPECT_GE(session.iparm[17], static_cast<int>(s.b.size())) << "non-zeros of the factors";
  std::vector<double> b = s.b, scratch(b.size());
  ASSERT_EQ(session.call(s.mtype, 33, s, b.data(), scratch.data()), 0);
  for (size_t i = 0; i < b.size(); ++i) EXPECT_NEAR(b[i], s.x[i], 1e-12 * 40) << "x(" << i + 1 << ")";
  // A second solve on the same factors, into x this time.
  session.iparm[5] = 0;
  std::vector<double> again = s.b, x(b.size(), 0.0);
  ASSERT_EQ(session.call(s.mtype, 33, s, again.data(), x.data()), 0);
  EXPECT_EQ(again, s.b) << "b stays when the solution goes to x";
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], s.x[i], 1e-12 * 40);
}

INSTANTIATE_TEST_SUITE_P(Systems, PardisoSolveTest, ::testing::ValuesIn(systems()),
                         [](const auto& info) { return info.param.name; });

// Singular systems: error -4 and iparm(30) the equation whose pivot vanished.
struct SingularCase {
  std::string name;
  int mtype;
  SystemCase system;
  int equation;
  int perturbation = 0;  // iparm(10)
};

class PardisoSingularTest : public ::testing::TestWithParam<SingularCase> {};

TEST_P(PardisoSingularTest, ReportsTheZeroPivotAndItsEquation) {
  const SingularCase& c = GetParam();
  Session session;
  session.iparm[9] = c.perturbation;
  EXPECT_EQ(session.call(c.mtype, 12, c.system, nullptr, nullptr), -4);
  if (c.equation > 0) EXPECT_EQ(session.iparm[29], c.equation);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, PardisoSingularTest,
    ::testing::Values(
        // diag(1, 0, 2): the second equation has no stiffness
        SingularCase{"PositiveDefiniteZeroDiagonal", 2, {"", 2, {1, 2, 3, 4}, {1, 2, 3}, {1, 0, 2}, {}, {}}, 2},
        // [1 2; 2 1] has the eigenvalue -1: not positive definite
        SingularCase{"NotPositiveDefinite", 2, {"", 2, {1, 3, 4}, {1, 2, 2}, {1, 2, 1}, {}, {}}, 0},
        // [1 1; 1 1] is singular although its diagonal is not zero
        SingularCase{"IndefiniteSingular", -2, {"", -2, {1, 3, 4}, {1, 2, 2}, {1, 1, 1}, {}, {}}, 0},
        // unsymmetric with an empty third column: equation 3 is free of stiffness
        SingularCase{"UnsymmetricZeroColumn", 11, {"", 11, {1, 2, 4, 5}, {1, 1, 2, 3}, {1, 1, 2, 0}, {}, {}}, 3},
        // [1 1; 1 1 + 1e-15]: the second pivot 1e-15 is below 1e-13 of the first
        SingularCase{"UnsymmetricNearlySingular", 1, {"", 1, {1, 3, 5}, {1, 2, 1, 2}, {1, 1, 1, 1 + 1e-15}, {}, {}}, 2,
                     13},
        SingularCase{"IndefiniteNearlySingular", -2, {"", -2, {1, 3, 4}, {1, 2, 2}, {1, 1, 1 + 1e-10}, {}, {}}, 0,
                     8}),
    [](const auto& info) { return info.param.name; });

TEST(PardisoLayerTest, InconsistentInputAndCallOrderGiveErrorMinusOne) {
  const SystemCase spd = systems()[0];
  Session session;
  std::vector<double> b = spd.b, x(3);
  EXPECT_EQ(session.call(2, 33, spd, b.data(), x.data()), -1) << "solve before a factorisation";
  EXPECT_EQ(session.call(2, 44, spd, nullptr, nullptr), -1) << "unknown phase";
  EXPECT_EQ(session.call(3, 12, spd, nullptr, nullptr), -1) << "unknown matrix type";
  SystemCase lower = spd;
  lower.ja = {1, 2, 1, 2, 3};  // row 2 names column 1: below the diagonal
  EXPECT_EQ(session.call(2, 12, lower, nullptr, nullptr), -1);
  SystemCase unsorted = systems()[3];
  unsorted.ja = {2, 1, 2, 3, 1, 3};
  EXPECT_EQ(session.call(11, 12, unsorted, nullptr, nullptr), -1) << "columns not ascending";
}

TEST(PardisoLayerTest, ReleaseEmptiesTheHandleAndNewValuesRefactorise) {
  SystemCase s = systems()[0];
  Session session;
  session.iparm[5] = 1;
  ASSERT_EQ(session.call(2, 11, s, nullptr, nullptr), 0);
  EXPECT_NE(session.pt[0], nullptr);
  // Twice the matrix on the analysed structure: phase 23 gives x / 2.
  for (double& v : s.a) v *= 2.0;
  std::vector<double> b = s.b, scratch(3);
  ASSERT_EQ(session.call(2, 23, s, b.data(), scratch.data()), 0);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(b[i], s.x[i] / 2.0, 1e-13);
  ASSERT_EQ(session.call(2, -1, s, nullptr, nullptr), 0);
  for (void* p : session.pt) EXPECT_EQ(p, nullptr);
}

// A 3D seven-point Laplacian of 16^3 equations (shift 0.1 on the diagonal) is large
// enough for the factorisations to use threaded dense kernels: one and eight threads
// must give the same bits.
TEST(PardisoLayerTest, OneAndEightThreadsGiveIdenticalSolutions) {
  if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr) GTEST_SKIP();
  const int m = 16, n = m * m * m;
  SystemCase s{"Laplacian3D", 2, {1}, {}, {}, {}, {}};
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        const int p = (k * m + j) * m + i;
        s.ja.push_back(p + 1);
        s.a.push_back(6.1);
        if (i + 1 < m) s.ja.push_back(p + 2), s.a.push_back(-1.0);
        if (j + 1 < m) s.ja.push_back(p + m + 1), s.a.push_back(-1.0);
        if (k + 1 < m) s.ja.push_back(p + m * m + 1), s.a.push_back(-1.0);
        s.ia.push_back(static_cast<int>(s.ja.size()) + 1);
        s.b.push_back(1.0 + (p % 7));
      }
  const int saved = openblas_get_num_threads();
  for (int mtype : {2, -2}) {
    std::vector<double> x[2];
    for (int run = 0; run < 2; ++run) {
      openblas_set_num_threads(run == 0 ? 1 : 8);
      Session session;
      session.iparm[5] = 1;
      session.iparm[7] = 2;
      x[run] = s.b;
      std::vector<double> scratch(static_cast<size_t>(n));
      ASSERT_EQ(session.call(mtype, 12, s, nullptr, nullptr), 0);
      ASSERT_EQ(session.call(mtype, 33, s, x[run].data(), scratch.data()), 0);
    }
    EXPECT_EQ(x[0], x[1]) << "matrix type " << mtype;
  }
  openblas_set_num_threads(saved);
}

}  // namespace
