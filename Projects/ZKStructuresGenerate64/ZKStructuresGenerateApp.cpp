// Application object of the ZKStructuresGenerate module: registers the module
// "ZKStructuresGenerate" with its string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"
#include "ZKStructuresGenerate/ZKStructuresGenerateStrings.h"

ZK_DEFINE_REGISTER_MODULE_STATE(ZKStructuresGenerate, nullptr, ZKStructuresGenerate_string_table,
                                ZKStructuresGenerate_string_count)

class CZKStructuresGenerateApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    const BOOL started = CWinApp::InitInstance();
    ZKStructuresGenerate_register_module_state();
    return started;
  }
  int ExitInstance() override { return CWinApp::ExitInstance(); }
};

static CZKStructuresGenerateApp theZKStructuresGenerateApp;
