// ZKTimeTempHumid: one point of a climate history, a time with the temperature and the
// humidity at that time. A history is a ZKTimeTempHumidHistory, the object id map kept in
// ascending order of time (points compare by time only) and read by linear
// interpolation, constant beyond its ends.
#pragma once

#include <ostream>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKIdsObjectMap.h"

class ZKElement;
class ZKFEModel;
class ZKObject;

// What the element means read of the structural library: the element's mean value of an
// element temperature or humidity attribute (the base values come from the model). The
// structural library fills the table when it loads; while the entry is null no attribute
// is of that library's class.
struct ZKClimateModelHooks {
  // what: 0 total temperature, 1 temperature increment, 2 total humidity, 3 humidity
  // increment; 1 when the attribute is of the element temperature class (value set).
  int (*element_mean_value)(ZKObject* attribute, int what, int group, int element, double& value) = nullptr;
};
ZKClimateModelHooks& zk_climate_model_hooks();

class ZKTimeTempHumid;
typedef ZKIdsObjectMap<ZKTimeTempHumid> ZKTimeTempHumidHistory;

class ZKTimeTempHumid {
 public:
  double time = 0.0;
  double temperature = 0.0;
  double humidity = 0.0;

  ZKTimeTempHumid() = default;
  ZKTimeTempHumid(double t, double temp, double humid) : time(t), temperature(temp), humidity(humid) {}
  ZKTimeTempHumid(const ZKTimeTempHumid& src) = default;
  ZKTimeTempHumid& operator=(const ZKTimeTempHumid& src) = default;
  virtual ~ZKTimeTempHumid() = default;

  // Time, temperature, humidity as 8-byte values; no schema number.
  virtual void Serialize(CArchive& ar);

  // Times compare equal within 2.2250738585072014e-303 absolutely or 2.220446049250313e-13
  // relatively.
  bool operator==(const ZKTimeTempHumid& other) const;
  bool operator!=(const ZKTimeTempHumid& other) const { return !(*this == other); }
  bool operator<(const ZKTimeTempHumid& other) const { return !(*this == other) && time < other.time; }
  bool operator>(const ZKTimeTempHumid& other) const { return !(*this == other) && time > other.time; }

  // This point := the history at t (hint: the search start, -1 none); 1 for an empty
  // history (nothing changed), else 0.
  int interpolate_heap(double t, ZKTimeTempHumidHistory& history, int hint);
  // The time derivatives at t; 1 for fewer than two points (outputs unchanged).
  int interpolate_dheap_dt(double t, ZKTimeTempHumidHistory& history, double& dhumidity_dt,
                           double& dtemperature_dt, int hint);
  // This point := the mean temperature and humidity over [t1, t2] at time (t1 + t2)/2;
  // 1 for an empty history or t1 >= t2 + 1e-10 (nothing changed).
  int heap_mean(double t1, double t2, ZKTimeTempHumidHistory& history);
  // The element's humidity and temperature at the start and at the end of the current
  // step: the base values, replaced by the element temperature and humidity attributes
  // of the current model's output register where they exist. Returns 0.
  static int mean_humid_temp_at_element(ZKElement* element, double& humidity_start, double& temperature_start,
                                        double& humidity_end, double& temperature_end);
};

// A point takes its three 8-byte values.
constexpr unsigned long long zk_archive_least_bytes(const ZKTimeTempHumid*) { return 24; }

std::ostream& operator<<(std::ostream& out, const ZKTimeTempHumid& point);
