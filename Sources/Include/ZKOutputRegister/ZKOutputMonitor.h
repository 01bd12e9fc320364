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
  ~ZKOutputMonitor() override = default;
  // Leaves the current series, component counter, single-row mode and hint as they are.
  ZKOutputMonitor& operator=(const ZKOutputMonitor& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // Series index of a name, 0 when there is none.
  int find_name_id(const char* name);

 private:
  void copy_recorded(const ZKOutputMonitor& src);
  // The name map again from `names` (its keys point into this monitor's strings).
  void rebuild_name_map();
};
