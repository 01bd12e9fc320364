// Application object of a module. Every library (and the program) defines one static
// object of a CWinApp subclass in its application source file:
//
//   class CMyLibApp : public CWinApp { public: BOOL InitInstance() override; int ExitInstance() override; };
//   CMyLibApp theApp;
//
// Its constructor makes it the module's application (AfxGetApp()). In a shared library
// InitInstance runs once the static initialisation of the file defining the object has
// finished (the application source file is linked last, so the whole library is ready),
// ExitInstance when the library unloads or the process ends. A program's own application
// object is started by its main (call InitInstance/ExitInstance there), not at load.
#pragma once

#include "ClassLib/CObject.h"
#include "ClassLib/CString.h"
#include "ClassLib/ModuleState.h"
#include "ClassLib/Types.h"

class CWinApp : public CObject {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // lpszAppName null: the module's name (file base name, e.g. "ZKUtils_MFC64").
  __attribute__((visibility("hidden"))) explicit CWinApp(LPCTSTR lpszAppName = nullptr)
      : CWinApp(lpszAppName, AfxGetModuleState()) {}
  CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState);
  ~CWinApp() override;

  virtual BOOL InitApplication();
  virtual BOOL InitInstance();
  virtual int ExitInstance();

  LPCTSTR m_pszAppName;    // application name
  LPCTSTR m_pszExeName;    // module file name without folder, "lib" and extension
  HINSTANCE m_hInstance;   // the module's loader handle
  LPTSTR m_lpCmdLine;      // unused in libraries
  int m_nCmdShow;
  AFX_MODULE_STATE* m_pModuleState;  // state of the module that owns the object

 private:
  CString m_strAppName;
  CString m_strExeName;
};

// Loads a library and runs the InitInstance of any application object it brought in
// that has not started yet. Returns the handle, null on failure (see dlerror()).
HINSTANCE AfxLoadLibrary(LPCTSTR lpszModuleName);
BOOL AfxFreeLibrary(HINSTANCE hInstLib);
// Starts every library's application object that has not started yet.
BOOL AfxWinInit();

namespace ClassLibDetail {
// Starts the module's application object when static initialisation of the file that
// defines it has finished: the starter is initialised through a function template
// instantiated at the end of each file, so it runs after the file's own static objects.
struct __attribute__((visibility("hidden"))) AppStarter {
  AppStarter() { AfxStartModuleApp(ThisModuleState()); }
  ~AppStarter();
};
template <class Tag>
struct __attribute__((visibility("hidden"))) AppStarterHolder {
  static AppStarter s_starter;
};
template <class Tag>
AppStarter AppStarterHolder<Tag>::s_starter;
template <class Tag>
const void* UseAppStarter() {
  return &AppStarterHolder<Tag>::s_starter;
}
void StopModuleApp(AFX_MODULE_STATE* pModuleState);
inline AppStarter::~AppStarter() { StopModuleApp(ThisModuleState()); }
namespace {
struct AppStarterTag {};
[[maybe_unused]] const void* (*const s_pfnUseAppStarter)() = &UseAppStarter<AppStarterTag>;
}  // namespace
}  // namespace ClassLibDetail
