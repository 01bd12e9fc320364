// Turning one constraint around: a free master takes the place of a slave that another
// constraint holds already.
#include <cmath>
#include <cstddef>

#include "ZKGlobalMatrix/ZKConstraintElimination.h"

namespace {

// Nesting depth of the turn-arounds, process-wide.
int rearrange_depth = 0;

struct DepthGuard {
  DepthGuard() { ++rearrange_depth; }
  ~DepthGuard() { --rearrange_depth; }
};

// A master whose coefficient is negligible cannot take the slave's place.
constexpr double MIN_PIVOT = 1e-10;

ZKLhsBCRecord* record(ZKLhsBCList& constraints, int k) {
  return k >= 1 && static_cast<size_t>(k) <= constraints.size() ? &constraints[static_cast<size_t>(k) - 1] : nullptr;
}

void set_entry(ZKDofNumbers& nodes, int node, int dof, int value) {
  if (node >= 1 && node <= nodes.number_of_nodes() && dof >= 1 && dof <= nodes.number_of_dofs(node))
    nodes.global_number(node, dof) = value;
}

// s = x m_k + sum a_j m_j + b  becomes  m_k = s / x - sum (a_j / x) m_j - b / x.
void swap_roles(ZKLhsBCRecord& bc, size_t k) {
  const ZKLhsBCMaster master = bc.masters[k];
  const double x = master.coeff;
  const ZKLhsBCSlave slave = bc.slaves[0];
  for (ZKLhsBCMaster& m : bc.masters) m.coeff = -m.coeff / x;
  bc.masters[k] = ZKLhsBCMaster{slave.node, slave.dof, 1.0 / x};
  bc.slaves[0] = ZKLhsBCSlave{master.node, master.dof, 0};
  bc.rhs = -bc.rhs / x;
}

}  // namespace

int rearrange_lhs_bc(ZKLhsBCRecord& bc, ZKLhsBCList& constraints, ZKDofNumbers& nodes, int owner, int recurse) {
  DepthGuard guard;
  if (rearrange_depth > 30 || bc.slaves.empty()) return 0;

  size_t chosen = bc.masters.size();
  for (size_t k = 0; k < bc.masters.size() && chosen == bc.masters.size(); ++k) {
    const ZKLhsBCMaster& m = bc.masters[k];
    if (std::fabs(m.coeff) <= MIN_PIVOT) continue;
    const int g = nodes.global_number_or_0(m.node, m.dof);
    if (g > 0) {
      chosen = k;
    } else if (g < 0) {
      ZKLhsBCRecord* other = record(constraints, -g);
      if (other != nullptr && other != &bc && other->slaves.size() == 1 && recurse != 0 &&
          rearrange_lhs_bc(*other, constraints, nodes, 0, 0) != 0) {
        set_entry(nodes, other->slaves[0].node, other->slaves[0].dof, g);
        set_entry(nodes, m.node, m.dof, 1);
        chosen = k;
      }
    }
  }

  if (chosen == bc.masters.size()) {
    ZKLhsBCRecord* held = record(constraints, owner);
    if (owner > 0 && recurse != 0 && held != nullptr && held != &bc &&
        rearrange_lhs_bc(*held, constraints, nodes, 0, 0) != 0) {
      set_entry(nodes, held->slaves[0].node, held->slaves[0].dof, -owner);
      set_entry(nodes, bc.slaves[0].node, bc.slaves[0].dof, 1);
      return 1;
    }
    return 0;
  }
  swap_roles(bc, chosen);
  return 1;
}
