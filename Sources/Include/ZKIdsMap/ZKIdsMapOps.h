// The operations the sorted id maps share over their storage: searches, insertion,
// removal, the reference-id counter, the lock choice and the archive tail. STORAGE is the
// plain array (ZKIdsMapUM, MAX_SIZE 0) or the in-object array of MAX_SIZE keys
// (ZKIdsMapFixedUM), which refuses an insertion into a full map.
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
#include "ZKIdsMap/ZKIdsMapSearch.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace zk_idsmap_detail {

// Search-position entry of the calling thread for the plain maps, shared by every such
// map the thread searches: a starting guess only, never part of a result.
int& thread_search_position();

// Issues warning 705 (the reference-id counter had to be moved past the map's entries).
void warn_ref_id_counter_reset(int new_counter);

}  // namespace zk_idsmap_detail

template <class STORAGE, class TYPE, class ARG_TYPE, int MAX_SIZE>
class ZKIdsMapOps : public STORAGE {
 public:
  ZKIdsMapOps() = default;
  ZKIdsMapOps(const ZKIdsMapOps& src)
      : STORAGE(src), ref_id_counter(src.ref_id_counter), sorting_asserted(src.sorting_asserted) {}
  ~ZKIdsMapOps() override = default;

  // Entries, counter and flag; the lock and the search position stay.
  ZKIdsMapOps& operator=(const ZKIdsMapOps& src) {
    STORAGE::operator=(src);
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

  // +p when inserted at p, -p when an equal key stands at p. Inserting a new key into a
  // full fixed map raises error 303 and leaves the map as it was.
  int allocate_id(ARG_TYPE key, int hint = -1, int first = 0, int last = 0, int ascending = 1,
                  const TYPE* abs_tol = nullptr, const TYPE* rel_tol = nullptr, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    const int r = search(key, hint, first, last, ascending, abs_tol, rel_tol);
    if (r <= 0) {
      if constexpr (MAX_SIZE > 0) {
        if (this->m_nSize >= MAX_SIZE)
          throw zk_make_exception<ZKException>(__LINE__, "Sources/Include/ZKIdsMap/ZKIdsMapFixedUM.h", __TIMESTAMP__,
                                               "ZKUtils_MFC", 303, "GetSize() < MAX_SIZE");
      }
      STORAGE::InsertAt(-r - 1, key, 1);
    }
    return -r;
  }

  // Removes an equal entry of the whole map (assumed ascending); its position, or the
  // negative search result when there is none.
  int remove_id(ARG_TYPE key, int hint = -1, const TYPE* abs_tol = nullptr, const TYPE* rel_tol = nullptr,
                int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(lock_for(use_lock));
    const int r = search(key, hint, 0, 0, 1, abs_tol, rel_tol);
    if (r > 0) STORAGE::RemoveAt(r - 1, 1);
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

  ZKOpenMPNestLock lock;
  int ref_id_counter = 1000000;
  int sorting_asserted = 1;
  int search_position = -1;

 protected:
  // The array (the fixed array refuses a stored count above MAX_SIZE before it reads any
  // key), then ref_id_counter and sorting_asserted (32-bit each; schema 3; archives of
  // schema 1 and 2 carry the counter alone). map_class: the map's own class record.
  void serialize_map(CArchive& ar, CRuntimeClass* map_class) {
    STORAGE::Serialize(ar);
    if (ar.IsStoring()) {
      ar << static_cast<int>(ref_id_counter) << static_cast<int>(sorting_asserted);
      return;
    }
    const int archive_version_id = ZKObject::get_archive_version_id(map_class);
    if (archive_version_id <= 0)
      throw zk_make_exception<ZKException>(__LINE__, "Sources/Include/ZKIdsMap/ZKIdsMapUM_ComDef", __TIMESTAMP__,
                                           "ZKUtils_MFC", 303, "archive_version_id > 0");
    ar >> ref_id_counter;
    if (archive_version_id >= 3)
      ar >> sorting_asserted;
    else
      sorting_asserted = 1;
  }

 private:
  ZKOpenMPNestLock* lock_for(int use_lock) {
    return (use_lock != 0 && is_running_parallel != 0) ? &lock : nullptr;
  }
  // The calling thread's search-position entry of this kind of map.
  static int& thread_position() {
    return MAX_SIZE > 0 ? zk_idsmap_detail::thread_search_position_fixed() : zk_idsmap_detail::thread_search_position();
  }
  int search(ARG_TYPE key, int hint, int first, int last, int ascending, const TYPE* abs_tol, const TYPE* rel_tol) {
    const TYPE* e = this->m_pData_1;
    auto at = [e](int i) -> const TYPE& { return e[i]; };
    if constexpr (std::is_floating_point_v<TYPE>) {
      // Real keys always keep their cache in the thread's entry.
      const double a = abs_tol != nullptr ? static_cast<double>(*abs_tol) : ZK_TINY_VALUE;
      const double r = rel_tol != nullptr ? static_cast<double>(*rel_tol) : ZK_RELATIVE_FLOOR;
      auto eq = [a, r](double x, double y) { return is_equal(x, y, a, r); };
      return zk_idsmap_search::real_search(at, this->m_nSize, static_cast<double>(key), hint, first, last, ascending,
                                           thread_position(), eq);
    } else {
      (void)abs_tol;
      (void)rel_tol;
      int& cache = is_running_parallel != 0 ? thread_position() : search_position;
      return zk_idsmap_search::ordered_search(
          at, this->m_nSize, static_cast<const TYPE&>(key), hint, first, last, ascending, cache,
          [](const TYPE& x, const TYPE& y) { return zk_array_detail::elem_equal(x, y); },
          [](const TYPE& x, const TYPE& y) { return zk_array_detail::elem_less(x, y); },
          [](const TYPE& x, const TYPE& y) { return zk_array_detail::elem_greater(x, y); });
    }
  }
};
