// Application object of the ZKElements_3D_Basic module: registers the module "ZKElements_3D_Basic" once the
// library's start-up has run.
#include "MFC/ZKModuleStateData.h"

ZK_MODULE_APPLICATION(ZKElements_3D_Basic, nullptr)
