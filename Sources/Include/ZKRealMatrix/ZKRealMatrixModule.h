#pragma once
// Module of the dense-matrix library: registration in the engine's module registry and the
// module's string table.

#include "ClassLib/ModuleState.h"

// Finds or appends the registry entry "ZKRealMatrix" and stores this library's module state
// and instance handle in it.
extern "C" void ZKRealMatrix_register_module_state();

extern const AFX_STRING_RESOURCE ZKRealMatrix_string_table[];
extern const int ZKRealMatrix_string_count;
