// What the rotation ties of the embedded shells and beams share: the terms of one tied
// rotation and how they go into the model's support records, one record a rotation arm.
#pragma once

#include <vector>

#include "ZKLhsBC/ZKLhsBC.h"

namespace zk_rotation_ties {

struct Term {
  int node;
  int dof;
  double c;
};

// Position of the record in the model's table, 0 when it is not there.
inline int position_of(AO_UM<ZKLhsBC, ZKLhsBC&>& table, const ZKLhsBC* record) {
  if (record == nullptr) return 0;
  for (int r = table.GetSize(); r >= 1; --r)
    if (&table(r) == record) return r;
  return 0;
}

// The terms of one rotation into its record, equal masters summed.
inline void write_terms(ZKLhsBC& record, const std::vector<Term>& terms) {
  record.master_nodes.RemoveAll();
  record.master_dofs.RemoveAll();
  record.master_coefficients.RemoveAll();
  record.second_coefficients.RemoveAll();
  record.value = 0.0;
  std::vector<Term> merged;
  for (const Term& t : terms) {
    bool added = false;
    for (Term& m : merged)
      if (m.node == t.node && m.dof == t.dof) {
        m.c += t.c;
        added = true;
        break;
      }
    if (!added) merged.push_back(t);
  }
  for (const Term& m : merged) record.add_master(m.node, m.dof, m.c);
}

// The terms of the slave's rotation dof for one arm: the first arm fills the given record
// (at its place in the table when it is there), a further arm adds a record of its own.
inline void write_arm(AO_UM<ZKLhsBC, ZKLhsBC&>& table, ZKLhsBC* given, int position, int arm, int slave, int dof,
                      const std::vector<Term>& terms) {
  if (arm == 1) {
    write_terms(position > 0 ? table(position) : *given, terms);
    return;
  }
  ZKLhsBC record;
  record.incomplete_copy(position > 0 ? table(position) : *given);
  record.add_slave(slave, dof);
  write_terms(record, terms);
  table.SetAtGrowF(table.GetSize() + 1, record);
}

}  // namespace zk_rotation_ties
