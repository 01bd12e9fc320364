// Result items at "OUTPUT_DATA" over recorded series and sampled lists:
// ZKData_MONITOR_SET makes one series of a monitor readable as an item, one location per
// recorded row (items: time, step value, the series' components); ZKData_FNC_I_N holds
// the sampled values of a user function's output.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKFEModel;
class ZKOutputMonitor;
class ZKOutputRequest;

// The last of the model's requests with that name, as a walk from the end finds it.
ZKOutputRequest* zk_last_request_named(ZKFEModel& model, const CString& name);

// While one lives on a thread, the monitor sets find the request of their name there: a
// table of many monitor sets would walk the model's requests once for each. The first
// look-up walks them; the second indexes them by their notes' hashes. The requests must
// not change while it lives (a table is written).
class ZKMonitorRequestIndex {
 public:
  ZKMonitorRequestIndex();
  ~ZKMonitorRequestIndex();
  ZKMonitorRequestIndex(const ZKMonitorRequestIndex&) = delete;
  ZKMonitorRequestIndex& operator=(const ZKMonitorRequestIndex&) = delete;

  // The index in scope on this thread; null outside one.
  static ZKMonitorRequestIndex* current();
  ZKOutputRequest* last_named(ZKFEModel& model, const CString& name);

 private:
  ZKMonitorRequestIndex* previous_;
  const ZKFEModel* model_ = nullptr;
  int lookups_ = 0;
  std::unordered_map<int32_t, std::vector<int>> by_hash_;
};

// "MONITOR_SET_<set>_<NAME>" in capitals: the data item a monitor series is read by.
CString zk_monitor_set_label(const char* name, int set);

class ZKData_MONITOR_SET : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_MONITOR_SET, ZKOutputDataAttr)

 public:
  int32_t set_number = 1;  // 2 monitor 2, any other monitor 1
  CString monitored_name;  // the series name as given
  int32_t current_row = 0;
  int32_t series_index = 0;
  int32_t cached_item_count = 0;
  AO_UM<CString, CString&> cached_labels;
  AO_UM<CString, CString&> cached_units;

  ZKData_MONITOR_SET();
  ZKData_MONITOR_SET(const char* name, int set, int thread);
  ZKData_MONITOR_SET(const ZKData_MONITOR_SET& src) = default;
  ~ZKData_MONITOR_SET() override = default;
  ZKData_MONITOR_SET& operator=(const ZKData_MONITOR_SET& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override;
  CString item_label(int item) const override;
  void item_labels_in_order(int n, AO_UM<CString, CString&>& labels) const override;
  int item_type(int) const override { return 5; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  // Positioned on a row: the rows after it, all with its items, up to the series' last
  // (the row after that is no location). 0 when not positioned.
  int rows_after_current() const;

 private:
  // The stamp of the cached lists: model time and iteration count when they were built.
  double stamp_time = 0.0;
  int32_t stamp_iteration = 0;
  int32_t stamped = 0;

  ZKOutputMonitor* monitor() const;
  // The label kept for the component; null for none (an empty label).
  const CString* own_label_text(ZKOutputMonitor* m, int component) const;
  void rebuild_cached_lists();
};

class ZKData_FNC_I_N : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_FNC_I_N, ZKOutputDataAttr)

 public:
  CString name;
  AB_UM<double, double> values;

  ZKData_FNC_I_N();
  explicit ZKData_FNC_I_N(const char* name);
  ZKData_FNC_I_N(const ZKData_FNC_I_N& src) = default;
  ~ZKData_FNC_I_N() override = default;
  ZKData_FNC_I_N& operator=(const ZKData_FNC_I_N& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return CString("List of function values: ") + name; }
  int type_of_items() const override { return 5; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return values.GetSize(); }
  CString item_label(int item) const override;
  int item_type(int) const override { return 5; }
  CString item_units(int) const override { return CString("None"); }
  void* item_ptr(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};
