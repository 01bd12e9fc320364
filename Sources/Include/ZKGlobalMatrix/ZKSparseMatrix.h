// ZKSparseMatrix: the global matrix of the iterative solvers (SOLVER 1..15), and the
// base of the PARDISO and direct sparse storages.
//
// One-based compressed sparse columns: column j holds its entries at positions
// ia(j) .. ia(j+1)-1 of ja (rows) and a (values), the diagonal first, the other rows
// ascending; a symmetric matrix keeps the diagonal and the part below it. The structure
// comes from per-equation collections of the kind SPARSE_MAP_INDEXING selects (bits:
// 1 intervals, 2 intervals filled per element node, 4 hash sets, 8 hash maps with the
// positions, 16 ordered sets, 32 per-thread coordinate lists converted before the
// solution; 1024 lets kind 8 trust a position hint). A hash of the collections keeps
// the arrays while the structure is unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKIdsMap/ZKIdsMapUM.h"

// One coordinate-list entry: a value and its 1-based row.
struct MatrixValueRowId {
  double value;
  int32_t row;
};

// The coordinate lists of one worker thread: one list per column (list j-1 holds
// column j) and its recycled nodes.
struct ThreadMatrixColumns {
  std::vector<std::forward_list<MatrixValueRowId>> columns;
  std::forward_list<MatrixValueRowId> spare_nodes;
};

// An equation's set as sorted disjoint closed intervals [first, last].
typedef std::vector<std::pair<int, int>> ZKSparseIntervalList;

class ZKSparseMatrix : public ZKGlobalMatrix {
  ZK_DECLARE_OBJECT(ZKSparseMatrix, ZKGlobalMatrix)

 public:
  ZKSparseMatrix() = default;
  ZKSparseMatrix(const ZKSparseMatrix& src);
  ~ZKSparseMatrix() override = default;
  ZKSparseMatrix& operator=(const ZKSparseMatrix& src);

  void Serialize(CArchive& ar) override;

  // ---- the storage interface ----
  void set_matrix_symmetry(Symmetry s) override { symmetry = s; }
  void set_matrix(int n, int storage_size, Symmetry s, int unify) override;
  double* value_ptr(int row, int column, int& hint) override;
  double value(int row, int column, int& hint) override;
  // i <= 0: entry -i of ia; i > 0: entry i of ja.
  int& operator()(int i) override;
  // Location 0: the diagonal of equation i (first in its column); 10: value entry i.
  double& operator()(int i, Location location) override;
  double& operator()(int row, int column, int& hint) override;
  void set_up_global_dofs_mapping() override;
  void zero() override;
  void add_element_matrix(int group, int element, ZKGlobalVector& u, ZKGlobalVector& f) override;
  void multiply_by_vector(ZKGlobalVector& x, ZKGlobalVector& y, int half_bandwidth) override;
  void add_matrix(ZKGlobalMatrix& other, double factor, int half_bandwidth) override;
  int calculate_half_bandwidth() override;
  void unify_matrix() override;
  void triangulize() override;
  void back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                       int warn_zero) override;
  virtual void check_required_space(size_t temporary, size_t& data, size_t& solution, size_t& access,
                                    size_t& total);
  // Collects the sets, builds ia and ja unless the structure is unchanged; the hash.
  virtual unsigned calculate_sparse_matrix_maping(unsigned previous_hash);

  // ---- structure on plain data ----
  // The structure of n equations from the equation lists of the elements (their own
  // equations and the masters of their slaves); previous_hash as above.
  unsigned build_structure(int n, const std::vector<std::vector<int>>& element_equations, unsigned previous_hash);
  void allocate_dof_id_into_sparse_map(int row, int column, int ignored);
  void copy_src_sparse_map_at_global_dof_jd_into_new_sparse_map(int row);
  unsigned hash_sparse_map();
  void put_diag_first_in_index2data(int column, int count);
  void print_statistics(size_t temporary_memory);

  // ---- values ----
  // Adds one entry: located in place (kinds 1..16) or appended to list `thread` (32).
  void add_to_matrix(int row, int column, double value, int thread, int hint);
  // Scatters K (the dofs of eqs[0..m-1], 1-based equations, 0 skipped) into the matrix.
  void add_equations_matrix(const int* eqs, int m, const double* K, int thread);

  // ---- coordinate lists ----
  void compact_matrix_col(std::forward_list<MatrixValueRowId>& column, std::forward_list<MatrixValueRowId>& spare);
  void compact_matrix(size_t thread);
  void compact_matrix();
  void get_memory_for_matrix_coo_csc(size_t& list_bytes, size_t& spare_bytes);
  void compact_consolidate_convert_coo_to_csc();
  void convert_coo_to_csc();
  // Gives container t exactly n column lists (surplus lists freed).
  void prepare_thread_columns(size_t thread);
  // Kind 32 alone before the conversion: entries are reached through the lists (a
  // lookup for writing appends a zero entry the caller adds into; a read sums the list).
  bool collecting_lists() const;

  // ---- iterative solution settings ----
  void set_tolerance(double tolerance, int itol, AB_UM<double, double>* soln);
  void set_xiter(AB_UM<double, double>& x) { xiter = x; }
  void set_number_of_dir_vectors(int count);
  void set_output_msg_level(int level) { output_msg_level = level; }
  void calculate_nel(int& count);
  void calculate_nu_and_nl(int& nu, int& nl);

  // ---- read access ----
  AB_UM<double, double>& values() { return a; }
  AB_UM<int, int>& column_starts() { return ia; }
  ZKIdsMapUM<int, int>& rows() { return ja; }
  int number_of_entries() const { return ja.GetSize(); }
  int get_map_kinds() const { return map_kinds; }
  void set_map_kinds(int kinds) { map_kinds = kinds; }
  unsigned get_structure_hash() const { return structure_hash; }
  int get_itol() const { return itol; }
  double get_tolerance() const { return tolerance; }
  int get_number_of_dir_vectors() const { return number_of_dir_vectors; }
  AB_UM<double, double>& get_xiter() { return xiter; }
  double get_last_solution_norm() const { return last_solution_norm; }
  double get_last_rhs_norm() const { return last_rhs_norm; }
  std::vector<ThreadMatrixColumns>& get_thread_columns() { return thread_columns; }
  int get_statistics_prints() const { return statistics_prints; }
  // The interval list of an equation (kind 1, or kind 2 with bit 2).
  ZKSparseIntervalList& interval_list(int row) {
    return ((map_kinds & 2) != 0 ? element_interval_maps : interval_maps)[static_cast<size_t>(row) - 1];
  }

 protected:
  virtual int get_kprn(int row, int column, int& hint);
  // The binary search for row within positions [first, last]; below 1 when absent.
  int search_row(int row, int first, int last) const;
  void insert_interval(ZKSparseIntervalList& list, int c);
  double* pending_cell(int row, int column);

  AB_UM<double, double> a;
  AB_UM<int, int> ia;
  ZKIdsMapUM<int, int> ja;
  int32_t itol = 1;
  AB_UM<double, double> soln;
  int32_t output_msg_level = 4;
  AB_UM<double, double> rwork;
  AB_UM<int, int> iwork;
  AB_UM<double, double> xiter;
  double tolerance = 0.0;
  int32_t number_of_dir_vectors = -1;
  double last_solution_norm = 0.0;
  double last_rhs_norm = 0.0;
  uint32_t structure_hash = 0xFFFFFFFFu;
  uint64_t access_map_memory = 0;
  int32_t map_kinds = 1;
  std::vector<ZKSparseIntervalList> interval_maps;
  std::vector<ZKSparseIntervalList> element_interval_maps;
  AB_UM<int, int> element_dofs_buffer;
  std::vector<std::unordered_set<int32_t>> hash_sets;
  std::vector<std::unordered_map<int32_t, int32_t>> position_maps;
  std::vector<std::set<int32_t>> ordered_sets;
  std::vector<ThreadMatrixColumns> thread_columns;
  int32_t statistics_prints = 0;
};
