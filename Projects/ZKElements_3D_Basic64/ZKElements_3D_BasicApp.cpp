// Application object of the ZKElements_3D_Basic module: registers the module "ZKElements_3D_Basic" with its
// string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKElem3DBasicExc.h"

ZK_MODULE_APPLICATION(ZKElements_3D_Basic, nullptr, ZKElements_3D_Basic_string_table, ZKElements_3D_Basic_string_count)
