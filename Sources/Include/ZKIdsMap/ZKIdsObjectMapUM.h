// ZKIdsObjectMapUM<TYPE, ARG_TYPE>: the sorted id map for keys that are objects (integer
// and real arrays, strings, smart-id cells), over the object array AO_UM; ARG_TYPE is a
// reference to TYPE. Keys are compared with TYPE's own ==, <, >; the map holds copies of
// the keys given to allocate_id. Positions are 1-based; results follow ZKIdsMapUM.
#pragma once

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapSearch.h"
#include "ZKIdsMap/ZKIdsMapUM.h"

template <class TYPE, class ARG_TYPE>
class ZKIdsObjectMapUM : public AO_UM<TYPE, ARG_TYPE> {
  typedef AO_UM<TYPE, ARG_TYPE> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKIdsObjectMapUM, base_array)

 public:
  ZKIdsObjectMapUM() = default;
  ZKIdsObjectMapUM(const ZKIdsObjectMapUM& src)
      : base_array(src), ref_id_counter(src.ref_id_counter), sorting_asserted(src.sorting_asserted) {}
  ~ZKIdsObjectMapUM() override = default;

  // Elements, counter and flag; the lock and the search position stay.
  ZKIdsObjectMapUM& operator=(const ZKIdsObjectMapUM& src) {
    base_array::operator=(src);
    ref_id_counter = src.ref_id_counter;
    sorting_asserted = src.sorting_asserted;
    return *this;
  }

  int get_id(const TYPE& key, int hint = -1, int first = 0, int last = 0, int ascending = 1, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    return search(key, hint, first, last, ascending);
  }

  // Inserts a copy of an absent key: +p when inserted at p, -p when an equal element
  // stands at p (nothing changes then).
  int allocate_id(const TYPE& key, int hint = -1, int first = 0, int last = 0, int ascending = 1, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    const int r = search(key, hint, first, last, ascending);
    if (r <= 0) {
      TYPE copy(key);  // the key may be an element of this map
      base_array::InsertAtC(-r - 1, copy, 1);
    }
    return -r;
  }

  int remove_id(const TYPE& key, int hint = -1, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    const int r = search(key, hint, 0, 0, 1);
    if (r > 0) base_array::RemoveAtC(r - 1, 1);
    return r;
  }

  // The element at a 1-based position; a change through it must keep its place in the order.
  TYPE& get_ref_id(int position, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    return (*this)(position);
  }

  // Counting only: object keys are not compared with the counter.
  // The last reference id generated (the counter generate_next_ref_id raises).
  int get_ref_id_counter() const { return ref_id_counter; }
  int generate_next_ref_id(int reset = 0, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    if (reset != 0) ref_id_counter = 1000000;
    return ++ref_id_counter;
  }

  int assert_sorting(int flag) {
    const int old = sorting_asserted;
    sorting_asserted = flag;
    return old;
  }

  // The object array, then ref_id_counter and sorting_asserted (schema 3).
  void Serialize(CArchive& ar) override {
    base_array::Serialize(ar);
    if (ar.IsStoring()) {
      ar << static_cast<int>(ref_id_counter) << static_cast<int>(sorting_asserted);
      return;
    }
    const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
    if (archive_version_id <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
    ar >> ref_id_counter;
    if (archive_version_id >= 3)
      ar >> sorting_asserted;
    else
      sorting_asserted = 1;
  }

  ZKOpenMPNestLock lock;
  int ref_id_counter = 1000000;
  int sorting_asserted = 1;
  int search_position = -1;

 protected:
  ZKOpenMPNestLock* lock_for(int use_lock) { return (use_lock != 0 && is_running_parallel != 0) ? &lock : nullptr; }
  int search(const TYPE& key, int hint, int first, int last, int ascending) {
    int& cache = is_running_parallel != 0 ? zk_idsmap_detail::thread_search_position_object() : search_position;
    auto at = [this](int i) -> const TYPE& { return (*this)(i); };
    return zk_idsmap_search::ordered_search(
        at, this->GetSize(), key, hint, first, last, ascending, cache,
        [](const TYPE& x, const TYPE& y) { return x == y; }, [](const TYPE& x, const TYPE& y) { return x < y; },
        [](const TYPE& x, const TYPE& y) { return x > y; });
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (ZKIdsObjectMapUM<TYPE, ARG_TYPE>),
                             ZKIdsObjectMapUM, (AO_UM<TYPE, ARG_TYPE>), 3,
                             "ZKIdsObjectMapUM<TYPE, ARG_TYPE>::classZKIdsObjectMapUM")
