// ZKDataAttrRecord: the records of a data attribute's database, the lookup of a
// location's record and the table of current record ids.
#include "ZKFEModel/ZKDataAttrRecord.h"

#include <new>

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKFEModel/ZKDataAttrRecordTables.h"

// Builds and searches the records that tell which locations of an attribute share the same data.
// Adding a location compares its keys with those of the last record, then either joins that record
// or appends a new one. If the attribute has a table of current record ids, each added location is
// entered there, and lookup asks the table first and scans the domains of the records only when
// the merge strategy allows it. The table must be created beforehand, with sizes taken from the id
// maps or the FE model. Record numbers are 1-based, and 0 or -1 means that there is none.
ZK_IMPLEMENT_OBJECT(ZKDataAttrRecord, ZKObject, 1)

namespace {

// Per-thread hints of find_record_id: the record found last and its domain.
constexpr int kRecordHintSlot = 13;
constexpr int kDomainHintSlot = 14;

const ZKDataAttrLocation* location_of(unsigned int loc_type) {
  ZKDataAttrLocations& registry = ZKDataAttr::data_attr_locations;
  if (loc_type < 1 || static_cast<int>(loc_type) > registry.GetSize()) return nullptr;
  return registry(static_cast<int>(loc_type));
}

bool is_named(const ZKDataAttrLocation* location, const char* name) {
  return location != nullptr && location->name == name;
}

// The model accessors are function pointers that may be unset; such a count is taken as 0.
int count_of(int (*fn)(ZKFEModel*), ZKFEModel* model) { return fn != nullptr ? fn(model) : 0; }

template <class T>
T* make_table() {
  T* table = new (std::nothrow) T;
  if (table == nullptr) throw_zk(ZKAllocExc, 401);
  return table;
}

}  // namespace

// Both ends belong to the interval, so (2, 20) lies in a domain of 1 to 2 and 10 to 20, and (2,
// 21) does not. Further components of the domain are ignored, and empty ids would match
// everything, which find_record_id excludes first.
bool zk_domain_contains(const ZKIntervalHeap<int>& domain, const AB_UM<int, int>& ids) {
  const int n = ids.GetSize();
  if (domain.GetSize() < n) return false;
  for (int c = n; c >= 1; --c)
    if (ids(c) < domain(c).from || ids(c) > domain(c).to) return false;
  return true;
}

ZKDataAttrRecord::ZKDataAttrRecord(const ZKDataAttrRecord& src)
    : ZKObject(src),
      domains(src.domains),
      items_map(src.items_map),
      inverse_items_map(src.inverse_items_map),
      keys(src.keys) {}

ZKDataAttrRecord& ZKDataAttrRecord::operator=(const ZKDataAttrRecord& src) {
  if (&src == this) return *this;
  domains = src.domains;
  items_map = src.items_map;
  inverse_items_map = src.inverse_items_map;
  keys = src.keys;
  return *this;
}

// The keys are not archived, so loading resets them rather than keep those of earlier contents.
// The inverse map is not stored either and is emptied in both directions.
void ZKDataAttrRecord::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsLoading()) keys = ZKDataAttrKeys();
  domains.Serialize(ar);
  items_map.Serialize(ar);
  inverse_items_map.RemoveAll();
}

// Returns the new record, or null if the location joined the last one. Only the last record is
// compared, so equal data that comes back after a different location opens another record.
ZKDataAttrRecord* ZKDataAttrRecord::add_data_attr_record(ZKDataAttr* attr, ZKDataAttrKeys& keys, ZKDataAttr* parent,
                                                         ZKDataAttrValues& values, ZKDataAttrKeys& last_keys,
                                                         AO<ZKDataAttrRecord>& records, int& last_domain) {
  const int n = records.GetSize();
  if (parent != nullptr) {
    // A derived attribute takes its class and count keys from the parent's current record, so the
    // parent has to stand on the matching record when this is called.
    if (parent->current_record != nullptr) {
      keys.class_key = parent->current_record->keys.class_key;
      keys.count_key = parent->current_record->keys.count_key;
    }
    keys.extra_key = reinterpret_cast<uint64_t>(attr->map_data_attr_values_from_parent_rtclass());
  } else {
    attr->assemble_items_keys(keys, 0);
  }
  ZKDataAttrRecord* created = nullptr;
  int last = n;
  // The test for n == 0 must stay first, as there is no last record to ask then. The call can also
  // extend the last domain, so it is more than a comparison.
  if (n == 0 || records(n).data_attr_same_as_data_attrs_values(attr, keys, parent, values, last_keys, last_domain) == 0) {
    last_domain = 0;
    // The array may move: the attribute's current record follows it.
    const long current = (attr->current_record != nullptr && &records == &attr->records && n > 0)
                             ? attr->current_record - records.GetData()
                             : -1;
    ZKDataAttrRecord& record = records.GetAtAdd();
    if (current >= 0 && current < n) attr->current_record = records.GetData() + current;
    last = n + 1;
    record.add_continuous_domain(last_domain, attr->location_id);
    record.keys = keys;
    // values and last_keys both describe the newest record; the next call compares against them,
    // so they change together and only when a record is added.
    values.copy_data_attrs(attr, parent);
    last_keys = keys;
    created = &record;
  }
  // Joined locations are entered too, with last = n. Under OPTIMIZE_IM_SPEED their domain is not
  // extended, so this table is the only place that knows their record.
  if (static_cast<ZKObject*>(attr->current_record_ids) != nullptr)
    set_current_data_attr_record_ids(attr, attr->location_id, last);
  return created;
}

// Equality is decided by the keys alone; parent and values are not used here.
int ZKDataAttrRecord::data_attr_same_as_data_attrs_values(ZKDataAttr* attr, ZKDataAttrKeys& new_keys, ZKDataAttr*,
                                                          ZKDataAttrValues&, ZKDataAttrKeys& last_keys,
                                                          int& last_domain) {
  if (!(new_keys == last_keys)) return 0;
  if (ZKDataAttr::merge_continuous_domains_strategy != OPTIMIZE_IM_SPEED)
    add_continuous_domain(last_domain, attr->location_id);
  return 1;
}

// Returns the record number, or a value below 1 if there is none: 0 can come from the table, -1
// from empty ids or a scan without hit.
int ZKDataAttrRecord::find_record_id(ZKDataAttr* attr, AB_UM<int, int>& ids) {
  if (ids.GetSize() == 0) return -1;
  if (static_cast<ZKObject*>(attr->current_record_ids) != nullptr) {
    const int e = get_current_data_attr_record_ids(attr, ids);
    // Under OPTIMIZE_IM_SPEED a miss in the table is final, because the domains do not list joined
    // locations and a scan could not settle it.
    if (e > 0 || ZKDataAttr::merge_continuous_domains_strategy == OPTIMIZE_IM_SPEED) return e;
  }
  ZKTLSIntHeap& heap = get_TLS_Global_IntHeap();
  int& record_hint = *heap.get_element(kRecordHintSlot, 0);
  int& domain_hint = *heap.get_element(kDomainHintSlot, 0);
  AO<ZKDataAttrRecord>& records = attr->records;
  // The hints belong to the thread and not to an attribute, so they may come from another one.
  // Both ranges and the domain itself are checked before the hint is taken.
  if (record_hint >= 1 && record_hint <= records.GetSize()) {
    ZKArrayIntervalHeap<int>& domains = records(record_hint).domains;
    if (domain_hint >= 1 && domain_hint <= domains.GetSize() && zk_domain_contains(domains(domain_hint), ids))
      return record_hint;
  }
  // The scan runs backwards, so where domains overlap the latest record is found.
  for (int r = records.GetSize(); r >= 1; --r) {
    ZKArrayIntervalHeap<int>& domains = records(r).domains;
    for (int d = domains.GetSize(); d >= 1; --d) {
      if (zk_domain_contains(domains(d), ids)) {
        record_hint = r;
        domain_hint = d;
        return r;
      }
    }
  }
  return -1;
}

// The number of ids selects the table type, and a table of another type gives 0. For one and three
// components reading can enlarge the table with zeros; for two it never does.
int ZKDataAttrRecord::get_current_data_attr_record_ids(ZKDataAttr* attr, AB_UM<int, int>& ids) {
  ZKObject* table = attr->current_record_ids;
  if (table == nullptr) return -1;
  const int n = ids.GetSize();
  if (n == 1) {
    Table1* t = record_table_as<Table1>(table);
    if (t == nullptr || ids(1) < 1) return 0;
    return t->GetAtGrowAndZeroF(ids(1));
  }
  if (n == 2) {
    Table2* t = record_table_as<Table2>(table);
    if (t == nullptr || ids(1) < 1 || ids(1) > t->GetSize()) return 0;
    Table1& inner = (*t)(ids(1));
    return ids(2) >= 1 && ids(2) <= inner.GetSize() ? inner(ids(2)) : 0;
  }
  if (n == 3) {
    Table3* t = record_table_as<Table3>(table);
    if (t == nullptr || ids(1) < 1 || ids(1) > t->GetSize() || ids(2) < 1 || ids(3) < 1) return 0;
    Table2& middle = (*t)(ids(1));
    if (middle.GetSize() < ids(2)) middle.SetSize(ids(2), -1);
    return middle(ids(2)).GetAtGrowAndZeroF(ids(3));
  }
  return 0;
}

// Entries outside a table with two components are ignored silently, and so is a table whose type
// does not match the number of ids.
void ZKDataAttrRecord::set_current_data_attr_record_ids(ZKDataAttr* attr, AB_UM<int, int>& ids, int record) {
  ZKObject* table = attr->current_record_ids;
  if (table == nullptr) return;
  const int n = ids.GetSize();
  if (n == 1) {
    Table1* t = record_table_as<Table1>(table);
    if (t != nullptr && ids(1) >= 1) t->GetAtGrowAndZeroF(ids(1)) = record;
  } else if (n == 2) {
    Table2* t = record_table_as<Table2>(table);
    if (t == nullptr || ids(1) < 1 || ids(1) > t->GetSize()) return;
    Table1& inner = (*t)(ids(1));
    if (ids(2) >= 1 && ids(2) <= inner.GetSize()) inner(ids(2)) = record;
  } else if (n == 3) {
    Table3* t = record_table_as<Table3>(table);
    if (t == nullptr || ids(1) < 1 || ids(1) > t->GetSize() || ids(2) < 1 || ids(3) < 1) return;
    Table2& middle = (*t)(ids(1));
    // Load case tables are created with only their first level sized, so the two inner levels grow
    // as entries are written.
    if (is_named(location_of(static_cast<unsigned int>(attr->loc_type)), "LOAD_CASES")) {
      if (middle.GetSize() < ids(2)) middle.SetSize(ids(2), -1);
      middle(ids(2)).GetAtGrowAndZeroF(ids(3)) = record;
    } else if (ids(2) <= middle.GetSize() && ids(3) <= middle(ids(2)).GetSize()) {
      middle(ids(2))(ids(3)) = record;  // the element tables are sized at creation
    }
  }
}

// Does nothing for a location without dimension or if the holder already has a table, so a
// repeated call does not lose entries.
void ZKDataAttrRecord::initialize_current_data_attr_record_ids_ptr(unsigned int loc_type, Op<ZKObject*>& holder) {
  const ZKDataAttrLocation* location = location_of(loc_type);
  const int d = location != nullptr ? location->dimension : 0;
  if (d == 0 || static_cast<ZKObject*>(holder) != nullptr) return;
  ZKFEModel* model = zk_current_fe_model();
  SIdM<int, int>* first_map =
      location->component_maps.GetSize() >= 1 ? static_cast<SIdM<int, int>*>(location->component_maps(1)) : nullptr;

  if (first_map == nullptr || d == 1) {
    Table1* t = make_table<Table1>();
    // A location without an id map for its first component starts with a single entry.
    t->SetSizeAndZero(first_map != nullptr ? first_map->GetSize() : 1, -1);
    holder = t;
    return;
  }
  const int groups = count_of(zk_model_access::number_of_element_groups, model);
  if (d == 2 && is_named(location, "ELEMENTS")) {
    Table2* t = make_table<Table2>();
    holder = t;
    t->SetSize(groups, -1);
    // Each group gets its own length: groups of 100 and 40 elements give inner tables of 100 and
    // 40 zeros, and zero means no record yet.
    for (int g = 1; g <= groups; ++g) (*t)(g).SetSizeAndZero(zk_model_access::number_of_elements(model, g), -1);
    return;
  }
  const bool ips = is_named(location, "ELEMENT_IPS");
  if (d == 3 && (ips || is_named(location, "ELEMENT_NODES"))) {
    Table3* t = make_table<Table3>();
    holder = t;
    t->SetSize(groups, -1);
    for (int g = 1; g <= groups; ++g) {
      const int elements = zk_model_access::number_of_elements(model, g);
      Table2& per_group = (*t)(g);
      per_group.SetSize(elements, -1);
      for (int e = 1; e <= elements; ++e) {
        // The two element locations share the layout and differ only in what is counted per
        // element, integration points or nodes.
        int (*count)(ZKFEModel*, int, int) =
            ips ? zk_model_access::number_of_integ_points : zk_model_access::number_of_element_nodes;
        per_group(e).SetSizeAndZero(count != nullptr ? count(model, g, e) : 0, -1);
      }
    }
    return;
  }
  if (d == 3 && is_named(location, "LOAD_CASES")) {
    Table3* t = make_table<Table3>();
    holder = t;
    t->SetSize(count_of(zk_model_access::number_of_load_cases, model), -1);
    return;
  }
  // Other locations with several components have no table layout here. A new kind needs a branch
  // above and matching access in the get and set methods.
  throw_zk(ZKException, 303, "0");
}
