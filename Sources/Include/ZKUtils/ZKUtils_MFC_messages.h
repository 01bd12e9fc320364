// The string table of the module "ZKUtils_MFC": the texts of this library's numbered
// messages and exceptions (%1, %2: argument texts).
#pragma once

#include <string>

#include "ClassLib/ModuleState.h"

extern const AFX_STRING_RESOURCE ZKUtils_MFC_string_table[];
extern const int ZKUtils_MFC_string_count;

// The text with that number, or null.
const char* ZKUtils_MFC_text(int number);

// The line that follows a message of exhausted memory when the process's address space is
// bounded ("\nThe address space of the process is limited to N MB."), else empty: the
// messages themselves do not say which limit was reached.
std::string zk_address_space_note();
