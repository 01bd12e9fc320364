// The execution-time record: copying, archive and the job log lines.
#include "ZKExecutionTime/ZKExecutionTime.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>

#include "Platform/Process.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKExecutionTime, ZKObject, 2)

int32_t ZKExecutionTime::ignore_time = 0;

namespace {

bool command_line_has_ignore_time() {
  for (const std::string& arg : zk::platform::command_line()) {
    std::string a = arg;
    std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return std::tolower(c); });
    if (a.find("/ignore_time") != std::string::npos) return true;
  }
  return false;
}

bool debug_mode_set() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr && model->debug_mode != 0;
}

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
  if (std::strftime(text, sizeof text, "%x %X", &local) == 0) return CString("---");
  return CString(text);
}

CString ZKExecutionTime::send_job_start_time_msg() {
  if (ignore_time == 0 && command_line_has_ignore_time()) ignore_time = 1;
  return send_job_line(1010);
}

CString ZKExecutionTime::send_job_end_time_msg() { return send_job_line(1011); }
