// Application object of the ZKMaterials_Extended_A module: registers the module "ZKMaterials_Extended_A" once the
// library's start-up has run.
#include "MFC/ZKModuleStateData.h"

ZK_MODULE_APPLICATION(ZKMaterials_Extended_A, nullptr)
