// ZKMasterSlaveDeps: archive, output and the entry of records into dependency sets.
#include "ZKSupport/ZKMasterSlaveDeps.h"

#include <cstdio>
#include <ostream>

#include "ZKFEModel/ZKFEModelContainers.h"

IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class ZKWrapArray<class std::set<class ZKMasterSlaveDeps,struct ZKTypeNameLess<class ZKMasterSlaveDeps>,class "
    "std::allocator<class ZKMasterSlaveDeps> > >",
    ZKMasterSlaveDepsSet)

// The lists go in the reverse order of their declaration.
ZKMasterSlaveDeps::~ZKMasterSlaveDeps() {
  coeffs.RemoveAll();
  slave_dofs.RemoveAll();
  slave_nodes.RemoveAll();
}

void ZKMasterSlaveDeps::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << master_node_id << master_dof_id;
  else
    ar >> master_node_id >> master_dof_id;
  slave_nodes.Serialize(ar);
  slave_dofs.Serialize(ar);
  coeffs.Serialize(ar);
}

std::ostream& operator<<(std::ostream& os, const ZKMasterSlaveDeps& deps) {
  os << "\nZKMasterSlaveDeps master_node_id: " << deps.master_node_id << ", master_dof_id: " << deps.master_dof_id
     << "\n slave global dofs\n   id  node   dof      coeff";
  for (int i = 1; i <= deps.number_of_slaves(); ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "\n%5i %5i %5i %10.5g", i, deps.slave_nodes(i), deps.slave_dofs(i),
                  deps.coeffs(i));
    os << line;
  }
  return os;
}

void ZKMasterSlaveDeps::add_master_slave_dependence(const ZKLhsBC& record, int k, ZKMasterSlaveDepsSet* set) {
  if (set == nullptr || k < 1 || k > record.number_of_masters()) return;
  master_node_id = static_cast<int>(record.master_nodes(k));
  master_dof_id = record.master_dofs(k);
  const double c = record.master_coefficients(k);
  slave_nodes.SetSize(1, -1);
  slave_dofs.SetSize(1, -1);
  coeffs.SetSize(1, -1);
  coeffs(1) = c;
  ZKMasterSlaveDeps* entry = nullptr;
  for (int i = 1; i <= record.number_of_slaves(); ++i) {
    if (i > record.equation_numbers.GetSize() || record.equation_numbers(i) == 0) continue;
    const int node = static_cast<int>(record.slave_nodes(i));
    const int dof = record.slave_dofs(i);
    if (entry == nullptr) {
      slave_nodes(1) = node;
      slave_dofs(1) = dof;
      auto found = set->wrapped.find(*this);
      if (found == set->wrapped.end()) {
        found = set->wrapped.insert(*this).first;
        // The set orders by the key only: the lists of its element may grow in place.
        entry = const_cast<ZKMasterSlaveDeps*>(&*found);
        continue;
      }
      entry = const_cast<ZKMasterSlaveDeps*>(&*found);
    }
    entry->slave_nodes.Add(node);
    entry->slave_dofs.Add(dof);
    entry->coeffs.Add(c);
  }
}

ZKMasterSlaveDepsSet* ZKMasterSlaveDeps::assemble_eliminated_dofs_dependence_list(ZKMasterSlaveDepsSet* set,
                                                                                 const ZKLhsBC* record) {
  if (record == nullptr) return set;
  for (int k = 1; k <= record->number_of_masters(); ++k) add_master_slave_dependence(*record, k, set);
  return set;
}
