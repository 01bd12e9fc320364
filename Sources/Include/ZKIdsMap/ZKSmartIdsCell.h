// SIdC<int,int>: one cell of a smart-ids map.
//
// The cell holds a reference id (its key) and the registry of the smart ids attached to
// it: the addresses of the integers in which they keep their internal ids, so that the
// map can renumber them in place when cells move. Copies of a cell share one registry
// (ZKSmartIdsRegistry.h).
#pragma once

#include <cstdint>

#include "ZKIdsMap/ZKSmartIdsRegistry.h"
#include "ZKUtils/ZKObject.h"

template <class TYPE, class ARG_TYPE>
class SIdC : public ZKObject {
  ZK_DECLARE_TEMPLATE_OBJECT(SIdC, ZKObject)

 public:

  TYPE ref_id = 0;
  // Registry of the attached smart ids' internal ids, ordered by address.
  SIdRegistry id_ptrs;

  SIdC() = default;
  explicit SIdC(TYPE ref) : ref_id(ref) {}
  SIdC(const SIdC& src) : ZKObject(src), ref_id(src.ref_id), id_ptrs(src.id_ptrs) {}
  ~SIdC() override = default;
  SIdC& operator=(const SIdC& src) {
    ZKObject::operator=(src);
    ref_id = src.ref_id;
    id_ptrs = src.id_ptrs;
    return *this;
  }

  bool operator==(const SIdC& o) const { return ref_id == o.ref_id; }
  bool operator!=(const SIdC& o) const { return ref_id != o.ref_id; }
  bool operator<(const SIdC& o) const { return ref_id < o.ref_id; }
  bool operator>(const SIdC& o) const { return ref_id > o.ref_id; }

  // The slot after those of ZKObject.
  virtual operator int() const { return static_cast<int>(ref_id); }
  TYPE get_ref_id() const { return ref_id; }

  // Registry operations; the second argument is not used (callers pass -1).
  // 1 when the address was added, -1 when it was registered already.
  int allocate_id_ptr(int* id_ptr, int /*unused*/) { return id_ptrs.insert(id_ptr) ? 1 : -1; }
  // 1 when the address is registered, else -1.
  int get_id_ptr(int* id_ptr, int /*unused*/) const { return id_ptrs.contains(id_ptr) ? 1 : -1; }
  // 1 when the address was registered (and is no more), else -1.
  int remove_id_ptr(int* id_ptr, int /*unused*/) { return id_ptrs.erase(id_ptr) ? 1 : -1; }
  int number_of_id_ptrs() const { return id_ptrs.size(); }
  // Moves every registered internal id by delta away from zero: a negative (not
  // available) id keeps its sign while its magnitude follows the cell.
  void update_ids(int delta) {
    id_ptrs.for_each([delta](int* p) { *p = *p >= 1 ? *p + delta : *p - delta; });
  }

  // The reference id only; the registry is not archived (smart ids register again).
  void Serialize(CArchive& ar) override {
    ZKObject::Serialize(ar);
    if (ar.IsStoring()) {
      ar << static_cast<int32_t>(ref_id);
    } else {
      int32_t r = 0;
      ar >> r;
      ref_id = r;
    }
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (SIdC<TYPE, ARG_TYPE>), SIdC, ZKObject, 1,
                             "ZKSmartIdsCell<TYPE, ARG_TYPE>::classZKSmartIdsCell")

// A cell takes at least its 32-bit reference id.
template <class TYPE, class ARG_TYPE>
constexpr unsigned long long zk_archive_least_bytes(const SIdC<TYPE, ARG_TYPE>*) {
  return 4;
}
