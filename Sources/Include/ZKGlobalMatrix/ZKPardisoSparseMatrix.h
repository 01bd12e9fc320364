// ZKPardisoSparseMatrix: the global matrix of SOLVER PARDISO.
//
// The matrix is kept row by row in 1-based compressed rows (a, ia, ja; a symmetric
// matrix holds its upper triangle, every row ascending with its diagonal in place) and
// is factorised and solved by the PARDISO call of the platform layer. Entries arrive
// in place through the row's column search (map kinds 1, 2, 4, 8, 16 of
// SPARSE_MAP_INDEXING), or (kind 32) into per-thread coordinate lists that are
// compacted, merged and converted to compressed rows just before the factorisation.
#pragma once

#include <cstdint>
#include <vector>

#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"

// One coordinate-list entry: a value and its 1-based column.
struct MatrixValueColId {
  double value = 0.0;
  int32_t column = 0;
  MatrixValueColId* next = nullptr;
};

// One thread's coordinate lists: rows[i] holds entries of equation i + 1; spare_nodes
// recycles nodes merged away by a compaction.
struct ThreadMatrixRows {
  std::vector<MatrixValueColId*> rows;
  MatrixValueColId* spare_nodes = nullptr;
};

class ZKPardisoSparseMatrix : public ZKGlobalMatrix {
  ZK_DECLARE_OBJECT(ZKPardisoSparseMatrix, ZKGlobalMatrix)

 public:
  ZKPardisoSparseMatrix();
  ZKPardisoSparseMatrix(const ZKPardisoSparseMatrix& src);
  ~ZKPardisoSparseMatrix() override;
  ZKPardisoSparseMatrix& operator=(const ZKPardisoSparseMatrix& src);

  void Serialize(CArchive& ar) override;

  void set_matrix_symmetry(Symmetry s) override;
  // Sizes ia to n + 1 (ia(n+1) = storage + 1), a and ja to storage; the caller fills them.
  void set_matrix(int n, int storage_size, Symmetry s, int unify) override;
  double* value_ptr(int row, int column, int& hint) override;
  double value(int row, int column, int& hint) override;
  // k <= 0: ia(-k + 1)... as a reference into ia at position -k; k > 0: ja(k).
  int& operator()(int k) override;
  double& operator()(int i, Location location) override;
  // The stored cell (row, column); in coordinate-list mode, until the lists are
  // converted, a new entry of the calling thread's list, into which the caller adds.
  double& operator()(int row, int column, int& hint) override;
  void set_up_global_dofs_mapping() override;
  void zero() override;
  void multiply_by_vector(ZKGlobalVector& x, ZKGlobalVector& y, int ignored) override;
  void add_matrix(ZKGlobalMatrix& other, double factor, int half_bandwidth) override;
  int calculate_half_bandwidth() override;
  void unify_matrix() override;
  void triangulize() override;
  void back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                       int warn_zero) override;
  virtual void check_required_space(unsigned long long temporary, unsigned long long& data,
                                    unsigned long long& solution, unsigned long long& access,
                                    unsigned long long& total);
  virtual unsigned calculate_sparse_matrix_maping(unsigned previous_hash);
  virtual int get_kprn(int row, int column, int& hint);

  // ---- plain-data structure and assembly ----
  // The structure of neq equations fed by the element equation lists (1-based numbers,
  // 0 skipped), with map kinds `kinds`; returns the structure hash and keeps the arrays
  // when it equals previous_hash (0 always rebuilds).
  unsigned build_structure(int neq, const ZKElementEquations& elements, int kinds, int threads, unsigned previous_hash);
  // Adds one entry (row, column) in the storage's mode; thread selects the list.
  void add_to_matrix(int row, int column, double value, int thread, int& hint);

  // ---- the coordinate-list pipeline ----
  void compact_consolidate_convert_coo_to_csr();
  void compact_matrix();
  void compact_matrix(unsigned long long thread);
  static void compact_matrix_row(MatrixValueColId*& row, MatrixValueColId*& spare);
  void convert_coo_to_csr();
  void get_memory_for_matrix_coo_csr(unsigned long long& entries, unsigned long long& spare);

  // ---- PARDISO ----
  void setup_PARDISO_parameters();
  void setup_iparm_array();
  void check_error_code(int code);
  void release_factorisation();

  void print_statistics(unsigned long long temporary_memory);

  int get_map_kinds() const { return map_kinds; }
  void set_map_kinds(int kinds) { map_kinds = kinds; }
  int get_iparm(int k) const { return iparm[k - 1]; }
  int get_mtype() const { return mtype; }
  bool holds_factorisation() const;
  const std::vector<double>& values() const { return a; }
  const std::vector<int>& row_starts() const { return ia; }
  const std::vector<int>& columns() const { return ja; }

 protected:
  void free_thread_rows(size_t from);
  void size_thread_rows(size_t count);
  void copy_thread_rows(const ZKPardisoSparseMatrix& src);

  // The sparse storage's arrays, 1-based in content.
  std::vector<double> a;
  std::vector<int> ia, ja;
  int32_t map_kinds = 1;
  unsigned structure_hash = 0xFFFFFFFFu;
  unsigned long long access_map_memory = 0;
  int32_t statistics_prints = 0;

  std::vector<ThreadMatrixRows> thread_rows;
  void* pt[64] = {};
  int32_t maxfct = 1, mnum = 1, mtype = 2, phase = 11, n = 0;
  double* a_ptr = nullptr;
  int* ia_ptr = nullptr;
  int* ja_ptr = nullptr;
  int* perm = nullptr;
  int32_t nrhs = 1;
  int32_t iparm[64] = {};
  int32_t msglvl = 0;
  double* b_ptr = nullptr;
  double* x_ptr = nullptr;
  int32_t error = 0;
  std::vector<double> solution_scratch;
  // The element equation lists of the numbering, between it and the structure build.
  ZKElementEquations numbered_equations;
};
