// The model's constraint records seen as plain records, and the conversion both ways
// around the numbering (which reorders, splits and rewrites the list).
#include "ZKGlobalMatrix/ZKLhsBCView.h"

#include <algorithm>
#include <utility>

#include "ZKLhsBC/ZKLhsBC.h"

int ZKLhsBCArrayView::size() const { return records_.GetSize(); }
int ZKLhsBCArrayView::number_of_slaves(int k) const { return records_(k).number_of_slaves(); }
ZKLhsBCSlave ZKLhsBCArrayView::slave(int k, int i) const {
  const ZKLhsBC& r = records_(k);
  const int g = i <= r.equation_numbers.GetSize() ? r.equation_numbers(i) : 0;
  return ZKLhsBCSlave{static_cast<int>(r.slave_nodes(i)), r.slave_dofs(i), g};
}
int ZKLhsBCArrayView::slave_global_dof(int k, int i) const {
  const ZKLhsBC& r = records_(k);
  return i <= r.equation_numbers.GetSize() ? r.equation_numbers(i) : 0;
}
int ZKLhsBCArrayView::number_of_masters(int k) const { return records_(k).number_of_masters(); }
ZKLhsBCMaster ZKLhsBCArrayView::master(int k, int i) const {
  const ZKLhsBC& r = records_(k);
  return ZKLhsBCMaster{static_cast<int>(r.master_nodes(i)), r.master_dofs(i), r.master_coefficients(i)};
}
int ZKLhsBCArrayView::relax(int k) const { return records_(k).relax; }
int ZKLhsBCArrayView::slave_number(int k, int node, int dof) const {
  const ZKLhsBC& r = records_(k);
  const int n = r.number_of_slaves();
  const int known = std::min(n, r.slave_dofs.GetSize());
  for (int i = 1; i <= n; ++i) {
    // The dof first: a slave's node is a smart id read through its cell, and a tie of a
    // storey holds every dof of its nodes.
    if (i <= known && r.slave_dofs(i) != dof) continue;
    if (static_cast<int>(r.slave_nodes(i)) == node && r.slave_dofs(i) == dof)
      return i <= r.equation_numbers.GetSize() ? r.equation_numbers(i) : 0;
  }
  return 0;
}

ZKLhsBCList zk_plain_lhs_bcs(AO_UM<ZKLhsBC, ZKLhsBC&>& records) {
  ZKLhsBCList list;
  const ZKLhsBCArrayView view(records);
  list.reserve(static_cast<size_t>(view.size()));
  for (int k = 1; k <= view.size(); ++k) {
    const ZKLhsBC& r = records(k);
    ZKLhsBCRecord p;
    p.id = r.id;
    p.load_case = r.load_case;
    p.rhs = r.value;
    p.reaction = r.relax;
    p.output_comp_react = r.reaction_output;
    p.origin = k;
    for (int i = 1; i <= view.number_of_slaves(k); ++i) p.slaves.push_back(view.slave(k, i));
    for (int i = 1; i <= view.number_of_masters(k); ++i) p.masters.push_back(view.master(k, i));
    list.push_back(std::move(p));
  }
  return list;
}

void zk_add_plain_lhs_bc(const ZKLhsBCRecord& p, ZKLhsBC& r) {
  r.id = p.id;
  r.load_case = p.load_case;
  r.value = p.rhs;
  r.relax = p.reaction;
  r.reaction_output = p.output_comp_react;
  for (const ZKLhsBCSlave& s : p.slaves) {
    r.add_slave(s.node, s.dof);
    r.equation_numbers(r.equation_numbers.GetSize()) = s.global_dof;
  }
  for (const ZKLhsBCMaster& m : p.masters) r.add_master(m.node, m.dof, m.coeff);
}

void zk_store_lhs_bcs(const ZKLhsBCList& list, AO_UM<ZKLhsBC, ZKLhsBC&>& records) {
  AO_UM<ZKLhsBC, ZKLhsBC&> result;
  result.SetSize(static_cast<int>(list.size()), -1);
  for (size_t j = 0; j < list.size(); ++j) {
    const ZKLhsBCRecord& p = list[j];
    ZKLhsBC& r = result(static_cast<int>(j) + 1);
    if (p.origin >= 1 && p.origin <= records.GetSize()) {
      r.incomplete_copy(records(p.origin));
      r.second_coefficients = records(p.origin).second_coefficients;
    }
    zk_add_plain_lhs_bc(p, r);
  }
  // The new records' block takes the place of the old one: no record is copied again.
  records = std::move(result);
}
