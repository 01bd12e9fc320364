// The direct solver's text, progress and timing channel, and the dense block kernels
// of its factorisations (blocks of n x n doubles, column-major, (r, c) at r + c n).
#pragma once

#include <ctime>
#include <vector>

// Pivots replaced by the kernels since the last reset (process-wide: one
// factorisation runs at a time).
extern int zk_dss_zero_pivots;

// A reduced pivot is zero when it is this small against the scale of its row (the
// largest magnitude of the row before the factorisation): what is left of a row that
// depends on the rows before it is rounding of that size.
inline constexpr double kZeroPivotTolerance = 1e-12;
inline bool zk_zero_against_scale(double pivot, double scale) {
  return (pivot < 0.0 ? -pivot : pivot) <= kZeroPivotTolerance * scale;
}

class MathTracer {
 public:
  virtual ~MathTracer() = default;
  virtual void print_text(const char* text);
  virtual void print_int(long v);
  virtual void print_real(double v);
  virtual void print_line(const char* text);
  virtual void new_line();
  virtual void start_task(int task, const char* text, int total, int flag);
  virtual void progress(int task, int value);
  virtual bool zero_pivot() { return true; }

  void start_clock();
  // "%0.3f s" of the processor time since start_clock (or since `start`).
  const char* elapsed_text();
  const char* elapsed_since_text(std::clock_t start);
  const char* date_text();

  double pivot_threshold = 0.0;
  double pivot_replacement = 1.0;
  int stop_request = 0;
  int factored_equations = 0;
  int pivot_index = 0;

 protected:
  char text[128] = {};
  std::time_t start_time = 0;
  std::clock_t start_clock_ticks = 0;
};

class DenseMatrixArithmetics {
 public:
  explicit DenseMatrixArithmetics(int n);
  virtual ~DenseMatrixArithmetics() = default;

  // C -= A^T B.
  void subtract_block_product(double* C, const double* A, const double* B) const;
  // Mode 0 (L D L^T): the upper triangle becomes the unit factor, the diagonal the
  // reciprocal pivots. Pivots at or below the tracer's threshold are replaced.
  void ldl_factorize(double* D) const;
  void ldl_solve(const double* D, double* x, int start) const;
  // Mode 1 (Cholesky): the factor in the strict lower triangle, its diagonal in row 0.
  void cholesky(double* A) const;
  void forward_cholesky(const double* L, double* x) const;
  void backward_cholesky(const double* L, double* x) const;
  void forward_cholesky_columns(const double* L, double* B) const;
  // In-place L U without pivoting: unit lower factor below, upper factor above, the
  // reciprocal pivots on the diagonal (an exactly zero pivot gets 1e-10); the solution
  // with it, and the solution of every column of B with its transpose.
  void lu_factorize(double* A) const;
  void lu_solve(const double* D, double* x) const;
  void lu_solve_transposed_columns(const double* D, double* B) const;
  // D by its mode, and the solution of every column of B with it.
  void factorize_diagonal(double* D) const;
  void solve_factored(const double* D, double* x) const;
  void solve_factored_columns(const double* D, double* B) const;

  int size;
  int area;
  int mode = 0;
  mutable MathTracer own_tracer;
  MathTracer* tracer = &own_tracer;
  // The block being factorised: the scale of each of its positions' rows, and where the
  // pivot the reduction left is noted when it is replaced; null: the tracer's threshold
  // alone, nothing noted.
  const double* scales = nullptr;
  double* replaced = nullptr;

 private:
  bool zero_against_scale(double pivot, int i) const {
    return scales != nullptr && zk_zero_against_scale(pivot, scales[i]);
  }
  void note_replaced(double pivot, int i) const {
    ++zk_dss_zero_pivots;
    if (replaced != nullptr) replaced[i] = pivot;
  }
};
