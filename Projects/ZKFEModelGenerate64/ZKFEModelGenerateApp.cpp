// Application object of the ZKFEModelGenerate module: registers the module "ZKFEModelGenerate" once the
// library's start-up has run.
#include "MFC/ZKModuleStateData.h"

ZK_MODULE_APPLICATION(ZKFEModelGenerate, nullptr)
