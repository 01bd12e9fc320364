// ZKGlobalMatrix: the abstract global system matrix. Every storage (skyline, sparse,
// PARDISO, direct sparse) implements this interface; the factory picks the storage from
// the model's SOLVER setting. The second base holds the renumbering work data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKGlobalMatrix/ZKRenumberGlobalDofs.h"
#include "ZKUtils/ZKObject.h"

class ZKGlobalVector;
class ZKFEModel;
class ZKElementType;
class RM;
class RCV;
struct ZKNumberingElement;
struct ZKNumberingResult;

// 100000 times the smallest normalised double: pivots, diagonals, right-hand-side
// entries and element contributions at or below it count as zero.
inline constexpr double ZK_GM_TINY = 2.2250738585072014e-303;

class ZKGlobalMatrix : public ZKObject, public ZKRenumberGlobalDofs {
  ZK_DECLARE_OBJECT(ZKGlobalMatrix, ZKObject)

 public:
  typedef int32_t Symmetry;  // 0 unsymmetric, 1 symmetric
  typedef int32_t Location;  // -1 below the diagonal, 0 diagonal, 1 above

  ZKGlobalMatrix() = default;
  ZKGlobalMatrix(const ZKGlobalMatrix& src);
  ~ZKGlobalMatrix() override = default;
  ZKGlobalMatrix& operator=(const ZKGlobalMatrix& src);

  void Serialize(CArchive& ar) override;

  // ---- the storage interface, in slot order ----
  virtual void set_matrix_symmetry(Symmetry s);
  virtual void set_matrix(int number_of_dofs, int storage_size, Symmetry s, int unify);
  virtual double* value_ptr(int row, int column, int& hint);
  virtual double value(int row, int column, int& hint);
  virtual int& operator()(int i);
  virtual double& operator()(int i, Location location);
  virtual double& operator()(int row, int column, int& hint);
  virtual void set_up_global_dofs_mapping();
  virtual void zero();
  // Scatters the first element matrix of the calling thread's element scratch (set up by
  // set_up_element_dofs_mapping of the same element); f may be null (a null reference).
  virtual void add_element_matrix(int group, int element, ZKGlobalVector& u, ZKGlobalVector& f);
  virtual void multiply_by_vector(ZKGlobalVector& x, ZKGlobalVector& y, int half_bandwidth);
  virtual void add_matrix(ZKGlobalMatrix& other, double factor, int half_bandwidth);
  virtual int calculate_half_bandwidth();
  virtual void unify_matrix();
  virtual void triangulize();
  virtual void back_substitute(ZKGlobalVector& b, double& out, int compact_first, int update_slaves,
                               int warn_zero);

  // ---- the current model's equations and element dofs ----
  // The shared numbering over the model (nodes, constraint records, active elements):
  // the records are rewritten in the model, the nodes receive their numbers and
  // `elements` the active elements with their dof keys. Storages add their pattern.
  ZKNumberingResult number_model_dofs(ZKFEModel& model, std::vector<ZKNumberingElement>& elements);
  // The element dofs map of one element in the calling thread's element scratch (type
  // null: the group's own); the scratch matrices and vector are sized to its dofs.
  static void set_up_element_dofs_mapping(int group, int element, ZKElementType* type);
  // Lookups over the current model's nodes and records (node: model index).
  static int get_global_dof(int node, int local_dof, int quiet);
  static void find_node_and_local_dof(size_t global_dof, int& node, int& local_dof);
  // One coupling between two node dofs (not for concurrent use on one matrix).
  void add_element_cell(int node1, int local_dof1, int node2, int local_dof2, double value, int& hint);

  // ---- plain-data assembly ----
  // Adds the element matrix K (n x n) at the equations eqs[0..n-1] (1-based; 0 skips
  // the row or column). A symmetric matrix takes only entries with row <= column.
  void add_element_equations_matrix(const int* eqs, int n, const RM& K);

  // ---- generic operations ----
  void calculate_min_max_diag_values(double& min, int& min_index, double& max, int& max_index);
  double two_norm();
  // Diagonal entries below 1e-6 times their mean are raised to it (warning 717).
  static void check_for_zero_masses(RM& mass);
  // Prints v by blocks of 6 on the current output, negligible tails left out.
  static void mvectp(double* v, size_t n, const char* label);

  int get_number_of_dofs() const { return number_of_dofs; }
  int get_total_number_of_dofs() const { return total_number_of_dofs; }
  int is_symmetric() const { return symmetry == 1; }
  void set_matrix_unify(int unify) { matrix_unify = unify; }
  AB_UM<int, int>& get_nodes_order() { return nodes_order; }
  void datest(double* x, size_t n, double& out) { out = dasum(n, x, 1); }
  double dotprd(double* x, double* y, size_t n) { return ddot(n, x, 1, y, 1); }

  // Node order from plain graph data by the OPTIMIZE word (may clear the method bits
  // under ONCE). Constraint links are left out under IGNORE_BCS or ONCE.
  void renumber_nodes(int& optimize, int n, const ZKNodeGraphInput& input);
  // The node that receives the j-th place when the equations are numbered: the stored
  // permutation when the word is non-zero and the permutation covers all n nodes, else
  // node j itself (a word without a method bit never leaves the nodes unvisited).
  int node_in_numbering_order(int optimize, int n, int j) const {
    return optimize != 0 && nodes_order.GetSize() == n ? nodes_order(j) : j;
  }

  // ---- eigenvalue solvers: K phi = lambda M phi for the lowest eigenpairs ----
  // This matrix is K (symmetric, factorised in place; kept meanwhile in a temporary file
  // of the model's work folder); mass is M with the same numbering and profile. vectors
  // receives owning ZKGlobalVector pointers (made when missing), eigenvalues the values in
  // ascending order. Subspace iteration with a Sturm sequence check (skyline storage):
  void inverse_subspace_iteration(ZKGlobalMatrix& mass, AOp_UM<Op_UM<ZKObject*>>& vectors, RCV& eigenvalues,
                                  int nroot, double rtol, int max_iterations, int sturm_check, int max_sweeps,
                                  int q_requested);
  // The same with the NORMALIZE_EIGENVECTORS setting given (1 YES, 0 NO).
  void inverse_subspace_iteration(ZKGlobalMatrix& mass, AOp_UM<Op_UM<ZKObject*>>& vectors, RCV& eigenvalues,
                                  int nroot, double rtol, int max_iterations, int sturm_check, int max_sweeps,
                                  int q_requested, int normalize);
  // The generalized Jacobi method on the whole matrices (small systems).
  void jacobi_eigenvalue_calculation(ZKGlobalMatrix& mass, AOp_UM<Op_UM<ZKObject*>>& vectors, RCV& eigenvalues,
                                     int nroot, double rtol, int max_sweeps);
  // A x = lambda B x for packed upper triangles A and B of order n (rows of the upper
  // triangle one after another, see packed_index); X (n x n) the eigenvectors by columns,
  // D a work vector. error: 0 converged, 1 not positive definite, 2 not converged within
  // max_sweeps (the results of the last sweep are returned).
  static void generalized_jacobi(RCV& A, RCV& B, RM& X, RCV& eigenvalues, RCV& D, int n, int packed_length,
                                 double tolerance, int max_sweeps, int& error);
  // The shift of the Sturm sequence check from the eigenvalues and their last relative
  // changes; bounds is work storage. error 1 when no eigenvalue has converged.
  static void sturm_shift(const RCV& eigenvalues, const RCV& changes, RM& bounds, int q, int nroot, double rtol,
                          double& shift, int& expected, int& error);
  // Position of entry (a, b), a <= b, of a packed upper triangle of the given order; 0 for b < a.
  static int packed_index(int a, int b, int order) {
    if (b < a) return 0;
    return (a - 1) * order - (a - 1) * (a - 2) / 2 + (b - a + 1);
  }

  // Level-1 kernels (BLAS; strides as the reference level-1 routines).
  static double dasum(size_t n, const double* x, int incx);
  static void daxpy(size_t n, double a, const double* x, int incx, double* y, int incy);
  static double ddot(size_t n, const double* x, int incx, const double* y, int incy);

 protected:
  int32_t number_of_dofs = 0;
  int32_t total_number_of_dofs = 0;
  int32_t matrix_unify = 0;
  AB_UM<double, double> unify_factors;
  AB_UM<int, int> nodes_order;
  Symmetry symmetry = 1;
};

// Finds the matrix named `name` in the heap or creates the storage that the current
// model's SOLVER setting selects. 0 found, 1 created; ZKAllocExc 401 when no matrix
// results, ZKFEModelExc 330 naming the key when SOLVER selects a storage not built here.
int allocate_global_matrix_ptr(AOp_UM<Op_UM<ZKObject*>>& heap, const char* name, int& index,
                               ZKGlobalMatrix*& matrix, int hint);
// The same with the SOLVER value given.
int allocate_global_matrix_ptr(AOp_UM<Op_UM<ZKObject*>>& heap, const char* name, int& index,
                               ZKGlobalMatrix*& matrix, int hint, int solver);
