// The structural library's exception class.
#include "ZKStructures/ZKStructuresExc.h"

#include <cstdarg>

IMPLEMENT_DYNAMIC(ZKStructuresExc, ZKException)

ZKStructuresExc::ZKStructuresExc(int line, const char* file, const char* stamp, const char* module, int number,
                                 int n, ...)
    : ZKException(TRUE) {
  // TRUE lets Delete() free the object, which suits an exception made with new and thrown by
  // pointer. The arguments after n reach construct as a va_list, which is valid only until va_end.
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKStructuresExc::ZKStructuresExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKStructuresExc::ZKStructuresExc(const ZKStructuresExc& src) : ZKException(src) {}

ZKStructuresExc& ZKStructuresExc::operator=(const ZKStructuresExc& src) {
  ZKException::operator=(src);
  return *this;
}

ZKStructuresExc::~ZKStructuresExc() = default;

// Names this class in place of the base's own text.
const char* ZKStructuresExc::get_exception_class_msg() const { return "ZKStructuresExc:"; }
