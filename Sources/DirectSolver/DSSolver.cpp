// The block-sparse direct solver: block ordering and factor structure, the block
// matrix's assembly cells, factorisation and solution, and the front.
#include "DirectSolver/DSSolver.h"

#include <suitesparse/amd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- ordering and factor structure ----

std::unique_ptr<Ordering> make_block_ordering(const SparseColumnMtx& m, int bs, MathTracer& tracer) {
  const int n = static_cast<int>(m.n);
  const int nb = (n + bs - 1) / bs;
  auto ordering = std::make_unique<Ordering>();
  // The block graph without its diagonal, both triangles.
  std::vector<std::vector<int>> adjacency(static_cast<size_t>(nb));
  for (int j = 0; j < n; ++j)
    for (int p = m.col_ptr[j] - m.col_base; p < m.col_ptr[j + 1] - m.col_base; ++p) {
      const int i = m.row_index[p] - m.row_base;
      const int bi = i / bs, bj = j / bs;
      if (bi == bj || i < 0 || i >= n) continue;
      adjacency[static_cast<size_t>(bi)].push_back(bj);
      adjacency[static_cast<size_t>(bj)].push_back(bi);
    }
  std::vector<int> Ap(1, 0), Ai;
  for (std::vector<int>& row : adjacency) {
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
    Ai.insert(Ai.end(), row.begin(), row.end());
    Ap.push_back(static_cast<int>(Ai.size()));
  }
  tracer.print_line("Approximate minimum degree ordering");
  tracer.print_text("Symbolic QG factorization   : ");
  ordering->order.assign(static_cast<size_t>(nb), 0);
  if (nb > 0) {
    double control[AMD_CONTROL], info[AMD_INFO];
    amd_defaults(control);
    if (amd_order(nb, Ap.data(), Ai.empty() ? nullptr : Ai.data(), ordering->order.data(), control, info) < 0)
      for (int k = 0; k < nb; ++k) ordering->order[static_cast<size_t>(k)] = k;
  }
  ordering->positions.assign(static_cast<size_t>(nb), 0);
  for (int k = 0; k < nb; ++k) ordering->positions[static_cast<size_t>(ordering->order[static_cast<size_t>(k)])] = k;

  // Elimination tree of the permuted graph, then each block row's pattern: the nodes
  // reached from its lower neighbours up the tree.
  std::vector<int> parent(static_cast<size_t>(nb), -1), ancestor(static_cast<size_t>(nb), -1),
      mark(static_cast<size_t>(nb), -1);
  std::vector<std::vector<int>> lower(static_cast<size_t>(nb));
  for (int old = 0; old < nb; ++old) {
    const int i = ordering->positions[static_cast<size_t>(old)];
    for (int nbh : adjacency[static_cast<size_t>(old)]) {
      const int k = ordering->positions[static_cast<size_t>(nbh)];
      if (k < i) lower[static_cast<size_t>(i)].push_back(k);
    }
  }
  for (int i = 0; i < nb; ++i)
    for (int k : lower[static_cast<size_t>(i)]) {
      int r = k;
      while (ancestor[static_cast<size_t>(r)] != -1 && ancestor[static_cast<size_t>(r)] != i) {
        const int next = ancestor[static_cast<size_t>(r)];
        ancestor[static_cast<size_t>(r)] = i;
        r = next;
      }
      if (ancestor[static_cast<size_t>(r)] == -1) {
        ancestor[static_cast<size_t>(r)] = i;
        parent[static_cast<size_t>(r)] = i;
      }
    }
  ordering->structure.assign(static_cast<size_t>(nb), {});
  for (int i = 0; i < nb; ++i) {
    std::vector<int>& row = ordering->structure[static_cast<size_t>(i)];
    mark[static_cast<size_t>(i)] = i;
    for (int k : lower[static_cast<size_t>(i)])
      for (int r = k; r != -1 && mark[static_cast<size_t>(r)] != i; r = parent[static_cast<size_t>(r)]) {
        row.push_back(r);
        mark[static_cast<size_t>(r)] = i;
      }
    std::sort(row.begin(), row.end());
  }
  return ordering;
}

// ---- block matrix ----

SparseGridMtx::SparseGridMtx(const SparseColumnMtx& m, int bs, std::unique_ptr<Ordering> order, MathTracer* t,
                             int mode)
    : block_size(bs),
      area(bs * bs),
      block_rows(static_cast<int>(order->order.size())),
      equations(static_cast<int>(m.n)),
      ordering(std::move(order)),
      arithmetics(bs),
      tracer(t) {
  arithmetics.mode = mode;
  arithmetics.tracer = tracer;
  size_t stored = static_cast<size_t>(block_rows) * static_cast<size_t>(area);
  offsets.resize(static_cast<size_t>(block_rows) + 1);
  block_count = block_rows;
  for (int i = 0; i < block_rows; ++i) {
    offsets[static_cast<size_t>(i)] = stored;
    stored += ordering->structure[static_cast<size_t>(i)].size() * static_cast<size_t>(area);
    block_count += static_cast<long>(ordering->structure[static_cast<size_t>(i)].size());
  }
  offsets[static_cast<size_t>(block_rows)] = stored;
  values.assign(std::max<size_t>(stored, 1), 0.0);
  if (mode == 2) lower_values.assign(values.size(), 0.0);
}

double* SparseGridMtx::element_ptr(int i, int j) {
  if (i < 0 || j < 0 || i >= dimension() || j >= dimension()) return nullptr;
  const int bs = block_size;
  int bi = ordering->positions[static_cast<size_t>(i / bs)], bj = ordering->positions[static_cast<size_t>(j / bs)];
  int ri = i % bs, rj = j % bs;
  if (arithmetics.mode == 2) {
    if (bi == bj) return diagonal_block(bi) + ri + rj * bs;
    // Upper block (row block < column block) as it stands, lower block transposed.
    const bool upper = bi < bj;
    const int row = upper ? bj : bi, column = upper ? bi : bj;
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(row)];
    const auto at = std::lower_bound(columns.begin(), columns.end(), column);
    if (at == columns.end() || *at != column) return nullptr;
    const size_t block = offsets[static_cast<size_t>(row)] + static_cast<size_t>(at - columns.begin()) * area;
    return upper ? values.data() + block + ri + static_cast<size_t>(rj) * bs
                 : lower_values.data() + block + rj + static_cast<size_t>(ri) * bs;
  }
  if (bi == bj) return diagonal_block(bi) + std::min(ri, rj) + std::max(ri, rj) * bs;
  // The block of row max(bi, bj) for column min(bi, bj): (row of the column block, column of the row block).
  if (bi > bj) {
    std::swap(bi, bj);
    std::swap(ri, rj);
  }
  const std::vector<int>& columns = ordering->structure[static_cast<size_t>(bj)];
  const auto at = std::lower_bound(columns.begin(), columns.end(), bi);
  if (at == columns.end() || *at != bi) return nullptr;
  return values.data() + offsets[static_cast<size_t>(bj)] + static_cast<size_t>(at - columns.begin()) * area + ri +
         static_cast<size_t>(rj) * bs;
}

void SparseGridMtx::clear() {
  std::fill(values.begin(), values.end(), 0.0);
  std::fill(lower_values.begin(), lower_values.end(), 0.0);
  // Positions without an equation keep a unit diagonal and factorise as identity.
  for (int i = 0; i < block_rows; ++i)
    for (int r = 0; r < block_size; ++r) diagonal_block(i)[r + r * block_size] = 1.0;
  for (int e = 0; e < equations; ++e) *element_ptr(e, e) = 0.0;
}

void SparseGridMtx::factorize_lu() {
  std::vector<int> marker(static_cast<size_t>(block_rows) + 1, 0);
  zk_dss_zero_pivots = 0;
  block_mults = 0;
  tracer->factored_equations = 0;
  for (int i = 0; i < block_rows; ++i) {
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(i)];
    const int c = static_cast<int>(columns.size());
    double* U = values.data() + offsets[static_cast<size_t>(i)];
    double* L = lower_values.data() + offsets[static_cast<size_t>(i)];
    double* Di = diagonal_block(i);
    for (int k = c - 1; k >= 0; --k) marker[static_cast<size_t>(columns[static_cast<size_t>(k)])] = k + 1;
    for (int k = 0; k < c; ++k) {
      const int J = columns[static_cast<size_t>(k)];
      const std::vector<int>& above = ordering->structure[static_cast<size_t>(J)];
      const double* UJ = values.data() + offsets[static_cast<size_t>(J)];
      const double* LJ = lower_values.data() + offsets[static_cast<size_t>(J)];
      double* Uk = U + static_cast<size_t>(k) * area;
      double* Lk = L + static_cast<size_t>(k) * area;
      for (size_t l = above.size(); l-- > 0;) {
        const int at = marker[static_cast<size_t>(above[l])];
        if (at == 0) continue;
        arithmetics.subtract_block_product(Uk, LJ + l * area, U + static_cast<size_t>(at - 1) * area);
        arithmetics.subtract_block_product(Lk, UJ + l * area, L + static_cast<size_t>(at - 1) * area);
        block_mults += 2;
      }
      arithmetics.lu_solve_transposed_columns(diagonal_block(J), Lk);
    }
    for (int k = c - 1; k >= 0; --k) {
      marker[static_cast<size_t>(columns[static_cast<size_t>(k)])] = 0;
      arithmetics.subtract_block_product(Di, L + static_cast<size_t>(k) * area, U + static_cast<size_t>(k) * area);
      ++block_mults;
    }
    arithmetics.lu_factorize(Di);
    tracer->progress(0, i + 1);
    tracer->factored_equations += block_size;
    if (tracer->stop_request != 0) break;
  }
}

void SparseGridMtx::factorize() {
  if (arithmetics.mode == 2) {
    factorize_lu();
    return;
  }
  std::vector<double> scratch(static_cast<size_t>(area));
  std::vector<int> marker(static_cast<size_t>(block_rows) + 1, 0);
  zk_dss_zero_pivots = 0;
  block_mults = 0;
  tracer->factored_equations = 0;
  for (int i = 0; i < block_rows; ++i) {
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(i)];
    const int c = static_cast<int>(columns.size());
    double* X = values.data() + offsets[static_cast<size_t>(i)];
    double* Di = diagonal_block(i);
    for (int k = c - 1; k >= 0; --k) marker[static_cast<size_t>(columns[static_cast<size_t>(k)])] = k + 1;
    // X_k -= U(L, J_k)^T X_L over the columns L that rows J_k and i share.
    for (int k = 0; k < c; ++k) {
      const int J = columns[static_cast<size_t>(k)];
      const std::vector<int>& above = ordering->structure[static_cast<size_t>(J)];
      const double* UJ = values.data() + offsets[static_cast<size_t>(J)];
      double* Xk = X + static_cast<size_t>(k) * area;
      for (size_t l = above.size(); l-- > 0;) {
        const int at = marker[static_cast<size_t>(above[l])];
        if (at == 0) continue;
        arithmetics.subtract_block_product(Xk, UJ + l * area, X + static_cast<size_t>(at - 1) * area);
        ++block_mults;
      }
      if (arithmetics.mode == 1) arithmetics.forward_cholesky_columns(diagonal_block(J), Xk);
    }
    for (int k = c - 1; k >= 0; --k) {
      const int J = columns[static_cast<size_t>(k)];
      marker[static_cast<size_t>(J)] = 0;
      double* Xk = X + static_cast<size_t>(k) * area;
      if (arithmetics.mode == 1) {
        arithmetics.subtract_block_product(Di, Xk, Xk);
      } else {
        // D_i -= F^T D_J^-1 F with F the unscaled block, which becomes U(J, i).
        std::memcpy(scratch.data(), Xk, sizeof(double) * static_cast<size_t>(area));
        arithmetics.solve_factored_columns(diagonal_block(J), Xk);
        arithmetics.subtract_block_product(Di, scratch.data(), Xk);
      }
      ++block_mults;
    }
    arithmetics.factorize_diagonal(Di);
    tracer->progress(0, i + 1);
    tracer->factored_equations += block_size;
    if (tracer->stop_request != 0) break;
  }
}

void SparseGridMtx::solve(const double* b, double* x) {
  const int bs = block_size;
  std::vector<double> y(static_cast<size_t>(dimension()));
  for (int old = 0; old < block_rows; ++old)
    for (int l = 0; l < bs; ++l)
      y[static_cast<size_t>(ordering->positions[static_cast<size_t>(old)] * bs + l)] = b[old * bs + l];
  std::vector<double> t(static_cast<size_t>(bs));
  // Forward: U^T z = y (R^T z = y with the diagonal blocks' factors).
  for (int i = 0; i < block_rows; ++i) {
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(i)];
    double* yi = y.data() + static_cast<size_t>(i) * bs;
    // L U: the lower blocks L(i, J), kept transposed, read as U(J, i)^T is read.
    const double* X = (arithmetics.mode == 2 ? lower_values.data() : values.data()) + offsets[static_cast<size_t>(i)];
    for (size_t k = 0; k < columns.size(); ++k) {
      const double* U = X + k * area;
      const double* zJ = y.data() + static_cast<size_t>(columns[k]) * bs;
      for (int c = 0; c < bs; ++c) {
        double s = 0.0;
        for (int r = 0; r < bs; ++r) s += U[r + c * bs] * zJ[r];
        yi[c] -= s;
      }
    }
    if (arithmetics.mode == 1) arithmetics.forward_cholesky(diagonal_block(i), yi);
  }
  // L D L^T: z = D U x, then D's blocks.
  if (arithmetics.mode == 0)
    for (int i = 0; i < block_rows; ++i) arithmetics.ldl_solve(diagonal_block(i), y.data() + static_cast<size_t>(i) * bs, 0);
  // Backward: U x = w, block rows from the last.
  for (int i = block_rows - 1; i >= 0; --i) {
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(i)];
    double* xi = y.data() + static_cast<size_t>(i) * bs;
    if (arithmetics.mode == 1) arithmetics.backward_cholesky(diagonal_block(i), xi);
    if (arithmetics.mode == 2) arithmetics.lu_solve(diagonal_block(i), xi);
    const double* X = values.data() + offsets[static_cast<size_t>(i)];
    for (size_t k = 0; k < columns.size(); ++k) {
      const double* U = X + k * area;
      double* xJ = y.data() + static_cast<size_t>(columns[k]) * bs;
      for (int c = 0; c < bs; ++c)
        for (int r = 0; r < bs; ++r) xJ[r] -= U[r + c * bs] * xi[c];
    }
  }
  for (int old = 0; old < block_rows; ++old)
    for (int l = 0; l < bs; ++l)
      x[old * bs + l] = y[static_cast<size_t>(ordering->positions[static_cast<size_t>(old)] * bs + l)];
}

void SparseGridMtx::print_statistics(long blocks, long source_nonzeros) {
  char line[256];
  std::snprintf(line, sizeof line, " blocks size         : %dx%d", block_size, block_size);
  tracer->print_line(line);
  std::snprintf(line, sizeof line, " number of blocks    : %ld", block_count);
  tracer->print_line(line);
  std::snprintf(line, sizeof line, " number of nonzeros  : %ld", nonzero_count());
  tracer->print_line(line);
  const double waste = blocks > 0 ? (1.0 - static_cast<double>(source_nonzeros) / (static_cast<double>(area) * blocks)) * 100.0 : 0.0;
  std::snprintf(line, sizeof line, " allocation waste    : %.2f", waste);
  tracer->print_text(line);
  tracer->print_line("% ");
  const long data = 8 * nonzero_count();
  const long all = 4 * ((dimension() + block_size - 1) / block_size + static_cast<long>(1.2 * block_count + 0.999999)) +
                   data + 8L * dimension();
  std::snprintf(line, sizeof line, "\n Total memory requirements for DSSolver  -  data / all (approx.)   : %i / %i \n",
                static_cast<int>(data), static_cast<int>(all));
  tracer->print_line(line);
}

// ---- front ----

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
