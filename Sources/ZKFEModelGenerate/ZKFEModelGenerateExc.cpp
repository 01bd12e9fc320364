// The generator library's exception class.
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"

#include <cstdarg>

// Defines the exception that the generator's checks throw. Its constructors take a source
// position, a module, a message number and the message arguments, either as a variable list or as
// an array, and hand them to construct. The two array forms do the same and differ only in the
// order of n and args.
IMPLEMENT_DYNAMIC(ZKFEModelGenerateExc, ZKException)

ZKFEModelGenerateExc::ZKFEModelGenerateExc(int line, const char* file, const char* stamp, const char* module,
                                           int number, int n, ...)
    : ZKException(TRUE) {
  va_list args;
  // va_start needs the last named parameter, which is n; the list is used up by construct and must
  // be closed before the constructor returns.
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKFEModelGenerateExc::ZKFEModelGenerateExc(int line, const char* file, const char* stamp, const char* module,
                                           int number, int n, const char* const* args)
    : ZKException(TRUE) {
  construct(line, file, stamp, module, number, args, n);
}

ZKFEModelGenerateExc::ZKFEModelGenerateExc(int line, const char* file, const char* stamp, const char* module,
                                           int number, const char* const* args, int n)
    : ZKException(TRUE) {
  construct(line, file, stamp, module, number, args, n);
}

ZKFEModelGenerateExc::ZKFEModelGenerateExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKFEModelGenerateExc::ZKFEModelGenerateExc(const ZKFEModelGenerateExc& src) : ZKException(src) {}

ZKFEModelGenerateExc& ZKFEModelGenerateExc::operator=(const ZKFEModelGenerateExc& src) {
  ZKException::operator=(src);
  return *this;
}

ZKFEModelGenerateExc::~ZKFEModelGenerateExc() = default;

const char* ZKFEModelGenerateExc::get_exception_class_msg() const { return "ZKFEModelGenerateExc:"; }
