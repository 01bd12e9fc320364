// ZKDataAttr: positioning on a location, the current record, the items of the current
// data object and the global items of the database.
#include <cstring>

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKUtils/ZKException.h"

namespace {

enum DataKind : uint32_t { KIND_NONE = 0, KIND_DATA = 1, KIND_INT_ARRAY = 5, KIND_REAL_ARRAY = 6 };

}  // namespace

uint32_t ZKDataAttr::current_data_kind() const {
  ZKDataAttr& self = const_cast<ZKDataAttr&>(*this);
  if (data_kind_object != data_ptr || (data_ptr != nullptr && data_kind == KIND_NONE)) {
    self.data_kind_object = data_ptr;
    if (dynamic_cast<ZKData*>(data_ptr) != nullptr)
      self.data_kind = KIND_DATA;
    else if (dynamic_cast<AB_UM<int, int>*>(data_ptr) != nullptr)
      self.data_kind = KIND_INT_ARRAY;
    else if (dynamic_cast<AB_UM<double, double>*>(data_ptr) != nullptr)
      self.data_kind = KIND_REAL_ARRAY;
    else
      self.data_kind = KIND_NONE;
  }
  return data_ptr != nullptr ? data_kind : KIND_NONE;
}

CString ZKDataAttr::description() const {
  if (current_data_kind() == KIND_DATA) return static_cast<const ZKData*>(data_ptr)->description();
  return CString();
}

int ZKDataAttr::type_of_items() const {
  switch (current_data_kind()) {
    case KIND_DATA:
      return static_cast<const ZKData*>(data_ptr)->type_of_items();
    case KIND_INT_ARRAY:
      return ZK_ITEM_INT_3;
    case KIND_REAL_ARRAY:
      return ZK_ITEM_REAL;
    default:
      return 0;
  }
}

CString ZKDataAttr::item_label(int item) const {
  if (current_data_kind() == KIND_DATA) return static_cast<const ZKData*>(data_ptr)->item_label(item);
  return CString();
}

int ZKDataAttr::item_type(int item) const {
  if (current_data_kind() == KIND_DATA) return static_cast<const ZKData*>(data_ptr)->item_type(item);
  return type_of_items();
}

CString ZKDataAttr::item_units(int item) const {
  if (current_data_kind() == KIND_DATA) return static_cast<const ZKData*>(data_ptr)->item_units(item);
  return CString();
}

void* ZKDataAttr::item_ptr(int item) const {
  switch (current_data_kind()) {
    case KIND_DATA:
      return static_cast<const ZKData*>(data_ptr)->item_ptr(item);
    case KIND_INT_ARRAY: {
      AB_UM<int, int>* a = static_cast<AB_UM<int, int>*>(data_ptr);
      return item >= 1 && item <= a->GetSize() ? &(*a)(item) : nullptr;
    }
    case KIND_REAL_ARRAY: {
      AB_UM<double, double>* a = static_cast<AB_UM<double, double>*>(data_ptr);
      return item >= 1 && item <= a->GetSize() ? &(*a)(item) : nullptr;
    }
    default:
      return nullptr;
  }
}

int ZKDataAttr::number_of_items() const {
  switch (current_data_kind()) {
    case KIND_DATA:
      return static_cast<const ZKData*>(data_ptr)->number_of_items();
    case KIND_INT_ARRAY:
      return static_cast<const AB_UM<int, int>*>(static_cast<const ZKObject*>(data_ptr))->GetSize();
    case KIND_REAL_ARRAY:
      return static_cast<const AB_UM<double, double>*>(static_cast<const ZKObject*>(data_ptr))->GetSize();
    default:
      return 0;
  }
}

void ZKDataAttr::set_unchanged_location_id(AB_UM<int, int>* ids) {
  unchanged_location_components = 0;
  if (ids == nullptr) return;
  const int n = ids->GetSize() < location_id.GetSize() ? ids->GetSize() : location_id.GetSize();
  for (int i = 1; i <= n && i <= 32; ++i)
    if ((*ids)(i) == location_id(i)) unchanged_location_components |= 1u << (i - 1);
}

unsigned int ZKDataAttr::set_location(AB_UM<int, int>& ids, unsigned int& depth) {
  set_unchanged_location_id(&ids);
  unsigned int status = ZK_NO_LOCATION;
  ZKObject* found = access_data(ids, status, depth);
  update_current_data_attr_record(status, ids);
  if (status == ZK_DATA_FOUND) {
    previous_data_ptr = data_ptr;
    location_id = ids;
  }
  data_ptr = found;
  return status;
}

unsigned int ZKDataAttr::soft_set_location(AB_UM<int, int>& ids, unsigned int& depth) {
  unsigned int status = ZK_NO_LOCATION;
  ZKObject* found = access_data(ids, status, depth);
  if (status == ZK_DATA_FOUND) {
    previous_data_ptr = data_ptr;
    location_id = ids;
  }
  data_ptr = found;
  return status;
}

unsigned int ZKDataAttr::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  unsigned int status = ZK_NO_LOCATION;
  access_data(ids, status, depth);
  return status;
}

int ZKDataAttr::allocate_output_data(int, int) { return static_cast<int>(++output_data_allocation_count); }

int ZKDataAttr::new_items_mapping_needed(AB_UM<int, int>& ids) {
  if (current_record == nullptr) return 1;
  if (ids.GetSize() != location_id.GetSize()) return 1;
  for (int i = 1; i <= ids.GetSize(); ++i)
    if (ids(i) != location_id(i)) return 1;
  return 0;
}

void ZKDataAttr::update_current_data_attr_record(unsigned int status, AB_UM<int, int>& ids) {
  if (status != ZK_DATA_FOUND || new_items_mapping_needed(ids) == 0) return;
  const int r = ZKDataAttrRecord::find_record_id(this, ids);
  current_record = (r >= 1 && r <= records.GetSize()) ? &records(r) : nullptr;
}

CString ZKDataAttr::global_item_label(int item) const {
  if (item < 1 || item > global_values.item_labels.GetSize()) return CString();
  return global_values.item_labels(item);
}

int ZKDataAttr::global_item_type(int item) const {
  if (global_values.type_of_items != ZK_ITEMS_MIXED) return global_values.type_of_items;
  if (item < 1 || item > global_values.item_types.GetSize()) return 0;
  return global_values.item_types(item);
}

CString ZKDataAttr::global_item_units(int item) const {
  if (item < 1 || item > global_values.item_units.GetSize()) return CString();
  return global_values.item_units(item);
}

void* ZKDataAttr::global_item_ptr(int item) const {
  if (current_record == nullptr || item < 1 || item > current_record->items_map.GetSize()) return nullptr;
  const int local = current_record->items_map(item);
  return local > 0 ? item_ptr(local) : nullptr;
}

void ZKDataAttr::map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values, ZKDataAttrValues& values) {
  if (&parent_values != &values) values = parent_values;
}

int ZKDataAttr::map_location_id_from_child(const ZKDataAttr*, unsigned int&) { return 0; }

int ZKDataAttr::create_data_attr_database() { return 0; }

int ZKDataAttr::is_created_data_attr_database() const {
  ZKFEModel* model = FE_Model_Ptr.get();
  ZKFEModelAccess& access = zk_fe_model_access();
  if (model == nullptr || access.data_stamps == nullptr) return 0;
  int s1 = 0, s2 = 0;
  access.data_stamps(model, s1, s2);
  return database_stamps[0] == s1 && database_stamps[1] == s2 ? 1 : 0;
}

void ZKDataAttr::clear_data_stamps_for_cached_data() { database_stamps[0] = database_stamps[1] = -1; }

void ZKDataAttr::sign_in_data_attr_at_location(AB_UM<int, int>& ids, int mode) {
  signed_in_location = ids;
  if (mode == 3 || merge_continuous_domains_strategy == ZKDataAttrRecord::OPTIMIZE_IM_SPEED) return;
  ZKDataAttrRecord::add_continuous_domain(signed_in_domains, ids, signed_in_stamps[0], signed_in_stamps[1]);
}
