// The block matrix of the direct solver: its cells, clearing, the left-looking block
// factorisations by rows (L D L^T, L L^T, L U), the solution and the statistics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "DirectSolver/DSSolver.h"

// Keeps a sparse matrix as square blocks in one array, the upper blocks filed under the block row
// whose number is their column, with a second such array for the lower blocks of L U. An index
// reaches its cell through the optional position map and the block permutation. The pivot scales
// are read from the loaded values, which the factor then overwrites, so factorising again needs a
// fresh load. Solves copy the vector into factor order, sweep it and copy it back. A partial
// factorisation leaves its last k block rows unfactorised for calls with the same k.
SparseGridMtx::SparseGridMtx(const SparseColumnMtx& m, int bs, std::unique_ptr<Ordering> order, MathTracer* t,
                             int mode, const std::vector<int>* dof_map)
    : dof_positions(dof_map),
      block_size(bs),
      area(bs * bs),
      block_rows(static_cast<int>(order->order.size())),
      equations(static_cast<int>(m.n)),
      ordering(std::move(order)),
      arithmetics(bs),
      tracer(t) {
  arithmetics.mode = mode;
  arithmetics.tracer = tracer;
  // The diagonal blocks come first, one per block row, and the others follow row by row from
  // offsets[i]. With 3 block rows of size 2 and a single block in row 1, the offsets are 12, 12,
  // 16 and the end 16.
  size_t stored = static_cast<size_t>(block_rows) * static_cast<size_t>(area);
  offsets.resize(static_cast<size_t>(block_rows) + 1);
  block_count = block_rows;
  for (int i = 0; i < block_rows; ++i) {
    offsets[static_cast<size_t>(i)] = stored;
    stored += ordering->structure[static_cast<size_t>(i)].size() * static_cast<size_t>(area);
    block_count += static_cast<long>(ordering->structure[static_cast<size_t>(i)].size());
  }
  offsets[static_cast<size_t>(block_rows)] = stored;
  stored = std::max<size_t>(stored, 1);
  // The size of the value arrays and the time their allocation took.
  const std::clock_t start = std::clock();
  if (tracer != nullptr) {
    char line[64];
    std::snprintf(line, sizeof line, " aloc %ld kB..", static_cast<long>(stored / 128));
    tracer->print_text(line);
  }
  values.assign(stored, 0.0);
  // Equal size lets one offset address a block and its transposed counterpart. In the other modes
  // the array stays empty, which take_pivot_scales tests.
  if (mode == 2) lower_values.assign(values.size(), 0.0);
  if (tracer != nullptr) tracer->print_line(tracer->elapsed_since_text(start));
}

// Null means that the pair has no cell: an equation out of range, a negative position in the map
// or a block outside the structure. Callers must test for it.
double* SparseGridMtx::element_ptr(int i, int j) {
  if (dof_positions == nullptr) return cell(i, j);
  const int n = static_cast<int>(dof_positions->size());
  if (i < 0 || j < 0 || i >= n || j >= n) return nullptr;
  return cell((*dof_positions)[static_cast<size_t>(i)], (*dof_positions)[static_cast<size_t>(j)]);
}

// i and j are positions before the block permutation. For size 2 and an identity permutation, (5,
// 2) is element (1, 0) of blocks 2 and 1 and lands at 0 + 1 * 2 = 2 within row 2's block for
// column 1, in `lower_values` for L U and in `values` otherwise.
double* SparseGridMtx::cell(int i, int j) {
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

// Leaves every cell zero except the diagonal of positions that no equation uses. Four equations in
// blocks of 3 without a map take up 6 positions: 4 and 5 keep their 1, the others return to zero.
void SparseGridMtx::clear() {
  std::fill(values.begin(), values.end(), 0.0);
  std::fill(lower_values.begin(), lower_values.end(), 0.0);
  // Positions without an equation keep a unit diagonal and factorise as identity.
  for (int i = 0; i < block_rows; ++i)
    for (int r = 0; r < block_size; ++r) diagonal_block(i)[r + r * block_size] = 1.0;
  for (int e = 0; e < equations; ++e)
    if (double* d = element_ptr(e, e); d != nullptr) *d = 0.0;
}

// Clearing first removes an earlier factor, which lies in the same array. A matrix without values
// leaves the cleared state, and entries without a cell are dropped.
void SparseGridMtx::load_values(const SparseColumnMtx& m) {
  clear();
  if (m.values == nullptr) return;
  for (int j = 0; j < static_cast<int>(m.n); ++j)
    for (int p = m.col_ptr[j] - m.col_base; p < m.col_ptr[j + 1] - m.col_base; ++p) {
      double* cell = element_ptr(m.row_index[p] - m.row_base, j);
      // Assigned, not added: of duplicate entries the last one read stays. In the symmetric modes
      // (i, j) and (j, i) are one cell, so a matrix given with both triangles is not doubled.
      if (cell != nullptr) *cell = m.values[p];
    }
}

namespace {

// The largest magnitude of a block's column c (into `own`) and of each of its rows (into
// `rows`): the column's maximum is kept in a register, so the stores to the rows do not
// wait on one another.
void couple_block(const double* v, int bs, double* own, double* rows) {
  for (int c = 0; c < bs; ++c) {
    double m = own[c];
    for (int r = 0; r < bs; ++r) {
      const double a = std::fabs(v[r + c * bs]);
      m = std::max(m, a);
      rows[r] = std::max(rows[r], a);
    }
    own[c] = m;
  }
}

}  // namespace

// Has to run before any block is reduced, since it records the matrix's own values in factor
// order: the largest magnitude in the row and column of a position, and its diagonal. With
// diagonals 4 and 9 and -20 between them, both scales are 20; pivots are later tested for zero
// against them.
void SparseGridMtx::take_pivot_scales() {
  const int bs = block_size;
  const size_t n = static_cast<size_t>(dimension());
  pivot_scales.assign(n, 0.0);
  unreduced.assign(n, 0.0);
  // NaN marks a pivot that was not replaced; a factorisation writes the value the reduction left
  // over it. Zero would not do as the mark, because a replaced pivot may itself have been zero.
  replaced.assign(n, std::numeric_limits<double>::quiet_NaN());
  for (int i = 0; i < block_rows; ++i) {
    const size_t first = static_cast<size_t>(i) * bs;
    const double* D = diagonal_block(i);
    for (int c = 0; c < bs; ++c) unreduced[first + c] = D[c + c * bs];
    // The diagonal block couples its positions both ways.
    for (int c = 0; c < bs; ++c)
      for (int r = 0; r < bs; ++r) {
        const double a = std::fabs(D[r + c * bs]);
        pivot_scales[first + r] = std::max(pivot_scales[first + r], a);
        pivot_scales[first + c] = std::max(pivot_scales[first + c], a);
      }
    // Element (r, c) of the block of column J couples position r of block J with c of block i.
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(i)];
    double* own = pivot_scales.data() + first;
    const size_t at = offsets[static_cast<size_t>(i)];
    if (bs == 1) {
      double m = *own;
      for (size_t k = 0; k < columns.size(); ++k) {
        double a = std::fabs(values[at + k]);
        if (!lower_values.empty()) a = std::max(a, std::fabs(lower_values[at + k]));
        m = std::max(m, a);
        double& other = pivot_scales[static_cast<size_t>(columns[k])];
        other = std::max(other, a);
      }
      *own = m;
      continue;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
      double* rows = pivot_scales.data() + static_cast<size_t>(columns[k]) * bs;
      couple_block(values.data() + at + k * area, bs, own, rows);
      if (!lower_values.empty()) couple_block(lower_values.data() + at + k * area, bs, own, rows);
    }
  }
}

// Names the marks of the last factorisation by equation and leaves out padding. q counts in factor
// order: with blocks of 2 and order[2] = 0, q = 5 is element 1 of block 0, so position 1.
std::vector<SparseGridMtx::ReplacedPivot> SparseGridMtx::replaced_pivots() const {
  std::vector<int> equation_at;  // of each position in the equations' numbering
  if (dof_positions != nullptr) {
    equation_at.assign(static_cast<size_t>(dimension()), -1);
    for (size_t e = 0; e < dof_positions->size(); ++e) {
      const int p = (*dof_positions)[e];
      if (p >= 0 && p < dimension()) equation_at[static_cast<size_t>(p)] = static_cast<int>(e);
    }
  }
  std::vector<ReplacedPivot> found;
  const int bs = block_size;
  for (size_t q = 0; q < replaced.size(); ++q) {
    if (std::isnan(replaced[q])) continue;
    const int position = ordering->order[q / bs] * bs + static_cast<int>(q % bs);
    const int e = dof_positions != nullptr ? equation_at[static_cast<size_t>(position)] : position;
    if (e >= 0 && e < equations) found.push_back({e, unreduced[q], replaced[q]});
  }
  std::sort(found.begin(), found.end(),
            [](const ReplacedPivot& a, const ReplacedPivot& b) { return a.equation < b.equation; });
  return found;
}

void SparseGridMtx::factorize_by_block_rows() {
  take_pivot_scales();
  factorize_leading(block_rows, true);
}

// Row i yields both U(J, i) and L(i, J)^T from the finished rows J < i. L has identity diagonal
// blocks and the factored diagonal belongs to U, hence the solve on Lk only. Columns go in
// ascending order because each reads this row's blocks at smaller columns in their final state.
void SparseGridMtx::factorize_lu() {
  take_pivot_scales();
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
    // marker[J] is one plus the place of column J in this row, 0 if absent. It spares the product
    // loop a search and must be zero again before the next row.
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
    arithmetics.scales = pivot_scales.data() + static_cast<size_t>(i) * block_size;
    arithmetics.replaced = replaced.data() + static_cast<size_t>(i) * block_size;
    arithmetics.lu_factorize(Di);
    tracer->progress(0, i + 1);
    tracer->factored_equations += block_size;
    if (tracer->stop_request != 0) break;
  }
}

void SparseGridMtx::factorize(int forced_threads) {
  if (arithmetics.mode == 2)
    factorize_lu();
  else if (factorizes_by_supernodes())
    factorize_supernodal(forced_threads);
  else
    factorize_by_block_rows();
}

// k counts the block rows kept back at the end of the factor order: 10 rows and k = 3 factorise
// the first 7. The clamp turns a larger k than there are rows into none and a negative k into all.
void SparseGridMtx::partial_factorize(int k) {
  if (arithmetics.mode != 0) return;
  take_pivot_scales();
  factorize_leading(std::clamp(block_rows - k, 0, block_rows), false);
}

// Rows i >= lead take the updates of the leading columns only and keep their values
// unscaled: the Schur complement of the leading rows.
void SparseGridMtx::factorize_leading(int lead, bool report) {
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
    // A trailing row marks leading columns only. With lead = 2, row 3 holding columns 0 and 2
    // marks column 0, so its block for column 2 takes the update through column 0 and becomes part
    // of the Schur complement.
    for (int k = c - 1; k >= 0; --k)
      if (i < lead || columns[static_cast<size_t>(k)] < lead) marker[static_cast<size_t>(columns[static_cast<size_t>(k)])] = k + 1;
    // X_k -= U(L, J_k)^T X_L over the columns L that rows J_k and i share.
    for (int k = 0; k < c; ++k) {
      const int J = columns[static_cast<size_t>(k)];
      const std::vector<int>& above = ordering->structure[static_cast<size_t>(J)];
      const double* UJ = values.data() + offsets[static_cast<size_t>(J)];
      double* Xk = X + static_cast<size_t>(k) * area;
      for (size_t l = above.size(); l-- > 0;) {
        const int at = marker[static_cast<size_t>(above[l])];
        if (at == 0) continue;
        // For L D L^T, UJ already carries D^-1 while this row's X does not yet, so the product
        // contains it once. With scalars D_0 = 4 and entries 2 and 8 in row 0 of the matrix, the
        // entry 5 becomes 5 - (2 / 4) * 8 = 1. Scaling X within this loop would spoil the later
        // products.
        arithmetics.subtract_block_product(Xk, UJ + l * area, X + static_cast<size_t>(at - 1) * area);
        ++block_mults;
      }
      // L L^T blocks must be final at once, since the products of later columns read them.
      if (arithmetics.mode == 1 && J < lead) arithmetics.forward_cholesky_columns(diagonal_block(J), Xk);
    }
    for (int k = c - 1; k >= 0; --k) {
      const int J = columns[static_cast<size_t>(k)];
      marker[static_cast<size_t>(J)] = 0;
      if (J >= lead) continue;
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
    if (i >= lead) continue;
    arithmetics.scales = pivot_scales.data() + static_cast<size_t>(i) * block_size;
    arithmetics.replaced = replaced.data() + static_cast<size_t>(i) * block_size;
    arithmetics.factorize_diagonal(Di);
    if (!report) continue;
    tracer->progress(0, i + 1);
    tracer->factored_equations += block_size;
    if (tracer->stop_request != 0) break;
  }
}

// x is numbered by positions, padding included; the equation map is not applied here. With blocks
// of 2 and positions[0] = 2, x[0] and x[1] go to y[4] and y[5].
void SparseGridMtx::to_factor_order(const double* x, std::vector<double>& y) const {
  const int bs = block_size;
  y.resize(static_cast<size_t>(dimension()));
  for (int old = 0; old < block_rows; ++old)
    for (int l = 0; l < bs; ++l)
      y[static_cast<size_t>(ordering->positions[static_cast<size_t>(old)] * bs + l)] = x[old * bs + l];
}

void SparseGridMtx::from_factor_order(const std::vector<double>& y, double* x) const {
  const int bs = block_size;
  for (int old = 0; old < block_rows; ++old)
    for (int l = 0; l < bs; ++l)
      x[old * bs + l] = y[static_cast<size_t>(ordering->positions[static_cast<size_t>(old)] * bs + l)];
}

// Forward: U^T z = y (R^T z = y with the diagonal blocks' factors).
void SparseGridMtx::forward_rows(double* y, int r0, int r1) {
  const int bs = block_size;
  for (int i = r0; i < r1; ++i) {
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(i)];
    double* yi = y + static_cast<size_t>(i) * bs;
    // L U: the lower blocks L(i, J), kept transposed, read as U(J, i)^T is read.
    const double* X = (arithmetics.mode == 2 ? lower_values.data() : values.data()) + offsets[static_cast<size_t>(i)];
    if (bs == 1) {
      // Blocks of one: the same sums without the block loops, the row's value kept in a
      // register (the columns lie before the row, so no term reads it).
      double v = yi[0];
      for (size_t k = 0; k < columns.size() && columns[k] < r1; ++k) {
        // Adding to 0.0, as the block loop does, turns a product of -0.0 into +0.0, so both paths
        // agree even in the sign of a zero.
        const double s = 0.0 + X[k] * y[columns[k]];
        v -= s;
      }
      yi[0] = v;
      if (arithmetics.mode == 1) arithmetics.forward_cholesky(diagonal_block(i), yi);
      continue;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
      if (columns[k] >= r1) break;
      const double* U = X + k * area;
      const double* zJ = y + static_cast<size_t>(columns[k]) * bs;
      for (int c = 0; c < bs; ++c) {
        double s = 0.0;
        for (int r = 0; r < bs; ++r) s += U[r + c * bs] * zJ[r];
        yi[c] -= s;
      }
    }
    // Only L L^T applies its diagonal block in this sweep; L D L^T leaves it to diagonal_rows and
    // L U to backward_rows.
    if (arithmetics.mode == 1) arithmetics.forward_cholesky(diagonal_block(i), yi);
  }
}

// L D L^T: z = D U x, then D's blocks.
void SparseGridMtx::diagonal_rows(double* y, int r0, int r1) {
  if (arithmetics.mode == 0)
    for (int i = r0; i < r1; ++i) arithmetics.ldl_solve(diagonal_block(i), y + static_cast<size_t>(i) * block_size, 0);
}

// Backward: U x = w, block rows from the last.
void SparseGridMtx::backward_rows(double* y, int r0, int r1) {
  const int bs = block_size;
  // The rows after i have already subtracted their share when i is reached. Its own share then
  // goes to earlier rows, also those before r0, so adjoining ranges must be run from the last to
  // the first.
  for (int i = r1 - 1; i >= r0; --i) {
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(i)];
    double* xi = y + static_cast<size_t>(i) * bs;
    if (arithmetics.mode == 1) arithmetics.backward_cholesky(diagonal_block(i), xi);
    if (arithmetics.mode == 2) arithmetics.lu_solve(diagonal_block(i), xi);
    const double* X = values.data() + offsets[static_cast<size_t>(i)];
    if (bs == 1) {
      const double v = xi[0];
      for (size_t k = 0; k < columns.size(); ++k) y[columns[k]] -= X[k] * v;
      continue;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
      const double* U = X + k * area;
      double* xJ = y + static_cast<size_t>(columns[k]) * bs;
      for (int c = 0; c < bs; ++c)
        for (int r = 0; r < bs; ++r) xJ[r] -= U[r + c * bs] * xi[c];
    }
  }
}

// b is copied before x is written, so both may be the same array. Both are numbered by positions,
// not by equations.
void SparseGridMtx::solve(const double* b, double* x) {
  std::vector<double> y;
  to_factor_order(b, y);
  // The tracer hears of every s-th row of both sweeps (about 24 steps each); a row takes
  // only the columns before it, so the sweeps can run in pieces between the reports.
  const int s = std::max(1, (block_rows + 23) / 24);
  int done = 0;
  for (int i = s; i < block_rows; i += s) {
    forward_rows(y.data(), done, i);
    tracer->progress(0, i);
    done = i;
  }
  forward_rows(y.data(), done, block_rows);
  diagonal_rows(y.data(), 0, block_rows);
  int top = block_rows;
  // With 100 rows and s = 5 this starts at i = 95: rows 99 to 96 are solved, 5 is reported, row 95
  // follows and the next piece ends before it. The last report, at i = 0, is the full count.
  for (int i = ((block_rows - 1) / s) * s; block_rows > 0 && i >= 0; i -= s) {
    backward_rows(y.data(), i + 1, top);
    tracer->progress(0, block_rows - i);
    backward_rows(y.data(), i, i + 1);
    top = i;
  }
  from_factor_order(y, x);
}

// Solves with the leading factor as if the last k block rows did not exist; their entries of x
// come back unchanged.
void SparseGridMtx::solve_leading(double* x, int k) {
  if (dimension() == 0 || arithmetics.mode != 0) return;
  const int lead = std::clamp(block_rows - k, 0, block_rows);
  std::vector<double> y;
  to_factor_order(x, y);
  forward_rows(y.data(), 0, lead);
  diagonal_rows(y.data(), 0, lead);
  backward_rows(y.data(), 0, lead);
  from_factor_order(y, x);
}

// Turns the trailing part into b_t - A_tl A_ll^-1 b_l, the right side for the Schur complement,
// and prepares the leading part for back_substitute_leading. With A = [4 2; 2 2] and b = (8, 5), U
// is 0.5, the trailing entry becomes 5 - 0.5 * 8 = 1 and the leading one 8 / 4 = 2.
void SparseGridMtx::condense_rhs(double* x, int k) {
  if (dimension() == 0 || arithmetics.mode != 0) return;
  const int lead = std::clamp(block_rows - k, 0, block_rows), bs = block_size;
  std::vector<double> y;
  to_factor_order(x, y);
  forward_rows(y.data(), 0, lead);
  // x_i -= X^T x_J for the trailing rows' blocks at leading columns.
  for (int i = lead; i < block_rows; ++i) {
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(i)];
    double* yi = y.data() + static_cast<size_t>(i) * bs;
    const double* X = values.data() + offsets[static_cast<size_t>(i)];
    for (size_t q = 0; q < columns.size() && columns[q] < lead; ++q) {
      const double* U = X + q * area;
      const double* zJ = y.data() + static_cast<size_t>(columns[q]) * bs;
      for (int c = 0; c < bs; ++c) {
        double s = 0.0;
        for (int r = 0; r < bs; ++r) s += U[r + c * bs] * zJ[r];
        yi[c] -= s;
      }
    }
  }
  // This has to follow the loop above, which needs the leading values before D^-1 is applied.
  diagonal_rows(y.data(), 0, lead);
  from_factor_order(y, x);
}

// Expects x as condense_rhs left it, with the trailing entries since replaced by their solution.
// In the example there the complement is 2 - 2 * 0.5 = 1, so x_1 = 1 and x_0 = 2 - 0.5 * 1 = 1.5.
void SparseGridMtx::back_substitute_leading(double* x, int k) {
  if (dimension() == 0 || arithmetics.mode != 0) return;
  const int lead = std::clamp(block_rows - k, 0, block_rows), bs = block_size;
  std::vector<double> y;
  to_factor_order(x, y);
  // x_J -= X x_i for the trailing rows' blocks at leading columns.
  for (int i = lead; i < block_rows; ++i) {
    const std::vector<int>& columns = ordering->structure[static_cast<size_t>(i)];
    const double* xi = y.data() + static_cast<size_t>(i) * bs;
    const double* X = values.data() + offsets[static_cast<size_t>(i)];
    for (size_t q = 0; q < columns.size() && columns[q] < lead; ++q) {
      const double* U = X + q * area;
      double* xJ = y.data() + static_cast<size_t>(columns[q]) * bs;
      for (int c = 0; c < bs; ++c)
        for (int r = 0; r < bs; ++r) xJ[r] -= U[r + c * bs] * xi[c];
    }
  }
  backward_rows(y.data(), 0, lead);
  from_factor_order(y, x);
}

// Fills `out` by columns; it needs room for m * m values. After partial_factorize, equations in
// the trailing rows give the Schur complement. Pairs without a cell read as zero.
void SparseGridMtx::extract_dense(double* out, const std::vector<int>& eqs) {
  const size_t m = eqs.size();
  for (size_t j = 0; j < m; ++j)
    for (size_t i = 0; i < m; ++i) {
      const double* v = element_ptr(eqs[i], eqs[j]);
      out[i + m * j] = v != nullptr ? *v : 0.0;
    }
}

void SparseGridMtx::print_statistics(long blocks, long source_nonzeros) {
  char line[256];
  std::snprintf(line, sizeof line, " blocks size         : %dx%d", block_size, block_size);
  tracer->print_line(line);
  std::snprintf(line, sizeof line, " number of blocks    : %ld", block_count);
  tracer->print_line(line);
  std::snprintf(line, sizeof line, " number of nonzeros  : %ld", nonzero_count());
  tracer->print_line(line);
  // The share of block cells that no source entry fills: 30 entries in 10 blocks of 2x2 leave 25
  // percent. Without blocks it is 0, which avoids a division by zero.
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

