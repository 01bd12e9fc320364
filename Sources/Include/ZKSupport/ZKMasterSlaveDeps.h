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
class ZKFEModel;
struct ZKLhsBCRecord;
class ZKExtraRhsBC;
class RCV;
template <class TYPE, class ARG_TYPE>
class ZKIdsMapUM;
template <class TYPE, class ARG_TYPE>
class ZKIdsObjectMapUM;
// The (slave node, slave dof) pairs whose forces are reported at their masters.
typedef ZKIdsObjectMapUM<AB_UM<int, int>, AB_UM<int, int>&> ZKFixedComplexSlavesMap;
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
  // The same from a plain record (its slaves' numbers as the numbering gave them), with
  // no model record made of it first.
  void add_master_slave_dependence(const ZKLhsBCRecord& record, int k, ZKMasterSlaveDepsSet* set);
  ZKMasterSlaveDepsSet* assemble_eliminated_dofs_dependence_list(ZKMasterSlaveDepsSet* set,
                                                                 const ZKLhsBCRecord& record);

  // The set "MASTER_SLAVE_DEPS" of the store of derived objects: every master dof of the
  // records with its numbered slaves, and the fixed and eliminated dependencies of the
  // store of named objects; built once per model state (calculate_hash_model_state of
  // the current model). map: "FIXED_COMPLEX_SLAVES", the slave dofs of the fixed and
  // eliminated dependencies (null when there are none). Null without records.
  ZKMasterSlaveDepsSet* assemble_dependence_list(AO_UM<ZKLhsBC, ZKLhsBC&>& records,
                                                 AOp_UM<Op_UM<ZKObject*>>& derived_objects,
                                                 AOp_UM<Op_UM<ZKObject*>>& named_objects,
                                                 ZKFixedComplexSlavesMap*& map);
  // Adds to values(dof) the forces of the slaves that depend on (node, dof), each times
  // its coefficient and factor; kind 1 reactions, 2 residual, 3 internal, 4 external
  // forces. A slave that is itself a master passes its own slaves' forces on, weighted
  // by the product of the coefficients, into the same row. depth counts the
  // contributions of one traversal; above 10 nothing more is followed. extra: the
  // model's extra right-hand-side records, when it keeps them.
  void add_slaves_contrib(ZKFEModel* model, ZKMasterSlaveDepsSet* set, int node, int dof, int kind, RCV& values,
                          int& depth, double factor,
                          ZKIdsMapUM<ZKExtraRhsBC, ZKExtraRhsBC&>* extra = nullptr);
};

// A dependency takes at least its master's two 32-bit numbers and the three counts of its
// slaves.
constexpr unsigned long long zk_archive_least_bytes(const ZKMasterSlaveDeps*) { return 14; }

std::ostream& operator<<(std::ostream& os, const ZKMasterSlaveDeps& deps);
