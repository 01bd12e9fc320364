// The basic 3D element library's exception class and its module's string table.
#include "ZKElements/ZKElem3DBasicExc.h"

#include <cstdarg>

// Gives the 3D element library its own exception type, which leaves storage and copying to
// ZKException, and the table of numbered message texts with %1 and %2 as places for arguments.
IMPLEMENT_DYNAMIC(ZKElem3DBasicExc, ZKException)

const AFX_STRING_RESOURCE ZKElements_3D_Basic_string_table[] = {
    {100, "ZKElements_3D_Basic"},
    {301, "Beam's did not converge while reducing element forces:  %1, %2"},
};
// Taken from the array itself, so the count follows when a message is added.
const int ZKElements_3D_Basic_string_count =
    static_cast<int>(sizeof(ZKElements_3D_Basic_string_table) / sizeof(ZKElements_3D_Basic_string_table[0]));

ZKElem3DBasicExc::ZKElem3DBasicExc(int line, const char* file, const char* stamp, const char* module, int number,
                                   int n, ...)
    : ZKException(TRUE) {
  // The variable arguments must be consumed by construct before va_end; n tells it how many the
  // caller passed.
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKElem3DBasicExc::ZKElem3DBasicExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKElem3DBasicExc::ZKElem3DBasicExc(const ZKElem3DBasicExc& src) : ZKException(src) {}

ZKElem3DBasicExc& ZKElem3DBasicExc::operator=(const ZKElem3DBasicExc& src) {
  ZKException::operator=(src);
  return *this;
}

ZKElem3DBasicExc::~ZKElem3DBasicExc() = default;

const char* ZKElem3DBasicExc::get_exception_class_msg() const { return ":"; }
