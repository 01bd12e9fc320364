// Messages of the mesher and the end of a run on an error: every error issues its
// numbered message, cleans up every module, destroys the model and leaves the mesher as
// the generator's exception 302.
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/zelto_glue.h"
#include "ZKExecutionTime/ZKExecutionTime.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKUtils_MFC_messages.h"

vmesh_run_rec vmesh_run;

namespace {

constexpr int kParameterBuffer = 600;
constexpr int kPrintBuffer = 1024;
constexpr int kMaxParameters = 30;
int lone_newlines = 0;

// A warning that the refinement can give at every sample of a degenerate spot: the run
// prints it as often as the engine prints a repeated message, then the same note, and
// counts the rest in its total without printing them.
constexpr int kRepeatedWarnings[] = {8043};
constexpr int kRepeatLimit = 20;

struct repeat_count_rec {
  int run = -1;
  int counts[sizeof kRepeatedWarnings / sizeof kRepeatedWarnings[0]] = {};
};

// 1 to print the warning, 0 to pass over it; the note follows the last one printed.
int repeat_issue(int number) {
  static repeat_count_rec r;
  if (r.run != vmesh_run.run_counter) r = repeat_count_rec{vmesh_run.run_counter, {}};
  for (std::size_t i = 0; i < std::size(kRepeatedWarnings); ++i)
    if (kRepeatedWarnings[i] == number) return ++r.counts[i] <= kRepeatLimit ? r.counts[i] : 0;
  return 1;
}

void write_repeat_note() {
  if (std::ostream* err = ZKZeltoStreams::zkerr_ptr)
    *err << "\n         The previous message was issued too many times and has been suppressed in rest of the "
            "analysis!!!!"
         << std::flush;
  if (std::ostream* msg = ZKZeltoStreams::zkmsg_ptr)
    *msg << "\n         The previous message was issued too many times and has been suppressed in rest of the "
            "analysis !!!!"
         << std::flush;
}

std::vector<void (*)()>& clean_ups() {
  static std::vector<void (*)()> routines;
  return routines;
}

// Formats with the buffer's bound: a longer text is cut, never overrun.
std::string bounded(int size, const char* format, va_list args) {
  if (format == nullptr) return {};
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  return buffer.data();
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = text.find(' ', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return out;
}

std::vector<const char*> pointers(const std::vector<std::string>& w) {
  std::vector<const char*> p;
  for (const std::string& s : w) p.push_back(s.c_str());
  return p;
}

// The message routine ends every notice with its own line break.
void notice(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  ZKZeltoStreams::message(0, nullptr, nullptr, nullptr, 800, 1, text.c_str());
}

void output(FILE* stream, const std::string& text) {
  if ((stream == stderr && (vmesh_run.silence & 1) == 0) || (stream == stdout && (vmesh_run.silence & 2) == 0))
    notice(text);
  if (vmesh_run.log != nullptr) zelto_print(vmesh_run.log, "%s", text.c_str());
}

// Ids negated as marks of an interrupted walk become positive again.
void restore_ids() {
  // Interfaces keep theirs.
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    for (vmesh_list_rec* l = k == VMESH_REG_INTERFACE ? nullptr : vmesh_model.registry.lists[k]; l != nullptr;
         l = l->next) {
      auto* id = static_cast<int32_t*>(l->item);
      if (*id < 0) *id = -*id;
    }
}

}  // namespace

const char* zelto_error_type_name(int type) {
  switch (type) {
    case VMESH_OPTION_ERROR: return "option error";
    case VMESH_MANIP_ERROR: return "manip error";
    case VMESH_ALLOC_ERROR: return "alloc error";
    case VMESH_FILE_ERROR: return "file error";
    case VMESH_INPUT_ERROR: return "input error";
    case VMESH_OUTPUT_ERROR: return "output error";
    case VMESH_BIN_INPUT_ERROR: return "bin input error";
    case VMESH_BIN_OUTPUT_ERROR: return "bin output error";
    case VMESH_LIMIT_ERROR: return "limit error";
    default: return "unknown error";
  }
}

void zelto_reset_print() { lone_newlines = 0; }

int zelto_print(void*, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = bounded(kPrintBuffer, format, args);
  va_end(args);
  // A run of blank lines shows as one.
  if (text == "\n") {
    if (lone_newlines++ != 0) return 0;
  } else {
    lone_newlines = 0;
  }
  if (ZKZeltoStreams::zkout_ptr() != nullptr) zkout << text << std::flush;
  return 0;
}

void vmesh_output_message(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = bounded(kPrintBuffer, format, args);
  va_end(args);
  output(stream, text);
}

void vmesh_output_warning(FILE* stream, const char* format, ...) {
  if (vmesh_run.warnings_off != 0) return;
  va_list args;
  va_start(args, format);
  const std::string text = bounded(kPrintBuffer, format, args);
  va_end(args);
  output(stream, text);
}

double vmesh_get_time_stamp(char* buffer) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (ZKExecutionTime::ignore_time != 0) local.tm_hour = local.tm_min = local.tm_sec = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  std::memcpy(buffer, text, 8);
  buffer[8] = '\0';
  return static_cast<double>(now);
}

void vmesh_output_timing(FILE* stream, const char* label) {
  char stamp[16];
  vmesh_get_time_stamp(stamp);
  vmesh_output_message(stream, "%-*s %8s\n", 24, label, stamp);
}

void vmesh_zelto_error(int line, const char* file, const char* stamp, int type, int number, const char*,
                       const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = bounded(kParameterBuffer, format, args);
  va_end(args);
  const std::vector<std::string> w = words(text);
  if (w.size() > kMaxParameters) vmesh_zelto_error(line, file, stamp, VMESH_MANIP_ERROR, 3870, "", nullptr);
  const std::vector<const char*> p = pointers(w);
  const std::string source = zk_source_name(file);
  const CString issued =
      type == VMESH_INPUT_ERROR && ZKZeltoStreams::zkinp_ptr() != nullptr
          ? ZKZeltoStreams::message(line, source.c_str(), stamp, zkinp, ZKFEModelGenerateExc::zk_module, number,
                                    p.data(), static_cast<int>(p.size()))
          : ZKZeltoStreams::message(line, source.c_str(), stamp, ZKFEModelGenerateExc::zk_module, number, p.data(),
                                    static_cast<int>(p.size()));
  if (vmesh_run.terminating == 0) {
    vmesh_run.saved_error_number = number;
    std::snprintf(vmesh_run.saved_error_text, sizeof vmesh_run.saved_error_text, "%s", issued.GetString());
  }
  // The message of exhausted memory does not say which limit was reached.
  if (type == VMESH_ALLOC_ERROR)
    if (const std::string note = zk_address_space_note(); !note.empty())
      vmesh_output_message(stderr, "%s\n", note.c_str() + 1);
  vmesh_terminate(text.c_str(), type, 0);
}

void vmesh_zelto_warning(int line, const char* file, const char* stamp, int number, const char* format, ...) {
  // Warnings off: not even the count of the parameters is checked.
  if (vmesh_run.warnings_off != 0) return;
  va_list args;
  va_start(args, format);
  const std::string text = bounded(kParameterBuffer, format, args);
  va_end(args);
  const std::vector<std::string> w = words(text);
  if (w.size() > kMaxParameters) vmesh_zelto_error(line, file, stamp, VMESH_MANIP_ERROR, 3871, "", nullptr);
  const int issue = repeat_issue(number);
  if (issue == 0) return;
  const std::vector<const char*> p = pointers(w);
  const std::string source = zk_source_name(file);
  ZKZeltoStreams::message(line, source.c_str(), stamp, ZKFEModelGenerateExc::zk_module, number, p.data(),
                          static_cast<int>(p.size()));
  if (issue == kRepeatLimit) write_repeat_note();
}

void vmesh_register_clean_up(void (*routine)()) {
  for (auto r : clean_ups())
    if (r == routine) return;
  clean_ups().push_back(routine);
}

void vmesh_clean_up_memory() {
  for (auto r : clean_ups()) r();
}

void vmesh_terminate(const char*, int type, int) {
  if (vmesh_run.session == 0) zelto_fatal_exit(type);
  if (vmesh_run.terminating != 0) {
    type = vmesh_run.saved_error_type;
  } else {
    // The termination is over once the exception has left it, also when an error
    // inside the clean-up throws first.
    struct Episode {
      ~Episode() { vmesh_run.terminating = 0; }
    } episode;
    vmesh_run.saved_error_type = type;
    vmesh_run.terminating = 1;
    restore_ids();
    vmesh_output_message(stderr, "%s\n\n", std::string(81, '_').c_str());
    if (vmesh_run.warning_count != 0)
      VMESH_WARNING(vmesh_run.warning_count == 1 ? 7004 : 7005, "%d", vmesh_run.warning_count);
    vmesh_clean_up_memory();
    vmesh_destroy_model(1);
    vmesh_output_timing(stdout, "Program terminated");
    vmesh_output_message(stdout, "\n");
    zelto_fatal_exit(type);
  }
  zelto_fatal_exit(type);
}

void zelto_fatal_exit(int type) {
  const std::string source = zk_source_name(__FILE__);
  throw new ZKFEModelGenerateExc(__LINE__, source.c_str(), __TIMESTAMP__, ZKFEModelGenerateExc::zk_module, 302, 1,
                                 zelto_error_type_name(type));
}
