// AOp_UM: object array of owning holders (Op_UM) with the searches that registries
// need: by the class of the held object, by its direct base, by kind of class and by
// note. Every search has a C form (0-based indices) and an F form (1-based); it tries
// the guess first, then scans from start to end, and returns the index or -1. Empty
// holders never match.
#pragma once

#include <cstring>
#include <strings.h>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKUtils/ZKObject.h"

template <class TYPE, class ARG_TYPE = TYPE&>
class AOp_UM : public AO_UM<TYPE, ARG_TYPE> {
  typedef AO_UM<TYPE, ARG_TYPE> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(AOp_UM, base_array)

 public:
  typedef typename TYPE::object_type object_type;

  AOp_UM() = default;
  AOp_UM(const AOp_UM& src) : base_array(src) {}
  AOp_UM(AOp_UM&& src) noexcept : base_array(static_cast<base_array&&>(src)) {}
  AOp_UM(int n, const TYPE* values) : base_array(n, values) {}
  ~AOp_UM() override = default;

  AOp_UM& operator=(const AOp_UM& src) {
    base_array::operator=(src);
    return *this;
  }
  AOp_UM& operator=(AOp_UM&& src) {
    base_array::operator=(static_cast<base_array&&>(src));
    return *this;
  }

  // ---- by class of the held object ----
  int FindClassC(const CRuntimeClass* record, int start = -1, int end = -1, int guess = -1) const {
    return search_c(start, end, guess, [record](const TYPE& e) { return e->GetRuntimeClass() == record; });
  }
  int FindClassC(const char* class_name, int start = -1, int end = -1, int guess = -1) const {
    return FindClassC(lookup(class_name), start, end, guess);
  }
  int FindClassC(const ZKObject& object, int start = -1, int end = -1, int guess = -1) const {
    return FindClassC(object.GetRuntimeClass(), start, end, guess);
  }
  int FindClassC(int index, int start = -1, int end = -1, int guess = -1) const {
    return FindClassC(this->m_pData[index]->GetRuntimeClass(), start, end, guess);
  }
  int FindClassF(const CRuntimeClass* record, int start = 0, int end = 0, int guess = 0) const {
    return from_f(start, end, guess, [&](int s, int e, int g) { return FindClassC(record, s, e, g); });
  }
  int FindClassF(const char* class_name, int start = 0, int end = 0, int guess = 0) const {
    return FindClassF(lookup(class_name), start, end, guess);
  }
  int FindClassF(const ZKObject& object, int start = 0, int end = 0, int guess = 0) const {
    return FindClassF(object.GetRuntimeClass(), start, end, guess);
  }
  int FindClassF(int index, int start = 0, int end = 0, int guess = 0) const {
    return FindClassF(this->m_pData[index - 1]->GetRuntimeClass(), start, end, guess);
  }

  // ---- by direct base of the held object's class ----
  int FindBaseClassC(const CRuntimeClass* record, int start = -1, int end = -1, int guess = -1) const {
    return search_c(start, end, guess, [record](const TYPE& e) { return base_of(e->GetRuntimeClass()) == record; });
  }
  int FindBaseClassC(const char* class_name, int start = -1, int end = -1, int guess = -1) const {
    return FindBaseClassC(lookup(class_name), start, end, guess);
  }
  int FindBaseClassC(const ZKObject& object, int start = -1, int end = -1, int guess = -1) const {
    return FindBaseClassC(base_of(object.GetRuntimeClass()), start, end, guess);
  }
  int FindBaseClassC(int index, int start = -1, int end = -1, int guess = -1) const {
    return FindBaseClassC(base_of(this->m_pData[index]->GetRuntimeClass()), start, end, guess);
  }
  int FindBaseClassF(const CRuntimeClass* record, int start = 0, int end = 0, int guess = 0) const {
    return from_f(start, end, guess, [&](int s, int e, int g) { return FindBaseClassC(record, s, e, g); });
  }
  int FindBaseClassF(const char* class_name, int start = 0, int end = 0, int guess = 0) const {
    return FindBaseClassF(lookup(class_name), start, end, guess);
  }
  int FindBaseClassF(const ZKObject& object, int start = 0, int end = 0, int guess = 0) const {
    return FindBaseClassF(base_of(object.GetRuntimeClass()), start, end, guess);
  }
  int FindBaseClassF(int index, int start = 0, int end = 0, int guess = 0) const {
    return FindBaseClassF(base_of(this->m_pData[index - 1]->GetRuntimeClass()), start, end, guess);
  }

  // ---- by kind: the class or one derived from it ----
  int FindKindOfClassC(const CRuntimeClass* record, int start = -1, int end = -1, int guess = -1) const {
    return search_c(start, end, guess, [record](const TYPE& e) { return record != nullptr && e->IsKindOf(record); });
  }
  int FindKindOfClassC(const char* class_name, int start = -1, int end = -1, int guess = -1) const {
    return FindKindOfClassC(lookup(class_name), start, end, guess);
  }
  int FindKindOfClassF(const CRuntimeClass* record, int start = 0, int end = 0, int guess = 0) const {
    return from_f(start, end, guess, [&](int s, int e, int g) { return FindKindOfClassC(record, s, e, g); });
  }
  int FindKindOfClassF(const char* class_name, int start = 0, int end = 0, int guess = 0) const {
    return FindKindOfClassF(lookup(class_name), start, end, guess);
  }

  // ---- by note: length > 0 compares the first length characters only ----
  int FindNoteC(const char* text, int start = -1, int end = -1, int guess = -1, int length = 0) const {
    if (text == nullptr) text = "";
    if (length > 0)
      return search_c(start, end, guess,
                      [=](const TYPE& e) { return std::strncmp(e.data_note(), text, std::size_t(length)) == 0; });
    // A warm hint costs one comparison, without hashing the text.
    if (0 <= guess && guess < this->m_nSize && (start < 0 || start <= guess) && (end < 0 || guess <= end)) {
      const TYPE& e = this->m_pData[guess];
      if (static_cast<object_type*>(e) != nullptr && std::strcmp(e.data_note(), text) == 0) return guess;
    }
    const int32_t hash = zk_note_hash(text);
    return search_c(start, end, guess, [=](const TYPE& e) {
      return e.get_hash_note() == hash && std::strcmp(e.data_note(), text) == 0;
    });
  }
  int FindNoteF(const char* text, int start = 0, int end = 0, int guess = 0, int length = 0) const {
    return from_f(start, end, guess, [&](int s, int e, int g) { return FindNoteC(text, s, e, g, length); });
  }
  int FindNoteNoCaseC(const char* text, int start = -1, int end = -1, int guess = -1, int length = 0) const {
    if (text == nullptr) text = "";
    if (length > 0)
      return search_c(start, end, guess,
                      [=](const TYPE& e) { return ::strncasecmp(e.data_note(), text, std::size_t(length)) == 0; });
    return search_c(start, end, guess, [=](const TYPE& e) { return ::strcasecmp(e.data_note(), text) == 0; });
  }
  int FindNoteNoCaseF(const char* text, int start = 0, int end = 0, int guess = 0, int length = 0) const {
    return from_f(start, end, guess, [&](int s, int e, int g) { return FindNoteNoCaseC(text, s, e, g, length); });
  }

  // ---- lists: indices of every match, appended in ascending order ----
  void ListObjectsOfClassTypeC(const CRuntimeClass* record, AB_UM<int, int>& list) const {
    list_all(list, 0, [&](int s) { return FindClassC(record, s, -1, -1); });
  }
  void ListObjectsOfClassTypeF(const CRuntimeClass* record, AB_UM<int, int>& list) const {
    list_all(list, 1, [&](int s) { return FindClassC(record, s, -1, -1); });
  }
  void ListObjectsOfBaseClassTypeC(const CRuntimeClass* record, AB_UM<int, int>& list) const {
    list_all(list, 0, [&](int s) { return FindBaseClassC(record, s, -1, -1); });
  }
  void ListObjectsOfBaseClassTypeF(const CRuntimeClass* record, AB_UM<int, int>& list) const {
    list_all(list, 1, [&](int s) { return FindBaseClassC(record, s, -1, -1); });
  }
  void ListObjectsOfKindOfClassTypeC(const CRuntimeClass* record, AB_UM<int, int>& list) const {
    list_all(list, 0, [&](int s) { return FindKindOfClassC(record, s, -1, -1); });
  }
  void ListObjectsOfKindOfClassTypeF(const CRuntimeClass* record, AB_UM<int, int>& list) const {
    list_all(list, 1, [&](int s) { return FindKindOfClassC(record, s, -1, -1); });
  }
  void ListObjectsOfNoteC(const char* text, AB_UM<int, int>& list) const {
    list_all(list, 0, [&](int s) { return FindNoteC(text, s, -1, -1, 0); });
  }
  void ListObjectsOfNoteF(const char* text, AB_UM<int, int>& list) const {
    list_all(list, 1, [&](int s) { return FindNoteC(text, s, -1, -1, 0); });
  }

  // ---- collections: one entry per element, null for an empty one ----
  void AssembleClassTypeList(AB_UM<CRuntimeClass*, CRuntimeClass*>& list) const {
    for (int i = 0; i < this->m_nSize; ++i) {
      const TYPE& e = this->m_pData[i];
      list.Add(e ? e->GetRuntimeClass() : nullptr);
    }
  }
  void AssembleBaseClassTypeList(AB_UM<CRuntimeClass*, CRuntimeClass*>& list) const {
    for (int i = 0; i < this->m_nSize; ++i) {
      const TYPE& e = this->m_pData[i];
      list.Add(e ? base_of(e->GetRuntimeClass()) : nullptr);
    }
  }
  // Addresses of the notes; valid while the array is not changed.
  void AssembleNoteList(AB_UM<const CString*, const CString*>& list) const {
    for (int i = 0; i < this->m_nSize; ++i) {
      const TYPE& e = this->m_pData[i];
      list.Add(e ? &e.data_note() : nullptr);
    }
  }

 private:
  static CRuntimeClass* lookup(const char* class_name) { return ZKObject::get_CRuntimeClass_ptr(class_name, 0); }
  static CRuntimeClass* base_of(const CRuntimeClass* record) {
    return (record != nullptr && record->m_pfnGetBaseClass != nullptr) ? record->m_pfnGetBaseClass() : nullptr;
  }

  // The C-form search: range normalised, guess first, then the scan.
  template <class MATCH>
  int search_c(int start, int end, int guess, MATCH match) const {
    const int n = this->m_nSize;
    if (n <= 0) return -1;
    if (start < 0) start = 0;
    if (end < 0 || end > n - 1) end = n - 1;
    auto hit = [&](int i) {
      const TYPE& e = this->m_pData[i];
      return static_cast<object_type*>(e) != nullptr && match(e);
    };
    if (start <= guess && guess <= end && hit(guess)) return guess;
    for (int i = start; i <= end; ++i)
      if (hit(i)) return i;
    return -1;
  }
  // The F form: 1-based range (start below 1: 1; end below 1: the count) shifted to the
  // C form; the result shifted back.
  template <class SEARCH>
  int from_f(int start, int end, int guess, SEARCH search) const {
    if (this->m_nSize <= 0) return -1;
    if (start < 1) start = 1;
    if (end < 1 || end > this->m_nSize) end = this->m_nSize;
    const int r = search(start - 1, end - 1, guess - 1);
    return r < 0 ? -1 : r + 1;
  }
  template <class NEXT>
  void list_all(AB_UM<int, int>& list, int shift, NEXT next) const {
    for (int i = next(0); i >= 0; i = next(i + 1)) list.Add(i + shift);
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (AOp_UM<TYPE, ARG_TYPE>), AOp_UM,
                             (AO_UM<TYPE, ARG_TYPE>), 1,
                             "ZKArrayObjectPtrUM<TYPE, ARG_TYPE>::classZKArrayObjectPtrUM")
