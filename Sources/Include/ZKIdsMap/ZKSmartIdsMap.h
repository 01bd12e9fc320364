// SIdM<int,int>: the smart-ids map of one data heap.
//
// One cell per reference id in use, ascending, at the same positions as the objects in
// the data heap. Every cell knows the internal ids of the smart ids attached to it; when
// a cell is inserted or removed, the map rewrites the internal id of every smart id
// attached to a cell behind it, so smart ids reach their targets by position and stay
// valid through any insertions and removals. The map never writes the calling smart
// id's own internal id: the caller stores the magnitude of the result into it.
//
// Results: a positive allocate_id_ptr result k means a new cell at k (the owner inserts
// a new object there); a positive remove_id_ptr(_from_cell) result means the cell was
// removed (the owner removes the object at that position).
#pragma once

#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKIdsMap/ZKSmartIdsCell.h"

template <class TYPE, class ARG_TYPE>
class SIdM : public ZKIdsObjectMapUM<SIdC<TYPE, ARG_TYPE>, SIdC<TYPE, ARG_TYPE>&> {
  typedef ZKIdsObjectMapUM<SIdC<TYPE, ARG_TYPE>, SIdC<TYPE, ARG_TYPE>&> base_map;
  ZK_DECLARE_TEMPLATE_OBJECT(SIdM, base_map)

 public:
  typedef SIdC<TYPE, ARG_TYPE> cell_type;

  // Tells the smart ids bound to this map to archive reference ids instead of internal
  // ids. Not archived, not copied, not assigned.
  int32_t ref_id_serialization = 0;

  SIdM() = default;
  SIdM(const SIdM& src) : base_map(src) {}
  ~SIdM() override = default;
  SIdM& operator=(const SIdM& src) {
    base_map::operator=(src);
    return *this;
  }

  // The object map's searches by cell stay available beside the searches by reference id.
  using base_map::get_id;

  int allocate_id_ptr(TYPE ref_id, int* id_ptr, int hint = -1, int use_lock = 1);
  int allocate_id_ptr_from_cell(int id, int* id_ptr, int use_lock = 1);
  // A fill in ascending order: a reference id above every one in the map gets its cell at
  // the end with id_ptr registered, without a search and with no smart id behind to move.
  // The new position, or 0 (nothing changed) when ref_id does not ascend: the caller takes
  // allocate_id_ptr then.
  int append_id_ptr(TYPE ref_id, int* id_ptr, int use_lock = 1);
  // id_ptr registered in the cell at position hint when that cell holds ref_id (what
  // allocate_id_ptr does for a cell it finds): hint, or 0 (nothing changed) when another
  // reference id stands there or there is no such position.
  int register_at(TYPE ref_id, int* id_ptr, int hint, int use_lock = 1) {
    ZKOpenMPCritSection<ZKOpenMPNestLock> guard(map_lock(use_lock));
    if (hint < 1 || hint > this->GetSize() || (*this)(hint).ref_id != ref_id) return 0;
    (*this)(hint).allocate_id_ptr(id_ptr, -1);
    return hint;
  }
  int get_id(TYPE ref_id, int hint = -1, int use_lock = 1);
  int get_id_ptr(TYPE ref_id, int* id_ptr, int hint = -1, int use_lock = 1);
  // The reference id of the cell at that position (1..size, not validated).
  TYPE get_ref_id(int id, int use_lock = 1) { return base_map::get_ref_id(id, use_lock).ref_id; }
  int remove_id_ptr(TYPE ref_id, int* id_ptr, int hint = -1, int use_lock = 1);
  int remove_id_ptr_from_cell(int id, int* id_ptr, int use_lock = 1);
  void update_smart_ids(int first_id, int delta, int use_lock = 1);
  // A fresh reference id above every reference id in the map (warning 705 when the
  // counter had to be moved past them).
  int generate_next_ref_id(int restart = 0, int use_lock = 1);
  // Position of the first cell of the run of generated reference ids at the top.
  int get_id_for_min_gener_ref_id(int use_lock = 1);

  int serialize_ref_id(int value) {
    const int old = ref_id_serialization;
    ref_id_serialization = value;
    return old;
  }
  int serialize_ref_id() const { return ref_id_serialization; }

  // While the switch is 1 a cell whose registry becomes empty stays in its map.
  static void enable_zero_refs_in_ZKSmartIdCell() { zero_refs_allowed = 1; }
  static void disable_zero_refs_in_ZKSmartIdCell() { zero_refs_allowed = 0; }
  static int is_allowed_zero_refs_in_ZKSmartIdCell() { return zero_refs_allowed; }

  // The cells and the counter; the registries are not stored (smart ids register again).
  void Serialize(CArchive& ar) override;

 private:
  static int zero_refs_allowed;
  ZKOpenMPNestLock* map_lock(int use_lock) { return this->lock_for(use_lock); }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (SIdM<TYPE, ARG_TYPE>), SIdM,
                             (ZKIdsObjectMapUM<SIdC<TYPE, ARG_TYPE>, SIdC<TYPE, ARG_TYPE>&>), 1,
                             "ZKSmartIdsMap<TYPE, ARG_TYPE>::classZKSmartIdsMap")

// The one instance lives in the utility library.
extern template class SIdM<int, int>;
