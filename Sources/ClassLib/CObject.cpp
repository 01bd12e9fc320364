// CObject, class records and lookup of classes by registered name.
#include "ClassLib/CObject.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ClassLib/CArchive.h"
#include "ClassLib/CException.h"
#include "ClassLib/CFile.h"
#include "ModuleRegistry.h"

// Gives objects a runtime class record and uses it for type tests, creation by name, storage in an
// archive and diagnostic dumps. A type test takes the object's own record and follows the base
// class links until it meets the wanted one. Names become records through FromName, which serves
// both creation by name and loading from an archive. Dump text, formatted numbers included, passes
// through the string overload of operator<<, which picks the file or stderr.
CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr, nullptr};

CObject::~CObject() = default;

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }
CRuntimeClass* CObject::_GetBaseClass() { return nullptr; }
CRuntimeClass* CObject::GetThisClass() { return &CObject::classCObject; }

// 0xFFFF in a record marks a class with no schema, as in CObject's own record, so a plain CObject
// answers FALSE.
BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext& dc) const {
  dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << static_cast<const void*>(this) << "\n";
}

// ---------------------------------------------------------------------------------

CObject* CRuntimeClass::CreateObject() {
  if (m_pfnCreateObject == nullptr) return nullptr;
  try {
    // A CException or bad_alloc thrown while creating becomes a null result, the same as for a
    // class with no creation function; other exceptions reach the caller.
    return (*m_pfnCreateObject)();
  } catch (CException* e) {
    e->Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  // Records are compared by address, starting with this one, so a class counts as derived from
  // itself. A null pBaseClass ends in FALSE.
  for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pfnGetBaseClass ? (*p->m_pfnGetBaseClass)() : nullptr)
    if (p == pBaseClass) return TRUE;
  return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (lpszClassName == nullptr) return nullptr;
  return ClassLibRegistry::FindClass(lpszClassName);
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  CRuntimeClass* pClass = FromName(lpszClassName);
  return pClass == nullptr ? nullptr : pClass->CreateObject();
}

void CRuntimeClass::Store(CArchive& ar) const {
  size_t nLen = std::strlen(m_lpszClassName);
  // The length is stored as a WORD, so a longer name would be cut: 65537 would be written as 1 and
  // Load would misread what follows.
  if (nLen > 0xFFFF) AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
  ar << (WORD)m_wSchema << (WORD)nLen;
  ar.Write(m_lpszClassName, (UINT)nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  WORD wSchema = 0, nLen = 0;
  ar >> wSchema >> nLen;
  // Handed out before the name is read, so the caller gets the schema even when the name leads to
  // a null result.
  if (pwSchemaNum != nullptr) *pwSchemaNum = wSchema;
  CString strName;
  char* pszName = strName.GetBufferSetLength(nLen);
  if (ar.Read(pszName, nLen) != nLen) return nullptr;
  strName.ReleaseBuffer(nLen);
  return FromName(strName);
}

// ---------------------------------------------------------------------------------

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  return pObject != nullptr && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

CObject* AfxStaticDownCast(CRuntimeClass*, CObject* pObject) { return pObject; }

// ---------------------------------------------------------------------------------

CDumpContext afxDump;

CDumpContext::CDumpContext(CFile* pFile) : m_pFile(pFile) {}

CDumpContext& CDumpContext::operator<<(LPCTSTR lpsz) {
  if (lpsz == nullptr) lpsz = "(NULL)";
  if (m_pFile != nullptr)
    m_pFile->Write(lpsz, (UINT)std::strlen(lpsz));
  else
    std::fputs(lpsz, stderr);
  return *this;
}

namespace {
template <class T>
CDumpContext& DumpFormatted(CDumpContext& dc, const char* fmt, T value) {
  // The longest 64-bit integers take 20 characters, so 64 leaves room; snprintf would cut a longer
  // text.
  char sz[64];
  std::snprintf(sz, sizeof(sz), fmt, value);
  return dc << sz;
}
}  // namespace

CDumpContext& CDumpContext::operator<<(const void* lp) { return DumpFormatted(*this, "$%p", lp); }
CDumpContext& CDumpContext::operator<<(const CObject* pOb) {
  if (pOb == nullptr) return *this << "NULL";
  pOb->Dump(*this);
  return *this;
}
CDumpContext& CDumpContext::operator<<(const CObject& ob) { return *this << &ob; }
CDumpContext& CDumpContext::operator<<(BYTE by) { return DumpFormatted(*this, "%u", (unsigned)by); }
CDumpContext& CDumpContext::operator<<(WORD w) { return DumpFormatted(*this, "%u", (unsigned)w); }
CDumpContext& CDumpContext::operator<<(int n) { return DumpFormatted(*this, "%d", n); }
CDumpContext& CDumpContext::operator<<(UINT u) { return DumpFormatted(*this, "%u", u); }
CDumpContext& CDumpContext::operator<<(LONGLONG n) { return DumpFormatted(*this, "%lld", (long long)n); }
CDumpContext& CDumpContext::operator<<(ULONGLONG n) { return DumpFormatted(*this, "%llu", (unsigned long long)n); }
CDumpContext& CDumpContext::operator<<(float f) { return DumpFormatted(*this, "%g", (double)f); }
CDumpContext& CDumpContext::operator<<(double d) { return DumpFormatted(*this, "%g", d); }

void CDumpContext::HexDump(LPCTSTR lpszLine, BYTE* pby, int nBytes, int nWidth) {
  if (nWidth <= 0) nWidth = 16;
  for (int i = 0; i < nBytes; ++i) {
    if (i % nWidth == 0) {
      // Ends the previous row, so 20 bytes at width 16 give rows of 16 and 4, each opened by
      // lpszLine.
      if (i != 0) *this << "\n";
      *this << lpszLine;
    }
    DumpFormatted(*this, " %02X", (unsigned)pby[i]);
  }
  // The loop leaves the last row open; with no bytes nothing is written at all.
  if (nBytes > 0) *this << "\n";
}

void CDumpContext::Flush() {
  if (m_pFile != nullptr)
    m_pFile->Flush();
  else
    std::fflush(stderr);
}
