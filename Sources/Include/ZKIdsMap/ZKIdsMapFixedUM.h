// ZKIdsMapFixedUM<TYPE, ARG_TYPE, MAX_SIZE>: the sorted id map over in-object storage of
// MAX_SIZE keys, for small sets of ids; nothing is ever allocated.
//
// Searches, insertion, removal, the reference-id counter and the archive are those of
// ZKIdsMapUM. A full map refuses a further insertion with an assertion error (the keys
// already held stay intact); the fixed array refuses an archive holding more than
// MAX_SIZE keys before any key is read.
#pragma once

#include <type_traits>

#include "MFC/ZKArrayBasicFixedUM.h"
#include "ZKIdsMap/ZKIdsMapSearch.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/utility.h"

template <class TYPE, class ARG_TYPE, int MAX_SIZE>
class ZKIdsMapFixedUM : public AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE> {
  typedef AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKIdsMapFixedUM, base_array)

 public:
  ZKIdsMapFixedUM() = default;
  ZKIdsMapFixedUM(const ZKIdsMapFixedUM& src)
      : base_array(src), ref_id_counter(src.ref_id_counter), sorting_asserted(src.sorting_asserted) {}
  ~ZKIdsMapFixedUM() override = default;

  // Entries, counter and flag; the lock and the search position stay.
  ZKIdsMapFixedUM& operator=(const ZKIdsMapFixedUM& src) {
    base_array::operator=(src);
    ref_id_counter = src.ref_id_counter;
    sorting_asserted = src.sorting_asserted;
    return *this;
  }

  int get_id(ARG_TYPE key, int hint = -1, int first = 0, int last = 0, int ascending = 1, const TYPE* abs_tol = nullptr,
             const TYPE* rel_tol = nullptr, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    return search(key, hint, first, last, ascending, abs_tol, rel_tol);
  }

  // +p when inserted at p, -p when an equal key stands at p. Inserting a new key into a
  // full map raises error 303 and leaves the map as it was.
  int allocate_id(ARG_TYPE key, int hint = -1, int first = 0, int last = 0, int ascending = 1,
                  const TYPE* abs_tol = nullptr, const TYPE* rel_tol = nullptr, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    const int r = search(key, hint, first, last, ascending, abs_tol, rel_tol);
    if (r <= 0) {
      if (this->m_nSize >= MAX_SIZE) throw_zk(ZKException, 303, "GetSize() < MAX_SIZE");
      base_array::InsertAt(-r - 1, key, 1);
    }
    return -r;
  }

  int remove_id(ARG_TYPE key, int hint = -1, const TYPE* abs_tol = nullptr, const TYPE* rel_tol = nullptr,
                int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    const int r = search(key, hint, 0, 0, 1, abs_tol, rel_tol);
    if (r > 0) base_array::RemoveAt(r - 1, 1);
    return r;
  }

  TYPE get_ref_id(int position, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    return this->m_pData_1[position];
  }

  // A fresh reference id above every id in use (int map); the real map only counts.
  int generate_next_ref_id(int reset = 0, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    if (reset != 0) ref_id_counter = 1000000;
    ++ref_id_counter;
    if constexpr (std::is_same_v<TYPE, int>) {
      if (this->m_nSize > 0 && this->m_pData_1[this->m_nSize] >= ref_id_counter) {
        ref_id_counter = this->m_pData_1[this->m_nSize] + 1;
        zk_idsmap_detail::warn_ref_id_counter_reset(ref_id_counter);
      }
    }
    return ref_id_counter;
  }

  int assert_sorting(int flag) {
    const int old = sorting_asserted;
    sorting_asserted = flag;
    return old;
  }

  // The array in AB_UM's form, then ref_id_counter and sorting_asserted (schema 3).
  void Serialize(CArchive& ar) override;

  ZKOpenMPNestLock lock;
  int ref_id_counter = 1000000;
  int sorting_asserted = 1;
  int search_position = -1;

 private:
  ZKOpenMPNestLock* lock_for(int use_lock) { return (use_lock != 0 && is_running_parallel != 0) ? &lock : nullptr; }
  int search(ARG_TYPE key, int hint, int first, int last, int ascending, const TYPE* abs_tol, const TYPE* rel_tol) {
    const TYPE* e = this->m_pData_1;
    auto at = [e](int i) -> const TYPE& { return e[i]; };
    if constexpr (std::is_floating_point_v<TYPE>) {
      // Real keys always keep their cache in the thread's entry.
      const double a = abs_tol != nullptr ? static_cast<double>(*abs_tol) : ZK_TINY_VALUE;
      const double r = rel_tol != nullptr ? static_cast<double>(*rel_tol) : ZK_RELATIVE_FLOOR;
      auto eq = [a, r](double x, double y) { return is_equal(x, y, a, r); };
      return zk_idsmap_search::real_search(at, this->m_nSize, static_cast<double>(key), hint, first, last, ascending,
                                           zk_idsmap_detail::thread_search_position_fixed(), eq);
    } else {
      (void)abs_tol;
      (void)rel_tol;
      int& cache = is_running_parallel != 0 ? zk_idsmap_detail::thread_search_position_fixed() : search_position;
      return zk_idsmap_search::ordered_search(
          at, this->m_nSize, static_cast<const TYPE&>(key), hint, first, last, ascending, cache,
          [](const TYPE& x, const TYPE& y) { return zk_array_detail::elem_equal(x, y); },
          [](const TYPE& x, const TYPE& y) { return zk_array_detail::elem_less(x, y); },
          [](const TYPE& x, const TYPE& y) { return zk_array_detail::elem_greater(x, y); });
    }
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE, int MAX_SIZE>),
                             (ZKIdsMapFixedUM<TYPE, ARG_TYPE, MAX_SIZE>), ZKIdsMapFixedUM,
                             (AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE>), 3,
                             "ZKIdsMapFixedUM<TYPE, ARG_TYPE, MAX_SIZE >::classZKIdsMapFixedUM")

template <class TYPE, class ARG_TYPE, int MAX_SIZE>
void ZKIdsMapFixedUM<TYPE, ARG_TYPE, MAX_SIZE>::Serialize(CArchive& ar) {
  // The fixed array refuses a stored count above MAX_SIZE before it reads any key.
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
