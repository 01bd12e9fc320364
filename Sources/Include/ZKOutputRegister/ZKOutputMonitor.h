// ZKOutputMonitor: named data series recorded over an analysis. Each series has
// components; each row is tied to a time (ascending) and a step value. The model owns
// two monitors (monitor 1 and monitor 2) and stores them in its archive.
//
// Invariants: names, series, units and labels have one entry per series; the name map
// has one entry per series and its keys point into `names`; times and steps have one
// entry per row.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;

class ZKOutputMonitor : public ZKObject {
  ZK_DECLARE_OBJECT(ZKOutputMonitor, ZKObject)

 public:
  typedef AB_UM<double, double> Component;
  typedef AO_UM<Component, Component&> Series;
  typedef AO_UM<CString, CString&> Texts;
  typedef ZKMasterSlavePair<const char*, unsigned int> NameEntry;

  AO_UM<Series, Series&> series;
  ZKIdsMapUM<double, double> times;
  AB_UM<double, double> steps;
  ZKIdsMapUM<NameEntry, NameEntry> name_map;  // name -> series index
  Texts names;
  int32_t time_anchor_row = -1;
  int32_t step_anchor_row = -1;
  AO_UM<Texts, Texts&> units;
  AO_UM<Texts, Texts&> labels;
  int32_t current_series = 0;
  int32_t component_counter = 0;
  int32_t single_row_mode = 0;
  ZKOutputMonitor* secondary_monitor = nullptr;  // not owned
  int32_t secondary_offset = 10000;
  int32_t lookup_hint = -1;

  ZKOutputMonitor() = default;
  ZKOutputMonitor(const ZKOutputMonitor& src);
  // Counts as a rewrite: a monitor made later at its address is another one.
  ~ZKOutputMonitor() override;
  // Leaves the current series, component counter, single-row mode and hint as they are.
  ZKOutputMonitor& operator=(const ZKOutputMonitor& src);

  void Serialize(CArchive& ar) override;
  // The step snapshot's form: the rows as Serialize has them, the labels, units and
  // names as a part the restore keeps when it is unchanged.
  void serialize_snapshot(CArchive& ar);
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // Series index of a name, 0 when there is none.
  int find_name_id(const char* name);

  // ---- recording ----
  // Finds or creates the series (registering its MONITOR_SET item) and makes it current.
  // A caller that locates the same name again and again may keep the name's place in
  // the name map in `place`: it is tried first, and set to where the name was found.
  int locate_name_id(const char* name, int set, int model_id, int32_t* place = nullptr);
  // Opens a record of the series at time t: rows and step values are kept up to date.
  void store_data_header_info(const char* name, int set, double t, int model_id, int32_t* place = nullptr);
  // The next component of the open record.
  void store_data_value(double value, const char* label, const char* units);
  // Drops the rows after iteration k of the current step.
  void revert_to_best_iteration(int k);
  // Counts the changes of any monitor's rows other than added ones: a row rewritten or
  // removed, a monitor copied or read. While the count stands, the monitors only gained
  // rows, series and components, and the step snapshot takes a step back by their counts.
  static void note_row_rewrite();
  static uint64_t row_rewrites();

  // ---- queries (series 0 is the time axis) ----
  int find_data(const char* name, int follow_secondary);
  int find_name_no_case(const char* name, int follow_secondary);
  void get_data_name(int series, CString& name, int contiguous);
  void get_data_label(int series, int sum, const CString*& label, int component);
  void get_data_units(int series, int sum, const CString*& units, int component);
  void get_data_serie(int series, Series*& values, int row);
  void get_data_serie(int use_steps, int series, int sum, Component*& values, int component);
  Component* get_monitor_data(int use_steps, const char* name, int component);
  int get_nearest_time_id(double t, int series, int* hint);
  int get_number_of_data(int follow_secondary) const;
  int get_number_of_data_components(int series) const;
  int get_number_of_names() const { return name_map.GetSize(); }
  ZKOutputMonitor* get_secondary_monitor(ZKOutputMonitor*& monitor, int& offset) const {
    monitor = secondary_monitor;
    offset = secondary_offset;
    return secondary_monitor;
  }
  void set_secondary_monitor(ZKOutputMonitor* monitor, int offset) {
    secondary_monitor = monitor;
    secondary_offset = offset;
  }
  int number_of_rows() const { return times.GetSize(); }

  // One row of every series at the nearest time, to or from an archive.
  void export_data_at_time(CArchive& ar, double t, int first_series);
  void import_data_at_time(CArchive& ar, int set, int overwrite);

  // A status text as a number: OK/TRUE 1, FAIL/FALSE -1, UNKNOWN/INDETERM 0, else NaN.
  static double string_to_real(const char* text);
  // The missing value of the series: all 64 bits set.
  static double missing_value();

  // OUTPUT TEST: records chosen series of the model's monitors into a test file, or
  // compares them with one written earlier. Reads its keywords from zkinp until a word
  // that is not one of them, or CLOSE. The number of names that failed.
  static int execute_test_data(unsigned int flags, const char* request_name);
  // OUTPUT SUPLEMENT: the output requests added after a run written on the model states
  // that the run stored in archives; the monitor rows of those states are merged into the
  // model's monitors. Reads its arguments from zkinp.
  static void output_suplement(ZKFEModel* model);

 private:
  void copy_recorded(const ZKOutputMonitor& src);
  // The name map again from `names` (its keys point into this monitor's strings).
  void rebuild_name_map();
};
