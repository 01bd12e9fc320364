// Per-thread search positions of the fixed and the object id maps.
#include "ZKIdsMap/ZKIdsMapSearch.h"

namespace zk_idsmap_detail {

int& thread_search_position_fixed() {
  thread_local int position = -1;
  return position;
}

int& thread_search_position_object() {
  thread_local int position = -1;
  return position;
}

}  // namespace zk_idsmap_detail
