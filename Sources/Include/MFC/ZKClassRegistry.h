// Catalogue helpers of the class registry: the records of one class list, and the
// functions a library file exports.
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"

// Empties catalogue (growth step 30), then appends first and each following record of
// its class list, up to the end of the list or a record with an empty name.
void assemble_registered_class_catalogue(CRuntimeClass* first, AB_UM<CRuntimeClass*, CRuntimeClass*>& catalogue);

// Empties names, then appends the names of the functions that the shared-library file
// exports, in the order of its dynamic symbol table. A file that cannot be read as a
// 64-bit shared object leaves names empty.
void ListDLLFunctions(const char* file_name, AO_UM<CString, CString&>& names);
