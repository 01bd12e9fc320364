// Object root of the class library: run-time class records, dynamic creation by
// registered name and the serialisation hooks used by CArchive.
#pragma once

#include "ClassLib/CString.h"
#include "ClassLib/Types.h"

class CObject;
class CArchive;
class CFile;
struct AFX_CLASSINIT;

// Schema flag: the class can read older schema numbers (CArchive::GetObjectSchema).
#define VERSIONABLE_SCHEMA (0x80000000)

// One record per class. Records of serialisable classes are entered in the class list
// of their module when the module loads (AFX_CLASSINIT) and leave it when it unloads.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;                     // registered name
  int m_nObjectSize;                          // sizeof the class's objects
  UINT m_wSchema;                             // schema number; 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();            // null: no dynamic creation
  CRuntimeClass* (*m_pfnGetBaseClass)();      // record of the direct base, null for CObject
  CRuntimeClass* m_pNextClass;                // next record of the module's class list
  const void* m_pClassInit;                   // the registration object, if any

  // A new object of the class; null when it cannot be created dynamically or
  // its construction failed (the exception is swallowed, as the class library does).
  CObject* CreateObject();
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

  // The record registered under that name in any loaded module (modules in load order,
  // each module's list from the most recently registered record), or null.
  static CRuntimeClass* FromName(LPCSTR lpszClassName);
  static CObject* CreateObject(LPCSTR lpszClassName);

  // Class tag body of an archive: schema (WORD), name length (WORD), name characters.
  void Store(CArchive& ar) const;
  static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Diagnostic output (CObject::Dump). Writes to stderr, or to a file when given one.
class CDumpContext {
 public:
  explicit CDumpContext(CFile* pFile = nullptr);
  int GetDepth() const { return m_nDepth; }
  void SetDepth(int nNewDepth) { m_nDepth = nNewDepth; }
  CDumpContext& operator<<(LPCTSTR lpsz);
  CDumpContext& operator<<(const CString& str) { return *this << str.GetString(); }
  CDumpContext& operator<<(const void* lp);
  CDumpContext& operator<<(const CObject* pOb);
  CDumpContext& operator<<(const CObject& ob);
  CDumpContext& operator<<(BYTE by);
  CDumpContext& operator<<(WORD w);
  CDumpContext& operator<<(int n);
  CDumpContext& operator<<(UINT u);
  CDumpContext& operator<<(LONGLONG n);
  CDumpContext& operator<<(ULONGLONG n);
  CDumpContext& operator<<(float f);
  CDumpContext& operator<<(double d);
  void HexDump(LPCTSTR lpszLine, BYTE* pby, int nBytes, int nWidth);
  void Flush();

 private:
  CFile* m_pFile;
  int m_nDepth = 0;
};

extern CDumpContext afxDump;

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = 0;

 protected:
  CObject() = default;

 private:
  CObject(const CObject&) = delete;
  void operator=(const CObject&) = delete;

 public:
  BOOL IsSerializable() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const;
  virtual void Dump(CDumpContext& dc) const;

  static CRuntimeClass classCObject;
  static CRuntimeClass* _GetBaseClass();
  static CRuntimeClass* GetThisClass();
};

// Record of a class (the class's own static member).
#define _RUNTIME_CLASS(class_name) ((CRuntimeClass*)(&class_name::class##class_name))
#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())
// The same for any class expression, template instances included: RUNTIME_CLASS_T(AB_UM<int,int>).
#define RUNTIME_CLASS_T(...) (__VA_ARGS__::GetThisClass())

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
CObject* AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject);
#define DYNAMIC_DOWNCAST(class_name, object) \
  ((class_name*)AfxDynamicDownCast(RUNTIME_CLASS(class_name), (CObject*)(object)))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

// ---------------------------------------------------------------------------------
// Declaration macros (inside the class body; work in class templates too).

#define DECLARE_DYNAMIC(class_name)                  \
 protected:                                          \
  static CRuntimeClass* _GetBaseClass();             \
                                                     \
 public:                                             \
  static CRuntimeClass class##class_name;            \
  static CRuntimeClass* GetThisClass();              \
  CRuntimeClass* GetRuntimeClass() const override;

#define _DECLARE_DYNAMIC(class_name) DECLARE_DYNAMIC(class_name)

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define _DECLARE_DYNCREATE(class_name) DECLARE_DYNCREATE(class_name)

#define DECLARE_SERIAL(class_name) \
  _DECLARE_DYNCREATE(class_name)   \
  friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// For class templates: the extraction operator is defined in the body.
#define DECLARE_SERIAL_T(class_name)                               \
  _DECLARE_DYNCREATE(class_name)                                   \
  friend CArchive& operator>>(CArchive& ar, class_name*& pOb) {    \
    pOb = (class_name*)ar.ReadObject(class_name::GetThisClass());  \
    return ar;                                                     \
  }

// ---------------------------------------------------------------------------------
// Implementation macros (in one source file of the class's module).

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew, class_init)               \
  CRuntimeClass* class_name::_GetBaseClass() { return RUNTIME_CLASS(base_class_name); }               \
  CRuntimeClass class_name::class##class_name = {#class_name,                                         \
                                                 (int)sizeof(class class_name),                       \
                                                 (UINT)(wSchema),                                     \
                                                 pfnNew,                                              \
                                                 &class_name::_GetBaseClass,                          \
                                                 nullptr,                                             \
                                                 class_init};                                         \
  CRuntimeClass* class_name::GetThisClass() { return _RUNTIME_CLASS(class_name); }                    \
  CRuntimeClass* class_name::GetRuntimeClass() const { return _RUNTIME_CLASS(class_name); }

#define _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew, class_init) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew, class_init)

// As in the class library, IMPLEMENT_DYNAMIC and IMPLEMENT_DYNCREATE do not enter the class
// in its module's list (FromName does not find it); AfxClassInit(RUNTIME_CLASS(x)) does.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                \
  CObject* class_name::CreateObject() { return new class_name; }        \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject, nullptr)

// Serialisable class: creatable by name, entered in the module's class list at load.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                             \
  CObject* class_name::CreateObject() { return new class_name; }                           \
  _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject, nullptr) \
  static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                      \
  CArchive& operator>>(CArchive& ar, class_name*& pOb) {                                   \
    pOb = (class_name*)ar.ReadObject(RUNTIME_CLASS(class_name));                           \
    return ar;                                                                             \
  }

// ---------------------------------------------------------------------------------
// Class templates. The template's header declares the members with DECLARE_*(name)
// or DECLARE_SERIAL_T(name) and defines them with one of the macros below, giving the
// template head and the instance type in parentheses:
//
//   template <class TYPE, class ARG_TYPE> class AB_UM : public ZKObject {
//     DECLARE_SERIAL_T(AB_UM)
//     ...
//   };
//   IMPLEMENT_SERIAL_T((template <class TYPE, class ARG_TYPE>), (AB_UM<TYPE, ARG_TYPE>), AB_UM,
//                      ZKObject, 1)
//
// Every instance's record first holds the placeholder "<instance type as written>::class<name>"
// (here "AB_UM<TYPE, ARG_TYPE>::classAB_UM") and is in no class list. One source file of a
// module then gives each instance its registered name and enters it in that module's list:
//
//   IMPLEMENT_TEMPLATE_CLASS_NAME("class AB_UM<int,int>", AB_UM<int, int>)
//
// or, from a table, AfxInitTemplateClass(RUNTIME_CLASS_T(AB_UM<int, int>), name) at static
// initialisation. The name text must outlive the module (a literal or a static table).
// The base class may be given in parentheses when it holds commas.

#define ZK_CLASSLIB_PP_CAT_(a, b) a##b
#define ZK_CLASSLIB_PP_CAT(a, b) ZK_CLASSLIB_PP_CAT_(a, b)
#define ZK_CLASSLIB_PP_STR_(...) #__VA_ARGS__
#define ZK_CLASSLIB_PP_STR(...) ZK_CLASSLIB_PP_STR_(__VA_ARGS__)
// Removes one pair of parentheses if present: (a, b) -> a, b; a -> a.
#define ZK_CLASSLIB_DEPAREN(X) ZK_CLASSLIB_ESC_(ZK_CLASSLIB_ISH_ X)
#define ZK_CLASSLIB_ISH_(...) ZK_CLASSLIB_ISH_ __VA_ARGS__
#define ZK_CLASSLIB_ESC_(...) ZK_CLASSLIB_ESC__(__VA_ARGS__)
#define ZK_CLASSLIB_ESC__(...) ZK_CLASSLIB_VAN_##__VA_ARGS__
#define ZK_CLASSLIB_VAN_ZK_CLASSLIB_ISH_

#define IMPLEMENT_RUNTIMECLASS_T(template_head, class_type, class_name, base_class, wSchema, pfnNew)      \
  ZK_CLASSLIB_DEPAREN(template_head)                                                                     \
  CRuntimeClass* ZK_CLASSLIB_DEPAREN(class_type)::_GetBaseClass() {                                      \
    return ZK_CLASSLIB_DEPAREN(base_class)::GetThisClass();                                              \
  }                                                                                                      \
  ZK_CLASSLIB_DEPAREN(template_head)                                                                     \
  CRuntimeClass ZK_CLASSLIB_DEPAREN(class_type)::class##class_name = {                                   \
      ZK_CLASSLIB_PP_STR(ZK_CLASSLIB_DEPAREN(class_type)) "::class" #class_name,                         \
      (int)sizeof(ZK_CLASSLIB_DEPAREN(class_type)),                                                      \
      (UINT)(wSchema),                                                                                   \
      pfnNew,                                                                                            \
      &ZK_CLASSLIB_DEPAREN(class_type)::_GetBaseClass,                                                   \
      nullptr,                                                                                           \
      nullptr};                                                                                          \
  ZK_CLASSLIB_DEPAREN(template_head)                                                                     \
  CRuntimeClass* ZK_CLASSLIB_DEPAREN(class_type)::GetThisClass() {                                       \
    return &ZK_CLASSLIB_DEPAREN(class_type)::class##class_name;                                          \
  }                                                                                                      \
  ZK_CLASSLIB_DEPAREN(template_head)                                                                     \
  CRuntimeClass* ZK_CLASSLIB_DEPAREN(class_type)::GetRuntimeClass() const {                              \
    return &ZK_CLASSLIB_DEPAREN(class_type)::class##class_name;                                          \
  }

#define IMPLEMENT_DYNAMIC_T(template_head, class_type, class_name, base_class) \
  IMPLEMENT_RUNTIMECLASS_T(template_head, class_type, class_name, base_class, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE_T(template_head, class_type, class_name, base_class)                          \
  ZK_CLASSLIB_DEPAREN(template_head)                                                                     \
  CObject* ZK_CLASSLIB_DEPAREN(class_type)::CreateObject() { return new ZK_CLASSLIB_DEPAREN(class_type); } \
  IMPLEMENT_RUNTIMECLASS_T(template_head, class_type, class_name, base_class, 0xFFFF,                     \
                           &ZK_CLASSLIB_DEPAREN(class_type)::CreateObject)

#define IMPLEMENT_SERIAL_T(template_head, class_type, class_name, base_class, wSchema)                    \
  ZK_CLASSLIB_DEPAREN(template_head)                                                                     \
  CObject* ZK_CLASSLIB_DEPAREN(class_type)::CreateObject() { return new ZK_CLASSLIB_DEPAREN(class_type); } \
  IMPLEMENT_RUNTIMECLASS_T(template_head, class_type, class_name, base_class, wSchema,                    \
                           &ZK_CLASSLIB_DEPAREN(class_type)::CreateObject)

// Names one template instance and enters its record in the calling module's class list
// at static initialisation (one line per instance; the type may hold commas).
#define IMPLEMENT_TEMPLATE_CLASS_NAME(lpszClassName, ...)                          \
  static AFX_TEMPLATE_CLASSINIT ZK_CLASSLIB_PP_CAT(_init_template_class_, __COUNTER__)( \
      __VA_ARGS__::GetThisClass(), lpszClassName);

#include "ClassLib/ModuleState.h"
