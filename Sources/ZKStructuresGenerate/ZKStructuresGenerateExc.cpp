// The structural generator library's exception class.
#include "ZKStructuresGenerate/ZKStructuresGenerateExc.h"

#include <cstdarg>

// Gives the library its own exception type, so that a handler can tell its errors from those of
// other modules. The message itself is built by the base class; this class adds only its prefix.
IMPLEMENT_DYNAMIC(ZKStructuresGenerateExc, ZKException)

ZKStructuresGenerateExc::ZKStructuresGenerateExc(int line, const char* file, const char* stamp, const char* module,
                                                 int number, int n, ...)
    : ZKException(TRUE) {
  va_list args;
  // The message arguments start after n; construct must use them before va_end closes the list.
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKStructuresGenerateExc::ZKStructuresGenerateExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKStructuresGenerateExc::ZKStructuresGenerateExc(const ZKStructuresGenerateExc& src) : ZKException(src) {}

ZKStructuresGenerateExc& ZKStructuresGenerateExc::operator=(const ZKStructuresGenerateExc& src) {
  ZKException::operator=(src);
  return *this;
}

ZKStructuresGenerateExc::~ZKStructuresGenerateExc() = default;

const char* ZKStructuresGenerateExc::get_exception_class_msg() const { return "ZKStructuresGenerateExc:"; }
