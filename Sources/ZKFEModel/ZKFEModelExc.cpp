// The model core's exception classes.
#include "ZKFEModel/ZKFEModelExc.h"

#include <cstdarg>

// Gives the model's exceptions their run-time class records and fills in their message on
// construction. The numbered constructors first build the base through its BOOL constructor, then
// pack their trailing arguments into a va_list and hand it to construct. IMPLEMENT_DYNAMIC names
// the direct base, so a run-time type test for ZKFEModelExc also accepts a ZKFEModelStopExc.
IMPLEMENT_DYNAMIC(ZKFEModelExc, ZKException)
IMPLEMENT_DYNAMIC(ZKFEModelStopExc, ZKFEModelExc)

ZKFEModelExc::ZKFEModelExc(int line, const char* file, const char* stamp, const char* module,
                           int number, int n, ...)
    : ZKException(TRUE) {
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKFEModelExc::ZKFEModelExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKFEModelExc::ZKFEModelExc(const ZKFEModelExc& src) : ZKException(src) {}

ZKFEModelExc& ZKFEModelExc::operator=(const ZKFEModelExc& src) {
  ZKException::operator=(src);
  return *this;
}

ZKFEModelExc::~ZKFEModelExc() = default;

const char* ZKFEModelExc::get_exception_class_msg() const { return "ZKFEModelExc:"; }

// Built over the empty base so that the text is assembled once, with this class's prefix.
ZKFEModelStopExc::ZKFEModelStopExc(int line, const char* file, const char* stamp, const char* module,
                                   int number, int n, ...)
    : ZKFEModelExc(TRUE) {
  // The ellipsis arguments cannot be passed on to another variadic constructor, so this class
  // collects them itself. va_start needs n, the last named parameter.
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKFEModelStopExc::ZKFEModelStopExc(BOOL bAutoDelete) : ZKFEModelExc(bAutoDelete) {}

ZKFEModelStopExc::ZKFEModelStopExc(const ZKFEModelStopExc& src) : ZKFEModelExc(src) {}

ZKFEModelStopExc& ZKFEModelStopExc::operator=(const ZKFEModelStopExc& src) {
  ZKFEModelExc::operator=(src);
  return *this;
}

ZKFEModelStopExc::~ZKFEModelStopExc() = default;

const char* ZKFEModelStopExc::get_exception_class_msg() const { return "ZKFEModelStopExc:"; }
