// The two constraint passes of a global vector: slave entries folded into their masters
// before a solution, slave values taken from their masters after it.
#include "ZKGlobalMatrix/ZKGlobalVector_slaves.h"

#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKUtils/ZKException.h"

namespace {

// A master's equation number; 0 when it has none. A master that is itself a slave has
// no place in a solved system.
int master_number(ZKDofNumbers& nodes, const ZKLhsBCMaster& m) {
  const int g = nodes.global_number_or_0(m.node, m.dof);
  if (g < 0) throw_zk(ZKException, 303, "global_dof_id >= 0");
  return g;
}

}  // namespace

void compact_vector(ZKGlobalVector& v, const ZKLhsBCList& constraints, ZKDofNumbers& nodes) {
  for (const ZKLhsBCRecord& r : constraints)
    for (const ZKLhsBCSlave& s : r.slaves) {
      if (s.global_dof == 0) continue;
      const double value = v(s.global_dof);
      for (const ZKLhsBCMaster& m : r.masters)
        if (const int M = master_number(nodes, m)) v(M) += m.coeff * value;
    }
  v.zero(v.get_number_of_dofs() + 1, v.get_total_number_of_dofs());
}

void update_slave_dofs(ZKGlobalVector& v, const ZKLhsBCList& constraints, ZKDofNumbers& nodes) {
  v.zero(v.get_number_of_dofs() + 1, v.get_total_number_of_dofs());
  for (const ZKLhsBCRecord& r : constraints) {
    bool numbered = false;
    for (const ZKLhsBCSlave& s : r.slaves) numbered = numbered || s.global_dof != 0;
    if (!numbered) continue;
    double value = 0.0;
    for (const ZKLhsBCMaster& m : r.masters)
      if (const int M = master_number(nodes, m)) value += m.coeff * v(M);
    for (const ZKLhsBCSlave& s : r.slaves)
      if (s.global_dof != 0) v(s.global_dof) = value;
  }
}

void ZKGlobalVector::compact_vector() {
  auto f = zk_global_matrix_model_hooks().compact_vector;
  if (f == nullptr) throw_zk(ZKAllocExc, 401);
  f(*this);
}

void ZKGlobalVector::update_slave_dofs() {
  auto f = zk_global_matrix_model_hooks().update_slave_dofs;
  if (f == nullptr) throw_zk(ZKAllocExc, 401);
  f(*this);
}
