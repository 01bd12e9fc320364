// The string table of the module "ZKUtils_MFC": the texts of this library's numbered
// messages and exceptions (%1, %2: argument texts).
#pragma once

#include "ClassLib/ModuleState.h"

extern const AFX_STRING_RESOURCE ZKUtils_MFC_string_table[];
extern const int ZKUtils_MFC_string_count;

// The text with that number, or null.
const char* ZKUtils_MFC_text(int number);
