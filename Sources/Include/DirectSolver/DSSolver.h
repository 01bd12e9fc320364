// The block-sparse direct solver: the compressed-column descriptor of a matrix, the
// fill-reducing block ordering with the factor structure, the block matrices that hold
// values and factor (L D L^T and L L^T by block rows, left-looking), and the front that
// loads, allocates, factorises and solves. Classes are 0-based; blocks are bs x bs,
// column-major.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "DirectSolver/MathTracer.h"
#include "ZKGlobalMatrix/SparseConectivityMtx.h"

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
  bool holds_fill = false;  // the structure is the symbolic factorisation's
};

// The block graph of a descriptor (bs consecutive equations per block, both triangles,
// no diagonal) and its approximate-minimum-degree ordering with the symbolic factorisation.
// With positions (equation -> node-dof position, nodes blocks) the blocks are the nodes.
std::unique_ptr<SparseConectivityMtxII> make_block_graph(const SparseColumnMtx& m, int bs,
                                                         const std::vector<int>* positions = nullptr, int nodes = 0);
std::unique_ptr<Ordering> make_block_ordering(const SparseColumnMtx& m, int bs, MathTracer& tracer);

// The supervariables of the blocks of bs positions: the positions of one block whose
// scalar adjacency, the position itself included, is the same form one class. The graphs
// are those of the positions (blocks of one) and of the blocks; `filled` marks the
// positions that hold an equation.
struct BlockSplit {
  std::vector<int> class_of;  // per position, numbered block by block; -1 without an equation
  int classes = 0;
  long scalar_entries = 0;  // of the symmetric pattern with its diagonal
  long block_entries = 0;   // the same with whole blocks (the pairs of their equations)
  bool coupled_within = false;  // some block couples two positions of its own
  // Blocks of one position pay where no block couples its own positions (the nodes of
  // finite elements always couple theirs) and whole blocks would hold at least twice
  // the pattern.
  bool pays() const { return !coupled_within && scalar_entries > 0 && 2 * scalar_entries <= block_entries; }
};
BlockSplit split_blocks(const SparseConectivityMtxII& scalar_graph, const SparseConectivityMtxII& block_graph, int bs,
                        const std::vector<char>& filled);
// False where the descriptor alone shows that the split cannot pay (an entry within a
// block, or each column's entries once too many): a cheap look before the graph of the
// positions is built.
bool split_may_pay(const SparseColumnMtx& m, const SparseConectivityMtxII& block_graph, int bs,
                   const std::vector<int>* positions);

// Levels from the node of smallest row size of each component, neighbours in descending
// row order.
IntArrayList cuthill_mckee_list(const SparseConectivityMtxII& graph);

// Minimum degree with exact degrees on the quotient graph, supervariables merged; the
// nodes of `last` are eliminated after all others.
std::vector<int> minimum_degree_ordering(const SparseConectivityMtxII& graph, const IntArrayList* last);

// Ordering codes: 0 none, 1 reverse Cuthill-McKee, 2 Cuthill-McKee, 3 minimum degree,
// 4 approximate minimum degree, 5 the same without fill (incomplete factorisations),
// 6 recursive bisection, 7 METIS nested dissection, 8 COLAMD (symmetric), 9 approximate
// minimum degree with aggressive absorption; others give none. The nodes of `last`
// (minimum-degree codes) are ordered last.
std::unique_ptr<Ordering> make_ordering(SparseConectivityMtxII& graph, int code, const IntArrayList* last,
                                        MathTracer& tracer);
// The order alone (no structure).
std::unique_ptr<Ordering> make_order(SparseConectivityMtxII& graph, int code, const IntArrayList* last,
                                     MathTracer& tracer);
// A block order expanded to the positions of the scalar graph (those of each block in
// turn), renumbered by a postorder of the scalar elimination tree, with the scalar
// factor structure; code 5 keeps the order and the pattern without fill.
std::unique_ptr<Ordering> expand_ordering(const SparseConectivityMtxII& scalar_graph, const Ordering& blocks, int bs,
                                          int code);

struct SupernodalPlan;

// Block L D L^T (mode 0) or L L^T (mode 1) of a symmetric matrix, or block L U (mode 2)
// of a structurally symmetric one. A block row i keeps its diagonal block and the upper
// blocks A(J, i) of the columns J of its structure; the L U form also keeps the lower
// blocks A(i, J), transposed.
class SparseGridMtx {
 public:
  // dof_positions (when given) maps each equation to its node-dof position; otherwise
  // equation e sits at position e.
  SparseGridMtx(const SparseColumnMtx& m, int bs, std::unique_ptr<Ordering> ordering, MathTracer* tracer,
                int mode, const std::vector<int>* dof_positions = nullptr);
  int dimension() const { return block_rows * block_size; }
  // The values stored; of the L U form only its upper blocks (its diagonal blocks stand
  // apart), at least one.
  long nonzero_count() const {
    const long all = static_cast<long>(values.size());
    if (arithmetics.mode != 2) return all;
    return std::max(all - static_cast<long>(block_rows) * area, 1L);
  }
  long block_multiplications() const { return block_mults; }
  // The cell of (i, j), 0-based equations (symmetric forms: (i, j) and (j, i) share
  // one); null when the pair is outside the structure.
  double* element_ptr(int i, int j);
  void clear();
  // clear, then every stored entry of the descriptor assigned to its cell.
  void load_values(const SparseColumnMtx& m);
  // The complete L D L^T and L L^T run supernode by supernode on dense panels (BLAS),
  // unless the tracer asks about zero pivots, with the threads free on the machine (or
  // forced_threads); the factor does not depend on their count.
  void factorize(int forced_threads = 0);
  void factorize_lu();
  void factorize_by_block_rows();
  // A pivot the last factorisation replaced: the equation (0-based), its diagonal before
  // the factorisation and the pivot the reduction left.
  struct ReplacedPivot {
    int equation;
    double unreduced, reduced;
  };
  // By ascending equation; padding positions are left out.
  std::vector<ReplacedPivot> replaced_pivots() const;
  // x := A^-1 b, vectors over positions (padding positions included); b and x may be one.
  void solve(const double* b, double* x);
  // Static condensation of the last k block rows (L D L^T): the leading rows are
  // factorised, the trailing ones keep the Schur complement, unscaled. The vectors are
  // over positions, in place.
  void partial_factorize(int k);
  void solve_leading(double* x, int k);
  void condense_rhs(double* x, int k);
  void back_substitute_leading(double* x, int k);
  // out (m x m, column-major) := the stored values of the pairs of the m equations.
  void extract_dense(double* out, const std::vector<int>& equations);
  void print_statistics(long blocks, long source_nonzeros);
  int get_block_rows() const { return block_rows; }
  int get_block_size() const { return block_size; }
  int get_equations() const { return equations; }
  // The supernodes of the complete factorisations and their panels' memory, found and
  // touched once for all the factorisations of this structure.
  void prepare_supernodes();
  bool factorizes_by_supernodes() const {
    return arithmetics.mode == 1 || (arithmetics.mode == 0 && tracer->pivot_replacement != 0.0);
  }

 private:
  double* diagonal_block(int i) { return values.data() + static_cast<size_t>(i) * area; }
  double* cell(int p, int q);
  void factorize_leading(int lead, bool report);
  void factorize_supernodal(int forced_threads);
  // Before a factorisation: each position's row scale (the largest magnitude of its row)
  // and diagonal, and no pivot replaced yet.
  void take_pivot_scales();
  // The sweeps over block rows [r0, r1) of a vector in factor order.
  void forward_rows(double* y, int r0, int r1);
  void diagonal_rows(double* y, int r0, int r1);
  void backward_rows(double* y, int r0, int r1);
  void to_factor_order(const double* x, std::vector<double>& y) const;
  void from_factor_order(const std::vector<double>& y, double* x) const;
  const std::vector<int>* dof_positions;
  int block_size, area, block_rows, equations;
  std::unique_ptr<Ordering> ordering;
  std::vector<size_t> offsets;  // first off-diagonal block of each row
  std::vector<double> values;
  std::vector<double> lower_values;  // L U: the lower blocks at the offsets of the upper ones
  DenseMatrixArithmetics arithmetics;
  MathTracer* tracer;
  long block_mults = 0;
  long block_count = 0;
  // In factor order: the rows' scales and diagonals before the factorisation, and the
  // pivots the reduction left where they were replaced (NaN elsewhere).
  std::vector<double> pivot_scales, unreduced, replaced;
  std::shared_ptr<SupernodalPlan> plan;  // of prepare_supernodes
};

// y += A x over the descriptor's entries; the symmetric form mirrors those off the diagonal.
void multiply_add_unsymmetric(const SparseColumnMtx& m, const double* x, double* y);
void multiply_add_symmetric(const SparseColumnMtx& m, const double* x, double* y);

// The front. Solver types: 0 L D L^T, 1 L L^T, 2 L U, 3 and 4 the incomplete L D L^T
// and L L^T (structure without fill), 5 diagonal scaling only, 6 the L D L^T matrix
// without factorisation. Storage 0 is block sparse; storage 1 (skyline) accepts type 0
// and leaves right-hand sides as they are.
class DSSolver {
 public:
  explicit DSSolver(MathTracer* tracer = nullptr);
  ~DSSolver();
  int initialize(int flag, int solver_type, int storage_type);
  int set_ordering(int code);
  int load_matrix_copy(const SparseColumnMtx& m, int block_size) { return load_matrix(m, block_size); }
  int load_matrix_arrays(int n, int block_size, const double* values, const int* row_index, const int* col_starts);
  // Keeps owned copies of the descriptor's arrays (values too when it has them).
  int load_matrix(const SparseColumnMtx& m, int block_size);
  // Node code numbers (nodes x dofs): c >= 0 an equation, -1 none, c <= -2 the retained
  // equation -c - 2 (the retained ones must be the last equations).
  int load_code_numbers(int nodes, uint8_t dofs_per_node, const int* codes);
  int allocate();
  int load_values(const SparseColumnMtx& m);
  int factorize();
  int allocate_and_factorize();
  int solve(double* x, const double* b);
  double check_accuracy();
  int reset() {
    release();
    return 0;
  }
  int get_keep_condensed() const { return keep_condensed; }
  int toggle_keep_condensed() { return keep_condensed = 1 - keep_condensed; }
  void multiply_add(const double* x, double* y) const;
  int solve_pcg(const double* b, double* x, double epsilon, int max_iterations) {
    return conjugate_gradients(b, x, epsilon, max_iterations, true);
  }
  int solve_cg(const double* b, double* x, double epsilon, int max_iterations) {
    return conjugate_gradients(b, x, epsilon, max_iterations, false);
  }
  // Static condensation of the retained equations: step 1 the Schur complement into out
  // (K x K) and b condensed (in condensed order), step 2 the leading solution from the
  // retained part x, step 3 the leading system alone.
  void condense(double* out, double* x, double* b, int step);
  // out ((neq - K) x K, by rows) := the descriptor's entries of the last K columns in
  // the leading rows (K the retained equations), 0 elsewhere.
  void get_coupling(double* out) const;
  void clear_values();
  double* element_ptr(int i, int j);
  void release();
  void set_tracer(MathTracer* t) { tracer = t != nullptr ? t : &own_tracer; }
  MathTracer* get_tracer() { return tracer; }
  // The factor's block rows once allocated (its blocks may be single positions).
  int get_block_rows() const { return factor != nullptr ? factor->get_block_rows() : block_rows; }
  const SparseGridMtx* get_factor() const { return factor.get(); }
  int get_neq() const { return neq; }
  int get_solver_type() const { return solver_type; }
  bool has_block_matrix() const { return factor != nullptr; }
  int get_ordering_code() const { return ordering_code; }
  // The ordering the allocation takes for a graph of `block_rows` rows: the named one, or
  // without a name, nested dissection for large complete factorisations.
  int ordering_for(int block_rows) const;

 private:
  int conjugate_gradients(const double* b, double* x, double epsilon, int max_iterations, bool preconditioned);
  void take_copy(const SparseColumnMtx& m);
  // The graph of the positions when blocks of one pay (split_blocks), else null.
  std::unique_ptr<SparseConectivityMtxII> split_graph(const SparseConectivityMtxII& graph);
  // The block rows that the node-dof positions need at the block size.
  int position_rows() const;

  MathTracer own_tracer;
  MathTracer* tracer = &own_tracer;
  SparseColumnMtx matrix;
  std::vector<int> matrix_rows, matrix_starts;
  std::vector<double> matrix_values;
  std::unique_ptr<SparseGridMtx> factor;
  std::unique_ptr<SparseGridMtx> condensed;
  int condensed_blocks = 0;
  std::unique_ptr<Ordering> dof_map;
  std::vector<int> kept_blocks, kept_equations, condensed_order;
  int solver_type = 0, storage_type = 0;
  std::vector<double> work;
  int keep_condensed = 0;
  int block_size = 3, block_rows = 0, neq = 0;
  std::vector<double> diagonal;  // type 5
  int ordering_code = 4;
  bool ordering_named = false;  // set_ordering was called since initialize
  bool skyline_allocated = false;
};
