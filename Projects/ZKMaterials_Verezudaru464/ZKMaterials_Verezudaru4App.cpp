// Application object of the ZKMaterials_Verezudaru4 module: registers the module "ZKMaterials_Verezudaru4" once the
// library's start-up has run; its string table names the module for messages.
#include "MFC/ZKModuleStateData.h"

namespace {

const AFX_STRING_RESOURCE kStrings[] = {{100, "ZKMaterials_Verezudaru4"}};

}  // namespace

ZK_MODULE_APPLICATION(ZKMaterials_Verezudaru4, nullptr, kStrings, 1)
