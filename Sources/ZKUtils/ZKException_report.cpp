// Reporting of exceptions on the engine streams and in message boxes, and the stop in
// a debugger that "/catch_throw" asks for.
#include <omp.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFPExc.h"
#include "ZKUtils/ZKReportedError.h"
#include "ZKUtils/ZKUtils_MFC_messages.h"

namespace {

constexpr int kErrorMessageLength = 400;  // class-library messages are read up to this length

int thread_number() { return omp_get_thread_num() + 1; }

bool silent() { return zk_command_line_contains("/silent"); }

void write_block(std::ostream* stream, const char* text) {
  if (!stream) return;
  *stream << '\n' << text << '\n';
  stream->flush();
}

// Without "/silent": the message stream and, unless a parallel loop failed or the
// caller withholds it, a system-modal box. With "/silent": the error stream, and the
// message stream too when also_message and it is another stream.
void report_text(const char* text, bool box, UINT nType, bool also_message) {
  std::ostream* msg = zk_message_stream();
  if (!silent()) {
    write_block(msg, text);
    if (box && ZKException::number_of_mthread_exceptions <= 0) AfxMessageBox(text, nType | MB_SYSTEMMODAL);
    return;
  }
  std::ostream* err = zk_error_stream();
  write_block(err, text);
  if (also_message && msg != err) write_block(msg, text);
}

CString thread_prefix() {
  CString prefix;
  prefix.Format("(Thread %d) ", thread_number());
  return prefix;
}

// Reports come from the element loop's threads too.
std::mutex& reported_lock() {
  static std::mutex lock;
  return lock;
}

ZKReportedError& first_reported() {
  static ZKReportedError first;
  return first;
}

bool any_reported = false;

void remember_report(int number, const char* module, const CString& text) {
  const std::lock_guard<std::mutex> hold(reported_lock());
  if (any_reported) return;
  any_reported = true;
  ZKReportedError& first = first_reported();
  first.number = number;
  first.module = module != nullptr ? module : "";
  first.text = text;
}

// A debugger is attached when the process has a tracer.
bool debugger_attached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  return false;
}

}  // namespace

void zk_clear_reported_error() {
  const std::lock_guard<std::mutex> hold(reported_lock());
  any_reported = false;
  first_reported() = ZKReportedError();
}

bool zk_first_reported_error(ZKReportedError& first) {
  const std::lock_guard<std::mutex> hold(reported_lock());
  if (any_reported) first = first_reported();
  return any_reported;
}

int ZKException::ReportError(UINT nType, UINT) {
  remember_report(exception_id, module_name, full_exception_msg);
  full_exception_msg = thread_prefix() + full_exception_msg;
  report_text(full_exception_msg, report_flag != 0, nType, true);
  return 0;
}

int ZKException::ReportError(const char* extra, UINT nType, UINT) {
  remember_report(exception_id, module_name, extra != nullptr ? full_exception_msg + extra : full_exception_msg);
  full_exception_msg = thread_prefix() + full_exception_msg;
  if (extra) full_exception_msg += extra;
  report_text(full_exception_msg, report_flag != 0, nType, true);
  return 0;
}

int ZKException::ReportError(const char* text) {
  remember_report(0, nullptr, CString(text ? text : ""));
  CString message;
  message.Format("(Thread %d) Exception: %s", thread_number(), text ? text : "");
  report_text(message, true, MB_OK, false);
  return 0;
}

int ZKException::ReportError(const std::exception& e, const char* extra) {
  CString text(e.what());
  if (extra) text += extra;
  return ReportError(text.GetString());
}

int ZKException::ReportError(CException* e, const char* extra) {
  char buffer[kErrorMessageLength + 1];
  std::memset(buffer, ' ', kErrorMessageLength);
  buffer[kErrorMessageLength] = '\0';
  CString text;
  if (e) {
    e->GetErrorMessage(buffer, sizeof(buffer));
    text = buffer;  // a message with its own terminator ends there
    text.TrimRight(' ');
  }
  if (extra) text += extra;
  return ReportError(text.GetString());
}

void ZKException::InvokeDebugger() {
  CString text;
  text.Format("ZKException::InvokeDebugger - message follows:\n\n(Thread %d) Exception: %s",
              thread_number(), full_exception_msg.GetString());
  if (!zk_command_line_contains("/catch_throw")) return;
  SetMaskFpInstructs().activate_catch_fp_instructs_settings(0, 0);
  AfxMessageBox(text, MB_ICONERROR);
  if (!debugger_attached()) {
    // No just-in-time debugger here: give the user a minute to attach one.
    std::cerr << "\nAttach a debugger to process " << getpid() << " (gdb -p " << getpid() << ")\n";
    for (int poll = 0; poll < 300 && !debugger_attached(); ++poll)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  if (debugger_attached()) raise(SIGTRAP);
}
