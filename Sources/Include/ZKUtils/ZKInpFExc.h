// Errors in the engine input: the text adds the input stream's position (line, file
// and the data being processed) to the module's message.
#pragma once

#include <cstdarg>

#include "ZKUtils/ZKException.h"

class ZKIStream;

class ZKInpFExc : public ZKException {
  DECLARE_DYNAMIC(ZKInpFExc)

 public:
  // throw_zk passes the current input stream to classes that have this member.
  static constexpr bool zk_takes_input_stream = true;

  // stream may be null: the text then carries no input position.
  ZKInpFExc(int line, const char* file, const char* stamp, ZKIStream* stream, const char* module,
            int number, int n, ...);
  ZKInpFExc(int line, const char* file, const char* stamp, ZKIStream* stream, const char* module,
            int number, const char* const* args, int n);
  ZKInpFExc(int line, const char* file, const char* stamp, ZKIStream* stream, const char* module,
            int number, va_list args, int n);
  explicit ZKInpFExc(BOOL bAutoDelete = FALSE);
  ZKInpFExc(const ZKInpFExc& src);
  // Copies the rest, then requires that both refer to the same stream (error 303).
  ZKInpFExc& operator=(const ZKInpFExc& src);
  ~ZKInpFExc() override;

  const char* get_exception_class_msg() const override;
  // The module's text followed by ", line: <n>, file: <name>, data being processed:\n"
  // and the pending input of the stream.
  const char* what() override;

  ZKIStream* get_stream() const { return stream_ref; }

 protected:
  ZKIStream* stream_ref = nullptr;  // not owned
};
