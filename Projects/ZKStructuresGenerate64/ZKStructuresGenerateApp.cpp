// Application object of the ZKStructuresGenerate module: registers the module "ZKStructuresGenerate" once the
// library's start-up has run.
#include "MFC/ZKModuleStateData.h"

ZK_MODULE_APPLICATION(ZKStructuresGenerate, nullptr)
