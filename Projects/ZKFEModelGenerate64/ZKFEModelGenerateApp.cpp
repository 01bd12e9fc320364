// Application object of the ZKFEModelGenerate module: registers the module
// "ZKFEModelGenerate" with its string table and gives the model core its way to the
// generator (the model's generator hook table) when the library starts; the table is
// emptied again when the library goes.
#include "MFC/ZKModuleStateData.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateStrings.h"
#include "ZKFEModelGenerateHooks.h"

ZK_DEFINE_REGISTER_MODULE_STATE(ZKFEModelGenerate, nullptr, ZKFEModelGenerate_string_table,
                                ZKFEModelGenerate_string_count)

class CZKFEModelGenerateApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    const BOOL started = CWinApp::InitInstance();
    ZKFEModelGenerate_register_module_state();
    zk_fill_fe_model_generator_hooks();
    return started;
  }
  int ExitInstance() override {
    zk_clear_fe_model_generator_hooks();
    return CWinApp::ExitInstance();
  }
};

static CZKFEModelGenerateApp theZKFEModelGenerateApp;
