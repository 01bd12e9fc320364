// Application objects of modules: started after the module's static initialisation,
// stopped when it unloads.
#include "ClassLib/CWinApp.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>

#include "ClassLib/CException.h"

// Ties an application object to its module's state and runs its start and stop hooks. The
// constructor enters the object in the state as not started; AfxStartModuleApp then sets the
// started flag and calls InitInstance, and StopModuleApp clears it and calls ExitInstance. Loading
// a library sweeps the known module states, so newly entered objects get started.
IMPLEMENT_DYNAMIC(CWinApp, CObject)

CWinApp::CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState)
    : m_pszAppName(nullptr), m_pszExeName(nullptr), m_hInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(0),
      m_pModuleState(pModuleState) {
  if (pModuleState != nullptr) {
    m_strExeName = pModuleState->m_strModuleName;
    m_hInstance = pModuleState->m_hCurrentInstanceHandle;
    pModuleState->m_pCurrentWinApp = this;
    pModuleState->m_bAppStarted = FALSE;
  }
  // m_strExeName must be filled by now, as it replaces a missing application name.
  m_strAppName = lpszAppName != nullptr ? CString(lpszAppName) : m_strExeName;
  m_pszExeName = m_strExeName;
  m_pszAppName = m_strAppName;
  if (pModuleState != nullptr) pModuleState->m_lpszCurrentAppName = m_pszAppName;
}

CWinApp::~CWinApp() {
  // Another application object may have taken over the state since; its entry is then left alone.
  if (m_pModuleState != nullptr && m_pModuleState->m_pCurrentWinApp == this) {
    m_pModuleState->m_pCurrentWinApp = nullptr;
    m_pModuleState->m_lpszCurrentAppName = nullptr;
    m_pModuleState->m_bAppStarted = FALSE;
  }
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

namespace {
// Start-up and shut-down run inside the loader: an error is reported, never thrown on.
template <class F>
void RunReported(F f) {
  try {
    f();
  } catch (CException* e) {
    e->ReportError(MB_OK | MB_ICONERROR);
    e->Delete();
  } catch (const std::exception& e) {
    AfxMessageBox(e.what(), MB_OK | MB_ICONERROR);
  }
}
}  // namespace

void AfxStartModuleApp(AFX_MODULE_STATE* pModuleState) {
  // A program starts its own application object from main, as the class library does.
  if (pModuleState == nullptr || !pModuleState->m_bDLL || pModuleState->m_pCurrentWinApp == nullptr ||
      pModuleState->m_bAppStarted)
    return;
  // Set before InitInstance runs, so a nested sweep, such as one from AfxLoadLibrary, does not
  // start the object twice. The flag stays set even if InitInstance throws or returns FALSE.
  pModuleState->m_bAppStarted = TRUE;
  CWinApp* pApp = pModuleState->m_pCurrentWinApp;
  RunReported([pApp] { pApp->InitInstance(); });
}

namespace ClassLibDetail {
void StopModuleApp(AFX_MODULE_STATE* pModuleState) {
  if (pModuleState == nullptr || pModuleState->m_pCurrentWinApp == nullptr || !pModuleState->m_bAppStarted) return;
  pModuleState->m_bAppStarted = FALSE;
  CWinApp* pApp = pModuleState->m_pCurrentWinApp;
  RunReported([pApp] { pApp->ExitInstance(); });
}
}  // namespace ClassLibDetail

BOOL AfxWinInit() {
  // Repeated sweeps are harmless to modules already started, because their flag makes the call
  // return at once.
  for (AFX_MODULE_STATE* pState : AfxGetModuleStates()) AfxStartModuleApp(pState);
  return TRUE;
}

HINSTANCE AfxLoadLibrary(LPCTSTR lpszModuleName) {
  if (lpszModuleName == nullptr) return nullptr;
  HINSTANCE hInst = dlopen(lpszModuleName, RTLD_NOW | RTLD_GLOBAL);
  if (hInst != nullptr) AfxWinInit();
  return hInst;
}

BOOL AfxFreeLibrary(HINSTANCE hInstLib) { return hInstLib != nullptr && dlclose(hInstLib) == 0; }
