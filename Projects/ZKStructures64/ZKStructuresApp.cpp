// Application object of the ZKStructures module: registers the module "ZKStructures" with its
// string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKStructures/ZKStructuresStrings.h"

ZK_MODULE_APPLICATION(ZKStructures, "Static analysis", ZKStructures_string_table, ZKStructures_string_count)
