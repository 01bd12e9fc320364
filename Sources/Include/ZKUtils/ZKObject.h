// ZKObject: root of every serialisable class of the engine and the main program.
//
// Every class T derived from ZKObject carries the same protocol. In the class body:
//
//   class ZKNode : public ZKData {
//     ZK_DECLARE_OBJECT(ZKNode, ZKData)
//    public:
//     ZKNode();                      // the default constructor is the class's own
//     ZKNode(const ZKNode& src);     // (or the implicit one)
//     ZKNode& operator=(const ZKNode& src);
//     void Serialize(CArchive& ar) override;   // base first, then own fields
//   };
//
// and in one source file of the class's module:
//
//   ZK_IMPLEMENT_OBJECT(ZKNode, ZKData, 3)
//
// The pair gives: the class record (registered name "ZKNode", schema 3, entered in the
// module's class list at load), GetThisClass/_GetBaseClass/GetRuntimeClass, CreateObject
// (null when memory is exhausted), the constructor from a ZKObject (delegates to the copy
// constructor; the argument must be a T), the virtual operator= from a ZKObject (checked
// with dynamic_cast: another class throws std::bad_cast), copy_constructor (null when
// memory is exhausted) and get_copy_constructor_ptr. The macro declares a constructor,
// so the class must declare its default constructor itself.
//
// Class templates use the template form; the record keeps a placeholder name until one
// source file names the instance from its table (AfxInitTemplateClass or the class
// library's IMPLEMENT_TEMPLATE_CLASS_NAME):
//
//   template <class TYPE, class ARG_TYPE> class AB_UM : public ZKObject {
//     ZK_DECLARE_TEMPLATE_OBJECT(AB_UM, ZKObject)
//     ...
//   };
//   ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (AB_UM<TYPE, ARG_TYPE>),
//                                AB_UM, ZKObject, 1, "ZKArrayBasicUM<TYPE, ARG_TYPE>::classZKArrayBasicUM")
//
// In both implementation macros a base holding commas is given in parentheses.
#pragma once

#include <cstdint>
#include <new>
#include <typeinfo>

#include "ClassLib/ClassLib.h"

class ZKObject;
template <class MASTER, class SLAVE>
struct ZKMasterSlavePair;
template <class TYPE, class ARG_TYPE>
class ZKIdsMapUM;

// The copy factory that every class hands out through get_copy_constructor_ptr.
typedef ZKObject* (*ZKCopyConstructorPtr)(const ZKObject& src);

// Class record -> schema number stored in (or written to) the current archive.
typedef ZKIdsMapUM<ZKMasterSlavePair<void*, int>, ZKMasterSlavePair<void*, int>> ZKClassVersionMap;
// Class name -> class record, for the class names that owning pointers store.
typedef ZKIdsMapUM<ZKMasterSlavePair<const char*, void*>, ZKMasterSlavePair<const char*, void*>>
    ZKClassNameMap;

class ZKObject : public CObject {
 public:
  static CRuntimeClass classZKObject;
  static CRuntimeClass* GetThisClass();
  CRuntimeClass* GetRuntimeClass() const override;
  static CObject* CreateObject();

 protected:
  static CRuntimeClass* _GetBaseClass();

 public:
  ZKObject() = default;
  ZKObject(const ZKObject&) : CObject() {}
  ~ZKObject() override = default;

  // Writes (storing) or reads and records (loading) the schema numbers of the object's
  // class levels that the current archive has not seen yet, most derived first.
  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
  // ZKObject has no data: the assignment changes nothing. It is also the copy assignment.
  virtual ZKObject& operator=(const ZKObject&) { return *this; }
  virtual ZKCopyConstructorPtr get_copy_constructor_ptr() const { return &ZKObject::copy_constructor; }
  static ZKObject* copy_constructor(const ZKObject& src);

  // Class names and records.
  LPCSTR ClassName() const;
  static LPCSTR ClassName(const CRuntimeClass* record);
  static int ClassSize(const CRuntimeClass* record);
  CRuntimeClass* GetBaseRuntimeClass() const;
  LPCSTR BaseClassName() const;
  // 1 when the object's class or one of its bases has a name agreeing with class_name
  // in the first 8 characters.
  int comprises_class(LPCSTR class_name) const;

  // Schema number recorded for the class in the archive being read, -1 when none.
  static int get_archive_version_id(const CRuntimeClass* record);

  // Lookup and creation by registered name (class registry).
  static CRuntimeClass* get_CRuntimeClass_ptr(LPCSTR class_name, int quiet);
  static CRuntimeClass* get_CRuntimeClass_ptr(LPCSTR class_name, LPCSTR module_name);
  static CRuntimeClass* get_CRuntimeClass_ptr(LPCSTR class_name, AFX_MODULE_STATE* module_state);
  static CRuntimeClass* get_CRuntimeClass_ptr_(LPCSTR class_name, AFX_MODULE_STATE* module_state);
  static ZKObject* create_default_object(CRuntimeClass* record);
  static ZKObject* create_default_object(LPCSTR class_name, LPCSTR module_name);
  // The one creation by a name read from input or an archive: a new object of the class
  // registered as class_name (any loaded module, quiet as get_CRuntimeClass_ptr), made
  // only when that class is kind or derives from it, so a class of another kind is never
  // constructed. Null for an empty or unregistered name or a class of another kind;
  // ZKAllocExc 401 when the construction fails. The thread's current model is the same
  // afterwards (a model's constructor makes itself current).
  static ZKObject* create_object_of_kind(LPCSTR class_name, const CRuntimeClass* kind, int quiet);
  // The same for a class record already looked up by name (an archive's class tag).
  static ZKObject* create_object_of_kind(CRuntimeClass* record, const CRuntimeClass* kind);
  // Module texts (module registry).
  static int load_ResourceString(UINT number, CString& text, LPCSTR module_name);
  static int load_ResourceString(UINT number, CString& text, AFX_MODULE_STATE* module_state);
  static int load_ResourceString(UINT number, CString& text);

  // Process-wide maps of the archive being written or read (complete types in
  // "ZKIdsMap/ZKIdsMapUM.h"). Every user of an archive empties both (RemoveAll) right
  // after creating it, before it serialises the top object.
  static ZKClassVersionMap* class_version_heap_ptr;
  static ZKClassNameMap* class_name_heap_ptr;
  // 1 while stored data is being restored.
  static int32_t data_restoring_in_progress;
  // Flag word of the SET command; bit 0: deep serialisation.
  static int32_t info_for_object;
};

// Name of the model class stored in a model archive, empty for another file or an old
// version; a missing file throws the class library's file exception.
CString get_archive_module_type(LPCTSTR file_name);

// Reads an element count in the archive's count form and checks it against the archive:
// a count above the largest int, or one whose elements (element_bytes each) cannot all
// be in the rest of the data, raises error 303. source names the caller's file.
int zk_read_archive_count(CArchive& ar, unsigned long long element_bytes, const char* source, int line);
// Bytes the loading archive can still deliver (its buffer and the rest of its file).
unsigned long long zk_archive_bytes_left(CArchive& ar);

// ---------------------------------------------------------------------------------
// Protocol macros.

#define ZK_OBJECT_PROTOCOL_MEMBERS_(class_name)                  \
 public:                                                         \
  explicit class_name(const ZKObject& src);                      \
  ZKObject& operator=(const ZKObject& src) override;             \
  static ZKObject* copy_constructor(const ZKObject& src);        \
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override;

#define ZK_DECLARE_OBJECT(class_name, base_class) \
  DECLARE_DYNCREATE(class_name)                   \
  ZK_OBJECT_PROTOCOL_MEMBERS_(class_name)

#define ZK_IMPLEMENT_OBJECT(class_name, base_class, schema)                                              \
  CObject* class_name::CreateObject() { return new (std::nothrow) class_name; }                         \
  CRuntimeClass* class_name::_GetBaseClass() { return ZK_CLASSLIB_DEPAREN(base_class)::GetThisClass(); } \
  CRuntimeClass class_name::class##class_name = {#class_name,                                            \
                                                 (int)sizeof(class_name),                                \
                                                 (UINT)(schema),                                         \
                                                 &class_name::CreateObject,                              \
                                                 &class_name::_GetBaseClass,                             \
                                                 nullptr,                                                \
                                                 nullptr};                                               \
  CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }                  \
  CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }         \
  static AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);                              \
  class_name::class_name(const ZKObject& src) : class_name(static_cast<const class_name&>(src)) {}      \
  ZKObject& class_name::operator=(const ZKObject& src) {                                                \
    return *this = dynamic_cast<const class_name&>(src);                                                \
  }                                                                                                      \
  ZKObject* class_name::copy_constructor(const ZKObject& src) { return new (std::nothrow) class_name(src); } \
  ZKCopyConstructorPtr class_name::get_copy_constructor_ptr() const { return &class_name::copy_constructor; }

// Template form: everything but the class record is defined in the class body.
#define ZK_DECLARE_TEMPLATE_OBJECT(class_name, base_class)                                                 \
 protected:                                                                                                \
  static CRuntimeClass* _GetBaseClass();                                                                   \
                                                                                                           \
 public:                                                                                                   \
  static CRuntimeClass class##class_name;                                                                  \
  static CRuntimeClass* GetThisClass() { return &class##class_name; }                                      \
  CRuntimeClass* GetRuntimeClass() const override { return &class##class_name; }                           \
  static CObject* CreateObject() { return new (std::nothrow) class_name; }                                \
  explicit class_name(const ZKObject& src) : class_name(static_cast<const class_name&>(src)) {}            \
  ZKObject& operator=(const ZKObject& src) override { return *this = dynamic_cast<const class_name&>(src); } \
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) class_name(src); }    \
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &class_name::copy_constructor; }

// The record of a template's instances: the placeholder name until the instance is named.
#define ZK_IMPLEMENT_TEMPLATE_OBJECT(template_head, class_type, class_name, base_class, schema, placeholder) \
  ZK_CLASSLIB_DEPAREN(template_head)                                                                        \
  CRuntimeClass* ZK_CLASSLIB_DEPAREN(class_type)::_GetBaseClass() {                                         \
    return ZK_CLASSLIB_DEPAREN(base_class)::GetThisClass();                                                 \
  }                                                                                                         \
  ZK_CLASSLIB_DEPAREN(template_head)                                                                        \
  CRuntimeClass ZK_CLASSLIB_DEPAREN(class_type)::class##class_name = {                                      \
      placeholder,                                                                                          \
      (int)sizeof(ZK_CLASSLIB_DEPAREN(class_type)),                                                         \
      (UINT)(schema),                                                                                       \
      &ZK_CLASSLIB_DEPAREN(class_type)::CreateObject,                                                       \
      &ZK_CLASSLIB_DEPAREN(class_type)::_GetBaseClass,                                                      \
      nullptr,                                                                                              \
      nullptr};
