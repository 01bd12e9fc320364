// Application object of the ZKFEModel module: registers the module "ZKFEModel" with its
// string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKFEModel/ZKFEModelStrings.h"

ZK_MODULE_APPLICATION(ZKFEModel, nullptr, ZKFEModel_string_table, ZKFEModel_string_count)
