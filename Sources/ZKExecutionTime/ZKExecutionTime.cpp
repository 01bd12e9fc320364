// The execution-time record: copying, archive and the job log lines.
#include "ZKExecutionTime/ZKExecutionTime.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>

#include "Platform/Process.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKTimeShares.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKOutputRegister/ZKStepDataItems.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"
#include "ZKUtils/ZKTLSPointer.h"

// Takes clock readings for the whole job and for its steps and turns them into log lines. A step
// number of 0 or less stands for the job. record_step_start sets current_step, and the later step
// calls throw when they are given another positive step, so a step has to be ended and reported
// before the next one starts. The static ignore_time is shared by all records;
// send_job_start_time_msg sets it from the command line, so that call has to come before any
// output the option should affect.
ZK_IMPLEMENT_OBJECT(ZKExecutionTime, ZKObject, 2)

int32_t ZKExecutionTime::ignore_time = 0;

namespace {

// Matches in any letter case and anywhere inside an argument, so "/Ignore_Time=1" counts too.
bool command_line_has_ignore_time() {
  for (const std::string& arg : zk::platform::command_line()) {
    std::string a = arg;
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return std::tolower(c); });
    if (a.find("/ignore_time") != std::string::npos) return true;
  }
  return false;
}

// Without a current model the answer is false, so the log lines are written.
bool debug_mode_set() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr && model->debug_mode != 0;
}

// Returns the text it wrote, or an empty string in debug mode, when nothing goes to the log.
CString send_job_line(int number) {
  if (debug_mode_set()) return CString("");
  const CString when = ZKExecutionTime::time_text();
  const CString text = ZKZeltoStreams::message(0, nullptr, nullptr, "ZKFEModel", number, 2, "ZELTO", when.GetString());
  std::ostream& out = *ZKZeltoStreams::zkout_ptr();
  out << text.GetString();
  out.flush();
  return text;
}

}  // namespace

// The base is default-constructed, so nothing from the source's ZKObject part is carried over.
ZKExecutionTime::ZKExecutionTime(const ZKExecutionTime& src)
    : ZKObject(),
      step_times(src.step_times),
      current_step(src.current_step),
      step_start_time(src.step_start_time),
      job_time(src.job_time) {}

ZKExecutionTime& ZKExecutionTime::operator=(const ZKExecutionTime& src) {
  if (&src == this) return *this;
  step_times = src.step_times;
  current_step = src.current_step;
  step_start_time = src.step_start_time;
  job_time = src.job_time;
  return *this;
}

// The order of the fields is the archive format. job_time is not part of it, so loading leaves
// that field as it was.
void ZKExecutionTime::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring())
    ar << current_step << step_start_time;
  else
    ar >> current_step >> step_start_time;
  step_times.Serialize(ar);
}

CString ZKExecutionTime::time_text() {
  if (ignore_time != 0) return CString("---");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[128];
  // After a result of 0 the buffer contents are unspecified, so the placeholder is returned
  // instead.
  if (std::strftime(text, sizeof text, "%x %X", &local) == 0) return CString("---");
  return CString(text);
}

CString ZKExecutionTime::send_job_start_time_msg() {
  // Has to happen before send_job_line, because time_text reads the flag while the line is built.
  if (ignore_time == 0 && command_line_has_ignore_time()) ignore_time = 1;
  ZKTimeShares::reset();
  return send_job_line(1010);
}

CString ZKExecutionTime::send_job_end_time_msg() {
  ZKTimeShares::write_if_requested();
  return send_job_line(1011);
}

// ---- step timing ----

namespace {

double clock_now() { return elapsed_time(ZKExecutionTime::ignore_time); }

void require_current(int current, int a, const char* expression, bool zero_allowed) {
  if (a == current || (zero_allowed && a == 0)) return;
  throw_zk(ZKException, 303, expression);
}

// The user's id of step s with the internal number in brackets.
CString step_text(int s) {
  // Falls back to the internal number when the map has no entry. Step 3 with user id 10 gives
  // "10(3)".
  int user = s;
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (s >= 1 && model != nullptr && s <= model->steps_smart_ids_map.GetSize())
    user = const_cast<ZKFEModel*>(model)->steps_smart_ids_map.get_ref_id(s, 1);
  CString text;
  text.Format("%i(%i)", user, s);
  return text;
}

}  // namespace

void ZKExecutionTime::record_step_start(int a) {
  if (a <= 0) {
    // For the job, job_time holds the start reading until record_step_end turns it into a
    // duration: start 100, end 160, stored 60.
    job_time = clock_now();
    return;
  }
  current_step = a;
  step_start_time = clock_now();
  if (ZKFEModel* model = FE_Model_Ptr.get()) {
    int id = -1;
    zk_register_result_item<ZKData_ELAPSED_CPU_TIME>(model->output_register, ZKData_ELAPSED_CPU_TIME::item_name,
                                                     "OUTPUT_DATA", id);
  }
}

void ZKExecutionTime::record_step_end(int a) {
  if (a <= 0) {
    job_time = clock_now() - job_time;
    return;
  }
  require_current(current_step, a, "current_step_id==step_id", false);
  if (step_times.GetSize() < a) {
    const int old = step_times.GetSize();
    step_times.SetSize(a, -1);
    // Steps that were skipped get 0, so cpu_total can add them up. With 2 entries and a = 5,
    // entries 3 to 5 are cleared before entry 5 is set.
    for (int i = old + 1; i <= a; ++i) step_times(i) = 0.0;
  }
  step_times(a) = clock_now() - step_start_time;
}

double ZKExecutionTime::cpu_in_step(int a) {
  if (a <= 0) return job_time;
  require_current(current_step, a, "current_step_id==step_id", false);
  // A step whose end has not been recorded may lie beyond the list and then counts as 0.
  return a <= step_times.GetSize() ? step_times(a) : 0.0;
}

double ZKExecutionTime::cpu_total(int a) {
  if (a <= 0) return job_time;
  require_current(current_step, a, "current_step_id==step_id", false);
  double sum = 0.0;
  for (int i = 1; i <= a && i <= step_times.GetSize(); ++i) sum += step_times(i);
  return sum;
}

CString ZKExecutionTime::send_step_start_time_msg(int s) {
  if (debug_mode_set()) return CString("");
  const CString step = "Step " + step_text(s);
  const CString when = time_text();
  const CString text =
      ZKZeltoStreams::message(0, nullptr, nullptr, "ZKFEModel", 1010, 2, step.GetString(), when.GetString());
  std::ostream& out = *ZKZeltoStreams::zkout_ptr();
  out << text.GetString();
  out.flush();
  return text;
}

CString ZKExecutionTime::send_elapsed_time_msg(int a) {
  // Step 0 is accepted here and reports job_time in both columns, under the current step's label.
  // The test comes before the debug check, so a wrong step throws in debug mode as well.
  require_current(current_step, a, "current_step_id==step_id || step_id==0", true);
  if (debug_mode_set()) return CString("");
  const CString step = step_text(current_step);
  const CString in_step = zkreal_to_zkstring(cpu_in_step(a), 0, 0);
  const CString total = zkreal_to_zkstring(cpu_total(a), 0, 0);
  const CString text = ZKZeltoStreams::message(0, nullptr, nullptr, "ZKFEModel", 1012, 3, step.GetString(),
                                               in_step.GetString(), total.GetString());
  std::ostream& out = *ZKZeltoStreams::zkout_ptr();
  out << "\n" << text.GetString() << "\n";
  out.flush();
  return text;
}

void ZKExecutionTime::output_memory_info() {
  if (ignore_time != 0) return;
  uint64_t v[6] = {0, 0, 0, 0, 0, 0};
  get_memory_info(v[0], v[1], v[2], v[3], v[4], v[5]);
  // Integer division drops the remainder: 1999999 bytes are shown as 1 MB.
  for (uint64_t& x : v) x /= 1000000u;
  std::ostream& out = *ZKZeltoStreams::zkout_ptr();
  out << "\n\nMemory statistics [MB], (virtual/physical)\n"
      << "Total: (" << v[0] << ", " << v[3] << "), used: (" << v[1] << ", " << v[4] << "), Zelto: (" << v[2] << ", "
      << v[5] << ")\n";
  out.flush();
}
