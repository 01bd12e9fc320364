// Application object of the ZKElements_2D_Extended module: registers the module "ZKElements_2D_Extended" with its
// string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKElem2DExtendedExc.h"

ZK_MODULE_APPLICATION(ZKElements_2D_Extended, nullptr, ZKElements_2D_Extended_string_table,
                      ZKElements_2D_Extended_string_count)
