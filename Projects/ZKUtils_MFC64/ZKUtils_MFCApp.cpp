// Application object of the ZKUtils_MFC module: CZKUtils_MFCApp registers the module
// "ZKUtils_MFC" with its string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKUtils/ZKUtils_MFC_messages.h"

ZK_MODULE_APPLICATION(ZKUtils_MFC, nullptr, ZKUtils_MFC_string_table, ZKUtils_MFC_string_count)
