// Per-module state of the class library: every shared library (and the executable) has
// one, holding its handle, file, application object, class list and string table.
// AfxGetModuleState() gives the state of the module whose code calls it: the function
// is inline with hidden visibility, so every module binds to its own copy.
#pragma once

#include <vector>

#include "ClassLib/CString.h"
#include "ClassLib/Types.h"

struct CRuntimeClass;
class CWinApp;

// One text of a module's string table.
struct AFX_STRING_RESOURCE {
  UINT nID;
  LPCTSTR lpszText;
};

// Intrusive list of class records, linked through CRuntimeClass::m_pNextClass; the most
// recently added record is the head, as in the class library.
class CRuntimeClassList {
 public:
  CRuntimeClass* GetHead() const { return m_pHead; }
  BOOL IsEmpty() const { return m_pHead == nullptr; }
  operator CRuntimeClass*() const { return m_pHead; }
  void AddHead(CRuntimeClass* pClass);
  BOOL Remove(CRuntimeClass* pClass);
  void RemoveAll();

 private:
  CRuntimeClass* m_pHead = nullptr;
};

class AFX_MODULE_STATE {
 public:
  // pAddressInModule: any address inside the module's code; gives its handle and file.
  explicit AFX_MODULE_STATE(const void* pAddressInModule);
  ~AFX_MODULE_STATE();
  AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
  AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

  CWinApp* m_pCurrentWinApp = nullptr;          // the module's application object, if any
  HINSTANCE m_hCurrentInstanceHandle = nullptr;  // loader handle (as dlopen gives it)
  HINSTANCE m_hCurrentResourceHandle = nullptr;  // same as the instance handle
  LPCTSTR m_lpszCurrentAppName = nullptr;        // the application's name once it is set
  BOOL m_bDLL = FALSE;                           // TRUE for a shared library
  CString m_strModuleFileName;                   // full path of the module's file
  CString m_strModuleName;                       // file base name: "libX64.so" -> "X64"
  CRuntimeClassList m_classList;                 // records registered by this module
  const AFX_STRING_RESOURCE* m_pStringTable = nullptr;
  int m_nStringCount = 0;
  BOOL m_bAppStarted = FALSE;                    // InitInstance of the application has run
};

// Modules with a state, in registration (load) order. A module's state leaves the list
// when the module unloads.
std::vector<AFX_MODULE_STATE*> AfxGetModuleStates();
// The state of the module with that loader handle, or null.
AFX_MODULE_STATE* AfxGetModuleStateOfHandle(HINSTANCE hInstance);

// Enters a record in a module's class list (once: a record already in a list stays
// where it is).
void AfxClassInitIn(CRuntimeClass* pNewClass, AFX_MODULE_STATE* pModuleState);
// Gives a template instance's record its registered name and enters it in the list.
void AfxInitTemplateClassIn(CRuntimeClass* pClass, LPCSTR lpszClassName, AFX_MODULE_STATE* pModuleState);
// String-table lookup in one module; the text is cut to nMaxBuf-1 characters.
int AfxLoadStringFrom(const AFX_MODULE_STATE* pModuleState, UINT nID, LPTSTR lpszBuf, UINT nMaxBuf);
// Runs InitInstance of a library's application object if it has not run yet (a
// program's own object is left to its main).
void AfxStartModuleApp(AFX_MODULE_STATE* pModuleState);

namespace ClassLibDetail {
// Sole instance per module (hidden visibility keeps one copy per shared object).
__attribute__((visibility("hidden"))) inline AFX_MODULE_STATE* ThisModuleState() {
  static AFX_MODULE_STATE s_moduleState(reinterpret_cast<const void*>(&ThisModuleState));
  return &s_moduleState;
}
}  // namespace ClassLibDetail

__attribute__((visibility("hidden"))) inline AFX_MODULE_STATE* AfxGetModuleState() {
  return ClassLibDetail::ThisModuleState();
}
__attribute__((visibility("hidden"))) inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
  return ClassLibDetail::ThisModuleState();
}
__attribute__((visibility("hidden"))) inline HINSTANCE AfxGetInstanceHandle() {
  return AfxGetModuleState()->m_hCurrentInstanceHandle;
}
__attribute__((visibility("hidden"))) inline HINSTANCE AfxGetResourceHandle() {
  return AfxGetModuleState()->m_hCurrentResourceHandle;
}
__attribute__((visibility("hidden"))) inline CWinApp* AfxGetApp() {
  return AfxGetModuleState()->m_pCurrentWinApp;
}
__attribute__((visibility("hidden"))) inline LPCTSTR AfxGetAppName() {
  return AfxGetModuleState()->m_lpszCurrentAppName;
}

// Class registration of the calling module.
__attribute__((visibility("hidden"))) inline void AfxClassInit(CRuntimeClass* pNewClass) {
  AfxClassInitIn(pNewClass, AfxGetModuleState());
}
__attribute__((visibility("hidden"))) inline void AfxInitTemplateClass(CRuntimeClass* pClass, LPCSTR lpszClassName) {
  AfxInitTemplateClassIn(pClass, lpszClassName, AfxGetModuleState());
}

// Static registration objects (IMPLEMENT_SERIAL, IMPLEMENT_TEMPLATE_CLASS_NAME).
struct __attribute__((visibility("hidden"))) AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass) { AfxClassInit(pNewClass); }
};
struct __attribute__((visibility("hidden"))) AFX_TEMPLATE_CLASSINIT {
  AFX_TEMPLATE_CLASSINIT(CRuntimeClass* pClass, LPCSTR lpszClassName) { AfxInitTemplateClass(pClass, lpszClassName); }
};

// String table of the calling module (the table must outlive the module's use of it).
__attribute__((visibility("hidden"))) inline void AfxSetStringTable(const AFX_STRING_RESOURCE* pTable, int nCount) {
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  pState->m_pStringTable = pTable;
  pState->m_nStringCount = nCount;
}

__attribute__((visibility("hidden"))) inline int AfxLoadString(UINT nID, LPTSTR lpszBuf, UINT nMaxBuf) {
  return AfxLoadStringFrom(AfxGetModuleState(), nID, lpszBuf, nMaxBuf);
}

__attribute__((visibility("hidden"))) inline BOOL CString::LoadString(UINT nID) {
  char szBuf[256];
  int nLen = AfxLoadString(nID, szBuf, sizeof(szBuf));
  SetString(szBuf, nLen);
  return nLen > 0;
}

__attribute__((visibility("hidden"))) inline void AfxFormatStrings(CString& rString, UINT nIDS, LPCTSTR const* rglpsz,
                                                                   int nString) {
  CString strFormat;
  strFormat.LoadString(nIDS);
  AfxFormatStrings(rString, strFormat, rglpsz, nString);
}
__attribute__((visibility("hidden"))) inline void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1) {
  AfxFormatStrings(rString, nIDS, &lpsz1, 1);
}
__attribute__((visibility("hidden"))) inline void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1,
                                                                   LPCTSTR lpsz2) {
  LPCTSTR rglpsz[2] = {lpsz1, lpsz2};
  AfxFormatStrings(rString, nIDS, rglpsz, 2);
}
