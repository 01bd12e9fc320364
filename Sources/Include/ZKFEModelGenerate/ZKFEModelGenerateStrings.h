// The string table of the module "ZKFEModelGenerate": the generator's own numbered
// messages and those of the mesher (3000 and above) that its geometric model raises.
#pragma once

#include "ClassLib/ModuleState.h"

extern const AFX_STRING_RESOURCE ZKFEModelGenerate_string_table[];
extern const int ZKFEModelGenerate_string_count;
