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

// A node's own dof numbers and the slaves' numbers the element loop found for them,
// read once per node.
class NodeNumbers {
 public:
  NodeNumbers(ZKFEModel& model, const ZKElementDofsMapCache* kept, int node) {
    if (node > model.nodes.GetSize()) return;
    const AB_UM<int, int>& dofs = model.nodes(node).dofs;
    own_ = dofs.GetData();
    count_ = dofs.GetSize();
    if (kept != nullptr) found_ = kept->found_numbers(node, found_count_, &found_own_);
  }
  // 0 beyond the node's dofs, as the dof lookup gives.
  int own(int j) const { return j <= count_ ? own_[j - 1] : 0; }
  // The dof's own number when positive, a slave's found one while the dof still has the
  // number it was found from, else 0 (the general lookup decides).
  int known(int j) const {
    const int g = own(j);
    if (g > 0) return g;
    if (g < 0 && found_ != nullptr && j <= found_count_ && found_own_[j - 1] == g && found_[j - 1] > 0)
      return found_[j - 1];
    return 0;
  }

 private:
  const int* own_ = nullptr;
  int count_ = 0;
  const int* found_ = nullptr;
  const int* found_own_ = nullptr;
  int found_count_ = 0;
};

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
    const NodeNumbers numbers(*model, kept, i);
    const int rows = A(i).GetSize();
    for (int j = 1; j <= rows; ++j) {
      if (j > 32 || ((mask >> (j - 1)) & 1u) == 0) continue;
      const bool selected = by == Select::numbered ? numbers.own(j) != 0 : ((key >> (j - 1)) & 1u) != 0;
      if (!selected) continue;
      const int known = numbers.known(j);
      const int g = known > 0 ? known : get_global_dof(nodes, constraints, i, j, 0);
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
