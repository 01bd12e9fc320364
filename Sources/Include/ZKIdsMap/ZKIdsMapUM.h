// ZKIdsMapUM<TYPE, ARG_TYPE>: sorted id map over an AB_UM of plain keys.
//
// Positions are 1-based. get_id answers the position of an equal key, or minus the
// position at which inserting the key keeps the order (-1 for an empty range);
// allocate_id answers +p when it inserted at p and -p when an equal key stood at p.
// The map never sorts itself: entries added through the array's own members must keep
// the order. Ascending or descending order is read from the ends of the searched range.
//
// Locking: an operation takes the map's nest lock only when its use_lock argument is
// set and the engine runs a parallel loop (is_running_parallel). While it runs, searches
// keep their starting guess in the calling thread's search-position entry, so searches
// without the lock write nothing into a shared map.
#pragma once

#include <type_traits>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"  // the archive maps of ZKObject are pair maps
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace zk_idsmap_detail {

// Search-position entry of the calling thread, shared by every id map the thread
// searches: a starting guess only, never part of a result.
int& thread_search_position();

// Issues warning 705 (the reference-id counter had to be moved past the map's entries).
void warn_ref_id_counter_reset(int new_counter);

}  // namespace zk_idsmap_detail

template <class TYPE, class ARG_TYPE>
class ZKIdsMapUM : public AB_UM<TYPE, ARG_TYPE> {
  typedef AB_UM<TYPE, ARG_TYPE> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKIdsMapUM, base_array)

 public:
  ZKIdsMapUM() = default;
  ZKIdsMapUM(const ZKIdsMapUM& src)
      : base_array(src), ref_id_counter(src.ref_id_counter), sorting_asserted(src.sorting_asserted) {}
  ~ZKIdsMapUM() override = default;

  // Entries, counter and flag; the lock and the search position stay.
  ZKIdsMapUM& operator=(const ZKIdsMapUM& src) {
    base_array::Copy(src);
    ref_id_counter = src.ref_id_counter;
    sorting_asserted = src.sorting_asserted;
    return *this;
  }

  // first 0 means 1, last 0 means the size; ascending is assumed where the range cannot
  // tell. The tolerances matter only to real keys (null: the engine's defaults).
  int get_id(ARG_TYPE key, int hint = -1, int first = 0, int last = 0, int ascending = 1,
             const TYPE* abs_tol = nullptr, const TYPE* rel_tol = nullptr, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    return search(key, hint, first, last, ascending, abs_tol, rel_tol);
  }

  int allocate_id(ARG_TYPE key, int hint = -1, int first = 0, int last = 0, int ascending = 1,
                  const TYPE* abs_tol = nullptr, const TYPE* rel_tol = nullptr, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    const int r = search(key, hint, first, last, ascending, abs_tol, rel_tol);
    if (r <= 0) base_array::InsertAt(-r - 1, key, 1);
    return -r;
  }

  // Removes an equal entry of the whole map (assumed ascending); its position, or the
  // negative search result when there is none.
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

  // A fresh reference id above every id in use (int maps); other maps only count.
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

  // The array, then ref_id_counter and sorting_asserted (32-bit each; schema 3; archives
  // of schema 1 and 2 carry the counter alone).
  void Serialize(CArchive& ar) override;

  ZKOpenMPNestLock lock;
  int ref_id_counter = 1000000;
  int sorting_asserted = 1;
  int search_position = -1;

 private:
  ZKOpenMPNestLock* lock_for(int use_lock) {
    return (use_lock != 0 && is_running_parallel != 0) ? &lock : nullptr;
  }
  int search(ARG_TYPE key, int hint, int first, int last, int ascending, const TYPE* abs_tol,
             const TYPE* rel_tol);
  // Templates, so that an instance compiles only the search of its own kind of key.
  template <class KEY>
  int search_ordered(const KEY& key, int hint, int first, int last, int ascending);
  template <class KEY>
  int search_real(const KEY& key, int hint, int first, int last, int ascending, double abs_tol, double rel_tol);
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (ZKIdsMapUM<TYPE, ARG_TYPE>), ZKIdsMapUM,
                             (AB_UM<TYPE, ARG_TYPE>), 3, "ZKIdsMapUM<TYPE, ARG_TYPE>::classZKIdsMapUM")

template <class TYPE, class ARG_TYPE>
int ZKIdsMapUM<TYPE, ARG_TYPE>::search(ARG_TYPE key, int hint, int first, int last, int ascending,
                                       const TYPE* abs_tol, const TYPE* rel_tol) {
  if constexpr (std::is_floating_point_v<TYPE>) {
    return search_real<TYPE>(key, hint, first, last, ascending,
                       abs_tol != nullptr ? static_cast<double>(*abs_tol) : 2.2250738585072014e-303,
                       rel_tol != nullptr ? static_cast<double>(*rel_tol) : 2.220446049250313e-13);
  } else {
    (void)abs_tol;
    (void)rel_tol;
    return search_ordered<TYPE>(key, hint, first, last, ascending);
  }
}

// Keys compared with their natural order (signed, unsigned, addresses, pair operators).
template <class TYPE, class ARG_TYPE>
template <class KEY>
int ZKIdsMapUM<TYPE, ARG_TYPE>::search_ordered(const KEY& key, int hint, int first, int last, int ascending) {
  using zk_array_detail::elem_equal;
  const TYPE* e = this->m_pData_1;
  if (first == 0) first = 1;
  if (last == 0) last = this->m_nSize;
  if (last - first >= 1) {
    if (zk_array_detail::elem_greater(e[last], e[first]))
      ascending = 1;
    else if (zk_array_detail::elem_less(e[last], e[first]))
      ascending = 0;
  }
  if (first > last) return -1;
  // "a before b" in the map's order.
  auto before = [ascending](const TYPE& a, const TYPE& b) {
    return ascending ? zk_array_detail::elem_less(a, b) : zk_array_detail::elem_greater(a, b);
  };

  int& cache = is_running_parallel != 0 ? zk_idsmap_detail::thread_search_position() : search_position;
  cache = cache > 0 ? cache + 1 : -cache;

  if (first <= hint && hint <= last) {
    if (elem_equal(e[hint], key)) return hint;
    if (hint > 1 && before(e[hint - 1], key) && before(key, e[hint])) return -hint;
  }
  if (before(key, e[first])) return -first;
  if (before(e[last], key)) return -(last + 1);
  if (elem_equal(key, e[first])) return first;
  if (elem_equal(key, e[last])) return last;

  int lo = first, hi = last;
  int p = cache;
  if (p < first || p > last) p = cache = (first + last) / 2;
  for (;;) {
    if (elem_equal(e[p], key)) return p;
    if (before(e[p], key))
      lo = p;
    else
      hi = p;
    if (hi - lo <= 1) {
      cache = -hi;
      return -hi;
    }
    p = cache = (lo + hi) / 2;
  }
}

// Real keys: equality within the tolerances, a 1e-10 margin in the hint test, the cache
// always the thread's entry and not advanced.
template <class TYPE, class ARG_TYPE>
template <class KEY>
int ZKIdsMapUM<TYPE, ARG_TYPE>::search_real(const KEY& key, int hint, int first, int last, int ascending,
                                            double abs_tol, double rel_tol) {
  const TYPE* e = this->m_pData_1;
  auto equal = [abs_tol, rel_tol](double a, double b) { return is_equal(a, b, abs_tol, rel_tol); };
  if (first == 0) first = 1;
  if (last == 0) last = this->m_nSize;
  if (last - first >= 1) {
    if (e[last] > e[first])
      ascending = 1;
    else if (e[last] < e[first])
      ascending = 0;
  }
  if (first > last) return -1;
  auto before = [ascending](double a, double b) { return ascending ? a < b : a > b; };

  int& cache = zk_idsmap_detail::thread_search_position();

  if (first <= hint && hint <= last) {
    if (equal(e[hint], key)) return hint;
    if (hint > 1) {
      const bool between = ascending ? (e[hint - 1] - 1e-10 < key && key < e[hint] + 1e-10)
                                     : (e[hint - 1] + 1e-10 > key && key > e[hint] - 1e-10);
      if (between) return -hint;
    }
  }
  if (equal(key, e[first])) return first;
  if (equal(key, e[last])) return last;
  if (before(key, e[first])) return -first;
  if (before(e[last], key)) return -(last + 1);

  int lo = first, hi = last;
  int p = cache;
  if (p < first || p > last) p = cache = (first + last) / 2;
  for (;;) {
    if (equal(e[p], key)) return p;
    if (before(e[p], key))
      lo = p;
    else
      hi = p;
    if (hi - lo <= 1) {
      cache = -hi;
      return -hi;
    }
    p = cache = (lo + hi) / 2;
  }
}

template <class TYPE, class ARG_TYPE>
void ZKIdsMapUM<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  base_array::Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<int>(ref_id_counter) << static_cast<int>(sorting_asserted);
  } else {
    const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
    if (archive_version_id <= 0)
      throw zk_make_exception<ZKException>(__LINE__, "Sources/Include/ZKIdsMap/ZKIdsMapUM_ComDef", __TIMESTAMP__,
                                           "ZKUtils_MFC", 303, "archive_version_id > 0");
    ar >> ref_id_counter;
    if (archive_version_id >= 3)
      ar >> sorting_asserted;
    else
      sorting_asserted = 1;
  }
}
