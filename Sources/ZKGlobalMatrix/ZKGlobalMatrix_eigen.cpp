// Eigenvalue solvers of the global matrix for K phi = lambda M phi: subspace iteration
// with a generalized Jacobi solution of the projected problem, residual bounds and a
// Sturm sequence check, and the generalized Jacobi method on the whole matrices.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Both solvers end in generalized_jacobi on packed upper triangles: the subspace iteration with
// its small projected matrices, the direct method with copies of the whole ones. The subspace
// iteration saves K to a file, factorises it in place and then repeats back substitution,
// projection, Jacobi solution and recombination of the caller's vectors. Once the eigenvalues
// settle, one last pass leaves eigenvectors in those vectors and reads K back for the residuals.
// With the Sturm check on a skyline the matrix ends as the factor of K - sigma M, and after a stop
// request as the factor of K.
constexpr double kTiny = 2.2250738585072014e-303;
// The small problem is solved to its own fixed tolerance; rtol governs only the outer iteration.
constexpr double kProjectedTolerance = 1e-12;
constexpr const char* kTemporaryPrefix = "ZeltoTmpFile";
// The conversions must match the arguments of table_line in order and type. Each %1s takes the
// mark behind a figure, "!" for one above the tolerance.
constexpr const char* kTableFormat = "%5i %13.2g%1s %12.2g%1s %12i %10.2g%1s %10.2g%1s";

// One line of the convergence and residual tables (message 800).
void table_line(int iteration, double average, const char* mark_average, double worst, const char* mark_worst,
                int worst_index, double first, const char* mark_first, double last, const char* mark_last) {
  char line[256];
  std::snprintf(line, sizeof(line), kTableFormat, iteration, average, mark_average, worst, mark_worst, worst_index,
                first, mark_first, last, mark_last);
  zk_issue_message("ZKFEModel", 800, line);
}

ZKGlobalVector& vector_at(AOp_UM<Op_UM<ZKObject*>>& vectors, int i) {
  // The cast is unchecked: it relies on size_vectors having put a global vector into each entry.
  return *static_cast<ZKGlobalVector*>(static_cast<ZKObject*>(vectors(i)));
}

// The container holds count global vectors of neq equations (total entries each); an
// entry that is empty or of another class is replaced.
void size_vectors(AOp_UM<Op_UM<ZKObject*>>& vectors, int count, int neq, int total) {
  vectors.SetSize(count, -1);
  for (int i = 1; i <= count; ++i) {
    ZKObject* held = vectors(i);
    if (dynamic_cast<ZKGlobalVector*>(held) == nullptr) {
      ZKGlobalVector* made = new (std::nothrow) ZKGlobalVector;
      if (made == nullptr) throw_zk(ZKAllocExc, 401);
      vectors(i) = made;
    }
    vector_at(vectors, i).set_vector(neq, total);
  }
}

double dot(ZKGlobalVector& x, ZKGlobalVector& y, int n) {
  // The guard keeps a negative n from becoming a huge size_t.
  return n > 0 ? ZKGlobalMatrix::ddot(static_cast<size_t>(n), x.data(), 1, y.data(), 1) : 0.0;
}

void copy_values(ZKGlobalVector& from, ZKGlobalVector& to, int total) {
  for (int i = 1; i <= total; ++i) to(i) = from(i);
}

// Sorts the values ascending by adjacent exchanges, exchanging the columns of X alike.
void sort_ascending(RCV& values, RM& X, int n) {
  // Equal values are not exchanged, so the loop ends. For 3, 1, 2 the first pass gives 1, 3, 2 and
  // then 1, 2, 3, and the second finds nothing to exchange.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int i = 1; i < n; ++i)
      if (values(i + 1) < values(i)) {
        std::swap(values(i), values(i + 1));
        for (int r = 1; r <= X.rows(); ++r) std::swap(X(r, i), X(r, i + 1));
        exchanged = true;
      }
  }
}

void clear_archive_maps() {
  // These tables are static members of ZKObject, so entries left by one archive would still be
  // there for the next. Emptying them before storing and before restoring gives both the same
  // start.
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
}

// The temporary copy of the stiffness: a file of a unique name (made with exclusive
// creation, readable by the owner only) in the model's work folder. It is removed when
// the solver leaves, also when it leaves by an exception, so no copy of the matrix is
// left behind.
class StiffnessFile {
 public:
  explicit StiffnessFile(ZKFEModel& model) {
    const CString folder = model.work_directory.IsEmpty() ? get_work_directory() : model.work_directory;
    name = generate_tmp_file_name(folder, kTemporaryPrefix);
    // No file is left over when this throws: the destructor does not run for an object whose
    // constructor failed, and the name is empty.
    if (name.IsEmpty()) throw_zk(ZKInpFExc, 516);
  }
  ~StiffnessFile() {
    // The result is ignored because the destructor may run while an exception is passing; remove()
    // is the call that reports a failure.
    if (!name.IsEmpty()) std::remove(name.GetString());
  }
  // Two copies would each delete the same file.
  StiffnessFile(const StiffnessFile&) = delete;
  StiffnessFile& operator=(const StiffnessFile&) = delete;

  void store(ZKGlobalMatrix& K) {
    CFile file;
    if (!file.Open(name, CFile::modeCreate | CFile::modeWrite)) throw_zk(ZKInpFExc, 517, name);
    CArchive ar(&file, CArchive::store, 4096);
    try {
      clear_archive_maps();
      K.Serialize(ar);
      // The archive is closed before the file, because closing it writes out what is still
      // buffered.
      ar.Close();
    } catch (...) {
      ar.Abort();
      file.Abort();
      throw;
    }
    file.Close();
  }

  void restore(ZKGlobalMatrix& K) {
    CFile file;
    if (!file.Open(name, CFile::modeRead | CFile::shareDenyWrite)) throw_zk(ZKInpFExc, 517, name);
    CArchive ar(&file, CArchive::load, 4096);
    try {
      clear_archive_maps();
      // The flag is static, so both the normal path and the handler reset it; otherwise an
      // exception here would leave it set for later code.
      ZKObject::data_restoring_in_progress = 1;
      K.Serialize(ar);
      ZKObject::data_restoring_in_progress = 0;
      ar.Close();
    } catch (...) {
      ZKObject::data_restoring_in_progress = 0;
      ar.Abort();
      file.Abort();
      throw;
    }
    file.Close();
  }

  // The end of a normal run: a file that cannot be deleted is an error.
  void remove() {
    const CString removing = name;
    // The name is cleared before the deletion, so the destructor does not try again, even when the
    // failure below throws.
    name.Empty();
    if (std::remove(removing.GetString()) != 0) throw_zk(ZKInpFExc, 518, removing);
  }

 private:
  CString name;
};

// The calculation control asks for a stop (termination method 1 or 2 confirmed); an
// unconfirmed request is reset.
bool stop_requested(ZKFEModel& model) {
  const uint32_t method = model.calc_control.get_termination_method();
  if (method != ZK_TERMINATE_AT_PROGRESS_REPORT && method != ZK_TERMINATE_AFTER_ITERATION) return false;
  if (model.calc_control.call_termination_method() == 1) return true;
  // Without the reset the same refused request would come up again at the next iteration.
  model.calc_control.set_termination(ZK_TERMINATE_NONE, nullptr);
  return false;
}

}  // namespace

// ---- generalized Jacobi on packed matrices ----

void ZKGlobalMatrix::generalized_jacobi(RCV& A, RCV& B, RM& X, RCV& eigenvalues, RCV& D, int n, int packed_length,
                                        double tolerance, int max_sweeps, int& error) {
  // A and B are overwritten by the rotations, and X collects them column by column. On return
  // error is 0 for convergence, 1 for a diagonal or rotation that does not fit a positive definite
  // pair, and 2 when the sweeps ran out; with 2, X and the eigenvalues of the last sweep are still
  // delivered.
  error = 0;
  (void)packed_length;
  if (n < 1) return;
  // Entry (i, j) of a symmetric packed matrix.
  auto at = [n](RCV& P, int i, int j) -> double& {
    // Only the upper triangle is stored, so (i, j) and (j, i) give a reference to the same cell.
    return i <= j ? P(packed_index(i, j, n)) : P(packed_index(j, i, n));
  };
  double sum_a = 0.0, sum_b = 0.0;
  for (int i = 1; i <= n; ++i) {
    sum_a += at(A, i, i);
    sum_b += at(B, i, i);
  }
  // Allowances for round-off, scaled by the mean diagonal: a tolerance of 1e-12 and diagonals
  // adding up to 4 for n = 2 give 2e-12.
  const double tA = tolerance * sum_a / n, tB = tolerance * sum_b / n;
  if (X.rows() != n || X.columns() != n) X.resize(n, n);
  if (eigenvalues.rows() < n) eigenvalues.resize(n);
  if (D.rows() < n) D.resize(n);
  for (int i = 1; i <= n; ++i) {
    const double a = at(A, i, i), b = at(B, i, i);
    // The negated comparisons also reject NaN. Zeros are refused because the diagonals serve as
    // divisors.
    if (!(a + tA > 0.0) || !(b + tB > 0.0) || a == 0.0 || b == 0.0) {
      error = 1;
      return;
    }
    // D keeps the values of the previous sweep for the convergence test.
    eigenvalues(i) = D(i) = a / b;
  }
  X.zero();
  for (int i = 1; i <= n; ++i) X(i, i) = 1.0;
  if (n == 1) return;

  auto scale_columns = [&] {
    for (int j = 1; j <= n; ++j) {
      const double s = std::sqrt(at(B, j, j));
      for (int i = 1; i <= n; ++i) X(i, j) /= s;
    }
  };
  for (int sweep = 1;; ++sweep) {
    const double step = std::pow(0.01, sweep);
    // The threshold tightens with each sweep, 1e-4, 1e-8, 1e-12 and so on, so early sweeps spend
    // no work on weak couplings. It is squared because ra and rb below are squared ratios.
    const double threshold = step * step;
    for (int j = 1; j <= n - 1; ++j)
      for (int k = j + 1; k <= n; ++k) {
        const double ra = at(A, j, k) * at(A, j, k) / (at(A, j, j) * at(A, k, k));
        const double rb = at(B, j, k) * at(B, j, k) / (at(B, j, j) * at(B, k, k));
        if (ra < threshold && rb < threshold) continue;
        // Finds ca and cg so that one transformation clears (j,k) in A and B together. For A = [2
        // 1; 1 2] and B = I, akk = ajj = -1, ab = 0 and check = 1, hence den = 1, ca = -1 and cg =
        // 1. The diagonals become 6 and 2 in A and 2 and 2 in B, which gives the eigenvalues 3 and
        // 1.
        const double akk = at(A, k, k) * at(B, j, k) - at(B, k, k) * at(A, j, k);
        const double ajj = at(A, j, j) * at(B, j, k) - at(B, j, j) * at(A, j, k);
        const double ab = at(A, j, j) * at(B, k, k) - at(A, k, k) * at(B, j, j);
        const double check = akk * ajj + ab * ab / 4.0;
        // A clearly negative value has no real root and ends with an error; one within round-off
        // is taken as 0 below.
        if (check + tA * tB < 0.0) {
          error = 1;
          return;
        }
        const double sq = std::sqrt(check > 0.0 ? check : 0.0);
        const double d1 = ab / 2.0 + sq, d2 = ab / 2.0 - sq;
        // The root of larger magnitude is the divisor, which avoids a difference of nearly equal
        // numbers.
        const double den = std::fabs(d1) < std::fabs(d2) ? d2 : d1;
        double ca, cg;
        if (den != 0.0) {
          ca = akk / den;
          cg = -ajj / den;
        } else {
          // With both roots zero the two 2x2 blocks are proportional, so clearing (j,k) in A with
          // cg alone clears it in B too.
          ca = 0.0;
          cg = -at(A, j, k) / at(A, k, k);
        }
        // Rows and columns j and k of both matrices, the other indices only.
        for (int i = 1; i <= n; ++i) {
          if (i == j || i == k) continue;
          for (RCV* P : {&A, &B}) {
            double& pj = at(*P, i, j);
            double& pk = at(*P, i, k);
            // Both old values are kept first, since each new one needs the other's old one.
            const double oj = pj, ok = pk;
            pj = oj + cg * ok;
            pk = ok + ca * oj;
          }
        }
        for (RCV* P : {&A, &B}) {
          // All three entries are read before any is written, because each new diagonal depends on
          // the old values. This is why the loop above leaves out i = j and i = k.
          const double pjj = at(*P, j, j), pkk = at(*P, k, k), pjk = at(*P, j, k);
          at(*P, k, k) = pkk + 2.0 * ca * pjk + ca * ca * pjj;
          at(*P, j, j) = pjj + 2.0 * cg * pjk + cg * cg * pkk;
          // Set to exactly zero, so no round-off remains in the cleared entry.
          at(*P, j, k) = 0.0;
        }
        for (int i = 1; i <= n; ++i) {
          const double xj = X(i, j), xk = X(i, k);
          X(i, j) = xj + cg * xk;
          X(i, k) = xk + ca * xj;
        }
      }
    for (int i = 1; i <= n; ++i) {
      const double a = at(A, i, i), b = at(B, i, i);
      if (!(a + tA > 0.0) || !(b + tB > 0.0) || b == 0.0) {
        error = 1;
        return;
      }
      eigenvalues(i) = a / b;
    }
    bool converged = true;
    // Two conditions must hold: the eigenvalues have stopped moving since the last sweep, and the
    // remaining couplings in both matrices are below the tolerance.
    for (int i = 1; i <= n && converged; ++i)
      if (std::fabs(eigenvalues(i) - D(i)) > tolerance * D(i)) converged = false;
    const double eps2 = tolerance * tolerance;
    for (int j = 1; j <= n - 1 && converged; ++j)
      for (int k = j + 1; k <= n && converged; ++k) {
        const double ra = at(A, j, k) * at(A, j, k) / (at(A, j, j) * at(A, k, k));
        const double rb = at(B, j, k) * at(B, j, k) / (at(B, j, j) * at(B, k, k));
        if (!(ra < eps2) || !(rb < eps2)) converged = false;
      }
    if (converged) {
      // Dividing each column by the root of its B diagonal makes the vectors orthonormal with
      // respect to B.
      scale_columns();
      return;
    }
    for (int i = 1; i <= n; ++i) D(i) = eigenvalues(i);
    if (sweep >= max_sweeps) {
      error = 2;
      scale_columns();
      return;
    }
  }
}

// ---- the shift of the Sturm sequence check ----

void ZKGlobalMatrix::sturm_shift(const RCV& eigenvalues, const RCV& changes, RM& bounds, int q, int nroot,
                                 double rtol, double& shift, int& expected, int& error) {
  error = 0;
  if (bounds.rows() < q || bounds.columns() < 2) bounds.resize(q, 2);
  // column 1 the upper, column 2 the lower bound of each eigenvalue
  for (int i = 1; i <= q; ++i) {
    bounds(i, 1) = 1.01 * eigenvalues(i);
    bounds(i, 2) = 0.99 * eigenvalues(i);
  }
  int m = 0;
  // Only eigenvalues whose last change is below rtol count; with none there is no place for a
  // shift.
  for (int i = 1; i <= q; ++i)
    if (changes(i) < rtol) ++m;
  if (m < 1) {
    error = 1;
    return;
  }
  if (m > nroot) m = nroot;
  // Neighbours whose 1 % bounds overlap form one group, with its size and the upper bound of its
  // last member.
  std::vector<int> sizes{1};
  std::vector<double> uppers{bounds(1, 1)};
  for (int k = 2; k <= m; ++k) {
    if (bounds(k, 2) < bounds(k - 1, 1)) {
      ++sizes.back();
      uppers.back() = bounds(k, 1);
    } else {
      sizes.push_back(1);
      uppers.push_back(bounds(k, 1));
    }
  }
  // The last group is extended past m while the next settled eigenvalue overlaps it, so that the
  // shift does not fall inside a cluster.
  if (m == 1 || m < q)
    for (int k = m + 1; m < q && k <= q && bounds(k, 2) < bounds(k - 1, 1) && changes(k) <= rtol; ++k) {
      ++m;
      ++sizes.back();
      uppers.back() = bounds(k, 1);
    }
  // Turns the group sizes into running totals: 2, 1, 3 becomes 2, 3, 6.
  for (size_t l = 1; l < sizes.size(); ++l) sizes[l] += sizes[l - 1];
  size_t chosen = sizes.size() - 1;
  for (size_t l = 0; l < sizes.size(); ++l)
    if (sizes[l] >= m) {
      chosen = l;
      break;
    }
  // For eigenvalues 1, 1.01 and 5, all settled, and nroot = 2, the bounds of the first two overlap
  // (0.9999 < 1.01) and 5 stands apart. The shift is 1.0201 and 2 eigenvalues are expected below
  // it.
  shift = uppers[chosen];
  expected = sizes[chosen];
}

// ---- subspace iteration ----

void ZKGlobalMatrix::inverse_subspace_iteration(ZKGlobalMatrix& mass, AOp_UM<Op_UM<ZKObject*>>& vectors,
                                                RCV& eigenvalues, int nroot, double rtol, int max_iterations,
                                                int sturm_check, int max_sweeps, int q_requested) {
  ZKFEModel* model = zk_current_fe_model();
  // NORMALIZE_EIGENVECTORS of the model (YES without one).
  const int normalize = model != nullptr ? model->normalize_eigenvectors_setting() : 1;
  inverse_subspace_iteration(mass, vectors, eigenvalues, nroot, rtol, max_iterations, sturm_check, max_sweeps,
                             q_requested, normalize);
}

void ZKGlobalMatrix::inverse_subspace_iteration(ZKGlobalMatrix& mass, AOp_UM<Op_UM<ZKObject*>>& vectors,
                                                RCV& eigenvalues, int nroot, double rtol, int max_iterations,
                                                int sturm_check, int max_sweeps, int q_requested, int normalize) {
  ZKFEModel& model = *zk_current_fe_model();
  const int neq = number_of_dofs;
  if (nroot > neq) nroot = neq;
  if (!is_symmetric()) throw_zk(ZKFEModelExc, 337);
  // Nothing to compute: no equations or no eigenvalue asked for.
  if (nroot < 1) {
    // The caller's vectors are left untouched in this case.
    eigenvalues.resize(0);
    return;
  }
  const int total = total_number_of_dofs;
  // Taken from K but also used for the products with the mass matrix, whose entries must therefore
  // lie within the band of K.
  const int hb = calculate_half_bandwidth();
  int q = q_requested;
  // Extra vectors speed up convergence: nroot = 3 gives 6 and nroot = 20 gives 28. The limits
  // below keep q between nroot and the number of equations.
  if (q < 1) q = std::min(2 * nroot, nroot + 8);
  q = std::max(q, nroot);
  q = std::min(q, neq);
  zk_issue_message("ZKFEModel", 1013);

  ZKGlobalVector TT, W;
  TT.set_vector(neq, total);
  W.set_vector(neq, total);
  const int packed = q * (q + 1) / 2;
  RCV AR(packed), BR(packed), D(q), work(q), changes(q), scale(q), row(q), errors(nroot);
  RM VEC(q, q), bounds(q, 2);
  size_vectors(vectors, q, neq, total);
  eigenvalues.resize(q);
  eigenvalues.zero();
  auto R = [&](int j) -> ZKGlobalVector& { return vector_at(vectors, j); };

  StiffnessFile stored(model);
  // Must come before triangulize() below, which replaces K by its factor.
  stored.store(*this);

  // Starting vectors: the mass diagonal, then unit vectors at the largest M(i,i)/K(i,i).
  int hint = 0;
  for (int i = 1; i <= neq; ++i) {
    const double m = mass(i, i, hint), k = (*this)(i, i, hint);
    R(1)(i) = m;
    // An equation with almost no stiffness gets a huge ratio, so it is among the first chosen for
    // a unit vector.
    W(i) = std::fabs(k) > kTiny ? m / k : 1e20;
  }
  if (normalize != 0) {
    double sum = 0.0;
    for (int i = 1; i <= neq; ++i) sum += R(1)(i);
    if (std::fabs(sum) > kTiny)
      for (int i = 1; i <= neq; ++i) R(1)(i) /= sum;
  }
  // The start of the second scan moves down by step for each vector: neq = 10 and q = 3 give L =
  // 7, then 4. Because of >=, a tie goes to the later equation, which spreads the unit vectors.
  const int step = neq / q;
  int L = neq - step;
  for (int j = 2; j <= q; ++j) {
    R(j).zero();
    double largest = 0.0;
    int w = 0;
    for (int i = 1; i <= L; ++i)
      if (W(i) >= largest) {
        largest = W(i);
        w = i;
      }
    for (int i = L; i <= neq - 1; ++i)
      if (W(i) >= largest) {
        largest = W(i);
        w = i;
      }
    if (w > 0) {
      // Cleared so that the next vector prefers another equation.
      W(w) = 0.0;
      R(j)(w) = 1.0;
    }
    L -= step;
  }

  // One factorisation serves the back substitutions of all passes.
  triangulize();
  model.current_iteration = 0;
  bool final_pass = false;
  for (;;) {
    const int counter = ++model.current_iteration;
    if (stop_requested(model)) break;
    model.report_task(8, "SSpace Iteration", 0, counter, 1);

    // AR = X^T K X with X = K^-1 R, then R := X.
    for (int j = 1; j <= q; ++j) {
      copy_values(R(j), TT, total);
      double out = 0.0;
      back_substitute(TT, out, 0, 0, 1);
      // TT now holds K^-1 R(j), and R(i) for i >= j is still a right-hand side, so the product is
      // X(i)^T K X(j). The inner loop starts at j because the earlier vectors have already been
      // overwritten with X.
      for (int i = j; i <= q; ++i) AR(packed_index(j, i, q)) = dot(R(i), TT, neq);
      copy_values(TT, R(j), total);
    }
    // BR = X^T M X, then R := M X (kept as X in the final pass).
    for (int j = 1; j <= q; ++j) {
      mass.multiply_by_vector(R(j), TT, hb);
      for (int i = j; i <= q; ++i) BR(packed_index(j, i, q)) = dot(R(i), TT, neq);
      // Must follow the products above, which need R(j) as X. M X is the right-hand side of the
      // next pass; the final pass keeps X, so that the recombination yields the eigenvectors
      // themselves.
      if (!final_pass) copy_values(TT, R(j), total);
    }
    if (normalize != 0) {
      for (int i = 1; i <= q; ++i) {
        const double b = BR(packed_index(i, i, q));
        if (!(b > 0.0)) throw_zk(ZKFEModelExc, 334);
        scale(i) = 1.0 / std::sqrt(b);
      }
      // The vectors and both projected matrices must be scaled alike, or the projected problem
      // would no longer belong to these vectors.
      for (int i = 1; i <= q; ++i) R(i).multiply_by(scale(i));
      for (int w = 1; w <= q; ++w)
        for (int k = w + 1; k <= q; ++k) {
          AR(packed_index(w, k, q)) *= scale(w) * scale(k);
          BR(packed_index(w, k, q)) *= scale(w) * scale(k);
        }
      for (int i = 1; i <= q; ++i) {
        AR(packed_index(i, i, q)) *= scale(i) * scale(i);
        BR(packed_index(i, i, q)) = 1.0;
      }
    }
    check_for_zero_masses(BR);
    int error = 0;
    generalized_jacobi(AR, BR, VEC, eigenvalues, work, q, packed, kProjectedTolerance, max_sweeps, error);
    if (error == 1) throw_zk(ZKFEModelExc, 334);
    if (error == 2) zk_issue_message("ZKFEModel", 716);
    // Sorted before the recombination, so that R(j) comes out in the order of its eigenvalue.
    sort_ascending(eigenvalues, VEC, q);

    // R := R VEC, equation by equation.
    for (int e = 1; e <= neq; ++e) {
      // The old row is copied because the loop below overwrites R(j)(e) while later columns still
      // need it.
      for (int i = 1; i <= q; ++i) row(i) = R(i)(e);
      for (int j = 1; j <= q; ++j) {
        double sum = 0.0;
        for (int i = 1; i <= q; ++i) sum += row(i) * VEC(i, j);
        R(j)(e) = sum;
      }
    }

    if (final_pass) {
      // Residual bounds and the Sturm sequence check, on K read back from the file.
      stored.restore(*this);
      double sum = 0.0, worst = 0.0;
      int worst_index = 0;
      for (int i = 1; i <= nroot; ++i) {
        multiply_by_vector(R(i), TT, hb);
        const double a = dot(TT, TT, neq);
        mass.multiply_by_vector(R(i), W, hb);
        // TT becomes K phi - lambda M phi, and the bound is its length relative to that of K phi,
        // taken just before.
        for (int e = 1; e <= neq; ++e) TT(e) -= eigenvalues(i) * W(e);
        errors(i) = std::sqrt(dot(TT, TT, neq)) / std::sqrt(a);
        sum += errors(i);
        if (worst_index == 0 || errors(i) > worst) {
          worst = errors(i);
          worst_index = i;
        }
      }
      zk_issue_message("ZKFEModel", 1014);
      table_line(counter, sum / nroot, " ", worst, " ", worst_index, errors(1), " ", errors(nroot), " ");
      if (sturm_check != 0) {
        ZKSkyLineMatrix* skyline = dynamic_cast<ZKSkyLineMatrix*>(this);
        if (skyline == nullptr) {
          zk_issue_message("ZKFEModel", 1017);
        } else {
          double sigma = 0.0;
          int expected = 0, shift_error = 0;
          sturm_shift(eigenvalues, changes, bounds, q, nroot, rtol, sigma, expected, shift_error);
          if (shift_error != 0) throw_zk(ZKException, 303, "0");
          zk_issue_message("ZKFEModel", 1015, zkreal_to_zkstring(sigma, 0, 0));
          stored.restore(*this);
          // The number of negative pivots of K - sigma M equals the number of eigenvalues below
          // sigma. With 2 expected and 3 found, the message reports 1, an eigenvalue the iteration
          // missed.
          add_matrix(mass, -sigma, hb);
          triangulize();
          int negative = 0;
          for (int i = 1; i <= neq; ++i)
            if (!(skyline->diagonal_entry(i) >= 0.0)) ++negative;
          if (negative != expected) zk_issue_message("ZKFEModel", 1016, zkint_to_zkstring(negative - expected, 0));
        }
      }
      // The level opened by this pass is closed, so the progress report stays balanced.
      model.report_task(8, "SSpace Iteration", 0, counter, 0);
      break;
    }

    // Relative changes of the eigenvalues since the last iteration.
    double sum = 0.0, worst = 0.0;
    int worst_index = 0;
    // Computed for all q values, because sturm_shift also looks past nroot; convergence is judged
    // on the first nroot only.
    for (int i = 1; i <= q; ++i) changes(i) = std::fabs((eigenvalues(i) - D(i)) / eigenvalues(i));
    for (int i = 1; i <= nroot; ++i) {
      sum += changes(i);
      if (worst_index == 0 || changes(i) > worst) {
        worst = changes(i);
        worst_index = i;
      }
    }
    const double average = sum / nroot;
    table_line(counter, average, rtol < average ? "!" : " ", worst, rtol < worst ? "!" : " ", worst_index,
               eigenvalues(1), " ", eigenvalues(nroot), " ");
    // The worst change decides, not the average. The final pass comes on top of the limit: with
    // max_iterations = 16 it can be pass 17.
    if (worst <= rtol) {
      final_pass = true;
    } else if (counter < max_iterations) {
      for (int i = 1; i <= q; ++i) D(i) = eigenvalues(i);
    } else {
      zk_issue_message("ZKStructures", 701);
      // Values that have not settled give no dependable shift, and sturm_shift reports an error
      // when none has settled.
      sturm_check = 0;
      final_pass = true;
    }
    model.report_task(8, "SSpace Iteration", 0, counter, 0);
  }
  // Also reached after a stop request; exceptions leave the deletion to the destructor.
  stored.remove();
}

// ---- generalized Jacobi on the whole matrices ----

void ZKGlobalMatrix::jacobi_eigenvalue_calculation(ZKGlobalMatrix& mass, AOp_UM<Op_UM<ZKObject*>>& vectors,
                                                   RCV& eigenvalues, int nroot, double rtol, int max_sweeps) {
  ZKFEModel& model = *zk_current_fe_model();
  // Only the upper triangles are read: an unsymmetric matrix would give wrong pairs.
  if (!is_symmetric()) throw_zk(ZKFEModelExc, 337);
  model.report_task(8, "Jacobi Iteration", 0, 1, 1);
  const int n = number_of_dofs;
  if (nroot > n) nroot = n;
  zk_issue_message("ZKFEModel", 1013);
  const int packed = n * (n + 1) / 2;
  RCV A(packed), B(packed), work(n);
  RM X(n, n);
  int hint = -1;
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      // Jacobi destroys its input, so it works on packed copies and both global matrices stay
      // unchanged. The storage is dense: n = 1000 takes 500500 entries for each copy, besides the
      // full X.
      A(packed_index(i, j, n)) = value(i, j, hint);
      B(packed_index(i, j, n)) = mass.value(i, j, hint);
    }
  // All n eigenvalues are returned, but only nroot vectors.
  eigenvalues.resize(n);
  if (!stop_requested(model) && n >= 1) {
    check_for_zero_masses(B);
    int error = 0;
    generalized_jacobi(A, B, X, eigenvalues, work, n, packed, rtol, max_sweeps, error);
    if (error == 1) throw_zk(ZKFEModelExc, 334);
    if (error == 2) zk_issue_message("ZKFEModel", 716);
    sort_ascending(eigenvalues, X, n);
    size_vectors(vectors, nroot, n, total_number_of_dofs);
    for (int i = 1; i <= nroot; ++i) {
      ZKGlobalVector& v = vector_at(vectors, i);
      // The loop below fills the first n entries only; the others keep this zero.
      v.zero();
      for (int e = 1; e <= n; ++e) v(e) = X(e, i);
    }
    if (nroot >= 1) table_line(1, 0.0, " ", 0.0, " ", 0, eigenvalues(1), " ", eigenvalues(nroot), " ");
  }
  model.report_task(8, "Jacobi Iteration", 0, 1, 0);
}
