// Application object of the ZKMaterials_Verezudaru4 module: registers the module "ZKMaterials_Verezudaru4" once the
// library's start-up has run.
#include "MFC/ZKModuleStateData.h"

ZK_MODULE_APPLICATION(ZKMaterials_Verezudaru4, nullptr)
