// The direct sparse matrix: numbering and structure, the hand-over to the block-sparse
// solver, assembly cells in its blocks, factorisation and substitution; and the
// engine's tracer of the solver.
#include "ZKGlobalMatrix/ZKDirectSparseMatrix.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "../ZKGlobalMatrixModel.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalNumbering.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Carries a global matrix from equation numbering to solution through a block-sparse solver.
// set_up_global_dofs_mapping numbers the dofs and hands the element equations to set_up_structure,
// which builds the pattern and creates the solver; assembly then writes through operator(),
// triangulize factorises, and back_substitute solves in place in the caller's vector, in that
// order. The stored pattern, one-based compressed columns of the lower triangle, decides whether
// the solver's structure can be kept and which cells unify_matrix scales. Its scale factors are
// needed again in back_substitute. The tracer reports the stages to the model.
ZK_IMPLEMENT_OBJECT(ZKDirectSparseMatrix, ZKGlobalMatrix, 1)

// ---- tracer ----

ZKMathTracer::ZKMathTracer(ZKFEModel* m) : model(m) {}

// The stream is asked for at each call, and without one the text is dropped.
void ZKMathTracer::print_text(const char* t) {
  if (std::ostream* out = ZKZeltoStreams::zkout_ptr()) *out << t;
}
void ZKMathTracer::print_int(long v) {
  if (std::ostream* out = ZKZeltoStreams::zkout_ptr()) *out << v;
}
void ZKMathTracer::print_real(double v) {
  if (std::ostream* out = ZKZeltoStreams::zkout_ptr()) *out << v;
}
void ZKMathTracer::start_task(int task, const char* t, int total, int flag) {
  last_task = task;
  if (model != nullptr) model->report_task(static_cast<unsigned>(task), CString(t), 1, total, static_cast<unsigned>(flag));
}
// Task 0 stands for the task last given to start_task: after start_task(14, ...), progress(0, 7)
// reports 7 under task 14.
void ZKMathTracer::progress(int task, int value) {
  if (model == nullptr) return;
  AB_UM<int, int> record;
  record.SetSize(1, -1);
  record(1) = value;
  model->report_location(static_cast<unsigned>(task != 0 ? task : last_task), record);
}

// ---- matrix ----

namespace {

// The memory figures of the structure as the iterative storage counts them for its own
// (no values yet, no work arrays for a direct solver): the compressed columns, and in
// total the per-column collections of the model's map kinds beside them.
struct StructureSpace {
  unsigned long long data = 0, total = 0;
};

// For columns {1,3}, {2}, {3} there are 4 rows and 4 starts, so data is 4 * (2*4 + 4 + 4) = 64.
// With kinds = 1 the 4 runs add 4 * 2 * 4 = 32, which makes total 96. The figures only feed the
// printed statistics.
StructureSpace structure_space(const std::vector<std::vector<int>>& columns, size_t ia, size_t ja, int kinds) {
  StructureSpace space;
  const size_t values = ja;  // as many as the structure has entries
  space.data = 4ull * (2 * values + ja + ia);
  double sets = 0.0, intervals = 0.0, ordered = 0.0;
  for (const std::vector<int>& column : columns) {
    // A column ascends from its diagonal: its intervals are its runs of consecutive rows.
    size_t runs = column.empty() ? 0 : 1;
    // A gap opens a new run: {4,5,6,9} has two.
    for (size_t k = 1; k < column.size(); ++k)
      if (column[k] != column[k - 1] + 1) ++runs;
    if ((kinds & 1) != 0) intervals += static_cast<double>(runs);
    if ((kinds & 2) != 0) intervals += static_cast<double>(runs);
    if ((kinds & 4) != 0) sets += static_cast<float>(column.size());
    if ((kinds & 8) != 0) sets += 2.0f * static_cast<float>(column.size());
    if ((kinds & 16) != 0) ordered += static_cast<double>(column.size());
  }
  // The element-node buffer keeps the last diagonal gathered.
  const double buffer = (kinds & 2) != 0 && !columns.empty() ? 1.0 : 0.0;
  // The sum is held in single precision, so large figures are rounded.
  const float collections = 4.0f * static_cast<float>(sets + 2.0 * intervals + 4.0 * buffer + ordered);
  space.total = space.data + static_cast<unsigned long long>(collections);
  return space;
}

}  // namespace

// Only the base class part is copied; the solver and the stored pattern stay behind, so writing to
// a copy through operator() throws until its structure is set up.
ZKDirectSparseMatrix::ZKDirectSparseMatrix(const ZKDirectSparseMatrix& src) : ZKGlobalMatrix(src) {}

ZKDirectSparseMatrix& ZKDirectSparseMatrix::operator=(const ZKDirectSparseMatrix& src) {
  if (this == &src) return *this;
  // The copy must be set up before use: no solver, no structure.
  ZKGlobalMatrix::operator=(src);
  // The solver goes first because it was given a plain pointer to the tracer.
  solver.reset();
  tracer.reset();
  structure_rows.clear();
  structure_starts.clear();
  structure_hash = 1;
  return *this;
}

ZKDirectSparseMatrix::~ZKDirectSparseMatrix() = default;

void ZKDirectSparseMatrix::Serialize(CArchive& ar) { ZKGlobalMatrix::Serialize(ar); }

// Any nonzero value becomes 1. The solver type is derived from this when a structure is loaded, so
// it has to be set before set_up_structure.
void ZKDirectSparseMatrix::set_matrix_symmetry(Symmetry s) { symmetry = s != 0 ? 1 : 0; }

// Rows and columns count from 1 here and from 0 in the solver. The result is null without a
// solver, and callers must also expect null for a cell the solver does not hold.
double* ZKDirectSparseMatrix::value_ptr(int row, int column, int&) {
  return solver != nullptr ? solver->element_ptr(row - 1, column - 1) : nullptr;
}

double ZKDirectSparseMatrix::value(int row, int column, int& hint) {
  const double* p = value_ptr(row, column, hint);
  return p != nullptr ? *p : 0.0;
}

double& ZKDirectSparseMatrix::operator()(int row, int column, int& hint) {
  // A copy (the eigenvalue analysis's mass matrix) has no solver of its own.
  if (solver == nullptr)
    throw_zk(ZKFEModelExc, 330, "the direct sparse matrix holds no structure; EIGENVALUES needs SET SOLVER LU or PARDISO");
  double* p = value_ptr(row, column, hint);
  // A reference needs a real cell, so a missing one throws here, whereas value() reads it as 0.
  if (p == nullptr) throw_zk(ZKException, 303, "element_ptr");
  return *p;
}

void ZKDirectSparseMatrix::set_up_global_dofs_mapping() {
  ZKFEModel* model = zk_current_fe_model();
  const CString label = model->label();
  model->check_throw_debug_exception(4, GetThisClass(), label.GetString());
  std::vector<ZKNumberingElement> elements;
  const ZKNumberingResult numbered = number_model_dofs(*model, elements);
  ZKElementEquations equations;
  ZKNodeArrayDofNumbers nodes(model->nodes);
  const ZKLhsBCList records = zk_plain_lhs_bcs(model->supports);
  // The numbering must be done by now, since the equations gathered here become the matrix
  // pattern.
  collect_element_equations(nodes, records, elements, equations);
  if (tracer == nullptr) tracer = std::make_unique<ZKMathTracer>(model);
  set_up_structure(numbered.number_of_dofs, equations, model->solver, model->solver_block_size);
  total_number_of_dofs = numbered.total_number_of_dofs;
  // Loads keep their own equation numbers, which would be stale after a renumbering; they are
  // refreshed here for every node of every load.
  for (int r = 1; r <= model->rhs_bcs.GetSize(); ++r) {
    ZKRhsBC& load = model->rhs_bcs(r);
    load.equation_numbers.SetSize(load.number_of_nodes(), -1);
    for (int i = 1; i <= load.number_of_nodes(); ++i)
      load.equation_numbers(i) = get_global_dof(static_cast<int>(load.nodes(i)), load.dofs(i), 0);
  }
  model->check_throw_debug_exception(8, GetThisClass(), label.GetString());
}

void ZKDirectSparseMatrix::set_up_structure(int neq, const ZKElementEquations& elements, int solver_setting,
                                            int block_setting) {
  number_of_dofs = std::max(neq, 0);
  const size_t n = static_cast<size_t>(number_of_dofs);
  // Columns of the lower triangle (the symmetric pattern of an unsymmetric matrix too),
  // the diagonal first.
  std::vector<std::vector<int>> columns(n);
  // Every column gets its diagonal even if no element touches it, so the begin() + 1 used in
  // sorting is always valid.
  for (size_t j = 0; j < n; ++j) columns[j].push_back(static_cast<int>(j) + 1);
  for (size_t e = 0; e < elements.count(); ++e) {
    const int* first = elements.equations.data() + elements.starts[e];
    const int* last = elements.equations.data() + elements.starts[e + 1];
    for (const int* c = first; c != last; ++c) {
      // Equation numbers that are zero, negative or above number_of_dofs have no column and are
      // skipped.
      if (*c <= 0 || *c > number_of_dofs) continue;
      for (const int* r = first; r != last; ++r)
        if (*r > *c && *r <= number_of_dofs) columns[static_cast<size_t>(*c - 1)].push_back(*r);
    }
  }
  std::vector<int> rows, starts(1, 1);
  // Three equations and one element with {3, 1, 0} give columns {1,3}, {2}, {3}, hence rows 1 3 2
  // 3 and starts 1 3 4 5. Sorting leaves the diagonal in front, and duplicates from elements
  // sharing equations drop out.
  for (std::vector<int>& column : columns) {
    std::sort(column.begin() + 1, column.end());
    column.erase(std::unique(column.begin() + 1, column.end()), column.end());
    rows.insert(rows.end(), column.begin(), column.end());
    starts.push_back(static_cast<int>(rows.size()) + 1);
  }
  const ZKFEModel* model = FE_Model_Ptr.get();
  const StructureSpace space =
      structure_space(columns, starts.size(), rows.size(), model != nullptr ? model->sparse_map_indexing : 1);
  const bool same = solver != nullptr && solver->has_block_matrix() && rows == structure_rows &&
                    starts == structure_starts;
  // Empty ia and ja mark an unchanged pattern, which the report below tests; the solver then keeps
  // its structure and only its values are cleared.
  if (same) {
    ia.clear();
    ja.clear();
  } else {
    ia = starts;
    ja = rows;
  }
  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  if (out != nullptr) {
    *out << "\n\n\nGlobal matrix profile statistics (Direct Sparse Matrix)"
         << "\nTemporary sparse matrix data before fill-in (to be released prior the actual solution)";
    if (ia.empty()) {
      *out << "\nStructural statistics are the same as they were reported in the previous step";
    } else {
      // The division is between integers: 10 entries in 4 columns give (10 - 4) / 4 = 1. A purely
      // diagonal pattern, or no equations at all, takes the warning branch.
      const long long nnz = static_cast<long long>(ja.size()), neq_ll = static_cast<long long>(n);
      long long average = 0, highest = 0, zero_columns = 0;
      if (neq_ll > 0 && neq_ll < nnz)
        average = (nnz - neq_ll) / neq_ll;
      else
        *out << "\nWarning: All columns have zero height";
      for (size_t k = 0; k < n; ++k) {
        const long long h = ia[k + 1] - ia[k] - 1;
        highest = std::max(highest, h);
        if (h == 0) ++zero_columns;
      }
      *out << "\nNumber of global dofs: " << n << "\nAverage number of nonzero element in a column: "
           << static_cast<double>(average) << "\nMaximum column height: " << highest << "\n\n"
           << "\nNumber of zero columns: " << zero_columns << "\nMemory requirement - global matrix: " << space.data
           << " solver (totally): " << space.total;
    }
    *out << "\n\n";
    out->flush();
  }
  const char* const task = "Stiffness Matrix Prefactorization";
  if (tracer == nullptr) tracer = std::make_unique<ZKMathTracer>(FE_Model_Ptr.get());
  if (solver == nullptr) solver = std::make_unique<DSSolver>(tracer.get());
  solver->set_tracer(tracer.get());
  if (!same) {
    tracer->start_task(14, task, solver->get_block_rows(), 1);
    // An unsymmetric matrix gets type 2 whatever the solver setting; the setting only chooses
    // between 0 and 1 for a symmetric one.
    const int type = symmetry == 0 ? 2 : solver_setting == 17 ? 0 : 1;
    solver->initialize(0, type, 0);
    // The descriptor points into ja and ia, so both must stay untouched until the solver has
    // loaded them; only afterwards are they swapped into the stored pattern.
    const SparseColumnMtx descriptor{static_cast<uint32_t>(n), nullptr, ja.data(), ia.data(), 1, 1};
    solver->load_matrix(descriptor, block_size_of(block_setting));
    solver->allocate();
    structure_rows.swap(ja);
    structure_starts.swap(ia);
    ia.clear();
    ja.clear();
    structure_hash = 0;
  } else {
    tracer->start_task(14, task, solver->get_block_rows(), 1);
  }
  solver->clear_values();
  tracer->start_task(14, task, 0, 0);
}

// Clears the values for a new assembly but keeps the solver's structure and the stored pattern.
void ZKDirectSparseMatrix::zero() {
  if (solver != nullptr && solver->has_block_matrix()) solver->clear_values();
  unify_factors.Zero();
}

void ZKDirectSparseMatrix::unify_matrix() {
  // Symmetric: D A D with D = 1 / sqrt|diagonal|; unsymmetric: the row scaling D A with
  // D = 1 / diagonal; over the stored pattern.
  matrix_unify = 1;
  unify_factors.SetSize(number_of_dofs, -1);
  int hint = 0;
  // All factors are taken before any cell is scaled, because scaling changes the diagonals they
  // come from. A negligible diagonal keeps the factor 1.
  for (int i = 1; i <= number_of_dofs; ++i) {
    const double d = value(i, i, hint);
    double s = 1.0;
    if (std::fabs(d) > ZK_GM_TINY) s = symmetry != 0 ? 1.0 / std::sqrt(std::fabs(d)) : 1.0 / d;
    unify_factors(i) = s;
  }
  for (int j = 1; j <= number_of_dofs; ++j)
    for (int p = structure_starts[static_cast<size_t>(j - 1)]; p < structure_starts[static_cast<size_t>(j)]; ++p) {
      const int i = structure_rows[static_cast<size_t>(p - 1)];
      if (symmetry != 0) {
        // With diagonals 4 and 25 the factors are 0.5 and 0.2, so an off-diagonal 5 becomes 0.5
        // and both diagonals become 1.
        if (double* v = value_ptr(i, j, hint)) *v *= unify_factors(i) * unify_factors(j);
        continue;
      }
      if (double* v = value_ptr(i, j, hint)) *v *= unify_factors(i);
      // The pattern lists only the lower triangle, so the mirrored cell is scaled here by the
      // factor of its own row j. The diagonal is left out, or it would be scaled twice.
      if (i != j)
        if (double* v = value_ptr(j, i, hint)) *v *= unify_factors(j);
    }
}

namespace {

// The pivots the block kernels found zero against the scale of their rows and replaced,
// named as the skyline names them: 704 for each, and 705 too where the unreduced diagonal
// was zero already (a rank failure).
void report_replaced_pivots(const SparseGridMtx& factor) {
  for (const SparseGridMtx::ReplacedPivot& p : factor.replaced_pivots()) {
    // The solver counts equations from 0, the warnings from 1.
    const int c = p.equation + 1;
    zk_gm_pivot_warning(704, c, p.unreduced);
    if (std::fabs(p.unreduced) <= ZK_GM_TINY) zk_gm_pivot_warning(705, c, p.unreduced);
  }
}

// A factorisation or solution asked of a matrix that was never allocated.
[[noreturn]] void not_allocated(int line, const char* source, const char* expression) {
  throw zk_make_exception<ZKException>(line, source, __TIMESTAMP__, ZKException::zk_module, 303, expression);
}

constexpr const char* kTriangulizeSource =
    "Sources/ZKGlobalMatrix/ZKDirectSparseMatrix/triangulize(ZKDirectSparseMatrix)";
constexpr const char* kBackSubstituteSource =
    "Sources/ZKGlobalMatrix/ZKDirectSparseMatrix/back_substitude(ZKDirectSparse)";

}  // namespace

void ZKDirectSparseMatrix::triangulize() {
  if (tracer == nullptr) not_allocated(__LINE__, kTriangulizeSource, "math_tracer_ptr");
  if (solver == nullptr) not_allocated(__LINE__, kTriangulizeSource, "dssolver_ptr");
  tracer->start_task(5, "Stiffness Matrix Factorization", solver->get_block_rows(), 1);
  // Scaling comes before factorisation so that the factor belongs to the scaled matrix, which is
  // what back_substitute assumes.
  if (matrix_unify != 0) unify_matrix();
  solver->factorize();
  if (const SparseGridMtx* factor = solver->get_factor()) report_replaced_pivots(*factor);
  tracer->start_task(5, "Stiffness Matrix Factorization", 0, 0);
}

void ZKDirectSparseMatrix::back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                                           int warn_zero) {
  if (solver == nullptr) not_allocated(__LINE__, kBackSubstituteSource, "dssolver_ptr");
  tracer->start_task(6, "Backward/Forward Substitution", solver->get_block_rows(), 1);
  if (compact_first != 0) b.compact_vector();
  double* x = zk_one_based(b.data());
  const int n = number_of_dofs;
  // The right-hand side takes the same row scaling as the matrix. For 4 x = 8, the symmetric
  // factor 0.5 gives 1 y = 4, and the unsymmetric factor 0.25 gives 1 x = 2.
  if (matrix_unify != 0)
    for (int i = 1; i <= n; ++i) x[i] *= unify_factors(i);
  out = 0.0;
  bool nonzero = false;
  // The test sees the scaled values. If none exceeds the tolerance, the solve and the slave update
  // are both skipped and b stays as it is.
  for (int i = 1; i <= n && !nonzero; ++i) nonzero = std::fabs(x[i]) > ZK_GM_TINY;
  if (nonzero) {
    solver->solve(b.data(), b.data());
    // Symmetric scaling also changed the unknowns, so y = 4 from the example turns back into x =
    // 0.5 * 4 = 2. Row scaling leaves the unknowns alone and needs no such step.
    if (matrix_unify != 0 && symmetry != 0)
      for (int i = 1; i <= n; ++i) x[i] *= unify_factors(i);
    // Slave dofs are updated last, from unknowns already scaled back.
    if (update_slaves != 0) b.update_slave_dofs();
  } else if (warn_zero != 0) {
    zk_issue_message("ZKFEModel", 706);
  }
  tracer->start_task(6, "Backward/Forward Substitution", 0, 0);
}
