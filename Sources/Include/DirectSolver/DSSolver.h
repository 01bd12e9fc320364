// The block-sparse direct solver: the compressed-column descriptor of a matrix, the
// fill-reducing block ordering with the factor structure, the block matrices that hold
// values and factor (L D L^T and L L^T by block rows, left-looking), and the front that
// loads, allocates, factorises and solves. Classes are 0-based; blocks are bs x bs,
// column-major.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DirectSolver/MathTracer.h"

// Compressed columns: column j holds row_index[col_ptr[j] - col_base ...
// col_ptr[j+1] - col_base) minus row_base; values may be absent (structure only).
struct SparseColumnMtx {
  uint32_t n = 0;
  const double* values = nullptr;
  const int* row_index = nullptr;
  const int* col_ptr = nullptr;
  int col_base = 0;
  int row_base = 0;
  long nonzero_count() const { return n == 0 || col_ptr == nullptr ? 0 : col_ptr[n] - col_ptr[0]; }
};

// A block permutation: positions[old] = new, order[new] = old, and the factor
// structure: structure[i] lists ascending the block columns J < i of block row i.
struct Ordering {
  std::vector<int> positions, order;
  std::vector<std::vector<int>> structure;
};

// The block graph of a descriptor (bs consecutive equations per block) and its
// approximate-minimum-degree ordering with the symbolic factorisation.
std::unique_ptr<Ordering> make_block_ordering(const SparseColumnMtx& m, int bs, MathTracer& tracer);

// Block L D L^T (mode 0) or L L^T (mode 1) of a symmetric matrix, or block L U (mode 2)
// of a structurally symmetric one. A block row i keeps its diagonal block and the upper
// blocks A(J, i) of the columns J of its structure; the L U form also keeps the lower
// blocks A(i, J), transposed.
class SparseGridMtx {
 public:
  SparseGridMtx(const SparseColumnMtx& m, int bs, std::unique_ptr<Ordering> ordering, MathTracer* tracer,
                int mode);
  int dimension() const { return block_rows * block_size; }
  long nonzero_count() const { return static_cast<long>(values.size()); }
  long block_multiplications() const { return block_mults; }
  // The cell of (i, j), 0-based equations (symmetric forms: (i, j) and (j, i) share
  // one); null when the pair is outside the structure.
  double* element_ptr(int i, int j);
  void clear();
  void factorize();
  void factorize_lu();
  // x := A^-1 b, vectors over equations (padding positions included); b and x may be one.
  void solve(const double* b, double* x);
  void print_statistics(long blocks, long source_nonzeros);
  int get_block_rows() const { return block_rows; }
  int get_equations() const { return equations; }

 private:
  double* diagonal_block(int i) { return values.data() + static_cast<size_t>(i) * area; }
  int block_size, area, block_rows, equations;
  std::unique_ptr<Ordering> ordering;
  std::vector<size_t> offsets;  // first off-diagonal block of each row
  std::vector<double> values;
  std::vector<double> lower_values;  // L U: the lower blocks at the offsets of the upper ones
  DenseMatrixArithmetics arithmetics;
  MathTracer* tracer;
  long block_mults = 0;
  long block_count = 0;
};

// The front: solver types 0 (L D L^T), 1 (L L^T) and 2 (L U) of the block-sparse storage.
class DSSolver {
 public:
  explicit DSSolver(MathTracer* tracer = nullptr);
  ~DSSolver();
  int initialize(int flag, int solver_type, int storage_type);
  int load_matrix(const SparseColumnMtx& m, int block_size);
  int allocate();
  int factorize();
  int solve(double* x, const double* b);
  void clear_values();
  double* element_ptr(int i, int j);
  void release();
  void set_tracer(MathTracer* t) { tracer = t != nullptr ? t : &own_tracer; }
  MathTracer* get_tracer() { return tracer; }
  int get_block_rows() const { return block_rows; }
  int get_neq() const { return neq; }
  int get_solver_type() const { return solver_type; }
  bool has_block_matrix() const { return factor != nullptr; }

 private:
  MathTracer own_tracer;
  MathTracer* tracer = &own_tracer;
  SparseColumnMtx matrix;
  std::vector<int> matrix_rows, matrix_starts;
  std::unique_ptr<SparseGridMtx> factor;
  int solver_type = 0, storage_type = 0;
  std::vector<double> work;
  int block_size = 3, block_rows = 0, neq = 0;
};
