// ZKMasterSlaveDeps: archive, output and the entry of records into dependency sets.
#include "ZKSupport/ZKMasterSlaveDeps.h"

#include <cstdio>
#include <ostream>

#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKIdsObjectMap.h"
#include "ZKGlobalMatrix/ZKConstraintElimination.h"

// Turns constraint records around: a record lists the masters of its slaves, while the set built
// here lists, for each master dof, the slaves that depend on it and their coefficients. The
// assemble functions go through the masters of a record and enter each one, merging with an entry
// already present for the same node and dof. Both record types pass through one shared routine.
// The object on which the entry is called serves as search key, so its contents are overwritten.
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class ZKWrapArray<class std::set<class ZKMasterSlaveDeps,struct ZKTypeNameLess<class ZKMasterSlaveDeps>,class "
    "std::allocator<class ZKMasterSlaveDeps> > >",
    ZKMasterSlaveDepsSet)
// The form of the dependence lists in archives before model schema 43.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsObjectMap<class ZKMasterSlaveDeps,class ZKMasterSlaveDeps & __ptr64>",
                              ZKIdsObjectMap<ZKMasterSlaveDeps>)

// The lists go in the reverse order of their declaration.
ZKMasterSlaveDeps::~ZKMasterSlaveDeps() {
  coeffs.RemoveAll();
  slave_dofs.RemoveAll();
  slave_nodes.RemoveAll();
}

// The three lists follow the key in a fixed order that loading relies on.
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
  // Row i takes its node, dof and coefficient from the same position in the three lists, which
  // have to stay equally long.
  for (int i = 1; i <= deps.number_of_slaves(); ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "\n%5i %5i %5i %10.5g", i, deps.slave_nodes(i), deps.slave_dofs(i),
                  deps.coeffs(i));
    os << line;
  }
  return os;
}

namespace {

// Enters the master (node, dof) with coefficient c and the numbered ones of the slaves
// slave(i) = {node, dof, number}, i = 1 .. count, in the set; key is the search key and
// work entry.
template <class SLAVE>
void add_dependence(ZKMasterSlaveDeps& key, int node, int dof, double c, int count, SLAVE slave,
                    ZKMasterSlaveDepsSet* set) {
  key.master_node_id = node;
  // Node and dof together form the search key, so they are set before the set is consulted.
  key.master_dof_id = dof;
  key.slave_nodes.SetSize(1, -1);
  key.slave_dofs.SetSize(1, -1);
  key.coeffs.SetSize(1, -1);
  key.coeffs(1) = c;
  ZKMasterSlaveDeps* entry = nullptr;
  // With slave numbers 0, 14 and 15, the first is skipped, the second finds or creates the entry,
  // and the third is appended to it. If all numbers are 0, the set stays unchanged. Slaves already
  // listed are not looked for, so entering a record twice doubles its rows.
  for (int i = 1; i <= count; ++i) {
    const ZKLhsBCSlave s = slave(i);
    if (s.global_dof == 0) continue;
    // The search is needed once per master. Elements of a std::set keep their address when others
    // are inserted, so the pointer stays usable.
    if (entry == nullptr) {
      key.slave_nodes(1) = s.node;
      key.slave_dofs(1) = s.dof;
      auto found = set->wrapped.find(key);
      if (found == set->wrapped.end()) {
        found = set->wrapped.insert(key).first;
        // The set orders by the key only: the lists of its element may grow in place.
        entry = const_cast<ZKMasterSlaveDeps*>(&*found);
        // The new element was copied from the key, which already holds this slave; going on would
        // add it a second time.
        continue;
      }
      entry = const_cast<ZKMasterSlaveDeps*>(&*found);
    }
    entry->slave_nodes.Add(s.node);
    entry->slave_dofs.Add(s.dof);
    entry->coeffs.Add(c);
  }
}

}  // namespace

void ZKMasterSlaveDeps::add_master_slave_dependence(const ZKLhsBC& record, int k, ZKMasterSlaveDepsSet* set) {
  // k counts from 1, and a value outside the masters is ignored without a message.
  if (set == nullptr || k < 1 || k > record.number_of_masters()) return;
  add_dependence(
      *this, static_cast<int>(record.master_nodes(k)), record.master_dofs(k), record.master_coefficients(k),
      record.number_of_slaves(),
      [&record](int i) {
        // A slave without an equation number is passed on with number 0, which makes the shared
        // routine skip it.
        if (i > record.equation_numbers.GetSize() || record.equation_numbers(i) == 0) return ZKLhsBCSlave{0, 0, 0};
        return ZKLhsBCSlave{static_cast<int>(record.slave_nodes(i)), record.slave_dofs(i), record.equation_numbers(i)};
      },
      set);
}

void ZKMasterSlaveDeps::add_master_slave_dependence(const ZKLhsBCRecord& record, int k, ZKMasterSlaveDepsSet* set) {
  if (set == nullptr || k < 1 || k > static_cast<int>(record.masters.size())) return;
  const ZKLhsBCMaster& m = record.masters[static_cast<size_t>(k) - 1];
  add_dependence(
      *this, m.node, m.dof, m.coeff, static_cast<int>(record.slaves.size()),
      [&record](int i) { return record.slaves[static_cast<size_t>(i) - 1]; }, set);
}

// A slave (5, 1) with masters (2, 1) and (3, 1) at 0.5 each gives two entries, one per master,
// both listing (5, 1) with 0.5. The set passed in is returned, so calls can be chained.
ZKMasterSlaveDepsSet* ZKMasterSlaveDeps::assemble_eliminated_dofs_dependence_list(ZKMasterSlaveDepsSet* set,
                                                                                 const ZKLhsBCRecord& record) {
  for (int k = 1; k <= static_cast<int>(record.masters.size()); ++k) add_master_slave_dependence(record, k, set);
  return set;
}

ZKMasterSlaveDepsSet* ZKMasterSlaveDeps::assemble_eliminated_dofs_dependence_list(ZKMasterSlaveDepsSet* set,
                                                                                 const ZKLhsBC* record) {
  // Without a record the set comes back unchanged.
  if (record == nullptr) return set;
  for (int k = 1; k <= record->number_of_masters(); ++k) add_master_slave_dependence(*record, k, set);
  return set;
}
