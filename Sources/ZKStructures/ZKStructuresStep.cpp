// The pieces that the linear, Newton-Raphson and arc-length step solutions share.
#include "ZKStructuresStep.h"

#include <cstdio>
#include <ostream>

#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKTimeShares.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace zk_step {

StepObjects step_objects(ZKFEModel& model) {
  StepObjects s;
  int at = -1;
  // The matrix and both vectors live in the model's heap under fixed names, so the returned
  // structure only points at them and each solution reaches them by the same names.
  allocate_global_matrix_ptr(model.global_data_heap, "GlobalStiff", at, s.K, -1);
  s.u = heap_vector(model, "GlobalDispls");
  s.du = heap_vector(model, "GlobalDisplIncrs");
  return s;
}

ZKGlobalVector* heap_vector(ZKFEModel& model, const char* name) {
  int at = -1;
  ZKGlobalVector* v = nullptr;
  allocate_object_ptr(model.global_data_heap, name, at, v, -1);
  return v;
}

void size_vector(ZKGlobalVector& v, ZKGlobalMatrix& K) {
  // The length comes from the matrix, so K must know its degrees of freedom before this is called;
  // the old contents are cleared.
  v.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
  v.zero();
}

Criteria::Criteria(const ZKFEModel& m) {
  // Places 1 to 4 hold relative displacement, relative residual, absolute residual and energy, in
  // the order of the error vector e. The three arrays must keep it, because the tests below pair
  // them by index; place 0 is not set here.
  tol[1] = m.displacement_error_rel;
  tol[2] = m.residual_error_rel;
  tol[3] = m.residual_error_abs;
  tol[4] = m.energy_error;
  iter_stop[1] = m.iter_stop_displacement_rel;
  iter_stop[2] = m.iter_stop_residual_rel;
  iter_stop[3] = m.iter_stop_residual_abs;
  iter_stop[4] = m.iter_stop_energy;
  step_stop[1] = m.step_stop_displacement_rel;
  step_stop[2] = m.step_stop_residual_rel;
  step_stop[3] = m.step_stop_residual_abs;
  step_stop[4] = m.step_stop_energy;
}

bool Criteria::converged(const AB_UM<double, double>& e) const {
  // All four errors must lie strictly below their tolerances, so one equal to its tolerance is not
  // yet converged. The negated test also makes a NaN count as not converged.
  for (int k = 1; k <= 4; ++k)
    if (!(e(k) < tol[k])) return false;
  return true;
}

bool Criteria::iteration_divergent(const AB_UM<double, double>& e) const {
  // The limit is a multiple of the tolerance: with a tolerance of 0.01 and a factor of 1000, an
  // error of 10 still passes and 10.1 is divergent. A NaN fails the comparison and counts as
  // divergent.
  for (int k = 1; k <= 4; ++k)
    if (!(e(k) <= iter_stop[k] * tol[k])) return true;
  return false;
}

bool Criteria::step_divergent(const AB_UM<double, double>& e) const {
  for (int k = 1; k <= 4; ++k)
    if (!(e(k) <= step_stop[k] * tol[k])) return true;
  return false;
}

ZKData_STEP_CONVERGENCE* step_convergence(ZKFEModel& model) {
  const int id = model.output_register.find_data_attr("STEP_CONVERGENCE", "GLOBAL", -1, 0);
  // Null when the item is not registered or has another class; set_convergence accepts that and
  // does nothing.
  return id > 0 ? dynamic_cast<ZKData_STEP_CONVERGENCE*>(model.output_register.data_attr(id)) : nullptr;
}

void set_convergence(ZKData_STEP_CONVERGENCE* item, const AB_UM<double, double>& e, const Criteria& c) {
  if (item == nullptr) return;
  // The last four values are the errors relative to their tolerances: 0.002 against 0.01 gives
  // 0.2, and a value below 1 means that the criterion is met.
  item->set_convergence(8, e(1), e(2), e(3), e(4), e(1) / c.tol[1], e(2) / c.tol[2], e(3) / c.tol[3],
                        e(4) / c.tol[4]);
}

// The request an output slot holds; a plain request (all of them in practice) is known
// by its class record, without the search of a cast.
ZKOutputRequest* request_of(ZKObject* object) {
  if (object != nullptr && object->GetRuntimeClass() == ZKOutputRequest::GetThisClass())
    return static_cast<ZKOutputRequest*>(object);
  return dynamic_cast<ZKOutputRequest*>(object);
}

bool IterationOutput::holds() const {
  const AOp_UM<Op_UM<ZKObject*>>& list = model_.output_requests;
  // Compares the list with the snapshot that collect took; a different length settles it without
  // looking at the entries.
  if (!collected_ || list.GetSize() != static_cast<int>(objects_.size())) return false;
  // No request made, read, removed or edited since the list was last compared: it holds
  // the same objects, and the iteration need not read its many entries.
  const uint64_t edits = ZKOutputRequest::edits();
  if (edits == compared_edits_) return true;
  for (int i = 1; i <= list.GetSize(); ++i)
    if (static_cast<ZKObject*>(list(i)) != objects_[static_cast<std::size_t>(i - 1)]) return false;
  // Noted only after each entry matched, so that the next call can return at the count check
  // above.
  compared_edits_ = edits;
  return true;
}

void IterationOutput::collect() {
  AOp_UM<Op_UM<ZKObject*>>& list = model_.output_requests;
  // Read before the walk, so that an edit made meanwhile leaves the noted count behind and the
  // next holds compares the entries again.
  compared_edits_ = ZKOutputRequest::edits();
  objects_.clear();
  flagged_.clear();
  for (int i = 1; i <= list.GetSize(); ++i) {
    ZKObject* object = static_cast<ZKObject*>(list(i));
    objects_.push_back(object);
    const ZKOutputRequest* request = request_of(object);
    // Keeps list positions counted from 1, not pointers, so they are valid only while holds() is
    // true.
    if (request != nullptr && request->each_iteration() != 0) flagged_.push_back(i);
  }
  collected_ = true;
}

void IterationOutput::write() {
  ZKTimeShares::count_iteration();
  if (!holds()) collect();
  AOp_UM<Op_UM<ZKObject*>>& list = model_.output_requests;
  for (const int i : flagged_) {
    ZKOutputRequest* request = request_of(static_cast<ZKObject*>(list(i)));
    if (request != nullptr && request->each_iteration() != 0) request->write_output_data(list(i).data_note(), 0);
    // Asked after each write, because the remaining positions in flagged_ may point at other
    // requests once the list has changed.
    if (holds()) continue;
    // A write that changed the list: the requests after this one as the list holds them.
    collected_ = false;
    // Goes on by list position without the snapshot: if request 2 changed the list, places 3 to
    // the present end are read afresh. The size is read again each time round, as these writes may
    // change the list too.
    for (int j = i + 1; j <= list.GetSize(); ++j) {
      ZKOutputRequest* next = request_of(static_cast<ZKObject*>(list(j)));
      if (next != nullptr && next->each_iteration() != 0) next->write_output_data(list(j).data_note(), 0);
    }
    return;
  }
}

void notice(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut off, and the line is still terminated.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  zk_issue_message("ZKFEModel", 800, line);
}

bool stop_requested(ZKFEModel& model) {
  const uint32_t method = model.calc_control.get_termination_method();
  // Other termination methods are not handled here, and their request stays in place.
  if (method != ZK_TERMINATE_AT_PROGRESS_REPORT && method != ZK_TERMINATE_AFTER_ITERATION) return false;
  if (model.calc_control.call_termination_method() == 1) return true;
  // The method was called and did not ask to stop, so the request is cleared and is not put again
  // at the next check.
  model.calc_control.set_termination(ZK_TERMINATE_NONE, nullptr);
  return false;
}

int final_divergence_checks(ZKFEModel& model, const AB_UM<double, double>& e, const Criteria& c, int code) {
  // Without an allowance for load reductions a divergence throws; with one, it is reported and
  // marked in code for the caller.
  const bool reductions = model.step_load_reduction_allowance > 0;
  if (c.iteration_divergent(e)) {
    if (!reductions) throw_zk(ZKFEModelExc, 332);
    zk_issue_message("ZKFEModel", 822);
    code |= 4;
  }
  // Tested even when the iteration limit was passed, so both marks can be set: a code of 0 becomes
  // 4 and then 6.
  if (c.step_divergent(e)) {
    if (!reductions) throw_zk(ZKFEModelExc, 331);
    zk_issue_message("ZKFEModel", 821);
    code |= 2;
  }
  return code;
}

void flush_output() { ZKZeltoStreams::zkout_ptr()->flush(); }

double displacement_floor(ZKFEModel& model) {
  // Grows with the size of the model: 2 dimensions, a relative value of 1e-9 and 1000 nodes give
  // 2e-6. A model without nodes gives 0.
  return model.get_dimension() * model.negligible_displacement_rel * model.nodes.GetSize();
}

}  // namespace zk_step
