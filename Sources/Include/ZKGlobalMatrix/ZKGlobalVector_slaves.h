// The constraint passes of a global vector on plain constraint records; the model core's
// hooks call them with its own records and nodes.
#pragma once

#include <utility>
#include <vector>

#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"

// For every numbered slave s of every record: entry M_m += a_m * entry s for each master
// (masters without a number are skipped); then the slave entries (above number_of_dofs)
// are cleared.
void compact_vector(ZKGlobalVector& v, const ZKLhsBCList& constraints, ZKDofNumbers& nodes);
// Clears the slave entries, then gives every numbered slave of a record the sum of
// a_m * entry M_m over its masters (without the constant term). A master that is a slave
// itself raises ZKException 303 "global_dof_id >= 0".
void update_slave_dofs(ZKGlobalVector& v, const ZKLhsBCList& constraints, ZKDofNumbers& nodes);

// The same over any record list (the model's records through ZKLhsBCArrayView).
class ZKLhsBCView;
void compact_vector(ZKGlobalVector& v, const ZKLhsBCView& constraints, ZKDofNumbers& nodes);
void update_slave_dofs(ZKGlobalVector& v, const ZKLhsBCView& constraints, ZKDofNumbers& nodes);

// The terms of both passes found once for a numbering that stands: per record with a
// numbered slave, its slaves' numbers and its masters' numbers and coefficients, in the
// records' order. The passes on them take the operations of the passes on the records.
class ZKSlaveTerms {
 public:
  // false when a record with a numbered slave has a master that is a slave: the passes
  // on the records raise then, where they meet it.
  bool collect(const ZKLhsBCView& constraints, ZKDofNumbers& nodes);
  void compact(ZKGlobalVector& v) const;
  void update(ZKGlobalVector& v) const;

 private:
  struct Record {
    int slaves_end, masters_end;  // past its entries in slaves_ and masters_
  };
  std::vector<Record> records_;
  std::vector<int> slaves_;
  std::vector<std::pair<int, double>> masters_;
};

// While it lives, the members compact_vector and update_slave_dofs of the calling thread,
// for the model of the scope, take the terms of its records found at their first use:
// for the iterations of a step, whose numbering and records stand.
class ZKFEModel;
class ZKSlaveTermsScope {
 public:
  explicit ZKSlaveTermsScope(ZKFEModel& model);
  ~ZKSlaveTermsScope();
  ZKSlaveTermsScope(const ZKSlaveTermsScope&) = delete;
  ZKSlaveTermsScope& operator=(const ZKSlaveTermsScope&) = delete;
  // The terms for the model; null outside a scope of it, or where the records need the
  // passes on the records.
  static const ZKSlaveTerms* terms_of(ZKFEModel* model);

 private:
  ZKFEModel& model_;
  ZKSlaveTermsScope* outer_;
  ZKSlaveTerms terms_;
  bool collected_ = false, usable_ = false;
};
