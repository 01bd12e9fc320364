// The PARDISO call shape over SuiteSparse. The handle slot pt[0] owns one Factors
// record: a 0-based compressed-column copy of the matrix as the solver reads it, and
// the CHOLMOD or UMFPACK factors. Symmetric rows of the upper triangle are the columns
// of the lower one (CHOLMOD reads them as they stand); UMFPACK gets the full matrix for
// type -2, and for the unsymmetric types the rows of A as the columns of A^T, which it
// solves transposed.
#include "Platform/Pardiso.h"

#include <suitesparse/cholmod.h>
#include <suitesparse/umfpack.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

extern "C" void openblas_set_num_threads(int) __attribute__((weak));
extern "C" int openblas_get_num_threads() __attribute__((weak));

namespace zk::platform {

namespace {

// The dense kernels' threads split their sums by the thread count: the solver holds
// them to one thread, so that the factors do not depend on it.
struct OneBlasThread {
  int saved = 0;
  OneBlasThread() {
    if (openblas_get_num_threads != nullptr && openblas_set_num_threads != nullptr) {
      saved = openblas_get_num_threads();
      if (saved != 1) openblas_set_num_threads(1);
    }
  }
  ~OneBlasThread() {
    if (saved > 1) openblas_set_num_threads(saved);
  }
};

enum : int { OK = 0, INCONSISTENT = -1, NO_MEMORY = -2, REORDERING = -3, ZERO_PIVOT = -4, INTERNAL = -5 };

struct Factors {
  int mtype = 0;
  int n = 0;
  // The matrix as the factorisation reads it (0-based columns).
  std::vector<int> p, i;
  std::vector<double> x;
  bool analysed = false, factorised = false;
  // CHOLMOD (type 2)
  cholmod_common common;
  bool common_started = false;
  cholmod_factor* L = nullptr;
  // UMFPACK (other types)
  void* symbolic = nullptr;
  void* numeric = nullptr;
  double control[UMFPACK_CONTROL];
  double info[UMFPACK_INFO];

  Factors() { umfpack_di_defaults(control); }
  ~Factors() {
    free_factors();
    free_analysis();
    if (common_started) cholmod_finish(&common);
  }
  void free_factors() {
    if (numeric != nullptr) umfpack_di_free_numeric(&numeric);
    factorised = false;
  }
  void free_analysis() {
    free_factors();
    if (L != nullptr) cholmod_free_factor(&L, &common);
    if (symbolic != nullptr) umfpack_di_free_symbolic(&symbolic);
    analysed = false;
  }
  bool uses_cholmod() const { return mtype == 2; }
  // A view of the stored matrix for CHOLMOD: the lower triangle by columns.
  cholmod_sparse view() {
    cholmod_sparse A;
    std::memset(&A, 0, sizeof A);
    A.nrow = A.ncol = static_cast<size_t>(n);
    A.nzmax = x.size();
    A.p = p.data();
    A.i = i.data();
    A.x = x.data();
    A.stype = -1;
    A.itype = CHOLMOD_INT;
    A.xtype = CHOLMOD_REAL;
    A.dtype = CHOLMOD_DOUBLE;
    A.sorted = 1;
    A.packed = 1;
    return A;
  }
};

bool symmetric_type(int mtype) { return mtype == 2 || mtype == -2; }

// Checks the compressed rows: start positions from the base on, non-decreasing,
// columns inside 1..n strictly ascending in each row, the upper triangle only for the
// symmetric types.
bool consistent(int n, const int* ia, const int* ja, int base, bool upper) {
  if (ia[0] != base) return false;
  for (int r = 0; r < n; ++r) {
    if (ia[r + 1] < ia[r]) return false;
    int last = -1;
    for (int k = ia[r] - base; k < ia[r + 1] - base; ++k) {
      const int c = ja[k] - base;
      if (c < 0 || c >= n || c <= last || (upper && c < r)) return false;
      last = c;
    }
  }
  return true;
}

// Copies the rows into the solver's columns (structure and values, or values only).
void load(Factors& f, int n, const double* a, const int* ia, const int* ja, int base, bool values_only) {
  const size_t nnz = static_cast<size_t>(ia[n] - base);
  if (f.mtype != -2) {
    if (!values_only) {
      f.p.assign(ia, ia + n + 1);
      f.i.assign(ja, ja + nnz);
      for (int& v : f.p) v -= base;
      for (int& v : f.i) v -= base;
    }
    f.x.assign(a, a + nnz);
    return;
  }
  // Type -2: the full symmetric matrix by columns, each column ascending.
  if (!values_only) {
    std::vector<int> count(static_cast<size_t>(n) + 1, 0);
    for (int r = 0; r < n; ++r)
      for (int k = ia[r] - base; k < ia[r + 1] - base; ++k) {
        const int c = ja[k] - base;
        ++count[static_cast<size_t>(c) + 1];
        if (c != r) ++count[static_cast<size_t>(r) + 1];
      }
    for (int c = 0; c < n; ++c) count[static_cast<size_t>(c) + 1] += count[static_cast<size_t>(c)];
    f.p = count;
    f.i.assign(static_cast<size_t>(f.p[static_cast<size_t>(n)]), 0);
  }
  f.x.assign(f.i.size(), 0.0);
  std::vector<int> next(f.p.begin(), f.p.end() - 1);
  // Column c receives first the rows r < c (from the upper rows r), then its own row c
  // ascending: walking r upwards gives the rows of each column in ascending order.
  for (int r = 0; r < n; ++r)
    for (int k = ia[r] - base; k < ia[r + 1] - base; ++k) {
      const int c = ja[k] - base;
      const int at_c = next[static_cast<size_t>(c)]++;
      f.i[static_cast<size_t>(at_c)] = r;
      f.x[static_cast<size_t>(at_c)] = a[k];
      if (c != r) {
        const int at_r = next[static_cast<size_t>(r)]++;
        f.i[static_cast<size_t>(at_r)] = c;
        f.x[static_cast<size_t>(at_r)] = a[k];
      }
    }
}

int cholmod_code(const cholmod_common& c) {
  if (c.status == CHOLMOD_OUT_OF_MEMORY) return NO_MEMORY;
  if (c.status == CHOLMOD_NOT_POSDEF) return ZERO_PIVOT;
  return c.status < 0 ? INTERNAL : OK;
}

int umfpack_code(int status) {
  switch (status) {
    case UMFPACK_OK:
      return OK;
    case UMFPACK_WARNING_singular_matrix:
      return ZERO_PIVOT;
    case UMFPACK_ERROR_out_of_memory:
      return NO_MEMORY;
    case UMFPACK_ERROR_n_nonpositive:
    case UMFPACK_ERROR_invalid_matrix:
    case UMFPACK_ERROR_argument_missing:
      return INCONSISTENT;
    default:
      return INTERNAL;
  }
}

int analyse(Factors& f, int* iparm) {
  f.free_analysis();
  if (f.uses_cholmod()) {
    if (!f.common_started) {
      cholmod_start(&f.common);
      f.common_started = true;
    }
    f.common.print = 0;
    // Always L L^T: a simplicial L D L^T would pass an indefinite matrix as positive definite.
    f.common.supernodal = CHOLMOD_SUPERNODAL;
    cholmod_sparse A = f.view();
    f.L = cholmod_analyze(&A, &f.common);
    if (f.L == nullptr) return f.common.status == CHOLMOD_OUT_OF_MEMORY ? NO_MEMORY : REORDERING;
  } else {
    f.control[UMFPACK_STRATEGY] = f.mtype == -2 ? UMFPACK_STRATEGY_SYMMETRIC : UMFPACK_STRATEGY_AUTO;
    const int s =
        umfpack_di_symbolic(f.n, f.n, f.p.data(), f.i.data(), f.x.data(), &f.symbolic, f.control, f.info);
    if (s != UMFPACK_OK) return s == UMFPACK_ERROR_out_of_memory ? NO_MEMORY : umfpack_code(s);
  }
  (void)iparm;
  f.analysed = true;
  return OK;
}

// The equation (1-based) of the first pivot of a UMFPACK factorisation whose magnitude
// is at most `relative` times the largest pivot's (exactly zero for relative 0); 0 when
// none is.
int umfpack_small_pivot_equation(Factors& f, double relative) {
  const size_t n = static_cast<size_t>(f.n);
  std::vector<int> P(n), Q(n);
  std::vector<double> D(n);
  int recip = 0;
  if (umfpack_di_get_numeric(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, P.data(), Q.data(), D.data(),
                             &recip, nullptr, f.numeric) != UMFPACK_OK)
    return 0;
  double largest = 0.0;
  for (double d : D) largest = std::max(largest, std::fabs(d));
  const double threshold = relative * largest;
  for (size_t k = 0; k < n; ++k)
    if (std::fabs(D[k]) <= threshold) return Q[k] + 1;
  return 0;
}

int factorise(Factors& f, int* iparm) {
  f.free_factors();
  iparm[29] = 0;
  if (f.uses_cholmod()) {
    cholmod_sparse A = f.view();
    cholmod_factorize(&A, f.L, &f.common);
    const int code = cholmod_code(f.common);
    if (code == ZERO_PIVOT || (code == OK && f.L->minor < f.L->n)) {
      const size_t k = f.L->minor < f.L->n ? f.L->minor : 0;
      const int* perm = static_cast<const int*>(f.L->Perm);
      iparm[29] = (perm != nullptr ? perm[k] : static_cast<int>(k)) + 1;
      return ZERO_PIVOT;
    }
    if (code != OK) return code;
    if (iparm[17] < 0) iparm[17] = static_cast<int>(std::min(f.common.lnz, 2147483647.0));
    iparm[14] = static_cast<int>(f.common.memory_usage / 1000);
    iparm[15] = static_cast<int>(f.common.memory_inuse / 1000);
  } else {
    const int s = umfpack_di_numeric(f.p.data(), f.i.data(), f.x.data(), f.symbolic, &f.numeric, f.control, f.info);
    if (s == UMFPACK_WARNING_singular_matrix) {
      iparm[29] = umfpack_small_pivot_equation(f, 0.0);
      return ZERO_PIVOT;
    }
    if (s != UMFPACK_OK) return umfpack_code(s);
    // A pivot below 10^-iparm(10) of the largest one (of the row-scaled matrix) is one
    // that the vendor solver would perturb: the matrix is singular to that accuracy.
    if (iparm[9] > 0) {
      const int k = umfpack_small_pivot_equation(f, std::pow(10.0, -iparm[9]));
      if (k > 0) {
        iparm[29] = k;
        return ZERO_PIVOT;
      }
    }
    const double unit = f.info[UMFPACK_SIZE_OF_UNIT];
    if (iparm[17] < 0)
      iparm[17] = static_cast<int>(std::min(f.info[UMFPACK_LNZ] + f.info[UMFPACK_UNZ], 2147483647.0));
    iparm[14] = static_cast<int>(f.info[UMFPACK_PEAK_MEMORY] * unit / 1000);
    iparm[15] = static_cast<int>(f.info[UMFPACK_NUMERIC_SIZE] * unit / 1000);
  }
  f.factorised = true;
  return OK;
}

double max_abs(const std::vector<double>& v) {
  double m = 0.0;
  for (double e : v) m = std::max(m, std::fabs(e));
  return m;
}

// One right-hand side b into x. CHOLMOD solutions are refined with residuals of the
// stored matrix while they shrink, at most `steps` times.
int solve_one(Factors& f, const double* b, double* x, int steps, int& taken) {
  const size_t n = static_cast<size_t>(f.n);
  if (f.uses_cholmod()) {
    cholmod_dense B;
    std::memset(&B, 0, sizeof B);
    B.nrow = B.d = n;
    B.ncol = 1;
    B.nzmax = n;
    B.xtype = CHOLMOD_REAL;
    B.dtype = CHOLMOD_DOUBLE;
    std::vector<double> rhs(b, b + n);
    B.x = rhs.data();
    cholmod_dense* X = cholmod_solve(CHOLMOD_A, f.L, &B, &f.common);
    if (X == nullptr) return cholmod_code(f.common) != OK ? cholmod_code(f.common) : INTERNAL;
    std::vector<double> sol(static_cast<double*>(X->x), static_cast<double*>(X->x) + n);
    cholmod_free_dense(&X, &f.common);
    cholmod_sparse A = f.view();
    double previous = -1.0;
    for (int s = 0; s < steps; ++s) {
      std::vector<double> r(rhs);
      cholmod_dense S = B, R = B;
      S.x = sol.data();
      R.x = r.data();
      double minus_one[2] = {-1.0, 0.0}, one[2] = {1.0, 0.0};
      cholmod_sdmult(&A, 0, minus_one, one, &S, &R, &f.common);
      const double norm = max_abs(r);
      if (norm == 0.0 || (previous >= 0.0 && norm >= previous)) break;
      previous = norm;
      cholmod_dense* D = cholmod_solve(CHOLMOD_A, f.L, &R, &f.common);
      if (D == nullptr) break;
      const double* d = static_cast<const double*>(D->x);
      std::vector<double> trial(sol);
      for (size_t k = 0; k < n; ++k) trial[k] += d[k];
      cholmod_free_dense(&D, &f.common);
      sol.swap(trial);
      ++taken;
    }
    std::copy(sol.begin(), sol.end(), x);
    return OK;
  }
  f.control[UMFPACK_IRSTEP] = std::max(steps, 0);
  // Rows of A are the stored columns: A^T is factorised, A x = b is its transposed solve.
  const int sys = symmetric_type(f.mtype) ? UMFPACK_A : UMFPACK_At;
  const int s = umfpack_di_solve(sys, f.p.data(), f.i.data(), f.x.data(), x, b, f.numeric, f.control, f.info);
  if (s != UMFPACK_OK && s != UMFPACK_WARNING_singular_matrix) return umfpack_code(s);
  taken += static_cast<int>(f.info[UMFPACK_IR_TAKEN] > 0 ? f.info[UMFPACK_IR_TAKEN] : 0);
  return OK;
}

int solve(Factors& f, int nrhs, int* iparm, double* b, double* x) {
  if (!f.factorised) return INCONSISTENT;
  if (b == nullptr || (x == nullptr && iparm[5] == 0)) return INCONSISTENT;
  const size_t n = static_cast<size_t>(f.n);
  std::vector<double> out(n);
  int taken = 0;
  for (int k = 0; k < nrhs; ++k) {
    double* bk = b + static_cast<size_t>(k) * n;
    const int code = solve_one(f, bk, out.data(), iparm[7], taken);
    if (code != OK) return code;
    std::copy(out.begin(), out.end(), iparm[5] != 0 ? bk : x + static_cast<size_t>(k) * n);
  }
  iparm[6] = taken;
  return OK;
}

int run(void* pt[64], int mtype, int phase, int n, const double* a, const int* ia, const int* ja, int nrhs,
        int* iparm, double* b, double* x) {
  Factors* f = static_cast<Factors*>(pt[0]);
  if (phase <= 0) {
    delete f;
    for (int k = 0; k < 64; ++k) pt[k] = nullptr;
    return OK;
  }
  const bool analysis = phase == 11 || phase == 12 || phase == 13;
  const bool factorisation = phase == 12 || phase == 13 || phase == 22 || phase == 23;
  const bool solution = phase == 13 || phase == 23 || phase == 33;
  if (!analysis && !factorisation && !solution) return INCONSISTENT;
  if (mtype != 2 && mtype != -2 && mtype != 1 && mtype != 11) return INCONSISTENT;
  if (n <= 0 || (solution && nrhs < 1)) return INCONSISTENT;
  const int base = iparm[34] != 0 ? 0 : 1;
  if ((analysis || factorisation) &&
      (a == nullptr || ia == nullptr || ja == nullptr || !consistent(n, ia, ja, base, symmetric_type(mtype))))
    return INCONSISTENT;
  if (analysis) {
    if (f == nullptr) {
      f = new Factors;
      pt[0] = f;
    }
    f->mtype = mtype;
    f->n = n;
    load(*f, n, a, ia, ja, base, false);
    if (const int code = analyse(*f, iparm); code != OK) return code;
  } else {
    if (f == nullptr || !f->analysed || f->n != n || f->mtype != mtype) return INCONSISTENT;
    if (factorisation) {
      // New values on the analysed structure.
      const std::vector<int> p = f->p, i = f->i;
      load(*f, n, a, ia, ja, base, false);
      if (p != f->p || i != f->i) return INCONSISTENT;
    }
  }
  if (factorisation)
    if (const int code = factorise(*f, iparm); code != OK) return code;
  if (solution) return solve(*f, nrhs, iparm, b, x);
  return OK;
}

}  // namespace

void pardiso(void* pt[64], const int* maxfct, const int* mnum, const int* mtype, const int* phase, const int* n,
             const double* a, const int* ia, const int* ja, int*, const int* nrhs, int* iparm, const int*,
             double* b, double* x, int* error) {
  if (error == nullptr) return;
  if (pt == nullptr || maxfct == nullptr || mnum == nullptr || mtype == nullptr || phase == nullptr ||
      n == nullptr || iparm == nullptr || *maxfct != 1 || *mnum != 1) {
    *error = INCONSISTENT;
    return;
  }
  try {
    const OneBlasThread one;
    *error = run(pt, *mtype, *phase, *n, a, ia, ja, nrhs != nullptr ? *nrhs : 1, iparm, b, x);
  } catch (const std::bad_alloc&) {
    *error = NO_MEMORY;
  }
}

}  // namespace zk::platform
