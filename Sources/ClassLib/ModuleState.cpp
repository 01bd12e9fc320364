// Module states: one per loaded module, kept in load order; class lists and string
// tables of the modules.
#include "ClassLib/ModuleState.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "ClassLib/CObject.h"
#include "ModuleRegistry.h"

namespace {

// Keeps a process-wide registry of module states in load order, together with the set of class
// records already linked into a module's list. A state finds its module through the dynamic loader
// when it is constructed, enters itself, and on destruction leaves the registry and unlinks its
// classes. Lookups by handle or class name walk the modules under the registry's mutex, while the
// string search walks a copy of the list after the lock is released. Where several modules match,
// the one loaded first wins.
struct Registry {
  std::mutex mutex;
  std::vector<AFX_MODULE_STATE*> modules;           // load order
  std::unordered_set<const CRuntimeClass*> entered;  // records in some module's list
};

// Never destroyed: modules may unload after this library's own static objects are gone.
Registry& TheRegistry() {
  static Registry* s_pRegistry = new Registry;
  return *s_pRegistry;
}

// readlink writes no terminator, so the length it returns is passed on to the string; a failure
// gives an empty path.
CString ExecutablePath() {
  char sz[4096];
  ssize_t n = readlink("/proc/self/exe", sz, sizeof(sz) - 1);
  return n > 0 ? CString(sz, (int)n) : CString();
}

// "…/libZKUtils_MFC64.so" -> "ZKUtils_MFC64"; "…/Morvane" -> "Morvane".
CString ModuleNameOf(const CString& strPath, bool bLibrary) {
  // Without a slash ReverseFind gives -1, so Mid starts at 0 and the whole string is the name.
  CString strName = strPath.Mid(strPath.ReverseFind('/') + 1);
  if (bLibrary && strName.Left(3) == "lib") strName = strName.Mid(3);
  // Cuts at the first ".so", so a version suffix goes too: "libfoo.so.2" becomes "foo". A match at
  // position 0 is left alone, as it would leave no name.
  int nSo = strName.Find(".so");
  if (nSo > 0) strName = strName.Left(nSo);
  return strName;
}

}  // namespace

// ---------------------------------------------------------------------------------

void CRuntimeClassList::AddHead(CRuntimeClass* pClass) {
  pClass->m_pNextClass = m_pHead;
  m_pHead = pClass;
}

BOOL CRuntimeClassList::Remove(CRuntimeClass* pClass) {
  // Walks the address of each link instead of the records, so the head and an inner record are
  // unlinked by the same assignment.
  for (CRuntimeClass** pp = &m_pHead; *pp != nullptr; pp = &(*pp)->m_pNextClass) {
    if (*pp == pClass) {
      *pp = pClass->m_pNextClass;
      pClass->m_pNextClass = nullptr;
      return TRUE;
    }
  }
  return FALSE;
}

// Drops only the head; the links inside the records stay, which is why RemoveModule clears them
// one by one first.
void CRuntimeClassList::RemoveAll() { m_pHead = nullptr; }

// ---------------------------------------------------------------------------------

AFX_MODULE_STATE::AFX_MODULE_STATE(const void* pAddressInModule) {
  Dl_info info{};
  link_map* pMap = nullptr;
  if (pAddressInModule != nullptr &&
      dladdr1(pAddressInModule, &info, reinterpret_cast<void**>(&pMap), RTLD_DL_LINKMAP) != 0 && pMap != nullptr) {
    // The loader's handle of an object is its link map.
    m_hCurrentInstanceHandle = pMap;
    // The loader gives the main program an empty name, so an empty l_name means the executable and
    // its path is read from /proc instead.
    m_bDLL = pMap->l_name != nullptr && pMap->l_name[0] != '\0';
    m_strModuleFileName = m_bDLL ? CString(pMap->l_name) : ExecutablePath();
  } else {
    m_strModuleFileName = ExecutablePath();
  }
  m_hCurrentResourceHandle = m_hCurrentInstanceHandle;
  m_strModuleName = ModuleNameOf(m_strModuleFileName, m_bDLL);
  // Comes last, so that other threads find the state in the registry only with its handles and
  // names set.
  ClassLibRegistry::AddModule(this);
}

AFX_MODULE_STATE::~AFX_MODULE_STATE() { ClassLibRegistry::RemoveModule(this); }

// Returns a copy, so the caller can walk it without holding the mutex, which is not recursive.
std::vector<AFX_MODULE_STATE*> AfxGetModuleStates() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.modules;
}

AFX_MODULE_STATE* AfxGetModuleStateOfHandle(HINSTANCE hInstance) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (AFX_MODULE_STATE* p : r.modules)
    if (p->m_hCurrentInstanceHandle == hInstance) return p;
  return nullptr;
}

void AfxClassInitIn(CRuntimeClass* pNewClass, AFX_MODULE_STATE* pModuleState) {
  if (pNewClass == nullptr || pModuleState == nullptr) return;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // A record enters one list once. Adding the head a second time would make it its own successor,
  // and every walk of that list would never end.
  if (!r.entered.insert(pNewClass).second) return;
  pModuleState->m_classList.AddHead(pNewClass);
}

void AfxInitTemplateClassIn(CRuntimeClass* pClass, LPCSTR lpszClassName, AFX_MODULE_STATE* pModuleState) {
  if (pClass == nullptr) return;
  if (lpszClassName != nullptr) pClass->m_lpszClassName = lpszClassName;
  AfxClassInitIn(pClass, pModuleState);
}

int AfxLoadStringFrom(const AFX_MODULE_STATE* pModuleState, UINT nID, LPTSTR lpszBuf, UINT nMaxBuf) {
  if (lpszBuf == nullptr || nMaxBuf == 0) return 0;
  lpszBuf[0] = '\0';
  if (pModuleState == nullptr || pModuleState->m_pStringTable == nullptr) return 0;
  for (int i = 0; i < pModuleState->m_nStringCount; ++i) {
    const AFX_STRING_RESOURCE& entry = pModuleState->m_pStringTable[i];
    if (entry.nID != nID || entry.lpszText == nullptr) continue;
    // Leaves room for the terminator: "hello" with nMaxBuf 4 is stored as "hel" and 3 is returned.
    size_t n = std::min<size_t>(std::strlen(entry.lpszText), nMaxBuf - 1);
    std::memcpy(lpszBuf, entry.lpszText, n);
    lpszBuf[n] = '\0';
    return (int)n;
  }
  return 0;
}

// ---------------------------------------------------------------------------------

namespace ClassLibRegistry {

void AddModule(AFX_MODULE_STATE* pState) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.modules.push_back(pState);
}

void RemoveModule(AFX_MODULE_STATE* pState) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.modules.erase(std::remove(r.modules.begin(), r.modules.end(), pState), r.modules.end());
  for (CRuntimeClass* p = pState->m_classList; p != nullptr;) {
    // The successor is read before the link is cleared, otherwise the walk would stop after the
    // first record.
    CRuntimeClass* pNext = p->m_pNextClass;
    r.entered.erase(p);
    p->m_pNextClass = nullptr;
    p = pNext;
  }
  pState->m_classList.RemoveAll();
}

CRuntimeClass* FindClass(LPCSTR lpszClassName) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (AFX_MODULE_STATE* pState : r.modules)
    for (CRuntimeClass* p = pState->m_classList; p != nullptr; p = p->m_pNextClass)
      if (p->m_lpszClassName != nullptr && std::strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
  return nullptr;
}

int LoadStringFromAnyModule(UINT nID, LPTSTR lpszBuf, UINT nMaxBuf) {
  for (AFX_MODULE_STATE* pState : AfxGetModuleStates()) {
    int n = AfxLoadStringFrom(pState, nID, lpszBuf, nMaxBuf);
    // An empty text also gives 0, so the search goes on to the next module.
    if (n > 0) return n;
  }
  return 0;
}

}  // namespace ClassLibRegistry
