// What the result data items (ZKData_<NAME>) share: values computed on demand at a
// location are kept in the location's list of named objects under a cache name, beside
// a stamp object (cache name + "TSTAMP": a real array of the model time and iteration
// count at which they were computed). The values are computed again when either
// differs, and the caches are freed when the item's output usage count falls to 0.
//
// ZKData_IP_COORDS, the coordinates of element integration points, follows the pattern:
// one element computation (request 64) fills the coordinates of all points of an
// element, which then serve every point and every request until the model time or
// iteration count changes.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;

// A location's list of named objects (elements' and nodes' attached objects).
typedef AOp_UM<Op_UM<ZKObject*>> ZKNamedObjectList;

inline constexpr const char* ZK_CACHE_STAMP_SUFFIX = "TSTAMP";
// Tolerances of the comparison of a stamp's time with the model time.
inline constexpr double ZK_CACHE_TIME_ABS_TOL = 2.2250738585072014e-303;
inline constexpr double ZK_CACHE_TIME_REL_TOL = 2.220446049250313e-13;

// The caches of one item in the lists of its locations.
class ZKResultDataCache {
 public:
  // The stamp of cache `name` (created as (-1, 0) when missing); 1 when the values are
  // to be computed at (time, iteration): a new stamp, another time or another iteration.
  static int needs_update(ZKNamedObjectList& list, const char* name, double time, int iteration);
  // Marks the cache as computed at (time, iteration).
  static void set_stamp(ZKNamedObjectList& list, const char* name, double time, int iteration);
  // The cache object of class T under `name`; created (created = 1) when missing or when
  // the name holds an object of another class.
  template <class T>
  static T* find_or_create(ZKNamedObjectList& list, const char* name, int& created);
  // Removes the object of that name (nothing when there is none).
  static void remove(ZKNamedObjectList& list, const char* name);
  // Removes the cache and its stamp.
  static void remove_cache(ZKNamedObjectList& list, const char* name);
  // The same over the first list of every element of every group of the model.
  static void remove_cache_from_elements(ZKFEModel& model, const char* name);
  static void remove_stamp_from_elements(ZKFEModel& model, const char* name);

  static CString stamp_name(const char* name);
};

template <class T>
T* ZKResultDataCache::find_or_create(ZKNamedObjectList& list, const char* name, int& created) {
  created = 0;
  const int i = list.FindNoteF(name);
  if (i >= 1) {
    T* found = dynamic_cast<T*>(static_cast<ZKObject*>(list(i)));
    if (found != nullptr) return found;
    T* fresh = new T;
    list(i) = fresh;  // an object of another class under our name is replaced
    created = 1;
    return fresh;
  }
  T* fresh = new T;
  Op_UM<ZKObject*>& slot = list.GetAtAdd();
  slot = fresh;
  slot.data_note(name);
  created = 1;
  return fresh;
}

// Cache names of ZKData_IP_COORDS.
inline constexpr const char* ZK_IP_COORDS_CACHE = "IP_COORDS";

// Coordinates of element integration points, at (group, element, integration point).
class ZKData_IP_COORDS : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKData_IP_COORDS, ZKElemIntPointDataAttr)

 public:
  // Request of the element computation that stores the coordinates in the cache.
  static constexpr unsigned REQUEST_IP_COORDS = 64;

  ZKData_IP_COORDS();  // "IP_COORDINATES", identification 2, format 2
  ZKData_IP_COORDS(const ZKData_IP_COORDS& src) = default;
  ~ZKData_IP_COORDS() override = default;
  ZKData_IP_COORDS& operator=(const ZKData_IP_COORDS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;

  int allocate_output_data(int delta, int set) override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  // The database and also the coordinate stamps of every element.
  void clear_data_stamps_for_cached_data() override;
  // The data pointer designates the reals of one column of the cache.
  int data_ptr_is_plain_storage() const override { return 1; }
};

// The registration idiom of the result items: id (the hint, -1 at first) becomes the
// data id of the item registered under (label, location), or of a new ITEM registered
// now together with the items derived from it.
template <class ITEM>
int zk_register_result_item(ZKOutputRegister& output_register, const char* label, const char* location, int& id) {
  id = output_register.find_data_attr(label, location, id, 0);
  if (id < 0) output_register.register_data(new ITEM, id, nullptr, nullptr, 1);
  return id;
}
