// The iterative solution of the sparse matrix: triangulize converts and scales the
// matrix, takes the stop test and tolerance from the model's convergence settings,
// sizes the work arrays and builds the preconditioner; back_substitute solves one
// right-hand side from the previous solution scaled to it. Also the memory estimate
// that the statistics print and the solver parameter setters.
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSparseMatrix.h"
#include "ZKGlobalMatrix/slap.h"
#include "ZKGlobalMatrixModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Prepares and runs the iterative solver through slap_interphase, whose first argument selects the
// stage. triangulize calls it with 1 to get the work lengths and with 2 once the arrays have that
// size, and back_substitute calls it with 4 to solve. triangulize therefore has to run first for a
// new matrix. Between right-hand sides xiter keeps the last solution as the next starting guess,
// together with the two norms. An iteration setting of zero means a limit of n.
int iteration_limit(const ZKFEModel& model, int n) { return model.slap_iterations != 0 ? model.slap_iterations : n; }

}  // namespace

void ZKSparseMatrix::triangulize() {
  ZKFEModel* model = zk_current_fe_model();
  zk_gm_report_task(11, "Preparing iterative solver", 1, ia.GetSize(), 1);
  // With kind 32 the entries are still in the thread lists, so the conversion has to come before
  // anything that reads a, ja or ia.
  if ((map_kinds & 32) != 0) compact_consolidate_convert_coo_to_csc();
  // Changes the matrix values, so it has to be done before the preconditioner is built from them.
  if (matrix_unify != 0) unify_matrix();
  const double f = model->extend_accuracy_factor;
  // A factor this close to zero leaves the residual tolerance as it is and avoids the division. A
  // positive factor divides it: 1e-3 with factor 10 gives 1e-4.
  if (std::fabs(f) <= 1e-10)
    set_tolerance(model->residual_error_rel, 1, nullptr);
  else if (f > 0)
    set_tolerance(model->residual_error_rel * (1.0 / f), 1, nullptr);
  else
    set_tolerance((1.0 / f) * model->displacement_error_rel, 2, nullptr);
  const int n = number_of_dofs;
  const int itmax = iteration_limit(*model, n);
  int lenw = 0, leniw = 0;
  double err = 0.0;
  int ierr = 0;
  int solver = model->solver;
  // Starts with zero lengths and null work arrays; the lengths it leaves in lenw and leniw size
  // rwork and iwork below.
  slap_interphase(1, solver, lenw, leniw, n, a.GetSize(), a.GetData(), ja.GetData(), ia.GetData(), symmetry, itol,
                  tolerance, itmax, number_of_dir_vectors, output_msg_level, nullptr, nullptr,
                  soln.GetSize() > 0 ? soln.GetData() : nullptr, nullptr, nullptr, err, ierr);
  model->solver = solver;
  rwork.SetSize(std::max(lenw, 0), -1);
  iwork.SetSize(std::max(leniw, 0), -1);
  xiter.SetSize(n, -1);
  // A new matrix starts from a zero guess. Scaling in back_substitute keeps it zero, whatever
  // norms an earlier matrix left behind.
  for (int i = 1; i <= n; ++i) xiter(i) = 0.0;
  lenw = rwork.GetSize();
  leniw = iwork.GetSize();
  slap_interphase(2, solver, lenw, leniw, n, a.GetSize(), a.GetData(), ja.GetData(), ia.GetData(), symmetry, itol,
                  tolerance, itmax, number_of_dir_vectors, output_msg_level, rwork.GetData(), iwork.GetData(),
                  soln.GetSize() > 0 ? soln.GetData() : nullptr, nullptr, xiter.GetData(), err, ierr);
  model->solver = solver;
  zk_gm_report_task(11, "Preparing iterative solver", 0, 0, 0);
}

// The solution replaces the right-hand side in b. out is set to zero on every path.
void ZKSparseMatrix::back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                                     int warn_zero) {
  ZKFEModel* model = zk_current_fe_model();
  const int n = number_of_dofs;
  zk_gm_report_task(12, "Executing iterative solver", 1, n, 1);
  if (compact_first != 0) b.compact_vector();
  // Shifted by one so that x[1] is the first value, matching the numbering of xiter and
  // unify_factors; the solver gets x + 1, the real start.
  double* x = b.data() - 1;
  if (matrix_unify != 0 && n > 0)
    for (int i = 1; i <= n; ++i) x[i] *= unify_factors(i);
  out = 0.0;
  bool nonzero = false;
  // A right-hand side without an entry above ZK_GM_TINY, or with n = 0, skips the solver. b then
  // stays as compacted and scaled so far, xiter and the norms are unchanged and the slave dofs are
  // not updated.
  for (int i = 1; i <= n && !nonzero; ++i) nonzero = std::fabs(x[i]) > ZK_GM_TINY;
  if (!nonzero) {
    if (warn_zero != 0)
      zk_message_at(__LINE__, "Sources/ZKGlobalMatrix/ZKSparseMatrix/back_substitude(ZKSparseMatrix)", __TIMESTAMP__,
                    "ZKFEModel", 706);
    zk_gm_report_task(12, "Executing iterative solver", 0, 0, 0);
    return;
  }
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += x[i] * x[i];
  if (last_rhs_norm > 1e-10 && xiter.GetSize() > 0) {
    const double scale = (last_solution_norm / last_rhs_norm) * std::sqrt(s);
    for (int i = 1; i <= n && i <= xiter.GetSize(); ++i) xiter(i) *= scale;
  }
  // Stored only after the old norm has been used above. last_solution_norm follows after the
  // solve, so both belong to the same right-hand side at the next call.
  last_rhs_norm = std::sqrt(s);
  if (xiter.GetSize() < n) {
    const int old = xiter.GetSize();
    xiter.SetSize(n, -1);
    // Only the added positions are zeroed; the earlier ones still serve as the guess.
    for (int i = old + 1; i <= n; ++i) xiter(i) = 0.0;
  }
  int lenw = rwork.GetSize(), leniw = iwork.GetSize();
  double err = 0.0;
  int ierr = 0;
  int solver = model->solver;
  slap_interphase(4, solver, lenw, leniw, n, a.GetSize(), a.GetData(), ja.GetData(), ia.GetData(), symmetry, itol,
                  tolerance, iteration_limit(*model, n), number_of_dir_vectors, output_msg_level, rwork.GetData(),
                  iwork.GetData(), soln.GetSize() > 0 ? soln.GetData() : nullptr, x + 1, xiter.GetData(), err, ierr);
  model->solver = solver;
  double norm = 0.0;
  for (int i = 1; i <= n; ++i) {
    x[i] = xiter(i);
    // The norm is taken from xiter before the factors are applied, so like last_rhs_norm it
    // belongs to the scaled system.
    norm += xiter(i) * xiter(i);
  }
  last_solution_norm = std::sqrt(norm);
  // The symmetric case applies the factors a second time, as a system scaled from both sides
  // needs: S A S y = S b gives x = S y.
  if (matrix_unify != 0 && symmetry != 0)
    for (int i = 1; i <= n; ++i) x[i] *= unify_factors(i);
  if (update_slaves != 0) b.update_slave_dofs();
  zk_gm_report_task(12, "Executing iterative solver", 0, 0, 0);
}

// Counts the entries on and below the diagonal. Symmetric storage holds just these, so the end
// pointer gives the number; a full 2 by 2 matrix gives 3 either way. Without columns count is left
// untouched.
void ZKSparseMatrix::calculate_nel(int& count) {
  const int n = ia.GetSize() - 1;
  if (n < 1) return;
  if (symmetry != 0) {
    count = ia(n + 1) - 1;
    return;
  }
  count = 0;
  for (int j = 1; j <= n; ++j)
    for (int p = ia(j); p < ia(j + 1); ++p)
      if (ja(p) >= j) ++count;
}

// Adds to nu and nl without resetting them, so the caller passes zeros. Each column is read from
// its second entry because the first is the diagonal. In symmetric storage an entry below the
// diagonal also stands for its mirror image and counts in both.
void ZKSparseMatrix::calculate_nu_and_nl(int& nu, int& nl) {
  const int n = ia.GetSize() - 1;
  for (int j = 1; j <= n; ++j)
    for (int p = ia(j) + 1; p < ia(j + 1); ++p) {
      if (ja(p) > j) {
        ++nl;
        if (symmetry != 0) ++nu;
      } else if (ja(p) < j) {
        ++nu;
      }
    }
}

void ZKSparseMatrix::check_required_space(size_t temporary, size_t& data, size_t& solution, size_t& access,
                                          size_t& total) {
  ZKFEModel* model = zk_current_fe_model();
  const long n = number_of_dofs;
  const int solver = model->solver;
  long s = model->slap_saved_vectors;
  // A negative setting selects a default by solver: with n = 600, solvers 12 and 13 get 100
  // vectors, 14 and 15 get 200 and the others 0.
  if (s < 0) s = solver == 12 || solver == 13 ? n / 6 : (solver == 14 || solver == 15 ? n / 3 : 0);
  // More than an estimate: the value stays in the object, and triangulize and back_substitute pass
  // it to the solver.
  number_of_dir_vectors = static_cast<int32_t>(s);
  int nel = 0, nu = 0, nl = 0;
  calculate_nel(nel);
  calculate_nu_and_nl(nu, nl);
  const long NEL = nel, NUL = static_cast<long>(nu) + nl;
  long lenw = 0, leniw = 0;
  // For n = 100 and NEL = 500, solver 2 needs lenw = 801 and leniw = 612. A solver number outside
  // 1 to 15 leaves both at zero.
  switch (solver) {
    case 1: lenw = 4 * n + 1, leniw = 11; break;
    case 2: lenw = NEL + 3 * n + 1, leniw = NEL + n + 12; break;
    case 3: lenw = NUL + 4 * n + 1, leniw = NUL + 4 * n + 13; break;
    case 4: lenw = 5 * n + 1, leniw = 11; break;
    case 5: lenw = NEL + 5 * n + 1, leniw = NEL + n + 12; break;
    case 6:
    case 8:
    case 10: lenw = 8 * n + 1, leniw = 11; break;
    case 7:
    case 9:
    case 11: lenw = NUL + 8 * n + 1, leniw = NUL + 4 * n + 13; break;
    case 12: lenw = n * (3 * s + 7) + s + 1, leniw = 11; break;
    case 13: lenw = NUL + s + n * (3 * s + 7) + 1, leniw = NUL + 4 * n + 13; break;
    case 14: lenw = s * (s + 3) + n * (s + 7) + 2, leniw = 31; break;
    case 15: lenw = NUL + s * (s + 3) + n * (s + 7) + 2, leniw = NUL + 4 * n + 33; break;
    default: break;
  }
  // The statistics can be printed before a is sized, in which case ja tells how many values there
  // will be.
  const size_t E = static_cast<size_t>(a.GetSize() > 0 ? a.GetSize() : ja.GetSize());
  // Counted in units of 4 bytes, a value taking two: 3 entries in 2 columns give 4 * (6 + 3 + 3) =
  // 48.
  data = 4 * (2 * E + static_cast<size_t>(ja.GetSize()) + static_cast<size_t>(ia.GetSize()));
  solution = 4 * static_cast<size_t>(2 * (lenw + xiter.GetSize()) + leniw);
  double S = 0.0;
  for (const auto& h : hash_sets) S += static_cast<float>(h.size());
  for (const auto& m : position_maps) S += 2.0f * static_cast<float>(m.size());
  double intervals = 0.0;
  for (const auto& l : interval_maps) intervals += static_cast<double>(l.size());
  for (const auto& l : element_interval_maps) intervals += static_cast<double>(l.size());
  double ordered = 0.0;
  for (const auto& o : ordered_sets) ordered += static_cast<double>(o.size());
  const float collections_f = 4.0f * static_cast<float>(S + 2.0 * intervals +
                                                        4.0 * element_dofs_buffer.GetSize() + ordered);
  const size_t collections = static_cast<size_t>(collections_f);
  // The larger of the two peaks counts. With data 48, collections 20 and temporary 100, m is 100
  // and access 52. As m is at least data, the unsigned difference cannot wrap.
  const size_t m = std::max(temporary, data + collections);
  access = m - data;
  total = m + solution;
}

// Kind 11 compares with a known solution: a null exact keeps the one from an earlier call, and if
// there is none the exception comes after itol and tolerance have changed. Other kinds empty soln,
// so the solver gets a null pointer for it.
void ZKSparseMatrix::set_tolerance(double t, int kind, AB_UM<double, double>* exact) {
  itol = kind;
  tolerance = t > 0.0 ? t : 0.0;  // a NaN gives 0 as well
  if (kind == 11) {
    if (exact != nullptr) soln = *exact;
    if (soln.GetSize() == 0)
      throw zk_make_exception<ZKException>(__LINE__, "Sources/ZKGlobalMatrix/ZKSparseMatrix/utils(ZKSparseMatrix)",
                                           __TIMESTAMP__, ZKException::zk_module, 303, "soln.GetSize()");
  } else {
    soln.RemoveAll();
  }
}

// For other solvers the count is ignored and the old number stays. check_required_space overwrites
// the number from the model's setting.
void ZKSparseMatrix::set_number_of_dir_vectors(int count) {
  ZKFEModel* model = zk_current_fe_model();
  const int solver = model->solver;
  // The GMRES drivers need at least two vectors, Orthomin none.
  if (solver == 14 || solver == 15)
    number_of_dir_vectors = std::max(count, 2);
  else if (solver == 12 || solver == 13)
    number_of_dir_vectors = std::max(count, 0);
}
