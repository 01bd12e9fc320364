// Process-wide list of module states (private to the class library).
#pragma once

#include "ClassLib/ModuleState.h"

namespace ClassLibRegistry {
void AddModule(AFX_MODULE_STATE* pState);
void RemoveModule(AFX_MODULE_STATE* pState);
CRuntimeClass* FindClass(LPCSTR lpszClassName);
// First text with that number in any module's string table (modules in load order).
int LoadStringFromAnyModule(UINT nID, LPTSTR lpszBuf, UINT nMaxBuf);
}  // namespace ClassLibRegistry
