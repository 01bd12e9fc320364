// The PARDISO matrix's solution: the solver's parameters, the factorisation, the
// substitution and the solver's error codes as the engine's messages.
#include <cmath>
#include <ostream>
#include <string>

#include "../ZKGlobalMatrixModel.h"
#include "Platform/Pardiso.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKPardisoSparseMatrix.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Drives PARDISO through release, factorisation and solution, with pt, iparm, n and the array
// pointers carrying the state from one call to the next. triangulize converts the thread lists,
// scales the values if asked, sets the parameters and factorises; back_substitute then solves with
// that factorisation and must follow it. Outside release_factorisation, solver errors go to
// check_error_code, which reads phase and iparm as the failing call left them.
constexpr const char* kSource = "Sources/ZKGlobalMatrix/ZKPardisoSparseMatrix/ZKPardisoSparseMatrix_ComDef";

ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

// The text of a solver error code (message 340's first argument).
std::string error_text(int code, int equation, int node, int dof) {
  switch (code) {
    case -1: return "input inconsistent";
    case -2: return "not enough memory";
    case -3: return "reordering problem";
    case -4:
      return "zero pivot, numerical factorization or iterative refinement problem, (possibly in equation: " +
             std::to_string(equation) + ", node: " + std::to_string(node) + ", dof " + std::to_string(dof) + ")";
    case -5: return "unclassified (internal) error";
    case -6: return "preordering failed (matrix types 11, 13 only)";
    case -7: return "diagonal matrix is singular";
    case -8: return "32-bit integer overflow problem";
    case -9: return "not enough memory for OOC";
    case -10: return "problems with opening OOC temporary files";
    case -11: return "read/write problems with the OOC data file";
    case -100: return "reached maximum number of Krylov subspace iterations in iterative solver";
    case -101: return "no sufficient convergence in Krylov subspace iteration within 25 iterations";
    case -102: return "error in Krylov-subspace iteration";
    case -103: return "break down in Krylov-subspace iteration";
    default: return "unknown error " + std::to_string(code);
  }
}

}  // namespace

void ZKPardisoSparseMatrix::release_factorisation() {
  if (!holds_factorisation()) return;
  // Local variables keep the member phase and error untouched, and the result is ignored, since
  // assignment and destruction go on regardless.
  int release = -1, none = 0;
  zk::platform::pardiso(pt, &maxfct, &mnum, &mtype, &release, &n, a_ptr, ia_ptr, ja_ptr, perm, &nrhs, iparm,
                        &msglvl, nullptr, nullptr, &none);
  // Null handles mark the matrix as unfactorised, so a second release returns at once.
  for (void*& p : pt) p = nullptr;
}

void ZKPardisoSparseMatrix::setup_PARDISO_parameters() {
  // The old factorisation goes first, while iparm, n and the pointers still belong to it. Here,
  // unlike in release_factorisation, a failure is raised.
  if (holds_factorisation()) {
    phase = -1;
    zk::platform::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &n, a_ptr, ia_ptr, ja_ptr, perm, &nrhs, iparm,
                          &msglvl, nullptr, nullptr, &error);
    check_error_code(error);
    for (void*& p : pt) p = nullptr;
  }
  for (int32_t& v : iparm) v = 0;
  ZKFEModel& model = current_model();
  maxfct = 1;
  mnum = 1;
  n = ia.empty() ? 0 : static_cast<int32_t>(ia.size()) - 1;
  // Pointers are taken afresh since the vectors may have been reallocated. They are used again by
  // back_substitute, so the arrays must not be resized in between.
  ia_ptr = ia.data();
  ja_ptr = ja.data();
  a_ptr = a.data();
  msglvl = 0;
  error = 0;
  nrhs = 1;
  phase = 11;
  // For a symmetric matrix, 2 promises the solver positive definiteness and -2 allows an
  // indefinite one; 1 stands for a structurally symmetric matrix.
  if (symmetry != 0)
    mtype = model.pardiso_request_pos_def_solver != 0 ? 2 : -2;
  else
    mtype = 1;
  // Needs mtype, which decides the pivot perturbation.
  setup_iparm_array();
  const double r = model.pardiso_required_accuracy;
  // Zero or NaN leaves iparm[3] at 0, which means a purely direct solution.
  if (r != 0.0 && !std::isnan(r)) {
    const double f = model.extend_accuracy_factor;
    // L is the number of decimal digits asked of the iterative solver. With L = 6, iparm[3]
    // becomes 62 for a symmetric matrix and 61 otherwise.
    const int L = std::abs(zkreal_to_zkint(std::log10(std::fabs(r / f))));
    iparm[3] = 10 * L + (symmetry != 0 ? 2 : 1);
  }
}

void ZKPardisoSparseMatrix::setup_iparm_array() {
  iparm[0] = 1;
  iparm[1] = 3;
  // Makes the solver write the solution over the right-hand side; back_substitute relies on this
  // and reads its result from b.
  iparm[5] = 1;
  iparm[7] = 5;
  iparm[9] = mtype == -2 ? 8 : mtype == 1 ? 13 : 0;
  // Asks for the count of nonzeros in the factors, which triangulize prints.
  iparm[17] = -1;
  iparm[20] = 1;
  iparm[23] = 1;
  iparm[33] = -1;
  iparm[56] = -1;
}

void ZKPardisoSparseMatrix::check_error_code(int code) {
  if (code == 0) return;
  int equation = 0, node = 0, dof = 0;
  if (code == -4) {
    // For a zero pivot the solver reports the equation here. An equation of 0 is excluded below,
    // as it would match unnumbered dofs.
    equation = iparm[29];
    // The last node in stored order that holds the equation names it.
    if (ZKFEModel* model = FE_Model_Ptr.get())
      for (int i = 1; i <= model->nodes.GetSize(); ++i) {
        const ZKNode& nd = model->nodes(i);
        for (int k = 1; k <= nd.dofs.GetSize(); ++k)
          if (nd.dofs(k) == equation && equation != 0) {
            node = nd.node_id.get_ref_id();
            dof = k;
          }
      }
  }
  const std::string text = error_text(code, equation, node, dof);
  throw zk_make_exception<ZKFEModelExc>(__LINE__, kSource, __TIMESTAMP__, ZKFEModelExc::zk_module, 340, text.c_str(),
                                        zkint_to_zkstring(phase, 0).GetString());
}

void ZKPardisoSparseMatrix::triangulize() {
  const int rows = ia.empty() ? number_of_dofs : static_cast<int>(ia.size()) - 1;
  zk_gm_report_task(5, "Triangulization", 1, rows, 1);
  // Conversion comes first because the scaling and the array pointers both need the finished rows.
  if ((map_kinds & 32) != 0) compact_consolidate_convert_coo_to_csr();
  if (matrix_unify != 0) unify_matrix();
  setup_PARDISO_parameters();
  // A model without free equations has nothing to factorise.
  if (n == 0) {
    zk_gm_report_task(5, "Triangulization", 0, 0, 0);
    return;
  }
  // Analysis and numerical factorisation in one call.
  phase = 12;
  zk::platform::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &n, a_ptr, ia_ptr, ja_ptr, perm, &nrhs, iparm, &msglvl,
                        nullptr, nullptr, &error);
  check_error_code(error);
  ZKFEModel& model = current_model();
  if (model.current_iteration <= 1) {
    std::ostream* out = ZKZeltoStreams::zkout_ptr();
    if (out != nullptr) {
      // The solver reports kilobytes; the long long factor keeps 3000000 of them, or 3000000000,
      // from overflowing 32 bits.
      const long long peak = 1000ll * iparm[14];
      *out << "\nNonzero elements in stiffness matrix: total incl. filling: " << iparm[17]
           << "\nMemory requirement - PARDISO total memory requirement: permanent " << 1000ll * iparm[15]
           << ", peak " << peak << ", peak incl. access optimization "
           << peak + static_cast<long long>(access_map_memory) << "\n\n";
    }
  }
  zk_gm_report_task(5, "Triangulization", 0, 0, 0);
}

// Solves in place: b enters as the right-hand side and leaves as the solution.
void ZKPardisoSparseMatrix::back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                                            int warn_zero) {
  zk_gm_report_task(6, "Backward/Forwards Substitution", 1, b.get_total_number_of_dofs(), 1);
  // Slave entries join their masters before the scaling, which covers just the solved equations.
  if (compact_first != 0) b.compact_vector();
  double* x = zk_one_based(b.data());
  const int rows = n > 0 ? n : number_of_dofs;
  const bool scaled = matrix_unify != 0 && rows > 0;
  // The right-hand side gets the same row factors as the matrix.
  if (scaled)
    for (int i = 1; i <= rows; ++i) x[i] *= unify_factors(i);
  out = 0.0;
  bool nonzero = false;
  // A right-hand side that is zero within the tolerance needs no solver call.
  for (int i = 1; i <= rows && !nonzero; ++i) nonzero = std::fabs(x[i]) > ZK_GM_TINY;
  if (nonzero) {
    phase = 33;
    b_ptr = b.data();
    // The solver still wants a separate work array, though the solution lands in b.
    solution_scratch.assign(static_cast<size_t>(std::max(b.get_total_number_of_dofs(), rows)), 0.0);
    x_ptr = solution_scratch.data();
    zk::platform::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &n, a_ptr, ia_ptr, ja_ptr, perm, &nrhs, iparm,
                          &msglvl, b_ptr, x_ptr, &error);
    // When the iterative solver was enabled and failed, phase 23 factorises anew and solves once
    // more; a second error is raised below.
    if (error == -4 && iparm[3] != 0) {
      phase = 23;
      zk::platform::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &n, a_ptr, ia_ptr, ja_ptr, perm, &nrhs, iparm,
                            &msglvl, b_ptr, x_ptr, &error);
    }
    check_error_code(error);
    // Symmetric scaling also changed the unknowns, so they are scaled back. Row scaling alone
    // leaves them as they are.
    if (scaled && symmetry != 0)
      for (int i = 1; i <= rows; ++i) x[i] *= unify_factors(i);
    // Comes after the scaling back, so that slaves are computed from the masters' final values.
    if (update_slaves != 0) b.update_slave_dofs();
  } else if (warn_zero != 0) {
    zk_issue_message("ZKFEModel", 706);
  }
  zk_gm_report_task(6, "Backward/Forwards Substitution", 0, 0, 0);
}
