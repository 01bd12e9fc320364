// The two constraint passes of a global vector: slave entries folded into their masters
// before a solution, slave values taken from their masters after it.
#include "ZKGlobalMatrix/ZKGlobalVector_slaves.h"

#include <utility>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKUtils/ZKException.h"

namespace {

// A master's equation number; 0 when it has none. A master that is itself a slave has
// no place in a solved system.
int master_number(ZKDofNumbers& nodes, const ZKLhsBCMaster& m) {
  // A negative number raises here, in the middle of a pass: what compact_vector has already added
  // for earlier records stays in the vector.
  const int g = nodes.global_number_or_0(m.node, m.dof);
  if (g < 0)
    throw zk_make_exception<ZKException>(__LINE__, "Sources/ZKGlobalMatrix/update_slave_dofs", __TIMESTAMP__,
                                         ZKException::zk_module, 303, "global_dof_id >= 0");
  return g;
}

}  // namespace

// Adds coefficient times slave value to each numbered master, the transpose of what
// update_slave_dofs does. A slave value of 10 with master coefficients 0.25 and 0.75 adds 2.5 and
// 7.5.
void compact_vector(ZKGlobalVector& v, const ZKLhsBCView& constraints, ZKDofNumbers& nodes) {
  // A record's masters are read at its first numbered slave and kept for the others: a
  // storey's tie folds every dof of its floor onto the same few masters.
  thread_local std::vector<std::pair<int, double>> masters;
  for (int k = 1; k <= constraints.size(); ++k) {
    masters.clear();
    bool read = false;
    for (int i = 1; i <= constraints.number_of_slaves(k); ++i) {
      const int s = constraints.slave_global_dof(k, i);
      // Number 0 means the slave has no equation, so there is no entry to fold.
      if (s == 0) continue;
      const double value = v(s);
      // The kept pairs include masters numbered 0, hence the test for M in the replay.
      if (read) {
        for (const auto& [M, coeff] : masters)
          if (M != 0) v(M) += coeff * value;
        continue;
      }
      // Masters are looked up once a numbered slave is found, so a record without one cannot raise
      // through master_number.
      for (int j = 1; j <= constraints.number_of_masters(k); ++j) {
        const ZKLhsBCMaster m = constraints.master(k, j);
        const int M = master_number(nodes, m);
        masters.emplace_back(M, m.coeff);
        if (M != 0) v(M) += m.coeff * value;
      }
      read = true;
    }
  }
  // The tail is cleared last because slave values stored there had to be read first.
  v.zero(v.get_number_of_dofs() + 1, v.get_total_number_of_dofs());
}

void update_slave_dofs(ZKGlobalVector& v, const ZKLhsBCView& constraints, ZKDofNumbers& nodes) {
  v.zero(v.get_number_of_dofs() + 1, v.get_total_number_of_dofs());
  for (int k = 1; k <= constraints.size(); ++k) {
    bool numbered = false;
    for (int i = 1; i <= constraints.number_of_slaves(k); ++i)
      numbered = numbered || constraints.slave_global_dof(k, i) != 0;
    if (!numbered) continue;
    double value = 0.0;
    for (int j = 1; j <= constraints.number_of_masters(k); ++j) {
      const ZKLhsBCMaster m = constraints.master(k, j);
      if (const int M = master_number(nodes, m)) value += m.coeff * v(M);
    }
    for (int i = 1; i <= constraints.number_of_slaves(k); ++i) {
      const int s = constraints.slave_global_dof(k, i);
      if (s != 0) v(s) = value;
    }
  }
}

void compact_vector(ZKGlobalVector& v, const ZKLhsBCList& constraints, ZKDofNumbers& nodes) {
  compact_vector(v, ZKLhsBCListView(constraints), nodes);
}
void update_slave_dofs(ZKGlobalVector& v, const ZKLhsBCList& constraints, ZKDofNumbers& nodes) {
  update_slave_dofs(v, ZKLhsBCListView(constraints), nodes);
}

// Flattens the records into two running lists, dropping unnumbered slaves and masters. On false
// the lists are partly filled and must not be used.
bool ZKSlaveTerms::collect(const ZKLhsBCView& constraints, ZKDofNumbers& nodes) {
  records_.clear();
  slaves_.clear();
  masters_.clear();
  for (int k = 1; k <= constraints.size(); ++k) {
    const size_t first = slaves_.size();
    for (int i = 1; i <= constraints.number_of_slaves(k); ++i)
      if (const int s = constraints.slave_global_dof(k, i)) slaves_.push_back(s);
    if (slaves_.size() == first) continue;
    for (int j = 1; j <= constraints.number_of_masters(k); ++j) {
      const ZKLhsBCMaster m = constraints.master(k, j);
      const int M = nodes.global_number_or_0(m.node, m.dof);
      // No exception here: terms_of then returns null, the members walk the records themselves,
      // and master_number raises there.
      if (M < 0) return false;
      if (M != 0) masters_.emplace_back(M, m.coeff);
    }
    // The ends are cumulative. Records with 3 slaves and 2 masters, then 1 slave and 4 masters,
    // store (3, 2) and (4, 6).
    records_.push_back(Record{static_cast<int>(slaves_.size()), static_cast<int>(masters_.size())});
  }
  return true;
}

// The slave cursor runs on through the records, while m stays at the record's first master until
// all its slaves are folded.
void ZKSlaveTerms::compact(ZKGlobalVector& v) const {
  int s = 0, m = 0;
  for (const Record& r : records_) {
    for (; s < r.slaves_end; ++s) {
      const double value = v(slaves_[static_cast<size_t>(s)]);
      for (int j = m; j < r.masters_end; ++j) {
        const auto& [M, coeff] = masters_[static_cast<size_t>(j)];
        v(M) += coeff * value;
      }
    }
    m = r.masters_end;
  }
  v.zero(v.get_number_of_dofs() + 1, v.get_total_number_of_dofs());
}

void ZKSlaveTerms::update(ZKGlobalVector& v) const {
  v.zero(v.get_number_of_dofs() + 1, v.get_total_number_of_dofs());
  int s = 0, m = 0;
  for (const Record& r : records_) {
    double value = 0.0;
    for (; m < r.masters_end; ++m) {
      const auto& [M, coeff] = masters_[static_cast<size_t>(m)];
      value += coeff * v(M);
    }
    for (; s < r.slaves_end; ++s) v(slaves_[static_cast<size_t>(s)]) = value;
  }
}

namespace {
// One pointer per thread: a scope opened on one thread is not seen by others, which fall back to
// the records.
thread_local ZKSlaveTermsScope* current_scope = nullptr;
}  // namespace

ZKSlaveTermsScope::ZKSlaveTermsScope(ZKFEModel& model) : model_(model), outer_(current_scope) {
  current_scope = this;
}

// Scopes nest as a stack, so they must end in the reverse order of their creation.
ZKSlaveTermsScope::~ZKSlaveTermsScope() { current_scope = outer_; }

const ZKSlaveTerms* ZKSlaveTermsScope::terms_of(ZKFEModel* model) {
  ZKSlaveTermsScope* scope = current_scope;
  // Just the innermost scope is asked; an outer scope of the same model is not searched for.
  if (scope == nullptr || &scope->model_ != model) return nullptr;
  // Collected once, at first use. A later change of numbering or constraints inside the scope is
  // not picked up, and a failed collection is not retried.
  if (!scope->collected_) {
    ZKNodeArrayDofNumbers nodes(model->nodes);
    scope->usable_ = scope->terms_.collect(ZKLhsBCArrayView(model->supports), nodes);
    scope->collected_ = true;
  }
  return scope->usable_ ? &scope->terms_ : nullptr;
}

// The members work on the current model's records, or on their terms in a scope.
void ZKGlobalVector::compact_vector() {
  ZKFEModel* model = zk_current_fe_model();
  if (const ZKSlaveTerms* terms = ZKSlaveTermsScope::terms_of(model)) return terms->compact(*this);
  ZKNodeArrayDofNumbers nodes(model->nodes);
  ::compact_vector(*this, ZKLhsBCArrayView(model->supports), nodes);
}

void ZKGlobalVector::update_slave_dofs() {
  ZKFEModel* model = zk_current_fe_model();
  if (const ZKSlaveTerms* terms = ZKSlaveTermsScope::terms_of(model)) return terms->update(*this);
  ZKNodeArrayDofNumbers nodes(model->nodes);
  ::update_slave_dofs(*this, ZKLhsBCArrayView(model->supports), nodes);
}
