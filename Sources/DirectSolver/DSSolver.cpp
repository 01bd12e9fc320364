// The front of the block-sparse direct solver: loading, allocation with the selected
// ordering, factorisation with its report, the solution with padding positions, the
// descriptor's product, the accuracy check and the conjugate gradients.
#include "DirectSolver/DSSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

// Drives a sparse direct solver from loading to solution, with a conjugate gradient iteration
// beside it. initialize sets the types, load_matrix takes a copy of the matrix with base 0,
// load_code_numbers may then add a map from equations to node positions, allocate builds ordering
// and factor, factorize computes the factor and solve applies it. condense works on a second
// factor whose retained blocks come last. The steps share the matrix copy, the map and the work
// vector; release drops the factors and the map, so code numbers have to be given again after each
// load.
void multiply_add_unsymmetric(const SparseColumnMtx& m, const double* x, double* y) {
  if (m.values == nullptr) return;
  for (int j = 0; j < static_cast<int>(m.n); ++j)
    for (int p = m.col_ptr[j] - m.col_base; p < m.col_ptr[j + 1] - m.col_base; ++p)
      y[m.row_index[p] - m.row_base] += m.values[p] * x[j];
}

// The matrix holds one triangle, and each off-diagonal entry acts for its mirror image too: a
// value 2 at row 1, column 0 adds 2 x[0] to y[1] and 2 x[1] to y[0].
void multiply_add_symmetric(const SparseColumnMtx& m, const double* x, double* y) {
  if (m.values == nullptr) return;
  for (int j = 0; j < static_cast<int>(m.n); ++j)
    for (int p = m.col_ptr[j] - m.col_base; p < m.col_ptr[j + 1] - m.col_base; ++p) {
      const int i = m.row_index[p] - m.row_base;
      y[i] += m.values[p] * x[j];
      // The diagonal is its own mirror image and must not be added twice.
      if (i != j) y[j] += m.values[p] * x[i];
    }
}

DSSolver::DSSolver(MathTracer* t) {
  // Has to come first, because the lines below already print through the tracer.
  set_tracer(t);
  tracer->new_line();
  tracer->print_line("Block-sparse direct solver");
  tracer->print_line("(L D L^T, L L^T and L U by block rows)");
}

DSSolver::~DSSolver() { release(); }

// Forgets what was derived from the matrix, but leaves the matrix copy, the types and the chosen
// ordering in place.
void DSSolver::release() {
  factor.reset();
  condensed.reset();
  condensed_blocks = 0;
  condensed_order.clear();
  dof_map.reset();
  kept_blocks.clear();
  kept_equations.clear();
  work.clear();
  skyline_allocated = false;
}

int DSSolver::initialize(int, int type, int storage) {
  release();
  tracer->new_line();
  tracer->print_line("Sparse Direct initialized!");
  solver_type = type;
  storage_type = storage;
  // A new initialisation also forgets an ordering chosen by set_ordering, so that call belongs
  // after this one.
  ordering_named = false;
  // Under storage 0 the types 0 to 2 start with code 4 and the incomplete types 3 and 4 with code
  // 5, whose structure has no fill; other types keep the natural order.
  if (storage == 0)
    ordering_code = type <= 2 ? 4 : type <= 4 ? 5 : 0;
  else if (storage == 1)
    ordering_code = type == 4 ? 1 : 0;
  return 1;
}

int DSSolver::set_ordering(int code) {
  // Code 5 is refused because it would give a complete factorisation a structure without fill.
  // After a refusal the previous code stays in force.
  if (code < 0 || code == 5 || code > 8) {
    tracer->print_line("Selected ordering type is not implemented! Default value is used.");
    return 0;
  }
  ordering_code = code;
  ordering_named = true;
  return 1;
}

// Approximate minimum degree leaves more fill than nested dissection on the graphs of
// solids and frames once they have some thousands of nodes, and its cost grows faster;
// below that both are cheap and minimum degree is as good.
int DSSolver::ordering_for(int rows) const {
  constexpr int kNestedDissectionRows = 5000;
  // The switch applies only to the untouched default of the complete factorisations. With it, 4999
  // rows keep code 4 and 5000 rows take code 7; an ordering named by the caller is never replaced.
  if (ordering_named || storage_type != 0 || solver_type > 2 || ordering_code != 4) return ordering_code;
  return rows >= kNestedDissectionRows ? 7 : ordering_code;
}

void DSSolver::take_copy(const SparseColumnMtx& m) {
  const long nnz = m.nonzero_count();
  // The offset of the first entry in the source arrays, which need not be 0 when the column starts
  // do not begin at their base.
  const int first = m.n > 0 && m.col_ptr != nullptr ? m.col_ptr[0] - m.col_base : 0;
  matrix_starts.clear();
  if (m.col_ptr != nullptr) {
    matrix_starts.assign(m.col_ptr, m.col_ptr + m.n + 1);
    // Moves the starts to base 0: {1, 3, 4} with col_base 1 becomes {0, 2, 3}.
    for (int& v : matrix_starts) v -= m.col_base + first;
  }
  matrix_rows.resize(static_cast<size_t>(nnz));
  for (long p = 0; p < nnz; ++p) matrix_rows[static_cast<size_t>(p)] = m.row_index[first + p] - m.row_base;
  matrix_values.clear();
  if (m.values != nullptr) matrix_values.assign(m.values + first, m.values + first + nnz);
  // The descriptor points into the vectors filled above, so it has to be rebuilt whenever they
  // are. Its bases are 0, which is why other loops here index it without subtracting them.
  matrix = SparseColumnMtx{m.n, m.values != nullptr ? matrix_values.data() : nullptr,
                           m.col_ptr != nullptr ? matrix_rows.data() : nullptr,
                           m.col_ptr != nullptr ? matrix_starts.data() : nullptr, 0, 0};
}

int DSSolver::load_matrix(const SparseColumnMtx& m, int bs) {
  // Drops the dof map as well, so load_code_numbers has to follow this call; it also relies on neq
  // being set.
  release();
  block_size = bs;
  neq = static_cast<int>(m.n);
  take_copy(m);
  char line[128];
  tracer->print_line("Loading sparse matrix");
  std::snprintf(line, sizeof line, " number of equations : %ld ", static_cast<long>(neq));
  tracer->print_line(line);
  std::snprintf(line, sizeof line, " number of nonzeros  : %ld nonzeros", m.nonzero_count());
  tracer->print_line(line);
  // Type 5 gets no factor, as allocate has no mode for it; solve divides by this diagonal instead.
  if (solver_type == 5) {
    diagonal.assign(static_cast<size_t>(neq), 0.0);
    if (matrix.values != nullptr)
      for (int j = 0; j < neq; ++j)
        for (int p = matrix.col_ptr[j]; p < matrix.col_ptr[j + 1]; ++p)
          if (matrix.row_index[p] == j) diagonal[static_cast<size_t>(j)] = matrix.values[p];
  }
  return 1;
}

int DSSolver::load_matrix_arrays(int n, int bs, const double* values, const int* row_index, const int* col_starts) {
  const SparseColumnMtx m{static_cast<uint32_t>(n), values, row_index, col_starts, 0, 0};
  return load_matrix_copy(m, bs);
}

// A code of 0 or more is an equation number, -1 is a position without equation, and -2 or less is
// a retained equation e written as -e - 2. Take 2 nodes with 2 dofs, codes {0, 1, -4, -1} and neq
// = 3: equation 2 is retained at position 2, so positions becomes {0, 1, 2, -1}, and with block
// size 2 the kept block is 1.
int DSSolver::load_code_numbers(int nodes, uint8_t dofs, const int* codes) {
  // The block size stays the one the structure came with: positions are node x dofs + dof,
  // blocks cut them by block_size.
  const int m = nodes * dofs;
  auto map = std::make_unique<Ordering>();
  map->order.assign(codes, codes + m);
  // Large enough for both indices used on it, equation numbers and node positions; -1 marks what
  // has no position.
  map->positions.assign(static_cast<size_t>(std::max(m, neq)), -1);
  block_rows = nodes;
  int k = 0;
  for (int p = 0; p < m; ++p) {
    const int c = codes[p];
    if (c >= 0 && c < static_cast<int>(map->positions.size())) map->positions[static_cast<size_t>(c)] = p;
    if (c <= -2) {
      ++k;
      if (-c - 2 < static_cast<int>(map->positions.size())) map->positions[static_cast<size_t>(-c - 2)] = p;
    }
  }
  dof_map = std::move(map);
  kept_blocks.clear();
  // k is known only after the first pass, hence the second loop over the codes.
  kept_equations.assign(static_cast<size_t>(k), 0);
  for (int p = 0; p < m; ++p) {
    const int c = codes[p];
    if (c > -2) continue;
    // One entry per retained dof, so a block can occur several times; condense removes the
    // repeats.
    kept_blocks.push_back(p / block_size);
    const int e = -c - 2;
    if (e >= neq)
      tracer->print_line("Warning: Array of non-condensed nodes contains index higher than neq!!");
    else if (e < neq - k)
      tracer->print_line("Warning: Array of non-condensed nodes contains index lower than (neq-no_condensed) !!");
    else
      kept_equations[static_cast<size_t>(e + k - neq)] = e;
  }
  return 1;
}

// A block smaller than a node's dofs needs more rows than nodes to hold every position;
// fewer would drop the equations of the last positions.
int DSSolver::position_rows() const {
  if (dof_map == nullptr || block_size <= 0) return block_rows;
  const int positions = static_cast<int>(dof_map->order.size());
  // For example, 3 nodes with 6 dofs make 18 positions, and blocks of 4 need 5 rows to hold them,
  // not 3.
  return std::max(block_rows, (positions + block_size - 1) / block_size);
}

// Checks matrix and storage type, builds the block graph, orders it and creates the factor with
// room for the fill. Returns 0 when no factor can be made, with a message printed on each of these
// paths.
int DSSolver::allocate() {
  if (neq == 0 || matrix.col_ptr == nullptr) {
    tracer->print_line("Can't factorize empty matrix!");
    return 0;
  }
  if (storage_type == 1) {
    if (solver_type == 0) {
      // Storage 1 builds no factor; the flag alone lets factorize go ahead and makes solve return
      // 1.
      skyline_allocated = true;
      return 1;
    }
    tracer->print_line(solver_type >= 1 && solver_type <= 6 && solver_type != 5
                           ? "\nSkyline matrix doesn't support this solver type!"
                           : "\nUnknown solver type.");
    return 0;
  }
  if (storage_type != 0) {
    tracer->print_line("\nUnknown matrix storage type.");
    return 0;
  }
  const long d = matrix.nonzero_count();
  tracer->start_clock();
  const std::unique_ptr<SparseConectivityMtxII> graph =
      dof_map != nullptr ? make_block_graph(matrix, block_size, &dof_map->positions, position_rows())
                         : make_block_graph(matrix, block_size);
  // Set before split_graph runs, which derives its number of scalar positions from it.
  block_rows = graph->get_number_of_rows();
  // The complete factorisations by supernodes take blocks of one position where no block
  // couples dofs of its own and whole blocks would be mostly zeros (separate fields).
  std::unique_ptr<SparseConectivityMtxII> scalar_graph =
      (solver_type == 0 || solver_type == 1) && block_size > 1 ? split_graph(*graph) : nullptr;
  const SparseConectivityMtxII& used = scalar_graph != nullptr ? *scalar_graph : *graph;
  long entries = 0;
  for (int r = 0; r < used.get_number_of_rows(); ++r) entries += used.row(r).count();
  // The choice depends on the number of block rows even when the factor will be scalar, because
  // the block graph is what gets ordered.
  const int code = ordering_for(block_rows);
  // When the blocks are split, only the order is wanted from the block graph; expand_ordering then
  // finds the structure on the scalar graph, so a block structure would be wasted work.
  std::unique_ptr<Ordering> ordering = scalar_graph != nullptr ? make_order(*graph, code, nullptr, *tracer)
                                                               : make_ordering(*graph, code, nullptr, *tracer);
  if (ordering != nullptr && scalar_graph != nullptr)
    ordering = expand_ordering(*scalar_graph, *ordering, block_size, code);
  tracer->print_line(tracer->elapsed_text());
  tracer->print_line("Allocating block sparse matrix");
  // Indexed by solver type: the incomplete types 3 and 4 run in the modes of their complete forms
  // 0 and 1 and differ only by the ordering's structure. The -1 excludes type 5.
  static const int modes[] = {0, 1, 2, 0, 1, -1, 0};
  const int mode = solver_type >= 0 && solver_type <= 6 ? modes[solver_type] : -1;
  if (mode < 0) {
    tracer->print_line("Unknown solver type.");
    return 0;
  }
  if (ordering == nullptr) return 0;
  factor = std::make_unique<SparseGridMtx>(matrix, scalar_graph != nullptr ? 1 : block_size, std::move(ordering),
                                           tracer, mode, dof_map != nullptr ? &dof_map->positions : nullptr);
  if (factor->factorizes_by_supernodes()) factor->prepare_supernodes();
  // A matrix may be loaded as a pattern alone; its values then arrive later through load_values.
  if (matrix.values != nullptr) factor->load_values(matrix);
  // The graph lists each edge in both rows, so half the entries plus one diagonal per row is the
  // count of one triangle. A chain of 3 blocks has 4 entries and gives 3 + 2 = 5.
  factor->print_statistics(used.get_number_of_rows() + entries / 2, d);
  // Sized by the factor, not by neq, since padding positions can make the factor larger.
  work.assign(static_cast<size_t>(factor->dimension()), 0.0);
  return 1;
}

std::unique_ptr<SparseConectivityMtxII> DSSolver::split_graph(const SparseConectivityMtxII& graph) {
  // This test needs only the matrix and the block graph, so the scalar graph is not built when
  // splitting cannot pay.
  if (!split_may_pay(matrix, graph, block_size, dof_map != nullptr ? &dof_map->positions : nullptr)) return nullptr;
  const int positions = block_rows * block_size;
  std::unique_ptr<SparseConectivityMtxII> scalar =
      dof_map != nullptr ? make_block_graph(matrix, 1, &dof_map->positions, positions) : make_block_graph(matrix, 1);
  // Marks the positions that hold an equation, so that padding and unused dofs do not count when
  // the classes are formed.
  std::vector<char> filled(static_cast<size_t>(positions), 0);
  for (int e = 0; e < neq; ++e) {
    const int p = dof_map != nullptr ? dof_map->positions[static_cast<size_t>(e)] : e;
    if (p >= 0 && p < positions) filled[static_cast<size_t>(p)] = 1;
  }
  const BlockSplit split = split_blocks(*scalar, graph, block_size, filled);
  // The exact count decides; a null result keeps whole blocks.
  if (!split.pays()) return nullptr;
  return scalar;
}

int DSSolver::load_values(const SparseColumnMtx& m) {
  if (factor == nullptr) {
    tracer->print_line("\nFirst load matrix.");
    return 0;
  }
  // If only a pattern was loaded, the copy gets its values here; without them multiply_add would
  // add nothing and check_accuracy would return -1.
  if (matrix.values == nullptr) take_copy(m);
  tracer->start_clock();
  tracer->print_text("\nLoading matrix data");
  factor->load_values(m);
  tracer->print_line(tracer->elapsed_text());
  return 1;
}

// Works in three steps chosen by the caller. Step 1 builds the partial factor if needed and
// reduces b; step 2 recovers all unknowns from the reduced b and the retained values in x; step 3
// solves the leading equations alone. Steps 2 and 3 do nothing until step 1 has built the factor.
void DSSolver::condense(double* out, double* x, double* b, int step) {
  const int K = static_cast<int>(kept_equations.size());
  // Built once and then reused, so further right hand sides in step 1 skip the factorisation;
  // load_matrix discards it through release.
  if (step == 1 && condensed == nullptr && keep_condensed == 0) {
    if (neq == 0 || matrix.col_ptr == nullptr || dof_map == nullptr) {
      tracer->print_line("Can't factorize empty matrix!");
      return;
    }
    const long d = matrix.nonzero_count();
    tracer->start_clock();
    const std::unique_ptr<SparseConectivityMtxII> graph =
        make_block_graph(matrix, block_size, &dof_map->positions, position_rows());
    block_rows = graph->get_number_of_rows();
    long entries = 0;
    for (int r = 0; r < graph->get_number_of_rows(); ++r) entries += graph->row(r).count();
    condensed_order.clear();
    std::vector<char> kept(static_cast<size_t>(neq), 0);
    for (int e : kept_equations) kept[static_cast<size_t>(e)] = 1;
    // The order seen by the caller: first the eliminated equations, ascending, then the retained
    // ones.
    for (int e = 0; e < neq; ++e)
      if (kept[static_cast<size_t>(e)] == 0) condensed_order.push_back(e);
    condensed_order.insert(condensed_order.end(), kept_equations.begin(), kept_equations.end());
    work.assign(static_cast<size_t>(block_size) * static_cast<size_t>(block_rows), 0.0);
    // A node block appears once per retained dof among the kept blocks: the trailing
    // block rows are the distinct ones.
    std::vector<int> blocks = kept_blocks;
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    condensed_blocks = static_cast<int>(blocks.size());
    const IntArrayList last(blocks);
    // The code goes in unchanged, without ordering_for: nested dissection ignores the list of last
    // blocks, while the retained blocks have to end up as the trailing ones.
    std::unique_ptr<Ordering> ordering = make_ordering(*graph, ordering_code, &last, *tracer);
    tracer->print_line(tracer->elapsed_text());
    if (ordering == nullptr) return;
    condensed = std::make_unique<SparseGridMtx>(matrix, block_size, std::move(ordering), tracer, 0, &dof_map->positions);
    if (matrix.values != nullptr) condensed->load_values(matrix);
    condensed->print_statistics(block_rows + entries / 2, d);
    tracer->start_clock();
    tracer->print_text("Numerical LDL factorization : ");
    condensed->partial_factorize(condensed_blocks);
    // The dense matrix is written only in the call that builds the factor; later calls leave out
    // untouched.
    if (out != nullptr) condensed->extract_dense(out, kept_equations);
    tracer->print_line(tracer->elapsed_text());
  }
  if (condensed == nullptr || dof_map == nullptr) return;
  const std::vector<int>& pos = dof_map->positions;
  // Stands in for equations without a position: reading one gives 0, and writing one has no effect
  // on work. It is reset on each such access, so nothing carries over from one equation to the
  // next.
  double unplaced = 0.0;
  const auto at = [&](int e) -> double& {
    const int p = pos[static_cast<size_t>(e)];
    return p >= 0 ? work[static_cast<size_t>(p)] : (unplaced = 0.0);
  };
  // Positions that no equation fills must enter the substitutions as zeros, not with values of an
  // earlier call.
  std::fill(work.begin(), work.end(), 0.0);
  if (step == 1) {
    for (int i = 0; i < neq; ++i) at(i) = b[i];
    condensed->condense_rhs(work.data(), condensed_blocks);
    // b returns reduced and in condensed order, with the K retained entries at its end.
    for (int i = 0; i < neq; ++i) b[i] = at(condensed_order[static_cast<size_t>(i)]);
  } else if (step == 2) {
    // The last K entries of x are input here, the retained unknowns already solved by the caller;
    // the others come from the b that step 1 reduced.
    for (int i = 0; i < neq; ++i) at(condensed_order[static_cast<size_t>(i)]) = i < neq - K ? b[i] : x[i];
    condensed->back_substitute_leading(work.data(), condensed_blocks);
    for (int j = 0; j < neq; ++j) x[j] = at(j);
  } else if (step == 3) {
    // The retained positions stay at zero, so this solves for the leading unknowns with the
    // retained ones held at 0, and only the first neq - K entries of x are written.
    for (int i = 0; i < neq - K; ++i) at(i) = b[i];
    condensed->solve_leading(work.data(), condensed_blocks);
    for (int i = 0; i < neq - K; ++i) x[i] = at(i);
  }
}

// Writes the block that couples eliminated rows with retained columns, row by row, as (n - k) x k
// values. With n = 5 and k = 2, the entry at row 1, column 4 goes to out[1 * 2 + 1]. If nothing is
// retained, or nothing is left to eliminate, out is not touched.
void DSSolver::get_coupling(double* out) const {
  const int k = static_cast<int>(kept_equations.size()), n = neq;
  if (k == 0 || n <= k) return;
  std::fill(out, out + static_cast<size_t>(n - k) * k, 0.0);
  if (matrix.values == nullptr) return;
  for (int c = n - k; c < n; ++c)
    for (int p = matrix.col_ptr[c]; p < matrix.col_ptr[c + 1]; ++p) {
      const int r = matrix.row_index[p];
      if (r >= 0 && r < n - k) out[static_cast<size_t>(r) * k + (c - (n - k))] = matrix.values[p];
    }
}

void DSSolver::clear_values() {
  if (factor == nullptr) {
    tracer->print_line("\nFirst allocate the matrix!");
    return;
  }
  factor->clear();
}

// Gives null until allocate has built a factor, so callers have to check the result.
double* DSSolver::element_ptr(int i, int j) { return factor != nullptr ? factor->element_ptr(i, j) : nullptr; }

int DSSolver::factorize() {
  if (factor == nullptr && !skyline_allocated) {
    tracer->print_line("\nThe matrix has to be loaded prior to the factorization.");
    return 0;
  }
  tracer->start_clock();
  // The counter is global rather than a member, so it is reset here to make the warning below
  // count this factorisation only.
  zk_dss_zero_pivots = 0;
  static const char* const titles[] = {"\nNumerical LDL factorization : ", "\nNumerical LLT factorization : ",
                                       "\nNumerical LU factorization  : ", "\nIncomplete LDL factorization : ",
                                       "Incomplete LL factorization : "};
  // The range also keeps the index inside the table of five titles.
  if (solver_type >= 0 && solver_type <= 4) {
    tracer->print_text(titles[solver_type]);
    if (factor != nullptr) factor->factorize();
  } else if (solver_type != 6) {
    tracer->print_line("\nUnknown solver type.");
  }
  tracer->print_line(tracer->elapsed_text());
  const long p = zk_dss_zero_pivots;
  // Zero pivots lead only to a warning; the return value stays 1.
  if (p > 0) {
    char line[128];
    std::snprintf(line, sizeof line, "\nWarning: %ld zero pivot", p);
    tracer->print_text(line);
    tracer->print_line(p == 1 ? " has been found during the factorization !!!"
                              : "s have been found during the factorization !!!");
  }
  return 1;
}

int DSSolver::allocate_and_factorize() {
  if (neq == 0) {
    tracer->print_line("Can't factorize empty matrix!");
    return 1;
  }
  // std::clock measures processor time, so the duration printed at the end is not the elapsed time
  // between the two dates.
  const std::clock_t start = std::clock();
  static const char* const titles[] = {"Sparse matrix LDL factorization", "Sparse matrix LL factorization",
                                       "Sparse matrix LU factorization", "Incomplete matrix LDL factorization",
                                       "Incomplete matrix LL factorization"};
  if (solver_type >= 0 && solver_type <= 4) tracer->print_line(titles[solver_type]);
  char line[256];
  std::snprintf(line, sizeof line, "Starting on          : %s", tracer->date_text());
  tracer->print_line(line);
  allocate();
  factorize();
  const std::clock_t end = std::clock();
  std::snprintf(line, sizeof line, "Ending on            : %s", tracer->date_text());
  tracer->print_line(line);
  std::snprintf(line, sizeof line, "Computational effort        : %ld block multiplications",
                factor != nullptr ? factor->block_multiplications() : 0L);
  tracer->print_line(line);
  // Ticks become milliseconds and then seconds: 2500000 ticks at 1000000 per second give 2500 and
  // print as 2.500 s.
  std::snprintf(line, sizeof line, "Whole solution (end-start)  : %0.3f s",
                static_cast<double>(end - start) * 1000.0 / CLOCKS_PER_SEC * 0.001);
  tracer->print_line(line);
  return 1;
}

// x and b may be the same array, as in check_accuracy: the paths through work read all of b before
// they write x.
int DSSolver::solve(double* x, const double* b) {
  if (factor == nullptr) {
    if (solver_type == 5 && static_cast<int>(diagonal.size()) == neq)
      for (int i = 0; i < neq; ++i) x[i] = b[i] / diagonal[static_cast<size_t>(i)];
    else if (x != b)
      std::copy(b, b + neq, x);
    return skyline_allocated ? 1 : 0;
  }
  // With a map, values travel by node position: b is scattered into work, solved in place and
  // gathered back by equation.
  if (dof_map != nullptr) {
    // An equation without a node-dof position has no value in the factor: it gets 0.
    std::fill(work.begin(), work.end(), 0.0);
    const std::vector<int>& pos = dof_map->positions;
    for (int i = 0; i < neq; ++i)
      if (pos[static_cast<size_t>(i)] >= 0) work[static_cast<size_t>(pos[static_cast<size_t>(i)])] = b[i];
    factor->solve(work.data(), work.data());
    for (int i = 0; i < neq; ++i) x[i] = pos[static_cast<size_t>(i)] >= 0 ? work[static_cast<size_t>(pos[static_cast<size_t>(i)])] : 0.0;
  } else if (factor->dimension() != neq) {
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

void DSSolver::multiply_add(const double* x, double* y) const {
  // Type 2 is the L U form, whose matrix is stored in full; the other types take it as one
  // triangle. The product is added to y, so callers clear y first.
  if (solver_type == 2)
    multiply_add_unsymmetric(matrix, x, y);
  else
    multiply_add_symmetric(matrix, x, y);
}

// Solves A x = 1 for a vector of ones, multiplies back and returns the norm of the deviation
// divided by neq. With 4 equations each off by 0.1 that is 0.2 / 4 = 0.05. An empty matrix gives
// 0, a pattern without values -1.
double DSSolver::check_accuracy() {
  if (neq == 0) return 0.0;
  if (matrix.values == nullptr) return -1.0;
  const size_t n = static_cast<size_t>(neq);
  std::vector<double> x(n, 1.0), r(n, 0.0);
  solve(x.data(), x.data());
  multiply_add(x.data(), r.data());
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += (1.0 - r[i]) * (1.0 - r[i]);
  return std::sqrt(sum) / neq;
}

// x is the starting guess on entry and the result on return. Returns the number of iterations on
// success, 0 when there is nothing to do, and the negative count when the limit is reached. pcg
// selects solve as the preconditioner, so the factor has to be ready before the call.
int DSSolver::conjugate_gradients(const double* b, double* x, double epsilon, int max_iterations, bool pcg) {
  const size_t n = static_cast<size_t>(neq);
  std::vector<double> r(n), z(n), d(n), q(n);
  const auto dot = [n](const std::vector<double>& a, const std::vector<double>& c) {
    double s = 0.0;
    for (size_t i = 0; i < n; ++i) s += a[i] * c[i];
    return s;
  };
  // r := b - A x
  const auto residual = [&]() {
    // q serves as scratch space here; the main loop computes it anew before each use.
    std::fill(q.begin(), q.end(), 0.0);
    multiply_add(x, q.data());
    for (size_t i = 0; i < n; ++i) r[i] = b[i] - q[i];
  };
  const auto precondition = [&](std::vector<double>& s) {
    if (pcg)
      solve(s.data(), r.data());
    else
      s = r;
  };
  residual();
  precondition(z);
  const double rho0 = dot(r, z);
  // Also true when the starting guess already solves the system exactly, not only for a zero right
  // hand side.
  if (rho0 == 0.0) {
    tracer->print_line("Zero right hand side vector.");
    return 0;
  }
  tracer->print_line("Starting PCG ");
  tracer->print_text(" epsilon : ");
  tracer->print_real(epsilon);
  tracer->new_line();
  tracer->print_text(" residual : ");
  tracer->new_line();
  d = z;
  double rho = rho0;
  for (int i = 1;; ++i) {
    // Tested before the work of the step, so at most max_iterations - 1 steps are done; a limit of
    // 1 returns -1 with x unchanged.
    if (i >= max_iterations) {
      if (pcg) {
        tracer->print_text("Failed after ");
        tracer->print_int(i);
        tracer->print_line(" iterations");
      }
      return -i;
    }
    std::fill(q.begin(), q.end(), 0.0);
    multiply_add(d.data(), q.data());
    // The step length that minimises the error along d, with rho still holding the product r·z of
    // the previous step.
    const double alpha = rho / dot(d, q);
    for (size_t k = 0; k < n; ++k) x[k] += alpha * d[k];
    // The cheap update of r gathers rounding errors, so every 50th step computes b - A x afresh.
    if (i % 50 != 0) {
      for (size_t k = 0; k < n; ++k) r[k] -= alpha * q[k];
    } else {
      residual();
    }
    precondition(z);
    const double rho1 = dot(r, z);
    // The ratio needs the old rho, which is why rho is replaced only further down, when another
    // step follows.
    for (size_t k = 0; k < n; ++k) d[k] = z[k] + rho1 / rho * d[k];
    tracer->print_text("  ");
    tracer->print_real(std::sqrt(std::fabs(rho1 / rho0)));
    tracer->new_line();
    // rho is a squared measure of the residual, hence the square of epsilon: 1e-6 asks for a
    // reduction of rho by 1e-12.
    if (std::fabs(rho1) >= epsilon * epsilon * std::fabs(rho0)) {
      rho = rho1;
      continue;
    }
    if (pcg) {
      tracer->print_text("Success after ");
      tracer->print_int(i);
      tracer->print_line(" iterations");
    }
    return i;
  }
}
