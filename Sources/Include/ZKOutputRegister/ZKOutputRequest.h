// ZKOutputRequest: which registered data are written, at which locations (domains of
// ids of one location kind), which of their items, and how: a table (plain or CSV, to
// zkout1 or zkout2), one row of minima, maxima, sums or means, or rows of a monitor.
// OUTPUT and PRINT build requests with read; named ones live in the model's list of
// output requests and are written after every step or iteration.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrRecord.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKInterval/ZKInterval.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKUtils/ZKObject.h"

class RM;
class ZKFEModel;

// Upper case of a request pattern that keeps its meaning: the character after a
// backslash (\d, \s, \w, code escapes) stays as written.
CString zk_upper_case_pattern(const CString& pattern);
class ZKOutputRegister;

// Category flags of a request.
enum ZKOutputRequestFlags : unsigned int {
  ZK_OUT_EACH_ITERATION = 0x1,
  ZK_OUT_MONITOR_1 = 0x2,
  ZK_OUT_MONITOR_2 = 0x4,
  ZK_OUT_MINIMUM = 0x8,
  ZK_OUT_MAXIMUM = 0x10,
  ZK_OUT_PLOT = 0x20,
  ZK_OUT_SUMMATION = 0x100,
  ZK_OUT_SUPPRESSED = 0x200,
  ZK_OUT_AVERAGE = 0x400,
  ZK_OUT_SPLIT_BY_LOCATION = 0x800,
  ZK_OUT_CSV = 0x1000,
  ZK_OUT_REGEX = 0x2000,
  ZK_OUT_SECOND_OUTPUT = 0x4000,
};

class ZKOutputRequest : public ZKObject {
  ZK_DECLARE_OBJECT(ZKOutputRequest, ZKObject)

 public:
  typedef AO_UM<ZKInterval<int>, ZKInterval<int>&> ItemIntervals;

  int32_t location_type = 3;
  ZKArraySmartIdIntervalHeap<int> domains;
  AB_UM<int, int> requested_data_ids;
  uint32_t listed = 1;
  AO_UM<CString, CString&> requested_names;
  ItemIntervals item_intervals;
  uint32_t flags = 0;
  AO<ZKDataAttrRecord> record_list;  // kept for the archive form
  ZKDataAttrValues values_block;      // kept for the archive form
  int32_t cached_id = -1, cached_step = -1;
  int32_t record_flag = 0;  // 1 RECORD: a monitor request does not print
  ZKDataAttr* cached_attribute = nullptr;
  // Where the monitor's name map held this request's series when it was last recorded
  // (tried first; any value is safe).
  int32_t monitor_name_place = 0;
  // Empties the one-entry cache of the attribute last found, whose register entry or
  // data id may have gone.
  void forget_cached_attribute() {
    cached_id = cached_step = -1;
    cached_attribute = nullptr;
  }
  // The register item id with its database built, as the per-item accessors read it;
  // null outside the register. A caller reading many items positions once.
  ZKDataAttr* positioned_attribute(int id) { return position_cache(id) ? cached_attribute : nullptr; }

  // Counts the edits of the archived state of any request other than its flags (which
  // the step snapshot compares by value): every path that changes it, or makes or reads
  // a request, notes it, so that the snapshot writes the requests anew only when one of
  // them may have changed.
  static void note_edit();
  static uint64_t edits();

  // ---- class-wide settings ----
  static int32_t max_output_record_length;
  static int32_t extend_int_output_width;
  static int32_t extend_real_output_width;
  // The monitor-header state: a header is repeated only when one of these changed.
  static int32_t last_monitor_set_id;
  static int32_t last_step_id;
  static int32_t last_iteration_id;
  static double last_t;
  static CString last_set_name;

  ZKOutputRequest() : ZKOutputRequest(3, 0, 1) {}
  ZKOutputRequest(unsigned int loc_type, unsigned int flags, unsigned int listed);
  ZKOutputRequest(const ZKOutputRequest& src);
  ~ZKOutputRequest() override = default;
  ZKOutputRequest& operator=(const ZKOutputRequest& src);
  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  virtual void read(unsigned int flags);
  virtual void read_data();

  void add_request(const char* name);
  void add_request(int data_id);
  // Requests every register item at the request's location whose note the pattern matches.
  void add_matching_requests(ZKOutputRegister& reg, const CString& pattern);
  void delete_requests();
  void delete_domains() {
    note_edit();
    domains.RemoveAll();
  }
  void add_domain(ZKSmartIdIntervalHeap<int>& domain);
  void setup(unsigned int f) { flags = f; }
  void suppress(int on) {
    if (on != 0)
      flags |= ZK_OUT_SUPPRESSED;
    else
      flags &= ~static_cast<unsigned int>(ZK_OUT_SUPPRESSED);
  }
  unsigned int is_suppressed() const { return flags & ZK_OUT_SUPPRESSED; }
  unsigned int each_iteration() const { return flags & ZK_OUT_EACH_ITERATION; }
  unsigned int get_output_category() const { return flags; }
  int get_loc_type() const { return location_type; }
  int get_requested_data_id(int k) const;
  ZKInterval<int>& get_items_interval(int k);
  void get_items_from_to_by(int k, int n, int& from, int& to, int& step) const;
  // The members of the range a TO b BY by among items 1..n (none: 1 TO 0 BY 1).
  static void clamp_item_range(int a, int b, int by, int n, int& from, int& to, int& step);
  void get_soft_items_from_to_by(int k, int n, int& from, int& to, int& step) const {
    get_items_from_to_by(k, n, from, to, step);
  }

  // Questions about register item `id`, answered from its database.
  CString description(int id);
  int number_of_items(int id);
  int type_of_items(int id);
  CString item_label(int id, int item);
  CString item_units(int id, int item);
  int item_type(int id, int item);
  void* item_ptr(int id, ZKDataAttr* attr, int item);
  int is_available(int id, int column);
  void get_limits(int id, RM& limits, int with_norm);
  void get_limits_within_request_domains(int id, RM& limits, int with_norm);
  static void get_limits_for_at_location_id(ZKDataAttr* attr, int n, int norm, double& min_norm, double& max_norm,
                                            RM& limits);
  void set_stress_recovery(int mode);
  void set_trace_mater_points(int on);
  int split_monitor_data_by_location(ZKFEModel* model, CString& name);
  virtual void prepare_output() {}
  virtual void assemble_data_attribs() {}

  // ---- the tables ----
  void write_output_data(const char* name, int model_id);
  void write_output_data_header(const char* data_name, ZKDataAttr* attr, int position, const char* request_name,
                                AO_UM<CString, CString&>& labels, int& label_width, int& units_width, int model_id);
  void write_output_data_record(int from, int to, int step, ZKDataAttr* location_attr, ZKDataAttr* item_attr,
                                AO_UM<CString, CString&>& labels, int& label_width, int& units_width,
                                AB_UM<int, int>* limit_ints, AB_UM<double, double>* limit_reals,
                                AO_UM<CString, CString&>* limit_texts, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>* limit_locs,
                                AB_UM<int, int>* limit_items);
  void write_output_sum_data_record(int from, int to, int step, ZKDataAttr* location_attr, ZKDataAttr* item_attr,
                                    AO_UM<CString, CString&>& labels, int& label_width, int& units_width,
                                    AB_UM<double, double>& sums);
  void initialize_limit_output_data(int columns, AB_UM<int, int>& limit_ints, AB_UM<double, double>& limit_reals,
                                    AO_UM<CString, CString&>& limit_texts,
                                    AO_UM<AB_UM<int, int>, AB_UM<int, int>&>& limit_locs, AB_UM<int, int>& limit_items);
  void find_limit_output_data_record(int from, int to, int step, ZKDataAttr* location_attr, ZKDataAttr* item_attr,
                                     AB_UM<int, int>& limit_ints, AB_UM<double, double>& limit_reals,
                                     AO_UM<CString, CString&>& limit_texts,
                                     AO_UM<AB_UM<int, int>, AB_UM<int, int>&>& limit_locs,
                                     AB_UM<int, int>& limit_items);
  void find_sum_output_data_record(int from, int to, int step, ZKDataAttr* location_attr, ZKDataAttr* item_attr,
                                   AB_UM<double, double>& sums, AB_UM<int, int>& counts);

  static ZKOutputRegister& get_register();

  // The text of a real cell of width 10 (15) as the records write it.
  static CString real_cell(double v, int width);
  // The same, always formatted anew.
  static CString formatted_real_cell(double v, int width);
  // The text of a sum cell of width 10 (15).
  static CString sum_cell(double v, int width);

 private:
  // Positions the one-entry cache on register item id; false outside the register.
  bool position_cache(int id);
  // The request's domains as internal-id boxes for a walk.
  void walk_domains(ZKArrayIntervalHeap<int>& walk) const;
};
