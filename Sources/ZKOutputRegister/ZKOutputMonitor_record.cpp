// The output monitor's recording (series, rows, step values) and its queries.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/utility.h"

namespace {

// Records monitored values as series of components over shared time and step rows, and answers
// queries on them. A record starts with store_data_header_info, which picks or creates the series
// and settles the row; one store_data_value per component follows, with current_series and
// component_counter carrying the position between the calls. The anchor rows mark where the
// present time or step began, and the rows after them are spread evenly. Queries number the series
// from 1, use 0 for the time column and hand higher numbers to a secondary monitor.
constexpr double kTimeAbsTol = 2.2250738585072014e-303;
constexpr double kTimeRelTol = 2.220446049250313e-13;

// Gives the reference number of the current step, 0.0 without a model or a step, and the internal
// id itself when the id lies beyond the map.
double current_step_value() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || model->current_step_id < 1) return 0.0;
  const int s = model->current_step_id;
  if (s > model->steps_smart_ids_map.GetSize()) return s;
  return model->steps_smart_ids_map.get_ref_id(s, 1);
}

}  // namespace

// A double with all bits set is a NaN, so a missing row has to be found with std::isnan; == is
// false even between two missing values.
double ZKOutputMonitor::missing_value() {
  const uint64_t bits = ~0ull;
  double v = 0.0;
  std::memcpy(&v, &bits, sizeof(v));
  return v;
}

double ZKOutputMonitor::string_to_real(const char* text) {
  if (text == nullptr) return missing_value();
  struct Word {
    const char* word;
    double value;
  };
  static const Word words[] = {{"OK", 1.0},       {"TRUE", 1.0},     {"FAIL", -1.0},
                               {"FALSE", -1.0},   {"UNKNOWN", 0.0},  {"INDETERM", 0.0}};
  const size_t length = std::strlen(text);
  for (const Word& w : words) {
    // Comparing over the shorter length accepts abbreviations as well as longer texts, in either
    // case: "t" gives 1.0 and "Failed" gives -1.0. The first word of the table that fits decides.
    const size_t n = std::min(length, std::strlen(w.word));
    if (strncasecmp(text, w.word, n) == 0) return w.value;
  }
  return missing_value();
}

// Makes the series of this name current and returns its number, creating the series when the name
// is new. place is the caller's memory of the map position; it is checked by name before use and
// renewed after a search.
int ZKOutputMonitor::locate_name_id(const char* name, int set, int model_id, int32_t* place) {
  if (name == nullptr) name = "";
  // The names are unique: the entry of the kept place, when it holds this name, is the
  // one the search finds.
  if (place != nullptr && *place >= 1 && *place <= name_map.GetSize()) {
    const NameEntry& kept = name_map(*place);
    if (std::strcmp(kept.master_val, name) == 0) {
      lookup_hint = *place;
      current_series = static_cast<int32_t>(kept.slave_val);
      return current_series;
    }
  }
  // A negative result is the position of an entry that was there already, a positive one that of
  // an entry just added: -3 means found at 3, and 3 means new at 3.
  const int r = name_map.allocate_id(NameEntry{name, 0u}, lookup_hint, 0, 0, 1, nullptr, nullptr, 1);
  if (place != nullptr) *place = r < 0 ? -r : r;
  if (r < 0) {
    lookup_hint = -r;
    current_series = static_cast<int32_t>(name_map(-r).slave_val);
    return current_series;
  }
  const int index = names.GetSize() + 1;
  names.SetSize(index, -1);
  names(index) = name;
  // The new entry still points to the caller's text, which may not outlive the call. The key is
  // moved to the string kept in names.
  name_map(r).master_val = names(index).GetString();
  name_map(r).slave_val = static_cast<unsigned int>(index);
  lookup_hint = r;
  // Grown together with names, because the queries check a series number against one of these
  // lists and then index another.
  series.SetSize(index, -1);
  units.SetSize(index, -1);
  labels.SetSize(index, -1);
  current_series = index;
  const CString label = zk_monitor_set_label(name, set);
  if (FE_Model_Ptr.get() != nullptr) {
    ZKOutputRegister& reg = zk_current_output_register();
    if (reg.find_data_attr(label, "OUTPUT_DATA", -1, model_id) < 1) {
      int id = -1;
      reg.register_data(new ZKData_MONITOR_SET(name, set, model_id), id, nullptr, nullptr, 1);
    }
  }
  return current_series;
}

void ZKOutputMonitor::store_data_header_info(const char* name, int set, double t, int model_id, int32_t* place) {
  const int n = times.GetSize();
  const double v = current_step_value();
  locate_name_id(name, set, model_id, place);
  single_row_mode = 0;
  component_counter = 0;  // also for a plot record: its values start at component 1
  // A negative time asks for a record without a time row: its values go to row 1, and times and
  // steps stay as they are.
  if (t < 0.0) {
    single_row_mode = 1;
    return;
  }
  if (n == 0) {
    times.SetAtGrowF(1, t);
    steps.SetAtGrowF(1, 0.0);
    time_anchor_row = step_anchor_row = 1;
    return;
  }
  const int m = steps.GetSize();
  if (is_equal(times(n), t, kTimeAbsTol, kTimeRelTol)) {
    Series& own = series(current_series);
    // When this series already has a value in row n, it is being recorded again at the same time
    // and needs a row of its own. Otherwise it joins the row that another series opened. Component
    // 1 stands for the whole series here.
    if (own.GetSize() >= 1 && own(1).GetSize() >= n) {
      const int a = std::max(time_anchor_row, 0);
      time_anchor_row = a;
      times.SetAtGrowF(n + 1, t);
      const double ta = a >= 1 ? times(a) : 0.0;
      // The rows after the anchor are spread evenly up to t. With the anchor at time 0 and a
      // second record at t = 1, rows 2 and 3 become 0.5 and 1; a third makes them 1/3, 2/3 and 1.
      for (int i = a + 1; i <= n + 1; ++i) times(i) = ta + (i - a) * (t - ta) / (n + 1 - a);
      const int b = std::max(step_anchor_row, 0);
      step_anchor_row = b;
      steps.SetAtGrowF(m + 1, v);
      const double sb = b >= 1 ? steps(b) : 0.0;
      for (int j = b + 1; j <= m + 1; ++j) steps(j) = sb + (j - b) * (v - sb) / (m + 1 - b);
    }
    return;
  }
  times.SetAtGrowF(n + 1, t);
  steps.SetAtGrowF(m + 1, v);
  time_anchor_row = n;
  // Several times may fall into one step. Steps 0, 1 with the anchor at row 1 become 0, 0.5, 1
  // when another time of step 1 arrives; a record of step 2 then moves the anchor to row 3 and
  // appends 2.
  if (v != zkreal_to_zkint(steps(m))) {
    step_anchor_row = m;
  } else {
    const int b = std::max(step_anchor_row, 0);
    const double sb = b >= 1 ? steps(b) : 0.0;
    for (int j = b + 1; j <= m + 1; ++j) steps(j) = sb + (j - b) * (v - sb) / (m + 1 - b);
  }
}

// Each call fills the next component of the current series, so the order of the calls after the
// header decides which component a value belongs to. Without a current series the value is
// dropped.
void ZKOutputMonitor::store_data_value(double value, const char* label, const char* unit) {
  if (current_series < 1 || current_series > series.GetSize()) return;
  const int k = ++component_counter;
  Series& own = series(current_series);
  if (own.GetSize() < k) own.SetSize(k, -1);
  Texts& u = units(current_series);
  Texts& l = labels(current_series);
  if (u.GetSize() < k) u.SetSize(k, -1);
  if (l.GetSize() < k) l.SetSize(k, -1);
  // A series gets the same label and units at every step: kept, not copied again.
  if (std::strcmp(u(k).GetString(), unit != nullptr ? unit : "") != 0) u(k) = unit != nullptr ? unit : "";
  if (std::strcmp(l(k).GetString(), label != nullptr ? label : "") != 0) l(k) = label != nullptr ? label : "";
  Component& values = own(k);
  const int n = times.GetSize();
  if (single_row_mode != 0 || n == 1) {
    // Writing over a row must be counted: the snapshot's kept copy compares row counts and would
    // otherwise go on holding the old value.
    if (values.GetSize() >= 1) note_row_rewrite();
    values.SetSize(1, -1);
    values(1) = value;
    return;
  }
  const int old = values.GetSize();
  if (old < n) {
    // The room doubles as the series grows by a row a step (the automatic step of four
    // rows moved the series at every fourth step).
    values.SetSize(n, std::max(old, 4));
    // Row numbers must agree with times in every component. One that is first stored at row 5 gets
    // missing values in rows 1 to 4.
    for (int r = old + 1; r <= n; ++r) values(r) = missing_value();
  } else {
    note_row_rewrite();
  }
  values(n) = value;
}

// Keeps k rows after the time anchor, drops the later ones and moves the final time and step to
// the last row kept. Times 0, 0.25, 0.5, 0.75, 1 with anchor 1 and k = 2 become 0, 0.5, 1. With no
// row beyond that, nothing changes.
void ZKOutputMonitor::revert_to_best_iteration(int k) {
  const int n = times.GetSize();
  const int r = time_anchor_row;
  const int b = step_anchor_row;
  if (n <= r + k) return;
  // Later records may fill the cut rows up to the same count with other values, which a comparison
  // of counts would not notice.
  note_row_rewrite();
  const int keep = r + k;
  for (int s = 1; s <= series.GetSize(); ++s)
    for (int c = 1; c <= series(s).GetSize(); ++c)
      if (series(s)(c).GetSize() > keep) series(s)(c).SetSize(std::max(keep, 0), -1);
  // The end values are read before the lists are cut, since their rows are among those dropped.
  const double tr = r >= 1 ? times(r) : 0.0;
  const double tn = times(n);
  const double sn = steps.GetSize() >= n ? steps(n) : 0.0;
  times.SetSize(keep, -1);
  // With k = 0 the range is empty, so the division by k is not reached.
  for (int i = r + 1; i <= keep; ++i) times(i) = tr + (i - r) * (tn - tr) / k;
  const double sb = b >= 1 && b <= steps.GetSize() ? steps(b) : 0.0;
  for (int j = std::max(b, 0) + 1; j <= keep && j <= steps.GetSize(); ++j)
    steps(j) = sb + (j - b) * (sn - sb) / (keep - b);
  steps.SetSize(keep, -1);
}

// Returns 0 for both "Time" and "Step", a series number from 1, or -1 for an unknown name. A
// series found in the secondary monitor is shifted by the offset: its number 2 with offset 3 comes
// back as 5.
int ZKOutputMonitor::find_data(const char* name, int follow_secondary) {
  if (name == nullptr || name[0] == '\0') return -1;
  if (std::strcmp(name, "Time") == 0 || std::strcmp(name, "Step") == 0) return 0;
  const int p = name_map.get_id(NameEntry{name, 0u}, lookup_hint, 0, 0, 1, nullptr, nullptr, 1);
  if (p >= 1) {
    lookup_hint = p;
    return static_cast<int>(name_map(p).slave_val);
  }
  if (follow_secondary != 0 && secondary_monitor != nullptr) {
    const int s = secondary_monitor->find_data(name, 1);
    if (s > 0) return s + secondary_offset;
  }
  return -1;
}

int ZKOutputMonitor::find_name_no_case(const char* name, int follow_secondary) {
  if (name == nullptr || name[0] == '\0') return -1;
  if (std::strcmp(name, "Time") == 0 || std::strcmp(name, "Step") == 0) return 0;
  // Names that differ only in case can exist side by side; the scan from the end picks the one
  // that comes last in the map. The map position is not the series number, hence slave_val.
  for (int p = name_map.GetSize(); p >= 1; --p)
    if (strcasecmp(name_map(p).master_val, name) == 0) return static_cast<int>(name_map(p).slave_val);
  if (follow_secondary != 0 && secondary_monitor != nullptr) {
    const int s = secondary_monitor->find_name_no_case(name, 1);
    if (s > 0) return s + secondary_offset;
  }
  return -1;
}

void ZKOutputMonitor::get_data_name(int s, CString& name, int contiguous) {
  name = "";
  if (s == 0) {
    name = "Time";
    return;
  }
  if (s >= 1 && s <= names.GetSize()) {
    name = names(s);
    return;
  }
  // Contiguous numbers go on right after the names held here, the others start after
  // secondary_offset. With 3 names and offset 10, the secondary's first series is 4 or 11.
  if (secondary_monitor != nullptr && s > names.GetSize())
    secondary_monitor->get_data_name(contiguous != 0 ? s - names.GetSize() : s - secondary_offset, name, contiguous);
}

// For s = 0, sum tells which monitor's time column is meant. The label is handed out as a pointer
// into the lists, null when series or component is out of range, so it must not be kept across
// changes to them.
void ZKOutputMonitor::get_data_label(int s, int sum, const CString*& label, int component) {
  static const CString time_text("Time");
  label = nullptr;
  if (s == 0) {
    if (sum > 0 && secondary_monitor != nullptr && sum > names.GetSize()) {
      secondary_monitor->get_data_label(0, sum - secondary_offset, label, component);
      return;
    }
    label = &time_text;
    return;
  }
  if (s > names.GetSize()) {
    if (secondary_monitor != nullptr) secondary_monitor->get_data_label(s - secondary_offset, 0, label, component);
    return;
  }
  if (s >= 1 && component >= 1 && component <= labels(s).GetSize()) label = &labels(s)(component);
}

void ZKOutputMonitor::get_data_units(int s, int sum, const CString*& unit, int component) {
  // The address of this text is handed out, so it has to outlive the call. The next time query on
  // the same thread overwrites it.
  static thread_local CString time_unit;
  unit = nullptr;
  if (s == 0) {
    if (sum > 0 && secondary_monitor != nullptr && sum > names.GetSize()) {
      secondary_monitor->get_data_units(0, sum - secondary_offset, unit, component);
      return;
    }
    ZKFEModel* model = FE_Model_Ptr.get();
    time_unit = model != nullptr ? model->units[ZK_UNITS_TIME].name : CString("sec");
    unit = &time_unit;
    return;
  }
  if (s > names.GetSize()) {
    if (secondary_monitor != nullptr) secondary_monitor->get_data_units(s - secondary_offset, 0, unit, component);
    return;
  }
  if (s >= 1 && component >= 1 && component <= units(s).GetSize()) unit = &units(s)(component);
}

void ZKOutputMonitor::get_data_serie(int s, Series*& values, int row) {
  values = nullptr;
  if (s > names.GetSize() && secondary_monitor != nullptr) {
    secondary_monitor->get_data_serie(s - secondary_offset, values, row);
    return;
  }
  // row only has to exist in times. The whole series is handed out, and a component of it may
  // still be shorter than row.
  if (s >= 1 && s <= series.GetSize() && row >= 1 && row <= times.GetSize()) values = &series(s);
}

void ZKOutputMonitor::get_data_serie(int use_steps, int s, int sum, Component*& values, int component) {
  values = nullptr;
  if (s == 0) {
    if (sum > 0 && secondary_monitor != nullptr && sum > names.GetSize()) {
      secondary_monitor->get_data_serie(use_steps, 0, sum - secondary_offset, values, component);
      return;
    }
    // use_steps matters for s = 0 alone; a numbered series gives the same component either way.
    values = use_steps != 0 ? &steps : static_cast<Component*>(&times);
    return;
  }
  if (s > names.GetSize()) {
    if (secondary_monitor != nullptr) secondary_monitor->get_data_serie(use_steps, s - secondary_offset, 0, values, component);
    return;
  }
  if (s >= 1 && component >= 1 && component <= series(s).GetSize()) values = &series(s)(component);
}

// Searches this monitor alone. "Time" and "Step" both arrive as 0, so use_steps, not the name,
// decides which of the two lists comes back.
ZKOutputMonitor::Component* ZKOutputMonitor::get_monitor_data(int use_steps, const char* name, int component) {
  const int s = find_data(name, 0);
  if (s < 0) return nullptr;
  Component* values = nullptr;
  get_data_serie(use_steps, s, 0, values, component);
  return values;
}

int ZKOutputMonitor::get_nearest_time_id(double t, int s, int* hint) {
  if (s > 0 && secondary_monitor != nullptr && s > names.GetSize())
    return secondary_monitor->get_nearest_time_id(t, s - secondary_offset, hint);
  const int n = times.GetSize();
  if (n == 0) return 0;
  const int p = times.get_id(t, hint != nullptr ? *hint : -1, 0, 0, 1, nullptr, nullptr, 1);
  if (p >= 1) {
    if (hint != nullptr) *hint = p;
    return p;
  }
  // -p is the row where t would be inserted, so its neighbours are that row and the one before,
  // held within 1 to n. For times 0, 1, 2 and t = 1.4 these are rows 3 and 2, and 2 is nearer. A
  // tie goes to the lower row.
  const int at = -p;
  const int up = std::min(at, n);
  const int low = std::max(at - 1, 1);
  return std::fabs(t - times(up)) < std::fabs(t - times(low)) ? up : low;
}

int ZKOutputMonitor::get_number_of_data(int follow_secondary) const {
  int n = names.GetSize();
  if (follow_secondary != 0 && secondary_monitor != nullptr) n += secondary_monitor->get_number_of_data(1);
  return n;
}

int ZKOutputMonitor::get_number_of_data_components(int s) const {
  if (s == 0) return 1;
  if (s >= 1 && s <= series.GetSize()) return series(s).GetSize();
  if (s > names.GetSize() && secondary_monitor != nullptr)
    return secondary_monitor->get_number_of_data_components(s - secondary_offset);
  return 0;
}

// Writes the row nearest to t, under that row's own time. Series before first_series become empty
// lists, so that positions still agree with the names. import_data_at_time reads the parts in this
// same order, so both must change together.
void ZKOutputMonitor::export_data_at_time(CArchive& ar, double t, int first_series) {
  const int row = get_nearest_time_id(t, 0, nullptr);
  AO_UM<Component, Component&> values;
  values.SetSize(series.GetSize(), -1);
  for (int s = std::max(first_series, 1); s <= series.GetSize(); ++s) {
    Component& out = values(s);
    out.SetSize(series(s).GetSize(), -1);
    for (int c = 1; c <= series(s).GetSize(); ++c) {
      const Component& in = series(s)(c);
      out(c) = row >= 1 && row <= in.GetSize() ? in(row) : 0.0;
    }
  }
  const double time = row >= 1 ? times(row) : 0.0;
  const double step = row >= 1 && row <= steps.GetSize() ? steps(row) : 0.0;
  ar << time << step << time_anchor_row << step_anchor_row;
  values.Serialize(ar);
  units.Serialize(ar);
  labels.Serialize(ar);
  // The name map as the series index of each entry, as the monitor's own archive keeps it.
  AB_UM<unsigned int, unsigned int> order;
  order.SetSize(name_map.GetSize(), -1);
  for (int p = 1; p <= name_map.GetSize(); ++p) order(p) = name_map(p).slave_val;
  order.Serialize(ar);
  names.Serialize(ar);
}

void ZKOutputMonitor::import_data_at_time(CArchive& ar, int set, int overwrite) {
  double t = 0.0, step = 0.0;
  int32_t ignored_1 = 0, ignored_2 = 0;
  ar >> t >> step >> ignored_1 >> ignored_2;
  // Rows may be inserted or overwritten below, which the snapshot's kept copy cannot see from the
  // counts.
  note_row_rewrite();
  AO_UM<Component, Component&> values;
  AO_UM<Texts, Texts&> read_units, read_labels;
  AB_UM<unsigned int, unsigned int> read_map;
  Texts read_names;
  values.Serialize(ar);
  read_units.Serialize(ar);
  read_labels.Serialize(ar);
  read_map.Serialize(ar);
  read_names.Serialize(ar);
  // The row of the time: an existing one within 0.0001 or a new one between its
  // neighbours, whose values in the other series are interpolated.
  const int old_rows = times.GetSize();
  const double abs_tol = 0.0001, rel_tol = 1e-7;
  const int r = times.allocate_id(t, -1, 0, 0, 1, &abs_tol, &rel_tol, 1);
  const int g = r < 0 ? -r : r;
  if (r < 0) {
    if (g <= steps.GetSize()) steps(g) = step;
  } else {
    // InsertAt counts from 0, so g - 1 places the step at row g, beside the time just added.
    steps.InsertAt(g - 1, step, 1);
    if (g <= old_rows) {
      const double prev = g > 1 ? times(g - 1) : 0.0;
      // times already holds the new row, so the old row g is now g + 1, while the components still
      // have it at g. With prev = 1, next = 3 and t = 1.5 the weights are 0.75 and 0.25, and
      // values 10 and 20 give 12.5.
      const double next = times(g + 1);
      const double d = next - prev;
      const double w_prev = std::fabs(d) > 1e-10 ? (next - t) / d : 0.5;
      const double w_next = std::fabs(d) > 1e-10 ? (t - prev) / d : 0.5;
      for (int s = 1; s <= series.GetSize(); ++s)
        for (int c = 1; c <= series(s).GetSize(); ++c) {
          Component& values_c = series(s)(c);
          // A component that ends before row g has no later value to interpolate with and needs no
          // shift.
          if (values_c.GetSize() < g) continue;
          const double v = values_c(g);
          double inserted = 0.0;
          if (g > 1) {
            const double u = values_c(g - 1);
            inserted = (std::fabs(u) <= 1e-10 && std::fabs(v) <= 1e-10) ? 0.0 : u * w_prev + v * w_next;
          } else {
            // Before the first row, a value of 0 at time 0 takes the part of the earlier
            // neighbour: next = 2, t = 0.5 and v = 8 give 2.
            inserted = std::fabs(v) <= 1e-10 ? 0.0 : v * w_next;
          }
          values_c.InsertAt(g - 1, inserted, 1);
        }
    }
  }
  for (int i = 1; i <= read_names.GetSize(); ++i) {
    // i is the number in the archive and s the one here; the two can differ. The call also moves
    // current_series, so recording has to go on with a new header.
    const int s = locate_name_id(read_names(i), set, 0);
    const Component* in = i <= values.GetSize() ? &values(i) : nullptr;
    const int components = in != nullptr ? in->GetSize() : 0;
    if (series(s).GetSize() < components) series(s).SetSize(components, -1);
    if (units(s).GetSize() < components) units(s).SetSize(components, -1);
    if (labels(s).GetSize() < components) labels(s).SetSize(components, -1);
    for (int j = 1; j <= components; ++j) {
      Component& target = series(s)(j);
      // With overwrite 0 a component that already reaches row g keeps what it has, an interpolated
      // value included.
      const bool store = overwrite != 0 || target.GetSize() < g;
      if (store) {
        const int old = target.GetSize();
        if (old < g) {
          target.SetSize(g, -1);
          for (int row = old + 1; row <= g; ++row) target(row) = missing_value();
        }
        target(g) = (*in)(j);
      }
      // A component that begins later starts from 0.0 instead of a missing value, while the gap
      // after row 1 stays missing: first stored at row 4, it reads 0, missing, missing, value.
      if (target.GetSize() >= 1 && std::isnan(target(1))) target(1) = 0.0;
      // Units and labels from the archive only fill empty texts; those already recorded here win,
      // whatever overwrite says.
      if (units(s)(j).IsEmpty() && i <= read_units.GetSize() && j <= read_units(i).GetSize())
        units(s)(j) = read_units(i)(j);
      if (labels(s)(j).IsEmpty() && i <= read_labels.GetSize() && j <= read_labels(i).GetSize())
        labels(s)(j) = read_labels(i)(j);
    }
  }
}
