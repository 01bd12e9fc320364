// ZKSmartIdBase<TYPE, ARG_TYPE>: the interface of every smart id.
//
// A smart id names its target by the target's reference id (the user's id) and holds
// its internal id: the 1-based position of the target's cell in a smart-ids map, which
// is also the target's position in its container (negative while the target is marked
// not available, 0 while not attached). The base holds no data; a smart id class
// overrides every operation below, whose default bodies are assertion errors.
#pragma once

#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

template <class TYPE, class ARG_TYPE>
class SIdM;

template <class TYPE, class ARG_TYPE>
class ZKSmartIdBase : public ZKObject {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKSmartIdBase, ZKObject)

 public:
  ZKSmartIdBase() = default;
  ZKSmartIdBase(const ZKSmartIdBase& src) : ZKObject(src) {}
  ~ZKSmartIdBase() override = default;

  // Slots after those of ZKObject, in this order.
  // The base assigns its ZKObject part only.
  virtual ZKSmartIdBase& operator=(const ZKSmartIdBase& src) {
    ZKObject::operator=(src);
    return *this;
  }
  // The held internal id.
  virtual operator TYPE() const { throw_zk(ZKException, 303, "0"); }
  // Attach to the cell of ref_id, creating the cell for a new reference id.
  virtual void set_ref_id(const TYPE& /*ref_id*/, int /*hint*/) { throw_zk(ZKException, 303, "0"); }
  virtual void data_available() { throw_zk(ZKException, 303, "0"); }
  virtual void data_not_available() { throw_zk(ZKException, 303, "0"); }
  // Reference id of the attached cell; 0 while the held id is not positive.
  virtual TYPE get_ref_id() const { throw_zk(ZKException, 303, "0"); }
  // Reference id of the cell at that position of the map.
  virtual TYPE get_ref_id(int /*id*/) const { throw_zk(ZKException, 303, "0"); }
  // Non-zero when the cell also names other smart ids besides this one.
  virtual int is_referenced() { throw_zk(ZKException, 303, "0"); }
  // Attach by positions on two levels (a member of a member).
  virtual void attach_id(int /*id*/, int /*id2*/) { throw_zk(ZKException, 303, "0"); }
  // Attach to the existing cell at that position; 0 detaches.
  virtual void attach_id(int /*id*/) { throw_zk(ZKException, 303, "0"); }
  // Position of the cell of ref_id when this smart id is registered there, else negative.
  virtual int get_id_ptr(TYPE /*ref_id*/, int /*hint*/) { throw_zk(ZKException, 303, "0"); }
  // Position of the cell of ref_id, or minus its insertion position.
  virtual int get_id(TYPE /*ref_id*/, int /*hint*/) { throw_zk(ZKException, 303, "0"); }
  virtual SIdM<int, int>* smart_ids_map_ptr() const { return nullptr; }
  virtual ZKObject* data_heap_ptr() const { return nullptr; }

  // Attach to the cell of ref_id or, when there is none, to the nearest cell below it
  // (the first cell when all lie above; 9999999 without a map).
  void set_nearest_ref_id(const int& ref_id, int hint);
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (ZKSmartIdBase<TYPE, ARG_TYPE>), ZKSmartIdBase,
                             ZKObject, 1, "ZKSmartIdBase<TYPE, ARG_TYPE>::classZKSmartIdBase")

// Every kind of smart id takes at least its 32-bit value.
template <class TYPE, class ARG_TYPE>
constexpr unsigned long long zk_archive_least_bytes(const ZKSmartIdBase<TYPE, ARG_TYPE>*) {
  return 4;
}

// Number of cells of a map (the map's class is not complete here).
int zk_smart_ids_map_size(const SIdM<int, int>* map);

template <class TYPE, class ARG_TYPE>
void ZKSmartIdBase<TYPE, ARG_TYPE>::set_nearest_ref_id(const int& ref_id, int hint) {
  const int p = get_id(ref_id, hint);
  if (p > 0) {
    attach_id(p);
    return;
  }
  int q = -p - 1;  // the last cell whose reference id is smaller
  if (q < 1) q = 1;
  const SIdM<int, int>* map = smart_ids_map_ptr();
  if (map == nullptr) {
    attach_id(9999999);
    return;
  }
  const int n = zk_smart_ids_map_size(map);
  attach_id(q < n ? q : n);
}
