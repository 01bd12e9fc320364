// ZKSkyLineMatrix: the default storage and direct solver of the global system.
//
// Variable-band (profile) storage by columns, factorised in place by an active-column
// Crout scheme (L D L^T symmetric, L D U unsymmetric). Layout, 1-based: address(j) is
// the sum of the heights of columns 1..j (address(0) = 0); column j of the upper
// triangle holds rows j - h(j) .. j - 1 at positions address(j-1)+1 .. address(j), and
// row i of the lower triangle holds columns i - h(i) .. i - 1 at the same positions as
// column i of the upper one. A symmetric matrix keeps one array for both triangles.
// After triangulize the diagonal holds the reciprocal pivots (a zero pivot stays as is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "MFC/ZKLargeArrayBasicUM_Impl.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"

typedef LAB_UM<unsigned long long, unsigned long long> ZKColumnAddressTable;

// Equation lists of elements in compressed form: element e feeds the equations
// equations[starts[e]] .. equations[starts[e+1]-1] (1-based numbers; 0 is skipped).
struct ZKElementEquations {
  std::vector<int> equations;
  std::vector<size_t> starts{0};
  void add(const int* eqs, int n) {
    equations.insert(equations.end(), eqs, eqs + n);
    starts.push_back(equations.size());
  }
  size_t count() const { return starts.size() - 1; }
};

// Whether this processor has the skyline kernels' variant of a vector width (8, 4 or 1
// doubles).
bool zk_skyline_has_vector_width(int width);
// The widest of those variants this processor has: the one the skyline runs by.
int zk_skyline_widest_vector_width();
// The kernels of the factorisation by tiles, by the variant of the given vector width
// (8, 4 or 1 doubles; false where this processor lacks it). Every variant gives the
// same bits. The tile product C(m x n) -= A^T B, A^T by rows (entry (p, r) at
// At[p + r lda]), B by rows (entry (r, q) at B[q + r ldb]), C by columns.
bool zk_skyline_tile_product(int width, int m, int n, int k, const double* At, size_t lda, const double* B, size_t ldb,
                             double* C, size_t ldc);
// Entries j0 .. n-1 of row i of G (rows ld apart) less u[r] G(r, j) for r0 <= r < i.
bool zk_skyline_eliminate_row(int width, int j0, int i, int r0, int n, const double* u, double* G, size_t ld);
// The kernels of the sweeps by panels, likewise. The lanes of a dot product: lanes[l]
// plus col[r - top] x[r] for the rows r0 <= r < r1 (1-based, top <= r0) that are l past
// a multiple of eight, in the order of r; other rows of their groups of eight add +0.
bool zk_skyline_dot_lanes(int width, const double* col, int top, int r0, int r1, const double* x, double* lanes);
// y[i] less a u[i] for i < n, one fused multiply-add each.
bool zk_skyline_update(int width, int n, double a, const double* u, double* y);

// Where the threads of a factorisation by tiles spent their processor time, summed over
// the threads (seconds): in the tasks' own work and spinning for other tasks.
struct ZKSkyLineTaskTimes {
  double working = 0, waiting = 0;
  int tasks = 0;
};

class ZKSkyLineMatrix : public ZKGlobalMatrix {
  ZK_DECLARE_OBJECT(ZKSkyLineMatrix, ZKGlobalMatrix)

 public:
  ZKSkyLineMatrix();
  ZKSkyLineMatrix(const ZKSkyLineMatrix& src);
  ~ZKSkyLineMatrix() override = default;
  ZKSkyLineMatrix& operator=(const ZKSkyLineMatrix& src);

  void Serialize(CArchive& ar) override;

  void set_matrix_symmetry(Symmetry s) override;
  void set_matrix(int neq, int profile, Symmetry s, int unify) override;
  double* value_ptr(int i, int j, int& hint) override;
  double value(int i, int j, int& hint) override;
  // Column address i of the table (a 32-bit view of the 64-bit entry).
  int& operator()(int i) override;
  double& operator()(int i, Location location) override;
  double& operator()(int i, int j, int& hint) override;
  void set_up_global_dofs_mapping() override;
  void zero() override;
  void add_matrix(ZKGlobalMatrix& other, double x, int) override;
  int calculate_half_bandwidth() override;
  void unify_matrix() override;
  void triangulize() override;
  void back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                       int warn_zero) override;
  // back_substitute on count right-hand sides b[k] with one pass over the factors: each
  // gets the bits, out[k] and the warning (where warn_zero[k]) of its own solve.
  void back_substitute_several(ZKGlobalVector* const* b, double* out, const int* warn_zero, int count,
                               int compact_first, int update_slaves);
  virtual void check_required_space(unsigned long long& matrix_bytes, unsigned long long& solver_bytes);

  // Profile steps on plain equation data: heights from every element's smallest
  // equation, addresses, sizes and the statistics block on the current output.
  // neq equations, total = all active dofs before elimination.
  void set_up_profile(int neq, int total, const ZKElementEquations& elements);

  // Pivot reduction of one column (see triangulize).
  void reduce_column(double* lower, double* upper, const double* diag, unsigned long long n, double& d);

  // The factorisation step of triangulize, without its report and scaling: column by
  // column, or by panels of panel_width columns, a multiple of 16, whose updates are
  // dense products, threaded over a partition fixed by the profile.
  // factorisation_panel_width gives the width triangulize uses, 0 for column by column.
  // threads 0: the engine's thread count, no more than are free on the machine; more:
  // that many threads whatever the load (the factors are the same either way).
  // tall_columns_by_rows false: every column on its own (the same factors, bit for bit);
  // true: the tall last columns by rows, shared by the threads.
  void factorise_by_columns(bool tall_columns_by_rows = true, int threads = 0);
  void factorise_by_panels(int panel_width, int threads = 0);
  int factorisation_panel_width() const;
  // The factorisation step on band-like symmetric profiles: square tiles of tile_width
  // columns, a task per block column that takes all its updates in turn, so that its
  // tiles stay in one processor's cache, while the block columns after it take theirs
  // in step. Each tile takes its updates in one fixed order, so the factors do not
  // depend on the thread count (threads as for factorise_by_panels). An unsymmetric
  // matrix goes by panels. factorisation_tile_width gives the width triangulize uses,
  // 0 for none. times, where given, takes where the threads spent their time.
  void factorise_by_tiles(int tile_width, int threads = 0, ZKSkyLineTaskTimes* times = nullptr);
  int factorisation_tile_width() const;
  // The sweeps of back_substitute on x (1-based, x[1] .. x[n]) from equation first, the
  // first nonzero: column by column on the library (panel_width 0) or on the sweeps'
  // own kernels (any width > 0: the bits do not depend on it; back_substitute takes
  // them where the factorisation goes by panels or tiles). On the thread of the call.
  // out += b^T A^-1 b.
  void substitute(double* x, int first, int panel_width, double& out);
  // The same on count right-hand sides x[k] from their equations first[k] at once, each
  // column of the factors read once for all of them; out[k] += b_k^T A^-1 b_k.
  void substitute(double* const* x, const int* first, int count, int panel_width, double* out);

  unsigned long long get_profile_size() const { return profile_size; }
  // The tall columns whose blocks of zeros the sweeps pass over (none before triangulize).
  int zero_block_columns() const { return zero_blocks.valid ? static_cast<int>(zero_blocks.columns.size()) : 0; }
  unsigned long long column_address(int j) const { return j <= 0 ? 0 : column_address_table(j); }
  unsigned long long column_height(int j) const { return column_address(j) - column_address(j - 1); }
  double& diagonal_entry(int i) { return diagonal(i); }
  // The cell (i, j) as operator() gives it, without its call and without dropping the
  // pending factors again: the element scatter drops them once (begin_scatter), before
  // its first cell.
  void begin_scatter() { drop_pending_factors(); }
  double& scatter_cell(int i, int j) {
    double* p = entry_ptr(i, j);
    if (p == nullptr) beyond_band_error();
    return *p;
  }
  // Column j of the upper triangle as the scatter reads it, found once for the cells of
  // an element in it: its pivot, the cell of row j - 1 and its height.
  struct ScatterColumn {
    double* pivot;
    double* last;
    unsigned long long height;
  };
  ScatterColumn scatter_column(int j) {
    const unsigned long long h = column_height(j);
    return {&diagonal(j), h > 0 ? upper_profile.GetData() + (column_address(j) - 1) : nullptr, h};
  }
  // The cell (i, j), i <= j, of that column: scatter_cell(i, j).
  double& scatter_cell(const ScatterColumn& column, int i, int j) {
    if (i == j) return *column.pivot;
    const unsigned long long d = static_cast<unsigned long long>(j - i);
    if (d > column.height) beyond_band_error();
    return *(column.last - (d - 1));
  }

 protected:
  void point_lower_profile();
  [[noreturn]] void beyond_band_error();

  // The last matrix factorised by tiles, as it came to the factorisation, with its
  // factors and reduced pivots: work data, neither copied nor stored. A modified
  // Newton-Raphson step that starts again from the same state assembles the same
  // matrix; its factors are then taken back, bit for bit, with the pivot checks and
  // reports of a factorisation, instead of computing them again.
  struct KeptFactors {
    std::vector<unsigned long long> addresses;
    std::vector<double> diagonal;            // the matrix factorised,
    LAB_UM<double, double> profile;          // whose array it takes over
    // The lines (eight entries from a multiple of eight) of profile that are not all zero
    // bits, found as the factorisation loads it (known: all of them found).
    std::vector<uint32_t> profile_lines;
    bool profile_lines_known = false;
    // The matrix factorised before, with its lines: the next matrix assembles into it
    // once those lines are cleared, instead of clearing a whole array of factors.
    LAB_UM<double, double> spare;
    std::vector<uint32_t> spare_lines;
    // The profile's array is all zeros: the spare cleared by a hand-over that set_up_profile
    // made, untouched since (a new profile of the same size comes before each assembly).
    bool cleared = false;
    std::vector<double> factor_diagonal;     // its factors
    LAB_UM<double, double> factor_profile;
    std::vector<double> pivots;              // the reduced pivots
    bool valid = false;
    // The factors' profile still in the matrix, where the solutions read it: the next
    // operation that writes the whole profile hands its array over to the store (a
    // copy would cost a pass over the profile); one that changes entries drops it.
    bool pending = false;
    // The matrix holds these factors, unchanged since they were made or taken back.
    bool in_matrix = false;
    // The first solution with them: each right-hand side's first equation, its entries
    // as they came to the sweeps and as they left them (back to back), its b^T A^-1 b.
    // A step started again from the same state solves the same right-hand sides again.
    struct Solution {
      bool own_kernels = false;
      std::vector<int> first;
      std::vector<double> in, out, sums;
    };
    std::unique_ptr<Solution> solution;
  };
  bool take_kept_factors();
  // The matrix's profile goes into the store as it stands (its array handed over, not
  // copied) and the profile gets an array of its size for the factors; returns the
  // matrix's profile to factorise from, or nullptr where nothing is kept.
  const double* keep_matrix();
  void keep_factors();
  // True where the profile's array is then all zeros (the spare with its lines cleared).
  bool hand_over_factors();
  void drop_pending_factors() {
    if (kept_factors) kept_factors->pending = kept_factors->in_matrix = kept_factors->cleared = false;
    zero_blocks.valid = false;
  }
  // The tall columns of a symmetric factor by their runs of blocks of sixteen entries
  // (from the column's top) that hold a nonzero entry: most of such a column is zeros
  // (rows it couples to through no elimination), and the sweeps pass over them instead
  // of reading them from memory at every solution. Found after a factorisation; not
  // valid once the profile may have changed.
  struct ZeroBlocks {
    bool valid = false;
    std::vector<int> columns;        // ascending
    std::vector<uint32_t> first;     // the runs of columns[k]: runs[first[k] .. first[k + 1])
    std::vector<uint32_t> runs;      // pairs: the first block of a run and the one after it
  };
  void find_zero_blocks();
  // substitute from out = 0, or, where the matrix holds the kept factors and the
  // right-hand sides are those of their first solution bit for bit, that solution's
  // results taken back.
  void substitute_or_take_kept(double* const* x, const int* first, int count, int panel_width, double* out);
  bool holds_kept_factors() const;
  bool take_kept_solution(double* const* x, const int* first, int count, bool own_kernels, double* out) const;
  double* entry_ptr(int i, int j) {
    if (i == j) return &diagonal(i);
    if (i < j) {
      if (static_cast<unsigned long long>(j - i) > column_height(j)) return nullptr;
      return &upper_profile(column_address(j) - (j - i) + 1);
    }
    if (static_cast<unsigned long long>(i - j) > column_height(i)) return nullptr;
    return &(*lower_profile_ptr)(column_address(i) - (i - j) + 1);
  }
  // factorise_by_tiles reading the matrix's profile from source (profile_size entries,
  // from the first), the factors going into the profile.
  void factorise_by_tiles_from(const double* source, int tile_width, int threads, ZKSkyLineTaskTimes* times);
  std::unique_ptr<KeptFactors> kept_factors;
  ZeroBlocks zero_blocks;

  unsigned long long profile_size = 0;
  // Every matrix owns its table: copies and assignments copy it, so that a copy never
  // depends on the life or the renumbering of its source.
  ZKColumnAddressTable column_address_table;
  LAB_UM<double, double> upper_profile;
  LAB_UM<double, double> lower_profile;
  LAB_UM<double, double>* lower_profile_ptr = nullptr;
  LAB_UM<double, double> diagonal;
};
