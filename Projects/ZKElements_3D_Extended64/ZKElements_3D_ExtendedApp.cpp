// Application object of the ZKElements_3D_Extended module: registers the module "ZKElements_3D_Extended" with its
// string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKElem3DExtendedExc.h"

ZK_MODULE_APPLICATION(ZKElements_3D_Extended, nullptr, ZKElements_3D_Extended_string_table,
                      ZKElements_3D_Extended_string_count)
