// ZKIdsObjectMap: the model library's copy of the sorted object id map. It behaves
// exactly as ZKIdsObjectMapUM; only its class record differs (the model library's name).
#pragma once

#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKUtils/ZKObject.h"

template <class TYPE, class ARG_TYPE = TYPE&>
class ZKIdsObjectMap : public ZKIdsObjectMapUM<TYPE, ARG_TYPE> {
  typedef ZKIdsObjectMapUM<TYPE, ARG_TYPE> base_map;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKIdsObjectMap, base_map)

 public:
  ZKIdsObjectMap() = default;
  ZKIdsObjectMap(const ZKIdsObjectMap& src) : base_map(src) {}
  ~ZKIdsObjectMap() override = default;
  ZKIdsObjectMap& operator=(const ZKIdsObjectMap& src) {
    base_map::operator=(src);
    return *this;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (ZKIdsObjectMap<TYPE, ARG_TYPE>), ZKIdsObjectMap,
                             (ZKIdsObjectMapUM<TYPE, ARG_TYPE>), 1, "ZKIdsObjectMap<TYPE, ARG_TYPE>::classZKIdsObjectMap")
