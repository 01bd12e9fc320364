// The extended 3D element library's exception class and its module's string table.
#include "ZKElements/ZKElem3DExtendedExc.h"

#include <cstdarg>

IMPLEMENT_DYNAMIC(ZKElem3DExtendedExc, ZKException)

const AFX_STRING_RESOURCE ZKElements_3D_Extended_string_table[] = {
    {100, "ZKElements_3D_Extended"},
};
// The count comes from the size of the array itself, so a new row in the table needs no second
// edit here. With the one row above it is 1.
const int ZKElements_3D_Extended_string_count =
    static_cast<int>(sizeof(ZKElements_3D_Extended_string_table) / sizeof(ZKElements_3D_Extended_string_table[0]));

ZKElem3DExtendedExc::ZKElem3DExtendedExc(int line, const char* file, const char* stamp, const char* module,
                                         int number, int n, ...)
    : ZKException(TRUE) {
  // va_start must name n because it is the last parameter before the variable ones. construct
  // reads the arguments from the started list, and va_end closes that list before the constructor
  // returns.
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKElem3DExtendedExc::ZKElem3DExtendedExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKElem3DExtendedExc::ZKElem3DExtendedExc(const ZKElem3DExtendedExc& src) : ZKException(src) {}

ZKElem3DExtendedExc& ZKElem3DExtendedExc::operator=(const ZKElem3DExtendedExc& src) {
  ZKException::operator=(src);
  return *this;
}

ZKElem3DExtendedExc::~ZKElem3DExtendedExc() = default;

const char* ZKElem3DExtendedExc::get_exception_class_msg() const { return ":"; }
