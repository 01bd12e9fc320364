// The string table of the module "ZKFEModelGenerate" (the generator's own numbered
// messages; the mesher's range 3000 and above is not here).
#pragma once

#include "ClassLib/ModuleState.h"

extern const AFX_STRING_RESOURCE ZKFEModelGenerate_string_table[];
extern const int ZKFEModelGenerate_string_count;
