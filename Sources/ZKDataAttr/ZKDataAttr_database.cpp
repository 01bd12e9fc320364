// ZKDataAttr: the database of an attribute (its distinct item layouts over its
// locations, the union of their items and where each layout applies), built on demand
// and valid for one step and iteration of the model.
#include <algorithm>
#include <typeinfo>

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKOutputRegister/ZKOutputDataIterator.h"
#include "ZKUtils/ZKException.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKFEModel/ZKDataAttrRecordTables.h"

namespace {

ZKDataAttr* registered_entry(int id) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (id < 1 || model == nullptr) return nullptr;
  if (id > zk_model_access::output_register_size(model)) return nullptr;
  return dynamic_cast<ZKDataAttr*>(zk_model_access::output_register_entry(model, id));
}

void model_stamps(int& s1, int& s2) {
  s1 = s2 = -1;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model != nullptr) zk_model_access::data_stamps(model, s1, s2);
}

constexpr int kMostNestedBuilds = 64;

// Restores the assess-only flag and releases the lock however the build ends.
class BuildGuard {
 public:
  BuildGuard(ZKDataAttr& attr) : attr_(attr), saved_(attr.database_in_creation) {
    if (is_running_parallel != 0) {
      attr_.lock.set();
      locked_ = true;
    }
    attr_.database_in_creation = 1;
  }
  ~BuildGuard() {
    attr_.database_in_creation = saved_;
    if (locked_) attr_.lock.unset();
  }
  BuildGuard(const BuildGuard&) = delete;
  BuildGuard& operator=(const BuildGuard&) = delete;

 private:
  ZKDataAttr& attr_;
  int32_t saved_;
  bool locked_ = false;
};

CString int_text(int v) {
  CString t;
  t.Format("%i", v);
  return t;
}

// A new record n: its items joined with the global items (step 6 of the build).
void join_record(ZKDataAttr& attr, ZKDataAttrRecord& record, ZKDataAttrValues& values,
                 AB_UM<unsigned int, unsigned int>& used) {
  ZKDataAttrValues& global = attr.global_values;
  const int n = attr.records.GetSize();
  if (n == 1) {
    global = values;
    record.map_items(global.item_labels, global.item_labels, used);
    return;
  }
  const int old_count = global.item_labels.GetSize();
  const int count = record.map_items(values.item_labels, global.item_labels, used);
  if (!values.description.IsEmpty() && global.description.Find(values.description) < 0)
    global.description += ", " + values.description;
  if (values.type_of_items != global.type_of_items)
    throw_zk(ZKFEModelExc, 319, "type_of_items", global.description.GetString(),
             int_text(global.type_of_items).GetString(), int_text(values.type_of_items).GetString());
  if (values.data_format != global.data_format)
    throw_zk(ZKFEModelExc, 319, "data_format", global.description.GetString(),
             int_text(global.data_format).GetString(), int_text(values.data_format).GetString());
  const bool mixed = global.type_of_items == ZK_ITEMS_MIXED;
  global.number_of_items = count;
  global.item_labels.SetSize(count, -1);
  global.item_units.SetSize(count, -1);
  if (mixed) global.item_types.SetSize(count, -1);
  for (int i = 1; i <= count && i <= record.items_map.GetSize(); ++i) {
    const int j = record.items_map(i);
    if (j < 1 || j > values.number_of_items) continue;
    const int type_j = mixed && j <= values.item_types.GetSize() ? values.item_types(j) : 0;
    if (i > old_count) {
      global.item_labels(i) = values.item_labels(j);
      global.item_units(i) = values.item_units(j);
      if (mixed) global.item_types(i) = type_j;
      continue;
    }
    if (mixed && global.item_types(i) != type_j)
      throw_zk(ZKFEModelExc, 319, "item_type", global.description.GetString(),
               int_text(global.item_types(i)).GetString(), int_text(type_j).GetString());
    if (global.item_units(i) != values.item_units(j)) global.item_units(i) = "MIXED";
  }
  if (values.number_of_items >= count) record.reorder_mapping(attr.records, global);
}

const ZKDataAttrLocation* location_named(int loc_type) {
  if (loc_type < 1 || loc_type > ZKDataAttr::data_attr_locations.GetSize()) return nullptr;
  return ZKDataAttr::data_attr_locations(loc_type);
}

// How far the siblings of the location reach (the iterator fix information): noted in
// the record's current domain and, for the table strategies, written into the record-id
// table over the siblings, which the walk skips.
void note_fix_extent(ZKDataAttr& attr, ZKDataAttrRecord& record, int& last_domain) {
  const ZKDataAttrLocation* location = location_named(attr.get_loc_type());
  if (location == nullptr) return;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int kind = attr.iterator_fix_mode;
  const int strategy = ZKDataAttr::merge_continuous_domains_strategy;
  const bool ips = location->name == "ELEMENT_IPS";
  const bool enodes = location->name == "ELEMENT_NODES";
  const int dim = attr.get_loc_dim();
  const int g = dim >= 1 ? attr.location_id(1) : 0;
  const int e = dim >= 2 ? attr.location_id(2) : 0;
  // The points of an element at a 3-component location.
  auto points = [&](int element) {
    if (ips) return zk_model_access::number_of_integ_points(model, g, element);
    return zk_model_access::number_of_element_nodes(model, g, element);
  };
  const int elements = (kind == 2 && model != nullptr) ? zk_model_access::number_of_elements(model, g) : 0;

  if (strategy >= ZKDataAttrRecord::TABLE_TESTED_OUTSIDE_FIRST && (kind == 2 || kind == 3) &&
      (ips || enodes || location->name == "ELEMENTS")) {
    int r = 0;
    for (int i = 1; i <= attr.records.GetSize() && r == 0; ++i)
      if (&attr.records(i) == &record) r = i;
    AB_UM<int, int> at = attr.location_id;
    if (kind == 2) {
      if (dim != 2 && dim != 3) throw_zk(ZKException, 303, "0");
      for (int k = 1; k <= elements; ++k) {
        at(2) = k;
        if (dim == 2) {
          ZKDataAttrRecord::set_current_data_attr_record_ids(&attr, at, r);
          continue;
        }
        for (int p = 1, n = points(k); p <= n; ++p) {
          at(3) = p;
          ZKDataAttrRecord::set_current_data_attr_record_ids(&attr, at, r);
        }
      }
    } else if (strategy == ZKDataAttrRecord::OPTIMIZE_IM_SPEED) {
      if (dim != 3) throw_zk(ZKException, 303, "0");
      for (int p = 1, n = points(e); p <= n; ++p) {
        at(3) = p;
        ZKDataAttrRecord::set_current_data_attr_record_ids(&attr, at, r);
      }
    }
  }

  if (strategy == ZKDataAttrRecord::OPTIMIZE_IM_SPEED) return;
  if (last_domain < 1 || last_domain > record.domains.GetSize()) return;
  ZKIntervalHeap<int>& box = record.domains(last_domain);
  if (kind == 1 && location->name == "NODES" && box.GetSize() >= 1 && model != nullptr) {
    box(1).from = 1;
    box(1).to = std::max(box(1).to, model->nodes.GetSize());
  } else if (kind == 2 && box.GetSize() >= 2 && (ips || enodes || location->name == "ELEMENTS")) {
    box(2).to = std::max(box(2).to, elements);
    if (box.GetSize() >= 3 && (ips || enodes)) box(3).to = std::max(box(3).to, points(e));
  } else if (kind == 3 && box.GetSize() >= 3 && (ips || enodes)) {
    box(3).to = std::max(box(3).to, points(e));
  }
  record.simple_merge_continuous_domains(last_domain);
}

// The number of ids of a location's first component (its smart-ids map), 0 without one.
int first_component_count(int loc_type) {
  const ZKDataAttrLocation* location = location_named(loc_type);
  if (location == nullptr || location->component_maps.GetSize() < 1 || location->component_maps(1) == nullptr)
    return 0;
  return static_cast<SIdM<int, int>*>(location->component_maps(1))->GetSize();
}

int table_size(ZKObject* table) {
  if (table == nullptr) return -1;
  // The exact shapes first: each miss of record_table_as is a dynamic_cast.
  const std::type_info& type = typeid(*table);
  if (type == typeid(Table1)) return static_cast<Table1*>(table)->GetSize();
  if (type == typeid(Table2)) return static_cast<Table2*>(table)->GetSize();
  if (type == typeid(Table3)) return static_cast<Table3*>(table)->GetSize();
  if (auto* t = record_table_as<Table1>(table)) return t->GetSize();
  if (auto* t = record_table_as<Table2>(table)) return t->GetSize();
  if (auto* t = record_table_as<Table3>(table)) return t->GetSize();
  return -1;
}

// The database of a nodal average of element-node data: the parent's global items (the
// integers become reals, being averaged) in one record, at the nodes that an element node
// with parent data reaches. 0 with an empty element-node map.
int average_at_nodes_database(ZKDataAttr& attr, ZKDataAttr& parent, AB_UM<unsigned int, unsigned int>& used) {
  ZKDataAttrValues& global = attr.global_values;
  if (global.type_of_items == ZK_ITEM_INT_3) global.type_of_items = ZK_ITEM_REAL;
  for (int i = 1; i <= global.item_types.GetSize(); ++i)
    if (global.item_types(i) == ZK_ITEM_INT_3) global.item_types(i) = ZK_ITEM_REAL;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return 0;
  AO_UM<AB_UM<int, int>, AB_UM<int, int>&>* map = ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::model_element_nodes_map(model);
  if (map->GetSize() == 0) return 0;
  attr.records.SetSize(1, -1);
  ZKDataAttrRecord& record = attr.records(1);
  attr.current_record = &record;
  const int strategy = ZKDataAttr::merge_continuous_domains_strategy;
  AB_UM<int, int> at, node;
  at.SetSize(3, -1);
  node.SetSize(1, -1);
  int last_domain = 0;
  for (int n = 1; n <= map->GetSize(); ++n) {
    const AB_UM<int, int>& triples = (*map)(n);
    if (triples.GetSize() < 3) continue;
    at(1) = triples(1);
    at(2) = triples(2);
    at(3) = triples(3);
    if (ZKDataAttrRecord::find_record_id(&parent, at) < 1) continue;
    node(1) = n;
    if (strategy != ZKDataAttrRecord::OPTIMIZE_IM_SPEED) record.add_continuous_domain(last_domain, node);
    if (strategy >= 3 && strategy <= 5) ZKDataAttrRecord::set_current_data_attr_record_ids(&attr, node, 1);
  }
  record.map_items(global.item_labels, global.item_labels, used);
  return 1;
}

// The locations after the first with data that the walk would find with its items, each
// the next id of the one component and the last followed by no location: a monitor
// series' rows. 0 when the attribute does not know them.
int uniform_run_after_first(ZKDataAttr& attr) {
  if (typeid(attr) != typeid(ZKData_MONITOR_SET)) return 0;
  return static_cast<ZKData_MONITOR_SET&>(attr).rows_after_current();
}

// What positioning at each location of the run adds to the record (its domain and the
// record-id table) and leaves in the attribute, without the walk. The walk's end, the
// location after the run, is positioned as the walk does it.
void take_uniform_run(ZKDataAttr& attr, int record_number, int run, int& last_domain) {
  constexpr int kLastId = 9999999;  // the walk's box ends there
  ZKDataAttrRecord& record = attr.records(record_number);
  const bool boxes = ZKDataAttr::merge_continuous_domains_strategy != ZKDataAttrRecord::OPTIMIZE_IM_SPEED;
  const bool table = static_cast<ZKObject*>(attr.current_record_ids) != nullptr;
  const int first = attr.location_id(1);
  const int last = first + std::min(run, kLastId - first);
  for (int k = first + 1; k <= last; ++k) {
    attr.location_id(1) = k;
    if (boxes) record.add_continuous_domain(last_domain, attr.location_id);
    if (table) ZKDataAttrRecord::set_current_data_attr_record_ids(&attr, attr.location_id, record_number);
  }
  if (last > first) {
    // As a positioning at a later location leaves it: its record not yet known there.
    attr.previous_data_ptr = attr.data_ptr;
    attr.data_kind_object = nullptr;
    attr.current_record = nullptr;
  }
  if (last == kLastId) return;
  AB_UM<int, int> after;
  after.SetSize(1, -1);
  after(1) = last + 1;
  unsigned int depth = 0;
  if (attr.set_location(after, depth) != ZK_NO_LOCATION) throw_zk(ZKException, 303, "set_location == ZK_NO_LOCATION");
}

}  // namespace

int ZKDataAttr::is_created_data_attr_database() const {
  int s1 = 0, s2 = 0;
  model_stamps(s1, s2);
  if (FE_Model_Ptr.get() == nullptr || database_stamps[0] != s1 || database_stamps[1] != s2) return 0;
  if (global_values.number_of_items <= 0) return 0;
  const int dim = get_loc_dim();
  if (dim > 3) throw_zk(ZKException, 303, "0");
  ZKObject* table = current_record_ids;
  const int ids = first_component_count(get_loc_type());
  if (dim == 0 || table == nullptr || ids <= 0) return 1;
  // Locations added since the build (new nodes, new groups) need it built again.
  return table_size(table) == ids ? 1 : 0;
}

int ZKDataAttr::map_location_id_from_child(const ZKDataAttr* child, unsigned int& status) {
  status = ZK_NO_LOCATION;
  if (child == nullptr) return 0;
  const ZKDataAttrLocation* own = location_named(get_loc_type());
  const ZKDataAttrLocation* theirs = location_named(child->get_loc_type());
  AB_UM<int, int> at = child->location_id;
  unsigned int depth = 0;
  if (get_loc_type() == child->get_loc_type() && records.GetSize() > 0) {
    status = soft_set_location(at, depth);
    if (status == ZK_DATA_FOUND && current_record == nullptr) status = ZK_NO_DATA;
    return 1;
  }
  if (own != nullptr && theirs != nullptr && own->name == "ELEMENT_IPS" && theirs->name == "ELEMENT_NODES" &&
      at.GetSize() == 3) {
    for (int ip = 1;; ++ip) {
      at(3) = ip;
      status = soft_set_location(at, depth);
      if (status == ZK_NO_LOCATION || current_record != nullptr) break;
    }
    return 1;
  }
  return 0;
}

int ZKDataAttr::create_data_attr_database() {
  if (is_created_data_attr_database() == 1) return 1;
  // Builds nest through parent attributes and requests a few levels deep; an attribute
  // whose items need its own database (a request that names itself, from a damaged
  // archive) would nest until the stack ends.
  thread_local int nested_builds = 0;
  if (nested_builds >= kMostNestedBuilds) throw_zk(ZKException, 303, "nested_builds < kMostNestedBuilds");
  struct Nesting {
    Nesting() { ++nested_builds; }
    ~Nesting() { --nested_builds; }
  } nesting;
  int s1 = 0, s2 = 0;
  model_stamps(s1, s2);
  BuildGuard guard(*this);
  records.RemoveAll();
  current_record = nullptr;
  global_values.remove_all();
  current_record_ids = nullptr;
  AB_UM<unsigned int, unsigned int> used;
  const int strategy = merge_continuous_domains_strategy;
  if (strategy >= 3 && strategy <= 5)
    ZKDataAttrRecord::initialize_current_data_attr_record_ids_ptr(static_cast<unsigned int>(get_loc_type()),
                                                                  current_record_ids);

  // A derived attribute walks over a copy of its parent when the parent follows its
  // locations, else it takes the parent's global items.
  ZKDataAttr* parent = nullptr;
  Op<ZKDataAttr*> parent_copy;
  if (parent_data_type() >= 1) {
    ZKDataAttr* registered_parent = registered_entry(parent_data_type());
    if (registered_parent == nullptr || registered_parent == this ||
        registered_parent->create_data_attr_database() == 0)
      return 0;
    unsigned int followed = 0;
    if (registered_parent->map_location_id_from_child(this, followed) == 0) {
      map_data_attr_values_from_parent(registered_parent->global_values, global_values);
      current_record = nullptr;
      if (dynamic_cast<ZKData_ELEMENT_NODES_TO_GLOBAL_NODES*>(this) != nullptr) {
        if (average_at_nodes_database(*this, *registered_parent, used) == 0) return 0;
      }
      ZKDataAttrRecord::advanced_merge_continuous_domains(this);
      database_stamps[0] = s1;
      database_stamps[1] = s2;
      return 1;
    }
    ZKObject* p = registered_parent->get_copy_constructor_ptr()(*registered_parent);
    if (p == nullptr) throw_zk(ZKAllocExc, 401);
    parent_copy = static_cast<ZKDataAttr*>(p);
    parent = parent_copy;
  }

  if (get_loc_dim() == 0) {
    AB_UM<int, int> none;
    unsigned int status = 0, depth = 0;
    data_ptr = access_data(none, status, depth);
    data_kind_object = nullptr;
    global_values.copy_data_attrs(this, parent);
    database_stamps[0] = s1;
    database_stamps[1] = s2;
    return 1;
  }

  ZKDataAttr* registered = registered_entry(data_id);
  if (registered == nullptr || registered->get_loc_type() != get_loc_type()) return 0;
  ZKOutputDataIterator walk(static_cast<unsigned int>(get_loc_type()));
  if (signed_in_domains.GetSize() > 0) {
    static_cast<ZKArrayIntervalHeap<int>&>(walk) = signed_in_domains;
  } else {
    ZKIntervalHeap<int>& box = walk.GetAtAdd();
    box.SetSize(get_loc_dim(), -1);
    for (int c = 1; c <= box.GetSize(); ++c) {
      box(c).from = 1;
      box(c).to = 9999999;
      box(c).by = 1;
    }
  }
  // The walk positions this attribute itself.
  walk.selected_data_id = data_id;
  walk.data_attribute.attach(this);
  walk.owns_attribute = 0;
  walk.reset();
  set_unchanged_location_id(nullptr);

  ZKDataAttrKeys keys, last_keys;
  ZKDataAttrValues values;
  int last_domain = 0;
  int found = 0;
  for (;;) {
    walk.get_next(found, parent);
    if (found == 0) break;
    ZKDataAttrRecord* created =
        ZKDataAttrRecord::add_data_attr_record(this, keys, parent, values, last_keys, records, last_domain);
    if (created != nullptr) {
      current_record = created;
      join_record(*this, *created, values, used);
      if (records.GetSize() == 1 && parent == nullptr && iterator_fix_flag == 0 && signed_in_domains.GetSize() == 0 &&
          get_loc_dim() == 1) {
        if (const int run = uniform_run_after_first(*this); run > 0) {
          take_uniform_run(*this, 1, run, last_domain);
          break;
        }
      }
    }
    if (iterator_fix_flag != 0) {
      ZKDataAttrRecord* r = current_record != nullptr ? current_record
                                                      : (records.GetSize() > 0 ? &records(records.GetSize()) : nullptr);
      if (r != nullptr) note_fix_extent(*this, *r, last_domain);
    }
  }
  if (records.GetSize() == 0) return 0;
  // A one-component table covers every id of the location, also those without data.
  if (auto* t = record_table_as<Table1>(static_cast<ZKObject*>(current_record_ids))) {
    const int ids = first_component_count(get_loc_type());
    if (t->GetSize() < ids) t->SetSizeAndZero(ids, -1);
  }
  ZKDataAttrRecord::advanced_merge_continuous_domains(this);
  current_record = nullptr;
  database_stamps[0] = s1;
  database_stamps[1] = s2;
  return 1;
}
