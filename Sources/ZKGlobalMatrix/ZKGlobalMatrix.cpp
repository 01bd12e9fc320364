// The global matrix base: data, archive form, the operations every storage must
// override (they refuse here), the generic banded operations and the level-1 kernels.
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <string>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKDirectSparseMatrix.h"
#include "ZKGlobalMatrix/ZKPardisoSparseMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSparseMatrix.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKException.h"

// Supplies what the matrix storages share and picks the storage for a SOLVER value. The generic
// products, sums and searches reach entries through value_ptr, value and operator(), which a
// storage overrides; a null from value_ptr means that the entry is not stored. The hint argument
// travels from one access to the next, so each operation keeps it in a local variable. The
// allocate_global_matrix_ptr functions look a matrix up by name in a heap first and create one
// only when the name is not found.
ZK_IMPLEMENT_OBJECT(ZKGlobalMatrix, ZKObject, 2)

ZKGlobalMatrix::ZKGlobalMatrix(const ZKGlobalMatrix& src)
    : ZKObject(src),
      ZKRenumberGlobalDofs(),
      number_of_dofs(src.number_of_dofs),
      total_number_of_dofs(src.total_number_of_dofs),
      matrix_unify(src.matrix_unify),
      unify_factors(src.unify_factors),
      nodes_order(src.nodes_order),
      symmetry(src.symmetry) {}

// The ZKRenumberGlobalDofs part keeps its own state here, in line with the copy constructor, which
// starts that base by default instead of copying it.
ZKGlobalMatrix& ZKGlobalMatrix::operator=(const ZKGlobalMatrix& src) {
  if (this == &src) return *this;
  ZKObject::operator=(src);
  number_of_dofs = src.number_of_dofs;
  total_number_of_dofs = src.total_number_of_dofs;
  matrix_unify = src.matrix_unify;
  unify_factors = src.unify_factors;
  nodes_order = src.nodes_order;
  symmetry = src.symmetry;
  return *this;
}

void ZKGlobalMatrix::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    // This order is the archive format: the loading branch must read the same four fields in the
    // same order, and the two members after the branches serve both directions.
    ar << number_of_dofs << total_number_of_dofs << symmetry << matrix_unify;
  } else {
    ar >> number_of_dofs >> total_number_of_dofs >> symmetry >> matrix_unify;
    if (symmetry != 0) symmetry = 1;
    if (matrix_unify != 0) matrix_unify = 1;
  }
  unify_factors.Serialize(ar);
  nodes_order.Serialize(ar);
}

// ---- operations a storage must provide ----

namespace {

// The refusal names the source the system's own developers gave the operation.
[[noreturn]] void refuse(int line, const char* source) {
  // The line comes in as an argument because __LINE__ must expand at the refused operation;
  // expanded here it would be the same for all of them.
  throw zk_make_exception<ZKException>(line, source, __TIMESTAMP__, ZKException::zk_module, 303, "0");
}

constexpr const char* kHeaderSource = "Sources/Include/ZKGlobalMatrix/ZKGlobalMatrix";

}  // namespace

// Since refuse is marked noreturn, the refusals below with a result type need no return statement.
void ZKGlobalMatrix::set_matrix_symmetry(Symmetry) { refuse(__LINE__, kHeaderSource); }
void ZKGlobalMatrix::set_matrix(int, int, Symmetry, int) { refuse(__LINE__, "Sources/ZKGlobalMatrix/set_matrix"); }
double* ZKGlobalMatrix::value_ptr(int, int, int&) { refuse(__LINE__, "Sources/ZKGlobalMatrix/value"); }
double ZKGlobalMatrix::value(int, int, int&) { refuse(__LINE__, "Sources/ZKGlobalMatrix/value"); }
int& ZKGlobalMatrix::operator()(int) { refuse(__LINE__, kHeaderSource); }
double& ZKGlobalMatrix::operator()(int, Location) { refuse(__LINE__, kHeaderSource); }
double& ZKGlobalMatrix::operator()(int, int, int&) { refuse(__LINE__, "Sources/ZKGlobalMatrix/operator()"); }
void ZKGlobalMatrix::set_up_global_dofs_mapping() {
  refuse(__LINE__, "Sources/ZKGlobalMatrix/set_up_global_dofs_mapping");
}
void ZKGlobalMatrix::zero() { refuse(__LINE__, "Sources/ZKGlobalMatrix/zero"); }
void ZKGlobalMatrix::unify_matrix() { refuse(__LINE__, "Sources/ZKGlobalMatrix/unify_matrix"); }
void ZKGlobalMatrix::triangulize() { refuse(__LINE__, "Sources/ZKGlobalMatrix/triangulize"); }
void ZKGlobalMatrix::back_substitute(ZKGlobalVector&, double&, int, int, int) {
  refuse(__LINE__, "Sources/ZKGlobalMatrix/back_substitude");
}

// ---- plain-data assembly ----

void ZKGlobalMatrix::add_element_equations_matrix(const int* eqs, int n, const RM& K) {
  int hint = 0;
  // With symmetric storage only cells with R <= C are filled. For equations {5, 0, 2}, column 1
  // adds K(1,1) to (5,5) and K(3,1) to (2,5), the second position is passed over, and column 3
  // adds only K(3,3) to (2,2), because 5 > 2.
  const bool upper_only = is_symmetric();
  for (int c = 1; c <= n; ++c) {
    const int C = eqs[c - 1];
    if (C <= 0) continue;
    for (int r = 1; r <= n; ++r) {
      const int R = eqs[r - 1];
      if (R <= 0 || (upper_only && R > C)) continue;
      // The cell is looked up outside the atomic update, which protects nothing but the addition
      // to it.
      double& cell = (*this)(R, C, hint);
#pragma omp atomic
      cell += K(r, c);
    }
  }
}

// ---- generic operations ----

void ZKGlobalMatrix::multiply_by_vector(ZKGlobalVector& x, ZKGlobalVector& y, int half_bandwidth) {
  const int n = number_of_dofs;
  // y is cleared before x is read, so the two must be different vectors.
  y.zero(n);
  // Zero stands for the full width. A diagonal matrix, whose computed half bandwidth is also 0, is
  // therefore scanned in full, with the same result.
  if (half_bandwidth == 0) half_bandwidth = n - 1;
  int hint = 0;
  for (int i = 1; i <= n; ++i) {
    // With n = 10 and a half bandwidth of 3, row 2 covers columns 1 to 5 and row 9 columns 6 to
    // 10. Both sides of the diagonal are read, also for symmetric storage.
    const int from = std::max(1, i - half_bandwidth), to = std::min(n, i + half_bandwidth);
    double sum = 0.0;
    for (int j = from; j <= to; ++j)
      if (const double* v = value_ptr(i, j, hint)) sum += x(j) * *v;
    y(i) = sum;
  }
}

void ZKGlobalMatrix::add_matrix(ZKGlobalMatrix& other, double factor, int half_bandwidth) {
  const int n = number_of_dofs;
  if (half_bandwidth == 0) half_bandwidth = n - 1;
  int hint = 0;
  for (int i = 1; i <= n; ++i) {
    // A symmetric matrix is added from the diagonal to the right, so that each off-diagonal pair
    // is added once.
    const int from = is_symmetric() ? i : std::max(1, i - half_bandwidth), to = std::min(n, i + half_bandwidth);
    for (int j = from; j <= to; ++j) {
      double* mine = value_ptr(i, j, hint);
      const double* theirs = other.value_ptr(i, j, hint);
      if (theirs == nullptr) continue;
      // Entries the other matrix lacks were passed over above, so its profile may be smaller than
      // this one. A stored entry without a cell here throws, and the terms added before it stay
      // added.
      if (mine == nullptr) throw_zk(ZKException, 303, "0");
      *mine += factor * *theirs;
    }
  }
}

int ZKGlobalMatrix::calculate_half_bandwidth() {
  const int n = number_of_dofs;
  int hint = 0, band = 0;
  // The test is on stored cells, so a stored zero counts. The distance is compared first, which
  // limits value_ptr calls to entries that could widen the band. If (2,5) is the farthest stored
  // entry, the result is 3; without equations it is 0.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (std::abs(j - i) > band && value_ptr(i, j, hint) != nullptr) band = std::abs(j - i);
  return band;
}

void ZKGlobalMatrix::calculate_min_max_diag_values(double& min, int& min_index, double& max, int& max_index) {
  // Without equations these start values and the indices 0 are the result. The comparisons below
  // are strict, so the first of several equal diagonals keeps its index.
  min = 1e20;
  max = -1e20;
  min_index = max_index = 0;
  int hint = 0;
  for (int i = 1; i <= number_of_dofs; ++i) {
    const double d = (*this)(i, i, hint);
    if (d > max) {
      max = d;
      max_index = i;
    }
    if (d < min) {
      min = d;
      min_index = i;
    }
  }
}

double ZKGlobalMatrix::two_norm() {
  // No square root: the sum of squares is the figure the callers compare.
  int hint = -1;
  double sum = 0.0;
  for (int i = 1; i <= number_of_dofs; ++i)
    for (int j = 1; j <= number_of_dofs; ++j) {
      const double v = value(i, j, hint);
      sum += v * v;
    }
  return sum;
}

// ---- level-1 kernels ----
// Lengths that fit into a 32-bit int go to BLAS; longer vectors take the reference loops.

namespace {
// A negative stride starts at the far end, as in BLAS: n = 4 and inc = -2 start at 6 and visit 6,
// 4, 2, 0. n must not be 0, which holds because the callers get here only with lengths beyond the
// int range.
inline size_t first_index(size_t n, int inc) { return inc < 0 ? (n - 1) * size_t(-inc) : 0; }
inline bool fits_blas(size_t n) { return n <= static_cast<size_t>(std::numeric_limits<int>::max()); }
}  // namespace

double ZKGlobalMatrix::dasum(size_t n, const double* x, int incx) {
  if (fits_blas(n)) return cblas_dasum(static_cast<int>(n), x, incx);
  double s = 0.0;
  for (size_t i = 0, ix = first_index(n, incx); i < n; ++i, ix += incx) s += std::fabs(x[ix]);
  return s;
}

void ZKGlobalMatrix::daxpy(size_t n, double a, const double* x, int incx, double* y, int incy) {
  if (fits_blas(n)) return cblas_daxpy(static_cast<int>(n), a, x, incx, y, incy);
  if (std::fabs(a) <= ZK_GM_TINY) return;
  // Adding a negative stride to these unsigned indices wraps modulo the size of size_t, which
  // gives the intended smaller index.
  size_t ix = first_index(n, incx), iy = first_index(n, incy);
  for (size_t i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] += a * x[ix];
}

double ZKGlobalMatrix::ddot(size_t n, const double* x, int incx, const double* y, int incy) {
  if (fits_blas(n)) return cblas_ddot(static_cast<int>(n), x, incx, y, incy);
  double s = 0.0;
  size_t ix = first_index(n, incx), iy = first_index(n, incy);
  for (size_t i = 0; i < n; ++i, ix += incx, iy += incy) s += x[ix] * y[iy];
  return s;
}

// ---- factory ----

namespace {

// The SOLVER keys by value.
constexpr const char* kSolverKeys[] = {"LU",   "JAC",  "GS",   "ILUR", "DCG",  "ICCG",    "DCGN",
                                       "LUCN", "DBCG", "LUBC", "DCGS", "LUCS", "DOMN",    "LUOM",
                                       "DGMR", "LUGM", "DSS_LLT", "DSS_LDLT", "PARDISO"};

// The storage SOLVER selects: the skyline (LU), the sparse storage of the iterative
// solvers (1..15), direct sparse (DSS_LLT, DSS_LDLT) or PARDISO storage; any other choice
// stops with a message that names it rather than with an allocation failure.
ZKGlobalMatrix* create_global_matrix(int solver) {
  if (solver >= 1 && solver <= 15) {
    // The nothrow form turns a failed allocation of the object into a null pointer, which is then
    // reported as ZKAllocExc.
    ZKGlobalMatrix* sparse = new (std::nothrow) ZKSparseMatrix;
    if (sparse == nullptr) throw_zk(ZKAllocExc, 401);
    return sparse;
  }
  if (solver == 16 || solver == 17) {
    ZKGlobalMatrix* direct = new (std::nothrow) ZKDirectSparseMatrix;
    if (direct == nullptr) throw_zk(ZKAllocExc, 401);
    return direct;
  }
  if (solver == 18) {
    ZKGlobalMatrix* pardiso = new (std::nothrow) ZKPardisoSparseMatrix;
    if (pardiso == nullptr) throw_zk(ZKAllocExc, 401);
    return pardiso;
  }
  // Values from 1 to 18 have returned by now, so a value such as 25 is named by its number in the
  // message.
  if (solver != 0) {
    const bool known = solver >= 0 && solver < static_cast<int>(std::size(kSolverKeys));
    const std::string reason = std::string("the storage of SOLVER ") +
                               (known ? kSolverKeys[solver] : std::to_string(solver).c_str()) +
                               " is not available; use SET SOLVER LU";
    throw_zk(ZKFEModelExc, 330, reason);
  }
  ZKGlobalMatrix* created = new (std::nothrow) ZKSkyLineMatrix;
  if (created == nullptr) throw_zk(ZKAllocExc, 401);
  return created;
}

}  // namespace

int allocate_global_matrix_ptr(AOp_UM<Op_UM<ZKObject*>>& heap, const char* name, int& index,
                               ZKGlobalMatrix*& matrix, int hint) {
  // The solver is read from the current model, so one must exist here; the overload below takes it
  // as an argument.
  return allocate_global_matrix_ptr(heap, name, index, matrix, hint, zk_current_fe_model()->solver);
}

int allocate_global_matrix_ptr(AOp_UM<Op_UM<ZKObject*>>& heap, const char* name, int& index,
                               ZKGlobalMatrix*& matrix, int hint, int solver) {
  matrix = nullptr;
  // A matrix found under the name is returned whatever its storage; solver matters only for a new
  // one.
  index = heap.FindNoteF(name, 0, 0, hint, 0);
  if (index > 0) {
    // An entry of this name that is no global matrix is an error and is not replaced.
    matrix = dynamic_cast<ZKGlobalMatrix*>(static_cast<ZKObject*>(heap(index)));
    if (matrix == nullptr) throw_zk(ZKAllocExc, 401);
    return 0;
  }
  // Created before the heap grows, so a refused solver or a failed allocation leaves the heap as
  // it was.
  ZKGlobalMatrix* created = create_global_matrix(solver);
  try {
    heap.SetSize(heap.GetSize() + 1, -1);
  } catch (...) {
    // The heap does not hold the new matrix yet, so it must be deleted here.
    delete created;
    throw;
  }
  index = heap.GetSize();
  heap(index) = created;
  // The note is what FindNoteF searches, so the next call with this name finds the matrix and
  // returns 0.
  heap(index).data_note(name);
  matrix = created;
  return 1;
}
