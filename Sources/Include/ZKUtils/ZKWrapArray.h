// ZKWrapArray<T>: a ZKObject holding one standard ordered set T, so that the set can be
// a named, archived entry of an owning object-pointer array. Unlike ZKWrap it has a
// class record (registered name "ZKWrapArray", schema 1, base ZKObject; each instance
// is named where its element type lives).
//
// The elements need a default constructor and Serialize(CArchive&); loading drops an
// element equal (under the set's ordering) to one already present. An archive that
// recorded no positive schema for the class raises assertion error 303.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "ClassLib/CArchive.h"
#include "ClassLib/ClassLib.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

template <class T>
class ZKWrapArray : public ZKObject {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKWrapArray, ZKObject)

 public:
  typedef typename T::value_type element_type;

  ZKWrapArray() = default;
  ZKWrapArray(const ZKWrapArray& src) : ZKObject(src), wrapped(src.wrapped) {}
  ~ZKWrapArray() override = default;

  // Unless it is the set itself: emptied, then every element of src copied in.
  ZKWrapArray& operator=(const ZKWrapArray& src) {
    if (&src == this) return *this;
    ZKObject::operator=(src);
    wrapped.clear();
    for (const element_type& e : src.wrapped) wrapped.insert(e);
    return *this;
  }

  void Serialize(CArchive& ar) override {
    ZKObject::Serialize(ar);
    if (ar.IsStoring()) {
      ar << static_cast<int32_t>(wrapped.size());
      for (const element_type& e : wrapped) const_cast<element_type&>(e).Serialize(ar);
      return;
    }
    if (ZKObject::get_archive_version_id(GetRuntimeClass()) <= 0)
      throw zk_make_exception<ZKException>(110, "Include/ZKUtils/ZKWrapArray", __TIMESTAMP__, "ZKUtils_MFC", 303,
                                           "archive_version_id > 0");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
      throw zk_make_exception<ZKException>(__LINE__, "Include/ZKUtils/ZKWrapArray", __TIMESTAMP__, "ZKUtils_MFC", 303,
                                           "count >= 0");
    wrapped.clear();
    for (int i = 0; i < count; ++i) {
      element_type e;
      e.Serialize(ar);
      wrapped.insert(std::move(e));
    }
  }

  T wrapped;
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class T>), (ZKWrapArray<T>), ZKWrapArray, ZKObject, 1,
                             "ZKWrapArray<T>::classZKWrapArray")
