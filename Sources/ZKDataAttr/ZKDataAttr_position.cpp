// ZKDataAttr: positioning on a location, the current record, the items of the current
// data object and the global items of the database.
#include <algorithm>
#include <cstring>

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"

namespace {

// Kinds of the object a data pointer designates, as the default item accessors see it.
enum DataKind : uint32_t {
  KIND_NONE = 0,
  KIND_DATA = 1,
  KIND_MATRIX_OBJECT = 2,
  KIND_COLUMN_OBJECT = 3,
  KIND_ROW_OBJECT = 4,
  KIND_INT_ARRAY = 5,
  KIND_REAL_ARRAY = 6,
  KIND_DENSE_MATRIX = 7
};

// Entry i (1-based, storage order) of a dense matrix of n entries, or null.
void* dense_entry(const RM* m, int n, int i) {
  if (m == nullptr || i < 1 || i > n) return nullptr;
  return const_cast<double*>(m->get_data()) + (i - 1);
}

}  // namespace

uint32_t ZKDataAttr::current_data_kind() const {
  if (data_ptr == nullptr) return KIND_NONE;
  if (data_kind_object == data_ptr) return data_kind;
  ZKDataAttr& self = const_cast<ZKDataAttr&>(*this);
  self.data_kind_object = data_ptr;
  self.data_kind = KIND_NONE;
  if (data_ptr_is_plain_storage() != 0) return KIND_NONE;  // not an object: never cast
  if (data_ptr != static_cast<const ZKObject*>(this) && dynamic_cast<ZKData*>(data_ptr) != nullptr)
    self.data_kind = KIND_DATA;
  else if (dynamic_cast<RMO*>(data_ptr) != nullptr)
    self.data_kind = KIND_MATRIX_OBJECT;
  else if (dynamic_cast<RCVO*>(data_ptr) != nullptr)
    self.data_kind = KIND_COLUMN_OBJECT;
  else if (dynamic_cast<RRVO*>(data_ptr) != nullptr)
    self.data_kind = KIND_ROW_OBJECT;
  else if (dynamic_cast<AB_UM<int, int>*>(data_ptr) != nullptr)
    self.data_kind = KIND_INT_ARRAY;
  else if (dynamic_cast<AB_UM<double, double>*>(data_ptr) != nullptr)
    self.data_kind = KIND_REAL_ARRAY;
  else if (dynamic_cast<RM*>(data_ptr) != nullptr)
    self.data_kind = KIND_DENSE_MATRIX;
  return data_kind;
}

CString ZKDataAttr::description() const {
  if (current_data_kind() == KIND_DATA) return static_cast<const ZKData*>(data_ptr)->description();
  return CString("Unknown");
}

int ZKDataAttr::type_of_items() const {
  switch (current_data_kind()) {
    case KIND_DATA:
      return static_cast<const ZKData*>(data_ptr)->type_of_items();
    case KIND_INT_ARRAY:
      return ZK_ITEM_INT_3;
    case KIND_MATRIX_OBJECT:
    case KIND_COLUMN_OBJECT:
    case KIND_ROW_OBJECT:
    case KIND_REAL_ARRAY:
    case KIND_DENSE_MATRIX:
      return ZK_ITEM_REAL;
    default:
      return 0;
  }
}

CString ZKDataAttr::item_label(int item) const {
  if (current_data_kind() == KIND_DATA) return static_cast<const ZKData*>(data_ptr)->item_label(item);
  return CString();
}

void ZKDataAttr::item_labels_in_order(int n, AO_UM<CString, CString&>& labels) const {
  for (int i = 1; i <= n; ++i) labels(i) = item_label(i);
}

int ZKDataAttr::item_type(int item) const {
  if (current_data_kind() == KIND_DATA) return static_cast<const ZKData*>(data_ptr)->item_type(item);
  const int all = type_of_items();
  return all == ZK_ITEMS_MIXED ? 0 : all;
}

CString ZKDataAttr::item_units(int item) const {
  if (current_data_kind() == KIND_DATA) return static_cast<const ZKData*>(data_ptr)->item_units(item);
  return CString("None");
}

void* ZKDataAttr::item_ptr(int item) const {
  const int n = number_of_items();
  if (item < 1 || item > n) return nullptr;
  switch (current_data_kind()) {
    case KIND_DATA:
      return static_cast<const ZKData*>(data_ptr)->item_ptr(item);
    case KIND_MATRIX_OBJECT:
      return dense_entry(static_cast<RMO*>(data_ptr), n, item);
    case KIND_COLUMN_OBJECT:
      return dense_entry(static_cast<RCVO*>(data_ptr), n, item);
    case KIND_ROW_OBJECT:
      return dense_entry(static_cast<RRVO*>(data_ptr), n, item);
    case KIND_DENSE_MATRIX:
      return dense_entry(dynamic_cast<RM*>(data_ptr), n, item);
    case KIND_INT_ARRAY:
      return &(*static_cast<AB_UM<int, int>*>(data_ptr))(item);
    case KIND_REAL_ARRAY:
      return &(*static_cast<AB_UM<double, double>*>(data_ptr))(item);
    default:
      return nullptr;
  }
}

int ZKDataAttr::number_of_items() const {
  switch (current_data_kind()) {
    case KIND_DATA:
      return static_cast<const ZKData*>(data_ptr)->number_of_items();
    case KIND_MATRIX_OBJECT: {
      const RMO* m = static_cast<const RMO*>(data_ptr);
      return m->rows() * m->columns();
    }
    case KIND_COLUMN_OBJECT:
      return static_cast<const RCVO*>(data_ptr)->rows();
    case KIND_ROW_OBJECT:
      return static_cast<const RRVO*>(data_ptr)->columns();
    case KIND_DENSE_MATRIX: {
      const RM* m = dynamic_cast<const RM*>(data_ptr);
      return m != nullptr ? m->rows() * m->columns() : 0;
    }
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
  if (ids == nullptr) {
    location_id.Zero();
    return;
  }
  if (ids->GetSize() != location_id.GetSize()) {
    location_id.SetSize(ids->GetSize(), -1);
    location_id.Zero();
    return;
  }
  // Read through plain pointers: a member store per component would stop the compiler
  // from keeping the mask in a register.
  const int* now = ids->GetData();
  const int* before = location_id.GetData();
  uint32_t unchanged = 0;
  for (int i = 0, n = std::min(ids->GetSize(), 32); i < n; ++i)
    if (now[i] == before[i]) unchanged |= 1u << i;
  unchanged_location_components = unchanged;
}

unsigned int ZKDataAttr::set_location(AB_UM<int, int>& ids, unsigned int& depth) {
  ZKObject* remembered = data_ptr;
  set_unchanged_location_id(&ids);
  unsigned int status = ZK_NO_LOCATION;
  ZKObject* found = access_data(ids, status, depth);
  data_ptr = found;
  // A new positioning classifies its data object again: an object freed since may have
  // left its address to one of another kind.
  data_kind_object = nullptr;
  update_current_data_attr_record(status, ids);
  if (status == ZK_DATA_FOUND) {
    // A walk's locations keep their number of components: the ids are copied in place.
    if (location_id.GetSize() == ids.GetSize())
      std::copy_n(ids.GetData(), ids.GetSize(), location_id.GetData());
    else
      location_id = ids;
    previous_data_ptr = remembered;
  }
  return status;
}

unsigned int ZKDataAttr::soft_set_location(AB_UM<int, int>& ids, unsigned int& depth) {
  const unsigned int status = assess_data(ids, depth);
  update_current_data_attr_record(status, ids);
  if (status == ZK_DATA_FOUND) location_id = ids;
  return status;
}

unsigned int ZKDataAttr::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  unsigned int status = ZK_NO_LOCATION;
  access_data(ids, status, depth);
  return status;
}

namespace {

// The registered attribute with data id `id` in the current model's register, or null.
ZKDataAttr* registered_attribute(int id) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (id < 1 || model == nullptr) return nullptr;
  if (id > zk_model_access::output_register_size(model)) return nullptr;
  return dynamic_cast<ZKDataAttr*>(zk_model_access::output_register_entry(model, id));
}

}  // namespace

int ZKDataAttr::allocate_output_data(int delta, int set) {
  if (parent_data_type() >= 1 && parent_data_id_ptr() != nullptr) {
    ZKDataAttr* parent = registered_attribute(*parent_data_id_ptr());
    if (parent != nullptr && parent != this) parent->allocate_output_data(delta, set);
  }
  // The count lives on the registered attribute, also when a copy is asked.
  ZKDataAttr* registered = registered_attribute(data_id);
  uint32_t& count = (registered != nullptr ? registered : this)->output_data_allocation_count;
  if (set != 0) {
    count = delta > 0 ? 1u : 0u;
    return 1;
  }
  if (delta > 0)
    ++count;
  else if (delta < 0 && count > 0)
    --count;
  return static_cast<int>(count);
}

int ZKDataAttr::new_items_mapping_needed(AB_UM<int, int>& ids) {
  if (current_record == nullptr) return 1;
  if (ids.GetSize() != location_id.GetSize()) return 1;
  return std::equal(ids.GetData(), ids.GetData() + ids.GetSize(), location_id.GetData()) ? 0 : 1;
}

int ZKDataAttr::update_current_data_attr_record(unsigned int status, AB_UM<int, int>& ids) {
  if (status != ZK_DATA_FOUND) {
    current_record = nullptr;
    return 1;
  }
  if (new_items_mapping_needed(ids) == 0) return 0;
  const int r = ZKDataAttrRecord::find_record_id(this, ids);
  current_record = (r >= 1 && r <= records.GetSize()) ? &records(r) : nullptr;
  return 1;
}

CString ZKDataAttr::global_item_label(int item) const { return global_item_label_text(item); }

const CString& ZKDataAttr::global_item_label_text(int item) const {
  static const CString none;
  if (item < 1 || item > global_values.item_labels.GetSize()) return none;
  return global_values.item_labels(item);
}

int ZKDataAttr::global_item_type(int item) const {
  if (global_values.type_of_items != ZK_ITEMS_MIXED) return global_values.type_of_items;
  if (item < 1 || item > global_values.item_types.GetSize()) return 0;
  return global_values.item_types(item);
}

CString ZKDataAttr::global_item_units(int item) const { return global_item_units_text(item); }

const CString& ZKDataAttr::global_item_units_text(int item) const {
  static const CString unknown("Unknown");
  if (item < 1 || item > global_values.item_units.GetSize()) return unknown;
  return global_values.item_units(item);
}

void* ZKDataAttr::global_item_ptr(int item) const {
  if (current_record == nullptr) return item_ptr(item);
  if (item < 1 || item > current_record->items_map.GetSize()) return nullptr;
  const int local = current_record->items_map(item);
  return local > 0 ? item_ptr(local) : nullptr;
}

void ZKDataAttr::map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values, ZKDataAttrValues& values) {
  if (&parent_values != &values) values = parent_values;
}


namespace {

const char* location_name_of(int loc_type) {
  if (loc_type < 1 || loc_type > ZKDataAttr::data_attr_locations.GetSize()) return "";
  const ZKDataAttrLocation* location = ZKDataAttr::data_attr_locations(loc_type);
  return location != nullptr ? location->name.GetString() : "";
}

void remove_named(AOp_UM<Op_UM<ZKObject*>>& list, const char* name) {
  for (int i = list.FindNoteF(name); i >= 1; i = list.FindNoteF(name)) list.RemoveAtF(i, 1);
}

// Removes the named object from every node's or every element's list of attached objects.
void remove_from_locations(const char* location, const char* name) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  if (std::strcmp(location, "NODES") == 0) {
    AO_UM<ZKNode, ZKNode&>* nodes = static_cast<AO_UM<ZKNode, ZKNode&>*>(SId<int, int, ZKNode>::data_heap_of(model));
    if (nodes == nullptr) return;
    for (int i = 1; i <= nodes->GetSize(); ++i)
      if ((*nodes)(i).data_objects.holds_items()) remove_named((*nodes)(i).data_objects, name);
    return;
  }
  const int groups = zk_model_access::number_of_element_groups(model);
  for (int g = 1; g <= groups; ++g) {
    const int elements = zk_model_access::number_of_elements(model, g);
    for (int e = 1; e <= elements; ++e)
      if (AOp_UM<Op_UM<ZKObject*>>* list = zk_model_access::element_data_list(model, g, e)) remove_named(*list, name);
  }
}

// The registered attribute of that label at that location (entries compared one by one).
ZKDataAttr* registered_by_label(const CString& label, int loc_type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return nullptr;
  const int n = zk_model_access::output_register_size(model);
  for (int i = 1; i <= n; ++i) {
    ZKDataAttr* attr = dynamic_cast<ZKDataAttr*>(zk_model_access::output_register_entry(model, i));
    if (attr != nullptr && attr->get_loc_type() == loc_type && attr->label() == label) return attr;
  }
  return nullptr;
}

}  // namespace

void ZKDataAttr::clear_data_stamps_for_cached_data() {
  global_values.remove_all();
  records.RemoveAll();
  current_record = nullptr;
  current_record_ids = nullptr;
  // An emptied database is not a built one.
  database_stamps[0] = database_stamps[1] = -1;
  const char* location = location_name_of(get_loc_type());
  const bool cached_at_locations = std::strcmp(location, "NODES") == 0 ||
                                   std::strcmp(location, "ELEMENT_NODES") == 0 ||
                                   std::strcmp(location, "ELEMENT_IPS") == 0;
  if (!cached_at_locations) return;
  const CString own_label = label();
  remove_from_locations(location, own_label + "TSTAMP");
  if (ZKDataAttr* registered = registered_by_label(own_label, get_loc_type()))
    registered->database_stamps[0] = registered->database_stamps[1] = -1;
  // The parent clears itself and its own parents, with whatever caches its class keeps.
  int* parent_id = parent_data_id_ptr();
  ZKDataAttr* parent = parent_id != nullptr && *parent_id >= 1 ? registered_attribute(*parent_id) : nullptr;
  static thread_local int depth = 0;
  if (parent == nullptr || parent == this || depth >= 64) return;  // the bound guards a looping chain
  ++depth;
  try {
    parent->clear_data_stamps_for_cached_data();
  } catch (...) {
    --depth;
    throw;
  }
  --depth;
}

void ZKDataAttr::sign_in_data_attr_at_location(AB_UM<int, int>& ids, int mode) {
  bool empty = mode == 1;
  if (mode == 2 || mode == 3) {
    // Kept only while the locations come in ascending order.
    bool precedes = false;
    const bool same_size = ids.GetSize() == signed_in_location.GetSize();
    for (int i = 1; same_size && i <= ids.GetSize(); ++i) {
      if (ids(i) == signed_in_location(i)) continue;
      precedes = ids(i) < signed_in_location(i);
      break;
    }
    empty = !same_size || precedes;
  }
  if (empty) signed_in_domains.RemoveAll();
  if (mode != 3 && merge_continuous_domains_strategy != ZKDataAttrRecord::OPTIMIZE_IM_SPEED)
    ZKDataAttrRecord::add_continuous_domain(signed_in_domains, ids, signed_in_stamps[0], signed_in_stamps[1]);
  signed_in_location = ids;
}
