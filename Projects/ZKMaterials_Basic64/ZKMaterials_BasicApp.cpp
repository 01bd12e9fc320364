// Application object of the ZKMaterials_Basic module: registers the module "ZKMaterials_Basic" once the
// library's start-up has run.
#include "MFC/ZKModuleStateData.h"

ZK_MODULE_APPLICATION(ZKMaterials_Basic, nullptr)
