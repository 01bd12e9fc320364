// The front of the block-sparse direct solver: loading, allocation with the ordering,
// factorisation with its report, and the solution with padding positions.
#include "DirectSolver/DSSolver.h"

#include <algorithm>
#include <cstdio>

DSSolver::DSSolver(MathTracer* t) {
  set_tracer(t);
  tracer->new_line();
  tracer->print_line("Block-sparse direct solver");
  tracer->print_line("(L D L^T, L L^T and L U by block rows)");
}

DSSolver::~DSSolver() { release(); }

void DSSolver::release() {
  factor.reset();
  work.clear();
}

int DSSolver::initialize(int, int type, int storage) {
  release();
  tracer->new_line();
  tracer->print_line("Sparse Direct initialized!");
  solver_type = type;
  storage_type = storage;
  return 1;
}

int DSSolver::load_matrix(const SparseColumnMtx& m, int bs) {
  release();
  block_size = bs;
  neq = static_cast<int>(m.n);
  // The front keeps its own copy of the structure.
  const long nnz = m.nonzero_count();
  matrix_starts.assign(m.col_ptr, m.col_ptr + m.n + 1);
  for (int& v : matrix_starts) v -= m.col_base + m.col_ptr[0] - m.col_base;
  matrix_rows.resize(static_cast<size_t>(nnz));
  for (long p = 0; p < nnz; ++p) matrix_rows[static_cast<size_t>(p)] = m.row_index[(m.col_ptr[0] - m.col_base) + p] - m.row_base;
  matrix = SparseColumnMtx{m.n, nullptr, matrix_rows.data(), matrix_starts.data(), 0, 0};
  char line[128];
  tracer->print_line("Loading sparse matrix");
  std::snprintf(line, sizeof line, " number of equations : %ld ", static_cast<long>(neq));
  tracer->print_line(line);
  std::snprintf(line, sizeof line, " number of nonzeros  : %ld nonzeros", nnz);
  tracer->print_line(line);
  return 1;
}

int DSSolver::allocate() {
  if (neq == 0 || matrix.col_ptr == nullptr) {
    tracer->print_line("Can't factorize empty matrix!");
    return 0;
  }
  if (storage_type != 0 || solver_type < 0 || solver_type > 2) {
    tracer->print_line("\nUnknown solver type.");
    return 0;
  }
  const long d = matrix.nonzero_count();
  tracer->start_clock();
  std::unique_ptr<Ordering> ordering = make_block_ordering(matrix, block_size, *tracer);
  long entries = 0;
  for (const std::vector<int>& row : ordering->structure) entries += static_cast<long>(row.size());
  block_rows = static_cast<int>(ordering->order.size());
  tracer->print_line(tracer->elapsed_text());
  tracer->print_line("Allocating block sparse matrix");
  factor = std::make_unique<SparseGridMtx>(matrix, block_size, std::move(ordering), tracer, solver_type);
  factor->print_statistics(block_rows + entries, d);
  work.assign(static_cast<size_t>(block_size) * static_cast<size_t>(block_rows), 0.0);
  return 1;
}

void DSSolver::clear_values() {
  if (factor == nullptr) {
    tracer->print_line("\nFirst allocate the matrix!");
    return;
  }
  factor->clear();
}

double* DSSolver::element_ptr(int i, int j) { return factor != nullptr ? factor->element_ptr(i, j) : nullptr; }

int DSSolver::factorize() {
  if (factor == nullptr) {
    tracer->print_line("\nThe matrix has to be loaded prior to the factorization.");
    return 0;
  }
  tracer->start_clock();
  zk_dss_zero_pivots = 0;
  static const char* const titles[] = {"\nNumerical LDL factorization : ", "\nNumerical LLT factorization : ",
                                       "\nNumerical LU factorization  : "};
  tracer->print_text(titles[solver_type]);
  factor->factorize();
  tracer->print_line(tracer->elapsed_text());
  const long p = zk_dss_zero_pivots;
  if (p > 0) {
    char line[128];
    std::snprintf(line, sizeof line, "\nWarning: %ld zero pivot", p);
    tracer->print_text(line);
    tracer->print_line(p == 1 ? " has been found during the factorization !!!"
                              : "s have been found during the factorization !!!");
  }
  return 1;
}

int DSSolver::solve(double* x, const double* b) {
  if (factor == nullptr) {
    if (x != b) std::copy(b, b + neq, x);
    return 0;
  }
  if (neq % block_size != 0) {
    // The padding positions carry unit diagonals.
    std::fill(work.begin(), work.end(), 0.0);
    std::copy(b, b + neq, work.begin());
    factor->solve(work.data(), work.data());
    std::copy(work.begin(), work.begin() + neq, x);
  } else {
    factor->solve(b, x);
  }
  return 1;
}
