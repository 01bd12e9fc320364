// ZKData_IP_COORDS: coordinates of the integration points of the active elements,
// computed by the element type for all points of an element at once and kept with the
// element until the model time or iteration count changes.
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKTLSPointer.h"

// Finds the element integration point named by group, element and point ids and returns the
// address of its coordinates. access_data checks the ids from the group down, then looks at the
// matrix cached in the element's data list, one column per point. A missing or outdated matrix is
// recalculated through the element type and stamped with the model time and iteration. item_ptr
// then steps along the column that access_data returned, so it depends on that call having
// succeeded.
ZK_IMPLEMENT_OBJECT(ZKData_IP_COORDS, ZKElemIntPointDataAttr, 1)

ZKData_IP_COORDS::ZKData_IP_COORDS()
    : ZKElemIntPointDataAttr("IP_COORDINATES", static_cast<Identification>(2), NO_POST_PROCESSING, 0, 2) {}

ZKData_IP_COORDS& ZKData_IP_COORDS::operator=(const ZKData_IP_COORDS& src) {
  ZKElemIntPointDataAttr::operator=(src);
  return *this;
}

void ZKData_IP_COORDS::Serialize(CArchive& ar) { ZKElemIntPointDataAttr::Serialize(ar); }

CString ZKData_IP_COORDS::description() const { return CString("Element integration point coordinates"); }

CString ZKData_IP_COORDS::item_label(int item) const {
  CString text;
  text.Format("Coord.(%i)", item);
  return text;
}

CString ZKData_IP_COORDS::item_units(int) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString("m");
}

void* ZKData_IP_COORDS::item_ptr(int item) const {
  if (data_ptr == nullptr) return nullptr;
  // Items count from 1 and lie next to each other in the point's column. The item is not checked
  // here; access_data only guarantees number_of_items() rows.
  return reinterpret_cast<double*>(data_ptr) + (item - 1);
}

int ZKData_IP_COORDS::number_of_items() const {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->get_dimension() : 0;
}

void ZKData_IP_COORDS::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  // The address of the runtime class serves as the key, so it identifies the class only within the
  // running process.
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(static_cast<int64_t>(number_of_items()));
  keys.extra_key = extra;
}

int ZKData_IP_COORDS::allocate_output_data(int delta, int set) {
  const int count = ZKElemIntPointDataAttr::allocate_output_data(delta, set);
  // A nonzero result of the base class is passed on with the caches untouched; only on zero are
  // the matrices and stamps dropped from the elements.
  if (count != 0) return count;
  if (ZKFEModel* model = FE_Model_Ptr.get()) ZKResultDataCache::remove_cache_from_elements(*model, ZK_IP_COORDS_CACHE);
  return 0;
}

void ZKData_IP_COORDS::clear_data_stamps_for_cached_data() {
  ZKElemIntPointDataAttr::clear_data_stamps_for_cached_data();
  // The cache is named apart from the label, so its stamps go here.
  if (ZKFEModel* model = FE_Model_Ptr.get()) ZKResultDataCache::remove_stamp_from_elements(*model, ZK_IP_COORDS_CACHE);
}

ZKObject* ZKData_IP_COORDS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  // depth tells which id was being examined when the search ended: 1 group, 2 element, 3 point. An
  // id out of range gives ZK_NO_LOCATION, while an existing but inactive group or element gives
  // ZK_NO_DATA.
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (model == nullptr || g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  const double time = model->current_time;
  status = ZK_NO_DATA;
  if (static_cast<int>(group.group_id) < 1 || group.is_active_elem_group(time, 0) == 0) return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKElement& element = group.elements(e);
  if (static_cast<int>(element.element_id) < 1 || element.is_active_element(time, group.construction_time, 0) == 0)
    return nullptr;
  depth = 3;
  ZKElementType* type = group.get_element_type(model);
  // Without an element type there are zero points and every p is refused, so type is not null
  // further down.
  const int points = type != nullptr ? type->get_total_number_of_integ_points(&group, &element) : 0;
  const int p = ids.GetSize() >= 3 ? ids(3) : 0;
  if (p < 1 || p > points) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  status = ZK_DATA_FOUND;
  // While the database is being created the location is reported as found, but nothing is
  // calculated.
  if (database_in_creation != 0) return nullptr;

  ZKNamedObjectList& list = element.data_list();
  const int iteration = model->current_iteration;
  // Asked before the matrix is fetched; this call also creates the stamp if it is missing.
  const int stale = ZKResultDataCache::needs_update(list, ZK_IP_COORDS_CACHE, time, iteration);
  int created = 0;
  ZKResultDataCache::find_or_create<RMO>(list, ZK_IP_COORDS_CACHE, created);
  if (created != 0 || stale != 0) {
    ZKElementGroup::set_ZKElementGroup();
    ZKGlobalMatrix::set_up_element_dofs_mapping(g, e, nullptr);
    type->set_finite_element(&group, REQUEST_IP_COORDS, 0);
    type->calculate_element(&group, &element, nullptr, REQUEST_IP_COORDS);
    // Stamped only after the calculation, which covers the whole element: its other points at the
    // same time and iteration are then read from the cache.
    ZKResultDataCache::set_stamp(list, ZK_IP_COORDS_CACHE, time, iteration);
  }
  // The element type may have replaced the cache; a type that stored too little gives no data.
  RMO* coords = ZKResultDataCache::find_or_create<RMO>(list, ZK_IP_COORDS_CACHE, created);
  // Element types that keep the coordinates among their own named objects leave them there.
  if (coords->columns() < p) {
    const int own = element.internal_data_list().FindNoteF(ZK_IP_COORDS_CACHE);
    if (const auto* kept = own >= 1 ? dynamic_cast<const RMO*>(static_cast<ZKObject*>(element.internal_data_list()(own)))
                                    : nullptr)
      static_cast<RM&>(*coords) = static_cast<const RM&>(*kept);
  }
  if (coords->columns() < p || coords->rows() < number_of_items()) {
    // Without removing the stamp the short matrix would pass for current; now the next access
    // calculates again.
    ZKResultDataCache::remove(list, ZKResultDataCache::stamp_name(ZK_IP_COORDS_CACHE));
    status = ZK_NO_DATA;
    return nullptr;
  }
  return reinterpret_cast<ZKObject*>(&(*coords)(1, p));
}
