// The string table of the module "ZKStructuresGenerate": the messages of the
// reinforcement macro-elements and of the generator's step hook.
#pragma once

#include "ClassLib/ModuleState.h"

extern const AFX_STRING_RESOURCE ZKStructuresGenerate_string_table[];
extern const int ZKStructuresGenerate_string_count;
