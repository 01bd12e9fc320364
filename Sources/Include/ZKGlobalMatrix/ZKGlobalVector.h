// ZKGlobalVector: a vector over the global numbers of the equation numbering (entries
// 1..number_of_dofs are the unknowns, those above up to total_number_of_dofs belong to
// slave dofs). Right-hand sides, displacements and reactions are global vectors.
#pragma once

#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKUtils/ZKObject.h"

class ZKLhsBC;
class RCV;
class ZKFEModel;
class ZKElementDofsMapCache;

class ZKGlobalVector : public ZKObject {
  ZK_DECLARE_OBJECT(ZKGlobalVector, ZKObject)

 public:
  ZKGlobalVector() = default;
  ZKGlobalVector(const ZKGlobalVector& src);
  ~ZKGlobalVector() override = default;
  ZKGlobalVector& operator=(const ZKGlobalVector& src);

  void Serialize(CArchive& ar) override;

  double& operator()(int i) { return values(i); }
  const double& operator()(int i) const { return values(i); }
  double* data() { return values.GetData(); }
  int get_number_of_dofs() const { return number_of_dofs; }
  int get_total_number_of_dofs() const { return total_number_of_dofs; }
  void set_vector(int n, int total) {
    number_of_dofs = n;
    total_number_of_dofs = total;
    values.SetSize(total, -1);
  }
  void zero() { values.Zero(); }
  void zero(int n) { zero(1, n); }
  void zero(int from, int to) {
    for (int i = from; i <= to; ++i) values(i) = 0.0;
  }

  double norm() const { return norm(total_number_of_dofs); }
  double norm(int n) const;
  double max_abs() const { return max_abs(total_number_of_dofs); }
  double max_abs(int n) const;
  ZKGlobalVector& multiply_by(const double& x);
  // Over all rows of all node vectors (0 for an empty array).
  static double norm(AO_RM<RCV, RCV&>& A);
  static double max_abs(AO_RM<RCV, RCV&>& A);

  // Over the current model's constraint records (through the model hooks; ZKAllocExc 401
  // without them): slave entries folded into their masters before a solution, slave
  // values from their masters after it.
  void compact_vector();
  void update_slave_dofs();

  // Adds the element vector v (one entry per element dof) at the numbers of the calling
  // thread's element dofs map (set up for the same element). An element not yet
  // constructed enters scaled by NEGLIGIBLE_ELEMENT_CONTRIBUTION_COEFF (v itself is
  // scaled), or not at all when that coefficient is 0.
  void add_element_vector(int group, int element, RCV& v);
  // The same into per-node vectors: element dof h at node n and local dof j goes to row
  // j of n's vector.
  void add_element_vector(AO_RM<RCV, RCV&>& node_vectors, int group, int element, RCV& v);
  // The entries of a node's active dofs within mask: packed into rows 1, 2, ... or at
  // the rows of their local dofs; with resize the column is sized first.
  void get_values_at_node(int node, RCV& out, int packed, int resize, unsigned mask);
  // The same with the current model and its element loop's kept dofs maps (null: none)
  // given: a loop over an element's nodes looks them up once.
  void get_values_at_node(ZKFEModel& model, const ZKElementDofsMapCache* kept, int node, RCV& out, int packed,
                          int resize, unsigned mask);
  // For every record with the reaction flag and every numbered slave s (node n, dof d):
  // row d of n's reaction vector and the extra right-hand side (n, d) lose factor *
  // entry s, and entry s becomes 0.
  void add_unbal_reacts(AO_UM<ZKLhsBC, ZKLhsBC&>& constraints, AO_RM<RCV, RCV&>& reactions,
                        ZKIdsMapUM<ZKExtraRhsBC, ZKExtraRhsBC&>& extra, double factor);

 protected:
  int32_t number_of_dofs = 0;
  int32_t total_number_of_dofs = 0;
  AB_UM<double, double> values;
};

// c = a + b and the like, over c's total or over 1..n (n <= 0: nothing).
void addition_gv(ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c);
void addition_gv(int n, ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c);
void add_addition_gv(ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c);
void add_addition_gv(int n, ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c);
void subtraction_gv(ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c);
void subtraction_gv(int n, ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c);
void add_subtraction_gv(ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c);
void add_subtraction_gv(int n, ZKGlobalVector& a, ZKGlobalVector& b, ZKGlobalVector& c);

// From node-vector arrays (row j of node i's vector is local dof j) into c at the dofs'
// global numbers: the additions take dofs that have a number, the others dofs of the
// node's active key, both within mask; a selected dof without a number raises 303.
void addition_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c);
void addition_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c, unsigned mask);
void add_addition_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c);
void subtraction_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c);
void subtraction_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c, unsigned mask);
void subtraction_gv(AO_RM<RCV, RCV&>& A, double x, AO_RM<RCV, RCV&>& B, double y, ZKGlobalVector& c);
void add_subtraction_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c);
void add_subtraction_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c, unsigned mask);
void add_subtraction_gv(AO_RM<RCV, RCV&>& A, double x, AO_RM<RCV, RCV&>& B, double y, ZKGlobalVector& c);
void add_to_gv(AO_RM<RCV, RCV&>& A, double x, ZKGlobalVector& c);
void copy_to_gv(AO_RM<RCV, RCV&>& A, double x, ZKGlobalVector& c);
