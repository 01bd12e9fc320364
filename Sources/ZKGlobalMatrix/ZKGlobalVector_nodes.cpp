// Per-node vector arrays against a global vector: each node's rows go to the global
// numbers of its local dofs, selected by the node's numbers or by its active-dof key.
#include <cmath>
#include <cstdint>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalDofs.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKRealMatrix/ZKRealVector.h"

namespace {

enum class Select { numbered, active };

// The number of node i's dof j: its own when positive, a slave's as the element loop
// found it while the dof still has the number it was found from, else by the lookup.
int number_of(ZKNodeArrayDofNumbers& nodes, const ZKLhsBCArrayView& constraints, const ZKElementDofsMapCache* kept,
              int i, int j) {
  if (i <= nodes.number_of_nodes() && j <= nodes.number_of_dofs(i)) {
    const int g = nodes.global_number(i, j);
    if (g > 0) return g;
    int count = 0;
    const int* own = nullptr;
    const int* found = g < 0 && kept != nullptr ? kept->found_numbers(i, count, &own) : nullptr;
    if (found != nullptr && j <= count && own[j - 1] == g && found[j - 1] > 0) return found[j - 1];
  }
  return get_global_dof(nodes, constraints, i, j, 0);
}

// Calls put(g, i, j) for every selected row j of node i's vector in A whose global
// number g is not 0; a selected dof without a number raises the lookup's error.
template <class PUT>
void for_each_selected(AO_RM<RCV, RCV&>& A, Select by, uint32_t mask, PUT put) {
  ZKFEModel* model = zk_current_fe_model();
  ZKNodeArrayDofNumbers nodes(model->nodes);
  const ZKLhsBCArrayView constraints(model->supports);
  const ZKElementDofsMapCache* kept = zk_element_dofs_maps(model, false);
  const int known_nodes = nodes.number_of_nodes();
  for (int i = 1; i <= A.GetSize(); ++i) {
    // Nodes beyond the model's array have no dofs to select.
    const uint32_t key = i <= known_nodes ? nodes.active_dofs(i) : 0u;
    const int rows = A(i).GetSize();
    for (int j = 1; j <= rows; ++j) {
      if (j > 32 || ((mask >> (j - 1)) & 1u) == 0) continue;
      const bool selected = by == Select::numbered ? nodes.global_number_or_0(i, j) != 0
                                                   : ((key >> (j - 1)) & 1u) != 0;
      if (!selected) continue;
      const int g = number_of(nodes, constraints, kept, i, j);
      if (g != 0) put(g, i, j);
    }
  }
}

constexpr uint32_t ALL = 0xffffffffu;

}  // namespace

void addition_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c) { addition_gv(A, B, c, ALL); }
void addition_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c, unsigned mask) {
  for_each_selected(A, Select::numbered, mask, [&](int g, int i, int j) { c(g) = A(i)(j) + B(i)(j); });
}
void add_addition_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c) {
  for_each_selected(A, Select::numbered, ALL, [&](int g, int i, int j) { c(g) += A(i)(j) + B(i)(j); });
}

void subtraction_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c) { subtraction_gv(A, B, c, ALL); }
void subtraction_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c, unsigned mask) {
  for_each_selected(A, Select::active, mask, [&](int g, int i, int j) { c(g) = A(i)(j) - B(i)(j); });
}
void subtraction_gv(AO_RM<RCV, RCV&>& A, double x, AO_RM<RCV, RCV&>& B, double y, ZKGlobalVector& c) {
  for_each_selected(A, Select::active, ALL, [&](int g, int i, int j) { c(g) = x * A(i)(j) - y * B(i)(j); });
}

void add_subtraction_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c) {
  add_subtraction_gv(A, B, c, ALL);
}
void add_subtraction_gv(AO_RM<RCV, RCV&>& A, AO_RM<RCV, RCV&>& B, ZKGlobalVector& c, unsigned mask) {
  for_each_selected(A, Select::active, mask, [&](int g, int i, int j) { c(g) += A(i)(j) - B(i)(j); });
}
void add_subtraction_gv(AO_RM<RCV, RCV&>& A, double x, AO_RM<RCV, RCV&>& B, double y, ZKGlobalVector& c) {
  for_each_selected(A, Select::active, ALL, [&](int g, int i, int j) { c(g) += x * A(i)(j) - y * B(i)(j); });
}

void add_to_gv(AO_RM<RCV, RCV&>& A, double x, ZKGlobalVector& c) {
  for_each_selected(A, Select::active, ALL, [&](int g, int i, int j) { c(g) += x * A(i)(j); });
}
void copy_to_gv(AO_RM<RCV, RCV&>& A, double x, ZKGlobalVector& c) {
  for_each_selected(A, Select::active, ALL, [&](int g, int i, int j) { c(g) = x * A(i)(j); });
}

double ZKGlobalVector::norm(AO_RM<RCV, RCV&>& A) {
  double s = 0.0;
  for (int i = 1; i <= A.GetSize(); ++i)
    for (int j = 1; j <= A(i).GetSize(); ++j) s += A(i)(j) * A(i)(j);
  return std::sqrt(s);
}

double ZKGlobalVector::max_abs(AO_RM<RCV, RCV&>& A) {
  double m = 0.0;
  for (int i = 1; i <= A.GetSize(); ++i)
    for (int j = 1; j <= A(i).GetSize(); ++j) m = std::fmax(m, std::fabs(A(i)(j)));
  return m;
}
