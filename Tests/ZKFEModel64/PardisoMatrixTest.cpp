// The PARDISO matrix: compressed-row structure and assembly against hand values, the
// coordinate lists, solutions of positive definite, indefinite and unsymmetric systems,
// the solver's error texts, the accuracy request and the zero right-hand side.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ModelFixture.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKPardisoSparseMatrix.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Small matrices whose answers can be worked by hand are assembled, factorised and solved here,
// and the stored arrays, solutions, solver parameters and raised error numbers are compared with
// those answers. Most tests go through the fixture's build(), which derives the connectivity from
// a dense matrix and then adds its entries one by one; the others call build_structure themselves.
// A solve needs a fixed order: symmetry, structure, values, triangulize, back_substitute. The
// solver switches are read from a global current model, which the fixture installs and later
// replaces with the previous one, as it does with the global output streams.
typedef std::vector<std::vector<double>> Dense;

// A current model for the solver settings, and the output streams of one test.
class PardisoMatrixTest : public FEModelTest {
 protected:
  std::unique_ptr<ZKFEModel> model;
  // Borrowed: the model that was current before the test, only kept here so that TearDown can
  // install it again.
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
    // Cleared here and in TearDown, so that message counts do not carry over from one test to
    // another.
    ZKZeltoStreams::msgs_count.RemoveAll();
    saved_model = FE_Model_Ptr.get();
    model = model_with_switches({});
    // FE_Model_Ptr only refers to the model; the fixture's unique_ptr owns it and destroys it in
    // TearDown.
    FE_Model_Ptr.set(model.get());
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(saved_model);
    // The buffers are members of the fixture and die with it, so the global stream pointers must
    // be put back before that or they would dangle.
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
    ZKZeltoStreams::msgs_count.RemoveAll();
    FEModelTest::TearDown();
  }

  // The matrix of a dense A: one two-equation element per non-zero pair, then the
  // entries added through the storage's assembly.
  static void build(ZKPardisoSparseMatrix& K, const Dense& A, int symmetric, int kinds) {
    const int n = static_cast<int>(A.size());
    ZKElementEquations el;
    // A pair counts as coupled when either of its two entries is non-zero, so the pattern is
    // symmetric even where the values are not. With A(3,2) = 3 and A(2,3) = 0 the pair 2-3 is
    // still added, and an unsymmetric matrix stores a zero at (2,3).
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        if (A[i - 1][j - 1] != 0.0 || A[j - 1][i - 1] != 0.0) {
          const int e[2] = {i, j};
          el.add(e, 2);
        }
    // Symmetry comes before build_structure, because it decides whether the rows hold the upper
    // triangle or both triangles.
    K.set_matrix_symmetry(symmetric);
    K.build_structure(n, el, kinds, 1, 0xFFFFFFFFu);
    K.zero();
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        int hint = 0;
        // One stored entry stands for both (i, j) and (j, i) in a symmetric matrix, so the lower
        // triangle of A is not passed on. A symmetric A must therefore really be symmetric, or its
        // lower values are lost silently.
        if (A[i - 1][j - 1] != 0.0 && (!symmetric || i <= j)) K.add_to_matrix(i, j, A[i - 1][j - 1], 0, hint);
      }
  }
  static ZKGlobalVector vec(const std::vector<double>& v) {
    ZKGlobalVector b;
    b.set_vector(static_cast<int>(v.size()), static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) b(static_cast<int>(i + 1)) = v[i];
    return b;
  }
};

// ---- structure and assembly ----

TEST_F(PardisoMatrixTest, StructureHoldsRowsAscendingAndTheUpperTriangleWhenSymmetric) {
  // Elements {1, 3}, {3, 5}, {2, 4} on 5 equations.
  ZKElementEquations el;
  const int e1[] = {1, 3}, e2[] = {3, 5}, e3[] = {2, 4};
  el.add(e1, 2);
  el.add(e2, 2);
  el.add(e3, 2);
  ZKPardisoSparseMatrix S;
  S.set_matrix_symmetry(1);
  S.build_structure(5, el, 8, 1, 0xFFFFFFFFu);
  // Rows 1 to 3 hold two columns each, rows 4 and 5 only their diagonal: 1, 3, 5, 7, 8. The
  // closing entry is one past the 8 stored values.
  EXPECT_EQ(S.row_starts(), (std::vector<int>{1, 3, 5, 7, 8, 9}));
  EXPECT_EQ(S.columns(), (std::vector<int>{1, 3, 2, 4, 3, 5, 4, 5}));
  int hint = 0;
  // The indices are swapped to row 3, which occupies locations 5 and 6; column 5 is the second of
  // them.
  EXPECT_EQ(S.get_kprn(5, 3, hint), 6) << "(5, 3) is found at (3, 5)";
  EXPECT_EQ(S.get_kprn(1, 2, hint), -2147483647) << "not stored";
  EXPECT_EQ(S.value_ptr(1, 2, hint), nullptr);

  ZKPardisoSparseMatrix U;
  U.set_matrix_symmetry(0);
  // The last argument is compared with the hash of the new connectivity, so the returned value is
  // kept for the repeated call below.
  const unsigned h = U.build_structure(5, el, 8, 1, 0xFFFFFFFFu);
  EXPECT_EQ(U.row_starts(), (std::vector<int>{1, 3, 5, 8, 10, 12}));
  EXPECT_EQ(U.columns(), (std::vector<int>{1, 3, 2, 4, 1, 3, 5, 2, 4, 3, 5}));
  // The largest distance from the diagonal, 3 - 1 = 5 - 3 = 4 - 2 = 2, without counting the
  // diagonal itself.
  EXPECT_EQ(U.calculate_half_bandwidth(), 2);
  // The same elements again: the hash is the same and the arrays stay.
  EXPECT_EQ(U.build_structure(5, el, 8, 1, h), h);
}

TEST_F(PardisoMatrixTest, ElementAssemblyAddsTheUpperTriangleOnly) {
  // Two springs k = 2 and 3 between equations 1-2 and 2-3, added as element matrices.
  ZKPardisoSparseMatrix K;
  ZKElementEquations el;
  const int e1[] = {1, 2}, e2[] = {2, 3};
  el.add(e1, 2);
  el.add(e2, 2);
  K.set_matrix_symmetry(1);
  K.build_structure(3, el, 8, 1, 0xFFFFFFFFu);
  K.zero();
  RM k1(2, 2), k2(2, 2);
  k1(1, 1) = k1(2, 2) = 2.0;
  k1(1, 2) = k1(2, 1) = -2.0;
  k2(1, 1) = k2(2, 2) = 3.0;
  k2(1, 2) = k2(2, 1) = -3.0;
  // The element matrix is full, with -2 at both (1,2) and (2,1), yet the stored entry must become
  // -2 and not -4. Equation 2 is shared by both springs, so its diagonal collects 2 + 3 = 5.
  K.add_element_equations_matrix(e1, 2, k1);
  K.add_element_equations_matrix(e2, 2, k2);
  // Rows (1: 1 2) (2: 2 3) (3: 3) = 2 -2 | 5 -3 | 3
  EXPECT_EQ(K.values(), (std::vector<double>{2, -2, 5, -3, 3}));
  K.zero();
  EXPECT_EQ(K.values(), (std::vector<double>{0, 0, 0, 0, 0})) << "zero clears the values for a re-assembly";
}

// The unsymmetric rows of [[4, 1, 0], [2, 5, 0], [0, 3, 6]] (the pairs 1-2 and 2-3): ia
// 1 3 6 8, ja 1 2 | 1 2 3 | 2 3, a 4 1 | 2 5 0 | 3 6. Index k <= 0 reads ia(-k), the last
// entry included, k > 0 ja(k); location 0 is the diagonal of row i wherever the row holds
// it, 10 the value entry i, any other location is refused.
TEST_F(PardisoMatrixTest, IndexAndValueAccessorsReadBothArraysAndTheDiagonal) {
  ZKPardisoSparseMatrix K;
  build(K, {{4, 1, 0}, {2, 5, 0}, {0, 3, 6}}, 0, 8);
  ASSERT_EQ(K.row_starts(), (std::vector<int>{1, 3, 6, 8}));
  ZKGlobalMatrix& g = K;
  const std::vector<std::pair<int, int>> index = {{-1, 1}, {-3, 6}, {-4, 8}, {1, 1}, {3, 1}, {5, 3}, {7, 3}};
  for (const auto& [k, expected] : index) EXPECT_EQ(g(k), expected) << k;
  struct ValueCase {
    int i;
    ZKGlobalMatrix::Location location;
    double expected;
  };
  // Rows 2 and 3 start with a column left of the diagonal, so their diagonals sit at value entries
  // 4 and 7. Returning the first entry of the row would give 2 and 3 instead of 5 and 6.
  for (const ValueCase& c : {ValueCase{1, 0, 4.0}, {2, 0, 5.0}, {3, 0, 6.0}, {3, 10, 2.0}, {6, 10, 3.0}})
    EXPECT_EQ(g(c.i, c.location), c.expected) << c.i << " at " << c.location;
  // Just outside each range: 0 would be ia(0), -5 lies past the 4 row starts and 8 past the 7
  // columns.
  for (const int k : {0, -5, 8}) EXPECT_EQ(raised_by([&] { g(k); }).number, 303) << k;
  for (const ZKGlobalMatrix::Location location : {-1, 1}) {
    // Emptied for each location, so that the second pass cannot succeed on the message of the
    // first.
    err.str("");
    EXPECT_EQ(raised_by([&] { g(1, location); }).number, 303) << location;
    EXPECT_NE(err.str().find("\n***Error: ZKSParseMatrix::operator() - wrong location parameter"), std::string::npos);
  }
}

TEST_F(PardisoMatrixTest, CoordinateListsSumThreadsAndOutOfOrderColumns) {
  ZKPardisoSparseMatrix K;
  K.set_matrix_symmetry(0);
  K.build_structure(9, ZKElementEquations(), 32, 3, 0xFFFFFFFFu);
  EXPECT_TRUE(K.row_starts().empty()) << "lists alone build no structure";
  int hint = 0;
  // Three threads add 1.0 to (4, 6).
  for (int t = 0; t < 3; ++t) K.add_to_matrix(4, 6, 1.0, t, hint);
  // Row 1 receives columns 9, 2, 7, 2.
  K.add_to_matrix(1, 9, 9.0, 0, hint);
  // Column 2 of row 1 comes once from thread 1 and once, below, from thread 0, so 2.0 + 0.5 = 2.5
  // needs merging across the lists as well as sorting.
  K.add_to_matrix(1, 2, 2.0, 1, hint);
  K.add_to_matrix(1, 7, 7.0, 0, hint);
  K.add_to_matrix(1, 2, 0.5, 0, hint);
  // The diagonals arrive last and from a third thread; in row 1 the diagonal must still move in
  // front of columns 2, 7 and 9.
  for (int i = 1; i <= 9; ++i) K.add_to_matrix(i, i, 10.0, 2, hint);
  K.compact_consolidate_convert_coo_to_csr();
  // Rows: 1 (1 2 7 9), 2..3 diagonal, 4 (4 6), 5..9 diagonal.
  EXPECT_EQ(K.row_starts(), (std::vector<int>{1, 5, 6, 7, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(K.columns(), (std::vector<int>{1, 2, 7, 9, 2, 3, 4, 6, 5, 6, 7, 8, 9}));
  EXPECT_EQ(K.values(), (std::vector<double>{10, 2.5, 7, 9, 10, 10, 10, 3, 10, 10, 10, 10, 10}));
}

// ---- solutions ----

struct SolveCase {
  // Becomes part of the GoogleTest test name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  Dense A;
  int symmetric;
  int positive_definite;
  // The storage passed to build_structure; 32 collects the entries in coordinate lists.
  int kinds;
  int unify;
  std::vector<double> x;  // b = A x, multiplied out below
};

class PardisoSolveCaseTest : public PardisoMatrixTest, public ::testing::WithParamInterface<SolveCase> {};

TEST_P(PardisoSolveCaseTest, SolvesToTheKnownSolution) {
  const SolveCase& c = GetParam();
  // Set before triangulize, since the matrix type depends on it: a symmetric matrix becomes type 2
  // with the switch and -2 without.
  model->pardiso_request_pos_def_solver = c.positive_definite;
  ZKPardisoSparseMatrix K;
  build(K, c.A, c.symmetric, c.kinds);
  K.set_matrix_unify(c.unify);
  // Multiplied out from the dense A, so it does not depend on the storage under test. The
  // unsymmetric case gives b = (4, 18, 23) for x = (1, 2, 3).
  std::vector<double> b(c.x.size(), 0.0);
  for (size_t i = 0; i < c.x.size(); ++i)
    for (size_t j = 0; j < c.x.size(); ++j) b[i] += c.A[i][j] * c.x[j];
  K.triangulize();
  // In PARDISO 2 is symmetric positive definite, -2 symmetric indefinite and 1 structurally
  // symmetric; type 1 fits because build() always stores both locations of a coupled pair.
  EXPECT_EQ(K.get_mtype(), c.symmetric ? (c.positive_definite ? 2 : -2) : 1);
  ZKGlobalVector v = vec(b);
  double energy = 0;
  K.back_substitute(v, energy, 0, 0, 1);
  for (size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(v(static_cast<int>(i + 1)), c.x[i], 1e-12) << i + 1;
  EXPECT_NE(out.str().find("Nonzero elements in stiffness matrix: total incl. filling: "), std::string::npos);
}

// The first and third matrices are the same but take different factorisations. The indefinite one
// has the leading minor 1*1 - 2*2 = -3, so it must not be run with positive_definite set.
INSTANTIATE_TEST_SUITE_P(
    Systems, PardisoSolveCaseTest,
    ::testing::Values(
        SolveCase{"PositiveDefinite", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, 1, 1, 8, 0, {1, 2, 3}},
        SolveCase{"PositiveDefiniteScaled", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, 1, 1, 8, 1, {1, 2, 3}},
        SolveCase{"SymmetricThroughLdl", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, 1, 0, 1, 0, {1, 2, 3}},
        SolveCase{"Indefinite", {{1, 2, 0}, {2, 1, 3}, {0, 3, -4}}, 1, 0, 8, 0, {1, -1, 2}},
        SolveCase{"IndefiniteFromLists", {{1, 2, 0}, {2, 1, 3}, {0, 3, -4}}, 1, 0, 32, 0, {1, -1, 2}},
        SolveCase{"Unsymmetric", {{2, 1, 0}, {0, 3, 4}, {5, 0, 6}}, 0, 0, 8, 0, {1, 2, 3}},
        SolveCase{"UnsymmetricScaled", {{2, 1, 0}, {0, 3, 4}, {5, 0, 6}}, 0, 0, 16, 1, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PardisoMatrixTest, SingularMatrixRaises340WithEquationNodeAndPhase) {
  ZKPardisoSparseMatrix K;
  build(K, {{1, 0, 0}, {0, 0, 0}, {0, 0, 2}}, 1, 8);
  model->pardiso_request_pos_def_solver = 1;
  // Row and column 2 are zero, so the pivot of equation 2 vanishes during phase 12, PARDISO's
  // combined analysis and numerical factorisation.
  const Raised r = raised_by([&] { K.triangulize(); });
  EXPECT_EQ(r.number, 340);
  // No node holds equation 2 in this model: node 0, dof 0.
  EXPECT_NE(r.text.find("ZKPardiso solver error: zero pivot, numerical factorization or iterative refinement "
                        "problem, (possibly in equation: 2, node: 0, dof 0) in phase 12. "),
            std::string::npos)
      << r.text;
}

TEST_F(PardisoMatrixTest, ErrorCodesGiveTheirTexts) {
  struct Code {
    int code;
    const char* text;
  };
  const Code codes[] = {{-1, "input inconsistent"},
                        {-2, "not enough memory"},
                        {-3, "reordering problem"},
                        {-7, "diagonal matrix is singular"},
                        {-101, "no sufficient convergence in Krylov subspace iteration within 25 iterations"},
                        {-42, "unknown error -42"}};
  ZKPardisoSparseMatrix K;
  for (const Code& c : codes) {
    const Raised r = raised_by([&] { K.check_error_code(c.code); });
    EXPECT_EQ(r.number, 340);
    // The comparison stops before the phase number, as no solver phase has been run on this
    // matrix.
    EXPECT_NE(r.text.find(std::string("ZKPardiso solver error: ") + c.text + " in phase "), std::string::npos)
        << r.text;
  }
  // raised_by returns the number -1 when nothing was raised, so code 0 counts as success.
  EXPECT_EQ(raised_by([&] { K.check_error_code(0); }).number, -1);
}

TEST_F(PardisoMatrixTest, RequiredAccuracySetsTheIterativeSolveDigits) {
  // 1e-6 / 2.0 = 5e-7: |round(log10 5e-7)| = |round(-6.30)| = 6; 62 symmetric, 61 not.
  model->pardiso_required_accuracy = 1e-6;
  for (int symmetric = 0; symmetric <= 1; ++symmetric) {
    ZKPardisoSparseMatrix K;
    build(K, {{4, 1}, {1, 3}}, symmetric, 8);
    K.setup_PARDISO_parameters();
    // The tens hold the digits of accuracy and the units the kind of iteration: 10 * 6 + 2 = 62
    // and 10 * 6 + 1 = 61.
    EXPECT_EQ(K.get_iparm(4), symmetric ? 62 : 61);
    EXPECT_EQ(K.get_iparm(10), symmetric ? 8 : 13);
    EXPECT_EQ(K.get_iparm(1), 1);
    EXPECT_EQ(K.get_iparm(8), 5);
  }
  // A required accuracy of zero leaves the iterative solve switched off.
  model->pardiso_required_accuracy = 0.0;
  ZKPardisoSparseMatrix K;
  build(K, {{4, 1}, {1, 3}}, 1, 8);
  K.setup_PARDISO_parameters();
  EXPECT_EQ(K.get_iparm(4), 0);
}

TEST_F(PardisoMatrixTest, ZeroRightHandSideStaysAndWarnsOnRequest) {
  for (int warn = 0; warn <= 1; ++warn) {
    ZKZeltoStreams::msgs_count.RemoveAll();
    err.str("");
    msg.str("");
    ZKPardisoSparseMatrix K;
    build(K, {{4, 1}, {1, 3}}, 1, 8);
    K.triangulize();
    // 1e-305 is not exactly zero but is small enough to be treated as zero; the checks below
    // expect it to come back unchanged.
    ZKGlobalVector b = vec({0.0, 1e-305});
    // Hides the fixture's stream of the same name inside the loop. It starts at 5 to show that the
    // early return still sets the energy to 0.
    double out = 5;
    K.back_substitute(b, out, 0, 0, warn);
    // Both streams are searched, so the test does not depend on which of them receives the
    // warning.
    EXPECT_EQ((err.str() + msg.str()).find("Warning: Zero RHS vector") != std::string::npos, warn == 1);
    EXPECT_EQ(b(2), 1e-305);
    EXPECT_EQ(out, 0.0);
  }
}

TEST_F(PardisoMatrixTest, NoEquationsFactoriseAndSolveToNothing) {
  ZKPardisoSparseMatrix K;
  K.set_matrix_symmetry(1);
  K.build_structure(0, ZKElementEquations(), 8, 1, 0xFFFFFFFFu);
  K.zero();
  EXPECT_EQ(raised_by([&] { K.triangulize(); }).number, -1);
  EXPECT_FALSE(K.holds_factorisation());
  ZKGlobalVector b;
  b.set_vector(0, 2);
  // A non-zero start shows that the energy is written even when there is nothing to solve.
  double energy = 1;
  EXPECT_EQ(raised_by([&] { K.back_substitute(b, energy, 0, 0, 0); }).number, -1);
  EXPECT_EQ(energy, 0.0);
}

TEST_F(PardisoMatrixTest, RepeatedFactorisationAndCopies) {
  ZKPardisoSparseMatrix K;
  build(K, {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, 1, 8);
  K.triangulize();
  EXPECT_TRUE(K.holds_factorisation());
  // New values, factorised again: the first factors are released first.
  for (int i = 1; i <= 3; ++i) {
    int hint = 0;
    // Writes through the returned reference, so the values change while the structure stays; the
    // diagonal 4, 3, 2 becomes 5, 4, 3.
    K(i, i, hint) += 1.0;  // [5 1 0; 1 4 1; 0 1 3] (1 1 1) = (6 6 4)
  }
  K.triangulize();
  ZKGlobalVector b = vec({6, 6, 4});
  double out = 0;
  K.back_substitute(b, out, 0, 0, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(b(i), 1.0, 1e-13);
  // Structure and values are copied but not the factorisation, so two objects never release the
  // same solver memory.
  ZKPardisoSparseMatrix copy(K);
  EXPECT_FALSE(copy.holds_factorisation()) << "a copy never shares the solver's memory";
  EXPECT_EQ(copy.values(), K.values());
  ZKPardisoSparseMatrix assigned;
  assigned = K;
  EXPECT_FALSE(assigned.holds_factorisation());
  EXPECT_EQ(assigned.columns(), K.columns());
}

TEST_F(PardisoMatrixTest, ProductWithTheSymmetricAndUnsymmetricRows) {
  const Dense A = {{2, 1, 0}, {0, 3, 4}, {5, 0, 6}}, S = {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}};
  ZKPardisoSparseMatrix U, K;
  build(U, A, 0, 8);
  build(K, S, 1, 8);
  ZKGlobalVector x = vec({1, 2, 3}), y;
  y.set_vector(3, 3);
  U.multiply_by_vector(x, y, 0);
  EXPECT_EQ(y(1), 4.0);
  EXPECT_EQ(y(2), 18.0);
  EXPECT_EQ(y(3), 23.0);
  // y still holds 4, 18, 23, so the results also show that the product replaces it. Row 2 needs
  // the mirrored entry (1,2): 1*1 + 3*2 + 1*3 = 10, where the stored upper triangle alone would
  // give 9.
  K.multiply_by_vector(x, y, 0);
  EXPECT_EQ(y(1), 6.0);
  EXPECT_EQ(y(2), 10.0);
  EXPECT_EQ(y(3), 8.0);
}

}  // namespace
