// Unbalanced reactions of released constraints: after a solution the residual at the
// slaves of a record with the reaction flag leaves the global vector and goes into the
// nodes' reactions and the extra right-hand side.
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKRhsBC/ZKRhsBC.h"

void ZKGlobalVector::add_unbal_reacts(AO_UM<ZKLhsBC, ZKLhsBC&>& constraints, AO_RM<RCV, RCV&>& reactions,
                                      ZKIdsMapUM<ZKExtraRhsBC, ZKExtraRhsBC&>& extra, double factor) {
  for (int k = 1; k <= constraints.GetSize(); ++k) {
    const ZKLhsBC& bc = constraints(k);
    if (bc.relax == 0) continue;
    for (int i = 1; i <= bc.number_of_slaves() && i <= bc.equation_numbers.GetSize(); ++i) {
      const int s = bc.equation_numbers(i);
      if (s == 0) continue;
      const int node = static_cast<int>(bc.slave_nodes(i)), dof = bc.slave_dofs(i);
      const double x = factor * values(s);
      if (node >= 1 && node <= reactions.GetSize() && dof >= 1 && dof <= reactions(node).GetSize())
        reactions(node)(dof) -= x;
      ZKExtraRhsBC key(node, dof, 0.0);
      const int at = extra.allocate_id(key);
      extra(at < 0 ? -at : at).value -= x;
      values(s) = 0.0;
    }
  }
}
