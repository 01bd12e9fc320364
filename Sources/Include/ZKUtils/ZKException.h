// The engine's exception family. An exception carries a message number of a module's
// string table, the texts for its placeholders and the source position of the raise;
// its text is assembled once, when it is constructed. Exceptions are thrown by
// pointer and released with Delete() (ZKAllocExc and ZKFileExc are not auto-delete).
//
// Raise sites use one helper so that every exception names its source position:
//   throw_zk(ZKException, 303, "archive_version_id > 0");
//   throw_zk(ZKInpFExc, 503, word);             // position of the current input
//   throw_zk_in(stream, ZKInpFExc, 503, word);  // position of a given input stream
//   throw_zk_m(ZKException, "ZKStructures", 12, name);  // another module's table
#pragma once

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <type_traits>

#include "ClassLib/CException.h"
#include "ClassLib/CString.h"
#include "ClassLib/Types.h"

class ZKIStream;

// Message report hook of the engine streams: (kind, module, number, template,
// argument texts, argument count) -> report flag. Exceptions call it with kind 2.
using zk_report_message_fn = int (*)(int kind, const char* module, int number, const char* text,
                                     const char** args, int n);

// What the exceptions take from the rest of this library, called directly:
// - the text of message `number` of the string table of `module` (the module registry's
//   once a module is registered, else this library's own table); its length, 0 when none;
// - the engine streams' report hook (null when none) and their message and error streams
//   (the standard log and error streams while the stream set does not exist);
// - the current input stream, for input errors raised without one (null: none);
// - the current line, name and pending input of an input stream.
int zk_module_text(const char* module, int number, CString& text);
zk_report_message_fn zk_report_hook();
std::ostream* zk_message_stream();
std::ostream* zk_error_stream();
ZKIStream* zk_current_input();
void zk_input_position(ZKIStream& stream, int& line, CString& name, CString& pending);

// True when the process command line, lower-cased, contains the (lower-case) word.
bool zk_command_line_contains(const char* word);

class ZKException : public CException {
  DECLARE_DYNAMIC(ZKException)

 public:
  // The string table that throw_zk names for this class.
  static constexpr const char* zk_module = "ZKUtils_MFC";

  // Exceptions counted by the parallel element loop; no box is shown while above 0.
  static int32_t number_of_mthread_exceptions;

  // Main constructor: n argument texts (const char*) follow.
  ZKException(int line, const char* file, const char* stamp, const char* module, int number, int n,
              ...);
  explicit ZKException(BOOL bAutoDelete = FALSE);
  ZKException(const ZKException& src);
  ZKException& operator=(const ZKException& src);
  ~ZKException() override;

  void Serialize(CArchive& ar) override;  // exceptions are never archived
  void AssertValid() const override;
  void Dump(CDumpContext& dc) const override;
  using CException::GetErrorMessage;
  // Copies at most nMaxError - 1 characters of the full text, without a terminating zero.
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
  // Puts the thread prefix in front of the stored full text and reports it.
  int ReportError(UINT nType = MB_OK, UINT nMessageID = 0) override;
  virtual const char* get_exception_class_msg() const;
  // The module's raw text for the message number (kept in the text field).
  virtual const char* what();
  // As ReportError, with extra appended after the stored text.
  virtual int ReportError(const char* extra, UINT nType, UINT nMessageID);

  // Reports "(Thread n) Exception: text".
  static int ReportError(const char* text);
  static int ReportError(const std::exception& e, const char* extra);
  static int ReportError(CException* e, const char* extra);

  int get_exception_id() const { return exception_id; }
  const char* get_module_name() const { return module_name; }
  const CString& get_exception_msg() const { return exception_msg; }
  const CString& get_full_exception_msg() const { return full_exception_msg; }
  int get_report_flag() const { return report_flag; }

  void assemble_exception_msg(int line, const char* file, const char* stamp, va_list args, int n);
  void assemble_exception_msg(int line, const char* file, const char* stamp, const char* const* args,
                              int n);
  // With "/catch_throw" on the command line: shows the text and stops in a debugger.
  void InvokeDebugger();

 protected:
  // Shared by the main constructors of the family (and of other libraries' families):
  // stores number and module, assembles the text through the most derived class's
  // virtuals, then calls InvokeDebugger.
  void construct(int line, const char* file, const char* stamp, const char* module, int number,
                 const char* const* args, int n);
  void construct(int line, const char* file, const char* stamp, const char* module, int number,
                 va_list args, int n);

  int32_t exception_id = 0;
  CString exception_msg;       // raw module text, as what() returns it
  CString full_exception_msg;  // the assembled message shown to the user
  const char* module_name = nullptr;  // not owned; lives as long as the program
  int32_t report_flag = 1;
};

// Memory exhausted (message 401). Not auto-delete: handlers do not release it.
class ZKAllocExc : public ZKException {
  DECLARE_DYNAMIC(ZKAllocExc)

 public:
  ZKAllocExc(int line, const char* file, const char* stamp, const char* module, int number, int n,
             ...);
  explicit ZKAllocExc(BOOL bAutoDelete = FALSE);
  ZKAllocExc(const ZKAllocExc& src) = default;
  ZKAllocExc& operator=(const ZKAllocExc& src) = default;
  ~ZKAllocExc() override;
  const char* get_exception_class_msg() const override;
};

// A file operation failed (message 402). Not auto-delete.
class ZKFileExc : public ZKException {
  DECLARE_DYNAMIC(ZKFileExc)

 public:
  ZKFileExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  explicit ZKFileExc(BOOL bAutoDelete = FALSE);
  ZKFileExc(const ZKFileExc& src) = default;
  ZKFileExc& operator=(const ZKFileExc& src) = default;
  ~ZKFileExc() override;
  const char* get_exception_class_msg() const override;
};

// ---- the raise helper ----

namespace zk_raise_detail {
inline const char* arg_text(const char* s) { return s; }
inline const char* arg_text(const CString& s) { return s.GetString(); }
inline const char* arg_text(const std::string& s) { return s.c_str(); }
}  // namespace zk_raise_detail

// The name a raise site gives for its source file: the path from the project's top
// folder ("Sources/...", "Tests/..."), without the extension.
std::string zk_source_name(const char* file);

// A new exception of class E for a raise at line/file/stamp. Classes that read the
// input position (static member zk_takes_input_stream) get the current input stream.
template <class E, class... A>
E* zk_make_exception(int line, const char* file, const char* stamp, const char* module, int number,
                     const A&... args) {
  const std::string source = zk_source_name(file);
  if constexpr (requires { E::zk_takes_input_stream; }) {
    return new E(line, source.c_str(), stamp, zk_current_input(), module, number, static_cast<int>(sizeof...(A)),
                 zk_raise_detail::arg_text(args)...);
  } else {
    return new E(line, source.c_str(), stamp, module, number, static_cast<int>(sizeof...(A)),
                 zk_raise_detail::arg_text(args)...);
  }
}

template <class E, class S, class... A>
E* zk_make_exception_in(S&& stream, int line, const char* file, const char* stamp, const char* module,
                        int number, const A&... args) {
  ZKIStream* s;
  if constexpr (std::is_pointer_v<std::remove_cvref_t<S>>)
    s = stream;
  else
    s = &stream;
  const std::string source = zk_source_name(file);
  return new E(line, source.c_str(), stamp, s, module, number, static_cast<int>(sizeof...(A)),
               zk_raise_detail::arg_text(args)...);
}

// The build stamp is the source file's modification time, in the compiler's form.
#define new_zk(E, number, ...) \
  zk_make_exception<E>(__LINE__, __FILE__, __TIMESTAMP__, E::zk_module, number __VA_OPT__(, ) __VA_ARGS__)
#define new_zk_m(E, module, number, ...) \
  zk_make_exception<E>(__LINE__, __FILE__, __TIMESTAMP__, module, number __VA_OPT__(, ) __VA_ARGS__)
#define new_zk_in(stream, E, number, ...)                                                     \
  zk_make_exception_in<E>(stream, __LINE__, __FILE__, __TIMESTAMP__, E::zk_module, number \
                          __VA_OPT__(, ) __VA_ARGS__)

#define throw_zk(E, number, ...) throw new_zk(E, number __VA_OPT__(, ) __VA_ARGS__)
#define throw_zk_m(E, module, number, ...) throw new_zk_m(E, module, number __VA_OPT__(, ) __VA_ARGS__)
#define throw_zk_in(stream, E, number, ...) throw new_zk_in(stream, E, number __VA_OPT__(, ) __VA_ARGS__)
