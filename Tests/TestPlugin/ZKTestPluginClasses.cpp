// Test plug-in: a serialisable class and an application object, so that tests can check
// registration by name across dlopen/dlclose and the start-up and shut-down of a module.
#include "ClassLib/ClassLib.h"

class ZKTestPluginObject : public CObject {
  DECLARE_SERIAL(ZKTestPluginObject)

 public:
  ZKTestPluginObject() = default;
  void Serialize(CArchive& ar) override {
    CObject::Serialize(ar);
    if (ar.IsStoring())
      ar << m_nValue;
    else
      ar >> m_nValue;
  }
  int m_nValue = 4711;
};
IMPLEMENT_SERIAL(ZKTestPluginObject, CObject, 1)

namespace {

// What InitInstance saw: 1 started, 2 its class was registered, 4 the static objects
// defined after the application object were constructed.
int g_nStartFlags = 0;
int* g_pExitCount = nullptr;

class CZKTestPluginApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override {
    if (g_pExitCount != nullptr) ++*g_pExitCount;
    return CWinApp::ExitInstance();
  }
};

CZKTestPluginApp theApp;

// Constructed after theApp; InitInstance must already see it.
struct LateObject {
  int m_nMagic = 0x5A4B;
} g_lateObject;

BOOL CZKTestPluginApp::InitInstance() {
  CWinApp::InitInstance();
  g_nStartFlags |= 1;
  if (CRuntimeClass::FromName("ZKTestPluginObject") == RUNTIME_CLASS(ZKTestPluginObject)) g_nStartFlags |= 2;
  if (g_lateObject.m_nMagic == 0x5A4B) g_nStartFlags |= 4;
  return TRUE;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zk_test_plugin_start_flags() { return g_nStartFlags; }

extern "C" __attribute__((visibility("default"))) void zk_test_plugin_set_exit_counter(int* pCount) {
  g_pExitCount = pCount;
}

extern "C" __attribute__((visibility("default"))) const char* zk_test_plugin_app_name() { return theApp.m_pszAppName; }
