// Application object of the ZKMaterials_Basic module: registers the module "ZKMaterials_Basic"
// with its string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterialBasicExc.h"

ZK_DEFINE_REGISTER_MODULE_STATE(ZKMaterials_Basic, nullptr, ZKMaterials_Basic_string_table,
                                ZKMaterials_Basic_string_count)

class CZKMaterials_BasicApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    const BOOL started = CWinApp::InitInstance();
    ZKMaterials_Basic_register_module_state();
    return started;
  }
  int ExitInstance() override { return CWinApp::ExitInstance(); }
};

static CZKMaterials_BasicApp theZKMaterials_BasicApp;
