// Eigenvalue solvers of the global matrix: subspace iteration with residual table and
// Sturm check, and the full generalized Jacobi method, on spring-mass chains with known
// eigenvalues; the projected-problem Jacobi, the Sturm shift, the temporary stiffness
// file and the failures.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

const double kPi = 3.141592653589793;

// A chain of n equal masses m between two fixed ends, joined by n + 1 springs k:
// K = k tridiag(-1, 2, -1), M = m I, with the eigenvalues
//   lambda_j = (2 k / m) (1 - cos(j pi / (n + 1))),  j = 1 .. n.
double chain_eigenvalue(int j, int n, double k, double m) { return 2.0 * k / m * (1.0 - std::cos(j * kPi / (n + 1))); }

typedef std::vector<std::vector<double>> Dense;

Dense chain_stiffness(int n, double k) {
  Dense A(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) {
    A[i][i] = 2.0 * k;
    if (i + 1 < n) A[i][i + 1] = A[i + 1][i] = -k;
  }
  return A;
}

// The skyline matrix of a dense matrix (the profile of its non-zero entries).
void build(ZKSkyLineMatrix& K, const Dense& A, int symmetric) {
  const int n = static_cast<int>(A.size());
  ZKElementEquations el;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (i != j && A[i - 1][j - 1] != 0.0) {
        const int e[2] = {i, j};
        el.add(e, 2);
      }
  if (el.count() == 0) {
    const int e[1] = {1};
    el.add(e, 1);
  }
  K.set_matrix_symmetry(symmetric);
  K.set_up_profile(n, n, el);
  K.zero();
  int hint = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (A[i - 1][j - 1] != 0.0 && (!symmetric || i <= j)) K(i, j, hint) = A[i - 1][j - 1];
}

// M with the profile of K and the given diagonal.
void build_mass(ZKSkyLineMatrix& M, const ZKSkyLineMatrix& K, const std::vector<double>& diagonal) {
  M = K;
  M.zero();
  int hint = 0;
  for (size_t i = 0; i < diagonal.size(); ++i) M(static_cast<int>(i + 1), static_cast<int>(i + 1), hint) = diagonal[i];
}

ZKGlobalVector& vector_at(AOp_UM<Op_UM<ZKObject*>>& v, int i) {
  return *dynamic_cast<ZKGlobalVector*>(static_cast<ZKObject*>(v(i)));
}

// A model in a fresh work folder, its output, message and error streams captured.
class EigenSolverTest : public FEModelTest {
 protected:
  std::unique_ptr<ZKFEModel> model;
  ZKFEModel* saved_model = nullptr;
  std::ostringstream out, err, msg;
  std::ostream *saved_out = nullptr, *saved_err = nullptr, *saved_msg = nullptr;
  std::string folder;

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
    char pattern[] = "/tmp/zk_eigen_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    model->work_directory = folder.c_str();
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(saved_model);
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
    ZKZeltoStreams::msgs_count.RemoveAll();
    for (const std::string& f : files()) std::remove((folder + "/" + f).c_str());
    rmdir(folder.c_str());
    FEModelTest::TearDown();
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }
  bool err_has(const std::string& text) const { return err.str().find(text) != std::string::npos; }
};

// The residual |K phi - lambda M phi| / |K phi| of a pair, and phi^T M phi.
void check_pair(ZKSkyLineMatrix& K, ZKSkyLineMatrix& M, ZKGlobalVector& phi, double lambda, double tolerance,
                bool unit_mass) {
  const int n = K.get_number_of_dofs();
  ZKGlobalVector kp, mp;
  kp.set_vector(n, n);
  mp.set_vector(n, n);
  K.multiply_by_vector(phi, kp, 0);
  M.multiply_by_vector(phi, mp, 0);
  double r = 0.0, a = 0.0, b = 0.0;
  for (int i = 1; i <= n; ++i) {
    r += (kp(i) - lambda * mp(i)) * (kp(i) - lambda * mp(i));
    a += kp(i) * kp(i);
    b += phi(i) * mp(i);
  }
  EXPECT_LT(std::sqrt(r / a), tolerance);
  if (unit_mass) EXPECT_NEAR(b, 1.0, 1e-8);
}

// ---- subspace iteration ----

TEST_F(EigenSolverTest, SubspaceIterationFindsTheLowestChainEigenvalues) {
  struct Case {
    int n, nroot;
    double k, m;
  } cases[] = {{12, 4, 1000.0, 2.0}, {20, 3, 5.0, 0.5}, {6, 6, 1.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    err.str("");
    ZKSkyLineMatrix K, M;
    build(K, chain_stiffness(c.n, c.k), 1);
    build_mass(M, K, std::vector<double>(c.n, c.m));
    ZKSkyLineMatrix K0 = K, M0 = M;
    AOp_UM<Op_UM<ZKObject*>> vectors;
    RCV lambda;
    K.inverse_subspace_iteration(M, vectors, lambda, c.nroot, 1e-10, 40, 1, 12, 0);
    const int q = std::min(std::min(2 * c.nroot, c.nroot + 8), c.n);
    ASSERT_EQ(lambda.rows(), q);
    ASSERT_EQ(vectors.GetSize(), q);
    for (int j = 1; j <= c.nroot; ++j) {
      EXPECT_NEAR(lambda(j), chain_eigenvalue(j, c.n, c.k, c.m), 1e-8 * chain_eigenvalue(j, c.n, c.k, c.m)) << j;
      check_pair(K0, M0, vector_at(vectors, j), lambda(j), 1e-6, true);
      EXPECT_EQ(vector_at(vectors, j).get_number_of_dofs(), c.n);
    }
    EXPECT_TRUE(err_has("Iter AverOmega2Err WrstOmega2Err  WorstOmegaId  Omega2Min   Omega2Max"));
    EXPECT_TRUE(err_has("Iter AverResid2Err WrstRsid2Err   WorstResidId  Resid2Min   Resid2Max"));
    EXPECT_TRUE(err_has("Sturm sequence check applied at shift")) << err.str();
    EXPECT_FALSE(err_has("Missing")) << err.str();
    EXPECT_GE(model->current_iteration, 2);  // a converged pass is followed by the final one
    EXPECT_TRUE(files().empty());
  }
}

// Too many roots or vectors are cut to the equations: with q = neq the subspace is the
// whole space and the three values of the chain of three come out exactly.
TEST_F(EigenSolverTest, RootsAndVectorsAreReducedToTheEquations) {
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(3, 1.0), 1);
  build_mass(M, K, {1.0, 1.0, 1.0});
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  K.inverse_subspace_iteration(M, vectors, lambda, 5, 1e-8, 16, 1, 12, 10);
  ASSERT_EQ(lambda.rows(), 3);
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(lambda(j), chain_eigenvalue(j, 3, 1.0, 1.0), 1e-10);

  // One equation: lambda = K / M.
  ZKSkyLineMatrix K1, M1;
  build(K1, {{6.0}}, 1);
  build_mass(M1, K1, {4.0});
  K1.inverse_subspace_iteration(M1, vectors, lambda, 10, 1e-8, 16, 1, 12, 0);
  ASSERT_EQ(lambda.rows(), 1);
  EXPECT_DOUBLE_EQ(lambda(1), 1.5);
  EXPECT_NEAR(vector_at(vectors, 1)(1) * vector_at(vectors, 1)(1) * 4.0, 1.0, 1e-14);

  // No root asked for: nothing is computed and no file is made (the start vectors would
  // divide by a zero subspace size).
  K.inverse_subspace_iteration(M, vectors, lambda, 0, 1e-8, 16, 1, 12, 0);
  EXPECT_EQ(lambda.rows(), 0);
  EXPECT_TRUE(files().empty());
}

// Every progress level the iteration opens is closed again, the final pass included.
TEST_F(EigenSolverTest, ProgressLevelsStayBalanced) {
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(6, 1.0), 1);
  build_mass(M, K, std::vector<double>(6, 1.0));
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  ZKSkyLineMatrix K0 = K;  // K comes back factorised
  const int before = model->progress_levels.GetSize();
  K.inverse_subspace_iteration(M, vectors, lambda, 2, 1e-8, 30, 1, 12, 0);
  EXPECT_EQ(model->progress_levels.GetSize(), before);
  K0.jacobi_eigenvalue_calculation(M, vectors, lambda, 2, 1e-12, 12);
  EXPECT_EQ(model->progress_levels.GetSize(), before);
}

TEST_F(EigenSolverTest, IterationLimitSkipsTheSturmCheck) {
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(30, 1.0), 1);
  build_mass(M, K, std::vector<double>(30, 1.0));
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  K.inverse_subspace_iteration(M, vectors, lambda, 2, 1e-14, 1, 1, 12, 3);
  EXPECT_FALSE(err_has("Sturm sequence check applied")) << err.str();
  EXPECT_TRUE(err_has("Iter AverResid2Err"));
  EXPECT_EQ(model->current_iteration, 2);  // the one iteration and the final pass
  EXPECT_TRUE(files().empty());

  err.str("");
  ZKSkyLineMatrix K2, M2;
  build(K2, chain_stiffness(8, 1.0), 1);
  build_mass(M2, K2, std::vector<double>(8, 1.0));
  K2.inverse_subspace_iteration(M2, vectors, lambda, 2, 1e-10, 40, 0, 12, 0);
  EXPECT_NEAR(lambda(1), chain_eigenvalue(1, 8, 1.0, 1.0), 1e-9);
  EXPECT_FALSE(err_has("Sturm sequence check applied"));
}

// Without normalisation the vectors keep the scale of the iteration: still eigenvectors.
TEST_F(EigenSolverTest, WithoutNormalisationTheVectorsAreStillEigenvectors) {
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(10, 2.0), 1);
  build_mass(M, K, std::vector<double>(10, 3.0));
  ZKSkyLineMatrix K0 = K, M0 = M;
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  K.inverse_subspace_iteration(M, vectors, lambda, 3, 1e-10, 40, 1, 12, 0, 0);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(lambda(j), chain_eigenvalue(j, 10, 2.0, 3.0), 1e-8);
    check_pair(K0, M0, vector_at(vectors, j), lambda(j), 1e-6, false);
  }
}

// The unsymmetric matrix is refused before the temporary file exists.
TEST_F(EigenSolverTest, UnsymmetricMatrixFailsBeforeAnyFile) {
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(4, 1.0), 0);
  build_mass(M, K, std::vector<double>(4, 1.0));
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  auto r = raised_by([&] { K.inverse_subspace_iteration(M, vectors, lambda, 2, 1e-6, 16, 1, 12, 0); });
  EXPECT_EQ(r.number, 337);
  EXPECT_NE(r.text.find("The analysis requires symmetric matrices."), std::string::npos) << r.text;
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(err.str().find("Iter AverOmega2Err") == std::string::npos);
  EXPECT_EQ(raised_by([&] { K.jacobi_eigenvalue_calculation(M, vectors, lambda, 2, 1e-12, 12); }).number, 337);
}

// A failure after the file was written (a zero mass matrix is not positive definite)
// leaves no copy of the stiffness behind.
TEST_F(EigenSolverTest, FailureAfterTheFileRemovesIt) {
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(4, 1.0), 1);
  build_mass(M, K, std::vector<double>(4, 0.0));
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  const auto r = raised_by([&] { K.inverse_subspace_iteration(M, vectors, lambda, 2, 1e-6, 16, 1, 12, 0); });
  EXPECT_EQ(r.number, 334);
  EXPECT_NE(r.text.find("Structural matrices not positive definite (JACOBI)."), std::string::npos) << r.text;
  EXPECT_TRUE(files().empty());
}

TEST_F(EigenSolverTest, StopRequestEndsTheIterationWithoutError) {
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(5, 1.0), 1);
  build_mass(M, K, std::vector<double>(5, 1.0));
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  model->calc_control.set_termination(ZK_TERMINATE_AFTER_ITERATION, nullptr);
  K.inverse_subspace_iteration(M, vectors, lambda, 2, 1e-6, 16, 1, 12, 0);
  EXPECT_EQ(model->current_iteration, 1);
  EXPECT_EQ(lambda(1), 0.0);
  EXPECT_TRUE(files().empty());
  EXPECT_FALSE(err_has("Iter AverResid2Err"));

  model->calc_control.set_termination(ZK_TERMINATE_AT_PROGRESS_REPORT, nullptr);
  ZKSkyLineMatrix K2 = K;
  K2.jacobi_eigenvalue_calculation(M, vectors, lambda, 2, 1e-12, 12);
  EXPECT_EQ(lambda.rows(), 5);
}

TEST_F(EigenSolverTest, NoCurrentModelRaises401) {
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(2, 1.0), 1);
  build_mass(M, K, {1.0, 1.0});
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  FE_Model_Ptr.set(nullptr);
  EXPECT_EQ(raised_by([&] { K.inverse_subspace_iteration(M, vectors, lambda, 1, 1e-6, 16, 1, 12, 0); }).number, 401);
  EXPECT_EQ(raised_by([&] { K.jacobi_eigenvalue_calculation(M, vectors, lambda, 1, 1e-6, 12); }).number, 401);
  FE_Model_Ptr.set(model.get());
}

// A dense storage of the test (not a skyline matrix): triangulize keeps the inverse.
class DenseMatrix : public ZKGlobalMatrix {
 public:
  explicit DenseMatrix(const Dense& A) : n(static_cast<int>(A.size())) {
    number_of_dofs = total_number_of_dofs = n;
    symmetry = 1;
    for (const auto& row : A) a.insert(a.end(), row.begin(), row.end());
  }
  double* value_ptr(int i, int j, int&) override { return &a[static_cast<size_t>((i - 1) * n + (j - 1))]; }
  double value(int i, int j, int& hint) override { return *value_ptr(i, j, hint); }
  double& operator()(int i, int j, int& hint) override { return *value_ptr(i, j, hint); }
  void triangulize() override {
    // Gauss-Jordan inversion without pivoting (the test matrices are positive definite).
    std::vector<double> inv(a.size(), 0.0);
    for (int i = 0; i < n; ++i) inv[static_cast<size_t>(i * n + i)] = 1.0;
    for (int c = 0; c < n; ++c) {
      const double p = a[static_cast<size_t>(c * n + c)];
      for (int k = 0; k < n; ++k) {
        a[static_cast<size_t>(c * n + k)] /= p;
        inv[static_cast<size_t>(c * n + k)] /= p;
      }
      for (int r = 0; r < n; ++r) {
        if (r == c) continue;
        const double f = a[static_cast<size_t>(r * n + c)];
        for (int k = 0; k < n; ++k) {
          a[static_cast<size_t>(r * n + k)] -= f * a[static_cast<size_t>(c * n + k)];
          inv[static_cast<size_t>(r * n + k)] -= f * inv[static_cast<size_t>(c * n + k)];
        }
      }
    }
    a = inv;
  }
  void back_substitute(ZKGlobalVector& b, double& out, int, int, int) override {
    std::vector<double> y(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) y[static_cast<size_t>(i)] += a[static_cast<size_t>(i * n + j)] * b(j + 1);
    out = 0.0;
    for (int i = 0; i < n; ++i) {
      out += y[static_cast<size_t>(i)] * b(i + 1);
      b(i + 1) = y[static_cast<size_t>(i)];
    }
  }
  void Serialize(CArchive& ar) override {
    ZKGlobalMatrix::Serialize(ar);
    for (double& v : a) {
      if (ar.IsStoring())
        ar << v;
      else
        ar >> v;
    }
  }

 private:
  int n;
  std::vector<double> a;
};

// With another storage the Sturm check is skipped with message 1017; the pairs come out.
TEST_F(EigenSolverTest, SturmCheckNeedsTheSkylineStorage) {
  const int n = 5;
  const Dense mass_diagonal = [] {
    Dense d(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) d[i][i] = 2.0;
    return d;
  }();
  DenseMatrix K(chain_stiffness(n, 4.0)), M(mass_diagonal);
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  K.inverse_subspace_iteration(M, vectors, lambda, 2, 1e-10, 40, 1, 12, 0);
  EXPECT_TRUE(err_has("Incompatible solver type with eigenvalues Sturm sequence check; the test skipped."));
  EXPECT_FALSE(err_has("Sturm sequence check applied"));
  for (int j = 1; j <= 2; ++j) EXPECT_NEAR(lambda(j), chain_eigenvalue(j, n, 4.0, 2.0), 1e-9) << j;
  EXPECT_TRUE(files().empty());
}

// ---- full Jacobi ----

TEST_F(EigenSolverTest, JacobiFindsEveryChainEigenvalue) {
  const int n = 7;
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(n, 3.0), 1);
  build_mass(M, K, std::vector<double>(n, 1.5));
  ZKSkyLineMatrix K0 = K, M0 = M;
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  K.jacobi_eigenvalue_calculation(M, vectors, lambda, 3, 1e-12, 20);
  ASSERT_EQ(lambda.rows(), n);
  for (int j = 1; j <= n; ++j) EXPECT_NEAR(lambda(j), chain_eigenvalue(j, n, 3.0, 1.5), 1e-10) << j;
  ASSERT_EQ(vectors.GetSize(), 3);
  for (int j = 1; j <= 3; ++j) check_pair(K0, M0, vector_at(vectors, j), lambda(j), 1e-9, true);
  EXPECT_TRUE(err_has("Iter AverOmega2Err"));
  EXPECT_FALSE(err_has("Convergence criteria not satisfied (JACOBI)"));
}

// A zero mass entry is raised to 1e-6 of the mean diagonal (warning 717): with
// M = diag(1, 1, 0) the entry becomes 1e-6 * 2/3.
TEST_F(EigenSolverTest, ZeroMassDiagonalIsResetWithWarning717) {
  ZKSkyLineMatrix K, M;
  build(K, chain_stiffness(3, 1.0), 1);
  build_mass(M, K, {1.0, 1.0, 0.0});
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  K.jacobi_eigenvalue_calculation(M, vectors, lambda, 3, 1e-12, 30);
  EXPECT_TRUE(err_has("Warning: (Projected) mass matrix had 1 negative or zero diagonal elements")) << err.str();
  for (int j = 1; j <= 3; ++j) EXPECT_TRUE(std::isfinite(lambda(j)));
  // The reset mass makes the third equation very stiff relative to its mass.
  EXPECT_GT(lambda(3), 1e5);
}

TEST_F(EigenSolverTest, JacobiWithAZeroStiffnessDiagonalFails334) {
  ZKSkyLineMatrix K, M;
  build(K, {{1.0, 0.0}, {0.0, 0.0}}, 1);
  build_mass(M, K, {1.0, 1.0});
  AOp_UM<Op_UM<ZKObject*>> vectors;
  RCV lambda;
  EXPECT_EQ(raised_by([&] { K.jacobi_eigenvalue_calculation(M, vectors, lambda, 2, 1e-12, 12); }).number, 334);
}

// ---- the parts ----

TEST(EigenSolverParts, PackedIndexRunsRowByRow) {
  // order 3: (1,1) 1, (1,2) 2, (1,3) 3, (2,2) 4, (2,3) 5, (3,3) 6
  const int expected[3][3] = {{1, 2, 3}, {0, 4, 5}, {0, 0, 6}};
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(ZKGlobalMatrix::packed_index(a, b, 3), expected[a - 1][b - 1]);
}

// A = [[2,1],[1,2]], B = I: values 1 and 3 with B-unit vectors (1,-1)/sqrt2, (1,1)/sqrt2
// (in the order of the rotation); B = diag(1, 4) and A = diag(2, 4): values 2 and 1.
TEST(EigenSolverParts, GeneralizedJacobi) {
  RCV A(3), B(3), values, D;
  RM X;
  A(1) = 2, A(2) = 1, A(3) = 2;
  B(1) = 1, B(2) = 0, B(3) = 1;
  int error = -1;
  ZKGlobalMatrix::generalized_jacobi(A, B, X, values, D, 2, 3, 1e-12, 12, error);
  EXPECT_EQ(error, 0);
  const double lo = std::min(values(1), values(2)), hi = std::max(values(1), values(2));
  EXPECT_NEAR(lo, 1.0, 1e-14);
  EXPECT_NEAR(hi, 3.0, 1e-14);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_NEAR(X(1, j) * X(1, j) + X(2, j) * X(2, j), 1.0, 1e-14);
    EXPECT_NEAR(std::fabs(X(1, j)), std::sqrt(0.5), 1e-14);
  }
  A(1) = 2, A(2) = 0, A(3) = 4;
  B(1) = 1, B(2) = 0, B(3) = 4;
  ZKGlobalMatrix::generalized_jacobi(A, B, X, values, D, 2, 3, 1e-12, 12, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(values(1), 2.0);
  EXPECT_EQ(values(2), 1.0);
  EXPECT_EQ(X(2, 2), 0.5);  // 1 / sqrt(B(2,2))

  // A zero diagonal, or an indefinite pair, is error 1.
  A(1) = 0, A(2) = 0, A(3) = 1;
  ZKGlobalMatrix::generalized_jacobi(A, B, X, values, D, 2, 3, 1e-12, 12, error);
  EXPECT_EQ(error, 1);
  A(1) = 1, A(2) = 3, A(3) = 1;  // [[1,3],[3,1]] has the value -2 against B = I
  B(1) = 1, B(2) = 0, B(3) = 1;
  ZKGlobalMatrix::generalized_jacobi(A, B, X, values, D, 2, 3, 1e-12, 12, error);
  EXPECT_EQ(error, 1);

  // One sweep on a full 4 x 4 problem does not meet the tolerance: error 2, results kept.
  const int n = 4;
  RCV A4(10), B4(10);
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      A4(ZKGlobalMatrix::packed_index(i, j, n)) = i == j ? 4.0 + i : 1.0 / (i + j);
      B4(ZKGlobalMatrix::packed_index(i, j, n)) = i == j ? 1.0 : 0.1;
    }
  ZKGlobalMatrix::generalized_jacobi(A4, B4, X, values, D, n, 10, 1e-12, 1, error);
  EXPECT_EQ(error, 2);
  EXPECT_TRUE(std::isfinite(values(1)));
}

// Values 1, 1.005, 2, 5 (q = 4), changes below rtol for the first three: the first two
// form one cluster (0.99 * 1.005 < 1.01), 2 a second; the shift is 1.01 * 2 with three
// values expected below it. With no converged value the result is error 1.
TEST(EigenSolverParts, SturmShiftTakesTheClusterBound) {
  RCV values(4), changes(4);
  values(1) = 1.0, values(2) = 1.005, values(3) = 2.0, values(4) = 5.0;
  changes(1) = changes(2) = changes(3) = 1e-9;
  changes(4) = 0.5;
  RM bounds;
  double shift = 0.0;
  int expected = 0, error = -1;
  ZKGlobalMatrix::sturm_shift(values, changes, bounds, 4, 3, 1e-6, shift, expected, error);
  EXPECT_EQ(error, 0);
  EXPECT_DOUBLE_EQ(shift, 2.02);
  EXPECT_EQ(expected, 3);
  // nroot 1: the cluster of the first value grows by the close second one.
  ZKGlobalMatrix::sturm_shift(values, changes, bounds, 4, 1, 1e-6, shift, expected, error);
  EXPECT_DOUBLE_EQ(shift, 1.01 * 1.005);
  EXPECT_EQ(expected, 2);
  for (int i = 1; i <= 4; ++i) changes(i) = 1.0;
  ZKGlobalMatrix::sturm_shift(values, changes, bounds, 4, 3, 1e-6, shift, expected, error);
  EXPECT_EQ(error, 1);
}

}  // namespace
