// The database of a data attribute: one global item list (ZKDataAttrValues, the union
// of the items of all its locations, items identified by label), records
// (ZKDataAttrRecord, one per distinct item layout, each with its map from global items
// to the layout's local items and the boxes of locations where the layout applies), and
// a table of the record that applies at each location (strategies 3 to 5).
//
// Record domains are boxes of internal location ids, one interval per component; they
// grow while locations are added in iterator order (simple merging) and are compressed
// after the build (advanced merging), as the class-wide strategy says:
//   0 boxes, no merging; 1 simple merging; 2 also model-aware merging afterwards;
//   3, 4 a table during the build, bounding-box merging tested against it;
//   5 no boxes, the table only.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKUtils/ZKData.h"
#include "ZKUtils/ZKDataAttrKeys.h"
#include "ZKUtils/ZKObject.h"

class ZKDataAttr;
class ZKDataAttrRecord;

inline bool operator==(const ZKDataAttrKeys& a, const ZKDataAttrKeys& b) {
  return a.class_key == b.class_key && a.count_key == b.count_key && a.extra_key == b.extra_key;
}

class ZKDataAttrValues : public ZKObject {
  ZK_DECLARE_OBJECT(ZKDataAttrValues, ZKObject)

 public:
  CString description;
  int32_t number_of_items = 0;
  int32_t type_of_items = 0;  // 7: each item has its own type
  int32_t data_format = 0;
  AB_UM<int, int> item_types;  // kept only for type 7
  AO_UM<CString, CString&> item_labels;
  AO_UM<CString, CString&> item_units;

  ZKDataAttrValues() = default;
  ZKDataAttrValues(const ZKDataAttrValues& src);
  ~ZKDataAttrValues() override = default;
  ZKDataAttrValues& operator=(const ZKDataAttrValues& src);
  void Serialize(CArchive& ar) override;

  int operator==(const ZKDataAttrValues& o) const;
  // Against the attribute's current items.
  int operator==(const ZKDataAttr* attr) const;
  // This list becomes the record's local layout of the global list; its item count.
  int assemble_local_from_global(ZKDataAttrRecord& record, const ZKDataAttrValues& global);
  // The items of the attribute's current location (or of the parent's current record).
  void copy_data_attrs(ZKDataAttr* attr, ZKDataAttr* parent);
  void remove_all();
};

class ZKDataAttrRecord : public ZKObject {
  ZK_DECLARE_OBJECT(ZKDataAttrRecord, ZKObject)

 public:
  enum MergeContinuousDomainsStrategy {
    NO_MERGING = 0,
    SIMPLE_MERGING = 1,
    OPTIMIZE_IM_SIZE = 2,
    TABLE_TESTED_OUTSIDE_FIRST = 3,
    TABLE_TESTED_WHOLE_BOX = 4,
    OPTIMIZE_IM_SPEED = 5,
  };

  ZKArrayIntervalHeap<int> domains;  // boxes of internal location ids
  AB_UM<int, int> items_map;          // global item -> local item, -1 when missing
  AB_UM<int, int> inverse_items_map;  // local item -> global item (built on demand)
  ZKDataAttrKeys keys;

  ZKDataAttrRecord() = default;
  ZKDataAttrRecord(const ZKDataAttrRecord& src);
  ~ZKDataAttrRecord() override = default;
  ZKDataAttrRecord& operator=(const ZKDataAttrRecord& src);
  void Serialize(CArchive& ar) override;

  // ---- the database of an attribute ----
  // One location of the build: joins the last record or makes a new one (returned).
  static ZKDataAttrRecord* add_data_attr_record(ZKDataAttr* attr, ZKDataAttrKeys& keys, ZKDataAttr* parent,
                                                ZKDataAttrValues& values, ZKDataAttrKeys& last_keys,
                                                AO<ZKDataAttrRecord>& records, int& last_domain);
  // Record number of a location, -1 when none (0 from the table: none known yet).
  static int find_record_id(ZKDataAttr* attr, AB_UM<int, int>& ids);
  // The table entry of a location; -1 without a table.
  static int get_current_data_attr_record_ids(ZKDataAttr* attr, AB_UM<int, int>& ids);
  static void set_current_data_attr_record_ids(ZKDataAttr* attr, AB_UM<int, int>& ids, int record);
  // Creates the zeroed table of a location kind in the holder (nothing when it has one).
  static void initialize_current_data_attr_record_ids_ptr(unsigned int loc_type, Op<ZKObject*>& holder);

  int data_attr_same_as_data_attrs_values(ZKDataAttr* attr, ZKDataAttrKeys& keys, ZKDataAttr* parent,
                                          ZKDataAttrValues& values, ZKDataAttrKeys& last_keys, int& last_domain);
  // Maps the global labels to the local ones; local items without a global one are
  // appended. The new number of global items.
  int map_items(AO_UM<CString, CString&>& local_labels, AO_UM<CString, CString&>& global_labels,
                AB_UM<unsigned int, unsigned int>& used);
  int map_items(ZKData* data, AO_UM<CString, CString&>& global_labels, AB_UM<unsigned int, unsigned int>& used);
  int invert_items_map();
  // Makes this record's local order the global order; 1 when it reordered.
  int reorder_mapping(AO<ZKDataAttrRecord>& records, ZKDataAttrValues& values);

  // ---- location domains ----
  void add_continuous_domain(int& last_domain, AB_UM<int, int>& ids);
  // A domain spanning every id, 1 to 9999999 in each of count components.
  void add_continuous_domain(int& last_domain, int count);
  // A free-standing domain list, emptied when the model's data stamps change.
  static void add_continuous_domain(ZKArrayIntervalHeap<int>& domains, AB_UM<int, int>& ids, int& stamp_1,
                                    int& stamp_2);
  void simple_merge_continuous_domains(int& last_domain);
  static void simple_merge_continuous_domains(ZKArrayIntervalHeap<int>& domains, int& last_domain);
  static void advanced_merge_continuous_domains(ZKDataAttr* attr);
  static void advanced_merge_continuous_domains_1D(ZKDataAttr* attr);
  static void advanced_merge_continuous_domains_2D(ZKDataAttr* attr);
  static void advanced_merge_continuous_domains_3D(ZKDataAttr* attr);
};

// The counts of its domains and of its items.
constexpr unsigned long long zk_archive_least_bytes(const ZKDataAttrRecord*) { return 4; }

// True when every component of ids lies within the box.
bool zk_domain_contains(const ZKIntervalHeap<int>& domain, const AB_UM<int, int>& ids);
