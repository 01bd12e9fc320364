// Application object of the ZKRealMatrix module: CZKRealMatrixApp registers the module
// "ZKRealMatrix" with its string table once the library's start-up has run.
#include "MFC/ZKModuleStateData.h"
#include "ZKRealMatrix/ZKRealMatrixModule.h"

ZK_DEFINE_REGISTER_MODULE_STATE(ZKRealMatrix, nullptr, ZKRealMatrix_string_table,
                                ZKRealMatrix_string_count)

class CZKRealMatrixApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        const BOOL started = CWinApp::InitInstance();
        ZKRealMatrix_register_module_state();
        return started;
    }
    int ExitInstance() override { return CWinApp::ExitInstance(); }
};

static CZKRealMatrixApp theZKRealMatrixApp;
