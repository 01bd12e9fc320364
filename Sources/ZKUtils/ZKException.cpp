// Root of the exception family: text assembly from the module's message, copies,
// the error message for the class library and the services taken from later layers.
#include "ZKUtils/ZKException.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <vector>

#include "Platform/Process.h"
#include "ZKUtils/ZKUtils_MFC_messages.h"

IMPLEMENT_DYNAMIC(ZKException, CException)
IMPLEMENT_DYNAMIC(ZKAllocExc, ZKException)
IMPLEMENT_DYNAMIC(ZKFileExc, ZKException)

int32_t ZKException::number_of_mthread_exceptions = 0;

bool zk_command_line_contains(const char* word) {
  std::string line;
  // The arguments are joined by single blanks, so a word can match part of an argument or span two
  // of them. Only the line is put in lower case, so the word must be passed in lower case.
  for (const std::string& arg : zk::platform::command_line()) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  std::transform(line.begin(), line.end(), line.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return line.find(word) != std::string::npos;
}

// Shortens a path to its project part without the extension: "/work/Sources/ZKUtils/ZKData.cpp"
// gives "Sources/ZKUtils/ZKData". A null file gives an empty name.
std::string zk_source_name(const char* file) {
  if (!file) return {};
  const std::string path(file);
  // The last top folder of the project that starts the path or follows a '/'.
  static const char* const roots[] = {"Sources/", "Tests/", "Projects/", "Morvane/", "Benchmarks/"};
  std::string::size_type start = 0;
  bool found = false;
  for (const char* root : roots) {
    for (auto pos = path.find(root); pos != std::string::npos; pos = path.find(root, pos + 1)) {
      // A root counts only as a whole folder name, so "OldTests/" is no match. The rightmost match
      // over all the roots wins: "/Projects/a/Sources/b.cpp" starts at "Sources/".
      if ((pos == 0 || path[pos - 1] == '/') && (!found || pos > start)) {
        start = pos;
        found = true;
      }
    }
  }
  // With no root found, start is still 0 and the whole path is kept.
  std::string name = path.substr(start);
  const auto slash = name.rfind('/');
  const auto dot = name.rfind('.');
  // A dot before the last slash belongs to a folder name and must not cut the path.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name;
}

// ---- text assembly ----

namespace {

// Replaces each %1..%9 by the argument of that number ('?' when there is none).
CString fill_placeholders(const CString& text, const char* const* args, int n) {
  CString out;
  const char* p = text.GetString();
  while (*p) {
    // Only one digit is read, so "%10" is argument 1 followed by a 0. Inserted arguments are not
    // scanned again, so a "%2" inside one stays as text.
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      const int i = p[1] - '1';
      if (i < n) {
        // A null argument leaves nothing in its place, unlike a missing one.
        if (args[i]) out += args[i];
      } else {
        out += '?';
      }
      p += 2;
    } else {
      out += *p++;
    }
  }
  return out;
}

// Reads n arguments as const char*; the caller must have passed at least that many of this type.
// Only the pointers are kept, so the texts must outlive their use.
std::vector<const char*> texts_of(va_list args, int n) {
  std::vector<const char*> texts;
  for (int i = 0; i < n; ++i) texts.push_back(va_arg(args, const char*));
  return texts;
}

}  // namespace

void ZKException::assemble_exception_msg(int line, const char* file, const char* stamp,
                                         const char* const* args, int n) {
  // The source line is built apart and added last, so a percent sign in the file name is never
  // taken for a placeholder.
  CString tail;
  if (file)
    tail.Format("\nSource line: %u, file: %s, last modified at: %s", static_cast<unsigned int>(line),
                file, stamp ? stamp : "");
  // Called for its side effect: it loads exception_msg, which the next statement needs.
  what();
  full_exception_msg = CString(get_exception_class_msg()) + " " + exception_msg;
  // The hook is called before the placeholders are filled and gets the arguments separately.
  if (zk_report_message_fn hook = zk_report_hook())
    report_flag = hook(2, module_name, exception_id, full_exception_msg, const_cast<const char**>(args), n);
  if (n > 0 && args) {
    // Number 0 has no text of its own, so a placeholder is added for each argument. With "a" and
    // "b" the added " %1 %2" becomes " a b".
    if (exception_id == 0)
      for (int i = 1; i <= n; ++i) full_exception_msg.AppendFormat(" %%%d", i);
    full_exception_msg = fill_placeholders(full_exception_msg, args, n);
  }
  // 401 of this library is the message of exhausted memory.
  if (exception_id == 401 && std::strcmp(module_name ? module_name : zk_module, zk_module) == 0)
    full_exception_msg += zk_address_space_note().c_str();
  full_exception_msg += tail;
}

void ZKException::assemble_exception_msg(int line, const char* file, const char* stamp, va_list args,
                                         int n) {
  // The variable arguments can be walked only once, so they are gathered into an array and the
  // array form does the work.
  const std::vector<const char*> texts = texts_of(args, n);
  assemble_exception_msg(line, file, stamp, texts.data(), static_cast<int>(texts.size()));
}

void ZKException::construct(int line, const char* file, const char* stamp, const char* module,
                            int number, const char* const* args, int n) {
  // Number and module must be set before the assembly, because what() looks the text up by them.
  exception_id = number;
  module_name = module;
  assemble_exception_msg(line, file, stamp, args, n);
  // Comes last, when the full message is already in place.
  InvokeDebugger();
}

void ZKException::construct(int line, const char* file, const char* stamp, const char* module,
                            int number, va_list args, int n) {
  const std::vector<const char*> texts = texts_of(args, n);
  construct(line, file, stamp, module, number, texts.data(), static_cast<int>(texts.size()));
}

// Looks the text up anew on each call and overwrites exception_msg. The returned pointer belongs
// to that member and lasts only until it changes. Numbers below 1 give an empty text.
const char* ZKException::what() {
  CString text;
  if (exception_id >= 1) zk_module_text(module_name ? module_name : zk_module, exception_id, text);
  exception_msg = text;
  return exception_msg;
}

const char* ZKException::get_exception_class_msg() const { return "ZKException:"; }

// ---- construction ----

ZKException::ZKException(int line, const char* file, const char* stamp, const char* module, int number,
                         int n, ...)
    : CException(TRUE) {
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

// Assembles no message and calls no hook; the derived classes start from it and call construct
// themselves.
ZKException::ZKException(BOOL bAutoDelete) : CException(bAutoDelete) {}

// Copies the finished texts instead of calling construct, so a copy is not reported a second time.
ZKException::ZKException(const ZKException& src)
    : CException(src.m_bAutoDelete),
      exception_id(src.exception_id),
      exception_msg(src.exception_msg),
      full_exception_msg(src.full_exception_msg),
      module_name(src.module_name),
      report_flag(src.report_flag) {}

// The auto-delete flag is left out: it describes how the target itself was created.
ZKException& ZKException::operator=(const ZKException& src) {
  exception_id = src.exception_id;
  exception_msg = src.exception_msg;
  full_exception_msg = src.full_exception_msg;
  module_name = src.module_name;
  report_flag = src.report_flag;
  return *this;
}

ZKException::~ZKException() = default;

// Nothing is archived, so a message does not survive storing and loading.
void ZKException::Serialize(CArchive&) {}
void ZKException::AssertValid() const { CException::AssertValid(); }
void ZKException::Dump(CDumpContext& dc) const {
  CException::Dump(dc);
  dc << full_exception_msg;
}

BOOL ZKException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (lpszError && nMaxError > 0) {
    const UINT count = std::min(static_cast<UINT>(full_exception_msg.GetLength()), nMaxError - 1);
    std::memcpy(lpszError, full_exception_msg.GetString(), count);
  }
  // There is no help topic, so the context is 0, also when no text buffer was given.
  if (pnHelpContext) *pnHelpContext = 0;
  return TRUE;
}

// ---- the members of the family ----

ZKAllocExc::ZKAllocExc(int line, const char* file, const char* stamp, const char* module, int number,
                       int n, ...)
    : ZKException(FALSE) {
  // The message is built once, from this body. While the base constructor runs, virtual calls
  // still resolve to the base class.
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}
ZKAllocExc::ZKAllocExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}
ZKAllocExc::~ZKAllocExc() = default;
const char* ZKAllocExc::get_exception_class_msg() const { return "ZKAllocExc:"; }

ZKFileExc::ZKFileExc(int line, const char* file, const char* stamp, const char* module, int number,
                     int n, ...)
    : ZKException(FALSE) {
  // As in ZKAllocExc, the n arguments after the count must all be const char*.
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}
ZKFileExc::ZKFileExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}
ZKFileExc::~ZKFileExc() = default;
const char* ZKFileExc::get_exception_class_msg() const { return "ZKFileExc:"; }
