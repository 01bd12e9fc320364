// The string table of the module "ZKStructures": the structural library's numbered
// errors, warnings and the pushover status messages.
#pragma once

#include "ClassLib/ModuleState.h"

extern const AFX_STRING_RESOURCE ZKStructures_string_table[];
extern const int ZKStructures_string_count;
