// The string table of the module "ZKFEModel": the model core's numbered errors,
// warnings, notices and banners (%1, %2: argument texts). Other libraries raise the
// errors with ZKFEModelExc and issue the rest through the engine streams' message routine.
#pragma once

#include "ClassLib/ModuleState.h"

extern const AFX_STRING_RESOURCE ZKFEModel_string_table[];
extern const int ZKFEModel_string_count;

// The text with that number, or null.
const char* ZKFEModel_text(int number);
