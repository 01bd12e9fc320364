// Climate histories: interpolation, slopes and interval means of time-temperature-
// humidity points, and an element's temperature and humidity over the current step.
#include "ZKFEModel/ZKTimeTempHumid.h"

#include <cmath>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKCreepMaterial.h"
#include "ZKUtils/utility.h"

// Answers what the temperature and humidity are at a time, how fast they change and what their
// mean over an interval is, from a history of points in time order. The lookups share one
// convention of get_id: a positive result is a matching point, a negative one -k means the time
// lies just before point k. On top of this, an element's climate at the start and end of the
// current step is taken from creep material histories, else from element attributes read through a
// hook, else from the model's base values.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsObjectMap<class ZKTimeTempHumid,class ZKTimeTempHumid & __ptr64>",
                              ZKIdsObjectMap<ZKTimeTempHumid>)

ZKClimateModelHooks& zk_climate_model_hooks() {
  // One shared instance, created on first use. It is returned by reference, so an assignment to
  // element_mean_value takes effect for all later queries.
  static ZKClimateModelHooks hooks;
  return hooks;
}

namespace {

constexpr double kAbsoluteBound = 2.2250738585072014e-303;
constexpr double kRelativeBound = 2.220446049250313e-13;
constexpr double kReversedInterval = 1e-10;
// The location type of the element attributes.
constexpr unsigned int kElementNodesLocation = 6;

// Weights each value by the distance to the other point: with 20 at time 0 and 30 at time 10, t =
// 4 gives (6 * 20 + 4 * 30) / 10 = 24. The two times must differ.
double interpolated(double t, const ZKTimeTempHumid& a, const ZKTimeTempHumid& b, double ZKTimeTempHumid::*value) {
  return ((b.time - t) * (a.*value) + (t - a.time) * (b.*value)) / (b.time - a.time);
}

void slope(const ZKTimeTempHumid& a, const ZKTimeTempHumid& b, double& dh, double& dT) {
  dh = (b.humidity - a.humidity) / (b.time - a.time);
  dT = (b.temperature - a.temperature) / (b.time - a.time);
}

}  // namespace

void ZKTimeTempHumid::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << time << temperature << humidity;
  else
    ar >> time >> temperature >> humidity;
}

// Only the times count, within a tolerance, so points with different climates at one time are
// equal.
bool ZKTimeTempHumid::operator==(const ZKTimeTempHumid& other) const {
  return is_equal(time, other.time, kAbsoluteBound, kRelativeBound);
}

// Fills this point with the climate at t and returns 0; an empty history returns 1 and leaves the
// point untouched. Before the first and after the last point the end values are held constant.
int ZKTimeTempHumid::interpolate_heap(double t, ZKTimeTempHumidHistory& history, int hint) {
  const int n = history.GetSize();
  if (n < 1) return 1;
  time = t;
  const int i = history.get_id(*this, hint);
  if (i > 0) {
    temperature = history(i).temperature;
    humidity = history(i).humidity;
  } else if (i == -1) {
    temperature = history(1).temperature;
    humidity = history(1).humidity;
  } else if (-i > n) {
    temperature = history(n).temperature;
    humidity = history(n).humidity;
  } else {
    // The time lies between points k - 1 and k: for times 0, 10, 20 and t = 4 the lookup gives -2,
    // so points 1 and 2 are used.
    const int k = -i;
    temperature = interpolated(t, history(k - 1), history(k), &ZKTimeTempHumid::temperature);
    humidity = interpolated(t, history(k - 1), history(k), &ZKTimeTempHumid::humidity);
  }
  return 0;
}

// Needs at least two points, else returns 1 with the outputs unset. This point's time is
// overwritten because it serves as the search key; its temperature and humidity stay.
int ZKTimeTempHumid::interpolate_dheap_dt(double t, ZKTimeTempHumidHistory& history, double& dhumidity_dt,
                                          double& dtemperature_dt, int hint) {
  const int n = history.GetSize();
  if (n < 2) return 1;
  time = t;
  const int i = history.get_id(*this, hint);
  if (i < 0 && -i >= 2 && -i <= n) {
    slope(history(-i - 1), history(-i), dhumidity_dt, dtemperature_dt);
  } else if (i == -(n + 1) || i == n) {
    slope(history(n - 1), history(n), dhumidity_dt, dtemperature_dt);
  } else if (i == -1 || i == 1) {
    slope(history(1), history(2), dhumidity_dt, dtemperature_dt);
  } else {
    double h1, t1, h2, t2;
    // On an inner point the slope jumps, so the mean of both sides is taken: temperatures 20, 30,
    // 30 at times 0, 10, 20 give (1 + 0) / 2 = 0.5 at time 10.
    slope(history(i - 1), history(i), h1, t1);
    slope(history(i), history(i + 1), h2, t2);
    dhumidity_dt = (h1 + h2) / 2.0;
    dtemperature_dt = (t1 + t2) / 2.0;
  }
  return 0;
}

// Stores the mean climate over [t1, t2] in this point, with the interval's middle as its time.
// Returns 1 for an empty or reversed interval's history, though equal times are accepted and
// answered by the early returns, before the division by t2 - t1.
int ZKTimeTempHumid::heap_mean(double t1, double t2, ZKTimeTempHumidHistory& history) {
  const int n = history.GetSize();
  if (n < 1 || t1 >= t2 + kReversedInterval) return 1;
  ZKTimeTempHumid at1, at2;
  at1.time = t1;
  at2.time = t2;
  const int i1 = history.get_id(at1);
  const int i2 = history.get_id(at2);
  if (i1 == i2 && i1 <= 0) {
    // Both times in one interval or beyond the same end: the mean of the end values.
    interpolate_heap(t1, history, -1);
    if (at1 == at2) return 0;
    at2.interpolate_heap(t2, history, -1);
    temperature = (temperature + at2.temperature) / 2.0;
    humidity = (humidity + at2.humidity) / 2.0;
    time = (t1 + t2) / 2.0;
    return 0;
  }
  // Both times match the same stored point within the tolerance, so its values are the mean and no
  // division by a tiny length takes place.
  if (i1 == i2) {
    time = (t1 + t2) / 2.0;
    temperature = history(i1).temperature;
    humidity = history(i1).humidity;
    return 0;
  }
  // Trapezoids of the piecewise-linear history over [t1, t2].
  const int first = i1 > 0 ? i1 : -i1;     // the first point at or after t1
  const int last = i2 > 0 ? i2 : -i2 - 1;  // the last point at or before t2
  double temperature_integral = 0.0, humidity_integral = 0.0;
  auto add = [&](const ZKTimeTempHumid& a, const ZKTimeTempHumid& b) {
    temperature_integral += (a.temperature + b.temperature) * (b.time - a.time) / 2.0;
    humidity_integral += (a.humidity + b.humidity) * (b.time - a.time) / 2.0;
  };
  // The partial pieces at both ends use interpolated points. For temperatures 10, 20, 40 at times
  // 0, 10, 20 and the interval 5 to 15, first and last are both 2, the pieces are (15 + 20) * 5 /
  // 2 = 87.5 and (20 + 30) * 5 / 2 = 125, and the mean is 212.5 / 10 = 21.25.
  if (i1 <= 0) {
    at1.interpolate_heap(t1, history, -1);
    add(at1, history(first));
  }
  for (int k = first; k < last; ++k) add(history(k), history(k + 1));
  if (i2 <= 0) {
    at2.interpolate_heap(t2, history, -1);
    add(history(last), at2);
  }
  temperature = temperature_integral / (t2 - t1);
  humidity = humidity_integral / (t2 - t1);
  time = (t1 + t2) / 2.0;
  return 0;
}

namespace {

// The climate history of a creep material, or none.
ZKTimeTempHumidHistory* creep_history(ZKMaterial* material) {
  // An empty history counts as none, so callers can interpolate in the result without checking for
  // failure.
  if (material == nullptr || material->is_creep_material() == 0) return nullptr;
  auto* creep = dynamic_cast<ZKCreepMaterial*>(material);
  ZKTimeTempHumidHistory* history = creep != nullptr ? creep->time_temp_humid_history() : nullptr;
  return history != nullptr && history->GetSize() >= 1 ? history : nullptr;
}

// The mean climate of an element of a creep-material group over its points whose materials
// keep a history, at t - dt and at t; else the group material's own history. The number of
// points averaged (1 for the group's history), 0 when there is no history.
int creep_climate(ZKFEModel& model, ZKElement& element, double& h0, double& T0, double& h1, double& T1) {
  const int g = static_cast<int>(element.element_id.group_id);
  if (g < 1 || g > model.element_groups.GetSize()) return 0;
  ZKElementGroup& group = model.element_groups(g);
  ZKTimeTempHumidHistory* own = creep_history(model.get_material_ptr(static_cast<int>(group.material)));
  // The group's own material decides first: without a history there, the points' materials are not
  // looked at.
  if (own == nullptr) return 0;
  const double t = model.current_time, t_prev = model.current_time - model.time_increment;
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  auto add = [&](ZKTimeTempHumidHistory& history) {
    ZKTimeTempHumid start, end;
    start.interpolate_heap(t_prev, history, -1);
    end.interpolate_heap(t, history, -1);
    sums[0] += start.humidity;
    sums[1] += start.temperature;
    sums[2] += end.humidity;
    sums[3] += end.temperature;
  };
  int count = 0;
  ZKElementType* type = group.get_element_type(&model);
  const int points = type != nullptr ? type->get_total_number_of_integ_points(&group, &element) : 0;
  for (int ip = 1; ip <= points; ++ip) {
    int id = 0;
    type->get_mater_ip_prop_id(ip, &group, &element, id);
    ZKTimeTempHumidHistory* history = creep_history(id >= 1 ? model.get_material_ptr(id) : nullptr);
    // Points without a history are left out of the divisor too: if 6 of 8 points have one, the
    // sums are divided by 6.
    if (history == nullptr) continue;
    add(*history);
    ++count;
  }
  if (count == 0) {
    add(*own);
    count = 1;
  }
  h0 = sums[0] / count;
  T0 = sums[1] / count;
  h1 = sums[2] / count;
  T1 = sums[3] / count;
  return count;
}

}  // namespace

// Returns the number of points averaged when creep histories supplied the climate, and 0
// otherwise, even if attributes changed the base values.
int ZKTimeTempHumid::mean_humid_temp_at_element(ZKElement* element, double& humidity_start,
                                                double& temperature_start, double& humidity_end,
                                                double& temperature_end) {
  ZKFEModel& model = *zk_current_fe_model();
  const ZKClimateModelHooks& hooks = zk_climate_model_hooks();
  double base_temperature = 0.0, base_humidity = 0.0;
  model.base_temperature_humidity(base_temperature, base_humidity);
  // The base values are set first because each later source may supply nothing or only some of the
  // four outputs.
  temperature_start = temperature_end = base_temperature;
  humidity_start = humidity_end = base_humidity;
  // A creep material's own history, where it keeps one, is the element's climate.
  if (element != nullptr) {
    const int points = creep_climate(model, *element, humidity_start, temperature_start, humidity_end, temperature_end);
    if (points > 0) return points;
  }
  if (element == nullptr || hooks.element_mean_value == nullptr) return 0;
  const int group = static_cast<int>(element->element_id.group_id);
  const int id = static_cast<int>(element->element_id);
  static const char* const names[4] = {"ELEM_TOTAL_TEMPERATURE", "ELEM_TEMPERATURE_INCR", "ELEM_TOTAL_HUMIDITY",
                                       "ELEM_HUMIDITY_INCR"};
  // Totals must come before their increments, since the start value is the end value minus the
  // increment: a total of 25 and an increment of 3 give 22 at the start and 25 at the end. Without
  // a total, the increment is taken off the base value.
  for (int what = 0; what < 4; ++what) {
    const int entry = model.output_register.find_data_attr(names[what], kElementNodesLocation, 0);
    if (entry < 1) continue;
    ZKObject* attribute = model.output_register(entry);
    double value = 0.0;
    if (hooks.element_mean_value(attribute, what, group, id, value) != 1) continue;
    switch (what) {
      case 0:
        temperature_end = temperature_start = value;
        break;
      case 1:
        temperature_start = temperature_end - value;
        break;
      case 2:
        humidity_end = humidity_start = value;
        break;
      default:
        humidity_start = humidity_end - value;
        break;
    }
  }
  return 0;
}

std::ostream& operator<<(std::ostream& out, const ZKTimeTempHumid& point) {
  return out << "\nZKTimeTempHumid time: " << point.time << ", humidity: " << point.humidity
             << ", temperature: " << point.temperature;
}
