// Progress reports of a running analysis and the stop test they carry.
#include <mutex>

#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

namespace {

// One record per kind, shared by all models, written and sent under its own lock.
std::mutex task_lock;
std::mutex location_lock;
ZKReportTaskRecord task_record;
ZKReportLocationRecord location_record;

}  // namespace

ZKProgressMessageSender& zk_progress_message_sender() {
  static ZKProgressMessageSender sender = nullptr;
  return sender;
}

// Phase 1 pushes value on progress_levels, phase 0 pops the finished task and takes up the
// enclosing task's value again, and other phases leave the stack alone. With 1000 and then 200
// pushed, ending the inner task restores 1000.
void ZKFEModel::report_task(unsigned level, const CString& text, int flag, int value, unsigned phase) {
  if (progress_report != nullptr && report_task_disabled == 0)
    progress_report->report_task(level, const_cast<CString&>(text), flag, value, phase);
  const int s = progress_levels.GetSize();
  if (phase == 1) {
    progress_levels.SetAtGrow(s, value);
  } else if (phase == 0) {
    if (s >= 2) {
      value = progress_levels(s - 1);
      progress_levels.SetSize(s - 1, -1);
    } else {
      progress_levels.SetSize(0, -1);
      value = 0;
    }
  }
  // The step is a percentage of value: 1000 with a step of 5 gives an interval of 50, while 10
  // gives 0, which makes every enabled location report due. The product is formed in 64 bits
  // because it can exceed an int before the division.
  location_report_interval = static_cast<int>(static_cast<long long>(value) * report_location_step / 100);
  location_report_count = 0;
  if (win_app == nullptr) return;
  if (report_task_disabled == 0 || text == "Analysis completed - exit") {
    std::lock_guard<std::mutex> guard(task_lock);
    // The record keeps the address of text, which may be a caller's temporary, so a receiver must
    // read it during the send.
    task_record = {level, &text, flag, value, phase};
    if (zk_progress_message_sender() != nullptr) zk_progress_message_sender()(win_app, ZK_WM_REPORT_TASK, &task_record);
  }
  stop_test();
}

bool zk_location_report_due(const ZKFEModel& model) {
  const int c = model.location_report_count;
  return model.report_location_disabled == 0 && (c == 0 || model.location_report_interval <= c);
}

void ZKFEModel::report_location(unsigned level, AB_UM<int, int>& location) {
  const bool due = zk_location_report_due(*this);
  location_report_count += 1;
  // Restarting at 1 counts the report just made: with an interval of 50, calls 1, 51 and 101 are
  // due.
  if (due) location_report_count = 1;
  if (due) {
    last_location_level = level;
    // Only the address is kept; the command loop passes a local array, so it is valid no longer
    // than that array.
    last_location = &location;
  }
  if (due && progress_report != nullptr) progress_report->report_location(level, location);
  if (win_app == nullptr) return;
  if (due) {
    std::lock_guard<std::mutex> guard(location_lock);
    location_record = {level, &location};
    if (zk_progress_message_sender() != nullptr)
      zk_progress_message_sender()(win_app, ZK_WM_REPORT_LOCATION, &location_record);
  }
  stop_test();
}

// A pending stop request (method 1) ends the run when it is confirmed; either way the
// request is cleared, so a refused confirmation cancels it.
void ZKFEModel::stop_test() {
  if (calc_control.get_termination_method() != ZK_TERMINATE_AT_PROGRESS_REPORT) return;
  const int answer = calc_control.call_termination_method();
  // Cleared before the throw, so a report_task made while the stack unwinds, as InputRunGuard
  // does, does not raise the same stop again.
  calc_control.set_termination(ZK_TERMINATE_NONE, nullptr);
  if (answer != 1) return;
  const CString step = zkint_to_zkstring(current_step_id, 0);
  const CString iteration = zkint_to_zkstring(current_iteration, 0);
  // Line 0, no file and no stamp: the text carries no source block.
  throw new ZKFEModelStopExc(0, nullptr, nullptr, "ZKFEModel", 303, 2, step.GetString(), iteration.GetString());
}

int ZKFEModel::report_message(int kind, const char* module, int number, const char* text, const char* const* args,
                              int count) {
  if (progress_report != nullptr) progress_report->report_message(kind, module, number, text, args, count);
  return 1;
}

void ZKFEModel::set_progress_report(ZKFEMProgressReport* report) {
  // The model owns its report; the comparison keeps setting the same pointer twice from deleting
  // it.
  if (progress_report != report) delete progress_report;
  progress_report = report;
}

void ZKFEModel::hand_over_progress_report(ZKFEModel* other) {
  if (other == nullptr || other == this) return;
  other->set_progress_report(progress_report);
  // Ownership has moved to the other model, so this pointer must go null or both would delete the
  // report.
  progress_report = nullptr;
}

void ZKFEModel::clear_progress_report() {
  delete progress_report;
  progress_report = nullptr;
}
