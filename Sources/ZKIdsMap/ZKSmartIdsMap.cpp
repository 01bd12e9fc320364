// The smart-ids map: attaching and detaching smart ids, renumbering them when cells move,
// generated reference ids and the archive.
#include "ZKIdsMap/ZKSmartIdsMap.h"

#include "ZKUtils/ZKException.h"

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::zero_refs_allowed = 0;

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::allocate_id_ptr(TYPE ref_id, int* id_ptr, int hint, int use_lock) {
  ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
  cell_type key(ref_id);
  const int k = base_map::allocate_id(key, hint, 0, 0, 1, use_lock);
  if (k == 0) throw_zk(ZKException, 303, "0");
  (*this)(k > 0 ? k : -k).allocate_id_ptr(id_ptr, -1);
  // A new cell moves every smart id behind it one position on.
  if (k > 0) update_smart_ids(k + 1, 1, use_lock);
  return k;
}

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::allocate_id_ptr_from_cell(int id, int* id_ptr, int use_lock) {
  ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
  if (id <= 0) throw_zk(ZKException, 303, "0");
  if (id > this->GetSize()) throw_zk(ZKException, 303, "id <= GetSize()");
  (*this)(id).allocate_id_ptr(id_ptr, -1);
  return -id;
}

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::append_id_ptr(TYPE ref_id, int* id_ptr, int use_lock) {
  ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
  const int n = this->GetSize();
  // The search takes a map whose last cell lies below its first for a descending one.
  if (n > 0 && !((*this)(n).ref_id < ref_id)) return 0;
  if (n > 1 && !((*this)(1).ref_id < (*this)(n).ref_id)) return 0;
  cell_type& cell = this->GetAtGrowF(n + 1);
  cell.ref_id = ref_id;
  cell.allocate_id_ptr(id_ptr, -1);
  return n + 1;
}

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::get_id(TYPE ref_id, int hint, int use_lock) {
  const cell_type key(ref_id);
  return base_map::get_id(key, hint, 0, 0, 1, use_lock);
}

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::get_id_ptr(TYPE ref_id, int* id_ptr, int hint, int use_lock) {
  ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
  const int k = get_id(ref_id, hint, use_lock);
  if (k == 0) throw_zk(ZKException, 303, "0");
  if (k < 0) return k;
  return (*this)(k).get_id_ptr(id_ptr, -1) > 0 ? k : -k;
}

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::remove_id_ptr(TYPE ref_id, int* id_ptr, int hint, int use_lock) {
  ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
  const int k = get_id(ref_id, hint, use_lock);
  return k > 0 ? remove_id_ptr_from_cell(k, id_ptr, use_lock) : k;
}

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::remove_id_ptr_from_cell(int id, int* id_ptr, int use_lock) {
  ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
  if (id <= 0 || this->GetSize() == 0) return id;
  if (id > this->GetSize()) throw_zk(ZKException, 303, "id <= GetSize()");
  cell_type& cell = (*this)(id);
  const bool was_registered = cell.remove_id_ptr(id_ptr, -1) > 0;
  if (was_registered && cell.number_of_id_ptrs() == 0 && zero_refs_allowed == 0) {
    // The cells behind it move one position down with their smart ids.
    this->RemoveAtC(id - 1, 1);
    update_smart_ids(id, -1, use_lock);
    return id;
  }
  return -id;
}

template <class TYPE, class ARG_TYPE>
void SIdM<TYPE, ARG_TYPE>::update_smart_ids(int first_id, int delta, int use_lock) {
  ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
  if (first_id < 1) first_id = 1;
  for (int i = first_id; i <= this->GetSize(); ++i) (*this)(i).update_ids(delta);
}

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::generate_next_ref_id(int restart, int use_lock) {
  ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
  if (restart != 0) this->ref_id_counter = 1000000;
  ++this->ref_id_counter;
  const int n = this->GetSize();
  if (n > 0 && (*this)(n).ref_id >= this->ref_id_counter) {
    this->ref_id_counter = (*this)(n).ref_id + 1;
    zk_idsmap_detail::warn_ref_id_counter_reset(this->ref_id_counter);
  }
  return this->ref_id_counter;
}

template <class TYPE, class ARG_TYPE>
int SIdM<TYPE, ARG_TYPE>::get_id_for_min_gener_ref_id(int use_lock) {
  ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
  int expected = this->ref_id_counter;
  int i = this->GetSize();
  while (i >= 1 && (*this)(i).ref_id == expected) {
    --i;
    --expected;
  }
  return i + 1;
}

// Loading reads the cells itself: each cell holds its 32-bit reference id, so a stored
// count that the rest of the archive cannot hold is refused before the map is sized to
// it. Then the counter and, from schema 3 on, the sorting flag, as the base stores them.
template <class TYPE, class ARG_TYPE>
void SIdM<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    base_map::Serialize(ar);
    return;
  }
  this->sorting_asserted = 0;
  ZKObject::Serialize(ar);
  const int n = zk_read_archive_count(ar, sizeof(int32_t), "Sources/ZKIdsMap/ZKSmartIdsMap", __LINE__);
  this->SetSize(n, -1);
  for (int i = 0; i < n; ++i) (*this)[i].Serialize(ar);
  const int archive_version_id = ZKObject::get_archive_version_id(base_map::GetThisClass());
  if (archive_version_id <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> this->ref_id_counter;
  if (archive_version_id >= 3) {
    int32_t sorted = 0;
    ar >> sorted;
  }
  this->sorting_asserted = 1;
}

template class SIdM<int, int>;

int zk_smart_ids_map_size(const SIdM<int, int>* map) { return map->GetSize(); }
