// Exception of the dense-matrix library.

#include "ZKRealMatrix/ZKRMExc.h"

#include <cstdarg>

// Carries the library's own exception type: the variadic constructor hands its n trailing
// arguments to construct as a va_list, which is closed before the constructor ends.
IMPLEMENT_DYNAMIC(ZKRMExc, ZKException)

ZKRMExc::ZKRMExc(int line, const char* file, const char* stamp, const char* module, int number,
                 int n, ...)
    : ZKException(TRUE)
{
    va_list args;
    va_start(args, n);
    construct(line, file, stamp, module, number, args, n);
    va_end(args);
}

ZKRMExc::ZKRMExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKRMExc::~ZKRMExc() = default;

const char* ZKRMExc::get_exception_class_msg() const
{
    return ":";
}
