// ZKMasterSlaveDeps: the slave dofs that depend on one master dof, with the master's
// coefficient in each slave's constraint, so that forces at slave dofs can be reported
// at their masters. Dependency sets hold at most one object per master (node, dof), in
// ascending order of node, then dof:
//   "FIXED_MASTER_SLAVE_DEPS"  masters that are fixed supports (the equation numbering)
//   "ELIM_MASTER_SLAVE_DEPS"   records of eliminated dofs (the elimination)
// Invariant: slave_nodes, slave_dofs and coeffs have one length.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKUtils/ZKWrapArray.h"

// The comparator of ordered sets of classes that define operator<.
template <class T>
struct ZKTypeNameLess {
  bool operator()(const T& a, const T& b) const { return a < b; }
};

class ZKMasterSlaveDeps;
typedef ZKWrapArray<std::set<ZKMasterSlaveDeps, ZKTypeNameLess<ZKMasterSlaveDeps>>> ZKMasterSlaveDepsSet;

class ZKMasterSlaveDeps {
 public:
  int32_t master_node_id = 0;  // internal index of the master node
  int32_t master_dof_id = 0;
  AB_UM<int, int> slave_nodes;  // internal index of each dependent slave node
  AB_UM<int, int> slave_dofs;
  AB_UM<double, double> coeffs;  // the master's coefficient in each slave's constraint

  ZKMasterSlaveDeps() = default;
  ZKMasterSlaveDeps(const ZKMasterSlaveDeps& src) = default;
  ZKMasterSlaveDeps(ZKMasterSlaveDeps&& src) noexcept = default;
  ZKMasterSlaveDeps& operator=(const ZKMasterSlaveDeps& src) = default;
  ZKMasterSlaveDeps& operator=(ZKMasterSlaveDeps&& src) = default;
  ~ZKMasterSlaveDeps();

  virtual void Serialize(CArchive& ar);

  // Order and equality by the key (master node, master dof) alone.
  bool operator<(const ZKMasterSlaveDeps& o) const {
    return master_node_id < o.master_node_id || (master_node_id == o.master_node_id && master_dof_id < o.master_dof_id);
  }
  bool operator>(const ZKMasterSlaveDeps& o) const { return o < *this; }
  bool operator==(const ZKMasterSlaveDeps& o) const {
    return master_node_id == o.master_node_id && master_dof_id == o.master_dof_id;
  }
  bool operator!=(const ZKMasterSlaveDeps& o) const { return !(*this == o); }

  int number_of_slaves() const { return slave_nodes.GetSize(); }

  // Enters the numbered slaves of the record (equation number not 0) under its master k
  // (1-based) in the set; this object is the search key and work entry.
  void add_master_slave_dependence(const ZKLhsBC& record, int k, ZKMasterSlaveDepsSet* set);
  // The same for every master of the record; the set passed in.
  ZKMasterSlaveDepsSet* assemble_eliminated_dofs_dependence_list(ZKMasterSlaveDepsSet* set, const ZKLhsBC* record);
};

std::ostream& operator<<(std::ostream& os, const ZKMasterSlaveDeps& deps);
