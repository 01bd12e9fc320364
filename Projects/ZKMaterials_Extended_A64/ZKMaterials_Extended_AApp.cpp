// Application object of the ZKMaterials_Extended_A module: registers the module
// "ZKMaterials_Extended_A" with its string table once the library's start-up has run
// (the static initialisers have named and entered the plasticity classes by then).
#include "MFC/ZKModuleStateData.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"

ZK_MODULE_APPLICATION(ZKMaterials_Extended_A, nullptr, ZKMaterials_Extended_A_string_table,
                      ZKMaterials_Extended_A_string_count)
