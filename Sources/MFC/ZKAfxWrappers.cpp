// Thin wrappers over the class library and the C library that other libraries call.
#include <sys/stat.h>
#include <unistd.h>

#include "MFC/ZKModuleStateData.h"

int MyAfxMessageBox(const char* text, UINT type, UINT help_id) {
  return AfxMessageBox(text != nullptr ? text : "", type, help_id);
}

void MyAfxFormatStrings(CString& out, const char* format, const char* const* args, int n) {
  AfxFormatStrings(out, format != nullptr ? format : "", args, n);
}

int My_chdir(const char* path) { return ::chdir(path); }

int My_mkdir(const char* path) { return ::mkdir(path, 0777); }
