// Application object of the ZKStructures module: registers the module "ZKStructures" once the
// library's start-up has run.
#include "MFC/ZKModuleStateData.h"

ZK_MODULE_APPLICATION(ZKStructures, "Static analysis")
