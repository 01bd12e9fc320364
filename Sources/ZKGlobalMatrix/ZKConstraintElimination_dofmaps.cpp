// Per-node bit maps of slave and master dofs and of the dofs whose compact reactions are
// requested or suppressed.
#include "ZKGlobalMatrix/ZKConstraintElimination.h"

namespace {

// Keeps one unsigned per node in which bit dof - 1 stands for dofs 1 to 32, so dof 3 has the value
// 4 and a dof outside that range has no bit. The same layout serves the slave and master maps
// filled from the constraints and the request and suppress maps for compact reactions, and the
// last function reads one bit back.
unsigned dof_bit(int dof) { return dof >= 1 && dof <= 32 ? 1u << (dof - 1) : 0u; }

// The node's entry, inserted with no bits when missing.
unsigned& bits_of(ZKDofsBitMap& map, int node) {
  const int r = map.allocate_id(ZKMasterSlavePair<int, unsigned>{node, 0u});
  return map(r > 0 ? r : -r).slave_val;
}

}  // namespace

void map_master_and_slave_dofs(const ZKLhsBCList& constraints, ZKDofsBitMap& slaves, ZKDofsBitMap& masters) {
  // A slave map that already has entries ends the call, so changed constraints show only after it
  // is emptied.
  if (slaves.GetSize() != 0) return;
  for (const ZKLhsBCRecord& r : constraints) {
    if (!r.slaves.empty()) {
      const ZKLhsBCSlave& s = r.slaves[0];
      bits_of(slaves, s.node) |= dof_bit(s.dof);
      // A dof that an earlier record listed as master loses that bit here.
      const int m = masters.get_id(ZKMasterSlavePair<int, unsigned>{s.node, 0u});
      if (m > 0) masters(m).slave_val &= ~dof_bit(s.dof);
    }
    for (const ZKLhsBCMaster& m : r.masters) bits_of(masters, m.node) |= dof_bit(m.dof);
  }
}

void register_output_comp_react_dof(int node, int dof, int kind, ZKDofsBitMap& request, ZKDofsBitMap& suppress) {
  if (kind == ZKLhsBCRecord::REQUEST)
    bits_of(request, node) |= dof_bit(dof);
  else if (kind == ZKLhsBCRecord::SUPPRESS)
    bits_of(suppress, node) |= dof_bit(dof);
}

void register_output_comp_reacts_dofs_map(const ZKLhsBCList& constraints, ZKDofsBitMap& request,
                                          ZKDofsBitMap& suppress) {
  for (const ZKLhsBCRecord& r : constraints)
    for (const ZKLhsBCSlave& s : r.slaves)
      register_output_comp_react_dof(s.node, s.dof, r.output_comp_react, request, suppress);
}

int output_comp_react_dof_is_set(int node, int dof, ZKDofsBitMap* map) {
  if (map == nullptr) return 0;
  // A node without an entry answers 0, as does a dof without a bit.
  const int k = map->get_id(ZKMasterSlavePair<int, unsigned>{node, 0u});
  return k > 0 && (map->operator()(k).slave_val & dof_bit(dof)) != 0 ? 1 : 0;
}
