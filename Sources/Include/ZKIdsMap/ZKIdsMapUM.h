// ZKIdsMapUM<TYPE, ARG_TYPE>: sorted id map over an AB_UM of plain keys; its operations
// are those of ZKIdsMapOps.h.
#pragma once

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapOps.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"  // the archive maps of ZKObject are pair maps

template <class TYPE, class ARG_TYPE>
class ZKIdsMapUM : public ZKIdsMapOps<AB_UM<TYPE, ARG_TYPE>, TYPE, ARG_TYPE, 0> {
  typedef AB_UM<TYPE, ARG_TYPE> base_array;
  typedef ZKIdsMapOps<AB_UM<TYPE, ARG_TYPE>, TYPE, ARG_TYPE, 0> map_ops;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKIdsMapUM, base_array)

 public:
  ZKIdsMapUM() = default;
  ZKIdsMapUM(const ZKIdsMapUM& src) : map_ops(src) {}
  ~ZKIdsMapUM() override = default;

  ZKIdsMapUM& operator=(const ZKIdsMapUM& src) {
    map_ops::operator=(src);
    return *this;
  }

  // The array, then ref_id_counter and sorting_asserted (schema 3).
  void Serialize(CArchive& ar) override { map_ops::serialize_map(ar, GetThisClass()); }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (ZKIdsMapUM<TYPE, ARG_TYPE>), ZKIdsMapUM,
                             (AB_UM<TYPE, ARG_TYPE>), 3, "ZKIdsMapUM<TYPE, ARG_TYPE>::classZKIdsMapUM")
