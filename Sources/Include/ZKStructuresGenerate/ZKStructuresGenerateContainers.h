// The structural generator library's own copies of the container templates: AO_SG (object
// array) and ZKIdsObjectMapSG (sorted object id map on AO_SG). They behave exactly as
// AO_UM and ZKIdsObjectMapUM; only their class records differ (this library's names,
// ZKObject as the archived base of AO_SG and AO_SG as that of the map).
#pragma once

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

template <class TYPE, class ARG_TYPE = TYPE&>
class AO_SG : public AO_UM<TYPE, ARG_TYPE> {
  typedef AO_UM<TYPE, ARG_TYPE> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(AO_SG, base_array)

 public:
  AO_SG() = default;
  AO_SG(const AO_SG& src) : base_array(src) {}
  ~AO_SG() override = default;
  AO_SG& operator=(const AO_SG& src) {
    base_array::operator=(src);
    return *this;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (AO_SG<TYPE, ARG_TYPE>), AO_SG, ZKObject, 1,
                             "AO_SG<TYPE, ARG_TYPE>::classAO_SG")

// The search, counter and flag are those of ZKIdsObjectMapUM; the archive reads the
// schema number of this class (3 writes the sorting flag).
template <class TYPE, class ARG_TYPE = TYPE&>
class ZKIdsObjectMapSG : public ZKIdsObjectMapUM<TYPE, ARG_TYPE> {
  typedef ZKIdsObjectMapUM<TYPE, ARG_TYPE> base_map;
  typedef AO_UM<TYPE, ARG_TYPE> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKIdsObjectMapSG, base_map)

 public:
  ZKIdsObjectMapSG() = default;
  // Entries, next reference id and sorting flag; the search starts afresh.
  ZKIdsObjectMapSG(const ZKIdsObjectMapSG& src) : base_map(src) { this->search_position = -1; }
  ~ZKIdsObjectMapSG() override = default;
  ZKIdsObjectMapSG& operator=(const ZKIdsObjectMapSG& src) {
    base_map::operator=(src);
    return *this;
  }

  void Serialize(CArchive& ar) override {
    base_array::Serialize(ar);
    if (ar.IsStoring()) {
      ar << static_cast<int>(this->ref_id_counter) << static_cast<int>(this->sorting_asserted);
      return;
    }
    const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
    if (archive_version_id <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
    ar >> this->ref_id_counter;
    if (archive_version_id > 2)
      ar >> this->sorting_asserted;
    else
      this->sorting_asserted = 1;
  }
};

template <class TYPE, class ARG_TYPE>
CRuntimeClass* ZKIdsObjectMapSG<TYPE, ARG_TYPE>::_GetBaseClass() {
  return AO_SG<TYPE, ARG_TYPE>::GetThisClass();
}
template <class TYPE, class ARG_TYPE>
CRuntimeClass ZKIdsObjectMapSG<TYPE, ARG_TYPE>::classZKIdsObjectMapSG = {
    "ZKIdsObjectMapSG<TYPE, ARG_TYPE>::classZKIdsObjectMapSG",
    (int)sizeof(ZKIdsObjectMapSG<TYPE, ARG_TYPE>),
    3u,
    &ZKIdsObjectMapSG<TYPE, ARG_TYPE>::CreateObject,
    &ZKIdsObjectMapSG<TYPE, ARG_TYPE>::_GetBaseClass,
    nullptr,
    nullptr};
