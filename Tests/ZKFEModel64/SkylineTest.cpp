// Skyline storage: profile statistics, Crout factorisation and substitution against
// hand-computed systems and a dense LAPACK solve, pivot and right-hand-side warnings,
// copies and the archive form.
#include <gtest/gtest.h>
#include <lapacke.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKArchiveBytes.h"

namespace {

// Redirects the current output and the error stream for one test.
struct Streams {
  std::ostringstream out, err;
  // The saved members take their values before the constructor body runs, so they hold the
  // pointers in force before the redirection. The destructor puts them back while out and err
  // still exist, so the globals are not left pointing at destroyed streams.
  std::ostream* saved_out = ZKZeltoStreams::zkout1_ptr;
  std::ostream* saved_err = ZKZeltoStreams::zkerr_ptr;
  int saved_use = ZKZeltoStreams::use_out2;
  Streams() {
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::use_out2 = 0;
    // Empties the message counts left by earlier tests. Unlike the pointers and the flag, they are
    // not restored afterwards.
    ZKZeltoStreams::msgs_count.RemoveAll();
  }
  ~Streams() {
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::use_out2 = saved_use;
  }
};

// Dense n x n matrix, row-major, for building test systems.
typedef std::vector<std::vector<double>> Dense;

// The skyline of a dense matrix: elements are the pairs (i, j) of non-zero entries.
void build(ZKSkyLineMatrix& K, const Dense& A, int symmetric) {
  // Loops run over 1-based equation numbers, as the matrix expects, and subtract 1 to index A.
  // Symmetry is set before the profile is laid out, and values are written last because zero()
  // clears them.
  const int n = static_cast<int>(A.size());
  ZKElementEquations el;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (i != j && A[i - 1][j - 1] != 0.0) {
        // Each off-diagonal non-zero becomes a two-equation element. A coupling present in both
        // triangles is added twice, as {i, j} and {j, i}, which leaves the column heights the
        // same. Diagonal entries need no element.
        const int e[2] = {i, j};
        el.add(e, 2);
      }
  K.set_matrix_symmetry(symmetric);
  K.set_up_profile(n, n, el);
  K.zero();
  // With symmetric set, the lower triangle of A shapes the profile but its values are not copied,
  // so A itself has to be symmetric.
  int hint = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (A[i - 1][j - 1] != 0.0 && (!symmetric || i <= j)) K(i, j, hint) = A[i - 1][j - 1];
}

// Shifts the 0-based list to the vector's 1-based entries: v[0] becomes b(1).
ZKGlobalVector vec(const std::vector<double>& v) {
  ZKGlobalVector b;
  b.set_vector(static_cast<int>(v.size()), static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) b(static_cast<int>(i + 1)) = v[i];
  return b;
}

}  // namespace

// ---- statistics ----

struct StatisticsCase {
  const char* name;
  int neq;
  // 1-based equation numbers, one inner list per element; a single number couples nothing.
  std::vector<std::vector<int>> elements;
  // The complete output of set_up_profile, compared character by character.
  const char* text;
};

TEST(SkylineStatistics, TextOfSmallProfiles) {
  // Memory = 4 x addresses + 8 x (diagonal + upper); symmetric, so no lower array.
  const std::vector<StatisticsCase> cases = {
      {"one free dof: every column height 0", 1, {{1}},
       "\n\n\nGlobal matrix profile statistics (SkyLine Matrix)\nWarning: All columns have zero height"
       "\nNumber of global dofs: 1\nAverage column height: 0\nMaximum column height: 0\n\n"
       "\nNumber of zero columns: 1\nMemory requirement - global matrix: 12 solver (totally): 12"},
      {"no equations", 0, {},
       "\n\n\nGlobal matrix profile statistics (SkyLine Matrix)\nWarning: All columns have zero height"
       "\nNumber of global dofs: 0\nAverage column height: 0\nMaximum column height: 0\n\n"
       "\nNumber of zero columns: 0\nMemory requirement - global matrix: 0 solver (totally): 0"},
      {"uncoupled system: zero columns = neq", 3, {{1}, {2}, {3}},
       "\n\n\nGlobal matrix profile statistics (SkyLine Matrix)\nWarning: All columns have zero height"
       "\nNumber of global dofs: 3\nAverage column height: 0\nMaximum column height: 0\n\n"
       "\nNumber of zero columns: 3\nMemory requirement - global matrix: 36 solver (totally): 36"},
      // heights (0, 1, 2, 1): average 4/4 = 1, memory 4*4 + 8*(4 + 4) = 80
      {"heights 0 1 2 1", 4, {{1, 2}, {1, 3}, {3, 4}},
       "\n\n\nGlobal matrix profile statistics (SkyLine Matrix)"
       "\nNumber of global dofs: 4\nAverage column height: 1\nMaximum column height: 2\n\n"
       "\nNumber of zero columns: 1\nMemory requirement - global matrix: 80 solver (totally): 80"},
  };
  for (const StatisticsCase& c : cases) {
    // A fresh redirection per case keeps the text of one profile out of the next comparison.
    Streams s;
    ZKSkyLineMatrix K;
    ZKElementEquations el;
    for (const auto& e : c.elements) el.add(e.data(), static_cast<int>(e.size()));
    K.set_up_profile(c.neq, c.neq, el);
    EXPECT_EQ(s.out.str(), c.text) << c.name;
  }
}

TEST(SkylineProfile, AddressesAndPositionsOfTheExample) {
  Streams s;
  ZKSkyLineMatrix K;
  K.set_matrix_symmetry(0);
  ZKElementEquations el;
  for (const std::vector<int>& e : std::vector<std::vector<int>>{{1, 2}, {1, 3}, {3, 4}})
    el.add(e.data(), 2);
  K.set_up_profile(4, 4, el);
  EXPECT_EQ(K.get_profile_size(), 4u);
  // Running sums of the column heights 0, 1, 2, 1, each including its own column. The address is
  // thus the position of the entry just above the diagonal, and (i, j) lies at address(j) - (j -
  // i) + 1: for (1,3) that is 3 - 2 + 1 = 2.
  const unsigned long long addresses[] = {0, 1, 3, 4};
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(K.column_address(j), addresses[j - 1]);
  // Upper (1,2) (1,3) (2,3) (3,4) and lower (2,1) (3,1) (3,2) (4,3) at positions 1..4.
  const int up[4][2] = {{1, 2}, {1, 3}, {2, 3}, {3, 4}};
  // Comparing pointers shows that access by row and column and access by position reach the same
  // storage. Location 1 selects the upper array and -1 the lower one, where (j, i) has the same
  // position as (i, j).
  for (int p = 1; p <= 4; ++p) {
    int hint = 0;
    EXPECT_EQ(K.value_ptr(up[p - 1][0], up[p - 1][1], hint), &K(p, ZKGlobalMatrix::Location(1)));
    EXPECT_EQ(K.value_ptr(up[p - 1][1], up[p - 1][0], hint), &K(p, ZKGlobalMatrix::Location(-1)));
  }
  // Column 3 reaches up to row 1, two rows above its diagonal.
  EXPECT_EQ(K.calculate_half_bandwidth(), 2);
}

TEST(SkylineAccess, OutsideTheProfile) {
  Streams s;
  ZKSkyLineMatrix K;
  // Equation 3 is uncoupled, so column 3 has height 0 and (1,3) has no storage.
  build(K, {{2, 1, 0}, {1, 2, 0}, {0, 0, 2}}, 1);
  int hint = 0;
  // Reading gives 0 and asking for a pointer gives null, whereas operator(), which has to return a
  // reference, throws.
  EXPECT_EQ(K.value(1, 3, hint), 0.0);
  EXPECT_EQ(K.value_ptr(3, 1, hint), nullptr);
  // Drops the profile statistics printed by build, so that the error text can be compared as the
  // whole output.
  s.out.str("");
  try {
    K(1, 3, hint);
    FAIL() << "no exception";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    // The exception is thrown as a pointer, so the handler has to release it.
    e->Delete();
  }
  const std::string texts = "\n*** ZKSkyLineMatrix::Error in operator()    Attempt to access an element beyond the band width";
  EXPECT_EQ(s.out.str(), texts);
  EXPECT_EQ(s.err.str(), texts);
  // One stored value for both triangles of a symmetric matrix.
  K(2, 1, hint) = 7.0;
  EXPECT_EQ(K.value(1, 2, hint), 7.0);
}

// ---- factorisation and solution ----

struct SolveCase {
  const char* name;
  Dense A;
  int symmetric;
  std::vector<double> b, x;
  double out;  // b^T A^-1 b for the symmetric cases
};

TEST(SkylineSolve, HandComputedSystems) {
  const std::vector<SolveCase> cases = {
      // A (1,2,3) = (4+2, 1+6+3, 2+6); out = b.x = 6 + 20 + 24
      {"tridiagonal SPD", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, 1, {6, 10, 8}, {1, 2, 3}, 50},
      // A (1,1,1) = (8, 10, 11); out = 29
      {"full SPD", {{4, 2, 2}, {2, 5, 3}, {2, 3, 6}}, 1, {8, 10, 11}, {1, 1, 1}, 29},
      // leading zero right-hand side: A (1,-4,2) = (0, 1-12+2, -4+4); out = b.x = 36
      {"first entry zero", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, 1, {0, -9, 0}, {1, -4, 2}, 36},
      // A (1,-1,2) = (2-1, 3-4+2, -2+10)
      {"unsymmetric", {{2, 1, 0}, {3, 4, 1}, {0, 2, 5}}, 0, {1, 1, 8}, {1, -1, 2}, 0},
      // indefinite but regular: A (1,1) = (3, 3)
      {"indefinite", {{1, 2}, {2, 1}}, 1, {3, 3}, {1, 1}, 6},
  };
  for (const SolveCase& c : cases) {
    Streams s;
    ZKSkyLineMatrix K;
    build(K, c.A, c.symmetric);
    K.triangulize();
    ZKGlobalVector b = vec(c.b);
    // Starts at a value none of the cases expects, so an out that is left unwritten shows up.
    double out = -1;
    // The solution replaces the right-hand side in b.
    K.back_substitute(b, out, 0, 0, 1);
    for (size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(b(int(i + 1)), c.x[i], 1e-12) << c.name << " " << i;
    // The 0 in the unsymmetric row of the table is not compared.
    if (c.symmetric) EXPECT_NEAR(out, c.out, 1e-11) << c.name;
  }
}

TEST(SkylineSolve, RandomBandedSpdAgainstLapack) {
  const int n = 80, band = 6;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Dense A(n, std::vector<double>(n, 0.0));
  // A coupling in the band is kept with probability (1 + 0.6) / 2 = 0.8, so column heights vary
  // and zeros occur inside the profile.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n && j <= i + band; ++j)
      if (u(rng) > -0.6) A[i][j] = A[j][i] = u(rng);
  for (int i = 0; i < n; ++i) A[i][i] = 2.0 * band + u(rng);  // diagonally dominant
  std::vector<double> b(n), dense(n * n);
  for (int i = 0; i < n; ++i) b[i] = u(rng);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) dense[i * n + j] = A[i][j];
  // LAPACK overwrites both arguments, dense with the factor and x with the solution, hence the
  // copies of A and b.
  std::vector<double> x = b;
  ASSERT_EQ(LAPACKE_dposv(LAPACK_ROW_MAJOR, 'U', n, 1, dense.data(), n, x.data(), 1), 0);
  for (int unify = 0; unify <= 1; ++unify) {
    Streams s;
    ZKSkyLineMatrix K;
    // Built anew for each setting because triangulize replaces the values with the factors. Both
    // settings have to give the same solution.
    build(K, A, 1);
    K.set_matrix_unify(unify);
    K.triangulize();
    ZKGlobalVector g = vec(b);
    double out = 0;
    K.back_substitute(g, out, 0, 0, 1);
    // Uses the untouched b and the LAPACK solution, since g no longer holds the right-hand side.
    double bx = 0;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(g(i + 1), x[i], 1e-12) << "unify " << unify << " at " << i;
      bx += b[i] * x[i];
    }
    if (!unify) EXPECT_NEAR(out, bx, 1e-12);
    EXPECT_EQ(s.err.str(), "") << "no pivot warnings for an SPD matrix";
  }
}

TEST(SkylineSolve, RandomBandedUnsymmetricAgainstLapack) {
  const int n = 50, band = 4;
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Dense A(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = std::max(0, i - band); j < n && j <= i + band; ++j) A[i][j] = u(rng);
  // At least 12 - 1 = 11, against at most 8 neighbours of size up to 1 in a row, so elimination
  // without row exchanges meets no small pivot.
  for (int i = 0; i < n; ++i) A[i][i] = 3.0 * band + u(rng);
  std::vector<double> b(n), dense(n * n);
  std::vector<lapack_int> piv(n);
  for (int i = 0; i < n; ++i) b[i] = u(rng);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) dense[i * n + j] = A[i][j];
  std::vector<double> x = b;
  ASSERT_EQ(LAPACKE_dgesv(LAPACK_ROW_MAJOR, n, 1, dense.data(), n, piv.data(), x.data(), 1), 0);
  for (int unify = 0; unify <= 1; ++unify) {
    Streams s;
    ZKSkyLineMatrix K;
    build(K, A, 0);
    K.set_matrix_unify(unify);
    K.triangulize();
    ZKGlobalVector g = vec(b);
    double out = 0;
    K.back_substitute(g, out, 0, 0, 0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(g(i + 1), x[i], 1e-12) << "unify " << unify << " at " << i;
  }
}

// ---- warnings ----

TEST(SkylineWarnings, ZeroPivotGives704AndStaysZero) {
  Streams s;
  ZKSkyLineMatrix K;
  // d2 = 1 - 1*1 = 0 exactly
  build(K, {{1, 1}, {1, 1}}, 1);
  // A zero pivot is reported as a warning and factorisation returns normally.
  K.triangulize();
  EXPECT_NE(s.err.str().find("Warning: Reduced diagonal is zero for equation: 2, (node: 0, dof_id: 0)."),
            std::string::npos)
      << s.err.str();
  EXPECT_EQ(K.diagonal_entry(2), 0.0);
  EXPECT_EQ(K.diagonal_entry(1), 1.0);
}

TEST(SkylineWarnings, SignChangeGives703) {
  Streams s;
  ZKSkyLineMatrix K;
  // The factors remain usable: HandComputedSystems solves this same matrix.
  build(K, {{1, 2}, {2, 1}}, 1);  // d2 = 1 - 4 = -3
  K.triangulize();
  EXPECT_NE(s.err.str().find("Warning: Sign of diagonal changed when reducing equation: 2"), std::string::npos)
      << s.err.str();
}

TEST(SkylineWarnings, ZeroRhsGives706AndKeepsTheVector) {
  for (int warn = 0; warn <= 1; ++warn) {
    Streams s;
    ZKSkyLineMatrix K;
    build(K, {{4, 1}, {1, 3}}, 1);
    K.triangulize();
    // Not exactly zero, but its square underflows to 0 in double precision. Solving would change
    // b(2) to about 1e-305 / 2.75, so the exact comparison below proves that the vector was left
    // alone.
    ZKGlobalVector b = vec({0.0, 1e-305});
    // The 5 has to be replaced by 0, with or without the warning.
    double out = 5;
    K.back_substitute(b, out, 0, 0, warn);
    EXPECT_EQ(s.err.str().find("Warning: Zero RHS vector") != std::string::npos, warn == 1);
    EXPECT_EQ(b(2), 1e-305);
    EXPECT_EQ(out, 0.0);
  }
}

TEST(SkylineSolve, NoEquations) {
  Streams s;
  ZKSkyLineMatrix K;
  K.set_up_profile(0, 0, ZKElementEquations());
  K.triangulize();
  // Left without a size: with no equations, the solve ends in the zero right-hand-side warning.
  ZKGlobalVector b;
  double out = 1;
  K.back_substitute(b, out, 0, 0, 1);
  EXPECT_NE(s.err.str().find("Warning: Zero RHS vector"), std::string::npos);
}

// ---- copies and archives ----

TEST(SkylineCopy, CopyOwnsItsAddressTable) {
  Streams s;
  auto source = std::make_unique<ZKSkyLineMatrix>();
  build(*source, {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, 1);
  ZKSkyLineMatrix copy(*source);
  // Default construction followed by assignment exercises operator=, not the copy constructor.
  ZKSkyLineMatrix assigned;
  assigned = *source;
  source.reset();  // the copies must not depend on their source
  for (ZKSkyLineMatrix* K : {&copy, &assigned}) {
    EXPECT_EQ(K->column_address(3), 2u);
    // Factorises in place, so if the two copies shared their values, the second pass would start
    // from factors and miss the solution.
    K->triangulize();
    ZKGlobalVector b = vec({6, 10, 8});
    double out;
    K->back_substitute(b, out, 0, 0, 1);
    EXPECT_NEAR(b(3), 3.0, 1e-12);
  }
}

using zk_test::load;
using zk_test::store;

TEST(SkylineArchive, CopyWritesTheFullTableAndRestores) {
  Streams s;
  ZKSkyLineMatrix K;
  build(K, {{2, 1, 0}, {3, 4, 1}, {0, 2, 5}}, 0);
  ZKSkyLineMatrix copy(K);
  const auto bytes = store(copy);
  EXPECT_EQ(bytes, store(K));
  // Gets neither symmetry nor profile here, so what is checked below comes from the archive.
  ZKSkyLineMatrix back;
  load(bytes, back);
  EXPECT_FALSE(back.is_symmetric());
  EXPECT_EQ(back.get_profile_size(), 2u);
  EXPECT_EQ(back.column_address(3), 2u);
  // The matrix was stored before factorisation, so the restored one has to be factorised first.
  back.triangulize();
  ZKGlobalVector b = vec({1, 1, 8});
  double out;
  back.back_substitute(b, out, 0, 0, 1);
  EXPECT_NEAR(b(1), 1.0, 1e-12);
  EXPECT_NEAR(b(2), -1.0, 1e-12);
  EXPECT_NEAR(b(3), 2.0, 1e-12);
}

TEST(SkylineMatrixOps, AddMatrixAndZero) {
  Streams s;
  ZKSkyLineMatrix K, M;
  build(K, {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, 1);
  build(M, {{1, 2, 0}, {2, 1, 3}, {0, 3, 1}}, 1);
  // Adds 2 M to K: (1,1) becomes 4 + 2 * 1 = 6 and (2,3) becomes 1 + 2 * 3 = 7. Both matrices have
  // the same tridiagonal profile.
  K.add_matrix(M, 2.0, 0);
  int hint = 0;
  EXPECT_EQ(K.value(1, 1, hint), 6.0);
  EXPECT_EQ(K.value(2, 3, hint), 7.0);
  EXPECT_EQ(K.value(3, 2, hint), 7.0);
  unsigned long long a = 0, b = 0;
  K.check_required_space(a, b);
  // Three addresses, three diagonal and two upper values: 12 + 40 = 52 bytes.
  EXPECT_EQ(a, 4u * 3 + 8u * (3 + 2));
  K.zero();
  EXPECT_EQ(K.value(2, 3, hint), 0.0);
}
