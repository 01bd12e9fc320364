// The global matrix base: data, archive form, the operations every storage must
// override (they refuse here), the generic banded operations and the level-1 kernels.
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKException.h"

ZK_IMPLEMENT_OBJECT(ZKGlobalMatrix, ZKObject, 2)

ZKGlobalMatrixModelHooks& zk_global_matrix_model_hooks() {
  static ZKGlobalMatrixModelHooks hooks;
  return hooks;
}

ZKGlobalMatrix::ZKGlobalMatrix(const ZKGlobalMatrix& src)
    : ZKObject(src),
      ZKRenumberGlobalDofs(),
      number_of_dofs(src.number_of_dofs),
      total_number_of_dofs(src.total_number_of_dofs),
      matrix_unify(src.matrix_unify),
      unify_factors(src.unify_factors),
      nodes_order(src.nodes_order),
      symmetry(src.symmetry) {}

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

void ZKGlobalMatrix::set_matrix_symmetry(Symmetry) { throw_zk(ZKException, 303, "0"); }
void ZKGlobalMatrix::set_matrix(int, int, Symmetry, int) { throw_zk(ZKException, 303, "0"); }
double* ZKGlobalMatrix::value_ptr(int, int, int&) { throw_zk(ZKException, 303, "0"); }
double ZKGlobalMatrix::value(int, int, int&) { throw_zk(ZKException, 303, "0"); }
int& ZKGlobalMatrix::operator()(int) { throw_zk(ZKException, 303, "0"); }
double& ZKGlobalMatrix::operator()(int, Location) { throw_zk(ZKException, 303, "0"); }
double& ZKGlobalMatrix::operator()(int, int, int&) { throw_zk(ZKException, 303, "0"); }
void ZKGlobalMatrix::set_up_global_dofs_mapping() { throw_zk(ZKException, 303, "0"); }
void ZKGlobalMatrix::zero() { throw_zk(ZKException, 303, "0"); }
void ZKGlobalMatrix::add_element_matrix(int, int, ZKGlobalVector&, ZKGlobalVector&) {
  throw_zk(ZKException, 303, "0");
}
void ZKGlobalMatrix::unify_matrix() { throw_zk(ZKException, 303, "0"); }
void ZKGlobalMatrix::triangulize() { throw_zk(ZKException, 303, "0"); }
void ZKGlobalMatrix::back_substitute(ZKGlobalVector&, double&, int, int, int) { throw_zk(ZKException, 303, "0"); }

// ---- plain-data assembly ----

void ZKGlobalMatrix::add_element_equations_matrix(const int* eqs, int n, const RM& K) {
  int hint = 0;
  const bool upper_only = is_symmetric();
  for (int c = 1; c <= n; ++c) {
    const int C = eqs[c - 1];
    if (C <= 0) continue;
    for (int r = 1; r <= n; ++r) {
      const int R = eqs[r - 1];
      if (R <= 0 || (upper_only && R > C)) continue;
      double& cell = (*this)(R, C, hint);
#pragma omp atomic
      cell += K(r, c);
    }
  }
}

// ---- generic operations ----

void ZKGlobalMatrix::multiply_by_vector(ZKGlobalVector& x, ZKGlobalVector& y, int half_bandwidth) {
  const int n = number_of_dofs;
  y.zero(n);
  if (half_bandwidth == 0) half_bandwidth = n - 1;
  int hint = 0;
  for (int i = 1; i <= n; ++i) {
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
    const int from = is_symmetric() ? i : std::max(1, i - half_bandwidth), to = std::min(n, i + half_bandwidth);
    for (int j = from; j <= to; ++j) {
      double* mine = value_ptr(i, j, hint);
      const double* theirs = other.value_ptr(i, j, hint);
      if (theirs == nullptr) continue;
      if (mine == nullptr) throw_zk(ZKException, 303, "0");
      *mine += factor * *theirs;
    }
  }
}

int ZKGlobalMatrix::calculate_half_bandwidth() {
  const int n = number_of_dofs;
  int hint = 0, band = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (std::abs(j - i) > band && value_ptr(i, j, hint) != nullptr) band = std::abs(j - i);
  return band;
}

void ZKGlobalMatrix::calculate_min_max_diag_values(double& min, int& min_index, double& max, int& max_index) {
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

namespace {
inline size_t first_index(size_t n, int inc) { return inc < 0 ? (n - 1) * size_t(-inc) : 0; }
}  // namespace

double ZKGlobalMatrix::dasum(size_t n, const double* x, int incx) {
  double s = 0.0;
  if (incx == 1) {
    for (size_t i = 0; i < n; ++i) s += std::fabs(x[i]);
    return s;
  }
  for (size_t i = 0, ix = first_index(n, incx); i < n; ++i, ix += incx) s += std::fabs(x[ix]);
  return s;
}

void ZKGlobalMatrix::daxpy(size_t n, double a, const double* x, int incx, double* y, int incy) {
  if (n == 0 || std::fabs(a) <= ZK_GM_TINY) return;
  if (incx == 1 && incy == 1) {
    for (size_t i = 0; i < n; ++i) y[i] += a * x[i];
    return;
  }
  size_t ix = first_index(n, incx), iy = first_index(n, incy);
  for (size_t i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] += a * x[ix];
}

double ZKGlobalMatrix::ddot(size_t n, const double* x, int incx, const double* y, int incy) {
  if (incx == 1 && incy == 1) {
    // Four partial sums keep the loop's additions independent.
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      s0 += x[i] * y[i];
      s1 += x[i + 1] * y[i + 1];
      s2 += x[i + 2] * y[i + 2];
      s3 += x[i + 3] * y[i + 3];
    }
    for (; i < n; ++i) s0 += x[i] * y[i];
    return (s0 + s1) + (s2 + s3);
  }
  double s = 0.0;
  size_t ix = first_index(n, incx), iy = first_index(n, incy);
  for (size_t i = 0; i < n; ++i, ix += incx, iy += incy) s += x[ix] * y[iy];
  return s;
}

// ---- factory ----

int allocate_global_matrix_ptr(AOp_UM<Op_UM<ZKObject*>>& heap, const char* name, int& index,
                               ZKGlobalMatrix*& matrix, int hint, int solver) {
  matrix = nullptr;
  index = heap.FindNoteF(name, 0, 0, hint, 0);
  if (index > 0) {
    matrix = dynamic_cast<ZKGlobalMatrix*>(static_cast<ZKObject*>(heap(index)));
    if (matrix == nullptr) throw_zk(ZKAllocExc, 401);
    return 0;
  }
  // Only the skyline storage exists so far; the sparse storages answer with 401.
  ZKGlobalMatrix* created = solver == 0 ? new (std::nothrow) ZKSkyLineMatrix : nullptr;
  if (created == nullptr) throw_zk(ZKAllocExc, 401);
  heap.SetSize(heap.GetSize() + 1, -1);
  index = heap.GetSize();
  heap(index) = created;
  heap(index).data_note(name);
  matrix = created;
  return 1;
}
