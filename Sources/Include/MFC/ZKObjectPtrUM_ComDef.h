// Op_UM<T*>: owning holder of at most one object of class T (or of a class derived from
// it), with a note by which arrays of holders find it. Copies are deep (through the
// object's own copy factory); archives carry the object's class name, so a holder
// declared for a base class restores an object of the stored derived class.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

// Hash of a note: h = h * 131 + c over its characters taken as signed bytes, in wrapping
// 32-bit arithmetic, bit 31 cleared at the end. An empty or null note hashes to 0.
inline int32_t zk_note_hash(const char* note) {
  uint32_t h = 0;
  if (note != nullptr)
    for (const char* p = note; *p != '\0'; ++p)
      h = h * 131u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return static_cast<int32_t>(h & 0x7FFFFFFFu);
}

namespace zk_object_ptr_detail {
// Loading an owned object: checks of the stored class tag and name (error 303), the
// lookup by name and the creation (errors 301, 303, 401). Returns the new default object
// of the stored class, not yet loaded; it is of class base_class or derived from it.
ZKObject* load_class_and_create(CArchive& ar, CRuntimeClass* base_class);
// The same in two parts: the stored class (null for an empty holder), checked as above,
// and the new default object of it.
CRuntimeClass* load_class(CArchive& ar);
ZKObject* create_loaded_class(CRuntimeClass* record, CRuntimeClass* base_class);
// While one stands on the thread, a loading holder whose object is of the stored class
// reads the archive into that object instead of deleting it and creating another: the
// step snapshot's restore of a model whose objects keep their layout.
class ZKReadInPlace {
 public:
  explicit ZKReadInPlace(bool on = true);
  ~ZKReadInPlace();
  ZKReadInPlace(const ZKReadInPlace&) = delete;
  ZKReadInPlace& operator=(const ZKReadInPlace&) = delete;
  static bool active();

 private:
  bool previous_;
};
// While a filter is set on the thread, an owned object read from an archive must be of a
// class it accepts (error 303 otherwise), checked before the object is created. Returns
// the filter set before.
typedef bool (*ZKLoadClassFilter)(const CRuntimeClass* record);
ZKLoadClassFilter set_load_class_filter(ZKLoadClassFilter filter);
// Storing: the class tag of the object's class and, for a new class, its name.
void store_class(CArchive& ar, const ZKObject& object);
// Deletes the object a holder held before loading; smart-id cells may drop to zero
// references meanwhile.
void delete_before_loading(ZKObject* object);
}  // namespace zk_object_ptr_detail

template <class T>
class Op_UM;

template <class T>
class Op_UM<T*> : public ZKObject {
 protected:
  static CRuntimeClass* _GetBaseClass();

 public:
  typedef T object_type;

  static CRuntimeClass classOp_UM;
  static CRuntimeClass* GetThisClass() { return &classOp_UM; }
  CRuntimeClass* GetRuntimeClass() const override { return &classOp_UM; }
  static CObject* CreateObject() { return new (std::nothrow) Op_UM; }
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) Op_UM(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &Op_UM::copy_constructor; }

  Op_UM() = default;
  Op_UM(const Op_UM& src) : ZKObject(), m_note(src.m_note), m_note_hash(src.m_note_hash) { *this = src; }
  // The argument must be a holder of this instance (std::bad_cast otherwise, before
  // anything is copied).
  explicit Op_UM(const ZKObject& src) : Op_UM(dynamic_cast<const Op_UM&>(src)) {}
  ~Op_UM() override { delete m_ptr; }

  Op_UM& operator=(const Op_UM& src);
  ZKObject& operator=(const ZKObject& src) override { return *this = dynamic_cast<const Op_UM&>(src); }
  // Takes ownership of p; the object held before is deleted unless it is p itself.
  Op_UM& operator=(T* p) {
    if (p != m_ptr) {
      T* old = m_ptr;
      m_ptr = p;
      delete old;
    }
    return *this;
  }

  operator T*() const { return m_ptr; }
  T* operator->() { return m_ptr; }
  const T* operator->() const { return m_ptr; }
  T* operator*() const { return m_ptr; }

  // Stores p and hands back the previous pointer without deleting it.
  T* attach(T* p) {
    T* old = m_ptr;
    m_ptr = p;
    return old;
  }
  // Hands the object to the caller and leaves the holder empty.
  T* detach() { return attach(nullptr); }
  // Exchanges the objects; notes and hashes stay.
  void swap_ptrs(Op_UM& other) {
    T* p = m_ptr;
    m_ptr = other.m_ptr;
    other.m_ptr = p;
  }

  const CString& data_note() const { return m_note; }
  void data_note(const char* note) {
    m_note = note != nullptr ? note : "";
    m_note_hash = zk_note_hash(m_note);
  }
  int32_t get_hash_note() const { return m_note_hash; }

  // Schema block, note, then 0 for an empty holder or the class tag (with the class name
  // the first time) and the object.
  void Serialize(CArchive& ar) override;

 private:
  static T* copy_of(const T& object) {
    ZKObject* p = object.get_copy_constructor_ptr()(object);
    if (p == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "Sources/Include/MFC/ZKObjectPtrUM_ComDef", __TIMESTAMP__,
                                          "ZKUtils_MFC", 401);
    return static_cast<T*>(p);
  }

  T* m_ptr = nullptr;
  CString m_note;
  int32_t m_note_hash = 0;
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class T>), (Op_UM<T*>), Op_UM, ZKObject, 2,
                             "ZKObjectPtrUM<TYPE>::classZKObjectPtrUM")

// An empty holder takes the schema block (none after the first), a one-byte note length
// and the 32-bit tag 0.
template <class T>
struct zk_archive_element_bytes<Op_UM<T*>> {
  static constexpr unsigned long long value = 5;
};

template <class T>
Op_UM<T*>& Op_UM<T*>::operator=(const Op_UM& src) {
  if (&src == this) return *this;
  m_note = src.m_note;
  m_note_hash = src.m_note_hash;
  if (m_ptr != nullptr && src.m_ptr != nullptr) {
    if (m_ptr->GetRuntimeClass() == src.m_ptr->GetRuntimeClass()) {
      static_cast<ZKObject&>(*m_ptr) = static_cast<const ZKObject&>(*src.m_ptr);
    } else {
      delete detach();
      m_ptr = copy_of(*src.m_ptr);
    }
  } else if (m_ptr != nullptr) {
    delete detach();
  } else if (src.m_ptr != nullptr) {
    m_ptr = copy_of(*src.m_ptr);
  }
  return *this;
}

template <class T>
void Op_UM<T*>::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_note;
    if (m_ptr == nullptr) {
      ar << static_cast<int32_t>(0);
      return;
    }
    zk_object_ptr_detail::store_class(ar, *m_ptr);
    m_ptr->Serialize(ar);
    return;
  }
  ar >> m_note;
  m_note_hash = zk_note_hash(m_note);
  T* loaded = nullptr;
  if (m_ptr != nullptr && zk_object_ptr_detail::ZKReadInPlace::active()) {
    CRuntimeClass* record = zk_object_ptr_detail::load_class(ar);
    if (record != nullptr && record == m_ptr->GetRuntimeClass()) {
      m_ptr->Serialize(ar);
      return;
    }
    zk_object_ptr_detail::delete_before_loading(detach());
    if (record == nullptr) return;
    loaded = static_cast<T*>(zk_object_ptr_detail::create_loaded_class(record, T::GetThisClass()));
  } else {
    zk_object_ptr_detail::delete_before_loading(detach());
    loaded = static_cast<T*>(zk_object_ptr_detail::load_class_and_create(ar, T::GetThisClass()));
    if (loaded == nullptr) return;
  }
  try {
    loaded->Serialize(ar);
  } catch (...) {
    delete loaded;
    throw;
  }
  m_ptr = loaded;
}
