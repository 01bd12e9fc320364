// ZKIdsMapFixedUM<TYPE, ARG_TYPE, MAX_SIZE>: the sorted id map over in-object storage of
// MAX_SIZE keys, for small sets of ids; nothing is ever allocated.
//
// Searches, insertion, removal, the reference-id counter and the archive are those of
// ZKIdsMapUM (ZKIdsMapOps.h). A full map refuses a further insertion with an assertion
// error (the keys already held stay intact); the fixed array refuses an archive holding
// more than MAX_SIZE keys before any key is read.
#pragma once

#include "MFC/ZKArrayBasicFixedUM.h"
#include "ZKIdsMap/ZKIdsMapOps.h"
#include "ZKIdsMap/ZKIdsMapUM.h"

template <class TYPE, class ARG_TYPE, int MAX_SIZE>
class ZKIdsMapFixedUM : public ZKIdsMapOps<AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE>, TYPE, ARG_TYPE, MAX_SIZE> {
  typedef AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE> base_array;
  typedef ZKIdsMapOps<AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE>, TYPE, ARG_TYPE, MAX_SIZE> map_ops;
  static_assert(MAX_SIZE > 0, "a fixed id map holds at least one key");
  ZK_DECLARE_TEMPLATE_OBJECT(ZKIdsMapFixedUM, base_array)

 public:
  ZKIdsMapFixedUM() = default;
  ZKIdsMapFixedUM(const ZKIdsMapFixedUM& src) : map_ops(src) {}
  ~ZKIdsMapFixedUM() override = default;

  ZKIdsMapFixedUM& operator=(const ZKIdsMapFixedUM& src) {
    map_ops::operator=(src);
    return *this;
  }

  // The array in AB_UM's form, then ref_id_counter and sorting_asserted (schema 3).
  void Serialize(CArchive& ar) override { map_ops::serialize_map(ar, GetThisClass()); }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE, int MAX_SIZE>),
                             (ZKIdsMapFixedUM<TYPE, ARG_TYPE, MAX_SIZE>), ZKIdsMapFixedUM,
                             (AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE>), 3,
                             "ZKIdsMapFixedUM<TYPE, ARG_TYPE, MAX_SIZE >::classZKIdsMapFixedUM")
