// The basic 2D element library's exception class and its module's string table.
#include "ZKElements/ZKElem2DBasicExc.h"

#include <cstdarg>

// Gives the 2D element library its own exception type, which MFC's runtime class record can tell
// apart from ZKException. Copying and assignment go straight to the base. A small string table
// carries the module's name.
IMPLEMENT_DYNAMIC(ZKElem2DBasicExc, ZKException)

const AFX_STRING_RESOURCE ZKElements_2D_Basic_string_table[] = {
    {100, "ZKElements_2D_Basic"},
};
const int ZKElements_2D_Basic_string_count =
    static_cast<int>(sizeof(ZKElements_2D_Basic_string_table) / sizeof(ZKElements_2D_Basic_string_table[0]));

ZKElem2DBasicExc::ZKElem2DBasicExc(int line, const char* file, const char* stamp, const char* module, int number,
                                   int n, ...)
    : ZKException(TRUE) {
  // The list starts after n, the last named parameter, and has to be ended in this same function
  // once construct has used it.
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKElem2DBasicExc::ZKElem2DBasicExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKElem2DBasicExc::ZKElem2DBasicExc(const ZKElem2DBasicExc& src) : ZKException(src) {}

ZKElem2DBasicExc& ZKElem2DBasicExc::operator=(const ZKElem2DBasicExc& src) {
  ZKException::operator=(src);
  return *this;
}

ZKElem2DBasicExc::~ZKElem2DBasicExc() = default;

const char* ZKElem2DBasicExc::get_exception_class_msg() const { return ":"; }
