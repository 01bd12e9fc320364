// The extended 2D element library's exception class and its module's string table.
#include "ZKElements/ZKElem2DExtendedExc.h"

#include <cstdarg>

// Gives the library's exception class its runtime type entry and a string table with its size; the
// constructors and the assignment leave the work to ZKException.
IMPLEMENT_DYNAMIC(ZKElem2DExtendedExc, ZKException)

const AFX_STRING_RESOURCE ZKElements_2D_Extended_string_table[] = {
    {100, "ZKElements_2D_Extended"},
};
// Derived from the array, so a new table entry is counted without a change here.
const int ZKElements_2D_Extended_string_count =
    static_cast<int>(sizeof(ZKElements_2D_Extended_string_table) / sizeof(ZKElements_2D_Extended_string_table[0]));

ZKElem2DExtendedExc::ZKElem2DExtendedExc(int line, const char* file, const char* stamp, const char* module,
                                         int number, int n, ...)
    : ZKException(TRUE) {
  va_list args;
  // va_start must name n, the last named parameter; construct reads the list before va_end closes
  // it.
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKElem2DExtendedExc::ZKElem2DExtendedExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKElem2DExtendedExc::ZKElem2DExtendedExc(const ZKElem2DExtendedExc& src) : ZKException(src) {}

ZKElem2DExtendedExc& ZKElem2DExtendedExc::operator=(const ZKElem2DExtendedExc& src) {
  ZKException::operator=(src);
  return *this;
}

ZKElem2DExtendedExc::~ZKElem2DExtendedExc() = default;

const char* ZKElem2DExtendedExc::get_exception_class_msg() const { return ":"; }
