// Input errors: the module's message followed by the position in the input stream.
#include "ZKUtils/ZKInpFExc.h"

// Ties an input error to the stream being read: three constructors take the message arguments in
// different forms and pass them to construct, and what() later adds the stream's position to the
// text. Only the pointer to the stream is kept, so the stream must still exist whenever what() is
// called.
IMPLEMENT_DYNAMIC(ZKInpFExc, ZKException)

ZKInpFExc::ZKInpFExc(int line, const char* file, const char* stamp, ZKIStream* stream,
                     const char* module, int number, int n, ...)
    : ZKException(TRUE), stream_ref(stream) {
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKInpFExc::ZKInpFExc(int line, const char* file, const char* stamp, ZKIStream* stream,
                     const char* module, int number, const char* const* args, int n)
    : ZKException(TRUE), stream_ref(stream) {
  construct(line, file, stamp, module, number, args, n);
}

ZKInpFExc::ZKInpFExc(int line, const char* file, const char* stamp, ZKIStream* stream,
                     const char* module, int number, va_list args, int n)
    : ZKException(TRUE), stream_ref(stream) {
  construct(line, file, stamp, module, number, args, n);
}

ZKInpFExc::ZKInpFExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKInpFExc::ZKInpFExc(const ZKInpFExc& src) : ZKException(src), stream_ref(src.stream_ref) {}

ZKInpFExc& ZKInpFExc::operator=(const ZKInpFExc& src) {
  ZKException::operator=(src);
  // Errors can be assigned only when both refer to the same stream; stream_ref itself is left as
  // it is.
  if (src.stream_ref != stream_ref)
    throw_zk(ZKException, 303, "&src.stream_ref == &stream_ref");
  return *this;
}

ZKInpFExc::~ZKInpFExc() = default;

const char* ZKInpFExc::get_exception_class_msg() const { return "ZKInpFExc:"; }

const char* ZKInpFExc::what() {
  ZKException::what();
  if (stream_ref) {
    int line = 0;
    CString name, pending;
    zk_input_position(*stream_ref, line, name, pending);
    exception_msg.AppendFormat(", line: %d, file: %s, data being processed:\n", line, name.GetString());
    exception_msg += pending;
  }
  return exception_msg;
}
