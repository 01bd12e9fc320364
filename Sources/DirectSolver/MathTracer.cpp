// The plain tracer of the direct solver and its dense block kernels.
#include "DirectSolver/MathTracer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ZKExecutionTime/ZKExecutionTime.h"

// The DenseMatrixArithmetics constructor sets this back to 0, so building another kernel object
// discards the value left by earlier factorizations.
int zk_dss_zero_pivots = 0;

// ---- tracer ----

void MathTracer::print_text(const char* t) { std::fputs(t, stdout); }
void MathTracer::print_int(long v) {
  // The text buffer is shared with elapsed_since_text() and date_text(), so a pointer they
  // returned shows other characters after this call.
  std::snprintf(text, sizeof text, "%ld", v);
  print_text(text);
}
void MathTracer::print_real(double v) {
  std::snprintf(text, sizeof text, "%e", v);
  print_text(text);
}
void MathTracer::print_line(const char* t) {
  print_text(t);
  print_text("\n");
}
void MathTracer::new_line() { print_text("\n"); }
void MathTracer::start_task(int, const char*, int, int) {}
void MathTracer::progress(int, int) { print_text("."); }

void MathTracer::start_clock() {
  // elapsed_text() measures from the tick count stored here, so this has to run first. std::clock
  // counts processor time, while start_time holds calendar time.
  start_time = std::time(nullptr);
  start_clock_ticks = std::clock();
}

const char* MathTracer::elapsed_since_text(std::clock_t start) {
  const double seconds =
      ZKExecutionTime::ignore_time != 0 ? 0.0 : static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  std::snprintf(text, sizeof text, "%0.3f s", seconds);
  return text;
}

const char* MathTracer::elapsed_text() { return elapsed_since_text(start_clock_ticks); }

const char* MathTracer::date_text() {
  const std::time_t now = std::time(nullptr);
  char buffer[64] = {};
  if (ctime_r(&now, buffer) == nullptr) {
    text[0] = 0;
    return text;
  }
  std::snprintf(text, sizeof text, "%s", buffer);
  return text;
}

// ---- dense block kernels ----

DenseMatrixArithmetics::DenseMatrixArithmetics(int n) : size(n), area(n * n) { zk_dss_zero_pivots = 0; }

namespace {

// C -= A^T B for a block size known at compile time: the same sums, unrolled.
template <int n>
void subtract_block_product_n(double* C, const double* A, const double* B) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += A[k + j * n] * B[k + i * n];
      C[j + i * n] -= s;
    }
}

}  // namespace

// Blocks are stored by columns, entry (r, c) at r + c * n. Entry (j, i) of C loses the dot product
// of column j of A and column i of B. C is written while A and B are still being read, so it must
// not overlap them.
void DenseMatrixArithmetics::subtract_block_product(double* C, const double* A, const double* B) const {
  switch (size) {
    case 1: return subtract_block_product_n<1>(C, A, B);
    case 2: return subtract_block_product_n<2>(C, A, B);
    case 3: return subtract_block_product_n<3>(C, A, B);
    case 4: return subtract_block_product_n<4>(C, A, B);
    case 5: return subtract_block_product_n<5>(C, A, B);
    case 6: return subtract_block_product_n<6>(C, A, B);
    default: break;
  }
  const int n = size;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += A[k + j * n] * B[k + i * n];
      C[j + i * n] -= s;
    }
}

// Works on the upper triangle only and leaves the unit factor above the diagonal and the
// reciprocal pivots on it. With n = 2 and the matrix 4 2; 2 5, the pivots are 4 and 5 - 2 * 0.25 *
// 2 = 4, so both diagonal entries become 0.25 and the entry above becomes 0.5.
void DenseMatrixArithmetics::ldl_factorize(double* D) const {
  const int n = size;
  for (int i = 0; i < n; ++i) {
    for (int j = 1; j < i; ++j) {
      double s = 0.0;
      for (int k = 0; k < j; ++k) s += D[k + i * n] * D[k + j * n];
      D[j + i * n] -= s;
    }
    for (int k = 0; k < i; ++k) {
      // Column i stays unscaled until here because the sums above need the unscaled entries of
      // column i against the scaled ones of column j.
      const double w = D[k + i * n];
      D[k + i * n] = w * D[k + k * n];
      D[i + i * n] -= w * D[k + k * n] * w;
    }
    double d = D[i + i * n];
    // The test is on magnitude, so negative pivots are accepted, unlike in cholesky().
    if (std::fabs(d) <= tracer->pivot_threshold || zero_against_scale(d, i)) {
      if (tracer->pivot_replacement == 0.0) {
        tracer->pivot_index = tracer->factored_equations + i;
        // When zero_pivot() returns false the block is left half done: columns from i on hold no
        // finished factor.
        if (!tracer->zero_pivot()) return;
      }
      note_replaced(d, i);
      d = tracer->pivot_replacement;
    }
    D[i + i * n] = 1.0 / d;
  }
}

// The entries of x before start must be zero, since the forward sweep and the scaling skip them.
// The backward sweep still covers them because later unknowns feed into them.
void DenseMatrixArithmetics::ldl_solve(const double* D, double* x, int start) const {
  const int n = size;
  for (int j = start; j < n - 1; ++j)
    for (int k = j + 1; k < n; ++k) x[k] -= x[j] * D[j + k * n];
  for (int k = start; k < n; ++k) x[k] *= D[k + k * n];
  for (int i = n - 1; i >= 1; --i)
    for (int j = 0; j < i; ++j) x[j] -= x[i] * D[j + i * n];
}

// Reads the upper triangle and writes the factor below the diagonal, with its diagonal in row 0:
// L(i, i) sits at A[0 + i * n]. That slot is free by then, as step i = 0 has already read it. For
// 4 2; 2 5 this gives A[0] = 2, A[1] = 1 and A[2] = sqrt(5 - 1) = 2, while A[3] keeps 5.
void DenseMatrixArithmetics::cholesky(double* A) const {
  const int n = size;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double x = A[i + j * n];
      for (int k = 0; k < i; ++k) x -= A[j + k * n] * A[i + k * n];
      if (j > i) {
        A[j + i * n] = x / A[0 + i * n];
      } else if (x > 0.0 && !zero_against_scale(x, i)) {
        A[0 + i * n] = std::sqrt(x);
      } else {
        own_tracer.print_text("Matrix is not positive definite.");
        A[0 + i * n] = 1.0;
        note_replaced(x, i);
      }
    }
}

void DenseMatrixArithmetics::forward_cholesky(const double* L, double* x) const {
  const int n = size;
  for (int i = 0; i < n; ++i) {
    double s = x[i];
    for (int k = 0; k < i; ++k) s -= L[i + k * n] * x[k];
    x[i] = s / L[0 + i * n];
  }
}

void DenseMatrixArithmetics::backward_cholesky(const double* L, double* x) const {
  const int n = size;
  for (int c = n - 1; c >= 0; --c) {
    double s = x[c];
    for (int k = c + 1; k < n; ++k) s -= L[k + c * n] * x[k];
    x[c] = s / L[0 + c * n];
  }
}

void DenseMatrixArithmetics::forward_cholesky_columns(const double* L, double* B) const {
  for (int c = 0; c < size; ++c) forward_cholesky(L, B + c * size);
}

// Builds the factors column by column without row exchanges: a unit lower factor below the
// diagonal, the upper factor above it and reciprocal pivots on it. Column j needs all columns
// before it finished.
void DenseMatrixArithmetics::lu_factorize(double* A) const {
  const int n = size;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < j; ++k) {
      double s = 0.0;
      for (int c = 0; c < k; ++c) s += A[k + c * n] * A[c + j * n];
      A[k + j * n] -= s;
    }
    for (int k = j; k < n; ++k) {
      double s = 0.0;
      for (int c = 0; c < j; ++c) s += A[k + c * n] * A[c + j * n];
      A[k + j * n] -= s;
    }
    const double p = A[j + j * n];
    if (p != 0.0 && !zero_against_scale(p, j)) {
      A[j + j * n] = 1.0 / p;
    } else {
      A[j + j * n] = 1e-10;
      note_replaced(p, j);
    }
    for (int k = j + 1; k < n; ++k) A[k + j * n] *= A[j + j * n];
  }
}

void DenseMatrixArithmetics::lu_solve(const double* D, double* x) const {
  const int n = size;
  // Leading zeros of x stay zero in the forward sweep, so it starts at the first nonzero entry; an
  // all-zero x passes through unchanged.
  int f = 0;
  while (f < n && x[f] == 0.0) ++f;
  for (int j = f + 1; j < n; ++j) {
    double s = 0.0;
    for (int k = f; k < j; ++k) s += D[j + k * n] * x[k];
    x[j] -= s;
  }
  for (int l = n - 1; l >= 0; --l) {
    double s = x[l];
    for (int m = l + 1; m < n; ++m) s -= D[l + m * n] * x[m];
    x[l] = s * D[l + l * n];
  }
}

// Solves with the transpose by taking the factors in reverse roles: first the transposed upper
// factor, using the reciprocal pivots, then the transposed unit lower factor, which needs no
// scaling.
void DenseMatrixArithmetics::lu_solve_transposed_columns(const double* D, double* B) const {
  const int n = size;
  for (int c = 0; c < n; ++c) {
    double* b = B + c * n;
    for (int j = 0; j < n; ++j) {
      double s = b[j];
      for (int k = 0; k < j; ++k) s -= D[k + j * n] * b[k];
      b[j] = s * D[j + j * n];
    }
    for (int r = n - 2; r >= 0; --r) {
      double s = 0.0;
      for (int k = r + 1; k < n; ++k) s += D[k + r * n] * b[k];
      b[r] -= s;
    }
  }
}

void DenseMatrixArithmetics::factorize_diagonal(double* D) const {
  if (mode == 1)
    cholesky(D);
  else
    ldl_factorize(D);
}

// mode must be the same as when factorize_diagonal() ran, because the two factorizations use
// different triangles and keep their diagonals in different places.
void DenseMatrixArithmetics::solve_factored(const double* D, double* x) const {
  if (mode == 1) {
    forward_cholesky(D, x);
    backward_cholesky(D, x);
  } else {
    ldl_solve(D, x, 0);
  }
}

void DenseMatrixArithmetics::solve_factored_columns(const double* D, double* B) const {
  for (int c = 0; c < size; ++c) solve_factored(D, B + c * size);
}
