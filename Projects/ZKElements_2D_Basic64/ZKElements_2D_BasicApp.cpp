// Application object of the ZKElements_2D_Basic module: registers the module "ZKElements_2D_Basic" with its
// string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKElem2DBasicExc.h"

ZK_MODULE_APPLICATION(ZKElements_2D_Basic, nullptr, ZKElements_2D_Basic_string_table, ZKElements_2D_Basic_string_count)
